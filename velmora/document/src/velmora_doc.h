// A capture document: sample memory, transition lists, parameters and the
// state shared with the capture thread, on top of the row tree.
#pragma once
#include "auto_save_setting.h"
#include "bar_list.h"
#include "doc_bus.h"
#include "doc_display_events.h"
#include "doc_export.h"
#include "dso_module_host.h"
#include "dso_scope_hooks.h"
#include "param_class.h"
#include "print_settings.h"
#include "protocol_trigger_record.h"
#include "project_file.h"
#include "project_file_state.h"
#include "velmora_base_doc.h"
#include "io_control.h"
#include "platform/command_router.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace trigmod {
class CTriggerModule;
}

namespace velmora {

struct SplitPiece;

// The block handed to the capture thread.
struct CaptureRunBlock {
    static constexpr int32_t kEventCount = 2;
    std::atomic<uint8_t> m_nRunMode{0};      // 0 single (also ends a repetitive run), 1 repetitive
    int32_t m_nEventCount = kEventCount;
    std::shared_ptr<CDisplayEvents> m_pEvents; // created when a run starts, null before
    class CVelmoraDoc* m_pDoc = nullptr;
    std::thread m_thread;                      // the capture thread; joined by the next start or the destructor
    std::atomic<bool> m_bExited{true};         // set by the thread as its very last act
};

// One inserted-gap record of the signal filter.
struct CInsertRecord {
    uint32_t start = 0;
    uint32_t clocks = 0;
    uint32_t length = 0;
};

// Positions of the fixed bars of a new record.
struct DefaultBarPositions {
    double t, a, b, ds, dp;
};

class CVelmoraDoc : public CVelmoraBaseDoc {
public:
    static constexpr int kDataChannels = 128;
    static constexpr int kBytesPerSample = 4;
    static constexpr int kDefaultIndexMode = 2;
    static constexpr int kDefaultRowHeight = 26;   // profile default of "ItemHeight"
    static constexpr int kLimitedRowHeight = 18;   // when the model limits the row height
    static constexpr int kRowHeightOption = 4;     // model limit that bounds the row height

    CVelmoraDoc();
    ~CVelmoraDoc() override;

    // Initialises the document for a new capture.
    bool InitDocument() override;

    // (Re)allocates the sample buffer for the sample count, with the half-depth rule.
    bool AllocSampleBuffer();
    // Frees the sample buffer.
    bool FreeSampleBuffer();
    // True when (family, RAM size index) is a top RAM size whose records are kept at half depth.
    static bool IsHalfDepthPair(int family, int ramSizeIndex);
    // Buffer bytes for n samples and c channels: (n / 8) x max(c, 32).
    static uint32_t SampleBufferSize(uint32_t samples, int channels);
    // Reads the channel-major sample block of the oldest project versions.
    bool ReadOldSampleBlock(plat::CArchive& ar);
    // Reads buffer-size bytes of raw samples into a new buffer.
    bool ReadRawSampleBlock(plat::CArchive& ar);
    // Writes buffer-size bytes of raw samples.
    bool WriteRawSampleBlock(plat::CArchive& ar) const;

    // Sets or resets the display event of key (0 waveform, 1 listing).
    void SetViewEvent(int key, bool set);
    // Redraws every view after new data (runs on the capture thread; views marshal their painting).
    bool RefreshAllViews();
    // Deletes every row and marks the main frame for a refresh.
    bool DeleteAllViewItems();
    // Lets the bus-module manager scan the decoder plug-ins; true.
    bool ScanBusModules();

    // Sets a unit channel's trigger condition (one edge condition at a time); false outside the channels.
    bool SetChannelTriggerCondition(int channel, int condition);
    // The trigger condition of a unit channel, -1 outside the channels or without a row.
    int GetChannelTriggerCondition(int channel) const;
    // Sets the signal-filter condition of channels without a row to don't care.
    void ClearUnusedFilterConditions();

    // ---- set-up runner (doc_setup_runner.cpp) ----
    // Command 32798 "Sampling Setup ...".
    bool OnSamplingSetup();
    // Command 32934 "Signal Filter Setup...": after OK the filter button panes are redrawn.
    bool OnSignalFilter();
    // Gives every row of a unit channel the colour; false for a negative channel.
    bool SetChannelColor(int channel, uint32_t color);

    // The fixed bars of a record of that length (T, A, B, Ds, Dp).
    static DefaultBarPositions GetDefaultBarPositions(uint32_t recordLength);
    // 1 / sampling frequency (0 for a frequency of 0).
    double ComputeSamplePeriod() const;


    // ---- capture engine (capture_engine.cpp) ----
    // Starts a single run (one pass) on the capture thread; false when nothing was started.
    bool StartSingleRun();
    // Starts a repetitive run on the capture thread; false when nothing was started.
    bool StartRepetitiveRun();
    // Ends the run at once when the thread is idle (true), else leaves a stop request (false).
    bool StopRun();
    // Sends the channel trigger states and the record to every active unit; false when the unit is lost.
    bool SetupUnit();
    // Arms, waits for the trigger and reads the unit memory into the buffer; true with a capture.
    bool AcquireFromUnit(CaptureRunBlock& block);
    // Fills the buffer with the demonstration counter on channels 0..7; true.
    bool FillDemoPattern(CaptureRunBlock& block);
    // 5 when the channel is the marked channel (it alone triggers, either edge), else 0.
    static int GetMarkTriggerState(int channel, int markChannel) { return channel == markChannel ? 5 : 0; }
    // Puts bar T, record length and frequency back to the previous pass's values.
    void RestorePreviousRecord();
    // The trigger-wait progress code after poll n that did not give 0, from the code before.
    static int NextTriggerWaitCode(int n, int code);
    // Whether the repetitive-stop limit of the parameter block is reached.
    static bool RepetitiveLimitReached(const CParamClass& params, int passes, uint64_t elapsedMs);
    // The thread's whole run: passes until an end condition; 1 after a normal end.
    int RunCapturePasses();
    // True while a capture thread exists and has not finished.
    bool IsCaptureThreadAlive() const { return !m_run.m_bExited.load(); }
    // Waits (pumping UI events) until the capture thread has ended, then joins it.
    void JoinCaptureThread();
    // Sends a progress code to the main frame and waits until it is handled.
    void SendProgress(int code);
    // The unit-access layer of the capture host, null without one.
    CIoControl* GetIoControl() const;
    // True when a unit is connected (the unit-access state is 1).
    bool IsUnitConnected() const;

    // ---- sample decoding (sample_decode.cpp) ----
    // Plain 4-byte samples, data channels 0..31.
    bool DecodeSamples(CaptureRunBlock& block);
    // Plain samples of stacked units side by side, one block per used unit.
    bool DecodeSamplesChannelStack(CaptureRunBlock& block);
    // Compression type 2: 2-byte samples, data channels 0..15.
    bool DecodeSamplesCompressed16(CaptureRunBlock& block);
    // Compression type 1: 3 channel bytes and a repeat count in byte 3 of the next sample.
    bool DecodeSamplesCompressed24(CaptureRunBlock& block);
    // Compression type 1 of stacked units side by side.
    bool DecodeSamplesCompressed24ChannelStack(CaptureRunBlock& block);
    // Plain samples with signal-filter gap markers.
    bool DecodeSamplesFiltered(CaptureRunBlock& block);
    // Decodes with the variant the parameter block selects.
    bool DecodeByMode(CaptureRunBlock& block);
    // Sets the new levels of data channels 8k..8k+7 from a byte at a position.
    bool SplitSampleByte(uint32_t position, int k, uint8_t value);
    // Appends a transition for each of n channels from f whose new level differs from its last.
    bool AppendTransitions(int n, int first);
    // True when sample i is an insert marker; gives the gap length and the closing marker's index.
    bool FindInsertMarker(uint32_t i, uint32_t& length, uint32_t& closing) const;
    // True when sample m is an insert marker; gives the 32-bit value of sample m+1.
    bool ReadInsertLength(uint32_t m, uint32_t& value) const;
    // Splits the plain blocks of the used units after the first; false when a stop ended it.
    bool SplitStackedBlocks(uint32_t start);
    // Splits the compression type 1 blocks of the used units after the first; positions from start;
    // false when a stop ended it.
    bool SplitStackedBlocksCompressed(uint32_t start);
    // Number of stacked units in use (at least 1).
    int GetUsedUnitCount() const;
    // The waveform view, null when none is open.
    CDocView* GetWaveView() const;

    // ---- pulse-width trigger module (doc_trigger_module.cpp) ----
    // Command 33080: configures the module through its own dialog and sends its settings.
    void OnPulseWidthTriggerModule();
    // After a project load: sends the stored settings again; false when the module is off
    // or the send failed.
    bool SendTriggerModuleSettings();
    // After a decode: moves bar T onto the module's real trigger point; false when nothing moved.
    bool CorrectTriggerBarForModule();
    // Channel of the module's TC out row (0 without it) and of its TC in row (1 without it).
    int GetTriggerModuleInChannel() const;
    int GetTriggerModuleOutChannel() const;
    // Kind the module reported at the last check (-1 before any).
    int GetTriggerModuleKind() const { return m_nTriggerModuleKind; }

    // ---- channel and bus queries (result_query.cpp) ----
    // The transition list of channel c (0..127).
    std::vector<uint32_t>& GetChannelAry(int c) { return m_transitions[static_cast<size_t>(c)]; }
    // Number of entries of channel c; 0 for a channel outside 0..127.
    int GetChannelAryCount(int c) const;
    // Empties channel c's list; false outside 0..127.
    bool ClearChannelAry(int c);
    // Empties all 128 lists.
    void ClearAllChannelAry();
    // Index of the last entry at or before pos (see the search rules).
    int ChannelBinarySearch(int c, uint32_t pos, int lo, int hi, int last) const;
    // Index of the span that holds pos; -1 for an empty list.
    int GetChannelAryIndexByPos(int c, uint32_t pos) const;
    // Entry i of channel c; the record length past the last entry.
    uint32_t GetChannelPosByAryIndex(int c, int i) const;
    // First sample of the span that holds pos.
    uint32_t GetChannelPosByPos(int c, uint32_t pos) const;
    // Level (1 or 0) at pos; false for an empty list.
    bool GetChannelLevelAt(int c, uint32_t pos, int& level) const;
    // Width of span i and its level.
    uint32_t GetChannelPulseWidth(int c, int i, int& level) const;
    // Samples from pos to the next transition, with the span index, level and width there.
    uint32_t GetChannelEdgeInfo(int c, uint32_t pos, int& span, int& level, uint32_t& width) const;
    // Bit n (mod 32) of a value.
    static int GetBit(uint32_t value, int n) { return static_cast<int>((value >> (n & 31)) & 1u); }
    // Filters channels 0..31 with the parameter block's noise width; false when it is below 1.
    bool ApplyNoiseFilter();
    // Filters one channel's list with width w.
    void FilterChannelNoise(int c, uint32_t w);
    // First index after i whose span is longer than w; n when none.
    int FindNextLongSpan(int c, int i, uint32_t w) const;
    // Byte pos of the raw sample buffer; 0 outside it.
    uint8_t GetRawSampleByte(int64_t pos) const;
    // Appends a gap record; false when clocks or length is 0.
    bool AddInsert(uint32_t start, uint32_t clocks, uint32_t length);
    int GetInsertCount() const { return static_cast<int>(m_inserts.size()); }
    // Start and length of gap record i; false when there is none.
    bool GetInsertRange(int i, uint32_t& start, uint32_t& length) const;
    // Start and clocks of gap record i; false when there is none.
    bool GetInsertInfo(int i, uint32_t& start, uint32_t& clocks) const;
    // Index of the first gap record whose [start, start + length] holds pos; false when none.
    bool FindInsertAt(uint32_t pos, int& index) const;
    // Deletes all gap records.
    void FreeInsertList() { m_inserts.clear(); }
    // Bus forwards; a missing bus gives 0 or false.
    int GetBusAryCount(int32_t bus) const;
    uint32_t GetBusPerPos(int32_t bus, uint32_t pos) const;
    uint64_t GetBusPerData(int32_t bus, uint32_t pos) const;
    uint16_t GetBusPerFlag(int32_t bus, uint32_t pos) const;
    int GetBusAryByPos(int32_t bus, uint32_t pos) const;
    uint32_t GetBusPosByAry(int32_t bus, int i) const;
    uint32_t GetBusClrByAry(int32_t bus, int i) const;
    bool GetBusValueText(int32_t bus, int i, std::string& text) const;
    // Index, value and kind of the record of a bus at pos; samples to the next record (0 without the bus).
    uint32_t ReadBusAryAtPos(int32_t bus, uint32_t pos, int& index, int64_t& value, int16_t& kind) const;
    // Value and kind of record i of a bus; its span length (0 for a negative i or without the bus).
    uint32_t ReadBusAry(int32_t bus, int i, int64_t& value, int16_t& kind) const;
    // Colour, name and width of a bus's field kind; true when the bus exists.
    bool GetBusPacketInfo(int32_t bus, int kind, uint32_t& colour, std::string& name, int& width) const;
    // Row ids of the built-in buses (0 when absent) and the options that go with them.
    int32_t GetIicBusId() const { return m_project.m_nIicBusId; }
    int32_t GetUartRxBusId() const { return m_project.m_nUartRxBusId; }
    int32_t GetUartTxBusId() const { return m_project.m_nUartTxBusId; }
    int32_t GetSpiMosiBusId() const { return m_project.m_nSpiMosiBusId; }
    int32_t GetSpiMisoBusId() const { return m_project.m_nSpiMisoBusId; }
    int32_t GetIicOptionA() const { return m_project.m_nIicOptionA; }
    int32_t GetIicOptionB() const { return m_project.m_nIicOptionB; }
    int32_t GetUartRxOption() const { return m_project.m_nUartRxOption; }
    int32_t GetUartTxOption() const { return m_project.m_nUartTxOption; }

    // ---- listing (doc_listing.cpp) ----
    // The listing's value format (1..7).
    bool SetListFormat(int format) { m_nListFormat = format; return true; }
    int GetListFormat() const { return m_nListFormat; }
    // True (once) when the sample buffer was renewed since the listing last centred itself.
    bool TakeListRecentre() { return m_bBufferRenewed.exchange(false); }
    bool IsAnalyticRange() const { return m_bAnalyticRange; }

    // ---- bar shortcuts and trigger marks (doc_trigger_marks.cpp) ----
    // Bar shortcut commands: "A".."Z" are 61654 + the letter's place, other names 61681 + their place
    // in the application's bar-shortcut name list, up to 61727.
    static constexpr uint32_t kLetterBarCommandBase = 61654;
    static constexpr uint32_t kFirstNamedBarCommand = 61681;
    static constexpr uint32_t kLastBarCommand = 61727;
    static constexpr int kMaxTriggerPages = 128;  // automatic bars of one marking
    static constexpr uint32_t kTriggerPageBarColor = 0x0000FF;
    // Registers the shortcut command of a bar name through the document host and gives its id;
    // 0 (and a message) when the name list has no id left for it.
    uint32_t RegisterBarShortcut(const std::string& name);
    // Registers the bar's shortcut and appends the bar; true.
    bool AddBarShortcut(std::unique_ptr<CBarItem> bar);
    // Bar key and visited mark of the bar GetBar gives (past the end: bar 0); 0 for a negative
    // index or no bars.
    int GetBarKey(int index) const;
    int IsBarVisited(int index) const;
    // False for a negative index or no bar; else sets the mark of that bar.
    bool SetBarVisited(int index, int mark);
    // Position of the first bar of that name (case ignored); -1.0 when none.
    double GetBarPositionByName(const std::string& name) const;
    // Command 33153 "Trigger Mark ": switches the trigger-mark flag.
    void OnTriggerMark() { m_bTriggerMark = !m_bTriggerMark; }
    bool IsTriggerMarkOn() const { return m_bTriggerMark; }
    // After a decoding that is not a replay: the automatic bars of the last capture go, new ones
    // mark the further places where the trigger condition holds; false when none were added.
    bool MarkTriggerPages();
    // Deletes every automatic bar; true.
    bool RemoveAutoBars();
    // Appends the next automatic bar "T<n>" at a position; true.
    bool AddTriggerPageBar(double position);
    // The marking the rows' trigger conditions (or the protocol trigger record) ask for.
    bool AddTriggerMarks();
    // Marks for an edge condition (3 rising, 4 falling, 5 either) on a channel.
    bool AddEdgeTriggerMarks(int condition, int channel);
    // Marks for level conditions only: the first sample of each later matching run.
    bool AddLevelTriggerMarks();
    // Places of the level-trigger list whose terms are all different.
    static constexpr size_t kDistinctLevelTerms = 32;
    // The first samples of the matching runs in [t, length) but the one at t (at most 128), for
    // a list of at most 32 places, and for any list.
    std::vector<uint32_t> MatchingRunStarts(uint32_t t, uint32_t length, int64_t want) const;
    std::vector<uint32_t> MatchingRunStartsByPattern(uint32_t t, uint32_t length, int64_t want) const;
    // Marks the hits of the protocol trigger record from the trigger count on.
    bool AddProtocolTriggerMarks();
    // Rebuilds the level-trigger channel list and gives the pattern a matching sample has; true.
    bool BuildLevelPattern(int64_t& pattern);
    // The pattern of the level-trigger channels' levels at a sample.
    int64_t GetLevelPatternAt(uint32_t position) const;
    // The term of place i of the level-trigger channel list.
    static int64_t LevelTerm(size_t i) { return static_cast<int32_t>(uint32_t{1} << (i % 32)); }
    // With a unit: moves bar T onto the N-th hit of the protocol trigger record; false without one.
    bool FindTriggerMarkPacket();
    // The unit channel the protocol trigger's bus starts on; false when the protocol trigger is
    // not in use (a record whose bus is gone or no longer a protocol bus with a module is switched off).
    bool GetTriggerMarkChannel(int& channel);
    // The protocol trigger record, as the raw block of the project file holds it.
    CProtocolTriggerRecord GetProtocolTrigger() const;
    void SetProtocolTrigger(const CProtocolTriggerRecord& record);
    // Level-trigger channels of the last BuildLevelPattern, in row order.
    const std::vector<int32_t>& GetLevelTriggerChannels() const { return m_levelTriggerChannels; }
    int GetTriggerPageCounter() const { return m_nTriggerPageCounter; }

    // ---- changed-dot list (changed_dots.cpp) ----
    bool SetListDataMode(int mode) { m_nListDataMode = mode; return true; }
    int GetListDataMode() const { return m_nListDataMode; }
    // Rebuilds the list of change positions for the listing's compressed modes; false without rows.
    bool BuildChangedDots();
    // Inserts a position into the ascending list unless present; true.
    bool AddChangedDot(uint32_t position);
    int GetChangedDotCount() const { return static_cast<int>(m_changedDots.size()); }
    // Entry i; 0 outside the list.
    uint32_t GetChangedDot(int i) const;

    // ---- row edits that keep the bus list in step (doc_row_edits.cpp) ----
    // The base edit, then RebuildBuses(false).
    std::unique_ptr<CViewItem> RemoveViewItem(int index) override;
    bool InsertViewItem(int index, std::unique_ptr<CViewItem> row) override;
    // The base edits without a bus rebuild.
    std::unique_ptr<CViewItemList> DetachViewItemGroup(int index) override;
    bool InsertViewItemGroup(int index, CViewItemList rows) override;
    int AddChannelToGroup(int groupIndex, std::unique_ptr<CViewItem>& row, bool dryRun) override;
    std::unique_ptr<CViewItem> RemoveViewItemNoUpdate(int index);
    bool InsertViewItemNoUpdate(int index, std::unique_ptr<CViewItem> row);
    // Points every bus at its group row in the list (null once it left) and clears
    // the SPI record's references to rows that are no longer in the list.
    void RebindRowPointers();
    // After an edit: the row pointers above, and the document marked changed when the edit changed rows.
    void AfterRowEdit(bool changed);

    // ---- buses (doc_bus.cpp) ----
    int GetBusCount() const;
    // Bus i, null outside the list.
    IDocBus* GetBusAt(int i) const;
    // The first bus with the id, null when none.
    IDocBus* GetBusById(int32_t id) const;
    bool HasBusWithId(int32_t id) const { return GetBusById(id) != nullptr; }
    // Deletes every bus; true.
    bool DeleteAllBuses();
    // Deletes every bus whose id no row carries; true.
    bool RemoveOrphanBuses();
    // Deletes all buses and makes one per group row; false when a bus cannot be made.
    bool CreateBusesFromRows();
    // Brings the bus list in line with the rows, keeping buses that still have a row.
    bool SyncBusesWithRows();
    // Refills every bus's channels from the rows, drops empty buses, decodes with wave data.
    bool RebuildBuses(bool showIndicator);
    // Inserts a bus at the place of its group row among the group rows; false always.
    bool InsertBusInRowOrder(const CViewItem* groupRow, std::unique_ptr<IDocBus> bus);
    // Rebuilds the row list from the Channels Setup page's result.
    bool ApplyChannelSetup(const CChannelSetupPage* page);
    // The steps after the Channels Setup dialog's OK: the captured data dropped unless it
    // is kept, the rows rebuilt, the SPI record's row references cleared, colours, views.
    bool AcceptChannelSetup(const CChannelSetupPage& page, bool reserveWaveform);

    // ---- run preparation and trigger readback (run_prep.cpp) ----
    // Takes the new depth and rate, sizes the buffer and places the trigger bar.
    bool PrepareRun();
    // Clears the unit's trigger and filter states of channels beyond the channel count.
    bool ClearUnusedChannelStates();
    // True when a unit is open and no channel below the channel count has a trigger state.
    bool HasNoChannelTrigger() const;
    // Unknown prefix from the snapshot after a normal read; true.
    bool UpdateUnknownPrefix();
    // Trigger bar and unknown prefix of a stopped run with a trigger address; true.
    bool SetStoppedTriggerPosition();
    // Unknown prefix of a stopped run without a trigger; true.
    bool SetStoppedNoTrigger();
    // Samples at the record start that hold no valid data, from the snapshot.
    int32_t ComputeUnknownSize() const;
    void SetHasUnknowSamples(bool on) { m_bHasUnknownSamples = on; }
    void SetUnknowSize(int32_t n) { m_nUnknownSize = n; }
    // Shows the unit-lost message and sends progress code 0.
    void ReportUnitLost();
    // Channel count of the document for a sampling type; true.
    bool SetChannelCountForMode(int samplingType);
    bool IsTriggered() const { return m_bTriggered; }
    void SetTriggered(bool on) { m_bTriggered = on; }
    CUnitStatusSnapshot& GetUnitSnapshot() { return m_snapshot; }

    // ---- user bars, zoom, set-up and colour dialogs (doc_user_bars.cpp) ----
    static constexpr uint64_t kNewDocumentMemory = 0xB00000; // free memory a new document needs
    static constexpr int kSamplingSetup = 1;                 // DoSetupDialog kind; any other is Channels Setup
    // Refuses a new document when the known free memory is below 11 MiB, then the base steps.
    bool OnNewDocument() override;
    // Runs the Add Bar dialog until it gives a name (or Cancel) and appends the bar; false on Cancel.
    bool AddUserBar();
    // Deletes a bar and its shortcut command; false for an index outside the list.
    bool DeleteBar(int index);
    // Halves or doubles the zoom scale (refused past its limits) and tells the contrast partner.
    bool ZoomIn();
    bool ZoomOut();
    // Runs Sampling Setup (kind 1) or Channels Setup: the program's set-up dialog where one
    // is installed, else the document's dialog hooks; false when neither can run it.
    bool DoSetupDialog(int kind);
    // Sampling Setup through the installed set-up dialogs and the steps after its OK; true on OK.
    bool RunSamplingSetupDialog();
    // Colours the selected row through the colour dialog; false on Cancel or without a selected row.
    bool ChooseRowColor();
    // Time per pixel of the waveform (sample period x zoom scale), set by the waveform view.
    void SetSamplePeriod(double timePerPixel) { m_dTimePerPixel = timePerPixel; }
    double GetSamplePeriod() const { return m_dTimePerPixel; }

    // ---- the document's commands and close prompt (doc_commands.cpp) ----
    // Gives the target the document's command handlers and enable rules.
    void RegisterCommands(plat::CCommandTarget& target);
    // The enable and check rule of a document command; a rule that leaves the state alone sets nothing.
    void UpdateCommandUI(plat::CCmdUI& ui) const;
    // True while a search dialog (waveform Find, Find Pulse Width, listing Find) is open.
    bool IsSearchDialogOpen() const;
    bool IsRunning() const { return m_bRunning.load(); }
    // Cleared while a capture reads the unit memory, set again when the read succeeds.
    bool IsMemoryReadComplete() const { return m_bReadDone.load(); }
    void OnChannelsSetup() { DoSetupDialog(2); }
    void OnCustomize();
    void OnDeleteBar();
    bool RunDeleteBarDialog();
    void OnSelectAnalyticRange();
    void OnColorSetting();
    void OnNoiseFilter();
    // "Auto Save": makes sure the record's folder exists (defaults when it cannot), then inverts the switch.
    void OnAutoSave();
    // Asks before a modified document closes; false keeps it open (Cancel, or a Save that did not happen).
    bool SaveModified(const SaveDialogRunner& runDialog);
    // The save of the close prompt's Yes: the Save command for a read-only or never-saved file, else
    // the save step at the path; false when nothing was saved.
    bool SaveBeforeClose(const SaveDialogRunner& runDialog);

    // ---- stacking and display modes (doc_display_modes.cpp) ----
    // Enable and check rules of the stacking and display-mode commands.
    void UpdateDisplayModeUI(plat::CCmdUI& ui) const;
    // Gives the target those commands.
    void RegisterDisplayModeCommands(plat::CCommandTarget& target);
    // "Multi-stacked Logic Analyzer Settings ...": the dialog, then the rows rebuilt for the new stack.
    bool OnStackSettings();
    // The raw sample width a model family and compression give (current: families that keep it).
    static int RawSampleWidthFor(int family, bool compression, int compressionType, int current);
    // Channel stack: every channel row triggers on the synchronous condition at the synchronous
    // channel and nowhere else; false unless stacking is on in mode 2.
    bool ApplyDsoStackedTrigger();
    // Samples and bytes per unit from the RAM size, and the units' byte offsets.
    bool SetStackedUnitSizes();
    // Hands the stacked-unit record to the unit-access layer; false without one.
    bool CopyStackedUnitsToUnitAccess();
    // "DSO-stacked Settings...": the dialog's channels and only-DSO choice taken over.
    bool OnDsoStackedSettings();
    // Scope channel i (0..3) shown or hidden.
    bool ToggleDsoChannel(int i);
    // Shows only the scope channels, or the logic rows again.
    bool OnOnlyDsoToggle();
    // True when a scope channel is visible; otherwise only-DSO goes off and every row is shown.
    bool CheckDsoChannelsShown();
    // "Bus Width Filter...": width and switch stored, buses rebuilt.
    bool OnBusWidthFilter();
    // "Image Encode ...": the selected protocol bus's module shows its own view.
    bool OnImageEncode();
    void OnLogicMode();
    void OnFrequencyMode();
    // Single (0) or mixed (1) analog display of the selected bus in the first waveform view.
    bool ToggleAnalogDisplay(int style);
    // The bus row the analog commands act on: the selected bus row, or the bus of a selected member.
    const CViewItem* GetAnalogBusRow() const;
    // The selected bus row may be drawn as an analog trace (the analog rule, no window checks).
    bool IsAnalogBusUsable() const;
    // Inverts channel c's display: a leading transition at 0 put in front / taken away again
    // (nothing for an empty list or a channel outside 0..127).
    bool InsertLeadingTransition(int c);
    bool RemoveLeadingTransition(int c);
    // The display radix a bus gives a field code; false when no bus has the id or it gives none.
    bool GetBusCodeCategory(int32_t busId, uint16_t code, int& category) const;
    // Two or more shown rows, bus rows without a bus not counted.
    bool HasTwoShownChannels() const;
    // True without rows or when no row is shown.
    bool AreAllViewItemsHidden() const;
    // Makes a shown row the top row (true); a hidden one leaves it (false); a missing one gives -1.
    bool SetCurrentRow(int index);
    // Selects a shown row (true); a hidden one leaves the selection (false); a missing one gives -1.
    bool SelectRow(int index);
    // The raw sample width (channels per raw sample) of the capture.
    void SetSampleChannelWidth(int width) { m_nActiveChannelCount = width; }
    // The oscilloscope channels shown with the capture.
    CDsoModuleHost GetDsoHost() { return CDsoModuleHost(m_project.m_dso); }
    const CDsoHostState& GetDsoState() const { return m_project.m_dso; }
    CDsoHostState& GetDsoState() { return m_project.m_dso; }
    // The oscilloscope host the capture engine arms and reads (null: the capture host's hooks).
    void SetDsoScope(IDsoScopeHooks* scope) { m_pDsoScope = scope; }
    IDsoScopeHooks* GetDsoScope() const { return m_pDsoScope; }
    // The master instrument of a stacked capture (DsoMaster).
    int GetDsoMaster() const { return m_nDsoMaster; }
    void SetDsoMaster(int master) { m_nDsoMaster = master; }

    // ---- copy for a data contrast and closing (doc_copy.cpp) ----
    // Keeps the present capture in a second window: saved to a temporary copy file, opened, deleted.
    bool OpenCopyInNewWindow();
    // Saves the document into its project folder (the auto-save folder, made when missing) under
    // the copy's file name; the document then takes its title as its full path, which enters the
    // recent-file list. False, with the save's message, when the folder or the file cannot be
    // written. The saved file's path goes to `savedPath` when given.
    bool SaveInProjectFolder(std::string* savedPath = nullptr);
    // The copy's file name for a title ("/None_" + title without extension and trailing digits
    // + the copy number); empty without a main frame.
    static std::string BuildCopyFileName(const std::string& title);
    // The contrast engine's result flag of a channel; 0 without one, differences or a channel.
    uint8_t GetContrastChannelFlag(int channel) const;
    // Stops a running export of the document and a running data contrast it takes part in,
    // before the document goes.
    void OnCloseDocument();

    // ---- colours and display settings (doc_colors.cpp) ----
    // The item height, raised to even in mode 1.
    int GetItemHeight(int mode) const;
    void SetItemHeight(int height) { m_nRowHeight = height; }
    void SetFontSize(int size) { m_nFontSize = size; }
    void SetUseFontSize(bool on) { m_bUseFontSize = on ? 1 : 0; }
    bool UseFontSize() const { return m_bUseFontSize != 0; }
    void SetValueFormat(int format) { m_nValueFormat = format; }
    int GetValueFormat() const { return m_nValueFormat; }
    void SetListValueFormat(int format) { m_nListValueFormat = format; }
    int GetListValueFormat() const { return m_nListValueFormat; }
    void SetMultiRowSelection(bool on) { m_bMultiRowSelection = on ? 1 : 0; }
    bool IsMultiRowSelection() const { return m_bMultiRowSelection != 0; }
    void SetPrinting(bool on) { m_bPrinting = on; }
    bool IsPrinting() const { return m_bPrinting.load(); }
    // The print dialog's remembered range, pages, copies and printer settings.
    CPrintSettings& GetPrintSettings() { return m_printSettings; }
    const CPrintSettings& GetPrintSettings() const { return m_printSettings; }
    // Set by Esc in the loading indicator: the running export stops at its next check.
    std::atomic<bool> m_bExportCancel{false};
    // The export that reads this document (doc_export.cpp): its hold, and what closing, going
    // or capturing does first: stops it as Esc does and waits until its worker has let go.
    CExportState& GetExportState() { return *m_exportState; }
    bool IsExportRunning() const { return m_exportState->IsRunning(); }
    void StopExport();
    void SetWaveHeight(int height) { m_nWaveHeight = height; }
    int GetWaveHeight() const { return m_nWaveHeight; }
    // Changes c so that it stays readable on ref (see the dominant-component rule); true.
    static bool MakeContrastColor(uint32_t ref, uint32_t& c);
    // The dominant component of a colour: 1 red, 2 green, 3 blue (ties to green, then blue).
    static int DominantComponent(uint32_t color);
    void AdjustRowColors();
    void AdjustWaveColors();
    void AdjustListColors();
    // The three adjusts (rows, waveform, listing) when "CustomColor"/"autoclr" is non-zero.
    void AutoAdjustColors();
    void RefreshZoomDisplay();
    void RefreshDelayDisplay();
    void UpdateStatusBar();
    // The index mode of the profile (2 sample offsets, else times).
    static int ReadIndexMode();

    // ---- trigger property (doc_trigger_property.cpp) ----
    void OnTriggerProperty();
    // Runs the sheet on a page and applies the changed pages; false without main frame or dialogs.
    bool RunTriggerPropertySheet(int startPage);
    // Stores a port's voltage and preset and, when its channels exist, its threshold code.
    bool SetPortThreshold(int port, double volts, int preset);
    bool SetTriggerPercentAndPos(int percent);
    int PercentToTriggerPos(int percent);
    // The limit, lowered to the model's own delay limit when that is smaller.
    static int GetModelDelayLimit(int limit);
    // Every row of the bus gets trigger condition 0 on its channel; true.
    bool ClearBusTriggerConditions(int32_t busId);

    // ---- bars (the bar list guards itself: capture thread and views share it) ----
    // Bar position (see CBarList::GetBarPosition).
    double GetBarPos(int bar) const;
    // Moves a bar (see CBarList::SetBarPosition).
    void SetBarPos(int bar, double position);
    // Holds the bar guard while the caller reads or edits several bars.
    std::unique_lock<std::recursive_mutex> LockBars() const { return m_bars.Lock(); }

    // ---- project file (doc_project_*.cpp) ----
    // The whole project file, both directions (always version 31100 when storing).
    void Serialize(plat::CArchive& ar);
    // The version-31100 document block, both directions.
    void SerializeData31100(plat::CArchive& ar);
    // The zlib sample block: DWORD length, then the compressed sample memory.
    void WriteSampleBlock(plat::CArchive& ar) const;
    // Reads the zlib sample block into a new buffer of the stated size; a stream that does not fit fails.
    void ReadSampleBlock(plat::CArchive& ar);
    // Rebuilds the bar command-id list from the bars before a save.
    void StoreBarKeys();
    // Gives the bars their loaded command ids and registers their shortcuts.
    void RestoreBarKeys();
    // Re-reads the row height, font size and use-font-size settings from the profile.
    void ReadDisplaySettings();
    // Refuses a loaded file whose sample count, sampling frequency or trigger bar cannot be used.
    void CheckLoadedNumbers() const;
    // The steps after any load: double-mode note, row ids, buses, replay mark, settings changed.
    void AfterLoad();
    // After a load: binds every bus to its row through the program's host; stops at the first without one.
    bool BindLoadedBuses();
    // Opens a project file after the version and model checks; false when it was refused or is damaged.
    bool OnOpenDocument(const std::string& path);
    // Saves through a temporary file renamed over the old one; false (old file kept) on failure.
    bool OnSaveDocument(const std::string& path);
    // The Save command: a document with a path is saved at once, else through the dialog.
    bool OnFileSave(const SaveDialogRunner& runDialog);
    // The Save As command: always through the dialog.
    bool OnFileSaveAs(const SaveDialogRunner& runDialog);
    // The path a save by the save dialog gave the document, entered in the recent-file list.
    void TakeSavedPath(const std::string& path);
    // True once after a load whose capture waits for its replay decode; the caller then starts
    // the Single Run, after the document's windows exist.
    bool TakePendingReplay();
    const std::string& GetPathName() const { return m_strPathName; }

    // ---- auto-save of captures to folder/prefix(n).qvc ----
    CAutoSaveSetting& GetAutoSave() { return m_autoSave; }
    const CAutoSaveSetting& GetAutoSave() const { return m_autoSave; }
    // At a run's start: a vanished last-numbered file restarts the numbering ("auto" 0, "autonum" 1).
    bool CheckAutoSaveNumbering();
    // After a pass (capture thread): writes the next numbered file; false ends the run
    // (too little disk space, or the save failed).
    bool AutoSaveCapture();
    // The nearest existing file of the path name's series: direction 1 previous, 2 next.
    bool FindAutoSavedNeighbour(int direction, std::string& path) const;
    static bool FindPreviousAutoSaved(std::string& path, const std::string& folder, const std::string& prefix,
                                      int number);
    static bool FindNextAutoSaved(std::string& path, const std::string& folder, const std::string& prefix,
                                  int number);
    // folder / prefix(number)...; false without a folder or brackets.
    static bool SplitAutoSavePath(const std::string& path, std::string& folder, std::string& prefix, int& number);
    // The larger of the count and the highest number of the folder's prefix(n).qvc files.
    static int GetHighestAutoSaveNumber(const std::string& folder, const std::string& prefix);
    // The file opens for reading.
    static bool FileExists(const std::string& path);
    void SetPathName(const std::string& path) { m_strPathName = path; }
    CProjectFileState& GetProjectState() { return m_project; }
    const CProjectFileState& GetProjectState() const { return m_project; }
    CProjectFileState m_project;
    IDsoScopeHooks* m_pDsoScope = nullptr;
    int m_nDsoMaster = kDsoMasterAnalyzer;
    std::string m_strPathName;

    // ---- accessors ----
    uint32_t GetMemoryDepth() const { return m_nSampleCount; }
    void SetMemoryDepth(uint32_t n) { m_nSampleCount = n; }
    uint32_t GetRecordLength() const { return m_nRecordLength; }
    void SetRecordLength(uint32_t n) { m_nRecordLength = n; }
    // Active channel count of this capture.
    int32_t GetActiveChannelCount() const { return m_nActiveChannelCount; }
    void SetActiveChannelCount(int32_t n) { m_nActiveChannelCount = n; }
    double GetSamplingFrequency() const { return m_dSamplingFrequency; }
    // 1 / sampling frequency of the record (GetSamplePeriod is the time per pixel).
    double GetSamplingPeriod() const { return m_dSamplePeriod; }
    bool IsReplay() const { return m_bReplay; }
    void SetReplay(bool on) { m_bReplay = on; }
    bool HasWaveData() const { return m_bHasWaveData; }
    void SetHasData(bool on) { m_bHasWaveData = on; }
    void SetSettingsChanged(bool on) { m_bSettingsChanged = on; }
    bool IsSettingsChanged() const { return m_bSettingsChanged; }
    int32_t GetUnknowSize() const { return m_nUnknownSize; }
    bool HasUnknowSamples() const { return m_bHasUnknownSamples; }
    bool IsContrastShown() const { return m_bDifferencesShown; }
    bool SetContrastShown(bool on) { m_bDifferencesShown = on; return true; }
    // Byte 3 (channels 24..31) of the sample at a byte offset; 0 outside the buffer.
    uint8_t GetRawPortDByte(uint32_t offset) const;
    uint8_t* GetSampleBuffer() { return m_pSampleBuffer.get(); }
    const uint8_t* GetSampleBuffer() const { return m_pSampleBuffer.get(); }
    // Bytes the sample buffer is said to hold (as stated by a loaded file).
    uint32_t GetBufferSize() const { return m_nBufferSize; }
    void SetBufferSize(uint32_t n) { m_nBufferSize = n; }
    // Bytes actually allocated; every access stays inside these.
    uint32_t GetAllocatedSize() const { return m_nAllocatedSize; }
    CParamClass& GetParam() { return m_param; }
    const CParamClass& GetParam() const { return m_param; }
    CaptureRunBlock& GetRunBlock() { return m_run; }
    CBarList& GetBars() { return m_bars; }
    const CBarList& GetBars() const { return m_bars; }
    int32_t GetRowHeight() const { return m_nRowHeight; }
    int32_t GetFontSize() const { return m_nFontSize; }
    bool IsUseFontSize() const { return m_bUseFontSize != 0; }
    // The transition list of a data channel, null outside 0..127.
    std::vector<uint32_t>* GetTransitionList(int dataChannel)
    {
        return dataChannel >= 0 && dataChannel < kDataChannels ? &m_transitions[static_cast<size_t>(dataChannel)] : nullptr;
    }
    int32_t GetDocModeWord() const { return m_nDocModeWord; }

    // Delay before each waveform view is refreshed after new data (tests shorten it).
    static std::atomic<int> s_waveRefreshDelayMs;
    // Samples a worker splits at a time during the sample decoding.
    static std::atomic<uint32_t> s_decodePieceSamples;

    // Fields shared with the capture thread and the decoding.
    double m_dSamplingFrequency = 0;
    double m_dSamplePeriod = 0;
    uint32_t m_nSampleCount = 0;
    uint32_t m_nRecordLength = 0;
    int32_t m_nActiveChannelCount = 0;
    int32_t m_nValueFormat = 1;
    int32_t m_nPacketOption = 1;
    int32_t m_nDocModeWord = 0;
    CaptureRunBlock m_run;
    std::atomic<bool> m_bHasWaveData{false};
    std::vector<int32_t> m_barShortcutIds;
    std::vector<int32_t> m_levelTriggerChannels;
    std::vector<uint32_t> m_changedDots;
    int32_t m_nListDataMode = 0;
    int32_t m_nListFormat = 1;
    std::atomic<bool> m_bSettingsChanged{false};
    int32_t m_nUnknownSize = 0;
    bool m_bHasUnknownSamples = false;
    int32_t m_nRowHeight = kLimitedRowHeight;
    int32_t m_nFontSize = 12;
    uint8_t m_bUseFontSize = 0;
    uint8_t m_bMultiRowSelection = 0;
    int32_t m_nListValueFormat = 1;
    int32_t m_nWaveHeight = 0;
    std::atomic<bool> m_bPrinting{false};
    CPrintSettings m_printSettings;
    std::shared_ptr<CExportState> m_exportState = std::make_shared<CExportState>();
    int32_t m_nPrevTriggerPos = 0;
    uint32_t m_nPrevRecordLength = 0;
    double m_dPrevSamplingFrequency = 0;
    // Bars A and B before the run's preparation moved them with T (a stopped run puts them back).
    std::array<double, 2> m_prevMeasureBars{};
    bool m_bMeasureBarsMoved = false;
    bool m_bPrevHasUnknownSamples = false;
    int32_t m_nPrevUnknownSize = 0;
    std::atomic<bool> m_bTriggered{true};
    std::atomic<bool> m_bReplay{false};
    std::array<std::vector<uint32_t>, kDataChannels> m_transitions;
    std::array<uint8_t, kDataChannels> m_lastLevel;
    std::array<uint32_t, kDataChannels> m_lastPosition{};
    std::array<uint8_t, kDataChannels> m_newLevel{};
    std::array<uint32_t, kDataChannels> m_newPosition{};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bThreadBusy{false};
    std::atomic<bool> m_bDecoding{false};
    std::atomic<bool> m_bStopRequest{false};
    std::atomic<bool> m_bStopAfterRead{false};
    std::array<std::atomic<bool>, 3> m_bFindOpen{};
    // Set by every Single and Repetitive Run; the search windows take it and start again from their bars.
    std::atomic<bool> m_bSearchRestart{false};
    std::atomic<bool> m_bBufferRenewed{false};
    bool m_bAnalyticRange = false;
    std::atomic<bool> m_bDataReady{true};
    bool m_bDifferencesShown = false;
    std::atomic<bool> m_bViewsBusy{false};
    std::atomic<bool> m_bReadDone{true};
    std::atomic<bool> m_bTriggerMark{false};
    int32_t m_nTriggerPageCounter = 0;       // automatic bars of the current marking
    mutable std::mutex m_protocolTriggerMutex; // the trigger page and the capture thread share the record
    std::array<uint8_t, kDataChannels> m_invert{};
    std::atomic<bool> m_bRunStarted{false};
    int32_t m_nTriggerModuleKind = -1;
    std::atomic<bool> m_bAskBeforeReplace{true};
    CAutoSaveSetting m_autoSave;
    std::atomic<bool> m_bClosing{false};      // the destructor runs: every wait of the thread ends
    CUnitStatusSnapshot m_snapshot;
    std::vector<CInsertRecord> m_inserts;     // written by the decoding; read after data ready

private:
    // The module's connection check again after each OK of the "cannot be detected" box;
    // false when the user cancelled.
    bool RetryModuleConnection(trigmod::CTriggerModule& module, int& kind);
    // Hands the parameter block's module settings to the module (the rows too when offerRows).
    void FillTriggerModule(trigmod::CTriggerModule& module, int kind, bool offerRows);
    // What the module needs after a successful send: 100 MHz internal clock, CMOS thresholds.
    void ApplyTriggerModuleRequirements();
    // Channel of the row with the given id; fallback when no row has it.
    int TriggerModuleChannelOfRow(int rowId, int fallback) const;
    // Decoding steps shared by the variants.
    bool BeginDecode(CaptureRunBlock& block, uint32_t& start);
    bool FinishDecode(CaptureRunBlock& block);
    uint32_t StoredSamples(uint32_t bytesPerSample) const;
    bool DecodeCompressed24Block(uint32_t block, uint32_t start, uint32_t t, bool setBars, uint32_t& end);
    bool IsInsertFlagAt(uint32_t i) const;
    // The samples in [from, to) that hold the insert flag, in order; false when the document closed during the search.
    bool FindInsertFlags(uint32_t from, uint32_t to, std::vector<uint32_t>& flags) const;
    // Splits the runs on the worker threads, sends the step reports and joins the runs to the
    // transition lists; false when the document closed during the pass or the lists do not fit in memory.
    bool RunSplitPass(std::vector<SplitPiece>& pieces, uint32_t reports);
    // True when the document closes while the decoding runs. A Stop is no reason to give a
    // decoding up: the capture it splits has been read whole, and it is what the window shows next.
    bool ClosingDuringDecode() const;
    // Leaves the lists as a new decoding starts them, without wave data; false.
    bool AbandonDecode();
    // Adds a channel row's data channel to a bus (with the bus trigger-value rule).
    static void AddMemberToBus(IDocBus& bus, const CViewItem& row, bool triggerRule);
    std::unique_ptr<IDocBus> MakeBus(const CViewItem& groupRow);
    void DecodeAllBuses();

    // The bus list: row edits on the UI thread and the decoding on the capture thread both walk it.
    mutable std::recursive_mutex m_busMutex;
    std::vector<std::unique_ptr<IDocBus>> m_buses;

    // A new sample block of size bytes; zeroed, or (for a reader that writes every byte of it)
    // left as the system gives it.
    bool AllocateBlock(uint32_t size, bool zeroed = true);
    void SyncPartnerAfterZoom();
    std::atomic<double> m_dTimePerPixel{0.0};

    CBarList m_bars;
    CParamClass m_param;
    std::unique_ptr<uint8_t[]> m_pSampleBuffer;
    uint32_t m_nBufferSize = 0;
    uint32_t m_nAllocatedSize = 0;
};

} // namespace velmora
