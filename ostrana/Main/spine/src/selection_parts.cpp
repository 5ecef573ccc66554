/*
 * Puts the instrument selection panel into the program by filling the hooks it works through and
 * replacing four entries of Parts(). The hooks carry a choice from the panel to the program's
 * set-up reading, saving and main window; the replaced entries let the start-up code open the
 * panel and drive its list and button. InstallerSelection has to run before OstranaMain opens the
 * selection, or the entry made by StandIns answers instead. Names cross between both sides as
 * copies in fixed buffers.
 */
#include "ostrana/aide.h"
#include "ostrana/hote_wiring.h"
#include "ostrana/panels.h"
#include "ostrana/prog_aveugle.h"
#include "ostrana/reseau.h"
#include "ostrana/selection.h"
#include "ostrana/setup_files.h"
#include "ostrana/startup.h"
#include "ostrana/trace_files.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ostrana {

namespace {

// Built on the first call and kept until the program ends, so the hooks below may hold a reference
// to it.
CSelection& Selection()
{
    static CSelection selection(Link);
    return selection;
}

void Copy(char (&target)[kPathSize], const char* text)
{
    const std::size_t n = strnlen(text, kPathSize - 1);
    std::memcpy(target, text, n);
    target[n] = '\0';
}

} // namespace

void InstallerSelection()
{
    CSelection& s = Selection();
    s.setup = reinterpret_cast<unsigned char*>(&Setup);
    s.FenPrinc = FenPrinc;
    s.Enregistrer();
    SelectionHooks& h = s.hooks;
    h.LireSetupAveugle = [&s](const std::string& path, int defaultsOnly) {
        Copy(NomFichierScope, s.NomFichierScope);
        Copy(FichierConfigCourant, s.FichierConfigCourant);
        return LireSetupAveugle(path, defaultsOnly);
    };
    h.SauverSetupAveugle = [](const std::string& path) { return SauverSetupAveugle(path); };
    h.Connecte = [] { BindConnectedState(); };
    h.ListeFichierScope = [](ViSession session, std::vector<std::string>& names) {
        char list[10][kFileNameEntry] = {};
        int count = 10;
        if (ListeFichierScope(session, count, list) < 0)
            count = 0;
        // The second bound keeps the loop inside the ten rows should the count come back larger.
        for (int i = 0; i < count && i < 10; ++i)
            names.emplace_back(list[i]);
        return int(names.size());
    };
    h.RapatriementFichiers = [](const std::vector<std::string>& names) {
        char list[10][300] = {};
        const int count = int(std::min<std::size_t>(names.size(), 10));
        // Twelve names give ten copies. At most 299 characters go into a zeroed row of 300, so the
        // last byte stays the terminator.
        for (int i = 0; i < count; ++i)
            std::strncpy(list[i], names[std::size_t(i)].c_str(), 299);
        RapatriementFichiers(count, list);
    };
    h.AfficherMessage = [](int panel, const std::string& title, const std::string& text) {
        AfficherMessage(panel, title, text);
    };
    h.EffacerMessage = [] { EffacerMessage(); };
    // The help document in the desktop's viewer ("Help" or "help" alike); a missing one, or no
    // viewer, is said in a message.
    h.OuvrirDocument = [](const std::string& path) { OuvrirDocumentAide(path); };
    h.FenetrePrincipale = [&s](int failed) {
        Copy(NomDuScope, s.NomDuScope);
        OuvrirFenetrePrincipale(failed);
    };

    SpineParts& p = Parts();
    // The values are taken at each opening, not at installation, because OstranaMain opens
    // rSession and loads the settings later.
    p.AffichePanelCom = [&s] {
        s.recherche.rSession = rSession;
        s.recherche.reglages = LireReglagesReseau(LinkSettingsPath());
        InstallerPing(s.recherche.reglages);
        s.dossierDonnees = RepConfigCourant;
        s.dossierProgramme = RepProgramme;
        Copy(s.NomFichierScope, NomFichierScope);
        s.PremConnect = PremConnect;
        // The first-run mark set by ChargeConfig is handed over once; a second opening gets 0.
        PremConnect = 0;
        s.AffichePanelCom();
    };
    p.ListeAppareils = [] {
        std::vector<std::string> names;
        const int panel = FenPrinc[PANEL_SELECTION];
        int n = 0;
        cvi::GetNumListItems(panel, sel::LISTE, n);
        for (int i = 0; i < n; ++i) {
            std::string label;
            cvi::GetLabelFromIndex(panel, sel::LISTE, i, label);
            names.push_back(label);
        }
        return names;
    };
    p.SelectionneAppareil = [](int index) {
        const int panel = FenPrinc[PANEL_SELECTION];
        // The callback runs only when the list accepted the index, so a refused one does not act
        // on the former selection.
        if (cvi::SetCtrlIndex(panel, sel::LISTE, index) == 0)
            cvi::CallCtrlCallback(panel, sel::LISTE, cvi::EVENT_VAL_CHANGED);
    };
    p.ConnecterAppareil = [] {
        const int panel = FenPrinc[PANEL_SELECTION];
        if (panel > 0)
            cvi::CallCtrlCallback(panel, sel::CONNECTER, cvi::EVENT_COMMIT);
    };
    // The network and Wi-Fi panels work on the same program.
    InstallerHote(s);
}

} // namespace ostrana
