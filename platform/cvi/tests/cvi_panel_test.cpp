// The panel model without any widget: what the program's callbacks see and do.
#include "platform/cvi_panel.h"
#include "platform/cvi_time.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace cvi;

namespace {

struct Call {
    int panel, control, event;
    void* data;
};

class PanelModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetModel();
        BindCtrlCallback("Record", [this](int p, int c, int e, void* d, int, int) {
            calls.push_back({p, c, e, d});
            return 0;
        });
    }
    void TearDown() override { ResetModel(); }
    std::vector<Call> calls;
};

TEST_F(PanelModel, ControlsByNumberKeepValuesAndTypedAttributes)
{
    int p = NewPanel(0, "Main", 10, 20, 300, 400);
    ASSERT_GT(p, 0);
    EXPECT_EQ(NewCtrl(p, CtrlKind::Numeric, 7, "Level", 5, 5), 7);
    EXPECT_EQ(NewCtrl(p, CtrlKind::Numeric, 7, "again", 5, 5), UIE_CONTROL_EXISTS);
    NewCtrl(p, CtrlKind::String, 8, "Name", 40, 5);
    NewCtrl(p, CtrlKind::Toggle, 9, "CH1", 70, 5);
    NewCtrl(p, CtrlKind::TextMsg, 3, "date", 90, 5);

    // A numeric control keeps its value inside its range once it has one.
    EXPECT_EQ(SetCtrlVal(p, 7, 123.5), UIE_OK);
    double d = 0;
    GetCtrlVal(p, 7, d);
    EXPECT_EQ(d, 123.5);
    SetCtrlAttribute(p, 7, ATTR_MIN_VALUE, -10.0);
    SetCtrlAttribute(p, 7, ATTR_MAX_VALUE, 10.0);
    GetCtrlVal(p, 7, d);
    EXPECT_EQ(d, 10.0);
    SetCtrlVal(p, 7, -50);
    GetCtrlVal(p, 7, d);
    EXPECT_EQ(d, -10.0);
    EXPECT_EQ(SetCtrlVal(p, 7, "text"), UIE_BAD_VALUE);

    std::string s;
    EXPECT_EQ(SetCtrlVal(p, 8, "Bench"), UIE_OK);
    GetCtrlVal(p, 8, s);
    EXPECT_EQ(s, "Bench");
    EXPECT_EQ(SetCtrlVal(p, 8, 3), UIE_BAD_VALUE);
    int on = 0;
    SetCtrlVal(p, 9, 5);
    GetCtrlVal(p, 9, on);
    EXPECT_EQ(on, 1);
    // A text message shows its label text.
    SetCtrlAttribute(p, 3, ATTR_LABEL_TEXT, std::string("27 FEB 2014"));
    GetCtrlVal(p, 3, s);
    EXPECT_EQ(s, "27 FEB 2014");

    // Attributes have one type each; read-only ones refuse.
    EXPECT_EQ(SetCtrlAttribute(p, 7, ATTR_DIMMED, 1), UIE_OK);
    EXPECT_EQ(SetCtrlAttribute(p, 7, ATTR_DIMMED, 1.0), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(p, 7, ATTR_LABEL_TEXT, 1), UIE_BAD_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(p, 7, ATTR_CALLBACK_NAME, std::string("x")), UIE_BAD_ATTRIBUTE);
    int dimmed = 0;
    GetCtrlAttribute(p, 7, ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);

    // Missing panels and controls.
    EXPECT_EQ(SetCtrlVal(p + 100, 7, 1), UIE_BAD_PANEL);
    EXPECT_EQ(SetCtrlVal(p, 77, 1), UIE_BAD_CONTROL);
    EXPECT_EQ(GetCtrlVal(p, 77, d), UIE_BAD_CONTROL);
    EXPECT_EQ((std::vector<int>{7, 8, 9, 3}), Controls(p));
}

TEST_F(PanelModel, RingValuesDifferFromPositions)
{
    int p = NewPanel(0, "", 0, 0, 100, 100);
    NewCtrl(p, CtrlKind::Ring, 4, "Coupling", 0, 0);
    int index = 5;
    GetCtrlIndex(p, 4, index);
    EXPECT_EQ(index, -1);
    InsertListItem(p, 4, -1, "AC", 10);
    InsertListItem(p, 4, -1, "DC", 20);
    InsertListItem(p, 4, -1, "GND", 5);

    EXPECT_EQ(SetCtrlVal(p, 4, 5), UIE_OK);
    GetCtrlIndex(p, 4, index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(SetCtrlVal(p, 4, 2), UIE_BAD_VALUE);  // a position is no value
    GetCtrlIndex(p, 4, index);
    EXPECT_EQ(index, 2);

    SetCtrlIndex(p, 4, 1);
    int v = 0;
    GetCtrlVal(p, 4, v);
    EXPECT_EQ(v, 20);
    EXPECT_EQ(SetCtrlIndex(p, 4, 3), UIE_INDEX_OUT_OF_RANGE);
    GetIndexFromValue(p, 4, index, Value(10));
    EXPECT_EQ(index, 0);
    Value val;
    GetValueFromIndex(p, 4, 2, val);
    EXPECT_EQ(val.number, 5);
    std::string label;
    GetLabelFromIndex(p, 4, 1, label);
    EXPECT_EQ(label, "DC");

    // An item inserted before the selection keeps the selection on its item.
    InsertListItem(p, 4, 0, "50%", 99);
    GetCtrlIndex(p, 4, index);
    EXPECT_EQ(index, 2);
    GetCtrlVal(p, 4, v);
    EXPECT_EQ(v, 20);
    // Deleting the selected item selects the one that takes its place.
    DeleteListItem(p, 4, 2, 1);
    GetCtrlVal(p, 4, v);
    EXPECT_EQ(v, 5);
    ClearListCtrl(p, 4);
    int n = 9;
    GetNumListItems(p, 4, n);
    GetCtrlIndex(p, 4, index);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(index, -1);

    // A ring of texts.
    NewCtrl(p, CtrlKind::Ring, 5, "", 0, 0);
    InsertListItem(p, 5, -1, "Meas : CH1", "INT1");
    InsertListItem(p, 5, -1, "Meas : CH2", "INT2");
    EXPECT_EQ(SetCtrlVal(p, 5, "INT2"), UIE_OK);
    std::string t;
    GetCtrlVal(p, 5, t);
    EXPECT_EQ(t, "INT2");
}

TEST_F(PanelModel, CallbacksAreBoundByNameAndReplayIsAPlainCall)
{
    int p = NewPanel(0, "", 0, 0, 100, 100);
    NewCtrl(p, CtrlKind::Numeric, 2, "", 0, 0);
    NewCtrl(p, CtrlKind::Command, 3, "Run", 0, 0);
    DisplayPanel(p);
    int tag = 0;
    EXPECT_EQ(InstallCtrlCallback(p, 2, "Unknown"), UIE_NO_SUCH_CALLBACK);
    ASSERT_EQ(InstallCtrlCallback(p, 2, "Record", &tag), UIE_OK);
    InstallCtrlCallback(p, 3, "Record");
    std::string name;
    GetCtrlAttribute(p, 2, ATTR_CALLBACK_NAME, name);
    EXPECT_EQ(name, "Record");

    // Code applies a reaction: set the value, call the callback with the commit event.
    SetCtrlVal(p, 2, 4);
    EXPECT_TRUE(calls.empty());  // setting a value raises no event
    CallCtrlCallback(p, 2, EVENT_COMMIT);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].event, EVENT_COMMIT);
    EXPECT_EQ(calls[0].data, &tag);
    // The replay ignores dimming: it is the program's own call.
    SetCtrlAttribute(p, 2, ATTR_DIMMED, 1);
    CallCtrlCallback(p, 2, EVENT_COMMIT);
    EXPECT_EQ(calls.size(), 2u);

    // A person's change: value changed, then commit; a dimmed control takes none.
    calls.clear();
    EXPECT_EQ(OperateSetValue(p, 2, 9), UIE_NOT_ACCESSIBLE);
    EXPECT_TRUE(calls.empty());
    SetCtrlAttribute(p, 2, ATTR_DIMMED, 0);
    EXPECT_EQ(OperateSetValue(p, 2, 9), UIE_OK);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].event, EVENT_VAL_CHANGED);
    EXPECT_EQ(calls[1].event, EVENT_COMMIT);
    SetCtrlAttribute(p, 3, ATTR_VISIBLE, 0);
    EXPECT_EQ(OperateCommit(p, 3), UIE_NOT_ACCESSIBLE);
    SetCtrlAttribute(p, 3, ATTR_VISIBLE, 1);
    SetCtrlAttribute(p, 3, ATTR_INDICATOR, 1);
    EXPECT_EQ(OperateCommit(p, 3), UIE_NOT_ACCESSIBLE);

    // Panel callbacks get keys and the close event.
    std::vector<int> events;
    BindPanelCallback("PanelCb", [&](int, int e, void*, int d1, int) {
        events.push_back(e * 1000 + d1);
        return 0;
    });
    InstallPanelCallback(p, "PanelCb");
    HidePanel(p);
    EXPECT_EQ(OperateKey(p, 'A'), UIE_NOT_ACCESSIBLE);
    DisplayPanel(p);
    OperateKey(p, 'A');
    OperateClosePanel(p);
    EXPECT_EQ(events, (std::vector<int>{EVENT_KEYPRESS * 1000 + 'A', EVENT_CLOSE * 1000}));
}

TEST_F(PanelModel, PopupsAreModalAndReturnAtOnce)
{
    int main = NewPanel(0, "Main", 0, 0, 100, 100);
    int child = NewPanel(main, "", 0, 0, 50, 50);
    NewCtrl(main, CtrlKind::Command, 2, "", 0, 0);
    NewCtrl(child, CtrlKind::Command, 2, "", 0, 0);
    InstallCtrlCallback(main, 2, "Record");
    DisplayPanel(main);
    DisplayPanel(child);
    int popup = NewPanel(0, "Message", 0, 0, 50, 50);
    int inner = NewPanel(popup, "", 0, 0, 20, 20);
    NewCtrl(popup, CtrlKind::Command, 2, "OK", 0, 0);
    NewCtrl(inner, CtrlKind::Command, 2, "", 0, 0);
    DisplayPanel(inner);

    EXPECT_EQ(RemovePopup(0), UIE_BAD_PANEL);
    EXPECT_EQ(InstallPopup(popup), UIE_OK);  // returns while the popup is up
    EXPECT_EQ(Popups(), std::vector<int>{popup});
    EXPECT_EQ(GetActivePanel(), popup);
    int visible = 0;
    GetPanelAttribute(popup, ATTR_VISIBLE, visible);
    EXPECT_EQ(visible, 1);

    EXPECT_EQ(OperateCommit(main, 2), UIE_NOT_ACCESSIBLE);
    EXPECT_EQ(OperateCommit(child, 2), UIE_NOT_ACCESSIBLE);
    EXPECT_EQ(OperateCommit(popup, 2), UIE_OK);
    EXPECT_EQ(OperateCommit(inner, 2), UIE_OK);
    // The program still drives the window behind.
    EXPECT_EQ(CallCtrlCallback(main, 2, EVENT_COMMIT), 0);
    EXPECT_EQ(calls.size(), 1u);

    int second = NewPanel(0, "", 0, 0, 10, 10);
    NewCtrl(second, CtrlKind::Command, 2, "", 0, 0);
    InstallPopup(second);
    EXPECT_EQ(OperateCommit(popup, 2), UIE_NOT_ACCESSIBLE);  // only the top-most
    RemovePopup(0);
    EXPECT_EQ(Popups(), std::vector<int>{popup});
    EXPECT_TRUE(PanelExists(second));  // removed, not discarded
    InstallPopup(second);
    RemovePopup(1);
    EXPECT_TRUE(Popups().empty());
    EXPECT_EQ(OperateCommit(main, 2), UIE_OK);

    // Discarding a popup takes it off the stack.
    InstallPopup(popup);
    DiscardPanel(popup);
    EXPECT_TRUE(Popups().empty());
    EXPECT_FALSE(PanelExists(inner));
}

TEST_F(PanelModel, PanelsComeFromRegisteredBuildersByNumber)
{
    EXPECT_EQ(LoadPanel(0, 25), UIE_NO_PANEL_RESOURCE);
    int builds = 0;
    RegisterPanelResource(25, [&](int panel) {
        ++builds;
        SetPanelAttribute(panel, ATTR_TITLE, std::string("Start"));
        NewCtrl(panel, CtrlKind::TextMsg, 5, "", 10, 10);
    });
    int a = LoadPanel(0, 25);
    int b = LoadPanel(0, 25);
    ASSERT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(builds, 2);
    int id = 0;
    GetPanelAttribute(a, ATTR_RESOURCE_ID, id);
    EXPECT_EQ(id, 25);
    std::string title;
    GetPanelAttribute(a, ATTR_TITLE, title);
    EXPECT_EQ(title, "Start");
    EXPECT_EQ(LoadPanel(9999, 25), UIE_BAD_PANEL);

    int child = NewPanel(a, "", 0, 0, 10, 10);
    int bar = NewMenuBar(a);
    SetActivePanel(a);
    DiscardPanel(a);
    EXPECT_FALSE(PanelExists(a));
    EXPECT_FALSE(PanelExists(child));
    EXPECT_FALSE(MenuItemExists(bar, 1));
    EXPECT_EQ(GetActivePanel(), 0);
    EXPECT_EQ(DiscardPanel(a), UIE_BAD_PANEL);
    EXPECT_TRUE(PanelExists(b));
}

TEST_F(PanelModel, MenuBarsCheckDimAndRemoveUntilReloaded)
{
    int p = NewPanel(0, "", 0, 0, 100, 100);
    DisplayPanel(p);
    std::vector<int> picked;
    BindMenuCallback("Menu", [&](int, int item, void*, int panel) {
        EXPECT_EQ(panel, p);
        picked.push_back(item);
    });
    EXPECT_EQ(NewMenuItem(NewMenuBar(p), 1, "x", "Nobody"), UIE_NO_SUCH_CALLBACK);
    int file = 0, save = 0, open = 0, modes = 0, scope = 0;
    RegisterMenuBarResource(1, [&](int bar) {
        file = NewMenu(bar, "File");
        save = NewMenuItem(bar, file, "Save", "Menu");
        InsertSeparator(bar, file);
        open = NewMenuItem(bar, file, "Open", "Menu");
        int inst = NewMenu(bar, "Instrument");
        modes = NewMenuItem(bar, inst, "Mode", "");
        int sub = NewSubMenu(bar, modes);
        scope = NewMenuItem(bar, sub, "Oscilloscope", "Menu");
    });
    int bar = LoadMenuBar(p, 1);
    ASSERT_GT(bar, 0);
    EXPECT_EQ(GetPanelMenuBar(p), bar);
    // Numbered in creation order.
    EXPECT_EQ((std::vector<int>{file, save, open}), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(Menus(bar).size(), 2u);
    auto entries = MenuEntries(bar, file);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[1].separator);

    SetMenuBarAttribute(bar, open, ATTR_CHECKED, 1);
    SetMenuBarAttribute(bar, save, ATTR_DIMMED, 1);
    int checked = 0;
    GetMenuBarAttribute(bar, open, ATTR_CHECKED, checked);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(OperateMenu(bar, save), UIE_NOT_ACCESSIBLE);
    EXPECT_EQ(OperateMenu(bar, open), UIE_OK);
    EXPECT_EQ(OperateMenu(bar, scope), UIE_OK);
    EXPECT_EQ(OperateMenu(bar, file), UIE_BAD_MENU);
    EXPECT_EQ(picked, (std::vector<int>{open, scope}));

    // Removed items stay removed; loading the bar again brings them back, same numbers.
    DiscardMenuItem(bar, open);
    DiscardMenuItem(bar, modes);
    EXPECT_FALSE(MenuItemExists(bar, open));
    EXPECT_FALSE(MenuItemExists(bar, scope));  // with its submenu
    EXPECT_EQ(MenuEntries(bar, file).size(), 2u);
    EXPECT_EQ(OperateMenu(bar, open), UIE_BAD_MENU);
    int again = LoadMenuBar(p, 1);
    EXPECT_NE(again, bar);
    EXPECT_FALSE(MenuItemExists(bar, save));  // the old bar is gone
    EXPECT_TRUE(MenuItemExists(again, open));
    EXPECT_TRUE(MenuItemExists(again, scope));
    GetMenuBarAttribute(again, open, ATTR_CHECKED, checked);
    EXPECT_EQ(checked, 0);

    // Behind a popup the menus take nothing.
    int popup = NewPanel(0, "", 0, 0, 10, 10);
    InstallPopup(popup);
    EXPECT_EQ(OperateMenu(again, open), UIE_NOT_ACCESSIBLE);
}

TEST_F(PanelModel, ToolbarItemsAreNumberedInOrderAndRunTheirMenuItems)
{
    int p = NewPanel(0, "", 0, 0, 100, 400);
    DisplayPanel(p);
    int bar = NewMenuBar(p);
    int inst = NewMenu(bar, "Instrument");
    std::vector<int> picked;
    BindMenuCallback("Menu", [&](int, int item, void*, int) { picked.push_back(item); });
    int rec = NewMenuItem(bar, inst, "Recorder", "Menu");
    int tb = NewToolbar(p, bar);
    ASSERT_GT(tb, 0);
    EXPECT_EQ(ToolbarOf(p), tb);
    EXPECT_EQ(ToolbarInsertItem(tb, ToolKind::Button, "Recorder", "bitmap/recorder.bmp", rec), 1);
    EXPECT_EQ(ToolbarInsertItem(tb, ToolKind::Separator, ""), 2);
    EXPECT_EQ(ToolbarInsertItem(tb, ToolKind::Ring, "Reference", "", 0, "Record"), 3);
    EXPECT_EQ(ToolbarInsertItem(tb, ToolKind::Text, "Ethernet"), 4);
    EXPECT_EQ(ToolbarInsertItem(tb, ToolKind::Button, "x", "", 99), UIE_BAD_MENU);
    int tp = ToolbarPanel(tb);
    std::string image;
    GetCtrlAttribute(tp, 1, ATTR_IMAGE_FILE, image);
    EXPECT_EQ(image, "bitmap/recorder.bmp");

    EXPECT_EQ(OperateCommit(tp, 1), UIE_OK);
    EXPECT_EQ(picked, std::vector<int>{rec});
    InsertListItem(tp, 3, -1, "Meas : CH1", 0);
    InsertListItem(tp, 3, -1, "Meas : CH2", 1);
    OperateSetIndex(tp, 3, 1);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().panel, tp);
    EXPECT_EQ(calls.back().control, 3);
    EXPECT_EQ(calls.back().event, EVENT_COMMIT);

    DiscardToolbar(tb);
    EXPECT_FALSE(PanelExists(tp));
    EXPECT_EQ(ToolbarOf(p), 0);
}

TEST_F(PanelModel, TimersTickOnTheReplaceableClockAndSuspend)
{
    FakeClock clock;
    ScopedClock use(clock);
    int p = NewPanel(0, "", 0, 0, 10, 10);
    NewCtrl(p, CtrlKind::Timer, 2, "", 0, 0);
    SetCtrlAttribute(p, 2, ATTR_INTERVAL, 0.5);
    InstallCtrlCallback(p, 2, "Record");

    EXPECT_EQ(ProcessTimers(), 0);
    clock.Advance(0.5);
    EXPECT_EQ(ProcessTimers(), 1);
    EXPECT_EQ(ProcessTimers(), 0);
    EXPECT_EQ(calls.back().event, EVENT_TIMER_TICK);
    clock.Advance(3.0);  // late: one tick, not six
    EXPECT_EQ(ProcessTimers(), 1);

    SuspendTimerCallbacks();
    clock.Advance(2.0);
    EXPECT_EQ(ProcessTimers(), 0);
    ResumeTimerCallbacks();
    EXPECT_EQ(ProcessTimers(), 1);
    EXPECT_EQ(ProcessTimers(), 0);

    SetCtrlAttribute(p, 2, ATTR_ENABLED, 0);
    clock.Advance(5.0);
    EXPECT_EQ(ProcessTimers(), 0);
    SetCtrlAttribute(p, 2, ATTR_ENABLED, 1);
    clock.Advance(0.4);
    EXPECT_EQ(ProcessTimers(), 0);
    clock.Advance(0.1);
    EXPECT_EQ(ProcessTimers(), 1);
    DiscardPanel(p);
    clock.Advance(5.0);
    EXPECT_EQ(ProcessTimers(), 0);
}

TEST_F(PanelModel, GetUserEventWaitsForTheNextCommit)
{
    int p = NewPanel(0, "Language", 0, 0, 100, 100);
    DisplayPanel(p);
    for (int c = 2; c <= 6; ++c)
        NewCtrl(p, CtrlKind::Command, c, "", 0, 0);
    int panel = 0, control = 0;
    EXPECT_EQ(GetUserEvent(1, panel, control), 0);  // nothing can happen without a pump

    // A commit made while nobody waits is not kept for a later wait.
    OperateCommit(p, 6);
    int turns = 0;
    SetEventPump([&] {
        if (++turns == 3)
            OperateCommit(p, 4);
    });
    EXPECT_EQ(GetUserEvent(1, panel, control), EVENT_COMMIT);
    EXPECT_EQ(panel, p);
    EXPECT_EQ(control, 4);
    EXPECT_EQ(turns, 3);

    turns = 10;
    EXPECT_EQ(GetUserEvent(0, panel, control), 0);  // no wait: one turn of the pump

    // The user-interface loop runs the pump until quit.
    turns = 0;
    SetEventPump([&] {
        if (++turns == 5)
            QuitUserInterface(7);
    });
    EXPECT_EQ(RunUserInterface(), 7);
    EXPECT_EQ(turns, 5);
    SetEventPump(nullptr);
    EXPECT_EQ(RunUserInterface(), -1);
}

class ScriptedDialogs : public IDialogs {
public:
    int MessageBox(const MessageBoxRequest& r) override
    {
        last = r;
        return answer == 0 ? r.enterButton : answer < 0 ? r.escapeButton : answer;
    }
    bool SelectFile(const FileRequest& r, std::string& path) override
    {
        lastFile = r;
        path = filePath;
        return !filePath.empty();
    }
    bool SelectFolder(const std::string&, const std::string&, std::string& path) override
    {
        path = filePath;
        return !filePath.empty();
    }
    MessageBoxRequest last;
    FileRequest lastFile;
    int answer = 0;  // 0 Enter, -1 Escape, else the button
    std::string filePath;
};

TEST_F(PanelModel, MessageBoxesAndSelectionsGoThroughTheDialogs)
{
    // Without dialogs: a message answers its Escape button, a selection is cancelled.
    EXPECT_EQ(GenericMessagePopup("Exit", "Quit?", {"Exit", "Cancel", "New"}, 1, 2), 2);
    std::string path = "kept";
    EXPECT_EQ(FileSelectPopup(FileRequest{}, path), 0);
    EXPECT_EQ(path, "kept");

    ScriptedDialogs d;
    SetDialogs(&d);
    struct Case {
        int answer, enter, escape, expect;
    } cases[] = {
        {0, 1, 2, 1}, {-1, 1, 2, 2}, {3, 1, 2, 3}, {0, 3, 2, 3}, {-1, 1, 3, 3},
        {0, 9, 0, 3},  // Enter and Escape buttons out of range are held to the buttons
        {7, 1, 2, 2},  // an answer that is no button counts as Escape
    };
    for (const Case& c : cases) {
        d.answer = c.answer;
        EXPECT_EQ(GenericMessagePopup("T", "x", {"Exit", "Cancel", "New connection"}, c.enter, c.escape), c.expect)
            << c.answer << " " << c.enter << " " << c.escape;
    }
    EXPECT_EQ(d.last.buttons.size(), 3u);
    d.answer = 0;
    EXPECT_EQ(ConfirmPopup("Q", "sure?"), 1);
    d.answer = -1;
    EXPECT_EQ(ConfirmPopup("Q", "sure?"), 0);
    EXPECT_EQ(d.last.buttons.size(), 2u);

    std::string existing = testing::TempDir() + "cvi_panel_exists.CFG";
    if (std::FILE* f = std::fopen(existing.c_str(), "wb"))
        std::fclose(f);
    d.filePath = existing;
    FileRequest save{"Save", "/tmp", "a.CFG", "*.CFG", FILE_SAVE};
    EXPECT_EQ(FileSelectPopup(save, path), 1);
    EXPECT_EQ(path, existing);
    EXPECT_EQ(d.lastFile.filter, "*.CFG");
    d.filePath = testing::TempDir() + "cvi_panel_new.CFG";
    std::remove(d.filePath.c_str());
    EXPECT_EQ(FileSelectPopup(save, path), 2);
    EXPECT_EQ(DirSelectPopup("Folder", "/tmp", path), 1);
    d.filePath.clear();
    EXPECT_EQ(DirSelectPopup("Folder", "/tmp", path), 0);
    std::remove(existing.c_str());
    SetDialogs(nullptr);
}

// A message or a file chooser belongs to the top-level panel whose callback asks it: a control
// of a panel inside another asks for its window, a menu for its bar's panel, a panel callback for
// its panel, a callback run from another's for itself until it returns; a panel discarded by its
// own callback hands over to the one outside; outside any callback nobody asks.
TEST_F(PanelModel, AMessageBelongsToThePanelWhoseCallbackAsksIt)
{
    ScriptedDialogs d;
    SetDialogs(&d);
    const int main = NewPanel(0, "Main", 30, 5, 300, 500);
    const int control = NewPanel(main, "Control", 0, 0, 300, 500);
    const int exportPanel = NewPanel(0, "Export", 40, 600, 200, 300);
    for (int p : {main, control, exportPanel})
        DisplayPanel(p);
    std::vector<int> asked;
    auto ask = [&] {
        GenericMessagePopup("Sheet", "Sheet already exists!", {"Yes", "No"}, 1, 2);
        asked.push_back(d.last.panel);
    };
    BindCtrlCallback("Ask", [&](int, int, int, void*, int, int) {
        ask();
        return 0;
    });
    BindCtrlCallback("AskAroundExport", [&](int, int, int, void*, int, int) {
        ask();
        OperateCommit(exportPanel, 1);
        ask();
        return 0;
    });
    int doomed = 0;
    BindCtrlCallback("CloseThenAsk", [&](int, int, int, void*, int, int) {
        DiscardPanel(doomed);
        ask();
        return 0;
    });
    BindPanelCallback("PanelAsks", [&](int, int, void*, int, int) {
        ask();
        return 0;
    });
    BindMenuCallback("MenuAsks", [&](int, int, void*, int) { ask(); });
    NewCtrl(exportPanel, CtrlKind::Command, 1, "Export", 10, 10);
    InstallCtrlCallback(exportPanel, 1, "Ask");
    NewCtrl(control, CtrlKind::Command, 2, "CAPTURE", 10, 10);
    InstallCtrlCallback(control, 2, "AskAroundExport");
    InstallPanelCallback(exportPanel, "PanelAsks");
    const int bar = NewMenuBar(main);
    const int file = NewMenu(bar, "File");
    const int item = NewMenuItem(bar, file, "Recall", "MenuAsks");
    SetActivePanel(main);  // the main window keeps the input throughout

    ask();
    OperateCommit(exportPanel, 1);
    CallPanelCallback(exportPanel, EVENT_CLOSE);
    OperateMenu(bar, item);
    OperateCommit(control, 2);
    EXPECT_EQ(asked, (std::vector<int>{0, exportPanel, exportPanel, main, main, exportPanel, main}));

    doomed = NewPanel(0, "Doomed", 300, 600, 100, 100);
    NewCtrl(doomed, CtrlKind::Command, 3, "Close", 10, 10);
    InstallCtrlCallback(doomed, 3, "CloseThenAsk");
    asked.clear();
    DisplayPanel(doomed);
    CallCtrlCallback(doomed, 3, EVENT_COMMIT);
    EXPECT_EQ(asked, std::vector<int>{0});
    SetDialogs(nullptr);
}

// A panel about to be shown opens where its frame (title bar and border as a window manager
// draws them) covers no shown top-level panel: its own place when free, else beside the panel it
// belongs to, else any free place of the monitor nearest its own; the least covered place only
// where the monitor has none. A dialog without a place of its own opens centred on its window
// unless it would cover another there. A panel that grows while shown keeps its full height free.
// Shown panels and panels inside another stay where they are.
TEST_F(PanelModel, APanelOpensWhereItCoversNoShownPanel)
{
    SetMonitorSize(1000, 1600);
    struct Box {
        int top, left, height, width, grows = 0;
    };
    struct Case {
        const char* what;
        std::vector<Box> shown;  // the first is the panel the new one belongs to
        Box opening;
        bool clear;  // placed clear of every shown panel
        PanelPlace expected;  // {-1, -1}: any clear place
    } const cases[] = {
        {"its own place free", {{30, 5, 400, 600}}, {100, 700, 200, 300}, true, {100, 700}},
        {"its own place over the main window", {{30, 5, 400, 600}}, {100, 100, 200, 300}, true, {30, 619}},
        {"a dialog without a place: centred on its window", {{300, 500, 400, 600}}, {0, 0, 100, 200}, false, {450, 700}},
        {"a dialog whose centre lies on another window",
         {{300, 500, 400, 600}, {420, 650, 100, 300}},
         {0, 0, 100, 200}, true, {-1, -1}},
        {"the places beside taken: a free corner elsewhere",
         {{30, 5, 600, 1590}, {700, 5, 200, 1000}},
         {650, 100, 250, 500}, true, {-1, -1}},
        {"the main window's full height kept free", {{30, 5, 300, 600, 500}}, {380, 5, 200, 300}, true, {-1, -1}},
        {"no room anywhere", {{30, 5, 900, 1590}}, {100, 100, 200, 300}, false, {-1, -1}},
    };
    for (const Case& c : cases) {
        ResetModel();
        SetMonitorSize(1000, 1600);
        std::vector<int> shown;
        for (const Box& b : c.shown) {
            shown.push_back(NewPanel(0, "", b.top, b.left, b.height, b.width));
            SetPanelAttribute(shown.back(), ATTR_PLACE_HEIGHT, b.grows);
            DisplayPanel(shown.back());
        }
        const int p = NewPanel(0, "", c.opening.top, c.opening.left, c.opening.height, c.opening.width);
        EXPECT_GE(PlacePanelBesideShown(p, shown.front()), 0) << c.what;
        int top = 0, left = 0;
        GetPanelAttribute(p, ATTR_TOP, top);
        GetPanelAttribute(p, ATTR_LEFT, left);
        if (c.expected.top >= 0) {
            EXPECT_EQ(top, c.expected.top) << c.what;
            EXPECT_EQ(left, c.expected.left) << c.what;
        }
        // Frames: a 30 px title bar above, a 4 px border round the rest.
        auto overlaps = [&](const Box& b) {
            const int h = std::max(b.height, b.grows);
            return top - 30 < b.top + h + 4 && b.top - 30 < top + c.opening.height + 4 &&
                   left - 4 < b.left + b.width + 4 && b.left - 4 < left + c.opening.width + 4;
        };
        bool clear = top - 30 >= 0 && left - 4 >= 0 && top + c.opening.height + 4 <= 1000 &&
                     left + c.opening.width + 4 <= 1600;
        for (const Box& b : c.shown)
            clear = clear && !overlaps(b);
        EXPECT_EQ(clear, c.clear) << c.what << ": placed at " << left << "," << top;
    }
    // Shown already, or inside another: left where it is.
    ResetModel();
    const int main = NewPanel(0, "", 30, 5, 400, 600);
    DisplayPanel(main);
    const int over = NewPanel(0, "", 100, 100, 200, 300);
    DisplayPanel(over);
    const int inside = NewPanel(main, "", 10, 10, 50, 50);
    EXPECT_EQ(PlacePanelBesideShown(over, main), -1);
    EXPECT_EQ(PlacePanelBesideShown(inside, main), -1);
    int top = 0, left = 0;
    GetPanelAttribute(over, ATTR_TOP, top);
    GetPanelAttribute(over, ATTR_LEFT, left);
    EXPECT_EQ(top, 100);
    EXPECT_EQ(left, 100);
    GetPanelAttribute(inside, ATTR_TOP, top);
    EXPECT_EQ(top, 10);
    EXPECT_EQ(ShownPanels(), (std::vector<int>{main, over}));
}

TEST_F(PanelModel, SavedNamesWithoutAnExtensionGetTheFiltersFirst)
{
    struct Case {
        const char* path;
        const char* filter;
        const char* expect;
    } const cases[] = {
        {"/d/trace1", "*.TRC", "/d/trace1.TRC"},
        {"/d/trace2.TRC", "*.TRC", "/d/trace2.TRC"},
        {"/d/old.trc", "*.TRC", "/d/old.trc"},       // an extension typed stays, whatever its case
        {"/d.v2/setup1", "*.CFG", "/d.v2/setup1.CFG"},  // a dotted folder is no extension
        {"/d/page", "*.pdf;*.PDF", "/d/page.pdf"},
        {"/d/any", "*.*", "/d/any"},                 // no single extension to add
        {"/d/any", "", "/d/any"},
        {"/d/", "*.CFG", "/d/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithFilterExtension(c.path, c.filter), c.expect) << c.path << " " << c.filter;
    ScriptedDialogs d;
    SetDialogs(&d);
    d.filePath = testing::TempDir() + "cvi_panel_plain";
    std::remove((d.filePath + ".CFG").c_str());
    std::string path;
    EXPECT_EQ(FileSelectPopup(FileRequest{"Save", "/tmp", "", "*.CFG", FILE_SAVE}, path), 2);
    EXPECT_EQ(path, d.filePath + ".CFG");
    EXPECT_EQ(FileSelectPopup(FileRequest{"Open", "/tmp", "", "*.CFG", FILE_LOAD}, path), 1);
    EXPECT_EQ(path, d.filePath);  // opening takes the name as chosen
    SetDialogs(nullptr);
}

TEST_F(PanelModel, CursorMonitorAndClipboardWithoutAView)
{
    SetWaitCursor(1);
    EXPECT_EQ(GetWaitCursor(), 1);
    SetWaitCursor(0);
    EXPECT_EQ(GetWaitCursor(), 0);
    int p = NewPanel(0, "", 0, 0, 10, 10);
    SetMonitorSize(768, 1024);
    int h = 0, w = 0;
    GetMonitorSize(p, h, w);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(ClipboardPutPanelImage(p + 50), UIE_BAD_PANEL);
    ClipboardPutPanelImage(p);
    EXPECT_EQ(LastClipboardPanel(), p);
}

TEST_F(PanelModel, AWorkerWritesTheModelWhileTheUiThreadReadsIt)
{
    int p = NewPanel(0, "", 0, 0, 10, 10);
    NewCtrl(p, CtrlKind::Numeric, 2, "", 0, 0);
    NewCtrl(p, CtrlKind::Ring, 3, "", 0, 0);
    std::thread worker([p] {
        for (int i = 0; i < 2000; ++i) {
            SetCtrlVal(p, 2, i);
            ClearListCtrl(p, 3);
            InsertListItem(p, 3, -1, "a", i);
        }
    });
    int last = -1, bad = 0;
    for (int i = 0; i < 2000; ++i) {
        int v = 0, n = 0;
        GetCtrlVal(p, 2, v);
        GetNumListItems(p, 3, n);
        if (v < last || n > 1)
            ++bad;
        last = v;
    }
    worker.join();
    EXPECT_EQ(bad, 0);
    int v = 0;
    GetCtrlVal(p, 2, v);
    EXPECT_EQ(v, 1999);
}

} // namespace
