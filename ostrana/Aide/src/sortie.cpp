// The shortcut-help panel and the main window's panel callback (copy, exit question).
#include "ostrana/aide.h"

#include "ostrana/calendar.h"
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_view.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrana {

namespace {

constexpr int kPanelMain = 4, kPanelScope = 7;
constexpr int kModeRecorder = 1;

int g_fenPropre[50] = {};

// Looked up at each call rather than kept, because the program may set FenPrinc after this module
// has been used. Until then the module's own table of 50 zeros stands in, and every panel in it
// reads as not open.
int* Fen()
{
    return Aide().FenPrinc ? Aide().FenPrinc : g_fenPropre;
}

void BuildAstuce(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 300);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 420);
    cvi::NewCtrl(p, cvi::CtrlKind::TextBox, kCtrlAstuceTexte, "", 10, 10);
    cvi::SetCtrlAttribute(p, kCtrlAstuceTexte, cvi::ATTR_WIDTH, 400);
    cvi::SetCtrlAttribute(p, kCtrlAstuceTexte, cvi::ATTR_HEIGHT, 280);
    cvi::SetCtrlAttribute(p, kCtrlAstuceTexte, cvi::ATTR_INDICATOR, 1);
    cvi::InstallPanelCallback(p, "PanelAstuce");
}

// Loads the panel, fills in its texts in the current language, places it, shows it and only then
// hands the focus over. When loading fails the table is left as it was.
void OuvrirAstuce()
{
    int* fen = Fen();
    const int p = cvi::LoadPanel(0, kPanelAstuceNumero);
    if (p <= 0)
        return;
    // This handle is the module's only record that the help panel is open; AstuceClavier and
    // RouvrirAstuce test it, and PanelAstuce clears it.
    fen[kPanelAstuceNumero] = p;
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string(Texte(Raccourci)));
    cvi::SetCtrlVal(p, kCtrlAstuceTexte, std::string(Texte(RaccourciClavier1)) + Texte(RaccourciClavier2));
    // Beside the main window, else at the screen's right edge under it or at its top: the scope
    // panel takes the input back, and a help panel under it would seem not to open.
    std::vector<cvi::PanelPlace> places;
    int screenHeight = 0, screenWidth = 0;
    cvi::GetMonitorSize(0, screenHeight, screenWidth);
    if (const int main = fen[kPanelMain]; main > 0) {
        int top = 0, left = 0, height = 0, width = 0;
        cvi::GetPanelAttribute(main, cvi::ATTR_TOP, top);
        cvi::GetPanelAttribute(main, cvi::ATTR_LEFT, left);
        cvi::GetPanelAttribute(main, cvi::ATTR_HEIGHT, height);
        cvi::GetPanelAttribute(main, cvi::ATTR_WIDTH, width);
        // With the main window at top 100, left 100, height 200 and width 300, this place is top
        // 100, left 400 plus two borders and 6 pixels. The next one is top 300 plus a border, a
        // title bar and 6.
        places.push_back({top, left + width + 2 * cvi::kFrameBorder + 6});
        places.push_back({top + height + cvi::kFrameBorder + cvi::kFrameTitleBar + 6, screenWidth});
    }
    places.push_back({cvi::kFrameTitleBar, screenWidth});
    places.push_back({screenHeight, screenWidth});
    cvi::PlacePanelBesideShown(p, fen[kPanelMain], places);
    cvi::DisplayPanel(p);
    if (fen[kPanelScope] > 0)
        cvi::SetActivePanel(fen[kPanelScope]);
}

// The delayed-start warning: false when the person chose to stay.
bool DepartDiffereAccepte(ViSession session)
{
    // There is nothing to warn about without a session, outside recorder mode or with no
    // programmed start, so the exit goes on without asking the instrument.
    if (!session || data[ModeAppareil] != kModeRecorder || !data[DepartDiffere])
        return true;
    // The hold lasts until the function returns, so it covers the clock reading, the comparison
    // and the question.
    DialComHold hold;
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
    // An instrument whose clock cannot be read does not keep the person from leaving.
    if (LectureDateHeureScope(session, year, month, day, hours, minutes, seconds) < 0)
        return true;
    std::uint32_t now = 0;
    ConversionDate01011970(now, year, month, day, hours, minutes, seconds);
    // Both times are in seconds since 1970: with a start at 86460, a clock at 86400 leads to the
    // question, while 86460 or later does not. The flag is tested again because it may have
    // changed before the hold was obtained.
    if (!data[DepartDiffere] || now >= data[HeureDepartDiffere])
        return true;
    const int answer = cvi::GenericMessagePopup(Texte(MsgAttention), Texte(MsgDeclenchementDiffereRecorder),
                                                {Texte(MsgOui), Texte(MsgNon)}, 1, 2);
    // Only the second button, No, stops the exit.
    return answer != 2;
}

} // namespace

AideParts& Aide()
{
    static AideParts parts;
    return parts;
}

// The callbacks become functions that do nothing rather than empty ones. With no session and no
// "-ip", closing the main window then goes straight to the three-button question.
void ResetAide()
{
    AideParts& p = Aide();
    p.FenPrinc = nullptr;
    p.Session = [] { return ViSession(0); };
    p.OptionIP = [] { return 0; };
    p.ToutFermer = [](int) {};
    p.AffichePanelCom = [] {};
    p.ToucheTrace = [](int) {};
    p.APropos = [] {};
    for (int& h : g_fenPropre)
        h = 0;
}

void OuvrirAPropos()
{
    if (Aide().APropos)
        Aide().APropos();
}

int AstuceClavier(int, int, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    int* fen = Fen();
    // Closes through the panel's own callback, so the button and the window's close event share
    // one path.
    if (fen[kPanelAstuceNumero] > 0)
        PanelAstuce(fen[kPanelAstuceNumero], cvi::EVENT_CLOSE, nullptr, 0, 0);
    else
        OuvrirAstuce();
    return 0;
}

// The texts are set only while opening, so a change of language needs a new panel. The opening is
// unconditional: with no help panel open, this call shows one.
void RouvrirAstuce()
{
    int* fen = Fen();
    if (fen[kPanelAstuceNumero] > 0)
        PanelAstuce(fen[kPanelAstuceNumero], cvi::EVENT_CLOSE, nullptr, 0, 0);
    OuvrirAstuce();
}

int PanelAstuce(int panel, int event, void*, int eventData1, int)
{
    int* fen = Fen();
    if (event == cvi::EVENT_KEYPRESS) {
        if (Aide().ToucheTrace)
            Aide().ToucheTrace(eventData1);
    } else if (event == cvi::EVENT_CLOSE) {
        cvi::HidePanel(panel);
        cvi::DiscardPanel(panel);
        // Without this zero the next press of the button would try to close a discarded panel
        // instead of opening a new one.
        fen[kPanelAstuceNumero] = 0;
    }
    return 0;
}

int SortirPanelCallback(int panel, int event, void*, int eventData1, int)
{
    AideParts& parts = Aide();
    if (event == cvi::EVENT_KEYPRESS) {
        if (eventData1 == (cvi::KEY_CTRL | 'C')) {
            // The key may arrive from another panel that uses this callback; the main window is
            // copied whenever its handle is known, else the panel that got the key.
            const int main = Fen()[kPanelMain] > 0 ? Fen()[kPanelMain] : panel;
            cvi::ClipboardPutPanelImage(main);
        }
        return 0;
    }
    if (event != cvi::EVENT_CLOSE)
        return 0;
    const ViSession session = parts.Session ? parts.Session() : 0;
    // The warning comes first, and staying there skips the exit question altogether.
    if (!DepartDiffereAccepte(session))
        return 0;
    const bool ip = parts.OptionIP && parts.OptionIP() != 0;
    // Answers follow the order of the buttons: 1 exits, 2 cancels and 3, offered only without
    // "-ip", asks for a new connection.
    const int choice = ip ? cvi::GenericMessagePopup(Texte(MsgAttention), Texte(MsgQuitterApp),
                                                     {Texte(BoutonQuitter), Texte(BoutonAnnuler)}, 1, 2)
                          : cvi::GenericMessagePopup(Texte(MsgAttention), Texte(MsgQuitterApplication),
                                                     {Texte(BoutonQuitter), Texte(BoutonAnnuler), Texte(MsgNewConnexion)},
                                                     1, 2);
    // Cancel and any unexpected answer return here, before anything has been closed.
    if (choice != 1 && choice != 3)
        return 0;
    cvi::SetWaitCursor(1);
    if (parts.ToutFermer)
        parts.ToutFermer(0);
    // Both remaining answers have closed everything by now. Answer 1 ends the user interface loop
    // with code 0; answer 3 leaves it running and shows the instrument selection again.
    if (choice == 1)
        cvi::QuitUserInterface(0);
    else if (parts.AffichePanelCom)
        parts.AffichePanelCom();
    cvi::SetWaitCursor(0);
    return 0;
}

// Panels name their callbacks by text, as BuildAstuce does with "PanelAstuce", so these strings
// must match the names used there.
void RegisterAide()
{
    cvi::RegisterPanelResource(kPanelAstuceNumero, BuildAstuce);
    cvi::BindCtrlCallback("AstuceClavier", AstuceClavier);
    cvi::BindPanelCallback("PanelAstuce", PanelAstuce);
    cvi::BindPanelCallback("SortirPanelCallback", SortirPanelCallback);
    cvi::BindCtrlCallback("Presentation", Presentation);
}

} // namespace ostrana
