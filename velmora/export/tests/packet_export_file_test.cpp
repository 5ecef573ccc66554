// The packet section writers over a fixture row list: the width rule, the
// report and pure data forms as text and CSV, the part ranges, golden files
// of every writer for format codes 2 and 4, and the CSV forms read back by
// Python's csv module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "packet_export_file.h"
#include "packet_list_model.h"

namespace velmora {
namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);)
        lines.push_back(l);
    return lines;
}

void Fill(CPacketField& f, const std::string& title, const std::string& text)
{
    f.SetTitle(title);
    f.SetText(text);
}

// Packets: 1 with no field (name of 10 characters), 2 with 30 fields (name of 11), 3 with 31 fields,
// 4 with a "DESCRIBE" field among two data fields.
struct Fixture : ::testing::Test {
    CPacketRowList rows;
    PacketWriterOptions options;

    CPacketRow* Add(const std::string& name, int fields)
    {
        auto* row = new CPacketRow;
        const int n = rows.GetCount() + 1;
        Fill(row->m_packet, "Packet #", std::to_string(n));
        Fill(row->m_name, "Name", name);
        Fill(row->m_timeStamp, "TimeStamp", std::to_string(n * 100) + "us");
        Fill(row->m_length, "Length", std::to_string(fields));
        for (int i = 0; i < fields; ++i) {
            auto* f = new CPacketField;
            Fill(*f, "D" + std::to_string(i), std::to_string(0x10 + i));
            row->AddField(f);
        }
        rows.AddRow(row);
        return row;
    }
    void SetUp() override
    {
        RegisterPacketListStrings();
        Add("Bus1(UART)", 0);        // 10 characters
        Add("Bus12(UART)", 30);      // 11
        Add("Bus1(UART)", 31);
        CPacketRow* d = Add("Bus1(UART)", 2);
        auto* describe = new CPacketField;
        Fill(*describe, "DESCRIBE", "Parity Error");
        d->AddField(describe);
        options.rows = &rows;
    }
    std::string Write(void (*writer)(const PacketWriteRange&, const PacketWriterOptions&, std::string&), int first,
                      int last)
    {
        std::string out;
        writer({first, last}, options, out);
        return out;
    }
};

TEST(PacketColumnWidthTest, NextTenOrFourMore)
{
    const std::pair<int, int> cases[] = {{0, 4}, {1, 10}, {9, 10}, {10, 14}, {11, 20}, {19, 20}, {20, 24}, {127, 130}};
    for (auto [w, width] : cases)
        EXPECT_EQ(PacketColumnWidth(w), width) << w;
    std::string s;
    AppendPadded(s, "abc", 5);
    AppendPadded(s, "toolong", 3);
    EXPECT_EQ(s, "abc  toolong");
}

TEST_F(Fixture, ReportFormTextLinesAndWidths)
{
    const std::vector<std::string> one = Lines(Write(WritePacketTable, 1, 1));
    // No fields: a title line and a value line of the three cells and the length cell, then a blank line.
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[0], "Packet #    Name          TimeStamp   Length");
    EXPECT_EQ(one[1], "1           Bus1(UART)    100us       0");
    EXPECT_EQ(one[2], "");
    // A name of 11 characters: a 20-character column.
    const std::vector<std::string> two = Lines(Write(WritePacketTable, 2, 2));
    ASSERT_EQ(two.size(), 3u);  // 30 fields: one pair
    EXPECT_EQ(two[1].substr(0, 12 + 20), "2           Bus12(UART)         ");
    EXPECT_EQ(two[0].substr(12 + 20 + 12, 10), "D0        ");
    EXPECT_EQ(two[0].substr(two[0].size() - 6), "Length");
    const std::vector<std::string> three = Lines(Write(WritePacketTable, 3, 3));
    ASSERT_EQ(three.size(), 5u);  // 31 fields: four lines and the blank one
    EXPECT_EQ(three[2], "D30       Length");  // the second pair, closed by the length cell
    EXPECT_EQ(three[3], "46        31");
    EXPECT_EQ(three[4], "");
    EXPECT_EQ(three[0].find("Length"), std::string::npos);
}

TEST_F(Fixture, ReportFormsIgnoreTheLengthAndDescribeFlags)
{
    const std::string all = Write(WritePacketTable, 1, 4), allCsv = Write(WritePacketTableCsv, 1, 4);
    options.columns[kColumnLength] = 0;
    options.columns[kColumnDescribe] = 0;
    EXPECT_EQ(Write(WritePacketTable, 1, 4), all);
    EXPECT_EQ(Write(WritePacketTableCsv, 1, 4), allCsv);
    EXPECT_NE(all.find("Parity Error"), std::string::npos);
    // The three fixed cells follow their flags.
    options.columns[kColumnPacket] = options.columns[kColumnName] = options.columns[kColumnTimeStamp] = 0;
    EXPECT_EQ(Lines(Write(WritePacketTable, 1, 1))[0], "Length");
    EXPECT_EQ(Lines(Write(WritePacketTableCsv, 4, 4))[1], "16,17,Parity Error,2");
}

TEST_F(Fixture, ReportFormCsvTakesFiftyFieldsALineAndNoBlankLine)
{
    Add("Wide", 51);
    const std::vector<std::string> lines = Lines(Write(WritePacketTableCsv, 1, 5));
    // 2 + 2 + 2 + 2 lines, then four for 51 fields.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "Packet #,Name,TimeStamp,Length");
    EXPECT_EQ(lines[1], "1,Bus1(UART),100us,0");
    EXPECT_EQ(lines[10], "D50,Length");
    EXPECT_EQ(lines[11], std::to_string(0x10 + 50) + ",51");
}

TEST_F(Fixture, PureDataFormsSkipEmptyPacketsAndDescribeFields)
{
    EXPECT_EQ(Lines(Write(WritePacketLines, 4, 4))[0], "4/Bus1(UART)/400us/16/17/Parity Error/2");
    options.columns[kColumnDescribe] = 0;
    Add("Wide", 60);
    std::vector<std::string> lines = Lines(Write(WritePacketLines, 1, 5));
    ASSERT_EQ(lines.size(), 5u);  // the packet without fields gives nothing
    EXPECT_EQ(lines[2], "4/Bus1(UART)/400us/16/17/2");
    // Three cells and 60 fields: 50 items, a new line, the other 13 and the length.
    EXPECT_EQ(std::count(lines[3].begin(), lines[3].end(), '/'), 50);
    EXPECT_EQ(lines[3].substr(0, 8), "5/Wide/5");
    EXPECT_EQ(std::count(lines[4].begin(), lines[4].end(), '/'), 13);
    EXPECT_EQ(lines[4].substr(lines[4].size() - 3), "/60");
    options.columns[kColumnDescribe] = 1;
    options.columns[kColumnLength] = 0;
    options.columns[kColumnName] = 0;
    lines = Lines(Write(WritePacketLinesCsv, 4, 4));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "4,400us,16,17,Parity Error,");
    CPacketRowList none;
    options.rows = &none;
    EXPECT_EQ(Write(WritePacketLines, 1, 4), "");
}

TEST_F(Fixture, WritersStopAtTheFirstMissingPacket)
{
    EXPECT_EQ(Write(WritePacketTable, 4, 9), Write(WritePacketTable, 4, 4));
    EXPECT_EQ(Write(WritePacketLinesCsv, 3, 99), Write(WritePacketLinesCsv, 3, 4));
    EXPECT_EQ(Write(WritePacketTable, 5, 9), "");
}

TEST_F(Fixture, TheBodyCutsTheRangeToItsPartAndNamesTheFormat)
{
    struct Case {
        int part, perFile, format;
        std::vector<int> packets;  // the packet numbers written
        const char* style;
    } cases[] = {
        {0, 2, 4, {1, 2}, "The style of the Data's display of Bus is Hexadecimal."},
        {1, 2, 2, {3, 4}, "The style of the Data's display of Bus is Decimal."},
        {0, 100, 8, {1, 2, 3, 4}, nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        options.layout = 1;
        WritePacketBody({1, 4}, c.part, c.perFile, c.format, 1, options, out);
        const std::vector<std::string> lines = Lines(out);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "//Sieve out the display of the data.");
        EXPECT_EQ(lines[1], std::string(96, '-'));
        size_t next = 2;
        if (c.style) {
            EXPECT_EQ(lines[next++], c.style);
        }
        EXPECT_EQ(lines[next++], "");
        EXPECT_EQ(lines[next++], "");
        std::vector<int> written;
        for (size_t i = next; i < lines.size(); ++i)
            written.push_back(std::atoi(lines[i].c_str()));
        // The pure form leaves packet 1 (no fields) out.
        std::vector<int> expected;
        for (int p : c.packets)
            if (p != 1)
                expected.push_back(p);
        EXPECT_EQ(written, expected) << c.part;
    }
}

// The four writers x format codes 2 and 4 against the files in tests/data.
TEST_F(Fixture, GoldenFiles)
{
    const bool update = std::getenv("VELMORA_UPDATE_GOLDEN") != nullptr;
    for (int fileType : {1, 2})
        for (int layout : {0, 1})
            for (int format : {2, 4}) {
                options.layout = layout;
                std::string out;
                WritePacketBody({1, 4}, 0, 5000, format, fileType, options, out);
                const std::string name = std::string(EXPORT_TEST_DATA) + "/packets_" +
                                         (layout ? "pure" : "report") + "_" + std::to_string(format) +
                                         (fileType == 1 ? ".txt" : ".csv");
                if (update)
                    std::ofstream(name, std::ios::binary) << out;
                std::ifstream in(name, std::ios::binary);
                ASSERT_TRUE(in) << name;
                std::stringstream golden;
                golden << in.rdbuf();
                EXPECT_EQ(out, golden.str()) << name;
            }
}

// Python's csv module reads both CSV forms back: the cells equal the rows' texts.
TEST_F(Fixture, PythonsCsvModuleReadsBothCsvForms)
{
    if (std::system("python3 -c 'import csv' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 is not installed";
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmora_packet_csv";
    std::filesystem::create_directories(dir);
    Add("Wide", 60);
    std::string report, pure;
    WritePacketTableCsv({1, 5}, options, report);
    options.columns[kColumnDescribe] = 0;
    WritePacketLinesCsv({1, 5}, options, pure);
    std::ofstream(dir / "report.csv") << report;
    std::ofstream(dir / "pure.csv") << pure;
    // Each line as its cells joined by '|', the trailing empty cell of a closing comma kept.
    const std::string script =
        "import csv,sys\n"
        "for f in sys.argv[1:]:\n"
        "  for row in csv.reader(open(f, newline='')):\n"
        "    print('|'.join(row))\n"
        "  print('#')\n";
    std::ofstream(dir / "read.py") << script;
    const std::string out = (dir / "out.txt").string();
    ASSERT_EQ(std::system(("python3 " + (dir / "read.py").string() + " " + (dir / "report.csv").string() + " " +
                           (dir / "pure.csv").string() + " > " + out)
                              .c_str()),
              0);
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // Report form: per packet a title row and a value row (two pairs for 31 fields).
    std::vector<std::string> expected;
    for (int n = 1; n <= 5; ++n) {
        const CPacketRow* r = rows.GetRow(n - 1);
        const int chunks = std::max(1, (r->GetFieldCount() + 49) / 50);
        for (int c = 0; c < chunks; ++c)
            for (int line = 0; line < 2; ++line) {
                auto text = [line](const CPacketField& f) { return std::string(line == 0 ? f.GetTitle() : f.GetText()); };
                std::string t;
                if (c == 0)
                    t = text(r->m_packet) + "|" + text(r->m_name) + "|" + text(r->m_timeStamp) + "|";
                for (int i = 50 * c; i < std::min(r->GetFieldCount(), 50 * (c + 1)); ++i)
                    t += text(*r->GetField(i)) + "|";
                t += c == chunks - 1 ? text(r->m_length) : std::string();  // a cut chunk ends in an empty cell
                expected.push_back(t);
            }
    }
    expected.push_back("#");
    // Pure data form: packets 2..4 with the chosen columns, packet 3 on two lines (50 items), no DESCRIBE field.
    auto pureLine = [&](int n) {
        const CPacketRow* r = rows.GetRow(n - 1);
        std::vector<std::string> items = {r->m_packet.GetText(), r->m_name.GetText(), r->m_timeStamp.GetText()};
        for (int i = 0; i < r->GetFieldCount(); ++i)
            if (std::string(r->GetField(i)->GetTitle()) != "DESCRIBE")
                items.push_back(r->GetField(i)->GetText());
        return items;
    };
    for (int n = 2; n <= 5; ++n) {
        std::vector<std::string> items = pureLine(n);
        std::string line;
        for (size_t i = 0; i < items.size(); ++i) {
            if (i > 0 && i % 50 == 0) {
                expected.push_back(line + "|");  // the line ends in a separator: an empty last cell
                line.clear();
            } else if (i > 0) {
                line += "|";
            }
            line += items[i];
        }
        expected.push_back(line + "|" + rows.GetRow(n - 1)->m_length.GetText());
    }
    expected.push_back("#");
    EXPECT_EQ(lines, expected);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmora
