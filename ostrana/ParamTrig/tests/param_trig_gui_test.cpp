// The trigger-parameters panel in its Qt view, offscreen: the tab strip, the showing page,
// a tab clicked, the channel colour of a group, and Apply clicked.
#include "param_trig_fixture.h"

#include "platform/cvi_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace ostrana;

namespace {

// Adds a live Qt view to the panel-model fixture. The test acts through the panel code or through
// widget clicks and calls Sync before it reads the widgets, so that they show the model's present
// state.
class ParamTrigView : public ptest::ParamTrigFixture {
protected:
    void SetUp() override
    {
        // The base resets the panel model first, so the view starts on an empty one.
        ptest::ParamTrigFixture::SetUp();
        view = std::make_unique<cvi::View>();
    }
    void TearDown() override
    {
        // The view goes while the model it shows still stands, because the base teardown resets
        // that model.
        view.reset();
        ptest::ParamTrigFixture::TearDown();
    }
    QTabBar* Strip(int frame) { return view->PanelWidget(frame)->findChild<QTabBar*>(); }
    // PanelWidget gives null for a panel that has no widget, as after Cancel below, so the pointer
    // is tested before isVisible.
    bool Shown(int page) { return view->PanelWidget(page) && view->PanelWidget(page)->isVisible(); }
    std::unique_ptr<cvi::View> view;
};

TEST_F(ParamTrigView, TheTabStripShowsTheSixPagesAndAClickSwitchesThem)
{
    data[TypeTrigger] = kTrigDelay;
    // Sources count from 0, so 1 is CH2, whose green is looked for below.
    data[SourceTrigger] = 1;
    data[Holdoff] = 100;
    const int frame = OuvrirPanelParamTrig();
    view->Sync();
    QWidget* w = view->PanelWidget(frame);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle().toStdString(), "- " + ScopeState().NomFichierScope + " - Trigger parameters");
    QTabBar* strip = Strip(frame);
    ASSERT_TRUE(strip);
    QStringList titles;
    for (int i = 0; i < strip->count(); ++i)
        titles << strip->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Main", "Pulse", "Delay", "Count", "TV", "Line"}));
    // The trigger kind doubles as the tab's index, so kTrigDelay names both the stored kind and
    // the third tab.
    EXPECT_EQ(strip->currentIndex(), kTrigDelay);
    EXPECT_TRUE(Shown(TabOnglet[kTrigDelay]));
    EXPECT_FALSE(Shown(TabOnglet[kTrigEdge]));

    // The hold-off in its unit, with the focus.
    auto* holdoff = qobject_cast<QDoubleSpinBox*>(view->CtrlWidget(TabOnglet[kTrigDelay], kPtHoldoff));
    ASSERT_TRUE(holdoff);
    // One count is 10 ns: 100 counts make 1000 ns, shown as 1.0 beside the unit µs.
    EXPECT_DOUBLE_EQ(holdoff->value(), 1.0);
    EXPECT_EQ(holdoff->window()->focusWidget(), holdoff);
    QLabel* unit = holdoff->parentWidget()->findChild<QLabel*>();
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->text(), QString::fromUtf8("µs"));

    // The main group of CH2 in green: the level's label is painted in 0x00A000.
    QWidget* level = view->CtrlWidget(TabOnglet[kTrigDelay], kPtLevel);
    QLabel* levelLabel = level->parentWidget()->findChild<QLabel*>();
    ASSERT_TRUE(levelLabel);
    EXPECT_EQ(levelLabel->palette().color(QPalette::WindowText), QColor(0x00, 0xA0, 0x00));
    QImage image = levelLabel->grab().toImage();
    bool green = false;
    for (int y = 0; y < image.height() && !green; ++y)
        for (int x = 0; x < image.width() && !green; ++x) {
            QColor c = image.pixelColor(x, y);
            // Bounds instead of an exact colour let blended edge pixels pass. Full 0x00A000 has
            // green 0xA0, above 0x60, while black fails on green and white fails on red.
            green = c.green() > 0x60 && c.red() < 0x40 && c.blue() < 0x40;
        }
    EXPECT_TRUE(green) << "the label's text shows green";

    // A person clicks the Line tab.
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(kTrigLine).center());
    view->Sync();
    EXPECT_EQ(ParamTrig.TypeTrig, kTrigLine);
    EXPECT_EQ(strip->currentIndex(), kTrigLine);
    EXPECT_TRUE(Shown(TabOnglet[kTrigLine]));
    EXPECT_FALSE(Shown(TabOnglet[kTrigDelay]));

    // Falling on the Line page, then Apply clicked: the line slope goes out.
    auto* falling = qobject_cast<QAbstractButton*>(view->CtrlWidget(TabOnglet[kTrigLine], kPtFalling));
    ASSERT_TRUE(falling);
    falling->click();
    view->Sync();
    EXPECT_TRUE(falling->isChecked());
    // Empties the transcript so that the comparison below holds only what the click on Apply
    // sends.
    sim.Instrument().ClearTranscript();
    auto* apply = qobject_cast<QPushButton*>(view->CtrlWidget(frame, kFrameApply));
    ASSERT_TRUE(apply);
    EXPECT_EQ(apply->text(), "Apply");
    apply->click();
    // Three commands: the changed slope, then the two of arming.
    EXPECT_EQ(Received(3), ptest::Join({{":TRIG:SEQ6:SLOP NEG"}, ptest::Arm("LINE")}));

    // Cancel clicked: the window goes.
    qobject_cast<QPushButton*>(view->CtrlWidget(frame, kFrameCancel))->click();
    view->Sync();
    EXPECT_EQ(ScopeState().FenPrinc[kPanelParamTrig], 0);
    EXPECT_EQ(view->PanelWidget(frame), nullptr);
}

} // namespace
