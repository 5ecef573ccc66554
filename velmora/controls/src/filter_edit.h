// Input fields that pass on only the characters they accept: the base that
// looks at each typed character, and the plain character filters.
#pragma once
#include <QLineEdit>
#include <QMenu>

#include <functional>
#include <string>

#include "platform/number_typing.h"

namespace velmora {

// '0'..'9' only (no other script's digits).
inline bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// A decimal mark as any keyboard types it ("," on a German one), which a field of whole
// numbers refuses.
inline bool IsDecimalMark(QChar c) { return plat::MarkOfTyped(plat::NumberKind::Whole, c) == plat::TypedMark::Refused; }

// Places the cursor where dropped text goes in an edit (a move within it leaves its place
// first); false when the drop is refused. The caller then types the text in.
bool PlaceTextDrop(QLineEdit& edit, QDropEvent* e);

// A line edit that sees every typed character before the edit does. Keys that type
// no character (arrows, Home, Delete, select-all) go to the edit unchanged; backspace counts as
// the character 8 and Ctrl with a letter as its control character (so Ctrl+C, V and X
// are characters that a filter may swallow).
class CFilterEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFilterEdit(QWidget* parent = nullptr);
    // Whether the right button is swallowed (no context menu, no selection change).
    void SetRightButtonIgnored(bool on);
    bool IsRightButtonIgnored() const { return m_ignoreRight; }
    // The character a key event types, 0 when it types none.
    static QChar TypedChar(const QKeyEvent* e);
    // Text that arrives other than by its keys (a drop, the clipboard's text once
    // the paste key has passed the filter) goes through the filter as typed
    // characters, one after the other, from the caret; the rest is dropped once
    // a check has put a fixed text back.
    void TypeText(const QString& text);
    // The standard context menu whose Paste acts as the paste key (Ctrl+V) typed
    // into the field; the caller owns it.
    QMenu* CreateTypingContextMenu();
    // The range message a whole-number field shows when a decimal mark is typed into it (read
    // when it is shown); the text stays as it was, selected. Empty: the number-only balloon.
    void SetDecimalMarkMessage(std::function<std::string()> message) { m_markMessage = std::move(message); }

protected:
    // Handles one typed character; the default lets the edit process it.
    virtual void OnChar(QChar c, QKeyEvent* e);
    // Lets the edit process the key now (the paste key types the clipboard's text).
    void PassOn(QKeyEvent* e);
    // Puts a fixed text back, selects it all and, when asked, takes the focus.
    void PutBack(const QString& text, bool takeFocus);
    // A field of whole numbers that refused a typed "," or ".": it inserts nothing and shows
    // its range message (SetDecimalMarkMessage), else the number-only balloon at the field, so
    // "12,5" never runs together unnoticed; the rest of a dropped or pasted text is dropped.
    // A field with a check of its own may refuse it as that check does.
    virtual void DecimalMarkRefused();

    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    bool m_ignoreRight = false;
    bool m_putBack = false;  // a check put its text back during TypeText
    std::function<std::string()> m_markMessage;
};

// A field that passes on a fixed set of characters and, optionally, holds a length limit.
class CCharSetEdit : public CFilterEdit {
    Q_OBJECT
public:
    CCharSetEdit(QString accepted, bool rightIgnored, int maxLength, QWidget* parent);
    // Whether the character would be passed on.
    bool Accepts(QChar c) const;

protected:
    void OnChar(QChar c, QKeyEvent* e) override;

private:
    QString m_accepted;  // characters passed on besides backspace; empty: all but m_refused
    QString m_refused;
    bool m_wholeNumber = false;  // m_accepted is digits only

protected:
    void SetRefused(QString refused) { m_refused = std::move(refused); }
};

// A file name: every character but \ / : * ? " < > |.
class CFileNameEdit : public CCharSetEdit {
    Q_OBJECT
public:
    explicit CFileNameEdit(QWidget* parent = nullptr);
};

// Digits, letters, '+' and '-' (bar keys, search values); right button ignored.
class CAlnumEdit : public CCharSetEdit {
    Q_OBJECT
public:
    explicit CAlnumEdit(QWidget* parent = nullptr);
};

// A time with its unit letters ("10.5us"), at most 14 characters.
class CTimeValueEdit : public CCharSetEdit {
    Q_OBJECT
public:
    explicit CTimeValueEdit(QWidget* parent = nullptr);
};

// Digits only, at most 9; right button ignored; a typed decimal mark shows the number-only balloon.
class CDigitsEdit : public CCharSetEdit {
    Q_OBJECT
public:
    explicit CDigitsEdit(QWidget* parent = nullptr);
};

// The owner of a bus-width field: how it shows the width (2 a sample count).
class IBusWidthOwner {
public:
    virtual ~IBusWidthOwner() = default;
    virtual int GetDisplayMode() const = 0;
};

// The bus width of the width filter: digits only while the owner shows a sample
// count (a decimal mark refused with the number-only balloon), every character while it
// shows a time (a typed "," is its decimal point). The mode is read at the first character.
class CBusWidthEdit : public CFilterEdit {
    Q_OBJECT
public:
    explicit CBusWidthEdit(QWidget* parent = nullptr);
    void SetOwner(IBusWidthOwner* owner) { m_owner = owner; }

protected:
    void OnChar(QChar c, QKeyEvent* e) override;

private:
    IBusWidthOwner* m_owner = nullptr;
    bool m_modeRead = false;
    int m_mode = 0;
};

}  // namespace velmora
