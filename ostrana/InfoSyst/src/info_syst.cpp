// Panel 31: counters and calibration dates.
#include "ostrana/info_syst.h"

#include "ostrana/commandes.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "platform/cvi_format.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"

#include <cstdio>
#include <string>
#include "platform/c_number.h"

namespace ostrana {

namespace {

int g_fenPropre[50] = {};

// The choice is made on each call, so setting FenPrinc while the panel is open would leave its
// handle in the other table. A supplied array needs at least 32 entries.
int* Fen()
{
    return InfoSystHooks().FenPrinc ? InfoSystHooks().FenPrinc : g_fenPropre;
}

// A read-out with its label above it.
void Ligne(int p, int control, int top)
{
    cvi::NewCtrl(p, cvi::CtrlKind::String, control, "", top, 20);
    cvi::SetCtrlAttribute(p, control, cvi::ATTR_WIDTH, 300);
    cvi::SetCtrlAttribute(p, control, cvi::ATTR_INDICATOR, 1);
}

// Runs through the resource registration. The tops step by 45 (25, 70, 115, 160, 205), and the
// labels stay empty until ChangeLanguePanelSyst fills them.
void BuildPanel(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 250);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 340);
    Ligne(p, kSystDemarrages, 25);
    Ligne(p, kSystDuree, 70);
    Ligne(p, kSystDateCalibration, 115);
    Ligne(p, kSystNextCalibration, 160);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kSystOK, "OK", 205, 140);
    cvi::InstallCtrlCallback(p, kSystOK, "OKSystCallback");
}

// The entry is zeroed last, so no discarded handle stays in the table.
void Fermer(int panel)
{
    cvi::RemovePopup(0);
    cvi::DiscardPanel(panel);
    Fen()[kPanelSyst] = 0;
}

void Erreur(int panel)
{
    cvi::MessagePopup(ostrana::Texte(TitreErreurCommunication), ostrana::Texte(MsgErreurLectureConfiguration));
    Fermer(panel);
}

} // namespace

InfoSystParts& InfoSystHooks()
{
    static InfoSystParts parts;
    return parts;
}

// Clears the fallback table; an array supplied through FenPrinc keeps its contents.
void ResetInfoSyst()
{
    InfoSystHooks() = InfoSystParts();
    for (int& h : g_fenPropre)
        h = 0;
}

// "5/3/2020" gives "2020/3/5" and "2021/3/5" for language 0, but "5/3/2020" and "5/3/2021" for the
// others. On false, last and next keep their old values.
bool DatesCalibration(const std::string& text, int langue, std::string& last, std::string& next)
{
    int day = 0, month = 0, year = 0;
    if (std::sscanf(text.c_str(), "%d/%d/%d", &day, &month, &year) != 3 || year < 2007 || year > 2999)
        return false;
    // Three ints of at most 11 characters, two slashes and the terminator need 36 bytes, so 40 is
    // enough.
    char a[40], b[40];
    if (langue == 0) {
        std::snprintf(a, sizeof a, "%d/%d/%d", year, month, day);
        std::snprintf(b, sizeof b, "%d/%d/%d", year + 1, month, day);
    } else {
        std::snprintf(a, sizeof a, "%d/%d/%d", day, month, year);
        std::snprintf(b, sizeof b, "%d/%d/%d", day, month, year + 1);
    }
    last = a;
    next = b;
    return true;
}

void ChangeLanguePanelSyst(int panel)
{
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, std::string(ostrana::Texte(PanelSystTitle)));
    const int controls[4] = {kSystDemarrages, kSystDuree, kSystDateCalibration, kSystNextCalibration};
    const char* labels[4] = {ostrana::Texte(SystLabelNbDemarrages), ostrana::Texte(SystLabelDureeUtilisation),
                             ostrana::Texte(SystLabelDateCalibration), ostrana::Texte(SystLabelNextCalibration)};
    for (int i = 0; i < 4; ++i)
        cvi::SetCtrlAttribute(panel, controls[i], cvi::ATTR_LABEL_TEXT, std::string(labels[i]));
}

int CreatePanelSyst()
{
    // Registration comes first because LoadPanel needs the builder known for panel 31.
    RegisterInfoSyst();
    const int p = cvi::LoadPanel(0, kPanelSyst);
    if (p <= 0)
        return 0;
    Fen()[kPanelSyst] = p;
    ChangeLanguePanelSyst(p);
    const ViSession s = InfoSystHooks().session;
    // Lives until the function returns, so it spans both instrument reads.
    DialComHold hold;
    double hours = -1.0;
    int starts = -1;
    LectureInfoSysteme(s, hours, starts);
    // Both variables start at -1, so a value the read left alone counts as a failure; -1.0 is
    // exact in a double, which makes the equality test reliable.
    if (starts == -1 || hours == -1.0) {
        Erreur(p);
        return 0;
    }
    cvi::SetCtrlVal(p, kSystDemarrages, std::to_string(starts));
    char text[40];
    plat::SnprintfC(text, sizeof text, "%.1f", hours);
    cvi::SetCtrlVal(p, kSystDuree, std::string(text));
    char date[64] = {};
    LectureDateCalibration(s, date, sizeof date);
    std::string last, next;
    if (!DatesCalibration(date, LangueAppli, last, next)) {
        Erreur(p);
        return 0;
    }
    cvi::SetCtrlVal(p, kSystDateCalibration, last);
    cvi::SetCtrlVal(p, kSystNextCalibration, next);
    return p;
}

int OKSystCallback(int panel, int, int event, void*, int, int)
{
    // Other events on the button leave the panel open.
    if (event == cvi::EVENT_COMMIT)
        Fermer(panel);
    return 0;
}

void RegisterInfoSyst()
{
    cvi::RegisterPanelResource(kPanelSyst, BuildPanel);
    cvi::BindCtrlCallback("OKSystCallback", OKSystCallback);
}

} // namespace ostrana
