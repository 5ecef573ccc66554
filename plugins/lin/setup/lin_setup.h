// linmod's setup windows: the setup sheet (slot 15) with its setup, packet
// and Data Format pages, the setup dialog (slot 52) and the format dialog
// behind its "Settings...". The page and the dialog share the line controls
// and their checks.
#pragma once
#include <QString>
#include <functional>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "busui/setup_shared.h"
#include "lin_module.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace linmod {

void InstallLinSetup();
int32_t RunLinSetupSheet(LinModule& module);
int32_t RunLinSetupDialog(LinModule& module, int32_t mode);
// "LINModule.chm" (the sheet) or "LINModuleEx.chm" (the dialog) in the folder
// of linmod's own library, by linmod's folder names for the host language.
std::string LinHelpPath(const LinModule& module, bool dialog);
// The caption of linmod's message boxes.
inline constexpr char kMessageCaption[] = "linmod2.1";

// The baud-rate edit: digits and backspace; after each key a value above
// 10000000 shows message 14 and puts back "19200", and so does a text that
// becomes empty. Lower values are left to the checks of an apply.
class CLinBaudRateEdit : public busui::CModuleBaudRateEdit {
public:
    explicit CLinBaudRateEdit(const LinModule& module);

protected:
    void CheckText() override;

private:
    void Emptied();
    const LinModule& m_module;
};

// Channel, sample point, direction, the two options, "Baud Rate:" and its edit.
struct LinLineControls {
    busui::CXTipComboBox* channel = nullptr;
    busui::CNumericComboBox* sample = nullptr;
    QComboBox* direction = nullptr;
    QCheckBox* lengthFromId = nullptr;
    QCheckBox* checksumId = nullptr;
    QCheckBox* useBaud = nullptr;
    CLinBaudRateEdit* baud = nullptr;
    QLabel* range = nullptr;

    void Create(QWidget* parent, LinModule& module);
    // Shows the settings: sample-point list, channel list (every channel of
    // the bus), options, direction and the baud edit enabled by its box.
    void Load(const LinModule& module);
    // "Baud Rate:" clicked: UseBaudRate is written at once.
    void BaudRateChecked(LinModule& module);
    // The checks of an apply in order (47, then with the baud rate in use an
    // empty edit, 14 and 50); nothing is stored.
    bool Check(QWidget* parent, const LinModule& module);
    // Stores the checked values (the rate only while "Baud Rate:" is ticked).
    void Store(LinModule& module) const;
    // "60%" in the sample-point list.
    void ShowDefaultSample();
    void EnableBaud();
};

// The sample point a list text stands for: its leading number x 0.01.
double LinSampleOfText(const QString& text);

// ---------------------------------------------------------------- the sheet

class CLINSetupPage1 : public busui::CSetupPage {
public:
    CLINSetupPage1(LinModule& module, const QString& caption);
    void OnInitPage() override;
    // ApplySettings: checks first, a refusal writes nothing.
    bool OnApply() override;
    // SetDefaults: ResetLinSettings at once, then the page shows the defaults.
    void OnDefaults() override;
    LinLineControls& Controls() { return m_c; }

private:
    LinModule& m_module;
    LinLineControls m_c;
    busui::CColorButton* m_colour[10] = {};
};

class CPacketItemPage : public busui::CPacketListPage {
public:
    CPacketItemPage(LinModule& module, const QString& caption);
};

class CDataFormat : public busui::CGroupFormatPage {
public:
    CDataFormat(LinModule& module, const QString& caption);
};

class CLINSetupSheet : public busui::CSetupSheet {
public:
    explicit CLINSetupSheet(LinModule& module, QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- the dialogs

// "Protocol Analyzer Format": the ten colours and the four Ex number bases,
// written on its own OK.
class CWizardFormatDlg : public busui::CColourBaseDialog {
public:
    explicit CWizardFormatDlg(LinModule& module, QWidget* parent = nullptr);
    void OnOk() override;
    void OnDefault() override;

private:
    LinModule& m_module;
};

class CSetupWizardDlg : public busui::CWizardDialog {
public:
    CSetupWizardDlg(LinModule& module, int mode, QWidget* parent = nullptr);
    LinLineControls& Controls() { return m_c; }

    // Back 0, Next 1, OK 3, each closing only when ValidateAndSave accepts.
    void Press(int code);
    bool ValidateAndSave();
    // Writes the line defaults at once (the checksum option and colours stay).
    void SetDefaults();
    void OnSettings();
    // Runs the format dialog modally (tests replace it).
    std::function<void(CWizardFormatDlg&)> runFormat;

private:
    LinModule& m_module;
    LinLineControls m_c;
};

} // namespace linmod
