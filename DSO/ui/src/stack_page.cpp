/*
 * Holds the behaviour common to the stack pages: it binds the shared widgets, exchanges ticks and
 * radios with members, and moves values into a maker's settings through a set of pointers. A
 * derived page supplies the pointers, the checks and the commands by overriding virtual methods.
 * On OK, control runs from UpdateData through Validate and the two store steps to SendSettings,
 * and each step relies on the one before.
 */
#include "stack_page.h"

#include "dso_settings.h"
#include "num_edit.h"
#include "page_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QString>

namespace dso {

// The casts are unchecked, so a derived page's table has to use the kStack ids with matching
// kinds, number fields being CNumEdit.
void CStackPage::BindStackControls()
{
    const auto edit = [this](int id) { return static_cast<CNumEdit*>(m_controls[id]); };
    const auto list = [this](int id) { return static_cast<QComboBox*>(m_controls[id]); };
    const auto box = [this](int id) { return static_cast<QCheckBox*>(m_controls[id]); };
    const auto radio = [this](int id) { return static_cast<QRadioButton*>(m_controls[id]); };
    m_model = static_cast<QLineEdit*>(m_controls[kStackModel]);
    m_model->setEnabled(false);
    m_frequency = edit(kStackFrequency);
    m_delay = edit(kStackDelay);
    m_position = edit(kStackPosition);
    m_level = edit(kStackLevel);
    m_width = edit(kStackWidth);
    m_channel = list(kStackChannel);
    m_slope = list(kStackSlope);
    m_video = list(kStackVideoList);
    m_condition = list(kStackCondition);
    m_frequencyBox = box(kStackFrequencyBox);
    m_delayBox = box(kStackDelayBox);
    m_positionBox = box(kStackPositionBox);
    m_channelBox = box(kStackChannelBox);
    m_activeBox = box(kStackActivate);
    m_edgeRadio = radio(kStackEdge);
    m_videoRadio = radio(kStackVideo);
    m_pulseRadio = radio(kStackPulse);
    // The pulse conditions come with the page and are never refilled.
    FillList(m_condition, {"<", ">", "=", "!="}, -1);

    EnableByBox(m_frequencyBox, m_bFrequency, {m_frequency});
    EnableByBox(m_delayBox, m_bDelay, {m_delay});
    EnableByBox(m_positionBox, m_bPosition, {m_position});
    EnableByBox(m_channelBox, m_bChannel, {m_channel, m_level});
    connect(m_activeBox, &QCheckBox::clicked, this, [this] { OnActivate(); });
    // type++ is evaluated once per pass as the lambda is created, so edge, video and pulse capture
    // 0, 1 and 2.
    int type = 0;
    for (QRadioButton* r : {m_edgeRadio, m_videoRadio, m_pulseRadio})
        connect(r, &QRadioButton::clicked, this, [this, t = type++] { OnTriggerType(t); });
}

// Called at the end of the derived constructor, because the virtual calls made here would not
// reach the derived page from the base constructor.
void CStackPage::OnInitDialog()
{
    if (Oscilloscopeparamdata().m_bConnected) {
        ShowModel();
        ShowValues();
        UpdateData(false);
    } else {
        EnableControls(false);
    }
}

void CStackPage::SetConnected(bool connected)
{
    // Enabling comes first: ShowValues then greys the fields of unticked groups, which the reverse
    // order would undo.
    EnableControls(connected);
    ShowModel();
    if (connected) {
        ShowValues();
    } else {
        // A new connection starts with every group unticked.
        ClearStackGroups(Groups());
        ClearOwnGroups();
    }
    UpdateData(false);
}

bool CStackPage::Apply()
{
    // Without a connection OK succeeds and stores nothing.
    if (!Oscilloscopeparamdata().m_bConnected)
        return true;
    // Validate and the store steps test the members, so the widgets' state is taken over first.
    UpdateData(true);
    if (!Validate())
        return false;
    StoreStackGroups(Groups());
    StoreOwnGroups();
    SendSettings();
    return true;
}

void CStackPage::UpdateData(bool save)
{
    ExchangeChecks(save, {{m_activeBox, &m_bActive}, {m_channelBox, &m_bChannel}, {m_delayBox, &m_bDelay},
                          {m_frequencyBox, &m_bFrequency}, {m_positionBox, &m_bPosition}});
    if (save)
        m_nTriggerType = CheckedRadio({m_edgeRadio, m_videoRadio, m_pulseRadio});
    else
        CheckRadio({m_edgeRadio, m_videoRadio, m_pulseRadio}, m_nTriggerType);
}

void CStackPage::ShowModel() { m_model->setText(QString::fromStdString(Oscilloscopeparamdata().m_strModel)); }

// The flags are written in any case, the values only for ticked groups.
void CStackPage::StoreStackGroups(const StackGroups& g) const
{
    *g.frequencyUsed = m_bFrequency;
    *g.delayUsed = m_bDelay;
    *g.positionUsed = m_bPosition;
    *g.channelUsed = m_bChannel;
    *g.active = m_bActive;
    if (m_bFrequency && !m_frequency->text().isEmpty())
        *g.frequency = FieldAtof(m_frequency);
    if (m_bDelay && !m_delay->text().isEmpty())
        *g.delay = FieldAtoi(m_delay);
    if (m_bPosition && !m_position->text().isEmpty())
        *g.position = FieldAtoi(m_position);
    if (m_bChannel) {
        *g.channel = m_channel->currentIndex();
        if (!m_level->text().isEmpty())
            *g.level = FieldAtof(m_level);
    }
    // With Activate off, the stored trigger type and its details stay as they were.
    if (!m_bActive)
        return;
    *g.triggerType = m_nTriggerType;
    if (m_nTriggerType == 0) {
        *g.slope = m_slope->currentIndex();
    } else if (m_nTriggerType == 1) {
        *g.video = m_video->currentIndex();
    } else if (m_nTriggerType == 2) {
        *g.condition = m_condition->currentIndex();
        if (!m_width->text().isEmpty())
            *g.width = FieldAtof(m_width);
    }
}

// Resets the five flags only; numbers and list choices survive for the next connection.
void CStackPage::ClearStackGroups(const StackGroups& g)
{
    *g.active = *g.channelUsed = *g.delayUsed = 0;
    *g.frequencyUsed = *g.positionUsed = 0;
}

} // namespace dso
