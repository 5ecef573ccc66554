// The value boxes' commands on a capture document, with the boxes kept in
// memory: RAM size and the double mode, Next/Up, Enter corrections, the rate
// grid, the trigger-delay range and the enable rules.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "box_commands.h"
#include "doc_view.h"
#include "known_model_host.h"
#include "main_toolbars.h"
#include "model_options_image.h"
#include "param_tables.h"
#include "platform/profile.h"
#include "temp_profile.h"
#include "toolbar_lists.h"
#include "time_text.h"
#include "velmora_doc.h"
#include <cmath>

using namespace velmora;
using velmora_test::MakeOptions;

namespace {

// The boxes as lists and texts.
class MemoryBoxes : public IToolbarBoxes {
public:
    // Selection and text are kept apart so that a typed text with no list entry can be held: the
    // selection is then -1. editValue stays empty until SetEditValue is called, which tells "never
    // set" from a value of 0.
    struct State {
        std::vector<std::string> items;
        int selection = -1;
        std::string text;
        bool allSelected = false;
        std::optional<int> editValue;
    };
    // Creates the box on first use, as std::map does, so a test can fill it directly. The const
    // readers go through At, which adds nothing.
    State& operator[](Box b) { return m_boxes[b]; }
    int GetSelection(Box b) const override { return At(b).selection; }
    // An index outside the list, -1 included, clears the selection but leaves the text alone. A
    // valid one also copies the item into the text, as a combo box does.
    void SetSelection(Box b, int i) override
    {
        State& s = m_boxes[b];
        s.selection = i >= 0 && i < static_cast<int>(s.items.size()) ? i : -1;
        if (s.selection >= 0)
            s.text = s.items[static_cast<size_t>(i)];
    }
    std::string GetText(Box b) const override { return At(b).text; }
    // Drops the selection even when the text equals a list item, so a command that runs after it
    // has to work from the text and not from an index.
    void SetText(Box b, const std::string& t) override
    {
        m_boxes[b].text = t;
        m_boxes[b].selection = -1;
    }
    int GetCount(Box b) const override { return static_cast<int>(At(b).items.size()); }
    // at() throws on an index outside the list, so a command that asks for a missing item fails
    // the test instead of reading stray memory.
    std::string GetItemText(Box b, int i) const override { return At(b).items.at(static_cast<size_t>(i)); }
    // Compares whole strings and returns the first match: "40%" is found in the full position list
    // at 4, while "40" and "35%" give -1.
    int FindExact(Box b, const std::string& t) const override
    {
        const auto& items = At(b).items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == t)
                return static_cast<int>(i);
        return -1;
    }
    // Only the items go. Selection and text stay until a command sets them, so after a shorter
    // refill the old selection can lie past the end.
    void ClearList(Box b) override { m_boxes[b].items.clear(); }
    void AddItem(Box b, const std::string& t) override { m_boxes[b].items.push_back(t); }
    void SelectAllText(Box b) override { m_boxes[b].allSelected = true; }
    void SetEditValue(Box b, int v) override { m_boxes[b].editValue = v; }

private:
    // A box that was never touched reads as an empty one with selection -1. The static State gives
    // the returned reference something to point to without inserting into the map from a const
    // method.
    const State& At(Box b) const
    {
        static const State empty;
        auto it = m_boxes.find(b);
        return it == m_boxes.end() ? empty : it->second;
    }
    std::map<Box, State> m_boxes;
};

// Hands the commands whatever the test has set and counts what they ask for. The pointers are
// borrowed: the fixture sets doc and profile before a command runs, and Profile dereferences its
// pointer unchecked. A null options pointer stands for a model without an option file.
class FakeHost : public IBoxHost {
public:
    CVelmoraDoc* doc = nullptr;
    plat::CProfile* profile = nullptr;
    const CModelOptions* options = nullptr;
    bool warningAnswer = true;
    int warnings = 0;
    int statistics = 0;
    bool indexFlag = true;
    CVelmoraDoc* ActiveDocument() const override { return doc; }
    plat::CProfile& Profile() const override { return *profile; }
    const CModelOptions* Options() const override { return options; }
    int ModelFamily() const override { return 3; }
    std::string ModelName() const override { return kKnownModelName; }
    // Counts before it answers, so a test can tell a warning that was skipped from one answered
    // with OK.
    bool RunDoubleModeWarning() override
    {
        ++warnings;
        return warningAnswer;
    }
    void UpdateStatistics(CVelmoraDoc&) override { ++statistics; }
    bool IsIndexModeFlag() const override { return indexFlag; }
};

// Keeps the hint codes in the order they arrive. Tests clear the list before a command and compare
// it afterwards, so a missing, extra or repeated hint shows up.
class HintView : public CDocView {
public:
    DocViewKind GetViewKind() const override { return DocViewKind::WaveView; }
    void OnUpdate(CDocView*, int hint, const CViewHint*) override { hints.push_back(hint); }
    std::vector<int> hints;
};

class BoxCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The model source and the document host are set before the document is built and cleared
        // in TearDown after it is gone, so the document's whole life lies between the two.
        velmora_test::UseModelSourceOf(m_model.identity);
        SetDocumentHost(&m_model);
        m_doc = std::make_unique<CVelmoraDoc>();
        m_doc->InitDocument();
        m_doc->AddView(&m_view);
        m_host.doc = m_doc.get();
        m_host.profile = m_profile.profile.get();
        for (const char* t : kTriggerPosTexts)
            m_boxes[IToolbarBoxes::kTriggerPos].items.push_back(t);
        for (const char* t : kRateTexts)
            m_boxes[IToolbarBoxes::kRate].items.push_back(t);
        for (int h : kRowHeights)
            m_boxes[IToolbarBoxes::kHeight].items.push_back(std::to_string(h));
        for (int f : kFontSizes)
            m_boxes[IToolbarBoxes::kFontSize].items.push_back(std::to_string(f));
        // The count box takes all eight values. The page box gets no list here; the commands fill
        // it, as the double-mode test checks.
        for (int c : kPageCounts)
            m_boxes[IToolbarBoxes::kTriggerCount].items.push_back(std::to_string(c));
        // Six of the ten sizes, 2K to 256K, so index 5 is the last entry and the one that enters
        // the double mode.
        for (int i = 0; i < 6; ++i)
            m_boxes[IToolbarBoxes::kRamSize].items.push_back(kRamSizeTexts[static_cast<size_t>(i)]);
    }
    void TearDown() override
    {
        // The view is a member of the fixture and not the document's to delete, so it is taken out
        // before the document is destroyed.
        m_doc->RemoveView(&m_view);
        m_doc.reset();
        SetDocumentHost(nullptr);
        param_tables::SetModelSource(nullptr);
    }
    // The short trigger-position list of an option file with switch 10 at 0.
    void UseShortList()
    {
        // Value 2 is the model's trigger-delay limit. 0xFFFFFF is 16777215, equal to the largest
        // delay at 256K without options, so it does not narrow that range. The host keeps a
        // pointer, which is why the options live in a fixture member and not in a local.
        m_options = MakeOptions({{10, 0}}, {{2, 0xFFFFFF}});
        m_host.options = &m_options;
        auto& items = m_boxes[IToolbarBoxes::kTriggerPos].items;
        // Takes "10%" to "90%", so a list index is now one lower than the tens: 40% is at 3
        // instead of 4. Nothing puts the full list back, so the change lasts until the test ends.
        items.assign(kTriggerPosTexts.begin() + 1, kTriggerPosTexts.begin() + 10);
    }
    CParamClass& P() { return m_doc->GetParam(); }

    TempProfile m_profile{"velmora_boxcmds"};
    velmora_test::KnownModelHost m_model;
    CModelOptions m_options;
    std::unique_ptr<CVelmoraDoc> m_doc;
    HintView m_view;
    FakeHost m_host;
    MemoryBoxes m_boxes;
    // Declared after m_boxes and m_host because it is built from them; members are constructed in
    // this order and destroyed in reverse.
    CBoxCommands m_cmd{m_boxes, m_host};
};

}  // namespace

TEST_F(BoxCommandsTest, SelectRamSizeSetsTheTriggerPositionAndTheDoubleMode)
{
    struct Case {
        const char* name;
        int index, percent;
        bool doubleBefore;
        int sel256k;       // "WARNING"/"SEL256K"
        bool answer;       // the warning's OK
        bool result;
        int triggerPos;    // -1: not changed
        int compression, type;
        // hint1 stands for two effects that come together: hint 1 arrives first and the wave data
        // is dropped. It follows the double mode and not the size. Going to index 3 from the
        // normal mode keeps the data, while leaving the double mode loses it even when Cancel
        // keeps the old size.
        bool hint1, warned;
    };
    // At 50% the expected position is one below half for 64K (32767) and 32K (16383), but the
    // exact half, 131072, for 256K in the double mode. 25% of 256K gives 65536.
    const Case cases[] = {
        {"index 3 at 50%", 3, 50, false, 1, true, true, 32767, 0, 1, false, false},
        {"top index 5 at 50%", 5, 50, false, 1, true, true, 131072, 1, 2, true, false},
        {"top index, warning OK", 5, 25, false, 0, true, true, 65536, 1, 2, true, true},
        {"top index, warning Cancel", 5, 50, false, 0, false, false, -1, 0, 1, false, true},
        {"smaller size leaves the double mode", 2, 50, true, 1, true, true, 16383, 0, 1, true, false},
        {"Cancel still leaves the double mode", 5, 50, true, 0, false, false, -1, 0, 1, false, true},
        {"index 0 at 0%", 0, 0, false, 1, true, true, 0, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one document, so each starts by putting back what the one before may
        // have changed. Index 1 and bar position -1 are the result of no case in the table, so a
        // value left alone can be told from one that was set.
        P().SetRamSizeIndex(1);
        P().SetTriggerPercent(c.percent);
        P().SetTriggerBarPos(-1);
        P().SetSamplingModeChanged(false);
        P().SetCompression(c.doubleBefore ? 1 : 0);
        P().SetCompressionType(c.doubleBefore ? 2 : 1);
        m_doc->SetHasData(true);
        m_profile.profile->WriteInt("WARNING", "SEL256K", c.sel256k);
        m_host.warningAnswer = c.answer;
        m_host.warnings = 0;
        m_view.hints.clear();
        // After a Cancel the call returns false and the size stays at 1, although compression and
        // type may already have gone back to 0 and 1.
        EXPECT_EQ(m_cmd.SelectRamSize(c.index), c.result);
        EXPECT_EQ(P().GetRamSizeIndex(), c.result ? c.index : 1);
        if (c.triggerPos >= 0)
            EXPECT_EQ(P().GetTriggerBarPos(), c.triggerPos);
        else
            EXPECT_EQ(P().GetTriggerBarPos(), -1);
        EXPECT_EQ(P().GetCompression(), c.compression);
        EXPECT_EQ(P().GetCompressionType(), c.type);
        EXPECT_EQ(!m_view.hints.empty() && m_view.hints.front() == 1, c.hint1);
        EXPECT_EQ(m_doc->HasWaveData(), !c.hint1);
        EXPECT_EQ(m_host.warnings > 0, c.warned);
        if (c.result) {
            EXPECT_EQ(m_boxes[IToolbarBoxes::kRamSize].selection, c.index);
        }
    }
}

TEST_F(BoxCommandsTest, DoubleModeClearsTheUpperFilterConditionsAndRefillsThePages)
{
    // 15 pages is within the limit of 32, so the choice survives the refill. It is also the
    // seventh page count, and the box lists at most seven, so the cap and not the limit sets the
    // length checked below.
    P().SetTriggerPage(15);
    ASSERT_TRUE(m_cmd.SelectRamSize(5));
    EXPECT_EQ(P().GetPreviousSamplingMode(), 3);
    EXPECT_EQ(m_host.statistics, 1);
    EXPECT_EQ(m_boxes[IToolbarBoxes::kTriggerPage].items.size(), 7u) << "32 pages at 256K on family 3";
    EXPECT_EQ(m_boxes[IToolbarBoxes::kTriggerPage].text, "15");
}

TEST_F(BoxCommandsTest, NextAndUpStepTheTriggerPosition)
{
    // A null selected means that no step is possible: neither the text nor the stored percent may
    // change.
    struct Case { bool shortList; const char* typed; bool next; const char* selected; int percent; };
    // Next takes the nearest listed value above and Up the nearest below: 35 goes to 40 or 30, and
    // 95 goes up the list to 90. An end value stays where it is. In the short list the ends are 10
    // and 90, and a typed value beyond them, such as 5, 95, 0 or 100, is left alone instead of
    // being pulled in.
    const Case cases[] = {
        {false, "35", true, "40%", 40},  {false, "35", false, "30%", 30}, {false, "100", true, "100%", 100},
        {false, "0", false, "0%", 0},    {false, "90", true, "100%", 100}, {false, "95", false, "90%", 90},
        {false, "5", true, "10%", 10},   {true, "90", true, "90%", 90},    {true, "95", true, nullptr, 0},
        {true, "10", false, "10%", 10},  {true, "5", false, nullptr, 0},   {true, "0", true, nullptr, 0},
        {true, "100", false, nullptr, 0}, {true, "35", true, "40%", 40},   {true, "35", false, "30%", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.next ? " Next" : " Up") + (c.shortList ? " short" : " full"));
        // The short-list cases have to stay at the end of the table, since a full-list case placed
        // after them would run against the short list.
        if (c.shortList)
            UseShortList();
        // No case leads to 77, so finding it afterwards proves that the percent was not written.
        P().SetTriggerPercent(77);
        m_boxes.SetText(IToolbarBoxes::kTriggerPos, c.typed);
        if (c.next)
            m_cmd.OnTriggerPosNext();
        else
            m_cmd.OnTriggerPosUp();
        if (!c.selected) {
            EXPECT_EQ(m_boxes.GetText(IToolbarBoxes::kTriggerPos), c.typed) << "kept";
            EXPECT_EQ(P().GetTriggerPercent(), 77);
            continue;
        }
        EXPECT_EQ(m_boxes.GetText(IToolbarBoxes::kTriggerPos), c.selected);
        EXPECT_EQ(P().GetTriggerPercent(), c.percent);
        // 40% gives 4 with both lists, although it sits at position 3 of the short one.
        EXPECT_EQ(P().GetTriggerPosIndex(), c.percent / 10) << "the step index, also in the short list";
    }
}

TEST_F(BoxCommandsTest, EnterCorrectsWhatTheBoxesCannotTake)
{
    struct Case { IToolbarBoxes::Box box; const char* text; int stored; const char* shown; };
    // Bad input falls back to a value per box: 1 for page and count, 26 for the height, 12 for the
    // font size and 0% for the position. Good input need not be in the list, as 300 and 35 show,
    // and a percent sign may be typed or left out.
    const Case cases[] = {
        {IToolbarBoxes::kTriggerPage, "0", 1, "1"},       {IToolbarBoxes::kTriggerPage, "4", 4, "4"},
        {IToolbarBoxes::kTriggerCount, "", 1, "1"},       {IToolbarBoxes::kTriggerCount, "300", 300, "300"},
        {IToolbarBoxes::kHeight, "abc", 26, "26"},        {IToolbarBoxes::kHeight, "40", 40, "40"},
        {IToolbarBoxes::kFontSize, "0", 12, "12"},        {IToolbarBoxes::kFontSize, "14", 14, "14"},
        {IToolbarBoxes::kTriggerPos, "", 0, "0%"},        {IToolbarBoxes::kTriggerPos, "35", 35, "35%"},
        {IToolbarBoxes::kTriggerPos, "-4", 0, "0%"},      {IToolbarBoxes::kTriggerPos, "60%", 60, "60%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " '" + c.text + "'");
        m_view.hints.clear();
        m_boxes.SetText(c.box, c.text);
        // Boxes appear in more than one case, so the flag is cleared to make sure that this Enter
        // set it.
        m_boxes[c.box].allSelected = false;
        ASSERT_TRUE(m_cmd.OnEnter(c.box));
        EXPECT_EQ(m_boxes.GetText(c.box), c.shown);
        EXPECT_TRUE(m_boxes[c.box].allSelected);
        switch (c.box) {
        case IToolbarBoxes::kTriggerPage: EXPECT_EQ(P().GetTriggerPage(), c.stored); break;
        case IToolbarBoxes::kTriggerCount: EXPECT_EQ(P().GetTriggerCount(), c.stored); break;
        case IToolbarBoxes::kHeight:
            EXPECT_EQ(m_doc->GetItemHeight(2), c.stored);
            EXPECT_EQ(m_profile.profile->GetInt("Setting", "ItemHeight", -1), c.stored);
            // Exactly one hint 15 is expected, for a corrected height as well as for an accepted
            // one.
            EXPECT_EQ(m_view.hints, std::vector<int>{15});
            break;
        case IToolbarBoxes::kFontSize:
            EXPECT_EQ(m_doc->GetFontSize(), c.stored);
            EXPECT_EQ(m_profile.profile->GetInt("Setting", "FontSize", -1), c.stored);
            EXPECT_EQ(m_view.hints, std::vector<int>{15});
            break;
        default: EXPECT_EQ(P().GetTriggerPercent(), c.stored); break;
        }
    }
    // With the short list an empty position becomes 1%.
    UseShortList();
    // The lower bound of the short list is 1 and not its first entry, 10, so the box can show a
    // value that its list does not hold.
    m_boxes.SetText(IToolbarBoxes::kTriggerPos, "");
    m_cmd.OnEnter(IToolbarBoxes::kTriggerPos);
    EXPECT_EQ(m_boxes.GetText(IToolbarBoxes::kTriggerPos), "1%");
    EXPECT_EQ(P().GetTriggerPercent(), 1);
}

TEST_F(BoxCommandsTest, TypedRatesAreRaisedToTheGridOrRefused)
{
    struct Case { const char* typed; int stored; };
    // Accepted rates go up, not to the nearest: 1234567 becomes 2000000 in steps of 1 MHz,
    // 25000001 becomes 26000000 in steps of 2 MHz, and 1.5KHz becomes 2000 in steps of 1 kHz.
    // Anything below 100 Hz, above 200 MHz or not a number is refused, shown as -1.
    const Case cases[] = {
        {"99", -1},        {"100", 100},           {"130", 150},           {"490", 500},
        {"1234567", 2000000}, {"25000000", 25000000}, {"25000001", 26000000}, {"200MHz", 200000000},
        {"201MHz", -1},    {"abc", -1},            {"99Hz", -1},           {"1.5KHz", 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // No accepted case gives 1000, so this value afterwards means that the entry was refused.
        P().SetInternalFrequency(1000);
        m_boxes.SetText(IToolbarBoxes::kRate, c.typed);
        ASSERT_TRUE(m_cmd.OnEnter(IToolbarBoxes::kRate));
        const int want = c.stored < 0 ? 1000 : c.stored;
        EXPECT_EQ(P().GetInternalFrequency(), want);
        EXPECT_EQ(m_boxes.GetText(IToolbarBoxes::kRate), P().GetFrequencyText()) << "the box shows what is in force";
        // After a refused entry the profile holds 1000 as well, and not the rate left by the case
        // before.
        EXPECT_EQ(m_profile.profile->GetInt("Settings", "Fre KV2900-PC", -1), want);
    }
}

TEST(RateGrid, RandomRatesMatchARoundUpInTheirBand)
{
    // Each band's step, found independently from the value's decade and half-decade.
    auto stepOf = [](int r) {
        // Each line sees only the rates that the lines above let through, so the order matters. 25
        // MHz gets step 1 because it is on the grid although it is no multiple of the 2 MHz step
        // used around it.
        if (r < 500) return 25;
        if (r < 1000) return 100;
        if (r < 50000) return 1000;
        if (r < 100000) return 10000;
        if (r < 500000) return 20000;
        if (r < 1000000) return 100000;
        if (r < 10000000) return 1000000;
        if (r < 50000000) return r == 25000000 ? 1 : 2000000;
        if (r < 100000000) return 5000000;
        if (r < 200000000) return 10000000;
        return 1;
    };
    std::mt19937 gen(29);
    std::uniform_int_distribution<int> exponent(2, 8);
    for (int i = 0; i < 5000; ++i) {
        // Draws an upper bound first and the rate below it second, which gives the low bands a
        // fair share. One even draw up to 200 MHz would put only about 25 of the 5000 rates below
        // 1 MHz. The power can reach 10^9, which still fits an int, and min brings it back to 200
        // MHz.
        const int top = exponent(gen) == 8 ? 200000000 : static_cast<int>(std::pow(10.0, exponent(gen) + 1));
        const int r = std::uniform_int_distribution<int>(100, std::min(top, 200000000))(gen);
        const int step = stepOf(r);
        // Rounds up in whole numbers: 130 with step 25 gives 154 / 25 = 6, and 6 * 25 = 150. A
        // multiple of the step stays as it is.
        EXPECT_EQ(RaiseToRateGrid(r), (r + step - 1) / step * step) << r;
    }
}

TEST(TriggerDelayRange, LargestDelayByRamSizeAndModelLimit)
{
    const CModelOptions big = MakeOptions({}, {{2, 100000000}});
    const CModelOptions small = MakeOptions({}, {{2, 1000}});
    EXPECT_EQ(TriggerDelayMaximum(8, 50, 2097152, nullptr), 33554431);
    EXPECT_EQ(TriggerDelayMaximum(5, 50, 262144, nullptr), 16777215);
    EXPECT_EQ(TriggerDelayMaximum(0, 50, 2048, &big), 16777215) << "a model limit above stays unused";
    // The limit includes the samples behind the trigger. At 50% of 2048 these are 1024, so a limit
    // of 1000 leaves -24 and no delay fits. At 100% none lie behind it, and the full 1000 remains.
    EXPECT_EQ(TriggerDelayMaximum(0, 50, 2048, &small), 1000 - 1024) << "below the samples behind the trigger";
    EXPECT_EQ(TriggerDelayMaximum(0, 100, 2048, &small), 1000);
}

TEST_F(BoxCommandsTest, TriggerDelayIsStoredOnlyInsideItsRange)
{
    struct Case { const char* name; const CModelOptions* options; int typed; bool stored; };
    const CModelOptions tight = MakeOptions({{10, 1}}, {{2, 100}});
    const Case cases[] = {
        {"0 refused", nullptr, 0, false},
        {"1 accepted", nullptr, 1, true},
        {"16777215 accepted", nullptr, 16777215, true},
        {"16777216 refused", nullptr, 16777216, false},
        {"a model limit below the post-trigger samples refuses every delay", &tight, 5, false},
    };
    // IndexMode 2 makes the typed text a plain number of samples; with 1 it is read as a time.
    m_profile.profile->WriteInt("AreaDataMode", "IndexMode", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.options = c.options;
        // 7 is the delay in force and 0 the one before it. An accepted entry moves 7 to the
        // previous delay, while a refused one leaves both and puts 7 back in the box.
        P().SetTriggerDelay(7);
        P().SetPreviousTriggerDelay(0);
        m_view.hints.clear();
        m_boxes.SetText(IToolbarBoxes::kTriggerDelay, std::to_string(c.typed));
        ASSERT_TRUE(m_cmd.OnEnter(IToolbarBoxes::kTriggerDelay));
        EXPECT_EQ(P().GetTriggerDelay(), c.stored ? c.typed : 7);
        EXPECT_EQ(P().GetPreviousTriggerDelay(), c.stored ? 7 : 0);
        EXPECT_EQ(m_boxes.GetText(IToolbarBoxes::kTriggerDelay), std::to_string(c.stored ? c.typed : 7));
        // The views get hint 8 once, for a refused entry too.
        EXPECT_EQ(m_view.hints, std::vector<int>{8});
    }
}

TEST_F(BoxCommandsTest, TriggerDelayAsATimeIsTimesTheSampleRate)
{
    m_profile.profile->WriteInt("AreaDataMode", "IndexMode", 1);
    const double rate = m_doc->GetSamplingFrequency();
    // A rate of 0 would turn 1ms into a delay of 0, which is refused, so the checks below would
    // have nothing to compare.
    ASSERT_GT(rate, 0);
    m_boxes.SetText(IToolbarBoxes::kTriggerDelay, "1ms");
    ASSERT_TRUE(m_cmd.OnEnter(IToolbarBoxes::kTriggerDelay));
    EXPECT_EQ(P().GetTriggerDelay(), static_cast<int>(0.001 * rate));
    std::string text;
    // The expected text is built from the stored sample count and not from "1ms", because cutting
    // to whole samples can change the time slightly.
    CTimeText::TimeToText(P().GetTriggerDelay() * m_doc->GetSamplingPeriod(), text);
    EXPECT_EQ(m_boxes.GetText(IToolbarBoxes::kTriggerDelay), text) << "shown as a time";
    m_boxes.SetText(IToolbarBoxes::kTriggerDelay, "x1");
    m_cmd.OnEnter(IToolbarBoxes::kTriggerDelay);
    EXPECT_EQ(P().GetTriggerDelay(), static_cast<int>(0.001 * rate)) << "no valid time: 0, refused";
}

// Enter in the trigger delay box on the time it shows keeps the delay, at every rate of the list
// (2 clocks at 150 MHz read "13.333333ns", 1.99999995 clocks).
TEST_F(BoxCommandsTest, TheShownDelayTimeIsTakenBackAtEveryRate)
{
    m_profile.profile->WriteInt("AreaDataMode", "IndexMode", 1);
    for (const param_tables::Rate& rate : param_tables::kRates) {
        SCOPED_TRACE(rate.name);
        P().SetInternalFrequency(rate.hz);
        int wrong = 0;
        for (int n = 1; n <= 65535 && wrong < 5; n += n < 2048 ? 1 : 97) {
            P().SetTriggerDelay(n);
            std::string shown;
            CTimeText::TimeToText(n * m_doc->GetSamplingPeriod(), shown);
            m_boxes.SetText(IToolbarBoxes::kTriggerDelay, shown);
            ASSERT_TRUE(m_cmd.OnEnter(IToolbarBoxes::kTriggerDelay));
            if (P().GetTriggerDelay() != n) {
                ADD_FAILURE() << n << " clocks shown as " << shown << " became " << P().GetTriggerDelay();
                ++wrong;
            }
        }
    }
}

TEST_F(BoxCommandsTest, TriggerPageCheckAndPercentClamp)
{
    struct Case { int ram; int page; const char* shown; };
    // The limits shown are 128 pages at 128K and 8192 at 2K, both 16M in total, but 32 at 256K,
    // which is 8M. Each limit itself still passes; one page more resets the box to "1".
    const Case cases[] = {{5, 32, "keep"}, {5, 33, "1"}, {4, 128, "keep"}, {4, 129, "1"}, {0, 8192, "keep"}};
    for (const Case& c : cases) {
        P().SetRamSizeIndex(c.ram);
        ASSERT_TRUE(P().SetTriggerPage(c.page));
        // "keep" is not a number, so it remains only if the check leaves the box alone.
        m_boxes.SetText(IToolbarBoxes::kTriggerPage, "keep");
        m_cmd.CheckTriggerPage();
        EXPECT_EQ(m_boxes.GetText(IToolbarBoxes::kTriggerPage), c.shown) << c.ram << "/" << c.page;
        EXPECT_EQ(P().GetTriggerPage(), c.page) << "the stored count is not changed here";
    }
    EXPECT_EQ(m_cmd.ClampTriggerPercent(30), 30);
    EXPECT_EQ(m_cmd.ClampTriggerPercent(0), 0);
    EXPECT_EQ(m_boxes.GetText(IToolbarBoxes::kTriggerPos), "0%");
    UseShortList();
    // With the short list the lower bound is 1, so -3 becomes 1 where the full list allows 0.
    EXPECT_EQ(m_cmd.ClampTriggerPercent(-3), 1);
    EXPECT_EQ(m_boxes.GetText(IToolbarBoxes::kTriggerPos), "1%");
}

TEST_F(BoxCommandsTest, RateAndRamSizeStepsStopAtTheEnds)
{
    // 17 is the last of the 18 rates. Next raises the index and Up lowers it, so Up is the command
    // that leads to the slower rate, 150 MHz at 16.
    P().SetFrequencyIndex(17);
    m_cmd.OnClockNext();
    EXPECT_EQ(P().GetInternalFrequency(), 200000000) << "F3 at the highest rate does nothing";
    m_cmd.OnClockUp();
    EXPECT_EQ(P().GetInternalFrequency(), 150000000);
    EXPECT_EQ(m_boxes[IToolbarBoxes::kRate].selection, 16);
    P().SetFrequencyIndex(0);
    m_cmd.OnClockUp();
    EXPECT_EQ(P().GetInternalFrequency(), 100) << "F2 at 100 Hz does nothing";
    m_cmd.OnClockNext();
    EXPECT_EQ(P().GetInternalFrequency(), 500);
    EXPECT_EQ(m_profile.profile->GetInt("Settings", "Fre KV2900-PC", -1), 500);

    P().SetRamSizeIndex(0);
    m_cmd.OnRamSizeUp();
    EXPECT_EQ(P().GetRamSizeIndex(), 0);
    m_cmd.OnRamSizeNext();
    EXPECT_EQ(P().GetRamSizeIndex(), 1);
    EXPECT_EQ(m_boxes[IToolbarBoxes::kRamSize].selection, 1);
}

TEST(BoxUpdateRules, EnabledByRunStateClockModuleModesAndProfile)
{
    struct Case { unsigned id; bool running; int clock; bool module; bool pageMode; int stack; bool font; int posSel; bool want; };
    // Position 10 is the last entry of the full list and 0 the first, so Next and Up are off
    // there. The position steps need page mode, while the delay edit needs it off. An external
    // clock disables the rate box but not the step command, and a stack mode of 1 disables the
    // page box where 2 does not.
    const Case cases[] = {
        {ID_RAM_SIZE_BOX, false, 1, false, true, 0, false, 5, true},
        {ID_RAM_SIZE_BOX, true, 1, false, true, 0, false, 5, false},
        {ID_RAM_SIZE_NEXT, true, 1, false, true, 0, false, 5, false},   // mended: not while running
        {ID_CLOCK_NEXT, true, 1, false, true, 0, false, 5, false},
        {ID_CLOCK_UP, false, 2, false, true, 0, false, 5, true},
        {ID_CLOCK_BOX, false, 1, false, true, 0, false, 5, true},
        {ID_CLOCK_BOX, false, 2, false, true, 0, false, 5, false},     // external clock
        {ID_CLOCK_BOX, false, 1, true, true, 0, false, 5, false},      // trigger module
        {ID_TRIGGER_POS_NEXT, false, 1, false, true, 0, false, 10, false},
        {ID_TRIGGER_POS_NEXT, false, 1, false, false, 0, false, 5, false},
        {ID_TRIGGER_POS_UP, false, 1, false, true, 0, false, 0, false},
        {ID_TRIGGER_POS_UP, false, 1, false, true, 0, false, 1, true},
        {ID_TRIGGER_PAGE_BOX, false, 1, false, true, 1, false, 5, false},  // multi-stacked
        {ID_TRIGGER_PAGE_BOX, false, 1, false, true, 2, false, 5, true},
        {ID_TRIGGER_DELAY_EDIT, false, 1, false, true, 0, false, 5, false},
        {ID_TRIGGER_DELAY_EDIT, false, 1, false, false, 0, false, 5, true},
        {ID_FONT_SIZE_BOX, false, 1, false, true, 0, false, 5, false},
        {ID_FONT_SIZE_BOX, false, 1, false, true, 0, true, 5, true},
        {ID_FONT_SIZE_BOX, true, 1, false, true, 0, true, 5, false},
        {ID_HEIGHT_BOX, true, 1, false, true, 0, false, 5, false},
    };
    for (const Case& c : cases) {
        // A fresh state for each row, so nothing carries over from the row before and fields
        // outside the table keep their defaults.
        BoxUpdateState s;
        s.hasChild = true;
        s.running = c.running;
        s.clockMode = c.clock;
        s.triggerModule = c.module;
        s.pageMode = c.pageMode;
        s.stackMode = c.stack;
        s.useFontSize = c.font;
        s.triggerPosSelection = c.posSel;
        EXPECT_EQ(IsBoxCommandEnabled(c.id, s), c.want) << c.id << " running " << c.running;
        // Flips one field and keeps the rest, so rows that were enabled a moment ago show that the
        // missing child window alone disables them.
        s.hasChild = false;
        EXPECT_FALSE(IsBoxCommandEnabled(c.id, s)) << "no child window: " << c.id;
    }
}
