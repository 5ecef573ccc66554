// What uartmod must report for a generated UART line: the characters the
// generator sent, at the positions the decoder computes from each start edge.
#pragma once
#include <cmath>
#include <vector>

#include "testsignals/trace_record.h"
#include "testsignals/uart_signal.h"
#include "uart_module.h"

namespace uart_expect {

using testsignals::Rec;

// A position x bit times after the start edge s: trunc(s + x * B / T).
inline uint32_t At(double s, double x, double samplesPerBit)
{
    return static_cast<uint32_t>(std::trunc(s + x * samplesPerBit));
}

// The generator's fields as records. From start edge s, with n data bits:
// Data at trunc(s + B/T); parity at q = trunc(s + (n + 1) B/T); the stop bit at
// q without parity, else one bit on from the parity position, trunc(q + B/T).
inline std::vector<Rec> Expected(const std::vector<testsignals::UartField>& fields, int parity, int dataBits,
                                 double samplesPerBit)
{
    using testsignals::UartFieldKind;
    namespace k = uartmod::kind;
    std::vector<Rec> out;
    double s = 0;
    uint32_t q = 0;
    for (const testsignals::UartField& f : fields) {
        switch (f.kind) {
        case UartFieldKind::Start:
            s = f.position;
            q = At(s, dataBits + 1, samplesPerBit);
            out.push_back({f.position, k::Start, k::Start});
            break;
        case UartFieldKind::Data: out.push_back({At(s, 1, samplesPerBit), k::Data, static_cast<int64_t>(f.value)}); break;
        case UartFieldKind::ParityOk: {
            const int16_t kind = parity == 1 ? k::OddParity : k::EvenParity;
            out.push_back({q, kind, kind});
            q = static_cast<uint32_t>(std::trunc(q + samplesPerBit));
            break;
        }
        case UartFieldKind::ParityError: {
            const int16_t kind = f.value == 1 ? k::Error0 : k::Error1;
            out.push_back({q, kind, kind});
            q = static_cast<uint32_t>(std::trunc(q + samplesPerBit));
            break;
        }
        case UartFieldKind::Stop: out.push_back({q, k::Stop, k::Stop}); break;
        }
    }
    return out;
}

} // namespace uart_expect
