// Small things a person meets in the program: the About box closes by its button, and the
// toolbar's Height box shows the height the rows are drawn with, for a new document and for a
// project opened after the program started again.
#include "program_road.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>

#include "about_dlg.h"
#include "bus_width_filter_dlg.h"
#include "main_toolbars.h"
#include "packet_list_dlg.h"
#include "packet_list_setting_dlg.h"
#include "platform/profile.h"
#include "warning_dialogs.h"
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

// Notes every "Warning" notice that shows and closes it with Cancel, as a person would.
class NoticeWatch : public QObject {
public:
    NoticeWatch() { qApp->installEventFilter(this); }
    ~NoticeWatch() override { qApp->removeEventFilter(this); }
    std::vector<std::string> texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* notice = dynamic_cast<CWarningDlg*>(watched)) {
                texts.push_back(notice->Text().toStdString());
                QMetaObject::invokeMethod(notice, &QDialog::reject, Qt::QueuedConnection);
            }
        return false;
    }
};

// At 400 kHz a width of 401 samples reads "1.002ms" (400.8 samples): Bus Width Filter and the
// packet list's Setting, opened by their commands in time display and closed with OK unchanged,
// keep 401 with no "Perfect value is:" notice.
TEST_F(ProgramRoad, TheWindowsTakeTheTimeTheyShowAt400KHz)
{
    constexpr unsigned kBusWidthFilter = 33172;
    NoticeWatch notices;
    QLineEdit* rate = Frame().Toolbars().RateBox()->lineEdit();
    rate->selectAll();
    QTest::keyClicks(rate, "400KHz");
    QTest::keyClick(rate, Qt::Key_Return);
    CFrameDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(GroupChannels({0, 1}), nullptr);  // a plain bus
    ASSERT_TRUE(RunSingle());
    ASSERT_TRUE(Trigger(ID_BUS_PACKET_LIST) || PacketList());
    ASSERT_NE(PacketList(), nullptr);
    auto* setting = PacketList()->findChild<QPushButton*>(QString("PacketButton%1").arg(CPacketListDlg::kIdSetting));
    ASSERT_NE(setting, nullptr);

    for (const unsigned mode : {ID_SAMPLING_SITE_DISPLAY, ID_TIME_DISPLAY}) {
        const bool time = mode == ID_TIME_DISPLAY;
        SCOPED_TRACE(time ? "time display" : "sample display");
        ASSERT_TRUE(Trigger(mode));
        std::string shown;
        bool stayedOpen = true;
        auto width = velmora_test::AnswerModalOf<CBusWidthFilterDlg>([&](CBusWidthFilterDlg& dlg) {
            if (!dlg.FilterBox()->isChecked())
                dlg.FilterBox()->click();
            if (!time)
                dlg.WidthEdit()->setText("401");
            shown = dlg.WidthEdit()->text().toStdString();
            dlg.accept();
            stayedOpen = dlg.isVisible() && dlg.result() != QDialog::Accepted;
            if (stayedOpen)
                dlg.reject();
        });
        ASSERT_TRUE(Trigger(kBusWidthFilter));
        ASSERT_TRUE(width.Answered());
        EXPECT_EQ(shown, time ? "1.002ms" : "401");
        EXPECT_FALSE(stayedOpen);
        EXPECT_EQ(doc->GetDoc().GetProjectState().m_nBusWidthFilterWidth, 401);

        int length = -1;
        auto packets = velmora_test::AnswerModalOf<CPacketListSettingDlg>([&](CPacketListSettingDlg& dlg) {
            if (!time)
                dlg.LengthEdit()->setText("401");
            shown = dlg.LengthEdit()->text().toStdString();
            dlg.accept();
            stayedOpen = dlg.result() != QDialog::Accepted;
            length = dlg.GetSettings().packetLength;
            if (stayedOpen)
                dlg.reject();
        });
        setting->click();
        ASSERT_TRUE(packets.Answered());
        EXPECT_EQ(shown, time ? "1.002ms" : "401");
        EXPECT_FALSE(stayedOpen);
        EXPECT_EQ(length, 401);
        EXPECT_TRUE(notices.texts.empty()) << notices.texts.front();
        notices.texts.clear();
    }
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
