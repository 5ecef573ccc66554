// After the project file type is written for the desktop, the desktop's MIME
// and application caches are rebuilt by their tools, where the system has them.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace velmora {

inline constexpr const char* kUpdateMimeDatabase = "update-mime-database";
inline constexpr const char* kUpdateDesktopDatabase = "update-desktop-database";

// Finds a tool by name on the search path (empty when missing) and starts it without waiting.
struct CToolRunner {
    std::function<std::string(const std::string& name)> find;
    std::function<bool(const std::string& program, const std::vector<std::string>& args)> start;
};
// The system's search path and a detached start.
CToolRunner SystemToolRunner();

// Rebuilds "mime" and "applications" under the user's data folder; the number of tools started.
int RefreshDesktopDatabases(const std::string& dataFolder, const CToolRunner& runner = SystemToolRunner());

}  // namespace velmora
