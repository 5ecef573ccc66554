/*
 * Drives a scope with SCPI text over one USB VISA session, turning list positions from the page
 * into command words and numbers. Open comes first, then Identify, which stores the model in the
 * global settings; the other calls share the session in m_visa. Positions outside a list are
 * refused before anything is sent. A capture reads the binary points together with the vertical
 * reference, increment and origin, and scales them to millivolts. Horizontal positions are
 * converted between percent of a 20-division record and seconds from its centre, so the getters
 * and setters must keep the same 20.
 */
#include "bkprecision_dso.h"

#include "dso_settings.h"
#include "scpi_text.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include "platform/c_number.h"

namespace dso {

namespace {

CDsoSettings& S() { return Oscilloscopeparamdata(); }

// The choice of a list, or nothing (an empty text) outside it.
template <size_t N>
std::string Pick(const char* const (&choices)[N], int index)
{
    // N comes from the array, so the bound follows the list when entries are added. The setters
    // take the empty text as a sign to send nothing.
    return index >= 0 && index < int(N) ? choices[index] : "";
}

// format must hold one %d and then one floating conversion, in that order, to match the arguments.
std::string Channel(const char* format, int channel, double value)
{
    char text[96];
    plat::SnprintfC(text, sizeof text, format, channel, value);
    return text;
}

} // namespace

// TimePerDivCommand changes its divisor at position 28, so inserting or moving entries here means
// adjusting that boundary too.
const double CBKPrecisionDSO::kFrequencies[kFrequencyCount] = {
    4,         10,        20,         40,         100,        200,        400,         1000,
    2000,      4000,      10000,      20000,      40000,      100000,     200000,      400000,
    1000000,   2000000,   4000000,    10000000,   20000000,   100000000,  200000000,   400000000,
    1000000000, 2000000000, 4000000000, 10000000000, 20000000000, 50000000000};
// These are scales at probe factor 1; SetChannelScale multiplies them by the factor.
const double CBKPrecisionDSO::kVoltsPerDiv[kVoltsPerDivCount] = {0.002, 0.005, 0.01, 0.02, 0.05, 0.1,
                                                                 0.2,   0.5,   1,    2,    5};
const int CBKPrecisionDSO::kProbeFactors[kProbeCount] = {1, 10, 100, 1000};
// SetTriggerLevel relies on the sources that have a level standing at positions 0 to 3.
const char* const CBKPrecisionDSO::kSourceWords[kSourceCount] = {"CHANnel1", "CHANnel2", "EXT",
                                                                 "EXT5",     "ACLine",   "ALTernating"};

// A session that is already open makes this give false and stays open, so it has to be closed
// before a new connect can succeed.
bool CBKPrecisionDSO::Open()
{
    CDsoSettings& s = S();
    if (!m_visa.LoadLibrary(kBKVisaName)) {
        s.ShowMessage(kMsgRuntimeFailed);
        return false;
    }
    if (m_visa.IsOpen())
        return false;
    // In a VISA resource expression ? matches one character and * repeats it, so this covers INSTR
    // resources on USB board 0.
    if (!m_visa.Open({"USB0::?*INSTR"}, kTimeoutMs)) {
        m_visa.Close();
        return false;
    }
    return true;
}

// For A;B;C;D the last semicolon is at 5, keep is 250 and the reply stays whole; the two later
// searches then strip D and C, leaving A;B. With fewer than two semicolons the result is empty.
std::string CBKPrecisionDSO::ModelOf(const std::string& reply)
{
    const size_t last = reply.rfind(';');
    const long keep = 255 - (last == std::string::npos ? -1 : long(last));
    const std::string t = reply.substr(0, keep > 0 ? size_t(keep) : 0);
    const size_t u = t.rfind(';');
    if (u == std::string::npos)
        return {};
    const std::string head = t.substr(0, u);
    const size_t m = head.rfind(';');
    return m == std::string::npos ? std::string() : head.substr(0, m);
}

// A failed write and a failed read end alike: the message is shown, the session closed and the
// connected flag cleared.
bool CBKPrecisionDSO::Identify()
{
    CDsoSettings& s = S();
    std::string reply;
    if (!Write("*IDN?") || m_visa.Read(reply, 255) < 0) {
        s.ShowMessage(kMsgModelIncorrect);
        m_visa.Close();
        s.m_bConnected = false;
        return false;
    }
    s.m_strModel = ModelOf(reply);
    s.LoadSamplingType(s.m_strModel);
    return true;
}

bool CBKPrecisionDSO::CloseSessions()
{
    if (!m_visa.IsOpen())
        return true;
    m_visa.Close();
    S().m_bConnected = false;
    return true;
}

bool CBKPrecisionDSO::Write(const std::string& command) { return m_visa.Write(command); }

bool CBKPrecisionDSO::Query(const std::string& command, std::string& reply)
{
    return m_visa.Query(command, reply, 254);
}

bool CBKPrecisionDSO::QueryNumber(const std::string& command, double* value)
{
    return m_visa.QueryNumber(command, value, 254);
}

// Only VI_SUCCESS counts, so a positive VISA status, such as a read that filled its 20 bytes
// before the reply ended, is a failure too. Clearing reply first keeps an older answer from
// surviving a failed write.
bool CBKPrecisionDSO::Exchange(const std::string& command, std::string& reply)
{
    reply.clear();
    return Write(command) && m_visa.Read(reply, 20) == VI_SUCCESS;
}

bool CBKPrecisionDSO::GetTimePerDiv(int64_t* ns)
{
    std::string reply;
    if (!Query("TIMebase:SCALe?", reply))
        return false;
    *ns = SecondsToNs(reply);
    return true;
}

// The position is checked before it indexes kSourceWords, because the query names the source whose
// level is wanted.
bool CBKPrecisionDSO::GetTriggerLevel(int* mv, int position)
{
    if (position < 0 || position >= kSourceCount)
        return false;
    double v = 0;
    if (!QueryNumber(std::string("TRIGger:LEVel? ") + kSourceWords[position], &v))
        return false;
    *mv = Millivolts(v);
    return true;
}

bool CBKPrecisionDSO::GetChannelOffset(int channel, int* mv)
{
    double v = 0;
    if (!QueryNumber(Fmt("CHANnel%d:OFFSet?", channel), &v))
        return false;
    *mv = Millivolts(v);
    return true;
}

bool CBKPrecisionDSO::GetChannelScale(int channel, double* mvPerDiv)
{
    double v = 0;
    if (!QueryNumber(Fmt("CHANnel%d:SCAle?", channel), &v))
        return false;
    *mvPerDiv = v * 1000;
    return true;
}

// The scope's position counts from the record's centre. For a 20,000,000 ns record and a position
// of 4,000,000 ns the trigger lies at 10,000,000 - 4,000,000 = 6,000,000 ns from the left edge.
bool CBKPrecisionDSO::GetTriggerTime(double* ns, int64_t duration, int)
{
    std::string reply;
    if (!Query("TIMebase:POSition?", reply))
        return false;
    *ns = double(duration / 2 - SecondsToNs(reply));
    return true;
}

bool CBKPrecisionDSO::GetRecordRange(unsigned* first, unsigned* last)
{
    *first = 1;
    *last = kPoints;
    return true;
}

// Only 0 (stop) and 1 (single) are accepted; another mode sends nothing and gives false.
bool CBKPrecisionDSO::SetRunState(int mode, int)
{
    if (mode == 0)
        return Write("STOP");
    if (mode != 1)
        return false;
    bool ok = Write("SINGle");
    const BKPrecisionSettings& b = S().m_bkSettings;
    // SetTimebasePosition stands before the && so that it runs even when SINGle failed; the result
    // still reports either failure.
    if (b.m_bUseTriggerPosition)
        ok = SetTimebasePosition(b.m_nTriggerPosition) && ok;
    return ok;
}

// samples needs room for kPoints entries. They are written only after the data and the three
// scaling replies have arrived, so a failure before that leaves the buffer untouched.
bool CBKPrecisionDSO::ReadWaveform(int channel, int32_t* samples)
{
    std::string shown[2];
    // These results are not checked: a display state left empty counts as hidden below.
    Exchange("CHANnel1:DISPlay?", shown[0]);
    Exchange("CHANnel2:DISPlay?", shown[1]);
    Write(channel == 1 ? "WAVeform:SOURce CHANnel1" : channel == 2 ? "WAVeform:SOURce CHANnel2" : "");
    std::string data, reference, increment, origin;
    // 4020 bytes hold the 10-byte header, 4000 points and a terminator, so a full reply can still
    // end with VI_SUCCESS. Each reply is read before the next query is written.
    if (!Write("WAVeform:DATA?") || m_visa.Read(data, kWaveformRead) != VI_SUCCESS ||
        !Exchange("WAVeform:YREFerence?", reference) || !Exchange("WAVeform:YINCrement?", increment) ||
        !Exchange("WAVeform:YORigin?", origin))
        return false;
    // The points follow a 10-byte header; a reply without them is no waveform.
    if (data.size() < kHeaderBytes)
        return false;
    size_t points = data.size() - kHeaderBytes;
    size_t announced = 0;
    // A reply of 4011 bytes gives 4001 points at first; a header announcing 4000 drops the extra
    // byte. The count is only ever lowered, so a short reply is not read past its end.
    if (DefiniteBlockHeader(data.data(), data.size(), &announced) == kHeaderBytes && announced < points)
        points = announced;  // the terminator after the block is no point
    if (points > kPoints)
        points = kPoints;
    const long yReference = std::strtol(reference.c_str(), nullptr, 10);
    const double yIncrement = LeadingNumber(increment);
    const double yOrigin = LeadingNumber(origin);
    // Only the points that came are converted; the others read 0.
    for (unsigned i = 0; i < kPoints; ++i) {
        if (i >= points) {
            samples[i] = 0;
            continue;
        }
        // char may be signed, so the byte is widened through unsigned char to get 0 to 255.
        const unsigned raw = static_cast<unsigned char>(data[kHeaderBytes + i]);
        // The difference is reduced to one byte and read as signed: raw 50 with reference 125
        // gives -75, kept as 181 and read back as -75. Differences beyond -128 to 127 wrap.
        const int d = static_cast<int8_t>(static_cast<uint8_t>((long(raw) - yReference) & 0xFF));
        // With d = -75, an increment of 0.04 V and an origin of 0.5 V, the sample is -3.0 - 0.5 =
        // -3.5 V, stored as -3500.
        samples[i] = Millivolts(d * yIncrement - yOrigin);
    }
    // A hidden channel gives no trace.
    const std::string& display = channel == 1 ? shown[0] : channel == 2 ? shown[1] : std::string();
    bool visible = false;
    // The first 0 or 1 in the reply decides, so characters before it do not matter. A channel
    // other than 1 or 2 has an empty text here and stays hidden.
    for (size_t i = 0; i < display.size() && i < 20; ++i) {
        if (display[i] == '1' || display[i] == '0') {
            visible = display[i] == '1';
            break;
        }
    }
    // A hidden channel still gives true, so the caller gets a flat line and not a failed read.
    if (!visible)
        std::fill(samples, samples + kPoints, 0);
    return true;
}

std::string CBKPrecisionDSO::TimePerDivCommand(int position)
{
    if (position < 0 || position >= kFrequencyCount)
        return {};
    // 4000 points over 20 divisions are 200 per division, so position 7 at 1000 Hz gives 0.2 s.
    // The last two positions use 100: position 28 at 20 GHz gives 5 ns.
    double t = (position < 28 ? 200.0 : 100.0) / kFrequencies[position];
    if (t >= 1)
        return Fmt("TIMebase:SCALe %f", t);
    int exponent = 0;
    // Scales t into 1 to 10 and counts the decades, since a plain %f has six decimals and would
    // print 5 ns as zero; 5 ns becomes 5.000000e-9. The 1e-9 margin stops a value that rounding
    // left just under 1 from being scaled once more.
    while (t < 1 - 1e-9) {
        t *= 10;
        --exponent;
    }
    char text[96];
    plat::SnprintfC(text, sizeof text, "TIMebase:SCALe %f%s%d", t, "e", exponent);
    return text;
}

bool CBKPrecisionDSO::SetTimePerDiv(int position)
{
    const std::string command = TimePerDivCommand(position);
    return !command.empty() && Write(command);
}

// At 1 ms per division the record is 20 ms, so 30 percent gives (0.5 - 0.3) * 0.02 = 0.004 s from
// the centre, which GetTriggerTime reads back as 6 ms from the left edge.
bool CBKPrecisionDSO::SetTimebasePosition(double percent)
{
    int64_t perDiv = 0;
    if (!GetTimePerDiv(&perDiv))
        return false;
    return Write(Fmt("TIMebase:POSition %f", (0.5 - percent * 0.01) * (double(perDiv) * 1e-9) * 20));
}

// Inverse of SetTimebasePosition: 0.004 s in a 0.02 s record gives (0.5 - 0.2) * 100 = 30 percent.
// A scale of zero or less is refused because the record length is the divisor.
bool CBKPrecisionDSO::GetTimebasePosition(double* percent)
{
    int64_t perDiv = 0;
    std::string reply;
    if (!GetTimePerDiv(&perDiv) || perDiv <= 0 || !Query("TIMebase:POSition?", reply))
        return false;
    const double record = double(perDiv) * 1e-9 * 20;
    *percent = (0.5 - LeadingNumber(reply) / record) * 100;
    return true;
}

bool CBKPrecisionDSO::SetTriggerSource(int position)
{
    if (position < 0 || position >= kSourceCount)
        return false;
    return Write(std::string("TRIGger:SOURce ") + kSourceWords[position]);
}

// The source word follows the level after a comma, as in TRIGger:LEVel 1.500000,EXT.
bool CBKPrecisionDSO::SetTriggerLevel(double volts, int position)
{
    // AC line and alternating sources have no level.
    if (position < 0 || position > 3)
        return false;
    return Write(Fmt("TRIGger:LEVel %f", volts) + "," + kSourceWords[position]);
}

bool CBKPrecisionDSO::SetTriggerType(int type)
{
    static const char* const commands[] = {"TRIGger:TYPE EDGE", "TRIGger:TYPE VIDeo", "TRIGger:TYPE PULSe"};
    const std::string c = Pick(commands, type);
    return !c.empty() && Write(c);
}

// Here 0 is negative and 1 positive, the reverse of the polarity numbers in the Agilent driver.
bool CBKPrecisionDSO::SetEdgeSlope(int slope)
{
    static const char* const commands[] = {"TRIGger:EDGE:SLOPe NEGative", "TRIGger:EDGE:SLOPe POSitive"};
    const std::string c = Pick(commands, slope);
    return !c.empty() && Write(c);
}

bool CBKPrecisionDSO::SetVideoSync(int sync)
{
    static const char* const commands[] = {"TRIGger:VIDeo:SYNC ODD", "TRIGger:VIDeo:SYNC EVEN",
                                           "TRIGger:VIDeo:SYNC ALLLines", "TRIGger:VIDeo:SYNC LINE"};
    const std::string c = Pick(commands, sync);
    return !c.empty() && Write(c);
}

bool CBKPrecisionDSO::SetPulseMode(int mode)
{
    static const char* const commands[] = {"TRIGger:PULSe:MODE PGREaterthan", "TRIGger:PULSe:MODE PLESSthan",
                                           "TRIGger:PULSe:MODE PEQUal", "TRIGger:PULSe:MODE PUNEQual"};
    const std::string c = Pick(commands, mode);
    return !c.empty() && Write(c);
}

bool CBKPrecisionDSO::SetVideoPolarity(int polarity)
{
    static const char* const commands[] = {"TRIGger:VIDeo:POLarity NEGative", "TRIGger:VIDeo:POLarity POSitive"};
    const std::string c = Pick(commands, polarity);
    return !c.empty() && Write(c);
}

// The width stays in nanoseconds and the unit is part of the text: 500 is sent as 500.000000ns.
bool CBKPrecisionDSO::SetPulseWidth(double ns) { return Write(Fmt("TRIGger:PULSe:WIDTh %f", ns) + "ns"); }

bool CBKPrecisionDSO::SetTriggerModeNormal() { return Write("TRIGger:MODE NORMal"); }

bool CBKPrecisionDSO::SetChannelOffset(double volts, int channel)
{
    return Write(Channel("CHANnel%d:OFFSet %f", channel, volts));
}

bool CBKPrecisionDSO::SetProbe(int probe, int channel)
{
    if (probe < 0 || probe >= kProbeCount)
        return false;
    char text[64];
    std::snprintf(text, sizeof text, "CHANnel%d:PROBe %d", channel, kProbeFactors[probe]);
    return Write(text);
}

// Both positions are checked before anything is sent, so a bad one changes neither setting. The
// probe factor goes out first, and the scale includes it: 0.5 V with factor 10 is sent as
// 5.000000. The result is that of the scale command alone.
bool CBKPrecisionDSO::SetChannelScale(int voltsPerDiv, int channel, int probe)
{
    if (voltsPerDiv < 0 || voltsPerDiv >= kVoltsPerDivCount || probe < 0 || probe >= kProbeCount)
        return false;
    SetProbe(probe, channel);
    return Write(Channel("CHANnel%d:SCAle %f", channel, kVoltsPerDiv[voltsPerDiv] * kProbeFactors[probe]));
}

// 0 shows channel 1 alone, 1 channel 2 alone and 2 both. The wanted channel is switched on before
// the other goes off, and a failed first write leaves the second unsent.
bool CBKPrecisionDSO::SetChannelDisplay(int display)
{
    static const char* const pairs[][2] = {{"CHANnel1:DISPlay 1", "CHANnel2:DISPlay 0"},
                                           {"CHANnel2:DISPlay 1", "CHANnel1:DISPlay 0"},
                                           {"CHANnel1:DISPlay 1", "CHANnel2:DISPlay 1"}};
    if (display < 0 || display > 2)
        return false;
    return Write(pairs[display][0]) && Write(pairs[display][1]);
}

// An unknown type leaves the output unchanged and still gives true.
bool CBKPrecisionDSO::GetTriggerType(int* type)
{
    std::string reply;
    if (!Query("TRIGger:TYPE?", reply))
        return false;
    // Upper case makes the match independent of the reply's letter case. The unsigned char cast is
    // needed because toupper is undefined for negative values other than EOF.
    for (char& c : reply)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char* const names[] = {"EDGE", "VIDEO", "PULSE"};
    for (int t = 0; t < 3; ++t)
        if (reply == names[t])
            *type = t;
    return true;
}

} // namespace dso
