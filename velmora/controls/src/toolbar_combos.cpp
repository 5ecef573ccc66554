#include "toolbar_combos.h"

namespace velmora {

CEditCombo::CEditCombo(QWidget* parent) : QComboBox(parent) {}

void CEditCombo::Install(QLineEdit* edit)
{
    setEditable(true);
    setLineEdit(edit);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);  // the typed text stays as typed
    setMaxVisibleItems(20);
}

}  // namespace velmora
