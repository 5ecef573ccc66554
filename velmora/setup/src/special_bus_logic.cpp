#include "special_bus_logic.h"

#include "param_class.h"
#include "time_text.h"
#include "velmora_doc.h"
#include "view_item.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include "platform/c_number.h"

namespace velmora::special_bus {

int ChannelLimit(const CParamClass& p)
{
    // With compression off the type is not looked at, so a type left set does not lower the limit.
    if (p.GetCompression() == 0)
        return 32;
    if (p.GetCompressionType() == 1)
        return 24;
    if (p.GetCompressionType() == 2)
        return 16;
    return 32;
}

std::array<std::string, kChannelSlots> ChannelNames(const CVelmoraDoc& doc)
{
    std::array<std::string, kChannelSlots> names{};
    const int limit = ChannelLimit(doc.GetParam());
    for (int i = 0; i < doc.GetViewItemCount(); ++i) {
        const CViewItem* row = doc.GetViewItem(i);
        if (!row || row->IsBus())
            continue;
        const int c = row->GetChannel();
        // The limit is at most 32, which keeps the index inside the array. The empty() test lets
        // the first named row win when several rows share a channel.
        if (c >= 0 && c < limit && names[static_cast<size_t>(c)].empty())
            names[static_cast<size_t>(c)] = row->GetName();
    }
    return names;
}

bool ChannelsAvailable(const CVelmoraDoc& doc)
{
    int first = -1;
    for (int i = 0; i < doc.GetViewItemCount(); ++i) {
        const CViewItem* row = doc.GetViewItem(i);
        if (!row)
            continue;
        if (row->IsBus())
            return true;
        if (first < 0)
            first = row->GetChannel();
        else if (row->GetChannel() != first)
            return true;
    }
    return false;
}

int ChannelOfRowNamed(const CVelmoraDoc& doc, const std::string& name)
{
    for (int i = 0; i < doc.GetViewItemCount(); ++i) {
        const CViewItem* row = doc.GetViewItem(i);
        if (row && !row->IsBus() && name == row->GetName())
            return row->GetChannel();
    }
    return -2;
}

std::vector<SpiChannelEntry> SpiChannelEntries(const CVelmoraDoc& doc)
{
    std::set<int32_t> special;
    for (int32_t id : {doc.GetIicBusId(), doc.GetUartRxBusId(), doc.GetUartTxBusId(), doc.GetSpiMosiBusId(),
                       doc.GetSpiMisoBusId()})
        if (id != 0)
            special.insert(id);
    const int limit = ChannelLimit(doc.GetParam());
    std::vector<SpiChannelEntry> out;
    for (int i = 0; i < doc.GetViewItemCount(); ++i) {
        const CViewItem* row = doc.GetViewItem(i);
        if (!row || row->IsBus() || !row->IsShown())
            continue;
        const int c = row->GetChannel();
        if (c < 0 || c >= limit)
            continue;
        if (special.count(row->GetId()) || special.count(row->GetBusId()))
            continue;
        char port[16];
        // Eight channels share a port letter: channel 11 gives 'A' + 1 and 11 % 8, so "[B3]".
        std::snprintf(port, sizeof port, "[%c%d]", static_cast<char>('A' + c / 8), c % 8);
        out.push_back({std::string(row->GetName()) + port, row});
    }
    return out;
}

int SpiSelectIndex(const std::vector<SpiChannelEntry>& entries, const std::string& name, int fallback)
{
    if (entries.empty())
        return -1;
    auto lower = [](std::string s) {
        for (char& ch : s)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    const std::string wanted = lower(name);
    // A prefix is compared because the entry text has the port after the name: "sck" finds
    // "SCK[A0]". An empty name is a prefix of the first entry and gives 0, not the fallback.
    for (size_t i = 0; i < entries.size(); ++i)
        if (lower(entries[i].text).rfind(wanted, 0) == 0)
            return static_cast<int>(i);
    return fallback < static_cast<int>(entries.size()) ? fallback : 0;
}

double UnitSeconds(const std::string& unit)
{
    if (unit == "ms")
        return 1e-3;
    if (unit == "us")
        return 1e-6;
    if (unit == "ns")
        return 1e-9;
    return 1.0;
}

IdleCheck CheckIdleTime(const std::string& typed, const std::string& unit, double frequencyHz)
{
    IdleCheck out;
    if (frequencyHz <= 0)
        return out;
    const double period = 1.0 / frequencyHz;
    const double seconds = plat::AtofC(typed.c_str()) * UnitSeconds(unit);
    // Whole periods by the windows' one rule, so the text this dialog writes for a count is
    // that count again; the typed text must then be the one written for it.
    const SamplesOfTime count =
        SamplesOfShownTime(seconds, frequencyHz, 1, 65535, -1, InexactTime::ToWholeSamples);
    out.seconds = static_cast<double>(count.samples) * period;
    FormatTimeWithUnit(out.seconds, out.value, out.unit);
    out.exact = !count.corrected && out.value == typed && out.unit == unit;
    return out;
}

const std::vector<int>& BaudRates()
{
    static const std::vector<int> rates = {110,   300,   600,    1200,   2400,   4800,   9600,
                                           19200, 38400, 57600, 115200, 230400, 460800, 921600};
    return rates;
}

int BaudOfIndex(int index)
{
    const auto& rates = BaudRates();
    return index >= 0 && index < static_cast<int>(rates.size()) ? rates[static_cast<size_t>(index)] : 9600;
}

double SamplingPointOfIndex(int index)
{
    static const double points[] = {0.5, 0.6, 0.7, 0.8, 0.9};
    return index >= 0 && index < 5 ? points[index] : 0.7;
}

bool BaudFitsRate(double baud, double samplingHz)
{
    if (baud <= 0 || samplingHz <= 0)
        return false;
    // Equal rates pass, as one sample per bit is still allowed.
    return !(1.0 / baud < 1.0 / samplingHz);
}

} // namespace velmora::special_bus
