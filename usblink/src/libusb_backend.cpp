// The USB backend on libusb-1.0. Synchronous transfers with a time-out: libusb
// cancels a transfer that times out and waits for its end before it returns.
#include "usb_backend.h"

#include <libusb.h>

#include <algorithm>
#include <tuple>
#include <mutex>

namespace usblink {
namespace {

// Finds, opens and talks to USB devices through libusb, behind the UsbBackend and UsbDevice
// interfaces. Enumerate returns plain records sorted by bus position; Open looks a record up again
// in a fresh device list, claims interface 0 and hands the handle to a LibusbDevice, which owns it
// until destruction. Transfers run on that handle, and StatusOf turns libusb's result into the
// library's status. Context sets libusb up on first use, so Enumerate and Open call it before they
// touch m_context.
constexpr uint8_t kVendorIn = 0xC0;  // IN, vendor request, to the device
constexpr uint8_t kVendorOut = 0x40; // OUT, vendor request, to the device

// libusb reports errors as negative numbers and success as zero or a byte count, so a control
// transfer that returns 18 is Ok. The time-out is kept apart from the other errors.
UsbStatus StatusOf(int rc)
{
    if (rc == LIBUSB_ERROR_TIMEOUT)
        return UsbStatus::Timeout;
    return rc < 0 ? UsbStatus::Failed : UsbStatus::Ok;
}

class LibusbDevice final : public UsbDevice {
public:
    // Takes ownership of the handle. Interface 0 must already be claimed on it, because the
    // destructor releases that claim.
    explicit LibusbDevice(libusb_device_handle* handle) : m_handle(handle) {}
    ~LibusbDevice() override
    {
        // The release has to come before the close, while the handle is still valid. With
        // automatic detaching switched on in Open, it also lets libusb reattach the kernel driver.
        libusb_release_interface(m_handle, 0);
        libusb_close(m_handle);
    }

    std::vector<UsbEndpoint> InterfaceEndpoints() override
    {
        std::vector<UsbEndpoint> endpoints;
        libusb_config_descriptor* config = nullptr;
        // Without an active configuration the list stays empty, which callers see as a device
        // without pipes.
        if (libusb_get_active_config_descriptor(libusb_get_device(m_handle), &config) != 0)
            return endpoints;
        if (config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0) {
            // Only the first alternate setting is read, and the endpoints keep their descriptor
            // order: FillSlot picks the pipes by position, so sorting or filtering here would
            // change which ones it opens.
            const libusb_interface_descriptor& alt = config->interface[0].altsetting[0];
            for (int i = 0; i < alt.bNumEndpoints; ++i)
                endpoints.push_back({alt.endpoint[i].bEndpointAddress, alt.endpoint[i].bmAttributes});
        }
        libusb_free_config_descriptor(config);
        return endpoints;
    }

    UsbStatus DeviceDescriptor(uint8_t (&descriptor)[18], unsigned timeoutMs) override
    {
        const int rc = libusb_control_transfer(m_handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                               LIBUSB_DT_DEVICE << 8, 0, descriptor, 18, timeoutMs);
        // A reply shorter than the full 18 bytes counts as a failure, since callers read fields up
        // to the end of the descriptor.
        if (rc >= 0 && rc < 18)
            return UsbStatus::Failed;
        return StatusOf(rc);
    }

    UsbStatus StringDescriptor(uint8_t index, uint16_t languageId, std::vector<uint8_t>& descriptor,
                               unsigned timeoutMs) override
    {
        uint8_t buffer[255] = {};
        // The descriptor type goes in the high byte of the value and the string index in the low
        // byte: index 3 gives 0x0303.
        const int rc = libusb_control_transfer(m_handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR,
                                               static_cast<uint16_t>((LIBUSB_DT_STRING << 8) | index), languageId,
                                               buffer, sizeof buffer, timeoutMs);
        if (rc < 0)
            return StatusOf(rc);
        // The vector is cut to the bytes received, possibly none, so callers must check its size
        // before reading the two header bytes. On an error it keeps its old contents.
        descriptor.assign(buffer, buffer + rc);
        return UsbStatus::Ok;
    }

    UsbTransfer ControlIn(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint16_t length,
                          unsigned timeoutMs) override
    {
        const int rc = libusb_control_transfer(
            m_handle, kVendorIn, request, value,
            index, data, length, timeoutMs);
        // A negative result is an error code, not a count, so it is reported as 0 bytes.
        return {StatusOf(rc), rc > 0 ? static_cast<uint32_t>(rc) : 0u};
    }

    UsbTransfer ControlOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data, uint16_t length,
                           unsigned timeoutMs) override
    {
        const int rc = libusb_control_transfer(
            m_handle, kVendorOut, request, value,
            index, const_cast<uint8_t*>(data), length, timeoutMs);
        return {StatusOf(rc), rc > 0 ? static_cast<uint32_t>(rc) : 0u};
    }

    UsbTransfer BulkIn(uint8_t endpoint, uint8_t* data, uint32_t length, unsigned timeoutMs) override
    {
        return Bulk(endpoint, data, length, timeoutMs);
    }

    UsbTransfer BulkOut(uint8_t endpoint, const uint8_t* data, uint32_t length, unsigned timeoutMs) override
    {
        return Bulk(endpoint, const_cast<uint8_t*>(data), length, timeoutMs);
    }

private:
    UsbTransfer Bulk(uint8_t endpoint, uint8_t* data, uint32_t length, unsigned timeoutMs)
    {
        // libusb takes the length as a signed int; a larger value would turn negative in the cast
        // below.
        if (length > 0x7FFFFFFFu)
            return {};
        int done = 0;
        const int rc = libusb_bulk_transfer(m_handle, endpoint, data, static_cast<int>(length), &done, timeoutMs);
        // The count comes from done, not from rc, because libusb can have moved part of the data
        // before a time-out.
        return {StatusOf(rc), done > 0 ? static_cast<uint32_t>(done) : 0u};
    }

    libusb_device_handle* m_handle;
};

class Libusb final : public UsbBackend {
public:
    std::vector<UsbDeviceInfo> Enumerate() override
    {
        std::vector<UsbDeviceInfo> devices;
        libusb_device** list = nullptr;
        if (!Context())
            return devices;
        const ssize_t n = libusb_get_device_list(m_context, &list);
        for (ssize_t i = 0; i < n; ++i) {
            libusb_device_descriptor d{};
            if (libusb_get_device_descriptor(list[i], &d) != 0)
                continue;
            UsbDeviceInfo info;
            info.vendorId = d.idVendor;
            info.productId = d.idProduct;
            info.bus = libusb_get_bus_number(list[i]);
            info.address = libusb_get_device_address(list[i]);
            uint8_t ports[8];
            // The result is 0 for a root hub and negative on error; ports then stays empty and the
            // device sorts ahead of others on its bus that have a port path.
            const int depth = libusb_get_port_numbers(list[i], ports, sizeof ports);
            if (depth > 0)
                info.ports.assign(ports, ports + depth);
            devices.push_back(std::move(info));
        }
        if (n >= 0)
            libusb_free_device_list(list, 1);
        // Port paths compare element by element, so on one bus {1, 4} comes before {2}. Putting
        // the ports ahead of the address keeps the order tied to the sockets, as an address can
        // change when a device is plugged in again.
        std::sort(devices.begin(), devices.end(), [](const UsbDeviceInfo& a, const UsbDeviceInfo& b) {
            return std::tie(a.bus, a.ports, a.address) < std::tie(b.bus, b.ports, b.address);
        });
        return devices;
    }

    std::unique_ptr<UsbDevice> Open(const UsbDeviceInfo& wanted) override
    {
        if (!Context())
            return nullptr;
        libusb_device** list = nullptr;
        const ssize_t n = libusb_get_device_list(m_context, &list);
        libusb_device_handle* handle = nullptr;
        for (ssize_t i = 0; i < n && !handle; ++i) {
            // Bus and address identify the device only while it stays connected; after a replug
            // the old record may match nothing, and Open returns null.
            if (libusb_get_bus_number(list[i]) != wanted.bus || libusb_get_device_address(list[i]) != wanted.address)
                continue;
            if (libusb_open(list[i], &handle) != 0)
                handle = nullptr;
        }
        // This drops the list's references to the devices. An open handle holds its own reference,
        // so it outlives the list.
        if (n >= 0)
            libusb_free_device_list(list, 1);
        if (!handle)
            return nullptr;
        // Must be set before the claim, which is the step that detaches a kernel driver bound to
        // the interface. The result is ignored because some platforms lack this feature; the claim
        // then decides.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        if (libusb_claim_interface(handle, 0) != 0) {
            libusb_close(handle);
            return nullptr;
        }
        return std::make_unique<LibusbDevice>(handle);
    }

private:
    bool Context()
    {
        // The call runs once even when libusb_init fails, so a failed start is not retried and
        // later calls keep returning false.
        std::call_once(m_once, [this] {
            if (libusb_init(&m_context) != 0)
                m_context = nullptr;
        });
        return m_context != nullptr;
    }

    std::once_flag m_once;
    libusb_context* m_context = nullptr;
};

} // namespace

UsbBackend& LibusbBackend()
{
    static Libusb backend; // left to the process's end: nothing is closed at unload
    return backend;
}

} // namespace usblink
