/*
 * Finds a scope on USB, claims its interface and decodes the memory blocks it sends.
 * FetchWaveformPacket is the centre: it fills the two sample arrays and m_packet, which the other
 * methods read at fixed offsets from the start of a channel block. Open makes the first fetch and
 * ReadWaveform makes a new one, while Identify and the getters transfer nothing and answer from
 * the latest packet. Values read after ReadWaveform thus belong to the same fetch as its samples.
 */
#include "owon_dso.h"

#include "dso_settings.h"
#include "owon_usb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace dso {

// In milliseconds, shared by all instances.
int COwonDSO::s_nTransferTimeoutMs = 2000;

namespace {

CDsoSettings& S() { return Oscilloscopeparamdata(); }

constexpr char kRequest[14] = "STARTMEMDEPTH";  // with its zero byte
// Only the first three of these bytes are used, as the length of the block that follows.
constexpr size_t kLengthHeader = 12;

// Packet offsets of a channel block's fields, from the block's start.
constexpr size_t kDigit = 2;
// Counted from the block's start, so in the first block this field lies at packet byte 10 + 27 =
// 37.
constexpr size_t kTimeBase = 27;
constexpr size_t kOffsetB = 31;
constexpr size_t kVerticalV = 39;
// The four bytes end at 59, which is kBlockHeader, so the samples follow directly.
constexpr size_t kFactorF = 55;
constexpr size_t kFirstBlock = 10;  // the first channel block behind the file header

// A code must be exactly six characters, because Identify compares it with the packet's first six
// bytes.
struct ModelName {
    const char* code;
    const char* name;
};
constexpr ModelName kModels[] = {
    {"SPBS01", "SDS6062"}, {"SPBS02", "SDS7102"}, {"SPBS03", "SDS8202"}, {"SPBS04", "SDS9302"}};

// Clamps before the cast, since converting an out-of-range double to int is undefined. 2.9 gives
// 2, 1e12 gives the largest int, and NaN or infinity gives 0.
int ToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    v = std::trunc(v);
    return int(std::clamp(v, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

// A starting table only; GetTimePerDiv rebuilds it for the letter in the packet.
COwonDSO::COwonDSO() : m_timeBase(BuildTimeBaseTable('S')) {}

std::array<double, 34> COwonDSO::BuildTimeBaseTable(char letter)
{
    // Each step is m x 10^(k/3) ns exactly (2.5 steps included), the table's ms x 1e6.
    static constexpr double k125[3] = {1, 2, 5};
    static constexpr double k1255[3] = {1, 2.5, 5};
    // S, W and X step 1-2-5 throughout and V steps 1-2.5-5. Other letters start with 1, 2, 5 and
    // change to 2.5 steps from entry 3 on: 10, 25, 50.
    const bool plain = letter == 'S' || letter == 'W' || letter == 'X';
    const bool quarter = letter == 'V';
    std::array<double, 34> t{};
    double decade = 1;
    for (int k = 0; k < 34; ++k) {
        // Each third entry starts a new decade. Entry 4 is therefore 2 x 10 = 20 ns for S and 2.5
        // x 10 = 25 ns for V.
        if (k && k % 3 == 0)
            decade *= 10;
        const bool useQuarter = quarter || (!plain && k >= 3);
        t[size_t(k)] = (useQuarter ? k1255 : k125)[k % 3] * decade;
    }
    return t;
}

bool COwonDSO::Open()
{
    CDsoSettings& s = S();
    const UsbCalls& usb = Usb();
    // A scope still open from an earlier connect is let go first.
    if (m_handle) {
        // Must run before m_nInterface is set for the new device, as it names the interface
        // claimed on the old handle.
        usb.release_interface(m_handle, m_nInterface);
        usb.close(m_handle);
        m_handle = nullptr;
    }
    m_nDevices = 0;
    // libusb fills its bus and device lists in this order; get_busses has nothing to walk before
    // the scans.
    usb.init();
    usb.find_busses();
    usb.find_devices();
    for (usb_bus* bus = usb.get_busses(); bus; bus = bus->next)
        for (struct usb_device* d = bus->devices; d && m_nDevices < kMaxDevices; d = d->next)
            if (d->descriptor.idVendor == kVendorId && d->descriptor.idProduct == kProductId)
                m_devices[size_t(m_nDevices++)] = Device{d, nullptr};
    if (m_nDevices == 0) {
        s.ShowMessage(kMsgScopeNotFound);
        return false;
    }
    // Only the first match is opened; further ones are just counted.
    struct usb_device* device = m_devices[0].device;
    usb_dev_handle* handle = usb.open(device);
    if (!handle) {
        s.ShowMessage(kMsgUsbtmcFailed);
        return false;
    }
    m_devices[0].handle = handle;
    // A device without a configuration or interface cannot be claimed.
    const usb_config_descriptor* config = device->config;
    // Tested first in the condition below, so a missing descriptor is never dereferenced there.
    // The configuration is set before the claim, as libusb requires.
    const bool described = config && config->interface && config->interface->altsetting;
    m_nInterface = described ? config->interface->altsetting->bInterfaceNumber : 0;
    if (!described || usb.set_configuration(handle, config->bConfigurationValue) < 0 ||
        usb.claim_interface(handle, m_nInterface) < 0) {
        usb.release_interface(handle, m_nInterface);
        // Closed here because m_handle is not set yet, so Close would not reach this handle.
        usb.close(handle);
        m_devices[0].handle = nullptr;
        return false;
    }
    // Set before the fetch, which refuses to run without it. The fetch's result does not affect
    // Open; HasPacket tells whether it brought data.
    m_handle = handle;
    s.ShowMessage(kMsgConnected);
    FetchWaveformPacket();
    return true;
}

// Only the handles go. The last packet stays, so the getters still answer from it.
void COwonDSO::Close()
{
    if (m_handle) {
        Usb().release_interface(m_handle, m_nInterface);
        Usb().close(m_handle);
    }
    m_handle = nullptr;
    m_devices[0].handle = nullptr;
    S().m_bConnected = false;
}

// On every false return the block is empty, so a partial transfer does not reach the caller.
bool COwonDSO::ReadDeviceMemory(std::vector<unsigned char>* block)
{
    block->clear();
    if (!m_handle)
        return false;
    const UsbCalls& usb = Usb();
    // The sizes are cast to int so that a negative error code counts as too short; compared as
    // unsigned it would look huge and pass.
    if (usb.bulk_write(m_handle, kEndpointOut, kRequest, int(sizeof kRequest), s_nTransferTimeoutMs) <
        int(sizeof kRequest))
        return false;
    unsigned char header[kLengthHeader] = {};
    if (usb.bulk_read(m_handle, kEndpointIn, reinterpret_cast<char*>(header), int(kLengthHeader),
                      s_nTransferTimeoutMs) < int(kLengthHeader))
        return false;
    // Little-endian: the bytes 0x10, 0x27, 0x00 give 0x2710, or 10000.
    const size_t length = size_t(header[0]) | size_t(header[1]) << 8 | size_t(header[2]) << 16;
    // A block longer than the packet is not one of this scope's.
    if (length == 0 || length > kPacketSize)
        return false;
    block->assign(length, 0);
    // A short read is repeated, a limited number of times.
    for (int attempt = 0; attempt < kMaxDataReads; ++attempt) {
        // Each attempt writes from the start of the block again; pieces are not joined, and only a
        // read of the full length succeeds. At 2000 ms per transfer, eight attempts can take 16 s
        // for one block.
        const int n = usb.bulk_read(m_handle, kEndpointIn, reinterpret_cast<char*>(block->data()), int(length),
                                    s_nTransferTimeoutMs);
        if (n == int(length))
            return true;
    }
    block->clear();
    return false;
}

bool COwonDSO::FetchWaveformPacket()
{
    m_packet.clear();
    m_nFirstLength = 0;
    m_bSecondBlock = false;
    std::vector<unsigned char> first, second;
    // Both blocks or none: a fetch that fails keeps nothing of itself or of the fetch before.
    if (!ReadDeviceMemory(&first) || first.size() < kFirstHeader || !ReadDeviceMemory(&second) ||
        second.size() < kBlockHeader)
        return false;
    // A second block that is not channel 2's is still read from the scope, but neither kept in the
    // packet nor decoded. The size checks above make this byte and the subtractions below valid.
    const bool secondIsChannel2 = second[kDigit] == '2';
    std::vector<unsigned char> packet(first);
    // The packet is held to kPacketSize: after a first block of 20000 bytes, at most 10000 of the
    // second are appended. The samples below come from the uncut block.
    if (secondIsChannel2)
        packet.insert(packet.end(), second.begin(),
                      second.begin() + long(std::min(second.size(), kPacketSize - packet.size())));
    // Each channel holds this fetch's samples only; points the block does not carry are 0.
    auto store = [](std::array<int32_t, kSamples>& to, const unsigned char* from, size_t count) {
        to.fill(0);
        for (size_t i = 0; i < count && i < kSamples; ++i)
            to[i] = SignedSample(from[i]);
    };
    // The first block may belong to either channel; its digit picks the array.
    store(first[kFirstBlock + kDigit] == '1' ? m_channel1 : m_channel2, first.data() + kFirstHeader,
          first.size() - kFirstHeader);
    if (secondIsChannel2)
        store(m_channel2, second.data() + kBlockHeader, second.size() - kBlockHeader);
    // The second block starts in the packet where the first ends, and Channel2Block returns this
    // length as its offset.
    m_nFirstLength = first.size();
    m_bSecondBlock = secondIsChannel2;
    m_packet = std::move(packet);
    return true;
}

bool COwonDSO::Field(size_t offset, int32_t* value) const
{
    if (offset + 4 > m_packet.size())
        return false;
    // Built from the highest byte down, so neither host byte order nor alignment matters: 78 56 34
    // 12 becomes 0x12345678.
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | m_packet[offset + size_t(i)];
    *value = int32_t(v);
    return true;
}

bool COwonDSO::FloatField(size_t offset, float* value) const
{
    int32_t bits = 0;
    if (!Field(offset, &bits))
        return false;
    // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0. A pointer
    // cast would break the aliasing rules.
    std::memcpy(value, &bits, sizeof *value);
    return true;
}

bool COwonDSO::Channel2Block(size_t* base) const
{
    // Channel 2 can be the first block or the second. *base is written even when the result is
    // false, so callers must test the result before using it.
    if (m_packet.size() > kFirstBlock + kDigit && m_packet[kFirstBlock + kDigit] == '2') {
        *base = kFirstBlock;
        return true;
    }
    *base = m_nFirstLength;
    return m_bSecondBlock;
}

bool COwonDSO::Identify()
{
    CDsoSettings& s = S();
    // An unknown code or a missing packet leaves the model already in the settings, and the
    // sampling type is loaded for that one.
    if (m_packet.size() >= 6) {
        const std::string code(reinterpret_cast<const char*>(m_packet.data()), 6);
        for (const ModelName& m : kModels)
            if (code == m.code)
                s.m_strModel = m.name;
    }
    s.LoadSamplingType(s.m_strModel);
    return true;
}

bool COwonDSO::GetTimePerDiv(int64_t* ns)
{
    int32_t index = 0;
    if (m_packet.size() < 4 || !Field(kFirstBlock + kTimeBase, &index))
        return false;
    // The table has settings -1 ... 32 only.
    if (index < -1 || index > 32)
        return false;
    // The fourth byte is the model letter, the second S of "SPBS01". With that table, index 4 is
    // entry 5, or 50 ns; index -1 is entry 0, or 1 ns.
    m_timeBase = BuildTimeBaseTable(char(m_packet[3]));
    if (ns)
        *ns = int64_t(std::trunc(m_timeBase[size_t(index + 1)]));
    return true;
}

bool COwonDSO::GetChannelOffset(int channel, int* mv)
{
    size_t base = kFirstBlock;
    if (channel == 2 && !Channel2Block(&base))
        return false;
    if (channel != 1 && channel != 2)
        return false;
    // The offset is the product of three header fields, formed in double so it cannot overflow an
    // int: 50 x -3 x 0.5 gives -75.
    int32_t v = 0, b = 0;
    float f = 0;
    if (!Field(base + kVerticalV, &v) || !Field(base + kOffsetB, &b) || !FloatField(base + kFactorF, &f))
        return false;
    if (mv)
        *mv = ToInt(double(v) * double(b) * double(f));
    return true;
}

// Ten divisions minus the configured trigger position: 1000 ns per division and a position of 400
// give 9600. The duration argument is not used.
bool COwonDSO::GetTriggerTime(double* ns, int64_t, int)
{
    int64_t perDiv = 0;
    if (!GetTimePerDiv(&perDiv))
        return false;
    if (ns)
        *ns = double(10 * perDiv - S().m_owonSettings.m_nTriggerPosition);
    return true;
}

bool COwonDSO::ReadWaveform(int channel, int32_t* samples)
{
    if (channel != 1 && channel != 2)
        return false;
    // Fetches first, so the header fields below match the new samples. Success also means at least
    // 69 bytes, which keeps the digit test in range.
    if (!FetchWaveformPacket())
        return false;
    size_t base = kFirstBlock;
    if (channel == 1 ? m_packet[kFirstBlock + kDigit] != '1' : !Channel2Block(&base))
        return false;  // this fetch brought nothing of the channel
    int32_t v = 0;
    float f = 0;
    if (!Field(base + kVerticalV, &v) || !FloatField(base + kFactorF, &f))
        return false;
    // A raw sample of 20 with v = 2 and f = 0.5 becomes 20 x 2 x 0.5 x 10 = 200. The caller's
    // buffer must hold kSamples values, as all are written, with 0 where the block had none.
    const std::array<int32_t, kSamples>& from = channel == 1 ? m_channel1 : m_channel2;
    if (samples)
        for (size_t i = 0; i < kSamples; ++i)
            samples[i] = ToInt(double(from[i]) * double(v) * double(f) * 10.0);
    return true;
}

// Points count from 1 and the range is inclusive, 1 to 10000. A null pointer skips that bound.
bool COwonDSO::GetRecordRange(unsigned* first, unsigned* last)
{
    if (first)
        *first = 1;
    if (last)
        *last = unsigned(kSamples);
    return true;
}

} // namespace dso
