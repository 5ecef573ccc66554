/*
 * Finds an instrument through a VISA library loaded at run time, opens a session on it and
 * exchanges text commands and replies. The free functions work on the caller's handles:
 * ConnectScope opens the resource manager, lets FindScope choose a search from the shared
 * settings, then calls OpenScopeSession. CVisaInstrument keeps library, manager and session
 * itself; LoadLibrary has to come before Open, and Open before a write or read. VISA errors are
 * negative and completions other than VI_SUCCESS positive, and the checks differ on whether they
 * accept the positive ones.
 */
#include "visa_instrument.h"

#include "dso_settings.h"
#include "scpi_text.h"

#include "platform/visa_io.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

namespace dso {

namespace {

// The scan's wait for an answer to "*IDN?" from an instrument its find listed, ms.
constexpr ViUInt32 kScanIdentifyMs = 1000;

// Only the first match is wanted and viFindRsrc puts it in desc, so the find list is closed at
// once. found changes on success only.
bool FindFirst(const plat::visa::VisaCalls& v, ViSession rm, const std::string& expression, std::string& found,
               ViStatus& status)
{
    char desc[VI_FIND_BUFLEN] = {};
    ViFindList list = 0;
    ViUInt32 count = 0;
    status = v.viFindRsrc(rm, expression.c_str(), &list, &count, desc);
    if (status != VI_SUCCESS)
        return false;
    v.viClose(list);
    found = desc;
    return true;
}

// Expects the first octet in the top byte of the address. The longest result has 29 characters,
// well inside the buffer.
std::string LanResource(uint32_t address)
{
    char name[64];
    std::snprintf(name, sizeof name, "TCPIP::%u.%u.%u.%u::INSTR", address >> 24, (address >> 16) & 0xff,
                  (address >> 8) & 0xff, address & 0xff);
    return name;
}

} // namespace

// The GPIB flag outranks the connect mode. tcpIp becomes true only through the fixed address of
// mode 1 or the subnet scan of mode 2; a match from autoFirst leaves it false.
bool FindScope(const plat::visa::VisaCalls& v, ViSession rm, const ScopeSearch& search, std::string& found,
               bool& tcpIp, ViStatus& status)
{
    const CDsoSettings& s = Oscilloscopeparamdata();
    tcpIp = false;
    status = VI_ERROR_RSRC_NFOUND;
    if (s.m_bGpibToUsb) {
        char name[32];
        // The loop number lands in the second field, the primary address on the bus, which runs
        // from 0 to 30.
        for (int board = 0; board <= 30; ++board) {
            std::snprintf(name, sizeof name, "GPIB0::%d::INSTR", board);
            if (FindFirst(v, rm, name, found, status))
                return true;
        }
        return false;
    }
    switch (s.m_nConnectMode) {
    case 0: return FindFirst(v, rm, search.usb, found, status);
    case 1:
        tcpIp = FindFirst(v, rm, "TCPIP::" + CDsoSettings::FormatIPAddress(s.m_nIPAddress) + "::INSTR", found, status);
        return tcpIp;
    case 2: {
        for (const std::string& e : search.autoFirst)
            if (FindFirst(v, rm, e, found, status))
                return true;
        // The own /24, only when the own address is known.
        const uint32_t own = plat::visa::OwnIPv4Address();
        // The scan reports no status of its own, so success is set by hand below; after a failed
        // scan, status keeps the code of the last find.
        tcpIp = own && ScanSubnet(v, rm, own, found);
        if (tcpIp)
            status = VI_SUCCESS;
        return tcpIp;
    }
    default: return false;
    }
}

// Works in two passes: a find on all 256 addresses in parallel, then "*IDN?" one by one to those
// that answered. The lowest address that names a model wins, and its session is closed again, so
// the caller opens its own.
bool ScanSubnet(const plat::visa::VisaCalls& v, ViSession rm, uint32_t network, std::string& found)
{
    const uint32_t base = network & 0xFFFFFF00u;
    // Every address at once: a find waits for an answer, and most addresses give none.
    std::vector<char> answered(256, 0);
    {
        std::vector<std::thread> probes;
        probes.reserve(256);
        // Each thread writes only its own element of answered. The elements are char because
        // vector<bool> packs several flags into one word, and parallel writes to it would race. d
        // is captured by value, since the loop goes on changing it.
        for (uint32_t d = 0; d <= 255; ++d)
            probes.emplace_back([&, d] {
                std::string name;
                ViStatus status = VI_SUCCESS;
                answered[d] = FindFirst(v, rm, LanResource(base | d), name, status);
            });
        // The joins must come before answered is read, and before the locals the threads refer to
        // go away.
        for (std::thread& t : probes)
            t.join();
    }
    for (uint32_t d = 0; d <= 255; ++d) {
        if (!answered[d])
            continue;
        const std::string name = LanResource(base | d);
        ViSession session = 0;
        if (v.viOpen(rm, name.c_str(), 0, kScanIdentifyMs, &session) != VI_SUCCESS)
            continue;
        std::string model;
        // Set before the query, so that a silent instrument cannot hold up the scan for longer
        // than this.
        ViStatus status = v.viSetAttribute(session, VI_ATTR_TMO_VALUE, kScanIdentifyMs);
        const bool replied = status == VI_SUCCESS && IdentifyModel(v, session, model, status);
        v.viClose(session);
        if (replied) {
            found = name;
            return true;
        }
    }
    return false;
}

// rm is opened only when it is 0 and stays open when the search or the session fails, so a later
// call can reuse it; closing it is left to the caller. descriptor may already be filled when the
// session is refused.
ConnectOutcome ConnectScope(const plat::visa::VisaCalls& v, ViSession& rm, const ScopeSearch& search,
                            std::string& descriptor, bool& tcpIp, ViSession& session, ViStatus& status)
{
    CDsoSettings& s = Oscilloscopeparamdata();
    // Overwrites the handle without closing it, so the caller has to close an earlier session
    // first.
    session = 0;
    tcpIp = false;
    if (!rm && (status = v.viOpenDefaultRM(&rm)) != VI_SUCCESS) {
        rm = 0;
        s.ShowMessage(kMsgRuntimeFailed);
        return ConnectOutcome::NoManager;
    }
    if (!FindScope(v, rm, search, descriptor, tcpIp, status)) {
        s.ShowMessage(kMsgScopeNotFound);
        return ConnectOutcome::NotFound;
    }
    status = OpenScopeSession(v, rm, descriptor, session);
    if (status != VI_SUCCESS) {
        s.ShowMessage(kMsgUsbtmcFailed);
        return ConnectOutcome::SessionRefused;
    }
    s.ShowMessage(kMsgConnected);
    return ConnectOutcome::Connected;
}

// session receives the handle only after the time-out is set; until then it is 0, and a handle
// that was opened is closed on the way out. The caller therefore never has to clean up after a
// failure.
ViStatus OpenScopeSession(const plat::visa::VisaCalls& v, ViSession rm, const std::string& resource,
                          ViSession& session)
{
    session = 0;
    ViSession opened = 0;
    ViStatus status = v.viOpen(rm, resource.c_str(), 0, 5000, &opened);
    if (status == VI_SUCCESS)
        status = v.viSetAttribute(opened, VI_ATTR_TMO_VALUE, 2000);
    if (status != VI_SUCCESS) {
        if (opened)
            v.viClose(opened);
        return status;
    }
    session = opened;
    return VI_SUCCESS;
}

// With piecewise set, a read that did not end in VI_SUCCESS is continued behind the bytes already
// held: if 600 of 1000 arrived, the next read asks for 400 at offset 600. It ends on success, a
// full buffer or after the given retries. got counts the usable bytes even when the returned
// status is an error.
ViStatus ReadReply(const plat::visa::VisaCalls& v, ViSession session, char* buffer, size_t max, bool piecewise,
                   int retries, size_t& got)
{
    ViUInt32 n = 0;
    ViStatus status = v.viRead(session, reinterpret_cast<ViByte*>(buffer), ViUInt32(max), &n);
    got = std::min<size_t>(n, max);
    // Dropping a timed-out piece would shift every later byte.
    for (int i = 0; piecewise && i < retries && status != VI_SUCCESS && got < max; ++i) {
        ViUInt32 k = 0;
        status = v.viRead(session, reinterpret_cast<ViByte*>(buffer + got), ViUInt32(max - got), &k);
        got += std::min<size_t>(k, max - got);
    }
    return status;
}

// Turns volts into millivolts, 0.2 into 200; *value is left alone when the query fails.
bool QueryThousandths(const NumberQuery& query, const std::string& command, double* value)
{
    double v = 0;
    if (!query(command, &v))
        return false;
    *value = v * 1000;
    return true;
}

// The offset is in divisions: 1.5 with a scale of 0.2 V gives 1.5 * 200 = 300 mV. The result
// follows the offset query alone; without a scale *mv keeps the value the caller put there.
bool QueryChannelOffset(const NumberQuery& query, const std::string& offsetCommand, const std::string& scaleCommand,
                        int* mv)
{
    double offset = 0;
    if (!query(offsetCommand, &offset))
        return false;
    double scale = 0;
    if (QueryThousandths(query, scaleCommand, &scale))
        *mv = int(offset * scale);
    return true;
}

bool IdentifyModel(const plat::visa::VisaCalls& v, ViSession session, std::string& model, ViStatus& status)
{
    status = VisaWrite(v, session, "*IDN?");
    if (status != VI_SUCCESS)
        return false;
    std::string reply;
    status = VisaRead(v, session, reply, 255);
    // Positive completion codes are accepted here, unlike after the write, because a read can end
    // on a termination character or a full buffer and still hold the model.
    if (status < 0)
        return false;
    // A reply that names no model (fewer than two commas, or nothing between them) is no
    // instrument this driver can work with: a connect to it would report success and then
    // fail at every capture.
    const std::string named = CommaField(reply, 1);
    // status is no error at this point, so callers have to go by the returned bool.
    if (named.empty())
        return false;
    model = named;
    return true;
}

// Asking for the library already loaded keeps it and its open session.
bool CVisaInstrument::LoadLibrary(const std::string& name, bool formatted)
{
    const std::string path = plat::visa::VisaLibraryPath(Oscilloscopeparamdata().ProgramFolder(), name);
    if (m_lib.IsLoaded() && m_lib.Path() == path)
        return true;
    // The handles belong to the old library and have to be closed through its calls before another
    // one is loaded.
    Close();
    return m_lib.Load(path, formatted);
}

// Replaces an earlier session but reuses the resource manager. The expressions are tried in order
// and the first match is opened.
bool CVisaInstrument::Open(const std::vector<std::string>& expressions, ViUInt32 timeoutMs)
{
    CDsoSettings& s = Oscilloscopeparamdata();
    if (!m_lib.IsLoaded()) {
        s.ShowMessage(kMsgRuntimeFailed);
        return false;
    }
    const plat::visa::VisaCalls& v = m_lib.Calls();
    if (m_session) {
        v.viClose(m_session);
        m_session = 0;
    }
    if (!m_rm && (m_status = v.viOpenDefaultRM(&m_rm)) != VI_SUCCESS) {
        m_rm = 0;
        s.ShowMessage(kMsgRuntimeFailed);
        return false;
    }
    char desc[VI_FIND_BUFLEN] = {};
    bool found = false;
    for (const std::string& e : expressions) {
        ViFindList list = 0;
        ViUInt32 count = 0;
        if ((m_status = v.viFindRsrc(m_rm, e.c_str(), &list, &count, desc)) == VI_SUCCESS) {
            v.viClose(list);
            found = true;
            break;
        }
    }
    if (!found) {
        s.ShowMessage(kMsgScopeNotFound);
        return false;
    }
    // The connection is judged by the time-out attribute alone: after a failed open there is
    // no session to set it on, so that call fails too.
    ViSession session = 0;
    if (v.viOpen(m_rm, desc, 0, 5000, &session) != VI_SUCCESS)
        session = 0;
    if ((m_status = v.viSetAttribute(session, VI_ATTR_TMO_VALUE, timeoutMs)) != VI_SUCCESS) {
        s.ShowMessage(kMsgUsbtmcFailed);
        if (session)
            v.viClose(session);
        // The manager is given up as well, so the next Open starts with a fresh one; after a mere
        // "not found" it is kept.
        v.viClose(m_rm);
        m_rm = 0;
        return false;
    }
    m_session = session;
    m_resource = desc;
    s.ShowMessage(kMsgConnected);
    return true;
}

void CVisaInstrument::Close()
{
    if (!m_lib.IsLoaded())
        return;
    // The session goes first, because closing the manager also ends the sessions opened from it.
    // Zeroed handles make a second Close harmless.
    const plat::visa::VisaCalls& v = m_lib.Calls();
    if (m_session)
        v.viClose(m_session);
    if (m_rm)
        v.viClose(m_rm);
    m_session = m_rm = 0;
    m_resource.clear();
}

ViStatus VisaWrite(const plat::visa::VisaCalls& calls, ViSession session, const std::string& command)
{
    if (!session)
        return -1;
    ViUInt32 n = 0;
    return calls.viWrite(session, reinterpret_cast<const ViByte*>(command.data()), ViUInt32(command.size()), &n);
}

// The string is sized to max for the read and then cut to what arrived. Bytes received before an
// error or time-out stay in it, so look at the status as well.
ViStatus VisaRead(const plat::visa::VisaCalls& calls, ViSession session, std::string& bytes, size_t max)
{
    bytes.assign(max, '\0');
    ViUInt32 n = 0;
    const ViStatus status = calls.viRead(session, reinterpret_cast<ViByte*>(bytes.data()), ViUInt32(max), &n);
    bytes.resize(std::min<size_t>(n, max));
    return status;
}

bool VisaQuery(const plat::visa::VisaCalls& calls, ViSession session, const std::string& command, std::string& reply,
               size_t max, ViStatus& status)
{
    status = VisaWrite(calls, session, command);
    if (status != VI_SUCCESS)
        return false;
    std::string bytes;
    status = VisaRead(calls, session, bytes, max);
    // Stricter than IdentifyModel: a positive completion code, such as a read that stopped at max,
    // fails too, and reply stays untouched.
    if (status != VI_SUCCESS)
        return false;
    // Drops the last byte without looking at it, so replies have to end in a single line end:
    // "1.5\n" becomes "1.5".
    if (!bytes.empty())
        bytes.pop_back();
    reply = std::move(bytes);
    return true;
}

bool CVisaInstrument::Write(const std::string& command)
{
    if (!m_session)
        return false;
    m_status = VisaWrite(m_lib.Calls(), m_session, command);
    return m_status == VI_SUCCESS;
}

std::string CVisaInstrument::Query(const std::string& command, size_t max)
{
    if (!Write(command))
        return {};
    std::string reply(max, '\0');
    ViUInt32 n = 0;
    m_status = m_lib.Calls().viRead(m_session, reinterpret_cast<ViByte*>(reply.data()), ViUInt32(max), &n);
    // Accepts positive completion codes, unlike the overload with a reply argument. The test for n
    // == 0 also keeps n - 1 from wrapping around.
    if (m_status < 0 || n == 0)
        return {};
    reply.resize(n - 1);
    return reply;
}

bool CVisaInstrument::Query(const std::string& command, std::string& reply, size_t max)
{
    // Cleared first, so a failed query leaves no old text behind. Without a session m_status keeps
    // its last value.
    reply.clear();
    return m_session && VisaQuery(m_lib.Calls(), m_session, command, reply, max, m_status);
}

// *value is written only after a successful query and must not be null.
bool CVisaInstrument::QueryNumber(const std::string& command, double* value, size_t max)
{
    std::string reply;
    if (!Query(command, reply, max))
        return false;
    *value = LeadingNumber(reply);
    return true;
}

// Gives the raw bytes with the line end still on them, and sends no command first.
ViStatus CVisaInstrument::Read(std::string& bytes, size_t max)
{
    if (!m_session) {
        bytes.clear();
        return m_status = VI_ERROR_INV_OBJECT;
    }
    return m_status = VisaRead(m_lib.Calls(), m_session, bytes, max);
}

} // namespace dso
