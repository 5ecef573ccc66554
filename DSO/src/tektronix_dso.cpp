/*
 * Drives the scope by SCPI text over a VISA library loaded at run time. Open loads the library and
 * connects, and Identify stores the model; Family() derives the command dialect from that stored
 * name at each call, so commands sent before Identify follow whatever model the settings hold.
 * Short queries run through QueryText and commands through Write, both leaving the last VISA
 * result in m_status. ReadWaveform fetches the record as text and ParseCurve scales it.
 * CloseSessions reports a failed close, while ForgetSessions drops the handles regardless.
 */
#include "tektronix_dso.h"

#include "dso_settings.h"
#include "scpi_text.h"
#include "visa_instrument.h"

#include "platform/ui_call.h"
#include "platform/visa_io.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "platform/c_number.h"

namespace dso {

namespace {

CDsoSettings& S() { return Oscilloscopeparamdata(); }

std::string Format(const char* format, double value)
{
    char text[64];
    plat::SnprintfC(text, sizeof text, format, value);
    return text;
}

std::string FormatInt(const char* format, int value)
{
    char text[128];
    plat::SnprintfC(text, sizeof text, format, value);
    return text;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The choice of a small list, or the empty command for any other value.
std::string Pick(std::initializer_list<const char*> choices, int index)
{
    if (index < 0 || index >= int(choices.size()))
        return {};
    return *(choices.begin() + index);
}

} // namespace

// Plain substring tests, case and blanks included. The first match wins, and a name that matches
// none gets the Standard commands.
TekFamily TektronixFamily(const std::string& model)
{
    if (model.find("TDS 3") != std::string::npos)
        return TekFamily::TDS3;
    if (model.find("TDS 4") != std::string::npos)
        return TekFamily::TDS4;
    if (model.find("TDS 5") != std::string::npos)
        return TekFamily::TDS5;
    if (model.find("TDS6") != std::string::npos)
        return TekFamily::TDS6;
    return TekFamily::Standard;
}

CTektronixDSO::~CTektronixDSO()
{
    // Closing calls the library's viClose, so the library must still be loaded here.
    CloseSessions();
    m_lib.Unload();
}

TekFamily CTektronixDSO::Family() const { return TektronixFamily(S().m_strModel); }

bool CTektronixDSO::LoadVisaLibrary(const std::string& name)
{
    const std::string path = plat::visa::VisaLibraryPath(S().ProgramFolder(), name);
    // The same path keeps the library and its open sessions; only a different one tears them down
    // first.
    if (m_lib.IsLoaded() && m_lib.Path() == path)
        return true;
    // Sessions of the library that goes away cannot outlive it.
    ForgetSessions();
    m_lib.Unload();
    return m_lib.Load(path);
}

// Ignores the results of viClose and zeroes both handles in any case, for use when the link is
// given up. The session is closed before the resource manager it was opened through, and
// shrink_to_fit asks for the curve's memory back. Clearing m_bConnected is left to the caller.
void CTektronixDSO::ForgetSessions()
{
    if (m_lib.IsLoaded()) {
        if (m_session)
            m_lib.Calls().viClose(m_session);
        if (m_rm)
            m_lib.Calls().viClose(m_rm);
    }
    m_session = m_rm = 0;
    m_bTcpIp = false;
    m_curve.clear();
    m_curve.shrink_to_fit();
}

bool CTektronixDSO::Open()
{
    CDsoSettings& s = S();
    if (s.m_bGpibToUsb) {
        // Without the suite the library of an earlier connect stays in use.
        if (IsAgilentIOInstalled())
            LoadVisaLibrary(kAgilentVisaName);
    } else {
        LoadVisaLibrary(GetWindowsVersionCode() == 3 ? "visa32_98" : "visa32");
    }
    // Tests the library itself, not the result of the load, so that one kept from an earlier
    // connect passes.
    if (!m_lib.IsLoaded()) {
        s.ShowMessage(kMsgRuntimeFailed);
        return false;
    }
    m_status = -1;
    m_bTcpIp = false;
    if (m_session) {
        // A second connect ends the first; the next one starts afresh.
        ForgetSessions();
        return false;
    }
    const ConnectOutcome outcome = ConnectScope(m_lib.Calls(), m_rm, {"USB0::?*INSTR", {"USB0::?*INSTR", "GPIB?*INSTR"}},
                                                m_descriptor, m_bTcpIp, m_session, m_status);
    if (outcome == ConnectOutcome::SessionRefused)
        ForgetSessions();
    return outcome == ConnectOutcome::Connected;
}

bool CTektronixDSO::Identify()
{
    CDsoSettings& s = S();
    std::string model;
    if (!m_session || !IdentifyModel(m_lib.Calls(), m_session, model, m_status)) {
        if (!m_session)
            m_status = -1;
        s.ShowMessage(kMsgModelIncorrect);
        ForgetSessions();
        s.m_bConnected = false;
        return false;
    }
    s.m_strModel = model;
    s.LoadSamplingType(s.m_strModel);
    return true;
}

bool CTektronixDSO::CloseSessions()
{
    if (!m_session)
        return true;
    m_curve.clear();
    m_curve.shrink_to_fit();
    // A failed close returns with the session handle still set, so that a later call can try
    // again. m_bConnected is cleared only when no close has failed.
    if (m_lib.Calls().viClose(m_session) != VI_SUCCESS)
        return false;
    m_session = 0;
    m_bTcpIp = false;
    if (m_rm && m_lib.Calls().viClose(m_rm) != VI_SUCCESS)
        return false;
    m_rm = 0;
    S().m_bConnected = false;
    return true;
}

bool CTektronixDSO::Write(const std::string& command)
{
    // VI_SUCCESS is the only accepted result: VISA's positive completion and warning codes count
    // as failure too.
    m_status = VisaWrite(m_lib.Calls(), m_session, command);
    return m_status == VI_SUCCESS;
}

std::string CTektronixDSO::StripHeader(const std::string& reply) const
{
    if (Family() != TekFamily::TDS6)
        return reply;
    // Such a reply can repeat the command before the value: "TRIGGER:A:TYPE EDGE" becomes "EDGE".
    // Of a value that itself holds blanks only the last word would remain.
    const size_t blank = reply.rfind(' ');
    return blank == std::string::npos ? reply : reply.substr(blank + 1);
}

bool CTektronixDSO::QueryText(const std::string& command, std::string* value)
{
    std::string reply;
    if (!VisaQuery(m_lib.Calls(), m_session, command, reply, 254, m_status))
        return false;
    *value = StripHeader(reply);
    return true;
}

bool CTektronixDSO::QueryDouble(const std::string& command, double* value)
{
    std::string text;
    if (!QueryText(command, &text))
        return false;
    *value = plat::AtofC(text.c_str());  // a non-number reads as 0
    return true;
}

bool CTektronixDSO::GetTimePerDiv(int64_t* ns)
{
    std::string text;
    if (!QueryText("HORizontal:MAIn:SCAle?", &text))
        return false;
    return CDsoSettings::ParseSecondsToNs(text, "S", ns);
}

bool CTektronixDSO::GetTriggerLevel(int* mv, int)
{
    double v = 0;
    if (!QueryThousandths(Numbers(), "TRIGger:MAIn:LEVel?", &v))
        return false;
    *mv = int(v);
    return true;
}

NumberQuery CTektronixDSO::Numbers()
{
    // The returned function captures this, so it must not outlive the driver. Each query made
    // through it updates m_status.
    return [this](const std::string& command, double* value) { return QueryDouble(command, value); };
}

bool CTektronixDSO::GetChannelScale(int channel, double* mvPerDiv)
{
    return QueryThousandths(Numbers(), FormatInt("CH%d:SCAle?", channel), mvPerDiv);
}

bool CTektronixDSO::GetChannelOffset(int channel, int* mv)
{
    // The position in divisions times the scale.
    return QueryChannelOffset(Numbers(), FormatInt("CH%d:POSition?", channel), FormatInt("CH%d:SCAle?", channel), mv);
}

bool CTektronixDSO::GetTriggerTime(double* ns, int64_t d, int)
{
    const TekFamily f = Family();
    const bool delay = f == TekFamily::TDS3 || f == TekFamily::TDS4;
    std::string text;
    if (!QueryText(delay ? "HORizontal:DELAY:TIME?" : "HORizontal:MAIn:POSition?", &text))
        return false;
    int64_t p = 0;
    CDsoSettings::ParseSecondsToNs(text, "S", &p);
    // The reply counts from the middle of the record: with d = 1000000 and a reply of 0.0002 s, p
    // is 200000 and t is 300000.
    int64_t t = d / 2 - p;
    if (f == TekFamily::TDS5 || f == TekFamily::TDS6) {
        // For these two families the reply is also tried as a percentage of d: 25 gives 250000 for
        // d = 1000000. Only a result strictly between 0 and d replaces t.
        const int64_t m = int64_t(plat::AtofC(text.c_str()) * 0.01 * double(d));
        if (m > 0 && m < d)
            t = m;
    }
    *ns = double(t);
    return true;
}

bool CTektronixDSO::GetRecordRange(unsigned* first, unsigned* last)
{
    std::string a, b;
    if (!QueryText("DATa:STARt?", &a) || !QueryText("DATa:STOP?", &b))
        return false;
    *first = unsigned(std::atol(a.c_str()));
    *last = unsigned(std::atol(b.c_str()));
    return true;
}

bool CTektronixDSO::ReadWaveform(int channel, int32_t* samples)
{
    unsigned first = 0, last = 0;
    if (!GetRecordRange(&first, &last))
        return false;
    // Both ends are included, so 1 to 2500 is 2500 points. A stop before the start gives 0 or less
    // and is refused.
    m_nPoints = int(last) - int(first) + 1;
    if (m_nPoints <= 0)
        return false;
    // Five characters hold the longest signed one-byte value with its comma, as in "-128,". For
    // 2500 points that is 12500, and room keeps one byte more for the terminator written after the
    // read.
    const size_t size = 5 * size_t(m_nPoints);
    const TekFamily f = Family();
    const size_t room = (f == TekFamily::TDS3 || f == TekFamily::TDS4 ? 10 * size_t(m_nPoints) : size) + 1;
    if (m_curve.size() < room)
        m_curve.resize(room);
    std::fill(m_curve.begin(), m_curve.begin() + long(size), '\0');
    // Source, text encoding and width must be set before CURV? asks for the data. The posted
    // message captures its own copy of command, as the loop's string may be gone by the time it is
    // shown.
    for (const std::string& command :
         {FormatInt("DATa:SOUrce CH%d", channel), std::string("DATa:ENCdg ASCIi"), std::string("DATa:WIDth 1")}) {
        if (!Write(command)) {
            // On the capture thread: the box is queued to the UI thread, never waited on.
            plat::UiCall::Post([command] { S().ShowText(command); });
            return false;
        }
    }
    if (!Write("CURV?"))
        return false;
    // Over TCP/IP a reply slower than the time-out comes in pieces, read on until its end.
    size_t got = 0;
    m_status = ReadReply(m_lib.Calls(), m_session, m_curve.data(), size, m_bTcpIp, kCurveRetries, got);
    if (m_status != VI_SUCCESS)
        return false;
    // strtol is given no length and needs this end mark to stop at.
    m_curve[got] = '\0';
    return ParseCurve(channel, m_curve.data(), got, samples);
}

bool CTektronixDSO::ParseCurve(int channel, const char* text, size_t length, int32_t* samples)
{
    double scale = 0;
    int offset = 0;
    // Asked only now, when the curve reply has been read: a query sent between CURV? and the read
    // would get in the way of the pending data.
    if (!GetChannelScale(channel, &scale) || !GetChannelOffset(channel, &offset))
        return false;
    const char* p = text;
    const char* end = text + length;
    for (int i = 0; i < m_nPoints && p < end; ++i) {
        char* next = nullptr;
        const long value = std::strtol(p, &next, 10);
        if (next == p)
            break;  // the text ends before N values (a short curve)
        // The factor 0.04 means 25 steps per division. At 500 mV per division and an offset of 200
        // mV, a value of 50 gives 50 × 20 − 200 = 800 mV.
        samples[i] = int32_t(double(value) * (scale * 0.04) - offset);
        p = next;
        while (p < end && (*p == ',' || std::isspace(static_cast<unsigned char>(*p))))
            ++p;
    }
    // A short curve still counts as success, and the samples past its end keep what the caller had
    // there.
    return true;
}

bool CTektronixDSO::SetRunState(int mode, int)
{
    if (mode == 0)
        return Write("ACQuire:STOPAfter RUNSTop");
    if (mode != 1)
        return false;
    if (!Write("ACQuire:STOPAfter SEQuence"))
        return false;
    const TektronixSettings& t = S().m_tektronixSettings;
    if (t.m_bTriggerPositionEnabled)
        return SetHorizontalPosition(t.m_nTriggerPosition);
    return true;
}

bool CTektronixDSO::SetAcquireState(int state)
{
    const char* second = state == 0 ? "ACQuire:STATE OFF" : state == 1 ? "ACQuire:STATE ON"
                       : state == 2 ? "ACQuire:STATE RUN" : "ACQuire:STATE STOP";
    const bool first = Write("ACQuire:STATE RUNSTop");
    // Write(second) stands first in the && so that it is sent even when RUNSTop failed; the result
    // is true only when both writes succeeded.
    return Write(second) && first;
}

bool CTektronixDSO::SetTimePerDiv(double frequency)
{
    // The argument is a frequency and the command takes its reciprocal in seconds: 1000 is sent as
    // 0.001000.
    return Write(Format("HORizontal:MAIn:SCAle %f", 1.0 / frequency));
}

bool CTektronixDSO::SetTriggerLevel(double volts)
{
    return Write(Format(Family() == TekFamily::TDS6 ? "TRIGger:A:LEVel %f" : "TRIGger:MAIn:LEVel %f", volts));
}

namespace {
bool UsesA(TekFamily f) { return f == TekFamily::TDS3 || f == TekFamily::TDS4 || f == TekFamily::TDS6; }
bool Tds34(TekFamily f) { return f == TekFamily::TDS3 || f == TekFamily::TDS4; }
} // namespace

bool CTektronixDSO::SetTriggerType(int type)
{
    const char* kind = type == 0 ? "EDGE" : type == 1 ? "VIDeo" : "PULse";
    return Write(std::string(UsesA(Family()) ? "TRIGger:A:TYPe " : "TRIGger:MAIn:TYPe ") + kind);
}

bool CTektronixDSO::SetEdgeSlope(int slope)
{
    const std::string s = Pick({"RISe", "FALL"}, slope);
    if (s.empty())
        return Write("");
    return Write(std::string(UsesA(Family()) ? "TRIGger:A:EDGE:SLOpe " : "TRIGger:MAIn:EDGE:SLOpe ") + s);
}

bool CTektronixDSO::SetPulseWhen(int when)
{
    const TekFamily f = Family();
    if (f == TekFamily::TDS6)
        return Write("TRIGger:A:PULse:WIDth");
    if (Tds34(f))
        return Write(Pick({"TRIGger:A:PULSE:SLEWRATE:WHEN SLOWERTHAN", "TRIGger:A:PULSE:SLEWRATE:WHEN FASTERTHAN",
                           "TRIGger:A:PULSE:SLEWRATE:WHEN EQual", "TRIGger:A:PULSE:SLEWRATE:WHEN NOTEqual"}, when));
    return Write(Pick({"TRIGger:MAIn:PULse:WIDth:WHEN INside", "TRIGger:MAIn:PULse:WIDth:WHEN OUTside",
                       "TRIGger:MAIn:PULse:WIDth:WHEN EQual", "TRIGger:MAIn:PULse:WIDth:WHEN NOTEqual"}, when));
}

bool CTektronixDSO::SetPulseWidth(double ns)
{
    return Write(Format(Tds34(Family()) ? "TRIGger:MAIn:PULse:WIDth:WIDth %0.9f" : "TRIGger:A:PULse:WIDth:WIDth %0.9f",
                        ns * 1e-9));
}

bool CTektronixDSO::SetVideoSync(int sync)
{
    // The same index means different things in the two lists: 0 is ODD here and LINE below, and 4
    // exists only below.
    if (Tds34(Family()))
        return Write(Pick({"TRIGger:A:VIDeo:FIELD ODD", "TRIGger:A:VIDeo:FIELD EVEN", "TRIGger:A:VIDeo:FIELD ALLFields",
                           "TRIGger:A:VIDeo:FIELD ALLLines"}, sync));
    return Write(Pick({"TRIGger:MAIn:VIDeo:SYNC LINE", "TRIGger:MAIn:VIDeo:SYNC LINENum", "TRIGger:MAIn:VIDeo:SYNC ODD",
                       "TRIGger:MAIn:VIDeo:SYNC EVEN", "TRIGger:MAIn:VIDeo:SYNC FIELD"}, sync));
}

bool CTektronixDSO::SetHorizontalPosition(double x)
{
    int64_t t = 0;
    if (!GetTimePerDiv(&t))
        return false;
    const TekFamily f = Family();
    if (f == TekFamily::TDS6)
        return Write("HORizontal:POSition " + Format("%f", x));
    // Turns x, a percentage of a record ten divisions wide, into seconds from its middle, the
    // reverse of the subtraction in GetTriggerTime. At 100000 ns per division, x = 20 gives 0.0001
    // × 0.3 × 10, sent as 0.000300, and x = 50 gives 0.
    const std::string value = Format("%f", double(t) * 1e-9 * (0.5 - x * 0.01) * 10);
    return Write((Tds34(f) ? "HORizontal:DELAY:TIME " : "HORizontal:POSition ") + value);
}

bool CTektronixDSO::SetTriggerSource(int, int source)
{
    int type = -1;
    // The command path depends on the trigger type in force, so the scope is asked first. A type
    // that is not recognised stays -1 and leads to an empty command.
    if (!GetTriggerType(&type))
        return false;
    const bool tds6 = Family() == TekFamily::TDS6;
    std::string command;
    if (tds6 && type == 0) {
        command = source >= 0 && source <= 3 ? FormatInt("TRIGger:A:EDGE:SOUrce CH%d", source + 1)
                : source == 4                ? "TRIGger:A:EDGE:SOUrce AUX" : "";
    } else if (tds6 && type == 2) {
        command = source >= 0 && source <= 3 ? FormatInt("TRIGger:A:PULse:SOUrce CH%d", source + 1) : "";
    } else if (type >= 0 && type <= 2) {
        const char* head = type == 0 ? "TRIGger:MAIn:EDGE:SOUrce " : type == 1 ? "TRIGger:MAIn:VIDeo:SOUrce "
                                                                              : "TRIGger:MAIn:PULse:SOUrce ";
        // The page lists CH1 ... CHn and then "External": on four-channel models too. TDS6
        // video keeps the two-channel list.
        const int n = tds6 ? 2 : std::max(2, S().GetPinCount());
        // With four channels, sources 0 to 3 give CH1 to CH4 and 4 gives EXT; with two, 2 gives
        // EXT. Other values leave the command empty.
        if (source >= 0 && source < n)
            command = head + FormatInt("CH%d", source + 1);
        else if (source == n)
            command = std::string(head) + "EXT";
    }
    return Write(command);
}

bool CTektronixDSO::SetPulsePolarity(int polarity)
{
    return Write(Pick({"TRIGger:A:PULse:WIDth:POLarity POSITIVe", "TRIGger:A:PULse:WIDth:POLarity NEGAtive"}, polarity));
}

bool CTektronixDSO::SetPulseWithin(int within)
{
    return Write(Pick({"TRIGger:A:PULse:WIDth:WHEn WIThin", "TRIGger:A:PULse:WIDth:WHEn OUTside"}, within));
}

bool CTektronixDSO::SetPulseHighLimit(double ns)
{
    // Nine decimals of a second keep whole nanoseconds: 250 is sent as 0.000000250.
    return Write(Format("TRIGger:A:PULse:WIDth:HIGHLimit %0.9f", ns * 1e-9));
}

bool CTektronixDSO::SetPulseLowLimit(double ns)
{
    return Write(Format("TRIGger:A:PULse:WIDth:LOWLIMIT %0.9f", ns * 1e-9));
}

bool CTektronixDSO::GetTriggerType(int* type)
{
    std::string text;
    if (!QueryText(Family() == TekFamily::TDS6 ? "TRIGger:A:TYPe?" : "TRIGger:MAIn:TYPe?", &text))
        return false;
    // Compared without regard to case but in full: a reply in another spelling leaves type
    // untouched and still returns true, so callers must preset it to tell.
    const std::string u = Upper(text);
    if (u == "EDGE")
        *type = 0;
    else if (u == "VIDEO")
        *type = 1;
    else if (u == "PULSE")
        *type = 2;
    return true;
}

} // namespace dso
