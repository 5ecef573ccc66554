// The Trigger Properties dialog, and the filtered edits the trigger windows
// share: what a person types, what stays and what is refused.
#include "setup_fixture.h"
#include "trigger_edits.h"
#include "trigger_properties_dlg.h"

#include "filter_edit.h"
#include "toolbar_combos.h"
#include "voltage_edit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace setup_test;

namespace {

class TriggerPropertiesTest : public SetupFixture {
protected:
    CParamClass& Param() { return m_doc->GetParam(); }
    template <class W>
    W* On(QWidget& dlg, int id)
    {
        // Widgets are found by object name, which is the control id in decimal. A missing one is
        // reported with its id and comes back as null.
        W* w = dlg.findChild<W*>(QString::number(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
};

TEST_F(TriggerPropertiesTest, PositionLabelAtOpeningAndAfterAChoice)
{
    // The index alone is not enough: PrepareRun must follow so that the document's memory depth
    // becomes the 2048 samples the labels are worked out from.
    Param().SetRamSizeIndex(0);
    m_doc->PrepareRun();
    ASSERT_EQ(m_doc->GetMemoryDepth(), 2048u);
    // The bar position is first turned back into a percent, and the label is worked out from that:
    // 203 of 2048 reads as 10 %, and 2 K * 10 % gives 0.20. Using the position itself would give
    // slightly less.
    const struct {
        int barPos;
        const char* box;
        const char* label;
    } cases[] = {
        {1023, "50%", "T Pos: 2 K * 50% = 1.00 K Bits"},
        {203, "10%", "T Pos: 2 K * 10% = 0.20 K Bits"},
        {0, "0%", "T Pos: 2 K * 0% = 0.00 K Bits"},
        {2047, "100%", "T Pos: 2 K * 100% = 2.00 K Bits"},
    };
    for (const auto& c : cases) {
        // The dialog reads the position while it is being built, so each case sets it first and
        // makes a new dialog.
        Param().SetTriggerBarPos(c.barPos);
        CTriggerPropertiesDlg dlg(m_doc.get());
        EXPECT_EQ(On<QComboBox>(dlg, kIdTpPositionBox)->currentText(), c.box);
        EXPECT_EQ(On<QLabel>(dlg, kIdTpPositionLabel)->text(), c.label);
        EXPECT_TRUE(On<QRadioButton>(dlg, kIdTpPositionRadio)->isChecked());
        EXPECT_EQ(On<QLabel>(dlg, kIdTpPageLabel)->text(), "(Min:1, Max:8192)");
    }
    CTriggerPropertiesDlg dlg(m_doc.get());
    // Index 3 in the eleven-entry list is 30 %. A label written after a choice has no padded
    // decimals, so it shows 0.6 where the opening label would show two places.
    dlg.OnPositionChosen(3);
    EXPECT_EQ(On<QLabel>(dlg, kIdTpPositionLabel)->text(), "T Pos: 2 K * 30% = 0.6 K Bits");
}

TEST_F(TriggerPropertiesTest, UserDefinedCountAndPage)
{
    // Two kinds of stored value are compared: 7 is not a list entry, so the box shows "User
    // Defined" and the edit opens with the number; 3 is in the page list, so its edit stays
    // locked.
    Param().SetTriggerCount(7);
    Param().SetTriggerPage(3);
    CTriggerPropertiesDlg dlg(m_doc.get());
    auto* countBox = On<QComboBox>(dlg, kIdTpCountBox);
    EXPECT_EQ(countBox->currentText(), "User Defined");
    EXPECT_EQ(On<QLineEdit>(dlg, kIdTpCountEdit)->text(), "7");
    EXPECT_TRUE(On<QLineEdit>(dlg, kIdTpCountEdit)->isEnabled());
    EXPECT_EQ(On<QComboBox>(dlg, kIdTpPageBox)->currentText(), "3");
    EXPECT_FALSE(On<QLineEdit>(dlg, kIdTpPageEdit)->isEnabled());
    // known model: 16 channels, so ports C and D have no box
    EXPECT_TRUE(On<QComboBox>(dlg, kIdTpPortBBox)->isEnabled());
    EXPECT_FALSE(On<QComboBox>(dlg, kIdTpPortCBox)->isEnabled());
    auto* pageBox = On<QComboBox>(dlg, kIdTpPageBox);
    pageBox->setCurrentIndex(CTriggerPropertiesDlg::kUserDefinedIndex);
    // The handler is called directly with the box and its partner edit, after the box has been
    // moved to the user entry. OnOK then takes the page from the edit, 40, instead of from the
    // list.
    dlg.OnListChosen(pageBox, On<QLineEdit>(dlg, kIdTpPageEdit));
    On<QLineEdit>(dlg, kIdTpPageEdit)->setText("40");
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(Param().GetTriggerCount(), 7);
    EXPECT_EQ(Param().GetTriggerPage(), 40);
}

TEST_F(TriggerPropertiesTest, OkWritesOnlyThenAndSetsTheChangedFlag)
{
    Param().SetRamSizeIndex(0);
    // The flag is cleared first, so that what it says later comes from the dialog alone.
    m_doc->SetSettingsChanged(false);
    {
        // The first dialog lives in its own block and is rejected. The second one is therefore
        // built from the unchanged parameters, which the checks between them confirm.
        CTriggerPropertiesDlg dlg(m_doc.get());
        On<QComboBox>(dlg, kIdTpPortABox)->setCurrentIndex(3);
        // The argument is the port, not the preset: port A's box already stands at 3, and the
        // handler fills the edit with that preset's -1.3.
        dlg.OnPresetChanged(0);
        EXPECT_EQ(On<QLineEdit>(dlg, kIdTpPortAEdit)->text(), "-1.3");
        On<QComboBox>(dlg, kIdTpCountBox)->setCurrentIndex(5);
        dlg.reject();
    }
    EXPECT_EQ(Param().GetPortLevelType(0), 0);
    EXPECT_EQ(Param().GetTriggerCount(), 1);
    EXPECT_FALSE(m_doc->IsSettingsChanged());

    CTriggerPropertiesDlg dlg(m_doc.get());
    On<QComboBox>(dlg, kIdTpPortABox)->setCurrentIndex(3);
    dlg.OnPresetChanged(0);
    // Index 5 of the count list stands for 10, the value expected in the parameters after OK.
    On<QComboBox>(dlg, kIdTpCountBox)->setCurrentIndex(5);
    dlg.OnPositionChosen(2);
    On<QComboBox>(dlg, kIdTpPositionBox)->setCurrentIndex(2);
    // OnOK copies preset, voltage, count and position together and closes with Accepted; the
    // changed flag goes up only here.
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Param().GetPortLevelType(0), 3);
    EXPECT_DOUBLE_EQ(Param().GetPortVoltage(0), -1.3);
    EXPECT_EQ(Param().GetTriggerCount(), 10);
    EXPECT_EQ(Param().GetTriggerBarPos(), 408);  // trunc(2048 / 100 * 20) - 1
    EXPECT_EQ(Param().GetTriggerPosIndex(), 2);
    EXPECT_TRUE(m_doc->IsSettingsChanged());
}

TEST_F(TriggerPropertiesTest, RefusedTypedCountKeepsTheDialogOpen)
{
    CTriggerPropertiesDlg dlg(m_doc.get());
    auto* box = On<QComboBox>(dlg, kIdTpCountBox);
    box->setCurrentIndex(CTriggerPropertiesDlg::kUserDefinedIndex);
    // 70000 is above 65535, so OnOK returns false after its message and the stored count keeps its
    // 1. The caller must look at the return value, as the dialog is not accepted.
    On<QLineEdit>(dlg, kIdTpCountEdit)->setText("70000");
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(Boxes().back(), "Please enter a number between 1 and 65535!");
    EXPECT_EQ(Param().GetTriggerCount(), 1);
}

TEST_F(TriggerPropertiesTest, RestoreDefaults)
{
    Param().SetTriggerCount(7);
    Param().SetTriggerPage(3);
    // Port B gets a user value that differs from every default, so the checks below can tell a
    // real reset from a value that was already right.
    Param().SetPortLevelType(1, 4);
    Param().SetPortVoltage(1, 3.3);
    CTriggerPropertiesDlg dlg(m_doc.get());
    dlg.OnRestoreDefaults();
    EXPECT_EQ(On<QComboBox>(dlg, kIdTpCountBox)->currentText(), "1");
    EXPECT_EQ(On<QComboBox>(dlg, kIdTpPageBox)->currentText(), "1");
    EXPECT_EQ(On<QComboBox>(dlg, kIdTpPortBBox)->currentText(), "TTL");
    // The threshold edits of this dialog have consecutive ids, so + 1 is port B. The sheet's pages
    // step by two instead.
    EXPECT_EQ(On<QLineEdit>(dlg, kIdTpPortAEdit + 1)->text(), "1.5");
    EXPECT_EQ(On<QComboBox>(dlg, kIdTpPositionBox)->currentText(), "50%");
    EXPECT_EQ(On<QComboBox>(dlg, kIdTpSplitBox)->currentText(), "1024 bits");
    EXPECT_TRUE(On<QRadioButton>(dlg, kIdTpPositionRadio)->isChecked());
    EXPECT_FALSE(On<QRadioButton>(dlg, kIdTpSplitRadio)->isChecked());
    EXPECT_EQ(Param().GetTriggerCount(), 7);  // nothing stored before OK
}

// ---- the shared edits ----

TEST_F(TriggerPropertiesTest, FilteredEditsKeepOrRefuseWhatIsTyped)
{
    // RAM size index 0 fixes the page limit at 8192, on which the "pages" and "tpage" rows depend.
    Param().SetRamSizeIndex(0);
    struct Case {
        const char* edit;
        const char* start;
        const char* typed;
        const char* after;
        const char* message;  // empty: no message
    };
    // There are two ways to refuse input. A wrong character or one too many is dropped silently:
    // "1a2" leaves "12", and the digits edit stops after nine characters. A number out of range is
    // replaced by a default with a message: the last key of "65536" turns the text into "1".
    const Case cases[] = {
        {"super", "", "65535", "65535", ""},
        {"super", "", "65536", "1", "Please enter a number between 1 and 65535!"},
        {"super", "", "0", "1", "Please enter a number between 1 and 65535!"},
        {"super", "", "1a2", "12", ""},
        {"count", "", "65536", "1", "Please enter a number between 1 and 65535!"},
        {"voltage", "", "-5.9", "-5.9", ""},
        {"voltage", "", "7", "1.5", "Please enter a number between -6.0 and 6.0!"},
        {"voltage", "", "1x", "1", ""},
        {"position", "", "100", "100", ""},
        {"position", "", "101", "50%", "Please enter a number between 0% and 100%!"},
        {"pages", "", "8192", "8192", ""},
        {"pages", "", "8193", "1", "Please enter a number between! 1 ~ 8192  "},
        {"tpage", "", "8193", "1", "Please enter a number between 1 and 8192!"},
        {"digits", "", "12345678901", "123456789", ""},
        {"digits", "", "1a-2", "12", ""},
        {"time", "", "10.5usx", "10.5us", ""},
        {"time", "", "123456789012345", "12345678901234", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        // A new host for each row owns the edit as its child and deletes it at the end of the
        // round, so nothing typed carries over to the next row.
        QWidget host;
        QLineEdit* edit = nullptr;
        const std::string name = c.edit;
        if (name == "super")
            edit = new CSuperEdit(&host);
        else if (name == "count")
            edit = new CCountEdit(&host);
        else if (name == "voltage")
            edit = new CVoltageEdit(&host);
        else if (name == "position")
            edit = new CTriggerPosEdit(&host);
        else if (name == "pages") {
            // The two page edits are given the document before any typing, because their upper
            // limit is not a constant but comes from the document's settings.
            auto* e = new CPageCountEdit(&host);
            e->SetDocument(m_doc.get());
            edit = e;
        } else if (name == "tpage") {
            auto* e = new CTriggerPageEdit(&host);
            e->SetDocument(m_doc.get());
            edit = e;
        } else if (name == "digits")
            edit = new CDigitsEdit(&host);
        else
            edit = new CTimeValueEdit(&host);
        host.show();
        edit->setText(QString::fromLatin1(c.start));
        // The boxes are counted after the start text is set, so only messages caused by the keys
        // are compared.
        const size_t before = Boxes().size();
        // Keys arrive one by one, so each text on the way must pass too: "-5.9" goes through "-",
        // "-5" and "-5." without a message.
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), c.after);
        if (*c.message) {
            // The size is asserted before back() is read, so a missing message ends the test
            // instead of comparing an older box.
            ASSERT_GT(Boxes().size(), before);
            EXPECT_EQ(Boxes().back(), c.message);
        } else {
            EXPECT_EQ(Boxes().size(), before);
        }
    }
}

}  // namespace
