// Keyboard map: key texts, packing, SetAccel rules, the default map, the
// stored "Keyboard" value (bytes built here by hand) and the window table.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "accel_key.h"
#include "accel_qt.h"
#include "accelerator_manager.h"
#include "default_keyboard.h"

using namespace velmora;

namespace {

class FakeFrame : public CAccelTableOwner {
public:
    bool ReplaceAcceleratorTable(const std::vector<CAccelEntry>& table) override
    {
        // Refused attempts count too, while the installed table stays as it was, so a test can see
        // that the old one survived.
        ++calls;
        if (refuse)
            return false;
        installed = table;
        return true;
    }
    int calls = 0;
    bool refuse = false;
    std::vector<CAccelEntry> installed;
};

std::vector<uint8_t> Bytes(std::initializer_list<int> v)
{
    std::vector<uint8_t> out;
    for (int b : v)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}

// A little-endian 32-bit word appended to a byte fixture.
void Put32(std::vector<uint8_t>& out, uint32_t w)
{
    // The lowest byte goes first: 0x02010078 is stored as 78 00 01 02.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

class KeyboardStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        profile = std::make_shared<plat::CProfile>("TQM-A", "Vexora Logic Analyzer", dir.path().toStdString());
        // The reporter is static and holds a pointer to this fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        CAcceleratorManager::SetFailureReporter([this](const std::string& t) { failures.push_back(t); });
    }
    void TearDown() override { CAcceleratorManager::SetFailureReporter(nullptr); }

    // The manager as start-up leaves it before the user's map is read.
    void InstallDefaults(CAcceleratorManager& m)
    {
        // The order matters: the map must be filled before the window gets its table, and the
        // default copy must be taken before Load, or ResetToDefault would bring back the user's
        // keys.
        m.Attach(&frame, false);
        InstallDefaultKeyboardMap(m);
        m.UpdateWndTable();
        m.CreateDefaultTable();
    }
    std::vector<uint8_t> StoredValue()
    {
        std::vector<uint8_t> out;
        // An EXPECT is needed here, since the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_EQ(profile->QueryBinary("Settings", "Keyboard", out, SIZE_MAX), plat::ProfileQuery::ok);
        return out;
    }

    QTemporaryDir dir;
    std::shared_ptr<plat::CProfile> profile;
    FakeFrame frame;
    std::vector<std::string> failures;
    // The manager gets this full path, while the tests use the section "Settings" of the profile.
    // Both must name the same place, so the company and program names have to match those given to
    // the profile in SetUp.
    const std::string key = "Software\\TQM-A\\Vexora Logic Analyzer\\Settings";
};

}  // namespace

TEST(AccelKeyTest, TextsFromFlagsAndKeyNames)
{
    struct Case {
        uint8_t flags;
        uint16_t key;
        const char* text;
    };
    // The flags add up from 1 for a virtual key, 4 for Shift, 8 for Ctrl and 16 for Alt, so 29 is
    // all four and reads Ctrl+Alt+Shift. Key 0 gives no text even with Ctrl set, but an unnamed
    // key such as 200 still keeps its "Ctrl+" prefix.
    const Case cases[] = {
        {9, 115, "Ctrl+F4"},    {13, 69, "Ctrl+Shift+E"}, {9, 34, "Ctrl+NEXT"},  {1, 27, "ESCAPE"},
        {29, 65, "Ctrl+Alt+Shift+A"}, {17, 66, "Alt+B"}, {9, 0, ""},            {9, 200, "Ctrl+"},
        {1, 200, ""},           {1, 135, "F24"},          {1, 105, "NUMPAD9"},   {1, 254, "VK_OEM_CLEAR"},
        {1, 1, "VK_LBUTTON"},   {1, 91, "VK_LWIN"},       {1, 145, "VK_SCROLL"}, {1, 111, "DIVIDE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAccelKey(c.flags, c.key, false).GetText(), c.text) << int(c.flags) << "," << c.key;
    EXPECT_EQ(KeyNameTable().size(), 120u);
    EXPECT_EQ(FindKeyName(5), nullptr);
    EXPECT_EQ(FindKeyName(255), nullptr);
}

TEST(AccelKeyTest, PackedFormAndComparison)
{
    // The top byte is the lock state (2 unlocked, 1 locked), the next byte the flags and the low
    // 16 bits the key: 02, 09 and 0x0073, which is 115.
    EXPECT_EQ(CAccelKey(9, 115, false).GetData(), 0x02090073u);
    EXPECT_EQ(CAccelKey(9, 65, true).GetData(), 0x01090041u);
    CAccelKey k;
    k.SetData(0x01110042u);
    EXPECT_EQ(k.GetKey(), 66);
    EXPECT_EQ(k.GetVirtFlags(), 17);
    EXPECT_TRUE(k.IsLocked());
    k.SetData(0x03010074u);  // neither 1 nor 2: not locked
    EXPECT_FALSE(k.IsLocked());
    EXPECT_TRUE(CAccelKey(9, 70, false).IsEqual(70, true, false, false));
    EXPECT_TRUE(CAccelKey(8, 70, false).IsEqual(70, true, false, false));  // virtual-key bit not compared
    // Flags 13 hold Shift as well as Ctrl, and an extra modifier is enough to make the keys
    // differ.
    EXPECT_FALSE(CAccelKey(13, 70, false).IsEqual(70, true, false, false));
    EXPECT_FALSE(CAccelKey(9, 71, false).IsEqual(70, true, false, false));
}

TEST(AccelKeyTest, CommandCopyAndUserKeys)
{
    CAccelCommand a(32795, "Single Run");
    a.AddKey(1, 116, false);
    a.AddKey(9, 65, true);
    a.AddKey(9, 116, false);
    a.AddKey(9, 66, true);
    CAccelCommand b(1, "x");
    // The target starts with a key of its own, so four keys after the assignment, not five, show
    // that the old ones are replaced.
    b.AddKey(1, 1, false);
    b = a;
    ASSERT_EQ(b.GetKeys().size(), 4u);
    EXPECT_EQ(b.GetName(), "Single Run");
    // The unlocked keys 116 go, and the locked ones, 65 and 66, keep their order.
    b.RemoveUserKeys();
    ASSERT_EQ(b.GetKeys().size(), 2u);
    EXPECT_EQ(b.GetKeys()[0].GetKey(), 65);
    EXPECT_EQ(b.GetKeys()[1].GetKey(), 66);
    b.Reset();
    EXPECT_EQ(b.GetCommandId(), 0);
    EXPECT_EQ(b.GetName(), "Empty command");
    EXPECT_TRUE(b.GetKeys().empty());
    // The source still has its four keys, so the copy does not share its list.
    EXPECT_EQ(a.GetKeys().size(), 4u);
}

TEST(AcceleratorManagerTest, SetAccelAndDeleteRules)
{
    CAcceleratorManager m;
    EXPECT_TRUE(m.IsEmpty());
    // The arguments are flags, command id, key, name and locked. An id and a name belong together
    // one to one, and a command refuses a second key with the same code and flags.
    EXPECT_TRUE(m.SetAccel(1, 100, 116, "Run", false));
    EXPECT_FALSE(m.SetAccel(9, 101, 117, "Run", false));   // name of another command
    EXPECT_FALSE(m.SetAccel(9, 100, 117, "Other", false)); // other name for the same id
    EXPECT_FALSE(m.SetAccel(1, 100, 116, "Run", false));   // same key twice
    EXPECT_TRUE(m.SetAccel(9, 100, 116, "Run", false));    // same key, other flags
    EXPECT_TRUE(m.SetAccel(1, 101, 116, "Stop", false));   // same key on another command is allowed
    EXPECT_TRUE(m.SetAccel(9, 102, 65, "Bar", true));
    ASSERT_NE(m.FindCommand(100), nullptr);
    // Only the first and the other-flags call added a key to command 100; the refused calls left
    // nothing behind.
    EXPECT_EQ(m.FindCommand(100)->GetKeys().size(), 2u);
    EXPECT_EQ(m.GetNameTable().size(), 3u);

    EXPECT_FALSE(m.DeleteEntry(999));
    EXPECT_FALSE(m.DeleteEntry(102));  // has a locked key
    EXPECT_TRUE(m.DeleteEntry(101));
    EXPECT_EQ(m.FindCommand(101), nullptr);
    EXPECT_TRUE(m.SetAccel(1, 103, 117, "Stop", false));  // the name is free again
}

TEST_F(KeyboardStoreTest, DefaultMapTablesAndWindowTable)
{
    CAcceleratorManager m;
    InstallDefaults(m);
    EXPECT_EQ(m.GetNameTable().size(), 36u);
    EXPECT_EQ(frame.calls, 1);
    ASSERT_EQ(frame.installed.size(), 36u);
    // An entry is flags, key and command id, so this one is plain F5 for command 32795.
    EXPECT_NE(std::find(frame.installed.begin(), frame.installed.end(), CAccelEntry{1, 116, 32795}),
              frame.installed.end());
    EXPECT_NE(std::find(frame.installed.begin(), frame.installed.end(), CAccelEntry{9, 65, 32989}),
              frame.installed.end());
    EXPECT_FALSE(m.CreateDefaultTable());  // taken once
    EXPECT_TRUE(m.HasDefaultTable());
    ASSERT_NE(m.FindCommand(33030), nullptr);
    EXPECT_EQ(m.FindCommand(33030)->GetName(), "Export Waveform...");
    EXPECT_EQ(m.FindCommand(33030)->GetKeys().back().GetText(), "Ctrl+Shift+E");
    EXPECT_EQ(m.FindCommand(32989)->GetName(), "Place A Bar");
    EXPECT_TRUE(m.FindCommand(32989)->GetKeys()[0].IsLocked());

    // Menu texts replace the table names where the menu has them.
    CAcceleratorManager named;
    InstallDefaultKeyboardMap(named, [](int menu, uint16_t item) {
        return menu == kDocumentMenuId && item == 32795 ? std::string("Einzellauf") : std::string();
    });
    EXPECT_EQ(named.FindCommand(32795)->GetName(), "Einzellauf");
    EXPECT_EQ(named.FindCommand(32797)->GetName(), "Stop");

    // A refused table change keeps the old one and reports failure.
    frame.refuse = true;
    EXPECT_FALSE(m.UpdateWndTable());
    EXPECT_EQ(frame.installed.size(), 36u);
    CAcceleratorManager empty;
    empty.Attach(&frame, false);
    EXPECT_FALSE(empty.UpdateWndTable());  // no entries at all
}

TEST_F(KeyboardStoreTest, WriteStoresOnlyUnlockedKeys)
{
    CAcceleratorManager m;
    m.SetAccel(1, 32795, 116, "Single Run", false);
    m.SetAccel(9, 32989, 65, "Place A Bar", true);
    // This Load also tells the manager which profile and key the following Write uses.
    ASSERT_TRUE(m.Load(profile, key));  // no value yet: nothing happens
    EXPECT_EQ(frame.calls, 0);
    ASSERT_TRUE(m.Write());
    // The first two bytes count the 32-bit words that follow, here 3. Then come the marker 0xFFFF
    // with the number of blocks, 1, a block head with the command id 0x801B (32795) and its key
    // count 1, and the packed key 0x02010074. The locked key of command 32989 is left out.
    EXPECT_EQ(StoredValue(), Bytes({0x03, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x1B, 0x80, 0x01, 0x00, 0x74, 0x00, 0x01, 0x02}));

    CAcceleratorManager locked;
    locked.SetAccel(9, 32989, 65, "Place A Bar", true);
    locked.Load(profile, key);
    ASSERT_TRUE(locked.Write());
    // With nothing but locked keys a value is still written: one word, holding the marker and zero
    // blocks.
    EXPECT_EQ(StoredValue(), Bytes({0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00}));
}

TEST_F(KeyboardStoreTest, LoadAppliesBlocksAndSkipsUnknownCommands)
{
    // Blocks: unknown command 40000 with one key, then Single Run with F9 and Ctrl+F5.
    std::vector<uint8_t> value = Bytes({0x06, 0x00, 0xFF, 0xFF, 0x02, 0x00});
    // A block head has the key count in its high half and the command id in its low half. The word
    // count of 6 is the marker word, two words for this block and three for the next.
    Put32(value, (1u << 16) | 40000);
    Put32(value, 0x02010041);
    Put32(value, (2u << 16) | 32795);
    Put32(value, 0x02010078);
    Put32(value, 0x02090074);
    ASSERT_TRUE(profile->WriteBinary("Settings", "Keyboard", value));

    CAcceleratorManager m;
    InstallDefaults(m);
    // InstallDefaults has already installed one table, so the count starts again to show only what
    // Load does.
    frame.calls = 0;
    ASSERT_TRUE(m.Load(profile, key));
    EXPECT_EQ(frame.calls, 1);
    const auto& keys = m.FindCommand(32795)->GetKeys();
    // The stored keys replace the default F5 instead of joining it, which would make three.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].GetText(), "F9");
    EXPECT_EQ(keys[1].GetText(), "Ctrl+F5");
    EXPECT_EQ(m.FindCommand(40000), nullptr);
    EXPECT_EQ(m.FindCommand(32796)->GetKeys()[0].GetText(), "F6");  // untouched
    EXPECT_EQ(m.FindCommand(32989)->GetKeys().size(), 1u);          // locked key stays

    // Reset All gives the defaults back, locked keys included.
    m.ResetToDefault();
    ASSERT_EQ(m.FindCommand(32795)->GetKeys().size(), 1u);
    EXPECT_EQ(m.FindCommand(32795)->GetKeys()[0].GetText(), "F5");
    EXPECT_TRUE(m.FindCommand(32990)->GetKeys()[0].IsLocked());

    // Write after the load stores 34 blocks of one key, and loads back unchanged.
    ASSERT_TRUE(m.Write());
    const std::vector<uint8_t> stored = StoredValue();
    // Two of the 36 commands have only a locked key and get no block. The other 34 take a head and
    // a key each, so 1 + 34 * 2 = 69 words follow the two count bytes, 278 bytes in all.
    ASSERT_EQ(stored.size(), 2u + 4u * (1 + 34 * 2));
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + 6), Bytes({69, 0x00, 0xFF, 0xFF, 34, 0x00}));
}

TEST_F(KeyboardStoreTest, LoadOfBrokenOrForeignValues)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> value;
        bool result;
        bool tableRebuilt;
    };
    // The word count is right here and only the marker is wrong. Load still returns true and
    // rebuilds the table, but applies no block.
    std::vector<uint8_t> badMarker = Bytes({0x03, 0x00, 0xFE, 0xFF, 0x01, 0x00});
    Put32(badMarker, (1u << 16) | 32795);
    Put32(badMarker, 0x02010078);
    std::vector<uint8_t> shortCount = Bytes({0x02, 0x00, 0xFF, 0xFF, 0x01, 0x00});
    Put32(shortCount, (3u << 16) | 32795);  // three keys announced, none there
    // Six words are announced and only two follow, so reading the array itself fails, and Load
    // returns false without touching the table.
    std::vector<uint8_t> truncated = Bytes({0x06, 0x00, 0xFF, 0xFF, 0x01, 0x00});
    Put32(truncated, (1u << 16) | 32795);  // the archive count runs past the bytes
    const Case cases[] = {
        {"marker not 0xFFFF", badMarker, true, true},
        {"key count past the end", shortCount, true, true},
        {"empty value", {}, false, false},
        {"array shorter than its count", truncated, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(profile->WriteBinary("Settings", "Keyboard", c.value));
        // Each case needs a fresh manager, because the short block removes user keys that the next
        // case expects to find.
        CAcceleratorManager m;
        InstallDefaults(m);
        frame.calls = 0;
        EXPECT_EQ(m.Load(profile, key), c.result);
        EXPECT_EQ(frame.calls, c.tableRebuilt ? 1 : 0);
        // Where the announced keys are missing the user keys of the block are dropped;
        // everywhere else the defaults stay.
        const size_t expectKeys = std::string(c.what) == "key count past the end" ? 0u : 1u;
        EXPECT_EQ(m.FindCommand(32795)->GetKeys().size(), expectKeys);
    }
    // A text value under the name reads as an empty array: nothing changes, TRUE.
    ASSERT_TRUE(profile->WriteString("Settings", "Keyboard", "hello"));
    CAcceleratorManager m;
    InstallDefaults(m);
    EXPECT_TRUE(m.Load(profile, key));
    EXPECT_EQ(m.FindCommand(32795)->GetKeys()[0].GetText(), "F5");
}

TEST_F(KeyboardStoreTest, CopiesAreNotWrittenAndTheOwnerWritesAtExit)
{
    {
        CAcceleratorManager owner;
        InstallDefaults(owner);
        // Attaching again with true makes this manager the one that writes when it is destroyed.
        owner.Attach(&frame, true);
        owner.Load(profile, key);
        CAcceleratorManager copy;
        copy = owner;
        EXPECT_EQ(copy.GetNameTable().size(), 36u);
        EXPECT_TRUE(copy.HasDefaultTable());
        // The name is read from the command itself, because SetAccel refuses a different name for
        // a known id.
        copy.SetAccel(9, 32795, 116, copy.FindCommand(32795)->GetName(), false);
        EXPECT_EQ(owner.FindCommand(32795)->GetKeys().size(), 1u);  // deep copy
        EXPECT_FALSE(profile->ValueExists("Settings", "Keyboard"));
        // The copy dies first and writes nothing.
    }
    // No Write was called: the value comes from the owner's destructor at the end of the block.
    EXPECT_TRUE(profile->ValueExists("Settings", "Keyboard"));
    EXPECT_TRUE(failures.empty());

    {
        CAcceleratorManager broken;
        broken.SetAccel(1, 32795, 116, "Single Run", false);
        broken.Attach(&frame, true);
        broken.Load(nullptr, key);  // remembers a key it cannot reach
    }
    // A destructor cannot return a failure, so the lost write shows only through the reporter, and
    // exactly once.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], kAccelWriteFailedText);
}

TEST(AccelQtTest, WindowTableAsKeySequences)
{
    EXPECT_EQ(ToKeySequence(9, 115), QKeySequence(Qt::CTRL | Qt::Key_F4));
    EXPECT_EQ(ToKeySequence(13, 69), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    EXPECT_EQ(ToKeySequence(17, 65), QKeySequence(Qt::ALT | Qt::Key_A));
    EXPECT_EQ(ToKeySequence(1, 116), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(ToKeySequence(9, 34), QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    EXPECT_EQ(ToKeySequence(1, 27), QKeySequence(Qt::Key_Escape));
    // A key code without a Qt counterpart gives an empty sequence.
    EXPECT_TRUE(ToKeySequence(1, 246).isEmpty());
    // The entry with key 0 is dropped, and the other two keep their order and their command ids.
    const auto seqs = ToKeySequences({{1, 118, 32797}, {1, 0, 1}, {9, 65, 32989}});
    ASSERT_EQ(seqs.size(), 2u);
    EXPECT_EQ(seqs[0].second, 32797);
    EXPECT_EQ(seqs[1].first, QKeySequence(Qt::CTRL | Qt::Key_A));
}
