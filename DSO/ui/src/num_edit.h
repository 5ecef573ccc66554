// Edit fields of the stack-parameter pages that refuse characters which cannot
// belong to the number. Only typed characters are filtered: text set by the
// program or pasted from the context menu passes as it is, and no mode looks at
// where a character stands. Checking the value itself is the page's business.
// A typed decimal mark means what it was typed for, whatever the keyboard: ","
// goes in as "." where the field takes a point (the field shows "."), and a
// field of whole numbers refuses "," and "." with its own message (the page
// gives it; without one the number-only balloon at the field), never taking
// "12,5" as 125. A field that takes every character
// takes these as they are.
#pragma once

#include <QLineEdit>

#include <functional>

class QKeyEvent;

// The character a key press types, as the field sees it: the typed text's
// character, 8 for backspace, 1..26 for Ctrl+A..Ctrl+Z; 0 when the key types
// nothing (arrows, Delete, Home, ...) and -1 for the keys the dialog takes
// (Return, Enter, Escape), which pass to the field's default handling.
int NumEditTypedChar(const QKeyEvent& event);

// What a field of whole numbers does when a decimal mark is typed (the number-only balloon
// without one).
using DecimalMarkRefusal = std::function<void()>;

class CNumEdit : public QLineEdit {
public:
    explicit CNumEdit(QWidget* parent = nullptr);

    void SetMode(int mode) { m_nMode = mode; }
    int Mode() const { return m_nMode; }
    void SetDecimalMarkRefusal(DecimalMarkRefusal refuse) { m_refuse = std::move(refuse); }

    // Whether a field in this mode takes the typed character.
    static bool Accepts(int mode, int ch);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_nMode = 0;
    DecimalMarkRefusal m_refuse;
};

// A plain field of a decimal number (an editable list's too) takes a typed "," as "."; what
// its page reads and shows is then the number typed.
void TakeCommaAsPoint(QLineEdit* edit);
// A plain field of a whole number refuses a typed "," or "." (nothing is inserted) with its
// page's refusal: "12,5" never runs together as 125.
void RefuseDecimalMarkKeys(QLineEdit* edit, DecimalMarkRefusal refuse);

// The same field with its own table of modes (the BK Precision page uses it).
class CNumEditEx : public QLineEdit {
public:
    explicit CNumEditEx(QWidget* parent = nullptr);

    void SetMode(int mode) { m_nMode = mode; }
    int Mode() const { return m_nMode; }
    void SetDecimalMarkRefusal(DecimalMarkRefusal refuse) { m_refuse = std::move(refuse); }

    static bool Accepts(int mode, int ch);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_nMode = 0;
    DecimalMarkRefusal m_refuse;
};
