// The main frame's display modes (time, sampling site, frequency, hidden
// column) with the Display Mode button and its drop-down, the zoom box, and
// the screen placement commands for two monitors.
#include <QAction>
#include <QComboBox>
#include <QStyle>
#include <QStyleOption>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMoveEvent>
#include <QScreen>
#include <QToolButton>
#include <mutex>

#include "bc_menu.h"
#include "box_commands.h"
#include "frame_zoom.h"
#include "main_frame.h"
#include "main_toolbars.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "run_clock_dlg.h"
#include "time_text.h"
#include "velmora_doc.h"
#include "wave_view.h"

namespace velmora {

namespace {

// Manages how waveforms are scaled and where the frame stands on the monitors. The display mode
// lives in the profile, with copies in the frame, and SetIndexMode is the point where a change
// reaches the profile, the zoom box and the views. The menu commands and the cycling button lead
// there, while text entered in the zoom box is turned into a scale and goes to SetZoom. The screen
// commands size the frame from the list that Monitors returns, and the two corner buttons reuse
// them. CreateDropMenus must run after the toolbars exist.
constexpr const char* kAreaDataMode = "AreaDataMode";
constexpr const char* kIndexModeKey = "IndexMode";
constexpr const char* kIndexModeShowKey = "IndexModeShow";
// Stands in for a missing stored mode, except at the end of RegisterDisplayCommands, which falls
// back to kTimeMode.
constexpr int kDefaultIndexMode = 2;
constexpr int kTimeMode = 1;
constexpr int kFrequencyMode = 3;
// The screen placements leave this much of a monitor's height free; children pulled in move up.
constexpr int kScreenHeightMargin = 25;
constexpr int kPulledChildRise = 52;
constexpr int kBorderWidth = 1;
// The drop-down menus: 352 "Zoom" and 501 (the display modes), command and icon.
constexpr unsigned kZoomDropMenu = 352;
constexpr unsigned kModeDropMenu = 501;
constexpr std::pair<unsigned, unsigned> kZoomDropItems[] = {{ID_ADJUST_DS_DP, 353}, {ID_SHOW_ALL_DATA_ITEM, 309}};
constexpr std::pair<unsigned, unsigned> kModeDropItems[] = {
    {ID_SAMPLING_SITE_DISPLAY, 32516}, {ID_TIME_DISPLAY, 32517}, {ID_FREQUENCY_DISPLAY, 32518}, {ID_HIDE_TIME, 32519}};
// Gives the untranslated text; CreateDropMenus passes it through TranslateText. An unlisted id
// gives an empty string.
const char* DropItemText(unsigned id)
{
    switch (id) {
    case ID_ADJUST_DS_DP: return "Adjust display to Ds-Dp range";
    case ID_SHOW_ALL_DATA_ITEM: return "Show all Data";
    case ID_SAMPLING_SITE_DISPLAY: return "Sampling Site Display";
    case ID_TIME_DISPLAY: return "Time Display";
    case ID_FREQUENCY_DISPLAY: return "Frequency Display";
    case ID_HIDE_TIME: return "Hide time of waveform";
    default: return "";
    }
}

// Finds a button by the command id kept in its action's data. A null bar or an id that is not on
// it gives null.
QAction* ToolbarButton(QWidget* bar, unsigned id)
{
    if (!bar)
        return nullptr;
    for (QAction* a : bar->actions())
        if (!a->isSeparator() && a->data().toUInt() == id)
            return a;
    return nullptr;
}

}  // namespace

// Named, since CMainFrame::CDropMenus holds one.
namespace frame_display_parts {

// Enter in the zoom box applies the typed text.
class CZoomEnterFilter : public QObject {
public:
    explicit CZoomEnterFilter(CMainFrame& frame) : m_frame(frame) {}
    // The mode flag decides whether the text is read as a percentage or as a time. Returning true
    // consumes the key, so the watched widget does not handle Enter a second time in its own way.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (m_frame.IsIndexModeFlag())
                    m_frame.ApplyZoomPercentText();
                else
                    m_frame.ApplyZoomTimeText();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CMainFrame& m_frame;
};

}  // namespace frame_display_parts

// Holds both menus and the key filter by value, so they come and go together; the toolbar buttons
// and event filters point into this object.
struct CMainFrame::CDropMenus {
    BCMenu zoom;
    BCMenu mode;
    frame_display_parts::CZoomEnterFilter enter;
    explicit CDropMenus(CMainFrame& f) : zoom(&f), mode(&f), enter(f) {}
};

void CMainFrame::CDropMenusDeleter::operator()(CDropMenus* menus) const
{
    delete menus;
}

// Needs the MDI area and the profile in place, since it connects to the one and reads the other.
void CMainFrame::RegisterDisplayCommands()
{
    // The current sub-window stays set while the application is inactive, when Qt reports no
    // active sub-window, so the commands do not go grey merely because another program has the
    // focus.
    const auto hasChild = [this](plat::CCmdUI& ui) { ui.Enable(m_mdi && m_mdi->currentSubWindow() != nullptr); };
    m_frameTarget.OnCommand(ID_TIME_DISPLAY, [this] { OnDisplayCommand(kTimeMode); }, hasChild);
    m_frameTarget.OnCommand(ID_SAMPLING_SITE_DISPLAY, [this] { OnDisplayCommand(kSamplingSiteMode); }, hasChild);
    m_frameTarget.OnCommand(ID_FREQUENCY_DISPLAY, [this] { OnDisplayCommand(kFrequencyMode); }, hasChild);
    // Enabled even without a window, because OnHideTime then stores the choice in the profile.
    m_frameTarget.OnCommand(ID_HIDE_TIME, [this] { OnHideTime(); }, [](plat::CCmdUI& ui) { ui.Enable(); });
    m_frameTarget.OnCommand(ID_DISPLAY_MODE_BUTTON, [this] { OnDisplayModeButton(); }, [this](plat::CCmdUI& ui) {
        const CFrameDocument* doc = GetActiveDocument();
        ui.Enable(m_mdi && m_mdi->currentSubWindow() != nullptr && !(doc && doc->IsRunning()));
    });
    // The screen placements need a second monitor.
    const auto twoMonitors = [this](plat::CCmdUI& ui) { ui.Enable(Monitors().size() > 1); };
    m_frameTarget.OnCommand(33186, [this] { OnDoubleScreen(); }, twoMonitors);
    m_frameTarget.OnCommand(33184, [this] { OnFirstScreen(); }, twoMonitors);
    m_frameTarget.OnCommand(33185, [this] { OnSecondScreen(); }, twoMonitors);
    // A child window asks for the stored mode while it becomes active; the frame completes that
    // once the window is the active one.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        // The signal also arrives with null when no sub-window is active, which is skipped. If the
        // key is missing, this first activation stores the default 2, because SetIndexMode writes
        // back the mode it is given.
        if (w && GetActiveDocument())
            SetIndexMode(m_setup.profile->GetInt(kAreaDataMode, kIndexModeKey, kDefaultIndexMode));
    });
    // Before any window sets the mode, a missing value counts as time display.
    m_indexModeFlag = m_setup.profile->GetInt(kAreaDataMode, kIndexModeKey, kTimeMode) == kSamplingSiteMode;
}

// Without a current window and document nothing changes, not even the stored mode. Otherwise the
// order matters: profile, list, text, then views.
void CMainFrame::SetIndexMode(int mode)
{
    CFrameDocument* fdoc = GetActiveDocument();
    if (!m_mdi || !m_mdi->currentSubWindow() || !fdoc)
        return;
    CVelmoraDoc& doc = fdoc->GetDoc();
    // Written first because UpdateZoomText below reads the mode from the profile and not from
    // m_indexMode.
    m_setup.profile->WriteInt(kAreaDataMode, kIndexModeKey, mode);
    m_indexMode = mode;
    m_indexModeFlag = mode == kSamplingSiteMode;
    if (m_indexModeFlag)
        FillZoomPercentList();
    else
        FillZoomTimeList();
    // The refilled list keeps the old text, which may still be in the former unit; this rewrites
    // it from the document's scale.
    UpdateZoomText(doc.GetParam().GetZoomScale());
    BoxCommands().ShowDocTriggerDelay();
    const int stored = m_setup.profile->GetInt(kAreaDataMode, kIndexModeKey, kDefaultIndexMode);
    bool hiddenTimeRow = false;
    // The panes receive the mode or reload it themselves. A wave view that reports IsIndexModeShow
    // just sets the flag, so that one update of the whole document follows the loop however many
    // such views there are; other wave views are invalidated one by one.
    for (CDocView* view : doc.GetViews()) {
        switch (view->GetViewKind()) {
        case DocViewKind::TopPane:
        case DocViewKind::ListTopPane: view->SetIndexMode(stored); break;
        case DocViewKind::ListPosView: view->ReloadIndexMode(); break;
        case DocViewKind::WaveView:
            if (auto* wave = dynamic_cast<CWaveView*>(view); wave && wave->IsIndexModeShow())
                hiddenTimeRow = true;
            else
                view->InvalidateView();
            break;
        default: break;
        }
    }
    if (hiddenTimeRow)
        doc.UpdateAllViews(nullptr, HintDisplayChanged);
}

// Brings the box in line with the stored mode and the given document's scale, without writing the
// profile or touching the views as SetIndexMode does.
void CMainFrame::RefreshZoomBox(CVelmoraDoc* doc)
{
    if (!doc)
        return;
    if (m_setup.profile->GetInt(kAreaDataMode, kIndexModeKey, kDefaultIndexMode) == kSamplingSiteMode)
        FillZoomPercentList();
    else
        FillZoomTimeList();
    UpdateZoomText(doc->GetParam().GetZoomScale());
}

void CMainFrame::OnDisplayCommand(int mode)
{
    // Stored first, so that the next press of the mode button goes by the mode and not by a
    // leftover 0. It is stored even when SetIndexMode returns early for lack of a window.
    m_setup.profile->WriteInt(kAreaDataMode, kIndexModeShowKey, 1);
    SetIndexMode(mode);
    UpdateDisplayModeButton();
    if (CFrameDocument* doc = GetActiveDocument())
        doc->GetDoc().UpdateAllViews(nullptr, HintZoomChanged);
}

// With a current waveform window this is a toggle, so a second call reverses the first. Without
// one it stores 0, and repeated calls change nothing more.
void CMainFrame::OnHideTime()
{
    if (auto* wave = m_mdi ? dynamic_cast<CWaveSplitFrame*>(m_mdi->currentSubWindow()) : nullptr)
        wave->ToggleIndexModeShow();
    else
        m_setup.profile->WriteInt(kAreaDataMode, kIndexModeShowKey, 0);
    UpdateDisplayModeButton();
}

// Steps through the modes in a fixed order: time, sampling site, frequency, then hidden. Once the
// show flag is stored as 0, the next press starts again at time. A missing flag reads as 2 and so
// does not count as hidden.
void CMainFrame::OnDisplayModeButton()
{
    // Each test reads the stored values again; only one of them acts.
    const plat::CProfile& p = *m_setup.profile;
    if (p.GetInt(kAreaDataMode, kIndexModeShowKey, 2) == 0) {
        OnDisplayCommand(kTimeMode);
        return;
    }
    switch (p.GetInt(kAreaDataMode, kIndexModeKey, kDefaultIndexMode)) {
    case kFrequencyMode: OnHideTime(); break;
    case kSamplingSiteMode: OnDisplayCommand(kFrequencyMode); break;
    case kTimeMode: OnDisplayCommand(kSamplingSiteMode); break;
    default: break;  // a value outside 1..3 does nothing
    }
}

void CMainFrame::UpdateDisplayModeButton()
{
    if (m_toolbars)
        m_toolbars->UpdateDisplayModeButton();
}

// Returns the id of the chosen command, or 0 when the button has no menu here, nothing was chosen
// or the chosen item is disabled.
unsigned CMainFrame::OnToolbarDropDown(unsigned buttonId)
{
    if (!m_dropMenus)
        return 0;
    BCMenu* menu = nullptr;
    int bar = -1;
    if (buttonId == ID_SHOW_ALL_DATA || buttonId == ID_ADJUST_DS_DP || buttonId == ID_SHOW_ALL_DATA_ITEM) {
        menu = &m_dropMenus->zoom;
        bar = kTbZoom;
    } else if (buttonId == ID_HIDE_TIME || buttonId == ID_DISPLAY_MODE_BUTTON || buttonId == ID_TIME_DISPLAY ||
               buttonId == ID_FREQUENCY_DISPLAY) {
        menu = &m_dropMenus->mode;
        bar = kTbDisplayMode;
    } else {
        return 0;
    }
    // The enabled state of the items is tested further down, so it has to be current before the
    // menu runs.
    UpdateCommandStates();
    // Below the button: its left edge and bottom edge on the screen.
    QPoint at = mapToGlobal(QPoint(0, 0));
    // If the button is not found, the menu opens at the frame's own top left corner instead.
    QWidget* toolbar = m_toolbars->Toolbar(bar);
    const unsigned anchorId = bar == kTbZoom ? ID_SHOW_ALL_DATA : ID_DISPLAY_MODE_BUTTON;
    if (QAction* button = ToolbarButton(toolbar, anchorId))
        if (QWidget* w = m_toolbars->Toolbar(bar)->widgetForAction(button))
            at = w->mapToGlobal(w->rect().bottomLeft());
    // SetTrackRunner returns the runner it replaces, so the present one is read by setting null
    // and is put back before it is used. A runner makes the choice in place of the menu on screen,
    // and no item is triggered, which is why the command is executed explicitly in that branch.
    BCMenu::TrackRunner runner = BCMenu::SetTrackRunner(nullptr);
    unsigned chosen = 0;
    if (runner) {
        BCMenu::SetTrackRunner(runner);
        chosen = runner(*menu);
        if (!menu->IsItemEnabled(chosen))
            chosen = 0;
        if (chosen)
            ExecuteCommand(chosen);  // a person's choice runs through the item itself
    } else if (QAction* a = menu->exec(at)) {
        chosen = a->isEnabled() ? a->data().toUInt() : 0;
    }
    return chosen;
}

// ---- zoom box ----

void CMainFrame::UpdateZoomText(double zoom)
{
    CFrameDocument* doc = GetActiveDocument();
    if (!m_toolbars || !m_mdi || !m_mdi->currentSubWindow() || !doc)
        return;
    // The stored mode decides the unit of the text, and the sample period lets a scale be shown as
    // a time.
    const int mode = m_setup.profile->GetInt(kAreaDataMode, kIndexModeKey, kDefaultIndexMode);
    const std::string text = ZoomText(mode, zoom, doc->GetDoc().ComputeSamplePeriod());
    CToolbarCombo* box = m_toolbars->ZoomBox();
    // Signals are blocked so that this change is not taken for one made by the user. Dropping the
    // index comes before setting the text, because it empties the edit part.
    box->blockSignals(true);
    box->setCurrentIndex(-1);
    box->setEditText(QString::fromStdString(text));
    box->blockSignals(false);
    // A longer scale (a small percentage) widens the box, so that all its digits show.
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = true;
    // The style adds the frame and arrow to the text width plus 8 pixels. The box is widened when
    // needed and never narrowed here, so its width does not jump back for a shorter text.
    const QSize need = box->style()->sizeFromContents(
        QStyle::CT_ComboBox, &opt, QSize(box->fontMetrics().horizontalAdvance(box->currentText()) + 8, box->height()), box);
    if (need.width() > box->width())
        box->setFixedWidth(need.width());
}

// False means that there is no window to zoom. A scale that IsZoomScaleAccepted turns down still
// gives true: the document keeps its zoom, and the box goes back to showing it in place of what
// was typed.
bool CMainFrame::SetZoom(double zoom)
{
    CFrameDocument* fdoc = GetActiveDocument();
    if (!m_mdi || !m_mdi->currentSubWindow() || !fdoc)
        return false;
    CVelmoraDoc& doc = fdoc->GetDoc();
    CParamClass& param = doc.GetParam();
    const double current = param.GetZoomScale();
    double shown = current;
    if (IsZoomScaleAccepted(zoom)) {
        // The former scale is noted just for an accepted change, so a rejected entry does not
        // overwrite the previous zoom.
        param.SetPreviousZoomScale(current);
        param.SetZoomScale(zoom);
        shown = zoom;
    }
    UpdateZoomText(shown);
    doc.UpdateAllViews(nullptr, HintZoomChanged);
    return true;
}

void CMainFrame::FillZoomPercentList()
{
    if (!m_toolbars)
        return;
    CToolbarCombo* box = m_toolbars->ZoomBox();
    // Clearing the list also empties the edit text, so the text is kept aside and put back at the
    // end.
    const QString text = box->currentText();
    box->blockSignals(true);
    box->clear();
    for (const char* t : ZoomPercentTexts())
        box->addItem(QString::fromUtf8(t));
    box->setCurrentIndex(-1);
    box->setEditText(text);
    box->blockSignals(false);
}

void CMainFrame::FillZoomTimeList()
{
    CFrameDocument* doc = GetActiveDocument();
    if (!m_toolbars || !m_mdi || !m_mdi->currentSubWindow() || !doc)
        return;
    // The entries are times, so they hold for one sample period and must be rebuilt for a document
    // with another. At a period of 0.001 s, a scale of 10 is listed as 0.01 s.
    const double period = doc->GetDoc().ComputeSamplePeriod();
    CToolbarCombo* box = m_toolbars->ZoomBox();
    const QString text = box->currentText();
    box->blockSignals(true);
    box->clear();
    for (double scale : ZoomTimeScales()) {
        std::string t;
        CTimeText::TimeToText(scale * period, t);
        box->addItem(QString::fromStdString(t));
    }
    box->setCurrentIndex(-1);
    box->setEditText(text);
    box->blockSignals(false);
}

bool CMainFrame::ApplyZoomPercentText()
{
    if (!m_toolbars || !m_mdi || !m_mdi->currentSubWindow() || !GetActiveDocument())
        return false;
    const double x = LeadingDecimal(m_toolbars->ZoomBox()->currentText().toStdString());
    // The scale is the inverse of the percentage: 50 gives 1 / 0.5 = 2, and 200 gives 1 / 2 = 0.5.
    SetZoom(1.0 / (x / 100.0));
    return true;
}

bool CMainFrame::ApplyZoomTimeText()
{
    CFrameDocument* doc = GetActiveDocument();
    if (!m_toolbars || !m_mdi || !m_mdi->currentSubWindow() || !doc)
        return false;
    double seconds = 0;
    // Turns a time back into a scale, the reverse of the product in FillZoomTimeList: 0.01 s at a
    // period of 0.001 s gives 10. Text that is not a time is replaced by the current zoom, and the
    // result is still true, since it just tells that there was a window.
    if (CTimeText::TextToTime(m_toolbars->ZoomBox()->currentText().toStdString(), seconds))
        SetZoom(CTimeText::TimeToSamples(seconds, doc->GetDoc().ComputeSamplePeriod()));
    else
        UpdateZoomText(doc->GetDoc().GetParam().GetZoomScale());
    return true;
}

// ---- the drop-down menus and the zoom box's keys ----

void CMainFrame::CreateDropMenus()
{
    m_dropMenus.reset(new CDropMenus(*this));
    const std::pair<BCMenu*, unsigned> menus[] = {{&m_dropMenus->zoom, kZoomDropMenu}, {&m_dropMenus->mode, kModeDropMenu}};
    for (const auto& [menu, resource] : menus) {
        menu->setObjectName(QString("DropMenu%1").arg(resource));
        // Both ends are picked by the same test, so the loop stays within one of the two tables.
        const auto* items = resource == kZoomDropMenu ? std::begin(kZoomDropItems) : std::begin(kModeDropItems);
        const auto* end = resource == kZoomDropMenu ? std::end(kZoomDropItems) : std::end(kModeDropItems);
        for (const auto* it = items; it != end; ++it) {
            AddCommandAction(menu, QString::fromStdString(plat::TranslateText(DropItemText(it->first))), it->first);
            menu->ModifyODMenu(it->first, nullptr, it->second);
        }
        // A menu opened from the button's arrow does not pass through OnToolbarDropDown, so the
        // states are refreshed here as well.
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
    }
    // The buttons draw their arrow; the arrow opens the menu.
    const std::pair<int, unsigned> buttons[] = {{kTbZoom, ID_SHOW_ALL_DATA}, {kTbDisplayMode, ID_DISPLAY_MODE_BUTTON}};
    for (const auto& [bar, id] : buttons) {
        QAction* action = ToolbarButton(m_toolbars->Toolbar(bar), id);
        auto* button = action ? qobject_cast<QToolButton*>(m_toolbars->Toolbar(bar)->widgetForAction(action)) : nullptr;
        if (!button)
            continue;
        button->setMenu(bar == kTbZoom ? &m_dropMenus->zoom : &m_dropMenus->mode);
        // In this mode the rest of the button still runs its own command.
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // Enter in the zoom box, and a choice from its list read as its own text.
    CToolbarCombo* box = m_toolbars->ZoomBox();
    // The box keeps the focus and hands its keys to its edit part past the edit's filters:
    // a person's Enter is seen on the box, a key sent to the edit itself on the edit.
    box->installEventFilter(&m_dropMenus->enter);
    box->lineEdit()->installEventFilter(&m_dropMenus->enter);
    // A choice from the list goes to the active waveform window's zoom handler (which keeps
    // the former zoom for Previous Zoom); without one it is read as typed text.
    connect(box, &QComboBox::activated, this, [this](int index) {
        if (CWaveSplitFrame* wave = FindDocumentWindow(GetActiveDocument());
            wave && m_mdi && m_mdi->currentSubWindow() == wave) {
            wave->OnZoomPercentage(index);
            return;
        }
        if (m_indexModeFlag)
            ApplyZoomPercentText();
        else
            ApplyZoomTimeText();
    });
    m_frameTarget.OnUpdate(ID_ZOOM_BOX, [this](plat::CCmdUI& ui) {
        const CFrameDocument* doc = GetActiveDocument();
        ui.Enable(doc && !doc->IsRunning());
    });
    if (QAction* a = m_toolbars->ControlAction(ID_ZOOM_BOX))
        m_actions.emplace_back(a, ID_ZOOM_BOX);
}

// ---- screens ----

std::vector<QRect> CMainFrame::Monitors() const
{
    // Rectangles given in the setup take the place of the real screens, and all the placement
    // commands follow them. Otherwise the list keeps Qt's order, on which the use of the first two
    // entries relies.
    if (!m_setup.monitors.empty())
        return m_setup.monitors;
    std::vector<QRect> out;
    for (QScreen* s : QGuiApplication::screens())
        out.push_back(s->geometry());
    return out;
}

// Spans all monitors side by side, with the height of the first. Monitors of 1920 x 1080 and 1280
// x 1024 give a frame 3200 wide and 1080 - 25 = 1055 high.
void CMainFrame::OnDoubleScreen()
{
    const std::vector<QRect> monitors = Monitors();
    if (monitors.size() < 2)
        return;
    int width = 0;
    for (const QRect& r : monitors)
        width += r.width();
    // The primary monitor is the first of the system's order.
    const int height = monitors.front().height();
    // A maximized frame has to leave that state first for the new geometry to hold.
    showNormal();
    setGeometry(QRect(monitors.front().left(), 0, width, height - kScreenHeightMargin));
    LoadToolbarState();
}

void CMainFrame::OnFirstScreen()
{
    const std::vector<QRect> monitors = Monitors();
    if (monitors.size() < 2)
        return;
    const QRect r0 = monitors[0];
    setGeometry(QRect(r0.left(), 0, r0.width(), r0.height() - kScreenHeightMargin));
    LoadToolbarState();
    // The frame may have become narrower, which can leave child windows across its right edge.
    PullChildrenInside();
}

void CMainFrame::OnSecondScreen()
{
    const std::vector<QRect> monitors = Monitors();
    if (monitors.size() < 2)
        return;
    // The second monitor is taken to lie right of the first.
    const QRect r0 = monitors[0], r1 = monitors[1];
    // The left edge is computed from the first monitor and not taken from the second: a first
    // monitor at 0 and 1920 wide puts the frame at 1920.
    setGeometry(QRect(r0.left() + r0.width(), 0, r1.width(), r1.height() - kScreenHeightMargin));
    LoadToolbarState();
    PullChildrenInside();
}

void CMainFrame::PullChildrenInside()
{
    if (!m_mdi)
        return;
    const int clientRight = m_mdi->viewport()->width();
    // The walk keeps its position in the frame, so it must run until null is returned; leaving
    // early would make the next walk start in the middle.
    while (QMdiSubWindow* child = NextMdiChild()) {
        QRect w = child->geometry();
        if (w.left() + w.width() <= clientRight)
            continue;
        // A child across the edge keeps its left side and is cut to end one pixel inside. With a
        // client width of 1000, a child at 700 and 400 wide ends at 1100, so its width becomes 999
        // - 700 = 299 and it moves up by 52.
        const int right = clientRight - kBorderWidth;
        w.setWidth(right - w.left());
        w.translate(0, -kPulledChildRise);
        child->setGeometry(w);
        child->update();
    }
}

// Hands out one child per call and null after the last, which also resets the walk so that the
// next call starts over. The list is in Qt's default creation order, which the moving and resizing
// done between calls does not disturb.
QMdiSubWindow* CMainFrame::NextMdiChild()
{
    const QList<QMdiSubWindow*> children = m_mdi ? m_mdi->subWindowList() : QList<QMdiSubWindow*>();
    qsizetype next = 0;
    if (m_mdiWalkStarted) {
        // The flag is needed beside the cursor, because a null cursor alone could mean a new walk
        // or a window closed during one. In the second case the position is unknown and the walk
        // ends.
        const qsizetype at = m_mdiCursor ? children.indexOf(m_mdiCursor.data()) : -1;
        next = at < 0 ? children.size() : at + 1;
    }
    if (next >= children.size()) {
        m_mdiCursor = nullptr;
        m_mdiWalkStarted = false;
        return nullptr;
    }
    m_mdiCursor = children[next];
    m_mdiWalkStarted = true;
    return children[next];
}

void CMainFrame::RepaintAfterMove()
{
    if (Monitors().size() > 1)
        update();
    // The run clock keeps its place at the lower right corner.
    CRunClockDlg* clock = GetRunClock();
    if (!clock || !clock->isVisible())
        return;
    // The clock's outer size, title bar included, is used, so its edges stay 20 and 30 pixels
    // inside the frame. With a frame at 0, 0 of 1000 x 800 and a clock of 200 x 100, it goes to
    // 780, 670.
    const QRect client = geometry();
    const QSize size = clock->frameGeometry().size();
    clock->move(client.left() + client.width() - size.width() - 20, client.top() + client.height() - size.height() - 30);
    clock->repaint();
}

// ---- the two screen buttons ----

namespace {

constexpr int kCmdFullAllScreens = 100;
constexpr int kCmdSwitchScreen = 101;
constexpr unsigned kIdsFullAllScreens = 65056;
constexpr unsigned kIdsSwitchScreen = 65057;
constexpr unsigned kBitmapFullAllScreens = 443;
constexpr unsigned kBitmapSwitchA = 444;
constexpr unsigned kBitmapSwitchB = 445;
constexpr QSize kScreenButtonSize(18, 18);
constexpr QSize kScreenStripSize(56, 20);

// The table is static, so it outlives the call, and call_once keeps a second frame from
// registering the same strings again.
void RegisterScreenButtonStrings()
{
    static const plat::StringEntry kStrings[] = {
        {kIdsFullAllScreens, "Show Full in All Screen", nullptr, nullptr},
        {kIdsSwitchScreen, "Swith the Screen", nullptr, nullptr},
    };
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kStrings); });
}

}  // namespace

// Does nothing on a second call or with a single monitor. In the latter case m_screenStrip stays
// null, which is why OnSwitchScreenButton tests it.
void CMainFrame::CreateScreenButtons()
{
    if (m_screenStrip || Monitors().size() < 2)
        return;
    RegisterScreenButtonStrings();
    // The window manager draws the title bar, so the buttons sit in the menu bar's corner.
    m_screenStrip = new CCaptionButtonStrip(&m_screenButtonHost, menuBar());
    m_screenStrip->SetHintSize(kScreenStripSize);
    m_screenStrip->resize(kScreenStripSize);
    // Placed to the right of the switch button, which covers 2 to 19; this one covers 22 to 39 of
    // the strip's 56 pixels.
    m_fullScreenButton.Create(QString(), m_screenStrip, QPoint(22, 1), kScreenButtonSize, kCmdFullAllScreens);
    m_fullScreenButton.SetBitmap(kBitmapFullAllScreens, CCaptionButton::kNormalBitmap);
    m_fullScreenButton.SetTooltip(QString::fromStdString(plat::LoadString(kIdsFullAllScreens)));
    m_switchScreenButton.Create(QString(), m_screenStrip, QPoint(2, 1), kScreenButtonSize, kCmdSwitchScreen);
    m_switchScreenButton.SetBitmap(kBitmapSwitchB, CCaptionButton::kNormalBitmap);
    m_switchScreenButton.SetTooltip(QString::fromStdString(plat::LoadString(kIdsSwitchScreen)));
    m_screenButtonHost.Add(&m_fullScreenButton);
    m_screenButtonHost.Add(&m_switchScreenButton);
    m_screenButtonHost.SetCommandSink([this](QWidget*, int id) {
        if (id == kCmdFullAllScreens)
            OnDoubleScreen();
        else if (id == kCmdSwitchScreen)
            OnSwitchScreenButton();
    });
    menuBar()->setCornerWidget(m_screenStrip, Qt::TopRightCorner);
    m_screenButtonHost.OnSize(m_screenStrip, m_screenStrip->size());
}

// The centre of the frame decides which screen it is on, so a frame that overlaps both still gives
// one answer. With a first monitor from 0 to 1919, a centre at 2400 sends the frame back to the
// first.
void CMainFrame::OnSwitchScreenButton()
{
    const std::vector<QRect> monitors = Monitors();
    if (monitors.size() < 2)
        return;
    // From the first screen to the second, from anywhere else back to the first.
    if (monitors[0].contains(frameGeometry().center()))
        OnSecondScreen();
    else
        OnFirstScreen();
    // The picture alternates with each press that gets this far, starting from the one set in
    // CreateScreenButtons.
    const unsigned next = m_switchScreenButton.BitmapId(CCaptionButton::kNormalBitmap) == kBitmapSwitchB
                              ? kBitmapSwitchA
                              : kBitmapSwitchB;
    m_switchScreenButton.SetBitmap(next, CCaptionButton::kNormalBitmap);
    if (m_screenStrip)
        m_screenStrip->update();
}

}  // namespace velmora
