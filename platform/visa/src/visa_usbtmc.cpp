// USBTMC instruments on the USB bus: the interfaces a find lists, and the link of an opened
// one (the bulk-out message with its header, and a request for each reply chunk read from
// bulk-in).
#include "visa_transport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat::visa {

namespace {

// Names the USBTMC interfaces on the bus and turns such a name back into a working link.
// UsbtmcResources opens each candidate just long enough to read its serial number; OpenUsbtmc
// splits a name, finds the matching device, claims the interface and hands the handle with its two
// pipe addresses to CUsbtmcLink. There, Send and Receive both start with Header, which steps the
// tag that ties a reply to its request. The link takes no lock, so calls on one link must not
// overlap.
constexpr uint8_t kDevDepMsgOut = 1;
constexpr uint8_t kRequestDevDepMsgIn = 2;
constexpr int kHeaderSize = 12;
constexpr uint32_t kChunk = 4096;

// libusb reads 0 as no limit, so a negative time-out becomes 0 and a zero one becomes the shortest
// wait: -1 gives 0, 0 gives 1, 2000 stays 2000.
unsigned UsbTimeout(int timeoutMs) { return timeoutMs < 0 ? 0u : timeoutMs == 0 ? 1u : unsigned(timeoutMs); }

class CUsbtmcLink : public CTransport {
public:
    CUsbtmcLink(std::unique_ptr<IUsbDeviceHandle> h, uint8_t in, uint8_t out) : m_h(std::move(h)), m_in(in), m_out(out)
    {
    }

    ViStatus Send(const std::string& bytes, int timeoutMs) override
    {
        std::vector<uint8_t> msg = Header(kDevDepMsgOut, uint32_t(bytes.size()), 1);  // EOM
        msg.insert(msg.end(), bytes.begin(), bytes.end());
        // Pads the transfer to a multiple of four, while the header keeps the unpadded size. A
        // 6-byte command makes 18 bytes with its header: (18 + 3) & ~3 = 20, so two zeros follow.
        msg.resize((msg.size() + 3) & ~size_t(3), 0);
        int done = 0;
        const ViStatus s = m_h->Bulk(m_out, msg.data(), int(msg.size()), done, UsbTimeout(timeoutMs));
        return s == VI_SUCCESS && done != int(msg.size()) ? VI_ERROR_IO : s;
    }

    // Appends one chunk to into, leaving what is already there. The request and the reply are
    // separate transfers, and each may wait the full timeoutMs.
    ViStatus Receive(std::string& into, int timeoutMs) override
    {
        std::vector<uint8_t> request = Header(kRequestDevDepMsgIn, kChunk, 0);
        int done = 0;
        if (const ViStatus s = m_h->Bulk(m_out, request.data(), int(request.size()), done, UsbTimeout(timeoutMs));
            s != VI_SUCCESS)
            return s;
        // Room for the header, a full chunk and up to three padding bytes.
        std::vector<uint8_t> reply(kHeaderSize + kChunk + 3);
        int got = 0;
        if (const ViStatus s = m_h->Bulk(m_in, reply.data(), int(reply.size()), got, UsbTimeout(timeoutMs));
            s != VI_SUCCESS)
            return s;
        // The reply must echo the tag of the request just sent, and its complement. A late reply
        // to an earlier request carries an older tag and is refused.
        if (got < kHeaderSize || reply[0] != kRequestDevDepMsgIn || reply[1] != m_tag || reply[2] != uint8_t(~m_tag))
            return VI_ERROR_IO;
        uint32_t size = 0;
        for (int i = 3; i >= 0; --i)
            size = size << 8 | reply[size_t(4 + i)];  // little-endian
        // Drops the padding and never takes more than arrived: with got 20 and a stated size of 6,
        // 6 bytes are kept; with a stated size of 100, 8 are.
        size = std::min<uint32_t>(size, uint32_t(got - kHeaderSize));
        into.append(reinterpret_cast<const char*>(&reply[kHeaderSize]), size);
        // A reply with no payload counts as a time-out.
        return size ? VI_SUCCESS : VI_ERROR_TMO;
    }

private:
    std::vector<uint8_t> Header(uint8_t id, uint32_t size, uint8_t attributes)
    {
        // Runs from 1 to 255 and then back to 1, never 0: 0 gives 1, 254 gives 255, 255 gives 1.
        m_tag = uint8_t(m_tag % 255 + 1);
        std::vector<uint8_t> h(kHeaderSize, 0);
        h[0] = id;
        h[1] = m_tag;
        h[2] = uint8_t(~m_tag);
        // Lowest byte first: 4096 is written as 00 10 00 00.
        for (int i = 0; i < 4; ++i)
            h[size_t(4 + i)] = uint8_t(size >> (8 * i));
        h[8] = attributes;
        return h;
    }

    std::unique_ptr<IUsbDeviceHandle> m_h;  // closed last: releases the interface
    uint8_t m_in, m_out;
    uint8_t m_tag = 0;
};

bool ParseNumber(const std::string& s, unsigned& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose: "0x10" is 16, "10" is 10, "010" is 8. The whole text must be
    // used up and fit 16 bits; out is written even when the check fails.
    const unsigned long v = std::strtoul(s.c_str(), &end, 0);
    out = unsigned(v);
    return end && !*end && v <= 0xFFFF;
}

bool IsUsbtmc(const UsbInterfaceInfo& i, uint8_t& in, uint8_t& out)
{
    return i.interfaceClass == kUsbtmcClass && i.subclass == kUsbtmcSubclass && BulkPipes(i, in, out);
}

std::string Upper(std::string s)
{
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::vector<UsbtmcResource> UsbtmcResources()
{
    std::vector<UsbtmcResource> found;
    IUsbBus& bus = UsbBus();
    for (const UsbDeviceInfo& d : bus.Devices()) {
        // Gathered before the open, so a device without a USBTMC interface is never opened.
        std::vector<uint8_t> numbers;
        for (const UsbInterfaceInfo& i : d.interfaces) {
            uint8_t in = 0, out = 0;
            if (IsUsbtmc(i, in, out))
                numbers.push_back(i.number);
        }
        // The class asks every instrument for a serial number; one without is not listed.
        if (numbers.empty() || !d.serialIndex)
            continue;
        // No interface is claimed for this, and the handle closes at the end of the pass. A device
        // that cannot be opened gives an empty serial and is skipped.
        const std::unique_ptr<IUsbDeviceHandle> h = bus.Open(d);
        const std::string serial = h ? h->StringDescriptor(d.serialIndex) : std::string();
        if (serial.empty())
            continue;
        for (uint8_t n : numbers) {
            // The interface number is written only when it is not the first one.
            char name[VI_FIND_BUFLEN];
            // Interface 0 gives USB0::0x1234::0x5678::SN1::INSTR, interface 2 gives
            // USB0::0x1234::0x5678::SN1::2::INSTR.
            if (n == 0)
                std::snprintf(name, sizeof name, "USB0::0x%04X::0x%04X::%s::INSTR", d.vendor, d.product, serial.c_str());
            else
                std::snprintf(name, sizeof name, "USB0::0x%04X::0x%04X::%s::%u::INSTR", d.vendor, d.product,
                              serial.c_str(), unsigned(n));
            found.push_back({d.vendor, d.product, name});
        }
    }
    return found;
}

std::unique_ptr<CTransport> OpenUsbtmc(const std::string& resource)
{
    // USB<n>::vendor::product::serial[::interface][::INSTR]
    std::vector<std::string> parts;
    for (size_t at = 0;;) {
        const size_t sep = resource.find("::", at);
        parts.push_back(resource.substr(at, sep == std::string::npos ? std::string::npos : sep - at));
        if (sep == std::string::npos)
            break;
        at = sep + 2;
    }
    // The suffix is optional and matches in upper or lower case; without it four parts remain, or
    // five with an interface number.
    if (!parts.empty() && Upper(parts.back()) == "INSTR")
        parts.pop_back();
    unsigned vendor = 0, product = 0, number = 0;
    const bool hasNumber = parts.size() == 5;
    // The order matters: the part count is checked before the parts are indexed. An interface
    // number is one byte in USB, hence the limit of 255.
    if ((parts.size() != 4 && !hasNumber) || !ParseNumber(parts[1], vendor) || !ParseNumber(parts[2], product) ||
        parts[3].empty() || (hasNumber && (!ParseNumber(parts[4], number) || number > 255)))
        return nullptr;
    const std::string& serial = parts[3];
    IUsbBus& bus = UsbBus();
    for (const UsbDeviceInfo& d : bus.Devices()) {
        if (d.vendor != vendor || d.product != product || !d.serialIndex)
            continue;
        const UsbInterfaceInfo* chosen = nullptr;
        uint8_t in = 0, out = 0;
        for (const UsbInterfaceInfo& i : d.interfaces) {
            // Without a number in the name, the first USBTMC interface is taken. in and out keep
            // the pipes of the chosen one because the loop stops there.
            if ((!hasNumber || i.number == number) && IsUsbtmc(i, in, out)) {
                chosen = &i;
                break;
            }
        }
        if (!chosen)
            continue;  // not a USBTMC interface: the device is left alone
        std::unique_ptr<IUsbDeviceHandle> h = bus.Open(d);
        // The serial is compared before the claim, so a device with another serial keeps its
        // kernel driver. On any mismatch h closes and the search goes on.
        if (!h || h->StringDescriptor(d.serialIndex) != serial || !h->ClaimInterface(chosen->number))
            continue;
        return std::make_unique<CUsbtmcLink>(std::move(h), in, out);
    }
    return nullptr;
}

} // namespace plat::visa
