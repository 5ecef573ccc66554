#include "ostrana_sim_queries.h"
#include "ostrana_sim_curves.h"
#include "ostrana_sim_mesures.h"

#include "ostrana/config_scope.h"
#include "ostrana/trace_files.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "platform/c_number.h"

namespace ostranasim {
namespace {

const std::string kEnd = "\n\r";

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The channel digit right after a prefix ("...PDIV2?" -> 1), -1 when there is none.
int ChannelAfter(const std::string& c, std::size_t at)
{
    return at < c.size() && c[at] >= '1' && c[at] <= '4' ? c[at] - '1' : -1;
}

// Six decimals whatever the value: 1 is sent as "1.000000".
std::string Real(double v)
{
    char text[64];
    plat::SnprintfC(text, sizeof text, "%f", v);
    return text;
}

// The text between the first pair of quotes.
std::string Quoted(const std::string& c)
{
    const auto a = c.find('"');
    // Without the test for a missing first quote, npos + 1 would wrap to 0 and search from the
    // start. A missing pair and an empty pair both give an empty text.
    const auto b = a == std::string::npos ? a : c.find('"', a + 1);
    return b == std::string::npos ? std::string() : c.substr(a + 1, b - a - 1);
}

// The number after position at (blanks skipped), read with "." whatever the locale.
bool Number(const std::string& c, std::size_t at, double& v)
{
    while (at < c.size() && c[at] == ' ')
        ++at;
    const char* b = c.data() + at;
    const char* e = c.data() + c.size();
    // from_chars does not take a leading plus. It stops at the first character that is no part of
    // the number, so text after it is ignored, and v keeps its value when there is no number.
    if (b < e && *b == '+')
        ++b;
    return std::from_chars(b, e, v).ec == std::errc();
}

// V/div of channel ch on its probe's scale.
double VoltsPerDivision(const ostrana::ConfigScope& s, int ch)
{
    using namespace ostrana;
    // A probe factor of 0 counts as 1, which keeps the division in Code away from 0. The index is
    // held to the table's end.
    const double probe = double(s[Sonde[ch]]);
    return SensRange[std::min<int>(s[Sensibilite[ch]], kSensRangeSize - 1)] * (probe > 0 ? probe : 1.0);
}

// Volts as a code of 1/22 division on channel ch, within +-limit.
std::int16_t Code(const ostrana::ConfigScope& s, int ch, double volts, int limit)
{
    // At 50 mV a division, 0.1 V is two divisions and gives 44. The clamp comes before the cast so
    // that the result fits 16 bits, and a value that is not finite becomes 0.
    const double code = std::round(volts * 22.0 / VoltsPerDivision(s, ch));
    return std::int16_t(std::isfinite(code) ? std::clamp(code, double(-limit), double(limit)) : 0.0);
}

// The index of a time base in s/div among the box's 1-2-5 steps from 1 ns to 200 s; -1
// when it is none of them.
int TimeBaseIndex(double seconds)
{
    static const double kSteps[3] = {1, 2, 5};
    for (int i = 0; i < 35; ++i) {
        // i / 3 picks the decade and i % 3 the step: 18 gives 1 * 10^-3 s, 34 gives 2 * 10^2 s.
        // The comparison is relative, as the powers of ten are not exact.
        const double step = kSteps[i % 3] * std::pow(10.0, i / 3 - 9);
        if (std::fabs(seconds - step) <= 1e-6 * step)
            return i;
    }
    return -1;
}

// The front-panel settings the program turns: the box's set-up follows (and its curve
// frames with it). Nothing when c is none of them.
std::optional<std::string> KnobAnswer(const std::string& c, std::array<std::uint8_t, 1640>& record, bool& single)
{
    using namespace ostrana;
    ConfigScope s;
    std::memcpy(s.bytes.data(), record.data(), record.size());
    ConversionEndianDatabase(s);
    double v = 0;
    if (StartsWith(c, ":ZC:VOLT") && c.size() > 19 && c.compare(9, 10, ":RANG:PTP ") == 0) {
        const int ch = ChannelAfter(c, 8);
        if (ch < 0 || !Number(c, 19, v) || v < 0 || v > 14)
            return std::string();
        s[Sensibilite[ch]] = std::uint16_t(v);
    } else if (StartsWith(c, ":VOLT") && c.size() > 17 && c.compare(6, 11, ":RANG:OFFS ") == 0) {
        const int ch = ChannelAfter(c, 5);
        if (ch < 0 || !Number(c, 17, v))
            return std::string();
        s[Decadrage[ch]] = Code(s, ch, v, 220);
    } else if (StartsWith(c, ":DISP:TRAC:STAT") && c.size() > 17 && c[16] == ' ') {
        const int ch = ChannelAfter(c, 15);
        if (ch < 0 || !Number(c, 17, v))
            return std::string();
        s[VoieActive[ch]] = v != 0 ? 1 : 0;
        if (v == 0)
            s[MemoireAffichee[ch]] = 0;  // a recalled trace goes with its channel
    } else if (StartsWith(c, ":TRIG:LEV ")) {
        const int source = s[SourceTrigger];
        if (source > 3 || !Number(c, 10, v))
            return std::string();
        s[NiveauTrigger[source]] = Code(s, source, v, 176);
    } else if (StartsWith(c, ":TRIG:SOUR ")) {
        const std::string source = c.substr(11);
        if (source == "EXT")
            s[SourceTrigger] = 5;
        else if (source.size() == 4 && StartsWith(source, "INT") && ChannelAfter(source, 3) >= 0)
            s[SourceTrigger] = std::uint16_t(ChannelAfter(source, 3));
        else
            return std::string();
    } else if (c == ":TRIG:SLOP POS" || c == ":TRIG:SLOP NEG") {
        if (s[SourceTrigger] > 3)
            return std::string();
        s[PenteTrigger[s[SourceTrigger]]] = c.back() == 'G' ? 1 : 0;
    } else if (c == ":TRIG:ATRIG ON" || c == ":TRIG:ATRIG OFF") {
        s[ModeTrigger] = c.back() == 'N' ? 0 : 1;
    } else if (c == ":TRIG:LEVEL:AUTO") {
        // 50 %: the middle of the source's sine.
        if (s[SourceTrigger] > 3)
            return std::string();
        s[NiveauTrigger[s[SourceTrigger]]] = 0;
    } else if (StartsWith(c, ":TRIG:SEQ7:LEV") || StartsWith(c, ":TRIG:SEQ7:AUXLEV")) {
        // The recorder's fault thresholds, in volts of the channel.
        const bool second = c[11] == 'A';
        const std::size_t at = second ? 17 : 14;
        const int ch = ChannelAfter(c, at);
        if (ch < 0 || !Number(c, at + 1, v))
            return std::string();
        (second ? s[NiveauTrigger2[ch]] : s[NiveauTrigger[ch]]) = Code(s, ch, v, 32767);
    } else if (StartsWith(c, ":TRIG:SEQ7:SLOP")) {
        static const char* const kTypes[] = {"NO", "NEG", "POS", "EIT", "WIND"};
        const int ch = ChannelAfter(c, 15);
        if (ch < 0 || c.size() < 18 || c[16] != ' ')
            return std::string();
        const std::string type = c.substr(17);
        for (int k = 0; k < 5; ++k)
            if (type == kTypes[k])
                s[TypeTriggerRec[ch]] = std::uint16_t(k);
    } else if (StartsWith(c, ":SWE:TIME ")) {
        // The recorder's duration, one of its steps.
        if (!Number(c, 10, v))
            return std::string();
        for (int k = 0; k < kTbaseRangeRecorderSize; ++k)
            if (std::fabs(TbaseRangeRecorder[k] - v) < 1e-6 * v)
                s[IndexDureeEnregistrement] = std::uint16_t(k);
    } else if (StartsWith(c, ":TRIG:RUN:STAT ")) {
        if (!Number(c, 15, v))
            return std::string();
        s[ArretAcquisition] = v != 0 ? 0 : 1;
    } else if (StartsWith(c, ":INIT:NAME ")) {
        s[ArretAcquisition] = 0;  // one acquisition, then the box stops
        s[ModeTrigger] = 2;
        single = true;
    } else if (StartsWith(c, ":INIT:CONT:NAME ")) {
        single = false;
        return std::string();
    } else if (StartsWith(c, ":DISP:TRAC:ZOOM:H ")) {
        // The horizontal zoom: the screen shows factor per cent of the record from its point start.
        int first = 0;
        double factor = 0;
        if (std::sscanf(c.c_str() + 18, "%d,%lf", &first, &factor) != 2 || !(factor > 0) || factor > 100)
            return std::string();
        s[FacteurZoom] = float(factor);
        s[DebutZoom] = std::clamp(first, 0, int(kRecordPoints - 500 * factor));
        s[EtatZoom] = factor < 100 ? 2 : 0;
    } else if (c == ":DISP:PERS 1" || c == ":DISP:PERS 0") {
        // The persistence display is a scope mode of its own (the command follows ":DEV:MODE SCOP").
        s[ModeAppareil] = c.back() == '1' ? 16 : 0;
    } else if (c == ":DISP:TRAC:MODE NORM" || c == ":DISP:TRAC:MODE ENV") {
        s[ModeAffichage] = c.back() == 'V' ? 2 : 1;
    } else if (StartsWith(c, ":DISP:TRAC:PERS:TIME ") || c == ":DISP:TRAC:PERS:TIME") {
        // The empty text (no persistence) arrives as the keyword alone.
        static const char* const kDurations[] = {"", "100ms", "200ms", "500ms", "1s", "2s", "5s", "10s", "inf"};
        const std::string d = c.size() > 21 ? c.substr(21) : std::string();
        for (int k = 0; k < 9; ++k)
            if (d == kDurations[k])
                s[DureePersistance] = std::uint16_t(k);
    } else if (c == ":DISP:TRAC:PERS:PALE MONO" || c == ":DISP:TRAC:PERS:PALE MULTI") {
        s[PalettePersistance] = c.back() == 'I' ? 1 : 0;
    } else if (c == ":DISP:TRAC:Y:SPAC LIN" || c == ":DISP:TRAC:Y:SPAC LOG") {
        s[EchelleFFT] = c.back() == 'G' ? 1 : 0;
    } else if (StartsWith(c, ":DISP:TRAC:XY:XDEF INT") || StartsWith(c, ":DISP:TRAC:XY:YDEF INT")) {
        const int ch = ChannelAfter(c, 22);
        if (ch < 0)
            return std::string();
        s[VoiesXY[c[14] == 'X' ? 0 : 1]] = std::uint8_t(ch);
    } else if (StartsWith(c, ":DISP:TRAC:REF") && c.size() > 21 && c.compare(15, 6, ":STAT ") == 0) {
        const int ch = ChannelAfter(c, 14);
        if (ch < 0 || !Number(c, 21, v))
            return std::string();
        s[ReferenceAffichee[ch]] = v != 0 ? 1 : 0;
    } else if (StartsWith(c, ":DISP:TRAC:Y:PDIV") && c.size() > 19 && c[18] == ' ') {
        // The probe factor scales the channel's V/div; its read-back is kept below.
        const int ch = ChannelAfter(c, 17);
        if (ch < 0 || !Number(c, 19, v) || !(v > 0))
            return std::nullopt;
        s[Sonde[ch]] = float(v);
        ConversionEndianDatabase(s);
        std::memcpy(record.data() + 4, s.bytes.data() + 4, record.size() - 4);
        return std::nullopt;
    } else if (StartsWith(c, ":DISP:TRAC:X:PDIV ")) {
        const int index = Number(c, 18, v) ? TimeBaseIndex(v) : -1;
        if (index < 0)
            return std::nullopt;
        s[BaseDeTemps] = std::uint16_t(index);
        s[BaseDeTempsAcquisition] = std::uint16_t(index);
        ConversionEndianDatabase(s);
        std::memcpy(record.data() + 4, s.bytes.data() + 4, record.size() - 4);
        return std::nullopt;  // its text is kept below too
    } else {
        return std::nullopt;
    }
    ConversionEndianDatabase(s);
    std::memcpy(record.data() + 4, s.bytes.data() + 4, record.size() - 4);
    return std::string();
}

// The autosets of the box, on its input signals (ostrana_sim_curves.h): each channel's V/div
// shows its sine within three divisions of its centre; the time base shows two periods or more
// of the trigger source's; the trigger is a rising edge at the middle of the source's sine.
int AutosetSensitivity(const ostrana::ConfigScope& s, int ch)
{
    using namespace ostrana;
    const double probe = double(s[Sonde[ch]]) > 0 ? double(s[Sonde[ch]]) : 1.0;
    // Takes the first V/div in table order that brings the sine's peak to three divisions or less,
    // with the last index, 14, if none does.
    for (int k = 0; k < 15; ++k)
        if (kSignalPeakVolts / (SensRange[k] * probe) <= 3.0)
            return k;
    return 14;
}

// Ten divisions must hold two periods. For a 3 kHz sine 50 us a division shows 1.5 periods and is
// passed over; 100 us shows 3 and is taken. Signals too slow for all steps get the last one.
int AutosetTimeBase(int ch)
{
    for (int i = 0; i < 35; ++i)
        if (10 * TimeBaseSeconds(i) * SignalHertz(ch) >= 2.0)
            return i;
    return 34;
}

// The shown and the acquired time base are two words of the set-up and are set together, as the
// time base command does.
void SetTimeBase(ostrana::ConfigScope& s, int index)
{
    s[ostrana::BaseDeTemps] = std::uint16_t(index);
    s[ostrana::BaseDeTempsAcquisition] = std::uint16_t(index);
}

// Switches the channel on, picks its V/div from the probe already in the set-up, and puts the
// trace back at the centre.
void AutosetVertical(ostrana::ConfigScope& s, int ch)
{
    using namespace ostrana;
    s[VoieActive[ch]] = 1;
    s[Sensibilite[ch]] = std::uint16_t(AutosetSensitivity(s, ch));
    s[Decadrage[ch]] = 0;
}

// A source that is no channel, such as external, falls back to the first channel so that there is
// a sine to take the time base from.
int TriggerChannel(const ostrana::ConfigScope& s)
{
    const int source = s[ostrana::SourceTrigger];
    return source >= 0 && source <= 3 ? source : 0;
}

// Adjusts each channel that is on and triggers on the first of them, whose signal also sets the
// time base. With all channels off, the first one is switched on and used.
void AutosetFull(ostrana::ConfigScope& s)
{
    using namespace ostrana;
    int first = -1;
    for (int ch = 0; ch < 4; ++ch)
        if (s[VoieActive[ch]] != 0) {
            AutosetVertical(s, ch);
            if (first < 0)
                first = ch;
        }
    if (first < 0) {
        AutosetVertical(s, 0);
        first = 0;
    }
    s[SourceTrigger] = std::uint16_t(first);
    s[NiveauTrigger[first]] = 0;
    s[PenteTrigger[first]] = 0;
    // Half of the 50000 points of a record.
    s[PositionTrigger] = -25000;  // the trigger point in the middle of the screen
    SetTimeBase(s, AutosetTimeBase(first));
}

// Short form: 0.001 stays "0.001", a microsecond becomes "1e-06".
std::string SecondsText(double seconds)
{
    char text[32];
    plat::SnprintfC(text, sizeof text, "%g", seconds);
    return text;
}

// A definite-length block after "#": its data, or nothing when it is malformed.
std::optional<std::string> Block(const std::string& c, std::size_t hash)
{
    if (hash + 2 > c.size() || !std::isdigit(static_cast<unsigned char>(c[hash + 1])))
        return std::nullopt;
    // The digit after "#" tells how many digits the length has: in "#41640" it is 4, the length is
    // 1640 and the data starts six characters after the "#".
    const std::size_t d = std::size_t(c[hash + 1] - '0');
    if (hash + 2 + d > c.size())
        return std::nullopt;
    const std::size_t n = std::strtoul(c.substr(hash + 2, d).c_str(), nullptr, 10);
    // A block shorter than its stated length is refused; bytes after its end are left out.
    if (hash + 2 + d + n > c.size())
        return std::nullopt;
    return c.substr(hash + 2 + d, n);
}

// The reverse of Block: 1640 bytes go out as "#41640", the data, then the line end, which the
// length does not count.
std::string BlockAnswer(const std::string& data)
{
    const std::string n = std::to_string(data.size());
    return "#" + std::to_string(n.size()) + n + data + kEnd;
}

} // namespace

namespace {

// The clock's date and time in seconds from 1970, from its "y,m,d" and "h,m,s" texts and the
// seconds gone since they were given; false when they are no date.
bool ClockSeconds(const std::string& date, const std::string& time, std::chrono::steady_clock::time_point given,
                  std::time_t& seconds)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    if (std::sscanf(date.c_str(), "%d,%d,%d", &y, &mo, &d) != 3 || std::sscanf(time.c_str(), "%d,%d,%d", &h, &mi, &se) != 3 ||
        y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59)
        return false;
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = se;
    const auto gone = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - given);
    seconds = timegm(&t) + std::time_t(gone.count());
    return true;
}

} // namespace

std::string SimulatedSetup::DateNow() const
{
    std::time_t s = 0;
    std::tm t{};
    if (!ClockSeconds(date, time, clockGiven, s) || !gmtime_r(&s, &t))
        return date;
    return std::to_string(t.tm_year + 1900) + "," + std::to_string(t.tm_mon + 1) + "," + std::to_string(t.tm_mday);
}

std::string SimulatedSetup::TimeNow() const
{
    std::time_t s = 0;
    std::tm t{};
    if (!ClockSeconds(date, time, clockGiven, s) || !gmtime_r(&s, &t))
        return time;
    return std::to_string(t.tm_hour) + "," + std::to_string(t.tm_min) + "," + std::to_string(t.tm_sec);
}

SimulatedSetup::SimulatedSetup()
{
    // The box starts with the program's default set-up, in wire order.
    ostrana::ConfigScope r = ostrana::DefaultConfigScope();
    ostrana::ConversionEndianDatabase(r);
    std::memcpy(record.data(), r.bytes.data(), record.size());
    // The record must carry a sum that fits it, or a program sending back the set-up it has read
    // would be refused with a checksum error.
    RefreshChecksum();
}

void SimulatedSetup::SetProbe(int ch, double factor)
{
    if (factor > 0)
        EditRecord([&](ostrana::ConfigScope& s) {
            s[ostrana::Sonde[ch]] = float(factor);
            return 0;
        });
}

// The bits of the plain byte sum are inverted: bytes 1, 2 and 3 add up to 6 and give 0xFFFFFFF9.
std::uint32_t SimulatedSetup::Sum(const std::uint8_t* bytes, std::size_t n)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += bytes[i];
    return ~sum;
}

void SimulatedSetup::RefreshChecksum()
{
    // The sum leaves out its own four bytes, which it is then written to, high byte first.
    const std::uint32_t s = Sum(record.data() + 4, record.size() - 4);
    record[0] = std::uint8_t(s >> 24);
    record[1] = std::uint8_t(s >> 16);
    record[2] = std::uint8_t(s >> 8);
    record[3] = std::uint8_t(s);
}

std::optional<std::string> SimulatedSetup::Answer(const std::string& c)
{
    if (auto answer = wifi.Answer(c, lastError))
        return answer;
    if (auto answer = KnobAnswer(c, record, single)) {
        RefreshChecksum();
        return answer;
    }
    if (StartsWith(c, ":DISP:TRAC:X:PDIV ") || StartsWith(c, ":DISP:TRAC:Y:PDIV"))
        RefreshChecksum();  // the time base or the probe factor was taken into the set-up
    if (auto answer = MesuresAnswer(c, record)) {
        RefreshChecksum();
        return answer;
    }
    if (c == "*opc?")  // the box reads its keywords in either case
        return "1" + kEnd;
    if (c == ":SYST:SET?")
        return BlockAnswer(std::string(record.begin(), record.end()));
    if (StartsWith(c, "SYST:SET #")) {
        const auto data = Block(c, 9);
        if (!data || data->size() != record.size()) {
            lastError = "-102,\"Syntax error\"";
            ++setupsRefused;
            return std::string();
        }
        const auto* b = reinterpret_cast<const std::uint8_t*>(data->data());
        const std::uint32_t want = std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
        if (Sum(b + 4, data->size() - 4) != want) {
            lastError = "-222,\"Checksum error\"";
            ++setupsRefused;
            return std::string();
        }
        std::memcpy(record.data(), b, record.size());
        ++setupsTaken;
        return std::string();
    }
    if (StartsWith(c, ":DEV:MODE ")) {
        mode = c.substr(10);
        return std::string();
    }
    if (c == "DEV:MOD?")
        return mode + kEnd;
    if (StartsWith(c, ":DISP:TRAC:Y:PDIV")) {
        const int ch = ChannelAfter(c, 17);
        if (ch < 0)
            return std::nullopt;
        if (c.size() == 19 && c[18] == '?')
            return Real(probe[ch]) + kEnd;
        if (c.size() > 19 && c[18] == ' ')
            probe[ch] = plat::AtofC(c.c_str() + 19);
        return std::string();
    }
    if (c == ":AUTOS:EXE") {
        probe[0] = autosetProbe;
        if (!autosetKeepsSetup)
            SetProbe(0, autosetProbe);
        if (!autosetKeepsSetup)
            timeBase = SecondsText(TimeBaseSeconds(EditRecord([](ostrana::ConfigScope& s) {
                AutosetFull(s);
                return int(s[ostrana::BaseDeTemps]);
            })));
        return std::string();
    }
    if (StartsWith(c, ":AUTOS:VERT INT")) {
        const int ch = ChannelAfter(c, 15);
        if (ch >= 0) {
            probe[ch] = verticalProbe;
            if (!autosetKeepsSetup)
                SetProbe(ch, verticalProbe);
            if (!autosetKeepsSetup)
                EditRecord([ch](ostrana::ConfigScope& s) {
                    AutosetVertical(s, ch);
                    return 0;
                });
        }
        return std::string();
    }
    if (c == ":AUTOS:HORIZ") {
        // A scripted answer, or the time base of the trigger source's sine; the box's own set-up
        // takes it either way.
        const int index = !autosetTimeBase.empty() ? TimeBaseIndex(plat::AtofC(autosetTimeBase.c_str())) : -1;
        EditRecord([&](ostrana::ConfigScope& s) {
            SetTimeBase(s, index >= 0 ? index : AutosetTimeBase(TriggerChannel(s)));
            return 0;
        });
        timeBase = !autosetTimeBase.empty() ? autosetTimeBase : SecondsText(TimeBaseSeconds(EditRecord([](ostrana::ConfigScope& s) {
            return int(s[ostrana::BaseDeTemps]);
        })));
        return std::string();
    }
    if (StartsWith(c, ":DISP:TRAC:X:PDIV ")) {
        // The time base the box took (one of its steps, KnobAnswer above); a text that is none
        // of them leaves the time base in force, which it goes on reporting.
        double v = 0;
        if (Number(c, 18, v) && TimeBaseIndex(v) >= 0)
            timeBase = c.substr(18);
        return std::string();
    }
    if (c == "DISP:TRAC:X:PDIV?")
        return timeBase + kEnd;
    if (c == ":SYST:AUTOTEST?")
        return selfTest + kEnd;
    if (StartsWith(c, ":SYST:DATE ") || StartsWith(c, ":SYST:TIME ")) {
        // Each sets its part of the clock as it stands now.
        if (c[6] == 'D') {
            time = TimeNow();
            date = c.substr(11);
        } else {
            date = DateNow();
            time = c.substr(11);
        }
        clockGiven = std::chrono::steady_clock::now();
        return std::nullopt;  // the link's own record of them stays too
    }
    if (c == "SYST:DATE?")
        return DateNow() + kEnd;
    if (c == "SYST:TIME?")
        return TimeNow() + kEnd;
    if (c == ":ZC:CAL:LIST?") {
        std::string block(1278, '\0');
        for (int i = 0; i < 4; ++i)
            block[180 + i] = char(calibration >> (24 - 8 * i));
        return BlockAnswer(block);
    }
    if (c == "ZC:CAL:INFOS?")
        return infos + kEnd;
    if (c == ":SYST:COMM:SOCK:ADDR?")
        return address + kEnd;
    if (c == ":SYST:COMM:SOCK:MASK?")
        return mask + kEnd;
    if (c == ":SYST:COMM:SOCK:GATE?")
        return gateway + kEnd;
    if (StartsWith(c, ":SYST:COMM:SOCK:ADDR \"")) {
        address = Quoted(c);
        if (addressChanged)
            addressChanged(address);
        return std::string();
    }
    if (StartsWith(c, ":SYST:COMM:SOCK:MASK \"")) {
        mask = Quoted(c);
        return std::string();
    }
    if (StartsWith(c, ":SYST:COMM:SOCK:GATE \"")) {
        gateway = Quoted(c);
        return std::string();
    }
    if (c == ":ZC:CAL:MAC?")
        return mac + kEnd;
    if (c == ":SYST:COMM:SOCK:ADDR:DHCP?")
        return std::to_string(dhcp) + kEnd;
    if (StartsWith(c, ":SYST:COMM:SOCK:ADDR:DHCP ")) {
        dhcp = c.back() == '1';
        return std::string();
    }
    if (StartsWith(c, ":VOLT") && c.size() > 6 && c.substr(6) == ":RANG:PTP?") {
        const int ch = ChannelAfter(c, 5);
        return ch < 0 ? std::nullopt : std::optional<std::string>(Real(range[ch]) + kEnd);
    }
    if (StartsWith(c, ":DISP:TRAC:Y:LAB")) {
        const int ch = ChannelAfter(c, 16);
        if (ch < 0)
            return std::nullopt;
        if (c.size() == 18 && c[17] == '?')
            return label[ch] + kEnd;
        label[ch] = Quoted(c);
        // The channel's unit is the set-up's too: the measurements are written in it.
        EditRecord([&](ostrana::ConfigScope& r) {
            char(&unit)[4] = r[ostrana::UniteVoie[ch]];
            std::memset(unit, 0, sizeof unit);
            std::memcpy(unit, label[ch].data(), std::min(label[ch].size(), sizeof unit - 1));
            return 0;
        });
        return std::string();
    }
    if (c == "SYST:ERR?") {
        std::string e = lastError;
        lastError = "0,\"No error\"";
        return e + kEnd;
    }
    if (StartsWith(c, ":SYST:COMM:WIFI:SET #")) {
        const auto data = Block(c, 20);
        if (!data || data->size() < 3 || (*data)[2] != '\n') {
            lastError = "-102,\"Syntax error\"";
            return std::string();
        }
        wifiRecords[data->substr(0, 2)] = data->substr(3);
        return std::string();
    }
    if (StartsWith(c, ":SYST:COMM:WIFI:GET? \"SA "))
        return scanAnswer + kEnd;
    if (StartsWith(c, "SYST:COMM:WIFI:GET? \"")) {
        const auto it = wifiRecords.find(Quoted(c));
        return (it == wifiRecords.end() ? std::string() : it->second) + kEnd;
    }
    return std::nullopt;
}

} // namespace ostranasim
