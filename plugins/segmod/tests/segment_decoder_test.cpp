// The seven-segment decoder core over generated displays: static and
// multiplexed reads, the character table by common level and character set,
// the decimal point, unstable windows, the decode range, the binding by bus
// width and hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "busmodule/le_bytes.h"
#include "segment_module.h"
#include "testsignals/segment_signal.h"
#include "testsignals/trace_record.h"

using testsignals::SegmentLine;
using testsignals::SegmentRecord;
using testsignals::SegmentSignal;
using namespace segmod;

namespace {

using Fault = SegmentSignal::Fault;

// Shows generated displays to the module's decoder and compares the stored records with what the
// generator expects or with a hand-written list. The fixture works on the one shared module
// instance: Configure writes the settings for a display layout, Run attaches a trace's bus record,
// clears the texts and decodes, and Collected turns the main store into comparable records. Diff
// then reduces two record lists to the first difference. Further tests call the channel binding
// and the bit reversal directly, feed random settings and lines, and spoil single fields of the
// settings block.
class SegmentDecode : public ::testing::Test {
protected:
    // The module is a single instance shared by the tests, so settings are reset on both sides of
    // a test; otherwise a changed table or COM assignment would reach the next one.
    void SetUp() override { m.ResetSettings(); }
    void TearDown() override { m.ResetSettings(); }

    // The settings a display of the generator's layout needs: segments on
    // 0..6, DP on 7 (in use with a DP line), COM k on 8 + k for k < comLines.
    void Configure(const SegmentLine& line)
    {
        // Writes channel, level and use fields only. The character set and the table keep what the
        // last reset left, so a case that edits them must do so after this call.
        m.SetSetting(CommonLevel, line.commonLevel);
        for (int j = 0; j < kSegments; ++j)
            m.SetSetting(SegmentChannel + j, j);
        m.SetSetting(DpChannel, 7);
        m.SetSetting(DpUsed, line.dpLine ? 1 : 0);
        m.SetSetting(Com0Channel, 8);
        m.SetSetting(Com0Used, line.comLines > 0 ? 1 : 0);
        // COM0 has fields of its own, so the arrays for the further lines start at COM1: k = 3
        // goes to index 2 and gets channel 11. Unused lines get a channel number too, and the use
        // flag alone tells them apart.
        for (int k = 1; k < kComLines; ++k) {
            m.SetSetting(ComChannel + k - 1, 8 + k);
            m.SetSetting(ComUsed + k - 1, k < line.comLines ? 1 : 0);
        }
    }

    // Decodes one trace and returns the records. The edit changes the bus record before it is
    // attached, which is how a case sets a decode range.
    std::vector<SegmentRecord> Run(const testsignals::SignalTrace& t,
                                   const std::function<void(CBPOParamters&)>& edit = {})
    {
        // Held by the fixture rather than by this function, so the record the interface was given
        // still exists after Run returns, until the next Run replaces it.
        bus = std::make_unique<testsignals::TraceRecord>(t);
        CBPOParamters& r = bus->Record();
        if (edit)
            edit(r);
        BusModuleInterface& i = m.Interface();
        i.AttachBusRecord(&i, &r);
        i.ResetTextList();
        i.Decode(&i, 0);
        return Collected();
    }

    // Reads the main store back by index. For a digit, field C is the index of its text in the
    // module's text list and field A the length of that text, so "C0:8." must come with 5. Other
    // kinds get an empty text here.
    std::vector<SegmentRecord> Collected()
    {
        std::vector<SegmentRecord> out;
        const CBusDataArray& s = m.MainStore();
        for (int n = 0; n < s.GetAryCount(); ++n) {
            const int16_t k = s.GetBusFlagByAry(n);
            std::string text;
            if (k >= kind::Digit && k <= kind::LastDigit) {
                text = m.Texts().GetText(static_cast<int>(s.GetBusCByAry(n)));
                EXPECT_EQ(s.GetBusAByAry(n), static_cast<int16_t>(text.size()));
            }
            out.push_back({s.GetBusPosByAry(n), k, s.GetBusDataByAry(n), text});
        }
        return out;
    }

    SegmentModule& m = SegmentModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> bus;
};

// Returns an empty string for equal lists, else a description of the first differing record. It
// runs to the longer length, so a missing or surplus record at the end counts as a difference as
// well.
std::string Diff(const std::vector<SegmentRecord>& got, const std::vector<SegmentRecord>& want)
{
    // The two bounds tests come first in the condition, so neither list is indexed past its end;
    // the side that has run out is printed as nothing.
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i)
        if (i >= got.size() || i >= want.size() || !(got[i] == want[i])) {
            std::ostringstream os;
            os << "record " << i << " of " << got.size() << "/" << want.size() << ": got ";
            if (i < got.size())
                os << got[i];
            os << " want ";
            if (i < want.size())
                os << want[i];
            return os.str();
        }
    return "";
}

// A display script: the generator's line, what it is shown, the settings
// the case changes, the decode's record edit and, where the generator's
// expectation does not hold (settings that change the reading), the records.
struct Script {
    const char* name;
    SegmentLine line;
    std::function<void(SegmentSignal&)> show;
    uint32_t length;
    std::function<void(SegmentModule&)> settings = {};
    std::function<void(CBPOParamters&)> edit = {};
    // Left empty, it selects the generator's expectation, so a script cannot use it to ask for no
    // records at all.
    std::vector<SegmentRecord> want = {};
};

} // namespace

TEST_F(SegmentDecode, DisplayScripts)
{
    // After the first value come the common level, the DP line and the number of COM lines; what
    // is left out takes the generator's defaults.
    const SegmentLine plain{}, anode{1e6, 1}, withDp{1e6, 0, true}, four{1e6, 0, false, 4}, fourDp{1e6, 0, true, 4};
    const Script scripts[] = {
        {"static, 0x7E reads 0, each change a character", plain,
         [](SegmentSignal& g) {
             // A plain character c has kind 5300 + c, so F, character 15, gives 5315. The leading
             // record of kind 1 at sample 0 precedes the first digit.
             g.Show(0, 0);
             g.Show(100, 1);
             g.Show(250, 15);
             g.Show(300, 8);
         },
         400, {}, {},
         {{0, 1, 0, ""}, {0, 5300, 0, "0"}, {100, 5301, 0, "1"}, {250, 5315, 0, "F"}, {300, 5308, 0, "8"}}},
        {"static, every character", plain,
         [](SegmentSignal& g) {
             // Character c starts at 10 + 10 * c, so 0 appears at sample 10 and F at 160, and the
             // samples before 10 show a dark display.
             for (int c = 0; c < 16; ++c)
                 g.Show(10 + 10 * static_cast<uint32_t>(c), c);
         },
         200},
        {"common anode: the inverted table, A-F low and G high read 0", anode,
         [](SegmentSignal& g) {
             g.Show(0, 0);
             g.Show(40, 11);
         },
         100, {}, {}, {{0, 1, 0, ""}, {0, 5300, 0, "0"}, {40, 5311, 0, "b"}}},
        {"segment A alone is no character", plain, [](SegmentSignal& g) { g.ShowCode(0, 0x40); }, 50, {}, {},
         {{0, 1, 0, ""}, {0, 4000, 0x01, ""}}},
        {"the dark display at the start", plain, [](SegmentSignal& g) { g.Show(20, 2); }, 50, {}, {},
         {{0, 1, 0, ""}, {0, 4000, 0, ""}, {20, 5302, 0, "2"}}},
        {"decimal set: the code of A is no character", plain,
         [](SegmentSignal& g) {
             // 9 is still in the decimal set and reads as a digit. The pattern of A is not, so it
             // becomes kind 4000 with the raw segments 0x77 as data and no text.
             g.Show(0, 9);
             g.Show(30, 10);
         },
         60, [](SegmentModule& s) { s.SetSetting(CharacterSet, 1); }, {},
         {{0, 1, 0, ""}, {0, 5309, 0, "9"}, {30, 4000, 0x77, ""}}},
        {"DP high gives the point, low none", withDp,
         [](SegmentSignal& g) {
             // With the point the kind moves up by 21: 8 gives 5329 instead of 5308, and F gives
             // 5336.
             g.Show(0, 8, true);
             g.Show(30, 8, false);
             g.Show(60, 15, true);
         },
         90, {}, {}, {{0, 1, 0, ""}, {0, 5329, 0, "8."}, {30, 5308, 0, "8"}, {60, 5336, 0, "F."}}},
        {"A constant while B changes", plain,
         [](SegmentSignal& g) {
             // 0x5F is 0x7F without bit 5, which is segment B, so 8 turns into 6 and back while
             // the other six segments stand still. A decoder that waited for an edge on A would
             // miss both changes.
             g.Show(0, 8);
             g.ShowCode(40, 0x5F);
             g.Show(80, 8);
         },
         120, {}, {}, {{0, 1, 0, ""}, {0, 5308, 0, "8"}, {40, 5306, 0, "6"}, {80, 5308, 0, "8"}}},
        {"a change at sample 1 goes on", plain,
         [](SegmentSignal& g) {
             // The first character lasts a single sample. It must still get its own record at 0,
             // with the next one at 1.
             g.Show(0, 1);
             g.Show(1, 2);
             g.Show(50, 3);
         },
         80, {}, {}, {{0, 1, 0, ""}, {0, 5301, 0, "1"}, {1, 5302, 0, "2"}, {50, 5303, 0, "3"}}},
        {"an edited table and its inversion", plain,
         [](SegmentSignal& g) {
             // The generator's codes carry A in bit 6 and G in bit 0, while the data of an error
             // record has A in bit 0. The usual pattern of 0, 0x7E, therefore comes back as 0x3F
             // at sample 20 once the table no longer knows it.
             g.ShowCode(0, 0x01);
             g.Show(20, 0);
         },
         50,
         [](SegmentModule& s) {
             // The table must be filled before single entries are changed, because a reset leaves
             // its entries at -1.
             s.FillDefaultTable(0);
             for (int j = 0; j < kSegments; ++j)
                 s.SetEntry(0, j, j == 6); // "0" is now G alone
         },
         {}, {{0, 1, 0, ""}, {0, 5300, 0, "0"}, {20, 4000, 0x3F, ""}}},
        {"multiplexed four digits with blanking", four,
         [](SegmentSignal& g) {
             // Digit k of a frame is lit for 80 of its 100 samples, leaving 20 dark before the
             // next COM line. The last digit, frame 2 on COM3, starts at 10 + 800 + 300 = 1110 and
             // shows character 11, well inside the 1300 samples.
             for (int frame = 0; frame < 3; ++frame)
                 for (int k = 0; k < 4; ++k)
                     g.Digit(10 + 400 * static_cast<uint32_t>(frame) + 100 * static_cast<uint32_t>(k), 80, k,
                             (frame * 4 + k) % 16);
         },
         1300},
        {"multiplexed with points", fourDp,
         [](SegmentSignal& g) {
             // The COM lines come in the order 0, 3, 2, so the prefix has to follow the active
             // line and not a running count. Each window's end, such as 10 + 80 = 90, gives a
             // record of kind 1.
             g.Digit(10, 80, 0, 8, true);
             g.Digit(110, 80, 3, 12, false);
             g.Digit(210, 80, 2, 13, true);
         },
         400, {}, {},
         {{0, 1, 0, ""}, {10, 5329, 0, "C0:8."}, {90, 1, 0, ""}, {110, 5312, 0, "C3:C"}, {190, 1, 0, ""},
          {210, 5334, 0, "C2:d."}, {290, 1, 0, ""}}},
        {"unstable windows", four,
         [](SegmentSignal& g) {
             // One good digit, then a window for each kind of fault, then a good digit again,
             // which shows that the decoder picks up normally after the faults.
             g.Digit(10, 90, 0, 1);
             g.Digit(110, 90, 1, 2, false, Fault::Segment);
             g.Digit(210, 90, 2, 3, false, Fault::Com);
             g.Digit(310, 90, 1, 4, false, Fault::Both);
             g.Digit(410, 90, 0, 5, false, Fault::TwoComs);
             g.Digit(510, 90, 1, 6, false, Fault::ThreeComs);
             g.Digit(610, 90, 3, 7);
         },
         800},
        {"an unstable first window at the start", four,
         [](SegmentSignal& g) {
             // This window starts at sample 0 with no dark gap before it, so the leading record
             // and the fault record of kind 3000 share that position.
             g.Digit(0, 90, 0, 1, false, Fault::Segment);
             g.Digit(110, 90, 1, 2);
         },
         300, {}, {}, {{0, 1, 0, ""}, {0, 3000, 0, ""}, {90, 1, 0, ""}, {110, 5302, 0, "C1:2"}, {200, 1, 0, ""}}},
        {"a still COM line: one digit at the start, no prefix", {1e6, 0, false, 1},
         [](SegmentSignal& g) {
             // The COM line never changes, so the 3 shown at sample 50 gives no record: with COM
             // lines in use, a segment change alone starts no new digit.
             g.Show(0, 8);
             g.Show(50, 3);
         },
         100, {}, {}, {{0, 1, 0, ""}, {0, 5308, 0, "8"}}},
        {"decode range: from Ds, clipped to Dp", four,
         [](SegmentSignal& g) {
             g.Digit(10, 80, 0, 1);
             g.Digit(110, 80, 1, 2);
             g.Digit(210, 80, 2, 3);
             g.Digit(310, 80, 3, 4);
         },
         400, {},
         [](CBPOParamters& r) {
             // The digit at 10 lies before the range and is dropped. The window from 210 would end
             // at 290 but is cut at 250, and the digit at 310 is gone. The leading record stays at
             // 0 rather than moving to 100.
             r.m_bDecodeRange = true;
             r.m_nRangeStart = 100;
             r.m_nRangeEnd = 250;
         },
         {{0, 1, 0, ""}, {110, 5302, 0, "C1:2"}, {190, 1, 0, ""}, {210, 5303, 0, "C2:3"}, {250, 1, 0, ""}}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        // The order matters: the reset removes the previous script's changes, Configure sets the
        // layout, and the script's own settings go last so that they can override both.
        m.ResetSettings();
        Configure(s.line);
        if (s.settings)
            s.settings(m);
        SegmentSignal g(s.line);
        s.show(g);
        const auto want = s.want.empty() ? g.Expected(s.length) : s.want;
        EXPECT_EQ(Diff(Run(g.Finish(s.length), s.edit), want), "");
    }
}

TEST_F(SegmentDecode, StaticRunsMatchTheGenerator)
{
    // A fixed seed, so a failing display comes back on the next run.
    std::mt19937 rng(50);
    for (int level = 0; level < 2; ++level)
        for (bool dp : {false, true}) {
            SCOPED_TRACE(testing::Message() << "level " << level << " dp " << dp);
            const SegmentLine line{1e6, level, dp};
            m.ResetSettings();
            Configure(line);
            SegmentSignal g(line);
            uint32_t at = 0;
            for (int n = 0; n < 300; ++n) {
                // About one display in five is a raw seven-bit pattern, which may or may not be in
                // the table, so the error kind is exercised among the characters.
                if (rng() % 5 == 0)
                    g.ShowCode(at, static_cast<uint8_t>(rng() & 0x7F), rng() % 2);
                else
                    g.Show(at, static_cast<int>(rng() % 16), rng() % 2);
                // The step is 1 to 40 samples, so positions strictly rise and a display may last a
                // single sample. Equal neighbours can occur as well, where no line changes.
                at += 1 + rng() % 40;
            }
            EXPECT_EQ(Diff(Run(g.Finish(at + 10)), g.Expected(at + 10)), "");
        }
}

// Calls the binding without a decode and checks both the roles it hands out and the settings it
// writes back. By default seven channels are the segments, an eighth becomes COM0, and from nine
// on the eighth is DP and the ninth COM0. With twelve, COM1 is stored as 29 but stays out of use.
TEST_F(SegmentDecode, BindingByBusWidthRewritesTheSettings)
{
    struct Case {
        int channels;
        std::function<void(SegmentModule&)> before;
        // The lists in the cases end at DP, and just the entries listed are compared.
        std::vector<int> roles; // bound channel numbers: COM0, A..G, DP, COM1..COM7 (-1 none)
        int dpUsed, com0Used, com1Used;
        std::vector<int> stored; // COM0, A..G, DP, COM1 as written back
    };
    // Channel numbers 20 + list index, so that stored numbers show the entry.
    const Case cases[] = {
        {7, {}, {-1, 20, 21, 22, 23, 24, 25, 26, -1}, 0, 0, 0, {-1, 20, 21, 22, 23, 24, 25, 26, -1, -1}},
        {7,
         [](SegmentModule& s) {
             // A valid assignment in the settings beats the list order: A takes channel 26 and G
             // takes 20, and the same numbers are written back.
             for (int j = 0; j < kSegments; ++j)
                 s.SetSetting(SegmentChannel + j, 26 - j);
         },
         {-1, 26, 25, 24, 23, 22, 21, 20, -1}, 0, 0, 0, {-1, 26, 25, 24, 23, 22, 21, 20, -1, -1}},
        {8, {}, {27, 20, 21, 22, 23, 24, 25, 26, -1}, 0, 1, 0, {27, 20, 21, 22, 23, 24, 25, 26, -1, -1}},
        {9, {}, {28, 20, 21, 22, 23, 24, 25, 26, 27}, 1, 1, 0, {28, 20, 21, 22, 23, 24, 25, 26, 27, -1}},
        {12, {}, {28, 20, 21, 22, 23, 24, 25, 26, 27}, 1, 1, 0, {28, 20, 21, 22, 23, 24, 25, 26, 27, 29}},
        {12,
         [](SegmentModule& s) {
             // Segments sit on 21 to 27, so G holds the channel that DP would take by default.
             // With DP switched off its stored number becomes -1, and COM0 and COM1 keep the
             // chosen 31 and 30.
             for (int j = 0; j < kSegments; ++j)
                 s.SetSetting(SegmentChannel + j, 21 + j);
             s.SetSetting(DpUsed, 0);
             s.SetSetting(Com0Channel, 31);
             s.SetSetting(ComChannel, 30);
             s.SetSetting(ComUsed, 1);
         },
         {31, 21, 22, 23, 24, 25, 26, 27, -1}, 0, 1, 1, {31, 21, 22, 23, 24, 25, 26, 27, -1, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        m.ResetSettings();
        if (c.before)
            c.before(m);
        testsignals::SignalTrace t;
        t.length = 100;
        t.channels.assign(static_cast<size_t>(c.channels), {0});
        testsignals::TraceRecord tr(t);
        for (int n = 0; n < c.channels; ++n)
            tr.Channel(n).m_nChannel = 20 + n;
        const CBPOSubItem* roles[kRoles];
        // Must stop the test on failure: the role array has no initial values, and the loop below
        // reads it.
        ASSERT_TRUE(BindSegmentChannels(m, tr.Record(), roles));
        for (size_t r = 0; r < c.roles.size(); ++r)
            EXPECT_EQ(roles[r] ? roles[r]->m_nChannel : -1, c.roles[r]) << "role " << r;
        EXPECT_EQ(m.Setting(DpUsed), c.dpUsed);
        EXPECT_EQ(m.Setting(Com0Used), c.com0Used);
        EXPECT_EQ(m.Setting(ComUsed), c.com1Used);
        // Same order as the stored lists of the cases; the two are matched by index, so a change
        // to one needs the same change to the other.
        const int fields[] = {Com0Channel, SegmentChannel, SegmentChannel + 1, SegmentChannel + 2, SegmentChannel + 3,
                              SegmentChannel + 4, SegmentChannel + 5, SegmentChannel + 6, DpChannel, ComChannel};
        for (size_t f = 0; f < c.stored.size(); ++f)
            EXPECT_EQ(m.Setting(fields[f]), c.stored[f]) << "field " << f;
    }
    // Six channels are one fewer than the segments need, so the binding has to refuse them.
    testsignals::SignalTrace narrow;
    narrow.length = 10;
    narrow.channels.assign(6, {0});
    testsignals::TraceRecord six(narrow);
    const CBPOSubItem* roles[kRoles];
    EXPECT_FALSE(BindSegmentChannels(m, six.Record(), roles));
}

TEST_F(SegmentDecode, HostileSettingsAndLines)
{
    std::mt19937_64 rng(50);
    // A full layout has seven segments, DP and eight COM lines, sixteen in all, so 17 allows one
    // channel beyond it.
    const testsignals::RandomTraceShape shape{.maxLength = 3000, .maxChannels = 17, .maxTransitions = 300,
                                              .maxStep = 40, .rates = {}, .repeats = true, .longStep = 600};
    const std::string fault = testsignals::HostileDecodes(
        rng, 300, shape, std::span<uint8_t>(m.settingsBlock, kSettingsSize),
        [&] {
            // Now and then a valid block, so the multiplexed paths run too.
            if (rng() % 3 == 0) {
                // About one call in three replaces the block. The reset leaves COM0 in use, so
                // these blocks take the multiplexed reading, and each further COM line is switched
                // on or off by a draw.
                m.ResetSettings();
                for (int j = 0; j < kSegments; ++j)
                    m.SetSetting(SegmentChannel + j, j);
                m.SetSetting(Com0Channel, 8);
                for (int k = 1; k < kComLines; ++k) {
                    m.SetSetting(ComChannel + k - 1, 8 + k);
                    m.SetSetting(ComUsed + k - 1, static_cast<int64_t>(rng() % 2));
                }
                m.SetSetting(CommonLevel, static_cast<int64_t>(rng() % 2));
            }
        },
        [&](CBPOParamters& r) {
            // Same call order as in Run, with a draw choosing between the two decode slots so that
            // both see these inputs.
            BusModuleInterface& i = m.Interface();
            i.AttachBusRecord(&i, &r);
            i.ResetTextList();
            if (rng() % 2)
                i.DecodeEx(&i, 0);
            else
                i.Decode(&i, 0);
        },
        m.MainStore(), 3500);
    EXPECT_EQ(fault, "");

    // Empty and one-edge lines: the pass-start record and at most one digit.
    for (int edges = 0; edges < 2; ++edges)
        for (int channels : {0, 6, 7, 9, 16}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << edges << " edges");
            m.ResetSettings();
            testsignals::SignalTrace t;
            t.length = 500;
            t.channels.assign(static_cast<size_t>(channels), edges ? std::vector<uint32_t>{250}
                                                                   : std::vector<uint32_t>{});
            const auto got = Run(t);
            // Stops the test on an empty result, since the next check reads the first record.
            ASSERT_GE(got.size(), 1u);
            EXPECT_EQ(got[0], (SegmentRecord{0, 1, 0, ""}));
            int digits = 0;
            for (const SegmentRecord& r : got)
                digits += r.kind >= kind::Digit && r.kind <= kind::LastDigit;
            EXPECT_LE(digits, 1);
        }
}

// Writes bad values straight into the block, without SetSetting, and expects the reading that the
// defaults give. The trace and the expectation are made once and shared by the cases.
TEST_F(SegmentDecode, OutOfRangeSettingsReadAsDefaults)
{
    const SegmentLine line{};
    SegmentSignal g(line);
    g.Show(0, 3);
    g.Show(40, 12);
    const auto t = g.Finish(100);
    const auto want = g.Expected(100);
    struct Case {
        const char* name;
        std::function<void(uint8_t*)> spoil;
    };
    const Case cases[] = {
        {"channel numbers above 127 and below -1",
         [](uint8_t* b) {
             // The first nine 32-bit fields are channel numbers with a default of -1, so 128, -2
             // and 1000 all lie outside the accepted -1 to 127.
             le::PutI32(b, 0x004, 128);
             le::PutI32(b, 0x008, -2);
             le::PutI32(b, 0x000, 1000);
         }},
        {"common level 2", [](uint8_t* b) { le::Put16(b, 0x024, 2); }},
        {"a table entry 5 in a filled table",
         [](uint8_t* b) {
             // Entries are numbered 7 * character + segment, so 20 = 7 * 2 + 6 is segment G of
             // character 2.
             SegmentModule::Instance().FillDefaultTable(0);
             le::PutI32(b, 0x1C8 + 4 * 20, 5);
         }},
        {"a table entry -7 in a filled table",
         [](uint8_t* b) {
             // With the other entries at 0 this table has no pattern for 3 or C. Reading them
             // anyway shows that one bad entry discards the whole table and not just itself.
             for (int e = 0; e < 112; ++e)
                 le::PutI32(b, 0x1C8 + 4 * static_cast<size_t>(e), 0);
             le::PutI32(b, 0x1C8 + 4 * 50, -7);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.ResetSettings();
        c.spoil(m.settingsBlock);
        // Copied after the spoiling and before the decode: 112 entries of four bytes, from 0x1C8
        // up to 0x388. The decoder may ignore a bad table but must not rewrite it.
        const std::vector<uint8_t> spoiled(m.settingsBlock + 0x1C8, m.settingsBlock + 0x388);
        EXPECT_EQ(Diff(Run(t), want), "");
        // The case's name decides whether the table is compared, so a new table case needs the
        // word "table" in its name.
        if (std::string(c.name).find("table") != std::string::npos) {
            EXPECT_EQ(std::vector<uint8_t>(m.settingsBlock + 0x1C8, m.settingsBlock + 0x388), spoiled)
                << "the table stays as loaded";
        }
    }
}

// Reverses the lowest bits of a value within the given width: bit n moves to width - 1 - n, so
// with seven bits 0x40 becomes 0x01 and back. A width of zero or less gives 0.
TEST(SegmentBits, ReverseBits)
{
    EXPECT_EQ(ReverseBits(0x40, 7), 0x01u);
    EXPECT_EQ(ReverseBits(0x01, 7), 0x40u);
    EXPECT_EQ(ReverseBits(0x0F, 8), 0xF0u);
    EXPECT_EQ(ReverseBits(0xFF, 0), 0u);
    EXPECT_EQ(ReverseBits(0x3, -1), 0u);
}
