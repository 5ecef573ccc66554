// The bus record of the project file: version 30601 and the readers of
// older versions.
#include "bus_data_item.h"

namespace {

// Last field each reader range reads (fields numbered as in the record).
int LastFieldOf(int32_t version)
{
    if (version <= 10000)
        return 10;
    if (version <= 30200)
        return 11;
    if (version <= 30305)
        return 14;
    return 17;
}

} // namespace

void CBusDataItem::Serialize(plat::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteLong(kRecordVersion);
        SerializeFields(ar, 17);
        ar.WriteObjectList(m_rules);
        ar.WriteObjectList(m_marks);
        return;
    }
    m_nVersion = ar.ReadLong();
    const int last = LastFieldOf(m_nVersion);
    SerializeFields(ar, last);
    if (last < 11)
        m_bInPacketList = true;
    if (last < 14) {
        m_nLatchMode = 1;
        m_nLatchEdge = 0;
    }
    if (last < 17)
        SetValueFormats(1, 1, 1);
    m_rules = ar.ReadObjectList<CFlagUnit>();
    m_marks = ar.ReadObjectList<CDataUnit>();
}

void CBusDataItem::SerializeFields(plat::CArchive& ar, int last)
{
    if (ar.IsStoring()) {
        ar.WriteLong(m_nBusId);
        ar.WriteLong(m_nRecordLengthAtCreation);
        ar.WriteLong(m_nChannelCount);
        ar.WriteDword(m_crColor);
        ar.WriteLong(static_cast<int32_t>(m_settings.size()));
        ar.WriteByte(m_bHasModule ? 1 : 0);
        ar.WriteByte(m_bProtocolBus ? 1 : 0);
        ar.WriteString(m_strModuleName);
        if (!m_settings.empty())
            ar.WriteBytes(m_settings.data(), m_settings.size());
        ar.WriteByte(m_bInPacketList ? 1 : 0);
        ar.WriteLong(m_nLatchMode);
        ar.WriteLong(m_nLatchEdge);
        ar.WriteLong(m_nLatchClockRowId);
        ar.WriteLong(m_nTriggerFormat);
        ar.WriteLong(m_nProtocolTriggerFormat);
        ar.WriteLong(m_nFilterFormat);
        return;
    }
    m_nBusId = ar.ReadLong();
    m_nRecordLengthAtCreation = ar.ReadLong();
    const int32_t channels = ar.ReadLong();
    // The document fills the slots again from its rows.
    m_nChannelCount = (channels >= 0 && channels <= kMaxChannels) ? channels : 0;
    (void)ar.ReadDword(); // the colour is set by the document when it rebuilds its buses
    const int32_t size = ar.ReadLong();
    m_bHasModule = ar.ReadByte() != 0;
    m_bProtocolBus = ar.ReadByte() != 0;
    m_strModuleName = ar.ReadString();
    ReadModuleSettings(ar, size);
    if (last >= 11)
        m_bInPacketList = ar.ReadByte() != 0;
    if (last >= 14) {
        m_nLatchMode = ar.ReadLong();
        m_nLatchEdge = ar.ReadLong();
        m_nLatchClockRowId = ar.ReadLong();
        m_bLatchRowKnown = true;
    }
    if (last >= 17) {
        m_nTriggerFormat = ar.ReadLong();
        m_nProtocolTriggerFormat = ar.ReadLong();
        m_nFilterFormat = ar.ReadLong();
    }
}

void CBusDataItem::ReadModuleSettings(plat::CArchive& ar, int32_t size)
{
    FreeModuleSettings();
    if (size == 0)
        return;
    if (size < 0)
        throw plat::CArchiveException(plat::CArchiveException::badValue, "A bus record holds a negative settings size.");
    ar.Require(static_cast<uint64_t>(size));
    if (AllocModuleSettings(size)) {
        ar.ReadBytes(m_settings.data(), m_settings.size());
        return;
    }
    // No block could be kept: the bytes are still consumed so the fields after them stay in place.
    std::vector<uint8_t> skip(4096);
    for (int32_t left = size; left > 0;) {
        const int32_t n = left < 4096 ? left : 4096;
        ar.ReadBytes(skip.data(), static_cast<size_t>(n));
        left -= n;
    }
}
