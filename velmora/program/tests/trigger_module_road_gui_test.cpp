// The pulse-width trigger module on the simulated unit as a person uses it: Trigger > Pulse
// Width Trigger Module, the warning, the module's own dialog, and a capture that triggers where
// the module found a pulse of the width asked for; without the module the command says so.
#include "program_road.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>

#include <string>
#include <vector>

#include "frame_document.h"
#include "hwproc_sim.h"
#include "modal_answer.h"
#include "notice_dialogs.h"
#include "platform/trigmod_sim.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora_road {
namespace {

using namespace velmora;

constexpr unsigned kPulseWidthModuleCommand = 33080;
// A 1 us clock (500 ns high pulses) is measured; the SPI MISO row shows the module's output.
constexpr int kMeasuredChannel = hwproc::SimSignalPlan::kFirstClockChannel;
constexpr int kOutputChannel = hwproc::SimSignalPlan::kSpiMisoChannel;

class TriggerModuleRoad : public ProgramRoad {
protected:
    CVelmoraDoc& Doc() { return ActiveDocument()->GetDoc(); }
    int IdOfChannel(int channel) { return Doc().GetViewItem(RowOfChannel(Doc(), channel))->GetId(); }
};

TEST_F(TriggerModuleRoad, TheModulesDialogSetsItAndTheCaptureTriggersOnAPulseOfTheWidth)
{
    ASSERT_TRUE(hwproc::SimHasTriggerModule());
    const int measuredId = IdOfChannel(kMeasuredChannel), outputId = IdOfChannel(kOutputChannel);
    auto warning = velmora_test::AnswerModalOf<CTriggerModuleWarningDlg>([](CTriggerModuleWarningDlg& w) { w.accept(); });
    auto dialog = velmora_test::AnswerModalOf<trigmod::CPulseWidthModuleDlg>([&](trigmod::CPulseWidthModuleDlg& m) {
        m.ActiveBox()->setChecked(true);
        m.InputRowBox()->setCurrentIndex(m.InputRowBox()->findData(measuredId));
        m.OutputRowBox()->setCurrentIndex(m.OutputRowBox()->findData(outputId));
        m.MinTimeBox()->setValue(400);
        m.MinUnitBox()->setCurrentIndex(0);  // ns
        m.MaxTimeBox()->setValue(0.6);
        m.MaxUnitBox()->setCurrentIndex(1);  // us
        m.OkButton()->click();
    });
    ASSERT_TRUE(Trigger(kPulseWidthModuleCommand));
    EXPECT_TRUE(warning.Answered());
    ASSERT_TRUE(dialog.Answered());
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
    CParamClass& p = Doc().GetParam();
    EXPECT_TRUE(p.IsTriggerModuleActive());
    EXPECT_EQ(p.GetSamplingFrequency(), 100e6) << "the module samples at 100 MHz";
    const hwproc::SimPulseWidthModule sent = hwproc::SimGetPulseWidthModule();
    EXPECT_TRUE(sent.active);
    EXPECT_EQ(sent.measuredChannel, kMeasuredChannel);
    EXPECT_EQ(sent.outputChannel, kOutputChannel);
    EXPECT_EQ(sent.minNs, 400u);
    EXPECT_EQ(sent.maxNs, 600u);
    EXPECT_FALSE(sent.lowPulses);

    ASSERT_TRUE(RunSingle());
    const hwproc::SimCaptureInfo info = LastCapture();
    ASSERT_TRUE(info.triggered);
    const uint64_t t = hwproc::SimSignalPlan::SampleTimeNs(info.armTimeNs, info.triggerSample, info.rateHz);
    EXPECT_LT(t % 1000, hwproc::kSimModulePulseNs) << "the trigger comes at the end of a 500 ns pulse";
    // The output row shows the module's pulses: one per microsecond.
    const std::vector<uint32_t>* edges = Doc().GetTransitionList(kOutputChannel);
    ASSERT_NE(edges, nullptr);
    EXPECT_GT(edges->size(), 10u);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

// A width the clock's pulses do not have: the dialog's settings reach the module, and its
// output stays low, so nothing drives the trigger.
TEST_F(TriggerModuleRoad, APulseWidthThatNeverComesDrivesNothing)
{
    auto warning = velmora_test::AnswerModalOf<CTriggerModuleWarningDlg>([](CTriggerModuleWarningDlg& w) { w.accept(); });
    const int measuredId = IdOfChannel(kMeasuredChannel), outputId = IdOfChannel(kOutputChannel);
    auto dialog = velmora_test::AnswerModalOf<trigmod::CPulseWidthModuleDlg>([&](trigmod::CPulseWidthModuleDlg& m) {
        m.ActiveBox()->setChecked(true);
        m.InputRowBox()->setCurrentIndex(m.InputRowBox()->findData(measuredId));
        m.OutputRowBox()->setCurrentIndex(m.OutputRowBox()->findData(outputId));
        m.MinTimeBox()->setValue(2);
        m.MinUnitBox()->setCurrentIndex(1);  // 2 us and up
        m.DontCareMaxBox()->setChecked(true);
        m.OkButton()->click();
    });
    ASSERT_TRUE(Trigger(kPulseWidthModuleCommand));
    ASSERT_TRUE(dialog.Answered());
    const hwproc::SimPulseWidthModule sent = hwproc::SimGetPulseWidthModule();
    EXPECT_EQ(sent.minNs, 2000u);
    EXPECT_TRUE(sent.noMaximum);
    for (uint64_t at : {1000u, 2000u, 3000u, 3500u})
        EXPECT_EQ(hwproc::SimApplyPulseWidthModule(sent, 0, at), 0u) << at;
}

// The unit's setting takes the module off: the command says it is not connected, and nothing
// else opens.
TEST_F(TriggerModuleRoad, WithoutTheModuleTheCommandSaysItIsNotConnected)
{
    std::string error;
    ASSERT_TRUE(hwproc::SimApplyConfigText("trigger_module = 0\n", &error)) << error;
    ASSERT_FALSE(hwproc::SimHasTriggerModule());
    ASSERT_TRUE(Trigger(kPulseWidthModuleCommand));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Please check whether the Pulse Width Trigger Module is connected!"});
    EXPECT_FALSE(Doc().GetParam().IsTriggerModuleActive());
}

}  // namespace
}  // namespace velmora_road
