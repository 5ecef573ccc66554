/*
 * Holds the program's shared panel table and instrument link, builds the start, main, message,
 * language and driver panels, and binds other modules to the shared state. BindLinkRecords points
 * the link and the command state at Setup and the data block, and installs the callback that
 * passes on a changed session. BindConnectedState gives the trace files the current session and
 * folders. RegisterPanels ties panel numbers to their builders and fills the help module's hooks.
 */
#include "ostrana/panels.h"

#include "ostrana/aide.h"
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/prog_aveugle.h"
#include "ostrana/setup_files.h"
#include "ostrana/startup.h"
#include "ostrana/trace_files.h"
#include "ostrana/trace_window.h"
#include "ostrana/zoom_r.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrana {

// Indexed by the kPanel numbers and shared by pointer with the other modules. An entry counts as
// open when it is above zero, which is the test used before a handle is passed on.
int FenPrinc[50] = {};
InstrumentLink Link;

namespace {

// The link's messages and cursor go through the panel model.
class PanelLinkUi : public ILinkUi {
public:
    void MessagePopup(const std::string& title, const std::string& text) override
    {
        cvi::MessagePopup(title, text);
    }
    void SetWaitCursor(bool on) override { cvi::SetWaitCursor(on ? 1 : 0); }
};

// Link.ui keeps this object's address, so it has to live as long as the link does.
PanelLinkUi g_linkUi;

void BuildStart(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Ostrana"));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 220);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 420);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kStartVersion, "", 30, 20);
    cvi::SetCtrlAttribute(p, kStartVersion, cvi::ATTR_WIDTH, 380);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kStartDate, "", 60, 20);
    cvi::SetCtrlAttribute(p, kStartDate, cvi::ATTR_VISIBLE, 0);
    cvi::SetCtrlAttribute(p, kStartDate, cvi::ATTR_WIDTH, 380);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kStartNotice, "", 100, 20);
    cvi::SetCtrlAttribute(p, kStartNotice, cvi::ATTR_WIDTH, 380);
    cvi::SetCtrlAttribute(p, kStartNotice, cvi::ATTR_HEIGHT, 100);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kStartIdent, "", 80, 20);
    cvi::SetCtrlAttribute(p, kStartIdent, cvi::ATTR_WIDTH, 380);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kStartLienAccueil, "Home page", 185, 20);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kStartLienSupport, "Support", 185, 150);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kStartOK, "OK", 185, 320);
    // One callback, given by name, serves these six controls; kStartDate has none.
    for (int c : {kStartIdent, kStartLienAccueil, kStartLienSupport, kStartOK, kStartVersion, kStartNotice})
        cvi::InstallCtrlCallback(p, c, "Presentation");
    // The panel first shows just the version and notice texts. The date was hidden above, and the
    // identity line and buttons must be made visible before they can be used.
    for (int c : {kStartIdent, kStartLienAccueil, kStartLienSupport, kStartOK})
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_VISIBLE, 0);
}

void BuildMain(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Ostrana"));
    // A starting size: opening a mode's control panel later gives this window that panel's width.
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 560);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 520);
    cvi::InstallPanelCallback(p, "SortirPanelCallback");
}

void BuildMessage(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 90);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 380);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kMessageText, "", 30, 20);
    cvi::SetCtrlAttribute(p, kMessageText, cvi::ATTR_WIDTH, 340);
}

void BuildLanguage(int p)
{
    // The names are UTF-8 bytes. The French one is split in two literals because a hex escape
    // takes every hex digit that follows, and the a of "ais" would be read as part of it. The
    // Spanish one needs no split, as o is not a hex digit.
    static const char* const names[5] = {"English", "Fran\xC3\xA7" "ais", "Deutsch", "Espa\xC3\xB1ol", "Italiano"};
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Language"));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 200);
    // Wide enough for its title beside a title bar's buttons; the buttons in the middle.
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 240);
    // The control numbers must run on from kLangueEnglish in the order of the names. The tops go
    // from 15 for i = 0 to 155 for i = 4, inside the height of 200.
    for (int i = 0; i < 5; ++i) {
        cvi::NewCtrl(p, cvi::CtrlKind::Command, kLangueEnglish + i, names[i], 15 + 35 * i, 70);
        cvi::SetCtrlAttribute(p, kLangueEnglish + i, cvi::ATTR_WIDTH, 100);
    }
}

void BuildDriver(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("USB driver"));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 90);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 380);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kDriverText, "Installing the USB driver, please wait...", 30, 20);
    cvi::SetCtrlAttribute(p, kDriverText, cvi::ATTR_WIDTH, 340);
}

} // namespace

void BindLinkRecords()
{
    // The cast below lays SetupIdentity over the start of Setup, so both layouts must agree. A
    // field added or moved there that shifts the serial number stops the build here instead of
    // corrupting the identity.
    static_assert(sizeof(SetupIdentity) == 40 && offsetof(SetupAppli, NumeroSerie) == 20);
    Link.records.identity = reinterpret_cast<SetupIdentity*>(&Setup);
    Link.records.VersionLogiciel = &Setup.VersionLogiciel;
    // Points into the data block itself, at the offset of the first ReferenceAffichee entry, so
    // the link and the block share one value.
    Link.records.ReferenceAffichee =
        reinterpret_cast<std::int32_t*>(data.bytes.data() + ReferenceAffichee[0].offset);
    Link.records.AdresseIPAppareil = data[AdresseIPAppareil];
    Link.records.RazTableauPtRef = [](int channel) { RazTableauPtRef(channel); };
    Link.ui = &g_linkUi;
    // A recovery that reopened the command channel: the panels' copies of the session follow.
    Link.SessionChangee = [] {
        // These three modules keep the session by value. Another module that stores its own copy
        // needs a line here, or it goes on using the closed session after a recovery.
        ScopeState().session = Link.session;
        TraceFiles().session = Link.session;
        ZoomREnv().session = Link.session;
    };
    BindCommandState(Link);
    CommandState().PtRef = PtRef;
    CommandState().RazTableauPtRef = [](int channel) { RazTableauPtRef(channel); };
    BindTransferState(Link);
}

void BindConnectedState()
{
    TraceFileContext& files = TraceFiles();
    // Copied by value, so this must run once the link has its session; SessionChangee updates the
    // copy afterwards. The folders below are Setup's own buffers.
    files.session = Link.session;
    files.RepTrace = Setup.RepTrace;
    files.RepRecorder = Setup.RepRecorder;
    files.RepSetup = Setup.RepSetup;
    files.RepFonction = Setup.RepFonction;
    files.waitCursor = [](bool on) { cvi::SetWaitCursor(on ? 1 : 0); };
    files.showMessagePanel = [](const char* title, const char* text) {
        // Without a main window the message is attached to the active panel.
        int parent = FenPrinc[kPanelMain] > 0 ? FenPrinc[kPanelMain] : cvi::GetActivePanel();
        AfficherMessage(parent, title, text);
    };
    files.hideMessagePanel = [] { EffacerMessage(); };
}

void RegisterPanels()
{
    // The main window's close question and the shortcut help, shared by the modes.
    RegisterAide();
    AideParts& aide = Aide();
    aide.FenPrinc = FenPrinc;
    aide.Session = [] { return Link.session; };
    aide.OptionIP = [] { return OptionIP; };
    aide.ToutFermer = [](int wifi) { ToutFermer(wifi); };
    aide.AffichePanelCom = [] { Parts().AffichePanelCom(); };
    aide.APropos = [] { AfficherAPropos(); };
    // Keys from the help module are passed to the scope trace window as key presses, and dropped
    // when that window is not open.
    aide.ToucheTrace = [](int key) {
        if (FenPrinc[kPanelTraceScope] > 0)
            AjustTrace(FenPrinc[kPanelTraceScope], cvi::EVENT_KEYPRESS, nullptr, key, 0);
    };
    // Registration stores the builder under the panel's number; the controls are made when a panel
    // of that number is loaded.
    cvi::RegisterPanelResource(kPanelStart, BuildStart);
    cvi::RegisterPanelResource(kPanelMain, BuildMain);
    cvi::RegisterPanelResource(kPanelMessage, BuildMessage);
    cvi::RegisterPanelResource(kPanelLangue, BuildLanguage);
    cvi::RegisterPanelResource(kPanelDriver, BuildDriver);
}

} // namespace ostrana
