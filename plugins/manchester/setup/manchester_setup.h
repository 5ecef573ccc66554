// Manchester's setup windows: the setup sheet (slot 15) with its settings,
// packet and data-format pages, and the one-window setup dialog (slot 52).
// Both edit the line settings through the same set of controls.
#pragma once
#include <QDialog>
#include <QString>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "manchester_module.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace manchester {

// Installs the windows into the module's slots (the plug-in does it at load).
void InstallManchesterSetup();
int32_t RunManchesterSetupSheet(ManchesterModule& module);
int32_t RunManchesterSetupDialog(ManchesterModule& module);

// The caption of the setup messages.
inline constexpr char kMessageCaption[] = "DuveZIVIZODERI";

// The diagram of a decoding position (any other index shows that of 1).
QImage PositionDiagram(int index);

// Digits, backspace, "." and the unit letters m u n s (either case), each
// of "." and the letters at most once; no context menu, no clipboard.
class CUnitEdit : public busui::CKeyFilterEdit {
    Q_OBJECT
public:
    explicit CUnitEdit(QWidget* parent = nullptr);

protected:
    bool AllowChar(QChar c) const override;
    // Whether the text is lower-cased before the test (CUnitEditEx).
    virtual bool LowerFirst() const { return false; }
};
// The same test on the lower-cased text: an upper-case letter is never refused.
class CUnitEditEx : public CUnitEdit {
    Q_OBJECT
public:
    using CUnitEdit::CUnitEdit;

protected:
    bool LowerFirst() const override { return true; }
};

// The line controls the settings page and the dialog share.
struct ManchesterControls {
    busui::CXTipComboBox* channel = nullptr;
    busui::CColorButton* data = nullptr;
    busui::CColorButton* parityColour = nullptr;
    QComboBox* codeMode = nullptr;
    CUnitEdit* bitClock = nullptr;
    QLabel* range = nullptr;
    QComboBox* position = nullptr;
    QComboBox* parity = nullptr;
    QComboBox* inaccuracy = nullptr;
    CUnitEdit* dataLength = nullptr;
    QCheckBox* idle = nullptr;
    busui::CBitmapStatic* diagram = nullptr;
    double frequency = 0;

    // ids: channel, data, parity colour, code mode, bit clock, range, position,
    // parity, inaccuracy, data length, idle, diagram.
    void Create(QWidget* parent, ManchesterModule& m, const int ids[12], bool exEdit);
    void Load(ManchesterModule& m);
    // The bit clock and the data length; a refusal shows its message, corrects the edit and gives false.
    bool Check(ManchesterModule& m, bool dialogRules);
    void Apply(ManchesterModule& m);
    // The defaults on the controls; nothing is stored.
    void Defaults(ManchesterModule& m);
    void ShowBitClock(double seconds);
    void ShowDiagram();
};

class CSettingPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CSettingPage(ManchesterModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;
    ManchesterControls& Controls() { return m_c; }

private:
    ManchesterModule& m_module;
    ManchesterControls m_c;
};

class CPacketItemPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CPacketItemPage(ManchesterModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    ManchesterModule& m_module;
    QCheckBox* m_shown[4] = {};
    busui::CColorButton* m_colour[4] = {};
};

class CManchesterSheet : public busui::CSetupSheet {
    Q_OBJECT
public:
    CManchesterSheet(ManchesterModule& module, QWidget* parent = nullptr);
};

class CSetupWizardDlg : public QDialog {
    Q_OBJECT
public:
    CSetupWizardDlg(ManchesterModule& module, QWidget* parent = nullptr);
    int Result() const { return m_result; }
    ManchesterControls& Controls() { return m_c; }
    QPushButton* Button(int id) const;

    void OnOk();
    void OnNext();
    void OnBack();
    void OnDefault();
    void reject() override;

private:
    void Apply();
    ManchesterModule& m_module;
    ManchesterControls m_c;
    QComboBox* m_dataBase = nullptr;
    QComboBox* m_parityBase = nullptr;
    int m_result = busui::kResultCancel;
};

// The help file of the windows: the module's own folder, the language part and file.
std::string ManchesterHelpPath(const ManchesterModule& m, const char* file);

} // namespace manchester
