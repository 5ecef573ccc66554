#include "beep.h"

#include <QApplication>

namespace velmora {

namespace {
BeepHandler& Handler()
{
    static BeepHandler handler;
    return handler;
}
}  // namespace

BeepHandler SetBeepHandler(BeepHandler handler)
{
    BeepHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void Beep(int hertz, int milliseconds)
{
    if (const BeepHandler& h = Handler()) {
        h(hertz, milliseconds);
        return;
    }
    QApplication::beep();  // the desktop's bell; it has no pitch of its own
}

}  // namespace velmora
