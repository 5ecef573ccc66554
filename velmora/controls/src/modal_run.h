// Runs a modal dialog. Tests install a runner that answers the dialog in
// place of a person (sets its controls, presses its buttons) and gives the result.
#pragma once
#include <functional>

class QDialog;

namespace velmora {

using ModalRunner = std::function<int(QDialog&)>;

// Runs the dialog modally (or through the installed runner); gives its result code.
int RunModal(QDialog& dialog);
// Installs a runner (empty: the dialog's own modal loop); gives the previous one.
ModalRunner SetModalRunner(ModalRunner runner);

}  // namespace velmora
