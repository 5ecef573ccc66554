// The whole program as its main builds it: the application object, its unit, the document
// hosts and dialogs, the decoding host, the packet export and the main window. The program's
// main runs one; window tests build the same one over the simulated unit.
#pragma once
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace velmora {

class CIoControl;
class CMainFrame;
class CVelmoraApp;
struct CRestartCommand;

struct CProgramSetup {
    // The command line, the program's name first.
    QStringList arguments;
    // The folder of the program (option file, languages, help; the decoder folder three levels
    // up) and its full path.
    std::string programFolder;
    std::string programPath;
    // Ends the process at once with the exit code (the connect dialog's exit, a language restart).
    std::function<void(int)> terminate;
    // Starts a program without waiting (the language restart, the updater).
    std::function<bool(const CRestartCommand&)> startProcess;
};

// The setup of the running process: its arguments, its own folder and path, _exit and a
// detached start.
CProgramSetup ProcessProgramSetup();

class CVelmoraProgram {
public:
    explicit CVelmoraProgram(CProgramSetup setup);
    ~CVelmoraProgram();
    CVelmoraProgram(const CVelmoraProgram&) = delete;
    CVelmoraProgram& operator=(const CVelmoraProgram&) = delete;

    // Installs the hosts and runs the application's start-up; false ends the program.
    bool Start();
    // The application's exit; the main window and its documents go before the hosts they use.
    // Called by the destructor when not called before; returns the exit code.
    int Stop();
    // Start, the event loop, Stop: the program's exit code.
    int Run();

    CVelmoraApp& App();
    CIoControl& Io();
    // The main window once Start made it (null before and after).
    CMainFrame* Frame() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
    bool m_started = false;
};

}  // namespace velmora
