// Where the program's pop-ups open, shown with Qt Widgets offscreen: each inside the screen,
// title bar included, centred on the main window unless the program gives it its own place or
// it would cover another window there (then clear of every other window).
#include "exit_question.h"
#include "spine_fixture.h"

#include "ostrana/controle_scope.h"
#include "ostrana/impression.h"
#include "ostrana/info_syst.h"
#include "ostrana/majsoft.h"
#include "ostrana/math_fonctions.h"
#include "ostrana/menu_scope.h"
#include "ostrana/sources_xy.h"
#include "ostrana_sim.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace ostrana;
using namespace spine_test;

namespace {

// The optional lets the test bound the view's life by hand: it is made after the base SetUp() and
// gone before the base TearDown().
class PopupPlaces : public SpineBoxTest {
protected:
    void SetUp() override
    {
        SpineBoxTest::SetUp();
        view.emplace();  // after the model's reset, which would drop it as the observer
    }
    void TearDown() override
    {
        view.reset();
        SpineBoxTest::TearDown();
    }
    std::optional<cvi::View> view;
};

// One record per case, pushed when the case's command is issued, so opened[i] belongs to cases[i].
// It holds copies of the geometry, which the checks read after Run() has returned.
struct Opened {
    std::string name;
    bool shown = false;
    QRect geometry;
    std::vector<QRect> others;  // the other windows shown, but the main window
};

// A window's frame as a window manager draws it: a title bar above, a border round the rest.
QRect Framed(const QRect& g)
{
    // The top edge moves up by the title bar, the other three sides move out by the border.
    return g.adjusted(-cvi::kFrameBorder, -cvi::kFrameTitleBar, cvi::kFrameBorder, cvi::kFrameBorder);
}

TEST_F(PopupPlaces, PopupsOpenInsideTheScreenCentredOnTheMainWindow)
{
    struct Case {
        const char* name;
        int panel;  // its entry of FenPrinc
        std::function<void()> open;
        bool centred;  // else the program places it
    };
    // The cases run one at a time in this order. For Math, not centred, only the screen bounds are
    // checked.
    const std::vector<Case> cases{
        {"System Infos", kPanelSyst, [] { cvi::OperateMenu(MenuScope().menuBar, MenuScope().UtilInfosSysteme); }, true},
        {"Firmware", kPanelMAJ, [] { cvi::OperateMenu(MenuScope().menuBar, MenuScope().UtilMAJ); }, true},
        {"Print", kPanelPrint, [] { cvi::OperateMenu(MenuScope().menuBar, MenuScope().FichierImpression); }, true},
        {"XY sources", kPanelSrcXY,
         [] {
             // The value is set before the commit event is sent, as when a user clicks the
             // control.
             cvi::SetCtrlVal(FenPrinc[kPanelScope], kCtrlXY, 1);
             cvi::CallCtrlCallback(FenPrinc[kPanelScope], kCtrlXY, cvi::EVENT_COMMIT);
         },
         true},
        {"Math", kPanelMath, [] { cvi::OperateMenu(MenuScope().menuBar, MenuScope().VertMath[2]); }, false},
    };
    std::vector<Opened> opened;
    QRect mainGeometry, screen;
    int titleBar = 0;
    // State of the timer callback: next is the case in hand, waiting is true from its command
    // until its record is filled, and ticks counts the fruitless looks for its window.
    std::size_t next = 0;
    bool waiting = false;
    int ticks = 0;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* main = FenPrinc[kPanelMain] > 0 ? view->PanelWidget(FenPrinc[kPanelMain]) : nullptr;
        if (!main || !main->isVisible() || FenPrinc[kPanelScope] <= 0)
            return;
        const bool over = next == cases.size();
        if (!over && !waiting) {
            // Read again before each command, but the checks use the last reading for all cases,
            // so the main window has to stay where it is.
            mainGeometry = main->geometry();
            screen = main->screen()->availableGeometry();
            titleBar = main->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, main);
            opened.push_back(Opened{cases[next].name, false, QRect(), {}});
            cases[next].open();
            waiting = true;
            return;
        }
        if (!over) {
            const int p = FenPrinc[cases[next].panel];
            QWidget* w = p > 0 ? view->PanelWidget(p) : nullptr;
            // The first 299 looks without a visible window return; the 300th, about three seconds
            // on at 10 ms a tick, goes on and records the case as not shown.
            if ((!w || !w->isVisible()) && ++ticks < 300)
                return;
            opened.back().shown = w && w->isVisible();
            if (w)
                opened.back().geometry = w->geometry();
            // The main window is left out, since a pop-up centred on it covers it anyway.
            for (QWidget* o : QApplication::topLevelWidgets())
                if (o != w && o != main && o->isVisible() && o->isWindow() && o->windowType() != Qt::ToolTip &&
                    !o->inherits("QMenu"))
                    opened.back().others.push_back(o->geometry());
            // Put away as its Cancel would.
            cvi::RemovePopup(0);
            if (p > 0)
                cvi::DiscardPanel(p);
            // Cleared so that no later look takes the discarded handle for a live panel.
            FenPrinc[cases[next].panel] = 0;
            waiting = false;
            ticks = 0;
            ++next;
            return;
        }
        // Stopped first, as a further tick during the closing would enter this branch again.
        watch.stop();
        cvi::RemovePopup(1);
        AnswerExitQuestion();
        main->close();
    });
    watch.start();
    EXPECT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    // Guards the indexing below if the program ended before the last case.
    ASSERT_EQ(opened.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Opened& o = opened[i];
        EXPECT_TRUE(o.shown) << o.name;
        if (!o.shown)
            continue;
        const QRect& g = o.geometry;
        // Qt's geometry() leaves the frame out: with a 30 pixel title bar and the screen's top at
        // 0, g.top() must be at least 30.
        EXPECT_GE(g.top() - titleBar, screen.top()) << o.name;  // the title bar inside
        EXPECT_GE(g.left(), screen.left()) << o.name;
        EXPECT_LE(g.bottom(), screen.bottom()) << o.name;
        EXPECT_LE(g.right(), screen.right()) << o.name;
        // A pop-up that fills the screen's height has no slack to be centred in.
        if (!cases[i].centred || g.height() + titleBar >= screen.height())
            continue;
        // The pop-up's own size put at the ideal place decides which rule applies: centred, or
        // moved aside.
        QRect centred = g;
        centred.moveCenter(mainGeometry.center());
        bool coversAnother = false;
        for (const QRect& other : o.others)
            coversAnother = coversAnother || Framed(centred).intersects(Framed(other));
        if (!coversAnother) {
            EXPECT_NEAR(g.center().x(), mainGeometry.center().x(), 2) << o.name;
            // Looser than across: a 30 pixel title bar allows 32, so centring with or without the
            // title bar passes.
            EXPECT_NEAR(g.center().y(), mainGeometry.center().y(), std::max(2, titleBar + 2)) << o.name;
        } else {
            // Moved aside: clear of every window where the screen has a place for its frame.
            std::vector<QRect> all = o.others;
            all.push_back(mainGeometry);
            const QRect mine = Framed(g);
            bool room = false;
            // Tries places 4 pixels apart until one is clear. QRect's bottom() is the last row
            // inside, hence the + 1: on rows 0 to 599 a frame 100 high still fits at y = 500.
            for (int y = screen.top(); !room && y + mine.height() <= screen.bottom() + 1; y += 4)
                for (int x = screen.left(); !room && x + mine.width() <= screen.right() + 1; x += 4) {
                    bool clear = true;
                    for (const QRect& other : all)
                        clear = clear && !QRect(x, y, mine.width(), mine.height()).intersects(Framed(other));
                    room = clear;
                }
            // When no clear place was found, room is false and an overlap is accepted.
            for (const QRect& other : all)
                EXPECT_FALSE(room && mine.intersects(Framed(other)))
                    << o.name << " at " << g.left() << "," << g.top() << " opened over the window at " << other.left()
                    << "," << other.top() << " where the screen had room for it";
        }
    }
}

} // namespace
