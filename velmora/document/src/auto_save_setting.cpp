/*
 * Supplies the defaults of the auto-save record and the folder and path helpers behind them.
 * SetDefaults chooses a folder below Documents, or the home folder when there is none, and derives
 * lastPath from it with MakeAutoSavePath. It creates nothing on disk; making the folder is left to
 * a separate CreateFolderPath call.
 */
#include "auto_save_setting.h"

#include "platform/profile.h"

#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <sys/stat.h>

namespace velmora {

namespace {
bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The home folder stands where a drive root would.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : std::string("/");
}
} // namespace

// SplitAutoSavePath takes this form apart again, so the slash and the parentheses must stay in
// step with it.
std::string MakeAutoSavePath(const std::string& folder, const std::string& prefix, int number)
{
    return folder + "/" + prefix + "(" + std::to_string(number) + ").qvc";
}

void CAutoSaveSetting::SetDefaults()
{
    enabled = false;
    prefix = kAutoSaveDefaultPrefix;
    folder = HomeFolder();
    lastPath = MakeAutoSavePath(folder, prefix, 1);
    std::string def;
    if (GetDefaultFolder(def)) {
        folder = def;
        // lastPath contains the folder, so it has to be rebuilt after the folder changes.
        lastPath = MakeAutoSavePath(folder, prefix, 1);
    }
    intervalMs = 0;
    intervalNumber = 1;
    intervalUnit = 0;
    renewalMode = kRenewEvery;
    runKind = 1;
    passCounter = 1;
}

bool CAutoSaveSetting::GetDocumentsFolder(std::string& folder)
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        return false;
    folder = docs.toStdString();
    return true;
}

bool CAutoSaveSetting::GetDefaultFolder(std::string& folder)
{
    std::string docs;
    if (!GetDocumentsFolder(docs))
        return false;
    folder = docs + "/" + kAutoSaveFolderName;
    return true;
}

bool CAutoSaveSetting::IsFolderUsable(const std::string& path) { return IsDirectory(path); }

// For "/home/u/LA Data" it tries "/home", "/home/u" and then the whole path. Single mkdir results
// are ignored; the final directory check decides.
bool CAutoSaveSetting::CreateFolderPath(const std::string& path)
{
    if (IsDirectory(path))
        return true;
    // Every "/" ends one growing prefix; the whole path is the last one. The first (the root) is skipped.
    size_t pos = path.find('/', 1);
    while (true) {
        const std::string level = pos == std::string::npos ? path : path.substr(0, pos);
        if (!level.empty())
            ::mkdir(level.c_str(), 0777); // a level that exists already fails harmlessly
        if (pos == std::string::npos)
            break;
        pos = path.find('/', pos + 1);
    }
    return IsDirectory(path);
}

} // namespace velmora
