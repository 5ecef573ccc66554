// A Stop during a repetitive run, on the program's road: wherever in the run's cycle the Stop
// comes, the waveform window keeps a whole capture on screen, the one the Customize sheet's
// "reserve" setting says (the last one shown, or the unit's memory read at the stop).
#include "program_road.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bar_list.h"
#include "frame_document.h"
#include "main_frame.h"
#include "main_toolbars.h"
#include "platform/profile.h"
#include "top_pane.h"
#include "velmora_doc.h"
#include "wave_frame_commands.h"
#include "wave_split_frame.h"
#include "wave_view.h"

namespace velmora_road {
namespace {

using namespace velmora;

constexpr int kStopRamIndex2K = 0;
constexpr int kStopRamIndex256K = 5;

// Where in a pass of the run the Stop comes, told by what the status bar's progress pane shows
// (the capture thread waits while the main frame shows it).
enum class Moment {
    Between,      // between two captures: the first pass is over, the next not armed yet
    TriggerWait,  // the next pass waits for the trigger
    Read,         // the next capture is read from the unit
    Processing,   // the next capture has been read
    DecodeStep,   // the next capture's samples are being split
    BusDecoding,  // the next capture's buses are being decoded
    Drawing,      // the next capture is being drawn
    FirstWait,    // a single run waits for its trigger
};

const char* MomentName(Moment m)
{
    switch (m) {
    case Moment::Between: return "between two captures";
    case Moment::TriggerWait: return "trigger wait";
    case Moment::Read: return "read";
    case Moment::Processing: return "processing";
    case Moment::DecodeStep: return "decode step";
    case Moment::BusDecoding: return "bus decoding";
    case Moment::Drawing: return "drawing";
    case Moment::FirstWait: return "first trigger wait";
    }
    return "?";
}

// Presses Stop when the progress pane shows the chosen moment of the run's second pass.
class StopAtMoment : public QObject {
public:
    StopAtMoment(CMainFrame& frame, Moment moment) : m_frame(frame), m_moment(moment)
    {
        for (QLabel* label : frame.statusBar()->findChildren<QLabel*>())
            label->installEventFilter(this);
    }
    ~StopAtMoment() override
    {
        for (QLabel* label : m_frame.statusBar()->findChildren<QLabel*>())
            label->removeEventFilter(this);
    }
    bool Stopped() const { return m_stopped; }
    // What the window showed just before the Stop.
    std::vector<uint32_t> m_shownLists[8];
    uint32_t m_shownLength = 0;
    CVelmoraDoc* m_doc = nullptr;
    // Runs just before the Stop is pressed.
    std::function<void()> m_beforeStop;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_stopped)
            return false;
        auto* label = static_cast<QLabel*>(watched);
        const std::string text = label->text().toStdString();
        if (!m_pane) {
            if (text != "Waiting.")
                return false;
            m_pane = label;  // the progress pane
        }
        if (label != m_pane)
            return false;
        if (Due(text))
            PressStop();
        return false;
    }

private:
    // Each new text of the pane counts once (a repaint and a later paint show the same one).
    bool Due(const std::string& text)
    {
        if (text == m_last)
            return false;
        m_last = text;
        if (text == "Reading")
            ++m_reads;
        if (text == "Drawing")
            ++m_drawings;
        if (text == "Processing" && m_reads == 2)
            m_secondProcessing = true;
        switch (m_moment) {
        case Moment::Between: return m_drawings == 1 && text == "End!";
        case Moment::TriggerWait: return m_drawings == 1 && m_reads == 1 && text.rfind("Waiting", 0) == 0;
        case Moment::Read: return m_reads == 2 && text == "Reading";
        case Moment::Processing: return m_reads == 2 && text == "Processing";
        case Moment::DecodeStep: return m_secondProcessing && text.find('%') != std::string::npos;
        case Moment::BusDecoding: return m_reads == 2 && text == "Bus Decoding";
        case Moment::Drawing: return m_drawings == 2;
        case Moment::FirstWait: return m_reads == 0 && text.rfind("Waiting", 0) == 0;
        }
        return false;
    }
    void PressStop()
    {
        m_stopped = true;
        if (m_beforeStop)
            m_beforeStop();
        if (m_doc) {
            m_shownLength = m_doc->GetRecordLength();
            for (int c = 0; c < 8; ++c)
                if (auto* list = m_doc->GetTransitionList(c))
                    m_shownLists[c] = *list;
        }
        for (QAction* a : m_frame.findChildren<QAction*>())
            if (a->data().toUInt() == ID_STOP && !a->text().isEmpty()) {
                a->trigger();
                break;
            }
    }

    CMainFrame& m_frame;
    Moment m_moment;
    QLabel* m_pane = nullptr;
    bool m_stopped = false;
    int m_reads = 0;
    int m_drawings = 0;
    std::string m_last;
    bool m_secondProcessing = false;
};

class RepetitiveStopRoad : public ProgramRoad {
protected:
    void PickRamSize(int index)
    {
        QComboBox* box = Frame().Toolbars().RamSizeBox();
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void TypeRate(const char* rate)
    {
        QLineEdit* edit = Frame().Toolbars().RateBox()->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, rate);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    bool CommandEnabled(unsigned id)
    {
        Frame().UpdateCommandStates();
        QAction* a = ActionOf(id);
        return a && a->isEnabled();
    }
    static std::string Readout(CWaveSplitFrame& w, const std::string& label)
    {
        for (const TopPaneReadout& r : w.TopPane()->Readouts())
            if (r.text.rfind(label, 0) == 0)
                return r.text;
        return "(no " + label + ")";
    }

    // The stop table of one depth and one setting.
    void StopTable(int ramIndex, const char* rate, uint32_t depth, int reserve)
    {
        plat::CProfile::Default()->WriteInt("Setting", "reserve", reserve);
        const Moment moments[] = {Moment::Between,    Moment::TriggerWait, Moment::Read,   Moment::Processing,
                                  Moment::DecodeStep, Moment::BusDecoding, Moment::Drawing};
        for (bool withBus : {false, true}) {
            CFrameDocument* doc = NewDocument();
            ASSERT_NE(doc, nullptr);
            CVelmoraDoc& d = doc->GetDoc();
            PickRamSize(ramIndex);
            TypeRate(rate);
            if (withBus) {
                ::CBusDataItem* uart = GroupChannels({hwproc::SimSignalPlan::kUartChannel});
                ASSERT_NE(uart, nullptr);
                ASSERT_NO_FATAL_FAILURE(BindDecoder(RowOfBus(d, uart), "uart"));
            }
            ASSERT_TRUE(RunSingle());
            ASSERT_EQ(d.GetRecordLength(), depth);
            for (Moment m : moments) {
                SCOPED_TRACE(std::string(withBus ? "with a bus, " : "no bus, ") + MomentName(m));
                StopAtMoment stop(Frame(), m);
                stop.m_doc = &d;
                ASSERT_TRUE(Trigger(ID_REPETITIVE_RUN));
                ASSERT_TRUE(plat::WaitPumping([&] { return stop.Stopped(); }, 10000));
                ASSERT_TRUE(WaitIdle(*doc));
                QApplication::processEvents();
                // A whole capture shows: the rows carry the record to its end, the zoom works.
                EXPECT_TRUE(d.HasWaveData());
                EXPECT_TRUE(CommandEnabled(kFrameCmdZoomIn));
                EXPECT_EQ(d.GetRecordLength(), depth);
                uint32_t last = 0;
                for (int c = 0; c < 8; ++c)
                    if (auto* list = d.GetTransitionList(c); list && !list->empty())
                        last = std::max(last, list->back());
                EXPECT_GE(last, depth - depth / 50) << "the counter's edges end at " << last;
                EXPECT_EQ(Readout(*WaveWindow(doc), "Total:"), "Total:" + std::to_string(depth));
                // With "reserve" 1 a stop before the next capture is read keeps the one shown.
                const bool beforeRead = m == Moment::Between || (m == Moment::TriggerWait && reserve != 0);
                if (beforeRead) {
                    for (int c = 0; c < 8; ++c)
                        EXPECT_EQ(*d.GetTransitionList(c), stop.m_shownLists[c]) << "channel " << c;
                }
            }
        }
    }
};

TEST_F(RepetitiveStopRoad, A2KRecordKeepingThePresentData) { StopTable(kStopRamIndex2K, "100KHz", 2048, 1); }
TEST_F(RepetitiveStopRoad, A2KRecordReadingTheCapturedData) { StopTable(kStopRamIndex2K, "100KHz", 2048, 0); }
TEST_F(RepetitiveStopRoad, A256KRecordKeepingThePresentData) { StopTable(kStopRamIndex256K, "10MHz", 262144, 1); }
TEST_F(RepetitiveStopRoad, A256KRecordReadingTheCapturedData) { StopTable(kStopRamIndex256K, "10MHz", 262144, 0); }

// Stop pressed on the poll where the unit is lost, keeping the present data: the window shows the
// previous capture, its bars and its record length again when the unit-lost message comes, and
// keeps them; a restarted program on a unit that is back captures again.
TEST_F(RepetitiveStopRoad, AStopOnThePollThatLosesTheUnitKeepsThePreviousCapture)
{
    plat::CProfile::Default()->WriteInt("Setting", "reserve", 1);
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    CVelmoraDoc& d = doc->GetDoc();
    PickRamSize(kStopRamIndex2K);
    TypeRate("100KHz");
    ASSERT_TRUE(RunSingle());
    ASSERT_EQ(d.GetRecordLength(), 2048u);
    const double trigger = d.GetBars().GetBarPosition(CBarList::kTriggerBar);
    const std::string total = Readout(*WaveWindow(doc), "Total:");
    std::vector<uint32_t> lists[8];
    for (int c = 0; c < 8; ++c)
        lists[c] = *d.GetTransitionList(c);

    // The next capture is slow to fill and puts its trigger elsewhere: the unit is lost while its
    // trigger is awaited.
    TypeRate("100Hz");
    QComboBox* pos = Frame().Toolbars().TriggerPosBox();
    ASSERT_GT(pos->count(), 1);
    pos->setCurrentIndex(0);
    emit pos->activated(0);
    ASSERT_TRUE(d.HasWaveData());
    uint32_t lengthAtMessage = 0;
    std::vector<std::string> messages;
    m_answerBox = [&](const plat::MessageBoxRequest& r) {
        messages.push_back(r.text);
        lengthAtMessage = d.GetRecordLength();
        return plat::IDOK;
    };
    double triggerOfTheWait = -1;
    {
        StopAtMoment stop(Frame(), Moment::FirstWait);
        stop.m_beforeStop = [&] {
            hwproc::SimSetLostAtPoll(1);
            triggerOfTheWait = d.GetBars().GetBarPosition(CBarList::kTriggerBar);
        };
        ASSERT_TRUE(Trigger(ID_SINGLE_RUN));
        ASSERT_TRUE(plat::WaitPumping([&] { return stop.Stopped(); }, 10000));
        ASSERT_TRUE(WaitIdle(*doc));
    }
    QApplication::processEvents();
    ASSERT_NE(triggerOfTheWait, trigger) << "the aborted run places its own T";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("The USB cable has been disconnected"), std::string::npos);
    EXPECT_EQ(lengthAtMessage, 2048u);
    EXPECT_EQ(d.GetRecordLength(), 2048u);
    EXPECT_EQ(d.GetBars().GetBarPosition(CBarList::kTriggerBar), trigger);
    EXPECT_EQ(d.GetBars().GetBarPosition(CBarList::kDataStopBar), 2048.0);
    EXPECT_TRUE(d.HasWaveData());
    EXPECT_EQ(Readout(*WaveWindow(doc), "Total:"), total);
    for (int c = 0; c < 8; ++c)
        if (const std::vector<uint32_t>* list = d.GetTransitionList(c))
            EXPECT_EQ(*list, lists[c]) << "channel " << c;
        else
            ADD_FAILURE() << "no list for channel " << c;

    m_answerBox = nullptr;
    hwproc::SimClearFailures();
    ASSERT_TRUE(Restart());
    PickRamSize(kStopRamIndex2K);
    TypeRate("100KHz");
    ASSERT_TRUE(RunSingle());
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_TRUE(ActiveDocument()->GetDoc().HasWaveData());
}

// "Total" in time display reads the record's time, 262144 samples at 10 MHz, on every road
// that repaints the top pane: the mode switch, Go To T right after it, Show all Data (F10), and
// a Stop of a repetitive run wherever it comes, in both settings; the display range beside it
// reads in the same unit.
TEST_F(RepetitiveStopRoad, TotalReadsTheRecordsTimeOnEveryRoad)
{
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    PickRamSize(kStopRamIndex256K);
    TypeRate("10MHz");
    ASSERT_TRUE(RunSingle());
    CWaveSplitFrame* w = WaveWindow(doc);
    const std::string total = "Total:26.2144ms";
    auto check = [&](const char* road, const char* range) {
        SCOPED_TRACE(road);
        QApplication::processEvents();
        EXPECT_EQ(Readout(*w, "Total:"), total);
        EXPECT_EQ(Readout(*w, "Display Range:"), std::string("Display Range:") + range);
    };
    ASSERT_TRUE(Trigger(ID_TIME_DISPLAY));
    check("Time Display", "-2.5us ~ 2.9us");
    w->WaveView()->setFocus();
    Key(Qt::Key_T);
    check("Go To T right after Time Display", "-2.5us ~ 2.9us");
    Key(Qt::Key_F10);
    check("Show all Data", "-13.1072ms ~ 13.1072ms");
    for (int reserve : {1, 0}) {
        plat::CProfile::Default()->WriteInt("Setting", "reserve", reserve);
        for (Moment m : {Moment::Between, Moment::TriggerWait, Moment::Read, Moment::DecodeStep, Moment::Drawing}) {
            SCOPED_TRACE(std::string("reserve ") + std::to_string(reserve) + ", a Stop at the " + MomentName(m));
            StopAtMoment stop(Frame(), m);
            ASSERT_TRUE(Trigger(ID_REPETITIVE_RUN));
            ASSERT_TRUE(plat::WaitPumping([&] { return stop.Stopped(); }, 10000));
            ASSERT_TRUE(WaitIdle(*doc));
            check("after the Stop", "-13.1072ms ~ 13.1072ms");
            w->WaveView()->setFocus();
            Key(Qt::Key_T);
            check("Go To T after the Stop", "-13.1072ms ~ 13.1072ms");
        }
    }
}

}  // namespace
}  // namespace velmora_road
