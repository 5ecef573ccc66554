// The controls of a maker's page made from its template as a table: each row a
// control's id (also its object name), kind, text and place in dialog units;
// what the pages' value checks share: a field's value, and the refusal
// that puts the field back in front of the user; and the exchange of the
// pages' check boxes and radio rows with their flags.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <QStringList>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace dso {

// Num: a CNumEdit, NumEx: a CNumEditEx.
enum class ControlKind { Group, Static, Edit, Num, NumEx, Check, Radio, List };

struct ControlDef {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, w, h;
};

// A text control's place from the template, grown to its text in the control's font where
// that face is wider or taller than the template's: to the right and downwards (its place stays).
QRect FitTextPlace(const QWidget& control, const QString& text, QRect place);

// Makes the rows' controls on page (group boxes behind the others); the controls by id.
std::map<int, QWidget*> BuildControls(QWidget* page, const ControlDef* defs, size_t count);

template <size_t N>
std::map<int, QWidget*> BuildControls(QWidget* page, const ControlDef (&defs)[N])
{
    return BuildControls(page, defs, N);
}

// A field's text read as a leading decimal number (0 when it starts with none).
double FieldValue(const QLineEdit* edit);
// True when the field holds a number in [low, high]; an empty field never does.
bool FieldInRange(const QLineEdit* edit, double low, double high);
// After a refusal's message: the reset text in the field, all of it selected, the caret in
// view and the focus on it.
void PutBack(QLineEdit* edit, const QString& reset);
// A field's text read by the C library's atof and atoi (in the local 8-bit code).
double FieldAtof(const QLineEdit* edit);
int FieldAtoi(const QLineEdit* edit);
// The range check of the pages that read their fields by atof: true when the field is empty or
// its value is outside [low, high], after the module's message, reset put in the field (none:
// its text kept), all of it selected and the focus on it.
bool RefuseOutOfRange(QLineEdit* edit, double low, double high, int message, const char* reset = nullptr);
// A refusal: the module's message, then reset put back in the field (PutBack); false.
bool RefuseField(QLineEdit* edit, int message, const QString& reset);
// The module's message, then reset (none: the text kept) in the field, all selected, focus on it.
void ShowRefusal(QLineEdit* edit, int message, const char* reset);
// A field of whole numbers that refuses a typed decimal mark with the message its page's
// range check shows, then reset put in (none: its text kept), all of it selected and the focus
// on it. message() is read when the mark is typed (a page whose ranges change with the model).
template <class Edit>
void RefuseDecimalMarks(Edit* edit, std::function<int()> message, const char* reset = nullptr)
{
    edit->SetDecimalMarkRefusal([edit, message, reset] { ShowRefusal(edit, message(), reset); });
}
template <class Edit>
void RefuseDecimalMarks(Edit* edit, int message, const char* reset = nullptr)
{
    RefuseDecimalMarks(edit, std::function<int()>([message] { return message; }), reset);
}

// A module message (the record's table, AddMessages) in the record's language.
QString Message(int id);

// Refills list with entries and selects selection (-1: none).
void FillList(QComboBox* list, const QStringList& entries, int selection);
// Refills list with the trigger channels of a scope of pins inputs: "CH1".."CH<pins>", then
// "External" when there is one at all. Nothing is selected.
void FillChannelList(QComboBox* list, int pins);

// A check box and the page's flag it shows (0 or 1).
struct BoxFlag {
    QCheckBox* box;
    int* flag;
};
// save: each flag from its box; else each box from its flag.
void ExchangeChecks(bool save, std::initializer_list<BoxFlag> boxes);
// The index of the checked radio of a row, -1 when none is.
int CheckedRadio(std::initializer_list<QRadioButton*> radios);
// Checks the radio at index and clears the others of the row (all of them for an index out of
// the row), without the page's other radios noticing.
void CheckRadio(std::initializer_list<QRadioButton*> radios, int index);

} // namespace dso
