// The byte-exact links: sockets with and without end suppression, serial ports on a
// pseudo-terminal, raw USB on a fake backend; completion codes, exclusive locks, flushes.
#include <gtest/gtest.h>

#include "fake_usb_bus.h"

#include "platform/visa_backend.h"
#include "platform/visa_io.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace plat::visa;

namespace {

// Session time-out of these tests, ms.
constexpr ViUInt32 kTmoMs = 500;

// A loopback peer: accepts one connection, then sends what the test hands it.
class CPeer {
public:
    // port 0: a free port of the system's choice.
    explicit CPeer(int port = 0)
    {
        // Close-on-exec, like the other descriptors here, so a child process does not inherit the
        // port and keep it taken.
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // never a second listener
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        socklen_t len = sizeof a;
        // The outcome is kept and not asserted: with a fixed port another program may hold it, and
        // the test then asks Bound() and skips.
        m_bound = ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_listen, 4) == 0;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        // getsockname has put the bound address into a, so this is the port the system chose when
        // 0 was asked for.
        m_port = ntohs(a.sin_port);
    }
    bool Bound() const { return m_bound; }
    ~CPeer()
    {
        Hang();
        ::close(m_listen);
    }
    std::string Resource() const { return "TCPIP0::127.0.0.1::" + std::to_string(m_port) + "::SOCKET"; }
    int Port() const { return m_port; }
    // Waits up to 2 s, so a connection that does not come fails the test and does not hang it. The
    // new descriptor replaces m_fd without closing the one before: call Hang() before a second
    // Accept().
    bool Accept()
    {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 2000) != 1)
            return false;
        m_fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        return m_fd >= 0;
    }
    // The ASSERT leaves this helper alone, not the test that called it. One send has to take the
    // whole message, which holds for the few bytes used here.
    void Send(const std::string& bytes) { ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())); }
    // Collects until at least want bytes are there, the link closes or 2 s pass in silence. A recv
    // may bring more than was wanted and the surplus stays in the result, so an unwanted line end
    // that came along with the message makes the comparison fail.
    std::string Received(size_t want)
    {
        std::string got;
        while (got.size() < want) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) != 1)
                break;
            char buf[256];
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            got.append(buf, size_t(n));
        }
        return got;
    }
    // Closes the peer's sending side only: it still takes what comes.
    void EndSending() { ::shutdown(m_fd, SHUT_WR); }
    // Setting m_fd to -1 lets a test hang up by itself and the destructor call this again without
    // closing a descriptor twice.
    void Hang()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_listen = -1;
    int m_fd = -1;
    int m_port = 0;
    bool m_bound = false;
};

// A raw USB device held by the test: each write is kept, each read gives one queued piece.
class CFakeUsb : public IUsbRawBackend {
public:
    // What the test and the open links have in common. Each link holds its own reference, so the
    // data outlive the CFakeUsb, a local of the test, when a session is closed as late as
    // TearDown.
    struct Shared {
        std::mutex mutex;
        std::string written;
        std::deque<std::string> pieces;
    };
    // Answers for a single vendor and product pair with one device; another pair gets an empty
    // list.
    std::vector<UsbRawDevice> Devices(unsigned vendor, unsigned product) override
    {
        if (vendor != 0x2177 || product != 0x1003)
            return {};
        return {{0x2177, 0x1003, "SN42"}};
    }
    // All three parts must fit, the serial number too; otherwise there is no link. Each call makes
    // a new link, but the links share one queue and one record of what was written.
    std::unique_ptr<CTransport> Open(const UsbRawDevice& d) override
    {
        if (d.vendor != 0x2177 || d.product != 0x1003 || d.serial != "SN42")
            return nullptr;
        struct Link : CTransport {
            std::shared_ptr<Shared> s;
            ViStatus Send(const std::string& bytes, int) override
            {
                std::lock_guard<std::mutex> l(s->mutex);
                s->written += bytes;
                return VI_SUCCESS;
            }
            ViStatus Receive(std::string& into, int) override
            {
                std::lock_guard<std::mutex> l(s->mutex);
                // An empty queue is a time-out at once: the time given is not waited for, so reads
                // that run dry cost the USB test nothing.
                if (s->pieces.empty())
                    return VI_ERROR_TMO;
                // Appends one piece a call, as a bulk-in transfer would, and leaves what the
                // caller has gathered already in place.
                into += s->pieces.front();
                s->pieces.pop_front();
                return VI_SUCCESS;
            }
        };
        auto link = std::make_unique<Link>();
        link->s = shared;
        return link;
    }
    // Public, so that a test can queue pieces and look at the written bytes while a session is
    // open.
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

// Gives each test a fresh resource manager with an empty remap file of its own and a fake USB bus,
// so that neither the user's remap nor devices plugged into the machine change the results.
class VisaLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time off each other's file.
        m_remap = fs::temp_directory_path() / ("visa_links_" + std::to_string(getpid()) + ".remap");
        // The stream is a temporary: the file exists and is closed at the end of this statement,
        // before the resource manager is opened.
        std::ofstream(m_remap) << "";
        setenv(kRemapVariable, m_remap.c_str(), 1);
        SetUsbBus(&m_noUsb);
        ASSERT_EQ(OpenDefaultRM(&rm), VI_SUCCESS);
    }
    void TearDown() override
    {
        Close(rm);
        SetUsbRawBackend(nullptr);
        SetUsbBus(nullptr);
        unsetenv(kRemapVariable);
        fs::remove(m_remap);
    }
    // Replaces the whole remap and opens the resource manager anew, so that it starts with the new
    // lines on disk. Sessions opened before belong to the closed manager, so call this before
    // OpenOn.
    void UseRemap(const std::string& lines)
    {
        std::ofstream(m_remap) << lines;
        Close(rm);
        ASSERT_EQ(OpenDefaultRM(&rm), VI_SUCCESS);
    }
    // EXPECT and not ASSERT, since gtest's ASSERT macros need a function that returns void. After
    // a failed open the test runs on with whatever vi holds, and the name in the message tells
    // which open it was.
    ViSession OpenOn(const std::string& name, ViUInt32 mode = VI_NO_LOCK)
    {
        ViSession vi = 0;
        EXPECT_EQ(Open(rm, name.c_str(), mode, 0, &vi), VI_SUCCESS) << name;
        // Reads that are meant to run out of time end after half a second.
        EXPECT_EQ(SetAttribute(vi, VI_ATTR_TMO_VALUE, kTmoMs), VI_SUCCESS);
        return vi;
    }
    // One read: its code and bytes.
    static std::pair<ViStatus, std::string> ReadOf(ViSession vi, ViUInt32 count)
    {
        std::string buf(count, '\0');
        // A start value the read has to replace. Were it left at 99 after a read of 5, substr
        // would give five zero bytes and the comparison with an empty string would fail.
        ViUInt32 n = 99;
        const ViStatus s = Read(vi, reinterpret_cast<ViByte*>(buf.data()), count, &n);
        return {s, buf.substr(0, n)};
    }
    static ViStatus WriteOf(ViSession vi, const std::string& bytes)
    {
        ViUInt32 n = 0;
        const ViStatus s = Write(vi, reinterpret_cast<const ViByte*>(bytes.data()), ViUInt32(bytes.size()), &n);
        // A write is all or nothing here: the full count with VI_SUCCESS, 0 with any other code.
        EXPECT_EQ(n, s == VI_SUCCESS ? bytes.size() : 0u);
        return s;
    }

    fs::path m_remap;
    ViSession rm = 0;
    visafake::FakeUsbBus m_noUsb;  // no USB devices here
};

TEST_F(VisaLinksTest, SocketsCarryBytesAsTheyAreAndSuppressionDecidesTheEnd)
{
    CPeer peer;
    const ViSession vi = OpenOn(peer.Resource());
    ASSERT_TRUE(peer.Accept());
    ASSERT_EQ(WriteOf(vi, "\r*IDN?\r"), VI_SUCCESS);
    EXPECT_EQ(peer.Received(7), "\r*IDN?\r") << "nothing added";

    ViBoolean suppress = 0;
    ASSERT_EQ(GetAttribute(vi, VI_ATTR_SUPPRESS_END_EN, &suppress), VI_SUCCESS);
    EXPECT_EQ(suppress, VI_TRUE) << "sockets wait for the count by default";
    // On: the read waits for its count across pieces.
    peer.Send("#3");
    // The first piece has 2 of the 5 bytes wanted; the other 3 come 30 ms later, well within the
    // 500 ms time-out. A read that ended with what was there would give "#3".
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        peer.Send("756");
    });
    EXPECT_EQ(ReadOf(vi, 5), std::make_pair(VI_SUCCESS_MAX_CNT, std::string("#3756")));
    // The thread uses peer by reference and sends on it, so it has to be done before the test
    // sends again.
    later.join();
    // Off: it ends with what has arrived.
    ASSERT_EQ(SetAttribute(vi, VI_ATTR_SUPPRESS_END_EN, VI_FALSE), VI_SUCCESS);
    peer.Send("0\n\r");
    EXPECT_EQ(ReadOf(vi, 1500), std::make_pair(VI_SUCCESS, std::string("0\n\r")));
    // The attribute is a boolean: 2 is neither VI_TRUE nor VI_FALSE and is refused as a value, not
    // as an attribute.
    EXPECT_EQ(SetAttribute(vi, VI_ATTR_SUPPRESS_END_EN, 2), VI_ERROR_NSUP_ATTR_STATE);
    Close(vi);
}

// Without a remap entry a TCPIP "INSTR" resource is a socket to the SCPI port 5025 with the
// INSTR line framing, and "SOCKET" is the given port as it is, with or without a board number.
TEST_F(VisaLinksTest, TcpipResourcesWithoutARemapReachTheirHost)
{
    // The INSTR name carries no port, so the peer has to sit on the default one; a free port would
    // not be found.
    CPeer scpi(kDefaultInstrPort);
    if (!scpi.Bound())
        GTEST_SKIP() << "port 5025 is taken on this machine";
    char desc[VI_FIND_BUFLEN] = {};
    ViUInt32 count = 0;
    ASSERT_EQ(FindRsrc(rm, "TCPIP::127.0.0.1::INSTR", nullptr, &count, desc), VI_SUCCESS);
    EXPECT_STREQ(desc, "TCPIP::127.0.0.1::INSTR");
    ASSERT_TRUE(scpi.Accept());  // the find's probe
    // Drops the probe's connection, so that the next Accept takes the session's own.
    scpi.Hang();
    const ViSession vi = OpenOn("TCPIP::127.0.0.1::INSTR");
    ASSERT_TRUE(scpi.Accept());
    ASSERT_EQ(WriteOf(vi, "*IDN?"), VI_SUCCESS);
    // Five characters were written and six arrive: the INSTR framing adds the line end, and
    // ReadLine below takes it off the reply again. The SOCKET part of this test sends the same
    // text and gets five.
    EXPECT_EQ(scpi.Received(6), "*IDN?\n");
    scpi.Send("MAKER,MODEL,1,2\n");
    std::string reply;
    EXPECT_EQ(ReadLine(vi, reply), VI_SUCCESS);
    EXPECT_EQ(reply, "MAKER,MODEL,1,2");
    Close(vi);

    CPeer raw;
    const std::string socket = "TCPIP::127.0.0.1::" + std::to_string(raw.Port()) + "::SOCKET";
    const ViSession s = OpenOn(socket);
    ASSERT_TRUE(raw.Accept());
    ASSERT_EQ(WriteOf(s, "*IDN?"), VI_SUCCESS);
    EXPECT_EQ(raw.Received(5), "*IDN?") << "nothing added";
    Close(s);
    ViSession none = 0;
    // Port 0 can be parsed but names no port to connect to: the resource is not found, and the
    // name is not called invalid.
    EXPECT_EQ(Open(rm, "TCPIP::127.0.0.1::0::SOCKET", VI_NO_LOCK, 0, &none), VI_ERROR_RSRC_NFOUND);
}

TEST_F(VisaLinksTest, CompletionCodes)
{
    CPeer peer;
    const ViSession vi = OpenOn(peer.Resource());
    ASSERT_TRUE(peer.Accept());
    // Count reached, with the rest kept for the next read.
    peer.Send("ABCDEF");
    // Six bytes are there: the first read takes four, and the second gets the two left over
    // without the peer sending again.
    EXPECT_EQ(ReadOf(vi, 4), std::make_pair(VI_SUCCESS_MAX_CNT, std::string("ABCD")));
    EXPECT_EQ(ReadOf(vi, 2), std::make_pair(VI_SUCCESS_MAX_CNT, std::string("EF")));
    // Termination character enabled: ends after it.
    ASSERT_EQ(SetAttribute(vi, VI_ATTR_TERMCHAR, '\r'), VI_SUCCESS);
    ASSERT_EQ(SetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
    peer.Send("1\n\rXY");
    // The character is '\r', so the '\n' before it does not end the read. Three of the five bytes
    // are given and "XY" waits for the next read.
    EXPECT_EQ(ReadOf(vi, 100), std::make_pair(VI_SUCCESS_TERM_CHAR, std::string("1\n\r")));
    // Time-out: the bytes that came are given with the error.
    EXPECT_EQ(ReadOf(vi, 100), std::make_pair(VI_ERROR_TMO, std::string("XY")));
    // Bytes handed out with a time-out are used up: a second read does not give them again.
    EXPECT_EQ(ReadOf(vi, 100), std::make_pair(VI_ERROR_TMO, std::string()));
    // Peer closed.
    peer.Hang();
    EXPECT_EQ(ReadOf(vi, 100).first, VI_ERROR_CONN_LOST);
    Close(vi);
}

// Once a read has found the peer's close, the session's writes and reads fail at once,
// whatever the peer does after (here it still takes bytes, as a socket closed an instant ago
// does until its reset comes).
TEST_F(VisaLinksTest, APeersCloseFailsEveryLaterCallOfTheSession)
{
    CPeer peer;
    const ViSession vi = OpenOn(peer.Resource());
    ASSERT_TRUE(peer.Accept());
    ASSERT_EQ(WriteOf(vi, "*IDN?\n"), VI_SUCCESS);
    EXPECT_EQ(peer.Received(6), "*IDN?\n");
    peer.EndSending();
    EXPECT_EQ(ReadOf(vi, 100).first, VI_ERROR_CONN_LOST);
    // The peer's receiving side is still open and would take these bytes, so the error has to come
    // from what the session remembers of the read before.
    EXPECT_EQ(WriteOf(vi, "*IDN?\n"), VI_ERROR_CONN_LOST);
    EXPECT_EQ(ReadOf(vi, 100).first, VI_ERROR_CONN_LOST) << "not the time-out";
    peer.Hang();
    Close(vi);
}

TEST_F(VisaLinksTest, SerialPortOnAPseudoTerminal)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    char slave[128] = {};
    // The path of the other end, which stands in the remap as the device of ASRL7. The session
    // opens that end while the test plays the instrument on master.
    ASSERT_EQ(::ptsname_r(master, slave, sizeof slave), 0);
    // On Linux the settings reached through the master are those of the slave. Raw mode turns off
    // echo and the translation of '\r' and '\n', which would otherwise change the bytes compared
    // below.
    termios raw{};
    ::tcgetattr(master, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(master, TCSANOW, &raw);
    UseRemap(std::string("ASRL7::INSTR = ") + slave + "\n");

    // Opened by its short name; the remap line and the later opens say "ASRL7::INSTR", and both
    // have to mean the same port and the same lock.
    const ViSession vi = OpenOn("ASRL7", VI_EXCLUSIVE_LOCK);
    struct Set {
        ViAttr attr;
        ViAttrState value;
    } sets[] = {
        {VI_ATTR_ASRL_DATA_BITS, 8},          {VI_ATTR_ASRL_PARITY, VI_ASRL_PAR_NONE},
        {VI_ATTR_ASRL_STOP_BITS, VI_ASRL_STOP_ONE}, {VI_ATTR_ASRL_FLOW_CNTRL, VI_ASRL_FLOW_RTS_CTS},
        {VI_ATTR_TERMCHAR, 13},               {VI_ATTR_ASRL_END_IN, VI_ASRL_END_TERMCHAR},
        {VI_ATTR_ASRL_BAUD, 921600},
    };
    for (const Set& s : sets)
        ASSERT_EQ(SetAttribute(vi, s.attr, s.value), VI_SUCCESS) << std::hex << s.attr;
    // A rate the port cannot have is refused, and the rate set before must stay: the terminal is
    // checked for 921600 right after.
    EXPECT_EQ(SetAttribute(vi, VI_ATTR_ASRL_BAUD, 123), VI_ERROR_NSUP_ATTR_STATE);
    EXPECT_EQ(SetBuf(vi, VI_IO_IN_BUF, 1000000), VI_SUCCESS);
    // The line as the terminal has it: 921600 baud, 8N1, RTS/CTS, raw.
    termios t{};
    ASSERT_EQ(::tcgetattr(master, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B921600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_lflag & ICANON, 0u);

    ASSERT_EQ(WriteOf(vi, "ZC:USED?\r"), VI_SUCCESS);
    char got[16] = {};
    // The bytes may come in parts, so up to 100 polls of 20 ms gather all 9. The buffer starts
    // zeroed and each read leaves its last byte alone, so strlen is the count so far and the text
    // stays terminated.
    for (int i = 0; i < 100 && std::strlen(got) < 9; ++i) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20) == 1)
            ::read(master, got + std::strlen(got), sizeof got - 1 - std::strlen(got));
    }
    EXPECT_STREQ(got, "ZC:USED?\r");
    // End of input on the termination character: VI_SUCCESS; with the character enabled as
    // well: VI_SUCCESS_TERM_CHAR; suppression makes it wait for the count.
    ASSERT_EQ(::write(master, "0\n\r1\n\r", 6), 6);
    // Both replies were written at once; the first read stops after its '\r', three bytes in, and
    // leaves the second reply for the next read.
    EXPECT_EQ(ReadOf(vi, 100), std::make_pair(VI_SUCCESS, std::string("0\n\r")));
    ASSERT_EQ(SetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);
    EXPECT_EQ(ReadOf(vi, 100), std::make_pair(VI_SUCCESS_TERM_CHAR, std::string("1\n\r")));
    // Off again, so that the reads below show what suppression does to the end of input alone.
    ASSERT_EQ(SetAttribute(vi, VI_ATTR_TERMCHAR_EN, VI_FALSE), VI_SUCCESS);
    ASSERT_EQ(SetAttribute(vi, VI_ATTR_SUPPRESS_END_EN, VI_TRUE), VI_SUCCESS);
    ASSERT_EQ(::write(master, "#3\r56", 5), 5);
    // The '\r' stands third of five bytes and would have ended the read without suppression; now
    // all five come and the count ends it.
    EXPECT_EQ(ReadOf(vi, 5), std::make_pair(VI_SUCCESS_MAX_CNT, std::string("#3\r56")));
    EXPECT_EQ(ReadOf(vi, 5).first, VI_ERROR_TMO);
    // A discard drops what came and was not read.
    ASSERT_EQ(::write(master, "stale", 5), 5);
    // Gives the bytes time to reach the slave's side: a discard can drop only what has arrived,
    // and late bytes would turn up in the read below.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(Flush(vi, VI_WRITE_BUF | VI_READ_BUF_DISCARD | VI_IO_IN_BUF_DISCARD), VI_SUCCESS);
    EXPECT_EQ(ReadOf(vi, 5), std::make_pair(VI_ERROR_TMO, std::string()));
    // A mask that names no buffer is an error, not a flush of nothing.
    EXPECT_EQ(Flush(vi, 0), VI_ERROR_INV_MASK);
    EXPECT_EQ(SetBuf(vi, 0x100, 10), VI_ERROR_INV_MASK);

    // Held exclusively: a second exclusive open is refused, a plain one may not talk.
    ViSession second = 0;
    EXPECT_EQ(Open(rm, "ASRL7::INSTR", VI_EXCLUSIVE_LOCK, 0, &second), VI_ERROR_RSRC_LOCKED);
    ASSERT_EQ(Open(rm, "ASRL7::INSTR", VI_NO_LOCK, 0, &second), VI_SUCCESS);
    // The open without a lock succeeded, so the refusal comes with the first transfer and not
    // before.
    EXPECT_EQ(WriteOf(second, "x"), VI_ERROR_RSRC_LOCKED);
    Close(vi);
    EXPECT_EQ(WriteOf(second, "x"), VI_SUCCESS) << "the lock goes with its session";
    Close(second);
    // The line went away.
    const ViSession again = OpenOn("ASRL7");
    ::close(master);
    // Closing the master hangs up the slave: the read must report the lost line and not wait out
    // its time.
    EXPECT_EQ(ReadOf(again, 5).first, VI_ERROR_CONN_LOST);
    Close(again);
}

TEST_F(VisaLinksTest, RawUsbThroughTheBackend)
{
    CFakeUsb usb;
    // Installed after SetUp opened the resource manager; the finds below have to see it all the
    // same.
    SetUsbRawBackend(&usb);
    ViFindList list = 0;
    ViUInt32 count = 0;
    char desc[VI_FIND_BUFLEN] = {};
    ASSERT_EQ(FindRsrc(rm, "USB?*RAW{VI_ATTR_MANF_ID == 0x2177 && VI_ATTR_MODEL_CODE == 0x1003}", &list, &count, desc),
              VI_SUCCESS);
    EXPECT_EQ(count, 1u);
    // The name is given with the board number, while the opens below also use "USB::" without one.
    EXPECT_STREQ(desc, "USB0::0x2177::0x1003::SN42::RAW");
    Close(list);
    EXPECT_EQ(FindRsrc(rm, "USB?*INSTR", nullptr, &count, desc), VI_ERROR_RSRC_NFOUND);
    EXPECT_EQ(FindRsrc(rm, "ASRL?*", nullptr, &count, desc), VI_ERROR_RSRC_NFOUND);
    // A raw device is listed only for an expression that names its vendor and model code.
    struct Case {
        const char* expr;
        ViStatus status;
    } cases[] = {
        {"?*RAW{VI_ATTR_MODEL_CODE == 4099 && VI_ATTR_MANF_ID == 8567}", VI_SUCCESS},
        {"USB?*{VI_ATTR_MANF_ID==0x2177&&VI_ATTR_MODEL_CODE==0x1003}", VI_SUCCESS},
        {"USB?*RAW{VI_ATTR_MANF_ID == 0x2177 && VI_ATTR_MODEL_CODE == 0x1004}", VI_ERROR_RSRC_NFOUND},
        {"USB?*RAW", VI_ERROR_RSRC_NFOUND},
        {"?*", VI_ERROR_RSRC_NFOUND},
        {"USB?*RAW{VI_ATTR_MANF_ID==0x2177}", VI_ERROR_RSRC_NFOUND},
        {"USB?*RAW{VI_ATTR_MODEL_CODE == 4099}", VI_ERROR_RSRC_NFOUND},
        {"USB?*RAW{VI_ATTR_SERIAL == 1}", VI_ERROR_INV_EXPR},
        {"USB?*RAW{VI_ATTR_MANF_ID == 0x2177", VI_ERROR_INV_EXPR},
    };
    for (const Case& c : cases) {
        // Cleared, so that the name found by an earlier case cannot pass for this one's.
        desc[0] = '\0';
        EXPECT_EQ(FindRsrc(rm, c.expr, nullptr, &count, desc), c.status) << c.expr;
        if (c.status == VI_SUCCESS) {
            EXPECT_STREQ(desc, "USB0::0x2177::0x1003::SN42::RAW") << c.expr;
        }
    }

    const ViSession vi = OpenOn("USB::0x2177::0x1003::SN42::RAW", VI_EXCLUSIVE_LOCK);
    ASSERT_EQ(WriteOf(vi, "\r*IDN?\r"), VI_SUCCESS);
    EXPECT_EQ(usb.shared->written, "\r*IDN?\r");
    // Each bulk-in transfer is what has arrived; suppression waits for the count across them.
    usb.shared->pieces = {"OX, v2.0", "7/x/HW, SN42\n\r"};
    // The pieces have 8 and 14 bytes, 22 of the 1500 asked for. The queue running empty ends the
    // read with VI_SUCCESS, though the link itself answers with a time-out then.
    EXPECT_EQ(ReadOf(vi, 1500), std::make_pair(VI_SUCCESS, std::string("OX, v2.07/x/HW, SN42\n\r")))
        << "pieces that are there at once belong together";
    ASSERT_EQ(SetAttribute(vi, VI_ATTR_SUPPRESS_END_EN, VI_TRUE), VI_SUCCESS);
    usb.shared->pieces = {"#3", "75", "6"};
    // 2, 2 and 1 bytes make up the count of 5, so the read ends on the third piece.
    EXPECT_EQ(ReadOf(vi, 5), std::make_pair(VI_SUCCESS_MAX_CNT, std::string("#3756")));
    ViUInt32 baud = 0;
    // A USB link has no baud rate at all, so the attribute is refused; the serial test's rate of
    // 123 gets the code for a bad value instead.
    EXPECT_EQ(SetAttribute(vi, VI_ATTR_ASRL_BAUD, 921600), VI_ERROR_NSUP_ATTR);
    EXPECT_EQ(GetAttribute(vi, VI_ATTR_ASRL_BAUD, &baud), VI_ERROR_NSUP_ATTR);
    ViSession rmOf = 0;
    ASSERT_EQ(GetAttribute(vi, VI_ATTR_RM_SESSION, &rmOf), VI_SUCCESS);
    EXPECT_EQ(rmOf, rm);

    ViSession other = 0;
    // The lock belongs to the device and not to the spelling: it was taken under "USB::" and holds
    // for "USB0::".
    EXPECT_EQ(Open(rm, "USB0::0x2177::0x1003::SN42::RAW", VI_EXCLUSIVE_LOCK, 0, &other), VI_ERROR_RSRC_LOCKED);
    EXPECT_EQ(Open(rm, "USB::0x2177::0x1003::SN99::RAW", VI_NO_LOCK, 0, &other), VI_ERROR_RSRC_NFOUND);
    // The device is locked at this point, yet the code is the one for the mode: a bad access mode
    // is reported first.
    EXPECT_EQ(Open(rm, "USB::0x2177::0x1003::SN42::RAW", 0x40, 0, &other), VI_ERROR_INV_ACC_MODE);
    // Closing the resource manager ends its sessions and their locks.
    Close(rm);
    // Stored in rm again, so that TearDown closes a manager that is open.
    ASSERT_EQ(OpenDefaultRM(&rm), VI_SUCCESS);
    // The test did not close vi, so this exclusive open works only if its lock went with the
    // manager.
    const ViSession reopened = OpenOn("USB::0x2177::0x1003::SN42::RAW", VI_EXCLUSIVE_LOCK);
    EXPECT_NE(reopened, 0u);
}

TEST_F(VisaLinksTest, RemapGivesSerialDevices)
{
    const Remap r = ParseRemap("ASRL3::INSTR = /dev/ttyUSB0\nASRL4::INSTR = relative/tty\n");
    // The second line is dropped since its device is not an absolute path.
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].device, "/dev/ttyUSB0");
    // ASRL numbers start at 1 and the system's ports at 0, so ASRL1 is ttyS0.
    EXPECT_EQ(DefaultSerialDevice(1), "/dev/ttyS0");
    ViSession vi = 0;
    // Neither a number nor a path follows ASRL, so the name is invalid; the next one names a path
    // and fails only because no such device is there.
    EXPECT_EQ(Open(rm, "ASRL::INSTR", 0, 0, &vi), VI_ERROR_INV_RSRC_NAME);
    EXPECT_EQ(Open(rm, "ASRL/nonexistent/tty::INSTR", 0, 0, &vi), VI_ERROR_RSRC_NFOUND);
}

} // namespace
