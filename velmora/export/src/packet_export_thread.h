// The packet-list export worker: it splits the packet range into part files
// (in a folder named after the file when there is more than one), writes the
// capture header into part 0 and the packet section into every part on the
// export road, then lets its document go, which ends the busy indicator.
#pragma once
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "doc_export.h"
#include "export_road.h"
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

// The plan for path and packets first..last with perFile packets a file.
ExportPartPlan PlanPacketParts(const std::string& path, int first, int last, int perFile);

// Shows why a part file could not be made or written: the low-disk text when the disk is full
// (error is the system's error number), else "Failed to Open/Create file!".
void ShowExportFileFailure(int error);

// What the export reports and asks outside itself (tests record them).
struct PacketExportHooks {
    // The export has ended (the busy indicator closes as the export lets its document go).
    std::function<void()> finished;
    std::function<void(const std::string& path)> open;       // opens a finished file with its program
    // Writes a part file's bytes (unset: fwrite); tests make it fail.
    std::function<size_t(const void* data, size_t size, FILE* file)> write;
};
// Replaces the hooks the export threads use; gives the previous ones.
PacketExportHooks SetPacketExportHooks(PacketExportHooks hooks);
// A copy of the hooks in force.
PacketExportHooks GetPacketExportHooks();

// The capture header of a packet export into out (nothing when the request asks for none).
void WritePacketHeader(const PacketExportRequest& request, const std::string& fileName, std::string& out,
                       int* headerLength = nullptr);
// Writes every part of the job now, on the calling thread, holding the job's document by the pin
// (taken here when none is given); false when a folder or file could not be made or written, or
// the document has an export running already.
bool RunPacketExport(const PacketExportJob& job, std::unique_ptr<CExportPin> pin = nullptr);
// Puts the size of the file in kilobytes into its "//File size:" line, keeping every other byte;
// a file without that line stays as it is. False when the file cannot be read or written.
bool StampFileSize(const std::string& path);

// The export thread: Start, then one job; it writes and reports, then ends. The thread owns
// what it works on and holds the job's document by a pin taken as the job is posted, so the
// object may go at any time without waiting for it (a thread without a job ends at once), and
// the document stops the export before it goes.
struct WaveExportJob;
class CExportFileThread : public IPacketExportThread {
public:
    CExportFileThread();
    ~CExportFileThread() override;
    CExportFileThread(const CExportFileThread&) = delete;
    CExportFileThread& operator=(const CExportFileThread&) = delete;
    bool Start() override;
    // False when the job's document has an export running already.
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
        std::unique_ptr<CExportPin> pin;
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
