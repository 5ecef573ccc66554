// Decoder library application object and string loader.
#include "busmodule/plugin_app.h"

#include <dlfcn.h>


namespace {

// The file title of the shared object that holds addr ("libuartmod.so" -> "libuartmod").
std::string LibraryTitle(const void* addr)
{
    Dl_info info{};
    if (!dladdr(addr, &info) || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    const size_t slash = path.find_last_of('/');
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    // Cuts at the first dot, so "libuartmod.so.1" also gives "libuartmod".
    const size_t dot = title.find('.');
    return dot == std::string::npos ? title : title.substr(0, dot);
}

} // namespace

// Without a name, the library is found from this object's own address. That works only if the
// object lies inside a loaded library's image, as a static one does; on the heap the name stays
// empty.
CBusPlugInApp::CBusPlugInApp(const char* appName, const BusStringEntry* strings, size_t count)
    : m_appName(appName ? appName : LibraryTitle(this)), m_strings(strings), m_count(strings ? count : 0)
{
}

CBusPlugInApp::~CBusPlugInApp() = default;

const char* CBusPlugInApp::Find(int id) const
{
    for (size_t i = 0; i < m_count; ++i)
        if (m_strings[i].id == id)
            return m_strings[i].text;
    return nullptr;
}

std::string CBusPlugInApp::LoadString(int id, int language) const
{
    // Translations sit at the ids right after the base text. For id 100 and language 2, 102 is
    // tried first, then 100, and if both are missing the result is empty.
    const int offset = language == 1 ? 1 : (language == 2 ? 2 : 0);
    if (const char* text = Find(id + offset))
        return text;
    if (const char* english = Find(id))
        return english;
    return {};
}
