// The program's command line: the shell command it asks for and the header of
// a project file named on it; the launcher's "OPT" request in the profile.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace velmora {

// What the command line asks the program to do.
enum class ShellCommand { fileNew, fileOpen, filePrint, filePrintTo, fileDDE, fileNothing };

// The parsed command line.
struct CCommandLineInfo {
    ShellCommand shellCommand = ShellCommand::fileNew;
    std::string fileName;
    bool showSplash = true;
};

// Parses the arguments after the program name: "/dde", "/p", "/pt", "/nologo" (also with '-',
// any case) are switches, anything else the file to open.
CCommandLineInfo ParseCommandLine(const std::vector<std::string>& args);
// The command-line text: the arguments joined by blanks.
std::string CommandLineText(const std::vector<std::string>& args);

// The command line that means "opened by the shell's DDE", never a file.
inline constexpr const char* kDdeCommandLine = "/DDE";
// First version of the project file whose model code is the model id itself.
inline constexpr uint32_t kModelIdFileVersion = 31100;

// The two header words of a project file.
struct CMachineFileHeader {
    uint32_t fileVersion = 0;
    uint32_t modelCode = 0;
};

// The path a command-line text names: without the quotes around it, when it has them.
std::string MachineFilePath(const std::string& commandLine);
// Reads the header of the file the command line names; false for "/DDE", a file that
// cannot be read, or one shorter than the two words.
bool ParseMachineFileArgument(const std::string& commandLine, CMachineFileHeader& header);

// The launcher's request in the profile section "OPT".
inline constexpr const char* kOptSection = "OPT";
inline constexpr const char* kOpenMachineFileKey = "OpenMachineFile";
inline constexpr const char* kOpenFileNameKey = "OpenFileName";
// The requested model code (0: no request).
int ReadMachineFileRequest(const plat::CProfile& profile);
// The file the request asks to open (empty: none).
std::string ReadMachineFileName(const plat::CProfile& profile);
// Consumes the request: model code 0 and an empty file name.
void ClearMachineFileRequest(plat::CProfile& profile);

}  // namespace velmora
