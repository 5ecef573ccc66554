/*
 * Lets the user pick a noise filter width from a list cut to what the model options allow. The
 * constructor fills the list before there is a document, which selects width 0; SetDocument fills
 * it again to show the stored width. The document is not touched until OK, when accept writes back
 * the width kept as the selected entry's data.
 */
#include "noise_filter_dlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model_options.h"
#include "param_class.h"
#include "platform/string_table.h"
#include "velmora_doc.h"

namespace velmora {

namespace {

constexpr int kWidthOption = 1;

QString Tr(const std::string& text) { return QString::fromStdString(plat::TranslateText(text)); }

}  // namespace

std::string NoiseFilterLabel(int width)
{
    if (width <= 0)
        return "None";
    return std::to_string(width) + " clock";
}

int NoiseFilterLabelCount(const CModelOptions* options)
{
    if (!options || !options->IsLoaded())
        return kNoiseFilterLabels;
    // The extra one is for width 0: an option value of 4 gives 5 labels, "None" to "4 clock". A
    // value of 20 is cut to 11 labels, and a negative one gives an empty list.
    const int count = options->GetOption2(kWidthOption) + 1;
    return count < 0 ? 0 : (count > kNoiseFilterLabels ? kNoiseFilterLabels : count);
}

CNoiseFilterDlg::CNoiseFilterDlg(const CModelOptions* options, QWidget* parent) : QDialog(parent), m_options(options)
{
    setObjectName("NoiseFilter");
    setWindowTitle(Tr("Noise Filter"));
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(Tr("Noise Filter:"), this));
    m_list = new QComboBox(this);
    m_list->setObjectName(QString("Ctrl%1").arg(kIdList));
    row->addWidget(m_list, 1);
    top->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(Tr("OK"), this);
    ok->setObjectName("Ctrl1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(Tr("Cancel"), this);
    cancel->setObjectName("Ctrl2");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CNoiseFilterDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QComboBox::activated, this, [this] { m_changed = true; });
    connect(m_list, &QComboBox::currentIndexChanged, this, [this] { m_changed = true; });
    Fill();
}

void CNoiseFilterDlg::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return;
    m_doc = doc;
    Fill();
}

void CNoiseFilterDlg::Fill()
{
    // Clearing and adding entries move the current index, and the handler connected in the
    // constructor would take that for a choice by the user.
    const QSignalBlocker block(m_list);
    m_list->clear();
    const int count = NoiseFilterLabelCount(m_options);
    for (int w = 0; w < count; ++w)
        m_list->addItem(Tr(NoiseFilterLabel(w)), w);
    const int current = m_doc ? m_doc->GetParam().GetNoiseFilter() : 0;
    // Entry index and width are the same number here. With 5 labels a stored width of 7 gives -1,
    // so the box shows no entry instead of a width the document does not hold.
    m_list->setCurrentIndex(current >= 0 && current < count ? current : -1);
    m_changed = false;
}

void CNoiseFilterDlg::accept()
{
    // With no entry selected (a stored width the list lacks) the stored width stays.
    if (m_doc && m_list->currentIndex() >= 0)
        m_doc->GetParam().SetNoiseFilter(m_list->currentData().toInt());
    QDialog::accept();
}

}  // namespace velmora
