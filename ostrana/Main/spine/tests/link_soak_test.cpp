// The live display against a box that misbehaves for a long while: the box is cut off and
// restarted, its curve replies come in slow pieces or not at all, at random. After every upset
// the curves must move again by themselves, and at the end no message is left open and
// neither memory nor threads have grown.
//
// OSTRANA_SOAK_SECONDS sets how long it runs (20 s by default; the README's soak runs 600),
// OSTRANA_SOAK_SEED the random sequence (printed, so a failing run can be repeated).
#include "spine_fixture.h"

#include "ostrana/controle_scope.h"
#include "ostrana/trace.h"
#include "ostrana_sim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace spine_test;
using namespace ostrana;
using ostranasim::COstranaSim;

// A field of /proc/self/status ("Threads", "VmRSS" in kB).
long SoakStatusField(const std::string& name)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
    return -1;
}

long SoakEnv(const char* name, long fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Waits up to `seconds` until the curves of the live display change.
bool CurvesMoveWithin(int seconds)
{
    const std::vector<std::int32_t> before = Ch1Points();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (Ch1Points() != before)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class LinkSoak : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n\r\n\r\n");  // not the first run
    }
    void TearDown() override
    {
        Parts().FermerAffichageTrace(0);
        SpineTest::TearDown();
    }
};

TEST_F(LinkSoak, TheLiveDisplayOutlastsCutsPausesAndDroppedReplies)
{
    const long seconds = SoakEnv("OSTRANA_SOAK_SECONDS", 20);
    const unsigned seed = unsigned(SoakEnv("OSTRANA_SOAK_SEED", long(std::random_device{}() & 0x7fffffff)));
    std::printf("soak: %ld s, seed %u\n", seconds, seed);
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    auto box = std::make_unique<COstranaSim>();
    ASSERT_TRUE(box->Start());
    const int commandPort = box->CommandPort().Port(), curvePort = box->CurvePort().Port();
    RemapToBox(*box);
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    ASSERT_GT(FenPrinc[kPanelScope], 0);
    cvi::OperateCommit(FenPrinc[kPanelScope], kCtrlRunStop);
    ASSERT_TRUE(WaitFor([] { return data[ArretAcquisition] == 0; }));
    ASSERT_TRUE(CurvesMoveWithin(5));

    // One round of each kind first, so what a recovery allocates once is in the baseline.
    long baseThreads = -1, baseRss = -1;
    int rounds[3] = {0, 0, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (int round = 0; round < 3 || std::chrono::steady_clock::now() < end; ++round) {
        const int kind = round < 3 ? round : pick(0, 2);
        switch (kind) {
        case 0:  // cut: the box goes away and comes back on its ports
            box.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(pick(0, 1500)));
            box = std::make_unique<COstranaSim>();
            ASSERT_TRUE(box->Start(commandPort, curvePort)) << "round " << round;
            break;
        case 1:  // pause: curve replies in small pieces with gaps
            box->CurvePort().SetShaping({pick(40, 600), pick(1, 15), 0});
            std::this_thread::sleep_for(std::chrono::milliseconds(pick(300, 1500)));
            box->CurvePort().SetShaping({});
            break;
        default:  // drop: a few curve requests get no reply
            box->CurvePort().SetShaping({0, 0, pick(1, 3)});
            break;
        }
        ++rounds[kind];
        ASSERT_TRUE(CurvesMoveWithin(10)) << "round " << round << " kind " << kind << " seed " << seed;
        if (round == 2) {
            ASSERT_TRUE(WaitFor([] { return !LinkMessageShown(); }));
            baseThreads = SoakStatusField("Threads");
            baseRss = SoakStatusField("VmRSS");
        }
    }
    std::printf("soak: %d cuts, %d paused, %d dropped\n", rounds[0], rounds[1], rounds[2]);

    EXPECT_TRUE(WaitFor([] { return !LinkMessageShown(); })) << "no message left open";
    EXPECT_TRUE(cvi::Popups().empty());
    const long threads = SoakStatusField("Threads"), rss = SoakStatusField("VmRSS");
    std::printf("soak: threads %ld -> %ld, rss %ld -> %ld kB\n", baseThreads, threads, baseRss, rss);
    EXPECT_LE(threads, baseThreads + 1);
    EXPECT_LT(rss - baseRss, 16 * 1024) << "memory grew";
    ToutFermer(0);
}

} // namespace
