// Saves, recalls and text exports through the simulated box, and the download of the files
// it stored: what reaches the PC, the instrument, the memory traces and `data`.
#include <gtest/gtest.h>

#include "ostrana_sim.h"
#include "trace_fixture.h"

#include "ostrana/config_scope.h"
#include "ostrana/prog_aveugle.h"
#include "ostrana/trace_files.h"

#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ostrana;
using namespace tracetest;
namespace fs = std::filesystem;

namespace {

// Turns raw bytes into the std::string form in which the simulated store keeps its files, so both
// can be compared whole; zero bytes are kept because the length comes from the iterators.
std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Counts CR LF pairs, stepping two characters past each match. Text after the last pair is not
// counted, so a heading and 50000 samples give 50001 only if the last sample line is ended too.
std::size_t LineCount(const std::string& text)
{
    std::size_t n = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++n;
    return n;
}

// The returned text keeps the CR LF of its last line, which is why the expected strings below end
// with one.
std::string FirstLines(const std::string& text, int n)
{
    std::size_t at = 0;
    for (int i = 0; i < n && at != std::string::npos; ++i)
        at = text.find("\r\n", at) + 2;
    return text.substr(0, at);
}

// Runs the transfer functions over a real socket session to a simulated box on the local machine.
// Each test starts from a reset context and database, memory traces full of a known value and
// empty file names. The callbacks append to ui, so one comparison checks both which user-interface
// actions ran and their order. TearDown closes the session before the members are destroyed, so
// the simulator outlives its client and the temporary folder goes last.
class TraceTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        remap = fs::path(dir.Path()) / "remap";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the variable points to it and before the resource manager is opened.
        std::ofstream(remap) << "timeout-scale = 0.1\n";
        setenv(plat::visa::kRemapVariable, remap.c_str(), 1);
        // A failed ASSERT leaves SetUp at once; the test body is then skipped, but TearDown still
        // runs.
        ASSERT_TRUE(sim.Start());
        ASSERT_EQ(plat::visa::OpenDefaultRM(&rm), VI_SUCCESS);
        const std::string name = "TCPIP0::127.0.0.1::" + std::to_string(sim.CommandPort().Port()) + "::SOCKET";
        ASSERT_EQ(plat::visa::Open(rm, name.c_str(), VI_NO_LOCK, 0, &s), VI_SUCCESS);
        plat::visa::SetAttribute(s, VI_ATTR_TMO_VALUE, kTransferTimeoutNormal);
        // With END not suppressed, a VISA read may return with fewer bytes than the buffer holds,
        // as the short answers read here into large buffers need.
        plat::visa::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
        for (const char* folder : {"traces", "recorder", "setup", "functions"})
            fs::create_directories(dir / folder);
        TraceFileContext& c = TraceFiles();
        // Assigning a fresh context drops every setting not filled in below, so nothing carries
        // over from an earlier test.
        c = TraceFileContext{};
        c.session = s;
        c.RepTrace = dir / "traces";
        c.RepRecorder = dir / "recorder";
        c.RepSetup = dir / "setup";
        c.RepFonction = dir / "functions";
        // This callback and the ones below capture the fixture by pointer, so they must not stay
        // in the global context after the test; TearDown replaces the context for that reason.
        c.waitCursor = [this](bool on) { ui.push_back(on ? "cursor on" : "cursor off"); };
        c.showMessagePanel = [this](const char* t, const char* m) { ui.push_back(std::string("panel ") + t + " " + m); };
        c.hideMessagePanel = [this] { ui.push_back("panel off"); };
        c.memoryOff = [this] { ui.push_back("memory off"); };
        InitDatabase();
        for (int k = 0; k < 4; ++k) {
            dataTrace[k] = EnteteTrace{};
            // The 5 marks a sample nobody has written: a refused recall must leave it in place.
            std::fill(std::begin(Signal[k]), std::end(Signal[k]), 5);
            FileNameMem[k][0] = '\0';
        }
    }
    void TearDown() override
    {
        // The context goes first because it holds both the session and callbacks into this object.
        // The session is then closed before the resource manager it was opened from.
        TraceFiles() = TraceFileContext{};
        plat::visa::Close(s);
        plat::visa::Close(rm);
        unsetenv(plat::visa::kRemapVariable);
    }
    template <class F>
    auto Store(F f)
    {
        // Hands f the simulated box's store and returns f's result by value, since plain auto
        // drops a reference. Tests use it both to prepare the box and to look at what it holds.
        return sim.Instrument().WithStore(f);
    }
    // Waits until the box has taken everything sent so far (a query answered after it).
    void Sync()
    {
        // The read blocks until this query is answered, and the box answers it after the commands
        // sent before it. No earlier answer may still be unread, or this read would take that one
        // instead.
        const std::string idn = "*IDN?\r";
        plat::visa::Write(s, reinterpret_cast<const ViByte*>(idn.data()), ViUInt32(idn.size()), nullptr);
        char answer[256];
        ViUInt32 n = 0;
        plat::visa::Read(s, reinterpret_cast<ViByte*>(answer), sizeof answer, &n);
    }
    // What the box received (without the queries of Sync).
    std::vector<std::string> Commands()
    {
        Sync();
        std::vector<std::string> c;
        for (std::string x : sim.Instrument().Commands()) {
            if (x == "*IDN?")
                continue;
            // Cuts to 40 characters so that a transfer can be compared as text. For a trace the
            // command up to and including #6200034 takes 34 characters, which leaves the first 6
            // bytes of the file before the dots.
            if (x.size() > 60)
                x = x.substr(0, 40) + "...";  // a command with a file
            c.push_back(x);
        }
        return c;
    }
    // Names come in the order in which the store iterates, which the tests expect to be ascending;
    // expected lists must be sorted the same way.
    std::vector<std::string> InstrumentFiles()
    {
        Sync();
        return Store([](ostranasim::SimulatedStore& st) {
            std::vector<std::string> names;
            for (const auto& f : st.files)
                names.push_back(f.first);
            return names;
        });
    }

    TempDir dir;
    fs::path remap;
    ostranasim::COstranaSim sim;
    ViSession rm = 0, s = 0;
    Messages messages;
    std::vector<std::string> ui;
    // The clock is declared before the scope that refers to it, so it is destroyed after that
    // scope.
    cvi::FakeClock clock;
    cvi::ScopedClock scopedClock{clock};
};

using Strings = std::vector<std::string>;
using Shown = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST_F(TraceTransferTest, SavesGoThroughTheTemporaryFile)
{
    // Trace numbers count from 0 here and from 1 on the instrument: 1 becomes INT2 in the commands
    // below.
    SauvegardeTraceTRCPER(dir / "a.TRC", 1);
    EXPECT_EQ(ReadFile(dir / "a.TRC"), Store([](ostranasim::SimulatedStore& s) { return ostranasim::SimulatedStore::TraceFile(1, s.traces[1]); }));
    // The error query sits between the store and the fetch, so a failed store can stop the
    // sequence before anything is read. The parentheses around the braced list keep the macro from
    // splitting it at its commas.
    EXPECT_EQ(Commands(), (Strings{":MMEM:STOR:TRAC INT2,\"TEMP_FILE.TRC\"", "*wai", "syst:err?",
                                   ":MMEM:DATA? \"TEMP_FILE.TRC\"", ":MMEM:DEL \"TEMP_FILE.TRC\"", "*CLS"}));
    EXPECT_EQ(ui, (Strings{"cursor on", "cursor off"}));

    // Same function, but the .PER extension makes the result a persistence file.
    SauvegardeTraceTRCPER(dir / "b.PER", 3);
    EXPECT_EQ(ReadFile(dir / "b.PER"), Store([](ostranasim::SimulatedStore& s) { return ostranasim::SimulatedStore::PersistenceFile(3, s.traces[3]); }));

    // Called for its Sync alone: without the wait, late commands of the previous save could reach
    // the transcript after it is cleared.
    Commands();
    sim.Instrument().ClearTranscript();
    SauvegardeTraceREC(dir / "r.REC");
    EXPECT_EQ(ReadFile(dir / "r.REC"), ostranasim::SimulatedStore::RecordingFile());
    // Unlike a trace save, a recording first deletes any temporary file left on the instrument,
    // then clears the status, and only then stores.
    EXPECT_EQ(Commands(), (Strings{":MMEM:DEL \"TEMP_FILE.REC\"", "*CLS", ":MMEM:STOR:TRAC INT1,\"TEMP_FILE.REC\"",
                                   "*wai", "syst:err?", ":MMEM:DATA? \"TEMP_FILE.REC\"",
                                   ":MMEM:DEL \"TEMP_FILE.REC\"", "*CLS"}));
    EXPECT_TRUE(InstrumentFiles().empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(TraceTransferTest, AFailedStoreOrFetchWritesNoPcFile)
{
    // An old temporary file waits on the instrument; the store fails: it is not fetched.
    Store([](ostranasim::SimulatedStore& st) {
        // If the error answer were ignored, the fetch would succeed and "stale" would end up in
        // the PC file.
        st.files["TEMP_FILE.TRC"] = "stale";
        st.injectedError = "-200,Execution error";
    });
    SauvegardeTraceTRCPER(dir / "a.TRC", 0);
    EXPECT_FALSE(fs::exists(dir / "a.TRC"));
    SauvegardeTraceTXT(dir / "a.TXT", 0);
    EXPECT_FALSE(fs::exists(dir / "a.TXT"));
    SauvegardeTraceTXTREC(dir / "r.TXT");
    EXPECT_FALSE(fs::exists(dir / "r.TXT"));
    // The count constructor makes three equal entries, one message for each of the three failed
    // saves.
    EXPECT_EQ(messages.shown, (Shown(3, {"ERROR !", "Cannot create the file."})));

    // The fetch is cut short.
    messages.shown.clear();
    Store([](ostranasim::SimulatedStore& st) {
        // With the error cleared the store succeeds, so only the fetch can fail. A trace file has
        // 200034 bytes, so a cut at 150000 ends inside the samples, and no partial file may be
        // left behind.
        st.injectedError.clear();
        st.cutBlocksAt = 150000;
    });
    SauvegardeTraceTRCPER(dir / "a.TRC", 0);
    SauvegardeTraceTXT(dir / "a.TXT", 0);
    EXPECT_FALSE(fs::exists(dir / "a.TRC"));
    EXPECT_FALSE(fs::exists(dir / "a.TXT"));
    EXPECT_EQ(messages.shown, (Shown(2, {"ERROR !", "Cannot create the file."})));
}

TEST_F(TraceTransferTest, TextExportsThroughTheInstrument)
{
    SauvegardeTraceTXT(dir / "t.TXT", 0);
    const std::string trace = ReadFile(dir / "t.TXT");
    // One heading line and 50000 samples.
    EXPECT_EQ(LineCount(trace), 50001u);
    // The first sample at time 0, in volts of the box's acquisition.
    EXPECT_EQ(FirstLines(trace, 2).rfind("t (s)     \tV\r\n   0.000000e+00\t", 0), 0u) << FirstLines(trace, 2);
    std::string expected;
    const std::string file =
        Store([](ostranasim::SimulatedStore& s) { return ostranasim::SimulatedStore::TraceFile(0, s.traces[0]); });
    // Converts the box's own file with the same routine, so the comparison checks that the export
    // passes the fetched bytes through it unchanged, not the conversion itself.
    TraceText(reinterpret_cast<const std::uint8_t*>(file.data()), expected);
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(Commands(), (Strings{":MMEM:STOR:TRAC INT1,\"TEMP_FILE.TRC\"", "*wai", "syst:err?",
                                   ":MMEM:DATA? \"TEMP_FILE.TRC\"", ":MMEM:DEL \"TEMP_FILE.TRC\"", "*CLS"}));

    ui.clear();
    SauvegardeTraceTXTREC(dir / "r.TXT");
    const std::string recording = ReadFile(dir / "r.TXT");
    // The heading, the samples and two more line ends.
    EXPECT_EQ(LineCount(recording), 1 + 50000 + 2u);
    // One record of 50000 samples ending at 2014-01-01 00:00:00, 2 s long.
    EXPECT_EQ(FirstLines(recording, 2),
              "t      \t\tV\tV\tV\tV\t\r\n31/12/2013\t23:59:58\t0.000000\t0.000000\t0.000000\t0.000000\r\n");
    EXPECT_EQ(ui, (Strings{"cursor on", "panel WAIT ! Loading samples ...", "panel off", "cursor off"}));
    EXPECT_TRUE(InstrumentFiles().empty());
    EXPECT_TRUE(messages.shown.empty());

    // A text file that cannot be created; a fetched file whose scale indexes are outside
    // their tables.
    SauvegardeTraceTXT(dir / "none/t.TXT", 0);
    Bytes bad(file.begin(), file.end());
    // Byte 23 is the low byte of the big-endian sensitivity index at offset 22, so the index
    // becomes at least 255.
    bad[23] = 255;
    // Replaces the box's answer with a definite-length block: the 6 announces six length digits,
    // and 200034 is the 34-byte header plus 50000 samples of 4 bytes.
    sim.Instrument().Script(":MMEM:DATA? \"TEMP_FILE.TRC\"", "#6200034" + AsText(bad) + "\n\r");
    SauvegardeTraceTXT(dir / "bad.TXT", 0);
    EXPECT_FALSE(fs::exists(dir / "bad.TXT"));
    EXPECT_EQ(messages.shown, (Shown{{"FILE ERROR", "Cannot create the file."},
                                     {"FILE ERROR", "Error while loading file.\n"}}));
}

TEST_F(TraceTransferTest, RecallIntoAMemoryUpdatesData)
{
    Header h;
    // A negative fraction shows how the position becomes an integer: -33.7 gives -33 in data, cut
    // towards zero, while the header in dataTrace keeps the exact value.
    h.position = -33.7;
    h.sensitivity = 3;
    const Bytes file = TraceFile(h, [](int i) { return std::uint32_t(0x12345 + i); });
    WriteFile(dir / "m.TRC", file);
    RappelTraceTRCPER(dir / "m.TRC", 2);
    EXPECT_TRUE(messages.shown.empty());
    Store([&](ostranasim::SimulatedStore& st) { EXPECT_EQ(st.loadedTrace[2], AsText(file)); });
    // Two error queries, one after the upload and one after the load, let either step be refused;
    // the temporary file is deleted at the end. Memory 2 is TRACE3 on the instrument.
    EXPECT_EQ(Commands(), (Strings{"*CLS", "MMEM:DATA \"TEMP_FILE.TRC\",#6200034" + AsText(file).substr(0, 6) + "...",
                                   "*wai", "syst:err?", ":MMEM:LOAD:TRAC TRACE3,\"TEMP_FILE.TRC\"", "*wai",
                                   "syst:err?", ":MMEM:DEL \"TEMP_FILE.TRC\"", "*CLS"}));
    EXPECT_TRUE(InstrumentFiles().empty());
    EXPECT_EQ(std::string(FileNameMem[2]), "m.TRC");
    EXPECT_EQ(dataTrace[2].IndexSensibilite, 3);
    EXPECT_EQ(dataTrace[2].Position, -33.7);
    // A .TRC sample is mirrored about the middle value 0x80000 when read: 0x100000 - 0x12345 is
    // 974011, and 0x80000 itself would stay as it is.
    EXPECT_EQ(Signal[2][0], 0x100000 - 0x12345);
    EXPECT_EQ(data[MemoireAffichee[2]], 1);
    EXPECT_EQ(data[VoieActive[2]], 1);
    // EtatVoies holds one bit per channel, so index 2 is 1 << 2, or 4.
    EXPECT_EQ(data[EtatVoies] & 0x4, 0x4);
    EXPECT_EQ(data[Decadrage[2]], -33);
    // The neighbouring memory must not be switched on by the recall.
    EXPECT_EQ(data[MemoireAffichee[1]], 0);
    EXPECT_EQ(ui, (Strings{"cursor on", "panel WAIT ! Loading samples ...", "panel off", "cursor off"}));
}

TEST_F(TraceTransferTest, RefusedRecallsLeaveDataAndTheMemoryTrace)
{
    const ConfigScope before = data;
    Bytes longFile = TraceFile(Header{}, [](int) { return 1u; });
    // One byte too many, 200035 instead of 200034: the length must match exactly.
    longFile.push_back(0);
    WriteFile(dir / "long.TRC", longFile);
    RappelTraceTRCPER(dir / "long.TRC", 1);
    RappelTraceTRCPER(dir / "missing.TRC", 1);
    EXPECT_EQ(std::string(FileNameMem[1]), "missing.TRC") << "the name is taken before the file is checked";
    EXPECT_EQ(dataTrace[1], EnteteTrace{});
    EXPECT_EQ(Signal[1][0], 5);
    EXPECT_TRUE(Commands().empty()) << "nothing sent for a file that is refused";

    // The instrument refuses the load: the memory holds what was read, `data` is untouched.
    Header h;
    h.position = 44;
    WriteFile(dir / "ok.TRC", TraceFile(h, [](int) { return 1u; }));
    Store([](ostranasim::SimulatedStore& st) { st.injectedError = "-256,File name not found"; });
    RappelTraceTRCPER(dir / "ok.TRC", 1);
    // Reading the PC file fills the memory trace before the instrument has accepted it, so this
    // header is the new one; only data waits for the instrument's agreement.
    EXPECT_EQ(dataTrace[1].Position, 44);
    EXPECT_EQ(data, before);
    // One message per refused recall: too long, missing, and refused by the instrument.
    EXPECT_EQ(messages.shown, (Shown(3, {"FILE ERROR", "Error while loading file.\n"})));
}

TEST_F(TraceTransferTest, RecallOfARecording)
{
    const Header headers[4] = {{.timeBase = 3, .sensitivity = 8}, {.timeBase = 3}, {.timeBase = 3}, {.timeBase = 3}};
    // Every sample names its channel and index, so a mixed-up channel or offset shows in the
    // value. The end times step by 1000 s from the first slot.
    const Bytes file = RecordingFile(500, 1388534400, 1000, headers, [](int c, int i) { return std::uint32_t(c * 100000 + i); });
    WriteFile(dir / "k.REC", file);
    RappelTraceREC(dir / "k.REC");
    EXPECT_TRUE(messages.shown.empty());
    Store([&](ostranasim::SimulatedStore& st) { EXPECT_EQ(st.loadedTrace[0], AsText(file)); });
    EXPECT_TRUE(InstrumentFiles().empty());
    // The last of the 100 slots ends 99 steps of 1000 after the first.
    EXPECT_EQ(recorderPageId[99].DateFin, 1388534400 + 99000);
    EXPECT_EQ(dataTrace[3].IndexBaseTemps, 3);
    // Recording samples are kept as stored, 349999 here, without the mirroring that a .TRC sample
    // gets.
    EXPECT_EQ(Signal[3][49999], 3 * 100000 + 49999);
    EXPECT_EQ(RecDefautCaptureMem, 1);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(data[MemoireAffichee[k]], 1);
        EXPECT_EQ(data[VoieActive[k]], 1);
    }
    EXPECT_EQ(data[EtatVoies] & 0xF, 0xF);
    EXPECT_EQ(std::string(data[NomFichierRappele]), "k.REC");

    // Hostile recordings: their message, nothing sent, nothing changed, no memory-off.
    const ConfigScope before = data;
    Commands();
    sim.Instrument().ClearTranscript();
    ui.clear();
    Bytes seven = file;
    // Offset 24 of the first slot is its samples per record; 7 is neither of the two sizes the
    // fixture names, 50000 and 500.
    Put32(seven, 24, 7);
    WriteFile(dir / "seven.REC", seven);
    RappelTraceREC(dir / "seven.REC");
    // One byte short gives a different message from a bad field in a file of the right length.
    WriteFile(dir / "short.REC", Bytes(file.begin(), file.end() - 1));
    RappelTraceREC(dir / "short.REC");
    EXPECT_EQ(messages.shown, (Shown{{"FILE ERROR", "Error while loading file.\n"},
                                     {"FILE ERROR", "Error in data acquisition reading.\n"}}));
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(data, before);
    EXPECT_EQ(Signal[3][49999], 3 * 100000 + 49999);
    EXPECT_EQ(std::count(ui.begin(), ui.end(), "memory off"), 0);

    // The instrument refuses it: the message and the recorder's memory-off action.
    messages.shown.clear();
    Store([](ostranasim::SimulatedStore& st) { st.injectedError = "-200,Execution error"; });
    // A well-formed recording whose samples are all 9, so any overwriting of the one in memory
    // would show at once.
    const Bytes other = RecordingFile(50000, 1, 0, headers, [](int, int) { return 9u; });
    WriteFile(dir / "other.REC", other);
    RappelTraceREC(dir / "other.REC");
    EXPECT_EQ(messages.shown, (Shown{{"FILE ERROR", "Error while loading file.\n"}}));
    EXPECT_EQ(std::count(ui.begin(), ui.end(), "memory off"), 1);
    // Here the samples in memory survive a refusal by the instrument, whereas a refused .TRC
    // recall leaves the newly read trace behind.
    EXPECT_EQ(Signal[3][49999], 3 * 100000 + 49999) << "the recording in memory stays";
}

// Names the download refuses (a folder part, a quote, a line end, longer than a list entry) come
// first in the instrument's list: passes of ten names still fetch every file listed after them.
TEST_F(TraceTransferTest, RefusedNamesAtTheHeadOfTheListDoNotStallTheDownload)
{
    // More of them than one pass lists.
    Strings refused = {"../up.TRC", "a\"q.TRC", "b\nl.TRC", "b\rr.TRC", "ABCDEFGHIJKLMNOPQRSTUVWXY.TRC", "ABC",
                       "A/B.TRC",   "A\\B.TRC", "AB..C.TRC", "c\x01.TRC", "d\x7f.TRC"};
    Strings wanted;
    // The zero padding keeps the names in numeric order, and "g" sorts after the first character
    // of every refused name, so the refused ones head the list.
    for (int i = 1; i <= 12; ++i)
        wanted.push_back("g" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".TRC");
    Store([&](ostranasim::SimulatedStore& st) {
        for (const auto& name : refused)
            st.files[name] = "refused";
        for (const auto& name : wanted)
            st.files[name] = "content of " + name;
    });
    // Twelve files at ten per pass need two passes and a third that finds nothing. The fixed limit
    // turns a download that makes no progress into a failed test instead of an endless loop.
    for (int pass = 0; pass < 4; ++pass) {
        char names[10][kFileNameEntry];
        // count goes in as the room in names and comes back as the number listed, so it must be
        // set again for each pass.
        int count = 10;
        ASSERT_GE(ListeFichierScope(s, count, names), 0);
        if (count == 0)
            break;
        RapatriementFichiers(count, names);
    }
    for (const auto& name : wanted)
        EXPECT_EQ(ReadFile(fs::path(dir / "traces") / name), "content of " + name) << name;
    std::sort(refused.begin(), refused.end());
    // Fetched files are gone from the instrument, while the refused ones are neither fetched nor
    // deleted.
    EXPECT_EQ(InstrumentFiles(), refused);
    EXPECT_TRUE(messages.shown.empty());
}

// A list of several kilobytes, its refused names first: one pass lists the files after them, and the
// whole answer is taken, so the next command is answered by its own answer.
TEST_F(TraceTransferTest, LongFileListIsReadToItsEnd)
{
    Strings wanted = {"w1.TRC", "w2.PER", "w3.REC", "w4.CFG", "w5.TRC"};
    Store([&](ostranasim::SimulatedStore& st) {
        // Each name has at least 66 characters. The number at the end keeps them distinct once the
        // letter repeats at i = 26.
        for (int i = 0; i < 30; ++i)  // refused: longer than an entry holds
            st.files["A" + std::string(60, char('a' + i % 26)) + std::to_string(i) + ".TRC"] = "refused";
        for (const auto& name : wanted)
            st.files[name] = "content of " + name;
    });
    // Guards the test's own premise: with a shorter answer it would pass without trying a long
    // read.
    ASSERT_GT(Store([](ostranasim::SimulatedStore& st) { return st.Answer("MMEM:CAT?")->size(); }), 2000u);
    char names[10][kFileNameEntry];
    int count = 10;
    ASSERT_GE(ListeFichierScope(s, count, names), 0);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(RapatriementFichiers(count, names), 5);
    EXPECT_EQ(ReadFile(dir / "traces/w1.TRC"), "content of w1.TRC");
    EXPECT_EQ(ReadFile(dir / "traces/w2.PER"), "content of w2.PER");
    EXPECT_EQ(ReadFile(dir / "recorder/w3.REC"), "content of w3.REC");
    EXPECT_EQ(ReadFile(dir / "setup/w4.CFG"), "content of w4.CFG");
    EXPECT_EQ(ReadFile(dir / "traces/w5.TRC"), "content of w5.TRC");
    EXPECT_EQ(InstrumentFiles().size(), 30u);

    // Nothing of the list stays in the link: the next query gets its own answer.
    const std::string query = "SYST:DATE?\r";
    // Bytes of the list still in the link would be read here ahead of the date, so the exact
    // comparison below would fail.
    plat::visa::Write(s, reinterpret_cast<const ViByte*>(query.data()), ViUInt32(query.size()), nullptr);
    char answer[4096];
    ViUInt32 n = 0;
    plat::visa::Read(s, reinterpret_cast<ViByte*>(answer), sizeof answer, &n);
    EXPECT_EQ(std::string(answer, n), "2014,2,27\n\r");
}

TEST_F(TraceTransferTest, DownloadPicksTheFolderAndDeletesOnlyWhatArrived)
{
    Store([](ostranasim::SimulatedStore& st) {
        for (const char* name : {"F1.TRC", "P1.PER", "R1.REC", "S1.CFG", "x.cfg", "M1.FCT", "../x.TRC", "a/b.REC",
                                 "ABCD", "c\x01.TRC"})
            st.files[name] = std::string("content of ") + name;
    });
    // The folder is never created, so M1.FCT can be fetched but not written.
    TraceFiles().RepFonction = dir / "gone";  // cannot take its file
    char names[20][kFileNameEntry];
    int count = 20;
    ASSERT_GE(ListeFichierScope(s, count, names), 0);
    ASSERT_EQ(count, 6);  // the names it could not fetch are not listed
    // M1.FCT is counted although it could not be written, so the result does not tell how many
    // files reached the PC.
    EXPECT_EQ(RapatriementFichiers(count, names), 6);

    EXPECT_EQ(ReadFile(dir / "traces/F1.TRC"), "content of F1.TRC");
    EXPECT_EQ(ReadFile(dir / "traces/P1.PER"), "content of P1.PER");
    // The lower-case extension does not match .CFG, so the file goes to the traces folder instead
    // of setup.
    EXPECT_EQ(ReadFile(dir / "traces/x.cfg"), "content of x.cfg") << "the extension is compared case-sensitively";
    EXPECT_EQ(ReadFile(dir / "recorder/R1.REC"), "content of R1.REC");
    EXPECT_EQ(ReadFile(dir / "setup/S1.CFG"), "content of S1.CFG");
    // This is where "../x.TRC" would land if it were joined to the traces folder.
    EXPECT_FALSE(fs::exists(dir / "x.TRC"));
    EXPECT_FALSE(fs::exists(dir / "traces/a"));
    EXPECT_EQ(messages.shown, (Shown{{"FILE ERROR", "Cannot create the file."}}));
    // M1.FCT stays because its PC copy failed: deleting it would lose the only copy. The other
    // four were not listed, so they were not touched.
    EXPECT_EQ(InstrumentFiles(), (Strings{"../x.TRC", "ABCD", "M1.FCT", "a/b.REC", "c\x01.TRC"}));
}
