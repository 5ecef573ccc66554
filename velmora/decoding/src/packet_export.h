// The packet list's hand-off to the export thread: the two records the thread
// reads, the export dialog's data formats against the list's number bases,
// the path and range rules, and the interfaces of the export dialog and thread
// (the export subsystem provides them; tests script them).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "packet_rows.h"

namespace velmora {

class CVelmoraDoc;

// Messages: the export request to the thread, the busy indicator to the main window.
inline constexpr unsigned kMsgExportPacketList = 0x40B;
inline constexpr unsigned kMsgExportBusy = 0x413;

// The first record: what to write and where.
struct PacketExportRequest {
    uint8_t busOutput = 0;        // "Bus Output Parameter": 1 "Yes", 0 "No"
    uint8_t reserved = 0;         // not set by the packet list
    int32_t reserved2 = 0;        // not set by the packet list
    int32_t sampleCount = 0;
    int32_t dataFormat = 0;       // 1-5
    int32_t dataFormat2 = 0;      // the same
    int32_t firstPacket = 0;      // 1-based
    int32_t lastPacket = 0;
    int32_t fileType = 0;         // 1 text, 2 CSV
    int32_t fromChoice = 0;       // 0 "First Packet", 1 "Final Packet", 2 "User Defined"
    int32_t toChoice = 0;
    int32_t packetsPerFile = 0;
    std::string path;
    CVelmoraDoc* doc = nullptr;
};

// The second record: the columns and the rows.
struct PacketExportOptions {
    uint8_t columns[5] = {1, 1, 1, 1, 1};  // "Packet#", "Name", "TimeStamp", "Length", "DESCRIBE"
    int32_t radix = 1;
    int32_t customColumns = 0;             // the "Option" columns in force: the pure data form (0 the report form)
    int32_t rowCount = 0;
    uint8_t popUp = 0;                     // "Pop up an export file automatically"
    const CPacketRowList* rows = nullptr;
};

// What the export thread gets: both records and a copy of the shown rows, all its own,
// so that a rebuild of the list while it writes neither frees nor changes them.
struct PacketExportJob {
    PacketExportRequest request;
    PacketExportOptions options;  // options.rows points at rows
    CPacketRowList rows;
};

// The list's radix code of an export-dialog data format (1-5), 0 for another format.
int ExportFormatToRadix(int format);
// The data format the dialog opens with for a list radix.
int RadixToExportFormat(int radix);
// The path with ".txt" (first filter) or ".csv" appended unless its last three characters
// are exactly that; the file type (1 text, 2 CSV).
std::string ExportPathWithExtension(const std::string& path, bool textFilter, int& fileType);
// The packet range from the dialog's choices and texts over rowCount rows (first <= last).
void ExportPacketRange(int fromChoice, const std::string& fromText, int toChoice, const std::string& toText,
                       int rowCount, int& first, int& last);
// True when a file of that path can be opened.
bool ExportFileExists(const std::string& path);

// The "Export Packet List" save dialog as the packet list drives it.
class IPacketExportDialog {
public:
    virtual ~IPacketExportDialog() = default;
    virtual void SetDocument(CVelmoraDoc* doc) = 0;
    virtual void SetPacketCount(int count) = 0;
    virtual void SetDataFormat(int format) = 0;
    // Range mode 1 with its end (the row count), or 0 and 0 without rows.
    virtual void SetRange(int mode, int end) = 0;
    virtual void SetColumns(const uint8_t columns[5], bool custom) = 0;
    // Modal; true on OK.
    virtual bool Run() = 0;
    virtual void GetColumns(uint8_t columns[5], bool& custom) const = 0;
    virtual std::string GetPathName() const = 0;
    // 0 the text filter, 1 the CSV filter.
    virtual int GetFilterIndex() const = 0;
    virtual int GetDataFormat() const = 0;
    virtual bool GetBusOutput() const = 0;
    virtual int GetFromChoice() const = 0;
    virtual int GetToChoice() const = 0;
    virtual std::string GetFromText() const = 0;
    virtual std::string GetToText() const = 0;
    virtual int GetPacketsPerFile() const = 0;
    virtual bool GetPopUp() const = 0;
};

// How the save dialog is made.
struct PacketExportDialogSetup {
    std::string defaultExtension = "*.csv";
    std::string fileName;
    bool hideReadOnly = true;
    std::string filter = "Text Files(*.txt)|*.txt|CSV Files(*.csv)|*.csv|";
};

// The export writer thread as the packet list starts it.
class IPacketExportThread {
public:
    virtual ~IPacketExportThread() = default;
    // Starts the thread; false when it cannot.
    virtual bool Start() = 0;
    // Thread message 0x40B with the job, which the thread owns and frees; false when it is not
    // taken (nothing is written).
    virtual bool PostExport(std::unique_ptr<PacketExportJob> job) = 0;
    // True once the thread has written its job and ended.
    virtual bool IsFinished() const { return false; }
};

// Makers of the dialog and the thread, installed by the export subsystem (or a test).
struct PacketExportFactory {
    std::function<std::unique_ptr<IPacketExportDialog>(const PacketExportDialogSetup&)> dialog;
    std::function<std::shared_ptr<IPacketExportThread>()> thread;
};
// Installs the makers; gives the previous ones.
PacketExportFactory SetPacketExportFactory(PacketExportFactory factory);
const PacketExportFactory& GetPacketExportFactory();

}  // namespace velmora
