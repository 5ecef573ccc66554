/*
 * Lets the user edit the trigger module's signal condition, its lower and upper time with units,
 * and a hidden count. Values go from the document into members and from there into the controls;
 * OK takes the way back, through a range check, a check of each time in its unit, and the write to
 * the document. A failed step keeps the dialog open and the document unchanged. ToControls is the
 * one place that shows the members, so code that changes them calls it afterwards.
 */
#include "trigger_module_dlg.h"

#include "platform/number_typing.h"
#include "setup_strings.h"
#include "trigger_module_logic.h"

#include "velmora_doc.h"

#include "platform/message_box.h"
#include "platform/string_table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include "platform/c_number.h"

namespace velmora {

namespace {

// The two time limits are repeated in rounded form in the message texts of FromControls, so both
// have to change together.
constexpr double kMinTime = 1.0e-8;
constexpr double kMaxTime = 4.2949702e10;
constexpr int kMaxCount = 65535;

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string T(const char* english)
{
    return plat::TranslateText(english);
}

}  // namespace

CTriggerModuleDlg::CTriggerModuleDlg(QWidget* parent) : QDialog(parent)
{
    RegisterSetupStrings();
    setObjectName("TriggerModuleDlg348");
    setWindowTitle(Q(T("Trigger Module")));
    auto* signalGroup = new QGroupBox(Q(T("Signal IN")), this);
    m_high = new QRadioButton(Q(T("Hight")), signalGroup);
    m_low = new QRadioButton(Q(T("Low")), signalGroup);
    m_cycle = new QRadioButton(Q(T("Cycle")), signalGroup);
    auto* signalLayout = new QHBoxLayout(signalGroup);
    for (QRadioButton* r : {m_high, m_low, m_cycle})
        signalLayout->addWidget(r);
    auto* timeGroup = new QGroupBox(Q(T("Time")), this);
    m_lowerTime = new QLineEdit(timeGroup);
    m_upperTime = new QLineEdit(timeGroup);
    m_lowerUnit = new QComboBox(timeGroup);
    m_upperUnit = new QComboBox(timeGroup);
    m_dontCare = new QCheckBox(Q(T("Don't Care")), timeGroup);
    m_count = new QLineEdit(timeGroup);
    plat::FollowNumberRule(m_lowerTime, plat::NumberKind::Decimal);
    plat::FollowNumberRule(m_upperTime, plat::NumberKind::Decimal);
    plat::FollowNumberRule(m_count, plat::NumberKind::Whole);
    m_count->hide();  // kept for the stored count, never shown
    // Hidden, but still part of the data path: ToControls writes the count here and FromControls
    // reads and checks it.
    m_count->setEnabled(false);
    auto* timeLayout = new QGridLayout(timeGroup);
    timeLayout->addWidget(new QLabel("Time >=", timeGroup), 0, 0);
    timeLayout->addWidget(m_lowerTime, 0, 1);
    timeLayout->addWidget(m_lowerUnit, 0, 2);
    timeLayout->addWidget(new QLabel("Time <=", timeGroup), 1, 0);
    timeLayout->addWidget(m_upperTime, 1, 1);
    timeLayout->addWidget(m_upperUnit, 1, 2);
    timeLayout->addWidget(m_dontCare, 1, 3);
    auto* ok = new QPushButton(Q(T("OK")), this);
    auto* cancel = new QPushButton(Q(T("Cancel")), this);
    auto* defaults = new QPushButton(Q(T("Default")), this);
    defaults->setObjectName("1087");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ok, cancel, defaults})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(signalGroup);
    layout->addWidget(timeGroup);
    layout->addLayout(buttons);

    m_high->setObjectName("1192");
    m_low->setObjectName("1008");
    m_cycle->setObjectName("1009");
    m_lowerUnit->setObjectName("1010");
    m_upperUnit->setObjectName("1011");
    m_lowerTime->setObjectName("1015");
    m_upperTime->setObjectName("1016");
    m_count->setObjectName("1017");
    m_dontCare->setObjectName("1131");

    // The three radios store 0, 1 and 2, the numbers ShowSignalIn maps back.
    connect(m_high, &QRadioButton::clicked, this, [this] { m_signalIn = 0; });
    connect(m_low, &QRadioButton::clicked, this, [this] { m_signalIn = 1; });
    connect(m_cycle, &QRadioButton::clicked, this, [this] { m_signalIn = 2; });
    connect(m_lowerUnit, &QComboBox::activated, this, [this](int i) { m_lowerUnitIndex = i; });
    connect(m_upperUnit, &QComboBox::activated, this, [this](int i) { m_upperUnitIndex = i; });
    connect(m_dontCare, &QCheckBox::clicked, this, [this] {
        m_upperDontCare = m_dontCare->isChecked();
        m_upperTime->setEnabled(!m_upperDontCare);
        m_upperUnit->setEnabled(!m_upperDontCare);
    });
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefault(); });
    // accept is virtual, so this reaches the override below and its checks, while Cancel closes
    // without storing anything.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The units must be in the lists before ToControls, because selecting a row in an empty list
    // has no effect.
    FillUnitLists();
    ToControls();
}

// Copies the stored settings into the members and shows them. A null document returns false and
// changes nothing.
bool CTriggerModuleDlg::SetDocument(CVelmoraDoc* doc)
{
    if (!doc)
        return false;
    m_doc = doc;
    // The dialog opens on the document's stored trigger-module settings.
    const CParamClass& p = doc->GetParam();
    m_signalIn = p.GetTmConditionType();
    m_lower = p.GetTmMinTime();
    m_upper = p.GetTmMaxTime();
    // A stored unit outside the four rows falls back to the first one for the lower time and the
    // last one for the upper, the same units OnDefault uses.
    m_lowerUnitIndex = p.GetTmMinUnit() >= 0 && p.GetTmMinUnit() < 4 ? p.GetTmMinUnit() : 0;
    m_upperUnitIndex = p.GetTmMaxUnit() >= 0 && p.GetTmMaxUnit() < 4 ? p.GetTmMaxUnit() : 3;
    m_countValue = p.GetTmOption();
    m_upperDontCare = p.IsTmFlag();
    ToControls();
    return true;
}

void CTriggerModuleDlg::FillUnitLists()
{
    for (QComboBox* list : {m_lowerUnit, m_upperUnit}) {
        // Clearing first keeps a second call from doubling the rows. It also loses the selection,
        // so ToControls has to follow.
        list->clear();
        for (const char* name : trigger_module::kUnitNames)
            list->addItem(name);
    }
}

void CTriggerModuleDlg::ShowSignalIn()
{
    // A stored value outside 0..2 is shown as the first radio, while m_signalIn itself keeps it
    // until a radio is clicked.
    const int v = m_signalIn >= 0 && m_signalIn <= 2 ? m_signalIn : 0;
    m_high->setChecked(v == 0);
    m_low->setChecked(v == 1);
    m_cycle->setChecked(v == 2);
}

void CTriggerModuleDlg::ToControls()
{
    ShowSignalIn();
    m_lowerUnit->setCurrentIndex(m_lowerUnitIndex);
    m_upperUnit->setCurrentIndex(m_upperUnitIndex);
    // Nine significant digits are enough to tell any two float values apart, so a stored time
    // survives being shown and read again.
    m_lowerTime->setText(QString::number(m_lower, 'g', 9));
    m_upperTime->setText(QString::number(m_upper, 'g', 9));
    m_count->setText(QString::number(m_countValue));
    m_dontCare->setChecked(m_upperDontCare);
    // Needed here because setChecked does not raise clicked, and the handler that greys the upper
    // time does not run.
    m_upperTime->setEnabled(!m_upperDontCare);
    m_upperUnit->setEnabled(!m_upperDontCare);
}

// Changes members and controls; the document keeps its settings until OK.
void CTriggerModuleDlg::OnDefault()
{
    m_signalIn = 0;
    m_lowerUnitIndex = 0;
    m_upperUnitIndex = 3;
    m_lower = 10.0;
    m_upper = 42.94;
    m_countValue = 1;
    FillUnitLists();
    ToControls();
}

// Checks all three numbers before it assigns a member, so after a bad entry the members still hold
// their earlier values. An empty field fails as well, since it does not convert to a number.
bool CTriggerModuleDlg::FromControls()
{
    bool ok = false;
    const double lower = m_lowerTime->text().toDouble(&ok);
    if (!ok || lower < kMinTime || lower > kMaxTime) {
        plat::MessageBox("Please enter a number between 1e-008 and 4.29497e+010.", plat::kMessageBoxCaption,
                         plat::MB_OK | plat::MB_ICONWARNING);
        m_lowerTime->setFocus();
        return false;
    }
    const double upper = m_upperTime->text().toDouble(&ok);
    // The range applies even when Don't Care has greyed out the upper time.
    if (!ok || upper < kMinTime || upper > kMaxTime) {
        plat::MessageBox("Please enter a number between 1e-008 and 4.29497e+010.", plat::kMessageBoxCaption,
                         plat::MB_OK | plat::MB_ICONWARNING);
        m_upperTime->setFocus();
        return false;
    }
    const int count = m_count->text().toInt(&ok);
    // No focus is set on failure, because this field is never visible.
    if (!ok || count < 1 || count > kMaxCount) {
        plat::MessageBox("Please enter an integer between 1 and 65535.", plat::kMessageBoxCaption,
                         plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    }
    // Rounded to float here, as StoreSettings does when it writes the times, so the later time
    // check sees the value that will be stored.
    m_lower = static_cast<float>(lower);
    m_upper = static_cast<float>(upper);
    m_countValue = count;
    m_lowerUnitIndex = m_lowerUnit->currentIndex();
    m_upperUnitIndex = m_upperUnit->currentIndex();
    m_upperDontCare = m_dontCare->isChecked();
    return true;
}

// The caller puts the proposed value into m_lower or m_upper first. ToControls then shows it in
// the field, with more digits than the two decimals of the message.
void CTriggerModuleDlg::ShowTimeMessage(double value)
{
    char text[64];
    plat::SnprintfC(text, sizeof text, "%0.2f", value);
    plat::MessageBox(plat::LoadString(kIdsPerfectValue) + text, plat::kMessageBoxCaption,
                     plat::MB_OK | plat::MB_ICONWARNING);
    ToControls();
}

// Returns true once both times have passed. The lower time is checked first, and the upper one is
// not looked at until the lower is accepted.
bool CTriggerModuleDlg::ApplySettings()
{
    // With or without an open unit the times are checked and stored alike.
    if (!FromControls())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack up, so each set needs one restore. The destructor does it on every
    // return below, the failing ones included.
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } back;
    const trigger_module::TimeCheck lower = trigger_module::CheckTime(m_lowerUnitIndex, m_lower);
    if (!lower.ok) {
        // Takes over the value CheckTime proposes, so the next OK starts from it.
        m_lower = lower.value;
        ShowTimeMessage(lower.value);
        return false;
    }
    m_lowerTicks = lower.ticks;
    const trigger_module::TimeCheck upper = trigger_module::CheckTime(m_upperUnitIndex, m_upper);
    if (!upper.ok) {
        m_upper = upper.value;
        ShowTimeMessage(upper.value);
        return false;
    }
    m_upperTicks = upper.ticks;
    // Reached after both checks, so the document never gets one new time together with a refused
    // one.
    StoreSettings();
    return true;
}

void CTriggerModuleDlg::StoreSettings()
{
    // Without a document nothing is stored, yet ApplySettings still succeeds and the dialog
    // closes.
    if (!m_doc)
        return;
    CParamClass& p = m_doc->GetParam();
    p.SetTmConditionType(m_signalIn);
    p.SetTmMinTime(static_cast<float>(m_lower));
    p.SetTmMaxTime(static_cast<float>(m_upper));
    p.SetTmMinUnit(m_lowerUnitIndex);
    p.SetTmMaxUnit(m_upperUnitIndex);
    p.SetTmOption(m_countValue);
    p.SetTmFlag(m_upperDontCare);
}

void CTriggerModuleDlg::accept()
{
    // When a check fails, the base accept is skipped and the dialog stays open for a correction.
    if (ApplySettings())
        QDialog::accept();
}

}  // namespace velmora
