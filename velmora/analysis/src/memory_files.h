// The Memory Analyzer's files: a ten-line head and two lines per table row
// (labels, values) in the text layout ("/" columns) or the CSV layout; their
// readers for the import and the merge, and the cell-by-cell merge itself.
// Texts are written as a text-mode stream writes them: every line feed
// reaches the file as CR LF.
#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mem_table.h"

namespace plat {
class CSheetFile;
}

namespace velmora {

// Texts of the files and their commands.
enum : unsigned {
    IDS_MEM_OPEN_FAILED = 61584,  // "Failed to Open/Create file!"
    IDS_MEM_FILE_SIZE = 61597,    // "//File size:"
    IDS_MEM_CREATED = 61598,      // "// File created on:"
    IDS_MEM_FILE_NAME = 61640,    // "//Filename:"
    IDS_MEM_CSV_DATA = 61835,     // "Data"
    IDS_MEM_ADDR = 62002,         // "Addr"
    IDS_MEM_DATA_READ = 62003,    // "Data(R)"
    IDS_MEM_DATA_WRITE = 62004,   // "Data(W)"
    IDS_MEM_PARAMETERS = 62006,   // "//Logic Analyzer dynamic memory module relative parameter "
    IDS_MEM_EXPORT = 62007,       // "Export"
    IDS_MEM_IMPORT = 62008,       // "Import"
};
inline constexpr const char* kMemMergeFailText = "Merge fail";
// The sheet name, or the separator of a text file, the import and the merge read through.
inline constexpr const char* kMemSheetName = "TestSheet";
// The file filter of the file dialogs.
inline constexpr const char* kMemFileFilter = "Text Files(*.txt)|*.txt|CSV Files(*.csv)|*.csv|";

void RegisterMemFileStrings();

// The kind of an analyzer file being written, and where its size goes.
struct CMemFileKind {
    static constexpr int kText = 1, kCsv = 2;
    int kind = kText;
    uint64_t sizePosition = 0;
};

// A text-mode output: line feeds become CR LF; the bytes stay in memory until written out.
class CMemTextOut {
public:
    void Write(const std::string& text);
    uint64_t GetLength() const { return m_bytes.size(); }
    // Writes text (line feeds as CR LF) over the bytes from position on, growing the file as needed.
    void WriteAt(uint64_t position, const std::string& text);
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Text when the name's extension is exactly "txt" (export, import).
bool HasTxtExtension(const std::string& path);
// Text when the last three characters are exactly "txt" (merge).
bool EndsWithTxt(const std::string& path);

// Lines 1-10 (the size left out: its place is remembered in kind.sizePosition).
void WriteFileHeader(CMemFileKind& kind, CMemTextOut& out, const std::string& fileName, const std::tm& date);
// The rows: text layout for kind 1, CSV otherwise; nothing for a null table.
void WriteTable(const CMemFileKind& kind, CMemTextOut& out, const CMemGroupTable* table);
void WriteTableText(const CMemFileKind& kind, CMemTextOut& out, const CMemGroupTable* table);
void WriteTableCsv(const CMemFileKind& kind, CMemTextOut& out, const CMemGroupTable* table);
// "%d KB\n" of the length over 1024 at the remembered place.
void WriteFileSize(const CMemFileKind& kind, CMemTextOut& out);
// The whole file: head, rows, size.
std::string BuildAnalyzerFile(int kind, const std::string& fileName, const CMemGroupTable* table, const std::tm& date);

// True, and kinds rebuilt (0 "Data(R)", 1 "Data(W)", -1 anything else), when the line begins with
// "Addr"; false and kinds unchanged otherwise.
bool ParseColumnKinds(const std::string& line, const std::string& separator, std::vector<int16_t>& kinds);
// A data row from a values line: address and data fields in turn, each trimmed; text after the
// last separator is left out.
std::unique_ptr<CMemRow> ParseDataRow(const std::string& line, const std::string& separator,
                                      const std::vector<int16_t>& kinds);

// The lines of a file read in text mode (a CR before a line feed dropped); false when it cannot be
// opened. forWriting: the file must be one the user may write (a read-only file fails).
bool ReadTextLines(const std::string& path, bool forWriting, std::vector<std::string>& lines);
// Creates (truncating) a file and writes the bytes; false when it cannot be created or written.
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// The rows of an analyzer file imported from its lines (text layout, "/").
void ImportTextLines(const std::vector<std::string>& lines, CMemGroupTable& table, std::vector<int16_t>& kinds);
// The rows of an analyzer file imported from a sheet file's rows 11 on (first field of each row).
void ImportSheetRows(plat::CSheetFile& sheet, CMemGroupTable& table, std::vector<int16_t>& kinds);
// The merge's reading: every values line a row, labels lines read for their kinds; false at a
// caption ("Head") line.
bool MergeTextLines(const std::vector<std::string>& lines, CMemGroupTable& table, std::vector<int16_t>& kinds);
bool MergeSheetRows(plat::CSheetFile& sheet, CMemGroupTable& table, std::vector<int16_t>& kinds);
// Completes the object table's cells from the merge table's, pairing rows and cells by position.
void MergeTables(CMemGroupTable& object, const CMemGroupTable& merge);
// CellsPerRow from the first data row (0 without rows).
void SetCellsPerRow(CMemGroupTable& table);

// What the file commands ask of the desktop; tests replace them.
struct CMemFileHooks {
    // A file chosen in a file dialog (save: a save dialog); empty when cancelled.
    std::function<std::string(bool save, const std::string& title)> chooseFile;
    // Opens a file with its associated program.
    std::function<void(const std::string& path)> openFile;
};
CMemFileHooks& MemFileHooks();

}  // namespace velmora
