// The plain toolbar plug-in interface: the exports through which a decoder
// library puts buttons on the packet list's toolbar, and the toolbar the host
// hands to InitPlugIn. Both sides are plain C: no toolkit object crosses.
#pragma once
#include <cstdint>

extern "C" {

// The host's toolbar as a plug-in sees it. The plug-in passes `host` back in every call.
struct ToolbarHostContext {
    void* host;
    // Number of buttons on the toolbar.
    int (*GetButtonCount)(void* host);
    // Inserts a button at position (the count appends): its command id, caption (tooltip),
    // a 17 x 16 face of 32-bit BGRA pixels (null: a plain face) and its check state.
    // Answers the new button's position, -1 when it was not added.
    int (*InsertButton)(void* host, int position, int32_t commandId, const char* caption,
                        const uint32_t* face17x16, int checked);
    // Command id of the button at position, -1 outside the buttons.
    int32_t (*GetButtonCommand)(void* host, int position);
    // Removes the button at position; 1 when one was removed.
    int (*DeleteButton)(void* host, int position);
};

// One button of a plug-in's own table (276 bytes).
struct ToolbarButtonRecord {
    int32_t commandId;
    int32_t bitmapId;
    int32_t ordinal;
    char caption[256];
    uint8_t handledByPlugIn;  // 1: PlugInEventHandler; 0: a packet-list filter (GetFiltrateFormat)
    uint8_t zero[7];
};
static_assert(sizeof(ToolbarButtonRecord) == 276);

// The exports, by name.
using GetPlugInNameFn = int (*)(char* buffer);
using InitPlugInFn = int (*)(ToolbarHostContext* toolbar, int index, char* caption, char* handled, int* checked);
using DestroyPlugInFn = int (*)();
using PlugInEventHandlerFn = int (*)(int commandId, int code, void* extra, void* handlerInfo);
using GetFiltrateFormatFn = int (*)(int commandId, int16_t* kind);

}  // extern "C"

// Export names.
inline constexpr const char* kInitPlugInExport = "InitPlugIn";
inline constexpr const char* kGetPlugInNameExport = "GetPlugInName";
inline constexpr const char* kDestroyPlugInExport = "DestroyPlugIn";
inline constexpr const char* kPlugInEventHandlerExport = "PlugInEventHandler";
inline constexpr const char* kGetFiltrateFormatExport = "GetFiltrateFormat";
// The caption buffer InitPlugIn fills.
inline constexpr int kPlugInCaptionSize = 256;
