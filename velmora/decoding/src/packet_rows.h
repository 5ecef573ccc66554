// The packet list's content: a cell (caption over text), a packet row of four
// fixed cells and its record cells, and an ordered list of rows.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// One cell of a packet row.
class CPacketField {
public:
    static constexpr int kTextLimit = 127;
    virtual ~CPacketField() = default;

    const char* GetTitle() const { return m_title.c_str(); }
    // Keeps at most 127 characters; true.
    bool SetTitle(const std::string& text);
    const char* GetText() const { return m_text.c_str(); }
    bool SetText(const std::string& text);
    int GetPosition() const { return m_nPosition; }
    bool SetPosition(int p) { m_nPosition = p; return true; }
    uint16_t GetKind() const { return m_wKind; }
    bool SetKind(uint16_t k) { m_wKind = k; return true; }
    bool GetFlag() const { return m_bFlag != 0; }
    void SetFlag(int flag) { m_bFlag = static_cast<uint8_t>(flag & 0xFF); }

    uint32_t m_crColor = 0xFFFF;        // caption half
    uint32_t m_crBackground = 0xFFFFFF; // text half
    int m_nWidth = 60;                  // pixels

private:
    std::string m_title = "Title";
    std::string m_text = "Data";
    int m_nPosition = -1;
    uint16_t m_wKind = 0xFFFF;
    uint8_t m_bFlag = 0;
};

// One packet: the packet, name, time-stamp and length cells and the record cells it owns.
class CPacketRow {
public:
    virtual ~CPacketRow() { DeleteFields(); }

    int GetFieldCount() const { return static_cast<int>(m_fields.size()); }
    // Takes the field over; true.
    bool AddField(CPacketField* field);
    // Null for an index outside the fields.
    CPacketField* GetField(int i) const;
    bool DeleteFields();
    // A copy with copies of its cells (owned by the copy).
    std::unique_ptr<CPacketRow> Clone() const;

    CPacketField m_packet;
    CPacketField m_name;
    CPacketField m_timeStamp;
    CPacketField m_length;
    uint8_t m_bProtocol = 0;
    // The module's internal name, copied: the row outlives any module unload.
    std::string m_moduleName;
    // Sample position the row's time stamp stands for (its order in the merged list).
    double m_nStart = 0;

private:
    std::vector<CPacketField*> m_fields;
};

// Rows in list order. It owns nothing while used, but deletes what it still holds when destroyed.
class CPacketRowList {
public:
    CPacketRowList() = default;
    CPacketRowList(const CPacketRowList&) = delete;
    CPacketRowList& operator=(const CPacketRowList&) = delete;
    virtual ~CPacketRowList() { DeleteAll(); }

    int GetCount() const { return static_cast<int>(m_rows.size()); }
    bool AddRow(CPacketRow* row);
    // Before index (appends at the count); false outside 0..count.
    bool InsertRow(int index, CPacketRow* row);
    // This list becomes a copy of the other's row pointers (nothing deleted or duplicated).
    void Copy(const CPacketRowList& other) { m_rows = other.m_rows; }
    CPacketRow* GetRow(int i) const;
    void RemoveAll() { m_rows.clear(); }
    // This list deletes what it holds and takes copies of the other's rows (owned and deleted by it).
    void CloneFrom(const CPacketRowList& other);
    bool DeleteAll();

private:
    std::vector<CPacketRow*> m_rows;
};

}  // namespace velmora
