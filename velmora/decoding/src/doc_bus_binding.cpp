// Bus items made for, and bound to, a capture document.
#include "doc_bus_binding.h"

#include "bus_data_item.h"
#include "bus_doc_adapter.h"
#include "bus_item_legacy.h"
#include "velmora_doc.h"

#include "platform/profile.h"

#include <cstring>
#include <string>

namespace velmora {

namespace {

// Low byte first on every machine: 0x12345678 is stored as 78 56 34 12. The caller keeps at + 4
// within the block, as nothing is checked here.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Copies the bytes in the machine's own order; used for the float and double fields, whose bit
// pattern is kept.
void PutRaw(std::vector<uint8_t>& b, size_t at, const void* data, size_t n)
{
    std::memcpy(b.data() + at, data, n);
}

// A zero-terminated text in a field of width bytes (the last byte stays 0).
void PutText(std::vector<uint8_t>& b, size_t at, size_t width, const char* text, size_t textLimit)
{
    // Reads at most textLimit bytes, so a name that fills its array without a zero is not read
    // past its end. With width 52, a limit of 50 allows 50 bytes and a limit of 80 allows 51. The
    // terminator is not written: it comes from the zero-filled block.
    const size_t n = strnlen(text, textLimit < width ? textLimit : width - 1);
    std::memcpy(b.data() + at, text, n);
}

uint32_t ProfileBusColor()
{
    auto profile = plat::CProfile::Default();
    return profile ? static_cast<uint32_t>(profile->GetInt("CustomColor", "BKWaveClr", 0)) : 0;
}

// The built-in bus a group row id stands for.
struct LegacyBus {
    const char* module;
    std::vector<uint8_t> block;
};

bool FindLegacyBus(CVelmoraDoc& doc, int32_t id, LegacyBus& out)
{
    const CProjectFileState& p = doc.GetProjectState();
    // The first matching id wins. The UART blocks are converted here already, while the I2C and
    // SPI blocks keep their old layout and sizes, by which BindLoadedBus recognises them. The
    // temporary UART vector lives until the conversion has returned.
    if (id == p.m_nIicBusId)
        out = {kLegacyIicModule, MakeLegacyIicBlock(doc)};
    else if (id == p.m_nUartRxBusId)
        out = {kLegacyUartModule, ConvertLegacyUartBlock(MakeLegacyUartBlock(doc, false).data(), kLegacyUartBlockSize)};
    else if (id == p.m_nUartTxBusId)
        out = {kLegacyUartModule, ConvertLegacyUartBlock(MakeLegacyUartBlock(doc, true).data(), kLegacyUartBlockSize)};
    else if (id == p.m_nSpiMosiBusId)
        out = {kLegacySpiModule, MakeLegacySpiBlock(doc, false)};
    else if (id == p.m_nSpiMisoBusId)
        out = {kLegacySpiModule, MakeLegacySpiBlock(doc, true)};
    else
        return false;
    return true;
}

} // namespace

// The item is created without a document and gets its adapter right after. Record lengths above
// 2147483647 are cut to that value, since the item takes a signed length.
std::unique_ptr<IDocBus> MakeDocBusItem(CVelmoraDoc& doc, uint32_t recordLength, int32_t rowId,
                                        CBusModuleManager* manager)
{
    const int32_t length = recordLength > INT32_MAX ? INT32_MAX : static_cast<int32_t>(recordLength);
    auto bus = std::make_unique<CBusDataItem>(nullptr, length, rowId);
    BindBusItemToDocument(*bus, doc, manager);
    return bus;
}

CBusDataItem* AsBusItem(IDocBus* bus)
{
    return dynamic_cast<CBusDataItem*>(bus);
}

void BindBusItemToDocument(CBusDataItem& bus, CVelmoraDoc& doc, CBusModuleManager* manager)
{
    bus.AdoptDocument(std::make_unique<CBusDocAdapter>(doc, manager));
}

// Offsets are fixed by the old layout: seven integers at 0 to 27, two options at 28 and 32, six
// colours at 36 to 59, then names at 60, 110 and 160. The last field is 52 bytes wide, which ends
// the block at 212.
std::vector<uint8_t> MakeLegacyIicBlock(CVelmoraDoc& doc)
{
    const IicSettings& s = doc.GetParam().GetIicSettings();
    const CProjectFileState& p = doc.GetProjectState();
    std::vector<uint8_t> b(kLegacyIicBlockSize, 0);
    const int32_t ints[7] = {s.m_nRwBitActive, s.m_nAddressLeftShift, s.m_nContinueOnNack, s.m_nReadBitLevel,
                             s.m_nAckLevel,    s.m_nAddressWidth,     s.m_nDataWidth};
    for (size_t i = 0; i < 7; ++i)
        Put32(b, 4 * i, static_cast<uint32_t>(ints[i]));
    Put32(b, 28, static_cast<uint32_t>(p.m_nIicOptionA));
    Put32(b, 32, static_cast<uint32_t>(p.m_nIicOptionB));
    const uint32_t colours[6] = {s.m_crStart, s.m_crData, s.m_crRead, s.m_crWrite, s.m_crAck, s.m_crStop};
    for (size_t i = 0; i < 6; ++i)
        Put32(b, 36 + 4 * i, colours[i]);
    PutText(b, 60, 50, s.m_szAddressName, IicSettings::kNameSize);
    PutText(b, 110, 50, s.m_szDataName, IicSettings::kNameSize);
    PutText(b, 160, 52, s.m_szBusName, IicSettings::kNameSize);
    return b;
}

// Four colours fill 0 to 15, the spare word and the direction's option follow at 16 and 20, five
// indexes fill 24 to 43, and the name runs from 52 to 103. Both directions share everything except
// the option and the name.
std::vector<uint8_t> MakeLegacyUartBlock(CVelmoraDoc& doc, bool transmit)
{
    const UartSettings& s = doc.GetParam().GetUartSettings();
    const CProjectFileState& p = doc.GetProjectState();
    std::vector<uint8_t> b(kLegacyUartBlockSize, 0);
    Put32(b, 0, s.m_crData);
    Put32(b, 4, s.m_crStart);
    Put32(b, 8, s.m_crStop);
    Put32(b, 12, s.m_crParity);
    Put32(b, 16, static_cast<uint32_t>(s.m_nSpare));
    Put32(b, 20, static_cast<uint32_t>(transmit ? p.m_nUartTxOption : p.m_nUartRxOption));
    const int32_t ints[5] = {s.m_nDataBitsIndex, s.m_nParityIndex, s.m_nStopBitsIndex, s.m_nBitOrderIndex,
                             s.m_nReverseLevel};
    for (size_t i = 0; i < 5; ++i)
        Put32(b, 24 + 4 * i, static_cast<uint32_t>(ints[i]));
    PutRaw(b, 44, &s.m_fSamplingPoint, 4);
    Put32(b, 48, static_cast<uint32_t>(s.m_nBaudRate));
    // Each direction carries its own name.
    PutText(b, 52, 52, transmit ? s.m_szTxName : s.m_szRxName, UartSettings::kNameSize);
    return b;
}

// Bytes 58 to 59, 68 to 71 and 98 to 103 are not written and stay 0. The gap before 72 puts the
// eight-byte idle time on a multiple of 8. Clock and select settings are shared; mode, channel,
// colour, data bits and name come from the chosen line.
std::vector<uint8_t> MakeLegacySpiBlock(CVelmoraDoc& doc, bool miso)
{
    const CSpiParameter& s = doc.GetParam().GetSpiParameter();
    const CSpiDataStructure& line = miso ? s.m_Miso : s.m_Mosi;
    const std::string& name = miso ? s.m_strMisoName : s.m_strMosiName;
    std::vector<uint8_t> b(kLegacySpiBlockSize, 0);
    PutText(b, 0, 52, name.c_str(), name.size());
    Put32(b, 52, static_cast<uint32_t>(s.m_nSckChannel));
    Put16(b, 56, s.m_wBitOrder);
    Put32(b, 60, static_cast<uint32_t>(s.m_nSsChannel));
    Put32(b, 64, static_cast<uint32_t>(s.m_nSsActive));
    PutRaw(b, 72, &s.m_dIdleTime, 8);
    Put32(b, 80, static_cast<uint32_t>(s.m_nDontCareDataBits));
    Put32(b, 84, static_cast<uint32_t>(s.m_nSsLevel));
    Put16(b, 88, line.m_wMode);
    Put16(b, 90, line.m_wChannel);
    Put32(b, 92, line.m_crColor);
    Put16(b, 96, line.m_wDataBits);
    return b;
}

// The old buses are deleted before the first row is read, so a false return on a null row leaves
// the list holding just the buses made up to that row.
bool RebuildSpecialBusItems(CVelmoraDoc& doc, CBusModuleManager* manager)
{
    const uint32_t colour = ProfileBusColor();
    doc.DeleteAllBuses();
    for (int i = 0; i < doc.GetViewItemCount(); ++i) {
        CViewItem* row = doc.GetViewItem(i);
        if (!row)
            return false;
        if (row->IsBus()) {
            std::unique_ptr<IDocBus> made = MakeDocBusItem(doc, doc.GetRecordLength(), row->GetId(), manager);
            // MakeDocBusItem makes this kind of bus, so the cast succeeds. The raw pointer is used
            // until the bus is moved into the document.
            CBusDataItem* bus = AsBusItem(made.get());
            bus->SetGroupRow(row);
            bus->SetColor(colour);
            LegacyBus legacy;
            // An id that is no built-in bus, or a block that came out empty, leaves a plain bus
            // without a module.
            if (FindLegacyBus(doc, row->GetId(), legacy) && !legacy.block.empty()) {
                bus->SetProtocolBus(true);
                bus->SetHasModule(true);
                bus->SetModuleName(legacy.module);
                bus->SetModuleSettings(legacy.block.data(), static_cast<int>(legacy.block.size()));
            }
            // Rows are walked in order, so the bus lands at the end of the list.
            doc.InsertBusInRowOrder(row, std::move(made));
        } else if (row->GetBusId() != -1) {
            // A channel joins a bus that already exists, so its group row has to come earlier in
            // the list. A bus id of -1 marks a row outside any bus.
            if (IDocBus* bus = doc.GetBusById(row->GetBusId()))
                bus->AddChannel(row->GetDataChannel());
        }
    }
    return true;
}

} // namespace velmora
