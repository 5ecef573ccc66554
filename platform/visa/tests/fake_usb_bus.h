// A fake USB bus in place of libusb-1.0: devices by their descriptors, each counting how often
// it was opened and which interfaces were claimed. A USBTMC device answers as an instrument
// does: DEV_DEP_MSG_OUT messages are kept, REQUEST_DEV_DEP_MSG_IN brings the queued reply.
#pragma once
#include "platform/visa_backend.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace visafake {

struct FakeUsbDevice {
    plat::visa::UsbDeviceInfo info;
    std::string serial;
    int opens = 0;                // opens so far
    int openNow = 0;              // opens not yet closed
    std::vector<uint8_t> claims;  // interfaces claimed, in order
    int transfers = 0;            // bulk transfers of any kind
    // USBTMC
    std::vector<std::vector<uint8_t>> messagesOut;  // every bulk-out transfer, header included
    std::string received;                           // the payloads of DEV_DEP_MSG_OUT
    std::deque<std::string> replies;                // given to the requests in turn
    std::vector<uint8_t> pendingIn;                 // the reply transfer a request prepared
};

class FakeUsbBus : public plat::visa::IUsbBus {
public:
    // An instrument: one USBTMC interface (bulk out 0x02, bulk in 0x81, interrupt in 0x83).
    FakeUsbDevice& AddUsbtmc(uint16_t vendor, uint16_t product, const std::string& serial)
    {
        return Add(vendor, product, serial, {{0, plat::visa::kUsbtmcClass, plat::visa::kUsbtmcSubclass, 1,
                                              {{0x02, 2}, {0x81, 2}, {0x83, 3}}}});
    }
    // A keyboard: one HID interface with an interrupt endpoint.
    FakeUsbDevice& AddHid(uint16_t vendor, uint16_t product, const std::string& serial)
    {
        return Add(vendor, product, serial, {{0, 3, 1, 1, {{0x81, 3}}}});
    }
    // A memory stick: mass storage, SCSI over bulk-only transport, a bulk pipe each way.
    FakeUsbDevice& AddMassStorage(uint16_t vendor, uint16_t product, const std::string& serial)
    {
        return Add(vendor, product, serial, {{0, 8, 6, 0x50, {{0x81, 2}, {0x02, 2}}}});
    }
    FakeUsbDevice& Add(uint16_t vendor, uint16_t product, const std::string& serial,
                       std::vector<plat::visa::UsbInterfaceInfo> interfaces)
    {
        auto d = std::make_unique<FakeUsbDevice>();
        d->info.vendor = vendor;
        d->info.product = product;
        d->info.serialIndex = serial.empty() ? 0 : 3;
        d->info.location = uint32_t(m_devices.size() + 1);
        d->info.interfaces = std::move(interfaces);
        d->serial = serial;
        m_devices.push_back(std::move(d));
        return *m_devices.back();
    }

    std::vector<plat::visa::UsbDeviceInfo> Devices() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<plat::visa::UsbDeviceInfo> all;
        for (const auto& d : m_devices)
            all.push_back(d->info);
        return all;
    }

    std::unique_ptr<plat::visa::IUsbDeviceHandle> Open(const plat::visa::UsbDeviceInfo& info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& d : m_devices) {
            if (d->info.location == info.location) {
                ++d->opens;
                ++d->openNow;
                return std::make_unique<Handle>(*this, *d);
            }
        }
        return nullptr;
    }

    std::mutex& Mutex() { return m_mutex; }

private:
    class Handle : public plat::visa::IUsbDeviceHandle {
    public:
        Handle(FakeUsbBus& bus, FakeUsbDevice& d) : m_bus(bus), m_d(d) {}
        ~Handle() override
        {
            std::lock_guard<std::mutex> lock(m_bus.m_mutex);
            --m_d.openNow;
        }
        std::string StringDescriptor(uint8_t index) override
        {
            std::lock_guard<std::mutex> lock(m_bus.m_mutex);
            return index && index == m_d.info.serialIndex ? m_d.serial : std::string();
        }
        bool ClaimInterface(uint8_t number) override
        {
            std::lock_guard<std::mutex> lock(m_bus.m_mutex);
            m_d.claims.push_back(number);
            return true;
        }
        ViStatus Bulk(uint8_t endpoint, uint8_t* data, int length, int& done, unsigned) override
        {
            std::lock_guard<std::mutex> lock(m_bus.m_mutex);
            ++m_d.transfers;
            done = 0;
            if (!(endpoint & 0x80)) {
                m_d.messagesOut.emplace_back(data, data + length);
                done = length;
                if (length < 12)
                    return VI_SUCCESS;
                const uint32_t size = data[4] | data[5] << 8 | data[6] << 16 | uint32_t(data[7]) << 24;
                if (data[0] == 1) {
                    m_d.received.append(reinterpret_cast<const char*>(data + 12), size);
                } else if (data[0] == 2 && !m_d.replies.empty()) {
                    std::string reply = m_d.replies.front().substr(0, size);
                    m_d.replies.front().erase(0, reply.size());
                    const bool end = m_d.replies.front().empty();
                    if (end)
                        m_d.replies.pop_front();
                    const uint32_t n = uint32_t(reply.size());
                    m_d.pendingIn = {2, data[1], uint8_t(~data[1]), 0, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16),
                                     uint8_t(n >> 24), uint8_t(end ? 1 : 0), 0, 0, 0};
                    m_d.pendingIn.insert(m_d.pendingIn.end(), reply.begin(), reply.end());
                    m_d.pendingIn.resize((m_d.pendingIn.size() + 3) & ~size_t(3), 0);
                }
                return VI_SUCCESS;
            }
            if (m_d.pendingIn.empty())
                return VI_ERROR_TMO;
            done = std::min<int>(length, int(m_d.pendingIn.size()));
            std::copy(m_d.pendingIn.begin(), m_d.pendingIn.begin() + done, data);
            m_d.pendingIn.clear();
            return VI_SUCCESS;
        }

    private:
        FakeUsbBus& m_bus;
        FakeUsbDevice& m_d;
    };

    std::mutex m_mutex;
    std::vector<std::unique_ptr<FakeUsbDevice>> m_devices;
};

} // namespace visafake
