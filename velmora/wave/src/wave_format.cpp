/*
 * Turns numbers into the texts the waveform view draws: frequencies, spans, bus boxes and
 * oscilloscope scale labels, and also picks label text colours and label positions. Bus boxes
 * choose their layout by field kind, taking captions and record texts from the bus source. The
 * functions keep no state between calls.
 */
#include "wave_format.h"

#include "time_text.h"
#include "value_coding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include "platform/c_number.h"

namespace velmora {

namespace {

std::string Printf(const char* fmt, double v)
{
    char buf[64];
    plat::SnprintfC(buf, sizeof buf, fmt, v);
    return buf;
}

bool IsCaptionValueKind(int kind) { return kind >= 4000 && kind <= 4998; }

}  // namespace

bool FormatFrequencyWithUnit(double h, std::string& value, std::string& unit)
{
    static const char* const kUnits[] = {"Hz", "KHz", "MHz", "GHz"};
    double divisor = 1;
    int index = 0;
    for (int i = 0; i < 4; ++i) {
        // Steps up a unit while the value still reaches 1 in it: 2500000 passes at 1, 1000 and
        // 1000000 and stops at GHz, giving 2.5 MHz. Values below 1 Hz stay in Hz.
        if (std::fabs(h / divisor) >= 1) {
            index = i;
            divisor *= 1000;
        } else {
            break;
        }
    }
    double v = h;
    for (int i = 0; i < index; ++i)
        v /= 1000;
    std::string text = Printf("%0.3f", v);
    CTimeText::TrimNumberText(text);
    value = text;
    unit = kUnits[index];
    return true;
}

bool FormatSpanValue(double n, std::string& value, std::string& unit, double p, int mode)
{
    switch (mode) {
    case 1:
        return FormatTimeWithUnit(n * p, value, unit);
    case 2:
        // The unit is left as the caller passed it.
        value = Printf("%0.0f", n);
        return true;
    case 3:
    case 4:
        // The frequency whose period is the span: 50 samples of 10 ns last 500 ns, which gives 2
        // MHz.
        return FormatFrequencyWithUnit(1.0 / (n * p), value, unit);
    default:
        return true;
    }
}

// Kinds outside the ranges tested below, such as 2 or 5299, leave the text empty.
BusFieldText MakeBusFieldText(const IWaveBusData& bus, int k, uint64_t v, int16_t kind, int valueFormat, int rowBits)
{
    BusFieldText out;
    std::string caption;
    int bits = 0;
    // Captures bits by reference, so GetPacketInfo must have filled it before this is called. A
    // radix set for the kind wins over the view's format.
    auto valueText = [&] {
        int radix = 0;
        std::string s;
        const int format = bus.GetCodeCategory(kind, radix) ? radix : valueFormat;
        FormatValue(s, format, v, bits);
        return s;
    };
    auto recordText = [&] {
        std::string s;
        bus.GetValueText(k, s);
        return s;
    };
    if (kind == 0) {
        FormatValue(out.text, valueFormat, v, rowBits);
    } else if (kind == 1) {
        bus.GetPacketInfo(kind, out.text, bits);
    } else if (kind >= 3000 && kind <= 3998) {
        bus.GetPacketInfo(kind, out.text, bits);
        out.error = kind >= 3900;
    } else if (IsCaptionValueKind(kind)) {
        bus.GetPacketInfo(kind, caption, bits);
        out.valueOnly = valueText();
        out.text = caption + " : " + out.valueOnly;
    } else if (kind >= 5000 && kind <= 5298) {
        bus.GetPacketInfo(kind, caption, bits);
        out.text = caption + " : " + recordText();
    } else if (kind >= 5300 && kind <= 5598) {
        out.text = recordText();
    } else if (kind >= 5600 && kind <= 5998) {
        bus.GetPacketInfo(kind, caption, bits);
        out.text = caption + " : " + valueText() + " . " + recordText();
    }
    return out;
}

COLORREF LabelTextColor(COLORREF c)
{
    const int64_t v = static_cast<int64_t>(c);
    // Dark and light backgrounds get their complement. Between the limits the complement would be
    // too close to the background, as 0x808080 gives 0x7F7F7F, so black is used.
    return v < 6579301 || v > 11184809 ? static_cast<COLORREF>(16777215 - v) : 0;
}

std::string DsoScaleCaption(int mv)
{
    char buf[32];
    if (mv / 1000 >= 1)
        std::snprintf(buf, sizeof buf, "%dV/Div", mv / 1000);
    else
        std::snprintf(buf, sizeof buf, "%dmV/Div", mv);
    return buf;
}

std::vector<DsoLabelPlace> DsoLabelPlaces(int bandTop, int bandHeight, int lineHeight)
{
    const int tickStep = bandHeight / 8;
    int stride = 1;
    // An end label held inside the band sits half a line nearer its neighbour, whose digits begin
    // below its line's top: a fifth of a line more than a line, and two pixels between them.
    while (stride < 8 && 5 * stride * tickStep < 6 * lineHeight + 10)
        stride *= 2;
    const int highest = bandTop + 1, lowest = bandTop + bandHeight - 1 - lineHeight;
    std::vector<DsoLabelPlace> places;
    for (int tick = 0; tick <= 8; tick += stride) {
        const int top = bandTop + tick * tickStep - lineHeight / 2;
        // In that example, with bandTop 0, the tops are 1, 32, 72, 112 and 143. In a band too low
        // for a line, the upper limit wins.
        places.push_back({tick, std::max(highest, std::min(top, lowest))});
    }
    return places;
}

std::string DsoTickLabel(int mv, int tick)
{
    const int value = (4 - tick) * mv;
    char buf[32];
    // The scale, not the value, picks the unit, so the labels of one row agree: at 500 mV tick 0
    // reads 2000mV, at 2000 mV tick 6 reads -4V.
    if (mv / 1000 >= 1)
        std::snprintf(buf, sizeof buf, "%dV ", value / 1000);
    else
        std::snprintf(buf, sizeof buf, "%dmV ", value);
    return buf;
}

}  // namespace velmora
