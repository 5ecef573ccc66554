// The About box as a person sees it: its texts per language, the hidden and blue lines, the
// framed picture at (10, 10) and the version page of the help folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextBrowser>

#include "about_dlg.h"

using namespace velmora;

namespace {

// The tests build the About box from a version text, a serial number, a language index and a help
// folder, then look at the finished widgets. Child widgets are found by object name, which here is
// the control number written as text. The lookup gives null when no label has that name, and the
// tests use the result unchecked, so a renamed control ends the run instead of failing one
// expectation.
QLabel* Label(QWidget& box, const char* id)
{
    return box.findChild<QLabel*>(id);
}

}  // namespace

TEST(AboutDlg, TextsAndTitlePerLanguage)
{
    const struct {
        int language;
        const char* title;
    } cases[] = {{0, "About Vexora Logic Analyzer"}, {1, "关于逻辑分析仪"}, {2, "關於邏輯分析儀"}, {3, "About Vexora Logic Analyzer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        CAboutDlg box({"Standard V3.12(CN01)", "000000-0000", c.language, "/nonexistent/Help/Eng/"});
        // A child counts as visible only once its window is shown, so without this call the check
        // on label 1153 would fail.
        box.show();
        EXPECT_EQ(box.windowTitle().toStdString(), c.title);
        EXPECT_EQ(Label(box, "1161")->text().toStdString(), "Version : Standard V3.12(CN01)");
        EXPECT_EQ(Label(box, "1374")->text().toStdString(), "S/N:000000-0000");
        EXPECT_EQ(Label(box, "1191")->text().toStdString(), "Vexora Series");
        EXPECT_FALSE(Label(box, "1296")->text().isEmpty());
        for (const char* hidden : {"1106", "1151", "1152"})
            EXPECT_FALSE(Label(box, hidden)->isVisible()) << hidden;
        EXPECT_TRUE(Label(box, "1153")->isVisible());
        // The colour is read from the palette, so it can be checked although this label is hidden.
        EXPECT_EQ(Label(box, "1106")->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // A missing page: the viewer stays empty.
        EXPECT_TRUE(box.findChild<QTextBrowser*>("1468")->toPlainText().isEmpty());
    }
    CAboutDlg unit({"Standard V3.12(CN01)", "123456-7890", 0, ""});
    EXPECT_EQ(Label(unit, "1374")->text().toStdString(), "S/N:123456-7890");
}

TEST(AboutDlg, FramedPictureAtTenTen)
{
    CAboutDlg box({"Standard V3.12(CN01)", "000000-0000", 0, ""});
    box.show();
    const QImage& picture = box.Picture();
    ASSERT_FALSE(picture.isNull());
    const QImage shot = box.grab().toImage();
    const int w = picture.width(), h = picture.height();
    // The last pixel of a side is at 10 + size - 1: a picture 100 wide would end at 109. Two
    // points halfway along the top and left sides show that the frame is a line and not just
    // corners.
    for (const QPoint corner : {QPoint(10, 10), QPoint(10 + w - 1, 10), QPoint(10, 10 + h - 1), QPoint(10 + w - 1, 10 + h - 1),
                                QPoint(10 + w / 2, 10), QPoint(10, 10 + h / 2)})
        EXPECT_EQ(QColor(shot.pixel(corner)), QColor(Qt::black)) << corner.x() << "," << corner.y();
    // Inside the frame the picture itself, outside it the box's background.
    EXPECT_EQ(QColor(shot.pixel(10 + 5, 10 + 5)), QColor(picture.pixel(5, 5)));
    EXPECT_NE(QColor(shot.pixel(9, 9)), QColor(Qt::black));
}

TEST(AboutDlg, VersionPageOfTheHelpFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("Help/Tr"));
    QFile page(dir.filePath("Help/Tr/VersionInfo.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>Version 3.12 notes</p></body></html>");
    // Closing flushes the text to disk before the box reads the page.
    page.close();
    CAboutDlg box({"Standard V3.12(CN01)", "000000-0000", 2, dir.filePath("Help/Tr/").toStdString()});
    EXPECT_EQ(box.findChild<QTextBrowser*>("1468")->toPlainText().trimmed().toStdString(), "Version 3.12 notes");
}
