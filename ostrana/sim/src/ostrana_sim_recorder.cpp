#include "ostrana_sim_recorder.h"

#include "ostrana_sim_curves.h"

#include "ostrana/config_scope.h"
#include "ostrana/trace_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace ostranasim {

namespace {

constexpr int kPairs = 250;
constexpr int kMeasureBytes = 284;
constexpr int kColumnsPerFrame = 10;    // display columns a running frame adds
constexpr std::uint32_t kHalfBand = 6000;  // half the height of a column's band
constexpr std::uint32_t kFaultSpacing = 7;  // seconds between two scripted faults

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Whether channel ch's sine (+-kSignalPeakVolts) meets the fault condition of its recorder
// trigger: above the level (POS), below it (NEG), out of the window of the two levels (EIT) or
// into it (WIND). The levels are in 1/22 division of the channel's V/div.
bool FaultCondition(const ostrana::ConfigScope& s, int ch)
{
    using namespace ostrana;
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
    const std::time_t seconds = timegm(&t);
    if (seconds < 0)
        return;
    clockSet = std::uint32_t(seconds);
    clockAt = std::chrono::steady_clock::now();
}

std::uint32_t RecorderState::Now() const
{
    const auto gone = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - clockAt);
    return clockSet + std::uint32_t(gone.count());
}

std::optional<std::string> RecorderState::Answer(const std::string& c, SimulatedStore&)
{
    auto run = [this](bool on) {
        if (on && !running.value_or(false)) {
            start = Now();
            faults = 0;
            columns = 0;
            waiting = delayArmed ? delayFrames : 0;
        }
        running = on;
    };
    if (c == ":TRIG:RUN:STAT 1" || c == ":TRIG:RUN:STAT 0") {
        run(c.back() == '1');
        return std::string();
    }
    if (c == ":INIT:CONT:NAME REC,ON" || c == ":INIT:NAME CAPT" || c == ":INIT:CONT:NAME CAPT,ON") {
        capture = c == ":INIT:CONT:NAME REC,ON" ? 0 : c == ":INIT:NAME CAPT" ? 1 : 2;
        run(true);
        return std::string();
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
        if (capture != 0 && fault && framesPerFault > 0 && frame % unsigned(framesPerFault) == 0) {
            if (faults >= 100 && capture == 2) {
                // The record is full: it goes to a file and the count begins again.
                char name[20];
                std::snprintf(name, sizeof name, "DEF%05d.REC", ++filesStored);
                store.files[name] = SimulatedStore::RecordingFile();
                faults = 0;
            }
            if (faults < 100) {
                times[faults] = Now();  // when it came, on the box's clock
                ++faults;
            }
            if (faults == 100 && capture == 1)
                running = false;
        }
    }
    if (!scriptedCounts.empty()) {
        const int next = scriptedCounts.front();
        scriptedCounts.pop_front();
        if (capture == 2 && next < faults) {
            char name[20];
            std::snprintf(name, sizeof name, "DEF%05d.REC", ++filesStored);
            store.files[name] = SimulatedStore::RecordingFile();
        }
        faults = next < 0 ? 0 : next > 100 ? 100 : next;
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
    for (int ch = 0; ch < 4; ++ch) {
        if (!(mask & (1u << ch)))
            continue;
        for (int j = 0; j < kPairs; ++j) {
            if (unsigned(j) >= columns) {
                PutWord(out, 0);  // not recorded yet
                PutWord(out, 0);
                continue;
            }
            const std::uint32_t v = SyntheticSample(ch, s[Decadrage[ch]], 2 * j, 500, frame, SignalDivisions(s, ch)) & 0xFFFFF;
            const std::uint32_t lo = v > kHalfBand ? v - kHalfBand : 1;
            const std::uint32_t hi = v + kHalfBand < 0xFFFFF ? v + kHalfBand : 0xFFFFF;
            PutWord(out, 0xABC00000u | lo);
            PutWord(out, 0xABC00000u | hi);
        }
    }
    if (capture == 0)
        PutWord(out, start);
    else
        for (int i = 0; i < count; ++i)
            PutWord(out, times[i]);
    if (measures) {
        std::string block(kMeasureBytes, '\0');
        const unsigned ref = s[VoieReference];
        block[0] = char(ref >> 8);
        block[1] = char(ref);
        out += block;
    }
    return out;
}

} // namespace ostranasim
