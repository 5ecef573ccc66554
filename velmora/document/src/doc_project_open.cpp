// Opening and saving project files: the pre-open version and model check, the
// save through a temporary file, the Save and Save As commands, the open
// dialog's preview and the program's hooks.
#include "velmora_doc.h"

#include "capture_host.h"
#include "doc_host.h"
#include "platform/file.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/safe_file.h"
#include "platform/string_table.h"
#include "project_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>

namespace velmora {

namespace {

// Runs an archive through the document: false when it raises what a damaged, short or
// unwritable file raises.
template <class F>
bool WithoutArchiveFault(F run)
{
    try {
        run();
        return true;
    } catch (const plat::CArchiveException&) {
    } catch (const plat::CFileException&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}

const plat::StringEntry kProjectStrings[] = {
    {IDS_PREVIEW_LOW_VERSION, "Warning:Low in V2.02 can't carry on preview.\n", nullptr, nullptr},
    {IDS_CASE_LEMMA, "case lemma", nullptr, nullptr},
};

constexpr const char* kDialogProjectName = "LaProject";
constexpr const char* kExtensionWithoutDot = "qvs";

IProjectFileHost g_defaultHost;
std::atomic<IProjectFileHost*> g_host{nullptr};

// A file written for a save: every write is checked (the safe writer checks the rest).
class CSaveFile : public plat::CFile {
public:
    explicit CSaveFile(std::FILE* fp) : m_fp(fp) {}
    size_t Read(void*, size_t) override { return 0; }
    void Write(const void* buffer, size_t n) override
    {
        if (n && std::fwrite(buffer, 1, n, m_fp) != n)
            throw plat::CFileException("The disk refused the project file.");
        m_pos += n;
    }
    uint64_t GetPosition() const override { return m_pos; }
    uint64_t GetLength() const override { return m_pos; }
    void Seek(uint64_t) override {}

private:
    std::FILE* m_fp;
    uint64_t m_pos = 0;
};

// Removes the temporary files that saves of target left when they were killed (never the one
// of the save under way, named keep): only names the safe writer itself gives its new files.
void RemoveStaleTemporaries(const std::filesystem::path& target, const std::filesystem::path& keep)
{
    std::filesystem::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    const std::string fileName = target.filename().string();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!plat::IsSafeFileTemporaryName(name, fileName) || name == keep.filename().string())
            continue;
        struct stat st {};
        // only plain files of this user: never a link or someone else's file
        if (lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            unlink(it->path().c_str());
    }
}

bool EndsWith(const std::string& s, const char* tail, bool ignoreCase)
{
    const std::string t(tail);
    if (s.size() < t.size())
        return false;
    return std::equal(t.begin(), t.end(), s.end() - static_cast<std::ptrdiff_t>(t.size()), [&](char a, char b) {
        return ignoreCase ? std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b))
                          : a == b;
    });
}

std::string Cut(const std::string& text, size_t limit) { return text.substr(0, std::min(text.size(), limit)); }

void FillDefaultDialogTexts(CSaveProjectDlgData& dlg)
{
    RegisterProjectStrings();
    dlg.project = kDialogProjectName;
    dlg.title = plat::LoadString(IDS_CASE_LEMMA);
    dlg.author = Cut(GetProjectFileHost().GetComputerName(), CSaveProjectDlgData::kAuthorLimit);
    dlg.note.clear();
}

void TakeDialogTexts(CVelmoraBaseDoc& doc, const CSaveProjectDlgData& dlg)
{
    doc.SetHeaderFileName(Cut(dlg.project, CSaveProjectDlgData::kProjectLimit).c_str());
    doc.SetHeaderAuthor(Cut(dlg.author, CSaveProjectDlgData::kAuthorLimit).c_str());
    doc.SetHeaderTitle(Cut(dlg.title, CSaveProjectDlgData::kTitleLimit).c_str());
    doc.SetHeaderMemo(Cut(dlg.note, CSaveProjectDlgData::kNoteLimit).c_str());
}

} // namespace

void RegisterProjectStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kProjectStrings); });
}

std::string IProjectFileHost::GetComputerName() const
{
    char name[257] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return name;
}

IProjectFileHost& GetProjectFileHost()
{
    IProjectFileHost* host = g_host.load();
    return host ? *host : g_defaultHost;
}

IProjectFileHost* SetProjectFileHost(IProjectFileHost* host) { return g_host.exchange(host); }

// ---------------------------------------------------------------- open

bool CVelmoraDoc::OnOpenDocument(const std::string& path)
{
    int32_t version = 0;
    int32_t model = 0;
    {
        plat::CStdFile file;
        if (!file.Open(path, plat::CStdFile::modeRead))
            return false;
        uint8_t start[8];
        if (file.Read(start, sizeof start) != sizeof start) {
            plat::MessageBox(kLoadFailedText, plat::kMessageBoxCaption, plat::MB_ICONWARNING);
            return false;
        }
        version = static_cast<int32_t>(start[0] | start[1] << 8 | start[2] << 16 | uint32_t{start[3]} << 24);
        model = static_cast<int32_t>(start[4] | start[5] << 8 | start[6] << 16 | uint32_t{start[7]} << 24);
    }
    if (version >= kLowestProjectVersion && !CheckFileModel(model, version, path))
        return false;
    if (version > kFileVersion) {
        plat::MessageBox(kTooNewVersionText, plat::kMessageBoxCaption, plat::MB_ICONINFORMATION);
        return false;
    }
    if (version < kLowestProjectVersion) {
        plat::MessageBox(kTooOldVersionText, plat::kMessageBoxCaption, plat::MB_ICONINFORMATION);
        return false;
    }

    IProjectFileHost& host = GetProjectFileHost();
    host.ScanBusModules(*this);
    const int32_t lastRowId = CViewItem::GetLastId();
    plat::CStdFile file;
    bool ok = file.Open(path, plat::CStdFile::modeRead);
    if (ok) {
        ok = WithoutArchiveFault([&] {
            plat::CArchive ar(&file, plat::CArchive::load);
            Serialize(ar);
        });
    }
    if (!ok) {
        CViewItem::SetLastId(lastRowId); // rows made by the failed read give their ids back
        plat::MessageBox(kLoadFailedText, plat::kMessageBoxCaption, plat::MB_ICONWARNING);
        return false;
    }
    SetPathName(path);
    SetModifiedFlag(false);
    host.OnDocumentOpened(*this);
    AutoAdjustColors();
    return true;
}

// ---------------------------------------------------------------- save

bool CVelmoraDoc::OnSaveDocument(const std::string& path)
{
    if (!path.empty())
        plat::CProfile::Default()->WriteString("WARNING", "LASTACTIVEDOC", path);

    // Written beside the old file and renamed over it only once complete. A link of the user's
    // own is followed to the project it names (it stays a link); one planted by anyone else is
    // replaced.
    plat::CSafeFile out(path, plat::CSafeFile::kFollowOwnLink);
    bool ok = !path.empty() && out.Open();
    std::FILE* fp = ok ? out.Stream() : nullptr;
    ok = fp != nullptr;
    if (ok) {
        RemoveStaleTemporaries(out.Destination(), out.TemporaryPath());
        CSaveFile file(fp);
        ok = WithoutArchiveFault([&] {
            plat::CArchive ar(&file, plat::CArchive::store);
            Serialize(ar);
        });
        ok = ok && out.Commit();
    }
    out.Abandon();
    if (!ok)
        plat::MessageBox(kSaveFailedText, plat::kMessageBoxCaption, plat::MB_ICONWARNING);
    else
        SetModifiedFlag(false);
    return ok;
}

bool CVelmoraDoc::OnFileSave(const SaveDialogRunner& runDialog)
{
    SetHeaderClock();
    if (!m_strPathName.empty())
        return OnSaveDocument(m_strPathName);
    CSaveProjectDlgData dlg;
    FillDefaultDialogTexts(dlg);
    if (!runDialog || !runDialog(dlg))
        return false;
    std::string path = dlg.chosenPath;
    if (dlg.chosenExtension != kExtensionWithoutDot)
        path += kProjectExtension;
    TakeDialogTexts(*this, dlg);
    if (!OnSaveDocument(path))
        return false;
    TakeSavedPath(path);
    return true;
}

bool CVelmoraDoc::OnFileSaveAs(const SaveDialogRunner& runDialog)
{
    SetHeaderClock();
    CSaveProjectDlgData dlg;
    dlg.initialPath = m_strPathName;
    // A capture that Auto Save wrote is one of its numbered series: Save As makes a project of
    // it, proposed by its name as a project file in the folder the project dialogs start in,
    // never as the series' file in the auto-save folder.
    if (EndsWith(m_strPathName, kAutoSaveExtension, true)) {
        const std::string name = std::filesystem::path(m_strPathName).filename().string();
        dlg.initialPath = name.substr(0, name.size() - std::strlen(kAutoSaveExtension)) + kProjectExtension;
    }
    if (m_strPathName.empty()) {
        FillDefaultDialogTexts(dlg);
    } else {
        dlg.project = GetHeaderFileName();
        dlg.title = GetHeaderTitle();
        dlg.author = GetHeaderAuthor();
        dlg.note = GetHeaderMemo();
    }
    if (!runDialog || !runDialog(dlg))
        return false;
    std::string path = dlg.chosenPath;
    if (!EndsWith(path, kProjectExtension, false))
        path += kProjectExtension;
    TakeDialogTexts(*this, dlg);
    if (!OnSaveDocument(path))
        return false;
    TakeSavedPath(path);
    return true;
}

void CVelmoraDoc::TakeSavedPath(const std::string& path)
{
    SetPathName(path);
    // Whichever window or question saved it (Save, Save As, the question at Close or Exit), a
    // file saved under a new name is offered again by the File menu's Recent File.
    if (ICaptureHost* host = GetCaptureHost())
        host->AddRecentFile(path);
}

// ---------------------------------------------------------------- preview

bool CProjectPreview::Read(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || std::filesystem::is_directory(path, ec))
        return false;
    plat::CStdFile file;
    if (!file.Open(path, plat::CStdFile::modeRead))
        return false;
    uint8_t head[kProjectHeaderEnd];
    const size_t got = file.Read(head, sizeof head);
    if (got < 8)
        return false;
    const uint32_t version = head[0] | head[1] << 8 | head[2] << 16 | uint32_t{head[3]} << 24;
    const uint32_t model = head[4] | head[5] << 8 | head[6] << 16 | uint32_t{head[7]} << 24;

    CProjectPreview p;
    p.autoSave = EndsWith(path, kAutoSaveExtension, true);
    if (static_cast<int32_t>(version) < kLowestProjectVersion) {
        RegisterProjectStrings();
        p.note = plat::LoadString(IDS_PREVIEW_LOW_VERSION);
        *this = p;
        return true;
    }
    if (got < sizeof head)
        return false;
    int found = 0;
    p.modelName = model == kKnownModelId ? CurrentIdentity().GetModelNameOfId(static_cast<uint16_t>(model), found)
                                         : std::string(kUnknownModelName);
    // the texts in file order, each up to its terminator or the field's end
    struct Field {
        std::string* text;
        size_t size;
    };
    const Field fields[] = {{&p.time, CVelmoraBaseDoc::kTimeSize},      {&p.date, CVelmoraBaseDoc::kDateSize},
                            {&p.project, CVelmoraBaseDoc::kFileNameSize}, {&p.author, CVelmoraBaseDoc::kAuthorSize},
                            {&p.title, CVelmoraBaseDoc::kTitleSize},     {&p.note, CVelmoraBaseDoc::kMemoSize}};
    size_t at = 8;
    for (const Field& f : fields) {
        const char* begin = reinterpret_cast<const char*>(head + at);
        const void* nul = std::memchr(begin, 0, f.size);
        *f.text = std::string(begin, nul ? static_cast<const char*>(nul) - begin : f.size);
        at += f.size;
    }
    *this = p;
    return true;
}

} // namespace velmora
