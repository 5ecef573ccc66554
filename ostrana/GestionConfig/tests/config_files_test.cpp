/*
 * Checks saving and loading of ".CFG" files against real files in a temporary folder. The fixture
 * gives each test its own folder, collects the popups as text and resets the shared `data`. Tests
 * usually put a sample set-up in `data`, save it, then compare the file's bytes or load it back.
 * The failure cases check the result or message and also that the set-up, or the older file,
 * stayed as it was.
 */
#include "ostrana/config_scope.h"

#include "platform/cvi_popup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "file_size_limit.h"
#include "kept_file.h"
#include "ordinary_user.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace ostrana;
namespace fs = std::filesystem;

// The popup handler holds a pointer to the fixture, so it must be taken out before the fixture
// goes away; TearDown does this by restoring `previous`.
class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep runs that happen at the same time out of each
        // other's folder.
        dir = velmora_test::OrdinaryUserTempBase() / ("ostrana_cfg_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        previous = cvi::SetMessageHandler(
            [this](const std::string& t, const std::string& m) { messages.push_back(t + " / " + m); });
        // `data` is global and outlives a test. InitDatabase still keeps the appliance address
        // already there, so a test that depends on the address sets it itself.
        InitDatabase();
    }
    void TearDown() override
    {
        cvi::SetMessageHandler(previous);
        fs::remove_all(dir);
    }

    std::string Path(const char* name) const { return (dir / name).string(); }
    // A file that cannot be opened gives an empty vector, so the callers' size checks catch it.
    static std::vector<std::uint8_t> ReadAll(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void WriteAll(const std::string& p, const std::vector<std::uint8_t>& b)
    {
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before a test loads it.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // A set-up that differs from the defaults in many places.
    static ConfigScope Sample()
    {
        ConfigScope r = DefaultConfigScope();
        r[BaseDeTemps] = 22;
        // Any value but 1 here makes the save write `data` as it is, without forcing the stop
        // flag; the byte comparison of the first test needs that.
        r[ModeAppareil] = 0;
        r[ArretAcquisition] = 0;
        r[Sonde[2]] = 10.0f;
        r[NiveauTrigger[1]] = -88;
        std::strcpy(r[FonctionMath[0]], "ch1+ch2");
        std::strcpy(r[AdresseIPAppareil], "10.0.0.7");
        std::strcpy(r[MasqueSousReseau], "255.0.0.0");
        std::strcpy(r[Passerelle], "10.0.0.1");
        r[AdresseAuto] = 1;
        r.bytes[1520] = 0x5A;  // a field the program does not interpret
        return r;
    }

    fs::path dir;
    cvi::MessageHandler previous;
    std::vector<std::string> messages;
};

TEST_F(ConfigFileTest, SaveWritesRecordAndTrailerAndLoadsBack)
{
    data = Sample();
    SauveConfigScope(Path("a.CFG"));
    const auto bytes = ReadAll(Path("a.CFG"));
    ASSERT_EQ(bytes.size(), 1642u);
    EXPECT_EQ(bytes[1640], 0x0A);
    EXPECT_EQ(bytes[1641], 0x0D);
    ConfigScope expected = Sample();
    // The save fills in the checksum, so the expected record needs it as well before the bytes are
    // compared.
    expected[SommeControle] = RecordChecksum(expected);
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected.bytes.data(), 1640));

    // Puts other values back into `data`, so that the comparison after the load cannot pass on
    // what the save left there.
    InitDatabase();
    EXPECT_EQ(ChargeConfigScope(Path("a.CFG"), 1), 1);
    // The load sets this flag after the checksum test, so `data` differs from the file here while
    // its stored checksum is still the file's.
    expected[ConfigChargee] = 1;
    EXPECT_EQ(data, expected);
    EXPECT_TRUE(messages.empty());

    // Without the trailer the file loads the same.
    WriteAll(Path("b.CFG"), {bytes.begin(), bytes.begin() + 1640});
    InitDatabase();
    EXPECT_EQ(ChargeConfigScope(Path("b.CFG"), 1), 1);
    EXPECT_EQ(data, expected);
}

TEST_F(ConfigFileTest, RecorderSetupIsSavedStopped)
{
    data = Sample();
    data[ModeAppareil] = 1;
    data[ArretAcquisition] = 0;
    SauveConfigScope(Path("r.CFG"));
    EXPECT_EQ(data[ArretAcquisition], 0);
    const auto bytes = ReadAll(Path("r.CFG"));
    ASSERT_EQ(bytes.size(), 1642u);
    // ArretAcquisition lies at offset 8 as a little-endian word, so 1 appears as 01 00.
    EXPECT_EQ(bytes[8], 1);
    EXPECT_EQ(bytes[9], 0);
    // The file stays loadable: its checksum covers what was written.
    EXPECT_EQ(ChargeConfigScope(Path("r.CFG"), 1), 1);
    // `data` still held 0 before the load, so this 1 comes from the file.
    EXPECT_EQ(data[ArretAcquisition], 1);
}

// The set-up in memory gets network values that differ from the file's, so a field taken from the
// wrong side shows. BaseDeTemps goes the other way: 15 after InitDatabase, 22 from the file.
TEST_F(ConfigFileTest, PartialLoadKeepsTheNetworkFields)
{
    data = Sample();
    SauveConfigScope(Path("a.CFG"));
    InitDatabase();
    std::strcpy(data[AdresseIPAppareil], "192.168.0.9");
    std::strcpy(data[MasqueSousReseau], "255.255.255.0");
    std::strcpy(data[Passerelle], "192.168.0.1");
    data[AdresseAuto] = 0;
    ASSERT_EQ(ChargeConfigScope(Path("a.CFG"), 0), 1);
    EXPECT_STREQ(data[AdresseIPAppareil], "192.168.0.9");
    EXPECT_STREQ(data[MasqueSousReseau], "255.255.255.0");
    EXPECT_STREQ(data[Passerelle], "192.168.0.1");
    EXPECT_EQ(data[AdresseAuto], 0);
    EXPECT_EQ(data[BaseDeTemps], 22);
    EXPECT_STREQ(data[FonctionMath[0]], "ch1+ch2");
}

// Every refused file: result 0, the file's message (none for a probe factor 0), and the
// set-up as it was before the load.
TEST_F(ConfigFileTest, RefusedFilesLeaveTheSetupUnchanged)
{
    data = Sample();
    SauveConfigScope(Path("good.CFG"));
    const auto good = ReadAll(Path("good.CFG"));

    auto garbled = good;
    // Flips one bit inside the first math text, which changes the byte sum by 1 and so breaks the
    // checksum while the length stays right.
    garbled[300] ^= 0x01;
    auto probeZero = good;
    {
        ConfigScope r;
        std::memcpy(r.bytes.data(), good.data(), 1640);
        r[Sonde[3]] = 0.0f;
        // With a fresh checksum the file passes that test and is refused for the zero probe factor
        // alone.
        r[SommeControle] = RecordChecksum(r);
        std::memcpy(probeZero.data(), r.bytes.data(), 1640);
    }
    auto longer = good;
    // Makes 1643 bytes: three after the record, one more than the trailer allows.
    longer.push_back(0);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"short", {good.begin(), good.begin() + 1000}, "CHECKSUM ERROR / Wrong configuration file"},
        {"empty", {}, "CHECKSUM ERROR / Wrong configuration file"},
        {"garbled", garbled, "CHECKSUM ERROR / Wrong configuration file"},
        {"long", longer, "CHECKSUM ERROR / Wrong configuration file"},
        {"probe0", probeZero, nullptr},
    };
    for (const Case& c : cases) {
        WriteAll(Path(c.name), c.bytes);
        InitDatabase();
        // Neither the default 15 nor the 22 in the files, so a load that wrote into `data` before
        // refusing would be noticed.
        data[BaseDeTemps] = 3;
        const ConfigScope before = data;
        messages.clear();
        EXPECT_EQ(ChargeConfigScope(Path(c.name), 1), 0) << c.name;
        EXPECT_EQ(data, before) << c.name;
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u) << c.name;
            EXPECT_EQ(messages[0], c.message);
        } else {
            EXPECT_TRUE(messages.empty()) << c.name;
        }
    }

    // A missing file fails at opening, before the checksum test, and so has a message of its own.
    const ConfigScope before = data;
    messages.clear();
    EXPECT_EQ(ChargeConfigScope(Path("missing.CFG"), 1), 0);
    EXPECT_EQ(data, before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "FILE ERROR / Configuration file not found.");
}

// A set-up saved over an older ".CFG" on a disk that takes fewer bytes than the file (a file size
// limit, as a full disk): the save's message, and the older file stays, the same file with the
// same bytes, with no file of the save's own beside it.
TEST_F(ConfigFileTest, ASaveTheDiskCutsShortKeepsTheOlderSetUp)
{
    const velmora_test::KeptFile older = velmora_test::KeptFile::Make(dir / "old.CFG", "an older set-up");
    {
        // The limit of 64 bytes is far below the 1642 to be written. The block ends the limiter's
        // life before the checks run.
        velmora_test::FileSizeLimit limit(64);
        SauveConfigScope(older.Path().string());
    }
    EXPECT_EQ(messages, std::vector<std::string>{"FILE ERROR / Cannot create configuration file '*.cfg'."});
    EXPECT_TRUE(older.Unchanged());
    EXPECT_EQ(velmora_test::NamesIn(dir), std::vector<std::string>{"old.CFG"});
}

// The parent folder does not exist. Exactly one message is expected, since the save returns right
// after a failed open.
TEST_F(ConfigFileTest, UncreatableFileIsReported)
{
    SauveConfigScope((dir / "no-such-folder" / "x.CFG").string());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "FILE ERROR / Cannot create configuration file '*.cfg'.");
}

// Saved by an ordinary user: a read-only set-up file is not replaced (the message, the file as it
// was); the user's own writable file in a folder that takes no new file is written in place.
TEST_F(ConfigFileTest, AReadOnlySetUpIsRefusedAndAClosedFolderWrittenInPlace)
{
    struct Case {
        const char* name;
        mode_t fileMode;
        mode_t folderMode;
        bool saved;
    };
    const Case cases[] = {
        {"read-only file", 0444, 0755, false},
        {"writable file in a closed folder", 0644, 0555, true},
    };
    // The ordinary user needs search permission on this folder to reach the case folders inside
    // it.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    const std::vector<std::uint8_t> older = {1, 2, 3, 4};
    data = Sample();
    // A normal save of the same `data` gives the bytes that the in-place write must match.
    SauveConfigScope(Path("reference.CFG"));
    ASSERT_EQ(ReadAll(Path("reference.CFG")).size(), 1642u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir / c.name;
        fs::create_directory(folder);
        const std::string path = (folder / "scope.CFG").string();
        WriteAll(path, older);
        ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(folder.string()));
        ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(path));
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        messages.clear();
        {
            // Permission bits do not hold back a privileged user, so the save runs under the
            // ordinary one, for this block only.
            velmora_test::CAsOrdinaryUser user;
            ASSERT_TRUE(user.Ok());
            SauveConfigScope(path);
        }
        // Write permission returns to the folder so that TearDown can delete what is in it.
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        if (c.saved) {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(ReadAll(path), ReadAll(Path("reference.CFG")));
        } else {
            EXPECT_EQ(messages, std::vector<std::string>{"FILE ERROR / Cannot create configuration file '*.cfg'."});
            EXPECT_EQ(ReadAll(path), older);
        }
    }
}

} // namespace
