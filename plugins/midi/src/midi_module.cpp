// midimod's tables and the slots that are the MIDI module's own.
#include "midi_module.h"

#include <cstring>

#include "busmodule/time_text.h"

namespace midimod {

namespace {

// Message rows 19-42 and the MidiColors entry each takes its colour from.
struct MessageRow {
    int16_t kind;
    const char* name;
    // An index into the MidiColors entries, not an RGB value: it looks up kDefaultColours for the
    // built-in colour and, through ColourField, the setting that holds the user's colour.
    Colour colour;
};
// The position here fixes the item row: entry i becomes row 19 + i, so Note On (i = 1) is row 20.
// MakeRows and SyncItemColours both loop over 24 entries by a literal count, so adding or removing
// an entry means changing both loops and kItemRows too.
constexpr MessageRow kMessages[] = {
    {kind::NoteOff, "Note Off", cNoteOff},
    {kind::NoteOn, "Note On", cNoteOn},
    {kind::PolyPressure, "Poly Pressure", cPolyPressure},
    {kind::ControlChange, "Control Change", cControlChange},
    {kind::ProgramChange, "Program Change", cProgramChange},
    {kind::ChannelPressureMessage, "Channel Pressure", cChannelPressure},
    {kind::PitchBend, "Pitch Bend", cPitchBend},
    {kind::LocalControl, "Local control", cLocalControl},
    {kind::AllNotesOff, "All notes off", cAllNotesOff},
    {kind::OmniOn, "Omni on", cOmniOn},
    {kind::OmniOff, "Omni off", cOmniOff},
    {kind::Mono, "Mono", cMono},
    {kind::Poly, "Poly", cPoly},
    {kind::SongPositionPointer, "Song Position Pointer", cSongPositionPointer},
    {kind::SongSelect, "Song Select", cSongSelect},
    {kind::TuneRequest, "Tune Request", cTuneRequest},
    {kind::EndOfExclusive, "End of Exclusive", cEndOfExclusive},
    {kind::MidiClock, "MIDI Clock", cMidiClock},
    {kind::Start, "Start", cStart},
    {kind::Continue, "Continue", cContinue},
    {kind::Stop, "Stop", cStop},
    {kind::ActiveSensing, "Active Sensing", cActiveSensing},
    {kind::SystemReset, "System Reset", cSystemReset},
    {kind::SystemExclusive, "System Exclusive", cSystemExclusive},
};
constexpr int kFirstMessageRow = 19;
constexpr int kChannelRow = 16, kReservedRow = 17;

// Rows 1-15: the data kinds.
constexpr PacketItemRow kDataRows[] = {
    {4001, "Pitch", "P", 0x33CC33, 8},          {4002, "Velocity", "V", 0x33CC33, 8},
    {4003, "Pressure", "P", 0x33CC33, 8},       {4004, "Parameter Number", "PN", 0x33CC33, 8},
    {4005, "Setting", "S", 0x33CC33, 8},        {4006, "Program Selection", "PS", 0x33CC33, 8},
    {4007, "Channel Pressure", "CP", 0x33CC33, 8}, {4008, "Data", "DTA", 0x33CC33, 8},
    {4009, "Local control", "LC", 0x33CC33, 8}, {4010, "All Notes Off", "ANO", 0x33CC33, 8},
    {4011, "Omni Mode Off", "OMO", 0x33CC33, 8}, {4012, "Omni Mode On", "OMO", 0x33CC33, 8},
    {4013, "Mono Mode", "MM", 0x33CC33, 8},     {4014, "Poly Mode", "PM", 0x33CC33, 8},
    {4015, "Song Number", "SN", 0x33CC33, 8},
};

// Evaluated at compile time, so a row index beyond kItemRows stops the build instead of writing
// outside the array.
constexpr auto MakeRows()
{
    struct Rows {
        PacketItemRow r[kItemRows];
    } t{};
    t.r[0] = {kind::Unknown, "Unknown", "U", 0x333333, 0};
    for (int i = 0; i < 15; ++i)
        t.r[1 + i] = kDataRows[i];
    t.r[kChannelRow] = {kind::Channel, "Channel", "CH", 0x8E80FF, 4};
    t.r[kReservedRow] = {kind::Reserved, "Reserved", "RD", 0xC26DEB, 8};
    t.r[18] = {kind::Error, "Error", "Err", 0x9900CC, 8};
    // A message's one name serves as both its long and its short text, unlike the data rows, which
    // carry an abbreviation.
    for (int i = 0; i < 24; ++i)
        t.r[kFirstMessageRow + i] = {kMessages[i].kind, kMessages[i].name, kMessages[i].name,
                                     kDefaultColours[kMessages[i].colour], 8};
    return t;
}
constexpr auto kRows = MakeRows();

constexpr BusStringEntry kStrings[] = {
    {2, "OK"},
    {5, "Cancel"},
    {8, "Help"},
    {19, "The subitem of Protocol Analyzer must be more than 1!"},
    {22, "PROTOCOL ANALYZER MIDI"},
    {28, "Default"},
    {31, "Binary"},
    {34, "Decimal"},
    {37, "Hexadecimal"},
    {40, "Default"},
    {46, "FORMAT ERROR"},
};
// Must match an id in kStrings, since the text is fetched by id and not by position.
constexpr int kNoChannelString = 19;
constexpr int kDescriptionString = 46;

// The same fifteen kinds as kDataRows. They share one page entry, one colour setting and one
// number base, so a kind added to the rows must be added here as well.
constexpr uint16_t kDataKinds[] = {4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008,
                                   4009, 4010, 4011, 4012, 4013, 4014, 4015};
constexpr uint16_t kChannelKinds[] = {kind::Channel};
constexpr uint16_t kReservedKinds[] = {kind::Reserved};

// The packet-list page: one entry per MidiColors item (same order), then
// the description line and Error.
constexpr uint16_t KindOfColour(int c)
{
    // Finds the message that uses a given colour entry. Channel, Reserved and Data belong to no
    // message and would give 0, which is why kPageItems names their kind lists by hand.
    for (const MessageRow& m : kMessages)
        if (m.colour == c)
            return static_cast<uint16_t>(m.kind);
    return 0;
}
template <int C>
struct MessageKinds {
    // A static one-element array for each colour, because a page entry points at its kinds and
    // needs storage that outlives the Message call.
    static constexpr uint16_t kinds[] = {KindOfColour(C)};
};
constexpr uint16_t kDescribeKinds[] = {0};
constexpr uint16_t kErrorKinds[] = {kind::Error};
template <int C>
constexpr PacketPageItem Message()
{
    return {nullptr, MessageKinds<C>::kinds, 1, kDefaultColours[C]};
}
constexpr PacketPageItem kPageItems[] = {
    {nullptr, kChannelKinds, 1, kDefaultColours[cChannel]},
    Message<cNoteOff>(), Message<cPolyPressure>(), Message<cProgramChange>(), Message<cPitchBend>(),
    Message<cAllNotesOff>(), Message<cOmniOn>(), Message<cPoly>(), Message<cSongSelect>(),
    Message<cEndOfExclusive>(), Message<cStart>(), Message<cStop>(), Message<cSystemReset>(),
    {nullptr, kReservedKinds, 1, kDefaultColours[cReserved]},
    {nullptr, kDataKinds, 1, kDefaultColours[cData]},
    Message<cNoteOn>(), Message<cControlChange>(), Message<cChannelPressure>(), Message<cLocalControl>(),
    Message<cOmniOff>(), Message<cMono>(), Message<cSongPositionPointer>(), Message<cTuneRequest>(),
    Message<cMidiClock>(), Message<cContinue>(), Message<cActiveSensing>(), Message<cSystemExclusive>(),
    {nullptr, kDescribeKinds, 1, 0xFF0505},
    {nullptr, kErrorKinds, 1, 0x9900CC},
};
// Catches a missing or surplus entry, but not two entries in the wrong order; the order has to be
// checked against MidiColors by hand.
static_assert(std::size(kPageItems) == kColourCount + 2 && std::size(kPageItems) <= PacketPage::kMaxItems);
// Idle marks, boundaries and message starts are never listed.
constexpr uint16_t kHiddenKinds[] = {kind::Unknown, kind::Boundary, kind::MessageStart, 6};

} // namespace

MidiModule::MidiModule()
    : BusModuleOf({FindModuleIdentity("midimod"), "MIDI MODULE V1.00.00", image.items, kItemRows, settingsBlock,
                   &kCodec, kStrings},
                  image.table),
      m_page(kPageItems, kHiddenKinds)
{
    // Filled in the body, after the base and the members are constructed; the base was handed just
    // the addresses of these tables.
    FillPacketItems(kRows.r, image.items);
    ResetSettings();
}

void MidiModule::ResetSettings()
{
    // Clears the whole block first, so that any byte the codec does not write still has a known
    // value. The item rows keep their colours until SyncItemColours runs.
    std::memset(settingsBlock, 0, sizeof settingsBlock);
    kCodec.Reset(settingsBlock);
}

// Copies the colour settings into the item rows. Rows 0 (Unknown) and 18 (Error) are left alone
// and keep the colours given in MakeRows.
void MidiModule::SyncItemColours()
{
    PacketItemRecord* items = Items();
    for (int row = 1; row <= 15; ++row)
        items[row].colour = static_cast<uint32_t>(Setting(ColourField(cData)));
    items[kChannelRow].colour = static_cast<uint32_t>(Setting(ColourField(cChannel)));
    items[kReservedRow].colour = static_cast<uint32_t>(Setting(ColourField(cReserved)));
    for (int i = 0; i < 24; ++i)
        items[kFirstMessageRow + i].colour = static_cast<uint32_t>(Setting(ColourField(kMessages[i].colour)));
}

int32_t MidiModule::ShowSetupSheet()
{
    // Without a record holding at least one channel the sheet is not opened: the user gets the
    // message and the caller gets 0.
    if (!Record() || Record()->GetChannelCount() < 1) {
        ShowMessage(LoadStringById(kNoChannelString));
        return 0;
    }
    const int32_t result = MidiSetupWindows::RunSheet(*this);
    // Any result other than 1 leaves the item rows' colours as they were.
    if (result == 1)
        SyncItemColours();
    return result;
}

int32_t MidiModule::RunSetupWizard(int32_t mode)
{
    // Without a dialog: closed as cancelled; the list is rebuilt however it closes.
    const int32_t result = MidiSetupWindows::RunDialog(*this, mode);
    // The channel is read after the dialog has closed, so a choice just made there is the one
    // listed.
    BuildBusSignalList("MIDI", "MIDI", static_cast<int>(Setting(MidiChannel)));
    return result;
}

BusTruth MidiModule::IsPacketItemShown(uint16_t k)
{
    return m_page.IsShown(k) ? 1 : 0;
}

BusTruth MidiModule::GetPacketItemCaption(uint16_t k, char* out)
{
    return CaptionFromRows(k, out, static_cast<uint16_t>(kind::Unknown));
}

BusTruth MidiModule::GetItemDescription(uint16_t k, char* out)
{
    // Error is the one kind with a description; for the others out is left unwritten.
    if (k != kind::Error)
        return 0;
    CopyPacketText(out, LoadStringById(kDescriptionString));
    return 1;
}

bool MidiModule::GroupedRadix(bool extended, RadixGroups& groups)
{
    // The repair is written into the settings block, so it lasts beyond this call. The plain form
    // changes no settings.
    if (extended) {
        // Out-of-range choices are repaired first: none for data and Reserved, decimal for Channel.
        if (!kCodec.InRange(settingsBlock, DataRadixEx))
            SetSetting(DataRadixEx, 4);
        if (!kCodec.InRange(settingsBlock, ReservedRadixEx))
            SetSetting(ReservedRadixEx, 4);
        if (!kCodec.InRange(settingsBlock, ChannelRadixEx))
            SetSetting(ChannelRadixEx, 1);
    }
    // The kind lists are spans over static arrays, so the groups stay valid after this function
    // returns.
    const struct {
        int field;
        std::span<const uint16_t> kinds;
    } sources[] = {{extended ? DataRadixEx : DataRadix, kDataKinds},
                   {extended ? ChannelRadixEx : ChannelRadix, kChannelKinds},
                   {extended ? ReservedRadixEx : ReservedRadix, kReservedKinds}};
    for (const auto& s : sources) {
        const int base = static_cast<int>(kCodec.IntOrDefault(settingsBlock, s.field));
        // In the extended form base 4 means no group. With Data 4, Channel 1 and Reserved 4, one
        // group {1, Channel} is added and countsActive is true; with all three at 4 none is added.
        // The plain form adds all three. Groups go in at groups.count, which is not reset here.
        if (!extended || base != 4)
            groups.groups[groups.count++] = {base, s.kinds};
    }
    // The first form fills the lists whatever the "Activate" box says; the
    // second answers when any group has a base.
    groups.countsActive = extended ? groups.count > 0 : Setting(RadixActive) != 0;
    groups.listsActive = true;
    return true;
}

double MidiModule::TimeTextToSamples(const char* text) const
{
    // A null text is read as an empty one, and with no record the sampling rate passed on is 0.
    return timetext::TimeTextToSampleCount(text ? text : "", Record() ? Record()->m_dSampleFreq : 0.0);
}

void MidiModule::DecodeRecord(CBPOParamters& record)
{
    // Replaces the previous contents of the main store. It can also change the MidiChannel
    // setting, when the chosen channel is not in the record and the first one is used instead. The
    // bool result is dropped: on false the scan never ran.
    DecodeMidi(*this, record);
}

} // namespace midimod
