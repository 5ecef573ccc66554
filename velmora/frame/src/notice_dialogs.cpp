/*
 * Asks the user to confirm a trigger module change, unless the profile says not to ask again.
 * ConfirmTriggerModuleChange reads that flag first and runs the dialog only when needed; it
 * returns the answer and leaves the change itself to its caller. The flag is written on Yes alone,
 * so ticking the box and then choosing No stores nothing.
 */
#include "notice_dialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <mutex>

#include "modal_run.h"
#include "platform/profile.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

constexpr unsigned kIdsTriggerModuleChange = 65060;
constexpr const char* kTemplateTitle = "Quandrel Logic Analyzer";

const plat::StringEntry kNoticeStrings[] = {
    {kIdsTriggerModuleChange,
     "This operation will change the Internal Sampling Frequency to 100MHz and the Trigger Level to CMOS (3.3V). "
     "Do you want to continue?",
     nullptr, nullptr},
};

// The once flag keeps a second dialog from registering the same table again, also when two threads
// get here together.
void RegisterNoticeStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kNoticeStrings); });
}

}  // namespace

CTriggerModuleWarningDlg::CTriggerModuleWarningDlg(plat::CProfile& profile, QWidget* parent)
    : QDialog(parent), m_profile(profile)
{
    // Must come before the LoadString call below, which looks the warning text up by its id.
    RegisterNoticeStrings();
    setObjectName("TriggerModuleWarning");
    setWindowTitle(QString::fromUtf8(kTemplateTitle));
    m_text = new QLabel(QString::fromStdString(plat::LoadString(kIdsTriggerModuleChange)), this);
    m_text->setObjectName("1216");
    m_text->setWordWrap(true);
    m_box = new QCheckBox(QString::fromStdString(plat::TranslateText("Don't show me this warning again.")), this);
    m_box->setObjectName("1131");
    auto* yes = new QPushButton(QString::fromStdString(plat::TranslateText("Yes")), this);
    yes->setObjectName("Yes");
    yes->setDefault(true);
    auto* no = new QPushButton(QString::fromStdString(plat::TranslateText("No")), this);
    no->setObjectName("No");
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(yes);
    buttons->addWidget(no);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_box);
    layout->addLayout(buttons);
}

void CTriggerModuleWarningDlg::accept()
{
    // Stored and flushed before the dialog closes, so the flag is already in place when the modal
    // run returns. An unticked box writes 0, which keeps the question coming.
    m_profile.WriteInt(kTriggerModuleInfoSection, kTriggerModuleInfoKey, m_box->isChecked() ? 1 : 0);
    m_profile.Flush();
    QDialog::accept();
}

bool ConfirmTriggerModuleChange(plat::CProfile& profile, QWidget* parent)
{
    // A missing key reads as 0 and so asks; exactly 1 skips the dialog and counts as Yes.
    if (profile.GetInt(kTriggerModuleInfoSection, kTriggerModuleInfoKey, 0) == 1)
        return true;
    CTriggerModuleWarningDlg dlg(profile, parent);
    // No and the Escape key both end in reject, so either gives false.
    return RunModal(dlg) == QDialog::Accepted;
}

}  // namespace velmora
