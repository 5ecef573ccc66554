// "DSO.so" as a program finds it: staged in a program folder, opened with
// dlopen by its full path, its one export, and every slot of a freshly
// loaded module with no instrument connected.
#include <gtest/gtest.h>

#include "dso_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Loads a private copy of the module library and checks it through its C-style function table.
// SetUp stages the copy, opens it, fetches the export with dlsym and walks from the module to its
// table, so the tests start with m_module and m_t ready. A failed step there is fatal, and the
// test body does not run. One test looks at the tables and hidden symbols, the other calls the
// slots in a row on the same unconnected module. TearDown closes the library before its folder is
// deleted.
class DsoModuleLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs at the same time out of each other's folder.
        m_dir = fs::temp_directory_path() / ("dso_module_" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        fs::copy_file(DSO_MODULE_LIBRARY, m_dir / "DSO.so");
        // RTLD_NOW resolves the library's functions here, so an undefined one fails the load and
        // not a later call. RTLD_LOCAL keeps its symbols out of the global scope.
        m_handle = dlopen((m_dir / "DSO.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
        auto get = reinterpret_cast<QDLAGetDSOModuleFn>(dlsym(m_handle, "QDLAGetDSOModule"));
        ASSERT_NE(get, nullptr);
        m_module = get();
        ASSERT_NE(m_module, nullptr);
        m_t = m_module->GetDsoFunctionTable();
        ASSERT_NE(m_t, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal failure in SetUp, when the handle can still be null.
        if (m_handle)
            dlclose(m_handle);
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    void* m_handle = nullptr;
    DsoModuleTable* m_module = nullptr;
    DsoFunctionTable* m_t = nullptr;
};

TEST_F(DsoModuleLoadTest, TheExportGivesTheTablesAndNothingElseLeavesTheLibrary)
{
    EXPECT_EQ(m_module->version, 10000u);
    EXPECT_STREQ(m_module->description, "Oscilloscope MODULE V1.01.00(CN01)");
    EXPECT_STREQ(m_module->name, "Oscilloscope");
    EXPECT_EQ(m_t, &m_module->functions);
    // Every slot is filled.
    const void* const* entries = reinterpret_cast<const void* const*>(&m_t->ShowDsoSettings);
    // The table is read as a plain array of pointers from ShowDsoSettings on, which needs the
    // slots to lie together without gaps.
    for (int i = 0; i < kDsoSlotCount; ++i)
        EXPECT_NE(entries[i], nullptr) << "slot " << i;
    for (const char* hidden : {"viOpen", "viRead", "_ZN3dso21OscilloscopeparamdataEv"})
        EXPECT_EQ(dlsym(m_handle, hidden), nullptr) << hidden;
}

TEST_F(DsoModuleLoadTest, EverySlotOfAFreshModuleWithoutAnInstrument)
{
    EXPECT_EQ(m_t->IsScopeConnected(), 0);
    EXPECT_EQ(m_t->GetScopeBrand(), 0);
    char model[32] = "?";
    EXPECT_EQ(m_t->GetScopeModel(model, sizeof model), model);
    EXPECT_STREQ(model, "None");
    EXPECT_EQ(m_t->ConnectScope(1), 1);
    EXPECT_EQ(m_t->ConnectScope(0), 0) << "no driver of this maker reaches an instrument yet";
    EXPECT_EQ(m_t->IsScopeConnected(), 0);
    int64_t tpd = 7;
    EXPECT_EQ(m_t->GetScopeTimePerDiv(&tpd), 0);
    // The 7 put in before the call is still there: with no scope the query returns 0 and leaves
    // the output alone. The 5s below check the same for level and offset.
    EXPECT_EQ(tpd, 7);
    int n = -1;
    EXPECT_EQ(m_t->GetScopeChannelCount(&n), 1);
    EXPECT_EQ(n, 2) << "no Oscilloscope.ini beside the test program";
    int level = 5;
    m_t->GetScopeTriggerLevel(&level);
    EXPECT_EQ(level, 5);
    int offset = 5;
    m_t->GetScopeChannelOffset(1, &offset);
    EXPECT_EQ(offset, 5);
    double trigger = 0;
    EXPECT_EQ(m_t->GetScopeTriggerTime(&trigger, 1), 0);
    int32_t samples[4] = {};
    EXPECT_EQ(m_t->ReadScopeWaveform(1, samples), 0);
    m_t->SetScopeRunState(1, 1);
    m_t->SetScopeAcquireState(2);
    int first = -1, last = -1;
    m_t->GetScopeRecordRange(&first, &last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(m_t->GetScopeStackingDelay(), 0);
    EXPECT_EQ(m_t->GetPicoSampleInterval(), 0.0);
    // 1000 / 500000 gives 0.002.
    EXPECT_DOUBLE_EQ(m_t->GetScopeSampleRatio(1000, 500000, 1.0), 0.002);
    EXPECT_DOUBLE_EQ(m_t->GetScopePointInterval(1000, 10), -1.0);
    EXPECT_DOUBLE_EQ(m_t->GetScopeRecordDuration(5000), 50000.0);
    EXPECT_EQ(m_t->DsoSlotReturnZero4(), 0);
    EXPECT_EQ(m_t->DsoSlotReturnFalse2(), 0);
    EXPECT_EQ(m_t->DsoSlotReturnArg6(intptr_t(-3)), intptr_t(-3));
    // The settings call takes the host's language and caption (no dialog yet).
    char caption[256] = "Vexora Logic Analyzer";
    m_t->ShowDsoSettings(0, 3, caption);
    EXPECT_EQ(m_t->CloseScope(), 1);
}

} // namespace
