// The waveform export's texts: golden data sections of the eight writers in
// index and time display, the header variants, cell texts per radix, values
// wider than 32 bits, and the change-only runs against a brute-force grouping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device_identity.h"
#include "doc_host.h"
#include "export_text.h"
#include "param_class.h"
#include "time_text.h"
#include "wave_export.h"
#include "wave_export_fixture.h"

namespace velmora {
namespace {

using wave_export_test::Capture;
using wave_export_test::TableBus;

// The expected text is read from the data folder in binary mode, so line ends are compared byte
// for byte. A file that can't be opened yields an empty string, and the caller's comparison then
// fails for any nonempty output.
std::string Golden(const std::string& name, const std::string& actual)
{
    const std::string path = std::string(EXPORT_TEST_DATA).append("/").append(name);
    // With the variable set, even to an empty value, the actual text is written first and then
    // read back below, so the comparison passes and the file becomes the new expectation. The
    // stream is a temporary, closed at the end of the statement, so the read sees the whole text.
    if (std::getenv("VELMORA_UPDATE_GOLDEN"))
        std::ofstream(path, std::ios::binary) << actual;
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Splits at line feeds and drops them. Blank lines in the middle stay as empty strings, which the
// tests rely on when they index lines, but a final line feed adds no extra entry. An empty text
// gives an empty vector.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);)
        lines.push_back(l);
    return lines;
}

// Runs the eight combinations of file type, layout and data model in display mode 2 (index) and 1
// (time), sixteen golden files in all. The file name joins both parts, for example
// wave_index_lists_all.txt.
TEST(WaveExportGolden, EveryWriterInIndexAndTimeDisplay)
{
    Capture cap;
    struct Case {
        int fileType, layout, dataModel;
        const char* name;
    } cases[] = {
        {1, 1, 0, "lists_all.txt"},    {2, 1, 0, "lists_all.csv"},    {1, 1, 1, "lists_changed.txt"},
        {2, 1, 2, "lists_changed.csv"}, {1, 2, 0, "table_all.txt"},    {2, 2, 0, "table_all.csv"},
        {1, 2, 1, "table_changed.txt"}, {2, 2, 2, "table_changed.csv"},
    };
    for (const Case& c : cases)
        for (int displayMode : {2, 1}) {
            // A fresh request for each combination keeps settings of one case from leaking into
            // the next.
            CExportRequest r = cap.Request();
            r.fileType = c.fileType;
            r.layout = c.layout;
            r.dataModel = c.dataModel;
            r.displayMode = displayMode;
            std::string out;
            WriteWaveData(r, out);
            const std::string name = std::string("wave_") + (displayMode == 2 ? "index_" : "time_") + c.name;
            EXPECT_EQ(out, Golden(name, out)) << name;
        }
}

TEST(WaveExportData, HeadBarsAndCsvCommaLine)
{
    Capture cap;
    CExportRequest r = cap.Request();
    r.fileType = 2;
    std::string out;
    WriteWaveData(r, out);
    const std::vector<std::string> lines = Lines(out);
    // ASSERT rather than EXPECT, because the lines below index up to 5 and would read past the
    // vector if the output were short.
    ASSERT_GT(lines.size(), 5u);
    // The fixture inserts six rows (A0, PB, P0, P1, UB, U), so a CSV data section opens with seven
    // commas.
    EXPECT_EQ(lines[0], std::string(cap.doc->GetViewItemCount() + 1, ','));
    EXPECT_EQ(lines[1], "//Sieve out the display of the data.");
    EXPECT_EQ(lines[2], std::string(96, '-'));
    // Bar A at 5 and B at 30 with the trigger at 19 of 40 samples (20 after it): index = p - 19.
    EXPECT_EQ(lines[3], "The style of the Data's display of Bus is Hexadecimal.");
    EXPECT_EQ(lines[4], "A Bar position: -14 \tT Bar position: 0 \tB Bar position: 11");
    EXPECT_EQ(lines[5], "");
    r.displayMode = 1;
    out.clear();
    WriteWaveData(r, out);
    // The same bars as times: one sample is 1 us, so -14 samples become -14us and 11 become 11us.
    // The trigger itself is zero and is shown in ns.
    EXPECT_EQ(Lines(out)[4], "A Bar position: -14us \tT Bar position: 0ns \tB Bar position: 11us");
    // In index display the line after the bar positions is blank; in time display it carries text,
    // so code that counts lines from the head can't treat the two modes alike.
    EXPECT_NE(Lines(out)[5], "");
}

// Checks two layout rules of the list writers: where a channel's values wrap, and how protocol
// cells are padded. The range of 33 positions is one more than a full line, so the wrap happens
// exactly once.
TEST(WaveExportData, ListsBreakAfterThirtyTwoValuesAndPadProtocolCells)
{
    Capture cap;
    CExportRequest r = cap.Request();
    r.layout = 1;
    r.fileType = 1;
    r.start = 3;   // past the lead-in
    r.end = 36;    // 33 positions
    r.dataStyle = 0;
    std::string out;
    WriteWaveData(r, out);
    const std::vector<std::string> lines = Lines(out);
    // The free channel's section: 32 values, a line feed, one more value ending in a tab.
    size_t at = 0;
    // The section is found by its title because the number of lines before it is not fixed here.
    // If the title is missing, the loop ends at the vector's size and the assertion below stops
    // the test.
    while (at < lines.size() && lines[at].rfind("//Channel name: A0 Channel Data List", 0) != 0)
        ++at;
    ASSERT_LT(at + 2, lines.size());
    // Tabs separate the 32 values, so there are 31; the 32nd value is followed by the line feed
    // instead of a tab.
    EXPECT_EQ(std::count(lines[at + 1].begin(), lines[at + 1].end(), '\t'), 31);
    EXPECT_EQ(lines[at + 2], "0\t");
    // Protocol cells are padded to the next multiple of ten, 5 blanks after an exact multiple.
    EXPECT_NE(out.find("Start     Data=0X41 Data=0X41 "), std::string::npos);
    cap.protocolBus->items[4000].name = "Data1";  // "Data1=0X41" is 10 long
    r.radix = 1;
    out.clear();
    WriteWaveData(r, out);
    EXPECT_NE(out.find("Start     Data1=65  Data1=65  "), std::string::npos);  // 8 long: 2 blanks
    r.radix = 2;
    out.clear();
    WriteWaveData(r, out);
    // At exactly 10 characters the cell would touch its neighbour without padding, so 5 blanks
    // follow and the cell takes 15 columns.
    EXPECT_NE(out.find("Data1=0X41     Data1=0X41     "), std::string::npos);
}

// Table of radix, value, bit width and expected text. Hexadecimal rounds the digit count up, so 8
// bits give two digits and 9 bits give three. Radix 4 takes the top bit as the sign: 0x85 is the
// sign bit plus 5, hence -5, and zero carries no sign. Gray code is the value XOR its half: 2 XOR
// 1 is 3, or 011. As a character, blank (32) and the double quote (34) give an empty text.
TEST(WaveExportCells, ValueTextsPerRadix)
{
    struct Case {
        int radix;
        uint64_t value;
        int width;
        const char* text;
    } cases[] = {
        {2, 10, 8, "0X0A"},
        {2, 10, 9, "0X00A"},
        {1, 0x80000001u, 32, "-2147483647"},   // only the low 32 bits, signed
        {1, 0x1FFFFFFFFull, 33, "8589934591"},  // wider values keep their bits
        {4, 0x85, 8, "-5"},                     // sign and magnitude
        {4, 0x05, 8, "+5"},
        {4, 0, 8, "0"},
        {0, 5, 4, "0101"},
        {0, 0x100000001ull, 40, "0000000100000000000000000000000000000001"},
        {5, 2, 3, "011"},                       // Gray code of 2
        {5, 0x100000000ull, 34, "0110000000000000000000000000000000"},
        {6, 5, 4, "0101"},
        {3, 65, 8, "A"},
        {3, 32, 8, ""},
        {3, 34, 8, ""},
        {3, 33, 8, "!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaveValueText(c.radix, c.value, c.width), c.text) << c.radix << " " << c.value << " " << c.width;
}

// The format numbers here differ from the radix numbers of WaveValueText: 1 is hexadecimal, 2
// decimal, 3 binary and 4 a character. The width is a minimum for hexadecimal, so 4660 in 8 bits
// still prints all four digits, and width 0 prints one digit. In binary the width is the exact
// digit count, so width 0 gives nothing.
TEST(WaveExportCells, BusValueFormatsOfTheFrame)
{
    struct Case {
        int format;
        int64_t value;
        int width;
        const char* text;
    } cases[] = {
        {1, 10, 8, "0X0A"}, {1, 10, 9, "0X00A"}, {1, 4660, 8, "0X1234"}, {1, 1, 5, "0X01"}, {1, 1, 0, "0X1"},
        {2, -3, 8, "-3"},   {3, 5, 4, "0101"},   {3, 5, 0, ""},         {4, 32, 8, ""},    {4, 65, 8, "A"},
    };
    for (const Case& c : cases) {
        std::string out;
        FormatBusValue(out, c.format, c.value, c.width);
        EXPECT_EQ(out, c.text) << c.format << " " << c.value;
    }
    // Past bit 63 the binary form repeats the sign bit.
    std::string wide;
    // INT64_MIN has just bit 63 set. Positions 65 and 64 repeat it, which gives three ones and
    // then 63 zeros, 66 digits in total. The value 1 below fills the same extra positions with
    // zeros.
    FormatBusValue(wide, 3, INT64_MIN, 66);
    EXPECT_EQ(wide, "111" + std::string(63, '0'));
    std::string positive;
    FormatBusValue(positive, 3, 1, 66);
    EXPECT_EQ(positive, std::string(65, '0').append("1"));
}

// Reads single cells at chosen positions. Position 1 lies in the three-sample lead-in and shows U
// although a record starts at 0, so the lead-in test takes precedence over the records.
TEST(WaveExportCells, ProtocolCellsAndTheLeadIn)
{
    Capture cap;
    const CExportRequest r = cap.Request();
    EXPECT_EQ(WaveBusCell(r, *cap.protocol, *cap.protocolBus, 1), "U");
    EXPECT_EQ(WaveBusCell(r, *cap.protocol, *cap.protocolBus, 9), "Start");  // no value: no "="
    EXPECT_EQ(WaveBusCell(r, *cap.protocol, *cap.protocolBus, 14), "Data=0X41");
    EXPECT_EQ(WaveBusCell(r, *cap.plain, *cap.plainBus, 16), "0X3");
    CExportRequest ascii = r;
    ascii.radix = 3;
    EXPECT_EQ(WaveBusCell(ascii, *cap.protocol, *cap.protocolBus, 22), "Data=");  // 34 prints nothing
}

// Brute force: a run goes on while every compared level and record equals the run's first one.
std::vector<int> GroupEqualNeighbours(const Capture& cap, const CExportRequest& r, const std::vector<int>& channels,
                                      const std::vector<const IDocBus*>& buses)
{
    // The separators keep neighbouring fields apart, so two different sets of levels or values
    // can't join into the same key. Levels are left out just for data model 2 with style 3;
    // records count in model 2 alone.
    auto key = [&](uint32_t p) {
        std::string k;
        if (r.dataModel == 1 || r.dataStyle != 3)
            for (int c : channels) {
                // Starts at 0 so that the key is defined even if the read leaves the level
                // untouched.
                int level = 0;
                cap.doc->GetChannelLevelAt(c, p, level);
                k += std::to_string(level) + ",";
            }
        if (r.dataModel == 2)
            for (const IDocBus* b : buses)
                k += FormatBusRecord(b, p) + "#" + std::to_string(b->GetValueAtPos(p)) + ";";
        return k;
    };
    std::vector<int> runs(static_cast<size_t>(r.end - r.start), 1);
    const uint32_t lead = static_cast<uint32_t>(cap.doc->GetUnknowSize());
    for (uint32_t p = r.start; p < static_cast<uint32_t>(r.end);) {
        uint32_t n = 1;
        // The lead-in is one run whatever the levels are, cut off at the request's end. From start
        // 0 it is 3 long; from start 2 it is 1 long.
        if (p < lead)
            n = std::min<uint32_t>(lead, r.end) - p;
        else
            while (p + n < static_cast<uint32_t>(r.end) && key(p + n) == key(p))
                ++n;
        runs[p - r.start] = static_cast<int>(n);
        p += n;
    }
    return runs;
}

// The channels column states which levels each style should compare: all four for style 0, no free
// channel for style 1, the protocol bus's channel 3 for style 2. Style 3 compares channel 3 in
// model 1 and no level in model 2. The shorter ranges begin inside the lead-in (2) and after it
// (5).
TEST(WaveExportRuns, MatchABruteForceGrouping)
{
    Capture cap;
    const std::vector<const IDocBus*> buses = {cap.protocolBus};
    struct Case {
        int dataModel, dataStyle, start, end;
        std::vector<int> channels;
    } cases[] = {
        {1, 0, 0, 40, {0, 1, 2, 3}}, {2, 0, 0, 40, {0, 1, 2, 3}}, {1, 1, 0, 40, {1, 2, 3}},
        {2, 2, 0, 40, {3}},          {2, 3, 0, 40, {}},           {1, 0, 2, 17, {0, 1, 2, 3}},
        {2, 0, 5, 39, {0, 1, 2, 3}}, {1, 3, 0, 40, {3}},
    };
    for (const Case& c : cases) {
        CExportRequest r = cap.Request();
        r.dataModel = c.dataModel;
        r.dataStyle = c.dataStyle;
        r.start = c.start;
        r.end = c.end;
        std::vector<int> got = BuildRunVector(r);
        std::vector<int> want = GroupEqualNeighbours(cap, r, c.channels, buses);
        // Only run starts carry a length.
        for (size_t p = 0; p < got.size();) {
            // ASSERT matters here: the expected length is at least 1, so a zero or negative length
            // from BuildRunVector ends the test instead of making the step below loop forever or
            // move backwards.
            ASSERT_EQ(got[p], want[p]) << "model " << c.dataModel << " style " << c.dataStyle << " at " << p;
            p += static_cast<size_t>(got[p]);
        }
    }
    // Two neighbouring records with equal texts and values are one run when only buses count.
    CExportRequest r = cap.Request();
    r.dataModel = 2;
    r.dataStyle = 3;
    r.start = 31;
    r.end = 40;
    // The records at 31 and 35 both have kind 4000 and value 0x41, so the run covers positions 31
    // to 39, nine samples.
    EXPECT_EQ(BuildRunVector(r)[0], 9);
}

// Style 1 leaves out the free channel and deselecting both buses leaves out the members, so
// nothing can break a run. Starting at 5 avoids the lead-in, and 40 - 5 gives 35.
TEST(WaveExportRuns, NoComparedChannelMakesOneRun)
{
    Capture cap;
    CExportRequest r = cap.Request();
    r.dataModel = 1;
    r.dataStyle = 1;
    r.busSelected = {0, 0};  // no member channel is compared
    r.start = 5;
    EXPECT_EQ(BuildRunVector(r)[0], 35);
}

// ---- the header ----

std::string HeaderWithoutDate(const CExportRequest& r)
{
    std::string out;
    WriteWaveHeader(r, "run.txt", out);
    std::vector<std::string> lines = Lines(out);
    std::string joined;
    for (std::string& l : lines) {
        if (l.rfind("// File created on:", 0) == 0)
            l = "// File created on:  <date>";
        joined += l + "\n";
    }
    return joined;
}

TEST(WaveExportHeader, GoldenTextAndCsv)
{
    Capture cap;
    CExportRequest r = cap.Request();
    r.writeHeader = 1;
    for (int fileType : {1, 2}) {
        r.fileType = fileType;
        const std::string out = HeaderWithoutDate(r);
        const std::string name = fileType == 1 ? "wave_header.txt" : "wave_header.csv";
        EXPECT_EQ(out, Golden(name, out)) << name;
    }
    r.writeHeader = 0;
    std::string none;
    WriteWaveHeader(r, "run.txt", none);
    EXPECT_EQ(none, "");
}

// Compares whole lines, so trailing blanks and tabs in the expected text count.
bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Walks one capture through a chain of settings. Each step builds on the state left by the one
// before, so the resets between the steps are part of the test; moving or removing one changes
// what later checks see.
TEST(WaveExportHeader, Variants)
{
    Capture cap;
    CParamClass& p = cap.doc->GetParam();
    CExportRequest r = cap.Request();
    r.writeHeader = 1;
    // Captures the request by reference, so each call writes the header again with the current
    // settings.
    auto header = [&] { return Lines(HeaderWithoutDate(r)); };

    // Plain capture of a model outside family 3: ports A to D, the delay as a count, the filter delay off.
    cap.host.identity.SetModelId(1);
    ASSERT_EQ(CurrentIdentity().GetModelFamily(), 0);
    p.SetTriggerDelay(250);
    std::vector<std::string> h = header();
    EXPECT_TRUE(Has(h, "// None Use Data Compression."));
    EXPECT_TRUE(Has(h, "//           Trigger delay :=250"));
    EXPECT_TRUE(Has(h, "//               Delay time: Disable"));
    EXPECT_TRUE(Has(h, "//File size:"));
    EXPECT_NE(HeaderWithoutDate(r).find("||C Port = 1.50 V\t||D Port = 1.50 V\n"), std::string::npos);
    // Time display: the delay as a time.
    r.displayMode = 1;
    // 250 samples of 1 us each give 250us, where index display shows the bare count.
    EXPECT_TRUE(Has(header(), "//           Trigger delay :=250us"));
    r.displayMode = 2;

    // Compression type 1: ports A to C and the compression rate.
    p.SetCompression(1);
    p.SetCompressionType(1);
    const std::string c1 = HeaderWithoutDate(r);
    EXPECT_NE(c1.find("||B Port = 1.50 V\t||C Port = 1.50 V\t\n"), std::string::npos);
    EXPECT_NE(c1.find("// Use Data Compression.\n"), std::string::npos);
    EXPECT_NE(c1.find("Compression rate: 0.020\n"), std::string::npos);  // 40 of 2048
    // Compression type 2: ports A and B only.
    p.SetCompressionType(2);
    EXPECT_NE(HeaderWithoutDate(r).find("||B Port = 1.50 V\t\n"), std::string::npos);
    p.SetCompression(0);

    // Trigger pages of the last run.
    p.SetTriggerPageMode(true);
    // The page mode is copied as the last run's setting before the header is written. The page
    // number is set after that copy and is still expected in the header, so it doesn't come from
    // the copy.
    p.TakeRunCopies();
    p.SetTriggerPage(7);
    EXPECT_TRUE(Has(header(), "//                    Trigger page= 7 "));
    p.SetTriggerPageMode(false);
    p.TakeRunCopies();

    // Filter delay on: the internal clock gives the delay time, an external clock none.
    p.SetFilterDelayOn(1);
    p.SetFilterDelayTime(50);
    p.SetInternalFrequency(100000000);
    h = header();
    EXPECT_TRUE(Has(h, "// Signal Filter setup : No setting"));
    std::string value, unit;
    // 50 clock periods at 100 MHz are 500 ns. The expected text comes from the same formatter, so
    // the unit is checked separately below.
    FormatTimeWithUnit(50 / 1e8, value, unit);
    EXPECT_TRUE(Has(h, "//               Delay time: " + value + unit));
    EXPECT_EQ(unit, "ns");
    p.SetClockMode(2);
    h = header();
    // The filter delay is still on at this point; the external clock alone removes the line, since
    // there is no known period to turn the count into a time.
    EXPECT_FALSE(std::any_of(h.begin(), h.end(), [](const std::string& l) { return l.find("Delay time") != std::string::npos; }));
    EXPECT_TRUE(std::any_of(h.begin(), h.end(), [](const std::string& l) {
        return l.rfind("//External sampling frequency = ", 0) == 0 && l.find("(Rising)") != std::string::npos;
    }));
    p.SetClockMode(1);
    p.SetFilterDelayOn(0);

    // Family 3 (a sixteen-channel model) lists ports A and B only.
    cap.host.identity.SetModelId(kKnownModelId);
    ASSERT_EQ(CurrentIdentity().GetModelFamily(), 3);
    EXPECT_NE(HeaderWithoutDate(r).find("||B Port = 1.50 V\t\n"), std::string::npos);
}

// "Scale:" shows the view's time per pixel the document keeps: against the sample period in
// index display, as a time in time display.
TEST(WaveExportHeader, TheScaleIsTheViewsTimePerPixel)
{
    Capture cap;
    CExportRequest r = cap.Request();
    r.writeHeader = 1;
    struct Case {
        double timePerPixel;
        int displayMode;
        const char* line;
    } cases[] = {
        {4e-6, 2, "// The display of message: Total: 40\tScale: 4.000\t"},
        {0.5e-6, 2, "// The display of message: Total: 40\tScale: 0.500\t"},
        {4e-6, 1, "// The display of message: Total: 40us\tScale:4us\t"},
    };
    for (const Case& c : cases) {
        cap.doc->SetSamplePeriod(c.timePerPixel);
        r.displayMode = c.displayMode;
        EXPECT_TRUE(Has(Lines(HeaderWithoutDate(r)), c.line)) << c.line << "\n" << HeaderWithoutDate(r);
    }
}

// Making the protocol bus the reserved one removes UB and its member U from the text table, while
// the CSV table still lists both. The three rows are the last lines of the header, so they are
// addressed from the end.
TEST(WaveExportHeader, RowTableLeavesReservedRowsOutOfTheTextTableOnly)
{
    Capture cap;
    cap.doc->GetProjectState().m_nUartRxBusId = cap.protocol->GetId();
    cap.free->SetTriggerCondition(3);
    cap.doc->GetParam().SetFilterCondition(0, 1);
    CExportRequest r = cap.Request();
    r.writeHeader = 1;
    r.fileType = 1;
    std::vector<std::string> text = Lines(HeaderWithoutDate(r));
    EXPECT_EQ(text[text.size() - 3], "// Channel name:      A0\t| PB\t*P0\t*P1\t");
    EXPECT_EQ(text[text.size() - 2], "// Signal Filter:     H  \t| X \tX  \tX  \t");
    // Trigger condition 3 on the free row prints R. Members without a condition print D, and bus
    // rows print X.
    EXPECT_EQ(text[text.size() - 1], "// Trigger:           R  \t| X \tD  \tD  \t");
    r.fileType = 2;
    std::vector<std::string> csv = Lines(HeaderWithoutDate(r));
    EXPECT_EQ(csv[csv.size() - 3], "// Channel name:A0,| PB,*P0,*P1,| UB,*U,");
    EXPECT_EQ(csv[csv.size() - 1], "// Trigger:R,| X,D,D,| X,D,");
}

TEST(WaveExportText, SamplingLines)
{
    Capture cap;
    CParamClass& p = cap.doc->GetParam();
    EXPECT_EQ(FormatSamplingModeLine(*cap.doc), "// Sampling mode:Standard\n");
    p.SetCompression(1);
    p.SetCompressionType(2);
    EXPECT_EQ(FormatSamplingModeLine(*cap.doc), "// Sampling mode:Double\n");
    p.SetCompression(0);
    cap.doc->m_dSamplingFrequency = 12345.9;
    p.SetClockMode(1);
    // The fraction is cut off, not rounded: 12345.9 prints as 12345.
    EXPECT_EQ(FormatSamplingRateLine(*cap.doc), "// Internal sampling frequency = 12345 Hz\n");
    p.SetClockMode(3);
    const std::string external = FormatSamplingRateLine(*cap.doc);
    EXPECT_EQ(external.rfind("//External sampling frequency = ", 0), 0u);
    // "(Falling)" plus two line feeds is 11 characters. The external line ends with a blank line
    // after it, whereas the internal one ends with a single line feed.
    EXPECT_EQ(external.substr(external.size() - 11), "(Falling)\n\n");
}

}  // namespace
}  // namespace velmora
