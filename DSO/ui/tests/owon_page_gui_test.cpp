// The Owon page as a person sees and uses it: the note and units, the two
// fields that always apply, their filters, the range checks that put "0" back
// into the field, and the 64-bit trigger position.
#include "owon_page.h"
#include "dso_ui_fixture.h"

#include "dso_settings_dlg.h"
#include "num_edit.h"
#include "tessaro_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace dso;
using P = COwonPage;

namespace {

// Fixture for the Owon tests. The page and the tests work on the same shared settings, so a test
// has to put the connection flag, model and stored values in place before it builds or connects a
// page. OK is then judged by its return value, the recorded message boxes and what the settings
// hold afterwards.
class OwonPageTest : public DsoUiTest {
protected:
    void SetUp() override
    {
        DsoUiTest::SetUp();
        Oscilloscopeparamdata().m_nBrand = kOwon;
    }
    // Model and flag are written before the page is made, so the page starts out connected. Tests
    // that need the disconnected state build P directly instead.
    std::unique_ptr<P> ConnectedPage()
    {
        Oscilloscopeparamdata().m_strModel = "SDS6062";
        Oscilloscopeparamdata().m_bConnected = true;
        return ShowPage<P>(false);
    }
};

TEST_F(OwonPageTest, ShowsItsNoteAndGreysEverythingWhileDisconnected)
{
    EXPECT_EQ(PageFactoryOf(kOwon), &MakePage<COwonPage>);
    P page(nullptr, 3);
    EXPECT_EQ(static_cast<QLabel*>(page.Control(P::kNote))->text(),
              "(Notes:Please make sure there is waveform data on the oscilloscope before connecting.)");
    EXPECT_EQ(static_cast<QLabel*>(page.Control(P::kPs))->text(), "ps");
    EXPECT_EQ(static_cast<QLabel*>(page.Control(P::kNs))->text(), "ns");
    for (int id : {P::kGroup, P::kModelLabel, P::kDelay, P::kPosition, P::kNote, P::kModel})
        EXPECT_FALSE(page.Control(id)->isEnabled()) << id;

    Oscilloscopeparamdata().m_strModel = "SDS7102";
    // 100000000000 lies above 4294967295, the largest 32-bit value, so a position narrowed to 32
    // bits on its way to the field would show other digits.
    Oscilloscopeparamdata().m_owonSettings.m_nTriggerPosition = 100000000000;
    // Model and position were written after the page was built, so connecting has to load them
    // from the settings.
    page.SetConnected(true);
    EXPECT_EQ(Edit(page, P::kModel)->text(), "SDS7102");
    EXPECT_EQ(Edit(page, P::kPosition)->text(), "100000000000");
    EXPECT_TRUE(page.Control(P::kDelay)->isEnabled());
    EXPECT_FALSE(page.Control(P::kModel)->isEnabled());
}

// Both makers' pages come from the dialog's table and sit under its controls.
TEST_F(OwonPageTest, TheDialogShowsTheMakersPageUnderItsControls)
{
    CDsoSettingsDlg dlg;
    dlg.show();
    // Height of the dialog without a page. Each pass expects this plus the height of the page now
    // shown and 5 more, so choosing another maker must also resize the dialog.
    const int base = DialogRect(0, 0, 250, 115).height();
    for (const auto& [name, brand] : {std::pair{"Owon", kOwon}, {"Tessaro", kTessaro}}) {
        SCOPED_TRACE(name);
        Choose(dlg.BrandList(), name);
        CDsoPage* page = dlg.Page(brand);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(brand == kOwon ? dynamic_cast<COwonPage*>(page) != nullptr
                                   : dynamic_cast<CTessaroPage*>(page) != nullptr);
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(dlg.height(), base + page->height() + 5);
    }
}

TEST_F(OwonPageTest, TheFieldsFilterWhatIsTyped)
{
    auto page = ConnectedPage();
    // Typed keys pass the field's filter: the position drops the minus and shows 42, while the
    // delay keeps it. Text set by code can still be negative, as the OK cases show.
    Type(*page, P::kPosition, "-42");
    EXPECT_EQ(Edit(*page, P::kPosition)->text(), "42");
    Type(*page, P::kDelay, "-42");
    EXPECT_EQ(Edit(*page, P::kDelay)->text(), "-42");
}

TEST_F(OwonPageTest, OkStoresBothValuesOrPutsZeroIntoTheBadField)
{
    const std::string m46 = "Please enter a number between -1000000 and 1000000.";
    const std::string m162 = "Please enter a number between -100000000000 and 100000000000.";
    struct Case {
        QString delay, position;
        bool ok;
        std::string message;
        int badField;
        int storedDelay;
        int64_t storedPosition;
    };
    // The delay is checked and stored before the position, so a refused position leaves the new
    // -250 in place while a refused delay leaves both values at 9. The limits themselves are
    // accepted, an empty field is refused, and 12.7 is cut to 12.
    const Case cases[] = {
        {"-250", "500", true, "", 0, -250, 500},
        {"1000000", "100000000000", true, "", 0, 1000000, 100000000000},
        {"12.7", "-100000000000", true, "", 0, 12, -100000000000},
        {"", "500", false, m46, P::kDelay, 9, 9},
        {"1000001", "500", false, m46, P::kDelay, 9, 9},
        {"-250", "100000000001", false, m162, P::kPosition, -250, 9},  // the delay that passed stays
        {"-250", "", false, m162, P::kPosition, -250, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay.toStdString() + " / " + c.position.toStdString());
        // No case enters 9, so a 9 found after OK means the value was not written.
        Oscilloscopeparamdata().m_owonSettings = OwonSettings{9, 9};
        auto page = ConnectedPage();
        Edit(*page, P::kDelay)->setText(c.delay);
        Edit(*page, P::kPosition)->setText(c.position);
        m_boxes.clear();
        EXPECT_EQ(page->Apply(), c.ok);
        EXPECT_EQ(m_boxes, c.ok ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(Oscilloscopeparamdata().m_owonSettings.m_nStackingDelay, c.storedDelay);
        EXPECT_EQ(Oscilloscopeparamdata().m_owonSettings.m_nTriggerPosition, c.storedPosition);
        if (!c.ok) {
            QLineEdit* edit = Edit(*page, c.badField);
            EXPECT_EQ(edit->text(), "0");
            EXPECT_EQ(edit->selectedText(), "0");
            // focusWidget() names the page's focus child even if its window is not the active one,
            // so this check does not depend on window activation.
            EXPECT_EQ(page->focusWidget(), edit);
        }
    }
}

TEST_F(OwonPageTest, OkWhileDisconnectedKeepsTheOldValues)
{
    Oscilloscopeparamdata().m_owonSettings = OwonSettings{5, 6};
    P page(nullptr, 3);
    Edit(page, P::kDelay)->setText("100");
    // This is no number, so success without a message box shows that OK skips the field checks
    // while disconnected.
    Edit(page, P::kPosition)->setText("bad");
    EXPECT_TRUE(page.Apply());
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Oscilloscopeparamdata().m_owonSettings.m_nStackingDelay, 5);
    EXPECT_EQ(Oscilloscopeparamdata().m_owonSettings.m_nTriggerPosition, 6);
}

} // namespace
