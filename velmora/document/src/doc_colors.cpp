// The document's display settings, the colours kept readable on their
// backgrounds, and the main frame's zoom, delay and status read-outs.
#include "capture_host.h"
#include "velmora_doc.h"

#include "platform/profile.h"

namespace velmora {

namespace {

constexpr const char* kColorSection = "CustomColor";
constexpr uint32_t kInverse = 0xFFFFFF;

uint32_t ReadColor(const char* key, uint32_t def)
{
    // The profile stores signed ints, so colours are cast both ways. They are laid out as
    // 0x00BBGGRR, red in the low byte.
    return static_cast<uint32_t>(plat::CProfile::Default()->GetInt(kColorSection, key, static_cast<int>(def)));
}

void WriteColor(const char* key, uint32_t color)
{
    plat::CProfile::Default()->WriteInt(kColorSection, key, static_cast<int>(color));
}

uint32_t WaveBackground() { return ReadColor("BKWaveClr", 0x000000); }

// Reads a colour key, makes it contrast with ref and writes it back.
void AdjustKey(const char* key, uint32_t def, uint32_t ref)
{
    // A missing key is created here: the default, adjusted or not, is written back and from then
    // on counts as the stored colour.
    uint32_t c = ReadColor(key, def);
    CVelmoraDoc::MakeContrastColor(ref, c);
    WriteColor(key, c);
}

} // namespace

int CVelmoraDoc::ReadIndexMode()
{
    return plat::CProfile::Default()->GetInt("AreaDataMode", "IndexMode", kDefaultIndexMode);
}

int CVelmoraDoc::GetItemHeight(int mode) const
{
    // Mode 1 needs an even height, so odd ones are rounded up: 17 gives 18, 16 stays 16. The
    // stored m_nRowHeight is not changed.
    if (mode == 1 && (m_nRowHeight & 1) != 0)
        return m_nRowHeight + 1;
    return m_nRowHeight;
}

// Returns 1 for red, 2 for green, 3 for blue. Ties go to the later component, so every grey, black
// and white count as 3, and equal red and green above blue count as 2.
int CVelmoraDoc::DominantComponent(uint32_t color)
{
    const uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    if (r > g)
        return r > b ? 1 : 3;
    return g > b ? 2 : 3;
}

// Changes c only when it shares its dominant component with ref; a colour with another dominant
// one is taken as distinct enough. Both paths return true, so the result does not tell whether c
// changed.
bool CVelmoraDoc::MakeContrastColor(uint32_t ref, uint32_t& c)
{
    const int kind = DominantComponent(ref);
    if (kind != DominantComponent(c))
        return true;
    uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    const uint32_t refR = ref & 0xFF, refG = (ref >> 8) & 0xFF, refB = (ref >> 16) & 0xFF;
    // The dominant component is pushed to the end opposite ref's, with 127 as the last dark value.
    // On black, grid grey 0xC0C0C0 becomes 0xFFC0C0; on white, white text becomes 0x00FF00,
    // because red is cleared along with blue.
    switch (kind) {
    case 1:
        r = refR > 127 ? 0 : 255;
        break;
    case 2:
        if (refG > 127)
            g = r = 0;
        else
            g = 255;
        break;
    default:
        if (refB > 127)
            b = r = 0;
        else
            b = 255;
        break;
    }
    c = (r | (g << 8) | (b << 16)) & 0x00FFFFFF;
    return true;
}

void CVelmoraDoc::AdjustRowColors()
{
    // Read once before the loop, so all rows are measured against the same background.
    const uint32_t ref = WaveBackground();
    for (const auto& row : m_rows) {
        if (!row)
            continue;
        uint32_t c = row->GetColor();
        MakeContrastColor(ref, c);
        row->SetColor(c);
    }
}

void CVelmoraDoc::AdjustWaveColors()
{
    const uint32_t ref = WaveBackground();
    AdjustKey("CURSOR", 0xFFFFFF, ref);
    AdjustKey("GRID", 0xC0C0C0, ref);
    AdjustKey("UNKNOWLINE", 0x333333, ref);
    // Text drawn on the background takes its exact inverse, 0xFFFFFF on black, and replaces
    // whatever was stored under the key.
    WriteColor("WaveBusTextClr", ref ^ kInverse);
    AdjustKey("WaveBusClr", 0x008000, ref);
    WriteColor("TimeClr", ref ^ kInverse);
}

void CVelmoraDoc::AdjustListColors()
{
    uint32_t c = ReadColor("ListTextClr", 0xFFFFFF);
    // The second call works on the result of the first. With white text, a white first background
    // gives 0x00FF00, and a black second one leaves that alone, as green and blue dominance
    // differ.
    MakeContrastColor(ReadColor("BKListClr1", 0x000000), c);
    MakeContrastColor(ReadColor("BKListClr2", 0x000000), c);
    WriteColor("ListTextClr", c);
}

void CVelmoraDoc::AutoAdjustColors()
{
    // Automatic adjustment is off unless the key is set. The check matters because the steps below
    // overwrite the user's stored colours.
    if (plat::CProfile::Default()->GetInt(kColorSection, "autoclr", 0) == 0)
        return;
    AdjustRowColors();
    AdjustWaveColors();
    AdjustListColors();
}

void CVelmoraDoc::RefreshZoomDisplay()
{
    ICaptureHost* host = GetCaptureHost();
    if (!host || !host->HasMainFrame())
        return;
    // The default index mode lists zoom steps as percentages, any other mode as times; the current
    // scale is shown after the list has been refilled.
    if (ReadIndexMode() == kDefaultIndexMode)
        host->FillZoomPercentList();
    else
        host->FillZoomTimeList();
    host->UpdateZoomText(m_param.GetZoomScale());
}

void CVelmoraDoc::RefreshDelayDisplay()
{
    // Both read-outs below are skipped silently when there is no host or main frame, so they may
    // be called at any time.
    ICaptureHost* host = GetCaptureHost();
    if (host && host->HasMainFrame())
        host->ShowTriggerDelay(*this);
}

void CVelmoraDoc::UpdateStatusBar()
{
    ICaptureHost* host = GetCaptureHost();
    if (host && host->HasMainFrame())
        host->UpdateStatusBar(*this);
}

} // namespace velmora
