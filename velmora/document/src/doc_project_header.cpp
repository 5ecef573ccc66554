// The header block of the project file and the header texts of a new document.
#include "velmora_base_doc.h"

#include "archive_io.h"
#include "platform/string_table.h"
#include "project_file.h"

#include <ctime>

namespace velmora {

namespace {
constexpr const char* kDefaultProjectName = "File Name";
constexpr const char* kDefaultTitle = "File Titel";
constexpr const char* kDefaultAuthor = "File Author";
constexpr const char* kDefaultMemo = "Memo";
} // namespace

// Saving and loading run through this same sequence of Io calls, so their order is the file
// layout; moving or inserting one makes existing files unreadable.
void CVelmoraBaseDoc::SerializeHeader(plat::CArchive& ar)
{
    archive_io::Io io(ar);
    io.I32(m_nModelId);
    io.Text(m_szTime, kTimeSize);
    io.Text(m_szDate, kDateSize);
    io.Text(m_szFileName, kFileNameSize);
    io.Text(m_szAuthor, kAuthorSize);
    io.Text(m_szTitle, kTitleSize);
    io.Text(m_szMemo, kMemoSize);
    io.I32(m_nWaveFrameOpen);
    int32_t listing = 0; // always written as 0
    io.I32(listing);
    // Saving leaves m_nListFrameOpen as it is; only a load takes the word from the file.
    if (!ar.IsStoring())
        m_nListFrameOpen = listing;
    io.I32(m_nChannelCount);
    io.I32(m_nCurrentRow);
    io.I32(m_nSelectedRow);
    // The flags travel as three integers, and on loading a nonzero word, even 2, becomes true.
    int32_t flags[3] = {m_bDemoData, m_bReadOnlyFile, m_bSaveOverride};
    io.I32s(flags);
    if (!ar.IsStoring()) {
        m_bDemoData = flags[0] != 0;
        m_bReadOnlyFile = flags[1] != 0;
        m_bSaveOverride = flags[2] != 0;
    }
}

void CVelmoraBaseDoc::SetHeaderClock()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Both formats give eight characters, as in 09:05:07, so the text and its terminating null fit
    // in 16.
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    SetHeaderTime(text);
    std::strftime(text, sizeof text, "%m/%d/%y", &local);
    SetHeaderDate(text);
}

void CVelmoraBaseDoc::InitFileInfo()
{
    SetHeaderClock();
    // Of the four defaults only this one remains at the end; author, title and memo are set again
    // below.
    SetHeaderFileName(kDefaultProjectName);
    SetHeaderTitle(kDefaultTitle);
    SetHeaderAuthor(kDefaultAuthor);
    SetHeaderMemo(kDefaultMemo);
    RegisterProjectStrings();
    SetHeaderAuthor(GetProjectFileHost().GetComputerName().c_str());
    SetHeaderTitle(plat::LoadString(IDS_CASE_LEMMA).c_str());
    SetHeaderMemo("");
}

} // namespace velmora
