// Shared pieces of the project-file tests: the environment (known model,
// private profile, recorded message boxes), a bus item standing in for the
// decoding layer's, and a builder of project files from the layout tables.
#pragma once
#include "doc_host.h"
#include "known_model_host.h"
#include "ordinary_user.h"
#include "le_bytes.h"
#include "param_tables.h"
#include "platform/archive.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "project_bus_item.h"
#include "project_file.h"
#include "velmora_doc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace project_test {

using namespace velmora;

// Stands in for the application side of loading a project. Each call is noted in a public member
// instead of acted on, so a test can compare bar ids, bus indices and rebuild counts after the
// load. The document arguments are ignored.
class RecordingProjectHost : public IProjectFileHost {
public:
    void AddBarAccelerator(uint32_t id, const std::string& name) override { accelerators.emplace_back(id, name); }
    void BindLoadedBus(CVelmoraDoc&, int index) override { boundBuses.push_back(index); }
    void RebuildSpecialBuses(CVelmoraDoc&) override { ++specialRebuilds; }
    // A fixed 25-character name keeps results independent of the machine the test runs on.
    std::string GetComputerName() const override { return "BENCH-PC-WITH-A-LONG-NAME"; }
    std::vector<std::pair<uint32_t, std::string>> accelerators;
    std::vector<int> boundBuses;
    int specialRebuilds = 0;
};

// SetUp points process-wide hooks (document host, profile, message box handler, project host,
// model source) at this fixture or its directory. TearDown has to undo every one of them, because
// the next test builds a new fixture while the hooks outlive the old one.
class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDocumentHost(&m_docHost);
        velmora_test::UseModelSourceOf(m_docHost.identity);
        // The process id and the test name together keep test processes that run side by side out
        // of each other's directories.
        m_dir = velmora_test::OrdinaryUserTempBase() /
                ("velmora_project_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, so the test starts from
        // an empty directory.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // The profile lives below m_dir, so settings saved by a test disappear with the directory.
        plat::CProfile::SetDefault(
            std::make_shared<plat::CProfile>(plat::kProfileRoot, plat::kProfileAppKey, (m_dir / "profile").string()));
        // Answering OK at once keeps a test from waiting on a dialog. The handler captures this,
        // so it must be taken out before the fixture is destroyed.
        plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_boxes.push_back(r.text);
            return plat::IDOK;
        });
        SetProjectFileHost(&m_projectHost);
        // A static flag that outlives a test; resetting it here stops one test's forced store
        // failure from reaching the next.
        CBusDataItem::s_failOnStore = false;
    }
    void TearDown() override
    {
        // Must come before the directory is removed below, since the copies are taken from it.
        // Without the variable nothing is kept.
        if (const char* seeds = std::getenv("VELMORA_SEED_DIR"))
            KeepProjectFiles(seeds);
        SetProjectFileHost(nullptr);
        plat::SetMessageBoxHandler(nullptr);
        plat::CProfile::SetDefault(nullptr);
        param_tables::SetModelSource(nullptr);
        SetDocumentHost(nullptr);
        // The error_code form keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

    // Copies the test's project files into dir (the first corpus of the project-file fuzz target).
    void KeepProjectFiles(const std::filesystem::path& dir) const
    {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        // The test name goes in front of the file name, so tests that use the same file name do
        // not overwrite each other's copies.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // is_regular_file follows links, so links need their own check to be left out.
        for (const auto& e : std::filesystem::directory_iterator(m_dir, ec))
            if (e.is_regular_file() && !e.is_symlink() && e.path().extension() == ".qvs")
                std::filesystem::copy_file(e.path(), dir / (test + "_" + e.path().filename().string()),
                                           std::filesystem::copy_options::overwrite_existing, ec);
    }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }
    void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) const
    {
        // The temporary stream closes at the end of this statement, so the bytes can be read back
        // once the function returns.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> ReadFile(const std::string& path)
    {
        // A file that cannot be opened gives an empty vector, the same as an empty file.
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    velmora_test::KnownModelHost m_docHost;
    RecordingProjectHost m_projectHost;
    std::filesystem::path m_dir;
    std::vector<std::string> m_boxes;
};

// Project-file bytes from the layout tables.
struct FileBuilder {
    // Bytes written so far. Each method appends here and returns the builder, so the order of the
    // chained calls is the order of the parts in the file.
    LeBytes b;

    FileBuilder& Header(int32_t version, int32_t model = kKnownModelId, int32_t demo = 0)
    {
        b.i32(version).i32(model);
        b.field("12:34:56", 10).field("01/02/24", 10).field("Proj", 20).field("Auth", 20).field("Title", 50)
            .field("Memo text", 150);
        // The model flag for a demo file is the sixth of these eight integers; the other seven are
        // constants.
        b.i32(1).i32(0).i32(16).i32(2).i32(3).i32(demo).i32(0).i32(0);
        return *this;
    }
    // Items 1..8 with R.
    FileBuilder& Items1to8(uint32_t samples, uint32_t r)
    {
        // The sample count goes into two neighbouring items, so files built here hold the same
        // value in both.
        b.f64(1e6).u32(samples).u32(samples).i32(77).i32(16).i32(0).u8(0).u32(r);
        return *this;
    }
    // Items 10..28.
    FileBuilder& Items10to28()
    {
        b.f64(1e-6).u8(1).i32(1);
        b.u8(1).u8(0).u8(0).u8(0).i32(2).u32(0).u32(0).u32(0).u32(0); // run block, repetitive
        b.u8(0).u8(1);                                                  // running, has wave data
        b.i32(11).u8(1).i32(0).i32(1).u8(0).i32(12).u8(0).i32(0).i32(13).i32(1).u8(0).i32(14).i32(15);
        return *this;
    }
    // An empty object list.
    FileBuilder& EmptyList() { b.u16(0); return *this; }
    // A bar list of one bar "Q" at 42.5 (the first object of its class in the file).
    FileBuilder& OneBar(uint16_t tag = 0xFFFF)
    {
        // The list starts with its 16-bit object count.
        b.u16(1);
        // The tag 0xFFFF introduces a class as MFC archives do: schema number, name length (8 for
        // CBarItem), then the name. A later object of the same class passes its own tag and writes
        // only that.
        if (tag == 0xFFFF)
            b.u16(0xFFFF).u16(1).u16(8).chars("CBarItem");
        else
            b.u16(tag);
        b.f64(42.5).u32(0xFF).i32(30305).i32(1).i32(0).i32(3).i32(0).i32(0).i32(0).chars("Q");
        return *this;
    }
    // The id list with one id.
    FileBuilder& Ids(int32_t id) { b.u16(1).i32(id); return *this; }
    // A parameter block of n bytes: zeros with trigger percent 33 and port D at 3.3 V.
    FileBuilder& Params(size_t n, bool compressionType1 = false)
    {
        std::vector<uint8_t> p(n, 0);
        // Writes little-endian and drops bytes past the end, so a short block is cut off rather
        // than overrun: with n = 313 only two bytes of the value at 311 are stored.
        auto put32 = [&p](size_t at, uint32_t v) {
            for (size_t i = 0; i < 4 && at + i < p.size(); ++i)
                p[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put32(311, 33);
        double v = 3.3;
        uint64_t bits;
        // The double is copied out as raw bits and stored low half first, so it fills bytes 254 to
        // 261.
        std::memcpy(&bits, &v, 8);
        put32(254, static_cast<uint32_t>(bits));
        put32(258, static_cast<uint32_t>(bits >> 32));
        // Unlike put32, the direct write to p[16] is not bounded, so this option needs n of at
        // least 17.
        if (compressionType1) {
            put32(12, 1);
            p[16] = 1;
        }
        b.b.insert(b.b.end(), p.begin(), p.end());
        return *this;
    }
    FileBuilder& Bytes(const std::vector<uint8_t>& bytes)
    {
        b.b.insert(b.b.end(), bytes.begin(), bytes.end());
        return *this;
    }
};

} // namespace project_test
