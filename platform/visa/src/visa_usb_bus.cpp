// The USB bus over libusb-1.0 (the default of SetUsbBus): devices read from their
// descriptors, which libusb gives without opening them, and the handle of an opened device.
// Without libusb-1.0 at build time the bus is empty.
#include "visa_transport.h"

#ifdef PLATFORM_VISA_USB
#include <libusb.h>
#endif

#include <atomic>
#include <memory>
#include <mutex>
#include <set>

namespace plat::visa {

namespace {

#ifdef PLATFORM_VISA_USB

// Lists USB devices, opens one and moves bulk data over it, turning libusb's return codes into
// VISA status codes. Devices and Open both walk the bus through Visit, which takes its libusb
// context from Shared; each opened handle keeps a copy of that context. Callers get the current
// bus from UsbBus, which SetUsbBus can replace, and use BulkPipes to pick the endpoints to pass to
// Bulk.
ViStatus StatusOf(int rc)
{
    switch (rc) {
    case LIBUSB_SUCCESS: return VI_SUCCESS;
    case LIBUSB_ERROR_TIMEOUT: return VI_ERROR_TMO;
    case LIBUSB_ERROR_NO_DEVICE:
    // A stalled endpoint is reported the same way as an unplugged device.
    case LIBUSB_ERROR_PIPE: return VI_ERROR_CONN_LOST;
    default: return VI_ERROR_IO;
    }
}

// One context for the bus and every handle opened on it; the last holder ends it.
using Context = std::shared_ptr<libusb_context>;

Context NewContext()
{
    libusb_context* ctx = nullptr;
    // With a null context Visit returns at once, so Devices is empty and Open gives null.
    if (libusb_init(&ctx) != 0)
        return nullptr;
    return Context(ctx, [](libusb_context* c) { libusb_exit(c); });
}

// Packs bus and address into one number: bus 1, address 5 gives 0x0105. A device plugged in again
// can get another address, so Open compares vendor and product as well.
uint32_t LocationOf(libusb_device* d)
{
    return uint32_t(libusb_get_bus_number(d)) << 8 | libusb_get_device_address(d);
}

class CLibusbHandle : public IUsbDeviceHandle {
public:
    CLibusbHandle(Context ctx, libusb_device_handle* h) : m_ctx(std::move(ctx)), m_h(h) {}
    ~CLibusbHandle() override
    {
        // This body runs before m_ctx is destroyed, so the interfaces are released and the handle
        // closed while the context still lives.
        for (uint8_t number : m_claimed)
            libusb_release_interface(m_h, number);
        libusb_close(m_h);
    }
    std::string StringDescriptor(uint8_t index) override
    {
        unsigned char text[256] = {};
        // Index 0 means the device has no such string. The last byte is kept out of the call, so
        // the text stays zero-terminated.
        if (!index || libusb_get_string_descriptor_ascii(m_h, index, text, sizeof text - 1) <= 0)
            return {};
        return reinterpret_cast<const char*>(text);
    }
    bool ClaimInterface(uint8_t number) override
    {
        // Lets libusb detach a kernel driver at the claim and attach it again at the release.
        // Where this is unsupported, the claim is still tried.
        libusb_set_auto_detach_kernel_driver(m_h, 1);
        if (libusb_claim_interface(m_h, number) != 0)
            return false;
        m_claimed.insert(number);
        return true;
    }
    ViStatus Bulk(uint8_t endpoint, uint8_t* data, int length, int& done, unsigned timeoutMs) override
    {
        done = 0;
        // libusb takes a timeout of 0 as no limit. Part of the data can move before a time-out, so
        // done may be above 0 on failure.
        return StatusOf(libusb_bulk_transfer(m_h, endpoint, data, length, &done, timeoutMs));
    }

private:
    Context m_ctx;
    libusb_device_handle* m_h;
    std::set<uint8_t> m_claimed;
};

class CLibusbBus : public IUsbBus {
public:
    std::vector<UsbDeviceInfo> Devices() override
    {
        std::vector<UsbDeviceInfo> found;
        Visit([&](libusb_device* d, const libusb_device_descriptor& desc) {
            UsbDeviceInfo info;
            info.vendor = desc.idVendor;
            info.product = desc.idProduct;
            info.serialIndex = desc.iSerialNumber;
            info.location = LocationOf(d);
            libusb_config_descriptor* config = nullptr;
            // A device whose active configuration cannot be read is still listed, with no
            // interfaces.
            if (libusb_get_active_config_descriptor(d, &config) == 0) {
                for (int f = 0; f < config->bNumInterfaces; ++f) {
                    if (config->interface[f].num_altsetting < 1)
                        continue;
                    const libusb_interface_descriptor& alt = config->interface[f].altsetting[0];
                    UsbInterfaceInfo i{alt.bInterfaceNumber, alt.bInterfaceClass, alt.bInterfaceSubClass,
                                       alt.bInterfaceProtocol, {}};
                    for (int e = 0; e < alt.bNumEndpoints; ++e)
                        i.endpoints.push_back({alt.endpoint[e].bEndpointAddress, alt.endpoint[e].bmAttributes});
                    info.interfaces.push_back(std::move(i));
                }
                libusb_free_config_descriptor(config);
            }
            found.push_back(std::move(info));
            return false;
        });
        return found;
    }

    std::unique_ptr<IUsbDeviceHandle> Open(const UsbDeviceInfo& want) override
    {
        std::unique_ptr<IUsbDeviceHandle> handle;
        Visit([&](libusb_device* d, const libusb_device_descriptor& desc) {
            if (LocationOf(d) != want.location || desc.idVendor != want.vendor || desc.idProduct != want.product)
                return false;
            libusb_device_handle* h = nullptr;
            // Shared locks m_mutex, which Visit no longer holds while it calls this.
            if (libusb_open(d, &h) == 0)
                handle = std::make_unique<CLibusbHandle>(Shared(), h);
            // The walk ends at the match even if the open failed; handle is then null.
            return true;
        });
        return handle;
    }

private:
    Context Shared()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A failed start leaves m_ctx null, so the next call tries again.
        if (!m_ctx)
            m_ctx = NewContext();
        return m_ctx;
    }
    // Calls f on each device with its device descriptor until f answers true.
    template <class F>
    Context Visit(F f)
    {
        const Context ctx = Shared();
        if (!ctx)
            return ctx;
        libusb_device** list = nullptr;
        // On failure count is negative and the loop is skipped.
        const ssize_t count = libusb_get_device_list(ctx.get(), &list);
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device_descriptor desc{};
            if (libusb_get_device_descriptor(list[i], &desc) == 0 && f(list[i], desc))
                break;
        }
        // The 1 also drops the list's reference to each device; an opened handle holds its own.
        if (list)
            libusb_free_device_list(list, 1);
        return ctx;
    }

    std::mutex m_mutex;
    Context m_ctx;
};

#else

class CLibusbBus : public IUsbBus {
public:
    std::vector<UsbDeviceInfo> Devices() override { return {}; }
    std::unique_ptr<IUsbDeviceHandle> Open(const UsbDeviceInfo&) override { return nullptr; }
};

#endif

CLibusbBus g_libusb;
std::atomic<IUsbBus*> g_bus{nullptr};

} // namespace

// Null brings back the libusb bus. The result is never null, so it can be passed in later to
// restore the earlier bus; the caller keeps ownership.
IUsbBus* SetUsbBus(IUsbBus* bus)
{
    IUsbBus* old = g_bus.exchange(bus);
    return old ? old : &g_libusb;
}

IUsbBus& UsbBus()
{
    IUsbBus* b = g_bus.load();
    return b ? *b : g_libusb;
}

// True only with a bulk endpoint each way; the first of each direction wins. Zero can mean "none
// yet" because endpoint 0 is the control endpoint.
bool BulkPipes(const UsbInterfaceInfo& i, uint8_t& in, uint8_t& out)
{
    in = out = 0;
    for (const UsbEndpointInfo& e : i.endpoints) {
        // The low two bits hold the transfer type, and 2 is bulk.
        if ((e.attributes & 3) != 2)
            continue;
        // The top bit of the address gives the direction: 0x81 is in, 0x02 is out.
        uint8_t& pipe = (e.address & 0x80) ? in : out;
        if (!pipe)
            pipe = e.address;
    }
    return in && out;
}

} // namespace plat::visa
