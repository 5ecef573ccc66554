// The folder where one user's programs keep their locks and sockets, out of reach of everyone
// else on the machine.
#pragma once
#include <string>

namespace plat {

// True when path is a folder itself (not a link), owned by this user, that only the owner may
// read, write or enter (mode 0700).
bool IsPrivateFolder(const std::string& path);

// The user's runtime folder: XDG_RUNTIME_DIR when it passes IsPrivateFolder, otherwise
// "<temporary folder>/<name>-<user id>", made with mode 0700 when missing and then checked.
// Empty, with the reason in error, when that folder fails the check (someone else's, open to
// others, or a link): it is never used then.
std::string UserRuntimeFolder(const std::string& name, std::string& error);

}  // namespace plat
