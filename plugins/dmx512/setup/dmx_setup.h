// dmxmod's setup windows: the setup sheet (slot 15) with its setup, packet
// and data-format pages, the setup dialog (slot 52) and the format dialog
// behind its "Settings...". The page and the dialog share the line controls,
// the format rule and the number checks in last-focus order.
#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "busui/setup_shared.h"
#include "dmx_module.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dmxmod {

void InstallDmxSetup();
int32_t RunDmxSetupSheet(DmxModule& module);
int32_t RunDmxSetupDialog(DmxModule& module, int32_t mode);
// "DMX512Module.chm" (the sheet) or "DMX512ModuleEx.chm" (the dialog):
// "//Help//Eng//" for every language but 1 and 2.
std::string DmxHelpPath(const DmxModule& module, bool dialog);

// Channel, decoding, format, parity, data length, bit rate, "Auto" and the measured rate.
struct DmxLineControls {
    busui::CXTipComboBox* channel = nullptr;
    QComboBox* decoding = nullptr;
    QComboBox* format = nullptr;
    QComboBox* parity = nullptr;
    QLineEdit* length = nullptr;
    QLineEdit* rate = nullptr;
    QCheckBox* autoRate = nullptr;
    QLabel* measured = nullptr;
    // Which number edit had the focus last: 0 data length, 1 bit rate.
    int lastFocus = 0;
    // The extension counter: the page counts switches (its first puts
    // "1024"); the dialog puts "1024" at every switch.
    int counter = 0;
    bool dialogCounter = false;

    // ids: channel, decoding, format, parity, length, rate, "Auto", measured.
    void Create(QWidget* parent, DmxModule& module, const int ids[8], bool dialog);
    void Load(DmxModule& module);
    void FormatChanged(const DmxModule& module);
    void AutoChanged(const DmxModule& module);
    // The two number checks in last-focus order, each storing its value when it passes.
    bool CheckNumbers(DmxModule& module, QWidget* parent) const;
    // Format, decoding, the counter, "Auto", the data length and the measured rate.
    void StoreRest(DmxModule& module) const;
    void Defaults();

private:
    void EnableByFormat();
    bool CheckLength(DmxModule& module, QWidget* parent) const;
    bool CheckRate(DmxModule& module, QWidget* parent) const;
};

// ---------------------------------------------------------------- the sheet

class CSetupPage : public busui::CSetupPage {
public:
    CSetupPage(DmxModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;
    DmxLineControls& Controls() { return m_c; }

private:
    DmxModule& m_module;
    DmxLineControls m_c;
    busui::CNumericComboBox* m_tolerance;
    busui::CColorButton* m_colour[9] = {};
};

class CPacketitemPage : public busui::CPacketListPage {
public:
    CPacketitemPage(DmxModule& module, const QString& caption);
};

class DataFormat : public busui::CGroupFormatPage {
public:
    DataFormat(DmxModule& module, const QString& caption);
};

class CDMX512Sheet : public busui::CSetupSheet {
public:
    explicit CDMX512Sheet(DmxModule& module, QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- the dialogs

// "Protocol Analyzer Format": eight colours, the SC and Data bases with their set flags.
class CDmxFormatDlg : public busui::CColourBaseDialog {
public:
    explicit CDmxFormatDlg(DmxModule& module, QWidget* parent = nullptr);
    void OnOk() override;
    void OnDefault() override;

private:
    DmxModule& m_module;
};

class CSetupWizardDlg : public busui::CWizardDialog {
public:
    CSetupWizardDlg(DmxModule& module, int mode, QWidget* parent = nullptr);
    DmxLineControls& Controls() { return m_c; }

    void Press(int result);
    void OnDefault();
    void OnSettings();
    // Runs the format dialog modally (tests replace it).
    std::function<void(CDmxFormatDlg&)> runFormat;

private:
    DmxModule& m_module;
    DmxLineControls m_c;
};

} // namespace dmxmod
