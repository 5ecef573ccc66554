#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <utility>

namespace plat {

namespace {

constexpr int kMaxLinkHops = 40;
constexpr mode_t kNewFileMode = 0666;
// A temporary name: the file's, the writer's mark and a random end in the writer's alphabet.
constexpr const char* kTemporaryMark = "~writing~";
constexpr char kTemporaryAlphabet[] = "0123456789abcdefghjkmnpqrstvwxyz";
constexpr size_t kTemporaryRandomChars = 10;
constexpr int kTemporaryNameTries = 100;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the target's own links lead to; the first path that is no link of this user.
std::string FollowOwnLinks(const std::string& target)
{
    std::string p = target;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
            return p;
        std::string next(static_cast<size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
        const ssize_t n = ::readlink(p.c_str(), next.data(), next.size());
        if (n <= 0 || static_cast<size_t>(n) >= next.size())
            return p;
        next.resize(static_cast<size_t>(n));
        p = next.front() == '/' ? next : (p.find('/') == std::string::npos ? next : FolderOf(p) + "/" + next);
    }
    return p;
}

// Creates a new file of this process alone (mode 0600, never through a link) under prefix and
// a random end; its descriptor, path set to its name; -1 with errno on failure.
int CreateTemporary(const std::string& prefix, std::string& path)
{
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        unsigned char random[kTemporaryRandomChars];
        size_t got = 0;
        while (got < sizeof random) {
            const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return -1;
            got += static_cast<size_t>(n);
        }
        std::string name = prefix;
        for (unsigned char r : random)
            name += kTemporaryAlphabet[r % (sizeof kTemporaryAlphabet - 1)];
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd >= 0) {
            path = std::move(name);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

mode_t CurrentUmask()
{
    // Read from the process's status: setting the mask, even for a moment, would change the
    // files other threads create meanwhile.
    std::FILE* f = std::fopen("/proc/self/status", "re");
    if (!f)
        return 022;
    mode_t mask = 022;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "Umask:", 6) != 0)
            continue;
        const char* p = line + 6;
        while (*p == ' ' || *p == '\t')
            ++p;
        unsigned value = 0;
        const char* end = p;
        while (*end >= '0' && *end <= '7')
            value = value * 8 + static_cast<unsigned>(*end++ - '0');
        if (end != p)
            mask = static_cast<mode_t>(value & 0777);
        break;
    }
    std::fclose(f);
    return mask;
}

std::string SafeFileTemporaryPrefix(const std::string& fileName)
{
    return "." + fileName + "." + kTemporaryMark;
}

bool IsSafeFileTemporaryName(const std::string& name, const std::string& fileName)
{
    const std::string prefix = SafeFileTemporaryPrefix(fileName);
    if (name.size() != prefix.size() + kTemporaryRandomChars || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string_view alphabet(kTemporaryAlphabet, sizeof kTemporaryAlphabet - 1);
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [&](char c) { return alphabet.find(c) != std::string_view::npos; });
}

CSafeFile::CSafeFile(std::string target, LinkRule rule) : m_target(std::move(target)), m_rule(rule) {}

CSafeFile::~CSafeFile()
{
    Abandon();
}

bool CSafeFile::Fail(int error)
{
    m_error = error ? error : EIO;
    return false;
}

// True when the running user may write the file at path (its effective ids, as an open would).
static bool MayWrite(const std::string& path)
{
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool CSafeFile::Open()
{
    Abandon();
    m_error = 0;
    m_writeFailed = false;
    m_inPlace = false;
    m_wroteThrough = false;
    m_pathHandedOut = false;
    m_finished = false;
    if (m_target.empty() || m_target.back() == '/')
        return Fail(EINVAL);
    m_destination = m_rule == kFollowOwnLink ? FollowOwnLinks(m_target) : m_target;
    // A file the user may not write is not replaced either (a link is replaced, never followed).
    struct stat old {};
    const bool exists = ::lstat(m_destination.c_str(), &old) == 0;
    if (exists && S_ISREG(old.st_mode) && !MayWrite(m_destination))
        return Fail(errno);
    std::string temp;
    const int fd = CreateTemporary(FolderOf(m_destination) + "/" + SafeFileTemporaryPrefix(NameOf(m_destination)), temp);
    if (fd < 0) {
        const int error = errno;
        // A folder that takes no new file: the user's own writable file in it is written in place.
        if ((error == EACCES || error == EPERM) && exists && S_ISREG(old.st_mode) && old.st_uid == ::geteuid())
            return OpenInPlace(old) || Fail(error);
        return Fail(error);
    }
    m_fd = fd;
    m_temp = std::move(temp);
    return true;
}

bool CSafeFile::OpenInPlace(const struct stat& old)
{
    // Read and write: what the file holds is kept, to be put back if the write does not end well.
    int fd = ::open(m_destination.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const bool readable = fd >= 0;
    if (!readable && errno == EACCES)
        fd = ::open(m_destination.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat now {};
    // Still the file that was checked (no link or other file put there meanwhile).
    if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_ino != old.st_ino || now.st_dev != old.st_dev ||
        now.st_uid != ::geteuid()) {
        ::close(fd);
        errno = EACCES;
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_original.clear();
    if (readable) {
        std::string held(static_cast<size_t>(now.st_size), '\0');
        size_t got = 0;
        while (got < held.size()) {
            const ssize_t n = ::pread(fd, held.data() + got, held.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        // A file that grew meanwhile is not one this copy could put back. A descriptor of its
        // own puts the contents back once the writer's is closed (and what its stream still
        // held has gone out).
        char more = 0;
        if (got == held.size() && ::pread(fd, &more, 1, static_cast<off_t>(got)) == 0) {
            m_restoreFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (m_restoreFd >= 0)
                m_original = std::move(held);
        }
    }
    m_fd = fd;
    m_inPlace = true;
    return true;
}

void CSafeFile::EndInPlace(bool committed)
{
    if (m_restoreFd < 0)
        return;
    if (!committed && (m_wroteThrough || m_pathHandedOut)) {
        size_t done = 0;
        while (done < m_original.size()) {
            const ssize_t n = ::pwrite(m_restoreFd, m_original.data() + done, m_original.size() - done,
                                       static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        if (done == m_original.size() && ::ftruncate(m_restoreFd, static_cast<off_t>(done)) == 0)
            ::fsync(m_restoreFd);
    }
    ::close(m_restoreFd);
    m_restoreFd = -1;
    m_original.clear();
    m_original.shrink_to_fit();
}

std::FILE* CSafeFile::Stream()
{
    if (!m_stream && m_fd >= 0) {
        m_wroteThrough = true;
        m_stream = ::fdopen(m_fd, "wb");
        if (!m_stream)
            Fail(errno);
    }
    return m_stream;
}

std::string CSafeFile::WritePath() const
{
    if (m_fd < 0)
        return std::string();
    const std::string own = "/proc/self/fd/" + std::to_string(m_fd);
    struct stat viaName {}, viaDescriptor {};
    if (::stat(own.c_str(), &viaName) == 0 && ::fstat(m_fd, &viaDescriptor) == 0 &&
        viaName.st_ino == viaDescriptor.st_ino && viaName.st_dev == viaDescriptor.st_dev) {
        m_pathHandedOut = true;
        return own;
    }
    m_pathHandedOut = true;
    return m_temp;
}

bool CSafeFile::Write(const void* data, size_t size)
{
    if (m_fd < 0 || m_writeFailed)
        return false;
    m_wroteThrough = true;
    if (size == 0)
        return true;
    if (m_stream) {
        errno = 0;
        if (std::fwrite(data, 1, size, m_stream) != size) {
            m_writeFailed = true;
            return Fail(errno);
        }
        return true;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_writeFailed = true;
            return Fail(n < 0 ? errno : ENOSPC);
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CSafeFile::Finish()
{
    if (m_finished)
        return true;
    if (m_fd < 0)
        return m_error ? false : Fail(EBADF);
    bool ok = !m_writeFailed;
    if (ok && m_stream) {
        errno = 0;
        if (std::fflush(m_stream) != 0 || std::ferror(m_stream))
            ok = Fail(errno);
    }
    if (ok && m_inPlace && m_wroteThrough) {
        // What the file held past the new data goes (the new data were written from its start).
        const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
        if (end < 0 || ::ftruncate(m_fd, end) != 0)
            ok = Fail(errno);
    }
    if (ok && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        ok = Fail(errno);
    if (ok && !m_inPlace) {
        // The bits of the file it replaces when that is the user's own (who may read and write
        // it, never set-id bits), else a new file's; a file the user may not write (made so
        // since the open) is not replaced.
        struct stat st {};
        const bool old = ::lstat(m_destination.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        if (old && !MayWrite(m_destination))
            ok = Fail(errno);
        const mode_t mode = old && st.st_uid == ::geteuid() ? (st.st_mode & 0777) : (kNewFileMode & ~CurrentUmask());
        if (ok && ::fchmod(m_fd, mode) != 0)
            ok = Fail(errno);
    }
    const int closed = m_stream ? std::fclose(m_stream) : ::close(m_fd);
    if (closed != 0 && ok)
        ok = Fail(errno);
    m_stream = nullptr;
    m_fd = -1;
    if (!ok) {
        if (!m_inPlace)
            ::unlink(m_temp.c_str());
        else
            EndInPlace(false);
        m_temp.clear();
        m_inPlace = false;
        return false;
    }
    m_finished = true;
    return true;
}

bool CSafeFile::Commit()
{
    if (!Finish())
        return false;
    m_finished = false;
    bool ok = true;
    if (!m_inPlace) {
        // Checked again: a file made read-only since the data were finished is not replaced.
        struct stat st {};
        if (::lstat(m_destination.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !MayWrite(m_destination))
            ok = Fail(errno);
        if (ok && ::rename(m_temp.c_str(), m_destination.c_str()) != 0)
            ok = Fail(errno);
        if (!ok)
            ::unlink(m_temp.c_str());
    } else {
        EndInPlace(true);
    }
    m_temp.clear();
    m_inPlace = false;
    return ok;
}

void CSafeFile::Abandon()
{
    if (m_stream)
        std::fclose(m_stream);
    else if (m_fd >= 0)
        ::close(m_fd);
    m_stream = nullptr;
    // Only the file this object made (an open or finished one); a committed file has no
    // temporary name any more, and a file written in place gets its contents back.
    if (!m_inPlace && !m_temp.empty())
        ::unlink(m_temp.c_str());
    m_fd = -1;
    m_finished = false;
    if (m_inPlace)
        EndInPlace(false);
    m_temp.clear();
    m_inPlace = false;
}

CSafeFileInlet::CSafeFileInlet(CSafeFile& file) : m_file(file) {}

CSafeFileInlet::~CSafeFileInlet()
{
    End();
}

bool CSafeFileInlet::Open()
{
    if (m_read >= 0 || !m_file.IsOpen())
        return false;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    // The name must reach this pipe: the other code opens it anew.
    struct stat viaName {}, viaDescriptor {};
    const std::string name = "/proc/self/fd/" + std::to_string(ends[1]);
    if (::stat(name.c_str(), &viaName) != 0 || ::fstat(ends[1], &viaDescriptor) != 0 ||
        viaName.st_ino != viaDescriptor.st_ino) {
        const int error = errno ? errno : ENOENT;
        ::close(ends[0]);
        ::close(ends[1]);
        errno = error;
        return false;
    }
    m_read = ends[0];
    m_write = ends[1];
    m_ok = true;
    m_reader = std::thread([this] {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(m_read, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                break;
            if (n < 0) {
                m_ok = false;
                break;
            }
            // After a failed write the rest is still read, so that the writer never waits.
            if (m_ok && !m_file.Write(buffer, static_cast<size_t>(n)))
                m_ok = false;
        }
    });
    return true;
}

std::string CSafeFileInlet::Path() const
{
    return m_write >= 0 ? "/proc/self/fd/" + std::to_string(m_write) : std::string();
}

bool CSafeFileInlet::End()
{
    if (m_read < 0)
        return false;
    ::close(m_write);
    m_write = -1;
    if (m_reader.joinable())
        m_reader.join();
    ::close(m_read);
    m_read = -1;
    return m_ok;
}

bool WriteFileSafely(const std::string& path, std::string_view data, CSafeFile::LinkRule rule)
{
    CSafeFile file(path, rule);
    if (!file.Open() || !file.Write(data) || !file.Commit()) {
        const int error = file.Error();
        file.Abandon();
        errno = error;
        return false;
    }
    return true;
}

}  // namespace plat
