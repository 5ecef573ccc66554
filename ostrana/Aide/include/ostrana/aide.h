// Help and leaving, shared by the three modes: the help file and the maker's web pages in the
// desktop's default programs, the about panel's identification and links, the shortcut-help
// panel (panel 1) and the main window's panel callback with its exit question.
//
// The recorder and analyser modes use these as the scope mode does: their Help items call
// OuvrirAide, their Exit items SortirPanelCallback with the close event, their toolbars'
// "Shortcut Keys" button AstuceClavier.
#pragma once
#include "ostrana/langue_textes.h"
#include "platform/visa.h"

#include <functional>
#include <string>

namespace ostrana {

// --- opening documents and web pages ---------------------------------------------------
// Opens a URL (a "file://" URL for a document) in the desktop's default program. The
// default is QDesktopServices; tests put a recorder in place. false when nothing opened.
using OuvreurUrl = std::function<bool(const std::string& url)>;
// nullptr (or an empty function) puts the default back; returns the previous opener.
OuvreurUrl SetOuvreurUrl(OuvreurUrl opener);
bool OuvrirUrl(const std::string& url);

// The maker's pages: settings of ~/.config/Ostrana/ostrana.ini, [Web] HomePage and
// SupportSite (the site that serves "SUPPORT/support.asp").
inline constexpr const char* kPageAccueilDefaut = "http://www.example.com/";
inline constexpr const char* kSiteSupportDefaut = "http://www.example.com/";
struct AdressesWeb {
    std::string accueil = kPageAccueilDefaut;
    std::string support = kSiteSupportDefaut;
};
AdressesWeb LireAdressesWeb(const std::string& iniPath);
// The support page for a language: "txtLangue" is "uk" in English, "fr" in every other.
std::string UrlSupport(const std::string& site, int langue);

// The messages of a help document that is missing or that nothing can show (the path follows).
inline constexpr Texts5 MsgAideIntrouvable = {
    "The help document cannot be found: ", "Le document d'aide est introuvable : ",
    "Das Hilfedokument wurde nicht gefunden: ", "No se encuentra el documento de ayuda: ",
    "Il documento della guida non si trova: "};
inline constexpr Texts5 MsgAucunLecteurAide = {
    "No program to show the help document is available: ", "Aucun programme ne peut afficher le document d'aide : ",
    "Kein Programm kann das Hilfedokument anzeigen: ", "Ningún programa puede mostrar el documento de ayuda: ",
    "Nessun programma può mostrare il documento della guida: "};

// Opens a help document in the desktop's viewer: the file whatever the case of its folders'
// and its own name. When it is missing, or nothing can show it, a message says so. false then.
bool OuvrirDocumentAide(const std::string& path);

// The help: "<folder>/Ostrana.pdf" (the language's copy in the data folder) in the default
// viewer, as OuvrirDocumentAide opens it.
bool OuvrirAide(const std::string& folder);

// --- about panel -------------------------------------------------------------------------
// Waits of the links (seconds on cvi::Delay's clock).
inline constexpr double kAttenteLienWeb = 2.0;
inline constexpr int kCouleurLienVisite = 0x800080;
// The about panel's controls that MajPanelAPropos and Presentation use.
struct PanelAPropos {
    int panel = 0;
    int identification = 0;  // text control of the instrument's identification
    int lienAccueil = 0;     // first link: the maker's home page
    int lienSupport = 0;     // second link: the support page
};
// Asks the instrument "*IDN?" under DialCom and shows the answer without its line end;
// an empty answer leaves the text as it is.
void MajPanelAPropos(ViSession session, const PanelAPropos& about);
// The about panel's control callback (a left click, or a button's press): a link is painted purple and opens
// its page, then a 2 s wait; any other control removes the popup.
int Presentation(int panel, int control, int event, void* data, int eventData1, int eventData2);
// What Presentation reads: the panel's links, the settings file and the language.
struct EtatAPropos {
    PanelAPropos about;
    std::string iniPath;  // empty: the link settings' path
    double attente = kAttenteLienWeb;
};
EtatAPropos& APropos();

// --- the shortcut-help panel and the main window ---------------------------------------------
inline constexpr int kPanelAstuceNumero = 1;
inline constexpr int kCtrlAstuceTexte = 2;

// What the help panel and the exit question use of the program; the program fills it.
struct AideParts {
    int* FenPrinc = nullptr;                   // 50 handles by panel number (1, 4, 7, 32)
    std::function<ViSession()> Session;        // the open command session, 0 for none
    std::function<int()> OptionIP;             // started with "-ip"
    std::function<void(int wifi)> ToutFermer;  // closes everything (ostrana/Main)
    std::function<void()> AffichePanelCom;     // the instrument selection panel again
    std::function<void(int key)> ToucheTrace;  // a key for the scope trace window
    std::function<void()> APropos;             // the about panel (panel 25), as a popup
};
AideParts& Aide();
// Stand-ins that do nothing, and a table of this module's own.
void ResetAide();

// Help > About... of every mode: the about panel through Aide().APropos.
void OuvrirAPropos();

// The toolbar's "Shortcut Keys" button (commit): closes an open help panel, else opens it
// with its texts and gives the focus back to the scope control panel.
int AstuceClavier(int panel, int control, int event, void* data, int eventData1, int eventData2);
// Closes an open help panel and opens it again in the current language (the rebuilds).
void RouvrirAstuce();
// Panel callback of the help panel: keys go to the trace window, the close event discards it.
int PanelAstuce(int panel, int event, void* data, int eventData1, int eventData2);

// The main window's panel callback in every mode: Ctrl+C copies it to the clipboard; the
// close event asks Exit / Cancel / New connection (no New connection after "-ip"), first
// the delayed-start warning in recorder mode while a programmed start is still ahead.
int SortirPanelCallback(int panel, int event, void* data, int eventData1, int eventData2);

// Registers panel 1 and binds "AstuceClavier", "PanelAstuce", "SortirPanelCallback" and
// "Presentation". Idempotent.
void RegisterAide();

} // namespace ostrana
