// The recorder zoom window's arithmetic: scrolling, zooming and dragging, the drawing's
// choices and texts, the cursor read-outs and the layout.
#include "ostrana/controle_scope.h"
#include "ostrana/langue.h"
#include "ostrana/zoom_r.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ostrana {
namespace {

// Builds a 10 s recording with a window of factor F starting at s. BdtZoom keeps the 1 s/div of
// the full window, so tests that read times from a narrower one set it themselves. The caller must
// keep s + 500 * F within 50000.
ZoomRRecord Record(int F, int s)
{
    ZoomRRecord z;
    z.ModeDefauts = 0;
    z.DureeRec = 10;
    FenetreInitialeZR(z);
    z.FacteurZoom = std::uint32_t(F);
    z.DebutZoom = s;
    z.CentreZoom = s + 250 * F;
    z.FinZoom = s + 500 * F;
    return z;
}

// A fault-mode window on capture 0, 2 s long, under an overview of ten captures.
ZoomRRecord Fault()
{
    ZoomRRecord z;
    z.ModeDefauts = 1;
    z.DureeRec = 2;
    FenetreInitialeZR(z);
    return z;
}

// Pairs the window's two ends so that one comparison checks both; the stream operator makes a
// failure print them as start..end.
struct Window {
    int s, e;
};
Window W(const ZoomRRecord& z) { return {z.DebutZoom, z.FinZoom}; }
bool operator==(Window a, Window b) { return a.s == b.s && a.e == b.e; }
std::ostream& operator<<(std::ostream& o, Window w) { return o << w.s << ".." << w.e; }

// The ends lie 130816 on either side of the middle value, and 88 gives the smaller one. Position 0
// gives 1048576 - 524032 = 524544, which is 256 above 0x80000.
TEST(ZoomRControls, DefaultSampleDependsOnPosition)
{
    EXPECT_EQ(DefautEchantillonZR(88), 393728);
    EXPECT_EQ(DefautEchantillonZR(-88), 655360);
    EXPECT_EQ(DefautEchantillonZR(0), 524544);
}

TEST(ZoomRControls, ModesSetTheirWindow)
{
    // Starts from a window of factor 1, so the call must really restore each value checked here.
    ZoomRRecord r = Record(1, 0);
    FenetreInitialeZR(r);
    EXPECT_EQ(W(r), (Window{0, 50000}));
    EXPECT_EQ(r.FacteurZoom, 100u);
    EXPECT_EQ(r.CentreZoom, 25000);
    EXPECT_EQ(r.PasDefil, 50);
    EXPECT_DOUBLE_EQ(r.BdtZoom, 1.0);
    ZoomRRecord f = Fault();
    EXPECT_EQ(W(f), (Window{0, 500}));
    EXPECT_EQ(f.FinMem, 5000);
    EXPECT_EQ(f.FacteurMem, 10u);
    EXPECT_EQ(f.PasDefil, 500);
    EXPECT_DOUBLE_EQ(f.BdtZoom, 0.2);
}

TEST(ZoomRControls, RecordModeButtons)
{
    // The first four rows use a window as wide as the record, which cannot move. At factor 10 a
    // page is 4000 samples and a step 500. The rows from 44000 and 1000 run into the record's
    // ends: 46500 + 6500 is cut to 50000, and 3500 - 6500 to 0, with the width kept.
    const struct {
        int F, s, control;
        Window want;
    } cases[] = {
        {100, 0, kZRPageRight, {0, 50000}}, {100, 0, kZRPageLeft, {0, 50000}},
        {100, 0, kZRStepRight, {0, 50000}}, {100, 0, kZRStepLeft, {0, 50000}},
        {10, 20000, kZRPageRight, {24000, 29000}}, {10, 20000, kZRPageLeft, {16000, 21000}},
        {10, 20000, kZRStepRight, {20500, 25500}}, {10, 20000, kZRStepLeft, {19500, 24500}},
        {10, 44000, kZRPageRight, {45000, 50000}}, {10, 1000, kZRPageLeft, {0, 5000}},
        {10, 20000, kZRWhole, {0, 50000}},
    };
    for (const auto& c : cases) {
        ZoomRRecord z = Record(c.F, c.s);
        CommandeZR(z, c.control);
        EXPECT_EQ(W(z), c.want) << "F " << c.F << " from " << c.s << " control " << c.control;
        // The overview must stay put in record mode, since it spans the whole record.
        EXPECT_EQ(z.DebutMem, 0);
        EXPECT_EQ(z.FinMem, 50000);
    }
}

TEST(ZoomRControls, ZoomOutRecentresAndClamps)
{
    ZoomRRecord z = Record(5, 0);
    // The centre is set apart from the window's ends to show that zooming starts from the centre
    // alone: 1000 - 2500 falls below zero, so the window begins at 0.
    z.CentreZoom = 1000;
    CommandeZR(z, kZRZoomOut);
    EXPECT_EQ(z.FacteurZoom, 10u);
    EXPECT_EQ(W(z), (Window{0, 5000}));
    z = Record(90, 0);
    // Near the right end, 49000 - 25000 = 24000 would end at 74000. The window must be pulled back
    // whole and its centre recomputed as 25000.
    z.CentreZoom = 49000;
    CommandeZR(z, kZRZoomOut);
    EXPECT_EQ(z.FacteurZoom, 100u);
    EXPECT_EQ(W(z), (Window{0, 50000}));
    EXPECT_EQ(z.CentreZoom, 25000);
}

// Presses more often than there are rungs in both directions, so the repeated 1 and 100 check that
// the ends hold. The second loop continues from the factor the first one left.
TEST(ZoomRControls, LadderBothWays)
{
    ZoomRRecord z = Record(100, 0);
    std::vector<unsigned> in;
    for (int i = 0; i < 14; ++i) {
        CommandeZR(z, kZRZoomIn);
        in.push_back(z.FacteurZoom);
    }
    EXPECT_EQ(in, (std::vector<unsigned>{90, 80, 70, 60, 50, 40, 30, 20, 10, 5, 2, 1, 1, 1}));
    std::vector<unsigned> out;
    for (int i = 0; i < 14; ++i) {
        CommandeZR(z, kZRZoomOut);
        out.push_back(z.FacteurZoom);
    }
    EXPECT_EQ(out, (std::vector<unsigned>{2, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 100}));
}

TEST(ZoomRControls, FaultModeMovesTheOverview)
{
    ZoomRRecord z = Fault();
    // The last capture of the overview: one step further gives an end of 4750 + 750 = 5500, beyond
    // 5000, so the overview has to follow.
    z.DebutZoom = 4500;
    z.CentreZoom = 4750;
    z.FinZoom = 5000;
    CommandeZR(z, kZRStepRight);
    EXPECT_EQ(W(z), (Window{5000, 5500}));
    EXPECT_EQ(z.DebutMem, 500);
    EXPECT_EQ(z.FinMem, 5500);
    // Stepping back gives a start of 5250 - 750 = 4500, still inside the overview at 500, which
    // therefore does not return.
    CommandeZR(z, kZRStepLeft);
    EXPECT_EQ(W(z), (Window{4500, 5000}));
    EXPECT_EQ(z.DebutMem, 500);
    z = Fault();
    // A page from capture 0 ends at 250 + 4250 = 4500, inside the overview, so only the window
    // moves.
    CommandeZR(z, kZRPageRight);
    EXPECT_EQ(W(z), (Window{4000, 4500}));
    EXPECT_EQ(z.DebutMem, 0);
    EXPECT_EQ(z.FinMem, 5000);
}

TEST(ZoomRControls, DragSnapsToTheCapture)
{
    // The first, a middle and the last position of capture 3 must all give the same window. Each
    // starts from a fresh record, since a drag depends on where the window was.
    for (double x : {1500.0, 1620.4, 1999.0}) {
        ZoomRRecord z = Fault();
        GlisserApercuZR(z, x);
        EXPECT_EQ(z.CentreZoom, 3 * 500 + 250) << x;
        EXPECT_EQ(W(z), (Window{1500, 2000}));
    }
    // The last capture of the overview: the overview moves one capture, the window stays.
    ZoomRRecord z = Fault();
    GlisserApercuZR(z, 4700);
    EXPECT_EQ(W(z), (Window{4500, 5000}));
    EXPECT_EQ(z.DebutMem, 500);
    EXPECT_EQ(z.FinMem, 5500);
    // Record mode: a drag centres the window at the cursor, within the record.
    z = Record(10, 0);
    GlisserApercuZR(z, 30000);
    EXPECT_EQ(W(z), (Window{27500, 32500}));
    // 49990 + 2500 is cut to 50000 and the start follows from it; the next drag does the same at
    // zero. The overview cannot scroll further, so the window lies against the record's end.
    GlisserApercuZR(z, 49990);
    EXPECT_EQ(W(z), (Window{45000, 50000}));
    GlisserApercuZR(z, 100);
    EXPECT_EQ(W(z), (Window{0, 5000}));
}

// Whatever is pressed or dragged, the window keeps its shape inside the record.
TEST(ZoomRControls, RandomActionsKeepTheInvariants)
{
    // The fixed seed repeats the same sequence on each run, so the index printed by a failing
    // assertion can be reached again.
    std::mt19937 rng(108);
    // The final 0 is not a control: it selects a drag.
    const int controls[] = {kZRPageRight, kZRPageLeft, kZRStepRight, kZRStepLeft, kZRWhole, kZRZoomOut, kZRZoomIn, 0};
    for (int mode = 0; mode < 2; ++mode) {
        ZoomRRecord z = mode ? Fault() : Record(100, 0);
        for (int i = 0; i < 3000; ++i) {
            const int c = controls[rng() % 8];
            // Skipped in fault mode because they may change FacteurZoom, while this mode's checks
            // need factor 1 and windows aligned on captures.
            if (mode && (c == kZRWhole || c == kZRZoomIn || c == kZRZoomOut))
                continue;
            if (c == 0)
                GlisserApercuZR(z, double(rng() % (z.FinMem - z.DebutMem)));
            else
                CommandeZR(z, c);
            // Read after the action, since a zoom may just have changed it.
            const int F = int(z.FacteurZoom);
            ASSERT_EQ(z.CentreZoom, z.DebutZoom + 250 * F) << i;
            ASSERT_EQ(z.FinZoom, z.DebutZoom + 500 * F) << i;
            ASSERT_GE(z.DebutZoom, 0) << i;
            ASSERT_LE(z.FinZoom, 50000) << i;
            ASSERT_EQ(z.FinMem, z.DebutMem + 500 * int(z.FacteurMem)) << i;
            if (mode) {
                ASSERT_EQ(F, 1);
                // CaptureZR divides the start by 500, so only an aligned window belongs to a
                // single capture.
                ASSERT_EQ(z.DebutZoom % 500, 0) << i;
            }
        }
    }
}

// The limit is inclusive: 10000 points use the envelope, while 15000 and the full record do not.
TEST(ZoomRDrawing, EnvelopeUpToTenThousandPoints)
{
    EXPECT_FALSE(EnveloppeZR(Record(100, 0).FinZoom));
    EXPECT_FALSE(EnveloppeZR(500 * 30));
    EXPECT_TRUE(EnveloppeZR(500 * 20));
    EXPECT_TRUE(EnveloppeZR(500));
    static std::int32_t signal[kZRSamples];
    // A ramp makes each value reveal its index, so 1100 is sample 100. The expected y values climb
    // through the even offsets and return through the odd ones, two samples sharing each x.
    for (int i = 0; i < kZRSamples; ++i)
        signal[i] = 1000 + i;
    std::vector<std::int32_t> x(8), y(8);
    EnveloppeZoomR(signal, 100, 8, x.data(), y.data());
    EXPECT_EQ(x, (std::vector<std::int32_t>{0, 2, 4, 6, 6, 4, 2, 0}));
    EXPECT_EQ(y, (std::vector<std::int32_t>{1100, 1102, 1104, 1106, 1107, 1105, 1103, 1101}));
}

// Covers a trigger inside, before and after the window. Inside, 388 * 10000 / 50000 = 77 is added
// to the left edge and the margin of 6; outside, the marker sits near the edge the trigger lies
// beyond.
TEST(ZoomRDrawing, TriggerTexts)
{
    ZoomRRecord z = Record(100, 0);
    z.IndexTrigZoom = 10000;
    z.GaucheGrapheZoom = 129;
    z.LargeurGrapheZoom = 414;
    MarqueTrigger m = MarqueTriggerZR(z);
    EXPECT_EQ(m.texte, "T");
    EXPECT_EQ(m.gauche, 129 + (414 - 26) * 10000 / 50000 + 6);
    z = Record(10, 25000);
    z.IndexTrigZoom = 10000;
    z.GaucheGrapheZoom = 129;
    m = MarqueTriggerZR(z);
    EXPECT_EQ(m.texte, "<T");
    EXPECT_EQ(m.gauche, 129);
    z = Record(10, 0);
    z.IndexTrigZoom = 10000;
    z.GaucheGrapheZoom = 0;
    z.LargeurGrapheZoom = 414;
    m = MarqueTriggerZR(z);
    EXPECT_EQ(m.texte, "T>");
    EXPECT_EQ(m.gauche, 414 - 30);
    // Fault mode, capture 4: its trigger one fifth along.
    ZoomRRecord f = Fault();
    f.DebutZoom = 1500;
    f.CentreZoom = 1750;
    f.FinZoom = 2000;
    // Sample 100 of the capture starting at 1500, so (526 - 26) * 100 / 500 = 100 pixels before
    // the margin.
    f.IndexTrigZoom = 1600;
    f.GaucheGrapheZoom = 0;
    f.LargeurGrapheZoom = 526;
    m = MarqueTriggerZR(f);
    EXPECT_EQ(m.texte, "T");
    EXPECT_EQ(m.gauche, 500 / 5 + 6);
    EXPECT_EQ(CaptureZR(f), 3);
}

// One second belongs to the Format_temps side and anything shorter to Format_unite. The check on
// the last letter makes sure nothing trails the unit.
TEST(ZoomRDrawing, SecondsPerDivision)
{
    EXPECT_EQ(TexteBdtZR(1.0), Format_temps(1.0) + "/div");
    EXPECT_EQ(TexteBdtZR(1.0), "1 s /div");
    EXPECT_EQ(TexteBdtZR(0.999), Format_unite(0.999, "s/div"));
    EXPECT_EQ(TexteBdtZR(0.999).back(), 'v');
    EXPECT_NE(TexteBdtZR(0.999).find("ms/div"), std::string::npos);
}

TEST(ZoomRDrawing, WindowDates)
{
    ZoomRRecord f = Fault();
    f.NbDefautsZoom = 5;
    f.DatesDefauts[3] = 86400 + 3600;  // 1970-01-02 01:00:00
    f.DebutZoom = 1500;
    f.FinZoom = 2000;
    // Ten divisions of 0.2 s put the end 2 s after the start.
    f.BdtZoom = 0.2;
    DatesFenetre d = DatesFenetreZR(f, 0);
    EXPECT_EQ(d.debut, "01/02/1970, 01:00:00.000");
    EXPECT_EQ(d.fin, "01/02/1970, 01:00:02.000");
    EXPECT_EQ(DatesFenetreZR(f, 1).debut, "02/01/1970, 01:00:00.000");
    // A capture without a date, in the current language.
    f.DebutZoom = 1000;
    EXPECT_EQ(DatesFenetreZR(f, 0).debut, "MM/DD/YYYY, hh:mm:ss");
    EXPECT_EQ(DatesFenetreZR(f, 0).fin, "MM/DD/YYYY, hh:mm:ss");
    EXPECT_EQ(DatesFenetreZR(f, 1).debut, "JJ/MM/AAAA, hh:mm:ss");
    // The entry just past the last fault holds an earlier load's date: not shown.
    f.DatesDefauts[5] = 999999;
    // Start 2500 is capture 5, while NbDefautsZoom = 5 covers only entries 0 to 4. The next case
    // moves to entry 4, the last that counts.
    f.DebutZoom = 2500;
    EXPECT_EQ(DatesFenetreZR(f, 0).debut, "MM/DD/YYYY, hh:mm:ss");
    f.DebutZoom = 2000;
    f.DatesDefauts[4] = 5;
    EXPECT_EQ(DatesFenetreZR(f, 0).debut, "01/01/1970, 00:00:05.000");
    // Record mode: entry 0 of an instrument recording counts with no fault counted; the start
    // moves with the window.
    ZoomRRecord r = Record(10, 25000);
    r.NbDefautsZoom = 0;
    // The window starts halfway through 10 s, so 100 + 5 = 105 s reads 00:01:45, and ten divisions
    // of 0.1 s end it one second later.
    r.DatesDefauts[0] = 100;
    r.DureeRec = 10;
    r.BdtZoom = 0.1;
    EXPECT_EQ(DatesFenetreZR(r, 0).debut, "01/01/1970, 00:01:45.000");
    EXPECT_EQ(DatesFenetreZR(r, 0).fin, "01/01/1970, 00:01:46.000");
    // With RecFichier set, entry 0 loses its exception and needs a counted fault like the others,
    // so the same stored date is no longer shown.
    r.RecFichier = 1;
    EXPECT_EQ(DatesFenetreZR(r, 0).debut, "MM/DD/YYYY, hh:mm:ss");
}

TEST(ZoomRDrawing, FractionRollsToTheNextSecond)
{
    // The sum is 60.0001, so the minute must change along with the fraction; text such as 59.1000
    // would mean the parts were rounded separately.
    EXPECT_EQ(TexteDateHeureZR(59 + 0.9996 + 0.0005, 0), "01/01/1970, 00:01:00.000");
    EXPECT_EQ(TexteDateHeureZR(59.123 + 0.0005, 0), "01/01/1970, 00:00:59.123");
}

TEST(ZoomRCursors, ElapsedTimesAndInterval)
{
    ZoomRRecord z = Record(100, 0);
    z.BdtZoom = 1;
    z.NbDefautsZoom = 1;
    // A zero date means none, so the cursor text is elapsed time: 25000 * 0.0002 = 5 s.
    z.DatesDefauts[0] = 0;
    EXPECT_DOUBLE_EQ(PasTempsZR(z), 0.0002);
    TexteTempsCurseur t = TexteCurseurZR(z, 25000, 1, false, 0);
    EXPECT_EQ(t.label, "X1 = 00:00:05.000");
    EXPECT_FALSE(t.dateTimeVisible);
    EXPECT_EQ(TexteCurseurZR(z, 25000, 2, true, 0).label, "XM = 00:00:05.000");
    // The positions are given in descending order to check that the interval stays positive; its
    // inverse is 1 / 5 s = 0.2 Hz.
    const TexteEcart dx = TexteIntervalleZR(z, 25000, 0, 0);
    EXPECT_EQ(dx.label, "dX = " + TexteAffiche(Format_unite(5.0, "s")));
    EXPECT_EQ(dx.inverse, "1/dX = " + TexteAffiche(Format_unite(0.2, "Hz")));
    EXPECT_FALSE(dx.detailVisible);
    // Same instant with a date: 1970-01-02, month first in English.
    z.DatesDefauts[0] = 86400;
    t = TexteCurseurZR(z, 25000, 1, false, 0);
    EXPECT_EQ(t.label, "X1 = ");
    EXPECT_EQ(t.date, "01/02/1970");
    EXPECT_EQ(t.time, "00:00:05.000");
    EXPECT_TRUE(t.dateTimeVisible);
    EXPECT_EQ(TexteCurseurZR(z, 25000, 1, false, 1).date, "02/01/1970");
    EXPECT_EQ(TexteCurseurZR(z, 25000, 1, true, 0).label, "Xm = ");
}

TEST(ZoomRCursors, DaysAndHours)
{
    // 31 days over the record: 53.568 s per sample.
    ZoomRRecord z = Record(100, 0);
    z.BdtZoom = 2678400.0 / 10;
    // The quarter sample tests the fraction: 25000.25 * 53.568 = 1339213.392 s, which is 15 days
    // and 43213.392 s, or 12:00:13.392.
    const TexteTempsCurseur t = TexteCurseurZR(z, 25000 + 0.25, 1, false, 0);
    EXPECT_EQ(t.label, "X1 = ");
    EXPECT_EQ(t.date, "15 day");
    // Three-digit milliseconds, as below a day.
    EXPECT_EQ(t.time, "12:00:13.392");
    EXPECT_TRUE(t.dateTimeVisible);
    const TexteEcart dx = TexteIntervalleZR(z, 0, 25000, 0);
    EXPECT_TRUE(dx.detailVisible);
    EXPECT_EQ(dx.label, "dX = ");
    EXPECT_EQ(dx.days, "15 day");
    EXPECT_EQ(dx.time, "12:00:00.00");
    // Below a day but above a minute: the whole text in control 20.
    z.BdtZoom = 3600.0 / 10;
    const TexteEcart h = TexteIntervalleZR(z, 0, 25000, 0);
    EXPECT_EQ(h.label, "dX = 00:30:00.00");
    EXPECT_FALSE(h.detailVisible);
}

// The cursor at the window's first sample must show the same time as the window's start text. Half
// a capture further, 250 samples of 0.004 s add one second to 1000 s, or 00:16:40.
TEST(ZoomRCursors, FaultCaptureTimeStartsAtTheCapture)
{
    ZoomRRecord f = Fault();
    f.NbDefautsZoom = 8;
    f.DatesDefauts[7] = 1000;
    f.DebutZoom = 3500;
    f.FinZoom = 4000;
    f.BdtZoom = 0.2;
    const TexteTempsCurseur t = TexteCurseurZR(f, 3500, 1, false, 0);
    EXPECT_EQ(t.date, "01/01/1970");
    EXPECT_EQ(t.time, "00:16:40.000");
    EXPECT_EQ(DatesFenetreZR(f, 0).debut, "01/01/1970, " + t.time);
    EXPECT_EQ(TexteCurseurZR(f, 3750, 1, false, 0).time, "00:16:41.000");
}

TEST(ZoomRCursors, MinMaxSkipsLeadingNoData)
{
    static std::int32_t ch[kZRSamples];
    // A channel without a single usable sample must report failure rather than a position.
    std::fill(std::begin(ch), std::end(ch), 0x80000);
    MinMaxZR mm;
    EXPECT_FALSE(ChercheMinMaxZR(ch, 0, 500, mm));
    // This value lies between the two extremes below, so both the minimum and the maximum have to
    // be replaced during the search.
    ch[10] = 0x80000 + 5;   // the first sample searched
    ch[20] = 500000;        // the signal's maximum (smallest stored value)
    ch[30] = 600000;        // the signal's minimum
    ch[40] = 600000;        // an equal one later: the first wins
    ASSERT_TRUE(ChercheMinMaxZR(ch, 0, 500, mm));
    EXPECT_EQ(mm.x1, 30);
    EXPECT_EQ(mm.y1, 600000u);
    EXPECT_EQ(mm.x2, 20);
    EXPECT_EQ(mm.y2, 500000u);
    // A later 0x80000 takes part like any other value.
    ch[20] = 0x80000 + 100;
    for (int i = 11; i < 500; ++i)
        if (i != 30 && i != 40)
            ch[i] = 0x90000;
    ch[50] = 0x80000;
    ASSERT_TRUE(ChercheMinMaxZR(ch, 0, 500, mm));
    EXPECT_EQ(mm.x2, 50);
    EXPECT_EQ(mm.y2, 0x80000u);
    EXPECT_EQ(mm.x1, 30);
}

// The two channels are adjacent in memory, so reading index 50000 of the first would return 650000
// from the second. Both 50000 and 49999.7 must give the last sample of the first channel.
TEST(ZoomRCursors, TrackingStaysInTheChannel)
{
    static std::int32_t ch[2][kZRSamples];
    ch[0][49999] = 500000;
    ch[1][0] = 650000;  // the next channel's first sample
    EXPECT_EQ(SuiviCurseurZR(ch[0], 50000, 2), 500000);
    EXPECT_EQ(SuiviCurseurZR(ch[0], 49999.7, 2), 500000);
    // An empty sample sends each cursor to its own fallback height, so two cursors on it stay
    // apart.
    ch[0][100] = 0;
    EXPECT_EQ(SuiviCurseurZR(ch[0], 100, 1), kZRCursor1Empty);
    EXPECT_EQ(SuiviCurseurZR(ch[0], 100, 2), kZRCursor2Empty);
    // Values beyond the visible band are held at its limits, the small one at the top and the
    // large one at the bottom.
    ch[0][101] = 100;
    ch[0][102] = 0xFFFFF;
    EXPECT_EQ(SuiviCurseurZR(ch[0], 101, 1), kZRBandTop);
    EXPECT_EQ(SuiviCurseurZR(ch[0], 102, 1), kZRBandBottom);
}

// Places a 600 by 500 panel and recomputes positions by hand from the record's default margins, so
// changing a default in ZoomRRecord changes these numbers too.
TEST(ZoomRLayout, ResizePlaces)
{
    ZoomRRecord z;
    z.LargeurCurseurs = kZRReadoutWidth;
    const LayoutZR l = LayoutZoomR(z, 600, 500);
    EXPECT_EQ(l.LargeurGrapheMem, 504u);
    EXPECT_EQ(l.HauteurGrapheZoom, 500 - 68 - 30);
    EXPECT_EQ(l.LargeurGrapheZoom, 600u - 129);
    EXPECT_EQ(l.GaucheGrapheZoom, 129);
    // Looks a control up in the returned list; -999 means it was given no place, so a missing
    // entry fails the comparison.
    auto at = [&](int control, bool top) {
        for (int i = 0; i < l.count; ++i)
            if (l.places[i].control == control)
                return top ? l.places[i].top : l.places[i].left;
        return -999;
    };
    // The zoom graph's bottom: its top at 81 plus its height of 402. The images, whose top is
    // given as zb - 8, hang from it.
    const int zb = 81 + 402;
    EXPECT_EQ(at(kZRStepRight, false), 47 + 504 - 1);
    EXPECT_EQ(at(kZRWhole, false), 47 + 504 + 24);
    const double a = (504 - 25) / 10.0;
    EXPECT_EQ(at(kZRCaptureLabels + 3, false), int(47 + 3 * a + (a - 22) / 2 + 10));
    EXPECT_EQ(at(kZRImages[2], true), zb - 8);
    EXPECT_EQ(at(kZRImages[2], false), 600 - 40);
    EXPECT_EQ(at(kZRLevel2[3], false), 580);
    EXPECT_EQ(at(kZRSecDiv, false), 129 + (471 - 110) / 2);
    EXPECT_EQ(at(kZREndText, false), 430);
    EXPECT_EQ(at(kZRCapture, false), 280);
    EXPECT_EQ(at(kZRInfoTexts[3], false), 129 + 471 / 2 + 48);
    EXPECT_EQ(at(kZRInfoTexts[1], true), 68 + 32);
    // The read-out column starts two pixels below the graph's top, at 83, and the offsets are
    // added to that. For the last group, 102 + 3 * 60 + 42 leads to its bottom row.
    EXPECT_EQ(at(kZRInvdX, true), 83 + 84);
    EXPECT_EQ(at(kZRGroups[3][4], true), 83 + 102 + 180 + 42);
    EXPECT_EQ(at(kZRGroups[0][0], true), 83 + 102);
}

} // namespace
} // namespace ostrana
