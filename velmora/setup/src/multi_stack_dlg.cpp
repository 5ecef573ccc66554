/*
 * Lets the user choose how stacked units are combined and keeps the choice in the document's
 * CStackedUnits record. The constructor checks the radio button that matches the stored mode, and
 * the record stays as it was until accept writes the mode and switches stacking on.
 * RunMultiStackDialog wraps this in a modal run and reports whether the user confirmed.
 */
#include "multi_stack_dlg.h"

#include "modal_run.h"
#include "platform/string_table.h"
#include "stacked_units.h"
#include "velmora_doc.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr int kMemoryStack = 1;
constexpr int kChannelStack = 2;

QString Text(const char* english)
{
    return QString::fromStdString(plat::TranslateText(english));
}

}  // namespace

CMultiStackDlg::CMultiStackDlg(CVelmoraDoc& doc, QWidget* parent) : QDialog(parent), m_doc(doc)
{
    setObjectName("CMultiStackDlg");
    setWindowTitle(Text("Multi-stacked Logic Analyzer Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* modes = new QVBoxLayout(group);
    m_memory = new QRadioButton(Text("Memory Stack"), group);
    m_memory->setObjectName(QString::number(kMemoryStackId));
    m_channel = new QRadioButton(Text("Channel Stack"), group);
    m_channel->setObjectName(QString::number(kChannelStackId));
    modes->addWidget(m_memory);
    modes->addWidget(m_channel);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so this connection reaches the override below, which stores the
    // choice before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Any stored mode other than kChannelStack shows as Memory Stack.
    const CStackedUnits& stack = m_doc.GetParam().GetStackedUnits();
    (stack.m_nMode == kChannelStack ? m_channel : m_memory)->setChecked(true);
}

void CMultiStackDlg::accept()
{
    CStackedUnits& stack = m_doc.GetParam().GetStackedUnits();
    stack.m_nMode = m_channel->isChecked() ? kChannelStack : kMemoryStack;
    stack.m_bEnabled = 1;
    QDialog::accept();
}

bool RunMultiStackDialog(CVelmoraDoc& doc)
{
    CMultiStackDlg dlg(doc, QApplication::activeWindow());
    return RunModal(dlg) == QDialog::Accepted;
}

}  // namespace velmora
