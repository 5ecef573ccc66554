// "Background Colors": three colour buttons, colours in and out, custom colours from the profile.
#include "modal_answer.h"
#include "background_colors_dialog.h"
#include "color_button.h"
#include "temp_profile.h"

#include "platform/profile.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The fixture gives each test its own profile object and, after the test, passes nullptr to
// SetColorButtonDialog, so a scripted colour dialog set by one test is not left in place for the
// next.
class BackgroundColorsTest : public ::testing::Test {
protected:
    void TearDown() override { SetColorButtonDialog(nullptr); }
    // Samples a quarter of the way across at mid height, off the button's centre. The conversion
    // to RGB32 makes the pixel opaque, so it compares equal to a qRgb value.
    static QRgb Swatch(CColorButton* b)
    {
        return b->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(b->width() / 4, b->height() / 2);
    }
    // Clicks the dialog's OK or Cancel once it runs.
    static void PressLater(CBackgroundColorsDlg& dlg, QDialogButtonBox::StandardButton which,
                           std::function<void()> before = {})
    {
        // Has to be set up before exec(), which blocks until the dialog closes. The answer runs
        // after this function has returned, so the button and the callback are captured by copy,
        // while dlg must outlive the run.
        velmora_test::AnswerModalOf<CBackgroundColorsDlg>([&dlg, which, before](CBackgroundColorsDlg& shown) {
            EXPECT_EQ(&shown, &dlg);
            if (before)
                before();
            dlg.findChild<QDialogButtonBox*>()->button(which)->click();
        });
    }
    TempProfile profile{"velmora_bkcolors"};
};

}  // namespace

TEST_F(BackgroundColorsTest, ShowsTheColoursHandedInAndTheProfileCustomColours)
{
    // Written before the dialog exists, so the value is there whenever the dialog reads it. Entry
    // clr2 is expected at index 2, and entries never written as white.
    plat::CProfile::Default()->WriteInt("CustomColor", "clr2", 0x010203);
    CBackgroundColorsDlg dlg;
    dlg.m_waveBackground = 0x0000FF;   // red
    dlg.m_listBackground1 = 0x00FF00;  // green
    dlg.m_listBackground2 = 0xFF0000;  // blue
    dlg.OnInitDialog();
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Background Colors");
    EXPECT_EQ(dlg.findChild<QGroupBox*>()->title(), "Colors Settings");
    QStringList labels;
    for (QLabel* l : dlg.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{"Waveform Background:", "List Background Color1:", "List Background Color2:"}));
    struct Case {
        int id;
        QRgb shown;
    };
    // Colours go in with red in the low byte, so 0x0000FF must show as qRgb(255, 0, 0).
    for (const Case& c : {Case{1088, qRgb(255, 0, 0)}, Case{1089, qRgb(0, 255, 0)}, Case{1090, qRgb(0, 0, 255)}}) {
        CColorButton* b = dlg.findChild<CColorButton*>(QString::number(c.id));
        ASSERT_NE(b, nullptr) << c.id;
        EXPECT_EQ(b, dlg.Button(c.id));
        EXPECT_EQ(Swatch(b), c.shown) << c.id;
    }
    EXPECT_EQ(dlg.m_customColors[2], 0x010203u);
    EXPECT_EQ(dlg.m_customColors[0], 0xFFFFFFu);
    EXPECT_EQ(dlg.m_customColors[15], 0xFFFFFFu);
}

TEST_F(BackgroundColorsTest, OkTakesThePickedColoursAndCancelLeavesTheCallersValues)
{
    struct Case {
        QDialogButtonBox::StandardButton press;
        bool taken;
    };
    for (const Case& c : {Case{QDialogButtonBox::Ok, true}, Case{QDialogButtonBox::Cancel, false}}) {
        // Both rounds share one profile, so clr7 is made white again and the Cancel round does not
        // depend on what the Ok round left.
        plat::CProfile::Default()->WriteInt("CustomColor", "clr7", 0xFFFFFF);
        SetColorButtonDialog([](QWidget*, uint32_t initial, std::array<uint32_t, 16>& custom, uint32_t& chosen) {
            custom[7] = 0x0A0B0C;
            // Deriving the choice from the initial colour also checks that each button hands over
            // its own: 0x000000 gives 0x101010, 0x313131 gives 0x212121.
            chosen = initial ^ 0x101010;
            return true;
        });
        CBackgroundColorsDlg dlg;
        dlg.m_waveBackground = 0x000000;
        dlg.m_listBackground1 = 0x111111;
        dlg.m_listBackground2 = 0x313131;
        PressLater(dlg, c.press, [&dlg] {
            QTest::mouseClick(dlg.Button(1088), Qt::LeftButton);
            QTest::mouseClick(dlg.Button(1090), Qt::LeftButton);
        });
        const int result = dlg.exec();
        EXPECT_EQ(result, c.taken ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dlg.m_waveBackground, c.taken ? 0x101010u : 0x000000u);
        EXPECT_EQ(dlg.m_listBackground1, 0x111111u);  // not touched
        EXPECT_EQ(dlg.m_listBackground2, c.taken ? 0x212121u : 0x313131u);
        // after OK the dialog holds the custom colours as the colour dialog left them
        EXPECT_EQ(dlg.m_customColors[7], c.taken ? 0x0A0B0Cu : 0xFFFFFFu);
    }
}
