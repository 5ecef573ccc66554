// Edit fields of the stack-parameter pages that refuse characters which cannot
// belong to the number. Only typed characters are filtered: text set by the
// program or pasted from the context menu passes as it is, and no mode looks at
// where a character stands. Checking the value itself is the page's business.
#pragma once

#include <QLineEdit>

class QKeyEvent;

// The character a key press types, as the field sees it: the typed text's
// character, 8 for backspace, 1..26 for Ctrl+A..Ctrl+Z; 0 when the key types
// nothing (arrows, Delete, Home, ...) and -1 for the keys the dialog takes
// (Return, Enter, Escape), which pass to the field's default handling.
int NumEditTypedChar(const QKeyEvent& event);

class CNumEdit : public QLineEdit {
public:
    explicit CNumEdit(QWidget* parent = nullptr);

    void SetMode(int mode) { m_nMode = mode; }
    int Mode() const { return m_nMode; }

    // Whether a field in this mode takes the typed character.
    static bool Accepts(int mode, int ch);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_nMode = 0;
};

// The same field with its own table of modes (the BK Precision page uses it).
class CNumEditEx : public QLineEdit {
public:
    explicit CNumEditEx(QWidget* parent = nullptr);

    void SetMode(int mode) { m_nMode = mode; }
    int Mode() const { return m_nMode; }

    static bool Accepts(int mode, int ch);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_nMode = 0;
};
