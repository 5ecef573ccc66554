/*
 * Builds the fixed-size About box and fills it from its own copy of a CAboutInfo. The constructor
 * creates the labels with placeholder texts and ends by calling OnInitDialog, which overwrites
 * them, loads the picture and chooses the version page. The picture is not a child widget: it is
 * kept as an image, and paintEvent draws it on the dialog's own surface with a black frame.
 */
#include "about_dlg.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include "bitmap_resources.h"
#include "platform/help_path.h"

namespace velmora {

namespace {

constexpr char kLegalNotice[] =
    "Copyright (C) Vexora. All rights reserved. This program is protected by copyright law.";

// The parent owns the label. The number becomes its object name, so it can be found by id, and the
// place is in the parent's pixels.
QLabel* Static(QWidget* parent, int id, const char* text, const QRect& place)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::number(id));
    l->setGeometry(place);
    l->setWordWrap(true);
    return l;
}

// Blue text, as the box shows its address lines.
void MakeBlue(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    w->setPalette(p);
}

}  // namespace

// Every index other than 1 and 2, including negative ones, gives the English title.
std::string AboutTitle(int languageIndex)
{
    if (languageIndex == 1)
        return "关于逻辑分析仪";
    if (languageIndex == 2)
        return "關於邏輯分析儀";
    return "About Vexora Logic Analyzer";
}

CAboutDlg::CAboutDlg(const CAboutInfo& info, QWidget* parent) : QDialog(parent), m_info(info)
{
    setObjectName("100");
    setWindowTitle("About");
    setFixedSize(470, 362);
    m_version = Static(this, 1161, "Version:V3.08 (CN01)", QRect(145, 12, 310, 18));
    m_series = Static(this, 1191, "TQM-A && TQM-C Series", QRect(145, 34, 310, 18));
    m_serial = Static(this, 1374, "SN", QRect(145, 56, 310, 18));
    m_notice = Static(this, 1296, "copy right", QRect(145, 78, 310, 36));
    m_website = Static(this, 1152, "Website:", QRect(145, 116, 60, 18));
    m_address = Static(this, 1106, "", QRect(205, 116, 250, 18));
    m_description = Static(this, 1151, "Detailed description invites reference company website", QRect(145, 134, 310, 18));
    m_pageCaption = Static(this, 1153, "The Information of the Version", QRect(10, 140, 450, 18));
    m_page = new QTextBrowser(this);
    m_page->setObjectName("1468");
    m_page->setGeometry(10, 160, 450, 160);
    // A click on a link does not move the viewer away from the version page.
    m_page->setOpenLinks(false);
    // OK closes the box (as Enter and Esc do).
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName("1");
    m_ok->setGeometry(385, 330, 75, 24);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    MakeBlue(m_address);
    OnInitDialog();
}

// The labels are filled before the picture is loaded, so they are right even when false is
// returned. The constructor ignores the result; a null Picture() shows the failure afterwards.
bool CAboutDlg::OnInitDialog()
{
    m_version->setText(QString::fromStdString("Version : " + m_info.editionText));
    m_notice->setText(QString::fromLatin1(kLegalNotice));
    m_address->clear();
    m_serial->setText(QString::fromStdString("S/N:" + m_info.serialText));
    m_picture = QImage::fromData(LoadBitmapResource(kAboutBitmapId), "BMP");
    if (m_picture.isNull())
        return false;
    SetEditionTexts();
    // The page whatever the case of the help folder's name; a Chinese folder without it: the English one.
    const QString page =
        QString::fromStdString(plat::ResolveHelpPage(m_info.helpFolder + "VersionInfo.htm"));
    // An empty path or one that is not a file clears the viewer.
    if (!page.isEmpty() && QFileInfo(page).isFile())
        m_page->setSource(QUrl::fromLocalFile(page));
    else
        m_page->clear();  // the viewer's empty page
    return true;
}

void CAboutDlg::SetEditionTexts()
{
    setWindowTitle(QString::fromStdString(AboutTitle(m_info.languageIndex)));
    m_series->setText("Vexora Series");
    m_description->hide();
    m_website->hide();
    m_address->hide();
}

void CAboutDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (m_picture.isNull())
        return;
    // Works on a 32-bit copy: m_picture stays unframed, and setPixel takes colours here, whereas
    // an image with a palette would expect colour indexes.
    QImage framed = m_picture.convertToFormat(QImage::Format_RGB32);
    const int w = framed.width(), h = framed.height();
    // The frame overwrites the outermost pixels instead of enlarging the picture: at width 100,
    // columns 0 and 99 turn black.
    for (int x = 0; x < w; ++x) {
        framed.setPixel(x, 0, 0xFF000000);
        framed.setPixel(x, h - 1, 0xFF000000);
    }
    for (int y = 0; y < h; ++y) {
        framed.setPixel(0, y, 0xFF000000);
        framed.setPixel(w - 1, y, 0xFF000000);
    }
    // A picture up to 135 pixels wide ends before the labels, which start at x = 145.
    QPainter(this).drawImage(QPoint(10, 10), framed);
}

}  // namespace velmora
