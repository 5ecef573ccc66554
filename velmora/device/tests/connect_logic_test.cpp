/*
 * Drives the logic of the connect dialog without a window: a recording host takes the place of the
 * dialog, a fake unit library that of the hardware, and the tests fire timers and buttons by
 * calling OnTimer, OnConnect and the like themselves. Each test resets the fake, searches once as
 * start-up would, then calls OnInitDialog, which connects at once, shows the list or starts the
 * search timers. Units are attached in mid-test by resizing the fake's device list. That list is
 * shared by the whole process, so a reset has to come before the objects of a test are built.
 */
#include "connect_logic.h"
#include "fake_hwlib.h"
#include "io_control.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Keeps what the logic asks of its host for later checks. The timer calls do nothing, so time
// passes only when a test calls OnTimer, and running timers are asked of the logic itself.
struct Host : IConnectHost {
    std::vector<std::string> messages;
    std::vector<std::pair<uint16_t, std::string>> fileModels;
    // The exit code starts at -1 so that an exit with code 0 can be told from no exit at all.
    int closed = 0, exitCode = -1, pauses = 0;
    uint16_t appModel = 0;
    void StartTimer(int, int) override {}
    void KillTimer(int) override {}
    void Pause(int) override { ++pauses; }
    void ShowMessage(const std::string& t) override { messages.push_back(t); }
    void CloseDialog() override { ++closed; }
    void ExitProgram(int code) override { exitCode = code; }
    void SetFileModel(uint16_t id, const std::string& name) override { fileModels.emplace_back(id, name); }
    void SetAppModelId(uint16_t id) override { appModel = id; }
};

// The members are built in the order of their declaration, so io and host exist before logic is
// handed both.
struct Fixture {
    // The comma expression resets the fake library before its call table is fetched and io is
    // built. Moving the reset into the constructor body would run it after the members were built.
    explicit Fixture(int units, bool retryOnTimer = false) : io((fakehw::Reset(units), fakehw::Library())),
        logic(io, host, ConnectTimings(), retryOnTimer) {}
    // Search done by start-up before the dialog.
    void PreSearch()
    {
        // With no known unit attached the search returns false and the listing step is skipped, as
        // with Fixture f(0).
        if (io.SearchUnits())
            io.ListConnectableUnits();
    }
    CIoControl io;
    Host host;
    CHardwareConnectLogic logic;
};

} // namespace

TEST(ConnectLogic, OneSelectableUnitClosesAtOnceConnected)
{
    Fixture f(1);
    f.PreSearch();
    f.logic.OnInitDialog();
    EXPECT_TRUE(f.logic.IsClosed());
    EXPECT_EQ(f.io.GetState(), 1);
    EXPECT_EQ(f.io.GetModelId(), 28944);
    // The id comes from the fake's default device and has to reach both the unit-access layer and
    // the program behind the host.
    EXPECT_EQ(f.host.appModel, 28944);
}

TEST(ConnectLogic, SeveralUnitsShowTheListAndConnectNeedsARow)
{
    Fixture f(2);
    f.PreSearch();
    f.logic.OnInitDialog();
    ASSERT_EQ(f.logic.GetShownRows().size(), 2u);
    EXPECT_EQ(f.logic.GetColumnCaptions()[0], "Module No");
    EXPECT_FALSE(f.logic.IsVisible(kConnectRunDemo));
    EXPECT_FALSE(f.logic.IsVisible(kConnectStatus));
    EXPECT_TRUE(f.logic.IsVisible(kConnectConnect));

    // Row -1 means that no row is selected: the user gets a message and the dialog stays open.
    f.logic.OnConnect(-1);
    EXPECT_EQ(f.host.messages, std::vector<std::string>{"Please sel you device."});
    EXPECT_FALSE(f.logic.IsClosed());

    // Row 1 is the second unit. Both attached units are of the known model, so row and device
    // index agree here.
    f.logic.OnConnect(1);
    EXPECT_TRUE(f.logic.IsClosed());
    EXPECT_EQ(f.io.GetState(), 1);
    EXPECT_EQ(f.io.GetDeviceIndex(), 1);
    ASSERT_EQ(f.host.fileModels.size(), 1u);
    EXPECT_EQ(f.host.fileModels[0].second, "KV2900-PC");
}

TEST(ConnectLogic, NoUnitSearchesThenFailsAndOffersDemonstration)
{
    Fixture f(0);
    f.PreSearch();
    f.logic.OnInitDialog();
    EXPECT_EQ(f.logic.GetStatusText(), "Searching Hardware");
    EXPECT_FALSE(f.logic.IsVisible(kConnectExit));
    // Three timers share the search: 0 searches again, 1 ends the search and 2 moves the dots of
    // the status text.
    for (int t = 0; t < 3; ++t)
        EXPECT_TRUE(f.logic.IsTimerRunning(t));
    f.logic.OnTimer(2);
    EXPECT_EQ(f.logic.GetStatusText(), "Searching Hardware.");
    // Timer 0 still finds nothing, so the failure text has to wait for timer 1.
    f.logic.OnTimer(0);
    f.logic.OnTimer(1);
    EXPECT_EQ(f.logic.GetStatusText(), "Hardware Searching failed!");
    EXPECT_TRUE(f.logic.IsVisible(kConnectRunDemo));
    EXPECT_TRUE(f.logic.IsVisible(kConnectRetry));
    EXPECT_FALSE(f.logic.IsVisible(kConnectList));
    EXPECT_FALSE(f.logic.IsTimerRunning(0));

    f.logic.OnRunDemo();
    ASSERT_EQ(f.logic.GetShownRows().size(), 1u);
    // The only row is the default unit used for demonstration, recognisable by its serial of
    // zeros.
    EXPECT_EQ(f.logic.GetShownRows()[0].serial, "000000-0000");
    EXPECT_TRUE(f.logic.IsVisible(kConnectDemo));
    f.logic.OnDemo(-1);
    EXPECT_EQ(f.host.messages.back(), "Please Select Machine!");
    f.logic.OnDemo(0);
    EXPECT_TRUE(f.logic.IsClosed());
    // State -1 is demonstration: the dialog closes although no unit was connected.
    EXPECT_EQ(f.io.GetState(), -1);
    f.logic.OnExit();
    EXPECT_EQ(f.host.exitCode, 0);
}

TEST(ConnectLogic, UnitsFoundDuringTheSearchAreNeverReportedAsFailure)
{
    // Timer 0 finds two units: the list is offered, the search timers stop.
    Fixture f(0);
    f.PreSearch();
    f.logic.OnInitDialog();
    // The first search found none; the two devices added now have the default model id, so timer 0
    // counts both as known.
    fakehw::S().devices.resize(2);
    f.logic.OnTimer(0);
    EXPECT_FALSE(f.logic.IsTimerRunning(1));
    EXPECT_TRUE(f.logic.IsVisible(kConnectList));
    EXPECT_EQ(f.logic.GetShownRows().size(), 2u);
    // Even a late end timer does not show the failure.
    f.logic.OnTimer(1);
    EXPECT_NE(f.logic.GetStatusText(), "Hardware Searching failed!");
    EXPECT_TRUE(f.logic.IsVisible(kConnectConnect));

    // One unit found by timer 0: success text, then connected.
    Fixture g(0);
    // Building g has reset the shared fake library, so the two units attached for f are gone and
    // this search starts from none again.
    g.PreSearch();
    g.logic.OnInitDialog();
    fakehw::S().devices.resize(1);
    g.logic.OnTimer(0);
    EXPECT_EQ(g.logic.GetStatusText(), "Hardware Searching Success.");
    EXPECT_TRUE(g.logic.IsClosed());
    EXPECT_EQ(g.io.GetState(), 1);
}

TEST(ConnectLogic, SixtyFourBitHostRetriesTenTimesBeforeFailing)
{
    Fixture f(0, true);
    f.PreSearch();
    f.logic.OnInitDialog();
    // The start-up search has already logged a "Try"; clearing the log leaves only the searches
    // made by timer 2.
    fakehw::S().calls.clear();
    for (int i = 0; i < 10; ++i) {
        // The timer has to be alive before each of the ten ticks. The tenth one stops it and puts
        // the retry count back to 0, and the failure text still waits for timer 1.
        ASSERT_TRUE(f.logic.IsTimerRunning(2)) << i;
        f.logic.OnTimer(2);
    }
    EXPECT_EQ(fakehw::Count("Try"), 10);
    EXPECT_FALSE(f.logic.IsTimerRunning(2));
    EXPECT_TRUE(f.logic.IsTimerRunning(1));
    EXPECT_EQ(f.logic.GetRetryCount(), 0);
    f.logic.OnTimer(1);
    EXPECT_EQ(f.logic.GetStatusText(), "Hardware Searching failed!");
}

TEST(ConnectLogic, SixtyFourBitRetryConnectsTheOnlyUnitFound)
{
    Fixture f(0, true);
    f.PreSearch();
    f.logic.OnInitDialog();
    // The first tick finds nothing and the second finds the new unit, which shows that a retry
    // does a real search each time.
    f.logic.OnTimer(2);
    fakehw::S().devices.resize(1);
    f.logic.OnTimer(2);
    EXPECT_TRUE(f.logic.IsClosed());
    EXPECT_EQ(f.io.GetState(), 1);
    ASSERT_EQ(f.host.fileModels.size(), 1u);
    EXPECT_EQ(f.host.fileModels[0].first, 28944);
}

TEST(ConnectLogic, ThisHostNeverRetriesOnTheDotsTimer)
{
    // This system has no 32-bit-on-64-bit Windows query, which counts as a host
    // without it: timer 2 only moves the dots, and the search ends on timer 1.
    fakehw::Reset(0);
    // Built without the Fixture, which always passes the retry choice: here the constructor's own
    // defaults decide.
    CIoControl io(fakehw::Library());
    Host host;
    CHardwareConnectLogic logic(io, host);
    if (io.SearchUnits())
        io.ListConnectableUnits();
    logic.OnInitDialog();
    fakehw::S().calls.clear();
    for (int i = 0; i < 10; ++i)
        logic.OnTimer(2);
    EXPECT_EQ(fakehw::Count("Try"), 0) << "no Retry search on timer 2";
    EXPECT_EQ(logic.GetRetryCount(), 0);
    EXPECT_TRUE(logic.IsTimerRunning(2));
    // Ten ticks: the first six give one to six dots, the seventh none, and the eighth to tenth one
    // to three.
    EXPECT_EQ(logic.GetStatusText(), "Searching Hardware...") << "six dots, then from none again";
    logic.OnTimer(1);
    EXPECT_EQ(logic.GetStatusText(), "Hardware Searching failed!");

    // Retry that finds the only unit connects it without naming the option file.
    fakehw::S().devices.resize(1);
    logic.OnRetry();
    EXPECT_TRUE(logic.IsClosed());
    EXPECT_EQ(io.GetState(), 1);
    EXPECT_TRUE(host.fileModels.empty());
}
