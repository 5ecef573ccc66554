// The recorder's shared state and the hooks of the modules around the recorder window.
#include "ostrana/trace_r.h"

#include "platform/cvi_panel.h"

#include <algorithm>

namespace ostrana {

std::uint32_t ListeDefauts[kMaxDefauts] = {};
std::atomic<int> Recorder_Default_Capture{0};
int ZoomDefaut = 0, CurrentDefault = 0;
int RefCursMinMax = 0, AffichCursMinMax = 0, AffichZCursMinMax = 0;
std::atomic<int> DemarrageAppli{1};

void ResetDefauts() { std::fill(std::begin(ListeDefauts), std::end(ListeDefauts), 0u); }

namespace {

TraceRParts StandIns()
{
    TraceRParts p;
    p.AfficheRepereR = [] {};
    p.ValeurCurseursR = [] {};
    p.AffichageCurseursR = [] {};
    p.MAJListeDefaut = [](int) {};
    p.EffacerDefauts = [] {};
    // Until the shared exit dialog is there: the main window's close, as its close box does.
    p.SortirPanelCallback = [](int) {
        const int* fen = GetTraceREnvironment().FenPrinc;
        if (fen && fen[kWinMain] > 0 && cvi::PanelExists(fen[kWinMain]))
            cvi::CallPanelCallback(fen[kWinMain], cvi::EVENT_CLOSE);
    };
    p.InfosVoie = [](int) { return std::string(); };
    p.Maximised = [](int) { return false; };
    p.BasculerInfosVoies = [] {};
    p.Texte = [](const char*) { return std::string(); };
    return p;
}

TraceREnvironment g_environment;

} // namespace

TraceRParts& GetTraceRParts()
{
    static TraceRParts parts = StandIns();
    return parts;
}

void ResetTraceRParts() { GetTraceRParts() = StandIns(); }

void SetTraceREnvironment(const TraceREnvironment& environment) { g_environment = environment; }
const TraceREnvironment& GetTraceREnvironment() { return g_environment; }

} // namespace ostrana
