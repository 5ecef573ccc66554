// The simulated box in recorder mode: its frames (17 fields, 250 envelope pairs a channel,
// fault times), run and stop, the fault count of the capture modes, the record files of
// "capture in files" and the delayed start.
#include <gtest/gtest.h>

#include "ostrana_sim.h"

#include "ostrana/config_scope.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace ostranasim;

namespace {

std::uint32_t WordAt(const std::string& s, std::size_t at)
{
    return std::uint32_t(std::uint8_t(s[at])) << 24 | std::uint32_t(std::uint8_t(s[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(s[at + 2])) << 8 | std::uint8_t(s[at + 3]);
}

struct Header {
    std::vector<long> fields;
    std::size_t end = 0;
};

// The 17 comma-ended fields (field 1 and 6 in hexadecimal).
Header Split(const std::string& frame)
{
    Header h;
    std::size_t at = 0;
    for (int i = 0; i < 17; ++i) {
        const std::size_t comma = frame.find(',', at);
        if (comma == std::string::npos)
            return h;
        h.fields.push_back(std::stol(frame.substr(at, comma - at), nullptr, i == 0 || i == 5 ? 16 : 10));
        at = comma + 1;
    }
    h.end = at;
    return h;
}

// CH1's recorder trigger: a fault while it is above 19 mV.
const char* const kGreaterThan19mV = ":TRIG:SEQ7:SLOP1 POS\r:TRIG:SEQ7:LEV1 0.019\r";

class SimRecorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.Feed(":DEV:MODE REC\r");
        box.WithSetup([](SimulatedSetup& s) {
            ostrana::ConfigScope r;
            std::memcpy(r.bytes.data(), s.record.data(), s.record.size());
            ostrana::ConversionEndianDatabase(r);
            r[ostrana::VoieActive[0]] = 1;
            r[ostrana::VoieActive[1]] = 0;
            r[ostrana::VoieActive[3]] = 1;
            r[ostrana::Decadrage[3]] = -22;
            ostrana::ConversionEndianDatabase(r);
            std::memcpy(s.record.data(), r.bytes.data(), s.record.size());
            s.RefreshChecksum();
            return 0;
        });
    }
    std::string Frame() { return box.CurveFrame(); }
    CInstrument box;
};

TEST_F(SimRecorder, FramesCarryEnvelopesAndTheRunState)
{
    box.Feed(":INIT:CONT:NAME REC,ON\r");
    std::string f;
    for (int i = 0; i < 30; ++i)
        f = Frame();
    const Header h = Split(f);
    ASSERT_EQ(h.fields.size(), 17u);
    EXPECT_EQ(h.fields[0] & 1, 1);   // curves
    EXPECT_EQ(h.fields[0] & 4, 4);   // fault block
    EXPECT_EQ(h.fields[1], 1);       // recorder frame
    EXPECT_EQ(h.fields[4], 2);       // blocks
    EXPECT_EQ(h.fields[5], 0x9);     // CH1 and CH4
    EXPECT_EQ(h.fields[6], 500);
    EXPECT_EQ(h.fields[7], 1);       // plain recording: one time
    EXPECT_EQ(h.fields[15], -22);    // CH4's position
    EXPECT_EQ(h.fields[16], 0);      // running
    ASSERT_EQ(f.size(), h.end + 2 * 500 * 4 + 4);
    for (int j = 0; j < 250; ++j) {
        const std::uint32_t lo = WordAt(f, h.end + 8 * j) & 0xFFFFF, hi = WordAt(f, h.end + 8 * j + 4) & 0xFFFFF;
        ASSERT_LT(lo, hi) << j;
    }
    box.Feed(":TRIG:RUN:STAT 0\r");
    EXPECT_EQ(Split(Frame()).fields[16], 1);
}

TEST_F(SimRecorder, FaultCaptureCountsAndStoresRecordsInFiles)
{
    box.WithRecorder([](RecorderState& r) {
        r.framesPerFault = 1;
        return 0;
    });
    box.Feed(kGreaterThan19mV);
    box.Feed(":INIT:NAME CAPT\r");
    for (int i = 0; i < 120; ++i)
        Frame();
    std::string f = Frame();
    Header h = Split(f);
    EXPECT_EQ(h.fields[7], 100) << "100 faults, then the box stops";
    EXPECT_EQ(h.fields[16], 1);
    const std::size_t times = h.end + 2 * 500 * 4;
    EXPECT_LE(WordAt(f, times), WordAt(f, times + 4 * 99));
    // In files: a full record goes to a file and the count begins again.
    box.Feed(":INIT:CONT:NAME CAPT,ON\r");
    for (int i = 0; i < 101; ++i)
        f = Frame();
    h = Split(f);
    EXPECT_EQ(h.fields[7], 1);
    EXPECT_EQ(h.fields[16], 0);
    const std::string list = box.Feed(":MMEM:CAT?\r");
    EXPECT_NE(list.find("DEF00001.REC"), std::string::npos) << list;
}

TEST_F(SimRecorder, FaultTimesFollowTheDateAndTimeTheProgramSet)
{
    box.WithRecorder([](RecorderState& r) {
        r.framesPerFault = 1;
        return 0;
    });
    box.Feed(":SYST:DATE 2026,12,17\r:SYST:TIME 9,5,7\r");
    box.Feed(kGreaterThan19mV);
    box.Feed(":INIT:NAME CAPT\r");
    std::string f;
    for (int i = 0; i < 3; ++i)
        f = Frame();
    const Header h = Split(f);
    ASSERT_GE(h.fields[7], 1);
    const std::uint32_t first = WordAt(f, h.end + 2 * 500 * 4);
    const std::uint32_t set = 1797498307u;  // 2026-12-17 09:05:07 in seconds from 1970
    EXPECT_GE(first, set);
    EXPECT_LE(first, set + 5) << "the record began when the run started, on the box's clock";
}

// The SYST:SET command of the box's own record with CH1 on and the capture kind and the run/stop
// word changed (wire order, checksum mended).
std::string SetUpWith(CInstrument& box, int capture, int stopped)
{
    std::string record = box.Feed(":SYST:SET?\r").substr(6, 1640);
    ostrana::ConfigScope r;
    std::memcpy(r.bytes.data(), record.data(), record.size());
    ostrana::ConversionEndianDatabase(r);
    r[ostrana::VoieActive[0]] = 1;
    r[ostrana::CaptureDefauts] = std::uint16_t(capture);
    r[ostrana::ArretAcquisition] = std::uint16_t(stopped);
    r[ostrana::SommeControle] = ostrana::RecordChecksum(r);
    ostrana::ConversionEndianDatabase(r);
    record.assign(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
    return "SYST:SET #41640" + record + "\r";
}

// A set-up the program gives the box in recorder mode, or that the box has on entering the mode
// (a box restarted knows no other), sets its capture kind and its run state: a run it starts
// begins on the clock the program set, and counts faults in the fault kinds.
TEST_F(SimRecorder, TheSetUpItIsGivenSaysHowItRecords)
{
    struct Case {
        const char* road;
        bool modeAfter;  // the set-up given in scope mode, then ":DEV:MODE REC"
        int capture, stopped;
    } const cases[] = {
        {"set-up in recorder mode, plain, running", false, 0, 0},
        {"set-up in recorder mode, 100 faults, running", false, 1, 0},
        {"set-up in recorder mode, in files, running", false, 2, 0},
        {"set-up in recorder mode, 100 faults, stopped", false, 1, 1},
        {"set-up, then recorder mode, 100 faults, running", true, 1, 0},
        {"set-up, then recorder mode, plain, running", true, 0, 0},
    };
    const std::uint32_t set = 1797498307u;  // 2026-12-17 09:05:07
    for (const Case& c : cases) {
        CInstrument fresh;
        fresh.WithRecorder([](RecorderState& r) { return r.framesPerFault = 1; });
        fresh.Feed(":SYST:DATE 2026,12,17\r:SYST:TIME 9,5,7\r");
        if (!c.modeAfter)
            fresh.Feed(":DEV:MODE REC\r");
        fresh.Feed(kGreaterThan19mV);
        fresh.Feed(SetUpWith(fresh, c.capture, c.stopped));
        if (c.modeAfter)
            fresh.Feed(":DEV:MODE REC\r");
        std::string f;
        for (int i = 0; i < 4; ++i)
            f = fresh.CurveFrame();
        const Header h = Split(f);
        ASSERT_EQ(h.fields.size(), 17u) << c.road;
        EXPECT_EQ(h.fields[16], c.stopped) << c.road << ": the run/stop word";
        EXPECT_EQ(fresh.WithRecorder([](RecorderState& r) { return r.capture; }), c.capture) << c.road;
        if (c.stopped) {
            EXPECT_EQ(h.fields[7], 0) << c.road << ": no fault while stopped";
            continue;
        }
        if (c.capture == 0) {
            EXPECT_EQ(h.fields[7], 1) << c.road << ": a plain recording carries its start";
        } else {
            EXPECT_GE(h.fields[7], 2) << c.road << ": faults counted";
        }
        const int shown = ((h.fields[5] & 1) != 0) + ((h.fields[5] & 2) != 0) + ((h.fields[5] & 4) != 0) +
                          ((h.fields[5] & 8) != 0);
        const std::uint32_t first = WordAt(f, h.end + std::size_t(shown) * 500 * 4);
        EXPECT_GE(first, set) << c.road;
        EXPECT_LE(first, set + 5) << c.road << ": on the clock the program set";
    }
}

// A fault is captured while a channel that is on meets its recorder trigger, with the time it
// came on the box's clock; a threshold the signal (0.1 V peak on CH1) never reaches captures none.
TEST_F(SimRecorder, FaultsComeAtTheThresholdOnTheBoxsClock)
{
    struct Case {
        const char* trigger;  // CH1's type and levels (CH1 at 50 mV/div), or CH2's
        bool faults;
    } const cases[] = {
        {":TRIG:SEQ7:SLOP1 NO\r", false},
        {":TRIG:SEQ7:SLOP1 POS\r:TRIG:SEQ7:LEV1 0.019\r", true},
        {":TRIG:SEQ7:SLOP1 POS\r:TRIG:SEQ7:LEV1 0.15\r", false},
        {":TRIG:SEQ7:SLOP1 NEG\r:TRIG:SEQ7:LEV1 -0.05\r", true},
        {":TRIG:SEQ7:SLOP1 NEG\r:TRIG:SEQ7:LEV1 -0.15\r", false},
        {":TRIG:SEQ7:SLOP1 EIT\r:TRIG:SEQ7:LEV1 -0.05\r:TRIG:SEQ7:AUXLEV1 0.05\r", true},
        {":TRIG:SEQ7:SLOP1 EIT\r:TRIG:SEQ7:LEV1 -0.15\r:TRIG:SEQ7:AUXLEV1 0.15\r", false},
        {":TRIG:SEQ7:SLOP1 WIND\r:TRIG:SEQ7:LEV1 0.15\r:TRIG:SEQ7:AUXLEV1 0.2\r", false},
        {":TRIG:SEQ7:SLOP2 POS\r:TRIG:SEQ7:LEV2 0.019\r", false},  // CH2 is off
    };
    for (const Case& c : cases) {
        box.Feed(":TRIG:RUN:STAT 0\r:TRIG:SEQ7:SLOP1 NO\r:TRIG:SEQ7:SLOP2 NO\r");
        box.Feed(":SYST:DATE 2026,12,17\r:SYST:TIME 9,5,7\r");
        box.Feed(c.trigger);
        box.Feed(":INIT:NAME CAPT\r");
        std::string f;
        for (int i = 0; i < 6; ++i)
            f = Frame();
        const Header h = Split(f);
        if (!c.faults) {
            EXPECT_EQ(h.fields[7], 0) << c.trigger;
            continue;
        }
        ASSERT_GE(h.fields[7], 2) << c.trigger;
        const std::uint32_t set = 1797498307u;  // 2026-12-17 09:05:07
        for (int i = 0; i < h.fields[7]; ++i) {
            const std::uint32_t t = WordAt(f, h.end + 2 * 500 * 4 + 4 * std::size_t(i));
            EXPECT_GE(t, set) << c.trigger;
            EXPECT_LE(t, set + 5) << c.trigger << ": the fault's own time, not one made up from its rank";
        }
    }
}

// Each channel's envelope is drawn on its own V/div (CH1 at 20 mV/div five divisions peak, CH4 at
// 50 mV/div two), and a channel record is what the display shows over the recording's
// duration: the record's sample under each column lies in that column's band, and the record
// swings through the sine as the display does (once over the record for CH1), not through a
// faster one.
TEST_F(SimRecorder, EnvelopesAndRecordsFollowTheChannelsAndTheDuration)
{
    box.Feed(":ZC:VOLT1:RANG:PTP 3\r:SWE:TIME 2\r:INIT:CONT:NAME REC,ON\r");
    std::string f;
    for (int i = 0; i < 30; ++i)
        f = Frame();
    const Header h = Split(f);
    auto span = [&](int block) {
        std::uint32_t lo = 0xFFFFF, hi = 0;
        for (int j = 0; j < 250; ++j) {
            lo = std::min(lo, WordAt(f, h.end + 2000 * std::size_t(block) + 8 * j) & 0xFFFFF);
            hi = std::max(hi, WordAt(f, h.end + 2000 * std::size_t(block) + 8 * j + 4) & 0xFFFFF);
        }
        return double(hi - lo) / 32768.0;
    };
    // A column's band runs from the lowest to the highest of its samples.
    EXPECT_NEAR(span(0), 2 * 5.0, 0.01) << "CH1 at 20 mV/div";
    EXPECT_NEAR(span(1), 2 * 2.0, 0.01) << "CH4 at 50 mV/div";

    const std::string answer = box.Feed("TRAC? INT1\r");
    const std::size_t at = answer.find("200000");
    ASSERT_NE(at, std::string::npos);
    int outside = 0, turns = 0;
    bool above = false;
    for (int j = 0; j < 250; ++j) {
        const std::uint32_t lo = WordAt(f, h.end + 8 * std::size_t(j)) & 0xFFFFF;
        const std::uint32_t hi = WordAt(f, h.end + 8 * std::size_t(j) + 4) & 0xFFFFF;
        const std::uint32_t shown = 0x100000 - (WordAt(answer, at + 6 + 4 * 200 * std::size_t(j)) & 0xFFFFF);
        outside += shown < lo || shown > hi;
    }
    for (std::size_t i = 0; i < 50000; i += 50) {
        const bool now = (WordAt(answer, at + 6 + 4 * i) & 0xFFFFF) > 0x80000;
        turns += i > 0 && now != above;
        above = now;
    }
    EXPECT_EQ(outside, 0) << "record samples outside their column's band";
    EXPECT_LE(turns, 3) << "one period of CH1 over the record crosses the middle twice";
}

// "100 faults capture": the memory holds a capture of 500 samples a fault (its sine, CH1 once
// over it), nothing where no fault has come; the display shows ten captures moving on by five
// while it captures, then the samples the program's zoom asks for, each column's band the
// samples under it: ten captures side by side, or one.
TEST_F(SimRecorder, FaultCapturesAreInMemoryAndOnTheDisplayAsZoomed)
{
    box.WithRecorder([](RecorderState& r) {
        r.framesPerFault = 1;
        return 0;
    });
    box.Feed(kGreaterThan19mV);
    box.Feed(":INIT:NAME CAPT\r");
    for (int i = 0; i < 12; ++i)
        Frame();
    // While it captures, ten faults from the first the program labels: 6 once there are 10-14.
    const std::string running = Frame();
    const int whileRunning = box.WithRecorder([](RecorderState& r) { return r.faults; });
    ASSERT_GE(whileRunning, 10);
    ASSERT_LT(whileRunning, 15);
    box.Feed(":TRIG:RUN:STAT 0\r");
    const int faults = box.WithRecorder([](RecorderState& r) { return r.faults; });
    ASSERT_GE(faults, 10);
    ASSERT_LT(faults, 20);
    const std::string answer = box.Feed("TRAC? INT1\r");
    ASSERT_EQ(answer.size(), 8u + 200000u + 2u);
    ASSERT_EQ(answer.substr(0, 8), "#6200000");
    const auto sample = [&](int i) { return WordAt(answer, 8 + 4 * std::size_t(i)) & 0xFFFFF; };
    for (int k : {0, faults - 1}) {
        std::uint32_t lo = 0xFFFFF, hi = 0;
        int turns = 0;
        for (int j = 0; j < 500; ++j) {
            lo = std::min(lo, sample(500 * k + j));
            hi = std::max(hi, sample(500 * k + j));
            turns += j > 0 && (sample(500 * k + j) > 0x80000) != (sample(500 * k + j - 1) > 0x80000);
        }
        EXPECT_NEAR((hi - lo) / 32768.0, 2 * 2.0, 0.01) << "capture " << k << ": CH1's sine at 50 mV/div";
        EXPECT_LE(turns, 3) << "capture " << k << ": once over its 500 samples";
    }
    for (int i : {500 * faults, 500 * faults + 499, 49999})
        EXPECT_EQ(sample(i), 0u) << "no fault, no sample at " << i;

    const auto bandHolds = [&](const std::string& f, int first, int perColumn, const std::string& what) {
        const Header h = Split(f);
        for (int j = 0; j < 250; ++j) {
            const std::uint32_t lo = WordAt(f, h.end + 8 * std::size_t(j)) & 0xFFFFF;
            const std::uint32_t hi = WordAt(f, h.end + 8 * std::size_t(j) + 4) & 0xFFFFF;
            std::uint32_t least = 0xFFFFF, most = 0;
            bool any = false;
            for (int p = 0; p < perColumn; ++p) {
                const std::uint32_t w = sample(first + perColumn * j + p);
                if (w == 0)
                    continue;
                any = true;
                least = std::min(least, 0x100000 - w);
                most = std::max(most, 0x100000 - w);
            }
            ASSERT_EQ(lo, any ? least : 0u) << what << " column " << j;
            ASSERT_EQ(hi, any ? most : 0u) << what << " column " << j;
        }
    };
    bandHolds(running, 2500, 20, "running");
    struct Case {
        const char* zoom;
        int first, perColumn;
    } const cases[] = {
        {":DISP:TRAC:ZOOM:H 0,10.000000\r", 0, 20},       // faults 1 to 10, 50 points each
        {":DISP:TRAC:ZOOM:H 500,1.000000\r", 500, 2},     // fault 2 alone
        {":DISP:TRAC:ZOOM:H 4500,1.000000\r", 4500, 2},   // fault 10 alone
    };
    for (const Case& c : cases) {
        box.Feed(c.zoom);
        bandHolds(Frame(), c.first, c.perColumn, c.zoom);
    }
}

// A ".REC" the box stores while it records, and a record file of "capture in files", is its
// recording: a descriptor a record (start, end, recording time, its sample count) and each
// channel's record as the record query answers it.
TEST_F(SimRecorder, RecordingFilesHoldTheRecording)
{
    box.WithRecorder([](RecorderState& r) {
        r.framesPerFault = 1;
        return 0;
    });
    box.Feed(kGreaterThan19mV);
    const auto word = [](const std::string& f, std::size_t at) { return WordAt(f, at); };
    struct Case {
        const char* run;
        std::uint32_t samples;
    } const cases[] = {{":INIT:CONT:NAME REC,ON\r", 50000}, {":INIT:NAME CAPT\r", 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        box.Feed(":TRIG:RUN:STAT 0\r");
        box.Feed(c.run);
        for (int i = 0; i < 30; ++i)
            Frame();
        box.Feed(":TRIG:RUN:STAT 0\r");
        box.Feed(":MMEM:STOR:TRAC INT1,\"R.REC\"\r");
        const std::string file = box.WithStore([](SimulatedStore& st) { return st.files["R.REC"]; });
        ASSERT_EQ(file.size(), 804136u);
        const int records = c.samples == 500 ? box.WithRecorder([](RecorderState& r) { return r.faults; }) : 1;
        for (int l = 0; l < 100; ++l) {
            const std::uint32_t start = word(file, 40 * std::size_t(l));
            EXPECT_EQ(start != 0, l < records) << l;
            if (start != 0) {
                EXPECT_EQ(word(file, 40 * std::size_t(l) + 4), start + 2) << "2 s recorded, record " << l;
            }
            EXPECT_EQ(word(file, 40 * std::size_t(l) + 24), c.samples) << l;
        }
        const std::string record = box.Feed("TRAC? INT1\r");
        ASSERT_EQ(record.size(), 8u + 200000u + 2u);
        EXPECT_EQ(file.substr(4000 + 34, 200000), record.substr(8, 200000)) << "CH1's record";
    }
    // A full record of faults goes to a file of its own, the recording as it was.
    box.Feed(":TRIG:RUN:STAT 0\r:INIT:CONT:NAME CAPT,ON\r");
    std::string before;
    for (int i = 0; i < 101 && box.WithStore([](SimulatedStore& st) { return st.files.count("DEF00001.REC"); }) == 0; ++i) {
        before = box.Feed("TRAC? INT1\r");
        Frame();
    }
    const std::string kept = box.WithStore([](SimulatedStore& st) { return st.files["DEF00001.REC"]; });
    ASSERT_EQ(kept.size(), 804136u);
    EXPECT_NE(word(kept, 40 * 99), 0u) << "the hundredth fault";
    EXPECT_EQ(kept.substr(4000 + 34, 200000), before.substr(8, 200000));
}

TEST_F(SimRecorder, DelayedStartWaitsThenRecords)
{
    box.WithRecorder([](RecorderState& r) {
        r.delayFrames = 3;
        return 0;
    });
    box.Feed(":ARM:SEQ7:DATE 27,2,2014\r:ARM:SEQ7:TIME 10,30,0\r:ARM:SEQ7:SOUR TIM\r");
    box.Feed(":INIT:CONT:NAME REC,ON\r");
    auto firstColumn = [this] {
        const std::string f = Frame();
        return WordAt(f, Split(f).end) & 0xFFFFF;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(firstColumn(), 0u) << "waiting, frame " << i;
    EXPECT_NE(firstColumn(), 0u);
    // "AINT" disarms it.
    box.Feed(":TRIG:RUN:STAT 0\r:ARM:SEQ7:SOUR AINT\r:TRIG:RUN:STAT 1\r");
    EXPECT_NE(firstColumn(), 0u);
}

} // namespace
