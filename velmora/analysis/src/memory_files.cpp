// Analyzer files: the writers of the head and the two layouts, the readers of
// the import and the merge, and the merge of two tables.
#include "memory_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "doc_host.h"
#include "platform/safe_file.h"
#include "platform/sheet_file.h"
#include "platform/string_table.h"

namespace velmora {

namespace fs = std::filesystem;

namespace {

// These texts are part of the file format as well as labels. The writers put them in the labels
// lines and ParseColumnKinds compares fields with the same entries, so changing Addr, Data(R) or
// Data(W) also changes which files can be read back.
const plat::StringEntry kFileStrings[] = {
    {IDS_MEM_OPEN_FAILED, "Failed to Open/Create file!", nullptr, nullptr},
    {IDS_MEM_FILE_SIZE, "//File size:", nullptr, nullptr},
    {IDS_MEM_CREATED, "// File created on:", nullptr, nullptr},
    {IDS_MEM_FILE_NAME, "//Filename:", nullptr, nullptr},
    {IDS_MEM_CSV_DATA, "Data", nullptr, nullptr},
    {IDS_MEM_ADDR, "Addr", nullptr, nullptr},
    {IDS_MEM_DATA_READ, "Data(R)", nullptr, nullptr},
    {IDS_MEM_DATA_WRITE, "Data(W)", nullptr, nullptr},
    {IDS_MEM_PARAMETERS, "//Logic Analyzer dynamic memory module relative parameter ", nullptr, nullptr},
    {IDS_MEM_EXPORT, "Export", nullptr, nullptr},
    {IDS_MEM_IMPORT, "Import", nullptr, nullptr},
};

std::string S(unsigned id)
{
    // Registering on each lookup frees callers from any set-up order; after the first call it
    // costs only a check of a static.
    RegisterMemFileStrings();
    return plat::StringTable::Instance().LoadString(id);
}

std::string Spaces(int n)
{
    return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string();
}

// Column width in characters for the text layout, taken from the table kind.
int Width(const CMemGroupTable& t)
{
    return t.tableKind > 10 ? 16 : 8;
}

std::string KindLabel(int16_t kind, bool csv)
{
    if (kind == 0)
        return S(IDS_MEM_DATA_READ);
    if (kind == 1)
        return S(IDS_MEM_DATA_WRITE);
    // The layout matters only for a kind other than 0 and 1; the read and write labels are the
    // same in both.
    return csv ? S(IDS_MEM_CSV_DATA) : std::string("Data");
}

std::string Trim(const std::string& s)
{
    const char* ws = " \t\r\n\v\f";
    const size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos)
        return std::string();
    return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

bool StartsWith(const std::string& s, const std::string& head)
{
    return s.compare(0, head.size(), head) == 0 && s.size() >= head.size();
}

// Caption and gap rows, and the rows that have no cells, are two lines whatever the layout.
bool WriteSpecialRow(CMemTextOut& out, const CMemRow& row)
{
    // This test comes first, so a caption or gap row gets its mark only when it has at least one
    // cell. The two blank lines keep every table row two lines long, which the odd/even test of
    // the sheet readers relies on.
    if (row.cells.empty()) {
        out.Write("\n\n");
        return true;
    }
    if (row.isCaption) {
        out.Write("Head\n" + row.caption + "\n");
        return true;
    }
    if (row.isGap) {
        out.Write("Bomit\n" + row.gapText + "\n");
        return true;
    }
    return false;
}

// A file with the read-only mark cannot be opened for writing, whoever asks.
bool IsMarkedReadOnly(const std::string& path)
{
    struct stat st {};
    // The owner's write bit is tested because a privileged user could open the file in spite of
    // it. A path that does not exist, or is not a regular file, counts as not marked, so new files
    // can still be created.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

}  // namespace

void RegisterMemFileStrings()
{
    static const bool registered = (plat::RegisterStrings(kFileStrings), true);
    (void)registered;
}

void CMemTextOut::Write(const std::string& text)
{
    WriteAt(m_bytes.size(), text);
}

// Overwrites from a byte offset and grows the buffer where the text runs past its end. Offsets
// count the expanded bytes, since every newline is stored as carriage return plus newline.
void CMemTextOut::WriteAt(uint64_t position, const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    if (position > m_bytes.size())
        m_bytes.resize(position, '\0');
    const size_t at = static_cast<size_t>(position);
    // Only bytes already there are replaced and the rest is appended. With 10 bytes held and 4
    // written at offset 8, over is 2 and the buffer ends at 12 bytes.
    const size_t over = std::min(bytes.size(), m_bytes.size() - at);
    m_bytes.replace(at, over, bytes);
}

bool HasTxtExtension(const std::string& path)
{
    // Case-sensitive, and the dot must belong to an extension: "a.txt" passes, while "atxt" and a
    // file named just ".txt" do not.
    return fs::path(path).extension().string() == ".txt";
}

bool EndsWithTxt(const std::string& path)
{
    // Looser than HasTxtExtension, as no dot is needed: "atxt" passes here.
    return path.size() >= 3 && path.compare(path.size() - 3, 3, "txt") == 0;
}

void WriteFileHeader(CMemFileKind& kind, CMemTextOut& out, const std::string& fileName, const std::tm& date)
{
    out.Write(CurrentIdentity().GetExportBanner());
    out.Write(S(IDS_MEM_FILE_NAME) + " " + fileName + "\n");
    out.Write(S(IDS_MEM_FILE_SIZE));
    // Remembered for WriteFileSize, which can fill in the size only once the whole file has been
    // built.
    kind.sizePosition = out.GetLength();
    // The dashes hold room for the size. Writing "4 KB" and its line end later covers 6 of the
    // 125, so the other 119 stay as a line of their own and no later byte moves.
    out.Write(std::string(125, '-') + "\n");
    char when[32];
    std::snprintf(when, sizeof when, "  %04d/%02d/%02d\n", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    out.Write(S(IDS_MEM_CREATED) + when);
    out.Write(S(IDS_MEM_PARAMETERS));
    out.Write("\n\n");
}

// Any kind other than kText is written as comma-separated values.
void WriteTable(const CMemFileKind& kind, CMemTextOut& out, const CMemGroupTable* table)
{
    if (kind.kind == CMemFileKind::kText)
        WriteTableText(kind, out, table);
    else
        WriteTableCsv(kind, out, table);
}

// Writes each data row as a labels line and a values line with matching columns. A null table
// writes nothing, which leaves a file with a head only.
void WriteTableText(const CMemFileKind&, CMemTextOut& out, const CMemGroupTable* table)
{
    if (!table)
        return;
    const int w = Width(*table);
    const std::string addr = S(IDS_MEM_ADDR);
    for (int r = 0; r < table->GetRowCount(); ++r) {
        const CMemRow& row = *table->GetRow(r);
        if (WriteSpecialRow(out, row))
            continue;
        std::string labels, values;
        for (const CMemCell& c : row.cells) {
            const std::string label = KindLabel(c.dataSlot.kind, false);
            // The address column is three characters narrower than the data column. At width 8 a
            // read cell gives "Addr /Data(R) /". Spaces returns nothing for a negative count, so a
            // longer text is kept whole and merely shifts the columns after it.
            labels += addr + Spaces(w - static_cast<int>(addr.size()) - 3) + "/" + label +
                      Spaces(w - static_cast<int>(label.size())) + "/";
            values += c.addressSlot.text + Spaces(w - static_cast<int>(c.addressSlot.text.size()) - 3) + "/" +
                      c.dataSlot.text + Spaces(w - static_cast<int>(c.dataSlot.text.size())) + "/";
        }
        out.Write(labels + "\n" + values + "\n");
    }
}

void WriteTableCsv(const CMemFileKind&, CMemTextOut& out, const CMemGroupTable* table)
{
    if (!table)
        return;
    const std::string addr = S(IDS_MEM_ADDR);
    for (int r = 0; r < table->GetRowCount(); ++r) {
        const CMemRow& row = *table->GetRow(r);
        if (WriteSpecialRow(out, row))
            continue;
        std::string labels, values;
        for (const CMemCell& c : row.cells) {
            // The comma after the last field is needed too, because the parsers take a field only
            // when a separator ends it.
            labels += addr + "," + KindLabel(c.dataSlot.kind, true) + ",";
            values += c.addressSlot.text + "," + c.dataSlot.text + ",";
        }
        out.Write(labels + "\n" + values + "\n");
    }
}

void WriteFileSize(const CMemFileKind& kind, CMemTextOut& out)
{
    // Has to run after everything else is written, since the length is taken now. The shift
    // divides by 1024 and rounds down, so 3000 bytes become "2 KB".
    out.WriteAt(kind.sizePosition, std::to_string(out.GetLength() >> 10) + " KB\n");
}

// Builds the complete file in memory and returns its bytes; nothing is written to disk here.
std::string BuildAnalyzerFile(int fileKind, const std::string& fileName, const CMemGroupTable* table,
                              const std::tm& date)
{
    CMemFileKind kind;
    kind.kind = fileKind;
    CMemTextOut out;
    WriteFileHeader(kind, out, fileName, date);
    WriteTable(kind, out, table);
    WriteFileSize(kind, out);
    return out.Bytes();
}

// Turns a labels line into one kind per field: 0 for read, 1 for write, -1 for anything else,
// address labels included. "Addr /Data(R) /" gives -1, 0. A line that does not begin with the
// address label returns false and leaves the earlier kinds in force.
bool ParseColumnKinds(const std::string& line, const std::string& separator, std::vector<int16_t>& kinds)
{
    if (line.compare(0, 4, S(IDS_MEM_ADDR).substr(0, 4)) != 0)
        return false;
    kinds.clear();
    const std::string read = S(IDS_MEM_DATA_READ), write = S(IDS_MEM_DATA_WRITE);
    size_t from = 0;
    // An empty separator would be found at the same place for ever, so it ends the loop at once.
    // Text after the last separator is dropped.
    for (size_t at; !separator.empty() && (at = line.find(separator, from)) != std::string::npos;
         from = at + separator.size()) {
        const std::string field = Trim(line.substr(from, at - from));
        kinds.push_back(field == read ? 0 : field == write ? 1 : -1);
    }
    return true;
}

// Fields alternate between address and data: an even one opens a cell, an odd one fills the cell
// just opened. With kinds -1, 0 the line "00010/1F      /" gives one cell with address 00010, data
// 1F and kind 0. A line without separators gives a row with no cells.
std::unique_ptr<CMemRow> ParseDataRow(const std::string& line, const std::string& separator,
                                      const std::vector<int16_t>& kinds)
{
    auto row = std::make_unique<CMemRow>();
    size_t from = 0, i = 0;
    for (size_t at; !separator.empty() && (at = line.find(separator, from)) != std::string::npos;
         from = at + separator.size(), ++i) {
        std::string field = Trim(line.substr(from, at - from));
        if (i % 2 == 0) {
            CMemCell cell;
            cell.addressSlot.text = std::move(field);
            row->AddCell(cell);
            continue;
        }
        // There is always a last cell here, because field 0 has added one before the first odd
        // field is reached.
        CMemSlot& data = row->cells.back().dataSlot;
        if (!field.empty()) {
            // The field index is also the index into kinds, as both lines are split alike. A row
            // longer than its labels line, or an unmarked column, keeps the slot's default kind.
            const int16_t k = i < kinds.size() ? kinds[i] : -1;
            if (k == 0 || k == 1)
                data.kind = k;
            data.hasData = true;
        }
        data.text = std::move(field);
    }
    return row;
}

bool ReadTextLines(const std::string& path, bool forWriting, std::vector<std::string>& lines)
{
    // A file to be written again must be one the user may write; it is only read here (the
    // write goes through the safe writer).
    if (forWriting && (IsMarkedReadOnly(path) || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0))
        return false;
    std::FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp)
        return false;
    struct stat st {};
    if (::fstat(::fileno(fp), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(fp);
        return false;
    }
    lines.clear();
    std::string line;
    char buf[65536];
    size_t n;
    bool pending = false;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                lines.push_back(std::move(line));
                line.clear();
                pending = false;
            } else {
                line += buf[i];
                pending = true;
            }
        }
    }
    if (pending)
        lines.push_back(std::move(line));
    std::fclose(fp);
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    if (IsMarkedReadOnly(path))
        return false;
    return plat::WriteFileSafely(path, bytes);
}

namespace {

// The marks of a saved table's lines: "Head" makes the next line a caption
// row, "Bomit" the next line a gap row.
struct RowMarks {
    // The flags carry from one line to the next, so a single RowMarks has to serve a whole pass
    // over a file.
    bool caption = false, gap = false;

    // Takes a mark or the row it announced; false for any other line.
    bool Take(const std::string& line, CMemGroupTable& table)
    {
        if (StartsWith(line, "Head"))
            caption = true;
        else if (StartsWith(line, "Bomit"))
            gap = true;
        else if (caption) {
            table.AddRow(NewCaptionRow(line, 1));
            caption = false;
        } else if (gap) {
            table.AddRow(NewGapRow(line, 1));
            gap = false;
        } else
            return false;
        return true;
    }
};

} // namespace

// Reads a text file in two passes over one index: the first skips the head, the second adds rows.
// Each labels line replaces kinds for the rows that follow it.
void ImportTextLines(const std::vector<std::string>& lines, CMemGroupTable& table, std::vector<int16_t>& kinds)
{
    const std::string addr = S(IDS_MEM_ADDR).substr(0, 4);
    size_t i = 0;
    RowMarks marks;
    for (; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (StartsWith(l, "Head")) {
            // Set by hand because the loop ends on this line and the second loop starts after it,
            // so Take never sees the mark.
            marks.caption = true;
            break;
        }
        if (StartsWith(l, "Bomit")) {
            marks.gap = true;
            break;
        }
        if (StartsWith(l, addr)) {
            ParseColumnKinds(l, "/", kinds);
            break;
        }
    }
    // Steps past the line that ended the search. When no mark or labels line was found, the index
    // is already beyond the end and no row is added.
    for (++i; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (marks.Take(l, table))
            continue;
        if (StartsWith(l, "Addr"))
            ParseColumnKinds(l, "/", kinds);
        else
            table.AddRow(ParseDataRow(l, "/", kinds));
    }
}

void ImportSheetRows(plat::CSheetFile& sheet, CMemGroupTable& table, std::vector<int16_t>& kinds)
{
    RowMarks marks;
    plat::CSheetFile::Row values;
    // Table data starts at sheet row 11. Each table row takes two sheet rows, so labels fall on
    // odd rows and values on even ones; another starting row would have to keep that parity.
    for (int32_t r = 11; r <= sheet.GetTotalRows(); ++r) {
        // An unreadable row ends the import but keeps the rows read so far, whereas MergeSheetRows
        // reports failure.
        if (!sheet.ReadRow(values, r))
            break;
        const std::string line = values.empty() ? std::string() : values.front();
        if (marks.Take(line, table))
            continue;
        if (r % 2 == 1)
            ParseColumnKinds(line, ",", kinds);
        else
            table.AddRow(ParseDataRow(line, ",", kinds));
    }
}

// Reads a table for merging and refuses one with captions: a line that is exactly "Head" returns
// false, even in the head of the file. Rows added before that line stay in the table.
bool MergeTextLines(const std::vector<std::string>& lines, CMemGroupTable& table, std::vector<int16_t>& kinds)
{
    const std::string addr = S(IDS_MEM_ADDR).substr(0, 4);
    size_t i = 0;
    for (; i < lines.size(); ++i) {
        if (lines[i] == "Head")
            return false;
        if (StartsWith(lines[i], addr)) {
            ParseColumnKinds(lines[i], "/", kinds);
            break;
        }
    }
    for (++i; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l == "Head")
            return false;
        if (StartsWith(l, "Addr"))
            ParseColumnKinds(l, "/", kinds);
        else
            table.AddRow(ParseDataRow(l, "/", kinds));
    }
    // Set only once the rows are in, because the count comes from the first data row. The import
    // readers leave this field alone.
    SetCellsPerRow(table);
    return true;
}

// Sheet counterpart of MergeTextLines, with the row layout of ImportSheetRows. A caption or an
// unreadable row returns false, with the earlier rows still in the table.
bool MergeSheetRows(plat::CSheetFile& sheet, CMemGroupTable& table, std::vector<int16_t>& kinds)
{
    plat::CSheetFile::Row values;
    for (int32_t r = 11; r <= sheet.GetTotalRows(); ++r) {
        if (!sheet.ReadRow(values, r))
            return false;
        const std::string line = values.empty() ? std::string() : values.front();
        if (line == "Head")
            return false;
        if (r % 2 == 1)
            ParseColumnKinds(line, ",", kinds);
        else
            table.AddRow(ParseDataRow(line, ",", kinds));
    }
    SetCellsPerRow(table);
    return true;
}

// Pairs rows and cells by position, not by address. Rows and cells that only one table has are
// left out of the merge, so object never grows.
void MergeTables(CMemGroupTable& object, const CMemGroupTable& merge)
{
    const int rows = std::min(object.GetRowCount(), merge.GetRowCount());
    for (int r = 0; r < rows; ++r) {
        CMemRow& o = *object.GetRow(r);
        const CMemRow& m = *merge.GetRow(r);
        const size_t cells = std::min(o.cells.size(), m.cells.size());
        for (size_t c = 0; c < cells; ++c) {
            CMemCell& oc = o.cells[c];
            const CMemCell& mc = m.cells[c];
            // An address in object is kept; merge only fills an empty one.
            if (oc.addressSlot.text.empty() && !mc.addressSlot.text.empty())
                oc.addressSlot.text = mc.addressSlot.text;
            // For data the merged table wins: 1F in object and 2A in merge gives 2A, while an
            // empty text in merge leaves 1F. The kind follows only when merge knows it as read or
            // write.
            if (!mc.dataSlot.text.empty()) {
                oc.dataSlot.text = mc.dataSlot.text;
                if (mc.dataSlot.kind == 0 || mc.dataSlot.kind == 1)
                    oc.dataSlot.kind = mc.dataSlot.kind;
                oc.dataSlot.hasData = true;
            }
        }
    }
}

void SetCellsPerRow(CMemGroupTable& table)
{
    const CMemRow* first = FindFirstDataRow(table);
    // A table without a data row gets 0.
    table.cellsPerRow = first ? first->GetCellCount() : 0;
}

// One set of hooks for the whole program, made on first use. It is returned by reference, so what
// a caller sets stays for later callers.
CMemFileHooks& MemFileHooks()
{
    static CMemFileHooks hooks;
    return hooks;
}

}  // namespace velmora
