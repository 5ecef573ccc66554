// Bus records over generated traces.
#include "testsignals/trace_record.h"

namespace testsignals {

TraceRecord::TraceRecord(const SignalTrace& trace) : m_trace(trace)
{
    for (size_t c = 0; c < m_trace.channels.size(); ++c) {
        auto sub = std::make_unique<CBPOSubItem>();
        sub->SetTransitions(m_trace.channels[c].data(), static_cast<int32_t>(m_trace.channels[c].size()));
        sub->m_nChannel = static_cast<int32_t>(c);
        sub->m_nEnd = m_trace.length;
        m_list.Add(sub.get());
        m_subs.push_back(std::move(sub));
    }
    m_record.m_pChannels = &m_list;
    m_record.m_nChannels = static_cast<int32_t>(m_subs.size());
    m_record.m_nRecordLength = static_cast<int32_t>(m_trace.length);
    m_record.m_dSampleFreq = m_trace.sampleRate;
}

SignalTrace RandomTrace(std::mt19937& rng)
{
    SignalTrace t;
    t.length = 1 + rng() % 3000;
    t.sampleRate = (rng() % 5 == 0) ? 0.0 : 1e6 * (1 + rng() % 20);
    const int channels = static_cast<int>(rng() % 5);
    for (int c = 0; c < channels; ++c) {
        std::vector<uint32_t> tr;
        uint32_t p = 0;
        const int n = static_cast<int>(rng() % 200);
        for (int i = 0; i < n; ++i) {
            p += rng() % 4 == 0 ? 0 : rng() % 40; // repeats included
            tr.push_back(p);
        }
        t.channels.push_back(tr);
    }
    return t;
}

void RandomizeWindow(CBPOParamters& r, std::mt19937& rng, uint32_t rangeEndLimit)
{
    r.m_bHasUnknown = rng() % 2;
    r.m_nUnknownSize = static_cast<int32_t>(rng() % 3000);
    r.m_bDecodeRange = rng() % 2;
    r.m_nRangeStart = rng() % 3000;
    r.m_nRangeEnd = rng() % rangeEndLimit;
}

std::string HostileDecodes(std::mt19937& rng, int rounds, std::span<uint8_t> settings, const std::function<void()>& tune,
                           const std::function<void(CBPOParamters&)>& decode, const CBusDataArray& store,
                           uint32_t rangeEndLimit,
                           const std::function<std::string(const std::vector<Rec>&, const SignalTrace&)>& extra)
{
    for (int round = 0; round < rounds; ++round) {
        const SignalTrace t = RandomTrace(rng);
        for (uint8_t& b : settings)
            b = static_cast<uint8_t>(rng());
        if (tune)
            tune();
        TraceRecord bus(t);
        CBPOParamters& r = bus.Record();
        RandomizeWindow(r, rng, rangeEndLimit);
        decode(r);
        const std::vector<Rec> got = Records(store);
        const uint32_t end = r.GetDecodeEnd() < t.length ? r.GetDecodeEnd() : t.length;
        for (const Rec& rec : got)
            if (rec.pos > end)
                return "round " + std::to_string(round) + ": record at " + std::to_string(rec.pos) + " past " +
                       std::to_string(end);
        if (extra)
            if (std::string fault = extra(got, t); !fault.empty())
                return "round " + std::to_string(round) + ": " + fault;
    }
    return {};
}

std::ostream& operator<<(std::ostream& os, const Rec& r)
{
    return os << "{" << r.pos << ", " << r.kind << ", " << r.value << "}";
}

std::vector<Rec> Records(const CBusDataArray& store)
{
    std::vector<Rec> out;
    for (int i = 0; i < store.GetAryCount(); ++i)
        out.push_back({store.GetBusPosByAry(i), store.GetBusFlagByAry(i), store.GetBusDataByAry(i)});
    return out;
}

} // namespace testsignals
