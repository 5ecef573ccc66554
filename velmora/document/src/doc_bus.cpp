// The document's bus list, kept in step with the group rows, and the
// application of the Channels Setup result to the row list.
#include "capture_host.h"
#include "doc_bus.h"
#include "velmora_doc.h"

#include "platform/profile.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace velmora {

namespace {

std::mutex g_factoryMutex;
DocBusFactory g_factory;

constexpr const char* kColorSection = "CustomColor";
constexpr const char* kBusColorKey = "BKWaveClr";
constexpr int kAllChannels = 128;
constexpr int kCompressed24Limit = 24;
constexpr int kCompressed16Limit = 16;

uint32_t BusColor()
{
    auto profile = plat::CProfile::Default();
    return profile ? static_cast<uint32_t>(profile->GetInt(kColorSection, kBusColorKey, 0)) : 0;
}

// Trigger conditions that leave a bus without a bus trigger value.
bool ClearsBusTrigger(int condition)
{
    return condition == CViewItem::TrigHigh || condition == CViewItem::TrigLow || condition == CViewItem::TrigRising;
}

} // namespace

DocBusFactory SetDocBusFactory(DocBusFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    std::swap(g_factory, factory);
    return factory;
}

std::unique_ptr<IDocBus> MakeDocBus(CVelmoraDoc& doc, uint32_t recordLength, int32_t rowId)
{
    DocBusFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        factory = g_factory;
    }
    return factory ? factory(doc, recordLength, rowId) : nullptr;
}

int CVelmoraDoc::GetBusCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_busMutex);
    return static_cast<int>(m_buses.size());
}

IDocBus* CVelmoraDoc::GetBusAt(int i) const
{
    std::lock_guard<std::recursive_mutex> lock(m_busMutex);
    return i >= 0 && i < static_cast<int>(m_buses.size()) ? m_buses[static_cast<size_t>(i)].get() : nullptr;
}

IDocBus* CVelmoraDoc::GetBusById(int32_t id) const
{
    std::lock_guard<std::recursive_mutex> lock(m_busMutex);
    for (const auto& bus : m_buses)
        if (bus && bus->GetId() == id)
            return bus.get();
    return nullptr;
}

bool CVelmoraDoc::DeleteAllBuses()
{
    std::lock_guard<std::recursive_mutex> lock(m_busMutex);
    m_buses.clear();
    return true;
}

bool CVelmoraDoc::RemoveOrphanBuses()
{
    std::lock_guard<std::recursive_mutex> lock(m_busMutex);
    for (size_t i = m_buses.size(); i-- > 0;) {
        IDocBus* bus = m_buses[i].get();
        if (!bus)
            continue;
        bus->ClearChannels();
        if (!FindViewItemById(bus->GetId()))
            m_buses.erase(m_buses.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return true;
}

void CVelmoraDoc::AddMemberToBus(IDocBus& bus, const CViewItem& row, bool triggerRule)
{
    bus.AddChannel(row.GetDataChannel());
    if (triggerRule && ClearsBusTrigger(row.GetTriggerCondition()) && bus.GetTriggerValue() != IDocBus::kNoTriggerValue)
        bus.SetTriggerValue(IDocBus::kNoTriggerValue);
}

std::unique_ptr<IDocBus> CVelmoraDoc::MakeBus(const CViewItem& groupRow)
{
    std::unique_ptr<IDocBus> bus = MakeDocBus(*this, m_nRecordLength, groupRow.GetId());
    if (bus) {
        bus->SetColor(BusColor());
        bus->SetGroupRow(const_cast<CViewItem*>(&groupRow));
    }
    return bus;
}

void CVelmoraDoc::DecodeAllBuses()
{
    // The capture thread decodes here after a run while the window thread may sit in a decoder's
    // modal sheet (of another document), whose nested loop paints and reads these buses under
    // the list's lock. So a bus whose decoder another thread is in is not waited for with the
    // lock held: the lock is let go and the bus tried again a moment later. (A caller that holds
    // the lock itself, on the window thread, keeps it; its own sheets do not stop it.)
    for (size_t i = 0;;) {
        std::unique_lock<std::recursive_mutex> lock(m_busMutex);
        if (!m_bHasWaveData || i >= m_buses.size())
            return;
        IDocBus* bus = m_buses[i].get();
        if (!bus || bus->TryDecode()) {
            ++i;
            continue;
        }
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool CVelmoraDoc::CreateBusesFromRows()
{
    std::lock_guard<std::recursive_mutex> lock(m_busMutex);
    DeleteAllBuses();
    for (const auto& row : m_rows) {
        if (!row)
            return false;
        if (row->IsBus()) {
            std::unique_ptr<IDocBus> bus = MakeBus(*row);
            if (!bus)
                return false;
            m_buses.push_back(std::move(bus));
        } else if (row->GetBusId() != -1) {
            if (IDocBus* bus = GetBusById(row->GetBusId()))
                AddMemberToBus(*bus, *row, true);
        }
    }
    DecodeAllBuses();
    return true;
}

bool CVelmoraDoc::SyncBusesWithRows()
{
    std::lock_guard<std::recursive_mutex> lock(m_busMutex);
    RemoveOrphanBuses();
    for (const auto& row : m_rows) {
        if (!row)
            return false;
        if (row->IsBus()) {
            if (IDocBus* bus = GetBusById(row->GetId())) {
                bus->SetGroupRow(row.get());
            } else {
                std::unique_ptr<IDocBus> made = MakeBus(*row);
                if (!made)
                    return false;
                m_buses.push_back(std::move(made));
            }
        } else if (row->GetBusId() != -1) {
            if (IDocBus* bus = GetBusById(row->GetBusId()))
                AddMemberToBus(*bus, *row, true);
        }
    }
    // a group row whose bus has no channel leaves the list with its (empty) members
    for (int i = GetViewItemCount() - 1; i >= 0; --i) {
        const CViewItem* row = GetViewItem(i);
        if (!row || !row->IsBus())
            continue;
        const IDocBus* bus = GetBusById(row->GetId());
        if (bus && bus->GetChannelCount() == 0)
            DetachViewItemGroup(i);
    }
    DecodeAllBuses();
    return true;
}

bool CVelmoraDoc::RebuildBuses(bool showIndicator)
{
    ICaptureHost* host = GetCaptureHost();
    if (!host || !host->HasMainFrame())
        return false;
    // The indicator calls wait for the window thread, which reads the buses
    // (command states, painting) under the same lock: they are made with the
    // lock released, or the two threads would wait for each other.
    {
        std::lock_guard<std::recursive_mutex> lock(m_busMutex);
        if (m_buses.empty())
            return true;
        const uint32_t color = BusColor();
        for (const auto& bus : m_buses) {
            if (!bus)
                return false;
            bus->ClearChannels();
            bus->SetColor(color);
            bus->SetValid(true);
        }
    }
    MainFrameCall([showIndicator](ICaptureHost& h) {
        h.InvalidateLoadingIndicator();
        h.SetLoadingStage(kStageBusDecoding);
        if (showIndicator)
            h.ShowLoadingIndicator(true);
    });
    {
        std::lock_guard<std::recursive_mutex> lock(m_busMutex);
        for (const auto& row : m_rows) {
            if (!row)
                return false;
            if (row->IsBus() || row->GetBusId() == -1)
                continue;
            if (IDocBus* bus = GetBusById(row->GetBusId()))
                AddMemberToBus(*bus, *row, true);
        }
        for (size_t i = m_buses.size(); i-- > 0;)
            if (m_buses[i]->GetChannelCount() == 0)
                m_buses.erase(m_buses.begin() + static_cast<std::ptrdiff_t>(i));
    }
    DecodeAllBuses();
    // Buses decoded anew outside a capture (a decoder bound, a filter or a row changed) reach the
    // packet list as they reach the waveform; a capture's decoding refreshes it at its end.
    const bool capture = m_bDecoding.load();
    MainFrameCall([capture](ICaptureHost& h) {
        h.ShowLoadingIndicator(false);
        if (!capture)
            h.RefreshPacketList();
    });
    return true;
}

bool CVelmoraDoc::InsertBusInRowOrder(const CViewItem* groupRow, std::unique_ptr<IDocBus> bus)
{
    if (!groupRow || !bus)
        return false;
    int k = 0;
    for (const auto& row : m_rows) {
        if (row->GetId() == groupRow->GetId())
            break;
        if (row->IsBus())
            ++k;
    }
    std::lock_guard<std::recursive_mutex> lock(m_busMutex);
    // A place past the end of the list (buses that have not been made yet) appends the bus.
    if (static_cast<int>(m_buses.size()) >= k)
        m_buses.insert(m_buses.begin() + k, std::move(bus));
    else
        m_buses.push_back(std::move(bus));
    return false;
}

bool CVelmoraDoc::ApplyChannelSetup(const CChannelSetupPage* page)
{
    if (!page)
        return false;
    CViewItemList old = std::move(m_rows);
    m_rows.clear();
    // takes a row the page refers to back from the old list (null when it is not there)
    auto reuse = [&old](const CViewItem* row) -> std::unique_ptr<CViewItem> {
        if (!row)
            return nullptr;
        for (auto& r : old)
            if (r.get() == row)
                return std::move(r);
        return nullptr;
    };
    auto newChannelRow = [&](int d) {
        const CChannelSetupPage::Channel& ch = page->channels[static_cast<size_t>(d)];
        auto row = std::make_unique<CViewItem>("NONENAME");
        row->SetChannel(d % 32);
        row->SetDataChannel(d);
        row->SetName(ch.name.c_str());
        row->SetColor(ch.color);
        row->SetTriggerCondition(ch.triggerCondition);
        return row;
    };
    for (const CChannelSetupPage::Group& g : page->groups) {
        int n = 0;
        for (bool m : g.members)
            n += m ? 1 : 0;
        if (n < 1 || n > kAllChannels)
            continue;
        if (n > 1 || g.groupFlag) {
            std::unique_ptr<CViewItem> group = reuse(g.row);
            if (!group) {
                group = std::make_unique<CViewItem>("NONENAME");
                group->SetIsBus(1);
            }
            group->SetName(g.name.c_str());
            group->SetMark(0);
            const int32_t groupId = group->GetId();
            const bool expanded = group->IsExpanded();
            m_rows.push_back(std::move(group));
            for (int d = 0; d < kAllChannels; ++d) {
                if (!g.members[static_cast<size_t>(d)])
                    continue;
                std::unique_ptr<CViewItem> row = reuse(g.memberRows[static_cast<size_t>(d)]);
                if (!row)
                    row = reuse(page->channels[static_cast<size_t>(d)].row);
                if (!row)
                    row = newChannelRow(d);
                row->SetBusId(groupId);
                row->SetMark(0);
                row->SetShown(expanded ? 1 : 0);
                m_rows.push_back(std::move(row));
            }
        } else {
            int d = 0;
            while (!g.members[static_cast<size_t>(d)])
                ++d;
            std::unique_ptr<CViewItem> row = reuse(g.memberRows[static_cast<size_t>(d)]);
            if (!row)
                row = reuse(page->channels[static_cast<size_t>(d)].row);
            if (!row) {
                row = newChannelRow(d);
                row->SetIsBus(0);
            }
            row->SetName(g.name.c_str());
            row->SetMark(0);
            m_rows.push_back(std::move(row));
        }
    }
    old.clear(); // rows the page did not reuse
    int limit = kAllChannels;
    if (m_param.GetCompression())
        limit = m_param.GetCompressionType() == 1 ? kCompressed24Limit
                                                   : (m_param.GetCompressionType() == 2 ? kCompressed16Limit : limit);
    for (size_t i = m_rows.size(); i-- > 0;)
        if (m_rows[i]->GetChannel() >= limit)
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(i));
    SyncBusesWithRows();
    RebindRowPointers();
    ClearUnusedFilterConditions();
    m_nCurrentRow = m_nSelectedRow = m_rows.empty() ? -1 : 0;
    return true;
}

} // namespace velmora
