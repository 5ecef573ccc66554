// The oscilloscope host against the test scope library, copied as "DSO.so"
// into a temporary program folder.
#include "dso_host.h"
#include "fake_scope_script.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using velmora::CDsoHostState;
using velmora::decoding::CDsoModuleHost;

namespace {

// Each test calls Open() to build a host over m_state, then steers the loaded library through
// Script() and checks the host's answers, the arrays in m_state, the call log and the collected
// messages. Script() and Log() go through the host's library handle, so they need a bound host
// whose library exports the script.
class DsoHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test processes running at the same time out of
        // each other's folders.
        m_dir = fs::temp_directory_path() /
                ("velmora_dso_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended early may have left a folder of the same name; an old DSO.so in it
        // would spoil the test that expects none.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // The host goes before the folder, while its library file and m_state still exist.
        m_host.reset();
        fs::remove_all(m_dir);
    }
    // Binds a host to the folder, with the given library placed as "DSO.so" (none: empty).
    CDsoModuleHost& Open(const char* library = FAKE_SCOPE_LIBRARY)
    {
        if (library)
            fs::copy_file(library, m_dir / "DSO.so", fs::copy_options::overwrite_existing);
        // The state gets its creation values before the host is built on it; the colour test
        // relies on them.
        CDsoModuleHost::ApplyCreationValues(m_state);
        // Messages are collected in m_messages instead of being shown, so tests can check both
        // their text and their number.
        m_host = std::make_unique<CDsoModuleHost>(m_state, m_dir.string(),
            [this](const std::string& text) { m_messages.push_back(text); });
        return *m_host;
    }
    FakeScopeScript& Script()
    {
        // Looked up through the host's own handle, so the script is the one inside the very
        // library copy the host calls.
        auto get = reinterpret_cast<FakeScopeScriptFn>(dlsym(m_host->GetLibraryHandle(), "FakeScopeScriptGet"));
        return *get();
    }
    // Cut by logLength, so the log compares directly with a short string such as "AQ".
    std::string Log() { return std::string(Script().log, size_t(Script().logLength)); }
    void EnableAll()
    {
        // A read-out fetches waveforms for enabled channels only, so a test that expects data
        // enables them first.
        for (int i = 0; i < 4; ++i)
            m_host->SetChannelEnabled(i, true);
    }

    fs::path m_dir;
    CDsoHostState m_state;
    std::unique_ptr<CDsoModuleHost> m_host;
    std::vector<std::string> m_messages;
};

TEST_F(DsoHostTest, WithoutTheLibraryFourDisabledChannelsOf2500PointsAndNothingToShow)
{
    CDsoModuleHost& h = Open(nullptr);
    EXPECT_FALSE(h.IsBound());
    EXPECT_FALSE(h.HasVisibleChannel());
    EXPECT_EQ(h.GetVisibleChannelCount(), 0);
    EXPECT_EQ(h.GetRecordLength(), 2500);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m_state.m_channels[size_t(i)].m_samplesA.size(), 2500u);
        EXPECT_EQ(m_state.m_channels[size_t(i)].m_strName, "DSO_CH" + std::to_string(i + 1));
        EXPECT_FALSE(h.IsChannelEnabled(i));
    }
    EXPECT_FALSE(h.ArmScope());
    EXPECT_FALSE(h.ReadCapture());
    EXPECT_FALSE(h.IsConnected());
    // The analog rows still show once a channel is chosen.
    h.SetChannelEnabled(2, true);
    EXPECT_TRUE(h.HasVisibleChannel());
    EXPECT_EQ(h.GetShownHeight(), 80);
}

TEST_F(DsoHostTest, ALibraryWithoutTheExportIsFreedAtOnce)
{
    CDsoModuleHost& h = Open(FAKE_SCOPE_NOEXPORT_LIBRARY);
    EXPECT_FALSE(h.IsBound());
    EXPECT_EQ(h.GetLibraryHandle(), nullptr);
    EXPECT_FALSE(h.LoadDsoModule(m_dir.string()));
    // RTLD_NOLOAD loads nothing and returns a handle only if the library is already in the
    // process, so null proves that the host closed it.
    EXPECT_EQ(dlopen((m_dir / "DSO.so").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(DsoHostTest, CreationColoursAndGridLabelsFollowTheScale)
{
    CDsoModuleHost& h = Open();
    ASSERT_TRUE(h.IsBound());
    EXPECT_EQ(h.GetChannelColor(0), 0x0000FFFFu);
    EXPECT_EQ(h.GetChannelColor(1), 0x00FFFF00u);
    EXPECT_EQ(h.GetChannelColor(2), 0x0000FF00u);
    EXPECT_EQ(h.GetChannelColor(3), 0x00FF00FFu);
    // The expected labels fit (40 - row) * (scale / 10) in whole numbers. Scale 2000 gives steps
    // of 200, so 8000 at row 0, 7800 at row 1, 0 at row 40 and -8000 at row 80. Scales 5 and 2
    // give a step of 0, so all their labels are 0.
    struct Case { int scale, top, step; } cases[] = {{2000, 8000, 200}, {5, 0, 0}, {2, 0, 0}, {3000, 12000, 300}};
    for (const Case& c : cases) {
        h.SetChannelScale(1, c.scale);
        EXPECT_EQ(h.GetGridLabel(1, 0), c.top) << c.scale;
        EXPECT_EQ(h.GetGridLabel(1, 40), 0) << c.scale;
        EXPECT_EQ(h.GetGridLabel(1, 80), -c.top) << c.scale;
        EXPECT_EQ(h.GetGridLabel(1, 1), c.top - c.step) << c.scale;
    }
}

TEST_F(DsoHostTest, ArmingAsksForOneSingleAcquisitionOnlyWhenConnected)
{
    CDsoModuleHost& h = Open();
    EXPECT_TRUE(h.ArmScope());
    // Capital letters in this order mean run state 1 was requested first and acquire state 2 after
    // it.
    EXPECT_EQ(Log(), "AQ");
    Script().connected = 0;
    EXPECT_FALSE(h.ArmScope());
    // The log has not grown: without a connection neither of the two calls reaches the scope.
    EXPECT_EQ(Log(), "AQ");
}

TEST_F(DsoHostTest, ATwoChannelScopeReadsChannelsOneAndTwoAndLeavesThreeAndFourInvalid)
{
    CDsoModuleHost& h = Open();
    Script().channelCount = 2;
    EnableAll();
    h.SetSampleRate(100000000);   // 10 ns per analyzer sample
    ASSERT_TRUE(h.ReadCapture());
    // All four channels are enabled, yet only the two the scope reports are read.
    EXPECT_EQ(Log(), "W1W2");
    EXPECT_TRUE(h.IsChannelValid(0));
    EXPECT_TRUE(h.IsChannelValid(1));
    EXPECT_FALSE(h.IsChannelValid(2));
    EXPECT_FALSE(h.IsChannelValid(3));
    // Level: trigger level plus the offset of the channels the scope has.
    EXPECT_EQ(h.GetChannelLevel(0), 101);
    EXPECT_EQ(h.GetChannelLevel(1), 102);
    // The script holds an offset of 3 for this channel, but the scope has only two channels, so
    // the bare trigger level of 100 remains.
    EXPECT_EQ(h.GetChannelLevel(2), 100);
    EXPECT_EQ(h.GetChannelLevel(3), 100);
    // The host counts channels from 0 and the scope from 1, so host channel 0 is filled with 1 *
    // 1000 + index.
    EXPECT_EQ(h.GetSample(0, 7), 1007);
    EXPECT_EQ(h.GetSample(1, 2499), 4499);
    // A channel outside 0..3 reads as 0.
    EXPECT_EQ(h.GetSample(4, 0), 0);
    EXPECT_EQ(h.GetSample(-1, 0), 0);
    EXPECT_EQ(Script().lastNsPerSample, 10.0);
    // The point count includes both ends of the record, 2499 - 0 + 1.
    EXPECT_EQ(Script().lastPoints, 2500);
    EXPECT_EQ(Script().lastDuration, 1000);
    EXPECT_EQ(h.GetTriggerIndex(), 200);   // 1000 ns / (10 ns x 0.5)
    EXPECT_EQ(h.GetSampleRatio(), 0.5);
}

// From a run's start, while it arms and reads a scope, the channels show that scope's record only: the same
// scope's previous record stays shown until the new one replaces it, another maker's is not
// shown as this one's (a slow read once showed the previous maker's trace for seconds).
TEST_F(DsoHostTest, ARecordOfAnotherScopeIsNotShownWhileThisOneIsRead)
{
    CDsoModuleHost& h = Open();
    h.SetChannelEnabled(0, true);
    h.SetSampleRate(100000000);
    struct Seen {
        CDsoModuleHost* host;
        std::vector<bool> valid;
    } seen{&h, {}};
    Script().onWaveform = [](void* data, int) {
        auto* s = static_cast<Seen*>(data);
        s->valid.push_back(s->host->IsChannelValid(0));
    };
    Script().onWaveformData = &seen;
    struct Step {
        const char* what;
        int brand;
        bool shownDuringTheRead;
    } const steps[] = {
        {"the first read: no record yet", 0, false},
        {"the same scope again: its record stays", 0, true},
        {"another maker's scope: the record is not its", 1, false},
        {"that scope again", 1, true},
    };
    for (const Step& s : steps) {
        Script().brand = s.brand;
        seen.valid.clear();
        h.BeginRun();
        EXPECT_EQ(h.IsChannelValid(0), s.shownDuringTheRead) << s.what << ": from the run's start, before "
                                                                        "either instrument is armed";
        ASSERT_TRUE(h.ArmScope()) << s.what;
        EXPECT_EQ(h.IsChannelValid(0), s.shownDuringTheRead) << s.what << ": once the run has armed the scope";
        ASSERT_TRUE(h.ReadCapture()) << s.what;
        ASSERT_EQ(seen.valid.size(), 1u) << s.what;
        EXPECT_EQ(seen.valid[0], s.shownDuringTheRead) << s.what;
        EXPECT_TRUE(h.IsChannelValid(0)) << s.what << ": the read's own record is shown after it";
        EXPECT_EQ(h.GetSample(0, 7), 1007) << s.what;
    }
    Script().onWaveform = nullptr;
}

TEST_F(DsoHostTest, ARecordOf0To9999ReallocatesAllFourChannels)
{
    CDsoModuleHost& h = Open();
    h.SetChannelEnabled(0, true);
    // The default first point is 0, so the record now has 10000 points.
    Script().last = 9999;
    ASSERT_TRUE(h.ReadCapture());
    EXPECT_EQ(h.GetRecordLength(), 10000);
    // Both sample arrays of every channel grow, although only channel 0 is enabled and read.
    for (const auto& c : m_state.m_channels) {
        EXPECT_EQ(c.m_samplesA.size(), 10000u);
        EXPECT_EQ(c.m_samplesB.size(), 10000u);
    }
    EXPECT_EQ(h.GetSample(0, 9999), 1000 + 9999);
    EXPECT_EQ(Log(), "W1");
}

TEST_F(DsoHostTest, OnlyAPointIntervalAboveMinusOneReplacesTheComputedOne)
{
    CDsoModuleHost& h = Open();
    h.SetChannelEnabled(0, true);
    h.SetSampleRate(100000000);
    // The trigger index is the 1000 ns trigger time divided by the interval in use: the computed
    // 10 x 0.5 = 5 ns gives 200, and a scope interval of 2 ns gives 500.
    struct Case { double interval; bool ok; int trigger; } cases[] = {
        {-1.0, true, 200},   // 10 ns x 0.5
        {2.0, true, 500},
        {-0.5, false, 0},    // taken, and an interval not above 0 fails the read-out
        {0.0, false, 0},
    };
    for (const Case& c : cases) {
        Script().pointInterval = c.interval;
        EXPECT_EQ(h.ReadCapture(), c.ok) << c.interval;
        EXPECT_EQ(h.IsChannelValid(0), c.ok) << c.interval;
        // After a failed read-out the trigger index is left unchecked.
        if (c.ok) {
            EXPECT_EQ(h.GetTriggerIndex(), c.trigger) << c.interval;
        }
    }
}

TEST_F(DsoHostTest, AnUnreadableTriggerTimeReportsTheConnectionAndInvalidatesAll)
{
    CDsoModuleHost& h = Open();
    EnableAll();
    ASSERT_TRUE(h.ReadCapture());
    // The scope is still connected here; only the trigger time call fails, and that is the case
    // that produces a message.
    Script().triggerTimeOk = 0;
    EXPECT_FALSE(h.ReadCapture());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "The connection of DSO appear problem!");
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(h.IsChannelValid(i));
    // Not connected: silent, and the enabled channels lose their flag.
    Script().triggerTimeOk = 1;
    // A good read makes the channels valid again, so the cleared flag below can only come from the
    // lost connection.
    ASSERT_TRUE(h.ReadCapture());
    Script().connected = 0;
    EXPECT_FALSE(h.ReadCapture());
    EXPECT_FALSE(h.IsChannelValid(0));
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(DsoHostTest, ImpossibleRecordsFailTheReadOutAndKeepTheArrays)
{
    CDsoModuleHost& h = Open();
    EnableAll();
    h.SetSampleRate(100000000);
    ASSERT_TRUE(h.ReadCapture());
    // A copy, so that the contents can be compared after each failed read and not just the size.
    const std::vector<uint32_t> kept = m_state.m_channels[0].m_samplesA;
    // Each entry spoils one input only. The widest range, INT_MIN..INT_MAX, holds 2^32 points, one
    // more than an unsigned 32-bit count can express.
    struct Case { const char* name; void (*set)(FakeScopeScript&, CDsoModuleHost&); } cases[] = {
        {"last below first", [](FakeScopeScript& s, CDsoModuleHost&) { s.first = 10; s.last = 5; }},
        {"range past 32 bits", [](FakeScopeScript& s, CDsoModuleHost&) { s.first = INT_MIN; s.last = INT_MAX; }},
        {"analyzer rate 0", [](FakeScopeScript&, CDsoModuleHost& host) { host.SetSampleRate(0); }},
        {"ratio 0", [](FakeScopeScript& s, CDsoModuleHost&) { s.sampleRatio = 0.0; }},
        {"negative ratio", [](FakeScopeScript& s, CDsoModuleHost&) { s.sampleRatio = -2.0; }},
    };
    for (const Case& c : cases) {
        // The whole script is put back after the case, and the sample rate with it, so one case's
        // bad value cannot cause the next one's failure.
        FakeScopeScript saved = Script();
        c.set(Script(), h);
        EXPECT_FALSE(h.ReadCapture()) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(h.IsChannelValid(i)) << c.name;
        EXPECT_EQ(h.GetRecordLength(), 2500) << c.name;
        EXPECT_EQ(m_state.m_channels[0].m_samplesA, kept) << c.name;
        Script() = saved;
        h.SetSampleRate(100000000);
    }
    // These failures are silent, unlike an unreadable trigger time.
    EXPECT_TRUE(m_messages.empty());
}

TEST(DsoArmOrder, TheScopeGoesFirstUnlessTheMasterIsTheScopeOrTheMakerAsksOtherwise)
{
    using velmora::ScopeArmOrder;
    // No connection decides first, whatever the other two values are. With a connection the scope
    // goes first only for master 0 and a brand other than 2.
    struct Case { bool connected; int master, brand; ScopeArmOrder order; } cases[] = {
        {false, 0, 0, ScopeArmOrder::kUnitsOnly},
        {false, 1, 2, ScopeArmOrder::kUnitsOnly},
        {true, 0, 0, ScopeArmOrder::kScopeFirst},
        {true, 0, 1, ScopeArmOrder::kScopeFirst},
        {true, 0, 2, ScopeArmOrder::kUnitsFirst},
        {true, 1, 0, ScopeArmOrder::kUnitsFirst},
        {true, 1, 2, ScopeArmOrder::kUnitsFirst},
    };
    for (const Case& c : cases)
        EXPECT_EQ(velmora::ChooseScopeArmOrder(c.connected, c.master, c.brand), c.order)
            << c.connected << " " << c.master << " " << c.brand;
}

} // namespace

// The program's own DSO module binds as the test library does; with no instrument connected
// nothing is armed and a read-out leaves the channels invalid.
TEST_F(DsoHostTest, TheProgramsOwnModuleBindsAndReportsNoInstrument)
{
    CDsoModuleHost& h = Open(DSO_MODULE_LIBRARY);
    ASSERT_TRUE(h.IsBound());
    EnableAll();
    EXPECT_FALSE(h.IsConnected());
    EXPECT_EQ(h.GetBrand(), 0);
    EXPECT_FALSE(h.ArmScope());
    EXPECT_FALSE(h.ReadCapture());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(h.IsChannelValid(i));
    EXPECT_EQ(h.GetStackingDelayPs(), 0);
    // Having no instrument is not reported as a connection problem, even though the read-out
    // fails.
    EXPECT_TRUE(m_messages.empty());
}
