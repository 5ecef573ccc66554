// The data contrast: two capture documents compared channel by channel on a
// worker thread. Each compared channel gets a difference list: ascending sample
// positions beginning with 0 that split the record into alternating agreeing
// (even entries) and differing (odd entries) stretches.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "capture_host.h"

namespace velmora {

class CVelmoraDoc;
class CViewItem;

// How a run reports its end: started from the Data Contrast Settings window, by the header
// module's perform request, or again by the header module after a capture.
enum ContrastNotifyMode : int { kNotifyDialog = 1, kNotifyModulePerform = 2, kNotifyModuleRerun = 3 };

// The messages a run's end sends: 0x659 to the settings window, 0x778 to the main frame.
inline constexpr int kContrastDialogEndMessage = 0x659;
inline constexpr int kContrastResultMessage = 0x778;
// "The waveform can't be changed during contrasting."
inline constexpr unsigned kIdsContrastRunning = 65096;

// What the engine asks of the main frame. The worker calls these from its own thread; the
// engine carries OnDialogRunEnd and OnContrastResult to the UI thread and waits for them.
class IContrastHost {
public:
    virtual ~IContrastHost() = default;
    // The main frame's contrast stop request (any thread).
    virtual bool IsContrastStopRequested() const = 0;
    virtual void SetContrastStopRequest(bool on) = 0;
    // 0 a run starts comparing, 1 it is done (any thread).
    virtual void NotifyRunState(int state) {}
    // Message 0x659 (wParam 1) to the settings window (UI thread).
    virtual void OnDialogRunEnd() {}
    // Message 0x778 with wParam 0 or 1 to the main frame (UI thread).
    virtual void OnContrastResult(int wParam) {}
    // Message 0x413 posted to the main frame, and 0x414 to its busy indicator (any thread).
    virtual void PostShowLoading(int show, int modal) {}
    virtual void PostEndLoading() {}
};

// An auto-reset event: Set lets one Wait through.
class CContrastRunEvent {
public:
    explicit CContrastRunEvent(bool signalled) : m_signalled(signalled) {}
    void Set();
    void Wait();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_signalled;
};

class CContrastEngine : public IDocContrast {
public:
    static constexpr int kChannels = 128;
    // Samples the worker compares at most between two looks at the stop request (tests shorten it).
    static inline std::atomic<uint32_t> s_stopPollSamples{65536};

    CContrastEngine();
    ~CContrastEngine() override;
    CContrastEngine(const CContrastEngine&) = delete;
    CContrastEngine& operator=(const CContrastEngine&) = delete;

    void SetHost(IContrastHost* host) { m_host = host; }
    IContrastHost* GetHost() const { return m_host; }

    // ---- set-up (UI thread, before a run) ----
    bool SetBasicDoc(CVelmoraDoc* doc) { m_basic = doc; return true; }
    bool SetContrastDoc(CVelmoraDoc* doc) { m_contrast = doc; return true; }
    CVelmoraDoc* GetBasicDoc() const override { return m_basic; }
    CVelmoraDoc* GetContrastDoc() const override { return m_contrast; }
    void SetStartPosition(double p) { m_start = p; }
    void SetEndPosition(double p) { m_end = p; }
    double GetStartPosition() const { return m_start; }
    double GetEndPosition() const { return m_end; }
    // The combo indexes of the last run started from the settings window.
    void SetBeginBarIndex(int i) { m_beginBar = i; }
    int GetBeginBarIndex() const { return m_beginBar; }
    void SetEndBarIndex(int i) { m_endBar = i; }
    int GetEndBarIndex() const { return m_endBar; }
    // The chosen channel rows (borrowed); a second row of the same data channel is refused.
    void ClearChannels() { m_rows.clear(); }
    bool AddChannel(CViewItem* row);
    int GetChannelCount() const { return static_cast<int>(m_rows.size()); }
    CViewItem* GetChannelAt(int index) const;
    // True when a chosen row carries its contrast mark.
    bool HasMarkedChannel() const;
    void SetChannelFlag(int channel, uint8_t value);
    uint8_t GetChannelFlag(int channel) const override;
    void ClearChannelFlags();

    // ---- run control ----
    // Starts a worker (notify mode 1..3, tolerance in clocks); false when a document is
    // missing, the stop request is set or a worker still runs (with message 65096).
    bool Start(int notifyMode, int tolerance);
    // No worker, or the worker has finished.
    bool IsIdle() const override { return !m_running.load(); }
    bool IsDone() const { return m_done.load(); }
    // Empties the lists and the done byte; false with message 65096 while a worker runs.
    bool ClearResults();
    // A compared document closes: the stop request, a wait that keeps the UI's events flowing
    // until the worker has ended (its completion messages included), then 0x414 to the busy
    // indicator. The main frame's stop request is not touched.
    void Abort() override;
    void TerminateWorker() { Abort(); }
    int GetNotifyMode() const { return m_notifyMode; }
    int GetTolerance() const { return m_tolerance; }
    // The stop request of the host (false without one).
    bool IsStopRequested() const;

    // ---- results (UI thread, after the completion message) ----
    int GetDiffCount(int channel) const override;
    // Entry i; 0 for a negative channel or index, the contrast record length past the last one.
    uint32_t GetDiffPosition(int channel, int index) const;
    // Index i with entry[i] <= pos < entry[i+1] (the last at or past the last entry); -1 when empty.
    int FindDiffIndex(int channel, uint32_t pos) const;
    // Length of the stretch that begins at entry i; agree for an even index.
    uint32_t GetDiffSpan(int channel, int index, bool& agree) const;
    // Samples from pos to the end of the stretch that holds it, with that stretch's index,
    // kind and length.
    uint32_t FindDiffSpanAt(int channel, uint32_t pos, int& index, bool& agree, uint32_t& length) const;
    // A chosen channel row among the first 128 has a non-empty list.
    bool HasResults() const;
    // A channel's list for drawing; null while a worker writes the lists or outside 0..127.
    const std::vector<uint32_t>* GetDifferences(int channel) const;
    // Whether basic level at p meets contrast level at q within n clocks (n + 1 shifts each way).
    bool IsWithinTolerance(int channel, uint32_t p, uint32_t q, int n) const;

    // The comparison of every flagged channel (the worker's steps 3 to 8) on the calling
    // thread; false when the stop request ended it.
    bool CompareChannels();
    // The worker's body; exit code 4.
    static int DataContrastThreadProc(CContrastEngine* engine);

private:
    const std::vector<uint32_t>* ReadableList(int channel) const;
    uint32_t ContrastRecordLength() const;
    bool CompareChannel(int c, int start, int end, int ds, int dp);
    void Complete();
    void JoinFinishedWorker();

    IContrastHost* m_host = nullptr;
    std::atomic<bool> m_done{false};
    std::array<uint8_t, kChannels> m_flags{};
    // The lists belong to the worker from Start until it clears m_writing; readers on the UI
    // thread see none in between.
    std::array<std::vector<uint32_t>, kChannels> m_lists;
    std::vector<CViewItem*> m_rows;
    CVelmoraDoc* m_basic = nullptr;
    CVelmoraDoc* m_contrast = nullptr;
    int m_beginBar = 0;
    int m_endBar = 0;
    double m_start = 0;
    double m_end = 0;
    std::thread m_worker;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_writing{false};
    std::atomic<bool> m_ending{false};  // the engine goes: the worker stops at its next look
    std::atomic<bool> m_abort{false};   // a compared document closes: the same, messages still sent
    CContrastRunEvent m_runEvent{true};
    int m_notifyMode = -1;
    int m_tolerance = -1;
};

}  // namespace velmora
