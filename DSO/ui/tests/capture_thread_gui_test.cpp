// A capture-thread read-out whose set-up write fails: the box with the failed
// command is queued to the user-interface thread, and the capture goes on at
// once instead of waiting for the user.
#include "dso_ui_fixture.h"

#include "dso_dispatch.h"

#include "platform/ui_call.h"

#include <QCoreApplication>

#include <chrono>
#include <future>

using namespace dso;

namespace {

class CaptureThreadTest : public DsoUiTest {};

TEST_F(CaptureThreadTest, AFailedWriteOfTheReadOutQueuesItsBoxAndReturnsAtOnce)
{
    StartSim("TDS 2024");
    ASSERT_EQ(DsoModule()->functions.ConnectScope(0), 1);
    m_boxes.clear();
    // The record range still arrives; then the scope is gone for the writes that follow.
    m_sim->Script("DATa:STOP?", dsosim::Fault::Last);
    auto capture = std::async(std::launch::async, [] {
        int32_t samples[3] = {};
        return DsoModule()->functions.ReadScopeWaveform(1, samples);
    });
    // The user-interface thread handles no events meanwhile: a box waited on would hang here.
    const bool returned = capture.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    if (!returned)
        plat::WaitPumping([&] { return capture.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    ASSERT_TRUE(returned);
    EXPECT_EQ(capture.get(), 0);
    EXPECT_TRUE(m_boxes.empty());
    plat::WaitPumping([this] { return !m_boxes.empty(); }, 2000);
    ASSERT_EQ(m_boxes.size(), 1u);
    const std::string& box = m_boxes[0];
    EXPECT_TRUE(box == "DATa:SOUrce CH1" || box == "DATa:ENCdg ASCIi" || box == "DATa:WIDth 1") << box;
}

} // namespace
