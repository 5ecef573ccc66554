// The row record: defaults, the id counter, the 31000 record and the older forms.
#include "view_item.h"

#include "platform/archive.h"
#include "platform/file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using velmora::CViewItem;

namespace {

// Little-endian byte builder for hand-made records.
struct Bytes {
    // Every writer appends here and returns the builder, so a chain of calls reads in the same
    // order as the bytes in the record.
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) { b.push_back(v); return *this; }
    // The low byte goes first and u32 builds on this, so u32(31000), which is 0x7918, becomes 18
    // 79 00 00.
    Bytes& u16(uint16_t v) { u8(v & 0xFF); return u8(v >> 8); }
    Bytes& u32(uint32_t v) { u16(v & 0xFFFF); return u16(v >> 16); }
    Bytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    // The field takes exactly n bytes: shorter text is padded with zeros and longer text is cut.
    // Text of n characters or more leaves no terminator, which the unterminated-name test relies
    // on.
    Bytes& text(const std::string& s, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        return *this;
    }
    Bytes& raw(const std::string& s) { for (char c : s) u8(static_cast<uint8_t>(c)); return *this; }
};

// Items 3..9 of the record (bus id to the tree-item block).
void AppendCommon(Bytes& f, int32_t busId, uint8_t isBus, uint8_t shown, uint8_t expanded,
                  int32_t channel, int32_t trigger, const std::string& nameField, uint32_t colour)
{
    // These items take 110 bytes in total, so the blocks after them start at a fixed offset
    // whatever the name is. The 0x5A fills the reserved byte with a value that can be recognised
    // after a read.
    f.i32(busId).u8(isBus).u8(shown).u8(expanded).u8(0x5A);
    f.i32(channel).i32(trigger);
    f.text(nameField, 50);
    f.u32(colour);
    // tree item: mask, handle, state, state mask, text pointer, text size,
    // image, selected image, children, parameter
    f.u32(0x47).u32(0xDEADBEEF).u32(2).u32(0xFF).u32(0x12345678).u32(50).u32(3).u32(3).u32(0).u32(0xCAFEBABE);
}

// When left is given, it receives the byte count still unread after Serialize, which shows whether
// the reader consumed exactly one record. A throwing Serialize passes straight through to the
// test.
std::unique_ptr<CViewItem> ReadRecord(const std::vector<uint8_t>& bytes, uint64_t* left = nullptr)
{
    plat::CMemFile file(bytes);
    plat::CArchive ar(&file, plat::CArchive::load);
    auto item = std::make_unique<CViewItem>();
    item->Serialize(ar);
    if (left)
        *left = ar.Remaining();
    return item;
}

// The cast is needed because the same non-const Serialize handles both directions, chosen by the
// mode of the archive.
std::vector<uint8_t> WriteRecord(const CViewItem& item)
{
    // The file outlives the archive, and the inner scope destroys the archive before the bytes are
    // taken, so nothing it still holds at that point can be missed.
    plat::CMemFile file;
    {
        plat::CArchive ar(&file, plat::CArchive::store);
        const_cast<CViewItem&>(item).Serialize(ar);
    }
    return file.Data();
}

} // namespace

TEST(ViewItem, DefaultsAndIdCounter)
{
    // The counter is shared by all rows, so without this reset the expected ids would depend on
    // which tests had already run in the process. A new row gets the last id plus one: 0 gives 1,
    // and 40 gives 41 further down.
    CViewItem::SetLastId(0);
    CViewItem first("A0");
    EXPECT_EQ(first.GetId(), 1);
    CViewItem second("A very long name that goes well beyond the forty-nine characters kept");
    EXPECT_EQ(second.GetId(), 2);
    EXPECT_EQ(std::strlen(second.GetName()), 49u);
    EXPECT_EQ(first.GetBusId(), -1);
    EXPECT_TRUE(first.IsShown());
    EXPECT_TRUE(first.IsExpanded());
    EXPECT_FALSE(first.IsBus());
    EXPECT_EQ(first.GetChannel(), -1);
    EXPECT_EQ(first.GetDataChannel(), -1);
    EXPECT_EQ(first.GetColor(), 0x008000u);
    EXPECT_EQ(first.GetStatStartBar(), 3);
    EXPECT_EQ(first.GetStatEndBar(), 4);
    EXPECT_EQ(first.GetRecordVersion(), 30000u);
    EXPECT_EQ(first.GetPenWidth(), 1);
    EXPECT_EQ(first.GetMark(), 1);
    EXPECT_EQ(first.m_bContrast, 1);

    CViewItem::SetLastId(40);
    CViewItem next("x");
    EXPECT_EQ(next.GetId(), 41);

    // CreateObject hands back an owning pointer, here to a row built without a name argument,
    // hence the placeholder name.
    std::unique_ptr<plat::CObject> made(CViewItem::classRecord.CreateObject());
    EXPECT_STREQ(static_cast<CViewItem*>(made.get())->GetName(), "NONENAME");
    EXPECT_STREQ(CViewItem::classRecord.m_lpszClassName, "CViewItem");
    EXPECT_EQ(CViewItem::classRecord.m_wSchema, 1);
}

TEST(ViewItem, WritesThe31000RecordByteExact)
{
    CViewItem item("old name that is longer");
    item.SetName("D3"); // stale characters of the longer name must not reach the file
    item.SetId(7);
    item.SetBusId(5);
    item.SetChannel(3);
    item.SetDataChannel(35);
    item.SetTriggerCondition(CViewItem::TrigFalling);
    item.SetColor(0x00FF8040);
    item.SetStatStartBar(6);
    item.SetStatEndBar(9);
    item.m_bMixedAnalog = 1;
    item.m_bSingleAnalog = 0;
    int dummy = 0;
    // A live handle is set on purpose: the expected bytes hold 0 in the handle's place, so a
    // pointer from this session must never be written.
    item.SetTreeItem(&dummy);
    item.TreeRecord().m_iImage = 3;
    item.TreeRecord().m_iSelectedImage = 3;
    item.TreeRecord().m_mask = 0x23;

    Bytes want;
    // The version word is 31000 although a fresh row reports 30000 in memory: saving uses the
    // current layout, not the row's own version. The falling trigger is stored as 4.
    want.u32(31000).i32(7).i32(5).u8(0).u8(1).u8(1).u8(0).i32(3).i32(4).text("D3", 50).u32(0x00FF8040);
    want.u32(0x23).u32(0).u32(0).u32(0).u32(0).u32(0).u32(3).u32(3).u32(0).u32(0);
    want.u8(1).i32(35).u8(0).i32(6).i32(9);
    // The fixed size is 132 bytes: 8 for version and id, 110 for the common items and 14 for the
    // tail. ASSERT stops here because comparing contents of different lengths would tell little.
    ASSERT_EQ(want.b.size(), CViewItem::kRecordSize);
    EXPECT_EQ(WriteRecord(item), want.b);
}

TEST(ViewItem, RoundTripKeepsWrittenFieldsAndUnwrittenDefaults)
{
    CViewItem item("BUS1");
    item.SetIsBus(1);
    item.SetExpanded(0);
    item.SetShown(0);
    item.SetChannel(-1);
    item.SetDataChannel(-1);
    item.SetStatWarning(1);
    item.SetPenWidth(3);
    item.SetMark(0);
    item.SetInNavigator(1);
    item.m_bContrast = 0;
    item.m_bSingleAnalog = 1;

    // Fields outside the record come back with constructor defaults, not the values set above; pen
    // width 3, for example, returns as 1. Adding one of them to the record would change the layout
    // and need a new version step.
    auto back = ReadRecord(WriteRecord(item));
    EXPECT_EQ(back->GetId(), item.GetId());
    EXPECT_TRUE(back->IsBus());
    EXPECT_FALSE(back->IsShown());
    EXPECT_FALSE(back->IsExpanded());
    EXPECT_STREQ(back->GetName(), "BUS1");
    EXPECT_EQ(back->m_bSingleAnalog, 1);
    EXPECT_EQ(back->GetRecordVersion(), 31000u);
    EXPECT_EQ(back->GetStatWarning(), 0);
    EXPECT_EQ(back->GetPenWidth(), 1);
    EXPECT_EQ(back->GetMark(), 1);
    EXPECT_FALSE(back->IsInNavigator());
    EXPECT_EQ(back->m_bContrast, 1);
}

// One case per layout of the read ladder.
struct LadderCase {
    uint32_t first;          // first word of the record
    // One byte in the tail, present from 30000 on; without it the flag reads as 0.
    bool hasSingleAnalog;
    // Two 32-bit values, present from 31000 on; without them the defaults 3 and 4 remain.
    bool hasStatBars;
    uint32_t wantVersion;
};

TEST(ViewItem, ReadLadderTakesTheLayoutOfTheFirstWord)
{
    // The values sit on both sides of each threshold, such as 30999 and 31000, so an off-by-one
    // comparison is caught. 31100 shows that a higher version is read with the 31000 layout and
    // keeps its own number.
    const LadderCase cases[] = {
        {31000, true, true, 31000},
        {31100, true, true, 31100},
        {30999, true, false, 30999},
        {30500, true, false, 30500},
        {30000, true, false, 30000},
        {29999, false, false, 29999},
        {20000, false, false, 20000},
    };
    for (const LadderCase& c : cases) {
        SCOPED_TRACE(c.first);
        Bytes f;
        f.u32(c.first).i32(12);
        AppendCommon(f, 4, 0, 1, 0, 9, CViewItem::TrigRising, "C1", 0x0000FF);
        f.u8(1).i32(73);
        if (c.hasSingleAnalog)
            f.u8(1);
        if (c.hasStatBars)
            f.i32(7).i32(8);
        // Choosing the wrong layout shows up in the count: reading a 29999 record as 30000 would
        // swallow one of these bytes and leave 3 instead of 4.
        f.u32(0x99999999); // the next record's bytes must stay unread
        uint64_t left = 0;
        auto item = ReadRecord(f.b, &left);
        EXPECT_EQ(left, 4u);
        EXPECT_EQ(item->GetRecordVersion(), c.wantVersion);
        EXPECT_EQ(item->GetId(), 12);
        EXPECT_EQ(item->GetBusId(), 4);
        EXPECT_FALSE(item->IsExpanded());
        EXPECT_EQ(item->GetReserved(), 0x5A);
        EXPECT_EQ(item->GetChannel(), 9);
        EXPECT_EQ(item->GetDataChannel(), 73);
        EXPECT_EQ(item->GetTriggerCondition(), CViewItem::TrigRising);
        EXPECT_STREQ(item->GetName(), "C1");
        EXPECT_EQ(item->GetColor(), 0x0000FFu);
        EXPECT_EQ(item->m_bMixedAnalog, 1);
        EXPECT_EQ(item->m_bSingleAnalog, c.hasSingleAnalog ? 1 : 0);
        EXPECT_EQ(item->GetStatStartBar(), c.hasStatBars ? 7 : 3);
        EXPECT_EQ(item->GetStatEndBar(), c.hasStatBars ? 8 : 4);
        EXPECT_EQ(item->GetTreeItem(), nullptr); // the file's stale handle is ignored
        EXPECT_EQ(item->TreeRecord().m_iImage, 3);
    }
}

TEST(ViewItem, VersionlessRecordStartsWithTheRowId)
{
    Bytes f;
    // 19999 is the largest first word taken as a row id, since 20000 is already a version. No
    // separate id follows, and the record ends after the tree block.
    f.u32(19999);
    AppendCommon(f, -1, 0, 1, 1, 6, 0, "E6", 0x00FF00);
    f.u32(0x11111111);
    uint64_t left = 0;
    auto item = ReadRecord(f.b, &left);
    EXPECT_EQ(left, 4u);
    EXPECT_EQ(item->GetId(), 19999);
    EXPECT_EQ(item->GetRecordVersion(), 30000u);
    EXPECT_EQ(item->GetChannel(), 6);
    // With no data channel stored, the row takes its unit channel, 6, for both.
    EXPECT_EQ(item->GetDataChannel(), 6);
    EXPECT_EQ(item->m_bMixedAnalog, 0);
    EXPECT_EQ(item->m_bSingleAnalog, 0);
    EXPECT_STREQ(item->GetName(), "E6");
}

TEST(ViewItem, NameWithoutTerminatorIsCutAndPaddingIsCleaned)
{
    Bytes f;
    f.u32(31000).i32(1);
    // Fifty letters fill the whole field, leaving no zero byte; the reader must keep 49 so that
    // the name still ends inside its buffer.
    AppendCommon(f, -1, 0, 1, 1, 0, 0, std::string(50, 'N'), 0);
    f.u8(0).i32(0).u8(0).i32(3).i32(4);
    auto item = ReadRecord(f.b);
    EXPECT_EQ(std::string(item->GetName()), std::string(49, 'N'));

    // Bytes behind the terminator in the file are not carried into a later save.
    Bytes g;
    g.u32(31000).i32(1);
    std::string field = "AB";
    // The zero is pushed separately because a literal with an embedded zero would end there when
    // converted to a string.
    field.push_back('\0');
    field += "garbage";
    AppendCommon(g, -1, 0, 1, 1, 0, 0, field, 0);
    g.u8(0).i32(0).u8(0).i32(3).i32(4);
    auto back = WriteRecord(*ReadRecord(g.b));
    // The name starts at byte 24, after four 32-bit values, four single bytes and one more 32-bit
    // value less the version already counted among them, and runs for 50 bytes.
    const std::vector<uint8_t> name(back.begin() + 24, back.begin() + 74);
    std::vector<uint8_t> want(50, 0);
    want[0] = 'A';
    want[1] = 'B';
    EXPECT_EQ(name, want);
}

TEST(ViewItem, BadRecordsFailTheRead)
{
    // cut is the number of bytes removed from the end of an otherwise complete record; 0 leaves it
    // whole, so that only the channel value can cause the failure.
    struct Bad { const char* what; int32_t channel; int32_t dataChannel; size_t cut; };
    const Bad cases[] = {
        {"data channel above 127", 1, 128, 0},
        {"data channel below -1", 1, -2, 0},
        {"unit channel above 31", 32, 5, 0},
        {"record cut inside the tree block", 1, 1, 60},
        {"record cut before the statistics bars", 1, 1, 5},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes f;
        f.u32(31000).i32(1);
        AppendCommon(f, -1, 0, 1, 1, c.channel, 0, "X", 0);
        f.u8(0).i32(c.dataChannel).u8(0).i32(3).i32(4);
        f.b.resize(f.b.size() - c.cut);
        EXPECT_THROW(ReadRecord(f.b), plat::CArchiveException);
    }
}

TEST(ViewItem, FramedRowsReadThroughTheClassRegistry)
{
    // new class tag, schema 1, name; then a second row as "known class" (0x8000 | 1)
    Bytes f;
    f.u16(0xFFFF).u16(1).u16(9).raw("CViewItem");
    f.u32(31000).i32(3);
    AppendCommon(f, -1, 0, 1, 1, 2, 0, "A2", 0);
    f.u8(0).i32(2).u8(0).i32(3).i32(4);
    // This tag refers back to the class introduced by the first row, so the two rows can only be
    // read in this order from one archive.
    f.u16(0x8001);
    f.u32(31000).i32(4);
    AppendCommon(f, -1, 0, 1, 1, 3, 0, "A3", 0);
    f.u8(0).i32(3).u8(0).i32(3).i32(4);

    plat::CMemFile file(f.b);
    plat::CArchive ar(&file, plat::CArchive::load);
    auto a = ar.ReadObject(&CViewItem::classRecord);
    auto b = ar.ReadObject(&CViewItem::classRecord);
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(static_cast<CViewItem*>(a.get())->GetName(), "A2");
    EXPECT_EQ(static_cast<CViewItem*>(b.get())->GetId(), 4);
    // Nothing may remain, which proves that both the class tags and the row bodies were consumed
    // exactly.
    EXPECT_EQ(ar.Remaining(), 0u);
}
