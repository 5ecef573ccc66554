#include "platform/trigmod_sim.h"

#include "platform/number_typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "hwproc_sim.h"

namespace trigmod {

namespace {

constexpr int kMaxTriggerCount = 65535;
const char* const kUnitTexts[] = {"ns", "us", "ms", "s"};

// The index is a position in kUnitTexts. Both orders must stay the same, since the dialog stores
// the box index as the unit.
double NsOfUnit(int unit)
{
    switch (unit) {
    case 0: return 1.0;
    case 1: return 1e3;
    case 2: return 1e6;
    default: return 1e9;
    }
}

// Scales, then rounds to the nearest nanosecond: 1.5 with unit 1 gives 1500, and 0.0004 with unit
// 0 gives 0. Zero and negative times become 0 before the cast to unsigned. The dialog's largest
// entry, 999999 s, is about 1e15 ns and fits in 64 bits.
uint64_t ToNs(double time, int unit)
{
    const double ns = time * NsOfUnit(unit);
    return ns <= 0 ? 0 : static_cast<uint64_t>(std::llround(ns));
}

// What the module keeps between two uses: the channels of the rows it was last offered.
struct ModuleMemory {
    std::mutex mutex;
    std::map<int, int> channelOfRow;
};

// Built on first use and kept until the program ends, so the map outlasts each backend object.
// Callers take the mutex themselves before they touch the map.
ModuleMemory& Memory()
{
    static ModuleMemory memory;
    return memory;
}

// Each item carries its row id as data, so the selection goes by id and not by position. An id
// that is not in the list selects the first row; with no rows the box has no selection.
QComboBox* RowBox(const std::vector<std::pair<std::string, int>>& rows, int chosen, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (const auto& [name, id] : rows)
        box->addItem(QString::fromStdString(name), id);
    const int at = box->findData(chosen);
    box->setCurrentIndex(at >= 0 ? at : 0);
    return box;
}

QDoubleSpinBox* TimeBox(double value, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setLocale(QLocale::c());  // "." whatever the desktop's language
    box->setDecimals(3);
    // The range comes before the value: a new spin box ends at 99.99, so a value of 250 set first
    // would be cut to that.
    box->setRange(0.0, 999999.0);
    box->setValue(value);
    return box;
}

QComboBox* UnitBox(int unit, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    for (const char* t : kUnitTexts)
        box->addItem(QString::fromLatin1(t));
    // An index past either end shows the nearest unit, so 7 shows "s"; unclamped, it would leave
    // the box with nothing selected.
    box->setCurrentIndex(std::clamp(unit, 0, 3));
    return box;
}

// The module on the simulated unit: it answers while the unit carries it and keeps what it is
// given; its parameters go to the unit when they are sent.
class CSimulatedModule final : public ITriggerModuleBackend {
public:
    // kind is 0 whether or not the unit carries the module; only the return value tells the two
    // apart.
    bool CheckModuleConnectionStatus(int& kind) override
    {
        kind = 0;
        return hwproc::SimHasTriggerModule();
    }
    bool SetDialogData(int conditionType, float minTime, int minUnit, float maxTime, int maxUnit, int triggerCount,
                       bool dontCareMax) override
    {
        m_s.conditionType = conditionType;
        m_s.minTime = minTime;
        m_s.minUnit = minUnit;
        m_s.maxTime = maxTime;
        m_s.maxUnit = maxUnit;
        // The upper limit keeps the count within the 16 bits that GetTriggerCountNumber returns:
        // 70000 is stored as 65535, where the bare cast would give 4464.
        m_s.triggerCount = std::clamp(triggerCount, 1, kMaxTriggerCount);
        m_s.dontCareMax = dontCareMax;
        return true;
    }
    bool SetDialogDataA2(int conditionType, double minTime, int minUnit, double maxTime, int maxUnit,
                         int triggerCount, bool dontCareMax, bool rising, bool falling) override
    {
        SetDialogData(conditionType, static_cast<float>(minTime), minUnit, static_cast<float>(maxTime), maxUnit,
                      triggerCount, dontCareMax);
        // These must follow the SetDialogData call, which stored the times narrowed to float: 0.1
        // would otherwise stay as about 0.1000000015.
        m_s.minTime = minTime;
        m_s.maxTime = maxTime;
        m_rising = rising;
        m_falling = falling;
        return true;
    }
    bool SetTCChannel(const std::string& rowName, int rowId) override
    {
        m_rows.emplace_back(rowName, rowId);
        return true;
    }
    // Applies to the row added last, so it has to follow that row's SetTCChannel: after
    // SetTCChannel("CH 3", 7), a channel of 2 is stored as 7 -> 2. A second call for the same row
    // id replaces the channel; with no row yet it fails.
    bool SetIndexInChannel(int channel) override
    {
        if (m_rows.empty())
            return false;
        std::lock_guard<std::mutex> lock(Memory().mutex);
        Memory().channelOfRow[m_rows.back().second] = channel;
        return true;
    }
    bool SetActive(bool on) override
    {
        m_s.active = on;
        return true;
    }
    bool SetTCActive(bool on) override
    {
        m_tcActive = on;
        return true;
    }
    bool SetTCoutch(int rowId) override
    {
        m_s.outRow = rowId;
        return true;
    }
    bool SetTCinch(int rowId) override
    {
        m_s.inRow = rowId;
        return true;
    }
    bool FormatTime(int, float, int, float) override { return true; }
    bool FormatTimeA2(int, double, int, double) override { return true; }
    bool ShowDialog(uint16_t) override
    {
        // The dialog needs the program's window system; without one nothing is confirmed.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return false;
        CPulseWidthModuleDlg dlg(m_s, m_rows, QApplication::activeWindow());
        if (dlg.exec() != QDialog::Accepted)
            return false;
        // The whole record is replaced, but the unit sees it only at the next send. A cancelled
        // dialog leaves the record as it was.
        m_s = dlg.Settings();
        return true;
    }
    uint16_t GetTriggerConditionType() override { return static_cast<uint16_t>(m_s.conditionType); }
    uint16_t GetMinimumTimeUnitIndex() override { return static_cast<uint16_t>(m_s.minUnit); }
    uint16_t GetMaximumTimeUnitIndex() override { return static_cast<uint16_t>(m_s.maxUnit); }
    uint16_t GetTriggerCountNumber() override { return static_cast<uint16_t>(m_s.triggerCount); }
    float GetMinimumTime() override { return static_cast<float>(m_s.minTime); }
    float GetMaximumTime() override { return static_cast<float>(m_s.maxTime); }
    double GetMinimumTimeA2() override { return m_s.minTime; }
    double GetMaximumTimeA2() override { return m_s.maxTime; }
    bool GetDontCareMaximumTimeStatus() override { return m_s.dontCareMax; }
    bool GetTCActive() override { return m_tcActive; }
    bool GetActive() override { return m_s.active; }
    bool GetRising() override { return m_rising; }
    bool GetFalling() override { return m_falling; }
    int GetTCoutch() override { return m_s.outRow; }
    int GetTCinch() override { return m_s.inRow; }
    bool SendParameterToModule() override { return Send(); }
    bool SendParameterToModuleA2() override { return Send(); }

private:
    // Both send calls end here. The unit is asked again whether it carries the module, as that may
    // have changed since this backend was made. Every failure returns before
    // SimSetPulseWidthModule, so the unit then gets nothing from this call.
    bool Send()
    {
        if (!hwproc::SimHasTriggerModule())
            return false;
        hwproc::SimPulseWidthModule m;
        {
            // Held just for the lookups and released before the unit is called. The channels are
            // copied out while no other backend can change the map.
            std::lock_guard<std::mutex> lock(Memory().mutex);
            const auto& channels = Memory().channelOfRow;
            const auto in = channels.find(m_s.inRow), out = channels.find(m_s.outRow);
            if (in == channels.end() || out == channels.end())
                return false;  // rows the module was never offered
            m.measuredChannel = in->second;
            m.outputChannel = out->second;
        }
        m.active = m_s.active;
        // Type 1 measures low pulses and the other types high ones, the same split as the dialog's
        // radio buttons.
        m.lowPulses = m_s.conditionType == 1;
        m.minNs = ToNs(m_s.minTime, m_s.minUnit);
        // Converted even when there is no maximum; noMaximum travels beside it to tell the unit
        // so.
        m.maxNs = ToNs(m_s.maxTime, m_s.maxUnit);
        m.noMaximum = m_s.dontCareMax;
        hwproc::SimSetPulseWidthModule(m);
        return true;
    }

    PulseWidthSettings m_s;
    // In the order offered: SetIndexInChannel relies on the last entry, and the dialog lists them
    // in this order.
    std::vector<std::pair<std::string, int>> m_rows;
    // Kept apart from m_s.active: neither the dialog nor a send reads it.
    bool m_tcActive = false;
    bool m_rising = false;
    bool m_falling = false;
};

}  // namespace

// Gives null when the unit carries no module, so the caller must test the result before using it.
std::unique_ptr<ITriggerModuleBackend> MakeSimulatedUnitModule()
{
    if (!hwproc::SimHasTriggerModule())
        return nullptr;
    return std::make_unique<CSimulatedModule>();
}

CPulseWidthModuleDlg::CPulseWidthModuleDlg(const PulseWidthSettings& s, std::vector<std::pair<std::string, int>> rows,
                                           QWidget* parent)
    : QDialog(parent), m_rows(std::move(rows))
{
    setWindowTitle(QStringLiteral("Pulse Width Trigger Module"));
    m_active = new QCheckBox(QStringLiteral("Enable the Pulse Width Trigger"), this);
    m_active->setChecked(s.active);
    m_inRow = RowBox(m_rows, s.inRow, this);
    m_outRow = RowBox(m_rows, s.outRow, this);
    m_high = new QRadioButton(QStringLiteral("Positive pulse"), this);
    m_low = new QRadioButton(QStringLiteral("Negative pulse"), this);
    (s.conditionType == 1 ? m_low : m_high)->setChecked(true);
    m_minTime = TimeBox(s.minTime, this);
    m_minUnit = UnitBox(s.minUnit, this);
    m_maxTime = TimeBox(s.maxTime, this);
    m_maxUnit = UnitBox(s.maxUnit, this);
    m_dontCare = new QCheckBox(QStringLiteral("Don't care"), this);
    m_dontCare->setChecked(s.dontCareMax);
    m_count = new QSpinBox(this);
    m_count->setRange(1, kMaxTriggerCount);
    m_count->setValue(std::clamp(s.triggerCount, 1, kMaxTriggerCount));

    auto* channels = new QFormLayout;
    channels->addRow(QStringLiteral("Input channel:"), m_inRow);
    channels->addRow(QStringLiteral("Output channel:"), m_outRow);
    auto* pulse = new QHBoxLayout;
    pulse->addWidget(m_high);
    pulse->addWidget(m_low);
    auto* width = new QFormLayout;
    auto* minRow = new QHBoxLayout;
    minRow->addWidget(m_minTime);
    minRow->addWidget(m_minUnit);
    auto* maxRow = new QHBoxLayout;
    maxRow->addWidget(m_maxTime);
    maxRow->addWidget(m_maxUnit);
    maxRow->addWidget(m_dontCare);
    width->addRow(QStringLiteral("Minimum width:"), minRow);
    width->addRow(QStringLiteral("Maximum width:"), maxRow);
    width->addRow(QStringLiteral("Trigger count:"), m_count);
    auto* widthGroup = new QGroupBox(QStringLiteral("Pulse Width"), this);
    auto* widthLayout = new QVBoxLayout(widthGroup);
    widthLayout->addLayout(pulse);
    widthLayout->addLayout(width);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto updateMax = [this] {
        m_maxTime->setEnabled(!m_dontCare->isChecked());
        m_maxUnit->setEnabled(!m_dontCare->isChecked());
    };
    connect(m_dontCare, &QCheckBox::toggled, this, updateMax);
    updateMax();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_active);
    layout->addLayout(channels);
    layout->addWidget(widthGroup);
    layout->addWidget(buttons);
    plat::FollowNumberRuleInside(*this);  // its times and count, typed by the rule of every number field
}

PulseWidthSettings CPulseWidthModuleDlg::Settings() const
{
    PulseWidthSettings s;
    s.active = m_active->isChecked();
    // Reads the row id stored by RowBox, not the position. With no rows the data is invalid and
    // the id becomes 0.
    s.inRow = m_inRow->currentData().toInt();
    s.outRow = m_outRow->currentData().toInt();
    // Only 0 or 1 comes back: a record opened with type 2 shows a positive pulse and is confirmed
    // as 0.
    s.conditionType = m_low->isChecked() ? 1 : 0;
    s.minTime = m_minTime->value();
    s.minUnit = m_minUnit->currentIndex();
    s.maxTime = m_maxTime->value();
    s.maxUnit = m_maxUnit->currentIndex();
    s.dontCareMax = m_dontCare->isChecked();
    s.triggerCount = m_count->value();
    return s;
}

}  // namespace trigmod
