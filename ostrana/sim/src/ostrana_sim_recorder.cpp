#include "ostrana_sim_recorder.h"

#include "ostrana_sim_curves.h"
#include "ostrana_sim_math.h"

#include "ostrana/config_scope.h"
#include "ostrana/trace_files.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <ctime>

namespace ostranasim {

namespace {

constexpr int kPairs = 250;
constexpr int kMeasureBytes = 284;
constexpr int kColumnsPerFrame = 10;    // display columns a running frame adds
constexpr int kRecordSamples = 50000;
// 100 captures of 500 samples fill the 50000 of the record exactly, which is why the fault count
// must not pass 100.
constexpr int kFaultSamples = 500;      // samples of one fault capture
constexpr double kCapturePhase = 0.9;   // radians between the sines of two fault captures
constexpr std::uint32_t kFaultSpacing = 7;  // seconds between two scripted faults

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Whether channel ch's sine (+-kSignalPeakVolts) meets the fault condition of its recorder
// trigger: above the level (POS), below it (NEG), out of the window of the two levels (EIT) or
// into it (WIND). The levels are in 1/22 division of the channel's V/div.
bool FaultCondition(const ostrana::ConfigScope& s, int ch)
{
    using namespace ostrana;
    // A probe factor of zero or less counts as 1, so the levels keep a usable scale. At 1 V/div
    // and probe 1, a level of 44 is 44 / 22 = 2 V.
    const double probe = double(s[Sonde[ch]]) > 0 ? double(s[Sonde[ch]]) : 1.0;
    const double volts = SensRange[std::min<int>(s[Sensibilite[ch]], kSensRangeSize - 1)] * probe / 22.0;
    const double l1 = s[NiveauTrigger[ch]] * volts, l2 = s[NiveauTrigger2[ch]] * volts;
    const double lo = std::min(l1, l2), hi = std::max(l1, l2), peak = kSignalPeakVolts;
    switch (s[TypeTriggerRec[ch]]) {
    case 1:
        return -peak < l1;
    case 2:
        return peak > l1;
    case 3:
        return peak > hi || -peak < lo;
    case 4:
        return peak >= lo && -peak <= hi;
    default:
        return false;
    }
}

} // namespace

// A malformed date leaves the clock as it was, while an unreadable time only falls back to
// midnight.
void RecorderState::SetClock(const std::string& date, const std::string& time)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    if (std::sscanf(date.c_str(), "%d,%d,%d", &y, &mo, &d) != 3 || y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31)
        return;
    if (std::sscanf(time.c_str(), "%d,%d,%d", &h, &mi, &se) != 3)
        h = mi = se = 0;
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = se;
    // timegm reads the fields as UTC, so the host's time zone does not shift the fault times.
    const std::time_t seconds = timegm(&t);
    if (seconds < 0)
        return;
    // These two belong together: Now() adds the time elapsed since clockAt to clockSet, so
    // changing one alone would make the clock jump.
    clockSet = std::uint32_t(seconds);
    clockAt = std::chrono::steady_clock::now();
}

// Counts whole seconds on the steady clock, so a change of the host's own clock does not disturb a
// recording.
std::uint32_t RecorderState::Now() const
{
    const auto gone = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - clockAt);
    return clockSet + std::uint32_t(gone.count());
}

void RecorderState::Run(bool on)
{
    if (on && !running.value_or(false)) {
        start = Now();
        faults = 0;
        columns = 0;
        waiting = delayArmed ? delayFrames : 0;
    }
    running = on;
}

void RecorderState::TakeSetUp(const std::array<std::uint8_t, 1640>& wireRecord)
{
    using namespace ostrana;
    ConfigScope s;
    std::memcpy(s.bytes.data(), wireRecord.data(), wireRecord.size());
    ConversionEndianDatabase(s);
    capture = std::min<int>(s[CaptureDefauts], 2);
    Run(s[ArretAcquisition] == 0);
}

std::optional<std::string> RecorderState::Answer(const std::string& c, SimulatedStore&)
{
    if (c == ":TRIG:RUN:STAT 1" || c == ":TRIG:RUN:STAT 0") {
        Run(c.back() == '1');
        return std::string();
    }
    if (c == ":INIT:CONT:NAME REC,ON" || c == ":INIT:NAME CAPT" || c == ":INIT:CONT:NAME CAPT,ON") {
        capture = c == ":INIT:CONT:NAME REC,ON" ? 0 : c == ":INIT:NAME CAPT" ? 1 : 2;
        Run(true);
        return std::string();
    }
    if (StartsWith(c, ":DISP:TRAC:ZOOM:H ")) {
        int first = 0;
        double factor = 0;
        if (std::sscanf(c.c_str() + 18, "%d,%lf", &first, &factor) == 2 && factor > 0) {
            zoomFirst = first;
            zoomFactor = factor;
        }
        return std::nullopt;  // the set-up keeps its own copy too
    }
    if (StartsWith(c, ":ARM:SEQ7:DATE ")) {
        delayDate = c.substr(15);
        return std::string();
    }
    if (StartsWith(c, ":ARM:SEQ7:TIME ")) {
        delayTime = c.substr(15);
        return std::string();
    }
    if (StartsWith(c, ":ARM:SEQ7:SOUR ")) {
        delayArmed = c.substr(15) == "TIM";
        return std::string();
    }
    return std::nullopt;
}

// Needs the state as the last frame left it, since columns or faults decide what exists yet. One
// division is 32768 counts.
double RecorderState::RecordedCounts(int ch, int i, double divisions) const
{
    if (i < 0 || i >= kRecordSamples)
        return NAN;
    if (capture == 0) {
        // Each column filled stands for 50000 / 250 = 200 samples: after one frame, 10 columns
        // make samples 0 to 1999 available.
        if (i >= int(columns) * (kRecordSamples / kPairs))
            return NAN;
        // Frame() has already raised the count when it draws, hence the minus one: the first frame
        // has phase 0, the next 0.1 radian.
        const double phase = 0.1 * (frames > 0 ? frames - 1 : 0);
        return 32768.0 * divisions * std::sin(2 * M_PI * (1 + ch) * i / double(kRecordSamples) + phase);
    }
    // Sample 1203 is sample 203 of capture 2, and exists once three faults have come.
    const int k = i / kFaultSamples;
    if (k >= faults)
        return NAN;
    const int j = i % kFaultSamples;
    return 32768.0 * divisions * std::sin(2 * M_PI * (1 + ch) * j / double(kFaultSamples) + kCapturePhase * k);
}

std::vector<double> RecorderState::ShownCounts(const std::array<std::uint8_t, 1640>& wireRecord, int ch, int from,
                                               int n) const
{
    using namespace ostrana;
    ConfigScope s;
    std::memcpy(s.bytes.data(), wireRecord.data(), wireRecord.size());
    ConversionEndianDatabase(s);
    std::vector<double> out(std::size_t(std::max(n, 0)), NAN);
    if (s[VoieActive[ch]] == 0)
        return out;  // a channel that is off records nothing
    const auto formula = CMathFormula::Parse(MathFormulaOf(s, ch));
    double divisions[4];
    for (int c = 0; c < 4; ++c)
        divisions[c] = SignalDivisions(s, c);
    for (int p = 0; p < n; ++p) {
        const int i = from + p;
        if (formula) {
            double inputs[4];
            // All four inputs are computed, whether or not their channels are on, so a formula can
            // use a channel that is not displayed.
            for (int c = 0; c < 4; ++c)
                inputs[c] = RecordedCounts(c, i, divisions[c]);
            out[std::size_t(p)] = formula->Evaluate(inputs, i);
        } else {
            out[std::size_t(p)] = RecordedCounts(ch, i, divisions[ch]);
        }
    }
    return out;
}

std::string RecorderState::Record(const std::array<std::uint8_t, 1640>& wireRecord, int ch) const
{
    using namespace ostrana;
    ConfigScope s;
    std::memcpy(s.bytes.data(), wireRecord.data(), wireRecord.size());
    ConversionEndianDatabase(s);
    const std::vector<double> counts = ShownCounts(wireRecord, ch, 0, kRecordSamples);
    std::string b;
    b.reserve(4 * std::size_t(kRecordSamples));
    for (double v : counts)
        PutWord(b, RecordWord(ch, std::int16_t(s[Decadrage[ch]]), v));
    return b;
}

// Reads faults, times and the samples as they stand, so it must run before the count is reset for
// the next record.
std::string RecorderState::RecordingFile(const std::array<std::uint8_t, 1640>& wireRecord) const
{
    using namespace ostrana;
    ConfigScope s;
    std::memcpy(s.bytes.data(), wireRecord.data(), wireRecord.size());
    ConversionEndianDatabase(s);
    const int index = std::min<int>(s[IndexDureeEnregistrement], kTbaseRangeRecorderSize - 1);
    const double duration = TbaseRangeRecorder[index];
    std::string descriptors(4000, '\0');
    // Writes the high byte first whatever the host's order: 50000 in 4 bytes becomes 00 00 C3 50.
    const auto put = [&](std::size_t at, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            descriptors[at + std::size_t(i)] = char(std::uint8_t(v >> (8 * (bytes - 1 - i))));
    };
    for (int l = 0; l < 100; ++l) {
        // A start of 0 marks an unused descriptor, and its end stays 0 too. Plain recording uses
        // only the first.
        const std::uint32_t begin = capture == 0 ? (l == 0 ? start : 0u) : (l < faults ? times[l] : 0u);
        const std::size_t at = 40 * std::size_t(l);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &duration, 8);
        put(at + 0, begin, 4);
        put(at + 4, begin != 0 ? begin + std::uint32_t(duration) : 0u, 4);
        put(at + 16, bits, 8);
        put(at + 24, capture == 0 ? kRecordSamples : kFaultSamples, 4);
    }
    TraceSetup setups[4];
    std::string records[4];
    for (int c = 0; c < 4; ++c) {
        setups[c].timeBase = std::uint16_t(index);
        setups[c].sensitivity = s[Sensibilite[c]];
        setups[c].probe = s[Sonde[c]];
        setups[c].position = std::int16_t(s[Decadrage[c]]);
        records[c] = Record(wireRecord, c);
    }
    return SimulatedStore::RecordingFile(descriptors, setups, records);
}

// Works in a fixed order: advance the recording, apply a scripted count, then write header,
// channel columns, times and measures. The header's counts must match what follows it.
std::string RecorderState::Frame(const std::array<std::uint8_t, 1640>& wireRecord, SimulatedStore& store)
{
    using namespace ostrana;
    ConfigScope s;
    std::memcpy(s.bytes.data(), wireRecord.data(), wireRecord.size());
    ConversionEndianDatabase(s);
    const bool on = running.value_or(s[ArretAcquisition] == 0);
    const unsigned frame = frames++;
    bool recording = on;
    if (on && waiting > 0) {
        // With a delay of 3, three frames pass without recording and the fourth records. Disarming
        // at zero keeps the next run from waiting again.
        --waiting;
        recording = false;
        if (waiting == 0)
            delayArmed = false;  // the programmed start has come
    }
    if (recording) {
        columns = columns + kColumnsPerFrame > kPairs ? kPairs : columns + kColumnsPerFrame;
        bool fault = false;
        for (int ch = 0; ch < 4; ++ch)
            fault = fault || (s[VoieActive[ch]] != 0 && FaultCondition(s, ch));
        // With framesPerFault at 2, faults come on even frame numbers; zero or less turns them
        // off.
        if (capture != 0 && fault && framesPerFault > 0 && frame % unsigned(framesPerFault) == 0) {
            if (faults >= 100 && capture == 2) {
                // The record is full: it goes to a file and the count begins again.
                char name[20];
                std::snprintf(name, sizeof name, "DEF%05d.REC", ++filesStored);
                store.files[name] = RecordingFile(wireRecord);
                faults = 0;
            }
            if (faults < 100) {
                times[faults] = Now();  // when it came, on the box's clock
                ++faults;
            }
            // The hundredth fault ends the run, and the state is read again for the header, so
            // this same frame already reports the stop.
            if (faults == 100 && capture == 1)
                running = false;
        }
    }
    if (!scriptedCounts.empty()) {
        const int next = scriptedCounts.front();
        scriptedCounts.pop_front();
        // A falling count means the record was full and began again, so the old one is stored
        // before its count and times are overwritten.
        if (capture == 2 && next < faults) {
            char name[20];
            std::snprintf(name, sizeof name, "DEF%05d.REC", ++filesStored);
            store.files[name] = RecordingFile(wireRecord);
        }
        faults = next < 0 ? 0 : next > 100 ? 100 : next;
        // A scripted count of 3 gives times at start, start + 7 and start + 14 seconds, replacing
        // those of real captures.
        for (int i = 0; i < faults; ++i)
            times[i] = start + kFaultSpacing * std::uint32_t(i);
    }
    unsigned mask = 0;
    for (int ch = 0; ch < 4; ++ch)
        if (s[VoieActive[ch]] != 0)
            mask |= 1u << ch;
    int blocks = 0;
    for (int ch = 0; ch < 4; ++ch)
        blocks += (mask >> ch) & 1;
    const bool measures = (s[ModeCurseurs] & 0x10) != 0;
    // Plain recording carries one time, that of plot point 0.
    const int count = capture == 0 ? 1 : faults;
    const unsigned content = 1u | 4u | (measures ? 2u : 0u);
    const bool stopped = !running.value_or(s[ArretAcquisition] == 0);
    char header[160];
    std::snprintf(header, sizeof header, "%x,1,0,0,%d,%x,500,%d,0,0,0,0,%d,%d,%d,%d,%d,", content, blocks, mask, count,
                  int(s[Decadrage[0]]), int(s[Decadrage[1]]), int(s[Decadrage[2]]), int(s[Decadrage[3]]),
                  stopped ? 1 : 0);
    std::string out = header;
    // The display shows the recording's samples under its zoom: each column the band from the
    // lowest to the highest of its samples, on the screen's scale (0x100000 minus the record
    // word); a column with no sample recorded is empty (0). While it captures faults it shows
    // ten of them, moving on by five as they come (faults 6 to 15 once there are 12, 91 to 100
    // at 100), as the program labels them.
    int shownFirst = zoomFirst;
    double shownFactor = zoomFactor;
    if (capture != 0 && !stopped) {
        // With 12 faults this is 5 * 2 - 4 = 6, so the window begins at sample 2500. At 100 the
        // formula would give 96, with only five captures left to show, hence the fixed 91.
        const int label = count >= 100 ? 91 : count < 6 ? 1 : 5 * (count / 5) - 4;
        shownFirst = kFaultSamples * (label - 1);
        shownFactor = 10;
    }
    // At least 250 samples, so that no column is without one; the start is then held back so the
    // window ends inside the recording.
    const int span = std::clamp(int(std::lround(shownFactor * kFaultSamples)), kPairs, kRecordSamples);
    const int first = std::clamp(shownFirst, 0, kRecordSamples - span);
    for (int ch = 0; ch < 4; ++ch) {
        if (!(mask & (1u << ch)))
            continue;
        const std::vector<double> counts = ShownCounts(wireRecord, ch, first, span);
        const double position = std::int16_t(s[Decadrage[ch]]);
        for (int j = 0; j < kPairs; ++j) {
            std::uint32_t lo = 0, hi = 0;
            // Integer bounds leave no gap or overlap when the span does not divide evenly: with
            // 625 samples, column 0 takes 0 and 1, column 1 takes 2 to 4.
            for (int p = j * span / kPairs; p < (j + 1) * span / kPairs; ++p) {
                const std::uint32_t word = RecordWord(ch, position, counts[std::size_t(p)]) & 0xFFFFF;
                if (word == 0)
                    continue;
                // The word is 1 to 0xFFFFF here, so the result is never 0 and 0 can stand for "no
                // sample yet" in lo and hi. It also fits the low 20 bits, clear of the bits added
                // below.
                const std::uint32_t shown = 0x100000u - word;
                lo = lo == 0 ? shown : std::min(lo, shown);
                hi = std::max(hi, shown);
            }
            PutWord(out, lo == 0 ? 0 : 0xABC00000u | lo);
            PutWord(out, hi == 0 ? 0 : 0xABC00000u | hi);
        }
    }
    // Must write as many times as the header's count: one for plain recording, otherwise one a
    // fault, and none before the first.
    if (capture == 0)
        PutWord(out, start);
    else
        for (int i = 0; i < count; ++i)
            PutWord(out, times[i]);
    if (measures) {
        // All zero except the reference channel in the first two bytes, high byte first.
        std::string block(kMeasureBytes, '\0');
        const unsigned ref = s[VoieReference];
        block[0] = char(ref >> 8);
        block[1] = char(ref);
        out += block;
    }
    return out;
}

} // namespace ostranasim
