// The profile keeps every kind of value byte-exact, per root and section.
#include "platform/profile.h"

#include "file_size_limit.h"
#include "kept_file.h"
#include "small_file_system.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Writes values through one CProfile and reads them back through the same object, a second one on
// the same file, or one on a copied file. The environment variable named by kProfileDirEnv sends
// the files into a temporary folder made anew for each test. Reading a copy shows what reached the
// disk, as QSettings objects on one file share their contents in memory. The last tests follow the
// process-wide profile as its root, its folder or the object itself is replaced.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        setenv(plat::kProfileDirEnv, m_dir.path().toStdString().c_str(), 1);
    }
    void TearDown() override
    {
        // Dropped while the folder still exists, since a profile syncs on destruction; a default
        // left behind would also hand its root to the next test.
        plat::CProfile::SetDefault(nullptr);
        unsetenv(plat::kProfileDirEnv);
    }
    std::string Dir() const { return m_dir.path().toStdString(); }
    // A profile over a copy of the file under another root: read from disk, not from a cache.
    std::unique_ptr<plat::CProfile> FromCopyOnDisk(const plat::CProfile& profile, const std::string& root)
    {
        // The other root gives another path, which QSettings has not cached. QFile::copy does not
        // overwrite, so a root serves for one copy per test.
        const QString folder = m_dir.path() + "/" + QString::fromStdString(root);
        // EXPECT rather than ASSERT: the fatal form returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QFile::copy(QString::fromStdString(profile.GetFilePath()), folder + "/Vexora Logic Analyzer.ini"));
        return std::make_unique<plat::CProfile>(root);
    }

    QTemporaryDir m_dir;
};

// Reads the raw bytes with no newline translation; a file that cannot be opened gives an empty
// string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(ProfileTest, FileFollowsRootAndApplicationKeyUnderTheOverriddenFolder)
{
    plat::CProfile profile;
    EXPECT_EQ(profile.GetFilePath(), Dir() + "/TQM-A/Vexora Logic Analyzer.ini");
    // WriteInt syncs before it returns, so the file can be read while the profile is still open.
    ASSERT_TRUE(profile.WriteInt("AreaDataMode", "IndexMode", 2));
    const std::string ini = ReadFile(profile.GetFilePath());
    EXPECT_NE(ini.find("[AreaDataMode]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("IndexMode=2"), std::string::npos) << ini;
}

TEST_F(ProfileTest, MissingValuesGiveTheDefaults)
{
    plat::CProfile profile;
    EXPECT_EQ(profile.GetInt("AreaDataMode", "IndexMode", 2), 2);
    EXPECT_EQ(profile.GetString("Settings", "Fre LA1016", "none"), "none");
    std::vector<uint8_t> blob{9, 9};
    EXPECT_EQ(profile.QueryBinary("Settings", "Keyboard", blob, 4096), plat::ProfileQuery::missing);
    // QueryBinary assigns the buffer only when it returns ok, so the two nines survive.
    EXPECT_EQ(blob, (std::vector<uint8_t>{9, 9}));
    EXPECT_FALSE(profile.ValueExists("Settings", "Keyboard"));
}

TEST_F(ProfileTest, IntsRoundTripAcrossInstances)
{
    // The limits of int are included; the lowest is written as a subtraction because 2147483648
    // itself does not fit an int. GetInt parses 64 bits and narrows through uint32_t, which brings
    // -1 back as -1.
    const int cases[] = {0, 1, -1, 2147483647, -2147483647 - 1, 31100};
    {
        plat::CProfile profile;
        for (int v : cases)
            ASSERT_TRUE(profile.WriteInt("Ints", "v" + std::to_string(v), v));
    }
    plat::CProfile again;
    auto disk = FromCopyOnDisk(again, "COPY");
    for (int v : cases) {
        // 12345 is none of the cases, so a lost value cannot pass for a stored one.
        EXPECT_EQ(again.GetInt("Ints", "v" + std::to_string(v), 12345), v);
        EXPECT_EQ(disk->GetInt("Ints", "v" + std::to_string(v), 12345), v);
    }
}

TEST_F(ProfileTest, IntReadOfANonNumberOrBinaryGivesTheDefault)
{
    plat::CProfile profile;
    profile.WriteString("S", "word", "abc");
    profile.WriteString("S", "mixed", "12abc");
    const uint8_t one[] = {1};
    profile.WriteBinary("S", "blob", one, 1);
    EXPECT_EQ(profile.GetInt("S", "word", 7), 7);
    // The whole text must be a number: "12abc" is not read as 12.
    EXPECT_EQ(profile.GetInt("S", "mixed", 7), 7);
    // The type is checked before any parsing, so a binary value yields the default from GetInt and
    // GetString alike.
    EXPECT_EQ(profile.GetInt("S", "blob", 7), 7);
    EXPECT_EQ(profile.GetString("S", "blob", "d"), "d");
}

TEST_F(ProfileTest, TextsRoundTripByteForByte)
{
    // Every byte value but zero; the zero byte has its own case below, built with the length 11
    // because a plain literal would end after "zero".
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    // Several cases hold characters with a meaning in the INI file: commas part lists, quotes and
    // backslashes are escaped, and "@ByteArray(" is how QSettings marks a binary value.
    const std::vector<std::string> cases = {
        "",
        "plain",
        "  leading and trailing  ",
        "a,b;c=d",
        "\"quoted\"",
        "@ByteArray(not binary)",
        "line1\r\nline2\ttab\\back",
        std::string("zero\0inside", 11),
        "\xC2\xDF\xBC\xAD\xB7\xD6\xCE\xF6",  // GBK bytes
        "\xFF\xFE\x80",
        all,
    };
    {
        plat::CProfile profile;
        for (size_t i = 0; i < cases.size(); ++i)
            ASSERT_TRUE(profile.WriteString("Texts", "t" + std::to_string(i), cases[i]));
    }
    plat::CProfile again;
    auto disk = FromCopyOnDisk(again, "COPY");
    for (size_t i = 0; i < cases.size(); ++i) {
        // The default "missing" tells a stored empty text, case 0, from an absent value.
        EXPECT_EQ(again.GetString("Texts", "t" + std::to_string(i), "missing"), cases[i]) << "case " << i;
        EXPECT_EQ(disk->GetString("Texts", "t" + std::to_string(i), "missing"), cases[i]) << "case " << i;
        EXPECT_TRUE(disk->ValueExists("Texts", "t" + std::to_string(i)));
    }
}

TEST_F(ProfileTest, BinaryRoundTripsExactlyAndHonoursTheSizeLimit)
{
    // Longer than the 4096 limit used below. The bytes step by 7 and wrap at 256, so index 37
    // holds 259 - 256 = 3.
    std::vector<uint8_t> big(4402);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> zeros(16, 0);
    const std::vector<uint8_t> mixed{0xE8, 0x03, 0, 0, 0, 0, 0xFF, 0, '\n', '\\', '"', 0};
    {
        plat::CProfile profile;
        ASSERT_TRUE(profile.WriteBinary("Settings", "Zeros", zeros));
        ASSERT_TRUE(profile.WriteBinary("Settings", "Mixed", mixed));
        ASSERT_TRUE(profile.WriteBinary("Settings", "Big", big));
        // With length 0 the pointer is not read, so null is allowed here.
        ASSERT_TRUE(profile.WriteBinary("Settings", "Empty", nullptr, 0));
    }
    plat::CProfile original;
    auto disk = FromCopyOnDisk(original, "COPY");
    // From here on the reads go to the copied file, not to the profile that wrote it.
    plat::CProfile& again = *disk;
    std::vector<uint8_t> out;
    ASSERT_TRUE(again.GetBinary("Settings", "Zeros", out, 4096));
    EXPECT_EQ(out, zeros);
    ASSERT_TRUE(again.GetBinary("Settings", "Mixed", out, 4096));
    EXPECT_EQ(out, mixed);
    // The limit is inclusive: 4402 bytes fit a maximum of 4402.
    ASSERT_TRUE(again.GetBinary("Settings", "Big", out, 4402));
    EXPECT_EQ(out, big);

    // A value longer than the reader takes leaves the buffer as it was.
    std::vector<uint8_t> kept{1, 2, 3};
    EXPECT_EQ(again.QueryBinary("Settings", "Big", kept, 4096), plat::ProfileQuery::tooLarge);
    EXPECT_EQ(kept, (std::vector<uint8_t>{1, 2, 3}));

    // An empty value exists and reads as zero bytes.
    EXPECT_TRUE(again.ValueExists("Settings", "Empty"));
    // Filled beforehand, so an empty result proves that the buffer was replaced and not merely
    // left alone.
    out = {5};
    EXPECT_EQ(again.QueryBinary("Settings", "Empty", out, 4096), plat::ProfileQuery::ok);
    EXPECT_TRUE(out.empty());

    // A text value is not binary.
    again.WriteString("Settings", "Text", "abc");
    EXPECT_EQ(again.QueryBinary("Settings", "Text", kept, 4096), plat::ProfileQuery::otherType);
}

TEST_F(ProfileTest, DeleteRemovesOnlyThatValue)
{
    plat::CProfile profile;
    profile.WriteInt("Languages", "Language", 1);
    // This key ends in the other key's name, but paths are compared whole, so deleting it leaves
    // "Language" in place.
    profile.WriteInt("Languages", "whetherLanguage", 1);
    EXPECT_TRUE(profile.DeleteValue("Languages", "whetherLanguage"));
    EXPECT_FALSE(profile.ValueExists("Languages", "whetherLanguage"));
    EXPECT_EQ(profile.GetInt("Languages", "whetherLanguage", 0), 0);
    EXPECT_EQ(profile.GetInt("Languages", "Language", 0), 1);
    // Deleting an absent value succeeds: the result says that the value is gone and the file
    // synced, not that something was removed.
    EXPECT_TRUE(profile.DeleteValue("Languages", "never there"));
}

TEST_F(ProfileTest, SectionsAndRootsAreSeparate)
{
    plat::CProfile main;
    plat::CProfile other("OTHER-ROOT");
    EXPECT_NE(main.GetFilePath(), other.GetFilePath());
    main.WriteInt("Settings", "N", 1);
    main.WriteInt("OPT", "N", 2);
    other.WriteInt("Settings", "N", 3);
    EXPECT_EQ(main.GetInt("Settings", "N", 0), 1);
    EXPECT_EQ(main.GetInt("OPT", "N", 0), 2);
    EXPECT_EQ(other.GetInt("Settings", "N", 0), 3);
    // The other root has its own file, where section "OPT" was never written.
    EXPECT_EQ(other.GetInt("OPT", "N", 0), 0);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(other.GetFilePath())));
}

TEST_F(ProfileTest, KeysWithSpacesAndSlashesStayOneValue)
{
    plat::CProfile profile;
    // EncodeName stores these as "a%2Fb", "a%5Cb" and "100%25". Escaping the percent sign too
    // keeps a name that already contains "%2F" distinct from one with a slash.
    const std::vector<std::string> keys = {"Fre LA1016", "a/b", "a\\b", "100%", "General"};
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(profile.WriteInt("Settings", keys[i], static_cast<int>(i) + 10));
    auto disk = FromCopyOnDisk(profile, "COPY");
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(disk->GetInt("Settings", keys[i], -1), static_cast<int>(i) + 10) << keys[i];
    EXPECT_FALSE(disk->ValueExists("Settings", "a"));
}

TEST_F(ProfileTest, SectionsAndKeysAreFoundWhateverTheirCase)
{
    plat::CProfile profile;
    // This first write fixes the stored spelling "setting/scroll"; later lookups try the exact
    // path and then scan the stored keys ignoring case.
    ASSERT_TRUE(profile.WriteInt("setting", "scroll", 1));
    EXPECT_EQ(profile.GetInt("Setting", "scroll", 0), 1);
    EXPECT_EQ(profile.GetInt("SETTING", "Scroll", 0), 1);
    EXPECT_TRUE(profile.ValueExists("Setting", "SCROLL"));

    // A write under another spelling changes the one stored value, on disk too.
    ASSERT_TRUE(profile.WriteInt("Setting", "Scroll", 0));
    auto disk = FromCopyOnDisk(profile, "COPY");
    // The stored value is now 0, so the default is -1 to tell it from a missing one.
    EXPECT_EQ(disk->GetInt("setting", "scroll", -1), 0);
    // A second group would mean the write had made a new value. The check comes before
    // "ItemHeight" is written below, as that new value keeps the spelling "Setting".
    EXPECT_EQ(ReadFile(profile.GetFilePath()).find("[Setting]"), std::string::npos);

    ASSERT_TRUE(profile.WriteString("CustomColor", "BKWaveClr", "16777215"));
    EXPECT_EQ(profile.GetString("customcolor", "bkwaveclr"), "16777215");
    EXPECT_TRUE(profile.DeleteValue("CUSTOMCOLOR", "BKWAVECLR"));
    EXPECT_FALSE(profile.ValueExists("CustomColor", "BKWaveClr"));
    // Names that differ by more than case stay apart.
    profile.WriteInt("Setting", "ItemHeight", 26);
    // One letter short of the stored key: a prefix does not match.
    EXPECT_EQ(profile.GetInt("Setting", "ItemHeigh", -1), -1);
}

TEST_F(ProfileTest, DefaultInstanceFollowsTheRegistryKey)
{
    plat::CProfile::SetRegistryKey("TQM-A");
    auto first = plat::CProfile::Default();
    EXPECT_EQ(first->GetRoot(), "TQM-A");
    EXPECT_EQ(first->GetAppKey(), "Vexora Logic Analyzer");
    first->WriteInt("Settings", "X", 5);
    plat::CProfile::SetRegistryKey("TEST-ROOT");
    EXPECT_EQ(plat::CProfile::Default()->GetRoot(), "TEST-ROOT");
    // The new root starts with an empty file, so the 5 written under the first root does not show.
    EXPECT_EQ(plat::CProfile::Default()->GetInt("Settings", "X", 0), 0);
    plat::CProfile::SetDefault(nullptr);
    // With no default set, Default() makes a profile on the default root, the same as the first
    // root here, and finds the 5 in its file.
    EXPECT_EQ(plat::CProfile::Default()->GetInt("Settings", "X", 0), 5);
}

// The process-wide profile is the one of the folder named now, not of the folder named when it
// was first made (a second program or session in one process with another folder).
TEST_F(ProfileTest, DefaultInstanceFollowsTheFolderWithItsRoot)
{
    plat::CProfile::SetRegistryKey("TEST-ROOT");
    plat::CProfile::Default()->WriteInt("Settings", "X", 5);
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    setenv(plat::kProfileDirEnv, other.path().toStdString().c_str(), 1);
    // Default() compares the folder named now with the one recorded for its profile; as they
    // differ, it makes a new profile with the same root and application key.
    const auto moved = plat::CProfile::Default();
    EXPECT_EQ(moved->GetRoot(), "TEST-ROOT");
    EXPECT_EQ(moved->GetInt("Settings", "X", 0), 0);
    moved->WriteInt("Settings", "X", 7);
    EXPECT_EQ(moved->GetFilePath(), other.path().toStdString() + "/TEST-ROOT/Vexora Logic Analyzer.ini");
    EXPECT_EQ(plat::CProfile::Default(), moved);  // the same one while the folder stays
    setenv(plat::kProfileDirEnv, Dir().c_str(), 1);
    // Going back makes another profile on the first folder, where the 5 was synced when written.
    EXPECT_EQ(plat::CProfile::Default()->GetInt("Settings", "X", 0), 5);

    // A profile set from outside stays whatever the folder.
    auto own = std::make_shared<plat::CProfile>("OWN", "Key", other.path().toStdString());
    plat::CProfile::SetDefault(own);
    setenv(plat::kProfileDirEnv, other.path().toStdString().c_str(), 1);
    // SetDefault clears the recorded folder, and Default() takes an empty one as a sign not to
    // follow the variable, so the very same object comes back.
    EXPECT_EQ(plat::CProfile::Default(), own);
}

// ---- the file on disk: the text QSettings writes, and an older file kept by a failed write ----

// An older profile as a person's program leaves it: sixty values in a few sections, some 3.5 KB.
void FillLikeAUsersProfile(plat::CProfile& profile)
{
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(profile.WriteString(i % 2 ? "Recent File List" : "Settings", "Entry" + std::to_string(i),
                                        "/home/user/projects/capture number " + std::to_string(i) + ".tqd"));
}

TEST_F(ProfileTest, WritesTheTextQSettingsWritesOverAnOlderFile)
{
    // An older file with its sections out of order, a top-level value and a value in quotes:
    // the profile's text after each write is the text QSettings gives the same file.
    const std::string older = "[Zeta]\nb=2\na=1\n\n[General]\ntop=yes\n\n[Alpha]\nName=\"some, text\"\n";
    const QString reference = m_dir.path() + "/reference.ini";
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/TQM-A"));
    velmora_test::KeptFile::Make(Dir() + "/TQM-A/Vexora Logic Analyzer.ini", older);
    velmora_test::KeptFile::Make(reference.toStdString(), older);
    plat::CProfile again;  // over the older file
    QSettings qt(reference, QSettings::IniFormat);
    enum Kind { kInt, kText, kBinary, kDelete };
    struct Step {
        Kind kind;
        const char* section;
        const char* key;
        std::string value;
    };
    const Step steps[] = {
        {kInt, "Alpha", "Count", "5"},
        {kText, "Zeta", "a", "x, y"},
        {kText, "New Section", "K", " lead space\tand \"quotes\" \\ \xE9"},
        {kBinary, "Zeta", "Blob", std::string("\0\1\xFF\n=", 5)},
        {kDelete, "Zeta", "b", ""},
        {kInt, "Alpha", "Count", "-6"},
        {kBinary, "Alpha", "Empty", ""},
    };
    for (const Step& step : steps) {
        const QString path = QString::fromLatin1(step.section) + "/" + QString::fromLatin1(step.key);
        switch (step.kind) {
        case kInt:
            ASSERT_TRUE(again.WriteInt(step.section, step.key, std::stoi(step.value)));
            qt.setValue(path, std::stoi(step.value));
            break;
        case kText:
            ASSERT_TRUE(again.WriteString(step.section, step.key, step.value));
            qt.setValue(path, QString::fromLatin1(step.value.data(), qsizetype(step.value.size())));
            break;
        case kBinary:
            ASSERT_TRUE(again.WriteBinary(step.section, step.key, step.value.data(), step.value.size()));
            qt.setValue(path, step.value.empty() ? QByteArray("") : QByteArray(step.value.data(), qsizetype(step.value.size())));
            break;
        case kDelete:
            ASSERT_TRUE(again.DeleteValue(step.section, step.key));
            qt.remove(path);
            break;
        }
        qt.sync();
        ASSERT_EQ(qt.status(), QSettings::NoError);
        EXPECT_EQ(ReadFile(again.GetFilePath()), ReadFile(reference.toStdString())) << step.section << "/" << step.key;
    }
    EXPECT_EQ(again.GetString("General", "top", ""), "") << "a top-level value is no section's";
    EXPECT_EQ(again.GetString("Alpha", "Name"), "some, text");
}

TEST_F(ProfileTest, AFailedWriteKeepsTheOlderProfileByteForByteAndSaysSo)
{
    {
        plat::CProfile profile;
        FillLikeAUsersProfile(profile);
    }
    plat::CProfile probe;
    auto older = velmora_test::KeptFile::Of(probe.GetFilePath());
    ASSERT_GT(older.Bytes().size(), 3000u);
    // A size limit below the file's size (SIGXFSZ ignored: the write fails instead), on a
    // profile opened before the limit and on one opened under it (as a program started so).
    for (const bool openedUnderTheLimit : {false, true}) {
        SCOPED_TRACE(openedUnderTheLimit ? "opened under the limit" : "opened before the limit");
        auto before = openedUnderTheLimit ? nullptr : std::make_unique<plat::CProfile>();
        {
            velmora_test::FileSizeLimit limit(2048);
            auto under = openedUnderTheLimit ? std::make_unique<plat::CProfile>() : nullptr;
            plat::CProfile& profile = before ? *before : *under;
            EXPECT_EQ(profile.GetString("Settings", "Entry58"), "/home/user/projects/capture number 58.tqd");
            EXPECT_FALSE(profile.WriteString("Settings", "Entry0", "changed"));
            EXPECT_FALSE(profile.WriteInt("Options", "New", 1));
            EXPECT_FALSE(profile.DeleteValue("Recent File List", "Entry1"));
            EXPECT_FALSE(profile.Flush());
            EXPECT_TRUE(older.Unchanged());
        }
        if (before) {
            // Without the limit, the changes the file did not take are written (whole) once asked.
            EXPECT_TRUE(before->Flush());
            EXPECT_EQ(before->GetString("Settings", "Entry0"), "changed");
            const auto disk = FromCopyOnDisk(*before, "COPY-AFTER-FLUSH");
            EXPECT_EQ(disk->GetString("Settings", "Entry0"), "changed");
            EXPECT_EQ(disk->GetInt("Options", "New", 0), 1);
            EXPECT_FALSE(disk->ValueExists("Recent File List", "Entry1"));
            EXPECT_EQ(disk->GetString("Recent File List", "Entry59"), "/home/user/projects/capture number 59.tqd");
            // The older file back for the next case.
            before.reset();
            velmora_test::KeptFile::Make(older.Path(), older.Bytes());
            older = velmora_test::KeptFile::Of(older.Path());
        } else {
            EXPECT_TRUE(older.Unchanged()) << "nor when the profile ends";
        }
    }
    // Without the limit the profile is written again, whole.
    plat::CProfile profile;
    ASSERT_TRUE(profile.WriteInt("Options", "New", 2));
    auto disk = FromCopyOnDisk(profile, "COPY");
    EXPECT_EQ(disk->GetInt("Options", "New", 0), 2);
    EXPECT_EQ(disk->GetString("Recent File List", "Entry59"), "/home/user/projects/capture number 59.tqd");
}

TEST_F(ProfileTest, AWriteToAFullDiskKeepsTheOlderProfile)
{
    velmora_test::SmallFileSystem disk(m_dir.path().toStdString() + "/small", 64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Why();
    const std::string folder = m_dir.path().toStdString() + "/small";
    {
        plat::CProfile profile(plat::kProfileRoot, plat::kProfileAppKey, folder);
        FillLikeAUsersProfile(profile);
    }
    plat::CProfile profile(plat::kProfileRoot, plat::kProfileAppKey, folder);
    const auto older = velmora_test::KeptFile::Of(profile.GetFilePath());
    ASSERT_TRUE(disk.Fill());
    EXPECT_FALSE(profile.WriteString("Settings", "Entry0", "changed"));
    EXPECT_FALSE(profile.WriteInt("Options", "New", 1));
    EXPECT_TRUE(older.Unchanged());
    EXPECT_EQ(velmora_test::NamesIn(std::filesystem::path(profile.GetFilePath()).parent_path()),
              std::vector<std::string>{"Vexora Logic Analyzer.ini"});
}

TEST_F(ProfileTest, ChangesFromOutsideAndFromOtherProfilesOfTheFileAreKept)
{
    plat::CProfile profile;
    ASSERT_TRUE(profile.WriteInt("Settings", "A", 1));
    // Another profile of the same file sees the value and adds its own, as one file does.
    {
        plat::CProfile other;
        EXPECT_EQ(other.GetInt("Settings", "A", 0), 1);
        ASSERT_TRUE(other.WriteInt("Settings", "B", 2));
        EXPECT_EQ(profile.GetInt("Settings", "B", 0), 2);
    }
    // Another program changes the file: the next write keeps its values, on top of which it
    // writes its own.
    velmora_test::KeptFile::Make(profile.GetFilePath(), "[Settings]\nA=1\nB=2\nC=3\n");
    ASSERT_TRUE(profile.WriteInt("Settings", "D", 4));
    for (const auto& [key, value] : std::vector<std::pair<std::string, int>>{{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}})
        EXPECT_EQ(profile.GetInt("Settings", key, 0), value) << key;
    EXPECT_EQ(ReadFile(profile.GetFilePath()), "[Settings]\nA=1\nB=2\nC=3\nD=4\n");
    // A change from outside within the same moment and of the same length as the file written
    // just before is not taken for that file.
    velmora_test::KeptFile::Make(profile.GetFilePath(), "[Settings]\nA=7\n");
    ASSERT_TRUE(profile.WriteInt("Other", "X", 1));
    // (QSettings puts a new section before those it read.)
    ASSERT_EQ(ReadFile(profile.GetFilePath()), "[Other]\nX=1\n\n[Settings]\nA=7\n");
    velmora_test::KeptFile::Make(profile.GetFilePath(), "[Other]\nX=1\n\n[Settings]\nA=8\n");
    ASSERT_TRUE(profile.WriteInt("Other", "Y", 1));
    EXPECT_EQ(profile.GetInt("Settings", "A", 0), 8);
    EXPECT_EQ(ReadFile(profile.GetFilePath()), "[Other]\nX=1\nY=1\n\n[Settings]\nA=8\n");
}

TEST_F(ProfileTest, AProfileBehindTheUsersOwnLinkIsWrittenWhereTheLinkLeads)
{
    const std::string kept = Dir() + "/kept.ini";
    velmora_test::KeptFile::Make(kept, "[Settings]\nA=1\n");
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/TQM-A"));
    const std::string link = Dir() + "/TQM-A/Vexora Logic Analyzer.ini";
    std::filesystem::create_symlink(kept, link);
    plat::CProfile profile;
    EXPECT_EQ(profile.GetInt("Settings", "A", 0), 1);
    ASSERT_TRUE(profile.WriteInt("Settings", "B", 2));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(kept), "[Settings]\nA=1\nB=2\n");
}

}  // namespace
