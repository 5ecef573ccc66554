// The fault list on the panel model: the rows and their order, the views it switches, the
// zoom commands it sends and the labels it writes.
#include "ostrana/affich_defaut.h"

#include "ostrana/calendar.h"
#include "ostrana/commandes.h"
#include "ostrana/communication.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "ostrana/trace.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_format.h"
#include "platform/cvi_panel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ostrana {
namespace {

// Builds the expected times with the program's own calendar conversion, so the tests need no raw
// second counts.
std::uint32_t Date(int y, int mo, int d, int h, int mi, int s)
{
    std::uint32_t t = 0;
    ConversionDate01011970(t, y, mo, d, h, mi, s);
    return t;
}

// Index 6 is printed as 7, padded to three places; index 99 fills all three. A duration of 86400 s
// moves only the day of the end time, which shows that the end has its own date.
TEST(TexteLigneDefaut, RowsInEveryLanguage)
{
    const std::uint32_t t = Date(2012, 3, 5, 14, 2, 9);
    // Fault 7 at 5 March 2012, 14:02:09, lasting 10 s.
    EXPECT_EQ(TexteLigneDefaut(6, t, 10, 0), "  7 :  03/05/2012-14:02:09   03/05/2012    14:02:19");
    for (int langue = 1; langue <= 4; ++langue)
        EXPECT_EQ(TexteLigneDefaut(6, t, 10, langue), "  7 :  05/03/2012-14:02:09     05/03/2012-14:02:19") << langue;
    EXPECT_EQ(TexteLigneDefaut(99, t, 86400, 1), "100 :  05/03/2012-14:02:09     06/03/2012-14:02:09");
}

TEST(TexteLigneDefaut, TheEndTimeWrapsAtTwoToThe32)
{
    // This start lies 256 s below 2^32, so adding 2678400 leaves 2678144, a time late in January
    // 1970.
    const std::uint32_t start = 0xFFFFFF00u;  // 2106-02-07 06:24:00 in the instrument's calendar
    const std::uint32_t duration = 2678400;   // 31 days
    const std::uint32_t wrapped = start + duration;
    ASSERT_LT(wrapped, start);
    int y, mo, d, h, mi, s;
    FormatDate01011970(wrapped, y, mo, d, h, mi, s);
    EXPECT_EQ(y, 1970);
    const std::string row = TexteLigneDefaut(0, start, duration, 0);
    const std::string end = cvi::FmtString("   %d[w2p0]/%d[w2p0]/%d[w4p0]    %d[w2p0]:%d[w2p0]:%d[w2p0]", mo, d, y, h, mi, s);
    // Only the tail of the row is compared, since the start date is not what this test is about.
    EXPECT_EQ(row.substr(row.size() - end.size()), end);
}

// A recorder window with the fault-list controls, the link's writes recorded.
class FaultListTest : public ::testing::Test {
protected:
    // Puts the globals the fault list reads into a known state, then builds the window. The panel
    // registration and the callback binding come before LoadPanel, because the panel finds its
    // callbacks by name while it is built. The environments are set after it, as they need the
    // panel number and the link.
    void SetUp() override
    {
        cvi::ResetModel();
        InitDatabase();
        data[IndexDureeEnregistrement] = 1;  // 10 s
        DataTrace = DataTraceRecord{};
        Defaut = DefautRecord{};
        ZoomDefaut = 0;
        CurrentDefault = 0;
        NbDefautsMem = 0;
        DialCom = 0;
        // The recorder window as the program builds it, in a fault-capture mode.
        RegisterPanelTraceR();
        InstallAffichDefaut();
        panel = cvi::LoadPanel(0, kPanelTraceR);
        fenPrinc[kPanelTraceR] = panel;
        TraceREnvironment windowEnv;
        windowEnv.FenPrinc = fenPrinc;
        SetTraceREnvironment(windowEnv);
        Recorder_Default_Capture = 1;
        TraceEnvironment traceEnv;
        traceEnv.link = &link;
        SetTraceEnvironment(traceEnv);
        LangueAppli = 0;
        ResetDefauts();
        // Stands in for the cursor read-out, which Relayout calls last. It logs the call and keeps
        // the state of DialCom at that moment, so a test can tell whether the link was still held
        // during the layout.
        GetTraceRParts().ValeurCurseursR = [this] {
            calls.push_back("ValeurCurseursR");
            dialComDuringRelayout = DialCom.load();
        };
        CommandIo io;
        // Takes the place of the instrument: it collects the command bytes and reports them all as
        // written, so the sender sees success. DialCom is sampled here to show that the link is
        // held while a command goes out.
        io.write = [this](ViSession, const ViByte* b, ViUInt32 n, ViUInt32* done) {
            written.append(reinterpret_cast<const char*>(b), n);
            dialComDuringWrite = DialCom.load();
            if (done)
                *done = n;
            return VI_SUCCESS;
        };
        previousIo = SetCommandIo(io);
    }
    void TearDown() override
    {
        SetCommandIo(previousIo);
        SetTraceREnvironment({});
        SetTraceEnvironment({});
        Recorder_Default_Capture = 0;
        ResetTraceRParts();
        ResetDefauts();
        cvi::ResetModel();
    }

    // Row texts from top to bottom, the order the user sees.
    std::vector<std::string> Labels()
    {
        std::vector<std::string> out;
        int n = 0;
        cvi::GetNumListItems(panel, kDefautList, n);
        for (int i = 0; i < n; ++i) {
            std::string s;
            cvi::GetLabelFromIndex(panel, kDefautList, i, s);
            out.push_back(s);
        }
        return out;
    }
    // Item values in the same order as Labels: fault indices, with 100 for the ten-fault item.
    std::vector<int> Values()
    {
        std::vector<int> out;
        int n = 0;
        cvi::GetNumListItems(panel, kDefautList, n);
        for (int i = 0; i < n; ++i) {
            cvi::Value v;
            cvi::GetValueFromIndex(panel, kDefautList, i, v);
            out.push_back(int(v.number));
        }
        return out;
    }
    int Selected()
    {
        int v = -1;
        cvi::GetCtrlVal(panel, kDefautList, v);
        return v;
    }
    std::string Text(int control) { return cvi::CtrlValue(panel, control).text; }
    int Attr(int control, cvi::Attr a)
    {
        int v = -1;
        cvi::GetCtrlAttribute(panel, control, a, v);
        return v;
    }
    std::vector<std::string> FaultLabels()
    {
        std::vector<std::string> out;
        for (int i = 0; i < 10; ++i)
            out.push_back(Text(kDefautLabelFirst + i));
        return out;
    }
    // The texts expected from FaultLabels when the first label shows the given number: Numbers(13)
    // is "13" to "22".
    std::vector<std::string> Numbers(int from)
    {
        std::vector<std::string> out;
        for (int i = 0; i < 10; ++i)
            out.push_back(std::to_string(from + i));
        return out;
    }
    // Makes faults one minute apart, the first at 14:02:09. At most 100 times are stored, but the
    // count is passed on as given, so a count of 120 puts the cap in MAJListeDefaut to the test.
    void LiveFaults(int count)
    {
        for (int i = 0; i < count && i < kNbDefautsMax; ++i)
            ListeDefauts[i] = Date(2012, 3, 5, 14, 2, 9) + 60u * i;
        DataTrace.NbDefauts = std::uint16_t(count);
    }
    // Goes through the callback bound by name, so the tests that use it also cover
    // InstallAffichDefaut.
    void Commit(int control) { cvi::CallCtrlCallback(panel, control, cvi::EVENT_COMMIT); }

    int panel = 0;
    int fenPrinc[50] = {};
    std::vector<std::string> calls;
    std::string written;
    // Both samples start at -1, which neither a free link (0) nor a held one (1) gives, so a call
    // that never came can't pass for either.
    int dialComDuringWrite = -1;
    int dialComDuringRelayout = -1;
    CommandIo previousIo;
    InstrumentLink link;
};

TEST_F(FaultListTest, NoFaultLeavesOnlyTheTenFaultItemSelected)
{
    // The state is set wrong on purpose: a fault that isn't listed, a dimmed list and a hidden
    // button. The checks below then prove that the rebuild corrects each of them.
    CurrentDefault = 4;
    cvi::SetCtrlAttribute(panel, kDefautList, cvi::ATTR_DIMMED, 1);
    cvi::SetCtrlAttribute(panel, kDefautStepBack, cvi::ATTR_VISIBLE, 0);
    MAJListeDefaut(panel);
    EXPECT_EQ(Labels(), std::vector<std::string>{"       10 faults"});
    EXPECT_EQ(Selected(), kItemDixDefauts);
    EXPECT_EQ(CurrentDefault, 0);
    EXPECT_EQ(Defaut.NbDefautsListe, 0u);
    for (int c : {kDefautList, kDefautHeader, kDefautStepBack, kDefautStepForward}) {
        EXPECT_EQ(Attr(c, cvi::ATTR_VISIBLE), 1) << c;
        EXPECT_EQ(Attr(c, cvi::ATTR_DIMMED), 0) << c;
    }
    EXPECT_EQ(calls, std::vector<std::string>{"ValeurCurseursR"});
    // Laid out for the ten-fault view: the ten labels, no trigger-position mark.
    EXPECT_EQ(Attr(kDefautLabelFirst + 9, cvi::ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(kTraceRTrigPos, cvi::ATTR_VISIBLE), 0);
}

TEST_F(FaultListTest, RowsShowTheLatestFaultFirstAndSkipTimesOfZero)
{
    // The third fault starts two minutes after the first, at 14:04:09, and comes out as the top
    // row.
    LiveFaults(3);
    MAJListeDefaut(panel);
    const std::vector<std::string> three = Labels();
    ASSERT_EQ(three.size(), 4u);
    EXPECT_EQ(three[0], "  3 :  03/05/2012-14:04:09   03/05/2012    14:04:19");
    EXPECT_EQ(three[2], "  1 :  03/05/2012-14:02:09   03/05/2012    14:02:19");
    EXPECT_EQ(three[3], "       10 faults");
    EXPECT_EQ(Values(), (std::vector<int>{2, 1, 0, 100}));
    EXPECT_EQ(Selected(), kItemDixDefauts);
    // The text is indexed by fault and the label by row; with three faults, fault index 1 is also
    // row 1.
    EXPECT_STREQ(Defaut.TexteDefaut[1], three[1].c_str());

    // A time of zero in the middle drops only its own row. The rows around it keep their values 2
    // and 0 and their numbers, so the numbering shows a gap.
    ListeDefauts[1] = 0;
    MAJListeDefaut(panel);
    EXPECT_EQ(Values(), (std::vector<int>{2, 0, 100}));
    EXPECT_EQ(Labels()[0], three[0]);
    EXPECT_EQ(Defaut.HeureDefaut[1], 0u);

    LangueAppli = 2;  // German: day first, the end time after a "-"
    MAJListeDefaut(panel);
    EXPECT_EQ(Labels()[1], "  1 :  05/03/2012-14:02:09     05/03/2012-14:02:19");
}

TEST_F(FaultListTest, TheFaultShownStaysWithinTheFaultsListed)
{
    LiveFaults(3);
    // With three faults the last index is 2: 2 stays, while 3 and 7 are pulled down to it. The
    // case after the loop shows that an index inside the list is left alone.
    for (int before : {2, 3, 7}) {
        CurrentDefault = before;
        MAJListeDefaut(panel);
        EXPECT_EQ(CurrentDefault, 2) << before;
    }
    CurrentDefault = 1;
    MAJListeDefaut(panel);
    EXPECT_EQ(CurrentDefault, 1);
}

TEST_F(FaultListTest, ARecalledRecordingListsItsOwnFaultsAndAtMostAHundred)
{
    // Of 120 faults the first 100 are listed, so the top row has the value 99, and the ten-fault
    // item makes 101 rows.
    LiveFaults(120);
    MAJListeDefaut(panel);
    EXPECT_EQ(Defaut.NbDefautsListe, 100u);
    EXPECT_EQ(Values().front(), 99);
    EXPECT_EQ(Values().size(), 101u);

    // The live list still holds its faults, so the two rows expected below can only come from the
    // recalled one. Its first fault starts at 23:59:59 on 31 December and ends 10 s later, in the
    // next year.
    data[MemoireAffichee[0]] = 1;
    NbDefautsMem = 2;
    ListeDefautsMem[0] = std::int32_t(Date(2020, 12, 31, 23, 59, 59));
    ListeDefautsMem[1] = std::int32_t(Date(2021, 1, 1, 0, 0, 5));
    MAJListeDefaut(panel);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"  2 :  01/01/2021-00:00:05   01/01/2021    00:00:15",
                                                  "  1 :  12/31/2020-23:59:59   01/01/2021    00:00:09",
                                                  "       10 faults"}));
    // These times are globals that outlive the test, so they are cleared by hand.
    ListeDefautsMem[0] = ListeDefautsMem[1] = 0;
}

TEST_F(FaultListTest, ChoosingAFaultZoomsOntoItAndTheTenFaultItemGoesBack)
{
    LiveFaults(20);
    MAJListeDefaut(panel);
    calls.clear();
    // Setting the value only selects the row; the commit that follows makes the handler act.
    cvi::SetCtrlVal(panel, kDefautList, 12);
    Commit(kDefautList);
    // Index 12 times 500 samples is 6000, with factor 1 for a single fault. Nothing else is in the
    // text, which also shows that rebuilding the list sent no command.
    EXPECT_EQ(written, ":DISP:TRAC:ZOOM:H 6000,1.000000\r");
    EXPECT_EQ(dialComDuringWrite, 1);
    EXPECT_EQ(DialCom.load(), 0);
    EXPECT_EQ(dialComDuringRelayout, 0);
    EXPECT_EQ(CurrentDefault, 12);
    EXPECT_EQ(ZoomDefaut, 1);
    EXPECT_EQ(Text(kDefautLabelSingle), "13");
    EXPECT_EQ(calls, std::vector<std::string>{"ValeurCurseursR"});
    // The window shows the single-fault view: label 63 alone, the trigger-position mark.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Attr(kDefautLabelFirst + i, cvi::ATTR_VISIBLE), kDefautLabelFirst + i == kDefautLabelSingle) << i;
    EXPECT_EQ(Attr(kTraceRTrigPos, cvi::ATTR_VISIBLE), 1);

    written.clear();
    cvi::SetCtrlVal(panel, kDefautList, kItemDixDefauts);
    Commit(kDefautList);
    // Going back keeps CurrentDefault at 12: the zoom starts at the same sample with factor 10,
    // and the labels begin at 13 instead of returning to 1.
    EXPECT_EQ(written, ":DISP:TRAC:ZOOM:H 6000,10.000000\r");
    EXPECT_EQ(ZoomDefaut, 0);
    EXPECT_EQ(FaultLabels(), Numbers(13));
    EXPECT_EQ(Attr(kDefautLabelFirst, cvi::ATTR_VISIBLE), 1);
    EXPECT_EQ(Attr(kTraceRTrigPos, cvi::ATTR_VISIBLE), 0);
}

TEST_F(FaultListTest, StepButtons)
{
    LiveFaults(100);
    MAJListeDefaut(panel);
    // Ten-fault view: steps of ten, held within 0..90.
    CurrentDefault = 85;
    // 85 plus 10 is held to 90, the last start that leaves room for ten faults; the labels then
    // begin at 91 and the zoom at 90 * 500 = 45000.
    Commit(kDefautStepForward);
    EXPECT_EQ(CurrentDefault, 90);
    EXPECT_EQ(FaultLabels(), Numbers(91));
    EXPECT_EQ(written, ":DISP:TRAC:ZOOM:H 45000,10.000000\r");
    CurrentDefault = 4;
    Commit(kDefautStepBack);
    EXPECT_EQ(CurrentDefault, 0);
    EXPECT_EQ(ZoomDefaut, 0);

    // Single-fault view: steps of one, the list follows.
    cvi::SetCtrlVal(panel, kDefautList, 0);
    Commit(kDefautList);
    // Already at the first fault, so the step back is held at 0 and the selection stays there too.
    Commit(kDefautStepBack);
    EXPECT_EQ(CurrentDefault, 0);
    EXPECT_EQ(Selected(), 0);
    Commit(kDefautStepForward);
    EXPECT_EQ(CurrentDefault, 1);
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(Text(kDefautLabelSingle), "2");
    EXPECT_EQ(ZoomDefaut, 1);
}

TEST_F(FaultListTest, SteppingPastTheLastFaultKeepsTheFaultSelected)
{
    LiveFaults(3);
    MAJListeDefaut(panel);
    cvi::SetCtrlVal(panel, kDefautList, 2);
    Commit(kDefautList);
    written.clear();
    // The step gives index 3, which has no row, so the list keeps 2. The handler reads that
    // selection back and zooms onto fault index 2 again, at sample 1000.
    Commit(kDefautStepForward);
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(CurrentDefault, 2);
    EXPECT_EQ(written, ":DISP:TRAC:ZOOM:H 1000,1.000000\r");
}

TEST_F(FaultListTest, EffacerDefautsGoesBackToTheFirstTenFaults)
{
    LiveFaults(30);
    MAJListeDefaut(panel);
    cvi::SetCtrlVal(panel, kDefautList, 25);
    Commit(kDefautList);
    // A start and a factor unlike the reset values, so the checks below fail if either is left as
    // it was.
    data[DebutZoom] = 12500;
    data[FacteurZoom] = 1.0f;
    written.clear();
    calls.clear();
    // EffacerDefauts doesn't take DialCom itself, so the test holds it the way a real caller does.
    TakeDialCom();  // its callers hold the link
    EffacerDefauts();
    ReleaseDialCom();
    EXPECT_EQ(written, ":DISP:TRAC:ZOOM:H 0,10.000000\r");
    EXPECT_EQ(data[DebutZoom], 0);
    EXPECT_EQ(data[FacteurZoom], 10.0f);
    EXPECT_EQ(CurrentDefault, 0);
    EXPECT_EQ(ZoomDefaut, 0);
    EXPECT_EQ(FaultLabels(), Numbers(1));
    for (int c : {kDefautList, kDefautHeader, kDefautStepBack, kDefautStepForward})
        EXPECT_EQ(Attr(c, cvi::ATTR_DIMMED), 1) << c;
    EXPECT_EQ(calls, std::vector<std::string>{"ValeurCurseursR"});
    EXPECT_EQ(Attr(kDefautLabelFirst + 4, cvi::ATTR_VISIBLE), 1);
}

TEST_F(FaultListTest, OtherEventsAndControlsDoNothing)
{
    LiveFaults(3);
    MAJListeDefaut(panel);
    // The rebuild above has already logged one read-out, which would hide whether the two calls
    // below add another.
    calls.clear();
    // The two ways out without effect: an event other than a commit on the list, then a commit on
    // a control that is neither the list nor a step button.
    EXPECT_EQ(AffichDefaut(panel, kDefautList, cvi::EVENT_VAL_CHANGED, nullptr, 0, 0), 0);
    EXPECT_EQ(AffichDefaut(panel, kDefautHeader, cvi::EVENT_COMMIT, nullptr, 0, 0), 0);
    EXPECT_TRUE(written.empty());
    EXPECT_TRUE(calls.empty());
}

} // namespace
} // namespace ostrana
