// The Trigger Property sheet on a document of the known model: what each page
// shows, its handlers and Default, and what the document stores after OK.
#include "model_options_image.h"
#include "setup_fixture.h"
#include "setup_openers.h"
#include "trigger_sheet_opener.h"
#include "trigger_logic.h"
#include "trigger_sheet.h"

#include "filter_edit.h"
#include "voltage_edit.h"

#include "platform/string_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>


using namespace setup_test;

namespace {

// The capture host with the trigger toolbar boxes' texts.
class TriggerBoxHost : public capture_test::RecordingCaptureHost {
public:
    void SetTriggerCountText(const std::string& t) override { count = t; }
    void SetTriggerPositionText(const std::string& t) override { position = t; }
    void SetTriggerPageText(const std::string& t) override { pages = t; }
    void SetTriggerDelayText(const std::string& t) override { delay = t; }
    // The dash means "never written". A test can thus tell a toolbar box that was left alone from
    // one that was given a value.
    std::string count = "-", position = "-", pages = "-", delay = "-";
};

class TriggerSheetTest : public SetupFixture {
protected:
    void SetUp() override
    {
        // The base must set up first, since this replaces the capture host it works with.
        // Installing the setup dialogs lets the document open its real sheet in RunSheet.
        SetupFixture::SetUp();
        SetCaptureHost(&m_boxes);
        InstallSetupDialogs();
    }
    void TearDown() override
    {
        // The fixture's own host goes back before the base tears down, because m_boxes dies with
        // this object and must not stay registered.
        SetCaptureHost(&m_host);
        SetupFixture::TearDown();
    }
    CParamClass& Param() { return m_doc->GetParam(); }
    // Runs the document's sheet; each run of the sheet gets the next answer (Cancel when none is left).
    void RunSheet(std::vector<std::function<bool(CTriggerPropertySheet&)>> answers, int startPage = 0)
    {
        size_t run = 0;
        // The runner stands in for the modal loop: it notes the page the sheet opened on, shows
        // it, lets the answer act and then ends it by OnOK or reject. The reference cast throws if
        // any other dialog arrives.
        SetModalRunner([&](QDialog& d) {
            auto& sheet = dynamic_cast<CTriggerPropertySheet&>(d);
            m_startPages.push_back(sheet.GetActiveIndex());
            sheet.show();
            // The bound is tested before the index moves, so a run without an answer is cancelled.
            // Without that, a sheet that keeps reopening would read past the vector.
            const bool ok = run < answers.size() && answers[run++](sheet);
            if (ok)
                sheet.OnOK();
            else
                sheet.reject();
            return sheet.result();
        });
        // The document's call returns true for a cancelled sheet as well, so tests judge the
        // outcome by the parameters and the toolbar texts.
        EXPECT_TRUE(m_doc->RunTriggerPropertySheet(startPage));
        // The runner holds references to this function's locals and must be removed before they
        // go.
        SetModalRunner(nullptr);
    }
    // A sheet on the document, shown on a page, outside the document's run.
    std::unique_ptr<CTriggerPropertySheet> Sheet(int page)
    {
        auto sheet = std::make_unique<CTriggerPropertySheet>(QStringLiteral("Trigger Property"), nullptr, page);
        sheet->SetDocument(m_doc.get());
        // Every page needs the document before show(), because a page builds its controls from it
        // when it is first shown, and that may be later than this helper's return.
        sheet->m_pageOne.SetDocument(m_doc.get());
        sheet->m_pageTwo.SetDocument(m_doc.get());
        sheet->m_pageThree.SetDocument(m_doc.get());
        sheet->show();
        return sheet;
    }
    // The unit-channel row of a channel.
    int RowIdOfChannel(int channel)
    {
        // Row ids are not channel numbers, so the ids 0 to 255 are tried in turn. The result is -1
        // when no row has the channel; callers assert against that before using it.
        for (int id = 0; id < 256; ++id)
            if (const CViewItem* row = m_doc->FindViewItemById(id); row && row->GetChannel() == channel)
                return id;
        return -1;
    }
    void UseOptions(std::initializer_list<std::pair<int, int>> switches,
                    std::initializer_list<std::pair<int, int>> limits)
    {
        // The options go to the unit host, so a test calls this before it makes the sheet that
        // should obey them.
        m_unitHost.options = velmora_test::MakeOptions(switches, limits);
    }
    std::string Last() { return Boxes().empty() ? std::string() : Boxes().back(); }

    TriggerBoxHost m_boxes;
    std::vector<int> m_startPages;
};

template <class W>
W* On(QWidget& page, int id)
{
    // This is a free function so that the capture-less lambdas given to RunSheet can use it too.
    // It reports a missing id and returns null.
    W* w = page.findChild<W*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

// Box and edit ids alternate on the page, which is why both helpers step by two for each port.
QComboBox* PresetBox(QWidget& page, int port) { return On<QComboBox>(page, kIdPortABox + 2 * port); }
CVoltageEdit* VoltageEdit(QWidget& page, int port) { return On<CVoltageEdit>(page, kIdPortAEdit + 2 * port); }

// ---- the sheet and the kit ----

TEST_F(TriggerSheetTest, SheetButtonsAndPagesMadeWhenShown)
{
    auto sheet = Sheet(0);
    EXPECT_EQ(sheet->Button(plat::kSheetApplyId)->text(), "Default");
    EXPECT_TRUE(sheet->Button(plat::kSheetApplyId)->isEnabled());
    EXPECT_EQ(sheet->Button(plat::kSheetOkId)->text(), "OK");
    EXPECT_EQ(sheet->Button(plat::kSheetCancelId)->text(), "Cancel");
    EXPECT_EQ(sheet->Button(plat::kSheetHelpId)->text(), "Help");
    EXPECT_EQ(sheet->windowTitle(), "Trigger Property");
    EXPECT_EQ(sheet->m_pageOne.Caption(), "Trigger Content");
    EXPECT_EQ(sheet->m_pageTwo.Caption(), "Trigger Delay");
    EXPECT_EQ(sheet->m_pageThree.Caption(), "Trigger Range");
    // Only the page on show has been built. The others have no child widgets until they are made
    // active, so a handler or a lookup on them needs SetActivePage first.
    EXPECT_TRUE(sheet->m_pageOne.IsInitialised());
    EXPECT_FALSE(sheet->m_pageTwo.IsInitialised());
    EXPECT_EQ(sheet->m_pageTwo.findChild<QLabel*>("1205"), nullptr);
    sheet->SetActivePage(2);
    EXPECT_TRUE(sheet->m_pageThree.IsInitialised());
    EXPECT_FALSE(sheet->m_pageTwo.IsInitialised());
    sheet->close();  // the close box reads as Cancel
    EXPECT_EQ(sheet->result(), plat::IDCANCEL);

    // Opening on page 1 builds that page alone; the first page is not built on the way.
    auto onDelay = Sheet(1);
    EXPECT_EQ(onDelay->GetActiveIndex(), 1);
    EXPECT_TRUE(onDelay->m_pageTwo.IsInitialised());
    EXPECT_FALSE(onDelay->m_pageOne.IsInitialised());
    // A null document is refused by the return value, on the sheet as well as on its pages.
    EXPECT_FALSE(onDelay->SetDocument(nullptr));
    EXPECT_FALSE(onDelay->m_pageOne.SetDocument(nullptr));
    EXPECT_FALSE(onDelay->m_pageTwo.SetDocument(nullptr));
}

TEST_F(TriggerSheetTest, HelpOpensTheTriggerTopic)
{
    auto sheet = Sheet(0);
    const std::string english = "/help/Eng/Velmora/User Interface/Menu/Menu/Trigger.htm";
    sheet->Button(plat::kSheetHelpId)->click();  // no help is shipped: the page is named
    ASSERT_FALSE(Boxes().empty());
    // Only the tail of the message is compared, because the text before the topic's path is not
    // this test's concern.
    EXPECT_EQ(Last().substr(Last().size() - english.size()), english);
    plat::StringTable::Instance().SetLanguage(plat::langSimplified);
    sheet->OnHelp();
    // The string table is one shared instance, so English is restored straight after the call and
    // before the checks.
    plat::StringTable::Instance().SetLanguage(plat::langEnglish);
    const std::string chinese = "/help/Si/Velmora/Reference/Dialog/TriggerPropertiesD.htm";
    EXPECT_EQ(Last().substr(Last().size() - chinese.size()), chinese);
}

TEST_F(TriggerSheetTest, CancelLeavesEverythingAsItWas)
{
    Param().SetTriggerCount(3);
    const int delay = Param().GetTriggerDelay();
    // The answer changes something on all three pages and then returns false. Edits live in the
    // pages until OK, so neither the parameters nor the toolbar texts may move.
    RunSheet({[](CTriggerPropertySheet& s) {
        PresetBox(s.m_pageOne, 0)->setCurrentIndex(3);
        s.m_pageOne.OnCountChosen(5);
        s.SetActivePage(1);
        s.m_pageTwo.OnPositionChosen(2);
        s.SetActivePage(2);
        s.m_pageThree.OnActiveClicked();
        return false;
    }});
    EXPECT_EQ(Param().GetTriggerCount(), 3);
    EXPECT_EQ(Param().GetPortLevelType(0), 0);
    EXPECT_EQ(Param().GetTriggerPercent(), 50);
    EXPECT_EQ(Param().GetTriggerDelay(), delay);
    EXPECT_EQ(Param().m_bRepetitiveStop, 0);
    EXPECT_EQ(m_boxes.count, "-");
    EXPECT_EQ(m_boxes.position, "-");
    EXPECT_FALSE(m_doc->IsSettingsChanged());
}

TEST_F(TriggerSheetTest, OkOnTheContentPageStoresOnlyCountAndThresholds)
{
    // These three values belong to the other two pages. They differ from the defaults, so a page
    // that was never shown would be caught if OK copied from it.
    Param().SetTriggerDelay(77);
    Param().SetTriggerPercent(30);
    Param().m_nStopCount = 55;
    m_doc->SetSettingsChanged(false);
    RunSheet({[](CTriggerPropertySheet& s) {
        PresetBox(s.m_pageOne, 1)->setCurrentIndex(3);  // ECL
        s.m_pageOne.OnCountChosen(6);                   // 15
        return true;
    }});
    EXPECT_EQ(Param().GetTriggerCount(), 15);
    EXPECT_EQ(m_boxes.count, "15");
    EXPECT_EQ(Param().GetPortLevelType(1), 3);
    EXPECT_DOUBLE_EQ(Param().GetPortVoltage(1), -1.3);
    EXPECT_TRUE(m_doc->IsSettingsChanged());
    EXPECT_EQ(Param().GetTriggerDelay(), 77);
    EXPECT_EQ(Param().GetTriggerPercent(), 30);
    EXPECT_EQ(Param().m_nStopCount, 55);
    // The position and delay boxes still hold their dash: OK tells the toolbar only about pages
    // that were built.
    EXPECT_EQ(m_boxes.position, "-");
    EXPECT_EQ(m_boxes.delay, "-");
}

TEST_F(TriggerSheetTest, TypedThresholdIsStoredOnOk)
{
    RunSheet({[](CTriggerPropertySheet& s) {
        PresetBox(s.m_pageOne, 0)->setCurrentIndex(kUserDefinedPreset);
        CVoltageEdit* edit = VoltageEdit(s.m_pageOne, 0);
        // The edit is emptied by code and then filled with real key clicks, so "3.3" runs through
        // the voltage filter before OK reads it.
        edit->clear();
        QTest::keyClicks(edit, "3.3");
        PresetBox(s.m_pageOne, 1)->setCurrentIndex(kUserDefinedPreset);
        VoltageEdit(s.m_pageOne, 1)->setText("--");  // a partial number goes as 1.5
        return true;
    }});
    EXPECT_EQ(Param().GetPortLevelType(0), kUserDefinedPreset);
    EXPECT_DOUBLE_EQ(Param().GetPortVoltage(0), 3.3);
    EXPECT_DOUBLE_EQ(Param().GetPortVoltage(1), 1.5);
}

TEST_F(TriggerSheetTest, PresetChoiceFillsAndLocksTheEdit)
{
    auto sheet = Sheet(0);
    CPropertyPageOne& page = sheet->m_pageOne;
    EXPECT_FALSE(VoltageEdit(page, 0)->isEnabled());
    EXPECT_EQ(VoltageEdit(page, 0)->text(), "1.5");
    // The user entry is the only preset that opens the edit. It starts at that preset's own
    // voltage, 0, and the 1.5 from before does not stay.
    PresetBox(page, 0)->setCurrentIndex(kUserDefinedPreset);
    EXPECT_EQ(PresetBox(page, 0)->currentText(), "User Defined");
    EXPECT_EQ(VoltageEdit(page, 0)->text(), "0");
    EXPECT_TRUE(VoltageEdit(page, 0)->isEnabled());
    EXPECT_EQ(page.GetPortALevelType(), 4);
    PresetBox(page, 0)->setCurrentIndex(3);
    EXPECT_EQ(VoltageEdit(page, 0)->text(), "-1.3");
    EXPECT_FALSE(VoltageEdit(page, 0)->isEnabled());
    EXPECT_DOUBLE_EQ(page.GetPortAVoltage(), -1.3);
    // a user value typed in the edit reaches the page at the next preset change
    PresetBox(page, 2)->setCurrentIndex(kUserDefinedPreset);
    // The port C edit is filled while its preset is the user one. Nothing reaches the page's
    // members yet; the change of port D's preset gathers all edits, and then port C reads 2.2.
    VoltageEdit(page, 2)->clear();
    QTest::keyClicks(VoltageEdit(page, 2), "2.2");
    PresetBox(page, 3)->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(page.GetPortCVoltage(), 2.2);
    EXPECT_DOUBLE_EQ(page.GetPortDVoltage(), 2.5);
}

TEST_F(TriggerSheetTest, KnownModelFamilyLocksPortsCAndD)
{
    // The test rests on family 3, which without compression opens only the boxes of ports A and B.
    // On another family the expectations would not hold.
    ASSERT_EQ(CurrentIdentity().GetModelFamily(), 3);
    Param().SetPortLevelType(2, kUserDefinedPreset);
    auto sheet = Sheet(0);
    EXPECT_TRUE(PresetBox(sheet->m_pageOne, 0)->isEnabled());
    EXPECT_TRUE(PresetBox(sheet->m_pageOne, 1)->isEnabled());
    EXPECT_FALSE(PresetBox(sheet->m_pageOne, 2)->isEnabled());
    EXPECT_FALSE(PresetBox(sheet->m_pageOne, 3)->isEnabled());
    EXPECT_TRUE(VoltageEdit(sheet->m_pageOne, 2)->isEnabled());  // only the box is locked
}

TEST_F(TriggerSheetTest, TriggerModuleRowsLockTheirPortsAndDefaultSparesThem)
{
    // Channel 3 lies in port A and channel 12 in port B, at eight channels a port, so the trigger
    // module's two rows lock one box each.
    const int in = RowIdOfChannel(3), out = RowIdOfChannel(12);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    Param().SetTcInItemId(in);
    Param().SetTcOutItemId(out);
    Param().SetTriggerModuleActive(true);
    // Every port starts at ECL, so after Default a port that was reset shows 0 and one that was
    // spared still shows 3.
    for (int p = 0; p < 4; ++p)
        Param().SetPortLevelType(p, 3);
    auto sheet = Sheet(0);
    CPropertyPageOne& page = sheet->m_pageOne;
    EXPECT_FALSE(PresetBox(page, 0)->isEnabled());
    EXPECT_FALSE(PresetBox(page, 1)->isEnabled());
    // Default must skip the ports the trigger module uses and leave their boxes locked. Ports C
    // and D go back to TTL with 1.5.
    sheet->OnApplyButton();
    EXPECT_EQ(page.GetPortALevelType(), 3);
    EXPECT_EQ(page.GetPortBLevelType(), 3);
    EXPECT_EQ(page.GetPortCLevelType(), 0);
    EXPECT_EQ(page.GetPortDLevelType(), 0);
    EXPECT_DOUBLE_EQ(page.GetPortCVoltage(), 1.5);
    EXPECT_FALSE(PresetBox(page, 0)->isEnabled());
    EXPECT_FALSE(PresetBox(page, 1)->isEnabled());
}

TEST_F(TriggerSheetTest, PortLabelsOfFourUnitsStackedByChannel)
{
    CStackedUnits& stack = Param().GetStackedUnits();
    // The labels list all units only when stacking is enabled and its mode is 2, by channel. The
    // unit count stays 4 for the second sheet, which shows that the mode decides.
    stack.m_bEnabled = 1;
    stack.m_nMode = 2;
    stack.m_nUnitCount = 4;
    auto sheet = Sheet(0);
    const char* expected[] = {"Port A,E,I,M", "Port B,F,G,N", "Port C,J,K,O", "Port D,H,L,P"};
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(On<QLabel>(sheet->m_pageOne, kIdPortLabelA + p)->text(), expected[p]);
    stack.m_nMode = 1;  // stacked by memory: one unit's labels
    auto memory = Sheet(0);
    EXPECT_EQ(On<QLabel>(memory->m_pageOne, kIdPortLabelA)->text(), "Port A");
}

TEST_F(TriggerSheetTest, StoredCountOutsideTheListIsTypedText)
{
    Param().SetTriggerCount(7);
    RunSheet({[](CTriggerPropertySheet& s) {
        auto* box = On<QComboBox>(s.m_pageOne, kIdTriggerCountBox);
        // The sheet has no "User Defined" entry for the count. A value outside the list leaves no
        // entry selected and stands as typed text, and OK must read that text back as 7.
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_EQ(box->currentText(), "7");
        return true;
    }});
    EXPECT_EQ(Param().GetTriggerCount(), 7);
    EXPECT_EQ(m_boxes.count, "7");
}

TEST_F(TriggerSheetTest, TypedCountIsTakenAndRefusedCountIsReset)
{
    RunSheet({[this](CTriggerPropertySheet& s) {
        auto* box = On<CTriggerCountCombo>(s.m_pageOne, kIdTriggerCountBox);
        // The keys go to the line edit inside the combo box, so the count passes through 1, 12 and
        // 123; none of these may raise a message.
        box->Edit()->clear();
        QTest::keyClicks(box->Edit(), "123");
        EXPECT_TRUE(Boxes().empty());
        return true;
    }});
    EXPECT_EQ(Param().GetTriggerCount(), 123);
}

TEST_F(TriggerSheetTest, DefaultResetsTheActivePageOnly)
{
    auto sheet = Sheet(0);
    PresetBox(sheet->m_pageOne, 0)->setCurrentIndex(3);
    sheet->m_pageOne.OnCountChosen(4);
    sheet->SetActivePage(1);
    sheet->m_pageTwo.OnPositionChosen(2);
    // The Default button acts on the active page alone, here the delay page. The ECL preset and
    // the count of 5 on the first page must survive until that page is active and Default is
    // pressed again.
    sheet->OnApplyButton();
    EXPECT_EQ(sheet->m_pageOne.GetPortALevelType(), 3);
    EXPECT_EQ(sheet->m_pageOne.GetTriggerCount(), 5);
    EXPECT_EQ(sheet->m_pageTwo.GetTriggerPercent(), 50);
    sheet->SetActivePage(0);
    sheet->OnApplyButton();
    EXPECT_EQ(sheet->m_pageOne.GetPortALevelType(), 0);
    EXPECT_EQ(sheet->m_pageOne.GetTriggerCount(), 1);
    EXPECT_EQ(On<QComboBox>(sheet->m_pageOne, kIdTriggerCountBox)->currentText(), "1");
}

TEST_F(TriggerSheetTest, PartialTextsAreRepairedBeforeAPresetChange)
{
    for (const char* text : {"-", "--", "---", "----", "1-", "2-", "3-", "4-", "5-", "6-"}) {
        SCOPED_TRACE(text);
        auto sheet = Sheet(0);
        CPropertyPageOne& page = sheet->m_pageOne;
        // The user preset has to come first, since it opens the edit and writes its own text,
        // which would overwrite the partial one.
        PresetBox(page, 0)->setCurrentIndex(kUserDefinedPreset);
        VoltageEdit(page, 0)->setText(QString::fromLatin1(text));
        // The repair is set off from another port: changing port B's preset reads all edits, and
        // port A's unfinished text becomes 1.5 before it is turned into a number.
        PresetBox(page, 1)->setCurrentIndex(2);
        EXPECT_EQ(VoltageEdit(page, 0)->text(), "1.5");
        EXPECT_DOUBLE_EQ(page.GetPortAVoltage(), 1.5);
        EXPECT_DOUBLE_EQ(page.GetPortBVoltage(), 1.65);
    }
}

TEST_F(TriggerSheetTest, EmptiedThresholdEditWarnsAndPutsBackOneAndAHalf)
{
    for (int port = 0; port < 2; ++port) {  // C and D have no preset box on this model
        SCOPED_TRACE(port);
        auto sheet = Sheet(0);
        CPropertyPageOne& page = sheet->m_pageOne;
        PresetBox(page, port)->setCurrentIndex(kUserDefinedPreset);
        CVoltageEdit* edit = VoltageEdit(page, port);
        edit->setText("2");
        m_boxes.count = "-";
        const size_t before = Boxes().size();
        // The cursor is put behind the single digit, so one Backspace empties the edit.
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Backspace);
        ASSERT_EQ(Boxes().size(), before + 1);
        EXPECT_EQ(Last(), "Please enter a number between -6.0 and 6.0!");
        EXPECT_EQ(edit->text(), "1.5");
        // The replacement is left selected, so the next key overwrites it instead of being added
        // to "1.5".
        EXPECT_EQ(edit->selectedText(), "1.5");
        EXPECT_DOUBLE_EQ(page.GetPortVoltage(port), 1.5);
    }
}

TEST_F(TriggerSheetTest, DelayOutOfRangeWarnsStoresTheNearerEndAndReopensOnTheDelayPage)
{
    // The clock limit is checked for a sheet in delay mode, so page mode is turned off before the
    // sheet opens.
    Param().SetTriggerPageMode(false);
    // The samples after the trigger at the default 50 % are taken off the top. This is the limit
    // the message must name.
    const int post = (100 - 50) * static_cast<int>(m_doc->GetMemoryDepth()) / 100;
    const int limit = 16777215 - post;  // the known model has no RAM size index 8
    RunSheet({[](CTriggerPropertySheet& s) {
                  s.SetActivePage(1);
                  auto* clocks = On<CDigitsEdit>(s.m_pageTwo, kIdDelayClockEdit);
                  clocks->selectAll();
                  QTest::keyClick(clocks, Qt::Key_Backspace);
                  // An emptied clock edit counts as 0, below the least value of 1, so OK finds the
                  // delay out of range and the document runs the sheet a second time.
                  EXPECT_EQ(s.m_pageTwo.GetTriggerDelay(), 0);
                  return true;
              },
              [](CTriggerPropertySheet& s) {
                  EXPECT_TRUE(s.m_pageTwo.IsInitialised());
                  EXPECT_FALSE(s.m_pageOne.IsInitialised());
                  EXPECT_EQ(On<CDigitsEdit>(s.m_pageTwo, kIdDelayClockEdit)->text(), "1");
                  return false;
              }});
    // Two runs are recorded: the first opened on page 0, the second on page 1, where the refused
    // value is.
    ASSERT_EQ(m_startPages, (std::vector<int>{0, 1}));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(),
              "Please input the Clock within the following value:1 ~ " + std::to_string(limit) + ".");
    // The corrected 1 was stored before the sheet reopened, so cancelling the second run does not
    // undo it or the toolbar text.
    EXPECT_EQ(Param().GetTriggerDelay(), 1);
    EXPECT_EQ(m_boxes.delay, "1");
    EXPECT_FALSE(Param().IsTriggerPageMode());
}

TEST_F(TriggerSheetTest, OkOnTheDelayAndRangePagesStoresTheirValues)
{
    RunSheet({[](CTriggerPropertySheet& s) {
        s.SetActivePage(1);
        s.m_pageTwo.OnPositionChosen(1);  // 10 %
        // An index of -1 means no list entry was chosen; the page count still goes to the toolbar
        // as 1.
        s.m_pageTwo.OnPageChosen(-1);
        s.SetActivePage(2);
        s.m_pageThree.OnActiveClicked();
        // Kind 1 counts repetitions, and its value stays at the starting 10 because nothing is
        // typed.
        s.m_pageThree.OnKindChosen(1);
        return true;
    }});
    EXPECT_EQ(Param().GetTriggerPercent(), 10);
    EXPECT_EQ(m_boxes.position, "10%");
    EXPECT_EQ(m_boxes.pages, "1");
    EXPECT_EQ(Param().m_bRepetitiveStop, 1);
    EXPECT_EQ(Param().m_nStopByCount, 1);
    EXPECT_EQ(Param().m_nStopCount, 10);
}

// ---- Trigger Delay ----

TEST_F(TriggerSheetTest, DelayPageLimitsAtRamIndexZero)
{
    Param().SetRamSizeIndex(0);
    auto sheet = Sheet(1);
    EXPECT_EQ(On<QLabel>(sheet->m_pageTwo, kIdPageLimitLabel)->text(), "(Min:1, Max:8192)");
    EXPECT_EQ(sheet->m_pageTwo.GetPageLimit(), 8192);
    // A model limit of 100 lowers the general 8192 in the label. The drop-down does not grow with
    // the limit and keeps seven entries.
    UseOptions({{10, 1}, {6, 1}}, {{0, 100}});
    auto lowered = Sheet(1);
    EXPECT_EQ(On<QLabel>(lowered->m_pageTwo, kIdPageLimitLabel)->text(), "(Min:1, Max:100)");
    EXPECT_EQ(On<QComboBox>(lowered->m_pageTwo, kIdPageBox)->count(), 7);
}

TEST_F(TriggerSheetTest, NineEntryPositionListAndItsDefault)
{
    // With switch 10 at 0 the list has no 0 % and no 100 %. Default must look up 50 % by value, as
    // it is index 4 here and index 5 in the full list.
    UseOptions({{10, 0}, {0, 1}}, {{0, 10}});
    auto sheet = Sheet(1);
    auto* box = On<QComboBox>(sheet->m_pageTwo, kIdPositionBox);
    ASSERT_EQ(box->count(), 9);
    EXPECT_EQ(box->itemText(0), "10%");
    EXPECT_EQ(box->itemText(8), "90%");
    sheet->m_pageTwo.OnPositionChosen(0);
    sheet->OnApplyButton();
    EXPECT_EQ(box->currentIndex(), 4);
    EXPECT_EQ(box->currentText(), "50%");
}

TEST_F(TriggerSheetTest, ChosenPositionGivesTheTriggerSampleAndPercent)
{
    Param().SetRamSizeIndex(0);
    ASSERT_EQ(Param().GetRecordDepth(), 2048);
    // At a depth of 2048, index 5 is 50 %, or sample 1024 - 1 = 1023. Index 0 stays at sample 0
    // instead of going to -1.
    const struct {
        int index, position, percent;
    } cases[] = {{5, 1023, 50}, {1, 203, 10}, {0, 0, 0}};
    for (const auto& c : cases) {
        auto sheet = Sheet(1);
        sheet->m_pageTwo.OnPositionChosen(c.index);
        EXPECT_EQ(sheet->m_pageTwo.GetTriggerPos(), c.position) << c.index;
        EXPECT_EQ(sheet->m_pageTwo.GetTriggerPercent(), c.percent) << c.index;
    }
}

TEST_F(TriggerSheetTest, RefusedPositionTextWarnsAndKeepsThePercent)
{
    // A percent sign that is not at the end warns, and only the part before it counts: "5%0"
    // becomes 5 and "%5" becomes 0. The plain "150" stays in the box without a message, while the
    // percent keeps its 50.
    const struct {
        const char* text;
        bool warned;
        const char* after;
        int percent;
    } cases[] = {{"5%0", true, "5%", 5}, {"%5", true, "0%", 0}, {"30%", false, "30%", 30}, {"150", false, "150", 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto sheet = Sheet(1);
        auto* box = On<CTriggerPosCombo>(sheet->m_pageTwo, kIdPositionBox);
        const size_t before = Boxes().size();
        // The text is set by code and the handler called directly, so the page's own check is
        // tried without the filter that typed keys pass.
        box->Edit()->setText(QString::fromLatin1(c.text));
        sheet->m_pageTwo.OnPositionTyped();
        EXPECT_EQ(Boxes().size(), before + (c.warned ? 1 : 0));
        if (c.warned) {
            EXPECT_EQ(Last(), "Please enter a number between 0% and 100%!");
        }
        EXPECT_EQ(box->currentText(), c.after);
        EXPECT_EQ(sheet->m_pageTwo.GetTriggerPercent(), c.percent);
    }
}

TEST_F(TriggerSheetTest, ReadoutByPagesDelayAndWhileEditing)
{
    // Index mode 2 makes the readout show bare sample numbers; with time units the expected texts
    // would not match.
    plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", 2);
    m_doc->SetRecordLength(1000);
    // Bar 0 is the trigger, placed at sample 499 of 1000, so the first page runs from -499 to 501.
    m_doc->SetBarPos(0, 499);
    Param().SetTriggerPage(1);
    auto sheet = Sheet(1);
    auto* readout = On<QLabel>(sheet->m_pageTwo, kIdReadoutLabel);
    EXPECT_EQ(readout->text(), "T Pos = 0 , Start Pos = -499 , End Pos = 501");

    Param().SetTriggerPageMode(false);
    Param().SetTriggerDelay(100);
    Param().SetTriggerPercent(50);
    auto delay = Sheet(1);
    CPropertyPageTwo& page = delay->m_pageTwo;
    auto* text = On<QLabel>(page, kIdReadoutLabel);
    // Choosing a position refreshes the readout by the delay rule. With a delay of 100 and 500
    // samples after the trigger, the record still begins before the trigger, at -399.
    page.OnPositionChosen(5);
    EXPECT_EQ(text->text(), "T Pos = 0 , Start Pos = -399 , End Pos = 601");
    Param().SetTriggerDelay(900);
    auto later = Sheet(1);
    later->m_pageTwo.OnPositionChosen(5);
    auto* later_text = On<QLabel>(later->m_pageTwo, kIdReadoutLabel);
    EXPECT_EQ(later_text->text(), "T Pos = 0 , Start Pos = 400 , End Pos = 1400");
    auto* clocks = On<CDigitsEdit>(later->m_pageTwo, kIdDelayClockEdit);
    clocks->clear();
    // Typing the same 900 switches to the readout used while editing, which ends at 1401 where the
    // choice above gave 1400.
    QTest::keyClicks(clocks, "900");
    EXPECT_EQ(later_text->text(), "T Pos = 0 , Start Pos = 400 , End Pos = 1401");
    EXPECT_EQ(later->m_pageTwo.GetTriggerDelay(), 900);
}

TEST_F(TriggerSheetTest, TimeTypedGivesClocks)
{
    int rate = -1;
    // The rate is looked up by its name, so the test does not depend on its place in the list; -1
    // remains when it is absent, and the assertion stops there.
    for (int i = 0; i < Param().GetFrequencyCount(); ++i)
        if (Param().GetFrequencyName(i) == "100MHz")
            rate = i;
    ASSERT_GE(rate, 0);
    Param().SetFrequencyIndex(rate);
    m_doc->PrepareRun();  // the record takes the rate
    ASSERT_DOUBLE_EQ(m_doc->ComputeSamplePeriod(), 1e-8);
    Param().SetTriggerPageMode(false);
    auto sheet = Sheet(1);
    auto* time = On<CTimeValueEdit>(sheet->m_pageTwo, kIdDelayTimeEdit);
    time->clear();
    // The time is divided by the sample period: 10us / 10ns = 1000 clocks, written to the clock
    // edit as well as to the page.
    QTest::keyClicks(time, "10us");
    EXPECT_EQ(On<CDigitsEdit>(sheet->m_pageTwo, kIdDelayClockEdit)->text(), "1000");
    EXPECT_EQ(sheet->m_pageTwo.GetTriggerDelay(), 1000);
    time->clear();
    // The filter lets the second point through, but the text is no number, so the delay becomes 0.
    QTest::keyClicks(time, "1.2.3");
    EXPECT_EQ(sheet->m_pageTwo.GetTriggerDelay(), 0);
}

TEST_F(TriggerSheetTest, ModeRadiosSwitchTheEdits)
{
    auto sheet = Sheet(1);
    CPropertyPageTwo& page = sheet->m_pageTwo;
    auto* delay = On<QRadioButton>(page, kIdDelayRadio);
    // A real mouse click is used, so the radio's own signal switches the mode: 0 for delay, 1 for
    // pages.
    QTest::mouseClick(delay, Qt::LeftButton);
    EXPECT_EQ(page.GetMode(), 0);
    EXPECT_TRUE(On<CDigitsEdit>(page, kIdDelayClockEdit)->isEnabled());
    EXPECT_FALSE(On<QComboBox>(page, kIdPageBox)->isEnabled());
    // This writes the page's mode to the parameters at once, without OK, which is why it is
    // checked before Default changes the mode back.
    sheet->ApplyTriggerPageMode();
    EXPECT_FALSE(Param().IsTriggerPageMode());
    sheet->OnApplyButton();
    EXPECT_EQ(page.GetMode(), 1);
    EXPECT_TRUE(On<QRadioButton>(page, kIdPageRadio)->isChecked());
    EXPECT_FALSE(On<CDigitsEdit>(page, kIdDelayClockEdit)->isEnabled());
    EXPECT_EQ(On<CDigitsEdit>(page, kIdDelayClockEdit)->text(), "1");
}

TEST_F(TriggerSheetTest, StackingLocksTheModeAndPages)
{
    CStackedUnits& stack = Param().GetStackedUnits();
    stack.m_bEnabled = 1;
    // Stacked by memory, both radios and the page box are locked and only the position stays free.
    stack.m_nMode = 1;
    auto memory = Sheet(1);
    EXPECT_FALSE(On<QRadioButton>(memory->m_pageTwo, kIdDelayRadio)->isEnabled());
    EXPECT_FALSE(On<QRadioButton>(memory->m_pageTwo, kIdPageRadio)->isEnabled());
    EXPECT_FALSE(On<QComboBox>(memory->m_pageTwo, kIdPageBox)->isEnabled());
    EXPECT_TRUE(On<QComboBox>(memory->m_pageTwo, kIdPositionBox)->isEnabled());
    // Default sets the page's values again but must not unlock what stacking has locked.
    memory->OnApplyButton();
    EXPECT_FALSE(On<QComboBox>(memory->m_pageTwo, kIdPageBox)->isEnabled());
    // Stacked by channel, only the delay mode is barred; pages can still be chosen.
    stack.m_nMode = 2;
    auto channel = Sheet(1);
    EXPECT_FALSE(On<QRadioButton>(channel->m_pageTwo, kIdDelayRadio)->isEnabled());
    EXPECT_TRUE(On<QRadioButton>(channel->m_pageTwo, kIdPageRadio)->isEnabled());
    EXPECT_TRUE(On<QComboBox>(channel->m_pageTwo, kIdPageBox)->isEnabled());
}

TEST_F(TriggerSheetTest, PageLimitOfTheHalvedModelAndTypedPages)
{
    Param().SetRamSizeIndex(5);  // family 3 at index 5 keeps half the pages
    auto sheet = Sheet(1);
    EXPECT_EQ(sheet->m_pageTwo.GetPageLimit(), 32);
    auto* box = On<CPageCountCombo>(sheet->m_pageTwo, kIdPageBox);
    box->Edit()->clear();
    // The typed 12 lies under the limit of 32 and reaches the page with the keys, before any OK.
    QTest::keyClicks(box->Edit(), "12");
    EXPECT_EQ(sheet->m_pageTwo.GetTriggerPage(), 12);
}

// ---- Trigger Range ----

TEST_F(TriggerSheetTest, RangePageOfANewDocumentAndItsDefault)
{
    auto sheet = Sheet(2);
    CPropertyPageThree& page = sheet->m_pageThree;
    // The same checks run on the new page and again after Default, so they spell out one state
    // that both must reach.
    auto check = [&] {
        EXPECT_FALSE(On<QCheckBox>(page, kIdRangeActive)->isChecked());
        EXPECT_EQ(On<QComboBox>(page, kIdRangeKindBox)->currentText(), "Time Sample");
        EXPECT_EQ(On<QLineEdit>(page, kIdRangeValueEdit)->text(), "1");
        EXPECT_EQ(On<QComboBox>(page, kIdRangeUnitBox)->currentText(), "minute");
        EXPECT_FALSE(On<QComboBox>(page, kIdRangeKindBox)->isEnabled());
        EXPECT_FALSE(On<QLineEdit>(page, kIdRangeValueEdit)->isEnabled());
        EXPECT_FALSE(On<QComboBox>(page, kIdRangeUnitBox)->isEnabled());
        EXPECT_TRUE(On<QCheckBox>(page, kIdRangeActive)->isEnabled());
    };
    check();
    page.OnActiveClicked();
    page.OnKindChosen(1);
    EXPECT_EQ(On<QLineEdit>(page, kIdRangeValueEdit)->text(), "10");
    EXPECT_EQ(On<QLabel>(page, kIdRangeTimesLabel)->text(), "times");
    // isHidden reads the widget's own flag. The unit box gives way to the "times" label when the
    // kind is repetitions, and Default has to swap them back.
    EXPECT_FALSE(On<QLabel>(page, kIdRangeTimesLabel)->isHidden());
    EXPECT_TRUE(On<QComboBox>(page, kIdRangeUnitBox)->isHidden());
    sheet->OnApplyButton();
    check();
}

TEST_F(TriggerSheetTest, RangeValueLimitsByKindAndUnit)
{
    // The time limits are one span in four units: 2592000 seconds are 43200 minutes, 720 hours or
    // 30 days. A refused time falls back to 1, a refused count to 10.
    const struct {
        int kind, unit;
        const char* typed;
        const char* message;  // empty: kept
        const char* after;
    } cases[] = {
        {0, 0, "2592000", "", "2592000"}, {0, 0, "2592001", "Please enter the data between 1 and 2592000!", "1"},
        {0, 1, "43200", "", "43200"},     {0, 1, "45000", "Please enter the data between 1 and 43200!", "1"},
        {0, 2, "721", "Please enter the data between 1 and 720!", "1"},
        {0, 3, "31", "Please enter the data between 1 and 30!", "1"},
        {1, 1, "100000000", "", "100000000"},
        {1, 1, "123456789", "Please enter the data between 1 and 100000000!", "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The range must be active in the parameters before the sheet is made, or the value edit
        // would be disabled and take no keys.
        Param().m_bRepetitiveStop = 1;
        Param().m_nStopByCount = c.kind;
        Param().m_nStopTimeUnit = c.unit;
        auto sheet = Sheet(2);
        auto* edit = On<QLineEdit>(sheet->m_pageThree, kIdRangeValueEdit);
        edit->clear();
        const size_t before = Boxes().size();
        // The check runs on each key: for "45000" the 4500 still passes, and the last 0 brings the
        // message and the reset to 1.
        QTest::keyClicks(edit, c.typed);
        if (*c.message) {
            ASSERT_GT(Boxes().size(), before);
            EXPECT_EQ(Last(), c.message);
        } else {
            EXPECT_EQ(Boxes().size(), before);
        }
        EXPECT_EQ(edit->text(), c.after);
        // The page keeps time and count apart, so the getter has to match the kind being edited.
        const int stored = c.kind ? sheet->m_pageThree.GetRangeCount() : sheet->m_pageThree.GetRangeTime();
        EXPECT_EQ(stored, std::atoi(c.after));
    }
}

TEST_F(TriggerSheetTest, RangeBackspaceToEmptyAndUnitChange)
{
    Param().m_bRepetitiveStop = 1;
    Param().m_nStopTime = 5;
    auto sheet = Sheet(2);
    CPropertyPageThree& page = sheet->m_pageThree;
    auto* edit = On<QLineEdit>(page, kIdRangeValueEdit);
    edit->end(false);
    // Removing the only digit is refused like a number out of range. The limit in the message
    // belongs to the default unit, minutes.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(Last(), "Please enter the data between 1 and 43200!");
    EXPECT_EQ(edit->text(), "1");
    // The cursor goes behind the restored "1", so the next key makes "12" and not "21".
    edit->end(false);
    QTest::keyClicks(edit, "2");  // "12"
    EXPECT_EQ(page.GetRangeTime(), 12);
    // A new unit resets the value to 1, since 12 of the old unit could lie above the new unit's
    // limit.
    page.OnUnitChosen(2);
    EXPECT_EQ(edit->text(), "1");
    EXPECT_EQ(page.GetRangeTime(), 1);
    EXPECT_EQ(page.GetRangeTimeUnit(), 2);
    Param().m_nStopByCount = 1;
    auto count = Sheet(2);
    auto* countEdit = On<QLineEdit>(count->m_pageThree, kIdRangeValueEdit);
    countEdit->end(false);
    // The count starts at "10", so the first Backspace leaves a valid "1" and only the second
    // empties the edit and brings the message.
    QTest::keyClick(countEdit, Qt::Key_Backspace);
    QTest::keyClick(countEdit, Qt::Key_Backspace);
    EXPECT_EQ(Last(), "Please enter the data between 1 and 100000000!");
    EXPECT_EQ(countEdit->text(), "10");
}

TEST_F(TriggerSheetTest, InactiveRangeIsStillCopiedOnOk)
{
    RunSheet({[](CTriggerPropertySheet& s) {
        s.SetActivePage(2);
        s.m_pageThree.SetRangeTime(9);
        s.m_pageThree.OnUnitChosen(3);
        // The time is set again after the unit because the unit change puts it back to 1; the 4,
        // not the 9, is what OK must store.
        s.m_pageThree.SetRangeTime(4);
        return true;
    }});
    // The range stays switched off, yet its unit and time are copied all the same, so they are
    // there when it is switched on later.
    EXPECT_EQ(Param().m_bRepetitiveStop, 0);
    EXPECT_EQ(Param().m_nStopTimeUnit, 3);
    EXPECT_EQ(Param().m_nStopTime, 4);
    EXPECT_EQ(Param().m_nStopCount, 10);
}

TEST_F(TriggerSheetTest, WavePaneCommandOpensTheSheet)
{
    // The answer accepts only if the sheet opened on the first page, the default of the run.
    RunSheet({[](CTriggerPropertySheet& s) { return s.GetActiveIndex() == 0; }});
    EXPECT_EQ(m_startPages, (std::vector<int>{0}));
    m_startPages.clear();
    // This runner returns without showing or ending the sheet; the command is judged only by the
    // page the sheet would open on.
    SetModalRunner([this](QDialog& d) {
        m_startPages.push_back(dynamic_cast<CTriggerPropertySheet&>(d).GetActiveIndex());
        return 2;
    });
    m_doc->OnTriggerProperty();
    EXPECT_EQ(m_startPages, (std::vector<int>{0}));
}

}  // namespace
