// The packet-list export worker: after its start pause it splits the packet
// range into part files (in a folder named after the file when there is more
// than one), writes the capture header into part 0 and the packet section
// into every part, then reports the end to the main frame.
#pragma once
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "packet_export.h"

namespace velmora {

// String ids of the export's messages and of the header.
enum ExportStringId : unsigned {
    IDS_EXPORT_OPEN_FAILED = 61584,    // "Failed to Open/Create file!"
    IDS_EXPORT_CATALOG = 65072,        // "It needs to create the new catalog for Export. The "
    IDS_EXPORT_CATALOG_EXISTS = 65073, // " catalog  has existed, please reselect!"
    IDS_EXPORT_FILE_SIZE = 61597,      // "//File size:"
    IDS_EXPORT_DISK_TOO_LOW = 65097,   // "The software detects that the free hard disk space in your PC is too low!"
};
void RegisterExportThreadStrings();

// Where the parts of an export go (packet or waveform export).
struct PacketPartPlan {
    bool folder = false;      // the parts go into a new folder
    std::string folderPath;
    std::string base;         // part paths are base [+ "_k"] + extension
    std::string extension;    // the chosen path's last four characters
    bool numbered = false;    // names carry "_k"
};
using ExportPartPlan = PacketPartPlan;
// The plan for path and count records with perFile records a file: more records than one file
// holds go into a folder named after the file, as numbered parts; otherwise the one file has
// the chosen name.
ExportPartPlan PlanExportParts(const std::string& path, long long count, int perFile);
// The plan for path and packets first..last with perFile packets a file.
PacketPartPlan PlanPacketParts(const std::string& path, int first, int last, int perFile);
std::string PacketPartPath(const PacketPartPlan& plan, int part);

// Shows why a part file could not be made or written: the low-disk text when the disk is full
// (error is the system's error number), else "Failed to Open/Create file!".
void ShowExportFileFailure(int error);
// Makes the folder of a split export; false after showing why not: the catalog text when it
// exists already, the file failure text for any other cause.
bool MakeExportFolder(const std::string& folder, const std::string& chosenPath);
// Removes what a failed export made: its part files and, when it made one, its folder.
void RemoveFailedExport(const PacketPartPlan& plan, int partsMade);

// What the export reports and asks outside itself (tests record them).
struct PacketExportHooks {
    std::function<void()> finished;                          // 0x414: the busy indicator closes
    std::function<void(const std::string& path)> open;       // opens a finished file with its program
    // Writes a part file's bytes (unset: fwrite); tests make it fail.
    std::function<size_t(const void* data, size_t size, FILE* file)> write;
    // The two sampling lines of the main frame for the header ("" when none).
    std::function<std::string(const CVelmoraDoc&)> samplingModeLine;
    std::function<std::string(const CVelmoraDoc&)> samplingRateLine;
};
// Replaces the hooks the export threads use; gives the previous ones.
PacketExportHooks SetPacketExportHooks(PacketExportHooks hooks);
// A copy of the hooks in force.
PacketExportHooks GetPacketExportHooks();

// The capture header of a packet export into out (nothing when the request asks for none).
void WritePacketHeader(const PacketExportRequest& request, const std::string& fileName, std::string& out,
                       int* headerLength = nullptr);
// Writes every part of the job now, on the calling thread; false when a folder or file could not be made.
bool RunPacketExport(const PacketExportJob& job);
// Puts the size of the file in kilobytes into its "//File size:" line, keeping every other byte;
// a file without that line stays as it is. False when the file cannot be read or written.
bool StampFileSize(const std::string& path);

// The export thread: Start, then one job; it waits, writes and reports, then ends. The thread
// owns what it works on, so the object may go at any time without waiting for it (a thread
// without a job ends at once).
struct WaveExportJob;
class CExportFileThread : public IPacketExportThread {
public:
    CExportFileThread();
    ~CExportFileThread() override;
    CExportFileThread(const CExportFileThread&) = delete;
    CExportFileThread& operator=(const CExportFileThread&) = delete;
    bool Start() override;
    bool PostExport(std::unique_ptr<PacketExportJob> job) override;
    // The waveform export (thread message 0x40F): written at once, part after part.
    bool PostWaveExport(std::unique_ptr<WaveExportJob> job);
    bool IsFinished() const override;
    // Waits until the thread has ended (tests).
    void Join();

private:
    struct State {
        std::mutex lock;
        std::condition_variable wake;
        std::unique_ptr<PacketExportJob> job;
        std::unique_ptr<WaveExportJob> wave;
        bool posted = false;
        bool quit = false;
        bool done = false;
    };
    std::shared_ptr<State> m_state;
    bool m_bStarted = false;
};

// Installs CExportFileThread as the packet list's export thread.
void InstallPacketExportThread();

}  // namespace velmora
