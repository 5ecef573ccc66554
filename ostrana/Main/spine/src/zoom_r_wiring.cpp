// The recorder zoom window in the program: its places in Setup, the link, the instrument's
// names and the image folder; the recorder panel's capture and menus reach it through their
// parts, the spine's close and relabel hooks through its own.
#include "ostrana/zoom_r_wiring.h"

#include "ostrana/controle_recorder.h"
#include "ostrana/controle_scope.h"
#include "ostrana/panels.h"
#include "ostrana/setup_files.h"
#include "ostrana/zoom_r.h"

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
    // The recorder Display menu's channel-information item (a maximised window switches it on).
    e.GestionMenuAffichage = [](int) {
        const RecorderMenus& m = RecorderState().menus;
        if (m.infosVoies > 0)
            GestionMenuRecAffichage(RecorderState().CtrlRMenuBar, m.infosVoies, nullptr, FenPrinc[kPanelRecorder]);
        Setup.InfosVoies = ScopeState().InfosVoies;
    };
    RecorderPanelParts& p = RecorderParts();
    p.LectureSignauxZoomR = [] {
        ZoomREnv().session = Link.session;
        return LectureSignauxZoomR();
    };
    p.ZoomROuvert = [] { return PanelZoomR() != 0; };
    p.CreatePanelZoomR = [] { CreatePanelZoomR(); };
    p.ReloadPanelZoomR = [] { ReloadPanelZoomR(); };
    p.AffichageCurseursZR = [] { AffichageCurseursZR(); };
    p.ValeurCurseursZR = [] { ValeurCurseursZR(); };
    p.AffichInfosVoiesZR = [] { AffichInfosVoiesZR(); };
}

} // namespace

void InstallZoomRecorder(SpineParts& parts)
{
    parts.RetitleZoomR = [] {
        ChangeLanguePanelZoomR();
        ChangeLanguePanelInfo_ZR();
    };
    parts.ClosePanelZoomR = [] { return ClosePanelZoomR(); };
    // The recorder panel, once built, reaches the window through its parts.
    auto create = parts.CreateControleRecorder;
    parts.CreateControleRecorder = [create] {
        const int p = create ? create() : 0;
        BindZoomRecorder();
        return p;
    };
}

} // namespace ostrana
