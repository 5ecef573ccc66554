// The loading indicator: where its fifteen dots sit, which five are lit at each
// step (and what the picture shows), Esc asking the export to stop while the
// indicator stays, and Enter doing nothing.
#include "loading_indicator.h"
#include "velmora_doc.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

using namespace velmora;

namespace {

void PressKey(QWidget* w, int key)
{
    // sendEvent delivers at once and does not take ownership, so both events can live on the stack
    // and their effects are in place when the function returns.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// A point of dot i's fill that no dot drawn after it covers (the neighbours overlap: each dot is
// drawn over the one before, and the last ones over the first); none when it is hidden.
std::optional<QPoint> Visible(const CDotRing& ring, int i)
{
    const QPoint c = ring.DotCentre(i);
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint p = c + QPoint(dx, dy);
            if (std::hypot(dx, dy) > 3.0)
                continue;
            bool free = true;
            for (int later = i + 1; later < CDotRing::kDotCount && free; ++later) {
                const QPoint d = p - ring.DotCentre(later);
                // The point must lie more than 6.5 pixels from each later centre. Dot 0 has no
                // such point: dots 1 and 14 sit 5 and 6 pixels to its sides, and even 3 pixels
                // straight up it is only 5.8 from dot 1.
                free = std::hypot(d.x(), d.y()) > 6.5;
            }
            if (free)
                return p;
        }
    return std::nullopt;
}

}  // namespace

TEST(CDotRing, DotsSitAtTheirOffsetsFromTheTopCentre)
{
    const QPoint offsets[] = {{0, 10},  {5, 10},  {10, 12}, {15, 14},  {17, 55},  {13, 58},  {8, 60},  {2, 61},
                              {-3, 61}, {-9, 60}, {-13, 58}, {-18, 55}, {-16, 14}, {-11, 12}, {-6, 10}};
    // Integer halving gives widths 124 and 125 the same centre, 62 + 2 = 64; width 200 gives 102.
    for (int width : {124, 125, 200}) {
        QWidget control;
        control.resize(width, 84);
        CDotRing ring;
        ring.Init(&control, "Loading...");
        const int cx = width / 2 + 2;
        for (int i = 0; i < CDotRing::kDotCount; ++i)
            EXPECT_EQ(ring.DotCentre(i) - QPoint(cx, 0), offsets[i]) << "dot " << i << " width " << width;
    }
}

TEST(CDotRing, FiveDotsAreLitAndTheRunWrapsOntoTheFirstOnes)
{
    struct Case {
        int counter;
        std::set<int> lit;
    };
    // The run reaches from two dots before the counter to two after it: 7 lights 5 to 9, 13 lights
    // 11 to 14 and then 0. It does not wrap backwards at the start, so counter 0 lights three dots
    // only. Counter 15 is a step beyond the last dot index and still lights five.
    const Case cases[] = {{0, {0, 1, 2}}, {1, {0, 1, 2, 3}}, {7, {5, 6, 7, 8, 9}},
                          {13, {11, 12, 13, 14, 0}}, {14, {12, 13, 14, 0, 1}}, {15, {13, 14, 0, 1, 2}}};
    for (const Case& c : cases)
        for (int i = 0; i < CDotRing::kDotCount; ++i)
            EXPECT_EQ(CDotRing::IsLit(c.counter, i), c.lit.count(i) == 1) << "counter " << c.counter << " dot " << i;
}

TEST(CDotRing, PictureShowsTheLitDotsTheCaptionAndAWhiteFrame)
{
    QWidget control;
    control.resize(124, 84);
    CDotRing ring;
    ring.Init(&control, "Loading...");
    std::vector<std::optional<QPoint>> probes;
    int visible = 0;
    for (int i = 0; i < CDotRing::kDotCount; ++i) {
        probes.push_back(Visible(ring, i));
        visible += probes.back() ? 1 : 0;
    }
    // One dot may be hidden, as dot 0 is.
    EXPECT_GE(visible, 14);
    for (int step = 0; step < 16 + 13; ++step) {
        // Read before DrawFrame, since the picture is compared with the counter as it stood before
        // the call.
        const int counter = ring.Counter();
        ring.DrawFrame();
        const QImage& img = ring.Image();
        for (int i = 0; i < CDotRing::kDotCount; ++i) {
            if (!probes[static_cast<size_t>(i)])
                continue;
            // ORing in the alpha byte leaves only the colour to compare, so kHighlight has to be
            // an opaque value for the check to hold.
            const QRgb want = CDotRing::IsLit(counter, i) ? CDotRing::kHighlight : 0xFFFFFFFF;
            ASSERT_EQ(img.pixel(*probes[static_cast<size_t>(i)]) | 0xFF000000u, want)
                << "counter " << counter << " dot " << i;
        }
    }
    const QImage& img = ring.Image();
    EXPECT_EQ(img.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(123, 83), 0xFFFFFFFFu);
    EXPECT_EQ(img.pixel(40, 40), 0xFF000000u) << "inside the ring stays black";
    // The caption: white pixels between the lower dots and the bottom edge, centred.
    int white = 0, left = 124, right = -1;
    // The lowest dot centre is at y 61, and 61 + 6.5 stays under 68, so white pixels below row 67
    // belong to the caption. The last row and the outer columns are left out because the frame is
    // white too.
    for (int y = ring.CaptionPosition().y() - 2; y < 83; ++y)
        for (int x = 1; x < 123; ++x)
            if (img.pixel(x, y) == 0xFFFFFFFFu && y > 67) {
                ++white;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(white, 20);
    EXPECT_LE(std::abs((left + right) / 2 - 62), 4);
}

TEST(CLoadingIndicatorDlg, EscAsksTheExportToStopAndEnterDoesNothing)
{
    // The document is declared first so that it outlives the dialog, which is given its address.
    CVelmoraDoc doc;
    CLoadingIndicatorDlg dlg;
    dlg.SetDocument(&doc);
    dlg.Show(true);
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.windowTitle(), "Loading...");
    EXPECT_TRUE(dlg.IsAnimating());
    PressKey(&dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(doc.m_bExportCancel.load());
    PressKey(dlg.Control(), Qt::Key_Escape);
    EXPECT_TRUE(doc.m_bExportCancel.load());
    EXPECT_TRUE(dlg.isVisible()) << "the indicator stays until the frame ends it";
    dlg.End();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(dlg.IsAnimating());
}

TEST(CLoadingIndicatorDlg, WithoutADocumentEscIsUsedUp)
{
    CLoadingIndicatorDlg dlg;
    dlg.Show(true);
    // A Qt dialog by default closes on Esc; here the key has to be swallowed even with no document
    // to pass the request to.
    PressKey(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
}

TEST(CLoadingIndicatorDlg, TheTimerAdvancesTheRingAndTheControlShowsIt)
{
    CLoadingIndicatorDlg dlg;
    dlg.Show(true);
    const int before = dlg.Step();
    // The step only moves while events are processed, and the deadline keeps a dead timer from
    // hanging the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (dlg.Step() == before && std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_NE(dlg.Step(), before);
    const QImage shown = dlg.Control()->grab().toImage();
    ASSERT_EQ(shown.size(), dlg.Ring().Image().size());
    EXPECT_EQ(shown.pixel(0, 0) | 0xFF000000u, 0xFFFFFFFFu);
    EXPECT_EQ(shown.pixel(40, 40) | 0xFF000000u, 0xFF000000u);
}
