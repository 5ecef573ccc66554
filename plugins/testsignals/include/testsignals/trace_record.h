// A generated trace as a decoder sees it: one channel accessor per channel, the
// channel list and the bus record, plus the records of a result store in a
// form tests compare and print, and random traces and bars for hostile-input
// tests.
#pragma once
#include <cstdint>
#include <functional>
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
    std::span<const double> rates; // the sampling rate, one of these (1 MHz when empty)
    bool repeats = false;        // one step in four is 0 (a position given twice)
    uint32_t longStep = 0;       // when set, one other step in ten is below this instead
};
// A random capture: ascending transitions (repeats included) that may run past the length.
SignalTrace RandomTrace(std::mt19937_64& rng, const RandomTraceShape& shape);
// Random bars and range flag (positions below maxPosition) and a random unknown prefix.
void RandomizeBars(CBPOParamters& record, std::mt19937_64& rng, uint32_t maxPosition);

// Every record of a store, in order.
std::vector<Rec> Records(const CBusDataArray& store);

// The usual hostile capture: up to 3000 samples, 0 to 4 channels of up to 199
// transitions 0 to 39 samples apart, sampled at 0 (no rate) to 20 MHz.
inline constexpr double kHostileRates[] = {0.0, 1e6, 5e6, 10e6, 20e6};
inline constexpr RandomTraceShape kHostileShape{3001, 5, 200, 40, kHostileRates};

// Hostile decodes for the decoder tests: each round a RandomTrace of shape,
// random bytes over the whole settings block (then tune() may set a few
// fields), RandomizeBars below maxPosition, then decode(record). Every record
// of store must lie at or before the decode end and the capture's end, and
// extra (when given) may add a check of its own; the first fault found is
// described ("round 12: record at 40 past 30"), an empty text when none is.
std::string HostileDecodes(std::mt19937_64& rng, int rounds, const RandomTraceShape& shape,
                           std::span<uint8_t> settings, const std::function<void()>& tune,
                           const std::function<void(CBPOParamters&)>& decode, const CBusDataArray& store,
                           uint32_t maxPosition,
                           const std::function<std::string(const std::vector<Rec>&, const SignalTrace&)>& extra = {});

// Where two record lists first part ("record i of n/m: got ... want ..."); empty when they are equal,
// positions to within slack samples.
std::string FirstDifference(const std::vector<Rec>& got, const std::vector<Rec>& want, uint32_t slack = 0);

// The kinds and values of records, in order (what a decoder read, wherever it placed it).
std::vector<std::pair<int16_t, int64_t>> KindsAndValues(const std::vector<Rec>& records);

// The four kind lists (binary, decimal, hexadecimal, ASCII) a module's radix
// slot (50, or 65 when extended) leaves in host lists of `room` entries each.
std::vector<std::vector<uint16_t>> RadixKindLists(BusModuleInterface& module, bool extended, int room = 20);

} // namespace testsignals
