// The delayed-start panel for the recorder's Trigger menu and button (a unit of its own: the
// panel's control names are its module's).
#include "ostrana/delay_start.h"
#include "ostrana/recorder_wiring.h"
#include "platform/cvi_panel.h"

namespace ostrana {

void OuvrirDepartDiffere(ViSession session, int* fenPrinc, std::function<void()> majControleRecorder)
{
    static const bool registered = (RegisterDelayStart(), true);
    (void)registered;
    DelayStartParts& h = DelayStartHooks();
    h.session = session;
    h.FenPrinc = fenPrinc;
    h.MAJ_controleRecorder = std::move(majControleRecorder);
    const int panel = CreatePanelDelayStart();
    if (panel > 0) {
        cvi::PlacePanelBesideShown(panel);
        cvi::InstallPopup(panel);
    }
}

} // namespace ostrana
