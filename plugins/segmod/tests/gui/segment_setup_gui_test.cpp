// segmod's setup sheet on real widgets, offscreen: the lists by bus width,
// COM availability and the DP toggle, a channel in two roles, the polarity
// buttons with Cancel and OK, Default per page, the packet options, Help and
// the narrow-bus warning.
#include <gtest/gtest.h>

#include "setup_gui_steps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <memory>
#include <vector>

#include "segment_setup.h"
#include "testsignals/trace_record.h"

using namespace segmod;
using busui::testing::Child;
using busui::testing::RunModal;

namespace {

// Each test runs against the one SegmentModule instance, whose settings outlive a test, so the
// fixture resets them both before and after. SetUp redirects setup messages into a vector and
// attaches a 12-channel bus; a test that needs another width calls Attach again. Tests then either
// build the sheet directly and press its controls, or go through ShowSetupSheet with RunModal when
// the returned result matters, and compare the module's settings afterwards.
class SegmentSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this fixture, so the one it replaces is kept and put back in
        // TearDown, before the fixture and its message vector are destroyed.
        previous = busui::SetSetupMessageHandler([this](const busui::SetupMessage& s) { messages.push_back(s); });
        InstallSegmentSetup();
        m.ResetSettings();
        // The packet options are reset by a call of their own, next to the one for the settings.
        m.ListPage().Reset();
        Attach(12);
    }
    void TearDown() override
    {
        busui::SetSetupMessageHandler(previous);
        m.ResetSettings();
        m.ListPage().Reset();
        m.SyncItemColours();
    }
    // A bus of n channels numbered 30 + i, named "S<i>".
    void Attach(int n)
    {
        // Numbers start at 30 so that a channel's number differs from its position in the lists
        // and never equals the 0 stored for "NO CHANNEL". Position 7, for example, is named "S7"
        // and numbered 37.
        testsignals::SignalTrace t;
        t.length = 1000;
        t.channels.assign(static_cast<size_t>(n), {0});
        record = std::make_unique<testsignals::TraceRecord>(t);
        for (int c = 0; c < n; ++c) {
            record->Channel(c).m_nChannel = 30 + c;
            record->Channel(c).m_strName = "S" + std::to_string(c);
        }
        // The module is given the record by address, so the fixture holds it in a member to keep
        // it alive while the sheets use it.
        m.AttachBusRecord(&record->Record());
    }
    // A byte copy of the whole settings block. Comparing two copies shows a change to any setting,
    // including ones a test does not name.
    std::vector<uint8_t> Block() const { return {m.settingsBlock, m.settingsBlock + kSettingsSize}; }
    static QStringList Entries(const QComboBox* list)
    {
        QStringList out;
        for (int e = 0; e < list->count(); ++e)
            out << list->itemText(e);
        return out;
    }

    SegmentModule& m = SegmentModule::Instance();
    BusModuleInterface& i = m.Interface();
    std::unique_ptr<testsignals::TraceRecord> record;
    std::vector<busui::SetupMessage> messages;
    busui::SetupMessageHandler previous;
};

} // namespace

TEST_F(SegmentSetup, ModesByBusWidth)
{
    // Channels are dealt out in order: seven segments, then DP, then COM0, then COM1 upwards. With
    // 8 channels there is no room for both DP and COM0, so S7 goes to COM0 and DP stays off. From
    // 9 on, DP takes S7 and COM0 takes S8, which leaves n - 9 for the other COM lines: 12 gives 3
    // and 16 gives 7.
    struct Case {
        int channels;
        const char* com0;   // what the COM0 list shows
        bool com0Enabled;
        const char* dp;
        bool dpEnabled;
        int availableComs;  // COM1 .. COMk available
    };
    const Case cases[] = {
        {7, "NO CHANNEL", false, "NO CHANNEL", false, 0},
        {8, "S7", true, "NO CHANNEL", false, 0},
        {9, "S8", true, "S7", true, 0},
        {12, "S8", true, "S7", true, 3},
        {16, "S8", true, "S7", true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        // Reset before each width so that choices made for one bus cannot carry over to the next.
        m.ResetSettings();
        Attach(c.channels);
        CSEGMENTSetupSheet sheet(m);
        sheet.show();
        CSEGMENTSetupPage1& p = sheet.SetupPage();
        EXPECT_EQ(sheet.windowTitle(), "PROTOCOL ANALYZER 7-SEGMENT LED");
        EXPECT_EQ(sheet.Page(0)->Caption(), "Configuration");
        EXPECT_EQ(sheet.Page(1)->Caption(), "Packet");
        EXPECT_EQ(sheet.Button(busui::kIdDefault)->text(), "Default");
        for (int j = 0; j < kSegments; ++j)
            EXPECT_EQ(p.List(RoleSegment + j)->currentText(), QString("S%1").arg(j)) << j;
        EXPECT_EQ(p.List(RoleCom0)->currentText(), c.com0);
        EXPECT_EQ(p.List(RoleCom0)->isEnabled(), c.com0Enabled);
        EXPECT_EQ(p.Check(RoleCom0)->isEnabled(), c.channels > 7);
        EXPECT_EQ(p.List(RoleDp)->currentText(), c.dp);
        EXPECT_EQ(p.List(RoleDp)->isEnabled(), c.dpEnabled);
        EXPECT_EQ(p.Check(RoleDp)->isChecked(), c.dpEnabled);
        // COM0 has a role of its own, so k starts at 1 and COMk sits at RoleCom1 + k - 1. An
        // available line can be ticked but starts unticked, and its list stays disabled until it
        // is.
        for (int k = 1; k < kComLines; ++k) {
            const bool available = k <= c.availableComs;
            EXPECT_EQ(p.Check(RoleCom1 + k - 1)->isEnabled(), available) << k;
            EXPECT_FALSE(p.Check(RoleCom1 + k - 1)->isChecked()) << k;
            EXPECT_FALSE(p.List(RoleCom1 + k - 1)->isEnabled()) << k;
            if (!available) {
                EXPECT_EQ(p.List(RoleCom1 + k - 1)->currentText(), "NO CHANNEL") << k;
            }
        }
        // Button 1023 stands for common level 0, the default, and 1022 for level 1.
        EXPECT_TRUE(Child<QRadioButton>(p, 1023)->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(p, 1022)->isChecked());
        // The lists begin with the first channel rather than "NO CHANNEL", so a list index equals
        // the channel's position; later tests rely on this when they call setCurrentIndex.
        EXPECT_EQ(Entries(p.List(RoleSegment)).mid(0, 2), (QStringList{"S0", "S1"}));
    }
}

// Seven channels fill the segments exactly and leave nothing for DP or COM0. Both must be stored
// as channel 0 and as not used, while each segment stores its channel number, not its list index.
TEST_F(SegmentSetup, SevenChannelsStoreNoChannelAsZero)
{
    Attach(7);
    // RunModal runs the first callable, which blocks in the sheet, and hands the open sheet to the
    // second; its return value is the sheet's result.
    EXPECT_EQ(RunModal([&] { return i.ShowSetupSheet(&i); },
                       [](QWidget& w) { static_cast<CSEGMENTSetupSheet&>(w).OnOk(); }),
              busui::kIdOk);
    EXPECT_EQ(m.Setting(Com0Channel), 0);
    EXPECT_EQ(m.Setting(DpChannel), 0);
    EXPECT_EQ(m.Setting(Com0Used), 0);
    EXPECT_EQ(m.Setting(DpUsed), 0);
    for (int j = 0; j < kSegments; ++j)
        EXPECT_EQ(m.Setting(SegmentChannel + j), 30 + j);
}

// On 12 channels with DP on, COM1 to COM3 take S9 to S11 and COM4 gets nothing. Switching DP off
// frees S7, and that channel makes COM4 available.
TEST_F(SegmentSetup, DpToggleMovesTheComLineThatDependsOnIt)
{
    CSEGMENTSetupSheet sheet(m);
    sheet.show();
    CSEGMENTSetupPage1& p = sheet.SetupPage();
    QCheckBox* com4 = p.Check(RoleCom1 + 3);
    EXPECT_FALSE(com4->isEnabled());
    EXPECT_EQ(p.List(RoleCom1 + 3)->currentText(), "NO CHANNEL");
    QTest::mouseClick(p.Check(RoleDp), Qt::LeftButton);
    EXPECT_FALSE(p.List(RoleDp)->isEnabled());
    EXPECT_TRUE(com4->isEnabled());
    EXPECT_EQ(p.List(RoleCom1 + 3)->currentText(), "S7"); // the channel the DP list showed
    // Being available does not put the line in use; the tick does, and it also enables the list.
    QTest::mouseClick(com4, Qt::LeftButton);
    EXPECT_TRUE(p.List(RoleCom1 + 3)->isEnabled());
    sheet.OnOk();
    EXPECT_EQ(sheet.result(), busui::kIdOk);
    EXPECT_EQ(m.Setting(DpUsed), 0);
    EXPECT_EQ(m.Setting(ComUsed + 3), 1);
    // S7 is stored by its number, 30 + 7. Offset 3 is COM4 because these settings count from COM1.
    EXPECT_EQ(m.Setting(ComChannel + 3), 37);
    // DP on again: COM4 loses its channel and its use.
    CSEGMENTSetupSheet again(m);
    again.show();
    CSEGMENTSetupPage1& q = again.SetupPage();
    // The second sheet is built from what OK stored, so COM4 must come up ticked before DP takes
    // its channel back.
    EXPECT_TRUE(q.Check(RoleCom1 + 3)->isChecked());
    QTest::mouseClick(q.Check(RoleDp), Qt::LeftButton);
    EXPECT_EQ(q.List(RoleCom1 + 3)->currentText(), "NO CHANNEL");
    EXPECT_FALSE(q.Check(RoleCom1 + 3)->isChecked());
    EXPECT_FALSE(q.Check(RoleCom1 + 3)->isEnabled());
}

// OK must refuse a channel held by two roles: it reports the clash, leaves the sheet open and
// stores nothing. The steps end with the sheet still open, so the run gives Cancel.
TEST_F(SegmentSetup, AChannelInTwoRolesIsRefused)
{
    const std::vector<uint8_t> before = Block();
    const int result = RunModal([&] { return i.ShowSetupSheet(&i); },
                                [&](QWidget& w) {
                                    auto& sheet = static_cast<CSEGMENTSetupSheet&>(w);
                                    sheet.SetupPage().List(RoleSegment + 1)->setCurrentIndex(0); // B on A's channel
                                    sheet.OnOk();
                                    EXPECT_TRUE(sheet.isVisible());
                                    ASSERT_EQ(messages.size(), 1u);
                                    EXPECT_EQ(messages[0].caption, "segmod");
                                    EXPECT_EQ(messages[0].text,
                                              "The selected channel can't be the same, please reselect!");
                                    // a COM line in use on a segment's channel
                                    sheet.SetupPage().List(RoleSegment + 1)->setCurrentIndex(1);
                                    // B is back on S1, so the one clash left is the new one. COM1
                                    // starts unticked and has to be brought into use before index
                                    // 2 puts it on S2, the channel of the third segment.
                                    QTest::mouseClick(sheet.SetupPage().Check(RoleCom1), Qt::LeftButton);
                                    sheet.SetupPage().List(RoleCom1)->setCurrentIndex(2);
                                    sheet.OnOk();
                                    EXPECT_TRUE(sheet.isVisible());
                                    EXPECT_EQ(messages.size(), 2u);
                                });
    EXPECT_EQ(result, busui::kIdCancel);
    EXPECT_EQ(Block(), before);
}

// A polarity button rewrites the module's table at once, while the sheet is still open. Leaving by
// Cancel or the close box therefore has to undo the change, and OK has to keep it along with the
// matching level.
TEST_F(SegmentSetup, PolarityButtonsCancelAndOk)
{
    m.FillDefaultTable(0);
    const std::vector<uint8_t> before = Block();
    {
        SCOPED_TRACE("there and back gives the first table");
        CSEGMENTSetupSheet sheet(m);
        sheet.show();
        CSEGMENTSetupPage1& p = sheet.SetupPage();
        QTest::mouseClick(Child<QRadioButton>(p, 1022), Qt::LeftButton);
        EXPECT_EQ(m.Entry(0, 6), 1); // "0": G dark, now high
        QTest::mouseClick(Child<QRadioButton>(p, 1023), Qt::LeftButton);
        // The sheet is neither confirmed nor cancelled here, so the equality comes from the second
        // switch alone and not from an undo.
        EXPECT_EQ(Block(), before);
    }
    {
        SCOPED_TRACE("Cancel after one switch puts the table back");
        const int result = RunModal([&] { return i.ShowSetupSheet(&i); },
                                    [](QWidget& w) {
                                        auto& sheet = static_cast<CSEGMENTSetupSheet&>(w);
                                        QTest::mouseClick(Child<QRadioButton>(sheet.SetupPage(), 1022), Qt::LeftButton);
                                        sheet.Button(busui::kIdCancel)->click();
                                    });
        EXPECT_EQ(result, busui::kIdCancel);
        EXPECT_EQ(Block(), before);
    }
    {
        SCOPED_TRACE("the close box too");
        RunModal([&] { return i.ShowSetupSheet(&i); },
                 [](QWidget& w) {
                     QTest::mouseClick(Child<QRadioButton>(static_cast<CSEGMENTSetupSheet&>(w).SetupPage(), 1022),
                                       Qt::LeftButton);
                     // Closing the window does not press the Cancel button, so this way out needs
                     // its own check that the table is restored.
                     w.close();
                 });
        EXPECT_EQ(Block(), before);
    }
    {
        SCOPED_TRACE("OK stores the table with its level");
        const int result = RunModal([&] { return i.ShowSetupSheet(&i); },
                                    [](QWidget& w) {
                                        auto& sheet = static_cast<CSEGMENTSetupSheet&>(w);
                                        QTest::mouseClick(Child<QRadioButton>(sheet.SetupPage(), 1022), Qt::LeftButton);
                                        sheet.OnOk();
                                    });
        EXPECT_EQ(result, busui::kIdOk);
        EXPECT_EQ(m.Setting(CommonLevel), 1);
        // Segment j is bit 6 - j of the default code, so the first segment is bit 6 and G is bit
        // 0. At level 1 an entry is the inverse of its bit: for "0" the G bit is 0, which gives 1
        // - 0 = 1.
        for (int c = 0; c < kCharacters; ++c)
            for (int j = 0; j < kSegments; ++j)
                EXPECT_EQ(m.Entry(c, j), 1 - ((kDefaultCodes[c] >> (6 - j)) & 1)) << c << " " << j;
    }
}

TEST_F(SegmentSetup, DefaultResetsTheActivePageOnly)
{
    // Values away from the defaults go in on both pages before the sheet is built, since its
    // controls take their state from the module. The table and its level are set as a pair so that
    // they agree.
    m.SetSetting(Colour + 3, 0x123456);
    m.FillDefaultTable(1);
    m.SetSetting(CommonLevel, 1);
    m.ListPage().ColourOf(0) = 0x010203;
    m.ListPage().ShownOf(1) = 0;
    CSEGMENTSetupSheet sheet(m);
    sheet.show();
    CSEGMENTSetupPage1& p = sheet.SetupPage();
    EXPECT_TRUE(Child<QRadioButton>(p, 1022)->isChecked());
    EXPECT_EQ(Child<busui::CColorButton>(p, 1029)->GetColor(), 0x123456u);
    // An edit not yet confirmed; it must survive a Default pressed on the other page.
    p.List(RoleSegment)->setCurrentIndex(5);
    sheet.SetActivePage(1);
    QWidget& packet = *sheet.Page(1);
    EXPECT_EQ(Child<busui::CColorButton>(packet, 1046)->GetColor(), 0x010203u);
    EXPECT_FALSE(Child<QCheckBox>(packet, 1017)->isChecked());
    sheet.Button(busui::kIdDefault)->click();
    EXPECT_EQ(Child<busui::CColorButton>(packet, 1046)->GetColor(), 0x33CC33u);
    EXPECT_EQ(Child<busui::CColorButton>(packet, 1018)->GetColor(), 0xFF0505u);
    EXPECT_TRUE(Child<QCheckBox>(packet, 1017)->isChecked());
    EXPECT_EQ(p.List(RoleSegment)->currentText(), "S5"); // the setup page untouched
    // The table still holds level 1, so Default on the packet page did not touch the polarity
    // either.
    EXPECT_EQ(m.Entry(0, 6), 1);
    sheet.SetActivePage(0);
    sheet.Button(busui::kIdDefault)->click();
    EXPECT_EQ(p.List(RoleSegment)->currentText(), "S0");
    EXPECT_EQ(Child<busui::CColorButton>(p, 1029)->GetColor(), kDefaultColours[3]);
    EXPECT_TRUE(Child<QRadioButton>(p, 1023)->isChecked());
    EXPECT_EQ(m.Entry(0, 6), 0); // the table of level 0 at once
    sheet.OnOk();
    EXPECT_EQ(m.Setting(CommonLevel), 0);
    EXPECT_EQ(m.Setting(Colour + 3), kDefaultColours[3]);
    // These are the packet defaults set by the first Default, so the second one and the OK have
    // kept them.
    EXPECT_EQ(m.ListPage().ColourOf(0), 0x33CC33u);
    EXPECT_EQ(m.ListPage().ShownOf(1), 1);
}

// Follows edits on both pages through OK to what the module's interface reports to its callers.
// The colour has three different bytes, so a swapped channel order would show.
TEST_F(SegmentSetup, OkPublishesColoursAndPacketOptions)
{
    const int result = RunModal([&] { return i.ShowSetupSheet(&i); },
                                [](QWidget& w) {
                                    auto& sheet = static_cast<CSEGMENTSetupSheet&>(w);
                                    Child<busui::CColorButton>(sheet.SetupPage(), 1090)->SetColor(0x0A0B0C);
                                    sheet.SetActivePage(1);
                                    Child<QCheckBox>(*sheet.Page(1), 1044)->click();
                                    sheet.OnOk();
                                });
    EXPECT_EQ(result, busui::kIdOk);
    int32_t kind = 0, colour = 0, bits = 0;
    char name[260];
    i.GetPacketItem(31, &kind, &colour, name, &bits); // "A."
    EXPECT_EQ(colour, 0x0A0B0C);
    EXPECT_FALSE(BusIsTrue(i.IsPacketItemShown(5305)));
    // A second item stays shown, which proves that the click hid one item and not the whole packet
    // list.
    EXPECT_TRUE(BusIsTrue(i.IsPacketItemShown(3000)));
}

TEST_F(SegmentSetup, HelpAndTheNarrowBusWarning)
{
    // The folder is looked up from the address of a function in the module, so the expected help
    // path follows wherever the module was built.
    const std::string folder = busui::ModuleFolder(reinterpret_cast<const void*>(&RunSegmentSetupSheet));
    EXPECT_EQ(SegmentHelpPath(m), busui::HelpFilePath(folder, 0, "segmodModule.chm"));
    {
        CSEGMENTSetupSheet sheet(m);
        sheet.Button(busui::kIdHelp)->click();
        ASSERT_EQ(messages.size(), 1u); // no help page is shipped
        EXPECT_NE(messages[0].text.find("segmodModule"), std::string::npos) << messages[0].text;
    }
    // Cleared so that the count below covers the warning alone and not the help message.
    messages.clear();
    Attach(6);
    const std::vector<uint8_t> before = Block();
    // Six channels cannot cover seven segments, so the call warns and returns Cancel without
    // opening a sheet. That is why it is called directly, without RunModal to drive it.
    EXPECT_EQ(i.ShowSetupSheet(&i), busui::kIdCancel);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "segmod");
    EXPECT_EQ(messages[0].text, "The subitem of the protocol analyzer must be more than six !");
    EXPECT_EQ(Block(), before);
}
