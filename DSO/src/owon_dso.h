// The Owon driver: the scope found on USB by its vendor and product ids, its
// first interface claimed, and what it holds fetched with "STARTMEMDEPTH" bulk
// exchanges: a first block (file header and one channel) and a second block
// (the other channel). Time base, offsets and samples come from the fetched
// packet; the driver never changes the scope's settings.
#pragma once
#include "dso_driver.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct usb_device;
struct usb_dev_handle;

namespace dso {

class COwonDSO : public CDsoDriver {
public:
    COwonDSO();
    ~COwonDSO() override = default;

    bool Open() override;
    bool Identify() override;
    void Close() override;
    bool GetTimePerDiv(int64_t* ns) override;
    bool GetChannelOffset(int channel, int* mv) override;
    bool GetTriggerTime(double* ns, int64_t durationNs, int flag) override;
    bool ReadWaveform(int channel, int32_t* samples) override;
    bool GetRecordRange(unsigned* first, unsigned* last) override;

    // Fetches both blocks anew; false (and no packet) when a transfer fails.
    bool FetchWaveformPacket();
    bool HasPacket() const { return !m_packet.empty(); }
    const std::vector<unsigned char>& Packet() const { return m_packet; }
    int DeviceCount() const { return m_nDevices; }
    bool IsOpen() const { return m_handle != nullptr; }

    // Time per division in ns of the 34 settings of a model letter (index -1 ... 32 of the
    // scope is entry index + 1).
    static std::array<double, 34> BuildTimeBaseTable(char letter);
    static int SignedSample(unsigned char byte) { return static_cast<signed char>(byte); }

    static constexpr uint16_t kVendorId = 0x5345;
    static constexpr uint16_t kProductId = 0x1234;
    static constexpr int kEndpointOut = 0x03;
    static constexpr int kEndpointIn = 0x81;
    static constexpr int kMaxDevices = 16;
    static constexpr size_t kPacketSize = 30000;
    static constexpr size_t kSamples = 10000;
    // Bytes of the file header plus a channel block's header, and a channel block's header.
    static constexpr size_t kFirstHeader = 69;
    static constexpr size_t kBlockHeader = 59;
    // Reads of one data block that may come back short before the fetch gives up.
    static constexpr int kMaxDataReads = 8;
    // Time-out of every transfer; tests shorten it.
    static int s_nTransferTimeoutMs;

private:
    // One "STARTMEMDEPTH" exchange: the data block, or false.
    bool ReadDeviceMemory(std::vector<unsigned char>* block);
    // A 32-bit little-endian field of the packet; false beyond the bytes received.
    bool Field(size_t offset, int32_t* value) const;
    bool FloatField(size_t offset, float* value) const;
    // Offset of the block that describes channel 2 (first block: 10, second: L1).
    bool Channel2Block(size_t* base) const;

    std::array<int32_t, kSamples> m_channel2{};
    std::array<int32_t, kSamples> m_channel1{};
    struct Device {
        struct usb_device* device = nullptr;
        usb_dev_handle* handle = nullptr;
    };
    std::array<Device, kMaxDevices> m_devices{};
    int m_nDevices = 0;
    usb_dev_handle* m_handle = nullptr;
    int m_nInterface = 0;
    std::vector<unsigned char> m_packet;  // empty: no usable fetch
    size_t m_nFirstLength = 0;            // L1
    bool m_bSecondBlock = false;          // a channel-2 second block follows at L1
    std::array<double, 34> m_timeBase{};
};

} // namespace dso
