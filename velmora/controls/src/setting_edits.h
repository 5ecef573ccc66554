// Edits and editable lists of the built-in bus settings dialogs: names that may not be
// emptied, bit counts of 1 to 28, a baud rate and a sampling-point percentage.
#pragma once
#include "filter_edit.h"

#include <QComboBox>

#include <string>

namespace velmora {

// A name: emptying it shows "The name can't empty!", puts back the last text given by
// SetText ("Component" until then) and selects it; reaching the length limit says so.
class CNameEdit : public CFilterEdit {
    Q_OBJECT
public:
    explicit CNameEdit(QWidget* parent = nullptr);
    // Stores the text as the one to put back, and shows it.
    void SetText(const QString& text);
    QString LastText() const { return m_last; }

protected:
    void OnChar(QChar c, QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void CheckEmptied();
    QString m_last = QStringLiteral("Component");
};

// A UART bus name: refuses an empty name the same way.
class CUartNameEdit : public CNameEdit {
    Q_OBJECT
public:
    explicit CUartNameEdit(QWidget* parent = nullptr) : CNameEdit(parent) {}
};

// A whole number from 1 to 28: digits and backspace only; 0 or an emptied text puts back "1",
// a number above 28 puts back "28", each after "The input must between 1 and 28!"; a typed
// decimal mark is refused with the number-only balloon, the text as it was.
class CBitCountEdit : public CFilterEdit {
    Q_OBJECT
public:
    static constexpr int kMin = 1;
    static constexpr int kMax = 28;
    explicit CBitCountEdit(QWidget* parent = nullptr);
    void SetValue(int bits);
    // The number shown (0 when the text holds none).
    int Value() const;

protected:
    void OnChar(QChar c, QKeyEvent* e) override;
};

// The edit part of a CNumberCombo: digits, backspace and the characters of the suffix. A
// digit that would take the number above the largest value, a decimal mark and any other
// character are refused where they are typed, with a balloon at the field; the text stays.
class CNumberComboEdit : public CFilterEdit {
    Q_OBJECT
public:
    CNumberComboEdit(int low, int high, QString suffix, QWidget* parent = nullptr);

protected:
    void OnChar(QChar c, QKeyEvent* e) override;

private:
    int m_low, m_high;
    QString m_suffix;
};

// An editable list whose edit (a CNumberComboEdit) takes a whole number within a range
// (optionally followed by a suffix such as "%"); a typed number outside it is not taken (Value
// keeps the last one).
class CNumberCombo : public QComboBox {
    Q_OBJECT
public:
    CNumberCombo(int low, int high, int initial, QString suffix, QWidget* parent = nullptr);
    int Value() const { return m_value; }
    // Shows at the edit that a value outside the range was put back to what it holds now.
    void TellPutBack();
    // The number in the edit's text without its suffix; ok false when it holds none.
    static int ParseNumber(const QString& text, const QString& suffix, bool* ok);

private:
    void OnEdited(const QString& text);
    int m_low, m_high, m_value;
    QString m_suffix;
};

// The baud rate: 1 to 10 000 000, 9600 to begin with.
class CBaudRateCombo : public CNumberCombo {
    Q_OBJECT
public:
    explicit CBaudRateCombo(QWidget* parent = nullptr) : CNumberCombo(1, 10000000, 9600, QString(), parent) {}
};

// The UART sampling point: 0 to 100 percent, "70%" to begin with.
class CUartPercentCombo : public CNumberCombo {
    Q_OBJECT
public:
    explicit CUartPercentCombo(QWidget* parent = nullptr) : CNumberCombo(0, 100, 70, QStringLiteral("%"), parent) {}
};

// Registers the edits' texts (done by their constructors).
void RegisterSettingEditStrings();

}  // namespace velmora
