/*
 * Keeps a model's switches and limits in a record of fixed size and moves it between memory and
 * the option file. LoadFromFile reads the bytes, ReadImage refuses a wrong length, and Serialize
 * then fills the fields through an in-memory archive. As the length is checked before a field is
 * assigned, a refused file clears the loaded flag but leaves the earlier values in place. The flag
 * itself is not part of the file.
 */
#include "model_options.h"

#include "platform/archive.h"
#include "platform/file.h"

#include <filesystem>
#include <vector>

namespace velmora {

CModelOptions::CModelOptions()
{
    for (int i = 0; i < 8; ++i)
        m_values[i] = i;
}

void CModelOptions::Serialize(plat::CArchive& ar)
{
    if (ar.IsStoring()) {
        // The order of the fields is the file format: headers at bytes 0 and 4, model id at 8,
        // values at 10, switches at 42, limits at 242, end at 442. The reading branch must keep
        // the same order.
        ar.WriteLong(m_header1);
        ar.WriteLong(m_header2);
        ar.WriteWord(m_defaultModelId);
        for (int32_t v : m_values)
            ar.WriteLong(v);
        for (int32_t v : m_switches)
            ar.WriteLong(v);
        for (int32_t v : m_limits)
            ar.WriteLong(v);
        return;
    }
    // The whole record must be there, so a short one leaves this record as it was.
    ar.Require(kModelOptionFileSize);
    m_header1 = ar.ReadLong();
    m_header2 = ar.ReadLong();
    m_defaultModelId = ar.ReadWord();
    for (int32_t& v : m_values)
        v = ar.ReadLong();
    for (int32_t& v : m_switches)
        v = ar.ReadLong();
    for (int32_t& v : m_limits)
        v = ar.ReadLong();
}

bool CModelOptions::SetLoaded(bool flag)
{
    m_loaded = flag ? 1 : 0;
    return true;
}

int32_t CModelOptions::GetOption(int index) const
{
    return index >= 0 && index < kModelOptionCount ? m_switches[index] : 0;
}

int32_t CModelOptions::GetOption2(int index) const
{
    return index >= 0 && index < kModelOptionCount ? m_limits[index] : 0;
}

bool CModelOptions::ReadImage(const uint8_t* data, size_t size)
{
    if (size != kModelOptionFileSize)
        return false;
    plat::CMemFile file(std::vector<uint8_t>(data, data + size));
    plat::CArchive ar(&file, plat::CArchive::load);
    Serialize(ar);
    return true;
}

CModelOptions::LoadResult CModelOptions::LoadFromFile(const std::string& path)
{
    std::error_code ec;
    plat::CStdFile file;
    // With the error code, a path that cannot be examined counts as unreadable instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec) || !file.Open(path, plat::CStdFile::modeRead)) {
        m_loaded = 0;
        return unreadable;
    }
    // One byte more than the record shows a file that is too long.
    uint8_t buffer[kModelOptionFileSize + 1];
    // A longer file gives n = 443, which ReadImage refuses.
    const size_t n = file.Read(buffer, sizeof buffer);
    file.Close();
    if (!ReadImage(buffer, n)) {
        m_loaded = 0;
        return wrongSize;
    }
    m_loaded = 1;
    return loaded;
}

// Folder "/app" or "/app/" with model "la" gives "/app/OPT/la.opt"; an empty folder gives the
// relative path "OPT/la.opt".
std::string CModelOptions::OptionFilePath(const std::string& programFolder, const std::string& modelName)
{
    std::string path = programFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + kModelOptionFolder + "/" + modelName + kModelOptionExtension;
}

} // namespace velmora
