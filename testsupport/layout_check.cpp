/*
 * Walks the widget tree of a window and collects, as lines of text, controls whose text does not
 * fit, children cut by their parent's edge, and siblings lying over each other. CheckLayout shows
 * the window, lets its pending events run and hands it to a Checker, which recurses through the
 * direct children and mostly measures text against the rectangle the widget's style gives it.
 * Findings pass through one method that drops allowed and repeated ones; allowed overlaps are
 * sorted out before that. The check against the screen stands apart and looks at the window's
 * frame alone. At the end the collected lines can be turned into a GoogleTest failure.
 */
#include "layout_check.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QSizeGrip>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace velmora_test {

namespace {

// Gives the text as the user reads it. A doubled "&" is parked as \x01 while the single ones are
// removed: "Save && &Quit" becomes "Save \x01 Quit" and then "Save & Quit". Line breaks become
// spaces, which keeps a fault on one line and lets "*" match across them.
QString Shown(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

// The text may still hold mnemonic marks, so it goes through Shown before it is compared or
// printed. Rich text is reduced to its plain words. An empty result stands for a control without
// text as well as for a type not listed here.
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

// A pattern is a name or shown text; "*" in it stands for any characters (a "/" too), "[...]"
// for one of those listed.
bool Like(const QString& pattern, const QString& name)
{
    if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('[')))
        return pattern == name;
    QString re;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A "[" counts as a set if a "]" follows with at least one character between; otherwise it
        // is escaped and taken literally. In "page[12]" the bracket is at 4 and close is 7.
        const int close = c == QLatin1Char('[') ? pattern.indexOf(QLatin1Char(']'), i + 1) : -1;
        if (c == QLatin1Char('*')) {
            re += QLatin1String(".*");
        } else if (close > i + 1) {
            // The set is copied with its brackets and unescaped, so a range such as [0-9] works as
            // in a regular expression. Moving i to the closing bracket makes the loop go on behind
            // it.
            re += pattern.mid(i, close - i + 1);
            i = close;
        } else {
            re += QRegularExpression::escape(QString(c));
        }
    }
    // Anchoring makes the pattern cover the whole name; without it "ok*" would also be found
    // inside "book".
    return QRegularExpression(QRegularExpression::anchoredPattern(re)).match(name).hasMatch();
}

bool WindowLike(const char* pattern, const std::string& window)
{
    // Window names end in their language tag ("[en]"): only "*" is special in them.
    const QString p = QString::fromUtf8(pattern);
    if (!p.contains(QLatin1Char('*')))
        return p == QString::fromStdString(window);
    // The parts between the stars are escaped one by one and joined again, so "Main*[en]" matches
    // a name that starts with "Main" and ends in a literal "[en]".
    QStringList parts;
    for (const QString& part : p.split(QLatin1Char('*')))
        parts << QRegularExpression::escape(part);
    const QString re = parts.join(QLatin1String(".*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(re)).match(QString::fromStdString(window)).hasMatch();
}

// With the prefix "class:" the rest is compared with the widget's own class name, not with its
// bases: "class:QLabel" misses a subclass that has its own meta object. Otherwise the object name
// or the shown text may match, and a widget without text is matched by its name alone.
bool Matches(const char* pattern, const QWidget& w)
{
    const QString p = QString::fromUtf8(pattern);
    if (p.startsWith(QLatin1String("class:")))
        return Like(p.mid(6), QString::fromLatin1(w.metaObject()->className()));
    return p == QLatin1String("*") || Like(p, w.objectName()) || (!TextOf(w).isEmpty() && Like(p, Shown(TextOf(w))));
}

bool WindowMatches(const char* pattern, const std::string& window) { return WindowLike(pattern, window); }

// Widgets whose inner widgets belong to them (their text is checked on the control itself).
bool Opaque(const QWidget& w)
{
    // A QScrollArea is a QAbstractScrollArea too, so it has to be answered before the general test
    // below, or the controls scrolled in it would not be walked.
    if (qobject_cast<const QScrollArea*>(&w))
        return false;
    return qobject_cast<const QComboBox*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w)
        || qobject_cast<const QAbstractScrollArea*>(&w) || qobject_cast<const QTabBar*>(&w)
        || qobject_cast<const QMenuBar*>(&w)
        || qobject_cast<const QScrollBar*>(&w) || qobject_cast<const QStatusBar*>(&w);
}

// Helpers of the toolkit that lie over other widgets by design.
bool Incidental(const QWidget& w)
{
    // These widgets are left out of the edge and overlap checks; CheckTree still checks their text
    // unless they are windows.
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
    // The meta objects are compared for identity because a cast to QWidget would succeed for every
    // control. A subclass with its own meta object is therefore no enclosure, while one without it
    // counts as its base.
    const QMetaObject* mo = w.metaObject();
    return mo == &QFrame::staticMetaObject || mo == &QWidget::staticMetaObject;
}

// Lets what a shown window posted to itself run: controls shown later, layouts, a window
// that grows to its contents.
void Settle()
{
    // Handling one event can post another, as a resize leads to a new layout, so there are several
    // passes. Their number is fixed: a timer that is not yet due is not waited for.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Serves one run over one window. The window and the allowances are held by reference and must
// outlive the object; the name is its own copy.
class Checker {
public:
    Checker(QWidget& window, std::string name, const LayoutAllowances& allowed)
        : m_window(window), m_name(std::move(name)), m_allowed(allowed)
    {
    }

    void Run()
    {
        // The window itself gets no text or edge check; the walk begins with its children.
        CheckTree(m_window);
    }

    std::vector<std::string> faults;

private:
    // A matching clip allowance silences whatever is found on that control: text, edge or overlap.
    // An overlap is reported on the first widget of the pair, so an allowance for the second one
    // does not silence it here.
    void Fault(const QWidget& w, const QString& what)
    {
        for (const ClipAllowance& a : m_allowed.clips)
            if (WindowMatches(a.window, m_name) && Matches(a.control, w))
                return;
        const std::string line = m_name + ": " + ControlName(w).toStdString() + ": " + what.toStdString();
        // The whole line is the key, so two controls with the same name, text and figures give one
        // entry. The vector keeps the order in which the faults were found.
        if (m_seen.insert(line).second)
            faults.push_back(line);
    }

    // Treats the children of one parent: text and edge child by child, then the overlaps among
    // them. Grandchildren are reached through the recursion.
    void CheckTree(QWidget& root)
    {
        const QList<QWidget*> children = root.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        std::vector<QWidget*> shown;
        for (QWidget* c : children) {
            // Visibility is asked relative to the window, so a widget hidden by something between
            // the two is skipped as well. Dialogs owned by the window are windows of their own and
            // do not belong to this layout.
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
        // Comes after the loop because the list must be complete, and because CheckOtherPages has
        // by then put the current pages back, so the geometries belong to the pages first shown.
        CheckOverlaps(shown);
    }

    // Pages behind the current one are hidden and so skipped by the normal walk. Each enabled one
    // is made current in turn, which also runs whatever the window has connected to the change of
    // tab.
    void CheckOtherPages(QTabWidget& tabs)
    {
        const int current = tabs.currentIndex();
        for (int i = 0; i < tabs.count(); ++i) {
            if (i == current || !tabs.isTabEnabled(i))
                continue;
            tabs.setCurrentIndex(i);
            // A page gets its final geometry when its layout runs after being shown; measuring
            // before that would use stale sizes.
            Settle();
            if (QWidget* page = tabs.widget(i)) {
                // The page is handed in directly rather than met as a child in CheckTree, so its
                // own text has to be checked here.
                CheckText(*page);
                CheckTree(*page);
            }
        }
        // The caller gets the tab back that was current before, and the rest of the walk relies on
        // it.
        tabs.setCurrentIndex(current);
        Settle();
    }

    void CheckInside(const QWidget& c, const QWidget& parent)
    {
        if (Incidental(c) || qobject_cast<const QAbstractScrollArea*>(&parent))
            return;
        // Two steps up lead from the widget set into a scroll area, through the viewport, to the
        // area itself. Its children may lie beyond the visible part, since the user can scroll to
        // them.
        if (parent.parentWidget() && qobject_cast<const QScrollArea*>(parent.parentWidget()->parentWidget()))
            return;  // the scrolled contents of a scroll area
        const QRect inside = parent.rect();
        const QRect g = c.geometry();
        if (!inside.contains(g)) {
            // One lost pixel in either direction passes: of a width of 100, 99 inside is accepted
            // (99 < 99 is false), while 98 is a fault.
            const QRect cut = g.intersected(inside);
            // Only what is lost counts: a control pushed past the edge by a pixel or two is not cut.
            if (cut.width() < g.width() - 1 || cut.height() < g.height() - 1)
                Fault(c, QStringLiteral("cut by the edge of %1 (at %2,%3 %4x%5, room %6x%7)")
                             .arg(ControlName(parent)).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())
                             .arg(inside.width()).arg(inside.height()));
        }
    }

    // Compares both dimensions as they are. Used for rich text, where a document gives the full
    // size and no single baseline exists to place glyphs on.
    void Need(const QWidget& w, const QString& text, QSize need, QSize room)
    {
        if (need.width() > room.width() || need.height() > room.height())
            Fault(w, QStringLiteral("text \"%1\" needs %2x%3 px, has %4x%5")
                         .arg(Shown(text)).arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height()));
    }

    // A line of text placed in `room` as the style places it: its advance must fit the width,
    // and its glyphs (the font's ink of these very characters, at the baseline the vertical
    // alignment gives) the height.
    void NeedLines(const QWidget& w, const QString& text, int needWidth, const QRect& room, Qt::Alignment align,
                   const QFontMetrics& fm)
    {
        // Mnemonic marks go as in Shown, but line breaks stay, since the text is split at them
        // next. Callers whose control draws "&" as a character double it first so that it survives
        // this step.
        QString plain = text;
        plain.replace(QLatin1String("&&"), QStringLiteral("\x01"));
        plain.remove(QLatin1Char('&'));
        plain.replace(QStringLiteral("\x01"), QStringLiteral("&"));
        const QStringList lines = plain.split(QLatin1Char('\n'));
        // Height from the top of the first line to the bottom of the last: three lines with a line
        // spacing of 18 and a font height of 17 take 18 * 2 + 17 = 53.
        const int block = fm.lineSpacing() * int(lines.size() - 1) + fm.height();
        const Qt::Alignment v = align & Qt::AlignVertical_Mask;
        // QRect::bottom() is the last row inside, hence the + 1. With a room of 20 rows from 0 and
        // a block of 16, the top is 0, 19 + 1 - 16 = 4 or (20 - 16) / 2 = 2. A block taller than
        // the room gets a centred top above the room.
        const int top = (v & Qt::AlignTop)      ? room.top()
                        : (v & Qt::AlignBottom) ? room.bottom() + 1 - block
                                                : room.top() + (room.height() - block) / 2;
        int inkTop = top, inkBottom = top;
        bool any = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The ink rectangle is relative to the baseline, with negative values above it: a
            // baseline at 15 and an ink top of -10 put the highest pixel at 5. An empty line has
            // no ink and must not widen the bounds.
            const QRect ink = fm.tightBoundingRect(lines[i]);
            if (ink.isNull())
                continue;
            const int baseline = top + int(i) * fm.lineSpacing() + fm.ascent();
            inkTop = any ? std::min(inkTop, baseline + ink.top()) : baseline + ink.top();
            inkBottom = any ? std::max(inkBottom, baseline + ink.bottom()) : baseline + ink.bottom();
            any = true;
        }
        // The ink decides, not the font's full height, so a room lower than the font still passes
        // when these characters fit: "ace" needs less than "Ågy".
        const bool cutTop = any && inkTop < room.top();
        const bool cutBottom = any && inkBottom > room.bottom();
        if (needWidth > room.width() || cutTop || cutBottom)
            Fault(w, QStringLiteral("text \"%1\" needs %2 px of width%3, has %4x%5")
                         .arg(Shown(text)).arg(needWidth)
                         .arg(cutTop || cutBottom ? QStringLiteral(" and is cut at the %1 (glyphs %2..%3)")
                                                        .arg(cutTop ? QStringLiteral("top") : QStringLiteral("bottom"))
                                                        .arg(inkTop).arg(inkBottom)
                                                  : QString())
                         .arg(room.width()).arg(room.height()));
    }

    // The flag leaves the single "&" of a mnemonic out of the width.
    static QSize TextSize(const QWidget& w, const QString& text)
    {
        return w.fontMetrics().size(Qt::TextShowMnemonic, text);
    }

    // One branch per kind of control: find the room the text really gets, find what it needs,
    // report the difference. Control types without a branch, such as text edits, pass without a
    // text check, and so do controls whose text is empty.
    void CheckText(QWidget& w)
    {
        QStyle* style = w.style();
        // A toolbar's buttons show pictures (their texts are tips); its other controls count.
        if (qobject_cast<QToolButton*>(&w) && qobject_cast<QToolBar*>(w.parentWidget()))
            return;
        if (auto* l = qobject_cast<QLabel*>(&w)) {
            if (l->text().isEmpty() || (l->pixmap().isNull() == false))
                return;
            const int m = l->margin();
            const QRect cr = l->contentsRect().adjusted(m, m, -m, -m);
            QRect room = cr;
            // The indent is taken off the width when the text is aligned to a side. The default
            // indent is negative and takes nothing off here.
            if (l->indent() > 0 && (l->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
                room.setWidth(room.width() - l->indent());
            // Wrapped text adapts to the width it is given, so what can run out is the height at
            // the present width.
            if (l->wordWrap()) {
                const int h = l->heightForWidth(l->width());
                if (h > l->height())
                    Fault(w, QStringLiteral("wrapped text \"%1\" needs %2 px of height, has %3")
                                 .arg(Shown(TextOf(w))).arg(h).arg(l->height()));
                return;
            }
            QSize need;
            // A label set to plain text shows its tags as characters, so it goes to the line check
            // below even if the text looks like HTML.
            if (Qt::mightBeRichText(l->text()) && l->textFormat() != Qt::PlainText) {
                QTextDocument doc;
                doc.setDefaultFont(l->font());
                // A document brings a margin of its own that would be counted as text. The sizes
                // are fractions and are rounded up: 120.2 needs 121 px.
                doc.setDocumentMargin(0);
                doc.setHtml(l->text());
                need = QSize(int(std::ceil(doc.idealWidth())), int(std::ceil(doc.size().height())));
                Need(w, TextOf(w), need, room.size());
                return;
            }
            // A label treats "&" as a mnemonic mark only when it has a buddy. Without one, "R&D"
            // is drawn as it stands, so it becomes "R&&D" here and is measured as "R&D" again.
            const QString shown = l->buddy() ? l->text() : QString(l->text()).replace(QLatin1Char('&'), QLatin1String("&&"));
            NeedLines(w, shown, l->fontMetrics().size(Qt::TextShowMnemonic, shown).width(), room, l->alignment(),
                      l->fontMetrics());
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
                // The style's contents rectangle leaves out the box or dot, so the text and the
                // icon are what has to fit in it.
                room = style->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
            } else if (auto* p = qobject_cast<QPushButton*>(b)) {
                QStyleOptionButton opt;
                opt.initFrom(p);
                opt.text = p->text();
                opt.icon = p->icon();
                opt.iconSize = p->iconSize();
                // A style may reserve space for the frame of a default button, so the option must
                // carry the same features as the real button for the rectangle to be right.
                if (p->autoDefault())
                    opt.features |= QStyleOptionButton::AutoDefaultButton;
                if (p->isDefault())
                    opt.features |= QStyleOptionButton::DefaultButton;
                if (p->isFlat())
                    opt.features |= QStyleOptionButton::Flat;
                if (p->menu()) {
                    // The menu arrow shares the row with the label, so its width is added to what
                    // the text needs.
                    opt.features |= QStyleOptionButton::HasMenu;
                    extra.rwidth() += style->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, p);
                }
                // The label is drawn in the contents rectangle, inside the frame.
                room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, p);
            } else if (auto* t = qobject_cast<QToolButton*>(b)) {
                // With a picture present this button draws no text. Without one it falls back to
                // its text, which is then checked.
                if (t->toolButtonStyle() == Qt::ToolButtonIconOnly && !t->icon().isNull())
                    return;
                const int fw = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, t);
                room = t->rect().adjusted(fw, fw, -fw, -fw);
                // The icon stands above the text, so the width added for it is replaced by a
                // height: with an icon 24 px high, the room for the text starts 24 px lower.
                if (t->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                    extra = QSize(0, t->iconSize().height());
            } else {
                room = b->rect();
            }
            NeedLines(w, b->text(), need.width() + extra.width(), room.adjusted(0, extra.height(), 0, 0),
                      Qt::AlignVCenter, b->fontMetrics());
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
            // The edit field excludes the arrow. The current entry alone is measured; longer
            // entries in the list are not looked at.
            QRect room = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            int need = c->fontMetrics().horizontalAdvance(c->currentText());
            if (!c->itemIcon(c->currentIndex()).isNull())
                need += c->iconSize().width() + 4;
            if (c->isEditable())
                need += 4;  // the line edit's own margins
            // The entry is drawn with its "&" as a character, so it is doubled for NeedLines:
            // "A&B" goes in as "A&&B" and is measured as "A&B". The line edit and the spin box
            // below do the same.
            NeedLines(w, QString(c->currentText()).replace(QLatin1Char('&'), QLatin1String("&&")), need, room,
                      Qt::AlignVCenter, c->fontMetrics());
            return;
        }
        if (auto* e = qobject_cast<QLineEdit*>(&w)) {
            // In the other echo modes the field does not plainly show what text() holds, so the
            // width of that text says nothing.
            if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
                return;
            QStyleOptionFrame opt;
            opt.initFrom(e);
            opt.lineWidth = e->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
            QRect room = style->subElementRect(QStyle::SE_LineEditContents, &opt, e);
            const QMargins tm = e->textMargins();
            // With no text margins and a contents rectangle of 100 px, 96 remain. The text may
            // then be 95 px wide, as 1 is added to its need below. Longer text is a fault even
            // though the field can scroll to it.
            room.adjust(tm.left() + 2, tm.top(), -tm.right() - 2, -tm.bottom());
            NeedLines(w, QString(e->text()).replace(QLatin1Char('&'), QLatin1String("&&")),
                      e->fontMetrics().horizontalAdvance(e->text()) + 1, room, Qt::AlignVCenter, e->fontMetrics());
            return;
        }
        if (auto* s = qobject_cast<QAbstractSpinBox*>(&w)) {
            if (s->text().isEmpty())
                return;
            // The option has to name the buttons the box really has, since the style may shrink
            // the edit field to make room for them. The text includes prefix and suffix.
            QStyleOptionSpinBox opt;
            opt.initFrom(s);
            opt.frame = s->hasFrame();
            opt.buttonSymbols = s->buttonSymbols();
            opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
            if (s->buttonSymbols() != QAbstractSpinBox::NoButtons)
                opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
            QRect room = style->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxEditField, s);
            NeedLines(w, QString(s->text()).replace(QLatin1Char('&'), QLatin1String("&&")),
                      s->fontMetrics().horizontalAdvance(s->text()) + 4, room, Qt::AlignVCenter, s->fontMetrics());
            return;
        }
        if (auto* list = qobject_cast<QListView*>(&w); list && list->model() && list->viewMode() == QListView::ListMode) {
            // Each line of a list shows whole unless the list scrolls sideways to it.
            if (list->horizontalScrollBar()->isVisible() || list->isWrapping())
                return;
            // Space on both sides of a line: a focus margin of 2 gives 2 * (2 + 1) = 6 px.
            const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            const int room = list->viewport()->width();
            // The limit keeps a large model from slowing the check; lines from the 501st on are
            // not measured.
            const int rows = std::min(list->model()->rowCount(list->rootIndex()), 500);
            for (int r = 0; r < rows; ++r) {
                const QModelIndex i = list->model()->index(r, list->modelColumn(), list->rootIndex());
                const QString text = i.data(Qt::DisplayRole).toString();
                int need = list->fontMetrics().horizontalAdvance(text) + margin;
                // A list without an icon size of its own uses the style's small icon. Half the
                // margin is the gap beside it: 16 px and a margin of 6 add 19.
                if (!i.data(Qt::DecorationRole).isNull())
                    need += list->iconSize().width() > 0 ? list->iconSize().width() + margin / 2
                                                         : style->pixelMetric(QStyle::PM_SmallIconSize) + margin / 2;
                if (need > room)
                    Fault(w, QStringLiteral("line %1 \"%2\" needs %3 px of width, the list shows %4")
                                 .arg(r).arg(text).arg(need).arg(room));
            }
            return;
        }
        if (auto* table = qobject_cast<QTableView*>(&w); table && table->model()) {
            // Each cell and each heading shows whole in its column.
            const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
            QAbstractItemModel* model = table->model();
            const int rows = std::min(model->rowCount(table->rootIndex()), 500);
            for (int c = 0; c < model->columnCount(table->rootIndex()); ++c) {
                if (table->isColumnHidden(c) || table->columnWidth(c) <= 0)
                    continue;
                const int room = table->columnWidth(c);
                if (table->horizontalHeader()->isVisible()) {
                    const QString heading = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                    // The heading is measured with the header's font, which may differ from that
                    // of the cells.
                    const int need = table->horizontalHeader()->fontMetrics().horizontalAdvance(heading) + margin;
                    if (!heading.isEmpty() && need > room)
                        Fault(w, QStringLiteral("heading of column %1 \"%2\" needs %3 px of width, has %4")
                                     .arg(c).arg(heading).arg(need).arg(room));
                }
                for (int r = 0; r < rows; ++r) {
                    // A cell that spans several columns has more room than its own column's width,
                    // so comparing it with that would report text that fits.
                    if (table->isRowHidden(r) || table->columnSpan(r, c) > 1)
                        continue;
                    const QModelIndex i = model->index(r, c, table->rootIndex());
                    const QString text = i.data(Qt::DisplayRole).toString();
                    if (text.isEmpty())
                        continue;
                    int need = table->fontMetrics().horizontalAdvance(text) + margin;
                    if (!i.data(Qt::DecorationRole).isNull() || !i.data(Qt::CheckStateRole).isNull())
                        need += style->pixelMetric(QStyle::PM_SmallIconSize) + margin / 2;
                    if (need > room)
                        Fault(w, QStringLiteral("cell %1,%2 \"%3\" needs %4 px of width, has %5")
                                     .arg(r).arg(c).arg(text).arg(need).arg(room));
                }
            }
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
            // The style places the title, and the rectangle's last pixel must lie inside the box.
            // As right() is inclusive, a value of 119 is reported as 120 px needed.
            if (label.right() > g->rect().right() || label.bottom() > g->rect().bottom())
                Fault(w, QStringLiteral("title \"%1\" needs %2 px from the left, has %3")
                             .arg(Shown(g->title())).arg(label.right() + 1).arg(g->width()));
        }
    }

    bool Allowed(const QWidget& a, const QWidget& b) const
    {
        // Which widget comes first depends on the order of the children, so an allowance is tried
        // both ways round.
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
            // Starting behind i compares each pair once and no widget with itself. The widgets are
            // siblings, so their geometries share the parent's coordinates.
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const QWidget& b = *shown[j];
                if (Incidental(b))
                    continue;
                // Widgets that merely touch have nothing in common: one 100 px wide at x 0 ends at
                // 99, and a neighbour at 100 is free of it. One shared pixel is enough for a
                // fault.
                const QRect common = a.geometry().intersected(b.geometry());
                if (common.isEmpty())
                    continue;
                // The enclosure must hold the other widget whole; a control that sticks out of its
                // group box is still reported.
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
    // Names starting with "qt_" are given by the toolkit to its inner widgets, so the class name
    // is used as for a nameless control. A nameless QPushButton with the text "&Open" is called
    // QPushButton "Open".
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
    // A hidden window has no settled layout to measure. It is shown here and stays shown
    // afterwards.
    if (!window.isVisible())
        window.show();
    Settle();
    Checker checker(window, windowName, allowed);
    checker.Run();
    // The member of a local object would be copied on return; the move hands the lines over
    // instead.
    return std::move(checker.faults);
}

std::vector<std::string> CheckOnScreen(const QWidget& window, const std::string& windowName)
{
    // Any widget of the window may be passed in. Nothing is shown or settled here, so the window
    // must already have its final place and size.
    const QWidget& w = *window.window();
    const QRect frame = w.frameGeometry();
    // The screen under the middle of the frame counts. If the middle lies on none, the window's
    // own screen is taken; with no screen at all the area is empty, contains nothing, and the
    // window is reported.
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = w.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (available.contains(frame))
        return {};
    return {windowName + ": leaves the screen's available area " +
            QStringLiteral("(%1,%2 %3x%4): the window with its frame lies at %5,%6 %7x%8")
                .arg(available.x()).arg(available.y()).arg(available.width()).arg(available.height())
                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                .toStdString()};
}

void ExpectNoLayoutFaults(const std::vector<std::string>& faults)
{
    if (faults.empty())
        return;
    // The lines go into one failure, so a single run shows the full list. The failure is not
    // fatal, and the test case goes on after it.
    std::string list;
    for (const std::string& f : faults)
        list += "\n  " + f;
    ADD_FAILURE() << faults.size() << " layout fault(s):" << list;
}

void ExpectWholeLayout(QWidget& window, const std::string& windowName, const LayoutAllowances& allowed)
{
    ExpectNoLayoutFaults(CheckLayout(window, windowName, allowed));
}

}  // namespace velmora_test
