// One table held in memory and stored as one sheet of a workbook (".xls",
// ".xlsx") or as a delimited text file. Row 1 is the header row naming the
// columns; rows and columns count from 1. Every row is held as one stored
// line: each field in double quotes, joined by the separator.
//
// Workbook mode treats the sheet as a table whose first row holds the column
// names. ".xls" workbooks are read only here: every write fails with its own
// text. ".xlsx" writes rewrite the whole workbook (every sheet's values) into
// a new file that replaces the old one only when it is complete.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct CWorkbook;

class CSheetFile {
public:
    using Row = std::vector<std::string>;

    // The separator of stored lines in workbook mode.
    static constexpr const char* kWorkbookSeparator = ",;.?";
    // The sheet that holds the backup copy inside a workbook.
    static constexpr const char* kBackupSheet = "CSpreadSheetBackup";

    // path: the file; sheetOrSeparator: the sheet name in workbook mode, the field separator in
    // text mode; keepBackup: write a backup of what was loaded (a ".bak" file beside a text file,
    // the sheet "CSpreadSheetBackup" in a workbook).
    CSheetFile(const std::string& path, const std::string& sheetOrSeparator, bool keepBackup = true);
    ~CSheetFile();
    CSheetFile(const CSheetFile&) = delete;
    CSheetFile& operator=(const CSheetFile&) = delete;

    bool AddHeaderRow(const Row& fields, bool replace = false);
    // Row 0 appends.
    bool AddRow(const Row& values, int32_t row = 0, bool replace = false);
    // Row 0 appends a row holding only that cell.
    bool AddCell(const std::string& value, int16_t column, int32_t row = 0);
    bool AddCell(const std::string& value, const std::string& column, int32_t row = 0, bool isLetters = false);
    // Row 0 reads the row at the cursor and moves it on.
    bool ReadRow(Row& values, int32_t row = 0);
    bool ReadColumn(Row& values, int16_t column);
    bool ReadColumn(Row& values, const std::string& column, bool isLetters = false);
    bool ReadCell(std::string& value, int16_t column, int32_t row = 0);
    bool ReadCell(std::string& value, const std::string& column, int32_t row = 0, bool isLetters = false);
    bool DeleteSheet();
    bool DeleteSheet(const std::string& sheetName);
    bool ReplaceRows(const Row& newValues, const Row& oldValues);
    void BeginTransaction() { m_inTransaction = true; }
    bool Commit();
    bool RollBack();
    // Writes the table into a file of the other kind beside this one: "<base>.csv" from a workbook,
    // "<base>.xlsx" from a text file; name is the new file's separator or sheet name.
    bool SaveAs(const std::string& name);
    bool Load();
    // 1-based column of a header field or of column letters ("A".."IV"); 0 when there is none.
    int16_t ColumnNumber(const std::string& column, bool isLetters = false);
    void GetFieldNames(Row& out) const { out = m_headerFields; }

    int32_t GetTotalRows() const { return m_rowCount; }
    int16_t GetTotalColumns() const { return m_columnCount; }
    int32_t GetCurrentRow() const { return m_currentRow; }
    bool IsWorkbook() const { return m_isWorkbook; }
    // Whether the construction's load found the file (and, in workbook mode, the sheet).
    bool IsLoaded() const { return m_loaded; }
    bool SheetExists() const { return m_sheetExists; }
    bool KeepsBackup() const { return m_keepBackup; }
    const std::string& GetLastError() const { return m_lastError; }
    // The text of the last failure to open or write the workbook file itself (an unreadable or
    // damaged file, a file that cannot be replaced); empty when there was none.
    const std::string& GetFileError() const { return m_fileError; }
    const std::vector<std::string>& StoredLines() const { return m_rows; }

private:
    bool IsReadOnlyWorkbook() const;
    // Reads the workbook file into m_book; false (file error set) when it cannot be read.
    bool OpenWorkbook();
    // Writes m_book back; false (file error set) when it cannot be written.
    bool SaveWorkbook();
    bool WriteRefused();
    std::string BuildLine(const Row& values) const;
    std::string FillerLine(int count) const;
    bool HasDuplicate(const Row& values, std::string& which) const;
    bool CheckRow(int32_t row);
    bool CheckColumn(int32_t column);

    bool m_sheetExists = false;
    bool m_keepBackup = false;
    bool m_isWorkbook = false;
    bool m_inTransaction = false;
    bool m_loaded = false;
    int32_t m_currentRow = 1;
    int32_t m_rowCount = 0;
    int16_t m_columnCount = 0;
    std::string m_sheetName;
    std::string m_filePath;
    std::string m_separator;
    std::string m_lastError;
    std::string m_fileError;
    Row m_headerFields;
    std::vector<std::string> m_rows;  // element r-1 is row r
    std::unique_ptr<CWorkbook> m_book;
};

}  // namespace plat
