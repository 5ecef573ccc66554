#include "version_tip_dlg.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/help_viewer.h"
#include "platform/profile.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

constexpr const char* kTipTitle = "Vexora Logic Analyzer";

// A browser of the local page only: links are not followed and nothing is fetched from a network.
class CLocalPageBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (!name.isRelative() && !name.isLocalFile())
            return QVariant();
        return QTextBrowser::loadResource(type, name);
    }
};

}  // namespace

CVersionTipDlg::CVersionTipDlg(const std::string& page, plat::CProfile& profile, QWidget* parent)
    : QDialog(parent), m_profile(profile)
{
    setObjectName("VersionTip");
    setWindowTitle(QString::fromUtf8(kTipTitle));
    m_browser = new CLocalPageBrowser(this);
    m_browser->setObjectName("VersionTipPage");
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    const QString path = QString::fromStdString(page);
    m_browser->setSearchPaths({QFileInfo(path).absolutePath()});
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        m_browser->setHtml(QString::fromUtf8(file.readAll()));
    // A link to another page of the help set opens it as every help command does (the desktop's
    // browser, or the program's message when nothing can show it); links off the machine are
    // not followed.
    const QUrl base = QUrl::fromLocalFile(path);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [base](const QUrl& link) {
        const QUrl target = base.resolved(link);
        if (target.isLocalFile())
            plat::OpenHelpFile(QFileInfo(target.toLocalFile()).absoluteFilePath().toStdString());
    });

    m_check = new QCheckBox(QString::fromStdString(plat::TranslateText("Show tips at Startup")), this);
    m_check->setObjectName("ShowTipsAtStartup");
    m_check->setChecked(m_profile.GetInt(kVerTipSection, kVerTipKey, 1) == 1);
    // The choice is kept at once, before the window closes.
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        m_profile.WriteInt(kVerTipSection, kVerTipKey, on ? 1 : 0);
        m_profile.Flush();
    });
    auto* close = new QPushButton(QString::fromStdString(plat::TranslateText("Close")), this);
    close->setObjectName("Close");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_check);
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 6, 6);
    layout->addWidget(m_browser, 1);
    layout->addLayout(bottom);
    resize(520, 420);
}

}  // namespace velmora
