#include "ostrana/startup.h"
#include "ostrana/zoom_r_wiring.h"

#include "ostrana/affich_defaut.h"
#include "ostrana/aide.h"
#include "ostrana/analyser_wiring.h"
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/export_print_wiring.h"
#include "ostrana/fft_windows.h"
#include "ostrana/langue.h"
#include "ostrana/mesures.h"
#include "ostrana/panels.h"
#include "ostrana/recorder_wiring.h"
#include "ostrana/setup_files.h"
#include "ostrana/scope_windows.h"
#include "ostrana/scope_wiring.h"
#include "ostrana/trace.h"
#include "ostrana/trace_window.h"
#include "ostrana/trace_xy.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"
#include "platform/ui_call.h"
#include "platform/visa_io.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

namespace ostrana {

namespace v = plat::visa;
namespace fs = std::filesystem;

// Opened by OstranaMain and closed at its end, or by ConnectDirect when the connection fails; 0
// after either.
ViSession rSession = 0;
char FichierConfigCourant[300] = {};
char NomDuScope[300] = {};
int OptionIP = 0;
int gToolbar = 0;


namespace {

// The message panel p over its parent window, with its title and text.
void FillMessagePanel(int p, int parent, const std::string& title, const std::string& text)
{
    int top = 0, left = 0;
    cvi::GetPanelAttribute(parent, cvi::ATTR_TOP, top);
    cvi::GetPanelAttribute(parent, cvi::ATTR_LEFT, left);
    // A parent at top 30, left 5 puts the message at 160, 40.
    cvi::SetPanelPos(p, top + 130, left + 35);
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, title);
    cvi::SetCtrlVal(p, kMessageText, text);
}

template <std::size_t N>
void CopyText(char (&field)[N], std::string_view text)
{
    // One byte is kept for the terminator: 400 characters into a field of 300 leave 299 and a
    // zero. The rest of the field is cleared, so nothing of a longer earlier text remains.
    std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

// The bottom of the trace windows' chain: what the window modules above leave is done on the
// program's panels, found by their entries of FenPrinc.
class ProgramTraceWindows : public ITraceWindows {
public:
    // The scope, recorder and analyser modules open their own windows, the XY, FFT and
    // measurement modules theirs, and they draw them: nothing is left of those here.
    void CreatePanelTrace() override {}
    void CreatePanelTraceR() override {}
    void CreatePanelTraceA() override {}
    // The questions answer false because no window of these kinds belongs to this lowest level.
    bool MesuresAutoAffichees() override { return false; }
    void CreatePanelMeas() override {}
    void ClosePanelMeas() override {}
    bool AfficheTraceXY() override { return false; }
    void CreatePanelTraceXY() override {}
    void ClosePanelTraceXY() override {}
    bool AfficheTraceFFT() override { return false; }
    void CreatePanelTraceFFT() override {}
    void ClosePanelTraceFFT() override {}
    void PositionTrigger() override {}
    void AfficheRepere() override {}
    void AfficheRepereXY() override {}
    void AfficheRepereFFT() override {}
    void ValeurCurseurs() override {}
    void ValeurCurseursXY() override {}
    void AffichageReference() override {}
    void TraceCourbes(int, int, int) override {}
    void LectureMesuresAutomatiques(const std::uint8_t*) override {}

    bool PanelOpen(int panel) override { return Handle(panel) > 0; }
    PanelRect PanelGeometry(int panel) override
    {
        PanelRect r;
        const int p = Handle(panel);
        cvi::GetPanelAttribute(p, cvi::ATTR_TOP, r.top);
        cvi::GetPanelAttribute(p, cvi::ATTR_LEFT, r.left);
        cvi::GetPanelAttribute(p, cvi::ATTR_HEIGHT, r.height);
        cvi::GetPanelAttribute(p, cvi::ATTR_WIDTH, r.width);
        return r;
    }
    void DiscardPanel(int panel) override
    {
        if (const int p = Handle(panel); p > 0)
            cvi::DiscardPanel(p);
        // The entry is cleared even when no panel was open, and the range is tested again because
        // Handle gives 0 for a bad number as well as for a closed panel.
        if (panel >= 0 && panel < kFenPrincSize)
            FenPrinc[panel] = 0;
    }
    void SetPanelHeight(int panel, int height) override
    {
        if (const int p = Handle(panel); p > 0)
            cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, height);
    }
    // The scope control panel's own callback, on the user-interface thread (the auto-range
    // of the refresh task calls it from its thread and waits).
    void ControleScope(int panel, int control, int event) override
    {
        // The handle is looked up when the call runs, not when it is sent, so a panel closed in
        // between is simply skipped.
        const auto call = [panel, control, event] {
            if (const int p = Handle(panel); p > 0)
                cvi::CallCtrlCallback(p, control, event);
        };
        if (plat::UiCall::IsUiThread())
            call();
        else
            plat::UiCall::Send(call);
    }
    void SetCtrlVal(int panel, int control, int value) override
    {
        if (const int p = Handle(panel); p > 0)
            cvi::SetCtrlVal(p, control, value);
    }
    int GetCtrlVal(int panel, int control) override
    {
        // A closed panel reads as 0, which a caller cannot tell from a control holding 0.
        int value = 0;
        if (const int p = Handle(panel); p > 0)
            cvi::GetCtrlVal(p, control, value);
        return value;
    }
    void SetCtrlText(int panel, int control, const std::string& text) override
    {
        if (const int p = Handle(panel); p > 0)
            cvi::SetCtrlVal(p, control, text);
    }
    void SetCtrlVisible(int panel, int control, bool visible) override
    {
        if (const int p = Handle(panel); p > 0)
            cvi::SetCtrlAttribute(p, control, cvi::ATTR_VISIBLE, visible ? 1 : 0);
    }

    // The refresh tasks' "No dialog with the scope!" is a window of its own over the trace
    // window, not a popup: a task shows it again at every recovery for as long as the link
    // stays lost, and the menus and panels stay usable meanwhile. Its panel is not the wait
    // message's, whose removal takes the top-most popup.
    void AfficherMessage(int parentPanel, const std::string& title, const std::string& text) override
    {
        // parentPanel is an entry number of FenPrinc, not a handle; when that window is closed the
        // message is placed by the main panel.
        const int parent = Handle(parentPanel) > 0 ? Handle(parentPanel) : FenPrinc[kPanelMain];
        int p = m_message;
        // The handle may be left from a panel that has since gone, so its existence is tested too.
        // A panel still there is reused with the new text, and repeated messages do not pile up.
        if (p <= 0 || !cvi::PanelExists(p)) {
            p = cvi::LoadPanel(0, kPanelMessage);
            if (p < 0)
                return;
            m_message = p;
        }
        FillMessagePanel(p, parent, title, text);
        cvi::DisplayPanel(p);
    }
    void EffacerMessage() override
    {
        // The exchange takes the handle and leaves 0 in one step, so two threads clearing the
        // message cannot both discard the same panel.
        const int p = m_message.exchange(0);
        if (p > 0 && cvi::PanelExists(p))
            cvi::DiscardPanel(p);
    }

private:
    static constexpr int kFenPrincSize = int(sizeof FenPrinc / sizeof FenPrinc[0]);
    // Out of range and not open both give 0, so the single test p > 0 in the methods above covers
    // the two cases.
    static int Handle(int panel) { return panel >= 0 && panel < kFenPrincSize ? FenPrinc[panel] : 0; }
    std::atomic<int> m_message{0};
};

// The windows are static: the chain is built on the first call and lives on, while the
// environments below are filled again at each call. Both the start and the stop of a display come
// here first, so either may be the first to run.
void BindTraceDisplay()
{
    static ProgramTraceWindows windows;
    // The scope, FFT, XY, recorder and analyser windows and the measurement panel, above
    // the program's panels.
    static RecorderWindows recorderWindows(windows);
    // Each layer takes the one before it, so the order of these lines is the order of the chain,
    // from the program's panels up to the scope windows.
    static MesuresWindows mesuresWindows(recorderWindows);
    static TraceXYWindows xyWindows(mesuresWindows);
    static FftWindows fftWindows(xyWindows);
    static ScopeWindows scopeWindows(fftWindows);
    TraceEnvironment env = GetTraceEnvironment();
    env.link = &Link;
    // The analyser's layer goes on top of the scope windows, and what it returns is the entrance
    // to the whole chain.
    env.windows = &InstallAnalyserWindow(scopeWindows, env);
    env.VersionLogiciel = &Setup.VersionLogiciel;
    env.FenetreFFTOuverte = &Setup.FFTOuverte;
    env.FenetreTrace = &Setup.Fenetres[1].top;
    env.LangueAppli = &LangueAppli;
    BindRecorderDisplay(env);
    // env is a changed copy of the current environment: fields not named here keep their values,
    // and nothing takes effect before this call. The scope environment below is handled in the
    // same way.
    SetTraceEnvironment(env);
    ScopeWindowEnvironment scope = GetScopeWindowEnvironment();
    scope.FenPrinc = FenPrinc;
    scope.InfosVoies = &Setup.InfosVoies;
    scope.Persistance = &Setup.Persistance;
    scope.NomFichierScope = NomFichierScope;
    BindScopeWindowHooks(scope);
    SetScopeWindowEnvironment(scope);
    RegisterPanelTrace();
    InstallFftWindow();
    InstallerLecturesRecorder(RepProgramme);
}

// The table as it stands before other modules put in their own entries; Parts() starts from it and
// ResetParts goes back to it.
SpineParts StandIns()
{
    SpineParts p;
    // Modes 0 and 16 show the scope control panel.
    InstallScopePanel(p);
    InstallAnalyserPanel(p);
    // The live display of ostrana/Trace, on the link, `Setup` and the language of the
    // program, with its windows.
    p.LancerAffichageTrace = [](int mode) {
        BindTraceDisplay();
        ostrana::LancerAffichageTrace(mode);
    };
    p.FermerAffichageTrace = [](int mode) {
        BindTraceDisplay();
        ostrana::FermerAffichageTrace(mode);
    };
    p.MajPanelTrace = [] { ostrana::MajPanelTrace(); };
    // Mode 1 shows the recorder control panel and window.
    InstallRecorderPanel(p);
    InstallZoomRecorder(p);
    InstallExportPrint(p);
    // Until the selection panel is built: a message naming the "-ip" start, and the end.
    p.AffichePanelCom = [] {
        cvi::MessagePopup(Txt(MsgInformation),
                          "The instrument selection panel is not available in this version.\n"
                          "Start Ostrana with -ip and the instrument's address.");
        cvi::QuitUserInterface(0);
    };
    p.ListeAppareils = [] {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty list instead of an
        // exception.
        for (const auto& e : fs::directory_iterator(RepConfigCourant, ec))
            if (e.path().extension() == ".ini")
                names.push_back(e.path().stem().string());
        // Directory order is not defined, and SelectionneAppareil lists the folder again to turn
        // an index into a name; sorting gives both listings the same order while the files are
        // unchanged.
        std::sort(names.begin(), names.end());
        return names;
    };
    p.SelectionneAppareil = [](int index) {
        std::vector<std::string> names = Parts().ListeAppareils();
        if (index >= 0 && index < int(names.size())) {
            CopyText(NomFichierScope, names[index]);
            // The listing dropped the extension, so it is put back: "Lab" becomes "Lab.ini" in the
            // data folder. An index outside the list leaves both names as they were.
            CopyText(FichierConfigCourant, DataPath(names[index] + ".ini"));
        }
    };
    p.ConnecterAppareil = [] {};
    p.ProgramFile = [] {
        std::error_code ec;
        // A link that cannot be read gives an empty path; the stat in FillStartPanel then fails
        // and the date control is left alone.
        return fs::read_symlink("/proc/self/exe", ec).string();
    };
    return p;
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    // Only the length of the prefix is compared, so "-IP" matches "-ip", and so does a longer word
    // that begins with it.
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

// Exactly four numbers 0-255 separated by dots.
bool ScanAddress(const char* text, unsigned (&bytes)[4])
{
    int values[4];
    // "192.168.1" yields three numbers and is refused.
    if (std::sscanf(text, "%d.%d.%d.%d", &values[0], &values[1], &values[2], &values[3]) != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (values[i] < 0 || values[i] > 255)
            return false;
        bytes[i] = unsigned(values[i]);
    }
    return true;
}

void FillStartPanel(int start)
{
    cvi::SetCtrlVal(start, kStartVersion, kVersionText);
    struct stat st {};
    int year = 0;
    if (::stat(Parts().ProgramFile().c_str(), &st) == 0) {
        std::time_t t = st.st_mtime;
        std::tm local{};
        localtime_r(&t, &local);
        // tm_year counts from 1900 and tm_mon from 0: 124 stands for 2024, and 2 for March, hence
        // the additions here and in the date call.
        year = local.tm_year + 1900;
        cvi::SetCtrlAttribute(start, kStartDate, cvi::ATTR_LABEL_TEXT,
                              StartPanelDate(local.tm_mday, local.tm_mon + 1, year, LangueAppli));
        cvi::SetCtrlAttribute(start, kStartDate, cvi::ATTR_VISIBLE, 1);
    }
    char notice[200];
    std::snprintf(notice, sizeof notice,
                  "Oscilloscope control program.\nCopyright (c) %d Vexora.\nAll rights reserved, %d.", year, year);
    cvi::SetCtrlVal(start, kStartNotice, notice);
}

// The instrument of a direct start that has no entry of its own, and its file.
constexpr const char* kNomFichierIP = "DQV";

// The direct connection of "-ip": false when main must return.
bool ConnectDirect(const char* address)
{
    unsigned ip[4];
    if (!ScanAddress(address, ip))
        return false;
    for (int i = 0; i < 4; ++i)
        Setup.OctetsIP[i] = std::uint8_t(ip[i]);
    Setup.LiaisonUSB = 0;
    Link.DialUSB = 0;
    // The file of a direct start lies in the data folder like every other set-up file.
    CopyText(FichierConfigCourant, DataPath(std::string(kNomFichierIP) + ".ini"));
    LireSetupAveugle(FichierConfigCourant, 1);
    std::snprintf(data[AdresseIPAppareil], sizeof data[AdresseIPAppareil], "%u.%u.%u.%u", ip[0], ip[1], ip[2],
                  ip[3]);
    CopyText(Link.RessourceName[0], NetworkResource(data[AdresseIPAppareil], Link.settings.commandPort));
    int rc = Link.InitCom(Link.RessourceName[Link.DialUSB], Link.session);
    if (rc != 0) {
        if (rc != -2)
            cvi::MessagePopup(Txt(TitreErreurCommunication), Txt(MsgEchecConnexionEthernet));
        v::Close(rSession);
        rSession = 0;
        return false;
    }
    OptionIP = 1;
    BindConnectedState();
    // The instrument: the box's own entry of the selection panel where it has one (its serial
    // number stored there), with its settings, else the entry this road keeps, "DQV". Either way
    // the instrument is named by its file, as on the selection panel.
    const std::string entry = EntreeDuBoitierReseau(Setup.NumeroSerie, NomFichierScope);
    if (!entry.empty()) {
        const SetupAppli box = Setup;
        CopyText(FichierConfigCourant, DataPath(entry + ".ini"));
        LireSetupAveugle(FichierConfigCourant, 0);
        // What the connection found stays: the box's identity and the address it answers on.
        std::memcpy(Setup.Modele, box.Modele, sizeof Setup.Modele);
        std::memcpy(Setup.InfoIdent, box.InfoIdent, sizeof Setup.InfoIdent);
        std::memcpy(Setup.NumeroSerie, box.NumeroSerie, sizeof Setup.NumeroSerie);
        std::memcpy(Setup.OctetsIP, box.OctetsIP, sizeof Setup.OctetsIP);
        Setup.VersionLogiciel = box.VersionLogiciel;
        Setup.LiaisonUSB = 0;
        std::snprintf(data[AdresseIPAppareil], sizeof data[AdresseIPAppareil], "%u.%u.%u.%u", ip[0], ip[1], ip[2],
                      ip[3]);
    }
    CopyText(NomFichierScope, entry.empty() ? std::string_view(kNomFichierIP) : std::string_view(entry));
    // The model, a blank and the instrument's name; a name too long for the field is cut (it
    // is only shown).
    if (std::snprintf(NomDuScope, sizeof NomDuScope, "%s %s", Setup.Modele, NomFichierScope) >= int(sizeof NomDuScope))
        NomDuScope[sizeof NomDuScope - 1] = '\0';
    GetMacAdresse(Link.session, Setup.AdresseMAC);
    GetPasserelleReseau(Link.session, data[Passerelle]);
    GetMasqueReseau(Link.session, data[MasqueSousReseau]);
    GetAdresseIP(Link.session, data[AdresseIPAppareil]);
    EnvoyerConfig(Link.session);
    int failed = 0;
    ValeurAutotest(Link.session, failed);
    OuvrirFenetrePrincipale(failed);
    return true;
}

} // namespace

void AfficherAPropos()
{
    // The start panel serves as the About panel too. It is loaded again only when its entry holds
    // no panel.
    int about = FenPrinc[kPanelStart];
    if (about <= 0) {
        about = cvi::LoadPanel(0, kPanelStart);
        if (about <= 0)
            return;
        FenPrinc[kPanelStart] = about;
    }
    FillStartPanel(about);
    // FillStartPanel does not touch these four controls, so they are made visible here for the
    // About use.
    for (int c : {kStartIdent, kStartLienAccueil, kStartLienSupport, kStartOK})
        cvi::SetCtrlAttribute(about, c, cvi::ATTR_VISIBLE, 1);
    EtatAPropos& st = APropos();
    st.about.panel = about;
    st.about.identification = kStartIdent;
    st.about.lienAccueil = kStartLienAccueil;
    st.about.lienSupport = kStartLienSupport;
    // The instrument's part of the panel is filled only while a link is open.
    if (Link.session)
        MajPanelAPropos(Link.session, st.about);
    cvi::PlacePanelBesideShown(about);
    cvi::InstallPopup(about);
}

void OuvrirFenetrePrincipale(int failed)
{
    int main = cvi::LoadPanel(0, kPanelMain);
    FenPrinc[kPanelMain] = main;
    // Its saved place, moved inside the monitor (saved on another screen, or before a size it
    // grew to); the windows placed beside it leave it uncovered where the screen has room.
    cvi::PlacePanelClear(main, {{Setup.Fenetres[0].top, Setup.Fenetres[0].left}}, {});
    cvi::SetPanelAttribute(main, cvi::ATTR_KEEP_UNCOVERED, 1);
    {
        // The mode's windows are placed while it is built, before it shows: they keep clear of it.
        cvi::PanelOpening opening(main);
        MajPanel(0, 1);
    }
    cvi::DisplayPanel(main);
    cvi::RemovePopup(1);
    if (failed != 0) {
        char text[100];
        std::snprintf(text, sizeof text, "%s n\xC2\xB0 0x%x", Txt(MsgErreurAutoTest), unsigned(failed));
        cvi::MessagePopup(Txt(TitreErreurAutoTest), text);
    }
    cvi::SetActivePanel(main);
}

SpineParts& Parts()
{
    // Built on first use and returned by reference, so an entry replaced through it stays replaced
    // for later callers.
    static SpineParts parts = StandIns();
    return parts;
}

// Entries installed since are lost and must be installed again. References to the table stay
// valid, because its contents are assigned in place.
void ResetParts() { Parts() = StandIns(); }

std::string StartPanelDate(int day, int month, int year, int language)
{
    static const char* const months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    char text[40];
    // 5 March 2024 gives "05 MAR 2024" for language 0 and "05-03-2024" for the others. The clamp
    // keeps the table index valid: month 0 reads as JAN and 13 as DEC.
    if (language == 0)
        std::snprintf(text, sizeof text, "%02d %s %d", day, months[std::clamp(month, 1, 12) - 1], year);
    else
        std::snprintf(text, sizeof text, "%02d-%02d-%d", day, month, year);
    return text;
}

// Returns 0 after a normal run, and 1 when the start panel cannot be loaded or the direct
// connection fails.
int OstranaMain(int argc, const char* const* argv)
{
    // 1. State of a new run.
    cvi::SetWaitCursor(1);
    // These are globals that outlive a call, so they are set back here rather than left to their
    // initial values.
    Link.CnxHttp = 0;
    TacheTraceActivee = 0;
    RefCursMinMax = ZoomDefaut = CurrentDefault = 0;
    NomDuScope[0] = 0;
    OptionIP = 0;
    Link.Appareil2Voies = 0;
    DemarrageAppli = 1;
    MotsDesChampsNumeriques();
    // 2. The resource manager.
    v::OpenDefaultRM(&rSession);
    // 3. The settings, asking for the language on the first run.
    RegisterPanels();
    BindLinkRecords();
    // Read before the command line is handled, because ConnectDirect builds the resource name from
    // the command port in these settings.
    Link.settings = ReadLinkSettings(LinkSettingsPath());
    // Comes after RegisterPanels, since a first run loads the language panel, and before the start
    // panel is filled, since its date follows LangueAppli.
    ChargeConfig();
    // 4-5. The start panel.
    int start = cvi::LoadPanel(0, kPanelStart);
    if (start < 0) {
        cvi::MessagePopup(Txt(TitreErreurFichier5), Txt(MsgErreurFichierUIR));
        return 1;
    }
    FenPrinc[kPanelStart] = start;
    FillStartPanel(start);
    // 6. The monitor, centred on which the start panel shows.
    cvi::GetMonitorSize(start, HautMonitor, LargMonitor);
    int sh = 0, sw = 0;
    cvi::GetPanelAttribute(start, cvi::ATTR_HEIGHT, sh);
    cvi::GetPanelAttribute(start, cvi::ATTR_WIDTH, sw);
    // On a screen 1080 high a panel of 400 gets top 340. A panel larger than the screen gets 0,
    // not a negative place that would hide its title bar.
    cvi::SetPanelPos(start, std::max(0, (HautMonitor - sh) / 2), std::max(0, (LargMonitor - sw) / 2));
    cvi::PlacePanelBesideShown(start);
    cvi::InstallPopup(start);
    cvi::ProcessDrawEvents();
    // 7.
    for (int n : {kPanelMain, kPanelScope, kPanelAnalyser, kPanelRecorder, kPanelExcel, kPanelTrigger, kPanelAstuce})
        FenPrinc[n] = 0;
    // 8-9. The command line.
    if (argc > 2 && StartsWithNoCase(argv[1], "-ip")) {
        if (!ConnectDirect(argv[2]))
            return 1;
    } else {
        // Also reached by "-ip" with no address after it, as the test above needs both arguments.
        Parts().AffichePanelCom();
        if (argc > 1 && StartsWithNoCase(argv[1], "-auto")) {
            Parts().ConnecterAppareil();
        } else if (argc > 2 && StartsWithNoCase(argv[1], "-conf")) {
            std::string arg = argv[2], lower = arg;
            // The lower-case copy serves only to find the extension in any case; the name is cut
            // from the argument as typed, so "Lab.INI" gives "Lab".
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            std::size_t at = lower.find(".ini");
            // Without ".ini" in the argument nothing is selected, and the selection opened above
            // waits for the user.
            if (at != std::string::npos) {
                const std::string name = arg.substr(0, at);
                std::vector<std::string> list = Parts().ListeAppareils();
                for (std::size_t i = 0; i < list.size(); ++i) {
                    // The name need only begin the entry, with the same upper and lower case, and
                    // the first match wins: "Lab" takes "Lab1" when that is listed before "Lab2".
                    if (list[i].compare(0, name.size(), name) == 0) {
                        Parts().SelectionneAppareil(int(i));
                        Parts().ConnecterAppareil();
                        break;
                    }
                }
            }
        }
    }
    // 10. The user-interface loop.
    cvi::SetWaitCursor(0);
    cvi::RunUserInterface();
    // 11.
    if (cvi::PanelExists(start))
        cvi::DiscardPanel(start);
    FenPrinc[kPanelStart] = 0;
    v::Close(rSession);
    rSession = 0;
    if (FenPrinc[kPanelExcel] > 0) {
        cvi::DiscardPanel(FenPrinc[kPanelExcel]);
        FenPrinc[kPanelExcel] = 0;
    }
    Parts().Fermeture_Excel();
    return 0;
}

// With rebuild 0 the controls and traces of the present mode are refreshed in place. Otherwise the
// display is stopped, the old panel, whose handle is given in panel, is discarded, and the panel
// of the new mode is built.
void MajPanel(int panel, int rebuild)
{
    SpineParts& parts = Parts();
    const int mode = data[ModeAppareil];
    // A mode outside these four leaves panels and display untouched.
    if (mode != kModeScope && mode != kModeSpo && mode != kModeRecorder && mode != kModeAnalyser)
        return;
    if (!rebuild) {
        if (mode == kModeScope || mode == kModeSpo) {
            parts.MAJ_controleScope();
            parts.MajPanelTrace();
        } else if (mode == kModeRecorder) {
            parts.MAJ_controleRecorder();
            parts.MajPanelTraceR();
        } else {
            parts.MAJ_controleAnalyser();
        }
        return;
    }
    // 1. Stop the display of every loaded control panel.
    if (FenPrinc[kPanelScope])
        parts.FermerAffichageTrace(kModeScope);
    // data[ModeAppareil] may already hold the new mode, so the entries of FenPrinc tell which
    // display belongs to the old panel. They must be read before step 3 clears them.
    if (FenPrinc[kPanelAnalyser])
        parts.FermerAffichageTrace(kModeAnalyser);
    if (FenPrinc[kPanelRecorder])
        parts.FermerAffichageTrace(kModeRecorder);
    // 2. The zoom windows of the other modes close.
    const bool zoomS = FenPrinc[kPanelZoomS] != 0, zoomR = FenPrinc[kPanelZoomR] != 0;
    // A zoom window that fits the new mode stays open and gets a new title; the other one closes.
    // kModeSpo falls to the last branch, where both close, although it shares the scope's control
    // panel.
    if (mode == kModeScope) {
        if (zoomS)
            parts.RetitleZoomS();
        if (zoomR)
            parts.ClosePanelZoomR();
    } else if (mode == kModeRecorder) {
        if (zoomR)
            parts.RetitleZoomR();
        if (zoomS)
            parts.ClosePanelZoomS();
    } else {
        if (zoomS)
            parts.ClosePanelZoomS();
        if (zoomR)
            parts.ClosePanelZoomR();
    }
    // 3. The old panels go.
    if (panel)
        cvi::DiscardPanel(panel);
    // All three are cleared whichever was open, so that a panel of the former mode is not taken
    // for a live one at the next change.
    FenPrinc[kPanelScope] = FenPrinc[kPanelAnalyser] = FenPrinc[kPanelRecorder] = 0;
    // 4. The new mode's control panel.
    if (mode == kModeScope || mode == kModeSpo)
        parts.CreateControleScope();
    else if (mode == kModeRecorder)
        parts.CreateControleRecorder();
    else
        parts.CreateControleAnalyser();
    // 5. Its display, when none runs.
    if (!TacheTraceActivee) {
        cvi::SetWaitCursor(1);
        // The new panel is given time before the display starts; the analyser has a wait of its
        // own.
        cvi::Delay(mode == kModeAnalyser ? kStartDisplayWaitAnalyser : kStartDisplayWait);
        parts.LancerAffichageTrace(mode);
        cvi::SetWaitCursor(0);
    }
    // 6.
    if (mode == kModeScope || mode == kModeSpo)
        parts.MajPanelTrace();
    else if (mode == kModeRecorder)
        parts.MajPanelTraceR();
}

// The order matters: the display stops before the link it reads closes, and commands to the
// instrument go out before CloseComm. The window position is read before the files are written,
// and the panels go last.
void ToutFermer(int wifi)
{
    SpineParts& parts = Parts();
    const int mode = data[ModeAppareil];
    // 1.
    parts.FermerAffichageTrace(mode);
    // 2. Recalled traces are not kept; a recalled recording is cleared on the instrument too.
    for (int ch = 1; ch < 4; ++ch)
        data[MemoireAffichee[ch]] = 0;
    // Entry 0 is left out of the loop above because its old value is needed here: in recorder mode
    // it tells whether a recording is recalled. Its file name is then cleared before the
    // configuration is sent, so the instrument receives the cleared state.
    if (mode == kModeRecorder && data[MemoireAffichee[0]]) {
        data[MemoireAffichee[0]] = 0;
        data[NomFichierRappele][0] = 0;
        if (Link.session)
            EnvoyerConfig(Link.session);
    } else {
        data[MemoireAffichee[0]] = 0;
    }
    // 3.
    if (FenPrinc[kPanelZoomS])
        parts.ClosePanelZoomS();
    if (FenPrinc[kPanelZoomR])
        parts.ClosePanelZoomR();
    if (FenPrinc[kPanelAstuce] > 0)
        cvi::CallPanelCallback(FenPrinc[kPanelAstuce], cvi::EVENT_CLOSE);
    // 4.
    if (FenPrinc[kPanelMain] > 0) {
        // Read while the panel still exists and kept in Setup, which the saving below writes;
        // OuvrirFenetrePrincipale places the window from the same fields.
        cvi::GetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_TOP, Setup.Fenetres[0].top);
        cvi::GetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_LEFT, Setup.Fenetres[0].left);
    }
    // 5.
    if (Link.CnxHttp)
        Link.CloseCommHTTP(Link.HTTP_session);
    Link.CnxHttp = 0;
    // 6.
    if (Link.session) {
        // In recorder mode the instrument keeps its settings. In the other modes the reset is
        // given time to finish before the link closes.
        if (mode != kModeRecorder) {
            ConfigUsine(Link.session);
            cvi::Delay(kResetWait);
        }
        if (wifi) {
            // Both commands need the open link, so they go before CloseComm; the wait after it
            // leaves time for the release.
            v::WriteText(Link.session, "ZC:USED 0\r");
            v::WriteText(Link.session, "ZC:WIFI OFF\r");
            Link.CloseComm(Link.session, 0);
            cvi::Delay(kWifiReleaseWait);
        } else {
            Link.CloseComm(Link.session, 1);
        }
    }
    // 7.
    SauverSetupAveugle(FichierConfigCourant);
    // Runs whatever the saving above returned. With no instrument chosen that call writes nothing,
    // but the language and folders are still kept here.
    SauveConfig();
    // 8.
    FermerFenetrePrincipale();
}

// Each entry is tested and then cleared, so a second call finds nothing left to discard.
void FermerFenetrePrincipale()
{
    for (int n : {kPanelScope, kPanelAnalyser, kPanelRecorder}) {
        if (FenPrinc[n] > 0)
            cvi::DiscardPanel(FenPrinc[n]);
        FenPrinc[n] = 0;
    }
    if (FenPrinc[kPanelMain] > 0) {
        cvi::HidePanel(FenPrinc[kPanelMain]);
        cvi::DiscardPanel(FenPrinc[kPanelMain]);
    }
    FenPrinc[kPanelMain] = 0;
    if (gToolbar > 0)
        cvi::DiscardToolbar(gToolbar);
    gToolbar = 0;
}

// Unlike the trace windows' message, this one is a popup, and parent is a panel handle, not an
// entry number of FenPrinc.
void AfficherMessage(int parent, const std::string& title, const std::string& text)
{
    int p = FenPrinc[kPanelMessage];
    // A message still loaded is reused with the new title and text, so one panel serves successive
    // messages.
    if (p <= 0 || !cvi::PanelExists(p)) {
        p = cvi::LoadPanel(0, kPanelMessage);
        if (p < 0)
            return;
        FenPrinc[kPanelMessage] = p;
    }
    FillMessagePanel(p, parent, title, text);
    cvi::InstallPopup(p);
}

void EffacerMessage()
{
    int p = FenPrinc[kPanelMessage];
    if (p == 0)
        return;
    // This takes the top-most popup, not a named one, so a popup opened over the message must be
    // gone before this call. The panel is discarded only after it has left the popups.
    cvi::RemovePopup(0);
    cvi::DiscardPanel(p);
    FenPrinc[kPanelMessage] = 0;
}

} // namespace ostrana
