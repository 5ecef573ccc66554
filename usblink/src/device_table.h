// The process-wide device table of usblink and the library's own handles.
#pragma once

#include "usb_backend.h"
#include "usblink/usblink.h"

#include <cstdint>
#include <memory>

namespace usblink {

inline constexpr int kMaxDevices = 4;
inline constexpr uint32_t kBulkChunk = 61440; // 0xF000
// Reads in a row that complete with no bytes before a bulk read gives up.
inline constexpr int kEmptyReadLimit = 8;

// What a handle of the library stands for: a device's control handle or one of
// its bulk pipes. The three handles of a slot share the opened device.
struct LinkHandle {
    enum class Kind { Control, BulkIn, BulkOut };
    Kind kind = Kind::Control;
    std::shared_ptr<UsbDevice> device;
    uint8_t endpoint = 0;
};

// A new handle of the library for a link.
UsbLinkHandle RegisterHandle(std::shared_ptr<LinkHandle> link);
// The link of a handle, null for a handle that is not open (0, invalid, closed or unknown).
std::shared_ptr<LinkHandle> FindHandle(UsbLinkHandle handle);
// Closes a handle of the library; false when it was not open.
bool CloseLinkHandle(UsbLinkHandle handle);

struct DeviceSlot {
    UsbLinkHandle control = nullptr;
    UsbLinkHandle bulkIn = nullptr;
    UsbLinkHandle bulkOut = nullptr;
    char serial[12] = {}; // 11 characters and a zero byte
};

struct UsbDeviceTable {
    int count = 0;
    DeviceSlot slots[kMaxDevices];
    // The current device: copies of its three handles.
    UsbLinkHandle control = nullptr;
    UsbLinkHandle bulkIn = nullptr;
    UsbLinkHandle bulkOut = nullptr;
    uint8_t descriptor[18] = {}; // shared by CheckId and GetDevicePID
    uint8_t sppControl = 0;      // the last byte given to GLWriteSPPControlPort
};

UsbDeviceTable& Table();

} // namespace usblink
