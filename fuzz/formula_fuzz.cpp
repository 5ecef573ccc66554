// libFuzzer target: Ostrana's formula language. The input is a formula (up to the buffer's 100
// bytes, cut at its first zero) checked as the editor checks it and, when it passes, coded in
// reverse Polish order with its scale derived; then the same bytes read back as a ".FCT" file.
#include "ostrana/math_fonctions.h"
#include "platform/cvi_popup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

struct FormulaFuzzFile {
    std::string path;
    FormulaFuzzFile()
    {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        path = (base / ("formula_fuzz_" + std::to_string(getpid()) + ".FCT")).string();
        cvi::SetMessageHandler([](const std::string&, const std::string&) {});
    }
    ~FormulaFuzzFile() { std::remove(path.c_str()); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FormulaFuzzFile file;
    char formula[ostrana::kFormuleOctets] = {};
    std::memcpy(formula, data, std::min<size_t>(size, sizeof formula - 1));
    if (ostrana::FormuleValide(formula)) {
        ostrana::CodageNPI(formula);
        float scale = 0;
        char unit[6] = {};
        ostrana::GetVerticalScale(scale, unit);
    }
    std::FILE* fp = std::fopen(file.path.c_str(), "wb");
    if (!fp)
        std::abort();
    if (size && std::fwrite(data, 1, size, fp) != size)
        std::abort();
    std::fclose(fp);
    char back[ostrana::kFormuleOctets] = {};
    ostrana::RappelFonction(file.path, back);
    return 0;
}
