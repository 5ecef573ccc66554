#include "bus_width_filter_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include <cmath>

#include "doc_strings.h"
#include "modal_run.h"
#include "param_class.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "time_text.h"
#include "velmora_doc.h"
#include "warning_dialogs.h"

namespace velmora {

namespace {

constexpr unsigned kIdsWidthRange = 65031;

const plat::StringEntry kFilterStrings[] = {
    {kIdsWidthRange, "Please enter the data between 1 and 65535!", nullptr, nullptr},
};

void RegisterFilterStrings()
{
    // The comma expression puts both registrations into one static initialisation, so they run
    // once however many dialogs are built.
    static const bool done = (plat::RegisterStrings(kFilterStrings), RegisterDocumentStrings(), true);
    (void)done;
}

void Warn(const std::string& text)
{
    plat::MessageBox(text, plat::kMessageBoxCaption, plat::MB_ICONWARNING);
}

}  // namespace

CBusWidthFilterDlg::CBusWidthFilterDlg(QWidget* parent) : QDialog(parent)
{
    RegisterFilterStrings();
    setObjectName("BusWidthFilterDlg436");
    setWindowTitle("Bus Width Filter");
    m_box = new QCheckBox("Bus Width Filter", this);
    m_box->setObjectName("1131");
    m_edit = new CBusWidthEdit(this);
    m_edit->setObjectName("1015");
    m_edit->SetOwner(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_box);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    // clicked comes from the user's clicks and not from setChecked(), so OnInitDialog can load the
    // box without flipping m_on.
    connect(m_box, &QCheckBox::clicked, this, [this] {
        m_on = !m_on;
        m_edit->setEnabled(m_on);
    });
}

bool CBusWidthFilterDlg::SetDocument(CVelmoraDoc* doc)
{
    m_doc = doc;
    return doc != nullptr;
}

double CBusWidthFilterDlg::SampleRate() const
{
    return m_doc ? m_doc->GetParam().GetSamplingFrequency() : 0.0;
}

void CBusWidthFilterDlg::OnInitDialog()
{
    m_box->setChecked(m_on);
    m_edit->setEnabled(m_on);
    if (m_mode == kIndexMode) {
        m_edit->setText(QString::number(m_width));
        return;
    }
    m_edit->setText(QString::fromStdString(SamplesTimeText(m_width, SampleRate())));
}

int CBusWidthFilterDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

bool CBusWidthFilterDlg::TimeToWidth(double t)
{
    const double rate = SampleRate();
    // The edit holds the text of m_width samples until the person changes it.
    const SamplesOfTime r = SamplesOfShownTime(t, rate, 1, kMaxWidth, m_width, InexactTime::ToNextSample);
    m_width = static_cast<int>(r.samples);
    if (!r.corrected)
        return true;
    const std::string notice = plat::LoadString(IDS_PERFECT_VALUE) + SamplesTimeText(m_width, rate) + "!";
    auto profile = plat::CProfile::Default();
    if (profile && profile->GetInt("WARNING", "MESSAGEEWFILTER", 0) == 1)
        return true;
    CWarningDlg dlg(notice, this);
    dlg.SetFilterMode(true);
    return RunModal(dlg) == QDialog::Accepted;
}

bool RunBusWidthFilterDialog(CVelmoraDoc& doc, int indexMode, int& width, bool& on)
{
    CBusWidthFilterDlg dlg;
    dlg.SetDocument(&doc);
    dlg.SetWidth(width);
    dlg.SetEnabled(on);
    dlg.SetIndexMode(indexMode);
    dlg.OnInitDialog();
    if (RunModal(dlg) != QDialog::Accepted)
        return false;
    width = dlg.GetWidth();
    on = dlg.IsEnabled();
    return true;
}

void CBusWidthFilterDlg::accept()
{
    // With the filter off the text is not parsed, so unreadable text cannot block OK and m_width
    // stays as it is.
    if (!m_on) {
        QDialog::accept();
        return;
    }
    const std::string text = m_edit->text().trimmed().toStdString();
    if (m_mode == kIndexMode) {
        bool ok = false;
        const qlonglong v = m_edit->text().trimmed().toLongLong(&ok);
        // Text that is no number, 0 and 65536 all end here: the width falls back to 1 and the
        // dialog stays open.
        if (!ok || v < 1 || v > kMaxWidth) {
            Warn(plat::LoadString(kIdsWidthRange));
            m_width = 1;
            m_edit->setText("1");
            return;
        }
        m_width = static_cast<int>(v);
        QDialog::accept();
        return;
    }
    double t = 0;
    if (!CTimeText::TextToTime(text, t)) {
        Warn(plat::LoadString(IDS_CHECK_CHARACTERS));
        return;
    }
    if (TimeToWidth(t))
        QDialog::accept();
}

}  // namespace velmora
