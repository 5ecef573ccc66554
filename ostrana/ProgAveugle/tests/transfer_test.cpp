// Block transfers, the file list, the channel record and the flash steps against the
// simulated box, with the link calls traced: "w:<bytes>", "r:<count>", "t:<ms>", "s:<0|1>".
#include <gtest/gtest.h>

#include "ostrana_sim.h"

#include "ostrana/commandes.h"
#include "ostrana/communication.h"
#include "ostrana/prog_aveugle.h"

#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <iterator>
#include <string>
#include <vector>

#include "ordinary_user.h"

using namespace ostrana;
namespace fs = std::filesystem;

namespace {

// The factor is odd, so any 256 bytes in a row hold each byte value once. The seed shifts the
// pattern and makes contents distinguishable.
std::string Bytes(std::size_t n, int seed)
{
    std::string b(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        b[i] = char((i * 131 + std::size_t(seed)) & 0xFF);  // carries "\r", "\n", "#" and zeros
    return b;
}

// Highest byte first, the order in which LectureTrace puts a word together: 0x00012345 becomes 00
// 01 23 45.
std::string Big32(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Runs the operations over a real socket to the simulated instrument, with tracing hooks that pass
// each call on to plat::visa. The link stays a TCP socket in all the tests: dialUsb and version
// change just the branch the operations choose, not the transport.
class TransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number and the test name keep runs that go on side by side out of each
        // other's folder.
        dir = fs::temp_directory_path() / ("ostrana_transfer_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        remap = dir / "remap";
        // The events and attributes still show the unscaled time-outs, so tests compare with the
        // values the operations ask for.
        std::ofstream(remap) << "timeout-scale = 0.1\n";
        setenv(plat::visa::kRemapVariable, remap.c_str(), 1);
        ASSERT_TRUE(sim.Start());
        ASSERT_EQ(plat::visa::OpenDefaultRM(&rm), VI_SUCCESS);
        const std::string name = "TCPIP0::127.0.0.1::" + std::to_string(sim.CommandPort().Port()) + "::SOCKET";
        ASSERT_EQ(plat::visa::Open(rm, name.c_str(), VI_NO_LOCK, 0, &s), VI_SUCCESS);
        // Sets the state that Run() expects after each operation, before the tracing hooks are in
        // place, so it leaves no events.
        plat::visa::SetAttribute(s, VI_ATTR_TMO_VALUE, kTransferTimeoutNormal);
        plat::visa::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
        CommandIo io;
        io.write = [this](ViSession v, const ViByte* b, ViUInt32 n, ViUInt32* done) {
            // Recorded before the write, so an attempt that fails shows up as well. The length is
            // given, as the payload may contain zeros.
            events.push_back("w:" + std::string(reinterpret_cast<const char*>(b), n));
            return plat::visa::Write(v, b, n, done);
        };
        io.read = [this](ViSession v, ViByte* b, ViUInt32 n, ViUInt32* done) {
            events.push_back("r:" + std::to_string(n));
            return plat::visa::Read(v, b, n, done);
        };
        io.setAttribute = [this](ViObject v, ViAttr a, ViAttrState value) {
            if (a == VI_ATTR_TMO_VALUE)
                events.push_back("t:" + std::to_string(value));
            else if (a == VI_ATTR_SUPPRESS_END_EN)
                events.push_back("s:" + std::to_string(value));
            // Attributes other than the two traced ones pass through without an event.
            return plat::visa::SetAttribute(v, a, value);
        };
        // The earlier hooks are kept for TearDown(): the new ones capture this and must not stay
        // installed once the fixture is gone.
        previousIo = SetCommandIo(io);
        // Pop-ups are collected as "title / text", so a test can check which messages an operation
        // raised.
        previousMessages = cvi::SetMessageHandler(
            [this](const std::string& t, const std::string& m) { messages.push_back(t + " / " + m); });
        ResetTransferState();
        // Pointing at members lets a test switch the link kind or the firmware with a plain
        // assignment.
        TransferState().DialUSB = &dialUsb;
        TransferState().VersionLogiciel = &version;
    }
    void TearDown() override
    {
        SetCommandIo(previousIo);
        cvi::SetMessageHandler(previousMessages);
        // The state points into this fixture, or into a link local to the test, and would be left
        // dangling.
        ResetTransferState();
        plat::visa::Close(s);
        plat::visa::Close(rm);
        unsetenv(plat::visa::kRemapVariable);
        fs::remove_all(dir);
    }

    // Runs one operation; checks that it leaves the time-out at 3000 ms and end suppression off.
    int Run(const std::function<int(ViSession)>& op)
    {
        // Writes() and Attributes() therefore describe the last operation alone. The messages are
        // not cleared here and add up over a test.
        events.clear();
        sim.Instrument().ClearTranscript();
        const int r = op(s);
        // The starting values are the wrong ones on purpose: if the attributes could not be read,
        // the checks below would fail.
        ViUInt32 tmo = 0;
        ViBoolean suppress = VI_TRUE;
        plat::visa::GetAttribute(s, VI_ATTR_TMO_VALUE, &tmo);
        plat::visa::GetAttribute(s, VI_ATTR_SUPPRESS_END_EN, &suppress);
        EXPECT_EQ(tmo, kTransferTimeoutNormal) << "the time-out goes back to 3000 ms";
        EXPECT_EQ(suppress, VI_FALSE) << "end suppression ends off";
        return r;
    }
    // Gives the payload of each write in order, without the "w:" mark, so element 0 is the first
    // command sent.
    std::vector<std::string> Writes() const
    {
        std::vector<std::string> w;
        for (const std::string& e : events)
            if (e.rfind("w:", 0) == 0)
                w.push_back(e.substr(2));
        return w;
    }
    // Keeps time-out and suppression changes in one sequence, so their order relative to each
    // other can be checked.
    std::vector<std::string> Attributes() const
    {
        std::vector<std::string> a;
        for (const std::string& e : events)
            if (e[0] == 't' || e[0] == 's')
                a.push_back(e);
        return a;
    }
    // Hands the simulator's store to f and passes on what f returns, which lets a test both change
    // and inspect the instrument.
    template <class F>
    auto Store(F f)
    {
        return sim.Instrument().WithStore(f);
    }
    // Goes round the link: no command is sent and no event is recorded.
    void PutOnInstrument(const std::string& name, const std::string& content)
    {
        Store([&](ostranasim::SimulatedStore& st) { st.files[name] = content; });
    }
    bool OnInstrument(const std::string& name)
    {
        return Store([&](ostranasim::SimulatedStore& st) { return st.files.count(name) == 1; });
    }
    // The link still answers in step after an operation.
    void ExpectLinkInStep()
    {
        // Bytes left over from an earlier transfer would stand at the front of this answer and
        // spoil the comparison. The direct calls to plat::visa keep the exchange out of the
        // events.
        const std::string idn = "*IDN?\r";
        plat::visa::Write(s, reinterpret_cast<const ViByte*>(idn.data()), ViUInt32(idn.size()), nullptr);
        char answer[256] = {};
        ViUInt32 n = 0;
        plat::visa::Read(s, reinterpret_cast<ViByte*>(answer), sizeof answer - 1, &n);
        EXPECT_EQ(std::string(answer, n), ostranasim::CInstrument::IdentityText({}) + "\n\r");
    }
    // A missing file reads as an empty string, so tests check for existence separately where that
    // matters.
    static std::string ReadPc(const fs::path& p)
    {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    fs::path dir, remap;
    ostranasim::COstranaSim sim;
    ViSession rm = 0, s = 0;
    std::vector<std::string> events;
    std::vector<std::string> messages;
    CommandIo previousIo;
    cvi::MessageHandler previousMessages;
    // The defaults stand for a network link; with dialUsb set to 1, version 2.07 takes the USB
    // path for firmware from 2.0 on.
    int dialUsb = 0;
    double version = 2.07;
    // Stands in for real waiting and keeps count of the delays. It is declared before scopedClock,
    // which refers to it and is destroyed first.
    cvi::FakeClock clock;
    cvi::ScopedClock scopedClock{clock};
};

} // namespace

TEST_F(TransferTest, SendsAFileAsTheTemporaryFileAndChecksTheErrorQuery)
{
    // 44044 has five digits, which gives the "#544044" expected below.
    const std::string content = Bytes(44044, 1);
    const fs::path pc = dir / "REF1.PER";
    std::ofstream(pc, std::ios::binary) << content;

    EXPECT_EQ(Run([&](ViSession v) { return EnvoyerFichier(v, pc.string()); }), 0);
    const std::vector<std::string> w = Writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], "*CLS\r");
    // Header, data and error query must arrive as a single write, with the data unchanged although
    // it contains "\r" and "\n".
    EXPECT_EQ(w[1], "MMEM:DATA \"TEMP_FILE.PER\",#544044" + content + "\r*wai\rsyst:err?\r");
    // The long time-out covers the sending and the wait for the answer, and is then put back.
    EXPECT_EQ(Attributes(), (std::vector<std::string>{"t:45000", "t:3000"}));
    Store([&](ostranasim::SimulatedStore& st) { EXPECT_EQ(st.files.at("TEMP_FILE.PER"), content); });

    // The transfer itself goes through; the instrument's answer alone turns the result into 1.
    Store([](ostranasim::SimulatedStore& st) { st.injectedError = "-200,Execution error"; });
    EXPECT_EQ(Run([&](ViSession v) { return EnvoyerFichier(v, pc.string()); }), 1);
    // The missing file is noticed before "*CLS", which is why no event at all is expected.
    EXPECT_EQ(Run([&](ViSession v) { return EnvoyerFichier(v, (dir / "none.TRC").string()); }), 1);
    EXPECT_TRUE(events.empty()) << "a file that cannot be read sends nothing";
}

TEST_F(TransferTest, StoreAndLoadSucceedOnlyOnNoError)
{
    // Channel 1 becomes "INT2", and of the whole path just the extension reaches the instrument.
    EXPECT_EQ(Run([](ViSession v) { return SauverTrace(v, "/x/Traces/a.TRC", 1); }), 0);
    EXPECT_EQ(Writes(), (std::vector<std::string>{":MMEM:STOR:TRAC INT2,\"TEMP_FILE.TRC\"\r*wai\rsyst:err?\r"}));
    EXPECT_EQ(Attributes(), (std::vector<std::string>{"t:30000", "t:3000"}));
    EXPECT_TRUE(OnInstrument("TEMP_FILE.TRC"));

    // Loads the temporary file that the store above left; index 2 is "TRACE3" in the command and
    // element 2 in the simulator.
    EXPECT_EQ(Run([](ViSession v) { return ChargerTrace(v, "/x/Traces/a.TRC", 2); }), 0);
    EXPECT_EQ(Writes(), (std::vector<std::string>{":MMEM:LOAD:TRAC TRACE3,\"TEMP_FILE.TRC\"\r*wai\rsyst:err?\r"}));
    EXPECT_EQ(Attributes(), (std::vector<std::string>{"t:60000", "t:3000"}));
    Store([](ostranasim::SimulatedStore& st) { EXPECT_EQ(st.loadedTrace[2].size(), 200034u); });

    // The instrument's own refusal (no such file to load), another error text, a short answer.
    EXPECT_EQ(Run([](ViSession v) { return ChargerTrace(v, "/x/b.REC", 0); }), 1);
    sim.Instrument().Script("syst:err?", "-222,Data out of range\n\r");
    EXPECT_EQ(Run([](ViSession v) { return SauverTrace(v, "/x/a.TRC", 0); }), 1);
    // "0,No err" with its "\n\r" is 10 bytes long.
    sim.Instrument().Script("syst:err?", "0,No err\n\r");
    EXPECT_EQ(Run([](ViSession v) { return SauverTrace(v, "/x/a.TRC", 0); }), 1) << "fewer than 12 bytes";
    // This answer has exactly 12 bytes and so passes the length test; the letter case alone makes
    // it fail.
    sim.Instrument().Script("syst:err?", "0,NO ERROR\n\r");
    EXPECT_EQ(Run([](ViSession v) { return SauverTrace(v, "/x/a.TRC", 0); }), 1) << "case matters";
}

TEST_F(TransferTest, FetchesWholeBlocksIntoPcFiles)
{
    const std::string content = Bytes(804136, 2);
    PutOnInstrument("F12.REC", content);
    const fs::path pc = dir / "F12.REC";
    // The result is the status of the last read, which may be a positive success code, so the test
    // asks for 0 or above.
    EXPECT_GE(Run([&](ViSession v) { return RecevoirFichier(v, pc.string(), 0); }), 0);
    EXPECT_EQ(Writes(), (std::vector<std::string>{":MMEM:DATA? \"F12.REC\"\r"}));
    EXPECT_EQ(ReadPc(pc), content);

    PutOnInstrument("TEMP_FILE.TRC", content.substr(0, 200034));
    // With temporary set, the PC name gives the extension of the instrument's file and remains the
    // place where the data is written.
    EXPECT_GE(Run([&](ViSession v) { return RecevoirFichier(v, (dir / "mine.TRC").string(), 1); }), 0);
    EXPECT_EQ(Writes(), (std::vector<std::string>{":MMEM:DATA? \"TEMP_FILE.TRC\"\r"}));
    EXPECT_EQ(ReadPc(dir / "mine.TRC"), content.substr(0, 200034));

    // The smallest capacity that works: 200034 bytes of data and the two end bytes.
    std::vector<char> buffer(200036);
    std::size_t length = 0;
    EXPECT_GE(Run([&](ViSession v) {
                  return RecevoirFichierBuff(v, "TEMP_FILE.TRC", buffer.data(), buffer.size(), &length);
              }),
              0);
    // The length leaves out the "\n\r" that the buffer does hold.
    EXPECT_EQ(length, 200034u);
    EXPECT_EQ(std::string(buffer.data(), 200036), content.substr(0, 200034) + "\n\r");
    EXPECT_TRUE(messages.empty());
}

TEST_F(TransferTest, BrokenFetchesWriteNoPcFileAndLeaveTheLinkInStep)
{
    PutOnInstrument("A.TRC", Bytes(200034, 3));
    // Cut short: the remainder never comes.
    Store([](ostranasim::SimulatedStore& st) { st.cutBlocksAt = 100000; });
    // Any negative value will do, because a failed read passes its own VISA status on.
    EXPECT_LT(Run([&](ViSession v) { return RecevoirFichier(v, (dir / "A.TRC").string(), 0); }), 0);
    EXPECT_FALSE(fs::exists(dir / "A.TRC"));
    // Whole blocks are sent again from here on; the fetches further down need them.
    Store([](ostranasim::SimulatedStore& st) { st.cutBlocksAt = -1; });
    // Not on the instrument: no block at all.
    EXPECT_LT(Run([&](ViSession v) { return RecevoirFichier(v, (dir / "B.TRC").string(), 0); }), 0);
    EXPECT_FALSE(fs::exists(dir / "B.TRC"));

    // A block larger than the 1000000-byte buffer is refused and drained.
    const std::string huge = Bytes(1000000, 4);
    PutOnInstrument("HUGE.REC", huge);
    // 1000000 bytes of data leave no room for the two end bytes.
    EXPECT_EQ(Run([&](ViSession v) { return RecevoirFichier(v, (dir / "HUGE.REC").string(), 0); }), -1);
    EXPECT_FALSE(fs::exists(dir / "HUGE.REC"));
    // Passes only if the refused block was taken off the link completely.
    ExpectLinkInStep();
    // The largest size that is accepted: 999998 + 2 fills the buffer exactly.
    PutOnInstrument("OK.REC", Bytes(999998, 4));
    EXPECT_GE(Run([&](ViSession v) { return RecevoirFichier(v, (dir / "OK.REC").string(), 0); }), 0)
        << "999998 data bytes still fit";
    EXPECT_EQ(fs::file_size(dir / "OK.REC"), 999998u);

    // The caller's capacity bounds RecevoirFichierBuff the same way.
    std::vector<char> buffer(200035, 'x');
    // The capacity of 200035 is one byte less than the 200034 + 2 needed.
    EXPECT_EQ(Run([&](ViSession v) { return RecevoirFichierBuff(v, "A.TRC", buffer.data(), buffer.size()); }), -1);
    EXPECT_EQ(buffer, std::vector<char>(200035, 'x')) << "nothing written into a buffer too small";
    ExpectLinkInStep();

    // A header without a digit count.
    sim.Instrument().Script(":MMEM:DATA? \"C.TRC\"", "#x12\n\r");
    // "x" is not a digit from 1 to 9. The header read takes "#x", and the drain has to remove the
    // remaining "12\n\r".
    EXPECT_EQ(Run([&](ViSession v) { return RecevoirFichier(v, (dir / "C.TRC").string(), 0); }), -1);
    ExpectLinkInStep();

    // A PC file that cannot be created: its message, and a result that says so.
    EXPECT_EQ(Run([&](ViSession v) { return RecevoirFichier(v, (dir / "no" / "A.TRC").string(), 0); }),
              kPcFileNotWritten);
    // Exactly one message over the whole test: the broken and refused fetches above raised none.
    EXPECT_EQ(messages, (std::vector<std::string>{"FILE ERROR / Cannot create the file."}));
}

// A fetched file that cannot be written beside an older PC file of the same name: the message,
// and the older file stays as it was, whether it may not be written (read-only, the fetch run by
// an ordinary user) or the write fails on the way (the file size limit of the process).
TEST_F(TransferTest, AFetchThatCannotBeWrittenKeepsTheOlderPcFile)
{
    const std::string older = "the older trace";
    PutOnInstrument("A.TRC", Bytes(200034, 5));
    const fs::path pc = dir / "A.TRC";
    std::ofstream(pc, std::ios::binary) << older;
    // The ordinary user must be able to enter the folder that the test created.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    // The folder belongs to the user too, so a new file could be made beside the old one; the mode
    // of A.TRC is what has to stop the fetch.
    ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(dir.string()));
    ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(pc.string()));
    ASSERT_EQ(::chmod(pc.c_str(), 0444), 0);
    {
        // The change of user lasts for this block, and the checks after it run as before. Root
        // would not be held back by the read-only mode.
        velmora_test::CAsOrdinaryUser user;
        ASSERT_TRUE(user.Ok());
        EXPECT_EQ(Run([&](ViSession v) { return RecevoirFichier(v, pc.string(), 0); }), kPcFileNotWritten);
    }
    EXPECT_EQ(ReadPc(pc), older);
    EXPECT_EQ(messages, (std::vector<std::string>{"FILE ERROR / Cannot create the file."}));

    // Writable again, so that the size limit is the one remaining reason for the next failure.
    ASSERT_EQ(::chmod(pc.c_str(), 0644), 0);
    messages.clear();
    rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // By default this signal ends the process; ignored, it lets the write fail with an error that
    // the code can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Far below the 200034 bytes to be written. Just the soft limit is lowered, so it can be
    // raised again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Kept in a variable and checked after the limit is lifted, so that output of the test itself
    // is not cut.
    const int result = Run([&](ViSession v) { return RecevoirFichier(v, pc.string(), 0); });
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, kPcFileNotWritten);
    ASSERT_TRUE(fs::exists(pc));
    EXPECT_EQ(ReadPc(pc), older);
    EXPECT_EQ(messages, (std::vector<std::string>{"FILE ERROR / Cannot create the file."}));
    // The folder must hold nothing but the old file and the fixture's remap file: no half-written
    // file may stay behind.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // A directory is listed in no particular order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A.TRC", "remap"}));
    ExpectLinkInStep();
}

TEST_F(TransferTest, NamesThatWouldBreakAQuotedCommandAreNeverSent)
{
    // Each name has the forbidden character at position 1, which the SauverTrace line below takes
    // out again.
    for (const std::string name : {"a\"b.TRC", "a\rb.TRC", "a\nb.TRC"}) {
        EXPECT_EQ(Run([&](ViSession v) { return SupprimerFichier(v, "/x/" + name, 0); }), kNameRefused);
        EXPECT_EQ(Run([&](ViSession v) { return RecevoirFichier(v, (dir / name).string(), 0); }), kNameRefused);
        char buffer[64];
        EXPECT_EQ(Run([&](ViSession v) { return RecevoirFichierBuff(v, name, buffer, sizeof buffer); }), kNameRefused);
        // SauverTrace uses just the extension of the path, so the character has to be placed
        // there: "file.T", the character, "C".
        EXPECT_EQ(Run([&](ViSession v) { return SauverTrace(v, "/x/file.T" + name.substr(1, 1) + "C", 0); }), kNameRefused);
        // Looks at what the instrument received, not merely at the traced calls.
        EXPECT_TRUE(sim.Instrument().Transcript().empty());
    }
    PutOnInstrument("F1.TRC", "x");
    // The result is the status of the write, since a deletion reads no answer.
    EXPECT_EQ(Run([](ViSession v) { return SupprimerFichier(v, "/x/F1.TRC", 0); }), VI_SUCCESS);
    EXPECT_EQ(Writes(), (std::vector<std::string>{":MMEM:DEL \"F1.TRC\"\r", "*CLS\r"}));
    // Deleting waits for nothing, so this exchange stands between the command and the look into
    // the store.
    ExpectLinkInStep();
    EXPECT_FALSE(OnInstrument("F1.TRC"));
    // The dot belongs to the folder "a.b", so the temporary name gets no extension.
    EXPECT_EQ(TempName("/home/a.b/file"), "TEMP_FILE");
    EXPECT_EQ(TempName("C:\\Traces\\REF1.PER"), "TEMP_FILE.PER");
    EXPECT_EQ(FileNamePart("C:\\Traces\\F12.REC"), "F12.REC");
}

TEST_F(TransferTest, FileListFillsAtMostTheCallersEntries)
{
    // Eight files against five entries: the surplus must be left out without writing past the
    // array.
    for (int i = 0; i < 8; ++i)
        PutOnInstrument("F" + std::to_string(i) + ".TRC", "abc");
    char names[5][kFileNameEntry];
    int count = 5;
    EXPECT_GE(Run([&](ViSession v) { return ListeFichierScope(v, count, names); }), 0);
    EXPECT_EQ(Writes(), (std::vector<std::string>{":MMEM:CAT?\r"}));
    ASSERT_EQ(count, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(names[i]), "F" + std::to_string(i) + ".TRC");

    // Names the download could not fetch are passed over: longer than an entry, a folder part, a
    // quote, a control character, four characters or fewer.
    sim.Instrument().Script(":MMEM:CAT?", "7,0,ABCDEFGHIJKLMNOPQRSTUVWXY,TRC,12,../x.TRC,TRC,1,a\"b.TRC,TRC,1,"
                                          "c\nd.TRC,TRC,1,ABCD,BIN,1,a\\b.REC,REC,1,Z.REC,REC,804136\n\n\r");
    // count is input as well as output, so the capacity has to be set again before each call.
    count = 5;
    EXPECT_GE(Run([&](ViSession v) { return ListeFichierScope(v, count, names); }), 0);
    // Seven entries are announced and six refused. The refused ones use up no place, so Z.REC
    // lands in entry 0.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(names[0]), "Z.REC");
    // The first name has 20 letters, one more than is accepted; the 19-letter name in the next
    // loop still passes.
    for (const char* name : {"ABCDEFGHIJKLMNOPQRST", "../x.TRC", "a\"b.TRC", "c\nd.TRC", "c\rd.TRC", "ABCD", "a\\b.REC", "",
                             "x\x7f.TRC"})
        EXPECT_FALSE(IsDownloadableName(name)) << name;
    for (const char* name : {"Z.REC", "ABCDEFGHIJKLMNOPQRS", "F1.TRC", "A.TRC"})
        EXPECT_TRUE(IsDownloadableName(name)) << name;

    // A list that announces no files is a success with count 0, unlike the empty answer below,
    // which gives -1.
    sim.Instrument().Script(":MMEM:CAT?", "0,0,\n\n\r");
    count = 5;
    EXPECT_GE(Run([&](ViSession v) { return ListeFichierScope(v, count, names); }), 0);
    EXPECT_EQ(count, 0);

    sim.Instrument().Script(":MMEM:CAT?", "");
    count = 5;
    EXPECT_EQ(Run([&](ViSession v) { return ListeFichierScope(v, count, names); }), -1);
    EXPECT_EQ(count, 0);

    sim.Instrument().Script(":MMEM:CAT?", "9,0,A.TRC,TRC,1\n\n\r");
    count = 5;
    // Nine entries are announced and one comes. Reading goes on for the missing ones until a read
    // brings nothing, and the entry that did come is kept.
    Run([&](ViSession v) { return ListeFichierScope(v, count, names); });
    EXPECT_EQ(count, 1) << "announced entries that never came are not listed";
    EXPECT_EQ(std::string(names[0]), "A.TRC");
}

TEST_F(TransferTest, ChannelRecordSamplesAreInvertedAndDefaulted)
{
    // One element for each of the 50000 samples of a record.
    std::vector<std::int32_t> samples(50000, 0);
    EXPECT_EQ(Run([&](ViSession v) { return LectureTrace(v, 2, samples.data(), -7); }), 0);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"TRAC? INT3\r"}));
    // Element 2 holds the settings of the channel asked for as "INT3"; the expected samples are
    // computed from them.
    const ostranasim::TraceSetup box = Store([](ostranasim::SimulatedStore& s) { return s.traces[2]; });
    for (int i : {0, 1, 12345, 49999})
        EXPECT_EQ(samples[i], std::int32_t(0x100000 - (ostranasim::SimulatedStore::Sample(2, i, box) & 0xFFFFF))) << i;

    std::string record;
    // Chosen for the low 20 bits: the smallest and largest values, two zeros under different upper
    // bits, and an ordinary value, 0x12345, that becomes 0xEDCBB.
    const std::uint32_t words[] = {0x00000001, 0xFFF00000, 0x000FFFFF, 0x12300000, 0x00012345};
    for (int i = 0; i < 50000; ++i)
        record += Big32(words[i % 5]);
    // 50000 words of 4 bytes make the announced 200000.
    sim.Instrument().Script("TRAC? INT1", "#6200000" + record + "\n\r");
    EXPECT_EQ(Run([&](ViSession v) { return LectureTrace(v, 0, samples.data(), -7); }), 0);
    EXPECT_EQ(samples[0], 1048575);
    EXPECT_EQ(samples[1], -7) << "low bits 0: the default, whatever the upper bits";
    EXPECT_EQ(samples[2], 1);
    EXPECT_EQ(samples[3], -7);
    EXPECT_EQ(samples[4], 0xEDCBB);

    // A record cut short leaves the array untouched.
    sim.Instrument().Script("TRAC? INT1", "#6200000" + record.substr(0, 150000));
    // Filled with 99, a value the test can recognise, so that a partial conversion would show.
    std::vector<std::int32_t> untouched(50000, 99);
    EXPECT_EQ(Run([&](ViSession v) { return LectureTrace(v, 0, untouched.data(), 0); }), -1);
    EXPECT_EQ(untouched, std::vector<std::int32_t>(50000, 99));
    sim.Instrument().Script("TRAC? INT1", "");
    EXPECT_EQ(Run([&](ViSession v) { return LectureTrace(v, 0, untouched.data(), 0); }), -1);
    EXPECT_EQ(untouched, std::vector<std::int32_t>(50000, 99));

    // Old USB firmware (as the link says): the input is drained first and the record read
    // with 5000 ms.
    InstrumentLink link;
    link.DialUSB = 1;
    *link.records.VersionLogiciel = 1.9;
    // From here on the operations follow link and no longer the fixture's dialUsb and version.
    BindTransferState(link);
    EXPECT_EQ(Run([&](ViSession v) { return LectureTrace(v, 1, samples.data(), 0); }), 0);
    const std::vector<std::string> a = Attributes();
    // Stops the test here if there are too few changes, before the elements are accessed.
    ASSERT_GE(a.size(), 4u);
    // The order matters: suppression first, then the short time-out for the drain, then the one
    // for the record.
    EXPECT_EQ(a[0], "s:1");
    EXPECT_EQ(a[1], "t:100");
    EXPECT_EQ(a[2], "t:5000");
}

TEST_F(TransferTest, FlashStepsAndTheImageInPieces)
{
    // 16 header bytes that stay on the PC and 200000 bytes of image, hence "#6200000" and
    // substr(16).
    const std::string file = Bytes(200016, 5);
    const fs::path image = dir / "x03127.bin";
    std::ofstream(image, std::ios::binary) << file;
    const std::string expected = "*CLS\rZC:CAL:LOADS #6200000" + file.substr(16) + "\r";

    EXPECT_GE(Run([](ViSession v) { return RAZFlash(v, 25); }), 0);
    EXPECT_EQ(Writes(), (std::vector<std::string>{":*CLS\rZC:CAL:RAZS\r*WAI\rSYST:ERR?\r"}));
    EXPECT_EQ(Attributes(), (std::vector<std::string>{"t:25000", "t:3000"}));

    // Over the network: one write with 1000 x T ms.
    EXPECT_GE(Run([&](ViSession v) { return LoadFlash(v, image.string(), 200016, 40); }), 0);
    // The error query is a write of its own, after the one that carries the image.
    EXPECT_EQ(Writes(), (std::vector<std::string>{expected, "\r*WAI\rSYST:ERR?\r"}));
    EXPECT_EQ(Attributes(), (std::vector<std::string>{"t:40000", "t:3000"}));
    Store([&](ostranasim::SimulatedStore& st) { EXPECT_EQ(st.flashImage, file.substr(16)); });

    // USB from firmware 2.0 on: pieces of 20000 bytes, each followed by 0.1 s.
    dialUsb = 1;
    EXPECT_GE(Run([](ViSession v) { return RAZFlash(v, 25); }), 0);
    // The clock counts over the whole test, so the pauses of this load are found as a difference.
    const std::size_t pausesBefore = clock.DelaysOf(kWaitFlashPiece);
    EXPECT_GE(Run([&](ViSession v) { return LoadFlash(v, image.string(), 200016, 40); }), 0);
    std::vector<std::string> w = Writes();
    // Eleven pieces and the error query.
    ASSERT_EQ(w.size(), 12u);
    std::string joined;
    for (std::size_t i = 0; i < 11; ++i) {
        // The command has 200027 bytes: 26 before the image, 200000 of image and the final "\r".
        // That gives ten full pieces and one of 27 bytes.
        EXPECT_EQ(w[i].size(), i < 10 ? 20000u : expected.size() - 200000) << i;
        joined += w[i];
    }
    // Put together again, the pieces must equal the single write used over the network.
    EXPECT_EQ(joined, expected);
    // The last piece is followed by a pause too.
    EXPECT_EQ(clock.DelaysOf(kWaitFlashPiece) - pausesBefore, 11u);
    Store([&](ostranasim::SimulatedStore& st) { EXPECT_EQ(st.flashImage, file.substr(16)); });

    // USB below 2.0: one write with 3000 x T ms, then 5000 ms.
    version = 1.5;
    // Just the sequence of time-outs is checked here: 40 seconds become 3000 x 40 = 120000 ms.
    Run([&](ViSession v) { return LoadFlash(v, image.string(), 200016, 40); });
    EXPECT_EQ(Attributes(), (std::vector<std::string>{"t:120000", "t:5000", "t:3000"}));

    EXPECT_GE(Run([](ViSession v) { return ReleaseFlash(v, 5); }), 0);
    Store([](ostranasim::SimulatedStore& st) { EXPECT_TRUE(st.flashReleased); });

    // An error answer stops each step with -1; the erase too, so no image goes into memory
    // that was not erased.
    Store([](ostranasim::SimulatedStore& st) { st.injectedError = "-300,Flash error"; });
    EXPECT_EQ(Run([](ViSession v) { return RAZFlash(v, 25); }), -1);
    EXPECT_EQ(Run([&](ViSession v) { return LoadFlash(v, image.string(), 200016, 40); }), -1);
    EXPECT_EQ(Run([](ViSession v) { return ReleaseFlash(v, 5); }), -1);

    // An image file shorter than it is said to be is not sent.
    EXPECT_EQ(Run([&](ViSession v) { return LoadFlash(v, image.string(), 300000, 40); }), -1);
    EXPECT_TRUE(events.empty());
}
