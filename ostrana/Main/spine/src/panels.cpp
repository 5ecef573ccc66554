#include "ostrana/panels.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/prog_aveugle.h"
#include "ostrana/setup_files.h"
#include "ostrana/startup.h"
#include "ostrana/trace_files.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrana {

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

PanelLinkUi g_linkUi;

// The main window's close: until the exit dialog of the control panels is built, a plain
// question (Exit / Cancel, or with New connection when not started with "-ip").
int SortirPanelCallback(int, int event, void*, int, int)
{
    if (event != cvi::EVENT_CLOSE)
        return 0;
    int choice = OptionIP
        ? cvi::GenericMessagePopup(Txt(MsgAttention), Txt(MsgQuitterApp), {"__Exit", "__Cancel"}, 1, 2)
        : cvi::GenericMessagePopup(Txt(MsgAttention), Txt(MsgQuitterApplication),
                                   {"__Exit", "__Cancel", "New connection"}, 1, 2);
    if (choice == 1) {
        ToutFermer(0);
        cvi::QuitUserInterface(0);
    } else if (choice == 3) {
        ToutFermer(0);
        Parts().AffichePanelCom();
    }
    return 0;
}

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
}

void BuildMain(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Ostrana"));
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
    static const char* const names[5] = {"English", "Fran\xC3\xA7" "ais", "Deutsch", "Espa\xC3\xB1ol", "Italiano"};
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Language"));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 200);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 160);
    for (int i = 0; i < 5; ++i) {
        cvi::NewCtrl(p, cvi::CtrlKind::Command, kLangueEnglish + i, names[i], 15 + 35 * i, 30);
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
    static_assert(sizeof(SetupIdentity) == 40 && offsetof(SetupAppli, NumeroSerie) == 20);
    Link.records.identity = reinterpret_cast<SetupIdentity*>(&Setup);
    Link.records.VersionLogiciel = &Setup.VersionLogiciel;
    Link.records.ReferenceAffichee =
        reinterpret_cast<std::int32_t*>(data.bytes.data() + ReferenceAffichee[0].offset);
    Link.records.AdresseIPAppareil = data[AdresseIPAppareil];
    Link.records.RazTableauPtRef = [](int channel) { RazTableauPtRef(channel); };
    Link.ui = &g_linkUi;
    BindCommandState(Link);
    CommandState().PtRef = PtRef;
    CommandState().RazTableauPtRef = [](int channel) { RazTableauPtRef(channel); };
    BindTransferState(Link);
}

void BindConnectedState()
{
    TraceFileContext& files = TraceFiles();
    files.session = Link.session;
    files.RepTrace = Setup.RepTrace;
    files.RepRecorder = Setup.RepRecorder;
    files.RepSetup = Setup.RepSetup;
    files.RepFonction = Setup.RepFonction;
    files.waitCursor = [](bool on) { cvi::SetWaitCursor(on ? 1 : 0); };
    files.showMessagePanel = [](const char* title, const char* text) {
        int parent = FenPrinc[kPanelMain] > 0 ? FenPrinc[kPanelMain] : cvi::GetActivePanel();
        AfficherMessage(parent, title, text);
    };
    files.hideMessagePanel = [] { EffacerMessage(); };
}

void RegisterPanels()
{
    cvi::BindPanelCallback("SortirPanelCallback", SortirPanelCallback);
    cvi::RegisterPanelResource(kPanelStart, BuildStart);
    cvi::RegisterPanelResource(kPanelMain, BuildMain);
    cvi::RegisterPanelResource(kPanelMessage, BuildMessage);
    cvi::RegisterPanelResource(kPanelLangue, BuildLanguage);
    cvi::RegisterPanelResource(kPanelDriver, BuildDriver);
}

} // namespace ostrana
