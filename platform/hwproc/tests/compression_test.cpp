// Compressed and filtered memory: expanded by the host's reading rules it
// gives back the plain signals, and the trigger sits where the host looks.
#include "sim_fixture.h"

#include <vector>

namespace hwproc::test {
namespace {

using SimCompressionTest = SimTest;

constexpr uint32_t k24 = 0x00FFFFFF;

TEST_F(SimCompressionTest, TypeOneRunsExpandToThePlainSamples)
{
    SetRate(200, 2);  // the counter holds for 200 samples: long runs
    rec.Compression = 1;
    rec.CompressionType = 1;
    rec.ChannelTriggerState[SimSignalPlan::kUartChannel] = HWPROC_TRIG_FALLING;
    rec.TriggerPosition = 1000;
    ASSERT_GE(Capture(), 0);
    const SimCaptureInfo info = SimGetCaptureInfo(0);
    ASSERT_EQ(info.compressionType, 1);
    ASSERT_EQ(info.entries, Ram());
    const uint32_t a = info.unknownEntries;
    ASSERT_EQ(HostUnknown(), int64_t(a));
    ASSERT_LT(a, 1000u);

    // byte 3 of sample j+1: positions sample j lasts beyond one
    int64_t x = 0;
    uint32_t longest = 0;
    for (uint32_t j = a; j < Ram(); ++j) {
        const uint32_t extra = j + 1 < Ram() ? Word(j + 1) >> 24 : 0;
        longest = std::max(longest, extra);
        for (uint32_t k = 0; k <= extra; ++k, ++x)
            ASSERT_EQ(Word(j) & k24, Expected(info, info.firstSample + x) & k24) << "entry " << j << " +" << k;
    }
    // the 100 ns clock on channel 16 bounds a run to 10 samples
    EXPECT_GT(x, 5 * int64_t(Ram() - a));
    EXPECT_EQ(longest, 9u);
    // the trigger entry starts with the falling edge
    EXPECT_EQ(Bit(Word(999), SimSignalPlan::kUartChannel), 1);
    EXPECT_EQ(Bit(Word(1000), SimSignalPlan::kUartChannel), 0);
    EXPECT_EQ(int64_t(rec.TriggerAddress), 1000 - int64_t(a));
}

TEST_F(SimCompressionTest, TypeTwoHoldsTwoSixteenBitSamplesPerWord)
{
    SetRate(50, 2);
    rec.Compression = 1;
    rec.CompressionType = 2;
    rec.RamSizeCode = 1;  // 16K words: 32K samples of 16 channels
    // UART edges are 434.03 samples apart at 50 MHz: they fall on both halves of a word
    const int ch = SimSignalPlan::kUartChannel;
    rec.ChannelTriggerState[ch] = HWPROC_TRIG_FALLING;
    bool oddSeen = false, evenSeen = false;
    const int32_t positions[][2] = {{4000, 1}, {100, 1}, {3001, 2}, {2500, 3}, {1234, 4}, {777, 5}};
    for (const auto &[halved, count] : positions) {  // the host sends the position halved
        rec.TriggerPosition = halved;
        rec.TriggerCount = uint16_t(count);
        ASSERT_GE(Capture(), 0);
        const SimCaptureInfo info = SimGetCaptureInfo(0);
        ASSERT_EQ(info.entries, Ram());
        // the host's type 2 prefix for R samples: (R/2 - S - 1) x 2 samples
        const int64_t unknown = (int64_t(Ram()) - int64_t(rec.TriggerStopAddress) - 1) * 2;
        ASSERT_EQ(unknown, 2 * int64_t(info.unknownEntries));
        for (uint32_t s = 0; s < 2 * Ram(); ++s) {
            if (s < unknown) {
                ASSERT_EQ(Half(s), 0) << s;
            } else {
                ASSERT_EQ(Half(s), Expected(info, info.firstSample + (s - unknown)) & 0xFFFF) << s;
            }
        }
        // trigger word, and the flag that says which half holds the edge
        const uint32_t address = rec.TriggerAddress;
        const int64_t t = 2 * int64_t(halved) + ((address & HWPROC_TRIGGER_ADDRESS_ODD) ? 1 : 0);
        EXPECT_EQ(int64_t(address & ~HWPROC_TRIGGER_ADDRESS_ODD) + int64_t(info.unknownEntries), halved);
        EXPECT_EQ(Bit(Half(size_t(t - 1)), ch), 1) << halved;
        EXPECT_EQ(Bit(Half(size_t(t)), ch), 0) << halved;
        ((address & HWPROC_TRIGGER_ADDRESS_ODD) ? oddSeen : evenSeen) = true;
    }
    EXPECT_TRUE(oddSeen && evenSeen) << "both halves of a word hold a trigger in these cases";
}

// Reads a filtered record the way the host does; each split sample with its position.
struct Split {
    uint32_t word;
    int64_t position;
    bool lengthWord;
};
std::vector<Split> ReadFiltered(const SimTest &t, uint32_t count, uint32_t a, uint32_t flag,
                                uint32_t (SimTest::*word)(size_t) const, int *gaps)
{
    std::vector<Split> out;
    int64_t x = a;
    bool nextIsLength = false;
    for (uint32_t s = a; s < count; ++s) {
        out.push_back({(t.*word)(s), x, nextIsLength});
        nextIsLength = false;
        ++x;
        if (s + 2 < count && (t.*word)(s + 1) == flag && (t.*word)(s + 2) == flag && s + 3 < count) {
            x += (t.*word)(s + 3);
            ++*gaps;
            s += 2;
            nextIsLength = true;
        }
    }
    return out;
}

TEST_F(SimCompressionTest, FilterGapsAreMarkedAndPositionsStayTrue)
{
    rec.SignalFilter = 1;
    rec.FilterInsert = 1;
    rec.ChannelFilterState[SimSignalPlan::kSpiCsChannel] = HWPROC_FILTER_LOW;  // keep selected stretches
    rec.ChannelTriggerState[SimSignalPlan::kUartChannel] = HWPROC_TRIG_FALLING;
    rec.TriggerPosition = 1000;
    SetRate(400, 1);  // 64K samples: 164 ms, over a hundred SPI selections
    rec.RamSizeCode = 3;
    ASSERT_GE(Capture(), 0);
    const SimCaptureInfo info = SimGetCaptureInfo(0);
    ASSERT_TRUE(info.filtered);
    const uint32_t a = uint32_t(HostUnknown());
    ASSERT_EQ(a, info.unknownEntries);
    const uint32_t flag = 0x78563412;
    int gaps = 0;
    const std::vector<Split> split = ReadFiltered(*this, Ram(), a, flag, &SimTest::Word, &gaps);
    EXPECT_GT(gaps, 100);
    for (const Split &s : split) {
        if (s.lengthWord)
            continue;  // the length word stands in for the last removed sample
        ASSERT_EQ(s.word, Expected(info, info.firstSample + (s.position - a))) << "position " << s.position;
    }
    // what is kept meets the filter, except the trigger sample
    const int64_t triggerPosition = info.triggerSample - info.firstSample + a;
    for (const Split &s : split) {
        if (!s.lengthWord && s.position != triggerPosition) {
            ASSERT_EQ(Bit(s.word, SimSignalPlan::kSpiCsChannel), 0) << s.position;
        }
    }
    // the trigger entry is the one at the trigger position in the stored samples
    EXPECT_EQ(Bit(Word(1000), SimSignalPlan::kUartChannel), 0);

    // Without the insert flag removed stretches leave no marker.
    rec.FilterInsert = 0;
    ASSERT_GE(Capture(), 0);
    for (uint32_t i = SimGetCaptureInfo(0).unknownEntries; i < Ram(); ++i)
        ASSERT_NE(Word(i), flag);
}

} // namespace
} // namespace hwproc::test
