// The top pane as a widget: column-set scrolling with three columns, bar
// names, the trigger box without a trigger, and where the choosers open.
#include "button_pane_fixture.h"
#include "top_pane.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct TopFixture : panetest::PaneDocFixture {
    CCTopPaneView pane;
    TopFixture()
    {
        doc->m_dSamplingFrequency = 1e6;
        doc->SetRecordLength(1000);
        doc->SetMemoryDepth(1000);
        doc->GetBars().CreateDefaultBars();
        pane.SetDocument(doc.get());
        pane.SetIndexMode(2);
    }
};

}  // namespace

TEST(CCTopPaneView, ThreeColumnsScrollBetweenTwoColumnSets)
{
    TopFixture f;
    f.pane.resize(500, 36);
    f.pane.Layout();
    ASSERT_EQ(f.pane.Columns().count, 3);
    auto shown = [&] {
        std::vector<int> cols;
        for (int k = 0; k < 5; ++k)
            if (f.pane.Columns().y[k] == 0)
                cols.push_back(k);
        return cols;
    };
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2}));
    const std::vector<int> later{3, 4}, first{0, 1, 2};
    const int codes[] = {1, 1, 0, 0};
    const std::vector<int> expected[] = {later, later, first, later};
    for (int i = 0; i < 4; ++i) {
        f.pane.OnVScroll(codes[i]);
        EXPECT_EQ(shown(), expected[i]) << i;
    }
    // Columns 3 and 4 take the places of columns 0 and 1.
    EXPECT_EQ(f.pane.Columns().x[3], f.pane.Columns().x[0]);
    EXPECT_EQ(f.pane.Columns().x[4], f.pane.Columns().x[1]);
    // Page and thumb codes change nothing.
    f.pane.OnVScroll(2);
    EXPECT_EQ(f.pane.GetColumnSetPos(), 0);
}

TEST(CCTopPaneView, BarNamesAndTheTriggerBox)
{
    TopFixture f;
    f.pane.resize(900, 36);
    f.doc->GetBars().GetBar(1)->SetName("ABCDEFGHIJKL");
    std::vector<TopPaneReadout> r = f.pane.Readouts();
    EXPECT_EQ(r[4].text.rfind("ABCDEFGHIJ Pos:", 0), 0u);
    // Box 3 pairs bar 1 with T; without a trigger it shows no difference.
    f.doc->SetTriggered(false);
    r = f.pane.Readouts();
    EXPECT_EQ(r[6].text, "ABCDEFGHIJ - T");
}

TEST(CCTopPaneView, ChoosersOpenNearTheClickAndChangeTheBoxes)
{
    TopFixture f;
    f.pane.resize(900, 36);
    f.pane.Layout();
    QPoint asked;
    TopPaneChoosers choosers;
    choosers.chooseBarPair = [&](CVelmoraDoc&, QPoint at, int& a, int& b) {
        asked = at;
        a = 3;
        b = 4;
        return true;
    };
    f.pane.SetDocument(f.doc.get(), choosers);
    f.pane.Render();
    const int x = f.pane.Columns().x[3] + 5;
    f.pane.MouseDownAt(x, 5);
    EXPECT_EQ(f.pane.GetSelectedBox(), 3);
    f.pane.MouseUpAt(x, 5);
    int a = 0, b = 0;
    f.pane.GetBoxPair(3, a, b);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(asked, f.pane.mapToGlobal(QPoint(x, 5)));
    // Near the right edge the chooser opens 400 pixels left of it.
    EXPECT_EQ(f.pane.ChooserPosition(QPoint(800, 7)), QPoint(500, 7));

    // "Properties..." opens the chooser of the box under the mouse, and nothing without one.
    int barAsks = 0;
    choosers.chooseBar = [&](CVelmoraDoc&, QPoint, int& bar) {
        ++barAsks;
        bar = 4;
        return true;
    };
    f.pane.SetDocument(f.doc.get(), choosers);
    const int box1 = f.pane.Columns().x[2] + 5;
    f.pane.MouseMoveAt(box1, 5);
    ASSERT_EQ(f.pane.GetSelectedBox(), 1);
    f.pane.OnProperties();
    EXPECT_EQ(barAsks, 1);
    EXPECT_EQ(f.pane.GetBoxBar(1), 4);
    f.pane.MouseMoveAt(2, 30);
    ASSERT_EQ(f.pane.GetSelectedBox(), -1);
    f.pane.OnProperties();
    EXPECT_EQ(barAsks, 1);
}

// The analytic-range length follows the total read-out in the highlight colour and
// leaves every pixel of the total text as it is.
TEST(CCTopPaneView, TheAnalyticRangeLengthFollowsTheTotalText)
{
    TopFixture f;
    f.pane.resize(900, 36);
    f.pane.Layout();
    f.doc->GetBars().SetBarPosition(3, 100);
    f.doc->GetBars().SetBarPosition(4, 350);
    const plat::PRect total = f.pane.Readouts()[1].rect;
    f.doc->m_bAnalyticRange = false;
    const QImage plain = f.pane.Render();
    f.doc->m_bAnalyticRange = true;
    const QImage ranged = f.pane.Render();
    // The total text's ink ends where the plain picture's last dark pixel of the row lies.
    int lastInk = -1, firstHighlight = -1;
    for (int x = total.left; x < total.right && x < plain.width(); ++x)
        for (int y = total.top; y < total.bottom && y < plain.height(); ++y) {
            if (qGray(plain.pixel(x, y)) < 96)
                lastInk = x;
            const QRgb v = ranged.pixel(x, y);
            if (firstHighlight < 0 && qRed(v) < 100 && qBlue(v) > 180 && qGreen(v) > 60)
                firstHighlight = x;
        }
    ASSERT_GT(lastInk, total.left) << "the total text is drawn";
    ASSERT_GT(firstHighlight, 0) << "the range length is drawn";
    EXPECT_GT(firstHighlight, lastInk) << "behind the total text, not over it";
    for (int x = total.left; x <= lastInk; ++x)
        for (int y = total.top; y < total.bottom; ++y)
            ASSERT_EQ(ranged.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
}
