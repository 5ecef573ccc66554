// Formatters, scale tables and the position and trigger-level conversions of the scope panel.
#include "ostrana/controle_scope.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/trace.h"
#include "ostrana/trace_files.h"
#include "platform/ansi.h"
#include "platform/c_number.h"
#include "platform/cvi_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace ostrana {

// Thirty values in descending order. GetHorizontalScale() subtracts 5 from the time base index
// before reading, so entry 0 serves index 5 and everything below it.
const double TbaseRangeFFT[30] = {2.5e8, 1e8,   5e7,   2.5e7, 1.25e7, 5e6,  2.5e6, 1.25e6, 5e5,  2.5e5,
                                  1.25e5, 62500, 25000, 12500, 6250,  2500, 1250,  625,    250,  125,
                                  62.5,  25,    12.5,  6.25,  2.5,    1.25, 0.625, 0.25,   0.125, 0.0625};

// Indices can come straight from the set-up record, so a value outside the table falls back to
// entry 0 instead of reading past the end.
int IndexSensValide(int index) { return index >= 0 && index < kSensIndexCount ? index : 0; }
int IndexTbaseValide(int index) { return index >= 0 && index < kTbaseIndexCount ? index : 0; }

// --- formatters ------------------------------------------------------------------------------

void Format_unite(double x, const char* unit, char* out)
{
    // The rows must stay in ascending order of their bound, since the first one that |x| is below
    // wins. 0.02 with unit "V" stops at the 'm' row, becomes 20 and prints as "20.0mV".
    struct Row {
        double below;
        double factor;
        char prefix;  // 0: none
    };
    static const Row rows[] = {{1e-6, 1e9, 'n'},  {0.001, 1e6, kMicro}, {1, 1000, 'm'},
                               {1000, 1, 0},      {1e6, 0.001, 'k'},    {1e9, 1e-6, 'M'}};
    const double a = std::fabs(x);
    // Giga is the starting assumption because no row covers it: values from 1e9 up, infinities and
    // NaN leave the loop with it unchanged.
    double y = x * 1e-9;
    char prefix = 'G';
    bool giga = true;
    if (!std::isnan(x))
        for (const Row& r : rows)
            if (a < r.below) {
                y = x * r.factor;
                prefix = r.prefix;
                giga = false;
                break;
            }
    const double ay = std::fabs(y);
    // Chosen after scaling, to show three significant digits: 5.00, 20.0, 500. Giga values keep
    // two decimals at any size.
    const char* number = giga || ay < 10 ? "%4.2f" : ay < 100 ? "%4.1f" : "%3.0f";
    char format[16];
    // Formats in two stages: this builds the real format, for example "%4.1fm%s", where the
    // doubled percent sign leaves a %s for the unit.
    std::snprintf(format, sizeof format, prefix ? "%s%c%%s" : "%s%%s", number, prefix);
    const plat::CNumericScope numbers;
    std::sprintf(out, format, y, unit ? unit : "");
}

std::string Format_unite(double value, const std::string& unit)
{
    char out[64 + 256];
    // Cut to 255 bytes so that the unit and its terminator stay within the 256 bytes reserved for
    // them in out.
    const std::string u = unit.substr(0, 255);
    Format_unite(value, u.c_str(), out);
    return out;
}

// Takes out whole units from the largest down and leaves the remainder in t for the next one.
// 90061 gives "1 jour 1 h 1 min 1 s ", with the trailing space. Units that come to zero are
// skipped, so anything under one second gives an empty string.
void Format_temps(double t, char* out)
{
    struct Part {
        double seconds;
        const char* format;
    };
    // Unit lengths of the recorder's durations: a month of 31 days, a week, a day, an hour,
    // a minute.
    static const Part parts[] = {{2678400, "%d mois "}, {604800, "%d sem "}, {86400, "%d jour "},
                                 {3600, "%d h "},       {60, "%d min "}};
    out[0] = 0;
    for (const Part& p : parts) {
        const double q = t / p.seconds;
        // Casting a double outside the integer's range is undefined, so negative, NaN and
        // oversized quotients become 0 and this unit is skipped.
        const std::uint32_t n = q > 0 && q < 4294967296.0 ? static_cast<std::uint32_t>(q) : 0;
        t -= n * p.seconds;
        if (n)
            std::sprintf(out + std::strlen(out), p.format, static_cast<int>(n));
    }
    // Truncates the fraction: 59.9 seconds left over print as 59. The range test guards the cast
    // as above.
    const int s = t > 0 && t < 2147483647.0 ? static_cast<int>(t) : 0;
    if (s)
        std::sprintf(out + std::strlen(out), "%d s ", s);
}

std::string Format_temps(double seconds)
{
    char out[128];
    Format_temps(seconds, out);
    return out;
}

// Labels that may hold kMicro or a unit from the set-up record are single-byte text and pass
// through here before they reach a control.
std::string TexteAffiche(const std::string& ansi)
{
    return plat::AnsiToUtf8(ansi, plat::TextCodepage::Windows1252);
}

std::string TexteAnsi(const std::string& utf8)
{
    return plat::Utf8ToAnsi(utf8, plat::TextCodepage::Windows1252);
}

// Reads the prefix off the end of a number formatted without unit, so the thresholds are those of
// Format_unite(). 0.02 gives 'm'. A scale without prefix gives its last digit, such as '0' for
// "5.00", which the multiplier functions below treat as factor 1.
char PrefixeEchelle(double scale)
{
    const std::string t = Format_unite(scale, "");
    return t.empty() ? '0' : t.back();
}

// Converts what the user typed, in the prefixed unit, to the base unit: 40 under 'm' becomes 0.04.
// Its cases must match those of MultiplicateurAffichage(), which holds the reciprocals; otherwise
// a displayed value would not read back as itself.
double MultiplicateurSaisie(char p)
{
    switch (p) {
    case 'M': return 1e6;
    case 'k': return 1000;
    case 'm': return 0.001;
    case 'n': return 1e-9;
    case kMicro: return 1e-6;
    default: return 1;
    }
}

double MultiplicateurAffichage(char p)
{
    switch (p) {
    case 'M': return 1e-6;
    case 'k': return 0.001;
    case 'm': return 1000;
    case 'n': return 1e9;
    case kMicro: return 1e6;
    default: return 1;
    }
}

// Replaces the digit that PrefixeEchelle() returns for an unprefixed scale with a space, so that
// it does not show up in front of the unit.
char PrefixeLabel(char p)
{
    return p == 'M' || p == 'k' || p == 'm' || p == 'n' || p == kMicro ? p : ' ';
}

// --- scales of the channels ---------------------------------------------------------------------

namespace {

bool VoieRappelee(int n) { return data[MemoireAffichee[n]] != 0; }
// On a two-channel unit, indices 2 and 3 have no input behind them and count as math channels even
// when MathActive is 0.
bool VoieMath(int n) { return data[MathActive[n]] != 0 || (n >= 2 && ScopeState().Appareil2Voies); }

std::string UniteTrace(int n)
{
    return plat::FieldText(ScopeState().dataTrace[n].Unite);
}

std::string UniteData(int n)
{
    return plat::FieldText(data[UniteVoie[n]]).substr(0, 3);
}

std::int16_t Arrondi(double v)
{
    // Rounds halves away from zero by shifting before the truncating cast: -2.6 becomes -3.1 and
    // then -3.
    return static_cast<std::int16_t>(static_cast<long>(v < 0 ? v - 0.5 : v + 0.5));
}

} // namespace

// Picks the source of the scale in a fixed order: a recalled memory first, then a math function,
// then the live input. The first two take probe factor and unit from dataTrace, the last from the
// set-up record. The result is per division without the probe factor, so callers multiply by
// *probe themselves. Both out pointers may be null.
double EchelleVoieN(int n, std::string* unit, double* probe)
{
    ScopePanelState& st = ScopeState();
    const EchelleVoie& t = st.dataTrace[n];
    double s, k;
    std::string u;
    if (VoieRappelee(n)) {
        s = SensRange[IndexSensValide(t.IndexSensibilite)];
        k = t.CoefSonde;
        u = UniteTrace(n);
    } else if (VoieMath(n)) {
        s = st.sensibFct[n];
        k = t.CoefSonde;
        u = UniteTrace(n);
    } else {
        s = SensRange[IndexSensValide(data[Sensibilite[n]])];
        k = data[Sonde[n]];
        u = UniteData(n);
    }
    if (unit)
        *unit = u;
    if (probe)
        *probe = k;
    return s;
}

// Turns a position typed in the displayed unit into a code of 22 steps per division. At 0.02 V/div
// with probe factor 1, an entry of 40 (mV) becomes 0.04 V, and 0.04 * 22 / 0.02 gives 44, two
// divisions. Returns 0 for a bad channel, 1 for an FFT position, which is stored without sending,
// and otherwise the result of DecadChx().
int MajDecadrageVoie(double x, int n, int fft)
{
    if (n < 0 || n > 3)
        return 0;
    double k = 1;
    double s = EchelleVoieN(n, nullptr, &k);
    double b = 0;
    // On the dB scale a division is 10 dB whatever the channel, and code 0 stands at -40 dB. An
    // entry of -20 gives X = 20 and code 44, which MajValDecadrage() shows as 44 * 10 / 22 - 40 =
    // -20 again.
    if (fft && data[EchelleFFT] == 1) {
        k = 1;
        s = 10;
        b = -4;
    }
    const double sk = s * k;
    const double X = (x - b * sk) * MultiplicateurSaisie(PrefixeEchelle(sk));
    // A zero scale or a non-finite ratio gives code 0, because converting such a value to an
    // integer is undefined.
    const std::int16_t code = sk != 0 && std::isfinite(X / sk) ? Arrondi(X * 22 / sk) : 0;
    if (fft) {
        data[DecadrageFFT[n]] = code;
        return 1;
    }
    // Stored before the command goes out, so the record holds the new code whatever DecadChx()
    // returns.
    data[Decadrage[n]] = code;
    return DecadChx(ScopeState().session, n, X);
}

void MajValDecadrage(int panel, int n)
{
    if (n < 0 || n > 3)
        return;
    std::string u;
    double k = 1;
    const double sk = EchelleVoieN(n, &u, &k) * k;
    const char p = PrefixeEchelle(sk);
    const double m = MultiplicateurAffichage(p);
    const int c = kCtrlPosition + n;
    cvi::SetCtrlAttribute(panel, c, cvi::ATTR_LABEL_TEXT, TexteAffiche(std::string(1, PrefixeLabel(p)) + u));
    const double r = 10 * sk * m;
    cvi::SetCtrlAttribute(panel, c, cvi::ATTR_MIN_VALUE, -r);
    cvi::SetCtrlAttribute(panel, c, cvi::ATTR_MAX_VALUE, r);
    cvi::SetCtrlAttribute(panel, c, cvi::ATTR_INCR_VALUE, sk * m / 22);
    // The position is held as a code of 1/22 division: the field holds whole steps, and says so.
    cvi::SetCtrlAttribute(panel, c, cvi::ATTR_HOLDS_STEPS, 1);
    cvi::SetCtrlVal(panel, c, data[Decadrage[n]] * sk * m / 22);
    if (!ScopeParts().AfficheTraceFFT())
        return;
    const int f = kCtrlPositionFFT + n;
    cvi::SetCtrlAttribute(panel, f, cvi::ATTR_HOLDS_STEPS, 1);
    if (data[EchelleFFT] == 1) {
        cvi::SetCtrlAttribute(panel, f, cvi::ATTR_LABEL_TEXT, std::string("dB"));
        cvi::SetCtrlAttribute(panel, f, cvi::ATTR_MIN_VALUE, -140.0);
        cvi::SetCtrlAttribute(panel, f, cvi::ATTR_MAX_VALUE, 60.0);
        cvi::SetCtrlAttribute(panel, f, cvi::ATTR_INCR_VALUE, 10.0 / 22);
        cvi::SetCtrlVal(panel, f, data[DecadrageFFT[n]] * 10.0 / 22 - 40);
    } else {
        cvi::SetCtrlAttribute(panel, f, cvi::ATTR_LABEL_TEXT, TexteAffiche(std::string(1, PrefixeLabel(p)) + u));
        cvi::SetCtrlAttribute(panel, f, cvi::ATTR_MIN_VALUE, -r);
        cvi::SetCtrlAttribute(panel, f, cvi::ATTR_MAX_VALUE, r);
        cvi::SetCtrlAttribute(panel, f, cvi::ATTR_INCR_VALUE, sk * m / 22);
        cvi::SetCtrlVal(panel, f, data[DecadrageFFT[n]] * sk * m / 22);
    }
}

float GetHorizontalScale(int i)
{
    // The clamps keep the subscripts within 0 to 29 here and 0 to 35 below. Index 7 reads entry 2,
    // so 5e7 / 5000 gives 10000.
    if (data[FenetresTrace] == 1)
        return static_cast<float>(TbaseRangeFFT[std::clamp(i - 5, 0, 29)] / 5000);
    return static_cast<float>(TbaseRange[std::clamp(i, 0, 35)] / 5000);
}

// --- trigger level ---------------------------------------------------------------------------------

namespace {

// Unlike EchelleVoieN(), the result already includes the probe factor, and a math function does
// not change it.
double EchelleTrig(int c, std::string& u)
{
    ScopePanelState& st = ScopeState();
    const EchelleVoie& t = st.dataTrace[c];
    // Tested first, so on a two-channel unit index 3 gets this fixed scale in volts even if a
    // memory is shown there.
    if (c == 3 && st.Appareil2Voies) {
        u = "V";
        return SensRange[4] * 1.0;
    }
    if (data[MemoireAffichee[c]]) {
        u = UniteTrace(c);
        return SensRange[IndexSensValide(t.IndexSensibilite)] * t.CoefSonde;
    }
    // A column that shows a math function still triggers on its input (the source "CH1"..):
    // the level is the input's, in its unit and on its V/div, as the trace window's trigger
    // marker sends it.
    u = UniteData(c);
    return SensRange[IndexSensValide(data[Sensibilite[c]])] * data[Sonde[c]];
}

} // namespace

double EchelleTrigVoie(int channel)
{
    // An invalid channel yields 1 rather than 0.
    if (channel < 0 || channel > 3)
        return 1;
    std::string u;
    return EchelleTrig(channel, u);
}

// Converts a level typed in the displayed unit. The code counts 1/22 divisions and is optional,
// while the command gets the level in the base unit. With send at 0 nothing goes out and the
// result is 0. Because channel is unsigned, a negative argument wraps to a large number and is
// rejected by the upper bound alone.
int MajTrigLevelVoie(double level, std::int16_t* code, std::uint16_t channel, int send)
{
    if (channel > 3)
        return 0;
    std::string u;
    const double s = EchelleTrig(channel, u);
    const double v = level * MultiplicateurSaisie(PrefixeEchelle(s));
    if (code)
        *code = s != 0 && std::isfinite(v * 22 / s) ? Arrondi(v * 22 / s) : 0;
    return send ? TrigLevelChx(ScopeState().session, v) : 0;
}

int MajValTrigLevel(int panel, int control, int levelCode, int channel)
{
    if (channel < 0 || channel > 3)
        return 0;
    std::string u;
    const double s = EchelleTrig(channel, u);
    const char p = PrefixeEchelle(s);
    const double f = MultiplicateurAffichage(p);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_LABEL_TEXT, TexteAffiche(std::string(1, PrefixeLabel(p)) + u));
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_MIN_VALUE, -8 * s * f);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_MAX_VALUE, 8 * s * f);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_INCR_VALUE, s * f / 22);
    cvi::SetCtrlAttribute(panel, control, cvi::ATTR_HOLDS_STEPS, 1);  // the level is held as a code
    return cvi::SetCtrlVal(panel, control, levelCode * (s * f / 22));
}

} // namespace ostrana
