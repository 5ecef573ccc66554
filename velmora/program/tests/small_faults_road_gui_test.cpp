// Small things a person meets in the program: the About box closes by its button, and the
// toolbar's Height box shows the height the rows are drawn with, for a new document and for a
// project opened after the program started again.
#include "program_road.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include "about_dlg.h"
#include "frame_document.h"
#include "main_frame.h"
#include "modal_answer.h"
#include "velmora_doc.h"

namespace velmora_road {
namespace {

using namespace velmora;

// Help > About; the toolbar's Height box.
constexpr unsigned kSmallRoadAbout = 57664;
constexpr unsigned kSmallRoadHeightBox = 33073;

TEST_F(ProgramRoad, TheAboutBoxClosesByItsButton)
{
    bool clicked = false;
    auto about = velmora_test::AnswerModalOf<CAboutDlg>([&](CAboutDlg& box) {
        QPushButton* ok = box.OkButton();
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(ok->isVisible());
        EXPECT_TRUE(box.rect().contains(ok->geometry())) << "the button lies inside the box";
        ok->click();
        clicked = true;
    });
    ASSERT_TRUE(Trigger(kSmallRoadAbout));
    EXPECT_TRUE(about.Answered());
    EXPECT_TRUE(clicked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ProgramRoad, TheHeightBoxShowsTheRowsHeight)
{
    auto heightBox = [this] { return Frame().findChild<QComboBox*>(QString("Box%1").arg(kSmallRoadHeightBox)); };
    ASSERT_NE(heightBox(), nullptr);
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    const int rows = doc->GetDoc().GetRowHeight();
    EXPECT_EQ(heightBox()->currentText().toInt(), rows) << "new document";
    const std::string path = Folder() + "/rows.qvs";
    ASSERT_TRUE(doc->GetDoc().OnSaveDocument(path));

    ASSERT_TRUE(Restart());
    ASSERT_NE(heightBox(), nullptr);
    ASSERT_NE(ActiveDocument(), nullptr);
    EXPECT_EQ(heightBox()->currentText().toInt(), ActiveDocument()->GetDoc().GetRowHeight()) << "after the restart";
    CFrameDocument* opened = Frame().OpenDocumentFile(path);
    ASSERT_NE(opened, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(opened->GetDoc().GetRowHeight(), rows);
    EXPECT_EQ(heightBox()->currentText().toInt(), opened->GetDoc().GetRowHeight()) << "opened project";
}

}  // namespace
}  // namespace velmora_road
