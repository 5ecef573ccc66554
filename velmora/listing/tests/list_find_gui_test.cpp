// The listing's Find command: "Listing-Find" on a synthetic capture moves bar A
// through a channel's rising edges and the listing follows it; Esc hides the
// window and the command shows it again with the listing's value format.
#include "find_dlg.h"
#include "list_fixture.h"
#include "list_split_frame.h"
#include "platform/message_box.h"
#include "title_tip_combo.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using listtest::MakeDoc;

TEST(ListFind, NextAndPreviousMoveBarAAndTheListingFollows)
{
    TempProfile profile{"velmora_listing_find"};
    std::vector<std::string> boxes;
    const plat::MessageBoxHandler previous = plat::SetMessageBoxHandler([&boxes](const plat::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return plat::IDOK;
    });
    // Channel 1 toggles every 2 samples: rising edges at 0, 4, 8, 12, ...
    std::unique_ptr<CVelmoraDoc> doc = MakeDoc(400, 4);
    doc->SetHasData(true);
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    CListSplitFrame* frame = CreateListSplitFrame(&area, doc.get(), nullptr, TopPaneChoosers(), nullptr);
    ASSERT_NE(frame, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(frame->ExecuteCommand(32799));
    CFindDlg* dlg = frame->FindWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), "Listing-Find");
    EXPECT_TRUE(doc->m_bFindOpen[2].load());
    int entry = -1;
    for (int i = 0; i < dlg->RowList()->count(); ++i)
        if (dlg->RowList()->itemData(i).toInt() == 2)
            entry = i;
    ASSERT_GE(entry, 0);
    dlg->RowList()->setCurrentIndex(entry);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(dlg->NextButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(doc->GetBarPos(1), 12);
    QTest::mouseClick(dlg->PreviousButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(doc->GetBarPos(1), 8);
    EXPECT_FALSE(dlg->AddressLabel()->text().isEmpty());
    EXPECT_TRUE(boxes.empty());

    QTest::keyClick(dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(doc->m_bFindOpen[2].load());
    frame->SetListFormat(2);
    ASSERT_TRUE(frame->ExecuteCommand(32799));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->Search().GetValueFormat(), 2);
    EXPECT_EQ(dlg->RowList()->currentIndex(), entry);
    delete frame;
    plat::SetMessageBoxHandler(previous);
}
