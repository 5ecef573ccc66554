// The main window's exit question shown with Qt Widgets offscreen: its buttons as a person
// sees them, and what each leads to.
#include "modal_answer.h"
#include "ostrana/aide.h"
#include "ostrana/config_scope.h"

#include "platform/cvi_panel.h"
#include "platform/cvi_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ostrana;

namespace {

// Each case runs a real user interface loop, in which a timer closes the main window, presses one
// button of the question and then watches whether the loop goes on. The loop's code, the recorded
// calls and the window's state tell the answers apart.
TEST(ExitQuestionWindow, EachButtonLeadsWhereItSays)
{
    struct Case {
        int ip;
        QString button;
        // The code that RunUserInterface must return: 0 comes from the callback's own quit, 99
        // from the timer below when the loop outlived the answer.
        int code;
        std::vector<std::string> calls;
    } const cases[] = {
        {0, "&Exit", 0, {"ToutFermer 0"}},
        {0, "&Cancel", 99, {}},
        {0, "New connection", 99, {"ToutFermer 0", "AffichePanelCom"}},
        {1, "&Cancel", 99, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        cvi::ResetModel();
        InitDatabase();
        ResetAide();
        RegisterAide();
        int fen[50] = {};
        std::vector<std::string> calls;
        AideParts& a = Aide();
        a.FenPrinc = fen;
        a.OptionIP = [&] { return c.ip; };
        a.ToutFermer = [&](int wifi) { calls.push_back("ToutFermer " + std::to_string(wifi)); };
        a.AffichePanelCom = [&] { calls.push_back("AffichePanelCom"); };
        cvi::View view;
        fen[4] = cvi::NewPanel(0, "Ostrana", 100, 100, 200, 300);
        cvi::InstallPanelCallback(fen[4], "SortirPanelCallback");
        cvi::DisplayPanel(fen[4]);

        QStringList buttons;
        QString text;
        bool closed = false, answered = false, visibleAfter = false;
        // Started only in the Exit case: if the loop still runs more than 5 seconds after the
        // answer, code -1 ends it and the test fails instead of hanging.
        QElapsedTimer sinceAnswer;
        QTimer watch;
        // With an interval of 0 the timer fires whenever the event loop has nothing else to do, so
        // each step is taken as soon as it is possible.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!closed) {
                if (QWidget* w = view.PanelWidget(fen[4]); w && w->isVisible()) {
                    // Set before the close, because the question runs an event loop of its own in
                    // which this timer fires again; a second close must not be sent.
                    closed = true;
                    // Arranged before w->close(), which opens the question and does not return
                    // until it is answered.
                    velmora_test::AnswerModal<QMessageBox>([&](QMessageBox& box) {
                        text = box.text();
                        QAbstractButton* press = nullptr;
                        for (QAbstractButton* b : box.buttons()) {
                            buttons << b->text();
                            if (b->text() == c.button)
                                press = b;
                        }
                        ASSERT_TRUE(press) << c.button.toStdString();
                        answered = true;
                        press->click();
                    });
                    w->close();
                }
            } else if (answered) {
                // Looked up again after the answer, as the widget may be gone by then.
                QWidget* w = view.PanelWidget(fen[4]);
                visibleAfter = w && w->isVisible();
                // Exit ends the loop with its own code, which a later quit here would
                // replace; the other answers leave the loop running.
                if (c.code == 99)
                    cvi::QuitUserInterface(99);
                else if (!sinceAnswer.isValid())
                    sinceAnswer.start();
                else if (sinceAnswer.elapsed() > 5000)
                    cvi::QuitUserInterface(-1);
            }
        });
        watch.start();
        EXPECT_EQ(cvi::RunUserInterface(), c.code);
        watch.stop();
        // The order of a message box's buttons depends on the platform's style, so both lists are
        // compared sorted.
        buttons.sort();
        const QStringList expected = c.ip ? QStringList{"&Cancel", "&Exit"}
                                          : QStringList{"&Cancel", "&Exit", "New connection"};
        EXPECT_EQ(buttons.join("|").toStdString(), expected.join("|").toStdString());
        EXPECT_EQ(text.toStdString(), c.ip ? "Are you sure you want to quit Ostrana ?\n"
                                           : "\n\n\nWhich action do you choose ?");
        // The order counts too: for a new connection everything must be closed before the
        // selection panel is shown.
        EXPECT_EQ(calls, c.calls);
        // The panel survives even Exit, since ToutFermer only records its call here.
        EXPECT_TRUE(cvi::PanelExists(fen[4]));
        // Cancel leaves the main window on the screen.
        if (c.code == 99 && c.calls.empty()) {
            EXPECT_TRUE(visibleAfter);
        }
        // The callbacks hold references to this pass's variables, and FenPrinc points at its
        // array, so they are dropped before those go out of scope.
        ResetAide();
    }
    cvi::ResetModel();
}

} // namespace
