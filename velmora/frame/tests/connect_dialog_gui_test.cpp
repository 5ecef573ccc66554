// The connection dialog's window over simulated units: the list and buttons a
// person sees, "Connect" on a chosen unit, and "Run Demo" then "Demo".
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "modal_answer.h"
#include "connect_dialog.h"
#include "hwproc_sim.h"
#include "io_control.h"
#include "platform/message_box.h"

using namespace velmora;

namespace {

// Runs the connection dialog over simulated units and acts on it from inside its own modal loop,
// since Run returns only when the dialog ends. Two tests hand a callback to the modal helper; the
// demonstration test polls with a timer instead, because its buttons appear only as the search
// moves on. The simulator is shared by all tests, so each one sets it up first and resets it at
// its end.
bool Shown(CHardwareConnectDlg& d, int id)
{
    return d.GetControl(id) && d.GetControl(id)->isVisible();
}

// Two simulated units of the known model, found and selectable.
void FindTwoUnits(CIoControl& io)
{
    hwproc::SimReset();
    hwproc::SimSetUnitCount(2);
    io.SetModelId(kKnownModelId);
    ASSERT_TRUE(io.SearchUnits());
    io.ListConnectableUnits();
}

} // namespace

TEST(ConnectDialogWindow, TwoUnitsListedAndConnectOpensTheChosenOne)
{
    CIoControl io;
    ASSERT_NO_FATAL_FAILURE(FindTwoUnits(io));
    std::string chosen;
    ConnectDialogCalls calls;
    // The callback keeps the name handed over on connecting, so the test can tell that the chosen
    // row and not the first one was used.
    calls.setFileModel = [&](uint16_t, const std::string& name) { chosen = name; };
    CHardwareConnectDlg dlg(io, calls);
    bool checked = false;
    // Must be set up before Run, which blocks until the dialog closes. The checked flag then
    // proves that the callback really ran; without it, a dialog that ended early would skip these
    // expectations unnoticed.
    velmora_test::AnswerModalOf<CHardwareConnectDlg>([&](CHardwareConnectDlg&) {
        EXPECT_EQ(dlg.GetList()->topLevelItemCount(), 2);
        EXPECT_EQ(dlg.GetList()->topLevelItem(1)->text(0), "KV2900-PC");
        EXPECT_EQ(dlg.GetList()->headerItem()->text(1), "S/N");
        EXPECT_TRUE(Shown(dlg, kConnectConnect));
        EXPECT_TRUE(Shown(dlg, kConnectRetry));
        EXPECT_TRUE(Shown(dlg, kConnectExit));
        EXPECT_FALSE(Shown(dlg, kConnectRunDemo));
        EXPECT_FALSE(Shown(dlg, kConnectDemo));
        // Rows count from 0, so item 1 is the second unit, and the device index expected after Run
        // is 1 as well.
        dlg.GetList()->setCurrentItem(dlg.GetList()->topLevelItem(1));
        checked = true;
        static_cast<QPushButton*>(dlg.GetControl(kConnectConnect))->click();
    });
    dlg.Run();
    EXPECT_TRUE(checked);
    EXPECT_EQ(io.GetState(), 1);
    EXPECT_EQ(io.GetDeviceIndex(), 1);
    EXPECT_EQ(chosen, "KV2900-PC");
    hwproc::SimReset();
}

TEST(ConnectDialogWindow, NoUnitEndsInDemonstrationThroughRunDemoAndDemo)
{
    hwproc::SimReset();
    hwproc::SimSetUnitCount(0);
    CIoControl io;
    io.SetModelId(kKnownModelId);
    io.SearchUnits();
    // Short times in milliseconds keep the test quick. The end timer stays well above the search
    // timer, 60 against 5.
    ConnectTimings fast;
    fast.searchTimerMs = 5;
    fast.endTimerMs = 60;
    fast.dotsTimerMs = 2;
    fast.successPauseMs = 1;
    fast.retryPauseMs = 1;
    int exits = 0;
    std::vector<std::string> boxes;
    plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return plat::IDOK;
    });
    ConnectDialogCalls calls;
    calls.exitProgram = [&](int) { ++exits; };
    CHardwareConnectDlg dlg(io, calls, fast);
    QTimer poll;
    int stage = 0;
    // A small state machine, run on each tick: stage 0 waits for Run Demo to show, stage 1 checks
    // the demonstration list and presses Demo, and stage 2 does nothing more. With dlg as context
    // object, the connection ends together with the dialog.
    QObject::connect(&poll, &QTimer::timeout, &dlg, [&] {
        if (stage == 0 && Shown(dlg, kConnectRunDemo)) {
            EXPECT_TRUE(Shown(dlg, kConnectRetry));
            EXPECT_FALSE(Shown(dlg, kConnectConnect));
            // The stage moves on before the click, because click runs the connected slots at once
            // and a tick arriving during them must not press the same button again.
            stage = 1;
            static_cast<QPushButton*>(dlg.GetControl(kConnectRunDemo))->click();
        } else if (stage == 1) {
            EXPECT_TRUE(Shown(dlg, kConnectDemo));
            EXPECT_EQ(dlg.GetList()->topLevelItemCount(), 1);
            EXPECT_EQ(dlg.GetList()->topLevelItem(0)->text(1), "000000-0000");
            stage = 2;
            static_cast<QPushButton*>(dlg.GetControl(kConnectDemo))->click();
        }
    });
    poll.start(5);
    dlg.Run();
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(io.GetState(), -1);
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.front());
    // The handler refers to the local boxes, so it has to be removed before this function returns.
    plat::SetMessageBoxHandler(nullptr);
    hwproc::SimReset();
}

TEST(ConnectDialogWindow, ListIsBuiltAgainWhenItsRowsChangeAtTheSameCount)
{
    CIoControl io;
    ASSERT_NO_FATAL_FAILURE(FindTwoUnits(io));
    io.ListDefaultUnits();  // the same two units without their serials
    CHardwareConnectDlg dlg(io, ConnectDialogCalls());
    std::vector<QString> before, after;
    int modelWidth = 0, serialWidth = 0;
    velmora_test::AnswerModalOf<CHardwareConnectDlg>([&](CHardwareConnectDlg&) {
        QTreeWidget* list = dlg.GetList();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            before.push_back(list->topLevelItem(i)->text(1));
        // Widths are read before Run Demo rebuilds the list, so they belong to the list as first
        // shown.
        modelWidth = list->header()->sectionSize(0);
        serialWidth = list->header()->sectionSize(1);
        // The click is handled synchronously, so the rows can be read again right after it. The
        // count stays 2 while the serial column changes, so a check of the count alone would not
        // notice that the list is out of date.
        static_cast<QPushButton*>(dlg.GetControl(kConnectRunDemo))->click();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            after.push_back(list->topLevelItem(i)->text(1));
        dlg.done(0);
    });
    dlg.Run();
    // Stops the test here if the callback never filled the list, since before[0] is read next.
    ASSERT_EQ(before.size(), 2u);
    EXPECT_NE(before[0], "000000-0000");
    EXPECT_EQ(after, (std::vector<QString>{"000000-0000", "000000-0000"}));
    EXPECT_EQ(modelWidth, 120);
    EXPECT_EQ(serialWidth, 130);
    hwproc::SimReset();
}
