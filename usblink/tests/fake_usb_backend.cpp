/*
 * Plays a USB bus in memory. Open hands out device objects that hold a reference to the Backend
 * and an index into its device list. A descriptor, control or bulk request on such an object fills
 * in a Call and passes it to Answer, which settles the status, moves the clock on a time-out and
 * logs the call; data from the script follows only after Ok. The Backend must outlive the objects
 * it opened, and their entries must stay in the list until they are destroyed, because their
 * destructors write to it.
 */
#include "fake_usb_backend.h"

#include <algorithm>
#include <cstring>

namespace usblink::fake {
namespace {

class OpenedDevice final : public UsbDevice {
public:
    OpenedDevice(Backend& bus, int index) : m_bus(bus), m_index(index) { ++bus.devices[index].open; }
    ~OpenedDevice() override { --m_bus.devices[m_index].open; }

    std::vector<UsbEndpoint> InterfaceEndpoints() override { return Dev().endpoints; }

    UsbStatus DeviceDescriptor(uint8_t (&d)[18], unsigned timeoutMs) override
    {
        const UsbStatus s = m_bus.Answer(MakeCall(Call::Kind::DeviceDescriptor, 0, 0, 18, timeoutMs));
        if (s != UsbStatus::Ok)
            return s;
        std::memset(d, 0, sizeof d);
        d[0] = 18;
        d[1] = 1;
        d[8] = static_cast<uint8_t>(Dev().vendorId);
        d[9] = static_cast<uint8_t>(Dev().vendorId >> 8);
        d[10] = static_cast<uint8_t>(Dev().productId);
        d[11] = static_cast<uint8_t>(Dev().productId >> 8);
        // Index 3 is the one StringDescriptor answers with the serial text; 0 says there is no
        // such string.
        d[16] = Dev().serial.empty() ? 0 : 3; // iSerialNumber
        return s;
    }

    UsbStatus StringDescriptor(uint8_t index, uint16_t language, std::vector<uint8_t>& out,
                               unsigned timeoutMs) override
    {
        Call c = MakeCall(Call::Kind::StringDescriptor, index, 0, 255, timeoutMs);
        c.index = language;
        const UsbStatus s = m_bus.Answer(c);
        if (s != UsbStatus::Ok)
            return s;
        // Index 0 is the language list: its one entry 0x0409 goes out as the bytes 4, 3, 0x09,
        // 0x04.
        std::u16string text = index == 0 ? std::u16string(1, u'\x0409') : Dev().serial;
        // Refused only after Answer has run, so a request for an unknown string or language is
        // still in the log.
        if (index != 0 && (index != 3 || language != 0x0409))
            return UsbStatus::Failed;
        // The length byte counts the two leading bytes too: 126 characters give 2 + 252 = 254, the
        // largest even size a byte can hold.
        text.resize(std::min<size_t>(text.size(), 126));
        out = {static_cast<uint8_t>(2 + 2 * text.size()), 3};
        for (char16_t ch : text) {
            out.push_back(static_cast<uint8_t>(ch));
            out.push_back(static_cast<uint8_t>(ch >> 8));
        }
        return s;
    }

    UsbTransfer ControlIn(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint16_t length,
                          unsigned timeoutMs) override
    {
        Call c = MakeCall(Call::Kind::ControlIn, request, value, length, timeoutMs);
        c.index = index;
        const UsbStatus s = m_bus.Answer(c);
        if (s != UsbStatus::Ok)
            return {s, 0};
        // A register is found by request and value; the index plays no part. Its byte comes first,
        // the rest of the reply is zero, and an unlisted register reads as zeros.
        const auto it = Dev().registers.find({request, value});
        if (length > 0)
            std::memset(data, 0, length);
        if (length > 0 && it != Dev().registers.end())
            data[0] = it->second;
        return {s, length};
    }

    UsbTransfer ControlOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data, uint16_t length,
                           unsigned timeoutMs) override
    {
        Call c = MakeCall(Call::Kind::ControlOut, request, value, length, timeoutMs);
        c.index = index;
        // Copied before Answer, so the log holds the payload even of a write that fails.
        if (length > 0)
            c.data.assign(data, data + length);
        const UsbStatus s = m_bus.Answer(c);
        return {s, s == UsbStatus::Ok ? length : 0u};
    }

    UsbTransfer BulkIn(uint8_t endpoint, uint8_t* data, uint32_t length, unsigned timeoutMs) override
    {
        const UsbStatus s = m_bus.Answer(MakeCall(Call::Kind::BulkIn, endpoint, 0, length, timeoutMs));
        if (s != UsbStatus::Ok)
            return {s, 0};
        uint32_t n = length;
        // Only a read that succeeds uses up an entry. With 3 at the front, a read of 4 bytes
        // delivers 3; an entry above the length is cut to it.
        if (!m_bus.bulkInSizes.empty()) {
            n = std::min(n, m_bus.bulkInSizes.front());
            m_bus.bulkInSizes.pop_front();
        }
        // The counter runs on from one read to the next and wraps from 255 to 0, so a lost or
        // misplaced chunk shows in the data.
        for (uint32_t i = 0; i < n; ++i)
            data[i] = m_bus.nextInByte++;
        return {s, n};
    }

    UsbTransfer BulkOut(uint8_t endpoint, const uint8_t* data, uint32_t length, unsigned timeoutMs) override
    {
        Call c = MakeCall(Call::Kind::BulkOut, endpoint, 0, length, timeoutMs);
        if (length > 0)
            c.data.assign(data, data + length);
        const UsbStatus s = m_bus.Answer(c);
        return {s, s == UsbStatus::Ok ? length : 0u};
    }

private:
    // Looked up by index on each use, since Add may move the vector's elements and leave a stored
    // pointer dangling.
    Device& Dev() { return m_bus.devices[m_index]; }
    Call MakeCall(Call::Kind kind, uint8_t request, uint16_t value, uint32_t length, unsigned timeoutMs) const
    {
        Call c;
        c.device = m_index;
        c.kind = kind;
        c.request = request;
        c.value = value;
        c.length = length;
        c.timeoutMs = timeoutMs;
        return c;
    }

    Backend& m_bus;
    int m_index;
};

} // namespace

// The reference is good until the next Add, which may move the devices.
Device& Backend::Add(uint16_t vendor, uint16_t product, std::u16string serial)
{
    Device d;
    d.vendorId = vendor;
    d.productId = product;
    d.serial = std::move(serial);
    devices.push_back(std::move(d));
    return devices.back();
}

std::vector<Call> Backend::CallsOf(Call::Kind kind) const
{
    std::vector<Call> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [&](const Call& c) { return c.kind == kind; });
    return out;
}

std::vector<std::vector<uint8_t>> Backend::Headers() const
{
    std::vector<std::vector<uint8_t>> out;
    for (const Call& c : calls)
        if (c.kind == Call::Kind::ControlOut && c.request == 130)
            out.push_back(c.data);
    return out;
}

std::vector<uint32_t> Backend::BulkLengths(Call::Kind kind) const
{
    std::vector<uint32_t> out;
    for (const Call& c : CallsOf(kind))
        out.push_back(c.length);
    return out;
}

int Backend::OpenDevices() const
{
    int n = 0;
    for (const Device& d : devices)
        n += d.open;
    return n;
}

std::vector<UsbDeviceInfo> Backend::Enumerate()
{
    std::vector<UsbDeviceInfo> out;
    for (size_t i = 0; i < devices.size(); ++i) {
        UsbDeviceInfo info;
        info.vendorId = devices[i].vendorId;
        info.productId = devices[i].productId;
        info.bus = 1;
        // The address is the position plus one; Open subtracts it again to find the device.
        info.address = static_cast<uint8_t>(i + 1);
        out.push_back(info);
    }
    return out;
}

std::unique_ptr<UsbDevice> Backend::Open(const UsbDeviceInfo& info)
{
    const int index = info.address - 1;
    Device& d = devices.at(index);
    // Counted before the check of opens, so a refused attempt counts as well.
    ++d.opened;
    if (!d.opens)
        return nullptr;
    return std::make_unique<OpenedDevice>(*this, index);
}

UsbStatus Backend::Answer(Call call)
{
    // The script sees the call before it is logged and before the clock moves.
    const UsbStatus s = answer ? answer(call) : UsbStatus::Ok;
    if (s == UsbStatus::Timeout)
        clockMs += call.timeoutMs;
    calls.push_back(std::move(call));
    return s;
}

} // namespace usblink::fake
