// Choosing the instrument: the selection panel (panel 2: the known instruments with a preview
// and live indicators, connect, delete, quit), the new-instrument panel (panel 23: what the
// discovery found, a name, an address for a network instrument) and the IP programming panel
// (panel 26). Their callbacks are bound by name ("SelectionAppareil", "NouveauAppareil",
// "IPAppareil") and run on the panel model, so tests replay them headless.
//
// The per-instrument files ("<name>.ini" and "<name>.ini.CFG") lie in the data folder. What
// belongs to the program's start-up (reading and writing those files, the main window, the
// message panel, the instrument's file list and download) comes in through CSelection::hooks.
#pragma once
#include "ostrana/reseau.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ostrana {

inline constexpr int PANEL_SELECTION = 2;
inline constexpr int PANEL_NOUVEAU = 23;
inline constexpr int PANEL_IP = 26;

// Controls of the selection panel.
namespace sel {
inline constexpr int CONNECTER = 2, QUITTER = 3, NOM = 4, LISTE = 5, LIAISON = 6, NOUVEAU = 7, SUPPRIMER = 8,
                     SERIE = 9, GROUPE_RESEAU = 11, IP1 = 12, IP2 = 13, IP3 = 14, IP4 = 15, MAC = 16,
                     VOYANT_RESEAU = 17, VOYANT_USB = 18, VOYANT_WIFI = 22, MINUTERIE = 23, LIBELLE_LISTE = 24;
}
// Controls of the new-instrument panel.
namespace nouv {
inline constexpr int OK = 2, ANNULER = 3, NOM = 4, RECHERCHER = 5, AIDE = 6, LISTE_USB = 7, LISTE_RESEAU = 8,
                     GROUPE_IP = 9, IP1 = 10, IP2 = 11, IP3 = 12, IP4 = 13, PROG_IP = 14, ADRESSE_PC = 15;
}
// Controls of the IP programming panel.
namespace prog {
inline constexpr int IP1 = 2, IP2 = 3, IP3 = 4, IP4 = 5, ENVOYER = 6, FERMER = 7, TEXTE = 8, GROUPE = 9,
                     ADRESSE_PC = 10;
}
// A double click on a list (the view's event number for it).
inline constexpr int kEvenementDoubleClic = 20;
// Seconds between two refreshes of the selection panel's indicators.
inline constexpr double kIntervalleVoyants = 1.0;

// The fields of `Setup` (1712 bytes, the ".ini" record) the selection reads and writes.
struct ChampsSetup {
    static constexpr int kTaille = 1712;
    static constexpr int Modele = 0, NumeroSerie = 20, AdresseMAC = 40, OctetsIP = 58, LiaisonUSB = 1568,
                         VersionLogiciel = 1576;
};

struct SelectionHooks {
    // Reads "<name>.ini" (and its ".CFG") into Setup and `data`; with the flag only defaults.
    std::function<int(const std::string& path, int defaultsOnly)> LireSetupAveugle;
    // Writes "<name>.ini" and its ".CFG"; false when the ".ini" could not be written (the
    // save has said so).
    std::function<bool(const std::string& path)> SauverSetupAveugle;
    // The instrument's pending files (at most 10 names) and their download.
    std::function<int(ViSession s, std::vector<std::string>& names)> ListeFichierScope;
    std::function<void(const std::vector<std::string>& names)> RapatriementFichiers;
    // The message panel over a panel, and its removal.
    std::function<void(int panel, const std::string& title, const std::string& text)> AfficherMessage;
    std::function<void()> EffacerMessage;
    // Right after the link opened: what works on the session is pointed at it.
    std::function<void()> Connecte;
    // Loads and shows the main window of the instrument's mode; the self-test code comes with.
    std::function<void(int autotest)> FenetrePrincipale;
    // Opens a document in the PC's default viewer.
    std::function<void(const std::string& path)> OuvrirDocument;
};

class CSelection {
public:
    explicit CSelection(InstrumentLink& link);
    ~CSelection();
    CSelection(const CSelection&) = delete;
    CSelection& operator=(const CSelection&) = delete;

    // Binds the three callbacks and the panels' builders in the panel model.
    void Enregistrer();
    // Loads and shows the selection panel and fills its list.
    void AffichePanelCom();
    int SelectionAppareil(int panel, int control, int event);
    int NouveauAppareil(int panel, int control, int event);
    int IPAppareil(int panel, int control, int event);

    // Texts of the current language on the panels.
    static void ChangeLanguePanelComm(int panel);
    static void ChangeLanguePanelNouveau(int panel);
    static void ChangeLanguePanelProg(int panel);

    // The "<data folder>/<name>.ini" path.
    std::string CheminIni(const std::string& nom) const;

    InstrumentLink& link;
    CRecherche recherche;
    std::string dossierDonnees;    // where the ".ini" files are
    std::string dossierProgramme;  // where the help documents are
    // `Setup` as bytes (kTaille); by default a record of the panel's own.
    unsigned char* setup = nullptr;
    char NomFichierScope[300] = "";
    char FichierConfigCourant[300] = "";
    char NomDuScope[300] = "";
    int NewConnect = 0;
    int PremConnect = 0;
    int typeCom = 1;
    int idxScope = 0;
    AdressesPC tIP_PC;
    // Panel handles by panel number (the program's FenPrinc; by default an array of its own).
    int* FenPrinc = m_fenPrinc;
    SelectionHooks hooks;

private:
    void ChangementListe();
    void Connecter();
    void NouvelInstrument();
    void OkNouveau();
    void AnnulerNouveau();
    void ProgrammationIP();
    void RemplirListes();
    void FocusListe(int control);
    void AfficherVoyants();
    InstrumentChoisi Choisi() const;
    void Message(const Texts5& title, const Texts5& text);
    void GroupeReseau(bool dimmed);

    std::string SetupTexte(int offset, int size) const;
    void SetupEcrireTexte(int offset, int size, const std::string& text);
    std::int32_t LiaisonUSB() const;
    void SetLiaisonUSB(std::int32_t v);
    double VersionLogiciel() const;
    void SetVersionLogiciel(double v);

    alignas(8) unsigned char m_setupPropre[ChampsSetup::kTaille] = {};
    int m_fenPrinc[50] = {};
};

} // namespace ostrana
