// "Synch Parameter Setting": the four points follow the check box, and OK gives the three values.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

#include "synch_param_dlg.h"

namespace {

using velmora::CSynchParamDlg;

// Clicks through the synch dialog as a user would: the check box greys or frees the two pairs of
// radio buttons, and the dialog's getters give the choices after accept(). Widgets are found by
// object name, and a wrong name gives null.
QRadioButton* Point(CSynchParamDlg& d, const char* name) { return d.findChild<QRadioButton*>(name); }

TEST(SynchParamDlg, PointsEnabledOnlyWhileSynchIsOnAndTheValuesAfterOk)
{
    CSynchParamDlg d;
    d.SetSyncOn(false);
    d.SetListTop(true);
    d.SetWaveMiddle(true);
    d.show();
    auto* box = d.findChild<QCheckBox*>("SyncOn");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Activate Packet and Waveform Synch");
    const char* points[] = {"ListTop", "ListMiddle", "WaveLeft", "WaveMiddle"};
    for (const char* p : points) {
        ASSERT_NE(Point(d, p), nullptr) << p;
        EXPECT_FALSE(Point(d, p)->isEnabled()) << p << ": synch off";
    }
    EXPECT_TRUE(Point(d, "ListTop")->isChecked());
    EXPECT_TRUE(Point(d, "WaveMiddle")->isChecked());

    // Clicks near the left edge, where the indicator is; the middle of a wide box can lie past its
    // label, where a click doesn't count.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    EXPECT_TRUE(box->isChecked());
    for (const char* p : points)
        EXPECT_TRUE(Point(d, p)->isEnabled()) << p << ": synch on";
    // One button of each pair is switched, so both getters have to turn from true to false.
    QTest::mouseClick(Point(d, "ListMiddle"), Qt::LeftButton, {}, QPoint(4, Point(d, "ListMiddle")->height() / 2));
    QTest::mouseClick(Point(d, "WaveLeft"), Qt::LeftButton, {}, QPoint(4, Point(d, "WaveLeft")->height() / 2));
    d.accept();
    EXPECT_TRUE(d.IsSyncOn());
    EXPECT_FALSE(d.IsListTop()) << "Middle";
    EXPECT_FALSE(d.IsWaveMiddle()) << "Left";

    // Switched off again, the points are greyed and keep their choice.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    for (const char* p : points)
        EXPECT_FALSE(Point(d, p)->isEnabled()) << p;
    EXPECT_TRUE(Point(d, "ListMiddle")->isChecked());
}

// The dialog isn't shown here: SetSyncOn(true) alone has to enable the points, and false for the
// two other setters means Middle and Left.
TEST(SynchParamDlg, OpenedWithSynchOnShowsThePointsEnabled)
{
    CSynchParamDlg d;
    d.SetSyncOn(true);
    d.SetListTop(false);
    d.SetWaveMiddle(false);
    EXPECT_TRUE(Point(d, "ListTop")->isEnabled());
    EXPECT_TRUE(Point(d, "ListMiddle")->isChecked());
    EXPECT_TRUE(Point(d, "WaveLeft")->isChecked());
}

}  // namespace
