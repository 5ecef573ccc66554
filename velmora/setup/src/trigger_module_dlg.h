// The "Trigger Module" dialog: the pulse-width trigger module's signal,
// lower and upper times with their units, and the count, checked in 10 ns
// ticks and stored in the document's trigger-module settings.
#pragma once
#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace velmora {

class CVelmoraDoc;

class CTriggerModuleDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTriggerModuleDlg(QWidget* parent = nullptr);
    // False for a null document.
    bool SetDocument(CVelmoraDoc* doc);
    void OnDefault();
    // Checks both times, then stores; false keeps the dialog open.
    bool ApplySettings();
    void accept() override;

    int64_t LowerTicks() const { return m_lowerTicks; }
    int64_t UpperTicks() const { return m_upperTicks; }

    QRadioButton* m_high = nullptr;     // 1192 "Hight"
    QRadioButton* m_low = nullptr;      // 1008
    QRadioButton* m_cycle = nullptr;    // 1009
    QComboBox* m_lowerUnit = nullptr;   // 1010
    QComboBox* m_upperUnit = nullptr;   // 1011
    QLineEdit* m_lowerTime = nullptr;   // 1015
    QLineEdit* m_upperTime = nullptr;   // 1016
    QLineEdit* m_count = nullptr;       // 1017
    QCheckBox* m_dontCare = nullptr;    // 1131

private:
    void FillUnitLists();
    void ShowSignalIn();
    void ToControls();
    // Reads the controls with the data-exchange ranges; false after the range message.
    bool FromControls();
    void ShowTimeMessage(double value);
    void StoreSettings();

    CVelmoraDoc* m_doc = nullptr;
    int m_signalIn = 0;
    int m_lowerUnitIndex = 0;
    int m_upperUnitIndex = 3;
    double m_lower = 10.0;
    double m_upper = 42.94;
    int m_countValue = 1;
    bool m_upperDontCare = false;
    int64_t m_lowerTicks = 0;
    int64_t m_upperTicks = 0;
};

}  // namespace velmora
