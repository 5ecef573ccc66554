// The formatters and the channel, time-base and trigger-level conversions of the scope panel.
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"

#include "platform/ansi.h"
#include "platform/cvi_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace ostrana;

namespace {

// Checks how numbers become text and how scope settings convert between stored integer codes and
// the values shown on a panel. The two formatter tests are plain tables of inputs and texts. The
// others run on a fixture that rebuilds the global state and a panel of numeric controls before
// each test. They write codes into the shared data table, call the update function, then read
// label, limits, step and value back from the control, or go the other way from a typed value to
// the stored code.
TEST(FormatUnite, PrefixAndDecimalsByMagnitude)
{
    // The prefix follows the magnitude, so -0.2 gives "-200mV", and zero takes the nano prefix.
    // Decimals are chosen before rounding: 9.999 counts as a one-digit value with two decimals,
    // hence "10.00V" with four digits.
    struct Row {
        double value;
        const char* unit;
        const char* text;
    } rows[] = {
        {0.0025, "V", "2.50mV"},      {0.025, "V", "25.0mV"},   {0.25, "V", "250mV"},
        {1, "V", "1.00V"},            {25, "V", "25.0V"},       {200, "V", "200V"},
        {1000, "V", "1.00kV"},        {5e-8, "s/div", "50.0ns/div"}, {2.5e8, "Hz", "250MHz"},
        {62.5, "Hz/div", "62.5Hz/div"}, {0.0625, "Hz", "62.5mHz"}, {0, "V", "0.00nV"},
        {-0.2, "V", "-200mV"},        {1.5e9, "Hz", "1.50GHz"}, {9.999, "V", "10.00V"},
        {2.5e-6, "s", "2.50\xB5s"},   {-1e-3, "", "-1.00m"},    {2, "", "2.00"},
    };
    for (const Row& r : rows) {
        char out[64];
        // The buffer and string overloads must agree on every row.
        Format_unite(r.value, r.unit, out);
        EXPECT_STREQ(out, r.text) << r.value;
        EXPECT_EQ(Format_unite(r.value, std::string(r.unit)), r.text);
    }
    // The micro sign is the one byte 0xB5; the display helper turns it into UTF-8.
    EXPECT_EQ(Format_unite(1e-5, "s").size(), 6u);
    EXPECT_EQ(TexteAffiche(Format_unite(1e-5, "s")), "10.0\xC2\xB5s");
    // The reverse helper must bring the two UTF-8 bytes back to the single byte that the formatter
    // produces.
    EXPECT_EQ(TexteAnsi("10.0\xC2\xB5s"), Format_unite(1e-5, "s"));
}

TEST(FormatTemps, CountsFromMonthsToSeconds)
{
    // Units that count zero are left out, so zero seconds gives an empty text, and fractions are
    // cut: 59.9 reads as 59 s. A month is 31 days, which leaves exactly one day in the long case
    // below.
    EXPECT_EQ(Format_temps(0), "");
    EXPECT_EQ(Format_temps(59.9), "59 s ");
    EXPECT_EQ(Format_temps(3600), "1 h ");
    EXPECT_EQ(Format_temps(31 * 86400.0 + 86400 + 3600 + 60 + 1), "1 mois 1 jour 1 h 1 min 1 s ");
    EXPECT_EQ(Format_temps(604800 * 2 + 30), "2 sem 30 s ");
}

class ScopeValues : public ::testing::Test {
protected:
    // The resets come first because the panel, its controls and the FFT hook are then built on the
    // fresh state.
    void SetUp() override
    {
        cvi::ResetModel();
        ResetScopeState();
        ResetScopeParts();
        InitDatabase();
        // The hook reads fftOpen when called, so a test switches the FFT view just by setting the
        // flag.
        ScopeParts().AfficheTraceFFT = [this] { return fftOpen; };
        panel = cvi::NewPanel(0, "scope", 0, 0, 400, 800);
        for (int n = 0; n < 4; ++n) {
            cvi::NewCtrl(panel, cvi::CtrlKind::Numeric, kCtrlPosition + n, "", 0, 0);
            cvi::NewCtrl(panel, cvi::CtrlKind::Numeric, kCtrlPositionFFT + n, "", 0, 0);
        }
        cvi::NewCtrl(panel, cvi::CtrlKind::Numeric, kCtrlNiveauTrig, "", 0, 0);
    }
    struct Control {
        std::string label;
        double min, max, step, value;
    };
    Control Read(int control)
    {
        // Zeroed first, so an attribute that cannot be read shows up as 0 or an empty label.
        Control c{};
        cvi::GetCtrlAttribute(panel, control, cvi::ATTR_LABEL_TEXT, c.label);
        cvi::GetCtrlAttribute(panel, control, cvi::ATTR_MIN_VALUE, c.min);
        cvi::GetCtrlAttribute(panel, control, cvi::ATTR_MAX_VALUE, c.max);
        cvi::GetCtrlAttribute(panel, control, cvi::ATTR_INCR_VALUE, c.step);
        cvi::GetCtrlVal(panel, control, c.value);
        return c;
    }
    int panel = 0;
    bool fftOpen = false;
};

TEST_F(ScopeValues, TypedPositionStoresRoundedCodeAwayFromZero)
{
    data[Sensibilite[0]] = 8;  // 1 V/div
    data[Sonde[0]] = 1.0f;
    // A division is 22 codes: -0.1 V at 1 V/div is -2.2, stored as -2. The code is stored even
    // though the command fails without a link.
    EXPECT_NE(MajDecadrageVoie(-0.1, 0, 0), 1) << "no link: the command's status comes back";
    EXPECT_EQ(data[Decadrage[0]], -2);
    MajValDecadrage(panel, 0);
    EXPECT_EQ(Read(kCtrlPosition).label, " V");

    data[Sensibilite[1]] = 6;  // 200 mV/div
    // Code 22 is one division, so 200 mV; the limits are ten divisions either way and one step is
    // one code.
    data[Decadrage[1]] = 22;
    MajValDecadrage(panel, 1);
    const Control c = Read(kCtrlPosition + 1);
    EXPECT_EQ(c.label, "mV");
    EXPECT_DOUBLE_EQ(c.min, -2000);
    EXPECT_DOUBLE_EQ(c.max, 2000);
    EXPECT_NEAR(c.step, 200.0 / 22, 1e-9);
    EXPECT_NEAR(c.value, 200, 1e-9);
}

TEST_F(ScopeValues, DecibelFftPositionsAreFortyBelowTheCode)
{
    fftOpen = true;
    // Ten dB per division with code 0 at -40 dB: typing 60 gives (60 + 40) / 10 * 22 = 220, the
    // upper limit.
    data[EchelleFFT] = 1;
    data[DecadrageFFT[2]] = 0;
    MajValDecadrage(panel, 2);
    const Control c = Read(kCtrlPositionFFT + 2);
    EXPECT_EQ(c.label, "dB");
    EXPECT_DOUBLE_EQ(c.value, -40);
    EXPECT_DOUBLE_EQ(c.min, -140);
    EXPECT_DOUBLE_EQ(c.max, 60);
    EXPECT_EQ(MajDecadrageVoie(-40, 2, 1), 1);
    EXPECT_EQ(data[DecadrageFFT[2]], 0);
    EXPECT_EQ(MajDecadrageVoie(60, 2, 1), 1);
    EXPECT_EQ(data[DecadrageFFT[2]], 220);
}

TEST_F(ScopeValues, RecalledHeaderIndexOutsideItsTableReadsAsIndexZero)
{
    data[MemoireAffichee[1]] = 1;
    EchelleVoie& t = ScopeState().dataTrace[1];
    t.IndexSensibilite = 4000;  // far past SensRange
    t.CoefSonde = 1;
    std::strcpy(t.Unite, "V");
    // Entry 0 is 2.5 mV/div, which is also why the control's label becomes "mV".
    EXPECT_DOUBLE_EQ(EchelleVoieN(1), 0.0025);
    MajValDecadrage(panel, 1);
    EXPECT_EQ(Read(kCtrlPosition + 1).label, "mV");
    t.IndexSensibilite = 15;  // the table's end mark 0 would make every step zero
    EXPECT_DOUBLE_EQ(EchelleVoieN(1), 0.0025);
    EXPECT_EQ(IndexTbaseValide(35), 0);
    EXPECT_EQ(IndexTbaseValide(34), 34);
}

TEST_F(ScopeValues, TimeBaseIndexAndPointStep)
{
    EXPECT_EQ(Index_bdt(1e-3), 18);
    EXPECT_EQ(Index_bdt(1e-9), 1);
    // A time base beyond the table yields 35, the first index that IndexTbaseValide turns into 0.
    EXPECT_EQ(Index_bdt(1000), 35);
    EXPECT_FLOAT_EQ(GetHorizontalScale(15), 2e-8f);
    data[FenetresTrace] = 1;
    // With the trace window flag set, the same function returns another quantity: 2.5e8 / 5000 =
    // 50000 per point.
    EXPECT_FLOAT_EQ(GetHorizontalScale(5), static_cast<float>(2.5e8 / 5000));
    EXPECT_FLOAT_EQ(GetHorizontalScale(2), static_cast<float>(2.5e8 / 5000)) << "below 5 reads the first entry";
}

TEST_F(ScopeValues, TriggerLevelCodesAndControl)
{
    data[Sensibilite[0]] = 7;  // 0.5 V/div
    data[Sonde[0]] = 1.0f;
    MajValTrigLevel(panel, kCtrlNiveauTrig, 22, 0);
    Control c = Read(kCtrlNiveauTrig);
    EXPECT_EQ(c.label, "mV");
    // The trigger level spans eight divisions either way, against ten for a position.
    EXPECT_DOUBLE_EQ(c.min, -4000);
    EXPECT_DOUBLE_EQ(c.max, 4000);
    EXPECT_NEAR(c.step, 500.0 / 22, 1e-9);
    EXPECT_NEAR(c.value, 500, 1e-9);
    // Typed values are in the label's unit, here mV: 261.37 / 500 * 22 is just above 11.5 and goes
    // to 12, while -260 gives -11.44 and goes to -11.
    struct Row {
        double typed;
        int code;
    } rows[] = {{250, 11}, {-260, -11}, {261.37, 12}};
    for (const Row& r : rows) {
        std::int16_t code = 0;
        EXPECT_EQ(MajTrigLevelVoie(r.typed, &code, 0, 0), 0);
        EXPECT_EQ(code, r.code) << r.typed;
    }
    // CH1's column showing a math function in divisions: the trigger stays on CH1's input.
    data[MathActive[0]] = 1;
    // If the column's own scale were used, code 22 would read as 1 div instead of 500 mV.
    ScopeState().sensibFct[0] = 1.0;
    plat::CopyToField(ScopeState().dataTrace[0].Unite, "div");
    MajValTrigLevel(panel, kCtrlNiveauTrig, 22, 0);
    c = Read(kCtrlNiveauTrig);
    EXPECT_EQ(c.label, "mV") << "math column";
    EXPECT_NEAR(c.value, 500, 1e-9) << "math column";
    for (const Row& r : rows) {
        std::int16_t code = 0;
        MajTrigLevelVoie(r.typed, &code, 0, 0);
        EXPECT_EQ(code, r.code) << "math column " << r.typed;
    }
    data[MathActive[0]] = 0;
    data[Sensibilite[1]] = 9;  // 2 V/div: no prefix
    MajValTrigLevel(panel, kCtrlNiveauTrig, 0, 1);
    EXPECT_EQ(Read(kCtrlNiveauTrig).label, " V");
    // The fourth source of a two-channel unit is the external input at 50 mV/div in volts.
    ScopeState().Appareil2Voies = 1;
    // Neither this sensitivity index nor the unit "A" may show in the result: 22 codes must still
    // read 50 mV.
    data[Sensibilite[3]] = 12;
    std::strcpy(data[UniteVoie[3]], "A");
    MajValTrigLevel(panel, kCtrlNiveauTrig, 22, 3);
    c = Read(kCtrlNiveauTrig);
    EXPECT_EQ(c.label, "mV");
    EXPECT_NEAR(c.value, 50, 1e-9);
}

} // namespace
