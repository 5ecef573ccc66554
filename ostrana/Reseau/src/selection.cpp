#include "ostrana/selection.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "platform/cvi_format.h"
#include "platform/cvi_net.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <sys/stat.h>

namespace ostrana {

namespace fs = std::filesystem;

namespace {

// The callbacks are bound by name and capture nothing, so they reach their object through this
// pointer. The latest object constructed or registered holds it.
CSelection* g_selection = nullptr;

std::string Minuscules(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Cuts to taille - 1 characters and terminates; taille must be at least 1.
void Copier(char* cible, std::size_t taille, const std::string& texte)
{
    const std::size_t n = std::min(texte.size(), taille - 1);
    std::memcpy(cible, texte.data(), n);
    cible[n] = '\0';
}

std::string TexteCtrl(int panel, int control)
{
    std::string t;
    cvi::GetCtrlVal(panel, control, t);
    return t;
}

int EntierCtrl(int panel, int control)
{
    int v = 0;
    cvi::GetCtrlVal(panel, control, v);
    return v;
}

void Libelle(int panel, int control, const Texts5& t)
{
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_LABEL_TEXT, std::string(Texte(t)));
}

// A step of 56 leaves 6 pixels between two fields of 50.
constexpr int kLargeurOctet = 50, kPasOctet = 56;

// The four address bytes side by side from `left`, in a frame drawn round them from (top, left).
void GroupeAdresse(int panel, int frame, int first, int top, int left);

void Octet(int panel, int control, const std::string& label, int top, int left)
{
    cvi::NewCtrl(panel, cvi::CtrlKind::Numeric, control, label, top, left);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_MIN_VALUE, 0.0);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_MAX_VALUE, 255.0);
    // Room for "255" beside the arrows.
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_WIDTH, kLargeurOctet);
}

void GroupeAdresse(int panel, int frame, int first, int top, int left)
{
    constexpr int kMarge = 8, kHauteur = 24;
    cvi::NewCtrl(panel, cvi::CtrlKind::Decoration, frame, "", top, left);
    cvi::SetCtrlAttribute(panel, frame, cvi::ATTR_HEIGHT, kHauteur + 2 * kMarge);
    // Three steps, one field and two margins: 3 * 56 + 50 + 2 * 8 = 234 pixels.
    cvi::SetCtrlAttribute(panel, frame, cvi::ATTR_WIDTH, 3 * kPasOctet + kLargeurOctet + 2 * kMarge);
    for (int b = 0; b < 4; ++b)
        Octet(panel, first + b, "", top + kMarge, left + kMarge + b * kPasOctet);
}

// A name that makes a file of the data folder: not empty, no folder part.
bool NomUtilisable(const std::string& nom)
{
    // The name is pasted into a path by CheminIni, so a slash could lead out of the data folder,
    // and a zero byte would cut the path short once it is copied into a character array.
    return !nom.empty() && nom != "." && nom != ".." && nom.find('/') == std::string::npos &&
           nom.find('\0') == std::string::npos;
}

// Range of the fourth address byte after the third: 1-255 after 0, 0-254 after 255.
void LimiteQuatrieme(int panel, int troisieme, int quatrieme)
{
    const int b3 = EntierCtrl(panel, troisieme);
    cvi::SetCtrlAttribute(panel, quatrieme, cvi::ATTR_MIN_VALUE, b3 == 0 ? 1.0 : 0.0);
    cvi::SetCtrlAttribute(panel, quatrieme, cvi::ATTR_MAX_VALUE, b3 == 255 ? 254.0 : 255.0);
}

// Most labels are left empty here because ChangeLanguePanelComm writes them in the current
// language after loading.
void ConstruireSelection(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 520);
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 360);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, sel::LIBELLE_LISTE, "", 8, 10);
    cvi::SetCtrlAttribute(p, sel::LIBELLE_LISTE, cvi::ATTR_WIDTH, 200);
    cvi::SetCtrlAttribute(p, sel::LIBELLE_LISTE, cvi::ATTR_HEIGHT, 20);
    cvi::NewCtrl(p, cvi::CtrlKind::ListBox, sel::LISTE, "", 30, 10);
    cvi::SetCtrlAttribute(p, sel::LISTE, cvi::ATTR_HEIGHT, 200);
    cvi::SetCtrlAttribute(p, sel::LISTE, cvi::ATTR_WIDTH, 200);
    cvi::NewCtrl(p, cvi::CtrlKind::String, sel::NOM, "", 30, 230);
    cvi::SetCtrlAttribute(p, sel::NOM, cvi::ATTR_WIDTH, 250);
    cvi::NewCtrl(p, cvi::CtrlKind::String, sel::SERIE, "", 70, 230);
    cvi::SetCtrlAttribute(p, sel::SERIE, cvi::ATTR_WIDTH, 250);
    cvi::SetCtrlAttribute(p, sel::SERIE, cvi::ATTR_INDICATOR, 1);
    cvi::NewCtrl(p, cvi::CtrlKind::Toggle, sel::LIAISON, "USB", 110, 230);
    // The frame, the four bytes and the MAC field must keep consecutive ids: GroupeReseau dims
    // them as one range.
    GroupeAdresse(p, sel::GROUPE_RESEAU, sel::IP1, 140, 230);
    cvi::NewCtrl(p, cvi::CtrlKind::String, sel::MAC, "", 200, 240);
    cvi::SetCtrlAttribute(p, sel::MAC, cvi::ATTR_WIDTH, 200);
    cvi::SetCtrlAttribute(p, sel::MAC, cvi::ATTR_INDICATOR, 1);
    // The three indicators in a row: lit while the instrument answers that way.
    cvi::NewCtrl(p, cvi::CtrlKind::Toggle, sel::VOYANT_RESEAU, "Ethernet", 240, 230);
    cvi::NewCtrl(p, cvi::CtrlKind::Toggle, sel::VOYANT_USB, "USB", 240, 320);
    cvi::NewCtrl(p, cvi::CtrlKind::Toggle, sel::VOYANT_WIFI, "WiFi", 240, 410);
    for (int c : {sel::VOYANT_RESEAU, sel::VOYANT_USB, sel::VOYANT_WIFI}) {
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_INDICATOR, 1);
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 80);
    }
    cvi::NewCtrl(p, cvi::CtrlKind::Command, sel::CONNECTER, "", 300, 10);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, sel::NOUVEAU, "", 300, 110);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, sel::SUPPRIMER, "", 300, 210);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, sel::QUITTER, "", 300, 410);
    cvi::NewCtrl(p, cvi::CtrlKind::Timer, sel::MINUTERIE, "", 0, 0);
    // The timer runs from the moment the panel exists; each tick reaches SelectionAppareil and
    // tests the selected instrument again.
    cvi::SetCtrlAttribute(p, sel::MINUTERIE, cvi::ATTR_INTERVAL, kIntervalleVoyants);
    cvi::SetCtrlAttribute(p, sel::MINUTERIE, cvi::ATTR_ENABLED, 1);
    for (int c : {sel::LISTE, sel::LIAISON, sel::CONNECTER, sel::NOUVEAU, sel::SUPPRIMER, sel::QUITTER, sel::MINUTERIE})
        cvi::InstallCtrlCallback(p, c, "SelectionAppareil");
}

void ConstruireNouveau(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 620);
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 420);
    cvi::NewCtrl(p, cvi::CtrlKind::String, nouv::NOM, "", 20, 10);
    cvi::SetCtrlAttribute(p, nouv::NOM, cvi::ATTR_WIDTH, 290);
    cvi::NewCtrl(p, cvi::CtrlKind::ListBox, nouv::LISTE_USB, "", 70, 10);
    cvi::NewCtrl(p, cvi::CtrlKind::ListBox, nouv::LISTE_RESEAU, "", 70, 310);
    for (int c : {nouv::LISTE_USB, nouv::LISTE_RESEAU}) {
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, 160);
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 290);
    }
    GroupeAdresse(p, nouv::GROUPE_IP, nouv::IP1, 250, 310);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, nouv::ADRESSE_PC, "", 250, 10);
    cvi::SetCtrlAttribute(p, nouv::ADRESSE_PC, cvi::ATTR_WIDTH, 290);
    cvi::SetCtrlAttribute(p, nouv::ADRESSE_PC, cvi::ATTR_HEIGHT, 90);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, nouv::PROG_IP, "IP...", 310, 320);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, nouv::OK, "OK", 370, 10);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, nouv::ANNULER, "", 370, 110);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, nouv::RECHERCHER, "", 370, 210);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, nouv::AIDE, "?", 370, 570);
    cvi::SetCtrlAttribute(p, nouv::AIDE, cvi::ATTR_WIDTH, 40);
    // Of the address bytes just the third has a callback, since its value sets the range of the
    // fourth.
    for (int c : {nouv::OK, nouv::ANNULER, nouv::RECHERCHER, nouv::AIDE, nouv::LISTE_USB, nouv::LISTE_RESEAU,
                  nouv::IP3, nouv::PROG_IP})
        cvi::InstallCtrlCallback(p, c, "NouveauAppareil");
}

void ConstruireProg(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 420);
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 260);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, prog::TEXTE, "", 10, 10);
    cvi::SetCtrlAttribute(p, prog::TEXTE, cvi::ATTR_WIDTH, 400);
    cvi::SetCtrlAttribute(p, prog::TEXTE, cvi::ATTR_HEIGHT, 50);
    GroupeAdresse(p, prog::GROUPE, prog::IP1, 70, 10);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, prog::ADRESSE_PC, "", 140, 10);
    cvi::SetCtrlAttribute(p, prog::ADRESSE_PC, cvi::ATTR_WIDTH, 400);
    cvi::SetCtrlAttribute(p, prog::ADRESSE_PC, cvi::ATTR_HEIGHT, 60);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, prog::ENVOYER, "OK", 210, 10);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, prog::FERMER, "", 210, 110);
    for (int c : {prog::IP3, prog::ENVOYER, prog::FERMER})
        cvi::InstallCtrlCallback(p, c, "IPAppareil");
}

} // namespace

// setup starts on the object's own record but is a pointer and may be aimed at another one, so the
// code reads fields through setup and not through m_setupPropre.
CSelection::CSelection(InstrumentLink& l) : link(l), recherche(l), setup(m_setupPropre)
{
    // Seven bytes: the six letters and the terminator.
    std::memcpy(m_setupPropre + ChampsSetup::Modele, "NONAME", 7);
    g_selection = this;
}

CSelection::~CSelection()
{
    // A newer object may have taken the pointer over; it must not lose its callbacks when this one
    // goes.
    if (g_selection == this)
        g_selection = nullptr;
}

// Ties panel numbers to their builders and callback names to this object. Once the object is
// destroyed the callbacks find a null pointer and return 0.
void CSelection::Enregistrer()
{
    g_selection = this;
    cvi::BindCtrlCallback("SelectionAppareil", [](int p, int c, int e, void*, int, int) {
        return g_selection ? g_selection->SelectionAppareil(p, c, e) : 0;
    });
    cvi::BindCtrlCallback("NouveauAppareil", [](int p, int c, int e, void*, int, int) {
        return g_selection ? g_selection->NouveauAppareil(p, c, e) : 0;
    });
    cvi::BindCtrlCallback("IPAppareil", [](int p, int c, int e, void*, int, int) {
        return g_selection ? g_selection->IPAppareil(p, c, e) : 0;
    });
    cvi::RegisterPanelResource(PANEL_SELECTION, ConstruireSelection);
    cvi::RegisterPanelResource(PANEL_NOUVEAU, ConstruireNouveau);
    cvi::RegisterPanelResource(PANEL_IP, ConstruireProg);
}

// --- texts ---------------------------------------------------------------------------------

void CSelection::ChangeLanguePanelComm(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string(Texte(PanelCommTitle)));
    Libelle(p, sel::NOM, CommLabelListe);
    Libelle(p, sel::SERIE, NumSerie);
    Libelle(p, sel::NOUVEAU, CommLabelNouveau);
    Libelle(p, sel::QUITTER, BoutonQuitter);
    Libelle(p, sel::SUPPRIMER, BoutonSupprimer);
    Libelle(p, sel::MAC, NetLabelAdrMac);
    Libelle(p, sel::GROUPE_RESEAU, NetLabelIpAdr);
    Libelle(p, sel::CONNECTER, BoutonOuvrir);
    cvi::SetCtrlVal(p, sel::LIBELLE_LISTE, std::string(Texte(CommLabelExistant)));
}

void CSelection::ChangeLanguePanelNouveau(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string(Texte(PanelNouveauTitle)));
    Libelle(p, nouv::NOM, NouveauLabelNom);
    Libelle(p, nouv::RECHERCHER, Refresh);
    Libelle(p, nouv::LISTE_USB, ListeUSB);
    Libelle(p, nouv::LISTE_RESEAU, ListeEthernet);
    Libelle(p, nouv::GROUPE_IP, NetLabelIpAdr);
    Libelle(p, nouv::ANNULER, BoutonAnnuler);
}

void CSelection::ChangeLanguePanelProg(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string(Texte(PanelProgTitle)));
    cvi::SetCtrlVal(p, prog::TEXTE, std::string(Texte(TextIPIncompatible)));
    Libelle(p, prog::GROUPE, NetLabelIpAdr);
    Libelle(p, prog::FERMER, BoutonAnnuler);
}

// --- Setup fields --------------------------------------------------------------------------

std::string CSelection::SetupTexte(int offset, int size) const
{
    // The length stops at the field's size, so a field filled to its last byte is read without
    // running into the next one.
    const char* p = reinterpret_cast<const char*>(setup + offset);
    return std::string(p, strnlen(p, std::size_t(size)));
}

void CSelection::SetupEcrireTexte(int offset, int size, const std::string& text)
{
    Copier(reinterpret_cast<char*>(setup + offset), std::size_t(size), text);
}

// The record is plain bytes, so numbers are copied in and out with memcpy, which does not depend
// on their alignment.
std::int32_t CSelection::LiaisonUSB() const
{
    std::int32_t v;
    std::memcpy(&v, setup + ChampsSetup::LiaisonUSB, sizeof v);
    return v;
}

void CSelection::SetLiaisonUSB(std::int32_t v)
{
    std::memcpy(setup + ChampsSetup::LiaisonUSB, &v, sizeof v);
}

double CSelection::VersionLogiciel() const
{
    double v;
    std::memcpy(&v, setup + ChampsSetup::VersionLogiciel, sizeof v);
    return v;
}

void CSelection::SetVersionLogiciel(double v)
{
    std::memcpy(setup + ChampsSetup::VersionLogiciel, &v, sizeof v);
}

// A copy of what TestPing needs, so the test does not work on the record itself.
InstrumentChoisi CSelection::Choisi() const
{
    InstrumentChoisi c;
    Copier(c.Modele, sizeof c.Modele, SetupTexte(ChampsSetup::Modele, kModeleSize));
    Copier(c.NumeroSerie, sizeof c.NumeroSerie, SetupTexte(ChampsSetup::NumeroSerie, kNumeroSerieSize));
    c.VersionLogiciel = VersionLogiciel();
    std::memcpy(c.OctetsIP, setup + ChampsSetup::OctetsIP, 4);
    return c;
}

// The folder "/data" and the name "scope1" give "/data/scope1.ini". The set-up database has this
// whole name with ".CFG" added, as in "/data/scope1.ini.CFG".
std::string CSelection::CheminIni(const std::string& nom) const
{
    return dossierDonnees + "/" + nom + ".ini";
}

void CSelection::Message(const Texts5& title, const Texts5& text)
{
    cvi::GenericMessagePopup(Texte(title), Texte(text), {"OK"}, 1, 1);
}

void CSelection::GroupeReseau(bool dimmed)
{
    const int p = FenPrinc[PANEL_SELECTION];
    // Covers the ids from the frame to the MAC field, so a control given an id between them would
    // be dimmed too.
    for (int c = sel::GROUPE_RESEAU; c <= sel::MAC; ++c)
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_DIMMED, dimmed ? 1 : 0);
}

// Does not return until TestPing has tried the USB and network ways in turn. It also refreshes the
// resource names in the link, which Connecter relies on.
void CSelection::AfficherVoyants()
{
    const int p = FenPrinc[PANEL_SELECTION];
    const Indicateurs i = recherche.TestPing(Choisi());
    cvi::SetCtrlVal(p, sel::VOYANT_RESEAU, i.reseau);
    cvi::SetCtrlVal(p, sel::VOYANT_USB, i.usb);
    cvi::SetCtrlVal(p, sel::VOYANT_WIFI, i.wifi);
}

// --- selection panel -----------------------------------------------------------------------

void CSelection::AffichePanelCom()
{
    // Shows the panel first, then fills it, selects the instrument used last and loads its record.
    const int p = cvi::LoadPanel(0, PANEL_SELECTION);
    FenPrinc[PANEL_SELECTION] = p;
    ChangeLanguePanelComm(p);
    cvi::PlacePanelBesideShown(p);
    cvi::InstallPopup(p);
    // The known instruments: one ".ini" each in the data folder.
    std::vector<std::string> noms;
    // With an error code a missing data folder gives an empty list instead of an exception.
    std::error_code e;
    for (fs::directory_iterator it(dossierDonnees, e), end; !e && it != end; it.increment(e)) {
        // A name needs more than four characters, so a file called just ".ini" is left out.
        const std::string fichier = it->path().filename().string();
        if (fichier.size() > 4 && Minuscules(fichier.substr(fichier.size() - 4)) == ".ini" && it->is_regular_file(e))
            noms.push_back(fichier.substr(0, fichier.find('.')));
    }
    std::sort(noms.begin(), noms.end());
    int choisi = 0;
    for (std::size_t i = 0; i < noms.size(); ++i) {
        cvi::InsertListItem(p, sel::LISTE, -1, noms[i], int(i));
        // Compared without regard to case. If no entry matches the current name, choisi stays 0
        // and the first one is selected.
        if (Minuscules(noms[i]) == Minuscules(NomFichierScope))
            choisi = int(i);
    }
    if (!noms.empty()) {
        cvi::SetCtrlIndex(p, sel::LISTE, choisi);
        ChangementListe();
    } else {
        // With no known instrument the search for a new one opens at once.
        SelectionAppareil(p, sel::NOUVEAU, cvi::EVENT_COMMIT);
    }
}

// Brings the panel and setup in line with the selected entry, and is called after changes the
// program makes to the list as well. With no selection it empties the fields and greys Connect and
// Delete, so neither can be pressed without an instrument.
void CSelection::ChangementListe()
{
    const int p = FenPrinc[PANEL_SELECTION];
    int index = -1;
    cvi::GetCtrlIndex(p, sel::LISTE, index);
    GroupeReseau(index < 0);
    if (index < 0) {
        for (int c : {sel::IP1, sel::IP2, sel::IP3, sel::IP4, sel::VOYANT_RESEAU, sel::VOYANT_USB, sel::VOYANT_WIFI})
            cvi::SetCtrlVal(p, c, 0);
        for (int c : {sel::NOM, sel::SERIE, sel::MAC})
            cvi::SetCtrlVal(p, c, std::string());
        cvi::SetCtrlAttribute(p, sel::CONNECTER, cvi::ATTR_DIMMED, 1);
        cvi::SetCtrlAttribute(p, sel::SUPPRIMER, cvi::ATTR_DIMMED, 1);
        return;
    }
    cvi::SetCtrlAttribute(p, sel::CONNECTER, cvi::ATTR_DIMMED, 0);
    cvi::SetCtrlAttribute(p, sel::SUPPRIMER, cvi::ATTR_DIMMED, 0);
    std::string nom;
    cvi::GetLabelFromIndex(p, sel::LISTE, index, nom);
    cvi::SetCtrlVal(p, sel::NOM, nom);
    Copier(FichierConfigCourant, sizeof FichierConfigCourant, CheminIni(nom));
    // Setup from the file: the record 7 bytes after "#BEGIN" (within the first 49 bytes);
    // a file without it, or too short to hold the record, leaves Setup as it was.
    std::ifstream in(FichierConfigCourant, std::ios::binary);
    char debut[300] = {};
    in.read(debut, sizeof debut);
    const int marque = cvi::FindPattern(debut, 0, std::min<int>(49, int(in.gcount())), "#BEGIN", 1, 0);
    if (marque >= 0) {
        unsigned char lu[ChampsSetup::kTaille];
        // A file shorter than 300 bytes has set the end and fail flags on the first read; without
        // this the seek and the second read would fail.
        in.clear();
        // "#BEGIN" has six characters and one more byte follows before the record, so a marker at
        // 0 puts the record at 7.
        in.seekg(marque + 7);
        in.read(reinterpret_cast<char*>(lu), sizeof lu);
        if (in.gcount() == std::streamsize(sizeof lu))
            std::memcpy(setup, lu, sizeof lu);
    }
    const bool usb = LiaisonUSB() != 0;
    // The network fields are greyed for an instrument linked by USB.
    GroupeReseau(usb);
    cvi::SetCtrlVal(p, sel::SERIE, SetupTexte(ChampsSetup::NumeroSerie, kNumeroSerieSize));
    for (int b = 0; b < 4; ++b)
        cvi::SetCtrlVal(p, sel::IP1 + b, int(setup[ChampsSetup::OctetsIP + b]));
    cvi::SetCtrlVal(p, sel::MAC, SetupTexte(ChampsSetup::AdresseMAC, 18));
    cvi::SetCtrlVal(p, sel::LIAISON, usb ? 1 : 0);
    // A w in the model name, in either case, marks a model with WiFi; for the others the indicator
    // is greyed.
    const bool wifi = Minuscules(SetupTexte(ChampsSetup::Modele, kModeleSize)).find('w') != std::string::npos;
    cvi::SetCtrlAttribute(p, sel::VOYANT_WIFI, cvi::ATTR_DIMMED, wifi ? 0 : 1);
    AfficherVoyants();
}

// Timer ticks, list changes and double clicks are dealt with first; what follows handles commits.
// A double click in the list is turned into a commit of CONNECTER.
int CSelection::SelectionAppareil(int p, int control, int event)
{
    int index = -1;
    if (event == cvi::EVENT_TIMER_TICK) {
        cvi::GetCtrlIndex(p, sel::LISTE, index);
        // Without a selected entry there is no instrument to test, so the tick does nothing.
        if (index >= 0)
            AfficherVoyants();
        return 0;
    }
    if (control == sel::LISTE && event == cvi::EVENT_VAL_CHANGED) {
        ChangementListe();
        return 0;
    }
    if (control == sel::LISTE && event == kEvenementDoubleClic)
        return SelectionAppareil(p, sel::CONNECTER, cvi::EVENT_COMMIT);
    if (event != cvi::EVENT_COMMIT)
        return 0;
    switch (control) {
    case sel::LISTE:
        ChangementListe();
        break;
    case sel::LIAISON:
        GroupeReseau(EntierCtrl(p, sel::LIAISON) == 1);
        break;
    case sel::SUPPRIMER:
        if (cvi::GenericMessagePopup(Texte(MsgAttention), Texte(MsgEffacementFichier), {Texte(MsgOui), Texte(MsgNon)},
                                     1, 2) != 1)
            break;
        cvi::GetCtrlIndex(p, sel::LISTE, index);
        if (index >= 0) {
            std::string nom;
            cvi::GetLabelFromIndex(p, sel::LISTE, index, nom);
            std::error_code e;
            // The overload with an error code does not throw, so a file that is already gone, or a
            // set-up database that was not written, does not stop the deletion.
            fs::remove(CheminIni(nom), e);
            fs::remove(CheminIni(nom) + ".CFG", e);
            cvi::DeleteListItem(p, sel::LISTE, index, 1);
            // Loads the entry now selected, or empties the panel if that was the last one.
            ChangementListe();
        }
        break;
    case sel::QUITTER:
        // The argument 1 removes all popups, not just the top one.
        cvi::RemovePopup(1);
        cvi::DiscardPanel(p);
        FenPrinc[PANEL_SELECTION] = 0;
        cvi::QuitUserInterface(0);
        break;
    case sel::NOUVEAU:
        NouvelInstrument();
        break;
    case sel::CONNECTER:
        Connecter();
        break;
    default:
        break;
    }
    return 0;
}

// Opens the link to the instrument named in the panel, brings its files and network settings over,
// settles the set-up database, then opens the main window and closes the panel. A failure before
// the link is open returns with the panel still shown.
void CSelection::Connecter()
{
    const int p = FenPrinc[PANEL_SELECTION];
    const std::string nom = TexteCtrl(p, sel::NOM);
    Copier(NomFichierScope, sizeof NomFichierScope, nom);
    Copier(FichierConfigCourant, sizeof FichierConfigCourant, CheminIni(nom));
    std::error_code e;
    // A known instrument must have its file. A new one is let through, since OkNouveau has already
    // checked the name and its save may not have produced a file.
    if (!NewConnect && (!NomUtilisable(nom) || !fs::is_regular_file(FichierConfigCourant, e))) {
        Message(TitreErreurFichier, MsgErreurOuvertureFichier);
        return;
    }
    cvi::SetWaitCursor(1);
    if (hooks.LireSetupAveugle)
        hooks.LireSetupAveugle(FichierConfigCourant, NewConnect);
    // Read after the set-up file, so the toggle on the panel decides the link. The value also
    // indexes RessourceName: 0 is the network name, 1 the USB one.
    link.DialUSB = EntierCtrl(p, sel::LIAISON);
    SetLiaisonUSB(link.DialUSB);
    if (NewConnect && !link.DialUSB) {
        for (int b = 0; b < 4; ++b)
            setup[ChampsSetup::OctetsIP + b] = std::uint8_t(EntierCtrl(p, sel::IP1 + b));
        const std::uint8_t* o = setup + ChampsSetup::OctetsIP;
        Copier(data[AdresseIPAppareil], kAdresseIPSize, cvi::FmtString("%i.%i.%i.%i", o[0], o[1], o[2], o[3]));
        // More than a display: TestPing builds RessourceName[0] from the address bytes just stored
        // in setup, so it has to run before InitCom.
        AfficherVoyants();
    }
    const int resultat = link.InitCom(link.RessourceName[link.DialUSB], link.session);
    if (resultat != 0) {
        cvi::SetWaitCursor(0);
        // A result of -2 gets no message here, but like the other failures it restores the wait
        // cursor and reloads the entry from its file.
        if (resultat != -2)
            Message(TitreErreurCommunication, MsgEchecConnexionEthernet);
        ChangementListe();
        return;
    }
    if (hooks.Connecte)
        hooks.Connecte();
    Copier(NomDuScope, sizeof NomDuScope,
           cvi::FmtString("%s %s", SetupTexte(ChampsSetup::Modele, kModeleSize), std::string(NomFichierScope)));
    // Files left on the instrument come over first.
    std::vector<std::string> fichiers;
    if (hooks.ListeFichierScope && hooks.ListeFichierScope(link.session, fichiers) > 0 && !fichiers.empty()) {
        // At most ten files are brought over at one connection.
        if (fichiers.size() > 10)
            fichiers.resize(10);
        if (hooks.AfficherMessage)
            hooks.AfficherMessage(p, Texte(MsgAttention), Texte(MsgRapatriementFichiers));
        if (hooks.RapatriementFichiers)
            hooks.RapatriementFichiers(fichiers);
        if (hooks.EffacerMessage)
            hooks.EffacerMessage();
    }
    // Zeroed first, so a question left without an answer stores an empty text.
    char mac[18] = {};
    GetMacAdresse(link.session, mac);
    SetupEcrireTexte(ChampsSetup::AdresseMAC, 18, mac);
    GetPasserelleReseau(link.session, data[Passerelle]);
    GetMasqueReseau(link.session, data[MasqueSousReseau]);
    GetAdresseIP(link.session, data[AdresseIPAppareil]);
    if (NewConnect) {
        cvi::SetCtrlVal(p, sel::MAC, std::string(mac));
        std::uint8_t ip[4];
        std::string texte(data[AdresseIPAppareil], strnlen(data[AdresseIPAppareil], kAdresseIPSize));
        texte.erase(std::remove(texte.begin(), texte.end(), ' '), texte.end());
        // Over USB the instrument's own address was not known before and is taken now; over the
        // network it was already read from the panel.
        if (link.DialUSB && LireAdresseIP(texte.c_str(), ip)) {
            std::memcpy(setup + ChampsSetup::OctetsIP, ip, 4);
            for (int b = 0; b < 4; ++b)
                cvi::SetCtrlVal(p, sel::IP1 + b, int(ip[b]));
        }
    }
    // Cleared once the link is open, so a new instrument whose connection failed is still treated
    // as new at the next attempt.
    NewConnect = 0;
    // The set-up database: the instrument's own when both are recording, else the PC's.
    int mode = -1;
    // The instrument is asked for its mode just when the PC's mode is 1; mode starts at -1, which
    // cannot be taken for recording.
    if (data[ModeAppareil] == 1 && GetScopeMode(link.session, mode) >= 0 && mode == 1)
        LireConfig(link.session);
    else
        EnvoyerConfig(link.session);
    int autotest = 0;
    ValeurAutotest(link.session, autotest);
    if (hooks.FenetrePrincipale)
        hooks.FenetrePrincipale(autotest);
    ReleaseDialCom();
    cvi::RemovePopup(1);
    cvi::DiscardPanel(p);
    FenPrinc[PANEL_SELECTION] = 0;
    cvi::SetWaitCursor(0);
}

// --- new-instrument panel ------------------------------------------------------------------

void CSelection::RemplirListes()
{
    // Searches again and shows each instrument as it is found, not at the end.
    const int p = FenPrinc[PANEL_NOUVEAU];
    cvi::ClearListCtrl(p, nouv::LISTE_USB);
    cvi::ClearListCtrl(p, nouv::LISTE_RESEAU);
    recherche.ui = link.ui;
    recherche.listeCompletee = [this, p](int type) {
        // The callback comes straight after the entry was added, so the last element is the new
        // one. Type 1 is USB, 0 the network.
        const EntreeListe& e = type == 1 ? recherche.usb.back() : recherche.reseau.back();
        const int liste = type == 1 ? nouv::LISTE_USB : nouv::LISTE_RESEAU;
        cvi::InsertListItem(p, liste, -1, e.texte, e.valeur);
        FocusListe(liste);
    };
    recherche.ListePing();
    // Removed because the function holds this panel's handle and must not be called once the panel
    // is gone.
    recherche.listeCompletee = nullptr;
    // Passed as a change of selection, it copies the address of the selected network answer into
    // the address fields.
    NouveauAppareil(p, nouv::LISTE_RESEAU, cvi::EVENT_VAL_CHANGED);
}

// Makes a list the current one and sets typeCom from it: 1 for USB, 0 for the network. An empty
// list has no selected entry and changes nothing, so typeCom keeps pointing at the other. For USB
// the address fields are greyed.
void CSelection::FocusListe(int liste)
{
    const int p = FenPrinc[PANEL_NOUVEAU];
    int index = -1;
    cvi::GetCtrlIndex(p, liste, index);
    if (index < 0)
        return;
    typeCom = liste == nouv::LISTE_USB ? 1 : 0;
    for (int c = nouv::GROUPE_IP; c <= nouv::IP4; ++c)
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_DIMMED, typeCom);
    cvi::SetCtrlAttribute(p, nouv::ADRESSE_PC, cvi::ATTR_DIMMED, typeCom);
}

// Loads the new-instrument panel, proposes an address from the PC's own, searches, and then shows
// it. The timers stay suspended until AnnulerNouveau, since a tick would run TestPing on devices
// the search is using.
void CSelection::NouvelInstrument()
{
    cvi::SuspendTimerCallbacks();
    const int p = cvi::LoadPanel(0, PANEL_NOUVEAU);
    FenPrinc[PANEL_NOUVEAU] = p;
    ChangeLanguePanelNouveau(p);
    std::string adresses;
    RechercheAddIP(adresses, tIP_PC);
    int octets[4] = {};
    // Read from the panel first, because PrerempliIP may leave the fourth byte as it was passed
    // in.
    for (int b = 0; b < 4; ++b)
        octets[b] = EntierCtrl(p, nouv::IP1 + b);
    if (PrerempliIP(adresses, octets))
        for (int b = 0; b < 4; ++b)
            cvi::SetCtrlVal(p, nouv::IP1 + b, octets[b]);
    // Commits the third byte so that the range of the fourth fits the address just filled in.
    NouveauAppareil(p, nouv::IP3, cvi::EVENT_COMMIT);
    cvi::SetCtrlVal(p, nouv::ADRESSE_PC, adresses);
    RemplirListes();
    FocusListe(nouv::LISTE_USB);
    cvi::PlacePanelBesideShown(p);
    cvi::InstallPopup(p);
    // The ids of the two lists must follow each other, USB then network. If the USB list has an
    // entry, the call above set typeCom to 1 and this gives LISTE_USB again; with typeCom at 0 it
    // gives LISTE_RESEAU.
    FocusListe(nouv::LISTE_RESEAU - typeCom);
    if (PremConnect) {
        PremConnect = 0;
        NouveauAppareil(p, nouv::AIDE, cvi::EVENT_COMMIT);
    }
}

// Closes the panel for Cancel and also at the end of OkNouveau, and lets the timers run again. The
// panel must be the top popup when this is called.
void CSelection::AnnulerNouveau()
{
    cvi::RemovePopup(0);
    cvi::DiscardPanel(FenPrinc[PANEL_NOUVEAU]);
    FenPrinc[PANEL_NOUVEAU] = 0;
    cvi::ResumeTimerCallbacks();
}

void CSelection::OkNouveau()
{
    const int p = FenPrinc[PANEL_NOUVEAU];
    const int ps = FenPrinc[PANEL_SELECTION];
    const int liste = nouv::LISTE_RESEAU - typeCom;
    int index = -1;
    cvi::GetCtrlIndex(p, liste, index);
    if (index < 0)
        return;
    cvi::Value valeur;
    cvi::GetValueFromIndex(p, liste, index, valeur);
    idxScope = int(valeur.number);
    const std::string nom = TexteCtrl(p, nouv::NOM);
    if (!NomUtilisable(nom)) {
        Message(TitreErreurFichier, MsgErreurCreationFichierSetup);
        return;
    }
    Copier(FichierConfigCourant, sizeof FichierConfigCourant, CheminIni(nom));
    std::error_code e;
    // The instrument of that name is replaced by the save below, never removed: the save writes
    // its ".ini" and its ".CFG", each of which replaces the older file once it is whole, and a
    // write that fails leaves that older file as it was.
    if (fs::exists(FichierConfigCourant, e)) {
        if (cvi::GenericMessagePopup(Texte(MsgAttention), Texte(MsgAttention2), {Texte(MsgOui), Texte(MsgNon)}, 1, 2) !=
            1)
            return;
        // Only the entry of that very name leaves the list.
        int nombre = 0;
        cvi::GetNumListItems(ps, sel::LISTE, nombre);
        for (int i = nombre - 1; i >= 0; --i) {
            std::string label;
            cvi::GetLabelFromIndex(ps, sel::LISTE, i, label);
            if (Minuscules(label) == Minuscules(nom))
                cvi::DeleteListItem(ps, sel::LISTE, i, 1);
        }
    }
    cvi::SetCtrlVal(ps, sel::LIAISON, typeCom);
    NewConnect = 1;
    if (typeCom == 0) {
        std::uint8_t ip[4];
        for (int b = 0; b < 4; ++b)
            ip[b] = std::uint8_t(EntierCtrl(p, nouv::IP1 + b));
        const std::string texte = cvi::FmtString("%i.%i.%i.%i", ip[0], ip[1], ip[2], ip[3]);
        Copier(data[AdresseIPAppareil], kAdresseIPSize, texte);
        Copier(data[MasqueSousReseau], kAdresseIPSize, MasqueDeClasseTexte(ip[0]));
        if (TestCompatIP(ip, tIP_PC) == 1) {
            NouveauAppareil(p, nouv::PROG_IP, cvi::EVENT_COMMIT);
            return;
        }
        recherche.EnvoyerIPsetup(idxScope, texte, MasqueDeClasseTexte(ip[0]));
        std::memcpy(setup + ChampsSetup::OctetsIP, ip, 4);
    }
    // Firmware and serial number from the entry's text "model, firmware, serial".
    std::string label;
    cvi::GetLabelFromIndex(p, liste, index, label);
    const std::size_t premiere = label.find(',');
    if (premiere != std::string::npos) {
        double version = 0;
        if (premiere + 3 <= label.size() && cvi::Scan(label.c_str() + premiere + 3, "%f", &version) == 1)
            SetVersionLogiciel(version);
        const std::size_t suivante = label.find(',', premiere + 1);
        char serie[kNumeroSerieSize] = {};
        if (suivante != std::string::npos && cvi::Scan(label.c_str() + suivante + 1, "%s", serie) == 1)
            SetupEcrireTexte(ChampsSetup::NumeroSerie, kNumeroSerieSize, serie);
    }
    cvi::SetCtrlVal(ps, sel::NOM, nom);
    cvi::InsertListItem(ps, sel::LISTE, 0, nom, 0);
    cvi::SetCtrlIndex(ps, sel::LISTE, 0);
    SetLiaisonUSB(typeCom);
    if (hooks.SauverSetupAveugle)
        hooks.SauverSetupAveugle(FichierConfigCourant);
    ChangementListe();
    AnnulerNouveau();
    SelectionAppareil(ps, sel::CONNECTER, cvi::EVENT_COMMIT);
}

// Double clicks on either list act as OK when an entry is selected. A change in the network list
// fills the address fields, a change in the USB list makes that list current; the rest are
// commits.
int CSelection::NouveauAppareil(int p, int control, int event)
{
    int index = -1;
    if (event == kEvenementDoubleClic && (control == nouv::LISTE_USB || control == nouv::LISTE_RESEAU)) {
        cvi::GetCtrlIndex(p, control, index);
        if (index >= 0)
            OkNouveau();
        return 0;
    }
    if (event == cvi::EVENT_VAL_CHANGED && control == nouv::LISTE_RESEAU) {
        cvi::GetCtrlIndex(p, control, index);
        if (index >= 0) {
            cvi::Value valeur;
            cvi::GetValueFromIndex(p, control, index, valeur);
            const int r = int(valeur.number);
            std::uint8_t ip[4];
            // The index is checked against the table, and an answer without a readable address
            // leaves the fields as they are.
            if (r >= 0 && r < kMaxReponsesUDP && LireAdresseIP(recherche.UDPsetup[r].adresseIP, ip))
                for (int b = 0; b < 4; ++b)
                    cvi::SetCtrlVal(p, nouv::IP1 + b, int(ip[b]));
        }
        return 0;
    }
    if (event == cvi::EVENT_VAL_CHANGED && control == nouv::LISTE_USB) {
        FocusListe(control);
        return 0;
    }
    if (event != cvi::EVENT_COMMIT)
        return 0;
    switch (control) {
    case nouv::OK:
        OkNouveau();
        break;
    case nouv::ANNULER:
        AnnulerNouveau();
        break;
    case nouv::RECHERCHER:
        RemplirListes();
        break;
    case nouv::AIDE:
        if (hooks.OuvrirDocument)
            hooks.OuvrirDocument(dossierProgramme + "/Help/FirstConnect_" + country[LangueValide(LangueAppli)] + ".pdf");
        break;
    case nouv::IP3:
        LimiteQuatrieme(p, nouv::IP3, nouv::IP4);
        break;
    case nouv::LISTE_USB:
    case nouv::LISTE_RESEAU:
        FocusListe(control);
        break;
    case nouv::PROG_IP:
        ProgrammationIP();
        break;
    default:
        break;
    }
    return 0;
}

// Opens the panel that gives the instrument an address on the PC's network. Reached from its own
// button and from OkNouveau when the chosen address does not fit.
void CSelection::ProgrammationIP()
{
    const int pn = FenPrinc[PANEL_NOUVEAU];
    const int p = cvi::LoadPanel(0, PANEL_IP);
    FenPrinc[PANEL_IP] = p;
    ChangeLanguePanelProg(p);
    int index = -1;
    cvi::GetCtrlIndex(pn, nouv::LISTE_RESEAU, index);
    cvi::Value valeur;
    // idxScope must name the selected answer before IPAppareil sends, as it picks the identifier
    // put in the request.
    if (index >= 0 && cvi::GetValueFromIndex(pn, nouv::LISTE_RESEAU, index, valeur) == 0)
        idxScope = int(valeur.number);
    if (tIP_PC.nombre > 0)
        for (int b = 0; b < 4; ++b)
            cvi::SetCtrlVal(p, prog::IP1 + b, int(tIP_PC.octets[0][b] & tIP_PC.masques[0][b]));
    IPAppareil(p, prog::IP3, cvi::EVENT_COMMIT);
    cvi::SetCtrlVal(p, prog::ADRESSE_PC, TexteCtrl(pn, nouv::ADRESSE_PC));
    cvi::PlacePanelBesideShown(p);
    cvi::InstallPopup(p);
}

// --- IP programming panel ------------------------------------------------------------------

int CSelection::IPAppareil(int p, int control, int event)
{
    // Sending goes through three checks: the address must fit a PC network, nobody may answer at
    // it beforehand, and someone must answer afterwards. A check that fails shows a message and
    // leaves the panel open for another try.
    if (event != cvi::EVENT_COMMIT)
        return 0;
    if (control == prog::IP3) {
        LimiteQuatrieme(p, prog::IP3, prog::IP4);
        return 0;
    }
    if (control == prog::FERMER) {
        cvi::RemovePopup(0);
        cvi::DiscardPanel(p);
        FenPrinc[PANEL_IP] = 0;
        return 0;
    }
    if (control != prog::ENVOYER)
        return 0;
    std::uint8_t ip[4];
    for (int b = 0; b < 4; ++b)
        ip[b] = std::uint8_t(EntierCtrl(p, prog::IP1 + b));
    if (TestCompatIP(ip, tIP_PC) == 1) {
        Message(TitreErreurCommunication, MsgIPincompatible);
        return 0;
    }
    const std::string texte = cvi::FmtString("%i.%i.%i.%i", ip[0], ip[1], ip[2], ip[3]);
    // An answer here means another device already has the address; giving it to the instrument too
    // would put two devices at one address.
    if (cvi::Ping(texte, recherche.delais.pingProgMs)) {
        Message(TitreErreurCommunication, MsgIPexistante);
        return 0;
    }
    recherche.EnvoyerIPsetup(idxScope, texte, "255.0.0.0");
    // EnvoyerIPsetup cannot tell whether the instrument took the address, so a second ping to the
    // new address decides.
    if (!cvi::Ping(texte, recherche.delais.pingProgMs)) {
        Message(TitreErreurCommunication, MsgIPinexistante);
        return 0;
    }
    // The discovery table is brought up to date, so selecting this entry again fills in the new
    // address and not the one it first answered with.
    if (idxScope >= 0 && idxScope < kMaxReponsesUDP)
        Copier(recherche.UDPsetup[idxScope].adresseIP, kChampUDP, texte);
    // The new-instrument panel gets the address as well, so the next OK there reads one that
    // passes TestCompatIP.
    for (int b = 0; b < 4; ++b)
        cvi::SetCtrlVal(FenPrinc[PANEL_NOUVEAU], nouv::IP1 + b, int(ip[b]));
    return IPAppareil(p, prog::FERMER, cvi::EVENT_COMMIT);
}

} // namespace ostrana
