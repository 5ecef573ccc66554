// The parameter block in the project file: the 2120-byte 31000 layout and the
// readers of the older layouts, each a run of the same segments.
#include "param_class.h"

#include "archive_io.h"
#include "port_threshold.h"

#include <initializer_list>
#include <limits>

namespace {

using archive_io::Io;

constexpr size_t kStackedImageSize = 520;
constexpr size_t kStackedRecordSize = 120;
constexpr size_t kStackedRecordPadding = 3;
constexpr size_t kStackedHeaderPadding = 3;

// Bytes 0..314: sampling, filter, trigger, ports, RAM size, zoom and trigger delay.
void SegmentCore(Io& io, CParamClass& p)
{
    // The order and width of these calls are the file format, for loading and saving alike.
    // Inserting, removing or resizing one shifts everything after it and breaks existing files.
    io.I32(p.m_bReservedA);
    io.I32(p.m_bReservedB);
    io.I32(p.m_nClockMode);
    io.I32(p.m_bCompression);
    io.U16(p.m_wCompressionType);
    io.I32(p.m_bHalfDepth);
    io.I32(p.m_bFilterOn);
    io.I32(p.m_bFilterDelayOn);
    io.I32(p.m_bFilterBarShown);
    io.I32s(p.m_nFilterCondition);
    io.I32(p.m_nFilterDelayEdge);
    io.I32(p.m_nFilterDelayTime);
    io.I32s(p.m_nInsertFlag);
    io.I32(p.m_nTriggerCount);
    io.I32s(p.m_nPortThresholdCode, 3); // port D's code has no place in the block
    io.I32(p.m_nTriggerPage);
    io.I32(p.m_nTriggerBarPos);
    io.I32(p.m_nTriggerPosIndex);
    io.I32s(p.m_nPortLevelType);
    io.F64s(p.m_dPortVoltage);
    io.I32(p.m_nRamSizeIndex);
    io.I32(p.m_nInternalFrequency);
    io.F64(p.m_dZoomScale);
    io.F64(p.m_dPreviousZoomScale);
    io.U8(p.m_bZoomChanged);
    io.I32(p.m_nFilterDelayMode);
    io.I32(p.m_nFilterState);
    io.I32(p.m_nTriggerPageInEffect);
    io.I32(p.m_bTriggerPageMode);
    io.I32(p.m_nTriggerDelay);
    io.I32(p.m_nPreviousTriggerDelay);
    io.I32(p.m_nTriggerPercent);
}

// Bytes 315..318.
void SegmentNoise(Io& io, CParamClass& p) { io.I32(p.m_nNoiseFilter); }

// Bytes 319..326.
void SegmentExternalClock(Io& io, CParamClass& p) { io.F64(p.m_dExternalClockFrequency); }

// Bytes 327..399: filter bar, trigger module kind 0, packet list.
void SegmentPacket(Io& io, CParamClass& p)
{
    // These settings live in a structure of their own but are mixed with the block's fields in the
    // file. The thirteen four-byte fields and one single byte take 53 of the 73 bytes, which
    // leaves 20 for the item colours.
    TriggerModuleSettings& tm = p.m_TriggerModule;
    io.I32(p.m_nFilterBarStyle);
    io.I32(p.m_nFilterBarWidth);
    io.I32(tm.m_nTmConditionType);
    io.F32(tm.m_fTmMinTime);
    io.F32(tm.m_fTmMaxTime);
    io.I32(tm.m_nTmMinUnit);
    io.I32(tm.m_nTmMaxUnit);
    io.I32(tm.m_nTmOption);
    io.U8(tm.m_bTmFlag);
    io.I32(p.m_nDataFormat);
    io.I32(p.m_nPacketOption);
    io.I32(p.m_nPacketLength);
    io.I32(p.m_nTextColorMode);
    io.U32(p.m_crTextColor);
    io.U32s(p.m_crItemColor);
}

// Bytes 400..426: repetitive stop and the trigger-module rows.
void SegmentRepetitive(Io& io, CParamClass& p)
{
    TriggerModuleSettings& tm = p.m_TriggerModule;
    io.U8(p.m_bRepetitiveStop);
    io.I32(p.m_nStopByCount);
    io.I32(p.m_nStopTimeUnit);
    io.I32(p.m_nStopTime);
    io.I32(p.m_nStopCount);
    io.U8(tm.m_bTcActive);
    io.I32(tm.m_nTcInItemId);   // the TC output row
    io.I32(tm.m_nTcOutItemId);  // the TC input row
    io.U8(tm.m_bTriggerModuleActive);
}

// Bytes 427..946: the stacked-unit image.
void SegmentStackedUnits(Io& io, CParamClass& p)
{
    CStackedUnits& s = p.m_StackedUnits;
    uint32_t reserved = 0; // readers drop it; we write 0
    io.U32(reserved);
    io.U8(s.m_bEnabled);
    // Brings the header to 8 bytes after the reserved word and the flag, so the integers that
    // follow start on a multiple of four within the image.
    io.Padding(kStackedHeaderPadding);
    io.I32(s.m_nMode);
    io.I32(s.m_nUnitCount);
    io.I32(s.m_nChannelTotal);
    io.I32(s.m_nWorkingUnit);
    io.I32(s.m_nSyncChannel);
    io.I32(s.m_nSyncCondition);
    io.I32(s.m_nSamplesPerUnit);
    io.I32(s.m_nBytesPerUnit);
    // Every record is written, used or not, so the image keeps its size whatever the unit count
    // says.
    for (CStackedUnitRecord& u : s.m_Units) {
        io.U8(u.m_bUsed);
        io.Text(u.m_szName, CStackedUnitRecord::kTextSize);
        io.Text(u.m_szSerial, CStackedUnitRecord::kTextSize);
        io.Padding(kStackedRecordPadding);
        io.I32(u.m_nReserved);
        io.I32(u.m_nModelId);
        io.I32(u.m_nDeviceIndex);
        io.I32(u.m_nByteOffset);
    }
}
// The header's 40 bytes are 4 + 1 + 3 and eight integers; four records of 120 bring the image to
// 520. The checks cover the constants only, so a changed call above has to be matched here by
// hand.
static_assert(40 + 4 * kStackedRecordSize == kStackedImageSize);
static_assert(1 + 2 * CStackedUnitRecord::kTextSize + kStackedRecordPadding + 4 * 4 == kStackedRecordSize);

// Bytes 947..964: the kind-1 trigger-module edges and times (maximum first).
void SegmentModuleKind1(Io& io, CParamClass& p)
{
    TriggerModuleSettings& tm = p.m_TriggerModule;
    // Two flags and two doubles make 18 bytes. Swapping the two times would exchange the limits of
    // files already saved.
    io.U8(tm.m_bTmSecondFlag1);
    io.U8(tm.m_bTmSecondFlag2);
    io.F64(tm.m_dTmMaxTimeA2);
    io.F64(tm.m_dTmMinTimeA2);
}

// Bytes 965..2119: the statistics panel options.
void SegmentStatistics(Io& io, CParamClass& p)
{
    io.I32s(p.m_nStatChannel);
    io.I32s(p.m_nStatColumn);
    io.I32(p.m_nStatSwitch);
    // The extra copy takes up room in the layout, so it has to stay even though its value is
    // replaced.
    io.Text(p.m_szStatName[0], CParamClass::kTextSize); // read again just below: the second copy wins
    for (auto& name : p.m_szStatName)
        io.Text(name, CParamClass::kTextSize);
    io.I32s(p.m_nConditionValue);
    for (auto& text : p.m_szConditionText)
        io.Text(text, CParamClass::kTextSize);
    io.U8(p.m_bPanelOption);
}

// What every reader does at its end: the run copies and port D's code from its voltage.
void FinishRead(CParamClass& p)
{
    p.TakeRunCopies();
    // The core segment carries three threshold codes but the voltages of the ports, so the fourth
    // code is worked out from its voltage after loading.
    p.m_nPortThresholdCode[3] = velmora::VoltageToThresholdCode(p.m_dPortVoltage[3]);
}

} // namespace

// Serves both loading and saving, unlike the readers below, which finish as a load without asking
// the archive's direction. The segments add up to 315 + 4 + 8 + 73 + 27 + 520 + 18 + 1155 = 2120
// bytes.
void CParamClass::Serialize31100(plat::CArchive& ar)
{
    Io io(ar);
    SegmentCore(io, *this);
    SegmentNoise(io, *this);
    SegmentExternalClock(io, *this);
    SegmentPacket(io, *this);
    SegmentRepetitive(io, *this);
    SegmentStackedUnits(io, *this);
    SegmentModuleKind1(io, *this);
    SegmentStatistics(io, *this);
    // Saving must leave the block as it is, so the run copies and the derived code are refreshed
    // only on a load.
    if (ar.IsLoading())
        FinishRead(*this);
}

// Ends after 965 bytes, before the statistics options. Here and in the readers below, a segment
// that is not read leaves its members with the values they had before the call.
void CParamClass::Read30800(plat::CArchive& ar)
{
    Io io(ar);
    SegmentCore(io, *this);
    SegmentNoise(io, *this);
    SegmentExternalClock(io, *this);
    SegmentPacket(io, *this);
    SegmentRepetitive(io, *this);
    SegmentStackedUnits(io, *this);
    SegmentModuleKind1(io, *this);
    FinishRead(*this);
}

// Ends with the stacked-unit image, 947 bytes in all; the kind-1 module values are not read.
void CParamClass::Read30306(plat::CArchive& ar)
{
    Io io(ar);
    SegmentCore(io, *this);
    SegmentNoise(io, *this);
    SegmentExternalClock(io, *this);
    SegmentPacket(io, *this);
    SegmentRepetitive(io, *this);
    SegmentStackedUnits(io, *this);
    FinishRead(*this);
}

// Has the kind-1 module values but no stacked-unit image, so they start at byte 427 instead of 947
// and the block ends after 445 bytes. Reading the image here would swallow whatever follows.
void CParamClass::Read30500(plat::CArchive& ar)
{
    Io io(ar);
    SegmentCore(io, *this);
    SegmentNoise(io, *this);
    SegmentExternalClock(io, *this);
    SegmentPacket(io, *this);
    SegmentRepetitive(io, *this);
    SegmentModuleKind1(io, *this);
    FinishRead(*this);
}

// Ends after the repetitive-stop segment, 427 bytes.
void CParamClass::Read30305(plat::CArchive& ar)
{
    Io io(ar);
    SegmentCore(io, *this);
    SegmentNoise(io, *this);
    SegmentExternalClock(io, *this);
    SegmentPacket(io, *this);
    SegmentRepetitive(io, *this);
    FinishRead(*this);
}

// Ends after the packet segment, 400 bytes.
void CParamClass::Read30200(plat::CArchive& ar)
{
    Io io(ar);
    SegmentCore(io, *this);
    SegmentNoise(io, *this);
    SegmentExternalClock(io, *this);
    SegmentPacket(io, *this);
    FinishRead(*this);
}

// Ends after the external clock frequency, 327 bytes.
void CParamClass::Read30101(plat::CArchive& ar)
{
    Io io(ar);
    SegmentCore(io, *this);
    SegmentNoise(io, *this);
    SegmentExternalClock(io, *this);
    FinishRead(*this);
}

void CParamClass::Read30001(plat::CArchive& ar)
{
    Io io(ar);
    SegmentCore(io, *this);
    SegmentNoise(io, *this);
    SegmentExternalClock(io, *this);
    // The protocol settings follow the segments in the same archive, so their order (IIC, UART,
    // SPI) is as fixed as that of the segments.
    SerializeIicSettings(ar);
    SerializeUartSettings(ar);
    m_SpiParameter.Serialize(ar);
    FinishRead(*this);
}

// Differs from the 30001 reader in having no external clock frequency.
void CParamClass::Read30000(plat::CArchive& ar)
{
    Io io(ar);
    SegmentCore(io, *this);
    SegmentNoise(io, *this);
    SerializeIicSettings(ar);
    SerializeUartSettings(ar);
    m_SpiParameter.Serialize(ar);
    FinishRead(*this);
}

void CParamClass::Read20500(plat::CArchive& ar)
{
    Io io(ar);
    SegmentCore(io, *this);
    SegmentNoise(io, *this);
    SerializeIicSettings(ar);
    // This layout has the noise filter but still the older UART form, hence the 20400 reader.
    ReadUartSettings20400(ar);
    m_SpiParameter.Serialize(ar);
    FinishRead(*this);
}

// The noise filter is absent here as well, so the IIC settings come straight after the 315 core
// bytes.
void CParamClass::Read20400(plat::CArchive& ar)
{
    Io io(ar);
    SegmentCore(io, *this);
    SerializeIicSettings(ar);
    ReadUartSettings20400(ar);
    m_SpiParameter.Serialize(ar);
    FinishRead(*this);
}

void CParamClass::Read20300(plat::CArchive& ar)
{
    Io io(ar);
    SegmentCore(io, *this);
    SerializeIicSettings(ar);
    // Only the UART form differs from the 20400 layout.
    ReadUartSettings20300(ar);
    m_SpiParameter.Serialize(ar);
    FinishRead(*this);
}

// The only reader with its own IIC form, and it reads no SPI settings.
void CParamClass::Read20200(plat::CArchive& ar)
{
    Io io(ar);
    SegmentCore(io, *this);
    ReadIicSettings20200(ar);
    ReadUartSettings20200(ar);
    // both fields count from 0 in this layout and from 1 in the later ones
    for (int32_t* field : {&m_IicSettings.m_nTextBase, &m_UartSettings.m_nTextMode}) {
        // Adding 1 to the largest value would overflow, so such a file is rejected by an exception
        // before the field changes. Otherwise a stored 0 becomes 1. If the second field is the bad
        // one, the first has already been raised and the closing step is skipped, so the block
        // must not be used after the exception.
        if (*field == std::numeric_limits<int32_t>::max())
            throw plat::CArchiveException(plat::CArchiveException::badValue, "A text mode of the file is out of range.");
        *field += 1;
    }
    FinishRead(*this);
}
