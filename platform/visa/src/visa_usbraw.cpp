// Raw USB devices: bulk out carries the bytes of a write as they are, each bulk-in transfer
// one piece of a reply. The libusb-1.0 backend is the default; tests install their own.
#include "visa_transport.h"

#ifdef PLATFORM_VISA_USB
#include <libusb.h>
#endif

#include <atomic>

namespace plat::visa {

namespace {

#ifdef PLATFORM_VISA_USB

ViStatus StatusOf(int rc)
{
    switch (rc) {
    case LIBUSB_SUCCESS: return VI_SUCCESS;
    case LIBUSB_ERROR_TIMEOUT: return VI_ERROR_TMO;
    case LIBUSB_ERROR_NO_DEVICE:
    case LIBUSB_ERROR_PIPE: return VI_ERROR_CONN_LOST;
    default: return VI_ERROR_IO;
    }
}

unsigned UsbTimeout(int timeoutMs) { return timeoutMs < 0 ? 0u : timeoutMs == 0 ? 1u : unsigned(timeoutMs); }

constexpr int kReadChunk = 16384;

class CUsbRawLink : public CTransport {
public:
    CUsbRawLink(libusb_context* ctx, libusb_device_handle* h, int iface, uint8_t in, uint8_t out)
        : m_ctx(ctx), m_h(h), m_iface(iface), m_in(in), m_out(out)
    {
    }
    ~CUsbRawLink() override
    {
        libusb_release_interface(m_h, m_iface);
        libusb_close(m_h);
        libusb_exit(m_ctx);
    }
    ViStatus Send(const std::string& bytes, int timeoutMs) override
    {
        std::string copy = bytes;
        int n = 0;
        const int rc = libusb_bulk_transfer(m_h, m_out, reinterpret_cast<unsigned char*>(copy.data()),
                                            int(copy.size()), &n, UsbTimeout(timeoutMs));
        if (rc == LIBUSB_SUCCESS && n != int(copy.size()))
            return VI_ERROR_IO;
        return StatusOf(rc);
    }
    ViStatus Receive(std::string& into, int timeoutMs) override
    {
        unsigned char buf[kReadChunk];
        int n = 0;
        const int rc = libusb_bulk_transfer(m_h, m_in, buf, sizeof buf, &n, UsbTimeout(timeoutMs));
        if (rc != LIBUSB_SUCCESS)
            return StatusOf(rc);
        into.append(reinterpret_cast<const char*>(buf), size_t(n));
        return n > 0 ? VI_SUCCESS : VI_ERROR_TMO;
    }

private:
    libusb_context* m_ctx;
    libusb_device_handle* m_h;
    int m_iface;
    uint8_t m_in, m_out;
};

std::string SerialOf(libusb_device_handle* h, const libusb_device_descriptor& d)
{
    unsigned char text[256] = {};
    if (!d.iSerialNumber || libusb_get_string_descriptor_ascii(h, d.iSerialNumber, text, sizeof text) <= 0)
        return {};
    return reinterpret_cast<const char*>(text);
}

class CLibusbBackend : public IUsbRawBackend {
public:
    std::vector<UsbRawDevice> Devices() override
    {
        std::vector<UsbRawDevice> found;
        Visit([&](libusb_device*, libusb_device_handle* h, const libusb_device_descriptor& d) {
            found.push_back({d.idVendor, d.idProduct, SerialOf(h, d)});
            return false;
        });
        return found;
    }

    std::unique_ptr<CTransport> Open(const UsbRawDevice& want) override
    {
        libusb_context* ctx = nullptr;
        if (libusb_init(&ctx) != 0)
            return nullptr;
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(ctx, &list);
        std::unique_ptr<CTransport> link;
        for (ssize_t i = 0; i < count && !link; ++i) {
            libusb_device_descriptor d{};
            if (libusb_get_device_descriptor(list[i], &d) != 0 || d.idVendor != want.vendor ||
                d.idProduct != want.product)
                continue;
            libusb_device_handle* h = nullptr;
            if (libusb_open(list[i], &h) != 0)
                continue;
            if (SerialOf(h, d) != want.serial) {
                libusb_close(h);
                continue;
            }
            libusb_config_descriptor* config = nullptr;
            if (libusb_get_active_config_descriptor(list[i], &config) == 0) {
                // The first interface with a bulk pipe each way.
                for (int f = 0; f < config->bNumInterfaces && !link; ++f) {
                    const libusb_interface_descriptor& alt = config->interface[f].altsetting[0];
                    uint8_t in = 0, out = 0;
                    for (int e = 0; e < alt.bNumEndpoints; ++e) {
                        const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                        if ((ep.bmAttributes & 3) == LIBUSB_TRANSFER_TYPE_BULK)
                            (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN ? in : out) = ep.bEndpointAddress;
                    }
                    libusb_set_auto_detach_kernel_driver(h, 1);
                    if (in && out && libusb_claim_interface(h, alt.bInterfaceNumber) == 0)
                        link = std::make_unique<CUsbRawLink>(ctx, h, alt.bInterfaceNumber, in, out);
                }
                libusb_free_config_descriptor(config);
            }
            if (!link)
                libusb_close(h);
        }
        if (list)
            libusb_free_device_list(list, 1);
        if (!link)
            libusb_exit(ctx);
        return link;
    }

private:
    template <class F>
    void Visit(F f)
    {
        libusb_context* ctx = nullptr;
        if (libusb_init(&ctx) != 0)
            return;
        libusb_device** list = nullptr;
        const ssize_t count = libusb_get_device_list(ctx, &list);
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device_descriptor d{};
            libusb_device_handle* h = nullptr;
            if (libusb_get_device_descriptor(list[i], &d) != 0 || libusb_open(list[i], &h) != 0)
                continue;
            const bool stop = f(list[i], h, d);
            libusb_close(h);
            if (stop)
                break;
        }
        if (list)
            libusb_free_device_list(list, 1);
        libusb_exit(ctx);
    }
};

#else

class CLibusbBackend : public IUsbRawBackend {
public:
    std::vector<UsbRawDevice> Devices() override { return {}; }
    std::unique_ptr<CTransport> Open(const UsbRawDevice&) override { return nullptr; }
};

#endif

CLibusbBackend g_libusb;
std::atomic<IUsbRawBackend*> g_backend{nullptr};

} // namespace

IUsbRawBackend* SetUsbRawBackend(IUsbRawBackend* backend)
{
    IUsbRawBackend* old = g_backend.exchange(backend);
    return old ? old : &g_libusb;
}

IUsbRawBackend& UsbRawBackend()
{
    IUsbRawBackend* b = g_backend.load();
    return b ? *b : g_libusb;
}

} // namespace plat::visa
