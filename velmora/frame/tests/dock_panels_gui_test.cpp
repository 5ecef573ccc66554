// The main frame's four docking bars on the simulated unit, with recording
// statistics and memory-analyzer panels: the bars as the frame makes them,
// the Window-menu commands with their enable and check rules, the calls each
// command makes, the refresh after a capture on the window thread, the
// documents handed over as windows switch, and everything hidden when the
// last capture closes.
#include "frame_fixture.h"

#include <QDockWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>

#include "cool_bar.h"
#include "dock_panels.h"
#include "list_split_frame.h"
#include "navigator_dlg.h"
#include "packet_list_dlg.h"
#include "wave_services.h"
#include "wave_split_frame.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace frametest {
namespace {

// Calls of the panels in order; a call from another thread than the window thread is noted.
struct PanelLog {
    // Guards the list and the thread flag, since a panel may be called from the capture thread
    // while the test reads.
    std::mutex mutex;
    std::vector<std::string> calls;
    // Set when the log is built as a member of the fixture, so it holds the thread that runs the
    // test and owns the widgets.
    std::thread::id uiThread = std::this_thread::get_id();
    bool offThread = false;
    void Add(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Once set, the flag stays set: Take empties the calls but leaves it alone, so a single
        // check at the end covers the whole test.
        offThread = offThread || std::this_thread::get_id() != uiThread;
        calls.push_back(call);
    }
    // Hands over the calls since the last Take and leaves the list empty. Tests call it before an
    // action to drop earlier calls and after it to see just what the action caused.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

// Records the calls that rebuild the statistics and computes nothing. GetDocument and
// ForgetDocument are not logged, so reading the document or closing a window leaves no entry in
// the expected sequences.
class FakeStatistics : public QWidget, public IStatisticsPanel {
public:
    FakeStatistics(QWidget* parent, PanelLog& log) : QWidget(parent), m_log(log) {}
    QWidget* Widget() override { return this; }
    // A null document is logged but refused, and the panel keeps the one it had. Only
    // ForgetDocument clears it.
    bool SetDocument(CVelmoraDoc* doc) override
    {
        m_log.Add("stats.SetDocument");
        if (!doc)
            return false;
        m_doc = doc;
        return true;
    }
    CVelmoraDoc* GetDocument() const override { return m_doc; }
    void ForgetDocument(CVelmoraDoc* doc) override
    {
        // Clears the pointer only if it is the document going away; a panel that already shows
        // another one keeps it.
        if (doc == m_doc)
            m_doc = nullptr;
    }
    void BuildColumns() override { m_log.Add("BuildColumns"); }
    void FillChannelRows() override { m_log.Add("FillChannelRows"); }
    void Recalculate() override { m_log.Add("Recalculate"); }

private:
    PanelLog& m_log;
    CVelmoraDoc* m_doc = nullptr;
};

// Records the analyzer's calls and lets a test decide, through collects, whether any bus is found.
// It also calls back into its host, so the frame's reaction to a panel that hides itself is tested
// too.
class FakeMemory : public QWidget, public IMemoryAnalyzerPanel {
public:
    FakeMemory(QWidget* parent, PanelLog& log, IDockPanelHost& host) : QWidget(parent), m_log(log), m_host(host) {}
    QWidget* Widget() override { return this; }
    bool SetDocument(CVelmoraDoc* doc) override
    {
        // Unlike the statistics panel, this one takes null as well and reports success.
        m_log.Add("memory.SetDocument");
        m_doc = doc;
        return true;
    }
    void ForgetDocument(CVelmoraDoc* doc) override
    {
        if (doc == m_doc)
            m_doc = nullptr;
    }
    // The answer decides how the frame goes on: with false it stops here and keeps the bar hidden,
    // with true it builds the groups, refreshes and shows the bar.
    bool CollectBuses() override
    {
        m_log.Add("CollectBuses");
        return collects;
    }
    void BuildGroups() override { m_log.Add("BuildGroups"); }
    void Refresh() override { m_log.Add("Refresh"); }
    void RefreshAfterCapture() override
    {
        // Logged before the host is called, so the entry is there even when the analyzer then
        // hides its own bar.
        m_log.Add("RefreshAfterCapture");
        if (!collects)
            m_host.ShowMemoryAnalyzer(false);  // no bus qualifies any more: the analyzer hides itself
    }
    // Public so that tests can read which document was handed over and also plant a value to see
    // whether a command touches it.
    CVelmoraDoc* m_doc = nullptr;
    bool collects = true;

private:
    PanelLog& m_log;
    IDockPanelHost& m_host;
};

using Calls = std::vector<std::string>;

// Adds recording panels to the main frame fixture. A test first calls MakeFrame, then lets events
// run, empties the log, performs one action and compares the calls.
class DockPanelsTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        // The hook only stores the two factories; the panels come into being when the frame calls
        // them. Until then m_stats and m_memory are null, so tests use them only after MakeFrame.
        m_setupHook = [this](CMainFrameSetup& s) {
            s.makeStatisticsPanel = [this](QWidget* parent) { return m_stats = new FakeStatistics(parent, m_log); };
            s.makeMemoryAnalyzerPanel = [this](QWidget* parent, IDockPanelHost& host) {
                return m_memory = new FakeMemory(parent, m_log, host);
            };
        };
    }
    // An option file with option 12 set to the value; -1: no option file.
    void SetOption12(int value)
    {
        // Starts from fresh options each time, so nothing from an earlier case remains. With -1
        // they stay not loaded, which is how the tests stand for a missing option file.
        m_options = CModelOptions();
        if (value < 0)
            return;
        std::vector<uint8_t> b;
        // Appends the lowest n bytes of a value, low byte first: 28944 is 0x7110, so with n = 2 it
        // adds 10 and then 71.
        auto put = [&b](uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        put(10000, 4);
        put(30000, 4);
        put(28944, 2);
        for (int i = 0; i < 8; ++i)
            put(0, 4);
        // Entry 12, counted from 0, gets the wanted value and the other 49 get 1, so only option
        // 12 differs between the cases.
        for (int i = 0; i < 50; ++i)
            put(i == 12 ? static_cast<uint32_t>(value) : 1, 4);
        // Fills the last 50 entries with 1000 to 1049. The whole image is then 4 + 4 + 2 + 32 +
        // 200 + 200 = 442 bytes.
        for (int i = 0; i < 50; ++i)
            put(1000 + i, 4);
        // A failed ASSERT leaves only this helper, so callers that pass a real value wrap the call
        // in ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(m_options.ReadImage(b.data(), b.size()));
        m_options.SetLoaded(true);
        ASSERT_EQ(m_options.GetOption(12), value);
    }
    // What the menu item of a command shows after the frame's update.
    struct ItemState {
        bool enabled;
        bool checked;
    };
    ItemState Item(unsigned id)
    {
        // Menu states are brought up to date here, so a test can change options or bars and read
        // the item without a further call.
        m_frame->UpdateCommandStates();
        QAction* a = ActionOf(id);
        EXPECT_NE(a, nullptr) << id;
        // A missing action has already failed the expectation above; the fallback avoids using the
        // null pointer and reports the item as disabled and unchecked.
        return a ? ItemState{a->isEnabled(), a->isCheckable() && a->isChecked()} : ItemState{false, false};
    }

    PanelLog m_log;
    // Plain pointers to widgets created with a Qt parent, which deletes them; they must not be
    // used once the frame is gone.
    FakeStatistics* m_stats = nullptr;
    FakeMemory* m_memory = nullptr;
};

// Checks the bars as the frame first makes them, before any document exists, then how the commands
// are offered and the close button of the one bar that is shown.
TEST_F(DockPanelsTest, FourBarsAtTheBottomOnlyTheNavigatorShown)
{
    CMainFrame& f = MakeFrame();
    struct Bar {
        int which;
        const char* title;
        int id;
        bool shown;
        QSize size;
    };
    // Three of the bars share id 123, so a bar is looked up by its constant and never by its id.
    const Bar bars[] = {
        {kStatisticsBar, "STAT. VIEW", 123, false, QSize(400, 200)},
        {kPacketListBar, "BUS Packet List", 123, false, QSize(800, 200)},
        {kMemoryAnalyzerBar, "Memory Analyzer", 456, false, QSize(400, 290)},
        {kNavigatorBar, "Navigator", 123, true, QSize(48, 48)},
    };
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.title);
        CCoolBar* bar = f.GetDockBar(b.which);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->windowTitle().toStdString(), b.title);
        EXPECT_EQ(bar->GetId(), b.id);
        EXPECT_EQ(bar->DefaultSize(), b.size);
        EXPECT_EQ(f.dockWidgetArea(bar), Qt::BottomDockWidgetArea);
        EXPECT_EQ(bar->isVisible(), b.shown);
        EXPECT_EQ(bar->NotifyTarget(), &f);
        EXPECT_NE(bar->Panel(), nullptr);
    }
    EXPECT_EQ(f.GetDockBar(kStatisticsBar)->Panel(), m_stats);
    EXPECT_EQ(f.GetDockBar(kMemoryAnalyzerBar)->Panel(), m_memory);
    EXPECT_EQ(f.GetDockBar(kNavigatorBar)->Panel(), f.GetNavigator());

    // The Window menu lists the four commands; the toolbars carry the packet list and statistics.
    QMenu* window = f.GetWindowMenu();
    ASSERT_NE(window, nullptr);
    std::vector<std::string> texts;
    for (QAction* a : window->actions())
        texts.push_back(a->text().toStdString());
    for (const char* t : {"Navigator", "Memory Analyzer ...", "Bus Packet List...", "Statistics Window..."})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    int onToolbars = 0;
    // Each matching action adds 1, so the total of 2 is taken over all toolbars, whichever of them
    // holds the buttons.
    for (QToolBar* tb : f.findChildren<QToolBar*>())
        for (QAction* a : tb->actions())
            onToolbars += a->data().toUInt() == ID_STATISTICS_WINDOW || a->data().toUInt() == ID_BUS_PACKET_LIST;
    EXPECT_EQ(onToolbars, 2);

    // A click on the navigator bar's close button hides it.
    CCoolBar* nav = f.GetDockBar(kNavigatorBar);
    ASSERT_TRUE(nav->ShowsGripper());
    QWidget* title = nav->titleBarWidget();
    // The button's rectangle is in the bar's coordinates, but the title widget receives the click,
    // so the centre is mapped over. The hit test takes global coordinates, hence the second
    // mapping.
    const QPoint centre = title->mapFrom(nav, nav->CloseButton().Rect().center());
    EXPECT_EQ(nav->OnNcHitTest(title->mapToGlobal(centre)), kCoolHitClose);
    QTest::mouseClick(title, Qt::LeftButton, {}, centre);
    EXPECT_FALSE(f.IsNavigatorVisible());
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

// Walks one frame through a table of situations and compares four menu items in each, then checks
// the check marks that follow the bars.
TEST_F(DockPanelsTest, CommandStatesFollowWindowRunOptionAndBar)
{
    CMainFrame& f = MakeFrame();
    struct Case {
        const char* what;
        bool child;
        bool running;
        int option12;  // -1: no option file
        bool statsShown;
        bool nav, stats, packets, memory;  // enabled
    };
    // The statistics item's check mark tells whether its bar is shown, greyed or not.
    const Case cases[] = {
        {"no capture window", false, false, -1, false, false, false, false, false},
        {"no window, option file", false, false, 1, false, false, false, false, false},
        {"a window", true, false, -1, false, true, true, true, true},
        {"statistics shown", true, false, -1, true, true, true, true, true},
        {"option 12 is 0", true, false, 0, false, true, false, true, true},
        {"option 12 is 0, bar shown", true, false, 0, true, true, false, true, true},
        {"option 12 is 1", true, false, 1, true, true, true, true, true},
        {"running", true, true, -1, false, true, false, false, false},
        {"running, option 12 is 1, shown", true, true, 1, true, true, false, false, false},
    };
    CFrameDocument* doc = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.child && !doc) {
            doc = f.NewDocument();
            ASSERT_NE(doc, nullptr);
            QCoreApplication::processEvents();
        }
        // Options and bar are set before any item is read, because each read updates the menu from
        // the present state.
        ASSERT_NO_FATAL_FAILURE(SetOption12(c.option12));
        // Shows or hides the bar directly and not by the command, so a case can have it shown
        // while the command is greyed.
        f.ShowStatistics(c.statsShown);
        if (c.running) {
            // A repetitive run goes on until it is stopped, so the capture is still running while
            // the items are read.
            f.OnRepetitiveRun();
            ASSERT_TRUE(plat::WaitPumping([&] { return doc->IsRunning(); }, kRunTimeoutMs));
        }
        EXPECT_EQ(Item(ID_NAVIGATOR).enabled, c.nav);
        EXPECT_FALSE(Item(ID_NAVIGATOR).checked) << "the navigator's item has no check mark";
        EXPECT_EQ(Item(ID_STATISTICS_WINDOW).enabled, c.stats);
        EXPECT_EQ(Item(ID_STATISTICS_WINDOW).checked, c.statsShown);
        EXPECT_EQ(Item(ID_BUS_PACKET_LIST).enabled, c.packets);
        EXPECT_EQ(Item(ID_MEMORY_ANALYZER).enabled, c.memory);
        if (c.running) {
            // Stops the run and waits for it, so that the next case and the checks after the loop
            // begin with an idle document.
            f.OnStop();
            ASSERT_TRUE(WaitIdle(*doc));
        }
        if (!c.child) {
            // Chosen by another route, the commands do nothing.
            m_log.Take();
            // The navigator is already shown at the start, so it is compared with its earlier
            // state; the other three bars must simply stay hidden.
            const bool navShown = f.IsNavigatorVisible();
            f.OnNavigator();
            f.OnStatisticsWindow();
            f.OnBusPacketList();
            f.OnMemoryAnalyzer();
            EXPECT_EQ(m_log.Take(), Calls{});
            EXPECT_EQ(f.IsNavigatorVisible(), navShown);
            EXPECT_FALSE(f.IsStatisticsVisible());
            EXPECT_FALSE(f.IsPacketListVisible());
            EXPECT_FALSE(f.IsMemoryAnalyzerVisible());
        }
    }
    // The check marks of the packet list and the analyzer follow their bars.
    SetOption12(-1);
    EXPECT_FALSE(Item(ID_BUS_PACKET_LIST).checked);
    ASSERT_TRUE(f.ExecuteCommand(ID_BUS_PACKET_LIST));
    EXPECT_TRUE(Item(ID_BUS_PACKET_LIST).checked);
    EXPECT_FALSE(Item(ID_MEMORY_ANALYZER).checked);
    ASSERT_TRUE(f.ExecuteCommand(ID_MEMORY_ANALYZER));
    EXPECT_TRUE(Item(ID_MEMORY_ANALYZER).checked);
    // The bar's own close button takes the check mark away.
    CCoolBar* mem = f.GetDockBar(kMemoryAnalyzerBar);
    QWidget* title = mem->titleBarWidget();
    // The click goes through the bar itself and not the command, so the check mark has to be read
    // from the bar's real visibility.
    QTest::mouseClick(title, Qt::LeftButton, {}, title->mapFrom(mem, mem->CloseButton().Rect().center()));
    EXPECT_FALSE(Item(ID_MEMORY_ANALYZER).checked);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

// Follows one panel through two documents: the command rebuilds at each choice, plain updates
// depend on the bar being shown, and activating a window hands over its document.
TEST_F(DockPanelsTest, StatisticsWindowRebuildsEveryTimeAndUpdatesOnlyWhenShown)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* first = f.NewDocument();
    ASSERT_NE(first, nullptr);
    QCoreApplication::processEvents();
    // Opening the document may already have called the panels; those calls are dropped so that the
    // first comparison sees only the command.
    m_log.Take();
    // The order is part of the check: the document comes first, then columns and rows, and the
    // calculation last.
    const Calls rebuild{"stats.SetDocument", "BuildColumns", "FillChannelRows", "Recalculate"};

    ASSERT_TRUE(f.ExecuteCommand(ID_STATISTICS_WINDOW));
    EXPECT_TRUE(f.IsStatisticsVisible());
    EXPECT_EQ(m_log.Take(), rebuild);
    EXPECT_EQ(m_stats->GetDocument(), &first->GetDoc());
    // The second choice still rebuilds before it hides the bar.
    ASSERT_TRUE(f.ExecuteCommand(ID_STATISTICS_WINDOW));
    EXPECT_FALSE(f.IsStatisticsVisible());
    EXPECT_EQ(m_log.Take(), rebuild);

    // Hidden: an update changes nothing, not even the panel's document.
    CFrameDocument* second = f.NewDocument();
    ASSERT_NE(second, nullptr);
    QCoreApplication::processEvents();
    m_log.Take();
    // The panel still holds the first document and its bar is hidden, so passing the second must
    // leave both the log and the panel's document as they were.
    f.UpdateStatistics(&second->GetDoc());
    EXPECT_EQ(m_log.Take(), Calls{});
    EXPECT_EQ(m_stats->GetDocument(), &first->GetDoc());

    // Shown: only another document is taken and recomputed.
    f.ShowStatistics(true);
    // Returns true although nothing is done, because the panel already holds this document. The
    // next call passes the other one and causes the full rebuild.
    EXPECT_TRUE(f.UpdateStatisticsIfOtherDoc(&first->GetDoc()));
    EXPECT_EQ(m_log.Take(), Calls{});
    EXPECT_TRUE(f.UpdateStatisticsIfOtherDoc(&second->GetDoc()));
    EXPECT_EQ(m_log.Take(), rebuild);
    EXPECT_EQ(m_stats->GetDocument(), &second->GetDoc());

    // Activating the first window's waveform hands the shown panel its document.
    f.GetMdiArea()->setActiveSubWindow(f.FindDocumentWindow(first));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_stats->GetDocument(), &first->GetDoc());
    const Calls calls = m_log.Take();
    // Looks for the four calls in a row inside the log, because activating a window also reaches
    // other panels and the log holds more than the rebuild.
    EXPECT_NE(std::search(calls.begin(), calls.end(), rebuild.begin(), rebuild.end()), calls.end());
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

TEST_F(DockPanelsTest, OtherWindowsAndSettingsReachTheShownPanels)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* first = f.NewDocument();
    CFrameDocument* second = f.NewDocument();
    ASSERT_TRUE(first && second);
    QCoreApplication::processEvents();
    f.ShowStatistics(true);
    // Puts the shown panel on the second document, so a later change to the first is visible.
    ASSERT_TRUE(f.UpdateStatisticsIfOtherDoc(&second->GetDoc()));
    m_log.Take();
    const Calls rebuild{"stats.SetDocument", "BuildColumns", "FillChannelRows", "Recalculate"};

    // The first document's listing window: the panels take its document; the statistics
    // are not recomputed for it.
    f.GetMdiArea()->setActiveSubWindow(f.FindDocumentWindow(first));
    QCoreApplication::processEvents();
    // Opens the listing for the active document, which is why the first document's window was
    // activated just before. The cast confirms that the new current window is of the listing kind.
    f.OpenDisplay(1);
    QCoreApplication::processEvents();
    auto* listing = dynamic_cast<CListSplitFrame*>(f.GetMdiArea()->currentSubWindow());
    ASSERT_NE(listing, nullptr);
    // Goes back to the second document first; otherwise the panels would already hold the first
    // one and the switch to the listing would prove nothing.
    f.GetMdiArea()->setActiveSubWindow(f.FindDocumentWindow(second));
    QCoreApplication::processEvents();
    ASSERT_EQ(m_stats->GetDocument(), &second->GetDoc());
    m_log.Take();
    f.GetMdiArea()->setActiveSubWindow(listing);
    QCoreApplication::processEvents();
    const Calls calls = m_log.Take();
    // Here the search must fail: the panel is given the document, as the next line confirms, but
    // the rebuild sequence does not follow.
    EXPECT_EQ(std::search(calls.begin(), calls.end(), rebuild.begin(), rebuild.end()), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "stats.SetDocument"), calls.end());
    EXPECT_EQ(m_stats->GetDocument(), &first->GetDoc());
    EXPECT_EQ(m_memory->m_doc, &first->GetDoc());
    EXPECT_EQ(f.GetPacketList()->GetDocument(), &first->GetDoc());
    EXPECT_EQ(f.GetNavigator()->GetDocument(), &first->GetDoc());
    // In the listing window the navigator's item carries a check mark while its bar is shown.
    f.ShowNavigator(true, false);
    EXPECT_TRUE(Item(ID_NAVIGATOR).enabled);
    EXPECT_TRUE(Item(ID_NAVIGATOR).checked);
    // The command toggles the bar: it was shown just above, so it is now hidden and the check mark
    // goes with it.
    ASSERT_TRUE(f.ExecuteCommand(ID_NAVIGATOR));
    EXPECT_FALSE(f.IsNavigatorVisible());
    EXPECT_FALSE(Item(ID_NAVIGATOR).checked);
    m_log.Take();

    // A settings dialog of a document (through the document host) and a moved bar of the
    // waveform (through its services) recompute the shown panel.
    ASSERT_NE(GetDocumentHost(), nullptr);
    // The two routes are given different documents, second and then first, so each call has to
    // change the panel's document and an unchanged one would be noticed.
    GetDocumentHost()->UpdateStatistics(second->GetDoc());
    EXPECT_EQ(m_log.Take(), rebuild);
    EXPECT_EQ(m_stats->GetDocument(), &second->GetDoc());
    ASSERT_NE(f.WaveServices(), nullptr);
    f.WaveServices()->UpdateStatistics(&first->GetDoc());
    EXPECT_EQ(m_log.Take(), rebuild);
    EXPECT_EQ(m_stats->GetDocument(), &first->GetDoc());
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

// Goes through the command's three outcomes with one document: no bus found, buses found, and bar
// already shown.
TEST_F(DockPanelsTest, MemoryAnalyzerShowsOnlyWithBusesAndHidesWithoutTouchingIt)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_memory->m_doc, &doc->GetDoc()) << "handed over when the window became active";
    m_log.Take();

    // No bus to analyse: the bar stays hidden.
    m_memory->collects = false;
    ASSERT_TRUE(f.ExecuteCommand(ID_MEMORY_ANALYZER));
    EXPECT_FALSE(f.IsMemoryAnalyzerVisible());
    // The sequence ends at CollectBuses: with no bus, neither groups nor a refresh follow.
    EXPECT_EQ(m_log.Take(), (Calls{"memory.SetDocument", "CollectBuses"}));

    m_memory->collects = true;
    ASSERT_TRUE(f.ExecuteCommand(ID_MEMORY_ANALYZER));
    EXPECT_TRUE(f.IsMemoryAnalyzerVisible());
    EXPECT_EQ(m_log.Take(), (Calls{"memory.SetDocument", "CollectBuses", "BuildGroups", "Refresh"}));

    // Shown: the command hides the bar and leaves the analyzer alone.
    m_memory->m_doc = nullptr;
    // The null set just above is a marker: had the command handed the document over again, the
    // pointer would no longer be null afterwards.
    ASSERT_TRUE(f.ExecuteCommand(ID_MEMORY_ANALYZER));
    EXPECT_FALSE(f.IsMemoryAnalyzerVisible());
    EXPECT_EQ(m_log.Take(), Calls{});
    EXPECT_EQ(m_memory->m_doc, nullptr);
    // After a capture a hidden analyzer is not refreshed.
    f.RefreshMemoryAnalyzer();
    EXPECT_EQ(m_log.Take(), Calls{});
}

// Runs two captures with both bars shown, the second with an analyzer that finds no bus, and
// checks the order and the thread of the calls.
TEST_F(DockPanelsTest, AfterEachCaptureTheShownPanelsRefreshOnTheWindowThread)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.ExecuteCommand(ID_STATISTICS_WINDOW));
    ASSERT_TRUE(f.ExecuteCommand(ID_MEMORY_ANALYZER));
    ASSERT_TRUE(f.IsStatisticsVisible() && f.IsMemoryAnalyzerVisible());
    // Both commands have filled the log with their own rebuilds; it is emptied so that the
    // sequence found later can only come from the capture.
    m_log.Take();

    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    // The run can be idle while calls for the window thread still wait in the event queue; this
    // delivers them before the log is read.
    QCoreApplication::processEvents();
    const Calls calls = m_log.Take();
    EXPECT_FALSE(m_log.offThread) << "the capture thread reaches the panels through the window thread";
    // The statistics are rebuilt for the capture's document, then the analyzer refreshes.
    const Calls afterCapture{"stats.SetDocument", "BuildColumns", "FillChannelRows", "Recalculate",
                             "RefreshAfterCapture"};
    // The five calls must follow one another without a gap, but others may come before or after
    // them.
    EXPECT_NE(std::search(calls.begin(), calls.end(), afterCapture.begin(), afterCapture.end()), calls.end())
        << calls.size();
    EXPECT_EQ(m_stats->GetDocument(), &doc->GetDoc());

    // An analyzer that finds no bus after the capture hides its bar.
    m_memory->collects = false;
    QTest::keyClick(&f, Qt::Key_F5);
    ASSERT_TRUE(WaitIdle(*doc));
    QCoreApplication::processEvents();
    // The bar is hidden by the panel's own call to its host during the refresh; the statistics bar
    // beside it must stay.
    EXPECT_FALSE(f.IsMemoryAnalyzerVisible());
    EXPECT_TRUE(f.IsStatisticsVisible());
    EXPECT_FALSE(m_log.offThread);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

// Closes two captures one after the other: the bars must outlast the first closing and go with the
// second, and no panel may keep a document that no longer exists.
TEST_F(DockPanelsTest, ClosingTheLastCaptureHidesEveryBarAndResetsTheNavigator)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* first = f.NewDocument();
    CFrameDocument* second = f.NewDocument();
    ASSERT_TRUE(first && second);
    QCoreApplication::processEvents();
    for (unsigned id : {ID_STATISTICS_WINDOW, ID_MEMORY_ANALYZER, ID_BUS_PACKET_LIST})
        ASSERT_TRUE(f.ExecuteCommand(id)) << id;
    f.ShowNavigator(true, false);
    ASSERT_EQ(m_memory->m_doc, &second->GetDoc());
    auto closeWindow = [&](CFrameDocument* doc) {
        // Taken before closing, so the wait below has a fixed target: 1 for the first window
        // closed and 0 for the second.
        const int left = f.GetDocumentCount() - 1;
        // An unmodified capture closes without the question about saving, so no message box
        // interrupts the closing.
        doc->GetDoc().SetModifiedFlag(false);
        ASSERT_TRUE(f.FindDocumentWindow(doc)->close());
        ASSERT_TRUE(plat::WaitPumping([&] {
            // Qt holds back deferred deletions while events are only pumped from a test and no
            // event loop has been entered, so they are sent by hand; otherwise the count might
            // never drop.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return f.GetDocumentCount() == left;
        }, kRunTimeoutMs));
    };

    // One capture window stays: the bars stay, and none keeps the closed document.
    const CVelmoraDoc* gone = &second->GetDoc();
    // From here on the pointer named gone is only compared as an address and must not be
    // dereferenced, since its document has been closed.
    ASSERT_NO_FATAL_FAILURE(closeWindow(second));
    EXPECT_TRUE(f.IsStatisticsVisible());
    EXPECT_TRUE(f.IsMemoryAnalyzerVisible());
    EXPECT_TRUE(f.IsPacketListVisible());
    EXPECT_TRUE(f.IsNavigatorVisible());
    // Only the closed document is ruled out; which one the panel holds instead is left open.
    EXPECT_NE(m_stats->GetDocument(), gone);
    EXPECT_NE(m_memory->m_doc, gone);

    ASSERT_NO_FATAL_FAILURE(closeWindow(first));
    EXPECT_FALSE(f.IsStatisticsVisible());
    EXPECT_FALSE(f.IsMemoryAnalyzerVisible());
    EXPECT_FALSE(f.IsPacketListVisible());
    EXPECT_FALSE(f.IsNavigatorVisible());
    EXPECT_TRUE(f.GetNavigator()->IsIgnoring()) << "the navigator waits for the next capture";
    // Forgetting the last document leaves the panels with none, so they hold no pointer to a
    // closed capture while they wait for the next.
    EXPECT_EQ(m_stats->GetDocument(), nullptr);
    EXPECT_EQ(m_memory->m_doc, nullptr);
    // Without a capture window the commands are greyed.
    for (unsigned id : {ID_NAVIGATOR, ID_STATISTICS_WINDOW, ID_MEMORY_ANALYZER, ID_BUS_PACKET_LIST})
        EXPECT_FALSE(Item(id).enabled) << id;
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

}  // namespace
}  // namespace frametest
