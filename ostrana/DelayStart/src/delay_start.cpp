// Panel 30: the delayed recorder start.
#include "ostrana/delay_start.h"

#include "ostrana/calendar.h"
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "platform/cvi_panel.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace ostrana {

// Lets the user edit a date, a time and an authorisation flag, and programs them into the
// instrument on OK. Opening the panel fills this shared state from the stored start, or from the
// PC's clock when none is armed, and copies it to the controls. Each committed control then
// updates its own field here, and OK sends the fields without reading the controls again.
// Registration must precede loading, which CreatePanelDelayStart sees to itself.
StartEtat Start;

namespace {

// Handle table used when the caller supplies none, so that Fen always has an entry 30 to write to.
int g_fenPropre[50] = {};

int* Fen()
{
    return DelayStartHooks().FenPrinc ? DelayStartHooks().FenPrinc : g_fenPropre;
}

// Ties a numeric control to its field of Start through a member pointer, so that building, filling
// and reading back share one table.
struct Champ {
    int control;
    int StartEtat::*field;
    const char* label;
    double min, max;
    int top, left;
};
const Champ kChamps[6] = {
    {kStartAnnee, &StartEtat::annee, "", 2000, 2099, 60, 20},
    {kStartMois, &StartEtat::mois, "", 1, 12, 60, 100},
    {kStartJour, &StartEtat::jour, "", 1, 31, 60, 160},
    {kStartHeure, &StartEtat::heure, "", 0, 23, 110, 20},
    {kStartMinute, &StartEtat::minute, "", 0, 59, 110, 100},
    {kStartSeconde, &StartEtat::seconde, "", 0, 59, 110, 160},
};

void BuildPanel(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 200);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 260);
    cvi::NewCtrl(p, cvi::CtrlKind::Toggle, kStartAutorise, "", 15, 20);
    for (const Champ& c : kChamps) {
        cvi::NewCtrl(p, cvi::CtrlKind::Numeric, c.control, c.label, c.top, c.left);
        cvi::SetCtrlAttribute(p, c.control, cvi::ATTR_MIN_VALUE, c.min);
        cvi::SetCtrlAttribute(p, c.control, cvi::ATTR_MAX_VALUE, c.max);
        cvi::SetCtrlAttribute(p, c.control, cvi::ATTR_WIDTH, 55);
    }
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kStartOK, "OK", 160, 40);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kStartCancel, "Cancel", 160, 150);
    // Relies on the control numbers being consecutive, from kStartJour (2) to kStartCancel (10).
    for (int c = kStartJour; c <= kStartCancel; ++c)
        cvi::InstallCtrlCallback(p, c, "DelayStart");
}

// The popup is removed while its panel still exists; only then is the panel discarded and its
// table entry cleared, so no dead handle remains.
void Fermer(int panel)
{
    cvi::RemovePopup(0);
    cvi::DiscardPanel(panel);
    Fen()[kPanelDelayStart] = 0;
}

// Numeric controls hold a double; the cast drops any fraction, so 17.0 gives 17.
int Valeur(int panel, int control)
{
    double v = 0;
    cvi::GetCtrlVal(panel, control, v);
    return static_cast<int>(v);
}

} // namespace

DelayStartParts& DelayStartHooks()
{
    static DelayStartParts parts;
    return parts;
}

// Clears hooks, edited values and the fallback table, but does not discard a panel that is still
// open.
void ResetDelayStart()
{
    DelayStartHooks() = DelayStartParts();
    Start = StartEtat();
    for (int& h : g_fenPropre)
        h = 0;
}

void ChangeLanguePanelStart(int panel)
{
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, std::string(Texte(PanelStartTitle)));
    cvi::SetCtrlAttribute(panel, kStartAutorise, cvi::ATTR_LABEL_TEXT, std::string(Texte(StartLabelAutorise)));
    // The year's label serves for the whole date row, and the hour's label below for the time row.
    cvi::SetCtrlAttribute(panel, kStartAnnee, cvi::ATTR_LABEL_TEXT, std::string(Texte(StartLabelDate)));
    cvi::SetCtrlAttribute(panel, kStartHeure, cvi::ATTR_LABEL_TEXT, std::string(Texte(StartLabelHeure)));
}

int CreatePanelDelayStart()
{
    RegisterDelayStart();
    const int p = cvi::LoadPanel(0, kPanelDelayStart);
    // On failure neither the handle table nor Start has been changed.
    if (p <= 0)
        return p;
    Fen()[kPanelDelayStart] = p;
    ChangeLanguePanelStart(p);
    if (data[DepartDiffere]) {
        FormatDate01011970(data[HeureDepartDiffere], Start.annee, Start.mois, Start.jour, Start.heure, Start.minute,
                           Start.seconde);
    } else {
        std::tm t{};
        if (DelayStartHooks().localTime) {
            t = DelayStartHooks().localTime();
        } else {
            const std::time_t now = std::time(nullptr);
            localtime_r(&now, &t);
        }
        // std::tm counts years from 1900 and months from 0: 115 and 5 become 2015 and 6.
        Start.annee = t.tm_year + 1900;
        Start.mois = t.tm_mon + 1;
        Start.jour = t.tm_mday;
        Start.heure = t.tm_hour;
        Start.minute = t.tm_min;
        Start.seconde = t.tm_sec;
    }
    for (const Champ& c : kChamps)
        cvi::SetCtrlVal(p, c.control, Start.*c.field);
    Start.autorise = data[DepartDiffere] ? 1 : 0;
    cvi::SetCtrlVal(p, kStartAutorise, Start.autorise);
    return p;
}

// Cancel leaves `data` and the instrument alone. Edits remaining in Start do no harm, as the next
// opening fills it afresh.
int DelayStart(int panel, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    for (const Champ& c : kChamps)
        if (c.control == control) {
            Start.*c.field = Valeur(panel, control);
            return 0;
        }
    if (control == kStartAutorise) {
        Start.autorise = Valeur(panel, control) ? 1 : 0;
    } else if (control == kStartOK) {
        DelayStartParts& p = DelayStartHooks();
        {
            // The hold covers the commands, the stored values and the recorder's refresh, and ends
            // with this block, before the panel is closed.
            DialComHold hold;
            ProgDelayStart(p.session, Start.annee, Start.mois, Start.jour, Start.heure, Start.minute, Start.seconde,
                           Start.autorise ? "TIM" : "AINT");
            data[DepartDiffere] = Start.autorise;
            std::uint32_t seconds = 0;
            ConversionDate01011970(seconds, Start.annee, Start.mois, Start.jour, Start.heure, Start.minute,
                                   Start.seconde);
            // Stored even without authorisation; DepartDiffere alone tells whether the start is
            // armed.
            data[HeureDepartDiffere] = seconds;
            if (p.MAJ_controleRecorder)
                p.MAJ_controleRecorder();
        }
        Fermer(panel);
    } else if (control == kStartCancel) {
        Fermer(panel);
    }
    return 0;
}

void RegisterDelayStart()
{
    cvi::RegisterPanelResource(kPanelDelayStart, BuildPanel);
    cvi::BindCtrlCallback("DelayStart", DelayStart);
}

} // namespace ostrana
