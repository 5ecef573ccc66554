// The built-in I2C, SPI and UART settings dialogs on a document with hand-made rows: the
// lists they offer, the checks of OK and Start, what OK writes and what Cancel keeps.
#include "color_button.h"
#include "setting_edits.h"
#include "setup_fixture.h"
#include "special_bus_dlgs.h"
#include "special_bus_logic.h"
#include "view_item.h"
#include "warning_dialogs.h"

#include "platform/number_typing.h"
#include "platform/profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstring>

using namespace setup_test;

namespace {

// Compared word for word with the recorded message boxes, so a change of wording in the dialogs
// has to be repeated here.
constexpr const char* kSclSame = "SCL channel can't be the same as SDA channel";
constexpr const char* kNameEmpty = "Name can't be established as the empty";

// Describes one row for SetRows. The name is a borrowed pointer, so the text must live until
// SetRows has built its items from it.
struct RowSpec {
    const char* name;
    int channel;
    bool bus = false;
    bool shown = true;
};

// Gives the tests short ways to fill the document, to answer nested dialogs and to reach the three
// bus records. The dialogs load from and write to the same m_doc, so each test sets up its rows
// before it calls SetDocument.
class SpecialBusTest : public SetupFixture {
protected:
    // Replaces all rows of the document in the order given, which is also the order in which the
    // dialogs list them. A failed ASSERT_TRUE in here only leaves this helper: the test that
    // called it goes on with fewer rows.
    void SetRows(const std::vector<RowSpec>& rows)
    {
        // The insert positions below count from 0, so rows left from an earlier call have to go
        // first.
        m_doc->DeleteAllViewItems();
        int i = 0;
        for (const RowSpec& r : rows) {
            auto row = std::make_unique<CViewItem>(r.name);
            row->SetChannel(r.channel);
            row->SetIsBus(r.bus ? 1 : 0);
            row->SetShown(r.shown ? 1 : 0);
            ASSERT_TRUE(m_doc->InsertViewItemNoUpdate(i++, std::move(row)));
        }
    }
    // Type 0 switches compression off. Another value switches it on and also selects the type, so
    // the flag and the type can't disagree.
    void SetCompression(int type)
    {
        m_doc->GetParam().SetCompression(type != 0);
        m_doc->GetParam().SetCompressionType(static_cast<uint16_t>(type));
    }
    static QStringList Items(QComboBox* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
    // Answers every dialog run from inside the one under test.
    template <class Dlg>
    void Answer(std::function<void(Dlg&)> act)
    {
        // The runner is called long after Answer has returned, so it holds its own copy of act.
        // What act itself captures by reference must still be alive when the nested dialog runs.
        SetModalRunner([act](QDialog& d) {
            // A dialog of another type is not touched and gives back the result it already has.
            if (auto* dlg = dynamic_cast<Dlg*>(&d))
                act(*dlg);
            // Only the stored result is returned, so act has to call accept() or reject() itself
            // to end the dialog the way the test wants.
            return d.result();
        });
    }
    // These three return references into the live document, not copies. A write before SetDocument
    // is what the dialog loads, and a read after accept() shows what OK stored.
    IicSettings& Iic() { return m_doc->GetParam().GetIicSettings(); }
    CSpiParameter& Spi() { return m_doc->GetParam().GetSpiParameter(); }
    UartSettings& Uart() { return m_doc->GetParam().GetUartSettings(); }
};

// Makes rows CH0, CH1 and so on, each on the channel of its own number.
std::vector<RowSpec> ChannelRows(int count)
{
    // RowSpec keeps only pointers, so the names need storage that outlives this call. The next
    // call clears it, which makes earlier results unusable: pass the rows to SetRows at once.
    static std::vector<std::string> names;
    names.clear();
    for (int c = 0; c < count; ++c)
        names.push_back("CH" + std::to_string(c));
    // A second loop is needed because names may move its strings while it grows, and a c_str()
    // taken too early would then point to freed or moved text.
    std::vector<RowSpec> rows;
    for (int c = 0; c < count; ++c)
        rows.push_back({names[static_cast<size_t>(c)].c_str(), c});
    return rows;
}

// ------------------------------------------------------------------ I2C

TEST_F(SpecialBusTest, IicListsFollowTheRowsAndTheCompression)
{
    // One row can't supply two different lines, so both lists are disabled.
    SetRows({{"Only", 4}});
    {
        CIicSetupDlg dlg;
        ASSERT_TRUE(dlg.SetDocument(m_doc.get()));
        EXPECT_FALSE(dlg.m_sdaList->isEnabled());
        EXPECT_FALSE(dlg.m_sclList->isEnabled());
        dlg.accept(); // no channel check without usable channels
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(Boxes().empty());
    }
    SetRows(ChannelRows(32));
    // Compression type 2 leaves channels 0 to 15, so 16 of the 32 rows are offered and the last is
    // CH15.
    SetCompression(2);
    CIicSetupDlg dlg;
    ASSERT_TRUE(dlg.SetDocument(m_doc.get()));
    EXPECT_EQ(dlg.m_sdaList->count(), 16);
    EXPECT_EQ(dlg.m_sdaList->itemText(15), "CH15");
    // The two lists start on different entries, so an untouched dialog does not fail the check for
    // equal channels.
    EXPECT_EQ(dlg.m_sdaList->currentText(), "CH0");
    EXPECT_EQ(dlg.m_sclList->currentText(), "CH1");
    EXPECT_FALSE(dlg.SetDocument(nullptr));
}

TEST_F(SpecialBusTest, IicSameChannelWarnsAndOkRefusesIt)
{
    // Two rows share the name SDA, on channels 3 and 7, to show which of them a name leads to.
    SetRows({{"SDA", 3}, {"SCL", 5}, {"SDA", 7}});
    // A copy from before the dialog opens, for the byte comparison after the refused OK.
    const IicSettings before = Iic();
    CIicSetupDlg dlg;
    dlg.SetDocument(m_doc.get());
    dlg.m_sclList->setCurrentIndex(0);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the signal is sent by hand to reach the warning.
    emit dlg.m_sclList->activated(0);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kSclSame});
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // One box came from the choice in the list and one from OK, which runs the check again.
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(std::memcmp(&before, &Iic(), sizeof before), 0);

    dlg.m_sclList->setCurrentIndex(1);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetSdaChannel(), 3); // the first row of that name
    EXPECT_EQ(dlg.GetSclChannel(), 5);
}

TEST_F(SpecialBusTest, IicDefaultThenOkWritesTheDefaults)
{
    SetRows(ChannelRows(4));
    // These values differ from the defaults checked below, so the test fails if Default or OK
    // leaves one of them in place.
    Iic().m_crStart = 1;
    Iic().m_crStop = 2;
    std::strcpy(Iic().m_szBusName, "MINE");
    Iic().m_nTextBase = 3;
    CIicSetupDlg dlg;
    dlg.SetDocument(m_doc.get());
    EXPECT_EQ(dlg.m_busName->text(), "MINE");
    // The stored base is not the button's index: value 3 checks button 0.
    EXPECT_TRUE(dlg.m_base[0]->isChecked()); // Bin
    QTest::mouseClick(dlg.m_default, Qt::LeftButton);
    // OK has no member in the dialog and is found by its object name "1". Renaming the button
    // would make findChild return null.
    QTest::mouseClick(dlg.findChild<QPushButton*>("1"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // A freshly built record supplies the expected colours, so the test follows along if the
    // defaults change.
    const IicSettings d;
    EXPECT_EQ(Iic().m_crStart, d.m_crStart);
    EXPECT_EQ(Iic().m_crData, d.m_crData);
    EXPECT_EQ(Iic().m_crRead, d.m_crRead);
    EXPECT_EQ(Iic().m_crWrite, d.m_crWrite);
    EXPECT_EQ(Iic().m_crAck, d.m_crAck);
    EXPECT_EQ(Iic().m_crStop, d.m_crStop);
    EXPECT_STREQ(Iic().m_szBusName, "IIC BUS");
    EXPECT_EQ(Iic().m_nTextBase, 1);
}

TEST_F(SpecialBusTest, IicStartLocksTheSettingsAndCancelRestoresTheRunningFlag)
{
    SetRows(ChannelRows(4));
    CIicSetupDlg dlg;
    dlg.SetDocument(m_doc.get());
    EXPECT_FALSE(dlg.m_stop->isEnabled());
    QTest::mouseClick(dlg.m_start, Qt::LeftButton);
    EXPECT_EQ(dlg.GetRunning(), 1);
    // A sample from each group of controls that a running decoder must not have changed under it,
    // including one of the colour buttons and one of the base buttons.
    const std::vector<QWidget*> locked = {dlg.m_default, dlg.m_customize, dlg.m_start, dlg.m_busName,
                                          dlg.m_sdaList, dlg.m_colors[0], dlg.m_base[2]};
    for (QWidget* w : locked)
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(dlg.m_stop->isEnabled());
    // Start has already set the flag to 1, so Cancel must put back the 0 from when the dialog was
    // opened.
    dlg.reject();
    EXPECT_EQ(dlg.GetRunning(), 0);
}

TEST_F(SpecialBusTest, IicEmptyBusNameIsRefusedAndNothingIsWritten)
{
    SetRows(ChannelRows(4));
    CIicSetupDlg dlg;
    dlg.SetDocument(m_doc.get());
    // A valid change made next to the bad name. If OK wrote field by field before checking, the
    // base would no longer be 1 below.
    dlg.m_base[0]->click();
    dlg.m_busName->setText("");
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kNameEmpty});
    EXPECT_EQ(Iic().m_nTextBase, 1);
    EXPECT_STREQ(Iic().m_szBusName, "IIC BUS");
}

TEST_F(SpecialBusTest, IicCustomizeTextsDefaultAndItsOwnRefusal)
{
    // Each level differs from what the dialog's default button sets, so both texts must turn
    // round: a read level of 0 shows as Read Low and Write High, an ack level of 1 as Ack High and
    // NoAck Low.
    Iic().m_nReadBitLevel = 0;
    Iic().m_nAckLevel = 1;
    Iic().m_nRwBitActive = 0;
    CIicCustomizeDlg dlg;
    ASSERT_TRUE(dlg.SetDocument(m_doc.get()));
    EXPECT_EQ(dlg.m_readText->text(), "Read Bit = Low\nWrite Bit = High");
    EXPECT_EQ(dlg.m_ackText->text(), "Ack Bit = High\nNoAck Bit = Low");
    // With the read/write bit inactive its level can't be chosen.
    EXPECT_FALSE(dlg.m_readHigh->isEnabled());
    // This button, found by its object name, puts the defaults into the controls only. The
    // document still has m_nRwBitActive at 0 until accept() succeeds.
    QTest::mouseClick(dlg.findChild<QPushButton*>("1091"), Qt::LeftButton);
    EXPECT_EQ(dlg.m_readText->text(), "Read Bit = High\nWrite Bit = Low");
    EXPECT_EQ(dlg.m_ackText->text(), "Ack Bit = Low\nNoAck Bit = High");
    EXPECT_TRUE(dlg.m_readHigh->isEnabled() && dlg.m_readHigh->isChecked());
    EXPECT_EQ(dlg.m_addressName->text(), "ADDRESS");
    EXPECT_EQ(dlg.m_dataBits->text(), "8");

    // An emptied data name: nothing is written (the address width neither), the dialog stays.
    dlg.m_addressBits->setText("10");
    dlg.m_dataName->setText("");
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kNameEmpty});
    // The width 10 was valid but is held back with the rest, so the document keeps 7: the names
    // are checked before the first write.
    EXPECT_EQ(Iic().m_nAddressWidth, 7);
    EXPECT_EQ(Iic().m_nRwBitActive, 0);

    // The same dialog is used again after the refusal. Its other edits are still there, so the
    // width 10 and the active bit set by the default button are stored together with the new name.
    dlg.m_dataName->setText("PAYLOAD");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Iic().m_nAddressWidth, 10);
    EXPECT_EQ(Iic().m_nRwBitActive, 1);
    EXPECT_STREQ(Iic().m_szDataName, "PAYLOAD");
}

TEST_F(SpecialBusTest, IicCustomizeReachesTheDocumentOnlyWithTheOuterOk)
{
    SetRows(ChannelRows(4));
    // Has to be installed before the click on Customize, because the nested dialog runs and ends
    // inside that click.
    Answer<CIicCustomizeDlg>([](CIicCustomizeDlg& c) {
        c.m_dataBits->setText("12");
        c.accept();
    });
    {
        CIicSetupDlg dlg;
        dlg.SetDocument(m_doc.get());
        QTest::mouseClick(dlg.m_customize, Qt::LeftButton);
        // The inner OK reaches only the outer dialog's working copy. The outer Cancel drops that
        // copy, so the document still has 8.
        EXPECT_EQ(dlg.Working().m_nDataWidth, 12);
        dlg.reject();
        EXPECT_EQ(Iic().m_nDataWidth, 8);
    }
    // A new dialog loads the document's 8 again, so the 12 found at the end comes from this second
    // round alone.
    CIicSetupDlg dlg;
    dlg.SetDocument(m_doc.get());
    QTest::mouseClick(dlg.m_customize, Qt::LeftButton);
    dlg.accept();
    EXPECT_EQ(Iic().m_nDataWidth, 12);
}

// ------------------------------------------------------------------ SPI

TEST_F(SpecialBusTest, SpiListsEntriesAndTheirFirstMatch)
{
    // The bus row and the hidden row are left out. In a label the letter is the channel divided by
    // 8 and the digit is the remainder: 9 gives B1, 17 gives C1 and 31 gives D7.
    SetRows({{"CLK2", 0}, {"CLK", 9}, {"Sel", 17}, {"Bus", -1, true}, {"Hidden", 2, false, false}, {"Dout", 31}});
    // Lower case on purpose: the search for the stored name ignores case.
    Spi().m_strSckName = "clk";
    Spi().m_strSsName = "none";
    CSpiSetupDlg dlg;
    ASSERT_TRUE(dlg.SetDocument(m_doc.get()));
    EXPECT_EQ(Items(dlg.m_sck), (QStringList{"CLK2[A0]", "CLK[B1]", "Sel[C1]", "Dout[D7]"}));
    EXPECT_EQ(dlg.m_sck->currentIndex(), 0); // "CLK2" begins with the stored name, and comes first
    EXPECT_EQ(dlg.m_ss->currentIndex(), 1);  // no match: entry 1
    EXPECT_EQ(dlg.m_mosi->currentIndex(), 2);
    EXPECT_EQ(dlg.m_miso->currentIndex(), 3);

    // Channels 17 and 31 drop out under type 2, so two entries remain and there is no fourth one
    // for MISO to fall back on.
    SetCompression(2);
    CSpiSetupDlg small;
    small.SetDocument(m_doc.get());
    EXPECT_EQ(Items(small.m_sck), (QStringList{"CLK2[A0]", "CLK[B1]"}));
    EXPECT_EQ(small.m_miso->currentIndex(), 0); // shorter than four entries
}

TEST_F(SpecialBusTest, SpiOkWritesTheRowsAndNeedsADataLine)
{
    // Four rows in list order fill SCK, SS, MOSI and MISO in turn, which gives channels 4, 5, 6
    // and 7 below without a choice in any list.
    SetRows({{"SCK", 4}, {"SS", 5}, {"MO", 6}, {"MI", 7}});
    CSpiSetupDlg dlg;
    dlg.SetDocument(m_doc.get());
    dlg.m_mosiActive->click();
    dlg.m_misoActive->click();
    EXPECT_FALSE(dlg.m_mosi->isEnabled());
    // Start and OK both refuse when neither data line is active, hence two equal boxes.
    QTest::mouseClick(dlg.m_start, Qt::LeftButton);
    dlg.accept();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kNoDataLineActive, kNoDataLineActive}));
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Spi().m_nSckChannel, 0);

    // One active data line is enough.
    dlg.m_misoActive->click();
    dlg.m_follow->setCurrentIndex(1);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Spi().m_nSckChannel, 4);
    EXPECT_EQ(Spi().m_strSckName, "SCK");
    EXPECT_EQ(Spi().m_nSsChannel, 5);
    // MOSI is inactive here, yet its channel is still written.
    EXPECT_EQ(Spi().m_Mosi.m_wChannel, 6);
    EXPECT_EQ(Spi().m_Miso.m_wChannel, 7);
    EXPECT_EQ(Spi().m_Miso.m_strName, "MI");
    EXPECT_EQ(Spi().m_Mosi.m_nActive, 0);
    EXPECT_EQ(Spi().m_Miso.m_nActive, 1);
    EXPECT_EQ(Spi().m_wBitOrder, 1);
    // The record points to the document's own row object and not to a copy of it.
    EXPECT_EQ(Spi().m_pSckRow, m_doc->GetViewItem(0));
}

TEST_F(SpecialBusTest, SpiIdleTimeCheck)
{
    struct Case {
        double f;
        const char* typed;
        const char* unit;
        bool exact;
        const char* value;
        const char* correctedUnit;
    };
    const Case cases[] = {
        {100e6, "10", "ns", true, "10", "ns"},
        {100e6, "20", "ns", true, "20", "ns"},
        {100e6, "15", "ns", false, "10", "ns"},      // 1.5 periods: cut to 1
        {100e6, "0.5", "ns", false, "10", "ns"},     // below one period
        {100e6, "1", "ms", false, "655.35", "us"},   // above 65535 periods
        {1e6, "3", "us", true, "3", "us"},
        {1e6, "2.5", "us", false, "2", "us"},
        {1e6, "0.004", "s", false, "4", "ms"},       // the same time, shown in another unit
        // The texts the dialog writes for a count, a fraction of a period below it (401 and
        // 49151 periods), are that count.
        {400e3, "1.002", "ms", true, "1.002", "ms"},
        {150e6, "327.673", "us", true, "327.673", "us"},
        {400e3, "1.0021", "ms", false, "1", "ms"},   // a time between two counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + c.unit);
        const special_bus::IdleCheck r = special_bus::CheckIdleTime(c.typed, c.unit, c.f);
        EXPECT_EQ(r.exact, c.exact);
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.unit, c.correctedUnit);
    }
}

TEST_F(SpecialBusTest, SpiCustomizeCorrectsTheIdleTimeAndStoresTheSilenceBox)
{
    // This dialog works on a record handed to it and gives its answer through Result(), so the
    // test needs no rows.
    CSpiParameter record = Spi();
    // Without an SS line the idle time is needed, so the dialog checks it.
    record.m_nSsActive = 0;
    // Two periods at 100 MHz, a value that needs no correction.
    record.m_dIdleTime = 20e-9;
    int warnings = 0;
    Answer<CWarningDlg>([&](CWarningDlg& w) {
        ++warnings;
        EXPECT_EQ(w.Text(), "Perfect value is:10ns");
        w.SilenceBox()->setChecked(true);
        w.accept();
    });
    CSpiCustomizeDlg dlg(record, 1, 100e6);
    EXPECT_EQ(dlg.m_idleTime->text(), "20");
    EXPECT_EQ(dlg.m_idleUnit->text(), "ns");
    EXPECT_EQ(dlg.m_minText->text(), "Min : 10ns");
    EXPECT_EQ(dlg.m_maxText->text(), "Max : 655.35us");
    EXPECT_FALSE(dlg.m_levelHigh->isEnabled());
    dlg.m_idleTime->setText("15");
    // QLineEdit does not emit textEdited for setText, so the signal is sent by hand to make the
    // change count as typed.
    emit dlg.m_idleTime->textEdited("15");
    dlg.accept();
    // After a correction the dialog stays open with the new value in the field, and it takes a
    // second OK to accept it.
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(dlg.m_idleTime->text(), "10");
    // The ticked box is kept in the profile, outside the dialog, and the next wrong value below
    // looks there.
    EXPECT_EQ(plat::CProfile::Default()->GetInt("WARNING", "MESSAGESPI", 0), 1);

    // Silenced now: a second wrong value is corrected without the warning.
    dlg.m_idleTime->setText("25");
    emit dlg.m_idleTime->textEdited("25");
    dlg.accept();
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(dlg.m_idleTime->text(), "20");
    // The corrected 20 is exactly two periods, so this OK passes.
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dlg.Result().m_dIdleTime, 20e-9);
}

TEST_F(SpecialBusTest, SpiCustomizeWithAnExternalClock)
{
    CSpiParameter record = Spi();
    record.m_nSsActive = 0;
    // Mode 2 is the external clock. The frequency passed with it is not used for limits: no
    // maximum is shown.
    CSpiCustomizeDlg dlg(record, 2, 100e6);
    EXPECT_EQ(dlg.m_minText->text(), "Only use interal sample clock can use.");
    EXPECT_TRUE(dlg.m_maxText->text().isEmpty());
    dlg.accept();
    // No SS line means an idle time is required, and with this clock there is none to be had.
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // With a real SS line the idle time is not needed.
    record.m_nSsActive = 1;
    CSpiCustomizeDlg withSs(record, 2, 100e6);
    withSs.m_mosiName->setText("OUT");
    withSs.accept();
    EXPECT_EQ(withSs.result(), QDialog::Accepted);
    EXPECT_EQ(withSs.Result().m_strMosiName, "OUT");
}

TEST_F(SpecialBusTest, SpiCustomizeReachesTheDocumentOnlyWithTheOuterOk)
{
    SetRows(ChannelRows(4));
    Answer<CSpiCustomizeDlg>([](CSpiCustomizeDlg& c) {
        c.m_mosiName->setText("OUT");
        // click() does nothing on a disabled button, so this relies on SS being active in the
        // record the dialog was given.
        c.m_levelHigh->click();
        c.accept();
    });
    {
        CSpiSetupDlg dlg;
        dlg.SetDocument(m_doc.get());
        QTest::mouseClick(dlg.m_customize, Qt::LeftButton);
        // The outer dialog holds the customized record apart from the document, where the name and
        // the level are still the old ones after Cancel.
        EXPECT_EQ(dlg.Customized().m_strMosiName, "OUT");
        dlg.reject();
        EXPECT_EQ(Spi().m_strMosiName, "MOSI BUS");
        EXPECT_EQ(Spi().m_nSsLevel, 0);
    }
    CSpiSetupDlg dlg;
    dlg.SetDocument(m_doc.get());
    QTest::mouseClick(dlg.m_customize, Qt::LeftButton);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Spi().m_strMosiName, "OUT");
    EXPECT_EQ(Spi().m_nSsLevel, 1);
}

// ------------------------------------------------------------------ UART

TEST_F(SpecialBusTest, UartOkChecksTheLineSettings)
{
    SetRows(ChannelRows(4));
    m_doc->GetParam().SetClockMode(1);
    m_doc->GetParam().SetInternalFrequency(1000000);
    struct Case {
        const char* baud;
        const char* point;
        bool accepted;
        std::vector<std::string> boxes;
        const char* baudAfter;
        const char* pointAfter;
        bool baudWorded = false;  // the field says its rate was put back (no box: the dialog's rule)
    };
    const Case cases[] = {
        {"1000000", "70%", true, {}, "1000000", "70%"},
        {"1000001", "70%", false, {kBaudTooHigh}, "1000001", "70%"},
        {"9600", "50%", true, {}, "9600", "50%"},
        {"9600", "90%", true, {}, "9600", "90%"},
        {"9600", "49%", false, {kSampleRateRange}, "9600", "70%"},
        {"9600", "91%", false, {kSampleRateRange}, "9600", "70%"},
        {"0", "70%", false, {}, "9600", "70%", true},
        {"10000001", "70%", false, {}, "9600", "70%", true},
        {"12,5", "70%", false, {}, "9600", "70%", true},  // a pasted text is never read as 12 or 125
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.baud) + " " + c.point);
        m_boxes.clear();
        Uart().m_nBaudRate = 4800;
        CUartSetupDlg dlg;
        dlg.SetDocument(m_doc.get());
        dlg.m_baud->setEditText(c.baud);
        dlg.m_point->setEditText(c.point);
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(dlg.m_baud->currentText(), c.baudAfter);
        EXPECT_EQ(dlg.m_point->currentText(), c.pointAfter);
        const QString word = plat::FieldBalloonText(dlg.m_baud->lineEdit());
        if (c.baudWorded)
            EXPECT_EQ(word.toStdString(), "Enter a value from 1 to 10000000. The field holds 9600.");
        else
            EXPECT_TRUE(word.isEmpty()) << word.toStdString();
        plat::HideFieldBalloon(dlg.m_baud->lineEdit());
        if (c.accepted)
            EXPECT_EQ(Uart().m_nBaudRate, std::stoi(c.baud));
        else
            EXPECT_EQ(Uart().m_nBaudRate, 4800);
    }
}

TEST_F(SpecialBusTest, UartChannelsFromTheRows)
{
    // Two rows of one name: the first one's channel.
    SetRows({{"A", 2}, {"B", 5}, {"A", 9}});
    // Channel 9 belongs to the second row named A. OK looks the channel up by name and finds the
    // first A, so 2 is stored in its place.
    Uart().m_nTxChannel = 9;
    Uart().m_nRxChannel = 5;
    {
        CUartSetupDlg dlg;
        dlg.SetDocument(m_doc.get());
        EXPECT_EQ(Items(dlg.m_txList), (QStringList{"A", "B", "A"}));
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(Uart().m_nTxChannel, 2);
        EXPECT_EQ(Uart().m_nRxChannel, 5);
    }
    // Rows only on channels 24 and above with compression type 1: empty lists, and the
    // channels stay as they were.
    SetRows({{"High", 25}, {"Higher", 30}});
    SetCompression(1);
    {
        CUartSetupDlg dlg;
        dlg.SetDocument(m_doc.get());
        EXPECT_EQ(dlg.m_txList->count(), 0);
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // Still the values stored by the block before, which must therefore run first.
        EXPECT_EQ(Uart().m_nTxChannel, 2);
        EXPECT_EQ(Uart().m_nRxChannel, 5);
    }
    // An old project without an Rx entry: Rx becomes inactive.
    SetCompression(0);
    SetRows({{"One", 0}, {"Two", 1}});
    // Neither row is on channel 7, so the stored Rx channel has no entry to select.
    Uart().m_nRxChannel = 7;
    // The version has to be set before SetDocument, which decides from it that the missing Rx
    // entry switches Rx off. The list still shows entry 1, but disabled.
    m_doc->SetFileVersion(20200);
    CUartSetupDlg dlg;
    dlg.SetDocument(m_doc.get());
    EXPECT_FALSE(dlg.m_rxActive->isChecked());
    EXPECT_EQ(dlg.m_rxList->currentIndex(), 1);
    EXPECT_FALSE(dlg.m_rxList->isEnabled());
}

TEST_F(SpecialBusTest, UartStartDefaultAndCancel)
{
    SetRows({{"Solo", 3}});
    Uart().m_crStart = 1;
    std::strcpy(Uart().m_szTxName, "MY TX");
    // Taken after the two changes above, so the comparisons below prove that the document keeps
    // these values and not the defaults.
    const UartSettings before = Uart();
    CUartSetupDlg dlg;
    dlg.SetDocument(m_doc.get());
    EXPECT_EQ(dlg.m_txName->text(), "MY TX");
    dlg.m_txActive->click();
    dlg.m_rxActive->click();
    // Neither line is active after the two clicks, so Start shows a box and does not set the
    // running flag.
    QTest::mouseClick(dlg.m_start, Qt::LeftButton);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kNoUartBusActive});
    EXPECT_EQ(dlg.GetRunning(), 0);

    QTest::mouseClick(dlg.m_default, Qt::LeftButton);
    EXPECT_EQ(dlg.m_txName->text(), "Tx BUS");
    EXPECT_TRUE(dlg.m_txActive->isChecked());
    EXPECT_FALSE(dlg.m_rxActive->isChecked()); // one entry only
    EXPECT_EQ(dlg.m_baud->currentText(), "9600");
    EXPECT_EQ(dlg.m_point->currentText(), "70%");
    // Only the dialog's button has the default colour. The record still has 1 until OK.
    EXPECT_EQ(dlg.m_colors[0]->GetColor(), UartSettings().m_crStart);
    EXPECT_EQ(std::memcmp(&before, &Uart(), sizeof before), 0); // nothing until OK

    // Default has switched Tx on again, so the same Start now succeeds. Cancel afterwards clears
    // the flag and leaves the record as it was.
    QTest::mouseClick(dlg.m_start, Qt::LeftButton);
    EXPECT_EQ(dlg.GetRunning(), 1);
    EXPECT_FALSE(dlg.m_baud->isEnabled());
    EXPECT_TRUE(dlg.m_stop->isEnabled());
    dlg.reject();
    EXPECT_EQ(dlg.GetRunning(), 0);
    EXPECT_EQ(std::memcmp(&before, &Uart(), sizeof before), 0);
}

// ------------------------------------------------------------------ edits

TEST_F(SpecialBusTest, NameAndBitCountEditsPutBackRefusedInput)
{
    // Declared before the edits so that it is destroyed after them. In the other order it would
    // delete children that live on the stack.
    QWidget host;
    CNameEdit name(&host);
    name.SetText("BUS");
    // With everything selected a single Backspace empties the field, which is the input the edit
    // has to undo.
    name.selectAll();
    QTest::keyClick(&name, Qt::Key_Backspace);
    EXPECT_EQ(name.text(), "BUS");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The name can't empty!"});

    struct Case { const char* start; const char* keys; const char* after; bool warned; };
    // Out of range input is moved to the nearest limit with a warning: 29 becomes 28 and 0 becomes
    // 1. A letter is dropped without one, and deleting a digit is fine while a valid number
    // remains.
    const Case cases[] = {
        {"1", "2", "12", false},
        {"2", "9", "28", true},
        {"", "0", "1", true},
        {"2", "x", "2", false},
        {"28", "\b", "2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "+" + c.keys);
        // Boxes from the case before would otherwise count as a warning of this one.
        m_boxes.clear();
        CBitCountEdit bits(&host);
        bits.setText(c.start);
        bits.setCursorPosition(static_cast<int>(std::strlen(c.start)));
        // Keys are sent one at a time, as a user would type them. The character \b stands for the
        // Backspace key, which needs keyClick with a key code.
        for (const char* k = c.keys; *k; ++k) {
            if (*k == '\b')
                QTest::keyClick(&bits, Qt::Key_Backspace);
            else
                QTest::keyClicks(&bits, QString(QChar(*k)));
        }
        EXPECT_EQ(bits.text(), c.after);
        EXPECT_EQ(!Boxes().empty(), c.warned);
    }
}

// Every number field of the three dialogs typed into key by key: a decimal mark is refused where
// it is typed with the number-only balloon and the text kept, so "12,5" is never 125 or 12
// without a word; a digit that would pass a list's largest value is refused with its range.
TEST_F(SpecialBusTest, NumberFieldsRefuseADecimalMarkAndTooLargeANumberWhereTheyAreTyped)
{
    SetRows(ChannelRows(4));
    CUartSetupDlg uart;
    uart.SetDocument(m_doc.get());
    CIicCustomizeDlg iic;
    ASSERT_TRUE(iic.SetDocument(m_doc.get()));
    struct Case {
        const char* name;
        QLineEdit* field;
        const char* typed;
        const char* after;
        const char* word;  // the balloon at the last key refused
    };
    const Case cases[] = {
        {"baud 12,5", uart.m_baud->lineEdit(), "12,5", "125", "Only a number can be typed here."},
        {"baud 2.8", uart.m_baud->lineEdit(), "2.8", "28", "Only a number can be typed here."},
        {"baud above the range", uart.m_baud->lineEdit(), "99999999", "9999999",
         "Enter a value from 1 to 10000000. The field holds 9999999."},
        {"baud a letter", uart.m_baud->lineEdit(), "9a6", "96", "Only a number can be typed here."},
        {"sampling point 7,5", uart.m_point->lineEdit(), "7,5%", "75%", "Only a number can be typed here."},
        {"sampling point above 100", uart.m_point->lineEdit(), "101", "10",
         "Enter a value from 0 to 100. The field holds 10."},
        {"address width 1,2", iic.m_addressBits, "1,2", "12", "Only a number can be typed here."},
        {"data width 2.4", iic.m_dataBits, "2.4", "24", "Only a number can be typed here."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.clear();
        c.field->clear();
        std::string lastWord;
        for (const char* k = c.typed; *k; ++k) {
            plat::HideFieldBalloon(c.field);
            const QString before = c.field->text();
            QTest::keyClick(c.field, *k);
            const QString word = plat::FieldBalloonText(c.field);
            if (!word.isEmpty()) {
                EXPECT_EQ(c.field->text(), before) << "the refused key changed the text";
                lastWord = word.toStdString();
            }
        }
        EXPECT_EQ(c.field->text().toStdString(), c.after);
        EXPECT_EQ(lastWord, c.word);
        EXPECT_TRUE(Boxes().empty());
    }
}

} // namespace
