// Permission bits stop no write of root's, and CI runs the tests as root: a case about a
// read-only file or a closed folder runs the writer under an ordinary user. As root, the scope
// below runs the whole process as user and group 65534 (its effective ids, its groups; the real
// and saved ids stay root's, so the end of the scope takes them back); run as any other user, the
// test already is an ordinary user and the scope changes nothing. A fork is not used: the writers
// under test run in Qt programs with threads, whose locks a forked child could find held.
#pragma once
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace velmora_test {

inline constexpr uid_t kOtherUserId = 65534;  // "nobody": a user id that is not the test's own

class CAsOrdinaryUser {
public:
    CAsOrdinaryUser()
    {
        if (::geteuid() != 0)
            return;
        const int n = ::getgroups(0, nullptr);
        m_groups.resize(n > 0 ? static_cast<size_t>(n) : 0);
        if (n > 0 && ::getgroups(n, m_groups.data()) != n)
            m_groups.clear();
        const gid_t other = kOtherUserId;
        if (::setgroups(1, &other) != 0 || ::setresgid(-1, other, -1) != 0 || ::setresuid(-1, kOtherUserId, -1) != 0) {
            Restore();
            return;
        }
        m_switched = true;
    }
    ~CAsOrdinaryUser() { Restore(); }
    CAsOrdinaryUser(const CAsOrdinaryUser&) = delete;
    CAsOrdinaryUser& operator=(const CAsOrdinaryUser&) = delete;

    // True when the process now runs as an ordinary user (switched, or never root).
    bool Ok() const { return m_switched || m_wasOrdinary; }

private:
    void Restore()
    {
        if (::geteuid() != 0 && !m_wasOrdinary) {
            (void)::setresuid(-1, 0, -1);
            (void)::setresgid(-1, 0, -1);
            (void)::setgroups(m_groups.size(), m_groups.data());
        }
        m_switched = false;
    }
    bool m_wasOrdinary = ::geteuid() != 0;
    bool m_switched = false;
    std::vector<gid_t> m_groups;
};

// The user id the scope above runs as.
inline uid_t OrdinaryUserId()
{
    return ::geteuid() == 0 ? kOtherUserId : ::geteuid();
}

// True when the ordinary user may pass through path and every folder above it.
inline bool OrdinaryUserReaches(const std::filesystem::path& path)
{
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    if (ec)
        return false;
    const uid_t uid = OrdinaryUserId();
    const gid_t gid = ::geteuid() == 0 ? static_cast<gid_t>(kOtherUserId) : ::getegid();
    std::filesystem::path at;
    for (const std::filesystem::path& part : full) {
        at /= part;
        struct stat st {};
        if (::stat(at.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        const mode_t pass = st.st_uid == uid ? S_IXUSR : st.st_gid == gid ? S_IXGRP : S_IXOTH;
        if (!(st.st_mode & pass))
            return false;
    }
    return true;
}

// The folder a case that runs a writer as the ordinary user makes its files in: the temporary
// folder where that user can reach it, else the first of the system's shared temporary folders
// that user can (a runner's private TMPDIR, 0700, is closed to every other user).
inline std::filesystem::path OrdinaryUserTempBase()
{
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (!ec && OrdinaryUserReaches(temp))
        return temp;
    for (const char* shared : {"/tmp", "/var/tmp", "/dev/shm"})
        if (OrdinaryUserReaches(shared))
            return shared;
    return ec ? std::filesystem::path("/tmp") : temp;
}

// A new folder of the test's below OrdinaryUserTempBase (name followed by six random
// characters), which others may pass through; empty when it cannot be made.
inline std::filesystem::path MakeOrdinaryUserFolder(const std::string& name)
{
    std::string pattern = (OrdinaryUserTempBase() / (name + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr || ::chmod(pattern.c_str(), 0755) != 0)
        return std::filesystem::path();
    return pattern;
}

// Gives a file or folder the test made to the ordinary user (nothing to do unless root).
inline bool GiveToOrdinaryUser(const std::string& path)
{
    return ::geteuid() != 0 || ::lchown(path.c_str(), kOtherUserId, kOtherUserId) == 0;
}

// The targets a print must not write, for a writer run as the ordinary user: in the user's own
// folder "victim.txt" and a read-only "old.pdf" (text older), and in a folder that takes no new
// file of that user (another user's, when the tests run as root) a link to the victim at
// linkName. Removed with the object.
struct CRefusedPrintTargets {
    std::filesystem::path base, own, foreign, victim, readOnly, link;

    bool Make(const std::string& folderName, const std::string& linkName, const std::string& older)
    {
        namespace fs = std::filesystem;
        base = OrdinaryUserTempBase() / (folderName + "_" + std::to_string(::getpid()));
        fs::remove_all(base);
        own = base / "own";
        foreign = base / "foreign";
        fs::create_directories(own);
        fs::create_directories(foreign);
        victim = own / "victim.txt";
        readOnly = own / "old.pdf";
        link = foreign / linkName;
        std::ofstream(victim) << "the user's own file";
        std::ofstream(readOnly) << older;
        fs::create_symlink(victim, link);
        for (const fs::path& p : {own, victim, readOnly})
            if (!GiveToOrdinaryUser(p.string()))
                return false;
        return ::chmod(base.c_str(), 0755) == 0 && ::chmod(readOnly.c_str(), 0444) == 0 &&
               ::chmod(foreign.c_str(), ::geteuid() == 0 ? 0755 : 0555) == 0;
    }
    ~CRefusedPrintTargets()
    {
        namespace fs = std::filesystem;
        std::error_code ignored;
        if (!base.empty()) {
            fs::permissions(foreign, fs::perms::owner_all, fs::perm_options::add, ignored);
            fs::remove_all(base, ignored);
        }
    }
};

}  // namespace velmora_test
