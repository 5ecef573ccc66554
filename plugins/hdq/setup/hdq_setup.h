// HDQ's setup windows: the setup sheet (slot 15) with its configuration,
// packet and data-format pages, the setup dialog (slot 52) and the format
// dialog behind its "Settings...". The page and the dialog share the channel
// list, the eighteen time edits, the response box and the timing check.
#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "busui/property_sheet.h"
#include "busui/setup_kit.h"
#include "busui/setup_shared.h"
#include "hdq_module.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace hdq {

void InstallHdqSetup();
// The slots' windows, modal; without a widget application both give 2.
int32_t RunHdqSetupSheet(HdqModule& module);
int32_t RunHdqSetupDialog(HdqModule& module, int32_t mode);
// "Velmora.chm" in the program's folder, the HDQ analysis page for language 3.
std::string HdqHelpPath(const HdqModule& module);
// The setup dialog's template by the host's language: 6008 Traditional (2),
// 6009 English (3), the Simplified 6007 for 1 and any other value.
int HdqSetupDialogTemplate(int language);

// A time edit: digits and backspace, at most seven characters.
class CHdqDigitEdit : public busui::CDigitEdit {
public:
    explicit CHdqDigitEdit(QWidget* parent = nullptr);
};

// One of the thirty ordered timing checks: which edit a failure names, the
// message and the text put back.
struct HdqCheckFailure {
    int field;  // BreakMin .. DeviceBitMax
    int message;
    const char* text;
};
// The first check the eighteen values (BreakMin .. DeviceBitMax order) fail,
// with response the state of the response box; nullptr when all pass.
const HdqCheckFailure* FirstFailingHdqCheck(const int64_t values[18], bool response);

// The channel list, the nine "from" / "to" edit pairs and the response box.
struct HdqTimeControls {
    // ids: channel list, response box, then the eighteen edits in field order.
    static constexpr int kIdCount = 20;

    QComboBox* channel = nullptr;
    QCheckBox* response = nullptr;
    CHdqDigitEdit* edit[18] = {};

    // Builds the controls into Rows(): a row per range (label, from, "to", to).
    void Create(QWidget* parent, const int ids[kIdCount], const int labelIds[9], const int toIds[9], int language);
    QWidget* Rows() const { return m_rows; }
    void Load(const HdqModule& module, bool responseChecked);
    // First channel, the default times, response checked (colours are the caller's).
    void Defaults();
    // The response edits follow the box.
    void EnableResponse();
    // The values as read (an empty edit reads 0).
    void Read(int64_t values[18]) const;
    // ValidateHdqTimes on these controls: the first failing check shows its
    // message, puts back its text selected and focused, and refuses. Stores
    // nothing; the caller stores on success.
    bool Validate(const HdqModule& module, QWidget* parent) const;
    // Channel and response box, then (times) the eighteen values.
    void StoreChannelAndResponse(HdqModule& module) const;
    void StoreTimes(HdqModule& module) const;

private:
    QWidget* m_rows = nullptr;
};

// ---------------------------------------------------------------- the sheet

class CHdqSetupPage1 : public busui::CSetupPage {
public:
    CHdqSetupPage1(HdqModule& module, const QString& caption);
    void OnInitPage() override;
    // ValidateHdqTimes; only when it passes, the colours, channel, response and times.
    bool OnApply() override;
    void OnDefaults() override;
    HdqTimeControls& Controls() { return m_c; }
    busui::CColorButton* Colour(int i) const { return m_colour[i]; }

private:
    HdqModule& m_module;
    HdqTimeControls m_c;
    busui::CColorButton* m_colour[6] = {};
};

// The packet page: seven entries of the packet list.
class CPacketItemPage : public busui::CPacketListPage {
public:
    CPacketItemPage(HdqModule& module, const QString& caption);
};

// The data-format page: "Activate", "Address:" and "Data:".
class DataFormat : public busui::CGroupFormatPage {
public:
    DataFormat(HdqModule& module, const QString& caption);
};

class CHdqSetupSheet : public busui::CSetupSheet {
public:
    explicit CHdqSetupSheet(HdqModule& module, QWidget* parent = nullptr);
};

// ---------------------------------------------------------------- the dialogs

// "Protocol Analyzer Format ": six colours and the bases of Address and Data with their override flags.
class CHdqFormatDialog : public busui::CColourBaseDialog {
public:
    explicit CHdqFormatDialog(HdqModule& module, QWidget* parent = nullptr);
    void OnOk() override;
    void OnDefault() override;

private:
    HdqModule& m_module;
};

class CHdqSetupDialog : public busui::CWizardDialog {
public:
    CHdqSetupDialog(HdqModule& module, int mode, QWidget* parent = nullptr);
    HdqTimeControls& Controls() { return m_c; }

    void OnBack();
    void OnNext() { Press(busui::kResultNext); }
    void OnOk() { Press(busui::kResultOk); }
    void OnCancel();
    void OnDefault();
    void OnSettings();
    // Escape and the close box keep the code of the last press.
    void reject() override;
    // Runs the format dialog modally (tests replace it).
    std::function<void(CHdqFormatDialog&)> runFormat;

private:
    void Press(int code);
    HdqModule& m_module;
    HdqTimeControls m_c;
    int m_code = busui::kResultCancel;
};

} // namespace hdq
