// Vendor requests, chunked bulk transfers, ports and registers, time-outs.
#include "usblink_fixture.h"

#include <numeric>

namespace usblink::fake {
namespace {

using Kind = Call::Kind;
// 60 * 1024 bytes, the most one bulk request carries. The expected splits below rest on it, so it
// has to agree with the library's own chunk size.
constexpr uint32_t kChunk = 61440;

// Builds the eight bytes expected with request 130: direction (1 write, 0 read), kind, value, a
// zero, then the length with its low byte first. A length of 61441, 0xF001, ends in 01 F0 00 00.
std::vector<uint8_t> Header(uint8_t direction, uint8_t kind, uint8_t value, uint32_t length)
{
    return {direction, kind, value, 0, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
}

// A write of nothing is not skipped: it sends a header with length 0 and an empty bulk write. For
// 2 * 61440 + 5 bytes there are six requests, and the last header announces 5.
TEST_F(UsbLinkTest, EachBulkWriteChunkIsAnnouncedByItsOwnHeader)
{
    struct Case {
        uint32_t length;
        std::vector<uint32_t> chunks;
    };
    const Case cases[] = {
        {kChunk, {kChunk}},
        {kChunk + 1, {kChunk, 1}},
        {0, {0}},
        {1, {1}},
        {2 * kChunk + 5, {kChunk, kChunk, 5}},
    };
    FindOne();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        bus.calls.clear();
        std::vector<uint8_t> data(c.length);
        std::iota(data.begin(), data.end(), uint8_t(0));
        UsbBulkHeader header{1, 0, 0, 0, 0};
        EXPECT_EQ(UsbBulkOutTransfer(data.data(), c.length, &header), 1);
        // The caller's header is reused for each chunk and its length overwritten, so it does not
        // hold the total afterwards.
        EXPECT_EQ(header.length, c.chunks.back()); // the caller's header holds the last chunk
        // Header, chunk, header, chunk, ...: each header gives its own chunk's length.
        ASSERT_EQ(bus.calls.size(), 2 * c.chunks.size());
        uint32_t offset = 0;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            // Headers sit at the even places of the log and their chunks at the odd ones.
            const Call& setup = bus.calls[2 * i];
            const Call& write = bus.calls[2 * i + 1];
            EXPECT_EQ(setup.kind, Kind::ControlOut);
            EXPECT_EQ(setup.request, 130);
            EXPECT_EQ(setup.data, Header(1, 0, 0, c.chunks[i]));
            EXPECT_EQ(write.kind, Kind::BulkOut);
            EXPECT_EQ(write.length, c.chunks[i]);
            EXPECT_TRUE(std::equal(write.data.begin(), write.data.end(), data.begin() + offset));
            offset += c.chunks[i];
        }
    }
}

// Only the low byte of the value goes into the header: 0x1A5 is sent as 0xA5 and 0x100 as 0. The
// length 300 is 0x12C, sent as 2C 01 00 00.
TEST_F(UsbLinkTest, HeaderBytesGiveDirectionKindAndValue)
{
    struct Case {
        const char* name;
        std::function<int(uint8_t*, uint32_t)> send;
        std::vector<uint8_t> header;
    };
    const Case cases[] = {
        {"data", [](uint8_t* d, uint32_t n) { return UsbWriteScanner(d, n, 0x1A5); }, Header(1, 0, 0xA5, 300)},
        {"firmware", [](uint8_t* d, uint32_t n) { return UsbWriteScannerFw(d, n); }, Header(1, 1, 0, 300)},
        {"AD data", [](uint8_t* d, uint32_t n) { return UsbWriteScannerAD(d, n); }, Header(1, 0x11, 0, 300)},
        {"read", [](uint8_t* d, uint32_t n) { return UsbReadScanner(d, n, 7); }, Header(0, 0, 7, 300)},
        {"read, whole length", [](uint8_t*, uint32_t) {
             // The 300-byte array passed in cannot take this read, so it has a buffer of its own,
             // static to outlast the call.
             static std::vector<uint8_t> big(kChunk + 2);
             return UsbReadScanner(big.data(), kChunk + 2, 0x100);
         }, Header(0, 0, 0, kChunk + 2)},
    };
    FindOne();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.calls.clear();
        uint8_t data[300] = {};
        EXPECT_EQ(c.send(data, sizeof data), 1);
        ASSERT_EQ(bus.Headers().size(), 1u); // a read is announced once, whatever its chunks
        EXPECT_EQ(bus.Headers()[0], c.header);
        EXPECT_EQ(bus.calls[0].value, 0);
        EXPECT_EQ(bus.calls[0].length, 8u);
    }
}

// Each request asks for the smaller of a chunk and what is left, whatever the read before it
// delivered. In the short reads row 61540 bytes are wanted: 100 arrive and leave 61440, 50 more
// leave 61390, which is the third request, kChunk - 50.
TEST_F(UsbLinkTest, BulkReadsComeInChunksOfWhatIsLeft)
{
    struct Case {
        const char* name;
        uint32_t length;
        std::deque<uint32_t> delivered; // bytes each read gives
        std::vector<uint32_t> asked;
    };
    const Case cases[] = {
        {"one chunk", kChunk, {}, {kChunk}},
        {"two chunks and a bit", 2 * kChunk + 10, {}, {kChunk, kChunk, 10}},
        {"short reads", kChunk + 100, {100, 50, kChunk}, {kChunk, kChunk, kChunk - 50}},
        {"empty reads between", 10, {0, 4, 0, 0, 6}, {10, 10, 6, 6, 6}},
    };
    FindOne();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.calls.clear();
        bus.nextInByte = 0;
        bus.bulkInSizes = c.delivered;
        std::vector<uint8_t> buffer(c.length, 0xEE);
        EXPECT_EQ(UsbBulkInTransfer(buffer.data(), c.length), 1);
        EXPECT_EQ(bus.BulkLengths(Kind::BulkIn), c.asked);
        // UsbBulkInTransfer announces nothing; the header of a read comes from UsbReadScanner.
        EXPECT_TRUE(bus.Headers().empty());
        // With the counter set back to 0, byte i must be i modulo 256; a gap, an overlap or a
        // leftover 0xEE breaks the sequence.
        for (uint32_t i = 0; i < c.length; ++i)
            ASSERT_EQ(buffer[i], static_cast<uint8_t>(i)) << i; // the bytes land in order, none skipped
    }
}

TEST_F(UsbLinkTest, ABulkReadOfNothingSendsNothingButUsbReadScannerSendsItsHeader)
{
    FindOne();
    uint8_t buffer[1];
    EXPECT_EQ(UsbBulkInTransfer(buffer, 0), 0);
    EXPECT_TRUE(bus.calls.empty());
    // The header goes out before the empty length is refused, so a call that returns 0 has still
    // sent a request.
    EXPECT_EQ(UsbReadScanner(buffer, 0, 3), 0);
    ASSERT_EQ(bus.calls.size(), 1u);
    EXPECT_EQ(bus.Headers().at(0), Header(0, 0, 3, 0));
}

TEST_F(UsbLinkTest, EmptyReadsInARowEndABulkRead)
{
    FindOne();
    // There must be at least kEmptyReadLimit zeros here: once the script is used up, the fake
    // delivers all that is asked and the read would succeed.
    bus.bulkInSizes = std::deque<uint32_t>(100, 0);
    uint8_t buffer[16];
    EXPECT_EQ(UsbBulkInTransfer(buffer, sizeof buffer), 0);
    EXPECT_EQ(bus.CallsOf(Kind::BulkIn).size(), size_t(kEmptyReadLimit));
}

// Three chunks make the write sequence header, write, header, write, header, write, so call 3 is
// the second write and call 4 the third header. A read has no headers, so its call 1 is the second
// chunk.
TEST_F(UsbLinkTest, AFailedChunkStopsATransferWithTheEarlierBytesMoved)
{
    struct Case {
        const char* name;
        int failingCall; // the index among the transfer's requests
        bool write;
        size_t requests; // requests made before it stopped
    };
    const Case cases[] = {
        {"first header", 0, true, 1},
        {"second write", 3, true, 4},
        {"last header", 4, true, 5},
        {"second read", 1, false, 2},
    };
    FindOne();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.calls.clear();
        bus.nextInByte = 0;
        size_t n = 0;
        // Counts this row's requests from 0 and fails the one chosen; the others succeed.
        bus.answer = [&n, &c](const Call&) { return n++ == size_t(c.failingCall) ? UsbStatus::Failed : UsbStatus::Ok; };
        std::vector<uint8_t> data(3 * kChunk, 0xEE);
        if (c.write) {
            EXPECT_EQ(UsbWriteScanner(data.data(), 3 * kChunk, 0), 0);
            const size_t writes = bus.CallsOf(Kind::BulkOut).size();
            // The log includes the write that failed: 4 requests hold 2 writes, 5 requests also 2,
            // and a failed first header none.
            EXPECT_EQ(writes, c.requests / 2);
        } else {
            EXPECT_EQ(UsbBulkInTransfer(data.data(), 3 * kChunk), 0);
            EXPECT_EQ(data[kChunk - 1], static_cast<uint8_t>(kChunk - 1)); // the first chunk arrived
            // The failed read delivered nothing, so the filler is still in place where the second
            // chunk would begin.
            EXPECT_EQ(data[kChunk], 0xEE);
        }
        EXPECT_EQ(bus.calls.size(), c.requests);
    }
}

// Arguments are cut to their low bits. A register write carries the register number as its data
// byte and the new value in the value field: (0x155, 0x1234) sends the byte 0x55 with value 0x34.
// A register read has the register number in the value field instead. SetFastEPP is such a write,
// of 15 to register 1.
TEST_F(UsbLinkTest, PortAndRegisterFunctionsSendTheirRequests)
{
    struct Case {
        const char* name;
        std::function<int()> call;
        Kind kind;
        uint8_t request;
        uint16_t value;
        std::vector<uint8_t> data; // sent by a write
        int result;
    };
    const Case cases[] = {
        {"EPP address", [] { return GLWriteEPPAddressPort(0x1AB); }, Kind::ControlOut, 131, 0, {0xAB}, 1},
        {"EPP data in", [] { return GLReadEPPDataPort(); }, Kind::ControlIn, 132, 0, {}, 0xa1},
        {"EPP data out", [] { return GLWriteEPPDataPort(0x12); }, Kind::ControlOut, 133, 0, {0x12}, 1},
        {"SPP status", [] { return GLReadSPPStatusPort(); }, Kind::ControlIn, 134, 0, {}, 0xa2},
        {"SPP control", [] { return GLWriteSPPControlPort(0x34); }, Kind::ControlOut, 135, 0, {0x34}, 1},
        {"SPP data", [] { return GLWriteSPPDataPort(0x56); }, Kind::ControlOut, 136, 0, {0x56}, 1},
        {"GPIO enable", [] { return GLGpioOE(0x0F); }, Kind::ControlOut, 137, 0, {0x0F}, 1},
        {"GPIO in", [] { return GLGpioRead(); }, Kind::ControlIn, 138, 0, {}, 0xa3},
        {"GPIO out", [] { return GLGpioWrite(0xF0); }, Kind::ControlOut, 139, 0, {0xF0}, 1},
        {"register write", [] { return GLWriteRegister(0x155, 0x1234); }, Kind::ControlOut, 140, 0x34, {0x55}, 1},
        {"fast EPP", [] { return SetFastEPP(); }, Kind::ControlOut, 140, 15, {1}, 1},
        {"stop DMA", [] { return StopDMA(); }, Kind::ControlOut, 141, 0, {}, 1},
        {"register read", [] { return GLReadRegister(0x1234); }, Kind::ControlIn, 142, 0x34, {}, 0xa4},
        {"control write flag", [] { return CheckControlWriteFlag(); }, Kind::ControlIn, 142, 32, {}, 0xa5},
        {"FIFO configuration", [] { return GetFFCFG(); }, Kind::ControlIn, 142, 24, {}, 1},
        {"connection type", [] { return GetConnectionType(); }, Kind::ControlIn, 142, 0, {}, 2},
        {"vendor read", [] { uint8_t b[3]; return UsbReadDevice(0x10099, 0x10007, 0x10003, b); }, Kind::ControlIn,
         0x99, 7, {}, 1}, // request, value and length: their low 16 bits
    };
    FindOne();
    // Keyed by request and value. Registers 24 and 0 hold 0x0C and 0x04, which their functions
    // reduce to 1 and 2; the other bytes come back unchanged.
    bus.devices[0].registers = {{{132, 0}, 0xA1}, {{134, 0}, 0xA2}, {{138, 0}, 0xA3}, {{142, 0x34}, 0xA4},
                                {{142, 32}, 0xA5}, {{142, 24}, 0x0C}, {{142, 0}, 0x04}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.calls.clear();
        EXPECT_EQ(c.call(), c.result);
        ASSERT_EQ(bus.calls.size(), 1u);
        const Call& sent = bus.calls[0];
        EXPECT_EQ(sent.kind, c.kind);
        EXPECT_EQ(sent.request, c.request);
        EXPECT_EQ(sent.value, c.value);
        EXPECT_EQ(sent.index, 0); // wIndex is always 0
        EXPECT_EQ(sent.timeoutMs, kControlWaitMs);
        if (c.kind == Kind::ControlOut) {
            EXPECT_EQ(sent.data, c.data);
        } else {
            // The plain vendor read asks for the three bytes it was given, 0x10003 cut to 16 bits;
            // the other reads ask for one.
            EXPECT_EQ(sent.length, c.request == 0x99 ? 3u : 1u);
        }
    }
}

// GetFFCFG gives 1 for bit 3, else 2 for bit 2, else 0. GetConnectionType looks at bit 3 alone: 1
// when set, 2 when clear. So 0xF3, with both bits clear, gives 0 and 2. A failed request gives -1
// in all three functions and is not taken for a register value.
TEST_F(UsbLinkTest, RegisterReadsAreReducedOrFailWithMinusOne)
{
    struct Case {
        int reg; // the byte register 24 and register 0 hold; -1: the request fails
        int ffcfg, connection;
    };
    const Case cases[] = {
        {0x0C, 1, 1}, // bits 3 and 2: bit 3 wins
        {0x08, 1, 1},
        {0x04, 2, 2},
        {0x00, 0, 2},
        {0xF3, 0, 2},
        {-1, -1, -1},
    };
    FindOne();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reg);
        bus.devices[0].registers = {{{142, 24}, uint8_t(c.reg)}, {{142, 0}, uint8_t(c.reg)}};
        bus.answer = [&c](const Call&) { return c.reg < 0 ? UsbStatus::Failed : UsbStatus::Ok; };
        EXPECT_EQ(GetFFCFG(), c.ffcfg);
        EXPECT_EQ(GetConnectionType(), c.connection);
        EXPECT_EQ(GLReadRegister(24), c.reg);
    }
}

// The cached byte tells what was last asked for, not what the device took. It is stored before the
// outcome is known, cut to eight bits, so 0x15A reads back as 0x5A even with no device.
TEST_F(UsbLinkTest, TheSppControlByteIsCachedEvenWhenItsWriteFails)
{
    EXPECT_EQ(GLWriteSPPControlPort(0x15A), 0); // no device
    EXPECT_EQ(GLReadSPPControlPort(), 0x5A);
    FindOne();
    bus.answer = [](const Call&) { return UsbStatus::Failed; };
    EXPECT_EQ(GLWriteSPPControlPort(0x3C), 0);
    EXPECT_EQ(GLReadSPPControlPort(), 0x3C);
    // The one call is the failed write.
    EXPECT_EQ(bus.calls.size(), 1u); // the read itself asks nothing
}

TEST_F(UsbLinkTest, ADeviceThatDoesNotAnswerFailsAfterTheWait)
{
    struct Case {
        const char* name;
        Kind silent; // the kind of request that gets no answer
        std::function<int()> call;
        int failure;
        uint64_t waitedMs;
    };
    // Three chunks long, so that a transfer which went on after a time-out would add further waits
    // to the clock. Being static, it can be used in the lambdas without a capture.
    static uint8_t buffer[3 * 61440];
    const Case cases[] = {
        {"vendor write", Kind::ControlOut, [] { return GLWriteRegister(1, 2); }, 0, 16000},
        {"vendor read", Kind::ControlIn, [] { return GLReadRegister(2); }, -1, 16000},
        {"descriptor", Kind::DeviceDescriptor, [] { return GetDevicePID(0); }, 0, 16000},
        {"bulk read", Kind::BulkIn, [] { return UsbBulkInTransfer(buffer, sizeof buffer); }, 0, 8000},
        {"bulk write", Kind::BulkOut, [] { return UsbWriteScanner(buffer, sizeof buffer, 0); }, 0, 8000},
        {"header of a write", Kind::ControlOut, [] { return UsbWriteScannerFw(buffer, 10); }, 0, 16000},
    };
    FindOne();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bus.calls.clear();
        bus.clockMs = 0;
        // Requests of other kinds still succeed. For the bulk write the header is answered and the
        // first chunk then waits 8000 ms; for the firmware write the header itself waits 16000 ms
        // and no bulk write follows.
        bus.answer = [&c](const Call& call) { return call.kind == c.silent ? UsbStatus::Timeout : UsbStatus::Ok; };
        EXPECT_EQ(c.call(), c.failure);
        // One wait ran out, and the transfer went no further.
        EXPECT_EQ(bus.clockMs, c.waitedMs);
        EXPECT_EQ(bus.calls.back().kind, c.silent);
    }
    // An answering device takes no time on the clock.
    bus.answer = nullptr;
    bus.clockMs = 0;
    EXPECT_EQ(UsbWriteScanner(buffer, sizeof buffer, 0), 1);
    EXPECT_EQ(bus.clockMs, 0u);
}

TEST_F(UsbLinkTest, PrimitivesRefuseWhatTheirHandleOrBuffersCannotCarry)
{
    FindOne();
    const UsbDeviceTable& t = Table();
    uint8_t data[32] = {};
    uint32_t count = 99;
    // Each pipe moves data one way only; the primitives give the bytes moved.
    EXPECT_EQ(AsyncReadFile(t.bulkOut, data, 4, &count, nullptr), 0);
    EXPECT_EQ(AsyncWriteFile(t.bulkIn, data, 4, &count, nullptr), 0);
    EXPECT_EQ(AsyncReadFile(t.control, data, 4, &count, nullptr), 0);
    EXPECT_EQ(AsyncReadFile(USBLINK_INVALID_HANDLE, data, 4, &count, nullptr), 0);
    EXPECT_EQ(AsyncReadFile(reinterpret_cast<UsbLinkHandle>(data), data, 4, &count, nullptr), 0);
    // A refused call leaves the count as the caller set it.
    EXPECT_EQ(count, 99u);
    bus.bulkInSizes = {3};
    EXPECT_EQ(AsyncReadFile(t.bulkIn, data, 4, &count, nullptr), 1);
    // A short read is a success for the primitive; asking for the rest is left to the chunked
    // functions.
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(AsyncWriteFile(t.bulkOut, data, 5, &count, nullptr), 1);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(bus.calls.size(), 2u);
    bus.calls.clear();

    // The fields are request, length, data and value, in that order. The request wants 4 bytes,
    // while the output buffer of the first call has 3.
    UsbVendorRequest read{142, 4, data, 0};
    EXPECT_EQ(AsyncDeviceIoCtrl(t.control, USBLINK_IOCTL_VENDOR_READ, &read, sizeof read, data, 3, &count, nullptr),
              0); // the reply would not fit
    // An input size of 8 does not cover the whole request structure.
    EXPECT_EQ(AsyncDeviceIoCtrl(t.control, USBLINK_IOCTL_VENDOR_READ, &read, 8, data, 4, &count, nullptr), 0);
    // 0x182 has the low byte 0x82, which is 130. The request number is refused as too wide here,
    // whereas UsbReadDevice cuts its arguments to 16 bits.
    UsbVendorRequest wide{0x182, 1, data, 0}; // not cut down to request 130
    EXPECT_EQ(AsyncDeviceIoCtrl(t.control, USBLINK_IOCTL_VENDOR_WRITE, &wide, sizeof wide, nullptr, 0, &count, nullptr),
              0);
    // A length of 1 with no data to send is refused before any request goes out.
    UsbVendorRequest noData{131, 1, nullptr, 0};
    EXPECT_EQ(
        AsyncDeviceIoCtrl(t.control, USBLINK_IOCTL_VENDOR_WRITE, &noData, sizeof noData, nullptr, 0, &count, nullptr),
        0);
    // A code that is none of the four is refused, and so is an output buffer one byte short of the
    // 18-byte descriptor.
    EXPECT_EQ(AsyncDeviceIoCtrl(t.control, 0x222000, data, 16, data, 16, &count, nullptr), 0);
    EXPECT_EQ(AsyncDeviceIoCtrl(t.control, USBLINK_IOCTL_GET_DEVICE_DESCRIPTOR, data, 18, data, 17, &count, nullptr),
              0);
    EXPECT_TRUE(bus.calls.empty());

    // The four control codes on a working device.
    EXPECT_EQ(AsyncDeviceIoCtrl(t.control, USBLINK_IOCTL_GET_DEVICE_DESCRIPTOR, data, 18, data, 18, &count, nullptr),
              1);
    EXPECT_EQ(count, 18u);
    EXPECT_EQ(data[8] | data[9] << 8, kVendor);
    EXPECT_EQ(data[10] | data[11] << 8, 1);
    std::memset(data, 0xEE, sizeof data);
    EXPECT_EQ(AsyncDeviceIoCtrl(t.control, USBLINK_IOCTL_GET_SERIAL_NUMBER, data, sizeof data, data, 6, &count,
                                nullptr),
              1);
    EXPECT_EQ(count, 6u); // three 16-bit characters fit
    // The text comes without the descriptor's length and type bytes. It is cut to the 6 bytes
    // offered, and the seventh still holds the filler.
    EXPECT_EQ(std::vector<uint8_t>(data, data + 7), (std::vector<uint8_t>{'A', 0, 'B', 0, 'C', 0, 0xEE}));
    bus.devices[0].registers = {{{142, 5}, 0x77}};
    UsbVendorRequest reg{142, 1, data, 5};
    // Vendor requests also work through the bulk handle; the control handle is not required.
    EXPECT_EQ(AsyncDeviceIoCtrl(t.bulkIn, USBLINK_IOCTL_VENDOR_READ, &reg, sizeof reg, data, 1, &count, nullptr), 1);
    EXPECT_EQ(data[0], 0x77);
    EXPECT_EQ(count, 1u);
    UsbVendorRequest write{139, 2, data, 9};
    EXPECT_EQ(AsyncDeviceIoCtrl(t.control, USBLINK_IOCTL_VENDOR_WRITE, &write, sizeof write, nullptr, 0, &count,
                                nullptr),
              1);
    // The first byte is the 0x77 just read, and the 0 is left from the second byte of the serial
    // text.
    EXPECT_EQ(bus.calls.back().data, (std::vector<uint8_t>{0x77, 0}));
    EXPECT_EQ(bus.calls.back().value, 9);
}

} // namespace
} // namespace usblink::fake
