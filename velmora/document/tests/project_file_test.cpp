// The project file: round trip and determinism of a capture, the header and
// object framing, every older version of the ladder from hand-built files,
// the pre-open checks, the preview, a zlib stream of another producer, and
// damaged files.
#include "project_file_test_util.h"
#include "file_size_limit.h"
#include "kept_file.h"
#include "ordinary_user.h"
#include "platform/safe_file.h"

#include "capture_host.h"
#include "handshake_wave_view.h"
#include "host_stubs.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>

#include <cstring>
#include <sys/stat.h>

PLAT_IMPLEMENT_SERIAL(CBusDataItem, 1)

namespace {

using namespace project_test;

std::vector<uint8_t> Zlib(const std::vector<uint8_t>& raw)
{
    uLongf n = compressBound(raw.size());
    std::vector<uint8_t> out(n);
    compress(out.data(), &n, raw.data(), raw.size());
    out.resize(n);
    return out;
}

class ProjectFileTest : public ProjectFixture {
protected:
    // A captured document: default rows and bars, a bus row with its bus, samples with a pattern.
    void MakeCapture(CVelmoraDoc& doc)
    {
        doc.InitDocument();
        doc.SetHeaderFileName("Proj");
        doc.SetHeaderAuthor("Me");
        doc.SetHeaderTitle("A title");
        doc.SetHeaderMemo("line 1\nline 2");
        doc.SetHeaderTime("10:20:30");
        doc.SetHeaderDate("12/31/24");
        auto group = std::make_unique<CViewItem>("BUS1");
        group->SetIsBus(1);
        CViewItem* groupRow = group.get();
        doc.AppendViewItem(std::move(group));
        auto bus = std::make_unique<CBusDataItem>();
        bus->m_nRowId = groupRow->GetId();
        bus->m_strModule = "uartv10000";
        bus->m_settings = {1, 2, 3, 4};
        doc.InsertBusInRowOrder(groupRow, std::move(bus));
        doc.GetBars().GetBar(1)->m_nCommandId = 61654 + 1;
        uint8_t* s = doc.GetSampleBuffer();
        for (uint32_t i = 0; i < doc.GetAllocatedSize(); ++i)
            s[i] = static_cast<uint8_t>((i / 4) * 13 % 7 == 0 ? 0xFF : i % 3);
        doc.GetParam().SetTriggerPercent(30);
        doc.GetParam().SetPortVoltage(3, 3.3);
        doc.GetParam().SetPortThresholdCode(3, 33);
        CDsoHostState& dso = doc.m_project.m_dso;
        dso.m_nRecordLength = 2;
        dso.m_nLevelCount = 3;
        for (auto& ch : dso.m_channels) {
            ch.BuildGridLabels(3);
            ch.AllocSamples(2);
            ch.m_samplesA = {5, 6};
        }
        dso.m_nDuration = -123456789012LL;
        doc.m_project.m_protocolTrigger[7] = 0x5A;
        doc.m_invert[100] = 1;
        doc.SetSettingsChanged(true);
    }
    bool Save(CVelmoraDoc& doc, const std::string& name) { return doc.OnSaveDocument(PathOf(name)); }
};

TEST_F(ProjectFileTest, RoundTripKeepsTheCaptureAndWritesTheSameBytes)
{
    CVelmoraDoc a;
    MakeCapture(a);
    ASSERT_TRUE(Save(a, "a.qvs"));
    CVelmoraDoc b;
    ASSERT_TRUE(b.OnOpenDocument(PathOf("a.qvs"))) << (m_boxes.empty() ? "" : m_boxes[0]);
    EXPECT_TRUE(m_boxes.empty());

    ASSERT_EQ(b.GetViewItemCount(), a.GetViewItemCount());
    for (int i = 0; i < a.GetViewItemCount(); ++i) {
        EXPECT_STREQ(b.GetViewItem(i)->GetName(), a.GetViewItem(i)->GetName());
        EXPECT_EQ(b.GetViewItem(i)->GetId(), a.GetViewItem(i)->GetId());
        EXPECT_EQ(b.GetViewItem(i)->GetChannel(), a.GetViewItem(i)->GetChannel());
    }
    ASSERT_EQ(b.GetBars().GetBarCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(b.GetBars().GetBarName(i), a.GetBars().GetBarName(i));
        EXPECT_DOUBLE_EQ(b.GetBars().GetBarPosition(i), a.GetBars().GetBarPosition(i));
    }
    EXPECT_EQ(b.GetBars().GetBar(1)->m_nCommandId, 61655u);
    ASSERT_EQ(m_projectHost.accelerators.size(), 1u);
    EXPECT_EQ(m_projectHost.accelerators[0].second, "A");
    ASSERT_EQ(b.GetBusCount(), 1);
    auto* bus = dynamic_cast<CBusDataItem*>(b.GetBusAt(0));
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->m_strModule, "uartv10000");
    EXPECT_EQ(bus->m_settings, (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(bus->m_pRow, b.FindViewItemById(bus->GetId())); // bound to its row after the load
    EXPECT_EQ(m_projectHost.boundBuses, std::vector<int>{0});
    EXPECT_EQ(b.GetParam().GetTriggerPercent(), 30);
    EXPECT_EQ(b.GetParam().GetPortThresholdCode(3), 33);
    ASSERT_EQ(b.GetBufferSize(), a.GetBufferSize());
    EXPECT_EQ(0, std::memcmp(b.GetSampleBuffer(), a.GetSampleBuffer(), a.GetBufferSize()));
    EXPECT_EQ(b.m_project.m_dso.m_nDuration, -123456789012LL);
    EXPECT_EQ(b.m_project.m_dso.m_channels[3].m_samplesA, (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(b.m_project.m_protocolTrigger[7], 0x5A);
    EXPECT_EQ(b.m_invert[100], 1);
    EXPECT_STREQ(b.GetHeaderMemo(), "line 1\nline 2");
    EXPECT_EQ(b.GetPathName(), PathOf("a.qvs"));

    // deterministic: the loaded document writes the very same bytes
    ASSERT_TRUE(Save(b, "b.qvs"));
    EXPECT_EQ(ReadFile(PathOf("b.qvs")), ReadFile(PathOf("a.qvs")));

    // the transition lists decoded from the loaded samples are those of the original
    velmora_test::CaptureHostStub captureHost;
    ICaptureHost* previous = SetCaptureHost(&captureHost);
    velmora_test::HandshakeWaveView va(a), vb(b);
    a.AddView(&va);
    b.AddView(&vb);
    ASSERT_TRUE(a.DecodeSamples(a.GetRunBlock()));
    ASSERT_TRUE(b.DecodeSamples(b.GetRunBlock()));
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(*b.GetTransitionList(c), *a.GetTransitionList(c)) << c;
    a.RemoveView(&va);
    b.RemoveView(&vb);
    SetCaptureHost(previous);

}

TEST_F(ProjectFileTest, HeaderOffsetsAndObjectFraming)
{
    CVelmoraDoc doc;
    doc.InitDocument();
    doc.ClearViewItems();
    for (const char* name : {"R1", "R2", "R3"})
        doc.AppendViewItem(std::make_unique<CViewItem>(name));
    auto group = std::make_unique<CViewItem>("BUS");
    group->SetIsBus(1);
    CViewItem* g = group.get();
    doc.AppendViewItem(std::move(group));
    auto bus = std::make_unique<CBusDataItem>();
    bus->m_nRowId = g->GetId();
    doc.InsertBusInRowOrder(g, std::move(bus));
    doc.SetHeaderFileName("Proj");
    doc.SetHeaderAuthor("Auth");
    doc.SetHeaderTitle("Title");
    doc.SetHeaderMemo("Memo");
    doc.SetCurrentRow(2);
    ASSERT_TRUE(Save(doc, "h.qvs"));
    const std::vector<uint8_t> f = ReadFile(PathOf("h.qvs"));
    auto u32 = [&f](size_t at) { return uint32_t(f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24); };
    auto text = [&f](size_t at) { return std::string(reinterpret_cast<const char*>(&f[at])); };
    EXPECT_EQ(u32(0), 31100u);
    EXPECT_EQ(u32(4), kKnownModelId);
    EXPECT_EQ(text(28), "Proj");
    EXPECT_EQ(text(48), "Auth");
    EXPECT_EQ(text(68), "Title");
    EXPECT_EQ(text(118), "Memo");
    EXPECT_EQ(f[118 + 5], 0); // zeros behind the terminator
    EXPECT_EQ(u32(272), 0u);
    EXPECT_EQ(u32(276), 16u);
    EXPECT_EQ(u32(280), 2u);

    // 4 rows: class 1, objects 2..5; bars: class 6, objects 7..11; the bus: class 12
    auto find = [&f](const std::string& s) {
        return std::search(f.begin(), f.end(), s.begin(), s.end()) - f.begin();
    };
    const size_t viewItem = static_cast<size_t>(find("CViewItem"));
    ASSERT_LT(viewItem, f.size());
    EXPECT_EQ(u32(viewItem - 8), 0xFFFF0004u); // COUNT 4, then 0xFFFF
    EXPECT_EQ(f[viewItem - 4], 1);                                  // schema 1
    EXPECT_EQ(f[viewItem - 2], 9);                                  // name length
    EXPECT_EQ(f[viewItem + 9 + CViewItem::kRecordSize], 0x01);      // second row: 0x8001
    EXPECT_EQ(f[viewItem + 9 + CViewItem::kRecordSize + 1], 0x80);
    const size_t barItem = static_cast<size_t>(find("CBarItem"));
    const size_t barRecord = 40 + 1; // the fixed bar "T": 40 bytes and one name character
    EXPECT_EQ(f[barItem + 8 + barRecord], 0x06);
    EXPECT_EQ(f[barItem + 8 + barRecord + 1], 0x80);
    const size_t busItem = static_cast<size_t>(find("CBusDataItem"));
    EXPECT_LT(busItem, f.size());
    // the id list of five bars with no shortcut ends the file
    const std::vector<uint8_t> ids(f.end() - 22, f.end());
    EXPECT_EQ(ids, (std::vector<uint8_t>{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// One row of the ladder: how the test file is built and what it holds.
struct LadderCase {
    int32_t version;
    size_t paramBytes;
    int lastItem;   // 0 for the 20200..20500 blocks
    bool compressed;
    bool oldDso;
    bool buses;
    bool compressionType1 = false;
};

// The row list and the SPI record (the end of the parameter block) of a file,
// when a test gives its own; otherwise an empty row list and a zero record.
struct RowsAndSpi {
    std::vector<uint8_t> rows;
    std::vector<uint8_t> spi;
};
constexpr size_t kNullSpiRecordBytes = 376; // the SPI record with six null references

std::vector<uint8_t> BuildLadderFile(const LadderCase& c, const std::vector<uint8_t>& raw, uint32_t samples,
                                     const RowsAndSpi* own = nullptr)
{
    FileBuilder f;
    auto rowsThenParams = [&](bool rowsFirst) {
        if (rowsFirst)
            own ? f.Bytes(own->rows) : f.EmptyList();
        if (own)
            f.Params(c.paramBytes - kNullSpiRecordBytes, c.compressionType1).Bytes(own->spi);
        else
            f.Params(c.paramBytes, c.compressionType1);
        if (!rowsFirst)
            own ? f.Bytes(own->rows) : f.EmptyList();
    };
    f.Header(c.version);
    const uint32_t r = static_cast<uint32_t>(samples / 8 * 32);
    if (c.lastItem == 0) {
        rowsThenParams(true);
        f.OneBar();
        f.b.f64(1e6).u32(samples).u32(samples).i32(77).f64(1e-6).i32(16).u8(1).i32(0).u8(0).i32(1);
        f.b.u8(1).u8(0).u8(0).u8(0).i32(2).u32(0).u32(0).u32(0).u32(0).u8(0).u8(1);
        f.b.i32(11).u8(1).i32(0).i32(1).u8(0).i32(12).u8(0).i32(0);
        if (c.version > 20201)
            f.b.i32(13).i32(1).i32(0).i32(0);
        f.b.u8(0).u32(r);
        f.Bytes(raw).Ids(61700);
        return f.b.b;
    }
    f.Items1to8(samples, r);
    if (c.compressed) {
        const auto z = Zlib(raw);
        f.b.u32(static_cast<uint32_t>(z.size()));
        f.Bytes(z);
    } else {
        f.Bytes(raw);
    }
    f.Items10to28();
    if (c.lastItem >= 29) f.b.u8(0);
    if (c.lastItem >= 30) f.b.u8(1);
    if (c.lastItem >= 31) f.b.u8(0);
    if (c.lastItem >= 33) {
        for (int i = 0; i < 32; ++i)
            f.b.u8(static_cast<uint8_t>(i));
        f.b.u8(1);
    }
    if (c.lastItem >= 34)
        for (int i = 0; i < 128; ++i)
            f.b.u8(i == 5 ? 1 : 0);
    if (c.lastItem >= 36) f.b.u8(1).i32(7);
    if (c.lastItem >= 37) {
        f.b.i32(1).u32(2);
        if (c.oldDso)
            f.b.i32(-5).i32(9).f64(0.5).f64(2000000.7);
        else
            f.b.u32(static_cast<uint32_t>(-5)).u32(0xFFFFFFFF).u32(9).u32(0).f64(0.5).i32(2000000);
        f.b.i32(3).u32(3).i32(0);
        for (int ch = 0; ch < 4; ++ch) {
            f.b.i32(2).i32(1000).i32(1).i32(1).u8(7).chars("DSO_CH" + std::to_string(ch + 1));
            f.b.u32(0xFF).i32(1).i32(80).i32(0).i32(0);
            f.b.i32(100).i32(0).i32(-100);
            f.b.u32(1).u32(2).u32(3).u32(4);
        }
    }
    rowsThenParams(false);
    f.OneBar(0xFFFF);
    if (c.buses)
        f.EmptyList();
    f.Ids(61700);
    return f.b.b;
}

TEST_F(ProjectFileTest, EveryVersionOfTheLadderLoads)
{
    const uint32_t samples = 1024;
    std::vector<uint8_t> raw(samples / 8 * 32);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<uint8_t>(i * 7 + 1);
    // bit planes of 16 channels: channel 9 high at sample 0 only
    std::vector<uint8_t> planes(16 * samples / 8, 0);
    planes[9 * samples / 8] = 0x01;

    const std::vector<LadderCase> cases = {
        {20200, 569, 0, false, false, false},       {20201, 569, 0, false, false, false},
        {20250, 1057, 0, false, false, false},      {20300, 1057, 0, false, false, false, true},
        {20400, 1057, 0, false, false, false},      {20500, 1061, 0, false, false, false},
        {30000, 1061, 28, false, false, false},     {30001, 1069, 28, false, false, false},
        {30101, 327, 29, false, false, true},       {30200, 400, 29, false, false, true},
        {30201, 400, 30, false, false, true},       {30303, 400, 31, false, false, true},
        {30304, 400, 33, false, false, true},       {30305, 427, 33, false, false, true},
        {30306, 947, 34, false, false, true},       {30400, 445, 33, false, false, true},
        {30500, 445, 33, false, false, true},       {30600, 947, 36, false, false, true},
        {30700, 947, 36, false, false, true},       {30800, 965, 36, false, false, true},
        {31000, 2120, 36, true, false, true},       {31001, 2120, 37, true, true, true},
        {31100, 2120, 37, true, false, true},
    };
    for (const LadderCase& c : cases) {
        SCOPED_TRACE(c.version);
        m_boxes.clear();
        m_projectHost.specialRebuilds = 0;
        m_projectHost.accelerators.clear();
        const bool planar = c.lastItem == 0 && !c.compressionType1;
        const std::string path = PathOf("v" + std::to_string(c.version) + ".qvs");
        WriteFile(path, BuildLadderFile(c, planar ? planes : raw, samples));
        CVelmoraDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path)) << (m_boxes.empty() ? "" : m_boxes[0]);
        EXPECT_EQ(doc.GetFileVersion(), c.version);
        EXPECT_STREQ(doc.GetHeaderFileName(), "Proj");
        EXPECT_EQ(doc.GetCurrentRow(), 2);
        EXPECT_DOUBLE_EQ(doc.GetSamplingFrequency(), 1e6);
        EXPECT_EQ(doc.GetRecordLength(), samples);
        EXPECT_EQ(doc.m_project.m_nIicBusId, 11);
        EXPECT_EQ(doc.GetRunBlock().m_nRunMode.load(), 1);
        EXPECT_EQ(doc.GetParam().GetTriggerPercent(), 33);
        EXPECT_EQ(doc.GetParam().GetPortThresholdCode(3), 33); // from port D's 3.3 V
        EXPECT_EQ(doc.GetBars().GetBarName(0), "Q");
        EXPECT_EQ(doc.GetBars().GetBar(0)->m_nCommandId, 61700u);
        ASSERT_EQ(m_projectHost.accelerators.size(), 1u);
        EXPECT_EQ(doc.GetBars().GetBarCount(), c.version == 20200 ? 3 : 1); // 20200 gets Ds and Dp
        EXPECT_EQ(m_projectHost.specialRebuilds, c.buses ? 0 : 1);
        EXPECT_TRUE(doc.TakePendingReplay()); // has-wave-data was set: the replay waits for the windows
        EXPECT_FALSE(doc.TakePendingReplay());
        EXPECT_TRUE(doc.IsReplay());
        if (planar) {
            EXPECT_EQ(doc.GetSampleBuffer()[1], 0x02);
            EXPECT_EQ(doc.GetSampleBuffer()[5], 0x00);
        } else {
            EXPECT_EQ(0, std::memcmp(doc.GetSampleBuffer(), raw.data(), raw.size()));
        }
        if (c.lastItem >= 29 || c.lastItem == 0) {
            EXPECT_EQ(doc.m_project.m_bDecodeRange, c.lastItem == 0 ? 1 : 0);
        }
        EXPECT_EQ(doc.m_bAnalyticRange, c.lastItem >= 30);
        EXPECT_EQ(doc.m_project.m_protocolTrigger[31], c.lastItem >= 33 ? 31 : 0);
        EXPECT_EQ(doc.m_invert[5], c.lastItem >= 34 ? 1 : 0);
        EXPECT_EQ(doc.m_project.m_nBusWidthFilterWidth, c.lastItem >= 36 ? 7 : 1);
        const CDsoHostState& dso = doc.m_project.m_dso;
        if (c.lastItem >= 37) {
            EXPECT_EQ(dso.m_nRecordLength, 2u);
            EXPECT_EQ(dso.m_nDuration, -5);
            EXPECT_EQ(dso.m_nTriggerIndex, c.oldDso ? 9 : 0xFFFFFFFF00000000LL + 9 - 0xFFFFFFFF00000000LL);
            EXPECT_EQ(dso.m_nAnalyzerFrequency, 2000000);
            EXPECT_EQ(dso.m_channels[3].m_gridLabels, (std::vector<int32_t>{100, 0, -100}));
            EXPECT_EQ(dso.m_channels[3].m_samplesB, (std::vector<uint32_t>{2, 4}));
        } else {
            EXPECT_EQ(dso.m_nRecordLength, CDsoHostState::kDefaultRecordLength);
        }
    }
}

// The record of one row as the row list holds it (its own record form).
std::vector<uint8_t> RowRecord(const char* name, int channel)
{
    CViewItem row(name);
    row.SetChannel(channel);
    row.SetDataChannel(channel);
    plat::CMemFile file;
    plat::CArchive ar(&file, plat::CArchive::store);
    row.Serialize(ar);
    return file.Data();
}

// The SPI record of the parameter block with the given framing for its six
// references, in file order: SCK row, SS row, MISO row, MISO reserved, MOSI row, MOSI reserved.
std::vector<uint8_t> SpiRecord(const std::vector<std::vector<uint8_t>>& refs)
{
    LeBytes b;
    auto ref = [&](size_t i) { b.b.insert(b.b.end(), refs[i].begin(), refs[i].end()); };
    b.i32(0).u16(1).u16(0).field("SCK", 50).field("SS", 50).field("MOSI BUS", 50).field("MISO BUS", 50);
    b.i32(0);
    ref(0);
    b.i32(1).i32(1).i32(0);
    ref(1);
    b.f64(5e-09).i32(1);
    b.i32(1).u32(0x0032C832).field("MISO", 50).u16(8).u16(3).u16(0);
    ref(2);
    ref(3);
    b.i32(1).u32(0x0032C832).field("MOSI", 50).u16(8).u16(2).u16(0);
    ref(4);
    ref(5);
    return b.b;
}

std::vector<uint8_t> Tag(std::initializer_list<uint8_t> bytes) { return bytes; }
std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The SPI record of versions 20300..30001 names its rows by reference: back
// references to rows of the list read before it (20300..20500), or new row
// objects that the row list after it refers back to (30000, 30001).
TEST_F(ProjectFileTest, SpiRowReferencesBindToTheLoadedRows)
{
    const uint32_t samples = 1024;
    const std::vector<uint8_t> planes(16 * samples / 8, 0);
    const std::vector<uint8_t> raw(samples / 8 * 32, 0);
    const auto newRowClass = Cat(Tag({0xFF, 0xFF, 1, 0, 9, 0}), {'C', 'V', 'i', 'e', 'w', 'I', 't', 'e', 'm'});
    const auto none = Tag({0, 0});

    // Rows first: class 1, rows SCK0 (object 2), CS1 (3) and MISO3 (4); the record refers back.
    RowsAndSpi rowsFirst;
    rowsFirst.rows = Cat(Cat(Cat(Cat(Tag({3, 0}), newRowClass), RowRecord("SCK0", 0)),
                             Cat(Tag({0x01, 0x80}), RowRecord("CS1", 1))),
                         Cat(Tag({0x01, 0x80}), RowRecord("MISO3", 3)));
    rowsFirst.spi = SpiRecord({Tag({2, 0}), Tag({3, 0}), Tag({4, 0}), none,
                               Tag({0xFF, 0x7F, 2, 0, 0, 0}) /* SCK0 again, long form */, none});

    // Record first: its SCK row is a new object (class 1, object 2); the list refers back
    // to it and adds CS1 (object 3); the SS reference refers back to the SCK row too.
    RowsAndSpi recordFirst;
    recordFirst.spi = SpiRecord({Cat(newRowClass, RowRecord("SCK0", 0)), Tag({2, 0}), none, none, none, none});
    recordFirst.rows = Cat(Cat(Tag({2, 0}), Tag({2, 0})), Cat(Tag({0x01, 0x80}), RowRecord("CS1", 1)));

    struct Case {
        LadderCase ladder;
        const RowsAndSpi* file;
        std::vector<std::string> rowNames;
        int sck, ss, miso, mosi; // row index each reference names, -1 for none
    };
    const Case cases[] = {
        {{20300, 1057, 0, false, false, false}, &rowsFirst, {"SCK0", "CS1", "MISO3"}, 0, 1, 2, 0},
        {{20500, 1061, 0, false, false, false}, &rowsFirst, {"SCK0", "CS1", "MISO3"}, 0, 1, 2, 0},
        {{30000, 1061, 28, false, false, false}, &recordFirst, {"SCK0", "CS1"}, 0, 0, -1, -1},
        {{30001, 1069, 28, false, false, false}, &recordFirst, {"SCK0", "CS1"}, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ladder.version);
        m_boxes.clear();
        const std::string path = PathOf("spi" + std::to_string(c.ladder.version) + ".qvs");
        WriteFile(path, BuildLadderFile(c.ladder, c.ladder.lastItem == 0 ? planes : raw, samples, c.file));
        CVelmoraDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path)) << (m_boxes.empty() ? "" : m_boxes[0]);
        ASSERT_EQ(doc.GetViewItemCount(), static_cast<int>(c.rowNames.size()));
        for (size_t i = 0; i < c.rowNames.size(); ++i) {
            EXPECT_STREQ(doc.GetViewItem(static_cast<int>(i))->GetName(), c.rowNames[i].c_str());
        }
        const CSpiParameter& spi = doc.GetParam().GetSpiParameter();
        auto rowAt = [&doc](int i) -> const plat::CObject* { return i < 0 ? nullptr : doc.GetViewItem(i); };
        EXPECT_EQ(spi.m_pSckRow, rowAt(c.sck));
        EXPECT_EQ(spi.m_pSsRow, rowAt(c.ss));
        EXPECT_EQ(spi.m_Miso.m_pRow, rowAt(c.miso));
        EXPECT_EQ(spi.m_Mosi.m_pRow, rowAt(c.mosi));
        EXPECT_EQ(spi.m_Miso.m_strName, "MISO");

        // a removed row takes its references with it
        const plat::CObject* sckRow = doc.GetViewItem(0);
        std::unique_ptr<CViewItem> gone = doc.RemoveViewItem(0);
        ASSERT_EQ(gone.get(), sckRow);
        EXPECT_EQ(spi.m_pSckRow, nullptr);
        EXPECT_EQ(spi.m_Mosi.m_pRow, nullptr);
    }

    // A record object that no row claims is dropped; a reference to an object not
    // yet read, or a row list that names one object twice, fails the load cleanly.
    RowsAndSpi unclaimed;
    unclaimed.spi = SpiRecord({Cat(newRowClass, RowRecord("LOST", 0)), none, none, none, none, none});
    unclaimed.rows = Cat(Tag({1, 0}), Cat(Tag({0x01, 0x80}), RowRecord("CS1", 1)));
    RowsAndSpi forward;
    forward.rows = Cat(Cat(Tag({1, 0}), newRowClass), RowRecord("SCK0", 0));
    forward.spi = SpiRecord({Tag({5, 0}), none, none, none, none, none});
    RowsAndSpi twice;
    twice.spi = SpiRecord({Cat(newRowClass, RowRecord("SCK0", 0)), none, none, none, none, none});
    twice.rows = Cat(Tag({2, 0}), Cat(Tag({2, 0}), Tag({2, 0})));
    struct Bad {
        const char* what;
        LadderCase ladder;
        const RowsAndSpi* file;
        bool loads;
    };
    const Bad bad[] = {
        {"unclaimed", {30000, 1061, 28, false, false, false}, &unclaimed, true},
        {"forward", {20300, 1057, 0, false, false, false}, &forward, false},
        {"twice", {30000, 1061, 28, false, false, false}, &twice, false},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.what);
        m_boxes.clear();
        const std::string path = PathOf(std::string(c.what) + ".qvs");
        WriteFile(path, BuildLadderFile(c.ladder, c.ladder.lastItem == 0 ? planes : raw, samples, c.file));
        CVelmoraDoc doc;
        EXPECT_EQ(doc.OnOpenDocument(path), c.loads);
        const CSpiParameter& spi = doc.GetParam().GetSpiParameter();
        EXPECT_EQ(spi.m_pSckRow, nullptr); // never a row the document does not hold
        if (c.loads) {
            ASSERT_EQ(doc.GetViewItemCount(), 1);
            EXPECT_STREQ(doc.GetViewItem(0)->GetName(), "CS1");
        } else {
            EXPECT_EQ(m_boxes, (std::vector<std::string>{kLoadFailedText}));
        }
    }
}

TEST_F(ProjectFileTest, VersionChecksBeforeTheOpen)
{
    const struct {
        int32_t version;
        const char* text;
    } cases[] = {{20199, kTooOldVersionText}, {103, kTooOldVersionText}, {31101, kTooNewVersionText}};
    for (const auto& c : cases) {
        m_boxes.clear();
        FileBuilder f;
        f.Header(c.version);
        WriteFile(PathOf("old.qvs"), f.b.b);
        CVelmoraDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(PathOf("old.qvs")));
        EXPECT_EQ(m_boxes, std::vector<std::string>{c.text}) << c.version;
    }
    m_boxes.clear();
    CVelmoraDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(PathOf("missing.qvs")));
    EXPECT_TRUE(m_boxes.empty()); // a file that cannot be opened fails without a message
}

// The folder of the test files kept in the tree.
std::string TestDataDir()
{
    const char* env = std::getenv("VELMORA_TEST_DATA");
    return (env ? std::string(env) + "/tests" : std::filesystem::path(__FILE__).parent_path().string()) + "/data";
}

TEST_F(ProjectFileTest, StreamOfAnotherProducerLoads)
{
    const std::vector<uint8_t> z = ReadFile(TestDataDir() + "/samples_level9.zlib");
    ASSERT_GT(z.size(), 2u);
    EXPECT_EQ(z[1], 0xDA); // made at level 9, not by our writer
    const uint32_t samples = 1024;
    FileBuilder f;
    f.Header(31100).Items1to8(samples, 4096);
    f.b.u32(static_cast<uint32_t>(z.size()));
    f.Bytes(z).Items10to28();
    f.b.u8(1).u8(0).u8(1);
    for (int i = 0; i < 33 + 128; ++i)
        f.b.u8(0);
    f.b.u8(0).i32(1);
    CVelmoraDoc defaults;
    const CDsoHostState& dso = defaults.m_project.m_dso;
    f.b.i32(0).u32(0).u32(0).u32(0).u32(0).u32(0).f64(0.8192).i32(1000000000).i32(0).u32(0).i32(0);
    for (int ch = 0; ch < 4; ++ch)
        f.b.i32(2).i32(2000).i32(0).i32(1).u8(0).u32(0).i32(1).i32(80).i32(0).i32(0);
    (void)dso;
    f.Params(2120).EmptyList().EmptyList().EmptyList();
    f.b.u16(0);
    WriteFile(PathOf("py.qvs"), f.b.b);
    CVelmoraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(PathOf("py.qvs"))) << (m_boxes.empty() ? "" : m_boxes[0]);
    ASSERT_EQ(doc.GetBufferSize(), 4096u);
    for (uint32_t i = 0; i < 4096; ++i)
        ASSERT_EQ(doc.GetSampleBuffer()[i], (i * 7) % 251) << i;
}

TEST_F(ProjectFileTest, DamagedFilesFailWithTheMessageAndChangeNothing)
{
    CVelmoraDoc a;
    MakeCapture(a);
    a.m_project.m_dso.m_nRecordLength = 1;
    ASSERT_TRUE(Save(a, "good.qvs"));
    const std::vector<uint8_t> good = ReadFile(PathOf("good.qvs"));
    CVelmoraDoc open;
    ASSERT_TRUE(open.OnOpenDocument(PathOf("good.qvs")));
    ASSERT_TRUE(Save(open, "before.qvs"));

    auto tryLoad = [&](const std::vector<uint8_t>& bytes) {
        m_boxes.clear();
        WriteFile(PathOf("bad.qvs"), bytes);
        CVelmoraDoc doc;
        const bool ok = doc.OnOpenDocument(PathOf("bad.qvs"));
        EXPECT_EQ(ReadFile(PathOf("bad.qvs")), bytes); // the file is never written
        return ok;
    };
    // every position of the header and the document block's start, then every third one
    auto next = [](size_t i) { return i < 400 ? i + 1 : i + 3; };
    // truncations
    for (size_t n = 0; n < good.size(); n = next(n)) {
        ASSERT_FALSE(tryLoad(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)))) << n;
        ASSERT_EQ(m_boxes, std::vector<std::string>{kLoadFailedText}) << n;
    }
    // bytes flipped: a load may pass, a failure always tells
    for (size_t i = 0; i < good.size(); i = next(i)) {
        std::vector<uint8_t> bytes = good;
        bytes[i] ^= 0xFF;
        if (!tryLoad(bytes)) {
            ASSERT_EQ(m_boxes.size(), 1u) << i;
        }
    }
    // trailing garbage
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(tryLoad(longer));
    EXPECT_EQ(m_boxes, std::vector<std::string>{kLoadFailedText});

    // the open document is as it was
    ASSERT_TRUE(Save(open, "after.qvs"));
    EXPECT_EQ(ReadFile(PathOf("after.qvs")), ReadFile(PathOf("before.qvs")));
}

TEST_F(ProjectFileTest, SampleBlockSizesMustAgree)
{
    // R one more or one less than the stream inflates to, a huge R, a huge L, a header text without terminator
    // Also a stream of many pieces (samples that do not compress): it is read and inflated a
    // piece at a time, and its end, and the end of what the file gives it, must still agree.
    const uint32_t samples = 1024;
    const std::vector<uint8_t> small(4096, 0x55);
    std::vector<uint8_t> big(700000);
    uint32_t seed = 12345;
    for (uint8_t& b : big) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    auto build = [&](uint32_t r, int64_t l, bool unterminated, const std::vector<uint8_t>& raw, int extra = 0) {
        FileBuilder f;
        f.Header(31100);
        if (unterminated)
            std::memset(&f.b.b[68], 'x', 50);
        f.Items1to8(samples, r);
        auto z = Zlib(raw);
        z.insert(z.end(), static_cast<size_t>(extra), uint8_t{0});  // bytes after the stream's end
        f.b.u32(l < 0 ? static_cast<uint32_t>(z.size()) : static_cast<uint32_t>(l));
        f.Bytes(z).Items10to28();
        f.b.u8(1).u8(0).u8(1);
        for (int i = 0; i < 33 + 128; ++i)
            f.b.u8(0);
        f.b.u8(0).i32(1);
        f.b.i32(0).u32(0).u32(0).u32(0).u32(0).u32(0).f64(0.8192).i32(1000000000).i32(0).u32(0).i32(0);
        for (int ch = 0; ch < 4; ++ch)
            f.b.i32(2).i32(2000).i32(0).i32(1).u8(0).u32(0).i32(1).i32(80).i32(0).i32(0);
        f.Params(2120).EmptyList().EmptyList().EmptyList();
        f.b.u16(0);
        return f.b.b;
    };
    const uint32_t b = static_cast<uint32_t>(big.size());
    const struct {
        const char* name;
        uint32_t r;
        int64_t l;
        bool unterminated;
        bool ok;
        const std::vector<uint8_t>* raw;
        int extra;
    } cases[] = {
        {"exact", 4096, -1, false, true, &small, 0},
        {"inflates long", 4095, -1, false, false, &small, 0},
        {"inflates short", 4097, -1, false, false, &small, 0},
        {"huge R", 0xFFFFFFF0u, -1, false, false, &small, 0},
        {"huge L", 4096, 0x7FFFFFFF, false, false, &small, 0},
        {"text without terminator", 4096, -1, true, false, &small, 0},
        {"a byte after the stream", 4096, -1, false, false, &small, 1},
        {"many pieces, exact", b, -1, false, true, &big, 0},
        {"many pieces, inflates long", b - 1, -1, false, false, &big, 0},
        {"many pieces, inflates short", b + 1, -1, false, false, &big, 0},
        {"many pieces, a byte after the stream", b, -1, false, false, &big, 1},
        {"many pieces, a piece after the stream", b, -1, false, false, &big, 300000},
    };
    for (const auto& c : cases) {
        m_boxes.clear();
        WriteFile(PathOf("s.qvs"), build(c.r, c.l, c.unterminated, *c.raw, c.extra));
        CVelmoraDoc doc;
        EXPECT_EQ(doc.OnOpenDocument(PathOf("s.qvs")), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(m_boxes, std::vector<std::string>{kLoadFailedText}) << c.name;
        } else {
            ASSERT_EQ(doc.GetBufferSize(), c.r) << c.name;
            EXPECT_TRUE(std::equal(c.raw->begin(), c.raw->end(), doc.GetSampleBuffer())) << c.name;
        }
    }
}

// Puts v over the 8 bytes at offset at (a double of the layout tables).
void PutF64(std::vector<uint8_t>& f, size_t at, double v)
{
    ASSERT_LE(at + 8, f.size());
    std::memcpy(&f[at], &v, 8);
}
void PutI32(std::vector<uint8_t>& f, size_t at, int32_t v)
{
    ASSERT_LE(at + 4, f.size());
    std::memcpy(&f[at], &v, 4);
}
// Offset of the only place that holds the double v.
size_t FindF64(const std::vector<uint8_t>& f, double v)
{
    uint8_t bytes[8];
    std::memcpy(bytes, &v, 8);
    const auto at = std::search(f.begin(), f.end(), std::begin(bytes), std::end(bytes));
    EXPECT_NE(at, f.end());
    EXPECT_EQ(std::search(at + 1, f.end(), std::begin(bytes), std::end(bytes)), f.end());
    return static_cast<size_t>(at - f.begin());
}

TEST_F(ProjectFileTest, HostileNumbersAreRefusedWithTheMessage)
{
    const uint32_t samples = 1024;
    const std::vector<uint8_t> raw(samples / 8 * 32, 0x5A);
    const LadderCase v31100{31100, 2120, 37, true, false, true};
    const LadderCase v31001{31001, 2120, 37, true, true, true};
    const LadderCase v20200{20200, 569, 0, false, false, false, true};
    const LadderCase v20300{20300, 1057, 0, false, false, false, true};
    // offsets from the layout tables: the document block after the 300-byte header; in the
    // oldest files the parameter block after the header and an empty row list
    constexpr size_t kFrequency = 300, kSampleCount = 308;
    constexpr size_t kOldParams = 302, kIicTextBase = kOldParams + 315 + 7 * 4, kUartTextMode = kOldParams + 521,
                     kUartBaud = kOldParams + 521 + 6 * 4;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int32_t intMax = std::numeric_limits<int32_t>::max();
    auto dsoFrequency = [](double v) {
        return [v](std::vector<uint8_t>& f) { PutF64(f, FindF64(f, 2000000.7), v); };
    };
    auto triggerBar = [](double v) {
        return [v](std::vector<uint8_t>& f) { PutF64(f, FindF64(f, 42.5), v); };
    };
    const struct {
        const char* name;
        LadderCase form;
        std::function<void(std::vector<uint8_t>&)> patch;
        bool loads;
    } cases[] = {
        {"as built", v31100, [](std::vector<uint8_t>&) {}, true},
        {"DSO analyser frequency NaN", v31001, dsoFrequency(nan), false},
        {"DSO analyser frequency 1e300", v31001, dsoFrequency(1e300), false},
        {"DSO analyser frequency below int", v31001, dsoFrequency(-3e9), false},
        {"sampling frequency NaN", v31100, [&](auto& f) { PutF64(f, kFrequency, nan); }, false},
        {"sampling frequency 1e300", v31100, [&](auto& f) { PutF64(f, kFrequency, 1e300); }, false},
        {"trigger bar negative", v31100, triggerBar(-1), false},
        {"trigger bar NaN", v31100, triggerBar(nan), false},
        {"trigger bar past int", v31100, triggerBar(3e9), false},
        {"trigger bar at 0", v31100, triggerBar(0), true},
        {"sample count far above the 4 KB stored", v31100, [&](auto& f) { PutI32(f, kSampleCount, int32_t(0xFFFFFBFF)); }, false},
        {"sample count of a half-depth record", v31100, [&](auto& f) { PutI32(f, kSampleCount, samples * 2); }, true},
        {"I2C text base INT_MAX", v20200, [&](auto& f) { PutI32(f, kIicTextBase, intMax); }, false},
        {"UART text mode INT_MAX", v20200, [&](auto& f) { PutI32(f, kUartTextMode, intMax); }, false},
        {"UART baud index INT_MAX", v20300, [&](auto& f) { PutI32(f, kUartBaud, intMax); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.clear();
        std::vector<uint8_t> bytes = BuildLadderFile(c.form, raw, samples);
        c.patch(bytes);
        WriteFile(PathOf("hostile.qvs"), bytes);
        CVelmoraDoc doc;
        EXPECT_EQ(doc.OnOpenDocument(PathOf("hostile.qvs")), c.loads);
        if (c.loads) {
            EXPECT_TRUE(m_boxes.empty());
        } else {
            EXPECT_EQ(m_boxes, std::vector<std::string>{kLoadFailedText});
        }
    }
    // an index past the table is "any other index"
    WriteFile(PathOf("baud.qvs"), [&] {
        std::vector<uint8_t> bytes = BuildLadderFile(v20300, raw, samples);
        PutI32(bytes, kUartBaud, intMax);
        return bytes;
    }());
    CVelmoraDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(PathOf("baud.qvs")));
    EXPECT_EQ(doc.GetParam().GetUartSettings().m_nBaudRate, 9600);
}

// Files the project-file fuzz target found: an analyser frequency far outside int, a
// trigger bar at -42.5 reaching the filter decode of the replay, a sample count that made
// the replay walk four billion samples.
TEST_F(ProjectFileTest, FilesFoundByFuzzingFailWithTheMessage)
{
    for (const char* name : {"dso_analyser_frequency_out_of_int.qvs", "negative_trigger_bar_filter_replay.qvs",
                             "sample_count_far_above_stored.qvs"}) {
        SCOPED_TRACE(name);
        m_boxes.clear();
        CVelmoraDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(TestDataDir() + "/fuzz/" + name));
        EXPECT_EQ(m_boxes, std::vector<std::string>{kLoadFailedText});
    }
}

TEST_F(ProjectFileTest, FailedSaveKeepsTheOldFile)
{
    CVelmoraDoc doc;
    MakeCapture(doc);
    ASSERT_TRUE(Save(doc, "keep.qvs"));
    const std::vector<uint8_t> before = ReadFile(PathOf("keep.qvs"));
    doc.GetParam().SetTriggerPercent(80);
    CBusDataItem::s_failOnStore = true;
    EXPECT_FALSE(Save(doc, "keep.qvs"));
    EXPECT_EQ(m_boxes, std::vector<std::string>{kSaveFailedText});
    EXPECT_EQ(ReadFile(PathOf("keep.qvs")), before);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_dir))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1); // no temporary file is left behind
    EXPECT_EQ(plat::CProfile::Default()->GetString("WARNING", "LASTACTIVEDOC", ""), PathOf("keep.qvs"));
}

// A save over an older project on a disk that takes no more than a few kilobytes (a file size
// limit, as a full disk): the save's message, and the older project stays, the same file with
// the same bytes, with no file of the save's own beside it.
TEST_F(ProjectFileTest, ASaveTheDiskCutsShortKeepsTheOlderProject)
{
    CVelmoraDoc doc;
    MakeCapture(doc);
    ASSERT_TRUE(Save(doc, "keep.qvs"));
    const velmora_test::KeptFile older = velmora_test::KeptFile::Of(PathOf("keep.qvs"));
    ASSERT_GT(older.Bytes().size(), 1024u);
    const std::vector<std::string> before = velmora_test::NamesIn(m_dir);
    doc.GetParam().SetTriggerPercent(80);
    bool saved = true;
    {
        velmora_test::FileSizeLimit limit(1024);
        saved = Save(doc, "keep.qvs");
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(m_boxes, std::vector<std::string>{kSaveFailedText});
    EXPECT_TRUE(older.Unchanged());
    EXPECT_EQ(velmora_test::NamesIn(m_dir), before);
}

TEST_F(ProjectFileTest, SaveKeepsLinksPermissionsAndClearsKilledSaves)
{
    namespace fs = std::filesystem;
    CVelmoraDoc doc;
    MakeCapture(doc);
    ASSERT_TRUE(Save(doc, "real.qvs"));
    fs::permissions(PathOf("real.qvs"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real.qvs", PathOf("link.qvs"));
    fs::create_symlink("link.qvs", PathOf("link2.qvs"));
    fs::create_symlink("later.qvs", PathOf("dangling.qvs"));
    // what a killed save of real.qvs left, the same of another file, and the user's own files
    // whose names only look alike (no writer's mark, another alphabet or length)
    const std::string killed = plat::SafeFileTemporaryPrefix("real.qvs") + "0123abcdef";
    const std::string otherKilled = plat::SafeFileTemporaryPrefix("other.qvs") + "0123abcdef";
    const std::vector<std::string> usersOwn = {".real.qvs.backup", ".real.qvs.notes1",
                                               plat::SafeFileTemporaryPrefix("real.qvs") + "0123ABCDEF",
                                               plat::SafeFileTemporaryPrefix("real.qvs") + "0123abcde"};
    WriteFile(PathOf(killed), {1, 2, 3});
    WriteFile(PathOf(otherKilled), {1, 2, 3});
    for (const std::string& name : usersOwn)
        WriteFile(PathOf(name), {4, 5, 6});

    doc.GetParam().SetTriggerPercent(80);
    ASSERT_TRUE(Save(doc, "link2.qvs"));
    EXPECT_TRUE(fs::is_symlink(PathOf("link.qvs")));
    EXPECT_TRUE(fs::is_symlink(PathOf("link2.qvs")));
    EXPECT_EQ(fs::read_symlink(PathOf("link.qvs")), "real.qvs");
    EXPECT_EQ(fs::status(PathOf("real.qvs")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    CVelmoraDoc back;
    ASSERT_TRUE(back.OnOpenDocument(PathOf("real.qvs")));
    EXPECT_EQ(back.GetParam().GetTriggerPercent(), 80);
    EXPECT_FALSE(fs::exists(PathOf(killed)));
    EXPECT_TRUE(fs::exists(PathOf(otherKilled)));
    for (const std::string& name : usersOwn)
        EXPECT_EQ(ReadFile(PathOf(name)), (std::vector<uint8_t>{4, 5, 6})) << name;

    // a link to a file not made yet: the file is made where it points
    ASSERT_TRUE(Save(doc, "dangling.qvs"));
    EXPECT_TRUE(fs::is_symlink(PathOf("dangling.qvs")));
    EXPECT_TRUE(fs::is_regular_file(PathOf("later.qvs")));

    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir))
        if (!e.is_directory())
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // no temporary file is left
    std::vector<std::string> expected = usersOwn;
    expected.insert(expected.end(), {otherKilled, "dangling.qvs", "later.qvs", "link.qvs", "link2.qvs", "real.qvs"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// A link another user planted at the project's name is replaced by the saved project: the file
// it names stays as it was.
TEST_F(ProjectFileTest, SaveReplacesALinkOfAnotherUser)
{
    namespace fs = std::filesystem;
    if (geteuid() != 0)
        GTEST_SKIP() << "a link of another user needs root to be made";
    WriteFile(PathOf("victim.txt"), {1, 2, 3});
    fs::create_symlink("victim.txt", PathOf("planted.qvs"));
    ASSERT_EQ(lchown(PathOf("planted.qvs").c_str(), 65534, 65534), 0);
    CVelmoraDoc doc;
    MakeCapture(doc);
    ASSERT_TRUE(Save(doc, "planted.qvs"));
    EXPECT_EQ(ReadFile(PathOf("victim.txt")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(PathOf("planted.qvs"))));
    CVelmoraDoc back;
    EXPECT_TRUE(back.OnOpenDocument(PathOf("planted.qvs")));
}

// Saved by an ordinary user: a read-only project is not replaced (the save's message, the
// document still modified, the file as it was); the user's own writable project in a folder that
// takes no new file is saved in place.
TEST_F(ProjectFileTest, SaveRefusesAReadOnlyProjectAndWritesInPlaceInAClosedFolder)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        mode_t fileMode;
        mode_t folderMode;
        bool saved;
    };
    const Case cases[] = {
        {"read-only project", 0444, 0755, false},
        {"read-only project in a closed folder", 0444, 0555, false},
        {"writable project in a closed folder", 0644, 0555, true},
    };
    ASSERT_EQ(chmod(m_dir.c_str(), 0711), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = m_dir / c.name;
        fs::create_directory(folder);
        const std::string path = (folder / "run.qvs").string();
        WriteFile(path, {1, 2, 3});
        ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(folder.string()));
        ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(path));
        ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        struct stat before {};
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        CVelmoraDoc doc;
        MakeCapture(doc);
        doc.SetModifiedFlag(true);
        m_boxes.clear();
        bool saved = false;
        {
            velmora_test::CAsOrdinaryUser user;
            ASSERT_TRUE(user.Ok());
            saved = doc.OnSaveDocument(path);
        }
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(doc.IsModified(), !c.saved);
        EXPECT_EQ(m_boxes, c.saved ? std::vector<std::string>{} : std::vector<std::string>{kSaveFailedText});
        struct stat after {};
        ASSERT_EQ(stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, c.fileMode);
        if (c.saved) {
            CVelmoraDoc back;
            EXPECT_TRUE(back.OnOpenDocument(path));
        } else {
            EXPECT_EQ(ReadFile(path), (std::vector<uint8_t>{1, 2, 3}));
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    }
}

// A replaced file keeps who may read and write it, never its set-user or set-group id bit; a new
// file follows the mask in force at that save.
TEST_F(ProjectFileTest, SaveKeepsPermissionBitsOnlyAndFollowsTheCurrentMask)
{
    namespace fs = std::filesystem;
    CVelmoraDoc doc;
    MakeCapture(doc);
    ASSERT_TRUE(Save(doc, "suid.qvs"));
    ASSERT_EQ(chmod(PathOf("suid.qvs").c_str(), 06755), 0);
    struct stat st {};
    ASSERT_EQ(stat(PathOf("suid.qvs").c_str(), &st), 0);
    ASSERT_EQ(st.st_mode & 07777, 06755u);  // the file system keeps the bits the save must drop
    doc.GetParam().SetTriggerPercent(70);
    ASSERT_TRUE(Save(doc, "suid.qvs"));
    ASSERT_EQ(stat(PathOf("suid.qvs").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);

    const mode_t previous = umask(022);
    ASSERT_TRUE(Save(doc, "mask022.qvs"));
    umask(077);
    ASSERT_TRUE(Save(doc, "mask077.qvs"));
    EXPECT_EQ(umask(previous), 077u);  // the save left the mask as it was
    EXPECT_EQ(fs::status(PathOf("mask022.qvs")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(fs::status(PathOf("mask077.qvs")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ProjectFileTest, SaveAndSaveAsNamesAndTexts)
{
    struct Case {
        bool saveAs;
        std::string chosen;
        std::string extension;
        std::string expected;
    };
    const Case cases[] = {
        {false, "DATA.QVS", "QVS", "DATA.QVS.qvs"}, {false, "data", "", "data.qvs"},
        {false, "x.qvs", "qvs", "x.qvs"},           {true, "y.QVS", "QVS", "y.QVS.qvs"},
        {true, "z.qvs", "qvs", "z.qvs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        CVelmoraDoc doc;
        MakeCapture(doc);
        CSaveProjectDlgData seen;
        auto dialog = [&](CSaveProjectDlgData& d) {
            seen = d;
            d.chosenPath = PathOf(c.chosen);
            d.chosenExtension = c.extension;
            d.project = "Typed name that is much too long";
            return true;
        };
        ASSERT_TRUE(c.saveAs ? doc.OnFileSaveAs(dialog) : doc.OnFileSave(dialog));
        EXPECT_EQ(doc.GetPathName(), PathOf(c.expected));
        EXPECT_TRUE(std::filesystem::exists(PathOf(c.expected)));
        EXPECT_EQ(seen.project, "LaProject"); // a document without a path proposes the defaults
        EXPECT_EQ(seen.title, "case lemma");
        EXPECT_EQ(seen.author, std::string("BENCH-PC-WITH-A-LONG-NAME").substr(0, 19));
        EXPECT_STREQ(doc.GetHeaderFileName(), "Typed name that is ");
    }

    // a document with a path: Save shows no dialog, Save As proposes the document's texts
    CVelmoraDoc doc;
    MakeCapture(doc);
    doc.SetPathName(PathOf("has.qvs"));
    bool shown = false;
    EXPECT_TRUE(doc.OnFileSave([&](CSaveProjectDlgData&) { return shown = true; }));
    EXPECT_FALSE(shown);
    EXPECT_STREQ(doc.GetHeaderFileName(), "Proj");
    CSaveProjectDlgData seen;
    EXPECT_FALSE(doc.OnFileSaveAs([&](CSaveProjectDlgData& d) { seen = d; return false; }));
    EXPECT_EQ(seen.initialPath, PathOf("has.qvs"));
    EXPECT_EQ(seen.project, "Proj");
    EXPECT_EQ(seen.note, "line 1\nline 2");
    EXPECT_EQ(doc.GetPathName(), PathOf("has.qvs")); // Cancel changes nothing
}

TEST_F(ProjectFileTest, NewDocumentTexts)
{
    CVelmoraDoc doc;
    ASSERT_TRUE(doc.OnNewDocument()); // a new document gets its header texts
    EXPECT_STREQ(doc.GetHeaderFileName(), "File Name");
    EXPECT_STREQ(doc.GetHeaderAuthor(), "BENCH-PC-WITH-A-LON"); // cut to the 20-byte field
    EXPECT_STREQ(doc.GetHeaderTitle(), "case lemma");
    EXPECT_STREQ(doc.GetHeaderMemo(), "");
    EXPECT_EQ(std::strlen(doc.GetHeaderTime()), 8u);
    EXPECT_EQ(doc.GetHeaderTime()[2], ':');
    EXPECT_EQ(doc.GetHeaderDate()[5], '/');
}

TEST_F(ProjectFileTest, PreviewReadsTheFileStart)
{
    FileBuilder f;
    f.Header(31100);
    std::vector<uint8_t> start = f.b.b;
    start.resize(300);
    start.push_back(0xEE); // whatever follows is not read
    WriteFile(PathOf("p.QVC"), start);
    CProjectPreview p;
    ASSERT_TRUE(p.Read(PathOf("p.QVC")));
    EXPECT_EQ(p.modelName, "KV2900-PC");
    EXPECT_EQ(p.time, "12:34:56");
    EXPECT_EQ(p.date, "01/02/24");
    EXPECT_EQ(p.project, "Proj");
    EXPECT_EQ(p.author, "Auth");
    EXPECT_EQ(p.title, "Title");
    EXPECT_EQ(p.note, "Memo text");
    EXPECT_TRUE(p.autoSave);

    // a note without terminator shows its 150 bytes and no more
    std::memset(&start[118], 'n', 150);
    WriteFile(PathOf("n.qvs"), start);
    ASSERT_TRUE(p.Read(PathOf("n.qvs")));
    EXPECT_EQ(p.note, std::string(150, 'n'));
    EXPECT_FALSE(p.autoSave);

    // a low version shows the warning only
    FileBuilder low;
    low.Header(20101, 1);
    WriteFile(PathOf("low.qvs"), low.b.b);
    ASSERT_TRUE(p.Read(PathOf("low.qvs")));
    EXPECT_EQ(p.note, "Warning:Low in V2.02 can't carry on preview.\n");
    EXPECT_EQ(p.project, "");
    EXPECT_EQ(p.modelName, "");

    // a folder, a missing file and a short file leave the fields as they were
    const CProjectPreview kept = p;
    WriteFile(PathOf("short.qvs"), std::vector<uint8_t>(start.begin(), start.begin() + 100));
    for (const std::string& path : {m_dir.string(), PathOf("none.qvs"), PathOf("short.qvs"), std::string()}) {
        EXPECT_FALSE(p.Read(path)) << path;
        EXPECT_EQ(p.note, kept.note);
    }
}

} // namespace
