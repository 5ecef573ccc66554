// One toolbar button of a decoder library: the library loaded once for it,
// its exports bound by name, the button initialised, the plug-in's name read.
#pragma once
#include <cstdint>
#include <string>

#include "busmodule/toolbar_plugin.h"

class CToolbarPlugInHolder {
public:
    CToolbarPlugInHolder() = default;
    ~CToolbarPlugInHolder();
    CToolbarPlugInHolder(const CToolbarPlugInHolder&) = delete;
    CToolbarPlugInHolder& operator=(const CToolbarPlugInHolder&) = delete;

    // The toolbar handed to InitPlugIn.
    void SetContext(ToolbarHostContext* context) { m_pContext = context; }
    // Keeps the path and loads the library; false (nothing loaded) when it does not load.
    bool Load(const std::string& path);
    // InitPlugIn for button index; without the export the holder unloads itself (false).
    bool Init(int index);
    // GetPlugInName into buffer (at least 256 bytes); without it the library is freed and the holder emptied.
    bool ReadName(char* buffer);
    // DestroyPlugIn when exported, then the library is freed; true when DestroyPlugIn was called.
    bool Unload();

    // Looks up an export of the loaded library (null when none or not loaded).
    void* FindExport(const char* name) const;
    void* GetInstance() const { return m_hInstance; }
    const std::string& GetPath() const { return m_strPath; }
    int GetCommandId() const { return m_nCommand; }
    int GetCommand() const { return m_nCommand; }
    const std::string& GetName() const { return m_strName; }
    const std::string& GetCaption() const { return m_strCaption; }
    int GetState() const { return m_nEvent; }
    bool IsEventButton() const { return (m_nEvent & 0xFF) != 0; }
    int GetChecked() const { return m_nChecked; }
    void SetState(int state) { m_nEvent = state; }
    void SetChecked(uint8_t checked) { m_nChecked = checked; }
    void SetCaption(const std::string& caption) { m_strCaption = caption; }

private:
    std::string m_strPath;
    void* m_hInstance = nullptr;
    ToolbarHostContext* m_pContext = nullptr;
    int32_t m_nCommand = 0;
    std::string m_strName;
    std::string m_strCaption;
    int32_t m_nEvent = 0;
    int32_t m_nChecked = 0;
};
