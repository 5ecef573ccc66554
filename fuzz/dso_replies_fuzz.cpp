// libFuzzer target: the DSO module's readers of what oscilloscopes answer. The first byte picks
// the reader: the leading number, a time in seconds, the comma fields of an identity reply, a
// definite-length block header, a seconds-and-unit pair of the settings file, or an ASCII
// waveform of the SCPI scopes; the rest is the reply.
#include "agilent_dso.h"
#include "dso_settings.h"
#include "scpi_text.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    const std::string reply(text, length);
    switch (data[0] % 6) {
    case 0: (void)dso::Millivolts(dso::LeadingNumber(reply)); break;
    case 1: (void)dso::SecondsToNs(reply); break;
    case 2:
        for (int i = 0; i < 6; ++i)
            (void)dso::CommaField(reply, i);
        break;
    case 3: {
        size_t dataLength = 0;
        (void)dso::DefiniteBlockHeader(text, length, &dataLength);
        break;
    }
    case 4: {
        const size_t cut = reply.find('\n');
        int64_t ns = 0;
        dso::CDsoSettings::ParseSecondsToNs(reply.substr(0, cut),
                                            cut == std::string::npos ? std::string() : reply.substr(cut + 1), &ns);
        break;
    }
    default: {
        std::vector<int32_t> samples(2000);
        (void)dso::CAgilentDSO::ParseWaveform(text, length, samples.data(), static_cast<int>(samples.size()));
        break;
    }
    }
    return 0;
}
