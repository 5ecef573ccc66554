// knxmod: the KNX TP-UART decoder module (its tables, its own slots and the decoder).
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"
#include "busmodule/setup_windows.h"

namespace knx {

// Field kinds.
namespace kind {
inline constexpr int16_t Unknown = 1, End = 3, Start = 5, Reset = 3000, Nack = 3002, Error = 3010,
                         Substitution = 3330, Address = 3333, Command = 4000, DataStart = 4005,
                         DataContinue = 4006, PollingState = 4008, Length = 4300, Data = 4320,
                         CheckSum = 4380, Busy = 4385, Destination = 4400, Source = 4500, Acpi = 4560,
                         ControlField = 4600, ExtControlField = 4610, Tcpi = 4680, Ncpi = 4700, Ack = 4708,
                         DataEnd = 4170, ResetRequest = 4090, UnlistedTx = 4660;
}

inline constexpr int kItemRows = 56;
inline constexpr int kServedRows = 51;
inline constexpr int kSettingsSize = 300;
inline constexpr int kRadixEx = 15;

// Fields of the settings block, in block order.
enum Field : int {
    Reserved0, Reserved14 = Reserved0 + 14,
    CommandColor, ResetColor, LengthColor, DataColor, BusyColor, SourceAddressColor, DestinationAddressColor,
    CheckSumColor, ControlFieldColor, AcpiColor, TcpiColor, NcpiColor, AckColor, NackColor, ErrorColor,
    BusName, TxChannel, RxChannel, SamplePoint, BitRate, BitRateIndex, SamplePointIndex,
    CommandRadix, TcpiRadix, NcpiRadix, LengthRadix, DataRadix, ReservedRadix, SourceAddressRadix,
    DestinationAddressRadix, ControlFieldRadix, CheckSumRadix, AcpiRadix, RadixActive,
    RadixEx0, RadixEx14 = RadixEx0 + 14, kFieldCount
};

// RadixEx entries in block order.
enum RadixExEntry : int {
    ExCommand, ExLength, ExData, ExReset, ExBusy, ExSource, ExDestination, ExCheckSum, ExControlField, ExAcpi,
    ExTcpi, ExNcpi, ExAck, ExNack, ExError
};

// The settings field of a RadixEx entry.
constexpr int RadixExField(RadixExEntry e)
{
    return RadixEx0 + static_cast<int>(e);
}

inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0x00, SettingType::I32, 1), NumberField(0x04, SettingType::I32, 1),
    NumberField(0x08, SettingType::I32, 1), NumberField(0x0C, SettingType::I32, 1),
    NumberField(0x10, SettingType::I32, 1), NumberField(0x14, SettingType::I32, 1),
    NumberField(0x18, SettingType::I32, 1), NumberField(0x1C, SettingType::I32, 1),
    NumberField(0x20, SettingType::I32, 1), NumberField(0x24, SettingType::I32, 1),
    NumberField(0x28, SettingType::I32, 1), NumberField(0x2C, SettingType::I32, 1),
    NumberField(0x30, SettingType::I32, 1), NumberField(0x34, SettingType::I32, 1),
    NumberField(0x38, SettingType::I32, 1),
    NumberField(0x3C, SettingType::U32, 0x9F7FEF),  // CommandColor
    NumberField(0x40, SettingType::U32, 0x6666FF),  // ResetColor
    NumberField(0x44, SettingType::U32, 0xD1BB71),  // LengthColor
    NumberField(0x48, SettingType::U32, 0x33CC33),  // DataColor
    NumberField(0x4C, SettingType::U32, 0x3399FF),  // BusyColor
    NumberField(0x50, SettingType::U32, 0x1D72F9),  // SourceAddressColor
    NumberField(0x54, SettingType::U32, 0x93A1EA),  // DestinationAddressColor
    NumberField(0x58, SettingType::U32, 0x868686),  // CheckSumColor
    NumberField(0x5C, SettingType::U32, 0x02ADED),  // ControlFieldColor
    NumberField(0x60, SettingType::U32, 0x09CBF9),  // AcpiColor
    NumberField(0x64, SettingType::U32, 0x6F8DFB),  // TcpiColor
    NumberField(0x68, SettingType::U32, 0x663483),  // NcpiColor
    NumberField(0x6C, SettingType::U32, 0x8000FF),  // AckColor
    NumberField(0x70, SettingType::U32, 0x8E75F9),  // NackColor
    NumberField(0x74, SettingType::U32, 0x9900CC),  // ErrorColor
    TextField(0x78, 52, "KNX-TP1(Usart) Data"),      // BusName
    NumberField(0xAC, SettingType::I32, 0),         // TxChannel
    NumberField(0xB0, SettingType::I32, 1),         // RxChannel
    NumberField(0xB4, SettingType::F32, 0.5),       // SamplePoint
    NumberField(0xB8, SettingType::U32, 9600),      // BitRate
    NumberField(0xBC, SettingType::I16, 0),         // BitRateIndex
    NumberField(0xBE, SettingType::I16, 10),        // SamplePointIndex
    NumberField(0xC0, SettingType::I32, 2), NumberField(0xC4, SettingType::I32, 2),
    NumberField(0xC8, SettingType::I32, 2), NumberField(0xCC, SettingType::I32, 2),
    NumberField(0xD0, SettingType::I32, 2), NumberField(0xD4, SettingType::I32, 2),
    NumberField(0xD8, SettingType::I32, 2), NumberField(0xDC, SettingType::I32, 2),
    NumberField(0xE0, SettingType::I32, 2), NumberField(0xE4, SettingType::I32, 2),
    NumberField(0xE8, SettingType::I32, 2),
    NumberField(0xEC, SettingType::I32, 0),         // RadixActive
    RangeField(0xF0, SettingType::I32, 4, 0, 4), RangeField(0xF4, SettingType::I32, 4, 0, 4),
    RangeField(0xF8, SettingType::I32, 4, 0, 4), RangeField(0xFC, SettingType::I32, 4, 0, 4),
    RangeField(0x100, SettingType::I32, 4, 0, 4), RangeField(0x104, SettingType::I32, 4, 0, 4),
    RangeField(0x108, SettingType::I32, 4, 0, 4), RangeField(0x10C, SettingType::I32, 4, 0, 4),
    RangeField(0x110, SettingType::I32, 4, 0, 4), RangeField(0x114, SettingType::I32, 4, 0, 4),
    RangeField(0x118, SettingType::I32, 4, 0, 4), RangeField(0x11C, SettingType::I32, 4, 0, 4),
    RangeField(0x120, SettingType::I32, 4, 0, 4), RangeField(0x124, SettingType::I32, 4, 0, 4),
    RangeField(0x128, SettingType::I32, 4, 0, 4),
};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("knxmod", kSettingsSize, kServedRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

// The two code tables: a byte on the Tx line (TP-UART to host) and on the Rx
// line (host to TP-UART) to its field kind, 0 for a byte not listed.
int16_t TpUartServiceKind(uint8_t byte);
int16_t HostRequestKind(uint8_t byte);
// A host service byte inside a telegram sequence, 0 for one with no kind.
int16_t HostServiceKind(uint8_t byte);

class KnxModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<KnxModule> {
public:
    KnxModule();

    int32_t ShowSetupSheet() override;
    int32_t AttachBusRecord(CBPOParamters* record) override;
    BusTruth IsPacketItemShown(uint16_t kind) override;
    BusTruth GetPacketItemCaption(uint16_t kind, char* out) override;
    BusTruth GetPacketItemColor(uint16_t kind, int32_t* colour, int32_t direction) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == kind::Start; }
    BusTruth IsPacketEnd(uint16_t k) override { return k == kind::End; }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    BusTruth IsDataKind(int32_t k) override { return k == kind::Data; }
    CBusCodeQuery* GetDisplayRadix(CBusCodeQuery* query, bool extended) override;
    CBusCodeLists* GetRadixKindLists(CBusCodeLists* lists, bool extended) override;
    int32_t RunSetupWizard(int32_t mode) override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // The settings colours into the field-kind rows (rows 0, 2 and 51 to 55 keep theirs).
    void RefreshColours();
    // The signal list: group "KNX-TP1(Usart)", signals "TX" and "RX".
    void BuildSignalList();

    PacketPage& ListPage() { return m_page; }

protected:
    void BeforeDecode(CBPOParamters& record) override;
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }

private:
    PacketPage m_page;
};

// The bit time and sample offset a run uses: BitRate 9600 or 19200 (any other
// value decodes at 9600), SamplePoint finite inside 0..1 (else 0.5).
struct KnxTiming {
    double bit = 0;
    double sample = 0;
};
KnxTiming KnxTimingOf(const KnxModule& module, double sampleRate);

// The four character readers over one record (8E1, idle high). Each takes the
// character's start and returns success; see the decoder for the positions.
class KnxLines;
enum class KnxReader { Paced, PlainTx, PlainRx, BackToBack };
bool ReadKnxByte(KnxModule& module, CBPOParamters& record, KnxReader reader, uint32_t& position, uint32_t& value);

// The sheet and the setup dialog, installed by the setup library.
using KnxSetupWindows = SetupWindowsOf<KnxModule>;

// One run over the attached record into the module's main store.
void DecodeKnx(KnxModule& module, CBPOParamters& record);

} // namespace knx
