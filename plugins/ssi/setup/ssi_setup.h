// The SSI setup windows: the setup sheet (slot 15) with its Configuration,
// Packet and Data Format pages, and the setup dialog (slot 52). The page and
// the dialog share their controls and checks: channels, frame sync, mode,
// FSL rule, data role, word length, edge, idle time and record colours.
#pragma once
#include <QString>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_dialog.h"
#include "busui/setup_kit.h"
#include "ssi_module.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;

namespace ssimod {

void InstallSsiSetup();
int32_t RunSsiSetupSheet(SsiModule& module);
int32_t RunSsiSetupDialog(SsiModule& module, int32_t mode);
std::string SsiHelpPath(const SsiModule& m, const char* file);

// The time text of a value in seconds (the kit's one formatter).
QString FormatTimeValue(double seconds);
// An idle-time text read as the pages read it: the unit "ns", "us" or "ms"
// when the text contains one, else "s" when it contains an s, else none
// (nanoseconds); the number is the text before the unit.
struct SsiTime {
    QString number;
    QString unit;
    double Seconds() const;
};
SsiTime ReadIdleTimeText(const QString& text);

// The dialog's idle-time edit: digits and backspace; '.' once; n and u while
// the text has no s and not yet that letter; s while it has none; nothing else.
class CTimeEdit : public busui::CKeyFilterEdit {
    Q_OBJECT
public:
    using CKeyFilterEdit::CKeyFilterEdit;

protected:
    bool AllowChar(QChar c) const override;
};

// Ids of the shared controls on the page or in the dialog.
struct SsiIds {
    int slk, data, fs, fsRadio, virtualRadio, mode, fsl, role, length, order, edge, idle, idleLabel, range, rd, td;
};

// The controls the Configuration page and the dialog share, and their rules.
class SsiControls {
public:
    // dialog: the dialog's texts, its time edit and its data-length edit.
    SsiControls(QWidget* parent, const SsiModule& m, const SsiIds& ids, bool dialog);
    int Place(QGridLayout* g, int r);
    // Shows the settings, with the fall-back channels (a two-channel bus whose
    // channels are missing goes to virtual frame sync).
    void Load(const SsiModule& m);
    // The controls' defaults (nothing is stored).
    void Defaults(const SsiModule& m);
    // Checks 1 to 3 (idle-time range with virtual frame sync, distinct
    // channels, word length), and 4 (the idle number's characters) when
    // asked; every failing check shows its message. True when all pass.
    bool Check(QWidget* parent, const SsiModule& m, bool characters);
    // Stores the settings (and the colours).
    void Store(SsiModule& m) const;
    void StoreColours(SsiModule& m) const;
    void Framing(bool useFs);

    busui::CXTipComboBox* slk;
    busui::CXTipComboBox* data;
    busui::CXTipComboBox* fs;
    QLabel* fsLabel;
    QRadioButton* fsRadio;
    QRadioButton* virtualRadio;
    QComboBox* mode;
    QComboBox* fsl;
    QComboBox* role;
    busui::CNumericComboBox* length;
    QComboBox* order;
    QComboBox* edge;
    busui::CKeyFilterEdit* idle;
    QLabel* idleLabel;
    QLabel* range;
    busui::CColorButton* rd;
    busui::CColorButton* td;

private:
    void ShowIdle(const SsiModule& m, double seconds);
    bool m_dialog;
    int m_length = 8;
    int64_t m_edge = 0;
};

class CSettingPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CSettingPage(SsiModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    SsiModule& m_module;
    SsiControls m_controls;
};

class CPacketItemPage : public busui::CSetupPage {
    Q_OBJECT
public:
    CPacketItemPage(SsiModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;

private:
    SsiModule& m_module;
    QCheckBox* m_shown[2];
    busui::CColorButton* m_colour[2];
};

class CSSISheet : public busui::CSetupSheet {
    Q_OBJECT
public:
    explicit CSSISheet(SsiModule& module, QWidget* parent = nullptr);
};

class SsiSetupDialog : public busui::CWizardDialog {
    Q_OBJECT
public:
    SsiSetupDialog(SsiModule& module, int mode, QWidget* parent = nullptr);
    void OnOk();
    void OnNext();
    // The checks run and show their corrections; the settings are stored whatever they found.
    void OnBack();
    void OnDefault();
    // Escape and the close box leave the code of the last press (2 before any).
    void reject() override;

private:
    void StoreFormats();
    SsiModule& m_module;
    SsiControls m_controls;
    QComboBox* m_rdFormat;
    QComboBox* m_tdFormat;
};

} // namespace ssimod
