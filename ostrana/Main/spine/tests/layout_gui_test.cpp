// The layout check over Ostrana's windows in each of its five languages and three modes: the
// main window with the mode's control panel, the mode's trace window, and every other panel of
// the program loaded as its command loads it. Each shows its whole texts, no two of its
// controls overlap unless listed below, and at their default places no window covers another.
#include "spine_fixture.h"

#include "layout_check.h"
#include "modal_answer.h"
#include "ostrana/langue.h"
#include "ostrana/menu_scope.h"
#include "ostrana/trace.h"
#include "ostrana_sim.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

using namespace ostrana;
using namespace spine_test;

namespace {

// Controls that lie on one another by design.
const velmora_test::LayoutAllowances& OstranaAllowances()
{
    static const velmora_test::LayoutAllowances allowed{
        {},
        {},
    };
    return allowed;
}

constexpr const char* kLanguageTags[kNombreLangues] = {"en", "fr", "de", "es", "it"};

enum class Mode { scope = 1, recorder = 2, analyser = 3 };

struct LayoutCase {
    int language;
    Mode mode;
};

std::string ModeName(Mode m)
{
    return m == Mode::scope ? "scope" : m == Mode::recorder ? "recorder" : "analyser";
}

// The panels that commands of the program load on their own (not the mode's windows, nor the
// first-run panels), each as it first shows.
const int kOtherPanels[] = {1, 11, 12, 13, 14, 15, 18, 19, 21, 22, 24, 28, 29, 30, 31, 34, 36, 38, 39, 40};

class OstranaLayout : public SpineTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    std::string Name(const std::string& window) const
    {
        return "Ostrana " + ModeName(GetParam().mode) + ", " + window + " [" + kLanguageTags[GetParam().language] + "]";
    }

    // Every shown top-level window: its own layout, then the windows that cover one another.
    void CheckShownWindows(const std::string& when)
    {
        std::vector<QWidget*> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w) && w->windowType() != Qt::ToolTip)
                windows.push_back(w);
        for (QWidget* w : windows)
            velmora_test::ExpectWholeLayout(*w, Name(when + w->windowTitle().toStdString()), OstranaAllowances());
        for (size_t i = 0; i < windows.size(); ++i)
            for (size_t j = i + 1; j < windows.size(); ++j) {
                const QRect common = windows[i]->frameGeometry().intersected(windows[j]->frameGeometry());
                EXPECT_TRUE(common.isEmpty())
                    << Name(when) << ": the window \"" << windows[i]->windowTitle().toStdString() << "\" and the window \""
                    << windows[j]->windowTitle().toStdString() << "\" cover one another by " << common.width() << "x"
                    << common.height() << " px at their default places";
            }
    }
};

TEST_P(OstranaLayout, TheModesWindowsAndEveryOtherPanelShowWholeTexts)
{
    const LayoutCase c = GetParam();
    WriteFile(dir / "setup.7up", "1\r\n" + std::to_string(c.language) + "\r\nBench\r\n\r\n\r\n");
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    sim.Instrument().Script(":SYST:COMM:SOCK:ADDR?", "127.0.0.1\n\r");
    RemapToBox(sim);
    InstallMenuScope();
    cvi::View view;
    const int window = c.mode == Mode::scope ? kWinTrace : c.mode == Mode::recorder ? kWinTraceR : kWinTraceA;
    enum { kWaitMain, kWaitWindow, kDone } step = kWaitMain;
    int ticks = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* main = FenPrinc[kPanelMain] > 0 ? view.PanelWidget(FenPrinc[kPanelMain]) : nullptr;
        if (step == kWaitMain && main && main->isVisible() && FenPrinc[kPanelScope] > 0) {
            step = kWaitWindow;
            if (c.mode != Mode::scope)
                cvi::OperateMenu(MenuScope().menuBar, MenuScope().Inst[int(c.mode)]);
            return;
        }
        if (step != kWaitWindow)
            return;
        QWidget* trace = FenPrinc[window] > 0 ? view.PanelWidget(FenPrinc[window]) : nullptr;
        if ((!trace || !trace->isVisible()) && ++ticks < 20000)
            return;
        step = kDone;
        QTest::qWait(100);
        view.Sync();
        EXPECT_TRUE(trace && trace->isVisible()) << Name("the trace window") << " did not show";
        CheckShownWindows("");
        // The program's other panels, each loaded and shown on its own.
        for (int resource : kOtherPanels) {
            const int panel = cvi::LoadPanel(0, resource);
            if (panel <= 0)
                continue;
            cvi::DisplayPanel(panel);
            view.Sync();
            if (QWidget* w = view.PanelWidget(panel)) {
                QApplication::processEvents();
                velmora_test::ExpectWholeLayout(*w, Name("panel " + std::to_string(resource) + " \"" +
                                                         w->windowTitle().toStdString() + "\""),
                                                OstranaAllowances());
            }
            cvi::DiscardPanel(panel);
            view.Sync();
        }
        velmora_test::AnswerModal<QMessageBox>([](QMessageBox& box) {
            for (QAbstractButton* b : box.buttons())
                if (b->text() == "&Exit")
                    b->click();
        });
        main->close();
    });
    watch.start();
    const char* argv[] = {"ostrana", "-ip", "127.0.0.1"};
    EXPECT_EQ(OstranaMain(3, argv), 0);
    watch.stop();
    EXPECT_EQ(step, kDone);
}

std::vector<LayoutCase> AllCases()
{
    std::vector<LayoutCase> cases;
    for (int language = 0; language < kNombreLangues; ++language)
        for (Mode m : {Mode::scope, Mode::recorder, Mode::analyser})
            cases.push_back({language, m});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryLanguageAndMode, OstranaLayout, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(kLanguageTags[info.param.language]) + "_" + ModeName(info.param.mode);
                         });

}  // namespace
