// The data contrast engine and its worker. The worker walks the two documents'
// transition lists side by side: between two edges of either list both levels
// stand still, so a stretch is settled in one step instead of sample by sample,
// with the same lists as a comparison of every sample.
#include "contrast_engine.h"

#include <algorithm>
#include <limits>

#include "contrast_strings.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "platform/ui_call.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {

namespace {

// Stands for "no further edge". It is larger than any 32-bit position, so an exhausted list loses
// each comparison for the nearest edge.
constexpr int64_t kNoEdge = std::numeric_limits<int64_t>::max();

// The level of one transition list at rising positions: the list's span index is the last
// entry at or before the position (0 before the first), even spans high. An empty list reads
// low everywhere, as the list {0, 0} does.
class LevelCursor {
public:
    // The cursor only points into the list, which must outlive it and must not be changed while it
    // is in use.
    explicit LevelCursor(const std::vector<uint32_t>& list)
        : m_p(list.empty() ? kLow : list.data()), m_n(list.empty() ? 2 : list.size())
    {
    }
    // Places the cursor at t (any t, by halving search).
    void SeekFirst(int64_t t)
    {
        // Clamped before narrowing so that a large t cannot wrap. In {0, 10, 25} a t of 12 finds
        // 25 as the first greater entry and steps back to index 1, a low span. Of equal entries
        // the last one wins, so {0, 0, 50} reads low at 0.
        const uint32_t key = static_cast<uint32_t>(std::clamp<int64_t>(t, 0, UINT32_MAX));
        const uint32_t* it = std::upper_bound(m_p, m_p + m_n, key);
        m_i = it == m_p ? 0 : static_cast<size_t>(it - m_p) - 1;
    }
    // Moves the cursor forward to t (t never below the last position).
    void Seek(int64_t t)
    {
        while (m_i + 1 < m_n && static_cast<int64_t>(m_p[m_i + 1]) <= t)
            ++m_i;
    }
    // The span index's parity: 0 high, 1 low.
    size_t Parity() const { return m_i & 1; }
    // The first position after the cursor's where the level may change.
    int64_t Next() const { return m_i + 1 < m_n ? static_cast<int64_t>(m_p[m_i + 1]) : kNoEdge; }

private:
    friend int64_t FindLevels(LevelCursor& a, LevelCursor& b, int64_t t, int64_t limit, bool want);
    static constexpr uint32_t kLow[2] = {0, 0};
    const uint32_t* m_p;
    size_t m_n;
    size_t m_i = 0;
};

// Moves both cursors from t to the first position before limit where the two levels differ
// (want true) or agree (want false); limit when there is none.
int64_t FindLevels(LevelCursor& a, LevelCursor& b, int64_t t, int64_t limit, bool want)
{
    // The parities differ exactly when the levels do, so the lowest bit of ia ^ ib is compared
    // with this. Both cursors must already stand at t, because the first test looks at their
    // indices alone.
    const size_t wanted = want ? 1 : 0;
    size_t ia = a.m_i, ib = b.m_i;
    if (((ia ^ ib) & 1) == wanted)
        return t;
    const uint32_t* pa = a.m_p;
    const uint32_t* pb = b.m_p;
    const size_t lastA = a.m_n - 1, lastB = b.m_n - 1;
    int64_t found = limit;
    for (;;) {
        // Edges at the same place in both lists move both levels together: the two stay as
        // they were, so runs of equal entries are passed without looking at the levels.
        while (ia < lastA && ib < lastB && pa[ia + 1] == pb[ib + 1] && static_cast<int64_t>(pa[ia + 1]) < limit) {
            ++ia;
            ++ib;
        }
        // With {0, 10, 20} and {0, 10, 25}, t = 0 and want true, the shared edge at 10 has been
        // passed above. Now na is 20 and nb 25, so only the first cursor moves, the parities
        // differ and 20 is returned.
        const int64_t na = ia < lastA ? static_cast<int64_t>(pa[ia + 1]) : kNoEdge;
        const int64_t nb = ib < lastB ? static_cast<int64_t>(pb[ib + 1]) : kNoEdge;
        const int64_t next = na < nb ? na : nb;
        // An edge at or past limit is not consumed, so the cursors stay valid for a search resumed
        // at limit.
        if (next >= limit)
            break;
        // Further entries at the same position are passed as well, so a span of zero length is not
        // reported as a change of level.
        if (na == next)
            for (++ia; ia < lastA && pa[ia + 1] <= next;)
                ++ia;
        if (nb == next)
            for (++ib; ib < lastB && pb[ib + 1] <= next;)
                ++ib;
        if (((ia ^ ib) & 1) == wanted) {
            found = next;
            break;
        }
    }
    a.m_i = ia;
    b.m_i = ib;
    return found;
}

int LevelAt(const CVelmoraDoc& doc, int c, uint64_t pos)
{
    int level = 0;
    // A position that cannot be read counts as low, and one beyond 32 bits is capped instead of
    // wrapping to the start.
    if (!doc.GetChannelLevelAt(c, static_cast<uint32_t>(std::min<uint64_t>(pos, UINT32_MAX)), level))
        return 0;
    return level;
}

}  // namespace

void CContrastRunEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_signalled = true;
    }
    m_cv.notify_one();
}

void CContrastRunEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The flag keeps a Set() that came before the wait, and testing it again covers spurious
    // wake-ups. Clearing it afterwards lets one signal release one wait.
    m_cv.wait(lock, [this] { return m_signalled; });
    m_signalled = false;
}

CContrastEngine::CContrastEngine()
{
    RegisterContrastStrings();
}

CContrastEngine::~CContrastEngine()
{
    // Set before waiting: it makes IsStopRequested() true for the worker and keeps Complete() from
    // sending messages to the host. A worker already past that check may still be sending, which
    // is why the wait below handles events instead of joining at once.
    m_ending = true;
    if (m_worker.joinable()) {
        plat::WaitPumping([this] { return !m_running.load(); });
        m_worker.join();
    }
    m_rows.clear();
}

void CContrastEngine::JoinFinishedWorker()
{
    // A worker that has cleared its running flag only sets the run event and returns.
    if (m_worker.joinable() && !m_running.load())
        m_worker.join();
}

bool CContrastEngine::AddChannel(CViewItem* row)
{
    if (!row)
        return false;
    // One row per data channel, since flags and result lists are indexed by channel. The rows are
    // borrowed: the engine drops the pointers without deleting them.
    for (const CViewItem* r : m_rows)
        if (r->GetDataChannel() == row->GetDataChannel())
            return false;
    m_rows.push_back(row);
    return true;
}

CViewItem* CContrastEngine::GetChannelAt(int index) const
{
    return index >= 0 && index < GetChannelCount() ? m_rows[static_cast<size_t>(index)] : nullptr;
}

bool CContrastEngine::HasMarkedChannel() const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [](const CViewItem* r) { return r->m_bContrast != 0; });
}

void CContrastEngine::SetChannelFlag(int channel, uint8_t value)
{
    if (channel >= 0 && channel < kChannels)
        m_flags[static_cast<size_t>(channel)] = value;
}

uint8_t CContrastEngine::GetChannelFlag(int channel) const
{
    return channel >= 0 && channel < kChannels ? m_flags[static_cast<size_t>(channel)] : 0;
}

void CContrastEngine::ClearChannelFlags()
{
    m_flags.fill(0);
}

bool CContrastEngine::IsStopRequested() const
{
    // The worker polls this while comparing, and Start() tests it too, so a stop request still
    // standing at the host also keeps a new run from beginning.
    return m_ending.load() || m_abort.load() || (m_host && m_host->IsContrastStopRequested());
}

bool CContrastEngine::ClearResults()
{
    // The worker appends to these lists without a lock, so they may be emptied only while no run
    // is going on.
    if (!IsIdle()) {
        plat::MessageBox(plat::LoadString(kIdsContrastRunning), plat::kMessageBoxCaption,
                         plat::MB_OK | plat::MB_ICONWARNING);
        return false;
    }
    m_done = false;
    for (auto& list : m_lists)
        list.clear();
    return true;
}

bool CContrastEngine::Start(int notifyMode, int tolerance)
{
    if (!m_basic || !m_contrast)
        return false;
    if (IsStopRequested())
        return false;
    if (!ClearResults())
        return false;
    // Assigning to a std::thread that is still joinable ends the program, so the finished thread
    // of the last run has to be joined first.
    JoinFinishedWorker();
    m_notifyMode = notifyMode;
    m_tolerance = tolerance;
    m_flags.fill(0);
    for (const CViewItem* row : m_rows) {
        const int c = row->GetDataChannel();
        if (c >= 0 && c < kChannels)
            m_flags[static_cast<size_t>(c)] = 1;
    }
    // The seed 0 opens an agreeing span, and each later entry switches between agreeing and
    // differing. {0, 100, 140} therefore means agreement up to 99, a difference from 100 to 139
    // and agreement from 140 on. Channels without a row keep an empty list.
    for (int c = 0; c < kChannels; ++c)
        if (m_flags[static_cast<size_t>(c)])
            m_lists[static_cast<size_t>(c)].assign(1, 0u);
    // Both flags are raised before the thread exists, so a call made right after Start() already
    // finds the lists unreadable and the run in progress.
    m_writing = true;
    m_running = true;
    m_worker = std::thread([this] { DataContrastThreadProc(this); });
    return true;
}

void CContrastEngine::Abort()
{
    if (!m_worker.joinable())
        return;
    if (m_running.load()) {
        // The worker ends at its next look at the stop request; its completion messages are
        // sent to the UI thread, which keeps handling events while it waits.
        m_abort = true;
        plat::WaitPumping([this] { return !m_running.load(); });
        // Lowered only once the worker has finished; left up, it would make the next Start()
        // refuse.
        m_abort = false;
        if (m_host)
            m_host->PostEndLoading();
    }
    m_worker.join();
}

int CContrastEngine::DataContrastThreadProc(CContrastEngine* engine)
{
    if (!engine)
        return 0;
    // Each run uses up one signal here, and Complete() gives one back at its end.
    engine->m_runEvent.Wait();
    if (engine->m_host)
        engine->m_host->NotifyRunState(0);
    // The result is not looked at: Complete() has to follow a stopped comparison too, because it
    // clears m_running, which Abort() and the destructor wait for. m_done thus says that the run
    // ended, not that each channel was compared to its end.
    engine->CompareChannels();
    engine->Complete();
    return 4;
}

void CContrastEngine::Complete()
{
    // Comes before the messages so that the host's handlers can already read the lists. The
    // release pairs with the acquire in ReadableList(), which makes the finished entries visible
    // to the reader.
    m_writing.store(false, std::memory_order_release);
    m_done = true;
    IContrastHost* host = m_host;
    // While the engine goes away nobody waits for the messages.
    if (host && !m_ending.load()) {
        if (m_notifyMode == kNotifyDialog) {
            plat::UiCall::Send([host] { host->OnDialogRunEnd(); });
            host->PostShowLoading(0, 0);
            host->PostEndLoading();
        } else if (m_notifyMode == kNotifyModulePerform || m_notifyMode == kNotifyModuleRerun) {
            const int wParam = m_notifyMode == kNotifyModuleRerun ? 1 : 0;
            plat::UiCall::Send([host, wParam] { host->OnContrastResult(wParam); });
            host->NotifyRunState(1);
        }
    }
    // Cleared after the last message, so whoever sees it false can join without handling events.
    // The join is still needed, as the worker touches the run event after this.
    m_running.store(false, std::memory_order_release);
    m_runEvent.Set();
}

bool CContrastEngine::CompareChannels()
{
    const int start = static_cast<int>(m_start);
    const int end = static_cast<int>(m_end);
    // With a limit of -1 the flagged lists keep their single 0, which reads as agreement over the
    // whole record.
    if (start == -1 || end == -1 || !m_basic || !m_contrast)
        return true;
    const int ds = static_cast<int>(m_contrast->GetBarPos(CBarList::kDataStartBar));
    const int dp = static_cast<int>(m_contrast->GetBarPos(CBarList::kDataStopBar));
    for (int c = 0; c < kChannels; ++c)
        if (m_flags[static_cast<size_t>(c)] && !CompareChannel(c, start, end, ds, dp))
            return false;
    return true;
}

// Compares start up to end, where whatever lies outside ds to dp of the contrast document counts
// as different. For start 0, end 1000, ds 100, dp 900, no tolerance and levels differing from 300
// to 349, the list becomes {0, 0, 100, 300, 350, 900, 1000}. Entries at odd indices open
// differences: 0, 300 and 900.
bool CContrastEngine::CompareChannel(int c, int start, int end, int ds, int dp)
{
    std::vector<uint32_t>& out = m_lists[static_cast<size_t>(c)];
    auto append = [&out](int64_t pos) { out.push_back(static_cast<uint32_t>(pos)); };
    if (start >= dp || end <= ds) {
        append(start);
        append(end);
        return true;
    }
    bool agree = true;
    if (start < ds) {
        append(start);
        agree = false;
    }
    const int64_t from = std::max<int64_t>(start < ds ? ds : start, 0);
    const int64_t to = end > dp ? dp : end;
    const int tolerance = m_tolerance;
    // At least 1, or nextPoll would stay at t, the search limit with it, and the loop would not
    // move on.
    const int64_t poll = std::max<uint32_t>(s_stopPollSamples.load(), 1u);
    LevelCursor a(m_basic->m_transitions[static_cast<size_t>(c)]);
    LevelCursor b(m_contrast->m_transitions[static_cast<size_t>(c)]);
    a.SeekFirst(from);
    b.SeekFirst(from);
    int64_t nextPoll = from;
    int64_t t = from;
    while (t < to) {
        if (t >= nextPoll) {
            if (IsStopRequested())
                return false;
            nextPoll = t + poll;
        }
        if (t >= dp)
            break;
        // t may have jumped past edges since the last search, by one sample or by the tolerance,
        // so both cursors catch up first.
        a.Seek(t);
        b.Seek(t);
        // Ending the search at the next poll position keeps a long quiet stretch from delaying a
        // stop. A t equal to limit is no find; the next pass examines that position.
        const int64_t limit = std::min(to, nextPoll);
        if (!agree) {
            // A difference stays open until both levels agree again.
            t = FindLevels(a, b, t, limit, false);
            if (t < limit) {
                append(t);
                agree = true;
            }
            continue;
        }
        t = FindLevels(a, b, t, limit, true);
        if (t >= limit)
            continue;
        if (tolerance > 0 &&
            IsWithinTolerance(c, static_cast<uint32_t>(t), static_cast<uint32_t>(t), tolerance)) {
            // The stretch just accepted is skipped without further comparison, and the channel
            // still counts as agreeing. With tolerance 2 and a mismatch at 50, the samples 51 to
            // 53 are tried and the search goes on at 53.
            t += tolerance + 1;
        } else {
            append(t);
            agree = false;
            t += 1;
        }
    }
    // An open difference runs straight on through the part behind dp, so one closing entry is
    // enough. If the levels agreed, that part needs an entry of its own to open it at dp.
    if (!agree) {
        append(end);
    } else if (end > dp) {
        append(dp);
        append(end);
    }
    return true;
}

// True when, within n + 1 samples, either document reaches the level the other has at the
// mismatch, as with an edge that comes slightly late on one side. The sums are done in 64 bits so
// that positions near the 32-bit limit do not wrap.
bool CContrastEngine::IsWithinTolerance(int channel, uint32_t p, uint32_t q, int n) const
{
    if (!m_basic || !m_contrast || channel < 0 || channel >= kChannels)
        return false;
    const int basicAtP = LevelAt(*m_basic, channel, p);
    const int contrastAtQ = LevelAt(*m_contrast, channel, q);
    for (int k = 1; k <= n + 1; ++k) {
        if (basicAtP == LevelAt(*m_contrast, channel, uint64_t(q) + k) ||
            LevelAt(*m_basic, channel, uint64_t(p) + k) == contrastAtQ)
            return true;
    }
    return false;
}

// ---- results ----

const std::vector<uint32_t>* CContrastEngine::ReadableList(int channel) const
{
    // Null for a bad channel and during a comparison, which the getters below turn into 0, -1 or
    // an empty list. The pointer leads to the engine's own list, which the next Start() clears.
    if (channel < 0 || channel >= kChannels || m_writing.load(std::memory_order_acquire))
        return nullptr;
    return &m_lists[static_cast<size_t>(channel)];
}

uint32_t CContrastEngine::ContrastRecordLength() const
{
    return m_contrast ? m_contrast->GetRecordLength() : 0;
}

int CContrastEngine::GetDiffCount(int channel) const
{
    const std::vector<uint32_t>* list = ReadableList(channel);
    return list ? static_cast<int>(list->size()) : 0;
}

uint32_t CContrastEngine::GetDiffPosition(int channel, int index) const
{
    const std::vector<uint32_t>* list = ReadableList(channel);
    if (!list || index < 0)
        return 0;
    // An index past the last entry gives the record length, which serves as the end of the last
    // span.
    return static_cast<size_t>(index) < list->size() ? (*list)[static_cast<size_t>(index)] : ContrastRecordLength();
}

int CContrastEngine::FindDiffIndex(int channel, uint32_t pos) const
{
    const std::vector<uint32_t>* list = ReadableList(channel);
    if (!list || list->empty())
        return -1;
    if (list->size() == 1)
        return 0;
    // In {0, 100, 140} a pos of 120 has 140 as its first greater entry, so the index is 1, a
    // differing span.
    const auto it = std::upper_bound(list->begin(), list->end(), pos);
    return it == list->begin() ? 0 : static_cast<int>(it - list->begin()) - 1;
}

uint32_t CContrastEngine::GetDiffSpan(int channel, int index, bool& agree) const
{
    agree = (index & 1) == 0;
    return GetDiffPosition(channel, index + 1) - GetDiffPosition(channel, index);
}

// Returns the samples from pos to the end of its span and sets length to the whole span. For {0,
// 100, 140} and pos 120 that is 20, with index 1, length 40 and agree false. pos must not exceed
// the record length, as the subtraction is unsigned.
uint32_t CContrastEngine::FindDiffSpanAt(int channel, uint32_t pos, int& index, bool& agree, uint32_t& length) const
{
    static const std::vector<uint32_t> kNone;
    const std::vector<uint32_t>* found = ReadableList(channel);
    const std::vector<uint32_t>& list = found ? *found : kNone;
    const uint32_t L = ContrastRecordLength();
    const size_t n = list.size();
    uint32_t result = 0;
    bool hit = false;
    for (size_t i = 0; i < n && !hit; ++i) {
        const uint32_t v = list[i];
        if (v > pos) {
            const size_t k = i > 0 ? i - 1 : 0;
            index = static_cast<int>(k);
            length = v - list[k];
            result = v - pos;
            hit = true;
        } else if (v == pos && i + 1 < n) {
            index = static_cast<int>(i);
            length = list[i + 1] - v;
            result = list[i + 1] - pos;
            hit = true;
        }
    }
    if (!hit) {
        // Without a second entry the whole record is one agreeing span; this also covers a channel
        // whose list is empty or unreadable.
        if (n <= 1) {
            index = 0;
            length = L;
        } else {
            index = static_cast<int>(n - 1);
            length = L - list[n - 1];
        }
        result = L - pos;
    }
    agree = (index & 1) == 0;
    return result;
}

bool CContrastEngine::HasResults() const
{
    for (const CViewItem* row : m_rows) {
        if (row->IsBus())
            continue;
        const std::vector<uint32_t>* list = ReadableList(row->GetDataChannel());
        // The seeded 0 is enough, so a compared channel without any difference still counts as
        // having results.
        if (list && !list->empty())
            return true;
    }
    return false;
}

const std::vector<uint32_t>* CContrastEngine::GetDifferences(int channel) const
{
    return ReadableList(channel);
}

}  // namespace velmora
