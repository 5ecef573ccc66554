/*
 * Turns a custom control on a frame panel into a tab control whose pages are child panels of that
 * frame, with one page shown at a time. Conversion creates an entry in a shared map, and loading,
 * attribute calls and queries then look that entry up under one mutex. Each lookup also checks the
 * entry against the panel model, so stale entries disappear on access, without a discard
 * notification. Operating a tab goes through the same attribute path and then notifies the page.
 */
#include "platform/cvi_tab.h"

#include "platform/cvi_panel.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace cvi {
namespace {

struct TabCtrl {
    std::vector<int> pages;
    // 0 means no page has been chosen yet.
    int active = 0;
    std::map<int, int> attributes;  // the other attributes, as given
};

// The tab controls by (frame panel, control). One lock; callbacks run without it.
std::mutex g_mutex;
std::map<std::pair<int, int>, TabCtrl> g_tabs;

int ParentOf(int panel)
{
    int parent = -1;
    return GetPanelAttribute(panel, ATTR_PARENT, parent) < 0 ? -1 : parent;
}

// The entry of a tab control that still stands (its control exists and its pages are the
// frame's children); an entry left by a discarded frame is dropped.
TabCtrl* Find(int panel, int control)
{
    // The caller must hold g_mutex, and the returned pointer may be used only until that lock is
    // released.
    auto it = g_tabs.find({panel, control});
    if (it == g_tabs.end())
        return nullptr;
    bool stands = CtrlExists(panel, control) && GetCtrlKind(panel, control) == CtrlKind::Custom;
    // One missing or reparented page is enough to invalidate the whole entry.
    for (int page : it->second.pages)
        stands = stands && PanelExists(page) && ParentOf(page) == panel;
    if (!stands) {
        g_tabs.erase(it);
        return nullptr;
    }
    return &it->second;
}

// Shows the active page and hides the others.
void ShowActive(const TabCtrl& t)
{
    for (int page : t.pages)
        SetPanelAttribute(page, ATTR_VISIBLE, page == t.active ? 1 : 0);
}

} // namespace

int EasyTab_ConvertFromCanvas(int panel, int canvasControl)
{
    if (!PanelExists(panel))
        return UIE_BAD_PANEL;
    if (!CtrlExists(panel, canvasControl) || GetCtrlKind(panel, canvasControl) != CtrlKind::Custom)
        return UIE_BAD_CONTROL;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Converting the same control again replaces its entry, so its page list and attributes start
    // empty.
    g_tabs[{panel, canvasControl}] = TabCtrl{};
    return canvasControl;
}

int EasyTab_LoadPanels(int panel, int tabControl, int row, const std::vector<int>& resourceIds,
                       std::vector<int>& pages)
{
    (void)row;
    pages.clear();
    int top = 0, left = 0;
    GetCtrlAttribute(panel, tabControl, ATTR_TOP, top);
    GetCtrlAttribute(panel, tabControl, ATTR_LEFT, left);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Rejects a bad control before any panel is built; the pointer is not kept because the
        // lock ends here.
        if (!Find(panel, tabControl))
            return UIE_BAD_CONTROL;
    }
    for (int id : resourceIds) {
        // The builders run without the lock: they may use the model freely.
        int page = LoadPanel(panel, id);
        // A failed load undoes the pages built by this call and returns the loader's code; the
        // entry has not been touched yet.
        if (page < 0) {
            for (int p : pages)
                DiscardPanel(p);
            pages.clear();
            return page;
        }
        SetPanelPos(page, top + kTabStripHeight, left);
        pages.push_back(page);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    // Looked up again because the entry may have changed or gone while the builders ran unlocked.
    TabCtrl* t = Find(panel, tabControl);
    if (!t)
        return UIE_BAD_CONTROL;
    t->pages.insert(t->pages.end(), pages.begin(), pages.end());
    // Only the first load picks a page: loading 5 and 6 activates 5, and loading 7 later leaves 5
    // active.
    if (!t->active && !t->pages.empty())
        t->active = t->pages.front();
    ShowActive(*t);
    return UIE_OK;
}

int EasyTab_SetAttribute(int panel, int tabControl, int attribute, int value)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    TabCtrl* t = Find(panel, tabControl);
    if (!t)
        return UIE_BAD_CONTROL;
    if (attribute == EASYTAB_ATTR_ACTIVE_PANEL) {
        // Only a page of this control can become active, so ShowActive finds a match to show.
        if (std::find(t->pages.begin(), t->pages.end(), value) == t->pages.end())
            return UIE_BAD_VALUE;
        t->active = value;
        ShowActive(*t);
        return UIE_OK;
    }
    t->attributes[attribute] = value;
    return UIE_OK;
}

int EasyTab_GetAttribute(int panel, int tabControl, int attribute, int& value)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    TabCtrl* t = Find(panel, tabControl);
    if (!t)
        return UIE_BAD_CONTROL;
    if (attribute == EASYTAB_ATTR_ACTIVE_PANEL) {
        value = t->active;
        return UIE_OK;
    }
    auto it = t->attributes.find(attribute);
    // An attribute that was never set is an error, and value is left unchanged.
    if (it == t->attributes.end())
        return UIE_BAD_ATTRIBUTE;
    value = it->second;
    return UIE_OK;
}

std::vector<int> TabPages(int panel, int control)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    TabCtrl* t = Find(panel, control);
    return t ? t->pages : std::vector<int>{};
}

bool IsTabCtrl(int panel, int control)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return Find(panel, control) != nullptr;
}

int OperateSelectTab(int panel, int tabControl, int page)
{
    if (!IsAccessible(panel))
        return UIE_NOT_ACCESSIBLE;
    if (int rc = EasyTab_SetAttribute(panel, tabControl, EASYTAB_ATTR_ACTIVE_PANEL, page); rc < 0)
        return rc;
    // The lock was released when EasyTab_SetAttribute returned, so the callback may use the tab
    // functions. It runs even if the page was already active.
    CallPanelCallback(page, EVENT_TAB_CHANGED);
    return UIE_OK;
}

} // namespace cvi
