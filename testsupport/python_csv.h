// The rows of a CSV file as Python's csv module reads them, for tests that check files the
// program writes against an outside reader rather than against the program's own parser.
#pragma once
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace velmora_test {

// Each row's cells; an empty line gives an empty row. Empty when python3 fails. The helper
// script and its output go into dir.
inline std::vector<std::vector<std::string>> CsvRowsByPython(const std::string& csv, const std::string& dir,
                                                             const std::string& encoding = "latin-1")
{
    const std::string script = dir + "/read_csv.py", out = dir + "/csv_cells.txt";
    std::ofstream(script) << "import csv,sys\n"
                             "for row in csv.reader(open(sys.argv[1], newline='', encoding=sys.argv[2])):\n"
                             "  print('\\x1f'.join(row))\n";
    std::vector<std::vector<std::string>> rows;
    if (std::system(("python3 '" + script + "' '" + csv + "' " + encoding + " > '" + out + "'").c_str()) != 0)
        return rows;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        size_t at = 0;
        for (size_t next; (next = line.find('\x1f', at)) != std::string::npos; at = next + 1)
            cells.push_back(line.substr(at, next - at));
        cells.push_back(line.substr(at));
        if (line.empty())
            cells.clear();
        rows.push_back(cells);
    }
    return rows;
}

} // namespace velmora_test
