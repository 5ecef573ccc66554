// The toolbar controls as a person uses them: typing into the numeric box
// edits, the true-colour toolbar's images and the "Toolbars" page.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "known_model_host.h"
#include "model_options_image.h"
#include "platform/message_box.h"
#include "platform/number_typing.h"
#include "platform/profile.h"
#include "temp_profile.h"
#include "toolbar_combos.h"
#include "toolbar_manager.h"
#include "true_color_toolbar.h"
#include "velmora_doc.h"

using namespace velmora;
using velmora_test::MakeOptions;

namespace {

// Gives each test its own profile, a known model as document host and a list of the message boxes
// raised. SetUp hands out pointers into the fixture, and TearDown must take them back before the
// members are destroyed.
class ToolbarControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        velmora_test::UseModelSourceOf(m_host.identity);
        SetDocumentHost(&m_host);
        // The box is recorded and answered with OK at once, so a refused number does not stop the
        // test waiting for a person.
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_boxes.push_back(r);
            return plat::IDOK;
        });
    }
    void TearDown() override
    {
        plat::SetMessageBoxHandler(nullptr);
        SetDocumentHost(nullptr);
        param_tables::SetModelSource(nullptr);
    }
    // A combo in a shown window with its edit part focused.
    template <class Combo>
    std::unique_ptr<Combo> Shown()
    {
        // The edit part gets the focus as it would from a click. The caller must keep the returned
        // combo alive for as long as it uses a pointer to that edit.
        auto combo = std::make_unique<Combo>();
        combo->show();
        combo->Edit()->setFocus();
        return combo;
    }

    // Declared first, so it is destroyed last and the profile outlives the host.
    TempProfile m_profile{"velmora_tbcontrols"};
    velmora_test::KnownModelHost m_host;
    std::vector<plat::MessageBoxRequest> m_boxes;
};

}  // namespace

TEST_F(ToolbarControlsTest, NumericEditsCheckTheNumberAfterEveryKey)
{
    // One typing run: the keys sent to a fresh box, then the text, value, warning and balloon
    // expected after the last key.
    struct Case {
        const char* name;
        int kind;  // 0 font size, 1 row height, 2 trigger position, 3 trigger count, 4 trigger pages
        std::optional<std::pair<int, int>> option10;  // option file with switch 10 = value
        const char* keys;
        const char* text;
        int value;
        const char* message;  // empty: no warning
        const char* balloon = "";  // the balloon at the field ("" none)
    };
    // A typed decimal mark is refused where it is typed, with the balloon, the text as it was:
    // "2,8" never becomes 28 unnoticed.
    const char* const numberOnly = "Only a number can be typed here.";
    // A refused number goes back to the box's starting value, not to the last accepted one: typing
    // 190 as a font size passes 1 and 19, yet the box ends at 12. A swallowed letter leaves the
    // text empty while the value stays 12.
    const Case cases[] = {
        {"font: a comma refused", 0, {}, "2,", "2", 2, "", numberOnly},
        {"height: a point refused", 1, {}, "2.", "2", 2, "", numberOnly},
        {"position: a comma refused", 2, std::pair{10, 1}, "1,", "1", 1, "", numberOnly},
        {"count: a comma refused", 3, {}, "12,", "12", 12, "", numberOnly},
        {"pages: a point refused", 4, {}, "1.", "1", 1, "", numberOnly},
        {"font 190 refused", 0, {}, "190", "12", 12, "Please enter a number between 1 and 180!"},
        {"font letter swallowed", 0, {}, "a", "", 12, ""},
        {"font 48 kept", 0, {}, "48", "48", 48, ""},
        {"height 0 refused", 1, {}, "0", "18", 18, "Please enter a number between 1 and 180!"},
        {"position 100 passes with option 10", 2, std::pair{10, 1}, "100", "100", 100, ""},
        {"position 100 refused without option 10", 2, std::pair{10, 0}, "100", "50%", 50,
         "Please enter a number between 1% and 99%!"},
        {"position 0 refused without option 10", 2, std::pair{10, 0}, "0", "50%", 50,
         "Please enter a number between 1% and 99%!"},
        {"position 101 refused without file", 2, {}, "101", "50%", 50, "Please enter a number between 0% and 100%!"},
        {"count 65536 refused", 3, {}, "65536", "1", 1, "Please enter a number between 1 and 65535!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.clear();
        // The options are set anew for each case, so a case without switch 10 does not inherit the
        // file of the one before.
        m_host.options = c.option10 ? MakeOptions({*c.option10}, {{4, 180}}) : CModelOptions();
        std::unique_ptr<CEditCombo> combo;
        CNumberEdit* edit = nullptr;
        switch (c.kind) {
        // Moving the pointer into combo hands over ownership without moving the control, so edit
        // stays valid until the end of the pass.
        case 0: { auto b = Shown<CFontSizeCombo>(); edit = b->Edit(); combo = std::move(b); break; }
        case 1: { auto b = Shown<CItemHeightCombo>(); edit = b->Edit(); combo = std::move(b); break; }
        case 2: { auto b = Shown<CTriggerPosCombo>(); edit = b->Edit(); combo = std::move(b); break; }
        case 4: { auto b = Shown<CPageCountCombo>(); edit = b->Edit(); combo = std::move(b); break; }
        default: { auto b = Shown<CTriggerCountCombo>(); edit = b->Edit(); combo = std::move(b); break; }
        }
        QTest::keyClicks(edit, c.keys);
        EXPECT_EQ(edit->text().toStdString(), c.text);
        EXPECT_EQ(edit->GetValue(), c.value);
        // Even a swallowed letter or a refused mark counts as a modification.
        EXPECT_TRUE(edit->IsModified());
        if (*c.message) {
            // Exactly one box shows that the keys before the refused one passed: of 65536, the
            // numbers 6, 65, 655 and 6553 raise nothing.
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].text, c.message);
            EXPECT_EQ(m_boxes[0].caption, "Vexora Logic Analyzer");
            // With the whole text selected, the next key typed replaces it.
            EXPECT_EQ(edit->selectedText(), edit->text()) << "the restored text is all selected";
        } else {
            EXPECT_TRUE(m_boxes.empty());
        }
        // Checked in each case, so a number out of range must raise its box without a balloon, and
        // a refused mark the reverse.
        EXPECT_EQ(plat::FieldBalloonText(edit).toStdString(), c.balloon);
    }
    // A dropped "2.8" stops at its mark, with the balloon.
    auto font = Shown<CFontSizeCombo>();
    // The text is taken up to the refused mark: the 2 goes in, the point stops it, and the 8 after
    // it is not added.
    font->Edit()->TypeText(QStringLiteral("2.8"));
    EXPECT_EQ(font->Edit()->text().toStdString(), "2");
    EXPECT_EQ(plat::FieldBalloonText(font->Edit()).toStdString(), numberOnly);
}

TEST_F(ToolbarControlsTest, BackspaceIsCheckedLikeADigit)
{
    m_host.options = MakeOptions({{10, 1}});
    auto combo = Shown<CTriggerPosCombo>();
    QTest::keyClicks(combo->Edit(), "5");
    QTest::keyClick(combo->Edit(), Qt::Key_Backspace);
    // The 5 alone is accepted, so the one box comes from Backspace, which leaves the field empty
    // and brings back 50%.
    ASSERT_EQ(m_boxes.size(), 1u) << "an emptied field is refused with the option file";
    EXPECT_EQ(combo->Edit()->text(), "50%");
}

TEST_F(ToolbarControlsTest, PageEditIsBoundedByItsDocumentsRamSize)
{
    CVelmoraDoc doc;
    doc.GetParam().SetRamSizeIndex(5);
    ASSERT_EQ(doc.GetParam().GetRamSizeIndex(), 5);
    auto combo = Shown<CPageCountCombo>();
    combo->SetDocument(&doc);
    // The limit comes from the document, so SetDocument has to come before the typing. Both 3 and
    // 32 are within it.
    QTest::keyClicks(combo->Edit(), "32");
    EXPECT_TRUE(m_boxes.empty()) << "model family 3 at 256K: 32 pages";
    // The cursor is put at the end so that the next digit makes 321, which is over 32 and sends
    // the field back to 1.
    QTest::keyClick(combo->Edit(), Qt::Key_End);
    QTest::keyClicks(combo->Edit(), "1");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Please enter a number between! 1 ~ 32  ");
    EXPECT_EQ(combo->Edit()->text(), "1");
    EXPECT_EQ(combo->Edit()->GetValue(), 1);

    m_boxes.clear();
    m_host.options = MakeOptions({}, {{0, 20}});
    doc.GetParam().SetRamSizeIndex(0);
    // The 1 left by the refusal is removed first; otherwise the new digits could be added to it.
    combo->Edit()->clear();
    QTest::keyClicks(combo->Edit(), "21");
    // The 2 passes and 21 is refused, so one box is expected.
    ASSERT_EQ(m_boxes.size(), 1u) << "the option file's 20 pages, not 8192";
    EXPECT_NE(m_boxes[0].text.find(" 1 ~ 20 "), std::string::npos);
}

TEST_F(ToolbarControlsTest, ToolbarLoadsOnlyTheListsItIsGiven)
{
    CTrueColorToolBar bar("Standard");
    QAction* first = bar.addAction("New");
    bar.AddImageSlot(first);
    bar.AddImageSlot(nullptr);  // a placeholder keeps its picture's place
    QAction* third = bar.addAction("Save");
    bar.AddImageSlot(third);
    // The bitmap number 260 is given for the normal list alone; the zeros mean that no hot or
    // disabled list is loaded.
    ASSERT_TRUE(bar.LoadColorImages(16, 260, 0, 0));
    EXPECT_EQ(bar.Images(CTrueColorToolBar::kNormalImages).size(), 4u) << "the Standard strip holds 4 pictures";
    EXPECT_TRUE(bar.Images(CTrueColorToolBar::kHotImages).empty());
    EXPECT_TRUE(bar.Images(CTrueColorToolBar::kDisabledImages).empty());
    EXPECT_FALSE(first->icon().isNull());
    // Save is the third slot and must show picture 2. If the empty slot took no place, it would
    // show picture 1.
    EXPECT_EQ(third->icon().pixmap(16, 16).toImage().pixel(8, 8),
              bar.Images(CTrueColorToolBar::kNormalImages)[2].pixel(8, 8));
    // A missing bitmap fails and leaves the lists loaded before.
    EXPECT_FALSE(bar.LoadColorImages(16, 260, 260, 9999));
    // The hot list was empty before this call, so its 4 pictures show that it was loaded before
    // the missing bitmap made the call fail.
    EXPECT_EQ(bar.Images(CTrueColorToolBar::kHotImages).size(), 4u);
    EXPECT_TRUE(bar.Images(CTrueColorToolBar::kDisabledImages).empty());
}

TEST_F(ToolbarControlsTest, ToolbarsPageShowsTheStoredChecksAndTogglesBySelection)
{
    CToolbarManager page;
    ASSERT_FALSE(page.IsInitialised());
    SaveToolbarChecks(&page, *m_profile.profile);
    EXPECT_FALSE(m_profile.profile->ValueExists(kToolbarSection, "t0")) << "a page never shown writes nothing";

    // Showing the page fills its list and sets the initialised state that saving depends on.
    page.show();
    ASSERT_TRUE(page.IsInitialised());
    QListWidget* list = page.List();
    ASSERT_EQ(list->count(), 14);
    EXPECT_EQ(list->item(12)->text(), "Font Size");
    // The list taking the focus makes "Standard" its current entry without toggling it.
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    list->setFocus();
    // Pending focus events are handled here, so a toggle they caused by mistake would show in the
    // checks below.
    QApplication::processEvents();
    ASSERT_TRUE(list->hasFocus());
    for (int i = 0; i < 14; ++i) {
        // With nothing stored, Font Size at index 12 is the one entry that starts off. The page's
        // own state and the visible check mark are compared separately, as they could drift apart.
        EXPECT_EQ(page.IsToolbarChecked(i), i != 12) << i;
        EXPECT_EQ(list->item(i)->checkState() == Qt::Checked, i != 12) << i;
    }

    // A click on an entry toggles it, a second click on the same entry toggles it back.
    const QRect r12 = list->visualItemRect(list->item(12));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r12.center());
    EXPECT_TRUE(page.IsToolbarChecked(12));
    EXPECT_EQ(list->item(12)->checkState(), Qt::Checked);
    // The selection does not change on this second click, so toggling cannot depend on a selection
    // change alone.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r12.center());
    EXPECT_FALSE(page.IsToolbarChecked(12));
    // Moving the selection with the keyboard toggles the entry that becomes selected.
    list->setFocus();
    // The clicks left entry 12 current, so Down selects 13, which was checked and is now turned
    // off.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_FALSE(page.IsToolbarChecked(13));

    SaveToolbarChecks(&page, *m_profile.profile);
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(m_profile.profile->GetInt(kToolbarSection, "t13", -1), 0);
    EXPECT_EQ(m_profile.profile->GetInt(kToolbarSection, "t12", -1), 0);
    EXPECT_EQ(m_profile.profile->GetInt(kToolbarSection, "t0", -1), 1);
}
