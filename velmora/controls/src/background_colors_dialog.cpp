/*
 * Lets the user pick three colours on buttons and hands them over through public members. The
 * constructor builds the rows, exec() copies the members into the buttons and runs the dialog, and
 * accept() copies the picks back before the dialog closes. The caller therefore sets the members
 * before exec() and reads them after it returns accepted.
 */
#include "background_colors_dialog.h"

#include "color_button.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

CBackgroundColorsDlg::CBackgroundColorsDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kDialogId));
    setWindowTitle("Background Colors");
    auto* group = new QGroupBox("Colors Settings", this);
    auto* grid = new QGridLayout(group);
    const std::pair<int, const char*> rows[3] = {{kWaveBackgroundId, "Waveform Background:"},
                                                 {kListBackground1Id, "List Background Color1:"},
                                                 {kListBackground2Id, "List Background Color2:"}};
    // Entry i receives the button made for rows[i], so both arrays must keep the same order or a
    // colour lands under the wrong label.
    CColorButton** buttons[3] = {&m_wave, &m_list1, &m_list2};
    for (int i = 0; i < 3; ++i) {
        auto* button = new CColorButton(group);
        button->setObjectName(QString::number(rows[i].first));
        grid->addWidget(new QLabel(rows[i].second, group), i, 0);
        grid->addWidget(button, i, 1);
        *buttons[i] = button;
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(box);
}

void CBackgroundColorsDlg::OnInitDialog()
{
    m_customColors = ReadCustomColors();
    m_wave->SetColor(m_waveBackground);
    m_list1->SetColor(m_listBackground1);
    m_list2->SetColor(m_listBackground2);
}

CColorButton* CBackgroundColorsDlg::Button(int id) const
{
    switch (id) {
    case kWaveBackgroundId: return m_wave;
    case kListBackground1Id: return m_list1;
    case kListBackground2Id: return m_list2;
    default: return nullptr;
    }
}

int CBackgroundColorsDlg::exec()
{
    // Reloading on each run means a dialog object used twice starts from the current members and
    // not from picks left over after a Cancel.
    OnInitDialog();
    return QDialog::exec();
}

void CBackgroundColorsDlg::accept()
{
    // The members are filled before QDialog::accept(), which ends exec() and emits accepted(), so
    // whoever reacts to either finds the new colours.
    m_waveBackground = m_wave->GetColor();
    m_listBackground1 = m_list1->GetColor();
    m_listBackground2 = m_list2->GetColor();
    // A colour button keeps the profile's custom colours current after each pick.
    m_customColors = ReadCustomColors();
    QDialog::accept();
}

}  // namespace velmora
