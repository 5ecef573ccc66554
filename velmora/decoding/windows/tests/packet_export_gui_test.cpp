// The packet list's "Export..." hand-off offscreen, with a scripted export
// dialog and a recording export thread: the path and range rules, the rebuild
// in the chosen base, both records, and the thread's own copy of the rows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fake_packet_source.h"
#include "packet_export.h"
#include "packet_list_dlg.h"
#include "platform/message_box.h"
#include "temp_profile.h"

namespace velmora {
namespace {

using namespace testing_packets;

// Plays both sides of the export dialog: the setters record what the list passes in, the getters
// return what the test has scripted as the user's choice. Run() returns at once with ok.
struct ScriptedDialog : IPacketExportDialog {
    // What the list set.
    int count = -1, format = -1, mode = -1, end = -1;
    uint8_t columnsIn[5] = {};
    bool customIn = false;
    // What the user chose.
    bool ok = true;
    std::string path = "/tmp/none";
    // These defaults let an export go through unchanged: format 4 is the list's own hexadecimal,
    // so no rebuild, and from 0 with to 1 covers all packets.
    int filter = 1, chosenFormat = 4, from = 0, to = 1, perFile = 5000;
    std::string fromText, toText;
    bool busOutput = true, popUp = false, custom = false;
    // While custom is false only the last two entries reach the job as they stand; the first three
    // give way to the list's show flags.
    uint8_t columns[5] = {0, 0, 0, 1, 0};

    void SetDocument(CVelmoraDoc*) override {}
    void SetPacketCount(int n) override { count = n; }
    void SetDataFormat(int f) override { format = f; }
    void SetRange(int m, int e) override { mode = m, end = e; }
    void SetColumns(const uint8_t c[5], bool cu) override
    {
        std::copy(c, c + 5, columnsIn);
        customIn = cu;
    }
    bool Run() override { return ok; }
    void GetColumns(uint8_t c[5], bool& cu) const override
    {
        std::copy(columns, columns + 5, c);
        cu = custom;
    }
    std::string GetPathName() const override { return path; }
    int GetFilterIndex() const override { return filter; }
    int GetDataFormat() const override { return chosenFormat; }
    bool GetBusOutput() const override { return busOutput; }
    int GetFromChoice() const override { return from; }
    int GetToChoice() const override { return to; }
    std::string GetFromText() const override { return fromText; }
    std::string GetToText() const override { return toText; }
    int GetPacketsPerFile() const override { return perFile; }
    bool GetPopUp() const override { return popUp; }
};

// What the list makes: every call goes to the fixture's script.
struct DialogProxy : IPacketExportDialog {
    // A reference, because the list owns and destroys the proxy it gets from the factory, while
    // the recorded values must stay readable after OnExport returns.
    ScriptedDialog& d;
    explicit DialogProxy(ScriptedDialog& dialog) : d(dialog) {}
    void SetDocument(CVelmoraDoc* doc) override { d.SetDocument(doc); }
    void SetPacketCount(int n) override { d.SetPacketCount(n); }
    void SetDataFormat(int f) override { d.SetDataFormat(f); }
    void SetRange(int m, int e) override { d.SetRange(m, e); }
    void SetColumns(const uint8_t c[5], bool cu) override { d.SetColumns(c, cu); }
    bool Run() override { return d.Run(); }
    void GetColumns(uint8_t c[5], bool& cu) const override { d.GetColumns(c, cu); }
    std::string GetPathName() const override { return d.GetPathName(); }
    int GetFilterIndex() const override { return d.GetFilterIndex(); }
    int GetDataFormat() const override { return d.GetDataFormat(); }
    bool GetBusOutput() const override { return d.GetBusOutput(); }
    int GetFromChoice() const override { return d.GetFromChoice(); }
    int GetToChoice() const override { return d.GetToChoice(); }
    std::string GetFromText() const override { return d.GetFromText(); }
    std::string GetToText() const override { return d.GetToText(); }
    int GetPacketsPerFile() const override { return d.GetPacketsPerFile(); }
    bool GetPopUp() const override { return d.GetPopUp(); }
};

// How long the recording thread waits before it reads its job.
std::atomic<int> g_recordingThreadDelayMs{50};

// Waits as the export thread does, then reads its job's rows.
struct RecordingThread : IPacketExportThread {
    bool startable = true;
    // Kept after the export so tests can inspect it. The worker reads through it, so it must stay
    // until Join().
    std::unique_ptr<PacketExportJob> job;
    // Filled by the worker without a lock; read it only after Join().
    std::vector<std::string> seen;  // every row's packet, name and first field text, after the wait
    std::thread worker;
    bool Start() override { return startable; }
    // Takes over the job and stores it before the worker starts, since the worker reaches the rows
    // through this member.
    bool PostExport(std::unique_ptr<PacketExportJob> j) override
    {
        job = std::move(j);
        worker = std::thread([this] {
            // Leaves the test time to change the list; a job that only pointed at the list's rows
            // would then read the changed ones.
            std::this_thread::sleep_for(std::chrono::milliseconds(g_recordingThreadDelayMs.load()));
            const CPacketRowList& rows = *job->options.rows;
            for (int i = 0; i < rows.GetCount(); ++i) {
                const CPacketRow* r = rows.GetRow(i);
                // Parts are joined as packet|name|field; a row without a first field ends in an
                // empty part.
                seen.push_back(std::string(r->m_packet.GetText()) + "|" + r->m_name.GetText() + "|" +
                               (r->GetField(0) ? r->GetField(0)->GetText() : ""));
            }
        });
        return true;
    }
    // Can be called again, because a joined thread is no longer joinable. It is also required:
    // destroying a std::thread that is still joinable ends the program.
    void Join()
    {
        if (worker.joinable())
            worker.join();
    }
    // Joins before the members go, since the worker uses job and seen.
    ~RecordingThread() override { Join(); }
};

// Puts a packet list over a fake source and swaps the export factories, so that OnExport talks to
// the script and hands its job to the recorder.
struct ExportFixture : ::testing::Test {
    TempProfile profile{"velmora_packet_export"};
    FakePacketSource doc;
    FakePacketBus bus;
    std::unique_ptr<CPacketListDlg> list;
    // Set only when the list asks the factory for a dialog, so null means that none was made.
    ScriptedDialog* dialog = nullptr;
    std::shared_ptr<RecordingThread> thread;
    PacketExportFactory previous;
    std::vector<std::string> questions;
    int answer = plat::IDYES;
    plat::MessageBoxHandler previousBox;

    void SetUp() override
    {
        g_recordingThreadDelayMs = 50;
        thread = std::make_shared<RecordingThread>();
        // The filter text and default extension are checked whenever a dialog is made. The second
        // factory reads the thread member at each call, so a test can put in a new recorder
        // between exports.
        previous = SetPacketExportFactory(
            {[this](const PacketExportDialogSetup& setup) {
                 EXPECT_EQ(setup.filter, "Text Files(*.txt)|*.txt|CSV Files(*.csv)|*.csv|");
                 EXPECT_EQ(setup.defaultExtension, "*.csv");
                 dialog = &script;
                 return std::make_unique<DialogProxy>(script);
             },
             [this] { return thread; }});
        // Keeps each question and gives the scripted answer, Yes unless a test changes it.
        previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            questions.push_back(r.text);
            return answer;
        });
        FillSteps(bus, 100, 1000);  // ten packets of one value each (length 10 samples... see below)
        doc.settings.packetLength = 100;
        doc.buses = {&bus};
        doc.sampleCount = 2048;
        list = std::make_unique<CPacketListDlg>();
        list->resize(800, 300);
        // The source has its bus, settings and sample count by now; Refresh then builds the rows
        // from them.
        list->SetSource(&doc);
        list->Refresh();
    }
    void TearDown() override
    {
        // The worker may still be in its wait, so it is finished before the list and the source
        // are taken down.
        thread->Join();
        list.reset();
        plat::SetMessageBoxHandler(previousBox);
        SetPacketExportFactory(previous);
        g_recordingThreadDelayMs = 2000;
    }
    ScriptedDialog script;
};

TEST(PacketExportRules, FormatsAndBasesBothWays)
{
    // Indexed by format; entry 0 only fills the place. Each format from 1 to 5 has a radix of its
    // own, for example 4 gives 1 and 1 gives 3, so the mapping can be checked in both directions.
    const int radixOf[6] = {0, 3, 2, 5, 1, 4};
    for (int f = 1; f <= 5; ++f) {
        EXPECT_EQ(ExportFormatToRadix(f), radixOf[f]) << f;
        EXPECT_EQ(RadixToExportFormat(radixOf[f]), f) << f;
    }
    // A radix without a format of its own falls back to format 4, and a format outside 1 to 5
    // gives radix 0.
    EXPECT_EQ(RadixToExportFormat(6), 4);
    EXPECT_EQ(RadixToExportFormat(7), 4);
    EXPECT_EQ(ExportFormatToRadix(0), 0);
    EXPECT_EQ(ExportFormatToRadix(6), 0);
}

TEST(PacketExportRules, ExtensionsAndRanges)
{
    // The flag picks the type, and its extension is added unless the path already ends in it. The
    // match is case-sensitive ("a.TXT" gets ".txt") and does not need the dot ("xcsv" stays as it
    // is). The other type's extension is kept: "packets.txt" becomes "packets.txt.csv".
    struct Ext {
        const char* path;
        bool text;
        const char* result;
        int type;
    } exts[] = {{"packets.txt", false, "packets.txt.csv", 2}, {"a.TXT", true, "a.TXT.txt", 1},
                {"b.csv", false, "b.csv", 2},                 {"run", true, "run.txt", 1},
                {"xcsv", false, "xcsv", 2},                   {"", false, ".csv", 2}};
    for (const Ext& e : exts) {
        // Starts at 0, which is neither type, so the function has to set it.
        int type = 0;
        EXPECT_EQ(ExportPathWithExtension(e.path, e.text, type), e.result) << e.path;
        EXPECT_EQ(type, e.type) << e.path;
    }
    // A reversed range is swapped: 7 to 3 gives 3..7. With no rows both ends are 0. A number too
    // large for int becomes 2147483647; it is then the larger end, so the last packet, 10, comes
    // first, and the result is not cut back to the row count.
    struct Range {
        int from;
        const char* fromText;
        int to;
        const char* toText;
        int rows, first, last;
    } ranges[] = {
        {2, "7", 2, "3", 10, 3, 7},  {0, "", 1, "", 10, 1, 10}, {0, "", 1, "", 0, 0, 0},
        {0, "", 2, "4", 0, 0, 0},    {2, "2", 1, "", 10, 2, 10}, {1, "10", 2, "5", 10, 5, 10},
        {2, "99999999999", 1, "", 10, 10, 2147483647},
    };
    for (const Range& r : ranges) {
        int first = -1, last = -1;
        ExportPacketRange(r.from, r.fromText, r.to, r.toText, r.rows, first, last);
        EXPECT_EQ(first, r.first) << r.fromText << ".." << r.toText;
        EXPECT_EQ(last, r.last) << r.fromText << ".." << r.toText;
    }
}

TEST_F(ExportFixture, FillsBothRecordsAndStartsTheThread)
{
    const int rows = list->Model().GetRowCount();
    ASSERT_GT(rows, 3);
    script.path = "packets.txt";
    // Filter 1 selects CSV here, so the .txt path gets a second extension and the file type is 2.
    script.filter = 1;
    script.from = 2;
    // Given in reverse on purpose; the request must hold 3 and 7.
    script.fromText = "7";
    script.to = 2;
    script.toText = "3";
    script.perFile = 100;
    script.popUp = true;
    ASSERT_TRUE(list->OnExport());
    // What the dialog was given: the rows, hexadecimal as format 4, range mode 1, the default columns.
    EXPECT_EQ(dialog->count, rows);
    EXPECT_EQ(dialog->format, 4);
    EXPECT_EQ(dialog->mode, 1);
    EXPECT_EQ(dialog->end, rows);
    EXPECT_EQ(std::vector<uint8_t>(dialog->columnsIn, dialog->columnsIn + 5), std::vector<uint8_t>(5, 1));
    // The worker only reads the job, so its fields can be checked without waiting for it.
    ASSERT_NE(thread->job, nullptr);
    const PacketExportRequest& r = thread->job->request;
    EXPECT_EQ(r.path, "packets.txt.csv");
    EXPECT_EQ(r.fileType, 2);
    EXPECT_EQ(r.firstPacket, 3);
    EXPECT_EQ(r.lastPacket, 7);
    EXPECT_EQ(r.busOutput, 1);
    EXPECT_EQ(r.dataFormat, 4);
    EXPECT_EQ(r.dataFormat2, 4);
    EXPECT_EQ(r.fromChoice, 2);
    EXPECT_EQ(r.toChoice, 2);
    EXPECT_EQ(r.packetsPerFile, 100);
    EXPECT_EQ(r.sampleCount, 2048);  // no compression: the capture's sample count
    const PacketExportOptions& o = thread->job->options;
    // Not custom columns: Packet#, Name and TimeStamp follow the list's show flags.
    EXPECT_EQ(std::vector<uint8_t>(o.columns, o.columns + 5), (std::vector<uint8_t>{1, 1, 1, 1, 0}));
    // Format 4 turned into a radix, as in FormatsAndBasesBothWays.
    EXPECT_EQ(o.radix, 1);
    EXPECT_EQ(o.rowCount, rows);
    EXPECT_EQ(o.popUp, 1);
    // The pointer must lead to the rows inside the job, not to the list's. It stays valid when the
    // job changes hands, because only the unique_ptr moves.
    EXPECT_EQ(o.rows, &thread->job->rows);
    EXPECT_NE(o.rows, &list->Model().ShownRows());
    // The document is marked busy once the export has started; the refused exports below leave it
    // at 0.
    EXPECT_EQ(doc.busy, 1);
    EXPECT_TRUE(questions.empty());
    // The list keeps its records too.
    EXPECT_EQ(list->ExportRequest().path, "packets.txt.csv");
}

TEST_F(ExportFixture, ARefreshDuringTheThreadsWaitLeavesItsCopyUnchanged)
{
    // Longer than the usual 50 ms, so that the refresh below falls within the wait.
    g_recordingThreadDelayMs = 300;
    std::vector<std::string> before;
    const CPacketRowList& shown = list->Model().ShownRows();
    // Joined in the same way as RecordingThread's seen, so the two lists can be compared directly.
    for (int i = 0; i < shown.GetCount(); ++i)
        before.push_back(std::string(shown.GetRow(i)->m_packet.GetText()) + "|" + shown.GetRow(i)->m_name.GetText() +
                         "|" + shown.GetRow(i)->GetField(0)->GetText());
    ASSERT_TRUE(list->OnExport());
    // The capture changes and the list is rebuilt while the thread waits.
    bus.records.clear();
    FillSteps(bus, 100, 600, 0x40);
    bus.name = "Renamed(Bus)";
    list->Refresh();
    // Makes sure the list really changed; otherwise the comparison below would prove nothing about
    // the copy.
    ASSERT_NE(list->Model().GetRowCount(), static_cast<int>(before.size()));
    // After the join seen is complete and can be read from this thread.
    thread->Join();
    EXPECT_EQ(thread->seen, before);
}

TEST_F(ExportFixture, TheSameBaseDoesNotRebuildAnotherOneDoes)
{
    // Kept only to compare addresses: the same row object after the export means that the list was
    // not rebuilt.
    const CPacketRow* first = list->Model().ShownRows().GetRow(0);
    script.chosenFormat = 4;  // hexadecimal, as the list
    ASSERT_TRUE(list->OnExport());
    EXPECT_EQ(list->Model().ShownRows().GetRow(0), first);  // the same rows
    thread->Join();

    // A new recorder for the second export, so its job is checked on its own and the first worker
    // is already finished.
    thread = std::make_shared<RecordingThread>();
    script.chosenFormat = 1;  // binary
    ASSERT_TRUE(list->OnExport());
    // Format 1 becomes radix 3 and must arrive in the list, the document and the job alike.
    EXPECT_EQ(list->Model().Settings().radix, 3);
    EXPECT_EQ(doc.settings.radix, 3);  // the document keeps the new base
    EXPECT_EQ(thread->job->options.radix, 3);
    EXPECT_FALSE(list->Model().m_bForcedRadix);
    const std::string text = list->Model().ShownRows().GetRow(1)->GetField(0)->GetText();
    // Finding no character other than 0 and 1 shows that the rows themselves were rebuilt, not
    // just the setting.
    EXPECT_EQ(text.find_first_not_of("01"), std::string::npos) << text;
}

// An empty list is still exported as long as the source has data: range mode 0 and packets 0 to 0,
// where a filled list gives mode 1.
TEST_F(ExportFixture, NoRowsExportsNothingToNothing)
{
    doc.buses.clear();
    list->Refresh();
    ASSERT_TRUE(list->OnExport());
    EXPECT_EQ(dialog->mode, 0);
    EXPECT_EQ(dialog->end, 0);
    EXPECT_EQ(thread->job->request.firstPacket, 0);
    EXPECT_EQ(thread->job->request.lastPacket, 0);
    EXPECT_EQ(thread->job->options.rowCount, 0);
}

TEST_F(ExportFixture, CancelNoOrAThreadThatWillNotStartEndTheExport)
{
    const std::filesystem::path existing = profile.dir / "there.csv";
    // The temporary stream closes at the end of the statement, so the file exists before the first
    // export looks for it.
    std::ofstream(existing) << "x";
    // The last field is the number of questions expected: none after a cancel, one for the
    // existing file, none for "new", which is not there yet.
    struct Case {
        const char* what;
        bool ok;
        std::string path;
        int answer;
        bool startable;
        size_t questions;
    } cases[] = {
        {"cancel", false, existing.string(), plat::IDYES, true, 0},
        {"no to replace", true, existing.string(), plat::IDNO, true, 1},
        {"no thread", true, (profile.dir / "new").string(), plat::IDYES, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        questions.clear();
        script.ok = c.ok;
        script.path = c.path;
        answer = c.answer;
        thread->startable = c.startable;
        EXPECT_FALSE(list->OnExport());
        // No refused export may leave a job or the busy mark behind; the next case uses the same
        // list and recorder.
        EXPECT_EQ(thread->job, nullptr);
        EXPECT_EQ(doc.busy, 0);
        // An assertion, since questions[0] is read next.
        ASSERT_EQ(questions.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(questions[0], "The file has existed. Do you want to replace it?");
        }
    }
    // Yes replaces.
    script.ok = true;
    script.path = existing.string();
    answer = plat::IDYES;
    thread->startable = true;
    EXPECT_TRUE(list->OnExport());
    // The last case cleared the list and asked nothing, so this one question belongs to the export
    // just made.
    EXPECT_EQ(questions.size(), 1u);
}

TEST_F(ExportFixture, NothingWhileRunningOrWithoutData)
{
    // Refused before the factory is asked, so dialog stays null.
    doc.running = true;
    EXPECT_FALSE(list->OnExport());
    EXPECT_EQ(dialog, nullptr);
    doc.running = false;
    doc.buses.clear();
    // This flag makes the difference from NoRowsExportsNothingToNothing, where the buses are gone
    // too but the export goes ahead.
    doc.hasData = false;
    EXPECT_FALSE(list->OnExport());
    EXPECT_EQ(dialog, nullptr);
}

}  // namespace
}  // namespace velmora
