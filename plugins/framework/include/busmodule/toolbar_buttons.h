// The toolbar plug-in side of a decoder library, driven by its button table:
// adding a button to the host's toolbar, removing them all, the filter kinds,
// the name and the routing of a button's command. A plug-in gives its table,
// its faces and, where it keeps its own check states or captions, the hooks.
#pragma once
#include <cstdint>
#include <span>
#include <type_traits>

#include "busmodule/bus_module.h"
#include "busmodule/toolbar_plugin.h"

// A filter button and the field kind the packet list filters on for it.
struct ToolbarFilterKind {
    int32_t commandId;
    int16_t kind;
};

// A button face as artwork: 16 rows of 17 keys of the face palette
// ('.' transparent; k black, w white, a grey, d dark grey, r red, o orange,
// y yellow, g green, c cyan, b blue, n navy, m magenta, p purple).
struct ToolbarFace {
    int32_t bitmapId;
    const char* rows[kToolbarFaceHeight];
};

class ToolbarButtons {
public:
    ToolbarButtons(const char* plugInName, std::span<const ToolbarButtonRecord> buttons,
                   std::span<const ToolbarFilterKind> filters, std::span<const ToolbarFace> faces);
    ToolbarButtons(const ToolbarButtons&) = delete;
    ToolbarButtons& operator=(const ToolbarButtons&) = delete;
    virtual ~ToolbarButtons();

    // ---- the six exports
    int GetPlugInName(char* buffer) const;
    int InitPlugIn(ToolbarHostContext* toolbar, int index, char* caption, char* handled, int* checked);
    int DestroyPlugIn();
    int PlugInEventHandler(int commandId, int code, void* extra, void* handlerInfo);
    char* GetPlugInResources(int unused, char* result, int resultSize) const;
    int GetFiltrateFormat(int commandId, int16_t* format) const;

    // One of the table's buttons has that command id.
    bool IsPlugInCommand(int commandId) const;
    // The toolbar of the last InitPlugIn (null before it and after DestroyPlugIn).
    ToolbarHostContext* Toolbar() const { return m_toolbar; }
    int ButtonCount() const { return static_cast<int>(m_buttons.size()); }
    // The pixels of the face with bitmapId (false, and transparent pixels, when the table has none).
    bool FacePixels(int32_t bitmapId, uint32_t* pixels) const;

protected:
    // Steps of a plug-in that keeps check states or translated captions, run after the
    // record's caption and handled byte are out: true when the button starts checked.
    virtual bool InitButtonState(int /*index*/, char* /*caption*/, int* /*checked*/) { return false; }
    // The plug-in's own handling of one of its commands (before the plain routing, which does nothing).
    virtual void OnCmdMsg(int /*commandId*/, int /*code*/, void* /*extra*/, void* /*handlerInfo*/) {}

private:
    const char* m_name;
    std::span<const ToolbarButtonRecord> m_buttons;
    std::span<const ToolbarFilterKind> m_filters;
    std::span<const ToolbarFace> m_faces;
    ToolbarHostContext* m_toolbar = nullptr;
};

// The six exports of a library over its ToolbarButtons object (an expression giving a reference).
#define TOOLBAR_PLUGIN_EXPORTS(buttons)                                                                  \
    BUS_MODULE_EXPORT int GetPlugInName(char* buffer) { return (buttons).GetPlugInName(buffer); }       \
    BUS_MODULE_EXPORT int InitPlugIn(ToolbarHostContext* toolbar, int index, char* caption, char* handled, \
                                     int* checked)                                                      \
    {                                                                                                    \
        return (buttons).InitPlugIn(toolbar, index, caption, handled, checked);                          \
    }                                                                                                    \
    BUS_MODULE_EXPORT int DestroyPlugIn() { return (buttons).DestroyPlugIn(); }                          \
    BUS_MODULE_EXPORT int PlugInEventHandler(int id, int code, void* extra, void* info)                  \
    {                                                                                                    \
        return (buttons).PlugInEventHandler(id, code, extra, info);                                      \
    }                                                                                                    \
    BUS_MODULE_EXPORT char* GetPlugInResources(int unused, char* result, int size)                       \
    {                                                                                                    \
        return (buttons).GetPlugInResources(unused, result, size);                                       \
    }                                                                                                    \
    BUS_MODULE_EXPORT int GetFiltrateFormat(int id, int16_t* format) { return (buttons).GetFiltrateFormat(id, format); } \
    static_assert(std::is_same_v<decltype(&GetPlugInName), GetPlugInNameFn> &&                          \
                  std::is_same_v<decltype(&InitPlugIn), InitPlugInFn> &&                                \
                  std::is_same_v<decltype(&DestroyPlugIn), DestroyPlugInFn> &&                          \
                  std::is_same_v<decltype(&PlugInEventHandler), PlugInEventHandlerFn> &&                \
                  std::is_same_v<decltype(&GetPlugInResources), GetPlugInResourcesFn> &&                \
                  std::is_same_v<decltype(&GetFiltrateFormat), GetFiltrateFormatFn>)
