// The export and print panels in the program: from the recorder zoom window's buttons after a
// capture from the simulated box, and from the recorder panel's File menu.
#include "spine_fixture.h"

#include "ostrana/controle_recorder.h"
#include "ostrana/excel.h"
#include "ostrana/impression.h"
#include "ostrana/math_fonctions.h"
#include "ostrana/controle_scope.h"
#include "ostrana/trace_state.h"
#include "ostrana/menu_scope.h"
#include "ostrana/zoom_r.h"
#include "ostrana/zoom_s.h"
#include "ostrana_sim.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

using namespace ostrana;
using namespace spine_test;

namespace {

using ExportPrintWiring = SpineTest;

// Tools > Export to EXCEL... (it captures and opens the zoom window first): the export panel,
// 0 when none came.
int OpenTheExport()
{
    cvi::OperateMenu(MenuScope().menuBar, MenuScope().UtilExcel);
    return FenPrinc[kPanelExcel];
}

// Launch and Export on the export panel: the message it ends with.
void RunTheExport(int excel, std::string& message)
{
    cvi::OperateCommit(excel, kExLaunch);
    cvi::OperateCommit(excel, kExExport);
    cvi::GetCtrlVal(excel, kExMessage, message);
}

TEST_F(ExportPrintWiring, TheRecorderZoomWindowExportsAWorkbookAndOpensThePrintPanel)
{
    WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n" + dir.string() + "\r\n\r\n");
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    RemapToBox(sim);
    Excel = ExcelRecord{};
    int excel = 0, print = 0, printFromMenu = 0, dimmedXY = 0, imprimZoomMenu = -1;
    std::string message, printTitle, printTitleMenu;
    bool written = false, started = false;
    // The export reads the pending events at its progress updates: the scenario runs once.
    cvi::SetEventPump([&] {
        if (started)
            return;
        started = true;
        data[ModeAppareil] = 1;
        MajPanel(0, 1);
        const int rec = FenPrinc[kPanelRecorder];
        cvi::OperateCommit(rec, kRecCapture);
        const int info = FenPrinc[kPanelZoomInfoR];
        if (info > 0) {
            cvi::OperateCommit(info, kZiExport);
            excel = FenPrinc[kPanelExcel];
            if (excel > 0) {
                cvi::OperateCommit(excel, kExLaunch);
                cvi::OperateCommit(excel, kExExport);
                cvi::GetCtrlVal(excel, kExMessage, message);
                written = fs::exists(dir / "Ostrana001.xlsx");
                cvi::OperateCommit(excel, kExCancel);
            }
            cvi::OperateCommit(info, kZiPrint);
            print = FenPrinc[kPanelPrint];
            if (print > 0) {
                cvi::GetPanelAttribute(print, cvi::ATTR_TITLE, printTitle);
                cvi::GetCtrlAttribute(print, kPrChoice1 + 2, cvi::ATTR_DIMMED, dimmedXY);
                cvi::OperateCommit(print, kPrCancel);
            }
        }
        const RecorderPanelState& st = RecorderState();
        cvi::OperateMenu(st.CtrlRMenuBar, st.menus.impression);
        printFromMenu = FenPrinc[kPanelPrint];
        imprimZoomMenu = ImprimZoom;
        if (printFromMenu > 0) {
            cvi::GetPanelAttribute(printFromMenu, cvi::ATTR_TITLE, printTitleMenu);
            cvi::OperateCommit(printFromMenu, kPrCancel);
        }
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    EXPECT_GT(excel, 0);
    EXPECT_EQ(message, "Sheet ready.\n");
    EXPECT_TRUE(written);
    EXPECT_GT(print, 0);
    EXPECT_EQ(printTitle, "Capture: Print");
    EXPECT_EQ(dimmedXY, 1);
    EXPECT_GT(printFromMenu, 0);
    EXPECT_EQ(imprimZoomMenu, 0);
    EXPECT_EQ(printTitleMenu, "Print");
    EXPECT_EQ(FenPrinc[kPanelPrint], 0);
}

TEST_F(ExportPrintWiring, TheScopeToolsMenuCapturesAndExportsTheZoomedSpan)
{
    WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n" + dir.string() + "\r\n\r\n");
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    RemapToBox(sim);
    Excel = ExcelRecord{};
    data[VoieActive[0]] = 1;
    data[VoieActive[1]] = 1;
    int excel = 0, zoom = 0, first = -1, last = -1;
    std::string message;
    bool started = false;
    cvi::SetEventPump([&] {
        if (started)
            return;
        started = true;
        excel = OpenTheExport();
        zoom = PanelZoomS();
        if (excel > 0) {
            first = Zoom_S.DebutZoom;
            last = Zoom_S.FinZoom;
            RunTheExport(excel, message);
        }
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    EXPECT_GT(zoom, 0);
    ASSERT_GT(excel, 0);
    EXPECT_EQ(message, "Sheet ready.\n");
    const fs::path file = dir / "Ostrana001.xlsx";
    ASSERT_TRUE(fs::exists(file));
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string command = python +
                                " -c 'import sys, openpyxl; ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]; "
                                "print(ws.max_row, ws[\"B2\"].value, ws[\"C1\"].value, ws[\"D1\"].value, "
                                "isinstance(ws[\"C3\"].value, (int, float)))' '" +
                                file.string() + "' 2>&1";
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    EXPECT_EQ(out, std::to_string(last - first + 2) + " t (s) CH1 CH2 True\n");

    // The values are the box's own signals: channel c is a sine of the simulator's peak volts
    // making c + 1 periods over the record's 50000 samples; row 2 holds the units, row 3 sample `first`.
    ASSERT_GE(last - first, 100);
    WriteFile(dir / "check.py",
              "import sys, math, openpyxl\n"
              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
              "first, peak = int(sys.argv[2]), float(sys.argv[3])\n"
              "worst = 0.0\n"
              "for c, col in ((0, 3), (1, 4)):\n"
              "    rows = [(r - 3, ws.cell(r, col).value) for r in range(3, ws.max_row + 1)]\n"
              "    want = [peak * math.sin(2 * math.pi * (c + 1) * (first + p) / 50000.0) for p, _ in rows]\n"
              "    worst = max(worst, min(max(abs(v - s * w) for (_, v), w in zip(rows, want)) for s in (1, -1)))\n"
              "print('ok' if worst < peak * 0.03 else 'off by %g' % worst)\n");
    const std::string check = python + " '" + (dir / "check.py").string() + "' '" + file.string() + "' " +
                              std::to_string(first) + " 0.1 2>&1";
    static_assert(ostranasim::kSignalPeakVolts == 0.1);
    out.clear();
    std::unique_ptr<FILE, int (*)(FILE*)> values(popen(check.c_str(), "r"), pclose);
    while (values && std::fgets(buffer, sizeof buffer, values.get()))
        out += buffer;
    EXPECT_EQ(out, "ok\n");
}

// "ch1-ch2" typed into Math3 and applied: the box computes MATH3 from its two signals, the
// live display draws it on CH3's place (each point CH1's minus CH2's, in divisions around the
// centre), and the zoom window's workbook holds it in its MATH3 column, in divisions
// ("div"), beside CH1 and CH2 in volts at 50 mV/div.
TEST_F(ExportPrintWiring, AFormulaTypedIntoMath3IsDrawnAndExported)
{
    WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n" + dir.string() + "\r\n\r\n");
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    RemapToBox(sim);
    Excel = ExcelRecord{};
    int excel = 0, math = 0;
    bool drawn = false, started = false;
    std::string message;
    // The largest distance of a MATH3 point from CH1's minus CH2's in one picture, and MATH3's span.
    const auto difference = [] {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        int worst = 0;
        const auto [lo, hi] = std::minmax_element(Pt[2], Pt[2] + kPlotPoints);
        // Each channel's points are drawn around its own position (1/22 division).
        double centre[3];
        for (int c = 0; c < 3; ++c)
            centre[c] = 524288.0 - DataTrace.PosVoie[c] * 32768.0 / 22.0;
        for (int i = 0; i < kPlotPoints; ++i)
            worst = std::max(worst, int(std::abs(Pt[2][i] - (centre[2] - ((centre[0] - Pt[0][i]) - (centre[1] - Pt[1][i]))))));
        return std::make_pair(worst, *hi - *lo);
    };
    cvi::SetEventPump([&] {
        if (started)
            return;
        started = true;
        const int scope = FenPrinc[kPanelScope];
        cvi::OperateSetValue(scope, kCtrlVoie, 1);
        cvi::OperateSetValue(scope, kCtrlVoie + 1, 1);
        cvi::OperateMenu(MenuScope().menuBar, MenuScope().VertMath[2]);
        math = FenPrinc[kPanelMath];
        if (math > 0) {
            cvi::OperateSetValue(math, kMathTexte, std::string("ch1-ch2"));
            cvi::OperateSetValue(math, kMathAppliquer, 1);
            cvi::OperateCommit(math, kMathValider);
        }
        // CH1 (1 kHz) minus CH2 (2 kHz): at most 4 divisions high, never flat.
        drawn = WaitFor([&] {
            const auto [worst, span] = difference();
            return worst <= 4 && span > 2 * 32768;
        });
        excel = OpenTheExport();
        if (excel > 0)
            RunTheExport(excel, message);
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    ASSERT_GT(math, 0);
    EXPECT_EQ(std::string(data[FonctionMath[2]]), "ch1-ch2");
    EXPECT_TRUE(drawn) << "worst " << difference().first << ", span " << difference().second;
    ASSERT_GT(excel, 0);
    EXPECT_EQ(message, "Sheet ready.\n");
    const fs::path file = dir / "Ostrana001.xlsx";
    ASSERT_TRUE(fs::exists(file));
    WriteFile(dir / "check.py",
              "import sys, openpyxl\n"
              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
              "names = [ws.cell(1, c).value for c in range(1, ws.max_column + 1)]\n"
              "units = [ws.cell(2, c).value for c in range(1, ws.max_column + 1)]\n"
              "ch1, ch2, m = names.index('CH1') + 1, names.index('CH2') + 1, names.index('MATH3') + 1\n"
              "rows = range(3, ws.max_row + 1)\n"
              "worst = max(abs(ws.cell(r, m).value - (ws.cell(r, ch1).value - ws.cell(r, ch2).value) / 0.05) for r in rows)\n"
              "span = max(ws.cell(r, m).value for r in rows) - min(ws.cell(r, m).value for r in rows)\n"
              "print(units[m - 1], len(rows) > 100, 'ok' if worst < 0.001 else 'off by %g' % worst, span > 1)\n");
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string check = python + " '" + (dir / "check.py").string() + "' '" + file.string() + "' 2>&1";
    std::string out;
    char buffer[512];
    std::unique_ptr<FILE, int (*)(FILE*)> values(popen(check.c_str(), "r"), pclose);
    while (values && std::fgets(buffer, sizeof buffer, values.get()))
        out += buffer;
    EXPECT_EQ(out, "div True ok True\n");
}

} // namespace
