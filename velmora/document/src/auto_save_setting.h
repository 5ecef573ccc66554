// The auto-save record every capture document holds: whether, where and how
// often captures are written to numbered files, and its folder rules.
#pragma once
#include <cstdint>
#include <string>

namespace velmora {

// Profile section and keys of the numbering kept between program runs.
inline constexpr const char* kAutoSaveSection = "Setting";
inline constexpr const char* kAutoSaveContinueKey = "auto";
inline constexpr const char* kAutoSaveNumberKey = "autonum";
inline constexpr const char* kAutoSaveDefaultPrefix = "LA";
inline constexpr const char* kAutoSaveFolderName = "LA Data";

enum AutoSaveRenewal : int32_t { kRenewEvery = 1, kRenewFinalOnly = 2, kRenewOpenFirst = 3 };

class CAutoSaveSetting {
public:
    CAutoSaveSetting() { SetDefaults(); }
    virtual ~CAutoSaveSetting() = default;

    void SetDefaults();
    // The Documents folder + "/LA Data"; false when the desktop gives no Documents folder.
    static bool GetDefaultFolder(std::string& folder);
    // The desktop's documents location, not created; false when there is none.
    static bool GetDocumentsFolder(std::string& folder);
    // True for an existing directory.
    static bool IsFolderUsable(const std::string& path);
    // Creates the missing folders of the path level by level; true when it then is a directory.
    static bool CreateFolderPath(const std::string& path);

    bool enabled = false;
    std::string prefix;
    std::string folder;
    std::string lastPath;
    int32_t intervalMs = 0;
    int32_t intervalNumber = 1;
    int32_t intervalUnit = 0; // 0 seconds, 1 minutes, 2 hours
    int32_t renewalMode = kRenewEvery;
    int32_t runKind = 1;      // 1 single, 2 repetitive
    int32_t passCounter = 1;
};

// folder + "/" + prefix + "(" + n + ").qvc"
std::string MakeAutoSavePath(const std::string& folder, const std::string& prefix, int number);

} // namespace velmora
