#include "platform/cvi_panel.h"

#include "platform/cvi_time.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>
#include <variant>

namespace cvi {
namespace {

using AttrVal = std::variant<int, double, std::string>;

constexpr double kNoLimit = 1e300;  // a numeric control's range until one is set

enum class AttrType { Int, Double, Text };

// Gives the one type in which SetAttr accepts an attribute. What is not listed counts as Int, so a
// new text or double attribute has to be added here, or writing it fails with UIE_BAD_ATTRIBUTE.
AttrType TypeOf(Attr attr)
{
    switch (attr) {
    case ATTR_LABEL_TEXT:
    case ATTR_TITLE:
    case ATTR_TOOLTIP:
    case ATTR_IMAGE_FILE:
    case ATTR_CALLBACK_NAME:
    case ATTR_ITEM_NAME:
        return AttrType::Text;
    case ATTR_MIN_VALUE:
    case ATTR_MAX_VALUE:
    case ATTR_INCR_VALUE:
    case ATTR_INTERVAL:
        return AttrType::Double;
    default:
        return AttrType::Int;
    }
}

// Attributes that SetAttr refuses. A control's callback name is written straight into its map by
// InstallCtrlCallback, and for a panel the values come from fields of Panel.
bool ReadOnly(Attr attr)
{
    return attr == ATTR_CALLBACK_NAME || attr == ATTR_RESOURCE_ID || attr == ATTR_PARENT
        || attr == ATTR_MENU_BAR;
}

// An entry of a Ring or ListBox. Values need not be unique: lookups by value stop at the first
// match.
struct Item {
    std::string label;
    Value value;
};

// One struct serves all control kinds; kind decides which of the fields mean something.
struct Control {
    CtrlKind kind = CtrlKind::Command;
    // Seeded by NewCtrl according to the kind. Reading an attribute that has no entry gives
    // UIE_BAD_ATTRIBUTE, not a default.
    std::map<Attr, AttrVal> attrs;
    // For a list this is a copy of the selected item's value, so code that changes the selection
    // has to refresh it along with index.
    Value value;
    std::vector<Item> items;
    // The selected item of a list, counted from 0; -1 while the list is empty.
    int index = -1;
    std::string callbackName;
    // Copied from the name table at install time, so binding the same name again later does not
    // change controls that already have it.
    CtrlCallback callback;
    // Handed back to the callback as it was given; nothing here owns or frees it.
    void* data = nullptr;
    // The reading of Timer() from which the next tick is due. It has meaning for the Timer kind
    // alone.
    double timerDue = 0;
};

struct Panel {
    // 0 for a top-level panel, which is its own window for WindowOf.
    int parent = 0;
    int resourceId = 0;
    std::map<Attr, AttrVal> attrs;
    std::map<int, Control> controls;
    // Control ids in order of creation, which the map loses because it sorts by id. Both have to
    // be updated together.
    std::vector<int> order;
    std::string callbackName;
    PanelCallback callback;
    void* data = nullptr;
    // The handle of the panel's bar, 0 for none. It mirrors MenuBar::panel, and the two links are
    // set and cleared together.
    int menuBar = 0;
    int toolbar = 0;
};

// A menu, a menu item or a separator. They share one id space within their bar, told apart by
// isMenu and separator.
struct MenuNode {
    int parentMenu = 0;  // 0: a top-level menu
    bool isMenu = false;
    std::string text;
    bool separator = false;
    int checked = 0;
    int dimmed = 0;
    // The id of the menu this item opens, 0 for none. That menu has parentMenu 0 as well, but is
    // missing from the bar's top list; this link is the way to it.
    int subMenu = 0;
    std::string callbackName;
    MenuCallback callback;
    void* data = nullptr;
    std::vector<int> children;  // of a menu
};

struct MenuBar {
    int panel = 0;
    // Ids are not reused after an erase, so an old id does not come to mean another node.
    int nextId = 1;
    std::map<int, MenuNode> nodes;
    // The menus of the bar itself, in order of creation. Submenus are left out.
    std::vector<int> top;
};

// A toolbar is a child panel whose controls are its items, plus the links to the panel and menu
// bar it serves.
struct Toolbar {
    int panel = 0;
    int menuBar = 0;
    int itemPanel = 0;
    // Items numbered so far. The number is at once the control id in itemPanel and the source of
    // the item's horizontal position.
    int count = 0;
    std::map<int, int> menuItemOf;
};

struct Model {
    std::recursive_mutex mutex;
    int nextPanel = 1;
    int nextBar = 1;
    int nextToolbar = 1;
    std::map<int, Panel> panels;
    std::vector<int> panelOrder;
    std::map<int, MenuBar> bars;
    std::map<int, Toolbar> toolbars;
    std::map<int, PanelBuilder> panelResources;
    std::map<int, MenuBarBuilder> barResources;
    std::map<std::string, CtrlCallback> ctrlCallbacks;
    std::map<std::string, PanelCallback> panelCallbacks;
    std::map<std::string, MenuCallback> menuCallbacks;
    std::vector<int> popups;
    int activePanel = 0;
    std::vector<int> opening;  // windows built before they show (PanelOpening)
    bool timersSuspended = false;
    std::function<void()> pump;
    bool quit = false;
    int quitCode = 0;
    int userEventWaiters = 0;
    std::vector<std::pair<int, int>> commits;
    int waitCursor = 0;
    int monitorHeight = 1080;
    int monitorWidth = 1920;
    bool monitorSet = false;  // given by SetMonitorSize: the view's screen does not change it
    int lastClipboardPanel = 0;
    IDialogs* dialogs = nullptr;
    IModelObserver* observer = nullptr;
};

// A function-local static is built at its first use, so callbacks and resources can be registered
// from static initialisers elsewhere before main starts.
Model& M()
{
    static Model model;
    return model;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// Callers do this after leaving their locked block, so the observer can query the model without
// that block's lock held around it. Panel 0 stands for a change not tied to one panel, such as a
// panel added or removed, the popups or the wait cursor.
void Notify(int panel)
{
    IModelObserver* observer = M().observer;
    if (observer)
        observer->ModelChanged(panel);
}

// Call with the lock held. The pointer leads into a std::map, so adding other panels leaves it
// valid, while erasing this panel ends it.
Panel* FindPanel(int panel)
{
    auto it = M().panels.find(panel);
    return it == M().panels.end() ? nullptr : &it->second;
}

Control* FindCtrl(int panel, int control)
{
    Panel* p = FindPanel(panel);
    if (!p)
        return nullptr;
    auto it = p->controls.find(control);
    return it == p->controls.end() ? nullptr : &it->second;
}

// UIE_OK, or the error for a missing panel or control.
int Check(int panel, int control)
{
    // The panel is tested first because FindCtrl returns null for both cases and could not tell
    // them apart.
    if (!FindPanel(panel))
        return UIE_BAD_PANEL;
    if (!FindCtrl(panel, control))
        return UIE_BAD_CONTROL;
    return UIE_OK;
}

// Falls back both when the attribute is absent and when it is stored under another type, so no
// exception comes from std::get.
int IntAttr(const std::map<Attr, AttrVal>& attrs, Attr attr, int fallback = 0)
{
    auto it = attrs.find(attr);
    if (it == attrs.end() || !std::holds_alternative<int>(it->second))
        return fallback;
    return std::get<int>(it->second);
}

double DoubleAttr(const std::map<Attr, AttrVal>& attrs, Attr attr, double fallback = 0)
{
    auto it = attrs.find(attr);
    if (it == attrs.end() || !std::holds_alternative<double>(it->second))
        return fallback;
    return std::get<double>(it->second);
}

bool IsList(CtrlKind kind) { return kind == CtrlKind::Ring || kind == CtrlKind::ListBox; }
bool IsText(CtrlKind kind)
{
    return kind == CtrlKind::String || kind == CtrlKind::TextMsg || kind == CtrlKind::TextBox;
}

// Stores a value by the control's rules.
int StoreValue(Control& c, const Value& value)
{
    // A list accepts just the values of its items and selects the first match. With values 10, 20,
    // 20, storing 20 gives index 1; the second 20 can be reached by SetCtrlIndex alone.
    if (IsList(c.kind)) {
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            if (c.items[i].value == value) {
                c.index = int(i);
                c.value = c.items[i].value;
                return UIE_OK;
            }
        }
        // No match: the present selection and value stay as they were.
        return UIE_BAD_VALUE;
    }
    // For a picture too the value has to be text, and a number is refused without conversion.
    if (IsText(c.kind) || c.kind == CtrlKind::Picture) {
        if (!value.isText)
            return UIE_BAD_VALUE;
        c.value = value;
        return UIE_OK;
    }
    if (value.isText)
        return UIE_BAD_VALUE;
    double n = value.number;
    if (c.kind == CtrlKind::Toggle)
        n = n != 0 ? 1 : 0;
    if (c.kind == CtrlKind::Numeric || c.kind == CtrlKind::ScrollBar) {
        double lo = DoubleAttr(c.attrs, ATTR_MIN_VALUE), hi = DoubleAttr(c.attrs, ATTR_MAX_VALUE);
        // std::clamp requires ordered bounds, hence the test. With a range of 0 to 10, 15 becomes
        // 10. When the bounds are equal or reversed, a numeric control keeps the value unclamped
        // and a scroll bar goes to its minimum.
        if (lo < hi)
            n = std::clamp(n, lo, hi);
        else if (c.kind == CtrlKind::ScrollBar)
            n = lo;
    }
    // A scroll bar's positions are whole numbers.
    if (c.kind == CtrlKind::ScrollBar)
        n = static_cast<double>(static_cast<long long>(n));
    // By now a toggle is 0 or 1, and a scroll bar's value is cut toward zero after the clamping,
    // so 7.9 is stored as 7.
    c.value = Value(n);
    return UIE_OK;
}

// The C++ type of the value selects the expected attribute type; whatever is neither int nor
// double counts as text. The kind of control is not considered: an attribute that was absent gets
// an entry.
template <typename T>
int SetAttr(std::map<Attr, AttrVal>& attrs, Attr attr, const T& value)
{
    AttrType want = std::is_same_v<T, int> ? AttrType::Int
        : std::is_same_v<T, double>        ? AttrType::Double
                                           : AttrType::Text;
    if (TypeOf(attr) != want || ReadOnly(attr))
        return UIE_BAD_ATTRIBUTE;
    attrs[attr] = value;
    return UIE_OK;
}

// The type has to match exactly, with no conversion between int and double. On failure out is left
// alone, which lets callers preset a default and ignore the result, as PlaceClear does with the
// extra height.
template <typename T>
int GetAttr(const std::map<Attr, AttrVal>& attrs, Attr attr, T& out)
{
    auto it = attrs.find(attr);
    if (it == attrs.end() || !std::holds_alternative<T>(it->second))
        return UIE_BAD_ATTRIBUTE;
    out = std::get<T>(it->second);
    return UIE_OK;
}

void DefaultPanelAttrs(Panel& p, const std::string& title, int top, int left, int height, int width)
{
    p.attrs[ATTR_TITLE] = title;
    p.attrs[ATTR_TOP] = top;
    p.attrs[ATTR_LEFT] = left;
    p.attrs[ATTR_HEIGHT] = height;
    p.attrs[ATTR_WIDTH] = width;
    // Panels start hidden; DisplayPanel or InstallPopup shows them.
    p.attrs[ATTR_VISIBLE] = 0;
    p.attrs[ATTR_DIMMED] = 0;
    p.attrs[ATTR_BACK_COLOR] = 0xC0C0C0;
}

// Returns the new handle, or a negative error when a parent is named that does not exist. It does
// not notify, so that LoadPanel can fill the panel and NewToolbar can finish its links first.
int CreatePanel(int parent, int resourceId, const std::string& title, int top, int left, int height,
                int width)
{
    Lock lock(M().mutex);
    if (parent != 0 && !FindPanel(parent))
        return UIE_BAD_PANEL;
    int handle = M().nextPanel++;
    Panel& p = M().panels[handle];
    p.parent = parent;
    p.resourceId = resourceId;
    DefaultPanelAttrs(p, title, top, left, height, width);
    M().panelOrder.push_back(handle);
    return handle;
}

// The caller holds the lock, as with the other functions ending in Locked. Erasing the bar drops
// all of its menus and items with it.
void RemoveMenuBarLocked(int bar)
{
    auto it = M().bars.find(bar);
    if (it == M().bars.end())
        return;
    // The back link is cleared only while it still names this bar, so a link to a newer bar
    // survives.
    if (Panel* p = FindPanel(it->second.panel); p && p->menuBar == bar)
        p->menuBar = 0;
    M().bars.erase(it);
}

// Removes a panel with everything that refers to it, children first. The callers notify once the
// whole tree is gone, not once per child.
void DiscardPanelLocked(int panel)
{
    Panel* p = FindPanel(panel);
    if (!p)
        return;
    // The children are collected before any is discarded, because each recursive call erases from
    // the map this loop walks.
    std::vector<int> children;
    for (auto& [h, other] : M().panels)
        if (other.parent == panel)
            children.push_back(h);
    for (int child : children)
        DiscardPanelLocked(child);
    p = FindPanel(panel);
    if (p->menuBar)
        RemoveMenuBarLocked(p->menuBar);
    for (auto it = M().bars.begin(); it != M().bars.end();)
        it = it->second.panel == panel ? M().bars.erase(it) : std::next(it);
    // The toolbar's item panel is a child of this panel and went with the children above; what
    // remains is the toolbar record.
    for (auto it = M().toolbars.begin(); it != M().toolbars.end();)
        it = it->second.panel == panel ? M().toolbars.erase(it) : std::next(it);
    auto& popups = M().popups;
    // A discarded popup left in the stack would keep other windows blocked, since access is
    // measured against the last entry.
    popups.erase(std::remove(popups.begin(), popups.end(), panel), popups.end());
    auto& order = M().panelOrder;
    order.erase(std::remove(order.begin(), order.end(), panel), order.end());
    if (M().activePanel == panel)
        M().activePanel = 0;
    M().panels.erase(panel);
}

// The window (top-level ancestor) of a panel.
int WindowOf(int panel)
{
    Panel* p = FindPanel(panel);
    while (p && p->parent) {
        panel = p->parent;
        p = FindPanel(panel);
    }
    return panel;
}

// A panel is accessible when it and each of its ancestors are visible and undimmed, and, while
// popups are up, when it lies in the newest popup's window.
bool AccessibleLocked(int panel)
{
    Panel* p = FindPanel(panel);
    if (!p)
        return false;
    for (int h = panel; h;) {
        Panel* q = FindPanel(h);
        if (!q || !IntAttr(q->attrs, ATTR_VISIBLE) || IntAttr(q->attrs, ATTR_DIMMED))
            return false;
        h = q->parent;
    }
    if (M().popups.empty())
        return true;
    // Windows are compared, not panels, so children of the popup stay usable. With top-level
    // popups 3 and 5 stacked in that order, a child of 5 passes and panel 3 does not.
    return WindowOf(panel) == WindowOf(M().popups.back());
}

// The callback of a control with what it needs, copied so that it runs without the lock.
struct BoundCall {
    // Empty when the control is missing or has no callback; Fire then returns 0.
    CtrlCallback fn;
    void* data = nullptr;
};

BoundCall CtrlCall(int panel, int control)
{
    Lock lock(M().mutex);
    Control* c = FindCtrl(panel, control);
    if (!c)
        return {};
    return {c->callback, c->data};
}

// The panels whose callbacks run on this thread, innermost last.
thread_local std::vector<int> t_asking;

// Notes the panel while its callback runs.
class Asking {
public:
    explicit Asking(int panel) { t_asking.push_back(panel); }
    ~Asking() { t_asking.pop_back(); }
    Asking(const Asking&) = delete;
    Asking& operator=(const Asking&) = delete;
};

// Runs a control's callback without the model's lock taken here. Because the function and its data
// were copied, the callback may discard its own control or panel while it runs.
int Fire(int panel, int control, int event, int d1 = 0, int d2 = 0)
{
    BoundCall call = CtrlCall(panel, control);
    if (!call.fn)
        return 0;
    // Lives until the callback has returned, and its destructor also takes the entry off when an
    // exception passes through.
    Asking asking(panel);
    return call.fn(panel, control, event, call.data, d1, d2);
}

// Without a waiter the commit is dropped; otherwise the queue would grow in programs that work by
// callbacks alone.
void NoteCommit(int panel, int control)
{
    Lock lock(M().mutex);
    if (M().userEventWaiters > 0)
        M().commits.emplace_back(panel, control);
}

// Tells whether a person could operate the control: its panel is accessible and the control is
// visible, undimmed, not an indicator and not a timer. A missing panel or control is reported as
// such, ahead of UIE_NOT_ACCESSIBLE.
int CheckOperable(int panel, int control)
{
    Lock lock(M().mutex);
    if (int rc = Check(panel, control); rc < 0)
        return rc;
    Control* c = FindCtrl(panel, control);
    if (!AccessibleLocked(panel) || !IntAttr(c->attrs, ATTR_VISIBLE) || IntAttr(c->attrs, ATTR_DIMMED)
        || IntAttr(c->attrs, ATTR_INDICATOR) || c->kind == CtrlKind::Timer)
        return UIE_NOT_ACCESSIBLE;
    return UIE_OK;
}

MenuBar* FindBar(int bar)
{
    auto it = M().bars.find(bar);
    return it == M().bars.end() ? nullptr : &it->second;
}

MenuNode* FindNode(int bar, int id)
{
    MenuBar* b = FindBar(bar);
    if (!b)
        return nullptr;
    auto it = b->nodes.find(id);
    return it == b->nodes.end() ? nullptr : &it->second;
}

// Erases a node together with its children and the submenu it opens, recursively, and takes it out
// of the lists and links that name it.
void EraseNode(MenuBar& b, int id)
{
    auto it = b.nodes.find(id);
    if (it == b.nodes.end())
        return;
    // Copied, because each recursive call below removes its id from the node's own children list,
    // which must not change while it is being walked.
    std::vector<int> children = it->second.children;
    int sub = it->second.subMenu;
    int parent = it->second.parentMenu;
    for (int child : children)
        EraseNode(b, child);
    if (sub)
        EraseNode(b, sub);
    if (parent) {
        if (MenuNode* pm = &b.nodes[parent]; pm->isMenu) {
            auto& ch = pm->children;
            ch.erase(std::remove(ch.begin(), ch.end(), id), ch.end());
        }
    } else {
        b.top.erase(std::remove(b.top.begin(), b.top.end(), id), b.top.end());
    }
    // A submenu's owner item forgets it.
    for (auto& [nid, node] : b.nodes)
        if (node.subMenu == id)
            node.subMenu = 0;
    // Last on purpose: while the children are erased they still look up this node as their parent,
    // and the indexing used there would create a blank node if it were already gone.
    b.nodes.erase(id);
}

// Stands in when no dialogs are installed: a message goes to stderr and is answered with the
// escape button, and both selections report that nothing was chosen. No call waits for a person.
class DefaultDialogs : public IDialogs {
public:
    int MessageBox(const MessageBoxRequest& r) override
    {
        std::fprintf(stderr, "%s: %s\n", r.title.c_str(), r.text.c_str());
        return r.escapeButton;
    }
    bool SelectFile(const FileRequest&, std::string&) override { return false; }
    bool SelectFolder(const std::string&, const std::string&, std::string&) override { return false; }
};

IDialogs& Dialogs()
{
    static DefaultDialogs fallback;
    IDialogs* d = M().dialogs;
    return d ? *d : fallback;
}

} // namespace

// --- callback table ----------------------------------------------------------------------

void BindCtrlCallback(const std::string& name, CtrlCallback fn)
{
    Lock lock(M().mutex);
    // Replaces an earlier binding of the name. Controls that installed the name before keep the
    // function they copied.
    M().ctrlCallbacks[name] = std::move(fn);
}

void BindPanelCallback(const std::string& name, PanelCallback fn)
{
    Lock lock(M().mutex);
    M().panelCallbacks[name] = std::move(fn);
}

void BindMenuCallback(const std::string& name, MenuCallback fn)
{
    Lock lock(M().mutex);
    M().menuCallbacks[name] = std::move(fn);
}

// --- panels ------------------------------------------------------------------------------

void RegisterPanelResource(int resourceId, PanelBuilder builder)
{
    Lock lock(M().mutex);
    M().panelResources[resourceId] = std::move(builder);
}

int LoadPanel(int parent, int resourceId)
{
    // The builder is copied under the lock and run after its release, so it can call the public
    // functions, and register or load other resources, without this lock being held.
    PanelBuilder builder;
    {
        Lock lock(M().mutex);
        auto it = M().panelResources.find(resourceId);
        if (it == M().panelResources.end())
            return UIE_NO_PANEL_RESOURCE;
        builder = it->second;
    }
    // Title, position and size are starting values which the builder can overwrite through the
    // attributes.
    int handle = CreatePanel(parent, resourceId, "", 0, 0, 300, 400);
    if (handle < 0)
        return handle;
    builder(handle);
    Notify(0);
    return handle;
}

int NewPanel(int parent, const std::string& title, int top, int left, int height, int width)
{
    int handle = CreatePanel(parent, 0, title, top, left, height, width);
    Notify(0);
    return handle;
}

int DiscardPanel(int panel)
{
    {
        Lock lock(M().mutex);
        if (!FindPanel(panel))
            return UIE_BAD_PANEL;
        DiscardPanelLocked(panel);
    }
    Notify(0);
    return UIE_OK;
}

// Showing and hiding change the visible attribute alone; the active panel and the popup stack are
// not touched.
int DisplayPanel(int panel) { return SetPanelAttribute(panel, ATTR_VISIBLE, 1); }
int HidePanel(int panel) { return SetPanelAttribute(panel, ATTR_VISIBLE, 0); }

bool PanelExists(int panel)
{
    Lock lock(M().mutex);
    return FindPanel(panel) != nullptr;
}

int InstallPanelCallback(int panel, const std::string& name, void* data)
{
    Lock lock(M().mutex);
    Panel* p = FindPanel(panel);
    if (!p)
        return UIE_BAD_PANEL;
    // The name has to be bound before it is installed. An unknown name leaves the panel's present
    // callback in place.
    auto it = M().panelCallbacks.find(name);
    if (it == M().panelCallbacks.end())
        return UIE_NO_SUCH_CALLBACK;
    p->callbackName = name;
    p->callback = it->second;
    p->data = data;
    return UIE_OK;
}

int SetPanelPos(int panel, int top, int left)
{
    {
        Lock lock(M().mutex);
        Panel* p = FindPanel(panel);
        if (!p)
            return UIE_BAD_PANEL;
        // Both coordinates change under one lock and with one notification, so the observer is not
        // called for a half-made move.
        p->attrs[ATTR_TOP] = top;
        p->attrs[ATTR_LEFT] = left;
    }
    Notify(panel);
    return UIE_OK;
}

int SetActivePanel(int panel)
{
    {
        Lock lock(M().mutex);
        if (!FindPanel(panel))
            return UIE_BAD_PANEL;
        M().activePanel = panel;
    }
    Notify(0);
    return UIE_OK;
}

int GetActivePanel()
{
    Lock lock(M().mutex);
    return M().activePanel;
}

std::vector<int> Panels()
{
    Lock lock(M().mutex);
    return M().panelOrder;
}

// --- controls ----------------------------------------------------------------------------

int NewCtrl(int panel, CtrlKind kind, int control, const std::string& label, int top, int left)
{
    {
        Lock lock(M().mutex);
        Panel* p = FindPanel(panel);
        if (!p)
            return UIE_BAD_PANEL;
        // The caller picks the id, which has to be positive and free within this panel; a taken id
        // is an error and does not replace the existing control.
        if (control <= 0)
            return UIE_BAD_CONTROL;
        if (p->controls.count(control))
            return UIE_CONTROL_EXISTS;
        Control& c = p->controls[control];
        c.kind = kind;
        c.attrs[ATTR_LABEL_TEXT] = label;
        c.attrs[ATTR_TOP] = top;
        c.attrs[ATTR_LEFT] = left;
        c.attrs[ATTR_HEIGHT] = kind == CtrlKind::TextBox || kind == CtrlKind::ListBox ? 80 : 24;
        c.attrs[ATTR_WIDTH] = 100;
        // A timer has nothing to show, so it starts hidden. ProcessTimers does not look at
        // visibility, so it ticks nevertheless.
        c.attrs[ATTR_VISIBLE] = kind == CtrlKind::Timer ? 0 : 1;
        c.attrs[ATTR_DIMMED] = 0;
        // Indicators only display something. This flag is what makes CheckOperable refuse them to
        // a person, while the program can still set their values.
        c.attrs[ATTR_INDICATOR] = kind == CtrlKind::TextMsg || kind == CtrlKind::Picture
                || kind == CtrlKind::Decoration ? 1 : 0;
        c.attrs[ATTR_TEXT_COLOR] = 0x000000;
        c.attrs[ATTR_BACK_COLOR] = 0xFFFFFF;
        c.attrs[ATTR_TOOLTIP] = std::string();
        c.attrs[ATTR_CALLBACK_NAME] = std::string();
        // Range and step exist only for the kinds that get them here or in the scroll bar block;
        // for other kinds reading them fails until something sets them.
        if (kind == CtrlKind::Numeric) {
            c.attrs[ATTR_MIN_VALUE] = -kNoLimit;
            c.attrs[ATTR_MAX_VALUE] = kNoLimit;
            c.attrs[ATTR_INCR_VALUE] = 1.0;
            c.attrs[ATTR_PRECISION] = 0;
        }
        if (kind == CtrlKind::Picture)
            c.attrs[ATTR_IMAGE_FILE] = std::string();
        // Has to come after the general defaults, since it replaces the width, height and
        // background colour set above.
        if (kind == CtrlKind::ScrollBar) {
            c.attrs[ATTR_MIN_VALUE] = 0.0;
            c.attrs[ATTR_MAX_VALUE] = 100.0;
            c.attrs[ATTR_PAGE_SIZE] = 10;
            c.attrs[ATTR_PROPORTIONAL_THUMB] = 0;
            c.attrs[ATTR_ORIENTATION] = 0;
            c.attrs[ATTR_WIDTH] = 120;
            c.attrs[ATTR_HEIGHT] = 16;
            c.attrs[ATTR_BACK_COLOR] = 0xC0C0C0;
        }
        c.attrs[ATTR_DRAGGABLE] = 0;
        c.attrs[ATTR_CLICK_EVENTS] = 0;
        if (kind == CtrlKind::Timer) {
            c.attrs[ATTR_INTERVAL] = 1.0;
            c.attrs[ATTR_ENABLED] = 1;
            // The first tick comes one interval after creation, not at once.
            c.timerDue = Timer() + 1.0;
        }
        // A TextMsg shows its label as its value, and SetCtrlAttr keeps the two alike when the
        // label changes later. Other text controls start empty.
        if (IsText(kind))
            c.value = Value(kind == CtrlKind::TextMsg ? label : std::string());
        if (kind == CtrlKind::Picture)
            c.value = Value(std::string());
        p->order.push_back(control);
    }
    Notify(panel);
    return control;
}

int DiscardCtrl(int panel, int control)
{
    {
        Lock lock(M().mutex);
        if (int rc = Check(panel, control); rc < 0)
            return rc;
        Panel* p = FindPanel(panel);
        p->controls.erase(control);
        p->order.erase(std::remove(p->order.begin(), p->order.end(), control), p->order.end());
    }
    Notify(panel);
    return UIE_OK;
}

bool CtrlExists(int panel, int control)
{
    Lock lock(M().mutex);
    return FindCtrl(panel, control) != nullptr;
}

// A missing control also answers Custom, so use CtrlExists where that difference matters.
CtrlKind GetCtrlKind(int panel, int control)
{
    Lock lock(M().mutex);
    Control* c = FindCtrl(panel, control);
    return c ? c->kind : CtrlKind::Custom;
}

std::vector<int> Controls(int panel)
{
    Lock lock(M().mutex);
    Panel* p = FindPanel(panel);
    return p ? p->order : std::vector<int>{};
}

int InstallCtrlCallback(int panel, int control, const std::string& name, void* data)
{
    Lock lock(M().mutex);
    if (int rc = Check(panel, control); rc < 0)
        return rc;
    // Looked up before anything is changed, so an unknown name leaves the installed callback as it
    // was.
    auto it = M().ctrlCallbacks.find(name);
    if (it == M().ctrlCallbacks.end())
        return UIE_NO_SUCH_CALLBACK;
    Control* c = FindCtrl(panel, control);
    c->callbackName = name;
    // Written directly into the map because SetAttr treats this attribute as read-only.
    c->attrs[ATTR_CALLBACK_NAME] = name;
    c->callback = it->second;
    c->data = data;
    return UIE_OK;
}

// A change made by the program: the observer is told, but no control callback runs.
// OperateSetValue is the variant that fires events.
int SetCtrlVal(int panel, int control, const Value& value)
{
    int rc;
    {
        Lock lock(M().mutex);
        if (rc = Check(panel, control); rc < 0)
            return rc;
        rc = StoreValue(*FindCtrl(panel, control), value);
    }
    if (rc == UIE_OK)
        Notify(panel);
    return rc;
}

// Gives a default Value for a missing control; the GetCtrlVal overloads report an error code
// instead.
Value CtrlValue(int panel, int control)
{
    Lock lock(M().mutex);
    Control* c = FindCtrl(panel, control);
    return c ? c->value : Value();
}

int GetCtrlVal(int panel, int control, double& out)
{
    Lock lock(M().mutex);
    if (int rc = Check(panel, control); rc < 0)
        return rc;
    Control* c = FindCtrl(panel, control);
    if (c->value.isText)
        return UIE_BAD_VALUE;
    out = c->value.number;
    return UIE_OK;
}

// Reads through the double overload and drops the fraction, so 2.9 gives 2. On an error out keeps
// its value.
int GetCtrlVal(int panel, int control, int& out)
{
    double d = 0;
    int rc = GetCtrlVal(panel, control, d);
    if (rc == UIE_OK)
        out = int(d);
    return rc;
}

int GetCtrlVal(int panel, int control, std::string& out)
{
    Lock lock(M().mutex);
    if (int rc = Check(panel, control); rc < 0)
        return rc;
    Control* c = FindCtrl(panel, control);
    if (!c->value.isText)
        return UIE_BAD_VALUE;
    out = c->value.text;
    return UIE_OK;
}

int InsertListItem(int panel, int control, int index, const std::string& label, const Value& value)
{
    {
        Lock lock(M().mutex);
        if (int rc = Check(panel, control); rc < 0)
            return rc;
        Control* c = FindCtrl(panel, control);
        if (!IsList(c->kind))
            return UIE_BAD_CONTROL;
        int n = int(c->items.size());
        // A negative index appends. An index equal to the count is valid too and means the same
        // place.
        if (index < 0)
            index = n;
        if (index > n)
            return UIE_INDEX_OUT_OF_RANGE;
        c->items.insert(c->items.begin() + index, Item{label, value});
        // The first item put into an empty list becomes the selection, so a list with items has
        // one selected.
        if (c->index < 0) {
            c->index = 0;
            c->value = c->items[0].value;
        } else if (index <= c->index) {
            // The selected item moved down by one, so the index follows it and the value stays
            // right. With A and B and B selected, inserting at 0 moves the index from 1 to 2.
            ++c->index;
        }
    }
    Notify(panel);
    return UIE_OK;
}

int DeleteListItem(int panel, int control, int index, int count)
{
    {
        Lock lock(M().mutex);
        if (int rc = Check(panel, control); rc < 0)
            return rc;
        Control* c = FindCtrl(panel, control);
        if (!IsList(c->kind))
            return UIE_BAD_CONTROL;
        int n = int(c->items.size());
        if (index < 0 || index >= n)
            return UIE_INDEX_OUT_OF_RANGE;
        // One past the last item to delete. A negative count means to the end of the list, and a
        // count that reaches further is cut there: index 3 with count 10 in a list of 5 gives 5.
        int last = count < 0 ? n : std::min(n, index + count);
        c->items.erase(c->items.begin() + index, c->items.begin() + last);
        if (c->items.empty()) {
            c->index = -1;
            c->value = Value();
        } else if (c->index >= last) {
            // The selection lay behind the deleted items and keeps its item. Deleting 2 items at
            // index 1 moves selection 4 to 2.
            c->index -= last - index;
        } else if (c->index >= index) {
            // The selected item itself was deleted, so the item that followed takes over, or the
            // new last one when the tail went. With 5 items, deleting 2 at index 3 leaves 3 items
            // and selects min(3, 2) = 2.
            c->index = std::min(index, int(c->items.size()) - 1);
            c->value = c->items[c->index].value;
        }
    }
    Notify(panel);
    return UIE_OK;
}

int ClearListCtrl(int panel, int control)
{
    {
        Lock lock(M().mutex);
        if (int rc = Check(panel, control); rc < 0)
            return rc;
        Control* c = FindCtrl(panel, control);
        if (!IsList(c->kind))
            return UIE_BAD_CONTROL;
        c->items.clear();
        c->index = -1;
        c->value = Value();
    }
    Notify(panel);
    return UIE_OK;
}

int GetNumListItems(int panel, int control, int& count)
{
    Lock lock(M().mutex);
    if (int rc = Check(panel, control); rc < 0)
        return rc;
    // The kind is not checked; a control that is not a list holds no items and answers 0.
    count = int(FindCtrl(panel, control)->items.size());
    return UIE_OK;
}

int GetCtrlIndex(int panel, int control, int& index)
{
    Lock lock(M().mutex);
    if (int rc = Check(panel, control); rc < 0)
        return rc;
    Control* c = FindCtrl(panel, control);
    if (!IsList(c->kind))
        return UIE_BAD_CONTROL;
    // -1 when the list is empty, still with UIE_OK.
    index = c->index;
    return UIE_OK;
}

int SetCtrlIndex(int panel, int control, int index)
{
    {
        Lock lock(M().mutex);
        if (int rc = Check(panel, control); rc < 0)
            return rc;
        Control* c = FindCtrl(panel, control);
        if (!IsList(c->kind))
            return UIE_BAD_CONTROL;
        if (index < 0 || index >= int(c->items.size()))
            return UIE_INDEX_OUT_OF_RANGE;
        c->index = index;
        // The value copy has to follow the index. Unlike storing by value, this can select the
        // second of two equal items.
        c->value = c->items[index].value;
    }
    Notify(panel);
    return UIE_OK;
}

int GetLabelFromIndex(int panel, int control, int index, std::string& label)
{
    Lock lock(M().mutex);
    if (int rc = Check(panel, control); rc < 0)
        return rc;
    Control* c = FindCtrl(panel, control);
    // This also covers controls that are not lists: they have no items, so each index is out of
    // range.
    if (index < 0 || index >= int(c->items.size()))
        return UIE_INDEX_OUT_OF_RANGE;
    label = c->items[index].label;
    return UIE_OK;
}

int GetValueFromIndex(int panel, int control, int index, Value& value)
{
    Lock lock(M().mutex);
    if (int rc = Check(panel, control); rc < 0)
        return rc;
    Control* c = FindCtrl(panel, control);
    if (index < 0 || index >= int(c->items.size()))
        return UIE_INDEX_OUT_OF_RANGE;
    value = c->items[index].value;
    return UIE_OK;
}

// Finds the first item with an equal value without selecting it. When none matches, index is left
// unchanged.
int GetIndexFromValue(int panel, int control, int& index, const Value& value)
{
    Lock lock(M().mutex);
    if (int rc = Check(panel, control); rc < 0)
        return rc;
    Control* c = FindCtrl(panel, control);
    for (std::size_t i = 0; i < c->items.size(); ++i) {
        if (c->items[i].value == value) {
            index = int(i);
            return UIE_OK;
        }
    }
    return UIE_BAD_VALUE;
}

namespace {

// Stores the attribute, then does what certain attributes cause in certain kinds, all in the same
// locked block so that no other thread sees the state between.
template <typename T>
int SetCtrlAttr(int panel, int control, Attr attr, const T& value)
{
    int rc;
    {
        Lock lock(M().mutex);
        if (rc = Check(panel, control); rc < 0)
            return rc;
        Control* c = FindCtrl(panel, control);
        rc = SetAttr(c->attrs, attr, value);
        // Keeps a TextMsg's value equal to its label, which is what NewCtrl started with.
        if (rc == UIE_OK && c->kind == CtrlKind::TextMsg && attr == ATTR_LABEL_TEXT)
            c->value = Value(std::string(std::get<std::string>(c->attrs[attr])));
        // Writing the interval or the enabled flag restarts the countdown, even when the same
        // value is written. A timer enabled again after a long pause therefore waits a full
        // interval instead of ticking at once.
        if (rc == UIE_OK && c->kind == CtrlKind::Timer && (attr == ATTR_INTERVAL || attr == ATTR_ENABLED))
            c->timerDue = Timer() + DoubleAttr(c->attrs, ATTR_INTERVAL, 1.0);
        // Stores the present value again to bring it into the new range: with value 80, setting
        // the maximum to 50 gives 50. The bounds are set one at a time, so raising a scroll bar's
        // minimum from 0 to 200 while its maximum is 100 moves it to 200.
        if (rc == UIE_OK && (attr == ATTR_MIN_VALUE || attr == ATTR_MAX_VALUE)
            && (c->kind == CtrlKind::Numeric || c->kind == CtrlKind::ScrollBar))
            StoreValue(*c, c->value);
    }
    if (rc == UIE_OK)
        Notify(panel);
    return rc;
}

template <typename T>
int GetCtrlAttr(int panel, int control, Attr attr, T& out)
{
    Lock lock(M().mutex);
    if (int rc = Check(panel, control); rc < 0)
        return rc;
    return GetAttr(FindCtrl(panel, control)->attrs, attr, out);
}

} // namespace

// The overload decides the type that SetAttr checks. A literal 1 for a double attribute such as
// ATTR_MAX_VALUE picks this one and is refused; write 1.0.
int SetCtrlAttribute(int panel, int control, Attr attr, int value)
{
    return SetCtrlAttr(panel, control, attr, value);
}
int SetCtrlAttribute(int panel, int control, Attr attr, double value)
{
    return SetCtrlAttr(panel, control, attr, value);
}
int SetCtrlAttribute(int panel, int control, Attr attr, const std::string& value)
{
    return SetCtrlAttr(panel, control, attr, value);
}
int GetCtrlAttribute(int panel, int control, Attr attr, int& out)
{
    return GetCtrlAttr(panel, control, attr, out);
}
int GetCtrlAttribute(int panel, int control, Attr attr, double& out)
{
    return GetCtrlAttr(panel, control, attr, out);
}
int GetCtrlAttribute(int panel, int control, Attr attr, std::string& out)
{
    return GetCtrlAttr(panel, control, attr, out);
}

int SetPanelAttribute(int panel, Attr attr, int value)
{
    {
        Lock lock(M().mutex);
        Panel* p = FindPanel(panel);
        if (!p)
            return UIE_BAD_PANEL;
        if (int rc = SetAttr(p->attrs, attr, value); rc < 0)
            return rc;
    }
    Notify(panel);
    return UIE_OK;
}

int SetPanelAttribute(int panel, Attr attr, const std::string& value)
{
    {
        Lock lock(M().mutex);
        Panel* p = FindPanel(panel);
        if (!p)
            return UIE_BAD_PANEL;
        if (int rc = SetAttr(p->attrs, attr, value); rc < 0)
            return rc;
    }
    Notify(panel);
    return UIE_OK;
}

int GetPanelAttribute(int panel, Attr attr, int& out)
{
    Lock lock(M().mutex);
    Panel* p = FindPanel(panel);
    if (!p)
        return UIE_BAD_PANEL;
    switch (attr) {
    // These three live in fields of Panel and not in its attribute map, so they are answered
    // before the general lookup.
    case ATTR_RESOURCE_ID: out = p->resourceId; return UIE_OK;
    case ATTR_PARENT: out = p->parent; return UIE_OK;
    case ATTR_MENU_BAR: out = p->menuBar; return UIE_OK;
    default: return GetAttr(p->attrs, attr, out);
    }
}

int GetPanelAttribute(int panel, Attr attr, std::string& out)
{
    Lock lock(M().mutex);
    Panel* p = FindPanel(panel);
    if (!p)
        return UIE_BAD_PANEL;
    // InstallPanelCallback records the name in a field, unlike controls, whose name is also in the
    // attribute map.
    if (attr == ATTR_CALLBACK_NAME) {
        out = p->callbackName;
        return UIE_OK;
    }
    return GetAttr(p->attrs, attr, out);
}

// Runs the callback whatever the control's visibility or dimming; the Operate functions are the
// ones that check access. The result is the callback's own, or 0 when none is installed.
int CallCtrlCallback(int panel, int control, int event, int eventData1, int eventData2)
{
    {
        Lock lock(M().mutex);
        if (int rc = Check(panel, control); rc < 0)
            return rc;
    }
    return Fire(panel, control, event, eventData1, eventData2);
}

int CallPanelCallback(int panel, int event, int eventData1, int eventData2)
{
    PanelCallback fn;
    void* data = nullptr;
    {
        Lock lock(M().mutex);
        Panel* p = FindPanel(panel);
        if (!p)
            return UIE_BAD_PANEL;
        // Function and data are copied under the lock so the call below runs without it and
        // survives the panel's removal from inside its own callback.
        fn = p->callback;
        data = p->data;
    }
    Asking asking(panel);
    return fn ? fn(panel, event, data, eventData1, eventData2) : 0;
}

// --- popups ------------------------------------------------------------------------------

int InstallPopup(int panel)
{
    {
        Lock lock(M().mutex);
        Panel* p = FindPanel(panel);
        if (!p)
            return UIE_BAD_PANEL;
        auto& popups = M().popups;
        // A panel already in the stack moves to the top instead of standing in it twice, so one
        // RemovePopup is enough to take it off.
        popups.erase(std::remove(popups.begin(), popups.end(), panel), popups.end());
        popups.push_back(panel);
        p->attrs[ATTR_VISIBLE] = 1;
        M().activePanel = panel;
    }
    Notify(0);
    return UIE_OK;
}

int RemovePopup(int all)
{
    {
        Lock lock(M().mutex);
        auto& popups = M().popups;
        if (popups.empty())
            return UIE_BAD_PANEL;
        // Runs once for the newest popup, or until the stack is empty when all is nonzero. The
        // panels are hidden, not discarded, and can be installed again.
        do {
            if (Panel* p = FindPanel(popups.back()))
                p->attrs[ATTR_VISIBLE] = 0;
            popups.pop_back();
        } while (all && !popups.empty());
    }
    Notify(0);
    return UIE_OK;
}

std::vector<int> Popups()
{
    Lock lock(M().mutex);
    return M().popups;
}

// --- menu bars ---------------------------------------------------------------------------

void RegisterMenuBarResource(int resourceId, MenuBarBuilder builder)
{
    Lock lock(M().mutex);
    M().barResources[resourceId] = std::move(builder);
}

int NewMenuBar(int panel)
{
    int bar;
    {
        Lock lock(M().mutex);
        Panel* p = FindPanel(panel);
        if (!p)
            return UIE_BAD_PANEL;
        // A panel has one bar at most, so the old one goes, with its menus, before the new one is
        // linked.
        if (p->menuBar)
            RemoveMenuBarLocked(p->menuBar);
        bar = M().nextBar++;
        M().bars[bar].panel = panel;
        FindPanel(panel)->menuBar = bar;
    }
    Notify(panel);
    return bar;
}

int LoadMenuBar(int panel, int resourceId)
{
    MenuBarBuilder builder;
    {
        Lock lock(M().mutex);
        auto it = M().barResources.find(resourceId);
        if (it == M().barResources.end())
            return UIE_NO_PANEL_RESOURCE;
        // As in LoadPanel, the builder is copied here and called after the lock is released.
        builder = it->second;
    }
    int bar = NewMenuBar(panel);
    if (bar < 0)
        return bar;
    builder(bar);
    Notify(panel);
    return bar;
}

int DiscardMenuBar(int menuBar)
{
    int panel;
    {
        Lock lock(M().mutex);
        MenuBar* b = FindBar(menuBar);
        if (!b)
            return UIE_BAD_MENU;
        // Read before the bar is erased, because the notification after the block still needs it.
        panel = b->panel;
        RemoveMenuBarLocked(menuBar);
    }
    Notify(panel);
    return UIE_OK;
}

namespace {

// Adds a node and returns its id, or a negative error. With parentMenu 0 the node hangs nowhere
// yet: NewMenu puts it into the top list, and NewSubMenu ties it to an item.
int AddNode(int menuBar, int parentMenu, MenuNode node)
{
    int panel, id;
    {
        Lock lock(M().mutex);
        MenuBar* b = FindBar(menuBar);
        if (!b)
            return UIE_BAD_MENU;
        if (parentMenu) {
            // Only a menu can hold entries; to nest deeper, give an item a submenu with NewSubMenu
            // and add to that.
            auto it = b->nodes.find(parentMenu);
            if (it == b->nodes.end() || !it->second.isMenu)
                return UIE_BAD_MENU;
        }
        id = b->nextId++;
        node.parentMenu = parentMenu;
        b->nodes[id] = std::move(node);
        if (parentMenu)
            b->nodes[parentMenu].children.push_back(id);
        panel = b->panel;
    }
    Notify(panel);
    return id;
}

} // namespace

int NewMenu(int menuBar, const std::string& text)
{
    MenuNode node;
    node.isMenu = true;
    node.text = text;
    int id = AddNode(menuBar, 0, std::move(node));
    // Ids start at 1 and errors are negative, so this is the test for success.
    if (id > 0) {
        Lock lock(M().mutex);
        FindBar(menuBar)->top.push_back(id);
    }
    return id;
}

int NewSubMenu(int menuBar, int menuItem)
{
    int owner;
    {
        Lock lock(M().mutex);
        MenuNode* item = FindNode(menuBar, menuItem);
        // The owner has to be an item; a menu cannot open a submenu directly.
        if (!item || item->isMenu)
            return UIE_BAD_MENU;
        owner = item->parentMenu;
    }
    MenuNode node;
    node.isMenu = true;
    int id = AddNode(menuBar, 0, std::move(node));
    if (id > 0) {
        Lock lock(M().mutex);
        MenuBar* b = FindBar(menuBar);
        b->nodes[id].parentMenu = 0;
        // This is the only link to the submenu. Menus does not list it, and MenuEntries passes its
        // id along with the owning item.
        b->nodes[menuItem].subMenu = id;
        (void)owner;
    }
    return id;
}

int NewMenuItem(int menuBar, int menu, const std::string& text, const std::string& callback, void* data)
{
    MenuNode node;
    node.text = text;
    node.data = data;
    // An empty name makes an item without a callback, which CallMenuCallback accepts and answers
    // with UIE_OK. An unknown name is refused before any node is added.
    if (!callback.empty()) {
        Lock lock(M().mutex);
        auto it = M().menuCallbacks.find(callback);
        if (it == M().menuCallbacks.end())
            return UIE_NO_SUCH_CALLBACK;
        node.callbackName = callback;
        node.callback = it->second;
    }
    return AddNode(menuBar, menu, std::move(node));
}

int InsertSeparator(int menuBar, int menu)
{
    MenuNode node;
    node.separator = true;
    return AddNode(menuBar, menu, std::move(node));
}

int DiscardMenuItem(int menuBar, int menuItem)
{
    int panel;
    {
        Lock lock(M().mutex);
        MenuBar* b = FindBar(menuBar);
        if (!b || !b->nodes.count(menuItem))
            return UIE_BAD_MENU;
        // Works for a menu id as well and then takes its entries and their submenus with it.
        EraseNode(*b, menuItem);
        panel = b->panel;
    }
    Notify(panel);
    return UIE_OK;
}

bool MenuItemExists(int menuBar, int menuItem)
{
    Lock lock(M().mutex);
    return FindNode(menuBar, menuItem) != nullptr;
}

int SetMenuBarAttribute(int menuBar, int menuItem, Attr attr, int value)
{
    int panel;
    {
        Lock lock(M().mutex);
        MenuNode* n = FindNode(menuBar, menuItem);
        if (!n)
            return UIE_BAD_MENU;
        // Any nonzero value is stored as 1. Checked and dimmed are the only number attributes a
        // menu item has.
        if (attr == ATTR_CHECKED)
            n->checked = value ? 1 : 0;
        else if (attr == ATTR_DIMMED)
            n->dimmed = value ? 1 : 0;
        else
            return UIE_BAD_ATTRIBUTE;
        // The bar is sure to exist here, since the node was just found in it under the same lock.
        panel = FindBar(menuBar)->panel;
    }
    Notify(panel);
    return UIE_OK;
}

int SetMenuBarAttribute(int menuBar, int menuItem, Attr attr, const std::string& value)
{
    int panel;
    {
        Lock lock(M().mutex);
        MenuNode* n = FindNode(menuBar, menuItem);
        if (!n)
            return UIE_BAD_MENU;
        if (attr != ATTR_ITEM_NAME)
            return UIE_BAD_ATTRIBUTE;
        n->text = value;
        panel = FindBar(menuBar)->panel;
    }
    Notify(panel);
    return UIE_OK;
}

int GetMenuBarAttribute(int menuBar, int menuItem, Attr attr, int& out)
{
    Lock lock(M().mutex);
    MenuNode* n = FindNode(menuBar, menuItem);
    if (!n)
        return UIE_BAD_MENU;
    if (attr == ATTR_CHECKED)
        out = n->checked;
    else if (attr == ATTR_DIMMED)
        out = n->dimmed;
    else
        return UIE_BAD_ATTRIBUTE;
    return UIE_OK;
}

int GetMenuBarAttribute(int menuBar, int menuItem, Attr attr, std::string& out)
{
    Lock lock(M().mutex);
    MenuNode* n = FindNode(menuBar, menuItem);
    if (!n)
        return UIE_BAD_MENU;
    if (attr == ATTR_ITEM_NAME)
        out = n->text;
    else if (attr == ATTR_CALLBACK_NAME)
        out = n->callbackName;
    else
        return UIE_BAD_ATTRIBUTE;
    return UIE_OK;
}

int GetPanelMenuBar(int panel)
{
    Lock lock(M().mutex);
    Panel* p = FindPanel(panel);
    return p ? p->menuBar : UIE_BAD_PANEL;
}

std::vector<int> Menus(int menuBar)
{
    Lock lock(M().mutex);
    MenuBar* b = FindBar(menuBar);
    return b ? b->top : std::vector<int>{};
}

// Returns copies in menu order, so the result stays usable after the lock is gone and the menu has
// changed. An unknown id, or an item instead of a menu, gives an empty list.
std::vector<MenuEntry> MenuEntries(int menuBar, int menu)
{
    Lock lock(M().mutex);
    std::vector<MenuEntry> out;
    MenuNode* m = FindNode(menuBar, menu);
    if (!m || !m->isMenu)
        return out;
    for (int id : m->children) {
        const MenuNode& n = FindBar(menuBar)->nodes[id];
        out.push_back({id, n.text, n.separator, n.checked != 0, n.dimmed != 0, n.subMenu});
    }
    return out;
}

int CallMenuCallback(int menuBar, int menuItem)
{
    MenuCallback fn;
    void* data = nullptr;
    int panel = 0;
    {
        Lock lock(M().mutex);
        MenuNode* n = FindNode(menuBar, menuItem);
        if (!n)
            return UIE_BAD_MENU;
        fn = n->callback;
        data = n->data;
        panel = FindBar(menuBar)->panel;
    }
    // The bar's panel counts as asking, so a message box opened by the menu callback is tied to
    // that panel's window.
    Asking asking(panel);
    if (fn)
        fn(menuBar, menuItem, data, panel);
    return UIE_OK;
}

// --- toolbars ----------------------------------------------------------------------------

int NewToolbar(int panel, int menuBar)
{
    int tb;
    {
        Lock lock(M().mutex);
        Panel* p = FindPanel(panel);
        if (!p)
            return UIE_BAD_PANEL;
        // The items live as controls on this child panel, as wide as its owner at this moment.
        // Being a child, it is discarded with the owner and is out of reach while the owner is
        // hidden.
        int itemPanel = CreatePanel(panel, 0, "", 0, 0, 32, IntAttr(p->attrs, ATTR_WIDTH));
        tb = M().nextToolbar++;
        Toolbar& t = M().toolbars[tb];
        t.panel = panel;
        t.menuBar = menuBar;
        t.itemPanel = itemPanel;
        FindPanel(itemPanel)->attrs[ATTR_VISIBLE] = 1;
        FindPanel(panel)->toolbar = tb;
    }
    Notify(0);
    return tb;
}

int DiscardToolbar(int toolbar)
{
    {
        Lock lock(M().mutex);
        auto it = M().toolbars.find(toolbar);
        if (it == M().toolbars.end())
            return UIE_BAD_TOOLBAR;
        // Cleared only when the panel still points at this toolbar; a newer toolbar's link stays.
        if (Panel* p = FindPanel(it->second.panel); p && p->toolbar == toolbar)
            p->toolbar = 0;
        DiscardPanelLocked(it->second.itemPanel);
        M().toolbars.erase(toolbar);
    }
    Notify(0);
    return UIE_OK;
}

int ToolbarPanel(int toolbar)
{
    Lock lock(M().mutex);
    auto it = M().toolbars.find(toolbar);
    return it == M().toolbars.end() ? UIE_BAD_TOOLBAR : it->second.itemPanel;
}

int ToolbarOf(int panel)
{
    Lock lock(M().mutex);
    Panel* p = FindPanel(panel);
    return p ? p->toolbar : 0;
}

int ToolbarInsertItem(int toolbar, ToolKind kind, const std::string& description,
                      const std::string& imageFile, int menuItem, const std::string& callback, void* data)
{
    int itemPanel, item, menuBar;
    {
        Lock lock(M().mutex);
        auto it = M().toolbars.find(toolbar);
        if (it == M().toolbars.end())
            return UIE_BAD_TOOLBAR;
        itemPanel = it->second.itemPanel;
        menuBar = it->second.menuBar;
        item = ++it->second.count;
        if (menuItem) {
            if (!FindNode(menuBar, menuItem))
                return UIE_BAD_MENU;
            it->second.menuItemOf[item] = menuItem;
        }
    }
    CtrlKind ck = kind == ToolKind::Button ? CtrlKind::Command
        : kind == ToolKind::ToggleButton  ? CtrlKind::Toggle
        : kind == ToolKind::Ring          ? CtrlKind::Ring
        : kind == ToolKind::Picture       ? CtrlKind::Picture
        : kind == ToolKind::Text          ? CtrlKind::TextMsg
                                          : CtrlKind::Decoration;
    // Items stand on a grid of 30 by number, so item 3 starts at 60. A narrower separator does not
    // pull the following items closer.
    int left = (item - 1) * 30;
    // Only a Text item shows its description as a label; for the other kinds it appears as the
    // tooltip set next.
    NewCtrl(itemPanel, ck, item, kind == ToolKind::Text ? description : std::string(), 2, left);
    SetCtrlAttribute(itemPanel, item, ATTR_TOOLTIP, description);
    if (!imageFile.empty())
        SetCtrlAttribute(itemPanel, item, ATTR_IMAGE_FILE, imageFile);
    if (kind == ToolKind::Separator)
        SetCtrlAttribute(itemPanel, item, ATTR_WIDTH, 6);
    // A named callback takes precedence over the menu item: with both given, pressing the button
    // does not run the item by itself.
    if (!callback.empty()) {
        if (int rc = InstallCtrlCallback(itemPanel, item, callback, data); rc < 0)
            return rc;
    } else if (menuItem) {
        // A bound button runs its menu item.
        Lock lock(M().mutex);
        Control* c = FindCtrl(itemPanel, item);
        // Holds ids and no pointers, so the menu item is looked up at each press; once it is
        // discarded, CallMenuCallback returns UIE_BAD_MENU. Events other than a commit are
        // ignored.
        c->callback = [menuBar, menuItem](int, int, int event, void*, int, int) {
            if (event == EVENT_COMMIT)
                CallMenuCallback(menuBar, menuItem);
            return 0;
        };
    }
    return item;
}

// --- timers ------------------------------------------------------------------------------

int SuspendTimerCallbacks()
{
    Lock lock(M().mutex);
    // Stops ProcessTimers altogether. Due times are left alone meanwhile, which is why resuming
    // has to adjust them.
    M().timersSuspended = true;
    return UIE_OK;
}

int ResumeTimerCallbacks()
{
    Lock lock(M().mutex);
    M().timersSuspended = false;
    double now = Timer();
    for (auto& [h, p] : M().panels)
        for (auto& [id, c] : p.controls)
            if (c.kind == CtrlKind::Timer && c.timerDue < now)
                c.timerDue = now;  // due at once, ticking once
    return UIE_OK;
}

// Fires the timers that are due and returns how many it picked. It has to be called regularly,
// because nothing here ticks by itself.
int ProcessTimers()
{
    // Gathered under the lock and fired after it, because a callback may add or discard panels and
    // controls while the maps would otherwise be walked.
    std::vector<std::pair<int, int>> due;
    {
        Lock lock(M().mutex);
        if (M().timersSuspended)
            return 0;
        double now = Timer();
        for (auto& [h, p] : M().panels) {
            for (auto& [id, c] : p.controls) {
                if (c.kind != CtrlKind::Timer || !IntAttr(c.attrs, ATTR_ENABLED) || now < c.timerDue)
                    continue;
                // Counted from now and not from the missed due time, so delays do not pile up
                // ticks: interval 1.0, due at 5.0, handled at 7.3 gives one tick and the next at
                // 8.3. Being set before the callback runs, it also keeps a nested ProcessTimers
                // from firing the same tick again.
                c.timerDue = now + DoubleAttr(c.attrs, ATTR_INTERVAL, 1.0);
                due.emplace_back(h, id);
            }
        }
    }
    // Fire looks each control up again, so a timer discarded by an earlier callback of this round
    // is passed over, though it stays in the returned count.
    for (auto [panel, control] : due)
        Fire(panel, control, EVENT_TIMER_TICK);
    return int(due.size());
}

// --- a person's actions ------------------------------------------------------------------

bool IsAccessible(int panel)
{
    Lock lock(M().mutex);
    return AccessibleLocked(panel);
}

int OperateCommit(int panel, int control)
{
    if (int rc = CheckOperable(panel, control); rc < 0)
        return rc;
    // Noted before the callback runs, so the commit is already queued if the callback itself turns
    // the event loop.
    NoteCommit(panel, control);
    Fire(panel, control, EVENT_COMMIT);
    return UIE_OK;
}

int OperateSetValue(int panel, int control, const Value& value)
{
    if (int rc = CheckOperable(panel, control); rc < 0)
        return rc;
    // A refused value ends here and no event is fired. The stored value may differ from the one
    // given, through clamping for instance, so callbacks should read it from the control.
    if (int rc = SetCtrlVal(panel, control, value); rc < 0)
        return rc;
    // The change event comes before the commit. The callback may discard the control in between;
    // Fire then finds nothing to call the second time.
    Fire(panel, control, EVENT_VAL_CHANGED);
    NoteCommit(panel, control);
    Fire(panel, control, EVENT_COMMIT);
    return UIE_OK;
}

int OperateSetIndex(int panel, int control, int index)
{
    if (int rc = CheckOperable(panel, control); rc < 0)
        return rc;
    // Works for lists only; the events then follow in the same order as for a value.
    if (int rc = SetCtrlIndex(panel, control, index); rc < 0)
        return rc;
    Fire(panel, control, EVENT_VAL_CHANGED);
    NoteCommit(panel, control);
    Fire(panel, control, EVENT_COMMIT);
    return UIE_OK;
}

int OperateRightClick(int panel, int control)
{
    // A dimmed control or an indicator may still be right-clicked, so that one error is let
    // through here, while a missing panel or control is not.
    if (int rc = CheckOperable(panel, control); rc < 0 && rc != UIE_NOT_ACCESSIBLE)
        return rc;
    if (!IsAccessible(panel))
        return UIE_NOT_ACCESSIBLE;
    Fire(panel, control, EVENT_RIGHT_CLICK);
    return UIE_OK;
}

int OperateKey(int panel, int key)
{
    // IsAccessible is false for a missing panel too, so the error is chosen by asking for its
    // existence.
    if (!IsAccessible(panel))
        return PanelExists(panel) ? UIE_NOT_ACCESSIBLE : UIE_BAD_PANEL;
    // The key travels as eventData1. The callback's result is dropped, and the caller learns just
    // that the key was delivered.
    CallPanelCallback(panel, EVENT_KEYPRESS, key, 0);
    return UIE_OK;
}

int OperateClosePanel(int panel)
{
    if (!IsAccessible(panel))
        return PanelExists(panel) ? UIE_NOT_ACCESSIBLE : UIE_BAD_PANEL;
    // Closing is a request: nothing is hidden or discarded here, so a panel without a callback
    // stays as it is.
    CallPanelCallback(panel, EVENT_CLOSE, 0, 0);
    return UIE_OK;
}

int OperateMenu(int menuBar, int menuItem)
{
    {
        Lock lock(M().mutex);
        MenuNode* n = FindNode(menuBar, menuItem);
        // Menus and separators have ids as well but cannot be chosen.
        if (!n || n->isMenu || n->separator)
            return UIE_BAD_MENU;
        // An item is reachable only while its bar's panel is, so a popup in another window blocks
        // the menus too.
        if (n->dimmed || !AccessibleLocked(FindBar(menuBar)->panel))
            return UIE_NOT_ACCESSIBLE;
    }
    return CallMenuCallback(menuBar, menuItem);
}

// --- event loop --------------------------------------------------------------------------

void SetEventPump(std::function<void()> pump)
{
    Lock lock(M().mutex);
    M().pump = std::move(pump);
}

namespace {

// Returns a copy, so the pump runs without the lock and stays alive even if SetEventPump replaces
// it during the call.
std::function<void()> Pump()
{
    Lock lock(M().mutex);
    return M().pump;
}

} // namespace

int RunUserInterface()
{
    auto pump = Pump();
    // With no pump the loop could neither handle events nor wait, so it returns at once.
    if (!pump)
        return -1;
    // A quit asked before the loop started (from a window's own loop on the way here, as the
    // selection panel's Exit under a message box of the start) ends it at its first turn.
    for (;;) {
        {
            Lock lock(M().mutex);
            if (M().quit) {
                // The flag is used up here, so the loop can be run again later. Of several nested
                // loops, the first to see it ends and the others go on.
                M().quit = false;
                return M().quitCode;
            }
        }
        pump();
    }
}

int QuitUserInterface(int code)
{
    Lock lock(M().mutex);
    // Only leaves a note; the loop sees it after the current turn of the pump and any callbacks in
    // it have returned.
    M().quit = true;
    M().quitCode = code;
    return UIE_OK;
}

void ProcessSystemEvents()
{
    if (auto pump = Pump())
        pump();
}

void ProcessDrawEvents()
{
    IModelObserver* observer;
    {
        Lock lock(M().mutex);
        // Taken under the lock but called outside it, as the observer may read the model while
        // painting.
        observer = M().observer;
    }
    if (observer)
        observer->Repaint();
}

// Returns EVENT_COMMIT with the panel and control of the oldest waiting commit, or 0 when there is
// none. With wait set it keeps pumping until one arrives; without it, the pump is turned at most
// once.
int GetUserEvent(int wait, int& panel, int& control)
{
    auto pump = Pump();
    {
        Lock lock(M().mutex);
        // Has to happen before the pump turns, since NoteCommit drops commits while no one is
        // counted as waiting.
        ++M().userEventWaiters;
    }
    int result = 0;
    for (;;) {
        {
            Lock lock(M().mutex);
            if (!M().commits.empty()) {
                panel = M().commits.front().first;
                control = M().commits.front().second;
                M().commits.erase(M().commits.begin());
                result = EVENT_COMMIT;
                break;
            }
            // Without a pump no further events would be handled here, so even a waiting call gives
            // up.
            if (!pump)
                break;
        }
        pump();
        // When the single turn did bring a commit, the loop goes round once more and collects it
        // at the top.
        if (!wait) {
            Lock lock(M().mutex);
            if (M().commits.empty())
                break;
        }
    }
    Lock lock(M().mutex);
    // The last waiter empties the queue, so a later call does not receive commits made before it
    // began. An outer call still waiting keeps them.
    if (--M().userEventWaiters == 0)
        M().commits.clear();
    return result;
}

// --- cursor, monitor, clipboard ----------------------------------------------------------

int SetWaitCursor(int on)
{
    {
        Lock lock(M().mutex);
        M().waitCursor = on ? 1 : 0;
    }
    Notify(0);
    return UIE_OK;
}

int GetWaitCursor()
{
    Lock lock(M().mutex);
    return M().waitCursor;
}

int GetMonitorSize(int panel, int& height, int& width)
{
    IModelObserver* observer;
    {
        Lock lock(M().mutex);
        if (panel && !FindPanel(panel))
            return UIE_BAD_PANEL;
        height = M().monitorHeight;
        width = M().monitorWidth;
        // A size given by SetMonitorSize has priority, so the observer is not asked. Otherwise it
        // may overwrite the model's figures, which stand when there is no observer.
        observer = M().monitorSet ? nullptr : M().observer;
    }
    if (observer)
        observer->MonitorSize(panel, height, width);
    return UIE_OK;
}

void SetMonitorSize(int height, int width)
{
    Lock lock(M().mutex);
    M().monitorHeight = height;
    M().monitorWidth = width;
    M().monitorSet = true;
}

namespace {

// The monitor's step between the places a search for a free place tries.
constexpr int kSearchStep = 8;

// Covering a window that keeps uncovered weighs as much as this many times its area of others.
constexpr long long kKeptWeight = 1LL << 24;

// Moves `panel` as PlacePanelClear does; with `search`, where none of `places` is free, to the
// free place of the monitor nearest the first of them, else to the place of the monitor that
// covers the least (a window that keeps uncovered weighing most), before settling for the least
// covered of `places`.
int PlaceClear(int panel, const std::vector<PanelPlace>& places, const std::vector<int>& others,
               const std::vector<int>& showing, bool search, long long* coveredOut = nullptr)
{
    if (places.empty())
        return -1;
    int screenHeight = 0, screenWidth = 0, height = 0, width = 0;
    GetMonitorSize(0, screenHeight, screenWidth);
    GetPanelAttribute(panel, ATTR_HEIGHT, height);
    GetPanelAttribute(panel, ATTR_WIDTH, width);
    struct Box {
        int top, left, bottom, right;  // bottom and right excluded
        long long weight = 1;
    };
    auto frame = [](int top, int left, int h, int w) {
        return Box{top - kFrameTitleBar, left - kFrameBorder, top + h + kFrameBorder, left + w + kFrameBorder};
    };
    std::vector<Box> shown;
    std::vector<int> all = others;
    all.insert(all.end(), showing.begin(), showing.end());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const int other = all[i];
        int visible = 0, top = 0, left = 0, h = 0, w = 0;
        if (other <= 0 || other == panel || GetPanelAttribute(other, ATTR_VISIBLE, visible) != UIE_OK)
            continue;
        if (!visible && i < others.size())
            continue;
        int grows = 0;
        GetPanelAttribute(other, ATTR_TOP, top);
        GetPanelAttribute(other, ATTR_LEFT, left);
        GetPanelAttribute(other, ATTR_HEIGHT, h);
        GetPanelAttribute(other, ATTR_WIDTH, w);
        GetPanelAttribute(other, ATTR_PLACE_HEIGHT, grows);
        int keep = 0;
        GetPanelAttribute(other, ATTR_KEEP_UNCOVERED, keep);
        Box b = frame(top, left, std::max(h, grows), w);
        // A window shown with this one (a capture with its information panel) is kept as well.
        b.weight = search && (keep || i >= others.size()) ? kKeptWeight : 1;
        shown.push_back(b);
    }
    auto covered = [&](const PanelPlace& p) {
        const Box f = frame(p.top, p.left, height, width);
        long long area = 0;
        for (const Box& o : shown) {
            const int h = std::min(f.bottom, o.bottom) - std::max(f.top, o.top);
            const int w = std::min(f.right, o.right) - std::max(f.left, o.left);
            if (h > 0 && w > 0)
                area += static_cast<long long>(h) * w * o.weight;
        }
        return area;
    };
    // A place inside the monitor is taken as it is (a saved place at the top edge keeps the place
    // its window gives it); one that reaches past an edge is moved in, its frame included. The
    // foot keeps twice the border: window managers draw a thicker edge there than at the sides.
    auto inside = [&](PanelPlace p) {
        if (p.top < 0 || p.left < 0 || p.top + height + 2 * kFrameBorder > screenHeight ||
            p.left + width + kFrameBorder > screenWidth) {
            p.top = std::max(kFrameTitleBar, std::min(p.top, screenHeight - height - 2 * kFrameBorder));
            p.left = std::max(kFrameBorder, std::min(p.left, screenWidth - width - kFrameBorder));
        }
        return p;
    };
    int best = -1;
    long long bestCovered = 0;
    PanelPlace bestPlace;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const PanelPlace p = inside(places[i]);
        const long long area = covered(p);
        if (best < 0 || area < bestCovered) {
            best = int(i);
            bestCovered = area;
            bestPlace = p;
        }
        if (area == 0)
            break;
    }
    if (bestCovered > 0 && search) {
        // The monitor's places that cover the least, the nearest of them to the first place.
        const PanelPlace wanted = inside(places.front());
        long long nearest = -1, least = bestCovered;
        for (int top = kFrameTitleBar; top + height + 2 * kFrameBorder <= screenHeight; top += kSearchStep)
            for (int left = kFrameBorder; left + width + kFrameBorder <= screenWidth; left += kSearchStep) {
                const PanelPlace p{top, left};
                const long long area = covered(p);
                if (area > least)
                    continue;
                const long long dy = top - wanted.top, dx = left - wanted.left, d = dy * dy + dx * dx;
                // One that covers no less than the best of the places given leaves that one.
                if (area < least || (nearest >= 0 && d < nearest)) {
                    least = area;
                    nearest = d;
                    bestPlace = p;
                }
            }
        if (nearest >= 0) {
            best = int(places.size());
            bestCovered = least;
        }
    }
    SetPanelPos(panel, bestPlace.top, bestPlace.left);
    if (coveredOut)
        *coveredOut = bestCovered;
    return best;
}

}  // namespace

int PlacePanelClear(int panel, const std::vector<PanelPlace>& places, const std::vector<int>& others,
                    const std::vector<int>& showing)
{
    return PlaceClear(panel, places, others, showing, false);
}

std::vector<int> ShownPanels()
{
    Lock lock(M().mutex);
    std::vector<int> shown;
    // Child panels are left out, as they move with their window and take up no room of their own
    // on the monitor.
    for (int handle : M().panelOrder)
        if (const Panel* p = FindPanel(handle); p && !p->parent && IntAttr(p->attrs, ATTR_VISIBLE))
            shown.push_back(handle);
    return shown;
}

PanelOpening::PanelOpening(int panel) : m_panel(panel)
{
    Lock lock(M().mutex);
    M().opening.push_back(panel);
}

PanelOpening::~PanelOpening()
{
    Lock lock(M().mutex);
    auto& o = M().opening;
    if (auto it = std::find(o.begin(), o.end(), m_panel); it != o.end())
        o.erase(it);
}

int PlacePanelBesideShown(int panel, int near, const std::vector<PanelPlace>& first, const std::vector<int>& showing)
{
    int parent = 0, visible = 0;
    if (GetPanelAttribute(panel, ATTR_PARENT, parent) != UIE_OK || parent)
        return -1;
    GetPanelAttribute(panel, ATTR_VISIBLE, visible);
    if (visible)
        return -1;  // shown already: where it is, or where the person moved it
    int screenHeight = 0, screenWidth = 0, top = 0, left = 0, height = 0, width = 0;
    GetMonitorSize(0, screenHeight, screenWidth);
    GetPanelAttribute(panel, ATTR_TOP, top);
    GetPanelAttribute(panel, ATTR_LEFT, left);
    GetPanelAttribute(panel, ATTR_HEIGHT, height);
    GetPanelAttribute(panel, ATTR_WIDTH, width);
    std::vector<int> others = ShownPanels();
    others.erase(std::remove(others.begin(), others.end(), panel), others.end());
    // The windows being built to show count as shown.
    std::vector<int> opening;
    {
        Lock lock(M().mutex);
        opening = M().opening;
    }
    std::vector<int> all = showing;
    for (int o : opening)
        if (o != panel && PanelExists(o))
            all.push_back(o);
    if (near > 0) {
        Lock lock(M().mutex);
        near = WindowOf(near);
    } else {
        near = AskingPanel();
    }
    if (near == panel)
        near = 0;
    constexpr int kGap = 6;
    std::vector<PanelPlace> places = first;
    // Right of, left of, under and above another panel, top or left edges in line.
    auto beside = [&](int other) {
        int t = 0, l = 0, h = 0, w = 0, visible = 0, grows = 0;
        if (other <= 0 || other == panel || GetPanelAttribute(other, ATTR_VISIBLE, visible) != UIE_OK)
            return;
        GetPanelAttribute(other, ATTR_TOP, t);
        GetPanelAttribute(other, ATTR_LEFT, l);
        GetPanelAttribute(other, ATTR_HEIGHT, h);
        GetPanelAttribute(other, ATTR_WIDTH, w);
        GetPanelAttribute(other, ATTR_PLACE_HEIGHT, grows);
        h = std::max(h, grows);
        places.push_back({t, l + w + 2 * kFrameBorder + kGap});
        places.push_back({t, l - width - 2 * kFrameBorder - kGap});
        places.push_back({t + h + 2 * kFrameBorder + kFrameTitleBar + kGap, l});
        places.push_back({t - height - 2 * kFrameBorder - kFrameTitleBar - kGap, l});
    };
    if (top == 0 && left == 0) {
        // No place of its own: centred on the panel it belongs to (which it may cover, as a
        // dialog covers the window that waits for it), else on the monitor.
        int t = 0, l = 0, h = screenHeight, w = screenWidth;
        if (near > 0) {
            GetPanelAttribute(near, ATTR_TOP, t);
            GetPanelAttribute(near, ATTR_LEFT, l);
            GetPanelAttribute(near, ATTR_HEIGHT, h);
            GetPanelAttribute(near, ATTR_WIDTH, w);
        }
        const PanelPlace centred{t + (h - height) / 2, l + (w - width) / 2};
        std::vector<int> besideNear = others;
        besideNear.erase(std::remove(besideNear.begin(), besideNear.end(), near), besideNear.end());
        long long covered = 0;
        if (first.empty() && PlaceClear(panel, {centred}, besideNear, all, false, &covered) == 0 && covered == 0)
            return 0;
        places.push_back(centred);
    } else {
        places.push_back({top, left});
    }
    beside(near);
    if (const int active = WindowOf(GetActivePanel()); active != near)
        beside(active);
    for (int other : others)
        if (other != near)
            beside(other);
    for (int other : opening)
        if (other != near && other != panel)
            beside(other);
    places.push_back({kFrameTitleBar, screenWidth});
    places.push_back({screenHeight, screenWidth});
    places.push_back({kFrameTitleBar, 0});
    places.push_back({screenHeight, 0});
    return PlaceClear(panel, places, others, all, true);
}

int ClipboardPutPanelImage(int panel)
{
    IModelObserver* observer;
    {
        Lock lock(M().mutex);
        if (!FindPanel(panel))
            return UIE_BAD_PANEL;
        // Recorded even when there is no observer to make the image, so LastClipboardPanel
        // reflects the request.
        M().lastClipboardPanel = panel;
        observer = M().observer;
    }
    if (observer)
        observer->CopyPanelImage(panel);
    return UIE_OK;
}

int LastClipboardPanel()
{
    Lock lock(M().mutex);
    return M().lastClipboardPanel;
}

// --- message boxes and file selection ----------------------------------------------------

IDialogs* SetDialogs(IDialogs* dialogs)
{
    Lock lock(M().mutex);
    // Hands back the previous dialogs so the caller can restore them later. Passing null returns
    // to the built-in fallback.
    return std::exchange(M().dialogs, dialogs);
}

int AskingPanel()
{
    Lock lock(M().mutex);
    // A panel discarded by its own callback asks no more: the next one out does.
    for (auto it = t_asking.rbegin(); it != t_asking.rend(); ++it)
        if (FindPanel(*it))
            return WindowOf(*it);
    // No callback of a living panel is running on this thread.
    return 0;
}

int GenericMessagePopup(const std::string& title, const std::string& text,
                        const std::vector<std::string>& buttons, int enterButton, int escapeButton)
{
    MessageBoxRequest r{title, text, buttons, enterButton, escapeButton, AskingPanel()};
    // At least one button is needed, both for an answer to exist and for the clamps below, which
    // require 1 <= n.
    if (r.buttons.empty())
        r.buttons.push_back("OK");
    int n = int(r.buttons.size());
    // Buttons are numbered from 1. With three buttons, an escape button of 7 becomes 3 and one of
    // 0 becomes 1.
    r.enterButton = std::clamp(enterButton, 1, n);
    r.escapeButton = std::clamp(escapeButton, 1, n);
    int answer = Dialogs().MessageBox(r);
    // An answer outside the buttons, such as 0 from a dialog that ended without a choice, counts
    // as the escape button.
    return answer >= 1 && answer <= n ? answer : r.escapeButton;
}

int ConfirmPopup(const std::string& title, const std::string& text)
{
    // No is the escape button, so leaving the box without an answer does not confirm.
    return GenericMessagePopup(title, text, {"Yes", "No"}, 1, 2) == 1 ? 1 : 0;
}

std::string WithFilterExtension(const std::string& path, const std::string& filter)
{
    // The filter's first pattern, when it is "*.ext" with a plain extension.
    const std::string first = filter.substr(0, filter.find_first_of("; "));
    // The wildcard test starts behind the "*.", so "*.*" is turned down, as is a bare "*." by its
    // length. The path then stays as it is.
    if (first.size() < 3 || first.compare(0, 2, "*.") != 0 || first.find_first_of("*?[", 2) != std::string::npos)
        return path;
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last part of the path is looked at: "/a.b/report" still gets an extension, while a
    // name that has a dot, or a path ending in a slash, is left alone.
    if (name.empty() || name.find('.') != std::string::npos)
        return path;
    // Drops the star and keeps the dot: with the filter "*.txt; *.csv", "/tmp/report" becomes
    // "/tmp/report.txt".
    return path + first.substr(1);
}

int FileSelectPopup(const FileRequest& request, std::string& path)
{
    std::string chosen;
    // Cancelling and an empty choice are treated alike: the result is 0 and path keeps its old
    // value.
    if (!Dialogs().SelectFile(request, chosen) || chosen.empty())
        return 0;
    // Done before the file is looked for, so the test below concerns the name that will really be
    // written.
    if (request.mode == FILE_SAVE)
        chosen = WithFilterExtension(chosen, request.filter);
    path = chosen;
    if (request.mode == FILE_SAVE) {
        // When saving, 1 says that the file could be opened and would be overwritten, and 2 that
        // it could not, as for a new name. In the other modes the result is 1 without a look at
        // the disk.
        if (std::FILE* f = std::fopen(chosen.c_str(), "rb")) {
            std::fclose(f);
            return 1;
        }
        return 2;
    }
    return 1;
}

int DirSelectPopup(const std::string& title, const std::string& folder, std::string& path)
{
    std::string chosen;
    if (!Dialogs().SelectFolder(title, folder, chosen) || chosen.empty())
        return 0;
    path = chosen;
    return 1;
}

// --- view link ---------------------------------------------------------------------------

void SetModelObserver(IModelObserver* observer)
{
    Lock lock(M().mutex);
    // Not owned, so it has to outlive its use here or be detached by passing null first.
    M().observer = observer;
}

void ResetModel()
{
    Lock lock(M().mutex);
    Model& m = M();
    m.panels.clear();
    m.panelOrder.clear();
    m.bars.clear();
    m.toolbars.clear();
    m.panelResources.clear();
    m.barResources.clear();
    m.ctrlCallbacks.clear();
    m.panelCallbacks.clear();
    m.menuCallbacks.clear();
    m.popups.clear();
    m.activePanel = 0;
    m.opening.clear();
    m.timersSuspended = false;
    m.pump = nullptr;
    m.quit = false;
    m.commits.clear();
    m.userEventWaiters = 0;
    m.waitCursor = 0;
    m.monitorHeight = 1080;
    m.monitorWidth = 1920;
    m.monitorSet = false;
    m.lastClipboardPanel = 0;
    m.dialogs = nullptr;
}

} // namespace cvi
