// millermod's setup sheet (slot 15): the settings, packet and data-format pages.
#pragma once
#include <QDialog>
#include <QString>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "miller_module.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace millermod {

void InstallMillerSetup();
int32_t RunMillerSetupSheet(MillerModule& module);
int32_t RunMillerSetupDialog(MillerModule& module, int32_t flag);

// The caption of the setup messages.
inline constexpr char kMessageCaption[] = "millermod";

// The line controls the settings page and the setup dialog share.
struct MillerLineControls {
    busui::CXTipComboBox* channel = nullptr;
    QLineEdit* length = nullptr;
    QComboBox* stop = nullptr;
    QLineEdit* clock = nullptr;
    QComboBox* start = nullptr;
    QComboBox* parity = nullptr;
    QComboBox* inaccuracy = nullptr;
    busui::CColorButton* colour[4] = {}; // Start, Data, Parity, Stop
    double frequency = 0;
    // The data length read as its leading whole number (the dialog) or as a truncated decimal number (the page).
    bool lengthAsInteger = false;

    // The colour group's grid and the row of its first item (Start; the dialog's heads above it).
    QGridLayout* formats = nullptr;
    int firstColourRow = 0;

    // ids: channel, data length, stop, bit clock, start bit, parity, inaccuracy, then the
    // Start, Data, Parity and Stop colours. The groups go into grid from row on: "Pin
    // Assignment", then "Protocol Analyzer Property" beside the colours ("Protocol Analyzer
    // Color" on the page; "Protocol Analyzer Format" with "Item", "Color" and "Data Format"
    // heads on the dialog).
    void Create(QWidget* parent, MillerModule& m, const int ids[11], QGridLayout* grid, int row, bool dialog);
    void Load(MillerModule& m);
    // The bit clock and data length checks (both run); a refusal shows its message and corrects the box.
    bool Check(MillerModule& m, QWidget* parent);
    void Apply(MillerModule& m);
    // The defaults on the controls; nothing is stored.
    void Defaults();
    void ShowBitClock(double seconds);
    void OnBitClockChange(MillerModule& m, QWidget* parent);
    bool CheckBitClock(MillerModule& m, QWidget* parent);
    long Length() const;
};

class CSettingPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CSettingPage(MillerModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    MillerModule& m_module;
    MillerLineControls m_c;
};

class CPacketItemPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CPacketItemPage(MillerModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    MillerModule& m_module;
    QCheckBox* m_shown[5];
    busui::CColorButton* m_colour[5];
};

class CMillerSheet : public busui::CSetupSheet {
    Q_OBJECT
public:
    explicit CMillerSheet(MillerModule& module, QWidget* parent = nullptr);
};

// The setup dialog: the wizard form (Default, Back, Next, Cancel) for flag 0,
// the plain form (OK, Cancel, Default) for any other flag.
class CSetupWizardDlg : public QDialog {
    Q_OBJECT
public:
    CSetupWizardDlg(MillerModule& module, int32_t mode, QWidget* parent = nullptr);
    int Result() const { return m_result; }
    QPushButton* Button(int id) const;

    void OnOk();
    void OnNext();
    void OnBack();
    void OnDefault();
    void reject() override;

private:
    bool CheckAndApply();
    MillerModule& m_module;
    MillerLineControls m_c;
    QComboBox* m_format[4] = {}; // Data, Start, Parity, Stop
    int m_result = 1;            // left open: the plain form's OK does not set it
};

std::string MillerHelpPath(const MillerModule& m, const char* file = "MILLER Module.chm");

} // namespace millermod
