// The analyser control panel and window in the program.
#include "ostrana/analyser_wiring.h"

#include "ostrana/config_net.h"
#include "ostrana/controle_analyser.h"
#include "ostrana/langue.h"
#include "ostrana/panels.h"
#include "ostrana/scope_wiring.h"
#include "ostrana/setup_files.h"
#include "ostrana/trace_a.h"
#include "ostrana/wifi.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ostrana {

namespace {

void BindAnalyserParts()
{
    AnalyserPanelParts& p = AnalyserParts();
    p.MajPanel = [](int panel, int rebuild) { MajPanel(panel, rebuild); };
    p.FermerAffichageTrace = [](int mode) { Parts().FermerAffichageTrace(mode); };
    p.CreatePanelNet = [] {
        RegisterPanelNet();
        if (const int net = CreatePanelNet(); net > 0)
            cvi::InstallPopup(net);
    };
    p.Wifi = [] {
        RegisterPanelsWifi();
        CreatePanelWIFI();
    };
    p.ChangementLangue = [](int k) {
        MenuLangue menu;
        menu.menuBar = MenuAnalyser().bar;
        for (int i = 0; i < kNombreLangues; ++i)
            menu.items[i] = MenuAnalyser().langues[i];
        ChangementLangue(k, menu, RepProgramme, RepConfigCourant, [] { MajPanel(FenPrinc[kPanelAnalyser], 1); });
    };
    p.DossierSetup = [] { return std::string(Setup.RepSetup, strnlen(Setup.RepSetup, sizeof Setup.RepSetup)); };
    p.ChoisirDossierSetup = [](const std::string& folder) {
        std::memset(Setup.RepSetup, 0, sizeof Setup.RepSetup);
        std::memcpy(Setup.RepSetup, folder.data(), std::min(folder.size(), sizeof Setup.RepSetup - 1));
    };
}

} // namespace

int OuvrirControleAnalyser()
{
    BindScopeState(false);
    BindAnalyserParts();
    const int panel = CreateControleAnalyser();
    gToolbar = ToolbarAnalyser();
    if (panel > 0 && FenPrinc[kPanelMain] > 0) {
        int width = 0;
        cvi::GetPanelAttribute(panel, cvi::ATTR_WIDTH, width);
        cvi::SetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_WIDTH, width);
    }
    return panel;
}

void RafraichirControleAnalyser()
{
    BindScopeState(false);
    MAJ_controleAnalyser();
}

void InstallAnalyserPanel(SpineParts& parts)
{
    parts.CreateControleAnalyser = [] { return OuvrirControleAnalyser(); };
    parts.MAJ_controleAnalyser = [] { RafraichirControleAnalyser(); };
}

ITraceWindows& InstallAnalyserWindow(ITraceWindows& below, TraceEnvironment& environment)
{
    static AnalyserWindows windows(below);
    RegisterPanelTraceA();
    environment.TacheRefreshTraceA = [] { return TacheRefreshTraceA(); };
    return windows;
}

} // namespace ostrana
