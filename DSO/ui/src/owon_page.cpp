/*
 * Shows the connected model, a stacking delay in ps and a trigger position in ns, and writes the
 * two numbers back to the shared settings on Apply. The constructor builds the controls from a
 * table and sets the typing filters, then either loads the stored values or disables the page,
 * depending on the connected flag. Typing is only filtered by character; the range is checked in
 * Apply, which shows a message and puts 0 in a refused field.
 */
#include "owon_page.h"

#include "dso_settings.h"
#include "num_edit.h"
#include "page_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <cmath>

namespace dso {

namespace {

using P = COwonPage;
using K = ControlKind;
const ControlDef kControls[] = {
    {P::kGroup, K::Group, "Stack Parameters", 0, 0, 235, 126},
    {P::kModelLabel, K::Static, "Current Connect Model:", 10, 18, 84, 8},
    {P::kModel, K::Edit, "", 96, 16, 110, 12},
    {P::kDelayLabel, K::Static, "Stacking Delay:", 10, 40, 84, 8},
    {P::kDelay, K::Num, "", 96, 38, 110, 12},
    {P::kPs, K::Static, "ps", 210, 40, 16, 8},
    {P::kPositionLabel, K::Static, "Trigger Position:", 10, 62, 84, 8},
    {P::kPosition, K::Num, "", 96, 60, 110, 12},
    {P::kNs, K::Static, "ns", 210, 62, 16, 8},
    {P::kNote, K::Static,
     "(Notes:Please make sure there is waveform data on the oscilloscope before connecting.)", 10, 84, 215, 30},
};

// kModel is missing here, so the model field stays disabled, as the constructor left it, even
// while connected.
const int kEnableOrder[] = {P::kGroup,         P::kModelLabel, P::kDelayLabel, P::kPs,      P::kPositionLabel,
                            P::kNs,            P::kNote,       P::kDelay,      P::kPosition};

enum { kMsgDelayRange = 46, kMsgPositionRange = 162 };
const plat::StringEntry kPageMessages[] = {
    {kMsgDelayRange, "Please enter a number between -1000000 and 1000000.", nullptr, nullptr, true},
    {kMsgPositionRange, "Please enter a number between -100000000000 and 100000000000.", nullptr, nullptr, true},
};

CDsoSettings& S() { return Oscilloscopeparamdata(); }
OwonSettings& O() { return S().m_owonSettings; }


} // namespace

COwonPage::COwonPage(QWidget* dialog, int language) : CDsoPage(dialog, language)
{
    // The static initializer runs once per process, so pages built later do not add the messages
    // again.
    static const bool registered = (AddMessages(kPageMessages), true);
    (void)registered;
    setFixedSize(DialogRect(0, 0, 235, 126).size());
    m_controls = BuildControls(this, kControls);
    m_model = static_cast<QLineEdit*>(m_controls[kModel]);
    m_model->setEnabled(false);
    m_delay = static_cast<CNumEdit*>(m_controls[kDelay]);
    m_position = static_cast<CNumEdit*>(m_controls[kPosition]);
    static_cast<QLabel*>(m_controls[kNote])->setWordWrap(true);
    // The fields filter what is typed from the start, also when the page opens disconnected.
    m_delay->SetMode(2);
    m_position->SetMode(3);
    RefuseDecimalMarks(m_delay, kMsgDelayRange, "0");
    RefuseDecimalMarks(m_position, kMsgPositionRange, "0");
    if (S().m_bConnected)
        LoadFromSettings();
    else
        EnableControls(false);
}

void COwonPage::ShowValues()
{
    m_model->setText(QString::fromStdString(S().m_strModel));
    m_delay->setText(QString::number(O().m_nStackingDelay));
    m_position->setText(QString::number(qlonglong(O().m_nTriggerPosition)));
}

void COwonPage::LoadFromSettings()
{
    ShowValues();
    m_delay->SetMode(2);
    m_position->SetMode(3);
}

void COwonPage::EnableControls(bool enable)
{
    for (int id : kEnableOrder)
        m_controls[id]->setEnabled(enable);
}

// The values are refreshed on a disconnect too; only the enabling depends on the flag.
void COwonPage::SetConnected(bool connected)
{
    ShowValues();
    EnableControls(connected);
}

// Each value is stored as soon as its own check passes: with a good delay and a refused position,
// the new delay is already in the settings when this returns false.
bool COwonPage::Apply()
{
    if (!S().m_bConnected)
        return true;
    const auto fails = [](QLineEdit* edit, double low, double high, int message) {
        return RefuseOutOfRange(edit, low, high, message, "0");
    };
    if (fails(m_delay, -1000000.0, 1000000.0, kMsgDelayRange))
        return false;
    // trunc cuts towards zero, so a pasted 12.7 is stored as 12 and -12.7 as -12.
    O().m_nStackingDelay = int(std::trunc(FieldAtof(m_delay)));
    // The position needs more than 32 bits: the bounds reach 100000000000 ns.
    if (fails(m_position, -100000000000.0, 100000000000.0, kMsgPositionRange))
        return false;
    O().m_nTriggerPosition = int64_t(std::trunc(FieldAtof(m_position)));
    return true;
}

} // namespace dso
