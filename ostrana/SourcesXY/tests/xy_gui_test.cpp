// The XY window and the measurement panel shown offscreen: what a person sees of them.
#include "xy_fixture.h"

#include "ostrana/mesures.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <array>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <memory>

namespace {

using namespace ostrana;

// Renders the XY window and the measurement panel into images and judges them by counting pixels
// of one exact colour, with a few label texts read beside them. XYView puts a cvi::View on top of
// the panel model of XYTest. The tests fill the shared data, act on the model, let Qt handle its
// pending events and then fetch the widget from the view. Count drops the alpha byte, so a colour
// compares as plain 0xRRGGBB.
int Count(const QImage& image, int colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (int(image.pixel(x, y) & 0xFFFFFF) == colour)
                ++n;
    return n;
}

QImage Grab(QWidget* w)
{
    // Pending updates are handled first, so the picture shows the state the test has just set.
    QApplication::processEvents();
    QImage image = w->grab().toImage();
    // A look at the window for a person checking by hand.
    if (const char* dir = std::getenv("OSTRANA_XY_SNAPSHOT"))
        image.save(QString(dir) + "/" + w->windowTitle().left(12).replace(' ', '_') + ".png");
    return image;
}

class XYView : public XYTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first and the view is built on it; TearDown goes the other way.
        XYTest::SetUp();
        view = std::make_unique<cvi::View>();
    }
    void TearDown() override
    {
        // A measurement panel left open by a test is closed while the view still exists.
        if (fen[kPanelMesures])
            ClosePanelMeas();
        view.reset();
        XYTest::TearDown();
    }
    std::unique_ptr<cvi::View> view;
};

TEST_F(XYView, MarkersAndReadOutsAreDrawnInTheSourcesColours)
{
    data[ModeCurseurs] = 1;
    data[VoiesXY[0]] = 1;
    data[VoiesXY[1]] = 3;
    data[VoieActive[1]] = data[VoieActive[3]] = 1;
    // Bits 1 and 3, which are CH2 and CH4, the two sources chosen above.
    DataTrace.MasqueVoies = 0xA;
    ScopeState().dataTrace[1].IndexSensibilite = 8;
    ScopeState().dataTrace[3].IndexSensibilite = 8;
    Switch(1);
    cvi::OperateCommit(fen[kPanelSrcXY], kSrcOK);
    ASSERT_GT(XY(), 0);
    QApplication::processEvents();
    QWidget* w = view->PanelWidget(XY());
    ASSERT_NE(w, nullptr);
    const QImage image = Grab(w);
    EXPECT_GT(Count(image, CouleurTrace[1]), 20) << "the X marker of CH2";
    EXPECT_GT(Count(image, CouleurTrace[3]), 20) << "the Y marker of CH4";
    EXPECT_EQ(Count(image, CouleurTrace[0]), 0) << "no marker of a channel that is not a source";
    auto* y2 = qobject_cast<QLabel*>(view->CtrlWidget(XY(), kXYY2));
    ASSERT_NE(y2, nullptr);
    // Cursor 2 has its y at code 622592: (524288 - 622592) / 32768 = -3 divisions, at 1 V per
    // division -3 V.
    EXPECT_EQ(y2->text().toStdString(), "Y2 = " + Format_unite(-3.0, "V"));
    EXPECT_TRUE(y2->isVisible());
}

TEST_F(XYView, LargerCodesLieLeftAndDown)
{
    CreatePanelTraceXY();
    // A filled square around (-3, +3) divisions: x code above the centre, y code below it.
    const double x[4] = {622592 - 4000, 622592 + 4000, 622592 + 4000, 622592 - 4000};
    const double y[4] = {425984 - 4000, 425984 - 4000, 425984 + 4000, 425984 + 4000};
    // The half side of 4000 codes is about an eighth of a division, so the square stays well
    // inside one quarter of the graph.
    cvi::PlotPolygon(XY(), kXYGraphe, x, y, 4, cvi::VAL_DOUBLE, cvi::VAL_DOUBLE, 0x123456, 0x123456);
    QApplication::processEvents();
    QWidget* g = view->CtrlWidget(XY(), kXYGraphe);
    ASSERT_NE(g, nullptr);
    const QImage image = g->grab().toImage();
    int left = 0, right = 0, up = 0, down = 0;
    for (int j = 0; j < image.height(); ++j)
        for (int i = 0; i < image.width(); ++i)
            if (int(image.pixel(i, j) & 0xFFFFFF) == 0x123456) {
                (i < image.width() / 2 ? left : right) += 1;
                (j < image.height() / 2 ? up : down) += 1;
            }
    EXPECT_GT(left, 20);
    EXPECT_EQ(right, 0);
    EXPECT_GT(up, 20);
    EXPECT_EQ(down, 0);
}

TEST_F(XYView, MeasurementPanelShowsTheBlockInTheReferenceColour)
{
    InstallMesures();
    data[VoieReference] = 2;
    // The measurement block is read with DialCom held, as the refresh task does; it is released
    // below.
    DialCom = 1;
    const int p = CreatePanelMeas();
    ASSERT_GT(p, 0);
    std::array<std::uint8_t, kBlocMesuresOctets> block{};
    block[1] = 2;
    // Seven bytes: six characters and the terminator. The other fields stay zero and so read as
    // empty texts.
    std::memcpy(block.data() + ChampsMesures[0].offset, "-1.02V", 7);
    LectureMesuresAutomatiques(block.data());
    DialCom = 0;
    QApplication::processEvents();
    QWidget* w = view->PanelWidget(p);
    ASSERT_NE(w, nullptr);
    const QImage image = Grab(w);
    EXPECT_GT(Count(image, 0x6464FF), 30) << "texts in CH3's colour";
    auto* value = qobject_cast<QLabel*>(view->CtrlWidget(p, kMesValeur));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text().toStdString(), "-1.02V");
    // The sixth value has no text in the block, so its label must exist but show nothing.
    auto* empty = qobject_cast<QLabel*>(view->CtrlWidget(p, kMesValeur + 5));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text().toStdString(), "");
}

} // namespace
