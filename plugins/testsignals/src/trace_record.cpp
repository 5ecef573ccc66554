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

std::vector<std::vector<uint16_t>> RadixKindLists(BusModuleInterface& module, bool extended, int room)
{
    CBusCodeLists codes;
    for (int l = 1; l <= 4; ++l)
        codes.SetListSize(l, room);
    if (extended)
        module.GetRadixKindListsEx(&codes);
    else
        module.GetRadixKindLists(&codes);
    std::vector<std::vector<uint16_t>> out(4);
    for (int b = 0; b < 4; ++b) {
        BusKindArray<uint16_t>* list = codes.List(b + 1);
        for (int j = 0; j < list->Size(); ++j)
            out[static_cast<size_t>(b)].push_back(list->At(j));
    }
    return out;
}

} // namespace testsignals
