// The XY source panel.
#include "ostrana/sources_xy.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "ostrana/trace_xy.h"
#include "platform/cvi_panel.h"

#include <cstdint>
#include <string>

namespace ostrana {

// Channels count from 0, so the initial pair means CH1 and CH2. CreatePanelSrcXY overwrites it at
// each opening, which drops a choice left without OK.
int SourceXY[2] = {0, 1};

namespace {

// The window table can be null, so callers test it first; PanelScope then gives 0, the same value
// as for a scope panel that is not open.
int* Fen() { return ScopeState().FenPrinc; }
int PanelScope() { return Fen() ? Fen()[kScopePanel] : 0; }

// Runs when the panel is loaded. Callbacks are given by name, and the names must match those bound
// in InstallSourcesXY.
void Build(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 120);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 300);
    cvi::InstallPanelCallback(p, "ClosePanelSrcXYCallback");
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, 1, "", 14, 10);
    cvi::SetCtrlVal(p, 1, std::string("X"));
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, 8, "", 48, 10);
    cvi::SetCtrlVal(p, 8, std::string("Y"));
    for (int c : {1, 8}) // the row names fit left of the first channel button
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 18);
    for (int n = 0; n < 4; ++n)
        for (int row = 0; row < 2; ++row) {
            // For example CH3 in the Y row, with n = 2 and row = 1, is control 9 + 2 = 11 at top
            // 44 and left 162.
            const int c = (row ? kSrcY : kSrcX) + n;
            // Wide enough for a math channel's "MATH3", with a gap to the next.
            cvi::NewCtrl(p, cvi::CtrlKind::Toggle, c, "CH" + std::to_string(n + 1), 10 + 34 * row, 30 + 66 * n);
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 62);
            cvi::SetCtrlAttribute(p, c, cvi::ATTR_HEIGHT, 26);
            cvi::InstallCtrlCallback(p, c, "Source_XY");
        }
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kSrcOK, "OK", 84, 120);
    cvi::SetCtrlAttribute(p, kSrcOK, cvi::ATTR_WIDTH, 60);
    cvi::InstallCtrlCallback(p, kSrcOK, "Source_XY");
}

// Writes all four buttons, so the toggles act as one exclusive choice and pressing the lit one
// leaves it lit. A value outside 0-3 lights none.
void Row(int panel, int first, int chosen)
{
    for (int n = 0; n < 4; ++n)
        cvi::SetCtrlVal(panel, first + n, n == chosen ? 1 : 0);
}

} // namespace

void ChangeLanguePanelSrc_XY(int panel)
{
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, std::string(Texte(PanelSrc_XYTitle)));
    const int scope = PanelScope();
    // Without a scope panel the buttons keep the "CH1" to "CH4" they were built with.
    if (scope <= 0)
        return;
    for (int n = 0; n < 4; ++n) {
        std::string text;
        if (cvi::GetCtrlAttribute(scope, kCtrlVoie + n, cvi::ATTR_LABEL_TEXT, text) != cvi::UIE_OK)
            continue;
        cvi::SetCtrlAttribute(panel, kSrcX + n, cvi::ATTR_LABEL_TEXT, text);
        cvi::SetCtrlAttribute(panel, kSrcY + n, cvi::ATTR_LABEL_TEXT, text);
    }
}

int CreatePanelSrcXY()
{
    if (!Fen())
        return 0;
    SourceXY[0] = data[VoiesXY[0]];
    SourceXY[1] = data[VoiesXY[1]];
    const int p = cvi::LoadPanel(0, kPanelSrcXY);
    if (p <= 0)
        return p;
    // The number is stored in the window table only after a successful load, so the slot does not
    // receive an error code.
    Fen()[kPanelSrcXY] = p;
    ChangeLanguePanelSrc_XY(p);
    Row(p, kSrcX, SourceXY[0]);
    Row(p, kSrcY, SourceXY[1]);
    return p;
}

int Source_XY(int panel, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    if (control >= kSrcX && control < kSrcX + 4) {
        SourceXY[0] = control - kSrcX;
        Row(panel, kSrcX, SourceXY[0]);
    } else if (control >= kSrcY && control < kSrcY + 4) {
        SourceXY[1] = control - kSrcY;
        Row(panel, kSrcY, SourceXY[1]);
    } else if (control == kSrcOK) {
        // This bit must be set before the close callback runs below: it reads the bit to decide
        // whether the XY switch goes back to off.
        data[FenetresTrace] = static_cast<std::uint16_t>(data[FenetresTrace] | 2);
        {
            // The inner block ends the hold before the windows change, so it covers just the
            // commands and the database updates.
            DialComHold hold;
            const ViSession s = ScopeState().session;
            // With CH1 and CH2 stored and CH3 and CH2 chosen, only the X command is sent.
            if (SourceXY[0] != data[VoiesXY[0]]) {
                SourceXY_X(s, SourceXY[0]);
                data[VoiesXY[0]] = static_cast<std::uint8_t>(SourceXY[0]);
            }
            if (SourceXY[1] != data[VoiesXY[1]]) {
                SourceXY_Y(s, SourceXY[1]);
                data[VoiesXY[1]] = static_cast<std::uint8_t>(SourceXY[1]);
            }
        }
        // The source panel goes first: the XY window opens beside the windows that stay.
        ClosePanelSrcXYCallback(panel, cvi::EVENT_CLOSE, nullptr, 0, 0);
        CreatePanelTraceXY();
    }
    return 0;
}

int ClosePanelSrcXYCallback(int panel, int event, void*, int, int)
{
    if (event != cvi::EVENT_CLOSE)
        return 0;
    // A clear bit means the panel was left without OK and no XY window is marked as shown, so the
    // switch returns to 0.
    if (!(data[FenetresTrace] & 2) && PanelScope() > 0)
        cvi::SetCtrlVal(PanelScope(), kCtrlXY, 0);
    // The popup is taken down before its panel is discarded, and the slot is cleared last so no
    // stale number remains.
    cvi::RemovePopup(0);
    cvi::DiscardPanel(panel);
    if (Fen())
        Fen()[kPanelSrcXY] = 0;
    return 0;
}

void InstallSourcesXY()
{
    cvi::RegisterPanelResource(kPanelSrcXY, Build);
    cvi::BindCtrlCallback("Source_XY", Source_XY);
    cvi::BindPanelCallback("ClosePanelSrcXYCallback", ClosePanelSrcXYCallback);
    ScopeParts().SourcesXY = [] {
        const int p = CreatePanelSrcXY();
        // Zero or a negative result means there is no panel to place or show.
        if (p > 0) {
            cvi::PlacePanelBesideShown(p);
            cvi::InstallPopup(p);
        }
    };
}

} // namespace ostrana
