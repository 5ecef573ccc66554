#include "layout_check.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace velmora_test {

namespace {

QString Shown(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

QString TextOf(const QWidget& w)
{
    if (auto* l = qobject_cast<const QLabel*>(&w))
        return Qt::mightBeRichText(l->text()) ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(&w))
        return b->text();
    if (auto* c = qobject_cast<const QComboBox*>(&w))
        return c->currentText();
    if (auto* e = qobject_cast<const QLineEdit*>(&w))
        return e->text();
    if (auto* g = qobject_cast<const QGroupBox*>(&w))
        return g->title();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(&w))
        return s->text();
    return {};
}

bool Matches(const char* pattern, const QWidget& w)
{
    const QString p = QString::fromUtf8(pattern);
    return p == QLatin1String("*") || p == w.objectName() || (!TextOf(w).isEmpty() && p == Shown(TextOf(w)));
}

bool WindowMatches(const char* pattern, const std::string& window)
{
    return std::string(pattern) == "*" || window == pattern;
}

// Widgets whose inner widgets belong to them (their text is checked on the control itself).
bool Opaque(const QWidget& w)
{
    if (qobject_cast<const QScrollArea*>(&w))
        return false;
    return qobject_cast<const QComboBox*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w)
        || qobject_cast<const QAbstractScrollArea*>(&w) || qobject_cast<const QTabBar*>(&w)
        || qobject_cast<const QToolBar*>(&w) || qobject_cast<const QMenuBar*>(&w)
        || qobject_cast<const QScrollBar*>(&w) || qobject_cast<const QStatusBar*>(&w);
}

// Helpers of the toolkit that lie over other widgets by design.
bool Incidental(const QWidget& w)
{
    return w.isWindow() || qobject_cast<const QRubberBand*>(&w) || qobject_cast<const QSizeGrip*>(&w)
        || qobject_cast<const QFocusFrame*>(&w) || qobject_cast<const QSplitterHandle*>(&w)
        || w.testAttribute(Qt::WA_TransparentForMouseEvents);
}

// A group box, a bare frame or an empty label: drawn around the controls that lie in it.
bool Enclosure(const QWidget& w)
{
    if (qobject_cast<const QGroupBox*>(&w))
        return true;
    if (auto* l = qobject_cast<const QLabel*>(&w))
        return l->text().isEmpty();
    const QMetaObject* mo = w.metaObject();
    return mo == &QFrame::staticMetaObject || mo == &QWidget::staticMetaObject;
}

class Checker {
public:
    Checker(QWidget& window, std::string name, const LayoutAllowances& allowed)
        : m_window(window), m_name(std::move(name)), m_allowed(allowed)
    {
    }

    void Run()
    {
        CheckTree(m_window);
    }

    std::vector<std::string> faults;

private:
    void Fault(const QWidget& w, const QString& what)
    {
        for (const ClipAllowance& a : m_allowed.clips)
            if (WindowMatches(a.window, m_name) && Matches(a.control, w))
                return;
        const std::string line = m_name + ": " + ControlName(w).toStdString() + ": " + what.toStdString();
        if (m_seen.insert(line).second)
            faults.push_back(line);
    }

    void CheckTree(QWidget& root)
    {
        const QList<QWidget*> children = root.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        std::vector<QWidget*> shown;
        for (QWidget* c : children) {
            if (c->isWindow() || !c->isVisibleTo(&m_window) || c->width() <= 0 || c->height() <= 0)
                continue;
            shown.push_back(c);
            CheckText(*c);
            CheckInside(*c, root);
            if (!Opaque(*c))
                CheckTree(*c);
            if (auto* tabs = qobject_cast<QTabWidget*>(c))
                CheckOtherPages(*tabs);
        }
        CheckOverlaps(shown);
    }

    void CheckOtherPages(QTabWidget& tabs)
    {
        const int current = tabs.currentIndex();
        for (int i = 0; i < tabs.count(); ++i) {
            if (i == current || !tabs.isTabEnabled(i))
                continue;
            tabs.setCurrentIndex(i);
            QApplication::processEvents();
            if (QWidget* page = tabs.widget(i)) {
                CheckText(*page);
                CheckTree(*page);
            }
        }
        tabs.setCurrentIndex(current);
        QApplication::processEvents();
    }

    void CheckInside(const QWidget& c, const QWidget& parent)
    {
        if (Incidental(c) || qobject_cast<const QAbstractScrollArea*>(&parent))
            return;
        if (parent.parentWidget() && qobject_cast<const QScrollArea*>(parent.parentWidget()->parentWidget()))
            return;  // the scrolled contents of a scroll area
        const QRect inside = parent.rect();
        const QRect g = c.geometry();
        if (!inside.contains(g)) {
            const QRect cut = g.intersected(inside);
            // Only what is lost counts: a control pushed past the edge by a pixel or two is not cut.
            if (cut.width() < g.width() - 1 || cut.height() < g.height() - 1)
                Fault(c, QStringLiteral("cut by the edge of %1 (at %2,%3 %4x%5, room %6x%7)")
                             .arg(ControlName(parent)).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                             .arg(inside.width()).arg(inside.height()));
        }
    }

    void Need(const QWidget& w, const QString& text, QSize need, QSize room)
    {
        if (need.width() > room.width() || need.height() > room.height())
            Fault(w, QStringLiteral("text \"%1\" needs %2x%3 px, has %4x%5")
                         .arg(Shown(text)).arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height()));
    }

    static QSize TextSize(const QWidget& w, const QString& text)
    {
        return w.fontMetrics().size(Qt::TextShowMnemonic, text);
    }

    void CheckText(QWidget& w)
    {
        QStyle* style = w.style();
        if (auto* l = qobject_cast<QLabel*>(&w)) {
            if (l->text().isEmpty() || (l->pixmap().isNull() == false))
                return;
            const int m = l->margin();
            const QRect cr = l->contentsRect().adjusted(m, m, -m, -m);
            QSize room = cr.size();
            if (l->indent() > 0 && (l->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
                room.rwidth() -= l->indent();
            if (l->wordWrap()) {
                const int h = l->heightForWidth(l->width());
                if (h > l->height())
                    Fault(w, QStringLiteral("wrapped text \"%1\" needs %2 px of height, has %3")
                                 .arg(Shown(TextOf(w))).arg(h).arg(l->height()));
                return;
            }
            QSize need;
            if (Qt::mightBeRichText(l->text()) && l->textFormat() != Qt::PlainText) {
                QTextDocument doc;
                doc.setDefaultFont(l->font());
                doc.setDocumentMargin(0);
                doc.setHtml(l->text());
                need = QSize(int(std::ceil(doc.idealWidth())), int(std::ceil(doc.size().height())));
            } else {
                need = l->fontMetrics().size(l->buddy() ? Qt::TextShowMnemonic : 0, l->text());
            }
            Need(w, TextOf(w), need, room);
            return;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(&w)) {
            if (b->text().isEmpty())
                return;
            QSize need = TextSize(w, b->text());
            QRect room;
            QSize extra;
            if (!b->icon().isNull())
                extra = QSize(b->iconSize().width() + 4, 0);
            if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
                QStyleOptionButton opt;
                opt.initFrom(b);
                opt.text = b->text();
                opt.icon = b->icon();
                opt.iconSize = b->iconSize();
                const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
                room = style->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
            } else if (auto* p = qobject_cast<QPushButton*>(b)) {
                QStyleOptionButton opt;
                opt.initFrom(p);
                opt.text = p->text();
                opt.icon = p->icon();
                opt.iconSize = p->iconSize();
                if (p->autoDefault())
                    opt.features |= QStyleOptionButton::AutoDefaultButton;
                if (p->isDefault())
                    opt.features |= QStyleOptionButton::DefaultButton;
                if (p->isFlat())
                    opt.features |= QStyleOptionButton::Flat;
                if (p->menu()) {
                    opt.features |= QStyleOptionButton::HasMenu;
                    extra.rwidth() += style->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, p);
                }
                room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, p);
                // The label is drawn inside the bevel, which takes the button margin on each side.
                const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &opt, p) / 2;
                room.adjust(margin, 0, -margin, 0);
            } else if (auto* t = qobject_cast<QToolButton*>(b)) {
                if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
                    return;
                const int fw = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, t);
                room = t->rect().adjusted(fw, fw, -fw, -fw);
                if (t->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                    extra = QSize(0, t->iconSize().height());
            } else {
                room = b->rect();
            }
            Need(w, b->text(), need + extra, room.size());
            return;
        }
        if (auto* c = qobject_cast<QComboBox*>(&w)) {
            if (c->currentText().isEmpty())
                return;
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.editable = c->isEditable();
            opt.frame = c->hasFrame();
            opt.currentText = c->currentText();
            QRect room = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            QSize need = c->fontMetrics().size(0, c->currentText());
            if (!c->itemIcon(c->currentIndex()).isNull())
                need.rwidth() += c->iconSize().width() + 4;
            if (c->isEditable())
                need.rwidth() += 4;  // the line edit's own margins
            Need(w, c->currentText(), need, room.size());
            return;
        }
        if (auto* e = qobject_cast<QLineEdit*>(&w)) {
            if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
                return;
            QStyleOptionFrame opt;
            opt.initFrom(e);
            opt.lineWidth = e->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
            QRect room = style->subElementRect(QStyle::SE_LineEditContents, &opt, e);
            const QMargins tm = e->textMargins();
            room.adjust(tm.left() + 2, tm.top(), -tm.right() - 2, -tm.bottom());
            Need(w, e->text(), QSize(e->fontMetrics().horizontalAdvance(e->text()) + 1, e->fontMetrics().height()),
                 room.size());
            return;
        }
        if (auto* s = qobject_cast<QAbstractSpinBox*>(&w)) {
            if (s->text().isEmpty())
                return;
            QStyleOptionSpinBox opt;
            opt.initFrom(s);
            opt.frame = s->hasFrame();
            opt.buttonSymbols = s->buttonSymbols();
            opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
            if (s->buttonSymbols() != QAbstractSpinBox::NoButtons)
                opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
            QRect room = style->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, s);
            Need(w, s->text(), QSize(s->fontMetrics().horizontalAdvance(s->text()) + 4, s->fontMetrics().height()),
                 room.size());
            return;
        }
        if (auto* g = qobject_cast<QGroupBox*>(&w)) {
            if (g->title().isEmpty())
                return;
            QStyleOptionGroupBox opt;
            opt.initFrom(g);
            opt.text = g->title();
            opt.lineWidth = 1;
            opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            if (g->isCheckable())
                opt.subControls |= QStyle::SC_GroupBoxCheckBox;
            const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
            if (label.right() > g->rect().right() || label.bottom() > g->rect().bottom())
                Fault(w, QStringLiteral("title \"%1\" needs %2 px from the left, has %3")
                             .arg(Shown(g->title())).arg(label.right() + 1).arg(g->width()));
        }
    }

    bool Allowed(const QWidget& a, const QWidget& b) const
    {
        for (const OverlapAllowance& o : m_allowed.overlaps) {
            if (!WindowMatches(o.window, m_name))
                continue;
            if ((Matches(o.first, a) && Matches(o.second, b)) || (Matches(o.first, b) && Matches(o.second, a)))
                return true;
        }
        return false;
    }

    void CheckOverlaps(const std::vector<QWidget*>& shown)
    {
        for (size_t i = 0; i < shown.size(); ++i) {
            const QWidget& a = *shown[i];
            if (Incidental(a))
                continue;
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const QWidget& b = *shown[j];
                if (Incidental(b))
                    continue;
                const QRect common = a.geometry().intersected(b.geometry());
                if (common.isEmpty())
                    continue;
                if ((Enclosure(a) && a.geometry().contains(b.geometry()))
                    || (Enclosure(b) && b.geometry().contains(a.geometry())))
                    continue;
                if (Allowed(a, b))
                    continue;
                Fault(a, QStringLiteral("overlaps %1 by %2x%3 px at %4,%5")
                             .arg(ControlName(b)).arg(common.width()).arg(common.height()).arg(common.x()).arg(common.y()));
            }
        }
    }

    QWidget& m_window;
    std::string m_name;
    const LayoutAllowances& m_allowed;
    std::set<std::string> m_seen;
};

}  // namespace

QString ControlName(const QWidget& control)
{
    QString name = control.objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        name = QString::fromLatin1(control.metaObject()->className());
    const QString text = Shown(TextOf(control));
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text);
    return name;
}

std::vector<std::string> CheckLayout(QWidget& window, const std::string& windowName, const LayoutAllowances& allowed)
{
    if (!window.isVisible())
        window.show();
    QApplication::processEvents();
    Checker checker(window, windowName, allowed);
    checker.Run();
    return std::move(checker.faults);
}

void ExpectWholeLayout(QWidget& window, const std::string& windowName, const LayoutAllowances& allowed)
{
    const std::vector<std::string> faults = CheckLayout(window, windowName, allowed);
    if (faults.empty())
        return;
    std::string list;
    for (const std::string& f : faults)
        list += "\n  " + f;
    ADD_FAILURE() << faults.size() << " layout fault(s) in " << windowName << ":" << list;
}

}  // namespace velmora_test
