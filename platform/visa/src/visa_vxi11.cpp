// The client side of a LAN instrument's core channel: the port mapper's GETPORT, then
// create_link, device_write, device_read, device_clear and destroy_link, each one ONC RPC
// call on the channel's TCP stream.
#include "platform/onc_rpc.h"
#include "visa_transport.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>

namespace plat::visa {

namespace {

using Clock = std::chrono::steady_clock;
using namespace plat::rpc;

// What a reply may wait beyond the call's own deadline: the instrument answers a time-out of
// its own (what is left of the call's, sent with it) with error 15 and what it has read by
// then, which is worth more than ours; it needs only the time to travel.
constexpr int kReplyMarginMs = 50;
// The wait for destroy_link when a session closes.
constexpr int kDestroyWaitMs = 1000;

ssize_t SendNoSignal(int fd, const void* data, size_t size)
{
    return ::send(fd, data, size, MSG_NOSIGNAL);
}

bool SendAll(int fd, const std::string& bytes, Clock::time_point deadline, bool infinite)
{
    return PutAll(fd, bytes, deadline, infinite, SendNoSignal) == 0;
}

Clock::time_point After(int ms) { return Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms); }

// One call on a stream: sends it and waits for the reply of the same xid until deadline
// (infinite: no limit). The deadline is checked before every receive, so a peer that keeps
// sending (replies to other calls, empty fragments) holds the call no longer. VI_ERROR_TMO
// without the reply by then, VI_ERROR_CONN_LOST when the peer went away, VI_ERROR_IO for a
// refused call or a reply that makes no sense.
ViStatus CallOn(int fd, CRecordReader& records, uint32_t xid, uint32_t program, uint32_t version,
                uint32_t procedure, const std::string& args, Clock::time_point deadline, bool infinite,
                std::string& results)
{
    CXdrWriter w;
    WriteCallHeader(w, xid, program, version, procedure);
    if (!SendAll(fd, RecordOf(w.Bytes() + args), deadline, infinite))
        return VI_ERROR_CONN_LOST;
    while (true) {
        std::string message;
        while (records.Next(message)) {
            CXdrReader r(message);
            // A late reply to an earlier call that timed out is passed over.
            if (r.U32() != xid)
                continue;
            CXdrReader reply(message);
            const ReplyState state = ReadReplyHeader(reply, xid);
            if (state != ReplyState::Success)
                return VI_ERROR_IO;
            results = message.substr(reply.Position());
            return VI_SUCCESS;
        }
        if (records.Bad())
            return VI_ERROR_IO;
        if (!infinite && Clock::now() >= deadline)
            return VI_ERROR_TMO;
        if (const ViStatus ready = WaitReadable(fd, deadline, infinite); ready != VI_SUCCESS)
            return ready;
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0)
            records.Add(chunk, size_t(n));
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return VI_ERROR_CONN_LOST;
    }
}

} // namespace

ViStatus Vxi11Status(uint32_t error)
{
    switch (error) {
    case kErrNone: return VI_SUCCESS;
    case kErrIoTimeout: return VI_ERROR_TMO;
    case kErrLocked:
    case kErrNoLock: return VI_ERROR_RSRC_LOCKED;
    case kErrNotAccessible: return VI_ERROR_RSRC_NFOUND;
    case kErrInvalidLink: return VI_ERROR_CONN_LOST;
    case kErrNotSupported: return VI_ERROR_NSUP_OPER;
    default: return VI_ERROR_IO;
    }
}

CVxi11Link::~CVxi11Link()
{
    std::string results;
    CXdrWriter w;
    w.U32(m_link);
    Call(kDestroyLink, w.Bytes(), After(kDestroyWaitMs), false, results);
    ::close(m_fd);
}

ViStatus CVxi11Link::Call(uint32_t procedure, const std::string& args, Clock::time_point replyBy, bool infinite,
                          std::string& results)
{
    return CallOn(m_fd, m_records, m_xid++, kCoreProgram, kCoreVersion, procedure, args, replyBy, infinite, results);
}

namespace {

uint32_t Wire(int ms) { return ms < 0 ? 0xFFFFFFFFu : uint32_t(ms); }
// The lock time-out of a call with ioMs left of its time-out: never beyond that.
int LockWait(int lockMs, int ioMs) { return ioMs < 0 ? lockMs : lockMs < 0 ? ioMs : std::min(lockMs, ioMs); }

} // namespace

ViStatus CVxi11Link::Write(const std::string& bytes, bool end, int ioMs, int lockMs)
{
    // One time-out for the whole write: each piece gets what is left of it.
    const bool infinite = ioMs < 0;
    const Clock::time_point deadline = After(ioMs);
    const uint32_t piece = m_maxRecv ? m_maxRecv : uint32_t(bytes.size() ? bytes.size() : 1);
    size_t at = 0;
    do {
        const int left = PollWaitMs(deadline, infinite);
        if (at && left == 0)
            return VI_ERROR_TMO;
        const size_t n = std::min<size_t>(piece, bytes.size() - at);
        const bool last = at + n == bytes.size();
        CXdrWriter w;
        w.U32(m_link).U32(Wire(left)).U32(Wire(LockWait(lockMs, left)));
        w.U32(kFlagWaitLock | (last && end ? uint32_t(kFlagEnd) : 0u));
        w.Opaque(bytes.substr(at, n));
        std::string results;
        if (const ViStatus s = Call(kDeviceWrite, w.Bytes(), deadline + std::chrono::milliseconds(kReplyMarginMs),
                                    infinite, results);
            s != VI_SUCCESS)
            return s;
        CXdrReader r(results);
        const uint32_t error = r.U32();
        const uint32_t size = r.U32();
        if (!r.Ok())
            return VI_ERROR_IO;
        if (error != kErrNone)
            return Vxi11Status(error);
        if (size > n || (size == 0 && n > 0))
            return VI_ERROR_IO;
        at += size;
    } while (at < bytes.size());
    return VI_SUCCESS;
}

ViStatus CVxi11Link::ReadPiece(std::string& into, uint32_t request, int termChar, int ioMs, int lockMs,
                               uint32_t& reason)
{
    reason = 0;
    CXdrWriter w;
    const Clock::time_point deadline = After(ioMs);
    w.U32(m_link).U32(request).U32(Wire(ioMs)).U32(Wire(LockWait(lockMs, ioMs)));
    w.U32(kFlagWaitLock | (termChar >= 0 ? uint32_t(kFlagTermCharSet) : 0u)).U32(termChar >= 0 ? uint32_t(termChar) : 0);
    std::string results;
    if (const ViStatus s =
            Call(kDeviceRead, w.Bytes(), deadline + std::chrono::milliseconds(kReplyMarginMs), ioMs < 0, results);
        s != VI_SUCCESS)
        return s;
    CXdrReader r(results);
    const uint32_t error = r.U32();
    reason = r.U32();
    const std::string data = r.Opaque();
    if (!r.Ok())
        return VI_ERROR_IO;
    into += data;
    return Vxi11Status(error);
}

ViStatus CVxi11Link::Clear(int ioMs, int lockMs)
{
    CXdrWriter w;
    const Clock::time_point deadline = After(ioMs);
    w.U32(m_link).U32(kFlagWaitLock).U32(Wire(LockWait(lockMs, ioMs))).U32(Wire(ioMs));
    std::string results;
    if (const ViStatus s =
            Call(kDeviceClear, w.Bytes(), deadline + std::chrono::milliseconds(kReplyMarginMs), ioMs < 0, results);
        s != VI_SUCCESS)
        return s;
    CXdrReader r(results);
    const uint32_t error = r.U32();
    return r.Ok() ? Vxi11Status(error) : VI_ERROR_IO;
}

namespace {

int CorePortBy(const std::string& host, int portMapperPort, Clock::time_point deadline, bool infinite)
{
    const int fd = ConnectTcp(host, portMapperPort, PollWaitMs(deadline, infinite));
    if (fd < 0)
        return 0;
    CXdrWriter w;
    w.U32(kCoreProgram).U32(kCoreVersion).U32(kProtocolTcp).U32(0);
    CRecordReader records;
    std::string results;
    const ViStatus s = CallOn(fd, records, 1, kPortMapperProgram, kPortMapperVersion, kPortMapperGetPort, w.Bytes(),
                              deadline, infinite, results);
    ::close(fd);
    CXdrReader r(results);
    const uint32_t port = s == VI_SUCCESS ? r.U32() : 0;
    return r.Ok() && port <= 65535 ? int(port) : 0;
}

} // namespace

int Vxi11CorePort(const std::string& host, int portMapperPort, int timeoutMs)
{
    return CorePortBy(host, portMapperPort, After(timeoutMs), timeoutMs < 0);
}

Vxi11Open OpenVxi11(const std::string& host, int portMapperPort, const std::string& device, bool lock,
                    int timeoutMs, std::unique_ptr<CVxi11Link>& link, ViStatus& status)
{
    // One deadline for the port mapper, the connection and create_link.
    const bool infinite = timeoutMs < 0;
    const Clock::time_point deadline = After(timeoutMs);
    status = VI_ERROR_RSRC_NFOUND;
    // The port mapper: where the core channel listens.
    const int corePort = CorePortBy(host, portMapperPort, deadline, infinite);
    if (corePort == 0)
        return Vxi11Open::NoPortMapper;  // no instrument registered there either
    const int fd = ConnectTcp(host, corePort, PollWaitMs(deadline, infinite));
    if (fd < 0)
        return Vxi11Open::Failed;
    // create_link: client id, lock, lock time-out, device name.
    CXdrWriter w;
    w.I32(int32_t(::getpid() & 0x7FFFFFFF)).Bool(lock).U32(Wire(PollWaitMs(deadline, infinite))).Opaque(device);
    CRecordReader records;
    std::string results;
    const ViStatus s =
        CallOn(fd, records, 1, kCoreProgram, kCoreVersion, kCreateLink, w.Bytes(), deadline, infinite, results);
    CXdrReader r(results);
    const uint32_t error = r.U32();
    const uint32_t id = r.U32();
    r.U32();  // the abort channel's port: not used
    const uint32_t maxRecv = r.U32();
    if (s != VI_SUCCESS || !r.Ok() || error != kErrNone) {
        ::close(fd);
        status = s != VI_SUCCESS ? (s == VI_ERROR_TMO ? VI_ERROR_TMO : VI_ERROR_RSRC_NFOUND)
                                 : (r.Ok() ? Vxi11Status(error) : VI_ERROR_IO);
        if (status == VI_ERROR_IO || status == VI_ERROR_CONN_LOST)
            status = VI_ERROR_RSRC_NFOUND;
        return Vxi11Open::Failed;
    }
    link = std::make_unique<CVxi11Link>(fd, id, maxRecv);
    // The next call's xid follows create_link's.
    status = VI_SUCCESS;
    return Vxi11Open::Linked;
}

} // namespace plat::visa
