// A stand-in for the system's libusb-0.1 ("libusb-0.1.so.4") with one simulated Owon scope on
// its bus (vendor 0x5345, product 0x1234): each "STARTMEMDEPTH" request on endpoint 0x03 is
// answered on endpoint 0x81 with a 12-byte length header and one data block, the first block
// (file header "SPBS01" and channel 1: a sine) and then channel 2's block (a square), in turn.
// Both channels hold 10000 points at 100 us per division. Put its folder on the library search
// path of a program whose DSO module is to find the scope.
#include <usb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kPoints = 10000;
constexpr int32_t kTimeBaseIndex = 14;  // 100 us per division
constexpr int32_t kVertical = 2;
constexpr float kFactor = 1.0f;

struct Bus {
    struct usb_bus bus{};
    struct usb_device device{};
    usb_config_descriptor config{};
    usb_interface interface{};
    usb_interface_descriptor alt{};
    Bus()
    {
        std::strcpy(bus.dirname, "001");
        std::strcpy(device.filename, "001");
        device.bus = &bus;
        device.descriptor.idVendor = 0x5345;
        device.descriptor.idProduct = 0x1234;
        device.descriptor.bNumConfigurations = 1;
        alt.bInterfaceNumber = 0;
        alt.bNumEndpoints = 2;
        interface.altsetting = &alt;
        interface.num_altsetting = 1;
        config.bConfigurationValue = 1;
        config.bNumInterfaces = 1;
        config.interface = &interface;
        device.config = &config;
        bus.devices = &device;
    }
};

Bus& TheBus()
{
    static Bus b;
    return b;
}

std::mutex g_mutex;
std::deque<std::vector<unsigned char>> g_replies;
bool g_secondNext = false;
bool g_found = false;
int g_handle = 0;

void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// One channel block (59 header bytes, then a signed count per point); with the file header in
// front for the first block.
std::vector<unsigned char> Block(bool first, char channel)
{
    std::vector<unsigned char> b;
    if (first) {
        const std::string model = "SPBS01";
        b.assign(model.begin(), model.end());
        b.resize(10, 0);
    }
    const size_t base = b.size();
    b.resize(base + 59, 0);
    b[base + 2] = uint8_t(channel);
    Put32(b, base + 11, kPoints);
    Put32(b, base + 27, uint32_t(kTimeBaseIndex));
    Put32(b, base + 31, 0);
    Put32(b, base + 39, uint32_t(kVertical));
    uint32_t f = 0;
    std::memcpy(&f, &kFactor, sizeof f);
    Put32(b, base + 55, f);
    for (int i = 0; i < kPoints; ++i) {
        const double phase = 2.0 * M_PI * (i % 2000) / 2000.0;
        const int count = channel == '1' ? int(std::lround(100.0 * std::sin(phase))) : (i % 2000 < 1000 ? 50 : -50);
        b.push_back(uint8_t(int8_t(count)));
    }
    return b;
}

} // namespace

extern "C" {

void usb_init() {}

int usb_find_busses()
{
    TheBus();
    return 1;
}

int usb_find_devices()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const int changes = g_found ? 0 : 1;
    g_found = true;
    return changes;
}

usb_bus* usb_get_busses() { return &TheBus().bus; }

usb_dev_handle* usb_open(struct usb_device* device)
{
    if (device != &TheBus().device)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_replies.clear();
    g_secondNext = false;
    return reinterpret_cast<usb_dev_handle*>(&g_handle);
}

int usb_close(usb_dev_handle*) { return 0; }

int usb_set_configuration(usb_dev_handle*, int configuration) { return configuration == 1 ? 0 : -22; }

int usb_claim_interface(usb_dev_handle*, int interface) { return interface == 0 ? 0 : -22; }

int usb_release_interface(usb_dev_handle*, int) { return 0; }

int usb_bulk_write(usb_dev_handle*, int endpoint, const char* bytes, int size, int)
{
    static const char kRequest[] = "STARTMEMDEPTH";
    if (endpoint != 0x03 || size < 0)
        return -22;
    if (size == int(sizeof kRequest) && std::memcmp(bytes, kRequest, sizeof kRequest) == 0) {
        std::lock_guard<std::mutex> lock(g_mutex);
        const std::vector<unsigned char> block = g_secondNext ? Block(false, '2') : Block(true, '1');
        g_secondNext = !g_secondNext;
        std::vector<unsigned char> header(12, 0);
        header[0] = uint8_t(block.size());
        header[1] = uint8_t(block.size() >> 8);
        header[2] = uint8_t(block.size() >> 16);
        g_replies.push_back(header);
        g_replies.push_back(block);
    }
    return size;
}

int usb_bulk_read(usb_dev_handle*, int endpoint, char* bytes, int size, int)
{
    if (endpoint != 0x81 || size < 0)
        return -22;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_replies.empty())
        return -110;  // nothing within the time-out
    std::vector<unsigned char>& r = g_replies.front();
    const size_t n = std::min(r.size(), size_t(size));
    std::memcpy(bytes, r.data(), n);
    r.erase(r.begin(), r.begin() + long(n));
    if (r.empty())
        g_replies.pop_front();
    return int(n);
}

} // extern "C"
