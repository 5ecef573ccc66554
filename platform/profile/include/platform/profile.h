// The user's profile: int, text and binary values by section and key under
// one root ("TQM-A") and the application key, kept in one INI file per root.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QSettings;

namespace plat {

// Root and application key of the program's profile.
inline constexpr const char* kProfileRoot = "TQM-A";
inline constexpr const char* kProfileAppKey = "Vexora Logic Analyzer";
// Environment variable that moves the profile folder (tests point it at a temporary folder).
inline constexpr const char* kProfileDirEnv = "VELMORA_CONFIG_DIR";

struct ProfileWorkingCopy;

// Outcome of reading a binary value.
enum class ProfileQuery { ok, missing, tooLarge, otherType };

// One profile: the file <config folder>/<root>/<application key>.ini, one group per section.
// Texts are byte strings and come back byte for byte; binary values too (zero bytes included).
// Every write replaces the whole file through the safe writer: a write that fails (a full disk,
// a size limit, a file the user may not write) leaves the older file as it was and says false.
// Safe to use from several threads.
class CProfile {
public:
    // Opens the profile of a root; an empty folder means $VELMORA_CONFIG_DIR, else the user's config folder.
    explicit CProfile(const std::string& root = kProfileRoot, const std::string& appKey = kProfileAppKey,
                      const std::string& configDir = std::string());
    ~CProfile();
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // The folder that holds the profile files when none is given.
    static std::string DefaultConfigDir();
    // The process-wide profile (created on first use with the program's root; made anew, with the
    // same root, when the default folder has moved since).
    static std::shared_ptr<CProfile> Default();
    // Replaces the process-wide profile (null goes back to the program's root).
    static void SetDefault(std::shared_ptr<CProfile> profile);
    // Makes the process-wide profile the one of this root, like setting the registry key at start-up.
    static void SetRegistryKey(const std::string& root);

    const std::string& GetRoot() const { return m_root; }
    const std::string& GetAppKey() const { return m_appKey; }
    // Full path of the INI file.
    const std::string& GetFilePath() const { return m_path; }

    // The int value, or def when it is missing or not a number.
    int GetInt(const std::string& section, const std::string& key, int def) const;
    // Stores an int value; false when the file could not be written.
    bool WriteInt(const std::string& section, const std::string& key, int value);
    // The text value, or def when it is missing (a binary value also gives def).
    std::string GetString(const std::string& section, const std::string& key, const std::string& def = std::string()) const;
    // Stores a text value (any bytes); false when the file could not be written.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Stores a binary value of n bytes (n may be 0); false when the file could not be written.
    bool WriteBinary(const std::string& section, const std::string& key, const void* data, size_t n);
    bool WriteBinary(const std::string& section, const std::string& key, const std::vector<uint8_t>& data)
    {
        return WriteBinary(section, key, data.data(), data.size());
    }
    // Reads a binary value of at most maxSize bytes into out; out is changed only on ok.
    ProfileQuery QueryBinary(const std::string& section, const std::string& key, std::vector<uint8_t>& out,
                             size_t maxSize) const;
    // True when a binary value of at most maxSize bytes was read into out.
    bool GetBinary(const std::string& section, const std::string& key, std::vector<uint8_t>& out,
                   size_t maxSize) const
    {
        return QueryBinary(section, key, out, maxSize) == ProfileQuery::ok;
    }
    // True when the section has a value of that name, of any kind and length.
    bool ValueExists(const std::string& section, const std::string& key) const;
    // Removes a value; true when it is gone afterwards.
    bool DeleteValue(const std::string& section, const std::string& key);
    // Writes pending changes to the file; false on a write error.
    bool Flush();

private:
    // Makes a change (none: null) and writes the file; false, the older file kept, on failure.
    bool ChangeLocked(const std::function<void(QSettings&)>& change);
    bool SyncLocked();
    bool UseWorkingCopyLocked();

    std::string m_root;
    std::string m_appKey;
    std::string m_path;
    mutable std::mutex m_mutex;  // guards m_settings and m_readOnly
    // The profile's text as QSettings keeps it, in a working copy of this process's own (shared
    // by every profile of the same file); the file itself is written only by the safe writer.
    std::shared_ptr<ProfileWorkingCopy> m_copy;
    std::unique_ptr<QSettings> m_settings;
    // No working copy could be made: m_settings reads the file itself and nothing is written.
    bool m_readOnly = false;
};

}  // namespace plat
