// The display colours every window shares ("CustomColor" in the profile), the
// two display options beside them, and the contrast rules that keep the
// foreground colours readable on a new background.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

namespace plat {
class CProfile;
}

namespace velmora {

// One of the 14 shared colours: its key, its value when the key is missing and what the
// colour sheet's "Default" button puts in its place.
struct ColorKey {
    const char* key;
    uint32_t missing;
    uint32_t defaultValue;
};

inline constexpr int kSharedColorCount = 14;
enum SharedColorRow : int {
    kRowWaveBackground = 0,
    kRowListBackground1,
    kRowListBackground2,
    kRowCursor,
    kRowGrid,
    kRowUnknownLine,
    kRowDefaultBus,
    kRowBusText,
    kRowListText,
    kRowTimeText,
    kRowBusError,
    kRowBusErrorText,
    kRowSignalFilterBar,
    kRowBusUnknownLine,
};
// The 14 keys in the order of the colour page's rows (and of the sheet's OK).
extern const std::array<ColorKey, kSharedColorCount> kSharedColorKeys;

inline constexpr const char* kColorSection = "CustomColor";
inline constexpr uint32_t kAnalogColorMissing = 0xFFFFFF;
inline constexpr int kAnalogPenMissing = 0;
inline constexpr int kWhitePrintMissing = 1;
inline constexpr int kContrastMissing = 0;

using SharedColors = std::array<uint32_t, kSharedColorCount>;

// The shared colours and options as the profile holds them.
struct CColorSettings {
    SharedColors colors{};
    bool whitePrint = true;
    bool contrast = false;
    uint32_t analogColor = kAnalogColorMissing;
    int analogPen = kAnalogPenMissing;

    // Every key with its missing value.
    static CColorSettings Read(const plat::CProfile& profile);
    // The "Default" column.
    static SharedColors DefaultColors();
};

// Where the sheet's OK writes its keys (key, value), in the order written.
using ColorKeyWriter = std::function<void(const char* key, int value)>;
ColorKeyWriter ProfileColorWriter(plat::CProfile& profile);
// OK of the colour sheet for the shared part: "WhilePrint", "Contrast", then the 14 colours.
void WriteSharedColors(const ColorKeyWriter& write, const SharedColors& colors, bool whitePrint, bool contrast);

// A colour pushed away from the reference when both share the dominant component.
uint32_t ContrastColor(uint32_t reference, uint32_t color);
// The colours after a new waveform background (row 0): the backgrounds, cursor, grid,
// unknown line, default bus and signal-filter bar adjusted against it, bus and time text its
// inverse, the list text kept readable on the list backgrounds.
void ContrastFromWaveBackground(SharedColors& colors);
// The list text adjusted against list background 1, then list background 2.
void ContrastFromListBackground(SharedColors& colors);

// The default colour of a channel row (by channel number modulo 8) and of a bus row.
uint32_t DefaultChannelColor(int channel);
inline constexpr uint32_t kDefaultBusRowColor = 0x008000;

// The texts of the colour sheet, its pages and its list (registered once).
void RegisterColorSettingStrings();
enum ColorSettingString : unsigned {
    kIdsEmptyList = 158,
    kIdsBusUnknownLine = 133,
    kIdsSheetOkText = 61461,
    kIdsSheetCancelText = 61462,
    kIdsSheetHelpText = 61463,
    kIdsSheetDefaultText = 61464,
    kIdsColorSettingCaption = 61788,
    kIdsColumnName = 61809,
    kIdsColumnRelating = 61810,
    kIdsColumnColor = 61811,
    kIdsColumnLineWidth = 61812,
    kIdsWaveBackground = 61813,  // .. 61824 the rows 0..11
    kIdsSignalFilterBar = 61830,
    kIdsAnalogWaveform = 65043,
};
// The row name string of a shared colour row.
unsigned SharedColorNameId(int row);

}  // namespace velmora
