// The unit-access layer: the only way from the program to the logic-analyzer
// units. It owns the records the unit library works on, keeps the lists of
// attached units, writes and sends the settings, and runs, polls and reads
// one unit or up to four stacked units.
#pragma once
#include "device_identity.h"
#include "hw_library.h"
#include "hw_record.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velmora {

// Interval constants; tests may shorten them.
struct IoTimings {
    int applySettleMs = 1;    // pause after a successful parameter send
    int probeTimeoutMs = 500; // longest wait of the probe capture
    int probePollMs = 1;      // pause between the probe's busy polls
};

// Serial text of a unit without one (demonstration and default rows).
inline constexpr const char* kNoSerialText = "000000-0000";
// A serial entering the found or selectable list keeps its last characters.
inline constexpr size_t kSerialKeep = 11;
inline constexpr int kProbeSamples = 2048;

// One attached unit (or a model row for demonstration).
struct CUnitEntry {
    std::string name;
    std::string serial;
    uint16_t modelId = 0;
    int32_t deviceIndex = 0;
};

// Status of one unit at the end of a capture.
struct CUnitStatusSnapshot {
    uint8_t triggered = 0;
    uint32_t triggerAddress = 0;
    uint32_t nowAddress = 0;
    uint32_t triggerStopAddress = 0;
    int32_t triggerPosition = 0;
};

// What the all-unit loops need of the stacked-unit record: which units take
// part, how they are combined, their devices and buffer offsets.
struct CIoStackPlan {
    struct Unit {
        bool used = false;
        int32_t deviceIndex = 0;
        int32_t byteOffset = 0;
    };
    bool enabled = false;
    int32_t mode = 1; // 1 memory stack, 2 channel stack
    int32_t syncChannel = 0;
    int32_t syncCondition = 0;
    int32_t bytesPerUnit = 8192;
    std::array<Unit, 4> units{};
};

class CIoControl {
public:
    explicit CIoControl(const HwLibrary& library = DefaultHwLibrary(), const IoTimings& timings = IoTimings());
    virtual ~CIoControl();
    CIoControl(const CIoControl&) = delete;
    CIoControl& operator=(const CIoControl&) = delete;

    // --- parameter setters (hardware record) ---
    // RAM size code, one less when it is the top code of the model family.
    int SetRamSize(int code);
    // Sampling rate value and unit (0 Hz, 1 kHz, 2 MHz).
    int SetSampleRate(int value, int unit);
    // Clock source: 1 internal, 2 external rising, 3 external falling.
    int SetClockSource(int kind);
    // Trigger condition of a channel in row codes (1 high, 2 low, 3 rising, 4 falling, 5 either).
    int SetChannelTriggerState(int channel, int condition);
    // Trigger position in samples.
    int SetTriggerPosition(int samples);
    // Threshold level of a port.
    int SetTriggerLevel(int port, int level);
    // Trigger count.
    int SetTriggerCount(int n);
    // Trigger (delay) page count.
    int SetTriggerPage(int n);
    // Trigger-position mode (1: taken from the trigger bar).
    bool SetTriggerPositionMode(int flag);
    // Compression on or off.
    bool SetCompression(int flag);
    // Compression type (1 or 2).
    bool SetCompressionType(int type);
    // Signal filter on or off.
    bool SetSignalFilter(int flag);
    // Filter delay on or off.
    bool SetFilterDelay(int flag);
    // Filter insert flag.
    bool SetFilterInsert(int flag);
    // Filter-delay edge: 0 rising, 1 falling, 2 high, 3 low.
    bool SetFilterDelayEdge(int edge);
    // Filter-delay time, stored one less for the edge kinds.
    bool SetFilterDelayTime(int time);
    // Filter insert value of a port.
    bool SetFilterInsertValue(int port, int value);
    // Signal-filter condition of a channel (0 don't care, 1 high, 2 low).
    bool SetChannelFilterState(int channel, int condition);
    // The position that a compression-2 send halves.
    bool SetTriggerSamplePosition(int samples);

    // --- status getters ---
    // 0 without a unit, 1 internal, 2 external rising, 3 external falling.
    int GetClockSource() const;
    // Stored trigger code of a channel; -1 without a unit.
    int GetChannelTriggerState(int channel) const;
    // Trigger position; -1 without a unit.
    int GetTriggerPosition() const;
    // Trigger address; -1 without a unit.
    int32_t GetTriggerAddress() const;
    // Trigger stop address.
    uint32_t GetTriggerStopAddress() const;
    // Current write address.
    uint32_t GetTriggerNowAddress() const;
    // A unit is open and the trigger condition was met.
    bool IsTriggered() const;
    // A unit is open, a trigger position is set and no trigger came yet.
    bool IsWaitingForTrigger() const;
    // A unit is open and compression is on.
    bool IsCompressionOn() const;
    // Compression type; 0 without a unit.
    int GetCompressionType() const;
    // No unit, or the internal clock is used.
    bool IsInternalClockOrNoUnit() const;
    // The unit's sample memory image (owned by the library; null until a unit is open).
    const uint8_t* GetRamImage() const;
    // The position that a compression-2 send halves.
    int GetTriggerSamplePosition() const { return m_triggerSamplePosition; }
    // The hardware record (read by the stacked-unit code and tests).
    const Analyzer_HardWare_Data_Struct& GetHardwareRecord() const { return *m_hw; }

    // --- identity and state ---
    int GetState() const { return m_state.load(); }
    void SetState(int state) { m_state.store(state); }
    uint16_t GetModelId() const { return m_modelId; }
    // Stores the model id here and in the identity; true.
    bool SetModelId(uint16_t id);
    int GetDeviceIndex() const { return m_deviceIndex; }
    void SetDeviceIndex(int index) { m_deviceIndex = static_cast<uint16_t>(index); }
    bool IsLinkLost() const { return m_linkLost.load(); }
    void SetLinkLost(bool flag) { m_linkLost.store(flag); }
    const CDeviceIdentity& GetIdentity() const { return m_identity; }
    // Stacking as the all-unit loops use it.
    void SetStackPlan(const CIoStackPlan& plan);
    CIoStackPlan GetStackPlan() const;
    // Selects the unit that the following single-unit operations address.
    void SelectWorkDevice(int deviceIndex);

    // --- single-unit operations (the unit selected last) ---
    // Sends the record: 0 done, -1 failed or no unit.
    int ApplyParameters();
    // Library result of the reset; -1 without a unit.
    int ResetUnit();
    // Library result of arming a capture; -1 without a unit.
    int StartWork();
    // Library result of the stop; -1 without a unit.
    int StopWork();
    // 0 ready, 1 busy, -1 error or no unit.
    int CheckUnitBusy();
    // Library result of the memory read; -1 without a unit.
    int ReadRam();

    // --- all-unit operations ---
    // Presets and sends the record to every unit: 0 done, -1 when a unit failed or no unit is open.
    int ApplyParametersToAllUnits();
    // Resets every unit; 0.
    int ResetAllUnits();
    // Arms every unit, last to first: 0 done, -1 when a unit failed or no unit is open.
    int StartAllUnits();
    // Stops every unit and clears its snapshot; 0.
    int StopAllUnits();
    // Reads every unit's memory into the buffer of bufferBytes bytes: 0 done, -1 on a failed
    // or partial read (the buffer then holds no capture).
    int ReadAllUnits(uint8_t* buffer, size_t bufferBytes);
    // -1 error or no unit, 0 a unit still runs, 1 every unit is done.
    int GetUnitStatus();
    // Copies the earliest triggered stacked unit's snapshot, else unit 1's.
    void GetTriggeredUnitSnapshot(uint32_t bound, CUnitStatusSnapshot& out) const;
    // First unit (1-4) whose triggered snapshot has the smallest write address below bound; 0 for none.
    int FindEarliestTriggeredUnit(uint32_t bound) const;
    // Snapshot of unit 1-4.
    CUnitStatusSnapshot GetSnapshot(int unit) const;

    // --- probe for the live modes ---
    // A short capture of the selected unit; reports nothing.
    void ProbeCapture();
    // Shortest period in samples per channel (Frequency mode) from the RAM image.
    void EstimateChannelActivity();
    // 0, 1 or 2 (changing) per channel (Logic mode) from the RAM image.
    void EstimateChannelLevels();
    // Result of the last estimate for channel 0-31; 0 outside.
    int32_t GetChannelActivity(int channel) const;
    // The estimators over an image of at least 2048 samples.
    static void EstimateActivityOf(const uint8_t* image, int32_t out[32]);
    static void EstimateLevelsOf(const uint8_t* image, int32_t out[32]);

    // --- unit lists, search and opening ---
    // Searches the attached units; true when a unit of a known model was found.
    bool SearchUnits();
    // Default list := the model-table rows; state -1; true.
    bool FillDefaultUnits();
    // Selectable list := the found units that no other program holds; true.
    bool ListConnectableUnits();
    // Default list := the found units with the placeholder serial; true.
    bool ListDefaultUnits();
    // Stores and returns 0 (no selectable unit), 1 (one) or 2 (several).
    int UpdateUnitCountClass();
    int GetUnitCountClass() const { return m_unitCountClass; }
    bool IsDemonstration() const { return m_demonstration != 0; }
    int GetFoundUnitCount() const { return static_cast<int>(m_found.size()); }
    int GetSelectableUnitCount() const { return static_cast<int>(m_selectable.size()); }
    int GetDefaultUnitCount() const { return static_cast<int>(m_default.size()); }
    // Copies of an entry's fields; false outside the list.
    bool GetFoundUnit(int index, std::string& name, std::string& serial, uint16_t& modelId, int& deviceIndex) const;
    bool GetSelectableUnit(int index, std::string& name, std::string& serial, uint16_t& modelId, int& deviceIndex) const;
    bool GetDefaultUnit(int index, std::string& name, std::string& serial, uint16_t& modelId, int& deviceIndex) const;
    // Name and model id of the only entry; false unless the list holds exactly one.
    bool GetFirstSelectableUnit(std::string& name, uint16_t& modelId) const;
    bool GetFirstDefaultUnit(std::string& name, uint16_t& modelId) const;
    // The entry with that device index (default list in demonstration, else found list).
    bool FindUnitByDeviceIndex(int deviceIndex, std::string& name, std::string& serial, uint16_t& modelId) const;
    // An entry of the found or default list has the model id.
    bool IsModelFound(uint16_t modelId) const;
    bool IsDefaultModel(uint16_t modelId) const;
    // The model-table name of the id; false for an unknown model.
    static bool LookUpModelName(std::string& name, uint16_t modelId);
    // Another program holds the named lock.
    static bool IsMutexPresent(const std::string& name);
    // Drops the selectable entries of other models; true.
    bool PruneSelectableToModel(uint16_t modelId);
    // Serial text of the selected unit for the window title and About box.
    std::string GetSerialText(uint16_t modelId) const;
    // Opens the selected unit; false only when a record is missing.
    bool OpenUnit();
    // Lets the user choose through the connection dialog, then opens the unit; true.
    bool SelectAndOpenUnit();
    // Opens the only attached unit of the model, or lets the user choose; true.
    bool OpenUnitOfModel();
    // Start without a unit: the model's default row; true.
    bool SelectDefaultUnitOfModel();
    // The connection dialog shown by SelectAndOpenUnit and OpenUnitOfModel.
    void SetConnectDialog(std::function<void(CIoControl&)> show) { m_showConnectDialog = std::move(show); }

private:
    using EntryList = std::vector<std::unique_ptr<CUnitEntry>>;
    using Lock = std::unique_lock<std::mutex>;

    bool HasUnit() const { return m_state.load() == 1; }
    void SelectLocked(int deviceIndex);
    void SelectCurrentLocked();
    int ApplyLocked();
    void ClearStatusWords();
    void TakeStatusSnapshotLocked(int unit);
    void ApplyChannelStackPreset();
    void ApplyMemoryStackPreset();
    // Device indices the all-unit loops visit (unit number 1-4 and device), in unit order.
    std::vector<std::pair<int, int>> ActiveUnits() const;
    static bool GetEntry(const EntryList& list, int index, std::string& name, std::string& serial,
                         uint16_t& modelId, int& deviceIndex);
    static bool FirstEntry(const EntryList& list, std::string& name, uint16_t& modelId);

    HwLibrary m_lib;
    IoTimings m_timings;
    std::atomic<int> m_state{-1};
    // One unit call at a time: the search, opening, sends, runs, polls and reads
    // take it; a working-unit selection and the call that follows are one step under it.
    mutable std::mutex m_lock;
    std::unique_ptr<Analyzer_HardWare_Data_Struct> m_hw;
    std::unique_ptr<Analyzer_HardWare_Function> m_fn;
    int32_t m_triggerSamplePosition = 131072;
    std::atomic<bool> m_linkLost{false};
    uint16_t m_modelId = kInitialModelId;
    uint16_t m_deviceIndex = 0;
    // Snapshots and the stack plan are guarded by m_lock.
    std::array<CUnitStatusSnapshot, 4> m_snapshots{};
    CIoStackPlan m_stack;
    CDeviceIdentity m_identity;
    // The lists and the count class live on the user-interface thread.
    EntryList m_found;
    EntryList m_selectable;
    EntryList m_default;
    int m_unitCountClass = 0;
    uint8_t m_demonstration = 0;
    std::array<int32_t, 32> m_activity{};
    int m_workDevice = -1;    // device the single-unit operations address; -1 none chosen
    int m_libraryDevice = -1; // device the library addresses now
    std::function<void(CIoControl&)> m_showConnectDialog;
};

} // namespace velmora
