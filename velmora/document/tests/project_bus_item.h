// A bus item standing in for the decoding layer's in the project-file tests and benchmarks.
#pragma once
#include "doc_bus.h"
#include "platform/archive.h"
#include "platform/object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {
class CViewItem;
}

// The decoding layer's bus item, reduced to its v30601 record (the class name finds it on load).
class CBusDataItem : public plat::CObject, public velmora::IDocBus {
    // Needs its matching PLAT_IMPLEMENT_SERIAL in exactly one source file of each program that
    // uses this header.
    PLAT_DECLARE_SERIAL(CBusDataItem)
public:
    // Shared by all instances and kept until something sets it back. While true, storing throws
    // before this item writes its first byte, so the save breaks off in the middle of the archive.
    static inline bool s_failOnStore = false;

    int32_t GetId() const override { return m_nRowId; }
    void SetGroupRow(velmora::CViewItem* row) override { m_pRow = row; }
    void ClearChannels() override { m_nChannels = 0; }
    // Only the number of channels is kept; which channel was added is dropped.
    void AddChannel(int) override { ++m_nChannels; }
    int GetChannelCount() const override { return m_nChannels; }
    void SetColor(uint32_t c) override { m_crColor = c; }
    void SetValid(bool) override {}
    uint64_t GetTriggerValue() const override { return kNoTriggerValue; }
    void SetTriggerValue(uint64_t) override {}
    // Decoding succeeds but yields no records, which is why the lookups below answer 0, -1 or
    // false.
    bool Decode() override { return true; }
    int GetRecordCount() const override { return 0; }
    uint32_t GetRecordPos(int) const override { return 0; }
    uint32_t GetRecordStartAtPos(uint32_t) const override { return 0; }
    int FindRecordAtPos(uint32_t) const override { return -1; }
    uint64_t GetValueAtPos(uint32_t) const override { return 0; }
    uint16_t GetKindAtPos(uint32_t) const override { return 0; }
    uint32_t GetRecordColor(int) const override { return 0; }
    bool GetRecordText(int, std::string&) const override { return false; }

    // The record has no field tags, so both branches must keep the same order and widths.
    void Serialize(plat::CArchive& ar) override
    {
        if (ar.IsStoring()) {
            if (s_failOnStore)
                throw plat::CFileException("disk full");
            ar.WriteDword(30601);
            ar.WriteLong(m_nRowId);
            ar.WriteDword(m_nRecordLength);
            ar.WriteLong(m_nChannels);
            ar.WriteDword(m_crColor);
            // The size goes ahead of two bytes and the module name, so the loader has to hold it
            // until the settings bytes follow.
            ar.WriteDword(static_cast<uint32_t>(m_settings.size()));
            ar.WriteByte(1);
            ar.WriteByte(1);
            ar.WriteString(m_strModule);
            ar.WriteBytes(m_settings.data(), m_settings.size());
            ar.WriteByte(0);
            for (int i = 0; i < 6; ++i)
                ar.WriteDword(0);
            ar.WriteCount(0);
            ar.WriteCount(0);
            return;
        }
        ar.ReadDword();
        m_nRowId = ar.ReadLong();
        m_nRecordLength = ar.ReadDword();
        m_nChannels = ar.ReadLong();
        m_crColor = ar.ReadDword();
        const uint32_t n = ar.ReadDword();
        ar.ReadByte();
        ar.ReadByte();
        m_strModule = ar.ReadString();
        // The size comes from the file and is checked before the resize; a damaged 0xFFFFFFFF
        // would otherwise ask for about 4 GB.
        ar.Require(n);
        m_settings.resize(n);
        ar.ReadBytes(m_settings.data(), n);
        ar.ReadByte();
        for (int i = 0; i < 6; ++i)
            ar.ReadDword();
        // Entries behind a nonzero count are not consumed here, so going on would leave the
        // archive out of step for the next object.
        if (ar.ReadCount() != 0 || ar.ReadCount() != 0)
            throw plat::CArchiveException(plat::CArchiveException::badValue, "rules are not read here");
    }

    int32_t m_nRowId = 0;
    uint32_t m_nRecordLength = 0;
    int32_t m_nChannels = 0;
    uint32_t m_crColor = 0;
    std::string m_strModule;
    std::vector<uint8_t> m_settings;
    // Not owned and not stored. After a load it stays null until SetGroupRow is called; the stored
    // m_nRowId is what identifies the row.
    velmora::CViewItem* m_pRow = nullptr;
};
