// libFuzzer target: the sheet layer's readers. The first byte picks the file: a CSV table, a
// text table read with the "TestSheet" separator (every line one field), an ".xlsx" workbook
// (our zip and XML reader) or an ".xls" workbook (FreeXL in the reader process); the rest is
// the file. Every row and column of the table is then read as the memory analyzer reads them.
#include "platform/sheet_file.h"
#include "platform/workbook.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct SheetFuzzFolder {
    std::filesystem::path dir;
    SheetFuzzFolder()
    {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "sheet_fuzz_XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        dir = pattern;
    }
    ~SheetFuzzFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SheetFuzzFolder folder;
    struct Kind {
        const char* name;
        const char* sheetOrSeparator;
    } static const kinds[] = {{"t.csv", ","}, {"t.txt", "TestSheet"}, {"t.xlsx", "TestSheet"}, {"t.xls", "TestSheet"}};
    const Kind& kind = kinds[size ? data[0] % 4 : 0];
    const std::string path = (folder.dir / kind.name).string();
    std::FILE* fp = std::fopen(path.c_str(), "wb");
    if (!fp)
        std::abort();
    if (size > 1 && std::fwrite(data + 1, 1, size - 1, fp) != size - 1)
        std::abort();
    std::fclose(fp);

    {
        plat::CSheetFile sheet(path, kind.sheetOrSeparator, false);
        plat::CSheetFile::Row row;
        for (int32_t r = 1; r <= sheet.GetTotalRows() && r <= 2000; ++r)
            sheet.ReadRow(row, r);
        for (int16_t c = 1; c <= sheet.GetTotalColumns() && c <= 64; ++c)
            sheet.ReadColumn(row, c);
        std::string cell;
        sheet.ReadCell(cell, "A", 1, true);
    }
    plat::CWorkbook book;
    std::string error;
    plat::ReadWorkbook(path, book, error);
    return 0;
}
