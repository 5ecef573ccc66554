#include "busmodule/toolbar_buttons.h"

#include <cstring>

namespace {

constexpr const char* kResourceText = "Plug-In 1 Icon";

struct PaletteEntry {
    char key;
    uint32_t argb;
};
// The top byte is the alpha value: each entry here is opaque, while the 0 returned for other keys
// is fully transparent.
constexpr PaletteEntry kPalette[] = {
    {'k', 0xFF000000}, {'w', 0xFFFFFFFF}, {'a', 0xFFA0A0A0}, {'d', 0xFF505050}, {'r', 0xFFD02020},
    {'o', 0xFFF08020}, {'y', 0xFFF0D020}, {'g', 0xFF20A040}, {'c', 0xFF20B0D0}, {'b', 0xFF2060E0},
    {'n', 0xFF102060}, {'m', 0xFFC030C0}, {'p', 0xFF7030A0},
};

uint32_t PaletteColour(char key)
{
    for (const PaletteEntry& e : kPalette)
        if (e.key == key)
            return e.argb;
    return 0;  // '.' and anything unknown: transparent
}

} // namespace

// The name and tables are referred to, not copied, so they must outlive this object.
ToolbarButtons::ToolbarButtons(const char* plugInName, std::span<const ToolbarButtonRecord> buttons,
                               std::span<const ToolbarFilterKind> filters, std::span<const ToolbarFace> faces)
    : m_name(plugInName), m_buttons(buttons), m_filters(filters), m_faces(faces)
{
}

ToolbarButtons::~ToolbarButtons()
{
    // Only lets go of the pointer. Taking the buttons off the toolbar is left to DestroyPlugIn.
    m_toolbar = nullptr;
}

// The result counts the terminating null, so "ABC" gives 4. A caller can pass null first to learn
// the size to allocate.
int ToolbarButtons::GetPlugInName(char* buffer) const
{
    const size_t n = std::strlen(m_name);
    if (buffer)
        std::memcpy(buffer, m_name, n + 1);
    return static_cast<int>(n) + 1;
}

bool ToolbarButtons::IsPlugInCommand(int commandId) const
{
    for (const ToolbarButtonRecord& b : m_buttons)
        if (b.commandId == commandId)
            return true;
    return false;
}

bool ToolbarButtons::FacePixels(int32_t bitmapId, uint32_t* pixels) const
{
    // Clearing first leaves short or null rows, and a face that is not found, transparent. The
    // caller's buffer must hold width times height pixels, stored row by row.
    std::memset(pixels, 0, sizeof(uint32_t) * kToolbarFaceWidth * kToolbarFaceHeight);
    for (const ToolbarFace& f : m_faces) {
        if (f.bitmapId != bitmapId)
            continue;
        for (int y = 0; y < kToolbarFaceHeight; ++y) {
            const char* row = f.rows[y];
            for (int x = 0; row && x < kToolbarFaceWidth && row[x]; ++x)
                pixels[y * kToolbarFaceWidth + x] = PaletteColour(row[x]);
        }
        return true;
    }
    return false;
}

int ToolbarButtons::InitPlugIn(ToolbarHostContext* toolbar, int index, char* caption, char* handled, int* checked)
{
    // The host passes only indexes below the module's button count; any other adds nothing.
    if (index < 0 || index >= ButtonCount())
        return 0;
    const ToolbarButtonRecord& b = m_buttons[static_cast<size_t>(index)];
    if (caption) {
        // Zeroed, then the caption up to the last byte (a bounded strncpy, spelled out).
        std::memset(caption, 0, kPlugInCaptionSize);
        std::memcpy(caption, b.caption, strnlen(b.caption, kPlugInCaptionSize - 1));
    }
    if (handled)
        *handled = static_cast<char>(b.handledByPlugIn);
    const bool on = InitButtonState(index, caption, checked);

    m_toolbar = toolbar;
    if (toolbar && toolbar->GetButtonCount && toolbar->AddBitmap && toolbar->InsertButton) {
        const int position = toolbar->GetButtonCount(toolbar->host);
        uint32_t pixels[kToolbarFaceWidth * kToolbarFaceHeight];
        FacePixels(b.bitmapId, pixels);
        const int bitmap = toolbar->AddBitmap(toolbar->host, pixels);
        const uint8_t state = kToolbarButtonEnabled | (on ? kToolbarButtonChecked : 0);
        toolbar->InsertButton(toolbar->host, position, bitmap, b.commandId, state);
    }
    return b.commandId;
}

int ToolbarButtons::DestroyPlugIn()
{
    ToolbarHostContext* t = m_toolbar;
    if (!t || !t->GetButtonCount || !t->GetButtonCommand || !t->DeleteButton)
        return 0;
    // A removal moves the next button into this position: look at it again.
    for (int i = 0; i < t->GetButtonCount(t->host);) {
        // A removal that fails must still move on, or the loop would try the same button for ever.
        // Buttons with other command ids stay.
        if (IsPlugInCommand(t->GetButtonCommand(t->host, i)) && t->DeleteButton(t->host, i))
            continue;
        ++i;
    }
    // The toolbar is the host's: once the buttons are off it, the plug-in keeps no hold on it.
    m_toolbar = nullptr;
    return 1;
}

int ToolbarButtons::PlugInEventHandler(int commandId, int code, void* extra, void* handlerInfo)
{
    if (IsPlugInCommand(commandId))
        OnCmdMsg(commandId, code, extra, handlerInfo);
    // The answer is 1 whether or not the command belonged to this plug-in.
    return 1;
}

// The first argument is ignored, so any value yields the same text, cut to fit. A null or
// zero-sized buffer is returned untouched.
char* ToolbarButtons::GetPlugInResources(int, char* result, int resultSize) const
{
    if (result && resultSize > 0) {
        std::strncpy(result, kResourceText, static_cast<size_t>(resultSize) - 1);
        result[resultSize - 1] = '\0';
    }
    return result;
}

// An unlisted command gives 0 and a format of -1. The format pointer may be null when only the yes
// or no matters.
int ToolbarButtons::GetFiltrateFormat(int commandId, int16_t* format) const
{
    for (const ToolbarFilterKind& f : m_filters)
        if (f.commandId == commandId) {
            if (format)
                *format = f.kind;
            return 1;
        }
    if (format)
        *format = -1;
    return 0;
}
