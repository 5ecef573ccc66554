// Bus module manager: folder scan, probe and binding of decoder libraries.
#include "bus_module_manager.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <map>

namespace {

// Finds decoder libraries in a folder, reads their names and loads one on request. Scan lists the
// files, opens each just long enough to copy its texts, and keeps an entry for those with both
// names. LoadModule finds an entry by internal name, opens the library again and initialises it
// with the host code and model id that Scan noted, so Scan has to run first. The library then
// stays open until FreeBusModule closes the handle kept in its interface.
constexpr char kPluginFolderName[] = "Protocol_PlugInsA";
constexpr char kLibrarySuffix[] = ".so";
constexpr size_t kMaxNameLength = 260;

// A text of a module table, read no further than kMaxNameLength bytes.
std::string TableText(const char* text)
{
    return text ? std::string(text, strnlen(text, kMaxNameLength)) : std::string();
}

bool EndsWith(const std::string& s, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    // A file named only ".so" does not count, as something must stand before the suffix.
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

// The table and interface of an opened library, or null when it has no usable one.
BusModuleTable* BindTable(void* handle, BusModuleInterface** iface)
{
    auto get = reinterpret_cast<QDLAGetBusModuleFn>(dlsym(handle, kBusModuleExport));
    if (!get)
        return nullptr;
    BusModuleTable* table = get();
    // Any table version binds: the decode pass picks its slots by the version.
    if (!table || !table->GetInterface)
        return nullptr;
    *iface = table->GetInterface();
    // Table and interface come from the library, so they can be used only while it is open.
    return *iface ? table : nullptr;
}

} // namespace

CBusModuleManager::CBusModuleManager() = default;

CBusModuleManager::~CBusModuleManager()
{
    ClearModules();
}

std::string CBusModuleManager::ExecutablePath()
{
    char buf[PATH_MAX + 1] = {};
    const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    // readlink adds no end mark, so the length it returns sets the text.
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string CBusModuleManager::PluginFolderForExecutable(const std::string& exePath)
{
    std::string path = exePath;
    // Three cuts turn "/opt/a/b/c/prog" into "/opt/a"; the last name is then replaced, giving the
    // plug-in folder directly under "/opt". A path with too few levels gives an empty text, and no
    // files are then listed.
    for (int cut = 0; cut < 3; ++cut) {
        const size_t slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return {};
        path.resize(slash);
    }
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return path.substr(0, slash + 1) + kPluginFolderName;
}

void CBusModuleManager::Scan()
{
    m_hostCode = kBusHostCode;
    m_modelId = m_modelIdSource ? m_modelIdSource() : 0;
    // Without this a second scan would list the modules twice.
    ClearModules();
    FindModuleFiles();
    ReadModuleNames();
}

void CBusModuleManager::FindModuleFiles()
{
    m_paths.clear();
    // A folder that was set explicitly wins over the one derived from the program's path.
    const std::string folder = m_pluginFolder.empty() ? PluginFolderForExecutable(ExecutablePath()) : m_pluginFolder;
    if (folder.empty())
        return;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (!EndsWith(name, kLibrarySuffix))
            continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        // stat follows links, so a link to a regular file is accepted, while a directory with this
        // suffix is not.
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            m_paths.push_back(path);
    }
    closedir(dir);
}

bool CBusModuleManager::ReadModuleNames()
{
    for (int i = 0; i < static_cast<int>(m_paths.size()); ++i) {
        std::string internalName, description;
        // Skipped files make the indexes of m_modules differ from those of m_paths.
        if (!ReadModuleInfo(i, internalName, description) || internalName.empty() || description.empty())
            continue;
        AddModuleEntry(description, m_paths[static_cast<size_t>(i)], internalName);
    }
    return true;
}

bool CBusModuleManager::ReadModuleInfo(int index, std::string& internalName, std::string& description)
{
    internalName.clear();
    description.clear();
    if (index < 0 || index >= static_cast<int>(m_paths.size()))
        return false;
    // RTLD_LOCAL keeps each library's symbols to itself, as all of them export the same function
    // name.
    void* handle = dlopen(m_paths[static_cast<size_t>(index)].c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    BusModuleInterface* iface = nullptr;
    BusModuleTable* table = BindTable(handle, &iface);
    if (table) {
        // The texts are copied before dlclose, which may unmap the memory they lie in.
        internalName = TableText(table->internalName);
        description = TableText(table->description);
    }
    dlclose(handle);
    return table != nullptr;
}

bool CBusModuleManager::AddModuleEntry(const std::string& description, const std::string& path, const std::string& internalName)
{
    try {
        m_modules.push_back(std::make_unique<BusModuleEntry>(BusModuleEntry{description, path, internalName}));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// If two libraries share an internal name, the one scanned first is used.
bool CBusModuleManager::FindModule(const std::string& internalName, std::string& path) const
{
    for (const auto& e : m_modules) {
        if (e->internalName == internalName) {
            path = e->path;
            return true;
        }
    }
    return false;
}

BusModuleTable* CBusModuleManager::LoadModule(const std::string& internalName)
{
    std::string path;
    if (!FindModule(internalName, path))
        return nullptr;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    BusModuleInterface* iface = nullptr;
    BusModuleTable* table = BindTable(handle, &iface);
    // Stricter than the scan, because both functions are called below.
    if (!table || !iface->SetHostIdentity || !iface->InitBusModule) {
        dlclose(handle);
        return nullptr;
    }
    // Holds back other users of this library's gate until initialisation is over. The gate belongs
    // to the registry and not to the library, so it outlives the dlclose of a failed start.
    std::lock_guard<CBusModuleGate> lock(BusModuleGate(table));
    // Must be set for FreeBusModule, which closes the library through it.
    iface->hInstance = handle;
    iface->SetHostIdentity(m_hostCode, m_modelId);
    if (!BusIsTrue(iface->InitBusModule(iface, kBusHostGeneration))) {
        dlclose(handle);
        return nullptr;
    }
    return table;
}

bool CBusModuleManager::GetModuleInfo(int index, std::string& internalName, std::string& description) const
{
    if (index < 0 || index >= GetModuleCount())
        return false;
    const BusModuleEntry& e = *m_modules[static_cast<size_t>(index)];
    internalName = e.internalName;
    description = e.description;
    return true;
}

void CBusModuleManager::ClearModules()
{
    m_modules.clear();
}

// Needed once for each successful LoadModule, since dlopen counts its openings. The table must not
// be used after the last close.
void FreeBusModule(BusModuleTable* table)
{
    if (!table || !table->GetInterface)
        return;
    BusModuleInterface* iface = table->GetInterface();
    if (iface && iface->hInstance)
        dlclose(iface->hInstance);
}

CBusModuleGate& BusModuleGate(const BusModuleTable* table)
{
    // The gates live as long as the program; the registry's lock is held only for the lookup.
    static std::mutex registryLock;
    // Keyed by table address, so all users of one loaded library share a gate. Entries are not
    // removed, which keeps the returned references valid.
    static std::map<const BusModuleTable*, std::unique_ptr<CBusModuleGate>> gates;
    std::lock_guard<std::mutex> guard(registryLock);
    std::unique_ptr<CBusModuleGate>& g = gates[table];
    if (!g)
        g = std::make_unique<CBusModuleGate>();
    return *g;
}
