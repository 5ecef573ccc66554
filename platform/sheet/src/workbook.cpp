// Workbook files: ".xls" through FreeXL in the reader process, ".xlsx" read from its zip parts and
// written through libxlsxwriter into a new file that replaces the old one.
// The zip parts are read with the same zip library libxlsxwriter writes with:
// a second copy of its functions under the same names (as QuaZip carries)
// would take the writer's calls in the same process.
#include "platform/workbook.h"

#include "platform/safe_file.h"
#include "xls_wire.h"

#include <QBuffer>
#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>
#include <xlsxwriter.h>
#include "platform/c_number.h"

namespace plat {

namespace fs = std::filesystem;

// Holds a workbook as named sheets of cell rows, counted from 0, and moves it between memory and
// disk. ReadWorkbook chooses by extension: for .xls a child process is run and the records it
// sends through a pipe are decoded, for .xlsx the zip parts are parsed in turn, shared texts and
// part names before the sheets that refer to them. Both ways fill the sheets through Set.
// WriteXlsx writes the whole book to a new file and commits it only after the library has closed
// it without error. Failures come back as false with a message naming the file.
CWorkbookCell CWorkbookCell::Text(std::string s)
{
    CWorkbookCell c;
    c.text = std::move(s);
    return c;
}

// Keeps the value both as a number and as text, so code that reads the table as text needs no
// conversion, while WriteXlsx can still write a real number.
CWorkbookCell CWorkbookCell::Number(double v)
{
    CWorkbookCell c;
    c.isNumber = true;
    c.number = v;
    c.text = NumberText(v);
    return c;
}

// Rows differ in length, so a position outside the stored cells is normal and reads as an empty
// string.
std::string CWorkbookSheet::Text(size_t row, size_t column) const
{
    if (row >= rows.size() || column >= rows[row].size())
        return std::string();
    return rows[row][column].text;
}

// Grows only what is needed: setting row 2, column 3 in an empty sheet makes three rows, of which
// the last has four cells and the others none.
void CWorkbookSheet::Set(size_t row, size_t column, CWorkbookCell cell)
{
    if (rows.size() <= row)
        rows.resize(row + 1);
    if (rows[row].size() <= column)
        rows[row].resize(column + 1);
    rows[row][column] = std::move(cell);
}

// Searches from the bottom and returns a count, not an index: if the last row with content has
// index 4, the result is 5. Rows holding only empty cells at the end are not counted.
size_t CWorkbookSheet::UsedRows() const
{
    for (size_t r = rows.size(); r > 0; --r)
        for (const CWorkbookCell& c : rows[r - 1])
            if (!c.IsEmpty())
                return r;
    return 0;
}

size_t CWorkbookSheet::UsedColumns() const
{
    size_t n = 0;
    // Each row is searched from its right end only down to the widest column found so far, since
    // cells left of that cannot change the result.
    for (const auto& row : rows)
        for (size_t c = row.size(); c > n; --c)
            if (!row[c - 1].IsEmpty()) {
                n = c;
                break;
            }
    return n;
}

// Names are compared exactly, with case. The pointer leads into the sheets vector, so adding or
// removing a sheet can make it invalid.
CWorkbookSheet* CWorkbook::Find(const std::string& name)
{
    for (CWorkbookSheet& s : sheets)
        if (s.name == name)
            return &s;
    return nullptr;
}

const CWorkbookSheet* CWorkbook::Find(const std::string& name) const
{
    // Removing const is allowed here because the other Find only searches and changes nothing.
    return const_cast<CWorkbook*>(this)->Find(name);
}

WorkbookFormat WorkbookFormatOf(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    // Lower case makes REPORT.XLSX count as a workbook too. Only the name is looked at, not the
    // content.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".xls")
        return WorkbookFormat::kXls;
    if (ext == ".xlsx")
        return WorkbookFormat::kXlsx;
    return WorkbookFormat::kNone;
}

std::string NumberText(double v)
{
    // Whole numbers below 1e15 are written in full, so 1234567 gives 1234567 without point or
    // exponent. All other values, infinity and NaN included, go to the form below, where 15 digits
    // hide binary rounding: 0.1 + 0.2 gives 0.3.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        plat::SnprintfC(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    char buf[40];
    plat::SnprintfC(buf, sizeof buf, "%.15g", v);
    return buf;
}

CXlsReaderSettings& XlsReaderSettings()
{
    // One object for the whole process, made at the first call. The reference lets a caller change
    // the settings for later reads.
    static CXlsReaderSettings settings;
    return settings;
}

namespace {

constexpr const char* kXlsReaderName = "sheet-xls-reader";

std::string FileName(const std::string& path)
{
    return fs::path(path).filename().string();
}

// ---- .xls, read by the reader process

std::string XlsReaderProgram()
{
    // The program set by the caller comes first, then one in the folder of the running executable,
    // and last the path fixed at build time.
    const std::string& chosen = XlsReaderSettings().program;
    if (!chosen.empty())
        return chosen;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = self.parent_path() / kXlsReaderName;
        if (::access(beside.c_str(), X_OK) == 0)
            return beside.string();
    }
    return PLATFORM_XLS_READER_BUILT;
}

// Runs the reader on path; false when it could not be started, ended abnormally or passed a limit.
bool RunXlsReader(const std::string& path, std::string& output, std::string& why)
{
    const CXlsReaderSettings limits = XlsReaderSettings();
    const std::string program = XlsReaderProgram();
    int fds[2];
    // Both ends are closed on exec, so the reader does not inherit them. The copy made on
    // descriptor 1 does not carry that flag and stays open as its output.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        why = "its reader cannot be started";
        return false;
    }
    // Everything the child needs is made before fork: after it only calls that are safe in the
    // child of a process with threads.
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()), nullptr};
    const rlim_t memory = static_cast<rlim_t>(limits.memoryBytes);
    // The processor limit takes whole seconds, so the time is rounded up and is at least one: 2500
    // milliseconds give (2500 + 999) / 1000 = 3.
    const rlim_t cpu = static_cast<rlim_t>(std::max(1, (limits.milliseconds + 999) / 1000));
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The limits are set in the child, so they hold for the reader alone. At the soft
        // processor limit the kernel sends SIGXCPU, at the hard one a second later SIGKILL. A core
        // size of zero prevents a dump file.
        const rlimit as{memory, memory}, time{cpu, cpu + 1}, core{0, 0};
        ::setrlimit(RLIMIT_AS, &as);
        ::setrlimit(RLIMIT_CPU, &time);
        ::setrlimit(RLIMIT_CORE, &core);
        // Input and error output go to /dev/null, so the reader can neither take the parent's
        // input nor mix messages into its output.
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 2);
        }
        ::dup2(fds[1], 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's write end is closed by now. While it stayed open, reading the pipe could not
    // reach its end, even after the reader had finished.
    if (pid < 0) {
        ::close(fds[0]);
        why = "its reader cannot be started";
        return false;
    }
    // The steady clock is not moved by changes of the system time, so the limit stays a true
    // duration.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.milliseconds);
    bool timedOut = false, tooMuch = false;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Waits at most a second at a time and then looks at the deadline again. This also keeps
        // the value within an int, however large the time limit is.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means that the reader closed its output, a negative value that reading failed. Both
        // end the loop; the exit status and the records then tell whether the answer is complete.
        if (n <= 0)
            break;
        // Checked before appending, so the text kept in memory does not grow past the limit.
        if (output.size() + static_cast<size_t>(n) > limits.outputBytes) {
            tooMuch = true;
            break;
        }
        output.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut || tooMuch)
        ::kill(pid, SIGKILL);
    int status = 0;
    // The child is waited for on each path, also after a kill, or it would stay as a zombie. A
    // signal may interrupt the wait, which is then repeated.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        why = "its reader took too long";
        return false;
    }
    if (tooMuch) {
        why = "it holds more than can be read";
        return false;
    }
    // The child exits with 127 when execv returns, that is, when the program could not be run.
    // Output would show that it did run.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && output.empty()) {
        why = "its reader cannot be started";
        return false;
    }
    // Exit status 1 is let through like 0, because the records themselves can carry an error text,
    // and TakeXlsRecords reports it.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
        why = "not a readable .xls file, its reader ended abnormally";
        return false;
    }
    return true;
}

// Takes the reader's records into out; false with the reason when they do not make a workbook.
bool TakeXlsRecords(const std::string& in, CWorkbook& out, std::string& why)
{
    size_t at = 0;
    auto u32 = [&](uint32_t& v) {
        // Compares with the bytes that are left instead of adding to at, so a huge length from the
        // input cannot overflow the sum. As at never passes the size, the subtraction cannot wrap
        // either.
        if (in.size() - at < sizeof v)
            return false;
        std::memcpy(&v, in.data() + at, sizeof v);
        at += sizeof v;
        return true;
    };
    auto text = [&](std::string& s) {
        // A text is its length in four bytes followed by that many bytes, so abc takes 7 bytes.
        uint32_t n = 0;
        if (!u32(n) || in.size() - at < n)
            return false;
        s.assign(in.data() + at, n);
        at += n;
        return true;
    };
    const std::string broken = "not a readable .xls file, its reader's answer is broken";
    while (at < in.size()) {
        const char kind = in[at++];
        uint32_t r = 0, c = 0;
        std::string s;
        switch (kind) {
        case xlswire::kSheet:
            if (!text(s)) {
                why = broken;
                return false;
            }
            // The cell records that follow carry no sheet name: they belong to the sheet begun
            // last, which is why a cell before any sheet counts as broken.
            out.sheets.push_back(CWorkbookSheet{s, {}});
            break;
        case xlswire::kNumber: {
            double d = 0;
            // The checks run in the order of the bytes, as each u32 moves the position on. The
            // column is limited to 65535 because Set makes the row as long as the column asks for.
            if (out.sheets.empty() || !u32(r) || !u32(c) || in.size() - at < sizeof d || c > 0xFFFF) {
                why = broken;
                return false;
            }
            std::memcpy(&d, in.data() + at, sizeof d);
            at += sizeof d;
            out.sheets.back().Set(r, c, CWorkbookCell::Number(d));
            break;
        }
        case xlswire::kText:
            if (out.sheets.empty() || !u32(r) || !u32(c) || !text(s) || c > 0xFFFF) {
                why = broken;
                return false;
            }
            out.sheets.back().Set(r, c, CWorkbookCell::Text(std::move(s)));
            break;
        case xlswire::kEnd:
            // The end record must be the very last byte; anything behind it makes the answer
            // broken.
            if (at != in.size()) {
                why = broken;
                return false;
            }
            return true;
        case xlswire::kError:
            // The reader's own message becomes the reason; if it cannot be taken whole, the
            // general one is used.
            if (!text(why))
                why = broken;
            return false;
        default: why = broken; return false;
        }
    }
    // The bytes ran out without an end record, so the sheets taken so far may be incomplete and
    // are not accepted.
    why = "not a readable .xls file, its reader ended early";
    return false;
}

bool ReadXls(const std::string& path, CWorkbook& out, std::string& error)
{
    std::string output, why;
    // The records are looked at only when the reader ended properly. Either step leaves its reason
    // in why, and sheets already taken are removed so that the caller gets no partial book.
    if (!RunXlsReader(path, output, why) || !TakeXlsRecords(output, out, why)) {
        out.sheets.clear();
        error = "The workbook " + FileName(path) + " cannot be read (" + why + ").";
        return false;
    }
    return true;
}

// ---- .xlsx reading

// One zip archive open for reading its parts.
class CZipReader {
public:
    explicit CZipReader(const std::string& path) : m_zip(unzOpen64(path.c_str())) {}
    ~CZipReader()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    // The object owns the zip handle and closes it in its destructor; a copy would close the same
    // handle twice.
    CZipReader(const CZipReader&) = delete;
    CZipReader& operator=(const CZipReader&) = delete;
    bool IsOpen() const { return m_zip != nullptr; }

    // The whole part (names compared case-insensitively); false when it is missing or damaged.
    bool ReadPart(const QString& name, QByteArray& data)
    {
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK)
            return false;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // A part larger than a sheet can be is taken as damage.
        if (info.uncompressed_size > (1ull << 30))
            return false;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        data.clear();
        char buf[65536];
        int n;
        // A positive result is a number of bytes, zero the end of the part, a negative one an
        // error. More data than the archive announces stops the loop with n above zero, so the
        // last check turns it down.
        while ((n = unzReadCurrentFile(m_zip, buf, sizeof buf)) > 0) {
            data.append(buf, n);
            if (static_cast<uint64_t>(data.size()) > info.uncompressed_size)
                break;
        }
        const int closed = unzCloseCurrentFile(m_zip);  // checks the CRC of a part read to its end
        return n == 0 && closed == UNZ_OK && static_cast<uint64_t>(data.size()) == info.uncompressed_size;
    }

private:
    unzFile m_zip;
};

// "AB12" -> column 27 (0-based 27), row 11 (0-based); false for a malformed reference.
bool ParseCellRef(const QString& ref, size_t& row, size_t& column)
{
    size_t c = 0, r = 0;
    int i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // Letters are digits in base 26 with A as 1: AB gives 1, then 1 * 26 + 2 = 28, and the
        // final subtraction makes it 27. The limits of 16384 columns and 1048576 rows are tested
        // at each step, so a long reference cannot overflow.
        c = c * 26 + static_cast<size_t>(ref[i].toUpper().unicode() - 'A' + 1);
        if (c > 16384)
            return false;
        ++i;
    }
    // Letters and digits are both needed, so AB and 12 alone are refused. The results are written
    // only at the very end, and a refused reference leaves them unchanged.
    if (i == 0 || i == ref.size())
        return false;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit())
            return false;
        r = r * 10 + static_cast<size_t>(ref[i].unicode() - '0');
        if (r > 1048576)
            return false;
    }
    if (r == 0)
        return false;
    row = r - 1;
    column = c - 1;
    return true;
}

// The concatenated <t> texts inside the element the reader stands on (phonetic runs left out).
QString ReadRichText(QXmlStreamReader& x)
{
    QString text;
    // The name of the starting element is remembered, so the same loop serves shared texts in si
    // and inline texts in is. Text split into formatted runs, such as ab and c, is joined to abc.
    const QString end = x.name().toString();
    int skip = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"rPh")
                ++skip;
            else if (x.name() == u"t" && skip == 0)
                text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == u"rPh")
                --skip;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

bool ReadXlsx(const std::string& path, CWorkbook& out, std::string& error)
{
    const std::string bad = "The workbook " + FileName(path) + " cannot be read";
    CZipReader zip(path);
    if (!zip.IsOpen()) {
        error = bad + " (not a readable .xlsx file).";
        return false;
    }
    QByteArray book, rels, strings;
    // These two parts are required, as they tell which sheets exist and where. The shared texts
    // read next are optional, since a workbook may do without them.
    if (!zip.ReadPart("xl/workbook.xml", book) || !zip.ReadPart("xl/_rels/workbook.xml.rels", rels)) {
        error = bad + " (its list of sheets is missing).";
        return false;
    }
    // Cells refer to these texts by position, so each si element must add exactly one entry, even
    // an empty one.
    std::vector<QString> shared;
    if (zip.ReadPart("xl/sharedStrings.xml", strings)) {
        QXmlStreamReader x(strings);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si")
                shared.push_back(ReadRichText(x));
        }
        if (x.hasError()) {
            error = bad + " (its shared texts are damaged).";
            return false;
        }
    }
    // Maps a relationship id to the part it names; the sheet list gives only the id.
    std::map<QString, QString> targets;
    {
        QXmlStreamReader x(rels);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"Relationship")
                targets[x.attributes().value("Id").toString()] = x.attributes().value("Target").toString();
        }
        if (x.hasError()) {
            error = bad + " (its list of sheets is damaged).";
            return false;
        }
    }
    std::vector<std::pair<QString, QString>> sheets;  // name, part
    {
        QXmlStreamReader x(book);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"sheet") {
                QString id;
                // Compares the name without its namespace prefix, so r:id is found whatever prefix
                // the file uses, and sheetId is not mistaken for it.
                for (const QXmlStreamAttribute& a : x.attributes())
                    if (a.name() == u"id")
                        id = a.value().toString();
                auto it = targets.find(id);
                if (it == targets.end()) {
                    error = bad + " (a sheet's part is missing).";
                    return false;
                }
                QString part = it->second;
                // Targets are relative to the xl folder unless they start with a slash:
                // worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml, and
                // /xl/worksheets/sheet1.xml only loses its slash.
                part = part.startsWith('/') ? part.mid(1) : "xl/" + part;
                sheets.emplace_back(x.attributes().value("name").toString(), part);
            }
        }
        if (x.hasError()) {
            error = bad + " (its list of sheets is damaged).";
            return false;
        }
    }
    for (const auto& [name, part] : sheets) {
        CWorkbookSheet sheet;
        sheet.name = name.toStdString();
        QByteArray data;
        if (!zip.ReadPart(part, data)) {
            error = bad + " (sheet \"" + sheet.name + "\" is missing).";
            return false;
        }
        QXmlStreamReader x(data);
        size_t row = 0, column = 0;
        bool rowSeen = false;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            if (x.name() == u"row") {
                const QString r = x.attributes().value("r").toString();
                bool ok = false;
                const qulonglong n = r.toULongLong(&ok);
                // The row number may be left out or unusable; the row then follows the previous
                // one, or is the first. After a row with number 5, which has index 4, a row
                // without a number gets index 5.
                row = ok && n > 0 && n <= 1048576 ? static_cast<size_t>(n - 1) : (rowSeen ? row + 1 : 0);
                rowSeen = true;
                column = 0;
            } else if (x.name() == u"c") {
                const QString ref = x.attributes().value("r").toString();
                const QString type = x.attributes().value("t").toString();
                // Starts from the expected position, which a reference in the cell overrides. A
                // cell without one goes right of the previous cell: after C2 it gets column index
                // 3.
                size_t r = row, c = column;
                if (!ref.isEmpty() && !ParseCellRef(ref, r, c)) {
                    error = bad + " (sheet \"" + sheet.name + "\" has a bad cell reference).";
                    return false;
                }
                column = c + 1;
                QString value;
                bool hasValue = false, inline_ = false;
                // Reads up to the end of the cell and keeps only v and is. A formula element is
                // passed over, so a calculated cell gives its stored result.
                while (!x.atEnd()) {
                    x.readNext();
                    if (x.isStartElement() && x.name() == u"v") {
                        value = x.readElementText();
                        hasValue = true;
                    } else if (x.isStartElement() && x.name() == u"is") {
                        value = ReadRichText(x);
                        hasValue = inline_ = true;
                    } else if (x.isEndElement() && x.name() == u"c") {
                        break;
                    }
                }
                // A cell with formatting but no value is skipped and does not make the sheet
                // wider. The expected column has already moved on past it.
                if (!hasValue)
                    continue;
                // The value is a position in the shared texts. One that is no number or lies past
                // the end fails the whole read, so a wrong reference does not turn silently into
                // an empty cell.
                if (type == u"s") {
                    bool ok = false;
                    const qulonglong i = value.toULongLong(&ok);
                    if (!ok || i >= shared.size()) {
                        error = bad + " (sheet \"" + sheet.name + "\" names a missing text).";
                        return false;
                    }
                    sheet.Set(r, c, CWorkbookCell::Text(shared[i].toStdString()));
                } else if (type == u"inlineStr" || type == u"str" || type == u"e" || inline_) {
                    sheet.Set(r, c, CWorkbookCell::Text(value.toStdString()));
                } else if (type == u"b") {
                    // The file stores 1 or 0 for a logical value; the table gets the word.
                    sheet.Set(r, c, CWorkbookCell::Text(value == u"1" ? "TRUE" : "FALSE"));
                } else {
                    bool ok = false;
                    const double v = value.toDouble(&ok);
                    sheet.Set(r, c, ok ? CWorkbookCell::Number(v) : CWorkbookCell::Text(value.toStdString()));
                }
            }
        }
        // The XML reader also stops at damage, so the loop ending does not prove that the sheet
        // was read whole. Without this test a cut-off sheet would pass as a shorter one.
        if (x.hasError()) {
            error = bad + " (sheet \"" + sheet.name + "\" is damaged).";
            return false;
        }
        out.sheets.push_back(std::move(sheet));
    }
    return true;
}

}  // namespace

bool ReadWorkbook(const std::string& path, CWorkbook& out, std::string& error)
{
    out.sheets.clear();
    std::error_code ec;
    // A missing file is an empty book and not an error, so a table can be set up for a workbook
    // that its first Commit creates.
    if (!fs::exists(path, ec))
        return true;
    switch (WorkbookFormatOf(path)) {
    case WorkbookFormat::kXls: return ReadXls(path, out, error);
    case WorkbookFormat::kXlsx: return ReadXlsx(path, out, error);
    default: error = "The file " + FileName(path) + " is not a workbook."; return false;
    }
}

bool WriteXlsx(const std::string& path, const CWorkbook& book, std::string& error)
{
    const std::string failed = "The workbook " + FileName(path) + " cannot be written";
    fs::path folder = fs::path(path).parent_path();
    // A bare file name has no parent folder; the current one is then used for the library's
    // temporary files.
    if (folder.empty())
        folder = ".";
    // The library writes by name: it gets the safe new file's own descriptor, so no name in the
    // folder can lead its writes anywhere else.
    plat::CSafeFile file(path);
    if (!file.Open()) {
        error = failed + " (" + std::strerror(file.Error()) + ").";
        return false;
    }
    const std::string temp = file.WritePath();
    // libxlsxwriter writes its numbers with the C library's printf: "." whatever the locale.
    plat::CNumericScope numbers;
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    // The options hold only a pointer to this text, so the string has to live as long as the
    // library uses it.
    const std::string tmpdir = folder.string();
    options.tmpdir = const_cast<char*>(tmpdir.c_str());
    lxw_workbook* wb = workbook_new_opt(temp.c_str(), &options);
    if (!wb) {
        error = failed + ".";
        return false;
    }
    bool ok = true;
    for (const CWorkbookSheet& s : book.sheets) {
        // The library returns null for a name it does not accept, such as one that is too long,
        // used twice or contains forbidden characters. From here on errors leave the loop instead
        // of the function, because the workbook must still be closed.
        lxw_worksheet* ws = workbook_add_worksheet(wb, s.name.c_str());
        if (!ws) {
            error = failed + " (the sheet name \"" + s.name + "\" is not allowed).";
            ok = false;
            break;
        }
        for (size_t r = 0; r < s.rows.size() && ok; ++r)
            for (size_t c = 0; c < s.rows[r].size(); ++c) {
                const CWorkbookCell& cell = s.rows[r][c];
                if (cell.IsEmpty())
                    continue;
                // Numbers keep their type in the file, all other cells are written as strings. The
                // library can refuse a cell, for example when its text is too long, and that ends
                // the writing.
                lxw_error e = cell.isNumber
                                  ? worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                                           cell.number, nullptr)
                                  : worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                                           cell.text.c_str(), nullptr);
                if (e != LXW_NO_ERROR) {
                    error = failed + " (" + lxw_strerror(e) + ").";
                    ok = false;
                    break;
                }
            }
        if (!ok)
            break;
    }
    // Closing writes the file out and frees the workbook, so it is done after a failure as well.
    // The earlier error text is kept in that case, since it names the real cause.
    const lxw_error closed = workbook_close(wb);
    if (ok && closed != LXW_NO_ERROR) {
        error = failed + " (" + lxw_strerror(closed) + ").";
        ok = false;
    }
    // Commit has to come after the close, when the new file is complete. If anything failed
    // before, it is not called.
    if (ok && !file.Commit()) {
        error = failed + " (" + std::strerror(file.Error()) + ").";
        ok = false;
    }
    return ok;
}

}  // namespace plat
