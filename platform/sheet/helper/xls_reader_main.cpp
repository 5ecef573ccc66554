// The ".xls" reader process: reads the workbook named on its command line through FreeXL and
// writes its sheets and cells on standard output (xls_wire.h). FreeXL runs here, apart from the
// program that asked: a damaged file that makes it crash, hang or read astray ends this process
// only, and the sheet layer reports the workbook as unreadable.
#include <freexl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "xls_wire.h"

namespace {

using namespace plat::xlswire;

void Put(const void* data, size_t size) { std::fwrite(data, 1, size, stdout); }
void PutKind(char kind) { Put(&kind, 1); }
void PutU32(uint32_t v) { Put(&v, sizeof v); }
void PutText(const std::string& s)
{
    PutU32(static_cast<uint32_t>(s.size()));
    Put(s.data(), s.size());
}

int Fail(const std::string& reason)
{
    PutKind(kError);
    PutText(reason);
    std::fflush(stdout);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("no workbook named");
    const void* handle = nullptr;
    const int rc = freexl_open(argv[1], &handle);
    if (rc != FREEXL_OK)
        return Fail("not a readable .xls file, code " + std::to_string(rc));
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return Fail("its sheets cannot be listed");
    for (unsigned int i = 0; i < count && i < 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) != FREEXL_OK ||
            freexl_select_active_worksheet(handle, static_cast<unsigned short>(i)) != FREEXL_OK)
            return Fail("sheet " + std::to_string(i + 1));
        const std::string sheet = name ? name : "";
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
            return Fail("sheet \"" + sheet + "\"");
        PutKind(kSheet);
        PutText(sheet);
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                    return Fail("sheet \"" + sheet + "\"");
                switch (v.type) {
                case FREEXL_CELL_INT:
                case FREEXL_CELL_DOUBLE: {
                    const double d = v.type == FREEXL_CELL_INT ? double(v.value.int_value) : v.value.double_value;
                    PutKind(kNumber);
                    PutU32(r);
                    PutU32(c);
                    Put(&d, sizeof d);
                    break;
                }
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    PutKind(kText);
                    PutU32(r);
                    PutU32(c);
                    PutText(v.value.text_value ? v.value.text_value : "");
                    break;
                default: break;
                }
            }
    }
    freexl_close(handle);
    PutKind(kEnd);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
