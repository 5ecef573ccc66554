// The texts and layouts of the small frame windows: frequency texts, the Logic
// Mode cells, the noise-filter labels by model option and the parameter dump lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug_dialogs.h"
#include "io_control.h"
#include "live_mode_dlgs.h"
#include "model_options.h"
#include "noise_filter_dlg.h"
#include "sim_unit.h"
#include "velmora_doc.h"

namespace {

using namespace velmora;

// An option file whose limit 1 (the widest noise filter) is given.
CModelOptions OptionsWithNoiseLimit(int limit)
{
    // The image is 442 bytes: ten bytes of header, eight zero values of four bytes and two tables
    // of fifty such values. Order and widths must match what ReadImage expects, or its check at
    // the end fails.
    std::vector<uint8_t> b;
    // Appends the low byte first whatever the host's byte order; put(10000, 4) gives 10 27 00 00
    // in hex.
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(10000, 4);
    put(30000, 4);
    put(28944, 2);
    for (int i = 0; i < 8; ++i)
        put(0, 4);
    for (int i = 0; i < 50; ++i)
        put(0, 4);
    // Only entry 1 of the second table carries the limit. A negative limit keeps its two's
    // complement bits through the cast, so -3 is stored as FD FF FF FF.
    for (int i = 0; i < 50; ++i)
        put(i == 1 ? static_cast<uint32_t>(limit) : 0, 4);
    CModelOptions o;
    EXPECT_TRUE(o.ReadImage(b.data(), b.size()));
    // The limit is meant to count only for loaded options: the label test below gets all eleven
    // labels from an object that was never marked.
    o.SetLoaded(true);
    return o;
}

TEST(FrequencyText, UnitsDecimalsAndTheCutFraction)
{
    // Values are scaled to the unit and then cut, not rounded, to three decimals: 12345678 is
    // 12.345678 MHz and reads 12.345MHz. Trailing zeros go. Zero, negative values and 1e9 or more
    // have no text but "?".
    const struct {
        double hz;
        const char* text;
    } cases[] = {
        {12.5, "12.5Hz"},
        {2000, "2KHz"},
        {12345678, "12.345MHz"},
        {999.9996, "999.999Hz"},
        {999.9999, "999.999Hz"},
        // the six-decimal rounding would carry into a digit that is cut away ("999Hz")
        {999.9999996, "999.999Hz"},
        {999999.9, "999.999KHz"},
        {999999.9999999999, "1MHz"},  // a whole number missed by rounding only
        {1000, "1KHz"},
        {1000000, "1MHz"},
        {12.3, "12.3Hz"},
        {0.05, "0.05Hz"},
        {0, "?"},
        {-5, "?"},
        {1e9, "?"},
        {2.5e9, "?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFrequencyText(c.hz), c.text) << c.hz;
}

TEST(FrequencyText, PeriodEstimateToHertz)
{
    // The period is counted in ticks of the clock given second: 100 ticks of 10 ns last 1 us,
    // which is 1 MHz. Periods of zero or less give exactly 0, which the formatter turns into "?",
    // so no division by zero reaches the text.
    EXPECT_DOUBLE_EQ(FrequencyOfPeriod(100, 100e6), 1e6);
    EXPECT_DOUBLE_EQ(FrequencyOfPeriod(40, 100e6), 2.5e6);
    EXPECT_EQ(FrequencyOfPeriod(0, 100e6), 0) << "no estimate: \"?\"";
    EXPECT_EQ(FrequencyOfPeriod(-1, 100e6), 0);
    EXPECT_EQ(FormatFrequencyText(FrequencyOfPeriod(0, 100e6)), "?");
    // 1 / (1000 x 1e-8) is 99999.99999999999 in doubles; a 10 us clock still reads 100KHz.
    EXPECT_EQ(FormatFrequencyText(FrequencyOfPeriod(1000, 100e6)), "100KHz");
    // 1200 ticks last 12 us, or 83333.33 Hz; the text keeps three decimals of the KHz value.
    EXPECT_EQ(FormatFrequencyText(FrequencyOfPeriod(1200, 100e6)), "83.333KHz");
    EXPECT_EQ(FormatFrequencyText(FrequencyOfPeriod(3, 100e6)), "33.333MHz");
}

TEST(LogicCells, ChannelAndLegendRectangles)
{
    // The columns step by 30 pixels except for 45 between bits 4 and 3, and the port rows are
    // unevenly spaced, so the expected places are tables. Channel 13 is bit 5 of port 1 and lies
    // at 117, 134.
    const int xByBit[8] = {282, 252, 222, 192, 147, 117, 87, 57};
    const int yByPort[4] = {60, 134, 210, 288};
    for (int n = 0; n < 32; ++n)
        EXPECT_EQ(CLogicModeDlg::ChannelCell(n), QRect(xByBit[n % 8], yByPort[n / 8], 16, 16)) << n;
    EXPECT_EQ(CLogicModeDlg::ChannelCell(7).x(), 57) << "bit 7 of a port at the left";
    EXPECT_EQ(CLogicModeDlg::ChannelCell(31), QRect(57, 288, 16, 16));
    // Channels run from 0 to 31; the first number past them gives a null rectangle instead of a
    // cell.
    EXPECT_TRUE(CLogicModeDlg::ChannelCell(32).isNull());
    EXPECT_EQ(CLogicModeDlg::LegendCell(0), QRect(40, 323, 16, 16));   // Low Level
    EXPECT_EQ(CLogicModeDlg::LegendCell(1), QRect(115, 323, 16, 16));  // High Level
    EXPECT_EQ(CLogicModeDlg::LegendCell(2), QRect(192, 323, 16, 16));  // Pulse
}

TEST(NoiseFilterLabels, ByModelOption)
{
    EXPECT_EQ(NoiseFilterLabel(0), "None");
    EXPECT_EQ(NoiseFilterLabel(1), "1 clock");
    EXPECT_EQ(NoiseFilterLabel(10), "10 clock");
    // A limit of n gives n + 1 labels because "None" comes first, and the result is held between 0
    // and 11: 4 gives 5, 40 is cut to 11, and -3 ends at 0.
    const CModelOptions four = OptionsWithNoiseLimit(4);
    EXPECT_EQ(NoiseFilterLabelCount(&four), 5) << "\"None\" to \"4 clock\"";
    EXPECT_EQ(NoiseFilterLabelCount(nullptr), 11);
    const CModelOptions notLoaded;
    EXPECT_EQ(NoiseFilterLabelCount(&notLoaded), 11) << "no option file: all eleven";
    const CModelOptions wide = OptionsWithNoiseLimit(40);
    EXPECT_EQ(NoiseFilterLabelCount(&wide), 11) << "never more than the eleven labels";
    const CModelOptions negative = OptionsWithNoiseLimit(-3);
    EXPECT_EQ(NoiseFilterLabelCount(&negative), 0);
}

class ParameterDump : public ::testing::Test {
protected:
    void SetUp() override
    {
        CParamClass& p = doc.GetParam();
        p.SetClockMode(1);
        p.SetTriggerCount(3);
        p.SetFilterCondition(5, 2);
    }
    CVelmoraDoc doc;
};

TEST_F(ParameterDump, WithoutAUnitFiftyEightLines)
{
    const std::vector<std::string> lines = ParameterDumpLines(doc, nullptr);
    ASSERT_EQ(lines.size(), 58u);
    const std::string dash(61, '-');
    EXPECT_EQ(lines[0], "Inside clock");
    // Indexes count from 0, while the failure message counts lines from 1.
    for (int i : {1, 4, 7, 11, 18, 24, 57})
        EXPECT_EQ(lines[static_cast<size_t>(i)], dash) << "line " << i + 1;
    EXPECT_EQ(lines[5], "Compression is:\tFalse");
    EXPECT_EQ(lines[8], "Unknown is false");
    EXPECT_EQ(lines[12], "TriggerCount:3");
    EXPECT_EQ(lines[19], "Enable is: False");
    EXPECT_EQ(lines[21], "Enable delay Edge(0:r,1:f,2:h, 3:l): 0");
    EXPECT_EQ(lines[25], "Enable State(0:d, 1:h, 2:l), 0->0");
    // The 32 filter lines start at index 25, so channel n is at 25 + n: channel 5 at 30 and
    // channel 31 at 56, just before the closing dashes.
    EXPECT_EQ(lines[30], "Enable State(0:d, 1:h, 2:l), 5->2");
    EXPECT_EQ(lines[56], "Enable State(0:d, 1:h, 2:l), 31->0");
}

TEST_F(ParameterDump, ClockAndCompressionTexts)
{
    const struct {
        int mode;
        const char* text;
    } clocks[] = {{1, "Inside clock"}, {2, "Outside clock: raise"}, {3, "Outside clock: failling"}, {0, "haven't clock"}};
    for (const auto& c : clocks) {
        doc.GetParam().SetClockMode(c.mode);
        EXPECT_EQ(ParameterDumpLines(doc, nullptr)[0], c.text);
    }
    // The loop left the document at mode 0, so the inside clock is set again before its frequency
    // is looked at.
    doc.GetParam().SetClockMode(1);
    doc.GetParam().SetInternalFrequency(100000000);
    doc.GetParam().SetCompression(1);
    const std::vector<std::string> lines = ParameterDumpLines(doc, nullptr);
    EXPECT_EQ(lines[2], "Frequence number:100000000.000000");
    // The texts are compared to the letter: a space follows the colon here, while the False text
    // has a tab.
    EXPECT_EQ(lines[5], "Compression is: True");
}

TEST_F(ParameterDump, AnOpenUnitAddsItsRegisters)
{
    // The environment and the simulated unit are reset before the unit is opened, so that settings
    // left by an earlier test cannot change the registers read below.
    velmora_test::ClearSimulatorEnvironment();
    velmora_test::ResetSimulatedUnit();
    CIoControl io;
    // A fatal failure inside a helper returns only from the helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(velmora_test::OpenSimulatedUnit(io));
    io.SetChannelTriggerState(3, 4);
    const std::vector<std::string> lines = ParameterDumpLines(doc, &io);
    // 58 document lines, four address lines, one line of dashes and 32 channel lines make 95.
    // Channel n is at index 63 + n, so the state set for channel 3 shows at 66.
    ASSERT_EQ(lines.size(), 95u);
    // rfind with position 0 matches only at the start, so this tests the label and leaves the
    // address value open.
    EXPECT_EQ(lines[58].rfind("Trigger Now Address:", 0), 0u) << lines[58];
    EXPECT_EQ(lines[59], "Trigger address:" + std::to_string(io.GetTriggerAddress()));
    EXPECT_EQ(lines[60].rfind("Trigger Stop address: ", 0), 0u) << lines[60];
    EXPECT_EQ(lines[61], "Trigger address & 0x800000: 0");
    EXPECT_EQ(lines[62], std::string(61, '-'));
    EXPECT_EQ(lines[63], "TriggerState(0:d,1:R, 2:F,3:e,4:H, 5:l), 0->" + std::to_string(io.GetChannelTriggerState(0)));
    EXPECT_EQ(lines[66], "TriggerState(0:d,1:R, 2:F,3:e,4:H, 5:l), 3->" + std::to_string(io.GetChannelTriggerState(3)));
    EXPECT_EQ(lines[94].rfind("TriggerState(0:d,1:R, 2:F,3:e,4:H, 5:l), 31->", 0), 0u);
    io.SetState(-1);
    EXPECT_EQ(ParameterDumpLines(doc, &io).size(), 58u) << "a unit not open adds nothing";
    hwproc::SimReset();
}

TEST(MemoryData, LinesOfTheRawSamples)
{
    CVelmoraDoc doc;
    doc.GetParam().SetRamSizeIndex(0);
    ASSERT_EQ(doc.GetParam().GetRecordDepth(), 2048);
    doc.SetMemoryDepth(2048);
    ASSERT_TRUE(doc.AllocSampleBuffer());
    uint8_t* b = doc.GetSampleBuffer();
    ASSERT_NE(b, nullptr);
    b[0] = 0x0A;
    b[1] = 0xFF;
    b[2] = 0x00;
    b[3] = 0x5c;
    // A sample takes four bytes, one for each port, so this is the last byte of the last sample,
    // at offset 8191 of 8192.
    b[2047 * 4 + 3] = 0x7;
    EXPECT_EQ(MemoryDataLine(doc, 0, 1024), "No.0    0A FF 00 5C");
    // The third argument is the sample with the trigger bar; only the line whose number equals it
    // gets the tail. The zeros also show that untouched samples read 0 after the allocation.
    EXPECT_EQ(MemoryDataLine(doc, 1024, 1024), "No.1024    00 00 00 00   Trigger Bar Pos");
    EXPECT_EQ(MemoryDataLine(doc, 2047, 1024), "No.2047    00 00 00 07");
    // Four bytes times 1 << 30 is 2^32, which would wrap to offset 0 in 32 bits and show sample 0,
    // 0A FF 00 5C. Zeros prove that the range is checked without such a wrap.
    EXPECT_EQ(MemoryDataLine(doc, 1 << 30, 0), "No.1073741824    00 00 00 00") << "outside the buffer reads 0";
}

}  // namespace
