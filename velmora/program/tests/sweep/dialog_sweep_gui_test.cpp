// Every dialog the menus of a document reach, with a bus of one decoder in the document (once
// per decoder): each opens, the main window's command-state timer keeps running while it is
// open, and Escape closes it.
#include "program_road.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <string>
#include <vector>

#include "bus_data_item.h"
#include "swept_commands.h"
#include "bus_property_dlg.h"
#include "frame_document.h"
#include "main_frame.h"
#include "modal_answer.h"
#include "platform/ui_call.h"
#include "tip_list_box.h"
#include "velmora_doc.h"

namespace velmora_road {
namespace {

using namespace velmora;


class DialogSweep : public ProgramRoad, public ::testing::WithParamInterface<int> {
protected:
    // Bus Property on the bus row: the decoder at `item` of the list, with its defaults.
    std::string BindDecoder(int busRow, int item)
    {
        std::string module;
        EXPECT_TRUE(ClickRow(busRow));
        auto property = velmora_test::AnswerModal<CBusPropertyDlg>([&](CBusPropertyDlg& dlg) {
            dlg.ProtocolRadio()->click();
            ASSERT_EQ(dlg.ModuleList()->count(), kDecoderCount);
            dlg.ModuleList()->setCurrentRow(item);
            QApplication::processEvents();
            module = dlg.ModuleList()->item(item)->text().toStdString();
            for (QPushButton* b : dlg.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK"))
                    b->click();
        });
        EXPECT_TRUE(Trigger(33075));
        EXPECT_TRUE(plat::WaitPumping([&] { return property.Answered() && !QApplication::activeModalWidget(); }, 10000));
        return module;
    }
};

TEST_P(DialogSweep, EveryDialogOfTheMenusStaysLiveAndClosesWithEscape)
{
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    std::vector<int> channels;
    for (int c = 0; c < 12; ++c)
        channels.push_back(c);
    CBusDataItem* bus = GroupChannels(channels);
    ASSERT_NE(bus, nullptr);
    const int busRow = RowOfBus(doc->GetDoc(), bus);
    const std::string module = BindDecoder(busRow, GetParam());
    SCOPED_TRACE(module);
    ASSERT_TRUE(RunSingle());
    QAction* single = ActionOf(ID_SINGLE_RUN);
    ASSERT_NE(single, nullptr);

    std::vector<std::string> skipped;
    for (const SweptCommand& c : kSweptCommands) {
        SCOPED_TRACE(c.what);
        RoadWatchdog watchdog(15000, std::string(c.what) + " with " + module);
        ASSERT_TRUE(ClickRow(busRow));
        Frame().UpdateCommandStates();
        QAction* a = ActionOf(c.id);
        if (!a || !a->isEnabled()) {
            skipped.push_back(c.what);
            continue;  // not offered for this document
        }
        if (c.modal) {
            bool live = false;
            auto answer = velmora_test::AnswerModal<QWidget>([&](QWidget& w) {
                single->setEnabled(false);
                live = plat::WaitPumping([&] { return single->isEnabled(); }, 1000);
                QWidget* target = w.focusWidget() ? w.focusWidget() : &w;
                QTest::keyClick(target, Qt::Key_Escape);
                plat::WaitPumping([&] { return !w.isVisible(); }, 1000);
                EXPECT_FALSE(w.isVisible()) << "Escape leaves the " << w.windowTitle().toStdString() << " window open";
            }, 3000);
            ASSERT_TRUE(Trigger(c.id));
            ASSERT_TRUE(plat::WaitPumping([&] { return !QApplication::activeModalWidget(); }, 5000));
            EXPECT_TRUE(answer.Answered());
            EXPECT_TRUE(live) << "the main window's timer stopped while the window was open";
        } else {
            // A window of its own, a docking bar or a message: the frame stays live, and what
            // opened is closed again (Escape first).
            const QWidgetList before = QApplication::topLevelWidgets();
            ASSERT_TRUE(Trigger(c.id));
            single->setEnabled(false);
            EXPECT_TRUE(plat::WaitPumping([&] { return single->isEnabled(); }, 1000))
                << "the main window's timer stopped after the command";
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (before.contains(w) || !w->isVisible() || w == &Frame())
                    continue;
                QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
                QApplication::processEvents();
                if (w->isVisible())
                    w->close();
            }
        }
        EXPECT_EQ(velmora_test::CloseAllModalWindows(), 0);
    }
    // Not offered here: the bus-width filter and the stacked units (not on this unit, not with
    // this document) and a decoder's own view (only the decoders that have one).
    for (const std::string& n : skipped)
        EXPECT_TRUE(n == "Bus Width Filter" || n == "Multi-stacked Settings" || n == "Image Encode") << n << " is not offered";
}

INSTANTIATE_TEST_SUITE_P(EveryDecoder, DialogSweep, ::testing::Range(0, kDecoderCount));

}  // namespace
}  // namespace velmora_road
