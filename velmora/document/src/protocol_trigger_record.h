// The protocol trigger record: the decoded packet of a protocol bus that a
// capture must contain. The "Protocol Analyzer Trigger" page writes it, the
// project file keeps it as one raw block of 32 little-endian bytes, and after
// each capture the document looks for its packet.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

struct CProtocolTriggerRecord {
    static constexpr size_t kSize = 32;
    using Bytes = std::array<uint8_t, kSize>;

    // Byte offsets of the fields in the raw block.
    static constexpr size_t kOnOffset = 0;
    static constexpr size_t kKindOffset = 4;
    static constexpr size_t kPageWordAOffset = 8;
    static constexpr size_t kPageWordBOffset = 12;
    static constexpr size_t kValueOffset = 16;
    static constexpr size_t kPacketCodeOffset = 24;
    static constexpr size_t kCompareOffset = 26;
    static constexpr size_t kBusIdOffset = 28;

    bool on = false;          // the protocol trigger is used
    int32_t kind = 0;         // 1 or 2, kept for the page
    int32_t pageWordA = 0;    // kept for the page
    int32_t pageWordB = 0;    // kept for the page
    int64_t value = 0;        // the value a packet must carry when compareValue is set
    int16_t packetCode = 0;   // the field-kind code of the decoded record
    bool compareValue = false;
    int32_t busId = 0;        // the bus whose records are searched

    // The record of a raw block.
    static CProtocolTriggerRecord FromBytes(const Bytes& b)
    {
        CProtocolTriggerRecord r;
        r.on = b[kOnOffset] == 1;
        r.kind = static_cast<int32_t>(Le(b, kKindOffset, 4));
        r.pageWordA = static_cast<int32_t>(Le(b, kPageWordAOffset, 4));
        r.pageWordB = static_cast<int32_t>(Le(b, kPageWordBOffset, 4));
        r.value = static_cast<int64_t>(Le(b, kValueOffset, 8));
        r.packetCode = static_cast<int16_t>(Le(b, kPacketCodeOffset, 2));
        r.compareValue = b[kCompareOffset] == 1;
        r.busId = static_cast<int32_t>(Le(b, kBusIdOffset, 4));
        return r;
    }

    // Writes the fields into a raw block; the padding bytes keep what they held.
    void WriteTo(Bytes& b) const
    {
        b[kOnOffset] = on ? 1 : 0;
        PutLe(b, kKindOffset, 4, static_cast<uint32_t>(kind));
        PutLe(b, kPageWordAOffset, 4, static_cast<uint32_t>(pageWordA));
        PutLe(b, kPageWordBOffset, 4, static_cast<uint32_t>(pageWordB));
        PutLe(b, kValueOffset, 8, static_cast<uint64_t>(value));
        PutLe(b, kPacketCodeOffset, 2, static_cast<uint16_t>(packetCode));
        b[kCompareOffset] = compareValue ? 1 : 0;
        PutLe(b, kBusIdOffset, 4, static_cast<uint32_t>(busId));
    }

    // True when a decoded record of the bus (its field kind and value) is the packet.
    bool IsHit(int16_t recordKind, int64_t recordValue) const
    {
        return recordKind == packetCode && (!compareValue || recordValue == value);
    }

private:
    static uint64_t Le(const Bytes& b, size_t at, size_t n)
    {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= static_cast<uint64_t>(b[at + i]) << (8 * i);
        return v;
    }
    static void PutLe(Bytes& b, size_t at, size_t n, uint64_t v)
    {
        for (size_t i = 0; i < n; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

static_assert(CProtocolTriggerRecord::kBusIdOffset + 4 == CProtocolTriggerRecord::kSize);

} // namespace velmora
