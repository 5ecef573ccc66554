// The link lost and found again in the running program: the box killed while connected and
// restarted on the same ports.
#include "spine_fixture.h"

#include "ostrana/controle_scope.h"
#include "ostrana/trace.h"
#include "ostrana_sim.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

namespace {

using namespace spine_test;
using namespace ostrana;
using ostranasim::COstranaSim;

// Curve requests the box had on its curve port.
int CurveRequests(COstranaSim& box)
{
    const std::string t = box.CurvePort().Transcript();
    int n = 0;
    for (std::size_t at = t.find("GET /courbe"); at != std::string::npos; at = t.find("GET /courbe", at + 1))
        ++n;
    return n;
}

// The time base of the box's own set-up.
int BoxTimeBase(COstranaSim& box)
{
    return box.Instrument().WithSetup([](ostranasim::SimulatedSetup& s) {
        ConfigScope r;
        std::memcpy(r.bytes.data(), s.record.data(), s.record.size());
        ConversionEndianDatabase(r);
        return int(r[BaseDeTemps]);
    });
}

class LinkRecovery : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n\r\n\r\n");  // not the first run
    }
    void TearDown() override
    {
        Parts().FermerAffichageTrace(0);  // a failed case leaves no display running
        SpineTest::TearDown();
    }
};

TEST_F(LinkRecovery, TheBoxRestartedOnItsPortsGetsTheSetUpAndTheDisplayGoesOn)
{
    auto box = std::make_unique<COstranaSim>();
    ASSERT_TRUE(box->Start());
    const int commandPort = box->CommandPort().Port(), curvePort = box->CurvePort().Port();
    RemapToBox(*box);
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    const int scope = FenPrinc[kPanelScope];
    ASSERT_GT(scope, 0);
    ASSERT_TRUE(WaitFor([&] { return CurveRequests(*box) >= 3; }));
    // The box run and a time base chosen on the panel before the loss.
    cvi::OperateCommit(scope, kCtrlRunStop);
    ASSERT_TRUE(WaitFor([] { return data[ArretAcquisition] == 0; }));
    // One that a box started afresh does not have (the panel's own may be anywhere on the ring).
    int index = 0;
    cvi::GetCtrlIndex(scope, kCtrlBaseTemps, index);
    const int fresh = [] {
        COstranaSim unstarted;
        return BoxTimeBase(unstarted);
    }();
    for (int step : {3, 4}) {
        cvi::SetCtrlIndex(scope, kCtrlBaseTemps, index + step);
        cvi::CallCtrlCallback(scope, kCtrlBaseTemps, cvi::EVENT_COMMIT);
        if (int(data[BaseDeTemps]) != fresh)
            break;
    }
    const int timeBase = data[BaseDeTemps];
    ASSERT_NE(timeBase, fresh);
    ASSERT_TRUE(WaitFor([&] { return BoxTimeBase(*box) == timeBase; }));

    box.reset();  // killed
    ASSERT_TRUE(WaitFor(LinkMessageShown)) << "the program says the link is lost";
    EXPECT_TRUE(cvi::Popups().empty()) << "the message leaves the program usable";

    box = std::make_unique<COstranaSim>();
    ASSERT_NE(BoxTimeBase(*box), timeBase) << "a box restarted on its own set-up would not have it";
    ASSERT_TRUE(box->Start(commandPort, curvePort));
    const auto restarted = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return CurveRequests(*box) >= 3; })) << "the live display asks the box again";
    const std::vector<std::int32_t> before = Ch1Points();
    ASSERT_TRUE(WaitFor([&] { return Ch1Points() != before; })) << "the curves move again";
    EXPECT_LT(std::chrono::steady_clock::now() - restarted, std::chrono::seconds(5));
    EXPECT_TRUE(WaitFor([] { return !LinkMessageShown(); })) << "no message left open";
    // The command channel was opened again: marked in use, given the PC's date and the
    // program's set-up.
    EXPECT_TRUE(box->Instrument().Used());
    {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        EXPECT_EQ(box->Instrument().Date(), std::to_string(t.tm_year + 1900) + "," + std::to_string(t.tm_mon + 1) +
                                                "," + std::to_string(t.tm_mday));
    }
    EXPECT_EQ(BoxTimeBase(*box), timeBase);
    // The panel's commands reach the new box.
    cvi::SetCtrlIndex(scope, kCtrlBaseTemps, index);
    cvi::CallCtrlCallback(scope, kCtrlBaseTemps, cvi::EVENT_COMMIT);
    EXPECT_NE(int(data[BaseDeTemps]), timeBase);
    EXPECT_TRUE(WaitFor([&] { return box->CommandPort().Transcript().find(":DISP:TRAC:X:PDIV") != std::string::npos; }));
    EXPECT_TRUE(messages.empty()) << messages.front();
    ToutFermer(0);
    EXPECT_TRUE(WaitFor([&] { return !box->Instrument().Used(); })) << "released on the new connection";
}

} // namespace
