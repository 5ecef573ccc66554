// Every decoder's setup sheet, opened from Bus Property in the running program: the frame's
// command-state timer keeps asking the bus's module while the sheet is open, and neither the
// sheet nor the main window may stop answering.
#include "program_road.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <set>
#include <string>
#include <vector>

#include "bus_data_item.h"
#include "bus_module_manager.h"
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

constexpr unsigned kBusPropertyCommand = 33075;
// Long enough for several ticks of the frame's command-state timer.
constexpr int kSheetOpenMs = 700;

TEST_F(ProgramRoad, EveryDecodersSheetOpensAndClosesFromBusPropertyWhileTheFrameTimersRun)
{
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    // One bus wide enough for every decoder (the parallel port needs eleven members).
    std::vector<int> channels;
    for (int c = 0; c < 12; ++c)
        channels.push_back(c);
    CBusDataItem* bus = GroupChannels(channels);
    ASSERT_NE(bus, nullptr);
    const int busRow = RowOfBus(doc->GetDoc(), bus);
    ASSERT_GE(busRow, 0);
    QAction* single = ActionOf(ID_SINGLE_RUN);
    ASSERT_NE(single, nullptr);

    std::set<std::string> opened;
    int listed = -1;
    for (int item = 0; listed < 0 || item < listed; ++item) {
        SCOPED_TRACE(item);
        RoadWatchdog watchdog(15000, "decoder sheet " + std::to_string(item));
        ASSERT_TRUE(ClickRow(busRow));
        std::string module, sheetTitle;
        bool timerRanInSheet = false, gateHeldInSheet = false;
        auto property = velmora_test::AnswerModal<CBusPropertyDlg>([&](CBusPropertyDlg& dlg) {
            dlg.ProtocolRadio()->click();
            listed = dlg.ModuleList()->count();
            ASSERT_LT(item, listed);
            dlg.ModuleList()->setCurrentRow(item);
            QApplication::processEvents();
            module = dlg.ModuleList()->item(item)->text().toStdString();
            ASSERT_TRUE(dlg.SetupButton()->isEnabled()) << module;
            auto sheet = velmora_test::AnswerModal<QDialog>([&](QDialog& s) {
                sheetTitle = s.windowTitle().toStdString();
                CBusDataItem* b = BusOfRow(busRow);
                gateHeldInSheet = b && b->GetModuleTable() && BusModuleGate(b->GetModuleTable()).IsInModalCall();
                // The frame's timer, not the test, sets the command states back.
                single->setEnabled(false);
                timerRanInSheet = plat::WaitPumping([&] { return single->isEnabled(); }, kSheetOpenMs);
                QTest::qWait(kSheetOpenMs);
                QTest::keyClick(&s, Qt::Key_Escape);
            });
            dlg.SetupButton()->click();
            EXPECT_TRUE(sheet.Answered()) << module;
            QTest::keyClick(&dlg, Qt::Key_Escape);
        });
        ASSERT_TRUE(Trigger(kBusPropertyCommand));
        ASSERT_TRUE(plat::WaitPumping([&] { return property.Answered() && !QApplication::activeModalWidget(); }, 20000));
        EXPECT_FALSE(sheetTitle.empty()) << module;
        EXPECT_TRUE(timerRanInSheet) << module;
        EXPECT_TRUE(gateHeldInSheet) << module;
        opened.insert(module);
    }
    EXPECT_EQ(listed, 20);
    EXPECT_EQ(opened.size(), 20u);
    EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().front());
}

}  // namespace
}  // namespace velmora_road
