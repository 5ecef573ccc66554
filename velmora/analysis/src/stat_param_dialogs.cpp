/*
 * Two dialogs that carry limit texts and on/off switches between a caller and the user; the texts
 * are passed through as typed and not read as numbers here. The constructors build the controls,
 * SetValues fills them, and the getters read them back. In both dialogs UpdateEnabling works out
 * which controls are usable from the check and radio states, so it has to run after every change
 * of those states. The control arrays use the same index order as the text arrays, while the
 * layout on screen follows its own order.
 */
#include "stat_param_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The id becomes the object name, so the edit can be looked up by number. The length limit also
// cuts text set from code: a longer text given to SetValues comes back shortened.
QLineEdit* MakeEdit(QWidget* parent, int id, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setMaxLength(maxLength);
    return edit;
}

QDialogButtonBox* MakeButtons(QDialog& dlg)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    return buttons;
}

}  // namespace

CConditionParamDlg::CConditionParamDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("ConditionParamDlg355");
    setWindowTitle("Condition Parameter");
    m_activate = new QCheckBox("Activate Condition Setting", this);
    m_activate->setObjectName("1231");
    // Panel order: full max, high max, low max, full min, high min, low min.
    static const int ids[6] = {1232, 1236, 1238, 1235, 1237, 1239};
    for (size_t i = 0; i < 6; ++i)
        m_edits[i] = MakeEdit(this, ids[i], kMaxText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_activate);
    static const char* groups[3] = {"Conditional Full Period", "Conditional Positive Period",
                                    "Conditional Negative Period"};
    // Each box shows the minimum on the left and the maximum on the right, so index g + 3 is added
    // before g. For g = 1 that is edit 4 (high min, id 1237), then edit 1 (high max, id 1236).
    for (size_t g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(groups[g], this);
        auto* row = new QHBoxLayout(box);
        row->addWidget(m_edits[g + 3]);
        row->addWidget(new QLabel("<= Time <= ", box));
        row->addWidget(m_edits[g]);
        layout->addWidget(box);
    }
    layout->addWidget(MakeButtons(*this));
    // The clicked signal follows a user's click but not setChecked, which is why the constructor
    // and SetValues call UpdateEnabling themselves.
    connect(m_activate, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
    UpdateEnabling();
}

void CConditionParamDlg::SetValues(bool activate, const std::array<std::string, 6>& texts)
{
    m_activate->setChecked(activate);
    for (size_t i = 0; i < 6; ++i)
        m_edits[i]->setText(QString::fromStdString(texts[i]));
    UpdateEnabling();
}

bool CConditionParamDlg::Activate() const
{
    return m_activate->isChecked();
}

// A disabled edit keeps its text, so the texts come back even while the switch is off; the caller
// has to ask Activate as well.
std::array<std::string, 6> CConditionParamDlg::Texts() const
{
    std::array<std::string, 6> out;
    for (size_t i = 0; i < 6; ++i)
        out[i] = m_edits[i]->text().toStdString();
    return out;
}

void CConditionParamDlg::UpdateEnabling()
{
    for (QLineEdit* edit : m_edits)
        edit->setEnabled(m_activate->isChecked());
}

CWarningParamDlg::CWarningParamDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("WarningParamDlg363");
    setWindowTitle("Warning Parameter");
    m_activate = new QCheckBox("Activate Warning Setting", this);
    m_activate->setObjectName("1233");
    auto* group = new QGroupBox("Conditions", this);
    // Both radio buttons have the group box as parent, which makes Qt treat them as mutually
    // exclusive.
    m_period = new QRadioButton("Period", group);
    m_period->setObjectName("1266");
    m_frequency = new QRadioButton("Frequency", group);
    m_frequency->setObjectName("1267");
    static const int checkIds[4] = {1268, 1269, 1270, 1271};
    static const int editIds[4] = {1015, 1016, 1017, 1018};
    for (size_t i = 0; i < 4; ++i) {
        m_checks[i] = new QCheckBox(group);
        m_checks[i]->setObjectName(QString::number(checkIds[i]));
        m_edits[i] = MakeEdit(group, editIds[i], kMaxText);
    }
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel("Min", group), 0, 1);
    grid->addWidget(new QLabel("Max", group), 0, 3);
    grid->addWidget(m_period, 1, 0);
    // The arrays hold the maximum before the minimum, the grid shows them the other way round:
    // indices 1 and 3 go to the Min columns, 0 and 2 to the Max columns.
    grid->addWidget(m_checks[1], 1, 1);
    grid->addWidget(m_edits[1], 1, 2);
    grid->addWidget(m_checks[0], 1, 3);
    grid->addWidget(m_edits[0], 1, 4);
    grid->addWidget(m_frequency, 2, 0);
    grid->addWidget(m_checks[3], 2, 1);
    grid->addWidget(m_edits[3], 2, 2);
    grid->addWidget(m_checks[2], 2, 3);
    grid->addWidget(m_edits[2], 2, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_activate);
    layout->addWidget(group);
    layout->addWidget(MakeButtons(*this));
    connect(m_activate, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
    connect(m_period, &QRadioButton::clicked, this, [this] {
        m_frequency->setChecked(false);
        UpdateEnabling();
    });
    connect(m_frequency, &QRadioButton::clicked, this, [this] {
        m_period->setChecked(false);
        UpdateEnabling();
    });
    // A limit's check box also controls its own edit, so each click has to refresh the enabling.
    for (QCheckBox* check : m_checks)
        connect(check, &QCheckBox::clicked, this, [this] { UpdateEnabling(); });
    UpdateEnabling();
}

void CWarningParamDlg::SetValues(const Values& v)
{
    m_activate->setChecked(v.activate);
    m_period->setChecked(v.periodMode);
    // The frequency mode is set last, so it wins if both modes are given as true.
    m_frequency->setChecked(v.frequencyMode);
    m_checks[0]->setChecked(v.maxPeriodCheck);
    m_checks[1]->setChecked(v.minPeriodCheck);
    m_checks[2]->setChecked(v.maxFrequencyCheck);
    m_checks[3]->setChecked(v.minFrequencyCheck);
    for (size_t i = 0; i < 4; ++i)
        m_edits[i]->setText(QString::fromStdString(v.texts[i]));
    UpdateEnabling();
}

// Reads all controls whether enabled or not, so the limits of the mode not chosen survive a round
// trip through the dialog.
CWarningParamDlg::Values CWarningParamDlg::GetValues() const
{
    Values v;
    v.activate = m_activate->isChecked();
    v.periodMode = m_period->isChecked();
    v.frequencyMode = m_frequency->isChecked();
    v.maxPeriodCheck = m_checks[0]->isChecked();
    v.minPeriodCheck = m_checks[1]->isChecked();
    v.maxFrequencyCheck = m_checks[2]->isChecked();
    v.minFrequencyCheck = m_checks[3]->isChecked();
    for (size_t i = 0; i < 4; ++i)
        v.texts[i] = m_edits[i]->text().toStdString();
    return v;
}

void CWarningParamDlg::UpdateEnabling()
{
    const bool on = m_activate->isChecked();
    m_period->setEnabled(on);
    m_frequency->setEnabled(on);
    for (size_t i = 0; i < 4; ++i) {
        // Indices 0 and 1 are the period limits, 2 and 3 the frequency limits. With the switch on,
        // period mode chosen and only box 0 checked, boxes 0 and 1 are enabled but only edit 0
        // takes input; boxes and edits 2 and 3 stay disabled.
        const bool mode = i < 2 ? m_period->isChecked() : m_frequency->isChecked();
        m_checks[i]->setEnabled(on && mode);
        m_edits[i]->setEnabled(on && mode && m_checks[i]->isChecked());
    }
}

}  // namespace velmora
