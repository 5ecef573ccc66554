// The SPI setup windows: the setup sheet (slot 15) with its Configuration,
// Packet and Data Format pages, and the setup dialog (slot 52). The page and
// the dialog share the channel lists, the channel check and the idling time.
#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "spi_module.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace spimod {

void InstallSpiSetup();
int32_t RunSpiSetupSheet(SpiModule& module);
int32_t RunSpiSetupDialog(SpiModule& module, int32_t mode);

// The idling-time text of a value in seconds ("5ns", "327.675us").
QString FormatSpiTime(double seconds);
// The leading number of the text, in seconds by its last two characters
// ("ms", "us", "ns" in either case); any other ending counts as seconds.
double ParseSpiTime(const QString& text);

// Digits, backspace, "." and the unit letters.
class CSpiTimeEdit : public busui::CKeyFilterEdit {
    Q_OBJECT
public:
    using CKeyFilterEdit::CKeyFilterEdit;

protected:
    bool AllowChar(QChar c) const override;
};

// Digits and backspace; a value outside 1..56 (or an empty edit), and a typed
// decimal mark, shows the range message and puts "8" back.
class CSpiLengthEdit : public busui::CKeyFilterEdit {
    Q_OBJECT
public:
    explicit CSpiLengthEdit(SpiModule& module, QWidget* parent = nullptr);

protected:
    bool AllowChar(QChar c) const override;
    void CheckText() override;
    void DecimalMarkRefused() override;

private:
    SpiModule& m_module;
};

// The warning window of the idling-time check: one text and OK.
class CSpiWarningBox : public QDialog {
    Q_OBJECT
public:
    CSpiWarningBox(const SpiModule& module, const QString& text, QWidget* parent = nullptr);
};
// Replaces the warning window (tests record its text); empty: the window again.
using SpiWarningHandler = std::function<void(const QString& text)>;
SpiWarningHandler SetSpiWarningHandler(SpiWarningHandler handler);

// Fills the SCLK, SS and DATA lists from the bus and selects the configured channels.
void FillSpiChannelLists(const SpiModule& m, QComboBox* sclk, QComboBox* ss, QComboBox* data, int64_t clock,
                         int64_t select, int64_t dataChannel);
// The three (or, with Virtual SS, two) lists must name different channels.
bool CheckSpiChannels(QWidget* parent, const SpiModule& m, bool useSelect, QComboBox* sclk, QComboBox* ss,
                      QComboBox* data);
// Shows the idling time and its range; the page's one label, or the dialog's two.
void ShowSpiIdleRange(const SpiModule& m, double idleNs, QLineEdit* edit, QLabel* range, QLabel* rangeMax);
// The range check of the idling time: true when the text may be used (it
// may have been corrected to the nearest limit).
bool CheckSpiIdleTime(QWidget* parent, const SpiModule& m, QLineEdit* edit);

class CSpiSetupPage1 : public busui::CSetupPage {
    Q_OBJECT
public:
    CSpiSetupPage1(SpiModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    void Framing(bool useSelect);
    SpiModule& m_module;
    busui::CXTipComboBox* m_sclk;
    busui::CXTipComboBox* m_ss;
    busui::CXTipComboBox* m_data;
    QComboBox* m_mode;
    QComboBox* m_order;
    QComboBox* m_level;
    CSpiLengthEdit* m_length;
    QCheckBox* m_fill;
    QRadioButton* m_select;
    QRadioButton* m_virtual;
    CSpiTimeEdit* m_idle;
    QLabel* m_idleLabel;
    QLabel* m_range;
    QLabel* m_ssLabel;
    QLabel* m_levelLabel;
    QCheckBox* m_dontCare;
    busui::CColorButton* m_colour;
    bool m_idleChecked = false;
};

class CPacketItemPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CPacketItemPage(SpiModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    SpiModule& m_module;
    QCheckBox* m_shown;
    busui::CColorButton* m_colour;
};

class CSpiSetupSheet : public busui::CSetupSheet {
    Q_OBJECT
public:
    CSpiSetupSheet(SpiModule& module, QWidget* parent = nullptr);
};

class CSpiSetupDialog : public QDialog {
    Q_OBJECT
public:
    CSpiSetupDialog(SpiModule& module, int mode, QWidget* parent = nullptr);
    int Result() const { return m_result; }
    QPushButton* Button(int id) const;

    void OnDefault();
    void OnBack();
    void OnNext();
    void OnOk();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Framing(bool useSelect);
    bool Save();
    SpiModule& m_module;
    std::vector<uint8_t> m_copy;
    int m_result = busui::kResultCancel;
    busui::CXTipComboBox* m_sclk;
    busui::CXTipComboBox* m_ss;
    busui::CXTipComboBox* m_data;
    QComboBox* m_mode;
    QComboBox* m_order;
    QComboBox* m_level;
    CSpiLengthEdit* m_length;
    QCheckBox* m_fill;
    QRadioButton* m_select;
    QRadioButton* m_virtual;
    CSpiTimeEdit* m_idle;
    QLabel* m_idleLabel;
    QLabel* m_rangeMin;
    QLabel* m_rangeMax;
    QLabel* m_ssLabel;
    QLabel* m_levelLabel;
    QCheckBox* m_dontCare;
    busui::CColorButton* m_colour;
    QComboBox* m_base;
    bool m_idleChecked = false;
};

std::string SpiHelpPath(const SpiModule& m, const char* file);

} // namespace spimod
