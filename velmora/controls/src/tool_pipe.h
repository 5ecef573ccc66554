// The hand-over to an outside helper program: the 176-byte header record it
// reads from its standard input, the start of the screen-capture tool with
// that record, and the end of the helper programs when Velmora closes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

// The header record, kept as its little-endian bytes.
class ToolPipeHeader {
public:
    static constexpr size_t kSize = 176;
    static constexpr size_t kLanguageOffset = 4;
    static constexpr size_t kText1Offset = 72;
    static constexpr size_t kText1Size = 50;
    static constexpr size_t kText2Offset = 122;
    static constexpr size_t kText2Size = 54;
    // Program languages in the record.
    enum Language { kSimplifiedChinese = 1, kTraditionalChinese = 2, kEnglish = 3 };

    // Size word 0, language 3 (English), "DATA1" and "DATA2", every other byte zero.
    ToolPipeHeader();
    void SetLanguage(int32_t language);
    int32_t GetLanguage() const;
    const std::array<uint8_t, kSize>& Bytes() const { return m_bytes; }
    // The record followed by a text and its terminating zero: what goes into the pipe.
    std::vector<uint8_t> WithPayload(const std::string& text) const;

private:
    void PutInt(size_t offset, int32_t v);
    std::array<uint8_t, kSize> m_bytes{};
};

// The record's language word for the program's current interface language.
int32_t CurrentToolLanguage();

// Where a tool is found and how it is started; tests replace the folder.
struct CaptureToolSetup {
    std::string folder;                 // empty: the program's own folder
    std::string program = "Grabwell";   // file name in that folder
    std::string shownName = "Grabwell.exe";  // the name the messages use
    // Whether the tool runs though not started here. Empty: the program's own tool (empty folder)
    // is looked up by name in the user's processes; a tool of another folder is not.
    std::function<bool()> runningElsewhere;
};

// The screen-capture tool: started once, only brought forward while it runs.
class CCaptureTool {
public:
    enum Result { kStarted, kAlreadyRunning, kNotFound, kWriteFailed };
    // Starts the tool with the header (and an empty text) on its standard input, which is then
    // closed; its output goes to the program's own. Messages for a missing tool or a failed write.
    static Result Launch(const ToolPipeHeader& header, const CaptureToolSetup& setup = CaptureToolSetup());
    // True while a tool started by Launch still runs.
    static bool IsRunning();
    // Ends a running tool started by Launch (it is not waited for past a second).
    static void End();
};

// Ends the processes of the current user whose program file name is one of names (SIGTERM).
// Gives how many were signalled.
int EndUserProcessesNamed(const std::vector<std::string>& names);
// Whether a process of the current user has one of names as its program file name.
bool IsUserProcessRunning(const std::vector<std::string>& names);
// One running process: its id and its program's file name (the system's name for it when the
// program file cannot be read), and the user it runs as (-1 when that cannot be read).
struct ProcessEntry {
    int64_t pid = 0;
    std::string name;
    int64_t uid = -1;
};
// Every process of the system, by ascending id.
std::vector<ProcessEntry> SnapshotProcesses();
// At exit: the capture tool and the news tool.
void EndHelperTools();

}  // namespace velmora
