// The packet section of a packet-list export file: the section title, the
// data-format line, and the packets of a range in the report form (a title
// line over a value line per chunk of fields) or the pure data form (one line
// of values per packet), as text or CSV.
#pragma once
#include <cstdint>
#include <string>

#include "export_road.h"
#include "packet_rows.h"

namespace velmora {

// String ids of the packet section.
enum PacketExportStringId : unsigned {
    IDS_EXPORT_SIEVE = 61627,         // "//Sieve out the display of the data."
    IDS_EXPORT_STYLE_HEX = 61641,     // "The style of the Data's display of Bus is Hexadecimal.\n"
    IDS_EXPORT_STYLE_DEC = 61642,
    IDS_EXPORT_STYLE_BIN = 61643,
    IDS_EXPORT_STYLE_ASCII = 61785,
    IDS_EXPORT_STYLE_SIGNED = 65065,
    IDS_EXPORT_STYLE_GRAY = 65068,
    IDS_EXPORT_STYLE_COMPLEMENT = 65070,
};
void RegisterPacketExportStrings();

// What the writers read: the columns, the layout and the rows.
struct PacketWriterOptions {
    uint8_t columns[5] = {1, 1, 1, 1, 1};  // "Packet#", "Name", "TimeStamp", "Length", "DESCRIBE"
    int layout = 0;                        // 0 report form, other pure data form
    const CPacketRowList* rows = nullptr;
    // The part file: before each packet the writers ask its stop check and hand it what has grown
    // large (null: everything stays in out).
    CExportPartFile* file = nullptr;
};
enum PacketColumn { kColumnPacket = 0, kColumnName, kColumnTimeStamp, kColumnLength, kColumnDescribe };

// Packets first..last (1-based, inclusive) of the rows.
struct PacketWriteRange {
    int first = 1;
    int last = 0;
};

// The column width of a text of length w: the next multiple of 10 above w, or w + 4 when w is one.
int PacketColumnWidth(int length);
// Appends spaces up to width characters (a longer text gets none).
void AppendPadded(std::string& out, const char* text, int width);

void WritePacketTable(const PacketWriteRange& range, const PacketWriterOptions& options, std::string& out);
void WritePacketLines(const PacketWriteRange& range, const PacketWriterOptions& options, std::string& out);
void WritePacketTableCsv(const PacketWriteRange& range, const PacketWriterOptions& options, std::string& out);
void WritePacketLinesCsv(const PacketWriteRange& range, const PacketWriterOptions& options, std::string& out);

// The section of part `part` (the range cut to it: packetsPerFile packets from first + part x packetsPerFile):
// the title, the format line of format2 (1-7), then the packets by file type (1 text, 2 CSV) and layout.
void WritePacketBody(PacketWriteRange range, int part, int packetsPerFile, int format2, int fileType,
                     const PacketWriterOptions& options, std::string& out);

}  // namespace velmora
