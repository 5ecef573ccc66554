// A scripted Owon scope behind the driver's libusb-0.1 call table: the devices
// on the bus, what opening, configuring and claiming answer, and the bulk
// replies in order; every call is logged.
#pragma once
#include "owon_usb.h"

#include <cstdint>
#include <deque>
#include <list>
#include <string>
#include <vector>

namespace dsotest {

class FakeOwonUsb {
public:
    FakeOwonUsb();   // puts its table in place of the library's
    ~FakeOwonUsb();  // and the previous table back
    FakeOwonUsb(const FakeOwonUsb&) = delete;
    FakeOwonUsb& operator=(const FakeOwonUsb&) = delete;

    // A device on bus number bus; its configuration value and interface number follow the
    // order devices were added (1 and 0 for the first, 2 and 1 for the second, ...).
    void AddDevice(uint16_t vendor, uint16_t product, int bus = 0);
    // The next bulk read returns these bytes (at most what it asks for).
    void QueueRead(const std::vector<unsigned char>& bytes);
    // The next bulk read fails with code (< 0).
    void QueueReadError(int code = -110);
    // One whole exchange: the 12-byte length header, then the block.
    void QueueBlock(const std::vector<unsigned char>& block);

    bool failOpen = false;
    int setConfigurationResult = 0;
    int claimResult = 0;
    int writeResult = -1;  // -1: the request's length
    std::vector<std::string> calls;

private:
    struct Reply {
        std::vector<unsigned char> bytes;
        int error = 0;
    };
    struct Device {
        struct usb_device device{};
        usb_config_descriptor config{};
        usb_interface interface{};
        usb_interface_descriptor alt{};
    };
    static FakeOwonUsb* s_active;
    static void Init();
    static int FindBusses();
    static int FindDevices();
    static usb_bus* GetBusses();
    static usb_dev_handle* Open(struct usb_device* device);
    static int Close(usb_dev_handle* handle);
    static int SetConfiguration(usb_dev_handle* handle, int value);
    static int Claim(usb_dev_handle* handle, int interface);
    static int Release(usb_dev_handle* handle, int interface);
    static int BulkWrite(usb_dev_handle* handle, int endpoint, const char* bytes, int size, int timeout);
    static int BulkRead(usb_dev_handle* handle, int endpoint, char* bytes, int size, int timeout);

    dso::UsbCalls m_calls{};
    const dso::UsbCalls* m_previous = nullptr;
    std::list<Device> m_devices;
    std::vector<usb_bus> m_busses;
    std::deque<Reply> m_replies;
    int m_handleToken = 0;
};

// An Owon data block: the first one (file header with model code, then a channel block)
// or a channel block alone, with its channel digit, time-base index, B, V, F and counts.
struct OwonBlock {
    bool first = true;
    std::string model = "SPBS01";
    char channel = '1';
    int32_t timeBase = 0;
    int32_t offsetB = 0;
    int32_t verticalV = 1;
    float factorF = 1.0f;
    std::vector<int8_t> counts = std::vector<int8_t>(10000);
    std::vector<unsigned char> Bytes() const;
};

} // namespace dsotest
