// What uartmod must report for the fields of a generated UART line.
#pragma once
#include <cmath>
#include <vector>

#include "testsignals/trace_record.h"
#include "testsignals/uart_signal.h"
#include "uart_module.h"

namespace uart_expect {

using testsignals::Rec;

// The generator's fields as records. A stop bit after a parity bit is found
// one bit on from the parity record's (whole-sample) position:
// trunc(q + samplesPerBit), which can be a sample before the bit boundary the
// line was generated with.
inline std::vector<Rec> Expected(const std::vector<testsignals::UartField>& fields, int parity, double samplesPerBit)
{
    using testsignals::UartFieldKind;
    namespace k = uartmod::kind;
    std::vector<Rec> out;
    for (const testsignals::UartField& f : fields) {
        switch (f.kind) {
        case UartFieldKind::Start: out.push_back({f.position, k::Start, k::Start}); break;
        case UartFieldKind::Data: out.push_back({f.position, k::Data, static_cast<int64_t>(f.value)}); break;
        case UartFieldKind::ParityOk: {
            const int16_t kind = parity == 1 ? k::OddParity : k::EvenParity;
            out.push_back({f.position, kind, kind});
            break;
        }
        case UartFieldKind::ParityError: {
            const int16_t kind = f.value == 1 ? k::Error0 : k::Error1;
            out.push_back({f.position, kind, kind});
            break;
        }
        case UartFieldKind::Stop: {
            uint32_t pos = f.position;
            const bool afterParity = !out.empty() && out.back().kind != k::Data;
            if (afterParity)
                pos = static_cast<uint32_t>(std::trunc(static_cast<double>(out.back().pos) + samplesPerBit));
            out.push_back({pos, k::Stop, k::Stop});
            break;
        }
        }
    }
    return out;
}

} // namespace uart_expect
