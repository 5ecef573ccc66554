// USBTMC instruments over libusb-1.0: the bulk-out message with its header,
// and a request for each reply chunk read from bulk-in.
#include "visa_transport.h"

#ifdef PLATFORM_VISA_USB
#include <libusb.h>
#endif

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat::visa {

#ifdef PLATFORM_VISA_USB

namespace {

constexpr uint8_t kDevDepMsgOut = 1;
constexpr uint8_t kRequestDevDepMsgIn = 2;
constexpr int kHeaderSize = 12;
constexpr uint32_t kChunk = 4096;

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

class CUsbtmcLink : public CTransport {
public:
    CUsbtmcLink(libusb_context* ctx, libusb_device_handle* h, int iface, uint8_t in, uint8_t out)
        : m_ctx(ctx), m_h(h), m_iface(iface), m_in(in), m_out(out)
    {
    }
    ~CUsbtmcLink() override
    {
        libusb_release_interface(m_h, m_iface);
        libusb_close(m_h);
        libusb_exit(m_ctx);
    }

    ViStatus Send(const std::string& bytes, int timeoutMs) override
    {
        std::vector<uint8_t> msg = Header(kDevDepMsgOut, uint32_t(bytes.size()), 1);
        msg.insert(msg.end(), bytes.begin(), bytes.end());
        msg.resize((msg.size() + 3) & ~size_t(3), 0);
        return Bulk(m_out, msg.data(), int(msg.size()), timeoutMs, nullptr);
    }

    ViStatus Receive(std::string& into, int timeoutMs) override
    {
        std::vector<uint8_t> request = Header(kRequestDevDepMsgIn, kChunk, 0);
        if (const ViStatus s = Bulk(m_out, request.data(), int(request.size()), timeoutMs, nullptr); s != VI_SUCCESS)
            return s;
        std::vector<uint8_t> reply(kHeaderSize + kChunk + 3);
        int got = 0;
        if (const ViStatus s = Bulk(m_in, reply.data(), int(reply.size()), timeoutMs, &got); s != VI_SUCCESS)
            return s;
        if (got < kHeaderSize || reply[0] != kRequestDevDepMsgIn)
            return VI_ERROR_IO;
        uint32_t size = 0;
        std::memcpy(&size, &reply[4], 4);  // little-endian on the wire and here
        size = std::min<uint32_t>(size, uint32_t(got - kHeaderSize));
        into.append(reinterpret_cast<const char*>(&reply[kHeaderSize]), size);
        return size ? VI_SUCCESS : VI_ERROR_TMO;
    }

private:
    std::vector<uint8_t> Header(uint8_t id, uint32_t size, uint8_t attributes)
    {
        m_tag = uint8_t(m_tag % 255 + 1);
        std::vector<uint8_t> h(kHeaderSize, 0);
        h[0] = id;
        h[1] = m_tag;
        h[2] = uint8_t(~m_tag);
        for (int i = 0; i < 4; ++i)
            h[size_t(4 + i)] = uint8_t(size >> (8 * i));
        h[8] = attributes;
        return h;
    }
    ViStatus Bulk(uint8_t ep, uint8_t* data, int length, int timeoutMs, int* done)
    {
        int n = 0;
        const int rc = libusb_bulk_transfer(m_h, ep, data, length, &n, UsbTimeout(timeoutMs));
        if (done)
            *done = n;
        return StatusOf(rc);
    }

    libusb_context* m_ctx;
    libusb_device_handle* m_h;
    int m_iface;
    uint8_t m_in, m_out;
    uint8_t m_tag = 0;
};

bool ParseNumber(const std::string& s, unsigned& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 0);
    out = unsigned(v);
    return end && !*end;
}

} // namespace

std::unique_ptr<CTransport> OpenUsbtmc(const std::string& resource)
{
    // USB<n>::vendor::product::serial[::interface]::INSTR
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        const size_t sep = resource.find("::", at);
        parts.push_back(resource.substr(at, sep == std::string::npos ? std::string::npos : sep - at));
        if (sep == std::string::npos)
            break;
        at = sep + 2;
    }
    unsigned vendor = 0, product = 0;
    if (parts.size() < 5 || !ParseNumber(parts[1], vendor) || !ParseNumber(parts[2], product))
        return nullptr;
    const std::string serial = parts[3];
    libusb_context* ctx = nullptr;
    if (libusb_init(&ctx) != 0)
        return nullptr;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(ctx, &list);
    std::unique_ptr<CTransport> link;
    for (ssize_t i = 0; i < count && !link; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) != 0 || d.idVendor != vendor || d.idProduct != product)
            continue;
        libusb_device_handle* h = nullptr;
        if (libusb_open(list[i], &h) != 0)
            continue;
        unsigned char text[256] = {};
        if (d.iSerialNumber &&
            libusb_get_string_descriptor_ascii(h, d.iSerialNumber, text, sizeof text) > 0 &&
            serial != reinterpret_cast<const char*>(text)) {
            libusb_close(h);
            continue;
        }
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_active_config_descriptor(list[i], &config) == 0) {
            for (int f = 0; f < config->bNumInterfaces && !link; ++f) {
                const libusb_interface_descriptor& alt = config->interface[f].altsetting[0];
                if (alt.bInterfaceClass != 0xFE || alt.bInterfaceSubClass != 3)
                    continue;
                uint8_t in = 0, out = 0;
                for (int e = 0; e < alt.bNumEndpoints; ++e) {
                    const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                    if ((ep.bmAttributes & 3) != LIBUSB_TRANSFER_TYPE_BULK)
                        continue;
                    (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN ? in : out) = ep.bEndpointAddress;
                }
                libusb_set_auto_detach_kernel_driver(h, 1);
                if (in && out && libusb_claim_interface(h, alt.bInterfaceNumber) == 0)
                    link = std::make_unique<CUsbtmcLink>(ctx, h, alt.bInterfaceNumber, in, out);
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

#else

std::unique_ptr<CTransport> OpenUsbtmc(const std::string&) { return nullptr; }

#endif

} // namespace plat::visa
