// Byte streams an archive reads from or writes to.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat {

// A stream refused a write (disk full, file not open, ...).
class CFileException : public std::runtime_error {
public:
    explicit CFileException(const std::string& what) : std::runtime_error(what) {}
};

// A seekable byte stream.
class CFile {
public:
    virtual ~CFile() = default;
    // Reads up to n bytes; returns how many were read.
    virtual size_t Read(void* buffer, size_t n) = 0;
    // Writes n bytes; throws CFileException when the stream refuses them.
    virtual void Write(const void* buffer, size_t n) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual uint64_t GetLength() const = 0;
    virtual void Seek(uint64_t position) = 0;
    uint64_t Remaining() const { return GetLength() - GetPosition(); }
};

// A stream over a growable byte vector.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::vector<uint8_t> bytes) : m_data(std::move(bytes)) {}
    size_t Read(void* buffer, size_t n) override;
    void Write(const void* buffer, size_t n) override;
    uint64_t GetPosition() const override { return m_pos; }
    uint64_t GetLength() const override { return m_data.size(); }
    void Seek(uint64_t position) override;
    const std::vector<uint8_t>& Data() const { return m_data; }
    std::vector<uint8_t> Detach();

private:
    std::vector<uint8_t> m_data;
    size_t m_pos = 0;
};

class CSafeFile;

// A stream over a file on disk. A file created is written through the safe writer: a new file
// beside it that takes its name at Commit, so that a write that fails or is not committed keeps
// the older file.
class CStdFile : public CFile {
public:
    enum Mode { modeRead, modeCreate };
    CStdFile();
    ~CStdFile() override;
    CStdFile(const CStdFile&) = delete;
    CStdFile& operator=(const CStdFile&) = delete;
    // Opens the file; false when it cannot be opened (or, created, may not be written).
    bool Open(const std::string& path, Mode mode);
    // A created file takes its name; false, the older file kept, when a write or this failed.
    bool Commit();
    // Closes the file; a created file not committed goes, the older one stays.
    void Close();
    bool IsOpen() const { return m_fp != nullptr; }
    size_t Read(void* buffer, size_t n) override;
    void Write(const void* buffer, size_t n) override;
    uint64_t GetPosition() const override;
    uint64_t GetLength() const override;
    void Seek(uint64_t position) override;

private:
    std::FILE* m_fp = nullptr;  // the created file's is its safe file's
    std::unique_ptr<CSafeFile> m_created;
    uint64_t m_pos = 0;    // tracked here: no system call per primitive
    uint64_t m_length = 0;
};

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

} // namespace plat
