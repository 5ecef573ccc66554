// The shared answer to modal windows: late windows are answered, a missing one or a
// failed answer fails the case at once and leaves nothing open.
#include "modal_answer.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ModalAnswer, AWindowThatAppearsLateIsAnswered)
{
    QDialog dialog;
    dialog.setWindowTitle("late");
    QString seen;
    const velmora_test::ModalAnswer answer = velmora_test::AnswerModal<QDialog>([&](QDialog& d) {
        seen = d.windowTitle();
        d.accept();
    });
    QTest::qWait(500);  // the window takes its time to appear
    EXPECT_FALSE(answer.Answered());
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(seen, "late");
}

// Cases that must fail: the case below runs them in a process of their own and reads its report.
TEST(DISABLED_ModalAnswerFails, WhenNoWindowAppears)
{
    velmora_test::AnswerModal<QMessageBox>([](QMessageBox& box) { box.accept(); }, 300);
    QTest::qWait(600);
}

TEST(DISABLED_ModalAnswerFails, WhenTheAnswerFailsInAWindowItOpened)
{
    velmora_test::AnswerModal<QDialog>([](QDialog& d) {
        QTimer::singleShot(0, &d, [] { ADD_FAILURE() << "the answer failed"; });
        QDialog inner(&d);
        inner.exec();
    });
    QDialog outer;
    EXPECT_EQ(outer.exec(), QDialog::Rejected);
}

TEST(DISABLED_ModalAnswerFails, WhenTheWindowComesAfterTheLimit)
{
    velmora_test::AnswerModal<QDialog>([](QDialog& d) { d.accept(); }, 100);
    QTest::qWait(300);
    QDialog tooLate;
    EXPECT_EQ(tooLate.exec(), QDialog::Rejected);
}

TEST(DISABLED_ModalAnswerFails, WhenTheAnswerOpensAWindowNothingAnswers)
{
    // The action opens a box of its own (a file dialog's "not found" box, say) and waits on it.
    velmora_test::AnswerModal<QDialog>(
        [](QDialog& d) {
            QMessageBox box(QMessageBox::Warning, "nested", "not found", QMessageBox::Ok, &d);
            box.exec();
        },
        300);
    QDialog outer;
    EXPECT_EQ(outer.exec(), QDialog::Rejected);
}

TEST(DISABLED_ModalAnswerFails, AndTheNextCaseRuns) { EXPECT_EQ(QApplication::activeModalWidget(), nullptr); }

TEST(ModalAnswer, FailuresEndTheirCaseAtOnceAndTheProgramGoesOn)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    run.start(QCoreApplication::applicationFilePath(),
              {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_ModalAnswerFails.*"});
    ASSERT_TRUE(run.waitForFinished(30000)) << "a failing answer left its case waiting";
    const QString out = QString::fromLocal8Bit(run.readAll());
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_NE(run.exitCode(), 0);
    for (const char* expected : {"no modal QMessageBox appeared within 300 ms", "the answer failed",
                                 "[  FAILED  ] DISABLED_ModalAnswerFails.WhenNoWindowAppears",
                                 "[  FAILED  ] DISABLED_ModalAnswerFails.WhenTheAnswerFailsInAWindowItOpened",
                                 "[  FAILED  ] DISABLED_ModalAnswerFails.WhenTheWindowComesAfterTheLimit",
                                 "opened a modal QMessageBox \"nested\" that nothing answered within 300 ms",
                                 "[  FAILED  ] DISABLED_ModalAnswerFails.WhenTheAnswerOpensAWindowNothingAnswers",
                                 "[       OK ] DISABLED_ModalAnswerFails.AndTheNextCaseRuns"})
        EXPECT_TRUE(out.contains(expected)) << expected << "\n" << out.toStdString();
}

TEST(ModalAnswer, AWindowOpenBeforeIsNotTakenForTheOneExpected)
{
    QDialog outer;
    outer.setWindowTitle("outer");
    QStringList order;
    velmora_test::AnswerModal<QDialog>([&](QDialog& d) {
        order << d.windowTitle();
        // A box the outer window opens is answered by its own wait.
        velmora_test::AnswerModal<QDialog>([&](QDialog& inner) {
            order << inner.windowTitle();
            inner.accept();
        });
        QTest::qWait(100);  // the outer window is up all this time
        QDialog inner(&d);
        inner.setWindowTitle("inner");
        EXPECT_EQ(inner.exec(), QDialog::Accepted);
        d.accept();
    });
    EXPECT_EQ(outer.exec(), QDialog::Accepted);
    EXPECT_EQ(order, (QStringList{"outer", "inner"}));
}

}  // namespace
