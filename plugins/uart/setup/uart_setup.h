// uartmod's setup windows: the setup sheet (slot 15) with its three pages, the
// setup dialog (slot 52) and its packet interval dialog, and the edits they share.
#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "uart_module.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace uartmod {

// Installs the windows into the module's slots (the plug-in does it at load).
void InstallUartSetup();
// The slots' windows, modal; without a widget application both give 2.
int32_t RunUartSetupSheet(UartModule& module);
int32_t RunUartSetupDialog(UartModule& module);

// ---------------------------------------------------------------- edits

// Digits and backspace; after each key a value outside min..max, and a typed
// decimal mark, shows the message and puts back the reset text.
class CRangeDigitEdit : public busui::CKeyFilterEdit {
    Q_OBJECT
public:
    CRangeDigitEdit(UartModule& module, int min, int max, int messageId, const char* resetText);

protected:
    bool AllowChar(QChar c) const override;
    void CheckText() override;
    void DecimalMarkRefused() override;

private:
    UartModule& m_module;
    int m_min, m_max, m_messageId;
    const char* m_reset;
};
// Data length: 1..56, message 50, "8".
class CDataBitsEdit : public CRangeDigitEdit {
    Q_OBJECT
public:
    explicit CDataBitsEdit(UartModule& m) : CRangeDigitEdit(m, 1, 56, 50, "8") {}
};
// Baud rate: 1..10000000, message 14, "9600".
class CModuleBaudRateEdit : public CRangeDigitEdit {
    Q_OBJECT
public:
    explicit CModuleBaudRateEdit(UartModule& m) : CRangeDigitEdit(m, 1, 10000000, 14, "9600") {}
};
// Sample point in percent: 0..100, message 11, "70%".
class CDigitEdit : public CRangeDigitEdit {
    Q_OBJECT
public:
    explicit CDigitEdit(UartModule& m) : CRangeDigitEdit(m, 0, 100, 11, "70%") {}
};
// Idle time: digits, backspace, "." and M, N, S, U in either case.
class CIdleTimeEdit : public busui::CKeyFilterEdit {
    Q_OBJECT
public:
    using CKeyFilterEdit::CKeyFilterEdit;

protected:
    bool AllowChar(QChar c) const override;
};

// ---------------------------------------------------------------- shared rules

// The idle-time text of an OK: "ms" appended unless it ends in a lower-case
// "s"; with the mode on the character rule, the 49-character limit and the
// 10 ns..10 s range, then normalised to lower case. Mode off: "5ms". False refuses.
bool AcceptIdleTime(const QString& typed, bool mode, std::string* stored);
// The measured rate ("%d" of 1 / (bit length x sample period)) of the channel
// numbered channel in the attached capture; 0 when nothing is measurable.
int MeasureUartBaud(const UartModule& module, int channel, bool inverted);

// The host record's language word (0 without a record).
int UartLanguage(const UartModule& module);
// A warning box with the module's text id.
void UartMessage(UartModule& module, QWidget* parent, int id);

// The line controls the setup page and the setup dialog share, with their checks.
struct UartLineControls {
    busui::CXTipComboBox* channel = nullptr;
    busui::CXTipComboBox* parity = nullptr;
    busui::CNumericComboBox* dataLength = nullptr;
    busui::CXTipComboBox* direction = nullptr;
    busui::CNumericComboBox* baud = nullptr;
    busui::CXTipComboBox* stop = nullptr;
    busui::CNumericComboBox* sample = nullptr;
    QCheckBox* inverted = nullptr;
    QCheckBox* autoBaud = nullptr;
    QLabel* measured = nullptr;
    busui::CColorButton* start = nullptr;
    busui::CColorButton* data = nullptr;
    busui::CColorButton* parityColour = nullptr;
    busui::CColorButton* stopColour = nullptr;

    // Builds the controls on parent with the given ids (object names).
    void Create(QWidget* parent, UartModule& module, const int ids[14]);
    // Loads from the block; channel items by the rule of the window (first match or own number).
    void Load(UartModule& module, bool itemDataOfFirstMatch);
    void Defaults();
    // "Auto" toggled or the channel changed: measure and show, or show the baud combo.
    void AutoChanged(UartModule& module);
    int SelectedChannel() const;

    // The values an OK or Next stores.
    struct Values {
        double sample = 0;
        int baud = 0;
        int length = 0;
        bool adjustRate = false;  // the bit is shorter than a sample
    };
    // The checks in order (sample point, baud rate, the rate against the capture, data length);
    // the first failure shows its message, resets its control and gives false. A bit shorter
    // than a sample refuses with message 41, or with adjust shows message 65 and goes on.
    bool Check(UartModule& module, QWidget* parent, bool adjust, Values* out);
    // Stores the checked values, the check boxes, the measured rate and the colours.
    void Store(UartModule& module, const Values& v) const;
};

// ---------------------------------------------------------------- the sheet

class CUARTSetupPage1 : public busui::CSetupPage {
    Q_OBJECT
public:
    CUARTSetupPage1(UartModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;
    UartLineControls& Controls() { return m_c; }

private:
    UartModule& m_module;
    UartLineControls m_c;
};

class CPacketItemPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CPacketItemPage(UartModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    UartModule& m_module;
    QCheckBox* m_shown[3];
    busui::CColorButton* m_colour[3];
    QCheckBox* m_mode;
    CIdleTimeEdit* m_idle;
    busui::CBitmapStatic* m_picture;
};

class DataFormat : public busui::CSetupPage {
    Q_OBJECT
public:
    DataFormat(UartModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    void Enable();
    UartModule& m_module;
    QCheckBox* m_active;
    QLabel* m_label;
    QRadioButton* m_radix[4];
};

class CUARTSetupSheet : public busui::CSetupSheet {
    Q_OBJECT
public:
    explicit CUARTSetupSheet(UartModule& module, QWidget* parent = nullptr);
    // The help path of the sheet.
    std::string HelpPath() const;

private:
    UartModule& m_module;
};

// ---------------------------------------------------------------- the dialog

class CPacketIntervalDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPacketIntervalDlg(UartModule& module, QWidget* parent = nullptr);
    void OnOk();
    void OnDefault();

private:
    UartModule& m_module;
    QCheckBox* m_mode;
    QLineEdit* m_idle;
};

class CSetupWizardDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSetupWizardDlg(UartModule& module, QWidget* parent = nullptr);
    void OnNext() { Press(busui::kResultNext); }
    void OnOk() { Press(busui::kResultOk); }
    void OnBack();
    void OnDefault();
    void OnSettings();
    // Cancel, Escape and the close box: 2, the block as it was at the opening.
    void reject() override;
    std::string HelpPath() const;
    UartLineControls& Controls() { return m_c; }
    // Runs the packet interval dialog modally (tests replace it).
    std::function<void(CPacketIntervalDlg&)> runInterval;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Press(int result);
    UartModule& m_module;
    UartLineControls m_c;
    QComboBox* m_format;
    std::vector<uint8_t> m_opened;  // the block at the opening
};

}  // namespace uartmod
