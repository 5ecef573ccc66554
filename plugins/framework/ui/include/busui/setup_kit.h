// The plug-ins' setup kit: the controls, message boxes, dialog texts and the
// help opener that every decoder's setup sheet and dialogs share.
#pragma once
#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>



namespace busui {

// ---------------------------------------------------------------- colours

// A COLORREF (0x00BBGGRR) as a Qt colour and back.
QColor FromColorRef(uint32_t ref);
uint32_t ToColorRef(const QColor& colour);

// ---------------------------------------------------------------- messages

// What a setup message box shows: the module's name as caption, a warning icon.
struct SetupMessage {
    std::string caption;
    std::string text;
};
// Replaces the real box (tests record the messages), and while it is set also takes the
// program's own boxes (plat::MessageBox, its help's) answered by their default button; empty:
// the real boxes again.
using SetupMessageHandler = std::function<void(const SetupMessage&)>;
SetupMessageHandler SetSetupMessageHandler(SetupMessageHandler handler);
// Shows a warning box captioned with the module's name (modal over parent).
void ShowSetupMessage(QWidget* parent, const std::string& moduleName, const std::string& text);

// ---------------------------------------------------------------- dialog texts

// A control's text by the host's language word: 1 Simplified, 2 Traditional,
// any other value English; an empty translation falls back to English.
struct DialogText {
    const char* english;
    const char* simplified = nullptr;
    const char* traditional = nullptr;
    QString In(int language) const;
};

// A time in seconds as the setup edits show it: "s", "ms", "us" or "ns" by
// its size, "%0.3f" in that unit with the padding zeros trimmed ("5ns",
// "327.675us"). Printed in the C numeric locale.
QString FormatTimeText(double seconds);

// Result codes of the setup dialogs.
inline constexpr int kResultBack = 0, kResultNext = 1, kResultCancel = 2, kResultOk = 3;

// Moves OK, Cancel and Default to the row at x, x + 100, x + 200 (x 293 and
// y 380 unless the dialog names others) of the dialog's client area (a button
// may be null).
void MoveButtonRow(QWidget* ok, QWidget* cancel, QWidget* defaults, int y = 380, int x = 293);

// ---------------------------------------------------------------- help

// The folder of the loaded library that holds address (dladdr); empty when unknown.
std::string ModuleFolder(const void* address);
// The folders that ModuleFolder and ProgramFolder (setup_checks.h) answer instead of the loaded
// library's and the program's, for tests that open the staged help; empty: their own again.
void SetHelpFolders(const std::string& programFolder, const std::string& moduleFolder);
// The program folder SetHelpFolders gave; empty when none.
const std::string& HelpProgramFolderSet();
// The path a module builds for its help file: folder + the language part
// ("//Help/Si//" 1, "//Help/Tr//" 2, "//Help//Eng//" 0, "//Help/Eng//" any other)
// + file, and "::" + topic when a topic is given.
std::string HelpFilePath(const std::string& folder, int language, const std::string& file,
                         const std::string& topic = {});
// The page that path opens: <folder>/help/<Eng|Si|Tr>/<file stem>/<topic>, or
// index.htm of that folder where no topic is named.
std::string HelpPagePath(const std::string& path);
// Replaces the browser (tests record the pages), the program's own (plat::SetHelpBrowser); empty:
// the desktop's browser again. The opener answers false when it could not show the page.
using HelpOpener = std::function<bool(const std::string& page)>;
HelpOpener SetHelpOpener(HelpOpener opener);
// A recorder that returns nothing counts as an opener that showed the page.
template <class F>
    requires std::is_void_v<std::invoke_result_t<F&, const std::string&>>
HelpOpener SetHelpOpener(F recorder)
{
    return SetHelpOpener(HelpOpener([recorder = std::move(recorder)](const std::string& page) mutable {
        recorder(page);
        return true;
    }));
}
// Opens the page of path (a Chinese page missing: the English one, "%20" read as a space) through
// the program's help opener (plat::OpenHelpFile): a missing page, or no program to show it, gives
// the program's message box naming it. True when opened. The window and module name are not used.
bool OpenHelp(QWidget* parent, const std::string& moduleName, const std::string& path);
// Gives a window the help of a setup dialog: F1 (pressed anywhere in it) and
// the caption's help command (the What's This mode) run help.
void InstallDialogHelp(QWidget* window, std::function<void()> help);

// ---------------------------------------------------------------- colour button

// Runs the colour dialog: in the current colour and the 16 custom colours,
// out the chosen colour; false when cancelled. Tests replace it.
using ColorDialogRunner = std::function<bool(QWidget* parent, QColor initial, QColor custom[16], QColor* chosen)>;
ColorDialogRunner SetColorDialogRunner(ColorDialogRunner runner);

// Owner-drawn colour button: a swatch over the left three quarters, a grey part
// with "..." on the right, a raised or pressed border, a grey cross hatch when
// disabled. A click opens the colour dialog with white custom colours (the first
// one the current colour when it is not a basic colour).
class CColorButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr);
    bool SetColor(uint32_t colour);
    uint32_t GetColor() const { return m_colour; }
    void Redraw() { update(); }
    bool IsPressed() const { return m_pressed; }
    QSize sizeHint() const override { return {64, 22}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void ChooseColour();

private:
    uint32_t m_colour = 0xFF8000;
    bool m_pressed = false;
};

// The light-yellow tip window of the tip boxes (black text, 0x00DCF5F5).
class TipWindow {
public:
    ~TipWindow();
    void Show(const QString& text, const QPoint& globalPos);
    void Hide();
    bool IsShown() const;
    QLabel* Label() const { return m_label; }

private:
    QPointer<QLabel> m_label;
};

// List box that shows the full text of a cut item as a tip; an 80 ms timer
// hides it when the cursor leaves or the list is hidden.
class CXTipListBox : public QListView {
    Q_OBJECT
public:
    explicit CXTipListBox(QWidget* parent = nullptr);
    // Shows the tip for the item under pos (viewport coordinates) when it is cut.
    void HoverAt(const QPoint& pos);
    TipWindow& Tip() { return m_tip; }

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void CheckLeave();
    TipWindow m_tip;
    QTimer m_timer;
};

// Combo box with the same tip for its current item (the area without the
// drop-down button) and a CXTipListBox as its drop-down list.
class CXTipComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CXTipComboBox(QWidget* parent = nullptr);
    // Shows the tip when pos (widget coordinates) lies in the text area and the text is cut.
    void HoverAt(const QPoint& pos);
    TipWindow& Tip() { return m_tip; }
    CXTipListBox* List() const { return m_list; }
    // The width the current text may use.
    int VisibleTextWidth() const;

protected:
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void CheckLeave();
    TipWindow m_tip;
    QTimer m_timer;
    CXTipListBox* m_list;
};

// ---------------------------------------------------------------- edits

// An edit that lets through only its allowed keys and checks its text after
// each one; the right button is swallowed; cut, copy and paste can be refused.
class CKeyFilterEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CKeyFilterEdit(QWidget* parent = nullptr);
    // The clipboard keys the edit takes; a refused paste key does nothing.
    void SetClipboardAllowed(bool cut, bool copy, bool paste);
    // Text that arrives other than by a key (paste, drop, the menu's Paste)
    // goes through the edit as typed characters, one after the other, from
    // the caret: a character is refused where its key would be, and the
    // rest is dropped once a check has put its text back.
    void TypeText(const QString& text);
    // The edit's standard context menu whose Paste types the clipboard's text
    // (for an edit that keeps its menu); the caller owns it.
    QMenu* CreateTypingContextMenu();
    // A name edit: refuses a character that would not fit the edit's width.
    void SetHoldToWidth(bool on) { m_holdToWidth = on; }

protected:
    // Whether a typed character (0x08 backspace) reaches the control.
    virtual bool AllowChar(QChar c) const;
    // Runs after each key that reached the control.
    virtual void CheckText() {}
    // Runs when a name edit refused a character that would not fit its width.
    virtual void WidthFull() {}
    // Runs when an edit of whole numbers refused a typed "," or "." (an edit that takes "."
    // takes a typed "," as "."): the number-only balloon at the edit, or the edit's range
    // message where it has one.
    virtual void DecimalMarkRefused();
    // Shows the message, puts back the text, takes the focus and selects it all.
    void Refuse(const std::string& message, const QString& resetText);
    std::string moduleName_;

    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // Shows CreateTypingContextMenu at the event's place.
    void ShowTypingContextMenu(QContextMenuEvent* e);
    void dropEvent(QDropEvent* e) override;

public:
    void SetModuleName(const std::string& name) { moduleName_ = name; }

private:
    bool m_cut = true, m_copy = true, m_paste = true, m_holdToWidth = false;
    bool m_putBack = false; // a check put its text back during TypeText
};

// A plain field of a whole number: a typed "," or "." is refused with the number-only balloon
// at the field (never read as 125 for "12,5").
void TakeWholeNumber(QWidget* field);
// A plain field of a decimal number (a time with its unit): a typed "," goes in as ".".
void TakeDecimalNumber(QWidget* field);

// Digits and backspace only, no leading zero: the default edit of a CNumericComboBox.
class CDigitsOnlyEdit : public CKeyFilterEdit {
    Q_OBJECT
public:
    using CKeyFilterEdit::CKeyFilterEdit;
    void SetLeadingZeroAllowed(bool on) { m_leadingZero = on; }

protected:
    bool AllowChar(QChar c) const override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_leadingZero = false;
};

// The edit field of a numeric combo box: digits and backspace, no leading zero.
using CNumericComboEdit = CDigitsOnlyEdit;

// Digits and backspace only, a 0 anywhere, no range check.
class CDigitEdit : public CKeyFilterEdit {
    Q_OBJECT
public:
    using CKeyFilterEdit::CKeyFilterEdit;

protected:
    bool AllowChar(QChar c) const override;
};

// Digits and backspace only; after each of them a value not above 0 or above
// the limit shows the module's range message (read when it is shown, in the
// module's language), puts back the default text, takes the focus and selects
// the whole text.
class CModuleBaudRateEdit : public CKeyFilterEdit {
    Q_OBJECT
public:
    CModuleBaudRateEdit(int64_t limit, const QString& defaultText, std::function<std::string()> message,
                        QWidget* parent = nullptr);
    int64_t Limit() const { return m_limit; }
    const QString& DefaultText() const { return m_default; }
    // The value of a text as the check reads it: its leading digits (at most
    // 1024 characters), 0 without any; beyond the int64 range it stays at the top.
    static int64_t ValueOf(const QString& text);

protected:
    bool AllowChar(QChar c) const override;
    void CheckText() override;
    void DecimalMarkRefused() override;  // the range message, the default text put back

private:
    int64_t m_limit;
    QString m_default;
    std::function<std::string()> m_message;
};

// Editable combo box whose edit field is an edit of the kit (CDigitsOnlyEdit
// unless the module names another).
class CNumericComboBox : public CXTipComboBox {
    Q_OBJECT
public:
    explicit CNumericComboBox(QWidget* parent = nullptr, CKeyFilterEdit* edit = nullptr);
    CKeyFilterEdit* Edit() const { return m_edit; }
    // On: a right-button press on the box is swallowed (its edit swallows its own).
    void SetRightButtonSwallowed(bool on) { m_swallowRight = on; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    CKeyFilterEdit* m_edit;
    bool m_swallowRight = false;
};

// ---------------------------------------------------------------- bitmap static

// Shows an illustration image with one colour left out (what lies below shows
// through there), drawn scaled from the top-left corner; the control has the
// image's own size, so a scale above 1 shows the image's top-left part. The
// background is filled with the button face after each change of image.
class CBitmapStatic : public QWidget {
    Q_OBJECT
public:
    explicit CBitmapStatic(QWidget* parent = nullptr);
    // Takes the image, the transparent colour and the scales; the control
    // takes the image's width and height (same top-left corner).
    void SetBitmap(const QImage& image, uint32_t transparent, double scaleX, double scaleY);
    // Another image with the size, colour and scales already set; the old
    // picture is erased first.
    void ChangeBitmap(const QImage& image);
    bool HasBitmap() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage m_image;     // with the transparent colour as alpha 0
    uint32_t m_transparent = 0xFFFFFF;
    double m_sx = 1.0, m_sy = 1.0;
    bool m_fillPending = false;
    QImage m_canvas;    // what was painted so far
};

// A simple banner image of our own: a frame, a line drawing and a caption.
QImage BannerImage(int width, int height, const QString& caption);

}  // namespace busui
