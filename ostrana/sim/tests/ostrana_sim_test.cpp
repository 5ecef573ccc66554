// The simulated box as a program would meet it: framing on the command port, scripted and
// silent answers, the transcript, the curve port, the serial bridge and the program itself.
#include <gtest/gtest.h>

#include "ostrana_sim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

using namespace ostranasim;

namespace {

// Upper bound on a read, not a fixed delay: ReadBytes returns once it has its bytes. Tests that
// expect silence pass 200 instead, since they must sit out the whole wait.
constexpr int kWaitMs = 2000;

// Returns a connected loopback socket that the caller must close, or -1 when the connection is
// refused.
int Connect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until want bytes came or the wait ran out.
std::string ReadBytes(int fd, size_t want, int waitMs = kWaitMs)
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // Polling in 20 ms slices gets the deadline checked even when nothing arrives. One read may
    // take up to 4096 bytes, so the result can be longer than want, or shorter after a timeout or
    // a closed connection.
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) != 1)
            continue;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, size_t(n));
    }
    return got;
}

// The want count must cover the whole answer: bytes left unread would turn up at the front of the
// next answer on the same connection.
std::string Ask(int fd, const std::string& bytes, size_t want, int waitMs = kWaitMs)
{
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    return ReadBytes(fd, want, waitMs);
}

} // namespace

TEST(OstranaSim, CommandPortAnswersWithItsFramingAndKeepsTheTranscript)
{
    InstrumentSettings s;
    s.model = "OX5042";
    s.version = "1.9";
    // Read back below in decimal: 0x20 is answered as 32.
    s.options = 0x20;
    s.wifiActive = true;
    COstranaSim sim(s);
    ASSERT_TRUE(sim.Start());
    const int fd = Connect(sim.CommandPort().Port());
    ASSERT_GE(fd, 0);
    const std::string idn = "OX5042, v1.9/2014-02-27/HW3, OX0001234\n\r";
    // An empty command (the leading carriage return) gets nothing.
    EXPECT_EQ(Ask(fd, "\r*IDN?\r", idn.size()), idn);
    // The cases share one connection and run in order. In the second, two commands go out in one
    // write and only the query answers, hence three bytes; the flag it sets is checked again after
    // the loop.
    struct Case {
        const char* command;
        const char* answer;
    } cases[] = {
        {"ZC:USED?\r", "0\n\r"},
        {"ZC:USED 1\rZC:USED?\r", "1\n\r"},
        {":ZC:CAL:HARD?\r", "32\n\r"},
        {":SYST:COMM:WIFI?\r", "1\n\r"},
        {"*OPC?\r", "1\n\r"},
        {"FORM:DATA INT;DINT OFF\r*OPC?\r", "1\n\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Ask(fd, c.command, std::strlen(c.answer)), c.answer) << c.command;
    EXPECT_TRUE(sim.Instrument().Used());

    // The block is '#', the digit 3 for three length digits, "756", 756 data bytes and the closing
    // "\n\r", 763 bytes in all.
    const std::string block = Ask(fd, "DISP:TRAC:PERS:COLOR?\r", 5 + 756 + 2);
    ASSERT_EQ(block.size(), 5u + 756 + 2);
    EXPECT_EQ(block.substr(0, 5), "#3756");
    EXPECT_EQ(block.substr(5, 756), CInstrument::DefaultColours());
    EXPECT_EQ(block.substr(761), "\n\r");

    // The two settings answer nothing, so the reply to *OPC? shows they have been handled before
    // the test reads the instrument directly.
    Ask(fd, ":SYST:DATE 2026,12,17\r:SYST:TIME 9,5,0\r*OPC?\r", 3);
    EXPECT_EQ(sim.Instrument().Date(), "2026,12,17");
    EXPECT_EQ(sim.Instrument().Time(), "9,5,0");
    // The raw bytes are kept, including the empty command's carriage return; the 17th character is
    // the start of "ZC:USED 1".
    const std::string transcript = sim.Instrument().Transcript();
    EXPECT_EQ(transcript.substr(0, 17), "\r*IDN?\rZC:USED?\rZ");
    EXPECT_EQ(sim.CommandPort().Transcript(), transcript);
    ::close(fd);
}

TEST(OstranaSim, ScriptedSilentAndMalformedAnswers)
{
    COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    // Scripted text goes out as given, without "\n\r", and an empty script means no answer.
    sim.Instrument().Script("*IDN?", "garbage without commas");
    sim.Instrument().Script("ZC:USED?", "");
    sim.Instrument().Script("DISP:TRAC:PERS:COLOR?", "#9");
    const int fd = Connect(sim.CommandPort().Port());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Ask(fd, "*IDN?\r", 22), "garbage without commas");
    EXPECT_EQ(Ask(fd, "ZC:USED?\r", 1, 200), "") << "silence";
    EXPECT_EQ(Ask(fd, "DISP:TRAC:PERS:COLOR?\r", 2), "#9");
    EXPECT_EQ(Ask(fd, "UNKNOWN:CMD\r", 1, 200), "");
    // Commands that got no answer are listed too, without their carriage returns.
    EXPECT_EQ(sim.Instrument().Commands(),
              (std::vector<std::string>{"*IDN?", "ZC:USED?", "DISP:TRAC:PERS:COLOR?", "UNKNOWN:CMD"}));
    ::close(fd);
}

TEST(OstranaSim, CurvePortAcceptsAndKeepsWhatItReceives)
{
    COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    const int fd = Connect(sim.CurvePort().Port());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "GET /courbe", 11), 11);
    // The write can return before the simulator has read the bytes, so this waits up to about a
    // second for all 11.
    for (int i = 0; i < 100 && sim.CurvePort().Transcript().size() < 11; ++i)
        ::usleep(10000);
    EXPECT_EQ(sim.CurvePort().Transcript(), "GET /courbe");
    EXPECT_EQ(sim.CurvePort().Connections(), 1);
    EXPECT_TRUE(sim.Instrument().Transcript().empty()) << "the curve port is not the command port";
    ::close(fd);
    // Without a curve port nothing listens there.
    COstranaSim commandOnly;
    ASSERT_TRUE(commandOnly.Start(0, -1));
    EXPECT_EQ(commandOnly.CurvePort().Port(), 0);
}

TEST(OstranaSim, SerialBridgeAnswersOnThePseudoTerminal)
{
    CInstrument instrument;
    // Declared after the instrument it is given, so it is destroyed first.
    CSerialBridge bridge(instrument);
    ASSERT_TRUE(bridge.Start());
    const int fd = ::open(bridge.Device().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Raw mode stops the terminal from echoing answers back to the bridge, holding input until a
    // line ends, or turning "\r" into "\n".
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    ::cfmakeraw(&t);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
    EXPECT_EQ(Ask(fd, "ZC:USED?\r", 3), "0\n\r");
    ::close(fd);
}

TEST(OstranaSim, ProgramPrintsWhereItListensAndAnswers)
{
    // Its standard input closes after two seconds, which ends it.
    FILE* p = ::popen("sleep 2 | " OSTRANA_SIM_PROGRAM " --model OXPROG --options 2 2>&1", "r");
    ASSERT_TRUE(p);
    char line[128] = {};
    ASSERT_TRUE(std::fgets(line, sizeof line, p));
    int port = 0;
    ASSERT_EQ(std::sscanf(line, "command 127.0.0.1:%d", &port), 1) << line;
    const int fd = Connect(port);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Ask(fd, ":ZC:CAL:HARD?\r", 3), "2\n\r");
    ::close(fd);
    // Waits for the pipeline to end; its status is that of the last command, so 0 means the
    // program itself exited normally.
    EXPECT_EQ(::pclose(p), 0);
}
