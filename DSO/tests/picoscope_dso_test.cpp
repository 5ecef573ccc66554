// The PicoScope driver against the stand-in unit library staged in the program's
// folder: connect and identity, the capture arithmetic in single precision, the
// trigger calls as the library logs them, one arming with its notifications from
// the library's thread (on time, late, twice or never), and the read-out; and, in processes
// of their own, where the library is found: nowhere, or only through a folder the loader is
// told of, and then in one copy.
#include "scope_fixture.h"

#include "dso_dispatch.h"
#include "picoscope_dso.h"
#include "ps3000a_fake.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace dso;
using namespace dsotest;

namespace {

class PicoScopeTest : public ScopeFixture {
protected:
    void SetUp() override
    {
        SetUpPlainFolder("[300 0SIM ]\nSamplingType=1\nPinCount=2\n");
        m_pico->m_nReadyWaitMarginMs = 200;
    }
    void TearDown() override
    {
        m_pico.reset();
        ScopeFixture::TearDown();
    }

    // Puts the stand-in library where the driver looks and binds its controls. The process
    // keeps one copy: once an earlier case loaded it, the driver takes that one, and so do
    // the controls, which put the unit back as the library starts.
    void StageLibrary()
    {
        void* lib = dlopen(kPicoLibraryName, RTLD_NOW | RTLD_NOLOAD);
        if (!lib) {
            const fs::path path = m_dir / kPicoLibraryName;
            fs::copy_file(PS3000A_FAKE_LIBRARY, path);
            lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        ASSERT_NE(lib, nullptr) << dlerror();
        const auto reset = reinterpret_cast<PsFakeResetFn>(dlsym(lib, "PsFakeReset"));
        ASSERT_NE(reset, nullptr);
        reset();
        m_setStatus = reinterpret_cast<PsFakeSetStatusFn>(dlsym(lib, "PsFakeSetStatus"));
        m_setCallbacks = reinterpret_cast<PsFakeSetCallbacksFn>(dlsym(lib, "PsFakeSetCallbacks"));
        m_setFirstTimebase = reinterpret_cast<PsFakeSetFirstTimebaseFn>(dlsym(lib, "PsFakeSetFirstTimebase"));
        m_log = reinterpret_cast<PsFakeLogFn>(dlsym(lib, "PsFakeLog"));
        m_clearLog = reinterpret_cast<PsFakeClearLogFn>(dlsym(lib, "PsFakeClearLog"));
        ASSERT_TRUE(m_setStatus && m_setCallbacks && m_setFirstTimebase && m_log && m_clearLog);
    }
    // Connects as the dispatch does.
    bool Connect()
    {
        if (!m_pico->Open())
            return false;
        Oscilloscopeparamdata().m_bConnected = true;
        return m_pico->Identify();
    }
    void StageAndConnect()
    {
        StageLibrary();
        ASSERT_TRUE(Connect());
        m_boxes.clear();
        m_clearLog();
    }
    // The driver's part of the page's Apply.
    void Apply(const std::string& triggerChannel = "A")
    {
        m_pico->SetTriggerChannel(triggerChannel);
        m_pico->LoadCaptureSettings();
        m_pico->SetupCapture();
        m_pico->ConfigureTrigger();
    }
    std::vector<std::string> Log() const { return LogLines(m_log); }
    // The logged lines of one entry point, without its name.
    std::vector<std::string> Calls(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const std::string& line : Log())
            if (line == name || line.rfind(name + " ", 0) == 0)
                out.push_back(line.size() > name.size() ? line.substr(name.size() + 1) : std::string());
        return out;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const std::string& line : Log())
            out.push_back(line.substr(0, line.find(' ')));
        return out;
    }

    PicoScopeSettings& P() { return Oscilloscopeparamdata().m_picoSettings; }

    std::unique_ptr<CPicoScopeDSO> m_pico = std::make_unique<CPicoScopeDSO>();
    PsFakeSetStatusFn m_setStatus = nullptr;
    PsFakeSetCallbacksFn m_setCallbacks = nullptr;
    PsFakeSetFirstTimebaseFn m_setFirstTimebase = nullptr;
    PsFakeLogFn m_log = nullptr;
    PsFakeClearLogFn m_clearLog = nullptr;
};

TEST_F(PicoScopeTest, ConnectsAndTakesTheVariantTextFollowedByABlank)
{
    StageLibrary();
    ASSERT_TRUE(Connect());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kConnected});
    EXPECT_EQ(Oscilloscopeparamdata().m_strModel, std::string(psfake::kVariant) + " ");
    EXPECT_EQ(Calls("GetUnitInfo"), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    EXPECT_NE(m_pico->Handle(), 0);

    m_pico->Close();
    EXPECT_EQ(Calls("CloseUnit").size(), 1u);
    EXPECT_EQ(m_pico->Handle(), 0);
    EXPECT_FALSE(Oscilloscopeparamdata().m_bConnected);
}

TEST_F(PicoScopeTest, ConnectFailures)
{
    // (Without any library the connect fails with no message at all: a process of its own
    // shows it, below.)
    // A unit the library cannot open: message 4, model and flag as they were.
    StageLibrary();
    m_setStatus("OpenUnit", 3);
    Oscilloscopeparamdata().m_strModel = "earlier";
    EXPECT_FALSE(m_pico->Open());
    EXPECT_EQ(m_boxes, std::vector<std::string>{kNotFound});
    EXPECT_EQ(Oscilloscopeparamdata().m_strModel, "earlier");
    EXPECT_FALSE(Oscilloscopeparamdata().m_bConnected);

    // Unit information that cannot be read: "None" and message 19.
    m_setStatus("OpenUnit", 0);
    m_setStatus("GetUnitInfo", 5);
    m_boxes.clear();
    EXPECT_FALSE(Connect());
    EXPECT_EQ(m_boxes, (std::vector<std::string>{kConnected, kModelIncorrect}));
    EXPECT_EQ(Oscilloscopeparamdata().m_strModel, "None");
}

TEST_F(PicoScopeTest, IntervalTimebaseAndCountInSinglePrecision)
{
    // Before any Apply the count field holds its start value.
    EXPECT_EQ(m_pico->SampleCountField(), 2505);
    struct Case {
        const char* time;
        const char* number;
        double interval;
        uint32_t timebase;
        int count;
    };
    const Case cases[] = {
        {"200us", "3KS", 79.9999977, 7, 2506},
        {"100ns", "2MS", 2.0, 0, 55},
        {"20us", "5KS", 4.0, 1, 5005},
        {"24us", "1KS", 31.9999991, 4, 756},  // x = 24 ns: two steps of 16 ns, held in single precision
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.time) + " " + c.number);
        P().m_strPicoSampleTime = c.time;
        P().m_strPicoSampleNumber = c.number;
        m_pico->LoadCaptureSettings();
        m_pico->SetupCapture();
        EXPECT_NEAR(m_pico->GetSampleInterval(), c.interval, 5e-7);
        EXPECT_EQ(m_pico->ComputeTimebase(), c.timebase);
        EXPECT_EQ(m_pico->SampleCountField(), c.count);
        unsigned first = 9, last = 9;
        m_pico->GetRecordRange(&first, &last);
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(last, unsigned(c.count));
    }

    P().m_strPicoSampleTime = "200us";
    P().m_strPicoSampleNumber = "3KS";
    m_pico->LoadCaptureSettings();
    int64_t perDiv = 0;
    double trigger = 0;
    ASSERT_TRUE(m_pico->GetTimePerDiv(&perDiv));
    ASSERT_TRUE(m_pico->GetTriggerTime(&trigger, 0, 1));
    EXPECT_EQ(perDiv, 20000);
    EXPECT_NEAR(trigger, 100000.0, 1e-6);
}

TEST_F(PicoScopeTest, TriggerLevelInMillivoltsByUnit)
{
    const struct {
        float level;
        const char* unit;
        int mv;
    } cases[] = {{1.0f, "v", 1000}, {500.0f, "mv", 500}, {900.0f, "uv", 0}};
    for (const auto& c : cases) {
        P().m_fPicoTrigLevel = c.level;
        P().m_strPicoTrigLevelUnit = c.unit;
        int mv = -1;
        EXPECT_TRUE(m_pico->GetTriggerLevel(&mv, 0));
        EXPECT_EQ(mv, c.mv) << c.unit;
    }
}

TEST_F(PicoScopeTest, ArmsOneBlockAndReadsMillivolts)
{
    StageAndConnect();
    Apply();
    EXPECT_EQ(Calls("SetChannel"), (std::vector<std::string>{"0 1 1 8 0", "1 0 0 0 0", "4 0 0 10 0"}));
    m_clearLog();
    ASSERT_TRUE(m_pico->SetRunState(1, 1));
    EXPECT_EQ(Log(), (std::vector<std::string>{"SetDataBuffer 0 2506 0 0", "SetDataBuffer 1 2506 0 0",
                                               "GetTimebase 7 2506 1 0", "RunBlock 0 2506 7 1 0", "Stop",
                                               "GetValuesAsync 0 2506 1 0 0"}));

    std::vector<int32_t> a(2507, -7), b(2507, -7);
    ASSERT_TRUE(m_pico->ReadWaveform(1, a.data()));
    ASSERT_TRUE(m_pico->ReadWaveform(2, b.data()));
    for (int i = 0; i < 2506; ++i) {
        ASSERT_EQ(a[size_t(i)], psfake::SineSample(i) * 5000 / psfake::kMaxAdc) << i;
        ASSERT_EQ(b[size_t(i)], 0) << i;  // B is off
    }
    EXPECT_EQ(a[125], 2500);  // the sine's crest: half of the ±5 V range
    EXPECT_EQ(a[2506], -7);   // nothing past the count

    // Both channels on and the trigger active at 20 %: pre- and post-trigger counts, two channels' values.
    P().m_nPicoRangeB = 3;
    P().m_bPicoTrigActive = true;
    P().m_nPicoTrigPosition = 20;
    Apply();
    m_clearLog();
    ASSERT_TRUE(m_pico->SetRunState(1, 1));
    EXPECT_EQ(Calls("RunBlock"), std::vector<std::string>{"501 2004 7 1 0"});
    EXPECT_EQ(Calls("GetValuesAsync"), std::vector<std::string>{"0 5012 1 0 0"});
    ASSERT_TRUE(m_pico->ReadWaveform(2, b.data()));
    EXPECT_EQ(b[0], psfake::SquareSample(0) * 200 / psfake::kMaxAdc);
    EXPECT_EQ(b[300], psfake::SquareSample(300) * 200 / psfake::kMaxAdc);
    EXPECT_EQ(b[0], 50);
    EXPECT_EQ(b[300], -50);
}

TEST_F(PicoScopeTest, BothChannelsOffAskForNoValuesAndReadZeros)
{
    StageAndConnect();
    P().m_nPicoRangeA = 0;
    Apply();
    m_clearLog();
    ASSERT_TRUE(m_pico->SetRunState(1, 1));
    EXPECT_EQ(Calls("GetValuesAsync"), std::vector<std::string>{"0 0 1 0 0"});
    std::vector<int32_t> a(2506, -7);
    ASSERT_TRUE(m_pico->ReadWaveform(1, a.data()));
    EXPECT_EQ(std::count(a.begin(), a.end(), 0), 2506);
}

TEST_F(PicoScopeTest, ReadsWithoutAnArmingAndOtherChannels)
{
    // A channel never armed reads as zeros, and so does a channel read a second time.
    StageAndConnect();
    Apply();
    std::vector<int32_t> a(2506, -7);
    ASSERT_TRUE(m_pico->ReadWaveform(1, a.data()));
    EXPECT_EQ(std::count(a.begin(), a.end(), 0), 2506);
    ASSERT_TRUE(m_pico->SetRunState(1, 1));
    ASSERT_TRUE(m_pico->ReadWaveform(1, a.data()));
    EXPECT_NE(a[125], 0);
    ASSERT_TRUE(m_pico->ReadWaveform(1, a.data()));
    EXPECT_EQ(a[125], 0);

    // The unit has A and B only: other channels write nothing.
    std::vector<int32_t> c(2506, -7);
    EXPECT_FALSE(m_pico->ReadWaveform(3, c.data()));
    EXPECT_FALSE(m_pico->ReadWaveform(4, c.data()));
    EXPECT_EQ(std::count(c.begin(), c.end(), -7), 2506);
}

// The trigger calls as the unit receives them, one row per trigger set-up.
TEST_F(PicoScopeTest, TriggerCallsByTypeChannelAndCondition)
{
    StageAndConnect();
    struct Row {
        const char* name;
        const char* channel;
        int rangeA, rangeB, type, edge, condition;
        float level;
        const char* unit;
        const char* properties;
        const char* conditions;
        const char* directions;
        const char* qualifier;
    };
    // Level 1 V at ±5 V (code 8): 32512 × 1000 ÷ 5000 = 6502 counts; pulse hysteresis 10 % of the span.
    const Row rows[] = {
        {"edge A rising", "A", 7, 0, 0, 0, 0, 1.0f, "v", "1 {6502,2560,6502,2560,0,0} 0 10000", "1 {1,0,0,0,0,0,0}",
         "2 2 2 2 2 2", "0 0 0 0 0"},
        {"edge B falling", "B", 7, 3, 0, 1, 0, 100.0f, "mv", "1 {16256,2560,16256,2560,1,0} 0 10000",
         "1 {0,1,0,0,0,0,0}", "2 3 2 2 2 2", "0 0 0 0 0"},
        {"edge External, A's range", "External", 7, 3, 0, 1, 0, 1.0f, "v", "1 {6502,2560,6502,2560,4,0} 0 10000",
         "1 {0,0,0,0,1,0,0}", "3 3 2 2 2 2", "0 0 0 0 0"},
        {"edge External, B's range", "External", 0, 5, 0, 0, 0, 500.0f, "mv", "1 {16256,2560,16256,2560,4,0} 0 10000",
         "1 {0,0,0,0,1,0,0}", "2 2 2 2 2 2", "0 0 0 0 0"},
        {"pulse A greater than", "A", 7, 0, 1, 0, 0, 1.0f, "v", "1 {13004,2560,6502,2560,0,0} 0 20000",
         "1 {1,0,0,0,0,0,1}", "2 2 2 2 2 2", "1 {1,0,0,0,0,0} 5 10 0 2"},
        {"pulse B less than, negative", "B", 7, 5, 1, 1, 1, 200.0f, "mv", "1 {6502,2560,13004,2560,1,0} 0 20000",
         "1 {0,1,0,0,0,0,1}", "2 3 2 2 2 2", "1 {0,1,0,0,0,0} 6 20 0 1"},
        {"pulse A outside", "A", 7, 0, 1, 0, 2, 1.0f, "v", "1 {13004,2560,6502,2560,0,0} 0 20000",
         "1 {1,0,0,0,0,0,1}", "2 2 2 2 2 2", "1 {1,0,0,0,0,0} 5 10 20 4"},
        {"pulse A inside", "A", 7, 0, 1, 0, 3, 1.0f, "v", "1 {13004,2560,6502,2560,0,0} 0 20000",
         "1 {1,0,0,0,0,0,1}", "2 2 2 2 2 2", "1 {1,0,0,0,0,0} 5 10 20 3"},
        // External's own record (code 10, span 40000 mV): 1625 and 32512 × 5000 ÷ 20000 = 8128.
        {"pulse External", "External", 7, 0, 1, 0, 0, 1.0f, "v", "1 {8128,2560,1625,2560,4,0} 0 20000",
         "1 {0,0,0,0,1,0,1}", "2 2 2 2 2 2", "1 {0,0,0,0,1,0} 5 10 0 2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        P() = PicoScopeSettings();
        P().m_bPicoTrigActive = true;
        P().m_nPicoRangeA = r.rangeA;
        P().m_nPicoRangeB = r.rangeB;
        P().m_nPicoTrigType = r.type;
        P().m_nPicoEdge = r.edge;
        P().m_nPicoPulseDirection = r.type == 1 ? r.edge : 0;
        P().m_nPicoPulseCondition = r.condition;
        P().m_fPicoTrigLevel = r.level;
        P().m_strPicoTrigLevelUnit = r.unit;
        P().m_fPicoHysteresis = 10.0f;
        P().m_dPicoTime1 = r.type == 1 && r.condition == 1 ? 1600.0 : 800.0;
        P().m_dPicoTime2 = 1600.0;
        m_clearLog();
        Apply(r.channel);
        EXPECT_EQ(Calls("SetTriggerChannelProperties"), std::vector<std::string>{r.properties});
        EXPECT_EQ(Calls("SetTriggerChannelConditions"), std::vector<std::string>{r.conditions});
        EXPECT_EQ(Calls("SetTriggerChannelDirections"), std::vector<std::string>{r.directions});
        EXPECT_EQ(Calls("SetTriggerDelay"), std::vector<std::string>{"0"});
        EXPECT_EQ(Calls("SetPulseWidthQualifier"), std::vector<std::string>{r.qualifier});
    }
    // The calls come in this order, after the three channels.
    const std::vector<std::string> names = Names();
    EXPECT_EQ(std::vector<std::string>(names.end() - 5, names.end()),
              (std::vector<std::string>{"SetTriggerChannelProperties", "SetTriggerChannelConditions",
                                        "SetTriggerChannelDirections", "SetTriggerDelay", "SetPulseWidthQualifier"}));
    EXPECT_TRUE(m_boxes.empty());

    // Trigger off: everything zero.
    P() = PicoScopeSettings();
    m_clearLog();
    Apply();
    EXPECT_EQ(Calls("SetTriggerChannelProperties"), std::vector<std::string>{"0 0 0"});
    EXPECT_EQ(Calls("SetTriggerChannelConditions"), std::vector<std::string>{"0"});
    EXPECT_EQ(Calls("SetTriggerChannelDirections"), std::vector<std::string>{"0 0 0 0 0 0"});
    EXPECT_EQ(Calls("SetPulseWidthQualifier"), std::vector<std::string>{"0 0 0 0 0"});
}

TEST_F(PicoScopeTest, ATriggerCallsFailureShowsItsBoxAndSkipsTheRest)
{
    StageAndConnect();
    P().m_bPicoTrigActive = true;
    m_setStatus("SetTriggerChannelConditions", 7);
    Apply();
    EXPECT_EQ(m_boxes, std::vector<std::string>{"SetTrigger Error"});
    EXPECT_EQ(Calls("SetTriggerChannelConditions").size(), 1u);
    EXPECT_TRUE(Calls("SetTriggerChannelDirections").empty());
    EXPECT_TRUE(Calls("SetTriggerDelay").empty());
    EXPECT_TRUE(Calls("SetPulseWidthQualifier").empty());
    // The capture settings were still taken.
    EXPECT_EQ(m_pico->SampleCountField(), 2506);
}

TEST_F(PicoScopeTest, ArmingWithLateDuplicateAndMissingNotifications)
{
    StageAndConnect();
    Apply();
    using Clock = std::chrono::steady_clock;
    std::vector<int32_t> a(2506);

    // Late, but within the margin.
    m_pico->m_nReadyWaitMarginMs = 2000;
    m_setCallbacks(0, 100);
    EXPECT_TRUE(m_pico->SetRunState(1, 1));

    // Twice: one arming after the other still captures.
    m_setCallbacks(2, 1);
    EXPECT_TRUE(m_pico->SetRunState(1, 1));
    EXPECT_TRUE(m_pico->SetRunState(1, 1));
    ASSERT_TRUE(m_pico->ReadWaveform(1, a.data()));
    EXPECT_EQ(a[125], 2500);

    // Never: the wait ends after the margin, the unit is stopped and the arming fails.
    m_pico->m_nReadyWaitMarginMs = 100;
    m_setCallbacks(1, 1);
    m_clearLog();
    const auto start = Clock::now();
    EXPECT_FALSE(m_pico->SetRunState(1, 1));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(100));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    EXPECT_EQ(Names().back(), "Stop");
    EXPECT_TRUE(Calls("GetValuesAsync").empty());
}

TEST_F(PicoScopeTest, ArmingFailsOnRefusedTimebasesAndErrorStatuses)
{
    StageAndConnect();
    Apply();

    // The first timebases refused: the search goes on to the first one accepted.
    m_setFirstTimebase(10);
    m_clearLog();
    ASSERT_TRUE(m_pico->SetRunState(1, 1));
    EXPECT_EQ(Calls("GetTimebase").size(), 4u);
    EXPECT_EQ(Calls("RunBlock"), std::vector<std::string>{"0 2506 10 1 0"});

    // Every timebase refused: a bounded search, then failure without a block.
    m_setFirstTimebase(-1);
    m_clearLog();
    EXPECT_FALSE(m_pico->SetRunState(1, 1));
    EXPECT_EQ(Calls("GetTimebase").size(), size_t(CPicoScopeDSO::kTimebaseSearchLimit) + 1);
    EXPECT_TRUE(Calls("RunBlock").empty());
    m_setFirstTimebase(0);

    for (const char* call : {"RunBlock", "Stop", "GetValuesAsync"}) {
        SCOPED_TRACE(call);
        m_setStatus(call, 9);
        EXPECT_FALSE(m_pico->SetRunState(1, 1));
        m_setStatus(call, 0);
    }
    EXPECT_TRUE(m_pico->SetRunState(1, 1));
}

TEST_F(PicoScopeTest, TheModuleConnectsBrandTwoThroughItsDriver)
{
    const DsoFunctionTable& t = DsoModule()->functions;
    Oscilloscopeparamdata().m_nBrand = kPicoScope;
    EXPECT_EQ(t.IsScopeConnected(), 0);
    StageLibrary();
    ASSERT_EQ(t.ConnectScope(0), 1);
    EXPECT_EQ(m_boxes, std::vector<std::string>{kConnected});
    EXPECT_EQ(t.IsScopeConnected(), 1);
    char model[32] = {};
    EXPECT_STREQ(t.GetScopeModel(model, sizeof model), "3000SIM ");
    int offset = -1;
    EXPECT_EQ(t.GetScopeChannelOffset(1, &offset), 1);
    EXPECT_EQ(offset, 0);
    PicoScopeDriver().LoadCaptureSettings();
    PicoScopeDriver().SetupCapture();
    EXPECT_EQ(t.SetScopeRunState(1, 1), 1);
    double trigger = 0;
    EXPECT_EQ(t.GetScopeTriggerTime(&trigger, 1), 1);
    EXPECT_NEAR(trigger, 100000.0, 1e-6);
    EXPECT_EQ(t.CloseScope(), 1);
    EXPECT_EQ(t.IsScopeConnected(), 0);
}

// The test program's own library folder, which the loader searches for what it opens by name
// (DT_RUNPATH "$ORIGIN/loader-folder", given at link time): the folders a unit's installation
// registers with the loader are reached the same way, by name. The build tree has no such
// folder; a copy of the program in a folder of its own gets one.
constexpr const char* kLoaderFolder = "loader-folder";
constexpr const char* kChildRole = "DSO_PICO_LOADER_ROLE";

// The loaded objects named like the unit library, by path.
std::vector<std::string> LoadedPicoLibraries()
{
    std::vector<std::string> found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.size() >= std::strlen(kPicoLibraryName) &&
                name.compare(name.size() - std::strlen(kPicoLibraryName), std::string::npos, kPicoLibraryName) == 0)
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            return 0;
        },
        &found);
    return found;
}

// Runs this case again as a copy of this program in folder, without LD_LIBRARY_PATH, in the
// given role; its exit code (-1 when it did not end within a minute) and its output.
int RunChild(const fs::path& folder, const std::string& role, std::string& output)
{
    const fs::path program = folder / "dso_core_tests";
    if (!fs::exists(program))
        fs::copy_file("/proc/self/exe", program);
    const fs::path log = folder / (role + ".log");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0 && std::strncmp(*e, kChildRole, std::strlen(kChildRole)) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(kChildRole) + "=" + role);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string filter = std::string("--gtest_filter=") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "." +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string name = program.string();
    char* argv[] = {name.data(), const_cast<char*>(filter.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(log);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Without the library anywhere, the connect fails with no message. With the library only in
// a folder the loader searches (none of the folders a file search would look in), it is
// found by name, and it stays one copy: a second driver and a copy beside the program still
// use the one loaded.
TEST_F(PicoScopeTest, TheLibraryComesFromTheLoadersOwnSearchInOneCopy)
{
    const char* role = std::getenv(kChildRole);
    if (!role) {
        const fs::path folder = m_dir / "program";
        fs::create_directories(folder);
        std::string output;
        EXPECT_EQ(RunChild(folder, "nowhere", output), 0) << output;
        fs::create_directories(folder / kLoaderFolder);
        fs::copy_file(PS3000A_FAKE_LIBRARY, folder / kLoaderFolder / kPicoLibraryName);
        EXPECT_EQ(RunChild(folder, "loader", output), 0) << output;
        return;
    }
    ASSERT_TRUE(LoadedPicoLibraries().empty());
    const DsoFunctionTable& t = DsoModule()->functions;
    Oscilloscopeparamdata().m_nBrand = kPicoScope;
    if (std::string(role) == "nowhere") {
        EXPECT_EQ(t.ConnectScope(0), 0);
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_EQ(t.IsScopeConnected(), 0);
        EXPECT_TRUE(LoadedPicoLibraries().empty());
        return;
    }
    ASSERT_EQ(t.ConnectScope(0), 1);
    EXPECT_EQ(m_boxes, std::vector<std::string>{kConnected});
    const fs::path own = fs::canonical("/proc/self/exe").parent_path() / kLoaderFolder / kPicoLibraryName;
    EXPECT_EQ(LoadedPicoLibraries(), std::vector<std::string>{own.string()});
    EXPECT_EQ(t.CloseScope(), 1);
    // A copy beside the program now, and a second driver: still the one copy.
    fs::copy_file(PS3000A_FAKE_LIBRARY, m_dir / kPicoLibraryName);
    CPicoScopeDSO second;
    EXPECT_TRUE(second.Open());
    EXPECT_EQ(LoadedPicoLibraries(), std::vector<std::string>{own.string()});
    second.Close();
}

TEST_F(PicoScopeTest, NoUnitNoArming)
{
    // Without a unit nothing is called and the arming fails at once.
    EXPECT_FALSE(m_pico->SetRunState(1, 1));
    EXPECT_FALSE(m_pico->ConfigureTrigger());
    unsigned first = 9, last = 9;
    EXPECT_TRUE(m_pico->GetRecordRange(&first, &last));
    EXPECT_EQ(last, 0u);
    // Before the first Apply the record is empty, so a read writes nothing into the host's array.
    std::vector<int32_t> one(1, -7);
    EXPECT_TRUE(m_pico->ReadWaveform(1, one.data()));
    EXPECT_EQ(one[0], -7);
}

} // namespace
