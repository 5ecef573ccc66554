#include "ostrana_sim.h"
#include "ostrana/config_scope.h"
#include "ostrana/trace_files.h"
#include "ostrana_sim_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <charconv>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ostranasim;

std::string SetupBlock(std::string record)
{
    return "SYST:SET #4" + std::to_string(record.size()) + record + "\r";
}

std::string WithChecksum(std::string record)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 4; i < record.size(); ++i)
        sum += std::uint8_t(record[i]);
    sum = ~sum;
    for (int i = 0; i < 4; ++i)
        record[std::size_t(i)] = char(sum >> (24 - 8 * i));
    return record;
}

TEST(SimFraming, BlocksMayHoldCarriageReturnsAndLineFeeds)
{
    std::string record(1640, '\r');
    record[1639] = '\n';
    const std::string bytes = SetupBlock(record) + "*OPC?\r";
    EXPECT_EQ(CommandEnd(bytes), 15u + 1640u);
    EXPECT_EQ(CommandEnd(bytes.substr(0, 100)), std::string::npos) << "a block not all there";
    EXPECT_EQ(CommandEnd(":TRIG:LEV 1.0\r"), 13u);
    EXPECT_EQ(CommandEnd("no end yet"), std::string::npos);
    EXPECT_EQ(TrimCommand(" :A \n"), ":A");
    EXPECT_EQ(TrimCommand("SYST:SET #12\n\n"), "SYST:SET #12\n\n");
}

TEST(SimSetup, KeepsItsRecordAndChecksItsChecksum)
{
    CInstrument box;
    const std::string asked = box.Feed("\r:SYST:SET?\r");
    ASSERT_EQ(asked.size(), 6u + 1640u + 2u);
    EXPECT_EQ(asked.substr(0, 6), "#41640");
    EXPECT_EQ(asked.substr(1646), "\n\r");
    std::string record = asked.substr(6, 1640);

    record[500] = '\r';  // bytes that are also command ends
    record[501] = 'x';
    const std::string good = WithChecksum(record);
    EXPECT_EQ(box.Feed(SetupBlock(good) + "*OPC?\r"), "1\n\r");
    EXPECT_EQ(box.Feed(":SYST:SET?\r").substr(6, 1640), good);

    std::string bad = good;
    bad[600] ^= 1;
    box.Feed(SetupBlock(bad));
    EXPECT_EQ(box.Feed(":SYST:SET?\r").substr(6, 1640), good);
    EXPECT_EQ(box.Feed("SYST:ERR?\r"), "-222,\"Checksum error\"\n\r");
    EXPECT_EQ(box.Feed("SYST:ERR?\r"), "0,\"No error\"\n\r");
    EXPECT_EQ(box.WithSetup([](SimulatedSetup& s) { return s.setupsTaken * 10 + s.setupsRefused; }), 11);
}

// The box's clock keeps the date and time it is given and runs on from them, over the end of a
// day and a year; a text that is no date is answered as it was given.
TEST(SimSetup, TheClockRunsOnFromTheDateAndTimeGiven)
{
    CInstrument box;
    box.Feed(":SYST:DATE 2026,12,31\r:SYST:TIME 23,59,59\r");
    EXPECT_EQ(box.Feed("SYST:DATE?\rSYST:TIME?\r"), "2026,12,31\n\r23,59,59\n\r");
    box.WithSetup([](SimulatedSetup& s) { s.clockGiven -= std::chrono::seconds(2); });
    EXPECT_EQ(box.Feed("SYST:DATE?\rSYST:TIME?\r"), "2027,1,1\n\r0,0,1\n\r");
    // A new date keeps the time as it runs.
    box.Feed(":SYST:DATE 2027,3,4\r");
    EXPECT_EQ(box.Feed("SYST:DATE?\rSYST:TIME?\r"), "2027,3,4\n\r0,0,1\n\r");
    box.WithSetup([](SimulatedSetup& s) { s.date = "xx"; });
    EXPECT_EQ(box.Feed("SYST:DATE?\r"), "xx\n\r");
}

TEST(SimSetup, AnswersInTheFormsOfTheQueries)
{
    CInstrument box;
    box.WithSetup([](SimulatedSetup& s) { s.autosetProbe = 0.5; });
    EXPECT_EQ(box.Feed(":DISP:TRAC:Y:PDIV1 2.000000\r:DISP:TRAC:Y:PDIV1?\r"), "2.000000\n\r");
    EXPECT_EQ(box.Feed(":AUTOS:EXE\r*OPC?\r:DISP:TRAC:Y:PDIV1?\r"), "1\n\r0.500000\n\r");
    EXPECT_EQ(box.Feed(":DEV:MODE ANALYS\rDEV:MOD?\r"), "ANALYS\n\r");
    EXPECT_EQ(box.Feed(":SYST:DATE 2020,5,6\rSYST:DATE?\r"), "2020,5,6\n\r");
    EXPECT_EQ(box.Date(), "2020,5,6");
    EXPECT_EQ(box.Feed(":SYST:COMM:SOCK:ADDR \"10.1.2.3\"\r:SYST:COMM:SOCK:ADDR?\r"), "10.1.2.3\n\r");
    EXPECT_EQ(box.Feed(":DISP:TRAC:Y:LAB2 \"mA\"\r:DISP:TRAC:Y:LAB2?\r"), "mA\n\r");
    const std::string cal = box.Feed(":ZC:CAL:LIST?\r");
    EXPECT_EQ(cal.substr(0, 6), "#41278");
    EXPECT_EQ(cal.size(), 6u + 1278u + 2u);
    box.WithSetup([](SimulatedSetup& s) { return s.wifi.present = false; });  // the plain record store
    EXPECT_EQ(box.Feed("*CLS\r:SYST:COMM:WIFI:SET #15S0\nab\r\rSYST:COMM:WIFI:GET? \"S0\"\r"), "ab\n\r");
}

// In analyser mode the curve request gets the analyser frame: 12 header fields, 24 texts of
// at most 15 characters and one block of 32 bars for each channel that is on; the reference
// follows ":DISP:MEAS:HARM".
TEST(SimSetup, AnalyserModeAnswersAnalyserFrames)
{
    using namespace ostrana;
    CInstrument box;
    box.WithSetup([](SimulatedSetup& s) {
        ConfigScope r;
        std::copy(s.record.begin(), s.record.end(), r.bytes.begin());
        ConversionEndianDatabase(r);
        for (int ch = 0; ch < 4; ++ch)
            r[VoieActive[ch]] = ch == 0 || ch == 2 ? 1 : 0;
        ConversionEndianDatabase(r);
        std::copy(r.bytes.begin(), r.bytes.end(), s.record.begin());
        return 0;
    });
    EXPECT_EQ(box.CurveFrame().substr(0, 4), "1,0,");  // still the scope
    box.Feed(":DEV:MODE ANALYS\r:DISP:MEAS:HARM 5\r");
    const std::string f = box.CurveFrame();
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (int i = 0; i < 36; ++i) {
        const std::size_t comma = f.find(',', at);
        ASSERT_NE(comma, std::string::npos) << i;
        fields.push_back(f.substr(at, comma - at));
        at = comma + 1;
    }
    EXPECT_EQ(fields[1], "2");
    EXPECT_EQ(fields[4], "2");   // blocks
    EXPECT_EQ(fields[5], "5");   // CH1 and CH3
    EXPECT_EQ(fields[6], "32");
    EXPECT_EQ(fields[11], "4");  // the fifth harmonic
    for (int t = 12; t < 36; ++t)
        EXPECT_LE(fields[std::size_t(t)].size(), 15u) << t;
    EXPECT_EQ(fields[12 + 4 * 4], "250.0Hz");  // CH1's reference frequency
    EXPECT_EQ(fields[12 + 1], "-.--");         // CH2 is off
    ASSERT_EQ(f.size(), at + 2 * 32 * 4);
    // CH1's fundamental bar is 1000.
    EXPECT_EQ(f.substr(at, 4), std::string("\0\0\x03\xE8", 4));
    const std::string block = box.Feed("ZC:CAL:HTTP?\r");
    EXPECT_EQ(block.substr(0, 2), "#3");
    EXPECT_EQ(block.substr(5, 4), "1,2,");
}

} // namespace

namespace {

// The box's own set-up after the commands, in host order.
ostrana::ConfigScope BoxSetUp(CInstrument& box)
{
    ostrana::ConfigScope r;
    box.WithSetup([&](SimulatedSetup& s) {
        std::memcpy(r.bytes.data(), s.record.data(), s.record.size());
        return 0;
    });
    ostrana::ConversionEndianDatabase(r);
    return r;
}

// The front-panel settings the program sends are the box's: its set-up follows (at the
// default 50 mV/div and probe 1 a division is 0.05 V, 22 codes).
TEST(SimKnobs, TheSetUpFollowsWhatTheProgramTurns)
{
    using namespace ostrana;
    struct Case {
        const char* command;
        std::function<int(const ConfigScope&)> field;
        int value;
    } const cases[] = {
        {":ZC:VOLT2:RANG:PTP 7\r", [](const ConfigScope& r) { return int(r[Sensibilite[1]]); }, 7},
        {":ZC:VOLT1:RANG:PTP 15\r", [](const ConfigScope& r) { return int(r[Sensibilite[0]]); }, 4},  // refused
        {":VOLT1:RANG:OFFS 0.100000\r", [](const ConfigScope& r) { return int(std::int16_t(r[Decadrage[0]])); }, 44},
        {":VOLT3:RANG:OFFS -0.025000\r", [](const ConfigScope& r) { return int(std::int16_t(r[Decadrage[2]])); }, -11},
        {":VOLT1:RANG:OFFS 100\r", [](const ConfigScope& r) { return int(std::int16_t(r[Decadrage[0]])); }, 220},
        {":TRIG:LEV -0.050000\r", [](const ConfigScope& r) { return int(std::int16_t(r[NiveauTrigger[0]])); }, -22},
        {":DISP:TRAC:STAT3 1\r", [](const ConfigScope& r) { return int(r[VoieActive[2]]); }, 1},
        {":DISP:TRAC:X:PDIV 0.5E-3\r", [](const ConfigScope& r) { return int(r[BaseDeTemps]); }, 17},
        {":DISP:TRAC:X:PDIV 3E-3\r", [](const ConfigScope& r) { return int(r[BaseDeTemps]); }, 17},  // no such step
        {":TRIG:RUN:STAT 1\r*OPC?\r", [](const ConfigScope& r) { return int(r[ArretAcquisition]); }, 0},
        {":TRIG:RUN:STAT 0\r*OPC?\r", [](const ConfigScope& r) { return int(r[ArretAcquisition]); }, 1},
        // The display commands: the box's own display follows them, and its set-up tells so.
        {":DISP:TRAC:ZOOM:H 12500,50.000000\r", [](const ConfigScope& r) { return int(r[DebutZoom]); }, 12500},
        {":DISP:TRAC:ZOOM:H 12500,50.000000\r", [](const ConfigScope& r) { return int(r[FacteurZoom]); }, 50},
        {":DISP:TRAC:ZOOM:H 12500,50.000000\r", [](const ConfigScope& r) { return int(r[EtatZoom]); }, 2},
        {":DISP:TRAC:ZOOM:H 49000,20.000000\r", [](const ConfigScope& r) { return int(r[DebutZoom]); }, 40000},
        {":DISP:TRAC:ZOOM:H 0,100.000000\r", [](const ConfigScope& r) { return int(r[EtatZoom]); }, 0},
        {":DISP:TRAC:ZOOM:H 0,0.000000\r", [](const ConfigScope& r) { return int(r[FacteurZoom]); }, 100},  // refused
        {":DISP:PERS 1\r", [](const ConfigScope& r) { return int(r[ModeAppareil]); }, 16},
        {":DISP:PERS 0\r", [](const ConfigScope& r) { return int(r[ModeAppareil]); }, 0},
        {":DISP:TRAC:MODE ENV\r", [](const ConfigScope& r) { return int(r[ModeAffichage]); }, 2},
        {":DISP:TRAC:MODE NORM\r", [](const ConfigScope& r) { return int(r[ModeAffichage]); }, 1},
        {":DISP:TRAC:PERS:TIME 500ms\r", [](const ConfigScope& r) { return int(r[DureePersistance]); }, 3},
        {":DISP:TRAC:PERS:TIME inf\r", [](const ConfigScope& r) { return int(r[DureePersistance]); }, 8},
        {":DISP:TRAC:PERS:PALE MULTI\r", [](const ConfigScope& r) { return int(r[PalettePersistance]); }, 1},
        {":DISP:TRAC:Y:SPAC LOG\r", [](const ConfigScope& r) { return int(r[EchelleFFT]); }, 1},
        {":DISP:TRAC:XY:XDEF INT3\r", [](const ConfigScope& r) { return int(r[VoiesXY[0]]); }, 2},
        {":DISP:TRAC:XY:YDEF INT2\r", [](const ConfigScope& r) { return int(r[VoiesXY[1]]); }, 1},
        {":DISP:TRAC:REF2:STAT 1\r", [](const ConfigScope& r) { return int(r[ReferenceAffichee[1]]); }, 1},
        {":DISP:TRAC:Y:PDIV3 10.000000\r", [](const ConfigScope& r) { return int(r[Sonde[2]]); }, 10},
    };
    CInstrument box;
    for (const Case& c : cases) {
        box.Feed(c.command);
        EXPECT_EQ(c.field(BoxSetUp(box)), c.value) << c.command;
        // The box reports the time base it took, not one it refused.
        if (std::string(c.command).find("X:PDIV") != std::string::npos) {
            EXPECT_EQ(box.Feed("DISP:TRAC:X:PDIV?\r"), "0.5E-3\n\r") << c.command;
        }
    }
    // The set-up keeps a good checksum: the program may read it back.
    const std::string asked = box.Feed(":SYST:SET?\r");
    ASSERT_GT(asked.size(), 6u + 1640u);
    const std::string record = asked.substr(6, 1640);
    EXPECT_EQ(WithChecksum(record), record);
}

// The first channel block of a scope frame (20 header fields), its 500 words to 20 bits, and
// the header's acquisition state (its 19th field).
struct ScopePicture {
    std::vector<int> ch1;
    int state = -1;
};
ScopePicture Picture(const std::string& frame)
{
    ScopePicture p;
    std::size_t at = 0;
    for (int i = 0; i < 20; ++i) {
        const std::size_t comma = frame.find(',', at);
        if (comma == std::string::npos)
            return p;
        if (i == 18)
            p.state = std::atoi(frame.c_str() + at);
        at = comma + 1;
    }
    for (int i = 0; i < 500 && at + 4 * std::size_t(i) + 4 <= frame.size(); ++i) {
        const std::size_t w = at + 4 * std::size_t(i);
        p.ch1.push_back(int((std::uint8_t(frame[w + 1]) & 0x0F) << 16 | std::uint8_t(frame[w + 2]) << 8 |
                            std::uint8_t(frame[w + 3])));
    }
    return p;
}

// CH1 in divisions above its centre (position 0) at point i.
double Divisions(const ScopePicture& p, int i) { return (524288.0 - p.ch1[std::size_t(i)]) / 32768.0; }

// The box acts as a scope on what the program sets: its 1 kHz sine of 0.1 V peak on CH1 (2
// divisions at 50 mV/div) is sampled at the time base and placed by the trigger (level, slope,
// source, mode); without a trigger event only the automatic mode runs free.
TEST(SimKnobs, TheTraceIsTriggeredAndSampledAtTheTimeBase)
{
    struct Case {
        const char* settings;
        double levelDivisions;  // CH1 at the trigger point (the middle of the screen)
        int slope;              // +1 rising there, -1 falling, 0 no trigger
        bool moves;             // the phase changes from one frame to the next
        bool waits;             // no acquisition: the same picture, the box ready
    } const cases[] = {
        {":TRIG:SOUR INT1\r:TRIG:SLOP POS\r:TRIG:LEV 0\r", 0.0, +1, false, false},
        {":TRIG:SOUR INT1\r:TRIG:SLOP POS\r:TRIG:LEV 0.05\r", 1.0, +1, false, false},
        {":TRIG:SOUR INT1\r:TRIG:SLOP NEG\r:TRIG:LEV -0.075\r", -1.5, -1, false, false},
        {":TRIG:SOUR INT2\r:TRIG:SLOP POS\r:TRIG:LEV 0\r", 0.0, +1, false, false},  // CH2 at 2 kHz: CH1 stable too
        {":TRIG:SOUR INT1\r:TRIG:SLOP POS\r:TRIG:LEV 0.15\r", 0.0, 0, true, false},  // beyond the sine: free
        {":TRIG:SOUR EXT\r", 0.0, 0, true, false},
        {":TRIG:SOUR INT1\r:TRIG:LEV 0.15\r:INIT:CONT:NAME EDGE,ON\r:TRIG:ATRIG OFF\r", 0.0, 0, false, true},
    };
    for (const Case& c : cases) {
        CInstrument box;
        box.Feed(":DISP:TRAC:STAT1 1\r:DISP:TRAC:STAT2 1\r:TRIG:RUN:STAT 1\r");
        box.Feed(c.settings);
        ScopePicture first = Picture(box.CurveFrame());
        ASSERT_EQ(first.ch1.size(), 500u) << c.settings;
        bool moved = false, same = true;
        for (int f = 0; f < 20; ++f) {
            const ScopePicture p = Picture(box.CurveFrame());
            same = same && p.ch1 == first.ch1;
            if (c.waits) {
                EXPECT_EQ(p.state, 4) << c.settings;
            }
            if (c.slope != 0) {
                EXPECT_NEAR(Divisions(p, 250), c.levelDivisions, 0.05) << c.settings << " frame " << f;
                EXPECT_GT(c.slope * (Divisions(p, 254) - Divisions(p, 246)), 0.1) << c.settings;
            }
            for (int i : {60, 130, 400})
                moved = moved || std::abs(Divisions(p, i) - Divisions(first, i)) > 0.2;
        }
        EXPECT_EQ(moved, c.moves) << c.settings;
        EXPECT_EQ(same, c.waits) << c.settings;
    }

    // The period on screen follows the time base: 1 kHz makes 1, 5 and 10 periods over the ten
    // divisions at 100 us, 500 us and 1 ms a division.
    struct Base {
        const char* command;
        int periods;
    } const bases[] = {{":DISP:TRAC:X:PDIV 0.1E-3\r", 1}, {":DISP:TRAC:X:PDIV 0.5E-3\r", 5}, {":DISP:TRAC:X:PDIV 1E-3\r", 10}};
    for (const Base& b : bases) {
        CInstrument box;
        box.Feed(":DISP:TRAC:STAT1 1\r:TRIG:RUN:STAT 1\r");
        box.Feed(b.command);
        const ScopePicture p = Picture(box.CurveFrame());
        ASSERT_EQ(p.ch1.size(), 500u);
        int rising = 0;
        for (int i = 1; i < 500; ++i)
            rising += Divisions(p, i - 1) < -0.5 && Divisions(p, i) >= -0.5;
        EXPECT_EQ(rising, b.periods) << b.command;
    }
}

// The words of channel block b (of n words each) of a scope frame, to 20 bits.
std::vector<int> Block(const std::string& frame, int b, int n)
{
    std::size_t at = 0;
    for (int i = 0; i < 20; ++i)
        at = frame.find(',', at) + 1;
    std::vector<int> out;
    for (int i = 0; i < n; ++i) {
        const std::size_t w = at + 4 * (std::size_t(b) * std::size_t(n) + std::size_t(i));
        if (w + 4 > frame.size())
            break;
        out.push_back(int((std::uint8_t(frame[w + 1]) & 0x0F) << 16 | std::uint8_t(frame[w + 2]) << 8 |
                          std::uint8_t(frame[w + 3])));
    }
    return out;
}

// The rising crossings of -0.5 division of CH1 (position 0) over a block.
int RisingCrossings(const std::vector<int>& words)
{
    int rising = 0;
    for (std::size_t i = 1; i < words.size(); ++i)
        rising += (524288.0 - words[i - 1]) / 32768.0 < -0.5 && (524288.0 - words[i]) / 32768.0 >= -0.5;
    return rising;
}

// The display commands the program sends act on the box's screen as on a scope's: the horizontal
// zoom shows a part of the 50000-point acquisition magnified (the trigger where it lies in that
// part), in the 500-point frame and the 2500-point one that feeds the FFT alike; the envelope
// display sends least and greatest pairs; the persistence display sends its image; a probe
// factor scales the trace.
TEST(SimDisplay, TheScopeCurvesFollowTheDisplayCommands)
{
    // 1 kHz at 1 ms/div: ten periods over the screen, the trigger (rising, 0 V) at its middle.
    const std::string base = ":DISP:TRAC:STAT1 1\r:TRIG:RUN:STAT 1\r:DISP:TRAC:X:PDIV 1E-3\r"
                             ":TRIG:SOUR INT1\r:TRIG:SLOP POS\r:TRIG:LEV 0\r";
    struct Zoom {
        const char* command;
        int periods;     // on the screen
        int trigger;     // the screen point of the trigger, -1 off the screen
    } const zooms[] = {
        {"", 10, 250},
        {":DISP:TRAC:ZOOM:H 12500,50.000000\r", 5, 250},
        {":DISP:TRAC:ZOOM:H 20000,20.000000\r", 2, 250},
        {":DISP:TRAC:ZOOM:H 15000,20.000000\r", 2, 500},   // the screen ends at the trigger
        {":DISP:TRAC:ZOOM:H 31250,20.000000\r", 2, -1},    // after it, from a crest
        {":DISP:TRAC:ZOOM:H 0,100.000000\r", 10, 250},     // zoom off
    };
    for (const bool fft : {false, true}) {
        CInstrument box;
        box.Feed(base + (fft ? ":ZC:FFT 1\r" : ""));
        const int n = fft ? 2500 : 500;
        for (const Zoom& z : zooms) {
            box.Feed(z.command);
            const std::vector<int> ch1 = Block(box.CurveFrame(), 0, n);
            ASSERT_EQ(ch1.size(), std::size_t(n)) << z.command;
            EXPECT_EQ(RisingCrossings(ch1), z.periods) << z.command << (fft ? " (FFT samples)" : "");
            // Near the trigger point the trace passes 0 V rising.
            if (z.trigger >= 0) {
                const std::size_t at = std::size_t(std::min(z.trigger * n / 500, n - 1));
                EXPECT_NEAR((524288.0 - ch1[at]) / 32768.0, 0.0, 0.08) << z.command;
                EXPECT_GT(ch1[at - 4 * std::size_t(n / 500)], ch1[at]) << z.command << ": not rising";
            } else {
                EXPECT_NEAR((524288.0 - ch1[0]) / 32768.0, 2.0, 0.05) << z.command;
            }
        }
    }

    // The envelope display: each pair is the least and the greatest word of its part of the
    // screen, a band as wide as the sine moves there (most at its crossings); back to the trace.
    CInstrument box;
    box.Feed(base);
    const std::vector<int> vector = Block(box.CurveFrame(), 0, 500);
    box.Feed(":DISP:TRAC:MODE ENV\r");
    const std::vector<int> envelope = Block(box.CurveFrame(), 0, 500);
    ASSERT_EQ(envelope.size(), 500u);
    int widest = 0;
    for (int k = 0; k < 250; ++k) {
        EXPECT_LE(envelope[std::size_t(2 * k)], envelope[std::size_t(2 * k + 1)]) << "pair " << k;
        widest = std::max(widest, envelope[std::size_t(2 * k + 1)] - envelope[std::size_t(2 * k)]);
        // The trace's own point lies in its band (within the noise).
        EXPECT_GE(vector[std::size_t(2 * k)], envelope[std::size_t(2 * k)] - 400) << "pair " << k;
        EXPECT_LE(vector[std::size_t(2 * k)], envelope[std::size_t(2 * k + 1)] + 400) << "pair " << k;
    }
    EXPECT_GT(widest, 0.3 * 32768);
    box.Feed(":DISP:TRAC:MODE NORM\r");
    const std::vector<int> again = Block(box.CurveFrame(), 0, 500);
    ASSERT_EQ(again.size(), 500u);
    for (std::size_t i = 0; i < 500; ++i)
        EXPECT_NEAR(again[i], vector[i], 400) << "point " << i;  // the same trace, new noise

    // The persistence display and back: the frame's kind (its second field).
    box.Feed(":DEV:MODE SCOP\r:DISP:PERS 1\r");
    EXPECT_EQ(box.CurveFrame().substr(0, 5), "1,16,");
    box.Feed(":DEV:MODE SCOP\r:DISP:PERS 0\r");
    EXPECT_EQ(box.CurveFrame().substr(0, 4), "1,0,");

    // A probe of 10 on the same V/div: the 0.1 V sine is a tenth as high on the screen.
    box.Feed(":DISP:TRAC:Y:PDIV1 10.000000\r");
    const std::vector<int> probed = Block(box.CurveFrame(), 0, 500);
    const auto [lo, hi] = std::minmax_element(probed.begin(), probed.end());
    EXPECT_NEAR((*hi - *lo) / 32768.0, 0.4, 0.02);
}

// The persistence display's image keeps the traces of the persistence time set ("" none, 100 ms
// .. 10 s, "inf" until ":DISP:TRAC:PERS:REFR"), one colour or the multicolour palette by age.
TEST(SimDisplay, ThePersistenceImageKeepsItsTimesTracesInItsPalette)
{
    // A free-running box (no trigger source): each acquisition at an instant of its own.
    CInstrument box;
    box.Feed(":DISP:TRAC:STAT1 1\r:TRIG:RUN:STAT 1\r:TRIG:SOUR EXT\r:DEV:MODE SCOP\r:DISP:PERS 1\r");
    auto record = [&](const char* commands) {
        box.Feed(commands);
        return box.WithSetup([](SimulatedSetup& s) { return s.record; });
    };
    // The image's lit pixels and its colours, of the frame's 44000 bytes after the header.
    struct Image {
        int lit = 0;
        std::set<int> colours;
    };
    auto image = [](const std::string& frame) {
        std::size_t at = 0;
        for (int i = 0; i < 20; ++i)
            at = frame.find(',', at) + 1;
        Image out;
        for (std::size_t i = at; i < at + 44000 && i < frame.size(); ++i)
            if (std::uint8_t(frame[i]) != 2) {
                ++out.lit;
                out.colours.insert(std::uint8_t(frame[i]));
            }
        return out;
    };
    struct Case {
        const char* commands;
        double seconds;      // between two frames
        int frames;
        int tracesAtMost;    // traces the last image may hold
        int tracesAtLeast;
        bool palette;        // more than one colour
    } const cases[] = {
        {":DISP:TRAC:PERS:TIME \r:DISP:TRAC:PERS:PALE MONO\r", 0.05, 10, 1, 1, false},
        {":DISP:TRAC:PERS:TIME 100ms\r", 0.05, 10, 3, 2, false},
        {":DISP:TRAC:PERS:TIME 1s\r:DISP:TRAC:PERS:PALE MULTI\r", 0.05, 10, 10, 10, true},
        {":DISP:TRAC:PERS:TIME inf\r:DISP:TRAC:PERS:PALE MONO\r", 100, 10, 10, 10, false},
    };
    for (const Case& c : cases) {
        const auto wire = record(c.commands);
        PersistenceHistory history;
        Acquisition last;
        Image single, shown;
        for (int f = 0; f < c.frames; ++f) {
            const std::string frame = ScopeCurveFrame(wire, false, unsigned(f), &last, nullptr, nullptr, &history,
                                                      f * c.seconds);
            ASSERT_EQ(frame.substr(0, 5), "1,16,") << c.commands;
            shown = image(frame);
            if (f == 0)
                single = shown;
        }
        ASSERT_GT(single.lit, 0) << c.commands;
        EXPECT_LE(shown.lit, c.tracesAtMost * single.lit + single.lit / 2) << c.commands;
        EXPECT_GE(shown.lit, c.tracesAtLeast * single.lit * 6 / 10) << c.commands;
        EXPECT_EQ(shown.colours.size() > 1, c.palette) << c.commands;
    }
    // The box's own display: "inf" keeps gathering; a refresh starts the image afresh.
    box.Feed(":DISP:TRAC:PERS:TIME inf\r");
    Image first = image(box.CurveFrame()), gathered;
    for (int f = 0; f < 8; ++f)
        gathered = image(box.CurveFrame());
    EXPECT_GT(gathered.lit, 3 * first.lit);
    box.Feed(":DISP:TRAC:PERS:REFR\r");
    EXPECT_LE(image(box.CurveFrame()).lit, first.lit + first.lit / 2);
}

// The autosets choose what shows the signal: V/div that keep each sine on the screen, a time
// base of two periods or more, the trigger at the middle of the source's sine; the horizontal
// one changes only the time base, a vertical one only its channel.
TEST(SimKnobs, AutosetsShowTheSignal)
{
    using namespace ostrana;
    CInstrument box;
    box.Feed(":DISP:TRAC:STAT1 1\r:DISP:TRAC:STAT2 1\r:ZC:VOLT1:RANG:PTP 3\r:ZC:VOLT2:RANG:PTP 8\r"
             ":VOLT1:RANG:OFFS 0.1\r:DISP:TRAC:X:PDIV 5E-3\r:TRIG:LEV 0.5\r");
    box.Feed(":AUTOS:EXE\r");
    ConfigScope r = BoxSetUp(box);
    EXPECT_EQ(int(r[Sensibilite[0]]), 4);  // 50 mV/div: 2 divisions peak
    EXPECT_EQ(int(r[Sensibilite[1]]), 4);
    EXPECT_EQ(int(std::int16_t(r[Decadrage[0]])), 0);
    EXPECT_EQ(int(r[BaseDeTemps]), 16);  // 200 us/div: two periods of 1 kHz
    EXPECT_EQ(int(r[BaseDeTempsAcquisition]), 16);
    EXPECT_EQ(int(r[SourceTrigger]), 0);
    EXPECT_EQ(int(std::int16_t(r[NiveauTrigger[0]])), 0);
    EXPECT_EQ(box.Feed("DISP:TRAC:X:PDIV?\r"), "0.0002\n\r");
    const ScopePicture p = Picture(box.CurveFrame());
    ASSERT_EQ(p.ch1.size(), 500u);
    const auto [lo, hi] = std::minmax_element(p.ch1.begin(), p.ch1.end());
    EXPECT_GT(*lo, 524288 - 4 * 32768);
    EXPECT_LT(*hi, 524288 + 4 * 32768);

    box.Feed(":DISP:TRAC:X:PDIV 2E-3\r:ZC:VOLT2:RANG:PTP 2\r:AUTOS:HORIZ\r");
    EXPECT_EQ(int(BoxSetUp(box)[BaseDeTemps]), 16);
    EXPECT_EQ(int(BoxSetUp(box)[Sensibilite[1]]), 2);
    box.Feed(":DISP:TRAC:X:PDIV 2E-3\r:AUTOS:VERT INT2\r");
    r = BoxSetUp(box);
    EXPECT_EQ(int(r[Sensibilite[1]]), 4);
    EXPECT_EQ(int(r[BaseDeTemps]), 19) << "a vertical autoset keeps the time base";
}

// Single mode: a run is one acquisition (one new picture, then the box is stopped); a
// stopped box sends its last picture again.
TEST(SimKnobs, SingleRunsOnceAndAStoppedBoxRepeatsItsPicture)
{
    CInstrument box;
    box.Feed(":DISP:TRAC:STAT1 1\r:TRIG:RUN:STAT 0\r");
    const std::string stopped = box.CurveFrame();
    EXPECT_EQ(box.CurveFrame(), stopped);
    box.Feed(":INIT:NAME EDGE\r");
    const std::string single = box.CurveFrame();
    EXPECT_NE(single, stopped);
    EXPECT_EQ(BoxSetUp(box)[ostrana::ArretAcquisition], 1);
    const std::string after = box.CurveFrame();
    EXPECT_EQ(box.CurveFrame(), after);
    box.Feed(":TRIG:RUN:STAT 1\r");
    EXPECT_NE(box.CurveFrame(), after);
    EXPECT_EQ(BoxSetUp(box)[ostrana::ArretAcquisition], 1) << "still single: stopped after one";
    box.Feed(":INIT:CONT:NAME EDGE,ON\r:TRIG:RUN:STAT 1\r");
    const std::string a = box.CurveFrame();
    EXPECT_NE(box.CurveFrame(), a) << "continuous again";
}

} // namespace

namespace {

// The low 20 bits of the 50000 words of a channel record's block answer.
std::vector<int> RecordWords(const std::string& answer)
{
    std::vector<int> words;
    const std::size_t at = answer.find("200000");
    if (at == std::string::npos)
        return words;
    for (std::size_t i = at + 6; i + 4 <= at + 6 + 200000 && i + 4 <= answer.size(); i += 4)
        words.push_back(int((std::uint8_t(answer[i + 1]) & 0x0F) << 16 | std::uint8_t(answer[i + 2]) << 8 |
                            std::uint8_t(answer[i + 3])));
    return words;
}

// The box's memory and stored traces are the live display's signal on the set-up it has:
// at 20 mV/div the sine of 0.1 V peak is 5 divisions high, 20 mV of offset one division up,
// and the text export of a stored trace gives the volts back.
TEST(SimKnobs, MemoryAndStoredTracesAreTheLiveSignalOnTheSetUp)
{
    CInstrument box;
    box.Feed(":ZC:VOLT1:RANG:PTP 3\r:DISP:TRAC:X:PDIV 0.1E-3\r:VOLT1:RANG:OFFS 0.020000\r");
    const std::vector<int> words = RecordWords(box.Feed("TRAC? INT1\r"));
    ASSERT_EQ(words.size(), 50000u);
    const auto [lo, hi] = std::minmax_element(words.begin(), words.end());
    // With the acquisition's noise, as on screen.
    EXPECT_NEAR(*hi - *lo, 2 * 5 * 32768, 2 * kNoiseDivisions * 32768 + 4);
    EXPECT_NEAR((*hi + *lo) / 2, 0x80000 + 32768, kNoiseDivisions * 32768 + 4);
    // Stored under a name with a lower-case extension.
    box.Feed(":MMEM:STOR:TRAC INT1,\"TEMP_FILE.trc\"\r");
    const std::string file = box.WithStore([](SimulatedStore& s) { return s.files["TEMP_FILE.trc"]; });
    ASSERT_EQ(file.size(), 200034u);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    const ostrana::EnteteTrace h = ostrana::DecodeEnteteTrace(bytes);
    EXPECT_EQ(h.IndexBaseTemps, 15);  // 100 us/div
    EXPECT_EQ(h.IndexSensibilite, 3);
    std::string text;
    ASSERT_EQ(ostrana::TraceText(bytes, text), ostrana::TextExport::Written);
    double low = 1e9, high = -1e9;
    std::size_t line = text.find("\r\n") + 2;
    for (; line < text.size(); line = text.find("\r\n", line) + 2) {
        const std::size_t tab = text.find('\t', line);
        if (tab == std::string::npos)
            break;
        double v = 0;
        const std::size_t end = text.find("\r\n", tab);
        const char* from = text.data() + tab + 1;
        std::from_chars(*from == '+' ? from + 1 : from, text.data() + end, v);
        low = std::min(low, v), high = std::max(high, v);
    }
    EXPECT_NEAR(high, kSignalPeakVolts, 0.001);
    EXPECT_NEAR(low, -kSignalPeakVolts, 0.001);
}

} // namespace

namespace {

// The curve blocks of a scope frame (500 words each, to 20 bits), by channel: an empty block
// for a channel outside the frame's mask.
std::array<std::vector<int>, 4> Blocks(const std::string& frame)
{
    std::array<std::vector<int>, 4> blocks;
    std::size_t at = 0;
    unsigned mask = 0;
    for (int i = 0; i < 20; ++i) {
        const std::size_t comma = frame.find(',', at);
        if (comma == std::string::npos)
            return blocks;
        if (i == 5)
            mask = unsigned(std::strtoul(frame.c_str() + at, nullptr, 16));
        at = comma + 1;
    }
    for (int ch = 0; ch < 4; ++ch) {
        if (!(mask & (1u << ch)))
            continue;
        for (int i = 0; i < 500 && at + 4 <= frame.size(); ++i, at += 4)
            blocks[std::size_t(ch)].push_back(int((std::uint8_t(frame[at + 1]) & 0x0F) << 16 |
                                                  std::uint8_t(frame[at + 2]) << 8 | std::uint8_t(frame[at + 3])));
    }
    return blocks;
}

// The largest distance between a math channel's points and the formula worked out on the
// input blocks of the same frame (all at position 0: counts above the centre).
double WorstPoint(const std::vector<int>& math, const std::vector<int>& ch1, const std::vector<int>& ch2,
                  const std::function<double(double, double, int)>& formula)
{
    double worst = 1e9;
    if (math.size() != 500 || ch1.size() != 500 || ch2.size() != 500)
        return worst;
    worst = 0;
    for (int i = 0; i < 500; ++i) {
        const double want = 524288.0 - formula(524288.0 - ch1[std::size_t(i)], 524288.0 - ch2[std::size_t(i)], i * 100);
        worst = std::max(worst, std::abs(math[std::size_t(i)] - want));
    }
    return worst;
}

} // namespace

// "CALC:MATH<n> (formula)" makes channel n show the formula's result on the inputs' samples
// (in counts of the scale: 32768 a division), in the live frames and in its record; ":DEL"
// brings the input back, and a formula the box cannot read changes nothing.
TEST(SimMath, AMathChannelShowsItsFormulaOfTheInputs)
{
    struct Case {
        const char* formula;
        std::function<double(double, double, int)> value;  // of CH1, CH2 (counts) and t (point)
    } const cases[] = {
        {"ch1-ch2", [](double a, double b, int) { return a - b; }},
        {"ch1 + ch2", [](double a, double b, int) { return a + b; }},
        {"2*-ch1", [](double a, double, int) { return -2 * a; }},
        {"(ch1*ch2)/divv(1)", [](double a, double b, int) { return a * b / 32768.0; }},
        {"sqrt(ch2*ch2)-divv(0.5)", [](double, double b, int) { return std::abs(b) - 16384.0; }},
        {"divv(sin(2*pi*t/divh(2)))", [](double, double, int t) { return 32768.0 * std::sin(2 * M_PI * t / 10000.0); }},
        {"ch1-ch2*ch2/divv(1)", [](double a, double b, int) { return a - b * b / 32768.0; }},  // "*" and "/" before "-"
    };
    for (const Case& c : cases) {
        CInstrument box;
        box.Feed(":DISP:TRAC:STAT1 1\r:DISP:TRAC:STAT2 1\r");
        EXPECT_EQ(box.Feed(std::string("CALC:MATH3 (") + c.formula + ")\r*OPC?\r"), "1\n\r") << c.formula;
        const ostrana::ConfigScope r = BoxSetUp(box);
        EXPECT_EQ(int(r[ostrana::MathActive[2]]), 1) << c.formula;
        EXPECT_EQ(int(r[ostrana::VoieActive[2]]), 1) << c.formula;
        EXPECT_EQ(std::string(r[ostrana::FonctionMath[2]]), c.formula);
        for (int frame = 0; frame < 3; ++frame) {
            const auto b = Blocks(box.CurveFrame());
            EXPECT_LT(WorstPoint(b[2], b[0], b[1], c.value), 5) << c.formula << ", frame " << frame;
        }
        // The record: the same formula on the inputs' records (which grow upwards).
        const std::vector<int> w1 = RecordWords(box.Feed("TRAC? INT1\r"));
        const std::vector<int> w2 = RecordWords(box.Feed("TRAC? INT2\r"));
        const std::vector<int> w3 = RecordWords(box.Feed("TRAC? INT3\r"));
        ASSERT_EQ(w3.size(), 50000u);
        double worst = 0;
        for (int i = 0; i < 50000; i += 7)
            worst = std::max(worst, std::abs(w3[std::size_t(i)] - 0x80000 -
                                             c.value(w1[std::size_t(i)] - 0x80000, w2[std::size_t(i)] - 0x80000, i)));
        EXPECT_LT(worst, 5) << c.formula;
    }
    CInstrument box;
    box.Feed(":DISP:TRAC:STAT1 1\r:DISP:TRAC:STAT2 1\rCALC:MATH3 (ch1-ch2)\r*OPC?\r");
    const auto difference = [](double a, double b, int) { return a - b; };
    for (const char* refused : {"CALC:MATH3 (ch1+)\r", "CALC:MATH3 (ch5)\r", "CALC:MATH3 ch1\r"}) {
        box.Feed(refused);
        EXPECT_EQ(std::string(BoxSetUp(box)[ostrana::FonctionMath[2]]), "ch1-ch2") << refused;
        EXPECT_NE(box.Feed("SYST:ERR?\r").rfind("0,", 0), 0u) << refused;
        const auto b = Blocks(box.CurveFrame());
        EXPECT_LT(WorstPoint(b[2], b[0], b[1], difference), 5) << refused;
    }
    box.Feed("CALC:MATH3:DEL\r*OPC?\r");
    EXPECT_EQ(int(BoxSetUp(box)[ostrana::MathActive[2]]), 0);
    const auto b = Blocks(box.CurveFrame());
    EXPECT_GT(WorstPoint(b[2], b[0], b[1], difference), 10000) << "CH3's own input again";
    const auto [lo, hi] = std::minmax_element(b[2].begin(), b[2].end());
    EXPECT_NEAR(*hi - *lo, 2 * 2 * 32768, 0.05 * 4 * 32768) << "CH3's sine of 2 divisions";
}

// A trace loaded into a channel (":MMEM:LOAD:TRAC TRACE<n>") is drawn there, turned to the
// display's scale and moved with the channel's position from the one it was stored at; its
// record is the stored one. Switching the channel off drops it: on again, it is the input.
TEST(SimMath, ARecalledTraceIsDrawnInItsChannel)
{
    CInstrument box;
    box.Feed(":ZC:VOLT1:RANG:PTP 3\r:VOLT1:RANG:OFFS 0.020000\r:MMEM:STOR:TRAC INT1,\"A.TRC\"\r");
    const std::string file = box.WithStore([](SimulatedStore& s) { return s.files["A.TRC"]; });
    ASSERT_EQ(file.size(), 200034u);
    std::vector<int> stored;
    for (int i = 0; i < 50000; ++i) {
        const std::size_t at = 34 + 4 * std::size_t(i);
        stored.push_back(int((std::uint8_t(file[at + 1]) & 0x0F) << 16 | std::uint8_t(file[at + 2]) << 8 |
                             std::uint8_t(file[at + 3])));
    }
    box.Feed(":DISP:TRAC:STAT4 0\r:MMEM:LOAD:TRAC TRACE4,\"A.TRC\"\r*wai\rsyst:err?\r");
    const ostrana::ConfigScope r = BoxSetUp(box);
    EXPECT_EQ(int(r[ostrana::VoieActive[3]]), 1);
    EXPECT_EQ(int(r[ostrana::MemoireAffichee[3]]), 1);
    EXPECT_EQ(RecordWords(box.Feed("TRAC? INT4\r")), stored);
    // Shown at the position it was stored at (one division up), then two divisions up: CH4 at
    // 50 mV/div, 44 codes.
    struct Case {
        const char* command;
        double shift;  // in divisions, upwards
    } const cases[] = {{"", 0.0}, {":VOLT4:RANG:OFFS 0.100000\r", 1.0}};
    for (const Case& c : cases) {
        box.Feed(c.command);
        for (int frame = 0; frame < 2; ++frame) {
            const auto b = Blocks(box.CurveFrame());
            ASSERT_EQ(b[3].size(), 500u) << c.command;
            int worst = 0;
            for (int i = 0; i < 500; ++i)
                worst = std::max(worst, std::abs(b[3][std::size_t(i)] -
                                                 int(0x100000 - stored[std::size_t(i) * 100] - c.shift * 32768)));
            EXPECT_LE(worst, 1) << c.command;
        }
    }
    box.Feed(":DISP:TRAC:STAT4 0\r:DISP:TRAC:STAT4 1\r");
    EXPECT_EQ(int(BoxSetUp(box)[ostrana::MemoireAffichee[3]]), 0);
    const auto b = Blocks(box.CurveFrame());
    ASSERT_EQ(b[3].size(), 500u);
    EXPECT_NE(b[3][0], int(0x100000 - stored[0] - 32768));
    EXPECT_NE(RecordWords(box.Feed("TRAC? INT4\r")), stored);
}

// What the box gives as its memory, stores and recalls is the acquisition on its screen:
// point i of the frame is point 100 i of the record, noise and all, the trigger (CH1 rising
// through 0 V) where the screen has it; the box running on, the next store is the next picture.
TEST(SimKnobs, MemoryStoredAndRecalledTracesAreTheAcquisitionOnScreen)
{
    using namespace ostrana;
    CInstrument box;
    box.WithSetup([](SimulatedSetup& s) {
        return s.EditRecord([](ConfigScope& c) {
            c[VoieActive[0]] = 1;
            c[VoieActive[1]] = 0;
            c[SourceTrigger] = 0;
            c[NiveauTrigger[0]] = 0;
            c[PenteTrigger[0]] = 0;
            c[PositionTrigger] = -10000;  // two divisions: screen point 100, record point 10000
            c[BaseDeTemps] = 15;          // 100 us/div: a period of CH1 is ten divisions
            return 0;
        });
    });
    auto worstAgainst = [](const std::vector<int>& screen, const std::vector<int>& record) {
        int worst = 1 << 20;
        if (screen.size() != 500 || record.size() != 50000)
            return worst;
        worst = 0;
        for (int i = 0; i < 500; ++i)
            worst = std::max(worst, std::abs(screen[std::size_t(i)] - (0x100000 - record[std::size_t(i) * 100])));
        return worst;
    };
    for (int picture = 0; picture < 2; ++picture) {
        const std::vector<int> screen = Blocks(box.CurveFrame())[0];
        ASSERT_EQ(screen.size(), 500u);
        // Upwards through the middle at the trigger: the display's scale grows downwards.
        EXPECT_GT(screen[90], 524288 + 5000);
        EXPECT_LT(screen[110], 524288 - 5000);
        const std::vector<int> memory = RecordWords(box.Feed("TRAC? INT1\r"));
        EXPECT_LE(worstAgainst(screen, memory), 1) << "memory, picture " << picture;
        ASSERT_EQ(memory.size(), 50000u);
        EXPECT_LT(memory[9000], 0x80000 - 5000);
        EXPECT_GT(memory[11000], 0x80000 + 5000);

        const std::string name = "P" + std::to_string(picture) + ".TRC";
        box.Feed(":MMEM:STOR:TRAC INT1,\"" + name + "\"\r");
        const std::string file = box.WithStore([&](SimulatedStore& s) { return s.files[name]; });
        ASSERT_EQ(file.size(), 200034u);
        std::vector<int> stored;
        for (std::size_t at = 34; at + 4 <= file.size(); at += 4)
            stored.push_back(int((std::uint8_t(file[at + 1]) & 0x0F) << 16 | std::uint8_t(file[at + 2]) << 8 |
                                 std::uint8_t(file[at + 3])));
        EXPECT_LE(worstAgainst(screen, stored), 1) << name;

        // Recalled into CH2, it is drawn as it was on screen.
        box.Feed(":MMEM:LOAD:TRAC TRACE2,\"" + name + "\"\r");
        EXPECT_LE(worstAgainst(Blocks(box.CurveFrame())[1], stored), 1) << name << " recalled";
        box.Feed(":DISP:TRAC:STAT2 0\r");
    }
}
