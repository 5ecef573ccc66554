// The statistics panel in the main frame on the simulated unit: "Statistics
// Window..." lists the counter channels with the counts a brute-force walk over
// their samples gives, each Single Run refreshes it, and a warning row is red.
#include "frame_fixture.h"

#include <QImage>
#include <QTableWidget>

#include <cstring>

#include "statistics_dlg.h"

namespace frametest {
namespace {

// Compares what the statistics panel shows with an independent count over the document's samples,
// and its red rows with the warning state of the channels. Each test makes a frame and a document,
// does a Single Run, waits until the document is idle and only then opens the panel, so the rows
// describe a finished capture. BruteForce supplies the expected numbers, Column finds where the
// panel shows them, and RedPixels reads the painted picture. Both tests then run a second capture
// with the panel open and look at the rows again.
class StatisticsPanelFrameTest : public MainFrameTest {
protected:
    CStatisticsDlg* Panel(CMainFrame& f) { return dynamic_cast<CStatisticsDlg*>(f.GetStatistics()); }
    // Looks a column up by its header text, so the tests don't depend on the column order. The
    // first match wins and -1 means no such caption. A header item has to exist for the columns it
    // passes.
    static int Column(QTableWidget* list, const char* caption)
    {
        for (int c = 0; c < list->columnCount(); ++c)
            if (list->horizontalHeaderItem(c)->text() == caption)
                return c;
        return -1;
    }
    // High spans, low spans and full periods from sample s to e, counted sample by sample.
    struct Counts {
        uint64_t high = 0, low = 0, full = 0;
    };
    // The list holds the positions where the level changes: an even index starts a high span, an
    // odd one a low span. Both s and e are included. With {0, 3, 5}, s = 0 and e = 6 the levels
    // are 1 for 0..2, 0 for 3..4 and 1 for 5..6, which gives high 2, low 1 and full 1.
    static Counts BruteForce(const std::vector<uint32_t>& list, uint32_t s, uint32_t e)
    {
        Counts n;
        size_t k = 0;
        // Equal to neither level, so the span already open at s is counted even if it began
        // earlier.
        int previous = -1;
        uint64_t spans = 0;
        for (uint32_t p = s; p <= e; ++p) {
            // A loop, because several changes can lie at or before s. The last entry's level holds
            // up to e.
            while (k + 1 < list.size() && list[k + 1] <= p)
                ++k;
            const int level = (k & 1) ? 0 : 1;
            if (level != previous) {
                ++spans;
                ++(level ? n.high : n.low);
                previous = level;
            }
        }
        // A period is two neighbouring spans, so an odd one is dropped: 5 spans give 2.
        n.full = spans / 2;
        return n;
    }
    // Counts within the first column's cell. The row has to lie wholly inside the viewport, since
    // its rectangle is used to index the grabbed picture.
    int RedPixels(QTableWidget* list, int row)
    {
        QApplication::processEvents();
        const QImage image = list->viewport()->grab().toImage();
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        int red = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    ++red;
            }
        return red;
    }
};

TEST_F(StatisticsPanelFrameTest, CounterChannelsMatchABruteForceCountAndEachRunRefreshes)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* frameDoc = f.NewDocument();
    ASSERT_NE(frameDoc, nullptr);
    f.OnSingleRun();
    ASSERT_TRUE(WaitIdle(*frameDoc));
    f.OnStatisticsWindow();
    ASSERT_TRUE(f.IsStatisticsVisible());
    CStatisticsDlg* panel = Panel(f);
    ASSERT_NE(panel, nullptr);
    CVelmoraDoc& doc = frameDoc->GetDoc();
    QTableWidget* list = panel->List();
    const int full = Column(list, "Full Period");
    const int high = Column(list, "Positive Period");
    const int low = Column(list, "Negative Period");
    ASSERT_GE(full, 0);

    auto check = [&] {
        int checked = 0;
        // The range runs from bar 3 to one sample before bar 4. Its start moves past the unknown
        // samples and its end is held to the record length, so a bar 4 at 500 gives at most 499.
        uint32_t s = static_cast<uint32_t>(doc.GetBarPos(3));
        if (doc.HasUnknowSamples())
            s = std::max<uint32_t>(s, static_cast<uint32_t>(doc.GetUnknowSize()));
        const uint32_t e = std::min<uint32_t>(static_cast<uint32_t>(doc.GetBarPos(4)) - 1, doc.GetRecordLength());
        for (int r = 0; r < list->rowCount(); ++r) {
            const std::string name = list->item(r, 0)->text().toStdString();
            for (int k = 0; k < doc.GetViewItemCount(); ++k) {
                const CViewItem* row = doc.GetViewItem(k);
                if (row->IsBus() || name != row->GetName() || row->GetChannel() > 7)
                    continue;
                const Counts want = BruteForce(doc.GetChannelAry(row->GetChannel()), s, e);
                EXPECT_EQ(list->item(r, high)->text().toStdString(), std::to_string(want.high)) << name;
                EXPECT_EQ(list->item(r, low)->text().toStdString(), std::to_string(want.low)) << name;
                EXPECT_EQ(list->item(r, full)->text().toStdString(), std::to_string(want.full)) << name;
                // Without this, a capture with no spans would agree with a panel full of zeros.
                EXPECT_GT(want.high, 0u) << name;
                ++checked;
                break;
            }
        }
        // Rows without a matching channel are skipped silently, so the number of compared rows is
        // checked too.
        EXPECT_EQ(checked, 8);
    };
    check();

    // The next Single Run refreshes the panel from the capture.
    list->setRowCount(0);
    f.OnSingleRun();
    ASSERT_TRUE(WaitIdle(*frameDoc));
    QApplication::processEvents();
    // The rows were removed before the run, so any found here were put in by the refresh.
    ASSERT_GT(list->rowCount(), 0);
    check();
}

TEST_F(StatisticsPanelFrameTest, AWarningRowIsRedAfterASingleRun)
{
    CMainFrame& f = MakeFrame();
    CFrameDocument* frameDoc = f.NewDocument();
    ASSERT_NE(frameDoc, nullptr);
    f.OnSingleRun();
    ASSERT_TRUE(WaitIdle(*frameDoc));
    f.OnStatisticsWindow();
    CStatisticsDlg* panel = Panel(f);
    ASSERT_NE(panel, nullptr);
    // Warning on, period mode: every period longer than 1 ns breaks the band.
    CParamClass& p = frameDoc->GetDoc().GetParam();
    p.m_nConditionValue[0] = 1;
    std::snprintf(p.m_szConditionText[0], CParamClass::kTextSize, "%s", "1ns");
    std::snprintf(p.m_szConditionText[1], CParamClass::kTextSize, "%s", "1ns");
    f.OnSingleRun();
    ASSERT_TRUE(WaitIdle(*frameDoc));
    QTableWidget* list = panel->List();
    ASSERT_GT(list->rowCount(), 0);
    // A selected or current cell is painted in its own colours, which would disturb the red count.
    list->clearSelection();
    list->setCurrentItem(nullptr);
    // Rows with the warning mark are red, the others are not.
    int marked = 0;
    // Both kinds are counted so that neither branch below can pass by never being reached.
    int plain = 0;
    for (int r = 0; r < list->rowCount(); ++r) {
        const std::string name = list->item(r, 0)->text().toStdString();
        if (!list->viewport()->rect().contains(list->visualRect(list->model()->index(r, 0))))
            continue;  // scrolled out of sight
        for (int k = 0; k < frameDoc->GetDoc().GetViewItemCount(); ++k) {
            const CViewItem* row = frameDoc->GetDoc().GetViewItem(k);
            if (row->IsBus() || name != row->GetName())
                continue;
            if (row->GetStatWarning()) {
                EXPECT_GT(RedPixels(list, r), 10) << name;
                ++marked;
            } else {
                EXPECT_EQ(RedPixels(list, r), 0) << name;
                ++plain;
            }
            break;
        }
    }
    EXPECT_GT(marked, 0);
    EXPECT_GT(plain, 0);
}

}  // namespace
}  // namespace frametest
