/*
 * Finds helper programs among the running processes by name, ends them through a handle and raises
 * their windows. The process list is first cut down to this user's other processes, then matched
 * by exact name to give an id, with 0 meaning none. OpenProcessNamed turns such an id into a
 * CProcessHandle, which owns a process descriptor where the system offers one.
 * RaiseWindowsOfProcess takes a plain id and talks to the X server over a connection of its own.
 */
#include "aux_programs.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace velmora {

// A model "AB12" with language 2 gives "AB12_V31200_Language-Tr".
std::string UpdaterArgument(const std::string& displayModelName, int language)
{
    const char* suffix = language == 1 ? "_Language-Si" : language == 2 ? "_Language-Tr" : "_Language-En";
    return displayModelName + "_V31200" + suffix;
}

// For an own name "velmora", both "velmo-x" (the prefix "velmo") and "MYVELMORA" (the capitals at
// the end) pass, while "Velmora" does not, as both comparisons respect case. An empty own name is
// refused first because its empty prefix would match any process.
bool IsOwnProgramName(const std::string& processName, const std::string& ownFileName)
{
    if (ownFileName.empty())
        return false;
    const std::string prefix = ownFileName.substr(0, 5);
    if (processName.compare(0, prefix.size(), prefix) == 0)
        return true;
    std::string upper = ownFileName;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return processName.size() >= upper.size() && processName.compare(processName.size() - upper.size(), upper.size(), upper) == 0;
}

int64_t FindOwnProcess(const std::vector<ProcessEntry>& processes, const std::string& ownFileName)
{
    int64_t found = 0;
    for (const ProcessEntry& p : processes)
        if (IsOwnProgramName(p.name, ownFileName))
            found = p.pid;
    return found;
}

namespace {

bool IsOneOf(const std::string& name, const std::vector<std::string>& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

int64_t FirstProcessNamed(const std::vector<ProcessEntry>& processes, const std::vector<std::string>& names)
{
    for (const ProcessEntry& p : processes)
        if (IsOneOf(p.name, names))
            return p.pid;
    return 0;
}

int64_t LastProcessNamed(const std::vector<ProcessEntry>& processes, const std::vector<std::string>& names)
{
    int64_t found = 0;
    for (const ProcessEntry& p : processes)
        if (IsOneOf(p.name, names))
            found = p.pid;
    return found;
}

std::vector<std::string> CaptureToolNames()
{
    return {kCaptureToolName, "Grabwell"};
}

std::vector<std::string> BannerToolNames()
{
    return {kBannerToolName, "Marquelle-C"};
}

// Ids of 0 and below are refused because kill would take them as process groups. Signal 0 sends
// nothing and just tests that the process exists and may be signalled.
CProcessHandle::CProcessHandle(int64_t pid)
{
    if (pid <= 0)
        return;
#ifdef SYS_pidfd_open
    m_fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (m_fd >= 0)
        fcntl(m_fd, F_SETFD, FD_CLOEXEC);
#endif
    // Without process descriptors the id is kept while the process exists.
    if (m_fd >= 0 || kill(static_cast<pid_t>(pid), 0) == 0)
        m_pid = pid;
}

CProcessHandle::~CProcessHandle()
{
    Close();
}

// The source is emptied so that its destructor does not close the descriptor now held here.
CProcessHandle::CProcessHandle(CProcessHandle&& other) noexcept : m_pid(other.m_pid), m_fd(other.m_fd)
{
    other.m_pid = 0;
    other.m_fd = -1;
}

CProcessHandle& CProcessHandle::operator=(CProcessHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        m_pid = other.m_pid;
        m_fd = other.m_fd;
        other.m_pid = 0;
        other.m_fd = -1;
    }
    return *this;
}

void CProcessHandle::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pid = 0;
}

// True means that SIGTERM was sent, not that the process has ended. With a descriptor, its result
// is final and kill is not tried, since the bare id might by then belong to another process.
bool CProcessHandle::Terminate()
{
    if (m_pid == 0)
        return false;
#ifdef SYS_pidfd_send_signal
    if (m_fd >= 0)
        return syscall(SYS_pidfd_send_signal, m_fd, SIGTERM, nullptr, 0) == 0;
#endif
    return kill(static_cast<pid_t>(m_pid), SIGTERM) == 0;
}

namespace {

// The running processes of this user but this one: a program run by someone else is never ours
// to end or to bring to the front.
std::vector<ProcessEntry> OwnProcesses()
{
    const int64_t me = static_cast<int64_t>(getuid());
    const int64_t self = static_cast<int64_t>(getpid());
    std::vector<ProcessEntry> mine;
    for (ProcessEntry& p : SnapshotProcesses())
        if (p.uid == me && p.pid != self)
            mine.push_back(std::move(p));
    return mine;
}

}  // namespace

int64_t LastOwnProcessNamed(const std::vector<std::string>& names)
{
    return LastProcessNamed(OwnProcesses(), names);
}

// The handle is opened before the owner is checked, so that the check covers the process actually
// held. No match gives id 0 and so an empty handle.
CProcessHandle OpenProcessNamed(const std::vector<std::string>& names)
{
    const int64_t me = static_cast<int64_t>(getuid());
    CProcessHandle handle(FirstProcessNamed(OwnProcesses(), names));
    // The id may have gone to another process between the walk and the opening: check it again.
    struct stat st {};
    if (handle && (stat(("/proc/" + std::to_string(handle.Pid())).c_str(), &st) != 0 ||
                   static_cast<int64_t>(st.st_uid) != me))
        return CProcessHandle();
    return handle;
}

namespace {

// Creates the atom if the server does not know it yet. A failed request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// The request length counts 32-bit units, so at most 4096 values are read, while the reply length
// is in bytes, hence the division by 4: 12 bytes are 3 values. A missing property or another
// format gives an empty list.
std::vector<uint32_t> WindowProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    std::vector<uint32_t> values;
    xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        values.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return values;
}

}  // namespace

bool RaiseWindowsOfProcess(int64_t pid)
{
    int screenIndex = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenIndex);
    // xcb_connect returns an object even when it fails, and that object still has to be released
    // with xcb_disconnect.
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenIndex && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_window_t root = it.data->root;
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
    const xcb_atom_t clientList = Atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t activeAtom = Atom(c, "_NET_ACTIVE_WINDOW");
    // The window manager's list of managed windows; without one, the root's children.
    std::vector<uint32_t> windows = WindowProperty(c, root, clientList, XCB_ATOM_WINDOW);
    if (windows.empty()) {
        if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
            const xcb_window_t* w = xcb_query_tree_children(tree);
            windows.assign(w, w + xcb_query_tree_children_length(tree));
            std::free(tree);
        }
    }
    bool matched = false;
    for (const uint32_t w : windows) {
        const std::vector<uint32_t> owner = WindowProperty(c, w, pidAtom, XCB_ATOM_CARDINAL);
        if (owner.empty() || owner.front() != static_cast<uint32_t>(pid))
            continue;
        matched = true;
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = activeAtom;
        ev.data.data32[0] = 2;  // asked for by a tool acting for the user
        ev.data.data32[1] = XCB_CURRENT_TIME;
        // Sent to the root window with the substructure masks, which is how a window manager
        // receives such requests.
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        // Also asks for the restacking directly, which takes effect where no window manager
        // handles the message.
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    // Requests are buffered, so they have to be flushed before the connection closes.
    xcb_flush(c);
    xcb_disconnect(c);
    return matched;
}

}  // namespace velmora
