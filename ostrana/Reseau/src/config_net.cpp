/*
 * Runs the panel that shows and changes the instrument's network address, mask and gateway, and
 * keeps the host record through which panels reach the link, the panel handles and the set-up
 * fields. Hote() hands out that record, first filled with storage held here and do-nothing
 * callbacks; HoteSurSelection points much of it at a CSelection. CreatePanelNet fills the panel
 * from the texts in data, then ConfigNet routes commits to the helpers. OK leads to Apply, which
 * checks the mask and the PC's addresses before it changes anything, sends the three settings, and
 * reconnects at the new address on a network link.
 */
#include "ostrana/config_net.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "ostrana/selection.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace ostrana {

// The value goes straight into ATTR_DIMMED: 1 greys the mask and gateway, 0 lets them be edited.
int ModeAvance = 1;
AdressesPC tIP_PC;
// CreatePanelNet calls the lister through this variable and uses its two outputs, not its result.
// It must hold a function: calling an empty std::function throws.
std::function<bool(std::string&, AdressesPC&)> ListerAdressesPC = RechercheAddIP;

namespace {

// Built again in place by ResetHote, so it stays where those who keep its address look.
std::optional<InstrumentLink> g_ownLink{std::in_place};
// Handles indexed by panel number; 0 stands for a panel that is not loaded, which is why CloseNet
// writes 0 back.
int g_ownFenPrinc[50] = {};
char g_ownMac[18] = "";
std::uint8_t g_ownIP[4] = {};
const char g_ownModel[] = "NONAME";
std::atomic<int> g_ownTache{0};
HotePanneaux g_hote;

void Dotted(const std::uint8_t b[4], char (&text)[16])
{
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

void SplitInto(const char* text, std::uint8_t b[4])
{
    char copy[17] = {};
    std::memcpy(copy, text, 16);
    if (!LireAdresseIP(copy, b))
        std::memset(b, 0, 4);
}

void ReadBytes(int panel, int first, std::uint8_t b[4])
{
    for (int i = 0; i < 4; ++i) {
        int v = 0;
        cvi::GetCtrlVal(panel, first + i, v);
        b[i] = std::uint8_t(v);
    }
}

void ShowBytes(int panel, int first, const std::uint8_t b[4])
{
    for (int i = 0; i < 4; ++i)
        cvi::SetCtrlVal(panel, first + i, int(b[i]));
}

void BuildNet(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string(Texte(PanelNetTitle)));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 300);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 420);
    cvi::NewCtrl(p, cvi::CtrlKind::String, kNetMac, "MAC address", 20, 150);
    cvi::SetCtrlAttribute(p, kNetMac, cvi::ATTR_INDICATOR, 1);
    cvi::SetCtrlAttribute(p, kNetMac, cvi::ATTR_WIDTH, 170);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kNetLabelIp, "IP Address", 60, 20);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kNetLabelMask, "Subnet Mask", 95, 20);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kNetLabelGate, "Gateway", 130, 20);
    for (int group = 0; group < 3; ++group)
        for (int i = 0; i < 4; ++i) {
            // The twelve ids run on from kNetIp1, so kNetMask1 must be kNetIp1 + 4 and kNetGate1
            // must be kNetIp1 + 8. For group 1 and i 2 the control is kNetIp1 + 6, the third mask
            // byte, at top 95 and left 270.
            const int c = kNetIp1 + 4 * group + i;
            cvi::NewCtrl(p, cvi::CtrlKind::Numeric, c, "", 60 + 35 * group, 150 + 60 * i);
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_MIN_VALUE, 0.0);
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_MAX_VALUE, 255.0);
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 50);
            cvi::InstallCtrlCallback(p, c, "ConfigNet");
        }
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kNetAvance, "Advanced", 170, 20);
    cvi::SetCtrlAttribute(p, kNetAvance, cvi::ATTR_WIDTH, 120);
    cvi::NewCtrl(p, cvi::CtrlKind::TextBox, kNetAdressesPC, "", 210, 20);
    cvi::SetCtrlAttribute(p, kNetAdressesPC, cvi::ATTR_INDICATOR, 1);
    cvi::SetCtrlAttribute(p, kNetAdressesPC, cvi::ATTR_WIDTH, 380);
    cvi::SetCtrlAttribute(p, kNetAdressesPC, cvi::ATTR_HEIGHT, 45);
    // OK ends 10 px before the close button.
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kNetOK, "OK", 260, 200);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kNetFermer, "__Cancel", 260, 310);
    for (int c : {kNetAvance, kNetOK, kNetFermer})
        cvi::InstallCtrlCallback(p, c, "ConfigNet");
}

// RemovePopup(0) takes off the top popup, so it is called just when that is this panel; otherwise
// another panel's popup would go.
void CloseNet(int panel)
{
    const std::vector<int> popups = cvi::Popups();
    if (!popups.empty() && popups.back() == panel)
        cvi::RemovePopup(0);
    cvi::DiscardPanel(panel);
    Hote().FenPrinc[kPanelNet] = 0;
}

// Flips the state and then shows it. A caller that wants a given state sets the opposite first, as
// CreatePanelNet does with 0 to end up dimmed with " >>>".
void ApplyAdvanced(int panel)
{
    ModeAvance = ModeAvance ? 0 : 1;
    std::string label = std::string(Texte(BoutonAvance)) + (ModeAvance ? " >>>" : " <<<");
    cvi::SetCtrlAttribute(panel, kNetAvance, cvi::ATTR_LABEL_TEXT, label);
    for (int c = kNetMask1; c < kNetGate1 + 4; ++c)
        cvi::SetCtrlAttribute(panel, c, cvi::ATTR_DIMMED, ModeAvance);
    cvi::SetCtrlAttribute(panel, kNetLabelMask, cvi::ATTR_DIMMED, ModeAvance);
    cvi::SetCtrlAttribute(panel, kNetLabelGate, cvi::ATTR_DIMMED, ModeAvance);
}

// Limits the fourth byte so that the address cannot end in 0.0 or 255.255. After x.y.0 it may be 1
// to 255, after x.y.255 it may be 0 to 254, and after x.y.7 the full 0 to 255.
void ApplyThirdByte(int panel)
{
    int third = 0;
    cvi::GetCtrlVal(panel, kNetIp1 + 2, third);
    const double low = third == 0 ? 1 : 0, high = third == 255 ? 254 : 255;
    cvi::SetCtrlAttribute(panel, kNetIp1 + 3, cvi::ATTR_MIN_VALUE, low);
    cvi::SetCtrlAttribute(panel, kNetIp1 + 3, cvi::ATTR_MAX_VALUE, high);
}

// A command of the network group, under the link lock.
template <class F>
void UnderLock(F f)
{
    // A local object, so the hold covers one command and ends on return; Apply lets go of the link
    // between its three commands.
    DialComHold hold;
    f();
}

// A return from one of the two checks leaves the panel open with data and the instrument
// unchanged. Past them the new values are stored and sent, and the panel closes even if the
// reconnection fails.
void Apply(int panel)
{
    HotePanneaux& h = Hote();
    InstrumentLink& link = *h.link;
    std::uint8_t ip[4], mask[4], gate[4];
    ReadBytes(panel, kNetIp1, ip);
    ReadBytes(panel, kNetMask1, mask);
    ReadBytes(panel, kNetGate1, gate);
    if (VerifSmReseau(mask) != 0) {
        cvi::MessagePopup(Texte(MsgErreur), Texte(ErreurAdrSousReseau));
        return;
    }
    // The question is put when PC addresses are known and none shares the network under the new
    // mask. Button 1 is Yes; another answer goes back to the panel.
    if (tIP_PC.nombre > 0 && CompatibleAvecPC(ip, mask, tIP_PC) != 0 &&
        cvi::GenericMessagePopup(Texte(MsgErreur), Texte(ErreurAdrPCMasque), {Texte(MsgOui), Texte(MsgNon)}, 1, 2) != 1)
        return;
    const int mode = data[ModeAppareil];
    // Over USB the address change does not cut the session, so the closing and reopening steps are
    // skipped.
    const bool network = link.DialUSB == 0;
    if (network) {
        cvi::SetWaitCursor(1);
        // The trace display and the HTTP session go before the address changes, since both would
        // be left talking to the old one.
        h.FermerAffichageTrace(mode);
        if (link.CnxHttp && link.HTTP_session)
            link.CloseCommHTTP(link.HTTP_session);
        link.CnxHttp = 0;
    }
    data[AdresseAuto] = 0;
    char text[16];
    Dotted(ip, text);
    std::memcpy(data[AdresseIPAppareil], text, sizeof text);
    std::memcpy(h.OctetsIP, ip, 4);
    UnderLock([&] { AdresseIP(link.session, text); });
    Dotted(mask, text);
    std::memcpy(data[MasqueSousReseau], text, sizeof text);
    UnderLock([&] { MasqueReseau(link.session, text); });
    Dotted(gate, text);
    std::memcpy(data[Passerelle], text, sizeof text);
    // The three commands use the session opened at the old address, so CloseComm has to come after
    // this last one.
    UnderLock([&] { PasserelleReseau(link.session, text); });
    if (network) {
        // Released, so the instrument does not take the program's own next connection at
        // the new address for another one's.
        link.CloseComm(link.session, 1);
        cvi::Delay(kAttenteReconnexion);
        // text holds the gateway by now, so the address must be formatted again before the
        // resource name is built.
        Dotted(ip, text);
        const std::string resource = NetworkResource(text, link.settings.commandPort);
        std::snprintf(link.RessourceName[0], sizeof link.RessourceName[0], "%s", resource.c_str());
        if (link.InitCom(link.RessourceName[0], link.session) != 0) {
            cvi::SetWaitCursor(0);
            cvi::MessagePopup(Texte(TitreErreurCommunication), Texte(MsgErreurPasDeCommunication));
            h.AffichePanelCom();
        } else {
            h.LancerAffichageTrace(mode);
        }
        h.MAJ_controleScope();
        cvi::SetWaitCursor(0);
    }
    CloseNet(panel);
}

} // namespace

// Hands out the same object at each call, so a kept reference sees later changes by ResetHote or
// HoteSurSelection. A pointer copied out of it, such as FenPrinc, does not follow them.
HotePanneaux& Hote()
{
    static bool ready = false;
    if (!ready) {
        ready = true;
        ResetHote();
    }
    return g_hote;
}

void ResetHote()
{
    // The records come back empty: panel handles, addresses and link state a run left would
    // otherwise pass for those of the next one.
    g_ownLink.emplace();
    std::fill(std::begin(g_ownFenPrinc), std::end(g_ownFenPrinc), 0);
    std::fill(std::begin(g_ownMac), std::end(g_ownMac), '\0');
    std::fill(std::begin(g_ownIP), std::end(g_ownIP), std::uint8_t{0});
    g_ownTache = 0;
    g_hote = HotePanneaux{};
    g_hote.link = &*g_ownLink;
    g_hote.FenPrinc = g_ownFenPrinc;
    g_hote.AdresseMAC = g_ownMac;
    g_hote.OctetsIP = g_ownIP;
    g_hote.Modele = g_ownModel;
    g_hote.TacheTraceActivee = &g_ownTache;
    // The callbacks do nothing until a host replaces them, which lets Apply and the other callers
    // use them without a test.
    g_hote.FermerAffichageTrace = [](int) {};
    g_hote.LancerAffichageTrace = [](int) {};
    g_hote.MAJ_controleScope = [] {};
    g_hote.AffichePanelCom = [] {};
    g_hote.ConnecterAppareil = [](int) {};
    g_hote.ToutFermer = [](int) {};
    g_hote.AfficherMessage = [](const std::string&, const std::string&) {};
    g_hote.EffacerMessage = [] {};
    g_hote.TestPing = [] {};
}

// The pointers and callbacks refer to s itself, so s must outlive their use or ResetHote must be
// called. AdresseMAC, OctetsIP and Modele are taken from s.setup as it points now; if setup is
// moved to another record, call this again. The trace and message callbacks keep their earlier
// values.
void HoteSurSelection(CSelection& s)
{
    HotePanneaux& h = Hote();
    h.link = &s.link;
    h.FenPrinc = s.FenPrinc;
    h.AdresseMAC = reinterpret_cast<char*>(s.setup + ChampsSetup::AdresseMAC);
    h.OctetsIP = s.setup + ChampsSetup::OctetsIP;
    h.Modele = reinterpret_cast<const char*>(s.setup + ChampsSetup::Modele);
    h.AffichePanelCom = [&s] { s.AffichePanelCom(); };
    h.ConnecterAppareil = [&s](int usb) {
        const int p = s.FenPrinc[PANEL_SELECTION];
        if (p <= 0)
            return;
        // Sets the link toggle and then commits CONNECTER, the same path as a click on the open
        // selection panel.
        cvi::SetCtrlVal(p, sel::LIAISON, usb);
        s.SelectionAppareil(p, sel::CONNECTER, cvi::EVENT_COMMIT);
    };
    h.TestPing = [&s] {
        InstrumentChoisi c;
        std::memcpy(c.Modele, s.setup + ChampsSetup::Modele, sizeof c.Modele - 1);
        std::memcpy(c.NumeroSerie, s.setup + ChampsSetup::NumeroSerie, sizeof c.NumeroSerie - 1);
        std::memcpy(&c.VersionLogiciel, s.setup + ChampsSetup::VersionLogiciel, sizeof c.VersionLogiciel);
        std::memcpy(c.OctetsIP, s.setup + ChampsSetup::OctetsIP, 4);
        s.recherche.TestPing(c);
    };
}

int VerifSmReseau(const std::uint8_t m[4])
{
    for (int i = 0; i < 4; ++i) {
        bool maskByte = false;
        for (int v : {0, 128, 192, 224, 240, 248, 252, 254, 255})
            maskByte = maskByte || m[i] == v;
        if (!maskByte || (i > 0 && m[i] > m[i - 1]))
            return 1;
    }
    return 0;
}

int CompatibleAvecPC(const std::uint8_t ip[4], const std::uint8_t m[4], const AdressesPC& pc)
{
    for (int n = 0; n < pc.nombre && n < kMaxAdressesPC; ++n) {
        bool same = true;
        for (int b = 0; b < 4; ++b)
            same = same && (ip[b] & m[b]) == (pc.octets[n][b] & m[b]);
        if (same)
            return 0;
    }
    return 1;
}

void RegisterPanelNet()
{
    cvi::RegisterPanelResource(kPanelNet, BuildNet);
    cvi::BindCtrlCallback("ConfigNet", ConfigNet);
}

// Text messages carry their words as a value, the other controls as a label. The Advanced button
// is left out because ApplyAdvanced writes its label.
void ChangeLanguePanelNet(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string(Texte(PanelNetTitle)));
    cvi::SetCtrlAttribute(p, kNetMac, cvi::ATTR_LABEL_TEXT, std::string(Texte(NetLabelAdrMac)));
    cvi::SetCtrlVal(p, kNetLabelIp, Texte(NetLabelIpAdr));
    cvi::SetCtrlVal(p, kNetLabelMask, Texte(NetLabelMask));
    cvi::SetCtrlVal(p, kNetLabelGate, Texte(NetLabelGate));
    cvi::SetCtrlAttribute(p, kNetFermer, cvi::ATTR_LABEL_TEXT, std::string(Texte(BoutonAnnuler)));
}

// Loads and fills the panel but does not show it; the caller gets the handle, or the negative
// result of a failed load.
int CreatePanelNet()
{
    RegisterPanelNet();
    HotePanneaux& h = Hote();
    const int p = cvi::LoadPanel(0, kPanelNet);
    if (p < 0)
        return p;
    h.FenPrinc[kPanelNet] = p;
    ChangeLanguePanelNet(p);
    std::uint8_t ip[4], mask[4], gate[4];
    SplitInto(data[AdresseIPAppareil], ip);
    SplitInto(data[MasqueSousReseau], mask);
    SplitInto(data[Passerelle], gate);
    // At most 17 characters are read, so an address field without a terminator does not run on.
    cvi::SetCtrlVal(p, kNetMac, std::string(h.AdresseMAC, strnlen(h.AdresseMAC, 17)));
    ShowBytes(p, kNetIp1, ip);
    ApplyThirdByte(p);
    ShowBytes(p, kNetMask1, mask);
    ShowBytes(p, kNetGate1, gate);
    ModeAvance = 0;
    ApplyAdvanced(p);
    std::string texte;
    ListerAdressesPC(texte, tIP_PC);
    cvi::SetCtrlVal(p, kNetAdressesPC, texte);
    return p;
}

int ConfigNet(int panel, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    switch (control) {
    case kNetIp1: {
        int first = 0;
        cvi::GetCtrlVal(panel, kNetIp1, first);
        std::uint8_t mask[4];
        MasqueDeClasse(first, mask);
        ShowBytes(panel, kNetMask1, mask);
        break;
    }
    case kNetIp1 + 2:
        ApplyThirdByte(panel);
        break;
    case kNetAvance:
        ApplyAdvanced(panel);
        break;
    case kNetOK:
        Apply(panel);
        break;
    case kNetFermer:
        CloseNet(panel);
        break;
    default:
        break;
    }
    return 0;
}

} // namespace ostrana
