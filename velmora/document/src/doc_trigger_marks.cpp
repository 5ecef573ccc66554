// Bar shortcuts, bar keys and visited marks, and the automatic trigger-page
// bars "T1", "T2", ... that mark, after each capture, the further places
// where the trigger condition holds again.
//
// The marking runs on the capture thread inside the decoding step and holds
// the bar guard from the removal of the old automatic bars to the last new
// one, so a view never sees half a marking.
#include "doc_host.h"
#include "velmora_doc.h"

#include "platform/message_box.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <strings.h>

namespace velmora {

namespace {

constexpr const char* kTooManyBarShortcutsText = "Because the bar too much,so do't service shortcut!";

bool IsCapitalLetterName(const std::string& name)
{
    return name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z';
}

bool IsEdgeCondition(int c)
{
    return c >= CViewItem::TrigRising && c <= CViewItem::TrigEither;
}

bool IsLevelCondition(int c)
{
    return c == CViewItem::TrigHigh || c == CViewItem::TrigLow;
}

uint32_t TruncatedPosition(double position)
{
    return position <= 0.0 ? 0u : static_cast<uint32_t>(position);
}

// A usable protocol trigger bus: a protocol bus with its module bound.
bool IsUsableProtocolBus(const IDocBus* bus)
{
    return bus && bus->IsProtocolBus() && bus->HasModule();
}

} // namespace

// ---------------------------------------------------------------- bar shortcuts

uint32_t CVelmoraDoc::RegisterBarShortcut(const std::string& name)
{
    IDocumentHost* host = GetDocumentHost();
    if (IsCapitalLetterName(name)) {
        const uint32_t id = kLetterBarCommandBase + static_cast<uint32_t>(name[0] - 'A');
        if (host)
            host->AddBarAccelerator(id, name);
        return id;
    }
    int place = 0;
    const bool known = host ? host->LookupBarShortcutName(name, place) : LookupLocalBarShortcutName(name, place);
    const uint32_t id = kFirstNamedBarCommand + static_cast<uint32_t>(std::max(place, 0));
    if (id > kLastBarCommand) {
        plat::MessageBox(kTooManyBarShortcutsText, plat::kMessageBoxCaption, plat::MB_OK);
        return 0; // no window handles a command past the range
    }
    // A known name whose command went with its bar gets it back, so its shortcut works again.
    if (host && (!known || !host->HasBarAccelerator(id)))
        host->AddBarAccelerator(id, name);
    return id;
}

bool CVelmoraDoc::AddBarShortcut(std::unique_ptr<CBarItem> bar)
{
    if (!bar)
        return true;
    bar->m_nCommandId = RegisterBarShortcut(bar->GetName());
    m_bars.AppendBar(std::move(bar));
    return true;
}

int CVelmoraDoc::GetBarKey(int index) const
{
    const auto lock = m_bars.Lock();
    const CBarItem* bar = index < 0 ? nullptr : m_bars.GetBar(index);
    return bar ? bar->GetKey() : 0;
}

int CVelmoraDoc::IsBarVisited(int index) const
{
    const auto lock = m_bars.Lock();
    const CBarItem* bar = index < 0 ? nullptr : m_bars.GetBar(index);
    return bar && bar->IsVisited() ? 1 : 0;
}

bool CVelmoraDoc::SetBarVisited(int index, int mark)
{
    const auto lock = m_bars.Lock();
    CBarItem* bar = index < 0 ? nullptr : m_bars.GetBar(index);
    if (!bar)
        return false;
    bar->SetVisited(mark != 0);
    return true;
}

double CVelmoraDoc::GetBarPositionByName(const std::string& name) const
{
    const auto lock = m_bars.Lock();
    for (const auto& bar : m_bars.Items())
        if (bar && strcasecmp(bar->GetName().c_str(), name.c_str()) == 0)
            return bar->GetPosition();
    return -1.0;
}

// ---------------------------------------------------------------- protocol trigger record

CProtocolTriggerRecord CVelmoraDoc::GetProtocolTrigger() const
{
    const std::lock_guard<std::mutex> lock(m_protocolTriggerMutex);
    return CProtocolTriggerRecord::FromBytes(m_project.m_protocolTrigger);
}

void CVelmoraDoc::SetProtocolTrigger(const CProtocolTriggerRecord& record)
{
    const std::lock_guard<std::mutex> lock(m_protocolTriggerMutex);
    record.WriteTo(m_project.m_protocolTrigger);
}

bool CVelmoraDoc::GetTriggerMarkChannel(int& channel)
{
    if (!IsUnitConnected() || m_bReplay)
        return false;
    CProtocolTriggerRecord record = GetProtocolTrigger();
    if (!record.on)
        return false;
    const std::lock_guard<std::recursive_mutex> busLock(m_busMutex);
    if (!IsUsableProtocolBus(GetBusById(record.busId))) {
        record.on = false;
        SetProtocolTrigger(record);
        return false;
    }
    for (int i = 0; const CViewItem* row = GetViewItem(i); ++i)
        if (!row->IsBus() && row->GetBusId() == record.busId) {
            channel = row->GetChannel();
            return true;
        }
    return false;
}

bool CVelmoraDoc::FindTriggerMarkPacket()
{
    if (!IsUnitConnected())
        return false;
    const CProtocolTriggerRecord record = GetProtocolTrigger();
    const std::lock_guard<std::recursive_mutex> busLock(m_busMutex);
    const IDocBus* bus = GetBusById(record.busId);
    if (!bus)
        return false;
    const int n = m_param.GetTriggerCount();
    int hits = 0;
    for (int r = 0; r < bus->GetRecordCount(); ++r) {
        int64_t value = 0;
        int16_t kind = 0;
        bus->ReadRecord(r, value, kind);
        if (!record.IsHit(kind, value))
            continue;
        if (++hits == n) {
            SetBarPos(CBarList::kTriggerBar, bus->GetRecordPos(r));
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- trigger marks

bool CVelmoraDoc::MarkTriggerPages()
{
    const auto lock = m_bars.Lock();
    RemoveAutoBars();
    if (!IsUnitConnected() || !m_bTriggerMark)
        return false;
    m_nTriggerPageCounter = 0;
    return AddTriggerMarks();
}

bool CVelmoraDoc::RemoveAutoBars()
{
    const auto lock = m_bars.Lock();
    for (int i = m_bars.GetBarCount() - 1; i >= 0; --i) {
        const CBarItem* bar = m_bars.Items()[static_cast<size_t>(i)].get();
        if (!bar)
            break;
        if (bar->IsAutoBar())
            m_bars.RemoveBar(i);
    }
    return true;
}

bool CVelmoraDoc::AddTriggerPageBar(double position)
{
    ++m_nTriggerPageCounter;
    char name[16];
    std::snprintf(name, sizeof name, "T%d", m_nTriggerPageCounter);
    std::unique_ptr<CBarItem> bar = CBarList::NewBar();
    if (!bar)
        return true; // the page was counted all the same
    bar->SetColor(kTriggerPageBarColor);
    bar->SetName(name);
    bar->SetPosition(position);
    bar->m_nCommandId = 0;
    bar->SetAutoBar(true);
    m_bars.AppendBar(std::move(bar));
    return true;
}

bool CVelmoraDoc::AddTriggerMarks()
{
    bool anyCondition = false;
    int edgeCondition = 0;
    int edgeChannel = -1;
    for (int i = 0; const CViewItem* row = GetViewItem(i); ++i) {
        const int c = row->GetTriggerCondition();
        if (c > 0)
            anyCondition = true;
        if (c > CViewItem::TrigLow) {
            edgeCondition = c;
            edgeChannel = row->GetChannel();
            break;
        }
    }
    if (GetProtocolTrigger().on)
        return AddProtocolTriggerMarks();
    if (!anyCondition)
        return true;
    if (IsEdgeCondition(edgeCondition))
        return AddEdgeTriggerMarks(edgeCondition, edgeChannel);
    return AddLevelTriggerMarks();
}

bool CVelmoraDoc::BuildLevelPattern(int64_t& pattern)
{
    m_levelTriggerChannels.clear();
    uint64_t sum = 0;
    for (int i = 0; const CViewItem* row = GetViewItem(i); ++i) {
        const int c = row->GetTriggerCondition();
        if (!IsLevelCondition(c))
            continue;
        const size_t place = m_levelTriggerChannels.size();
        m_levelTriggerChannels.push_back(row->GetChannel());
        if (c == CViewItem::TrigHigh)
            sum += static_cast<uint64_t>(LevelTerm(place));
    }
    pattern = static_cast<int64_t>(sum);
    return true;
}

int64_t CVelmoraDoc::GetLevelPatternAt(uint32_t position) const
{
    uint64_t sum = 0;
    for (size_t i = 0; i < m_levelTriggerChannels.size(); ++i) {
        int level = 0;
        if (GetChannelLevelAt(m_levelTriggerChannels[i], position, level) && level == 1)
            sum += static_cast<uint64_t>(LevelTerm(i));
    }
    return static_cast<int64_t>(sum);
}

bool CVelmoraDoc::AddEdgeTriggerMarks(int condition, int channel)
{
    if (m_param.GetTriggerPage() > 1)
        return false;
    int k = GetChannelAryIndexByPos(channel, TruncatedPosition(GetBarPos(CBarList::kTriggerBar)));
    const int n = GetChannelAryCount(channel);
    int64_t want = 0;
    BuildLevelPattern(want);
    const int step = condition == CViewItem::TrigEither ? 1 : 2;
    bool added = false;
    while (k < n && m_nTriggerPageCounter < kMaxTriggerPages) {
        k += step;
        if (k >= n)
            break;
        const uint32_t p = GetChannelPosByAryIndex(channel, k);
        if (GetLevelPatternAt(p) == want) {
            AddTriggerPageBar(p);
            added = true;
        }
    }
    return added;
}

bool CVelmoraDoc::AddLevelTriggerMarks()
{
    if (m_param.GetTriggerPage() > 1)
        return false;
    const uint32_t t = TruncatedPosition(GetBarPos(CBarList::kTriggerBar));
    const uint32_t length = m_nRecordLength;
    int64_t want = 0;
    BuildLevelPattern(want);
    if (t >= length)
        return false;
    const std::vector<uint32_t> starts = m_levelTriggerChannels.size() <= kDistinctLevelTerms
                                             ? MatchingRunStarts(t, length, want)
                                             : MatchingRunStartsByPattern(t, length, want);
    bool added = false;
    for (uint32_t p : starts) {
        if (m_nTriggerPageCounter >= kMaxTriggerPages)
            break;
        AddTriggerPageBar(p);
        added = true;
    }
    return added;
}

namespace {

// Half-open sample ranges, ascending and apart.
using Runs = std::vector<std::pair<uint32_t, uint32_t>>;

void AppendRun(Runs& out, uint32_t from, uint32_t to)
{
    if (!out.empty() && out.back().second == from)
        out.back().second = to; // spans of one level that touch (a pair of entries at one place)
    else
        out.emplace_back(from, to);
}

// The parts of the runs where a channel has the level: span k of the list holds
// [list[k], list[k + 1]) (span 0 from sample 0, the last one to the end) and is high for an even k.
void KeepLevel(const Runs& in, const std::vector<uint32_t>& list, bool high, Runs& out)
{
    out.clear();
    const size_t n = list.size();
    if (n == 0) {
        if (!high)
            out = in; // a channel without a list reads low everywhere
        return;
    }
    size_t k = 0;
    for (const auto& [a, b] : in) {
        // The span that holds a: gallop forward from the last one, then search the stretch found.
        if (k + 1 < n && list[k + 1] <= a) {
            size_t step = 1;
            size_t lo = k + 1;
            while (lo + step < n && list[lo + step] <= a) {
                lo += step;
                step *= 2;
            }
            const size_t hi = std::min(n, lo + step);
            k = static_cast<size_t>(std::upper_bound(list.begin() + static_cast<ptrdiff_t>(lo),
                                                     list.begin() + static_cast<ptrdiff_t>(hi), a) -
                                    list.begin()) - 1;
        }
        // From the first span of the level at or after a, every second span.
        size_t j = ((k & 1) == 0) == high ? k : k + 1;
        for (; j < n; j += 2) {
            const uint32_t start = j == 0 ? 0u : list[j];
            if (start >= b)
                break;
            const uint32_t end = j + 1 < n ? list[j + 1] : UINT32_MAX;
            const uint32_t from = std::max(a, start);
            const uint32_t to = std::min(b, end);
            if (from < to)
                AppendRun(out, from, to);
            if (end >= b)
                break;
        }
        if (j > k + 1)
            k = std::min(j - 1, n - 1); // the span before j starts before b, so before the next range
    }
}

} // namespace

std::vector<uint32_t> CVelmoraDoc::MatchingRunStarts(uint32_t t, uint32_t length, int64_t want) const
{
    // With at most 32 places every term is a bit of its own: a sample matches exactly where each
    // channel has the level its bit of the pattern asks, so the matching runs are the spans the
    // channels have in common, found list by list.
    Runs runs{{t, length}};
    Runs next;
    const auto bits = static_cast<uint32_t>(want);
    for (size_t i = 0; i < m_levelTriggerChannels.size() && !runs.empty(); ++i) {
        const int c = m_levelTriggerChannels[i];
        static const std::vector<uint32_t> kNoList;
        const std::vector<uint32_t>& list = c >= 0 && c < kDataChannels ? m_transitions[static_cast<size_t>(c)] : kNoList;
        KeepLevel(runs, list, ((bits >> i) & 1u) != 0, next);
        runs.swap(next);
    }
    std::vector<uint32_t> starts;
    for (const auto& run : runs) {
        if (starts.size() >= static_cast<size_t>(kMaxTriggerPages))
            break;
        if (run.first != t) // the run that holds t (or starts at it) gets no bar
            starts.push_back(run.first);
    }
    return starts;
}

std::vector<uint32_t> CVelmoraDoc::MatchingRunStartsByPattern(uint32_t t, uint32_t length, int64_t want) const
{
    // More than 32 places: terms repeat, so the sum itself is followed from transition to
    // transition, one cursor per channel.
    struct Cursor {
        const std::vector<uint32_t>* list = nullptr;
        size_t next = 0; // first entry past the walk's position
        bool high = false;
        uint64_t term = 0;
    };
    std::vector<Cursor> cursors;
    uint64_t pattern = 0;
    for (size_t i = 0; i < m_levelTriggerChannels.size(); ++i) {
        Cursor cur;
        cur.term = static_cast<uint64_t>(LevelTerm(i));
        const int c = m_levelTriggerChannels[i];
        if (c >= 0 && c < kDataChannels && !m_transitions[static_cast<size_t>(c)].empty()) {
            const std::vector<uint32_t>& list = m_transitions[static_cast<size_t>(c)];
            cur.list = &list;
            cur.next = static_cast<size_t>(std::upper_bound(list.begin(), list.end(), t) - list.begin());
            cur.high = ((cur.next > 0 ? cur.next - 1 : 0) & 1) == 0;
        }
        if (cur.high)
            pattern += cur.term;
        cursors.push_back(cur);
    }
    std::vector<uint32_t> starts;
    bool previousMatched = static_cast<int64_t>(pattern) == want;
    while (starts.size() < static_cast<size_t>(kMaxTriggerPages)) {
        uint32_t p = length;
        for (const Cursor& cur : cursors)
            if (cur.list && cur.next < cur.list->size())
                p = std::min(p, (*cur.list)[cur.next]);
        if (p >= length)
            break;
        for (Cursor& cur : cursors) {
            if (!cur.list)
                continue;
            size_t passed = 0;
            while (cur.next < cur.list->size() && (*cur.list)[cur.next] == p) {
                ++cur.next;
                ++passed;
            }
            if (passed & 1) {
                cur.high = !cur.high;
                pattern = cur.high ? pattern + cur.term : pattern - cur.term;
            }
        }
        const bool matched = static_cast<int64_t>(pattern) == want;
        if (matched && !previousMatched)
            starts.push_back(p);
        previousMatched = matched;
    }
    return starts;
}

bool CVelmoraDoc::AddProtocolTriggerMarks()
{
    const CProtocolTriggerRecord record = GetProtocolTrigger();
    const std::lock_guard<std::recursive_mutex> busLock(m_busMutex);
    const IDocBus* bus = GetBusById(record.busId);
    if (!bus)
        return false;
    const int n = m_param.GetTriggerCount();
    const double t = m_param.GetTriggerPage() < 2 ? GetBarPos(CBarList::kTriggerBar) : 0.0;
    int hits = 0;
    for (int r = 0; r < bus->GetRecordCount() && m_nTriggerPageCounter < kMaxTriggerPages; ++r) {
        int64_t value = 0;
        int16_t kind = 0;
        bus->ReadRecord(r, value, kind);
        if (!record.IsHit(kind, value))
            continue;
        const double position = bus->GetRecordPos(r);
        if (position == t)
            continue; // the packet the unit triggered on
        if (++hits >= n)
            AddTriggerPageBar(position);
    }
    return hits > 0;
}

} // namespace velmora
