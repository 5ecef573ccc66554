// The capture document's side of a data contrast: the copy of the present
// capture in a second window, the per-channel contrast flag the waveform view
// asks for, and closing while a contrast runs.
#include "auto_save_setting.h"
#include "capture_host.h"
#include "project_file.h"
#include "velmora_doc.h"

#include "platform/message_box.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace velmora {

namespace {

constexpr const char* kCopyExtensions[] = {".tqm", ".qvc", ".qvs"};
constexpr const char* kCopyMark = "None";

bool EndsWithIgnoringCase(const std::string& s, const char* tail)
{
    const std::string t(tail);
    if (s.size() < t.size())
        return false;
    for (size_t i = 0; i < t.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - t.size() + i])) !=
            std::tolower(static_cast<unsigned char>(t[i])))
            return false;
    return true;
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// How many taken names a copy passes over before it gives up.
constexpr int kCopyNameTries = 1000;

// A file as the copy made it: removed again only while the same file stands at its name.
struct MadeFile {
    dev_t device = 0;
    ino_t inode = 0;
    bool made = false;
};

MadeFile IdentityOf(const std::string& path)
{
    struct stat st {};
    MadeFile f;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        f.device = st.st_dev;
        f.inode = st.st_ino;
        f.made = true;
    }
    return f;
}

// Removes the copy's file if it is still the one the copy made; anything else of that name (a
// file put there since) is left alone, and a failure changes nothing.
void RemoveIfMade(const std::string& path, const MadeFile& made)
{
    const MadeFile now = IdentityOf(path);
    if (made.made && now.made && now.device == made.device && now.inode == made.inode)
        ::unlink(path.c_str());
}

} // namespace

std::string CVelmoraDoc::BuildCopyFileName(const std::string& title)
{
    ICaptureHost* host = GetCaptureHost();
    if (!host || !host->HasMainFrame())
        return std::string();
    std::string s = title;
    if (s.size() > 3)
        for (const char* ext : kCopyExtensions)
            if (EndsWithIgnoringCase(s, ext)) {
                s.resize(s.size() - 4);
                break;
            }
    while (!s.empty() && std::isdigit(static_cast<unsigned char>(s.back())))
        s.pop_back();
    const int n = host->TakeCopyNumber();
    const std::string prefix = s.find(kCopyMark) == std::string::npos ? "/None_" : "/";
    return prefix + s + std::to_string(n);
}

bool CVelmoraDoc::SaveInProjectFolder(std::string* savedPath)
{
    ICaptureHost* host = GetCaptureHost();
    if (!host || !host->HasMainFrame())
        return false;
    std::string title = host->GetDocumentTitle(*this);
    if (title.empty())
        title = FileNameOf(m_strPathName);
    const std::string folder = m_autoSave.folder;
    // The copy goes nowhere but into a folder that exists or could be made: else the save's own
    // failure message, and nothing else changes.
    if (!CAutoSaveSetting::IsFolderUsable(folder)) {
        std::error_code ec;
        if (folder.empty() || !std::filesystem::create_directory(folder, ec) ||
            !CAutoSaveSetting::IsFolderUsable(folder)) {
            plat::MessageBox(kSaveFailedText, plat::kMessageBoxCaption, plat::MB_ICONWARNING);
            return false;
        }
    }
    // The copy takes a name no file has: made exclusively, the next number where one is taken
    // (the numbers restart with each start of the program, the files of earlier starts stay).
    std::string copyPath;
    MadeFile made;
    for (int attempt = 0; attempt < kCopyNameTries && copyPath.empty(); ++attempt) {
        const std::string path = folder + BuildCopyFileName(title);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) == 0)
                made = {st.st_dev, st.st_ino, true};
            ::close(fd);
            copyPath = path;
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (copyPath.empty()) {
        plat::MessageBox(kSaveFailedText, plat::kMessageBoxCaption, plat::MB_ICONWARNING);
        return false;
    }
    if (!OnSaveDocument(copyPath)) {
        // A failed save leaves the file at the name as it was: the one the copy made.
        RemoveIfMade(copyPath, made);
        return false;
    }
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(title, ec);
    m_strPathName = ec ? title : full.string();
    host->AddRecentFile(m_strPathName);
    if (savedPath)
        *savedPath = copyPath;
    return true;
}

bool CVelmoraDoc::OpenCopyInNewWindow()
{
    ICaptureHost* host = GetCaptureHost();
    if (!host || !host->HasMainFrame())
        return false;
    std::string copyPath;
    if (!SaveInProjectFolder(&copyPath))
        return false;
    const MadeFile saved = IdentityOf(copyPath);
    host->SetRunAgain();
    host->OpenDocumentWindow(copyPath);
    SetModifiedFlag(true);
    RemoveIfMade(copyPath, saved);
    return true;
}

uint8_t CVelmoraDoc::GetContrastChannelFlag(int channel) const
{
    ICaptureHost* host = GetCaptureHost();
    if (!host || !host->HasMainFrame() || channel < 0 || channel >= kDataChannels)
        return 0;
    const IDocContrast* contrast = host->GetContrast();
    if (!contrast || contrast->GetDiffCount(channel) == 0)
        return 0;
    return contrast->GetChannelFlag(channel);
}

void CVelmoraDoc::OnCloseDocument()
{
    StopExport();
    ICaptureHost* host = GetCaptureHost();
    IDocContrast* contrast = host ? host->GetContrast() : nullptr;
    if (!contrast || contrast->IsIdle())
        return;
    const CVelmoraDoc* basic = nullptr;
    const CVelmoraDoc* compared = nullptr;
    int a = 0;
    int b = 0;
    if (contrast->GetModuleSelection(a, b)) {
        basic = contrast->GetDocAt(a);
        compared = contrast->GetDocAt(b);
    } else {
        basic = contrast->GetBasicDoc();
        compared = contrast->GetContrastDoc();
    }
    if (basic == this || compared == this)
        contrast->Abort();
}

} // namespace velmora
