// A small file system of a case's own (a tmpfs), to fill up: a write meets a full disk where
// and when the case says. Mounting needs the right to (root in CI, not in every container):
// where the mount is refused, Mounted() is false and Why() says why, for the case's skip.
#pragma once
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace velmora_test {

class SmallFileSystem {
public:
    // Mounts size bytes (rounded up to whole pages) at the folder at, made where it is not.
    SmallFileSystem(const std::filesystem::path& at, size_t size) : m_at(at)
    {
        std::error_code ec;
        std::filesystem::create_directories(at, ec);
        const std::string options = "size=" + std::to_string(size) + ",mode=0755";
        if (::mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            m_why = std::string("no small file system can be mounted here: ") + std::strerror(errno);
            return;
        }
        m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_at.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Why() const { return m_why; }
    const std::filesystem::path& Path() const { return m_at; }

    // The free blocks, in bytes.
    size_t Free() const
    {
        struct statvfs st {};
        return ::statvfs(m_at.c_str(), &st) == 0 ? size_t(st.f_bavail) * st.f_frsize : 0;
    }
    // Takes every free block but room for keep bytes (in whole pages), with a file of its own.
    bool Fill(size_t keep = 0)
    {
        const size_t page = 4096;
        keep = (keep + page - 1) / page * page;
        const size_t free = Free();
        if (free < keep)
            return false;
        std::ofstream filler(m_at / ".filler", std::ios::binary | std::ios::app);
        const std::string block(page, 'x');
        for (size_t n = (free - keep) / page; n > 0 && filler; --n)
            filler.write(block.data(), block.size());
        filler.flush();
        return Free() == keep;
    }

private:
    std::filesystem::path m_at;
    bool m_mounted = false;
    std::string m_why;
};

}  // namespace velmora_test
