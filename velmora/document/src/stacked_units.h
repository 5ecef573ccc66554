// The stacked-unit record: up to four analyzer units working as one
// instrument, either one after another in time or side by side.
#pragma once
#include <cstdint>
#include <string>

// One unit of a stack (120 bytes in the project file's stacked-unit image).
struct CStackedUnitRecord {
    static constexpr int kTextSize = 50;

    uint8_t m_bUsed = 0;
    char m_szName[kTextSize] = {};
    char m_szSerial[kTextSize] = {};
    int32_t m_nReserved = 0;
    int32_t m_nModelId = 0;
    int32_t m_nDeviceIndex = 0;
    int32_t m_nByteOffset = 0;

    // Copies the model name (at most 49 characters and the terminator).
    void SetName(const char* text);
    // Copies the serial text (at most 49 characters and the terminator).
    void SetSerial(const char* text);
    // The model name.
    const char* GetName() const { return m_szName; }
    // The serial text.
    const char* GetSerial() const { return m_szSerial; }
    // Back to the cleared record (not used, empty texts, zeros).
    void Clear();
};

class CStackedUnits {
public:
    static constexpr int kUnits = 4;
    static constexpr int kChannelsPerUnit = 32;

    CStackedUnits();
    virtual ~CStackedUnits() = default;
    CStackedUnits(const CStackedUnits&) = default;
    CStackedUnits& operator=(const CStackedUnits&) = default;

    // True when stacking is on and the units record side by side.
    bool IsChannelStack() const;
    // 1 memory stack, 2 channel stack (only while enabled), else 0.
    int GetStackMode() const;
    // 32 channels for each used unit.
    int GetTotalChannels() const;
    // Gives each used unit, in unit order, its memory block offset.
    bool AssignByteOffsets(int32_t bytesPerUnit);
    // False when a connected unit has fewer units found than stacked.
    bool AreUnitsPresent(int ioState, int foundUnitCount) const;
    // Number (1..4) of the n-th used unit, which holds channel group n; 0 for none.
    int GetUnitOfGroup(int n) const;
    // "M1".."M4" for the unit that holds a data channel; empty from 128 on.
    std::string GetUnitLabel(int dataChannel) const;
    // Fill the record of unit 1..4 from a found unit.
    bool SetUnit1(bool used, const char* name, const char* serial, int32_t reserved, int32_t modelId, int32_t deviceIndex);
    bool SetUnit2(bool used, const char* name, const char* serial, int32_t reserved, int32_t modelId, int32_t deviceIndex);
    bool SetUnit3(bool used, const char* name, const char* serial, int32_t reserved, int32_t modelId, int32_t deviceIndex);
    bool SetUnit4(bool used, const char* name, const char* serial, int32_t reserved, int32_t modelId, int32_t deviceIndex);

    uint8_t m_bEnabled = 0;
    int32_t m_nMode = 1;          // 1 "Memory Stack", 2 "Channel Stack"
    int32_t m_nUnitCount = 2;
    int32_t m_nChannelTotal = 64;
    int32_t m_nWorkingUnit = 0;
    int32_t m_nSyncChannel = 0;
    int32_t m_nSyncCondition = 0;
    int32_t m_nSamplesPerUnit = 2048;
    int32_t m_nBytesPerUnit = 8192;
    CStackedUnitRecord m_Units[kUnits];

private:
    bool SetUnit(int index, bool used, const char* name, const char* serial, int32_t reserved, int32_t modelId,
                 int32_t deviceIndex);
};
