// Sample decoding against a brute-force per-sample oracle, the decoding's
// edge cases, and the progress steps it reports.
#include "capture_fixture.h"
#include "parallel_pass.h"
#include "view_item.h"

#include "platform/archive.h"
#include "platform/file.h"

#include <chrono>
#include <cstring>
#include <random>

using namespace capture_test;

namespace {

using Lists = std::vector<std::vector<uint32_t>>;

// The layouts of the variants, as the oracle reads them.
enum class Layout { Plain, Stacked, Compressed16, Compressed24, Compressed24Stacked, Filtered };

// Keeps each channel as a list of the positions where its level changes, built one sample at a
// time. A channel starts high with a 0 in its list, so the levels alternate high, low, high along
// the entries. Channel 0 reading 1, 1, 0, 1 gives {0, 2, 3}; a channel low from the start gives
// {0, 0}, because its first sample already differs from the assumed high.
struct Oracle {
    Lists lists = Lists(128, std::vector<uint32_t>{0});
    std::vector<int> last = std::vector<int>(128, 1);
    // Adds a position only when the level differs from the channel's last one, so a run of equal
    // samples leaves a single entry. Positions must be passed in rising order for each channel.
    void Level(int c, int level, uint32_t pos)
    {
        if (level != last[static_cast<size_t>(c)]) {
            last[static_cast<size_t>(c)] = level;
            lists[static_cast<size_t>(c)].push_back(pos);
        }
    }
    // channels first..first+n-1 from the bytes of one sample at a position
    void Sample(const uint8_t* p, int n, int first, uint32_t pos)
    {
        // The lowest bit of a byte is the lowest channel: channel 10 of a sample is bit 2 of byte
        // 1. The first argument shifts the result to the channels of a later unit.
        for (int c = 0; c < n; ++c)
            Level(first + c, (p[c / 8] >> (c % 8)) & 1, pos);
    }
};

// Gives each test a fresh document with one registered waveform view, and shrinks the decoder's
// runs so that even short records are cut into several pieces. The tests load raw bytes, call a
// decoding method directly or through DecodeByMode, and then read the channel lists, bars and gaps
// back.
class DecodeTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        m_doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(m_doc->OnNewDocument());
        m_view = std::make_unique<HandshakeWaveView>(*m_doc);
        // The decoding refuses to run and returns false without this view, so every test needs it
        // registered.
        m_doc->AddView(m_view.get());
        // small runs on several workers, so every test also checks the joins
        UseWorkers(4, 97);
    }
    void TearDown() override
    {
        // The view is a member that is still alive when the document is reset, so it is taken off
        // the document first.
        m_doc->RemoveView(m_view.get());
        m_doc.reset();
        // The worker count and run length are static and outlive the document, so they are put
        // back for the tests of other fixtures in the same program.
        UseWorkers(0, kDefaultPiece);
        CaptureFixture::TearDown();
    }
    static void UseWorkers(int threads, uint32_t piece)
    {
        ParallelPass::threads = threads;
        CVelmoraDoc::s_decodePieceSamples = piece;
    }
    // Read during static initialization, before a SetUp can overwrite the run length, so TearDown
    // restores the real default and not the 97 set here.
    static inline const uint32_t kDefaultPiece = CVelmoraDoc::s_decodePieceSamples.load();
    // Sets the sample count and a buffer of exactly these bytes.
    void Load(uint32_t samples, const std::vector<uint8_t>& bytes)
    {
        // The sample count is set apart from the number of bytes, so a test can announce more
        // samples than it stores, which is how the short buffer cases are made. It also sets back
        // a record length that an earlier decoding has stretched.
        m_doc->SetMemoryDepth(samples);
        m_doc->SetRecordLength(samples);
        m_doc->SetBufferSize(static_cast<uint32_t>(bytes.size()));
        plat::CMemFile mem(bytes);
        plat::CArchive in(&mem, plat::CArchive::load);
        ASSERT_TRUE(m_doc->ReadRawSampleBlock(in));
    }
    // Copies the lists out of the document, so a result stays as it was when a later decoding
    // rewrites them.
    Lists Got(int channels = 128)
    {
        Lists out;
        for (int c = 0; c < channels; ++c)
            out.push_back(m_doc->GetChannelAry(c));
        return out;
    }
    std::unique_ptr<CVelmoraDoc> m_doc;
    std::unique_ptr<HandshakeWaveView> m_view;
};

// Random samples whose bits change rarely, as real signals do.
std::vector<uint8_t> RandomSamples(std::mt19937& rng, uint32_t samples, int bytesPerSample, double flipChance)
{
    // The samples start from all zero bits, and each bit flips with the given chance before each
    // sample is stored. At 0.01 a channel changes about once in 100 samples, which leaves long
    // level runs that reach across the joins between workers.
    std::vector<uint8_t> out(static_cast<size_t>(samples) * bytesPerSample);
    std::bernoulli_distribution flip(flipChance);
    std::vector<uint8_t> cur(static_cast<size_t>(bytesPerSample));
    for (uint32_t s = 0; s < samples; ++s) {
        for (int k = 0; k < bytesPerSample; ++k)
            for (int b = 0; b < 8; ++b)
                if (flip(rng))
                    cur[static_cast<size_t>(k)] ^= static_cast<uint8_t>(1u << b);
        std::memcpy(&out[static_cast<size_t>(s) * bytesPerSample], cur.data(), cur.size());
    }
    return out;
}

// A parameter block that selects the layout's variant, and random memory in that layout:
// repeat counts in byte 3 for compression type 1, marker pairs for the signal filter.
std::vector<uint8_t> RandomCapture(CParamClass& params, Layout layout, uint32_t samples, int units,
                                   std::mt19937& rng)
{
    // Starts from default parameters, so nothing set for the previous case carries over. Settings
    // that a test wants different must therefore be made after this call.
    params = CParamClass();
    const bool stacked = layout == Layout::Stacked || layout == Layout::Compressed24Stacked;
    CStackedUnits& st = params.GetStackedUnits();
    st.m_bEnabled = stacked ? 1 : 0;
    st.m_nMode = 2;
    for (int u = 0; u < 4; ++u)
        st.m_Units[u].m_bUsed = u < units ? 1 : 0;
    const bool c16 = layout == Layout::Compressed16;
    const bool c24 = layout == Layout::Compressed24 || layout == Layout::Compressed24Stacked;
    params.SetCompression(c16 || c24);
    params.SetCompressionType(c16 ? 2 : 1);
    params.SetFilterOn(layout == Layout::Filtered);
    params.SetFilterBarShown(true);
    params.SetFilterBarStyle(0);
    // The compressed side by side variant takes this position as its unknown prefix, so the
    // oracle's 1000 in the first test must stay equal to it.
    params.SetTriggerBarPos(1000);
    const int bps = c16 ? 2 : 4;
    // The units' samples lie one whole unit after another, not interleaved: sample j of unit b is
    // at index b * samples + j.
    std::vector<uint8_t> bytes = RandomSamples(rng, samples * static_cast<uint32_t>(units), bps, 0.01);
    if (c24) // small repeat counts in byte 3
        for (size_t s = 0; s < bytes.size() / 4; ++s)
            bytes[s * 4 + 3] = static_cast<uint8_t>(rng() % 6);
    if (layout == Layout::Filtered) {
        const uint8_t flag[4] = {0x12, 0x34, 0x56, 0x78};
        // Writes the marker twice, followed by a length of 1 to 5000 in the next sample. The bound
        // keeps the length word inside the buffer, and the step of at least 200 keeps one group
        // from overwriting another.
        for (uint32_t at = 50; at + 3 < samples; at += 200 + rng() % 300) {
            std::memcpy(&bytes[at * 4], flag, 4);
            std::memcpy(&bytes[(at + 1) * 4], flag, 4);
            const uint32_t len = 1 + rng() % 5000;
            std::memcpy(&bytes[(at + 2) * 4], &len, 4);
        }
    }
    return bytes;
}

} // namespace

TEST_F(DecodeTest, EveryVariantMatchesThePerSampleOracleOnRandomMemory)
{
    // A fixed seed makes a failing case come back with the same bytes on the next run.
    std::mt19937 rng(7);
    struct Case {
        Layout layout;
        uint32_t samples;
        int units;
        int32_t unknown; // unknown prefix (0 none)
    };
    const Case cases[] = {
        {Layout::Plain, 5000, 1, 0},          {Layout::Plain, 5000, 1, 321},
        {Layout::Stacked, 3000, 3, 0},        {Layout::Compressed16, 4000, 1, 0},
        {Layout::Compressed24, 4000, 1, 0},   {Layout::Compressed24, 4000, 1, 77},
        {Layout::Compressed24Stacked, 2000, 2, 0}, {Layout::Filtered, 6000, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.layout));
        // Sets up the document's own parameter block in place, so the decoder called below reads
        // the same layout that the oracle assumes.
        const std::vector<uint8_t> bytes = RandomCapture(m_doc->GetParam(), k.layout, k.samples, k.units, rng);
        const int bps = k.layout == Layout::Compressed16 ? 2 : 4;
        const uint32_t n = k.samples;
        Load(n, bytes);
        m_doc->SetHasUnknowSamples(k.unknown > 0);
        m_doc->SetUnknowSize(k.unknown);

        Oracle o;
        // The oracle applies the unknown prefix only to the variants that honour it. Samples
        // before it are not looked at, so a channel stays high up to the prefix's end.
        uint32_t a = k.unknown > 0 && k.layout != Layout::Stacked && k.layout != Layout::Compressed16
                         ? static_cast<uint32_t>(k.unknown) : 0;
        if (k.layout == Layout::Compressed24Stacked)
            a = 1000; // this variant takes the trigger sample position as its unknown prefix
        // Stays at the stored count for the variants that place one sample per position. The
        // compressed and filtered cases replace it, because repeats and gaps stretch the record.
        uint32_t expectLength = n;
        std::vector<CInsertRecord> expectGaps;
        // The index is 64 bits wide, as a unit number times the sample count can outgrow 32 bits.
        auto sampleAt = [&](uint64_t i) { return &bytes[static_cast<size_t>(i) * static_cast<size_t>(bps)]; };
        // The range check comes first, so asking about the sample after the last one is answered
        // with false and reads nothing.
        auto isFlag = [&](uint64_t i) {
            return i < n && sampleAt(i)[0] == 0x12 && sampleAt(i)[1] == 0x34 && sampleAt(i)[2] == 0x56 &&
                   sampleAt(i)[3] == 0x78;
        };
        bool ok = false;
        switch (k.layout) {
        case Layout::Plain:
            for (uint32_t s = a; s < n; ++s)
                o.Sample(sampleAt(s), 32, 0, s);
            ok = m_doc->DecodeSamples(m_doc->GetRunBlock());
            break;
        case Layout::Stacked:
            // The units share one time axis: sample j of each unit is at position j, and unit b
            // fills channels 32 * b to 32 * b + 31.
            for (int b = 0; b < k.units; ++b)
                for (uint32_t j = 0; j < n; ++j)
                    o.Sample(sampleAt(static_cast<uint64_t>(b) * n + j), 32, 32 * b, j);
            ok = m_doc->DecodeSamplesChannelStack(m_doc->GetRunBlock());
            break;
        case Layout::Compressed16:
            for (uint32_t s = 0; s < n; ++s)
                o.Sample(sampleAt(s), 16, 0, s);
            ok = m_doc->DecodeSamplesCompressed16(m_doc->GetRunBlock());
            break;
        case Layout::Compressed24:
        case Layout::Compressed24Stacked: {
            // A sample's byte 3 counts the repeats that lie before it, so the next sample's count
            // is added before stepping on. The first split sample's own count is not used. Only
            // the low 24 channels of each unit's 32 carry data.
            for (int b = 0; b < k.units; ++b) {
                uint32_t x = a;
                for (uint32_t j = a; j < n; ++j) {
                    const uint8_t* p = sampleAt(static_cast<uint64_t>(b) * n + j);
                    o.Sample(p, 24, 32 * b, x);
                    if (j + 1 < n)
                        x += sampleAt(static_cast<uint64_t>(b) * n + j + 1)[3];
                    ++x;
                }
                // The record length comes from the first unit alone, although other units with
                // other repeat counts may end elsewhere.
                if (b == 0)
                    expectLength = x;
            }
            ok = k.layout == Layout::Compressed24 ? m_doc->DecodeSamplesCompressed24(m_doc->GetRunBlock())
                                                  : m_doc->DecodeSamplesCompressed24ChannelStack(m_doc->GetRunBlock());
            break;
        }
        case Layout::Filtered: {
            uint32_t x = a;
            // A gap is looked for right after each split sample. With markers at 10 and 11 and the
            // length 1000 in sample 12, sample 9 is split at 9, the gap starts at 10, and sample
            // 12 follows at 1010. The length word is thus also split as an ordinary sample.
            for (uint32_t s = a; s < n; ++s) {
                o.Sample(sampleAt(s), 32, 0, x);
                ++x;
                if (isFlag(s + 1)) {
                    // The length falls back to 2 when there is no closing marker, or when the
                    // closing marker is the last sample and no length can follow it.
                    uint32_t len = 2;
                    for (uint32_t m = s + 2; m < n; ++m)
                        if (isFlag(m)) {
                            if (m + 1 < n)
                                std::memcpy(&len, sampleAt(m + 1), 4);
                            break;
                        }
                    expectGaps.push_back({x, len, len});
                    x += len;
                    // Skips the two marker samples; the loop's own step then lands on the sample
                    // after them.
                    s += 2;
                }
            }
            expectLength = x;
            ok = m_doc->DecodeSamplesFiltered(m_doc->GetRunBlock());
            break;
        }
        }
        ASSERT_TRUE(ok);
        // All 128 lists are compared, so channels that the layout does not carry must still hold
        // just their starting 0.
        EXPECT_EQ(Got(), o.lists);
        EXPECT_EQ(m_doc->GetRecordLength(), expectLength);
        ASSERT_EQ(m_doc->GetInsertCount(), static_cast<int>(expectGaps.size()));
        for (size_t i = 0; i < expectGaps.size(); ++i) {
            uint32_t start = 0, length = 0;
            ASSERT_TRUE(m_doc->GetInsertRange(static_cast<int>(i), start, length));
            EXPECT_EQ(start, expectGaps[i].start);
            EXPECT_EQ(length, expectGaps[i].length);
        }
        EXPECT_TRUE(m_doc->HasWaveData());
        EXPECT_TRUE(m_doc->m_bDataReady.load());
        EXPECT_FALSE(m_doc->m_bDecoding.load());
    }
}

TEST_F(DecodeTest, PlainRecordEdgeCasesAndInversion)
{
    // Channel 0 reads 1, 1, 0, 1 and the other channels stay low. The high start adds no second
    // entry, while a low start does, hence {0, 2, 3} against {0, 0}.
    const std::vector<uint8_t> bytes = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    Load(4, bytes);
    ASSERT_TRUE(m_doc->DecodeSamples(m_doc->GetRunBlock()));
    EXPECT_EQ(m_doc->GetChannelAry(0), (std::vector<uint32_t>{0, 2, 3}));
    for (int c = 1; c < 32; ++c)
        EXPECT_EQ(m_doc->GetChannelAry(c), (std::vector<uint32_t>{0, 0})) << c;

    // Inverted, channel 0 reads 0, 0, 1, 0: it now falls at 0, rises at 2 and falls at 3. Decoding
    // the same buffer again also shows that the lists are rebuilt and not appended to.
    m_doc->m_invert[0] = 1;
    ASSERT_TRUE(m_doc->DecodeSamples(m_doc->GetRunBlock()));
    EXPECT_EQ(m_doc->GetChannelAry(0), (std::vector<uint32_t>{0, 0, 2, 3}));
}

TEST_F(DecodeTest, UnknownPrefixIsSkippedAndReadsHigh)
{
    std::vector<uint8_t> bytes(4000, 0); // every channel low from sample 0
    Load(1000, bytes);
    m_doc->SetHasUnknowSamples(true);
    m_doc->SetUnknowSize(100);
    ASSERT_TRUE(m_doc->DecodeSamples(m_doc->GetRunBlock()));
    EXPECT_EQ(m_doc->GetChannelAry(5), (std::vector<uint32_t>{0, 100})); // high until the first split sample
}

TEST_F(DecodeTest, CompressionType1PositionsAndBars)
{
    // Sample 1 carries a repeat count of 5, so the three samples are placed at 0, 6 and 7. Channel
    // 0 is high only in sample 1, and the record ends at 8: three stored samples plus five
    // repeats.
    const std::vector<uint8_t> bytes = {0, 0, 0, 0, 1, 0, 0, 5, 0, 0, 0, 0};
    Load(3, bytes);
    m_doc->GetParam().SetCompression(1);
    m_doc->GetParam().SetCompressionType(1);
    ASSERT_TRUE(m_doc->DecodeByMode(m_doc->GetRunBlock()));
    EXPECT_EQ(m_doc->GetChannelAry(0), (std::vector<uint32_t>{0, 0, 6, 7}));
    EXPECT_EQ(m_doc->GetRecordLength(), 8u);
    EXPECT_EQ(m_doc->GetBarPos(CBarList::kDataStopBar), 8.0);
    EXPECT_EQ(m_doc->GetBarPos(CBarList::kDataStartBar), 0.0);

    // a replay keeps the bars and only clamps Dp to the new length
    m_doc->SetBarPos(CBarList::kDataStopBar, 5);
    m_doc->SetBarPos(CBarList::kTriggerBar, 2);
    m_doc->SetReplay(true);
    ASSERT_TRUE(m_doc->DecodeByMode(m_doc->GetRunBlock()));
    EXPECT_EQ(m_doc->GetBarPos(CBarList::kDataStopBar), 5.0);
    EXPECT_EQ(m_doc->GetBarPos(CBarList::kTriggerBar), 2.0);
    // 50 lies past the record's 8 positions, so here the clamp has to act, while the 5 before it
    // was left alone.
    m_doc->SetBarPos(CBarList::kDataStopBar, 50);
    ASSERT_TRUE(m_doc->DecodeByMode(m_doc->GetRunBlock()));
    EXPECT_EQ(m_doc->GetBarPos(CBarList::kDataStopBar), 8.0);
}

TEST_F(DecodeTest, FilterGapsByBarStyle)
{
    // The sample12At field is where the first sample after the markers must land. Style 0 uses the
    // stored length (10 + 1000), and style 1 uses the bar width whatever the length is (10 + 20)
    // but makes no gap for length 0. Style 2 makes no gap at all, and the record simply closes up
    // at 10.
    struct Case {
        int style;
        int width;
        uint32_t length;
        int gaps;
        uint32_t sample12At;
    };
    const Case cases[] = {{0, 1, 1000, 1, 1010}, {1, 20, 0, 0, 10}, {1, 20, 7, 1, 30}, {2, 20, 7, 0, 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.style);
        std::vector<uint8_t> bytes(20 * 4, 0);
        const uint8_t flag[4] = {0x12, 0x34, 0x56, 0x78};
        std::memcpy(&bytes[10 * 4], flag, 4);
        std::memcpy(&bytes[11 * 4], flag, 4);
        // The lengths used here fill only the two low bytes, so byte 2 of sample 12 stays zero.
        // That is why the test watches channels 16 and 17, which the length word cannot disturb.
        std::memcpy(&bytes[12 * 4], &k.length, 4);
        for (size_t i = 13; i < 20; ++i)
            bytes[i * 4 + 2] = 0x01; // channel 16 high from sample 13 on
        // The marker's byte 2 (0x56) has the bit of channel 17 set. If markers were split as data,
        // they would keep the channel high beyond sample 9 and show up in its list.
        bytes[9 * 4 + 2] = 0x02;     // channel 17 high at sample 9 only
        Load(20, bytes);
        CParamClass& p = m_doc->GetParam();
        p.SetFilterOn(true);
        p.SetFilterBarShown(true);
        p.SetFilterBarStyle(k.style);
        p.SetFilterBarWidth(k.width);
        ASSERT_TRUE(m_doc->DecodeByMode(m_doc->GetRunBlock()));
        EXPECT_EQ(m_doc->GetInsertCount(), k.gaps);
        // sample 9 at position 9; the markers are skipped and sample 12 is split at its position
        EXPECT_EQ(m_doc->GetChannelAry(17), (std::vector<uint32_t>{0, 0, 9, k.sample12At}));
        EXPECT_EQ(m_doc->GetChannelAry(16), (std::vector<uint32_t>{0, 0, k.sample12At + 1}));
    }
}

TEST_F(DecodeTest, GapMarkerAtTheBufferEndReadsNothingPastIt)
{
    // The closing marker is sample 7 of 8, so the length word would be sample 8, just past the
    // buffer. The gap is still found and gets the length 2, while reading the length itself
    // reports failure.
    std::vector<uint8_t> bytes(8 * 4, 0);
    const uint8_t flag[4] = {0x12, 0x34, 0x56, 0x78};
    std::memcpy(&bytes[6 * 4], flag, 4);
    std::memcpy(&bytes[7 * 4], flag, 4); // the closing marker is the last sample
    Load(8, bytes);
    uint32_t length = 0, closing = 0;
    ASSERT_TRUE(m_doc->FindInsertMarker(6, length, closing));
    EXPECT_EQ(length, 2u);
    // Sample 5 is no marker; the search must begin exactly on the opening one.
    EXPECT_FALSE(m_doc->FindInsertMarker(5, length, closing));
    uint32_t value = 0;
    EXPECT_FALSE(m_doc->ReadInsertLength(7, value));
}

TEST_F(DecodeTest, StepReportsAreCappedAt98AndOnePerSampleForShortRecords)
{
    // The number of reports is the smaller of the sample count and 98. It follows the announced
    // count, not the stored one: the last case holds only 1024 samples and still reports 98 steps.
    struct Case {
        uint32_t samples;
        int reports;
        uint32_t stored;
    };
    // the last: a count far above the 4 KB stored, whose last step would lie past 2^32
    for (const Case& k : {Case{50, 50, 50}, Case{98, 98, 98}, Case{10000, 98, 10000}, Case{100003, 98, 100003},
                          Case{0xFFFFFBFFu, 98, 1024}}) {
        Load(k.samples, std::vector<uint8_t>(static_cast<size_t>(k.stored) * 4, 0));
        m_host.codes.clear();
        // Steps carry the step code only while a run is on.
        m_doc->m_bRunning = true;
        ASSERT_TRUE(m_doc->DecodeSamples(m_doc->GetRunBlock()));
        const std::vector<int> codes = m_host.Codes();
        std::vector<int> expect(static_cast<size_t>(k.reports), kProgressStep);
        // After the steps, the bus decoding, drawing and idle codes must follow once each and in
        // this order. The whole sequence is compared, so a step reported late or twice by the
        // workers fails the test.
        expect.insert(expect.end(), {kProgressBusDecoding, kProgressDrawing, kProgressIdle});
        EXPECT_EQ(codes, expect) << k.samples;
    }
    // while not running, the steps are sent as code 0
    Load(10, std::vector<uint8_t>(40, 0));
    m_host.codes.clear();
    m_doc->m_bRunning = false;
    ASSERT_TRUE(m_doc->DecodeSamples(m_doc->GetRunBlock()));
    EXPECT_EQ(m_host.Codes().front(), kProgressIdle);
}

TEST_F(DecodeTest, NothingChangesWithoutTheWaveformView)
{
    Load(4, std::vector<uint8_t>(16, 0xFF));
    // A list that no decoding of this buffer would give, so any write to it would be noticed.
    m_doc->GetChannelAry(0) = {0, 42};
    m_doc->RemoveView(m_view.get());
    EXPECT_FALSE(m_doc->DecodeSamples(m_doc->GetRunBlock()));
    EXPECT_EQ(m_doc->GetChannelAry(0), (std::vector<uint32_t>{0, 42}));
    // TearDown removes the view again, so it is put back first.
    m_doc->AddView(m_view.get());
}

TEST_F(DecodeTest, DecoderChoiceFollowsTheParameterBlock)
{
    // Samples 0: 0x01, 1: 0x00 with byte 3 = 4 (a repeat count under compression type 1).
    const std::vector<uint8_t> bytes = {1, 0, 0, 0, 0, 0, 0, 4};
    struct Case {
        int compression, type, filter;
        uint32_t length;
    };
    // Only with compression on does the 4 in byte 3 count, giving 2 + 4 = 6 positions. With it
    // off, type 1 has no effect, and the filter finds no markers here, so both of those cases keep
    // 2.
    for (const Case& k : {Case{0, 1, 0, 2}, Case{1, 1, 0, 6}, Case{0, 1, 1, 2}}) {
        // Loading again sets the length back to 2, since the compressed case leaves it at 6.
        Load(2, bytes);
        CParamClass& p = m_doc->GetParam();
        p.SetCompression(k.compression);
        p.SetCompressionType(static_cast<uint16_t>(k.type));
        p.SetFilterOn(k.filter != 0);
        ASSERT_TRUE(m_doc->DecodeByMode(m_doc->GetRunBlock()));
        EXPECT_EQ(m_doc->GetRecordLength(), k.length);
    }
}

namespace {

// What a decoding leaves behind that a person or a later step can see.
struct Outcome {
    bool ok = false;
    Lists lists;
    uint32_t length = 0;
    double t = 0, ds = 0, dp = 0;
    std::vector<std::array<uint32_t, 3>> gaps;
    std::vector<int> codes;
    bool operator==(const Outcome&) const = default;
};

} // namespace

TEST_F(DecodeTest, ParallelPassGivesTheSerialResultForEveryVariant)
{
    struct Case {
        const char* name;
        Layout layout;
        uint32_t samples;
        int units;
        int32_t unknown;
        uint32_t storedSamples; // samples the buffer holds (0: all)
        bool replay, stopAfterRead;
        int barStyle;
    };
    const Case cases[] = {
        {"plain", Layout::Plain, 8000, 1, 0, 0, false, false, 0},
        {"plain, unknown prefix", Layout::Plain, 8000, 1, 2321, 0, false, false, 0},
        {"plain, short buffer", Layout::Plain, 8000, 1, 0, 5432, false, false, 0},
        {"side by side", Layout::Stacked, 5000, 3, 0, 0, false, false, 0},
        {"side by side, short buffer", Layout::Stacked, 5000, 4, 0, 12001, false, false, 0},
        {"compression 2", Layout::Compressed16, 8000, 1, 0, 0, false, false, 0},
        {"compression 2, replay", Layout::Compressed16, 8000, 1, 0, 0, true, false, 0},
        {"compression 1", Layout::Compressed24, 8000, 1, 0, 0, false, false, 0},
        {"compression 1, unknown prefix", Layout::Compressed24, 8000, 1, 777, 0, false, false, 0},
        {"compression 1, short buffer", Layout::Compressed24, 8000, 1, 0, 6000, false, false, 0},
        {"compression 1, replay", Layout::Compressed24, 8000, 1, 0, 0, true, false, 0},
        {"compression 1, stop after read", Layout::Compressed24, 8000, 1, 0, 0, false, true, 0},
        {"compression 1 side by side", Layout::Compressed24Stacked, 4000, 3, 0, 0, false, false, 0},
        {"compression 1 side by side, replay", Layout::Compressed24Stacked, 4000, 2, 0, 0, true, false, 0},
        {"filter, gap lengths", Layout::Filtered, 12000, 1, 0, 0, false, false, 0},
        {"filter, gap bars", Layout::Filtered, 12000, 1, 0, 0, false, false, 1},
        {"filter, other style", Layout::Filtered, 12000, 1, 0, 0, false, false, 2},
        {"filter, unknown prefix", Layout::Filtered, 12000, 1, 999, 0, false, false, 0},
        {"filter, short buffer", Layout::Filtered, 12000, 1, 0, 7777, false, false, 0},
        {"filter, replay", Layout::Filtered, 12000, 1, 0, 0, true, false, 0},
    };
    std::mt19937 rng(20);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint8_t> bytes = RandomCapture(m_doc->GetParam(), k.layout, k.samples, k.units, rng);
        const int bps = k.layout == Layout::Compressed16 ? 2 : 4;
        if (k.storedSamples)
            bytes.resize(static_cast<size_t>(k.storedSamples) * bps);
        if (k.layout == Layout::Filtered) {
            // a closing marker whose length would lie past the end, and a marker pair at the very start
            const uint8_t flag[4] = {0x12, 0x34, 0x56, 0x78};
            const size_t last = bytes.size() / 4 - 1;
            std::memcpy(&bytes[(last - 1) * 4], flag, 4);
            std::memcpy(&bytes[last * 4], flag, 4);
            std::memcpy(&bytes[1 * 4], flag, 4);
            std::memcpy(&bytes[2 * 4], flag, 4);
        }
        CParamClass& p = m_doc->GetParam();
        p.SetFilterBarStyle(k.barStyle);
        p.SetFilterBarWidth(20);
        p.SetTriggerBarPos(static_cast<int>(k.samples / 3));
        p.SetNoiseFilter(0);
        m_doc->m_invert[3] = 1;
        m_doc->m_invert[40] = 1;
        Load(k.samples, bytes);
        m_doc->m_bRunning = true;

        auto decode = [&](int threads, uint32_t piece) {
            UseWorkers(threads, piece);
            m_doc->SetHasUnknowSamples(k.unknown > 0);
            m_doc->SetUnknowSize(k.unknown);
            m_doc->SetReplay(k.replay);
            m_doc->m_bStopAfterRead = k.stopAfterRead;
            m_doc->SetBarPos(CBarList::kTriggerBar, 5555);
            m_doc->SetBarPos(CBarList::kDataStartBar, 11);
            m_doc->SetBarPos(CBarList::kDataStopBar, 33333);
            m_doc->SetRecordLength(k.samples);
            m_host.codes.clear();
            Outcome o;
            o.ok = m_doc->DecodeByMode(m_doc->GetRunBlock());
            o.lists = Got();
            o.length = m_doc->GetRecordLength();
            o.t = m_doc->GetBarPos(CBarList::kTriggerBar);
            o.ds = m_doc->GetBarPos(CBarList::kDataStartBar);
            o.dp = m_doc->GetBarPos(CBarList::kDataStopBar);
            for (int i = 0; i < m_doc->GetInsertCount(); ++i) {
                uint32_t start = 0, clocks = 0, length = 0;
                m_doc->GetInsertInfo(i, start, clocks);
                m_doc->GetInsertRange(i, start, length);
                o.gaps.push_back({start, clocks, length});
            }
            o.codes = m_host.Codes();
            return o;
        };
        const Outcome serial = decode(1, UINT32_MAX);
        ASSERT_TRUE(serial.ok);
        if (k.layout == Layout::Filtered && k.barStyle != 2) {
            EXPECT_FALSE(serial.gaps.empty());
        }
        for (const auto& [threads, piece] : {std::pair{4, 1u}, std::pair{6, 61u}, std::pair{3, 4096u}}) {
            SCOPED_TRACE(testing::Message() << threads << " workers, runs of " << piece);
            EXPECT_EQ(decode(threads, piece), serial);
        }
        m_doc->m_invert.fill(0);
    }
}

// How soon a given-up pass must have ended: a whole pass takes seconds, and in the sanitizer
// program (its document code instrumented, these cases as they are) it runs several times
// slower, so it gets more room there. The sanitizer's runtime is linked into that program only.
extern "C" void __asan_init() __attribute__((weak));
const std::chrono::milliseconds kStopBound{&__asan_init != nullptr ? 1000 : 250};

// The document closing during the parallel pass ends it at once, with nothing half-split left;
// a Stop during it lets the pass split the whole capture, which the window then shows.
TEST_F(DecodeTest, ClosingEndsTheParallelPassAtOnceAndAStopLetsItFinish)
{
    struct Case {
        const char* name;
        Layout layout;
    };
    const Case cases[] = {{"plain", Layout::Plain}, {"compression 1", Layout::Compressed24},
                          {"filter", Layout::Filtered}};
    // 2^19 is 524288 samples; cut into runs of 256, that makes 2048 runs, so plenty of work is
    // left when the first step is reported.
    constexpr uint32_t kSamples = 1u << 19;
    for (bool closing : {true, false}) {
        // Seeded anew for each round, so the closing round and the Stop round work on the same
        // captures.
        std::mt19937 rng(3);
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (closing ? ", closing" : ", Stop"));
            UseWorkers(2, 256); // a long pass of short runs
            const std::vector<uint8_t> capture = RandomCapture(m_doc->GetParam(), k.layout, kSamples, 1, rng);
            // what the pass gives when nothing comes in its way
            Load(kSamples, capture);
            ASSERT_TRUE(m_doc->DecodeByMode(m_doc->GetRunBlock()));
            const auto whole = Got(32);
            const int wholeInserts = m_doc->GetInsertCount();

            // Loaded again because the reference decoding may have stretched the record length.
            Load(kSamples, capture);
            m_doc->m_bRunning = true;
            m_doc->m_bThreadBusy = true; // as while the capture thread decodes
            std::chrono::steady_clock::time_point stoppedAt{};
            int steps = 0;
            // Acts on the first step only, so the pass is caught early and the time measured runs
            // from that moment to the return of DecodeByMode.
            m_host.onProgress = [&](int code) {
                if (code == kProgressStep && ++steps == 1) {
                    stoppedAt = std::chrono::steady_clock::now();
                    if (closing)
                        m_doc->m_bClosing = true; // as the destructor does
                    else
                        EXPECT_FALSE(m_doc->StopRun()); // the Stop command while the thread is busy
                }
            };
            m_host.codes.clear();
            // A closed document makes the decoding return false, while a Stop leaves it a success.
            EXPECT_EQ(m_doc->DecodeByMode(m_doc->GetRunBlock()), !closing);
            const auto took = std::chrono::steady_clock::now() - stoppedAt;
            // The callback refers to local variables of this loop turn, so it must be gone before
            // they are.
            m_host.onProgress = nullptr;
            m_doc->m_bClosing = false;
            // The end state is the same both ways: data ready, no longer decoding, and idle as the
            // last code, so whoever waits on these is released even after a pass that was given
            // up.
            EXPECT_TRUE(m_doc->m_bDataReady.load());
            EXPECT_FALSE(m_doc->m_bDecoding.load());
            EXPECT_EQ(m_host.Codes().back(), kProgressIdle);
            if (closing) {
                EXPECT_LT(took, kStopBound);
                // Fewer than the full 98 steps shows that the pass was broken off and did not just
                // finish quickly.
                EXPECT_LT(steps, 98);
                // nothing half-split is left: the lists are as a decoding starts them, without wave data
                EXPECT_FALSE(m_doc->HasWaveData());
                EXPECT_EQ(Got(32), Lists(32, std::vector<uint32_t>{0}));
                EXPECT_EQ(m_doc->GetInsertCount(), 0);
            } else {
                EXPECT_EQ(steps, 98);
                EXPECT_TRUE(m_doc->HasWaveData());
                EXPECT_EQ(Got(32), whole);
                EXPECT_EQ(m_doc->GetInsertCount(), wholeInserts);
            }
            // The Stop command was given with the busy flag up, so both flags are cleared here for
            // the next capture to start without a pending stop.
            m_doc->m_bThreadBusy = false;
            m_doc->m_bStopRequest = false;
        }
    }

    // a stop asked for before the decoding (stop after read) still lets it finish
    UseWorkers(2, 512);
    Load(100000, std::vector<uint8_t>(400000, 0));
    // The last case left the signal filter on; default parameters go with the plain decoder called
    // below.
    m_doc->GetParam() = CParamClass();
    m_doc->m_bThreadBusy = true;
    m_doc->StopRun();
    m_doc->m_bStopAfterRead = true;
    EXPECT_TRUE(m_doc->DecodeSamples(m_doc->GetRunBlock()));
    EXPECT_TRUE(m_doc->HasWaveData());
    // No capture thread exists in this test, so the flag is lowered before the document is torn
    // down.
    m_doc->m_bThreadBusy = false;
}

TEST_F(DecodeTest, TriggerModuleMovesBarTAfterACaptureButNotAfterAReplay)
{
    // channel 1 (the module's signal) rises at sample 2; channel 0 carries the module's trigger
    std::vector<uint8_t> bytes(16 * 4, 0);
    // The value 2 is bit 1 alone, so channel 1 is high from sample 2 on and channel 0 stays low.
    for (int s = 2; s < 16; ++s)
        bytes[static_cast<size_t>(s) * 4] = 2;
    CParamClass& p = m_doc->GetParam();
    int idOf[2] = {-1, -1};
    // The module is set up with row ids, not channel numbers, so the rows are searched for
    // channels 0 and 1. Buses are passed over, and the first row of each channel wins.
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i)
        if (const CViewItem* row = m_doc->GetViewItem(i); row && !row->IsBus() && row->GetChannel() < 2 &&
                                                          row->GetChannel() >= 0 && idOf[row->GetChannel()] < 0)
            idOf[row->GetChannel()] = row->GetId();
    ASSERT_GE(idOf[0], 0);
    ASSERT_GE(idOf[1], 0);
    p.SetTcInItemId(idOf[0]);
    p.SetTcOutItemId(idOf[1]);
    p.SetTriggerModuleActive(true);
    p.SetTriggerBarPos(12);
    p.SetClockMode(1);
    // At 100 MHz a sample lasts 10 ns, so the minimum time of 20 ns is two samples and T is
    // expected at 2 + 2 = 4.
    p.SetInternalFrequency(100000000);
    p.SetTmConditionType(2);
    p.SetTmMinTime(20.0f); // two samples
    p.SetTmMinUnit(0);
    p.SetTmFlag(false); // the maximum is tested: T goes past the edge by the minimum width

    Load(16, bytes);
    // Replay goes first, with the same data and settings, so the replay flag is what keeps T from
    // moving to 4.
    m_doc->SetReplay(true);
    ASSERT_TRUE(m_doc->DecodeSamples(m_doc->GetRunBlock()));
    const double replayed = m_doc->GetBarPos(CBarList::kTriggerBar);
    EXPECT_NE(replayed, 4.0);

    Load(16, bytes);
    m_doc->SetReplay(false);
    // Starts T at a known place away from 4, so the position checked below can only come from the
    // decoding.
    m_doc->SetBarPos(CBarList::kTriggerBar, 12);
    ASSERT_TRUE(m_doc->DecodeSamples(m_doc->GetRunBlock()));
    EXPECT_EQ(m_doc->GetBarPos(CBarList::kTriggerBar), 4.0); // the rising edge plus the minimum width
}
