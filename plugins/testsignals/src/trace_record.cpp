// Bus records over generated traces.
#include "testsignals/trace_record.h"

#include <sstream>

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

SignalTrace RandomTrace(std::mt19937_64& rng, const RandomTraceShape& shape)
{
    SignalTrace t;
    t.length = static_cast<uint32_t>(rng() % shape.maxLength);
    t.sampleRate = shape.rates.empty() ? 1e6 : shape.rates[rng() % shape.rates.size()];
    const int channels = static_cast<int>(rng() % static_cast<uint64_t>(shape.maxChannels));
    for (int c = 0; c < channels; ++c) {
        std::vector<uint32_t> transitions;
        uint32_t p = 0;
        const int n = static_cast<int>(rng() % static_cast<uint64_t>(shape.maxTransitions));
        for (int i = 0; i < n; ++i) {
            p += static_cast<uint32_t>(rng() % shape.maxStep);
            transitions.push_back(p);
        }
        t.channels.push_back(transitions);
    }
    return t;
}

void RandomizeBars(CBPOParamters& record, std::mt19937_64& rng, uint32_t maxPosition)
{
    record.m_bDecodeRange = rng() % 2;
    record.m_nRangeStart = static_cast<uint32_t>(rng() % maxPosition);
    record.m_nRangeEnd = static_cast<uint32_t>(rng() % maxPosition);
    record.m_bHasUnknown = rng() % 2;
    record.m_nUnknownSize = static_cast<int32_t>(rng() % (maxPosition / 2 + 1));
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

SignalTrace RandomTrace(std::mt19937& rng, uint32_t maxLength, int maxChannels, int maxTransitions)
{
    SignalTrace t;
    t.length = 1 + rng() % maxLength;
    const int channels = static_cast<int>(rng() % static_cast<uint32_t>(maxChannels + 1));
    for (int c = 0; c < channels; ++c) {
        std::vector<uint32_t> tr;
        uint32_t p = 0;
        const int n = static_cast<int>(rng() % static_cast<uint32_t>(maxTransitions + 1));
        for (int i = 0; i < n; ++i) {
            p += rng() % 4 == 0 ? 0 : (rng() % 10 == 0 ? rng() % 400 : rng() % 30);
            tr.push_back(p);
        }
        t.channels.push_back(tr);
    }
    return t;
}

void RandomiseRange(CBPOParamters& r, std::mt19937& rng, uint32_t maxPosition)
{
    r.m_bHasUnknown = rng() % 2;
    r.m_nUnknownSize = static_cast<int32_t>(rng() % maxPosition);
    r.m_bDecodeRange = rng() % 2;
    r.m_nRangeStart = rng() % maxPosition;
    r.m_nRangeEnd = rng() % maxPosition;
}

std::string FirstDifference(const std::vector<Rec>& got, const std::vector<Rec>& want)
{
    for (size_t i = 0; i < got.size() || i < want.size(); ++i) {
        if (i < got.size() && i < want.size() && got[i] == want[i])
            continue;
        std::ostringstream out;
        out << "record " << i << " of " << got.size() << "/" << want.size() << ": got ";
        if (i < got.size())
            out << got[i];
        out << " want ";
        if (i < want.size())
            out << want[i];
        return out.str();
    }
    return {};
}

} // namespace testsignals
