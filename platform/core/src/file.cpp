#include "platform/file.h"

#include "platform/safe_file.h"

#include <algorithm>
#include <cstring>

namespace plat {

// ---------------------------------------------------------------- CMemFile

size_t CMemFile::Read(void* buffer, size_t n)
{
    // Seek may leave the position past the end; returning here also keeps the subtraction below
    // from wrapping.
    if (m_pos >= m_data.size())
        return 0;
    const size_t k = std::min(n, m_data.size() - m_pos);
    if (k)
        std::memcpy(buffer, m_data.data() + m_pos, k);
    m_pos += k;
    return k;
}

void CMemFile::Write(const void* buffer, size_t n)
{
    if (n == 0)
        return;
    const size_t end = m_pos + n;
    if (end < m_pos)
        throw CFileException("The memory stream cannot grow that far.");
    if (end > m_data.size())
        m_data.resize(end); // bytes between the old end and m_pos are zeros
    std::memcpy(m_data.data() + m_pos, buffer, n);
    m_pos = end;
}

void CMemFile::Seek(uint64_t position)
{
    // The size stays as it is until a write: with 4 bytes stored, seeking to 10 and writing 2
    // gives 12, with zeros in bytes 4 to 9.
    m_pos = static_cast<size_t>(position);
}

std::vector<uint8_t> CMemFile::Detach()
{
    std::vector<uint8_t> out = std::move(m_data);
    // A moved-from vector has unspecified contents; clearing it lets the stream be used again from
    // empty.
    m_data.clear();
    m_pos = 0;
    return out;
}

// ---------------------------------------------------------------- CStdFile

CStdFile::CStdFile() = default;

CStdFile::~CStdFile()
{
    Close();
}

bool CStdFile::Open(const std::string& path, Mode mode)
{
    Close();
    if (mode == modeCreate) {
        auto created = std::make_unique<CSafeFile>(path);
        if (!created->Open() || !created->Stream())
            return false;
        m_fp = created->Stream();
        m_created = std::move(created);
    } else {
        m_fp = std::fopen(path.c_str(), "rb");
    }
    if (!m_fp)
        return false;
    m_pos = 0;
    m_length = 0;
    if (mode == modeRead) {
        if (fseeko(m_fp, 0, SEEK_END) != 0) {
            Close();
            return false;
        }
        const off_t len = ftello(m_fp);
        if (len < 0 || fseeko(m_fp, 0, SEEK_SET) != 0) {
            Close();
            return false;
        }
        m_length = static_cast<uint64_t>(len);
    }
    return true;
}

bool CStdFile::Commit()
{
    const bool ok = m_created && m_created->Commit();
    Close();
    return ok;
}

void CStdFile::Close()
{
    if (m_created) {
        m_created->Abandon();  // a no-op once committed
        m_created.reset();
    } else if (m_fp) {
        std::fclose(m_fp);
    }
    m_fp = nullptr;
    m_pos = 0;
    m_length = 0;
}

size_t CStdFile::Read(void* buffer, size_t n)
{
    if (!m_fp || n == 0)
        return 0;
    const size_t k = std::fread(buffer, 1, n, m_fp);
    m_pos += k;
    return k;
}

void CStdFile::Write(const void* buffer, size_t n)
{
    if (!m_fp)
        throw CFileException("The file is not open.");
    if (n == 0)
        return;
    if (m_created ? !m_created->Write(buffer, n) : std::fwrite(buffer, 1, n, m_fp) != n)
        throw CFileException("The file could not be written (the disk may be full).");
    m_pos += n;
    m_length = std::max(m_length, m_pos);
}

uint64_t CStdFile::GetPosition() const
{
    return m_pos;
}

uint64_t CStdFile::GetLength() const
{
    return m_length;
}

void CStdFile::Seek(uint64_t position)
{
    if (!m_fp)
        return;
    // m_pos follows only a seek that worked, so it keeps matching the C file.
    if (fseeko(m_fp, static_cast<off_t>(position), SEEK_SET) == 0)
        m_pos = position;
}

// ---------------------------------------------------------------- helpers

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    CStdFile f;
    if (!f.Open(path, CStdFile::modeRead))
        return false;
    const uint64_t len = f.GetLength();
    try {
        out.resize(static_cast<size_t>(len));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A short read empties out, so the caller gets the whole file or nothing.
    if (len && f.Read(out.data(), out.size()) != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace plat
