// lptmod's setup windows: the setup sheet (slot 15) with its Configuration,
// Packet and Data Format pages, the setup dialog (slot 52) and its format
// dialog. The Configuration page and the dialog share the mode list, the
// three mode groups of line lists and their checks.
#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "busui/checked_sheet.h"
#include "busui/setup_dialog.h"
#include "busui/setup_kit.h"
#include "busui/setup_shared.h"
#include "lpt_module.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;

namespace lpt {

void InstallLptSetup();
// The slots' windows, modal; without a widget application both give 2 (Cancel).
int32_t RunLptSetupSheet(LptModule& module);
int32_t RunLptSetupDialog(LptModule& module, int32_t mode);
// "LPTModule.chm" (the sheet) or "LPTModuleEx.chm" at "/Seting/SpecBus.htm"
// (the dialog) in the folder of lptmod's own library, by the host language.
std::string LptHelpPath(const LptModule& module, bool dialog);

inline constexpr int kModeList = 4008;

// One line of a mode group: its text, label or check-box id, list id, field,
// Use flag (-1 for a fixed line) and bus-order position of the fallback.
struct LptLineRow {
    const char* text;
    int labelId;
    int listId;
    int field;
    int use;
    int position;
};

// The mode list and the three groups of line lists; the page adds "NULL"
// entries where the bus-order fallback runs off the bus and tests "NULL"
// lines, the dialog does neither.
class LptLineControls {
public:
    LptLineControls(QWidget* parent, LptModule& module, bool dialog);
    // The three groups' rows, all in the same place of pins.
    void LayOutGroups(QGridLayout* pins);
    void Load();
    void ShowSppControls(bool on) { ShowGroup(0, on); }
    void ShowEppControls(bool on) { ShowGroup(1, on); }
    void ShowEcpControls(bool on) { ShowGroup(2, on); }
    // Shows the group of mode and hides the other two.
    void ShowMode(int mode);
    void ModeChanged();
    void Db0Changed(int group);
    // The checks of the selected mode: text 90 for a checked line on "NULL"
    // (page only), text 72 for lines that coincide or a DB0 whose next six
    // channel numbers are not free on the bus.
    bool Check(QWidget* parent) const;
    // Mode, the lines and Use flags of that mode.
    void Store();
    // SPP and its bus-order positions, the six optional lines cleared.
    void SppDefaults();
    int SelectedMode() const;
    bool ModeWasChanged() const { return m_modeChanged; }

    QComboBox* mode;
    struct Line {
        const LptLineRow* row;
        QComboBox* list;
        QCheckBox* use;    // optional lines
        QLabel* label;     // fixed lines
    };
    // Per group: DB0, DB7, then the fixed and optional lines.
    std::vector<Line> groups[3];
    QWidget* groupBoxes[3] = {};

private:
    void Fill(int group);
    void ShowGroup(int group, bool on);
    QComboBox* List(int group, int field) const;
    LptModule& m_module;
    QWidget* m_parent;
    bool m_dialog;
    bool m_modeChanged = false;
};

// ---------------------------------------------------------------- the sheet

class CSetupPage : public busui::CCheckedPage {
public:
    CSetupPage(LptModule& module, const QString& caption);
    void OnInitPage() override;
    bool OnCheck() override { return m_lines.Check(this); }
    void OnStore() override;
    void OnDefaults() override;
    LptLineControls& Lines() { return m_lines; }

private:
    LptModule& m_module;
    LptLineControls m_lines;
    busui::CColorButton* m_colours[11];
};

class CPackPage : public busui::CPacketListPage {
public:
    CPackPage(LptModule& module, const QString& caption);
};

class CLPTRuleCustizePage : public busui::CGroupFormatPage {
public:
    CLPTRuleCustizePage(LptModule& module, const QString& caption);
};

class CLPTSheet : public busui::CCheckedSetupSheet {
public:
    explicit CLPTSheet(LptModule& module, QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- the dialogs

// "Protocol Analyzer Format": eleven colours, five of them with a number base.
class CWizardFormatDlg : public busui::CColourBaseDialog {
public:
    explicit CWizardFormatDlg(LptModule& module, QWidget* parent = nullptr);
    void OnOk() override;
    void OnDefault() override;

private:
    LptModule& m_module;
};

class CSetupWizardDlg : public busui::CWizardDialog {
public:
    CSetupWizardDlg(LptModule& module, QWidget* parent = nullptr);
    LptLineControls& Lines() { return m_lines; }
    void OnNext() { Press(busui::kResultNext); }
    void OnBack() { Press(busui::kResultBack); }
    void SetDefaults() { m_lines.SppDefaults(); }
    void OnFormatSettings();
    // Runs the format dialog modally (tests replace it).
    std::function<void(CWizardFormatDlg&)> runFormat;

private:
    void Press(int code);
    LptModule& m_module;
    LptLineControls m_lines;
};

} // namespace lpt
