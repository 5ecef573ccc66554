// "TCPIP::host::INSTR" against a simulated LAN scope: the port mapper, the link, writes with
// END, reads in pieces until END, time-outs and device errors in VISA's codes, a refused link,
// the raw-socket fallback when no port mapper answers, and destroy_link on close. Everything
// on loopback.
#include <gtest/gtest.h>

#include "closed_port.h"
#include "dso_sim.h"
#include "platform/onc_rpc.h"
#include "platform/visa_io.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using dsosim::CDsoSim;
using dsosim::Fault;
using namespace plat::visa;

namespace {

constexpr ViUInt32 kLanTmoMs = 300;
const std::string kLanIdn = "TEKTRONIX,TDS 1002,C100001,CF:91.1CT FV:v22.01";

// A loopback listener that takes connections and never answers: a port mapper gone silent.
class CSilentListener {
public:
    CSilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 300);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~CSilentListener() { ::close(m_fd); }
    int Port() const { return m_port; }
    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
    int m_port = 0;
};

dsosim::MakerProfile LanScope()
{
    dsosim::MakerProfile p = dsosim::Profile("tektronix");
    p.resource = "TCPIP::127.0.0.1::INSTR";
    return p;
}

class VisaLanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_remap = fs::temp_directory_path() /
                  ("visa_lan_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".remap");
        fs::remove(m_remap);
        ASSERT_TRUE(m_tek.Start());
        ASSERT_TRUE(m_tek.StartLan());
        ASSERT_TRUE(m_tek.WriteRemap(m_remap.string()));
        setenv(kRemapVariable, m_remap.c_str(), 1);
        ASSERT_EQ(OpenDefaultRM(&m_rm), VI_SUCCESS);
    }
    void TearDown() override
    {
        Close(m_rm);
        unsetenv(kRemapVariable);
        fs::remove(m_remap);
    }
    // The remap as given (the scope's own line replaced), read again.
    void UseRemap(const std::string& text)
    {
        std::ofstream(m_remap) << text;
        Reload();
    }
    void Reload()
    {
        Close(m_rm);
        ASSERT_EQ(OpenDefaultRM(&m_rm), VI_SUCCESS);
    }
    std::string RawLine() const { return "TCPIP::127.0.0.1::INSTR = 127.0.0.1:" + std::to_string(m_tek.Port()); }
    ViSession OpenScope(const std::string& name = "TCPIP::127.0.0.1::INSTR")
    {
        ViSession vi = 0;
        EXPECT_EQ(Open(m_rm, name.c_str(), VI_NO_LOCK, 2000, &vi), VI_SUCCESS) << name;
        EXPECT_EQ(SetAttribute(vi, VI_ATTR_TMO_VALUE, kLanTmoMs), VI_SUCCESS);
        return vi;
    }
    static ViStatus Put(ViSession vi, const std::string& bytes)
    {
        ViUInt32 n = 0;
        const ViStatus s = Write(vi, reinterpret_cast<const ViByte*>(bytes.data()), ViUInt32(bytes.size()), &n);
        EXPECT_EQ(n, s == VI_SUCCESS ? bytes.size() : 0u);
        return s;
    }
    static ViStatus Get(ViSession vi, std::string& text, ViUInt32 count = 256)
    {
        std::string buf(count, '\0');
        ViUInt32 n = 0;
        const ViStatus s = Read(vi, reinterpret_cast<ViByte*>(buf.data()), count, &n);
        text = buf.substr(0, n);
        return s;
    }

    fs::path m_remap;
    CDsoSim m_tek{LanScope()};
    ViSession m_rm = 0;
};

TEST_F(VisaLanTest, ALinkCarriesWritesWithEndAndReadsInPiecesUntilEnd)
{
    const ViSession vi = OpenScope();
    EXPECT_EQ(m_tek.LanLinksCreated(), 1);
    // The write goes as it is (no line end added): its END ends the command.
    ASSERT_EQ(Put(vi, "*IDN?"), VI_SUCCESS);
    EXPECT_EQ(m_tek.RawLog(), "*IDN?");
    // The reply in pieces of 7 bytes, END on the last: one read gives all of it.
    m_tek.SetLanReadPiece(7);
    std::string reply;
    EXPECT_EQ(Get(vi, reply), VI_SUCCESS);
    EXPECT_EQ(reply, kLanIdn + "\n");
    // A read shorter than the reply ends at its count; the next one goes on to END.
    ASSERT_EQ(Put(vi, "*IDN?"), VI_SUCCESS);
    EXPECT_EQ(Get(vi, reply, 9), VI_SUCCESS_MAX_CNT);
    EXPECT_EQ(reply, "TEKTRONIX");
    EXPECT_EQ(Get(vi, reply), VI_SUCCESS);
    EXPECT_EQ(reply, kLanIdn.substr(9) + "\n");
    // With the termination character on, the read ends after it.
    ASSERT_EQ(SetAttribute(vi, VI_ATTR_TERMCHAR, ','), VI_SUCCESS);
    ASSERT_EQ(SetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
    ASSERT_EQ(Put(vi, "*IDN?"), VI_SUCCESS);
    EXPECT_EQ(Get(vi, reply), VI_SUCCESS_TERM_CHAR);
    EXPECT_EQ(reply, "TEKTRONIX,");
    ASSERT_EQ(Clear(vi), VI_SUCCESS) << "device_clear drops the rest of the reply";
    ASSERT_EQ(SetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_FALSE), VI_SUCCESS);
    // A command longer than the instrument's receive size goes in pieces, END only on the
    // last: the instrument sees one command.
    m_tek.ClearLog();
    const std::string longCommand = "DATa:SOUrce " + std::string(2500, 'X');
    ASSERT_EQ(Put(vi, longCommand), VI_SUCCESS);
    ASSERT_EQ(Put(vi, "*IDN?"), VI_SUCCESS);
    EXPECT_EQ(Get(vi, reply), VI_SUCCESS);
    EXPECT_EQ(reply, kLanIdn + "\n");
    EXPECT_EQ(m_tek.Log(), (std::vector<std::string>{longCommand, "*IDN?"}));
    // Close destroys the link.
    EXPECT_EQ(Close(vi), VI_SUCCESS);
    EXPECT_EQ(m_tek.LanLinksDestroyed(), 1);
    EXPECT_EQ(Get(vi, reply), VI_ERROR_INV_OBJECT);
}

TEST_F(VisaLanTest, TimeOutsDeviceErrorsAndALostChannelEndInVisaCodes)
{
    const ViSession vi = OpenScope();
    std::string reply;
    // No reply: the instrument's own I/O time-out, in about the session's time.
    m_tek.Script("*IDN?", Fault::Missing);
    ASSERT_EQ(Put(vi, "*IDN?"), VI_SUCCESS);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Get(vi, reply), VI_ERROR_TMO);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(kLanTmoMs - 2));
    EXPECT_LT(took, std::chrono::milliseconds(kLanTmoMs + 1500));
    EXPECT_TRUE(reply.empty());
    // A write the instrument fails is an I/O error; the link goes on.
    m_tek.Script("*IDN?", Fault::DeviceError);
    EXPECT_EQ(Put(vi, "*IDN?"), VI_ERROR_IO);
    m_tek.Script("*IDN?", Fault::None);
    ASSERT_EQ(Put(vi, "*IDN?"), VI_SUCCESS);
    EXPECT_EQ(Get(vi, reply), VI_SUCCESS);
    EXPECT_EQ(reply, kLanIdn + "\n");
    // The instrument drops the channel.
    m_tek.Script("*IDN?", Fault::Drop);
    EXPECT_EQ(Put(vi, "*IDN?"), VI_ERROR_CONN_LOST);
    EXPECT_EQ(Close(vi), VI_SUCCESS);
}

TEST_F(VisaLanTest, ARefusedLinkOrAMissingInstrumentIsNotFound)
{
    // A device name the instrument does not have: the link is refused.
    std::ofstream(m_remap, std::ios::app) << "TCPIP0::127.0.0.1::inst1::INSTR = 127.0.0.1:" << m_tek.Port()
                                          << ", portmapper 127.0.0.1:" << m_tek.PortMapperPort() << '\n';
    Reload();
    ViSession vi = 0;
    EXPECT_EQ(Open(m_rm, "TCPIP0::127.0.0.1::inst1::INSTR", VI_NO_LOCK, 2000, &vi), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(m_tek.LanLinksCreated(), 0);
    // With everything gone, neither the core channel nor the raw socket answers.
    const int port = m_tek.Port(), portMapper = m_tek.PortMapperPort();
    m_tek.Stop();
    const velmora_test::ClosedPort gone(port), mapperGone(portMapper);
    EXPECT_EQ(Open(m_rm, "TCPIP::127.0.0.1::INSTR", VI_NO_LOCK, 2000, &vi), VI_ERROR_RSRC_NFOUND);
}

// A host whose port mapper does not answer within the open's time-out is tried as a raw
// socket; so is one where nothing listens as a port mapper at all.
TEST_F(VisaLanTest, WithoutAPortMapperAnInstrFallsBackToTheRawSocket)
{
    CSilentListener silent;
    const velmora_test::ClosedPort closed;
    struct Case {
        const char* what;
        int portMapperPort;
        int atLeastMs;  // the open waits this long for the port mapper first
    } cases[] = {
        {"silent", silent.Port(), 250},
        {"refused", closed.Port(), 0},
    };
    for (const Case& c : cases) {
        UseRemap(RawLine() + ", portmapper 127.0.0.1:" + std::to_string(c.portMapperPort) + "\n");
        m_tek.ClearLog();
        ViSession vi = 0;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(Open(m_rm, "TCPIP::127.0.0.1::INSTR", VI_NO_LOCK, 300, &vi), VI_SUCCESS) << c.what;
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.atLeastMs)) << c.what;
        ASSERT_EQ(SetAttribute(vi, VI_ATTR_TMO_VALUE, kLanTmoMs), VI_SUCCESS);
        // The raw socket's framing: a line end added, the reply read to its "\n".
        ASSERT_EQ(Put(vi, "*IDN?"), VI_SUCCESS);
        std::string reply;
        EXPECT_EQ(Get(vi, reply), VI_SUCCESS) << c.what;
        EXPECT_EQ(reply, kLanIdn + "\n") << c.what;
        EXPECT_EQ(m_tek.RawLog(), "*IDN?\n") << c.what;
        EXPECT_EQ(m_tek.LanLinksCreated(), 0) << c.what;
        Close(vi);
    }
}

// A name the remap reaches through a pattern (names it lists as they are are always found).
TEST_F(VisaLanTest, AFindListsAnInstrumentWhosePortMapperOrSocketAnswers)
{
    const velmora_test::ClosedPort closed;
    const int nothing = closed.Port();
    const std::string scope = std::to_string(m_tek.Port()), mapper = std::to_string(m_tek.PortMapperPort()),
                      none = std::to_string(nothing);
    struct Case {
        std::string raw, portMapper;
        ViStatus found;
    } cases[] = {
        {none, mapper, VI_SUCCESS},  // the core channel only
        {scope, none, VI_SUCCESS},   // the raw socket only
        {none, none, VI_ERROR_RSRC_NFOUND},
    };
    for (const Case& c : cases) {
        UseRemap("TCPIP::127.0.0.1*::INSTR = 127.0.0.1:" + c.raw + ", portmapper 127.0.0.1:" + c.portMapper + "\n");
        ViFindList list = 0;
        ViUInt32 count = 0;
        char desc[VI_FIND_BUFLEN] = {};
        ASSERT_EQ(FindRsrc(m_rm, "TCPIP::127.0.0.1::INSTR", &list, &count, desc), c.found) << c.raw << " " << c.portMapper;
        if (c.found == VI_SUCCESS) {
            EXPECT_EQ(std::string(desc), "TCPIP::127.0.0.1::INSTR");
            Close(list);
        }
    }
}

// The calls on the wire, word by word, against a peer written out by hand here: the port
// mapper's GETPORT, create_link, device_write with END, device_read, destroy_link.

std::string HexOf(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string h;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i && i % 4 == 0)
            h += ' ';
        h += digits[static_cast<unsigned char>(bytes[i]) >> 4];
        h += digits[static_cast<unsigned char>(bytes[i]) & 15];
    }
    return h;
}

// The words of a call with the ones at the given places (0: the record mark) as "*".
std::string Masked(const std::string& hex, std::initializer_list<size_t> places)
{
    std::string out;
    size_t word = 0;
    for (size_t at = 0; at < hex.size(); at += 9, ++word) {
        if (!out.empty())
            out += ' ';
        out += std::find(places.begin(), places.end(), word) != places.end() ? "*" : hex.substr(at, 8);
    }
    return out;
}

std::string BytesOf(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

// One accepted connection's records, each answered with the next reply given (hex, without
// the record mark).
void AnswerCalls(int listener, const std::vector<std::string>& replies, std::vector<std::string>& calls)
{
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1)
        return;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    std::string buffer;
    for (const std::string& reply : replies) {
        auto need = [&] {
            if (buffer.size() < 4)
                return size_t(4);
            return 4 + size_t(uint32_t(uint8_t(buffer[1])) << 16 | uint32_t(uint8_t(buffer[2])) << 8 |
                              uint32_t(uint8_t(buffer[3])));
        };
        while (buffer.size() < need()) {
            pollfd q{fd, POLLIN, 0};
            char chunk[4096];
            if (::poll(&q, 1, 5000) != 1)
                break;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buffer.append(chunk, size_t(n));
        }
        calls.push_back(HexOf(buffer));
        buffer.clear();
        const std::string bytes = plat::rpc::RecordOf(BytesOf(reply));
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    ::close(fd);
}

TEST(VisaLanWire, CallsAndRepliesAreTheProtocolsWords)
{
    CSilentListener portMapper, core;
    std::vector<std::string> mapperCalls, coreCalls;
    char port[16];
    std::snprintf(port, sizeof port, "%08x", unsigned(core.Port()));
    // Accepted replies: xid, REPLY, MSG_ACCEPTED, an empty verifier, SUCCESS, the results.
    std::thread mapper([&] {
        AnswerCalls(portMapper.Fd(), {"00000001 00000001 00000000 00000000 00000000 00000000 " + std::string(port)},
                    mapperCalls);
    });
    std::thread channel([&] {
        AnswerCalls(core.Fd(),
                    {// create_link: no error, link 7, abort port 0, receive size 1024
                     "00000001 00000001 00000000 00000000 00000000 00000000 00000000 00000007 00000000 00000400",
                     // device_write: no error, 5 bytes
                     "00000002 00000001 00000000 00000000 00000000 00000000 00000000 00000005",
                     // device_read: no error, END, "ok\n"
                     "00000003 00000001 00000000 00000000 00000000 00000000 00000000 00000004 00000003 6f6b0a00",
                     // destroy_link: no error
                     "00000004 00000001 00000000 00000000 00000000 00000000 00000000"},
                    coreCalls);
    });
    const fs::path remap = fs::temp_directory_path() / ("visa_lan_wire_" + std::to_string(getpid()) + ".remap");
    const velmora_test::ClosedPort closed;
    std::ofstream(remap) << "TCPIP::127.0.0.1::INSTR = 127.0.0.1:" << closed.Port() << ", portmapper 127.0.0.1:"
                         << portMapper.Port() << "\n";
    setenv(kRemapVariable, remap.c_str(), 1);
    ViSession rm = 0, vi = 0;
    ASSERT_EQ(OpenDefaultRM(&rm), VI_SUCCESS);
    ASSERT_EQ(Open(rm, "TCPIP::127.0.0.1::INSTR", VI_NO_LOCK, 2000, &vi), VI_SUCCESS);
    ASSERT_EQ(SetAttribute(vi, VI_ATTR_TMO_VALUE, 300), VI_SUCCESS);
    ViUInt32 n = 0;
    EXPECT_EQ(Write(vi, reinterpret_cast<const ViByte*>("*IDN?"), 5, &n), VI_SUCCESS);
    char reply[16] = {};
    EXPECT_EQ(Read(vi, reinterpret_cast<ViByte*>(reply), 16, &n), VI_SUCCESS);
    EXPECT_EQ(std::string(reply, n), "ok\n");
    EXPECT_EQ(Close(vi), VI_SUCCESS);
    Close(rm);
    mapper.join();
    channel.join();
    unsetenv(kRemapVariable);
    fs::remove(remap);
    // The call header: record mark, xid, CALL, RPC version 2, program, version, procedure,
    // AUTH_NONE credentials and verifier.
    ASSERT_EQ(mapperCalls.size(), 1u);
    EXPECT_EQ(mapperCalls[0], "80000038 00000001 00000000 00000002 000186a0 00000002 00000003 00000000 00000000 "
                              "00000000 00000000 000607af 00000001 00000006 00000000");
    ASSERT_EQ(coreCalls.size(), 4u);
    // create_link: client id, no lock, lock time-out (what is left of the open's), "inst0".
    EXPECT_EQ(Masked(coreCalls[0], {11, 13}), "80000040 00000001 00000000 00000002 000607af 00000001 0000000a "
                                              "00000000 00000000 00000000 00000000 * 00000000 * 00000005 696e7374 "
                                              "30000000");
    // device_write: link, I/O and lock time-outs, wait-for-lock and END, the bytes.
    EXPECT_EQ(coreCalls[1], "80000044 00000002 00000000 00000002 000607af 00000001 0000000b 00000000 00000000 "
                            "00000000 00000000 00000007 0000012c 0000012c 00000009 00000005 2a49444e 3f000000");
    // device_read: link, request size, I/O and lock time-outs (what is left of the read's
    // 300 ms), wait-for-lock, no termination character.
    EXPECT_EQ(Masked(coreCalls[2], {13, 14}), "80000040 00000003 00000000 00000002 000607af 00000001 0000000c "
                                              "00000000 00000000 00000000 00000000 00000007 00000010 * * 00000001 "
                                              "00000000");
    EXPECT_EQ(coreCalls[3], "8000002c 00000004 00000000 00000002 000607af 00000001 00000017 00000000 00000000 "
                            "00000000 00000000 00000007");
}

}  // namespace

namespace {

// A LAN instrument on loopback that answers every call until the one it was told to spoil:
// that one it answers with a flood that never ends (replies to other calls, or empty
// fragments without the last-fragment bit), or, for device_write, a byte at a time and late.
enum class Spoil { OtherXid, EmptyFragments, SlowPieces };

class CSpoilingInstrument {
public:
    CSpoilingInstrument(uint32_t procedure, Spoil spoil, int pieceDelayMs)
        : m_procedure(procedure), m_spoil(spoil), m_pieceDelayMs(pieceDelayMs), m_thread([this] { Run(); })
    {
    }
    ~CSpoilingInstrument() { m_thread.join(); }
    int PortMapperPort() const { return m_portMapper.Port(); }

private:
    static int Accept(int listener)
    {
        pollfd p{listener, POLLIN, 0};
        return ::poll(&p, 1, 5000) == 1 ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    }
    // The next record's message; empty when the client went away or stayed silent.
    static std::string ReadCall(int fd)
    {
        std::string buffer;
        auto need = [&] {
            if (buffer.size() < 4)
                return size_t(4);
            return 4 + size_t(uint32_t(uint8_t(buffer[1])) << 16 | uint32_t(uint8_t(buffer[2])) << 8 |
                              uint32_t(uint8_t(buffer[3])));
        };
        while (buffer.size() < need()) {
            pollfd q{fd, POLLIN, 0};
            char chunk[4096];
            if (::poll(&q, 1, 5000) != 1)
                return {};
            const ssize_t n = ::recv(fd, chunk, std::min(sizeof chunk, need() - buffer.size()), 0);
            if (n <= 0)
                return {};
            buffer.append(chunk, size_t(n));
        }
        return buffer.substr(4);
    }
    static void Reply(int fd, uint32_t xid, std::initializer_list<uint32_t> results, const std::string& tail = {})
    {
        plat::rpc::CXdrWriter w;
        plat::rpc::WriteReplyHeader(w, xid, plat::rpc::kSuccess);
        for (uint32_t v : results)
            w.U32(v);
        const std::string bytes = plat::rpc::RecordOf(w.Bytes() + tail);
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Sends the flood until the client's next call arrives (its destroy_link, or the close of
    // the connection), at most 5 s.
    void Flood(int fd, uint32_t xid) const
    {
        std::string chunk;
        if (m_spoil == Spoil::OtherXid) {
            plat::rpc::CXdrWriter w;
            plat::rpc::WriteReplyHeader(w, xid + 1000, plat::rpc::kSuccess);
            w.U32(0).U32(0);
            const std::string record = plat::rpc::RecordOf(w.Bytes());
            while (chunk.size() < 65536)
                chunk += record;
        } else {
            chunk.assign(65536, '\0');  // marks of empty fragments, none of them the last
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 100) < 0 || (p.revents & (POLLIN | POLLERR | POLLHUP)))
                return;
            if ((p.revents & POLLOUT) && ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                errno != EAGAIN)
                return;
        }
    }
    void Run()
    {
        using namespace plat::rpc;
        const int mapper = Accept(m_portMapper.Fd());
        if (mapper < 0)
            return;
        std::string call = ReadCall(mapper);
        CXdrReader r(call);
        if (m_procedure == kPortMapperGetPort) {
            Flood(mapper, r.U32());
            ::close(mapper);
            return;
        }
        Reply(mapper, r.U32(), {uint32_t(m_core.Port())});
        ::close(mapper);
        const int fd = Accept(m_core.Fd());
        for (call = fd < 0 ? std::string() : ReadCall(fd); !call.empty(); call = ReadCall(fd)) {
            CXdrReader c(call);
            CallHeader h;
            if (!ReadCallHeader(c, h))
                break;
            if (h.procedure == m_procedure && m_spoil != Spoil::SlowPieces) {
                Flood(fd, h.xid);
                break;
            }
            switch (h.procedure) {
            case kCreateLink:  // link 1, no abort channel, receive size 1 byte when the writes go slowly
                Reply(fd, h.xid, {kErrNone, 1, 0, m_spoil == Spoil::SlowPieces ? 1u : 1024u});
                break;
            case kDeviceWrite: {
                c.U32(), c.U32(), c.U32(), c.U32();
                const std::string bytes = c.Opaque();
                if (m_spoil == Spoil::SlowPieces)
                    std::this_thread::sleep_for(std::chrono::milliseconds(m_pieceDelayMs));
                Reply(fd, h.xid, {kErrNone, uint32_t(bytes.size())});
                break;
            }
            case kDeviceRead: Reply(fd, h.xid, {kErrNone, kReasonEnd}, CXdrWriter().Opaque("ok\n").Bytes()); break;
            default: Reply(fd, h.xid, {kErrNone}); break;
            }
        }
        if (fd >= 0)
            ::close(fd);
    }

    CSilentListener m_portMapper, m_core;
    uint32_t m_procedure;
    Spoil m_spoil;
    int m_pieceDelayMs;
    std::thread m_thread;
};

// A call's time-out holds whatever the instrument sends meanwhile: every open, write and read
// comes back within its time-out and a little more, with the time-out's code.
TEST(VisaLanDeadline, EveryCallEndsInItsTimeOutWhatEverThePeerKeepsSending)
{
    using namespace plat::rpc;
    constexpr int kTmoMs = 300;
    constexpr auto kSlack = std::chrono::milliseconds(100);
    enum Step { OpenStep, WriteStep, ReadStep };
    const struct Case {
        const char* what;
        uint32_t procedure;
        Spoil spoil;
        Step step;
        ViStatus status;
    } cases[] = {
        {"port mapper floods other xids", kPortMapperGetPort, Spoil::OtherXid, OpenStep, VI_ERROR_RSRC_NFOUND},
        {"port mapper floods empty fragments", kPortMapperGetPort, Spoil::EmptyFragments, OpenStep,
         VI_ERROR_RSRC_NFOUND},
        {"create_link floods other xids", kCreateLink, Spoil::OtherXid, OpenStep, VI_ERROR_TMO},
        {"create_link floods empty fragments", kCreateLink, Spoil::EmptyFragments, OpenStep, VI_ERROR_TMO},
        {"device_write floods other xids", kDeviceWrite, Spoil::OtherXid, WriteStep, VI_ERROR_TMO},
        {"device_write floods empty fragments", kDeviceWrite, Spoil::EmptyFragments, WriteStep, VI_ERROR_TMO},
        {"device_write takes a byte at a time, late", kDeviceWrite, Spoil::SlowPieces, WriteStep, VI_ERROR_TMO},
        {"device_read floods other xids", kDeviceRead, Spoil::OtherXid, ReadStep, VI_ERROR_TMO},
        {"device_read floods empty fragments", kDeviceRead, Spoil::EmptyFragments, ReadStep, VI_ERROR_TMO},
    };
    const fs::path remap = fs::temp_directory_path() / ("visa_lan_deadline_" + std::to_string(getpid()) + ".remap");
    const velmora_test::ClosedPort closed;  // no raw socket behind the instrument
    for (const Case& c : cases) {
        // Each piece of the slow write comes two thirds of the time-out after the one before.
        CSpoilingInstrument peer(c.procedure, c.spoil, kTmoMs * 2 / 3);
        std::ofstream(remap) << "TCPIP::127.0.0.1::INSTR = 127.0.0.1:" << closed.Port() << ", portmapper 127.0.0.1:"
                             << peer.PortMapperPort() << "\n";
        setenv(kRemapVariable, remap.c_str(), 1);
        ViSession rm = 0, vi = 0;
        ASSERT_EQ(OpenDefaultRM(&rm), VI_SUCCESS);
        auto start = std::chrono::steady_clock::now();
        const ViStatus opened = Open(rm, "TCPIP::127.0.0.1::INSTR", VI_NO_LOCK, kTmoMs, &vi);
        ViStatus status = opened;
        if (c.step != OpenStep) {
            ASSERT_EQ(opened, VI_SUCCESS) << c.what;
            ASSERT_EQ(SetAttribute(vi, VI_ATTR_TMO_VALUE, kTmoMs), VI_SUCCESS);
            ViUInt32 n = 0;
            const std::string command = "*IDN?\n";
            if (c.step == ReadStep) {
                ASSERT_EQ(Write(vi, reinterpret_cast<const ViByte*>(command.data()), ViUInt32(command.size()), &n),
                          VI_SUCCESS)
                    << c.what;
            }
            char reply[64];
            start = std::chrono::steady_clock::now();
            status = c.step == WriteStep
                         ? Write(vi, reinterpret_cast<const ViByte*>(command.data()), ViUInt32(command.size()), &n)
                         : Read(vi, reinterpret_cast<ViByte*>(reply), sizeof reply, &n);
        }
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_LE(took, std::chrono::milliseconds(kTmoMs) + kSlack)
            << c.what << ": " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        if (vi)
            Close(vi);
        Close(rm);
    }
    unsetenv(kRemapVariable);
    fs::remove(remap);
}

}  // namespace
