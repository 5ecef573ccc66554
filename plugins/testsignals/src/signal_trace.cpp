// Transition lists, raw samples and the VCD writer of the test captures.
#include "testsignals/signal_trace.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>

namespace testsignals {

uint32_t SenderClock::Boundary(double samples) const
{
    return static_cast<uint32_t>(std::ceil(samples + phase - 1e-9));
}

std::vector<RateCase> RateTable(unsigned seed, bool fromFour, double maxOffset, bool halfBitEdges)
{
    static constexpr double kRates[] = {3, 3.3, 4, 4.5, 5.2, 7.3, 10.67, 25.25, 50};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> phase(0.0, 1.0);
    std::vector<RateCase> out;
    for (double r : kRates) {
        if (fromFour && r < 4)
            continue;
        // At four samples a bit a half bit is two samples: the edges of a
        // sender off the rate, each rounded to a sample, put a mid-cell edge
        // and a cell boundary on the same sample at some phases, which no
        // reading of the edges can tell apart. There such a line's sender is
        // on time (at any phase); slow and fast above.
        if (halfBitEdges && r == 4) {
            out.push_back({r, {0.0, phase(rng)}});
            out.push_back({r, {0.0, phase(rng)}});
            continue;
        }
        // A sender as slow and one as fast as the bus allows, at every rate.
        for (const double o : {-maxOffset, maxOffset})
            out.push_back({r, {o, phase(rng)}});
    }
    return out;
}

std::vector<RateCase> LowRateTable()
{
    static constexpr double kRates[] = {2.9, 2.95, 2.98, 2.995, 3.3, 4.5};
    std::vector<RateCase> out;
    for (const double r : kRates)
        for (const double o : {-0.02, -0.003, 0.003, 0.02})
            for (const double phase : {0.0, 1 / 3.0, 2 / 3.0})
                out.push_back({r, {o, phase}});
    return out;
}

std::vector<RateCase> WithLowRates(std::vector<RateCase> table)
{
    for (const RateCase& rc : LowRateTable())
        table.push_back(rc);
    return table;
}

ChannelLine::ChannelLine(bool high) : m_level(high)
{
    m_transitions.push_back(0);
    if (!high)
        m_transitions.push_back(0);
}

void ChannelLine::SetLevel(uint32_t position, bool high)
{
    if (high == m_level)
        return;
    m_level = high;
    // A change at the position of the previous one cancels it.
    if (!m_transitions.empty() && m_transitions.back() == position && position != 0) {
        m_transitions.pop_back();
        return;
    }
    m_transitions.push_back(position);
}

bool ChannelLine::LevelAt(uint32_t position) const
{
    auto it = std::upper_bound(m_transitions.begin(), m_transitions.end(), position);
    if (it == m_transitions.begin())
        return true;
    return ((it - m_transitions.begin() - 1) % 2) == 0;
}

SignalTrace OneLineTrace(const ChannelLine& line, uint32_t generated, uint32_t length, double sampleRate)
{
    SignalTrace trace;
    trace.length = length < generated ? generated : length;
    trace.sampleRate = sampleRate;
    trace.channels.push_back(line.Transitions());
    return trace;
}

std::vector<uint8_t> RawSamples(const SignalTrace& trace, int bytesPerSample)
{
    std::vector<uint8_t> raw(static_cast<size_t>(trace.length) * static_cast<size_t>(bytesPerSample), 0);
    for (size_t c = 0; c < trace.channels.size() && c < static_cast<size_t>(bytesPerSample) * 8; ++c) {
        const std::vector<uint32_t>& t = trace.channels[c];
        for (size_t k = 0; k < t.size(); k += 2) {
            const uint32_t from = t[k];
            const uint32_t to = k + 1 < t.size() ? std::min(t[k + 1], trace.length) : trace.length;
            for (uint32_t i = from; i < to; ++i)
                raw[static_cast<size_t>(i) * bytesPerSample + c / 8] |= static_cast<uint8_t>(1u << (c % 8));
        }
    }
    return raw;
}

std::vector<uint32_t> TransitionsFromRaw(const std::vector<uint8_t>& raw, int bytesPerSample, int channel)
{
    const size_t n = raw.size() / static_cast<size_t>(bytesPerSample);
    auto level = [&](size_t i) { return ((raw[i * bytesPerSample + channel / 8] >> (channel % 8)) & 1) != 0; };
    ChannelLine line(n == 0 || level(0));
    for (size_t i = 1; i < n; ++i)
        line.SetLevel(static_cast<uint32_t>(i), level(i));
    return line.Transitions();
}

SignalTrace CounterTrace(uint32_t length, int channels, uint32_t step)
{
    SignalTrace trace;
    trace.length = length;
    trace.sampleRate = 1e6;
    for (int c = 0; c < channels; ++c) {
        ChannelLine line(false);
        for (uint32_t i = 0; i < length; ++i)
            line.SetLevel(i, (((i / step) >> c) & 1u) != 0);
        trace.channels.push_back(line.Transitions());
    }
    return trace;
}

bool WriteVcd(const SignalTrace& trace, const std::string& path)
{
    std::ofstream out(path);
    if (!out)
        return false;
    const double ns = 1e9 / trace.sampleRate;
    const bool wholeNs = std::fabs(ns - std::round(ns)) < 1e-9;
    out << "$timescale " << (wholeNs ? static_cast<long long>(std::llround(ns)) : 1) << (wholeNs ? " ns" : " ps")
        << " $end\n$scope module capture $end\n";
    for (size_t c = 0; c < trace.channels.size(); ++c)
        out << "$var wire 1 " << static_cast<char>('!' + c) << " ch" << c << " $end\n";
    out << "$upscope $end\n$enddefinitions $end\n";
    const double scale = wholeNs ? 1.0 : ns * 1000.0;
    // Every change of every channel, in time order.
    std::vector<std::pair<uint32_t, size_t>> events;
    for (size_t c = 0; c < trace.channels.size(); ++c)
        for (size_t k = 0; k < trace.channels[c].size(); ++k)
            events.emplace_back(trace.channels[c][k], c * 0x100000000ull + k);
    std::sort(events.begin(), events.end());
    out << "#0\n";
    for (size_t c = 0; c < trace.channels.size(); ++c) {
        const std::vector<uint32_t>& t = trace.channels[c];
        size_t k = 0;
        while (k < t.size() && t[k] == 0)
            ++k;
        const bool high = k == 0 ? true : ((k - 1) % 2) == 0;
        out << (high ? '1' : '0') << static_cast<char>('!' + c) << "\n";
    }
    uint32_t last = 0;
    for (const auto& [pos, key] : events) {
        if (pos == 0)
            continue;
        const size_t c = key / 0x100000000ull;
        const size_t k = key % 0x100000000ull;
        if (pos != last) {
            out << "#" << static_cast<long long>(std::llround(pos * scale)) << "\n";
            last = pos;
        }
        out << ((k % 2) == 0 ? '1' : '0') << static_cast<char>('!' + c) << "\n";
    }
    out << "#" << static_cast<long long>(std::llround(trace.length * scale)) << "\n";
    return static_cast<bool>(out);
}

} // namespace testsignals
