// The "Sampling Setup" dialog: clock source and rate, RAM size, data
// compression and double mode, applied to the document's parameter block.
#pragma once
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora {

class CVelmoraDoc;

class CSamplingSetupDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSamplingSetupDlg(QWidget* parent = nullptr);
    // Stores the document; a null pointer is ignored.
    void SetDocument(CVelmoraDoc* doc);

    // Loads the controls from the parameter block (also after a cancelled warning).
    void InitControls();
    // The apply step of OK and Apply; false leaves the dialog open.
    bool ApplySettings();

    void OnInternalClock();
    void OnExternalClock();
    void OnDataCompression();
    void OnSelchangeRamSize();
    void OnApply();
    void OnRestoreDefaults();
    void OnSignalFilter();

    void accept() override;

    int ModeChosen() const { return m_modeChosen; }
    int ModeAtOpen() const { return m_modeAtOpen; }

    QComboBox* m_ramList = nullptr;       // 1010
    QComboBox* m_freqList = nullptr;      // 1036
    QPushButton* m_filterButton = nullptr;  // 1075
    QCheckBox* m_compressionBox = nullptr;  // 1074
    QRadioButton* m_internal = nullptr;   // 1009
    QRadioButton* m_external = nullptr;   // 1092
    QRadioButton* m_rising = nullptr;     // 1038
    QRadioButton* m_falling = nullptr;    // 1039
    QLineEdit* m_extEdit = nullptr;       // 1015
    QLabel* m_extLabel = nullptr;         // 1183
    QLabel* m_hintCompression = nullptr;  // 1158
    QLabel* m_hintRam = nullptr;          // 1159
    QLabel* m_rangeLabel = nullptr;       // 1384
    QPushButton* m_applyButton = nullptr; // 1087
    QPushButton* m_restoreButton = nullptr;  // 1076
    QPushButton* m_okButton = nullptr;

private:
    int Family() const;
    bool OptionsLoaded() const;
    bool Option(int n) const;
    // Option 6 counts as set without an option file.
    bool Option6() const;
    bool Stacking() const;
    int LargestRamIndex() const;
    void CompressionBoxRule();
    void FilterButtonRule();
    void EnableExternalFrequency(bool on);
    void ApplyTriggerModuleLock();
    // The compression box, filter button, hints and applied mode of a mode (1, 3, else plain).
    void ShowModeControls(int mode);
    void ShowHint(QLabel* label, int mode);
    void SelectEdge(int edge);
    bool ValidateInternalFrequency();
    bool ValidateExternalFrequency();
    void ResetSignalFilter();
    void ShowStoredExternal();

    CVelmoraDoc* m_doc = nullptr;
    int m_ramIndex = 0;
    int m_edge = -1;
    int m_clock = -1;
    int m_modeAtOpen = 0;
    int m_modeChosen = 0;
    bool m_loading = false;
};

}  // namespace velmora
