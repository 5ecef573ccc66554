// The project file type ".qvs" for the desktop: a per-user desktop entry with
// the open action and a MIME type, written under the user's data folder.
#pragma once
#include <string>

namespace velmora {

inline constexpr const char* kProjectMimeType = "application/x-vexora-ladoc";
inline constexpr const char* kDesktopEntryName = "velmora.desktop";
inline constexpr const char* kMimePackageName = "velmora-ladoc.xml";

// The user's data folder: $VELMORA_DATA_DIR, else $XDG_DATA_HOME, else ~/.local/share.
std::string UserDataFolder();
// Writes "applications/velmora.desktop" and "mime/packages/velmora-ladoc.xml" under dataFolder
// for the program at programPath; false when a file cannot be written.
bool RegisterShellFileTypes(const std::string& dataFolder, const std::string& programPath,
                            const std::string& appName);

} // namespace velmora
