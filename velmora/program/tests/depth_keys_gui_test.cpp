// Memory depth and the waveform window's keys on the program's road: the RAM-size box after
// Sampling Setup, depth and rate after a restart, bars A and B after a capture of another
// depth, and the bar and mode keys wherever the window put the focus.
#include "program_road.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <tuple>
#include <vector>

#include "bar_list.h"
#include "frame_document.h"
#include "main_frame.h"
#include "main_toolbars.h"
#include "modal_answer.h"
#include "sampling_setup_dlg.h"
#include "toolbar_combos.h"
#include "top_pane.h"
#include "velmora_doc.h"
#include "wave_split_frame.h"
#include "wave_view.h"

namespace velmora_road {
namespace {

using namespace velmora;

constexpr unsigned kSamplingSetupCommand = 32798;
constexpr unsigned kZoomModeCommand = 32994;
constexpr unsigned kHandModeCommand = 33055;
constexpr int kIndex128K = 4;
constexpr int kIndex256K = 5;

class DepthKeysRoad : public ProgramRoad {
protected:
    // The main window active again, as the window system leaves it when a window over it closes.
    void Reactivate()
    {
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        QCoreApplication::processEvents();
    }
    // A key typed on the keyboard (to the widget that holds the focus).
    void Type(Qt::Key key)
    {
        Key(key);
        QCoreApplication::processEvents();
    }
    void Capture(CFrameDocument& doc)
    {
        ASSERT_NO_FATAL_FAILURE(Reactivate());
        ASSERT_TRUE(RunSingle());
        ASSERT_TRUE(doc.GetDoc().HasWaveData());
        ASSERT_NO_FATAL_FAILURE(Reactivate());
    }
    // Picks an entry of the toolbar's RAM-size box.
    void PickRamSize(int index)
    {
        QComboBox* box = Frame().Toolbars().RamSizeBox();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    std::string RamBoxText() { return Frame().Toolbars().RamSizeBox()->currentText().toStdString(); }
    // Whether every toolbar button and menu item of a command shows checked.
    bool CommandChecked(unsigned id)
    {
        Frame().UpdateCommandStates();
        bool any = false;
        for (QAction* a : Frame().findChildren<QAction*>())
            if (a->data().toUInt() == id && a->isCheckable()) {
                any = true;
                if (!a->isChecked())
                    return false;
            }
        return any;
    }
    // The top pane's read-out that starts with a label ("A - T", "Total:").
    static std::string Readout(CWaveSplitFrame& w, const std::string& label)
    {
        for (const TopPaneReadout& r : w.TopPane()->Readouts())
            if (r.text.rfind(label, 0) == 0)
                return r.text;
        return "(no " + label + ")";
    }
};

TEST_F(DepthKeysRoad, SamplingSetupDepthShowsInTheRamBoxAndTheNextCaptureHoldsIt)
{
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    CWaveSplitFrame* w = WaveWindow(doc);
    EXPECT_EQ(RamBoxText(), "2K");

    auto answer = velmora_test::AnswerModal<CSamplingSetupDlg>([](CSamplingSetupDlg& dlg) {
        dlg.m_ramList->setCurrentIndex(kIndex256K);
        emit dlg.m_ramList->activated(kIndex256K);
        // The largest size is the double mode: no compression, and for this unit's model
        // family (sixteen channels in every mode) no channel-limit line under either control.
        EXPECT_FALSE(dlg.m_compressionBox->isChecked());
        EXPECT_FALSE(dlg.m_compressionBox->isEnabled());
        EXPECT_EQ(dlg.m_hintRam->text().toStdString(), "");
        EXPECT_EQ(dlg.m_hintCompression->text().toStdString(), "");
        dlg.m_okButton->click();
    });
    ASSERT_TRUE(Trigger(kSamplingSetupCommand));
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(RamBoxText(), "256K") << "right after OK";

    ASSERT_NO_FATAL_FAILURE(Capture(*doc));
    EXPECT_EQ(doc->GetDoc().GetRecordLength(), 262144u);
    EXPECT_EQ(Readout(*w, "Total:"), "Total:262144");
    EXPECT_EQ(RamBoxText(), "256K") << "after the capture";
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

TEST_F(DepthKeysRoad, ARestartKeepsTheRateAndStartsAtTheSmallestDepth)
{
    {
        CFrameDocument* doc = ActiveDocument();
        ASSERT_NE(doc, nullptr);
        QLineEdit* rate = Frame().Toolbars().RateBox()->lineEdit();
        rate->selectAll();
        QTest::keyClicks(rate, "25MHz");
        QTest::keyClick(rate, Qt::Key_Return);
        PickRamSize(kIndex256K);
        EXPECT_EQ(RamBoxText(), "256K");
        ASSERT_EQ(doc->GetDoc().GetParam().GetInternalFrequency(), 25000000);
    }
    // The next start reads the program's profile afresh.
    ASSERT_TRUE(Restart());
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Frame().Toolbars().RateBox()->currentText().toStdString(), "25MHz");
    // The depth has no place in the profile: a new capture window starts at the smallest one.
    EXPECT_EQ(RamBoxText(), "2K");
    ASSERT_NO_FATAL_FAILURE(Capture(*doc));
    EXPECT_EQ(doc->GetDoc().GetRecordLength(), 2048u);
    EXPECT_DOUBLE_EQ(doc->GetDoc().GetSamplingFrequency(), 25e6);
}

TEST_F(DepthKeysRoad, BarsAAndBAfterACaptureOfAnotherDepth)
{
    constexpr int kIndex2K = 0;
    struct Case {
        const char* what;
        bool pageMode;
        std::vector<int> depths;  // RAM-size indexes, one capture each
        double bBeforeLast;       // bar B put there before the last capture (-1: left where it is)
        double t, a, b;           // bar positions after the last capture
        const char* aPos;
        const char* aMinusT;
        int aTag, bTag;  // where the bar's tag is: -1 the view's left edge, 0 inside, 1 the right edge
    };
    // The document's bars at first: T 1023, A 1008, B 1038 (2K). A capture of another depth moves
    // T; A and B keep their distance to it, inside the record. Delay mode (delay 100, 50 %) puts
    // T at depth - (delay + post) - 1 and A at depth + post - (delay + post) - 1, post = depth / 2;
    // B keeps its distance to T. The largest depth is the double mode: T on an even sample.
    const Case cases[] = {
        {"page mode, 2K to 128K", true, {kIndex128K}, -1, 65535, 65520, 65550, "A Pos:-15", "A - T = 15", 0, 0},
        {"page mode, 2K to 256K", true, {kIndex256K}, -1, 131072, 131057, 131087, "A Pos:-15", "A - T = 15", 0, 0},
        {"page mode, 128K and back to 2K", true, {kIndex128K, kIndex2K}, -1, 1023, 1008, 1038, "A Pos:-15",
         "A - T = 15", 0, 0},
        {"page mode, B far from T, then 2K", true, {kIndex128K, kIndex2K}, 100000, 1023, 1008, 2047, "A Pos:-15",
         "A - T = 15", 0, 1},
        {"delay mode, 2K to 128K", false, {kIndex128K}, -1, 65435, 130971, 65450, "A Pos:65536", "A - T = 65536", 1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFrameDocument* doc = NewDocument();
        ASSERT_NE(doc, nullptr);
        CWaveSplitFrame* w = WaveWindow(doc);
        CWaveView* v = w->WaveView();
        CVelmoraDoc& d = doc->GetDoc();
        ASSERT_DOUBLE_EQ(d.GetBars().GetBarPosition(1), 1008);
        if (!c.pageMode) {
            d.GetParam().SetTriggerPageMode(false);
            d.GetParam().SetTriggerDelay(100);
        }
        for (size_t i = 0; i < c.depths.size(); ++i) {
            if (i + 1 == c.depths.size() && c.bBeforeLast >= 0)
                d.GetBars().SetBarPosition(2, c.bBeforeLast);
            PickRamSize(c.depths[i]);
            ASSERT_NO_FATAL_FAILURE(Capture(*doc));
        }
        EXPECT_DOUBLE_EQ(d.GetBars().GetBarPosition(0), c.t);
        EXPECT_DOUBLE_EQ(d.GetBars().GetBarPosition(1), c.a);
        EXPECT_DOUBLE_EQ(d.GetBars().GetBarPosition(2), c.b);
        EXPECT_EQ(Readout(*w, "A Pos:"), c.aPos);
        EXPECT_EQ(Readout(*w, "A - T"), c.aMinusT);
        // The view shows the trigger; a bar outside it has its tag at the view's edge.
        EXPECT_DOUBLE_EQ(v->GetCenterPosition(), c.t);
        const int width = v->viewport()->width();
        auto where = [width](int x) { return x <= 0 ? -1 : x >= width ? 1 : 0; };
        EXPECT_EQ(where(v->BarPanel().GetBarX(1)), c.aTag);
        EXPECT_EQ(where(v->BarPanel().GetBarX(2)), c.bTag);
    }
}

TEST_F(DepthKeysRoad, BarAndModeKeysReachTheViewWhereverTheWindowPutTheFocus)
{
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    CWaveSplitFrame* w = WaveWindow(doc);
    CWaveView* v = w->WaveView();
    CVelmoraDoc& d = doc->GetDoc();
    ASSERT_NO_FATAL_FAILURE(Capture(*doc));

    struct Way {
        const char* what;
        std::function<void()> move;
    };
    const Way ways[] = {
        {"a click on the top pane",
         [&] { QTest::mouseClick(w->TopPane(), Qt::LeftButton, {}, QPoint(w->TopPane()->width() - 3, 3)); }},
        {"the child window itself given the focus (its window active again)",
         [&] { w->setFocus(Qt::ActiveWindowFocusReason); }},
        {"a Sampling Setup closed with Cancel", [&] {
             auto answer = velmora_test::AnswerModal<CSamplingSetupDlg>([](CSamplingSetupDlg& dlg) { dlg.reject(); });
             EXPECT_TRUE(Trigger(kSamplingSetupCommand));
             EXPECT_TRUE(answer.Answered());
             Reactivate();
         }},
    };
    for (const Way& way : ways) {
        way.move();
        QCoreApplication::processEvents();
        for (int bar : {1, 2, 0}) {
            Type(bar == 1 ? Qt::Key_A : bar == 2 ? Qt::Key_B : Qt::Key_T);
            // The bar comes to the middle of the view, under the ruler's centre mark.
            EXPECT_DOUBLE_EQ(v->GetCenterPosition(), d.GetBars().GetBarPosition(bar)) << way.what << ", bar " << bar;
            EXPECT_EQ(v->BarPanel().GetBarX(bar), v->GetCentreX()) << way.what << ", bar " << bar;
        }
        for (const auto& [key, command, other] : {std::tuple{Qt::Key_E, kZoomModeCommand, kHandModeCommand},
                                                  std::tuple{Qt::Key_H, kHandModeCommand, kZoomModeCommand}}) {
            Type(key);
            EXPECT_TRUE(CommandChecked(command)) << way.what << ", key " << QKeySequence(key).toString().toStdString();
            EXPECT_FALSE(CommandChecked(other)) << way.what;
            Type(key);
            EXPECT_FALSE(CommandChecked(command)) << way.what << ", the key again";
        }
    }
}

}  // namespace
}  // namespace velmora_road
