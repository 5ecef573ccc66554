// The Bus Property dialog over uartmod and the host's test decoder libraries:
// the module list and its filter, choosing and dropping a module, the checks of
// OK, what Cancel gives back, and the Bus Data Color dialog with its rules.
#include "platform/number_typing.h"
#include "bus_color_rule.h"
#include "bus_data_color_dlg.h"
#include "bus_data_item.h"
#include "bus_module_manager.h"
#include "bus_property_dlg.h"
#include "capture_fixture.h"
#include "color_button.h"
#include "decoding_host.h"
#include "doc_host.h"
#include "doc_bus_binding.h"
#include "module_filter_edit.h"
#include "test_module_control.h"
#include "tip_list_box.h"
#include "velmora_doc.h"
#include "view_item.h"

#include "platform/message_box.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// Complete list texts including the version. Row compares them exactly, so a module with another
// version text would not be found.
const char* const kUartDescription = "UART MODULE V2.13.03(CN01)";
const char* const kThreeDescription = "THREE WIRE MODULE V1.00.00(CN01)";

// Reads four bytes with the lowest first. The last byte is widened before the shift so that it
// cannot run into the sign bit of int. The caller must make sure that at + 4 lies within the
// block.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// Counterpart of Get32: 115200, or 0x0001C200, is written as 00 C2 01 00.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Gives each test its own module folder, a scanned module manager and a document whose first row
// is a two-channel bus. Message boxes are answered and recorded in boxes, so a test can check
// which refusal appeared.
class BusPropertyTest : public capture_test::CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        InstallDecodingHost(VELMORA_BIN_DIR);
        // Answers OK at once, since a real box would stop the test until somebody closed it. The
        // former handler is kept for TearDown.
        m_previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return plat::IDOK;
        });
        // the modules this dialog lists: uartmod and the three-channel test module
        m_dir = fs::temp_directory_path() / ("velmora_busprop_" + std::to_string(getpid()));
        // Clears what an earlier run with the same process id may have left. The id in the name
        // keeps test processes running side by side apart.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        fs::copy_file(fs::path(VELMORA_BIN_DIR) / "../../../Protocol_PlugInsA/uartmod.so", m_dir / "uartmod.so");
        // A private copy, so that a test can delete the library without harming the built one.
        fs::copy_file(fs::path(TEST_MODULE_DIR) / "test_module_three.so", m_dir / "threemod.so");
        m_manager.SetPluginFolder(m_dir.string());
        m_manager.SetModelIdSource([] { return static_cast<uint16_t>(CurrentIdentity().GetModelId()); });
        m_manager.Scan();
        m_doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(m_doc->OnNewDocument());
        // one bus "BUS" over channels 8 and 9, then a free channel
        CChannelSetupPage page;
        CChannelSetupPage::Group bus;
        bus.name = "BUS";
        // Two channels on purpose: one fewer than the three-wire module needs, which the
        // matching-channels test relies on.
        bus.members[8] = bus.members[9] = true;
        CChannelSetupPage::Group free;
        free.name = "A0";
        free.members[0] = true;
        page.groups = {bus, free};
        for (int c = 0; c < CChannelSetupPage::kChannels; ++c)
            page.channels[static_cast<size_t>(c)].name = "CH" + std::to_string(c);
        ASSERT_TRUE(m_doc->ApplyChannelSetup(&page));
        m_doc->SetSelectedRow(0);
        ASSERT_TRUE(Bus());
    }
    void TearDown() override
    {
        // The runner is set through the class and would otherwise stay in place for the next test.
        CBusPropertyDlg::SetColorRuleRunner(nullptr);
        // The document goes before the library handles and the decoding host, because its bus may
        // still be using a module.
        m_doc.reset();
        for (void* h : m_handles)
            dlclose(h);
        UninstallDecodingHost();
        plat::SetMessageBoxHandler(m_previousBox);
        fs::remove_all(m_dir);
        CaptureFixture::TearDown();
    }
    // Looks the bus up through the first view row on each call, so a test holds no pointer from
    // before a change of the channel setup.
    CBusDataItem* Bus() { return AsBusItem(m_doc->GetBusById(m_doc->GetViewItem(0)->GetId())); }
    std::vector<std::string> ListTexts(CBusPropertyDlg& dlg)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < dlg.ModuleList()->count(); ++i)
            texts.push_back(dlg.ModuleList()->item(i)->text().toStdString());
        return texts;
    }
    // Gives -1 for a description not in the list, for instance one hidden by the filter.
    int Row(CBusPropertyDlg& dlg, const char* description)
    {
        for (int i = 0; i < dlg.ModuleList()->count(); ++i)
            if (dlg.ModuleList()->item(i)->text().toStdString() == description)
                return i;
        return -1;
    }
    // The three-channel module's control block (the library the manager loads).
    TestModuleControl* ThreeControl()
    {
        // Opening a library that is already loaded yields the same instance, so the control block
        // seen here is the one the manager's module uses.
        void* h = dlopen((m_dir / "threemod.so").c_str(), RTLD_NOW);
        if (!h)
            return nullptr;
        // Holding the handle keeps the library loaded, so the control pointer stays valid after
        // the dialog drops the module.
        m_handles.push_back(h);
        auto fn = reinterpret_cast<TestModuleControlFn>(dlsym(h, "TestModuleGetControl"));
        return fn ? fn() : nullptr;
    }
    // Uses show instead of a modal run so that the test goes on and can drive the dialog. The
    // document is set first, as opening displays its bus.
    std::unique_ptr<CBusPropertyDlg> Open()
    {
        auto dlg = std::make_unique<CBusPropertyDlg>(nullptr, &m_manager);
        dlg->SetDocument(m_doc.get());
        dlg->show();
        return dlg;
    }

    CBusModuleManager m_manager;
    fs::path m_dir;
    std::vector<void*> m_handles;
    std::unique_ptr<CVelmoraDoc> m_doc;
    std::vector<std::string> boxes;
    plat::MessageBoxHandler m_previousBox;
};

}  // namespace

TEST_F(BusPropertyTest, FilterListsByTheBeginningOfTheDescriptionAndEscapeListsAll)
{
    auto dlg = Open();
    EXPECT_TRUE(dlg->BusRadio()->isChecked());
    EXPECT_FALSE(dlg->ModuleList()->isEnabled());
    // Clicks near the left edge, on the radio's indicator, because the middle of a wide widget may
    // lie outside the part that reacts.
    QTest::mouseClick(dlg->ProtocolRadio(), Qt::LeftButton, {}, QPoint(4, dlg->ProtocolRadio()->height() / 2));
    ASSERT_TRUE(dlg->ProtocolRadio()->isChecked());
    EXPECT_EQ(dlg->ModuleList()->count(), 2);
    dlg->FilterEdit()->setFocus();
    // Lower case finds "UART MODULE", so the filter ignores case.
    QTest::keyClicks(dlg->FilterEdit(), "uart");
    EXPECT_EQ(ListTexts(*dlg), std::vector<std::string>{kUartDescription});
    // In a filled filter Escape clears the text and lists both modules again. The visibility check
    // below shows that it does not also close the dialog.
    QTest::keyClick(dlg->FilterEdit(), Qt::Key_Escape);
    EXPECT_EQ(dlg->FilterEdit()->text().toStdString(), "");
    EXPECT_EQ(dlg->ModuleList()->count(), 2);
    EXPECT_TRUE(dlg->isVisible());
    // Both descriptions contain this word but neither begins with it, so the list must be empty
    // and there is no module to set up.
    QTest::keyClicks(dlg->FilterEdit(), "MODULE");
    EXPECT_TRUE(ListTexts(*dlg).empty());
    EXPECT_FALSE(dlg->SetupButton()->isEnabled());
}

TEST_F(BusPropertyTest, ChoosingTheSameItemTwiceLoadsOnceAndTooFewChannelsKeepTheDialogOpen)
{
    TestModuleControl* control = ThreeControl();
    ASSERT_TRUE(control);
    // The counter belongs to the loaded library and need not start at 0, so the test compares the
    // difference.
    const int before = control->inits;
    auto dlg = Open();
    dlg->OnProtocolMode();
    const int row = Row(*dlg, kThreeDescription);
    ASSERT_GE(row, 0);
    // Changing the row already loads the module. The direct call after it repeats the event for
    // the same item and must not start the module again.
    dlg->ModuleList()->setCurrentRow(row);
    dlg->OnModuleSelChange();  // the same item again
    EXPECT_EQ(control->inits, before + 1);
    EXPECT_EQ(Bus()->GetModuleName(), "threev10000");
    EXPECT_TRUE(dlg->SetupButton()->isEnabled());
    dlg->accept();  // two channels for a module that needs three
    EXPECT_EQ(boxes, std::vector<std::string>{"The Bus must have matching channels!"});
    EXPECT_TRUE(dlg->isVisible());
    dlg->reject();  // the bus had no module: it is dropped again
    EXPECT_FALSE(Bus()->HasModule());
    EXPECT_FALSE(Bus()->IsProtocolBus());
    EXPECT_EQ(Bus()->GetModuleTable(), nullptr);
}

TEST_F(BusPropertyTest, NothingChosenInProtocolModeAsksForABus)
{
    auto dlg = Open();
    dlg->OnProtocolMode();
    // Protocol mode is on but no row has been chosen, so OK must stop with a single message and
    // leave the dialog open.
    dlg->accept();
    EXPECT_EQ(boxes, std::vector<std::string>{"Please select bus!"});
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(BusPropertyTest, ARowShownAsAnalogForbidsDecoding)
{
    // Set before opening, because the dialog settles which controls are enabled while it opens.
    m_doc->GetViewItem(0)->m_bMixedAnalog = 1;
    auto dlg = Open();
    EXPECT_TRUE(dlg->BusRadio()->isChecked());
    EXPECT_FALSE(dlg->ProtocolRadio()->isEnabled());
    EXPECT_FALSE(dlg->ModuleList()->isEnabled());
}

TEST_F(BusPropertyTest, AModuleThatFailsToLoadChangesNothing)
{
    auto dlg = Open();
    dlg->OnProtocolMode();
    // Deleted after the list was filled, so the row can still be chosen while loading its library
    // fails.
    fs::remove(m_dir / "threemod.so");
    dlg->ModuleList()->setCurrentRow(Row(*dlg, kThreeDescription));
    EXPECT_FALSE(Bus()->HasModule());
    EXPECT_EQ(Bus()->GetModuleTable(), nullptr);
    // The failed load is silent: the bus stays without a module and no message appears.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BusPropertyTest, UartChosenAndOkMakesAProtocolBusWithTheModulesBlock)
{
    auto dlg = Open();
    dlg->OnProtocolMode();
    QTest::keyClicks(dlg->FilterEdit(), "uart");
    dlg->ModuleList()->setCurrentRow(0);
    ASSERT_EQ(Bus()->GetModuleName(), kLegacyUartModule);
    // a colour rule from "Color Config ..." is added on OK
    dlg->OnBusMode();
    // Going to bus mode and back and then choosing again checks that a repeated choice still ends
    // in one working module.
    dlg->OnProtocolMode();
    dlg->ModuleList()->setCurrentRow(Row(*dlg, kUartDescription));
    // Stands in for the colour dialog: it fills in a rule for values equal to 0x41 and returns
    // true, as if OK had been pressed.
    CBusPropertyDlg::SetColorRuleRunner([](CVelmoraDoc&, CBusColorRule& rule) {
        rule = {kColorEqual, 0x41, 0, 0x123456};
        return true;
    });
    dlg->OnColorConfig();
    dlg->accept();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    CBusDataItem* bus = Bus();
    EXPECT_TRUE(bus->IsProtocolBus());
    EXPECT_TRUE(bus->HasModule());
    EXPECT_EQ(bus->GetModuleSettings().size(), 496u);
    // One call of the colour configuration must leave exactly one rule on the bus.
    ASSERT_EQ(bus->GetFlagRuleCount(), 1);
}

TEST_F(BusPropertyTest, ABaudChangedBeforeSurvivesFilterTypingAndCancel)
{
    // Prepares a bus that already has a loaded module and a saved block before the dialog opens,
    // so Cancel has an earlier state to restore.
    CBusDataItem* bus = Bus();
    bus->SetHasModule(true);
    bus->SetProtocolBus(true);
    bus->SetModuleName(kLegacyUartModule);
    ASSERT_TRUE(bus->ReloadModule());
    ASSERT_TRUE(bus->SaveModuleSettings());
    std::vector<uint8_t> block = bus->GetModuleSettings();
    ASSERT_EQ(block.size(), 496u);
    // Changes the four bytes at offset 48, the baud in this test, so that the block differs from
    // the module's defaults and a lost setting would show.
    Put32(block, 48, 115200);
    ASSERT_TRUE(bus->SetModuleSettings(block.data(), 496));
    {
        auto dlg = Open();
        EXPECT_TRUE(dlg->ProtocolRadio()->isChecked());
        EXPECT_EQ(dlg->ModuleList()->currentRow(), Row(*dlg, kUartDescription));
        // No description begins with "x", so the current row disappears and its module with it.
        QTest::keyClicks(dlg->FilterEdit(), "x");  // drops the module
        EXPECT_FALSE(bus->HasModule());
        EXPECT_EQ(bus->GetModuleSettings(), block);  // the bus keeps its block until OK
        dlg->reject();
    }
    EXPECT_TRUE(bus->HasModule());
    EXPECT_EQ(bus->GetModuleName(), kLegacyUartModule);
    EXPECT_EQ(Get32(bus->GetModuleSettings(), 48), 115200u);
    // and the module holds that block, not its defaults
    int32_t size = 0;
    // The interface returns a pointer and a size, and the bytes are copied into a vector for
    // Get32. Checking the module's own block shows that Cancel restored the loaded module as well
    // as the copy kept by the bus.
    const auto* live = static_cast<const uint8_t*>(bus->GetModuleInterface()->GetSettingsBlock(&size));
    ASSERT_EQ(size, 496);
    EXPECT_EQ(Get32(std::vector<uint8_t>(live, live + size), 48), 115200u);
}

// ---------------------------------------------------------------- Bus Data Color

TEST(BusColorRule, TextsReadByFormatAtTheBusWidth)
{
    // The value -1 marks a failed read but is also the proper result for FFFFFFFF at 32 bits, so
    // ok has to be checked separately.
    struct Case {
        int format, bits;
        const char* text;
        bool ok;
        int64_t value;
    };
    const Case cases[] = {
        {kColorHex, 8, "FF", true, 255},
        {kColorHex, 8, "fg", false, -1},
        {kColorHex, 8, "", false, -1},
        {kColorHex, 32, "FFFFFFFF", true, -1},                       // a word, sign-extended as before
        {kColorHex, 40, "FFFFFFFF", true, 0xFFFFFFFFll},             // a wider bus as it stands
        {kColorHex, 40, "FFFFFFFFFF", true, 0xFFFFFFFFFFll},
        {kColorDecimal, 16, "65535", true, 65535},
        {kColorDecimal, 8, "1a", false, -1},
        {kColorDecimal, 40, "4294967296", true, 4294967296ll},
        {kColorBinary, 4, "101", true, 5},
        {kColorBinary, 4, "1x1", false, -1},
        {kColorAscii, 8, "A", true, 65},
        {kColorAscii, 8, " ", false, -1},
    };
    for (const Case& c : cases) {
        const RuleValue v = ReadRuleValue(c.format, c.text, c.bits);
        EXPECT_EQ(v.ok, c.ok) << c.format << " " << c.bits << " " << c.text;
        EXPECT_EQ(v.value, c.value) << c.format << " " << c.bits << " " << c.text;
    }
    // the 40-channel rule: a maximum FFFFFFFF matches a record 0xFFFFFFFF
    const int64_t max = ReadRuleValue(kColorHex, "FFFFFFFF", 40).value;
    EXPECT_TRUE(CBusDataItem::MatchFlagCondition(kColorEqual, 0xFFFFFFFFll, max, 0));
    // Expected full-scale texts per format and width: 8 bits give FF or 255, 3 bits give 111. The
    // wide decimal, wide binary and ASCII entries fix the special results for widths that do not
    // follow this pattern.
    struct Full {
        int format, bits;
        const char* text;
    };
    for (const Full& f : {Full{kColorHex, 8, "FF"}, Full{kColorHex, 40, "FFFFFFFFFF"}, Full{kColorDecimal, 8, "255"},
                          Full{kColorDecimal, 32, "0"}, Full{kColorBinary, 3, "111"}, Full{kColorBinary, 33, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
                          Full{kColorAscii, 7, "\x7f"}, Full{kColorAscii, 32, "~"}})
        EXPECT_EQ(FullScaleText(f.format, f.bits), f.text) << f.format << " " << f.bits;
    // Refused are a negative zero, leading zeros, empty text, a sign alone and a sign after the
    // digit. One sign in front of a number is fine, and so is a plain 0.
    for (const char* bad : {"-0", "007", "", "+", "1-"})
        EXPECT_FALSE(IsSignedDecimalText(bad)) << bad;
    for (const char* good : {"-12", "7", "0", "+5", "123"})
        EXPECT_TRUE(IsSignedDecimalText(good)) << good;
}

// The values as a person types them: whole numbers, a typed decimal mark is refused with the
// number-only balloon, so "12,5" never runs together into 125.
TEST_F(BusPropertyTest, DataColorValuesRefuseATypedDecimalMark)
{
    // a bus of 8 channels
    CChannelSetupPage page;
    CChannelSetupPage::Group bus;
    bus.name = "BYTE";
    for (int c = 0; c < 8; ++c)
        bus.members[static_cast<size_t>(c)] = true;
    page.groups = {bus};
    ASSERT_TRUE(m_doc->ApplyChannelSetup(&page));
    m_doc->SetSelectedRow(1);  // a member row: its bus
    CBusDataColorDlg dlg;
    dlg.SetDocument(m_doc.get());
    dlg.show();
    // In Range enables the maximum field too; typed keys would not reach it while it is disabled.
    dlg.ConditionBox()->setCurrentIndex(kColorInRange);
    for (QLineEdit* edit : {dlg.MinimumEdit(), dlg.MaximumEdit()}) {
        for (const char* typed : {"12,", "2."}) {
            SCOPED_TRACE(typed);
            // Removes the balloon of the previous round, so the text found below must come from
            // this round's refused key.
            plat::HideFieldBalloon(edit);
            edit->clear();
            QTest::keyClicks(edit, typed);
            // The expected text is the typed one without its last character: "12," leaves "12" and
            // "2." leaves "2".
            EXPECT_EQ(edit->text().toStdString(), std::string(typed, std::strlen(typed) - 1));
            EXPECT_EQ(plat::FieldBalloonText(edit).toStdString(), "Only a number can be typed here.");
        }
    }
}

TEST_F(BusPropertyTest, BusDataColorOpensOnTheBusAndChecksItsTexts)
{
    // 8 channels in hexadecimal: FF and 0; Default restores them
    CChannelSetupPage page;
    CChannelSetupPage::Group bus;
    bus.name = "BYTE";
    for (int c = 0; c < 8; ++c)
        bus.members[static_cast<size_t>(c)] = true;
    page.groups = {bus};
    ASSERT_TRUE(m_doc->ApplyChannelSetup(&page));
    m_doc->SetSelectedRow(1);  // a member row: its bus
    CBusDataColorDlg dlg;
    dlg.SetDocument(m_doc.get());
    dlg.show();
    EXPECT_EQ(dlg.Bits(), 8);
    // FF is the full scale of 8 bits. The field is disabled at first because the opening condition
    // does not use a maximum.
    EXPECT_EQ(dlg.MaximumEdit()->text().toStdString(), "FF");
    EXPECT_EQ(dlg.MinimumEdit()->text().toStdString(), "0");
    EXPECT_FALSE(dlg.MaximumEdit()->isEnabled());
    EXPECT_EQ(dlg.ColorButton()->GetColor(), kDefaultRuleColor);
    ASSERT_EQ(dlg.ConditionBox()->count(), 4);
    EXPECT_EQ(dlg.ConditionBox()->itemText(2).toStdString(), "In Range");
    // In Range with 5 and 3 is refused
    dlg.ConditionBox()->setCurrentIndex(kColorInRange);
    EXPECT_TRUE(dlg.MaximumEdit()->isEnabled());
    // setText sends no key events, so the bad pair reaches the check made by OK instead of the one
    // made while typing.
    dlg.MinimumEdit()->setText("5");
    dlg.MaximumEdit()->setText("3");
    dlg.accept();
    EXPECT_EQ(boxes, std::vector<std::string>{"the least value is bigger than the max!"});
    EXPECT_TRUE(dlg.isVisible());
    // The refusal also resets the minimum, now written with two digits.
    EXPECT_EQ(dlg.MinimumEdit()->text().toStdString(), "00");
    // a refused character while typing
    dlg.MinimumEdit()->setFocus();
    QTest::keyClicks(dlg.MinimumEdit(), "G");
    // The list still holds the earlier range message, so the newest entry is compared.
    EXPECT_EQ(boxes.back(), "void character!");
    EXPECT_EQ(dlg.MinimumEdit()->text().toStdString(), "00");
    // Default also takes the condition back from In Range to Equal, as the accepted rule below
    // shows.
    dlg.OnDefault();
    EXPECT_EQ(dlg.MaximumEdit()->text().toStdString(), "FF");
    dlg.MinimumEdit()->setText("41");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Result().condition, kColorEqual);
    EXPECT_EQ(dlg.Result().minimum, 0x41);
    EXPECT_EQ(dlg.Result().color, kDefaultRuleColor);
}

TEST_F(BusPropertyTest, BusDataColorSignedAndAsciiModes)
{
    // The format is set before the dialog gets the document. Format 5 opens it in signed mode, and
    // format 4 further down opens it in ASCII mode.
    m_doc->SetValueFormat(5);
    {
        CBusDataColorDlg dlg;
        dlg.SetDocument(m_doc.get());
        dlg.show();
        ASSERT_TRUE(dlg.IsSignedMode());
        for (const char* bad : {"-0", "007"}) {
            // Emptied for each text, so that each refused OK must produce exactly one message of
            // its own.
            boxes.clear();
            dlg.MinimumEdit()->setText(bad);
            dlg.accept();
            EXPECT_EQ(boxes, std::vector<std::string>{"Input Error."}) << bad;
        }
        // The same dialog is used after two refusals, which shows that a refused OK leaves it
        // ready for a corrected value.
        dlg.MinimumEdit()->setText("-12");
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.Result().minimum, -12);
    }
    m_doc->SetValueFormat(4);
    boxes.clear();
    CBusDataColorDlg dlg;
    dlg.SetDocument(m_doc.get());
    dlg.show();
    EXPECT_EQ(dlg.Format(), kColorAscii);
    dlg.MinimumEdit()->setFocus();
    // With the whole text selected, an accepted key would replace it. The "!" still standing at
    // the end shows that the space was stopped before it changed the field.
    dlg.MinimumEdit()->selectAll();
    QTest::keyClicks(dlg.MinimumEdit(), " ");
    EXPECT_EQ(boxes, std::vector<std::string>{"void character!"});
    EXPECT_EQ(dlg.MinimumEdit()->text().toStdString(), "!");
}
