// The Owon driver against a scripted device behind its libusb-0.1 table: the
// search by vendor and product, the claim and its failures, the
// "STARTMEMDEPTH" exchange, packets built from the layout in both block
// orders, the time-base tables, and the transfers that fail the fetch.
#include "scope_fixture.h"

#include "dso_dispatch.h"
#include "owon_dso.h"
#include "owon_usb_fake.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace dso;
using namespace dsotest;

namespace {

using Strings = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;

const std::string kOpenFailed = "Failed to  open the USBTMC Device.";
// The closing zero belongs to the request, which makes it 14 bytes long. It also appears in the
// logged call, since the fake logs by length and does not stop at a zero.
const std::string kRequest = std::string("STARTMEMDEPTH") + '\0';

class OwonTest : public ScopeFixture {
protected:
    void SetUp() override { SetUpPlainFolder("[SDS 6062]\nSamplingType=1\nPinCount=2\n"); }

    // The first block on channel 1 and the second on channel 2, as one fetch.
    void QueueFetch(const OwonBlock& first, const OwonBlock& second)
    {
        // Replies are used up in the order queued: length header and block of the first, then
        // length header and block of the second.
        m_usb.QueueBlock(first.Bytes());
        m_usb.QueueBlock(second.Bytes());
    }
    // Without the 10-byte file header this block has 59 + 10000 = 10059 bytes, against 10069 for a
    // first one.
    static OwonBlock Second(char channel = '2')
    {
        OwonBlock b;
        b.first = false;
        b.channel = channel;
        return b;
    }
    // Opens the one scope with a first fetch of the given blocks.
    void Connect(const OwonBlock& first, const OwonBlock& second)
    {
        // Open already fetches, so the device and all its replies must be in place before it. The
        // logs are emptied at the end so that a test sees only what it causes itself.
        m_usb.AddDevice(COwonDSO::kVendorId, COwonDSO::kProductId);
        QueueFetch(first, second);
        ASSERT_TRUE(m_dso.Open());
        ASSERT_TRUE(m_dso.HasPacket());
        m_usb.calls.clear();
        m_boxes.clear();
    }

    // Declared before the driver: the fake's table is in place when the driver is built, and still
    // there when the driver is destroyed, as members go in reverse order.
    FakeOwonUsb m_usb;
    COwonDSO m_dso;
};

// The unrelated device takes number 0, so the first scope is device 1 with configuration 2 and
// interface 1. The second scope sits on another bus, and the count of 2 shows that the search
// covers both busses while only one scope is opened.
TEST_F(OwonTest, OpensTheFirstOfTwoScopesAndFetchesWhatItHolds)
{
    m_usb.AddDevice(0x1234, 0x5345);  // another device
    m_usb.AddDevice(COwonDSO::kVendorId, COwonDSO::kProductId);
    m_usb.AddDevice(COwonDSO::kVendorId, COwonDSO::kProductId, 1);
    QueueFetch(OwonBlock{}, Second());
    ASSERT_TRUE(m_dso.Open());
    EXPECT_EQ(m_dso.DeviceCount(), 2);
    const std::string write = "write 3 " + kRequest + " 2000";
    // Each block costs one request, one 12-byte length read and one data read of the announced
    // size. Endpoint 129 is endpoint 1 with the USB direction bit for input set.
    EXPECT_EQ(m_usb.calls, (Strings{"init", "open 1", "set_configuration 2", "claim 1", write, "read 129 12",
                                    "read 129 10069", write, "read 129 12", "read 129 10059"}));
    EXPECT_EQ(m_boxes, Strings{kConnected});
    // Set by hand, because this test calls the driver without the dispatch table; the last check
    // then shows that Close clears it.
    Oscilloscopeparamdata().m_bConnected = true;
    EXPECT_TRUE(m_dso.Identify());
    EXPECT_EQ(Oscilloscopeparamdata().m_strModel, "SDS6062");
    EXPECT_TRUE(Oscilloscopeparamdata().m_bSamplingType);
    m_usb.calls.clear();
    m_dso.Close();
    EXPECT_EQ(m_usb.calls, (Strings{"release 1", "close"}));
    EXPECT_FALSE(Oscilloscopeparamdata().m_bConnected);
}

// A failed open leaves no handle, so nothing follows it. Once there is a handle, a failed
// configuration or claim ends with release and close, in that order, and shows no message.
TEST_F(OwonTest, OpenFailuresCloseTheDeviceAndSayWhatTheySay)
{
    struct Case {
        const char* what;
        bool device, failOpen;
        int configuration, claim;
        Strings boxes;
        Strings calls;
    };
    const Case cases[] = {
        {"no device", false, false, 0, 0, {kNotFound}, {"init"}},
        {"open fails", true, true, 0, 0, {kOpenFailed}, {"init", "open 0"}},
        {"configuration fails", true, false, -1, 0, {}, {"init", "open 0", "set_configuration 1", "release 0", "close"}},
        {"claim fails", true, false, 0, -16, {},
         {"init", "open 0", "set_configuration 1", "claim 0", "release 0", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fake per case starts with an empty log and no devices. While it lives, the table's
        // functions answer from it; its end leaves no fake active, so m_usb is not used in this
        // test.
        dsotest::FakeOwonUsb usb;
        if (c.device)
            usb.AddDevice(COwonDSO::kVendorId, COwonDSO::kProductId);
        usb.failOpen = c.failOpen;
        usb.setConfigurationResult = c.configuration;
        usb.claimResult = c.claim;
        m_boxes.clear();
        COwonDSO dso;
        EXPECT_FALSE(dso.Open());
        EXPECT_FALSE(dso.IsOpen());
        EXPECT_EQ(m_boxes, c.boxes);
        EXPECT_EQ(usb.calls, c.calls);
    }
}

TEST_F(OwonTest, SamplesAndOffsetsComeFromTheBlockOfTheirChannel)
{
    OwonBlock first;
    first.verticalV = 2;
    first.offsetB = -3;
    first.factorF = 0.5f;
    first.counts.assign(10000, 4);
    // The lowest signed byte: taken as unsigned it would be 128, and the sample below would come
    // out as +1280.
    first.counts[0] = -128;
    OwonBlock second = Second();
    second.verticalV = 5;
    second.offsetB = 7;
    second.factorF = 0.25f;
    second.counts.assign(10000, -8);
    Connect(first, second);
    // The channel digit is byte 2 of a channel block: 10 + 2 = 12 after the file header, and 10069
    // + 2 = 10071 in the second block.
    EXPECT_EQ(m_dso.Packet()[12], '1');
    EXPECT_EQ(m_dso.Packet()[10071], '2');

    int offset = 0;
    EXPECT_TRUE(m_dso.GetChannelOffset(1, &offset));
    EXPECT_EQ(offset, -3);  // 2 x -3 x 0.5
    // The product is 8.75, so the expected 8 shows that the fraction is dropped and not rounded
    // up.
    EXPECT_TRUE(m_dso.GetChannelOffset(2, &offset));
    EXPECT_EQ(offset, 8);  // 5 x 7 x 0.25, read at 10100, 10108 and 10124

    // Offsets come from the packet already held, but each ReadWaveform fetches anew and needs its
    // own pair of blocks in the queue.
    QueueFetch(first, second);
    std::vector<int32_t> samples(10000);
    ASSERT_TRUE(m_dso.ReadWaveform(1, samples.data()));
    EXPECT_EQ(samples[0], -1280);  // -128 x 2 x 0.5 x 10
    EXPECT_EQ(samples[9999], 40);
    QueueFetch(first, second);
    ASSERT_TRUE(m_dso.ReadWaveform(2, samples.data()));
    EXPECT_EQ(samples[0], -100);  // -8 x 5 x 0.25 x 10
    unsigned a = 0, b = 0;
    EXPECT_TRUE(m_dso.GetRecordRange(&a, &b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 10000u);
}

TEST_F(OwonTest, AFirstBlockOfChannelTwoCarriesItsOwnScale)
{
    OwonBlock first;
    first.channel = '2';
    first.verticalV = 3;
    first.offsetB = 2;
    first.factorF = 1.0f;
    first.counts.assign(10000, 1);
    Connect(first, Second('1'));  // a second block of channel 1 is not used
    // Just the first block's 10 + 59 + 10000 bytes: the second block leaves nothing in the packet.
    EXPECT_EQ(m_dso.Packet().size(), 10069u);
    int offset = 0;
    EXPECT_TRUE(m_dso.GetChannelOffset(2, &offset));
    EXPECT_EQ(offset, 6);
    QueueFetch(first, Second('1'));
    std::vector<int32_t> samples(10000, 99);
    ASSERT_TRUE(m_dso.ReadWaveform(2, samples.data()));
    // 1 x 3 x 1.0 x 10, with the scale of the block that names channel 2, although that block came
    // first.
    EXPECT_EQ(samples[5], 30);
    // Channel 1 came in no block of this fetch.
    QueueFetch(first, Second('1'));
    // Refilled with a value the driver would not produce here, so a write by the failing read
    // would show.
    samples.assign(10000, 99);
    EXPECT_FALSE(m_dso.ReadWaveform(1, samples.data()));
    EXPECT_EQ(samples[0], 99);
}

TEST_F(OwonTest, TheLengthHeaderAnnouncesTheDataBytes)
{
    m_usb.AddDevice(COwonDSO::kVendorId, COwonDSO::kProductId);
    OwonBlock first;
    first.counts.resize(10065 - 69);
    // The length is little-endian: 0x51 + 0x27 x 256 = 10065, which is 69 bytes before the counts
    // plus 9996 counts. The nines that follow show that the later header bytes do not enter into
    // it.
    m_usb.QueueRead(Bytes{0x51, 0x27, 0x00, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    m_usb.QueueRead(first.Bytes());
    m_usb.QueueBlock(Second().Bytes());
    ASSERT_TRUE(m_dso.Open());
    EXPECT_EQ(m_usb.calls[6], "read 129 10065");
    // The second block follows the first block's bytes, wherever that ends.
    EXPECT_EQ(m_dso.Packet().size(), 10065u + 10059u);
    EXPECT_EQ(m_dso.Packet()[10065 + 2], '2');
}

TEST_F(OwonTest, TimePerDivisionFollowsTheModelLetterAndIndex)
{
    struct Case {
        const char* model;
        int32_t index;
        bool ok;
        int64_t ns;
    };
    // Index 3 separates the models: 20 ns for S, 25 ns for V and A. Index -1 is valid, so the
    // field is read as signed. The indexes -2 and 33 are refused and leave the 7 that ns starts
    // with. The longest entry, 100 s, is 100000000000 ns and needs 64 bits.
    const Case cases[] = {
        {"SPBS01", 0, true, 2},     {"SPBS01", 3, true, 20},      {"SPBV01", 0, true, 2},
        {"SPBV01", 3, true, 25},    {"SPBW01", 8, true, 1000},    {"SPBX01", -1, true, 1},
        {"SPBA01", 1, true, 5},     {"SPBA01", 3, true, 25},      {"SPBS01", 32, true, 100000000000},
        {"SPBV01", 31, true, 50000000000}, {"SPBS01", 33, false, 7}, {"SPBS01", -2, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.index));
        dsotest::FakeOwonUsb usb;
        usb.AddDevice(COwonDSO::kVendorId, COwonDSO::kProductId);
        OwonBlock first;
        first.model = c.model;
        first.timeBase = c.index;
        usb.QueueBlock(first.Bytes());
        usb.QueueBlock(Second().Bytes());
        COwonDSO dso;
        ASSERT_TRUE(dso.Open());
        int64_t ns = 7;
        EXPECT_EQ(dso.GetTimePerDiv(&ns), c.ok);
        EXPECT_EQ(ns, c.ns);
    }
}

TEST_F(OwonTest, TriggerTimeIsTenDivisionsLessThePagesPosition)
{
    OwonBlock first;
    first.timeBase = 8;  // 1 us per division
    Connect(first, Second());
    // Ten divisions of 1000 ns make 10000, less 500 gives 9500. The positions of 1e11 either way
    // do not fit in 32 bits, so a narrowed value would miss the expected time. All these whole
    // numbers are exact in a double, which allows the plain comparison.
    for (const auto& [position, expected] : {std::pair<int64_t, double>{0, 10000.0}, {500, 9500.0},
                                             {100000000000, 10000.0 - 1e11}, {-100000000000, 10000.0 + 1e11}}) {
        Oscilloscopeparamdata().m_owonSettings.m_nTriggerPosition = position;
        double t = 0;
        EXPECT_TRUE(m_dso.GetTriggerTime(&t, 0, 1));
        EXPECT_EQ(t, expected);
    }
}

TEST_F(OwonTest, UnknownModelCodesLeaveTheModel)
{
    OwonBlock first;
    first.model = "SPBS09";
    Connect(first, Second());
    // Set after connecting, so the text checked below is the one Identify found and left.
    Oscilloscopeparamdata().m_strModel = "None";
    EXPECT_TRUE(m_dso.Identify());
    EXPECT_EQ(Oscilloscopeparamdata().m_strModel, "None");
}

// A transfer that fails, comes back short or announces too much fails the whole fetch:
// nothing of it or of the fetch before is handed on.
TEST_F(OwonTest, AFailedTransferFailsTheFetchAndEveryReadOfItsPacket)
{
    OwonBlock good;
    good.timeBase = 3;
    good.counts.assign(10000, 5);
    // Replies for the scripts: half a block, a header announcing 0x7531 = 30001 bytes, and one
    // announcing 50, fewer than the 69 that come before the counts of a first block.
    Bytes shortBlock = good.Bytes();
    shortBlock.resize(5000);
    Bytes tooLong{0x31, 0x75, 0x00};  // 30001
    tooLong.resize(12);
    Bytes tiny{50, 0, 0};
    tiny.resize(12);
    struct Case {
        const char* what;
        std::function<void(dsotest::FakeOwonUsb&)> script;
    };
    const Case cases[] = {
        {"request not written", [](dsotest::FakeOwonUsb& u) { u.writeResult = 5; }},
        {"no length header", [](dsotest::FakeOwonUsb& u) { u.QueueReadError(); }},
        {"short length header", [](dsotest::FakeOwonUsb& u) { u.QueueRead(Bytes(11, 0)); }},
        {"more than a packet", [&](dsotest::FakeOwonUsb& u) { u.QueueRead(tooLong); }},
        {"shorter than its header", [&](dsotest::FakeOwonUsb& u) { u.QueueRead(tiny), u.QueueRead(Bytes(50, 0)); }},
        {"always short",
         [&](dsotest::FakeOwonUsb& u) {
             // Announces 0x2755 = 10069 bytes, then answers each permitted try with 5000, so the
             // tries run out without a full block.
             u.QueueRead(Bytes{0x55, 0x27, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
             for (int i = 0; i < COwonDSO::kMaxDataReads; ++i)
                 u.QueueRead(shortBlock);
         }},
        {"no second block", [&](dsotest::FakeOwonUsb& u) { u.QueueBlock(good.Bytes()), u.QueueReadError(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The preceding round leaves the device open, and its first script leaves writeResult at
        // 5. Both are undone here, or the good fetch inside Connect could not succeed.
        m_dso.Close();
        m_usb.writeResult = -1;
        Connect(good, Second());
        c.script(m_usb);
        std::vector<int32_t> samples(10000, 99);
        EXPECT_FALSE(m_dso.ReadWaveform(1, samples.data()));
        // The whole array is compared, so samples written before the failure was noticed would
        // show as well.
        EXPECT_EQ(samples, std::vector<int32_t>(10000, 99));
        EXPECT_FALSE(m_dso.HasPacket());
        int64_t ns = 7;
        int offset = 7;
        double t = 7;
        EXPECT_FALSE(m_dso.GetTimePerDiv(&ns));
        EXPECT_FALSE(m_dso.GetChannelOffset(1, &offset));
        EXPECT_FALSE(m_dso.GetTriggerTime(&t, 0, 1));
        EXPECT_EQ(ns, 7);
        EXPECT_EQ(offset, 7);
        EXPECT_EQ(t, 7);
        // The reads are bounded: never more than the named number of tries per block.
        EXPECT_LE(std::count(m_usb.calls.begin(), m_usb.calls.end(), "read 129 10069"), COwonDSO::kMaxDataReads);
    }
}

TEST_F(OwonTest, AShortReadIsRepeatedAndOldSamplesDoNotSurviveAShorterBlock)
{
    OwonBlock first;
    first.counts.assign(10000, 3);
    Connect(first, Second());
    OwonBlock shorter;
    shorter.counts.assign(100, 1);
    const Bytes block = shorter.Bytes();
    // The block has 69 + 100 = 169 bytes. The first read returns 100 of them and the second the
    // whole block again, so the repeated read must start the block over and not append to what
    // came before.
    m_usb.QueueRead(Bytes{uint8_t(block.size()), uint8_t(block.size() >> 8), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    m_usb.QueueRead(Bytes(block.begin(), block.begin() + 100));
    m_usb.QueueRead(block);
    m_usb.QueueBlock(Second().Bytes());
    std::vector<int32_t> samples(10000, 99);
    ASSERT_TRUE(m_dso.ReadWaveform(1, samples.data()));
    // Index 99 is the last count sent, 1 x 10. From index 100 on zeros are expected, neither the
    // 30 of the earlier fetch nor the 99 the array was filled with.
    EXPECT_EQ(samples[99], 10);
    EXPECT_EQ(samples[100], 0);
    EXPECT_EQ(samples[9999], 0);
}

// One capture in the host's order through the module's table, on the module's own driver.
TEST_F(OwonTest, ACaptureThroughTheModuleTable)
{
    m_usb.AddDevice(COwonDSO::kVendorId, COwonDSO::kProductId);
    OwonBlock first;
    first.timeBase = 8;  // 1 us per division
    first.counts.assign(10000, 2);
    // Queued before ConnectScope, whose opening of the driver uses up these four replies.
    QueueFetch(first, Second());
    Oscilloscopeparamdata().m_nBrand = kOwon;
    Oscilloscopeparamdata().m_owonSettings.m_nTriggerPosition = 500;
    const DsoFunctionTable& t = DsoModule()->functions;
    ASSERT_EQ(t.ConnectScope(0), 1);
    EXPECT_EQ(Oscilloscopeparamdata().m_strModel, "SDS6062");
    // The queue is empty here, so a fetch would fail and drop the packet; the time base and
    // trigger time read below show that it is still held.
    EXPECT_EQ(t.SetScopeRunState(1, 1), 1);
    double trigger = 0;
    EXPECT_EQ(t.GetScopeTriggerTime(&trigger, 1), 1);
    EXPECT_EQ(trigger, 9500.0);
    int level = 3;
    EXPECT_EQ(t.GetScopeTriggerLevel(&level), 1);
    EXPECT_EQ(level, 3);  // Owon has no trigger level to give
    int64_t perDiv = 0;
    EXPECT_EQ(t.GetScopeTimePerDiv(&perDiv), 1);
    // Twenty divisions of 1000 ns.
    EXPECT_EQ(t.GetScopeRecordDuration(perDiv), 20000.0);
    EXPECT_DOUBLE_EQ(t.GetScopeSampleRatio(20000, 10000, 1.0), 2.0);
    QueueFetch(first, Second());
    std::vector<int32_t> samples(10000);
    EXPECT_EQ(t.ReadScopeWaveform(1, samples.data()), 1);
    EXPECT_EQ(samples[0], 20);
    // A capture whose fetch fails reports it and keeps no packet for the time base.
    m_usb.QueueReadError();
    // The queued error meets the read of the first length header, so the fetch ends before any
    // data.
    EXPECT_EQ(t.ReadScopeWaveform(1, samples.data()), 0);
    EXPECT_EQ(t.GetScopeTimePerDiv(&perDiv), 0);
    EXPECT_EQ(t.GetScopeTriggerTime(&trigger, 1), 0);
    EXPECT_EQ(t.CloseScope(), 1);
    EXPECT_EQ(t.IsScopeConnected(), 0);
}

} // namespace
