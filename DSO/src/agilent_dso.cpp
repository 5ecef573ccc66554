/*
 * Drives an Agilent scope with SCPI text over one VISA session and converts its replies to the
 * nanoseconds and millivolts the host works in. Open binds the library and finds an instrument,
 * then Identify stores its model; later calls share the session in m_visa, while model and
 * connected flag live in the global settings. Horizontal positions need the scope's position and
 * its display reference, which ReferenceOffset turns into a distance from the left edge. A capture
 * selects channel, format and point count, reads one text block, stops the scope and passes the
 * text to ParseWaveform.
 */
#include "agilent_dso.h"

#include "dso_settings.h"
#include "scpi_text.h"

#include <iterator>

namespace dso {

namespace {

CDsoSettings& S() { return Oscilloscopeparamdata(); }

// The trigger modes by number, as the scope names them.
const char* const kTriggerModes[] = {"NONE", "EDGE", "GLIT", "PATT", "CAN", "DUR",
                                     "IIC",  "LIN",  "SEQ",  "SPI",  "TV",  "USB"};
// The values are indices into kTriggerModes, so the two must change together; the modes named are
// those SetTriggerSource has a case for.
enum TriggerMode { kEdge = 1, kGlitch = 2, kPattern = 3, kCan = 4, kLin = 7, kTv = 10 };

// The format must hold one floating conversion. With %0.9f the text resolves a single nanosecond:
// 500 ns becomes 0.000000500.
std::string Seconds(const char* format, int64_t ns) { return Fmt(format, double(ns) * 1e-9); }

} // namespace

bool CAgilentDSO::Open()
{
    CDsoSettings& s = S();
    if (IsAgilentIOInstalled())
        m_visa.LoadLibrary(kAgilentVisaName);
    // Tested outside the if above, so a missing IO suite and a failed load end in the same
    // message.
    if (!m_visa.IsLoaded()) {
        s.ShowMessage(kMsgRuntimeFailed);
        return false;
    }
    if (m_visa.IsOpen()) {
        // A session left from before: this connect ends it, the next one starts afresh.
        m_visa.Close();
        return false;
    }
    // Board 0 only, whatever the connection choices.
    std::vector<std::string> addresses;
    // Builds GPIB0::0::INSTR to GPIB0::30::INSTR, the 31 primary addresses of a GPIB bus.
    for (int n = 0; n < kGpibAddresses; ++n)
        addresses.push_back(Fmt("GPIB0::%d::INSTR", n));
    if (!m_visa.Open(addresses, kTimeoutMs)) {
        m_visa.Close();
        return false;
    }
    return true;
}

bool CAgilentDSO::Identify()
{
    CDsoSettings& s = S();
    if (!Write("*IDN?"))
        return false;
    std::string reply;
    if (m_visa.Read(reply, 255) < 0) {
        s.ShowMessage(kMsgModelIncorrect);
        m_visa.Close();
        s.m_bConnected = false;
        return false;
    }
    s.m_strModel = CommaField(reply, 1);
    s.LoadSamplingType(s.m_strModel);
    return true;
}

bool CAgilentDSO::CloseSessions()
{
    if (!m_visa.IsOpen())
        return true;
    m_visa.Close();
    S().m_bConnected = false;
    return true;
}

bool CAgilentDSO::Write(const std::string& command) { return m_visa.Write(command); }

// size includes a terminator byte that is not requested, so a caller expecting n characters passes
// n + 1.
bool CAgilentDSO::Query(const std::string& command, std::string& reply, size_t size)
{
    return m_visa.Query(command, reply, size - 1);
}

bool CAgilentDSO::QueryNumber(const std::string& command, double* value)
{
    return m_visa.QueryNumber(command, value, 19);  // as Query with its 20-byte default
}

bool CAgilentDSO::GetTimePerDiv(int64_t* ns)
{
    std::string reply;
    if (!Query("TIMebase:SCALe?", reply))
        return false;
    *ns = SecondsToNs(reply);
    return true;
}

bool CAgilentDSO::GetTriggerLevel(int* mv, int)
{
    double v = 0;
    if (!QueryNumber(":TRIGger:Level?", &v))
        return false;
    *mv = Millivolts(v);
    return true;
}

bool CAgilentDSO::GetChannelOffset(int channel, int* mv)
{
    double v = 0;
    if (!QueryNumber(Fmt(":CHANnel%d:OFFSet?", channel), &v))
        return false;
    *mv = Millivolts(v);
    return true;
}

// The comparison is exact and relies on the reply coming without its terminator. The -1 tells a
// failed query from an unknown name, where mode keeps the caller's value.
bool CAgilentDSO::GetTriggerMode(int* mode)
{
    std::string reply;
    if (!Query(":TRIGger:MODE?", reply)) {
        *mode = -1;
        return false;
    }
    for (int m = 0; m < int(std::size(kTriggerModes)); ++m)
        if (reply == kTriggerModes[m])
            *mode = m;
    return true;
}

bool CAgilentDSO::GetTimebaseReference(int* reference)
{
    std::string reply;
    if (!Query(":TIMebase:REFerence?", reply))
        return false;
    const char* const names[] = {"LEFT", "CENT", "RIGH"};
    for (int r = 0; r < 3; ++r)
        if (reply == names[r])
            *reference = r;
    return true;
}

// A reference other than 0 or 1 counts as right. For a span of 10,000,000 ns the offsets are
// 1,000,000, 5,000,000 and 9,000,000.
int64_t CAgilentDSO::ReferenceOffset(int reference, int64_t span)
{
    switch (reference) {
    case 0: return span / 10;
    case 1: return span / 2;
    default: return span * 9 / 10;
    }
}

// The scope's position is relative to the reference, so the time from the left edge is the
// reference's offset minus that position. With a 10,000,000 ns span, centre reference and position
// 2,000,000 ns, the trigger lies at 3,000,000 ns.
bool CAgilentDSO::GetTriggerTime(double* ns, int64_t span, int)
{
    std::string reply;
    // A failed query is a failed trigger time: the host must not place the trace by a guess.
    if (!Query(":TIMebase:POSition?", reply))
        return false;
    const int64_t position = SecondsToNs(reply);
    int reference = 0;
    GetTimebaseReference(&reference);
    *ns = double(ReferenceOffset(reference, span) - position);
    return true;
}

// Inverse of GetTriggerTime for a record of 10 divisions. At 1 ms per division, centre reference
// and 30 percent, 5,000,000 - 3,000,000 = 2,000,000 ns is sent as 0.002000 seconds.
bool CAgilentDSO::SetTimebasePosition(int percent)
{
    int64_t perDiv = 0;
    if (!GetTimePerDiv(&perDiv))
        return false;
    const int64_t span = perDiv * 10;
    int reference = 0;
    GetTimebaseReference(&reference);
    const double seconds = (double(ReferenceOffset(reference, span)) - percent * double(span) * 0.01) * 1e-9;
    return Write(Fmt(":TIMebase:POSition %f", seconds));
}

// Each trigger mode has its own source command, so the mode is read from the scope first and a
// failed read sends nothing. A kind or mode without a command passes an empty text to Write.
bool CAgilentDSO::SetTriggerSource(int kind, int channel)
{
    int mode = -1;
    if (!GetTriggerMode(&mode))
        return false;
    std::string command;
    // Fills command by reference. Empty texts in the calls below mark sources without a command in
    // that mode, such as the mains line outside edge mode.
    const auto pick = [&](const std::string& onChannel, const char* external, const char* line) {
        if (kind == 0)
            command = onChannel;
        else if (kind == 1)
            command = external;
        else if (kind == 4)
            command = line;
    };
    switch (mode) {
    case kEdge:
        pick(Fmt(":TRIGger:EDGE:SOURce CHAN%d", channel), "TRIGger:EDGE:SOUrce EXT", "TRIGger:EDGE:SOUrce LINE");
        break;
    case kGlitch: pick(Fmt(":TRIGger:GLITch:SOURce CHAN%d", channel), "TRIGger:GLITch:SOUrce EXT", ""); break;
    case kCan: pick(Fmt(":TRIGger:CAN:SOURce CHAN%d", channel), ":TRIGger:CAN:SOURce EXT", ""); break;
    case kLin: pick(Fmt(":TRIGger:LIN:SOURce CHAN%d", channel), ":TRIGger:LIN:SOURce EXT", ""); break;
    case kTv: pick(Fmt(":TRIGger:TV:SOURce CHAN%d", channel), "", ""); break;
    case kPattern: {
        const char* source = kind == 0 && channel == 1 ? "CHAN1"
                           : kind == 0 && channel == 2 ? "CHAN2"
                           : kind == 1                 ? "EXT" : nullptr;
        std::string reply;
        // Without a usable source the || skips the query, so channels above 2 and the mains line
        // keep an empty command.
        if (!source || !Query(":TRIGger:PATTern?", reply))
            break;
        // The pattern's source is its second field; a reply without one cannot be rewritten.
        const size_t first = reply.find(',');
        if (first == std::string::npos)
            return false;
        const size_t second = reply.find(',', first + 1);
        // Only the text between the first two commas changes: A,B,C with EXT becomes A,EXT,C. With
        // a single comma, everything after it is replaced.
        reply.replace(first + 1, second == std::string::npos ? std::string::npos : second - first - 1, source);
        command = ":TRIGger:PATTern" + reply;
        break;
    }
    default:
        break;
    }
    return Write(command);
}

bool CAgilentDSO::SetTimePerDiv(int64_t ns) { return Write(Seconds("TIMebase:SCALe %0.9f", ns)); }

bool CAgilentDSO::SetTriggerLevel(float volts) { return Write(Fmt(":TRIGger:Level %f", double(volts))); }

bool CAgilentDSO::SetEdgeSlope(int kind, int polarity)
{
    const char* prefix = kind == 1 ? ":TRIGger:EDGE:SLOPe " : kind == 2 ? ":TRIGger:GLITch:POLarity " : "";
    const char* word = polarity == 0 ? "POSitive" : polarity == 1 ? "NEGative" : "";
    return Write(std::string(prefix) + word);
}

bool CAgilentDSO::SetGlitchQualifier(int qualifier)
{
    const char* const commands[] = {":TRIGger:GLITch:QUALifier LESS", ":TRIGger:GLITch:QUALifier GRE",
                                    ":TRIGger:GLITch:QUALifier RANG"};
    return Write(qualifier >= 0 && qualifier < 3 ? commands[qualifier] : "");
}

// Less than uses time1, greater than uses time2, and a range sends time1 then time2: 50 and 20 ns
// give 0.000000050,0.000000020.
bool CAgilentDSO::SetGlitchTime(int qualifier, int64_t time1, int64_t time2)
{
    switch (qualifier) {
    case 0: return Write(Seconds(":TRIGger:GLITch:LESSthan %0.9f", time1));
    case 1: return Write(Seconds(":TRIGger:GLITch:GREaterthan %0.9f", time2));
    case 2: return Write(Seconds(":TRIGger:GLITch:RANGe %0.9f", time1) + Seconds(",%0.9f", time2));
    default: return Write("");
    }
}

bool CAgilentDSO::GetChannelScale(int channel, double* mvPerDiv)
{
    double v = 0;
    if (!QueryNumber(Fmt(":CHANnel%d:SCAle?", channel), &v))
        return false;
    *mvPerDiv = v * 1000;
    return true;
}

// A source outside the table leaves both outputs unchanged and still gives true, so a caller must
// initialise them to notice it.
bool CAgilentDSO::GetTriggerSource(int* kind, int* channel)
{
    std::string reply;
    if (!Query(":TRIGger:SOURce?", reply))
        return false;
    const struct {
        const char* reply;
        int kind, channel;
    } sources[] = {{"CHAN1", 0, 1}, {"CHAN2", 0, 2}, {"EXT", 1, 0}, {"LINE", 4, 0}};
    for (const auto& s : sources)
        if (reply == s.reply) {
            *kind = s.kind;
            *channel = s.channel;
        }
    return true;
}

bool CAgilentDSO::GetSampleRate(float* rate)
{
    double v = 0;
    if (!QueryNumber(":ACQuire:SRATe?", &v))
        return false;
    *rate = float(v);
    return true;
}

// Matches the short words POS and NEG, although SetEdgeSlope sends the long forms. Another reply
// leaves polarity unchanged and still gives true.
bool CAgilentDSO::GetEdgeSlope(int kind, int* polarity)
{
    std::string reply;
    if (!Query(kind == 2 ? ":TRIGger:GLITch:POLarity?" : ":TRIGger:EDGE:SLOPe?", reply))
        return false;
    if (reply == "POS")
        *polarity = 0;
    else if (reply == "NEG")
        *polarity = 1;
    return true;
}

// Modes outside 1 to 11 select NONE instead of failing; 11 is the last index of kTriggerModes and
// must follow that table.
bool CAgilentDSO::SetTriggerMode(int mode)
{
    return Write(std::string(":TRIGger:MODE ") + (mode >= 1 && mode <= 11 ? kTriggerModes[mode] : "NONE"));
}

bool CAgilentDSO::SetTimebaseReference(int reference)
{
    const char* const commands[] = {":TIMebase:REFerence LEFT", ":TIMebase:REFerence CENT",
                                    ":TIMebase:REFerence RIGH"};
    return Write(reference >= 0 && reference < 3 ? commands[reference] : "");
}

// Modes are 0 stop, 1 single and 2 run; ReadWaveform relies on 0 stopping the scope.
bool CAgilentDSO::SetRunState(int mode, int)
{
    const char* const commands[] = {":Stop", ":Single", ":Run"};
    return Write(mode >= 0 && mode < 3 ? commands[mode] : "");
}

bool CAgilentDSO::GetRecordRange(unsigned* first, unsigned* last)
{
    *first = kFirstPoint;
    *last = kLastPoint;
    return true;
}

// samples needs room for kLastPoint entries. Source, format and point count go out before the data
// query because they decide what it returns.
bool CAgilentDSO::ReadWaveform(int channel, int32_t* samples)
{
    // Room for 2000 values of up to 12 characters and their commas, with the block header.
    const size_t size = (kLastPoint - kFirstPoint) * 13 + 23;
    for (const std::string& command :
         {Fmt(":WAVeform:SOURce CHANnel%d", channel), std::string(":WAVeform:FORMat ASC"),
          std::string(":WAVeform:POINts 2000")})
        if (!Write(command))
            return false;
    if (!Write(":WAVeform:DATA?"))
        return false;
    std::string text;
    const ViStatus read = m_visa.Read(text, size);
    // The stop is sent even after a failed read; samples are written only when both succeeded.
    const bool stopped = SetRunState(0, 0);
    if (read < 0 || !stopped)
        return false;
    ParseWaveform(text.data(), text.size(), samples, int(kLastPoint - kFirstPoint + 1));
    return true;
}

// Stops at the last field or at max, which bounds writes to the caller's buffer; entries past the
// returned count stay untouched. A text of nine characters or fewer gives 0.
int CAgilentDSO::ParseWaveform(const char* text, size_t length, int32_t* samples, int max)
{
    // The reply's last nine characters carry no value.
    length = length > 9 ? length - 9 : 0;
    // A definite-length block's header is not a value.
    const size_t header = DefiniteBlockHeader(text, length);
    const std::string values(text + header, length - header);
    int n = 0;
    size_t at = 0;
    // The fields 0.5,-1.25 become 500 and -1250. The empty test keeps a text without values from
    // storing one entry.
    while (!values.empty() && n < max) {
        const size_t comma = values.find(',', at);
        samples[n++] = Millivolts(LeadingNumber(values.substr(at, comma == std::string::npos ? comma : comma - at)));
        if (comma == std::string::npos)
            break;
        // After a trailing comma, at equals the text's length; substr accepts that and yields an
        // empty last field, which still counts.
        at = comma + 1;
    }
    return n;
}

} // namespace dso
