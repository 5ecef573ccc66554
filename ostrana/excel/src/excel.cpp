// Panel 11: the working folder, the launch that makes the writer ready, one export per press
// of the export button (the layout of the open zoom window into a new workbook), the numbered
// names and the stop read at the progress updates.
#include "ostrana/excel.h"

#include "ostrana/langue.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_state.h"
#include "ostrana/zoom_r.h"
#include "ostrana/zoom_s.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <unistd.h>

namespace ostrana {

// Drives the export panel from launch to saved workbook. The panel moves between three states: a
// successful launch stores the folder and enables the export button, an export runs and returns to
// idle, and a failed write asks for a new launch. During an export the open zoom window's settings
// are copied into a plain input record, a layout function fills the sheet from the shared sample
// array, and the workbook is written to the target. Callbacks are bound by name, so registration
// has to come before the panel is loaded. The stop button has no callback; its presses are
// collected while progress is reported.
ExcelRecord Excel;

namespace fs = std::filesystem;

namespace {

// Holds borrowed pointers. The accessors below fall back to the local table and buffer while a
// pointer is null, so the panel also works before an environment is set.
ExcelEnvironment g_env;
int g_ownFenPrinc[50] = {};
char g_ownRepertoire[300] = {};

int* Fen() { return g_env.FenPrinc ? g_env.FenPrinc : g_ownFenPrinc; }
// Gives 0 for a panel that was not loaded or no longer exists, so a stale handle in the table
// counts as closed. The number must be below 50, the table's size.
int Open(int number)
{
    const int p = Fen()[number];
    return p > 0 && cvi::PanelExists(p) ? p : 0;
}
char* Rep() { return g_env.Repertoire ? g_env.Repertoire : g_ownRepertoire; }
// The size must follow the same choice as Rep(). An environment that gives a buffer but leaves its
// size at 0 makes CopyTo write nothing.
std::size_t RepSize() { return g_env.Repertoire ? g_env.RepertoireSize : sizeof g_ownRepertoire; }
std::string T(const Texts5& t) { return Texte(t); }

// Cuts text that is too long and still ends it with a zero.
void CopyTo(char* buffer, std::size_t size, const std::string& text)
{
    if (!buffer || size == 0)
        return;
    std::snprintf(buffer, size, "%s", text.c_str());
}

void Dim(int p, int control, bool dimmed) { cvi::SetCtrlAttribute(p, control, cvi::ATTR_DIMMED, dimmed ? 1 : 0); }

enum class State { NotStarted, Idle, Exporting };
// Idle leaves Export and Cancel usable, with Launch and Browse dimmed. Exporting dims Cancel as
// well and frees the progress, stop and status controls. NotStarted frees Launch, Browse and
// Cancel.
void SetState(int p, State s)
{
    const bool started = s != State::NotStarted;
    Dim(p, kExLaunch, started);
    Dim(p, kExBrowse, started);
    Dim(p, kExExport, s != State::Idle);
    Dim(p, kExCancel, s == State::Exporting);
    for (int c : {int(kExProgress), int(kExStop), int(kExStatus)})
        Dim(p, c, s != State::Exporting);
}

void ShowProgress(int p, int percent, bool withLabel)
{
    cvi::SetCtrlVal(p, kExProgress, percent);
    cvi::SetCtrlAttribute(p, kExProgress, cvi::ATTR_LABEL_TEXT,
                          withLabel ? std::to_string(percent) + " %" : std::string());
}

// Channels count from 0, so channel 0 falls back to "CH1" when the info panel is closed or its
// label cannot be read. The label controls have consecutive numbers from kZiVoie.
std::string ChannelLabel(int infoPanel, int channel)
{
    std::string name = "CH" + std::to_string(channel + 1);
    if (infoPanel > 0) {
        std::string label;
        if (cvi::GetCtrlAttribute(infoPanel, kZiVoie + channel, cvi::ATTR_LABEL_TEXT, label) >= 0)
            name = label;
    }
    return name;
}

// A negative index turns into a huge unsigned number, fails the comparison and reads entry 0, like
// one past the end.
double Volts(unsigned index) { return SensRange[index < unsigned(kSensRangeSize) ? index : 0]; }

// Called by the panel loader through the registered resource. The English texts stand until
// ChangeLanguePanelExcel replaces them.
void BuildPanel(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Export to EXCEL..."));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 260);
    // The buttons of the right column end 10 px inside the panel's edge, as the fields start.
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 430);
    cvi::NewCtrl(p, cvi::CtrlKind::String, kExFolder, "Working Directory", 20, 10);
    cvi::SetCtrlAttribute(p, kExFolder, cvi::ATTR_WIDTH, 300);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kExBrowse, "Browse...", 36, 320);
    cvi::NewCtrl(p, cvi::CtrlKind::String, kExFileName, "EXCEL Sheet (*.XLSX)", 70, 10);
    cvi::SetCtrlAttribute(p, kExFileName, cvi::ATTR_WIDTH, 300);
    cvi::SetCtrlVal(p, kExFileName, NomFichierExcel(0));
    cvi::NewCtrl(p, cvi::CtrlKind::TextBox, kExMessage, "Message", 120, 10);
    cvi::SetCtrlAttribute(p, kExMessage, cvi::ATTR_WIDTH, 300);
    cvi::SetCtrlAttribute(p, kExMessage, cvi::ATTR_HEIGHT, 40);
    cvi::NewCtrl(p, cvi::CtrlKind::Numeric, kExProgress, "", 180, 10);
    cvi::SetCtrlAttribute(p, kExProgress, cvi::ATTR_WIDTH, 70);
    cvi::SetCtrlAttribute(p, kExProgress, cvi::ATTR_MIN_VALUE, 0.0);
    cvi::SetCtrlAttribute(p, kExProgress, cvi::ATTR_MAX_VALUE, 100.0);
    cvi::SetCtrlAttribute(p, kExProgress, cvi::ATTR_INDICATOR, 1);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kExStatus, "", 180, 90);
    cvi::SetCtrlAttribute(p, kExStatus, cvi::ATTR_WIDTH, 230);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kExStop, "Stop", 176, 320);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kExLaunch, "Launch Excel", 220, 10);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kExExport, "Export", 220, 150);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kExCancel, "Cancel", 220, 290);
    // One callback serves the three buttons and tells them apart by control number.
    for (int c : {int(kExLaunch), int(kExCancel), int(kExBrowse)})
        cvi::InstallCtrlCallback(p, c, "LancerExcel");
    cvi::InstallCtrlCallback(p, kExExport, "ExporterExcel");
    SetState(p, State::NotStarted);
}

// The layout of the open zoom window into the sheet; false when stopped.
bool WriteLayout(int p, plat::CWorkbookSheet& sheet)
{
    std::int16_t positions[4] = {};
    {
        // The lock covers just the copy of the positions, so it is not held through the long
        // layout and its event polling.
        std::lock_guard<std::mutex> lock(TraceModelMutex());
        for (int i = 0; i < 4; ++i)
            positions[i] = DataTrace.PosVoie[i];
    }
    const int stopPanel = p;
    int shownPercent = 0;
    // Called synchronously by the layout, so the reference to shownPercent stays valid.
    // Percentages that do not grow are accepted without redrawing or polling.
    const ExcelProgress progress = [stopPanel, &shownPercent](int percent) {
        if (percent != 0 && percent <= shownPercent)
            return true;
        shownPercent = percent;
        ShowProgress(stopPanel, percent, true);
        if (percent == 0)
            return true;
        int panel = 0, control = 0;
        // Empties the waiting commits without blocking and ends at the first result that is not a
        // commit. A press on another control is taken from the queue and ignored; one on Stop
        // makes the layout return false.
        while (cvi::GetUserEvent(0, panel, control) == cvi::EVENT_COMMIT)
            if (panel == stopPanel && control == kExStop)
                return false;
        return true;
    };
    // An open recorder zoom takes precedence over the scope zoom.
    if (PanelZoomR() != 0) {
        ExcelRecorderInput in;
        const int info = Open(kPanelInfoZoomRecorder);
        for (int i = 0; i < 4; ++i) {
            in.shown[i] = Zoom_R.VoieZoom[i];
            in.names[i] = ChannelLabel(info, i);
            // strnlen bounds the read by the field's size, since a full field may have no ending
            // zero.
            in.units[i] = std::string(Zoom_R.UniteVoie[i], strnlen(Zoom_R.UniteVoie[i], sizeof Zoom_R.UniteVoie[i]));
            in.voltsPerDivision[i] = Volts(Zoom_R.CalibreVoie[i]);
            in.positions[i] = positions[i];
        }
        in.duration = Zoom_R.DureeRec;
        in.faults = Zoom_R.ModeDefauts != 0;
        in.records = Zoom_R.NbDefautsZoom;
        in.starts = Zoom_R.DatesDefauts;
        // Runs at the start of each record. Without the reset, a second record's 1 % would be
        // dropped as lower than the first record's last percentage.
        const ExcelStatus status = [stopPanel, &shownPercent](const std::string& text) {
            shownPercent = 0;
            ShowProgress(stopPanel, 0, true);
            cvi::SetCtrlVal(stopPanel, kExStatus, text);
        };
        return EcrireFeuilleRecorder(in, Signal, sheet, progress, status);
    }
    ExcelScopeInput in;
    const int info = PanelInfoZS();
    for (int i = 0; i < 4; ++i) {
        in.shown[i] = Zoom_S.VoieZoom[i];
        in.names[i] = ChannelLabel(info, i);
        in.units[i] = std::string(Zoom_S.UniteVoie[i], strnlen(Zoom_S.UniteVoie[i], sizeof Zoom_S.UniteVoie[i]));
        in.voltsPerDivision[i] = Volts(Zoom_S.CalibreVoie[i]);
        in.positions[i] = positions[i];
    }
    in.first = Zoom_S.DebutZoom;
    in.last = Zoom_S.FinZoom;
    in.timeBase = Zoom_S.BdtAcq;
    return EcrireFeuilleScope(in, Signal, sheet, progress);
}

void Message(const std::string& title, const std::string& text) { cvi::GenericMessagePopup(title, text, {"OK"}, 1, 1); }

} // namespace

// Copies the pointers, not what they point to: the tables and buffers must outlive the panel's
// use.
void SetExcelEnvironment(const ExcelEnvironment& environment) { g_env = environment; }

void RegisterPanelExcel()
{
    // The names bound below must match those that BuildPanel installs on the buttons.
    cvi::RegisterPanelResource(kPanelExportExcel, BuildPanel);
    cvi::BindCtrlCallback("LancerExcel", LancerExcel);
    cvi::BindCtrlCallback("ExporterExcel", ExporterExcel);
}

void ChangeLanguePanelExcel(int p)
{
    const char* scope = g_env.NomFichierScope ? g_env.NomFichierScope : "";
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, "- " + std::string(scope) + " - " + T(itemMenuUtilExcel));
    cvi::SetCtrlAttribute(p, kExFileName, cvi::ATTR_LABEL_TEXT, T(TitreFeuille) + " (*.XLSX)");
    cvi::SetCtrlAttribute(p, kExFolder, cvi::ATTR_LABEL_TEXT, T(RepTravail));
    cvi::SetCtrlAttribute(p, kExBrowse, cvi::ATTR_LABEL_TEXT, T(Parcourir));
    cvi::SetCtrlAttribute(p, kExMessage, cvi::ATTR_LABEL_TEXT, T(MessageExcel));
    cvi::SetCtrlVal(p, kExStatus, T(Attendre));
    cvi::SetCtrlAttribute(p, kExLaunch, cvi::ATTR_LABEL_TEXT, T(BoutonLancerExcel));
    cvi::SetCtrlAttribute(p, kExExport, cvi::ATTR_LABEL_TEXT, T(BoutonExporterExcel));
    cvi::SetCtrlAttribute(p, kExCancel, cvi::ATTR_LABEL_TEXT, T(BoutonAnnuler));
}

int CreatePanelExcel()
{
    RegisterPanelExcel();
    int p = Open(kPanelExportExcel);
    if (!p) {
        p = cvi::LoadPanel(0, kPanelExportExcel);
        if (p <= 0)
            return 0;
        Fen()[kPanelExportExcel] = p;
        // Shown as a window of its own (not a pop-up): it first opens in the middle of the
        // screen, its title bar inside it.
        int screenHeight = 0, screenWidth = 0, height = 0, width = 0;
        cvi::GetMonitorSize(0, screenHeight, screenWidth);
        cvi::GetPanelAttribute(p, cvi::ATTR_HEIGHT, height);
        cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, width);
        cvi::SetPanelPos(p, std::max(30, (screenHeight - height) / 2), std::max(0, (screenWidth - width) / 2));
        // A person fills it in: the windows that open meanwhile (a language change rebuilds the
        // mode's windows) leave it uncovered where the screen has room.
        cvi::SetPanelAttribute(p, cvi::ATTR_KEEP_UNCOVERED, 1);
    }
    cvi::SetCtrlVal(p, kExFolder, std::string(Rep()));
    ChangeLanguePanelExcel(p);
    return p;
}

int LancerExcel(int p, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    if (control == kExCancel) {
        // The panel is hidden, not discarded, so its launch state is still there when it is shown
        // again.
        cvi::HidePanel(p);
    } else if (control == kExBrowse) {
        std::string folder;
        if (cvi::DirSelectPopup(T(RepTravail), "", folder) == 1) {
            // The export adds its own "/" after the folder, so a trailing separator is dropped;
            // the size test keeps the root "/" whole.
            if (!folder.empty() && folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
                folder.pop_back();
            CopyTo(Rep(), RepSize(), folder);
            cvi::SetCtrlVal(p, kExFolder, std::string(Rep()));
        }
    } else if (control == kExLaunch) {
        std::string folder;
        cvi::GetCtrlVal(p, kExFolder, folder);
        CopyTo(Rep(), RepSize(), folder);
        std::error_code ec;
        // With the error code, a path that cannot be examined counts as no directory instead of
        // throwing.
        if (folder.empty() || !fs::is_directory(folder, ec)) {
            Message(T(MsgErreur), T(ErreurRepertoire));
            return 0;
        }
        // The writer is ready when it may create its files in the folder.
        if (::access(folder.c_str(), W_OK | X_OK) != 0) {
            Message(T(MsgErreur), T(ErreurLancerExcel));
            return 0;
        }
        cvi::SetCtrlVal(p, kExMessage, T(ExcelPret));
        Excel.Lance = 1;
        SetState(p, State::Idle);
        cvi::SetActiveCtrl(p, kExExport);
    }
    return 0;
}

int ExporterExcel(int p, int, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    bool any = false;
    for (int i = 0; i < 4; ++i)
        any = any || Zoom_S.VoieZoom[i] != 0 || Zoom_R.VoieZoom[i] != 0;
    if (!any)
        return 0;
    std::string name;
    cvi::GetCtrlVal(p, kExFileName, name);
    // Names are cut to the 99 characters that fit, and the target is built from this stored copy,
    // not from the field.
    CopyTo(Excel.NomFichier, sizeof Excel.NomFichier, name);
    const std::string target = std::string(Rep()) + "/" + Excel.NomFichier;
    std::error_code ec;
    // The existing file is kept until the new one replaces it whole.
    if (fs::exists(target, ec) &&
        cvi::GenericMessagePopup(T(TitreFeuille), T(MsgEcraser), {T(MsgOui), T(MsgNon)}, 1, 2) != 1)
        return 0;
    SetState(p, State::Exporting);
    // Paints the new button states before the long layout starts.
    cvi::ProcessDrawEvents();
    cvi::SetWaitCursor(1);
    ShowProgress(p, 0, true);
    plat::CWorkbook book;
    book.sheets.push_back(plat::CWorkbookSheet{"Sheet1", {}});
    // The result is not needed: a stopped export is still saved with the rows written so far.
    WriteLayout(p, book.sheets.front());
    std::string error;
    const bool written = plat::WriteXlsx(target, book, error);
    cvi::SetWaitCursor(0);
    ShowProgress(p, 0, false);
    cvi::SetCtrlVal(p, kExStatus, T(Attendre));
    if (!written) {
        cvi::SetCtrlVal(p, kExMessage, std::string());
        Message(T(MsgErreur), T(ErreurEcriture));
        // The folder may no longer be usable, so it has to pass the launch checks again. The count
        // and the proposed name stay as they were.
        SetState(p, State::NotStarted);
        return 0;
    }
    cvi::SetCtrlVal(p, kExMessage, T(MsgFin));
    SetState(p, State::Idle);
    // Counted after a successful write only: the first one proposes "Ostrana002.xlsx" for the
    // next.
    ++Excel.NbExport;
    CopyTo(Excel.NomFichier, sizeof Excel.NomFichier, NomFichierExcel(Excel.NbExport));
    cvi::SetCtrlVal(p, kExFileName, std::string(Excel.NomFichier));
    return 0;
}

void Fermeture_Excel()
{
    // No program runs beside ours: ending the session only asks for a new launch.
    if (const int p = Open(kPanelExportExcel))
        SetState(p, State::NotStarted);
}

} // namespace ostrana
