// The program: the application object and its main window, run until the window closes.
#include <QApplication>

#include <clocale>

#include "velmora_program.h"

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // QApplication applied the desktop's locale; numbers stay with "." (instruments, files).
    std::setlocale(LC_NUMERIC, "C");
    int code = 0;
    {
        velmora::CVelmoraProgram program(velmora::ProcessProgramSetup());
        code = program.Run();
    }
    return code;
}
