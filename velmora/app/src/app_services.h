// Small services of the application: shortcut and menu texts, the bar-name
// registry, auto-save space and free disk space, monitor sums, the edition.
#pragma once
#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CAcceleratorManager;

// The program's edition code.
inline constexpr int kEditionCode = 900;
// Sample depth that one 4096-kilobyte step of an auto-save holds.
inline constexpr int64_t kAutoSaveDepthStep = 16717216;
inline constexpr uint32_t kAutoSaveStepKilobytes = 4096;

// The text of the last key of a command, empty when the command or its keys are missing.
std::string GetShortcutText(const CAcceleratorManager& manager, uint16_t commandId);
// A menu text cut before its first tab.
std::string CutAtTab(const std::string& text);

// Names of bar shortcuts, in the order they were first looked up.
class CBarNameRegistry {
public:
    // True with the found index set when known; otherwise the name is appended, false.
    bool LookupBarShortcutName(const std::string& name);
    // Index of the last name found.
    int GetFoundIndex() const { return m_foundIndex; }
    const std::vector<std::string>& GetNames() const { return m_names; }

private:
    std::vector<std::string> m_names;
    int m_foundIndex = 0;
};

// Kilobytes an auto-save of a capture of that record depth needs.
uint32_t EstimateAutoSaveSpace(int64_t recordDepth);
// Free megabytes of the file system that holds the path; 0 when it cannot be read.
uint32_t GetDiskFreeMegabytes(const std::string& path);
// True when the needed kilobytes fit the free space at the path (the program's folder when empty).
bool HasEnoughDiskSpace(uint64_t neededKilobytes, const std::string& path, const std::string& programPath);
// The same decision from a known free amount.
bool FitsFreeSpace(uint64_t neededKilobytes, uint32_t freeMegabytes);

// Percentage of memory in use from the text of /proc/meminfo (MemTotal, MemAvailable); 0 when unknown.
int MemoryLoadPercentOf(const std::string& meminfo);
// Percentage of the system memory in use now.
int SystemMemoryLoadPercent();

// The monitor data the frame and the windows place themselves by.
struct CMonitorLayout {
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> sizes;
    int totalWidth = 0;
    int greatestHeight = 0;
};
// Sums the monitors in the system's order.
CMonitorLayout EnumMonitors(const std::vector<QRect>& monitors);

}  // namespace velmora
