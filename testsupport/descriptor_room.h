// Room for so many more open files and not one more: the process's descriptor limit lowered
// to just above its n lowest free descriptors while the object lives, so that the open after
// them fails (EMFILE), as in a process that has run out of descriptors. The limit is the
// process's: for a case whose own writer opens the files meanwhile.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>

#include <cerrno>

namespace velmora_test {

class DescriptorRoom {
public:
    explicit DescriptorRoom(int n)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        int free = 0;
        rlim_t limit = 0;
        for (int fd = 0; rlim_t(fd) < m_old.rlim_cur; ++fd) {
            if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF && ++free > n) {
                limit = rlim_t(fd);
                break;
            }
        }
        rlimit lower = m_old;
        lower.rlim_cur = limit;
        m_set = limit > 0 && ::setrlimit(RLIMIT_NOFILE, &lower) == 0;
    }
    ~DescriptorRoom()
    {
        if (m_set)
            ::setrlimit(RLIMIT_NOFILE, &m_old);
    }
    DescriptorRoom(const DescriptorRoom&) = delete;
    DescriptorRoom& operator=(const DescriptorRoom&) = delete;
    bool Set() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};

}  // namespace velmora_test
