// The Microwire setup windows: the setup sheet (slot 15) with its
// Configuration, Packet and Data Format pages, and the setup dialog (slot 52).
// The page and the dialog share their controls: channels, framing, idling
// time with its range and correction, direction and colour.
#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "busui/property_sheet.h"
#include "busui/setup_dialog.h"
#include "busui/setup_kit.h"
#include "microwire_module.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;

namespace microwiremod {

void InstallMicrowireSetup();
int32_t RunMicrowireSetupSheet(MicrowireModule& module);
int32_t RunMicrowireSetupDialog(MicrowireModule& module, int32_t mode);
std::string MicrowireHelpPath(const MicrowireModule& m, const char* file);

// An idling-time text split into its number and its unit ("ms", "us", "ns"
// by the last two characters, in either case, else "s" by the last one;
// otherwise defaultUnit), and its value in seconds.
struct MicrowireTime {
    double number = 0;
    QString unit;
    double Seconds() const;
};
MicrowireTime ParseMicrowireTime(const QString& text, const QString& defaultUnit);

// Digits, backspace, one '.', and the unit letters: an s while the text has
// no s; m, u or n while it has neither that letter nor an s (either case).
class CMicrowireTimeEdit : public busui::CKeyFilterEdit {
    Q_OBJECT
public:
    using CKeyFilterEdit::CKeyFilterEdit;

protected:
    bool AllowChar(QChar c) const override;
};

// The warning window of the idling-time correction: its text, OK and Cancel.
class CMicrowireWarningBox : public QDialog {
    Q_OBJECT
public:
    CMicrowireWarningBox(const MicrowireModule& module, const QString& text, QWidget* parent = nullptr);
};
// Replaces the warning window (tests record its text); empty: the window again.
using MicrowireWarningHandler = std::function<void(const QString& text)>;
MicrowireWarningHandler SetMicrowireWarningHandler(MicrowireWarningHandler handler);

// Ids of the shared controls on the page or in the dialog.
struct MicrowireIds {
    int data, sk, cs, order, csRadio, virtualRadio, level, idle, range, colour, csLabel, levelLabel, idleLabel;
};

// The controls the setup page and the dialog share, and their rules.
class MicrowireControls {
public:
    MicrowireControls(QWidget* parent, const MicrowireIds& ids);
    // Lays the controls out from row r of g; returns the next free row.
    int Place(QGridLayout* g, int r);
    // Shows the settings (channels with their fall-back, level, colour,
    // direction, framing, idling time and its range).
    void Load(const MicrowireModule& m);
    // The checks of an apply (idling time in "Virtual CS", distinct channels),
    // then the store; false when refused (nothing stored).
    bool Apply(QWidget* parent, MicrowireModule& m);
    void Framing(bool useSelect);

    busui::CXTipComboBox* data;
    busui::CXTipComboBox* sk;
    busui::CXTipComboBox* cs;
    QComboBox* order;
    QComboBox* level;
    QRadioButton* useCs;
    QRadioButton* virtualCs;
    CMicrowireTimeEdit* idle;
    QLabel* range;
    busui::CColorButton* colour;
    QLabel* csLabel;
    QLabel* levelLabel;
    QLabel* idleLabel;

private:
    bool CheckIdleTime(QWidget* parent, const MicrowireModule& m);
    QString m_defaultUnit = QStringLiteral("ns");
    bool m_idleChecked = false;
    int64_t m_reserved58 = 0;
};

class CMicroWireSetupPage1 : public busui::CSetupPage {
    Q_OBJECT
public:
    CMicroWireSetupPage1(MicrowireModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    // The live settings are reset at once, then shown.
    void OnDefaults() override;

private:
    MicrowireModule& m_module;
    MicrowireControls m_controls;
};

class CPacketItemPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CPacketItemPage(MicrowireModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    MicrowireModule& m_module;
    QCheckBox* m_shown;
    busui::CColorButton* m_colour;
};

class CMicroWireSetupSheet : public busui::CSetupSheet {
    Q_OBJECT
public:
    explicit CMicroWireSetupSheet(MicrowireModule& module, QWidget* parent = nullptr);
};

class CMicrowireSetupDialog : public busui::CWizardDialog {
    Q_OBJECT
public:
    CMicrowireSetupDialog(MicrowireModule& module, int mode, QWidget* parent = nullptr);
    void OnOk() { Accept(busui::kResultOk); }
    void OnNext() { Accept(busui::kResultNext); }
    void OnBack() { Finish(busui::kResultBack); }
    // The live settings are reset at once, then shown.
    void OnDefault();

private:
    void Accept(int code);
    void LoadFormat();
    MicrowireModule& m_module;
    MicrowireControls m_controls;
    QComboBox* m_format;
};

} // namespace microwiremod
