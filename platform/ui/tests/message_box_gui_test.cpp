// The real box: raised from a worker thread, shown on the UI thread with the
// program's caption, text and buttons, answered by a click.
#include "platform/message_box.h"
#include "platform/ui_call.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "modal_answer.h"

#include <atomic>
#include <thread>

namespace {

// What the box showed, copied while it was open, because the box may be gone by the time the test
// checks it. The defaults differ from what the tests expect, so a field that was not filled in
// shows up as a failure.
struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool found = false;
    bool topmost = false;
};

// Clicks `press` on the first modal box that appears and records what it showed.
void AnswerNextBox(Seen& seen, QMessageBox::StandardButton press)
{
    // This has to be set up before the box is raised: MessageBox returns only after an answer, so
    // the click must already be waiting.
    velmora_test::AnswerModal<QMessageBox>([&seen, press](QMessageBox& box) {
        seen.found = true;
        seen.title = box.windowTitle();
        seen.text = box.text();
        seen.icon = box.icon();
        seen.buttons = box.standardButtons();
        seen.defaultButton = box.standardButton(box.defaultButton());
        seen.topmost = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // On failure this leaves only the lambda, which keeps the null button from being used in
        // the next line.
        ASSERT_TRUE(box.button(press));
        box.button(press)->click();
    });
}

TEST(MessageBoxGui, WorkerBoxIsShownOnTheUiThreadAndAnsweredByAClick)
{
    Seen seen;
    AnswerNextBox(seen, QMessageBox::No);
    std::atomic<bool> finished{false};
    std::atomic<int> answer{0};
    std::thread worker([&] {
        answer = plat::MessageBox("The disk is nearly full.\nGo on?", plat::kMessageBoxCaption,
                                  plat::MB_YESNOCANCEL | plat::MB_ICONWARNING | plat::MB_DEFBUTTON2);
        finished = true;
    });
    // The box needs this thread's event loop while the worker waits for its answer. Joining at
    // once would block both threads, so events are pumped until the worker is finished, for at
    // most 20 seconds.
    ASSERT_TRUE(plat::WaitPumping([&] { return finished.load(); }, 20000));
    worker.join();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, plat::IDNO);
    EXPECT_EQ(seen.title, QStringLiteral("Vexora Logic Analyzer"));
    EXPECT_EQ(seen.text, QStringLiteral("The disk is nearly full.\nGo on?"));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // MB_DEFBUTTON2 counts in the order Yes, No, Cancel, so the second button is No.
    EXPECT_EQ(seen.defaultButton, QMessageBox::No);
    EXPECT_FALSE(seen.topmost);
}

TEST(MessageBoxGui, UiThreadBoxShowsUtf8TextAndGivesTheClickedAnswer)
{
    Seen seen;
    AnswerNextBox(seen, QMessageBox::Ok);
    // Called on the UI thread itself, so no worker or pumping is needed. The text is given as
    // UTF-8 bytes and must arrive as the same characters. Without an MB_DEFBUTTON flag the first
    // button, OK, is the default.
    const int answer = plat::MessageBox("\xE5\xB7\xB2\xE6\x9C\x89", plat::kMessageBoxCaption,
                                        plat::MB_OKCANCEL | plat::MB_ICONERROR | plat::MB_TOPMOST);
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(seen.topmost);  // never left behind another window
    EXPECT_EQ(answer, plat::IDOK);
    EXPECT_EQ(seen.text, QString::fromUtf8("\xE5\xB7\xB2\xE6\x9C\x89"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.defaultButton, QMessageBox::Ok);
}

}  // namespace
