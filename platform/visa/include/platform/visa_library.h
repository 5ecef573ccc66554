// A VISA library bound by full path at run time, as the instrument drivers
// load theirs ("visa32.so", "agvisa32.so", ...): every entry point of the
// caller's list is bound by name; one missing is a missing library.
#pragma once
#include "platform/visa.h"

#include <string>

namespace plat::visa {

struct VisaCalls {
    viOpenDefaultRM_t viOpenDefaultRM = nullptr;
    viFindRsrc_t viFindRsrc = nullptr;
    viOpen_t viOpen = nullptr;
    viClose_t viClose = nullptr;
    viSetAttribute_t viSetAttribute = nullptr;
    viWrite_t viWrite = nullptr;
    viRead_t viRead = nullptr;
    viPrintf_t viPrintf = nullptr;  // bound only when asked for
    viScanf_t viScanf = nullptr;
};

class CVisaLibrary {
public:
    CVisaLibrary() = default;
    ~CVisaLibrary() { Unload(); }
    CVisaLibrary(const CVisaLibrary&) = delete;
    CVisaLibrary& operator=(const CVisaLibrary&) = delete;

    // Loads the file and binds the seven calls (and viPrintf, viScanf when formatted is set);
    // false, nothing kept, when the file or one entry point is missing.
    bool Load(const std::string& path, bool formatted = false);
    void Unload();
    bool IsLoaded() const { return m_handle != nullptr; }
    const VisaCalls& Calls() const { return m_calls; }
    const std::string& Path() const { return m_path; }

private:
    void* m_handle = nullptr;
    VisaCalls m_calls;
    std::string m_path;
};

// The file of a VISA library in a folder: "<folder>/<name>.so".
std::string VisaLibraryPath(const std::string& folder, const std::string& name);

} // namespace plat::visa
