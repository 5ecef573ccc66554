// segmod's setup sheet (slot 15): the pin-assignment page and the packet page.
#pragma once
#include <QString>
#include <cstdint>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "segment_module.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace segmod {

void InstallSegmentSetup();
int32_t RunSegmentSetupSheet(SegmentModule& module);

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
    CSEGMENTSetupPage1(SegmentModule& module, const QString& caption);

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

std::string SegmentHelpPath(const SegmentModule& m, const char* file = "segmodModule.chm");

} // namespace segmod
