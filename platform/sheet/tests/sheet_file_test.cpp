// The table file in text and workbook mode, its stored lines, its failure
// texts, and its files as Python's csv, openpyxl and xlwt/xlrd see them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "kept_file.h"
#include "ordinary_user.h"
#include "platform/sheet_file.h"
#include "platform/workbook.h"

using plat::CSheetFile;
using Row = CSheetFile::Row;
namespace fs = std::filesystem;

namespace {

// Drives CSheetFile, and ReadWorkbook under it, against real files in a temporary folder. The
// tests write bytes with Spit, open a table on them, and judge it by its return values, its error
// texts and the bytes Slurp finds afterwards. Where Python and the needed module are present, a
// separate reader confirms the written file, so a mistake shared by the table's own reading and
// writing still shows. The fixture gives each test its own folder, so tests reuse file names
// freely. The settings of the .xls reader are shared by the whole process, and the test that
// changes them puts them back.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. Binary mode leaves CR LF pairs and odd bytes as given, which
// the line end and damage tests depend on. The stream closes on return, so the bytes are in the
// file before a table opens it.
void Spit(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs the system's python3 (where the distribution's modules are) with a script; gives its exit
// code and what it printed.
int Python(const std::string& script, std::string& output)
{
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // The process id keeps test programs running at the same time from overwriting each other's
    // script. Within one process the calls follow one another, so a single name is enough.
    const std::string file = fs::temp_directory_path() / ("sheet_test_" + std::to_string(::getpid()) + ".py");
    Spit(file, script);
    // Standard error is joined to standard output, so a Python traceback lands in the output text
    // and is printed by the assertion that failed.
    FILE* p = ::popen((python + " " + file + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    output.clear();
    size_t n;
    // fread may return less than a full buffer, and only a count of 0 ends the loop. Appending by
    // count also keeps zero bytes.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    // pclose waits for Python to finish, so the script must not be removed before it. It gives a
    // wait status, not an exit code: the macros below unpack it, and an end by signal becomes -1.
    const int rc = ::pclose(p);
    fs::remove(file);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A failed import makes Python exit with a nonzero code, and a shell that finds no python3 does
// too, so both cases read as "not there" and the callers leave out their Python part.
bool HasPythonModule(const char* module)
{
    std::string out;
    return Python(std::string("import ") + module + "\n", out) == 0;
}

using velmora_test::FileSizeLimit;

// googletest builds a new fixture object for each test, so the folder is new and empty at the
// start and is removed with the object.
class SheetFileTest : public ::testing::Test {
protected:
    // Joins the name to the folder without creating or checking anything. A name may carry a
    // subfolder, as "gone/t.csv" does, and that folder may be missing.
    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    QTemporaryDir dir{QString::fromStdString((velmora_test::OrdinaryUserTempBase() / "sheet_test_XXXXXX").string())};
};

}  // namespace

TEST_F(SheetFileTest, ModeFollowsTheExtensionAndTextLoadsEveryLineWithTheCursorOnRowOne)
{
    struct Case {
        const char* name;
        bool workbook;
    } cases[] = {{"a.XLS", true}, {"b.xls", true}, {"c.xlsx", true}, {"d.XLSX", true},
                 {"e.csv", false}, {"f.txt", false}, {"g.xls.csv", false}};
    // None of these files exists, so the mode has to come from the name alone. "g.xls.csv" shows
    // that the last extension decides, and the upper-case names that letter case does not matter.
    for (const Case& c : cases)
        EXPECT_EQ(CSheetFile(Path(c.name), "TestSheet", false).IsWorkbook(), c.workbook) << c.name;

    // CR LF and LF line ends, a last line without one.
    Spit(Path("t.csv"), "\"h1\",\"h2\"\r\n\"a\",\"b\",\"c\"\nlast");
    CSheetFile f(Path("t.csv"), ",", false);
    EXPECT_EQ(f.GetTotalRows(), 3);
    // The lines hold 2, 3 and 1 fields, and the widest one gives the column count.
    EXPECT_EQ(f.GetTotalColumns(), 3);
    EXPECT_TRUE(f.SheetExists());
    EXPECT_EQ(f.GetCurrentRow(), 1);
    Row header, row;
    f.GetFieldNames(header);
    EXPECT_EQ(header, (Row{"h1", "h2"}));
    // Row 0 stands for the row at the cursor, and a read moves the cursor to the row after the one
    // it gave. This read takes row 1, so the two calls below without a number take rows 2 and 3,
    // and the next one finds the cursor at 4 of 3.
    ASSERT_TRUE(f.ReadRow(row, 0));
    EXPECT_EQ(row, header);  // row 0 after a load is row 1
    ASSERT_TRUE(f.ReadRow(row));
    EXPECT_EQ(row, (Row{"a", "b", "c"}));
    ASSERT_TRUE(f.ReadRow(row));
    EXPECT_EQ(row, (Row{"last"}));
    EXPECT_FALSE(f.ReadRow(row));  // past the end: no text
    // Running off the end through the cursor is the normal end of a read loop and leaves the error
    // empty. Asking for a row past the end by number does set a text, as the "row far" case in
    // EveryFailureTextIsExact expects.
    EXPECT_EQ(f.GetLastError(), "");

    // Letters of more than two characters search the header for their upper-case form.
    Spit(Path("n.csv"), "x,ABCD,abcd\n");
    CSheetFile named(Path("n.csv"), ",", false);
    EXPECT_EQ(named.ColumnNumber("abcd", true), 2);
    // Without the flag the name is compared exactly: "abcd" is the third field, and "Abcd" matches
    // neither spelling and gives 0, the value for "not found".
    EXPECT_EQ(named.ColumnNumber("abcd"), 3);
    EXPECT_EQ(named.ColumnNumber("Abcd"), 0);
}

TEST_F(SheetFileTest, StoredLinesSplitAsQuotedFieldsBareFieldsOrOneField)
{
    // A line that starts and ends with a quote is split at the quoted separators, so commas inside
    // a field stay. A quote at one end only, or a line that is a single quote, is plain text. Bare
    // lines split at each separator, and empty ends count: "a,b,," has three commas and gives four
    // fields, nine commas give ten. With "TestSheet" as separator a comma is ordinary text.
    struct Case {
        const char* line;
        const char* separator;
        Row fields;
    } cases[] = {
        {"\"a\",\"b\",\"c\"", ",", {"a", "b", "c"}},
        {"\"a\",\"\",\"c\"", ",", {"a", "", "c"}},
        {"a,b,,", ",", {"a", "b", "", ""}},
        {"\"one\"", ",", {"one"}},
        {"\"open", ",", {"\"open"}},
        {"close\"", ",", {"close\""}},
        {"\"", ",", {"\""}},
        {"", ",", {""}},
        {"Addr,Data(R),Addr,Data(W),", "TestSheet", {"Addr,Data(R),Addr,Data(W),"}},
        {"\"x,y\"", "TestSheet", {"x,y"}},
        {"p;q", ";", {"p", "q"}},
        // Lines longer than a machine word, runs of separators, bytes above 0x7F.
        {"a,b,c,d,e,f,g,h,i,j,k,l", ",", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"}},
        {",,,,,,,,,", ",", {"", "", "", "", "", "", "", "", "", ""}},
        {"\xC3\xA9,\xC3\xA9\xC3\xA9,\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF,z", ",",
         {"\xC3\xA9", "\xC3\xA9\xC3\xA9", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "z"}},
        {"a\xA7long field\xA7\xA7z", "\xA7", {"a", "long field", "", "z"}},
        {"\"a,b,c,d,e,f\",\"g\"", ",", {"a,b,c,d,e,f", "g"}},
    };
    for (const Case& c : cases) {
        // The same file is rewritten for each case. The empty case writes a lone line feed, which
        // still loads as one row with one empty field.
        Spit(Path("s.csv"), std::string(c.line) + "\n");
        CSheetFile f(Path("s.csv"), c.separator, false);
        Row row;
        ASSERT_TRUE(f.ReadRow(row, 1)) << c.line;
        EXPECT_EQ(row, c.fields) << c.line;
        // The load counts the fields without splitting: the same number.
        EXPECT_EQ(f.GetTotalColumns(), static_cast<int16_t>(c.fields.size())) << c.line;
    }
}

TEST_F(SheetFileTest, BackupOfATextFileHoldsTheLinesWithLineFeedsOnly)
{
    Spit(Path("mem.csv"), "//one\r\n//two\r\n\r\nAddr,Data,\r\n");
    {
        CSheetFile f(Path("mem.csv"), "TestSheet", true);
        EXPECT_TRUE(f.KeepsBackup());
        // The blank third line is a row of its own, while the line end after the last line does
        // not begin a fifth.
        EXPECT_EQ(f.GetTotalRows(), 4);
    }
    // The backup is made from the loaded lines, not copied byte by byte, so the CR LF ends of the
    // source come out as LF and the blank line stays.
    EXPECT_EQ(Slurp(Path("mem.csv.bak")), "//one\n//two\n\nAddr,Data,\n");
    EXPECT_EQ(Slurp(Path("mem.csv")), "//one\r\n//two\r\n\r\nAddr,Data,\r\n");  // the file itself is not rewritten
    // Nothing loaded: no backup.
    CSheetFile empty(Path("none.csv"), ",", true);
    EXPECT_EQ(empty.GetLastError(), "Error in opening file\n");
    EXPECT_FALSE(fs::exists(Path("none.csv.bak")));
}

TEST_F(SheetFileTest, AddingRowsFillsGapsAppendsAndKeepsTheCursor)
{
    // The file does not exist yet. Opening it is no obstacle to adding rows, and the first added
    // row creates it.
    CSheetFile f(Path("t.csv"), ",", false);
    ASSERT_TRUE(f.AddHeaderRow({"A", "B"}));
    ASSERT_TRUE(f.AddRow({"1", "2"}, 2));
    // Row 5 lies beyond the two rows present, so rows 3 and 4 are filled in with empty fields, two
    // wide like the header.
    ASSERT_TRUE(f.AddRow({"5", "it's"}, 5));
    EXPECT_EQ(f.GetTotalRows(), 5);
    // The table is still open and no transaction was begun, so each change has already reached the
    // file.
    EXPECT_EQ(Slurp(Path("t.csv")), "\"A\",\"B\"\n\"1\",\"2\"\n\"\",\"\"\n\"\",\"\"\n\"5\",\"it's\"\n");

    Row row;
    ASSERT_TRUE(f.ReadRow(row, 2));
    EXPECT_EQ(f.GetCurrentRow(), 3);
    ASSERT_TRUE(f.AddRow({"6", "x"}, 0));
    EXPECT_EQ(f.GetTotalRows(), 6);
    EXPECT_EQ(f.GetCurrentRow(), 3);  // row 0 appends and leaves the cursor
    // With false as last argument the row is inserted, not written over: "ins" becomes row 2 and
    // the old row 2 moves to 3, as the next read shows. The table now has 7 rows.
    ASSERT_TRUE(f.AddRow({"ins", "y"}, 2, false));
    ASSERT_TRUE(f.ReadRow(row, 3));
    EXPECT_EQ(row, (Row{"1", "2"}));
    // Column 4 lies past the two header fields, so in text mode the row is widened: column 3
    // becomes an empty field and "z" the fourth.
    ASSERT_TRUE(f.AddCell("z", 4, 1));
    // The flag makes "B" column letters, thus column 2, and row 0 appends row 8. The table is four
    // columns wide by now, so the new row gets four fields.
    ASSERT_TRUE(f.AddCell("c", "B", 0, true));
    ASSERT_TRUE(f.ReadRow(row, 1));
    EXPECT_EQ(row, (Row{"A", "B", "", "z"}));
    ASSERT_TRUE(f.ReadRow(row, 8));
    EXPECT_EQ(row, (Row{"", "c", "", ""}));
    std::string cell;
    // Row 6 is the former row 5, moved down by the insertion. Lower-case letters work as well.
    ASSERT_TRUE(f.ReadCell(cell, "b", 6, true));
    EXPECT_EQ(cell, "it's");
    Row column;
    ASSERT_TRUE(f.ReadColumn(column, 4));
    // Rows shorter than four fields give an empty text for column 4, so the result has one entry
    // for each of the 8 rows.
    EXPECT_EQ(column, (Row{"z", "", "", "", "", "", "", ""}));
    EXPECT_EQ(f.ColumnNumber("iv", true), 256);
    EXPECT_EQ(f.ColumnNumber("aa", true), 27);
    EXPECT_EQ(f.ColumnNumber("B"), 2);

    // Read back by Python's csv module: the single quote is kept as it is.
    if (HasPythonModule("csv")) {
        std::string out;
        // newline='' hands the line ends to the csv module untouched. The output also shows that
        // older rows kept their own width: "ins|y" has two fields, the header and the last row
        // four.
        ASSERT_EQ(Python("import csv\nfor r in csv.reader(open('" + Path("t.csv") + "', newline='')):\n"
                         "    print('|'.join(r))\n",
                         out),
                  0)
            << out;
        EXPECT_EQ(out, "A|B||z\nins|y\n1|2\n|\n|\n5|it's\n6|x\n|c||\n");
    }
}

TEST_F(SheetFileTest, EveryFailureTextIsExact)
{
    CSheetFile text(Path("t.csv"), ",", false);
    CSheetFile book(Path("w.xlsx"), "TestSheet", false);
    Row row;
    std::string cell;
    // The cases share the two tables and run in order, so each relies on what the earlier ones
    // left. "no header" needs a workbook without a header, and "extend dup", "fewer", "too many"
    // and "cell far" need the two columns h and i that "header ok" makes. A new case must not
    // change that state for those after it.
    struct Case {
        const char* what;
        std::function<bool()> call;
        CSheetFile* file;
        std::string text;
    } cases[] = {
        {"no header", [&] { return book.AddRow({"a"}, 2); }, &book, "No header row. Add header row first\n"},
        {"header dup", [&] { return book.AddHeaderRow({"h", "h"}); }, &book, "Duplicate header row field:h\n"},
        {"header ok", [&] { return book.AddHeaderRow({"h", "i"}); }, &book, "Duplicate header row field:h\n"},
        {"extend dup", [&] { return book.AddHeaderRow({"i"}); }, &book, "Duplicate header row field:i\n"},
        {"fewer", [&] { return book.AddRow({"one"}, 1, true); }, &book,
         "Number of columns in new header row cannot be less than the number of columns in previous header row"},
        {"too many", [&] { return book.AddRow({"1", "2", "3"}, 2); }, &book,
         "Number of columns to be added cannot be greater than the number of fields\n"},
        {"cell far", [&] { return book.AddCell("x", 4, 2); }, &book,
         "Cell column to be added cannot be greater than the number of fields\n"},
        {"column 0", [&] { return text.ReadColumn(row, 0); }, &text, "Column cannot be zero\n"},
        {"cell 0", [&] { return text.AddCell("x", 0, 1); }, &text, "Column cannot be zero\n"},
        {"replace", [&] { return text.ReplaceRows({"a"}, {"b"}); }, &text, "Function not available for text delimited file\n"},
        {"row far", [&] { return text.ReadRow(row, 9); }, &text, "Desired row is greater than total number of rows in spreadsheet\n"},
        {"cell read", [&] { return text.ReadCell(cell, 1, 9); }, &text, "Error reading row\n"},
        {"bad letters", [&] { return text.ColumnNumber("A1", true) != 0; }, &text, "Invalid field name or column alphabet\n"},
        {"bad name", [&] { return text.ColumnNumber("nope") != 0; }, &text, "Invalid field name or column alphabet\n"},
        {"negative row", [&] { return text.ReadRow(row, -1); }, &text, "Row cannot be negative\n"},
        {"negative add", [&] { return text.AddRow({"a"}, -3); }, &text, "Row cannot be negative\n"},
        {"negative column", [&] { return text.ReadCell(cell, -2, 1); }, &text, "Column cannot be negative\n"},
        {"rollback", [&] { return text.RollBack(); }, &text, "Error in returning to previous state\n"},
    };
    for (Case& c : cases) {
        const bool ok = c.call();
        // This call is expected to succeed. It stands in the table because later cases need its
        // header, and its text entry is not compared.
        if (std::string(c.what) == "header ok") {
            EXPECT_TRUE(ok) << book.GetLastError();
            continue;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(c.file->GetLastError(), c.text) << c.what;
    }
    // A file that cannot be written: its folder is gone.
    CSheetFile lost(Path("gone/t.csv"), ",", false);
    EXPECT_FALSE(lost.AddRow({"a"}));
    EXPECT_EQ(lost.GetLastError(), "Error writing file\n");
    // The new file that would replace a text file cannot be written whole (a file size limit
    // smaller than it): the commit fails and the file keeps every line it had (the same file).
    const velmora_test::KeptFile kept = velmora_test::KeptFile::Make(Path("keep.csv"), "\"a\",\"b\"\n\"1\",\"2\"\n");
    CSheetFile keep(Path("keep.csv"), ",", false);
    // Inside the transaction AddRow changes the loaded rows without writing, so it succeeds and
    // the size limit meets the commit alone.
    keep.BeginTransaction();
    ASSERT_TRUE(keep.AddRow({"3", "4"}));
    {
        // The three rows take 24 bytes, so 8 cannot hold them. The inner block ends the limit
        // before the checks below and the files written later.
        const FileSizeLimit limit(8);
        EXPECT_FALSE(keep.Commit());
    }
    EXPECT_EQ(keep.GetLastError(), "Error writing file\n");
    EXPECT_TRUE(kept.Unchanged());
    // The same for a workbook: the commit that cannot be written keeps the older workbook.
    {
        CSheetFile book(Path("keep.xlsx"), "TestSheet", false);
        ASSERT_TRUE(book.AddHeaderRow({"a", "b"})) << book.GetLastError();
    }
    const velmora_test::KeptFile keptBook = velmora_test::KeptFile::Of(Path("keep.xlsx"));
    {
        CSheetFile book(Path("keep.xlsx"), "TestSheet", false);
        // Set after the load, so it touches the write alone. There is no transaction here, so
        // AddRow writes at once and reports the failure itself.
        const FileSizeLimit limit(64);
        EXPECT_FALSE(book.AddRow({"3", "4"}, 2));
    }
    EXPECT_TRUE(keptBook.Unchanged());
    // rfind from position 0 can match only at the start, so it gives 0 just for names beginning
    // with ".keep.csv". Such a name would be a leftover of the failed commit.
    for (const auto& e : fs::directory_iterator(dir.path().toStdString()))
        EXPECT_NE(e.path().filename().string().rfind(".keep.csv", 0), 0u) << e.path();  // no new file stays
    // Extending the header of a file that can no longer be written.
    fs::create_directory(Path("sub"));
    Spit(Path("sub/h.csv"), "a,b\n");
    CSheetFile header(Path("sub/h.csv"), ",", false);
    // The header is loaded by now and stays in memory. Without the folder the write has nowhere to
    // go, and AddHeaderRow reports its own text, not the "Error writing file" that AddRow gives.
    fs::remove_all(Path("sub"));
    EXPECT_FALSE(header.AddHeaderRow({"c"}));
    EXPECT_EQ(header.GetLastError(), "Problems with adding headers\n");
    // A read-only workbook refuses a sheet delete with the sheet's text.
    Spit(Path("x.xls"), "");
    CSheetFile xls(Path("x.xls"), "TestSheet", false);
    EXPECT_FALSE(xls.DeleteSheet());
    EXPECT_EQ(xls.GetLastError(), "Error deleting sheet\n");
}

TEST_F(SheetFileTest, RewritingAFileKeepsItsPermissionBits)
{
    // Each commit writes a new file over the old one; the old file's permission bits go with it.
    for (const char* name : {"kept.csv", "kept.xlsx"}) {
        const std::string path = Path(name);
        {
            CSheetFile f(path, "TestSheet", false);
            ASSERT_TRUE(f.AddHeaderRow({"a", "b"})) << f.GetLastError();
        }
        // Mode 0640 is neither the usual 0644 of a new file nor the 0600 of a private temporary
        // one, so a rewrite that lost the old bits would be seen.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                        fs::perm_options::replace);
        CSheetFile f(path, "TestSheet", false);
        ASSERT_TRUE(f.AddRow({"1", "2"}, 2)) << f.GetLastError();
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
            << name;
        // Proves that the rewrite took place. The bits would also be unchanged if nothing had been
        // written.
        CSheetFile back(path, "TestSheet", false);
        EXPECT_EQ(back.GetTotalRows(), 2) << name;
    }
}

// A commit by an ordinary user over a read-only text file or workbook of the user's own: the
// sheet's failure text, and the file stays as it was.
TEST_F(SheetFileTest, AReadOnlyFileIsNotReplacedByACommit)
{
    // QTemporaryDir makes its folder for its owner alone. Others need the search right to reach
    // the files in it.
    ASSERT_EQ(::chmod(dir.path().toStdString().c_str(), 0755), 0);
    ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(dir.path().toStdString()));
    struct Case {
        const char* name;
        std::string error;
    };
    // The system's reason is in the language of the process.
    const std::string denied = std::strerror(EACCES);
    // The text file reports the sheet's general text, while the workbook's message names the file
    // and carries the system's reason.
    for (const Case& c : {Case{"locked.csv", "Error writing file\n"},
                          Case{"locked.xlsx", "The workbook locked.xlsx cannot be written (" + denied + ")."}}) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        {
            CSheetFile f(path, "TestSheet", false);
            ASSERT_TRUE(f.AddHeaderRow({"a", "b"})) << f.GetLastError();
        }
        ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(path));
        // A rename over a file needs rights in its folder, not on the file, so the refusal has to
        // come from the mode of the file itself. Root is not held back by these bits, which is why
        // the attempt below runs as another user.
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        const std::string before = Slurp(path);
        // Both results live outside the block, since the table ends with it and the checks run
        // under the test's own user again. Starting with true means that a result not set counts
        // as a failure.
        bool added = true;
        std::string error;
        {
            velmora_test::CAsOrdinaryUser user;
            ASSERT_TRUE(user.Ok());
            CSheetFile f(path, "TestSheet", false);
            added = f.AddRow({"1", "2"}, 2);
            error = f.GetLastError();
        }
        EXPECT_FALSE(added);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Slurp(path), before);
    }
}

// Links planted in the file's folder (at the name a new file once had, and at the file itself)
// never lead a write elsewhere: the file they name stays as it was, the link at the file is
// replaced by the written file.
TEST_F(SheetFileTest, LinksPlantedBesideOrAtTheFileAreNotFollowed)
{
    for (const std::string ext : {".csv", ".xlsx"}) {
        SCOPED_TRACE(ext);
        const std::string victim = Path("victim" + ext);
        {
            CSheetFile v(victim, "TestSheet", false);
            ASSERT_TRUE(v.AddHeaderRow({"victim", "own"})) << v.GetLastError();
        }
        const std::string before = Slurp(victim);
        const std::string path = Path("planted" + ext);
        const std::string oldTemporary = Path("~planted" + ext + ".new");
        // The first half: the link waits at a name beside the file. A writer that opened this name
        // for its new file would write through the link into the victim.
        fs::create_symlink(victim, oldTemporary);
        {
            CSheetFile f(path, "TestSheet", false);
            ASSERT_TRUE(f.AddHeaderRow({"a", "b"})) << f.GetLastError();
        }
        EXPECT_EQ(Slurp(victim), before);
        EXPECT_TRUE(fs::is_symlink(oldTemporary));
        // symlink_status describes the entry itself. Plain status would follow a link to the
        // victim and call that a regular file too.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));

        fs::remove(path);
        fs::create_symlink(victim, path);
        {
            // The second half: the load does read through the link, so the table starts with the
            // victim's header, which the workbook needs before it takes a row 2. The write then
            // puts a regular file in place of the link.
            CSheetFile f(path, "TestSheet", false);
            ASSERT_TRUE(f.AddRow({"1", "2"}, 2)) << f.GetLastError();
        }
        EXPECT_EQ(Slurp(victim), before);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        CSheetFile back(path, "TestSheet", false);
        // The header that came from the victim and the new row.
        EXPECT_EQ(back.GetTotalRows(), 2);
    }
}

TEST_F(SheetFileTest, XlsxWorkbookWritesEverySheetBacksUpAndReadsBack)
{
    const std::string path = Path("book.xlsx");
    {
        CSheetFile f(path, "Other", false);
        ASSERT_TRUE(f.AddHeaderRow({"k", "v"})) << f.GetLastError();
        ASSERT_TRUE(f.AddRow({"keep", "me"}, 2)) << f.GetLastError();
    }
    {
        CSheetFile f(path, "TestSheet", true);
        EXPECT_FALSE(f.SheetExists());
        // The three changes below become a single write of the workbook at Commit. The sheet
        // "Other" has to survive it, which the sheet list further down confirms.
        f.BeginTransaction();
        ASSERT_TRUE(f.AddHeaderRow({"Name", "Value"}));
        ASSERT_TRUE(f.AddRow({"it's", "1"}, 2));
        ASSERT_TRUE(f.AddRow({"b", ""}, 0));
        ASSERT_TRUE(f.Commit()) << f.GetLastError();
    }
    {
        CSheetFile f(path, "TestSheet", true);  // the backup sheet is added now
        EXPECT_TRUE(f.KeepsBackup()) << f.GetLastError();
        EXPECT_EQ(f.GetTotalRows(), 3);
        Row row;
        ASSERT_TRUE(f.ReadRow(row, 2));
        EXPECT_EQ(row, (Row{"it's", "1"}));
        // StoredLines counts from 0, so entry 1 is row 2. A workbook row is kept as quoted fields
        // joined by the three characters ;.? and the single quote is stored as it is.
        EXPECT_EQ(f.StoredLines()[1], "\"it's\",;.?\"1\"");
        // The new values come first, then the ones to look for. The one value "it's" is enough to
        // find row 2.
        ASSERT_TRUE(f.ReplaceRows({"a", "2"}, {"it's"}));
        ASSERT_TRUE(f.ReadRow(row, 2));
        EXPECT_EQ(row, (Row{"a", "2"}));
    }
    {
        CSheetFile again(path, "TestSheet", true);  // the backup sheet exists: loaded, no backup
        EXPECT_FALSE(again.KeepsBackup());
        EXPECT_EQ(again.GetTotalRows(), 3);
    }
    plat::CWorkbook book;
    std::string error;
    ASSERT_TRUE(plat::ReadWorkbook(path, book, error)) << error;
    ASSERT_EQ(book.sheets.size(), 3u);
    EXPECT_EQ(book.sheets[0].name, "Other");
    // Text counts rows and columns from 0, so (1, 1) is the second field of row 2.
    EXPECT_EQ(book.sheets[0].Text(1, 1), "me");
    ASSERT_NE(book.Find("CSpreadSheetBackup"), nullptr);
    // The backup sheet was filled when the table was opened, before ReplaceRows, so it still has
    // "it's" where "TestSheet" now has "a".
    EXPECT_EQ(book.Find("CSpreadSheetBackup")->Text(1, 0), "it's");

    // Only a header: the sheet is made, no rows.
    CSheetFile h(Path("head.xlsx"), "H", false);
    ASSERT_TRUE(h.AddHeaderRow({"only"}));
    CSheetFile h2(Path("head.xlsx"), "H", false);
    // The header counts as row 1.
    EXPECT_EQ(h2.GetTotalRows(), 1);

    // A write that cannot finish (a name a sheet may not have) leaves the workbook as it was.
    const std::string before = Slurp(path);
    CSheetFile bad(path, "bad[name]", false);
    EXPECT_FALSE(bad.AddHeaderRow({"x"}));
    EXPECT_NE(bad.GetLastError(), "");
    EXPECT_EQ(Slurp(path), before);

    if (HasPythonModule("openpyxl")) {
        std::string out;
        ASSERT_EQ(Python("import openpyxl\nwb = openpyxl.load_workbook('" + path + "')\n"
                         "print(wb.sheetnames)\nfor r in wb['TestSheet'].iter_rows(values_only=True): print(r)\n",
                         out),
                  0)
            << out;
        // The empty text in row 3 reads back as no value at all, and "2" stays text.
        EXPECT_EQ(out, "['Other', 'TestSheet', 'CSpreadSheetBackup']\n('Name', 'Value')\n('a', '2')\n('b', None)\n");
    }
}

TEST_F(SheetFileTest, SaveAsFromTextWritesAnXlsxThatReadsBackTheSameRows)
{
    Spit(Path("t.csv"), "\"h1\",\"h2\"\n\"it's\",\"x\"\n\"3\",\"4\"\n");
    CSheetFile f(Path("t.csv"), ",", false);
    // From a text file the argument is the sheet's name, and the workbook takes the file's name
    // with the extension .xlsx.
    ASSERT_TRUE(f.SaveAs("TestSheet")) << f.GetLastError();
    ASSERT_TRUE(fs::exists(Path("t.xlsx")));
    CSheetFile back(Path("t.xlsx"), "TestSheet", false);
    EXPECT_EQ(back.GetTotalRows(), 3);
    Row row;
    ASSERT_TRUE(back.ReadRow(row, 2));
    EXPECT_EQ(row, (Row{"it's", "x"}));
    EXPECT_FALSE(f.SaveAs("TestSheet"));  // the sheet has columns already

    // Duplicate header fields: numbered columns, every row one down.
    Spit(Path("d.csv"), "\"h\",\"h\"\n\"1\",\"2\"\n");
    CSheetFile d(Path("d.csv"), ",", false);
    // The save succeeds although the duplicate is left as the last error. The sheet's first row
    // becomes the column numbers 1 and 2, the old header moves to row 2 and the data to row 3.
    ASSERT_TRUE(d.SaveAs("S"));
    EXPECT_EQ(d.GetLastError(), "Duplicate header row field:h\n");
    CSheetFile db(Path("d.xlsx"), "S", false);
    ASSERT_EQ(db.GetTotalRows(), 3);
    ASSERT_TRUE(db.ReadRow(row, 1));
    EXPECT_EQ(row, (Row{"1", "2"}));
    ASSERT_TRUE(db.ReadRow(row, 2));
    EXPECT_EQ(row, (Row{"h", "h"}));

    // And the workbook back to text.
    fs::remove(Path("t.csv"));
    // From a workbook the argument is the separator, and the result goes to t.csv. That file was
    // removed just before, so the bytes compared come from this save.
    ASSERT_TRUE(back.SaveAs(","));
    EXPECT_EQ(Slurp(Path("t.csv")), "\"h1\",\"h2\"\n\"it's\",\"x\"\n\"3\",\"4\"\n");

    if (HasPythonModule("openpyxl")) {
        std::string out;
        ASSERT_EQ(Python("import openpyxl\nws = openpyxl.load_workbook('" + Path("t.xlsx") + "')['TestSheet']\n"
                         "for r in ws.iter_rows(values_only=True): print(r, [type(v).__name__ for v in r])\n",
                         out),
                  0)
            << out;
        // The type names show that "3" and "4" were written as text cells, so digits are not
        // turned into numbers on the way.
        EXPECT_EQ(out, "('h1', 'h2') ['str', 'str']\n(\"it's\", 'x') ['str', 'str']\n('3', '4') ['str', 'str']\n");
    }
}

TEST_F(SheetFileTest, XlsIsReadOnlyAndItsCellsMatchXlrd)
{
    // lines.xls: sheet "TestSheet" with '//head', 'Addr,Data(R),', '0X00,0X12,', "it's" in column A,
    // then 42 and 2.5 in row 5; a second sheet "Second" with 'x'.
    const std::string path = Path("lines.xls");
    // The test works on a copy, so the shared sample stays out of reach of the write attempts.
    std::filesystem::copy_file(SHEET_TEST_DATA "/lines.xls", path);
    std::string out;
    const std::string before = Slurp(path);
    CSheetFile f(path, "TestSheet", true);
    EXPECT_TRUE(f.IsWorkbook());
    EXPECT_FALSE(f.KeepsBackup());  // the backup sheet cannot be written
    EXPECT_EQ(f.GetLastError(), "An .xls workbook cannot be written: save the table as .xlsx\n");
    // The refused backup sets the last error but not the file error: the workbook itself was read,
    // and the table can be used.
    EXPECT_EQ(f.GetFileError(), "");
    ASSERT_EQ(f.GetTotalRows(), 5);
    EXPECT_EQ(f.GetTotalColumns(), 2);
    Row column;
    ASSERT_TRUE(f.ReadColumn(column, 1));
    EXPECT_EQ(column, (Row{"//head", "Addr,Data(R),", "0X00,0X12,", "it's", "42"}));
    Row header;
    f.GetFieldNames(header);
    // Row 1 has nothing in column 2, so its field name is made from the column number: F2.
    EXPECT_EQ(header, (Row{"//head", "F2"}));
    std::string cell;
    ASSERT_TRUE(f.ReadCell(cell, 2, 5));
    // The column comes first, then the row: this is B5.
    EXPECT_EQ(cell, "2.5");
    EXPECT_FALSE(f.AddRow({"a"}, 2));
    EXPECT_FALSE(f.ReplaceRows({"a"}, {"b"}));
    EXPECT_FALSE(f.DeleteSheet("Second"));
    EXPECT_EQ(f.GetLastError(), "An .xls workbook cannot be written: save the table as .xlsx\n");
    EXPECT_EQ(Slurp(path), before);

    if (HasPythonModule("xlrd")) {
        ASSERT_EQ(Python("import xlrd\nws = xlrd.open_workbook('" + path + "').sheet_by_name('TestSheet')\n"
                         "for r in range(ws.nrows): print(ws.cell_value(r, 0))\n",
                         out),
                  0)
            << out;
        // xlrd gives number cells as floats, so it prints 42.0 where the table's text is "42".
        EXPECT_EQ(out, "//head\nAddr,Data(R),\n0X00,0X12,\nit's\n42.0\n");
    }
}

TEST_F(SheetFileTest, AnUnreadableWorkbookGivesItsTextAndStaysAsItWas)
{
    for (const char* name : {"broken.xlsx", "broken.xls"}) {
        const std::string path = Path(name);
        Spit(path, "this is no workbook");
        CSheetFile f(path, "TestSheet", true);
        EXPECT_NE(f.GetFileError().find("cannot be read"), std::string::npos) << name << ": " << f.GetFileError();
        EXPECT_EQ(f.GetTotalRows(), 0);
        // Nothing was loaded, so a write now would replace the user's file with an almost empty
        // workbook. The refusal keeps the bytes as they were.
        EXPECT_FALSE(f.AddHeaderRow({"a"}));
        EXPECT_EQ(Slurp(path), "this is no workbook") << name;
    }
    // A zip without a workbook's parts.
    CSheetFile f(Path("t.csv"), ",", false);
    ASSERT_TRUE(f.AddRow({"x"}));
    ASSERT_TRUE(f.SaveAs("S"));
    const std::string good = Slurp(Path("t.xlsx"));
    // A zip keeps its directory of entries at the end, so the first half starts like a workbook
    // but has lost the list of its parts.
    Spit(Path("cut.xlsx"), good.substr(0, good.size() / 2));
    CSheetFile cut(Path("cut.xlsx"), "S", true);
    EXPECT_NE(cut.GetFileError(), "");
}

// ".xls" files are read by the reader process: damaged files, and a reader that crashes, hangs,
// eats memory or floods its output, end in the workbook's message, and the next read works.
TEST_F(SheetFileTest, XlsReaderFailuresEndInTheWorkbooksMessage)
{
    const std::string good = Path("lines.xls");
    std::filesystem::copy_file(SHEET_TEST_DATA "/lines.xls", good);
    const std::string bytes = Slurp(good);
    // Damaged copies: cut, and with runs of bytes overwritten all through the file.
    for (size_t cut : {size_t(0), size_t(100), size_t(512), size_t(2000), bytes.size() - 1}) {
        Spit(Path("cut.xls"), bytes.substr(0, cut));
        plat::CWorkbook book;
        std::string error;
        // A damaged copy may still be readable, so success is accepted as well. What counts is
        // that a failure names the workbook and that the test process lives on.
        if (!plat::ReadWorkbook(Path("cut.xls"), book, error)) {
            EXPECT_NE(error.find("cut.xls cannot be read"), std::string::npos) << error;
        }
    }
    // A step of 97 bytes shares no factor with the 512-byte sectors of the format, so the runs
    // fall at changing places within them.
    for (size_t at = 0; at + 8 < bytes.size(); at += 97) {
        std::string damaged = bytes;
        // The run is 0xFF, 0xE0, 0xC1 and so on down to 0x26, a mix of high and low byte values.
        for (size_t i = 0; i < 8; ++i)
            damaged[at + i] = static_cast<char>(0xFF - i * 31);
        Spit(Path("damaged.xls"), damaged);
        plat::CWorkbook book;
        std::string error;
        if (!plat::ReadWorkbook(Path("damaged.xls"), book, error)) {
            EXPECT_NE(error.find("damaged.xls cannot be read"), std::string::npos) << at << ": " << error;
        }
    }

    // A copy, not a reference: the loop changes the shared settings and restores them from here
    // after each case.
    const plat::CXlsReaderSettings saved = plat::XlsReaderSettings();
    // Each script stands in for the reader process. exec replaces the shell, so the process to be
    // stopped is the program itself. tail looks for a last line in endless zeros and keeps storing
    // them until the 64 MiB limit. "half an answer" announces a name of 5 bytes and sends 2. The
    // empty script means that no program is written, so there is none to start.
    struct Case {
        const char* what;
        std::string script;
        int milliseconds;
        unsigned long long memory, output;
        const char* reason;
    } cases[] = {
        {"crash", "kill -SEGV $$", 20000, saved.memoryBytes, saved.outputBytes, "its reader ended abnormally"},
        {"hang", "exec sleep 30", 300, saved.memoryBytes, saved.outputBytes, "its reader took too long"},
        {"memory", "exec tail /dev/zero", 20000, 64ull << 20, saved.outputBytes, "(not a readable .xls file"},
        {"flood", "exec cat /dev/zero", 20000, saved.memoryBytes, 1ull << 20, "it holds more than can be read"},
        {"half an answer", "printf 'S\\005\\000\\000\\000ab'", 20000, saved.memoryBytes, saved.outputBytes,
         "its reader's answer is broken"},
        {"missing", "", 20000, saved.memoryBytes, saved.outputBytes, "its reader cannot be started"},
    };
    for (const Case& c : cases) {
        const std::string program = Path(std::string("reader-") + c.what);
        if (!c.script.empty()) {
            Spit(program, "#!/bin/sh\n" + c.script + "\n");
            // A file written by a stream has no execute bit, and without it the script could not
            // be started.
            fs::permissions(program, fs::perms::owner_all);
        }
        plat::XlsReaderSettings().program = program;
        plat::XlsReaderSettings().milliseconds = c.milliseconds;
        plat::XlsReaderSettings().memoryBytes = c.memory;
        plat::XlsReaderSettings().outputBytes = c.output;
        const auto start = std::chrono::steady_clock::now();
        CSheetFile f(good, "TestSheet", false);
        // Well under the 20 seconds most cases allow and the 30 the hanging reader sleeps, so a
        // case passes only if its own limit ends it and the reader is not waited for.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.what;
        EXPECT_FALSE(f.IsLoaded()) << c.what;
        EXPECT_NE(f.GetFileError().find("The workbook lines.xls cannot be read"), std::string::npos)
            << c.what << ": " << f.GetFileError();
        EXPECT_NE(f.GetFileError().find(c.reason), std::string::npos) << c.what << ": " << f.GetFileError();
        // The checks in this loop do not leave the test when they fail, so the settings are
        // restored after each case. The read below needs the real reader again.
        plat::XlsReaderSettings() = saved;
    }
    CSheetFile again(good, "TestSheet", false);
    ASSERT_TRUE(again.IsLoaded()) << again.GetFileError();
    Row column;
    ASSERT_TRUE(again.ReadColumn(column, 1));
    EXPECT_EQ(column, (Row{"//head", "Addr,Data(R),", "0X00,0X12,", "it's", "42"}));
}

TEST_F(SheetFileTest, DamagedWorkbookPartsEndInAMessage)
{
    // Valid zips whose parts lie: each ends in a text naming the workbook, never in a crash.
    const std::string good_book =
        "<workbook xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'><sheets>"
        "<sheet name='TestSheet' sheetId='1' r:id='rId1'/></sheets></workbook>";
    const std::string good_rels =
        "<Relationships><Relationship Id='rId1' Target='worksheets/sheet1.xml'/></Relationships>";
    auto sheet = [](const std::string& cells) { return "<worksheet><sheetData>" + cells + "</sheetData></worksheet>"; };
    // Each unreadable case spoils one thing in an otherwise good set: text 99 of a list of one,
    // row 0 where rows start at 1, or column XFE, which is 16385 and one past the last, XFD. The
    // readable case mixes oddities that must be put up with: a row number far out of range, a cell
    // without a reference, text in two runs, and a row beyond the table.
    struct Case {
        const char* what;
        std::string book, rels, strings, cells;
        bool readable;
    } cases[] = {
        {"shared text past the end", good_book, good_rels, "<sst><si><t>a</t></si></sst>",
         sheet("<row r='1'><c r='A1' t='s'><v>99</v></c></row>"), false},
        {"row zero", good_book, good_rels, "", sheet("<row r='1'><c r='A0'><v>1</v></c></row>"), false},
        {"column past XFD", good_book, good_rels, "", sheet("<row r='1'><c r='XFE1'><v>1</v></c></row>"), false},
        {"broken xml", good_book, good_rels, "", "<worksheet><sheetData><row", false},
        {"no part for the sheet", good_book, "<Relationships/>", "", sheet(""), false},
        {"broken book", "<workbook><sheets><sheet", good_rels, "", sheet(""), false},
        {"far cell and odd rows", good_book, good_rels, "<sst><si><r><t>x</t></r><r><t>y</t></r></si></sst>",
         sheet("<row r='99999999999'><c t='s'><v>0</v></c></row><row r='3'><c r='B3' t='inlineStr'><is><t>in</t></is>"
               "</c><c r='C3' t='b'><v>1</v></c><c r='D3'><v>2.5</v></c></row><row r='70000'><c r='A70000'><v>7</v></c></row>"),
         true},
    };
    // The workbooks are built by Python, so without it there is nothing to open.
    if (!HasPythonModule("zipfile"))
        GTEST_SKIP() << "no python3";
    for (const Case& c : cases) {
        const std::string path = Path("damaged.xlsx");
        fs::remove(path);
        // Makes a Python literal in triple quotes, so the single quotes around the XML attributes
        // need no escape. Backslashes are doubled, or Python would read them as escapes.
        auto quoted = [](const std::string& s) {
            std::string out = "'''";
            for (char ch : s)
                out += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
            return out + "'''";
        };
        std::string script = "import zipfile\nz = zipfile.ZipFile('" + path + "', 'w', zipfile.ZIP_DEFLATED)\n"
                             "z.writestr('xl/workbook.xml', " + quoted(c.book) + ")\n"
                             "z.writestr('xl/_rels/workbook.xml.rels', " + quoted(c.rels) + ")\n"
                             "z.writestr('xl/worksheets/sheet1.xml', " + quoted(c.cells) + ")\n";
        // The part is left out when a case has no shared texts, and a workbook without it must
        // still be handled.
        if (!c.strings.empty())
            script += "z.writestr('xl/sharedStrings.xml', " + quoted(c.strings) + ")\n";
        script += "z.close()\n";
        std::string out;
        ASSERT_EQ(Python(script, out), 0) << out;
        CSheetFile f(path, "TestSheet", false);
        EXPECT_EQ(f.GetFileError().empty(), c.readable) << c.what << ": " << f.GetFileError();
        if (!c.readable) {
            EXPECT_NE(f.GetFileError().find("damaged.xlsx cannot be read"), std::string::npos) << c.what;
            continue;
        }
        Row header, row;
        f.GetFieldNames(header);
        // The cell without a reference lands in A1, and its two runs join to "xy". Columns 2 to 4
        // have no text in row 1 and take their names from their numbers.
        EXPECT_EQ(header, (Row{"xy", "F2", "F3", "F4"}));
        ASSERT_EQ(f.GetTotalRows(), 3);  // rows past 65 536 are outside the sheet's table
        ASSERT_TRUE(f.ReadRow(row, 3));
        // Column A has no cell in row 3 and gives an empty text. The inline text comes through as
        // it is, the boolean 1 becomes "TRUE", and the number keeps its short form.
        EXPECT_EQ(row, (Row{"", "in", "TRUE", "2.5"}));
    }
}
