// Texts of the waveform view: value formats, span lengths, field kinds,
// label colours, oscilloscope captions, ruler labels and bus trigger values.
#include "bus_conditions.h"
#include "time_ruler.h"
#include "wave_fixture.h"
#include "wave_format.h"

#include <gtest/gtest.h>

using namespace velmora;

// Checks the strings and colours that the waveform view shows, mostly by running small tables of
// inputs through one formatting function and comparing the exact result. The plain formatters
// write into strings passed by the caller, so those tests fill them beforehand to tell a cleared
// result from one left alone. Bus field texts need a fake bus that supplies names, radixes and
// records, and ruler labels need a fake host that supplies document, centre and zoom. Each failing
// row prints its inputs, which identifies the case.
TEST(WaveText, FormatValueTable)
{
    // Hex pads to the bit width rounded up to whole digits, so 10 bits give three digits like 12,
    // yet 0x1234 at 8 bits is not cut. Binary pads to one digit per bit.
    struct Case {
        int format;
        uint64_t value;
        int bits;
        const char* text;
    } cases[] = {
        {kFormatHex, 5, 12, "0X005"},  {kFormatHex, 5, 10, "0X005"},   {kFormatHex, 0x1234, 8, "0X1234"},
        {kFormatHex, ~uint64_t{0}, 64, "0XFFFFFFFFFFFFFFFF"},           {kFormatDecimal, 1234, 16, "1234"},
        {kFormatBinary, 5, 4, "0101"}, {kFormatAscii, 32, 8, ""},      {kFormatAscii, 65, 8, "A"},
        {kFormatAscii, 127, 8, "\x7f"}, {kFormatAscii, 128, 8, ""},
    };
    for (const Case& c : cases) {
        // The old content must be replaced even when the result is empty, as for ASCII 32 and 128.
        std::string out = "x";
        FormatValue(out, c.format, c.value, c.bits);
        EXPECT_EQ(out, c.text) << c.format << " " << c.value;
    }
    // A format outside the known set, here 9, must leave the caller's string as it was.
    std::string untouched = "keep";
    FormatValue(untouched, 9, 1, 8);
    EXPECT_EQ(untouched, "keep");
}

TEST(WaveText, TimeFrequencyAndSpanTexts)
{
    // Mode 1 is a duration, mode 2 a bare sample count, and modes 3 and 4 the reciprocal of the
    // duration: 3 samples of 1 us give 1 / 3 us = 333.333 KHz.
    struct Case {
        int mode;
        double samples, period;
        const char* value;
        const char* unit;
    } cases[] = {
        {1, 2.5, 1e-6, "2.5", "us"},    {1, 1500, 1e-6, "1.5", "ms"}, {1, 3, 1.0, "3", "s"},
        {1, 20, 1e-9, "20", "ns"},      {2, 1234, 1e-6, "1234", ""},  {3, 3, 1e-6, "333.333", "KHz"},
        {4, 1, 2.5e-10, "4", "GHz"},       {3, 2e6, 1.0, "0", "Hz"},
    };
    for (const Case& c : cases) {
        std::string v, u;
        FormatSpanValue(c.samples, v, u, c.period, c.mode);
        EXPECT_EQ(v, c.value) << c.mode << " " << c.samples;
        EXPECT_EQ(u, c.unit) << c.mode << " " << c.samples;
    }
    std::string v = "a", u = "b";
    FormatSpanValue(10, v, u, 1e-6, 7);
    EXPECT_EQ(v + u, "ab");
}

TEST(WaveText, FieldKindTexts)
{
    wavetest::FakeBus bus;
    bus.kinds = {{1, {"Idle", 8}}, {3500, {"Start", 0}}, {3950, {"Parity", 0}}, {4100, {"Addr", 8}},
                 {5100, {"Cmd", 8}}, {5700, {"Data", 8}}, {3999, {"No", 8}}, {2, {"Fill", 8}}};
    // The radix entry overrides the hex format passed in for kind 4100 alone, so 0x2A reads 42
    // there and 0X2A elsewhere.
    bus.radix = {{4100, 2}};
    bus.values = {{0, 10, 0x2A, 0, 0, "rec"}};
    // A registered name is not enough to get text: 3999 and 2 have one and still give nothing,
    // while 5400 has none and shows the record's own text.
    struct Case {
        int16_t kind;
        const char* text;
        bool error;
    } cases[] = {
        {0, "0X2A", false},         {1, "Idle", false},          {3500, "Start", false}, {3950, "Parity", true},
        {4100, "Addr : 42", false}, {5100, "Cmd : rec", false},  {5400, "rec", false},
        {5700, "Data : 0X2A . rec", false}, {3999, "", false},   {4999, "", false},      {2, "", false},
        {3, "", false},             {6000, "", false},           {-1, "", false},
    };
    for (const Case& c : cases) {
        BusFieldText t = MakeBusFieldText(bus, 0, 0x2A, c.kind, kFormatHex, 8);
        EXPECT_EQ(t.text, c.text) << c.kind;
        EXPECT_EQ(t.error, c.error) << c.kind;
    }
    EXPECT_EQ(MakeBusFieldText(bus, 0, 0x2A, 4100, kFormatHex, 8).valueOnly, "42");
}

TEST(WaveText, LabelColoursAndDsoCaptions)
{
    // Inverting mid grey would give 127, 127, 127, unreadable on 128, so black is expected; the
    // colours below are plain inversions.
    EXPECT_EQ(LabelTextColor(plat::Rgb(128, 128, 128)), 0u);
    EXPECT_EQ(LabelTextColor(0x000000), 0xFFFFFFu);
    EXPECT_EQ(LabelTextColor(0xFFFFFF), 0u);
    EXPECT_EQ(LabelTextColor(0x0000FF), 0xFFFF00u);
    // Whole volts only: 1500 mV drops its fraction.
    EXPECT_EQ(DsoScaleCaption(1500), "1V/Div");
    EXPECT_EQ(DsoScaleCaption(1000), "1V/Div");
    EXPECT_EQ(DsoScaleCaption(500), "500mV/Div");
}

namespace {
struct RulerHost : IWaveRulerHost {
    const CVelmoraDoc* doc = nullptr;
    double centre = 0, spt = 1;
    const CVelmoraDoc* GetRulerDocument() const override { return doc; }
    double GetCenterPosition() const override { return centre; }
    double GetSamplesPerTick() const override { return spt; }
    int GetClientWidth() const override { return 800; }
    int GetDsoAreaHeight() const override { return 0; }
};
}  // namespace

TEST(WaveText, RulerLabelsInEveryMode)
{
    wavetest::TempProfile profile;
    auto doc = wavetest::MakeDoc(1000, 1);
    doc->GetBars().SetBarPosition(0, 999);  // trigger pages of one page: reference = bar T
    RulerHost host;
    host.doc = doc.get();
    host.centre = 1500;
    host.spt = 10;
    CTimeRuler ruler;
    ruler.SetHost(&host);
    ruler.FitToWidth(800);
    // Division labels count ticks from the centre whatever the zoom.
    EXPECT_EQ(ruler.LabelText(5, 0, 2), "-20");
    EXPECT_EQ(ruler.LabelText(25, 0, 2), "0");
    EXPECT_EQ(ruler.LabelText(30, 0, 1), "5");
    // Sample labels: C + (i - c) x s - R.
    EXPECT_EQ(ruler.LabelText(25, 1, 2), "501");
    // Five ticks right of the centre: 1500 + 5 x 10 - 999 = 551.
    EXPECT_EQ(ruler.LabelText(30, 1, 2), "551");
    // Time labels in modes 1 and 3: 501 samples of 1 us.
    EXPECT_EQ(ruler.LabelText(25, 1, 1), "501us");
    EXPECT_EQ(ruler.LabelText(25, 1, 3), "501us");
    // Without a document the label falls back to 0, even away from the centre tick.
    RulerHost none;
    CTimeRuler lonely;
    lonely.SetHost(&none);
    EXPECT_EQ(lonely.LabelText(30, 1, 2), "0");
}

TEST(WaveText, BusTriggerValueKeepsMarkersApart)
{
    // All ones is a legitimate 64-bit value, so the kind must be told apart by its own field and
    // not by a reserved value.
    std::vector<int> allHigh(64, 1);
    BusTriggerValue v = ComputeBusTriggerValue(allHigh);
    EXPECT_EQ(v.kind, BusTriggerValue::kValue);
    EXPECT_EQ(v.value, ~uint64_t{0});
    EXPECT_EQ(BusTriggerText(v), "0XFFFFFFFFFFFFFFFF");
    // Level 1 sets a bit and 2 clears it, with the index as bit number: only entry 63 high gives
    // the top bit.
    std::vector<int> top(64, 2);
    top[63] = 1;
    v = ComputeBusTriggerValue(top);
    EXPECT_EQ(v.kind, BusTriggerValue::kValue);
    EXPECT_EQ(BusTriggerText(v), "0X8000000000000000");
    EXPECT_EQ(ComputeBusTriggerValue({0, 0, 0}).kind, BusTriggerValue::kAllDontCare);
    // One 0 among set levels is enough to make the whole value mixed.
    EXPECT_EQ(ComputeBusTriggerValue({1, 0, 2}).kind, BusTriggerValue::kMixed);
    EXPECT_EQ(ComputeBusTriggerValue({1, 4, 2}).kind, BusTriggerValue::kMixed);
    EXPECT_EQ(BusTriggerText(ComputeBusTriggerValue({1, 2, 1})), "0X5");
}
