// segmod's segment-to-character editor and setup wizard on real widgets,
// offscreen: the canvas geometry and its rendered colours, click scripts on
// the table and the digit, the unique-code check, OK and Cancel, and the
// wizard's button sets, result codes and what each button stores.
#include <gtest/gtest.h>

#include "setup_gui_steps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "busmodule/bus_module.h"
#include "segment_editor.h"
#include "segment_setup.h"
#include "testsignals/trace_record.h"

using namespace segmod;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// Fixture for the editor and the wizard. Besides the shared module's settings it resets the
// polarity value, which is set separately from them, and it catches message boxes and help pages
// in vectors.
class SegmentEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) { messages.push_back(s); });
        // Help requests are recorded instead of opening anything outside the test. This handler
        // and the one above capture the fixture, so TearDown has to put the earlier ones back.
        previousHelp = busui::SetHelpOpener([this](const std::string& page) { pages.push_back(page); });
        InstallSegmentSetup();
        m.ResetSettings();
        m.FillDefaultTable(0);
        PolarityValue() = 0;
        Attach(12);
    }
    void TearDown() override
    {
        busui::SetSetupMessageHandler(previous);
        busui::SetHelpOpener(previousHelp);
        m.ResetSettings();
        PolarityValue() = 0;
    }
    // Builds a bus of n channels and hands it to the module. Channel c is named "S" and its index
    // but numbered 30 + c, so a number taken for an index, or the reverse, would show. Tests call
    // it again when they need another channel count.
    void Attach(int n)
    {
        testsignals::SignalTrace t;
        t.length = 1000;
        t.channels.assign(static_cast<size_t>(n), {0});
        record = std::make_unique<testsignals::TraceRecord>(t);
        for (int c = 0; c < n; ++c) {
            record->Channel(c).m_nChannel = 30 + c;
            record->Channel(c).m_strName = "S" + std::to_string(c);
        }
        m.AttachBusRecord(&record->Record());
    }
    std::vector<int64_t> Table() const
    {
        // A flat copy of the pattern table as the settings hold it. Taken before and after an
        // action, it shows a write to any entry and not just to the one a test is about.
        std::vector<int64_t> out;
        for (int e = 0; e < kCharacters * kSegments; ++e)
            out.push_back(m.Setting(PatternTable + e));
        return out;
    }
    // Level of segment j of character i in the default table. Bit 6 of the code is A and bit 0 is
    // G, and polarity 1 inverts the result: for a code of 0x70, A is 1 at polarity 0 and 0 at
    // polarity 1.
    static int DefaultLevel(int i, int j, int polarity) { return ((kDefaultCodes[i] >> (6 - j)) & 1) ^ polarity; }

    SegmentModule& m = SegmentModule::Instance();
    BusModuleInterface& i = m.Interface();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<busui::SetupMessage> messages;
    std::vector<std::string> pages;
    busui::SetupMessageHandler previous;
    busui::HelpOpener previousHelp;
};

// The digit rectangle of the editor's client area: x 355, y 13, r 450.
constexpr int X = 355, Y = 13, R = 450;

// A point inside segment j (0 = A .. 6 = G) and inside row k.
QPoint SegmentPoint(int j)
{
    // The lower half repeats the upper one 46 pixels further down: 17, 63 and 109 for A, G and D,
    // and 40 and 86 for the side bars. A works out as (402 - 6, 30) = (396, 30), well inside its
    // polygon.
    const QPoint centres[kSegments] = {{(X + R) / 2 - 6, Y + 17}, {R - 28, Y + 40}, {R - 28, Y + 86},
                                       {(X + R) / 2 - 6, Y + 109}, {X + 15, Y + 86}, {X + 15, Y + 40},
                                       {(X + R) / 2 - 6, Y + 63}};
    return centres[j];
}
QPoint RowPoint(int k)
{
    // The table starts at y = 10, the first row's point lies 38 below that, and rows are 21 apart.
    // Row 0 gives y = 48 and row 5 gives y = 153. Clicks and colour checks use the same points.
    return {32, 10 + 38 + 21 * k};
}

} // namespace

TEST_F(SegmentEditor, GeometryOfTheFixedClientArea)
{
    CDecodingSettingDlg dlg(m);
    CSegmentCanvas& c = dlg.Canvas();
    EXPECT_EQ(dlg.size(), QSize(465, 409));
    const QRect t = c.GetTableRect(), d = c.GetDigitRect();
    // Right and bottom are compared exactly as QRect reports them, the last coordinate inside,
    // without adding 1.
    EXPECT_EQ((std::vector<int>{t.left(), t.top(), t.right(), t.bottom()}), (std::vector<int>{15, 10, 340, 399}));
    EXPECT_EQ((std::vector<int>{d.left(), d.top(), d.right(), d.bottom()}), (std::vector<int>{355, 13, 450, 140}));
    EXPECT_EQ(c.Image().size(), QSize(450, 140));
    // The polygons come into being when the digit is drawn. This dialog is not shown, so the test
    // draws once itself before it asks for them.
    c.DrawDigit(d);
    // The corner points by the segments' own rules, in the canvas order A, G, D, F, B, E, C.
    const QPolygon a({{X + 15, Y + 17}, {X + 23, Y + 10}, {R - 36, Y + 10}, {R - 28, Y + 17}, {R - 36, Y + 24},
                      {X + 23, Y + 24}});
    const QPolygon f({{X + 15, Y + 20}, {X + 22, Y + 28}, {X + 22, Y + 52}, {X + 15, Y + 60}, {X + 8, Y + 52},
                      {X + 8, Y + 28}});
    const QPolygon b({{R - 28, Y + 20}, {R - 21, Y + 28}, {R - 21, Y + 52}, {R - 28, Y + 60}, {R - 35, Y + 52},
                      {R - 35, Y + 28}});
    // The lower bars and G have the shape of the upper ones moved down by 46, so three polygons
    // describe all seven: G is A moved once and D is A moved twice.
    const QPolygon want[kSegments] = {a, a.translated(0, 46), a.translated(0, 92), f, b, f.translated(0, 46),
                                      b.translated(0, 46)};
    for (int s = 0; s < kSegments; ++s)
        EXPECT_EQ(c.Polygon(s), want[s]) << s;
    // The regions by segment: A, B, C, D, E, F, G.
    const int slotOf[kSegments] = {SlotA, SlotB, SlotC, SlotD, SlotE, SlotF, SlotG};
    for (int j = 0; j < kSegments; ++j) {
        // slotOf translates from letter order to canvas order. The next check also confirms that
        // the points the click tests use lie inside the right regions; otherwise a wrong helper
        // point would look like a fault in the click handling.
        EXPECT_EQ(c.SegmentRegion(j), want[slotOf[j]]) << j;
        EXPECT_TRUE(c.SegmentRegion(j).containsPoint(SegmentPoint(j), Qt::OddEvenFill)) << j;
    }
}

TEST_F(SegmentEditor, RenderedColours)
{
    struct Case {
        int polarity;
        int characterSet;
        int current;
    };
    for (const Case& k : {Case{0, 0, 8}, Case{0, 1, 1}, Case{1, 0, 11}}) {
        SCOPED_TRACE(k.current);
        // Polarity, table and character set must be set before the dialog is built, because it
        // loads its working state from them. The current character is then changed in that state
        // before the first paint.
        PolarityValue() = k.polarity;
        m.FillDefaultTable(k.polarity);
        m.SetSetting(CharacterSet, k.characterSet);
        CDecodingSettingDlg dlg(m);
        dlg.State().current = k.current;
        dlg.show();
        const QImage shot = dlg.grab().toImage();
        // At polarity 1 a segment lights on level 0. With the inverted default table the digit
        // looks the same as at polarity 0, and a mismatch between level and table would show as
        // swapped colours.
        const int lit = k.polarity == 1 ? 0 : 1;
        for (int j = 0; j < kSegments; ++j) {
            const QRgb want = DefaultLevel(k.current, j, k.polarity) == lit ? kLitSegment : kUnlitSegment;
            EXPECT_EQ(shot.pixel(SegmentPoint(j)) & 0xFFFFFF, want & 0xFFFFFF) << j;
        }
        EXPECT_EQ(shot.pixel(R - 13, Y + 111) & 0xFFFFFF, kUnlitSegment & 0xFFFFFF); // the point
        EXPECT_EQ(shot.pixel(32, 10 + 18) & 0xFFFFFF, kRowColour & 0xFFFFFF);       // the header
        for (int r = 0; r < kCharacters; ++r) {
            QRgb want = r == k.current ? kCurrentRowColour : kRowColour;
            // With 0 ~ 9 chosen, the rows above 9 are not drawn, so plain white is expected in
            // their place.
            if (k.characterSet == 1 && r > 9)
                want = qRgb(255, 255, 255);
            EXPECT_EQ(shot.pixel(RowPoint(r)) & 0xFFFFFF, want & 0xFFFFFF) << r;
        }
    }
}

TEST_F(SegmentEditor, ClickScripts)
{
    enum Act { Row, Segment, Decimal, Hexadecimal, Default };
    struct Step {
        Act act;
        // The row or segment index for the first two acts; the three button acts do not use it.
        int n = 0;
    };
    struct Case {
        const char* name;
        int polarity;
        std::vector<Step> steps;
        int current;
        int characterSet;
        std::vector<std::pair<int, int>> toggled; // entries differing from the default table
    };
    // The list of toggled entries is complete: an entry not named must still have its default
    // level. In the case with row 12 under 0 ~ 9 the click on that row is ignored, so the segment
    // click that follows changes character 4.
    const Case cases[] = {
        {"a row selects its character", 0, {{Row, 5}}, 5, 0, {}},
        {"a segment toggles for the selected character only", 0, {{Row, 3}, {Segment, 0}, {Segment, 6}}, 3, 0,
         {{3, 0}, {3, 6}}},
        {"a second click toggles back", 0, {{Row, 2}, {Segment, 4}, {Segment, 4}}, 2, 0, {}},
        {"0 ~ 9 while b is selected moves to 0", 0, {{Row, 11}, {Decimal}}, 0, 1, {}},
        {"rows A-F ignore clicks with 0 ~ 9", 0, {{Row, 4}, {Decimal}, {Row, 12}, {Segment, 1}}, 4, 1, {{4, 1}}},
        {"0 ~ F brings the rows back", 0, {{Decimal}, {Hexadecimal}, {Row, 12}}, 12, 0, {}},
        {"Default selects 0 and 0 ~ F and restores the table", 0,
         {{Row, 7}, {Segment, 2}, {Decimal}, {Row, 9}, {Segment, 5}, {Default}}, 0, 0, {}},
        {"Default follows the polarity", 1, {{Row, 6}, {Segment, 3}, {Default}}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolarityValue() = c.polarity;
        m.FillDefaultTable(c.polarity);
        m.SetSetting(CharacterSet, 0);
        const std::vector<int64_t> before = Table();
        CDecodingSettingDlg dlg(m);
        dlg.show();
        dlg.grab(); // the first paint makes the regions
        for (const Step& s : c.steps) {
            switch (s.act) {
            case Row:
                // Clicks go to the dialog in its own client coordinates, so the path from mouse
                // position to row or segment is tested along with the change it makes.
                QTest::mouseClick(&dlg, Qt::LeftButton, {}, RowPoint(s.n));
                break;
            case Segment:
                QTest::mouseClick(&dlg, Qt::LeftButton, {}, SegmentPoint(s.n));
                break;
            case Decimal:
                Child<QRadioButton>(dlg, 1118)->click();
                break;
            case Hexadecimal:
                Child<QRadioButton>(dlg, 1117)->click();
                break;
            case Default:
                Child<QPushButton>(dlg, 1121)->click();
                break;
            }
            // Repaints after each step, so the next click meets the regions and rows of the
            // current state.
            dlg.grab();
        }
        EXPECT_EQ(dlg.State().current, c.current);
        EXPECT_EQ(dlg.State().characterSet, c.characterSet);
        EXPECT_EQ(Child<QRadioButton>(dlg, 1118)->isChecked(), c.characterSet == 1);
        EXPECT_EQ(Child<QRadioButton>(dlg, 1117)->isChecked(), c.characterSet == 0);
        for (int ch = 0; ch < kCharacters; ++ch)
            for (int j = 0; j < kSegments; ++j) {
                // A listed entry is expected at the opposite of its default level, hence the
                // exclusive or with 1. This holds for both polarities.
                const bool flipped = std::find(c.toggled.begin(), c.toggled.end(), std::pair{ch, j}) != c.toggled.end();
                EXPECT_EQ(dlg.State().table[ch][j], DefaultLevel(ch, j, c.polarity) ^ (flipped ? 1 : 0)) << ch << j;
            }
        // The row shows the new level at once and the digit the selected character.
        const QImage shot = dlg.grab().toImage();
        EXPECT_EQ(shot.pixel(RowPoint(c.current)) & 0xFFFFFF, kCurrentRowColour & 0xFFFFFF);
        const int lit = c.polarity == 1 ? 0 : 1;
        for (int j = 0; j < kSegments; ++j)
            EXPECT_EQ(shot.pixel(SegmentPoint(j)) & 0xFFFFFF,
                      (dlg.State().table[c.current][j] == lit ? kLitSegment : kUnlitSegment) & 0xFFFFFF)
                << j;
        EXPECT_EQ(Table(), before); // nothing reaches the settings before OK
    }
}

TEST_F(SegmentEditor, UniqueCodes)
{
    struct Case {
        const char* name;
        int characterSet;
        std::vector<std::pair<int, int>> copies; // character a takes the code of b (-1: all dark)
        bool unique;
    };
    // Only the characters in use count: under 0 ~ 9 the rows from A up may repeat any code, while
    // the same copy under 0 ~ F is a clash. Dark characters count as equal to each other, so two
    // of them are enough to fail.
    const Case cases[] = {
        {"the default table", 0, {}, true},
        {"two dark characters", 0, {{2, -1}, {5, -1}}, false},
        {"0 ~ 9 where A-F repeat codes", 1, {{10, 11}, {12, 3}}, true},
        {"the same under 0 ~ F", 0, {{10, 11}}, false},
        {"9 equal to 8", 1, {{9, 8}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDecodingSettingDlg dlg(m);
        dlg.State().characterSet = c.characterSet;
        // The copies are applied in the order given, straight to the dialog's working state. -1
        // writes level 0 to all segments, which is dark at the polarity used here.
        for (auto [a, b] : c.copies)
            for (int j = 0; j < kSegments; ++j)
                dlg.State().table[a][j] = b < 0 ? 0 : dlg.State().table[b][j];
        EXPECT_EQ(dlg.CheckUniqueCodes(), c.unique);
    }
}

TEST_F(SegmentEditor, OkCommitsAndCancelWritesNothing)
{
    const std::vector<int64_t> before = Table();
    {
        SCOPED_TRACE("equal codes block OK");
        CDecodingSettingDlg dlg(m);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "PROTOCOL ANALYZER 7-SEGMENT LED");
        EXPECT_EQ(Child<QRadioButton>(dlg, 1117)->text(), "0 ~ F");
        EXPECT_EQ(Child<QRadioButton>(dlg, 1118)->text(), "0 ~ 9");
        // Gives 9 the code of 8. Both are in use in either character set, so OK has to refuse.
        for (int j = 0; j < kSegments; ++j)
            dlg.State().table[9][j] = dlg.State().table[8][j];
        Child<QPushButton>(dlg, 1111)->click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "segmod");
        EXPECT_EQ(messages[0].text, "Same setting is not allowed!");
        // A refused OK leaves the dialog open for correction and the settings as they were. The
        // Cancel that follows must close it, again without writing.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(Table(), before);
        Child<QPushButton>(dlg, 1120)->click();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(Table(), before);
    }
    {
        SCOPED_TRACE("OK writes the table and the set; the decoder's codes follow");
        CDecodingSettingDlg dlg(m);
        dlg.show();
        dlg.grab();
        QTest::mouseClick(&dlg, Qt::LeftButton, {}, RowPoint(1));
        // After this click "1" has the same code as "7", yet nothing complains, because codes are
        // compared on OK and not on each click. The next click adds D, 0x08, and makes the code
        // unique again before OK.
        QTest::mouseClick(&dlg, Qt::LeftButton, {}, SegmentPoint(0)); // "1" gains A: 0x70, the default "7"
        QTest::mouseClick(&dlg, Qt::LeftButton, {}, SegmentPoint(3)); // and D: 0x78
        Child<QRadioButton>(dlg, 1118)->click();
        Child<QPushButton>(dlg, 1111)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(m.Entry(1, 0), 1);
        EXPECT_EQ(m.Entry(1, 3), 1);
        EXPECT_EQ(m.Setting(CharacterSet), 1);
        uint8_t codes[kCharacters];
        // Reads the codes the way the decoder gets them, packed from the table with A in bit 6.
        // 0x78 is A, B, C and D, and 7 must keep its 0x70.
        m.PatternCodes(codes);
        EXPECT_EQ(codes[1], 0x78);
        EXPECT_EQ(codes[7], 0x70);
    }
}

// ---------------------------------------------------------------- wizard

TEST_F(SegmentEditor, WizardButtonSets)
{
    // Any argument other than 0 selects the second button set; 7 is there to show that the test is
    // for zero and not for 1.
    for (int argument : {0, 1, 7}) {
        SCOPED_TRACE(argument);
        CSegmentWizardDlg w(m, argument);
        w.show();
        EXPECT_EQ(w.windowTitle(), "PROTOCOL ANALYZER 7-SEGMENT LED");
        const bool navigation = argument == 0;
        for (int id : {1108, 1109, 1101, 1110})
            EXPECT_EQ(w.Button(id)->isVisible(), navigation) << id;
        for (int id : {1111, 1112, 1113})
            EXPECT_EQ(w.Button(id)->isVisible(), !navigation) << id;
        EXPECT_EQ(w.Button(1108)->text(), "Back");
        EXPECT_EQ(w.Button(1109)->text(), "Next");
        EXPECT_EQ(w.Button(1111)->text(), "Ok");
        // The Enter key goes to the default button, so each set needs its own: Next in the first
        // and Ok in the second.
        EXPECT_TRUE(w.Button(navigation ? 1109 : 1111)->isDefault());
        EXPECT_TRUE(Child<QRadioButton>(w, 1057)->isChecked());
        EXPECT_NE(Child<QPushButton>(w, 1117), nullptr);
        // The colour group reads as the wizard names it; the setup page keeps its own title.
        ASSERT_NE(Child<QGroupBox>(w, 1088), nullptr);
        EXPECT_EQ(Child<QGroupBox>(w, 1088)->title(), "Protocol Analyzer Format");
    }
    // The same page built on its own, outside the wizard, to show that the changed group title is
    // limited to the wizard's copy.
    CSEGMENTSetupPage1 page(m, "Configuration", 1056, 1057);
    ASSERT_NE(Child<QGroupBox>(page, 1088), nullptr);
    EXPECT_EQ(Child<QGroupBox>(page, 1088)->title(), "Protocol Analyzer Color");
}

TEST_F(SegmentEditor, WizardResultsAndWhatIsStored)
{
    struct Case {
        int argument;
        int button; // 0: the close box
        int result;
        bool stores;
    };
    // With argument 1 the result is 1 for Ok, Cancel and the close box alike, so it cannot tell
    // whether anything was stored. With argument 0 the close box counts as 1110 and gives 2. That
    // is why the table carries stores as a separate column.
    const Case cases[] = {
        {0, 1108, 0, false}, {0, 1109, 1, true}, {0, 1110, 2, false}, {0, 0, 2, false},
        {1, 1111, 1, true},  {1, 1112, 1, false}, {1, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.argument << " " << c.button);
        m.ResetSettings();
        m.FillDefaultTable(0);
        // COM0 starts out unused, so finding it in the settings or the signal list afterwards can
        // only come from the checkbox clicked in this run.
        m.SetSetting(Com0Used, 0);
        const std::vector<int64_t> table = Table();
        const int result = RunModal([&] { return i.RunSetupWizard(c.argument); },
                                    [&](QWidget& w) {
                                        auto& wizard = static_cast<CSegmentWizardDlg&>(w);
                                        // Common anode inverts the table at once; the editor's OK sets 0 ~ 9.
                                        QTest::mouseClick(Child<QRadioButton>(wizard, 1056), Qt::LeftButton);
                                        // Entry 6 of character 0 is its G segment, dark by default
                                        // and so 0 at level 0. It is already 1 here, with the
                                        // wizard still open: the page writes the table directly,
                                        // and leaving without storing has to undo that.
                                        EXPECT_EQ(m.Entry(0, 6), 1);
                                        // The answer is prepared before the click that opens the
                                        // editor, because that click returns only after the editor
                                        // has closed.
                                        velmora_test::AnswerModal<CDecodingSettingDlg>([](CDecodingSettingDlg& e) {
                                            Child<QRadioButton>(e, 1118)->click();
                                            Child<QPushButton>(e, 1111)->click();
                                        });
                                        Child<QPushButton>(wizard, 1117)->click();
                                        // The editor's OK writes to the settings before the wizard
                                        // has ended, so this value too has to be rolled back when
                                        // the wizard does not store.
                                        EXPECT_EQ(m.Setting(CharacterSet), 1);
                                        Child<QCheckBox>(wizard, 1025)->click(); // COM0 in use
                                        if (c.button)
                                            wizard.Button(c.button)->click();
                                        else
                                            wizard.close();
                                    });
        EXPECT_EQ(result, c.result);
        if (c.stores) {
            EXPECT_EQ(m.Setting(CommonLevel), 1);
            EXPECT_EQ(m.Setting(CharacterSet), 1);
            EXPECT_EQ(m.Setting(Com0Used), 1);
            for (int e = 0; e < kCharacters * kSegments; ++e)
                EXPECT_EQ(m.Setting(PatternTable + e), 1 - table[static_cast<size_t>(e)]) << e;
        } else {
            EXPECT_EQ(m.Setting(CommonLevel), 0);
            EXPECT_EQ(m.Setting(CharacterSet), 0);
            EXPECT_EQ(m.Setting(Com0Used), 0);
            // The rollback covers the complete table, including what both the polarity button and
            // the editor had already written.
            EXPECT_EQ(Table(), table);
        }
        EXPECT_EQ(PolarityValue(), m.Setting(CommonLevel));
        // The signal list follows the settings after every run.
        BusSignalExchange x{nullptr, nullptr, 8, 12};
        EXPECT_EQ(i.ExchangeSignalList(&x), 0);
        ASSERT_NE(x.signalList, nullptr);
        const BusSignalGroup* g = x.signalList->GetAt(0);
        EXPECT_STREQ(g->m_szName, "7-Sengment");
        bool com0 = false;
        // Searches by name, because the place of COM0 in the group depends on which lines are in
        // use. It may be found only when this run stored the setting.
        for (int s = 0; s < g->m_items.GetSize(); ++s)
            com0 = com0 || std::string(g->m_items[s]->m_szName) == "COM0";
        EXPECT_EQ(com0, c.stores);
    }
}

TEST_F(SegmentEditor, WizardRulesOfThePage)
{
    {
        SCOPED_TRACE("an 8-channel bus");
        Attach(8);
        CSegmentWizardDlg w(m, 0);
        w.show();
        EXPECT_FALSE(Child<QCheckBox>(w, 1021)->isChecked());
        EXPECT_FALSE(Child<QCheckBox>(w, 1021)->isEnabled());
        // Eight channels, S0 to S7, is the smallest bus used here; COM0 falls on the last of them.
        EXPECT_EQ(w.Page().List(RoleCom0)->currentText(), "S7");
    }
    {
        SCOPED_TRACE("a channel in two roles");
        Attach(12);
        // The whole settings block is copied, so a byte changed by the refused Next is noticed
        // wherever it lies.
        const std::vector<uint8_t> before(m.settingsBlock, m.settingsBlock + kSettingsSize);
        CSegmentWizardDlg w(m, 0);
        w.show();
        // List entry 0 is channel S0, which the first segment has by default, so now two roles
        // share a channel and Next must refuse.
        w.Page().List(RoleSegment + 1)->setCurrentIndex(0);
        w.Button(1109)->click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, "segmod");
        EXPECT_EQ(messages[0].text, "The selected channel can't be the same, please reselect!");
        EXPECT_TRUE(w.isVisible());
        // The result is still 2, the value for leaving without storing, because the refused Next
        // did not set one.
        EXPECT_EQ(w.Result(), 2);
        EXPECT_EQ(std::vector<uint8_t>(m.settingsBlock, m.settingsBlock + kSettingsSize), before);
    }
    {
        SCOPED_TRACE("Default puts the page and the table of level 0 back");
        m.FillDefaultTable(1);
        m.SetSetting(CommonLevel, 1);
        CSegmentWizardDlg w(m, 1);
        w.show();
        // SetUp left the polarity at 0 and only the CommonLevel setting was changed, so the 1
        // shows that opening the wizard takes the polarity from the settings.
        EXPECT_EQ(PolarityValue(), 1);
        w.Page().List(RoleSegment)->setCurrentIndex(4);
        w.Button(1113)->click();
        EXPECT_EQ(w.Page().List(RoleSegment)->currentText(), "S0");
        EXPECT_TRUE(Child<QRadioButton>(w, 1057)->isChecked());
        // G of character 0 is dark, so its level is 0 in the table for level 0 and was 1 before
        // the click. Page, table and polarity must go back together.
        EXPECT_EQ(m.Entry(0, 6), 0);
        EXPECT_EQ(PolarityValue(), 0);
    }
    {
        SCOPED_TRACE("F1 opens the wizard's help file");
        // The refused Next above left its message in the vector; without clearing it the count
        // below would be off.
        messages.clear();
        CSegmentWizardDlg w(m, 0);
        w.show();
        QTest::keyClick(&w, Qt::Key_F1);
        // F1 leads either to the help opener or to a message, and exactly one of the two is
        // accepted. Whichever it is, the text must contain the name of the help file.
        ASSERT_EQ(messages.size() + pages.size(), 1u);
        const std::string shown = pages.empty() ? messages[0].text : pages[0];
        EXPECT_NE(shown.find("segmodModuleEx"), std::string::npos) << shown;
    }
}

TEST_F(SegmentEditor, SetupPageOpensTheEditor)
{
    CSEGMENTSetupSheet sheet(m);
    sheet.show();
    bool opened = false;
    // Set up before the click, which blocks until the editor is closed. The flag is raised inside
    // the answer, so it stays false if no editor of this type appears.
    velmora_test::AnswerModal<CDecodingSettingDlg>([&](CDecodingSettingDlg& e) {
        opened = true;
        e.reject();
    });
    Child<QPushButton>(sheet.SetupPage(), 1117)->click();
    EXPECT_TRUE(opened);
}
