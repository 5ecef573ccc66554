// modbusmod's setup windows: the setup sheet (slot 15) with its setup,
// packet and data-format pages, and the setup dialog (slot 52). The page and
// the dialog share the line controls and their rules.
#pragma once
#include <QDialog>
#include <QString>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "busui/setup_shared.h"
#include "modbus_module.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace modbusmod {

// Installs the windows into the module's slots (the plug-in does it at load).
void InstallModbusSetup();
// The slots' windows, modal; without a widget application both give 2.
int32_t RunModbusSetupSheet(ModbusModule& module);
int32_t RunModbusSetupDialog(ModbusModule& module, int32_t mode);
// The help files of the sheet ("ModModule.chm") and of the dialog ("ModModuleEx.chm").
std::string ModbusHelpPath(const ModbusModule& module, bool dialog);

// The line controls of the setup page and the setup dialog.
struct ModbusLineControls {
    // Control ids in this order: channel, mode, parity, stop bits, baud,
    // baud range text, "Auto", measured rate, fixed end, LRC, CRC, inversion,
    // then the colour buttons Start, Parity, Stop, Header, Address, Function,
    // Data, LRC, CRC, End.
    static constexpr int kIdCount = 22;

    busui::CXTipComboBox* channel = nullptr;
    QComboBox* mode = nullptr;
    QComboBox* parity = nullptr;
    QComboBox* stop = nullptr;
    busui::CNumericComboBox* baud = nullptr;
    QLabel* range = nullptr;
    QCheckBox* autoBaud = nullptr;
    QLabel* measured = nullptr;
    QCheckBox* fixedEnd = nullptr;
    QCheckBox* lrc = nullptr;
    QCheckBox* crc = nullptr;
    QCheckBox* inverted = nullptr;
    busui::CColorButton* colour[10] = {};

    void Create(QWidget* parent, ModbusModule& module, const int ids[kIdCount]);
    // Loads the controls; channel is the number whose item is selected.
    void Load(ModbusModule& module, int64_t channel);
    void Defaults();
    // ASCII: "LRC Parity" and the fixed end; RTU: "CRC Parity".
    void ModeRule();
    // The stop-bit list only with "None parity".
    void ParityRule();
    // "Auto" clicked or the channel changed while it is checked.
    void AutoChanged(ModbusModule& module);
    // Stores the controls in the order of an OK; a baud text outside
    // 1200..19200000 with warn shows the message, puts "19200" back and
    // refuses (false) with the rest unstored; without warn it keeps BaudRate.
    bool Apply(ModbusModule& module, QWidget* parent, bool warn) const;
};

// ---------------------------------------------------------------- the sheet

class CSetupPage : public busui::CSetupPage {
public:
    CSetupPage(ModbusModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;
    ModbusLineControls& Controls() { return m_c; }

private:
    ModbusModule& m_module;
    ModbusLineControls m_c;
};

// The packet page: the eleven entries of the packet list the user edits.
class CPacketitemPage : public busui::CPacketListPage {
public:
    CPacketitemPage(ModbusModule& module, const QString& caption);
};

// The data-format page: "Activate" and the six field groups.
class DataFormat : public busui::CGroupFormatPage {
public:
    DataFormat(ModbusModule& module, const QString& caption);
};

class CMODSheet : public busui::CSetupSheet {
public:
    explicit CMODSheet(ModbusModule& module, QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- the dialog

class CSetupWizardDlg : public busui::CWizardDialog {
public:
    CSetupWizardDlg(ModbusModule& module, QWidget* parent = nullptr);
    ModbusLineControls& Controls() { return m_c; }
    // The six group lists (Address, Function, Data, LRC, End, CRC).
    QComboBox* GroupList(int group) const { return m_groups[group]; }

    void OnOk() { Press(busui::kResultOk, true); }
    void OnNext() { Press(busui::kResultNext, true); }
    void OnBack() { Press(busui::kResultBack, false); }
    void OnDefault();

private:
    void Press(int result, bool warn);
    ModbusModule& m_module;
    int64_t m_channel;  // the channel when the dialog was made
    ModbusLineControls m_c;
    QComboBox* m_groups[6] = {};
};

} // namespace modbusmod
