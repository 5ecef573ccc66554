/*
 * Runs a scope with text commands over a VISA session and turns its comma-separated waveform text
 * into millivolts. Open loads a VISA library and connects; Identify then has to find a known
 * model, or the sessions are closed again. SetRunState sends the record length and time base
 * before it stops the scope or starts a single capture, and SetTriggerSweep leads the sequence of
 * trigger commands. The methods share one session, and m_status holds the result of the latest
 * exchange.
 */
#include "rigol_dso.h"

#include "dso_settings.h"
#include "scpi_text.h"
#include "visa_instrument.h"

#include "platform/visa_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "platform/c_number.h"

namespace dso {

namespace {

CDsoSettings& S() { return Oscilloscopeparamdata(); }
RigolSettings& R() { return S().m_rigolSettings; }

constexpr const char* kRigolVisaName = "RIGOLvisa32";
// Replies of the contract queries fit this buffer (the line end included).
constexpr size_t kReplySize = 20;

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

} // namespace

CRigolDSO& RigolDriver()
{
    static CRigolDSO driver;
    return driver;
}

CRigolDSO::~CRigolDSO()
{
    // The settings record may already be gone: only the sessions close.
    if (m_lib.IsLoaded()) {
        if (m_session)
            m_lib.Calls().viClose(m_session);
        if (m_rm)
            m_lib.Calls().viClose(m_rm);
    }
    m_session = m_rm = 0;
    // Unloading comes last because viClose runs inside this library.
    m_lib.Unload();
}

// The first library loaded stays until the destructor, and later calls succeed whatever name they
// pass, so changing m_bGpibToUsb does not swap it.
bool CRigolDSO::LoadVisaLibrary(const std::string& name)
{
    if (m_lib.IsLoaded())
        return true;
    return m_lib.Load(plat::visa::VisaLibraryPath(S().ProgramFolder(), name), true);
}

// Zeroing both handles marks the driver as disconnected for Open, Identify and Print, and a
// repeated call then closes nothing.
void CRigolDSO::CloseSessions()
{
    if (m_lib.IsLoaded()) {
        if (m_rm)
            m_lib.Calls().viClose(m_rm);
        if (m_session)
            m_lib.Calls().viClose(m_session);
    }
    m_rm = m_session = 0;
}

bool CRigolDSO::Open()
{
    CDsoSettings& s = S();
    if (s.m_bGpibToUsb) {
        if (IsAgilentIOInstalled())
            LoadVisaLibrary(kAgilentVisaName);
    } else {
        LoadVisaLibrary(kRigolVisaName);
    }
    if (!m_lib.IsLoaded()) {
        s.ShowMessage(kMsgRuntimeFailed);
        return false;
    }
    m_status = -1;
    m_bTcpIp = false;
    if (m_session) {
        // A second connect on an open driver disconnects it.
        CloseSessions();
        return false;
    }
    const ConnectOutcome outcome =
        ConnectScope(m_lib.Calls(), m_rm, {"USB?*", {"USB0::?*INSTR"}}, m_descriptor, m_bTcpIp, m_session, m_status);
    if (outcome == ConnectOutcome::SessionRefused)
        CloseSessions();
    return outcome == ConnectOutcome::Connected;
}

// Without a session nothing is sent, but the end is the same as for an unreadable or unknown
// model: a message, closed sessions and m_bConnected false. The settings keep their old model
// unless a new one was read.
bool CRigolDSO::Identify()
{
    CDsoSettings& s = S();
    std::string model;
    bool ok = m_session && IdentifyModel(m_lib.Calls(), m_session, model, m_status);
    if (!m_session)
        m_status = -1;
    if (ok) {
        s.m_strModel = model;
        ok = s.LoadSamplingType(s.m_strModel);
    }
    if (!ok) {
        s.ShowMessage(kMsgModelIncorrect);
        CloseSessions();
        s.m_bConnected = false;
        return false;
    }
    return true;
}

void CRigolDSO::Close()
{
    CloseSessions();
    // As every maker's Close: the scope is no longer connected.
    S().m_bConnected = false;
}

// Success is VI_SUCCESS alone, so VISA's positive completion codes count as failure too.
bool CRigolDSO::Write(const std::string& command)
{
    m_status = VisaWrite(m_lib.Calls(), m_session, command);
    return m_status == VI_SUCCESS;
}

bool CRigolDSO::Print(const std::string& command)
{
    m_status = -1;
    if (!m_session || !m_lib.Calls().viPrintf)
        return false;
    // The "%s" keeps percent signs in a command from being taken as format codes.
    m_status = m_lib.Calls().viPrintf(m_session, "%s", command.c_str());
    return m_status == VI_SUCCESS;
}

bool CRigolDSO::QueryText(const std::string& command, std::string* reply)
{
    return VisaQuery(m_lib.Calls(), m_session, command, *reply, kReplySize - 1, m_status);
}

bool CRigolDSO::QueryNumber(const std::string& command, double* value)
{
    std::string text;
    if (!QueryText(command, &text))
        return false;
    *value = plat::AtofC(text.c_str());  // a non-number reads as 0
    return true;
}

bool CRigolDSO::GetTimePerDiv(int64_t* ns)
{
    std::string text;
    if (!QueryText(":TIMebase:DELay:SCALe?", &text))
        return false;
    return CDsoSettings::ParseSecondsToNs(text, "S", ns);
}

// A reply other than these three returns true and leaves mode alone, so the caller must give it a
// start value; GetTriggerLevel starts at 0 and then asks for the edge level.
bool CRigolDSO::GetTriggerMode(int* mode)
{
    std::string text;
    if (!QueryText(":TRIGger:MODE?", &text))
        return false;
    if (text == "EDGE")
        *mode = 0;
    else if (text == "VID")
        *mode = 1;
    else if (text == "PULS")
        *mode = 2;
    return true;
}

bool CRigolDSO::GetTriggerLevel(int* mv, int)
{
    int mode = 0;
    if (!GetTriggerMode(&mode))
        return false;
    static const char* const queries[] = {":TRIGger:EDGe:LEVel?", ":TRIGger:VIDeo:LEVel?", ":TRIGger:PULSe:LEVel?"};
    double v = 0;
    if (!QueryThousandths(Numbers(), queries[mode], &v))
        return false;
    *mv = int(v);
    return true;
}

// Lets the shared number helpers ask through this driver. The function holds the driver's pointer
// and must not outlive it.
NumberQuery CRigolDSO::Numbers()
{
    return [this](const std::string& command, double* value) { return QueryNumber(command, value); };
}

bool CRigolDSO::GetChannelScale(int channel, double* mvPerDiv)
{
    return QueryThousandths(Numbers(), FormatInt(":CHANnel<%d>:SCALe?", channel), mvPerDiv);
}

bool CRigolDSO::GetChannelOffset(int channel, int* mv)
{
    return QueryChannelOffset(Numbers(), FormatInt(":CHANnel<%d>:OFFSet?", channel),
                              FormatInt(":CHANnel<%d>:SCALe?", channel), mv);
}

bool CRigolDSO::GetTriggerTime(double* ns, int64_t, int)
{
    std::string text;
    if (!QueryText(":TIMebase[:MAIN]:OFFSet?", &text))
        return false;
    int64_t t = 0;
    CDsoSettings::ParseSecondsToNs(text, "s", &t);
    *ns = double(t);
    return true;
}

// The memory depth becomes last and first is 0. A reply that does not start with a number counts
// as 0.
bool CRigolDSO::GetRecordRange(unsigned* first, unsigned* last)
{
    std::string text;
    if (!QueryText(":ACQuire:MDEPth?", &text))
        return false;
    *first = 0;
    *last = unsigned(std::atol(text.c_str()));
    return true;
}

bool CRigolDSO::SetAcquisition()
{
    const RigolSettings& r = R();
    if (!Write(":ACQuire:MDEPth <140000>"))
        return false;
    // With m_fRigolSampleFreq at 1e9, 140000 samples last 0.00014 and a tenth of that, 0.000014,
    // is the scale sent.
    const float t = 140000.0f / r.m_fRigolSampleFreq * 0.1f;
    if (!Write(":TIMebase[:MAIN]:SCALe <" + Format("%f", double(t)) + ">"))
        return false;
    const int share = r.m_nRigolTrigPosition / 100;  // whole numbers: below 100 % it is 0
    // Ten divisions make up the whole record, so a share of 1 sets the offset to its full length.
    return Write(":TIMebase[:MAIN]:OFFSet <" + Format("%f", double(t) * 10 * share) + ">");
}

// The record length and time base go out first for any mode; a mode other than 0 and 1 then sends
// no more and returns false.
bool CRigolDSO::SetRunState(int mode, int)
{
    if (!SetAcquisition())
        return false;
    if (mode == 0)
        return Write(":STOP");
    if (mode == 1)
        return Write(":SINGle");
    return false;
}

// With m_bRigolUseTrigChannel set, sources 0 to 3 become channels 1 to 4, 4 becomes EXT except for
// video, and the rest fall back to channel 1. Otherwise the scope's present source is read and
// written back.
bool CRigolDSO::SetTriggerSource()
{
    const RigolSettings& r = R();
    static const char* const prefixes[] = {":TRIGger:EDGe:SOURce", ":TRIGger:VIDeo:SOURce", ":TRIGger:PULSe:SOURce"};
    const int type = std::clamp(r.m_nRigolTrigType, 0, 2);
    const std::string prefix = prefixes[type];
    if (r.m_bRigolUseTrigChannel) {
        std::string source = " <CHANnel1>";
        if (r.m_nRigolTrigSource >= 0 && r.m_nRigolTrigSource <= 3)
            source = FormatInt(" <CHANnel%d>", r.m_nRigolTrigSource + 1);
        else if (r.m_nRigolTrigSource == 4 && type != 1)
            source = " <EXT>";
        return Write(prefix + source);
    }
    std::string current;
    if (!QueryText(prefix + "?", &current))
        return false;
    return Write(prefix + " <" + current + ">");
}

// Follows the same switch as SetTriggerSource, so source and level both come from the page or both
// from the scope.
bool CRigolDSO::SetLevel(const char* prefix)
{
    std::string level;
    if (R().m_bRigolUseTrigChannel)
        level = Format("%f", double(R().m_fRigolTrigLevel));
    else if (!QueryText(std::string(prefix) + "?", &level))
        return false;
    return Write(std::string(prefix) + " <" + level + ">");
}

void CRigolDSO::SetEdgeTrigger()
{
    if (!SetTriggerSource() || !SetLevel(":TRIGger:EDGe:LEVel"))
        return;
    static const char* const slopes[] = {":TRIGger:EDGe:SLOPe <POSitive>", ":TRIGger:EDGe:SLOPe <NEGative>",
                                         ":TRIGger:EDGe:SLOPe <RFALl>"};
    // A slope outside 0 to 2 sends nothing, while the video and pulse methods fall back to their
    // first command.
    const int slope = R().m_nRigolEdgeSlope;
    if (slope >= 0 && slope <= 2)
        Write(slopes[slope]);
}

void CRigolDSO::SetVideoMode()
{
    if (!SetTriggerSource())
        return;
    static const char* const modes[] = {":TRIGger:VIDeo:MODE <ALINes>", ":TRIGger:VIDeo:MODE <LINE>",
                                        ":TRIGger:VIDeo:MODE <ODDField>", ":TRIGger:VIDeo:MODE <EVENfield>"};
    const int mode = R().m_nRigolVideoMode;
    Write(modes[mode >= 0 && mode <= 3 ? mode : 0]);
}

void CRigolDSO::SetPulseTrigger()
{
    if (!SetTriggerSource() || !SetLevel(":TRIGger:PULSe:LEVel"))
        return;
    static const char* const when[2][3] = {
        {":TRIGger:PULSe:WHEN <PGReater>", ":TRIGger:PULSe:WHEN <PLESs>", ":TRIGger:PULSe:WHEN <PGLess>"},
        {":TRIGger:PULSe:WHEN <NGReater>", ":TRIGger:PULSe:WHEN <NLESs>", ":TRIGger:PULSe:WHEN <NGLess>"}};
    const int polarity = R().m_nRigolPulsePolarity;
    const int condition = R().m_nRigolPulseCondition;
    if ((polarity == 0 || polarity == 1) && condition >= 0 && condition <= 2)
        Write(when[polarity][condition]);
    else
        Write(when[0][0]);
}

// The order is sweep, type, then the details of that type, and a failed write ends the sequence.
// With the trigger off only the automatic sweep is sent; a type outside 0 to 2 sends the single
// sweep alone.
void CRigolDSO::SetTriggerSweep()
{
    const RigolSettings& r = R();
    if (!r.m_bRigolTrigActive) {
        Write(":TRIGger:SWEep <AUTO>");
        return;
    }
    if (!Write(":TRIGger:SWEep <SINGle>"))
        return;
    switch (r.m_nRigolTrigType) {
    case 0:
        if (Write(":TRIGger:MODE <EDGE>"))
            SetEdgeTrigger();
        break;
    case 1:
        if (Write(":TRIGger:MODE <VIDeo>"))
            SetVideoMode();
        break;
    case 2:
        if (Write(":TRIGger:MODE <PULSe>"))
            SetPulseTrigger();
        break;
    default:
        break;
    }
}

// Channels count from 1. Selects source and format, sizes the buffer by the record range, reads
// the reply as text and leaves scaling to ConvertWaveform. samples must have room for m_nPoints
// values, as its size is not passed in.
bool CRigolDSO::ReadWaveform(int channel, int32_t* samples)
{
    if (channel < 1 || channel > 4 || !samples)
        return false;
    for (const std::string& c : {FormatInt(":WAVeform:SOURce <CHANnel%d>", channel), std::string(":WAVeform:FORMat <WORD>"),
                                 std::string(":WAVeform:MODE <NORMal>"), std::string(":WAVeform:POINts  <2048>")})
        if (!Print(c))
            return false;
    unsigned first = 0, last = 0;
    if (!GetRecordRange(&first, &last))
        return false;
    // Both ends count, so a last of 7000 makes 7001 points.
    const long points = long(last) - long(first) + 1;
    if (points <= 0 || points > kMaxPoints)
        return false;
    m_nPoints = int(points);
    const std::string& model = S().m_strModel;
    const bool wide = model.find("TDS 3") != std::string::npos || model.find("TDS 4") != std::string::npos;
    // Allows 5 characters per point, or 10 for the two model groups: 7001 points take 35005 bytes,
    // plus one for the closing zero. The buffer grows when needed and is not shrunk here.
    const size_t d = size_t(points) * (wide ? 10 : 5);
    if (m_buffer.size() < d + 1)
        m_buffer.resize(d + 1);
    std::fill(m_buffer.begin(), m_buffer.begin() + long(d) + 1, '\0');

    const std::string query = ":WAV:DATA?\n";
    if (!Write(query))
        return false;
    // Over TCP/IP a reply slower than the time-out comes in pieces, read on until its end.
    size_t received = 0;
    m_status = ReadReply(m_lib.Calls(), m_session, m_buffer.data(), d, m_bTcpIp, kWaveformRetries, received);
    if (m_status != VI_SUCCESS)
        return false;
    m_buffer[received] = '\0';
    return ConvertWaveform(channel, m_buffer.data(), received, samples);
}

// Asks for scale and offset after the waveform reply has been read, because all three use one
// session. The walk ends at m_nPoints, at the end of the text or after the last field; samples
// without a field are left untouched.
bool CRigolDSO::ConvertWaveform(int channel, const char* text, size_t length, int32_t* samples)
{
    double scale = 0;
    int offset = 0;
    if (!GetChannelScale(channel, &scale) || !GetChannelOffset(channel, &offset))
        return false;
    // At 500 mV per division a count is worth 20 mV, so a field of "50" with an offset of 100 mV
    // gives 50 times 20 less 100 = 900.
    const double perCount = scale * 0.04;  // 25 counts per division
    size_t at = 0;
    for (int i = 0; i < m_nPoints && at < length; ++i) {
        const char* comma = static_cast<const char*>(std::memchr(text + at, ',', length - at));
        const size_t end = comma ? size_t(comma - text) : length;
        // The copy ends the field with a zero, so atoi cannot read past it.
        const std::string field(text + at, end - at);
        samples[i] = int32_t(std::atoi(field.c_str()) * perCount - offset);
        at = end + 1;
        if (!comma)
            break;
    }
    return true;
}

} // namespace dso
