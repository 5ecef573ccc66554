// ps2mod's setup windows: the setup sheet (slot 15) with its Configuration,
// Timing, Packet and Data Format pages, and the setup wizard (slot 52) with
// its timing and format dialogs. The Configuration page and the wizard share
// the line controls and their checks.
#pragma once
#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>
#include <string>

#include "busui/checked_sheet.h"
#include "busui/setup_dialog.h"
#include "busui/setup_kit.h"
#include "busui/setup_shared.h"
#include "ps2_module.h"
#include "ps2_timing.h"

class QCheckBox;
class QComboBox;
class QGridLayout;

namespace ps2mod {

void InstallPs2Setup();
// The slots' windows, modal; without a widget application both give 2 (Cancel).
int32_t RunPs2SetupSheet(Ps2Module& module);
int32_t RunPs2SetupWizard(Ps2Module& module, int32_t mode);
// "PS2Module.chm" (the sheet) or "PS2ModuleEx.chm" (the wizard) in the folder
// of ps2mod's own library, by the host language.
std::string Ps2HelpPath(const Ps2Module& module, bool wizard);
// True when the bus has at least two channels with different numbers.
bool HasDistinctChannels(const CBPOParamters* record);
// The wizard's banner, bitmap 11015: a blue gradient with pale square waves.
QImage Ps2Banner();

// Ids of the line controls (the same on the page and in the wizard).
namespace ids {
inline constexpr int Clock = 2002, Data = 2003, HostToDeviceEdge = 11079, DeviceToHostEdge = 11076,
                     ClockWidth = 11001, BitOrder = 11000, DeviceDecoding = 11072, DeviceKind = 11119;
}

// CLK and DATA, the two sampling edges, the clock width, the bit order and
// the device decoding, with the checks and stores of an OK.
class Ps2LineControls {
public:
    Ps2LineControls(QWidget* parent, Ps2Module& module);
    // The rows from row r of g; returns the next free row.
    int PlaceChannels(QGridLayout* g, int r, int language);
    // wizard: the wizard's wording of the edge labels.
    int PlaceProperties(QGridLayout* g, int r, int language, bool wizard);
    // LoadSettings, FillChannelLists and FillLists of the page and the wizard.
    void Load();
    // The channel and edge defaults (step 1 of the page's Default).
    void ChannelDefaults();
    // Clock width 50, LSB first, device decoding off and the mouse.
    void OptionDefaults();
    void OnDeviceDecoding();
    // Text 44 (and false) when CLK and DATA are the same channel.
    bool CheckChannels(QWidget* parent) const;
    // Text 11 (and false, the width put back to 50) for an empty width or one outside 20..100.
    bool CheckOptions(QWidget* parent);
    void StoreChannels();
    void StoreOptions();

    busui::CXTipComboBox* clock;
    busui::CXTipComboBox* data;
    busui::CXTipComboBox* hostToDevice;
    busui::CXTipComboBox* deviceToHost;
    busui::CNumericComboBox* width;
    busui::CXTipComboBox* bitOrder;
    QCheckBox* decoding;
    busui::CXTipComboBox* kind;

private:
    void SelectionChanged(int message);
    Ps2Module& m_module;
    QWidget* m_parent;
    int m_width = 50;
};

// ---------------------------------------------------------------- the sheet

class CPS2SetupPage1 : public busui::CCheckedPage {
public:
    CPS2SetupPage1(Ps2Module& module, const QString& caption);
    void OnInitPage() override;
    bool OnCheck() override;
    void OnStore() override;
    void OnDefaults() override;
    Ps2LineControls& Line() { return m_line; }
    busui::CColorButton* Colour(int i) const { return m_colours[i]; }

private:
    Ps2Module& m_module;
    Ps2LineControls m_line;
    busui::CColorButton* m_colours[10];
};

class CPacketItemPage : public busui::CPacketListPage {
public:
    CPacketItemPage(Ps2Module& module, const QString& caption);
};

class CPS2RuleCustizePage : public busui::CGroupFormatPage {
public:
    CPS2RuleCustizePage(Ps2Module& module, const QString& caption);
};

class CPS2SetupSheet : public busui::CCheckedSetupSheet {
public:
    explicit CPS2SetupSheet(Ps2Module& module, QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- the wizard

// "Protocol Analyzer Format": the ten colours and the second-form bases of
// Data, Press and Release; its Ok stores at once.
class CWizardFormatDlg : public busui::CColourBaseDialog {
public:
    explicit CWizardFormatDlg(Ps2Module& module, QWidget* parent = nullptr);
    void OnOk() override;
    void OnDefault() override;

private:
    Ps2Module& m_module;
};

class CSetupWizardDlg : public busui::CWizardDialog {
public:
    CSetupWizardDlg(Ps2Module& module, int mode, QWidget* parent = nullptr);
    Ps2LineControls& Line() { return m_line; }
    int Mode() const { return m_mode; }

    void OnNext();
    void OnBack() { Finish(busui::kResultBack); }
    void SetDefaults();
    void OnTimingSettings();
    void OnFormatSettings();
    // Run the sub-dialogs modally (tests replace them).
    std::function<void(CWizardTimingDlg&)> runTiming;
    std::function<void(CWizardFormatDlg&)> runFormat;

private:
    bool ValidateAndSave();
    Ps2Module& m_module;
    Ps2LineControls m_line;
    int m_mode;
};

} // namespace ps2mod
