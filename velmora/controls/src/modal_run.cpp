#include "modal_run.h"

#include <QDialog>

namespace velmora {

namespace {
ModalRunner& Runner()
{
    static ModalRunner runner;
    return runner;
}
}  // namespace

int RunModal(QDialog& dialog)
{
    if (ModalRunner runner = Runner())
        return runner(dialog);
    return dialog.exec();
}

ModalRunner SetModalRunner(ModalRunner runner)
{
    ModalRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

}  // namespace velmora
