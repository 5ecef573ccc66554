// The network and Wi-Fi panels' host (ostrana/Reseau's `Hote()`) pointed at the program: its
// link, panel table and `Setup`, the selection panel, the live display, the control panel's
// refresh, the shut-down and the message panel.
#include "ostrana/hote_wiring.h"

#include "ostrana/config_net.h"
#include "ostrana/panels.h"
#include "ostrana/setup_files.h"
#include "ostrana/startup.h"
#include "ostrana/trace_state.h"
#include "platform/cvi_panel.h"

#include <string>

namespace ostrana {

void InstallerHote(CSelection& selection)
{
    HoteSurSelection(selection);
    HotePanneaux& h = Hote();
    h.link = &Link;
    h.FenPrinc = FenPrinc;
    h.AdresseMAC = Setup.AdresseMAC;
    h.OctetsIP = Setup.OctetsIP;
    h.Modele = Setup.Modele;
    h.TacheTraceActivee = &TacheTraceActivee;
    // The spine's parts at the time of the call (the mode's own display and panel).
    h.FermerAffichageTrace = [](int mode) { Parts().FermerAffichageTrace(mode); };
    h.LancerAffichageTrace = [](int mode) { Parts().LancerAffichageTrace(mode); };
    h.MAJ_controleScope = [] { Parts().MAJ_controleScope(); };
    h.ToutFermer = [](int wifi) { ToutFermer(wifi); };
    h.AfficherMessage = [](const std::string& title, const std::string& text) {
        const int parent = FenPrinc[kPanelMain] > 0 ? FenPrinc[kPanelMain] : cvi::GetActivePanel();
        AfficherMessage(parent, title, text);
    };
    h.EffacerMessage = [] { EffacerMessage(); };
}

} // namespace ostrana
