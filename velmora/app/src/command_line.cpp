/*
 * Interprets what the program was started with. ParseCommandLine sorts separate arguments into
 * switches and one file name, while ParseMachineFileArgument takes the whole text as a path and
 * reads the start of that file. The last three functions read and clear a request to open a
 * machine file kept in the profile.
 */
#include "command_line.h"

#include <algorithm>
#include <cctype>

#include "platform/archive.h"
#include "platform/file.h"

namespace velmora {

namespace {

struct CSwitch {
    const char* name;
    ShellCommand command;
    bool isSplash;
};
constexpr CSwitch kSwitches[] = {
    {"dde", ShellCommand::fileDDE, false},
    {"p", ShellCommand::filePrint, false},
    {"pt", ShellCommand::filePrintTo, false},
    {"nologo", ShellCommand::fileNothing, true},
};

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// An argument matching no switch gives null and is then treated as a file name. This lets absolute
// paths through: "/P" is the print switch, "/proj/a" a file.
const CSwitch* FindSwitch(const std::string& arg)
{
    if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-'))
        return nullptr;
    const std::string name = Lower(arg.substr(1));
    for (const CSwitch& s : kSwitches)
        if (name == s.name)
            return &s;
    return nullptr;
}

}  // namespace

CCommandLineInfo ParseCommandLine(const std::vector<std::string>& args)
{
    CCommandLineInfo info;
    bool printing = false;
    for (const std::string& arg : args) {
        if (const CSwitch* s = FindSwitch(arg)) {
            if (s->isSplash) {
                info.showSplash = false;
            } else {
                info.shellCommand = s->command;
                printing = s->command == ShellCommand::filePrint || s->command == ShellCommand::filePrintTo;
            }
            continue;
        }
        // The first file name wins and later ones are ignored. It turns the command into fileOpen
        // unless a print or DDE switch came before: "-p a" stays filePrint, and "a -p" becomes
        // filePrint when the switch is reached.
        if (info.fileName.empty()) {
            info.fileName = arg;
            if (!printing && info.shellCommand != ShellCommand::fileDDE)
                info.shellCommand = ShellCommand::fileOpen;
        }
    }
    return info;
}

std::string CommandLineText(const std::vector<std::string>& args)
{
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            text += ' ';
        text += args[i];
    }
    return text;
}

// Strips one pair of quotes around the whole text; a lone quote is too short and stays.
std::string MachineFilePath(const std::string& commandLine)
{
    if (commandLine.size() >= 2 && commandLine.front() == '"' && commandLine.back() == '"')
        return commandLine.substr(1, commandLine.size() - 2);
    return commandLine;
}

bool ParseMachineFileArgument(const std::string& commandLine, CMachineFileHeader& header)
{
    if (commandLine == kDdeCommandLine)
        return false;
    plat::CStdFile file;
    if (!file.Open(MachineFilePath(commandLine), plat::CStdFile::modeRead))
        return false;
    try {
        plat::CArchive ar(&file, plat::CArchive::load);
        // Reads into a local header so that the caller's stays untouched when the file ends early
        // and the archive throws.
        CMachineFileHeader read;
        read.fileVersion = ar.ReadDword();
        read.modelCode = ar.ReadDword();
        header = read;
        return true;
    } catch (const plat::CArchiveException&) {
        return false;
    }
}

int ReadMachineFileRequest(const plat::CProfile& profile)
{
    return profile.GetInt(kOptSection, kOpenMachineFileKey, 0);
}

std::string ReadMachineFileName(const plat::CProfile& profile)
{
    return profile.GetString(kOptSection, kOpenFileNameKey, std::string());
}

// Writes the same values the two readers return for missing keys, so a cleared request reads like
// one never made.
void ClearMachineFileRequest(plat::CProfile& profile)
{
    profile.WriteInt(kOptSection, kOpenMachineFileKey, 0);
    profile.WriteString(kOptSection, kOpenFileNameKey, std::string());
}

}  // namespace velmora
