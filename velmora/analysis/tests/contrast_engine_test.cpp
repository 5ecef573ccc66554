// The data contrast engine against a brute-force run of the comparison one sample
// at a time on random transition lists, the worked cases (cut-outs at Ds and Dp,
// displaced edges, the result queries), the records, and stops during a run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "contrast_engine.h"
#include "contrast_records.h"
#include "platform/message_box.h"
#include "doc_view.h"
#include "param_class.h"
#include "platform/ui_call.h"
#include "velmora_doc.h"
#include "view_item.h"

namespace velmora {
namespace {

// Records the engine's notifications as one string, so a test can compare their order and notice
// an extra one. The worker may call in while the test thread changes the switches or reads the
// log, hence the atomics and the mutex.
class FakeHost : public IContrastHost {
public:
    bool IsContrastStopRequested() const override
    {
        // Stretches each stop poll. With s_stopPollSamples at 1 this costs at least a millisecond
        // per sample, which keeps a run busy long enough to be interrupted.
        if (slowStopMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(slowStopMs));
        return stop.load();
    }
    void SetContrastStopRequest(bool on) override { stop = on; }
    void NotifyRunState(int state) override
    {
        Log("state " + std::to_string(state));
        // Raises the stop request from inside the start notification, so it is in force before the
        // comparison gets going.
        if (state == 0 && stopAtStart)
            stop = true;
        // Set last, so a test that waits for it finds the state already logged and any stop
        // already requested.
        if (state == 0)
            started = true;
    }
    void OnDialogRunEnd() override { Log("0x659"); }
    void OnContrastResult(int wParam) override
    {
        // The entry is logged before the callback runs, so the log order holds even if the
        // callback does work of its own.
        Log("0x778 " + std::to_string(wParam));
        if (onResult)
            onResult();
    }
    // The two numbers are written without a separator, so 0 and 0 appear as "0x413 00;".
    void PostShowLoading(int show, int modal) override { Log("0x413 " + std::to_string(show) + std::to_string(modal)); }
    void PostEndLoading() override { Log("0x414"); }
    void Log(const std::string& s)
    {
        std::lock_guard<std::mutex> lock(mutex);
        log += s + ";";
    }
    // Returns a copy made under the lock, because the worker may append while the caller compares.
    std::string Log()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }
    std::atomic<bool> stop{false};
    std::atomic<bool> stopAtStart{false};
    std::atomic<bool> started{false};
    std::atomic<int> slowStopMs{0};
    std::function<void()> onResult;
    std::mutex mutex;
    std::string log;
};

// Two captures of `length` samples with channel rows 0..n-1 in both.
struct Pair {
    // The engine is given plain pointers to these documents, so the tests declare the pair before
    // the engine and it outlives it.
    CVelmoraDoc basic, contrast;
    explicit Pair(uint32_t length, int channels = 4)
    {
        for (CVelmoraDoc* d : {&basic, &contrast}) {
            // The default bars are created before their positions are set below.
            d->GetBars().CreateDefaultBars();
            d->SetRecordLength(length);
            d->SetChannelCount(channels);
            d->SetBarPos(CBarList::kDataStartBar, 0);
            // Dp sits at the record length, one past the last sample, because ranges here exclude
            // their end.
            d->SetBarPos(CBarList::kDataStopBar, length);
            for (int c = 0; c < channels; ++c) {
                auto row = std::make_unique<CViewItem>(("CH" + std::to_string(c)).c_str());
                // The channel number repeats within each block of 32 while the data channel runs
                // on: row 35 gets channel 3 and data channel 35.
                row->SetChannel(c % 32);
                row->SetDataChannel(c);
                d->AppendViewItem(std::move(row));
                // A list with the single entry 0 has no later edge, so both captures hold the same
                // constant level until a test replaces a list.
                d->GetChannelAry(c).assign(1, 0);
            }
            d->SetHasData(true);
        }
    }
    void Choose(CContrastEngine& e)
    {
        e.SetBasicDoc(&basic);
        e.SetContrastDoc(&contrast);
        // Without the clear, choosing again would offer rows that the engine already has and
        // refuses as duplicates.
        e.ClearChannels();
        for (int i = 0; i < basic.GetViewItemCount(); ++i)
            e.AddChannel(basic.GetViewItem(i));
    }
};

// Pumps messages while it waits, so calls that the worker directs at the UI thread can be served.
// A plain sleep could keep the worker from finishing.
bool WaitIdle(const CContrastEngine& e, int ms = 10000)
{
    return plat::WaitPumping([&] { return e.IsIdle(); }, ms);
}

// Runs a contrast over [start, end) and waits for it.
void RunContrast(CContrastEngine& e, double start, double end, int tolerance, int mode = kNotifyDialog)
{
    e.SetStartPosition(start);
    e.SetEndPosition(end);
    // A failed ASSERT leaves this helper but not the calling test, which then goes on to its own
    // checks.
    ASSERT_TRUE(e.Start(mode, tolerance));
    ASSERT_TRUE(WaitIdle(e));
}

std::vector<uint32_t> ListOf(const CContrastEngine& e, int c)
{
    // A missing list becomes an empty one, which differs from {0}, the list of a channel without
    // differences, so the two are not confused.
    const std::vector<uint32_t>* l = e.GetDifferences(c);
    return l ? *l : std::vector<uint32_t>{};
}

int Level(const CVelmoraDoc& d, int c, uint64_t p)
{
    int level = 0;
    // A position without a level reads as 0. This matters where the tolerance check looks past the
    // end of the record.
    return d.GetChannelLevelAt(c, static_cast<uint32_t>(p), level) ? level : 0;
}

// The comparison step by step, every sample read from the documents.
std::vector<uint32_t> BruteForce(const CVelmoraDoc& a, const CVelmoraDoc& b, int c, int start, int end, int n)
{
    // After the leading 0 the entries alternate: an odd index starts a difference, an even one
    // starts agreement again.
    std::vector<uint32_t> out{0};
    // Bars 3 and 4 of the contrast capture are Ds and Dp. Samples of the range outside them count
    // as different.
    const int ds = static_cast<int>(b.GetBarPos(3)), dp = static_cast<int>(b.GetBarPos(4));
    const int from = start < ds ? ds : start, to = end > dp ? dp : end;
    // The end is exclusive, so a range that ends at Ds or starts at Dp lies wholly outside. With
    // Ds at 200, 50..150 gives {0, 50, 150}.
    if (start >= dp || end <= ds)
        return {0, uint32_t(start), uint32_t(end)};
    bool agree = true;
    // The part before Ds opens a difference at the start, and the first agreeing sample from Ds on
    // closes it: 100..700 with Ds at 200 gives {0, 100, 200}.
    if (start < ds) {
        out.push_back(start);
        agree = false;
    }
    // Looks ahead in both captures, since either can hold the delayed edge. The loop reaches n +
    // 1, so a tolerance of 1 accepts a displacement of 2 samples.
    auto within = [&](int t) {
        for (int k = 1; k <= n + 1; ++k)
            if (Level(a, c, t) == Level(b, c, t + k) || Level(a, c, t + k) == Level(b, c, t))
                return true;
        return false;
    };
    for (int t = from; t < to; ++t) {
        if (t >= dp)
            break;
        const int x = Level(a, c, t), y = Level(b, c, t);
        if (x == y) {
            if (!agree) {
                out.push_back(t);
                agree = true;
            }
        } else if (agree) {
            if (n > 0 && within(t)) {
                // Together with the loop's own increment this moves n + 1 samples on. With n = 1
                // and a mismatch at 500, sample 501 is passed over and 502 is compared next.
                t += n;
            } else {
                out.push_back(t);
                agree = false;
            }
        }
    }
    // A difference still open at Dp runs on through the cut-out and is closed with the end. If the
    // captures agreed up to Dp, the cut-out becomes a difference of its own from Dp to the end.
    if (!agree) {
        out.push_back(end);
    } else if (end > dp) {
        out.push_back(dp);
        out.push_back(end);
    }
    return out;
}

// A random transition list: 0 (sometimes twice, a capture that starts low), then rising edges.
std::vector<uint32_t> RandomList(std::mt19937& rng, uint32_t length, int meanSpan)
{
    std::vector<uint32_t> list{0};
    if (rng() % 2)
        list.push_back(0);
    // Spans of 1 to 2 * meanSpan samples average about meanSpan. The smallest mean, 1, gives edges
    // one or two samples apart, which is where the tolerance is hardest to follow.
    std::uniform_int_distribution<int> span(1, 2 * meanSpan);
    for (uint32_t p = span(rng); p < length; p += span(rng))
        list.push_back(p);
    return list;
}

// The contrast copy: the basic list with some edges moved by 1..4 samples and a stretch flipped.
std::vector<uint32_t> Disturb(std::mt19937& rng, std::vector<uint32_t> list, uint32_t length)
{
    // About one edge in four is picked, and its shift of 0 to 4 samples falls on both sides of the
    // tolerances 0 to 3 in use.
    for (size_t i = 1; i < list.size(); ++i)
        if (rng() % 4 == 0)
            list[i] += rng() % 5;
    // A moved edge can overtake its neighbour, and a transition list has to be in ascending order.
    std::sort(list.begin(), list.end());
    if (rng() % 2) {
        // Two extra edges at p and q invert the level between them. The stretch is 1 to 40 samples
        // long, cut off at the record's end.
        const uint32_t p = rng() % length, q = std::min<uint32_t>(length, p + 1 + rng() % 40);
        list.push_back(p);
        list.push_back(q);
        std::sort(list.begin() + 1, list.end());
    }
    return list;
}

TEST(ContrastEngine, MatchesTheSampleBySampleComparisonOnRandomLists)
{
    // The fixed seed repeats the same rounds with a given standard library, so a failing round
    // named by the trace can be run again.
    std::mt19937 rng(74);
    for (int round = 0; round < 60; ++round) {
        const uint32_t length = 300 + rng() % 900;
        Pair pair(length, 4);
        for (int c = 0; c < 4; ++c) {
            pair.basic.GetChannelAry(c) = RandomList(rng, length, 1 + c * 6);
            // In every fifth round channel 3 of the contrast capture has no transition list
            // entries at all.
            pair.contrast.GetChannelAry(c) = c == 3 && round % 5 == 0 ? std::vector<uint32_t>{}
                                                                         : Disturb(rng, pair.basic.GetChannelAry(c), length);
        }
        // Ds/Dp cut-outs of the contrast capture, and ranges across them.
        const int ds = round % 3 ? static_cast<int>(rng() % (length / 3)) : 0;
        // Dp stays at the record's end in one round of four and Ds at 0 in one of three, so runs
        // with neither, one or both cut-outs occur.
        const int dp = round % 4 ? static_cast<int>(length - rng() % (length / 3)) : static_cast<int>(length);
        pair.contrast.SetBarPos(3, ds);
        pair.contrast.SetBarPos(4, dp);
        const int start = static_cast<int>(rng() % (length / 2));
        // Keeps at least one sample in the range and the end inside the record: length 300 with
        // start 100 gives ends from 101 to 300.
        const int end = start + 1 + static_cast<int>(rng() % (length - start));
        const int tolerance = round % 4;
        CContrastEngine e;
        CContrastEngine::s_stopPollSamples = 1 + rng() % 64;  // stretches are cut at the polls too
        pair.Choose(e);
        RunContrast(e, start, end, tolerance);
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE("round " + std::to_string(round) + " channel " + std::to_string(c) + " tol " +
                         std::to_string(tolerance));
            EXPECT_EQ(ListOf(e, c), BruteForce(pair.basic, pair.contrast, c, start, end, tolerance));
            // The leading 0 is followed by complete pairs of difference start and end, so the size
            // is odd, as in {0, 100, 200}.
            EXPECT_EQ(ListOf(e, c).size() % 2, 1u);
        }
    }
    // The poll interval is static and shared by all engines, so it is put back for the tests that
    // follow.
    CContrastEngine::s_stopPollSamples = 65536;
}

TEST(ContrastEngine, TheWorkedRanges)
{
    Pair pair(1000, 1);
    pair.basic.GetChannelAry(0) = {0, 300, 600};
    pair.contrast.GetChannelAry(0) = {0, 300, 600};
    pair.contrast.SetBarPos(3, 200);
    pair.contrast.SetBarPos(4, 800);
    CContrastEngine e;
    pair.Choose(e);
    const struct {
        int start, end;
        std::vector<uint32_t> list;
    } cases[] = {
        {250, 700, {0}},                     // identical captures inside Ds..Dp
        {50, 150, {0, 50, 150}},             // wholly before Ds
        {800, 950, {0, 800, 950}},           // starting at Dp
        {100, 900, {0, 100, 200, 800, 900}}, // across both cut-outs
        {100, 700, {0, 100, 200}},           // before Ds only
        {300, 900, {0, 800, 900}},           // past Dp only
    };
    // One engine serves all the ranges, which also shows that a run replaces the lists of the run
    // before it.
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.start) + ".." + std::to_string(k.end));
        RunContrast(e, k.start, k.end, 0);
        EXPECT_EQ(ListOf(e, 0), k.list);
    }
    // A difference still open at the range's end is closed with the end.
    pair.contrast.GetChannelAry(0) = {0, 300, 650};
    // The edges at 600 and 650 leave the captures different from 600 on, and the range ends at 620
    // before they meet again.
    RunContrast(e, 250, 620, 0);
    EXPECT_EQ(ListOf(e, 0), (std::vector<uint32_t>{0, 600, 620}));
    // Start or end -1: the lists keep their entry 0.
    RunContrast(e, -1, 500, 0);
    EXPECT_EQ(ListOf(e, 0), (std::vector<uint32_t>{0}));
}

TEST(ContrastEngine, ToleranceOfOneClockTakesEdgesDisplacedByOneOrTwoSamples)
{
    // A shift of up to tolerance + 1 samples disappears. A larger one is reported in full: shift 3
    // with tolerance 1 gives 500..503, not the excess alone.
    const struct {
        uint32_t shift;
        int tolerance;
        std::vector<uint32_t> list;
    } cases[] = {
        {1, 1, {0}},
        {2, 1, {0}},
        {3, 1, {0, 500, 503}},
        {1, 0, {0, 500, 501}},
        {3, 2, {0}},
        {4, 2, {0, 500, 504}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("shift " + std::to_string(k.shift) + " tolerance " + std::to_string(k.tolerance));
        // The late edge is tried in either capture, because the look-ahead has to work in both
        // directions.
        for (bool inBasic : {false, true}) {
            Pair pair(1000, 1);
            (inBasic ? pair.basic : pair.contrast).GetChannelAry(0) = {0, 500 + k.shift};
            (inBasic ? pair.contrast : pair.basic).GetChannelAry(0) = {0, 500};
            CContrastEngine e;
            pair.Choose(e);
            RunContrast(e, 0, 1000, k.tolerance);
            EXPECT_EQ(ListOf(e, 0), k.list) << (inBasic ? "basic" : "contrast") << " displaced";
        }
    }
}

TEST(ContrastEngine, ResultQueries)
{
    Pair pair(5000, 2);
    pair.basic.GetChannelAry(0) = {0, 100};
    pair.contrast.GetChannelAry(0) = {0};
    // The contrast record is made shorter than the basic one, so the expected values below reveal
    // which length the queries use as the end of the last span.
    pair.contrast.SetRecordLength(4000);
    CContrastEngine e;
    pair.Choose(e);
    EXPECT_EQ(e.GetChannelCount(), 2);
    EXPECT_EQ(e.GetChannelAt(2), nullptr);
    EXPECT_EQ(e.GetChannelAt(-1), nullptr);
    EXPECT_FALSE(e.HasResults());
    EXPECT_EQ(e.FindDiffIndex(0, 10), -1);
    RunContrast(e, 0, 200, 0);
    ASSERT_EQ(ListOf(e, 0), (std::vector<uint32_t>{0, 100, 200}));
    EXPECT_TRUE(e.IsDone());
    EXPECT_TRUE(e.HasResults());
    // The index is that of the last entry at or before the position: 199 still belongs to entry 1,
    // and 200 moves on to entry 2.
    const std::pair<uint32_t, int> finds[] = {{0, 0}, {99, 0}, {100, 1}, {199, 1}, {200, 2}, {5000, 2}};
    for (const auto& [pos, index] : finds)
        EXPECT_EQ(e.FindDiffIndex(0, pos), index) << pos;
    EXPECT_EQ(e.FindDiffIndex(1, 77), 0);  // a list of one entry
    EXPECT_EQ(e.GetDiffCount(0), 3);
    EXPECT_EQ(e.GetDiffPosition(0, 1), 100u);
    EXPECT_EQ(e.GetDiffPosition(0, 3), 4000u);  // past the end: the contrast record length
    EXPECT_EQ(e.GetDiffPosition(0, -1), 0u);
    EXPECT_EQ(e.GetDiffPosition(-1, 1), 0u);
    bool agree = false;
    EXPECT_EQ(e.GetDiffSpan(0, 1, agree), 100u);
    EXPECT_FALSE(agree);
    // The last entry has no successor, so its span runs to the contrast record length: 4000 - 200
    // = 3800.
    EXPECT_EQ(e.GetDiffSpan(0, 2, agree), 3800u);
    EXPECT_TRUE(agree);
    int index = -1;
    uint32_t length = 0;
    // rest is the distance from pos to the next entry, and length is that of the whole span.
    // Position 4500 lies past the record, so 4000 - 4500 wraps around as an unsigned number.
    const struct {
        uint32_t pos;
        uint32_t rest;
        int index;
        uint32_t length;
    } spans[] = {{50, 50, 0, 100}, {100, 100, 1, 100}, {150, 50, 1, 100}, {200, 3800, 2, 3800}, {4500, uint32_t(-500), 2, 3800}};
    for (const auto& s : spans) {
        EXPECT_EQ(e.FindDiffSpanAt(0, s.pos, index, agree, length), s.rest) << s.pos;
        EXPECT_EQ(index, s.index) << s.pos;
        EXPECT_EQ(length, s.length) << s.pos;
        // Even entries start agreement and odd ones a difference, so the flag follows from the
        // index.
        EXPECT_EQ(agree, s.index % 2 == 0) << s.pos;
    }
    // Channel 1 has the entry 0 alone, so its span is the whole record and 4000 - 30 samples
    // remain.
    EXPECT_EQ(e.FindDiffSpanAt(1, 30, index, agree, length), 3970u);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(length, 4000u);
    // The flags are the chosen rows' data channels; a second row of a channel is refused.
    EXPECT_EQ(e.GetChannelFlag(0), 1);
    EXPECT_EQ(e.GetChannelFlag(2), 0);
    EXPECT_FALSE(e.AddChannel(pair.basic.GetViewItem(0)));
    EXPECT_FALSE(e.AddChannel(nullptr));
    ASSERT_TRUE(e.ClearResults());
    EXPECT_FALSE(e.IsDone());
    EXPECT_FALSE(e.HasResults());
}

TEST(ContrastEngine, StackedUnitsGetListsOfTheirOwn)
{
    // Channel number 3 of the first and of the second unit (data channels 3 and 35).
    Pair pair(1000, 64);
    // Rows 3 and 35 share channel number 3. A result stored by that number would mix them, so just
    // data channel 35 is given a difference.
    pair.basic.GetChannelAry(35) = {0, 400};
    pair.contrast.GetChannelAry(35) = {0, 400, 450};
    CContrastEngine e;
    pair.Choose(e);
    EXPECT_EQ(e.GetChannelCount(), 64);
    RunContrast(e, 0, 1000, 0);
    EXPECT_EQ(ListOf(e, 3), (std::vector<uint32_t>{0}));
    // The extra edge at 450 is not undone later, so the difference lasts to the end of the range.
    EXPECT_EQ(ListOf(e, 35), (std::vector<uint32_t>{0, 450, 1000}));
    const std::vector<ContrastResultLine> lines = BuildContrastResults(e);
    ASSERT_EQ(lines.size(), 64u);
    EXPECT_EQ(lines[3].text, "CH3[A3] ............ PASS");
    // The pin name goes by the data channel: 35 is 4 * 8 + 3, which is the fifth letter and pin 3.
    EXPECT_EQ(lines[35].text, "CH35[E3] ............ FAIL");
    EXPECT_EQ(lines[35].count, "1");
}

TEST(ContrastEngine, CompletionMessagesByNotifyMode)
{
    const struct {
        int mode;
        const char* log;
    } cases[] = {
        {kNotifyDialog, "state 0;0x659;0x413 00;0x414;"},
        {kNotifyModulePerform, "state 0;0x778 0;state 1;"},
        {kNotifyModuleRerun, "state 0;0x778 1;state 1;"},
    };
    for (const auto& k : cases) {
        Pair pair(100, 1);
        FakeHost host;
        CContrastEngine e;
        e.SetHost(&host);
        pair.Choose(e);
        RunContrast(e, 0, 100, 0, k.mode);
        // Comparing the whole string checks the order of the notifications and also that the other
        // modes' messages are absent.
        EXPECT_EQ(host.Log(), k.log);
        EXPECT_EQ(e.GetNotifyMode(), k.mode);
    }
}

TEST(ContrastEngine, RefusalsOfStart)
{
    std::vector<std::string> boxes;
    // Collects the box texts and answers at once, as a real box would hold up the test. The
    // handler refers to the local vector, so the old handler is put back at the end.
    plat::MessageBoxHandler old = plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return plat::IDOK;
    });
    Pair pair(200000, 1);
    pair.contrast.GetChannelAry(0) = {0, 5};
    FakeHost host;
    CContrastEngine e;
    e.SetHost(&host);
    EXPECT_EQ(e.GetNotifyMode(), -1);
    EXPECT_EQ(e.GetTolerance(), -1);
    EXPECT_FALSE(e.Start(1, 0));  // no documents
    pair.Choose(e);
    host.stop = true;
    EXPECT_FALSE(e.Start(1, 0));  // the stop request is set
    // The refusals for missing documents and for a stop request come without a message.
    EXPECT_TRUE(boxes.empty());
    host.stop = false;
    // A slow worker: a second start is refused with 65096, the running one goes on.
    CContrastEngine::s_stopPollSamples = 1;
    // 200000 samples at a millisecond or more each keep the run going for minutes, so the second
    // Start is certain to meet a busy engine.
    host.slowStopMs = 1;
    e.SetStartPosition(0);
    e.SetEndPosition(200000);
    ASSERT_TRUE(e.Start(1, 0));
    // Waits until the worker has reported its start, so the refusals below are tested against a
    // run that is under way.
    ASSERT_TRUE(plat::WaitPumping([&] { return host.started.load(); }, 5000));
    EXPECT_FALSE(e.Start(1, 0));
    EXPECT_FALSE(e.ClearResults());
    // One box comes from the second Start and one from ClearResults, as both would touch lists in
    // use.
    EXPECT_EQ(boxes, (std::vector<std::string>{"The waveform can't be changed during contrasting.",
                                              "The waveform can't be changed during contrasting."}));
    EXPECT_EQ(e.GetDifferences(0), nullptr) << "the worker's lists are not read while it writes";
    // The running worker picks this up at its next poll and finishes the rest at full speed.
    host.slowStopMs = 0;
    CContrastEngine::s_stopPollSamples = 65536;
    ASSERT_TRUE(WaitIdle(e));
    EXPECT_EQ(ListOf(e, 0), (std::vector<uint32_t>{0, 5, 200000}));
    plat::SetMessageBoxHandler(old);
}

TEST(ContrastEngine, AStoppedRunIsFollowedByOneThatFinishes)
{
    Pair pair(100000, 2);
    pair.contrast.GetChannelAry(1) = {0, 10, 20};
    FakeHost host;
    CContrastEngine e;
    e.SetHost(&host);
    pair.Choose(e);
    host.stopAtStart = true;
    RunContrast(e, 0, 100000, 0);
    // The list keeps its leading entry, so a stopped channel looks like one without differences.
    EXPECT_EQ(ListOf(e, 1), (std::vector<uint32_t>{0})) << "nothing compared after the stop";
    // A stopped run counts as done too, so this flag does not tell whether the whole range was
    // compared.
    EXPECT_TRUE(e.IsDone());
    host.stopAtStart = false;
    // The request stays set until the test clears it, and Start refuses to run while it is set.
    host.stop = false;
    RunContrast(e, 0, 100000, 0);
    EXPECT_EQ(ListOf(e, 1), (std::vector<uint32_t>{0, 10, 20}));
}

TEST(ContrastEngine, ClosingAComparedDocumentStopsTheWorkerAndLaterRunsFinish)
{
    Pair pair(400000, 1);
    pair.contrast.GetChannelAry(0) = {0, 7};
    FakeHost host;
    CContrastEngine e;
    e.SetHost(&host);
    pair.Choose(e);
    CContrastEngine::s_stopPollSamples = 1;
    host.slowStopMs = 1;  // the run would take minutes
    e.SetStartPosition(0);
    e.SetEndPosition(400000);
    ASSERT_TRUE(e.Start(1, 0));
    ASSERT_TRUE(plat::WaitPumping([&] { return host.started.load(); }, 5000));
    const auto t0 = std::chrono::steady_clock::now();
    e.Abort();
    // The bound is far below the run's own duration, so just an interrupted worker can meet it.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    // Checked without waiting: Abort has to return with the worker finished, since the caller may
    // delete the document next.
    EXPECT_TRUE(e.IsIdle());
    EXPECT_FALSE(host.stop.load()) << "the frame's stop request stays as it was";
    EXPECT_NE(host.Log().find("0x659;"), std::string::npos) << "the window hears of the run's end";
    // The last six characters are the end-of-loading message, so nothing may be reported after it.
    EXPECT_EQ(host.Log().substr(host.Log().size() - 6), "0x414;");
    host.slowStopMs = 0;
    CContrastEngine::s_stopPollSamples = 65536;
    RunContrast(e, 0, 400000, 0);
    EXPECT_EQ(ListOf(e, 0), (std::vector<uint32_t>{0, 7, 400000}));
    e.Abort();  // idle: nothing happens
    EXPECT_TRUE(e.IsIdle());
}

TEST(ContrastRecords, PinNamesFailCountsAndBarNameFields)
{
    // Eight pins share a letter: 8 is B0, 32 is E0, and 127 = 15 * 8 + 7 is P7. Numbers outside 0
    // to 127 give an empty name.
    const std::pair<int, const char*> pins[] = {{0, "A0"}, {7, "A7"}, {8, "B0"}, {31, "D7"}, {32, "E0"}, {127, "P7"}, {128, ""}, {-1, ""}};
    for (const auto& [c, name] : pins)
        EXPECT_EQ(ContrastPinName(c), name) << c;
    // The argument is the size of a difference list. The leading 0 does not count and each further
    // pair is one failure, so 3 entries give 1 and 5 give 2; an unpaired last entry counts as
    // well.
    const std::pair<int, int> counts[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {7, 3}};
    for (const auto& [n, count] : counts)
        EXPECT_EQ(ContrastFailCount(n), count) << n;

    CContrastSetup setup;
    EXPECT_EQ(setup.GetStartBarName(), "Ds");
    EXPECT_EQ(setup.GetEndBarName(), "Dp");
    EXPECT_EQ(setup.m_language, 3);
    EXPECT_EQ(setup.m_beginAtTBar, 1);
    EXPECT_EQ(setup.m_rerunAfterCapture, 1);
    // The 26 letters are cut to 19, because the field's index 19 has to hold the terminating zero.
    setup.SetStartBarName("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(setup.GetStartBarName(), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(setup.StartBarField()[19], '\0');
    setup.SetEndBarName("B");
    EXPECT_EQ(setup.GetEndBarName(), "B");
    EXPECT_EQ(setup.GetDocTitle(0), "");
    setup.SetDocTitle(0, "x");  // outside the list: nothing
    EXPECT_EQ(setup.GetDocTitleCount(), 0);

    CContrastResultTable table;
    table.AddResult("a");
    table.AddResult("b");
    // An index past the end is ignored. Removing index 0 then moves "b" to the front.
    table.RemoveResult(5);
    table.RemoveResult(0);
    EXPECT_EQ(table.GetResultCount(), 1);
    EXPECT_EQ(table.GetResult(0), "b");
    // A result added without a count reports an empty one.
    EXPECT_EQ(table.GetCount(0), "");
}

TEST(ContrastRecords, RemovingAComparedDocumentClearsThePairAndTheOptions)
{
    CVelmoraDoc a, b, c;
    CContrastDocList list;
    for (CVelmoraDoc* d : {&a, &b, &c})
        list.AddDoc(d);
    list.SetBasicDoc(&a);
    list.SetContrastDoc(&b);
    list.SetContrastActive(true);
    list.SetSyncScroll(true);
    list.SetShowDifferences(true);
    list.SetTileHorizontal(true);
    list.SetDiffsShown(true);
    // Document c is in neither role, so its removal leaves the pair and the options alone.
    EXPECT_TRUE(list.RemoveDoc(&c));
    EXPECT_EQ(list.GetBasicDoc(), &a);
    EXPECT_TRUE(list.IsContrastActive());
    // Losing one of the two clears both roles, as a comparison with a single document has no
    // meaning. Document b stays in the list.
    EXPECT_TRUE(list.RemoveDoc(&a));
    EXPECT_EQ(list.GetBasicDoc(), nullptr);
    EXPECT_EQ(list.GetContrastDoc(), nullptr);
    EXPECT_FALSE(list.IsContrastActive() || list.IsSyncScroll() || list.IsShowDifferences() ||
                 list.IsTileHorizontal() || list.AreDiffsShown());
    EXPECT_FALSE(list.RemoveDoc(&a));
    EXPECT_EQ(list.GetDocCount(), 1);
    EXPECT_EQ(list.GetDocAt(0), &b);
    EXPECT_EQ(list.GetDocAt(1), nullptr);
}

// What a header module would read: the set-up before a run, and after a mode 2 or 3 run the
// result table the main frame fills from the engine while the worker waits.
struct FakeHeaderModule {
    std::vector<std::string> titles, names, bars;
    std::vector<uint8_t> flags;
    std::vector<std::string> results, counts;
    int resultCalls = 0;
    // Appends without clearing, so it is meant for one reading per module. The result overload
    // clears first and holds the latest run.
    void Read(const CContrastSetup& s)
    {
        for (int i = 0; i < s.GetDocTitleCount(); ++i)
            titles.push_back(s.GetDocTitle(i));
        for (int i = 0; i < s.GetChannelNameCount(); ++i)
            names.push_back(s.GetChannelName(i));
        for (int i = 0; i < s.GetChannelFlagCount(); ++i)
            flags.push_back(s.GetChannelFlag(i));
        for (int i = 0; i < s.GetBarNameCount(); ++i)
            bars.push_back(s.GetBarName(i));
    }
    void Read(const CContrastResultTable& t)
    {
        ++resultCalls;
        results.clear();
        counts.clear();
        for (int i = 0; i < t.GetResultCount(); ++i) {
            results.push_back(t.GetResult(i));
            counts.push_back(t.GetCount(i));
        }
    }
};

TEST(ContrastRecords, TheHeaderModuleGetsTheSetUpAndAfterAModuleRunTheResults)
{
    Pair pair(1000, 4);
    pair.basic.GetViewItem(1)->SetName("CLK");
    // A renamed row shows that the names come from the row and not from the channel number.
    pair.basic.GetViewItem(2)->m_bContrast = 0;
    // Row 3 now exists in the basic document alone. The set-up leaves it out, whereas the engine,
    // which takes its rows from the basic document, still reports it below.
    pair.contrast.RemoveViewItem(3);  // no partner row: not offered
    pair.basic.SetBarPos(CBarList::kDataStartBar, 100);
    pair.basic.SetBarPos(CBarList::kDataStopBar, 900);
    pair.basic.SetBarPos(CBarList::kTriggerBar, 100);  // on the bound: included
    pair.basic.SetBarPos(CBarList::kBarA, 950);
    pair.basic.SetBarPos(CBarList::kBarB, 500);
    // Against a constant basic level the edges give differences at 10..20 and 30..40, hence the
    // count of 2.
    pair.contrast.GetChannelAry(1) = {0, 10, 20, 30, 40};
    CContrastDocList list;
    list.AddDoc(&pair.basic);
    list.AddDoc(&pair.contrast);
    list.SetBasicDoc(&pair.basic);
    list.SetContrastDoc(&pair.contrast);
    CContrastSetup setup;
    setup.Fill(list, [&](const CVelmoraDoc& d) { return &d == &pair.basic ? std::string("one") : std::string("two"); });
    FakeHeaderModule module;
    module.Read(setup);
    EXPECT_EQ(module.titles, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(module.names, (std::vector<std::string>{"CH0[A0]", "CLK[A1]", "CH2[A2]"}));
    EXPECT_EQ(module.flags, (std::vector<uint8_t>{1, 1, 0}));
    // The bars kept are those from 100 to 900, both ends included. Bar A at 950 drops out.
    EXPECT_EQ(module.bars, (std::vector<std::string>{"T", "B", "Ds", "Dp"}));

    for (int mode : {kNotifyModulePerform, kNotifyModuleRerun}) {
        FakeHost host;
        CContrastEngine e;
        CContrastResultTable table;
        // The table is filled inside the notification, when the lists are complete and before the
        // run is reported as over.
        host.onResult = [&] {
            table.Fill(BuildContrastResults(e));
            module.Read(table);
        };
        e.SetHost(&host);
        pair.Choose(e);
        RunContrast(e, 0, 1000, 0, mode);
        // Row 2 has m_bContrast at 0 and gets no result line, although the set-up listed it with
        // flag 0.
        EXPECT_EQ(module.results, (std::vector<std::string>{"CH0[A0] ............ PASS", "CLK[A1] ............ FAIL",
                                                            "CH3[A3] ............ PASS"}));
        EXPECT_EQ(module.counts, (std::vector<std::string>{"", "2", ""}));
    }
    // One result notification for each of the two module modes.
    EXPECT_EQ(module.resultCalls, 2);
}

// A waveform view that keeps its centre and counts the zoom hints.
class CentreView : public CDocView, public IWaveViewOps {
public:
    DocViewKind GetViewKind() const override { return DocViewKind::WaveView; }
    // Adds 1 for a zoom hint and 0 for other hints, so the tests see how often the view was told.
    void OnUpdate(CDocView*, int hint, const CViewHint*) override { zoomHints += hint == HintZoomChanged; }
    void ScrollToPosition(double position, int mode) override
    {
        centre = position;
        lastMode = mode;
        ++scrolls;
    }
    double GetCenterPosition() const override { return centre; }
    double centre = 0;
    int lastMode = -1;
    int scrolls = 0;
    int zoomHints = 0;
};

struct ViewPair : Pair {
    CentreView basicView, contrastView;
    CContrastDocList list;
    ViewPair() : Pair(5000, 1)
    {
        basic.AddView(&basicView);
        contrast.AddView(&contrastView);
        list.AddDoc(&basic);
        list.AddDoc(&contrast);
        list.SetBasicDoc(&basic);
        list.SetContrastDoc(&contrast);
    }
    // The views are members of this struct and are destroyed before the documents in the base, so
    // they are taken off while both still exist.
    ~ViewPair()
    {
        basic.RemoveView(&basicView);
        contrast.RemoveView(&contrastView);
    }
};

TEST(ContrastDocList, MoveBothViewsAlignsTheBasicWaveformByTheBeginningMode)
{
    ViewPair v;
    v.contrast.SetBarPos(CBarList::kTriggerBar, 1000);
    v.basic.SetBarPos(CBarList::kTriggerBar, 400);
    // Synchronised scrolling off and no move-once request: nothing moves.
    EXPECT_FALSE(v.list.MoveBothViews(1500, 4.0));
    EXPECT_EQ(v.contrastView.scrolls + v.basicView.scrolls, 0);
    // The request moves both once and is used up.
    v.list.RequestMoveOnce();
    EXPECT_TRUE(v.list.MoveBothViews(1500, 4.0));
    EXPECT_FALSE(v.list.IsMoveOnceRequested());
    EXPECT_EQ(v.contrastView.centre, 1500);
    // The trigger bars lie 1000 - 400 = 600 samples apart, so the basic view is centred at 1500 -
    // 600 to show the same moment after the trigger.
    EXPECT_EQ(v.basicView.centre, 900);
    EXPECT_EQ(v.contrastView.lastMode, 2);
    EXPECT_EQ(v.basic.GetParam().GetZoomScale(), 4.0);
    EXPECT_EQ(v.contrast.GetParam().GetZoomScale(), 4.0);
    EXPECT_EQ(v.basicView.zoomHints, 1);
    EXPECT_EQ(v.contrastView.zoomHints, 1);
    // The first move used up the request, so with synchronised scrolling off a second one is
    // refused.
    EXPECT_FALSE(v.list.MoveBothViews(100, 4.0));
    // "Beginning of Data": the leading samples without data of single-page captures.
    v.list.SetSyncScroll(true);
    v.list.SetBeginMode(2);
    v.contrast.m_nUnknownSize = 30;
    v.basic.m_nUnknownSize = 10;
    v.basic.GetParam().m_nTriggerPage = 1;
    v.contrast.GetParam().m_nTriggerPage = 1;
    EXPECT_TRUE(v.list.MoveBothViews(1500.7, 1.0));
    // The leading sizes differ by 30 - 10 = 20 and the centre loses its fraction: 1500.7 becomes
    // 1500, less 20 is 1480.
    EXPECT_EQ(v.basicView.centre, 1480);
    v.list.SetBeginMode(3);
    EXPECT_TRUE(v.list.MoveBothViews(1500.7, 1.0));
    // In this mode no offset is applied, and the centre still loses its fraction.
    EXPECT_EQ(v.basicView.centre, 1500);
}

TEST(ContrastDocList, SyncPartnerViewGivesThePartnerTheMovedCentreAndZoom)
{
    ViewPair v;
    v.basicView.centre = 1234.8;
    v.basic.GetParam().SetZoomScale(8.0);
    EXPECT_FALSE(v.list.SyncPartnerView(&v.basic, false));  // synchronised scrolling off
    EXPECT_TRUE(v.list.SyncPartnerView(&v.basic, true));
    // The fraction is cut off and not rounded, as 1234.8 arrives as 1234.
    EXPECT_EQ(v.contrastView.centre, 1234);
    EXPECT_EQ(v.contrastView.lastMode, 0);
    EXPECT_EQ(v.contrast.GetParam().GetZoomScale(), 8.0);
    CVelmoraDoc other;
    // A document outside the compared pair has no partner, so even the forced call is refused.
    EXPECT_FALSE(v.list.SyncPartnerView(&other, true));
}

}  // namespace
}  // namespace velmora
