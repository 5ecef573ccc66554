// Customize's "Toolbars" page as a person uses it: the page shows which toolbars are up, and OK
// shows and hides them at once.
#include "program_road.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "customize_sheet.h"
#include "main_frame.h"
#include "modal_answer.h"
#include "platform/ui_call.h"
#include "toolbar_manager.h"

namespace velmora_road {
namespace {

using namespace velmora;

constexpr unsigned kCustomizeCommand = 32969;
constexpr int kToolbarsPageIndex = 1;
constexpr int kTrigger = 1;
constexpr int kFontSize = 12;

// The main window's toolbar of an index of the page.
QToolBar* Bar(CMainFrame& frame, int index)
{
    return frame.findChild<QToolBar*>(QString("Toolbar_t%1").arg(index));
}

TEST_F(ProgramRoad, ToolbarsPageShowsTheShownToolbarsAndOkAppliesItsChecksAtOnce)
{
    for (int i = 0; i < kMainToolbarCount; ++i)
        ASSERT_NE(Bar(Frame(), i), nullptr) << i;
    ASSERT_TRUE(Bar(Frame(), 0)->isVisible());
    ASSERT_TRUE(Bar(Frame(), kTrigger)->isVisible());
    ASSERT_FALSE(Bar(Frame(), kFontSize)->isVisible());

    std::vector<bool> checksShown;
    auto sheet = velmora_test::AnswerModalOf<CCustomizePropertySheet>([&](CCustomizePropertySheet& s) {
        s.SetActivePage(kToolbarsPageIndex);
        CToolbarManager* page = s.m_toolbars.Manager();
        ASSERT_NE(page, nullptr);
        QListWidget* list = page->List();
        // The list takes the focus, as it does when a person opens the page.
        list->setFocus();
        QApplication::processEvents();
        for (int i = 0; i < list->count(); ++i)
            checksShown.push_back(list->item(i)->checkState() == Qt::Checked);
        // Trigger off, Font Size on.
        for (int row : {kTrigger, kFontSize})
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        ASSERT_NE(s.Button(plat::IDOK), nullptr);
        s.Button(plat::IDOK)->click();
    });
    ASSERT_TRUE(Trigger(kCustomizeCommand));
    ASSERT_TRUE(plat::WaitPumping([&] { return sheet.Answered() && !QApplication::activeModalWidget(); }, 10000));

    ASSERT_EQ(checksShown.size(), static_cast<size_t>(kMainToolbarCount));
    for (int i = 0; i < kMainToolbarCount; ++i)
        EXPECT_EQ(checksShown[static_cast<size_t>(i)], i != kFontSize)
            << "entry " << i << " shows the state of its toolbar";
    EXPECT_TRUE(Bar(Frame(), 0)->isVisible());
    EXPECT_FALSE(Bar(Frame(), kTrigger)->isVisible()) << "hidden at once, not after a restart";
    EXPECT_TRUE(Bar(Frame(), kFontSize)->isVisible()) << "shown at once";

    // The program started again keeps them so.
    ASSERT_TRUE(Restart());
    EXPECT_FALSE(Bar(Frame(), kTrigger)->isVisible());
    EXPECT_TRUE(Bar(Frame(), kFontSize)->isVisible());
}

// A right click on the menu bar beside its menus opens the toolbar menu, as one on the dock area
// does; its entries show and hide the toolbars.
TEST_F(ProgramRoad, ARightClickOnTheMenuBarOpensTheToolbarMenu)
{
    QMenuBar* bar = Frame().menuBar();
    ASSERT_NE(bar, nullptr);
    ActivateFrame();
    const QPoint at(bar->width() - 4, bar->height() / 2);
    ASSERT_EQ(bar->actionAt(at), nullptr) << "the point lies beside the menus";
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &click);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu opened";
    const std::string name = menu->objectName().toStdString();
    const QList<QAction*> entries = menu->actions();
    menu->close();
    EXPECT_EQ(name, "ToolbarMenu");
    ASSERT_EQ(entries.size(), kMainToolbarCount);
    // The Trigger toolbar's entry turns it the other way (an earlier case may have hidden it).
    const bool shown = Bar(Frame(), kTrigger)->isVisible();
    entries[kTrigger]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Bar(Frame(), kTrigger)->isVisible(), !shown);
    entries[kTrigger]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Bar(Frame(), kTrigger)->isVisible(), shown);
}

}  // namespace
}  // namespace velmora_road
