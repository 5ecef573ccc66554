// midimod: the MIDI decoder module (its tables, its own slots and the
// decoder of bytes and channel, system and real-time messages).
#pragma once
#include <cstdint>

#include "busmodule/module_base.h"
#include "busmodule/setup_windows.h"

namespace midimod {

// Field kinds.
namespace kind {
inline constexpr int16_t Unknown = 1, Boundary = 2, MessageStart = 5, Pitch = 4001, Velocity = 4002,
                         Pressure = 4003, ParameterNumber = 4004, Setting = 4005, ProgramSelection = 4006,
                         ChannelPressure = 4007, Data = 4008, SongNumber = 4015, Channel = 4016, Reserved = 4030,
                         Error = 4031, NoteOff = 5001, NoteOn = 5002, PolyPressure = 5003, ControlChange = 5004,
                         ProgramChange = 5005, ChannelPressureMessage = 5006, PitchBend = 5007,
                         LocalControl = 5008, AllNotesOff = 5009, OmniOn = 5010, OmniOff = 5011, Mono = 5012,
                         Poly = 5013, SongPositionPointer = 5014, SongSelect = 5015, TuneRequest = 5016,
                         EndOfExclusive = 5017, MidiClock = 5018, Start = 5019, Continue = 5020, Stop = 5021,
                         ActiveSensing = 5022, SystemReset = 5023, SystemExclusive = 5024;
}

inline constexpr int kItemRows = 43;
inline constexpr int kSettingsSize = 528;
inline constexpr int kColourCount = 27;
// The bit time of the MIDI line as a time text.
inline constexpr char kMidiBitTime[] = "32us";

// Fields of the settings block, in block order; the 27 colours follow Channel
// colour (MidiColors entry 0) one after another.
enum Field : int {
    MidiChannel, SamplePoint, ColourFirst, ColourLast = ColourFirst + kColourCount - 1, RadixActive, DataRadix,
    ChannelRadix, ReservedRadix, ChannelRadixEx, ReservedRadixEx, DataRadixEx, BusName, kFieldCount
};

// The MidiColors entries, in block order.
enum Colour : int {
    cChannel, cNoteOff, cPolyPressure, cProgramChange, cPitchBend, cAllNotesOff, cOmniOn, cPoly, cSongSelect,
    cEndOfExclusive, cStart, cStop, cSystemReset, cReserved, cData, cNoteOn, cControlChange, cChannelPressure,
    cLocalControl, cOmniOff, cMono, cSongPositionPointer, cTuneRequest, cMidiClock, cContinue, cActiveSensing,
    cSystemExclusive
};

// The settings field of a colour entry.
constexpr int ColourField(Colour c)
{
    return ColourFirst + static_cast<int>(c);
}

inline constexpr uint32_t kDefaultColours[kColourCount] = {
    0x8E80FF, 0xCCCC66, 0x00FFFF, 0x1D72F9, 0xEB465A, 0xFF0505, 0xEE687B, 0x89CE8A, 0xFFCF2B,
    0x400040, 0x9C4434, 0x0000FF, 0x3366FF, 0xC26DEB, 0x33CC33, 0x0000CC, 0x9900CC, 0x6600E5,
    0x02ADED, 0x9F7FEF, 0x93A1FF, 0x5CCBF9, 0xBC3489, 0xB49892, 0x65A5F8, 0x217A87, 0x686342,
};

namespace detail {
constexpr auto MakeFields()
{
    struct Table {
        SettingField f[kFieldCount];
    } t{};
    t.f[MidiChannel] = NumberField(0, SettingType::I32, 0);
    t.f[SamplePoint] = NumberField(4, SettingType::I32, 1); // 0-4: 50 .. 90 % of the bit
    for (int c = 0; c < kColourCount; ++c)
        t.f[ColourFirst + c] = NumberField(static_cast<uint16_t>(8 + 4 * c), SettingType::U32, kDefaultColours[c]);
    t.f[RadixActive] = NumberField(116, SettingType::U8, 0);
    t.f[DataRadix] = RangeField(120, SettingType::I32, 2, 0, 3);      // 0 binary, 1 decimal, 2 hex, 3 ASCII
    t.f[ChannelRadix] = RangeField(124, SettingType::I32, 1, 0, 3);
    t.f[ReservedRadix] = RangeField(128, SettingType::I32, 2, 0, 3);
    t.f[ChannelRadixEx] = RangeField(132, SettingType::I32, 1, 0, 4); // 4: none chosen
    t.f[ReservedRadixEx] = RangeField(136, SettingType::I32, 4, 0, 4);
    t.f[DataRadixEx] = RangeField(140, SettingType::I32, 4, 0, 4);
    t.f[BusName] = TextField(472, 56, "BUS");
    return t;
}
inline constexpr auto kFieldTable = MakeFields();
} // namespace detail

inline constexpr std::span<const SettingField> kFields{detail::kFieldTable.f};
static_assert(SettingsTableFits(kFields, kSettingsSize));
static_assert(ModuleSizesMatch("midimod", kSettingsSize, kItemRows));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};

class MidiModule : public BusModuleStorage<kItemRows, kSettingsSize>, public BusModuleOf<MidiModule> {
public:
    MidiModule();

    int32_t ShowSetupSheet() override;
    BusTruth IsPacketItemShown(uint16_t kind) override;
    BusTruth GetPacketItemCaption(uint16_t kind, char* out) override;
    BusTruth IsPacketStart(uint16_t k) override { return k == static_cast<uint16_t>(kind::MessageStart); }
    BusTruth GetItemDescription(uint16_t kind, char* out) override;
    BusTruth IsDataKind(int32_t k) override { return k == kind::Data; }
    int32_t RunSetupWizard(int32_t arg) override;
    // Every field at its default, the other bytes 0.
    void ResetSettings() override;

    int64_t Setting(int f) const { return kCodec.Int(settingsBlock, f); }
    void SetSetting(int f, int64_t v) { kCodec.SetInt(settingsBlock, f, v); }
    // Copies the settings colours into the field-kind table.
    void SyncItemColours() override;
    // A time text ("250ns", "0.25us", "1s"; a bare number is nanoseconds) in
    // samples of the attached record.
    double TimeTextToSamples(const char* text) const;

    PacketPage& ListPage() { return m_page; }

protected:
    void DecodeRecord(CBPOParamters& record) override;
    PacketPage* Page() override { return &m_page; }
    bool GroupedRadix(bool extended, RadixGroups& groups) override;

private:
    PacketPage m_page;
};

// The sheet and the setup dialog, installed by the setup library.
using MidiSetupWindows = SetupWindowsOf<MidiModule>;

// One decode of the attached record into the main store and the text list;
// false when the bus has no channel.
bool DecodeMidi(MidiModule& module, const CBPOParamters& record);

} // namespace midimod
