// The table file: stored lines in memory, a text file or one workbook sheet on disk.
#include "platform/sheet_file.h"

#include "platform/safe_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/workbook.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

// Keeps one table as text lines in m_rows, where fields are quoted and joined by the separator,
// and mirrors it to a text file or to one sheet of a workbook. Load fills the lines, the header
// fields and the two counts; the read calls split a stored line with SplitLine on demand. Changes
// go through AddRow, which edits the lines and then calls Commit to write the whole table, unless
// a transaction is open. Rows and columns count from 1, and row 1 is the header. Row 0 means the
// cursor's row when reading and the end of the table when adding.
const char* const kDuplicateHeader = "Duplicate header row field:%s\n";
const char* const kAddingHeaders = "Problems with adding headers\n";
const char* const kDeletingSheet = "Error deleting sheet\n";
const char* const kFewerHeaderColumns =
    "Number of columns in new header row cannot be less than the number of columns in previous header row";
const char* const kNoHeaderRow = "No header row. Add header row first\n";
const char* const kTooManyColumns = "Number of columns to be added cannot be greater than the number of fields\n";
const char* const kColumnZero = "Column cannot be zero\n";
const char* const kCellColumnTooFar = "Cell column to be added cannot be greater than the number of fields\n";
const char* const kNotForText = "Function not available for text delimited file\n";
const char* const kRowTooFar = "Desired row is greater than total number of rows in spreadsheet\n";
const char* const kReadingRow = "Error reading row\n";
const char* const kWritingFile = "Error writing file\n";
const char* const kRollBack = "Error in returning to previous state\n";
const char* const kOpeningFile = "Error in opening file\n";
const char* const kInvalidColumn = "Invalid field name or column alphabet\n";
// Not among the table's classic texts: numbers below the first row or column, and the read-only format.
const char* const kNegativeRow = "Row cannot be negative\n";
const char* const kNegativeColumn = "Column cannot be negative\n";
const char* const kXlsReadOnly = "An .xls workbook cannot be written: save the table as .xlsx\n";
const char* const kSheetMissing = "Sheet not found:%s\n";
const char* const kSheetTaken = "Sheet already exists:%s\n";

// Replaces the first "%s" only, and a text without one comes back unchanged. The value is inserted
// as plain data, so a percent sign in a field name has no effect.
std::string Format(const char* form, const std::string& value)
{
    std::string out = form;
    const size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, value);
    return out;
}

// Splits a stored line as ReadRow does.
void SplitLine(const std::string& line, const std::string& sep, CSheetFile::Row& values)
{
    values.clear();
    if (!sep.empty()) {
        // The separator together with its neighbouring quotes is tried first, so a bare separator
        // inside a field does not split it. With "," the line "a,b","c" is cut once, into "a,b and
        // c", each still holding one outer quote.
        const std::string quoted = "\"" + sep + "\"";
        if (line.find(quoted) != std::string::npos) {
            size_t from = 0;
            for (;;) {
                const size_t at = line.find(quoted, from);
                if (at == std::string::npos) {
                    values.push_back(line.substr(from));
                    break;
                }
                values.push_back(line.substr(from, at - from));
                from = at + quoted.size();
            }
            // The cuts take the inner quotes away but leave the opening quote on the first field
            // and the closing quote on the last, so one character is dropped at each end.
            if (!values.front().empty())
                values.front().erase(0, 1);
            if (!values.back().empty())
                values.back().pop_back();
            return;
        }
        // Reached only when no quoted separator was found, as in a line typed by hand. Here a,b,,c
        // gives four fields with the third one empty, and a separator at the end of the line gives
        // a last empty field.
        if (line.find(sep) != std::string::npos) {
            size_t from = 0;
            for (;;) {
                const size_t at = line.find(sep, from);
                if (at == std::string::npos) {
                    values.push_back(line.substr(from));
                    break;
                }
                values.push_back(line.substr(from, at - from));
                from = at + sep.size();
            }
            return;
        }
    }
    // A line with a single field loses its quotes only when it has both of them, so a lone quote
    // character stays. An empty line gives one empty field; values therefore has at least one
    // entry after each call.
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
        values.push_back(line.substr(1, line.size() - 2));
    else
        values.push_back(line);
}

// How often the byte occurs in the text, eight bytes at a time.
size_t CountByte(const std::string& text, char byte)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    // The multiplication copies the byte into all eight places of the word: 0x2C becomes
    // 0x2C2C2C2C2C2C2C2C. The XOR further down then gives zero exactly where the text has that
    // byte.
    const uint64_t pattern = kOnes * static_cast<unsigned char>(byte);
    const char* data = text.data();
    const size_t size = text.size();
    size_t n = 0, i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        // Copying with memcpy allows a read from an address that is not a multiple of eight, which
        // a pointer cast would not.
        std::memcpy(&word, data + i, 8);
        const uint64_t x = word ^ pattern;  // a zero byte where the byte was
        // 1 in each byte where x has a zero byte, summed into the top byte by the multiplication.
        const uint64_t zeros = (~(((x & kLow7) + kLow7) | x) & ~kLow7) >> 7;
        n += static_cast<size_t>((zeros * kOnes) >> 56);
    }
    // Up to seven bytes remain when the size is not a multiple of eight; they are compared one by
    // one.
    for (; i < size; ++i)
        n += data[i] == byte;
    return n;
}

// The number of fields SplitLine gives, without making them.
size_t CountFields(const std::string& line, const std::string& sep)
{
    // Without a separator SplitLine takes the whole line as one field, so the count must be 1 here
    // too.
    if (sep.empty())
        return 1;
    // Counts marks that do not overlap, going on behind each match as SplitLine does. A mark of
    // one byte takes the faster CountByte.
    auto count = [&line](const std::string& mark) {
        if (mark.size() == 1)
            return CountByte(line, mark.front());
        size_t n = 0;
        for (size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at + mark.size()))
            ++n;
        return n;
    };
    // A quoted separator needs a double quote in the line, which most lines have not.
    if (line.find('"') != std::string::npos) {
        const std::string quoted = "\"" + sep + "\"";
        // Keeps the order of SplitLine: quoted separators decide if there are any, otherwise the
        // plain ones are counted below. Two marks bound three fields, hence the added one. A
        // change to the splitting rules has to be made in both functions, or the column count will
        // differ from the fields read.
        if (const size_t n = count(quoted))
            return n + 1;
    }
    return count(sep) + 1;
}

// Writes the lines into a new file beside the path that then replaces it.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines)
{
    plat::CSafeFile file(path);
    if (!file.Open())
        return false;
    // Each line gets a newline, the last one too. A failed write returns before Commit, so the
    // file at the path is replaced only by a complete one.
    for (const std::string& l : lines)
        if (!file.Write(l) || !file.Write("\n", 1))
            return false;
    return file.Commit();
}

}  // namespace

// The extension of the path decides what the second argument means: the sheet name for a workbook,
// the field separator for any other file. The constructor reports no failure itself; the result of
// Load is kept in m_loaded.
CSheetFile::CSheetFile(const std::string& path, const std::string& sheetOrSeparator, bool keepBackup)
    : m_keepBackup(keepBackup), m_filePath(path), m_book(std::make_unique<CWorkbook>())
{
    m_isWorkbook = WorkbookFormatOf(path) != WorkbookFormat::kNone;
    if (m_isWorkbook) {
        m_sheetName = sheetOrSeparator;
        m_separator = kWorkbookSeparator;
        m_loaded = Load();
        // Commit writes to the sheet named in m_sheetName, so the backup is made by changing that
        // name for one call. With m_sheetExists false, Commit refuses a backup sheet that already
        // has content, which keeps the earlier backup and turns m_keepBackup off. Name and flag
        // must be put back before the table is used.
        if (m_loaded && m_keepBackup && m_sheetExists) {
            const std::string name = m_sheetName;
            m_sheetName = kBackupSheet;
            m_sheetExists = false;
            if (!Commit())
                m_keepBackup = false;
            m_sheetExists = true;
            m_sheetName = name;
            m_currentRow = 1;
        }
    } else {
        m_separator = sheetOrSeparator;
        m_loaded = Load();
        // The same method with the path: the lines just loaded are written to the path with ".bak"
        // added, so table.csv gives table.csv.bak, and then the real path is restored.
        if (m_loaded && m_keepBackup && m_sheetExists) {
            const std::string saved = m_filePath;
            m_filePath = saved + ".bak";
            if (!Commit())
                m_keepBackup = false;
            m_filePath = saved;
        }
    }
}

CSheetFile::~CSheetFile() = default;

bool CSheetFile::IsReadOnlyWorkbook() const
{
    return WorkbookFormatOf(m_filePath) == WorkbookFormat::kXls;
}

bool CSheetFile::OpenWorkbook()
{
    std::string error;
    // A file that does not exist counts as read and gives a book without sheets, which lets Commit
    // create it. After a failure the sheets read so far are dropped, so no caller can go on with
    // part of a book.
    if (!ReadWorkbook(m_filePath, *m_book, error)) {
        m_book->sheets.clear();
        m_lastError = m_fileError = error;
        return false;
    }
    return true;
}

bool CSheetFile::SaveWorkbook()
{
    if (IsReadOnlyWorkbook())
        return WriteRefused();
    std::string error;
    if (!WriteXlsx(m_filePath, *m_book, error)) {
        m_lastError = error;
        return false;
    }
    return true;
}

// Returns false in every case, so a caller can record the reason and leave in one statement.
bool CSheetFile::WriteRefused()
{
    m_lastError = kXlsReadOnly;
    return false;
}

// The counterpart of SplitLine: the values a and b with the separator ; become "a";"b". The
// separator stands between fields only, and a row without values gives an empty line.
std::string CSheetFile::BuildLine(const Row& values) const
{
    std::string line;
    for (size_t i = 0; i < values.size(); ++i) {
        line += '"';
        line += values[i];
        line += '"';
        if (i + 1 < values.size())
            line += m_separator;
    }
    return line;
}

// Makes the line AddRow uses for skipped rows. A count of 3 with a comma gives "","","" for a text
// file, while in a workbook each field holds one space. A count of 0 gives an empty line.
std::string CSheetFile::FillerLine(int count) const
{
    const std::string empty = m_isWorkbook ? "\" \"" : "\"\"";
    std::string line;
    for (int i = 0; i < count; ++i) {
        line += empty;
        if (i + 1 < count)
            line += m_separator;
    }
    return line;
}

// Compares each value with those after it, exactly and with case, so Name and name are different.
// Two empty values count as duplicates. The first value that has a later twin is reported in
// which.
bool CSheetFile::HasDuplicate(const Row& values, std::string& which) const
{
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t j = i + 1; j < values.size(); ++j)
            if (values[i] == values[j]) {
                which = values[i];
                return true;
            }
    return false;
}

// Zero passes, because ReadRow takes it as the cursor's row and AddRow as a request to append.
bool CSheetFile::CheckRow(int32_t row)
{
    if (row < 0) {
        m_lastError = kNegativeRow;
        return false;
    }
    return true;
}

bool CSheetFile::CheckColumn(int32_t column)
{
    if (column == 0) {
        m_lastError = kColumnZero;
        return false;
    }
    if (column < 0) {
        m_lastError = kNegativeColumn;
        return false;
    }
    return true;
}

// ---- loading and reading

bool CSheetFile::Load()
{
    if (m_isWorkbook) {
        // The file is read before the stored lines are cleared, so an unreadable workbook leaves
        // them as they were. A workbook without the sheet is different: the lines are already gone
        // when Load returns false, and no error text is set for it.
        if (!OpenWorkbook())
            return false;
        m_headerFields.clear();
        m_rows.clear();
        m_rowCount = 0;
        const CWorkbookSheet* sheet = m_book->Find(m_sheetName);
        if (!sheet)
            return false;
        // The table is the sheet's A1:IV65536: cells outside it are not part of it.
        size_t columns = 0, used = 0;
        // Finds the smallest area from A1 that holds all cells with content. If the only such cell
        // is C5, used becomes 5 and columns 3; blank rows and columns beyond that are left out of
        // the table.
        for (size_t r = 0; r < sheet->rows.size() && r < 65536; ++r)
            for (size_t c = 0; c < sheet->rows[r].size() && c < 256; ++c)
                if (!sheet->rows[r][c].IsEmpty()) {
                    used = r + 1;
                    columns = std::max(columns, c + 1);
                }
        m_columnCount = static_cast<int16_t>(columns);
        // A sheet without content loads successfully but does not set m_sheetExists, so
        // AddHeaderRow can start a new table in it and Commit can fill it.
        if (columns == 0) {
            m_currentRow = 1;
            return true;
        }
        m_sheetExists = true;
        for (size_t c = 0; c < columns; ++c) {
            std::string name = sheet->Text(0, c);
            // The first row names the columns; a column without a name is named by its number.
            m_headerFields.push_back(name.empty() ? "F" + std::to_string(c + 1) : name);
        }
        // The header line is built from the completed names, so it agrees with m_headerFields.
        // From here on row n of the table is at index n - 1 of m_rows.
        m_rows.push_back(BuildLine(m_headerFields));
        ++m_rowCount;
        Row values(columns);
        // Sheet rows may be shorter than the table; Text gives an empty string for the missing
        // cells, so each stored line gets the same number of fields.
        for (size_t r = 1; r < used; ++r) {
            for (size_t c = 0; c < columns; ++c)
                values[c] = sheet->Text(r, c);
            m_rows.push_back(BuildLine(values));
            ++m_rowCount;
        }
        m_currentRow = 1;
        return true;
    }

    // Binary mode leaves line ends untouched on any platform; the loop takes the carriage return
    // off itself, so files with either kind of line end give the same lines.
    std::ifstream in(m_filePath, std::ios::binary);
    if (!in) {
        m_lastError = kOpeningFile;
        return false;
    }
    m_rows.clear();
    std::string line;
    size_t columns = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Counted while the line is at hand (a second pass over the rows costs as much as the read).
        columns = std::max(columns, std::min<size_t>(CountFields(line, m_separator), 32767));
        m_rows.push_back(std::move(line));
        line.clear();
    }
    if (!m_rows.empty())
        SplitLine(m_rows.front(), m_separator, m_headerFields);
    else
        m_headerFields.clear();
    m_rowCount = static_cast<int32_t>(m_rows.size());
    // The count is the larger of the previous one and the widest line found, so reloading a text
    // file does not lower it. The widths were capped at 32767, the most an int16_t can hold.
    m_columnCount = static_cast<int16_t>(std::max<size_t>(m_columnCount, columns));
    // The cursor starts at the first row again, as after construction.
    m_currentRow = 1;
    if (m_columnCount != 0)
        m_sheetExists = true;
    return true;
}

bool CSheetFile::ReadRow(Row& values, int32_t row)
{
    if (!CheckRow(row))
        return false;
    const int32_t lines = static_cast<int32_t>(m_rows.size());
    if (row > lines) {
        m_lastError = kRowTooFar;
        return false;
    }
    // A given row moves the cursor there, and zero reads where the cursor stands. After row 3 was
    // read, a call with 0 gives row 4. Reaching the end this way returns false without an error
    // text, so a caller can loop until false.
    if (row != 0)
        m_currentRow = row;
    else if (m_currentRow > lines || m_currentRow < 1)
        return false;
    SplitLine(m_rows[static_cast<size_t>(m_currentRow - 1)], m_separator, values);
    ++m_currentRow;
    return true;
}

bool CSheetFile::ReadColumn(Row& values, int16_t column)
{
    if (!CheckColumn(column))
        return false;
    values.clear();
    Row fields;
    // Adds one entry per stored line, the header included, and an empty string where a line is too
    // short. Entry i therefore always belongs to row i + 1.
    for (const std::string& line : m_rows) {
        SplitLine(line, m_separator, fields);
        values.push_back(static_cast<size_t>(column) <= fields.size() ? fields[static_cast<size_t>(column - 1)]
                                                                       : std::string());
    }
    return true;
}

bool CSheetFile::ReadColumn(Row& values, const std::string& column, bool isLetters)
{
    const int16_t c = ColumnNumber(column, isLetters);
    // ColumnNumber gives 0 for an unknown column and has then set the error text, so the read is
    // not tried.
    return c != 0 && ReadColumn(values, c);
}

bool CSheetFile::ReadCell(std::string& value, int16_t column, int32_t row)
{
    if (!CheckColumn(column))
        return false;
    if (!CheckRow(row))
        return false;
    // ReadRow moves the cursor, so it is saved and put back whether the read worked or not.
    // Reading single cells thus does not disturb a caller who walks through the rows with row 0.
    const int32_t saved = m_currentRow;
    Row fields;
    const bool read = ReadRow(fields, row);
    m_currentRow = saved;
    if (!read) {
        m_lastError = kReadingRow;
        return false;
    }
    // A row that ends before the column gives an empty value and false. No error text is set here,
    // unlike for a row that could not be read.
    if (static_cast<size_t>(column) > fields.size()) {
        value.clear();
        return false;
    }
    value = fields[static_cast<size_t>(column - 1)];
    return true;
}

bool CSheetFile::ReadCell(std::string& value, const std::string& column, int32_t row, bool isLetters)
{
    const int16_t c = ColumnNumber(column, isLetters);
    return c != 0 && ReadCell(value, c, row);
}

int16_t CSheetFile::ColumnNumber(const std::string& column, bool isLetters)
{
    std::string text = column;
    if (isLetters) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
        // One or two letters are read as a number in base 26 with A as 1: B is 2, AB is 1 * 26 + 2
        // = 28 and ZZ is 702. Text of any other length goes on to the header search in upper case.
        if (text.size() == 1 || text.size() == 2) {
            for (char c : text)
                if (c < 'A' || c > 'Z') {
                    m_lastError = kInvalidColumn;
                    return 0;
                }
            if (text.size() == 1)
                return static_cast<int16_t>(text[0] - 64);
            return static_cast<int16_t>((text[0] - 64) * 26 + (text[1] - 64));
        }
    }
    // Names must match exactly and the first match wins. The limit keeps the returned number
    // within int16_t.
    for (size_t i = 0; i < m_headerFields.size() && i < 32767; ++i)
        if (m_headerFields[i] == text)
            return static_cast<int16_t>(i + 1);
    m_lastError = kInvalidColumn;
    return 0;
}

// ---- adding

bool CSheetFile::AddRow(const Row& values, int32_t row, bool replace)
{
    if (!CheckRow(row))
        return false;
    // Row 1 names the columns. A workbook needs unique names there and at least as many as it has
    // columns, so columns cannot be lost by a new header; a text file takes any first row.
    if (row == 1) {
        if (m_isWorkbook) {
            std::string which;
            if (HasDuplicate(values, which)) {
                m_lastError = Format(kDuplicateHeader, which);
                return false;
            }
            if (static_cast<int>(values.size()) < m_columnCount) {
                m_lastError = kFewerHeaderColumns;
                return false;
            }
            m_columnCount = static_cast<int16_t>(std::min<size_t>(values.size(), 32767));
        }
        m_headerFields = values;
    } else if (m_isWorkbook && m_columnCount == 0) {
        m_lastError = kNoHeaderRow;
        return false;
    }
    if (m_isWorkbook) {
        // Commit writes no cell beyond the header's width, so a longer row is refused here. A
        // shorter one is accepted.
        if (values.size() > m_headerFields.size()) {
            m_lastError = kTooManyColumns;
            return false;
        }
    } else {
        m_columnCount = static_cast<int16_t>(std::max<size_t>(m_columnCount, std::min<size_t>(values.size(), 32767)));
    }
    const std::string line = BuildLine(values);
    if (row >= 1 && row <= m_rowCount) {
        if (replace)
            m_rows[static_cast<size_t>(row - 1)] = line;
        else {
            m_rows.insert(m_rows.begin() + (row - 1), line);
            ++m_rowCount;
        }
    } else if (row > m_rowCount) {
        // A row past the end first fills the gap. With 3 rows stored and row 6 asked for, rows 4
        // and 5 become filler lines, the new line is row 6, and both the cursor and m_rowCount end
        // at 6.
        m_currentRow = m_rowCount;
        const std::string filler = FillerLine(m_columnCount);
        for (int32_t r = m_rowCount + 1; r < row; ++r) {
            m_rows.push_back(filler);
            ++m_currentRow;
        }
        m_rows.push_back(line);
        ++m_currentRow;
        m_rowCount = row;
    } else {
        // Only row 0 gets here: the line is appended.
        m_rows.push_back(line);
        ++m_rowCount;
    }
    // In a transaction the change stays in memory until Commit is called. Otherwise the whole
    // table is written now, and if that fails the changed line still stands in m_rows.
    return m_inTransaction || Commit();
}

bool CSheetFile::AddHeaderRow(const Row& fields, bool replace)
{
    if (!m_sheetExists) {
        // Set before the call because AddRow refuses a workbook header with fewer names than
        // m_columnCount.
        m_columnCount = static_cast<int16_t>(std::min<size_t>(fields.size(), 32767));
        if (!AddRow(fields, 1, true))
            return false;
        m_rowCount = static_cast<int32_t>(m_rows.size());
        return true;
    }
    if (replace)
        return AddRow(fields, 1, true);
    // Without replace the new names are put behind the present ones: a, b and the new c become a,
    // b, c. The loop below looks for clashes with present names; a name given twice in fields is
    // found by AddRow.
    Row existing;
    if (m_rows.empty())
        return false;
    SplitLine(m_rows.front(), m_separator, existing);
    if (m_isWorkbook)
        for (const std::string& f : fields)
            if (std::find(existing.begin(), existing.end(), f) != existing.end()) {
                m_lastError = Format(kDuplicateHeader, f);
                return false;
            }
    existing.insert(existing.end(), fields.begin(), fields.end());
    if (!AddRow(existing, 1, true)) {
        m_lastError = kAddingHeaders;
        return false;
    }
    m_columnCount = static_cast<int16_t>(std::max<size_t>(m_columnCount, std::min<size_t>(existing.size(), 32767)));
    return true;
}

bool CSheetFile::AddCell(const std::string& value, int16_t column, int32_t row)
{
    if (!CheckColumn(column) || !CheckRow(row))
        return false;
    if (m_isWorkbook) {
        // One column past the header is let through so that a cell in row 1 can name a new column.
        // With 3 headers, column 4 works in row 1, while in row 2 AddRow refuses the resulting 4
        // values.
        if (static_cast<size_t>(column) > m_headerFields.size() + 1) {
            m_lastError = kCellColumnTooFar;
            return false;
        }
    } else {
        m_columnCount = std::max(m_columnCount, column);
    }
    const size_t at = static_cast<size_t>(column - 1);
    if (row >= 1 && row <= m_rowCount) {
        Row values;
        SplitLine(m_rows[static_cast<size_t>(row - 1)], m_separator, values);
        if (values.size() <= at)
            values.resize(at + 1);
        values[at] = value;
        if (m_isWorkbook && row == 1) {
            std::string which;
            if (HasDuplicate(values, which)) {
                m_lastError = Format(kDuplicateHeader, which);
                return false;
            }
            m_headerFields = values;
        }
        return AddRow(values, row, true);
    }
    // The row is not stored yet, so a full line is made around the one value. With 4 columns in a
    // text file, x in column 2 gives "","x","","". AddRow then appends it or fills the gap before
    // it.
    Row values(std::max<size_t>(static_cast<size_t>(std::max<int16_t>(m_columnCount, 0)), at + 1),
               m_isWorkbook ? " " : "");
    values[at] = value;
    return AddRow(values, row, false);
}

bool CSheetFile::AddCell(const std::string& value, const std::string& column, int32_t row, bool isLetters)
{
    const int16_t c = ColumnNumber(column, isLetters);
    return c != 0 && AddCell(value, c, row);
}

// ---- writing

bool CSheetFile::Commit()
{
    if (!m_isWorkbook) {
        if (!WriteLines(m_filePath, m_rows)) {
            m_lastError = kWritingFile;
            return false;
        }
        m_inTransaction = false;
        return true;
    }
    if (IsReadOnlyWorkbook())
        return WriteRefused();
    // Saving writes the entire book, so it is read from disk again first; the other sheets then
    // keep what the file holds now, and only this table's sheet is replaced.
    if (!OpenWorkbook())
        return false;
    CWorkbookSheet* sheet = m_book->Find(m_sheetName);
    // A table that was not loaded from this sheet must not overwrite one with content. An empty
    // sheet of that name may be filled.
    if (sheet && !m_sheetExists && sheet->UsedColumns() != 0) {
        m_lastError = Format(kSheetTaken, m_sheetName);
        return false;
    }
    if (!sheet) {
        m_book->sheets.push_back(CWorkbookSheet{m_sheetName, {}});
        // The pointer is taken after push_back, which may move the sheets in memory.
        sheet = &m_book->sheets.back();
    }
    // Without clearing, cells of a formerly longer or wider table would stay in the sheet.
    sheet->Clear();
    for (size_t c = 0; c < m_headerFields.size(); ++c)
        sheet->Set(0, c, CWorkbookCell::Text(m_headerFields[c]));
    Row values;
    // Row 1 was written from m_headerFields, so the stored lines are taken from row 2 on.
    for (int32_t r = 2; r <= m_rowCount && static_cast<size_t>(r) <= m_rows.size(); ++r) {
        SplitLine(m_rows[static_cast<size_t>(r - 1)], m_separator, values);
        for (size_t c = 0; c < values.size() && c < m_headerFields.size(); ++c)
            sheet->Set(static_cast<size_t>(r - 1), c, CWorkbookCell::Text(values[c]));
    }
    if (!SaveWorkbook())
        return false;
    // After the first successful save the sheet belongs to this table, so the next Commit replaces
    // its content instead of refusing it.
    if (!m_sheetExists) {
        m_columnCount = static_cast<int16_t>(std::min<size_t>(m_headerFields.size(), 32767));
        m_sheetExists = true;
    }
    m_inTransaction = false;
    return true;
}

bool CSheetFile::RollBack()
{
    // Undoing means reading the file again. If that fails the transaction stays open, and
    // m_lastError gets the general text instead of the one from Load.
    if (Load()) {
        m_inTransaction = false;
        return true;
    }
    m_lastError = kRollBack;
    return false;
}

bool CSheetFile::DeleteSheet()
{
    if (m_isWorkbook) {
        if (!DeleteSheet(m_sheetName)) {
            m_lastError = kDeletingSheet;
            return false;
        }
        return true;
    }
    m_rows.clear();
    m_headerFields.clear();
    m_columnCount = 0;
    m_rowCount = 0;
    // In a transaction the file keeps its content until Commit. Otherwise writing no lines leaves
    // an empty file, which is not removed.
    const bool ok = m_inTransaction || Commit();
    m_sheetExists = false;
    return ok;
}

bool CSheetFile::DeleteSheet(const std::string& sheetName)
{
    if (!m_isWorkbook)
        return DeleteSheet();
    if (IsReadOnlyWorkbook())
        return WriteRefused();
    if (!OpenWorkbook())
        return false;
    CWorkbookSheet* sheet = m_book->Find(sheetName);
    if (!sheet) {
        m_lastError = Format(kSheetMissing, sheetName);
        return false;
    }
    // Only the cells go; the sheet stays in the book under its name, so Find still returns it
    // afterwards.
    sheet->Clear();
    if (!SaveWorkbook())
        return false;
    m_rows.clear();
    m_headerFields.clear();
    m_columnCount = 0;
    m_rowCount = 0;
    return true;
}

bool CSheetFile::ReplaceRows(const Row& newValues, const Row& oldValues)
{
    if (!m_isWorkbook) {
        m_lastError = kNotForText;
        return false;
    }
    if (IsReadOnlyWorkbook())
        return WriteRefused();
    if (newValues.size() > m_headerFields.size() || oldValues.size() > m_headerFields.size()) {
        m_lastError = kTooManyColumns;
        return false;
    }
    if (!OpenWorkbook())
        return false;
    CWorkbookSheet* sheet = m_book->Find(m_sheetName);
    if (!sheet) {
        m_lastError = Format(kSheetMissing, m_sheetName);
        return false;
    }
    const size_t used = sheet->UsedRows();
    // Works on the sheet read from disk and not on m_rows, starting below the header. A row
    // matches when its leading cells equal oldValues: one value compares just the first column,
    // and an empty list matches all rows. Cells beyond newValues keep their content.
    for (size_t r = 1; r < used; ++r) {
        bool match = true;
        for (size_t c = 0; c < oldValues.size() && match; ++c)
            match = sheet->Text(r, c) == oldValues[c];
        if (!match)
            continue;
        for (size_t c = 0; c < newValues.size(); ++c)
            sheet->Set(r, c, CWorkbookCell::Text(newValues[c]));
    }
    if (!SaveWorkbook())
        return false;
    // Brings the stored lines in step with the file just written; the cursor goes back to row 1.
    Load();
    return true;
}

bool CSheetFile::SaveAs(const std::string& name)
{
    fs::path target(m_filePath);
    // The copy gets the other format beside the original: data.xlsx goes to data.csv with name as
    // separator, and data.txt goes to data.xlsx with name as sheet. A target that already has
    // columns is not touched.
    target.replace_extension(m_isWorkbook ? ".csv" : ".xlsx");
    CSheetFile other(target.string(), name, false);
    if (other.m_columnCount != 0)
        return false;
    // The copy is written once at the end: a failure part way leaves no half-written file.
    other.BeginTransaction();
    Row values;
    if (m_isWorkbook) {
        for (int32_t r = 1; r <= m_rowCount; ++r) {
            if (!ReadRow(values, r) || !other.AddRow(values, r, false))
                return false;
        }
        return other.Commit();
    }
    Row header = m_headerFields;
    std::string which;
    int32_t shift = 0, first = 2;
    // A workbook cannot have two equal column names, but a text file can. In that case the columns
    // are named 1, 2, 3 and so on, and the original first line is kept as data: with first 1 and
    // shift 1, source row 1 becomes row 2 of the copy.
    if (HasDuplicate(header, which)) {
        m_lastError = Format(kDuplicateHeader, which);
        header.clear();
        for (int i = 1; i <= m_columnCount; ++i)
            header.push_back(std::to_string(i));
        shift = 1;
        first = 1;
    }
    if (!other.AddHeaderRow(header))
        return false;
    for (int32_t r = first; r <= m_rowCount; ++r) {
        if (!ReadRow(values, r) || !other.AddRow(values, r + shift, false)) {
            // The copy is a local object, so its error text must be taken over before it goes
            // away.
            if (!other.GetLastError().empty())
                m_lastError = other.GetLastError();
            return false;
        }
    }
    return other.Commit();
}

}  // namespace plat
