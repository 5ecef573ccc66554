// The controls of a stack-parameter page as a table: each control's id (also
// its object name), kind, text and place in dialog units, made at once as the
// page's children. The pages' value checks share the rest: a field's value,
// and the check that puts the field back in front of the user.
#pragma once

#include <QString>

#include <cstddef>
#include <map>

class QLineEdit;
class QWidget;

namespace dso {

enum class PageControl { Group, Static, Edit, Num, NumEx, Check, Radio, List };

struct PageControlDef {
    int id;
    PageControl kind;
    const char* text;
    int x, y, w, h;
};

// The controls of defs as children of page, by id; group boxes lie under the rest.
std::map<int, QWidget*> MakePageControls(QWidget* page, const PageControlDef* defs, size_t count);
template <size_t N>
std::map<int, QWidget*> MakePageControls(QWidget* page, const PageControlDef (&defs)[N])
{
    return MakePageControls(page, defs, N);
}

// A field's text read as a leading decimal number (0 when it starts with none).
double FieldValue(const QLineEdit* edit);
// True when the field holds a number in [low, high]; an empty field never does.
bool FieldInRange(const QLineEdit* edit, double low, double high);
// After a failed check's message: the reset text in the field, all of it selected, the
// caret in view and the focus on it.
void PutBack(QLineEdit* edit, const QString& reset);

} // namespace dso
