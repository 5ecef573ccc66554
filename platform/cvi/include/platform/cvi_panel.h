// The run-time's user interface as a retained model: panels and their controls by number,
// menu bars, toolbars, timers, popups and the wait cursor. The program's code reads and writes
// the model only; a view (cvi_view.h, Qt Widgets) shows it and turns what a person does into
// the same calls the headless tests make (the Operate* functions). Callbacks are bound by name
// in one table; calling a control's callback with the commit event is a plain call.
//
// Every function may be called from any thread (the model has one mutex); callbacks run on the
// calling thread with the mutex released. A view repaints from the model on its own thread.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace cvi {

// Results: 0 or a handle/number on success, negative on error.
enum UiError {
    UIE_OK = 0,
    UIE_BAD_PANEL = -1,
    UIE_BAD_CONTROL = -2,
    UIE_BAD_ATTRIBUTE = -3,
    UIE_BAD_VALUE = -4,
    UIE_NO_PANEL_RESOURCE = -5,
    UIE_BAD_MENU = -6,
    UIE_INDEX_OUT_OF_RANGE = -7,
    UIE_NO_SUCH_CALLBACK = -8,
    UIE_NOT_ACCESSIBLE = -9,  // dimmed, hidden, or behind a modal popup
    UIE_CONTROL_EXISTS = -10,
    UIE_BAD_TOOLBAR = -11,
};

enum Event {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,
    EVENT_VAL_CHANGED = 2,
    EVENT_LEFT_CLICK = 3,
    EVENT_RIGHT_CLICK = 4,
    EVENT_KEYPRESS = 5,
    EVENT_CLOSE = 6,
    EVENT_PANEL_SIZE = 7,
    EVENT_TIMER_TICK = 8,
    EVENT_DISCARD = 9,
    // Control events of the draggable controls and the focus (cvi_controls.h).
    EVENT_DROPPED = 21,     // a draggable control was dropped: data 1 its new top, data 2 its new left
    EVENT_LOST_FOCUS = 22,  // the control gave up the input focus
};
// A scroll bar's value was changed by a person (control callbacks only: panel callbacks
// number their events apart, so it shares its number with EVENT_CLOSE).
inline constexpr int EVENT_SCROLL_BAR_VALUE_CHANGED = 6;

enum class CtrlKind {
    Command,     // push button: commit on press
    Toggle,      // on/off button or check box: value 0/1
    Numeric,     // number with min, max, increment, precision
    String,      // one-line text entry
    TextMsg,     // static text (its value is the text shown)
    TextBox,     // several lines of text
    Ring,        // choice among labelled items whose values differ from their positions
    ListBox,     // list of labelled items, one selected
    Picture,     // image file
    Timer,       // invisible; ticks every ATTR_INTERVAL seconds while enabled
    Decoration,  // frame
    Custom,      // drawn by a view extension (graphs)
    ScrollBar,   // value within min..max with a page size (cvi_controls.h)
};

// Attributes of panels, controls, menu items and timers. Each has one type: int, double or
// text, as noted.
enum Attr {
    ATTR_VISIBLE = 1,        // int
    ATTR_DIMMED,             // int
    ATTR_LABEL_TEXT,         // text: a control's label; a button's text
    ATTR_TITLE,              // text (panel)
    ATTR_TOP,                // int, pixels
    ATTR_LEFT,               // int
    ATTR_HEIGHT,             // int
    ATTR_WIDTH,              // int
    ATTR_TEXT_COLOR,         // int 0xRRGGBB
    ATTR_BACK_COLOR,         // int 0xRRGGBB
    ATTR_MIN_VALUE,          // double (numeric)
    ATTR_MAX_VALUE,          // double
    ATTR_INCR_VALUE,         // double
    ATTR_PRECISION,          // int, decimals shown
    ATTR_INDICATOR,          // int: 1 shows the value only, a person cannot change it
    ATTR_TOOLTIP,            // text
    ATTR_IMAGE_FILE,         // text (picture, toolbar button)
    ATTR_INTERVAL,           // double, seconds (timer)
    ATTR_ENABLED,            // int (timer)
    ATTR_CALLBACK_NAME,      // text, read only: the bound callback's name
    ATTR_CHECKED,            // int (menu item)
    ATTR_ITEM_NAME,          // text (menu item, menu)
    ATTR_RESOURCE_ID,        // int, read only (panel): the number it was loaded by
    ATTR_PARENT,             // int, read only (panel): the parent panel, 0 for a window
    ATTR_MENU_BAR,           // int, read only (panel)
    ATTR_LABEL_COLOR,        // int 0xRRGGBB: the colour of a control's label
    ATTR_ACTIVE_CTRL,        // int (panel): the control that has the input focus
    ATTR_DRAGGABLE,          // int: a person may drag the control (EVENT_DROPPED on release)
    ATTR_PAGE_SIZE,          // int (scroll bar): what one page step moves, the thumb's length
    ATTR_PROPORTIONAL_THUMB, // int (scroll bar): the thumb's length follows the page size
    ATTR_ORIENTATION,        // int (scroll bar): 0 horizontal, 1 vertical
    ATTR_CLICK_EVENTS,       // int: the view tells the control EVENT_LEFT_CLICK and EVENT_LOST_FOCUS
    ATTR_PLACE_HEIGHT,       // int (panel): the height it grows to while shown, which the panels placed
                             // beside it keep clear of (0: its height)
    ATTR_KEEP_UNCOVERED,     // int (panel): a window the panels placed beside the shown ones open over only
                             // where the monitor has no place clear of it
    ATTR_HOLDS_STEPS,        // int (numeric): the program holds the value in whole steps of ATTR_INCR_VALUE
                             // and shows the step it holds once a value is committed; where that is not
                             // the value a person typed, the field says what it holds
};

// A control's value: numeric controls, toggles and numeric rings hold a number, text
// controls and text rings hold a text.
struct Value {
    double number = 0;
    std::string text;
    bool isText = false;
    Value() = default;
    Value(double n) : number(n) {}
    Value(int n) : number(n) {}
    Value(const char* t) : text(t), isText(true) {}
    Value(std::string t) : text(std::move(t)), isText(true) {}
    bool operator==(const Value& o) const
    {
        return isText == o.isText && (isText ? text == o.text : number == o.number);
    }
};

using CtrlCallback =
    std::function<int(int panel, int control, int event, void* data, int eventData1, int eventData2)>;
using PanelCallback = std::function<int(int panel, int event, void* data, int eventData1, int eventData2)>;
using MenuCallback = std::function<void(int menuBar, int menuItem, void* data, int panel)>;

// --- callback table ------------------------------------------------------------------
// The program binds its callbacks by name once; panels built in code install them by name.
void BindCtrlCallback(const std::string& name, CtrlCallback fn);
void BindPanelCallback(const std::string& name, PanelCallback fn);
void BindMenuCallback(const std::string& name, MenuCallback fn);

// --- panels --------------------------------------------------------------------------
// A panel's builder fills a new panel (title, size, controls, callbacks) for its number.
using PanelBuilder = std::function<void(int panel)>;
void RegisterPanelResource(int resourceId, PanelBuilder builder);
// A new panel built by the resource's builder; UIE_NO_PANEL_RESOURCE when none is registered.
// parent 0 makes a window, else a child panel inside parent.
int LoadPanel(int parent, int resourceId);
// An empty panel.
int NewPanel(int parent, const std::string& title, int top, int left, int height, int width);
// Removes the panel, its children, its menu bar, toolbars and timers.
int DiscardPanel(int panel);
int DisplayPanel(int panel);
int HidePanel(int panel);
bool PanelExists(int panel);
int InstallPanelCallback(int panel, const std::string& name, void* data = nullptr);
int SetPanelPos(int panel, int top, int left);
int SetActivePanel(int panel);
int GetActivePanel();
// Panels in creation order (windows and children).
std::vector<int> Panels();

// --- controls ------------------------------------------------------------------------
// A control with a fixed number on the panel.
int NewCtrl(int panel, CtrlKind kind, int control, const std::string& label, int top, int left);
int DiscardCtrl(int panel, int control);
bool CtrlExists(int panel, int control);
CtrlKind GetCtrlKind(int panel, int control);
std::vector<int> Controls(int panel);
int InstallCtrlCallback(int panel, int control, const std::string& name, void* data = nullptr);

// Values. A numeric control keeps its value within ATTR_MIN_VALUE..ATTR_MAX_VALUE; a ring or
// list box takes only the value of one of its items (UIE_BAD_VALUE otherwise).
int SetCtrlVal(int panel, int control, const Value& value);
int GetCtrlVal(int panel, int control, int& out);
int GetCtrlVal(int panel, int control, double& out);
int GetCtrlVal(int panel, int control, std::string& out);
Value CtrlValue(int panel, int control);

// Ring and list-box items: a label and a value each. index -1 appends.
int InsertListItem(int panel, int control, int index, const std::string& label, const Value& value);
int DeleteListItem(int panel, int control, int index, int count);  // count -1: to the end
int ClearListCtrl(int panel, int control);
int GetNumListItems(int panel, int control, int& count);
int GetCtrlIndex(int panel, int control, int& index);   // -1 when empty
int SetCtrlIndex(int panel, int control, int index);
int GetLabelFromIndex(int panel, int control, int index, std::string& label);
int GetValueFromIndex(int panel, int control, int index, Value& value);
int GetIndexFromValue(int panel, int control, int& index, const Value& value);

// Attributes: the int, double and text forms; a wrong type is UIE_BAD_ATTRIBUTE.
int SetCtrlAttribute(int panel, int control, Attr attr, int value);
int SetCtrlAttribute(int panel, int control, Attr attr, double value);
int SetCtrlAttribute(int panel, int control, Attr attr, const std::string& value);
int GetCtrlAttribute(int panel, int control, Attr attr, int& out);
int GetCtrlAttribute(int panel, int control, Attr attr, double& out);
int GetCtrlAttribute(int panel, int control, Attr attr, std::string& out);
int SetPanelAttribute(int panel, Attr attr, int value);
int SetPanelAttribute(int panel, Attr attr, const std::string& value);
int GetPanelAttribute(int panel, Attr attr, int& out);
int GetPanelAttribute(int panel, Attr attr, std::string& out);

// The control that has the panel's input focus (0 for none).
inline int SetActiveCtrl(int panel, int control) { return SetPanelAttribute(panel, ATTR_ACTIVE_CTRL, control); }
inline int GetActiveCtrl(int panel)
{
    int control = 0;
    return GetPanelAttribute(panel, ATTR_ACTIVE_CTRL, control) < 0 ? 0 : control;
}

// Calls the control's callback as the run-time would (0 when it has none).
int CallCtrlCallback(int panel, int control, int event, int eventData1 = 0, int eventData2 = 0);
int CallPanelCallback(int panel, int event, int eventData1 = 0, int eventData2 = 0);

// --- popups --------------------------------------------------------------------------
// Shows the panel modally above every other panel and returns at once; while popups are
// installed only the top-most one (and its children) takes a person's input.
int InstallPopup(int panel);
// Hides the top-most popup, or all with all set. 0, or UIE_BAD_PANEL when none is installed.
int RemovePopup(int all);
std::vector<int> Popups();

// --- menu bars -----------------------------------------------------------------------
// Menus and items of a bar are numbered in creation order from 1 (menus and items share
// the numbers); a removed item stays removed until the bar is loaded again.
using MenuBarBuilder = std::function<void(int menuBar)>;
void RegisterMenuBarResource(int resourceId, MenuBarBuilder builder);
int LoadMenuBar(int panel, int resourceId);  // new bar, set as the panel's
int NewMenuBar(int panel);
int DiscardMenuBar(int menuBar);
int NewMenu(int menuBar, const std::string& text);
int NewSubMenu(int menuBar, int menuItem);
// callback empty: none.
int NewMenuItem(int menuBar, int menu, const std::string& text, const std::string& callback = "",
                void* data = nullptr);
int InsertSeparator(int menuBar, int menu);
int DiscardMenuItem(int menuBar, int menuItem);
bool MenuItemExists(int menuBar, int menuItem);
int SetMenuBarAttribute(int menuBar, int menuItem, Attr attr, int value);
int SetMenuBarAttribute(int menuBar, int menuItem, Attr attr, const std::string& value);
int GetMenuBarAttribute(int menuBar, int menuItem, Attr attr, int& out);
int GetMenuBarAttribute(int menuBar, int menuItem, Attr attr, std::string& out);
int GetPanelMenuBar(int panel);
// What the view shows: menus of the bar in order, each with its entries.
struct MenuEntry {
    int id = 0;
    std::string text;
    bool separator = false;
    bool checked = false;
    bool dimmed = false;
    int subMenu = 0;  // a menu id, or 0
};
std::vector<int> Menus(int menuBar);  // top-level menus in order
std::vector<MenuEntry> MenuEntries(int menuBar, int menu);
int CallMenuCallback(int menuBar, int menuItem);

// --- toolbars ------------------------------------------------------------------------
// A toolbar is a strip at the top of a panel; its items are controls of its own panel
// (ToolbarPanel), numbered in insertion order from 1, separators included.
enum class ToolKind { Button, ToggleButton, Separator, Ring, Picture, Text };
int NewToolbar(int panel, int menuBar);
int DiscardToolbar(int toolbar);
int ToolbarPanel(int toolbar);
int ToolbarOf(int panel);  // the panel's toolbar, 0 for none
// A button bound to a menu item runs that item's callback; otherwise the control callback
// named, if any, gets the commit event.
int ToolbarInsertItem(int toolbar, ToolKind kind, const std::string& description,
                      const std::string& imageFile = "", int menuItem = 0,
                      const std::string& callback = "", void* data = nullptr);

// --- timers --------------------------------------------------------------------------
// A Timer control ticks EVENT_TIMER_TICK every ATTR_INTERVAL seconds of cvi::Timer() while
// ATTR_ENABLED; ProcessTimers fires the due ones (the view calls it on its pump, tests after
// moving a FakeClock). A late timer ticks once, not once per missed interval.
int SuspendTimerCallbacks();
int ResumeTimerCallbacks();
int ProcessTimers();  // the number of ticks fired

// --- person's actions (the view calls these; tests call them headless) ---------------
// Each refuses a dimmed, hidden or indicator control, or one behind a modal popup.
int OperateCommit(int panel, int control);               // press a button
int OperateSetValue(int panel, int control, const Value& value);  // type/choose, then commit
int OperateSetIndex(int panel, int control, int index);  // ring or list choice, then commit
int OperateRightClick(int panel, int control);
int OperateKey(int panel, int key);                      // EVENT_KEYPRESS to the panel
int OperateClosePanel(int panel);                        // EVENT_CLOSE to the panel
int OperateMenu(int menuBar, int menuItem);
bool IsAccessible(int panel);

// --- event loop ----------------------------------------------------------------------
// The pump processes a person's actions once (the view installs one that runs Qt's events
// and the timers; headless tests install one that acts as the person).
void SetEventPump(std::function<void()> pump);
// Runs the pump until QuitUserInterface (asked during the loop, or before it since the last
// loop ended); returns its code (-1 at once without a pump).
int RunUserInterface();
int QuitUserInterface(int code);
void ProcessSystemEvents();
// Lets the view paint what changed, without taking a person's input.
void ProcessDrawEvents();
// Waits for the next commit event on any control: returns EVENT_COMMIT and the panel and
// control, or 0 when wait is 0 and none happened, or without a pump.
int GetUserEvent(int wait, int& panel, int& control);

// --- cursor, monitor, clipboard ------------------------------------------------------
int SetWaitCursor(int on);
int GetWaitCursor();
// The monitor showing the panel (the view's screen; headless a setting, 1080 x 1920).
int GetMonitorSize(int panel, int& height, int& width);
// The monitor's size from now on, the view's screen's too (a window test stands for a screen of
// that size), until the model's reset.
void SetMonitorSize(int height, int width);

// A place for a panel, its client area's top and left.
struct PanelPlace {
    int top = 0, left = 0;
};
// What a window manager draws round a panel: its title bar above the top, a border round the rest.
inline constexpr int kFrameTitleBar = 30, kFrameBorder = 4;
// Moves `panel` to the first of `places` (a place that leaves the monitor moved into it, its
// frame included) where its
// frame covers none of the shown panels of `others` nor the panels of `showing` (about to be
// shown); without one, to the place that covers the least of them (the first of those). Returns
// the index of the place taken, -1 without places.
int PlacePanelClear(int panel, const std::vector<PanelPlace>& places, const std::vector<int>& others,
                    const std::vector<int>& showing = {});
// The top-level panels shown now, in the order they were loaded.
std::vector<int> ShownPanels();
// While it lives, `panel` (a window whose panels are built before it shows, the main window)
// counts as shown for the panels placed beside the shown ones.
class PanelOpening {
public:
    explicit PanelOpening(int panel);
    ~PanelOpening();
    PanelOpening(const PanelOpening&) = delete;
    PanelOpening& operator=(const PanelOpening&) = delete;

private:
    int m_panel;
};
// Moves `panel` (a top-level panel about to be shown) clear of every shown top-level panel and
// of `showing`: the places of `first`, else its own place, beside `near` (right, left, under,
// above), beside the active panel and each other shown panel, at the monitor's right edge (top,
// bottom) and at its left edge; where none of those is free, the free place of the monitor
// nearest the first of them; without any, the place of the monitor that covers the least,
// keeping clear of the windows that keep uncovered (ATTR_KEEP_UNCOVERED) and of `showing` where
// any place does,
// the nearest of those to the first place. A panel without a
// place of its own (0, 0) and no `first` places, a dialog, opens centred on `near` (or the
// asking panel) while it covers no other shown panel there. A panel inside another, or shown
// already, stays where it is (-1); else returns the index of the place taken (the number of
// places tried for a place the search found).
int PlacePanelBesideShown(int panel, int near = 0, const std::vector<PanelPlace>& first = {},
                          const std::vector<int>& showing = {});
// Puts the panel's image on the clipboard (through the view); headless only noted.
int ClipboardPutPanelImage(int panel);
int LastClipboardPanel();

// --- message boxes and file selection -------------------------------------------------
// These wait for the person. Buttons are numbered from 1; Enter answers enterButton and
// Escape escapeButton.
struct MessageBoxRequest {
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    int enterButton = 1;
    int escapeButton = 1;
    int panel = 0;  // the top-level panel that asks (its window owns the box); 0: none known
};
enum FileSelectMode { FILE_LOAD = 1, FILE_SAVE = 2 };
struct FileRequest {
    std::string title;
    std::string folder;
    std::string defaultName;
    std::string filter;  // e.g. "*.CFG"
    FileSelectMode mode = FILE_LOAD;
};
class IDialogs {
public:
    virtual ~IDialogs() = default;
    virtual int MessageBox(const MessageBoxRequest& request) = 0;  // the button number
    // true with the chosen path; false when cancelled.
    virtual bool SelectFile(const FileRequest& request, std::string& path) = 0;
    virtual bool SelectFolder(const std::string& title, const std::string& folder, std::string& path) = 0;
};
// nullptr puts back the default: messages go to stderr and answer Escape; selections cancel.
IDialogs* SetDialogs(IDialogs* dialogs);

// The top-level panel whose callback (control, panel or menu) runs now on this thread, the
// innermost where one callback calls another's; 0 outside callbacks. Its window owns the message
// boxes the callback asks.
int AskingPanel();

int GenericMessagePopup(const std::string& title, const std::string& text,
                        const std::vector<std::string>& buttons, int enterButton, int escapeButton);
// 1 yes, 0 no.
int ConfirmPopup(const std::string& title, const std::string& text);
// 0 cancelled, 1 an existing file chosen, 2 a new file (save mode). A name saved without an
// extension gets the one of the filter's first "*.ext" pattern, the one the dialog shows.
int FileSelectPopup(const FileRequest& request, std::string& path);
// The path with the filter's first "*.ext" extension added when its file name has none.
std::string WithFilterExtension(const std::string& path, const std::string& filter);
// 0 cancelled, 1 chosen.
int DirSelectPopup(const std::string& title, const std::string& folder, std::string& path);

// --- view link -----------------------------------------------------------------------
// The view hears that something changed (panel 0: popups, cursor, structure). It may be
// told from any thread and repaints on its own.
class IModelObserver {
public:
    virtual ~IModelObserver() = default;
    virtual void ModelChanged(int panel) = 0;
    virtual void CopyPanelImage(int panel) = 0;
    virtual bool MonitorSize(int panel, int& height, int& width) = 0;
    virtual void Repaint() {}
};
void SetModelObserver(IModelObserver* observer);

// Forgets every panel, bar, callback binding and resource (for tests).
void ResetModel();

} // namespace cvi
