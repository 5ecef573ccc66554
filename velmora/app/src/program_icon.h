// The program's icon (resource 488): the main window, the dialogs and the
// message boxes carry it.
#pragma once
#include <QIcon>
#include <QImage>

namespace velmora {

// The icon drawn at one size: a dark tile with a green logic trace.
QImage ProgramIconImage(int size);
// The icon at 16, 32 and 48 pixels (needs the GUI application).
QIcon ProgramIcon();

}  // namespace velmora
