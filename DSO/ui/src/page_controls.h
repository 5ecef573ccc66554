// The controls of a maker's page made from its template as a table: each row a
// control's id (also its object name), kind, text and place in dialog units;
// and what the pages' value checks share: a field's value, and the refusal
// that puts the field back in front of the user.
#pragma once
#include <QString>
#include <QWidget>

#include <cstddef>
#include <map>

class QLineEdit;

namespace dso {

// Num: a CNumEdit, NumEx: a CNumEditEx.
enum class ControlKind { Group, Static, Edit, Num, NumEx, Check, Radio, List };

struct ControlDef {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, w, h;
};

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

} // namespace dso
