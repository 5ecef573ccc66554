// The "Bus Trigger" sheet, "Bus Trigger Setup" and "Bus Filter Setup" on a
// document of the known model with real bus items: the texts and limits of
// the value formats, the conditions OK writes (and what a refused OK leaves
// alone), the protocol trigger record, and a capture on the simulated unit
// triggered by a bus value.
#include "bus_data_item.h"
#include "bus_setup_dlgs.h"
#include "bus_trigger_sheet.h"
#include "bus_value_text.h"
#include "decoding_host.h"
#include "doc_bus_binding.h"
#include "model_options_image.h"
#include "setup_fixture.h"
#include "tip_list_box.h"
#include "title_tip_combo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include <cstring>

using namespace setup_test;

namespace {

// The tests compare the whole list of message boxes with these texts, so wording, punctuation and
// number of boxes all count. The setup dialog appends a second line with its bounds to kCheck.
constexpr const char* kVoid = "void character!";
constexpr const char* kCheck = "Please check the characters you enter";
constexpr const char* kEmpty = "The value cannot be empty!";

// Buses are built through the channel setup page and then addressed by row name. Conditions are
// read and written through the bus's child rows, so index k means member k of the bus, which
// equals channel k only when the bus starts at channel 0.
class BusTriggerTest : public SetupFixture {
protected:
    // The decoding host is installed for every test, not just the protocol ones, and stays until
    // the base fixture has been torn down, so anything released there can still reach it.
    void SetUp() override
    {
        SetupFixture::SetUp();
        InstallDecodingHost(VELMORA_BIN_DIR);
    }
    void TearDown() override
    {
        SetupFixture::TearDown();
        UninstallDecodingHost();
    }
    // Group rows, each over its channels (bus 0 first); every channel keeps a row of its own.
    void MakeBuses(std::vector<std::pair<std::string, std::vector<int>>> groups)
    {
        // The page is built from nothing on each call, which lets a test call this again to
        // replace its buses. Members are flags indexed by channel, so the order in which a group
        // lists its channels does not matter and a repeated channel has no further effect.
        CChannelSetupPage page;
        for (auto& [name, channels] : groups) {
            CChannelSetupPage::Group g;
            g.name = name;
            g.groupFlag = true;
            for (int c : channels)
                g.members[static_cast<size_t>(c)] = true;
            page.groups.push_back(g);
        }
        for (int c = 0; c < CChannelSetupPage::kChannels; ++c)
            page.channels[static_cast<size_t>(c)].name = "CH" + std::to_string(c);
        // A failed ASSERT leaves only this helper. The calling test runs on unless it wraps the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(m_doc->ApplyChannelSetup(&page));
    }
    void MakeBus(int members, int first = 0)
    {
        // MakeBus(4) covers channels 0..3, and MakeBus(3, 5) would cover 5..7.
        std::vector<int> channels;
        for (int c = first; c < first + members; ++c)
            channels.push_back(c);
        MakeBuses({{"BUS", channels}});
    }
    // Returns the first row with that name, or -1. Select passes the -1 on as the selected row,
    // and Row passes it to GetViewItem, so the helpers below expect a name that exists.
    int RowIndex(const char* name)
    {
        for (int i = 0; i < m_doc->GetViewItemCount(); ++i)
            if (std::strcmp(m_doc->GetViewItem(i)->GetName(), name) == 0)
                return i;
        return -1;
    }
    CViewItem* Row(const char* name) { return m_doc->GetViewItem(RowIndex(name)); }
    // The item is looked up by the row's id on every call, so a test that rebuilds its buses or
    // closes a dialog reads the present item and not a pointer it kept.
    CBusDataItem* Bus(const char* name = "BUS") { return AsBusItem(m_doc->GetBusById(Row(name)->GetId())); }
    void Select(const char* name) { m_doc->SetSelectedRow(RowIndex(name)); }
    // Trigger conditions of the bus's members, member 0 first.
    std::vector<int> Conditions(const char* name = "BUS")
    {
        // The codes are 0 for don't care, 1 for high and 2 for low. The text of a value runs the
        // other way, last member first: "1x0" on three members reads back here as {2, 0, 1}.
        std::vector<int> out;
        const CViewItem* bus = Row(name);
        for (int k = 0; k < m_doc->GetChildChannelCount(bus); ++k)
            out.push_back(m_doc->GetChildItem(bus, k)->GetTriggerCondition());
        return out;
    }
    // Writes by channel number, found through the child row, because the document keeps the
    // condition with the channel. The list must not be longer than the bus, since each child is
    // dereferenced.
    void SetConditions(const std::vector<int>& c, const char* name = "BUS")
    {
        for (size_t k = 0; k < c.size(); ++k)
            m_doc->SetChannelTriggerCondition(m_doc->GetChildItem(Row(name), static_cast<int>(k))->GetChannel(), c[k]);
    }
    // The sheet and both pages get the document before the sheet is shown. Showing it matters: the
    // tests tell an accepted OK from a refused one by isVisible(), which would be false from the
    // start for a sheet never shown.
    std::unique_ptr<CBusTriggerSheet> Sheet(int page = 0)
    {
        auto sheet = std::make_unique<CBusTriggerSheet>(QStringLiteral("Bus Trigger"), nullptr, page);
        sheet->SetDocument(m_doc.get());
        sheet->m_valuePage.SetDocument(m_doc.get());
        sheet->m_protocolPage.SetDocument(m_doc.get());
        sheet->show();
        return sheet;
    }
    // Types a text over the selected text of an edit as a person does, one character at a time.
    static void Type(QLineEdit* edit, const QString& text)
    {
        // The first insert replaces the selection and the later ones add at the cursor, so the
        // edit's change handling sees every intermediate text and maxLength applies, as with real
        // keys. setText would deliver the text in one change. An empty text leaves the edit as it
        // was.
        edit->selectAll();
        for (QChar c : text)
            edit->insert(QString(c));
    }
    // click() emits the clicked signal that setChecked would not, and does nothing on a disabled
    // button.
    static void Click(CFormatRadios& radios, int format) { radios.Radio(format)->click(); }
    void UseOption21()
    {
        // Call this before building the sheet: the number of pages is already settled when Sheet()
        // returns.
        m_unitHost.options = velmora_test::MakeOptions({{21, 1}}, {});
    }
};

// ---------------------------------------------------------------- the shared text routines

TEST(BusValueText, DigitsMaximaTextsAndReadings)
{
    // digit counts: decimal digits of 2^n, one more with the sign
    EXPECT_EQ(BusValueDigits(kFormatDecimal, 8), 3);
    EXPECT_EQ(BusValueDigits(kFormatSigned, 8), 4);
    EXPECT_EQ(BusValueDigits(kFormatDecimal, 16), 5);
    EXPECT_EQ(BusValueDigits(kFormatSigned, 16), 6);
    // 2^34 is 17179869184, which has eleven digits. The tests with 34 members rely on this length.
    EXPECT_EQ(BusValueDigits(kFormatDecimal, 34), 11);
    // Five bits need one full hexadecimal digit and a part of another, so the count is rounded up.
    // The next line shows that an unknown format has no digits at all.
    EXPECT_EQ(BusValueDigits(kFormatHex, 5), 2);
    EXPECT_EQ(BusValueDigits(9, 8), 0);
    // ASCII stops at 127 even on eight bits, and signed gives up one bit for the sign, so both end
    // at 127 for different reasons.
    EXPECT_EQ(BusValueMaximum(kFormatAscii, 8), 127);
    EXPECT_EQ(BusValueMaximum(kFormatSigned, 8), 127);
    EXPECT_EQ(BusValueMaximum(kFormatHex, 40), 0xFFFFFFFFFF);
    // Sixty-four ones do not fit a positive int64_t and come out as -1. The third argument of the
    // next call caps the width, so 40 bits limited to 32 give eight F digits.
    EXPECT_EQ(BusValueMaximum(kFormatHex, 64), -1);
    EXPECT_EQ(BusValueMaximum(kFormatHex, 40, 32), 0xFFFFFFFF);
    // A negative value is cut to the width by default, so -1 on eight bits is FF. AsIs keeps all
    // 64 bits and gives sixteen F digits whatever the width.
    EXPECT_EQ(BusValueText(kFormatHex, -1, 8), "FF");
    EXPECT_EQ(BusValueText(kFormatHex, -1, 8, BusNegative::AsIs), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(BusValueText(kFormatBinary, 5, 4), "0101");
    EXPECT_EQ(BusValueText(kFormatAscii, 65, 8), "A");
    EXPECT_EQ(BusValueText(7, -1, 4), "1111");

    struct Case {
        int format;
        const char* text;
        bool ok;
        int64_t value;
    };
    // An empty text reads as 0 in hexadecimal but is refused in ASCII. Ten decimal digits pass and
    // eleven do not, although 12345678901 is below 2^34. A refused text carries the value -1. Gray
    // "111" is decoded from the top, each bit being the XOR of the one before and the next digit:
    // 1, 1^1=0, 0^1=1, hence binary 101, which is 5.
    const Case cases[] = {
        {kFormatHex, "a", true, 0xA},        {kFormatHex, "", true, 0},          {kFormatHex, "G", false, -1},
        {kFormatDecimal, "9999999999", true, 9999999999}, {kFormatDecimal, "12345678901", false, -1},
        {kFormatBinary, "101", true, 5},     {kFormatBinary, "1x0", false, -1},  {kFormatAscii, "A", true, 65},
        {kFormatAscii, "", false, -1},       {kFormatGray, "x", false, -1},      {kFormatGray, "111", true, 5},
    };
    for (const Case& c : cases) {
        const BusValueReading r = ReadBusValue(c.format, c.text, 34);
        EXPECT_EQ(r.ok, c.ok) << c.format << " " << c.text;
        EXPECT_EQ(r.value, c.value) << c.format << " " << c.text;
    }
    // The result is the index of the first refused character, counted from 0, or -1 when all pass.
    // This check is looser than reading: x and X pass in binary here, while ReadBusValue refuses
    // "1x0", so patterns with x need their own handling.
    EXPECT_EQ(FirstRefusedBusChar(kFormatHex, "1aG"), 2);
    EXPECT_EQ(FirstRefusedBusChar(kFormatBinary, "10xX"), -1);
    EXPECT_EQ(FirstRefusedBusChar(kFormatSigned, "-12+"), -1);
    // These rules narrow ASCII to '!' through '~' by raising the lowest character and refusing
    // 0x7F. Without them a space is accepted, as the last line shows.
    BusCharRules printable;
    printable.asciiLowest = '!';
    printable.asciiRefuseDelete = true;
    EXPECT_EQ(FirstRefusedBusChar(kFormatAscii, " ", printable), 0);
    EXPECT_EQ(FirstRefusedBusChar(kFormatAscii, "\x7f", printable), 0);
    EXPECT_EQ(FirstRefusedBusChar(kFormatAscii, "!", printable), -1);
    EXPECT_EQ(FirstRefusedBusChar(kFormatAscii, "~", printable), -1);
    EXPECT_EQ(FirstRefusedBusChar(kFormatAscii, " "), -1);
}

// ---------------------------------------------------------------- value page

TEST_F(BusTriggerTest, FourMembersShowFiveInEachFormatWithItsLimit)
{
    MakeBus(4);
    Bus()->SetTriggerValue(5);
    auto sheet = Sheet();
    CBusTriggerGPage& page = sheet->m_valuePage;
    ASSERT_EQ(page.GetFormat(), kFormatHex);  // a new bus's format
    struct Step {
        int format;
        const char* text;
        int limit;
    };
    // The limits follow from four bits: one hexadecimal digit, four binary ones, two decimal
    // digits because 2^4 is 16, one more for the sign, and one character. Nothing is typed, so
    // each text is the stored 5 converted by the click, and the ASCII text is the control
    // character 5.
    for (const Step s : {Step{kFormatHex, "5", 1}, Step{kFormatBinary, "0101", 4}, Step{kFormatDecimal, "5", 2},
                         Step{kFormatSigned, "+5", 3}, Step{kFormatAscii, "\x05", 1}}) {
        Click(page.Radios(), s.format);
        EXPECT_EQ(page.ValueEdit()->text().toStdString(), s.text) << s.format;
        EXPECT_EQ(page.ValueEdit()->maxLength(), s.limit) << s.format;
    }
    EXPECT_EQ(page.OperatorBox()->currentText(), QStringLiteral("="));
    EXPECT_EQ(page.OperatorBox()->itemText(0), QStringLiteral("Don't Care"));
}

TEST_F(BusTriggerTest, OkWritesTheMemberConditionsAndTheBusValue)
{
    struct Case {
        int members;
        int format;
        const char* text;
        std::vector<int> conditions;  // member 0 first
        int64_t value;
    };
    // The rightmost character belongs to member 0. "1x0" gives 0->2, x->0, 1->1, and member 3,
    // which has no character, is taken as 0 and becomes 2. Any x makes the stored value -2,
    // because a pattern has no single number; "101" has none and stores 5. 'A' is 65, binary
    // 01000001, so members 0 and 6 are high.
    const Case cases[] = {
        {4, kFormatBinary, "1x0", {2, 0, 1, 2}, -2},
        {4, kFormatBinary, "101", {1, 2, 1, 2}, 5},
        {4, kFormatHex, "5", {1, 2, 1, 2}, 5},
        {4, kFormatHex, "a", {2, 1, 2, 1}, 10},
        {8, kFormatAscii, "A", {1, 2, 2, 2, 2, 2, 1, 2}, 65},
        {4, kFormatDecimal, "12", {2, 2, 1, 1}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MakeBus(c.members);
        auto sheet = Sheet();
        CBusTriggerGPage& page = sheet->m_valuePage;
        Click(page.Radios(), c.format);
        Type(page.ValueEdit(), QString::fromLatin1(c.text));
        sheet->OnOK();
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(Conditions(), c.conditions);
        // The item holds an unsigned 64-bit value, so the cast is needed to compare it with -2.
        EXPECT_EQ(static_cast<int64_t>(Bus()->GetTriggerValue()), c.value);
        EXPECT_EQ(Bus()->GetTriggerFormat(), c.format);
        EXPECT_TRUE(m_doc->IsSettingsChanged());
    }
    // Checked once after all rounds: neither the x of a pattern nor any text on the way to the
    // full one raised a box.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(BusTriggerTest, DontCareClearsTheMembersAndReopeningShowsEqualsAndTheMaximum)
{
    MakeBus(4);
    SetConditions({1, 2, 1, 2});
    Bus()->SetTriggerValue(5);
    {
        auto sheet = Sheet();
        CBusTriggerGPage& page = sheet->m_valuePage;
        // Setting the index from code does not emit activated, the signal of a user's choice, so
        // the handler is called by hand.
        page.OperatorBox()->setCurrentIndex(0);
        page.OnSelchangeOperator();
        EXPECT_FALSE(page.ValueEdit()->isEnabled());
        EXPECT_FALSE(page.Radios().Radio(kFormatHex)->isEnabled());
        sheet->OnOK();
    }
    EXPECT_EQ(Conditions(), (std::vector<int>{0, 0, 0, 0}));
    // Don't Care is stored as 64 ones and not cut to the four members.
    EXPECT_EQ(Bus()->GetTriggerValue(), ~uint64_t{0});
    // The reopened page does not go back to Don't Care: it shows "=" with the stored ones cut to
    // the bus width, four bits giving F. An OK at this point would therefore be an OK for the
    // value F.
    auto sheet = Sheet();
    EXPECT_EQ(sheet->m_valuePage.OperatorBox()->currentText(), QStringLiteral("="));
    EXPECT_EQ(sheet->m_valuePage.ValueEdit()->text(), QStringLiteral("F"));
}

TEST_F(BusTriggerTest, RefusedCharactersResetTheTextToZero)
{
    MakeBus(4);
    struct Case {
        int format;
        const char* typed;
    };
    for (const Case c : {Case{kFormatHex, "G"}, Case{kFormatBinary, "2"}, Case{kFormatDecimal, "x"}}) {
        // Each round expects exactly one box, so the boxes of the round before must go. The single
        // box also shows that putting "0" into the edit does not raise a second one.
        m_boxes.clear();
        auto sheet = Sheet();
        CBusTriggerGPage& page = sheet->m_valuePage;
        Click(page.Radios(), c.format);
        Type(page.ValueEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(page.ValueEdit()->text(), QStringLiteral("0")) << c.typed;
        EXPECT_EQ(Boxes(), std::vector<std::string>{kVoid}) << c.typed;
    }
}

TEST_F(BusTriggerTest, DefaultGivesHexadecimalAndTheWidthsMaximum)
{
    MakeBus(8);
    auto sheet = Sheet();
    CBusTriggerGPage& page = sheet->m_valuePage;
    // Starting from binary makes the return to hexadecimal visible, since a new bus already opens
    // in hexadecimal.
    Click(page.Radios(), kFormatBinary);
    sheet->OnApplyButton();
    EXPECT_EQ(page.GetFormat(), kFormatHex);
    EXPECT_TRUE(page.Radios().Radio(kFormatHex)->isChecked());
    EXPECT_EQ(page.ValueEdit()->text(), QStringLiteral("FF"));
    EXPECT_EQ(Bus()->GetTriggerFormat(), 1);
    EXPECT_EQ(static_cast<int64_t>(Bus()->GetTriggerValue()), 0) << "untouched before OK";
    // The maximum belongs to the format in use when the button is pressed, and only then is it
    // shown in hexadecimal. From ASCII it is 127, hence 7F and not the FF reached from binary.
    Click(page.Radios(), kFormatAscii);
    sheet->OnApplyButton();
    EXPECT_EQ(page.ValueEdit()->text(), QStringLiteral("7F"));
}

TEST_F(BusTriggerTest, FortyMembersDefaultToFortyBitsAndMemberThirtyFiveFollowsItsBit)
{
    m_doc->SetChannelCount(32);  // two stacked 32-channel units: members 32.. are unit channels 0..
    MakeBus(40);
    ASSERT_EQ(m_doc->GetChildChannelCount(Row("BUS")), 40);
    auto sheet = Sheet();
    CBusTriggerGPage& page = sheet->m_valuePage;
    sheet->OnApplyButton();
    EXPECT_EQ(page.ValueEdit()->text(), QStringLiteral("FFFFFFFFFF"));
    EXPECT_EQ(page.ValueEdit()->maxLength(), 10);
    // An 8 followed by eight zeros is 8 * 16^8 = 2^35, so just bit 35 is set. It lies above the
    // low 32 bits and is lost if any step on the way narrows the value to 32 bits.
    Type(page.ValueEdit(), QStringLiteral("800000000"));
    sheet->OnOK();
    EXPECT_FALSE(sheet->isVisible());
    const std::vector<int> c = Conditions();
    ASSERT_EQ(c.size(), 40u);
    // Only the members above 31 are looked at here, where a shift or mask of 32 bits would show.
    for (int k = 32; k < 40; ++k)
        EXPECT_EQ(c[static_cast<size_t>(k)], k == 35 ? 1 : 2) << k;
    EXPECT_EQ(Bus()->GetTriggerValue(), uint64_t{1} << 35);
}

TEST_F(BusTriggerTest, TheSelectedRowPreselectsItsBus)
{
    MakeBuses({{"ONE", {0, 1}}, {"TWO", {2, 3, 4}}});
    struct Case {
        const char* selected;
        const char* bus;
    };
    // The children follow their group row, so +1 is channel 2 and +2 is channel 3. Later, the
    // check of the bus id confirms that this row is a member of TWO before the sheet is judged by
    // it.
    const int memberOfTwo = RowIndex("TWO") + 2;
    // CH5 is in no bus, and a null name stands for no selection at all. Both fall back to the
    // first bus.
    for (const Case c : {Case{"TWO", "TWO"}, Case{"CH5", "ONE"}, Case{nullptr, "ONE"}}) {
        if (c.selected)
            Select(c.selected);
        else
            m_doc->SetSelectedRow(-1);
        auto sheet = Sheet();
        EXPECT_EQ(sheet->m_valuePage.BusBox()->currentText().toStdString(), c.bus);
    }
    m_doc->SetSelectedRow(memberOfTwo);
    ASSERT_EQ(m_doc->GetSelectedViewItem()->GetBusId(), Row("TWO")->GetId());
    auto sheet = Sheet();
    EXPECT_EQ(sheet->m_valuePage.BusBox()->currentText(), QStringLiteral("TWO"));
    EXPECT_EQ(sheet->m_valuePage.MemberCount(), 3);
}

TEST_F(BusTriggerTest, AnUnreadableTextIsRefusedAndWritesNothing)
{
    m_doc->SetChannelCount(32);
    MakeBus(34);
    SetConditions(std::vector<int>(34, 0));
    Bus()->SetTriggerValue(7);
    auto sheet = Sheet();
    CBusTriggerGPage& page = sheet->m_valuePage;
    Click(page.Radios(), kFormatDecimal);
    ASSERT_EQ(page.ValueEdit()->maxLength(), 11);
    // Eleven digits fit the limit and each character is valid, so typing raises nothing and the
    // refusal comes only when OK reads the text as a number.
    Type(page.ValueEdit(), QStringLiteral("12345678901"));
    sheet->OnOK();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kCheck});
    EXPECT_EQ(Conditions(), std::vector<int>(34, 0));
    EXPECT_EQ(Bus()->GetTriggerValue(), 7u);
    // The flag is still clear at the end, so neither the refused OK nor the helpers that prepared
    // the bus set it.
    EXPECT_FALSE(m_doc->IsSettingsChanged());
}

TEST_F(BusTriggerTest, AnEmptyValueIsRefusedBeforeAnyConditionIsWritten)
{
    MakeBus(4);
    // All members start at 1 because a member without a character is written as 2, as the short
    // text "101" on four members shows. If the empty text were processed before being refused, the
    // conditions would change.
    SetConditions({1, 1, 1, 1});
    auto sheet = Sheet();
    CBusTriggerGPage& page = sheet->m_valuePage;
    Click(page.Radios(), kFormatBinary);
    page.ValueEdit()->clear();
    sheet->OnOK();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kEmpty});
    EXPECT_EQ(Conditions(), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(BusTriggerTest, AFormatChangeKeepsTheValueInTheSheetUntilOk)
{
    MakeBus(8);
    Bus()->SetTriggerValue(3);
    {
        auto sheet = Sheet();
        CBusTriggerGPage& page = sheet->m_valuePage;
        Click(page.Radios(), kFormatDecimal);
        Type(page.ValueEdit(), QStringLiteral("200"));
        // The click reads 200 in the old format and shows it in the new one, 12 * 16 + 8 = C8. The
        // page carries the number between the formats while the bus item still holds 3.
        Click(page.Radios(), kFormatHex);
        EXPECT_EQ(page.ValueEdit()->text(), QStringLiteral("C8"));
        EXPECT_EQ(Bus()->GetTriggerValue(), 3u);
        sheet->reject();
    }
    EXPECT_EQ(Bus()->GetTriggerValue(), 3u);
    EXPECT_EQ(Bus()->GetTriggerFormat(), 1);
    // The same steps again, this time ended by OK, show that the value kept across the format
    // change is the one written.
    auto sheet = Sheet();
    Click(sheet->m_valuePage.Radios(), kFormatDecimal);
    Type(sheet->m_valuePage.ValueEdit(), QStringLiteral("200"));
    Click(sheet->m_valuePage.Radios(), kFormatHex);
    sheet->OnOK();
    EXPECT_EQ(Bus()->GetTriggerValue(), 200u);
}

TEST_F(BusTriggerTest, ADocumentWithoutBusesRefusesOkWithTheEmptyValue)
{
    auto sheet = Sheet();
    EXPECT_EQ(sheet->m_valuePage.BusBox()->count(), 0);
    // Without a bus, OK is refused with the message of an empty value and the sheet stays open.
    // Cancelling is the way out.
    sheet->OnOK();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kEmpty});
    sheet->reject();
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(BusTriggerTest, FiveInHexadecimalTriggersTheNextRunWhereTheCounterReadsIt)
{
    // UseUnit asserts inside a helper, so the wrapper is needed to end this test when the unit
    // cannot be set up.
    ASSERT_NO_FATAL_FAILURE(UseUnit());
    MakeBus(4);
    CParamClass& p = m_doc->GetParam();
    p.SetFrequencyIndex(11);
    // The bar goes to the middle of the record, which leaves samples on both sides of the trigger.
    p.SetTriggerBarPos(p.GetRecordDepth() / 2);
    Select("BUS");
    // The runner must be in place before the sheet is opened below. It gets the dialog in place of
    // a user, works it and hands back its result. The cast to a reference throws if some other
    // dialog turns up.
    SetModalRunner([](QDialog& d) {
        auto& sheet = dynamic_cast<CBusTriggerSheet&>(d);
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Bus Trigger"));
        sheet.show();
        CBusTriggerGPage& page = sheet.m_valuePage;
        page.Radios().Radio(kFormatHex)->click();
        page.ValueEdit()->setText(QStringLiteral("5"));
        sheet.OnOK();
        return sheet.result();
    });
    OpenBusTriggerSheet(*m_doc);
    ASSERT_EQ(Conditions(), (std::vector<int>{1, 2, 1, 2}));
    ASSERT_TRUE(m_doc->IsSettingsChanged());
    Capture();
    // The position is read after the capture. Channels 0..3 at that sample must read 1, 0, 1, 0,
    // which with channel 0 as the lowest bit is 0101, the 5 that was entered.
    const uint32_t t = static_cast<uint32_t>(m_doc->GetBarPos(CBarList::kTriggerBar));
    EXPECT_EQ(Level(0, t), 1);
    EXPECT_EQ(Level(1, t), 0);
    EXPECT_EQ(Level(2, t), 1);
    EXPECT_EQ(Level(3, t), 0);
}

// ---------------------------------------------------------------- protocol page

class ProtocolPageTest : public BusTriggerTest {
protected:
    // "PROTO" over channels 0..7 with the field kinds a module gives, "PLAIN" over 8..9.
    void MakeProtocolBus()
    {
        MakeBuses({{"PROTO", {0, 1, 2, 3, 4, 5, 6, 7}}, {"PLAIN", {8, 9}}});
        CBusDataItem* bus = Bus("PROTO");
        bus->SetHasModule(true);
        bus->SetProtocolBus(true);
        bus->SetModuleName("fakemod");
        bus->ClearPacketItems();
        // The first argument is the packet code and the last the width in bits. Codes 3000..3999
        // are events, 4000..4999 carry data, and others such as this Idle are not offered as
        // trigger kinds.
        bus->AddPacketItem(1, 0xFF, "Idle", 0);
        bus->AddPacketItem(3001, 0xFF00, "Start", 0);
        bus->AddPacketItem(4001, 0xFF0000, "Data", 8);
    }
    static QStringList Texts(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // setCurrentRow emits currentRowChanged even when called from code, so no handler has to be
    // called by hand as with the operator box.
    static void Choose(QListWidget* list, int row) { list->setCurrentRow(row); }
};

TEST_F(ProtocolPageTest, TheSheetHasThePageOnlyWithOptionTwentyOne)
{
    // This sheet lives only for the one statement. A second one is built after the option is set,
    // because the pages are chosen while a sheet is built.
    EXPECT_EQ(Sheet()->GetPageCount(), 1);
    UseOption21();
    auto sheet = Sheet();
    ASSERT_EQ(sheet->GetPageCount(), 2);
    EXPECT_EQ(sheet->GetPage(1)->Caption(), QStringLiteral("Protocol Analyzer Trigger"));
}

TEST_F(ProtocolPageTest, KindsEnableTheValueAndOkStoresTheRecord)
{
    UseOption21();
    MakeProtocolBus();
    auto sheet = Sheet(1);
    CBusTriggerSPage& page = sheet->m_protocolPage;
    ASSERT_TRUE(page.IsInitialised());
    EXPECT_EQ(page.ProtocolList()->count(), 1) << "the plain bus is left out";
    // Idle is left out, so the rows of this list are not the indexes of the packet items: Data is
    // item 2 but row 1.
    EXPECT_EQ(Texts(page.KindList()), (QStringList{"Start", "Data"}));
    EXPECT_FALSE(page.AllowBox()->isChecked());
    EXPECT_FALSE(page.ProtocolList()->isEnabled());
    EXPECT_FALSE(page.ValueEdit()->isEnabled());

    page.AllowBox()->click();
    EXPECT_TRUE(page.KindList()->isEnabled());
    EXPECT_FALSE(page.ValueEdit()->isEnabled()) << "an event kind has no value";
    Choose(page.KindList(), 1);
    EXPECT_TRUE(page.ValueEdit()->isEnabled());
    EXPECT_EQ(page.ValueEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(page.ValueEdit()->maxLength(), 2);
    page.Radios().Radio(kFormatDecimal)->click();
    EXPECT_EQ(page.ValueEdit()->maxLength(), 8) << "the width, not the digits";
    page.Radios().Radio(kFormatAscii)->click();
    // The page applies the narrower ASCII rules: the space and 0x7F lie just outside the accepted
    // range, '!' and '~' are its two ends.
    for (const char* refused : {" ", "\x7f"}) {
        m_boxes.clear();
        Type(page.ValueEdit(), QString::fromLatin1(refused));
        EXPECT_EQ(Boxes(), std::vector<std::string>{kVoid});
    }
    for (const char* accepted : {"!", "~"}) {
        m_boxes.clear();
        Type(page.ValueEdit(), QString::fromLatin1(accepted));
        EXPECT_TRUE(Boxes().empty());
    }
    page.Radios().Radio(kFormatHex)->click();
    m_boxes.clear();
    page.ValueEdit()->setText(QStringLiteral("41"));
    sheet->OnOK();
    EXPECT_FALSE(sheet->isVisible());
    const CProtocolTriggerRecord r = m_doc->GetProtocolTrigger();
    EXPECT_TRUE(r.on);
    // kind is the row in the list, while packetCode identifies the field itself. Only a data kind
    // sets compareValue.
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.packetCode, 4001);
    EXPECT_EQ(r.value, 0x41);
    EXPECT_TRUE(r.compareValue);
    EXPECT_EQ(r.busId, Row("PROTO")->GetId());
    EXPECT_EQ(Bus("PROTO")->GetProtocolTriggerFormat(), kFormatHex);

    // the 32 bytes the project keeps: the bus goes by its id, the word at +8 is 0
    const uint32_t id = static_cast<uint32_t>(Row("PROTO")->GetId());
    // Numbers are little-endian: on at +0, kind at +4, the value 0x41 at +16, the packet code at
    // +24 as A1 0F (0x0FA1 = 4001), the compare flag at +26 and the bus id at +28. Changing this
    // layout changes what saved projects mean.
    const CProtocolTriggerRecord::Bytes expect = {
        0x01, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x41, 0, 0, 0, 0, 0, 0, 0, 0xA1, 0x0F, 0x01, 0,
        static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id >> 16),
        static_cast<uint8_t>(id >> 24)};
    EXPECT_EQ(m_doc->m_project.m_protocolTrigger, expect);

    // a saved project keeps it
    const std::string path = (m_dir / "protocol.qvs").string();
    ASSERT_TRUE(m_doc->OnSaveDocument(path));
    // A separate document does the loading, so the record can only have come from the file. The
    // bus id has to survive as well, since the record finds its bus by it.
    CVelmoraDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    const CProtocolTriggerRecord back = again.GetProtocolTrigger();
    EXPECT_TRUE(back.on);
    EXPECT_EQ(back.packetCode, 4001);
    EXPECT_EQ(back.value, 0x41);
    EXPECT_TRUE(back.compareValue);
    EXPECT_EQ(back.busId, r.busId);
}

TEST_F(ProtocolPageTest, AStoredRecordIsShownAndDefaultThenOkDisablesIt)
{
    UseOption21();
    MakeProtocolBus();
    CProtocolTriggerRecord r;
    r.on = true;
    r.kind = 1;
    r.pageWordA = 0x12345678;  // an address of a former run: never used
    r.value = 0x2A;
    r.packetCode = 4001;
    r.compareValue = true;
    r.busId = Row("PROTO")->GetId();
    m_doc->SetProtocolTrigger(r);
    auto sheet = Sheet(1);
    CBusTriggerSPage& page = sheet->m_protocolPage;
    EXPECT_TRUE(page.AllowBox()->isChecked());
    EXPECT_EQ(page.KindList()->currentRow(), 1);
    EXPECT_EQ(page.ValueEdit()->text(), QStringLiteral("2A"));
    EXPECT_TRUE(page.ValueEdit()->isEnabled());
    // Default clears the switch and goes back to the first kind, but only on the page. The stored
    // record changes with the OK below.
    sheet->OnApplyButton();
    EXPECT_FALSE(page.AllowBox()->isChecked());
    EXPECT_FALSE(page.KindList()->isEnabled());
    EXPECT_EQ(page.KindList()->currentRow(), 0);
    // With the switch off, OK stores a cleared record, not the old one with only its flag changed:
    // the value 0x2A and the former page word are both gone.
    sheet->OnOK();
    const CProtocolTriggerRecord off = m_doc->GetProtocolTrigger();
    EXPECT_FALSE(off.on);
    EXPECT_EQ(off.value, 0);
    EXPECT_EQ(off.pageWordA, 0);
}

TEST_F(ProtocolPageTest, OnlyPlainBusesLeaveThePageDisabledAndTheValuePageWorks)
{
    UseOption21();
    MakeBus(4);
    auto sheet = Sheet(1);
    CBusTriggerSPage& page = sheet->m_protocolPage;
    EXPECT_EQ(page.ProtocolList()->count(), 0);
    EXPECT_FALSE(page.AllowBox()->isEnabled());
    EXPECT_FALSE(page.KindList()->isEnabled());
    EXPECT_FALSE(page.ValueEdit()->isEnabled());
    // OK is given from the value page, and the disabled protocol page must neither block it nor
    // turn the protocol trigger on.
    sheet->SetActivePage(0);
    sheet->m_valuePage.ValueEdit()->setText(QStringLiteral("5"));
    sheet->OnOK();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(Bus()->GetTriggerValue(), 5u);
    EXPECT_FALSE(m_doc->GetProtocolTrigger().on);
}

TEST_F(ProtocolPageTest, AUartBusListsItsEventAndDataKinds)
{
    UseOption21();
    MakeBuses({{"UART", {8}}});
    CBusDataItem* bus = Bus("UART");
    bus->SetHasModule(true);
    bus->SetProtocolBus(true);
    bus->SetModuleName(kLegacyUartModule);
    // Here the packet items come from the module itself, which needs the decoding host installed
    // in SetUp.
    ASSERT_TRUE(bus->ReloadModule());
    auto sheet = Sheet(1);
    CBusTriggerSPage& page = sheet->m_protocolPage;
    ASSERT_EQ(page.ProtocolList()->count(), 1);
    ASSERT_GT(page.KindList()->count(), 0);
    // The codes are checked by range and not one by one: every listed kind must be an event or a
    // data kind, and at least one must carry data. The list item keeps its code under
    // Qt::UserRole.
    bool data = false;
    for (int i = 0; i < page.KindList()->count(); ++i) {
        const int kind = page.KindList()->item(i)->data(Qt::UserRole).toInt();
        EXPECT_TRUE(kind >= 3000 && kind <= 4999) << kind;
        data = data || (kind >= 4000 && kind <= 4999);
    }
    EXPECT_TRUE(data);
}

// ---------------------------------------------------------------- Bus Trigger Setup

TEST_F(BusTriggerTest, SetupDialogChecksTheBoundsOfItsBase)
{
    MakeBus(6);
    Select("BUS");
    // The dialog takes its first base from the document's value format, so this has to be set
    // before it is built.
    m_doc->SetValueFormat(kFormatHex);
    {
        CBusTriggerSetupDlg dlg(m_doc.get());
        dlg.show();
        EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("BUS"));
        EXPECT_EQ(dlg.GetBase(), kFormatHex);
        EXPECT_EQ(dlg.ValueEdit()->maxLength(), 2);
        // Six members reach 63, or 3F, but the limit of two digits lets 40 through. Only the check
        // at OK finds that 64 is too large.
        Type(dlg.ValueEdit(), QStringLiteral("40"));
        dlg.OnOK();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(kCheck) + "\n(MIN:0,MAX:3F)"});
        m_boxes.clear();
        // The value out of bounds is converted as it stands, 40 to 64, and not cut to the maximum,
        // so the second OK is refused too. The two messages differ in the spelling of MIN and MAX.
        dlg.BaseRadio(kFormatDecimal)->click();
        EXPECT_EQ(dlg.ValueEdit()->text(), QStringLiteral("64"));
        dlg.OnOK();
        EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(kCheck) + "\n(Min:0,Max:63)"});
        dlg.reject();
    }
    EXPECT_EQ(Conditions(), std::vector<int>(6, 0));
    MakeBus(8);
    Select("BUS");
    {
        // decimal 200 shows C8; the bus item keeps its value until OK
        CBusTriggerSetupDlg dlg(m_doc.get());
        dlg.show();
        dlg.BaseRadio(kFormatDecimal)->click();
        Type(dlg.ValueEdit(), QStringLiteral("200"));
        dlg.BaseRadio(kFormatHex)->click();
        EXPECT_EQ(dlg.ValueEdit()->text(), QStringLiteral("C8"));
        EXPECT_EQ(static_cast<int64_t>(Bus()->GetTriggerValue()), 0);
        dlg.reject();
    }
    EXPECT_EQ(static_cast<int64_t>(Bus()->GetTriggerValue()), 0);
    CBusTriggerSetupDlg dlg(m_doc.get());
    dlg.show();
    Type(dlg.ValueEdit(), QStringLiteral("FF"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // FF has all eight bits set, so every member becomes 1. The earlier dialogs of this test wrote
    // nothing.
    EXPECT_EQ(Conditions(), std::vector<int>(8, 1));
    EXPECT_EQ(Bus()->GetTriggerValue(), 0xFFu);
    EXPECT_TRUE(m_doc->IsSettingsChanged());
}

TEST_F(BusTriggerTest, SetupDialogPatternOnThreeMembers)
{
    MakeBus(3);
    Select("BUS");
    m_doc->SetValueFormat(kFormatBinary);
    // Member 0 is low, member 1 don't care and member 2 high, which written last member first is
    // "1x0". Typing "1x1" then changes member 0 alone, and the x makes the stored value -2.
    SetConditions({2, 0, 1});
    CBusTriggerSetupDlg dlg(m_doc.get());
    dlg.show();
    EXPECT_EQ(dlg.ValueEdit()->text(), QStringLiteral("1x0")) << "the member conditions";
    Type(dlg.ValueEdit(), QStringLiteral("1x1"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Conditions(), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(static_cast<int64_t>(Bus()->GetTriggerValue()), -2);
}

TEST_F(BusTriggerTest, SetupDialogWithoutABusRowStartsEmptyAndOkOnlyMarksTheSettings)
{
    MakeBus(3);
    // The value page falls back to the first bus for this row, but this dialog does not: it stays
    // without a bus, and OK still closes it as accepted.
    Select("CH5");
    CBusTriggerSetupDlg dlg(m_doc.get());
    dlg.show();
    EXPECT_EQ(dlg.OperatorBox()->count(), 0);
    EXPECT_TRUE(dlg.NameEdit()->text().isEmpty());
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(m_doc->IsSettingsChanged());
    EXPECT_FALSE(dlg.SetDocument(nullptr));
}

// ---------------------------------------------------------------- Bus Filter Setup

TEST_F(BusTriggerTest, FilterLimitsAndShowsTheValueOfFourChannels)
{
    MakeBus(4);
    Select("BUS");
    CBusFilterDlg dlg(m_doc.get());
    dlg.show();
    EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("BUS"));
    struct Step {
        int format;
        int limit;
    };
    for (const Step s : {Step{kFormatHex, 1}, Step{kFormatDecimal, 2}, Step{kFormatSigned, 3}, Step{kFormatAscii, 1}}) {
        dlg.Radios().Radio(s.format)->click();
        EXPECT_EQ(dlg.ValueEdit()->maxLength(), s.limit) << s.format;
    }
    dlg.Radios().Radio(kFormatHex)->click();
    Type(dlg.ValueEdit(), QStringLiteral("A"));
    dlg.Radios().Radio(kFormatBinary)->click();
    EXPECT_EQ(dlg.ValueEdit()->text(), QStringLiteral("1010"));
    // Choosing the operator fills in the maximum of the four bits in the present format, so the
    // 1010 from before is replaced.
    dlg.OperatorBox()->setCurrentIndex(1);
    dlg.OnSelchangeOperator();
    EXPECT_EQ(dlg.ValueEdit()->text(), QStringLiteral("1111"));
}

TEST_F(BusTriggerTest, FilterOkWritesTheChannelsTheSwitchAndTheBusRecord)
{
    MakeBus(4);
    Select("BUS");
    CParamClass& p = m_doc->GetParam();
    // Reads by channel number, which equals the member number because the bus starts at channel 0.
    auto filters = [&p] {
        std::vector<int> out;
        for (int c = 0; c < 4; ++c)
            out.push_back(p.GetFilterCondition(c));
        return out;
    };
    {
        CBusFilterDlg dlg(m_doc.get());
        dlg.show();
        dlg.Radios().Radio(kFormatBinary)->click();
        Type(dlg.ValueEdit(), QStringLiteral("1x0"));
        dlg.OnOK();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    // Member 3 has no character in "1x0" and stays at 0, don't care. The trigger sheet writes 2
    // for the same text, so the two must not be made to share this step unnoticed.
    EXPECT_EQ(filters(), (std::vector<int>{2, 0, 1, 0}));
    EXPECT_TRUE(p.IsFilterOn());
    // Mode 2 is a pattern with x, mode 0 a plain value and mode 1 no filter, as the three dialogs
    // of this test leave them.
    EXPECT_EQ(Bus()->GetFilterMode(), 2);
    EXPECT_EQ(Bus()->GetFilterFormat(), kFormatBinary);
    {
        CBusFilterDlg dlg(m_doc.get());
        dlg.show();
        EXPECT_EQ(dlg.ValueEdit()->text(), QStringLiteral("x1x0")) << "the channels' pattern, the last first";
        dlg.Radios().Radio(kFormatHex)->click();
        // 9 is 1001, so members 0 and 3 are high and the two between are low. All four now have a
        // definite level, and the mode goes from 2 to 0.
        Type(dlg.ValueEdit(), QStringLiteral("9"));
        dlg.OnOK();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(filters(), (std::vector<int>{1, 2, 2, 1}));
    EXPECT_EQ(Bus()->GetFilterMode(), 0);
    EXPECT_EQ(Bus()->GetFilterValue(), 9);
    EXPECT_EQ(Bus()->GetFilterFormat(), kFormatHex);
    {
        CBusFilterDlg dlg(m_doc.get());
        dlg.show();
        dlg.OperatorBox()->setCurrentIndex(0);
        dlg.OnSelchangeOperator();
        dlg.OnOK();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(filters(), (std::vector<int>{0, 0, 0, 0}));
    // With every channel back at don't care, the filter as a whole is switched off too.
    EXPECT_FALSE(p.IsFilterOn());
    EXPECT_EQ(Bus()->GetFilterMode(), 1);
    EXPECT_TRUE(m_doc->IsSettingsChanged());
}

TEST_F(BusTriggerTest, FilterRefusesAnUnreadableValueAndWritesNothing)
{
    m_doc->SetChannelCount(32);
    MakeBus(34);
    Select("BUS");
    CParamClass& p = m_doc->GetParam();
    CBusFilterDlg dlg(m_doc.get());
    dlg.show();
    dlg.Radios().Radio(kFormatDecimal)->click();
    Type(dlg.ValueEdit(), QStringLiteral("12345678901"));
    dlg.OnOK();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kCheck});
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(p.GetFilterCondition(c), 0) << c;
    EXPECT_FALSE(p.IsFilterOn());
    // Mode 1 is what a bus has before any filter is set, so the refused OK left the record as it
    // was.
    EXPECT_EQ(Bus()->GetFilterMode(), 1);
    // a refused character while typing
    m_boxes.clear();
    // The dialog is still open with the refused decimal text in it. Changing the format over that
    // text raises no box, since the only one expected below comes from the typed G.
    dlg.Radios().Radio(kFormatHex)->click();
    Type(dlg.ValueEdit(), QStringLiteral("G"));
    EXPECT_EQ(dlg.ValueEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{kVoid});
}

}  // namespace

