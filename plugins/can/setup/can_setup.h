// canmod's setup windows: the setup sheet (slot 15) with its Configuration,
// Packet and Data Format pages, the setup wizard (slot 52) and its format
// dialog. The Configuration page and the wizard share the line controls and
// their checks.
#pragma once
#include <QDialog>
#include <QImage>
#include <QString>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_dialog.h"
#include "busui/setup_kit.h"
#include "can_module.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;

namespace canmod {

void InstallCanSetup();
// The slots' windows, modal; without a widget application the sheet gives 2
// (Cancel) and the wizard 2.
int32_t RunCanSetupSheet(CanModule& module);
int32_t RunCanSetupWizard(CanModule& module, int32_t mode);
// The help file of the sheet ("CANBusModule.chm") or the wizard
// ("CANBusModuleEx.chm") in the folder of canmod's own library.
std::string CanHelpPath(const CanModule& module, const char* file);
// The wizard's banner, bitmap 1024.
QImage CanBanner();

// What the line checks decided.
enum class LineCheck { Refused, Accepted, RateTooHigh };

// Ids of the line controls (the same on the page and in the wizard).
namespace ids {
inline constexpr int Channel = 1009, Reverse = 1052, BitRate = 1054, SamplePoint = 1055, Measured = 5009,
                     Auto = 1063, StartAfterEnd = 1060, CombineIds = 1061, CrcDelimiter = 1065, Idle111 = 1062,
                     Idle0 = 1064;
}

// The channel, bit rate, sample point and options of a CAN line, with the
// automatic bit-rate measurement and the checks of an apply.
class CanLineControls {
public:
    CanLineControls(QWidget* parent, CanModule& module, const QString& idle111, const QString& idle0,
                    const QString& crcDelimiter, int language);
    // The rows of the property controls from row r of g (the channel and the
    // start radio buttons go where the window puts them); returns the next free row.
    int Place(QGridLayout* g, int r, int language);
    // Shows the settings block's values; the measurement runs with "Auto".
    void Load();
    void Defaults();
    // "Auto" clicked or another channel chosen.
    void AutoChanged();
    // The checks of an apply, in the order of their messages; nothing is stored.
    // wizard: a bit rate the sampling frequency cannot resolve is shown with
    // string 65 and counts as accepted; on the page string 23 refuses.
    LineCheck Check(QWidget* parent, bool wizard);
    // Stores the checked values (the bit rate unless "Auto" is checked).
    void Store();
    // The bit rate the check read.
    int64_t TypedRate() const { return m_typedRate; }

    busui::CXTipComboBox* channel;
    busui::CNumericComboBox* sample;
    busui::CNumericComboBox* rate;
    busui::CModuleBaudRateEdit* rateEdit;
    QLabel* measured;
    QCheckBox* autoRate;
    QCheckBox* reverse;
    QCheckBox* startAfterEnd;
    QCheckBox* combine;
    QCheckBox* crcDelimiter;
    QRadioButton* idle111;
    QRadioButton* idle0;

private:
    void ShowAuto(bool on);
    CanModule& m_module;
    int64_t m_typedRate = 0;
    int m_samplePercent = 60;
};

// The ten colours of the settings block in the order of the format dialog's
// rows: Start, Control, CRC, Error, ACK, End, ID, Data, Overload, NACK.
struct CanColourRow {
    const char* label;
    int button;
    int list;
    int field;
    uint32_t defaults;
};

class CCanbusSetupPage1 : public busui::CSetupPage {
    Q_OBJECT
public:
    CCanbusSetupPage1(CanModule& module, const QString& caption);
    void OnInitPage() override;
    // Checks first: a refusal writes nothing.
    bool OnApply() override;
    void OnDefaults() override;
    CanLineControls& Line() { return m_line; }

private:
    CanModule& m_module;
    CanLineControls m_line;
    QLabel* m_busName;
    busui::CColorButton* m_colours[10];
};

class CPacketItemPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CPacketItemPage(CanModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    CanModule& m_module;
    QCheckBox* m_shown[7];
    busui::CColorButton* m_colours[7];
};

class CCanbusSetupSheet : public busui::CSetupSheet {
    Q_OBJECT
public:
    explicit CCanbusSetupSheet(CanModule& module, QWidget* parent = nullptr);
};

// The format dialog: the ten colours and the second set of number bases.
class CCanFormatDialog : public QDialog {
    Q_OBJECT
public:
    CCanFormatDialog(CanModule& module, QWidget* parent = nullptr);
    void OnOk();
    void OnDefault();

private:
    CanModule& m_module;
    busui::CColorButton* m_colours[10];
    QComboBox* m_lists[10];
};

class CCanSetupWizard : public busui::CWizardDialog {
    Q_OBJECT
public:
    CCanSetupWizard(CanModule& module, int mode, QWidget* parent = nullptr);
    // Next and OK apply and close with 1 when the values count as applied.
    void OnNext() { Apply(); }
    void OnOk() { Apply(); }
    void OnBack() { Finish(busui::kResultBack); }
    void OnDefault() { m_line.Defaults(); }
    void OnSettings();
    CanLineControls& Line() { return m_line; }

private:
    void Apply();
    CanModule& m_module;
    CanLineControls m_line;
};

} // namespace canmod
