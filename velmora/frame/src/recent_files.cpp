/*
 * Holds the recent paths in memory between Load and Save, newest first and without duplicates. Add
 * and Remove touch memory only, so a change reaches the profile at the next Save.
 */
#include "recent_files.h"

#include <algorithm>

#include "platform/profile.h"

namespace velmora {

namespace {

std::string EntryKey(int i)
{
    return "File" + std::to_string(i + 1);
}

} // namespace

void CRecentFileList::Load(const plat::CProfile& profile)
{
    m_paths.clear();
    for (int i = 0; i < kRecentFileEntries; ++i) {
        std::string path = profile.GetString(kRecentFileSection, EntryKey(i), "");
        // Skipping closes gaps: with File1 empty and File2 set, the File2 path becomes entry 0 and
        // is saved as File1.
        if (!path.empty() && std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end())
            m_paths.push_back(std::move(path));
    }
}

void CRecentFileList::Save(plat::CProfile& profile) const
{
    for (int i = 0; i < kRecentFileEntries; ++i)
        profile.WriteString(kRecentFileSection, EntryKey(i), i < static_cast<int>(m_paths.size()) ? m_paths[i] : "");
}

void CRecentFileList::Add(const std::string& path)
{
    if (path.empty())
        return;
    // Erasing first keeps the path unique: adding c to a, b, c gives c, a, b.
    std::erase(m_paths, path);
    m_paths.insert(m_paths.begin(), path);
    if (m_paths.size() > static_cast<size_t>(kRecentFileEntries))
        m_paths.resize(kRecentFileEntries);
}

void CRecentFileList::Remove(int i)
{
    if (i >= 0 && i < static_cast<int>(m_paths.size()))
        m_paths.erase(m_paths.begin() + i);
}

} // namespace velmora
