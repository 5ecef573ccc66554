// Bus records over generated traces.
#include "testsignals/trace_record.h"

#include <sstream>

#include "testsignals/module_rows.h"

namespace testsignals {

// Wraps generated traces as host bus records and supplies the tools to test decoders on them.
// RandomTrace and RandomizeBars make irregular input, HostileDecodes runs a decoder over many such
// rounds, and Records turns the decoder's store into plain values that FirstDifference or
// KindsAndValues can compare. The checking functions report through a string, where empty means
// that no fault was found.
TraceRecord::TraceRecord(const SignalTrace& trace) : m_trace(trace)
{
    for (size_t c = 0; c < m_trace.channels.size(); ++c) {
        auto sub = std::make_unique<CBPOSubItem>();
        sub->SetTransitions(m_trace.channels[c].data(), static_cast<int32_t>(m_trace.channels[c].size()));
        sub->m_nChannel = static_cast<int32_t>(c);
        sub->m_nEnd = m_trace.length;
        // The list gets a raw pointer while m_subs owns the item. Moving the unique_ptr leaves the
        // item at the same address, so the pointer stays valid.
        m_list.Add(sub.get());
        m_subs.push_back(std::move(sub));
    }
    m_record.m_pChannels = &m_list;
    m_record.m_nChannels = static_cast<int32_t>(m_subs.size());
    m_record.m_nRecordLength = static_cast<int32_t>(m_trace.length);
    m_record.m_dSampleFreq = m_trace.sampleRate;
    // The host fills both bar positions whether or not the range is in use;
    // here the bars Ds and Dp span the capture.
    m_record.m_nRangeStart = 0;
    m_record.m_nRangeEnd = m_trace.length;
}

SignalTrace RandomTrace(std::mt19937_64& rng, const RandomTraceShape& shape)
{
    SignalTrace t;
    // The remainder runs from 0 to maxLength - 1, so an empty capture is possible. The limits used
    // as divisors must not be 0.
    t.length = static_cast<uint32_t>(rng() % shape.maxLength);
    t.sampleRate = shape.rates.empty() ? 1e6 : shape.rates[rng() % shape.rates.size()];
    const int channels = static_cast<int>(rng() % static_cast<uint64_t>(shape.maxChannels));
    for (int c = 0; c < channels; ++c) {
        std::vector<uint32_t> transitions;
        // Positions only grow or repeat, but nothing ties them to t.length, so transitions may lie
        // past the end of the capture.
        uint32_t p = 0;
        const int n = static_cast<int>(rng() % static_cast<uint64_t>(shape.maxTransitions));
        for (int i = 0; i < n; ++i) {
            // With repeats on, about a quarter of the steps stay in place. The tests draw from rng
            // only when their option is on, so the same seed gives other traces under another
            // shape.
            if (shape.repeats && rng() % 4 == 0)
                ; // the same position again
            else if (shape.longStep != 0 && rng() % 10 == 0)
                p += static_cast<uint32_t>(rng() % shape.longStep);
            else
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
    // Both bars are drawn independently, so the start may lie after the end; the decoder has to
    // cope with that.
    record.m_nRangeStart = static_cast<uint32_t>(rng() % maxPosition);
    record.m_nRangeEnd = static_cast<uint32_t>(rng() % maxPosition);
    record.m_bHasUnknown = rng() % 2;
    // The + 1 makes half of maxPosition itself reachable: 100 gives 0 to 50.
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

std::string HostileDecodes(std::mt19937_64& rng, int rounds, const RandomTraceShape& shape,
                           std::span<uint8_t> settings, const std::function<void()>& tune,
                           const std::function<void(CBPOParamters&)>& decode, const CBusDataArray& store,
                           uint32_t maxPosition,
                           const std::function<std::string(const std::vector<Rec>&, const SignalTrace&)>& extra)
{
    for (int round = 0; round < rounds; ++round) {
        const SignalTrace t = RandomTrace(rng, shape);
        // The settings are overwritten in place with random bytes. tune runs after this and before
        // the decode, so it can put chosen fields back to values the test needs.
        for (uint8_t& b : settings)
            b = static_cast<uint8_t>(rng());
        if (tune)
            tune();
        TraceRecord bus(t);
        CBPOParamters& r = bus.Record();
        RandomizeBars(r, rng, maxPosition);
        decode(r);
        // Everything in store is read, so decode must leave only this round's records there; older
        // ones would be judged against the wrong trace.
        const std::vector<Rec> got = Records(store);
        // The limit is the smaller of the decode end and the capture length. A record exactly at
        // the limit passes.
        const uint32_t end = r.GetDecodeEnd() < t.length ? r.GetDecodeEnd() : t.length;
        for (const Rec& rec : got)
            if (rec.pos > end)
                return "round " + std::to_string(round) + ": record at " + std::to_string(rec.pos) + " past " +
                       std::to_string(end);
        // The caller's own check sees only rounds whose records all passed the position limit.
        if (extra)
            if (std::string fault = extra(got, t); !fault.empty())
                return "round " + std::to_string(round) + ": " + fault;
    }
    return {};
}

std::string FirstDifference(const std::vector<Rec>& got, const std::vector<Rec>& want, uint32_t slack)
{
    auto near = [slack](const Rec& a, const Rec& b) {
        // Subtracting the smaller from the larger keeps the unsigned distance from wrapping: 5
        // against 8 gives 3 either way round.
        const uint32_t d = a.pos > b.pos ? a.pos - b.pos : b.pos - a.pos;
        return a.kind == b.kind && a.value == b.value && d <= slack;
    };
    // Runs to the end of the longer list, so a missing or surplus record counts as a difference.
    // With 3 got and 4 wanted, equal up to there, record 3 is reported with nothing after "got".
    for (size_t i = 0; i < got.size() || i < want.size(); ++i) {
        if (i < got.size() && i < want.size() && near(got[i], want[i]))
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

std::vector<std::pair<int16_t, int64_t>> KindsAndValues(const std::vector<Rec>& records)
{
    std::vector<std::pair<int16_t, int64_t>> out;
    for (const Rec& r : records)
        out.emplace_back(r.kind, r.value);
    return out;
}

std::vector<std::vector<uint16_t>> RadixKindLists(BusModuleInterface& module, bool extended, int room)
{
    CBusCodeLists codes;
    // The lists get their room before the module is asked to fill them.
    SizeRadixLists(codes, room);
    if (extended)
        module.GetRadixKindListsEx(&codes);
    else
        module.GetRadixKindLists(&codes);
    std::vector<std::vector<uint16_t>> out(4);
    for (int b = 0; b < 4; ++b) {
        // List counts from 1 while the result counts from 0, so out[0] holds list 1.
        BusKindArray<uint16_t>* list = codes.List(b + 1);
        for (int j = 0; j < list->Size(); ++j)
            out[static_cast<size_t>(b)].push_back(list->At(j));
    }
    return out;
}

} // namespace testsignals
