// Frequency and time texts.
#include "busmodule/serial_common.h"

#include "busmodule/channel_cursor.h"
#include "busmodule/time_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "platform/c_number.h"

namespace {

constexpr const char* kFrequencyUnits[] = {"Hz", "KHz", "MHz", "GHz"};

} // namespace

std::string FormatFrequencyText(double hz)
{
    int divisions = 0;
    while (divisions < 3 && std::fabs(hz) / 1000.0 >= 1.0) {
        hz *= 0.001;
        ++divisions;
    }
    // Any length: a fixed buffer would cut the digits of a large value. "%f"
    // writes a digit before the point, so a leading point never shows.
    std::string t = plat::FormatC("%0.3f", hz);
    if (t.find('.') != std::string::npos) {
        const size_t last = t.find_last_not_of('0');
        t.resize(t[last] == '.' ? last : last + 1);
    }
    return t + kFrequencyUnits[divisions];
}

bool ParseTimeText(const char* text, size_t maxLength, double minSeconds, double maxSeconds, double* seconds)
{
    const double value =
        timetext::ParseTimeText(text ? std::string_view(text, strnlen(text, maxLength)) : std::string_view());
    if (!(value <= maxSeconds && value >= minSeconds))
        return false;
    if (seconds)
        *seconds = value;
    return true;
}

uint32_t IdleSampleCount(double samples, uint32_t limit)
{
    if (!std::isfinite(samples) || samples < 0)
        return 0;
    return samples >= static_cast<double>(limit) ? limit : static_cast<uint32_t>(samples);
}

double CharacterSlack(double samplesPerBit, int bits, double clockAllowance)
{
    // A clock slow by a part of its rate stretches each bit by a / (1 - a).
    return bits * samplesPerBit * clockAllowance / (1.0 - clockAllowance) + 1.0;
}

int64_t BitSampleOffset(double samplesPerBit, int64_t bit, double samplePoint, double clockAllowance)
{
    // Far past any capture (a bit time from a damaged block), yet room to add a position to.
    constexpr double kFar = 4.0e18;
    const double at = std::trunc((bit + samplePoint) * samplesPerBit);
    if (!(at < kFar && at > -kFar))
        return at < 0 ? -static_cast<int64_t>(kFar) : static_cast<int64_t>(kFar);
    // The bit starts at most this late (a slow sender) and ends at least this
    // early (a fast one, its start edge a sample late).
    const double first = std::ceil(bit * samplesPerBit / (1.0 - clockAllowance) - 1e-9);
    const double last = std::floor((bit + 1) * samplesPerBit / (1.0 + clockAllowance) + 1e-9) - 1.0;
    if (first > last)
        return static_cast<int64_t>(at);
    return static_cast<int64_t>(std::clamp(at, first, last));
}

BitSampleOffsets::BitSampleOffsets(double samplesPerBit, double samplePoint, double clockAllowance)
    : m_samplesPerBit(samplesPerBit), m_samplePoint(samplePoint), m_clockAllowance(clockAllowance)
{
    for (int k = 0; k < kBits; ++k) {
        m_offsets[k] = BitSampleOffset(samplesPerBit, k, samplePoint, clockAllowance);
        m_lastInside[k] = LastSampleInside(k);
        m_firstInside[k] = FirstSampleInside(k);
        m_open[k] = m_firstInside[k] > m_lastInside[k];
    }
}

namespace {
// A sample offset held inside the 64-bit range with room to add a position.
int64_t HeldOffset(double v)
{
    constexpr double kFar = 4.0e18;
    if (!(v < kFar && v > -kFar))
        return v < 0 ? -static_cast<int64_t>(kFar) : static_cast<int64_t>(kFar);
    return static_cast<int64_t>(v);
}
} // namespace

int64_t BitSampleOffsets::LastSampleInside(int64_t bit) const
{
    return HeldOffset(std::floor((bit + 1) * m_samplesPerBit / (1.0 + m_clockAllowance) + 1e-9) - 1.0);
}

int64_t BitSampleOffsets::FirstSampleInside(int64_t bit) const
{
    return HeldOffset(std::ceil(bit * m_samplesPerBit / (1.0 - m_clockAllowance) - 1e-9));
}

int64_t CharacterBitReader::Seek()
{
    m_interval = m_line.Interval(m_read);
    return m_read;
}

int64_t CharacterBitReader::NextFar(int bit)
{
    m_bit = bit;
    const int n = bit - m_syncBit;
    const int64_t next = m_interval + 1 < m_count ? int64_t{m_t[m_interval + 1]} : -1;
    if (next >= 0 && next - m_sync <= m_at.LastInside(n)) {
        m_sync = next;
        m_syncBit = bit;
        m_read = next + m_at[0];
        m_synced = true;
        if (m_interval + 2 >= m_count || m_t[m_interval + 2] > m_read) {
            ++m_interval;
            return m_read;
        }
    } else {
        m_read = m_sync + m_at[n];
        m_synced = false;
        if (next < 0 || next > m_read)
            return m_read;
    }
    return Seek();
}

int CharacterBitReader::OpenStopLevel(ChannelCursor& line, const BitSampleOffsets& at, int64_t sync, int n,
                                      int stopLevel)
{
    const bool there = line.Level(sync + at.LastInside(n)) == stopLevel || line.Level(sync + at.FirstInside(n)) == stopLevel;
    return there ? stopLevel : 1 - stopLevel;
}

uint32_t ReadCharacterLevels(ChannelCursor& line, int64_t start, const BitSampleOffsets& at, int last,
                             int stopLevel, CharacterEdge* lastEdge)
{
    // CharacterBitReader's steps, on locals and an edge at a time: the bits
    // up to the one the next edge begins are read in the interval of the last
    // read unless one's read lies at or past that edge. The line's levels as
    // read; the cursor's inversion applied to all of them at the end.
    static_assert(BitSampleOffsets::kBits >= 32, "a bit is counted at most 31 bits from the start edge");
    const int64_t* offset = at.Offsets();
    const int64_t* lastInside = at.LastInsides();
    const uint32_t* t = line.Channel().m_pTransitions;
    const int count = line.Count();
    const int bits = std::min(last, 31);
    int64_t sync = start;
    int syncBit = 0;
    int interval = line.Interval(start + offset[0]);
    uint32_t raw = static_cast<uint32_t>(CharacterBitReader::RawLevelOf(interval));
    bool synced = true;
    int k = 1;
    while (k <= bits) {
        if (interval + 1 >= count) {
            // No edge after the last read: every later bit lies in its interval.
            if (CharacterBitReader::RawLevelOf(interval))
                raw |= static_cast<uint32_t>((uint64_t{1} << (bits + 1)) - (uint64_t{1} << k));
            synced = false;
            break;
        }
        const int64_t next = t[interval + 1];
        const int64_t d = next - sync;
        const uint32_t level = static_cast<uint32_t>(CharacterBitReader::RawLevelOf(interval));
        bool moved = false;
        for (int n = k - syncBit; k <= bits && lastInside[n] < d; ++n) {
            // Not the bit that edge begins.
            synced = false;
            if (offset[n] >= d) {
                // Read at or past that edge without opening a bit there.
                interval = line.Interval(sync + offset[n]);
                raw |= static_cast<uint32_t>(CharacterBitReader::RawLevelOf(interval)) << k;
                ++k;
                moved = true;
                break;
            }
            raw |= level << k;
            ++k;
        }
        if (moved || k > bits)
            continue;
        // That edge begins bit k.
        sync = next;
        syncBit = k;
        synced = true;
        const int64_t read = next + offset[0];
        if (interval + 2 >= count || t[interval + 2] > read)
            ++interval;
        else
            interval = line.Interval(read);
        raw |= static_cast<uint32_t>(CharacterBitReader::RawLevelOf(interval)) << k;
        ++k;
    }
    const uint32_t all = static_cast<uint32_t>((uint64_t{2} << std::max(bits, 0)) - 1);
    uint32_t levels = line.Inverted() ? raw ^ all : raw;
    if (bits == last && bits >= 1 && stopLevel >= 0 && !synced && at.Open(bits - syncBit)) {
        const uint32_t stop = static_cast<uint32_t>(
            CharacterBitReader::OpenStopLevel(line, at, sync, bits - syncBit, stopLevel));
        levels = (levels & ~(1u << bits)) | stop << bits;
    }
    if (lastEdge)
        *lastEdge = {sync, syncBit};
    return levels;
}

bool IdleBefore(int64_t next, const CharacterEdge& edge, double bits, double samplesPerBit, double clockAllowance)
{
    const double rest = std::max(bits - edge.bit, 0.0);
    const double late = static_cast<double>(next) - (static_cast<double>(edge.position) + rest * samplesPerBit);
    return late > CharacterSlack(samplesPerBit, static_cast<int>(std::ceil(rest)), clockAllowance);
}
