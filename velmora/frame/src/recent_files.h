// The recent-file list of the File menu: four paths, newest first, kept in
// the profile section "Recent File List" as "File1" to "File4".
#pragma once
#include <string>
#include <vector>

namespace plat {
class CProfile;
}

namespace velmora {

inline constexpr int kRecentFileEntries = 4;
inline constexpr const char* kRecentFileSection = "Recent File List";

class CRecentFileList {
public:
    // Reads the list from the profile (empty and missing entries are skipped).
    void Load(const plat::CProfile& profile);
    // Writes the list back, clearing the unused entries.
    void Save(plat::CProfile& profile) const;
    // Puts a path at the front (moving it when it is there already).
    void Add(const std::string& path);
    // Removes entry i.
    void Remove(int i);
    const std::vector<std::string>& Entries() const { return m_paths; }

private:
    std::vector<std::string> m_paths;
};

} // namespace velmora
