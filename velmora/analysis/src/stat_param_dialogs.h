// "Condition Parameter" and "Warning Parameter": the limits of the statistics
// panel's conditional counts and of its warning band, typed as texts with units.
#pragma once
#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace velmora {

class CConditionParamDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 355;
    static constexpr int kMaxText = 20;
    explicit CConditionParamDlg(QWidget* parent = nullptr);

    // Texts in the panel's order: full max, high max, low max, full min, high min, low min.
    void SetValues(bool activate, const std::array<std::string, 6>& texts);
    bool Activate() const;
    std::array<std::string, 6> Texts() const;

    QCheckBox* ActivateBox() const { return m_activate; }
    // The edit of a text in the panel's order.
    QLineEdit* Edit(int index) const { return m_edits[static_cast<size_t>(index)]; }

private:
    void UpdateEnabling();
    QCheckBox* m_activate = nullptr;
    std::array<QLineEdit*, 6> m_edits{};
};

class CWarningParamDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 363;
    static constexpr int kMaxText = 10;
    explicit CWarningParamDlg(QWidget* parent = nullptr);

    struct Values {
        bool activate = false;
        bool periodMode = true;
        bool frequencyMode = false;
        bool maxPeriodCheck = true;
        bool minPeriodCheck = true;
        bool maxFrequencyCheck = false;
        bool minFrequencyCheck = false;
        // Maximum period, minimum period, maximum frequency, minimum frequency.
        std::array<std::string, 4> texts;
    };
    void SetValues(const Values& values);
    Values GetValues() const;

    QCheckBox* ActivateBox() const { return m_activate; }
    QRadioButton* PeriodRadio() const { return m_period; }
    QRadioButton* FrequencyRadio() const { return m_frequency; }
    // Check box and edit of a limit in text order (max period, min period, max frequency, min frequency).
    QCheckBox* Check(int index) const { return m_checks[static_cast<size_t>(index)]; }
    QLineEdit* Edit(int index) const { return m_edits[static_cast<size_t>(index)]; }

private:
    void UpdateEnabling();
    QCheckBox* m_activate = nullptr;
    QRadioButton* m_period = nullptr;
    QRadioButton* m_frequency = nullptr;
    std::array<QCheckBox*, 4> m_checks{};
    std::array<QLineEdit*, 4> m_edits{};
};

}  // namespace velmora
