// Math channels MATH1-MATH4: the formula language (keywords, tokenizer, checker), the
// predefined formulas, the ".FCT" formula files, the reverse-Polish coding with its scale
// evaluation, switching a formula on the instrument, and the formula editor (panel 18).
//
// Everything runs on the user-interface thread. The tokenizer reads the two-channel flag of
// the scope panel's state (ScopeState().Appareil2Voies).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace ostrana {

// --- formula language ----------------------------------------------------------------------
// A formula text with its terminator fits in 100 bytes (the stored forms and ".FCT").
inline constexpr int kFormuleOctets = 100;
inline constexpr int kFormuleMaxCaracteres = kFormuleOctets - 1;
// A number literal holds at most 7 characters.
inline constexpr int kNombreMaxCaracteres = 7;
inline constexpr int kNombreMotsCles = 32;
inline constexpr int kMaxMembres = 102;

// The keywords; a keyword's token code is its index. 0 (a blank) is never matched.
extern const char* const MotsCles[kNombreMotsCles];
enum Jeton : std::int16_t {
    kJetonT = 1,
    kJetonCh1 = 2,
    kJetonCh4 = 5,
    kJetonChiffre0 = 6,
    kJetonChiffre9 = 15,
    kJetonPoint = 16,
    kJetonPi = 17,
    kJetonMoins = 18,
    kJetonPlus = 19,
    kJetonDivise = 20,
    kJetonFois = 21,
    kJetonParenthese = 22,
    kJetonDivv = 23,
    kJetonDivh = 24,
    kJetonStep = 25,
    kJetonSqrt = 30,
    kJetonFermante = 31,
};

// Member kinds of a checked formula.
enum TypeMembre : std::uint16_t {
    kMembreAucun = 0,
    kMembreOperateur = 1,
    kMembreMoinsUnaire = 2,
    kMembreOuvrante = 3,
    kMembreEntier = 4,
    kMembreReel = 5,
    kMembreFermante = 6,
    kMembreVoie = 7,
    kMembreTemps = 8,
    kMembreFin = 15,  // end of the reverse-Polish code
};

struct Membre {
    std::uint16_t type = kMembreAucun;
    std::int32_t entier = 0;  // token code, integer constant
    float reel = 0;           // real constant (type 5)
};

struct EtatFormule {
    char FonctionDefinition[kFormuleOctets] = {};  // the formula being edited
    std::int16_t IdentifierStack[kFormuleOctets] = {};
    Membre TabMembres[kMaxMembres];
    std::uint16_t NbreMembres = 0;
    Membre NPIStack[kMaxMembres];
};
EtatFormule& Formule();

// Tokenizes formula into IdentifierStack (-1 after the last token). False for a text that
// is not made of keywords (blanks between them are skipped), for "ch3"/"ch4" on a
// two-channel instrument, and for a text longer than 99 characters.
bool AnalyseSyntaxique(const char* formula);
// Builds TabMembres from IdentifierStack and checks their order and brackets. A number
// literal longer than 7 characters is refused. An empty formula is accepted.
bool AnalyseSemantique();
// Both checks.
bool FormuleValide(const char* formula);

// The 72 predefined formulas, by 16 × first source + 4 × operator + second source.
inline constexpr int kNombreFonctionsPredefinies = 72;
extern const char FonctionPredefinie[kNombreFonctionsPredefinies][20];
int IndexFonctionPredefinie(int source1, int operateur, int source2);

// Reverse-Polish coding of the checked formula (TabMembres) into NPIStack.
void CodageNPI(const char* formula);
int CodageSegmentNPI(int first, int last, int& out);
// The math channel's scale (8/262143) and unit ("div"); 0, or 1 when the evaluation of
// NPIStack cannot derive a scale from the formula.
int GetVerticalScale(float& scale, char (&unit)[6]);
// kind 0: volts per count of sensitivity index (0-15); kind 3: 10/32767; else 0.
float GetSensibility(int index, int kind);

// ".FCT" files: 100 bytes, the formula zero-terminated.
// Writes the 100 bytes of the formula buffer; false with "FILE ERROR" when it cannot.
bool SauvegardeFonction(const std::string& path, const char (&formula)[kFormuleOctets]);
// Reads up to 100 bytes (always terminated within them) and checks them: a refused formula
// empties the buffer with "WARNING !" / "Formula error !"; a file that cannot be opened gives
// "FILE ERROR". False in both cases.
bool RappelFonction(const std::string& path, char (&formula)[kFormuleOctets]);

// --- switching a math channel ----------------------------------------------------------------
// Stores formula as FonctionMath[n]; on: sends "CALC:MATH%d (%s)" (1 for an empty formula,
// nothing sent), off: "CALC:MATH%d:DEL" and the probe factor again. The caller holds DialCom.
int ActiverFonction(int n, int on, const char* formula);

// --- the editor (panel 18) -------------------------------------------------------------------
struct EtatMath {
    int Voie = 0;
    int Appliquer = 0;
    int Source1 = 0;  // 0-3 ch1-ch4, 4 none
    int Operateur = 0;  // 0 "+", 1 "-", 2 "*", 3 "/"
    int Source2 = 0;
    // The text box held more than 99 characters: validation refuses what was kept of it.
    bool TexteTropLong = false;
};
EtatMath& Math();

inline constexpr int kPanelMath = 18;
enum MathControl {
    kMathTexte = 1,        // formula text box
    kMathRAZ = 2,          // "Reset"
    kMathClavier = 3,      // keyword list
    kMathOuvrir = 4,       // "Open..."
    kMathSauver = 5,       // "Save..."
    kMathSaisir = 6,       // "Enter"
    kMathValider = 7,      // validation
    kMathAnnuler = 8,      // "Cancel"
    kMathAppliquer = 9,    // "Apply the function"
    kMathOperateur = 10,
    kMathSource2 = 11,
    kMathSource1 = 12,
    kMathLabelFonction = 13,
    kMathLabelMsg = 14,    // 14-17 the help texts
};

// What the editor reaches outside this module; the program fills them.
struct MathHooks {
    std::function<std::string()> RepFonction;              // folder of ".FCT" files
    std::function<void(const std::string&)> SetRepFonction;
    std::function<void(int& top, int& left)> PositionFenetrePrincipale;
    std::function<void(int& height, int& width)> TailleMoniteur;
    // Recorder mode (ModeAppareil 1): its panel's refresh and its channel on/off button.
    std::function<void()> MAJ_controleRecorder;
    std::function<void(int channel)> EteindreVoieRecorder;
    // The scope panel's cursors, and the XY window's source read-outs.
    std::function<void()> AffichageCurseurs;
    std::function<void(int channel, const std::string& info)> InfosSourceXY;
};
MathHooks& MathParts();
void ResetMathParts();

// Opens the editor for MATH<n+1> as a modal popup; returns its panel.
int CreatePanelMath(int n);
int Mathematique(int panel, int control, int event, void* data, int eventData1, int eventData2);
void ChangeLanguePanelMath(int panel, int n);
// Registers panel 18 and the callback, and fills the scope panel's math hooks.
void InstallMath();

} // namespace ostrana
