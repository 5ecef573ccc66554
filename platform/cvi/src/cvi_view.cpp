#include "platform/cvi_view.h"

#include "cvi_tab_view.h"

#include "platform/cvi_controls.h"
#include "platform/dialog_folders.h"
#include "platform/cvi_deferred.h"
#include "platform/cvi_graph_view.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_tab.h"
#include "platform/c_number.h"
#include "platform/number_typing.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFocusEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace cvi {

int KeyFromQt(int qtKey, int qtModifiers)
{
    int code = 0;
    switch (qtKey) {
    case Qt::Key_Up: code = VKEY_UP; break;
    case Qt::Key_Down: code = VKEY_DOWN; break;
    case Qt::Key_Left: code = VKEY_LEFT; break;
    case Qt::Key_Right: code = VKEY_RIGHT; break;
    case Qt::Key_PageUp: code = VKEY_PAGE_UP; break;
    case Qt::Key_PageDown: code = VKEY_PAGE_DOWN; break;
    case Qt::Key_Home: code = VKEY_HOME; break;
    case Qt::Key_End: code = VKEY_END; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: code = VKEY_ENTER; break;
    case Qt::Key_Escape: code = VKEY_ESC; break;
    case Qt::Key_Tab: code = VKEY_TAB; break;
    case Qt::Key_Backspace: code = VKEY_BACKSPACE; break;
    case Qt::Key_Delete: code = VKEY_DELETE; break;
    default:
        if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
            code = VKEY_F1 + (qtKey - Qt::Key_F1);
        else if (qtKey >= 0x20 && qtKey < 0x7F)
            code = qtKey;  // Qt gives letters in upper case
        else
            return 0;
    }
    if (qtModifiers & Qt::ControlModifier)
        code |= KEY_CTRL;
    if (qtModifiers & Qt::ShiftModifier)
        code |= KEY_SHIFT;
    if (qtModifiers & Qt::AltModifier)
        code |= KEY_ALT;
    return code;
}

namespace {

// A picture file as a control shows it: on a screen scaled by two or more its "@2x" copy beside
// it when there is one (twice the size, its pixel ratio 2 from its name).
QPixmap LoadPictureFile(const QString& path, qreal ratio)
{
    QPixmap pix;
    if (ratio > 1.0) {
        const QFileInfo info(path);
        const QString large = info.path() + '/' + info.completeBaseName() + "@2x." + info.suffix();
        if (QFileInfo::exists(large) && pix.load(large))
            return pix;
    }
    pix.load(path);
    return pix;
}


constexpr double kWidestRange = 1e15;  // what a spin box shows of an open range
constexpr const char* kTypingProperty = "cviTyping";  // a number field holds typed, uncommitted text

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The factor of a unit's prefix letter ("m" 1e-3, "u" or "µ" 1e-6, none 1); 0 for no prefix we know.
double PrefixFactor(const QString& prefix)
{
    static const struct {
        const char16_t* letter;
        double factor;
    } kPrefixes[] = {{u"", 1.0}, {u"p", 1e-12}, {u"n", 1e-9}, {u"u", 1e-6}, {u"\u00b5", 1e-6},
                     {u"m", 1e-3}, {u"k", 1e3}, {u"K", 1e3}, {u"M", 1e6}, {u"G", 1e9}};
    for (const auto& p : kPrefixes)
        if (prefix == QString::fromUtf16(p.letter))
            return p.factor;
    return 0.0;
}

// The base units a field's label may name ("mV", "V", "ms", "Hz").
const char* const kBaseUnits[] = {"Hz", "V", "A", "s", "W"};

// Splits a label that is a unit alone ("mV") into its prefix factor and base unit.
bool UnitOfLabel(const QString& label, double& factor, QString& base)
{
    const QString t = label.trimmed();
    for (const char* b : kBaseUnits) {
        const QString unit = QLatin1String(b);
        if (!t.endsWith(unit) || t.size() > unit.size() + 1)
            continue;
        const double f = PrefixFactor(t.left(t.size() - unit.size()));
        if (f == 0.0)
            continue;
        factor = f;
        base = unit;
        return true;
    }
    return false;
}

// A text control: Enter, Escape and the keys with a modifier reach the panel as from any control
// (a plain line edit would type Alt+X as "x").
class TextField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (plat::HandWindowKeyOn(e, [this](QKeyEvent* k) { QLineEdit::keyPressEvent(k); }))
            return;
        QLineEdit::keyPressEvent(e);
    }
};

// A number field: it shows its value with "." whatever the desktop's locale, and a person types
// by the rule of every number field (platform/number_typing.h): "," is the decimal mark, shown
// as "."; a field of whole numbers (no decimals) refuses either mark with the number-only
// balloon. Text that holds no one number (a second mark, "." and "," together) cannot be
// typed; never is a "," read as a group separator, which would make "12,5" 125. Where the
// field's label is a unit ("mV"), a typed value may carry that unit or another prefix of it
// ("0.2V" is 200 in a field in mV). A value outside the range may be typed; when it is
// committed the field holds the nearest end of the range and says so in a balloon.
class NumberField : public QDoubleSpinBox {
public:
    explicit NumberField(QWidget* parent) : QDoubleSpinBox(parent)
    {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
        setLocale(c);
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }

    // The unit the field's label shows ("mV"); anything else is no unit.
    void SetLabel(const QString& label)
    {
        m_unitFactor = 1.0;
        m_baseUnit.clear();
        UnitOfLabel(label, m_unitFactor, m_baseUnit);
    }

    QValidator::State validate(QString& input, int& pos) const override
    {
        const qsizetype commas = input.count(QLatin1Char(','));
        if (commas > 1 || (commas == 1 && input.contains(QLatin1Char('.'))))
            return QValidator::Invalid;
        input.replace(QLatin1Char(','), QLatin1Char('.'));
        const QValidator::State own = QDoubleSpinBox::validate(input, pos);
        if (own != QValidator::Invalid)
            return own;
        // A number outside the range, or one with its unit (whole or being typed): taken
        // while it is typed; the commit brings it into the range with a word.
        double v = 0;
        if (Read(input, v))
            return QValidator::Intermediate;
        return UnitBeingTyped(input) ? QValidator::Intermediate : QValidator::Invalid;
    }

    void fixup(QString& input) const override
    {
        double v = 0;
        if (!Read(input, v))
            return;
        const double bounded = std::clamp(v, minimum(), maximum());
        if (bounded != v)
            plat::ShowFieldBalloon(const_cast<NumberField*>(this),
                                   QString::fromStdString(plat::OutOfRangeWord(textFromValue(minimum()),
                                                                               textFromValue(maximum()),
                                                                               textFromValue(bounded))));
        input = prefix() + textFromValue(bounded) + suffix();
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Enter, Escape and the panel's other keys reach the panel as from any control.
        if (plat::HandWindowKeyOn(e, [this](QKeyEvent* k) { QDoubleSpinBox::keyPressEvent(k); }))
            return;
        if (!isReadOnly() && plat::TakeDecimalMarkKey(this, decimals() == 0 ? plat::NumberKind::Whole
                                                                             : plat::NumberKind::Decimal,
                                                      e, [this](QKeyEvent* point) { QDoubleSpinBox::keyPressEvent(point); }))
            return;
        QDoubleSpinBox::keyPressEvent(e);
    }

public:
    double valueFromText(const QString& text) const override
    {
        double v = 0;
        return Read(text, v) ? v : value();
    }

private:
    // The number of a text without the field's prefix and suffix, in the label's unit.
    bool Read(const QString& text, double& v) const
    {
        QString number = text;
        if (!prefix().isEmpty() && number.startsWith(prefix()))
            number.remove(0, prefix().size());
        if (!suffix().isEmpty() && number.endsWith(suffix()))
            number.chop(suffix().size());
        number = number.trimmed();
        double factor = 1.0;
        if (!m_baseUnit.isEmpty() && number.endsWith(m_baseUnit)) {
            number.chop(m_baseUnit.size());
            QString typedPrefix;
            if (!number.isEmpty() && !number.back().isDigit() && number.back() != QLatin1Char('.')) {
                typedPrefix = number.back();
                number.chop(1);
            }
            const double f = PrefixFactor(typedPrefix);
            if (f == 0.0)
                return false;
            factor = f / m_unitFactor;
            number = number.trimmed();
        }
        double read = 0;
        if (!plat::ParseTypedDecimal(number.toStdString(), read))
            return false;
        v = read * factor;
        return std::isfinite(v);
    }

    // A number followed by the start of a unit of the label's ("12m" on the way to "12mV").
    bool UnitBeingTyped(const QString& input) const
    {
        if (m_baseUnit.isEmpty())
            return false;
        for (int keep = 0; keep < m_baseUnit.size(); ++keep) {
            double v = 0;
            if (input.endsWith(m_baseUnit.left(keep)) && Read(input + m_baseUnit.mid(keep), v))
                return true;
        }
        return false;
    }

    double m_unitFactor = 1.0;
    QString m_baseUnit;
};

// A menu text as Qt shows it: "&" is a character of the text, "__x" marks the key x.
QString MenuText(const std::string& s)
{
    QString t = Q(s);
    t.replace('&', QStringLiteral("&&"));
    t.replace(QStringLiteral("__"), QStringLiteral("&"));
    return t;
}

QColor Rgb(int c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

int IntOf(int panel, int control, Attr attr, int fallback = 0)
{
    int v = fallback;
    GetCtrlAttribute(panel, control, attr, v);
    return v;
}

std::string TextOf(int panel, int control, Attr attr)
{
    std::string v;
    GetCtrlAttribute(panel, control, attr, v);
    return v;
}

// The screen area a window may use: its own screen's, else the primary screen's.
QRect AvailableScreen(const QWidget* w)
{
    QScreen* screen = w ? w->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Gives the model a committed number; where the control holds whole steps and keeps another
// value than the one typed, the field says what it holds (an arrow's step, from a value the
// field shows rounded, lands on the step beside it without a word).
void CommitNumber(QDoubleSpinBox* field, int panel, int control, double committed, bool typed)
{
    OperateSetValue(panel, control, Value(committed));
    if (!typed || !IntOf(panel, control, ATTR_HOLDS_STEPS))
        return;
    double held = committed, step = 0;
    GetCtrlVal(panel, control, held);
    GetCtrlAttribute(panel, control, ATTR_INCR_VALUE, step);
    const QString heldText = field->textFromValue(held);
    if (heldText == field->textFromValue(committed))
        return;
    // The step as the field's own decimals and one more show it (4.545 mV in a field of 0.01 mV).
    QString stepText = QString::number(step, 'f', std::max(0, field->decimals() + 1));
    if (stepText.contains(QLatin1Char('.'))) {
        while (stepText.endsWith(QLatin1Char('0')))
            stepText.chop(1);
        if (stepText.endsWith(QLatin1Char('.')))
            stepText.chop(1);
    }
    plat::ShowFieldBalloon(field, QString::fromStdString(plat::OffStepWord(stepText, heldText)));
}

}  // namespace

// The window of a panel: its events go to the model, which decides. Named, since
// View::PanelView holds one.
namespace panel_window {

class PanelWindow : public QWidget {
public:
    PanelWindow(int panel, QWidget* parent, bool* syncing)
        : QWidget(parent), m_panel(panel), m_syncing(syncing)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        int panel = m_panel;
        QTimer::singleShot(0, [panel] { OperateClosePanel(panel); });
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        int key = KeyFromQt(e->key(), int(e->modifiers()));
        if (key)
            OperateKey(m_panel, key);
        else
            QWidget::keyPressEvent(e);
    }
    void moveEvent(QMoveEvent* e) override
    {
        QWidget::moveEvent(e);
        // A title bar the window manager put above the screen's edge comes down inside it,
        // where it can be taken hold of.
        if (isWindow() && isVisible()) {
            const QRect screen = AvailableScreen(this);
            const QRect frame = frameGeometry();
            if (frame.top() < screen.top() || frame.left() < screen.left())
                QTimer::singleShot(0, this, [this, screen] {
                    const QRect f = frameGeometry();
                    if (f.top() < screen.top() || f.left() < screen.left())
                        move(std::max(f.left(), screen.left()), std::max(f.top(), screen.top()));
                });
        }
        if (!*m_syncing && isWindow()) {
            SetPanelAttribute(m_panel, ATTR_TOP, geometry().top());
            SetPanelAttribute(m_panel, ATTR_LEFT, geometry().left());
        }
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (!*m_syncing) {
            SetPanelAttribute(m_panel, ATTR_HEIGHT, height());
            SetPanelAttribute(m_panel, ATTR_WIDTH, width());
            CallPanelCallback(m_panel, EVENT_PANEL_SIZE);
        }
    }

private:
    int m_panel;
    bool* m_syncing;
};

}  // namespace panel_window
using panel_window::PanelWindow;

namespace {

// Set on a control's widget while a person drags it.
constexpr const char* kDraggingProperty = "cviDragging";

// What a person does to a control beyond its widget's own signals: right clicks, left
// presses and the focus leaving it (for a control that asks for them), and dragging a
// draggable control (dropped on release).
class ControlEventFilter : public QObject {
public:
    ControlEventFilter(int panel, int control, QWidget* widget)
        : QObject(widget), m_panel(panel), m_control(control), m_widget(widget) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        const int panel = m_panel, control = m_control;
        switch (e->type()) {
        case QEvent::ContextMenu:
            OperateRightClick(panel, control);
            return true;
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(e)->reason();
            if (On(ATTR_CLICK_EVENTS) && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                QTimer::singleShot(0, [panel, control] { OperateLostFocus(panel, control); });
            return false;
        }
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() != Qt::LeftButton)
                return false;
            if (On(ATTR_DRAGGABLE)) {
                m_dragging = true;
                m_grab = m->globalPosition().toPoint() - m_widget->pos();
                m_widget->raise();
                m_widget->grabMouse();
                // The view leaves its place alone until it is dropped.
                m_widget->setProperty(kDraggingProperty, true);
                return true;
            }
            if (On(ATTR_CLICK_EVENTS))
                OperateLeftClick(panel, control);
            return false;
        }
        case QEvent::MouseMove:
            if (!m_dragging)
                return false;
            m_widget->move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - m_grab);
            return true;
        case QEvent::MouseButtonRelease: {
            if (!m_dragging || static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
                return false;
            m_dragging = false;
            m_widget->releaseMouse();
            m_widget->setProperty(kDraggingProperty, false);
            const QPoint at = static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - m_grab;
            QTimer::singleShot(0, [panel, control, at] { OperateDropCtrl(panel, control, at.y(), at.x()); });
            return true;
        }
        default:
            return false;
        }
    }

private:
    bool On(Attr attr) const
    {
        int on = 0;
        GetCtrlAttribute(m_panel, m_control, attr, on);
        return on != 0;
    }

    int m_panel, m_control;
    QWidget* m_widget;
    bool m_dragging = false;
    QPoint m_grab;
};

} // namespace

struct View::PanelView {
    QPointer<PanelWindow> window;
    QVBoxLayout* layout = nullptr;
    QMenuBar* menuBar = nullptr;
    std::string menuSignature;
    QWidget* client = nullptr;   // controls at their positions
    QHBoxLayout* strip = nullptr;  // the items of a toolbar panel
    bool toolbar = false;
    bool placed = false;         // a toolbar panel sits in its owner's layout
    struct Ctrl {
        QWidget* outer = nullptr;   // what is placed
        QWidget* editor = nullptr;  // what shows the value
        QLabel* label = nullptr;
        CtrlKind kind = CtrlKind::Command;
    };
    std::map<int, Ctrl> controls;
    int activeCtrl = 0;  // the control last given the focus
};

View::View()
{
    SetModelObserver(this);
    SetDialogs(this);
    SetEventPump([this] { Pump(); });
    SetMessageHandler([this](const std::string& title, const std::string& text) {
        MessageBox({title, text, {"OK"}, 1, 1, AskingPanel()});
    });
    SetBeepHandler([] { QApplication::beep(); });
}

View::~View()
{
    SetModelObserver(nullptr);
    SetDialogs(nullptr);
    SetEventPump(nullptr);
    SetMessageHandler(nullptr);
    SetBeepHandler(nullptr);
    if (m_cursorShown)
        QApplication::restoreOverrideCursor();
    for (auto& [h, pv] : m_panels) {
        if (pv->window && !pv->window->parentWidget())
            delete pv->window.data();
        delete pv;
    }
}

void View::ModelChanged(int)
{
    if (!m_scheduled.exchange(true))
        QMetaObject::invokeMethod(this, [this] { Sync(); }, Qt::QueuedConnection);
}

void View::Repaint()
{
    if (QThread::currentThread() != thread())
        return ModelChanged(0);
    Sync();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void View::Pump()
{
    QEventLoop loop;
    QTimer::singleShot(kPumpIntervalMs, &loop, &QEventLoop::quit);
    loop.exec();
    ProcessTimers();
    ProcessDeferredCalls();
    if (m_scheduled)
        Sync();
}

QWidget* View::PanelWidget(int panel) const
{
    auto it = m_panels.find(panel);
    return it == m_panels.end() ? nullptr : it->second->window;
}

QWidget* View::CtrlWidget(int panel, int control) const
{
    auto it = m_panels.find(panel);
    if (it == m_panels.end())
        return nullptr;
    auto c = it->second->controls.find(control);
    return c == it->second->controls.end() ? nullptr : c->second.editor;
}

QMenuBar* View::MenuBarWidget(int panel) const
{
    auto it = m_panels.find(panel);
    return it == m_panels.end() ? nullptr : it->second->menuBar;
}

View::PanelView* View::EnsurePanel(int panel)
{
    if (auto it = m_panels.find(panel); it != m_panels.end())
        return it->second;
    int parent = 0;
    GetPanelAttribute(panel, ATTR_PARENT, parent);
    QWidget* parentWidget = nullptr;
    bool toolbar = false;
    if (parent) {
        PanelView* ppv = EnsurePanel(parent);
        int tb = ToolbarOf(parent);
        toolbar = tb > 0 && ToolbarPanel(tb) == panel;
        parentWidget = toolbar ? ppv->window : ppv->client;
    }
    auto* pv = new PanelView;
    pv->toolbar = toolbar;
    pv->window = new PanelWindow(panel, parentWidget, &m_syncing);
    pv->window->setObjectName(QStringLiteral("panel %1").arg(panel));
    pv->layout = new QVBoxLayout(pv->window);
    pv->layout->setContentsMargins(0, 0, 0, 0);
    pv->layout->setSpacing(0);
    if (toolbar) {
        pv->strip = new QHBoxLayout;
        pv->strip->setContentsMargins(2, 2, 2, 2);
        pv->strip->setSpacing(2);
        pv->layout->addLayout(pv->strip);
        pv->strip->addStretch(1);
    } else {
        pv->client = new QWidget(pv->window);
        pv->layout->addWidget(pv->client, 1);
    }
    if (toolbar) {
        PanelView* ppv = m_panels[parent];
        ppv->layout->insertWidget(ppv->menuBar ? 1 : 0, pv->window);
        pv->placed = true;
    }
    m_panels[panel] = pv;
    return pv;
}

void View::Sync()
{
    m_scheduled = false;
    if (QThread::currentThread() != thread())
        return ModelChanged(0);
    m_syncing = true;
    std::vector<int> panels = Panels();
    // Gone panels first (children before their parents: deleting a parent deletes them).
    for (auto it = m_panels.begin(); it != m_panels.end();) {
        if (!PanelExists(it->first)) {
            PanelView* pv = it->second;
            if (pv->window) {
                pv->window->hide();
                pv->window->deleteLater();
            }
            delete pv;
            it = m_panels.erase(it);
        } else {
            ++it;
        }
    }
    for (int panel : panels)
        SyncPanel(panel, *EnsurePanel(panel));
    std::vector<int> popups = Popups();
    // A message box or file chooser up over the panels stays on top and keeps the input.
    QWidget* modal = QApplication::activeModalWidget();
    const bool dialogUp = modal && !dynamic_cast<PanelWindow*>(modal);
    for (int panel : popups) {
        PanelView* pv = m_panels[panel];
        if (pv && pv->window->isWindow() && !dialogUp) {
            pv->window->raise();
        }
    }
    if (dialogUp) {
        modal->raise();
        m_activated = 0;
    } else if (!popups.empty() && m_panels.count(popups.back())) {
        m_panels[popups.back()]->window->activateWindow();
        m_activated = 0;
    } else if (int active = GetActivePanel(); active && m_panels.count(active)) {
        // The panel the program made active comes up once, and again whenever none of the
        // program's windows has the input (a pop-up closed): a window the person brings up
        // later keeps the input through the repaints.
        QWidget* w = m_panels[active]->window->window();
        if (w->isVisible() && (active != m_activated || !QApplication::activeWindow())) {
            w->activateWindow();
            m_activated = active;
        }
    }
    bool wait = GetWaitCursor() != 0;
    if (wait != m_cursorShown) {
        if (wait)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
        m_cursorShown = wait;
    }
    m_syncing = false;
}

void View::SyncPanel(int panel, PanelView& pv)
{
    int visible = 0, top = 0, left = 0, height = 0, width = 0, dimmed = 0, back = 0;
    std::string title;
    GetPanelAttribute(panel, ATTR_VISIBLE, visible);
    GetPanelAttribute(panel, ATTR_TOP, top);
    GetPanelAttribute(panel, ATTR_LEFT, left);
    GetPanelAttribute(panel, ATTR_HEIGHT, height);
    GetPanelAttribute(panel, ATTR_WIDTH, width);
    GetPanelAttribute(panel, ATTR_DIMMED, dimmed);
    GetPanelAttribute(panel, ATTR_BACK_COLOR, back);
    GetPanelAttribute(panel, ATTR_TITLE, title);
    QWidget* w = pv.window;
    std::vector<int> popups = Popups();
    bool popup = std::find(popups.begin(), popups.end(), panel) != popups.end();
    if (w->isWindow()) {
        w->setWindowTitle(Q(title));
        Qt::WindowModality modality = popup ? Qt::ApplicationModal : Qt::NonModal;
        if (w->windowModality() != modality) {
            bool shown = w->isVisible();
            w->hide();
            w->setWindowModality(modality);
            if (shown && visible)
                w->show();
        }
    }
    if (!pv.placed) {
        if (popup && w->isWindow() && visible && !w->isVisible())
            PlacePopup(panel, w, top, left, height, width);
        w->setGeometry(left, top, width, height);
    }
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Rgb(back));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
    w->setEnabled(!dimmed);
    SyncMenuBar(panel, pv);
    std::vector<int> ids = Controls(panel);
    for (auto it = pv.controls.begin(); it != pv.controls.end();) {
        if (std::find(ids.begin(), ids.end(), it->first) == ids.end()) {
            delete it->second.outer;
            it = pv.controls.erase(it);
        } else {
            ++it;
        }
    }
    for (int id : ids)
        SyncControl(panel, id, pv);
    if (visible && !w->isVisible())
        w->show();
    else if (!visible && w->isVisible())
        w->hide();
    // The program moved the input focus: give it to that control once.
    int active = 0;
    GetPanelAttribute(panel, ATTR_ACTIVE_CTRL, active);
    if (active != pv.activeCtrl) {
        pv.activeCtrl = active;
        if (auto it = pv.controls.find(active); it != pv.controls.end())
            it->second.editor->setFocus(Qt::OtherFocusReason);
    }
}

void View::PlacePopup(int panel, QWidget* w, int& top, int& left, int height, int width)
{
    // The window it opens over: the pop-up under it, else the active window, else the
    // largest window shown.
    QWidget* owner = nullptr;
    const std::vector<int> popups = Popups();
    for (auto it = std::find(popups.begin(), popups.end(), panel); it != popups.begin() && it != popups.end();) {
        --it;
        if (auto o = m_panels.find(*it); o != m_panels.end() && o->second->window && o->second->window->isVisible()) {
            owner = o->second->window;
            break;
        }
    }
    if (!owner && QApplication::activeWindow() && QApplication::activeWindow() != w)
        owner = QApplication::activeWindow();
    if (!owner)
        for (auto& [h, other] : m_panels) {
            QWidget* o = other->window;
            if (o && o != w && o->isWindow() && o->isVisible() &&
                (!owner || o->width() * o->height() > owner->width() * owner->height()))
                owner = o;
        }
    const QRect screen = AvailableScreen(owner ? owner : w);
    // A pop-up the program gave no place opens centred on its owner (on the screen without one).
    if (top == 0 && left == 0) {
        const QRect around = owner ? owner->geometry() : screen;
        top = around.center().y() - height / 2;
        left = around.center().x() - width / 2;
    }
    // Its title bar inside the screen, and as much of it as fits.
    const int titleBar = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
    top = std::max(screen.top() + titleBar, std::min(top, screen.bottom() + 1 - height));
    left = std::max(screen.left(), std::min(left, screen.right() + 1 - width));
    SetPanelPos(panel, top, left);
}

QWidget* View::MakeControl(int panel, int control, CtrlKind kind, QWidget* parent, bool inToolbar)
{
    switch (kind) {
    case CtrlKind::Command: {
        QAbstractButton* b = inToolbar ? static_cast<QAbstractButton*>(new QToolButton(parent))
                                       : new QPushButton(parent);
        QObject::connect(b, &QAbstractButton::clicked, b, [panel, control] { OperateCommit(panel, control); });
        return b;
    }
    case CtrlKind::Toggle: {
        QAbstractButton* b = inToolbar ? static_cast<QAbstractButton*>(new QToolButton(parent))
                                       : new QCheckBox(parent);
        b->setCheckable(true);
        QObject::connect(b, &QAbstractButton::clicked, b, [panel, control](bool on) {
            OperateSetValue(panel, control, Value(on ? 1 : 0));
        });
        return b;
    }
    case CtrlKind::Numeric: {
        auto* s = new NumberField(parent);
        s->setKeyboardTracking(false);
        // While a person types into the field, the model's repaints leave its text alone; the
        // value goes to the model when it is committed: Enter, leaving the field or an arrow step.
        if (auto* line = s->findChild<QLineEdit*>())
            QObject::connect(line, &QLineEdit::textEdited, s, [s] { s->setProperty(kTypingProperty, true); });
        QObject::connect(s, &QDoubleSpinBox::editingFinished, s, [this, s, panel, control] {
            const bool typed = s->property(kTypingProperty).toBool();
            s->setProperty(kTypingProperty, false);
            if (m_syncing || !typed)
                return;
            double v = 0;
            GetCtrlVal(panel, control, v);
            if (v != s->value())
                CommitNumber(s, panel, control, s->value(), true);
        });
        QObject::connect(s, &QDoubleSpinBox::valueChanged, s, [this, s, panel, control](double v) {
            if (m_syncing)
                return;
            const bool typed = s->property(kTypingProperty).toBool();
            s->setProperty(kTypingProperty, false);
            CommitNumber(s, panel, control, v, typed);
        });
        return s;
    }
    case CtrlKind::String: {
        auto* e = new TextField(parent);
        // As a number field: the repaints leave typed text alone until it is committed.
        QObject::connect(e, &QLineEdit::textEdited, e, [e] { e->setProperty(kTypingProperty, true); });
        QObject::connect(e, &QLineEdit::editingFinished, e, [this, e, panel, control] {
            e->setProperty(kTypingProperty, false);
            if (!m_syncing)
                OperateSetValue(panel, control, Value(e->text().toStdString()));
        });
        return e;
    }
    case CtrlKind::TextBox: {
        auto* t = new QPlainTextEdit(parent);
        return t;
    }
    case CtrlKind::Ring: {
        auto* c = new QComboBox(parent);
        if (inToolbar) // the strip sizes it: as wide as its longest item, filled after it shows
            c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        QObject::connect(c, &QComboBox::activated, c, [panel, control](int i) { OperateSetIndex(panel, control, i); });
        return c;
    }
    case CtrlKind::ListBox: {
        auto* l = new QListWidget(parent);
        QObject::connect(l, &QListWidget::itemClicked, l, [l, panel, control](QListWidgetItem* item) {
            OperateSetIndex(panel, control, l->row(item));
        });
        return l;
    }
    case CtrlKind::Decoration: {
        auto* f = new QFrame(parent);
        f->setFrameShape(inToolbar ? QFrame::VLine : QFrame::Box);
        return f;
    }
    case CtrlKind::ScrollBar: {
        auto* b = new QScrollBar(Qt::Horizontal, parent);
        b->setTracking(false);  // dragging the thumb reports once, where it is let go
        b->setFocusPolicy(Qt::NoFocus);  // the panel's keys stay the panel's
        QObject::connect(b, &QScrollBar::valueChanged, b, [this, panel, control](int v) {
            if (!m_syncing)
                OperateScroll(panel, control, v);
        });
        return b;
    }
    case CtrlKind::Custom:
        if (IsTabCtrl(panel, control))
            return MakeTabStrip(panel, control, parent);
        if (m_customFactory)
            if (QWidget* w = m_customFactory(panel, control, parent))
                return w;
        if (IsGraph(panel, control))
            return new GraphWidget(panel, control, parent);
        return new QWidget(parent);
    case CtrlKind::TextMsg:
    case CtrlKind::Picture:
    case CtrlKind::Timer:
    default:
        return new QLabel(parent);
    }
}

void View::SyncControl(int panel, int control, PanelView& pv)
{
    CtrlKind kind = GetCtrlKind(panel, control);
    if (kind == CtrlKind::Timer)
        return;
    auto it = pv.controls.find(control);
    if (it == pv.controls.end()) {
        PanelView::Ctrl c;
        c.kind = kind;
        QWidget* parent = pv.toolbar ? pv.window : pv.client;
        bool labelled = !pv.toolbar && (kind == CtrlKind::Numeric || kind == CtrlKind::String
            || kind == CtrlKind::Ring || kind == CtrlKind::ListBox || kind == CtrlKind::TextBox);
        if (labelled) {
            c.outer = new QWidget(parent);
            auto* box = new QVBoxLayout(c.outer);
            box->setContentsMargins(0, 0, 0, 0);
            box->setSpacing(1);
            c.label = new QLabel(c.outer);
            c.editor = MakeControl(panel, control, kind, c.outer, false);
            box->addWidget(c.label);
            box->addWidget(c.editor, 1);
        } else {
            c.editor = c.outer = MakeControl(panel, control, kind, parent, pv.toolbar);
        }
        // Named by number, so that a window test or a layout fault can tell them apart.
        if (c.outer->objectName().isEmpty())
            c.outer->setObjectName(QStringLiteral("control %1").arg(control));
        if (c.label)
            c.label->setObjectName(QStringLiteral("control %1 label").arg(control));
        c.editor->installEventFilter(new ControlEventFilter(panel, control, c.outer));
        if (pv.toolbar)
            pv.strip->insertWidget(pv.strip->count() - 1, c.outer);
        it = pv.controls.emplace(control, c).first;
    }
    PanelView::Ctrl& c = it->second;
    if (kind == CtrlKind::Custom && IsTabCtrl(panel, control) && !SyncTabStrip(c.editor, panel, control)) {
        // A canvas turned into a tab control after its widget was made.
        QWidget* strip = MakeTabStrip(panel, control, c.outer->parentWidget());
        delete c.outer;
        c.editor = c.outer = strip;
        SyncTabStrip(strip, panel, control);
    }
    std::string label = TextOf(panel, control, ATTR_LABEL_TEXT);
    std::string tip = TextOf(panel, control, ATTR_TOOLTIP);
    int visible = IntOf(panel, control, ATTR_VISIBLE, 1);
    int dimmed = IntOf(panel, control, ATTR_DIMMED);
    int indicator = IntOf(panel, control, ATTR_INDICATOR);
    if (!pv.toolbar && !c.outer->property(kDraggingProperty).toBool()) {
        int top = IntOf(panel, control, ATTR_TOP), left = IntOf(panel, control, ATTR_LEFT);
        int h = IntOf(panel, control, ATTR_HEIGHT), w = IntOf(panel, control, ATTR_WIDTH);
        // The label sits above the control's own place, and takes room only when it has a text.
        const int above = c.label && !label.empty() ? c.label->fontMetrics().height() + 1 : 0;
        c.outer->setGeometry(left, top - above, w, h + above);
    }
    if (c.label) {
        c.label->setText(Q(label));
        c.label->setVisible(!label.empty());
    }
    c.outer->setVisible(visible != 0);
    c.editor->setEnabled(!dimmed);
    c.editor->setToolTip(Q(tip));
    QPalette pal = c.editor->palette();
    pal.setColor(QPalette::WindowText, Rgb(IntOf(panel, control, ATTR_TEXT_COLOR)));
    pal.setColor(QPalette::Text, Rgb(IntOf(panel, control, ATTR_TEXT_COLOR)));
    c.editor->setPalette(pal);
    if (c.label) {
        QPalette lp = c.label->palette();
        lp.setColor(QPalette::WindowText, Rgb(IntOf(panel, control, ATTR_LABEL_COLOR)));
        c.label->setPalette(lp);
    }
    Value v = CtrlValue(panel, control);
    std::string image = TextOf(panel, control, ATTR_IMAGE_FILE);
    switch (kind) {
    case CtrlKind::Command:
    case CtrlKind::Toggle: {
        auto* b = static_cast<QAbstractButton*>(c.editor);
        QPixmap pix;
        if (!image.empty() && pix.load(Q(image))) {
            // The icon takes a "@2x" copy of the file beside it for screens scaled by two.
            QIcon icon(pix);
            const QPixmap large = LoadPictureFile(Q(image), 2.0);
            if (large.devicePixelRatio() > 1.0)
                icon.addPixmap(large);
            b->setIcon(icon);
            b->setIconSize(pix.size());
            b->setText(QString());
        } else {
            QString text = Q(label);
            if (text.startsWith("__"))
                text = "&" + text.mid(2);
            if (text.isEmpty() && pv.toolbar)
                text = Q(tip).section('\n', 0, 0);
            b->setText(text);
        }
        if (kind == CtrlKind::Toggle)
            b->setChecked(v.number != 0);
        b->setEnabled(!dimmed && !indicator);
        break;
    }
    case CtrlKind::Numeric: {
        auto* s = static_cast<QDoubleSpinBox*>(c.editor);
        double lo = 0, hi = 0, inc = 1;
        GetCtrlAttribute(panel, control, ATTR_MIN_VALUE, lo);
        GetCtrlAttribute(panel, control, ATTR_MAX_VALUE, hi);
        GetCtrlAttribute(panel, control, ATTR_INCR_VALUE, inc);
        s->setReadOnly(indicator != 0);
        static_cast<NumberField*>(s)->SetLabel(Q(label));
        // A field being typed into keeps its text until the person commits it.
        if (s->property(kTypingProperty).toBool())
            break;
        s->blockSignals(true);
        if (s->decimals() != IntOf(panel, control, ATTR_PRECISION))
            s->setDecimals(IntOf(panel, control, ATTR_PRECISION));
        const double rangeLo = std::max(lo, -kWidestRange), rangeHi = std::min(hi, kWidestRange);
        if (s->minimum() != rangeLo || s->maximum() != rangeHi)
            s->setRange(rangeLo, rangeHi);
        s->setSingleStep(inc);
        if (s->value() != v.number)
            s->setValue(v.number);
        s->blockSignals(false);
        break;
    }
    case CtrlKind::String: {
        auto* e = static_cast<QLineEdit*>(c.editor);
        e->setReadOnly(indicator != 0);
        if (!e->property(kTypingProperty).toBool() && e->text().toStdString() != v.text)
            e->setText(Q(v.text));
        break;
    }
    case CtrlKind::TextBox: {
        auto* t = static_cast<QPlainTextEdit*>(c.editor);
        t->setReadOnly(indicator != 0);
        if (t->toPlainText().toStdString() != v.text)
            t->setPlainText(Q(v.text));
        break;
    }
    case CtrlKind::Ring:
    case CtrlKind::ListBox: {
        int n = 0, index = -1;
        GetNumListItems(panel, control, n);
        GetCtrlIndex(panel, control, index);
        QStringList labels;
        for (int i = 0; i < n; ++i) {
            std::string l;
            GetLabelFromIndex(panel, control, i, l);
            labels << Q(l);
        }
        if (kind == CtrlKind::Ring) {
            auto* cb = static_cast<QComboBox*>(c.editor);
            QStringList now;
            for (int i = 0; i < cb->count(); ++i)
                now << cb->itemText(i);
            cb->blockSignals(true);
            if (now != labels) {
                cb->clear();
                cb->addItems(labels);
            }
            cb->setCurrentIndex(index);
            cb->setEnabled(!dimmed && !indicator);
            cb->blockSignals(false);
        } else {
            auto* lw = static_cast<QListWidget*>(c.editor);
            QStringList now;
            for (int i = 0; i < lw->count(); ++i)
                now << lw->item(i)->text();
            lw->blockSignals(true);
            if (now != labels) {
                lw->clear();
                lw->addItems(labels);
            }
            lw->setCurrentRow(index);
            lw->blockSignals(false);
        }
        break;
    }
    case CtrlKind::TextMsg: {
        auto* l = static_cast<QLabel*>(c.editor);
        l->setText(Q(v.text));
        // A draggable marker shows its colour.
        const bool marker = IntOf(panel, control, ATTR_DRAGGABLE) != 0;
        l->setAutoFillBackground(marker);
        if (marker) {
            QPalette mp = l->palette();
            mp.setColor(QPalette::Window, Rgb(IntOf(panel, control, ATTR_BACK_COLOR)));
            l->setPalette(mp);
            l->setCursor(Qt::SizeAllCursor);
        }
        break;
    }
    case CtrlKind::ScrollBar: {
        auto* b = static_cast<QScrollBar*>(c.editor);
        double lo = 0, hi = 0;
        GetCtrlAttribute(panel, control, ATTR_MIN_VALUE, lo);
        GetCtrlAttribute(panel, control, ATTR_MAX_VALUE, hi);
        const int page = IntOf(panel, control, ATTR_PAGE_SIZE);
        const bool proportional = IntOf(panel, control, ATTR_PROPORTIONAL_THUMB) != 0;
        b->blockSignals(true);
        b->setOrientation(IntOf(panel, control, ATTR_ORIENTATION) ? Qt::Vertical : Qt::Horizontal);
        b->setRange(int(lo), int(hi));
        // The thumb's length follows the page only when proportional; a page step still moves.
        b->setPageStep(proportional ? std::max(page, 1) : std::max(1, int((hi - lo) / 20)));
        b->setSingleStep(std::max(1, page / 10));
        b->setValue(int(v.number));
        QPalette bp = b->palette();
        bp.setColor(QPalette::Button, Rgb(IntOf(panel, control, ATTR_BACK_COLOR)));
        b->setPalette(bp);
        b->blockSignals(false);
        break;
    }
    case CtrlKind::Picture: {
        if (!image.empty()) {
            const QPixmap pix = LoadPictureFile(Q(image), c.editor->devicePixelRatioF());
            if (!pix.isNull())
                static_cast<QLabel*>(c.editor)->setPixmap(pix);
        }
        break;
    }
    default:
        break;
    }
}

void View::SyncMenuBar(int panel, PanelView& pv)
{
    int bar = GetPanelMenuBar(panel);
    std::string sig;
    std::function<void(int)> sign = [&](int menu) {
        for (const MenuEntry& e : MenuEntries(bar, menu)) {
            sig += std::to_string(e.id) + (e.separator ? "-" : e.text) + (e.checked ? "c" : "")
                + (e.dimmed ? "d" : "") + "|";
            if (e.subMenu) {
                sig += "[";
                sign(e.subMenu);
                sig += "]";
            }
        }
    };
    if (bar > 0) {
        for (int menu : Menus(bar)) {
            std::string title;
            GetMenuBarAttribute(bar, menu, ATTR_ITEM_NAME, title);
            sig += "#" + std::to_string(bar) + ":" + title + "{";
            sign(menu);
            sig += "}";
        }
    }
    if (sig == pv.menuSignature)
        return;
    pv.menuSignature = sig;
    if (bar <= 0) {
        delete pv.menuBar;
        pv.menuBar = nullptr;
        return;
    }
    if (!pv.menuBar) {
        pv.menuBar = new QMenuBar(pv.window);
        pv.menuBar->setNativeMenuBar(false);
        pv.layout->insertWidget(0, pv.menuBar);
    }
    pv.menuBar->clear();
    std::function<void(QMenu*, int)> fill = [&](QMenu* qm, int menu) {
        for (const MenuEntry& e : MenuEntries(bar, menu)) {
            if (e.separator) {
                qm->addSeparator();
                continue;
            }
            if (e.subMenu) {
                QMenu* sub = qm->addMenu(MenuText(e.text));
                fill(sub, e.subMenu);
                continue;
            }
            QAction* a = qm->addAction(MenuText(e.text));
            a->setCheckable(e.checked);
            a->setChecked(e.checked);
            a->setEnabled(!e.dimmed);
            int item = e.id;
            QObject::connect(a, &QAction::triggered, a, [bar, item] {
                QTimer::singleShot(0, [bar, item] { OperateMenu(bar, item); });
            });
        }
    };
    for (int menu : Menus(bar)) {
        std::string title;
        GetMenuBarAttribute(bar, menu, ATTR_ITEM_NAME, title);
        fill(pv.menuBar->addMenu(MenuText(title)), menu);
    }
}

void View::CopyPanelImage(int panel)
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, panel] { CopyPanelImage(panel); }, Qt::QueuedConnection);
        return;
    }
    Sync();
    if (QWidget* w = PanelWidget(panel))
        QGuiApplication::clipboard()->setImage(w->grab().toImage());
}

bool View::MonitorSize(int panel, int& height, int& width)
{
    if (QThread::currentThread() != thread())
        return false;
    QScreen* screen = nullptr;
    if (QWidget* w = PanelWidget(panel))
        screen = w->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    height = screen->geometry().height();
    width = screen->geometry().width();
    return true;
}

QWidget* View::OwnerOf(int asking)
{
    // The panel that asks, so that its box shows over that panel (not over another window raised
    // with it); while a pop-up the asking panel is not is up, the top pop-up, so that the box
    // shows over it and takes the clicks and keys; without an asking panel, the active panel.
    QWidget* owner = nullptr;
    const std::vector<int> popups = Popups();
    auto shownWindow = [this](int panel) -> QWidget* {
        auto pv = m_panels.find(panel);
        return pv != m_panels.end() && pv->second->window && pv->second->window->isVisible() ? pv->second->window->window()
                                                                                              : nullptr;
    };
    QWidget* topPopup = nullptr;
    for (auto it = popups.rbegin(); it != popups.rend() && !topPopup; ++it)
        topPopup = shownWindow(*it);
    if (asking > 0 && (!topPopup || shownWindow(asking) == topPopup))
        owner = shownWindow(asking);
    if (!owner)
        owner = topPopup;
    if (!owner)
        owner = shownWindow(GetActivePanel());
    if (!owner)
        owner = QApplication::activeWindow();
    return owner;
}

int View::MessageBox(const MessageBoxRequest& r)
{
    // The panels the program put up just before asking are shown first: shown after the box, a
    // modal panel would open over it and take its input.
    if (!m_syncing && QThread::currentThread() == thread())
        Sync();
    QMessageBox box(OwnerOf(r.panel));
    box.setWindowTitle(Q(r.title));
    box.setText(Q(r.text));
    std::vector<QPushButton*> buttons;
    for (const std::string& b : r.buttons) {
        QString text = Q(b);
        if (text.startsWith("__"))
            text = "&" + text.mid(2);
        buttons.push_back(box.addButton(text, QMessageBox::ActionRole));
    }
    box.setDefaultButton(buttons[r.enterButton - 1]);
    box.setEscapeButton(buttons[r.escapeButton - 1]);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return int(i) + 1;
    return r.escapeButton;
}

// The folder a file chooser starts in: the one asked for while it exists and is not the
// program's own folder, else the user's documents folder (never the working folder).
static QString StartFolder(const std::string& folder)
{
    if (!folder.empty() && QFileInfo(Q(folder)).isDir() && !plat::IsProgramFolder(folder))
        return Q(folder);
    return Q(plat::DocumentsFolder());
}

bool View::SelectFile(const FileRequest& r, std::string& path)
{
    // The chooser belongs to the panel that asks, as a message box does.
    QFileDialog dialog(OwnerOf(AskingPanel()), Q(r.title), StartFolder(r.folder), Q(r.filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(r.mode == FILE_SAVE ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(r.mode == FILE_SAVE ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.defaultName.empty())
        dialog.selectFile(Q(r.defaultName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().first().toStdString();
    return true;
}

bool View::SelectFolder(const std::string& title, const std::string& folder, std::string& path)
{
    QFileDialog dialog(OwnerOf(AskingPanel()), Q(title), StartFolder(folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    path = dialog.selectedFiles().first().toStdString();
    return true;
}

} // namespace cvi
