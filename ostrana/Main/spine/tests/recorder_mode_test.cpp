// The recorder mode in the program against the simulated box: the scope's Instrument menu
// rebuilds the main window with the recorder panel and window, the live display runs its
// passes, and the recorder's own Instrument menu goes back to the scope.
#include "spine_fixture.h"

#include "ostrana/controle_recorder.h"
#include "ostrana/dialcom.h"
#include "platform/cvi_graph.h"
#include "ostrana/menu_scope.h"
#include "ostrana/majsoft.h"
#include "ostrana/mesures.h"
#include "ostrana/config_scope.h"
#include "ostrana/calendar.h"
#include "ostrana/affich_defaut.h"
#include "ostrana/refresh_recorder_state.h"
#include "ostrana/trace_r.h"
#include "ostrana/trace_files.h"
#include "ostrana/zoom_r.h"
#include "ostrana/excel.h"
#include "ostrana/zoom_s.h"
#include "platform/workbook.h"
#include "platform/c_number.h"
#include "platform/cvi_popup.h"
#include "ostrana_sim.h"
#include "ostrana_sim_discovery.h"
#include "ostrana/selection.h"
#include "ostrana/setup_files.h"
#include "platform/cvi_net.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

using namespace ostrana;
using namespace spine_test;

namespace {

// The simulated box of a test (a new one once it was restarted).
using BoxOf = std::function<ostranasim::COstranaSim&()>;

// Recorder mode (from the scope's Instrument menu when the program is in the scope), "100 faults
// capture" with CH1 "Greater than" 50 mV, RUN/STOP once ten faults came: the number of faults,
// once the program saw the stop and listed them (0 when it did not). whileRecording, when given,
// runs once the box has counted three faults.
int RecordTenFaultsOn(const BoxOf& box, const std::function<void()>& whileRecording = {})
{
    if (FenPrinc[kPanelRecorder] <= 0)
        cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[2]);
    const int panel = FenPrinc[kPanelRecorder];
    const int window = FenPrinc[kPanelTraceR];
    if (panel <= 0 || window <= 0)
        return 0;
    cvi::OperateSetValue(panel, kRecVoie, 1);
    cvi::OperateSetValue(panel, kRecTypeTrig, 2);    // "Greater than"
    cvi::OperateSetValue(panel, kRecNiveau1, 50.0);  // mV at 50 mV/div
    cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.capture100);
    const auto counted = [&] {
        return box().Instrument().WithRecorder([](ostranasim::RecorderState& r) { return r.faults; });
    };
    if (whileRecording) {
        WaitFor([&] { return counted() >= 3; });
        whileRecording();
    }
    WaitFor([&] { return counted() >= 10; });
    cvi::OperateCommit(panel, kRecRunStop);  // RUN/STOP: the box stops
    const int faults = counted();
    // The stop seen and the fault list rebuilt: the ten-fault item and a row per fault.
    const bool listed = WaitFor([&] {
        int items = 0;
        cvi::GetNumListItems(window, kDefautList, items);
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        return DataTrace.EtatRunStop == 1 && items == faults + 1;
    });
    return listed ? faults : 0;
}

// The box's memory of CH1 as it answers the record query (200000 bytes), empty when none came.
std::string BoxRecordOf(ostranasim::COstranaSim& sim)
{
    const std::string block = sim.Instrument().Feed("TRAC? INT1\r");
    if (block.size() == 8 + 200000 + 2 && block.compare(0, 8, "#6200000") == 0)
        return block.substr(8, 200000);
    return {};
}

class RecorderMode : public SpineBoxTest {
protected:
    int Run()
    {
        const char* argv[] = {"ostrana", "-ip", "127.0.0.1"};
        return OstranaMain(3, argv);
    }
    int RecordTenFaults() { return RecordTenFaultsOn([this]() -> ostranasim::COstranaSim& { return sim; }); }
    std::string BoxRecord() { return BoxRecordOf(sim); }
};

// Sample i's low 20 bits in a record of the box.
std::int32_t RecordWord(const std::string& record, int i)
{
    const auto* b = reinterpret_cast<const unsigned char*>(record.data()) + 4 * i;
    return std::int32_t((std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3]) &
                        0xFFFFF);
}

TEST_F(RecorderMode, TheInstrumentMenuRebuildsTheMainWindowForTheRecorder)
{
    int height = 0, recorderPanel = 0, recorderWindow = 0, scopeAfter = -1, recorderAfter = -1;
    int parent = -1, passes = 0, plots = 0;
    int recorderAgain = 0, measures = 0, checkedOpen = 0, checkedClosed = 1, measuresAfter = -1;
    std::size_t stoppedWaits = 0;
    std::string phase;
    cvi::SetEventPump([&] {
        static bool done = false;
        if (done)
            return;
        done = true;
        ASSERT_GT(MenuScope().menuBar, 0);
        cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[2]);
        recorderPanel = FenPrinc[kPanelRecorder];
        recorderWindow = FenPrinc[kPanelTraceR];
        cvi::GetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_HEIGHT, height);
        cvi::GetPanelAttribute(recorderPanel, cvi::ATTR_PARENT, parent);
        // The box records: its envelopes reach the window, pass after pass.
        sim.Instrument().WithRecorder([](ostranasim::RecorderState& r) {
            r.running = true;
            return 0;
        });
        WaitFor([&] { return clock.DelaysOf(0.2) >= 5 && EnvelopePlot(0) != 0; });
        passes = int(clock.DelaysOf(0.2));
        plots = int(cvi::GraphPlots(recorderWindow, kTraceRGraph).size());
        // Stopped: half a second more every pass (counted from here: the mode's set-up and
        // run commands wait half a second too).
        const std::size_t waitsBefore = clock.DelaysOf(0.5);
        sim.Instrument().WithRecorder([](ostranasim::RecorderState& r) {
            r.running = false;
            return 0;
        });
        WaitFor([&] { return clock.DelaysOf(0.5) >= waitsBefore + 2; });
        stoppedWaits = clock.DelaysOf(0.5) - waitsBefore;
        cvi::GetCtrlVal(recorderWindow, kTraceRPhase, phase);
        // The recorder's own Instrument menu goes back to the scope.
        cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.instScope);
        scopeAfter = FenPrinc[kPanelScope];
        recorderAfter = FenPrinc[kPanelRecorder];
        // And again to the recorder, whose Measure item opens the measurement panel; its
        // close box takes the item's mark off.
        cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[2]);
        recorderAgain = FenPrinc[kPanelRecorder];
        const int bar = RecorderState().CtrlRMenuBar;
        const int item = RecorderState().menus.mesAuto;
        cvi::OperateMenu(bar, item);
        measures = FenPrinc[kPanelMesures];
        cvi::GetMenuBarAttribute(bar, item, cvi::ATTR_CHECKED, checkedOpen);
        if (measures > 0)
            cvi::OperateClosePanel(measures);
        measuresAfter = FenPrinc[kPanelMesures];
        cvi::GetMenuBarAttribute(bar, item, cvi::ATTR_CHECKED, checkedClosed);
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run(), 0);
    cvi::SetEventPump(nullptr);
    EXPECT_GT(recorderPanel, 0);
    EXPECT_GT(recorderWindow, 0);
    EXPECT_EQ(height, 450);
    EXPECT_GT(parent, 0) << "the panel lives in the main window";
    EXPECT_GE(passes, 5);
    EXPECT_GE(plots, 1);
    EXPECT_GE(stoppedWaits, 2u);
    EXPECT_EQ(phase, "STOP");
    EXPECT_GT(scopeAfter, 0);
    EXPECT_EQ(recorderAfter, 0);
    EXPECT_GT(recorderAgain, 0);
    EXPECT_GT(measures, 0);
    EXPECT_EQ(checkedOpen, 1);
    EXPECT_EQ(measuresAfter, 0);
    EXPECT_EQ(checkedClosed, 0);
    EXPECT_EQ(data[ModeCurseurs] & 0x10, 0);
    const auto commands = sim.Instrument().Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), ":DEV:MODE REC"), commands.end());
    EXPECT_NE(std::find(commands.begin(), commands.end(), ":DEV:MODE SCOP"), commands.end());
    EXPECT_EQ(DialCom.load(), 0);
}

// The recorder's capture of a recording in the program, once the display has filled: its
// record is what the recorder window showed (CH1's sine once over the recording, not the 1 kHz
// input sampled over two seconds), and its cursor read-outs are in the channel's volts.
TEST_F(RecorderMode, TheCaptureShowsTheRecordingInTheChannelsUnit)
{
    int zoom = 0, crossings = -1;
    std::string y1, y2;
    cvi::SetEventPump([&] {
        static bool done = false;
        if (done)
            return;
        done = true;
        cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[2]);
        sim.Instrument().WithRecorder([](ostranasim::RecorderState& r) {
            r.running = true;
            return 0;
        });
        WaitFor([&] {
            return clock.DelaysOf(0.2) >= 5 && EnvelopePlot(0) != 0 &&
                   sim.Instrument().WithRecorder([](ostranasim::RecorderState& r) { return r.columns; }) == 250;
        });
        sim.Instrument().WithRecorder([](ostranasim::RecorderState& r) {
            r.running = false;
            return 0;
        });
        // Cursor measurements on, from the recorder's Measure menu.
        if ((data[ModeCurseurs] & 1) == 0)
            cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.mesManu);
        cvi::OperateCommit(FenPrinc[kPanelRecorder], kRecCapture);
        zoom = FenPrinc[kPanelZoomR];
        if (zoom > 0) {
            cvi::GetCtrlVal(zoom, kZRGroups[0][2], y1);
            cvi::GetCtrlVal(zoom, kZRGroups[0][3], y2);
            crossings = 0;
            for (int i = 50; i < kSamplesPerTrace; i += 50)
                crossings += (Signal[0][i] > 0x80000) != (Signal[0][i - 50] > 0x80000);
        }
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run(), 0);
    cvi::SetEventPump(nullptr);
    ASSERT_GT(zoom, 0);
    EXPECT_GE(crossings, 1);
    EXPECT_LE(crossings, 3) << "CH1's sine once over the record";
    for (const std::string& y : {y1, y2}) {
        ASSERT_GT(y.size(), 6u) << y;
        EXPECT_EQ(y.back(), 'V') << y;
        EXPECT_EQ(y.find("0.00n"), std::string::npos) << y;
    }
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// "100 faults capture" with CH1 "Greater than" 19 mV: the box captures while its 0.1 V sine is
// above the level, and the recorder window's fault list fills while the recording runs, each
// fault with the time it came on the clock the program gave the box (the PC's).
TEST_F(RecorderMode, TheFaultListFillsDuringTheRunWithThePcsTimes)
{
    const auto began = std::chrono::steady_clock::now();
    int listed = 0, running = 0;
    std::uint32_t times[4] = {};
    std::string firstRow;
    std::vector<std::string> sent;
    cvi::SetEventPump([&] {
        static bool done = false;
        if (done)
            return;
        done = true;
        cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[2]);
        const int panel = FenPrinc[kPanelRecorder];
        const int window = FenPrinc[kPanelTraceR];
        ASSERT_GT(panel, 0);
        ASSERT_GT(window, 0);
        cvi::OperateSetValue(panel, kRecVoie, 1);
        cvi::OperateSetValue(panel, kRecTypeTrig, 2);  // "Greater than"
        cvi::OperateSetValue(panel, kRecNiveau1, 19.0);  // mV at 50 mV/div
        cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.capture100);
        // The ten-fault item and four faults; the list ends with the ten-fault item. Both are
        // read in one look, as the display's pass may be refilling the list in between.
        WaitFor([&] {
            cvi::GetNumListItems(window, kDefautList, listed);
            firstRow.clear();
            if (listed >= 5)
                cvi::GetLabelFromIndex(window, kDefautList, listed - 2, firstRow);
            return listed >= 5 && !firstRow.empty();
        });
        running = sim.Instrument().WithRecorder([](ostranasim::RecorderState& r) { return r.running.value_or(false); }) &&
                  data[ArretAcquisition] == 0;
        for (int i = 0; i < 4; ++i)
            times[i] = Defaut.HeureDefaut[i];
        sent = sim.Instrument().Commands();
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run(), 0);
    cvi::SetEventPump(nullptr);
    EXPECT_NE(std::find(sent.begin(), sent.end(), ":TRIG:SEQ7:LEV1 0.019000"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), ":TRIG:SEQ7:SLOP1 POS"), sent.end());
    ASSERT_GE(listed, 5) << "faults listed while the box records";
    EXPECT_EQ(running, 1) << "still recording";
    // The clock the program set at connection, and the seconds gone since.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    ASSERT_EQ(std::sscanf(sim.Instrument().Date().c_str(), "%d,%d,%d", &y, &mo, &d), 3);
    ASSERT_EQ(std::sscanf(sim.Instrument().Time().c_str(), "%d,%d,%d", &h, &mi, &s), 3);
    std::uint32_t set = 0;
    ConversionDate01011970(set, y, mo, d, h, mi, s);
    const auto gone = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began).count();
    for (std::uint32_t t : times) {
        EXPECT_GE(t, set);
        EXPECT_LE(t, set + std::uint32_t(gone) + 2) << "a fault's time is when it came, not ahead of the clock";
    }
    char date[32];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", mo, d, y);
    EXPECT_NE(firstRow.find(date), std::string::npos) << firstRow;
}

// What the program showed and wrote of fault 1, and the box's memory then.
struct FaultCapture {
    int zoom = 0, faults = 0, firstSample = -1, lastSample = -1;
    double voltsPerDivision = 0, zoomSpan = 0;
    std::int16_t position = 0;
    std::uint32_t firstFault = 0;  // fault 1's time in the program's list
    std::string interval, message, memory;
    std::vector<std::int32_t> bands, zoomed;
};

// Ten faults recorded ("100 faults capture", CH1 "Greater than" 50 mV, RUN/STOP), fault 1
// picked in the list, then CAPTURE... and "Export to Excel" of the recorder zoom.
FaultCapture CaptureFaultOne(const BoxOf& box, cvi::FakeClock& clock, const std::function<void()>& whileRecording = {})
{
    FaultCapture c;
    c.faults = RecordTenFaultsOn(box, whileRecording);
    const int panel = FenPrinc[kPanelRecorder];
    const int window = FenPrinc[kPanelTraceR];
    int index = -1;
    cvi::GetCtrlIndex(panel, kRecIntervalle, index);
    if (index >= 0)
        cvi::GetLabelFromIndex(panel, kRecIntervalle, index, c.interval);
    c.firstFault = ListeDefauts[0];
    // Fault 1 picked: the box's display shows it, a few passes later the window too.
    cvi::OperateSetValue(window, kDefautList, 0);
    const std::size_t passes = clock.DelaysOf(0.2);
    WaitFor([&] { return clock.DelaysOf(0.2) >= passes + 3; });
    {
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        c.bands.assign(Pt[0], Pt[0] + kPlotPoints);
        c.position = DataTrace.PosVoie[0];
    }
    cvi::OperateCommit(panel, kRecCapture);
    c.zoom = FenPrinc[kPanelZoomR];
    c.memory = BoxRecordOf(box());
    if (c.zoom > 0) {
        c.zoomed.assign(Signal[0] + Zoom_R.DebutZoom, Signal[0] + Zoom_R.FinZoom);
        c.firstSample = Zoom_R.DebutZoom;
        c.lastSample = Zoom_R.FinZoom;
        c.voltsPerDivision = SensRange[Zoom_R.CalibreVoie[0]] * Zoom_R.SondeVoie[0];
        c.zoomSpan = 10 * Zoom_R.BdtZoom;
        const int info = FenPrinc[kPanelZoomInfoR];
        cvi::OperateCommit(info, kZiExport);
        const int excel = FenPrinc[kPanelExcel];
        if (excel > 0) {
            cvi::OperateCommit(excel, kExLaunch);
            cvi::OperateCommit(excel, kExExport);
            cvi::GetCtrlVal(excel, kExMessage, c.message);
        }
    }
    return c;
}

// The seconds from 1970 of the date and time the box was last given (0 when none was).
std::uint32_t ClockGiven(ostranasim::CInstrument& box)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(box.Date().c_str(), "%d,%d,%d", &y, &mo, &d) != 3 ||
        std::sscanf(box.Time().c_str(), "%d,%d,%d", &h, &mi, &s) != 3)
        return 0;
    std::uint32_t set = 0;
    ConversionDate01011970(set, y, mo, d, h, mi, s);
    return set;
}

// The recorder window's bands, the zoom's samples and the workbook's rows are the box's memory
// of fault 1 at the same instants, the workbook one record per fault, fault 1's rows dated from
// its time on (between the clock the program gave the box and `latest`) at the sampling
// interval the recorder panel shows.
void ExpectTheRecording(const FaultCapture& c, const fs::path& workbook, std::uint32_t clockGiven,
                        std::uint32_t latest)
{
    ASSERT_GE(c.faults, 10);
    ASSERT_GT(c.zoom, 0);
    EXPECT_EQ(c.interval, "4 ms");
    ASSERT_EQ(c.firstSample, 0) << "fault 1";
    ASSERT_EQ(c.lastSample, 500);
    ASSERT_EQ(c.memory.size(), 200000u);
    EXPECT_GE(c.firstFault, clockGiven) << "fault 1 came after the clock was given, on that clock";
    EXPECT_LE(c.firstFault, latest);
    // The box's memory of fault 1: its samples as the program stores them (0x100000 minus the
    // box's word) and in volts (counts above the channel's position).
    const auto word = [&](int i) { return RecordWord(c.memory, i); };
    const auto volts = [&](int i) {
        return (word(i) - 524288.0 - c.position * 32768.0 / 22.0) * c.voltsPerDivision / 32768.0;
    };
    double lowest = 1e9, highest = -1e9;
    for (int i = 0; i < 500; ++i) {
        lowest = std::min(lowest, volts(i));
        highest = std::max(highest, volts(i));
    }
    EXPECT_LT(lowest, -0.08) << "the fault's sine, not a flat line";
    EXPECT_GT(highest, 0.08);
    ASSERT_EQ(c.bands.size(), std::size_t(kPlotPoints));
    ASSERT_EQ(c.zoomed.size(), 500u);
    for (int j = 0; j < 250; ++j) {
        const auto [lo, hi] = std::minmax(c.bands[2 * j], c.bands[2 * j + 1]);
        for (int i : {2 * j, 2 * j + 1}) {
            const std::int32_t stored = 0x100000 - word(i);
            ASSERT_GE(stored, lo - 1) << "the recorder window's band at column " << j << " holds sample " << i;
            ASSERT_LE(stored, hi + 1) << "the recorder window's band at column " << j << " holds sample " << i;
            ASSERT_NEAR(c.zoomed[std::size_t(i)], stored, 1) << "the zoom's sample " << i;
        }
    }

    EXPECT_EQ(c.message, "Sheet ready.\n");
    plat::CWorkbook book;
    std::string error;
    ASSERT_TRUE(plat::ReadWorkbook(workbook.string(), book, error)) << error;
    ASSERT_FALSE(book.sheets.empty());
    const plat::CWorkbookSheet& sheet = book.sheets[0];
    // One record a fault, each titled with its number.
    int records = 0;
    for (std::size_t r = 0; r < sheet.rows.size(); ++r)
        records += sheet.Text(r, 0).rfind("Trace Recorder - Fault N°", 0) == 0;
    EXPECT_EQ(records, c.faults);
    EXPECT_EQ(sheet.Text(0, 0), "Trace Recorder - Fault N°1 / " + std::to_string(c.faults));
    EXPECT_EQ(sheet.Text(1, 0), "Date ");
    EXPECT_EQ(sheet.Text(0, 1), "CH1");
    // Fault 1's rows: its 500 samples dated 4 ms apart from its time (day first), in the box's
    // volts.
    const auto dated = [](const std::string& date) {
        int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0, ms = 0;
        if (std::sscanf(date.c_str(), "%d/%d/%d %d:%d:%d.%d", &d, &mo, &y, &h, &mi, &s, &ms) != 7)
            return -1.0;
        std::uint32_t seconds = 0;
        ConversionDate01011970(seconds, y, mo, d, h, mi, s);
        return seconds + ms / 1000.0;
    };
    ASSERT_GE(sheet.rows.size(), 502u);
    const double t0 = dated(sheet.Text(2, 0));
    ASSERT_GE(t0, 0) << sheet.Text(2, 0);
    EXPECT_NEAR(t0, c.firstFault, 0.001) << sheet.Text(2, 0) << ": fault 1's time";
    for (int p = 0; p < 500; ++p) {
        const std::size_t row = std::size_t(2 + p);
        ASSERT_NEAR(dated(sheet.Text(row, 0)) - t0, p * 0.004, 0.0006) << "row " << row << ": " << sheet.Text(row, 0);
        ASSERT_LT(1, sheet.rows[row].size());
        const plat::CWorkbookCell& cell = sheet.rows[row][1];
        ASSERT_TRUE(cell.isNumber) << "row " << row;
        ASSERT_NEAR(cell.number, volts(p), c.voltsPerDivision / 32768.0 * 1.001) << "sample " << p;
    }
    EXPECT_NEAR(dated(sheet.Text(501, 0)) - t0 + 0.004, c.zoomSpan, 0.0006) << "the fault's rows span the zoom's axis";
    EXPECT_DOUBLE_EQ(c.zoomSpan, 2.0);
    EXPECT_TRUE(sheet.Text(502, 0).empty()) << "an empty row after the fault's 500";
}

// The seconds from 1970 of the PC's clock now, as the program gives it to the box.
std::uint32_t PcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::uint32_t s = 0;
    ConversionDate01011970(s, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return s;
}

// "100 faults capture" with CH1 "Greater than" 50 mV, stopped after ten faults, fault 1 picked
// in the list, then CAPTURE... and "Export to Excel": the recorder window, the zoom and the
// workbook hold what the box recorded.
TEST_F(RecorderMode, TheFaultCaptureZoomAndExportHoldWhatTheRecorderRecorded)
{
    WriteFile(dir / "setup.7up", "1\r\n0\r\nBench\r\n" + dir.string() + "\r\n\r\n");
    Excel = ExcelRecord{};
    FaultCapture capture;
    bool started = false;
    cvi::SetEventPump([&] {
        if (started)
            return;
        started = true;
        capture = CaptureFaultOne([this]() -> ostranasim::COstranaSim& { return sim; }, clock);
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run(), 0);
    cvi::SetEventPump(nullptr);
    ExpectTheRecording(capture, dir / "Ostrana001.xlsx", ClockGiven(sim.Instrument()), PcNow() + 2);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// The same ten faults saved as text (File > Save Trace (.txt)): a block a fault, each fault's
// rows its 500 samples in the box's memory, in volts, from the fault's time on.
TEST_F(RecorderMode, TheFaultCaptureSavedAsTextIsTheRecording)
{
    int faults = 0;
    std::string memory;
    std::uint32_t firstFault = 0;
    bool started = false;
    struct Files : cvi::IDialogs {
        int MessageBox(const cvi::MessageBoxRequest& r) override { return r.enterButton; }
        bool SelectFile(const cvi::FileRequest&, std::string& p) override
        {
            p = path;
            return true;
        }
        bool SelectFolder(const std::string&, const std::string&, std::string&) override { return false; }
        std::string path;
    } files;
    files.path = (dir / "faults.TXT").string();
    cvi::SetEventPump([&] {
        if (started)
            return;
        started = true;
        faults = RecordTenFaults();
        memory = BoxRecord();
        firstFault = ListeDefauts[0];
        cvi::SetDialogs(&files);
        cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.saveTxt);
        cvi::SetDialogs(nullptr);
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    EXPECT_EQ(Run(), 0);
    cvi::SetEventPump(nullptr);
    ASSERT_GE(faults, 10);
    ASSERT_EQ(memory.size(), 200000u);
    const std::string text = ReadFile(dir / "faults.TXT");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    int blocks = 0;
    for (const std::string& l : lines)
        blocks += l.rfind("N\xB0", 0) == 0;
    EXPECT_EQ(blocks, faults) << "a block a fault";
    const auto first = std::find(lines.begin(), lines.end(), std::string("N\xB0" "1"));
    ASSERT_NE(first, lines.end());
    ASSERT_GE(lines.end() - first, 2 + 500);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    ASSERT_EQ(std::sscanf((first + 2)->c_str(), "%d/%d/%d\t%d:%d:%d", &d, &mo, &y, &h, &mi, &se), 6) << *(first + 2);
    std::uint32_t dated = 0;
    ConversionDate01011970(dated, y, mo, d, h, mi, se);
    EXPECT_EQ(dated, firstFault) << "fault 1's rows from its time on";
    const double voltsPerDivision = 0.05;  // CH1 at 50 mV/div
    for (int p = 0; p < 500; ++p) {
        const std::string& row = *(first + 2 + p);
        // Date, time, then the channels that are on, CH1 first.
        const std::size_t tab = row.find('\t', row.find('\t') + 1);
        ASSERT_NE(tab, std::string::npos) << row;
        const double volts = plat::AtofC(row.substr(tab + 1, row.find('\t', tab + 1) - tab - 1));
        const double want = (RecordWord(memory, p) - 524288.0) * voltsPerDivision / 32768.0;
        ASSERT_NEAR(volts, want, voltsPerDivision / 32768.0 + 1e-6) << "sample " << p << ": " << row;
    }
    EXPECT_TRUE((first + 2 + 500)->empty()) << "the fault's block ends after its 500 rows";
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Settings saved in recorder mode: "-auto" connects the last instrument and the program opens
// the recorder panel and window first, the scope panel never built, its menus and the
// measurement panel at hand all the same.
class RecorderStart : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        StartBox();
        RemapToBox(*sim);
        WriteFile(dir / "config" / "Ostrana" / "ostrana.ini",
                  "[Network]\nBroadcastAddress=127.0.0.1\nDiscoveryPort=" + std::to_string(udp->Port()) +
                      "\nPingAnswers=127.0.0.1\n");
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldConfig = old ? old : "";
        hadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        WriteFile(dir / "setup.7up", "1\r\n0\r\nBox\r\n" + dir.string() + "\r\n\r\n");
        cvi::SetHostAddressProvider([](std::vector<std::string>& a) {
            a = {"127.0.0.9"};
            return true;
        });
        InstallerSelection();
        // The panel model's reset dropped the measurement panel's registration of an earlier
        // test of this program; a program registers it once.
        InstallMesures();
        // The instrument's settings, saved in recorder mode.
        ostrana::Setup = {};
        std::strcpy(ostrana::Setup.Modele, "DQV105x4");
        std::strcpy(ostrana::Setup.NumeroSerie, "12345");
        const std::uint8_t ip[4] = {127, 0, 0, 1};
        std::memcpy(ostrana::Setup.OctetsIP, ip, 4);
        ostrana::Setup.VersionLogiciel = 2.07;
        InitDatabase();
        data[ModeAppareil] = 1;
        SauverSetupAveugle(DataPath("Box.ini"));
        ostrana::Setup = {};
    }
    void TearDown() override
    {
        udp.reset();
        sim.reset();
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        cvi::SetHostAddressProvider(nullptr);
        SpineTest::TearDown();
    }
    // The box, on the ports it had before when it is restarted (0 the first time: free ones).
    void StartBox(int command = 0, int curve = 0, int discovery = 0)
    {
        udp.reset();
        sim.reset();
        ostranasim::InstrumentSettings s;
        s.model = "DQV105x4";
        s.serial = "12345";
        sim = std::make_unique<ostranasim::COstranaSim>(s);
        ASSERT_TRUE(sim->Start(command, curve));
        udp = std::make_unique<ostranasim::CDiscoveryResponder>(sim->Instrument());
        ASSERT_TRUE(udp->Start(discovery));
    }
    // The box switched off and on again: a new simulator on the same ports.
    void RestartBox()
    {
        const int command = sim->CommandPort().Port(), curve = sim->CurvePort().Port(), discovery = udp->Port();
        sim->Stop();
        StartBox(command, curve, discovery);
    }
    // What a new run of the program starts from: its records at their defaults, nothing of the
    // last run but its files.
    void NewProgramRun()
    {
        cvi::ResetModel();
        ResetParts();
        ostrana::Setup = {};
        ostrana::data = DefaultConfigScope();
        std::memset(FenPrinc, 0, sizeof FenPrinc);
        FichierConfigCourant[0] = NomFichierScope[0] = 0;
        OptionIP = 0;
        TacheTraceActivee = 0;
        Link.session = Link.HTTP_session = 0;
        Link.DialUSB = Link.CnxHttp = Link.Appareil2Voies = 0;
        BindLinkRecords();
        InstallerSelection();
        InstallMesures();
        Excel = ExcelRecord{};
    }
    std::unique_ptr<ostranasim::COstranaSim> sim;
    std::unique_ptr<ostranasim::CDiscoveryResponder> udp;
    std::string oldConfig;
    bool hadConfig = false;
};

TEST_F(RecorderStart, SettingsSavedInRecorderModeOpenTheRecorderFirst)
{
    int recorderPanel = 0, recorderWindow = 0, scopePanel = -1, measures = 0, upgrade = 0;
    std::size_t passes = 0;
    cvi::SetEventPump([&] {
        static bool done = false;
        if (done || FenPrinc[kPanelRecorder] <= 0 || !TacheTraceActivee)
            return;
        done = true;
        recorderPanel = FenPrinc[kPanelRecorder];
        recorderWindow = FenPrinc[kPanelTraceR];
        scopePanel = FenPrinc[kPanelScope];
        WaitFor([&] { return clock.DelaysOf(0.2) + clock.DelaysOf(0.5) >= 2; });
        passes = clock.DelaysOf(0.2) + clock.DelaysOf(0.5);
        cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.mesAuto);
        measures = FenPrinc[kPanelMesures];
        cvi::OperateMenu(RecorderState().CtrlRMenuBar, RecorderState().menus.miseAJour);
        upgrade = FenPrinc[kPanelMAJ];
        if (upgrade > 0) {
            cvi::RemovePopup(0);
            cvi::DiscardPanel(upgrade);
            FenPrinc[kPanelMAJ] = 0;
        }
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    });
    const char* argv[] = {"ostrana", "-auto"};
    OstranaMain(2, argv);
    cvi::SetEventPump(nullptr);
    EXPECT_GT(recorderPanel, 0);
    EXPECT_GT(recorderWindow, 0);
    EXPECT_EQ(scopePanel, 0);
    EXPECT_GE(passes, 2u);
    EXPECT_GT(measures, 0);
    EXPECT_GT(upgrade, 0) << "the scope menus' firmware upgrade reached from the recorder's Tools menu";
    EXPECT_EQ(DialCom.load(), 0);
}

// A second start as a person makes it: the box switched off and on again (the simulator restarted
// on the same ports) and the stored instrument opened on the selection panel ("-auto" runs its
// Open); and the box switched off and on while it records, the program reconnecting to it. Each
// start records ten faults, captures fault 1 and exports it: the zoom and the workbook hold what
// the box recorded, dated on the clock the program gave the box.
TEST_F(RecorderStart, EachStartOnTheRestartedBoxCapturesAndDatesWhatItRecorded)
{
    const BoxOf box = [this]() -> ostranasim::COstranaSim& { return *sim; };
    const char* const roads[] = {"first start", "second start, the box restarted before",
                                 "third start, the box restarted while it records"};
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(roads[start]);
        if (start > 0) {
            if (start == 1)
                RestartBox();
            NewProgramRun();
            // This run's first workbook takes the first number again.
            fs::remove(dir / "Ostrana001.xlsx");
        }
        std::function<void()> whileRecording;
        if (start == 2)
            whileRecording = [&] {
                RestartBox();
                // The program finds the box again: its curve requests come in.
                WaitFor([&] { return sim->CurvePort().Transcript().find("GET /courbe") != std::string::npos; });
            };
        FaultCapture capture;
        bool done = false;
        cvi::SetEventPump([&] {
            if (done || FenPrinc[kPanelRecorder] <= 0 || !TacheTraceActivee)
                return;
            done = true;
            capture = CaptureFaultOne(box, clock, whileRecording);
            ToutFermer(0);
            cvi::QuitUserInterface(0);
        });
        const char* argv[] = {"ostrana", "-auto"};
        OstranaMain(2, argv);
        cvi::SetEventPump(nullptr);
        ASSERT_TRUE(done) << "the stored instrument opened in recorder mode";
        ExpectTheRecording(capture, dir / "Ostrana001.xlsx", ClockGiven(sim->Instrument()), PcNow() + 2);
        EXPECT_TRUE(messages.empty()) << messages.front();
        messages.clear();
    }
}

} // namespace
