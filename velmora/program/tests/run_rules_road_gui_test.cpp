// The run rules as the program applies them: Channels Setup's OK has the next Single Run send
// the sampling settings to the unit again, and a capture that shows only oscilloscope
// channels may still run and switch compression.
#include "program_road.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QPushButton>

#include "dock_panels.h"
#include "dso_stacked_dlg.h"
#include "frame_document.h"
#include "frame_states.h"
#include "hwproc_sim.h"
#include "main_frame.h"
#include "mem_table.h"
#include "memory_analyzer_dlg.h"
#include "toolbar_edits.h"
#include "toolbar_lists.h"
#include "doc_host.h"
#include "modal_answer.h"
#include "platform/ui_call.h"
#include "sampling_setup_dlg.h"
#include "signal_page.h"
#include "warning_dialogs.h"
#include "velmora_doc.h"

namespace velmora_road {
namespace {

using namespace velmora;

// The document's Channels Setup and the Tools menu's DSO-stacked Settings.
constexpr unsigned kRunRoadChannelsSetup = 32773;
constexpr unsigned kRunRoadSamplingSetup = 32798;
constexpr unsigned kRunRoadDsoStackedSettings = 33216;
// The trigger toolbar's page and count boxes.
constexpr unsigned kRunRoadTriggerPageBox = 33031;
constexpr unsigned kRunRoadTriggerCountBox = 33042;

class RunRulesRoad : public ProgramRoad {
protected:
    CVelmoraDoc& Doc() { return ActiveDocument()->GetDoc(); }
    // Single Run, then the unit's record of the capture it took (the simulator keeps it past the
    // reset after the program has read it). False when no new capture came.
    bool RunRecorded(hwproc::SimCaptureInfo& record)
    {
        // The run's end resets the unit; the simulator keeps the latest capture's record.
        const hwproc::SimCaptureInfo before = hwproc::SimGetLastCaptureInfo(0);
        // Run > Single Run from the menu.
        CFrameDocument* doc = ActiveDocument();
        const bool ran = doc && SingleRunFromMenu(*doc);
        record = hwproc::SimGetLastCaptureInfo(0);
        const bool armedAnew = record.armed && (!before.armed || record.armTimeNs != before.armTimeNs);
        return ran && armedAnew && record.entries > 0;
    }
    // Where the unit's record puts the trigger, as a share of the record.
    static double TriggerShare(const hwproc::SimCaptureInfo& info)
    {
        return static_cast<double>(info.triggerIndex) / info.entries;
    }
};

// Without the frame's timers (the unit poll, and the version tip's, which ticks until the tip
// shows), which mark the settings changed at each tick while no run goes on: the cases below
// read the mark that a run or a dialog leaves.
class RunRulesWithoutPoll : public RunRulesRoad {
protected:
    void SetUp() override
    {
        m_pollMs = FrameTimings::unitPollMs;
        m_tipMs = FrameTimings::versionTipMs;
        FrameTimings::unitPollMs = 3600 * 1000;
        FrameTimings::versionTipMs = 3600 * 1000;
        RunRulesRoad::SetUp();
    }
    void TearDown() override
    {
        RunRulesRoad::TearDown();
        FrameTimings::unitPollMs = m_pollMs;
        FrameTimings::versionTipMs = m_tipMs;
    }
    int m_pollMs = 0;
    int m_tipMs = 0;
};

// In the double mode the trigger position goes to the unit only when the run prepares the
// sampling settings: a position the unit has not been given reaches it with the first run
// after Channels Setup's OK.
TEST_F(RunRulesWithoutPoll, TheRunAfterChannelsSetupSendsTheSamplingSettings)
{
    CParamClass& p = Doc().GetParam();
    p.SetTriggerPageMode(false);
    p.SetTriggerDelay(0);
    auto sampling = velmora_test::AnswerModal<CSamplingSetupDlg>([](CSamplingSetupDlg& dlg) {
        const int top = dlg.m_ramList->count() - 1;
        dlg.m_ramList->setCurrentIndex(top);
        emit dlg.m_ramList->activated(top);
        dlg.m_okButton->click();
    });
    ASSERT_TRUE(Trigger(kRunRoadSamplingSetup));
    ASSERT_TRUE(sampling.Answered());
    ASSERT_EQ(p.GetCompressionType(), 2);
    Doc().SetSettingsChanged(true);
    hwproc::SimCaptureInfo first;
    ASSERT_TRUE(RunRecorded(first));
    ASSERT_EQ(first.compressionType, 2);
    const int before = p.GetTriggerPercent();
    EXPECT_NEAR(TriggerShare(first), before / 100.0, 0.05);
    ASSERT_FALSE(Doc().IsSettingsChanged());
    const int after = before >= 50 ? 10 : 90;
    p.SetTriggerPercent(after);

    auto answered = velmora_test::AnswerModal<CSignalPage>([](CSignalPage& page) { page.accept(); });
    ASSERT_TRUE(Trigger(kRunRoadChannelsSetup));
    ASSERT_TRUE(answered.Answered());
    EXPECT_TRUE(Doc().IsSettingsChanged());
    hwproc::SimCaptureInfo second;
    ASSERT_TRUE(RunRecorded(second));
    EXPECT_NEAR(TriggerShare(second), after / 100.0, 0.05) << "before: " << TriggerShare(first);
    EXPECT_FALSE(Doc().IsSettingsChanged());
}

// With the logic rows gone and one scope channel shown, Single Run and the compression switch
// stay offered, and the run takes place.
TEST_F(RunRulesRoad, OnlyScopeChannelsShownStillRun)
{
    ASSERT_GT(Doc().GetViewItemCount(), 0);
    // "Only display DSO" asks first; the warning is answered OK.
    bool warned = false;
    auto answered = velmora_test::AnswerModal<CDsoStackedDlg>([&](CDsoStackedDlg& dlg) {
        dlg.ChannelBox(0)->setChecked(true);
        dlg.OnlyDsoBox()->setChecked(true);
        auto warning = velmora_test::AnswerModal<CWarningTipDlg>([](CWarningTipDlg& tip) {
            EXPECT_EQ(tip.Text().toStdString(),
                      "When selecting the \"Only display DSO\" option, the other channels will be deleted and the DSO "
                      "channel can be reserved only.");
            tip.accept();
        });
        dlg.accept();
        warned = warning.Answered();
    });
    ASSERT_TRUE(Trigger(kRunRoadDsoStackedSettings));
    ASSERT_TRUE(answered.Answered());
    EXPECT_TRUE(warned);
    ASSERT_EQ(Doc().GetViewItemCount(), 0);
    ASSERT_TRUE(Doc().GetDsoHost().HasVisibleChannel());

    Frame().UpdateCommandStates();
    QAction* compression = ActionOf(ID_COMPRESSION);
    ASSERT_NE(compression, nullptr);
    EXPECT_TRUE(compression->isEnabled());
    hwproc::SimCaptureInfo record;
    EXPECT_TRUE(RunRecorded(record));
}

// A falling edge on B0 (the simulated unit's UART line, whose start bits come within the first
// milliseconds) with the trigger half way: the capture holds samples before T, the whole half
// before it, and the document knows every sample of the record.
TEST_F(RunRulesRoad, ATriggeredCaptureHoldsItsPreTriggerHalf)
{
    constexpr int kB0 = 8;
    ASSERT_TRUE(Doc().SetChannelTriggerCondition(kB0, CViewItem::TrigFalling));
    hwproc::SimCaptureInfo record;
    ASSERT_TRUE(RunRecorded(record));
    ASSERT_TRUE(record.triggered);
    EXPECT_NEAR(TriggerShare(record), 0.5, 0.01);
    EXPECT_EQ(record.unknownEntries, 0u);
    EXPECT_EQ(Doc().GetUnknowSize(), 0);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

// Sampling Setup's OK refills the trigger toolbar: the page list offers no count above what the
// new depth allows and a page count beyond it shows as 1, and the count box shows the
// document's count.
TEST_F(RunRulesRoad, SamplingSetupRefillsTheTriggerBoxes)
{
    CParamClass& p = Doc().GetParam();
    auto* pages = Frame().findChild<QComboBox*>(QString("Box%1").arg(kRunRoadTriggerPageBox));
    auto* counts = Frame().findChild<QComboBox*>(QString("Box%1").arg(kRunRoadTriggerCountBox));
    ASSERT_NE(pages, nullptr);
    ASSERT_NE(counts, nullptr);
    // 40 pages fit the first depth; the count was set where the toolbar did not see it.
    ASSERT_GE(MaxTriggerPages(p.GetRamSizeIndex(), CurrentIdentity().GetModelFamily()), 40);
    p.SetTriggerPage(40);
    Frame().SetTriggerPageText("40");
    p.SetTriggerCount(3);
    int top = -1;
    auto sampling = velmora_test::AnswerModal<CSamplingSetupDlg>([&](CSamplingSetupDlg& dlg) {
        top = dlg.m_ramList->count() - 1;
        dlg.m_ramList->setCurrentIndex(top);
        emit dlg.m_ramList->activated(top);
        dlg.m_okButton->click();
    });
    ASSERT_TRUE(Trigger(kRunRoadSamplingSetup));
    ASSERT_TRUE(sampling.Answered());
    ASSERT_EQ(p.GetRamSizeIndex(), top);
    const int bound = MaxTriggerPages(top, CurrentIdentity().GetModelFamily());
    ASSERT_LT(bound, 40);
    ASSERT_GT(pages->count(), 0);
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_LE(pages->itemText(i).toInt(), bound) << i;
    EXPECT_EQ(pages->count(), PageListCount(bound));
    EXPECT_EQ(pages->currentText().toStdString(), "1");
    EXPECT_EQ(counts->currentText().toStdString(), "3");
}

// F6 then F7 with the statistics window, the packet list and the memory analyzer up over a
// decoded I2C bus: a stop that comes while a pass decodes lets the pass finish, so the waveform
// shows that whole capture, and so does each of them; what they showed of the capture before
// does not stay beside it.
TEST_F(RunRulesRoad, AStopDuringTheDecodingShowsThatCaptureInEveryPane)
{
    CFrameDocument* doc = ActiveDocument();
    ::CBusDataItem* i2c = GroupChannels({hwproc::SimSignalPlan::kI2cSdaChannel, hwproc::SimSignalPlan::kI2cSclChannel});
    ASSERT_NE(i2c, nullptr);
    ASSERT_NO_FATAL_FAILURE(BindDecoder(RowOfBus(Doc(), i2c), "i2c"));
    // A deeper capture, so that its decoding takes a while.
    auto sampling = velmora_test::AnswerModal<CSamplingSetupDlg>([&](CSamplingSetupDlg& dlg) {
        const int top = dlg.m_ramList->count() - 1;
        dlg.m_ramList->setCurrentIndex(top);
        emit dlg.m_ramList->activated(top);
        dlg.m_okButton->click();
    });
    ASSERT_TRUE(Trigger(kRunRoadSamplingSetup));
    ASSERT_TRUE(sampling.Answered());
    ASSERT_TRUE(RunSingle());
    ASSERT_TRUE(Doc().HasWaveData());
    ASSERT_TRUE(Trigger(ID_STATISTICS_WINDOW));
    ASSERT_TRUE(Frame().IsStatisticsVisible());
    auto* table = Frame().GetStatistics()->Widget()->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    // The rows that show numbers (a count in the "Full Period" column).
    auto measured = [table] {
        int n = 0;
        for (int r = 0; r < table->rowCount(); ++r)
            n += table->item(r, 2) != nullptr ? 1 : 0;
        return n;
    };
    ASSERT_GT(measured(), 0);
    ASSERT_TRUE(Trigger(ID_BUS_PACKET_LIST));
    ASSERT_NE(PacketList(), nullptr);
    ASSERT_FALSE(PacketListRows().empty());
    ASSERT_TRUE(Trigger(ID_MEMORY_ANALYZER));
    ASSERT_TRUE(Frame().IsMemoryAnalyzerVisible());
    auto* memory = dynamic_cast<CMemoryAnalyzerDlg*>(Frame().GetMemoryAnalyzer());
    ASSERT_NE(memory, nullptr);
    // The cells the analyzer shows a value in.
    auto analyzed = [memory] {
        int n = 0;
        const CMemGroupTable* t = memory->Model().GetCurrentTable();
        for (int r = 0; t && r < t->GetRowCount(); ++r)
            for (const CMemCell& cell : t->GetRow(r)->cells)
                n += cell.dataSlot.hasData ? 1 : 0;
        return n;
    };
    ASSERT_GT(analyzed(), 0);

    // The stop comes while a pass decodes (the run's first pass: the one shown before is the
    // Single Run's).
    const std::vector<std::string> rowsBefore = PacketListRows();
    ASSERT_TRUE(Trigger(ID_REPETITIVE_RUN));
    ASSERT_TRUE(plat::WaitPumping([&] { return Doc().m_bDecoding.load(); }, 5000));
    ASSERT_TRUE(Trigger(ID_STOP));
    ASSERT_TRUE(WaitIdle(*doc));
    QApplication::processEvents();
    EXPECT_TRUE(Doc().HasWaveData()) << "the stop left no capture on screen";
    EXPECT_GT(measured(), 0) << "the statistics lost the capture shown";
    EXPECT_FALSE(PacketListRows().empty()) << "the packet list lost the capture shown";
    EXPECT_NE(PacketListRows(), rowsBefore) << "the packet list still shows the capture before";
    EXPECT_GT(analyzed(), 0) << "the memory analyzer lost the capture shown";
}

}  // namespace
}  // namespace velmora_road
