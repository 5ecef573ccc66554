// Bus item: construction, module binding, settings block and the decode pass.
#include "bus_data_item.h"

#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

#include "bus_module_manager.h"

// Decodes one bus of a document into records, either by its own plain and latched decoders or
// through a decoder module. For a protocol bus, ReloadModule must first bind the module's table
// and interface. A pass then checks the channels, fills m_record, hands it to the module, and
// copies the results into the item's own stores before the module clears them. The settings block
// goes into the module before a decode or a view and is read back afterwards. Decoding and the
// module's view both run under the gate that belongs to the module's table.
PLAT_IMPLEMENT_SERIAL(CBusDataItem, 1)

namespace {
// Largest settings block a module may report (the biggest known is 624 bytes).
constexpr int32_t kMaxSettingsBytes = 1 << 20;
}

CBusDataItem::CBusDataItem() = default;

// The document is kept as a plain pointer and stays the caller's; AdoptDocument is the way to hand
// over ownership.
CBusDataItem::CBusDataItem(IBusItemDocument* doc, int32_t recordLength, int32_t busId)
    : m_nBusId(busId), m_nRecordLengthAtCreation(recordLength), m_pDoc(doc)
{
}

CBusDataItem::~CBusDataItem()
{
    m_store.Clear();
    // The module goes before the channel list, because the record it was given points to that
    // list.
    UnloadModule();
    ClearChannelList();
}

bool CBusDataItem::SetDocument(IBusItemDocument* doc)
{
    m_pDoc = doc;
    return true;
}

// Replaces, and so destroys, a document adopted earlier. m_pDoc is moved to the new one at once,
// and a null argument leaves the item without a document.
bool CBusDataItem::AdoptDocument(std::unique_ptr<IBusItemDocument> doc)
{
    m_ownedDoc = std::move(doc);
    m_pDoc = m_ownedDoc.get();
    return true;
}

void CBusDataItem::AddChannel(int dataChannel)
{
    SetChannelBit(dataChannel);
    // The count is also the index of the next free slot, so the channel must be stored before
    // AddChannelSlot raises it.
    SetChannel(m_nChannelCount, dataChannel);
    AddChannelSlot();
}

int CBusDataItem::AddChannelSlot()
{
    // The count stops at kMaxChannels, so loops up to it stay inside m_nChannels.
    if (m_nChannelCount < kMaxChannels)
        ++m_nChannelCount;
    return m_nChannelCount;
}

// Does not change the count: a channel stored at or beyond it is ignored by the checks until
// AddChannelSlot reaches that slot.
bool CBusDataItem::SetChannel(int slot, int channelIndex)
{
    if (slot < 0 || slot >= kMaxChannels)
        return false;
    m_nChannels[slot] = channelIndex;
    return true;
}

int CBusDataItem::GetChannel(int slot) const
{
    return (slot >= 0 && slot < kMaxChannels) ? m_nChannels[slot] : -1;
}

bool CBusDataItem::SetChannelBit(int channelIndex)
{
    // The mask has 32 bits and channel numbers wrap round in it: channel 35 sets bit 3, the same
    // as channel 3.
    m_dwChannelMask |= 1u << (static_cast<unsigned>(channelIndex) % 32u);
    return true;
}

// Two values are reserved: all bits set means nothing is compared, and all but the lowest bit set
// means mixed. Any other value is a pattern.
void CBusDataItem::SetTriggerValue(uint64_t v)
{
    m_nTriggerValue = static_cast<int64_t>(v);
    m_nTriggerKind = v == ~uint64_t{0} ? kTriggerAllDontCare : v == ~uint64_t{1} ? kTriggerMixed : kTriggerPattern;
}

// The counterpart of SetTriggerValue: for the two special kinds the pattern is ignored and the
// reserved value is stored, which SetTriggerValue would turn back into the same kind.
void CBusDataItem::SetTrigger(TriggerKind kind, uint64_t pattern)
{
    m_nTriggerKind = kind;
    m_nTriggerValue = static_cast<int64_t>(kind == kTriggerAllDontCare ? ~uint64_t{0}
                                           : kind == kTriggerMixed    ? ~uint64_t{1}
                                                                      : pattern);
}

void CBusDataItem::SetValueFormats(int trigger, int protocol, int filter)
{
    m_nTriggerFormat = trigger;
    m_nProtocolTriggerFormat = protocol;
    m_nFilterFormat = filter;
}

// ---------------------------------------------------------------- module binding

bool CBusDataItem::ReloadModule()
{
    // A bus that lacks either flag has nothing to bind, which counts as success.
    if (!(m_bHasModule && m_bProtocolBus))
        return true;
    CBusModuleManager* manager = m_pDoc ? m_pDoc->GetModuleManager() : nullptr;
    BusModuleTable* table = manager ? manager->LoadModule(m_strModuleName) : nullptr;
    if (!table) {
        // With the flags cleared the item becomes a plain bus, so the next pass uses the built-in
        // decoders.
        m_bHasModule = m_bProtocolBus = false;
        return false;
    }
    BusModuleInterface* iface = table->GetInterface ? table->GetInterface() : nullptr;
    if (!iface) {
        // No member holds the table yet, so it has to be given back here.
        FreeBusModule(table);
        return false;
    }
    m_pTable = table;
    m_pInterface = iface;
    return true;
}

bool CBusDataItem::UnloadModule()
{
    // Also the way out on a second call: the first one clears the flags, so the destructor can
    // call this after an explicit unload.
    if (!(m_bHasModule && m_bProtocolBus))
        return true;
    if (!m_pTable || !m_pInterface)
        return false;
    FreeBusModule(m_pTable);
    FreeModuleSettings();
    m_record.FreeArray();
    m_pTable = nullptr;
    m_pInterface = nullptr;
    m_bHasModule = m_bProtocolBus = false;
    return true;
}

// ---------------------------------------------------------------- settings block

bool CBusDataItem::AllocModuleSettings(int bytes)
{
    // The old block goes first, so a refused size or a failed allocation leaves the block empty
    // and not stale.
    m_settings.clear();
    if (bytes <= 0 || bytes > kMaxSettingsBytes)
        return false;
    try {
        m_settings.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        m_settings.clear();
        return false;
    }
    return true;
}

bool CBusDataItem::FreeModuleSettings()
{
    m_settings.clear();
    // clear() alone keeps the memory reserved; this asks for it to be released.
    m_settings.shrink_to_fit();
    return true;
}

// The data must not lie inside m_settings, because the block is cleared before the copy. Null data
// leaves the present block as it was.
bool CBusDataItem::SetModuleSettings(const void* data, int bytes)
{
    if (!data || !AllocModuleSettings(bytes))
        return false;
    std::memcpy(m_settings.data(), data, static_cast<size_t>(bytes));
    return true;
}

// Copies the module's live block into the item. The size the module reports goes through the
// limits of AllocModuleSettings before any byte is copied.
bool CBusDataItem::SaveModuleSettings()
{
    if (!m_pTable || !m_pInterface || !m_pInterface->GetSettingsBlock)
        return false;
    int32_t size = 0;
    const void* block = m_pInterface->GetSettingsBlock(&size);
    if (!block || !AllocModuleSettings(size))
        return false;
    std::memcpy(m_settings.data(), block, static_cast<size_t>(size));
    return true;
}

bool CBusDataItem::RestoreModuleSettings()
{
    if (m_settings.empty() || !m_pTable || !m_pInterface || !m_pInterface->GetSettingsBlock)
        return false;
    int32_t size = 0;
    void* block = m_pInterface->GetSettingsBlock(&size);
    // The sizes must match exactly. If 624 bytes are stored and the module reports 600, nothing is
    // copied and the module keeps the settings it has.
    if (!block || size != static_cast<int32_t>(m_settings.size()))
        return false;
    std::memcpy(block, m_settings.data(), m_settings.size());
    return true;
}

// ---------------------------------------------------------------- decode pass

bool CBusDataItem::CheckChannels()
{
    if (!m_pDoc || !m_pDoc->IsTriggerModuleActive())
        return true;
    const int in = m_pDoc->GetTriggerModuleInChannel();
    for (int i = 0; i < m_nChannelCount; ++i)
        if (m_nChannels[i] == in) {
            // The channel checks only ever clear this flag; passing one does not set it again.
            m_bValid = false;
            return false;
        }
    return true;
}

bool CBusDataItem::CheckChannelsBelow(int limit)
{
    // The channel is taken modulo 32 and the limit itself is allowed: with limit 23, channel 55
    // passes (55 % 32 = 23) and channel 56 fails.
    for (int i = 0; i < m_nChannelCount; ++i)
        if (m_nChannels[i] % 32 > limit) {
            m_bValid = false;
            return false;
        }
    return true;
}

bool CBusDataItem::CheckChannelLimit()
{
    int limit = 32;
    if (m_pDoc && m_pDoc->IsCompressionOn())
        limit = m_pDoc->GetCompressionType() == 1 ? 23 : (m_pDoc->GetCompressionType() == 2 ? 15 : 32);
    // Here the full channel number counts, unlike in CheckChannelsBelow: with limit 23, channel 40
    // fails here but passes there as 8.
    for (int i = 0; i < m_nChannelCount; ++i)
        if (m_nChannels[i] > limit) {
            m_bValid = false;
            return false;
        }
    return true;
}

// False means only that the module was busy and nothing was tried. True says that a decode ran,
// not that it succeeded.
bool CBusDataItem::TryDecode()
{
    if (!m_bProtocolBus || !m_pTable || !m_pInterface) {
        Decode();
        return true;
    }
    // Taken here without waiting, then again (by the same thread) inside Decode.
    std::unique_lock<CBusModuleGate> gate(BusModuleGate(m_pTable), std::try_to_lock);
    if (!gate.owns_lock())
        return false;
    Decode();
    return true;
}

// Turns running out of memory at any point of the pass into false with empty results; other
// exceptions pass through.
bool CBusDataItem::Decode()
{
    try {
        return DecodeUnguarded();
    } catch (const std::bad_alloc&) {
        // The store (the host's or the decoder's) could not grow: no records, the program goes on.
        DropResults();
        // The exception skipped the normal ClearResults call of the pass, so the module may still
        // hold partial results. A second allocation failure in here is swallowed, so the caller
        // still gets false.
        if (m_pInterface && m_pInterface->ClearResults) {
            try {
                m_pInterface->ClearResults(m_pInterface);
            } catch (const std::bad_alloc&) {
            }
        }
        return false;
    }
}

void CBusDataItem::DropResults()
{
    m_store.Clear();
    m_second.Clear();
    m_extraList.DeleteAll();
    m_texts.RemoveAll();
}

bool CBusDataItem::DecodeUnguarded()
{
    if (!m_pDoc)
        return false;
    if (!CheckChannels())
        return false;
    if (m_pDoc->IsCompressionOn()) {
        const int type = m_pDoc->GetCompressionType();
        // Types 1 and 2 allow channels up to 23 and 15; -1 stands for no limit and skips the
        // check. With type 2, a bus on channel 20 is refused and its row chart cleared.
        const int limit = type == 1 ? 23 : (type == 2 ? 15 : -1);
        if (limit >= 0 && !CheckChannelsBelow(limit)) {
            m_pDoc->ClearRowChart(m_nBusId);
            return false;
        }
    }
    if (!m_bProtocolBus) {
        if (m_nLatchMode == 2)
            DecodeLatchedBus();
        else
            DecodePlainBus();
        ApplyFlagRules();
        ApplyDataMarks();
        return true;
    }
    // A protocol bus without a bound module fails here; it does not fall back to the plain
    // decoders.
    if (!m_pTable || !m_pInterface)
        return false;
    BusModuleInterface* iface = m_pInterface;
    // Decides three things below: whether the extra lists are fetched, whether DecodeEx may be
    // used, and whether the lists are copied.
    const bool extended = TableVersion() >= kBusTableWithTextList;
    // Calls into one decoder library never overlap.
    std::lock_guard<CBusModuleGate> lock(BusModuleGate(m_pTable));
    // The result is ignored on purpose of the flow: with no stored block, or one of another size,
    // the module decodes with its own settings.
    RestoreModuleSettings();
    FillBusRecord();
    if (iface->AttachBusRecord)
        iface->AttachBusRecord(iface, &m_record);
    // Cleared first, so a module without these slots cannot leave pointers from an earlier pass
    // for CopyExtraLists.
    m_pModuleExtraList = nullptr;
    m_pModuleTexts = nullptr;
    if (extended) {
        m_pModuleExtraList = iface->GetExtraResultList ? iface->GetExtraResultList() : nullptr;
        m_pModuleTexts = iface->ResetTextList ? iface->ResetTextList() : nullptr;
    }
    if (m_record.m_nChannels < 1)
        return false;
    if (extended && iface->DecodeEx)
        iface->DecodeEx(iface, 0);
    else if (iface->Decode)
        iface->Decode(iface, 0);
    // Must come before ClearResults, after which the module's columns and lists can no longer be
    // relied on.
    CopyResults();
    if (extended)
        CopyExtraLists();
    if (iface->ClearResults)
        iface->ClearResults(iface);
    // Without this, the next RestoreModuleSettings would overwrite changes the module made to its
    // block during the pass.
    SaveModuleSettings();
    LoadPacketItems();
    // Works on the copied records in m_store, so it has to follow CopyResults.
    ApplyKindColors();
    LoadDisplayRadix(iface);
    return true;
}

// Works without a document too, with zeros, empty names and no channels.
bool CBusDataItem::FillBusRecord()
{
    CBPOParamters& r = m_record;
    r.m_dSampleFreq = m_pDoc ? m_pDoc->GetSamplingFrequency() : 0.0;
    const uint32_t length = m_pDoc ? m_pDoc->GetRecordLength() : 0;
    // The record's length is signed, so larger values are capped: 3,000,000,000 becomes
    // 2,147,483,647.
    r.m_nRecordLength = length > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(length);
    r.m_bHasUnknown = m_pDoc && m_pDoc->HasUnknowSamples();
    const uint32_t unknown = m_pDoc ? m_pDoc->GetUnknowSize() : 0;
    r.m_nUnknownSize = unknown > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(unknown);
    r.m_strBusName = m_pDoc ? m_pDoc->GetRowName(m_nBusId) : std::string();
    r.m_nChannels = m_nChannelCount;
    r.SetMainColumns(m_store);
    r.m_nLanguage = m_pDoc ? m_pDoc->GetLanguage() : 0;
    BindExtendedColumns();
    // Emptied before the rebuild, or each pass would add the same channels again.
    ClearChannelList();
    BuildChannelList();
    r.m_pChannels = &m_channelList;
    r.m_nFileVersion = m_pDoc ? m_pDoc->GetFileVersion() : 0;
    r.m_bDecodeRange = m_pDoc && m_pDoc->IsDecodeRangeOn();
    auto bar = [&](int n) {
        const double v = m_pDoc ? m_pDoc->GetBarPosition(n) : 0.0;
        // Converting a double outside the range of uint32_t is undefined, so such values, and NaN,
        // which fails both comparisons, become 0. A fraction is cut off: 12.9 gives 12.
        return (v > 0 && v < 4294967296.0) ? static_cast<uint32_t>(v) : 0u;
    };
    r.m_nRangeStart = bar(3);
    r.m_nRangeEnd = bar(4);
    return true;
}

bool CBusDataItem::BindExtendedColumns()
{
    if (!m_pTable)
        return false;
    const uint32_t v = TableVersion();
    // Only versions from kBusTableWithTextList up to, but not including, kBusTableWithViewList get
    // the extra columns; for the others there is nothing to bind, and that is no error.
    if (v < kBusTableWithTextList || v >= kBusTableWithViewList)
        return true;
    m_record.SetMainExtraColumns(m_store, true);
    m_record.SetSecondColumns(m_second, true);
    return true;
}

void CBusDataItem::ClearChannelList()
{
    // The list holds plain pointers to the entries, so it is emptied before they are destroyed.
    m_channelList.RemoveAll();
    m_channelEntries.clear();
}

void CBusDataItem::BuildChannelList()
{
    if (!m_pDoc)
        return;
    for (int i = 0; i < m_nChannelCount; ++i) {
        const int32_t child = m_pDoc->GetChildRowId(m_nBusId, i);
        // A negative id ends the children, even if the channel count promised more.
        if (child < 0)
            break;
        auto entry = std::make_unique<CBPOSubItem>();
        entry->m_nChannel = m_pDoc->GetRowChannel(child);
        entry->m_strName = m_pDoc->GetRowName(child);
        const BusTransitionList list = m_pDoc->GetChannelAry(entry->m_nChannel);
        entry->SetTransitions(list.positions, list.count);
        entry->m_nEnd = m_pDoc->GetRecordLength();
        // The list borrows the entry and m_channelEntries owns it. Moving the unique_ptr, or
        // growing the vector, does not move the entry, so the pointer stays good.
        m_channelList.Add(entry.get());
        m_channelEntries.push_back(std::move(entry));
    }
}

void CBusDataItem::CopyResults()
{
    // Done before the module check, so an unbound item ends up with empty stores and not with old
    // records.
    m_store.Clear();
    m_second.Clear();
    if (!m_pTable || !m_pInterface)
        return;
    const CBPOParamters& r = m_record;
    if (TableVersion() < kBusTableWithTextList) {
        // Four columns; A, B and C of every record are 0.
        const int32_t n = r.m_pPositions && r.m_pPositions->m_pData ? r.m_pPositions->GetSize() : 0;
        // The positions set the number of records; a missing or shorter column is filled with
        // zeros. With 10 positions and 8 colours, records 8 and 9 get colour 0.
        auto at = [](const auto* column, int32_t i) {
            using T = std::decay_t<decltype((*column)[i])>;
            return column && column->m_pData && i < column->GetSize() ? (*column)[i] : T{};
        };
        for (int32_t i = 0; i < n; ++i)
            m_store.AddEx((*r.m_pPositions)[i], at(r.m_pData, i), at(r.m_pKinds, i), at(r.m_pColours, i), 0, 0, 0);
        return;
    }
    m_store.AppendColumns(r.m_pPositions, r.m_pData, r.m_pKinds, r.m_pColours, r.m_pMainA, r.m_pMainB, r.m_pMainC,
                          nullptr);
    m_second.AppendColumns(r.m_pSecondPositions, r.m_pSecondData, r.m_pSecondKinds, r.m_pSecondColours, r.m_pSecondA,
                           r.m_pSecondB, r.m_pSecondC, nullptr);
}

void CBusDataItem::CopyExtraLists()
{
    // A list the module did not supply leaves the item's copy untouched; one it did supply
    // replaces the copy instead of adding to it.
    if (m_pModuleExtraList) {
        m_extraList.DeleteAll();
        m_extraList.CopyFrom(*m_pModuleExtraList);
    }
    if (m_pModuleTexts) {
        m_texts.RemoveAll();
        m_texts.CopyFrom(*m_pModuleTexts);
    }
}

void CBusDataItem::LoadPacketItems()
{
    m_items.clear();
    if (!m_pInterface || !m_pInterface->GetPacketItemCount || !m_pInterface->GetPacketItem)
        return;
    const int n = m_pInterface->GetPacketItemCount();
    // The count comes from the module, so it is capped at 4096 items.
    for (int i = 0; i < n && i < 4096; ++i) {
        int32_t kind = 0, colour = 0, bits = 0;
        char name[kPacketItemTextSize + 4] = {};
        m_pInterface->GetPacketItem(i, &kind, &colour, name, &bits);
        // Ends the name even if the module filled the whole field, at the cost of its last
        // character.
        name[kPacketItemTextSize - 1] = 0;
        AddPacketItem(kind, static_cast<uint32_t>(colour), name, bits);
    }
}

void CBusDataItem::ApplyKindColors()
{
    for (int i = 0; i < m_store.GetAryCount(); ++i) {
        uint32_t colour = 0;
        // Where no colour is found for the kind, the record keeps the one copied from the module.
        if (GetKindColor(m_store.GetBusFlagByAry(i), colour))
            m_store.SetBusAryClr(i, colour);
    }
}

bool CBusDataItem::LoadDisplayRadix(BusModuleInterface* iface)
{
    if (!iface)
        return false;
    // Cleared before asking, so a module without this slot does not keep the lists of an earlier
    // pass.
    m_codeQuery.Clear();
    m_codeLists.Clear();
    if (!iface->GetDisplayRadix)
        return false;
    iface->GetDisplayRadix(&m_codeQuery);
    if (m_codeQuery.m_bOverride == 0)
        return false;
    for (int list = 1; list <= 4; ++list) {
        const int n = m_codeQuery.m_nCount[list - 1];
        // Lists are numbered from 1 but their counts from 0. A count outside 1 to 65536 gives an
        // empty list, so 70000 becomes 0.
        m_codeLists.SetListSize(list, n > 0 && n <= 65536 ? n : 0);
    }
    // The lists have to be sized before the module receives them.
    if (iface->GetRadixKindLists)
        iface->GetRadixKindLists(&m_codeLists);
    return true;
}

// ---------------------------------------------------------------- the module's own view

bool CBusDataItem::HasModuleView() const
{
    if (!m_bProtocolBus || !m_pTable || !m_pInterface || TableVersion() < kBusTableWithTextList ||
        !m_pInterface->HasModuleView)
        return false;
    std::lock_guard<CBusModuleGate> lock(BusModuleGate(m_pTable));
    return BusIsTrue(m_pInterface->HasModuleView());
}

bool CBusDataItem::ShowModuleView(uint32_t viewStart, uint32_t viewEnd, void* mainWindow)
{
    if (!m_bProtocolBus || !m_pTable || !m_pInterface)
        return false;
    // The module's view is a modal window: its loop's timers and repaints ask this module again
    // on this thread and go through; other threads wait until the view closes.
    return BusModuleGate(m_pTable).CallModal([&] { return ShowModuleViewInGate(viewStart, viewEnd, mainWindow); });
}

// Must run inside the gate, as ShowModuleView arranges. The record is filled and attached as for a
// decode, but no decode is run.
bool CBusDataItem::ShowModuleViewInGate(uint32_t viewStart, uint32_t viewEnd, void* mainWindow)
{
    BusModuleInterface& iface = *m_pInterface;
    iface.hwndMain = mainWindow;
    FillBusRecord();
    // FillBusRecord does not set the view bounds, so they are filled in separately before the
    // record is attached.
    m_record.m_nViewStart = viewStart;
    m_record.m_nViewEnd = viewEnd;
    if (iface.AttachBusRecord)
        iface.AttachBusRecord(&iface, &m_record);
    if (TableVersion() < kBusTableWithTextList || !iface.HasModuleView || !BusIsTrue(iface.HasModuleView()))
        return false;
    RestoreModuleSettings();
    // The version check must stay ahead of the cast, because an older table has no such slot to
    // read.
    if (TableVersion() >= kBusTableWithViewList) {
        // Tables from 50000 on carry the slot that takes the bus's text list.
        auto& extended = reinterpret_cast<BusModuleInterfaceV5&>(iface);
        if (extended.SetViewTextList)
            extended.SetViewTextList(&m_texts);
    }
    if (iface.ShowModuleView)
        iface.ShowModuleView();
    // Keeps what the user changed in the view; otherwise the next decode would put the old block
    // back into the module.
    SaveModuleSettings();
    return true;
}
