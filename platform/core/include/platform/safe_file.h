// Writing a file so that nothing another user plants can steer it: the data go into a new file
// beside the target, created for this process alone under a name no one can guess, and that file
// replaces the target only once it is complete. A link found at the target is replaced, never
// written through; a reader sees the old file or the new one, never half of it. A file the user
// may not write is refused (EACCES), as opening it would be; where the folder takes no new file,
// the user's own writable file there is written in place (then the data replace it as they go,
// and a write that fails or is given up puts back what the file held, as far as it can be read).
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

namespace plat {

class CSafeFile {
public:
    enum LinkRule {
        kReplaceLink,   // a link at the target is replaced by the new file
        kFollowOwnLink  // a link of this user is followed to the file it names (a project kept
                        // behind a link of the user's own); a link of anyone else is replaced
    };
    explicit CSafeFile(std::string target, LinkRule rule = kReplaceLink);
    // A file not committed is removed.
    ~CSafeFile();
    CSafeFile(const CSafeFile&) = delete;
    CSafeFile& operator=(const CSafeFile&) = delete;

    // Creates the new file (or opens the file to be written in place); false (errno in Error)
    // when it cannot be made or the target may not be written.
    bool Open();
    bool IsOpen() const { return m_fd >= 0; }
    // The new file's descriptor and a buffered stream on it (owned by this object; -1 / null
    // until Open).
    int Descriptor() const { return m_fd; }
    std::FILE* Stream();
    // Appends bytes; false once any write has failed.
    bool Write(const void* data, size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Writes the data out to the disk, gives the file its permission bits (those of the file it
    // replaces when that is the user's own, else a new file's under the process's mask) and
    // renames it over the target.
    // False, the target as it was, when any step fails.
    bool Commit();
    // The steps of Commit but the rename: the data out on the disk, the bits given and the new
    // file closed (no descriptor stays), so that a run of files can take their names together
    // once each is whole. Commit then only renames it, Abandon removes it. False, the new file
    // removed, when a step fails.
    bool Finish();
    // Removes the new file; the target stays as it was.
    void Abandon();
    // The system's error number of the step that failed (0 while none has).
    int Error() const { return m_error; }
    const std::string& Target() const { return m_target; }
    // True when the target itself is being written (its folder takes no new file).
    bool InPlace() const { return m_inPlace; }
    // The file the commit replaces (the target, or what an own link of it names).
    const std::string& Destination() const { return m_destination; }
    const std::string& TemporaryPath() const { return m_temp; }
    // A name for code that opens files by name only (a library, a printer): it reaches the new
    // file itself through its descriptor, whatever is done to the names in the folder; the new
    // file's name where the system offers no such entry.
    std::string WritePath() const;

private:
    bool Fail(int error);
    bool OpenInPlace(const struct stat& old);
    // The end of a write in place: unless committed, what the file held goes back into it.
    void EndInPlace(bool committed);
    std::string m_target;
    std::string m_destination;
    std::string m_temp;
    LinkRule m_rule;
    int m_fd = -1;
    std::FILE* m_stream = nullptr;
    int m_error = 0;
    bool m_writeFailed = false;
    bool m_inPlace = false;
    bool m_finished = false;  // Finish went well: the new file waits for its rename
    bool m_wroteThrough = false;  // data came through Write or Stream (not only by name)
    mutable bool m_pathHandedOut = false;  // WritePath gave the file's name to other code
    // Written in place: the file's contents at the open, and a descriptor to put them back with.
    std::string m_original;
    int m_restoreFd = -1;
};

// The whole of data as the file at path, through a CSafeFile; false (target unchanged) on failure.
bool WriteFileSafely(const std::string& path, std::string_view data, CSafeFile::LinkRule rule = CSafeFile::kReplaceLink);

// The process's file mode mask, read without changing it.
mode_t CurrentUmask();

// The temporary name a CSafeFile of target uses: a dot, the file name, a dot, the writer's
// mark "~writing~" and ten random characters of its own alphabet (the prefix up to the random
// part).
std::string SafeFileTemporaryPrefix(const std::string& fileName);
// True when name is one a CSafeFile of a file named fileName could have given its new file.
bool IsSafeFileTemporaryName(const std::string& name, const std::string& fileName);

// A name through which code that opens its file by name and never says whether a write failed
// (a printer) writes into a CSafeFile: the name leads to a pipe, and a thread of this object's
// own passes every byte on through the file's checked Write, so a byte the disk refuses is
// known. The file is the caller's, to be committed or abandoned after End.
class CSafeFileInlet {
public:
    explicit CSafeFileInlet(CSafeFile& file);
    // Ends as End does: the other code must have closed its file.
    ~CSafeFileInlet();
    CSafeFileInlet(const CSafeFileInlet&) = delete;
    CSafeFileInlet& operator=(const CSafeFileInlet&) = delete;
    // Makes the pipe and starts the thread; false (errno set) when they cannot be made.
    bool Open();
    // The name to hand the other code (empty until Open).
    std::string Path() const;
    // Once the other code has closed its file: the last bytes are passed on; true when every
    // byte written to the name reached the file.
    bool End();

private:
    CSafeFile& m_file;
    int m_read = -1;
    int m_write = -1;
    std::thread m_reader;
    bool m_ok = true;  // the reader's, read after the join
};

}  // namespace plat
