// The "Trigger Properties" dialog: trigger position, count, pages and the
// four port thresholds in one window; it writes the parameter block itself,
// on OK only. No command opens it.
#pragma once
#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace velmora {

class CCountEdit;
class CTriggerPageEdit;
class CTriggerPosCombo;
class CVelmoraDoc;
class CVoltageEdit;

enum TriggerPropertiesControl {
    kIdTpPositionRadio = 1096, kIdTpPositionBox = 1097, kIdTpPositionLabel = 1188, kIdTpCountBox = 1094,
    kIdTpCountEdit = 1021, kIdTpPageBox = 1095, kIdTpPageEdit = 1022, kIdTpPageLabel = 1160,
    kIdTpPortABox = 1098, kIdTpPortBBox = 1099, kIdTpPortCBox = 1087, kIdTpPortDBox = 1088,
    kIdTpPortAEdit = 1017,  // .. 1020
    kIdTpRestoreDefaults = 1103, kIdTpHelp = 1089, kIdTpSplitRadio = 1008, kIdTpSplitBox = 1011,
};

class CTriggerPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    CTriggerPropertiesDlg(CVelmoraDoc* doc, QWidget* parent = nullptr);
    static constexpr int kUserDefinedIndex = 8;

    void OnPositionChosen(int index);
    void OnPresetChanged(int port);
    void OnListChosen(QComboBox* box, QLineEdit* edit);
    // Stores the settings; false (the dialog stays) when the typed count is refused.
    bool OnOK();
    void OnRestoreDefaults();
    void OnHelp();

    int GetTriggerPos() const { return m_nTriggerPos; }
    double GetPortVoltage(int port) const { return m_dVoltage[static_cast<size_t>(port & 3)]; }

private:
    void FillEdits();
    void ReadEdits();
    int ListValue(QComboBox* box, QLineEdit* edit) const;

    CVelmoraDoc* m_doc;
    int m_nTriggerPos = 0;
    std::array<double, 4> m_dVoltage{};
    std::array<int, 4> m_nPreset{};
    CTriggerPosCombo* m_positionBox;
    QLabel* m_positionLabel;
    QComboBox* m_countBox;
    CCountEdit* m_countEdit;
    QComboBox* m_pageBox;
    CTriggerPageEdit* m_pageEdit;
    QLabel* m_pageLabel;
    std::array<QComboBox*, 4> m_presetBoxes{};
    std::array<CVoltageEdit*, 4> m_voltageEdits{};
    QRadioButton* m_positionRadio;
    QRadioButton* m_splitRadio;
    QComboBox* m_splitBox;
};

}  // namespace velmora
