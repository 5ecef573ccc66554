/*
 * Lets the user switch the coupling of packet list and waveform on or off and choose a synch point
 * for both sides. The widgets themselves hold the state: setters check them and getters read them,
 * with no copy in between. The caller reads the getters after the dialog closes, and the check box
 * decides whether the point radios are enabled.
 */
#include "synch_param_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

CSynchParamDlg::CSynchParamDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Synch Parameter Setting");
    auto* layout = new QVBoxLayout(this);
    m_sync = new QCheckBox("Activate Packet and Waveform Synch", this);
    m_sync->setObjectName("SyncOn");
    layout->addWidget(m_sync);
    auto* groups = new QHBoxLayout;
    auto* list = new QGroupBox("Synch Point of Packet List", this);
    auto* listLayout = new QVBoxLayout(list);
    // The radios of each pair share a group box as parent, and Qt makes them exclusive per parent.
    // The two pairs can thus be chosen independently.
    m_top = new QRadioButton("Top", list);
    m_top->setObjectName("ListTop");
    m_listMiddle = new QRadioButton("Middle", list);
    m_listMiddle->setObjectName("ListMiddle");
    listLayout->addWidget(m_top);
    listLayout->addWidget(m_listMiddle);
    auto* wave = new QGroupBox("Synch Point of Waveform Area", this);
    auto* waveLayout = new QVBoxLayout(wave);
    m_left = new QRadioButton("Left", wave);
    m_left->setObjectName("WaveLeft");
    m_waveMiddle = new QRadioButton("Middle", wave);
    m_waveMiddle->setObjectName("WaveMiddle");
    waveLayout->addWidget(m_left);
    waveLayout->addWidget(m_waveMiddle);
    groups->addWidget(list);
    groups->addWidget(wave);
    layout->addLayout(groups);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The four points can be chosen only while the synch is on.
    connect(m_sync, &QCheckBox::toggled, this, [this](bool on) { EnablePoints(on); });
    // Starts with the synch off and the points Top and Middle, until the caller sets other values.
    SetSyncOn(false);
    SetListTop(true);
    SetWaveMiddle(true);
}

// setChecked sends no toggled signal when the state stays the same, as with the first call in the
// constructor, so the radios are updated here directly.
void CSynchParamDlg::SetSyncOn(bool on)
{
    m_sync->setChecked(on);
    EnablePoints(on);
}

// Disabling keeps the checked radio, so the chosen points can still be read while the synch is
// off.
void CSynchParamDlg::EnablePoints(bool on)
{
    for (QRadioButton* b : {m_top, m_listMiddle, m_left, m_waveMiddle})
        b->setEnabled(on);
}
bool CSynchParamDlg::IsSyncOn() const { return m_sync->isChecked(); }
// Checks the partner instead of unchecking one radio, because an exclusive radio cannot be cleared
// directly.
void CSynchParamDlg::SetListTop(bool top) { (top ? m_top : m_listMiddle)->setChecked(true); }
bool CSynchParamDlg::IsListTop() const { return m_top->isChecked(); }
void CSynchParamDlg::SetWaveMiddle(bool middle) { (middle ? m_waveMiddle : m_left)->setChecked(true); }
bool CSynchParamDlg::IsWaveMiddle() const { return m_waveMiddle->isChecked(); }

}  // namespace velmora
