// Injected failures: codes from the operations, per device or all, from the
// environment or the control API; a unit that disappears at a busy poll.
#include "sim_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace hwproc::test {
namespace {

using SimFailuresTest = SimTest;

using RecordCall = int (*)(Analyzer_HardWare_Data_Struct *);

// Pairs an operation's injection key with the call that must return the injected code. Check is
// left out because Check_Device takes other arguments; the test handles it separately.
struct OpCase {
    SimOp op;
    RecordCall call;
};
// The order matters, since the calls run top to bottom on one unit and each must first return 0
// without a failure. Stop precedes Busy, so the capture begun by Start is over and the clean poll
// answers 0 instead of 1.
const OpCase kOps[] = {
    {SimOp::Config, Start_Config_OutSide_Device},  {SimOp::Param, Set_HardWare_All_Control_Parameter},
    {SimOp::Reset, Analyzer_Reset},                {SimOp::Start, Analyzer_Start_Work},
    {SimOp::Stop, Analyzer_Stop_Work},             {SimOp::Busy, Check_Device_Busy},
    {SimOp::Status, Read_Device_Status_Flag},      {SimOp::Read, Read_RAM_Data},
};

TEST_F(SimFailuresTest, EachOperationReturnsItsInjectedCode)
{
    for (const OpCase &c : kOps) {
        // The positive 7 shows that a code comes back unchanged, not folded into -1.
        for (int code : {-1, -2, 7}) {
            // Drops the code of the previous round, so the clean call proves that the next result
            // comes from the injection alone.
            SimClearFailures();
            ASSERT_EQ(c.call(&rec), 0) << SimOpName(c.op);
            SimSetFailure(c.op, code);
            EXPECT_EQ(c.call(&rec), code) << SimOpName(c.op);
        }
    }
    SimClearFailures();
    SimSetFailure(SimOp::Check, -3);
    EXPECT_EQ(Check_Device(HWPROC_VENDOR_ID, HWPROC_PRODUCT_ID_KV2900, &rec, &fn), -3);
}

TEST_F(SimFailuresTest, FailuresFromTheEnvironmentHitTheNamedDevicesOnly)
{
    setenv("VELMORA_SIM_UNITS", "2", 1);
    // An entry without @ applies to every device, one with @n to device n: start fails on both
    // units, read only on 1, param only on 0.
    setenv("VELMORA_SIM_FAIL", "start:-1,read@1:-1,param@0:-2", 1);
    // The reset must follow setenv, as it is what brings the variables into effect here.
    SimReset();
    SimSetPollSleepUs(0);
    Open(0);
    SetRate(10, 2);
    EXPECT_EQ(Set_HardWare_All_Control_Parameter(&rec), -2);  // not -1: the host sends it on
    EXPECT_EQ(Analyzer_Start_Work(&rec), -1);
    EXPECT_EQ(Read_RAM_Data(&rec), 0);
    ASSERT_EQ(SetWorkDevice(1), 0);
    EXPECT_EQ(Set_HardWare_All_Control_Parameter(&rec), 0);
    EXPECT_EQ(Analyzer_Start_Work(&rec), -1);
    EXPECT_EQ(Read_RAM_Data(&rec), -1);
    EXPECT_FALSE(SimGetCaptureInfo(1).armed) << "a failed start arms nothing";
}

TEST_F(SimFailuresTest, UnitDisappearsAtTheGivenBusyPoll)
{
    SimSetUnitCount(2);
    // Device 0 goes at its third busy poll: two polls answer 1, the third and all later calls on
    // it below -1.
    SimApplyConfigText("fail = lost@0:3\n", nullptr);
    SimSetFastForward(1);
    SetRate(1, 1);  // a 2 s capture: it cannot finish before the loss
    ASSERT_EQ(Set_HardWare_All_Control_Parameter(&rec), 0);
    ASSERT_EQ(Analyzer_Start_Work(&rec), 0);
    EXPECT_EQ(Check_Device_Busy(&rec), 1);
    EXPECT_EQ(Check_Device_Busy(&rec), 1);
    EXPECT_EQ(Check_Device_Busy(&rec), -1);
    EXPECT_EQ(Check_Device_Busy(&rec), -1);
    EXPECT_EQ(Read_RAM_Data(&rec), -1);
    EXPECT_EQ(Read_Device_Status_Flag(&rec), -1);
    EXPECT_EQ(Analyzer_Stop_Work(&rec), -1);
    // a search no longer sees it as the known model; the other unit still answers
    EXPECT_EQ(GetTotalDeviceCount(), 2);
    EXPECT_EQ(GetDevPID(0), 0);
    char serial[HWPROC_SERIAL_BYTES];
    EXPECT_EQ(GetDevSerialNumber(serial, 0), -1);
    EXPECT_EQ(GetDevPID(1), int(HWPROC_PRODUCT_ID_KV2900));
    ASSERT_EQ(SetWorkDevice(1), 0);
    // Unit 1 was never started, so it is idle.
    EXPECT_EQ(Check_Device_Busy(&rec), 0);
    EXPECT_EQ(Read_RAM_Data(&rec), 0);

    // clearing brings it back
    SimClearFailures();
    EXPECT_EQ(GetDevPID(0), int(HWPROC_PRODUCT_ID_KV2900));
}

TEST_F(SimFailuresTest, LossSetThroughTheControlApiCountsPollsOfThatDevice)
{
    SimSetUnitCount(2);
    // The poll number comes first, then the device: unit 1 goes at its second poll.
    SimSetLostAtPoll(2, 1);
    SimSetFastForward(1);
    SetRate(1, 1);
    for (int device : {0, 1}) {
        ASSERT_EQ(SetWorkDevice(device), 0);
        ASSERT_EQ(Set_HardWare_All_Control_Parameter(&rec), 0);
        ASSERT_EQ(Analyzer_Start_Work(&rec), 0);
    }
    ASSERT_EQ(SetWorkDevice(0), 0);
    // Five polls of unit 0 pass the limit of 2 without a loss and do not use up unit 1's count.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Check_Device_Busy(&rec), 1);
    ASSERT_EQ(SetWorkDevice(1), 0);
    EXPECT_EQ(Check_Device_Busy(&rec), 1);
    EXPECT_EQ(Check_Device_Busy(&rec), -1);
    SimSetLostAtPoll(0, 1);
    SimClearFailures();
    EXPECT_EQ(GetDevPID(1), int(HWPROC_PRODUCT_ID_KV2900));
}

// A held operation's call waits at its start until the hold is lifted (the other operations
// answer meanwhile), and SimReset lifts every hold, so a test that ends early never leaves a
// capture thread waiting in the unit.
TEST_F(SimFailuresTest, AHeldOperationWaitsUntilItsHoldIsLifted)
{
    const auto waitFor = [](auto done) {
        for (int i = 0; i < 5000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    for (bool byReset : {false, true}) {
        for (const OpCase &c : kOps) {
            SimSetHold(c.op, true);
            std::atomic<int> result{-100};
            std::thread call([&] { result = c.call(&rec); });
            ASSERT_TRUE(waitFor([&] { return SimHeldCalls(c.op) == 1; })) << SimOpName(c.op);
            EXPECT_EQ(result.load(), -100) << SimOpName(c.op) << " went on while held";
            for (const OpCase &other : kOps)
                if (other.op != c.op) {
                    EXPECT_EQ(SimHeldCalls(other.op), 0) << SimOpName(other.op);
                }
            if (c.op != SimOp::Status) {
                EXPECT_EQ(Read_Device_Status_Flag(&rec), 0) << "the unit answers beside a held "
                                                            << SimOpName(c.op);
            }
            if (byReset)
                SimReset();
            else
                SimSetHold(c.op, false);
            call.join();  // returns: a hold left on would keep it here
            EXPECT_EQ(SimHeldCalls(c.op), 0) << SimOpName(c.op);
            if (byReset) {
                SimSetPollSleepUs(0);
                SimSetFastForward(1000);
                Open(0);
                SetRate(10, 2);
            } else {
                EXPECT_GE(result.load(), 0) << SimOpName(c.op);
            }
            EXPECT_GE(c.call(&rec), 0) << SimOpName(c.op) << ": a lifted hold holds no later call";
        }
    }
}

} // namespace
} // namespace hwproc::test
