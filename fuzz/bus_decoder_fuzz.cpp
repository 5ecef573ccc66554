// libFuzzer target: one decoder library's decode slots, driven as the host
// drives them, over random transition lists and settings blocks.
//
// Input: a 21-byte head (flags, sample rate, record length, unknown size,
// decode range), then bytes XORed onto the module's default settings block
// (so an all-zero input decodes with the defaults), then 16-bit gaps between
// the transitions of each channel.
#include "busmodule/bus_module.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <vector>

#ifdef FUZZ_LOADED_MODULE
// The replay sets the table of the library it has loaded before each run.
BusModuleTable* g_fuzzModuleTable = nullptr;
#else
extern "C" BusModuleTable* QDLAGetBusModule();
#endif

// The host's message hook: the decoder's message boxes end here, unseen.
extern "C" __attribute__((visibility("default"))) int VelmoraPlugInMessageBox(const char*, const char*, unsigned)
{
    return 1;
}

namespace {

constexpr uint16_t kModelId = 28944;         // the analyser model the host reports
constexpr int kMaxChannels = 4;

struct Reader {
    const uint8_t* p;
    size_t left;
    template <class T>
    T Take()
    {
        T v{};
        const size_t n = left < sizeof v ? left : sizeof v;
        std::memcpy(&v, p, n);
        p += n;
        left -= n;
        return v;
    }
};

struct Module {
    BusModuleInterface* iface = nullptr;
    std::vector<uint8_t> defaults;
};

Module MakeModule(BusModuleTable* table)
{
    Module mod;
    mod.iface = table->GetInterface ? table->GetInterface() : &table->iface;
    mod.iface->SetHostIdentity(kBusHostCode, kModelId);
    mod.iface->InitBusModule(mod.iface, kBusHostGeneration);
    int32_t size = 0;
    const void* block = mod.iface->GetSettingsBlock(&size);
    if (block && size > 0)
        mod.defaults.assign(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + size);
    return mod;
}

Module& TheModule()
{
#ifdef FUZZ_LOADED_MODULE
    static BusModuleTable* made = nullptr;
    static Module m;
    if (made != g_fuzzModuleTable) {
        m = MakeModule(g_fuzzModuleTable);
        made = g_fuzzModuleTable;
    }
    return m;
#else
    static Module m = MakeModule(QDLAGetBusModule());
    return m;
#endif
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Module& mod = TheModule();
    Reader in{data, size};
    const uint8_t flags = in.Take<uint8_t>();
    double rate = in.Take<double>();
    if (!(flags & 0x40)) // mostly a plausible rate; sometimes the raw double
        rate = 1e3 * (1 + std::fmod(std::fabs(std::isfinite(rate) ? rate : 0.0), 1e6));
    const uint32_t length = in.Take<uint32_t>();
    const uint32_t unknown = in.Take<uint32_t>();
    const uint16_t rangeStart = in.Take<uint16_t>();
    const uint16_t rangeEnd = in.Take<uint16_t>();

    std::vector<uint8_t> block = mod.defaults;
    for (uint8_t& b : block)
        b ^= in.Take<uint8_t>();
    if (!block.empty())
        mod.iface->LoadSettingsBlock(block.data(), static_cast<int32_t>(block.size()));

    // the document's lists: position 0 first (twice for an inverted channel), then rising
    const int channels = 1 + ((flags >> 3) & (kMaxChannels - 1));
    std::vector<std::vector<uint32_t>> lists(static_cast<size_t>(channels));
    std::vector<CBPOSubItem> subs(static_cast<size_t>(channels));
    BusArray<CBPOSubItem*> channelList;
    const size_t share = in.left / 2 / static_cast<size_t>(channels);
    const uint32_t end = length % (1u << 24);
    for (int c = 0; c < channels; ++c) {
        auto& list = lists[static_cast<size_t>(c)];
        list.push_back(0);
        if (flags & 0x20)
            list.push_back(0);
        uint64_t pos = 0;
        for (size_t i = 0; i < share; ++i) {
            pos += 1 + in.Take<uint16_t>();
            list.push_back(static_cast<uint32_t>(std::min<uint64_t>(pos, 0xFFFFFFFFu)));
            if (pos >= 0xFFFFFFFFu)
                break;
        }
        CBPOSubItem& sub = subs[static_cast<size_t>(c)];
        sub.SetTransitions(list.data(), static_cast<int32_t>(list.size()));
        sub.m_nChannel = c;
        sub.m_nEnd = end;
        channelList.Add(&sub);
    }

    CBPOParamters record;
    record.m_pChannels = &channelList;
    record.m_nChannels = channels;
    record.m_nRecordLength = static_cast<int32_t>(end);
    record.m_dSampleFreq = rate;
    record.m_bHasUnknown = (flags & 2) != 0;
    record.m_nUnknownSize = static_cast<int32_t>(unknown % (end + 1));
    record.m_bDecodeRange = (flags & 1) != 0;
    record.m_nRangeStart = rangeStart;
    record.m_nRangeEnd = rangeEnd;
    record.m_nFileVersion = 31100;
    mod.iface->AttachBusRecord(mod.iface, &record);
    if (flags & 4)
        mod.iface->DecodeEx(mod.iface, 0);
    else
        mod.iface->Decode(mod.iface, 0);
    mod.iface->ClearResults(mod.iface);
    record.FreeArray();
    return 0;
}
