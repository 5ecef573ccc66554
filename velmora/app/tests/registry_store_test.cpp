// The profile key store: word arrays as binary values, sizes around the old
// 4096-byte read buffer, values of other kinds, and a key that did not open.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "registry_store.h"

using namespace velmora;

namespace {

// Each test runs on a fixture object of its own, so every test starts with an empty temporary
// folder and a new profile, and no stored value carries over.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test meets the null profile
        // pointer.
        ASSERT_TRUE(dir.isValid());
        profile = std::make_shared<plat::CProfile>("TQM-A", "Vexora Logic Analyzer", dir.path().toStdString());
    }
    QTemporaryDir dir;
    std::shared_ptr<plat::CProfile> profile;
};

// Below 256 the four bytes of a word all equal its index, so word 3 is 0x03030303; word 256 is cut
// to 32 bits as 0x01010100. Neighbours differ, so a lost or shifted word shows.
plat::CDWordArray Counting(size_t n)
{
    plat::CDWordArray w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = static_cast<uint32_t>(i * 0x01010101u);
    return w;
}

}  // namespace

TEST(DWordArrayFormTest, CountFormsByHand)
{
    EXPECT_EQ(EncodeDWordArray({}), (std::vector<uint8_t>{0x00, 0x00}));
    EXPECT_EQ(EncodeDWordArray({0x11223344u, 0xFFFFu}),
              (std::vector<uint8_t>{0x02, 0x00, 0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0x00, 0x00}));
    // 65535 is the first count the short form cannot hold, because 0xFFFF in the 16-bit count
    // announces a 32-bit count after it: 2 + 4 bytes, then the words.
    const std::vector<uint8_t> big = EncodeDWordArray(plat::CDWordArray(65535, 7));
    ASSERT_EQ(big.size(), 6u + 4u * 65535);
    EXPECT_EQ(std::vector<uint8_t>(big.begin(), big.begin() + 10),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00}));

    plat::CDWordArray out{9};
    EXPECT_TRUE(DecodeDWordArray(big, out));
    EXPECT_EQ(out.size(), 65535u);
    plat::CDWordArray kept{9};
    EXPECT_FALSE(DecodeDWordArray({0x03, 0x00, 0x01, 0x00, 0x00, 0x00}, kept));  // three words announced, one there
    EXPECT_EQ(kept, plat::CDWordArray{9});
    EXPECT_FALSE(DecodeDWordArray({0x01}, kept));
}

TEST_F(RegistryStoreTest, ArraysAroundTheOldReadLimitReadBack)
{
    CRegistryStore store;
    // The store gets the whole key path, while the profile is read below by the section
    // "Settings", the last part of that path.
    ASSERT_TRUE(store.Open(profile, "Software\\TQM-A\\Vexora Logic Analyzer\\Settings"));
    for (size_t n : {size_t(0), size_t(1000), size_t(1100)}) {
        SCOPED_TRACE(n);
        const plat::CDWordArray words = Counting(n);
        ASSERT_TRUE(store.WriteObject("Keyboard", CDWordArrayStorable(words)));
        std::vector<uint8_t> raw;
        ASSERT_TRUE(profile->GetBinary("Settings", "Keyboard", raw, SIZE_MAX));
        EXPECT_EQ(raw.size(), 2 + 4 * n);  // 4002 and 4402 bytes for 1000 and 1100 words
        // The preset word makes the empty array count: a read that left the target alone would
        // fail for n = 0.
        plat::CDWordArray back{42};
        EXPECT_TRUE(store.ReadDWordArray("Keyboard", back));
        EXPECT_EQ(back, words);
    }
}

TEST_F(RegistryStoreTest, ExistenceKindsAndClosing)
{
    // A value of zero length exists, but lacks even the two count bytes, so reading it as an array
    // fails further down.
    ASSERT_TRUE(profile->WriteBinary("Settings", "Empty", nullptr, 0));
    ASSERT_TRUE(profile->WriteString("Settings", "Text", "abc"));
    CRegistryStore store;
    ASSERT_TRUE(store.Open(profile, "Settings"));
    EXPECT_TRUE(store.ValueExists("Empty"));
    EXPECT_TRUE(store.ValueExists("Text"));
    EXPECT_FALSE(store.ValueExists("Keyboard"));

    plat::CDWordArray words{5, 6};
    EXPECT_TRUE(store.ReadDWordArray("Text", words));  // queried, not binary: unchanged
    EXPECT_EQ(words, (plat::CDWordArray{5, 6}));
    EXPECT_FALSE(store.ReadDWordArray("Keyboard", words));
    EXPECT_FALSE(store.ReadDWordArray("Empty", words));  // no count at all
    EXPECT_EQ(words, (plat::CDWordArray{5, 6}));

    store.Close();
    store.Close();
    EXPECT_FALSE(store.ValueExists("Empty"));
    EXPECT_FALSE(store.WriteObject("Keyboard", CDWordArrayStorable(words)));

    CRegistryStore unopened;
    // A failed Open leaves the store closed, and each later call has to report false.
    EXPECT_FALSE(unopened.Open(nullptr, "Settings"));
    EXPECT_FALSE(unopened.ValueExists("Empty"));
    EXPECT_FALSE(unopened.ReadDWordArray("Empty", words));
    EXPECT_FALSE(unopened.WriteObject("Keyboard", CDWordArrayStorable(words)));
    EXPECT_EQ(CRegistryStore::SectionOfKey("Software\\TQM-A\\Vexora Logic Analyzer\\Settings"), "Settings");
}
