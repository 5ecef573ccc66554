/*
 * Stateless helpers for shortcut texts, disk space, memory load and monitor layout, plus a
 * registry that remembers bar names. The measuring functions report failure as 0 instead of
 * raising an error, and the parsing and comparing parts take plain values, apart from the system
 * queries that feed them.
 */
#include "app_services.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "accelerator_manager.h"

namespace velmora {

std::string GetShortcutText(const CAcceleratorManager& manager, uint16_t commandId)
{
    const CAccelCommand* cmd = manager.FindCommand(commandId);
    if (!cmd || cmd->GetKeys().empty())
        return std::string();
    // With several keys, the one added last is shown.
    return cmd->GetKeys().back().GetText();
}

std::string CutAtTab(const std::string& text)
{
    return text.substr(0, text.find('\t'));
}

// A miss also registers the name, so the same lookup succeeds next time; the found index changes
// only on a hit.
bool CBarNameRegistry::LookupBarShortcutName(const std::string& name)
{
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) {
            m_foundIndex = static_cast<int>(i);
            return true;
        }
    }
    m_names.push_back(name);
    return false;
}

uint32_t EstimateAutoSaveSpace(int64_t recordDepth)
{
    if (recordDepth <= kAutoSaveDepthStep)
        return kAutoSaveStepKilobytes;
    // Integer division drops a partial step: a depth of 2.5 steps is charged as 2.
    return static_cast<uint32_t>(recordDepth / kAutoSaveDepthStep) * kAutoSaveStepKilobytes;
}

uint32_t GetDiskFreeMegabytes(const std::string& path)
{
    // The file system of the path: that of its nearest existing folder.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    // The target may not exist yet, so the walk climbs to a folder that does; the parent
    // comparison stops it at the root.
    while (!ec && !p.empty() && !std::filesystem::exists(p, ec) && p.has_parent_path() && p.parent_path() != p)
        p = p.parent_path();
    const std::filesystem::space_info info = std::filesystem::space(p, ec);
    if (ec || info.available == static_cast<std::uintmax_t>(-1))
        return 0;
    const std::uintmax_t mb = info.available / (1024u * 1024u);
    return mb > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(mb);
}

bool FitsFreeSpace(uint64_t neededKilobytes, uint32_t freeMegabytes)
{
    // Kilobytes round down to whole megabytes, so 2047 counts as 1.
    return neededKilobytes / 1024 <= freeMegabytes;
}

bool HasEnoughDiskSpace(uint64_t neededKilobytes, const std::string& path, const std::string& programPath)
{
    return FitsFreeSpace(neededKilobytes, GetDiskFreeMegabytes(path.empty() ? programPath : path));
}

int MemoryLoadPercentOf(const std::string& meminfo)
{
    std::istringstream in(meminfo);
    std::string key;
    uint64_t value = 0;
    uint64_t total = 0;
    uint64_t available = 0;
    bool haveAvailable = false;
    std::string unit;
    while (in >> key >> value) {
        // Swallows the rest of the line; otherwise the unit would be read as the next key and end
        // the loop.
        std::getline(in, unit);
        if (key == "MemTotal:")
            total = value;
        else if (key == "MemAvailable:") {
            available = value;
            haveAvailable = true;
        }
    }
    if (total == 0 || !haveAvailable || available > total)
        return 0;
    // A total of 8000 with 2000 available gives 75.
    return static_cast<int>((total - available) * 100 / total);
}

int SystemMemoryLoadPercent()
{
    std::ifstream f("/proc/meminfo");
    std::stringstream text;
    text << f.rdbuf();
    return MemoryLoadPercentOf(text.str());
}

CMonitorLayout EnumMonitors(const std::vector<QRect>& monitors)
{
    CMonitorLayout out;
    for (const QRect& r : monitors) {
        out.rects.push_back(r);
        out.sizes.emplace_back(r.width(), r.height());
        // Widths add up however the monitors are arranged, while height keeps the maximum.
        out.totalWidth += r.width();
        if (r.height() > out.greatestHeight)
            out.greatestHeight = r.height();
    }
    return out;
}

}  // namespace velmora
