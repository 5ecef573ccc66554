// Named locks between programs of one user: a lock file under the user's
// runtime folder stands in for a named system mutex (one per model name, and
// the program's own instance name).
#pragma once
#include <memory>
#include <string>

class QLockFile;

namespace velmora {

// Folder of the lock files: the user's runtime folder when it is the user's own and closed to
// others, else a per-user folder checked the same way, or the one set for tests. Empty when the
// folder fails the check (NamedLockFolderError says why): no lock is made then.
std::string NamedLockFolder();
// Why the lock folder is refused; empty while it is usable.
std::string NamedLockFolderError();
// Replaces the lock folder (tests); an empty text goes back to the runtime folder.
void SetNamedLockFolder(const std::string& folder);
// True while a live process holds the lock of that name.
bool IsNamedLockPresent(const std::string& name);

// Holds the lock of one name for as long as it lives.
class CNamedLock {
public:
    explicit CNamedLock(const std::string& name);
    ~CNamedLock();
    CNamedLock(const CNamedLock&) = delete;
    CNamedLock& operator=(const CNamedLock&) = delete;
    // True when this object holds the lock (false when another process holds it).
    bool IsHeld() const { return m_held; }

private:
    std::unique_ptr<QLockFile> m_file;
    bool m_held = false;
};

} // namespace velmora
