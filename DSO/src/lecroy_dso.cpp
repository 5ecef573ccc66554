/*
 * Drives a scope through a control object that a library loaded at run time supplies. CActiveDSO
 * binds the library's calls and forwards to one control; CLeCroyDSO builds command texts on top of
 * it and parses the replies. Open has to come first, because it creates and connects the control,
 * and without one the forwarding calls fail or return nothing. A question is a write followed
 * directly by a read, so that a reply belongs to the command just sent. Settings, the model name
 * and user messages go through the shared settings object.
 */
#include "lecroy_dso.h"

#include "dso_settings.h"
#include "scpi_text.h"

#include "platform/visa_io.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "platform/c_number.h"

namespace dso {

namespace {

CDsoSettings& S() { return Oscilloscopeparamdata(); }

// The format must hold exactly one conversion that takes an int.
std::string FormatInt(const char* format, int value)
{
    char text[128];
    plat::SnprintfC(text, sizeof text, format, value);
    return text;
}

std::string FormatDouble(const char* format, double value)
{
    char text[128];
    plat::SnprintfC(text, sizeof text, format, value);
    return text;
}

// F is deduced from the member passed in, so the symbol is cast to that member's own type. A
// missing name stores null.
template <typename F>
bool Bind(void* library, const char* name, F& fn)
{
    fn = reinterpret_cast<F>(dlsym(library, name));
    return fn != nullptr;
}

} // namespace

CActiveDSO::~CActiveDSO() { Destroy(); }

bool CActiveDSO::Load(const std::string& folder)
{
    // Once loaded, the library is reused, and a later Create only makes a new control.
    if (m_library)
        return true;
    // RTLD_NOW makes unresolved functions fail here instead of at their first call, and RTLD_LOCAL
    // keeps the library's symbols out of the lookups of libraries loaded later.
    void* library = dlopen((folder + "/" + kActiveDsoLibraryName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    // The single & is deliberate in effect: unlike &&, it runs every Bind even after one has
    // failed, so no pointer is skipped.
    const bool all = Bind(library, "ActiveDsoCreate", m_create) & Bind(library, "ActiveDsoDestroy", m_destroy) &
                     Bind(library, "ActiveDsoConnect", m_connect) & Bind(library, "ActiveDsoMethod12", m_method12) &
                     Bind(library, "ActiveDsoWriteString", m_write) & Bind(library, "ActiveDsoReadString", m_read) &
                     Bind(library, "ActiveDsoGetScaledWaveform", m_waveform) &
                     Bind(library, "ActiveDsoDisconnect", m_disconnect);
    if (!all) {
        // A control without all its calls is no control; the library stays mapped.
        return false;
    }
    // Set only after every call is bound. A control can therefore exist only with usable pointers,
    // which is why the methods below test m_control alone. After a failed load it stays null and
    // the next Create tries again.
    m_library = library;
    return true;
}

bool CActiveDSO::Create(const std::string& folder)
{
    // The previous control is released first, or its pointer would be overwritten and lost.
    Destroy();
    if (!Load(folder))
        return false;
    m_control = m_create();
    return m_control != nullptr;
}

// May be called repeatedly, since the pointer is null afterwards. Failed opens, Close and the
// destructor all come through here; the library itself stays loaded.
void CActiveDSO::Destroy()
{
    if (m_control && m_destroy)
        m_destroy(m_control);
    m_control = nullptr;
}

bool CActiveDSO::Connect(const std::string& connection)
{
    // Without a control the && stops before the call, whose pointer may still be null.
    return m_control && m_connect(m_control, connection.c_str()) != 0;
}

void CActiveDSO::Method12(int value)
{
    if (m_control)
        m_method12(m_control, value);
}

bool CActiveDSO::WriteCommand(const std::string& command, bool eoi)
{
    return m_control && m_write(m_control, command.c_str(), eoi ? 1 : 0) != 0;
}

std::string CActiveDSO::ReadReply(int maxBytes)
{
    if (!m_control)
        return {};
    // One byte more than the reply may use, so a limit of 50 gives a buffer of 51. The library is
    // told both sizes.
    std::vector<char> buffer(size_t(maxBytes) + 1, '\0');
    const int32_t n = m_read(m_control, maxBytes, buffer.data(), int32_t(buffer.size()));
    if (n <= 0)
        return {};
    // The reported count is capped, so a count of 60 with a limit of 50 yields 50 characters
    // instead of reading past the buffer.
    return std::string(buffer.data(), size_t(std::min<int32_t>(n, maxBytes)));
}

bool CActiveDSO::ReadWaveformArray(const std::string& source, int points, int flag, int* lower, int* upper,
                                   double* values, int capacity)
{
    // The bounds start as an empty range, 0 to -1. The caller's lower and upper are written only
    // on success.
    int32_t lo = 0, hi = -1;
    if (!m_control || !m_waveform(m_control, source.c_str(), points, int16_t(flag), &lo, &hi, values, capacity))
        return false;
    *lower = lo;
    *upper = hi;
    return true;
}

void CActiveDSO::Disconnect()
{
    if (m_control)
        m_disconnect(m_control);
}

bool CLeCroyDSO::TryConnect(const std::string& connection)
{
    m_bConnected = m_control.Connect(connection);
    // Sent after each attempt, whether or not it connected.
    m_control.Method12(1);
    return m_bConnected;
}

// Connects by the configured mode: 0 scans GPIB, 1 uses the stored IP address, 2 scans GPIB and
// then the local network. A failure destroys the control, so HasControl is true only after a
// successful open.
bool CLeCroyDSO::Open()
{
    CDsoSettings& s = S();
    m_bConnected = false;
    if (!m_control.Create(s.ProgramFolder())) {
        s.ShowMessage(kMsgRuntimeFailed);
        m_control.Destroy();
        return false;
    }
    // Covers the GPIB primary addresses 0 to 30 and stops at the first that connects. The outcome
    // also stays in m_bConnected, so mode 0 can ignore the return value.
    const auto gpibScan = [this] {
        for (int address = 0; address <= 30; ++address)
            if (TryConnect(FormatInt("GPIB0: %d", address)))
                return true;
        return false;
    };
    switch (s.m_nConnectMode) {
    case 0:
        gpibScan();
        break;
    case 1:
        if (TryConnect("IP: " + CDsoSettings::FormatIPAddress(s.m_nIPAddress)))
            m_bNetworkConnected = true;
        break;
    case 2: {
        if (gpibScan())
            break;
        // The own /24, only when the own address is known.
        const uint32_t own = plat::visa::OwnIPv4Address();
        // An own address of 0 ends the loop before its first pass. Otherwise the upper three bytes
        // are kept, highest first, and the last runs from 0 to 255.
        for (int i = 0; own && i <= 255; ++i) {
            char text[64];
            std::snprintf(text, sizeof text, "IP: %u.%u.%u.%d", own >> 24, (own >> 16) & 0xff, (own >> 8) & 0xff, i);
            if (TryConnect(text)) {
                m_bNetworkConnected = true;
                break;
            }
        }
        break;
    }
    default:
        break;
    }
    // The scans stop at their first success, so the flag of the last attempt decides for every
    // mode. An unknown mode attempts nothing and leaves it false.
    if (!m_bConnected) {
        s.ShowMessage(kMsgScopeNotFound);
        m_control.Destroy();
        return false;
    }
    s.ShowMessage(kMsgConnected);
    return true;
}

bool CLeCroyDSO::Identify()
{
    CDsoSettings& s = S();
    // The write doubles as a test of the link and renews the connected flag. An empty reply fails
    // the call but does not clear that flag.
    m_bConnected = m_control.WriteCommand("*IDN?", true);
    if (!m_bConnected)
        return false;
    const std::string reply = m_control.ReadReply(256);
    // A control that answers nothing has not identified the scope.
    if (reply.empty())
        return false;
    s.m_strModel = CommaField(reply, 2);
    // Needs the model, so it follows the assignment.
    s.LoadSamplingType(s.m_strModel);
    return true;
}

void CLeCroyDSO::Close()
{
    // Disconnect needs the control, so it must precede Destroy.
    m_control.Disconnect();
    S().m_bConnected = false;
    m_control.Destroy();
    m_bConnected = m_bNetworkConnected = false;
}

// When the write fails, *reply keeps its old content; when the read brings nothing, it is empty.
bool CLeCroyDSO::Query(const std::string& command, int maxBytes, std::string* reply)
{
    if (!m_control.WriteCommand(command, true))
        return false;
    *reply = m_control.ReadReply(maxBytes);
    return !reply->empty();
}

bool CLeCroyDSO::QueryNumber(const std::string& command, double* value)
{
    std::string reply;
    if (!Query(command, 50, &reply))
        return false;
    *value = LeadingNumber(reply);
    return true;
}

bool CLeCroyDSO::GetTimePerDiv(int64_t* ns)
{
    std::string reply;
    if (!Query("Time_DIV?", 50, &reply))
        return false;
    return CDsoSettings::ParseSecondsToNs(reply, "s", ns);
}

// Volts become millivolts, cut toward zero: -0.0256 gives -25. The position argument is not used.
bool CLeCroyDSO::GetTriggerLevel(int* mv, int)
{
    double v = 0;
    if (!QueryNumber(": TRig_LeVel?", &v))
        return false;
    *mv = int(v * 1000);
    return true;
}

bool CLeCroyDSO::GetChannelOffset(int channel, int* mv)
{
    double v = 0;
    if (!QueryNumber(FormatInt("C%d:OFfSeT?", channel), &v))
        return false;
    *mv = int(v * 1000);
    return true;
}

// Stays a double so that fractions of a millivolt survive: 0.0025 V gives 2.5.
bool CLeCroyDSO::GetChannelScale(int channel, double* mvPerDiv)
{
    double v = 0;
    if (!QueryNumber(FormatInt("C%d: Volt_DIV?", channel), &v))
        return false;
    *mvPerDiv = v * 1000;
    return true;
}

// Half the record's duration minus the delay, the counterpart of SetTriggerDelay. With d = 10000
// ns and a delay of 2000 ns the result is 3000. Only a failed write stores -1; an empty reply
// leaves *ns unchanged.
bool CLeCroyDSO::GetTriggerTime(double* ns, int64_t d, int)
{
    if (!m_control.WriteCommand("TRig_DeLay?", true)) {
        *ns = -1.0;
        return false;
    }
    const std::string reply = m_control.ReadReply(50);
    if (reply.empty())
        return false;
    int64_t delay = 0;
    CDsoSettings::ParseSecondsToNs(reply, "S", &delay);
    *ns = double(d / 2 - delay);
    return true;
}

bool CLeCroyDSO::ReadWaveform(int channel, int32_t* samples)
{
    // The transfer format is sent before each read. A null buffer fails before anything is
    // written.
    if (!samples || !m_control.WriteCommand("CFMT DEF9,BYTE,BIN", true))
        return false;
    std::vector<double> values(kPoints, 0.0);
    int lower = 0, upper = -1;
    if (!m_control.ReadWaveformArray(FormatInt("C%d", channel), kPoints, 0, &lower, &upper, values.data(), kPoints))
        return false;
    // Stored from the host's first point on, in order, whatever the array's own bounds.
    const long count = std::min<long>(long(upper) - long(lower) + 1, kPoints);
    // Bounds 0 to 4999 would give 5000 points and are capped at 2500, the size the caller's buffer
    // must have. An empty range stores nothing and still succeeds; entries past the count keep
    // their old values.
    for (long i = 0; i < count; ++i)
        samples[i] = int32_t(values[size_t(i)] * 1000);
    return true;
}

bool CLeCroyDSO::SetRunState(int mode, int)
{
    // The mode is the index, so the order matters: 0 stops, 1 triggers, 2 runs.
    static const char* const commands[] = {"MT_TEST_STATE STOP", "MT_TEST_STATE *TRG", "MT_TEST_STATE RUN"};
    return m_control.WriteCommand(mode >= 0 && mode <= 2 ? commands[mode] : "", true);
}

bool CLeCroyDSO::GetRecordRange(unsigned* first, unsigned* last)
{
    *first = 1;
    *last = kPoints;
    return true;
}

bool CLeCroyDSO::SetTimePerDiv(int64_t ns)
{
    // Nine decimals of a second resolve one nanosecond: 500 ns is written as 0.000000500.
    return m_control.WriteCommand("Time_DIV " + FormatDouble("%0.9f", double(ns) * 1e-9), true);
}

bool CLeCroyDSO::SetTriggerDelay(int percent)
{
    int64_t t = 0;
    if (!GetTimePerDiv(&t))
        return false;
    const int64_t d = 10 * t;
    // The record spans ten divisions and the delay counts from its middle. At 1000 ns per division
    // d is 10000, so 30 percent gives 5000 - 3000 = 2000 ns; 50 percent gives 0 and larger values
    // turn negative.
    const double seconds = (double(d / 2) - percent * double(d) * 0.01) * 1e-9;
    return m_control.WriteCommand("TRig_DeLay " + FormatDouble("%f", seconds), true);
}

// The type is the position in the names table, which SetTriggerSource relies on. An unlisted name
// leaves *type unchanged and still returns true, so callers preset it.
bool CLeCroyDSO::GetTriggerType(int* type)
{
    std::string reply;
    if (!m_control.WriteCommand("TRig_SElect?", true))
        return false;
    reply = m_control.ReadReply(256);
    static const char* const names[] = {"NONE", "EDGE", "GLIT", "DROP", "INTV", "STD", "SNG", "SQ", "TEQ"};
    const std::string first = reply.substr(0, reply.find(','));
    for (int i = 0; i < 9; ++i)
        if (first == names[i])
            *type = i;
    return true;
}

bool CLeCroyDSO::GetTriggerSource(int* external, int* channel)
{
    if (!m_control.WriteCommand("TRig_SElect?", true))
        return false;
    const std::string reply = m_control.ReadReply(256);
    const size_t first = reply.find(',');
    // The check matters because npos + 1 wraps to 0 and would restart the search at the beginning.
    const size_t second = first == std::string::npos ? first : reply.find(',', first + 1);
    if (second == std::string::npos)
        return true;
    const size_t third = reply.find(',', second + 1);
    // The source is the third field: "EDGE,SR,C2,HT,OFF" gives "C2", hence channel 2. Other
    // sources leave both outputs unchanged.
    const std::string source = reply.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
    if (source == "EX") {
        *external = 1;
        *channel = 0;
    } else if (source.size() == 2 && source[0] == 'C' && source[1] >= '1' && source[1] <= '4') {
        *external = 0;
        *channel = source[1] - '0';
    }
    return true;
}

bool CLeCroyDSO::SetTriggerSource(bool external, int channel)
{
    // Stays -1 for an unlisted type, which then matches neither case below.
    int type = -1;
    if (!GetTriggerType(&type))
        return false;
    std::string p, r;
    if (m_control.WriteCommand("TRig_SElect?", true)) {
        const std::string reply = m_control.ReadReply(256);
        const size_t first = reply.find(',');
        const size_t second = first == std::string::npos ? first : reply.find(',', first + 1);
        if (second != std::string::npos) {
            // Keeps what surrounds the source, so the other trigger settings are sent back as
            // read. From "EDGE,SR,C1,HT,OFF", p is "EDGE,SR," and r is ",HT,OFF"; channel 3 then
            // gives "EDGE,SR,C3,HT,OFF".
            p = reply.substr(0, second + 1);
            const size_t third = reply.find(',', second + 1);
            r = third == std::string::npos ? reply.substr(second + 1) : reply.substr(third);
        }
    }
    std::string command;
    // Only EDGE (1) and GLIT (2) get a rebuilt selection.
    if (type == 1 || type == 2)
        command = "TRig_SElect " + p + (external ? std::string("EX") : FormatInt("C%d", channel)) + r;
    return m_control.WriteCommand(command, true);
}

bool CLeCroyDSO::SetTriggerLevel(bool external, int channel, float volts)
{
    const std::string level = FormatDouble("%f", double(volts)) + "V";
    return m_control.WriteCommand(external ? "EX:TRig_LeVel " + level : FormatInt("C%d: TRig_LeVel ", channel) + level,
                                  true);
}

bool CLeCroyDSO::SetEdgeTrigger(int)
{
    // With the page's option off, nothing is sent and the call returns false.
    const LeCroySettings& l = S().m_lecroySettings;
    if (!l.m_bLeCroyUseTrigChannel)
        return false;
    // The source of the list the page shows: channels 1..n, then External.
    const int n = S().GetPinCount();
    // Scopes with more than two channels have their own list setting. The index is zero-based:
    // with n = 4, 0 selects C1 and 4 selects EX. An index outside the list keeps the C1 default.
    const int k = n > 2 ? l.m_nLeCroyTrigChannel4 : l.m_nLeCroyTrigChannel2;
    std::string command = "TRig_SElect EDGE,SR,C1,HT,OFF,HV,50E-9 S";
    if (k >= 0 && k < n)
        command = FormatInt("TRig_SElect EDGE,SR,C%d,HT,TI,HV,50E-9 S", k + 1);
    else if (k == n)
        command = "TRig_SElect EDGE,SR,EX,HT,TI,HV,50E-9 S";
    // The level command below names no source, so the selection has to go first. The level is
    // stored in millivolts: 250 is sent as 0.250000V.
    if (!m_control.WriteCommand(command, true))
        return false;
    // The level with its decimals, as SetTriggerLevel writes it.
    return m_control.WriteCommand("TRig_LeVel " + FormatDouble("%f", l.m_nLeCroyTrigLevel / 1000.0) + "V", true);
}

} // namespace dso
