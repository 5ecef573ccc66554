// segmod's setup sheet (slot 15): the pin-assignment page and the packet page.
#pragma once
#include <QDialog>
#include <QString>
#include <cstdint>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "segment_module.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;

namespace segmod {

void InstallSegmentSetup();
int32_t RunSegmentSetupSheet(SegmentModule& module);
// Slot 52: the wizard with the navigation set (argument 0) or the plain set.
int32_t RunSegmentSetupWizard(SegmentModule& module, int32_t argument);

// The caption of the setup messages.
inline constexpr char kMessageCaption[] = "segmod";
// The entry a list holds for a role without a channel.
inline constexpr char kNoChannel[] = "NO CHANNEL";

// The pin assignment: the channels of the segment, DP and COM lines, the
// COM lines and DP in use, the common level and the character colours.
class CSEGMENTSetupPage1 : public busui::CSetupPage {
    Q_OBJECT
public:
    enum Mode { Mode7 = 7, Mode8 = 8, Mode9 = 9 };
    // anodeId, cathodeId: the ids of the polarity radio buttons.
    CSEGMENTSetupPage1(SegmentModule& module, const QString& caption, int anodeId = 1022, int cathodeId = 1023);

    void OnInitPage() override;
    bool OnApply() override { return ApplyPinAssignment() && ApplyOptions(); }
    void OnDefaults() override { RestoreDefaults(); }

    bool ApplyPinAssignment();
    bool ApplyOptions();
    void RestoreDefaults();
    Mode PageMode() const { return m_mode; }

    // The list and the check box (or label) of a role (Role order).
    busui::CXTipComboBox* List(int role) const { return m_list[role]; }
    QCheckBox* Check(int role) const { return m_check[role]; }

    // The handlers of the check boxes and the polarity radio buttons.
    void OnDpCheck();
    void OnComCheck(int k);
    void OnCathode();
    void OnAnode();
    // "Decoding Setting...": the segment-to-character editor, modal.
    void OnDecodingSetting();

private:
    int ChannelCount() const;
    bool ComAvailable(int k) const;
    void ApplyAvailability();
    void ApplyModeChecks();
    void Select(int role, int index);
    int FindEntry(int role, int64_t number) const;
    int AddNoChannel(int role);
    bool Warn();

    SegmentModule& m_module;
    Mode m_mode = Mode9;
    int m_level = 0;
    bool m_dpUsed = false;
    bool m_comUsed[kComLines] = {};
    busui::CXTipComboBox* m_list[kRoles] = {};
    QCheckBox* m_check[kRoles] = {};       // COM0, DP, COM1 .. COM7
    busui::CColorButton* m_colour[kColours] = {};
    QRadioButton* m_anode = nullptr;
    QRadioButton* m_cathode = nullptr;
};

// The packet page: the digits' and the description's shown flags and colours.
class CPacketItemPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CPacketItemPage(SegmentModule& module, const QString& caption);
    void OnInitPage() override { LoadOptions(); }
    bool OnApply() override
    {
        SaveColours();
        SaveOptions();
        return true;
    }
    void OnDefaults() override { RestoreDefaults(); }

    void LoadOptions();
    void SaveColours();
    void SaveOptions();
    void RestoreDefaults();

private:
    SegmentModule& m_module;
    QCheckBox* m_data;
    QCheckBox* m_describe;
    busui::CColorButton* m_dataColour;
    busui::CColorButton* m_describeColour;
};

class CSEGMENTSetupSheet : public busui::CSetupSheet {
    Q_OBJECT
public:
    explicit CSEGMENTSetupSheet(SegmentModule& module, QWidget* parent = nullptr);
    CSEGMENTSetupPage1& SetupPage() const { return *m_setup; }

private:
    CSEGMENTSetupPage1* m_setup;
};

// The setup wizard: the pin-assignment page with either the navigation set
// (Back 1108, Next 1109, Default 1101, Cancel 1110) or the plain set (Ok 1111,
// Cancel 1112, Default 1113). Its result word starts at 2 with the navigation
// set and at 1 with the plain one; Back, Next and the navigation Cancel write
// 0, 1 and 2. Back, either Cancel and the close box put the character table
// and the character set back as the wizard found them.
class CSegmentWizardDlg : public QDialog {
    Q_OBJECT
public:
    CSegmentWizardDlg(SegmentModule& module, int32_t argument, QWidget* parent = nullptr);
    int32_t Result() const { return m_result; }
    CSEGMENTSetupPage1& Page() const { return *m_page; }
    QPushButton* Button(int id) const;

    void OnNext();
    void OnOk();
    void OnBack();
    void OnNavigationCancel();
    void OnDefault();
    void OnHelp();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool Store();
    void RestoreTable();

    SegmentModule& m_module;
    int32_t m_argument;
    int32_t m_result;
    CSEGMENTSetupPage1* m_page;
    int64_t m_foundTable[kCharacters * kSegments];
    int64_t m_foundCharacterSet;
};

std::string SegmentHelpPath(const SegmentModule& m, const char* file = "segmodModule.chm");

} // namespace segmod
