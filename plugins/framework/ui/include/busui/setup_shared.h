// What the serial decoders' setup sheets and dialogs build alike: the host's
// language and texts, the channel list, the number-base lists, the packet
// page over a module's PacketPage, the data-format page with one radio row
// per field group, the colour-and-base dialog and the wizard button sets.
#pragma once
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "busmodule/module_base.h"
#include "busui/property_sheet.h"
#include "busui/setup_dialog.h"
#include "busui/setup_kit.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QRadioButton;

namespace busui {

// ---------------------------------------------------------------- the module's texts

// The attached record's language word (0 without a record).
int HostLanguage(const BusModule& module);
// The module's string id in the host language.
QString ModuleText(const BusModule& module, int id);
// A warning box with the module's string id, captioned with the module's name.
void WarnById(QWidget* parent, const BusModule& module, int id);
// Whether a widget application runs (the slots answer "cancelled" without one).
bool HaveWidgetApplication();
// The window a setup slot opens its sheet or wizard over: the active one.
QWidget* SetupParent();

// The bodies of the installed setup slots. Without a widget application the
// sheet answers kIdCancel and the wizard kResultCancel; otherwise the sheet
// answers its exec code and the wizard its Result().
template <class Sheet, class Module>
int32_t RunSetupSheet(Module& module)
{
    if (!HaveWidgetApplication())
        return kIdCancel;
    Sheet sheet(module, SetupParent());
    return sheet.exec();
}

template <class Wizard, class Module>
int32_t RunSetupWizard(Module& module, int32_t mode)
{
    if (!HaveWidgetApplication())
        return kResultCancel;
    Wizard dialog(module, mode, SetupParent());
    dialog.exec();
    return dialog.Result();
}

// The wizard's Settings button: a test's run hook shows the format dialog
// where one is set, otherwise the dialog runs modal.
template <class Dialog>
void RunFormatDialog(const std::function<void(Dialog&)>& run, Dialog& dialog)
{
    if (run)
        run(dialog);
    else
        dialog.exec();
}
// The module's own help file: the folder of the library holding address,
// the language part and file (HelpFilePath).
std::string ModuleHelpPath(const void* address, int language, const std::string& file);

// Gives a control its id as object name.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

// Digits and backspace; after each key a value outside min..max (an empty
// text counts as 0) shows the module's message and puts back the reset text.
class CRangeDigitsEdit : public CKeyFilterEdit {
public:
    CRangeDigitsEdit(const BusModule& module, int64_t min, int64_t max, int messageId, const char* resetText);

protected:
    bool AllowChar(QChar c) const override;
    void CheckText() override;
    void DecimalMarkRefused() override;  // the module's message, the reset text put back

private:
    const BusModule& m_module;
    int64_t m_min, m_max;
    int m_messageId;
    const char* m_reset;
};

// ---------------------------------------------------------------- lists

// FillChannelList, FindChannel and SelectedChannel come from setup_dialog.h.
// Selects index, or item 0 when index lies outside the list.
void SelectIndex(QComboBox* list, int64_t index);

// The number-base lists of the setup and format dialogs: "Binary",
// "Decimal", "Hexadecimal", "ASCII" (bases 0..3) and "Default" (4).
inline constexpr int kBaseDefault = 4;
void FillBaseList(QComboBox* list, int language);
// A row without a base of its own: one item "Default", disabled.
void FixBaseList(QComboBox* list, int language);

// Puts block back as it was now when window ends with code cancelled (its
// Cancel, Escape or close box), so that whatever a refused OK stored before
// it stopped does not outlive the Cancel.
void RestoreOnCancel(QDialog* window, uint8_t* block, size_t size, int cancelled);

// ---------------------------------------------------------------- wizard buttons

// The button sets of a setup dialog run as a step (mode 0) or alone (mode 1):
// mode 0 shows the step set and hides the single set, mode 1 the other way
// round; any other mode leaves every button as it was built.
void ShowWizardButtons(int mode, std::initializer_list<QWidget*> stepSet, std::initializer_list<QWidget*> singleSet);
// Runs action each time w takes the focus.
void WhenFocused(QWidget* w, std::function<void()> action);
// A push button with its id and text that is no default button.
QPushButton* DialogButton(QWidget* parent, const QString& text, int id);

// ---------------------------------------------------------------- packet page

// One row of a packet page: the PacketPage entry it edits, its check box and
// colour button, and the colour Default puts back. A hidden row is built but
// not shown (it still applies).
struct PacketRow {
    int entry;
    const char* text;
    int checkId;
    int colourId;
    uint32_t defaultColour;
    bool hidden = false;
};

// The packet page: "Item" and "Color" over one check box and colour button
// per row; OK stores the colours, then the shown flags; Default checks every
// box and puts back the default colours.
class CPacketListPage : public CSetupPage {
public:
    // columns: the rows fill that many "Item"/"Color" column pairs, top to bottom.
    CPacketListPage(const QString& caption, PacketPage& page, std::span<const PacketRow> rows, int columns = 1);
    void OnInitPage() override;
    bool OnApply() override;
    void OnDefaults() override;
    // The widget holding the rows (a page may put it into a scrolling child).
    QWidget* Rows() const { return m_rows; }
    int RowCount() const { return static_cast<int>(m_shown.size()); }
    QCheckBox* Shown(int i) const { return m_shown.at(static_cast<size_t>(i)); }
    CColorButton* Colour(int i) const { return m_colour.at(static_cast<size_t>(i)); }

private:
    PacketPage& m_page;
    std::vector<PacketRow> m_table;
    QWidget* m_rows;
    std::vector<QCheckBox*> m_shown;
    std::vector<CColorButton*> m_colour;
};

// ---------------------------------------------------------------- data-format page

// One field group of a data-format page: its label and four radio buttons
// ("Binary", "Decimal", "Hexadecimal", "ASCII") and the base Default selects.
struct FormatRow {
    const char* label;
    int labelId;
    int radioIds[4];
    int defaultBase = 2;
};
// The module's side of the page: "Activate", each group's stored base, and
// the store of OK (the bases in row order).
struct GroupFormatBinding {
    std::function<bool()> active;
    std::function<int(int row)> base;
    std::function<void(bool active, const std::vector<int>& bases)> store;
};

// The binding of a page whose "Activate" is the module's field active and
// whose groups' bases are fields, in row order.
template <class Module>
GroupFormatBinding FieldFormatBinding(Module& m, int active, std::span<const int> fields)
{
    std::vector<int> f(fields.begin(), fields.end());
    return {[&m, active] { return m.Setting(active) != 0; },
            [&m, f](int row) { return static_cast<int>(m.Setting(f[static_cast<size_t>(row)])); },
            [&m, active, f](bool on, const std::vector<int>& bases) {
                m.SetSetting(active, on ? 1 : 0);
                for (size_t i = 0; i < f.size(); ++i)
                    m.SetSetting(f[i], bases[i]);
            }};
}

// "Activate" and one radio row per group, enabled only while "Activate" is
// checked. The page keeps the bases it loaded (a stored base outside 0..3
// shows "Hexadecimal" and stays until a radio is clicked); OK stores them.
class CGroupFormatPage : public CSetupPage {
public:
    CGroupFormatPage(const QString& caption, int activateId, std::span<const FormatRow> rows, GroupFormatBinding binding);
    void OnInitPage() override;
    bool OnApply() override;
    // "Activate" clear, every group at its default base, the rows disabled.
    void OnDefaults() override;
    QCheckBox* Activate() const { return m_activate; }
    QRadioButton* Radio(int row, int base) const { return m_radio.at(static_cast<size_t>(row) * 4 + base); }

private:
    void Show();
    void Enable();
    std::vector<FormatRow> m_table;
    GroupFormatBinding m_binding;
    QCheckBox* m_activate;
    std::vector<QLabel*> m_labels;
    std::vector<QRadioButton*> m_radio;
    std::vector<int> m_bases;
};

// ---------------------------------------------------------------- colour and base dialog

// One row of a colour dialog: its text, colour button and, where the row has
// one, its number-base list (active: the five bases, else the fixed "Default").
struct ColourRow {
    const char* text;
    int colourId;
    int baseId = 0;
    bool baseActive = false;
};

// A dialog of colour buttons, each row with an optional number-base list,
// and "OK", "Cancel" and "Default" (by their ids). The module's dialog loads
// the rows, stores them on OK and resets them on Default.
class CColourBaseDialog : public QDialog {
public:
    CColourBaseDialog(const QString& caption, std::span<const ColourRow> rows, int language, int okId,
                      int cancelId, int defaultId, QWidget* parent = nullptr, int columns = 1);
    CColorButton* Colour(int row) const { return m_colour.at(static_cast<size_t>(row)); }
    // The row's base list (nullptr without one).
    QComboBox* Base(int row) const { return m_base.at(static_cast<size_t>(row)); }
    QPushButton* Button(int id) const;

    virtual void OnOk() { accept(); }
    virtual void OnDefault() {}

protected:
    QGridLayout* Grid() const { return m_grid; }

private:
    QGridLayout* m_grid;
    std::vector<CColorButton*> m_colour;
    std::vector<QComboBox*> m_base;
};

} // namespace busui
