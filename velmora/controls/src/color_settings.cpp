/*
 * Turns the profile's colour section into a CColorSettings and back, and holds the rules that
 * recolour the other rows when a background changes. One table, kSharedColorKeys, drives the
 * reading, the defaults and the writing, and the SharedColorRow values index both that table and
 * the SharedColors arrays. The contrast functions work in place on such an array and touch neither
 * the profile nor a window. The row texts must be registered before the sheet loads them.
 */
#include "color_settings.h"

#include <mutex>

#include "platform/profile.h"
#include "platform/string_table.h"
#include "velmora_doc.h"

namespace velmora {

// The order must match SharedColorRow, since rows are used as indexes here; moving a line would
// attach a key to another row's colour. Row 2 is the only one whose two values differ: 0x313131
// when missing, 0x313104 as default.
const std::array<ColorKey, kSharedColorCount> kSharedColorKeys = {{
    {"BKWaveClr", 0x000000, 0x000000},
    {"BKListClr1", 0x000000, 0x000000},
    {"BKListClr2", 0x313131, 0x313104},
    {"CURSOR", 0xFFFFFF, 0xFFFFFF},
    {"GRID", 0xC0C0C0, 0xC0C0C0},
    {"UNKNOWLINE", 0x333333, 0x333333},
    {"WaveBusClr", 0x008000, 0x008000},
    {"WaveBusTextClr", 0xFFFFFF, 0xFFFFFF},
    {"ListTextClr", 0xFFFFFF, 0xFFFFFF},
    {"TimeClr", 0xFFFFFF, 0xFFFFFF},
    {"BusError", 0x0000FF, 0x0000FF},
    {"BusErrorText", 0xFFFFFF, 0xFFFFFF},
    {"EnableBar", 0x818080, 0x818080},
    {"Busunline", 0x333333, 0x333333},
}};

CColorSettings CColorSettings::Read(const plat::CProfile& profile)
{
    CColorSettings s;
    for (int i = 0; i < kSharedColorCount; ++i)
        s.colors[i] = static_cast<uint32_t>(
            profile.GetInt(kColorSection, kSharedColorKeys[i].key, static_cast<int>(kSharedColorKeys[i].missing)));
    s.whitePrint = profile.GetInt(kColorSection, "WhilePrint", kWhitePrintMissing) != 0;
    s.contrast = profile.GetInt(kColorSection, "Contrast", kContrastMissing) != 0;
    s.analogColor = static_cast<uint32_t>(
        profile.GetInt(kColorSection, "AnalogClr", static_cast<int>(kAnalogColorMissing)));
    s.analogPen = profile.GetInt(kColorSection, "AnalogPen", kAnalogPenMissing);
    return s;
}

SharedColors CColorSettings::DefaultColors()
{
    SharedColors c{};
    for (int i = 0; i < kSharedColorCount; ++i)
        c[i] = kSharedColorKeys[i].defaultValue;
    return c;
}

ColorKeyWriter ProfileColorWriter(plat::CProfile& profile)
{
    // The writer keeps a reference, so the profile must outlive it.
    return [&profile](const char* key, int value) { profile.WriteInt(kColorSection, key, value); };
}

void WriteSharedColors(const ColorKeyWriter& write, const SharedColors& colors, bool whitePrint, bool contrast)
{
    write("WhilePrint", whitePrint ? 1 : 0);
    write("Contrast", contrast ? 1 : 0);
    for (int i = 0; i < kSharedColorCount; ++i)
        write(kSharedColorKeys[i].key, static_cast<int>(colors[i]));
}

uint32_t ContrastColor(uint32_t reference, uint32_t color)
{
    CVelmoraDoc::MakeContrastColor(reference, color);
    return color;
}

void ContrastFromWaveBackground(SharedColors& c)
{
    // Row 0 is the reference and is not in the list, so it stays as picked; the two bus error rows
    // and the bus unknown line are left alone as well.
    const uint32_t ref = c[kRowWaveBackground];
    for (int row : {kRowListBackground1, kRowListBackground2, kRowCursor, kRowGrid, kRowUnknownLine, kRowDefaultBus,
                    kRowSignalFilterBar})
        c[row] = ContrastColor(ref, c[row]);
    // The inverse flips each bit of the three components: a background of 0x313131 gives text of
    // 0xCECECE.
    c[kRowBusText] = ref ^ 0xFFFFFF;
    c[kRowTimeText] = ref ^ 0xFFFFFF;
    // The list backgrounds may have moved: keep the list text readable on them.
    ContrastFromListBackground(c);
}

void ContrastFromListBackground(SharedColors& c)
{
    // The second pass starts from the first one's result, so list background 2 has the last word.
    uint32_t text = ContrastColor(c[kRowListBackground1], c[kRowListText]);
    c[kRowListText] = ContrastColor(c[kRowListBackground2], text);
}

uint32_t DefaultChannelColor(int channel)
{
    static constexpr uint32_t kTable[8] = {0x000080, 0x0000FF, 0x4080FF, 0x00FFFF,
                                           0x80FF00, 0xFF0000, 0xFF00FF, 0x808080};
    // The second modulo keeps a negative channel in range: -1 % 8 is -1, plus 8 is 7, so channel
    // -1 takes the last entry.
    return kTable[((channel % 8) + 8) % 8];
}

unsigned SharedColorNameId(int row)
{
    // Only rows 0..11 have consecutive string ids (row 11 gives 61824); rows 12 and 13 need their
    // own.
    if (row == kRowSignalFilterBar)
        return kIdsSignalFilterBar;
    if (row == kRowBusUnknownLine)
        return kIdsBusUnknownLine;
    return kIdsWaveBackground + static_cast<unsigned>(row);
}

namespace {

const plat::StringEntry kColorStrings[] = {
    {kIdsEmptyList, "There are no items to show in this view.", nullptr, nullptr},
    {kIdsBusUnknownLine, "Bus Unknown Line", nullptr, nullptr},
    {kIdsSheetOkText, "OK", nullptr, nullptr},
    {kIdsSheetCancelText, "Cancel", nullptr, nullptr},
    {kIdsSheetHelpText, "Help", nullptr, nullptr},
    {kIdsSheetDefaultText, "Default", nullptr, nullptr},
    {kIdsColorSettingCaption, "Color Setting", nullptr, nullptr},
    {kIdsColumnName, "Name", nullptr, nullptr},
    {kIdsColumnRelating, "Relating", nullptr, nullptr},
    {kIdsColumnColor, "Color", nullptr, nullptr},
    {kIdsColumnLineWidth, "Linewidth", nullptr, nullptr},
    {61813, "Waveform Background", nullptr, nullptr},
    {61814, "List Background 1", nullptr, nullptr},
    {61815, "List Background 2", nullptr, nullptr},
    {61816, "Cursor", nullptr, nullptr},
    {61817, "Grid", nullptr, nullptr},
    {61818, "Unknown Line", nullptr, nullptr},
    {61819, "Default Bus", nullptr, nullptr},
    {61820, "Bus Text", nullptr, nullptr},
    {61821, "List Text", nullptr, nullptr},
    {61822, "Time Text", nullptr, nullptr},
    {61823, "Bus Error", nullptr, nullptr},
    {61824, "Bus Error Text", nullptr, nullptr},
    {kIdsSignalFilterBar, "Signal Filter Bar", nullptr, nullptr},
    {kIdsAnalogWaveform, "Analog Waveform", nullptr, nullptr},
};

}  // namespace

void RegisterColorSettingStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kColorStrings); });
}

}  // namespace velmora
