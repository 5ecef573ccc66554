// Raw USB devices: bulk out carries the bytes of a write as they are, each bulk-in transfer
// one piece of a reply. The default backend takes them from the USB bus; tests install their
// own. A raw device is always one the caller named by vendor and product code.
#include "visa_transport.h"

#include <atomic>

namespace plat::visa {

namespace {

unsigned UsbTimeout(int timeoutMs) { return timeoutMs < 0 ? 0u : timeoutMs == 0 ? 1u : unsigned(timeoutMs); }

constexpr int kReadChunk = 16384;

class CUsbRawLink : public CTransport {
public:
    CUsbRawLink(std::unique_ptr<IUsbDeviceHandle> h, uint8_t in, uint8_t out) : m_h(std::move(h)), m_in(in), m_out(out)
    {
    }
    ViStatus Send(const std::string& bytes, int timeoutMs) override
    {
        std::string copy = bytes;
        int n = 0;
        const ViStatus s =
            m_h->Bulk(m_out, reinterpret_cast<uint8_t*>(copy.data()), int(copy.size()), n, UsbTimeout(timeoutMs));
        return s == VI_SUCCESS && n != int(copy.size()) ? VI_ERROR_IO : s;
    }
    ViStatus Receive(std::string& into, int timeoutMs) override
    {
        uint8_t buf[kReadChunk];
        int n = 0;
        const ViStatus s = m_h->Bulk(m_in, buf, sizeof buf, n, UsbTimeout(timeoutMs));
        if (s != VI_SUCCESS)
            return s;
        into.append(reinterpret_cast<const char*>(buf), size_t(n));
        return n > 0 ? VI_SUCCESS : VI_ERROR_TMO;
    }

private:
    std::unique_ptr<IUsbDeviceHandle> m_h;
    uint8_t m_in, m_out;
};

class CBusRawBackend : public IUsbRawBackend {
public:
    std::vector<UsbRawDevice> Devices(unsigned vendor, unsigned product) override
    {
        std::vector<UsbRawDevice> found;
        IUsbBus& bus = UsbBus();
        for (const UsbDeviceInfo& d : bus.Devices()) {
            if (d.vendor != vendor || d.product != product)
                continue;
            const std::unique_ptr<IUsbDeviceHandle> h = bus.Open(d);
            if (h)
                found.push_back({d.vendor, d.product, h->StringDescriptor(d.serialIndex)});
        }
        return found;
    }

    std::unique_ptr<CTransport> Open(const UsbRawDevice& want) override
    {
        IUsbBus& bus = UsbBus();
        for (const UsbDeviceInfo& d : bus.Devices()) {
            if (d.vendor != want.vendor || d.product != want.product)
                continue;
            std::unique_ptr<IUsbDeviceHandle> h = bus.Open(d);
            if (!h || h->StringDescriptor(d.serialIndex) != want.serial)
                continue;
            // The first interface with a bulk pipe each way.
            for (const UsbInterfaceInfo& i : d.interfaces) {
                uint8_t in = 0, out = 0;
                if (BulkPipes(i, in, out) && h->ClaimInterface(i.number))
                    return std::make_unique<CUsbRawLink>(std::move(h), in, out);
            }
        }
        return nullptr;
    }
};

CBusRawBackend g_busRaw;
std::atomic<IUsbRawBackend*> g_backend{nullptr};

} // namespace

IUsbRawBackend* SetUsbRawBackend(IUsbRawBackend* backend)
{
    IUsbRawBackend* old = g_backend.exchange(backend);
    return old ? old : &g_busRaw;
}

IUsbRawBackend& UsbRawBackend()
{
    IUsbRawBackend* b = g_backend.load();
    return b ? *b : g_busRaw;
}

} // namespace plat::visa
