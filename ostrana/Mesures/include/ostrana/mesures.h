// The automatic measurements: the instrument's 284-byte measurement block (`ValMesures`),
// the floating panel 19 that shows its 19 texts in the reference channel's colour, its
// opening and closing with the instrument's measurement sending, and the re-selection of
// the reference channel when the instrument reports another one.
//
// The panel functions run on the user-interface thread. LectureMesuresAutomatiques runs on
// the refresh threads with DialCom and the trace model lock held by the caller.
#pragma once
#include "ostrana/trace.h"
#include "ostrana/trace_state.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace ostrana {

inline constexpr int kPanelMesures = 19;
inline constexpr int kNombreMesures = 19;
inline constexpr int kBlocMesuresOctets = 284;
inline constexpr std::uint16_t kPasDeReference = 4;

// Offset and size of each text of the block, in the order the panel shows them.
struct ChampMesure {
    int offset;
    int taille;
};
extern const ChampMesure ChampsMesures[kNombreMesures];

struct BlocMesures {
    std::uint16_t VoieRef = kPasDeReference;  // host order; 0-3 CH1-CH4, 4 none
    // Each text as read within its field: terminated at the field's last byte at the latest.
    char Textes[kNombreMesures][15] = {};
};
// The last block taken (refresh thread and user-interface thread, under the trace model lock).
BlocMesures& ValMesures();

// The panel is open.
extern std::atomic<int> MesuresAutoAffichees;

// Controls of panel 19: the labels 1-19 and the values 20-38, in the block's order.
inline constexpr int kMesLabel = 1;
inline constexpr int kMesValeur = 20;

// Key code of Ctrl+C.
inline constexpr int kToucheCtrlC = 262211;

// What the panel reaches outside this module; the program fills them.
struct MesuresHooks {
    // Top and left of the panel in Setup (`Fenetres`[6]).
    std::function<void(int& top, int& left)> LirePosition;
    std::function<void(int top, int left)> GarderPosition;
    // Clears the check mark of the measurement item in the scope and recorder menu bars.
    std::function<void()> DecocherMenus;
};
MesuresHooks& MesuresParts();
void ResetMesuresParts();

void RAZ_ValMesures();
int CreatePanelMeas();
int ClosePanelMeas();
int ClosePanelMeasCallback(int panel, int event, void* data, int eventData1, int eventData2);
int MAJ_panelMeas();
void SelectionCouleurMesures(int reference);
// Takes a received block (nullptr: no block came); sends the set-up's reference channel
// again when the block reports another one, on the link the caller holds.
void LectureMesuresAutomatiques(const std::uint8_t* block);
void ChangeLanguePanelMeas(int panel, int reference);
// Registers panel 19 and its callback, and the scope panel's title hook.
void InstallMesures();

// The trace windows with the measurement panel of this module; every other call goes to
// the windows given.
class MesuresWindows : public ITraceWindows {
public:
    explicit MesuresWindows(ITraceWindows& others) : m_others(others) {}

    bool MesuresAutoAffichees() override { return ostrana::MesuresAutoAffichees.load() != 0; }
    void CreatePanelMeas() override { ostrana::CreatePanelMeas(); }
    void ClosePanelMeas() override { ostrana::ClosePanelMeas(); }
    void LectureMesuresAutomatiques(const std::uint8_t* block) override { ostrana::LectureMesuresAutomatiques(block); }

    void CreatePanelTrace() override { m_others.CreatePanelTrace(); }
    void CreatePanelTraceR() override { m_others.CreatePanelTraceR(); }
    void CreatePanelTraceA() override { m_others.CreatePanelTraceA(); }
    bool PanelOpen(int panel) override { return m_others.PanelOpen(panel); }
    PanelRect PanelGeometry(int panel) override { return m_others.PanelGeometry(panel); }
    void DiscardPanel(int panel) override { m_others.DiscardPanel(panel); }
    void SetPanelHeight(int panel, int height) override { m_others.SetPanelHeight(panel, height); }
    bool AfficheTraceXY() override { return m_others.AfficheTraceXY(); }
    void CreatePanelTraceXY() override { m_others.CreatePanelTraceXY(); }
    void ClosePanelTraceXY() override { m_others.ClosePanelTraceXY(); }
    bool AfficheTraceFFT() override { return m_others.AfficheTraceFFT(); }
    void CreatePanelTraceFFT() override { m_others.CreatePanelTraceFFT(); }
    void ClosePanelTraceFFT() override { m_others.ClosePanelTraceFFT(); }
    void ControleScope(int panel, int control, int event) override { m_others.ControleScope(panel, control, event); }
    void SetCtrlVal(int panel, int control, int value) override { m_others.SetCtrlVal(panel, control, value); }
    int GetCtrlVal(int panel, int control) override { return m_others.GetCtrlVal(panel, control); }
    void SetCtrlText(int panel, int control, const std::string& text) override { m_others.SetCtrlText(panel, control, text); }
    void SetCtrlVisible(int panel, int control, bool visible) override { m_others.SetCtrlVisible(panel, control, visible); }
    void AfficherMessage(int parent, const std::string& title, const std::string& text) override
    {
        m_others.AfficherMessage(parent, title, text);
    }
    void EffacerMessage() override { m_others.EffacerMessage(); }
    void PositionTrigger() override { m_others.PositionTrigger(); }
    void AfficheRepere() override { m_others.AfficheRepere(); }
    void AfficheRepereXY() override { m_others.AfficheRepereXY(); }
    void AfficheRepereFFT() override { m_others.AfficheRepereFFT(); }
    void ValeurCurseurs() override { m_others.ValeurCurseurs(); }
    void ValeurCurseursXY() override { m_others.ValeurCurseursXY(); }
    void AffichageReference() override { m_others.AffichageReference(); }
    void TraceCourbes(int modeTrame, int previousMode, int nbPointsTrame) override
    {
        m_others.TraceCourbes(modeTrame, previousMode, nbPointsTrame);
    }

private:
    ITraceWindows& m_others;
};

} // namespace ostrana
