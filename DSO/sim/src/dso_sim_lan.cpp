// The simulated scope as a LAN instrument: a port mapper that gives the core channel's port,
// and the core channel itself. A link's commands end with "\n" or with the END of a write;
// each reply is one message whose last byte a read marks with END.
#include "dso_sim.h"

#include "platform/onc_rpc.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>

namespace dsosim {

using namespace plat::rpc;
using LanClock = std::chrono::steady_clock;

// Links on one connection keep separate buffers and reply queues, so clearing one leaves the
// others as they are.
struct CDsoSim::LanLink {
    Client client;                  // the command parser's state and the reply under way
    std::deque<std::string> replies;  // whole replies not yet read
};

// State of one accepted TCP connection, on either listener; portMapper chooses which handler gets
// its messages. Links belong to their connection and go with it. The LAN thread alone touches this
// state, so it needs no lock.
struct CDsoSim::LanConnection {
    int fd = -1;
    bool portMapper = false;
    CRecordReader records;
    std::map<uint32_t, LanLink> links;
    // A read waiting for a reply that has not come, answered with a time-out at its deadline.
    bool readWaiting = false;
    // The time-out is sent long after the call was decoded, and the client matches it to its read
    // by this number.
    uint32_t readXid = 0;
    LanClock::time_point readDeadline;
};

namespace {

// The port stays 0 in the address, so the system picks a free one, which PortOf reads back. The
// caller owns the returned descriptor; -1 means failure.
int ListenLoopback()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int PortOf(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

void SendRecord(int fd, const std::string& message)
{
    const std::string bytes = RecordOf(message);
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

// accept reports the outcome of the RPC call itself. Instrument errors such as kErrIo travel
// inside results, under kSuccess.
void Reply(int fd, uint32_t xid, const CXdrWriter& results, uint32_t accept = kSuccess)
{
    CXdrWriter w;
    WriteReplyHeader(w, xid, accept);
    SendRecord(fd, w.Bytes() + results.Bytes());
}

// The core channel's receive size: writes longer than this come in pieces.
constexpr uint32_t kMaxReceive = 1024;

} // namespace

bool CDsoSim::StartLan()
{
    // Start has to come first: it clears m_stop, which an earlier Stop leaves set and which would
    // end ServeLan at once.
    if (!m_thread.joinable() || m_lanThread.joinable())
        return false;
    m_portMapperListen = ListenLoopback();
    m_coreListen = ListenLoopback();
    if (m_portMapperListen < 0 || m_coreListen < 0 || ::pipe2(m_lanWake, O_CLOEXEC) != 0) {
        for (int* fd : {&m_portMapperListen, &m_coreListen}) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
        return false;
    }
    // Both ports are stored before the thread starts, because PortMapperCall reads m_corePort
    // without a lock.
    m_portMapperPort = PortOf(m_portMapperListen);
    m_corePort = PortOf(m_coreListen);
    m_lanThread = std::thread([this] { ServeLan(); });
    return true;
}

// Each device_read looks the limit up anew, so a change also applies to the rest of a reply that
// is partly read.
void CDsoSim::SetLanReadPiece(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lanPiece = bytes;
}

int CDsoSim::LanLinksCreated() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_linksCreated;
}

// Counts successful destroy_link calls. Links lost when their connection closes are not included,
// so a test can tell the two apart. Stop leaves both counters as they are.
int CDsoSim::LanLinksDestroyed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_linksDestroyed;
}

bool CDsoSim::PortMapperCall(int fd, const std::string& message)
{
    CXdrReader r(message);
    CallHeader call;
    if (!ReadCallHeader(r, call))
        return false;
    CXdrWriter out;
    if (call.program != kPortMapperProgram || call.version != kPortMapperVersion) {
        Reply(fd, call.xid, out, kProgUnavail);
        return true;
    }
    if (call.procedure == 0) {  // the null procedure
        Reply(fd, call.xid, out);
        return true;
    }
    if (call.procedure != kPortMapperGetPort) {
        Reply(fd, call.xid, out, kProcUnavail);
        return true;
    }
    // The declarators are evaluated left to right, so the words are taken in wire order. The
    // fourth word is read just so that a call cut short is refused.
    const uint32_t program = r.U32(), version = r.U32(), protocol = r.U32();
    r.U32();
    if (!r.Ok()) {
        Reply(fd, call.xid, out, kGarbageArgs);
        return true;
    }
    // Port 0 is the port mapper protocol's answer for a service that is not registered; a request
    // for the core channel over UDP gets it too.
    const bool core = program == kCoreProgram && version == kCoreVersion && protocol == kProtocolTcp;
    out.U32(core ? uint32_t(m_corePort) : 0);
    Reply(fd, call.xid, out);
    return true;
}

// Decodes one call and replies at once, except for a device_read with nothing queued, which
// ServeLan answers at its deadline. False makes ServeLan close the connection.
bool CDsoSim::CoreCall(LanConnection& c, const std::string& message)
{
    CXdrReader r(message);
    CallHeader call;
    if (!ReadCallHeader(r, call))
        return false;
    CXdrWriter out;
    if (call.program != kCoreProgram || call.version != kCoreVersion) {
        Reply(c.fd, call.xid, out, kProgUnavail);
        return true;
    }
    auto linkOf = [&](uint32_t id) -> LanLink* {
        const auto it = c.links.find(id);
        return it == c.links.end() ? nullptr : &it->second;
    };
    switch (call.procedure) {
    case kCreateLink: {
        r.I32();   // client id
        r.Bool();  // lock
        r.U32();   // lock time-out
        const std::string device = r.Opaque(256);
        if (!r.Ok()) {
            Reply(c.fd, call.xid, out, kGarbageArgs);
            return true;
        }
        if (device != "inst0") {
            // A refusal carries the same four words as a success (error, link, abort port, receive
            // size), since the client decodes a fixed layout.
            out.U32(kErrNotAccessible).U32(0).U32(0).U32(0);
        } else {
            uint32_t id;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                id = m_nextLink++;
                ++m_linksCreated;
            }
            // With lan set, Emit collects the reply text; without it the text would go to the
            // client's unset descriptor and be lost.
            c.links[id].client.lan = true;
            out.U32(kErrNone).U32(id).U32(0).U32(kMaxReceive);
        }
        Reply(c.fd, call.xid, out);
        return true;
    }
    case kDeviceWrite: {
        const uint32_t id = r.U32();
        r.U32();  // I/O time-out
        r.U32();  // lock time-out
        const uint32_t flags = r.U32();
        const std::string data = r.Opaque(kMaxReceive);
        if (!r.Ok()) {
            Reply(c.fd, call.xid, out, kGarbageArgs);
            return true;
        }
        LanLink* link = linkOf(id);
        if (!link) {
            Reply(c.fd, call.xid, out.U32(kErrInvalidLink).U32(0));
            return true;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_raw += data;
        }
        Client& client = link->client;
        // A command may span writes: 1500 bytes come as 1024 without END, which stay buffered,
        // then 476 with END, which complete it.
        client.buffer += data;
        std::vector<std::string> commands;
        size_t end;
        while ((end = client.buffer.find('\n')) != std::string::npos) {
            commands.push_back(client.buffer.substr(0, end));
            client.buffer.erase(0, end + 1);
        }
        // After "*IDN?\n" with END the buffer is already empty, and the test avoids an extra empty
        // command.
        if ((flags & kFlagEnd) && !client.buffer.empty()) {
            commands.push_back(client.buffer);
            client.buffer.clear();
        }
        bool keep = true;
        for (const std::string& command : commands) {
            bool failing = false;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                const auto rule = m_rules.find(command);
                failing = rule != m_rules.end() && rule->second.fault == Fault::DeviceError;
            }
            // Answer would treat DeviceError as a missing reply, so it is handled and logged here.
            // Commands earlier in the same write have already run; later ones are discarded.
            if (failing) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_log.push_back(command);
                Reply(c.fd, call.xid, out.U32(kErrIo).U32(0));
                return true;
            }
            client.reply.clear();
            // Everything emitted for one command is joined into one queued reply, so chunks do not
            // stay apart here. The pauses of Late and Chunked fall inside this call and hold back
            // the answer to the write, along with everything else this thread serves.
            keep = Answer(client, command);
            if (!client.reply.empty())
                link->replies.push_back(client.reply);
            client.reply.clear();
            if (!keep)
                return false;  // the instrument drops the channel
        }
        // The size covers this write's bytes alone, not those buffered from earlier ones.
        Reply(c.fd, call.xid, out.U32(kErrNone).U32(uint32_t(data.size())));
        return true;
    }
    case kDeviceRead: {
        const uint32_t id = r.U32();
        const uint32_t request = r.U32();
        const uint32_t ioTimeout = r.U32();
        r.U32();  // lock time-out
        const uint32_t flags = r.U32();
        const char term = char(r.U32());
        if (!r.Ok()) {
            Reply(c.fd, call.xid, out, kGarbageArgs);
            return true;
        }
        LanLink* link = linkOf(id);
        if (!link) {
            Reply(c.fd, call.xid, out.U32(kErrInvalidLink).U32(0).Opaque({}));
            return true;
        }
        if (link->replies.empty()) {
            // Nothing to read: the read waits for its time-out.
            c.readWaiting = true;
            c.readXid = call.xid;
            // The cap of ten minutes keeps the remaining time within the int that ServeLan passes
            // to poll.
            c.readDeadline = LanClock::now() + std::chrono::milliseconds(ioTimeout > 600000 ? 600000 : ioTimeout);
            return true;
        }
        size_t piece;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            piece = m_lanPiece;
        }
        std::string& front = link->replies.front();
        // The smallest of request, reply and piece wins. With 10 bytes queued, a request of 1024
        // and a piece of 4, three reads give 4, 4 and 2 bytes, and the last carries END.
        size_t n = std::min<size_t>(request, front.size());
        if (piece && n > piece)
            n = piece;
        uint32_t reason = 0;
        if (flags & kFlagTermCharSet) {
            const size_t at = front.find(term);
            // The character counts if it lies within this read, and it is the last byte delivered.
            if (at != std::string::npos && at < n) {
                n = at + 1;
                reason |= kReasonChar;
            }
        }
        // Copied out before pop_front destroys the string that front refers to.
        const std::string data = front.substr(0, n);
        front.erase(0, n);
        if (front.empty()) {
            link->replies.pop_front();
            reason |= kReasonEnd;
        }
        // Tested after the termination character may have shortened n. Reasons add up: a reply of
        // exactly the requested size gets both END and the request count.
        if (n == request)
            reason |= kReasonRequestCount;
        Reply(c.fd, call.xid, out.U32(kErrNone).U32(reason).Opaque(data));
        return true;
    }
    case kDeviceClear: {
        const uint32_t id = r.U32();
        LanLink* link = linkOf(id);
        if (link) {
            // Unread replies and a half-received command go, while the link, the fault rules and
            // the logs stay.
            link->replies.clear();
            link->client.buffer.clear();
        }
        Reply(c.fd, call.xid, out.U32(link ? kErrNone : kErrInvalidLink));
        return true;
    }
    case kDestroyLink: {
        const uint32_t id = r.U32();
        // A second destroy of the same link finds nothing, so it reports an invalid link and is
        // not counted.
        const bool known = c.links.erase(id) > 0;
        if (known) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_linksDestroyed;
        }
        Reply(c.fd, call.xid, out.U32(known ? kErrNone : kErrInvalidLink));
        return true;
    }
    default:
        Reply(c.fd, call.xid, out, kProcUnavail);
        return true;
    }
}

// One thread serves both listeners and their connections; m_mutex is taken for what the caller's
// threads share.
void CDsoSim::ServeLan()
{
    std::vector<std::unique_ptr<LanConnection>> connections;
    while (!m_stop) {
        std::vector<pollfd> fds{{m_lanWake[0], POLLIN, 0}, {m_portMapperListen, POLLIN, 0}, {m_coreListen, POLLIN, 0}};
        int wait = -1;
        const auto now = LanClock::now();
        for (const auto& c : connections) {
            fds.push_back({c->fd, POLLIN, 0});
            if (c->readWaiting) {
                // Rounded up, since 0.4 ms cut down to 0 would make poll return at once, over and
                // over, until the deadline. The nearest deadline sets the wait; -1 waits without
                // limit.
                const auto ms = std::chrono::ceil<std::chrono::milliseconds>(c->readDeadline - now).count();
                const int left = ms > 0 ? int(ms) : 0;
                wait = wait < 0 ? left : std::min(wait, left);
            }
        }
        if (::poll(fds.data(), fds.size(), wait) < 0)
            continue;
        if (fds[0].revents)
            break;
        for (int i = 1; i <= 2; ++i) {
            if (!(fds[size_t(i)].revents & POLLIN))
                continue;
            const int fd = ::accept4(fds[size_t(i)].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            auto c = std::make_unique<LanConnection>();
            c->fd = fd;
            c->portMapper = i == 1;
            connections.push_back(std::move(c));
        }
        // Connections accepted above lie beyond the end of fds and get their turn next round.
        // Erasing waits until after this loop so that fds[i] still belongs to connections[i - 3].
        for (size_t i = 3; i < fds.size(); ++i) {
            LanConnection& c = *connections[i - 3];
            bool keep = true;
            if (fds[i].revents) {
                char chunk[65536];
                const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
                keep = n > 0;
                if (keep)
                    c.records.Add(chunk, size_t(n));
                std::string message;
                // Received bytes may hold part of a record or several, so each complete message is
                // handled in turn.
                while (keep && c.records.Next(message))
                    keep = c.portMapper ? PortMapperCall(c.fd, message) : CoreCall(c, message);
                keep = keep && !c.records.Bad();
            }
            // Tested even without new bytes, because poll returning on its time-out marks no
            // descriptor. A read with a time-out of 0 is answered in the same pass that received
            // it.
            if (keep && c.readWaiting && LanClock::now() >= c.readDeadline) {
                c.readWaiting = false;
                CXdrWriter out;
                Reply(c.fd, c.readXid, out.U32(kErrIoTimeout).U32(0).Opaque({}));
            }
            if (!keep) {
                ::close(c.fd);
                c.fd = -1;
            }
        }
        std::erase_if(connections, [](const std::unique_ptr<LanConnection>& c) { return c->fd < 0; });
    }
    // Reads still waiting at a stop get no reply, just the closed connection.
    for (const auto& c : connections)
        ::close(c->fd);
}

} // namespace dsosim
