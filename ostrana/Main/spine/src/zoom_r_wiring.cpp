// The recorder zoom window in the program.
#include "ostrana/zoom_r_wiring.h"

#include "ostrana/commandes.h"
#include "ostrana/langue.h"
#include "ostrana/panels.h"
#include "ostrana/setup_files.h"
#include "ostrana/zoom_r.h"
#include "platform/cvi_panel.h"

#include <string>

namespace ostrana {

namespace {

void BindZoomRecorder()
{
    RegisterPanelZoomR();
    ZoomREnvironment& e = ZoomREnv();
    e.FenPrinc = FenPrinc;
    e.session = Link.session;
    e.FenetreZoom = &Setup.Fenetres[4].top;
    e.FenetreInfo = &Setup.Fenetres[5].top;
    e.InfosVoies = &Setup.InfosVoies;
    e.NomFichierScope = NomFichierScope;
    e.NomDuScope = NomDuScope;
    e.dossierImages = RepProgramme;
    e.ArretAcquisition = [] { RunStop(Link.session, 1); };
}

int ZoomRecorderButton(int, int, int event, void*, int, int)
{
    if (event == cvi::EVENT_COMMIT) {
        BindZoomRecorder();
        CommandeZoomRecorder();
    }
    return 0;
}

} // namespace

void InstallZoomRecorder(SpineParts& parts)
{
    cvi::BindCtrlCallback("ZoomRecorder", ZoomRecorderButton);
    parts.RetitleZoomR = [] {
        ChangeLanguePanelZoomR();
        ChangeLanguePanelInfo_ZR();
    };
    parts.ClosePanelZoomR = [] { return ClosePanelZoomR(); };
    // Until the recorder panel has its own zoom command, the panel the parts create gets one.
    auto create = parts.CreateControleRecorder;
    parts.CreateControleRecorder = [create] {
        const int p = create ? create() : 0;
        if (p > 0 && !cvi::CtrlExists(p, kRecorderCaptureButton)) {
            cvi::NewCtrl(p, cvi::CtrlKind::Command, kRecorderCaptureButton, Texte(BoutonZoom), 50, 20);
            cvi::InstallCtrlCallback(p, kRecorderCaptureButton, "ZoomRecorder");
        }
        BindZoomRecorder();
        return p;
    };
}

} // namespace ostrana
