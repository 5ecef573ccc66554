// Where the file dialogs start: the folder last used for that kind of file, kept in the profile,
// else the user's documents folder; never the program's own folder, which is read-only once the
// program is installed.
#pragma once
#include <string>

namespace plat {

class CProfile;

// Profile section of the folders last used, one key per kind of file.
inline constexpr const char* kDialogFoldersSection = "Recent Folders";

// The user's documents folder (the home folder when the desktop names none); made when missing.
std::string DocumentsFolder();

// The folder a dialog for files of `kind` starts in: the remembered one while it still exists
// and is not the program's folder, else the documents folder.
std::string DialogStartFolder(const CProfile& profile, const std::string& kind);
// The same with the process-wide profile.
std::string DialogStartFolder(const std::string& kind);

// The path a save dialog starts on for a suggested file: a name alone, or a path in the
// program's folder or in a folder that is gone, goes into the start folder of its kind; any
// other path stays as it is. Empty stays empty.
std::string DialogStartPath(const std::string& kind, const std::string& suggested);

// Keeps the folder of a chosen file (or the chosen folder itself) as the kind's last used.
void RememberDialogFolder(CProfile& profile, const std::string& kind, const std::string& chosen, bool isFolder = false);
void RememberDialogFolder(const std::string& kind, const std::string& chosen, bool isFolder = false);

// True when a folder is the running program's own folder (or inside it).
bool IsProgramFolder(const std::string& folder);

}  // namespace plat
