// The device table: discovery by configured ids, the current device, serial numbers and id checks.
#include "device_table.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace usblink {
namespace {

UsbDeviceTable g_table;
UsbBackend* g_backend = nullptr;

// Open handles of the library. Lookups hand out a reference, so a transfer
// keeps its device open while another thread closes the table.
std::mutex g_handlesMutex;
std::map<UsbLinkHandle, std::shared_ptr<LinkHandle>> g_handles;

UsbLinkHandle OpenPipe(const std::shared_ptr<UsbDevice>& device, const std::vector<UsbEndpoint>& endpoints,
                       size_t pipe, bool in)
{
    if (!device || pipe >= endpoints.size() || !endpoints[pipe].IsBulk() || endpoints[pipe].IsIn() != in)
        return USBLINK_INVALID_HANDLE;
    auto link = std::make_shared<LinkHandle>();
    link->kind = in ? LinkHandle::Kind::BulkIn : LinkHandle::Kind::BulkOut;
    link->device = device;
    link->endpoint = endpoints[pipe].address;
    return RegisterHandle(std::move(link));
}

// Fills the next slot from an opened device; the pipes are the first and the
// third endpoint of interface 0, a bulk-in and a bulk-out one.
void FillSlot(DeviceSlot& slot, std::unique_ptr<UsbDevice> opened)
{
    std::shared_ptr<UsbDevice> device(std::move(opened));
    if (device) {
        auto link = std::make_shared<LinkHandle>();
        link->kind = LinkHandle::Kind::Control;
        link->device = device;
        slot.control = RegisterHandle(std::move(link));
    } else {
        slot.control = USBLINK_INVALID_HANDLE;
    }
    const std::vector<UsbEndpoint> endpoints = device ? device->InterfaceEndpoints() : std::vector<UsbEndpoint>{};
    slot.bulkIn = OpenPipe(device, endpoints, 0, true);
    slot.bulkOut = OpenPipe(device, endpoints, 2, false);
}

void FindDeviceInterfaces()
{
    g_table.count = 0;
    const std::vector<DeviceId> ids = ConfiguredDeviceIds();
    UsbBackend& backend = Backend();
    for (const UsbDeviceInfo& info : backend.Enumerate()) {
        if (std::find(ids.begin(), ids.end(), DeviceId(info.vendorId, info.productId)) == ids.end())
            continue;
        // A device that does not open is skipped; one that opens counts once a slot is free.
        if (!backend.Open(info))
            continue;
        if (g_table.count == kMaxDevices)
            break;
        DeviceSlot& slot = g_table.slots[g_table.count];
        FillSlot(slot, backend.Open(info));
        ++g_table.count;
        SetDeviceHandle(g_table.count - 1);
        // No stale text from an earlier scan when the request fails.
        std::memset(slot.serial, 0, sizeof slot.serial);
        int length = 0;
        GetSerialNumber(slot.serial, &length);
    }
    if (g_table.count > 0) {
        SetDeviceHandle(0);
    } else {
        g_table.control = g_table.bulkIn = g_table.bulkOut = nullptr;
    }
}

bool CountedIndex(int index) { return index >= 0 && index < g_table.count; }

// Reads the device descriptor of a device's control handle into the shared buffer.
bool ReadDescriptor(UsbLinkHandle control)
{
    uint32_t returned = 0;
    return AsyncDeviceIoCtrl(control, USBLINK_IOCTL_GET_DEVICE_DESCRIPTOR, g_table.descriptor,
                             sizeof g_table.descriptor, g_table.descriptor, sizeof g_table.descriptor, &returned,
                             nullptr) != 0;
}

uint16_t Field16(const uint8_t* d, int at) { return static_cast<uint16_t>(d[at] | (d[at + 1] << 8)); }

} // namespace

UsbDeviceTable& Table() { return g_table; }

void SetBackend(UsbBackend* backend) { g_backend = backend; }

UsbBackend& Backend() { return g_backend ? *g_backend : LibusbBackend(); }

UsbLinkHandle RegisterHandle(std::shared_ptr<LinkHandle> link)
{
    UsbLinkHandle handle = link.get();
    std::lock_guard lock(g_handlesMutex);
    g_handles.emplace(handle, std::move(link));
    return handle;
}

std::shared_ptr<LinkHandle> FindHandle(UsbLinkHandle handle)
{
    std::lock_guard lock(g_handlesMutex);
    const auto it = g_handles.find(handle);
    return it == g_handles.end() ? nullptr : it->second;
}

bool CloseLinkHandle(UsbLinkHandle handle)
{
    std::shared_ptr<LinkHandle> closed; // released outside the lock: it may close the device
    std::lock_guard lock(g_handlesMutex);
    const auto it = g_handles.find(handle);
    if (it == g_handles.end())
        return false;
    closed = std::move(it->second);
    g_handles.erase(it);
    return true;
}

} // namespace usblink

using namespace usblink;

extern "C" {

int FindScanner(uint32_t vendorId, uint32_t productId)
{
    if (g_table.count > 0)
        GeneCloseHandle();
    FindDeviceInterfaces();
    return CheckId(vendorId, productId);
}

int CheckId(uint32_t vendorId, uint32_t productId)
{
    const uint16_t vendor = static_cast<uint16_t>(vendorId);
    const uint16_t product = static_cast<uint16_t>(productId);
    if (vendor == 0 && product == 0)
        return 1;
    for (int i = 0; i < g_table.count; ++i) {
        std::memset(g_table.descriptor + 8, 0, 4);
        ReadDescriptor(g_table.slots[i].control); // its result is not looked at: a failed read compares as 0, 0
        if (Field16(g_table.descriptor, 8) == vendor && Field16(g_table.descriptor, 10) == product) {
            SetDeviceHandle(i);
            return 1;
        }
    }
    return 0;
}

int GetDevicePID(int index)
{
    if (!CountedIndex(index) || !ReadDescriptor(g_table.slots[index].control))
        return 0;
    return Field16(g_table.descriptor, 10);
}

int GeneCloseHandle(void)
{
    for (int i = 0; i < g_table.count; ++i) {
        DeviceSlot& slot = g_table.slots[i];
        for (UsbLinkHandle* h : {&slot.control, &slot.bulkIn, &slot.bulkOut}) {
            if (*h)
                CloseLinkHandle(*h);
            *h = nullptr;
        }
    }
    g_table.count = 0;
    g_table.control = g_table.bulkIn = g_table.bulkOut = nullptr;
    return 1;
}

int GetDeviceCount(void) { return g_table.count; }

int GetDeviceSerialNumber(char* buffer, int index)
{
    if (!CountedIndex(index) || !buffer)
        return 0;
    std::memcpy(buffer, g_table.slots[index].serial, 11);
    return 1;
}

int SetDeviceHandle(int index)
{
    if (!CountedIndex(index))
        return 0;
    g_table.control = g_table.slots[index].control;
    g_table.bulkIn = g_table.slots[index].bulkIn;
    g_table.bulkOut = g_table.slots[index].bulkOut;
    return 1;
}

int GetSerialNumber(char* buffer, int* length)
{
    uint8_t text[255] = {}; // a shorter reply ends in zero bytes
    uint32_t returned = 0;
    if (!buffer || !length ||
        !AsyncDeviceIoCtrl(g_table.control, USBLINK_IOCTL_GET_SERIAL_NUMBER, text, sizeof text, text, sizeof text,
                           &returned, nullptr))
        return 0;
    auto ch = [&](int i) { return static_cast<char>(text[2 * i]); }; // low byte of each 16-bit character
    char out[11];
    if (ch(0) == '0' && ch(1) == '0' && ch(2) == '0' && ch(3) == '0') {
        for (int i = 0; i < 11; ++i)
            out[i] = ch(4 + i);
    } else if (ch(6) == '-') {
        for (int i = 0; i < 11; ++i)
            out[i] = ch(i);
    } else {
        out[0] = out[1] = out[2] = ' ';
        for (int i = 0; i < 8; ++i)
            out[3 + i] = ch(i);
    }
    std::memcpy(buffer, out, sizeof out);
    *length = 11;
    return 1;
}

void SetHandle(UsbLinkHandle) {}

} // extern "C"
