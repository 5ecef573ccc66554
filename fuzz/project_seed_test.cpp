// The project-file target's decoder seeds: a capture with one bus bound to each decoder library
// of the staged plug-in folder is saved, opened again through the target's host (the bus binds
// its library and gets its settings block back) and run through the target. With
// VELMORA_SEED_DIR set the files are kept there, as fuzz/run.sh and the tree's seeds use them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bus_data_item.h"
#include "bus_module_manager.h"
#include "decoding_host.h"
#include "doc_bus.h"
#include "doc_bus_binding.h"
#include "velmora_doc.h"

// Builds one project file per decoder module and passes it through two readers: a second document
// in this test, then the fuzz target's entry. All of it shares the hosts installed by
// LLVMFuzzerInitialize, so that call comes before the module manager is queried, a document is
// opened or the target runs. Each pass of the loop starts from the same capture with new
// documents, so no bus carries over from one decoder to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

TEST(ProjectFileFuzzSeeds, ABusOfEachDecoderBindsItsLibraryAndKeepsItsBlock)
{
    int argc = 0;
    char** argv = nullptr;
    // Sets g_env, which the target's entry dereferences to find its input file.
    LLVMFuzzerInitialize(&argc, &argv);
    CBusModuleManager& manager = velmora::GetBusModuleManager();
    ASSERT_GE(manager.GetModuleCount(), 20);
    const std::filesystem::path capture = std::filesystem::path(FUZZ_SEED_DIR) / "RoundTripKeepsTheCaptureAndWritesTheSameBytes_a.qvs";
    // The process id keeps test processes running at the same time out of each other's files.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("project_seeds_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const char* keep = std::getenv("VELMORA_SEED_DIR");
    for (int i = 0; i < manager.GetModuleCount(); ++i) {
        std::string name, description;
        ASSERT_TRUE(manager.GetModuleInfo(i, name, description));
        SCOPED_TRACE(name);
        velmora::CVelmoraDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(capture.string()));
        velmora::CChannelSetupPage page;
        velmora::CChannelSetupPage::Group group;
        group.name = "BUS";
        group.groupFlag = true;
        // The bus takes channels 0 to 3; the other channels only get names, CH0 upwards.
        for (int c = 0; c < 4; ++c)
            group.members[static_cast<size_t>(c)] = true;
        page.groups = {group};
        for (int c = 0; c < velmora::CChannelSetupPage::kChannels; ++c)
            page.channels[static_cast<size_t>(c)].name = "CH" + std::to_string(c);
        ASSERT_TRUE(doc.ApplyChannelSetup(&page));
        ASSERT_EQ(doc.GetBusCount(), 1);
        CBusDataItem* bus = velmora::AsBusItem(doc.GetBusAt(0));
        ASSERT_NE(bus, nullptr);
        bus->SetHasModule(true);
        bus->SetProtocolBus(true);
        bus->SetModuleName(name);
        ASSERT_TRUE(bus->ReloadModule());
        // The block is saved before it is read, and it must not be empty, or the comparison after
        // reloading would prove nothing.
        ASSERT_TRUE(bus->SaveModuleSettings());
        const std::vector<uint8_t> block = bus->GetModuleSettings();
        ASSERT_FALSE(block.empty());
        const std::filesystem::path file = dir / ("bus_" + name + ".qvs");
        ASSERT_TRUE(doc.OnSaveDocument(file.string()));

        // A separate document, so the binding and block checked below come from the file and not
        // from the bus set up above.
        velmora::CVelmoraDoc back;
        ASSERT_TRUE(back.OnOpenDocument(file.string()));
        ASSERT_EQ(back.GetBusCount(), 1);
        CBusDataItem* loaded = velmora::AsBusItem(back.GetBusAt(0));
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded->GetModuleTable(), nullptr) << "the decoder is bound";
        EXPECT_EQ(loaded->GetModuleSettings(), block) << "and has its settings block";

        std::ifstream in(file, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The target returns 0 even when the document does not open, so the binding is proved by
        // the checks above.
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        if (keep) {
            // With an error code passed, a failed copy does not throw or fail the test.
            std::error_code ec;
            std::filesystem::create_directories(keep, ec);
            std::filesystem::copy_file(file, std::filesystem::path(keep) / file.filename(),
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
