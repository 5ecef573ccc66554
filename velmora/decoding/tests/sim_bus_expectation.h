// What the simulated unit's UART traffic should decode to: the fields of a
// decoded UART bus and the expectation read from the simulator's plan.
#pragma once
#include "bus_data_item.h"
#include "capture_host.h"
#include "hwproc_sim.h"
#include "velmora_doc.h"

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

namespace sim_expect {

using Field = std::tuple<uint32_t, int16_t, int64_t>;

// The UART fields of a bus (start, data, parity, stop and their errors).
inline std::vector<Field> UartFields(const CBusDataItem& bus, uint32_t from)
{
    std::vector<Field> out;
    for (int i = 0; i < bus.GetRecordCount(); ++i) {
        const int16_t k = bus.GetRecordKind(i);
        const bool uart = k == 3000 || k == 3001 || k == 3002 || k == 3003 || k == 3901 || k == 3902 || k == 4000;
        if (uart && bus.GetRecordPos(i) >= from)
            out.emplace_back(bus.GetRecordPos(i), k, bus.GetRecordValue(i));
    }
    return out;
}

// What the simulator sent, read from its plan: the capture's sample times and levels.
struct SimExpectation {
    std::vector<Field> uart;                     // fields of every frame that ends inside the record
    uint32_t firstFrame = 0;                     // start sample of the first whole frame
    std::vector<std::pair<uint32_t, int64_t>> counter; // plain bus records
};

inline SimExpectation Expect(const hwproc::SimCaptureInfo& info, uint32_t unknown, uint32_t n)
{
    const hwproc::SimSignalPlan plan = hwproc::SimGetSignalPlan();
    auto timeOf = [&](uint32_t i) {
        return hwproc::SimSignalPlan::SampleTimeNs(info.armTimeNs, info.firstSample + int64_t(i) - int64_t(unknown),
                                                   info.rateHz);
    };
    SimExpectation e;
    int64_t last = -1;
    for (uint32_t i = unknown; i < n; ++i) {
        const int64_t v = plan.LevelsAt(timeOf(i), 0) & 0xFF;
        if (v != last)
            e.counter.emplace_back(i, v);
        last = v;
    }
    // Bit b of a character begins b x (rate / baud) samples after its start edge, rounded down.
    const double spb = double(info.rateHz) / hwproc::SimSignalPlan::kUartBaud;
    auto sampleAt = [&](uint64_t ns) {
        uint32_t i = unknown;
        while (i < n && timeOf(i) < ns)
            ++i;
        return i;
    };
    uint64_t k = hwproc::SimSignalPlan::FrameAt(hwproc::SimBus::Uart, timeOf(unknown)) + 1;
    e.firstFrame = sampleAt(hwproc::SimSignalPlan::FrameStartNs(hwproc::SimBus::Uart, k));
    for (;; ++k) {
        const uint32_t s = sampleAt(hwproc::SimSignalPlan::FrameStartNs(hwproc::SimBus::Uart, k));
        const uint32_t stop = s + static_cast<uint32_t>(9 * spb);
        if (s + static_cast<uint32_t>(10 * spb) >= n)
            break;
        e.uart.emplace_back(s, 3000, 3000);
        e.uart.emplace_back(s + static_cast<uint32_t>(spb), 4000, plan.StreamByte(hwproc::SimStream::Uart, k));
        e.uart.emplace_back(stop, 3001, 3001);
    }
    return e;
}

// A capture that run() makes of doc through the fixture's host, and what the simulator sent
// during it; ok is false when no capture completed.
template <class Host, class Run>
SimExpectation CaptureAndExpect(velmora::CVelmoraDoc& doc, Host& host, Run run, bool& ok)
{
    hwproc::SimCaptureInfo info;
    host.onProgress = [&info](int code) {
        if (code == velmora::kProgressProcessing)
            info = hwproc::SimGetCaptureInfo(0);
    };
    run();
    host.onProgress = nullptr;
    ok = info.complete;
    if (!ok)
        return {};
    const uint32_t n = doc.GetRecordLength();
    const uint32_t a = doc.HasUnknowSamples() ? static_cast<uint32_t>(doc.GetUnknowSize()) : 0;
    return Expect(info, a, n);
}

}  // namespace sim_expect
