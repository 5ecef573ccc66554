// The Frequency Mode and Logic Mode windows on the simulated unit and without
// it, the Noise Filter dialog, and the two debug views behind the Help menu.
#include <QComboBox>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

#include <array>
#include <ctime>
#include <set>
#include <vector>

#include "debug_dialogs.h"
#include "doc_commands.h"
#include "doc_dialogs.h"
#include "frame_dialogs.h"
#include "frame_fixture.h"
#include "live_mode_dlgs.h"
#include "modal_answer.h"
#include "modal_run.h"
#include "multi_stack_dlg.h"
#include "noise_filter_dlg.h"

namespace {

using namespace frametest;
using namespace velmora;

// An upper bound for waiting on a condition while events are pumped, so that a timer that never
// ticks ends in a failed expectation instead of a hang.
constexpr int kWaitMs = 20000;

// Pixels of a cell in the rendered window that carry a state picture's colour.
struct CellColours {
    int red = 0, green = 0, blue = 0;
};

// A pixel counts when one channel is strong and the other two are below 60, so white, grey and
// blended edge pixels fall through. Green needs just over 100 where red and blue need over 150: a
// pure green of 128 counts, a pure red of 128 does not.
CellColours ColoursIn(const QImage& image, const QRect& cell)
{
    CellColours c;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive comparisons.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.red() > 150 && p.green() < 60 && p.blue() < 60)
                ++c.red;
            else if (p.green() > 100 && p.red() < 60 && p.blue() < 60)
                ++c.green;
            else if (p.blue() > 150 && p.red() < 60 && p.green() < 60)
                ++c.blue;
        }
    return c;
}

// Dialogs are driven through the modal runner: a test installs a function that receives the dialog
// where a modal loop would otherwise run, operates it and returns its result. The runner and the
// LiveModeTimings are shared by the whole program, so the teardown must put them back.
class LiveModeTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        m_before = SetModalRunner(nullptr);
    }
    void TearDown() override
    {
        // The runners installed by the tests capture local variables by reference, and those are
        // gone by now. Restoring the earlier runner keeps a later dialog from calling into them.
        SetModalRunner(m_before);
        // One test stretches the tick to an hour and replaces the clock; without this reset, tests
        // that run later would wait in vain for ticks.
        LiveModeTimings::tickMs = 10;
        LiveModeTimings::now = [] { return std::time(nullptr); };
        MainFrameTest::TearDown();
    }
    CVelmoraDoc& Document()
    {
        CMainFrame& f = MakeFrame();
        CFrameDocument* doc = f.NewDocument();
        // ASSERT_NE is not possible here because it returns without a value, and this function
        // returns a reference. The document belongs to the new frame, so the reference is good
        // only while that frame lives.
        EXPECT_NE(doc, nullptr);
        return doc->GetDoc();
    }
    ModalRunner m_before;
};

TEST_F(LiveModeTest, FrequencyModeShowsTheClocksUntilClose)
{
    CVelmoraDoc& doc = Document();
    doc.GetParam().SetClockMode(1);
    doc.GetParam().SetInternalFrequency(100000000);
    QStringList texts;
    bool tickingAfterClose = true;
    int shown = 0;
    SetModalRunner([&](QDialog& dlg) {
        // The cast to a reference throws if the command opened a different dialog, which fails the
        // test at once.
        auto& d = dynamic_cast<CFrequencyModeDlg&>(dlg);
        ++shown;
        d.show();
        EXPECT_EQ(d.windowTitle(), "Frequency Mode");
        EXPECT_TRUE(plat::WaitPumping([&] { return d.TickCount() >= 3; }, kWaitMs));
        // The texts are copied while the dialog exists. The code after the command works on the
        // copies, since the dialog need not outlive the run.
        for (int n = 0; n < 32; ++n)
            texts << d.ValueButton(n)->text();
        EXPECT_EQ(d.ValueButton(15)->objectName(), "Ctrl1466") << "B7";
        QTest::mouseClick(d.CloseButton(), Qt::LeftButton);
        tickingAfterClose = d.IsTicking();
        return d.result();
    });
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_FREQUENCY_MODE));
    ASSERT_EQ(shown, 1);
    // Fatal on purpose: the lines below index up to 31.
    ASSERT_EQ(texts.size(), 32);
    // Channels 15-19 carry clocks of 1 us, 100 ns, 400 ns, 2 us and 10 us; port D does not change.
    EXPECT_EQ(texts[15], "1MHz");
    EXPECT_EQ(texts[16], "10MHz");
    // The value is the reciprocal of the period: 1 / 400 ns is 2.5 MHz, and 1 / 2 us is 500 KHz.
    EXPECT_EQ(texts[17], "2.5MHz");
    EXPECT_EQ(texts[18], "500KHz");
    EXPECT_EQ(texts[19], "100KHz") << "10 us";
    for (int n = 24; n < 32; ++n)
        EXPECT_EQ(texts[n], "?") << "still port D, channel " << n;
    EXPECT_FALSE(tickingAfterClose) << "Close stops the timer";
}

TEST_F(LiveModeTest, FrequencyModeWithoutAUnitShowsDemonstrationValues)
{
    CVelmoraDoc& doc = Document();
    m_io.SetState(-1);
    // Accepts a question mark, or one to three digits with up to three decimals and a unit.
    // "2.5MHz" passes; "1000KHz" does not, because that value belongs in the next unit.
    const QRegularExpression form("^(\\?|\\d{1,3}(\\.\\d{1,3})?(Hz|KHz|MHz))$");
    int valued = 0;
    SetModalRunner([&](QDialog& dlg) {
        auto& d = dynamic_cast<CFrequencyModeDlg&>(dlg);
        d.show();
        EXPECT_TRUE(plat::WaitPumping([&] { return d.TickCount() >= 2; }, kWaitMs));
        for (int n = 0; n < 32; ++n) {
            const QString t = d.ValueButton(n)->text();
            EXPECT_TRUE(form.match(t).hasMatch()) << t.toStdString();
            // The comparison adds 1 for each button that shows a value, so valued ends as a count
            // out of 32.
            valued += t != "?";
        }
        QTest::mouseClick(d.CloseButton(), Qt::LeftButton);
        return d.result();
    });
    doc.OnFrequencyMode();
    EXPECT_GT(valued, 16) << "pseudo-random values, rarely 0";
    m_io.SetState(1);
}

TEST_F(LiveModeTest, LogicModeShowsLevelsAndPulsesAfterItsFirstTick)
{
    CVelmoraDoc& doc = Document();
    doc.GetParam().SetInternalFrequency(100000000);
    std::array<int, 32> states{};
    QImage image;
    SetModalRunner([&](QDialog& dlg) {
        auto& d = dynamic_cast<CLogicModeDlg&>(dlg);
        d.show();
        // The first tick clears the first-paint flag. The short wait after it gives further ticks
        // and the repaint a chance before the states are read.
        EXPECT_TRUE(plat::WaitPumping([&] { return !d.IsFirstPaint(); }, kWaitMs));
        QTest::qWait(30);
        for (int n = 0; n < 32; ++n)
            states[static_cast<size_t>(n)] = d.GetState(n);
        // No events are processed between reading the states and this grab, so the picture and the
        // numbers describe the same moment.
        image = d.grab().toImage();
        QTest::mouseClick(d.CloseButton(), Qt::LeftButton);
        EXPECT_FALSE(d.IsTicking());
        return d.result();
    });
    EXPECT_TRUE(m_frame->ExecuteCommand(ID_LOGIC_MODE));
    // Port D holds 0x50: channels 28 and 30 high, the others low; channels 15-18 are clocks.
    const int portD[8] = {0, 0, 0, 0, 1, 0, 1, 0};
    // 0x50 has bits 4 and 6 set, and bit 0 belongs to channel 24, so the high channels are 24 + 4
    // = 28 and 24 + 6 = 30.
    for (int n = 24; n < 32; ++n)
        EXPECT_EQ(states[static_cast<size_t>(n)], portD[n - 24]) << n;
    for (int n = 15; n <= 18; ++n)
        EXPECT_EQ(states[static_cast<size_t>(n)], CLogicModeDlg::kPulse) << n;
    ASSERT_FALSE(image.isNull());
    // The cell rectangles are used directly as image pixels, which holds while the grabbed image
    // has the same scale as the window.
    const CellColours high = ColoursIn(image, CLogicModeDlg::ChannelCell(28));
    EXPECT_GT(high.red, 10);
    // No pixel of another state's colour may remain, so a new picture must replace the previous
    // one and not be drawn over it in part.
    EXPECT_EQ(high.green + high.blue, 0);
    const CellColours low = ColoursIn(image, CLogicModeDlg::ChannelCell(24));
    EXPECT_GT(low.green, 10);
    EXPECT_EQ(low.red + low.blue, 0);
    const CellColours pulse = ColoursIn(image, CLogicModeDlg::ChannelCell(15));
    EXPECT_GT(pulse.blue, 10);
    EXPECT_EQ(pulse.red + pulse.green, 0);
    EXPECT_GT(ColoursIn(image, CLogicModeDlg::LegendCell(0)).green, 10) << "Low Level legend";
    EXPECT_GT(ColoursIn(image, CLogicModeDlg::LegendCell(1)).red, 10) << "High Level legend";
    EXPECT_GT(ColoursIn(image, CLogicModeDlg::LegendCell(2)).blue, 10) << "Pulse legend";
    // The white of a picture lets the window show: the cell's corner keeps the window colour.
    const QRect cell = CLogicModeDlg::ChannelCell(24);
    EXPECT_NE(image.pixelColor(cell.topLeft()), QColor(Qt::white));
}

TEST_F(LiveModeTest, LogicModeDrawsNothingBeforeItsFirstTickAndDemoStatesAgree)
{
    CVelmoraDoc& doc = Document();
    m_io.SetState(-1);
    // Must be set before the dialog is shown. With an hour between ticks, the explicit OnTimer()
    // calls below are the only ones that happen during the test.
    LiveModeTimings::tickMs = 3600000;  // ticks by hand
    CLogicModeDlg d;
    d.SetDocument(&doc);
    d.show();
    QTest::qWait(20);
    QImage image = d.grab().toImage();
    for (int n = 0; n < 32; ++n) {
        const CellColours c = ColoursIn(image, CLogicModeDlg::ChannelCell(n));
        EXPECT_EQ(c.red + c.green + c.blue, 0) << "channel " << n;
    }
    for (int i = 0; i < 3; ++i) {
        const CellColours c = ColoursIn(image, CLogicModeDlg::LegendCell(i));
        EXPECT_EQ(c.red + c.green + c.blue, 0) << "legend " << i;
    }
    // Within one second every channel draws the same state.
    std::set<int> seen;
    // The clock is faked, so the six seconds pass without waiting. The state may repeat from one
    // second to the next, so the test asks just for at least two different states among the six.
    for (std::time_t t : {1000, 1001, 1002, 1003, 1004, 1005}) {
        // Captures t by value: the function stays installed after this round of the loop has
        // ended.
        LiveModeTimings::now = [t] { return t; };
        d.OnTimer();
        for (int n = 1; n < 32; ++n)
            ASSERT_EQ(d.GetState(n), d.GetState(0)) << "second " << t << ", channel " << n;
        seen.insert(d.GetState(0));
    }
    EXPECT_GT(seen.size(), 1u) << "another second, another state";
    EXPECT_FALSE(d.IsFirstPaint());
    QTest::qWait(20);
    image = d.grab().toImage();
    const CellColours c = ColoursIn(image, CLogicModeDlg::ChannelCell(0));
    EXPECT_GT(c.red + c.green + c.blue, 10) << "drawn after the tick";
    m_io.SetState(1);
}

// A loaded option file whose widest noise filter is `limit` clocks.
void LoadNoiseLimit(CModelOptions& o, int limit)
{
    std::vector<uint8_t> b;
    // Writes the value with its lowest byte first, as many bytes as asked for: 28944 is 0x7110 and
    // becomes 10 71.
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(10000, 4);
    put(30000, 4);
    put(28944, 2);
    for (int i = 0; i < 58; ++i)
        put(0, 4);
    // The limit goes into entry 1 of the last 50 values, at byte 4 + 4 + 2 + 58 * 4 + 4 = 246 of a
    // 442-byte image. The other entries stay 0.
    for (int i = 0; i < 50; ++i)
        put(i == 1 ? static_cast<uint32_t>(limit) : 0, 4);
    // A failed ASSERT leaves just this helper. Callers wrap the call in ASSERT_NO_FATAL_FAILURE so
    // that they stop too.
    ASSERT_TRUE(o.ReadImage(b.data(), b.size()));
    o.SetLoaded(true);
}

TEST_F(LiveModeTest, NoiseFilterListsTheModelsWidthsAndStoresTheChoice)
{
    CVelmoraDoc& doc = Document();
    ASSERT_NO_FATAL_FAILURE(LoadNoiseLimit(m_options, 4));
    doc.GetParam().SetNoiseFilter(2);
    bool changed = false;
    QStringList labels;
    SetModalRunner([&](QDialog& dlg) {
        auto& d = dynamic_cast<CNoiseFilterDlg&>(dlg);
        d.show();
        QComboBox* list = d.List();
        for (int i = 0; i < list->count(); ++i)
            labels << list->itemText(i);
        // The list index equals the width in clocks because "None" takes index 0. A limit of 4
        // therefore gives five entries, and one step down from 2 selects 3.
        EXPECT_EQ(list->currentIndex(), 2) << "the stored width is selected";
        EXPECT_FALSE(d.IsChanged());
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentText(), "3 clock");
        QTest::mouseClick(d.findChild<QPushButton*>("Ctrl1"), Qt::LeftButton);
        return d.result();
    });
    ASSERT_NE(GetDocumentDialogs(), nullptr);
    EXPECT_TRUE(GetDocumentDialogs()->RunNoiseFilterDialog(doc, changed));
    EXPECT_EQ(labels, QStringList({"None", "1 clock", "2 clock", "3 clock", "4 clock"}));
    EXPECT_TRUE(changed);
    EXPECT_EQ(doc.GetParam().GetNoiseFilter(), 3);

    // Cancel stores nothing.
    SetModalRunner([&](QDialog& dlg) {
        auto& d = dynamic_cast<CNoiseFilterDlg&>(dlg);
        // The selection moves before the dialog is rejected, which shows that a new selection
        // alone does not reach the document.
        d.List()->setCurrentIndex(0);
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(GetDocumentDialogs()->RunNoiseFilterDialog(doc, changed));
    EXPECT_EQ(doc.GetParam().GetNoiseFilter(), 3);
}

TEST_F(LiveModeTest, NoiseFilterOkWithNothingSelectedKeepsTheStoredWidth)
{
    CVelmoraDoc& doc = Document();
    ASSERT_NO_FATAL_FAILURE(LoadNoiseLimit(m_options, 4));
    // 7 lies above the limit of 4, so no entry matches and the index is -1. OK must then leave the
    // stored 7 alone and not write the -1 back.
    doc.GetParam().SetNoiseFilter(7);
    CNoiseFilterDlg d(&m_options);
    d.SetDocument(&doc);
    d.SetDocument(nullptr);  // leaves the document
    EXPECT_EQ(d.List()->count(), 5);
    EXPECT_EQ(d.List()->currentIndex(), -1) << "7 clocks is not offered";
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(doc.GetParam().GetNoiseFilter(), 7);

    // These options were never loaded, so no limit applies and the list runs from "None" to 10
    // clocks. The stored 7 can now be selected.
    CModelOptions none;
    CNoiseFilterDlg all(&none);
    all.SetDocument(&doc);
    EXPECT_EQ(all.List()->count(), 11);
    EXPECT_EQ(all.List()->itemText(10), "10 clock");
    EXPECT_EQ(all.List()->currentIndex(), 7);
}

TEST_F(LiveModeTest, DebugParametersListsTheUnitsRegistersAndResets)
{
    CVelmoraDoc& doc = Document();
    doc.GetParam().SetClockMode(1);
    std::vector<int> counts;
    QString first;
    SetModalRunner([&](QDialog& dlg) {
        auto& d = dynamic_cast<CParameterDumpDlg&>(dlg);
        d.show();
        counts.push_back(d.List()->count());
        first = d.List()->count() ? d.List()->item(0)->text() : QString();
        QTest::mouseClick(d.ResetButton(), Qt::LeftButton);
        // The second count is taken after Reset in the same dialog. Equal counts show that the
        // list was emptied before it was filled; appending would give 190.
        counts.push_back(d.List()->count());
        return QDialog::Accepted;
    });
    EXPECT_TRUE(m_frame->ExecuteCommand(kIdDebugParameters));
    EXPECT_EQ(counts, std::vector<int>({95, 95})) << "Reset fills the list again";
    EXPECT_EQ(first, "Inside clock");

    // The runner is still installed and captures counts by reference, so it serves the second
    // command once the vector is empty.
    counts.clear();
    m_io.SetState(-1);
    EXPECT_TRUE(m_frame->ExecuteCommand(kIdDebugParameters));
    EXPECT_EQ(counts, std::vector<int>({58, 58})) << "without a unit Reset does nothing";
    m_io.SetState(1);
}

TEST_F(LiveModeTest, DebugRamDataListsEverySampleAndSelectsTheTrigger)
{
    CVelmoraDoc& doc = Document();
    doc.GetParam().SetRamSizeIndex(0);
    doc.SetMemoryDepth(2048);
    ASSERT_TRUE(doc.AllocSampleBuffer());
    doc.GetParam().SetTriggerBarPos(100);
    // A sample takes four bytes, so this is byte 402, the third byte of sample 100. It appears as
    // the third pair in "00 00 AB 00".
    doc.GetSampleBuffer()[100 * 4 + 2] = 0xAB;
    int lines = 0;
    int selected = -1;
    QString lastLine, triggerLine;
    SetModalRunner([&](QDialog& dlg) {
        auto& d = dynamic_cast<CMemoryDataDlg&>(dlg);
        d.show();
        lines = d.LineCount();
        selected = d.SelectedLine();
        triggerLine = d.LineText(100);
        lastLine = d.LineText(2047);
        return QDialog::Accepted;
    });
    EXPECT_TRUE(m_frame->ExecuteCommand(kIdDebugRamData));
    EXPECT_EQ(lines, 2048);
    EXPECT_EQ(selected, 100);
    EXPECT_EQ(triggerLine, "No.100    00 00 AB 00   Trigger Bar Pos");
    EXPECT_EQ(lastLine, "No.2047    00 00 00 00");

    // A 2 M-sample record of a model with that depth: its lines are made when they are shown.
    param_tables::ModelInfo model = param_tables::MakeModelInfo(m_io.GetIdentity(), &m_options);
    model.ramSizeChoices = 9;
    // The lambda holds its own copy of the model, so the source remains usable after this block.
    // Nine choices make index 8 the highest, which the next line selects.
    param_tables::SetModelSource([model] { return model; });
    doc.GetParam().SetRamSizeIndex(8);
    ASSERT_EQ(doc.GetParam().GetRecordDepth(), 2097152);
    // Half of 2097152, far from the first lines, so the selection has to reach deep into a list
    // whose lines are not made in advance.
    doc.GetParam().SetTriggerBarPos(1048576);
    EXPECT_TRUE(m_frame->ExecuteCommand(kIdDebugRamData));
    EXPECT_EQ(lines, 2097152);
    EXPECT_EQ(selected, 1048576);
    EXPECT_EQ(lastLine, "No.2047    00 00 00 00");
}

}  // namespace

namespace {

using namespace frametest;
using namespace velmora;

// A second main window in the same program: a dialog no one runs still ends (the chain of
// document dialogs is no ring).
TEST_F(MainFrameTest, ASecondFrameKeepsTheDocumentDialogsAChain)
{
    MakeFrame();
    // The first frame is destroyed before the second is made, so the second has to link itself to
    // whatever dialogs the first one left in place.
    m_frame.reset();
    CMainFrame& f = MakeFrame();
    CFrameDocument* doc = f.NewDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(GetDocumentDialogs(), nullptr);
    int32_t width = 0;
    bool on = false;
    // No link in the chain runs this dialog, so the call must reach the end and return false. In a
    // ring it would be passed on without end.
    EXPECT_FALSE(GetDocumentDialogs()->RunBusWidthFilterDialog(doc->GetDoc(), width, on, 0));
    // The frame's own dialogs are in front: its stacking dialog, cancelled.
    auto answered = velmora_test::AnswerModal<CMultiStackDlg>([](CMultiStackDlg& dlg) { dlg.reject(); });
    // The answer has to be prepared beforehand, because this call does not return until the dialog
    // is closed. The check after it shows that a dialog really opened, so false means cancelled
    // here and not unhandled as above.
    EXPECT_FALSE(GetDocumentDialogs()->RunMultiStackDialog(doc->GetDoc()));
    EXPECT_TRUE(answered.Answered());
}

}  // namespace
