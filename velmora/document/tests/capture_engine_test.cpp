// Single, repetitive and replay runs on the capture thread, against the
// simulated unit and the demonstration pattern, with the progress codes seen
// by a recording main frame on the UI thread.
#include "capture_fixture.h"
#include "hw_fill.h"
#include "hwproc_sim.h"
#include "sim_unit.h"

#include "platform/ui_call.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

using namespace capture_test;

namespace {

constexpr int kRunTimeoutMs = 60000;

// A waveform view that can hold back its display event (the displays are busy).
class GatedWaveView : public HandshakeWaveView {
public:
    using HandshakeWaveView::HandshakeWaveView;
    // While signal is false the redraw is counted but the base class's handling is skipped, so the
    // display event that the run waits for is not given.
    void RedrawAfterData() override
    {
        if (signal)
            HandshakeWaveView::RedrawAfterData();
        else
            ++redraws;
    }
    std::atomic<bool> signal{true};
};

class EngineTest : public CaptureFixture {
protected:
    void SetUp() override
    {
        // QCoreApplication keeps referring to argc and argv for its whole life, so they are
        // static. The application comes first because calls from the capture thread reach the test
        // through the UI thread's event loop.
        static int argc = 1;
        static char name[] = "capture_engine_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
        velmora_test::ClearSimulatorEnvironment();
        velmora_test::ResetSimulatedUnit();
        CaptureFixture::SetUp();
        m_doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(m_doc->OnNewDocument());
        m_view = std::make_unique<GatedWaveView>(*m_doc);
        m_doc->AddView(m_view.get());
    }
    void TearDown() override
    {
        // The view leaves the document before the document goes, and the document ends its thread
        // before the unit and the simulator are taken down. A test may already have destroyed the
        // document, hence the check.
        if (m_doc)
            m_doc->RemoveView(m_view.get());
        m_doc.reset();
        m_io.reset();
        hwproc::SimReset();
        CaptureFixture::TearDown();
        m_app.reset();
    }
    // Opens the simulated unit and prepares a run of RAM size index and rate.
    void UseUnit(int ramIndex, int rateIndex)
    {
        // A repeated call in one test opens a fresh control, so the host's pointer has to be set
        // again.
        m_io = std::make_unique<CIoControl>();
        ASSERT_NO_FATAL_FAILURE(velmora_test::OpenSimulatedUnit(*m_io));
        ASSERT_EQ(m_io->GetState(), 1);
        m_host.io = m_io.get();
        CParamClass& p = m_doc->GetParam();
        p.SetRamSizeIndex(ramIndex);
        p.SetFrequencyIndex(rateIndex);
        p.SetTriggerBarPos(p.GetRecordDepth() / 2);
        ASSERT_TRUE(m_doc->PrepareRun());
    }
    // Waits (serving the thread's calls) until the run has ended.
    void WaitRunEnd()
    {
        // Both conditions are needed: the end message can be handled while the thread is still
        // finishing. Pumping matters too, because the thread's calls into the UI thread have to be
        // served while the test waits. runEnds is not reset here; after an earlier run in the same
        // test the thread's end alone decides, unless the test clears it.
        ASSERT_TRUE(plat::WaitPumping([this] { return m_host.runEnds.load() > 0 && !m_doc->IsCaptureThreadAlive(); },
                                      kRunTimeoutMs));
    }
    int Count(int code)
    {
        const std::vector<int> c = m_host.Codes();
        return static_cast<int>(std::count(c.begin(), c.end(), code));
    }

    std::unique_ptr<QCoreApplication> m_app;
    std::unique_ptr<CIoControl> m_io;
    std::unique_ptr<CVelmoraDoc> m_doc;
    std::unique_ptr<GatedWaveView> m_view;
};

std::vector<int> Repeat(int code, int n)
{
    return std::vector<int>(static_cast<size_t>(n), code);
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Drops the trigger-wait codes (2, 3, 4) and gives how many there were.
std::vector<int> WithoutWaitCodes(const std::vector<int>& codes, int& waits)
{
    std::vector<int> out;
    waits = 0;
    for (int c : codes) {
        // The test by range relies on the three wait codes being consecutive. How many arrive
        // depends on timing, so tests compare the remaining codes and look at the number apart.
        if (c >= kProgressWait1 && c <= kProgressWait3)
            ++waits;
        else
            out.push_back(c);
    }
    return out;
}

// The lists that per-sample levels give.
std::vector<uint32_t> ListOf(const std::vector<int>& levels, uint32_t from)
{
    // The list begins with a 0, and the level before the first scanned sample counts as 1; each
    // later entry is a sample where the level changes. Levels 1,1,0,0,1 give {0,2,4}, and 0,0,1
    // give {0,0,2}, because a low first sample is itself a change. Samples before from are not
    // looked at.
    std::vector<uint32_t> list{0};
    int last = 1;
    for (uint32_t s = from; s < levels.size(); ++s)
        if (levels[s] != last) {
            last = levels[s];
            list.push_back(s);
        }
    return list;
}

} // namespace

TEST_F(EngineTest, DemoSingleRunSendsTheCodesInOrderAndFillsACounter)
{
    ASSERT_TRUE(m_doc->StartSingleRun());
    WaitRunEnd();
    // The whole sequence is compared, 3 + 98 + 5 = 106 codes; the third one is 0 for the
    // demonstration pattern and 6 for a run on the unit.
    const std::vector<int> expect = Join({{0, 5, 0}, Repeat(1, 98), {7, 8, 0, 0, kRunEndMessage}});
    EXPECT_EQ(m_host.Codes(), expect);
    EXPECT_EQ(m_host.runStates, (std::vector<int>{0, 1}));
    const uint32_t n = m_doc->GetRecordLength();
    for (int c = 0; c < 32; ++c) {
        std::vector<int> levels(n);
        // Channels 0 to 7 carry the bits of a counter that goes from 0 to 254 and starts over at
        // sample 255; the other channels stay low and give the list {0,0}.
        for (uint32_t j = 0; j < n; ++j)
            levels[j] = c < 8 ? ((j % 255) >> c) & 1 : 0;
        EXPECT_EQ(m_doc->GetChannelAry(c), ListOf(levels, 0)) << c;
    }
    EXPECT_TRUE(m_doc->HasWaveData());
    EXPECT_FALSE(m_doc->m_bRunning.load());
    EXPECT_FALSE(m_doc->m_bThreadBusy.load());
    EXPECT_EQ(plat::CProfile::Default()->GetInt("setting", "sycrun", -1), 0);
    EXPECT_EQ(m_view->redraws.load(), 1);
}

TEST_F(EngineTest, UnitSingleRunMatchesTheSimulatedSignals)
{
    UseUnit(3, 8); // 64K samples at 400 kHz: 164 ms, long enough for the 9600-baud line
    hwproc::SimCaptureInfo info;
    m_host.onProgress = [&info](int code) {
        if (code == kProgressProcessing) // after the read, before the unit is reset
            info = hwproc::SimGetCaptureInfo(0);
    };
    ASSERT_TRUE(m_doc->StartSingleRun());
    WaitRunEnd();
    int waits = 0;
    const std::vector<int> codes = WithoutWaitCodes(m_host.Codes(), waits);
    EXPECT_EQ(codes, Join({{0, 5, 6}, Repeat(1, 98), {7, 8, 0, 0, kRunEndMessage}}));
    EXPECT_EQ(m_host.Codes()[0], 0);
    ASSERT_TRUE(Boxes().empty());

    // channels 0..7 against the signal plan, sample by sample
    const hwproc::SimSignalPlan plan = hwproc::SimGetSignalPlan();
    ASSERT_TRUE(info.complete);
    const uint32_t n = m_doc->GetMemoryDepth();
    // The first a samples are the unknown prefix, which counts as high in the channel lists;
    // comparison with the signal plan starts at a.
    const uint32_t a = m_doc->HasUnknowSamples() ? static_cast<uint32_t>(m_doc->GetUnknowSize()) : 0;
    EXPECT_EQ(a, info.unknownEntries);
    auto timeOf = [&](uint32_t i) {
        return hwproc::SimSignalPlan::SampleTimeNs(info.armTimeNs, info.firstSample + int64_t(i) - int64_t(a),
                                                   info.rateHz);
    };
    for (int c = 0; c < 8; ++c) {
        std::vector<int> levels(n, 1);
        for (uint32_t i = a; i < n; ++i)
            levels[i] = (plan.LevelsAt(timeOf(i), 0) >> c) & 1;
        EXPECT_EQ(m_doc->GetChannelAry(c), ListOf(levels, a)) << c;
    }

    // the UART bytes read back from channel 8's list
    const double bit = double(info.rateHz) / hwproc::SimSignalPlan::kUartBaud;
    // The frame under way at the first known sample may have lost its beginning, so reading starts
    // with the one after it.
    const uint64_t k0 = hwproc::SimSignalPlan::FrameAt(hwproc::SimBus::Uart, timeOf(a)) + 1;
    const uint64_t startNs = hwproc::SimSignalPlan::FrameStartNs(hwproc::SimBus::Uart, k0);
    uint32_t pos = a + static_cast<uint32_t>((startNs - timeOf(a)) * info.rateHz / 1000000000ull);
    // Two samples of margin let the search begin on the idle level in front of the edge even if
    // rounding came out late; pos is unsigned, so it is held at 0.
    pos = pos > 2 ? pos - 2 : 0;
    const int ch = hwproc::SimSignalPlan::kUartChannel;
    std::vector<uint8_t> bytes;
    auto levelAt = [&](double p) {
        int level = 0;
        m_doc->GetChannelLevelAt(ch, static_cast<uint32_t>(p), level);
        return level;
    };
    while (pos + 11 * bit < n) {
        while (pos < n && levelAt(pos) == 1) // the falling edge of the start bit
            ++pos;
        if (pos + 10 * bit >= n)
            break;
        uint8_t v = 0;
        // Data bits are read in their middle, least significant first: bit 0 lies 1.5 bits after
        // the edge, about 62 samples, past the start bit.
        for (int b = 0; b < 8; ++b)
            v = static_cast<uint8_t>(v | (levelAt(pos + (1.5 + b) * bit) << b));
        EXPECT_EQ(levelAt(pos + 9.5 * bit), 1) << "stop bit";
        bytes.push_back(v);
        // Ten bits are one start, eight data and one stop bit; the next search finds the real edge
        // again, so the rounding here does not add up over frames.
        pos = static_cast<uint32_t>(pos + 10 * bit);
    }
    // Without this minimum an empty list of bytes would pass the loop below; 164 ms has room for
    // about 157 frames of ten bits.
    ASSERT_GT(bytes.size(), 20u);
    for (size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], plan.StreamByte(hwproc::SimStream::Uart, k0 + i)) << i;
}

// The double mode at the largest RAM size: the unit is told the size below it
// and packs two 16-channel samples into each word, so the record is full
// from its first sample (no unknown half) and follows the signals.
TEST_F(EngineTest, DoubleModeFillsTheWholeRecordWithSixteenChannels)
{
    // UseUnit is not called here, because the channel count and compression have to be set between
    // the RAM size and PrepareRun.
    velmora_test::ClearSimulatorEnvironment();
    m_io = std::make_unique<CIoControl>();
    ASSERT_NO_FATAL_FAILURE(velmora_test::OpenSimulatedUnit(*m_io));
    m_host.io = m_io.get();
    CParamClass& p = m_doc->GetParam();
    p.SetRamSizeIndex(p.GetRamSizeCount() - 1);
    p.SetFrequencyIndex(11);
    ASSERT_TRUE(m_doc->SetChannelCountForMode(2));
    p.SetCompression(1);
    p.SetCompressionType(2);
    p.SetTriggerBarPos(p.GetRecordDepth() / 2);
    ASSERT_TRUE(m_doc->PrepareRun());
    hwproc::SimCaptureInfo info;
    m_host.onProgress = [&info](int code) {
        if (code == kProgressProcessing)
            info = hwproc::SimGetCaptureInfo(0);
    };
    ASSERT_TRUE(m_doc->StartSingleRun());
    WaitRunEnd();
    ASSERT_TRUE(Boxes().empty());
    ASSERT_TRUE(info.complete);
    const uint32_t n = m_doc->GetMemoryDepth();
    EXPECT_EQ(n, static_cast<uint32_t>(p.GetRamSizeSamples()));
    EXPECT_EQ(n, 2 * info.entries) << "two samples a word";
    const uint32_t a = m_doc->HasUnknowSamples() ? static_cast<uint32_t>(m_doc->GetUnknowSize()) : 0;
    EXPECT_EQ(a, 2 * info.unknownEntries);
    // With the trigger in the middle, half the record lies before it; a prefix shorter than a
    // quarter means that at least half of that part is real data.
    EXPECT_LT(a, n / 4) << "the part before the trigger holds data";
    const hwproc::SimSignalPlan plan = hwproc::SimGetSignalPlan();
    for (int c = 0; c < 8; ++c) {
        std::vector<int> levels(n, 1);
        for (uint32_t i = a; i < n; ++i)
            levels[i] = (plan.LevelsAt(hwproc::SimSignalPlan::SampleTimeNs(
                                           info.armTimeNs, info.firstSample + int64_t(i) - int64_t(a), info.rateHz),
                                       0) >> c) & 1;
        EXPECT_EQ(m_doc->GetChannelAry(c), ListOf(levels, a)) << c;
    }
}

TEST_F(EngineTest, RepetitiveRunStopsAtTheCountLimit)
{
    CParamClass& p = m_doc->GetParam();
    p.m_bRepetitiveStop = 1;
    p.m_nStopByCount = 1;
    p.m_nStopCount = 3;
    ASSERT_TRUE(m_doc->StartRepetitiveRun());
    WaitRunEnd();
    EXPECT_EQ(Count(kProgressReading), 3);
    EXPECT_EQ(Count(kProgressDrawing), 3);
    EXPECT_EQ(Count(kRunEndMessage), 1);
}

TEST_F(EngineTest, RepetitiveLimitByCountAndTime)
{
    struct Case {
        uint8_t on;
        int32_t byCount, count, unit, time;
        int passes;
        uint64_t elapsedMs;
        bool reached;
    };
    // Units 0 to 3 act as seconds, minutes, hours and days: 2 in unit 0 is met at 2000 ms, 1 in
    // unit 3 at 86400000 ms. Reaching the limit exactly is enough. With the switch off 100 passes
    // do not count, with counting off 50 passes are ignored, and the unknown unit 7 is not met
    // even by the largest elapsed time.
    const Case cases[] = {
        {0, 1, 3, 1, 1, 100, 0, false},       {1, 1, 3, 1, 1, 2, 0, false},      {1, 1, 3, 1, 1, 3, 0, true},
        {1, 0, 3, 1, 1, 50, 59999, false},    {1, 0, 3, 1, 1, 1, 60000, true},   {1, 0, 3, 0, 2, 1, 2000, true},
        {1, 0, 3, 2, 1, 1, 3599999, false},   {1, 0, 3, 3, 1, 1, 86400000, true}, {1, 0, 3, 7, 1, 1, ~0ull, false},
    };
    for (const Case& k : cases) {
        CParamClass p;
        p.m_bRepetitiveStop = k.on;
        p.m_nStopByCount = k.byCount;
        p.m_nStopCount = k.count;
        p.m_nStopTimeUnit = k.unit;
        p.m_nStopTime = k.time;
        EXPECT_EQ(CVelmoraDoc::RepetitiveLimitReached(p, k.passes, k.elapsedMs), k.reached)
            << k.unit << " " << k.elapsedMs;
    }
}

TEST_F(EngineTest, TriggerWaitCodesPerPoll)
{
    int code = kProgressWait1;
    std::vector<int> seen;
    for (int n = 1; n <= 35; ++n) {
        // The last code is passed back in, since the answer may be to keep it. The codes turn
        // quickly at first, 2, 3, 4, 2, and then hold for longer: polls 12, 23 and 34, eleven
        // apart, are checked for the next three turns.
        code = CVelmoraDoc::NextTriggerWaitCode(n, code);
        seen.push_back(code);
    }
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 5), (std::vector<int>{2, 3, 4, 2, 2}));
    EXPECT_EQ(seen[11], 3); // poll 12
    EXPECT_EQ(seen[22], 4); // poll 23
    EXPECT_EQ(seen[33], 2); // poll 34
}

TEST_F(EngineTest, StopInTheTriggerWaitWithReserveKeepsThePreviousCapture)
{
    UseUnit(0, 0); // 2048 samples at 100 Hz: the unit stays busy for a long time
    // Recognizable values for the previous capture: with no data read, the stopped run has to
    // bring back 1234 as length and 77 as trigger position.
    m_doc->m_nPrevRecordLength = 1234;
    m_doc->m_nPrevTriggerPos = 77;
    m_host.onProgress = [this](int code) {
        // The stop is asked for from the progress call while the thread is busy, so StopRun
        // returns false: the run ends later, when the thread sees the request.
        if (code == kProgressWait1 && m_doc->m_bThreadBusy) {
            EXPECT_FALSE(m_doc->StopRun()); // a request for the busy thread
        }
    };
    ASSERT_TRUE(m_doc->StartRepetitiveRun());
    WaitRunEnd();
    EXPECT_EQ(Count(kProgressReading), 0);
    EXPECT_EQ(Count(kProgressDrawing), 0);
    EXPECT_EQ(m_view->redraws.load(), 0);
    EXPECT_FALSE(m_doc->HasWaveData());
    EXPECT_EQ(m_doc->GetRecordLength(), 1234u);
    EXPECT_EQ(m_doc->GetBarPos(CBarList::kTriggerBar), 77.0);
    EXPECT_FALSE(m_doc->m_bRunning.load());
}

TEST_F(EngineTest, StopInTheTriggerWaitWithoutReserveDecodesWhatWasWritten)
{
    UseUnit(0, 0);
    // With reserve at 0 the stopped run goes on to read and decode instead of returning to the
    // earlier capture; apart from the waits its codes equal those of a complete single run.
    plat::CProfile::Default()->WriteInt("Setting", "reserve", 0);
    m_host.onProgress = [this](int code) {
        if (code == kProgressWait1 && m_doc->m_bThreadBusy)
            m_doc->StopRun();
    };
    ASSERT_TRUE(m_doc->StartRepetitiveRun());
    WaitRunEnd();
    int waits = 0;
    const std::vector<int> codes = WithoutWaitCodes(m_host.Codes(), waits);
    EXPECT_EQ(codes, Join({{0, 5, 6}, Repeat(1, 98), {7, 8, 0, 0, kRunEndMessage}}));
    EXPECT_TRUE(m_doc->HasWaveData());
    EXPECT_TRUE(m_doc->HasUnknowSamples()); // the stopped run's unknown prefix
    EXPECT_TRUE(m_doc->IsSettingsChanged());
}

// A stop during the read or the sample decoding lets that pass decode and draw its capture,
// which is whole: the window shows it, and the statistics follow once, so they show what the
// waveform shows.
TEST_F(EngineTest, StopDuringTheReadOrTheDecodingEndsAfterThatPass)
{
    for (int phase : {kProgressReading, kProgressStep}) {
        SCOPED_TRACE(phase);
        // Left over from the first phase, runEnds would end the wait early and the old codes would
        // spoil the counts.
        m_host.codes.clear();
        m_host.runEnds = 0;
        m_host.statisticsUpdates = 0;
        bool asked = false;
        m_host.onProgress = [&](int code) {
            // The step code comes many times in a pass, so asked keeps the stop to its first
            // arrival.
            if (code == phase && !asked) {
                asked = true;
                EXPECT_FALSE(m_doc->StopRun());
            }
        };
        UseUnit(1, 11);
        ASSERT_TRUE(m_doc->StartRepetitiveRun());
        WaitRunEnd();
        EXPECT_EQ(Count(kProgressProcessing), 1);
        EXPECT_EQ(Count(kProgressDrawing), 1);
        EXPECT_TRUE(m_doc->HasWaveData());
        EXPECT_EQ(m_host.statisticsUpdates.load(), 1);
        EXPECT_FALSE(m_doc->m_bRunning.load());
        EXPECT_FALSE(m_doc->m_bStopRequest.load() && m_doc->m_bThreadBusy.load());
        // The callback refers to asked, which ends with this iteration, so it must not stay
        // installed.
        m_host.onProgress = nullptr;
    }
}

TEST_F(EngineTest, StopRunDuringTheDisplayWaitArmsNoFurtherPass)
{
    m_view->signal = false; // the display has not taken the capture yet
    ASSERT_TRUE(m_doc->StartRepetitiveRun());
    ASSERT_TRUE(plat::WaitPumping([this] { return Count(kProgressDrawing) == 1; }, kRunTimeoutMs));
    // The drawing code alone is not enough: StopRun returns true below because the thread is no
    // longer busy, so the test also waits for it to go idle in the display wait.
    ASSERT_TRUE(plat::WaitPumping([this] { return !m_doc->m_bThreadBusy.load(); }, kRunTimeoutMs));
    EXPECT_TRUE(m_doc->StopRun());
    WaitRunEnd();
    EXPECT_EQ(Count(kProgressReading), 1);
    EXPECT_EQ(Count(kProgressDrawing), 1);
}

TEST_F(EngineTest, FailedStartOrReadEndsWithTheUnitLostReportAndNoCapture)
{
    for (hwproc::SimOp op : {hwproc::SimOp::Start, hwproc::SimOp::Read}) {
        SCOPED_TRACE(hwproc::SimOpName(op));
        m_host.codes.clear();
        m_host.runEnds = 0;
        {
            std::lock_guard<std::mutex> lock(m_boxMutex);
            m_boxes.clear();
        }
        UseUnit(1, 11);
        // Set after the unit is opened and prepared, and cleared after the run; a start failure
        // left in place would keep the second case from reaching the read.
        hwproc::SimSetFailure(op, -1);
        ASSERT_TRUE(m_doc->StartSingleRun());
        WaitRunEnd();
        hwproc::SimClearFailures();
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_NE(Boxes()[0].find("The USB cable has been disconnected"), std::string::npos);
        EXPECT_EQ(Count(kProgressProcessing), 0);
        EXPECT_EQ(Count(kProgressDrawing), 0);
        // The reading code is sent before the read has succeeded, so a failed read still shows it
        // once and a failed start does not.
        EXPECT_EQ(Count(kProgressReading), op == hwproc::SimOp::Read ? 1 : 0);
        EXPECT_FALSE(m_doc->HasWaveData());
        EXPECT_EQ(m_view->redraws.load(), 0);
        EXPECT_FALSE(m_doc->m_bRunning.load());
    }
}

// The unit lost on the poll of a trigger wait, with a Stop asked for there (keeping or reading the
// present data) or without one: the previous capture, its bars and its record length are on screen
// again when the unit-lost message shows, and stay.
TEST_F(EngineTest, AUnitLostInTheTriggerWaitBringsThePreviousCaptureBackBeforeItsMessage)
{
    struct Case {
        const char* what;
        bool stop;
        int reserve;
    };
    for (const Case& c : {Case{"Stop, keeping the present data", true, 1},
                          Case{"Stop, reading the captured data", true, 0}, Case{"no Stop", false, 1}}) {
        SCOPED_TRACE(c.what);
        velmora_test::ResetSimulatedUnit();
        plat::CProfile::Default()->WriteInt("Setting", "reserve", c.reserve);
        m_host.onProgress = nullptr;
        m_host.runEnds = 0;
        UseUnit(1, 11); // a whole first capture: 16K at 10 MHz
        ASSERT_TRUE(m_doc->StartSingleRun());
        WaitRunEnd();
        ASSERT_TRUE(m_doc->HasWaveData());
        const uint32_t length = m_doc->GetRecordLength();
        const double trigger = m_doc->GetBarPos(CBarList::kTriggerBar);
        const std::vector<uint32_t> channel0 = *m_doc->GetTransitionList(0);

        // The next run: another record, the unit busy for long, lost at the next poll.
        m_host.codes.clear();
        m_host.runEnds = 0;
        CParamClass& p = m_doc->GetParam();
        p.SetRamSizeIndex(0);
        p.SetFrequencyIndex(0);
        p.SetTriggerBarPos(p.GetRecordDepth() / 4);
        ASSERT_TRUE(m_doc->PrepareRun());
        ASSERT_NE(m_doc->GetRecordLength(), length);
        bool lost = false;
        m_host.onProgress = [&](int code) {
            if (code == kProgressWait1 && m_doc->m_bThreadBusy && !lost) {
                lost = true;
                hwproc::SimSetLostAtPoll(1);
                if (c.stop)
                    m_doc->StopRun();
            }
        };
        std::vector<std::pair<std::string, uint32_t>> boxes;  // text, record length as it showed
        plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) {
            boxes.emplace_back(r.text, m_doc->GetRecordLength());
            return plat::IDOK;
        });
        ASSERT_TRUE(m_doc->StartSingleRun());
        WaitRunEnd();
        ASSERT_TRUE(lost);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].first.find("The USB cable has been disconnected"), std::string::npos);
        EXPECT_EQ(boxes[0].second, length);
        EXPECT_EQ(m_doc->GetRecordLength(), length);
        EXPECT_EQ(m_doc->GetBarPos(CBarList::kTriggerBar), trigger);
        EXPECT_EQ(m_doc->GetBarPos(CBarList::kDataStopBar), length);
        EXPECT_TRUE(m_doc->HasWaveData());
        EXPECT_EQ(*m_doc->GetTransitionList(0), channel0);
        EXPECT_EQ(Count(kProgressProcessing), 0);
        EXPECT_FALSE(m_doc->m_bRunning.load());
        m_host.onProgress = nullptr;
    }
}

TEST_F(EngineTest, TriggerWaitPausesAndDoesNotFloodTheUiThread)
{
    CaptureTimings::triggerCodeRepeatMs = 50;
    hwproc::SimSetFastForward(1); // one poll is 1 ms of unit time: 2048 samples at 100 Hz take 20000 polls
    UseUnit(0, 0);
    ASSERT_TRUE(m_doc->StartRepetitiveRun());
    uint32_t polls = 0;
    // The condition keeps the poll count it last saw, which is compared with the wait codes
    // present at that moment, before the stop adds anything. At 300 polls fewer than 75 codes may
    // have come.
    ASSERT_TRUE(plat::WaitPumping([&] { return (polls = hwproc::SimGetCaptureInfo(0).pollsAnswered) >= 300; },
                                  kRunTimeoutMs));
    int waits = 0;
    WithoutWaitCodes(m_host.Codes(), waits);
    m_doc->StopRun();
    WaitRunEnd();
    EXPECT_LT(waits, static_cast<int>(polls / 4)) << waits << " codes for " << polls << " polls";
    CaptureTimings::triggerCodeRepeatMs = 100;
}

TEST_F(EngineTest, DestroyingTheDocumentStopsAndJoinsItsThread)
{
    UseUnit(0, 0);
    ASSERT_TRUE(m_doc->StartRepetitiveRun());
    ASSERT_TRUE(plat::WaitPumping([this] { return Count(kProgressWait1) > 0; }, kRunTimeoutMs));
    m_doc->RemoveView(m_view.get());
    m_doc.reset(); // must not hang or crash
    // The end message is served by the host after the document is gone, so this wait asks for
    // runEnds and no longer touches m_doc.
    EXPECT_TRUE(plat::WaitPumping([this] { return m_host.runEnds.load() == 1; }, kRunTimeoutMs));
}

TEST_F(EngineTest, ReplayDecodesTheBufferWithoutAcquiring)
{
    UseUnit(1, 11);
    uint8_t* buffer = m_doc->GetSampleBuffer();
    const uint32_t n = m_doc->GetMemoryDepth();
    // Four bytes hold one 32-channel sample; byte 1 carries channels 8 to 15, with 15 in its top
    // bit. The wave is low for samples 0 to 99, so the list starts {0,0,100}.
    for (uint32_t j = 0; j < n; ++j)
        buffer[j * 4 + 1] = (j / 100) & 1 ? 0x80 : 0; // channel 15: 100-sample square wave
    m_doc->SetReplay(true);
    m_doc->SetBarPos(CBarList::kTriggerBar, 321);
    ASSERT_TRUE(m_doc->StartSingleRun());
    WaitRunEnd();
    EXPECT_EQ(Count(kProgressReading), 0);
    EXPECT_FALSE(hwproc::SimGetCaptureInfo(0).armed && hwproc::SimGetCaptureInfo(0).complete);
    const std::vector<uint32_t>& list = m_doc->GetChannelAry(15);
    ASSERT_GT(list.size(), 3u);
    EXPECT_EQ(list[1], 0u);
    EXPECT_EQ(list[2], 100u);
    EXPECT_EQ(m_doc->GetBarPos(CBarList::kTriggerBar), 321.0);
    // The replay is done once: the next run captures from the unit.
    EXPECT_FALSE(m_doc->IsReplay());
    ASSERT_TRUE(m_doc->PrepareRun());
    ASSERT_TRUE(m_doc->StartSingleRun());
    WaitRunEnd();
    EXPECT_GT(Count(kProgressReading), 0);
}

TEST_F(EngineTest, LostLinkOrContrastRefusesTheStart)
{
    m_host.contrastIdle = false;
    EXPECT_FALSE(m_doc->StartSingleRun());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "The waveform can't be changed during contrasting.");
    m_host.contrastIdle = true;

    UseUnit(0, 11);
    m_io->SetLinkLost(true);
    EXPECT_FALSE(m_doc->StartRepetitiveRun());
    EXPECT_EQ(m_host.disconnectedShown, 1);
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(m_host.Codes(), (std::vector<int>{0}));
}

// Auto-save on: a repetitive run on the simulated unit writes one numbered file per pass
// (each holding that pass's samples), and in renewal mode 3 reopens the first file at its end.
class AutoSaveEngineTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_folder = m_dir / "data";
        std::filesystem::create_directories(m_folder);
        CAutoSaveSetting& a = m_doc->GetAutoSave();
        a.enabled = true;
        a.folder = m_folder.string();
        a.intervalMs = 500; // below a second: no pause
        // The main frame's part of code 11: the last saved file becomes the path name.
        m_host.onProgress = [this](int code) {
            if (code != kProgressAutoSaved)
                return;
            m_doc->SetPathName(m_doc->GetAutoSave().lastPath);
            // The samples are copied at this moment, because the next pass fills the same
            // document's buffer; entry i of m_passes belongs to entry i of m_saved.
            const uint8_t* s = m_doc->GetSampleBuffer();
            m_passes.emplace_back(s, s + m_doc->GetAllocatedSize());
            m_saved.push_back(m_doc->GetPathName());
        };
    }
    int ProfileInt(const char* key) { return plat::CProfile::Default()->GetInt(kAutoSaveSection, key, -1); }
    void StopAfter(int passes)
    {
        CParamClass& p = m_doc->GetParam();
        p.m_bRepetitiveStop = 1;
        p.m_nStopByCount = 1;
        p.m_nStopCount = passes;
    }

    std::filesystem::path m_folder;
    std::vector<std::vector<uint8_t>> m_passes;
    std::vector<std::string> m_saved;
};

TEST_F(AutoSaveEngineTest, ThreePassesWriteThreeFilesAndRenewalModeThreeReopensTheFirst)
{
    UseUnit(3, 11);
    StopAfter(3);
    m_doc->GetAutoSave().renewalMode = kRenewOpenFirst;
    ASSERT_TRUE(m_doc->StartRepetitiveRun());
    WaitRunEnd();
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const std::vector<std::string> names = {"LA(1).qvc", "LA(2).qvc", "LA(3).qvc"};
    ASSERT_EQ(m_saved.size(), 3u);
    EXPECT_EQ(Count(kProgressAutoSaved), 3);
    EXPECT_EQ(Count(kProgressAutoSaveEnd), 1);
    EXPECT_EQ(ProfileInt(kAutoSaveContinueKey), 1);
    EXPECT_EQ(ProfileInt(kAutoSaveNumberKey), 3);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(m_saved[i], (m_folder / names[i]).string());
        // A separate document opens each file, so the comparison with the copied samples tests the
        // file and not the running document's memory.
        CVelmoraDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(m_saved[i])) << names[i];
        ASSERT_EQ(reopened.GetAllocatedSize(), m_passes[i].size());
        EXPECT_TRUE(std::equal(m_passes[i].begin(), m_passes[i].end(), reopened.GetSampleBuffer())) << names[i];
    }
    // If the passes were alike, a file holding the wrong pass would go unnoticed.
    EXPECT_NE(m_passes[0], m_passes[1]);
    // Code 12 came after the first file was reopened into the document.
    const std::vector<int> codes = m_host.Codes();
    // base() of the reverse iterator points just behind the last idle code, so the auto-save end
    // code must be the one directly after it.
    EXPECT_EQ(std::find(codes.begin(), codes.end(), kProgressAutoSaveEnd) - codes.begin(),
              std::find(codes.rbegin(), codes.rend(), kProgressIdle).base() - codes.begin());
    EXPECT_EQ(m_doc->GetPathName(), m_saved[0]);
    EXPECT_EQ(m_doc->GetAutoSave().lastPath, m_saved[0]);
    EXPECT_EQ(m_doc->GetAutoSave().passCounter, 3);
    EXPECT_EQ(m_host.contrastLeaves.load(), 1) << "the reopened document leaves the data-contrast list";
}

TEST_F(AutoSaveEngineTest, AFolderThatIsAPlainFileEndsTheRunAtTheFirstPass)
{
    UseUnit(3, 11);
    StopAfter(3);
    // A regular file stands where the folder is expected, so saving fails in the first pass; the
    // run ends although three passes were set, and the profile keys stay unwritten.
    std::ofstream(m_folder / "plain") << "x";
    m_doc->GetAutoSave().folder = (m_folder / "plain").string();
    ASSERT_TRUE(m_doc->StartRepetitiveRun());
    WaitRunEnd();
    EXPECT_EQ(Boxes(), std::vector<std::string>{kSaveFailedText});
    EXPECT_EQ(Count(kProgressReading), 1);
    EXPECT_EQ(Count(kProgressAutoSaved), 0);
    EXPECT_EQ(ProfileInt(kAutoSaveContinueKey), -1);
    EXPECT_EQ(ProfileInt(kAutoSaveNumberKey), -1);
}

TEST_F(AutoSaveEngineTest, StopDuringTheIntervalEndsThePauseWithinOneStep)
{
    // A pause far longer than its step, so a loaded machine's slack cannot blur the two.
    m_doc->GetAutoSave().intervalMs = 10000;
    ASSERT_TRUE(m_doc->StartRepetitiveRun());
    ASSERT_TRUE(plat::WaitPumping([this] { return Count(kProgressAutoSaved) == 1; }, kRunTimeoutMs));
    ASSERT_TRUE(plat::WaitPumping([this] { return m_doc->m_bThreadBusy.load(); }, kRunTimeoutMs));
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(m_doc->StopRun()); // the pause keeps the thread busy: Stop is taken as a request
    WaitRunEnd();
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_LT(took, std::chrono::milliseconds(kAutoSavePauseStepMs + 2000));
    EXPECT_EQ(Count(kProgressAutoSaved), 1);
    // One file was saved, yet the counter is at 2: it has already moved on to the pass after the
    // pause.
    EXPECT_EQ(m_doc->GetAutoSave().passCounter, 2);
}
