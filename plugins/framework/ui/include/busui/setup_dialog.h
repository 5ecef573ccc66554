// What the decoders' setup pages and dialogs share beyond the controls: the
// channel lists of a bus, the slot-52 dialog with its result code and button
// modes, and the data-format page with one row of number bases per kind.
#pragma once
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "busui/property_sheet.h"

class CBPOParamters;
class QButtonGroup;
class QComboBox;
class QPushButton;

namespace busui {

// ---------------------------------------------------------------- channel lists

// Fills list with the names of the bus's channels in bus order, each with its
// channel number as item data (nothing without a record).
void FillChannelList(QComboBox* list, const CBPOParamters* record);
// The same without signals, then selects the entry numbered selected, else the first.
void FillChannelList(QComboBox* list, const CBPOParamters* record, int64_t selected);
// The entry whose channel number is channel, or -1.
int FindChannel(const QComboBox* list, int64_t channel);
// The channel number of the selected entry; keep when nothing is selected.
int64_t SelectedChannel(const QComboBox* list, int64_t keep);

// ---------------------------------------------------------------- profile switch

// True when the module's own profile (application appName) holds 1 under
// "WARNING"/key: the switch that silences a module's idling-time warning. Read only.
bool WarningSilenced(const std::string& appName, const std::string& key);

// ---------------------------------------------------------------- setup dialog

// The modal dialog a decoder's RunSetupWizard runs. Its result is the code of
// the press that closed it (Back 0, Next 1, OK 3); Cancel, Escape and the close
// box give 2, also after a press whose checks refused to close.
class CWizardDialog : public QDialog {
    Q_OBJECT
public:
    explicit CWizardDialog(QWidget* parent = nullptr);
    int Result() const { return m_result; }
    // A push button by its id (object name), or null.
    QPushButton* Button(int id) const;
    // Adds a push button with id at (x, y), 90 x 26, clicked running press.
    QPushButton* AddButton(int id, const QString& text, int x, int y, std::function<void()> press);
    // Mode 0 (a step of the host's sequence): OK hidden, Back and Next shown.
    // Any other mode: Back and Next hidden, OK, Cancel and Default moved to
    // the row at 293, 393, 493 and y.
    void ApplyMode(int mode, int ok, int cancel, int defaults, int back, int next, int y);
    // F1 runs the handler (the module's second help file).
    void SetHelpHandler(std::function<void()> help) { m_help = std::move(help); }
    // The caption gets a help command as well: clicking it (or the What's
    // This mode) runs the help handler.
    void ShowCaptionHelp();

    // Closes with code: the press was accepted.
    void Finish(int code);
    void reject() override;

protected:
    // Sets the code without closing (a dialog whose press sets it before its checks).
    void SetResult(int code) { m_result = code; }
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int m_result = 2;
    std::function<void()> m_help;
    bool m_captionHelp = false;
};

// ---------------------------------------------------------------- data format rows

// One row of the data-format page: its label and four radio buttons (binary,
// decimal, hexadecimal, ASCII) with their ids, and the module's base of it.
struct KindFormatRow {
    QString label;
    int labelId;
    int radioIds[4];
    std::function<int()> base;
    std::function<void(int base)> store;
};

// The data-format page of a decoder with several kinds of words: "Activate"
// and a row of number bases per kind, the rows enabled only while "Activate"
// is checked. A base outside 0..3 shows as hexadecimal.
class CDataFormatRowsPage : public CSetupPage {
    Q_OBJECT
public:
    CDataFormatRowsPage(const QString& caption, int activateId, std::function<bool()> active,
                        std::function<void(bool)> storeActive, std::vector<KindFormatRow> rows);
    void OnInitPage() override;
    bool OnApply() override;
    // "Activate" clear, every row hexadecimal and disabled.
    void OnDefaults() override;
    // Locked: "Activate" and the rows disabled and every row hexadecimal;
    // unlocked: "Activate" enabled and the rows following it.
    void SetLocked(bool locked);

private:
    void Enable();
    std::function<bool()> m_active;
    std::function<void(bool)> m_storeActive;
    std::vector<KindFormatRow> m_rows;
    QCheckBox* m_activate;
    std::vector<QLabel*> m_labels;
    std::vector<QButtonGroup*> m_groups;
    bool m_locked = false;
};

} // namespace busui
