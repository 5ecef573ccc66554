// Shared by the analyzer-file tests: a small table with every kind of row, a
// row-by-row description of a table, file helpers and the system's python3.
#pragma once
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "mem_table.h"
#include "memory_files.h"
#include "platform/sheet_file.h"

namespace memfiletest {

using velmora::CMemCell;
using velmora::CMemGroupTable;
using velmora::CMemRow;

inline CMemCell Cell(const std::string& addr, const std::string& data, int16_t kind)
{
    CMemCell c;
    c.addressSlot.text = addr;
    c.dataSlot.text = data;
    c.dataSlot.kind = kind;
    c.dataSlot.hasData = !data.empty();
    return c;
}

// A caption, two data rows (read, write, never written, empty address), a gap, one more data row.
inline std::unique_ptr<CMemGroupTable> SampleTable(int16_t tableKind = CMemGroupTable::kPlainGrid)
{
    auto t = std::make_unique<CMemGroupTable>();
    t->tableKind = tableKind;
    t->cellsPerRow = 2;
    t->AddRow(velmora::NewCaptionRow("Address:0X50", 2));
    auto r1 = std::make_unique<CMemRow>();
    r1->AddCell(Cell("0X00", "0X12", 0));
    r1->AddCell(Cell("0X01", "0XA5", 1));
    t->AddRow(std::move(r1));
    auto r2 = std::make_unique<CMemRow>();
    r2->AddCell(Cell("0X02", "", -1));
    r2->AddCell(Cell("", "0X7F", 0));
    t->AddRow(std::move(r2));
    t->AddRow(velmora::NewGapRow("...Unused:0X04~0X4F", 2));
    auto r3 = std::make_unique<CMemRow>();
    r3->AddCell(Cell("0X50", "0X01", 1));
    r3->AddCell(Cell("0X51", "", -1));
    t->AddRow(std::move(r3));
    return t;
}

// One text per row: "C:<caption>", "G:<gap>" or the cell count and cells "addr=data(kind,has)".
// withHasData false: what a file keeps of a cell only (texts and kinds).
inline std::vector<std::string> Describe(const CMemGroupTable& t, bool withHasData = true)
{
    std::vector<std::string> out;
    for (int r = 0; r < t.GetRowCount(); ++r) {
        const CMemRow& row = *t.GetRow(r);
        if (!row.IsDataRow()) {
            out.push_back(row.isCaption ? "C:" + row.caption : "G:" + row.gapText);
            continue;
        }
        std::string s = std::to_string(row.GetCellCount());
        for (const CMemCell& c : row.cells)
            s += " " + c.addressSlot.text + "=" + c.dataSlot.text + "(" + std::to_string(c.dataSlot.kind) +
                 (withHasData ? (c.dataSlot.hasData ? ",1" : ",0") : "") + ")";
        out.push_back(s);
    }
    return out;
}

inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void Spit(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The lines of a file without their CR LF ends.
inline std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> out;
    size_t from = 0;
    while (from < bytes.size()) {
        size_t at = bytes.find('\n', from);
        if (at == std::string::npos)
            at = bytes.size();
        std::string l = bytes.substr(from, at - from);
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        out.push_back(l);
        from = at + 1;
    }
    return out;
}

// Runs the system's python3 (where the distribution's modules live); its exit code and output.
inline int Python(const std::string& script, std::string& output)
{
    namespace fs = std::filesystem;
    const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string file = (fs::temp_directory_path() / ("memfile_" + std::to_string(::getpid()) + ".py")).string();
    Spit(file, script);
    FILE* p = ::popen((python + " " + file + " 2>&1").c_str(), "r");
    output.clear();
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    const int rc = ::pclose(p);
    fs::remove(file);
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

inline bool HasPythonModule(const char* module)
{
    std::string out;
    return Python(std::string("import ") + module + "\n", out) == 0;
}

// Exports a table as "mem.txt" and "mem.csv" into a folder and imports both back: the same rows,
// texts, kinds, captions and gaps; the head's ten lines and the CSV's backup.
inline void ExpectFilesRoundTrip(const CMemGroupTable& table, const std::string& folder)
{
    std::tm day{};
    day.tm_year = 126;
    for (const char* name : {"mem.txt", "mem.csv"}) {
        const std::string path = folder + "/" + name;
        const bool text = velmora::HasTxtExtension(path);
        const std::string bytes = velmora::BuildAnalyzerFile(text ? velmora::CMemFileKind::kText
                                                                  : velmora::CMemFileKind::kCsv,
                                                             name, &table, day);
        ASSERT_TRUE(velmora::WriteWholeFile(path, bytes));
        const std::vector<std::string> lines = Lines(bytes);
        ASSERT_GE(lines.size(), 10u);
        EXPECT_EQ(lines[4], std::string("//Filename: ") + name);
        EXPECT_EQ(lines[5], "//File size:" + std::to_string(bytes.size() >> 10) + " KB");
        EXPECT_EQ(lines[9], "");
        EXPECT_EQ(lines.size(), 10u + 2u * static_cast<size_t>(table.GetRowCount()));
        CMemGroupTable back;
        std::vector<int16_t> kinds;
        if (text) {
            std::vector<std::string> read;
            ASSERT_TRUE(velmora::ReadTextLines(path, false, read));
            velmora::ImportTextLines(read, back, kinds);
        } else {
            plat::CSheetFile sheet(path, velmora::kMemSheetName, true);
            velmora::ImportSheetRows(sheet, back, kinds);
            EXPECT_TRUE(std::filesystem::exists(path + ".bak"));
        }
        EXPECT_EQ(Describe(back, false), Describe(table, false)) << name;
    }
}

}  // namespace memfiletest
