/*
 * Builds the packet section of an export file by appending to a caller's string. WritePacketBody
 * cuts the range to one part, writes the heading lines and picks one of four thin writers, which
 * share WriteTable for the report form and WriteLines for the pure data form. Both loops, when
 * options.file is set, consult it before each packet and return early if it says so. Text still in
 * the string at the end is left for the caller to write.
 */
#include "packet_export_file.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "packet_list_model.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

const plat::StringEntry kExportStrings[] = {
    {IDS_EXPORT_SIEVE, "//Sieve out the display of the data.", nullptr, nullptr},
    {IDS_EXPORT_STYLE_HEX, "The style of the Data's display of Bus is Hexadecimal.\n", nullptr, nullptr},
    {IDS_EXPORT_STYLE_DEC, "The style of the Data's display of Bus is Decimal.\n", nullptr, nullptr},
    {IDS_EXPORT_STYLE_BIN, "The style of the Data's display of Bus is Binary.\n", nullptr, nullptr},
    {IDS_EXPORT_STYLE_ASCII, "The style of the Data's display of Bus is ASCII.\n", nullptr, nullptr},
    {IDS_EXPORT_STYLE_SIGNED, "The style of the Data's display of Bus is Decimal(Signed).\n", nullptr, nullptr},
    {IDS_EXPORT_STYLE_GRAY, "The style of the Data's display of Bus is Gray Code.\n", nullptr, nullptr},
    {IDS_EXPORT_STYLE_COMPLEMENT, "The style of the Data's display of Bus is Complement.\n", nullptr, nullptr},
};

// Format codes 1-7 against their lines.
constexpr unsigned kStyleIds[8] = {0,
                                   IDS_EXPORT_STYLE_BIN,
                                   IDS_EXPORT_STYLE_DEC,
                                   IDS_EXPORT_STYLE_SIGNED,
                                   IDS_EXPORT_STYLE_HEX,
                                   IDS_EXPORT_STYLE_ASCII,
                                   IDS_EXPORT_STYLE_GRAY,
                                   IDS_EXPORT_STYLE_COMPLEMENT};

constexpr int kTableChunk = 30;     // fields a line, text report form
constexpr int kTableCsvChunk = 50;  // fields a line, CSV report form
constexpr int kLineItems = 50;      // items a line, pure data forms

int Length(const char* text)
{
    return static_cast<int>(std::strlen(text));
}

// Lines of a packet in the report form: one per chunk of fields, at least one.
int ChunkCount(const CPacketRow& row, int chunk)
{
    // Rounds up: 31 fields in chunks of 30 give 60 / 30 = 2. No fields give 29 / 30 = 0, raised to
    // 1 so the packet still gets its leading columns and length.
    return std::max(1, (row.GetFieldCount() + chunk - 1) / chunk);
}

void WriteTable(const PacketWriteRange& range, const PacketWriterOptions& o, std::string& out, bool csv)
{
    if (!o.rows)
        return;
    const int chunk = csv ? kTableCsvChunk : kTableChunk;
    const bool packet = o.columns[kColumnPacket] != 0, name = o.columns[kColumnName] != 0,
               time = o.columns[kColumnTimeStamp] != 0;
    auto cell = [&](const char* text, int width) {
        if (csv) {
            out += text;
            out += ',';
        } else {
            AppendPadded(out, text, width);
        }
    };
    for (int n = range.first; n <= range.last; ++n) {
        if (o.file && (o.file->Stop() || !o.file->Spill(out)))
            return;
        // Packet numbers start at 1 and row indexes at 0; a missing row ends the section.
        const CPacketRow* row = o.rows->GetRow(n - 1);
        if (!row)
            break;
        const int nameWidth = PacketColumnWidth(Length(row->m_name.GetText()));
        const int chunks = ChunkCount(*row, chunk);
        for (int c = 1; c <= chunks; ++c) {
            // With 45 fields and chunks of 30, chunk 2 covers indexes 30 to 44.
            const int from = chunk * (c - 1);
            const int to = std::min(chunk * c, row->GetFieldCount());
            const bool lastChunk = c == chunks;
            for (int line = 0; line < 2; ++line) {  // 0 titles, 1 values
                auto text = [line](const CPacketField& f) { return line == 0 ? f.GetTitle() : f.GetText(); };
                if (c == 1) {
                    if (packet)
                        cell(text(row->m_packet), 12);
                    if (name)
                        cell(text(row->m_name), nameWidth);
                    if (time)
                        cell(text(row->m_timeStamp), 12);
                }
                int i = from;
                for (; i < to; ++i) {
                    const CPacketField* f = row->GetField(i);
                    if (!f)
                        break;
                    // Sized by the longer of title and value so both lines of the chunk stay
                    // aligned: a 7-character title over a 12-character value takes 20 on each.
                    cell(text(*f), PacketColumnWidth(std::max(Length(f->GetTitle()), Length(f->GetText()))));
                }
                // The length ends the last chunk without padding or comma; an earlier, full chunk
                // gets only the line break.
                if (lastChunk) {
                    out += text(row->m_length);
                    out += '\n';
                } else if (i - from == chunk) {
                    out += '\n';
                }
            }
        }
        if (!csv)
            out += '\n';
    }
}

void WriteLines(const PacketWriteRange& range, const PacketWriterOptions& o, std::string& out, char separator)
{
    if (!o.rows || o.rows->GetCount() == 0)
        return;
    RegisterPacketListStrings();
    // Compared with the field titles below to recognise the fields that kColumnDescribe switches
    // off.
    const std::string describe = plat::LoadString(IDS_PACKET_DESCRIBE);
    for (int n = range.first; n <= range.last; ++n) {
        if (o.file && (o.file->Stop() || !o.file->Spill(out)))
            return;
        const CPacketRow* row = o.rows->GetRow(n - 1);
        if (!row)
            break;
        // A packet without fields gets no line here, whereas the report form still prints it.
        if (row->GetFieldCount() < 1)
            continue;
        int count = 0;
        auto item = [&](const char* text) {
            out += text;
            out += separator;
            ++count;
        };
        if (o.columns[kColumnPacket])
            item(row->m_packet.GetText());
        if (o.columns[kColumnName])
            item(row->m_name.GetText());
        if (o.columns[kColumnTimeStamp])
            item(row->m_timeStamp.GetText());
        for (int i = 0; i < row->GetFieldCount(); ++i) {
            const CPacketField* f = row->GetField(i);
            if (!f)
                break;
            // Wraps before an item rather than after it. With the three leading columns on, 47
            // fields bring count to 50 and the 48th starts a new line. The test for count > 0 is
            // needed because 0 % 50 is also 0 and would put a break before the first item.
            if (count > 0 && count % kLineItems == 0) {
                out += '\n';
                count = 0;
            }
            if (o.columns[kColumnDescribe] || describe != f->GetTitle())
                item(f->GetText());
        }
        // Bypasses item(), so the length gets no separator and does not count towards the wrap.
        if (o.columns[kColumnLength])
            out += row->m_length.GetText();
        out += '\n';
    }
}

}  // namespace

void RegisterPacketExportStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kExportStrings); });
}

int PacketColumnWidth(int length)
{
    // For lengths from 0 up the result exceeds the length, so at least one blank separates
    // neighbouring cells: 9 gives 10, 10 gives 14, 12 gives 20.
    return length % 10 != 0 ? (length / 10 + 1) * 10 : length + 4;
}

void AppendPadded(std::string& out, const char* text, int width)
{
    const int n = Length(text);
    out += text;
    // The comparison also keeps the difference positive before the cast to size_t, which would
    // turn a negative one into a huge count.
    if (n < width)
        out.append(static_cast<size_t>(width - n), ' ');
}

void WritePacketTable(const PacketWriteRange& range, const PacketWriterOptions& options, std::string& out)
{
    WriteTable(range, options, out, false);
}

void WritePacketTableCsv(const PacketWriteRange& range, const PacketWriterOptions& options, std::string& out)
{
    WriteTable(range, options, out, true);
}

void WritePacketLines(const PacketWriteRange& range, const PacketWriterOptions& options, std::string& out)
{
    WriteLines(range, options, out, '/');
}

void WritePacketLinesCsv(const PacketWriteRange& range, const PacketWriterOptions& options, std::string& out)
{
    WriteLines(range, options, out, ',');
}

void WritePacketBody(PacketWriteRange range, int part, int packetsPerFile, int format2, int fileType,
                     const PacketWriterOptions& options, std::string& out)
{
    RegisterPacketExportStrings();
    if (part > 0)
        range.first += part * packetsPerFile;
    // Packets 1 to 12 at 5 a file: part 0 becomes 1 to 5, part 1 becomes 6 to 10, and part 2
    // starts at 11 and keeps 12 as its end because 16 is past the range.
    if (range.first + packetsPerFile <= range.last)
        range.last = range.first + packetsPerFile - 1;
    out += plat::LoadString(IDS_EXPORT_SIEVE);
    out += '\n';
    out.append(96, '-');
    out += '\n';
    // Keeps the index inside kStyleIds, whose slot 0 is only a filler; other codes get no style
    // line.
    if (format2 >= 1 && format2 <= 7)
        out += plat::LoadString(kStyleIds[format2]);
    out += "\n\n";
    const bool report = options.layout == 0;
    if (fileType == 2)
        report ? WritePacketTableCsv(range, options, out) : WritePacketLinesCsv(range, options, out);
    else
        report ? WritePacketTable(range, options, out) : WritePacketLines(range, options, out);
}

}  // namespace velmora
