// millermod's setup sheet (slot 15): the settings, packet and data-format pages.
#pragma once
#include <QString>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "miller_module.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace millermod {

void InstallMillerSetup();
int32_t RunMillerSetupSheet(MillerModule& module);

// The caption of the setup messages.
inline constexpr char kMessageCaption[] = "millermod";

class CSettingPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CSettingPage(MillerModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    void OnBitClockChange();
    bool CheckBitClock();
    void ShowBitClock(double seconds);

    MillerModule& m_module;
    double m_frequency = 0;
    busui::CXTipComboBox* m_channel;
    QLineEdit* m_length;
    QComboBox* m_stop;
    QLineEdit* m_clock;
    QComboBox* m_start;
    QComboBox* m_parity;
    QComboBox* m_inaccuracy;
    busui::CColorButton* m_colour[4]; // Start, Data, Parity, Stop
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

class CFormatPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CFormatPage(MillerModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    void Enable();
    MillerModule& m_module;
    QCheckBox* m_activate;
    QLabel* m_label;
    QRadioButton* m_base[4];
};

class CMillerSheet : public busui::CSetupSheet {
    Q_OBJECT
public:
    explicit CMillerSheet(MillerModule& module, QWidget* parent = nullptr);
};

std::string MillerHelpPath(const MillerModule& m);

} // namespace millermod
