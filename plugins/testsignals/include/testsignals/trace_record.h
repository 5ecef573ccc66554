// A generated trace as a decoder sees it: one channel accessor per channel, the
// channel list and the bus record, plus the records of a result store in a
// form tests compare and print.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "busmodule/bus_data_array.h"
#include "busmodule/bus_module.h"
#include "testsignals/signal_trace.h"

namespace testsignals {

class TraceRecord {
public:
    // Channel i of the trace becomes accessor i with channel number i.
    explicit TraceRecord(const SignalTrace& trace);
    TraceRecord(const TraceRecord&) = delete;
    TraceRecord& operator=(const TraceRecord&) = delete;

    CBPOParamters& Record() { return m_record; }
    CBPOSubItem& Channel(int i) { return *m_subs[static_cast<size_t>(i)]; }
    const SignalTrace& Trace() const { return m_trace; }

private:
    SignalTrace m_trace;
    std::vector<std::unique_ptr<CBPOSubItem>> m_subs;
    BusArray<CBPOSubItem*> m_list;
    CBPOParamters m_record;
};

// A hostile capture for decoder tests: 0 to 4 channels of random ascending
// transition lists (repeats included, positions past the end too), a length
// of 1 to 3000 samples and a sampling rate that is sometimes 0.
SignalTrace RandomTrace(std::mt19937& rng);
// A random unknown stretch and decode range (its end below rangeEndLimit) on a bus record.
void RandomizeWindow(CBPOParamters& record, std::mt19937& rng, uint32_t rangeEndLimit = 3000);

struct Rec;

// Hostile decodes for the decoder tests: each round a RandomTrace, random
// bytes over the whole settings block (then tune() may set a few fields), a
// random window (range end below rangeEndLimit), then decode(record). Every
// record of store must lie at or before the decode end and the capture's end,
// and extra (when given) may add a check of its own; the first fault found is
// described ("round 12: record at 40 past 30"), an empty text when none is.
std::string HostileDecodes(std::mt19937& rng, int rounds, std::span<uint8_t> settings, const std::function<void()>& tune,
                           const std::function<void(CBPOParamters&)>& decode, const CBusDataArray& store,
                           uint32_t rangeEndLimit,
                           const std::function<std::string(const std::vector<Rec>&, const SignalTrace&)>& extra = {});

// One record: position, kind and value.
struct Rec {
    uint32_t pos;
    int16_t kind;
    int64_t value;
    bool operator==(const Rec& o) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rec& r);

// Every record of a store, in order.
std::vector<Rec> Records(const CBusDataArray& store);

} // namespace testsignals
