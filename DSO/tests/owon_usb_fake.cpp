/*
 * Stands in for a USB bus: plain static functions fill the driver's call table and reach the one
 * active fake through s_active. Devices added by a test are linked into the bus lists that the
 * driver walks. Each bulk read takes one reply from the front of a queue, while writes are only
 * logged and answered, so a test must queue replies in the order the driver reads. OwonBlock
 * builds the bytes of such a reply from readable fields.
 */
#include "owon_usb_fake.h"

#include <algorithm>
#include <cstring>

namespace dsotest {

FakeOwonUsb* FakeOwonUsb::s_active = nullptr;

FakeOwonUsb::FakeOwonUsb()
{
    // Filled by position, so the order must stay that of the members of UsbCalls.
    m_calls = {Init, FindBusses, FindDevices, GetBusses, Open, Close, SetConfiguration, Claim, Release, BulkWrite,
               BulkRead};
    s_active = this;
    m_previous = dso::SetUsbCalls(&m_calls);
}

FakeOwonUsb::~FakeOwonUsb()
{
    // Only the table goes back to the earlier one; s_active becomes null even if another fake was
    // active before.
    dso::SetUsbCalls(m_previous);
    s_active = nullptr;
}

void FakeOwonUsb::AddDevice(uint16_t vendor, uint16_t product, int bus)
{
    const int n = int(m_devices.size());
    // A list keeps its elements in place, so the pointers between descriptors and from busses stay
    // valid as devices are added.
    Device& d = m_devices.emplace_back();
    d.device.descriptor.idVendor = vendor;
    d.device.descriptor.idProduct = product;
    d.alt.bInterfaceNumber = uint8_t(n);
    d.interface.altsetting = &d.alt;
    d.interface.num_altsetting = 1;
    d.config.bConfigurationValue = uint8_t(n + 1);
    d.config.interface = &d.interface;
    d.config.bNumInterfaces = 1;
    d.device.config = &d.config;
    d.device.devnum = uint8_t(n);
    if (int(m_busses.size()) <= bus)
        m_busses.resize(size_t(bus) + 1);
    struct usb_device** link = &m_busses[size_t(bus)].devices;
    // Walks to the empty link at the end, so devices are found in the order they were added.
    while (*link)
        link = &(*link)->next;
    *link = &d.device;
    // Growing the vector may move the busses, so all their links are set again on each call.
    for (size_t i = 0; i < m_busses.size(); ++i)
        m_busses[i].next = i + 1 < m_busses.size() ? &m_busses[i + 1] : nullptr;
}

void FakeOwonUsb::QueueRead(const std::vector<unsigned char>& bytes) { m_replies.push_back(Reply{bytes, 0}); }

void FakeOwonUsb::QueueReadError(int code) { m_replies.push_back(Reply{{}, code}); }

void FakeOwonUsb::QueueBlock(const std::vector<unsigned char>& block)
{
    std::vector<unsigned char> header(12, 0);
    header[0] = uint8_t(block.size());
    header[1] = uint8_t(block.size() >> 8);
    header[2] = uint8_t(block.size() >> 16);
    QueueRead(header);
    QueueRead(block);
}

void FakeOwonUsb::Init() { s_active->calls.push_back("init"); }
int FakeOwonUsb::FindBusses() { return int(s_active->m_busses.size()); }
int FakeOwonUsb::FindDevices() { return int(s_active->m_devices.size()); }
usb_bus* FakeOwonUsb::GetBusses() { return s_active->m_busses.empty() ? nullptr : s_active->m_busses.data(); }

usb_dev_handle* FakeOwonUsb::Open(struct usb_device* device)
{
    s_active->calls.push_back("open " + std::to_string(device->devnum));
    if (s_active->failOpen)
        return nullptr;
    // Any non-null address serves as the handle, since no function here looks into it.
    return reinterpret_cast<usb_dev_handle*>(&s_active->m_handleToken);
}

int FakeOwonUsb::Close(usb_dev_handle*)
{
    s_active->calls.push_back("close");
    return 0;
}

int FakeOwonUsb::SetConfiguration(usb_dev_handle*, int value)
{
    s_active->calls.push_back("set_configuration " + std::to_string(value));
    return s_active->setConfigurationResult;
}

int FakeOwonUsb::Claim(usb_dev_handle*, int interface)
{
    s_active->calls.push_back("claim " + std::to_string(interface));
    return s_active->claimResult;
}

int FakeOwonUsb::Release(usb_dev_handle*, int interface)
{
    s_active->calls.push_back("release " + std::to_string(interface));
    return 0;
}

int FakeOwonUsb::BulkWrite(usb_dev_handle*, int endpoint, const char* bytes, int size, int timeout)
{
    s_active->calls.push_back("write " + std::to_string(endpoint) + " " + std::string(bytes, size_t(size)) + " " +
                              std::to_string(timeout));
    // A negative writeResult reports the full length as written.
    return s_active->writeResult < 0 ? size : s_active->writeResult;
}

int FakeOwonUsb::BulkRead(usb_dev_handle*, int endpoint, char* bytes, int size, int)
{
    s_active->calls.push_back("read " + std::to_string(endpoint) + " " + std::to_string(size));
    if (s_active->m_replies.empty())
        return -110;  // nothing within the time-out
    Reply r = s_active->m_replies.front();
    s_active->m_replies.pop_front();
    if (r.error)
        return r.error;
    // A reply is removed whole, so bytes beyond the requested size are lost to later reads.
    const size_t n = std::min(r.bytes.size(), size_t(size));
    std::memcpy(bytes, r.bytes.data(), n);
    return int(n);
}

std::vector<unsigned char> OwonBlock::Bytes() const
{
    std::vector<unsigned char> b;
    // Model code padded with zeros to 10 bytes; later offsets count from its end.
    if (first) {
        b.assign(model.begin(), model.end());
        b.resize(10, 0);
    }
    const size_t base = b.size();
    b.resize(base + 59, 0);
    // Stores the value lowest byte first, whatever the host's byte order.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[base + at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[base + 2] = uint8_t(channel);
    put(11, uint32_t(counts.size()));
    put(27, uint32_t(timeBase));
    put(31, uint32_t(offsetB));
    put(39, uint32_t(verticalV));
    uint32_t f = 0;
    // Copies the float's bit pattern; a conversion would turn 0.5 into 0.
    std::memcpy(&f, &factorF, sizeof f);
    put(55, f);
    for (int8_t c : counts)
        b.push_back(uint8_t(c));
    return b;
}

} // namespace dsotest
