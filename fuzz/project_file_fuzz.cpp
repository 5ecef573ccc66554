// libFuzzer target: a project file opened as File Open opens it, with the program's decoding
// host installed over the staged plug-in folder (its buses bind to the twenty decoder
// libraries and hand them their settings blocks), then the replay decode of its samples as the
// first Single Run after the load does.
#include "bus_data_item.h"
#include "capture_host.h"
#include "bus_module_manager.h"
#include "decoding_host.h"
#include "doc_host.h"
#include "handshake_wave_view.h"
#include "host_stubs.h"
#include "known_model_host.h"
#include "param_tables.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "project_file.h"
#include "velmora_doc.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velmora;

struct NoUnitCaptureHost : velmora_test::CaptureHostStub {};

struct Environment {
    velmora_test::KnownModelHost docHost;
    NoUnitCaptureHost captureHost;
    IProjectFileHost projectHost;
    std::vector<void*> libraries;  // the decoder libraries, never closed
    std::filesystem::path dir;
    std::string file;

    Environment()
    {
        // the input is written once per run: a memory-backed folder where there is one
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "velmora_fuzz_XXXXXX").string();
        dir = mkdtemp(pattern.data());
        file = (dir / "input.qvs").string();
        SetDocumentHost(&docHost);
        velmora_test::UseModelSourceOf(docHost.identity);
        plat::CProfile::SetDefault(
            std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey, (dir / "profile").string()));
        plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        SetCaptureHost(&captureHost);
        // The decoder libraries stay loaded for the whole run: the host loads and frees them per
        // bus, and libFuzzer keeps reading the coverage counters of every library it has seen,
        // which must not go away with the library.
        const std::string plugins =
            CBusModuleManager::PluginFolderForExecutable(std::string(FUZZ_PROGRAM_FOLDER).append("/program"));
        for (const auto& e : std::filesystem::directory_iterator(plugins, ec))
            if (e.path().extension() == ".so")
                if (void* handle = dlopen(e.path().c_str(), RTLD_NOW | RTLD_LOCAL))
                    libraries.push_back(handle);
        // The project-file host of the program: the bus steps bind decoders from the plug-in
        // folder three levels above the program folder, the other steps go to the one above.
        SetProjectFileHost(&projectHost);
        InstallDecodingHost(FUZZ_PROGRAM_FOLDER);
        CaptureTimings::drawDelayMs = 0;
        CVelmoraDoc::s_waveRefreshDelayMs = 0;
        // keeps the bus item's class registration in the program
        CBusDataItem probe;
        (void)probe;
    }
    ~Environment()
    {
        UninstallDecodingHost();
        SetProjectFileHost(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Environment* g_env = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static Environment env;
    g_env = &env;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* fp = std::fopen(g_env->file.c_str(), "wb");
    if (!fp)
        std::abort();
    if (size && std::fwrite(data, 1, size, fp) != size)
        std::abort();
    std::fclose(fp);

    CVelmoraDoc doc;
    if (!doc.OnOpenDocument(g_env->file) || !doc.TakePendingReplay())
        return 0;
    velmora_test::HandshakeWaveView view(doc);
    doc.AddView(&view);
    doc.DecodeByMode(doc.GetRunBlock());
    doc.RemoveView(&view);
    return 0;
}
