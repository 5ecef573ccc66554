// Packet pass, idle-time texts, frequency texts and module messages.
#include <dlfcn.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "busmodule/plugin_app.h"
#include "uart_decoder.h"
#include "uart_settings.h"

namespace {

// The leading decimal number of text; 0 when there is none.
double LeadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    double v = 0;
    const char* first = text.data() + i;
    const auto r = std::from_chars(first, text.data() + text.size(), v);
    return r.ec == std::errc() ? v : 0.0;
}

struct UnitSuffix {
    const char* suffix;
    double scale;
};
constexpr UnitSuffix kTwoLetterUnits[] = {{"KS", 1e3}, {"MS", 1e-3}, {"US", 1e-6}, {"NS", 1e-9}, {"PS", 1e-12}};

} // namespace

bool ParseIdleTimeText(const char* text, double* seconds)
{
    const std::string t = text ? std::string(text, strnlen(text, kUartIdleTimeSize)) : std::string();
    double value = 0;
    bool done = false;
    if (t.size() >= 2) {
        std::string last2 = t.substr(t.size() - 2);
        for (char& c : last2)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const UnitSuffix& u : kTwoLetterUnits)
            if (last2 == u.suffix) {
                value = LeadingNumber(t.substr(0, t.size() - 2)) * u.scale;
                done = true;
                break;
            }
    }
    if (!done && !t.empty() && std::toupper(static_cast<unsigned char>(t.back())) == 'S') {
        value = LeadingNumber(t.substr(0, t.size() - 1));
        done = true;
    }
    if (!done)
        value = LeadingNumber(t) * 1e-9;
    if (!(value <= 10.0 && value >= 1e-8))
        return false;
    if (seconds)
        *seconds = value;
    return true;
}

uint32_t UartIdleTimeToSamples(const char* text, double sampleRate)
{
    double seconds = 0;
    if (!ParseIdleTimeText(text, &seconds))
        return 0;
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
        const int16_t kind = store.GetBusFlagByAry(i);
        auto copy = [&] {
            out.AddEx(pos, store.GetBusDataByAry(i), kind, store.GetBusClrByAry(i), store.GetBusAByAry(i),
                      store.GetBusBByAry(i), store.GetBusCByAry(i));
        };
        if (kind == uart_kind::Start) {
            if (first || ended)
                out.Add(pos, uart_kind::PacketStart, uart_kind::PacketStart, 0);
            open = true;
            first = ended = false;
            copy();
        } else if (kind == uart_kind::Unknown) {
            const bool last = i + 1 == n;
            const int64_t span = last ? 0 : static_cast<int64_t>(store.GetBusPosByAry(i + 1)) - pos;
            if (span > gap) {
                if (open) {
                    out.Add(pos, uart_kind::PacketEnd, uart_kind::PacketEnd, 0);
                    ended = true;
                }
                copy();
            } else if (open && !last) {
                out.Add(pos, uart_kind::PacketGap, uart_kind::PacketGap, 0);
            } else {
                copy();
            }
        } else {
            copy();
        }
    }
    store = out;
}

std::string FormatFrequencyText(double hz)
{
    static const char* const kUnits[] = {"Hz", "KHz", "MHz", "GHz"};
    int divisions = 0;
    while (divisions < 3 && hz / 1000.0 >= 1.0) {
        hz /= 1000.0;
        ++divisions;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.3f", hz);
    std::string t = buffer;
    if (t.find('.') != std::string::npos) {
        while (!t.empty() && t.back() == '0')
            t.pop_back();
        if (!t.empty() && t.back() == '.')
            t.pop_back();
    }
    while (t.size() > 1 && t[0] == '0' && t[1] != '.')
        t.erase(0, 1);
    return t + kUnits[divisions];
}

void UartShowMessage(const std::string& text)
{
    // The host shows it on its UI thread; without a host (tools, tests) it goes to stderr.
    const auto hook = reinterpret_cast<PlugInMessageHookFn>(dlsym(RTLD_DEFAULT, kPlugInMessageHook));
    const CBusPlugInApp* app = CBusPlugInApp::Instance();
    const std::string caption = app ? app->GetAppName() : "uartmod";
    if (hook) {
        hook(text.c_str(), caption.c_str(), 0);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}
