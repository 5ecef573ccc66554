// Transfers on the current device: the three primitives, vendor requests, chunked
// bulk transfers announced by a set-up header, and the port and register functions.
#include "device_table.h"

#include <algorithm>
#include <cstring>

// Moves data to and from the current device, whose handles come from the shared table, so a device
// must be selected first. The exported functions end in three primitives, which resolve a handle
// and call the device: UsbReadDevice and UsbWriteCommand wrap AsyncDeviceIoCtrl, and the port and
// register functions send one-byte requests through them. A scanner transfer first announces its
// length and kind with a vendor request on the control handle, then moves the data over a bulk
// pipe; the header has to precede the data it describes.
static_assert(sizeof(UsbBulkHeader) == 8, "the caller's header has the 8 bytes it travels as");

namespace usblink {
namespace {

// Vendor request codes, sent as the request byte of a control transfer. The two register requests
// carry the register number in the value field; the other one-byte requests send 0 there.
enum : uint8_t {
    kBulkSetup = 130,
    kEppAddressWrite = 131,
    kEppDataRead = 132,
    kEppDataWrite = 133,
    kSppStatusRead = 134,
    kSppControlWrite = 135,
    kSppDataWrite = 136,
    kGpioOutputEnable = 137,
    kGpioRead = 138,
    kGpioWrite = 139,
    kRegisterWrite = 140,
    kStopDma = 141,
    kRegisterRead = 142,
};

// The device's serial-number string as 16-bit characters, at most `size` bytes.
bool ReadSerialText(UsbDevice& device, uint8_t* out, uint32_t size, uint32_t& returned)
{
    uint8_t descriptor[18];
    // Byte 16 is the index of the serial-number string; 0 means that the device has none.
    if (device.DeviceDescriptor(descriptor, kControlWaitMs) != UsbStatus::Ok || descriptor[16] == 0)
        return false;
    std::vector<uint8_t> text;
    // The first language the device offers (string descriptor 0).
    if (device.StringDescriptor(0, 0, text, kControlWaitMs) != UsbStatus::Ok || text.size() < 4 || text[1] != 3)
        return false;
    const uint16_t language = static_cast<uint16_t>(text[2] | (text[3] << 8));
    if (device.StringDescriptor(descriptor[16], language, text, kControlWaitMs) != UsbStatus::Ok ||
        text.size() < 2 || text[1] != 3)
        return false;
    // Trusts neither the length the descriptor states nor the bytes received, but takes the
    // smaller. The two header bytes are then dropped and the rest is rounded down to whole 16-bit
    // characters: 24 bytes give 22, or 11 characters, and 9 bytes give 6.
    const size_t length = std::min<size_t>(text[0], text.size());
    const size_t characters = length < 2 ? 0 : (length - 2) & ~size_t(1);
    returned = static_cast<uint32_t>(std::min<size_t>(characters, size));
    std::memcpy(out, text.data() + 2, returned);
    return true;
}

bool SendBulkHeader(const UsbBulkHeader& header)
{
    // The bytes are laid out by hand so that the length is little-endian on any host: 61440
    // (0xF000) travels as 00 F0 00 00. The reserved byte goes out as 0 whatever the caller's
    // header holds.
    const uint8_t bytes[8] = {header.direction,
                              header.kind,
                              header.value,
                              0,
                              static_cast<uint8_t>(header.length),
                              static_cast<uint8_t>(header.length >> 8),
                              static_cast<uint8_t>(header.length >> 16),
                              static_cast<uint8_t>(header.length >> 24)};
    return UsbWriteCommand(kBulkSetup, 0, sizeof bytes, bytes) != 0;
}

int ReadByte(uint8_t request, uint16_t value)
{
    // Starts at 0, so a request that succeeds without returning a byte reads as 0; only a failed
    // one gives -1.
    uint8_t byte = 0;
    if (!UsbReadDevice(request, value, 1, &byte))
        return -1;
    return byte;
}

int WriteByte(uint8_t request, uint16_t value, uint32_t byte)
{
    // Only the low 8 bits are sent: 0x1FF goes out as 0xFF.
    const uint8_t data = static_cast<uint8_t>(byte);
    return UsbWriteCommand(request, value, 1, &data) ? 1 : 0;
}

int WriteScanner(const void* data, uint32_t length, uint8_t kind, uint8_t value)
{
    // The length stays 0 here because UsbBulkOutTransfer fills it in for each chunk.
    UsbBulkHeader header{1, kind, value, 0, 0};
    return UsbBulkOutTransfer(data, length, &header);
}

} // namespace
} // namespace usblink

using namespace usblink;

extern "C" {

int AsyncWriteFile(UsbLinkHandle handle, const void* buffer, uint32_t count, uint32_t* written, void*)
{
    const auto link = FindHandle(handle);
    // The kind check keeps a control or bulk-in handle from being written to. A null buffer is
    // accepted only with a count of 0.
    if (!link || link->kind != LinkHandle::Kind::BulkOut || (!buffer && count > 0))
        return 0;
    const UsbTransfer t =
        link->device->BulkOut(link->endpoint, static_cast<const uint8_t*>(buffer), count, kBulkWaitMs);
    if (!t.ok())
        return 0;
    // Set only on success, so a caller that looks at the count after a failure sees its own
    // earlier value.
    if (written)
        *written = std::min(t.transferred, count);
    return 1;
}

int AsyncReadFile(UsbLinkHandle handle, void* buffer, uint32_t count, uint32_t* read, void*)
{
    const auto link = FindHandle(handle);
    if (!link || link->kind != LinkHandle::Kind::BulkIn || (!buffer && count > 0))
        return 0;
    const UsbTransfer t = link->device->BulkIn(link->endpoint, static_cast<uint8_t*>(buffer), count, kBulkWaitMs);
    if (!t.ok())
        return 0;
    // Capped at the requested count, which lets UsbBulkInTransfer subtract it from the remaining
    // length without wrapping below zero.
    if (read)
        *read = std::min(t.transferred, count);
    return 1;
}

int AsyncDeviceIoCtrl(UsbLinkHandle handle, uint32_t code, void* input, uint32_t inputSize, void* output,
                      uint32_t outputSize, uint32_t* returned, void*)
{
    // The local reference keeps the device open until this call returns, even if the handle is
    // closed meanwhile.
    const auto link = FindHandle(handle);
    if (!link)
        return 0;
    UsbDevice& device = *link->device;
    uint32_t count = 0;
    switch (code) {
    case USBLINK_IOCTL_GET_DEVICE_DESCRIPTOR: {
        // Read into a local copy first, so a failed request leaves the caller's buffer as it was.
        uint8_t descriptor[18];
        if (!output || outputSize < sizeof descriptor ||
            device.DeviceDescriptor(descriptor, kControlWaitMs) != UsbStatus::Ok)
            return 0;
        std::memcpy(output, descriptor, sizeof descriptor);
        count = sizeof descriptor;
        break;
    }
    case USBLINK_IOCTL_VENDOR_READ:
    case USBLINK_IOCTL_VENDOR_WRITE: {
        UsbVendorRequest request;
        if (!input || inputSize < sizeof request)
            return 0;
        // Copied out because the input is an untyped pointer that need not be aligned for the
        // record.
        std::memcpy(&request, input, sizeof request);
        // A request code is one byte on the wire; a larger one is refused, not cut to another request.
        if (request.request > 0xFF || request.length > 0xFFFF || request.value > 0xFFFF)
            return 0;
        const auto length = static_cast<uint16_t>(request.length);
        UsbTransfer t;
        if (code == USBLINK_IOCTL_VENDOR_READ) {
            // A read delivers into the output buffer and does not use the record's own buffer
            // pointer; a write takes its data from that pointer instead.
            if (length > 0 && (!output || outputSize < length))
                return 0;
            t = device.ControlIn(static_cast<uint8_t>(request.request), static_cast<uint16_t>(request.value), 0,
                                 static_cast<uint8_t*>(output), length, kControlWaitMs);
            // Only a read sets the count; a successful write reports 0 bytes returned.
            count = std::min<uint32_t>(t.transferred, length);
        } else {
            if (length > 0 && !request.buffer)
                return 0;
            t = device.ControlOut(static_cast<uint8_t>(request.request), static_cast<uint16_t>(request.value), 0,
                                  static_cast<const uint8_t*>(request.buffer), length, kControlWaitMs);
        }
        if (!t.ok())
            return 0;
        break;
    }
    case USBLINK_IOCTL_GET_SERIAL_NUMBER:
        if (!output || !ReadSerialText(device, static_cast<uint8_t*>(output), outputSize, count))
            return 0;
        break;
    default:
        return 0;
    }
    if (returned)
        *returned = count;
    return 1;
}

int UsbReadDevice(uint32_t request, uint32_t value, uint32_t length, void* buffer)
{
    // Masking to 16 bits comes before the range check in AsyncDeviceIoCtrl: request 0x10082
    // becomes 0x82 and is sent, while 0x182 stays too large and is refused. The masked length is
    // also passed as the output size, so the two agree.
    UsbVendorRequest r{request & 0xFFFF, length & 0xFFFF, buffer, value & 0xFFFF};
    uint32_t returned = 0;
    return AsyncDeviceIoCtrl(Table().control, USBLINK_IOCTL_VENDOR_READ, &r, sizeof r, buffer, r.length, &returned,
                             nullptr);
}

int UsbWriteCommand(uint32_t request, uint32_t value, uint32_t length, const void* data)
{
    UsbVendorRequest r{request & 0xFFFF, length & 0xFFFF, const_cast<void*>(data), value & 0xFFFF};
    uint32_t returned = 0;
    return AsyncDeviceIoCtrl(Table().control, USBLINK_IOCTL_VENDOR_WRITE, &r, sizeof r, nullptr, 0, &returned,
                             nullptr);
}

int UsbBulkInTransfer(void* buffer, uint32_t length)
{
    auto* at = static_cast<uint8_t*>(buffer);
    uint32_t remaining = length;
    int result = 0;
    int emptyReads = 0;
    // A short read just moves the position on and the loop asks for the rest: 100000 bytes start
    // with a chunk of 61440 and, if it arrives whole, go on with 38560. A length of 0 skips the
    // loop and returns 0.
    while (remaining > 0) {
        const uint32_t chunk = std::min(remaining, kBulkChunk);
        uint32_t read = 0;
        result = AsyncReadFile(Table().bulkIn, at, chunk, &read, nullptr);
        if (!result)
            return 0;
        if (read == 0) {
            // Counts only empty reads in a row, as any data resets it. Without the limit, a device
            // that keeps answering with nothing would hold the loop forever.
            if (++emptyReads == kEmptyReadLimit)
                return 0;
            continue;
        }
        emptyReads = 0;
        at += read;
        remaining -= read;
    }
    return result;
}

int UsbBulkOutTransfer(const void* data, uint32_t length, UsbBulkHeader* header)
{
    if (!header)
        return 0;
    const auto* at = static_cast<const uint8_t*>(data);
    uint32_t remaining = length;
    uint32_t written = 0;
    // Each chunk gets its own header: 130000 bytes go out as 61440, 61440 and 7120. The strict
    // comparison leaves the last chunk, even one of exactly 61440 bytes, to the code after the
    // loop.
    while (remaining > kBulkChunk) {
        header->length = kBulkChunk;
        if (!SendBulkHeader(*header) || !AsyncWriteFile(Table().bulkOut, at, kBulkChunk, &written, nullptr))
            return 0;
        at += kBulkChunk;
        remaining -= kBulkChunk;
    }
    // The caller's header is changed and ends up holding the last chunk's length. For a length of
    // 0 a header and an empty write are still sent.
    header->length = remaining;
    if (!SendBulkHeader(*header))
        return 0;
    return AsyncWriteFile(Table().bulkOut, at, remaining, &written, nullptr);
}

int UsbReadScanner(void* buffer, uint32_t length, uint32_t value)
{
    // Unlike a write, a read is announced once with its whole length, and UsbBulkInTransfer then
    // splits it without further headers.
    const UsbBulkHeader header{0, 0, static_cast<uint8_t>(value), 0, length};
    if (!SendBulkHeader(header))
        return 0;
    return UsbBulkInTransfer(buffer, length);
}

int UsbWriteScanner(const void* data, uint32_t length, uint32_t value)
{
    return WriteScanner(data, length, 0, static_cast<uint8_t>(value));
}

int UsbWriteScannerFw(const void* data, uint32_t length) { return WriteScanner(data, length, 1, 0); }

int UsbWriteScannerAD(const void* data, uint32_t length) { return WriteScanner(data, length, 0x11, 0); }

int GLWriteEPPAddressPort(uint32_t byte) { return WriteByte(kEppAddressWrite, 0, byte); }
int GLReadEPPDataPort(void) { return ReadByte(kEppDataRead, 0); }
int GLWriteEPPDataPort(uint32_t byte) { return WriteByte(kEppDataWrite, 0, byte); }
int GLReadSPPStatusPort(void) { return ReadByte(kSppStatusRead, 0); }

int GLWriteSPPControlPort(uint32_t byte)
{
    // Remembered before the write and whatever its result, because GLReadSPPControlPort returns
    // this copy without asking the device. There is one copy for the process, so it does not
    // follow a change of the current device.
    Table().sppControl = static_cast<uint8_t>(byte);
    return WriteByte(kSppControlWrite, 0, byte);
}

int GLReadSPPControlPort(void) { return Table().sppControl; }
int GLWriteSPPDataPort(uint32_t byte) { return WriteByte(kSppDataWrite, 0, byte); }
int GLGpioOE(uint32_t byte) { return WriteByte(kGpioOutputEnable, 0, byte); }
int GLGpioRead(void) { return ReadByte(kGpioRead, 0); }
int GLGpioWrite(uint32_t byte) { return WriteByte(kGpioWrite, 0, byte); }
int GLWriteRegister(uint32_t data, uint32_t reg) { return WriteByte(kRegisterWrite, reg & 0xFF, data); }
int SetFastEPP(void) { return WriteByte(kRegisterWrite, 15, 1); }
int StopDMA(void) { return UsbWriteCommand(kStopDma, 0, 0, nullptr) ? 1 : 0; }
int GLReadRegister(uint32_t reg) { return ReadByte(kRegisterRead, reg & 0xFF); }
int CheckControlWriteFlag(void) { return ReadByte(kRegisterRead, 32); }

int GetFFCFG(void)
{
    // The failure test must come first: -1 has all its bits set and would otherwise pass as 1.
    const int r = ReadByte(kRegisterRead, 24);
    if (r < 0)
        return -1;
    // Bit 3 wins over bit 2: 0x0C and 0x08 give 1, 0x04 gives 2, and a byte with neither bit gives
    // 0.
    return (r & 0x08) ? 1 : (r & 0x04) ? 2 : 0;
}

int GetConnectionType(void)
{
    const int r = ReadByte(kRegisterRead, 0);
    if (r < 0)
        return -1;
    // Only bit 3 of register 0 decides: 0x08 gives 1 and 0x07 gives 2.
    return (r & 0x08) ? 1 : 2;
}

} // extern "C"
