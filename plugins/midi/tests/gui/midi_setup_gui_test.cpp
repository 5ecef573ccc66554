// midimod's setup sheet, colour dialog, setup dialog and format dialog on
// real widgets, offscreen: the channel by its number, "More...", the
// scrolling packet page, Default on each page, the dialog's button sets and
// end codes, the format dialog's bases, and the help paths.
#include <gtest/gtest.h>

#include "setup_gui_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <memory>
#include <vector>

#include "midi_setup.h"
#include "testsignals/trace_record.h"

using namespace midimod;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// Fixture for tests that share one module: MidiModule::Instance() outlives each test, so whatever
// a test stores in it has to be undone in TearDown or the next test starts from it.
class MidiSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallMidiSetup();
        // Two idle channels numbered 4 and 7.
        record = std::make_unique<testsignals::TraceRecord>(testsignals::SignalTrace{1000, 1e6, {{0}, {0}}});
        // The numbers 4 and 7 differ from the list positions 0 and 1, so a test can tell a stored
        // channel number from a stored combo box index.
        record->Channel(0).m_nChannel = 4;
        record->Channel(0).m_strName = "IN";
        record->Channel(1).m_nChannel = 7;
        record->Channel(1).m_strName = "OUT";
        // The record belongs to the fixture while the module lives on, so each test attaches its
        // own before it opens a window.
        module.AttachBusRecord(&record->Record());
    }
    void TearDown() override
    {
        // The shown flags and colours of the packet page and the signal list are kept apart from
        // the settings block, so each needs its own reset.
        module.ResetSettings();
        module.ListPage().Reset();
        module.Signals().RemoveAll();
    }
    // Copies all 528 bytes, so a comparison also notices a change in the bytes between the fields.
    std::vector<uint8_t> Block() const { return {module.settingsBlock, module.settingsBlock + kSettingsSize}; }
    QWidget& Page(CMIDIPageSheet& sheet, int i) { return *sheet.Page(i); }
    void Open(CMIDIPageSheet& sheet, int page)
    {
        sheet.SetActivePage(page);
        sheet.show();
    }
    // Takes a Colour value, not a field index: cNoteOn is 15 and ColourFirst is 2, so field 17 is
    // read. The cast matches the unsigned type of the colour constants.
    uint32_t Stored(int entry) const { return static_cast<uint32_t>(module.Setting(ColourFirst + entry)); }

    MidiModule& module = MidiModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
};

} // namespace

TEST_F(MidiSetup, SetPageStoresTheChannelNumber)
{
    for (int item : {0, 1}) {
        // Starting at 7 makes item 0 a real change, while item 1 is already selected and must
        // still be stored as 7 by OK.
        module.SetSetting(MidiChannel, 7);
        CMIDIPageSheet sheet(module);
        Open(sheet, 0);
        EXPECT_EQ(sheet.windowTitle(), "PROTOCOL ANALYZER MIDI");
        auto* channel = Child<QComboBox>(Page(sheet, 0), 105);
        EXPECT_EQ(channel->currentText(), "OUT");
        channel->setCurrentIndex(item);
        // Unlike the channel, the sample point is stored as the list index itself: index 4 is 90 %
        // of the bit and is stored as 4.
        Child<QComboBox>(Page(sheet, 0), 116)->setCurrentIndex(4);
        sheet.OnOk();
        EXPECT_EQ(module.Setting(MidiChannel), item == 0 ? 4 : 7);
        EXPECT_EQ(module.Setting(SamplePoint), 4);
    }
}

TEST_F(MidiSetup, MoreStoresThePageColoursAndTheyOutliveCancel)
{
    CMIDIPageSheet sheet(module);
    Open(sheet, 0);
    auto& page = static_cast<CMIDISetPage&>(Page(sheet, 0));
    // Button 124 is Data on the page.
    Child<busui::CColorButton>(page, 124)->SetColor(0x010203);
    int shownColours = 0;
    // The callback gets the colour dialog that OnMore opens, so the test can act as the user
    // inside that call without a modal loop of its own.
    page.runColours = [&](CMidiColorDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Protocol Analyzer Color");
        for (int e = 0; e < kColourCount; ++e)
            shownColours += dialog.Colour(e) != nullptr;
        // The page's edit has not been confirmed with OK, yet the dialog must already show it.
        EXPECT_EQ(dialog.Colour(cData)->GetColor(), 0x010203u);
        dialog.Colour(cNoteOff)->SetColor(0x0A0A0A);   // on the page too
        dialog.Colour(cMidiClock)->SetColor(0x0B0B0B); // only in the dialog
        dialog.OnOk();
    };
    page.OnMore();
    EXPECT_EQ(shownColours, kColourCount);
    EXPECT_EQ(Child<busui::CColorButton>(page, 120)->GetColor(), 0x0A0A0Au);  // reloaded
    // The sheet is cancelled after the colour dialog's OK, so the three colours checked next can
    // have been stored only by "More...", not by the sheet's OK.
    sheet.reject();
    EXPECT_EQ(Stored(cData), 0x010203u);
    EXPECT_EQ(Stored(cNoteOff), 0x0A0A0Au);
    EXPECT_EQ(Stored(cMidiClock), 0x0B0B0Bu);

    // Cancel in the colour dialog stores nothing; its Default only the buttons.
    CMidiColorDlg dialog(module);
    dialog.OnDefault();
    EXPECT_EQ(dialog.Colour(cMidiClock)->GetColor(), kDefaultColours[cMidiClock]);
    // The button now shows the default while the block still holds 0x0B0B0B, so a store on Cancel
    // would show up in the next check.
    dialog.Button(175)->click();
    EXPECT_EQ(Stored(cMidiClock), 0x0B0B0Bu);
}

TEST_F(MidiSetup, PacketChildScrollsAndClamps)
{
    CMIDIPageSheet sheet(module);
    sheet.resize(500, 400);
    Open(sheet, 1);
    auto& page = static_cast<CMIDIPacketPage&>(Page(sheet, 1));
    QScrollBar* bar = page.ScrollBar();
    const int max = page.MaxOffset();
    // The expected range is computed from the real button height because that depends on the
    // widget style; a height of 24 would give 2 * 14 * 24 = 672.
    EXPECT_EQ(max, 2 * 14 * Child<busui::CColorButton>(page, 400)->sizeHint().height());
    struct Step {
        QAbstractSlider::SliderAction action;
        int offset;
    };
    // Each step starts from the offset the previous one left: 0 + 1 = 1, + 20 = 21, - 1 = 20, - 20
    // = 0. The remaining steps push against both ends and must stay at 0 or max.
    const Step steps[] = {{QAbstractSlider::SliderSingleStepAdd, 1},  {QAbstractSlider::SliderPageStepAdd, 21},
                          {QAbstractSlider::SliderSingleStepSub, 20}, {QAbstractSlider::SliderPageStepSub, 0},
                          {QAbstractSlider::SliderSingleStepSub, 0},  {QAbstractSlider::SliderToMaximum, max},
                          {QAbstractSlider::SliderSingleStepAdd, max}, {QAbstractSlider::SliderPageStepAdd, max}};
    for (const Step& s : steps) {
        bar->triggerAction(s.action);
        EXPECT_EQ(page.Offset(), s.offset) << s.action;
    }
    // The thumb dragged: the child follows, within the range.
    bar->setSliderDown(true);
    bar->setSliderPosition(100);
    EXPECT_EQ(page.Offset(), 100);
    bar->setSliderPosition(max + 500);
    EXPECT_EQ(page.Offset(), max);
    bar->setSliderPosition(-50);
    EXPECT_EQ(page.Offset(), 0);
    bar->setSliderDown(false);
    auto* child = Child<QWidget>(page, 275);
    // One row more than the 27 colour entries: index 27 has no Colour name, which is why its
    // colour is addressed by plain number elsewhere.
    EXPECT_EQ(child->findChildren<QCheckBox*>().size(), 28u);
}

TEST_F(MidiSetup, DefaultOnEachPage)
{
    // These five changes move something on each of the three pages off its default, so that every
    // Default press below has a visible effect.
    module.ListPage().ShownOf(cPitchBend) = 0;
    module.ListPage().ColourOf(27) = 0x111111;
    module.SetSetting(RadixActive, 1);
    module.SetSetting(ChannelRadix, 3);
    module.SetSetting(ColourField(cNoteOn), 0x222222);
    // Taken after the changes above, so it holds the altered settings and not the defaults.
    const std::vector<uint8_t> before = Block();
    CMIDIPageSheet sheet(module);
    Open(sheet, 0);
    Child<QComboBox>(Page(sheet, 0), 105)->setCurrentIndex(1);
    sheet.OnDefault();
    EXPECT_EQ(Child<QComboBox>(Page(sheet, 0), 105)->currentIndex(), 0);
    EXPECT_EQ(Child<QComboBox>(Page(sheet, 0), 116)->currentText(), "60%");
    EXPECT_EQ(Child<busui::CColorButton>(Page(sheet, 0), 125)->GetColor(), kDefaultColours[cNoteOn]);
    // Default acts on the active page, so each page has to be selected before its own press.
    sheet.SetActivePage(1);
    sheet.OnDefault();
    EXPECT_TRUE(Child<QCheckBox>(Page(sheet, 1), 300 + cPitchBend)->isChecked());
    EXPECT_EQ(Child<busui::CColorButton>(Page(sheet, 1), 427)->GetColor(), 0xFF0505u);
    sheet.SetActivePage(2);
    // The stored 3 is shown before Default is pressed, which proves that the Default on the first
    // two pages left this one alone.
    EXPECT_TRUE(Child<QRadioButton>(Page(sheet, 2), 147)->isChecked());  // Channel: ASCII
    sheet.OnDefault();
    EXPECT_TRUE(Child<QRadioButton>(Page(sheet, 2), 142)->isChecked());  // Data: Hexadecimal
    EXPECT_TRUE(Child<QRadioButton>(Page(sheet, 2), 145)->isChecked());  // Channel: Decimal
    EXPECT_TRUE(Child<QRadioButton>(Page(sheet, 2), 150)->isChecked());  // Reserved: Hexadecimal
    // Default also clears RadixActive, and with it off the base buttons keep their choice but
    // cannot be changed.
    EXPECT_FALSE(Child<QRadioButton>(Page(sheet, 2), 145)->isEnabled());
    EXPECT_EQ(Block(), before);  // nothing before OK
    EXPECT_EQ(module.ListPage().ShownOf(cPitchBend), 0);
    sheet.OnOk();
    // The result is 4 and not the field's default 0, because the page stores the number of the
    // first listed channel.
    EXPECT_EQ(module.Setting(MidiChannel), 4);
    EXPECT_EQ(module.Setting(SamplePoint), 1);
    EXPECT_EQ(Stored(cNoteOn), kDefaultColours[cNoteOn]);
    EXPECT_EQ(module.Setting(RadixActive), 0);
    EXPECT_EQ(module.Setting(ChannelRadix), 1);
    EXPECT_EQ(module.ListPage().ShownOf(cPitchBend), 1);
    EXPECT_EQ(module.ListPage().ColourOf(27), 0xFF0505u);
}

TEST_F(MidiSetup, DialogButtonSetsEndCodesAndTheSignalList)
{
    const int all[7] = {172, 173, 174, 175, 176, 177, 178};
    for (int mode : {0, 1, 2}) {
        CSetupWizardDlg dialog(module, mode);
        dialog.show();
        std::vector<std::string> shown;
        // A widget counts as visible only once its window is shown, hence the show() above. The
        // texts are collected in id order, which fixes the order of the expected lists.
        for (int id : all)
            if (dialog.Button(id)->isVisible())
                shown.push_back(dialog.Button(id)->text().toStdString());
        if (mode == 0)
            EXPECT_EQ(shown, (std::vector<std::string>{"Default", "Back", "Next", "Cancel"}));
        else if (mode == 1)
            EXPECT_EQ(shown, (std::vector<std::string>{"OK", "Cancel", "Default"}));
        else
            EXPECT_EQ(shown.size(), 7u);
    }
    struct Case {
        int mode;
        int button;  // 0: the close box
        int result;
        bool stored;
    };
    // End codes: 1 for Next or OK, 0 for Back, 2 for Cancel or the close box. Back stores the
    // choices as well, so a result of 0 does not mean that nothing was saved.
    const Case cases[] = {{0, 174, 1, true}, {1, 176, 1, true}, {0, 173, 0, true},
                          {0, 175, 2, false}, {1, 177, 2, false}, {1, 0, 2, false}};
    for (const Case& c : cases) {
        // Without this reset a case that stores nothing would still find the 7 and 3 of the case
        // before it.
        module.ResetSettings();
        module.Signals().RemoveAll();
        const int result = RunModal([&] { return module.RunSetupWizard(c.mode); },
                                    [&](QWidget& w) {
                                        auto& dialog = static_cast<CSetupWizardDlg&>(w);
                                        dialog.Channel()->setCurrentIndex(1);
                                        dialog.Sample()->setCurrentIndex(3);
                                        if (c.button)
                                            dialog.Button(c.button)->click();
                                        else
                                            dialog.close();
                                    });
        EXPECT_EQ(result, c.result) << c.button;
        EXPECT_EQ(module.Setting(MidiChannel), c.stored ? 7 : 0) << c.button;
        EXPECT_EQ(module.Setting(SamplePoint), c.stored ? 3 : 1) << c.button;
        // The signal is entered however the dialog ends, and its channel follows the setting: 7
        // when stored, else the default 0. The assertion also guards the GetAt(0) calls below.
        ASSERT_EQ(module.Signals().GetCount(), 1);
        EXPECT_STREQ(module.Signals().GetAt(0)->m_szName, "MIDI");
        EXPECT_EQ(module.Signals().GetAt(0)->m_items[0]->m_nChannel, c.stored ? 7 : 0);
    }
    // Both Default buttons: the first channel and "60%".
    CSetupWizardDlg dialog(module, 1);
    dialog.Channel()->setCurrentIndex(1);
    dialog.Sample()->setCurrentIndex(4);
    dialog.Button(178)->click();
    EXPECT_EQ(dialog.Channel()->currentIndex(), 0);
    EXPECT_EQ(dialog.Sample()->currentText(), "60%");
}

TEST_F(MidiSetup, FormatDialogBases)
{
    module.SetSetting(DataRadixEx, 0);
    // The field's range is 0 to 4, so 9 must read back as its default 1.
    module.SetSetting(ChannelRadixEx, 9);  // damaged: decimal
    CMidiFormatDlg dialog(module);
    EXPECT_EQ(Child<QComboBox>(dialog, 240 + cData)->currentText(), "Binary");
    EXPECT_EQ(Child<QComboBox>(dialog, 240 + cChannel)->currentText(), "Decimal");
    EXPECT_EQ(module.Setting(ChannelRadixEx), 1);
    // The stored value 4 means that no base is chosen, and the list shows it as "Default".
    EXPECT_EQ(Child<QComboBox>(dialog, 240 + cReserved)->currentText(), "Default");
    EXPECT_FALSE(Child<QComboBox>(dialog, 240 + cNoteOn)->isEnabled());
    CBusCodeQuery before;
    module.Interface().GetDisplayRadixEx(&before);
    // The counts are indexed by base: 0 binary, 1 decimal, 2 hexadecimal.
    EXPECT_GT(before.m_nCount[0], 0);  // the data kinds in binary
    dialog.OnDefault();
    EXPECT_EQ(Child<QComboBox>(dialog, 240 + cData)->currentText(), "Default");
    // Channel returns to "Decimal" because its own default is 1, whereas Data and Reserved default
    // to 4.
    EXPECT_EQ(Child<QComboBox>(dialog, 240 + cChannel)->currentText(), "Decimal");
    EXPECT_EQ(dialog.Colour(cStop)->GetColor(), kDefaultColours[cStop]);
    dialog.OnOk();
    EXPECT_EQ(module.Setting(DataRadixEx), 4);
    CBusCodeQuery after;
    module.Interface().GetDisplayRadixEx(&after);
    EXPECT_EQ(after.m_nCount[0], 0);
    EXPECT_EQ(after.m_nCount[2], 0);
    EXPECT_EQ(after.m_nCount[1], 1);  // Channel only
    // Kinds 4001 to 4015 run from Pitch to SongNumber. With no base chosen for data they must
    // appear in no list; Channel is 4016 and falls outside the test.
    for (const auto& list : testsignals::RadixKindLists(module.Interface(), true))
        for (uint16_t k : list)
            EXPECT_FALSE(k >= 4001 && k <= 4015) << k;
}

TEST_F(MidiSetup, HelpFilesByLanguage)
{
    const struct {
        int language;
        const char* part;
    } cases[] = {{0, "//Help//Eng//"}, {1, "//Help/Si//"}, {2, "//Help/Tr//"}, {3, "//Help/Eng//"}};
    // Language 3 has no folder of its own and falls back to Eng, but with a single slash after
    // Help where language 0 has two; ends_with compares the separators exactly.
    for (const auto& c : cases) {
        // Changing the attached record is enough, as the path is worked out anew on each call.
        record->Record().m_nLanguage = c.language;
        EXPECT_TRUE(MidiHelpPath(module, false).ends_with(std::string(c.part) + "MIDIModule.chm")) << c.language;
        EXPECT_TRUE(MidiHelpPath(module, true).ends_with(std::string(c.part) + "MIDIModuleEx.chm")) << c.language;
    }
}
