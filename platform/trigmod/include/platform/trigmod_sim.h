// The pulse-width trigger module that the simulated unit carries: connected while the unit
// carries it, its own settings dialog, and the parameters it is sent passed on to the unit,
// which then drives the module's output channel (hwproc_sim.h).
#pragma once
#include <QDialog>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/trigmod.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace trigmod {

// The module of the simulated unit, or null when the unit does not carry one (the program's
// factory then falls back to the stand-in that reports the module as not connected).
std::unique_ptr<ITriggerModuleBackend> MakeSimulatedUnitModule();

// What the module's dialog shows and gives back.
struct PulseWidthSettings {
    int conditionType = 0;  // 0 high pulses, 1 low pulses
    double minTime = 0.0;
    int minUnit = 0;        // 0 ns, 1 us, 2 ms, 3 s
    double maxTime = 0.0;
    int maxUnit = 0;
    bool dontCareMax = false;
    int triggerCount = 1;
    bool active = false;
    int inRow = 0;   // the row whose pulses the module measures
    int outRow = 0;  // the row the module's output drives
};

// The module's own dialog ("Pulse Width Trigger Module"): the rows offered by name, the pulse
// kind, the width range with its units, the count and the module's switch.
class CPulseWidthModuleDlg : public QDialog {
public:
    CPulseWidthModuleDlg(const PulseWidthSettings& settings, std::vector<std::pair<std::string, int>> rows,
                         QWidget* parent = nullptr);
    PulseWidthSettings Settings() const;

    QCheckBox* ActiveBox() const { return m_active; }
    QComboBox* InputRowBox() const { return m_inRow; }
    QComboBox* OutputRowBox() const { return m_outRow; }
    QRadioButton* LowPulseRadio() const { return m_low; }
    QDoubleSpinBox* MinTimeBox() const { return m_minTime; }
    QComboBox* MinUnitBox() const { return m_minUnit; }
    QDoubleSpinBox* MaxTimeBox() const { return m_maxTime; }
    QComboBox* MaxUnitBox() const { return m_maxUnit; }
    QCheckBox* DontCareMaxBox() const { return m_dontCare; }
    QSpinBox* CountBox() const { return m_count; }
    QPushButton* OkButton() const { return m_ok; }

private:
    std::vector<std::pair<std::string, int>> m_rows;
    QCheckBox* m_active = nullptr;
    QComboBox* m_inRow = nullptr;
    QComboBox* m_outRow = nullptr;
    QRadioButton* m_high = nullptr;
    QRadioButton* m_low = nullptr;
    QDoubleSpinBox* m_minTime = nullptr;
    QComboBox* m_minUnit = nullptr;
    QDoubleSpinBox* m_maxTime = nullptr;
    QComboBox* m_maxUnit = nullptr;
    QCheckBox* m_dontCare = nullptr;
    QSpinBox* m_count = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace trigmod
