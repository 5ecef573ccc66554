// The packet pass and the idle-time texts.
#include <cmath>

#include "busmodule/serial_common.h"
#include "uart_module.h"

namespace uartmod {

// Turns idle-time text into a sample count and uses that count to split a decoded character list
// into packets. BuildUartPackets walks the store once, copies entries to a second store with
// start, end and gap markers added, then replaces the original. A refused text gives a count of 0,
// so inside a packet even a one-sample idle entry followed by another entry ends it.
bool ParseIdleTimeText(const char* text, double* seconds)
{
    return ParseTimeText(text, static_cast<size_t>(kFields[IdleTime].width), 1e-8, 10.0, seconds);
}

uint32_t UartIdleTimeToSamples(const char* text, double sampleRate)
{
    double seconds = 0;
    if (!ParseIdleTimeText(text, &seconds))
        return 0;
    // Fractions are dropped: "10us" at 150 kHz is 1.5 samples and gives 1. The test below also
    // turns a NaN into 0.
    const double samples = std::trunc(seconds * sampleRate);
    if (!(samples > 0))
        return 0;
    return samples >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(samples);
}

void BuildUartPackets(CBusDataArray& store, const char* idleText, double sampleRate)
{
    const int64_t gap = UartIdleTimeToSamples(idleText, sampleRate);
    CBusDataArray out;
    bool first = true, open = false, ended = false;
    const int n = store.GetAryCount();
    for (int i = 0; i < n; ++i) {
        const uint32_t pos = store.GetBusPosByAry(i);
        const int16_t k = store.GetBusFlagByAry(i);
        auto copy = [&] {
            out.AddEx(pos, store.GetBusDataByAry(i), k, store.GetBusClrByAry(i), store.GetBusAByAry(i),
                      store.GetBusBByAry(i), store.GetBusCByAry(i));
        };
        if (k == kind::Start) {
            if (first || ended)
                out.Add(pos, kind::PacketStart, kind::PacketStart, 0);
            open = true;
            first = ended = false;
            copy();
        } else if (k == kind::Unknown) {
            const bool last = i + 1 == n;
            const int64_t span = last ? 0 : static_cast<int64_t>(store.GetBusPosByAry(i + 1)) - pos;
            // With a gap of 5000, an idle entry at 1000 followed by an entry at 7000 spans 6000
            // and ends an open packet; followed by one at 3000 it becomes a PacketGap. A final
            // idle entry has span 0, so it is copied without a PacketEnd.
            if (span > gap) {
                if (open) {
                    out.Add(pos, kind::PacketEnd, kind::PacketEnd, 0);
                    ended = true;
                }
                copy();
            } else if (open && !last) {
                out.Add(pos, kind::PacketGap, kind::PacketGap, 0);
            } else {
                copy();
            }
        } else {
            copy();
        }
    }
    store = out;
}

} // namespace uartmod
