// Panel 28: the unit of a channel.
#include "ostrana/echelle_vert.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "platform/cvi_panel.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace ostrana {

// Runs the pop-up panel in which the user edits a channel's unit text. CreatePanelEchelleVert
// registers the resources, loads the panel and copies the current unit into EchelleVert, the state
// shared by the callbacks. Edits change only that working copy; OK sends and stores it, while
// Cancel and closing the window drop it. Calls into the rest of the program go through the
// optional hooks of EchelleVertHooks.
EchelleVertEtat EchelleVert;

namespace {

// Panel handles indexed by panel number, used when the hooks supply no FenPrinc table; 0 means no
// panel.
int g_fenPropre[50] = {};

int* Fen()
{
    return EchelleVertHooks().FenPrinc ? EchelleVertHooks().FenPrinc : g_fenPropre;
}

// The place of the channel's current unit: the math header's while a function is shown.
char* UniteCourante(int channel)
{
    // The result points into live storage, so OKEchelleVertCallback writes the new unit through
    // it. A null from UniteMath falls back to the set-up database's unit.
    EchelleVertParts& p = EchelleVertHooks();
    if (data[MathActive[channel]] && p.UniteMath)
        if (char* unit = p.UniteMath(channel))
            return unit;
    return data[UniteVoie[channel]];
}

// The buffer out needs kUniteMax + 1 bytes: strncpy adds no terminator when the text fills the
// limit, so "Volt" is stored as "Vol" and closed by the last line.
void Copier3(char* out, const char* in)
{
    std::strncpy(out, in, kUniteMax);
    out[kUniteMax] = 0;
}

void Fermer(int panel, bool all)
{
    // In CVI, 1 removes every pop-up and 0 only the active one.
    cvi::RemovePopup(all ? 1 : 0);
    cvi::DiscardPanel(panel);
    Fen()[kPanelEchelleVert] = 0;
}

void BuildPanel(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 110);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 300);
    // As wide as the panel less its margins: the label over the box ("Measure unit (3
    // characters max.):") takes that width.
    cvi::NewCtrl(p, cvi::CtrlKind::String, kEchelleVertUnite, "", 30, 20);
    cvi::SetCtrlAttribute(p, kEchelleVertUnite, cvi::ATTR_WIDTH, 260);
    // Callbacks are attached by name; these strings must match those bound in RegisterEchelleVert.
    cvi::InstallCtrlCallback(p, kEchelleVertUnite, "EchelleVerticale");
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kEchelleVertOK, "OK", 70, 60);
    cvi::InstallCtrlCallback(p, kEchelleVertOK, "OKEchelleVertCallback");
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kEchelleVertCancel, "Cancel", 70, 170);
    cvi::InstallCtrlCallback(p, kEchelleVertCancel, "CancelEchelleVertCallback");
    cvi::InstallPanelCallback(p, "ClosePanelEchelleVertCallback");
}

} // namespace

EchelleVertParts& EchelleVertHooks()
{
    static EchelleVertParts parts;
    return parts;
}

void ResetEchelleVert()
{
    EchelleVertHooks() = EchelleVertParts();
    EchelleVert = EchelleVertEtat();
    for (int& h : g_fenPropre)
        h = 0;
}

void ChangeLanguePanelScale_V(int panel, int channel)
{
    char title[64];
    // Channels count from 0 in the code and from 1 on screen: channel 0 gives "CH1:".
    std::snprintf(title, sizeof title, "CH%d:%s", channel + 1, Texte(PanelScale_VTitle));
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, std::string(title));
    cvi::SetCtrlAttribute(panel, kEchelleVertUnite, cvi::ATTR_LABEL_TEXT, std::string(Texte(Scale_VLabelUnite)));
    cvi::SetCtrlAttribute(panel, kEchelleVertCancel, cvi::ATTR_LABEL_TEXT, std::string(Texte(BoutonAnnuler)));
}

int CreatePanelEchelleVert(int channel)
{
    if (channel < 0 || channel > 3)
        return cvi::UIE_BAD_VALUE;
    // Must precede LoadPanel, which needs the builder and callback names registered here.
    RegisterEchelleVert();
    const int p = cvi::LoadPanel(0, kPanelEchelleVert);
    // A failed load returns its code with the handle table and EchelleVert unchanged.
    if (p <= 0)
        return p;
    Fen()[kPanelEchelleVert] = p;
    ChangeLanguePanelScale_V(p, channel);
    EchelleVert.voie = channel;
    Copier3(EchelleVert.unite, UniteCourante(channel));
    cvi::SetCtrlVal(p, kEchelleVertUnite, std::string(EchelleVert.unite));
    return p;
}

int EchelleVerticale(int panel, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    std::string text;
    cvi::GetCtrlVal(panel, control, text);
    // The box takes at most 3 characters: a longer text is cut there.
    if (text.size() > kUniteMax) {
        text.resize(kUniteMax);
        cvi::SetCtrlVal(panel, control, text);
    }
    Copier3(EchelleVert.unite, text.c_str());
    return 0;
}

int OKEchelleVertCallback(int panel, int, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    EchelleVertParts& p = EchelleVertHooks();
    const int n = EchelleVert.voie;
    char* current = UniteCourante(n);
    // An unchanged unit is neither sent nor stored again.
    if (std::strncmp(EchelleVert.unite, current, kUniteMax + 1) != 0) {
        {
            // The inner block ends the hold once the label command is issued, before the store and
            // the channel refresh.
            DialComHold hold;
            LabelUniteVoie(p.session, n, EchelleVert.unite);
        }
        std::memcpy(current, EchelleVert.unite, 4);
        current[3] = 0;
        if (p.RafraichirVoie)
            p.RafraichirVoie(n);
    }
    // Runs on every OK, even when the unit did not change.
    if (p.RafraichirNiveauTrigger)
        p.RafraichirNiveauTrigger();
    Fermer(panel, false);
    if (p.AffichageCurseurs)
        p.AffichageCurseurs();
    return 0;
}

int CancelEchelleVertCallback(int panel, int, int event, void*, int, int)
{
    if (event == cvi::EVENT_COMMIT)
        Fermer(panel, false);
    return 0;
}

int ClosePanelEchelleVertCallback(int panel, int event, void*, int, int)
{
    if (event == cvi::EVENT_CLOSE)
        Fermer(panel, true);
    return 0;
}

void RegisterEchelleVert()
{
    cvi::RegisterPanelResource(kPanelEchelleVert, BuildPanel);
    cvi::BindCtrlCallback("EchelleVerticale", EchelleVerticale);
    cvi::BindCtrlCallback("OKEchelleVertCallback", OKEchelleVertCallback);
    cvi::BindCtrlCallback("CancelEchelleVertCallback", CancelEchelleVertCallback);
    cvi::BindPanelCallback("ClosePanelEchelleVertCallback", ClosePanelEchelleVertCallback);
}

} // namespace ostrana
