// The shared controls: the Warning dialogs' silencing box in the profile, the
// hexadecimal byte edit and the condition menus with their pictures.
#include "bc_menu.h"
#include "condition_pictures.h"
#include "hex_byte_edit.h"
#include "temp_profile.h"
#include "warning_dialogs.h"

#include "platform/profile.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace velmora;

namespace {

// Exercises the warning dialogs, the hexadecimal byte edit and the condition menus through their
// public calls. For the dialogs, a test starts from an empty profile, ticks the box, accepts or
// rejects, and reads the stored keys back. Value returns -1 for a key that was not written, which
// keeps that apart from a stored 0 or 1. Tests that loop over cases call Reset in each round, so
// that one case's keys cannot satisfy the next.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    // A fresh, empty profile.
    void Reset()
    {
        // The old profile goes first; otherwise the new one would be built under the same name
        // while the old still existed.
        m_profile.reset();
        m_profile = std::make_unique<TempProfile>("velmora_controls");
    }
    std::unique_ptr<TempProfile> m_profile;
    int Value(const char* key) { return plat::CProfile::Default()->GetInt("WARNING", key, -1); }
};

}  // namespace

TEST_F(ControlsTest, WarningDialogOkStoresItsBoxUnderItsModesKeyAndCancelNothing)
{
    struct Case {
        bool filterMode;
        bool ok;
        int enable, filter;  // the two values afterwards (-1 never written)
    };
    for (const Case& c : {Case{false, true, 1, -1}, Case{true, true, -1, 1}, Case{false, false, -1, -1}}) {
        Reset();
        CWarningDlg dlg("Perfect value is:10us");
        dlg.SetFilterMode(c.filterMode);
        EXPECT_EQ(dlg.Text().toStdString(), "Perfect value is:10us");
        EXPECT_EQ(dlg.SilenceBox()->text().toStdString(), "Don't show me this warning again.");
        dlg.SilenceBox()->setChecked(true);
        c.ok ? dlg.accept() : dlg.reject();
        EXPECT_EQ(Value("MESSAGEENABLE"), c.enable) << c.filterMode << c.ok;
        EXPECT_EQ(Value("MESSAGEEWFILTER"), c.filter) << c.filterMode << c.ok;
    }
    // The last case above was cancelled, so the profile is still empty and the 0 must come from
    // this OK: an unticked box is stored too.
    CWarningDlg unticked("x");
    unticked.accept();
    EXPECT_EQ(Value("MESSAGEENABLE"), 0);
}

TEST_F(ControlsTest, WarningTipStoresByKindAndOnlyDisplayDsoNever)
{
    for (int kind : {1, 3, 5}) {
        Reset();
        CWarningTipDlg tip(nullptr, 0, kind);
        EXPECT_EQ(tip.windowTitle().toStdString(), "Warning");
        tip.SilenceBox()->setChecked(true);
        tip.accept();
        EXPECT_EQ(Value("SEL256K"), kind == 1 ? 1 : -1) << kind;
        EXPECT_EQ(Value("MESSAGE"), kind == 3 ? 1 : -1) << kind;
    }
}

TEST_F(ControlsTest, WarningTipTextsByFamilyAndKeysOnlyOnOk)
{
    // The text depends on kind and family together: kind 1 gives 61499 for family 1 but 61503 for
    // family 3. Kind 9 still gets a text, though it stores no key below.
    struct TextCase {
        int kind, family;
        unsigned id;
    } texts[] = {{1, 1, 61499}, {1, 3, 61503}, {2, 4, 61520}, {3, 7, 61521}, {4, 8, 61522}, {4, 2, 61502},
                 {5, 1, 65085}, {5, 3, 65085}, {9, 1, 61499}, {9, 8, 61503}};
    for (const TextCase& c : texts)
        EXPECT_EQ(CWarningTipDlg::TextIdFor(c.kind, c.family), c.id) << c.kind << "/" << c.family;

    // Kinds 1 and 2 share SEL256K, and 3 and 4 share MESSAGE.
    struct KeyCase {
        int kind;
        bool ok;
        int sel256k, message;
    } keys[] = {{2, true, 1, -1}, {4, true, -1, 1}, {1, false, -1, -1}, {3, false, -1, -1}, {9, true, -1, -1}};
    for (const KeyCase& c : keys) {
        Reset();
        CWarningTipDlg tip(nullptr, 0, c.kind);
        tip.SilenceBox()->setChecked(true);
        c.ok ? tip.accept() : tip.reject();
        EXPECT_EQ(Value("SEL256K"), c.sel256k) << c.kind << c.ok;
        EXPECT_EQ(Value("MESSAGE"), c.message) << c.kind << c.ok;
    }
}

TEST_F(ControlsTest, HexByteEditTakesTwoHexDigitsOnly)
{
    CHexByteEdit edit;
    edit.show();
    // The g and z are refused as non-hex, and the 3 because two digits are already there.
    QTest::keyClicks(&edit, "1g2z3");
    EXPECT_EQ(edit.text().toStdString(), "12");
    edit.clear();
    QTest::keyClicks(&edit, "aF");
    EXPECT_EQ(edit.text().toStdString(), "aF");
}

TEST_F(ControlsTest, ConditionMenusCarryTheToolbarPictures)
{
    BCMenu menu;
    EXPECT_FALSE(menu.LoadMenu(1));
    ASSERT_TRUE(menu.LoadMenu(168));
    EXPECT_EQ(menu.ItemIds(), (std::vector<unsigned>{32869, 32873, 32874, 32870, 32871, 32872}));
    EXPECT_FALSE(menu.HasImage(32870));
    ASSERT_TRUE(menu.LoadToolbar(246));
    EXPECT_TRUE(menu.HasImage(32870));
    // the rising-edge item shows picture 144
    const QImage icon = menu.actions()[3]->icon().pixmap(kPictureSize, kPictureSize).toImage();
    QImage ref(kPictureSize, kPictureSize, QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the image is compared. A new QImage has
        // undefined pixels, so the picture must cover the whole square.
        plat::CPainter dc(ref);
        DrawConditionPicture(dc, 0, 0, kPictureRising, plat::Rgb(192, 192, 192));
    }
    EXPECT_EQ(icon.convertToFormat(QImage::Format_RGB32), ref);
    menu.EnableItem(32872, false);
    // The runner replaces the popup and reports the disabled item as chosen, so the 0 comes from
    // TrackPopupMenu's own check. It is static and must be cleared afterwards.
    BCMenu::SetTrackRunner([](BCMenu&) { return 32872u; });
    EXPECT_EQ(menu.TrackPopupMenu({0, 0}), 0u);  // a greyed item gives no command
    BCMenu::SetTrackRunner(nullptr);
}
