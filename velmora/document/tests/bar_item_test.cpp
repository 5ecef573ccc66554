/*
 * Checks the byte layout of a stored bar and how it is read back. Store and Load run Serialize
 * through an archive over a memory file, so the tests can compare raw bytes built with LeBytes
 * against the object. Two record forms are covered: the current one carries the number 30305 ahead
 * of the name length, while the older one has the name length in that place. Damaged records must
 * end in CArchiveException, and the class must be creatable by name.
 */
#include "bar_item.h"

#include "le_bytes.h"
#include "platform/archive.h"
#include "platform/file.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Store(CBarItem& bar)
{
    // The archive lives in its own scope so that its destructor has run before the bytes are
    // taken; anything it holds back until then is part of the result.
    plat::CMemFile file;
    {
        plat::CArchive ar(&file, plat::CArchive::store);
        bar.Serialize(ar);
    }
    return file.Data();
}

CBarItem Load(const std::vector<uint8_t>& bytes, uint64_t* left = nullptr)
{
    plat::CMemFile file(bytes);
    plat::CArchive ar(&file, plat::CArchive::load);
    CBarItem bar;
    bar.Serialize(ar);
    // Asked after Serialize while the archive is still open: it tells how many bytes the record
    // left unread.
    if (left)
        *left = ar.Remaining();
    return bar;
}

TEST(BarItem, WritesTheCurrentRecordFieldByField)
{
    CBarItem bar;
    bar.SetPosition(1234.5);
    bar.SetColor(0x00FF8000);
    bar.SetName("Mark");
    bar.SetAutoBar(true);
    bar.SetKey(7);
    bar.m_nSpare1 = 11;
    bar.m_nSpare2 = -2;
    bar.m_nSpare3 = 33;
    // The visited mark and the command id get values here but have no place in the expected bytes,
    // so writing either would break the comparison.
    bar.SetVisited(true);
    bar.m_nCommandId = 61660;

    const auto expected = LeBytes()
                              .f64(1234.5)
                              .u32(0x00FF8000)
                              .i32(30305)
                              .i32(4)
                              .i32(1)
                              .i32(7)
                              .i32(11)
                              .i32(-2)
                              .i32(33)
                              .chars("Mark")
                              .b;
    EXPECT_EQ(Store(bar), expected);
}

TEST(BarItem, EmptyNameWritesZeroLengthAndReadsBackEmpty)
{
    CBarItem bar;
    bar.SetPosition(-3.0);
    const auto bytes = Store(bar);
    // Eight bytes of position plus eight 4-byte fields make 40; the name length follows position,
    // color and version, so it starts at 8 + 4 + 4 = 16.
    ASSERT_EQ(bytes.size(), 8u + 4 * 8);
    EXPECT_EQ(bytes[16], 0); // name length
    const CBarItem back = Load(bytes);
    EXPECT_EQ(back.GetName(), "");
    EXPECT_EQ(back.GetPosition(), -3.0);
    EXPECT_EQ(back.m_nVersion, 30305);
}

TEST(BarItem, ReadsTheCurrentRecordButNotTheVisitedMarkOrCommandId)
{
    const auto bytes =
        LeBytes().f64(77.25).u32(0x0000FF).i32(30305).i32(2).i32(1).i32(9).i32(5).i32(6).i32(7).chars("T1").b;
    uint64_t left = 99;
    const CBarItem bar = Load(bytes, &left);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(bar.GetPosition(), 77.25);
    EXPECT_EQ(bar.GetColor(), 0x0000FFu);
    EXPECT_EQ(bar.GetName(), "T1");
    EXPECT_TRUE(bar.IsAutoBar());
    EXPECT_EQ(bar.GetKey(), 9);
    EXPECT_EQ(bar.m_nSpare1, 5);
    EXPECT_EQ(bar.m_nSpare2, 6);
    EXPECT_EQ(bar.m_nSpare3, 7);
    EXPECT_FALSE(bar.IsVisited());
    EXPECT_EQ(bar.m_nCommandId, 0u);
}

TEST(BarItem, OlderRecordTakesTheThirdFieldAsNameLength)
{
    // a 12-character name: 12 is below 30305, so it is a length, not a version
    const auto bytes = LeBytes().f64(500.0).u32(0x00FFFF).i32(12).chars("Measure bar1").f64(1.0).b;
    uint64_t left = 0;
    const CBarItem bar = Load(bytes, &left);
    EXPECT_EQ(left, 8u); // nothing past the name was taken
    EXPECT_EQ(bar.GetName(), "Measure bar1");
    EXPECT_EQ(bar.m_nNameLength, 12);
    EXPECT_EQ(bar.GetPosition(), 500.0);
    EXPECT_EQ(bar.GetColor(), 0x00FFFFu);
    EXPECT_FALSE(bar.IsAutoBar());
    EXPECT_EQ(bar.GetKey(), 0);
}

TEST(BarItem, RoundTripKeepsEveryStoredField)
{
    CBarItem bar;
    // Bytes outside ASCII and control bytes must pass unchanged; 1e9 + 0.5 below needs a full
    // double, since a float would lose the half.
    bar.SetName(std::string("A\xB0\x01", 3));
    bar.SetPosition(1e9 + 0.5);
    bar.SetColor(0x123456);
    bar.SetKey(-4);
    const CBarItem back = Load(Store(bar));
    EXPECT_EQ(back.GetName(), bar.GetName());
    EXPECT_EQ(back.GetPosition(), bar.GetPosition());
    EXPECT_EQ(back.GetColor(), bar.GetColor());
    EXPECT_EQ(back.GetKey(), -4);
}

TEST(BarItem, BrokenNameLengthsFailCleanly)
{
    // 30000 stays below 30305 and so counts as a name length, with just 5 characters behind it;
    // the last case ends right after the name length, where the auto bar field is due.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"current form, length past the end", LeBytes().f64(0).u32(0).i32(30305).i32(1000).i32(0).i32(0).i32(0).i32(0).i32(0).chars("ab").b},
        {"older form, length past the end", LeBytes().f64(0).u32(0).i32(30000).chars("short").b},
        {"older form, negative length", LeBytes().f64(0).u32(0).i32(-5).chars("abcdef").b},
        {"current form, negative length", LeBytes().f64(0).u32(0).i32(30305).i32(-1).i32(0).i32(0).i32(0).i32(0).i32(0).b},
        {"cut inside the fixed fields", LeBytes().f64(0).u32(0).i32(30305).i32(0).b},
    };
    for (const auto& c : cases)
        EXPECT_THROW(Load(c.bytes), plat::CArchiveException) << c.what;
}

TEST(BarItem, IsCreatedByClassNameWithSchemaOne)
{
    const plat::CRuntimeClass* cls = plat::CRuntimeClass::FromName("CBarItem");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->m_wSchema, 1);
    std::unique_ptr<plat::CObject> obj(cls->CreateObject());
    EXPECT_NE(dynamic_cast<CBarItem*>(obj.get()), nullptr);
}

} // namespace
