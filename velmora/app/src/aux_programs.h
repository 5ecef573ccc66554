// The outside programs Velmora works with: the updater started at start-up, and the
// screen-capture and banner tools found among the running processes by program name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tool_pipe.h"

namespace velmora {

inline constexpr char kUpdaterName[] = "update.exe";
inline constexpr char kCaptureToolName[] = "Grabwell.exe";
inline constexpr char kBannerToolName[] = "Marquelle-C.exe";
inline constexpr char kFindWindowErrorText[] = "Find Window Error";

// The updater's argument: display model, "_V31200" and the language suffix
// ("_Language-Si" for 1, "_Language-Tr" for 2, "_Language-En" otherwise).
std::string UpdaterArgument(const std::string& displayModelName, int language);

// Whether a process name passes the own-name test: it begins with the first five letters of
// the program's own file name, or ends with that name in capitals.
bool IsOwnProgramName(const std::string& processName, const std::string& ownFileName);
// The id of the last process in the list passing the own-name test; 0 when none.
int64_t FindOwnProcess(const std::vector<ProcessEntry>& processes, const std::string& ownFileName);
// The first / last process whose name is exactly one of names; 0 when none.
int64_t FirstProcessNamed(const std::vector<ProcessEntry>& processes, const std::vector<std::string>& names);
int64_t LastProcessNamed(const std::vector<ProcessEntry>& processes, const std::vector<std::string>& names);
// The last running process of this user (but this one) named one of names; 0 when none.
int64_t LastOwnProcessNamed(const std::vector<std::string>& names);
// The names a tool's process may have: the name it is known by, and the file our program
// folder holds it under.
std::vector<std::string> CaptureToolNames();
std::vector<std::string> BannerToolNames();

// A process held by us: it keeps referring to the same process even after its id is reused.
class CProcessHandle {
public:
    CProcessHandle() = default;
    // Opens the process; an empty handle when it cannot be opened.
    explicit CProcessHandle(int64_t pid);
    ~CProcessHandle();
    CProcessHandle(CProcessHandle&& other) noexcept;
    CProcessHandle& operator=(CProcessHandle&& other) noexcept;
    CProcessHandle(const CProcessHandle&) = delete;
    CProcessHandle& operator=(const CProcessHandle&) = delete;

    explicit operator bool() const { return m_pid != 0; }
    int64_t Pid() const { return m_pid; }
    // Ends the process; false when it could not be signalled.
    bool Terminate();

private:
    void Close();
    int64_t m_pid = 0;
    int m_fd = -1;
};

// A handle to the first process with one of names in the system's process list (empty when none).
CProcessHandle OpenProcessNamed(const std::vector<std::string>& names);

// Asks the window system to bring the top-level windows of a process to the front; false when
// the window system cannot be asked or no window of the process was found.
bool RaiseWindowsOfProcess(int64_t pid);

}  // namespace velmora
