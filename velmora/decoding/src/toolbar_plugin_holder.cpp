/*
 * Binds one button to a dynamically loaded library. Load must succeed before Init or ReadName can
 * find their exports, and Unload calls the plug-in's destroy export, if there is one, before
 * releasing the library.
 */
#include "toolbar_plugin_holder.h"

#include <dlfcn.h>

#include <cstring>

CToolbarPlugInHolder::~CToolbarPlugInHolder()
{
    Unload();
}

bool CToolbarPlugInHolder::Load(const std::string& path)
{
    m_strPath = path;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    // The new library is opened before the old handle is closed, so a failed load keeps the old
    // handle, and reloading the same path does not drop its reference count to zero in between.
    if (m_hInstance)
        dlclose(m_hInstance);
    m_hInstance = handle;
    return true;
}

void* CToolbarPlugInHolder::FindExport(const char* name) const
{
    return m_hInstance ? dlsym(m_hInstance, name) : nullptr;
}

bool CToolbarPlugInHolder::Init(int index)
{
    auto init = reinterpret_cast<InitPlugInFn>(FindExport(kInitPlugInExport));
    if (!init) {
        Unload();
        return false;
    }
    char caption[kPlugInCaptionSize] = {};
    // The plug-in writes one byte of the event flag and the whole check state.
    char* event = reinterpret_cast<char*>(&m_nEvent);
    m_nCommand = init(m_pContext, index, caption, event, &m_nChecked);
    // Forces an end within the buffer even if the plug-in filled all of it.
    caption[kPlugInCaptionSize - 1] = '\0';
    m_strCaption = caption;
    return true;
}

bool CToolbarPlugInHolder::ReadName(char* buffer)
{
    auto name = reinterpret_cast<GetPlugInNameFn>(FindExport(kGetPlugInNameExport));
    if (!name) {
        if (m_hInstance)
            dlclose(m_hInstance);
        m_hInstance = nullptr;
        m_strPath.clear();
        m_strName.clear();
        m_strCaption.clear();
        return false;
    }
    buffer[0] = '\0';
    name(buffer);
    m_strName = buffer;
    return true;
}

bool CToolbarPlugInHolder::Unload()
{
    if (!m_hInstance)
        return false;
    bool destroyed = false;
    if (auto destroy = reinterpret_cast<DestroyPlugInFn>(FindExport(kDestroyPlugInExport))) {
        // Has to come before dlclose, since the function's code lives in the library.
        destroy();
        destroyed = true;
    }
    dlclose(m_hInstance);
    m_hInstance = nullptr;
    m_strPath.clear();
    m_nEvent = 0;
    return destroyed;
}
