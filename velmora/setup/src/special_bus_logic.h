// What the built-in I2C, SPI and UART settings dialogs compute from the document: the
// channels they offer, the rows behind the names, the SPI idle-time check and the UART
// line checks. No widgets here.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CParamClass;

namespace velmora {

class CVelmoraDoc;
class CViewItem;

namespace special_bus {

inline constexpr int kChannelSlots = 32;

// 32 channels, 24 with compression type 1, 16 with type 2.
int ChannelLimit(const CParamClass& p);
// The name of the first non-bus row of each channel below the limit (empty: none).
std::array<std::string, kChannelSlots> ChannelNames(const CVelmoraDoc& doc);
// The I2C lists are usable: the document has a bus row or two rows on different channels.
bool ChannelsAvailable(const CVelmoraDoc& doc);
// The channel of the first non-bus row with exactly this name; -2 when none.
int ChannelOfRowNamed(const CVelmoraDoc& doc, const std::string& name);

// One entry of the SPI channel lists: "name[A3]" and the row behind it.
struct SpiChannelEntry {
    std::string text;
    const CViewItem* row = nullptr;
};
// Shown channel rows below the limit that are no built-in bus and in none, in row order.
std::vector<SpiChannelEntry> SpiChannelEntries(const CVelmoraDoc& doc);
// The first entry beginning with the name (case ignored); else fallback, or 0 when the list
// is shorter; -1 for an empty list.
int SpiSelectIndex(const std::vector<SpiChannelEntry>& entries, const std::string& name, int fallback);

// Unit of the idle-time text: "s", "ms", "us", "ns".
double UnitSeconds(const std::string& unit);
// The idle-time check at sampling frequency f: true when the typed number in its unit is a
// whole number of sample periods as shown; otherwise the corrected value and unit.
struct IdleCheck {
    bool exact = false;
    std::string value;
    std::string unit;
    double seconds = 0.0;
};
IdleCheck CheckIdleTime(const std::string& typed, const std::string& unit, double frequencyHz);

// The list of baud rates ("110" .. "921600"; index 6 is 9600).
const std::vector<int>& BaudRates();
// The rate of a list entry (9600 for an index outside the list).
int BaudOfIndex(int index);
// The sampling point of a "Sample Rate" entry (0.7 for an index outside the list).
double SamplingPointOfIndex(int index);
// One bit time is not shorter than one sample period.
bool BaudFitsRate(double baud, double samplingHz);

} // namespace special_bus
} // namespace velmora
