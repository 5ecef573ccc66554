// The Memory Analyzer's Export..., Import... and Merge... buttons offscreen:
// the files they write, the tabs and grid they give, the Merge dialog and the
// messages of files that cannot be read or written.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <deque>
#include <filesystem>

#include "modal_answer.h"
#include "mem_file_support.h"
#include "memory_analyzer_dlg.h"
#include "memory_files.h"
#include "memory_merge_dlg.h"
#include "platform/message_box.h"
#include "platform/sheet_file.h"

namespace velmora {
namespace {

using namespace memfiletest;
namespace fs = std::filesystem;

// Packs a pixel with red in the low byte, then green, then blue, and drops alpha: red 255, green
// 128, blue 0 gives 0x000080FF. A colour passed to HasColour must use this same layout.
uint32_t Pixel(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return static_cast<uint32_t>(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

// One exactly equal pixel is enough, so blended edge pixels do not count. The loops include
// bottom() and right() because QRect gives the last row and column inside the rectangle. An empty
// rectangle is never entered and gives false.
bool HasColour(const QImage& img, QRect r, uint32_t colour)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Pixel(img, x, y) == colour)
                return true;
    return false;
}

std::vector<std::string> TabTexts(QTabBar* tabs)
{
    std::vector<std::string> out;
    for (int i = 0; i < tabs->count(); ++i)
        out.push_back(tabs->tabText(i).toStdString());
    return out;
}

// Data rows only (a merge refuses captions), with a gap between them.
std::unique_ptr<CMemGroupTable> MergeableTable(std::vector<std::vector<CMemCell>> rows)
{
    auto t = std::make_unique<CMemGroupTable>();
    for (auto& cells : rows) {
        // An empty inner list stands for a gap row, so a caller writes {} between two data rows.
        // The other lists are moved into their row, which is why the parameter is taken by value.
        if (cells.empty()) {
            t->AddRow(NewGapRow("...Unused:0X10~0X1F", 1));
            continue;
        }
        auto r = std::make_unique<CMemRow>();
        r->cells = std::move(cells);
        t->AddRow(std::move(r));
    }
    return t;
}

// Each test gets its own window and temporary folder. The message box handler and the file hooks
// are shared by the whole process, so they are replaced for the test and put back afterwards.
// Helpers queue the file names a command will ask for, click its button, and the test then reads
// what was recorded in boxes, asked and opened.
class MemoryFilesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every message is recorded and answered with OK at once, so no box waits for a user. The
        // call hands back the handler it replaces, which TearDown needs.
        previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r);
            return plat::IDOK;
        });
        previousHooks = MemFileHooks();
        // Takes the place of the file dialog: it notes the request, such as "save:Export", and
        // gives the next queued answer. With nothing queued it returns an empty name, the same as
        // a cancelled dialog.
        MemFileHooks().chooseFile = [this](bool save, const std::string& title) {
            asked.push_back((save ? "save:" : "open:") + title);
            if (answers.empty())
                return std::string();
            std::string a = answers.front();
            answers.pop_front();
            return a;
        };
        // Records the path a command wants opened, so no outside program is started for it.
        MemFileHooks().openFile = [this](const std::string& path) { opened.push_back(path); };
        dlg = std::make_unique<CMemoryAnalyzerDlg>();
        dlg->resize(700, 300);
        dlg->show();
    }
    void TearDown() override
    {
        // The window goes first, while the hooks that point into this fixture are still valid.
        // After that the former hooks and handler return, so none is left holding a destroyed
        // fixture.
        dlg.reset();
        MemFileHooks() = previousHooks;
        plat::SetMessageBoxHandler(previousBox);
    }
    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    void Show(std::unique_ptr<CMemGroupTable> t)
    {
        // The table is appended but tab 0 is selected, so the new table is the one shown only when
        // the list was empty before.
        dlg->Model().ImportedTables().push_back(std::move(t));
        dlg->FillTabs();
        dlg->OnTabClick(0);
    }
    void Click(int id, const std::string& answer)
    {
        // The answer must be queued before the click, because click() runs the command before it
        // returns. It goes to the back, so an unused earlier answer would be taken first.
        answers.push_back(answer);
        dlg->Button(id)->click();
    }
    // Writes an analyzer file as Export... does.
    std::string Export(const std::string& name, std::unique_ptr<CMemGroupTable> t)
    {
        // Clears the list so that the new table lands on tab 0, the one exported. The tables are
        // freed again afterwards, so any the test had imported are gone on return, and the path is
        // added to opened.
        dlg->FreeImportedTables();
        Show(std::move(t));
        Click(1443, Path(name));
        dlg->FreeImportedTables();
        dlg->FillTabs();
        return Path(name);
    }
    // Runs Merge... with the two answers of the dialog's Open buttons, then OK.
    void Merge(const std::string& object, const std::string& merge, std::vector<std::string>* shown = nullptr)
    {
        // Assigning drops any leftover answers. The object file comes first because its button,
        // 1087, is clicked before 1088.
        answers = {object, merge};
        RunMergeDialog([shown](CMergeDlg& d) {
            d.Button(1087)->click();
            d.Button(1088)->click();
            // The edit texts are read before OK is clicked, while the dialog still exists.
            if (shown)
                *shown = {d.ObjectEdit()->text().toStdString(), d.MergeEdit()->text().toStdString()};
            d.Button(1)->click();
        });
    }
    void RunMergeDialog(std::function<void(CMergeDlg&)> act)
    {
        // The answer is set up before the click, since the click does not return until the modal
        // dialog has closed.
        velmora_test::AnswerModal<CMergeDlg>(act);
        dlg->Button(1441)->click();
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const auto& b : boxes)
            out.push_back(b.text);
        return out;
    }
    std::vector<std::string> Import(const std::string& path)
    {
        // Reads a file back through the merge readers and not through the window, so no tab is
        // added. The text lines are read for either kind of file as a check that it opens, but
        // only the txt branch uses them.
        std::vector<std::string> lines;
        EXPECT_TRUE(ReadTextLines(path, false, lines));
        CMemGroupTable t;
        std::vector<int16_t> kinds;
        if (HasTxtExtension(path))
            MergeTextLines(lines, t, kinds);
        else {
            plat::CSheetFile sheet(path, kMemSheetName, false);
            MergeSheetRows(sheet, t, kinds);
        }
        return Describe(t);
    }

    // Removed with its contents when the fixture is destroyed, so tests can reuse names such as
    // plain.txt.
    QTemporaryDir dir;
    std::unique_ptr<CMemoryAnalyzerDlg> dlg;
    std::vector<plat::MessageBoxRequest> boxes;
    std::deque<std::string> answers;
    std::vector<std::string> asked, opened;
    plat::MessageBoxHandler previousBox;
    CMemFileHooks previousHooks;
};

}  // namespace

TEST_F(MemoryFilesWindow, ExportedTextAndCsvImportBackAsInputTabs)
{
    Show(SampleTable());
    // Taken now because the table itself is freed before the files are imported again.
    const std::vector<std::string> original = Describe(*dlg->Model().GetCurrentTable());
    Click(1443, Path("mem.txt"));
    Click(1443, Path("mem.csv"));
    Click(1443, "");  // cancelled: nothing
    // The cancelled export still asked for a name, hence three requests but only two opened files
    // below.
    EXPECT_EQ(asked, (std::vector<std::string>{"save:Export", "save:Export", "save:Export"}));
    EXPECT_EQ(opened, (std::vector<std::string>{Path("mem.txt"), Path("mem.csv")}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Lines(Slurp(Path("mem.txt")))[4], "//Filename: mem.txt");
    // The sample has two cells per row, so the address and data labels appear twice, and the line
    // ends with a comma.
    EXPECT_EQ(Lines(Slurp(Path("mem.csv")))[12], "Addr,Data(R),Addr,Data(W),");

    dlg->FreeImportedTables();
    dlg->FillTabs();
    // With no tables left the tab bar still holds one "blank" tab. The imports below replace it
    // and do not add to it.
    EXPECT_EQ(TabTexts(dlg->Tabs()), std::vector<std::string>{"blank"});
    asked.clear();
    Click(1442, Path("mem.txt"));
    Click(1442, Path("mem.csv"));
    EXPECT_EQ(asked, (std::vector<std::string>{"open:Import", "open:Import"}));
    EXPECT_EQ(TabTexts(dlg->Tabs()), (std::vector<std::string>{"Input1", "Input2"}));
    EXPECT_EQ(dlg->Tabs()->currentIndex(), 1);
    EXPECT_TRUE(dlg->Model().IsNotBusTable());
    // A reference to the model's own list, so the later import of copy.TXT shows up in it as a
    // third entry.
    auto& imported = dlg->Model().ImportedTables();
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(dlg->Model().GetCurrentTable(), imported[1].get());
    EXPECT_EQ(Describe(*imported[0]), original);
    EXPECT_EQ(Describe(*imported[1]), original);
    EXPECT_EQ(imported[1]->cellsPerRow, 2);
    EXPECT_FALSE(fs::exists(Path("mem.csv.bak")));
    // What a person sees: the caption's band and the cells' values in the grid.
    EXPECT_TRUE(HasColour(dlg->Image(), dlg->GridRect(), CMemoryAnalyzerDlg::kCaptionColor));

    // "TXT" is not "txt": the sheet path reads it.
    fs::copy_file(Path("mem.csv"), Path("copy.TXT"));
    Click(1442, Path("copy.TXT"));
    ASSERT_EQ(imported.size(), 3u);
    EXPECT_EQ(Describe(*imported[2]), original);
    EXPECT_FALSE(fs::exists(Path("copy.TXT.bak")));

    // A file without rows imports nothing.
    std::tm day{};
    // tm_year counts from 1900, so 126 means 2026.
    day.tm_year = 126;
    Spit(Path("head.csv"), BuildAnalyzerFile(CMemFileKind::kCsv, "head.csv", nullptr, day));
    const size_t tabs = static_cast<size_t>(dlg->Tabs()->count());
    Click(1442, Path("head.csv"));
    // The import is silent as well: no new tab and no message.
    EXPECT_EQ(static_cast<size_t>(dlg->Tabs()->count()), tabs);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MemoryFilesWindow, FilesThatCannotBeWrittenOrReadEndInTheirMessage)
{
    Show(SampleTable());
    // The folder does not exist, so the file cannot be created. The two imports after it cover the
    // text reader and the sheet reader, and all three failures give the same message.
    Click(1443, Path("no/such/folder/mem.csv"));
    Click(1442, Path("missing.txt"));
    Click(1442, Path("missing.csv"));
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.text, "Failed to Open/Create file!");
        EXPECT_EQ(b.caption, "Vexora Logic Analyzer");
        // The mask keeps only the icon bits, so the choice of buttons does not affect the
        // comparison.
        EXPECT_EQ(b.flags & plat::MB_ICONMASK, plat::MB_ICONWARNING);
    }
    EXPECT_TRUE(opened.empty());

    boxes.clear();
    const size_t before = dlg->Model().ImportedTables().size();
    // These files do open but their content is no workbook, so the message differs from the one
    // above and names the file.
    for (const char* name : {"broken.xlsx", "broken.xls"}) {
        Spit(Path(name), "not a workbook at all");
        Click(1442, Path(name));
        EXPECT_EQ(Slurp(Path(name)), "not a workbook at all");
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("broken.xlsx cannot be read"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[1].text.find("broken.xls cannot be read"), std::string::npos) << boxes[1].text;
    EXPECT_EQ(boxes[0].caption, "Vexora Logic Analyzer");
    // The count was taken with the sample table already shown, so it is compared with its earlier
    // value and not with zero.
    EXPECT_EQ(dlg->Model().ImportedTables().size(), before);
}

TEST_F(MemoryFilesWindow, MergeRewritesTheObjectFileCellByCell)
{
    const std::string object =
        Export("object.txt", MergeableTable({{Cell("0X00", "0X11", 0), Cell("", "", -1)}, {Cell("0X20", "0X22", 0)},
                                             {Cell("0X30", "0X33", 0)}}));
    // In the first row 0XAA replaces the object's 0X11 along with its kind, and 0X01=0X55 fills
    // the object's empty second cell. 0X02=0X66 is dropped, because the object row has only two
    // cells.
    const std::string merge =
        Export("merge.csv", MergeableTable({{Cell("0X00", "0XAA", 1), Cell("0X01", "0X55", 0), Cell("0X02", "0X66", 1)},
                                            {},
                                            {Cell("0XFF", "", -1)}}));
    // The exports that prepared the files also recorded their paths in opened, so the lists are
    // emptied before the merge is checked.
    boxes.clear();
    opened.clear();
    std::vector<std::string> shown;
    Merge(object, merge, &shown);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    EXPECT_EQ(opened, std::vector<std::string>{object});
    ASSERT_EQ(shown.size(), 2u);
    // The edits show a shortened path, yet the merge works on the full one, as the opened path
    // above confirms.
    EXPECT_EQ(shown[0], "/.../object.txt");
    EXPECT_EQ(shown[1], "/.../merge.csv");
    // Rows pair by position: the merge file's gap is a row without cells (its labels line is read for
    // kinds only), so the object's second row meets it and the third meets "0XFF" with no value.
    EXPECT_EQ(Import(object), (std::vector<std::string>{"2 0X00=0XAA(1,1) 0X01=0X55(0,1)", "1 0X20=0X22(0,1)",
                                                        "1 0X30=0X33(0,1)"}));
    EXPECT_FALSE(fs::exists(merge + ".bak"));
    EXPECT_TRUE(dlg->Model().ImportedTables().empty());  // the window's tables are not touched

    // Into a CSV object, with a "TXT" merge file read as CSV; a ".bak" of the user's is not touched.
    fs::copy_file(merge, Path("merge2.TXT"));
    // The object has a single cell without a value, so only the merge file's first cell finds a
    // partner and the result is 0X00=0XAA alone.
    const std::string csvObject = Export("object2.csv", MergeableTable({{Cell("0X00", "", -1)}}));
    Spit(csvObject + ".bak", "the user's own file\n");
    Merge(csvObject, Path("merge2.TXT"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Import(csvObject), std::vector<std::string>{"1 0X00=0XAA(1,1)"});
    EXPECT_EQ(Slurp(csvObject + ".bak"), "the user's own file\n");
    EXPECT_FALSE(fs::exists(Path("merge2.TXT.bak")));
}

// A workbook with a second sheet holding a formula and a style, and a CSV with a ".bak" of the
// user's beside it: Import and Merge read them and leave every byte as it was.
TEST_F(MemoryFilesWindow, ImportAndMergeLeaveTheFilesTheyReadAsTheyWere)
{
    const std::string csv = Export("data.csv", MergeableTable({{Cell("0X00", "0X11", 0), Cell("0X01", "0X22", 1)}}));
    const std::string book = Path("book.xlsx");
    {
        lxw_workbook* wb = workbook_new(book.c_str());
        ASSERT_NE(wb, nullptr);
        lxw_worksheet* other = workbook_add_worksheet(wb, "Other");
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        format_set_bg_color(bold, LXW_COLOR_YELLOW);
        worksheet_write_number(other, 0, 0, 2, bold);
        worksheet_write_formula(other, 0, 1, "=A1*21", nullptr);
        // The analyzer's sheet is added second, so a reader has to find it by name and not by
        // position.
        lxw_worksheet* table = workbook_add_worksheet(wb, kMemSheetName);
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadTextLines(csv, false, lines));
        // Each CSV line goes whole, commas included, into the first column. Empty lines are
        // skipped but still use up their index, so the sheet's row numbers match the file's line
        // numbers.
        for (size_t i = 0; i < lines.size(); ++i)
            if (!lines[i].empty())
                worksheet_write_string(table, static_cast<lxw_row_t>(i), 0, lines[i].c_str(), nullptr);
        lxw_doc_properties props{};
        props.title = const_cast<char*>("the user's title");
        workbook_set_properties(wb, &props);
        // Closing writes the file and frees the workbook, so its bytes can only be taken after
        // this.
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }
    Spit(csv + ".bak", "the user's own file\n");
    const std::string plain = Export("plain.txt", MergeableTable({{Cell("0X00", "", -1)}}));
    // Both snapshots are taken before the first import, so they cover the imports and the merges
    // together.
    const std::string bookBytes = Slurp(book), csvBytes = Slurp(csv);
    boxes.clear();

    Click(1442, book);
    Click(1442, csv);
    ASSERT_EQ(dlg->Model().ImportedTables().size(), 2u);
    // The same lines read from the workbook and from the CSV must give equal tables.
    EXPECT_EQ(Describe(*dlg->Model().ImportedTables()[0]), Describe(*dlg->Model().ImportedTables()[1]));
    Merge(plain, book);
    Merge(plain, csv);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    // The object's one cell takes 0X11 from the workbook, and the CSV merge then writes the same
    // value again. The second cell, 0X01=0X22, has no place in the object and is dropped.
    EXPECT_EQ(Import(plain), std::vector<std::string>{"1 0X00=0X11(0,1)"});
    EXPECT_EQ(Slurp(book), bookBytes);
    EXPECT_EQ(Slurp(csv), csvBytes);
    EXPECT_EQ(Slurp(csv + ".bak"), "the user's own file\n");
}

TEST_F(MemoryFilesWindow, MergeRefusalsLeaveEveryFileAsItWas)
{
    const std::string plain = Export("plain.txt", MergeableTable({{Cell("0X00", "0X01", 0)}}));
    const std::string captions = Export("captions.txt", SampleTable());
    const std::string captionsCsv = Export("captions.csv", SampleTable());
    // An empty file with a workbook's extension, so it exists but cannot be read as one.
    Spit(Path("book.xlsx"), "");
    const std::string readOnly = Export("ro.txt", MergeableTable({{Cell("0X00", "0X01", 0)}}));
    // Takes away all write permission, so the file can be read but not rewritten. The case relies
    // on running as a user bound by these bits, which root on Linux is not.
    fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::string plainBytes = Slurp(plain), roBytes = Slurp(readOnly);
    // texts lists the expected messages in order. Captions are refused in either file. A read-only
    // object gives two messages, the failed open and then the failed merge, while an empty merge
    // name gives only the first of these.
    struct Case {
        std::string object, merge;
        std::vector<std::string> texts;
    } cases[] = {
        {plain, captions, {"Merge fail"}},
        {captionsCsv, plain, {"Merge fail"}},
        {Path("book.xlsx"), plain, {"Merge fail"}},
        {readOnly, plain, {"Failed to Open/Create file!", "Merge fail"}},
        {plain, Path("missing.csv"), {"Merge fail"}},
        {plain, "", {"Failed to Open/Create file!"}},
    };
    for (const Case& c : cases) {
        boxes.clear();
        opened.clear();
        Merge(c.object, c.merge);
        EXPECT_EQ(BoxTexts(), c.texts) << c.object << " + " << c.merge;
        EXPECT_TRUE(opened.empty());
        // Checked after every pass, because the cases share these files and a changed one would
        // alter the cases that follow.
        EXPECT_EQ(Slurp(plain), plainBytes);
        EXPECT_EQ(Slurp(readOnly), roBytes);
        EXPECT_EQ(Slurp(Path("book.xlsx")), "");
    }
    EXPECT_EQ(boxes.back().caption, "Vexora Logic Analyzer");
    EXPECT_EQ(boxes.back().flags & plat::MB_ICONMASK, plat::MB_ICONWARNING);

    // Cancel ends the command.
    boxes.clear();
    RunMergeDialog([](CMergeDlg& d) { d.Button(2)->click(); });
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MemoryFilesWindow, TheMergeDialogShortensOnlyPathsLongerThanThirty)
{
    const std::string thirty = "/home/user/data/files/mem1.txt";  // 30 characters
    const std::string thirtyOne = "/home/user/data/files/mem12.txt";
    ASSERT_EQ(thirty.size(), 30u);
    ASSERT_EQ(thirtyOne.size(), 31u);
    std::vector<std::string> shown;
    answers = {thirty, thirtyOne};
    RunMergeDialog([&shown](CMergeDlg& d) {
        d.Button(1087)->click();
        d.Button(1088)->click();
        shown = {d.ObjectEdit()->text().toStdString(), d.MergeEdit()->text().toStdString()};
        // The getters return the full path even where the edit shows the shortened one.
        EXPECT_EQ(d.GetObjectFilePath(), "/home/user/data/files/mem1.txt");
        EXPECT_EQ(d.GetMergeFilePath(), "/home/user/data/files/mem12.txt");
        EXPECT_FALSE(d.ObjectEdit()->isEnabled());
        // Cancelled, so the two paths, which are only made up, never have to exist.
        d.Button(2)->click();
    });
    EXPECT_EQ(shown, (std::vector<std::string>{thirty, "/.../mem12.txt"}));

    // Without the test hook: Export's dialog takes new names, Merge's Open only files that exist.
    MemFileHooks().chooseFile = nullptr;
    for (bool save : {true, false}) {
        // The checks sit inside the callback. Without this flag the test would pass unnoticed if
        // the dialog never came up.
        bool seen = false;
        velmora_test::AnswerModal<QFileDialog>([&seen, save](QFileDialog& d) {
            seen = true;
            EXPECT_EQ(d.fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            EXPECT_EQ(d.acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            EXPECT_EQ(d.windowTitle(), save ? "Export" : "Open");
            EXPECT_EQ(d.defaultSuffix(), "csv");
            EXPECT_EQ(d.nameFilters(), (QStringList{"Text Files(*.txt)", "CSV Files(*.csv)"}));
            // Rejecting makes ChooseMemFile return an empty name, the sign of a cancel that the
            // commands go by.
            d.reject();
        });
        // Open passes an empty title, and the dialog is then expected to be called "Open".
        EXPECT_EQ(ChooseMemFile(dlg.get(), save, save ? "Export" : ""), "");
        EXPECT_TRUE(seen);
    }

    // ShortenPath keeps the text up to the first separator and from the last one on. It has no
    // length limit of its own: the 27 characters of "relative/folder/and/mem.txt" are shortened,
    // so the limit of thirty belongs to the dialog. With one separator or none there is nothing to
    // cut, and it returns false and leaves the path alone.
    struct Case {
        const char* in;
        bool shortened;
        const char* out;
    } cases[] = {{"C:\\Users\\someone\\Documents\\mem.txt", true, "C:\\...\\mem.txt"},
                 {"C:\\mem.txt", false, "C:\\mem.txt"},
                 {"no-folder-mark-in-this-long-name.txt", false, "no-folder-mark-in-this-long-name.txt"},
                 {"relative/folder/and/mem.txt", true, "relative/.../mem.txt"}};
    for (const Case& c : cases) {
        // ShortenPath edits its argument in place, so each case works on its own copy.
        std::string p = c.in;
        EXPECT_EQ(CMergeDlg::ShortenPath(p), c.shortened) << c.in;
        EXPECT_EQ(p, c.out);
    }
}

}  // namespace velmora
