// A generated trace as a decoder sees it: one channel accessor per channel, the
// channel list and the bus record, plus the records of a result store in a
// form tests compare and print.
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "busmodule/bus_data_array.h"
#include "busmodule/bus_module.h"
#include "testsignals/module_rows.h"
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

// One record: position, kind and value.
struct Rec {
    uint32_t pos;
    int16_t kind;
    int64_t value;
    bool operator==(const Rec& o) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rec& r);

// The shape of a random capture for hostile-input tests.
struct RandomTraceShape {
    uint32_t maxLength;          // record length below this
    int maxChannels;             // 0 .. maxChannels - 1 channels
    int maxTransitions;          // per channel, below this
    uint32_t maxStep;            // between transitions, below this (0 steps repeat a position)
    std::span<const double> rates;
};
// A random capture: ascending transitions (repeats included) that may run past the length.
SignalTrace RandomTrace(std::mt19937_64& rng, const RandomTraceShape& shape);
// Random bars and range flag (positions below maxPosition) and a random unknown prefix.
void RandomizeBars(CBPOParamters& record, std::mt19937_64& rng, uint32_t maxPosition);

// Every record of a store, in order.
std::vector<Rec> Records(const CBusDataArray& store);

// Hostile input for decoders: up to maxChannels channels of ascending
// transitions (repeats included, now and then a long step), a length of 1 to
// maxLength samples; the sampling rate is the caller's.
SignalTrace RandomTrace(std::mt19937& rng, uint32_t maxLength, int maxChannels, int maxTransitions);
// Random leading-unknown and decode-range fields below maxPosition.
void RandomiseRange(CBPOParamters& record, std::mt19937& rng, uint32_t maxPosition);

// Where two record lists first part ("record i of n/m: got ... want ..."); empty when they are equal.
std::string FirstDifference(const std::vector<Rec>& got, const std::vector<Rec>& want);

} // namespace testsignals
