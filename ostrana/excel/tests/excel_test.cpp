// The spreadsheet export: the sample values and date texts, the scope and recorder layouts
// as cells, and panel 11 on the panel model writing workbooks that openpyxl reads back.
#include "ostrana/excel.h"

#include "ostrana/langue.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_state.h"
#include "ostrana/zoom_r.h"
#include "ostrana/zoom_s.h"
#include "platform/cvi_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>
#include "platform/c_number.h"

namespace ostrana {
namespace {

namespace fs = std::filesystem;

// Checks the spreadsheet export at three levels: raw sample conversion and date texts, the cell
// layouts built in memory, and the whole export dialog run on a modelled panel. The layout tests
// share this sample buffer, so they fill the channels they show before calling the writer, and
// values from earlier tests stay elsewhere in it. The panel tests instead set the program's own
// zoom records and Signal, press Launch and then Export, and inspect the messages, the file name
// offered and the file on disk. Some of them have openpyxl read the workbook back, so the format
// is judged by an independent reader.
std::int32_t g_signal[4][50000];

void Fill(int channel, std::int32_t value)
{
    std::fill(std::begin(g_signal[channel]), std::end(g_signal[channel]), value);
}

TEST(ExcelValues, SampleWordsBecomeVoltsBelowTheChannelPosition)
{
    // The expected volts follow ((655360 - raw) / 32768 - 4 - pos / 22) * v. A division is 32768
    // raw steps, larger raw words lie lower on the screen, and 22 position units make one
    // division. With raw 524288, 0.5 V/div and position -44 this gives (4 - 4 + 2) * 0.5 = 1 V.
    struct Case {
        std::uint32_t raw;
        double v;
        std::int16_t pos;
        double expected;
    };
    const Case cases[] = {
        {655360, 1.0, 0, -4.0},             // the screen's bottom edge, 4 divisions below the centre
        {524288, 1.0, 0, 0.0},              // the centre
        {393216, 2.0, 0, 8.0},              // the top, at 2 V/div
        {524288, 1.0, 22, -1.0},            // one division up
        {524288, 0.5, -44, 1.0},            // two divisions down at 0.5 V/div
        {655361, 1.0, 0, -4.0 - 1.0 / 32768},  // above 655360: the signed difference
        {1048575, 1.0, 0, (655360.0 - 1048575.0) / 32768 - 4.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ValeurEchantillon(c.raw, c.v, c.pos), c.expected, 1e-9) << c.raw << " " << c.pos;
}

TEST(ExcelValues, DateTextsNamesAndMillisecondFraction)
{
    // The time is whole seconds and the second argument an offset added to it, so an offset above
    // one second must carry into the seconds field: 09 plus 2.5 s reads 11.500.
    std::uint32_t t = 0;
    // 2009-03-05 14:07:09 counted from 1970.
    t = 1236262029u;
    EXPECT_EQ(TexteDateExcel(t, 0.25), "05/03/2009 14:07:09.250");
    EXPECT_EQ(TexteDateExcel(t, 2.5), "05/03/2009 14:07:11.500");
    EXPECT_EQ(TexteDateExcel(0, 0), "01/01/1970 00:00:00.000");
    // An offset of 1.2 ms has no exact text at millisecond resolution and must show as .001.
    EXPECT_EQ(TexteDateExcel(t, 0.0012), "05/03/2009 14:07:09.001");
    // The argument counts exports already made, from zero, so the number in the name is one higher
    // and padded to three digits.
    EXPECT_EQ(NomFichierExcel(0), "Ostrana001.xlsx");
    EXPECT_EQ(NomFichierExcel(1), "Ostrana002.xlsx");
    EXPECT_EQ(NomFichierExcel(41), "Ostrana042.xlsx");
}

// Builds an input covering the whole trace at 1 ms per division. The list holds a flag per channel
// in order, and hidden channels are named too, so {1, 0, 1, 0} yields CH1 and CH3 rather than CH1
// and CH2.
ExcelScopeInput ScopeInput(std::initializer_list<int> shown)
{
    ExcelScopeInput in;
    int i = 0;
    for (int s : shown) {
        in.shown[i] = s;
        in.names[i] = "CH" + std::to_string(i + 1);
        in.units[i] = "V";
        in.voltsPerDivision[i] = 1.0;
        ++i;
    }
    in.first = 0;
    in.last = 49999;
    in.timeBase = 1e-3;
    return in;
}

TEST(ExcelScopeLayout, WholeTraceGivesRowsThreeTo50001AndProgressOnlyWhenItGrows)
{
    Fill(0, 524288);
    Fill(2, 655360);
    // A ramp of one raw step per sample makes neighbouring rows differ by 1/32768 V, so a row
    // taken from the wrong sample shows up in the checks below.
    for (int p = 0; p < 50000; ++p)
        g_signal[0][p] = 524288 - p;
    ExcelScopeInput in = ScopeInput({1, 0, 1, 0});
    in.positions[2] = 22;
    plat::CWorkbookSheet sheet;
    std::vector<int> told;
    ASSERT_TRUE(EcrireFeuilleScope(in, g_signal, sheet, [&](int p) { told.push_back(p); return true; }));
    // Two header rows plus 49999 samples: the index in last is an exclusive end, so sample 49999
    // is not written.
    EXPECT_EQ(sheet.UsedRows(), 50001u);
    EXPECT_EQ(sheet.UsedColumns(), 4u);  // time in B, channels 1 and 3 in C and D
    EXPECT_EQ(sheet.Text(1, 1), "t (s)");
    EXPECT_EQ(sheet.Text(0, 2), "CH1");
    EXPECT_EQ(sheet.Text(0, 3), "CH3");
    EXPECT_EQ(sheet.Text(1, 3), "V");
    EXPECT_TRUE(sheet.Text(0, 0).empty());
    EXPECT_TRUE(sheet.Text(0, 1).empty());
    // Indices here count from zero while the sheet's rows count from one, so rows[2] is
    // spreadsheet row 3, the first data row.
    ASSERT_TRUE(sheet.rows[2][1].isNumber);
    EXPECT_DOUBLE_EQ(sheet.rows[2][1].number, 0.0);
    EXPECT_DOUBLE_EQ(sheet.rows[3][1].number, 2e-7);  // 5000 samples per division of 1 ms
    // Sample 1 of the ramp is one raw step above the centre, which is +1/32768 V at 1 V/div.
    EXPECT_NEAR(sheet.rows[3][2].number, 1.0 / 32768, 1e-12);
    // The last data row of channel 3: raw 655360 is 4 divisions below the centre and position 22
    // lowers the reading by one more, hence -5 V.
    EXPECT_NEAR(sheet.rows[50000][3].number, -5.0, 1e-12);
    // One call for each whole percent from 1 to 100, not one per row. This matters because in the
    // dialog the callback also lets the user interface run.
    ASSERT_EQ(told.size(), 100u);
    EXPECT_EQ(told.front(), 1);
    EXPECT_EQ(told.back(), 100);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
}

TEST(ExcelScopeLayout, ASpanOfOneIndexGivesTheHeadersOnlyAndAStopKeepsTheRowsWritten)
{
    Fill(0, 524288);
    ExcelScopeInput in = ScopeInput({1});
    // With the end exclusive, equal bounds select no sample. That still counts as success and
    // leaves the two header rows.
    in.first = in.last = 1000;
    plat::CWorkbookSheet sheet;
    ASSERT_TRUE(EcrireFeuilleScope(in, g_signal, sheet, nullptr));
    EXPECT_EQ(sheet.UsedRows(), 2u);

    in.first = 100;
    in.last = 300;  // 200 rows, the percentage grows every other row
    plat::CWorkbookSheet stopped;
    EXPECT_FALSE(EcrireFeuilleScope(in, g_signal, stopped, [](int p) { return p < 10; }));
    // The callback is asked before its row is written. Row 20 of 200 is the first to reach 10 %,
    // so refusing there leaves 19 data rows under the headers, and the function returns false to
    // tell a stop from a full sheet.
    EXPECT_EQ(stopped.UsedRows(), 2u + 19u);
    // Time is counted from the start of the trace, not of the span: the first row is sample 100,
    // at 100 * 0.2 µs = 20 µs.
    EXPECT_DOUBLE_EQ(stopped.rows[2][1].number, 100 * 2e-7);
}

// A record covers its duration: 50000 samples over 50 s (1 ms a sample) without faults, each
// fault's 500 over 2 s (4 ms a sample) with them.
ExcelRecorderInput RecorderInput(std::initializer_list<int> shown, bool faults, int records, const std::uint32_t* starts)
{
    ExcelRecorderInput in;
    int i = 0;
    for (int s : shown) {
        in.shown[i] = s;
        in.names[i] = "Voie" + std::to_string(i + 1);
        in.units[i] = "mV";
        in.voltsPerDivision[i] = 1.0;
        ++i;
    }
    in.duration = faults ? 2.0 : 50.0;
    in.faults = faults;
    in.records = records;
    in.starts = starts;
    return in;
}

TEST(ExcelRecorderLayout, NoChannelGivesTitleAndDateRowsOnly)
{
    const std::uint32_t starts[1] = {1236262029u};
    plat::CWorkbookSheet sheet;
    std::vector<std::string> status;
    // Even with no channel shown and a record count of zero, a plain recording writes its title
    // and date rows and reports its status once.
    ASSERT_TRUE(EcrireFeuilleRecorder(RecorderInput({0, 0, 0, 0}, false, 0, starts), g_signal, sheet, nullptr,
                                      [&](const std::string& s) { status.push_back(s); }));
    EXPECT_EQ(sheet.UsedRows(), 2u);
    EXPECT_EQ(sheet.UsedColumns(), 1u);
    EXPECT_EQ(sheet.Text(0, 0), "Trace Recorder");
    EXPECT_EQ(sheet.Text(1, 0), "Date ");
    EXPECT_EQ(status, std::vector<std::string>{"Please wait ... <Esc> to abort"});
}

TEST(ExcelRecorderLayout, FaultRecordsOf500CarryTheirOwnStartTimes)
{
    Fill(0, 524288);
    Fill(1, 655360);
    const std::uint32_t starts[3] = {1236262029u, 1236262100u, 1236300000u};
    plat::CWorkbookSheet sheet;
    std::vector<std::string> status;
    ASSERT_TRUE(EcrireFeuilleRecorder(RecorderInput({1, 1, 0, 0}, true, 3, starts), g_signal, sheet, nullptr,
                                      [&](const std::string& s) { status.push_back(s); }));
    // Per record: two header rows, 500 data rows, one empty row.
    const std::size_t block = 2 + 500 + 1;
    // The empty row separates records, and UsedRows does not count it after the last one: 2 * 503
    // + 502 = 1508.
    EXPECT_EQ(sheet.UsedRows(), 2 * block + 2 + 500);
    for (int M = 0; M < 3; ++M) {
        const std::size_t top = std::size_t(M) * block;
        EXPECT_EQ(sheet.Text(top, 0), "Trace Recorder - Fault N°" + std::to_string(M + 1) + " / 3");
        EXPECT_EQ(sheet.Text(top + 1, 0), "Date ");
        EXPECT_EQ(sheet.Text(top, 1), "Voie1");
        EXPECT_EQ(sheet.Text(top + 1, 2), "mV");
        // Each record restarts its sample clock at zero from its own start time, so times do not
        // run on from the record before.
        EXPECT_EQ(sheet.Text(top + 2, 0), TexteDateExcel(starts[M], 0.0));
        EXPECT_EQ(sheet.Text(top + 2 + 1, 0), TexteDateExcel(starts[M], 0.004));
        EXPECT_EQ(sheet.Text(top + 2 + 499, 0), TexteDateExcel(starts[M], 1.996)) << "the fault's 2 s at 4 ms";
        EXPECT_NEAR(sheet.rows[top + 2][1].number, 0.0, 1e-12);
        // Channel 2 was filled with 655360, the bottom edge of the screen, which reads -4 at 1
        // V/div and position 0.
        EXPECT_NEAR(sheet.rows[top + 2][2].number, -4.0, 1e-12);
        EXPECT_TRUE(sheet.Text(top + block - 1, 0).empty());
    }
    // The second record starts 71 s after the first, so 14:07:09 becomes 14:08:20, and its second
    // sample adds 4 ms.
    EXPECT_EQ(sheet.Text(block + 3, 0), "05/03/2009 14:08:20.004");
    EXPECT_EQ(sheet.Text(block + 2 + 499, 0), "05/03/2009 14:08:21.996");
    ASSERT_EQ(status.size(), 3u);
    EXPECT_EQ(status[1], "Fault N°2 / 3   Please wait ... <Esc> to abort");
}

TEST(ExcelRecorderLayout, ARecordingsRowsSpanItsDuration)
{
    Fill(0, 524288);
    const std::uint32_t starts[1] = {1236262029u};
    plat::CWorkbookSheet sheet;
    ASSERT_TRUE(EcrireFeuilleRecorder(RecorderInput({1, 0, 0, 0}, false, 7, starts), g_signal, sheet, nullptr, nullptr));
    // Unlike the scope sheet, the last sample is included here, giving 50000 data rows. The count
    // of 7 is passed on purpose: it applies in fault mode only.
    EXPECT_EQ(sheet.UsedRows(), 2u + 50000u) << "one record whatever the count of faults";
    EXPECT_EQ(sheet.Text(2, 0), "05/03/2009 14:07:09.000");
    EXPECT_EQ(sheet.Text(3, 0), "05/03/2009 14:07:09.001");
    EXPECT_EQ(sheet.Text(2 + 49999, 0), "05/03/2009 14:07:58.999") << "50 s at 1 ms";
}

TEST(ExcelRecorderLayout, InvalidLeadingSamplesLeaveTheirCellsEmpty)
{
    Fill(0, 524288);
    Fill(1, 524288);
    Fill(2, 524288);
    // Three invalid patterns are tried: a word that is negative as a signed value, 0x100000, which
    // is one above the largest raw word in the conversion test, and the bare sign bit.
    for (int p = 0; p <= 9; ++p)
        g_signal[0][p] = std::int32_t(0xFFF00000u);
    for (int p = 0; p <= 4; ++p)
        g_signal[1][p] = 0x100000;
    g_signal[2][499] = std::int32_t(0x80000000u);  // the record's last sample: empty throughout
    const std::uint32_t starts[1] = {1236262029u};
    plat::CWorkbookSheet sheet;
    ASSERT_TRUE(EcrireFeuilleRecorder(RecorderInput({1, 1, 1, 0}, true, 1, starts), g_signal, sheet, nullptr, nullptr));
    // The first row is the sample after the smallest last-invalid index (4 of channel 2).
    EXPECT_EQ(sheet.Text(2, 0), TexteDateExcel(starts[0], 5 * 0.004));
    // Samples 0 to 4 are dropped for the whole sheet because no channel is valid there, which
    // leaves 500 - 5 = 495 rows.
    EXPECT_EQ(sheet.UsedRows(), 2u + 495u);
    // Channel 1 is invalid up to sample 9. Rows start at sample 5, so its cells are empty in rows
    // 2 to 6 and its first number, sample 10, is in row 7.
    for (std::size_t r = 2; r < 2 + 5; ++r) {
        EXPECT_TRUE(sheet.Text(r, 1).empty()) << r;
        EXPECT_TRUE(sheet.rows[r][2].isNumber) << r;
    }
    EXPECT_TRUE(sheet.rows[7][1].isNumber);
    // What counts is a channel's last invalid sample: with it at index 499, the valid samples
    // before it are left out as well.
    for (std::size_t r = 2; r < 2 + 495; ++r)
        EXPECT_TRUE(sheet.Text(r, 3).empty()) << r;
}

// --- panel 11 ------------------------------------------------------------------------------

class Dialogs : public cvi::IDialogs {
public:
    int MessageBox(const cvi::MessageBoxRequest& r) override
    {
        asked.push_back(r.title + " / " + r.text);
        if (answers.empty())
            return r.escapeButton;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    bool SelectFile(const cvi::FileRequest&, std::string&) override { return false; }
    bool SelectFolder(const std::string&, const std::string&, std::string& path) override
    {
        if (folder.empty())
            return false;
        path = folder;
        return true;
    }
    std::deque<int> answers;
    std::vector<std::string> asked;
    std::string folder;
};

// Runs a python3 script with openpyxl on a workbook; its printed lines.
std::vector<std::string> Openpyxl(const std::string& path, const std::string& body)
{
    // Beside the workbook: each test has a folder of its own, tests run side by side.
    const fs::path script = fs::path(path).parent_path() / "ostrana_excel_read.py";
    {
        std::ofstream out(script);
        out << "import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\nws = wb.worksheets[0]\n" << body;
    }
    std::vector<std::string> lines;
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // Error output is merged into the pipe, so a python traceback or a missing module lands in the
    // returned lines and appears in the failed assertion.
    const std::string command = python + " '" + script.string() + "' '" + path + "' 2>&1";
    // The pointer's deleter is pclose, which also waits for the python process to end on each way
    // out of the function.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class ExcelPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The panel model, dialogs and records are globals that outlive a test, so they are put
        // back to a known state before the panel is created.
        cvi::ResetModel();
        cvi::SetDialogs(&dialogs);
        cvi::SetEventPump(nullptr);
        LangueAppli = 0;
        Excel = ExcelRecord{};
        std::fill(std::begin(fen), std::end(fen), 0);
        // Process id and test name make the folder unique, so tests run in parallel do not meet,
        // and the removal below clears what an earlier run may have left.
        folder = fs::temp_directory_path() / ("ostrana_excel_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::snprintf(repertoire, sizeof repertoire, "%s", folder.c_str());
        ExcelEnvironment env;
        // The environment points into this fixture's own arrays, so TearDown must clear it before
        // the fixture is destroyed.
        env.FenPrinc = fen;
        env.Repertoire = repertoire;
        env.RepertoireSize = sizeof repertoire;
        env.NomFichierScope = "Box1";
        SetExcelEnvironment(env);
        Zoom_S = ZoomS{};
        Zoom_R = ZoomRRecord{};
        for (auto& channel : Signal)
            std::fill(std::begin(channel), std::end(channel), 524288);
        {
            // The trace record is guarded by the trace model's mutex, so it is reset under the
            // lock.
            std::lock_guard<std::mutex> lock(TraceModelMutex());
            DataTrace = DataTraceRecord{};
        }
        Zoom_S.VoieZoom[0] = 1;
        std::snprintf(Zoom_S.UniteVoie[0], 4, "V");
        Zoom_S.CalibreVoie[0] = 8;  // 1 V/div
        Zoom_S.DebutZoom = 0;
        Zoom_S.FinZoom = 100;
        Zoom_S.BdtAcq = 1e-3;
        panel = CreatePanelExcel();
        ASSERT_GT(panel, 0);
        cvi::DisplayPanel(panel);
    }
    void TearDown() override
    {
        cvi::SetEventPump(nullptr);
        SetExcelEnvironment({});
        cvi::SetDialogs(nullptr);
        cvi::ResetModel();
        fs::remove_all(folder);
    }
    bool Dimmed(int control)
    {
        int d = 0;
        cvi::GetCtrlAttribute(panel, control, cvi::ATTR_DIMMED, d);
        return d != 0;
    }
    std::string Text(int control)
    {
        std::string s;
        cvi::GetCtrlVal(panel, control, s);
        return s;
    }
    // Brings the panel to the state where Export can be pressed. A failed assertion returns from
    // this helper only; the calling test carries on.
    void Launch()
    {
        ASSERT_EQ(cvi::OperateCommit(panel, kExLaunch), 0);
        ASSERT_FALSE(Dimmed(kExExport));
    }
    int fen[50] = {};
    char repertoire[300] = {};
    fs::path folder;
    Dialogs dialogs;
    int panel = 0;
};

TEST_F(ExcelPanel, LaunchChecksTheFolderAndMakesExportReady)
{
    EXPECT_TRUE(Dimmed(kExExport));
    EXPECT_FALSE(Dimmed(kExLaunch));
    EXPECT_EQ(Text(kExFolder), folder.string());
    std::string title;
    cvi::GetPanelAttribute(panel, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "- Box1 - Export to EXCEL...");

    // A refused launch must leave the state untouched: Export stays dimmed and Lance stays 0, so
    // the user can correct the folder and try again.
    cvi::SetCtrlVal(panel, kExFolder, (folder / "missing").string());
    cvi::OperateCommit(panel, kExLaunch);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0], "ERROR ! / Working directory not found");
    EXPECT_TRUE(Dimmed(kExExport));
    EXPECT_EQ(Excel.Lance, 0);

    cvi::SetCtrlVal(panel, kExFolder, folder.string());
    Launch();
    EXPECT_EQ(Text(kExMessage), "EXCEL Ready!\n");
    EXPECT_EQ(Excel.Lance, 1);
    EXPECT_TRUE(Dimmed(kExLaunch));
    EXPECT_TRUE(Dimmed(kExBrowse));
    EXPECT_TRUE(Dimmed(kExStop));
    EXPECT_EQ(cvi::GetActiveCtrl(panel), kExExport);
    EXPECT_EQ(cvi::OperateCommit(panel, kExCancel), 0);
    // Starts at 1 so that the check passes only if the attribute is really read back as 0. Cancel
    // hides the panel, whose attributes can still be read.
    int visible = 1;
    cvi::GetPanelAttribute(panel, cvi::ATTR_VISIBLE, visible);
    EXPECT_EQ(visible, 0);
}

TEST_F(ExcelPanel, BrowseStoresTheChosenFolderWithoutItsTrailingSlash)
{
    dialogs.folder = folder.string() + "/";
    cvi::OperateCommit(panel, kExBrowse);
    EXPECT_EQ(Text(kExFolder), folder.string());
    EXPECT_EQ(std::string(repertoire), folder.string());
}

TEST_F(ExcelPanel, ScopeExportIsReadBackByOpenpyxlAndTheNextNameIsOffered)
{
    Zoom_S.VoieZoom[2] = 1;
    std::snprintf(Zoom_S.UniteVoie[2], 4, "mV");
    Zoom_S.CalibreVoie[2] = 8;
    // Sample p lies 327 * p raw steps above the centre, so the second data row of this channel
    // must read 327 / 32768, about 0.00998.
    for (int p = 0; p < 101; ++p)
        Signal[2][p] = 524288 - 327 * p;
    Launch();
    ASSERT_EQ(cvi::OperateCommit(panel, kExExport), 0);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(Text(kExMessage), "Sheet ready.\n");
    EXPECT_EQ(Text(kExFileName), "Ostrana002.xlsx");
    EXPECT_EQ(Excel.NbExport, 1);
    EXPECT_FALSE(Dimmed(kExExport));
    EXPECT_TRUE(Dimmed(kExStop));
    const fs::path file = folder / "Ostrana001.xlsx";
    ASSERT_TRUE(fs::exists(file));
    const auto lines = Openpyxl(file.string(),
                                "print(ws.max_row, ws.max_column)\n"
                                "print(repr(ws['A1'].value), repr(ws['B1'].value), ws['B2'].value, ws['C1'].value, ws['C2'].value, ws['D1'].value, ws['D2'].value)\n"
                                "print(ws['B3'].value, ws['B4'].value, ws['C3'].value, ws['D4'].value)\n"
                                "print(ws.cell(102, 2).value, repr(ws.cell(103, 2).value))\n");
    ASSERT_EQ(lines.size(), 4u) << (lines.empty() ? "" : lines[0]);
    // FinZoom is 100 and exclusive: 100 data rows plus two headers make 102, in columns A to D
    // with A left empty.
    EXPECT_EQ(lines[0], "102 4");
    EXPECT_EQ(lines[1], "None None t (s) CH1 V CH3 mV");
    EXPECT_EQ(lines[2].rfind("0 2e-07 0 ", 0), 0u) << lines[2];
    // The last number is compared as a value, since its printed digits need not match exactly.
    EXPECT_NEAR(plat::AtofC(lines[2].substr(lines[2].rfind(' ') + 1)), 327.0 / 32768, 1e-12);
    // The last row is sample 99, at 99 * 0.2 µs = 19.8 µs, and the row below it is empty.
    EXPECT_EQ(lines[3], "1.98e-05 None");
}

TEST_F(ExcelPanel, RecorderExportWritesDatedRowsThatOpenpyxlReads)
{
    // The scope channel from SetUp is switched off, so the rows can only come from the recorder
    // zoom.
    Zoom_S.VoieZoom[0] = 0;
    RegisterPanelZoomR();
    ZoomREnvironment zenv;
    zenv.FenPrinc = fen;
    SetZoomREnvironment(zenv);
    Zoom_R.VoieZoom[1] = 1;
    std::snprintf(Zoom_R.UniteVoie[1], 4, "A");
    Zoom_R.CalibreVoie[1] = 8;
    Zoom_R.DureeRec = 5.0;  // a fault's 500 samples over 5 s: 10 ms a sample
    Zoom_R.ModeDefauts = 1;
    Zoom_R.NbDefautsZoom = 2;
    Zoom_R.DatesDefauts[0] = 1236262029u;
    Zoom_R.DatesDefauts[1] = 1236262100u;
    // The window is open: its panel noted under its number.
    fen[kPanelZoomRecorder] = cvi::NewPanel(0, "zoom", 0, 0, 100, 100);
    fen[kPanelInfoZoomRecorder] = cvi::NewPanel(0, "info", 0, 0, 100, 100);
    // The column title is taken from this control's label, so the probe factor shown on the info
    // panel reaches the sheet.
    cvi::NewCtrl(fen[kPanelInfoZoomRecorder], cvi::CtrlKind::Command, kZiVoie + 1, "CH2 x10", 0, 0);
    ASSERT_NE(PanelZoomR(), 0);
    Launch();
    cvi::OperateCommit(panel, kExExport);
    // This environment also points at the fixture's fen array, and TearDown does not clear it, so
    // the test has to.
    SetZoomREnvironment({});
    const fs::path file = folder / "Ostrana001.xlsx";
    ASSERT_TRUE(fs::exists(file));
    const auto lines = Openpyxl(file.string(),
                                "print(ws.max_row, ws.max_column)\n"
                                "print(ws['A1'].value, '|', ws['A2'].value, '|', ws['B1'].value, ws['B2'].value)\n"
                                "print(ws['A3'].value, ws['B3'].value, ws['A27'].value)\n"
                                "print(ws['A504'].value, ws['A506'].value, ws['A1006'].value)\n");
    ASSERT_EQ(lines.size(), 4u) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(lines[0], "1005 2");  // 2 x (2 + 500 + 1) rows, the last empty row not stored
    EXPECT_EQ(lines[1], "Trace Recorder - Fault N°1 / 2 | Date  | CH2 x10 A");
    // A27 is the 25th data row, sample 24, at 24 * 10 ms = 0.240 s after the start.
    EXPECT_EQ(lines[2], "05/03/2009 14:07:09.000 0 05/03/2009 14:07:09.240");
    // Row 504 opens the second record, after 2 + 500 + 1 rows, and its data begin two rows further
    // down.
    EXPECT_EQ(lines[3], "Trace Recorder - Fault N°2 / 2 05/03/2009 14:08:20.000 None");
}

TEST_F(ExcelPanel, StopDuringAnExportSavesTheRowsWritten)
{
    Zoom_S.FinZoom = 49999;
    Launch();
    int turns = 0;
    // The pump runs while Export is still working, so Stop is pressed from inside the export. The
    // lambda refers to the local turns and is therefore removed once the export returns.
    cvi::SetEventPump([&] {
        if (++turns == 3)
            cvi::OperateCommit(panel, kExStop);
    });
    cvi::OperateCommit(panel, kExExport);
    cvi::SetEventPump(nullptr);
    EXPECT_EQ(Text(kExMessage), "Sheet ready.\n");
    // A stopped export still counts as made: its file is kept and the next name is offered.
    EXPECT_EQ(Text(kExFileName), "Ostrana002.xlsx");
    const auto lines = Openpyxl((folder / "Ostrana001.xlsx").string(), "print(ws.max_row)\n");
    ASSERT_EQ(lines.size(), 1u);
    // The stop is seen when the percentage reaches 3 (at row index 1499 of 49999): the
    // headers and the 1499 rows before it are saved.
    EXPECT_EQ(lines[0], std::to_string(2 + 1499));
}

TEST_F(ExcelPanel, NoToOverwriteLeavesTheFileAndTheNameAndYesReplacesIt)
{
    Launch();
    const fs::path file = folder / "Ostrana001.xlsx";
    { std::ofstream(file) << "old"; }
    // Button 2 is No and button 1 is Yes. After No, the three bytes of "old" must still be there
    // and the export count unchanged.
    dialogs.answers = {2};
    cvi::OperateCommit(panel, kExExport);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0], "EXCEL Sheet / Sheet already exists!    Overwrite Data?\n");
    EXPECT_EQ(fs::file_size(file), 3u);
    EXPECT_EQ(Text(kExFileName), "Ostrana001.xlsx");
    EXPECT_EQ(Excel.NbExport, 0);

    dialogs.answers = {1};
    cvi::OperateCommit(panel, kExExport);
    EXPECT_GT(fs::file_size(file), 3u);
    EXPECT_EQ(Text(kExFileName), "Ostrana002.xlsx");
}

TEST_F(ExcelPanel, NoChannelShownDoesNothing)
{
    // With the scope channel off and no recorder window open there is nothing to export, so the
    // press leaves no file, dialog or new message.
    Zoom_S.VoieZoom[0] = 0;
    Launch();
    cvi::OperateCommit(panel, kExExport);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_FALSE(fs::exists(folder / "Ostrana001.xlsx"));
    EXPECT_EQ(Text(kExMessage), "EXCEL Ready!\n");
}

TEST_F(ExcelPanel, AWorkbookThatCannotBeWrittenIsReportedKeepsTheOldFileAndTheNumber)
{
    Launch();
    // The name names a folder: the new workbook cannot take its place.
    fs::create_directories(folder / "Ostrana001.xlsx" / "inside");
    dialogs.answers = {1};
    cvi::OperateCommit(panel, kExExport);
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[1], "ERROR ! / Error writing to EXCEL");
    EXPECT_TRUE(fs::exists(folder / "Ostrana001.xlsx" / "inside"));
    EXPECT_EQ(Text(kExFileName), "Ostrana001.xlsx");
    EXPECT_NE(Text(kExMessage), "Sheet ready.\n");
    EXPECT_EQ(Excel.NbExport, 0);
    // A failed write also undoes the launch, which is why Launch has to be pressed again below
    // before another export.
    EXPECT_FALSE(Dimmed(kExLaunch));  // back to before the launch
    EXPECT_TRUE(Dimmed(kExExport));

    // The folder gone after the launch: no file, the same message.
    dialogs.asked.clear();
    Launch();
    // A fresh name avoids the overwrite question, so the single dialog expected is the write
    // error.
    cvi::SetCtrlVal(panel, kExFileName, std::string("Other.xlsx"));
    fs::remove_all(folder);
    cvi::OperateCommit(panel, kExExport);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0], "ERROR ! / Error writing to EXCEL");
    EXPECT_EQ(Excel.NbExport, 0);
}

TEST_F(ExcelPanel, AFailedWriteKeepsTheExistingWorkbookWhole)
{
    // A recorder channel named past the longest text a cell takes: the workbook cannot be written.
    Zoom_S.VoieZoom[0] = 0;
    RegisterPanelZoomR();
    ZoomREnvironment zenv;
    zenv.FenPrinc = fen;
    SetZoomREnvironment(zenv);
    Zoom_R.VoieZoom[0] = 1;
    Zoom_R.DureeRec = 50.0;
    fen[kPanelZoomRecorder] = cvi::NewPanel(0, "zoom", 0, 0, 100, 100);
    fen[kPanelInfoZoomRecorder] = cvi::NewPanel(0, "info", 0, 0, 100, 100);
    // The label becomes a header cell, and 40000 characters exceed the 32767 that a spreadsheet
    // cell may hold.
    cvi::NewCtrl(fen[kPanelInfoZoomRecorder], cvi::CtrlKind::Command, kZiVoie, std::string(40000, 'x'), 0, 0);
    Launch();
    const fs::path file = folder / "Ostrana001.xlsx";
    { std::ofstream(file) << "old"; }
    dialogs.answers = {1};
    cvi::OperateCommit(panel, kExExport);
    SetZoomREnvironment({});
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[1], "ERROR ! / Error writing to EXCEL");
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The failure comes after the user agreed to overwrite, so this shows that the old file is not
    // touched until a complete new one exists.
    EXPECT_EQ(content, "old");
    EXPECT_EQ(Excel.NbExport, 0);
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(folder))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);  // no temporary file left behind
}

TEST_F(ExcelPanel, RelabelledInAnotherLanguage)
{
    LangueAppli = 2;
    ChangeLanguePanelExcel(panel);
    std::string label;
    cvi::GetCtrlAttribute(panel, kExCancel, cvi::ATTR_LABEL_TEXT, label);
    EXPECT_EQ(label, "__Abbrechen");
    cvi::GetCtrlAttribute(panel, kExFileName, cvi::ATTR_LABEL_TEXT, label);
    EXPECT_EQ(label, "EXCEL Sheet (*.XLSX)");
    // The language is a global, so it is put back for tests that do not use this fixture.
    LangueAppli = 0;
}

} // namespace
} // namespace ostrana
