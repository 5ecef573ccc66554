// "Multi-stacked Logic Analyzer Settings": the chosen mode is the document's stacking after OK,
// and Cancel leaves it.
#include "multi_stack_dlg.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include "modal_answer.h"
#include "stacked_units.h"
#include "velmora_doc.h"

namespace {

using namespace velmora;

TEST(MultiStackDialog, TheChosenModeIsTheDocumentsStackingAfterOk)
{
    struct Case {
        const char* button;
        bool ok;
        int mode;  // the stack mode after the dialog (0 off)
    } cases[] = {{"Channel Stack", true, 2}, {"Memory Stack", true, 1}, {"Channel Stack", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        CVelmoraDoc doc;
        CStackedUnits& stack = doc.GetParam().GetStackedUnits();
        // Stacking is off, but its mode is already 1. The dialog therefore opens on Memory Stack,
        // while the stack mode still reads 0.
        stack.m_bEnabled = 0;
        stack.m_nMode = 1;
        std::string title;
        // The answer is set up before the dialog runs, because RunMultiStackDialog returns only
        // once the dialog has been closed.
        auto answered = velmora_test::AnswerModal<CMultiStackDlg>([&](CMultiStackDlg& dlg) {
            title = dlg.windowTitle().toStdString();
            EXPECT_TRUE(dlg.MemoryStackButton()->isChecked());
            QRadioButton* b = std::string(c.button) == "Memory Stack" ? dlg.MemoryStackButton() : dlg.ChannelStackButton();
            EXPECT_EQ(b->text().toStdString(), c.button);
            b->setChecked(true);
            if (c.ok)
                dlg.accept();
            else
                dlg.reject();
        });
        EXPECT_EQ(RunMultiStackDialog(doc), c.ok);
        EXPECT_TRUE(answered.Answered());
        EXPECT_EQ(title, "Multi-stacked Logic Analyzer Settings");
        // In the last case Channel Stack is ticked and then cancelled. The result must stay 0, so
        // ticking a button alone may not reach the document.
        EXPECT_EQ(stack.GetStackMode(), c.mode);
    }
}

}  // namespace
