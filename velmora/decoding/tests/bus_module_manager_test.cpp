// The module manager against good and broken decoder libraries in a temporary folder.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "bus_data_item.h"
#include "bus_module_manager.h"
#include "busmodule/le_bytes.h"
#include "fake_bus_document.h"
#include "busmodule/bus_data_array.h"
#include "test_module_control.h"

namespace fs = std::filesystem;

namespace {

// A plug-in folder holding copies of the named test libraries.
class PluginFolder {
public:
    explicit PluginFolder(std::initializer_list<const char*> modules)
    {
        // The process id keeps parallel runs apart, and the counter separates several folders
        // within one run.
        dir_ = fs::temp_directory_path() / ("velmora_plugins_" + std::to_string(getpid()) + "_" + std::to_string(counter_++));
        // A folder left by an earlier process with the same id would add unexpected libraries to a
        // scan.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const char* m : modules)
            fs::copy_file(fs::path(TEST_MODULE_DIR) / (std::string("test_module_") + m + ".so"),
                          dir_ / (std::string(m) + ".so"));
    }
    ~PluginFolder() { fs::remove_all(dir_); }
    std::string Path() const { return dir_.string(); }
    void AddFile(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

private:
    fs::path dir_;
    static inline int counter_ = 0;
};

// Opening a path that is already loaded yields the same library instance, so the control block
// returned is the one the manager's calls act on. The handle is a reference of its own: the caller
// must close it, and the control pointer must not be used once the library is unloaded.
TestModuleControl* ControlOf(const std::string& path, void** handle)
{
    *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!*handle)
        return nullptr;
    auto get = reinterpret_cast<TestModuleControlFn>(dlsym(*handle, "TestModuleGetControl"));
    return get ? get() : nullptr;
}

} // namespace

TEST(PluginFolderPath, ThreeLevelsAboveTheProgramFolder)
{
    // In the first case the program folder is bin; three levels up lead over velmora and opt to
    // /x/stage. The third case just reaches the root, the fourth would have to go above it and
    // gives an empty path, as does a name without a folder.
    struct Case {
        const char* exe;
        const char* folder;
    } cases[] = {
        {"/x/stage/opt/velmora/bin/velmora", "/x/stage/Protocol_PlugInsA"},
        {"/a/b/c/d/prog", "/a/Protocol_PlugInsA"},
        {"/b/c/d/prog", "/Protocol_PlugInsA"},
        {"/c/d/prog", ""},
        {"prog", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBusModuleManager::PluginFolderForExecutable(c.exe), c.folder) << c.exe;
}

TEST(BusModuleManager, ListsOnlyUsableLibraries)
{
    // Five copied libraries and broken.so make six candidates, of which two end up in the list.
    // The others must be left out without ending the scan.
    PluginFolder folder({"good", "noname", "version", "noexport", "nulltable"});
    folder.AddFile("broken.so", "this is not a library");
    folder.AddFile("readme.txt", "not even named like one");
    CBusModuleManager manager;
    manager.SetPluginFolder(folder.Path());
    manager.SetModelIdSource([] { return uint16_t{0x1234}; });
    manager.Scan();

    EXPECT_EQ(manager.LibraryPaths().size(), 6u); // every "*.so", the text file left out
    ASSERT_EQ(manager.GetModuleCount(), 2) << "the good library and the one of an older table version";
    std::string name, description;
    ASSERT_TRUE(manager.GetModuleInfo(0, name, description));
    EXPECT_EQ(name, "testv10000");
    EXPECT_EQ(description, "TEST MODULE V1.00.00(CN01)");
    ASSERT_TRUE(manager.GetModuleInfo(1, name, description));
    EXPECT_EQ(name, "testv10000");
    // Valid indexes run from 0 to count - 1, so both neighbours of that range are refused.
    EXPECT_FALSE(manager.GetModuleInfo(-1, name, description));
    EXPECT_FALSE(manager.GetModuleInfo(2, name, description));
    EXPECT_EQ(manager.HostCode(), 3090);
    EXPECT_EQ(manager.ModelId(), 0x1234);
    EXPECT_EQ(manager.LoadModule("nosuchv10000"), nullptr);

    // A second scan of the unchanged folder gives the same list.
    manager.Scan();
    // A scan replaces the list; if it appended, the count would be 4.
    ASSERT_EQ(manager.GetModuleCount(), 2);
}

TEST(BusModuleManager, MissingOrEmptyFolderListsNothing)
{
    CBusModuleManager manager;
    manager.SetPluginFolder("/nonexistent/velmora/Protocol_PlugInsA");
    manager.Scan();
    EXPECT_EQ(manager.GetModuleCount(), 0);
    // The manager is reused with a folder that exists but holds nothing, so both ways to an empty
    // list are covered.
    PluginFolder empty({});
    manager.SetPluginFolder(empty.Path());
    manager.Scan();
    EXPECT_EQ(manager.GetModuleCount(), 0);
}

TEST(BusModuleManager, DuplicateInternalNamesBindTheFirstInPathOrder)
{
    // Both libraries answer to the same internal name. In path order dup.so comes before good.so,
    // although it is copied second.
    PluginFolder folder({"good", "dup"});
    CBusModuleManager manager;
    manager.SetPluginFolder(folder.Path());
    manager.Scan();
    // The duplicate stays in the list; only the lookup by name has to choose.
    ASSERT_EQ(manager.GetModuleCount(), 2);
    std::string path;
    ASSERT_TRUE(manager.FindModule("testv10000", path));
    EXPECT_EQ(path, manager.LibraryPaths().front());
    EXPECT_FALSE(manager.FindModule("TESTV10000", path)); // exact comparison
}

TEST(BusModuleManager, LoadBindsAndInitialisesInOrder)
{
    PluginFolder folder({"good"});
    CBusModuleManager manager;
    manager.SetPluginFolder(folder.Path());
    // The id comes from a callback, and the value it gives must arrive in the library, as the
    // control block shows further down.
    manager.SetModelIdSource([] { return uint16_t{0x0AB1}; });
    manager.Scan();
    BusModuleTable* table = manager.LoadModule("testv10000");
    ASSERT_NE(table, nullptr);
    BusModuleInterface* iface = table->GetInterface();
    ASSERT_EQ(iface, &table->iface);
    EXPECT_NE(iface->hInstance, nullptr);
    EXPECT_EQ(table->version, 40000u);

    void* h = nullptr;
    TestModuleControl* control = ControlOf(folder.Path() + "/good.so", &h);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(h, iface->hInstance); // the same load
    // The host identity has to be set before the initialisation, and the exact match also rules
    // out any other logged call during loading.
    EXPECT_STREQ(control->log, "SetHostIdentity;InitBusModule;");
    EXPECT_EQ(control->hostCode, 3090);
    EXPECT_EQ(control->modelId, 0x0AB1);
    EXPECT_EQ(control->generation, 10100);

    // Settings block: the host reads and restores exactly size bytes.
    int32_t size = 0;
    // The slot returns a pointer to the block and reports its size through the argument, so the
    // host must not read further than that size.
    auto* block = static_cast<uint8_t*>(iface->GetSettingsBlock(&size));
    ASSERT_EQ(size, 16);
    EXPECT_EQ(block[0], 0xA5);

    // Decode one channel that starts low (a double 0): rising at 10 and 30, falling at 20; end 100.
    const uint32_t transitions[] = {0, 0, 10, 20, 30};
    CBPOSubItem channel;
    channel.SetTransitions(transitions, 5);
    // The end lies beyond the last transition at 30, which is why a closing record at 100 is
    // expected.
    channel.m_nEnd = 100;
    // The array holds pointers, so the channel must live until the decode is over.
    BusArray<CBPOSubItem*> channels;
    channels.Add(&channel);
    CBusDataArray hostMain, hostSecond;
    CBPOParamters record;
    record.m_pChannels = &channels;
    record.m_nChannels = 1;
    record.m_nRecordLength = 100;
    // The record starts out with the host's columns. The decoder redirects the pointers to its
    // own, so results must be read through the record and not from hostMain.
    record.SetMainColumns(hostMain);
    record.SetMainExtraColumns(hostMain, true);
    record.SetSecondColumns(hostSecond, true);
    {
        // The gate is held from attaching to clearing, because the results and texts belong to the
        // library until they have been copied; another bus's decode in between could replace them.
        std::lock_guard<CBusModuleGate> lock(BusModuleGate(table));
        iface->AttachBusRecord(iface, &record);
        DecodedTextList* texts = iface->ResetTextList();
        ASSERT_TRUE(BusIsTrue(iface->DecodeEx(iface, 0)));
        EXPECT_NE(record.m_pPositions, &hostMain.m_positions); // the module's own columns
        // The columns are copied before ClearResults, which empties them. The texts are copied for
        // the same reason.
        CBusDataArray copy;
        copy.AppendColumns(record.m_pPositions, record.m_pData, record.m_pKinds, record.m_pColours,
                           record.m_pMainA, record.m_pMainB, record.m_pMainC, record.m_pMainD);
        DecodedTextList hostTexts;
        hostTexts.CopyFrom(*texts);
        iface->ClearResults(iface);
        EXPECT_EQ(record.m_pPositions->GetSize(), 0); // cleared columns show no records

        // Two rising edges, at 10 and 30, and one closing record make three.
        ASSERT_EQ(copy.GetAryCount(), 3);
        EXPECT_EQ(copy.GetBusPosByAry(0), 10u);
        EXPECT_EQ(copy.GetBusPosByAry(1), 30u);
        // Position 30 is entry 4 of the transitions 0, 0, 10, 20, 30.
        EXPECT_EQ(copy.GetBusDataByAry(1), 4); // the transition index
        EXPECT_EQ(copy.GetBusPosByAry(2), 100u); // clipped to the decode end
        EXPECT_EQ(copy.GetBusFlagByAry(2), 1);
        EXPECT_EQ(copy.GetBusAByAry(1), 1);
        EXPECT_EQ(copy.GetBusBByAry(1), 2);
        EXPECT_EQ(copy.GetBusAByAry(2), 8);
        // Column C holds an index into the text list and not the text itself, so the copied
        // records need the copied list.
        EXPECT_EQ(hostTexts.GetText(static_cast<int>(copy.GetBusCByAry(1))), "edge");
    }

    // Field kinds through the slots.
    ASSERT_EQ(iface->GetPacketItemCount(), 2);
    int32_t kind = 0, colour = 0, bits = 0;
    // The library writes the name into this buffer, so it needs the full agreed size.
    char name[kPacketItemTextSize] = {};
    iface->GetPacketItem(1, &kind, &colour, name, &bits);
    EXPECT_EQ(kind, 1);
    EXPECT_STREQ(name, "Unknown");
    EXPECT_EQ(iface->GetRequiredChannelCount(), 1);

    // The library is held twice, by LoadModule and by ControlOf, and each reference is released in
    // its own way. The table and the control block are not used after this.
    FreeBusModule(table);
    dlclose(h);
}

TEST(BusModuleManager, InitRefusalFreesTheLibrary)
{
    PluginFolder folder({"good"});
    void* h = nullptr;
    // The library is opened before the manager touches it. The switch lives in the library's
    // memory, so this handle must keep it loaded through the scan and the load.
    TestModuleControl* control = ControlOf(folder.Path() + "/good.so", &h);
    ASSERT_NE(control, nullptr);
    control->initAnswer = 0; // InitBusModule answers 0x100: false in the low byte

    CBusModuleManager manager;
    manager.SetPluginFolder(folder.Path());
    manager.Scan();
    ASSERT_EQ(manager.GetModuleCount(), 1);
    // The answer 0x100 is nonzero as an integer but 0 in its low byte, so only a check of that
    // byte sees the refusal.
    EXPECT_EQ(manager.LoadModule("testv10000"), nullptr);
    // The log proves that loading got as far as the initialisation and did not fail earlier. It
    // can still be read because the handle above is open.
    EXPECT_NE(std::string(control->log).find("InitBusModule;"), std::string::npos);
    dlclose(h);
}

namespace {

// Buses of a capture document on the test library of a plug-in folder.
class ProtocolBuses {
public:
    // The folder and the model id source are set before the scan, and the manager is given to the
    // document before any bus is made, since a bus gets its library through the document.
    explicit ProtocolBuses(const char* library = "good") : folder({library})
    {
        manager.SetPluginFolder(folder.Path());
        manager.SetModelIdSource([] { return uint16_t{0x0AB1}; });
        manager.Scan();
        doc.manager = &manager;
        doc.recordLength = doc.sampleCount = 100;
        // Channel 3 starts low: rising at 10 and 30, falling at 20 and 40.
        doc.transitions[3] = {0, 0, 10, 20, 30, 40};
        control = ControlOf(folder.Path() + "/" + library + ".so", &handle);
    }
    ~ProtocolBuses()
    {
        // The buses go first, while the manager and the library they are bound to still exist.
        buses.clear();
        if (handle)
            dlclose(handle);
    }
    // The reference stays valid when more buses are added, because the vector holds pointers and
    // growing it does not move the buses.
    CBusDataItem& Bus(int32_t id)
    {
        doc.AddBus(id, "B" + std::to_string(id), {3});
        auto bus = std::make_unique<CBusDataItem>(&doc, 100, id);
        bus->AddChannel(3);
        bus->SetHasModule(true);
        bus->SetProtocolBus(true);
        // The name must be set before ReloadModule, which binds the library by it.
        // SaveModuleSettings then gives the bus its own copy of the library's settings, 16 bytes
        // for this library.
        bus->SetModuleName("testv10000");
        EXPECT_TRUE(bus->ReloadModule());
        EXPECT_TRUE(bus->SaveModuleSettings());
        buses.push_back(std::move(bus));
        return *buses.back();
    }
    // Each record is reduced to its position and kind, so a whole decode can be compared with a
    // short list.
    static std::vector<std::pair<uint32_t, int>> Records(const CBusDataItem& bus)
    {
        std::vector<std::pair<uint32_t, int>> out;
        for (int i = 0; i < bus.GetRecordCount(); ++i)
            out.emplace_back(bus.GetRecordPos(i), bus.GetRecordKind(i));
        return out;
    }

    // Members are destroyed from the last to the first, so the buses go before the document and
    // the manager, and the folder is removed last.
    PluginFolder folder;
    CBusModuleManager manager;
    FakeBusDocument doc;
    void* handle = nullptr;
    TestModuleControl* control = nullptr;
    std::vector<std::unique_ptr<CBusDataItem>> buses;
};

} // namespace

TEST(BusItemDecode, ProtocolPassCallsTheSlotsInOrder)
{
    ProtocolBuses p;
    ASSERT_NE(p.control, nullptr);
    CBusDataItem& bus = p.Bus(50);
    // Ending the log at its first byte drops the calls made while the bus was set up.
    p.control->log[0] = 0;
    ASSERT_TRUE(bus.Decode());
    // ClearResults comes right after the decode, so the bus must have copied the results by then.
    // GetPacketItem appears twice because the library reports two items.
    EXPECT_STREQ(p.control->log, "GetSettingsBlock;AttachBusRecord;GetExtraResultList;ResetTextList;DecodeEx;"
                                 "ClearResults;GetSettingsBlock;GetPacketItemCount;GetPacketItem;GetPacketItem;"
                                 "GetDisplayRadix;");
    const std::vector<std::pair<uint32_t, int>> want = {{10, 4000}, {30, 4000}, {100, 1}};
    EXPECT_EQ(ProtocolBuses::Records(bus), want);
    EXPECT_EQ(bus.Store().GetBusAByAry(0), 1); // columns A, B, C of a 40000 table
    std::string text;
    // The text is read after the library's results were cleared, so it comes from the bus's own
    // copy.
    EXPECT_TRUE(bus.GetRecordText(1, text));
    EXPECT_EQ(text, "edge");
    uint32_t colour = 0;
    // The short name starts as "x" so that an empty result shows it was really overwritten.
    std::string name, shortName = "x";
    int width = 0;
    ASSERT_TRUE(bus.FindPacketItemText(1, colour, name, width, shortName));
    EXPECT_EQ(name, "Unknown");
    EXPECT_EQ(shortName, ""); // the decode pass copies no short names
    // This lookup goes by kind, and 3000 is neither 4000 nor 1. GetPacketItemEx below goes by
    // index instead, where 0 and 1 are valid.
    EXPECT_FALSE(bus.FindPacketItemText(3000, colour, name, width, shortName));
    int kind = 0;
    ASSERT_TRUE(bus.GetPacketItemEx(0, kind, colour, name, width, shortName));
    EXPECT_EQ(kind, 4000);
    EXPECT_EQ(width, 8);
    EXPECT_FALSE(bus.GetPacketItemEx(2, kind, colour, name, width, shortName));

    // A record without channels stops after the lists; the records stay.
    bus.ClearChannels();
    p.control->log[0] = 0;
    EXPECT_FALSE(bus.Decode());
    EXPECT_STREQ(p.control->log, "GetSettingsBlock;AttachBusRecord;GetExtraResultList;ResetTextList;");
    // The pass ends before DecodeEx, so nothing replaces the three records of the decode before.
    EXPECT_EQ(bus.GetRecordCount(), 3);
}

// A library of an older table version (39000) binds and decodes through Decode: four columns,
// no second store, no text list.
TEST(BusItemDecode, AnOlderTableVersionDecodesThroughThePlainSlot)
{
    ProtocolBuses p("version");
    ASSERT_NE(p.control, nullptr);
    CBusDataItem& bus = p.Bus(50);
    ASSERT_NE(bus.GetModuleTable(), nullptr) << "the library binds";
    EXPECT_EQ(bus.GetModuleTable()->version, 39000u);
    p.control->log[0] = 0;
    ASSERT_TRUE(bus.Decode());
    const std::string log = p.control->log;
    // The plain slot follows the attach directly, with none of the calls for lists in between.
    EXPECT_NE(log.find("AttachBusRecord;Decode;ClearResults;"), std::string::npos) << log;
    EXPECT_EQ(log.find("DecodeEx"), std::string::npos) << log;
    EXPECT_EQ(log.find("ResetTextList"), std::string::npos) << log;
    EXPECT_EQ(log.find("GetExtraResultList"), std::string::npos) << log;
    // The records are the same as with the newer table; only the additional columns and the texts
    // are missing.
    const std::vector<std::pair<uint32_t, int>> want = {{10, 4000}, {30, 4000}, {100, 1}};
    EXPECT_EQ(ProtocolBuses::Records(bus), want);
    EXPECT_EQ(bus.Store().GetBusAByAry(0), 0) << "columns A, B and C are not copied";
    std::string text;
    bus.GetRecordText(1, text);
    EXPECT_EQ(text, "") << "no text list";
}

// A decode whose store cannot grow leaves the bus without records, whether the decoder
// library catches the failure itself or lets it out; the next decode works again.
TEST(BusItemDecode, AFailedAllocationLeavesTheBusWithoutRecords)
{
    ProtocolBuses p;
    ASSERT_NE(p.control, nullptr);
    CBusDataItem& bus = p.Bus(50);
    const std::vector<std::pair<uint32_t, int>> want = {{10, 4000}, {30, 4000}, {100, 1}};
    // A good decode comes first, so the failing one has three old records to remove and cannot
    // pass merely because the store was empty.
    ASSERT_TRUE(bus.Decode());
    ASSERT_EQ(ProtocolBuses::Records(bus), want);
    // The library's decode slot answers false with empty columns (its answer is not consulted);
    // a failure the library lets out makes the host's decode false.
    for (bool TestModuleControl::*failure : {&TestModuleControl::failGrowth, &TestModuleControl::throwOnAttach}) {
        p.control->*failure = true;
        // With failGrowth the host's decode still answers true, so a caller cannot take true to
        // mean that there are records.
        EXPECT_EQ(bus.Decode(), failure == &TestModuleControl::failGrowth);
        EXPECT_EQ(bus.GetRecordCount(), 0);
        std::string text;
        EXPECT_FALSE(bus.GetRecordText(0, text));
        // The switch stays set in the library until it is cleared, and the next decode would fail
        // as well.
        p.control->*failure = false;
        ASSERT_TRUE(bus.Decode());
        EXPECT_EQ(ProtocolBuses::Records(bus), want);
    }
}

TEST(BusItemDecode, TwoBusesOnOneLibraryDecodeWithTheirOwnSettings)
{
    ProtocolBuses p;
    CBusDataItem& rising = p.Bus(50);
    CBusDataItem& falling = p.Bus(60);
    // The change is made in a copy and handed back through SetModuleSettings, so only this bus
    // gets it.
    std::vector<uint8_t> block = falling.GetModuleSettings();
    ASSERT_EQ(block.size(), 16u);
    le::PutI32(block.data(), 4, 1); // record falling edges
    ASSERT_TRUE(falling.SetModuleSettings(block.data(), 16));
    // Both buses share one table and so one set of settings in the library; each decode has to put
    // its own bus's block in place first.
    EXPECT_EQ(rising.GetModuleTable(), falling.GetModuleTable()); // one library

    const std::vector<std::pair<uint32_t, int>> up = {{10, 4000}, {30, 4000}, {100, 1}};
    const std::vector<std::pair<uint32_t, int>> down = {{20, 4000}, {40, 4000}, {100, 1}};
    // In the second round the falling bus decodes right after the rising one, so settings left
    // over from the other bus would show as wrong edges.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(falling.Decode());
        ASSERT_TRUE(rising.Decode());
        EXPECT_EQ(ProtocolBuses::Records(rising), up);
        EXPECT_EQ(ProtocolBuses::Records(falling), down);
        // Decoding one bus must not write its settings into the saved block of the other.
        EXPECT_EQ(le::GetI32(rising.GetModuleSettings().data(), 4), 0);
        EXPECT_EQ(le::GetI32(falling.GetModuleSettings().data(), 4), 1);
    }
    // A saved block of another size is not applied: the library keeps the last bus's settings.
    const uint8_t shortBlock[12] = {};
    ASSERT_TRUE(falling.SetModuleSettings(shortBlock, 12));
    ASSERT_TRUE(falling.Decode());
    // The rising bus decoded last, so its settings are still in the library, and the falling bus
    // now records 10 and 30 instead of 20 and 40.
    EXPECT_EQ(ProtocolBuses::Records(falling), up);
}
