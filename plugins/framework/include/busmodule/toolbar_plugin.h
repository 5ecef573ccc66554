/* The plain toolbar plug-in interface: the six exports through which a decoder
 * library puts buttons on the packet list's toolbar, its button records, and
 * the toolbar the host hands to InitPlugIn. Plain C on both sides: no toolkit
 * object and no C++ object crosses it.
 *
 * Calling rules the plug-ins rely on:
 * - the host loads the library once per button and calls InitPlugIn with the
 *   button's index (always below the module's GetToolbarButtonCount), then
 *   GetPlugInName; before freeing each load it calls DestroyPlugIn, so the first
 *   call removes all of the plug-in's buttons and the later ones find none;
 * - the host calls PlugInEventHandler under the lock of that library's bus
 *   module (the lock every decode takes), so a button's state change never
 *   lands inside a decode. */
#ifndef BUSMODULE_TOOLBAR_PLUGIN_H
#define BUSMODULE_TOOLBAR_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A button face: 17 x 16 pixels of 32 bits (0xAARRGGBB), rows top down. */
enum { kToolbarFaceWidth = 17, kToolbarFaceHeight = 16 };

/* State bits of a toolbar button. */
enum { kToolbarButtonChecked = 0x01, kToolbarButtonEnabled = 0x04 };

/* The host's toolbar as a plug-in sees it; the plug-in passes `host` back in every call. */
typedef struct ToolbarHostContext {
    void* host;
    /* Number of buttons on the toolbar. */
    int (*GetButtonCount)(void* host);
    /* Adds one face (kToolbarFaceWidth x kToolbarFaceHeight pixels); its bitmap index, -1 when not added. */
    int (*AddBitmap)(void* host, const uint32_t* pixels);
    /* Inserts a plain button before position (the count appends) with a bitmap index,
       a command id and state bits; 1 when it was inserted. */
    int (*InsertButton)(void* host, int position, int bitmapIndex, int32_t commandId, uint8_t state);
    /* Command id of the button at position, -1 outside the buttons. */
    int32_t (*GetButtonCommand)(void* host, int position);
    /* Removes the button at position; 1 when one was removed. */
    int (*DeleteButton)(void* host, int position);
} ToolbarHostContext;

/* One button of a plug-in's own table (276 bytes). */
typedef struct ToolbarButtonRecord {
    int32_t commandId;       /* toolbar command of the button */
    int32_t bitmapId;        /* face of the button in the plug-in's own artwork */
    int32_t ordinal;         /* 0, 1, 2 ... (not read) */
    char caption[256];       /* English caption, NUL-terminated */
    uint8_t handledByPlugIn; /* 1: PlugInEventHandler; 0: a packet-list filter (GetFiltrateFormat) */
    uint8_t zero[7];
} ToolbarButtonRecord;

#ifdef __cplusplus
#define BUSMODULE_TOOLBAR_ASSERT static_assert
#else
#define BUSMODULE_TOOLBAR_ASSERT _Static_assert
#endif
BUSMODULE_TOOLBAR_ASSERT(sizeof(ToolbarButtonRecord) == 276, "ToolbarButtonRecord is 276 bytes");
BUSMODULE_TOOLBAR_ASSERT(offsetof(ToolbarButtonRecord, bitmapId) == 4, "bitmap id at 4");
BUSMODULE_TOOLBAR_ASSERT(offsetof(ToolbarButtonRecord, ordinal) == 8, "ordinal at 8");
BUSMODULE_TOOLBAR_ASSERT(offsetof(ToolbarButtonRecord, caption) == 12, "caption at 12");
BUSMODULE_TOOLBAR_ASSERT(offsetof(ToolbarButtonRecord, handledByPlugIn) == 268, "handled byte at 268");
BUSMODULE_TOOLBAR_ASSERT(offsetof(ToolbarButtonRecord, zero) == 269, "seven zero bytes at 269");
#undef BUSMODULE_TOOLBAR_ASSERT

/* The caption buffer InitPlugIn fills and the name buffer GetPlugInName fills. */
enum { kPlugInCaptionSize = 256 };

/* The six exports, by name.
 * GetPlugInName: copies the plug-in's internal name (with its NUL) into buffer; its length + 1.
 * InitPlugIn: adds button index to the toolbar; the button's command id (0 for an index outside
 *   the table: nothing added, nothing written). Writes the caption, the handled byte and, where the
 *   plug-in keeps a check state for the button, *checked.
 * DestroyPlugIn: removes every button of the plug-in from the toolbar it was given and lets go of
 *   that toolbar (0 without one).
 * PlugInEventHandler: passes a command of the plug-in to its own handling; ignores others; true.
 * GetPlugInResources: the text "Plug-In 1 Icon" into result (cut to size, terminated); result.
 * GetFiltrateFormat: the field kind a filter button selects and true; else -1 and false. */
typedef int (*GetPlugInNameFn)(char* buffer);
typedef int (*InitPlugInFn)(ToolbarHostContext* toolbar, int index, char* caption, char* handled, int* checked);
typedef int (*DestroyPlugInFn)(void);
typedef int (*PlugInEventHandlerFn)(int commandId, int code, void* extra, void* handlerInfo);
typedef char* (*GetPlugInResourcesFn)(int unused, char* result, int resultSize);
typedef int (*GetFiltrateFormatFn)(int commandId, int16_t* format);

/* Export names. */
static const char* const kInitPlugInExport = "InitPlugIn";
static const char* const kGetPlugInNameExport = "GetPlugInName";
static const char* const kDestroyPlugInExport = "DestroyPlugIn";
static const char* const kPlugInEventHandlerExport = "PlugInEventHandler";
static const char* const kGetPlugInResourcesExport = "GetPlugInResources";
static const char* const kGetFiltrateFormatExport = "GetFiltrateFormat";

#ifdef __cplusplus
}
#endif

#endif
