// segmod's Image Display window on real widgets, offscreen: the LED panel's
// rectangles and rendered digits, playback by steps with the timer stepped by
// hand, titles, the bitmap buttons' faces, and one run of the real window
// through slot 61 (clicks, tooltips, the speed menu, message boxes).
#include <gtest/gtest.h>

#include "setup_gui_steps.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <cstdlib>
#include <QToolTip>
#include <memory>
#include <string>
#include <vector>

#include "busmodule/bus_module.h"
#include "image_button.h"
#include "image_display.h"
#include "led_panel.h"
#include "segment_setup.h"
#include "testsignals/segment_signal.h"
#include "testsignals/trace_record.h"

using namespace segmod;
using busui::testing::RunModal;

namespace {

// Fixture for the window and panel tests. The module is one shared instance, so SetUp and TearDown
// bring its settings and texts to a known state, while the bus record and the list of kinds belong
// to the single test. A test normally picks the mode, calls Load, then builds the dialog, because
// the dialog takes its records when it is constructed.
class ImageDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler takes the place of real message boxes, so a refused step ends up in messages
        // instead of blocking the test. The handler it replaces is kept for TearDown.
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) { messages.push_back(s); });
        InstallSegmentSetup();
        m.ResetSettings();
        m.FillDefaultTable(0);
        testsignals::SignalTrace t;
        t.length = 1000;
        t.channels.assign(12, {0});
        record = std::make_unique<testsignals::TraceRecord>(t);
        m.AttachBusRecord(&record->Record());
        // The record borrows the fixture's own array, so Load can refill the kinds without
        // attaching anything again. The module and the record hold plain pointers here; the
        // fixture keeps both objects alive for the whole test.
        record->Record().m_pKinds = &kinds;
        Multiplexed(false);
    }
    void TearDown() override
    {
        // The installed lambda captures this, so it has to go before the fixture does; a later
        // message would otherwise be pushed into a destroyed vector.
        busui::SetSetupMessageHandler(previous);
        // Members are destroyed in reverse order of declaration, kinds before record. Clearing the
        // pointer first means the record does not hold a dangling array while it is being
        // destroyed.
        record->Record().m_pKinds = nullptr;
        m.Texts().RemoveAll();
        m.ResetSettings();
    }
    // Single-digit (no COM line in use) or multiplexed (COM0 in use).
    void Multiplexed(bool on)
    {
        // COM0 has a setting of its own, while the flags of the other lines start at ComUsed with
        // COM1, hence the k - 1. The loop switches those off, so COM0 alone decides the mode.
        m.SetSetting(Com0Used, on ? 1 : 0);
        for (int k = 1; k < kComLines; ++k)
            m.SetSetting(ComUsed + k - 1, 0);
    }
    // Takes one kind per record but one text per character record: idle records have no text, so
    // the two lists may differ in length. Both lists are replaced, and a call without texts leaves
    // the text list empty.
    void Load(const std::vector<int16_t>& k, const std::vector<std::string>& texts = {})
    {
        kinds.SetSize(0);
        for (int16_t v : k)
            kinds.Add(v);
        m.Texts().RemoveAll();
        for (const std::string& s : texts)
            m.Texts().AddText(s.c_str());
    }
    std::vector<std::string> Texts() const
    {
        // Joins caption and text into one string, such as "segmod: Already the last frame!", so a
        // test can compare the whole sequence of messages at once, including that there were none.
        std::vector<std::string> out;
        for (const busui::SetupMessage& s : messages)
            out.push_back(s.caption + ": " + s.text);
        return out;
    }

    SegmentModule& m = SegmentModule::Instance();
    BusModuleInterface& i = m.Interface();
    std::unique_ptr<testsignals::TraceRecord> record;
    BusArray<int16_t> kinds;
    std::vector<busui::SetupMessage> messages;
    busui::SetupMessageHandler previous;
};

const QRect kClient(0, 0, kDisplayWidth, kDisplayHeight);

// The lit segments of every position as a string, position 7 first: one
// group of "ABCDEFG." per position with a lit segment's letter or '-'.
std::string LitMap(const QImage& img, const CLedDisplayPanel& panel, QPoint offset = {})
{
    // The letters follow the segment index of SegmentRect, 0 for A up to 6 for G and 7 for the
    // point.
    static const char kNames[] = "ABCDEFG.";
    std::string out;
    for (int p = kPanelPositions - 1; p >= 0; --p) {
        for (int s = 0; s < kPanelSegments; ++s) {
            // One pixel at the centre of each segment is sampled, with the alpha byte masked off.
            // A colour that is neither lit nor unlit gives '?', so a segment drawn in the wrong
            // place fails the comparison instead of passing as dark.
            const QRgb c = img.pixel(panel.SegmentRect(p, s).center() + offset) & 0xFFFFFF;
            out += c == (kPanelLit & 0xFFFFFF) ? kNames[s] : c == (kPanelUnlit & 0xFFFFFF) ? '-' : '?';
        }
        if (p)
            out += ' ';
    }
    return out;
}

// Eight groups of eight dashes with single spaces between them, 71 characters, exactly what LitMap
// returns for a panel with nothing lit.
const std::string kDark = "-------- -------- -------- -------- -------- -------- -------- --------";
std::string AtPosition(int p, const std::string& group)
{
    std::string out = kDark;
    // A group and its space take 9 characters and position 7 comes first. Position 5 therefore
    // starts at (8 - 1 - 5) * 9 = 18 and position 0 at 63. The group must be 8 characters long, or
    // the string no longer lines up with LitMap.
    out.replace(static_cast<size_t>((kPanelPositions - 1 - p) * 9), 8, group);
    return out;
}

} // namespace

TEST_F(ImageDisplay, PanelRectangles)
{
    // Geometry does not depend on any record, so an empty set is enough. Create comes before
    // Layout here and in the other panel tests, and DrawFrame follows Layout.
    ImageDisplayRecords none;
    CLedDisplayPanel panel(m, none);
    panel.Create(kClient);
    panel.Layout(kClient);
    // QRect::right() and bottom() name the last pixel inside the rectangle. Adding 1 turns them
    // into exclusive edges, so the expected numbers read as left, top, right, bottom with width =
    // right - left.
    auto gdi = [](const QRect& r) { return std::vector<int>{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; };
    EXPECT_EQ(gdi(panel.GetPanelRect()), (std::vector<int>{0, 0, 547, 190}));
    EXPECT_EQ(gdi(panel.GetInnerRect()), (std::vector<int>{10, 10, 537, 180}));
    EXPECT_EQ(panel.Image().size(), QSize(547, 190));
    // x0 = 547 - 58 - 66 k, y0 = 53.
    for (int k : {0, 3, 7}) {
        SCOPED_TRACE(k);
        const int x = 489 - 66 * k, y = 53;
        // Listed in the order A to G and then the point, the order LitMap uses. For k = 0 the top
        // bar is {489, 53, 519, 58} and the point ends at 533, still inside the inner edge of 537.
        // For k = 7, x is 27 and the left bars begin at 22.
        const std::vector<int> want[kPanelSegments] = {
            {x, y, x + 30, y + 5},       {x + 30, y + 5, x + 35, y + 35}, {x + 30, y + 40, x + 35, y + 70},
            {x, y + 70, x + 30, y + 75}, {x - 5, y + 40, x, y + 70},      {x - 5, y + 5, x, y + 35},
            {x, y + 35, x + 30, y + 40}, {x + 39, y + 70, x + 44, y + 75}};
        for (int s = 0; s < kPanelSegments; ++s)
            EXPECT_EQ(gdi(panel.SegmentRect(k, s)), want[s]) << s;
    }
    // Border, background and dark segments; the right and bottom edges stay outside.
    const QImage& img = panel.Image();
    EXPECT_EQ(img.pixel(5, 100) & 0xFFFFFF, kPanelBorder & 0xFFFFFF);
    EXPECT_EQ(img.pixel(20, 20) & 0xFFFFFF, kPanelBackground & 0xFFFFFF);
    // Segment A of position 0 covers columns 489 to 518 and rows 53 to 57. Its first corner is
    // therefore dark segment colour, while column 519 and row 58, one pixel further, must already
    // be background.
    EXPECT_EQ(img.pixel(489, 53) & 0xFFFFFF, kPanelUnlit & 0xFFFFFF);
    EXPECT_EQ(img.pixel(519, 53) & 0xFFFFFF, kPanelBackground & 0xFFFFFF);
    EXPECT_EQ(img.pixel(489, 58) & 0xFFFFFF, kPanelBackground & 0xFFFFFF);
    EXPECT_EQ(LitMap(img, panel), kDark);
}

// Each case runs its draws in order on one panel and checks only the final picture, message and
// text index, so cases with several draws show what one frame leaves behind for the next.
TEST_F(ImageDisplay, PanelDrawsRecordsByKindTextAndTable)
{
    struct Draw {
        int record;
        int textIndex;
    };
    struct Case {
        const char* name;
        bool multiplexed;
        int commonLevel;
        std::vector<int16_t> kinds;
        std::vector<std::string> texts;
        std::vector<Draw> draws;
        std::string lit;
        const char* message;
        // -2 means the index is not checked. -1 would not do as the marker, because negative text
        // indexes are themselves part of what the table tests.
        int textIndexAfter = -2;
    };
    // A character's kind is 5300 plus its index, and the same character with its point lies 21
    // higher: 5308 is 8 and 5329 is 8., 5317 is L and 5339 is P. Without multiplexing the digit
    // goes to position 0 and leaves the message alone, which is why Unknown survives a later
    // digit. With multiplexing the digit after the C in the text picks the position, and the text
    // becomes the message.
    const std::vector<Case> cases = {
        {"no record", false, 0, {}, {}, {{0, 0}}, kDark, ""},
        {"8. lights the rightmost digit", false, 0, {5329}, {}, {{0, 0}}, AtPosition(0, "ABCDEFG."), ""},
        {"0 without point", false, 0, {5300}, {}, {{0, 0}}, AtPosition(0, "ABCDEF--"), ""},
        {"common level 1 with its table", false, 1, {5302}, {}, {{0, 0}}, AtPosition(0, "AB-DE-G-"), ""},
        {"H", false, 0, {5316}, {}, {{0, 0}}, AtPosition(0, "-BC-EFG-"), ""},
        {"y.", false, 0, {5341}, {}, {{0, 0}}, AtPosition(0, "-BCD-FG."), ""},
        {"L and P.", false, 0, {5317, 5339}, {}, {{0, 0}, {1, 0}}, AtPosition(0, "AB--EFG."), ""},
        {"L", false, 0, {5317}, {}, {{0, 0}}, AtPosition(0, "---DEF--"), ""},
        {"U", false, 0, {5319}, {}, {{0, 0}}, AtPosition(0, "-BCDEF--"), ""},
        {"idle: Unknown, kept by later digits", false, 0, {1, 5301}, {}, {{0, 0}, {1, 0}},
         AtPosition(0, "-BC-----"), "Unknown"},
        {"error replaces Unknown", false, 0, {1, 5301, 3001}, {}, {{0, 0}, {1, 0}, {2, 0}}, kDark, "Error"},
        {"kind 4000 is an error", false, 0, {4000}, {}, {{0, 0}}, kDark, "Error"},
        {"C5 lights the sixth from the right", true, 0, {5308}, {"C5:8"}, {{0, 0}}, AtPosition(5, "ABCDEFG-"),
         "C5:8"},
        {"C0 and C7", true, 0, {5300, 5329}, {"C0:0", "C7:8."}, {{1, 1}}, AtPosition(7, "ABCDEFG."), "C7:8."},
        {"another prefix lights nothing", true, 0, {5308}, {"X5:8"}, {{0, 0}}, kDark, "X5:8"},
        {"text index past the list reads 0", true, 0, {5301}, {"C2:1"}, {{0, 9}}, AtPosition(2, "-BC-----"),
         "C2:1", 0},
        {"negative text index reads 0", true, 0, {5301}, {"C1:1"}, {{0, -1}}, AtPosition(1, "-BC-----"), "C1:1", 0},
        {"multiplexed idle", true, 0, {1}, {"C1:1"}, {{0, 0}}, kDark, "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Multiplexed(c.multiplexed);
        m.SetSetting(CommonLevel, c.commonLevel);
        // The default table for level 1 holds the inverse of the one for level 0, so level and
        // table have to change together. With only one of them changed, a digit would show its
        // dark segments lit.
        m.FillDefaultTable(c.commonLevel);
        ImageDisplayRecords r{c.kinds, c.texts};
        CLedDisplayPanel panel(m, r);
        panel.Create(kClient);
        for (const Draw& d : c.draws) {
            // Layout runs again before each DrawFrame, as it would for a new paint. In the "L and
            // P." case segment D belongs to L only, so the expected "AB--EFG." also proves that
            // nothing of the first frame remains.
            panel.Layout(kClient);
            panel.DrawFrame(d.record, d.textIndex);
        }
        EXPECT_EQ(LitMap(panel.Image(), panel), c.lit);
        EXPECT_EQ(panel.GetMessageText().toStdString(), c.message);
        if (c.textIndexAfter != -2) {
            EXPECT_EQ(panel.TextIndex(), c.textIndexAfter);
        }
    }
    m.SetSetting(CommonLevel, 0);
}

TEST_F(ImageDisplay, PanelFollowsAnEditedTable)
{
    // Segment G of character 8 off, after the records were decoded.
    Multiplexed(false);
    m.FillDefaultTable(0);
    ImageDisplayRecords r{{5308}, {}};
    CLedDisplayPanel panel(m, r);
    panel.Create(kClient);
    panel.Layout(kClient);
    panel.DrawFrame(0, 0);
    EXPECT_EQ(LitMap(panel.Image(), panel), AtPosition(0, "ABCDEFG-"));
    // At common level 0 an entry of 1 is lit, so writing 0 to entry 6 darkens G. The record still
    // says 8, but the picture becomes the pattern of 0. The segments therefore come from the
    // module's table at drawing time and not from anything stored with the record.
    m.SetEntry(8, 6, 0);
    panel.Layout(kClient);
    panel.DrawFrame(0, 0);
    EXPECT_EQ(LitMap(panel.Image(), panel), AtPosition(0, "ABCDEF--"));
}

// Playback by steps: every action is followed by the paint the window would
// get (the timer is stepped by hand).
TEST_F(ImageDisplay, PlaybackStateTable)
{
    struct Step {
        const char* action;
        // The frame, state and timer values are those expected after the action and the paint that
        // follows it.
        int frame;
        int state;
        bool timer;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> messages;
    };
    const int P = CImageDisplayDlg::Playing, Z = CImageDisplayDlg::Paused, B = CImageDisplayDlg::SteppedBack,
              F = CImageDisplayDlg::SteppedForward;
    // Four records are loaded, so frame 3 is the last. With loop off, the tick that reaches frame
    // 3 also pauses and stops the timer; with loop on, the next tick goes to 0. Stop returns to
    // frame 0 only from playing, so after Pause it leaves frame 2 in place. A refused step keeps
    // the frame but still changes the state, as Previous on frame 0 does.
    const std::vector<Case> cases = {
        {"opens on frame 0, paused", {{"", 0, Z, false}}, {}},
        {"play at the last frame restarts at 0",
         {{"next", 1, F, false}, {"next", 2, F, false}, {"next", 3, F, false}, {"play", 0, P, true},
          {"tick", 1, P, true}},
         {}},
        {"loop off stops on the last frame",
         {{"play", 0, P, true}, {"tick", 1, P, true}, {"tick", 2, P, true}, {"tick", 3, Z, false}},
         {}},
        {"loop on wraps to frame 0",
         {{"loop", 0, Z, false}, {"play", 0, P, true}, {"tick", 1, P, true}, {"tick", 2, P, true},
          {"tick", 3, P, true}, {"tick", 0, P, true}, {"tick", 1, P, true}},
         {}},
        {"pause and stop",
         {{"stop", 0, Z, false}, {"play", 0, P, true}, {"tick", 1, P, true}, {"tick", 2, P, true},
          {"pause", 2, Z, false}, {"stop", 2, Z, false}, {"play", 2, P, true}, {"stop", 0, Z, false}},
         {}},
        {"previous and next are ignored while playing",
         {{"play", 0, P, true}, {"tick", 1, P, true}, {"next", 1, P, true}, {"prev", 1, P, true}},
         {}},
        {"stepping past either end",
         {{"prev", 0, B, false}, {"next", 1, F, false}, {"next", 2, F, false}, {"next", 3, F, false},
          {"next", 3, F, false}, {"prev", 2, B, false}},
         {"segmod: Already the first frame!", "segmod: Already the last frame!"}},
    };
    Multiplexed(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // The records must be in place before the dialog is built in the next line. The messages
        // were cleared just before, so each case is judged by its own.
        Load({5300, 5301, 5302, 5303});
        CImageDisplayDlg dlg(m, 1010);
        dlg.RenderFrame();
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.action);
            const std::string a = s.action;
            if (a == "next")
                dlg.OnNext();
            else if (a == "prev")
                dlg.OnPrevious();
            else if (a == "play")
                dlg.OnPlay();
            else if (a == "pause")
                dlg.OnPause();
            else if (a == "stop")
                dlg.OnStop();
            else if (a == "loop")
                dlg.OnLoop();
            else if (a == "tick")
                dlg.OnTimer();
            dlg.RenderFrame();
            EXPECT_EQ(dlg.Frame(), s.frame);
            EXPECT_EQ(dlg.State(), s.state);
            EXPECT_EQ(dlg.TimerRunning(), s.timer);
            const bool playing = s.state == P;
            // The dialog is not shown in this test, so isVisible() would be false for both
            // buttons. isVisibleTo(&dlg) tells whether the button would appear if the dialog did.
            EXPECT_EQ(dlg.Button(CImageDisplayDlg::IdPause)->isVisibleTo(&dlg), playing);
            EXPECT_EQ(dlg.Button(CImageDisplayDlg::IdPlay)->isVisibleTo(&dlg), !playing);
            EXPECT_EQ(dlg.Button(CImageDisplayDlg::IdStop)->GetFaceState(),
                      playing ? CImageButton::Normal : CImageButton::Disabled);
            // Previous and Next show the disabled face only while playing.
            EXPECT_EQ(dlg.Button(CImageDisplayDlg::IdPrevious)->GetFaceState() == CImageButton::Disabled, playing);
            EXPECT_EQ(dlg.Button(CImageDisplayDlg::IdNext)->GetFaceState() == CImageButton::Disabled, playing);
            EXPECT_EQ(dlg.windowTitle().toStdString(), "Image Display(" + std::to_string(dlg.Frame()) + "frame)");
        }
        // The complete list is compared, so an empty expectation also proves that ignored actions,
        // such as Next while playing, raise no message.
        EXPECT_EQ(Texts(), c.messages);
    }
}

TEST_F(ImageDisplay, PlaybackStopsWithPlayFocusedAndShowsTheDigits)
{
    Multiplexed(false);
    // The three records draw different patterns, 1, 8 and 8 with its point, so the picture alone
    // shows which frame was painted.
    Load({5301, 5308, 5329});
    CImageDisplayDlg dlg(m, 1010);
    dlg.RenderFrame();
    EXPECT_EQ(LitMap(dlg.Panel().Image(), dlg.Panel()), AtPosition(0, "-BC-----"));
    dlg.OnPlay();
    dlg.OnTimer();
    dlg.RenderFrame();
    EXPECT_EQ(LitMap(dlg.Panel().Image(), dlg.Panel()), AtPosition(0, "ABCDEFG-"));
    // This tick reaches frame 2, the last one. Loop is off, so playback pauses by itself, and the
    // last digit must still be painted.
    dlg.OnTimer();
    dlg.RenderFrame();
    EXPECT_EQ(LitMap(dlg.Panel().Image(), dlg.Panel()), AtPosition(0, "ABCDEFG."));
    EXPECT_EQ(dlg.State(), CImageDisplayDlg::Paused);
    // QWidget::focusWidget() reports the child that last received setFocus, even in a window that
    // is not active, so the check works on a dialog that was never shown.
    EXPECT_EQ(dlg.focusWidget(), dlg.Button(CImageDisplayDlg::IdPlay));
}

TEST_F(ImageDisplay, SpeedsStoreTheirPeriodAndRestartOnlyAPlayingTimer)
{
    Load({5300, 5301});
    CImageDisplayDlg dlg(m, 1010);
    EXPECT_EQ(dlg.SpeedIndex(), 4);
    EXPECT_EQ(dlg.TimerPeriod(), 200);
    // Command 32774 + s selects speed s + 1 and the period at index s. 32775 gives speed 2 and 40
    // ms, and 32780 gives speed 7 and 2000 ms. The starting speed 4 is the 200 ms entry.
    const int periods[] = {20, 40, 100, 200, 400, 1000, 2000};
    for (int s = 0; s < 7; ++s) {
        dlg.OnSpeed(32774 + s);
        EXPECT_EQ(dlg.SpeedIndex(), s + 1);
        EXPECT_EQ(dlg.TimerPeriod(), periods[s]);
        EXPECT_FALSE(dlg.TimerRunning()) << "paused: only the period is stored";
    }
    dlg.OnSpeed(32775);
    dlg.OnPlay();
    EXPECT_EQ(dlg.TimerInterval(), 40);
    // The timer is running here, so the new period must take effect at once: the interval goes
    // from 40 to 2000 without another Play.
    dlg.OnSpeed(32780);
    EXPECT_TRUE(dlg.TimerRunning());
    EXPECT_EQ(dlg.TimerInterval(), 2000);
    dlg.OnNext(); // ignored while playing
    dlg.OnPause();
    dlg.OnNext();
    dlg.OnSpeed(32774);
    EXPECT_FALSE(dlg.TimerRunning()) << "after Next the period waits for the next Play";
    // Next has moved to frame 1, the last of two, so Play starts over from frame 0, now with the
    // 20 ms stored while the timer was stopped.
    dlg.OnPlay();
    EXPECT_EQ(dlg.TimerInterval(), 20);
}

TEST_F(ImageDisplay, Titles)
{
    struct Case {
        const char* name;
        bool multiplexed;
        bool amountOff;
        int steps;
        const char* title;
    };
    std::vector<int16_t> k(20, 5308);
    std::vector<std::string> texts;
    // All twenty records are characters, so text r belongs to record r. Record 12 is the odd one
    // out: 12 % 8 = 4 and it carries the point, which gives "C4:8.". A title taken from a
    // neighbouring record could not match.
    for (int r = 0; r < 20; ++r)
        texts.push_back("C" + std::to_string(r % 8) + ":" + (r == 12 ? "8." : "8"));
    k[12] = 5329;
    for (const Case& c : {Case{"single digit", false, false, 12, "Image Display(12frame)"},
                          Case{"multiplexed", true, false, 12, "Image Display(12frame-C4:8.)"},
                          Case{"display amount off", true, true, 12, "Image Display"},
                          Case{"frame 0 multiplexed", true, false, 0, "Image Display(0frame-C0:8)"}}) {
        SCOPED_TRACE(c.name);
        Multiplexed(c.multiplexed);
        // The texts are loaded in single-digit mode too, so a title without one shows that the
        // mode decides, not an empty list.
        Load(k, texts);
        CImageDisplayDlg dlg(m, 1010);
        dlg.RenderFrame();
        for (int n = 0; n < c.steps; ++n) {
            dlg.OnNext();
            dlg.RenderFrame();
        }
        // No RenderFrame follows, so the toggle itself has to reset the title. The button face
        // runs with the option: pressed while the amount is shown, which is how the window opens.
        if (c.amountOff)
            dlg.OnDisplayAmount();
        EXPECT_EQ(dlg.windowTitle().toStdString(), c.title);
        EXPECT_EQ(dlg.Button(CImageDisplayDlg::IdAmount)->GetFaceState(),
                  c.amountOff ? CImageButton::Normal : CImageButton::Pressed);
    }
}

TEST_F(ImageDisplay, NoRecordLeavesPanelDarkAndTitleUnchanged)
{
    Load({});
    CImageDisplayDlg dlg(m, 1010);
    dlg.RenderFrame();
    EXPECT_EQ(dlg.windowTitle(), "Image Display");
    EXPECT_EQ(LitMap(dlg.Panel().Image(), dlg.Panel()), kDark);
    // With no records frame 0 is both the first and the last. Each direction is refused with its
    // own message, and the title gets no frame number because there is no frame to count.
    dlg.OnPrevious();
    dlg.RenderFrame();
    dlg.OnNext();
    dlg.RenderFrame();
    EXPECT_EQ(dlg.Frame(), 0);
    EXPECT_EQ(dlg.windowTitle(), "Image Display");
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"segmod: Already the first frame!", "segmod: Already the last frame!"}));
}

TEST_F(ImageDisplay, WindowKeepsTheRecordsItOpenedWith)
{
    Multiplexed(true);
    Load({5308}, {"C3:8"});
    CImageDisplayDlg dlg(m, 1010);
    // Both lists are replaced after the dialog was built. A window reading them live would light
    // position 1 with the digit 1; the expected 8 at position 3 can come only from its own copy.
    Load({5301, 5302}, {"C1:1", "C2:2"}); // a decode while the window is open
    dlg.RenderFrame();
    EXPECT_EQ(LitMap(dlg.Panel().Image(), dlg.Panel()), AtPosition(3, "ABCDEFG-"));
    EXPECT_EQ(dlg.windowTitle(), "Image Display(0frame-C3:8)");
}

// Character-record indexes are kept in 32 bits: frames far past 32767 and
// 65535 records still show their own record's text.
TEST_F(ImageDisplay, FramesPastSixteenBitIndexesMapToTheirOwnTexts)
{
    Multiplexed(true);
    // 40000 is beyond the signed 16-bit range and 70000 beyond the unsigned one. With the idle
    // records taken out, 34286 and 60000 texts remain, so the text indexes pass 32767 as well.
    for (const int count : {40000, 70000}) {
        SCOPED_TRACE(count);
        // Every seventh record is idle; the others are characters with texts of their own.
        std::vector<int16_t> k;
        std::vector<std::string> texts;
        std::vector<std::string> textOf(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) {
            // Idle records add a kind but no text, so the text index falls further behind the
            // record index as the list grows. textOf is indexed by record and keeps the expected
            // pairing separately from the window's own mapping.
            if (r % 7 == 3) {
                k.push_back(kind::Idle);
                continue;
            }
            k.push_back(static_cast<int16_t>(5300 + r % 10));
            texts.push_back("C" + std::to_string(r % 8) + ":" + std::to_string(r));
            textOf[static_cast<size_t>(r)] = texts.back();
        }
        Load(k, texts);
        CImageDisplayDlg dlg(m, 1010);
        ASSERT_EQ(dlg.CharacterRecords().size(), texts.size());
        // The last record must be a character for the checks below. 39999 % 7 is 1 and 69999 % 7
        // is 6, so neither run ends on an idle record.
        EXPECT_EQ(dlg.CharacterRecords().back(), count - 1);
        for (int n = 0; n < count - 1; ++n)
            dlg.OnNext();
        dlg.RenderFrame();
        EXPECT_EQ(dlg.Frame(), count - 1);
        const std::string& own = textOf[static_cast<size_t>(count - 1)];
        EXPECT_EQ(dlg.windowTitle().toStdString(), "Image Display(" + std::to_string(count - 1) + "frame-" + own + ")");
        EXPECT_EQ(LitMap(dlg.Panel().Image(), dlg.Panel()).find_first_not_of("- "),
                  static_cast<size_t>((kPanelPositions - 1 - (count - 1) % 8) * 9))
            << "the digit at its own position";
    }
}

// A multiplexed display decoded by the module and replayed frame by frame:
// each frame's digit appears at its COM line's position, lit as the
// generator drew it, and idle frames are dark.
TEST_F(ImageDisplay, PlaybackOfADecodedMultiplexedDisplay)
{
    const testsignals::SegmentLine line{1e6, 0, true, 4};
    testsignals::SegmentSignal g(line);
    struct Shown {
        int com, character;
        bool point;
    };
    const std::vector<Shown> shown = {{0, 8, true}, {3, 12, false}, {2, 13, true}, {1, 4, false}, {3, 7, true}};
    // Digit n is placed at 10 + 100 n, so the five digits begin at 10, 110 and so on up to 410,
    // and the total length of 510 leaves room after the last one.
    for (size_t n = 0; n < shown.size(); ++n)
        g.Digit(10 + 100 * static_cast<uint32_t>(n), 80, shown[n].com, shown[n].character, shown[n].point);
    const uint32_t length = 10 + 100 * static_cast<uint32_t>(shown.size());
    m.SetSetting(CommonLevel, 0);
    // The channel settings have to match the generated signal: segments on 0 to 6, the point on 7,
    // COM0 on 8 and COM1 onwards from 9. COM1 to COM3 are switched on and later lines off, which
    // covers the lines used in shown.
    for (int j = 0; j < kSegments; ++j)
        m.SetSetting(SegmentChannel + j, j);
    m.SetSetting(DpChannel, 7);
    m.SetSetting(DpUsed, 1);
    m.SetSetting(Com0Channel, 8);
    m.SetSetting(Com0Used, 1);
    for (int k = 1; k < kComLines; ++k) {
        m.SetSetting(ComChannel + k - 1, 8 + k);
        m.SetSetting(ComUsed + k - 1, k < 4 ? 1 : 0);
    }
    testsignals::TraceRecord bus(g.Finish(length));
    // Runs through the interface's own entries: attach, empty the text list, then decode. The
    // texts are matched to characters by position, so leftovers from earlier would shift each
    // title and COM line.
    i.AttachBusRecord(&i, &bus.Record());
    i.ResetTextList();
    i.Decode(&i, 0);
    const std::vector<testsignals::SegmentRecord> expected = g.Expected(length);
    ASSERT_NE(bus.Record().m_pKinds, nullptr);
    // The loop below takes one Next per expected record. Stopping here on a different count avoids
    // a long list of mismatches that would all have the same cause.
    ASSERT_EQ(bus.Record().m_pKinds->GetSize(), static_cast<int>(expected.size()));

    CImageDisplayDlg dlg(m, 1010);
    dlg.RenderFrame();
    std::vector<std::string> seen, want;
    for (size_t f = 0; f < expected.size(); ++f) {
        if (f > 0) {
            dlg.OnNext();
            dlg.RenderFrame();
        }
        seen.push_back(std::to_string(dlg.Frame()) + " " + LitMap(dlg.Panel().Image(), dlg.Panel()));
        const testsignals::SegmentRecord& r = expected[f];
        std::string lit = kDark;
        if (r.kind >= kind::Digit) {
            // The text begins with C and the line number, so character 1 of "C3:..." gives
            // position 3. The kind then gives the character index, after subtracting the base for
            // characters with or without the point.
            const int com = r.text[1] - '0';
            const bool point = r.kind >= kind::DigitWithPoint;
            const int character = point ? r.kind - kind::DigitWithPoint : r.kind - kind::Digit;
            std::string group;
            for (int j = 0; j < kSegments; ++j)
                group += (testsignals::kSegmentCharacterCodes[character] >> (6 - j)) & 1 ? "ABCDEFG"[j] : '-';
            group += point ? '.' : '-';
            lit = AtPosition(com, group);
            EXPECT_EQ(dlg.windowTitle().toStdString(), "Image Display(" + std::to_string(f) + "frame-" + r.text + ")");
        }
        want.push_back(std::to_string(f) + " " + lit);
    }
    EXPECT_EQ(seen, want);
    // bus is a local object that the shared module was attached to. The results are dropped while
    // it still exists, before the end of the test destroys it.
    m.ClearResults();
}

// ---------------------------------------------------------------- the bitmap button

namespace {

QImage Shot(QWidget& w)
{
    // Grabbing paints the widget into an image without a visible screen. The fixed 32-bit format
    // makes pixel values comparable with the colour constants whatever format the platform grabs
    // in.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST_F(ImageDisplay, ButtonFaces)
{
    QWidget host;
    host.resize(100, 60);
    CImageButton b(&host);
    b.setGeometry(10, 10, kFaceWidth, kFaceHeight);
    host.show();
    const QRgb face = b.palette().color(QPalette::Button).rgb() & 0xFFFFFF;

    // No bitmaps: only the button-face colour.
    const QImage plain = Shot(b);
    for (int y = 0; y < plain.height(); y += 4)
        for (int x = 0; x < plain.width(); x += 4)
            ASSERT_EQ(plain.pixel(x, y) & 0xFFFFFF, face) << x << "," << y;

    // The checks below show the order of the first four arguments: normal, hover, pressed and
    // disabled face.
    b.SetBitmaps(1048, 1051, 1049, 1050, 0);
    auto showsBitmap = [&](uint32_t id) {
        const QImage shot = Shot(b), bitmap = ImageButtonFace(id);
        for (int y = 0; y < kFaceHeight; ++y)
            for (int x = 0; x < kFaceWidth; ++x) {
                const QRgb pixel = bitmap.pixel(x, y) & 0xFFFFFF;
                // Key-coloured pixels of the bitmap are expected in the button-face colour and the
                // others unchanged. All 39 x 33 pixels are compared, so two faces that differ in a
                // few pixels are still told apart.
                const QRgb want = pixel == (kFaceKey & 0xFFFFFF) ? face : pixel;
                if ((shot.pixel(x, y) & 0xFFFFFF) != want)
                    return false;
            }
        return true;
    };
    // Magenta pixels show the face colour: the bitmap's corner is key, the button's corner is face.
    ASSERT_EQ(ImageButtonFace(1048).pixel(0, 0) & 0xFFFFFF, kFaceKey & 0xFFFFFF);
    EXPECT_EQ(Shot(b).pixel(0, 0) & 0xFFFFFF, face);
    EXPECT_TRUE(showsBitmap(1048));

    // Hover, and leaving restores the normal face.
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 15), b.mapToGlobal(QPointF(20, 15)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&b, &move);
    EXPECT_TRUE(b.Hovered());
    EXPECT_TRUE(showsBitmap(1051));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    EXPECT_FALSE(b.Hovered());
    EXPECT_TRUE(showsBitmap(1048));

    // Pressed.
    b.setDown(true);
    EXPECT_TRUE(showsBitmap(1049));
    b.setDown(false);

    // A forced disabled face wins over hover and press.
    b.SetFaceState(CImageButton::Disabled);
    // The forced face has to survive hover, press and leave in turn. The last check matters
    // because leaving normally restores a face, and here it must not bring back the normal one.
    QApplication::sendEvent(&b, &move);
    EXPECT_TRUE(showsBitmap(1050));
    b.setDown(true);
    EXPECT_TRUE(showsBitmap(1050));
    b.setDown(false);
    QApplication::sendEvent(&b, &leave);
    EXPECT_TRUE(showsBitmap(1050));

    // Every bitmap of the window exists, at 39 x 33, with key pixels.
    int faces = 0;
    // The range holds 48 ids and four of them have no bitmap, so a null image is skipped and the
    // final count of 44 catches a missing one.
    for (uint32_t id = 1030; id <= 1077; ++id) {
        const QImage f = ImageButtonFace(id);
        if (f.isNull())
            continue;
        ++faces;
        EXPECT_EQ(f.size(), QSize(kFaceWidth, kFaceHeight)) << id;
    }
    EXPECT_EQ(faces, 44);
}

// ---------------------------------------------------------------- the real window through slot 61

TEST_F(ImageDisplay, SlotOpensTheWindowInTheBusLanguageAndAnswersZero)
{
    Load({5300, 5301});
    // Pairs of bus language and expected dialog id. 7 stands for a language without an entry of
    // its own, which gets the same window as 0.
    for (const auto& [language, id] : std::vector<std::pair<int, int>>{{0, 1010}, {1, 1004}, {2, 1009}, {7, 1010}}) {
        SCOPED_TRACE(language);
        record->Record().m_nLanguage = language;
        int seen = 0;
        bool modal = false;
        // The first function blocks while the window is open, so the second one looks at the
        // window from inside its modal loop and closes it. What it finds is copied to locals, to
        // be checked once the call has returned.
        const int result = RunModal([&] { return i.ShowModuleView(); }, [&](QWidget& w) {
            auto* dlg = qobject_cast<CImageDisplayDlg*>(&w);
            ASSERT_NE(dlg, nullptr);
            seen = dlg->DialogId();
            modal = dlg->isModal();
            dlg->close();
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(seen, id);
        EXPECT_TRUE(modal);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "closed";
    }
    record->Record().m_nLanguage = 0;
}

TEST_F(ImageDisplay, RealWindowAsAPersonUsesIt)
{
    Multiplexed(false);
    Load({5301, 5308, 5329});
    std::vector<std::string> checked;
    QString tooltip;
    int speedAfterMenu = 0;
    bool menuWithCursorAway = true;
    std::string titleAfterNext, litAfterNext;
    QImage shot;
    const int result = RunModal([&] { return i.ShowModuleView(); }, [&](QWidget& w) {
        auto& dlg = static_cast<CImageDisplayDlg&>(w);
        QApplication::processEvents();
        EXPECT_EQ(dlg.windowTitle(), "Image Display(0frame)");
        // Buttons in a row under the panel, Pause hidden in Play's place.
        const int lefts[][2] = {{1120, 10}, {1119, 51}, {1121, 92}, {1124, 133}, {1123, 174}, {1125, 215},
                                {1106, 256}, {1107, 297}, {1109, 297}, {1108, 338}, {1122, 379}};
        for (const auto& [id, x] : lefts)
            EXPECT_EQ(dlg.Button(id)->geometry(), QRect(x, 197, 39, 33)) << id;
        const char* tips[][2] = {{"1120", "Capture"}, {"1119", "Setup"}, {"1121", "Display Amount."},
                                 {"1124", "Play Speed"}, {"1123", "Full Screen"}, {"1125", "Loop"},
                                 {"1106", "Previous"}, {"1107", "Play"}, {"1109", "Pause"},
                                 {"1108", "Next"}, {"1122", "Stop"}};
        for (const auto& [id, text] : tips)
            EXPECT_EQ(dlg.Button(QString(id).toInt())->TooltipText(), text) << id;
        for (int id : {1120, 1119, 1123})
            EXPECT_EQ(dlg.Button(id)->GetFaceState(), CImageButton::Disabled) << id;

        // Next by a click: frame 1 and its digit on screen.
        QTest::mouseClick(dlg.Button(CImageDisplayDlg::IdNext), Qt::LeftButton);
        // repaint() paints immediately, so title and picture belong to frame 1 when they are read.
        // The panel lies at the window's origin, so LitMap can read a shot of the whole window
        // without an offset.
        dlg.repaint();
        titleAfterNext = dlg.windowTitle().toStdString();
        litAfterNext = LitMap(Shot(dlg), dlg.Panel());
        shot = Shot(dlg);

        // Capture and Setup do nothing; Stop is ignored while paused.
        QTest::mouseClick(dlg.Button(CImageDisplayDlg::IdCapture), Qt::LeftButton);
        // A Stop that acted would go back to frame 0, so the frame still being 1 shows that it was
        // ignored.
        QTest::mouseClick(dlg.Button(CImageDisplayDlg::IdStop), Qt::LeftButton);
        EXPECT_EQ(dlg.Frame(), 1);

        // The tooltip, 100 ms after the mouse arrives over Play.
        CImageButton* play = dlg.Button(CImageDisplayDlg::IdPlay);
        EXPECT_EQ(play->TooltipDelay(), 100);
        QCursor::setPos(play->mapToGlobal(QPoint(20, 15)));
        // The move event is sent by hand as well, so the hover does not depend on the platform
        // turning a new cursor position into an event.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 15), play->mapToGlobal(QPointF(20, 15)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(play, &move);
        QElapsedTimer t;
        t.start();
        while (!QToolTip::isVisible() && t.elapsed() < 3000)
            QTest::qWait(10);
        // Read before hiding: QToolTip::text() is empty once no tooltip is visible. The wait above
        // ends as soon as the tip appears and gives up after 3 seconds.
        tooltip = QToolTip::text();
        QToolTip::hideText();

        // The speed menu with the cursor away from its button opens nothing.
        CImageButton* speed = dlg.Button(CImageDisplayDlg::IdSpeed);
        QCursor::setPos(dlg.mapToGlobal(QPoint(500, 20)));
        speed->click();
        menuWithCursorAway = dlg.SpeedMenu() != nullptr;

        // Over the button it opens, with x1 checked; choosing x10 sets the speed.
        QCursor::setPos(speed->mapToGlobal(QPoint(20, 15)));
        // Must be queued before the click, because the click does not return until the menu
        // closes. The timer fires inside the menu's own loop, reads the checked entry, triggers
        // one by its command id and then closes the menu, since trigger() alone leaves it open.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* a : menu->actions())
                if (a->isChecked())
                    checked.push_back(a->text().toStdString());
            for (QAction* a : menu->actions())
                if (a->objectName() == "32774")
                    a->trigger();
            menu->close();
        });
        speed->click();
        speedAfterMenu = dlg.SpeedIndex();

        // Previous twice: the first frame's message.
        QTest::mouseClick(dlg.Button(CImageDisplayDlg::IdPrevious), Qt::LeftButton);
        // The window stands on frame 1. The first click goes to frame 0 and the second is refused,
        // so exactly one message is expected from the whole run.
        QTest::mouseClick(dlg.Button(CImageDisplayDlg::IdPrevious), Qt::LeftButton);
        dlg.close();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(titleAfterNext, "Image Display(1frame)");
    EXPECT_EQ(litAfterNext, AtPosition(0, "ABCDEFG-"));
    EXPECT_EQ(tooltip, "Play");
    EXPECT_FALSE(menuWithCursorAway);
    EXPECT_EQ(checked, (std::vector<std::string>{"x1"}));
    EXPECT_EQ(speedAfterMenu, 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"segmod: Already the first frame!"}));
    if (const char* dir = std::getenv("SEGMOD_SHOT_DIR"))
        shot.save(QString::fromLocal8Bit(dir) + "/image_display.png");
}
