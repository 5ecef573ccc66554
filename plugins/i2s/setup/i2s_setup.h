// The I2S setup windows: the setup sheet (slot 15) with its Configuration,
// Packet and Data Format pages, and the setup dialog (slot 52). The page and
// the dialog share their controls and checks: channels, format, data length,
// sampling edge and colours.
#pragma once
#include <QString>
#include <functional>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_dialog.h"
#include "busui/setup_kit.h"
#include "i2s_module.h"

class QCheckBox;
class QComboBox;
class QGridLayout;

namespace i2smod {

void InstallI2sSetup();
int32_t RunI2sSetupSheet(I2sModule& module);
int32_t RunI2sSetupDialog(I2sModule& module, int32_t mode);
std::string I2sHelpPath(const I2sModule& m, const char* file);

// Ids of the shared controls on the page or in the dialog.
struct I2sIds {
    int lrck, sclk, sd, format, length, edge, left, right;
};

// The controls the setup page and the dialog share, and their rules.
class I2sControls {
public:
    I2sControls(QWidget* parent, const I2sModule& m, const I2sIds& ids);
    int Place(QGridLayout* g, int r);
    // Shows the settings (equal or missing channels fall back to the first ones).
    void Load(const I2sModule& m);
    // Items 0, 1, 2 (0, 0, 0 on a bus of at most two channels), the default
    // colours, "I2S", "16", "Rising".
    void Defaults();
    // The data length: a typed number must lie in 1..256; otherwise the
    // message, and the list goes back to item revertTo.
    bool CheckLength(QWidget* parent, const I2sModule& m, int revertTo);
    // LRCK, SCLK and SD must differ (strings 59, 62, 65).
    bool CheckChannels(QWidget* parent, const I2sModule& m);
    // Stores format, data-length choice (and a typed length), edge, colours, and the channels when asked.
    void Store(I2sModule& m, bool channels) const;
    // The number the data-length text shows.
    int ShownLength() const;
    // The list item chosen last (before any typing).
    int LastItem() const { return m_lastItem; }
    // Runs with the shown number after each typed change or chosen item.
    std::function<void(int)> lengthChanged;

    busui::CXTipComboBox* lrck;
    busui::CXTipComboBox* sclk;
    busui::CXTipComboBox* sd;
    QComboBox* format;
    QComboBox* length;
    QComboBox* edge;
    busui::CColorButton* left;
    busui::CColorButton* right;

private:
    void DefaultChannels();
    void ItemChosen(int index);
    void Typed();
    int ItemCount() const;
    bool m_typed = false;
    int m_lastItem = 0;
};

class CIISSetupPage1 : public busui::CSetupPage {
    Q_OBJECT
public:
    CIISSetupPage1(I2sModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    // The controls' defaults; the shown length (16) reaches the settings at once.
    void OnDefaults() override;

private:
    I2sModule& m_module;
    I2sControls m_controls;
};

class CPacketItemPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CPacketItemPage(I2sModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    I2sModule& m_module;
    QCheckBox* m_shown[2];
    busui::CColorButton* m_colour[2];
};

class CIISSetupSheet : public busui::CSetupSheet {
    Q_OBJECT
public:
    explicit CIISSetupSheet(I2sModule& module, QWidget* parent = nullptr);
};

class CI2sSetupDialog : public busui::CWizardDialog {
    Q_OBJECT
public:
    CI2sSetupDialog(I2sModule& module, int mode, QWidget* parent = nullptr);
    void OnOk() { Accept(busui::kResultOk); }
    void OnNext() { Accept(busui::kResultNext); }
    // No channel check; the channels are stored only when the length passes.
    void OnBack();
    void OnDefault();

private:
    void Accept(int code);
    void StoreFormats();
    void EnableFormats(int shownLength);
    I2sModule& m_module;
    I2sControls m_controls;
    QComboBox* m_leftFormat;
    QComboBox* m_rightFormat;
};

} // namespace i2smod
