// The formula language: keywords, tokenizer, checker, predefined formulas, reverse-Polish
// coding and its scale evaluation, the sensitivity table and the ".FCT" files.
#include "ostrana/math_fonctions.h"

#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/langue.h"
#include "platform/ansi.h"
#include "platform/safe_file.h"
#include "platform/cvi_panel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include "platform/c_number.h"

namespace ostrana {

// The order matters beyond the codes: the opening brackets and the operators are tested as ranges,
// and CodageSegmentNPI compares operator codes. No keyword is the start of another, so the first
// match is the only one; a new "tan(" placed after "t" would be read as "t" and the rest refused.
const char* const MotsCles[kNombreMotsCles] = {
    " ", "t", "ch1", "ch2", "ch3", "ch4", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    ".", "pi", "-", "+", "/", "*", "(", "divv(", "divh(", "step(", "sin(", "cos(", "exp(",
    "log(", "sqrt(", ")"};

// Each row of four shares a first source and an operator; the last two rows have no first source.
// Products are divided by divv(1), quotients multiplied by it, and a channel divided by itself is
// the constant divv(1).
const char FonctionPredefinie[kNombreFonctionsPredefinies][20] = {
    "ch1+ch1", "ch1+ch2", "ch1+ch3", "ch1+ch4",
    "ch1-ch1", "ch1-ch2", "ch1-ch3", "ch1-ch4",
    "(ch1*ch1)/divv(1)", "(ch1*ch2)/divv(1)", "(ch1*ch3)/divv(1)", "(ch1*ch4)/divv(1)",
    "divv(1)", "(divv(1)*ch1/ch2)", "(divv(1)*ch1/ch3)", "(divv(1)*ch1/ch4)",
    "ch2+ch1", "ch2+ch2", "ch2+ch3", "ch2+ch4",
    "ch2-ch1", "ch2-ch2", "ch2-ch3", "ch2-ch4",
    "(ch2*ch1)/divv(1)", "(ch2*ch2)/divv(1)", "(ch2*ch3)/divv(1)", "(ch2*ch4)/divv(1)",
    "(divv(1)*ch2/ch1)", "divv(1)", "(divv(1)*ch2/ch3)", "(divv(1)*ch2/ch4)",
    "ch3+ch1", "ch3+ch2", "ch3+ch3", "ch3+ch4",
    "ch3-ch1", "ch3-ch2", "ch3-ch3", "ch3-ch4",
    "(ch3*ch1)/divv(1)", "(ch3*ch2)/divv(1)", "(ch3*ch3)/divv(1)", "(ch3*ch4)/divv(1)",
    "(divv(1)*ch3/ch1)", "(divv(1)*ch3/ch2)", "divv(1)", "(divv(1)*ch3/ch4)",
    "ch4+ch1", "ch4+ch2", "ch4+ch3", "ch4+ch4",
    "ch4-ch1", "ch4-ch2", "ch4-ch3", "ch4-ch4",
    "(ch4*ch1)/divv(1)", "(ch4*ch2)/divv(1)", "(ch4*ch3)/divv(1)", "(ch4*ch4)/divv(1)",
    "(divv(1)*ch4/ch1)", "(divv(1)*ch4/ch2)", "(divv(1)*ch4/ch3)", "divv(1)",
    "ch1", "ch2", "ch3", "ch4",
    "-ch1", "-ch2", "-ch3", "-ch4",
};

// One state is shared by all callers: a new check replaces the tokens and members of the formula
// before it, while NPIStack keeps its content until the next CodageNPI.
EtatFormule& Formule()
{
    static EtatFormule state;
    return state;
}

int IndexFonctionPredefinie(int source1, int operateur, int source2)
{
    // ch2 / ch1 is (1, 3, 0): 16 + 12 + 0 = 28, "(divv(1)*ch2/ch1)". With no first source (4), "+"
    // gives 64-67 and "-" 68-71, while "*" and "/" start at 72 and yield -1.
    const int i = 16 * source1 + 4 * operateur + source2;
    return i >= 0 && i < kNombreFonctionsPredefinies ? i : -1;
}

// --- tokenizer ------------------------------------------------------------------------------

bool AnalyseSyntaxique(const char* formula)
{
    EtatFormule& f = Formule();
    // The -1 entries end the list wherever tokenizing stops. A text of at most 99 characters gives
    // at most 99 tokens, so the last entry keeps its -1.
    for (auto& t : f.IdentifierStack)
        t = -1;
    if (!formula)
        return true;
    // The token stack and the stored forms hold 99 characters; a longer text is refused
    // rather than tokenized past them.
    if (::strnlen(formula, kFormuleOctets) > kFormuleMaxCaracteres)
        return false;
    const bool twoChannels = ScopeState().Appareil2Voies != 0;
    int count = 0;
    const char* p = formula;
    while (*p) {
        while (*p == ' ')
            ++p;
        if (!*p)
            return false;  // trailing blanks
        int found = -1;
        for (int k = 1; k < kNombreMotsCles; ++k) {
            const std::size_t n = std::strlen(MotsCles[k]);
            if (std::strncmp(p, MotsCles[k], n) == 0) {
                found = k;
                break;
            }
        }
        if (found < 0)
            return false;
        if (twoChannels && (found == kJetonCh1 + 2 || found == kJetonCh4))
            return false;
        if (count >= kFormuleOctets - 1)
            return false;
        f.IdentifierStack[count++] = static_cast<std::int16_t>(found);
        p += std::strlen(MotsCles[found]);
    }
    return true;
}

// --- checker --------------------------------------------------------------------------------

namespace {

// Tells whether a member of kind type may follow one of kind avant. An operand needs an operator,
// a unary minus or an opening bracket before it, so "2ch1" is refused; a closing bracket needs a
// finished operand, so "()" is refused too.
bool Accepte(std::uint16_t type, std::uint16_t avant)
{
    switch (type) {
    case kMembreOperateur:
    case kMembreFermante:
        return avant == kMembreEntier || avant == kMembreReel || avant == kMembreFermante ||
               avant == kMembreVoie || avant == kMembreTemps;
    case kMembreMoinsUnaire:
        return avant == kMembreAucun || avant == kMembreOperateur || avant == kMembreOuvrante;
    case kMembreOuvrante:
        return avant == kMembreAucun || avant == kMembreOperateur || avant == kMembreMoinsUnaire ||
               avant == kMembreOuvrante;
    case kMembreEntier:
    case kMembreReel:
    case kMembreVoie:
    case kMembreTemps:
        return avant == kMembreOperateur || avant == kMembreMoinsUnaire || avant == kMembreOuvrante;
    default:
        return false;
    }
}

} // namespace

bool AnalyseSemantique()
{
    EtatFormule& f = Formule();
    f.NbreMembres = 0;
    if (f.IdentifierStack[0] < 0)
        return true;
    // "(" tokens ")"
    std::int16_t list[kFormuleOctets + 2];
    int n = 0;
    // The added pair puts an opening bracket before a leading minus, and its closing bracket
    // flushes a number that ends the text. With 99 tokens the list holds 101 entries, and the
    // members never outnumber them.
    list[n++] = kJetonParenthese;
    for (int i = 0; i < kFormuleOctets && f.IdentifierStack[i] >= 0; ++i)
        list[n++] = f.IdentifierStack[i];
    list[n++] = kJetonFermante;

    char number[kNombreMaxCaracteres + 1];
    int digits = 0;
    int members = 0;
    auto add = [&](std::uint16_t type, std::int32_t value, float real = 0) {
        Membre& m = f.TabMembres[members++];
        m.type = type;
        m.entier = value;
        m.reel = real;
    };
    for (int i = 0; i < n; ++i) {
        const int t = list[i];
        if ((t >= kJetonChiffre0 && t <= kJetonChiffre9) || t == kJetonPoint) {
            // The number text holds 7 characters: a longer literal is refused.
            if (digits >= kNombreMaxCaracteres)
                return false;
            number[digits++] = MotsCles[t][0];
            continue;
        }
        // A pending number becomes a member before the current token is looked at, so that in
        // "2-ch1" the minus finds an integer before it and counts as an operator. Seven digits
        // give at most 9999999, which fits entier.
        if (digits > 0) {
            number[digits] = 0;
            if (std::strchr(number, '.'))
                add(kMembreReel, 0, plat::StrtofC(number, nullptr));
            else
                add(kMembreEntier, static_cast<std::int32_t>(std::strtol(number, nullptr, 10)));
            digits = 0;
        }
        // After an operator or an opening bracket a minus is unary, so "-ch1" and "ch1*-ch2" are
        // accepted. In "--ch1" the second minus follows a unary one, counts as an operator and is
        // refused by Accepte.
        const std::uint16_t previous = members ? f.TabMembres[members - 1].type : std::uint16_t(kMembreAucun);
        if (t == kJetonT)
            add(kMembreTemps, t);
        else if (t >= kJetonCh1 && t <= kJetonCh4)
            add(kMembreVoie, t);
        else if (t == kJetonPi)
            add(kMembreReel, t, 3.1415927f);
        else if (t == kJetonMoins)
            add(previous == kMembreOperateur || previous == kMembreOuvrante ? std::uint16_t(kMembreMoinsUnaire) : std::uint16_t(kMembreOperateur), t);
        else if (t >= kJetonPlus && t <= kJetonFois)
            add(kMembreOperateur, t);
        else if (t >= kJetonParenthese && t <= kJetonSqrt)
            add(kMembreOuvrante, t);
        else if (t == kJetonFermante)
            add(kMembreFermante, t);
        else
            return false;
    }
    f.NbreMembres = static_cast<std::uint16_t>(members);

    int balance = 0;
    std::uint16_t previous = kMembreAucun;
    for (int i = 0; i < members; ++i) {
        const std::uint16_t type = f.TabMembres[i].type;
        if (!Accepte(type, previous))
            return false;
        if (type == kMembreOuvrante)
            ++balance;
        else if (type == kMembreFermante)
            --balance;
        previous = type;
    }
    return balance == 0;
}

// When the tokenizer refuses a text the checker does not run, and TabMembres and NbreMembres still
// describe the formula checked before.
bool FormuleValide(const char* formula) { return AnalyseSyntaxique(formula) && AnalyseSemantique(); }

// --- reverse-Polish coding ------------------------------------------------------------------

namespace {

// Past 101 members nothing more is stored, which leaves the last entry for the end mark CodageNPI
// writes at out.
void Emet(const Membre& m, int& out)
{
    Membre* npi = Formule().NPIStack;
    if (out < kMaxMembres - 1)
        npi[out++] = m;
}

bool Operande(std::uint16_t type)
{
    return type == kMembreEntier || type == kMembreReel || type == kMembreVoie || type == kMembreTemps;
}

} // namespace

// Codes the members from first up to the bracket that closes the segment and returns the index
// after it. Operands go out at once, operators wait on a stack local to each level, and a bracket
// or function goes out after its content; out is shared by all levels. "divv(1)*ch1" becomes 1,
// divv(, ch1, *.
int CodageSegmentNPI(int first, int last, int& out)
{
    EtatFormule& f = Formule();
    Membre stack[kMaxMembres];
    int sp = 0;
    // A unary minus belongs to the operand or bracket just sent out. The checker lets no two stand
    // together, so one pop is enough.
    auto waitingMinus = [&] {
        if (sp > 0 && stack[sp - 1].type == kMembreMoinsUnaire)
            Emet(stack[--sp], out);
    };
    int i = first;
    while (i <= last && i < f.NbreMembres) {
        const Membre& m = f.TabMembres[i];
        if (Operande(m.type)) {
            Emet(m, out);
            waitingMinus();
        } else if (m.type == kMembreMoinsUnaire) {
            stack[sp++] = m;
        } else if (m.type == kMembreOperateur) {
            while (sp > 0 && stack[sp - 1].entier >= m.entier)
                Emet(stack[--sp], out);
            stack[sp++] = m;
        } else if (m.type == kMembreOuvrante) {
            i = CodageSegmentNPI(i + 1, last, out);
            Emet(m, out);
            waitingMinus();
            continue;
        } else if (m.type == kMembreFermante) {
            while (sp > 0)
                Emet(stack[--sp], out);
            return i + 1;
        }
        ++i;
    }
    while (sp > 0)
        Emet(stack[--sp], out);
    return i;
}

// Codes what AnalyseSemantique left in TabMembres; the text is only tested for being empty, so the
// checker must have accepted the same formula just before. For "ch1-ch2" the members (, ch1, -,
// ch2, ) become ch1, ch2, -.
void CodageNPI(const char* formula)
{
    EtatFormule& f = Formule();
    // With end marks everywhere, an early return leaves an empty code, for which GetVerticalScale
    // returns 1.
    for (auto& m : f.NPIStack)
        m = Membre{kMembreFin, 0, 0};
    if (!formula || !*formula || f.NbreMembres < 2)
        return;
    // The members are the formula within one outer bracket pair: code what it holds.
    int out = 0;
    CodageSegmentNPI(1, f.NbreMembres - 1, out);
    f.NPIStack[out] = Membre{kMembreFin, 0, 0};
}

// --- scales ---------------------------------------------------------------------------------

float GetSensibility(int index, int kind)
{
    // Index 8 has the factor 1.0, so its entry, about 3.05e-5, is also the scale GetVerticalScale
    // hands out. An index outside 0-15 gives 0, and Evalue refuses to divide another scaled value
    // by that.
    static const float table[16] = {
        float(0.0025 * 8 / 262143), float(0.005 * 8 / 262143), float(0.01 * 8 / 262143),
        float(0.02 * 8 / 262143),   float(0.05 * 8 / 262143),  float(0.1 * 8 / 262143),
        float(0.2 * 8 / 262143),    float(0.5 * 8 / 262143),   float(1.0 * 8 / 262143),
        float(2.0 * 8 / 262143),    float(5.0 * 8 / 262143),   float(10.0 * 8 / 262143),
        float(20.0 * 8 / 262143),   float(50.0 * 8 / 262143),  float(100.0 * 8 / 262143),
        float(200.0 * 8 / 262143)};
    if (kind == 0)
        return index >= 0 && index < 16 ? table[index] : 0.0f;
    if (kind == 3)
        return 10.0f / 32767.0f;
    return 0.0f;
}

namespace {

struct Valeur {
    double v = 0;
    std::string unite;
    bool echelle = false;  // a channel or the time, with its scale
};

// Evaluates NPIStack for its scale: false where the formula's scale cannot be derived.
bool Evalue()
{
    // Each operator replaces its two operands on the stack with their result. With both channels
    // at s = 8/262143, probe factor 1 and unit "V", "(ch1*ch2)/divv(1)" becomes s × s, then ×
    // 32768, which is about s again, in volts squared.
    const EtatFormule& f = Formule();
    Valeur stack[kMaxMembres];
    int sp = 0;
    int scaled = 0;
    for (int i = 0; i < kMaxMembres && f.NPIStack[i].type != kMembreFin; ++i) {
        const Membre& m = f.NPIStack[i];
        switch (m.type) {
        case kMembreEntier:
            stack[sp++] = Valeur{double(m.entier), "", false};
            break;
        case kMembreReel:
            stack[sp++] = Valeur{double(m.reel), "", false};
            break;
        case kMembreVoie: {
            const int n = m.entier - kJetonCh1;
            const double s = GetSensibility(data[Sensibilite[n]], 0) * double(data[Sonde[n]]);
            stack[sp++] = Valeur{s, plat::FieldText(data[UniteVoie[n]]), true};
            ++scaled;
            break;
        }
        case kMembreTemps:
            stack[sp++] = Valeur{double(GetHorizontalScale(data[BaseDeTemps])), "s", true};
            ++scaled;
            break;
        case kMembreMoinsUnaire:
            if (sp < 1)
                return false;
            stack[sp - 1].v = -stack[sp - 1].v;
            break;
        case kMembreOuvrante:
            if (sp < 1)
                return false;
            // The bracket comes after its content, so the value it acts on is on top of the stack.
            // divv(1) becomes 32768 and divh(1) 5000; both stay constants, as echelle is
            // untouched.
            if (m.entier == kJetonDivv) {
                stack[sp - 1].v *= 262144.0 / 8;
                stack[sp - 1].unite.clear();
            } else if (m.entier == kJetonDivh) {
                stack[sp - 1].v *= 50000.0 / 10;
                stack[sp - 1].unite.clear();
            } else if (m.entier != kJetonParenthese) {
                return false;  // step, sin, cos, exp, log, sqrt
            }
            break;
        case kMembreOperateur: {
            if (sp < 2)
                return false;
            const Valeur b = stack[--sp];
            Valeur& a = stack[sp - 1];
            const auto first = [](const std::string& u) { return u.empty() ? std::string() : u.substr(0, 1); };
            if (m.entier == kJetonPlus || m.entier == kJetonMoins) {
                // Two scaled values combine only when scale and unit match exactly. A constant
                // shifts the curve without changing its scale, so it is dropped: ch1+2 keeps the
                // scale of ch1.
                if (a.echelle && b.echelle) {
                    if (a.v != b.v || a.unite != b.unite)
                        return false;
                } else if (b.echelle) {
                    a = b;
                } else if (!a.echelle) {
                    a.v = m.entier == kJetonPlus ? a.v + b.v : a.v - b.v;
                }
            } else if (m.entier == kJetonDivise) {
                if (a.echelle && b.echelle) {
                    if (b.v == 0)
                        return false;
                    a.v /= b.v;
                    a.unite = first(a.unite) + "/" + first(b.unite);
                } else if (a.echelle || b.echelle) {
                    const Valeur& s = a.echelle ? a : b;
                    const Valeur& c = a.echelle ? b : a;
                    // The scale moves against the formula: ch1/2 halves the counts, so one count
                    // of the result is worth twice as much. For "*" below, the constant divides
                    // the scale instead, which is why a zero is refused there.
                    a = Valeur{s.v * c.v, s.unite, true};
                } else {
                    if (b.v == 0)
                        return false;
                    a.v /= b.v;
                }
            } else {  // "*"
                if (a.echelle && b.echelle) {
                    a.v *= b.v;
                    if (!a.unite.empty() && !b.unite.empty() && a.unite[0] == b.unite[0])
                        a.unite = first(a.unite) + "\xB2";
                    else
                        a.unite = first(a.unite) + first(b.unite);
                } else if (a.echelle || b.echelle) {
                    const Valeur& s = a.echelle ? a : b;
                    const Valeur& c = a.echelle ? b : a;
                    if (c.v == 0)
                        return false;
                    a = Valeur{s.v / c.v, s.unite, true};
                } else {
                    a.v *= b.v;
                }
            }
            break;
        }
        default:
            return false;
        }
    }
    // ch1 and ch1-ch2 can pass; a formula of constants has no scaled value and ch1+ch2+ch3 has
    // three, so both fail. Each use counts, which makes ch1*ch1 two.
    return scaled >= 1 && scaled <= 2 && sp == 1;
}

} // namespace

// CodageNPI must have run for the formula first. scale and unit get the same values in either
// case: what Evalue computes stays in its local stack, and only its success decides the result.
int GetVerticalScale(float& scale, char (&unit)[6])
{
    scale = GetSensibility(8, 0);
    std::snprintf(unit, sizeof unit, "div");
    return Evalue() ? 0 : 1;
}

// --- ".FCT" files ---------------------------------------------------------------------------

namespace {

void Message(const Texts5& title, const Texts5& text) { cvi::GenericMessagePopup(Texte(title), Texte(text), {"OK"}, 1, 1); }

} // namespace

bool SauvegardeFonction(const std::string& path, const char (&formula)[kFormuleOctets])
{
    // The explicit length is needed: a view made from the array as a C string would end at the
    // first zero, and the file would be shorter than 100 bytes.
    if (!plat::WriteFileSafely(path, std::string_view(formula, kFormuleOctets))) {
        Message(TitreErreurFichier, MsgErreurCreationFichierFonction);
        return false;
    }
    return true;
}

bool RappelFonction(const std::string& path, char (&formula)[kFormuleOctets])
{
    std::ifstream file(path, std::ios::in);
    if (!file) {
        Message(TitreErreurFichier, MsgErreurCreationFichierFonction);
        return false;
    }
    // Clearing first means a file shorter than 100 bytes still ends in zeros. An empty file gives
    // the empty formula, which is accepted.
    std::memset(formula, 0, sizeof formula);
    file.read(formula, kFormuleOctets);
    // A file without a terminator in its 100 bytes is cut at 99 characters.
    formula[kFormuleOctets - 1] = 0;
    if (!FormuleValide(formula)) {
        std::memset(formula, 0, sizeof formula);
        Message(MsgAttention, MsgErreurFonctionMath);
        return false;
    }
    return true;
}

} // namespace ostrana
