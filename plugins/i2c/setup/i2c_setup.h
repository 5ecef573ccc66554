// The I2C setup windows: the setup sheet (slot 15) with its Configuration,
// Timing, Packet and Data Format pages, and the setup dialog (slot 52) with
// its timing and format dialogs. The sheet page and the dialogs share the
// channel, name and width controls and the timing controls.
#pragma once
#include <QDialog>
#include <QString>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "i2c_module.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace i2cmod {

// Installs the windows into the module's slots (the plug-in does it at load).
void InstallI2cSetup();
int32_t RunI2cSetupSheet(I2cModule& module);
int32_t RunI2cSetupDialog(I2cModule& module, int32_t mode);

// Digits and backspace; after each key a value outside 1..28 (or an empty
// edit), and a typed decimal mark, shows the range message and puts the reset
// text back.
class CWidthEdit : public busui::CKeyFilterEdit {
    Q_OBJECT
public:
    CWidthEdit(I2cModule& module, const QString& resetText, QWidget* parent = nullptr);

protected:
    bool AllowChar(QChar c) const override;
    void CheckText() override;
    void DecimalMarkRefused() override;

private:
    I2cModule& m_module;
    QString m_reset;
};

// A centred name edit that holds what fits its width, and never more than
// its settings field (its size less the terminator).
class CNameEdit : public busui::CKeyFilterEdit {
    Q_OBJECT
public:
    CNameEdit(I2cModule& module, int fieldBytes, QWidget* parent = nullptr);

protected:
    // "Max input characters" when the box is full.
    void WidthFull() override;

private:
    I2cModule& m_module;
};

// Digits, "." and backspace.
class CLimitEdit : public busui::CKeyFilterEdit {
    Q_OBJECT
public:
    using CKeyFilterEdit::CKeyFilterEdit;

protected:
    bool AllowChar(QChar c) const override;
};

// The channel, level, name and width controls of the Configuration page and the main dialog.
struct ConfigControls {
    busui::CXTipComboBox* sda = nullptr;
    busui::CXTipComboBox* scl = nullptr;
    QCheckBox* rwCheck = nullptr;
    QComboBox* rwLevel = nullptr;
    QLabel* rwLabel = nullptr;
    QComboBox* ackLevel = nullptr;
    QCheckBox* continueNack = nullptr;
    QCheckBox* rwInAddress = nullptr;
    CNameEdit* addressName = nullptr;
    CWidthEdit* addressBits = nullptr;
    QCheckBox* regCheck = nullptr;
    CNameEdit* regName = nullptr;
    CWidthEdit* regBits = nullptr;
    CNameEdit* dataName = nullptr;
    CWidthEdit* dataBits = nullptr;

    // ids: sda, scl, rw check, rw level, ack level, continue, rw in address,
    // address name, address width, reg check, reg name, reg width, data name, data width.
    void Create(QWidget* parent, I2cModule& m, const int ids[14]);
    void Load(I2cModule& m);
    // The name check (leading blanks ignored when trimBlanks) and the channel
    // check; a refusal shows its message and gives false.
    bool Check(I2cModule& m, bool trimBlanks);
    void Apply(I2cModule& m);
    void Defaults(I2cModule& m);
    void RegToggled();
};

// "Activate Time Settings", the four limit checks and their minimum and maximum edits.
struct TimingControls {
    QCheckBox* activate = nullptr;
    QCheckBox* check[4] = {};
    CLimitEdit* min[4] = {};
    CLimitEdit* max[4] = {};
    busui::CBitmapStatic* picture = nullptr;

    void Create(QWidget* parent);
    void Load(I2cModule& m);
    // Stores the checks, then validates and stores the checked limits; false
    // after the range message with the focus on the failing edit.
    bool Apply(I2cModule& m);
    void Defaults();
    void Enable();
};

class CIICSetupPage1 : public busui::CSetupPage {
    Q_OBJECT
public:
    CIICSetupPage1(I2cModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;
    ConfigControls& Controls() { return m_c; }

private:
    I2cModule& m_module;
    ConfigControls m_c;
    busui::CColorButton* m_colour[11] = {};
};

class CTimePage : public busui::CSetupPage {
    Q_OBJECT
public:
    CTimePage(I2cModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    I2cModule& m_module;
    TimingControls m_c;
};

class CPacketItemPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CPacketItemPage(I2cModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    I2cModule& m_module;
    QCheckBox* m_shown[10] = {};
    busui::CColorButton* m_colour[10] = {};
};

class CIICRuleCustizePage : public busui::CSetupPage {
    Q_OBJECT
public:
    CIICRuleCustizePage(I2cModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    void Enable();
    I2cModule& m_module;
    QCheckBox* m_activate = nullptr;
    QRadioButton* m_base[3][4] = {};
};

class CIICSetupSheet : public busui::CSetupSheet {
    Q_OBJECT
public:
    CIICSetupSheet(I2cModule& module, QWidget* parent = nullptr);
};

class CTimingDlg : public QDialog {
    Q_OBJECT
public:
    CTimingDlg(I2cModule& module, QWidget* parent = nullptr);
    void OnOk();

private:
    I2cModule& m_module;
    TimingControls m_c;
};

class CFormatDlg : public QDialog {
    Q_OBJECT
public:
    CFormatDlg(I2cModule& module, QWidget* parent = nullptr);
    void OnOk();
    void OnDefault();

private:
    I2cModule& m_module;
    busui::CColorButton* m_colour[11] = {};
    QComboBox* m_base[11] = {};
};

class CIICSetupDlg : public QDialog {
    Q_OBJECT
public:
    CIICSetupDlg(I2cModule& module, int mode, QWidget* parent = nullptr);
    int Result() const { return m_result; }
    ConfigControls& Controls() { return m_c; }
    QPushButton* Button(int id) const;

    void OnConfirm(int result);
    void OnDefault();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    I2cModule& m_module;
    ConfigControls m_c;
    int m_result = 2;
};

// The help file of the windows: the module's own folder, the language part and file.
std::string I2cHelpPath(const I2cModule& m, const char* file);

} // namespace i2cmod
