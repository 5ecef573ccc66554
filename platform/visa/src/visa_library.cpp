/*
 * Loads a shared library and looks up VISA entry points by name into a table of function pointers.
 * Load drops the previous library first, and keeps the new handle, table and path only when all
 * the lookups have succeeded. The pointers are good only while the library is loaded, so Unload
 * clears the table as well.
 */
#include "platform/visa_library.h"

#include <dlfcn.h>

namespace plat::visa {

namespace {

template <typename F>
bool Bind(void* h, const char* name, F& out)
{
    out = reinterpret_cast<F>(dlsym(h, name));
    return out != nullptr;
}

} // namespace

bool CVisaLibrary::Load(const std::string& path, bool formatted)
{
    Unload();
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps
    // this library's symbols from resolving those of libraries loaded later.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return false;
    VisaCalls c;
    bool ok = Bind(h, "viOpenDefaultRM", c.viOpenDefaultRM) && Bind(h, "viFindRsrc", c.viFindRsrc) &&
              Bind(h, "viOpen", c.viOpen) && Bind(h, "viClose", c.viClose) &&
              Bind(h, "viSetAttribute", c.viSetAttribute) && Bind(h, "viWrite", c.viWrite) &&
              Bind(h, "viRead", c.viRead);
    if (ok && formatted)
        ok = Bind(h, "viPrintf", c.viPrintf) && Bind(h, "viScanf", c.viScanf);
    if (!ok) {
        dlclose(h);
        return false;
    }
    m_handle = h;
    m_calls = c;
    m_path = path;
    return true;
}

void CVisaLibrary::Unload()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
    m_calls = VisaCalls();
    m_path.clear();
}

std::string VisaLibraryPath(const std::string& folder, const std::string& name)
{
    return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name + ".so";
}

} // namespace plat::visa
