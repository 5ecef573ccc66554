// A file that stood before a write: its bytes and its inode, so that a case can show after a
// failed, refused or stopped write that the same file is still there with the same contents,
// and the names in a folder, to show that the write left nothing of its own.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace velmora_test {

class KeptFile {
public:
    KeptFile() = default;
    // Writes bytes as the file at path (replacing what was there) and takes note of it.
    static KeptFile Make(const std::filesystem::path& path, const std::string& bytes)
    {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        return Of(path);
    }
    // Takes note of the file at path as it is now.
    static KeptFile Of(const std::filesystem::path& path)
    {
        KeptFile f;
        f.m_path = path;
        f.m_bytes = Read(path);
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            f.m_inode = st.st_ino;
            f.m_device = st.st_dev;
        }
        return f;
    }
    const std::filesystem::path& Path() const { return m_path; }
    const std::string& Bytes() const { return m_bytes; }

    // The same file (inode) with the same bytes.
    ::testing::AssertionResult Unchanged() const
    {
        struct stat st {};
        if (::lstat(m_path.c_str(), &st) != 0)
            return ::testing::AssertionFailure() << m_path << " is gone";
        if (!S_ISREG(st.st_mode) || st.st_ino != m_inode || st.st_dev != m_device)
            return ::testing::AssertionFailure() << m_path << " is another file now";
        const std::string now = Read(m_path);
        if (now != m_bytes)
            return ::testing::AssertionFailure()
                   << m_path << " holds " << now.size() << " other bytes (had " << m_bytes.size() << ")";
        return ::testing::AssertionSuccess();
    }

    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
    std::string m_bytes;
    ino_t m_inode = 0;
    dev_t m_device = 0;
};

// The names in folder (not below it), sorted.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace velmora_test
