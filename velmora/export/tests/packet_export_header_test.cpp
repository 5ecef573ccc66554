// The capture header of a packet export: written only when asked, the CSV
// line of commas, the delay and lengths as counts for format code 2 and as
// times for the other codes; and whole export files, their header lines in
// order with CR LF, the CSV file read back by Python's csv module.
#include "python_csv.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "doc_host.h"
#include "known_model_host.h"
#include "packet_export_thread.h"
#include "param_class.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {
namespace {

// Splits at LF alone: a final LF adds no empty line, and a CR would stay at the end of its line,
// so the exact compares below need header text with bare LF ends.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);)
        lines.push_back(l);
    return lines;
}

// Compares whole lines, so trailing tabs and spaces count: "// Data Length:4096" without its tab
// would not be found.
bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct HeaderFixture : ::testing::Test {
    velmora_test::KnownModelHost host;
    std::unique_ptr<CVelmoraDoc> doc;
    PacketExportRequest request;
    void SetUp() override
    {
        // The host is installed before the document is made, and TearDown destroys the document
        // before taking the host away; keep both orders so that the document has a host for its
        // whole life.
        SetDocumentHost(&host);
        doc = std::make_unique<CVelmoraDoc>();
        // Inserting at the current count appends, so the items stand in the order A0, A1, A2.
        for (const char* name : {"A0", "A1", "A2"})
            doc->InsertViewItem(doc->GetViewItemCount(), std::make_unique<CViewItem>(name));
        // The delay of 250 and the sample count of 4096 are the figures the tests look for in the
        // header lines.
        doc->GetParam().SetTriggerDelay(250);
        // A plain pointer: the fixture keeps ownership, and the request must not be used once
        // TearDown has reset the document.
        request.doc = doc.get();
        request.busOutput = 1;
        request.sampleCount = 4096;
        request.fileType = 2;
    }
    void TearDown() override
    {
        doc.reset();
        SetDocumentHost(nullptr);
    }
    // Sets both the format code and the file type on every call, so calls within one test don't
    // depend on each other; the other request values stay as the test left them.
    std::vector<std::string> Header(int format, int fileType)
    {
        request.dataFormat2 = format;
        request.fileType = fileType;
        std::string out;
        WritePacketHeader(request, "run.csv", out);
        return Lines(out);
    }
};

TEST_F(HeaderFixture, NothingWithoutTheBusOutputParameter)
{
    // SetUp turns this on for the other tests; with 0 the writer must leave the output string
    // empty.
    request.busOutput = 0;
    std::string out;
    WritePacketHeader(request, "run.csv", out);
    EXPECT_EQ(out, "");
}

TEST_F(HeaderFixture, CsvStartsWithRowCountPlusOneCommas)
{
    const std::vector<std::string> csv = Header(4, 2);
    ASSERT_GT(csv.size(), 5u);
    // The expected count comes from the document rather than a literal; three view items, for
    // example, give the line ",,,,".
    EXPECT_EQ(csv[0], std::string(doc->GetViewItemCount() + 1, ','));
    const std::vector<std::string> text = Header(4, 1);
    EXPECT_NE(text[0], csv[0]);
    // The name is the one passed to WritePacketHeader, as the request has no path set here.
    EXPECT_TRUE(HasLine(text, "//Filename: run.csv"));
    EXPECT_TRUE(HasLine(text, "//File size:"));
    EXPECT_TRUE(HasLine(text, std::string(136, '-')));
    EXPECT_TRUE(HasLine(text, std::string(62, '-')));
    // The channel table, in columns of the text file and cells of the CSV file.
    EXPECT_TRUE(HasLine(csv, "// Channel name:A0,A1,A2,A3,A4,A5,A6,A7,B0,B1,B2,B3,B4,B5,B6,B7,C0,C1,C2,C3,C4,C5,C6,"
                             "C7,D0,D1,D2,D3,D4,D5,D6,D7,"));
}

TEST_F(HeaderFixture, FormatCodeTwoGivesCountsTheOthersTimes)
{
    doc->GetParam().SetTriggerPageMode(false);
    doc->GetParam().TakeRunCopies();
    const std::vector<std::string> counts = Header(2, 1);
    // For code 2 the delay is printed just as it was set, with no conversion by a sampling period.
    EXPECT_TRUE(HasLine(counts, "//           Trigger delay Clock = 250"));
    EXPECT_TRUE(HasLine(counts, "// Data Length:4096\t"));
    const std::vector<std::string> times = Header(4, 1);
    bool timeDelay = false, timeLength = false;
    for (const std::string& l : times) {
        // rfind with position 0 tests for a prefix. Neither this prefix nor the one below holds a
        // small "s", so the letter must come from the value's unit, as in "us" or "ms".
        timeDelay |= l.rfind("//           Trigger delay Time = ", 0) == 0 && l.find('s') != std::string::npos;
        timeLength |= l.rfind("// Data Length:", 0) == 0 && l.find('s') != std::string::npos;
    }
    EXPECT_TRUE(timeDelay);
    EXPECT_TRUE(timeLength);
    // The same sample count must not also appear as a plain count when times are asked for.
    EXPECT_FALSE(HasLine(times, "// Data Length:4096\t"));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF as stored. A file that cannot be opened gives an empty string, which is
// why the caller checks for empty bytes first.
std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::vector<std::string>> PythonCsvRows(const fs::path& csv, const fs::path& dir)
{
    return velmora_test::CsvRowsByPython(csv.string(), dir.string());
}

// A packet-list export of two packets with the capture header, as files on disk.
struct PacketFileFixture : HeaderFixture {
    fs::path dir;
    PacketExportJob job;
    void SetUp() override
    {
        // The base part goes first: it makes the document used below and fills the request that is
        // copied into the job.
        HeaderFixture::SetUp();
        // mkdtemp writes the chosen name over the X's in place, so the pattern has to be a
        // writable string.
        std::string pattern = "/tmp/velmora_packet_file_XXXXXX";
        dir = mkdtemp(pattern.data());
        // Rate and period are set as a matching pair, 1 MHz and 1 us; the rate shows up as
        // "1000000 Hz" and the memory depth of 4096 as "4KB".
        doc->m_dSamplingFrequency = 1e6;
        doc->m_dSamplePeriod = 1e-6;
        doc->SetMemoryDepth(4096);
        doc->GetParam().SetTriggerPageMode(false);
        doc->GetParam().TakeRunCopies();
        for (int i = 1; i <= 2; ++i) {
            auto* row = new CPacketRow;
            row->m_packet.SetTitle("Packet#");
            row->m_packet.SetText(std::to_string(i));
            row->m_name.SetTitle("Name");
            row->m_name.SetText("UART");
            row->m_timeStamp.SetTitle("TimeStamp");
            row->m_timeStamp.SetText("10us");
            row->m_length.SetTitle("Length");
            row->m_length.SetText("1");
            auto* f = new CPacketField;
            f->SetTitle("Data");
            // Different values per packet, so that swapped or repeated rows show up in the
            // expected lines.
            f->SetText(i == 1 ? "65" : "66");
            row->AddField(f);
            job.rows.AddRow(row);
        }
        // This is a copy: the tests must change job.request from here on, since changes to the
        // fixture's request no longer reach the job.
        job.request = request;
        job.request.dataFormat = job.request.dataFormat2 = 2;  // decimal: counts in the header
        job.request.firstPacket = 1;
        job.request.lastPacket = 2;
        // Two packets at 100 a file fit one part, so the export keeps the chosen path and makes no
        // folder.
        job.request.packetsPerFile = 100;
        // Points into the same job object, so a copied job would still refer to this one's rows.
        job.options.rows = &job.rows;
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        HeaderFixture::TearDown();
    }
    static std::string Today()
    {
        char date[32];
        const std::time_t now = std::time(nullptr);
        std::strftime(date, sizeof date, "%Y/%m/%d", std::localtime(&now));
        return date;
    }
    // The port line as the header gives it for this unit.
    std::string TriggerLevelLine(const char* sep) const
    {
        const int family = CurrentIdentity().GetModelFamily();
        std::string line = std::string("//                    Trigger level: \t") + "Port A = 1.50V" + sep + "Port B = 1.50V";
        // These families give two ports and end in the separator; the others go on to ports C and
        // D and end without one. The trailing blanks matter in the whole-line compare.
        if (family == 3 || family == 4 || family == 7 || family == 8)
            return line + sep;
        return line + sep + "Port C = 1.50V" + sep + "Port D = 1.50V";
    }
};

// Every header line in the order the export file gives them, each ended by CR LF.
TEST_F(PacketFileFixture, TheTextFileCarriesEveryHeaderLineWithCrLf)
{
    // The expected lines below hold only for these two modes, so a changed default stops the test
    // here instead of as a text mismatch.
    ASSERT_EQ(doc->GetParam().GetSamplingMode(), 0);
    ASSERT_EQ(doc->GetParam().GetClockMode(), 1);
    job.request.fileType = 1;
    job.request.path = (dir / "run.txt").string();
    ASSERT_TRUE(RunPacketExport(job));
    const std::string bytes = ReadBytes(dir / "run.txt");
    ASSERT_FALSE(bytes.empty());
    // The check for at > 0 comes first because an LF as the very first byte has nothing before it
    // to look at.
    for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && bytes[at - 1] == '\r') << "a line end without CR at " << at;
    // Each LF already has its own CR, so equal counts also rule out a CR standing alone.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), std::count(bytes.begin(), bytes.end(), '\n'));
    std::vector<std::string> lines;
    // Steps two bytes past each CR LF. Text after the last one would not become a line.
    for (size_t at = 0, next; (next = bytes.find("\r\n", at)) != std::string::npos; at = next + 2)
        lines.push_back(bytes.substr(at, next - at));
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(lines[0].rfind("//", 0), 0u);
    EXPECT_NE(lines[2].find("Version:V3.12"), std::string::npos);
    const std::vector<std::string> expected = {
        "",
        "//Filename: run.txt",
        "//File size:",
        std::string(136, '-'),
        "// File created on:  " + Today(),
        "// Sampling mode:Standard",
        "// Internal sampling frequency = 1000000 Hz",
        "// RAM size:4KB",
        "// Trigger Properties: Trigger position = " + std::to_string(doc->GetParam().GetTriggerPercent()) + "%",
        TriggerLevelLine("      "),
        "//                    Trigger count" + std::to_string(doc->GetParam().GetTriggerCount()) + " ",
        "//           Trigger delay Clock = 250",
        "// Data Length:4096\t",
        "// Total Length:" + std::to_string(doc->GetParam().GetRamSizeSamples()),
        std::string(62, '-'),
        "// Channel name:      A0 A1 A2 A3 A4 A5 A6 A7      B0 B1 B2 B3 B4 B5 B6 B7      C0 C1 C2 C3 C4 C5 C6 C7      "
        "D0 D1 D2 D3 D4 D5 D6 D7      ",
        "// Signal Filter:     X  X  X  X  X  X  X  X       X  X  X  X  X  X  X  X       X  X  X  X  X  X  X  X       "
        "X  X  X  X  X  X  X  X       ",
        "//Sieve out the display of the data.",
        std::string(96, '-'),
        "The style of the Data's display of Bus is Decimal.",
        "",
        "",
        // The report form: titles over values; the packet number and the time stamp 12 wide, a name
        // or field of four characters 10 wide.
        "Packet#     Name      TimeStamp   Data      Length",
        "1           UART      10us        65        1",
        "",
        "Packet#     Name      TimeStamp   Data      Length",
        "2           UART      10us        66        1",
        "",
    };
    // An exact total catches extra or missing lines at the end and keeps the index i + 4 in range.
    ASSERT_EQ(lines.size(), expected.size() + 4);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i + 4], expected[i]) << "line " << i + 4;
}

TEST_F(PacketFileFixture, TheCsvFileReadsBackWithPythonsCsvModule)
{
    if (std::system("python3 -c 'import csv' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 is not installed";
    job.request.fileType = 2;
    job.request.path = (dir / "run.csv").string();
    job.options.customColumns = 1;  // the pure data form
    ASSERT_TRUE(RunPacketExport(job));
    const auto rows = PythonCsvRows(dir / "run.csv", dir);
    ASSERT_GT(rows.size(), 20u);
    // Row count + 1 commas: one more empty cell than commas.
    EXPECT_EQ(rows[0], std::vector<std::string>(static_cast<size_t>(doc->GetViewItemCount()) + 2, ""));
    // Matches a row cell by cell, so a one-cell row also proves that its line holds no separating
    // comma.
    auto has = [&](const std::vector<std::string>& row) { return std::find(rows.begin(), rows.end(), row) != rows.end(); };
    EXPECT_TRUE(has({"// Sampling mode:Standard"}));
    EXPECT_TRUE(has({"// Internal sampling frequency = 1000000 Hz"}));
    EXPECT_TRUE(has({"// RAM size:4KB"}));
    // The ports are set apart by six spaces in the CSV file too, so the line stays one cell.
    EXPECT_TRUE(has({TriggerLevelLine("      ")}));
    EXPECT_TRUE(has({"// Data Length:4096\t"}));
    // No comma follows the caption, so the first channel shares its cell; the loop skips A0 and
    // adds the other 31.
    std::vector<std::string> names = {"// Channel name:A0"}, filters = {"// Signal Filter:X"};
    // A std::string is walked instead of the literal, whose closing zero character would count as
    // a fifth bank.
    for (const char bank : std::string("ABCD"))
        for (int i = 0; i < 8; ++i)
            if (bank != 'A' || i > 0) {
                names.push_back(std::string(1, bank) + std::to_string(i));
                filters.push_back("X");
            }
    // The line closes with a comma, which the csv module reads as an empty 33rd cell.
    names.push_back("");
    filters.push_back("");
    EXPECT_TRUE(has(names));
    EXPECT_TRUE(has(filters));
    // The pure data form: packet number, name, time stamp, the fields, then the length.
    EXPECT_EQ(rows[rows.size() - 2], (std::vector<std::string>{"1", "UART", "10us", "65", "1"}));
    // The last two rows are the two packets, so no blank line separates or follows them in this
    // form.
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"2", "UART", "10us", "66", "1"}));
}

}  // namespace
}  // namespace velmora
