// The module object: state, framework slots, decode driver and appenders.
#include "busmodule/module_base.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

void CopyText(char* out, const char* text)
{
    if (!out)
        return;
    // The whole field zeroed, then the text up to its last byte (as a bounded strncpy leaves it;
    // spelled out, since GCC's instrumented builds take that strncpy for a mistake).
    std::memset(out, 0, kPacketItemTextSize);
    std::memcpy(out, text, strnlen(text, kPacketItemTextSize - 1));
}

uint32_t SampleCount(const CBPOParamters& r)
{
    return r.m_nRecordLength > 0 ? static_cast<uint32_t>(r.m_nRecordLength) : 0;
}

// The end itself is a legal result: with end 100, position -5 gives 0, 100 stays 100 and 250
// becomes 100.
uint32_t ClipTo(int64_t position, uint32_t end)
{
    if (position < 0)
        return 0;
    return position > static_cast<int64_t>(end) ? end : static_cast<uint32_t>(position);
}

} // namespace

void CopyPacketText(char* out, const std::string& text)
{
    CopyText(out, text.c_str());
}

// The scan does not stop at a match, so the last channel with the number wins: for channels 3, 5,
// 3 a search for 3 gives index 2. No match gives -1.
int FindChannelIndex(const CBPOParamters& record, int64_t number)
{
    int found = -1;
    for (int i = 0; i < record.GetChannelCount(); ++i)
        if (const CBPOSubItem* ch = record.GetChannel(i); ch && ch->m_nChannel == number)
            found = i;
    return found;
}

// The caller must provide room for rows.size() records.
void FillPacketItems(std::span<const PacketItemRow> rows, PacketItemRecord* records)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        PacketItemRecord& r = records[i];
        // Clears every byte first, so fields not set below read as zero.
        std::memset(&r, 0, sizeof r);
        r.kind = rows[i].kind;
        r.colour = rows[i].colour;
        CopyText(r.name, rows[i].name ? rows[i].name : "");
        r.bits = rows[i].bits;
        CopyText(r.shortName, rows[i].shortName ? rows[i].shortName : "");
        r.shown = 1;
        CopyText(r.marker, "X");
    }
}

// desc.identity must be set, as it is dereferenced without a check from the initialiser list on.
BusModule::BusModule(const BusModuleDescription& desc, BusModuleTable& table)
    : m_desc(desc), m_table(table), m_app(desc.identity->module, desc.strings.data(), desc.strings.size())
{
    const BusModuleIdentity& id = *desc.identity;
    BusModuleTable& t = m_table;
    t.version = kBusModuleTableVersion;
    t.description = id.description;
    t.shortName = id.shortName;
    t.internalName = id.internalName;
    t.reserved10 = t.reserved14 = t.reserved18 = 0;
    t.extraText1 = "";
    t.extraText2 = "";
    t.reserved10C = 0;
    t.iface.identification = desc.identification ? desc.identification : "";
    t.iface.hwndMain = nullptr;
    t.iface.hInstance = nullptr;
}

BusModule::~BusModule() = default;

// ---------------------------------------------------------------- appenders

int BusModule::AddBusRecord(int64_t position, int64_t data, int16_t kind, uint32_t colour)
{
    // A position outside the decode is moved to its nearest edge, so the row is kept;
    // AddBusRecordWithinLimit drops it instead.
    const uint32_t p = ClipTo(position, m_decodeEnd);
    if (m_desc.zeroExtraColumns)
        m_main.AddEx(p, data, kind, colour, 0, 0, 0);
    else
        m_main.Add(p, data, kind, colour);
    return 0;
}

int BusModule::AddBusRecordText(int64_t position, int64_t data, int16_t kind, uint32_t colour, int16_t a,
                                int16_t b, const char* text)
{
    // The limit comes from the attached record. With none attached it is 0, and every position is
    // clipped to 0.
    const uint32_t length = m_record ? SampleCount(*m_record) : 0;
    // The text goes into m_texts and the row carries its index in the last extra column, so
    // clearing the texts while rows remain would leave those indices without a target.
    const int index = m_texts.AddText(text ? text : "");
    m_main.AddEx(ClipTo(position, length), data, kind, colour, a, b, static_cast<uint32_t>(index));
    return 0;
}

int BusModule::AddBusRecordWithinLimit(int64_t position, int64_t data, int16_t kind, uint32_t colour)
{
    // A position equal to m_decodeEnd still passes. The 0 returned for a dropped row is not an
    // error code.
    if (position < 0 || position > static_cast<int64_t>(m_decodeEnd))
        return 0;
    return m_main.Add(static_cast<uint32_t>(position), data, kind, colour);
}

const PacketItemRecord* BusModule::ServedItem(int index) const
{
    if (!m_desc.items || index < 0 || index >= m_desc.servedItems)
        return nullptr;
    return &m_desc.items[index];
}

PacketItemRecord* BusModule::ItemOfKind(int kind)
{
    // Both sides are cut to 16 bits so that a sign does not matter: -25536 and 40000 are the same
    // kind. The first matching row wins.
    for (int i = 0; m_desc.items && i < m_desc.servedItems; ++i)
        if (static_cast<uint16_t>(m_desc.items[i].kind) == static_cast<uint16_t>(kind))
            return &m_desc.items[i];
    return nullptr;
}

void BusModule::CopyRowColours(std::span<const RowColour> rows)
{
    // Each r.row must be a valid index into Items(); it is not checked here.
    for (const RowColour& r : rows)
        Items()[r.row].colour = static_cast<uint32_t>(Codec().Int(Settings(), r.field));
}

uint32_t BusModule::GetFieldKindColour(int kind) const
{
    const PacketItemRecord* item = const_cast<BusModule*>(this)->ItemOfKind(kind);
    return item ? item->colour : 0;
}

// ---------------------------------------------------------------- services

std::string BusModule::LoadStringById(int id) const
{
    return m_app.LoadString(id, m_record ? m_record->m_nLanguage : 0);
}

void BusModule::ShowMessage(const std::string& text) const
{
    // The hook is looked up by name on every call, so it is found once a loaded library or the
    // host exports it. Without one the message goes to stderr.
    const auto hook = reinterpret_cast<PlugInMessageHookFn>(dlsym(RTLD_DEFAULT, kPlugInMessageHook));
    if (hook) {
        hook(text.c_str(), m_app.GetAppName().c_str(), 0);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", m_app.GetAppName().c_str(), text.c_str());
}

// The settings field holds a channel number, while fallback is an index into the record. If the
// stored number is not in the record, the fallback channel is used and its number is written back
// to the settings, so the next lookup finds it. If the fallback does not exist either, the result
// is null and the settings stay as they were.
const CBPOSubItem* BusModule::BindChannel(const CBPOParamters& record, int field, int fallback)
{
    const int found = FindChannelIndex(record, Codec().Int(Settings(), field));
    if (found >= 0)
        return record.GetChannel(found);
    const CBPOSubItem* ch = record.GetChannel(fallback);
    if (ch)
        Codec().SetInt(Settings(), field, ch->m_nChannel);
    return ch;
}

// For the idle kind, or a kind without a row, out is left untouched and the answer is still 1.
BusTruth BusModule::CaptionFromRows(uint16_t kind, char* out, uint16_t idleKind)
{
    if (kind != idleKind)
        if (const PacketItemRecord* item = ItemOfKind(kind))
            CopyText(out, item->name);
    return 1;
}

bool BusModule::BuildBusSignalList(const char* group, const char* signal, int channel)
{
    // Emptied first so that repeated calls do not pile up groups; the list ends with one group and
    // one signal.
    m_signals.RemoveAll();
    m_signals.AddSignal(m_signals.AddGroup(group), signal, channel);
    return true;
}

// ---------------------------------------------------------------- slots

BusTruth BusModule::SetHostIdentity(uint16_t hostCode, uint16_t modelId)
{
    m_hostCode = hostCode;
    m_modelId = modelId;
    return 1;
}

BusTruth BusModule::InitBusModule(int32_t)
{
    // Zero means that no host identity has been set, so SetHostIdentity has to come before this
    // call.
    if (m_hostCode == 0)
        return 0;
    // A block of another size than the module's identity gives is a build fault: refuse to run.
    if (m_desc.codec && m_desc.codec->Size() != m_desc.identity->settingsSize)
        return 0;
    ResetSettings();
    return 1;
}

void BusModule::ResetSettings()
{
    if (m_desc.codec && m_desc.settings)
        m_desc.codec->Reset(m_desc.settings);
}

int32_t BusModule::AttachBusRecord(CBPOParamters* record)
{
    // Only the pointer is kept, so the record must outlive its use here. Attaching null makes
    // DecodeSlot return at once.
    m_record = record;
    SyncItemColours();
    return 0;
}

BusTruth BusModule::DecodeSlot(bool extended)
{
    CBPOParamters* record = m_record;
    // Having nothing to decode counts as success.
    if (!record)
        return 1;
    m_main.Clear();
    // Set before the hooks run, because AddBusRecord and AddBusRecordWithinLimit measure positions
    // against it.
    m_decodeEnd = SampleCount(*record);
    m_extended = extended;
    BusTruth done = 1;
    try {
        // The hooks before and after the decode also run when the record has too few channels;
        // only DecodeRecord is skipped. Running out of memory in one step skips the steps after
        // it.
        BeforeDecode(*record);
        // A bus with fewer channels than the module needs publishes no records.
        if (record->GetChannelCount() >= m_desc.identity->requiredChannels)
            DecodeRecord(*record);
        AfterDecode(*record);
    } catch (const std::bad_alloc&) {
        // A column that cannot grow: the decode publishes no records and says it failed.
        m_main.Clear();
        m_second.Clear();
        done = 0;
    }
    // Done after the catch so that a failed decode also hands over its emptied columns. The record
    // receives the addresses of columns inside this module, not copies, so they change with the
    // next decode.
    record->SetMainColumns(m_main);
    // A plain decode leaves the record's extra and second column pointers alone. The false
    // arguments leave its D column pointers as they are.
    if (extended) {
        record->SetMainExtraColumns(m_main, false);
        record->SetSecondColumns(m_second, false);
    }
    return done;
}

int32_t BusModule::ClearResults()
{
    m_main.Clear();
    return 0;
}

// Copies the module's settings out into the buffer. If the size differs from the codec's, nothing
// is copied and the buffer keeps its content.
void BusModule::LoadSettingsBlock(void* buffer, int32_t size) const
{
    if (buffer && m_desc.settings && m_desc.codec && size == m_desc.codec->Size())
        std::memcpy(buffer, m_desc.settings, static_cast<size_t>(size));
}

// Returns the live block, so a write through the pointer changes the module's settings directly.
// Without a codec the size is reported as 0.
void* BusModule::GetSettingsBlock(int32_t* size)
{
    if (size)
        *size = m_desc.codec ? m_desc.codec->Size() : 0;
    return m_desc.settings;
}

void BusModule::GetPacketItemEx(int32_t index, int32_t* kind, int32_t* colour, char* name, int32_t* bits,
                                char* shortName, char* flag) const
{
    // Stands in for an index that is not served, so the caller gets zeros and empty texts instead
    // of stale values. Every output pointer is optional.
    static const PacketItemRecord kEmpty{};
    const PacketItemRecord* item = ServedItem(index);
    if (!item)
        item = &kEmpty;
    if (kind)
        *kind = item->kind;
    if (colour)
        *colour = static_cast<int32_t>(item->colour);
    CopyText(name, item->name);
    if (bits)
        *bits = item->bits;
    CopyText(shortName, item->shortName);
    if (flag)
        *flag = static_cast<char>(item->shown);
}

BusTruth BusModule::IsPacketItemShown(uint16_t kind)
{
    const PacketPage* page = Page();
    // Without a page there is nothing to hide a kind, so it counts as shown.
    return page ? page->IsShown(kind) : 1;
}

BusTruth BusModule::GetPacketItemCaption(uint16_t kind, char* out)
{
    // A page takes precedence over the item rows, even when it has no caption for the kind. In
    // that case out keeps its content, and the answer is 1 all the same.
    if (const PacketPage* page = Page())
        page->Caption(kind, out);
    else if (const PacketItemRecord* item = ItemOfKind(kind))
        CopyText(out, item->name);
    return 1;
}

BusTruth BusModule::GetPacketItemColor(uint16_t kind, int32_t* colour, int32_t direction)
{
    // Only a page can store a new colour. The item rows are read-only on this path and answer
    // direction 0 alone.
    if (PacketPage* page = Page())
        page->Colour(kind, colour, direction);
    else if (const PacketItemRecord* item = ItemOfKind(kind); item && colour && direction == 0)
        *colour = static_cast<int32_t>(item->colour);
    return 1;
}

BusTruth BusModule::IsDescribeShown()
{
    switch (m_desc.identity->describe) {
    case DescribeAnswer::Always: return 1;
    case DescribeAnswer::Never: return 0;
    // Leaves the switch to ask the page; a module without one answers 0.
    case DescribeAnswer::ByPage: break;
    }
    const PacketPage* page = Page();
    return page && page->DescribeShown() ? 1 : 0;
}

CBusCodeQuery* BusModule::GetDisplayRadix(CBusCodeQuery* query, bool extended)
{
    if (!query)
        return query;
    RadixGroups g;
    // GroupedRadix fills g and tells whether the module has several groups; if not, the single
    // choice from Radix() is used. GetRadixKindLists decides the same way, which keeps counts and
    // lists in step.
    if (GroupedRadix(extended, g))
        AnswerGroupedDisplayRadix(g.countsActive, std::span(g.groups, static_cast<size_t>(g.count)), *query);
    else
        AnswerDisplayRadix(Radix(), *query);
    return query;
}

CBusCodeLists* BusModule::GetRadixKindLists(CBusCodeLists* lists, bool extended)
{
    if (!lists)
        return lists;
    RadixGroups g;
    if (GroupedRadix(extended, g))
        AnswerGroupedRadixKindLists(g.listsActive, std::span(g.groups, static_cast<size_t>(g.count)), *lists);
    else
        AnswerRadixKindLists(Radix(), *lists);
    return lists;
}

void BusModule::KeepExchangeWords(const BusSignalExchange& object)
{
    m_kept[0] = m_kept[1] = object.word12;
}

int32_t BusModule::ExchangeSignalList(BusSignalExchange* object)
{
    if (!object)
        return 0;
    KeepExchangeWords(*object);
    // The caller gets a pointer to the module's own list, which BuildBusSignalList refills in
    // place.
    object->signalList = &m_signals;
    return 0;
}

DecodedTextList* BusModule::ResetTextList()
{
    m_texts.RemoveAll();
    return &m_texts;
}

// Takes a sorted snapshot of the item colours so that lookups can use a binary search. Colours
// changed later are not seen until a new object is built.
KindColours::KindColours(const BusModule& module)
{
    const PacketItemRecord* items = const_cast<BusModule&>(module).Items();
    const int n = module.GetPacketItemCount();
    for (int i = 0; items && i < n; ++i)
        m_entries.push_back({static_cast<uint16_t>(items[i].kind), static_cast<uint16_t>(i), items[i].colour});
    // The item order breaks ties, so for a repeated kind the search lands on the first row, as
    // ItemOfKind does.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry& a, const Entry& b) { return a.kind != b.kind ? a.kind < b.kind : a.order < b.order; });
}

uint32_t KindColours::operator()(int kind) const
{
    const uint16_t k = static_cast<uint16_t>(kind);
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), k,
                                     [](const Entry& e, uint16_t key) { return e.kind < key; });
    // lower_bound may stop at the next larger kind, so equality is checked; an unknown kind gives
    // 0.
    return it != m_entries.end() && it->kind == k ? it->colour : 0;
}
