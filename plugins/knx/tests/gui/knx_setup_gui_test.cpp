// knxmod's setup sheet, setup dialog and format dialog on real widgets,
// offscreen: the lists and what OK stores, the refusal on one channel that
// writes nothing, Default, the packet and number-base pages through the
// module's slots, the dialog's button sets and result codes, the format
// dialog's own OK and greyed lists, and the help paths.
#include <gtest/gtest.h>

#include "setup_gui_steps.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <memory>
#include <vector>

#include "busui/setup_pairs.h"
#include "knx_setup.h"
#include "message_hook.h"
#include "testsignals/module_rows.h"
#include "testsignals/trace_record.h"

using namespace knx;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// Compared as a whole string, for both the sheet and the dialog, so a change of wording in the
// module has to be repeated here.
const std::string kSame = "The selected channel can't be the same, please reselect!";

// Copies the bytes out instead of casting the pointer, which avoids alignment and aliasing trouble
// at any offset. The caller has to name the stored width: the two index fields at 0xBC and 0xBE
// are 16 bits, so reading either as 32 bits would mix in its neighbour.
template <class T>
T Raw(const uint8_t* block, int offset)
{
    T v;
    std::memcpy(&v, block + offset, sizeof v);
    return v;
}

// The module is a process-wide singleton, so whatever one test stores would leak into the next.
// SetUp and TearDown therefore both reset the settings and the packet list page, and each test
// starts with two channels numbered 0 and 1.
class KnxSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallKnxSetup();
        // The handler captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed. It collects the messages of the setup windows; the host's own
        // message hook is recorded separately through RecordedMessages().
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) { messages.push_back(s.text); });
        m.ResetSettings();
        m.ListPage().Reset();
        Attach({0, 1});
    }
    void TearDown() override
    {
        busui::SetSetupMessageHandler(previous);
        m.ResetSettings();
        m.ListPage().Reset();
        // The module outlives the fixture, while the record is freed with it. Detaching here keeps
        // the singleton from holding a dangling pointer.
        m.AttachBusRecord(nullptr);
    }
    // One channel per number, named "CH<number>".
    void Attach(const std::vector<int>& numbers, int language = 0)
    {
        // The channels have no transitions, because the setup windows need just their count,
        // numbers and names.
        testsignals::SignalTrace t{1000, 1e6, std::vector<std::vector<uint32_t>>(numbers.size())};
        // This assignment frees the previous record while the module still points at it. Nothing
        // may use the module's record until AttachBusRecord below hands over the new one.
        record = std::make_unique<testsignals::TraceRecord>(t);
        for (size_t i = 0; i < numbers.size(); ++i) {
            // A channel's number is independent of its position: with {3, 9, 70} the channel
            // numbered 70 stands at position 2. The tests rely on this to tell a stored number
            // from a list item.
            record->Channel(static_cast<int>(i)).m_nChannel = numbers[i];
            record->Channel(static_cast<int>(i)).m_strName = "CH" + std::to_string(numbers[i]);
        }
        record->Record().m_nLanguage = language;
        m.AttachBusRecord(record.get() ? &record->Record() : nullptr);
    }
    // Returns a copy of the whole block, so a snapshot taken before a step stays unchanged and can
    // be compared byte for byte afterwards.
    std::vector<uint8_t> Block() const { return {m.settingsBlock, m.settingsBlock + kSettingsSize}; }
    void Open(CSetupSheet& sheet, int page)
    {
        sheet.SetActivePage(page);
        sheet.show();
    }

    KnxModule& m = KnxModule::Instance();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<std::string> messages;
    busui::SetupMessageHandler previous;
};

QStringList Items(QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

} // namespace

// ---------------------------------------------------------------- the sheet

TEST_F(KnxSetup, SheetTextsAndLists)
{
    CSetupSheet sheet(m);
    Open(sheet, 0);
    EXPECT_EQ(sheet.windowTitle(), "PROTOCOL ANALYZER KNX");
    ASSERT_EQ(sheet.PageCount(), 3);
    EXPECT_EQ(sheet.Page(0)->Caption(), "Configuration");
    EXPECT_EQ(sheet.Page(1)->Caption(), "Packet");
    EXPECT_EQ(sheet.Page(2)->Caption(), "Data Format");
    EXPECT_EQ(sheet.Button(busui::kIdDefault)->text(), "Default");
    EXPECT_TRUE(sheet.Button(busui::kIdDefault)->isEnabled());
    QWidget& page = *sheet.Page(0);
    EXPECT_EQ(Items(Child<QComboBox>(page, 5024)), QStringList({"9600bps", "19200bps"}));
    const QStringList sample = Items(Child<QComboBox>(page, 5078));
    // Steps of 5% from 0 to 100 make 21 items, so item i stands for 5 * i percent. The first one
    // carries no percent sign.
    ASSERT_EQ(sample.size(), 21);
    EXPECT_EQ(sample[0], "0");
    EXPECT_EQ(sample[1], "5%");
    EXPECT_EQ(sample[10], "50%");
    EXPECT_EQ(sample[20], "100%");
    EXPECT_EQ(Child<QComboBox>(page, 5078)->currentIndex(), 10);
    EXPECT_EQ(Items(Child<QComboBox>(page, 5022)), QStringList({"CH0", "CH1"}));
}

TEST_F(KnxSetup, ChannelListsFollowTheStoredNumbers)
{
    struct Case {
        std::vector<int> numbers;
        int tx, rx;        // stored
        int txItem, rxItem; // selected
    };
    // The settings hold channel numbers and the lists select positions, so a stored 70 among {3,
    // 9, 70} selects item 2. If one stored number is missing, both lists fall back: with 9 and 4,
    // Tx goes to item 0 although channel 9 exists at item 1.
    const Case cases[] = {
        {{0, 1}, 1, 0, 1, 0},
        {{3, 9, 70}, 70, 3, 2, 0},
        {{3, 9, 70}, 9, 4, 0, 1},  // Rx missing: items 0 and 1
        {{5}, 5, 5, 0, 0},         // one channel: both on it
        {{5}, 2, 5, 0, 0},
    };
    for (const Case& c : cases) {
        Attach(c.numbers);
        m.SetSetting(TxChannel, c.tx);
        m.SetSetting(RxChannel, c.rx);
        CSetupSheet sheet(m);
        Open(sheet, 0);
        EXPECT_EQ(Child<QComboBox>(*sheet.Page(0), 5022)->currentIndex(), c.txItem) << c.tx;
        EXPECT_EQ(Child<QComboBox>(*sheet.Page(0), 5023)->currentIndex(), c.rxItem) << c.rx;
    }
}

TEST_F(KnxSetup, OkStoresRateSamplePositionChannelsAndColoursExactly)
{
    struct Case {
        int rateItem, sampleItem;
        uint32_t rate;
        float sample;
    };
    // OK stores each choice twice, as a value and as its item. Sample item 13 gives 13 * 0.05 =
    // 0.65 at 0xB4 and 13 at 0xBE; rate item 1 gives 19200 at 0xB8 and 1 at 0xBC.
    const Case cases[] = {{0, 0, 9600, 0.0f}, {1, 20, 19200, 1.0f}, {1, 1, 19200, 0.05f}, {0, 13, 9600, 0.65f}};
    for (const Case& c : cases) {
        Attach({4, 6});
        CSetupSheet sheet(m);
        Open(sheet, 0);
        QWidget& page = *sheet.Page(0);
        Child<QComboBox>(page, 5024)->setCurrentIndex(c.rateItem);
        Child<QComboBox>(page, 5078)->setCurrentIndex(c.sampleItem);
        // Tx takes the second channel and Rx the first, so the expected numbers 6 and 4 differ
        // both from the items chosen and from the natural order.
        Child<QComboBox>(page, 5022)->setCurrentIndex(1);
        Child<QComboBox>(page, 5023)->setCurrentIndex(0);
        Child<busui::CColorButton>(page, 5025)->SetColor(0x123456);  // Error
        sheet.OnOk();
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_TRUE(messages.empty());
        // Reading at fixed offsets pins the layout of the settings block. A field that moved would
        // pass a test written with the named accessors but fail here.
        EXPECT_EQ(Raw<uint32_t>(m.settingsBlock, 0xB8), c.rate);
        EXPECT_EQ(Raw<int16_t>(m.settingsBlock, 0xBC), c.rateItem);
        EXPECT_FLOAT_EQ(Raw<float>(m.settingsBlock, 0xB4), c.sample);
        EXPECT_EQ(Raw<int16_t>(m.settingsBlock, 0xBE), c.sampleItem);
        EXPECT_EQ(Raw<int32_t>(m.settingsBlock, 0xAC), 6);
        EXPECT_EQ(Raw<int32_t>(m.settingsBlock, 0xB0), 4);
        EXPECT_EQ(Raw<uint32_t>(m.settingsBlock, 0x74), 0x123456u);
        // Without this reset the colour and channels of one case would already be in the block,
        // and the next case would pass even if OK stored nothing.
        m.ResetSettings();
    }
}

TEST_F(KnxSetup, SameChannelRefusesAndWritesNothing)
{
    // The clash arises in two ways: a single channel leaves no other choice, while with two
    // channels both lists are put on the first.
    for (const std::vector<int>& numbers : {std::vector<int>{7}, std::vector<int>{0, 1}}) {
        Attach(numbers);
        messages.clear();
        const std::vector<uint8_t> before = Block();
        CSetupSheet sheet(m);
        Open(sheet, 0);
        QWidget& page = *sheet.Page(0);
        Child<QComboBox>(page, 5022)->setCurrentIndex(0);
        Child<QComboBox>(page, 5023)->setCurrentIndex(0);
        Child<QComboBox>(page, 5024)->setCurrentIndex(1);
        Child<QComboBox>(page, 5078)->setCurrentIndex(3);
        Child<busui::CColorButton>(page, 5008)->SetColor(0x010203);
        sheet.SetActivePage(2);
        // Control ids repeat between pages: 5025 is a check box here but the Error colour button
        // on the Configuration page. Each lookup therefore starts from its own page. Ticking it
        // shows that the refusal also holds back changes made on a later page.
        Child<QCheckBox>(*sheet.Page(2), 5025)->click();
        sheet.OnOk();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(messages, std::vector<std::string>{kSame});
        EXPECT_EQ(Block(), before);  // not even the colours, rate or the later pages
        // The refused sheet is still open, so it is closed by cancelling, which must leave the
        // block alone as well.
        sheet.reject();
        EXPECT_EQ(Block(), before);
    }
}

TEST_F(KnxSetup, ConfigurationDefault)
{
    struct Case {
        std::vector<int> numbers;
        int txItem, rxItem;  // after Default, from items 1 and 0
    };
    // With distinct numbers Default selects items 0 and 1. With both channels numbered 4 it leaves
    // the lists on items 1 and 0, as they were set before the click.
    for (const Case& c : {Case{{3, 5}, 0, 1}, Case{{4, 4}, 1, 0}}) {
        Attach(c.numbers);
        // The fifteen colour fields follow one another from CommandColor. Filling them with a
        // value that is no default makes a colour that Default failed to restore show up.
        for (int i = 0; i < 15; ++i)
            m.SetSetting(CommandColor + i, 0x111111);
        m.SetSetting(BitRateIndex, 1);
        m.SetSetting(SamplePointIndex, 2);
        const std::vector<uint8_t> before = Block();
        CSetupSheet sheet(m);
        Open(sheet, 0);
        QWidget& page = *sheet.Page(0);
        // The starting items are the reverse of what Default selects for {3, 5}, so the lists have
        // to move for the first case to pass.
        Child<QComboBox>(page, 5022)->setCurrentIndex(1);
        Child<QComboBox>(page, 5023)->setCurrentIndex(0);
        sheet.OnDefault();
        EXPECT_EQ(Child<QComboBox>(page, 5022)->currentIndex(), c.txItem);
        EXPECT_EQ(Child<QComboBox>(page, 5023)->currentIndex(), c.rxItem);
        EXPECT_EQ(Child<QComboBox>(page, 5078)->currentIndex(), 10);
        EXPECT_EQ(Child<QComboBox>(page, 5024)->currentIndex(), 0);
        EXPECT_EQ(Child<busui::CColorButton>(page, 5008)->GetColor(), 0x9F7FEFu);
        EXPECT_EQ(Child<busui::CColorButton>(page, 5016)->GetColor(), 0x8E75F9u);  // NACK
        EXPECT_EQ(Child<busui::CColorButton>(page, 5025)->GetColor(), 0x9900CCu);  // Error
        EXPECT_EQ(Block(), before);  // nothing before OK
    }
}

TEST_F(KnxSetup, PacketPageTicksDecideWhatTheListShows)
{
    CSetupSheet sheet(m);
    Open(sheet, 1);
    QWidget& packet = *sheet.Page(1);
    EXPECT_TRUE(Child<QCheckBox>(packet, 5027)->isChecked());
    Child<QCheckBox>(packet, 5027)->setChecked(false);  // Length
    Child<QCheckBox>(packet, 5040)->setChecked(false);  // Error
    Child<busui::CColorButton>(packet, 5011)->SetColor(0x445566);  // Data
    EXPECT_TRUE(m.IsPacketItemShown(kind::Length));  // nothing before OK
    sheet.OnOk();
    EXPECT_FALSE(m.IsPacketItemShown(kind::Length));
    EXPECT_TRUE(m.IsPacketItemShown(kind::Data));
    EXPECT_FALSE(m.IsPacketItemShown(kind::Error));
    // Read back through the module's packet slot and not the page, which shows that OK reached the
    // data the packet list is drawn from.
    int32_t colour = 0;
    m.GetPacketItemColor(kind::Data, &colour, 0);
    EXPECT_EQ(colour, 0x445566);

    // Default: every box ticked and the Configuration page's default colours.
    CSetupSheet again(m);
    Open(again, 1);
    // Default is not followed by OK here, so these checks concern the widgets alone.
    again.OnDefault();
    EXPECT_TRUE(Child<QCheckBox>(*again.Page(1), 5027)->isChecked());
    EXPECT_EQ(Child<busui::CColorButton>(*again.Page(1), 5011)->GetColor(), 0x33CC33u);
    EXPECT_EQ(Child<busui::CColorButton>(*again.Page(1), 5022)->GetColor(), 0x9900CCu);
}

TEST_F(KnxSetup, DataFormatRowsReachTheRadixLists)
{
    CSetupSheet sheet(m);
    Open(sheet, 2);
    QWidget& format = *sheet.Page(2);
    // The number-base buttons stay greyed until box 5025 is ticked, so the click on it has to come
    // before the clicks on the radio buttons.
    EXPECT_FALSE(Child<QRadioButton>(format, 10123)->isEnabled());
    Child<QCheckBox>(format, 5025)->click();
    EXPECT_TRUE(Child<QRadioButton>(format, 10123)->isEnabled());
    Child<QRadioButton>(format, 10123)->click();  // CheckSum: Binary
    Child<QRadioButton>(format, 10128)->click();  // Control Field: Decimal
    sheet.OnOk();
    EXPECT_EQ(m.Setting(RadixActive), 1);
    EXPECT_EQ(m.Setting(CheckSumRadix), 0);
    EXPECT_EQ(m.Setting(ControlFieldRadix), 1);
    CBusCodeLists lists;
    // The lists are given room for 64 kinds each before the module fills them.
    testsignals::SizeRadixLists(lists, 64);
    m.GetRadixKindLists(&lists, false);
    auto has = [](const BusKindArray<uint16_t>& l, uint16_t k) {
        for (int i = 0; i < l.Size(); ++i)
            if (l.At(i) == k)
                return true;
        return false;
    };
    // Radix 0 puts a kind into m_list1 and radix 1 into m_list2. The paired negative checks make
    // sure that a kind is not also left in another list.
    EXPECT_TRUE(has(lists.m_list1, kind::CheckSum));
    EXPECT_FALSE(has(lists.m_list3, kind::CheckSum));
    EXPECT_TRUE(has(lists.m_list2, kind::ControlField));
    EXPECT_FALSE(has(lists.m_list1, kind::ControlField));

    CSetupSheet again(m);
    Open(again, 2);
    again.OnDefault();
    EXPECT_FALSE(Child<QCheckBox>(*again.Page(2), 5025)->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(*again.Page(2), 10125)->isChecked());
    // Default also unticks the box, so the button is checked and greyed at the same time.
    EXPECT_FALSE(Child<QRadioButton>(*again.Page(2), 10125)->isEnabled());
}

TEST_F(KnxSetup, OkWithoutTheOtherPagesLeavesThem)
{
    // These values differ from the defaults, so an OK that wrote pages the user did not open would
    // overwrite them and be noticed.
    m.ListPage().ShownOf(4) = 0;
    m.ListPage().ColourOf(4) = 0x010101;
    m.SetSetting(LengthRadix, 3);
    m.SetSetting(RadixActive, 1);
    CSetupSheet sheet(m);
    Open(sheet, 0);
    sheet.OnOk();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(m.ListPage().ShownOf(4), 0);
    EXPECT_EQ(m.ListPage().ColourOf(4), 0x010101u);
    EXPECT_EQ(m.Setting(LengthRadix), 3);
    EXPECT_EQ(m.Setting(RadixActive), 1);
}

TEST_F(KnxSetup, SlotFifteen)
{
    // One channel: string 14 through the host's hook, no sheet.
    Attach({2});
    RecordedMessages().clear();
    bool opened = false;
    // Queued before the blocking call on purpose: if a sheet did open, its modal loop would run
    // this timer, which records the fact and closes the sheet, so the test fails instead of
    // hanging.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = true;
            static_cast<QDialog*>(w)->reject();
        }
    });
    EXPECT_EQ(m.ShowSetupSheet(), 0);
    EXPECT_FALSE(opened);
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].text, "The subitem of Protocol Analyzer must be more than 1!");
    // With no sheet there was no event loop to run the timer, so it is still pending. It has to
    // fire now, while no window is open; otherwise it would go off inside the next modal sheet and
    // reject it.
    QApplication::processEvents();

    // Two channels: the sheet, whose OK puts the colours into the field-kind table.
    Attach({0, 1});
    // The second lambda runs while the sheet is modal, and its OnOk() is what lets ShowSetupSheet
    // return. Result 1 stands for OK.
    const int result = RunModal([&] { return m.ShowSetupSheet(); }, [](QWidget& w) {
        auto& sheet = static_cast<CSetupSheet&>(w);
        Child<busui::CColorButton>(*sheet.Page(0), 5015)->SetColor(0x0A0B0C);  // CheckSum
        sheet.OnOk();
    });
    EXPECT_EQ(result, 1);
    int32_t kindCode = 0, colour = 0, bits = 0;
    char name[kPacketItemTextSize] = {};
    m.GetPacketItem(9, &kindCode, &colour, name, &bits);
    EXPECT_EQ(kindCode, kind::CheckSum);
    EXPECT_EQ(colour, 0x0A0B0C);
}

TEST_F(KnxSetup, HelpPathsByLanguage)
{
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunKnxSetupSheet));
    ASSERT_FALSE(folder.empty());
    // The uneven slashes are part of the expected text, since the paths are compared as exact
    // strings. Languages 0 and 3 both use an Eng folder but differ in them.
    const char* parts[4] = {"//Help//Eng//", "//Help/Si//", "//Help/Tr//", "//Help/Eng//"};
    for (int language = 0; language < 4; ++language) {
        Attach({0, 1}, language);
        EXPECT_EQ(KnxHelpPath(m, false), folder + parts[language] + "KNXModule.chm");
        EXPECT_EQ(KnxHelpPath(m, true), folder + parts[language] + "KNXModuleEx.chm");
    }
    // The sheet's Help and the dialog's F1 open their own files (missing here: one message naming the page).
    Attach({0, 1}, 0);
    {
        CSetupSheet sheet(m);
        sheet.OnHelp();
        CKnxSetupDialog d(m, 1);
        d.show();
        QTest::keyClick(&d, Qt::Key_F1);
        // Two messages in order: the sheet asks for KNXModule and the dialog for KNXModuleEx,
        // matching the false and true argument of KnxHelpPath above.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_NE(messages[0].find("/help/Eng/KNXModule/index.htm"), std::string::npos) << messages[0];
        EXPECT_NE(messages[1].find("/help/Eng/KNXModuleEx/index.htm"), std::string::npos) << messages[1];
    }
    // The language is taken from the bus record, so the new record has to be attached before the
    // sheet is built.
    Attach({0, 1}, 1);
    CSetupSheet sheet(m);
    EXPECT_EQ(sheet.windowTitle(), QString::fromUtf8("协议分析仪 KNX"));
    EXPECT_EQ(sheet.Page(0)->Caption(), QString::fromUtf8("配置"));
    EXPECT_EQ(sheet.Button(busui::kIdOk)->text(), QString::fromUtf8("确定"));
}

// ---------------------------------------------------------------- the dialog

TEST_F(KnxSetup, DialogButtonSetsByMode)
{
    struct Case {
        int mode;
        std::vector<int> shown, hidden;
        int defaultButton;
    };
    // Mode 0 shows Default, Back, Next and Cancel; mode 1 shows OK, Cancel and Default under other
    // ids. Any other mode, here 5, shows both sets, and its 0 means that no default button is
    // checked.
    const Case cases[] = {
        {0, {1076, 1069, 1066, 1068}, {5103, 1067, 1071}, 1066},
        {1, {5103, 1067, 1071}, {1076, 1069, 1066, 1068}, 1067},
        {5, {1076, 1069, 1066, 1068, 5103, 1067, 1071}, {}, 0},
    };
    for (const Case& c : cases) {
        CKnxSetupDialog d(m, c.mode);
        d.show();
        EXPECT_EQ(d.windowTitle(), "PROTOCOL ANALYZER KNX");
        for (int id : c.shown)
            EXPECT_TRUE(d.Button(id)->isVisible()) << c.mode << " " << id;
        for (int id : c.hidden)
            EXPECT_FALSE(d.Button(id)->isVisible()) << c.mode << " " << id;
        if (c.defaultButton) {
            EXPECT_TRUE(d.Button(c.defaultButton)->isDefault());
        }
        d.reject();
    }
    // Mode 1: OK, Cancel and Default at the bottom right, Enter acts as OK.
    CKnxSetupDialog d(m, 1);
    d.show();
    EXPECT_GT(d.Button(1067)->x(), d.width() / 2 - 50);
    EXPECT_LT(d.Button(1067)->x(), d.Button(1071)->x());
    Child<QComboBox>(d, 5024)->setCurrentIndex(1);
    Child<QComboBox>(d, 5108)->setCurrentIndex(1);
    Child<QComboBox>(d, 5109)->setCurrentIndex(0);
    // Return reaches the dialog itself and has to trigger button 1067, so the stored values below
    // prove the whole path from key to settings.
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.Result(), 1);
    EXPECT_EQ(m.Setting(BitRate), 19200);
    EXPECT_EQ(m.Setting(TxChannel), 1);
    EXPECT_EQ(m.Setting(RxChannel), 0);
}

TEST_F(KnxSetup, DialogOnOneChannelRefusesEveryStep)
{
    Attach({3});
    const std::vector<uint8_t> before = Block();
    for (int mode : {0, 1}) {
        CKnxSetupDialog d(m, mode);
        d.show();
        EXPECT_EQ(Child<QComboBox>(d, 5108)->currentIndex(), 0);
        EXPECT_EQ(Child<QComboBox>(d, 5109)->currentIndex(), 0);
        messages.clear();
        // In mode 0 both Back and Next store the channels, so both have to refuse, which gives two
        // messages. Mode 1 has OK alone and gives one.
        for (int id : mode == 0 ? std::vector<int>{1069, 1066} : std::vector<int>{1067}) {
            d.Button(id)->click();
            EXPECT_TRUE(d.isVisible()) << id;
        }
        EXPECT_EQ(messages, std::vector<std::string>(mode == 0 ? 2 : 1, kSame));
        // Cancel must still work after a refusal: it closes the dialog with result 2 and leaves
        // the block untouched.
        d.Button(mode == 0 ? 1068 : 1071)->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.Result(), 2);
        EXPECT_EQ(Block(), before);
    }
}

TEST_F(KnxSetup, DialogResultsWhatEachStepStoresAndTheSignalList)
{
    struct Case {
        int mode;
        int button;
        int result;
        bool channels, rate;
    };
    // The flags tell which group of settings a button stores. Back keeps the channels but drops
    // the rate and sample point; Next and OK keep both; Cancel keeps neither.
    const Case cases[] = {
        {0, 1069, 0, true, false},  // Back: the channels only
        {0, 1066, 1, true, true},   // Next
        {1, 1067, 1, true, true},   // OK
        {0, 1068, 2, false, false}, // Cancel
        {1, 1071, 2, false, false},
    };
    for (const Case& c : cases) {
        Attach({2, 8});
        m.SetSetting(TxChannel, 2);
        m.SetSetting(RxChannel, 8);
        // Emptying the list first means that the one group found afterwards was built by this run,
        // even when the run was cancelled.
        m.Signals().RemoveAll();
        const int result = RunModal([&] { return m.RunSetupWizard(c.mode); }, [&](QWidget& w) {
            auto& d = static_cast<CKnxSetupDialog&>(w);
            // The lists swap the stored channels: Tx goes from 2 to 8 and Rx from 8 to 2. A stored
            // swap is then easy to tell from the untouched start.
            Child<QComboBox>(d, 5108)->setCurrentIndex(1);
            Child<QComboBox>(d, 5109)->setCurrentIndex(0);
            Child<QComboBox>(d, 5024)->setCurrentIndex(1);
            Child<QComboBox>(d, 5078)->setCurrentIndex(20);
            d.Button(c.button)->click();
        });
        EXPECT_EQ(result, c.result) << c.button;
        EXPECT_EQ(m.Setting(TxChannel), c.channels ? 8 : 2) << c.button;
        EXPECT_EQ(m.Setting(RxChannel), c.channels ? 2 : 8) << c.button;
        EXPECT_EQ(m.Setting(BitRate), c.rate ? 19200 : 9600) << c.button;
        EXPECT_EQ(m.Setting(BitRateIndex), c.rate ? 1 : 0) << c.button;
        EXPECT_FLOAT_EQ(static_cast<float>(kCodec.Number(m.settingsBlock, SamplePoint)), c.rate ? 1.0f : 0.5f);
        // The list follows the stored channels after every run.
        ASSERT_EQ(m.Signals().GetCount(), 1);
        const BusSignalGroup* group = m.Signals().GetAt(0);
        EXPECT_STREQ(group->m_szName, "KNX-TP1(Usart)");
        ASSERT_EQ(group->m_items.GetSize(), 2);
        EXPECT_STREQ(group->m_items[0]->m_szName, "TX");
        EXPECT_EQ(group->m_items[0]->m_nChannel, c.channels ? 8 : 2);
        EXPECT_EQ(group->m_items[1]->m_nChannel, c.channels ? 2 : 8);
        m.ResetSettings();
    }
}

TEST_F(KnxSetup, DialogDefault)
{
    Attach({3, 5});
    m.SetSetting(TxChannel, 5);
    m.SetSetting(RxChannel, 3);
    m.SetSetting(BitRateIndex, 1);
    m.SetSetting(SamplePointIndex, 0);
    const std::vector<uint8_t> before = Block();
    CKnxSetupDialog d(m, 0);
    d.show();
    EXPECT_EQ(Child<QComboBox>(d, 5108)->currentIndex(), 1);
    // The stored Tx 5 and Rx 3 open the lists on items 1 and 0; Default turns them round to 0 and
    // 1 and resets rate and sample point in the widgets, with the block unchanged.
    d.Button(1076)->click();
    EXPECT_EQ(Child<QComboBox>(d, 5108)->currentIndex(), 0);
    EXPECT_EQ(Child<QComboBox>(d, 5109)->currentIndex(), 1);
    EXPECT_EQ(Child<QComboBox>(d, 5024)->currentIndex(), 0);
    EXPECT_EQ(Child<QComboBox>(d, 5078)->currentIndex(), 10);
    EXPECT_EQ(Block(), before);
}

TEST_F(KnxSetup, FormatDialogWritesOnItsOwnOkAndKeepsTheGreyedLists)
{
    m.SetSetting(RadixExField(ExReset), 1);
    m.SetSetting(RadixExField(ExError), 3);
    m.SetSetting(RadixExField(ExData), 0);
    m.SetSetting(AckColor, 0x0F0F0F);
    struct Row {
        int list, entry;
        bool enabled;
        int shown;
    };
    // Stored radix values appear as the selected item even in a greyed list: Reset shows 1 and
    // Error 3. Fields not set above show item 4, which is also where Default puts them.
    const Row rows[] = {{5090, ExCommand, true, 4}, {5091, ExReset, false, 1}, {5093, ExData, true, 0},
                        {5094, ExBusy, false, 4},   {5088, ExAck, false, 4},   {5089, ExNack, false, 4},
                        {5100, ExError, false, 3},  {5083, ExCheckSum, true, 4}, {5087, ExNcpi, true, 4}};
    const int result = RunModal([&] { return m.RunSetupWizard(0); }, [&](QWidget& w) {
        auto& d = static_cast<CKnxSetupDialog&>(w);
        // The hook takes the place of the format dialog's own modal run, so the test can drive
        // that dialog while the setup dialog is still open beneath it.
        d.runFormat = [&](CFormatDialog& f) {
            f.show();
            EXPECT_EQ(f.windowTitle(), "Protocol Analyzer Format");
            // "Item", "Color", "Data Format" over both columns, above the first rows.
            int headings = 0;
            for (QLabel* l : f.findChildren<QLabel*>())
                if (l->text() == "Data Format") {
                    ++headings;
                    EXPECT_LT(l->y(), Child<QComboBox>(f, 5090)->y());
                    EXPECT_LT(l->y(), Child<QComboBox>(f, 5095)->y());
                }
            EXPECT_EQ(headings, 2);
            EXPECT_EQ(Child<busui::CColorButton>(f, 5021)->GetColor(), 0x0F0F0Fu);
            for (const Row& r : rows) {
                auto* list = Child<QComboBox>(f, r.list);
                EXPECT_EQ(list->isEnabled(), r.enabled) << r.list;
                EXPECT_EQ(list->currentIndex(), r.shown) << r.list;
                EXPECT_EQ(list->count(), 5) << r.list;
            }
            Child<QComboBox>(f, 5083)->setCurrentIndex(0);  // CheckSum: Binary
            Child<busui::CColorButton>(f, 5015)->SetColor(0x0C0C0C);
            f.Button(5099)->click();
            EXPECT_FALSE(f.isVisible());
        };
        // This click runs the hook above to its end before the next line cancels the setup dialog.
        d.Button(5092)->click();
        d.Button(1068)->click();  // Cancel the setup dialog
    });
    EXPECT_EQ(result, 2);
    // The setup dialog was cancelled with result 2, yet the format changes remain: the format
    // dialog writes on its own OK, independent of how its parent ends.
    EXPECT_EQ(m.Setting(RadixExField(ExCheckSum)), 0);
    EXPECT_EQ(m.Setting(CheckSumColor), 0x0C0C0C);
    EXPECT_EQ(m.Setting(RadixExField(ExReset)), 1);  // greyed, kept
    EXPECT_EQ(m.Setting(RadixExField(ExError)), 3);
    EXPECT_EQ(m.Setting(RadixExField(ExData)), 0);

    // Default then Cancel stores nothing.
    const std::vector<uint8_t> before = Block();
    // Built directly, without the setup dialog, to show that its Default changes the widgets and
    // that its Cancel leaves the block as it was.
    CFormatDialog f(m);
    f.show();
    f.Button(5098)->click();
    EXPECT_EQ(Child<QComboBox>(f, 5083)->currentIndex(), 4);
    EXPECT_EQ(Child<QComboBox>(f, 5091)->currentIndex(), 4);
    EXPECT_EQ(Child<busui::CColorButton>(f, 5015)->GetColor(), 0x868686u);
    EXPECT_EQ(Child<busui::CColorButton>(f, 5022)->GetColor(), 0x9900CCu);
    f.Button(5097)->click();
    EXPECT_EQ(Block(), before);
}
