// Spreadsheet workbooks as plain cell values: ".xls" read through FreeXL,
// ".xlsx" read with our own reader (the zip through minizip, the XML parts
// through QXmlStreamReader) and written through libxlsxwriter. Formats,
// formulas and styles are not kept: a written workbook holds values only.
#pragma once
#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

namespace plat {

struct CWorkbookCell {
    bool isNumber = false;
    double number = 0;
    std::string text;  // the text of a text cell; a number's text as the sheet shows it plainly

    static CWorkbookCell Text(std::string s);
    static CWorkbookCell Number(double v);
    bool IsEmpty() const { return !isNumber && text.empty(); }
};

struct CWorkbookSheet {
    std::string name;
    std::vector<std::vector<CWorkbookCell>> rows;  // row-major, 0-based, rows may be of any length

    // The cell's text; empty outside the stored cells.
    std::string Text(size_t row, size_t column) const;
    void Set(size_t row, size_t column, CWorkbookCell cell);
    // Rows up to the last one holding a cell that is not empty.
    size_t UsedRows() const;
    // Columns up to the last one holding a cell that is not empty, over all rows.
    size_t UsedColumns() const;
    void Clear() { rows.clear(); }
};

struct CWorkbook {
    std::vector<CWorkbookSheet> sheets;

    // The sheet of that name (exact), null when there is none.
    CWorkbookSheet* Find(const std::string& name);
    const CWorkbookSheet* Find(const std::string& name) const;
};

enum class WorkbookFormat { kNone, kXls, kXlsx };

// The format by the file name's extension, compared case-insensitively.
WorkbookFormat WorkbookFormatOf(const std::string& path);

// The plain text of a number as a cell shows it by default ("12", "0.5", "1E+20").
std::string NumberText(double v);

// The process that reads ".xls" workbooks (FreeXL runs there, never in this process) and its
// limits: a reader that ends abnormally, passes its time or memory, or sends more than its
// output allows makes the workbook unreadable. Tests may point it elsewhere or shorten it.
struct CXlsReaderSettings {
    std::string program;                       // empty: the reader beside this program, else the built one
    int milliseconds = 20000;                  // wall-clock time it may take
    unsigned long long memoryBytes = 1ull << 29;  // address space it may use (512 MiB)
    unsigned long long outputBytes = 1ull << 27;  // what it may send back (128 MiB)
};
CXlsReaderSettings& XlsReaderSettings();

// Reads a workbook by its extension. A file that does not exist gives an empty workbook and true;
// a file that cannot be read gives false and a message naming it.
bool ReadWorkbook(const std::string& path, CWorkbook& out, std::string& error);

// Writes every sheet's cells into a new ".xlsx" beside the path, which then replaces the path.
// On failure the path is untouched and error tells why.
bool WriteXlsx(const std::string& path, const CWorkbook& book, std::string& error);

}  // namespace plat
