// The bus packet list without its window: rows built from the buses of a
// capture document (plain buses cut by packet length, protocol buses by the
// module's start and end rules) merged in time order, the walk that lays the
// rows out as wrapped lines of cells, its line table, and the synch with the
// document's waveform views in both directions.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "packet_rows.h"

namespace velmora {

class IWaveViewOps;
class CVelmoraDoc;

// String ids of the packet list.
enum PacketListStringId : unsigned {
    IDS_PACKET_NAME = 61831,       // "Name"
    IDS_PACKET_NUMBER = 61832,     // "Packet #"
    IDS_PACKET_TIMESTAMP = 61833,  // "TimeStamp"
    IDS_PACKET_LENGTH = 61834,     // "Length"
    IDS_PACKET_DATA = 61835,       // "Data"
    IDS_PACKET_GAP = 61838,        // "Signal Filter Disable Bar"
    IDS_PACKET_DESCRIBE = 61839,   // "DESCRIBE"
};
void RegisterPacketListStrings();

// The ten packet-list settings of the document's parameter block.
struct PacketListSettings {
    int radix = 1;         // 1 hex, 2 decimal, 3 binary, 4 ASCII, 5 signed, 6 Gray, 7 complement
    int delimitMode = 1;   // 1 "Idel", 2 "Length" (kept, not used when building)
    int packetLength = 10; // samples per packet of a plain bus
    int textColorMode = 1; // 1 fixed caption colour, 2 inverted cell colour
    uint32_t textColor = 0xFFFFFF;
    uint32_t packetColor = 0x9C4434;
    uint32_t nameColor = 0x9C4434;
    uint32_t timeStampColor = 0x9C4434;
    uint32_t lengthColor = 0xD1BB71;
    uint32_t dataColor = 0x33CC33;
};

// One bus as the packet list reads it, with its module's packet answers.
class IPacketBus {
public:
    virtual ~IPacketBus() = default;
    virtual bool IsValid() const = 0;
    virtual bool IsInPacketList() const = 0;
    virtual bool IsProtocolBus() const = 0;
    virtual int GetRecordCount() const = 0;
    // Index of the record that starts at or before p, -1 for none.
    virtual int FindRecordAtPos(uint32_t p) const = 0;
    virtual uint32_t GetRecordPos(int i) const = 0;
    virtual int64_t GetRecordValue(int i) const = 0;
    virtual uint16_t GetRecordKind(int i) const = 0;
    virtual uint32_t GetRecordSpan(int i) const = 0;
    virtual int GetChannelCount() const = 0;
    virtual std::string GetDisplayName() const = 0;
    // Colour, name and value width of a field kind; false when the module has no such kind.
    virtual bool FindPacketItem(int kind, uint32_t& colour, std::string& name, int& width) const = 0;
    virtual std::string GetRecordText(int i) const = 0;
    // The module's radix code (1-4) for a kind; false when it overrides nothing there.
    virtual bool GetKindRadix(int kind, int& radix) const = 0;
    virtual bool OverridesRadix() const = 0;
    virtual std::string GetModuleName() const = 0;
    // Module answers; the packet list brackets them with LockModule and UnlockModule.
    virtual void LockModule() {}
    virtual void UnlockModule() {}
    virtual bool IsPacketStart(uint16_t kind) = 0;
    virtual bool IsPacketEnd(uint16_t kind) = 0;
    virtual bool IsDescribeShown() = 0;
    virtual bool GetItemDescription(uint16_t kind, std::string& text) = 0;
    virtual bool IsPacketItemShown(uint16_t kind) = 0;
    virtual bool GetPacketItemCaption(uint16_t kind, std::string& text) = 0;
    virtual int IsDataKind(uint16_t kind) = 0;
    virtual uint32_t GetPacketItemColor(uint16_t kind) = 0;
    // The module's toolbar button count, GetListColumnCount(1); 0 for none.
    virtual int GetListColumnCount() { return 0; }
    // Ticks or clears the bus in the packet list ("Setting...").
    virtual void SetInPacketList(bool /*on*/) {}
};

// The capture document as the packet list reads it.
class IPacketListSource {
public:
    virtual ~IPacketListSource() = default;
    virtual bool IsDecoding() const = 0;
    virtual bool IsRunning() const = 0;
    virtual int GetBusCount() const = 0;
    virtual IPacketBus* GetBus(int i) = 0;
    // 0 trigger, 3 Ds, 4 Dp.
    virtual double GetBarPosition(int bar) const = 0;
    virtual bool HasUnknownSamples() const = 0;
    virtual uint32_t GetUnknownSize() const = 0;
    virtual uint32_t GetRecordLength() const = 0;
    virtual double GetSamplePeriod() const = 0;
    // "Use the DsDp" of the Bus Property dialog.
    virtual bool UseDsDp() const = 0;
    // The signal filter's "Show Bar", and the length of the gap record holding a position.
    virtual bool IsFilterBarShown() const = 0;
    virtual bool FindGapLength(uint32_t position, uint32_t& length) const = 0;
    // The last run's trigger-page mode, page count and delay, and the trigger percentage.
    virtual bool IsRunTriggerPageMode() const = 0;
    virtual int GetRunTriggerPage() const = 0;
    virtual int GetRunTriggerDelay() const = 0;
    virtual int GetTriggerPercent() const = 0;
    virtual PacketListSettings GetPacketSettings() const = 0;
    virtual void SetPacketSettings(const PacketListSettings& s) = 0;
    // The document's waveform views (none, or the one of its waveform window).
    virtual std::vector<IWaveViewOps*> GetWaveViews() const = 0;

    // ---- what the settings, export and plug-in buttons of the list ask
    // Library path of a decoder module by its internal name; false when the manager has none.
    virtual bool FindModuleLibrary(const std::string& /*internalName*/, std::string& /*path*/) const { return false; }
    // Decodes every bus again (no loading indicator).
    virtual void RebuildBuses() {}
    // The document's update of all its views with a hint.
    virtual void UpdateViews(int /*hint*/) {}
    // Sampling frequency of the capture settings, Hz.
    virtual double GetSamplingFrequency() const
    {
        const double p = GetSamplePeriod();
        return p > 0 ? 1.0 / p : 0.0;
    }
    // A silenced warning: the text goes to the status bar.
    virtual void ShowWarningText(const std::string& /*text*/) {}
    // The capture holds decoded data; the capture's own sample count and compression flag.
    virtual bool HasWaveData() const { return true; }
    virtual uint32_t GetSampleCount() const { return GetRecordLength(); }
    virtual bool IsCompressionOn() const { return false; }
    // The main frame's modal busy indicator of an export that started, up until it ends.
    virtual void ShowBusyIndicator() {}
    // The document behind the list, handed to an export (null for none).
    virtual CVelmoraDoc* GetVelmoraDoc() const { return nullptr; }
};

// What the layout walk reports for each cell it places.
struct PacketCellPlace {
    enum Kind { Fixed, Field, Length };
    Kind kind = Field;
    int line = 0;   // display line, 0-based over all rows
    int x = 0;
    int width = 0;
    const CPacketField* field = nullptr;
    int fieldIndex = -1;   // for Field cells
    int runPlace = 0;      // 1-based place in its data run (0 outside a run)
};
// A data run's shared caption, closed on a line from left to right with the closing cell's field.
struct PacketRunCaption {
    int line = 0;
    int left = 0;
    int right = 0;
    const CPacketField* field = nullptr;
};

class CPacketListModel {
public:
    // Geometry of the window's list.
    static constexpr int kFirstCellX = 4;
    static constexpr int kContinuationX = 50;
    static constexpr int kCellGap = 3;
    static constexpr int kRightMargin = 20;
    static constexpr int kLineHeight = 35;
    static constexpr int kLineStep = 38;
    static constexpr int kListTop = 28;

    CPacketListModel();
    ~CPacketListModel();
    CPacketListModel(const CPacketListModel&) = delete;
    CPacketListModel& operator=(const CPacketListModel&) = delete;

    bool SetDocument(IPacketListSource* doc);
    IPacketListSource* GetDocument() const { return m_doc; }

    // ---- rows
    // Rebuilds every row; nothing changes while the document decodes. True.
    bool BuildPackets();
    bool LoadSettings();
    bool SaveSettings();
    // The document goes: the shown list is emptied (the rows stay owned until the next rebuild).
    void ClearPackets();
    const CPacketRowList& ShownRows() const { return m_shown; }
    const CPacketRowList& AllRows() const { return m_all; }
    // The shown rows become the rows of the rebuild that match (all of them without a filter).
    void ApplyPacketFilter(const std::function<bool(const CPacketRow&)>& matches);
    // Packet numbers from 1 over the shown rows.
    void RenumberPackets();
    int GetRowCount() const { return m_shown.GetCount(); }

    std::string FormatValue(int radix, int64_t value, int width) const;
    std::string FormatPosition(double x) const;
    std::string FormatTimeStamp(double x) const;
    // The time-stamp position of a record position (what FormatTimeStamp writes).
    double TimeStampPosition(double x) const;
    void SetCellWidth(CPacketField& f) const;
    void SetDataCellWidth(CPacketField& f) const;
    int DataCellWidth(const CPacketField& f) const;
    int CellWidth(const CPacketField& f) const;
    int CaptionWidth(const CPacketField& f) const;

    PacketListSettings& Settings() { return m_settings; }
    const PacketListSettings& Settings() const { return m_settings; }
    int m_nPositionMode = 2;     // 1 time, 2 sample index, 3 frequency display (as 1)
    bool m_bShowPacket = true;
    bool m_bShowName = true;
    bool m_bShowTimeStamp = true;
    int m_nAvgCharWidth = 5;
    int m_nCharHeight = 10;
    bool m_bForcedRadix = false;
    bool m_bModuleRadixSeen = false;

    // ---- layout
    void SetClientSize(int width, int height);
    int GetClientWidth() const { return m_nClientWidth; }
    int GetClientHeight() const { return m_nClientHeight; }
    int GetVisibleLines() const { return m_nClientHeight / kLineStep; }
    int CountLines();
    void BuildLineTable();
    // Counts the lines and builds the table.
    void Relayout();
    int GetTotalLines() const { return m_nTotalLines; }
    const std::vector<std::pair<int, int>>& LineTable() const { return m_lineTable; }
    int GetFirstPacketPosition() const { return m_nFirstPacketPos; }
    int GetLastPacketPosition() const { return m_nLastPacketPos; }
    // The row of a line and where the line starts in it (-1 row start, -2 length cell only, else
    // the field opening the line); false past the lines.
    bool FindLineStart(int line, int& row, int& where) const;
    // Lays out one row whose first line is firstLine; reports cells and closed run captions.
    void WalkRow(int row, int firstLine, const std::function<void(const PacketCellPlace&)>& cell,
                 const std::function<void(const PacketRunCaption&)>& caption = {});
    // The first line of a row (from the last count).
    int RowFirstLine(int row) const;

    // ---- scrolling and synch
    int m_nFirstVisible = 0;
    bool m_bSyncOn = false;
    bool m_bListTop = true;
    bool m_bWaveMiddle = true;
    int GetSyncMode() const;
    bool IsSyncOn() const { return m_bSyncOn; }
    int GetMiddleLine(int line) const;
    void ClampFirstVisible();
    // The waveform follows the list: its views go to the first position of the top or middle line.
    void WaveFollowList();
    void SyncWaveToPosition(int p);
    // The list follows the waveform; true when the first visible line changed.
    bool SyncToPosition(double p);
    void ShowPosition(double p);

private:
    bool PacketizePlainBus(IPacketBus& bus);
    bool PacketizeProtocolBus(IPacketBus& bus);
    bool AddPlainPacketRow(IPacketBus& bus, int a, int b, int number, int64_t length);
    bool AddProtocolPacketRow(IPacketBus& bus, int a, int b, int number, int64_t length);
    void FinishFixedCells(CPacketRow& row, IPacketBus& bus, bool gap, const std::string& packetText,
                          const std::string& timeText);
    void InsertRow(CPacketRow* row);
    void MergeBusRows();
    int FindLine(double p, bool showRule) const;
    double ShiftForWaveLeft(double p) const;

    IPacketListSource* m_doc = nullptr;
    PacketListSettings m_settings;
    int m_nRangeStart = 0;
    int m_nRangeEnd = 0;
    int m_nPacketCounter = 0;
    bool m_bMerge = false;
    CPacketRowList m_shown;
    CPacketRowList m_all;
    CPacketRowList m_filter;
    std::vector<CPacketRow*> m_busRows;  // rows of the bus being packetised, in its order
    std::string m_busName;               // its display name

    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    int m_nTotalLines = 0;
    std::vector<int> m_rowFirstLine;
    std::vector<std::pair<int, int>> m_lineTable;
    int m_nFirstPacketPos = -1;
    int m_nLastPacketPos = -1;
};

}  // namespace velmora
