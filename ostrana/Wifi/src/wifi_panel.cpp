/*
 * Drives the Wi-Fi configuration popup and its signal-level popup. Opening turns monitor mode on,
 * reads records 3 and 8 into the TabRecord buffers and fills the fields by calling the same
 * handlers that user events reach through ConfigWifi. Edits only change fields and raise the Modif
 * flags; no record goes out until Program merges the fields into the buffers and sends them.
 * Monitor mode stays on until Exit, apart from a restart at the end of Program. Activate runs Exit
 * first, then moves the link to Wi-Fi, closes the old sessions and reconnects. Record, scan and
 * monitor exchanges are made while DialCom is held.
 */
#include "ostrana/wifi.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <cstring>
#include <string>
#include <vector>

namespace ostrana {

// Records 3 and 8 start as the images read from the module and are edited in place, not built
// anew. Record 9 is never read back: Program builds it from the key fields when a key was typed.
RecordWifi TabRecord3 = {}, TabRecord8 = {}, TabRecord9 = {};
// ModifKey means a key field was edited, ModifProg that another setting was, ModifDefaut that the
// defaults were loaded. Opening the panel and a completed Program clear all three.
int ModifKey = 0, ModifProg = 0, ModifDefaut = 0;

namespace {

// The lengths the key fields take now (set by the encryption list).
std::size_t g_limiteHex = 26, g_limiteAscii = 13;

// Looked up at each call instead of being kept, because Activate closes the session.
ViSession Session() { return Hote().link->session; }

std::string Text(int p, int c)
{
    std::string s;
    cvi::GetCtrlVal(p, c, s);
    return s;
}

int Int(int p, int c)
{
    int v = 0;
    cvi::GetCtrlVal(p, c, v);
    return v;
}

// The value of a ring, 0 when it is empty.
int RingValue(int p, int c)
{
    int n = 0;
    cvi::GetNumListItems(p, c, n);
    return n > 0 ? Int(p, c) : 0;
}

void Dim(int p, int c, bool dimmed) { cvi::SetCtrlAttribute(p, c, cvi::ATTR_DIMMED, dimmed ? 1 : 0); }

// Raises one of the Modif flags and enables the program button. Handlers run by code come through
// here too, so whoever fills the panel must clear the flags and dim the button afterwards.
void Changed(int p, int* flag)
{
    *flag = 1;
    Dim(p, kWifiProgrammer, false);
}

// RemovePopup(0) takes away the top popup, so it is called only when that popup is p; otherwise
// another panel would lose its popup state. Clearing the FenPrinc entry keeps the discarded handle
// from being used again.
void ClosePanel(int p, int number)
{
    const std::vector<int> popups = cvi::Popups();
    if (!popups.empty() && popups.back() == p)
        cvi::RemovePopup(0);
    cvi::DiscardPanel(p);
    Hote().FenPrinc[number] = 0;
}

void Write(ViSession s, const char* text)
{
    ViUInt32 n = 0;
    plat::visa::Write(s, reinterpret_cast<const ViByte*>(text), ViUInt32(std::strlen(text)), &n);
}

void BuildWifi(int p)
{
    using K = cvi::CtrlKind;
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 424);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 532);
    struct C {
        int id;
        K kind;
        const char* label;
        int top, left;
    } controls[] = {
        // A field's or list's name stands above it: each such row leaves its height (17 px)
        // free above the row.
        {kWifiTitre1, K::TextMsg, "", 8, 20},          {kWifiNom, K::String, "SSID", 50, 150},
        {kWifiTest, K::Command, "", 50, 380},          {kWifiMode0, K::Toggle, "Infrastructure", 82, 150},
        {kWifiMode1, K::Toggle, "Ad hoc", 82, 300},    {kWifiTitre2, K::TextMsg, "", 112, 20},
        {kWifiSecurite, K::Ring, "Security", 154, 150}, {kWifiOption, K::Toggle, "Option", 154, 380},
        {kWifiChiffrement, K::Ring, "Encryption", 196, 150}, {kWifiNumeroCle, K::Ring, "Key", 196, 380},
        {kWifiCleAscii, K::String, "ASCII key", 238, 150}, {kWifiCleHex, K::String, "Hexadecimal key", 280, 150},
        {kWifiPassphrase, K::String, "Passphrase", 322, 150}, {kWifiAdresse, K::TextMsg, "", 354, 20},
        {kWifiDefaut, K::Command, "", 390, 20},        {kWifiProgrammer, K::Command, "", 390, 140},
        {kWifiActiver, K::Command, "", 390, 260},      {kWifiQuitter, K::Command, "", 390, 400},
    };
    for (const C& c : controls) {
        cvi::NewCtrl(p, c.kind, c.id, c.label, c.top, c.left);
        if (c.kind != K::TextMsg)
            cvi::InstallCtrlCallback(p, c.id, "ConfigWifi");
    }
    for (int c : {kWifiNom, kWifiCleAscii, kWifiCleHex, kWifiPassphrase})
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 220);
    for (int c : {kWifiTitre1, kWifiTitre2, kWifiAdresse})
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 400);
    for (int c : {kWifiMode0, kWifiSecurite, kWifiChiffrement})
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 140);
    // Replaces the 220 set above: the name field now ends at 150 + 195 = 345, just before the test
    // button moved to 350, whose right edge at 350 + 174 = 524 stays within the 532-pixel panel.
    cvi::SetCtrlAttribute(p, kWifiNom, cvi::ATTR_WIDTH, 195);
    cvi::SetCtrlAttribute(p, kWifiTest, cvi::ATTR_WIDTH, 174);  // the French "Test du Point d'Accès (SSID)"
    cvi::SetCtrlAttribute(p, kWifiTest, cvi::ATTR_LEFT, 350);
    // These two entries must stay at indexes 0 and 1: Mode deletes everything from index 2 on and
    // adds the WPA entries only for infrastructure.
    cvi::InsertListItem(p, kWifiSecurite, -1, "None", 0);
    cvi::InsertListItem(p, kWifiSecurite, -1, "WEP", 1);
    for (int k = 1; k <= 4; ++k)
        cvi::InsertListItem(p, kWifiNumeroCle, -1, std::to_string(k), k);
}

void BuildNiveau(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("WiFi"));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 260);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 360);
    cvi::NewCtrl(p, cvi::CtrlKind::TextBox, kNiveauTexte, "", 10, 10);
    cvi::SetCtrlAttribute(p, kNiveauTexte, cvi::ATTR_INDICATOR, 1);
    cvi::SetCtrlAttribute(p, kNiveauTexte, cvi::ATTR_WIDTH, 220);
    cvi::SetCtrlAttribute(p, kNiveauTexte, cvi::ATTR_HEIGHT, 180);
    // Five bars, weakest and shortest first, drawn as columns of blocks in their colour; every
    // column has five lines, blank ones above, so the bars stand on one line.
    for (int i = 0; i < kNombreBarres; ++i) {
        // Bar i has blocks in its last i + 1 lines: for i = 1 the test k >= 3 holds for k = 3 and
        // 4, giving three blank lines and two filled ones. All bars start unlit; AccessPointTest
        // colours them.
        const int c = kNiveauBarre1 + i;
        std::string column;
        for (int k = 0; k < kNombreBarres; ++k)
            column += std::string(k ? "\n" : "") + (k >= kNombreBarres - 1 - i ? "\u2588\u2588" : "");
        cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, c, "", 40, 250 + 20 * i);
        cvi::SetCtrlVal(p, c, column);
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 20);  // the two blocks' whole width
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, 120);
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_TEXT_COLOR, kCouleurBarreEteinte);
    }
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kNiveauQuitter, "", 220, 250);
    cvi::InstallCtrlCallback(p, kNiveauQuitter, "NiveauWifi");
}

// Makes the two toggles exclusive and rebuilds the security choices. Ad hoc is left with None and
// WEP only, so a WPA choice may vanish from the list; the security handler then runs to bring the
// encryption list and the dimmed fields into line.
void Mode(int p, int control)
{
    cvi::SetCtrlVal(p, kWifiMode0, control == kWifiMode0 ? 1 : 0);
    cvi::SetCtrlVal(p, kWifiMode1, control == kWifiMode1 ? 1 : 0);
    cvi::DeleteListItem(p, kWifiSecurite, 2, -1);
    if (control == kWifiMode0) {
        cvi::InsertListItem(p, kWifiSecurite, -1, "WPA", 2);
        cvi::InsertListItem(p, kWifiSecurite, -1, "WPA2/802.11i", 3);
    }
    ConfigWifi(p, kWifiSecurite, cvi::EVENT_COMMIT, nullptr, 0, 0);
}

void AddEncryption(int p, std::initializer_list<int> values)
{
    for (int v : values)
        cvi::InsertListItem(p, kWifiChiffrement, -1, LibelleChiffrement(v), v);
}

// Refills the encryption list for the chosen security and enables only the fields it uses: option,
// key number and both key fields for WEP, the passphrase for WPA and WPA2. Since this overwrites
// the encryption, and the option for WPA and WPA2, stored values must be set after this call.
void Security(int p)
{
    const int s = RingValue(p, kWifiSecurite);
    cvi::ClearListCtrl(p, kWifiChiffrement);
    Dim(p, kWifiOption, s != 1);
    Dim(p, kWifiChiffrement, s == 0);
    for (int c : {kWifiCleHex, kWifiCleAscii, kWifiNumeroCle})
        Dim(p, c, s != 1);
    Dim(p, kWifiPassphrase, !(s == 2 || s == 3));
    if (s == 1) {
        AddEncryption(p, {kWep64, kWep128});
        // Applies the key lengths of the encryption now selected, which the refilled list may have
        // changed.
        ConfigWifi(p, kWifiChiffrement, cvi::EVENT_COMMIT, nullptr, 0, 0);
    } else if (s == 2) {
        cvi::SetCtrlVal(p, kWifiOption, 1);
        AddEncryption(p, {kTkip, kTkipWep});
    } else if (s == 3) {
        cvi::SetCtrlVal(p, kWifiOption, 1);
        AddEncryption(p, {kTkip, kTkipWep, kCcmp, kCcmpWep, kCcmpTkip});
        // CCMP is third in this list, so it has to be selected explicitly.
        cvi::SetCtrlVal(p, kWifiChiffrement, int(kCcmp));
    }
    Changed(p, &ModifProg);
}

// Sets the key lengths for WEP: a 40-bit key is 5 characters or 10 hexadecimal digits, a 104-bit
// key 13 or 26. Other encryptions leave the limits alone, as the WEP key fields are dimmed then.
// Text already in the fields is not cut here; the next edit cuts it, and Program checks the
// length.
void Encryption(int p)
{
    const int v = RingValue(p, kWifiChiffrement);
    if (v == kWep64) {
        g_limiteHex = 10;
        g_limiteAscii = 5;
    } else if (v == kWep128) {
        g_limiteHex = 26;
        g_limiteAscii = 13;
    }
    Changed(p, &ModifProg);
}

// A field keeps at most its length.
std::string Limited(int p, int c, std::size_t limit)
{
    std::string t = Text(p, c);
    if (t.size() > limit) {
        t.resize(limit);
        cvi::SetCtrlVal(p, c, t);
    }
    return t;
}

// Runs at each change of a text field and keeps the two WEP key fields in step, the edited one
// being the source. Typing "AB" as ASCII gives "4142" in the hexadecimal field.
void ValueChanged(int p, int c)
{
    switch (c) {
    case kWifiNom:
        Limited(p, c, kLongueurNomReseau);
        Changed(p, &ModifProg);
        break;
    case kWifiCleAscii: {
        const std::string ascii = Limited(p, c, g_limiteAscii);
        cvi::SetCtrlVal(p, kWifiCleHex, CleAsciiVersHex(ascii));
        Changed(p, &ModifKey);
        break;
    }
    case kWifiCleHex: {
        const std::string typed = Text(p, c);
        // Correction comes before the length cut, so a rejected character does not count. Typing
        // "4a" becomes "4A" and shows "J" as ASCII; a third digit changes nothing there until its
        // pair is complete.
        std::string hex = CorrigerCleHex(typed);
        if (hex.size() > g_limiteHex)
            hex.resize(g_limiteHex);
        if (hex != typed)
            cvi::SetCtrlVal(p, c, hex);
        cvi::SetCtrlVal(p, kWifiCleAscii, CleHexVersAscii(hex));
        Changed(p, &ModifKey);
        break;
    }
    case kWifiPassphrase:
        Limited(p, c, kLongueurPassphrase);
        Changed(p, &ModifKey);
        break;
    default:
        break;
    }
}

// Sends one record as a frame. Its 126 bytes make four lines (32 + 32 + 32 + 30) of 13 extra
// characters each, so 252 + 52 + 12 for the end record = 316 characters, within the 350 of the
// buffer. The buffer must start zeroed, as the frame builder requires, and the pause spaces
// successive records.
void SendRecord(const char* name, const std::uint8_t* record)
{
    char frame[kTailleTrameWifi] = {};
    const int n = ConstruireTrameMatchPort(record, kOctetsRecordEnvoyes, kTypeDonneesWifi, frame);
    WifiSetConf(Session(), name, frame, n);
    cvi::Delay(kAttenteRecord);
}

// Checks the key, merges the fields into the records, then sends them in the order S0 (defaults
// only), S3, S8, S9 (new key only). The flags are cleared only at the end, so a refused key leaves
// the edits pending.
void Program(int p)
{
    cvi::SetWaitCursor(1);
    const int encryption = RingValue(p, kWifiChiffrement);
    const std::string hex = Text(p, kWifiCleHex);
    // The length is checked only for a key typed since opening; otherwise the field still shows
    // the mask, which is no key. The refusal comes before any record is changed or sent.
    if (ModifKey && (encryption == kWep64 || encryption == kWep128) &&
        hex.size() != (encryption == kWep64 ? 10u : 26u)) {
        cvi::SetWaitCursor(0);
        cvi::MessagePopup(Texte(MsgErreur), Texte(CleWEPWifi));
        return;
    }
    // If the host's text is not a valid MAC address, record 3 keeps the address bytes it already
    // had.
    EcrireMacRecord3(TabRecord3, Hote().AdresseMAC);
    ReglagesWifi r;
    r.nom = Text(p, kWifiNom);
    r.mode = Int(p, kWifiMode1) ? 1 : 0;
    r.securite = RingValue(p, kWifiSecurite);
    r.option = Int(p, kWifiOption) ? 1 : 0;
    r.chiffrement = encryption;
    r.numeroCle = RingValue(p, kWifiNumeroCle);
    EcrireRecord8(TabRecord8, r);
    {
        DialComHold hold;
        if (ModifDefaut) {
            char frame[kTailleTrameWifi] = {};
            const int n = int(std::strlen(kTrameRecord0));
            std::memcpy(frame, kTrameRecord0, std::size_t(n));
            WifiSetConf(Session(), "S0", frame, n);
            cvi::Delay(kAttenteRecord);
        }
        SendRecord("S3", TabRecord3);
        SendRecord("S8", TabRecord8);
        if (ModifKey) {
            // The key kind is taken from record 8 as just sent, so record 9 carries the form that
            // record announces: the passphrase for 1, the hexadecimal key otherwise.
            const int kind = TabRecord8[kR8TypeCle];
            EcrireRecord9(TabRecord9, kind, kind == 1 ? Text(p, kWifiPassphrase) : hex);
            SendRecord("S9", TabRecord9);
        }
        WifiProg(Session());
        // Monitor mode is turned off and on again, leaving the panel in the state that opening set
        // up and that Exit ends.
        WifiMonitor(Session(), 0);
        WifiMonitor(Session(), 1);
    }
    ModifProg = ModifKey = ModifDefaut = 0;
    Dim(p, kWifiProgrammer, true);
    cvi::SetWaitCursor(0);
    cvi::MessagePopup(Texte(MsgInformation), Texte(FinProgWifi));
}

void Exit(int p)
{
    {
        DialComHold hold;
        WifiMonitor(Session(), 0);
    }
    ClosePanel(p, kPanelWifi);
}

void AccessPointTest(int p)
{
    const std::string name = Text(p, kWifiNom);
    if (name.empty())
        return;
    // One buffer serves both ways: it carries the network name into the scan and the answer out.
    // The copy stops one short of the size so that a zero always ends the name.
    std::vector<char> buffer(kTailleScan, '\0');
    std::memcpy(buffer.data(), name.data(), std::min<std::size_t>(name.size(), kTailleScan - 1));
    cvi::SetWaitCursor(1);
    int r;
    {
        DialComHold hold;
        r = WifiScan(Session(), buffer.data(), buffer.size());
    }
    cvi::SetWaitCursor(0);
    if (r < 0) {
        cvi::MessagePopup("WiFi", Texte(ScanWifi));
        return;
    }
    HotePanneaux& h = Hote();
    const int n = cvi::LoadPanel(0, kPanelNiveau);
    if (n < 0)
        return;
    h.FenPrinc[kPanelNiveau] = n;
    cvi::SetCtrlAttribute(n, kNiveauQuitter, cvi::ATTR_LABEL_TEXT, std::string(Texte(BoutonQuitter)));
    cvi::SetCtrlVal(n, kNiveauTexte, std::string(buffer.data()));
    int level = 0;
    // An answer without a readable level lights no bar, but its text is still shown. A level of
    // -65 dBm is above -80 and -70 only, so two bars light.
    const int lit = NiveauScan(buffer.data(), buffer.size(), level) ? BarresAllumees(level) : 0;
    for (int i = 0; i < lit; ++i)
        cvi::SetCtrlAttribute(n, kNiveauBarre1 + i, cvi::ATTR_TEXT_COLOR, kCouleurBarre);
    cvi::PlacePanelBesideShown(n);
    cvi::InstallPopup(n);
}

// Switches the instrument to Wi-Fi over the present link, then drops that link and connects again.
// The order matters: the panel must leave monitor mode and the activation commands must go out
// while the old session is still open.
void Activate(int p)
{
    if (ModifProg || ModifKey) {
        // The answer is the button's position: 1 programs first, 2 goes on without sending the
        // edits, 3 gives up and leaves the panel open.
        const int answer = cvi::GenericMessagePopup(Texte(MsgAttention), Texte(ReProgWifi),
                                                    {Texte(MsgOui), Texte(MsgNon), Texte(MsgAnnuler)}, 1, 3);
        if (answer == 3)
            return;
        if (answer == 1)
            Program(p);
    }
    HotePanneaux& h = Hote();
    InstrumentLink& link = *h.link;
    // Set only now because Program turns the wait cursor off when it ends.
    cvi::SetWaitCursor(1);
    // Leaves monitor mode and discards the panel, so p must not be used below this line. Exit
    // takes its own DialCom hold, which ends before the one below begins.
    ConfigWifi(p, kWifiQuitter, cvi::EVENT_COMMIT, nullptr, 0, 0);
    *h.TacheTraceActivee = 0;
    {
        DialComHold hold;
        // A stopped acquisition is started before the link goes over to Wi-Fi.
        if (data[ArretAcquisition] == 1)
            RunStop(link.session, 0);
        cvi::Delay(kAttenteRunStop);
        Write(link.session, "ZC:USED 0\r");
        WifiActive(link.session, 1);
        cvi::Delay(kAttenteActivation);
        Write(link.session, "\rZC:IDN?\r");
        // The longer timeout covers only this read, which waits up to 30 seconds for the
        // identification; the answer's content is not examined. The normal value is put back at
        // once.
        plat::visa::SetAttribute(link.session, VI_ATTR_TMO_VALUE, kTimeoutIdentWifi);
        ViByte identity[kLectureIdent] = {};
        ViUInt32 got = 0;
        plat::visa::Read(link.session, identity, kLectureIdent, &got);
        plat::visa::SetAttribute(link.session, VI_ATTR_TMO_VALUE, kTimeoutNormal);
    }
    // The instrument was released above: the link is closed without a word to it, so no
    // reset and no second release go out over the old link.
    if (link.HTTP_session)
        link.CloseCommHTTP(link.HTTP_session);
    link.CnxHttp = 0;
    if (link.session)
        link.CloseComm(link.session, 0);
    h.ToutFermer(0);
    h.AffichePanelCom();
    for (int i = 0; i < 2; ++i) {
        h.TestPing();
        cvi::Delay(kAttentePing);
    }
    h.ConnecterAppareil(0);
    if (link.CnxEthernet == 1 && link.DialWiFi == 0)
        cvi::MessagePopup(Texte(MsgErreur), Texte(ReseauWifi));
    cvi::SetWaitCursor(0);
}

// Loads the default settings into the fields without sending anything. Mode is set before security
// because its handler rebuilds the security list. The handlers raise ModifProg, which enables the
// program button, and ModifDefaut makes Program send the fixed record 0 first.
void Default(int p)
{
    cvi::SetCtrlVal(p, kWifiNom, std::string("DQV105") + "X");
    cvi::SetCtrlVal(p, kWifiMode1, 1);
    ConfigWifi(p, kWifiMode1, cvi::EVENT_COMMIT, nullptr, 0, 0);
    cvi::SetCtrlVal(p, kWifiSecurite, 0);
    ConfigWifi(p, kWifiSecurite, cvi::EVENT_COMMIT, nullptr, 0, 0);
    ModifDefaut = 1;
}

// Reads both records; false (records as they were) when the module does not answer or a
// frame is damaged.
bool ReadRecords()
{
    char g3[kLectureRecord + 1] = {}, g8[kLectureRecord + 1] = {};
    // Monitor mode has to be on before the two records are requested. It is left on whatever the
    // outcome: the caller turns it off after a failure, Exit after a success.
    if (WifiMonitor(Session(), 1) < 0 || WifiGetConf(Session(), "G3", g3, sizeof g3) < 0 ||
        WifiGetConf(Session(), "G8", g8, sizeof g8) < 0)
        return false;
    // Both frames are decoded into local buffers first, so a damaged second frame cannot leave the
    // shared records half replaced. Zeroing them also defines the last two of the 128 bytes, which
    // a 126-byte frame does not carry.
    RecordWifi r3 = {}, r8 = {};
    std::uint8_t type = 0;
    if (ExtraireDataTrameMatchPort(g3, sizeof g3, r3, sizeof r3, &type) < 0 ||
        ExtraireDataTrameMatchPort(g8, sizeof g8, r8, sizeof r8, &type) < 0)
        return false;
    std::memcpy(TabRecord3, r3, sizeof r3);
    std::memcpy(TabRecord8, r8, sizeof r8);
    return true;
}

} // namespace

// At 65 characters the mask is longer than the longest key, a 63-character passphrase.
std::string MasqueCle()
{
    std::string mask;
    for (int i = 0; i < 65; ++i)
        mask += "\u2022";
    return mask;
}

void RegisterPanelsWifi()
{
    // The builders must be registered before LoadPanel asks for these panel numbers, and the
    // callback names must match those the builders give to InstallCtrlCallback.
    cvi::RegisterPanelResource(kPanelWifi, BuildWifi);
    cvi::RegisterPanelResource(kPanelNiveau, BuildNiveau);
    cvi::BindCtrlCallback("ConfigWifi", ConfigWifi);
    cvi::BindCtrlCallback("NiveauWifi", NiveauWifi);
}

void ChangeLanguePanelWifi(int p)
{
    cvi::SetCtrlVal(p, kWifiTitre1, Texte(Titre1Wifi));
    cvi::SetCtrlVal(p, kWifiTitre2, Texte(Titre2Wifi));
    cvi::SetCtrlAttribute(p, kWifiDefaut, cvi::ATTR_LABEL_TEXT, std::string(Texte(ProgramWifiDefaut)));
    cvi::SetCtrlAttribute(p, kWifiProgrammer, cvi::ATTR_LABEL_TEXT, std::string(Texte(ProgramWifi)));
    cvi::SetCtrlAttribute(p, kWifiActiver, cvi::ATTR_LABEL_TEXT, std::string(Texte(BoutonActivWifi)));
    cvi::SetCtrlAttribute(p, kWifiQuitter, cvi::ATTR_LABEL_TEXT, std::string(Texte(BoutonQuitter)));
    cvi::SetCtrlAttribute(p, kWifiTest, cvi::ATTR_LABEL_TEXT, std::string(Texte(TestWifi)));
}

// Holds DialCom from the first exchange until the fields are filled, and releases it on both ways
// out. The handlers called while filling only touch controls, so they take no hold of their own.
void CreatePanelWIFI()
{
    RegisterPanelsWifi();
    HotePanneaux& h = Hote();
    TakeDialCom();
    h.AfficherMessage(Texte(MsgAttente), Texte(MessageWifi));
    cvi::SetWaitCursor(1);
    if (!ReadRecords()) {
        WifiMonitor(Session(), 0);
        h.EffacerMessage();
        ReleaseDialCom();
        cvi::SetWaitCursor(0);
        return;
    }
    h.EffacerMessage();
    const int p = cvi::LoadPanel(0, kPanelWifi);
    h.FenPrinc[kPanelWifi] = p;
    ChangeLanguePanelWifi(p);
    // The seventeenth byte stays zero, so the text ends even when the address fills all 16
    // characters.
    char address[17] = {};
    std::memcpy(address, data[AdresseIPAppareil], 16);
    cvi::SetCtrlVal(p, kWifiAdresse, std::string("IP address: ") + address);
    cvi::PlacePanelBesideShown(p);
    cvi::InstallPopup(p);
    const ReglagesWifi r = LireRecord8(TabRecord8);
    cvi::SetCtrlVal(p, kWifiNom, r.nom);
    // Fields are filled in order of dependence: mode builds the security list, security builds the
    // encryption list. With a stored security of 3, the entry exists only once the infrastructure
    // handler has run.
    const int mode = r.mode ? kWifiMode1 : kWifiMode0;
    cvi::SetCtrlVal(p, mode, 1);
    ConfigWifi(p, mode, cvi::EVENT_COMMIT, nullptr, 0, 0);
    cvi::SetCtrlVal(p, kWifiSecurite, r.securite);
    ConfigWifi(p, kWifiSecurite, cvi::EVENT_COMMIT, nullptr, 0, 0);
    // Option and encryption come after the security handler, which has just put its own defaults
    // there; set earlier, the stored values would be lost.
    cvi::SetCtrlVal(p, kWifiOption, r.option);
    cvi::SetCtrlVal(p, kWifiChiffrement, r.chiffrement);
    for (int c : {kWifiCleHex, kWifiCleAscii, kWifiPassphrase})
        cvi::SetCtrlVal(p, c, MasqueCle());
    ConfigWifi(p, kWifiChiffrement, cvi::EVENT_COMMIT, nullptr, 0, 0);
    cvi::SetCtrlVal(p, kWifiNumeroCle, r.numeroCle);
    // The handlers above raised ModifProg although the user changed nothing, so the flags are
    // cleared last. ModifKey at 0 also keeps Program from sending the masks as keys.
    ModifKey = ModifProg = ModifDefaut = 0;
    Dim(p, kWifiProgrammer, true);
    ReleaseDialCom();
    cvi::SetWaitCursor(0);
}

// Entry point for user events and for the code's own calls, which pass EVENT_COMMIT as if the
// control had been used. Text fields act on each value change and ignore commits; the other
// controls act on commit only. After the quit and activate cases the panel may be gone, so nothing
// may touch p after the switch.
int ConfigWifi(int p, int c, int event, void*, int, int)
{
    if (event == cvi::EVENT_VAL_CHANGED) {
        ValueChanged(p, c);
        return 0;
    }
    if (event != cvi::EVENT_COMMIT)
        return 0;
    switch (c) {
    case kWifiMode0:
    case kWifiMode1:
        Mode(p, c);
        break;
    case kWifiSecurite:
        Security(p);
        break;
    case kWifiChiffrement:
        Encryption(p);
        break;
    case kWifiOption:
    case kWifiNumeroCle:
        Changed(p, &ModifProg);
        break;
    case kWifiTest:
        AccessPointTest(p);
        break;
    case kWifiDefaut:
        Default(p);
        break;
    case kWifiProgrammer:
        Program(p);
        break;
    case kWifiActiver:
        Activate(p);
        break;
    case kWifiQuitter:
        Exit(p);
        break;
    default:
        break;
    }
    return 0;
}

int NiveauWifi(int p, int, int event, void*, int, int)
{
    if (event == cvi::EVENT_COMMIT)
        ClosePanel(p, kPanelNiveau);
    return 0;
}

} // namespace ostrana
