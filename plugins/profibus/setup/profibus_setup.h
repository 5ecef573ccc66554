// profibusmod's setup windows: the setup sheet (slot 15) with its setup,
// packet and data-format pages, the setup dialog (slot 52) and the format
// dialog behind its "Settings...". The page and the dialog share the line
// controls and the rate measurement.
#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "busui/setup_shared.h"
#include "profibus_module.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace profibus {

void InstallProfibusSetup();
int32_t RunProfibusSetupSheet(ProfibusModule& module);
int32_t RunProfibusSetupDialog(ProfibusModule& module, int32_t mode);
// "PROFIBUSModule.chm" (the sheet) or "PROFIBUSModuleEx.chm" (the dialog) by the host language.
std::string ProfibusHelpPath(const ProfibusModule& module, bool dialog);

// The baud edit: digits and backspace; 1..12000000 after each key, else
// message 62 and "9600".
class CModuleBaudRateEdit : public busui::CRangeDigitsEdit {
public:
    explicit CModuleBaudRateEdit(const ProfibusModule& m)
        : CRangeDigitsEdit(m, 1, kMaxBaudRate, kBaudRangeMessage, "9600")
    {
    }
};

// Channel, bit order, inversion, baud rate, "Auto" and its measured rate.
struct ProfibusLineControls {
    busui::CXTipComboBox* channel = nullptr;
    QComboBox* order = nullptr;
    QCheckBox* inverted = nullptr;
    busui::CNumericComboBox* baud = nullptr;
    QLabel* range = nullptr;
    QCheckBox* autoBaud = nullptr;
    QLabel* measured = nullptr;

    void Create(QWidget* parent, ProfibusModule& module);
    void Load(const ProfibusModule& module);
    // "Auto": the measured rate ("1" when none) in place of the baud list, or the list again.
    void AutoChanged(const ProfibusModule& module);
    // Channel item 0, "9600", "LSB->MSB", "Auto" and the inversion clear.
    void Defaults();
    // Channel, baud text, bit order, "Auto" and the inversion (the measured rate is not stored).
    void Store(ProfibusModule& module) const;
};

// ---------------------------------------------------------------- the sheet

class CPROFIBUSSetupPage1 : public busui::CSetupPage {
public:
    CPROFIBUSSetupPage1(ProfibusModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;
    ProfibusLineControls& Controls() { return m_c; }

private:
    ProfibusModule& m_module;
    ProfibusLineControls m_c;
    busui::CColorButton* m_colour[13] = {};
};

class CPacketItemPage : public busui::CPacketListPage {
public:
    CPacketItemPage(ProfibusModule& module, const QString& caption);
};

// The nine field groups in the order of ProfibusRadix.
class CRuleCustizePage : public busui::CGroupFormatPage {
public:
    CRuleCustizePage(ProfibusModule& module, const QString& caption);
};

class CPROFIBUSSetupSheet : public busui::CSetupSheet {
public:
    explicit CPROFIBUSSetupSheet(ProfibusModule& module, QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- the dialogs

// "Protocol Analyzer Format": the 13 colours and the nine bases of ProfibusFormat,
// written into the settings on its own OK.
class CFormatSettingsDlg : public busui::CColourBaseDialog {
public:
    explicit CFormatSettingsDlg(ProfibusModule& module, QWidget* parent = nullptr);
    void OnOk() override;
    void OnDefault() override;

private:
    ProfibusModule& m_module;
};

class CSetupWizardDlg : public busui::CWizardDialog {
public:
    CSetupWizardDlg(ProfibusModule& module, int mode, QWidget* parent = nullptr);
    ProfibusLineControls& Controls() { return m_c; }

    void OnBack();
    void OnNext();
    void OnDefault();
    void OnSettings();
    // Runs the format dialog modally (tests replace it).
    std::function<void(CFormatSettingsDlg&)> runFormat;

private:
    ProfibusModule& m_module;
    ProfibusLineControls m_c;
};

} // namespace profibus
