// The formula editor (panel 18), its callback `Mathematique`, and switching a math channel
// on the instrument (`ActiverFonction`).
#include "ostrana/math_fonctions.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "platform/ansi.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace ostrana {

// Runs the popup editor in which one math channel's formula is typed, checked and applied.
// InstallMath has to come first: it registers the panel builder, binds the callback by name and
// fills the scope's hooks through which the editor is opened. Opening copies the channel's stored
// formula into the shared Formule() buffer, the callback then edits that buffer and the choices
// kept in Math(), and OK passes both to ActiverFonction, which updates the settings table and the
// instrument. Since the buffer and the choices are single shared objects, two editors open at once
// would overwrite each other.
EtatMath& Math()
{
    static EtatMath state;
    return state;
}

MathHooks& MathParts()
{
    // A function-local static is built on first call, so g_defaults can fill it during static
    // initialisation, whatever order the program's files are initialised in.
    static MathHooks hooks;
    return hooks;
}

// Gives these hooks callable defaults, so the editor calls them without testing for an empty
// std::function. Calling it again overwrites whatever the application has installed since.
void ResetMathParts()
{
    MathHooks& h = MathParts();
    h.RepFonction = [] { return std::string(); };
    h.SetRepFonction = [](const std::string&) {};
    h.PositionFenetrePrincipale = [](int& top, int& left) { top = left = 0; };
    // Not a stub like its neighbours: it asks for the real size of monitor 0, which
    // CreatePanelMath needs to keep the editor on screen.
    h.TailleMoniteur = [](int& height, int& width) { cvi::GetMonitorSize(0, height, width); };
    h.MAJ_controleRecorder = [] {};
    h.EteindreVoieRecorder = [](int) {};
    // ScopeParts() is looked up at the moment of the call, so a cursor hook installed later is
    // still the one that runs.
    h.AffichageCurseurs = [] { ScopeParts().AffichageCurseurs(); };
    h.InfosSourceXY = [](int, const std::string&) {};
}

namespace {

// The comma expression exists to run ResetMathParts before main; the bool itself carries no
// information.
const bool g_defaults = (ResetMathParts(), true);

constexpr int kPanelMainWindow = 4;
constexpr int kPanelScope = 7;
constexpr int kPanelHeight = 330;
constexpr int kPanelWidth = 560;
// The editor opens this far below and right of the main window's corner.
constexpr int kOffsetTop = 252;
constexpr int kOffsetLeft = 110;

int* Fen() { return ScopeState().FenPrinc; }
// Gives 0 both when the window table is absent and when no editor is open, so callers can test the
// handle alone.
int PanelMath() { return Fen() ? Fen()[kPanelMath] : 0; }
bool TwoChannels() { return ScopeState().Appareil2Voies != 0; }

// Creates one control and ties it to the callback by name, the name InstallMath binds. Text
// messages are plain labels and get no callback.
void Ctrl(int p, cvi::CtrlKind kind, int id, const std::string& label, int top, int left, int width, int height = 24)
{
    cvi::NewCtrl(p, kind, id, label, top, left);
    cvi::SetCtrlAttribute(p, id, cvi::ATTR_WIDTH, width);
    cvi::SetCtrlAttribute(p, id, cvi::ATTR_HEIGHT, height);
    if (kind != cvi::CtrlKind::TextMsg)
        cvi::InstallCtrlCallback(p, id, "Mathematique");
}

// Positions are given as top, then left. The formula box starts at left 10 and is 540 wide, ending
// at 550 inside the 560 of the panel. Labels other than OK stay blank here because
// ChangeLanguePanelMath fills them, and the source and operator rings are filled by
// CreatePanelMath.
void Build(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, kPanelHeight);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, kPanelWidth);
    Ctrl(p, cvi::CtrlKind::TextMsg, kMathLabelMsg + 3, "", 10, 10, 300, 18);
    Ctrl(p, cvi::CtrlKind::String, kMathTexte, "", 30, 10, 540);
    Ctrl(p, cvi::CtrlKind::TextMsg, kMathLabelMsg, "", 70, 10, 260, 18);
    Ctrl(p, cvi::CtrlKind::Ring, kMathSource1, "", 92, 10, 60);
    Ctrl(p, cvi::CtrlKind::Ring, kMathOperateur, "", 92, 76, 44);
    Ctrl(p, cvi::CtrlKind::Ring, kMathSource2, "", 92, 126, 60);
    Ctrl(p, cvi::CtrlKind::Command, kMathSaisir, "", 92, 196, 70);
    Ctrl(p, cvi::CtrlKind::TextMsg, kMathLabelMsg + 1, "", 70, 300, 250, 18);
    Ctrl(p, cvi::CtrlKind::TextMsg, kMathLabelFonction, "", 92, 300, 120, 18);
    Ctrl(p, cvi::CtrlKind::Ring, kMathClavier, "", 92, 420, 90);
    Ctrl(p, cvi::CtrlKind::TextMsg, kMathLabelMsg + 2, "", 140, 10, 260, 18);
    Ctrl(p, cvi::CtrlKind::Command, kMathOuvrir, "", 162, 10, 90);
    Ctrl(p, cvi::CtrlKind::Command, kMathSauver, "", 162, 110, 90);
    Ctrl(p, cvi::CtrlKind::Toggle, kMathAppliquer, "", 220, 10, 200);
    Ctrl(p, cvi::CtrlKind::Command, kMathRAZ, "", 280, 10, 90);
    Ctrl(p, cvi::CtrlKind::Command, kMathValider, "OK", 280, 350, 90);
    Ctrl(p, cvi::CtrlKind::Command, kMathAnnuler, "", 280, 450, 90);
}

void Show()
{
    const int p = PanelMath();
    EtatFormule& f = Formule();
    // The string built below reads up to the first zero, so the last byte is forced to zero in
    // case the buffer was filled to its end.
    f.FonctionDefinition[kFormuleOctets - 1] = 0;
    cvi::SetCtrlVal(p, kMathTexte, std::string(f.FonctionDefinition));
}

void Focus() { cvi::SetActiveCtrl(PanelMath(), kMathTexte); }

// Entry values are channel numbers from 0. The blank entry keeps the value 4 on both kinds of
// unit, although on a two-channel one it stands at index 2, so code must compare values and not
// positions.
void FillSources(int p, int control, bool none)
{
    cvi::ClearListCtrl(p, control);
    const int count = TwoChannels() ? 2 : 4;
    for (int n = 0; n < count; ++n)
        cvi::InsertListItem(p, control, -1, "ch" + std::to_string(n + 1), cvi::Value(n));
    if (none)
        cvi::InsertListItem(p, control, -1, "   ", cvi::Value(4));
}

// Looks the entry up by value because a value and its index can differ. If the ring lacks the
// value, as with ch4 remembered on a two-channel unit, its selection is left alone.
void Select(int p, int control, int value)
{
    int index = 0;
    if (cvi::GetIndexFromValue(p, control, index, cvi::Value(value)) == cvi::UIE_OK)
        cvi::SetCtrlIndex(p, control, index);
}

// With a blank first source the operator can merely be a sign before the second source, so "*" and
// "/" are left out.
void FillOperators(int p, bool all)
{
    cvi::ClearListCtrl(p, kMathOperateur);
    static const char* const kOps[4] = {"+", "-", "*", "/"};
    for (int i = 0; i < (all ? 4 : 2); ++i)
        cvi::InsertListItem(p, kMathOperateur, -1, kOps[i], cvi::Value(i));
}

int IntVal(int p, int control)
{
    double v = 0;
    cvi::GetCtrlVal(p, control, v);
    return int(std::lround(v));
}

// Reads the handle before clearing the slot, and takes the popup down before discarding its panel.
// Math() is left as it is, so the next editor opens with the same sources and operator.
void Fermer()
{
    const int p = PanelMath();
    cvi::RemovePopup(0);
    if (p)
        cvi::DiscardPanel(p);
    if (Fen())
        Fen()[kPanelMath] = 0;
}

// Gives the folder without its last separator: "dir/f.FCT" gives "dir", and a bare file name gives
// an empty string.
std::string Dossier(const std::string& path)
{
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Handles OK. An accepted formula is sent and the editor closed before the display is refreshed; a
// refused one shows a warning and leaves the editor open with its text.
void Valider()
{
    EtatMath& m = Math();
    EtatFormule& f = Formule();
    const int voie = m.Voie;
    // The length flag is tested as well as the syntax because the buffer holds a shortened copy of
    // an overlong text, and that shortened copy could be a valid formula.
    if (!m.TexteTropLong && FormuleValide(f.FonctionDefinition)) {
        {
            // The braces limit this hold to sending the formula and closing the panel; the refresh
            // further down takes its own.
            DialComHold hold;
            if (m.Appliquer)
                cvi::SetWaitCursor(1);
            ActiverFonction(voie, m.Appliquer, f.FonctionDefinition);
            Fermer();
            cvi::SetWaitCursor(0);
        }
        if (TwoChannels() && voie >= 2 && !data[MathActive[voie]]) {
            // The input channel behind MATH3/MATH4 of a two-channel unit goes off with it.
            if (data[VoieActive[voie]]) {
                // Mode 1 is handled by the recorder hooks, other modes by the scope panel.
                if (data[ModeAppareil] == 1) {
                    MathParts().EteindreVoieRecorder(voie);
                } else if (Fen() && Fen()[kPanelScope]) {
                    // Setting a control from code raises no event, so the switch is first put to
                    // off and its callback is then called by hand with a commit, as if the user
                    // had clicked it.
                    cvi::SetCtrlVal(Fen()[kPanelScope], kCtrlVoie + voie, 0);
                    ControleScope(Fen()[kPanelScope], kCtrlVoie + voie, cvi::EVENT_COMMIT, nullptr, 0, 0);
                }
            }
        } else {
            DialComHold hold;
            if (data[ModeAppareil] == 1) {
                MathParts().MAJ_controleRecorder();
            } else {
                MAJ_controleScope();
                MathParts().AffichageCurseurs();
            }
        }
    } else {
        cvi::GenericMessagePopup(Texte(MsgAttention), Texte(MsgErreurFonctionMath), {"OK"}, 1, 1);
    }
    // Runs after a refusal too. Both axes are tested because the same channel may feed X and Y.
    if (ScopeParts().AfficheTraceXY()) {
        const std::string info = GetInfosVoie(Fen() ? Fen()[kPanelScope] : 0, voie);
        for (int axis = 0; axis < 2; ++axis)
            if (data[VoiesXY[axis]] == voie)
                MathParts().InfosSourceXY(axis, info);
    }
}

} // namespace

// Stores the formula of channel 0 to 3 and switches its math function. The result is 1 when asked
// to switch on an empty formula: the empty text is stored by then, but the active flags keep their
// values. An index out of range changes nothing and gives 0.
int ActiverFonction(int n, int on, const char* formula)
{
    if (n < 0 || n > 3)
        return 0;
    // Zero filling plus a copy of one byte less than the field guarantees a terminator; a null
    // formula counts as empty.
    char text[kFormuleOctets] = {};
    if (formula)
        std::strncpy(text, formula, kFormuleOctets - 1);
    // The whole field is copied, so no tail of a longer earlier formula remains. It is stored when
    // switching off as well, which lets the editor show it again at its next opening.
    std::memcpy(data[FonctionMath[n]], text, kFormuleOctets);
    const ViSession s = ScopeState().session;
    if (on) {
        if (!text[0])
            return 1;
        FonctionMathematique(s, n, text, 1);
        // A channel whose function goes on is also marked active, and its displayed memory is
        // switched off.
        data[MathActive[n]] = 1;
        data[VoieActive[n]] = 1;
        data[MemoireAffichee[n]] = 0;
    } else {
        FonctionMathematique(s, n, text, 0);
        data[MathActive[n]] = 0;
        SondeVx(s, n, data[Sonde[n]]);
    }
    return 0;
}

// Can be called again on an open panel to change its language. The title counts from 1, so channel
// 0 reads "MATH1: ".
void ChangeLanguePanelMath(int panel, int n)
{
    cvi::SetPanelAttribute(panel, cvi::ATTR_TITLE, "MATH" + std::to_string(n + 1) + ": " + Texte(PanelMathTitle));
    cvi::SetCtrlVal(panel, kMathLabelFonction, std::string(Texte(MathLabelFonction)));
    cvi::SetCtrlAttribute(panel, kMathAppliquer, cvi::ATTR_LABEL_TEXT, std::string(Texte(MathLabelApply)));
    cvi::SetCtrlAttribute(panel, kMathOuvrir, cvi::ATTR_LABEL_TEXT, std::string(Texte(BoutonOuvrir)));
    cvi::SetCtrlAttribute(panel, kMathSauver, cvi::ATTR_LABEL_TEXT, std::string(Texte(BoutonEnregistrer)));
    cvi::SetCtrlAttribute(panel, kMathSaisir, cvi::ATTR_LABEL_TEXT, std::string(Texte(MathBoutonSaisir)));
    cvi::SetCtrlAttribute(panel, kMathRAZ, cvi::ATTR_LABEL_TEXT, std::string(Texte(MathBoutonRAZ)));
    cvi::SetCtrlAttribute(panel, kMathAnnuler, cvi::ATTR_LABEL_TEXT, std::string(Texte(BoutonAnnuler)));
    // The order matters: entry i goes to control kMathLabelMsg + i, and Build has placed the
    // fourth at the top of the panel.
    const Texts5* const msgs[4] = {&MathLabelTxtMsg, &MathLabelTxtMsg2, &MathLabelTxtMsg3, &MathLabelTxtMsg4};
    for (int i = 0; i < 4; ++i)
        cvi::SetCtrlVal(panel, kMathLabelMsg + i, std::string(Texte(*msgs[i])));
}

// Prepares the editor for channel n without showing it; the caller installs it as a popup. Gives 0
// without a window table, LoadPanel's own result when loading fails, and otherwise the panel
// handle.
int CreatePanelMath(int n)
{
    if (!Fen())
        return 0;
    const int p = cvi::LoadPanel(0, kPanelMath);
    if (p <= 0)
        return p;
    // Must be stored before Show and Focus, which find the panel through this slot.
    Fen()[kPanelMath] = p;
    EtatMath& m = Math();
    m.Voie = n;
    ChangeLanguePanelMath(p, n);

    FillSources(p, kMathSource1, true);
    Select(p, kMathSource1, m.Source1);
    // Each ring is filled before its remembered choice is selected, since Select finds nothing in
    // an empty list. Value 4 is the blank source, which allows just the two signs.
    FillOperators(p, m.Source1 != 4);
    Select(p, kMathOperateur, m.Operateur);
    FillSources(p, kMathSource2, false);
    Select(p, kMathSource2, m.Source2);

    struct Mot {
        const char* texte;
        int code;
    };
    // The codes are those the tokenizer gives these words, for example 23 for "divv(" and 3 for
    // "ch2". Codes 4 and 5, ch3 and ch4, are left out on a two-channel unit.
    static const Mot kMots[] = {{"divh(", 24}, {"divv(", 23}, {"step(", 25}, {"sin(", 26}, {"cos(", 27},
                                {"exp(", 28},  {"log(", 29},  {"sqrt(", 30}, {"ch1", 2},   {"ch2", 3},
                                {"ch3", 4},    {"ch4", 5},    {"pi", 17},    {"t", 1}};
    for (const Mot& w : kMots)
        if (!(TwoChannels() && (w.code == 4 || w.code == 5)))
            cvi::InsertListItem(p, kMathClavier, -1, w.texte, cvi::Value(w.code));

    // For an n outside 0 to 3 the buffer and the Apply flag keep what the last editor left in
    // them.
    if (n >= 0 && n <= 3) {
        std::memcpy(Formule().FonctionDefinition, data[FonctionMath[n]], kFormuleOctets);
        m.Appliquer = data[MathActive[n]] ? 1 : 0;
    }
    m.TexteTropLong = false;
    Show();
    cvi::SetCtrlVal(p, kMathAppliquer, m.Appliquer);
    Focus();

    int top = 0, left = 0, height = 0, width = 0;
    MathParts().PositionFenetrePrincipale(top, left);
    MathParts().TailleMoniteur(height, width);
    // A negative window position counts as 0. With the main window at top 100 on a monitor 600
    // high, 352 + 330 passes the edge, so top becomes 270. A monitor smaller than the panel gives
    // 0, and a size reported as 0 skips the correction.
    top = std::max(top, 0) + kOffsetTop;
    left = std::max(left, 0) + kOffsetLeft;
    if (height > 0 && top + kPanelHeight > height)
        top = std::max(0, height - kPanelHeight);
    if (width > 0 && left + kPanelWidth > width)
        left = std::max(0, width - kPanelWidth);
    cvi::SetPanelPos(p, top, left);
    return p;
}

int Mathematique(int panel, int control, int event, void*, int, int)
{
    if (event != cvi::EVENT_COMMIT)
        return 0;
    EtatMath& m = Math();
    EtatFormule& f = Formule();
    switch (control) {
    case kMathTexte: {
        std::string text;
        cvi::GetCtrlVal(panel, kMathTexte, text);
        // Measured on the typed text before it is copied to the fixed field, because the length
        // can no longer be told afterwards. Show then writes the buffer back, so the box displays
        // what OK would use.
        m.TexteTropLong = text.size() > std::size_t(kFormuleMaxCaracteres);
        plat::CopyToField(f.FonctionDefinition, text);
        Show();
        break;
    }
    case kMathRAZ:
        std::memset(f.FonctionDefinition, 0, sizeof f.FonctionDefinition);
        m.TexteTropLong = false;
        Show();
        // Apply goes off with the text, in keeping with the kMathAppliquer case, which refuses to
        // switch on an empty formula.
        m.Appliquer = 0;
        cvi::SetCtrlVal(panel, kMathAppliquer, 0);
        Focus();
        break;
    case kMathClavier:
        Focus();
        break;
    case kMathOuvrir: {
        std::string path;
        const cvi::FileRequest r{Texte(MathOuvrir), MathParts().RepFonction(), "", "*.FCT", cvi::FILE_LOAD};
        // A result above 0 means a file was chosen; on cancel the current formula and folder stay.
        if (cvi::FileSelectPopup(r, path) > 0) {
            RappelFonction(path, f.FonctionDefinition);
            m.TexteTropLong = false;
            MathParts().SetRepFonction(Dossier(path));
        }
        Show();
        Focus();
        break;
    }
    case kMathSauver: {
        std::string path;
        const cvi::FileRequest r{Texte(MathSauvegarde), MathParts().RepFonction(), "", "*.FCT", cvi::FILE_SAVE};
        if (cvi::FileSelectPopup(r, path) > 0) {
            SauvegardeFonction(path, f.FonctionDefinition);
            MathParts().SetRepFonction(Dossier(path));
        }
        Focus();
        break;
    }
    case kMathSaisir: {
        // The index is 16 * source 1 + 4 * operator + source 2: ch2 * ch3 gives 16 + 8 + 2 = 26. A
        // combination without a formula gives -1 and leaves the buffer unchanged.
        const int i = IndexFonctionPredefinie(m.Source1, m.Operateur, m.Source2);
        if (i >= 0) {
            plat::CopyToField(f.FonctionDefinition, FonctionPredefinie[i]);
            m.TexteTropLong = false;
        }
        Show();
        Focus();
        break;
    }
    case kMathValider:
        Valider();
        break;
    case kMathAnnuler:
        Fermer();
        break;
    case kMathAppliquer:
        if (f.FonctionDefinition[0]) {
            m.Appliquer = IntVal(panel, kMathAppliquer) ? 1 : 0;
        } else {
            m.Appliquer = 0;
            cvi::SetCtrlVal(panel, kMathAppliquer, 0);
        }
        break;
    case kMathOperateur:
        m.Operateur = IntVal(panel, kMathOperateur);
        break;
    case kMathSource2:
        m.Source2 = IntVal(panel, kMathSource2);
        break;
    case kMathSource1: {
        const int v = IntVal(panel, kMathSource1);
        if (v != m.Source1) {
            // Removes everything from index 2 on, which leaves "+" and "-". Adding "*" and "/"
            // back afterwards therefore cannot create duplicates when one channel replaces
            // another.
            cvi::DeleteListItem(panel, kMathOperateur, 2, -1);
            if (v != 4) {
                cvi::InsertListItem(panel, kMathOperateur, -1, "*", cvi::Value(2));
                cvi::InsertListItem(panel, kMathOperateur, -1, "/", cvi::Value(3));
            } else if (m.Operateur > 1) {
                // "*" and "/" are gone from the ring for a blank source, so a remembered one falls
                // back to "+" to keep the state and the ring in agreement.
                m.Operateur = 0;
            }
            Select(panel, kMathOperateur, m.Operateur);
        }
        // Stored last, because the test above compares the new choice with the old one.
        m.Source1 = v;
        break;
    }
    default:
        break;
    }
    return 0;
}

void InstallMath()
{
    cvi::RegisterPanelResource(kPanelMath, Build);
    cvi::BindCtrlCallback("Mathematique", Mathematique);
    ScopePanelParts& p = ScopeParts();
    p.EditeurMath = [](int n) {
        const int panel = CreatePanelMath(n);
        // A panel that failed to load is not installed; CreatePanelMath gives 0 or less in that
        // case.
        if (panel > 0) {
            cvi::PlacePanelBesideShown(panel);
            cvi::InstallPopup(panel);
        }
    };
    p.ActiverFonction = [](int n, int on, const std::string& f) { ActiverFonction(n, on, f.c_str()); };
    // Checks the formula, codes it and then evaluates the scale, and the order matters because the
    // evaluation works on the coded form. This replaces the shared parsing state.
    // GetVerticalScale's result is not passed on, so true means that the formula was valid.
    p.EchelleMath = [](int, const std::string& f, EchelleFonction& out) {
        if (!FormuleValide(f.c_str()))
            return false;
        CodageNPI(f.c_str());
        float scale = 0;
        char unit[6] = {};
        GetVerticalScale(scale, unit);
        out.scale = scale;
        out.unit = unit;
        return true;
    };
}

} // namespace ostrana
