// Discovery, the current device, serial numbers and id checks.
#include "usblink_fixture.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace usblink::fake {
namespace {

// Seven devices: index 0 and indexes 2 to 6 have configured ids, index 1 does not. The four slots
// go to bus indexes 0, 2, 3 and 4.
TEST_F(UsbLinkTest, AFifthDeviceThatOpensEndsDiscoveryAtFour)
{
    bus.Add(kVendor, 1, u"AAAAAAAA");
    bus.Add(0x4321, 1); // not a configured id: never opened
    for (int i = 0; i < 5; ++i)
        bus.Add(kVendor, 2, std::u16string(u"UNIT000") + char16_t(u'0' + i));
    EXPECT_EQ(FindScanner(0, 0), 1);
    EXPECT_EQ(GetDeviceCount(), 4);
    EXPECT_EQ(bus.devices[1].opened, 0);
    // The fifth was opened once, closed at once and given no slot; the sixth was not reached.
    EXPECT_EQ(bus.devices[5].opened, 1);
    EXPECT_EQ(bus.devices[5].open, 0);
    EXPECT_EQ(bus.devices[6].opened, 0);
    for (int i : {0, 2, 3, 4})
        EXPECT_EQ(bus.devices[i].open, 1) << i;
    // In bus order, device 0 selected.
    char serial[11];
    ASSERT_EQ(GetDeviceSerialNumber(serial, 3), 1);
    // Slot 3 is bus index 4, since the unconfigured device takes no slot; that is the unit added
    // with i = 2.
    EXPECT_EQ(std::string(serial, 11), "   UNIT0002");
    EXPECT_EQ(CurrentSerial(), "   AAAAAAAA");
    EXPECT_EQ(GetDeviceSerialNumber(serial, 4), 0);
}

// Slots are numbered without gaps: the device that failed to open leaves none behind, so slot 0 is
// the second device on the bus.
TEST_F(UsbLinkTest, ADeviceThatDoesNotOpenIsSkipped)
{
    bus.Add(kVendor, 1, u"AAAAAAAA").opens = false;
    bus.Add(kVendor, 2, u"BBBBBBBB");
    EXPECT_EQ(FindScanner(0, 0), 1);
    EXPECT_EQ(GetDeviceCount(), 1);
    EXPECT_EQ(CurrentSerial(), "   BBBBBBBB");
}

// A result of 1 for the ids 0, 0 does not mean that a device exists; a caller has to ask
// GetDeviceCount. Real ids with an empty table give 0.
TEST_F(UsbLinkTest, BothIdsZeroAcceptWithoutADevice)
{
    EXPECT_EQ(CheckId(0, 0), 1);
    EXPECT_EQ(FindScanner(0, 0), 1);
    EXPECT_EQ(GetDeviceCount(), 0);
    EXPECT_EQ(FindScanner(kVendor, 1), 0);
    EXPECT_EQ(UsbWriteCommand(131, 0, 0, nullptr), 0); // nothing selected
    EXPECT_TRUE(bus.calls.empty());
}

// Each row scans again from the start. When no device matches, as with product 9, the result is 0,
// yet both devices stay open and device 0 is the current one.
TEST_F(UsbLinkTest, IdsSelectTheMatchingDeviceOrKeepDeviceZero)
{
    struct Case {
        uint32_t vendor, product;
        int result;
        const char* selected;
    };
    const Case cases[] = {
        {kVendor, 2, 1, "   BBBBBBBB"},
        {0xFFFF0000u | kVendor, 0x10002, 1, "   BBBBBBBB"}, // the low 16 bits count
        {kVendor, 1, 1, "   AAAAAAAA"},
        {kVendor, 9, 0, "   AAAAAAAA"},
    };
    // Both ids are in the list that the fixture puts in the environment, so both devices get a
    // slot.
    bus.Add(kVendor, 1, u"AAAAAAAA");
    bus.Add(kVendor, 2, u"BBBBBBBB");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.vendor << ":" << c.product);
        EXPECT_EQ(FindScanner(c.vendor, c.product), c.result);
        EXPECT_EQ(GetDeviceCount(), 2);
        EXPECT_EQ(CurrentSerial(), c.selected);
        EXPECT_EQ(bus.OpenDevices(), 2); // the earlier scan's devices were closed
    }
    // CheckId moves the selection, and keeps it when nothing matches.
    EXPECT_EQ(CheckId(kVendor, 2), 1);
    EXPECT_EQ(CurrentSerial(), "   BBBBBBBB");
    EXPECT_EQ(CheckId(kVendor, 7), 0);
    EXPECT_EQ(CurrentSerial(), "   BBBBBBBB");
    // A device whose descriptor read fails compares as 0, 0 and does not match.
    bus.answer = [](const Call& c) {
        return c.kind == Call::Kind::DeviceDescriptor && c.device == 0 ? UsbStatus::Failed : UsbStatus::Ok;
    };
    // Device 0 would have matched, but its descriptor cannot be read, and device 1 has product 2,
    // so nothing matches.
    EXPECT_EQ(CheckId(kVendor, 1), 0);
}

// Three layouts come out as eleven characters. Leading zeros "0000" are dropped and the next
// eleven kept; a hyphen at index 6 keeps the first eleven; anything else becomes three blanks and
// the first eight. In the last row the low bytes of U+0141 and U+4E2D are 'A' and '-', and that
// hyphen is at index 1, so it is no mark.
TEST_F(UsbLinkTest, SerialRepliesAreReformattedToElevenCharacters)
{
    struct Case {
        std::u16string reply;
        std::string expected;
    };
    const Case cases[] = {
        {u"000012345678901", "12345678901"},           // four zeros, then eleven digits
        {u"0000123456789012345", "12345678901"},       // a longer reply: characters 4 to 14
        {u"AB1234-5678", "AB1234-5678"},               // a hyphen as the seventh character
        {u"AB1234-56789XYZ", "AB1234-5678"},
        {u"ABCDEFGH", "   ABCDEFGH"},                  // neither mark: three blanks and eight characters
        {u"ABCDEFGHIJKL", "   ABCDEFGH"},
        {u"XY", std::string("   XY\0\0\0\0\0\0", 11)}, // a short reply ends in zero bytes
        {u"\u0141\u4E2DCDEFGH", "   \x41\x2D" "CDEFGH"}, // the low byte of each character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected));
        // Close before clearing the list: the destructor of an open fake device lowers the open
        // count of its list entry, which must still be there.
        GeneCloseHandle();
        bus.devices.clear();
        bus.Add(kVendor, 1, c.reply);
        ASSERT_EQ(FindScanner(0, 0), 1);
        char slot[12];
        // The filler makes the twelfth byte a guard: it must still be 'Z' after eleven characters
        // are written.
        std::memset(slot, 'Z', sizeof slot);
        ASSERT_EQ(GetDeviceSerialNumber(slot, 0), 1);
        EXPECT_EQ(std::string(slot, 11), c.expected);
        EXPECT_EQ(slot[11], 'Z'); // no terminator
        char text[12];
        std::memset(text, 'Z', sizeof text);
        int length = 0;
        ASSERT_EQ(GetSerialNumber(text, &length), 1);
        EXPECT_EQ(length, 11);
        EXPECT_EQ(std::string(text, 11), c.expected);
        EXPECT_EQ(text[11], 'Z');
    }
}

TEST_F(UsbLinkTest, AFailedSerialRequestLeavesBufferLengthAndSlotEmpty)
{
    bus.Add(kVendor, 1, u"ABCDEFGH");
    ASSERT_EQ(FindScanner(0, 0), 1);
    // A rescan whose serial request fails keeps no text of the earlier scan.
    bus.answer = [](const Call& c) {
        return c.kind == Call::Kind::StringDescriptor ? UsbStatus::Failed : UsbStatus::Ok;
    };
    // A failed serial request does not make discovery fail; the device keeps its slot, with eleven
    // zero bytes for its text.
    ASSERT_EQ(FindScanner(0, 0), 1);
    char slot[11];
    ASSERT_EQ(GetDeviceSerialNumber(slot, 0), 1);
    EXPECT_EQ(std::string(slot, 11), std::string(11, '\0'));
    char text[11] = {'k', 'e', 'p', 't'};
    int length = 42;
    // On failure neither output is touched: the length stays 42 and the buffer keeps its text, so
    // a caller must look at the result first.
    EXPECT_EQ(GetSerialNumber(text, &length), 0);
    EXPECT_EQ(length, 42);
    EXPECT_EQ(std::string(text, 4), "kept");
}

TEST_F(UsbLinkTest, AfterGeneCloseHandleTheTableIsEmptyAndRequestsFail)
{
    bus.Add(kVendor, 1, u"ABCDEFGH");
    bus.Add(kVendor, 2, u"BBBBBBBB");
    ASSERT_EQ(FindScanner(0, 0), 1);
    ASSERT_EQ(GetDeviceCount(), 2);
    // Taken while the table is full, to be used again once its devices are closed.
    const UsbLinkHandle control = Table().control;
    EXPECT_EQ(GeneCloseHandle(), 1);
    EXPECT_EQ(GetDeviceCount(), 0);
    EXPECT_EQ(bus.OpenDevices(), 0);
    // Drops what discovery logged, so that the check for an empty log below covers just the
    // requests made after the close.
    bus.calls.clear();
    char serial[11];
    EXPECT_EQ(GetDeviceSerialNumber(serial, 0), 0);
    EXPECT_EQ(SetDeviceHandle(0), 0);
    // A failed register read gives -1, as 0 is a value a register can hold; the other calls here
    // fail with 0.
    EXPECT_EQ(GLReadRegister(1), -1);
    EXPECT_EQ(GLWriteRegister(1, 2), 0);
    uint8_t buffer[16];
    EXPECT_EQ(UsbReadScanner(buffer, sizeof buffer, 0), 0);
    EXPECT_EQ(GetDevicePID(0), 0);
    // A handle kept from before the close is refused too.
    uint8_t descriptor[18];
    uint32_t returned = 0;
    EXPECT_EQ(AsyncDeviceIoCtrl(control, USBLINK_IOCTL_GET_DEVICE_DESCRIPTOR, descriptor, 18, descriptor, 18,
                                &returned, nullptr),
              0);
    EXPECT_TRUE(bus.calls.empty());
    EXPECT_EQ(GeneCloseHandle(), 1); // again: nothing to close
}

TEST_F(UsbLinkTest, IndexArgumentsOutsideTheCountAreRefused)
{
    bus.Add(kVendor, 1, u"AAAAAAAA");
    bus.Add(kVendor, 2, u"BBBBBBBB");
    ASSERT_EQ(FindScanner(0, 0), 1);
    // Selects device 1, not the default 0, so that a refused index that reset the selection would
    // show.
    ASSERT_EQ(SetDeviceHandle(1), 1);
    struct Case {
        int index;
        int selectResult;
        int pid;
    };
    // With two devices, 2 is the first index out of range and 4 lies past the last of the four
    // slots. The second number is what GetDeviceSerialNumber returns, the third the product id,
    // where 0 means refused.
    for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 2}, Case{2, 0, 0}, Case{-1, 0, 0}, Case{4, 0, 0}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetDevicePID(c.index), c.pid);
        char serial[11];
        EXPECT_EQ(GetDeviceSerialNumber(serial, c.index), c.selectResult);
    }
    // Asking for the serial number or product id of another index does not move the selection.
    EXPECT_EQ(CurrentSerial(), "   BBBBBBBB");
    EXPECT_EQ(SetDeviceHandle(2), 0); // the count itself
    EXPECT_EQ(SetDeviceHandle(-1), 0);
    EXPECT_EQ(CurrentSerial(), "   BBBBBBBB");
    EXPECT_EQ(SetDeviceHandle(0), 1);
    EXPECT_EQ(CurrentSerial(), "   AAAAAAAA");
    // The product id is read from the device each time; a failed read gives 0.
    bus.answer = [](const Call&) { return UsbStatus::Failed; };
    EXPECT_EQ(GetDevicePID(1), 0);
}

// Position decides, not a search: the first endpoint must be bulk IN and the third bulk OUT. With
// {0x81, 0x02} a bulk OUT endpoint exists, but as the second, so no write pipe opens.
TEST_F(UsbLinkTest, PipesAreTheFirstAndThirdEndpointWhenBulk)
{
    struct Case {
        const char* name;
        std::vector<UsbEndpoint> endpoints;
        bool readOpens, writeOpens;
    };
    const Case cases[] = {
        {"bulk in, interrupt, bulk out", {{0x81, 2}, {0x83, 3}, {0x02, 2}}, true, true},
        {"interrupt first", {{0x81, 3}, {0x83, 3}, {0x02, 2}}, false, true},
        {"third pipe is IN", {{0x81, 2}, {0x02, 2}, {0x84, 2}}, true, false},
        {"two pipes only", {{0x81, 2}, {0x02, 2}}, true, false},
        {"no endpoints", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The close must come first, as the open fake device still refers to its entry in the
        // list.
        GeneCloseHandle();
        bus.devices.clear();
        bus.Add(kVendor, 1, u"ABCDEFGH").endpoints = c.endpoints;
        ASSERT_EQ(FindScanner(0, 0), 1);
        EXPECT_EQ(GetDeviceCount(), 1); // counted all the same
        EXPECT_EQ(Table().bulkIn != USBLINK_INVALID_HANDLE, c.readOpens);
        EXPECT_EQ(Table().bulkOut != USBLINK_INVALID_HANDLE, c.writeOpens);
        uint8_t data[4] = {};
        bus.calls.clear();
        EXPECT_EQ(UsbBulkInTransfer(data, 4) != 0, c.readOpens);
        EXPECT_EQ(UsbWriteScanner(data, 4, 0) != 0, c.writeOpens);
        EXPECT_EQ(GLWriteRegister(1, 2), 1); // the control handle works either way
        if (c.readOpens) {
            // For a bulk call the logged request field holds the endpoint address, here 0x81.
            EXPECT_EQ(bus.CallsOf(Call::Kind::BulkIn).at(0).request, c.endpoints[0].address);
        }
        if (c.writeOpens) {
            EXPECT_EQ(bus.CallsOf(Call::Kind::BulkOut).at(0).request, c.endpoints[2].address);
        }
    }
}

// Commas, blanks and line ends separate entries, and a # drops the rest of its line, so 3:4 and
// 7:8 are not read. In the last row come five digits, a letter, an empty half and a missing colon;
// the final 9:9 shows that a bad entry does not stop the parse.
TEST(UsbLinkDeviceIds, ListEntriesAreHexPairs)
{
    struct Case {
        const char* text;
        std::vector<DeviceId> ids;
    };
    const Case cases[] = {
        {"", {}},
        {"1234:5678", {{0x1234, 0x5678}}},
        {"04b4:1004,ABCD:ef01", {{0x04B4, 0x1004}, {0xABCD, 0xEF01}}},
        {"  1:2\n# a comment 3:4\n5:6 # 7:8\n", {{1, 2}, {5, 6}}},
        {"12345:1 1:12345 x:1 1: :1 1234 12g4:1 9:9", {{9, 9}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDeviceIdList(c.text), c.ids) << c.text;
}

TEST(UsbLinkDeviceIds, TheEnvironmentComesBeforeTheConfigFile)
{
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("usblink_ids_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "usblink");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read back.
    std::ofstream(dir / "usblink" / "devices") << "# our devices\nabcd:0001\nabcd:0002\n";
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    ::unsetenv("USBLINK_DEVICE_IDS");
    EXPECT_EQ(ConfiguredDeviceIds(), (std::vector<DeviceId>{{0xABCD, 1}, {0xABCD, 2}}));
    ::setenv("USBLINK_DEVICE_IDS", "1:2", 1);
    // The variable replaces the file's list; the two are not merged.
    EXPECT_EQ(ConfiguredDeviceIds(), (std::vector<DeviceId>{{1, 2}}));
    ::unsetenv("USBLINK_DEVICE_IDS");
    std::filesystem::remove_all(dir);
    // With neither the variable nor the file there, the list is empty.
    EXPECT_TRUE(ConfiguredDeviceIds().empty());
    ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace usblink::fake
