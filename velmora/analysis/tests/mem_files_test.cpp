// Analyzer files: the head and its size, the text and CSV layouts, their import
// back (text lines, CSV, .xls and .xlsx sheets) and the merge of two tables.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "doc_host.h"
#include "mem_file_support.h"
#include "memory_files.h"
#include "platform/sheet_file.h"
#include "file_size_limit.h"
#include "kept_file.h"
#include "ordinary_user.h"

using namespace velmora;
using namespace memfiletest;

namespace {

std::tm Day()
{
    std::tm d{};
    d.tm_year = 2026 - 1900;
    d.tm_mon = 11;
    d.tm_mday = 7;
    return d;
}

std::vector<std::string> Banner()
{
    return Lines(CurrentIdentity().GetExportBanner());
}

class MemFiles : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    // Writes the file as the export does and gives its path.
    std::string Export(const std::string& name, const CMemGroupTable* t)
    {
        const std::string path = Path(name);
        EXPECT_TRUE(WriteWholeFile(
            path, BuildAnalyzerFile(HasTxtExtension(path) ? CMemFileKind::kText : CMemFileKind::kCsv, name, t, Day())));
        return path;
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(MemFiles, HeadOnlyAndTheSizePatchedOverTheRule)
{
    const std::string bytes = BuildAnalyzerFile(CMemFileKind::kText, "mem.txt", nullptr, Day());
    std::vector<std::string> expected = Banner();
    ASSERT_EQ(expected.size(), 4u);
    expected.insert(expected.end(), {"//Filename: mem.txt", "//File size:0 KB", std::string(119, '-'),
                                     "// File created on:  2026/12/07",
                                     "//Logic Analyzer dynamic memory module relative parameter ", ""});
    EXPECT_EQ(Lines(bytes), expected);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n");
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);  // every line end is CR LF

    // Rows until the file is 12 KB: "12 KB" and its line end take seven of the 125 dashes.
    auto t = std::make_unique<CMemGroupTable>();
    std::string file;
    while ((file = BuildAnalyzerFile(CMemFileKind::kCsv, "mem.csv", t.get(), Day())).size() >> 10 < 12) {
        auto row = std::make_unique<CMemRow>();
        for (int c = 0; c < 16; ++c)
            row->AddCell(Cell("0X0000", "0X00", 0));
        t->AddRow(std::move(row));
    }
    ASSERT_EQ(file.size() >> 10, 12u);
    const std::vector<std::string> lines = Lines(file);
    EXPECT_EQ(lines[5], "//File size:12 KB");
    EXPECT_EQ(lines[6], std::string(118, '-'));
    EXPECT_EQ(lines[7], "// File created on:  2026/12/07");
}

TEST_F(MemFiles, TextAndCsvLayoutsOfEveryKindOfRow)
{
    struct Case {
        int kind;
        int16_t tableKind;
        std::vector<std::string> rows;
    } cases[] = {
        {CMemFileKind::kText, CMemGroupTable::kPlainGrid,
         {"Head", "Address:0X50",
          "Addr /Data(R) /Addr /Data(W) /", "0X00 /0X12    /0X01 /0XA5    /",
          "Addr /Data    /Addr /Data(R) /", "0X02 /        /     /0X7F    /",
          "Bomit", "...Unused:0X04~0X4F",
          "Addr /Data(W) /Addr /Data    /", "0X50 /0X01    /0X51 /        /"}},
        {CMemFileKind::kText, CMemGroupTable::kChipGroups,
         {"Head", "Address:0X50",
          "Addr         /Data(R)         /Addr         /Data(W)         /",
          "0X00         /0X12            /0X01         /0XA5            /",
          "Addr         /Data            /Addr         /Data(R)         /",
          "0X02         /                /             /0X7F            /",
          "Bomit", "...Unused:0X04~0X4F",
          "Addr         /Data(W)         /Addr         /Data            /",
          "0X50         /0X01            /0X51         /                /"}},
        {CMemFileKind::kCsv, CMemGroupTable::kGrouped,
         {"Head", "Address:0X50", "Addr,Data(R),Addr,Data(W),", "0X00,0X12,0X01,0XA5,", "Addr,Data,Addr,Data(R),",
          "0X02,,,0X7F,", "Bomit", "...Unused:0X04~0X4F", "Addr,Data(W),Addr,Data,", "0X50,0X01,0X51,,"}},
    };
    for (const Case& c : cases) {
        auto t = SampleTable(c.tableKind);
        auto empty = std::make_unique<CMemRow>();
        empty->isCaption = true;
        empty->caption = "no cells";
        t->AddRow(std::move(empty));
        std::vector<std::string> lines = Lines(BuildAnalyzerFile(c.kind, "m", t.get(), Day()));
        lines.erase(lines.begin(), lines.begin() + 10);
        std::vector<std::string> expected = c.rows;
        expected.insert(expected.end(), {"", ""});  // a row without cells: two empty lines
        EXPECT_EQ(lines, expected) << c.kind << "/" << c.tableKind;
    }
}

TEST_F(MemFiles, ColumnKindsAndDataRowsFromLines)
{
    std::vector<int16_t> kinds{7};
    EXPECT_FALSE(ParseColumnKinds("Head", "/", kinds));
    EXPECT_EQ(kinds, std::vector<int16_t>{7});
    EXPECT_TRUE(ParseColumnKinds("Addr /Data(R) /Addr/ Data(W)/Addr /data(w) /tail", "/", kinds));
    EXPECT_EQ(kinds, (std::vector<int16_t>{-1, 0, -1, 1, -1, -1}));
    EXPECT_TRUE(ParseColumnKinds("Addr,Data,", ",", kinds));
    EXPECT_EQ(kinds, (std::vector<int16_t>{-1, -1}));

    kinds = {-1, 0, -1, 1};
    CMemGroupTable t;
    t.AddRow(ParseDataRow(" 0X10 / 0X01 /0X11/0X02/0X12/0X03/ignored", "/", kinds));
    t.AddRow(ParseDataRow("0X20/  /", "/", kinds));
    t.AddRow(ParseDataRow("no separator", "/", kinds));
    EXPECT_EQ(Describe(t), (std::vector<std::string>{"3 0X10=0X01(0,1) 0X11=0X02(1,1) 0X12=0X03(-1,1)",
                                                     "1 0X20=(-1,0)", "0"}));
}

TEST_F(MemFiles, TextAndCsvFilesImportBackTheSameRows)
{
    auto t = SampleTable();
    const std::vector<std::string> original = Describe(*t);

    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(Export("mem.txt", t.get()), false, lines));
    CMemGroupTable fromText;
    std::vector<int16_t> kinds;
    ImportTextLines(lines, fromText, kinds);
    EXPECT_EQ(Describe(fromText), original);
    EXPECT_EQ(fromText.GetRow(0)->GetCellCount(), 1);  // caption and gap rows come back with one cell
    EXPECT_EQ(fromText.GetRow(3)->GetCellCount(), 1);

    const std::string csv = Export("mem.csv", t.get());
    const std::string before = Slurp(csv);
    CMemGroupTable fromCsv;
    {
        plat::CSheetFile sheet(csv, kMemSheetName, true);
        ASSERT_TRUE(sheet.IsLoaded());
        ImportSheetRows(sheet, fromCsv, kinds);
    }
    EXPECT_EQ(Describe(fromCsv), original);
    std::string lf;  // the backup: the same lines, each ended by a line feed
    for (const std::string& l : Lines(before))
        lf += l + "\n";
    EXPECT_EQ(Slurp(csv + ".bak"), lf);
    EXPECT_EQ(Slurp(csv), before);

    // The CSV as Python's csv module reads it.
    if (HasPythonModule("csv")) {
        std::string out;
        ASSERT_EQ(Python("import csv\nrows = list(csv.reader(open('" + csv + "', newline='')))\n"
                         "print(len(rows))\nfor r in rows[10:14]: print(r)\n",
                         out),
                  0)
            << out;
        EXPECT_EQ(out, "20\n['Head']\n['Address:0X50']\n['Addr', 'Data(R)', 'Addr', 'Data(W)', '']\n"
                       "['0X00', '0X12', '0X01', '0XA5', '']\n");
    }

    // The same lines as column A of an .xls sheet: the same rows, the workbook unchanged.
    if (HasPythonModule("xlwt")) {
        const std::string xls = Path("mem.xls");
        std::string out;
        ASSERT_EQ(Python("import xlwt\nwb = xlwt.Workbook()\nws = wb.add_sheet('TestSheet')\n"
                         "for i, l in enumerate(open('" + csv + "', newline='').read().split('\\r\\n')):\n"
                         "    if l: ws.write(i, 0, l)\nwb.save('" + xls + "')\n",
                         out),
                  0)
            << out;
        const std::string book = Slurp(xls);
        CMemGroupTable fromXls;
        {
            plat::CSheetFile sheet(xls, kMemSheetName, true);
            ASSERT_TRUE(sheet.IsLoaded()) << sheet.GetLastError();
            ImportSheetRows(sheet, fromXls, kinds);
        }
        EXPECT_EQ(Describe(fromXls), original);
        EXPECT_EQ(Slurp(xls), book);
    }

    // Saved as .xlsx from the CSV: the same rows again, and openpyxl sees the lines in column A.
    {
        plat::CSheetFile sheet(csv, kMemSheetName, false);
        ASSERT_TRUE(sheet.SaveAs(kMemSheetName)) << sheet.GetLastError();
    }
    CMemGroupTable fromXlsx;
    {
        plat::CSheetFile sheet(Path("mem.xlsx"), kMemSheetName, true);
        ASSERT_TRUE(sheet.IsLoaded()) << sheet.GetLastError();
        ImportSheetRows(sheet, fromXlsx, kinds);
    }
    EXPECT_EQ(Describe(fromXlsx), original);
    if (HasPythonModule("openpyxl")) {
        std::string out;
        ASSERT_EQ(Python("import openpyxl\nws = openpyxl.load_workbook('" + Path("mem.xlsx") +
                             "')['TestSheet']\nprint(ws['A11'].value, ws['A13'].value, ws['A14'].value)\n",
                         out),
                  0)
            << out;
        EXPECT_EQ(out, "Head Addr,Data(R),Addr,Data(W), 0X00,0X12,0X01,0XA5,\n");
    }
}

TEST_F(MemFiles, MergeCompletesTheSharedCellsOnly)
{
    CMemGroupTable object, merge;
    auto row = [](std::vector<CMemCell> cells) {
        auto r = std::make_unique<CMemRow>();
        r->cells = std::move(cells);
        return r;
    };
    object.AddRow(row({Cell("0X00", "0X11", 0), Cell("", "", -1), Cell("0X02", "0X22", 1), Cell("0X03", "0X33", 0)}));
    object.AddRow(row({Cell("0X10", "", -1)}));
    object.AddRow(row({Cell("0X20", "0X44", 0)}));  // no row to pair with
    merge.AddRow(row({Cell("0XFF", "0X99", 1), Cell("0X01", "0X55", 0), Cell("", "", -1)}));  // 3 cells only
    merge.AddRow(row({Cell("0X10", "0X66", -1), Cell("0X11", "0X77", 1)}));
    MergeTables(object, merge);
    EXPECT_EQ(Describe(object),
              (std::vector<std::string>{
                  // write over read, address kept; empty address filled; empty merge value leaves the object's
                  "4 0X00=0X99(1,1) 0X01=0X55(0,1) 0X02=0X22(1,1) 0X03=0X33(0,1)",
                  "1 0X10=0X66(-1,1)",  // a merge kind other than 0 or 1 leaves the object's
                  "1 0X20=0X44(0,1)"}));

    // The merge's readers: a caption line stops them; a gap's two lines become two rows without cells.
    std::vector<int16_t> kinds;
    CMemGroupTable t;
    const std::vector<std::string> gapFile = {"//x", "Addr /Data(R) /", "0X00 /0X01    /", "Bomit", "...Unused:0X01~0X0F",
                                              "Addr /Data(W) /", "0X10 /0X02    /"};
    ASSERT_TRUE(MergeTextLines(gapFile, t, kinds));
    EXPECT_EQ(Describe(t), (std::vector<std::string>{"1 0X00=0X01(0,1)", "0", "0", "1 0X10=0X02(1,1)"}));
    EXPECT_EQ(t.cellsPerRow, 1);
    CMemGroupTable c;
    EXPECT_FALSE(MergeTextLines({"Addr /Data /", "Head", "Caption"}, c, kinds));
    EXPECT_FALSE(MergeTextLines({"//x", "Head"}, c, kinds));

    // The same file as CSV through the sheet path.
    auto sample = SampleTable();
    const std::string csv = Export("cap.csv", sample.get());
    plat::CSheetFile sheet(csv, kMemSheetName, true);
    CMemGroupTable s;
    EXPECT_FALSE(MergeSheetRows(sheet, s, kinds));
}

TEST_F(MemFiles, TxtTestsAndFilesThatCannotBeOpened)
{
    struct Case {
        const char* path;
        bool extension, tail;
    } cases[] = {{"a/mem.txt", true, true},  {"mem.TXT", false, false}, {"mem.csv", false, false},
                 {"memtxt", false, true},     {"x.txt/mem", false, false}, {"mem.txt.csv", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(HasTxtExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(EndsWithTxt(c.path), c.tail) << c.path;
    }
    std::vector<std::string> lines;
    EXPECT_FALSE(ReadTextLines(Path("missing.txt"), false, lines));
    EXPECT_FALSE(ReadTextLines(dir.path().toStdString(), false, lines));  // a folder
    EXPECT_FALSE(WriteWholeFile(Path("no/such/folder/mem.txt"), "x"));
    const std::string ro = Path("ro.txt");
    Spit(ro, "kept\n");
    std::filesystem::permissions(ro, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    EXPECT_TRUE(ReadTextLines(ro, false, lines));
    EXPECT_FALSE(ReadTextLines(ro, true, lines));  // opened for writing too: refused
    EXPECT_FALSE(WriteWholeFile(ro, "lost"));
    EXPECT_EQ(Slurp(ro), "kept\n");
}

// The table writer over an older table on a disk that takes no more than a few kilobytes (a file
// size limit, as a full disk): the write fails and the older table stays, the same file with
// the same bytes, with no file of the write's own beside it.
TEST(MemFileWrites, AWriteTheDiskCutsShortKeepsTheOlderTable)
{
    const std::filesystem::path folder = velmora_test::MakeOrdinaryUserFolder("mem_table_cut");
    ASSERT_FALSE(folder.empty());
    const velmora_test::KeptFile older = velmora_test::KeptFile::Make(folder / "table.txt", "an older table\r\n");
    bool written = true;
    {
        velmora_test::FileSizeLimit limit(4096);
        written = velmora::WriteWholeFile(older.Path().string(), std::string(64 * 1024, 't'));
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(older.Unchanged());
    EXPECT_EQ(velmora_test::NamesIn(folder), std::vector<std::string>{"table.txt"});
    std::filesystem::remove_all(folder);
}
