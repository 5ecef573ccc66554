// The controls of a maker's page made from its template as a table: each row a
// control's id (also its object name), kind, text and place in dialog units.
#pragma once
#include <QWidget>

#include <cstddef>
#include <map>

namespace dso {

enum class ControlKind { Group, Static, Edit, Num, Check, Radio, List };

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

} // namespace dso
