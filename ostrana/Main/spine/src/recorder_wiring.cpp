// The recorder control panel and the recorder window as the program's mode 1, on the
// program's own link, panel table and settings.
#include "ostrana/recorder_wiring.h"

#include "ostrana/controle_recorder.h"
#include "ostrana/panels.h"
#include "ostrana/scope_wiring.h"
#include "ostrana/setup_files.h"
#include "ostrana/trace.h"
#include "ostrana/trace_r.h"
#include "platform/ansi.h"
#include "platform/cvi_panel.h"

namespace ostrana {

namespace {

void BindRecorderState()
{
    RecorderPanelState& r = RecorderState();
    r.RepRecorder = plat::FieldText(Setup.RepRecorder);
    r.RepSetup = plat::FieldText(Setup.RepSetup);
    r.NomDuScope = plat::FieldText(NomDuScope);
    RecorderPanelParts& p = RecorderParts();
    p.MajPanel = [](int panel, int rebuild) { MajPanel(panel, rebuild); };
    p.FermerAffichageTrace = [](int mode) { Parts().FermerAffichageTrace(mode); };
}

// The folders the panel's dialogs chose go back to the settings.
void KeepFolders()
{
    const RecorderPanelState& r = RecorderState();
    plat::CopyToField(Setup.RepRecorder, r.RepRecorder);
    plat::CopyToField(Setup.RepSetup, r.RepSetup);
}

int OuvrirControleRecorder()
{
    BindScopeState(true);
    BindRecorderState();
    const int panel = CreateControleRecorder();
    gToolbar = ScopeState().gToolbar;
    if (panel > 0 && FenPrinc[kPanelMain] > 0) {
        int width = 0;
        cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, width);
        cvi::SetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_WIDTH, width);
    }
    return panel;
}

} // namespace

void BindRecorderDisplay(TraceEnvironment& environment)
{
    TraceREnvironment r;
    r.FenPrinc = FenPrinc;
    r.InfosVoies = &Setup.InfosVoies;
    r.Appareil2Voies = &Link.Appareil2Voies;
    r.NomFichierScope = NomFichierScope;
    SetTraceREnvironment(r);
    TraceRParts& parts = GetTraceRParts();
    parts.InfosVoie = [](int channel) {
        const int panel = FenPrinc[kPanelRecorder];
        return panel > 0 ? GetInfosVoie(panel, channel) : std::string();
    };
    parts.BasculerInfosVoies = [] {
        const RecorderMenus& m = RecorderState().menus;
        if (m.infosVoies > 0)
            GestionMenuRecAffichage(RecorderState().CtrlRMenuBar, m.infosVoies, nullptr, FenPrinc[kPanelRecorder]);
        Setup.InfosVoies = ScopeState().InfosVoies;
    };
    RegisterPanelTraceR();
    environment.TacheRefreshTraceR = [] { return TacheRefreshTraceR(); };
}

void InstallRecorderPanel(SpineParts& parts)
{
    parts.CreateControleRecorder = [] { return OuvrirControleRecorder(); };
    parts.MAJ_controleRecorder = [] {
        BindScopeState(false);
        BindRecorderState();
        MAJ_controleRecorder();
        KeepFolders();
    };
    parts.MajPanelTraceR = [] { MajPanelTraceR(); };
}

} // namespace ostrana
