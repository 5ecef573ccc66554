/*
 * Finds a folder for the program's locks that no other user can enter: the session's runtime
 * folder if it passes the privacy check, else a per-user folder under the temporary one, made when
 * missing and put through the same check.
 */
#include "platform/user_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace plat {

bool IsPrivateFolder(const std::string& path)
{
    // lstat does not follow a final link, so a link to a private folder fails; set-id and sticky
    // bits fail too.
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 07777) == 0700;
}

std::string UserRuntimeFolder(const std::string& name, std::string& error)
{
    error.clear();
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/' && IsPrivateFolder(runtime))
        return runtime;
    std::string base;
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/')
        base = tmp;
    else
        base = "/tmp";
    // "/tmp//" becomes "/tmp", while a lone "/" stays and is dropped below, giving "/x-1000" and
    // not "//x-1000".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string folder = (base == "/" ? std::string() : base) + "/" + name + "-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) == 0) {
        ::chmod(folder.c_str(), 0700);  // whatever the mask: made here, it is ours
    } else if (errno != EEXIST) {
        error = "The folder " + folder + " cannot be made (" + std::strerror(errno) + ").";
        return {};
    }
    // After EEXIST the name may be another user's folder, a link or a plain file.
    if (!IsPrivateFolder(folder)) {
        error = "The folder " + folder +
                " is not this user's own folder closed to everyone else: it is not used for the program's locks.";
        return {};
    }
    return folder;
}

}  // namespace plat
