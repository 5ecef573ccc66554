// Auto-save of captures to numbered files and the browsing between them.
#include "capture_host.h"
#include "doc_host.h"
#include "doc_strings.h"
#include "velmora_doc.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/string_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace velmora {

namespace {
// Reads digits up to the first other character: "12a" gives 12, while "a12" and an empty text give
// 0.
int LeadingNumber(const std::string& text)
{
    long long v = 0;
    for (char ch : text) {
        if (!std::isdigit(static_cast<unsigned char>(ch)))
            break;
        // Capping at the largest int in each round also keeps v * 10 within long long, however
        // many digits follow.
        v = std::min<long long>(v * 10 + (ch - '0'), 0x7FFFFFFF);
    }
    return static_cast<int>(v);
}

bool EndsWithNoCase(const std::string& s, const std::string& tail)
{
    if (s.size() < tail.size())
        return false;
    // Compares from the end of s; the casts are needed because tolower is undefined for negative
    // char values.
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i])) !=
            std::tolower(static_cast<unsigned char>(tail[i])))
            return false;
    return true;
}

bool StartsWithNoCase(const std::string& s, const std::string& head)
{
    if (s.size() < head.size())
        return false;
    for (size_t i = 0; i < head.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(head[i])))
            return false;
    return true;
}

plat::CProfile& Profile() { return *plat::CProfile::Default(); }
} // namespace

// True for a file that can be opened for reading, so one without read permission counts as absent.
bool CVelmoraDoc::FileExists(const std::string& path)
{
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    // Opening a folder for reading can succeed on Linux, so folders are ruled out separately.
    return !std::filesystem::is_directory(path);
}

// Takes a numbered path apart: "/data/LA(12).qvc" gives folder "/data", prefix "LA" and number 12,
// from which MakeAutoSavePath builds the same path again. On false the outputs are untouched. The
// extension is not checked.
bool CVelmoraDoc::SplitAutoSavePath(const std::string& path, std::string& folder, std::string& prefix, int& number)
{
    if (path.empty())
        return false;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    const std::string name = path.substr(slash + 1);
    // The last parentheses hold the number, so the prefix may contain some itself: "run(2)(5).qvc"
    // has prefix "run(2)" and number 5.
    const size_t o = name.rfind('(');
    const size_t c = name.rfind(')');
    if (o == std::string::npos || c == std::string::npos || c < o)
        return false;
    folder = path.substr(0, slash);
    prefix = name.substr(0, o);
    number = LeadingNumber(name.substr(o + 1, c - o - 1));
    return true;
}

// Scans the folder once and returns the larger of the number of matching files and the highest
// number among them.
int CVelmoraDoc::GetHighestAutoSaveNumber(const std::string& folder, const std::string& prefix)
{
    int count = 0;
    int highest = 0;
    // With the error code a missing or unreadable folder gives an empty listing instead of an
    // exception, and the result is 0.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The folder listing's pattern prefix*.qvc matches without regard to case.
        if (!StartsWithNoCase(name, prefix) || !EndsWithNoCase(name, kAutoSaveExtension))
            continue;
        std::error_code dirEc;
        if (entry.is_directory(dirEc))
            continue;
        const size_t o = name.rfind('(');
        const size_t c = name.rfind(')');
        // The whole text before the parenthesis must equal the prefix, now with regard to case:
        // "LAB(9).qvc" does not count for "LA".
        if (o == std::string::npos || c == std::string::npos || o >= c || o <= 1 || name.compare(0, o, prefix) != 0)
            continue;
        ++count;
        highest = std::max(highest, LeadingNumber(name.substr(o + 1, c - o - 1)));
    }
    // LA(3) and LA(7) give 7; LA(a) and LA(b) carry no digits, so their count of 2 wins over 0.
    return std::max(count, highest);
}

// Steps down over gaps: from 5, with just LA(2) left, it tries 4 and 3 and then returns 2. Without
// a hit, path keeps its value.
bool CVelmoraDoc::FindPreviousAutoSaved(std::string& path, const std::string& folder, const std::string& prefix,
                                        int number)
{
    for (int n = number - 1; n >= 1; --n) {
        const std::string candidate = MakeAutoSavePath(folder, prefix, n);
        if (FileExists(candidate)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

bool CVelmoraDoc::FindNextAutoSaved(std::string& path, const std::string& folder, const std::string& prefix,
                                    int number)
{
    // Gaps in the numbering do not end the search, so it needs the highest number in the folder as
    // its upper limit.
    const int top = GetHighestAutoSaveNumber(folder, prefix);
    for (int n = number + 1; n <= top && n > number; ++n) {
        const std::string candidate = MakeAutoSavePath(folder, prefix, n);
        if (FileExists(candidate)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

// Starts from the document's own path, so it fails for a document whose name has no number in
// parentheses. Direction 1 looks for a lower number, 2 for a higher one.
bool CVelmoraDoc::FindAutoSavedNeighbour(int direction, std::string& path) const
{
    std::string folder, prefix;
    int number = 0;
    if (!SplitAutoSavePath(GetPathName(), folder, prefix, number))
        return false;
    if (direction == 1)
        return FindPreviousAutoSaved(path, folder, prefix, number);
    if (direction == 2)
        return FindNextAutoSaved(path, folder, prefix, number);
    return false;
}

// Verifies that the file the stored numbering continues from still exists. With "auto" 1 and
// "autonum" 7 but no file number 7, both keys are reset and the result is false; AutoSaveCapture
// then takes its start from the folder scan.
bool CVelmoraDoc::CheckAutoSaveNumbering()
{
    if (!m_autoSave.enabled)
        return false;
    const int cont = Profile().GetInt(kAutoSaveSection, kAutoSaveContinueKey, 0);
    const int number = Profile().GetInt(kAutoSaveSection, kAutoSaveNumberKey, 1);
    if (cont != 0 && !FileExists(MakeAutoSavePath(m_autoSave.folder, m_autoSave.prefix, number))) {
        Profile().WriteInt(kAutoSaveSection, kAutoSaveContinueKey, 0);
        Profile().WriteInt(kAutoSaveSection, kAutoSaveNumberKey, 1);
        return false;
    }
    return true;
}

// Picks a number, saves under it and records it in the profile. The result is false when auto-save
// is off, the disk space is too low or the save fails.
bool CVelmoraDoc::AutoSaveCapture()
{
    if (!m_autoSave.enabled)
        return false;
    RegisterDocumentStrings();
    // Without a document host the disk space check is skipped.
    const IDocumentHost* host = GetDocumentHost();
    if (host && !host->HasEnoughDiskSpace(host->EstimateAutoSaveSpace(*this), GetPathName())) {
        plat::MessageBox(plat::LoadString(IDS_DISK_TOO_LOW), plat::kMessageBoxCaption, plat::MB_OK);
        return false;
    }
    const int cont = Profile().GetInt(kAutoSaveSection, kAutoSaveContinueKey, 0);
    int n = Profile().GetInt(kAutoSaveSection, kAutoSaveNumberKey, 1);
    bool ask = true;
    bool first = true;
    std::string path;
    while (true) {
        // When continuing, a stored 7 leads to 8 without a scan. Otherwise the folder decides as
        // well: a stored 1 with files up to 4 leads to 5. Later rounds just count up.
        if (first)
            n = cont != 0 ? n + 1 : std::max(n, GetHighestAutoSaveNumber(m_autoSave.folder, m_autoSave.prefix) + 1);
        else
            ++n;
        first = false;
        path = MakeAutoSavePath(m_autoSave.folder, m_autoSave.prefix, n);
        // With asking switched off the first candidate is taken, even if that replaces a file.
        if (!m_bAskBeforeReplace || !FileExists(path))
            break;
        if (!ask)
            continue;
        const int answer = plat::MessageBox(plat::LoadString(IDS_FILE_EXISTS_REPLACE), plat::kMessageBoxCaption,
                                            plat::MB_YESNO | plat::MB_ICONQUESTION);
        if (answer == plat::IDYES) {
            // The choice stays in the document, so later captures replace existing files without a
            // question.
            m_bAskBeforeReplace = false;
            break;
        }
        // After a No the loop moves on silently to the first free number, so the question appears
        // at most once per capture.
        ask = false;
    }
    InitFileInfo();
    // A failed save has shown its own message; the run ends as with too little disk space,
    // and the numbering and the last path stay as they were.
    if (!OnSaveDocument(path))
        return false;
    // Stores the number just used, not the next one, because the continuing branch adds 1 and
    // CheckAutoSaveNumbering looks for this very file.
    Profile().WriteInt(kAutoSaveSection, kAutoSaveContinueKey, 1);
    Profile().WriteInt(kAutoSaveSection, kAutoSaveNumberKey, n);
    m_autoSave.lastPath = path;
    SendProgress(kProgressAutoSaved);
    return true;
}

} // namespace velmora
