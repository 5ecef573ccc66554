// Sessions of the VISA layer. One lock guards the table of objects; each
// instrument session has its own lock for its exchanges, so a slow read on
// one instrument never holds up another. Messages are framed with "\n":
// each write ends with one, a read ends at one, except inside a reply that
// starts with a definite-length block ("#", n, n digits of its length), whose
// bytes are data whatever they are.
#include "platform/visa_io.h"
#include "visa_transport.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace plat::visa {

namespace {

using Clock = std::chrono::steady_clock;

struct Object {
    enum Kind { ResourceManager, Instrument, FindList } kind = ResourceManager;
    ViObject owner = 0;
    // resource manager
    Remap remap;
    // instrument
    std::mutex io;
    std::unique_ptr<CTransport> link;
    std::string pending;  // bytes received after the last reply's end
    bool inReply = false;  // the pending bytes continue a reply a read has begun
    size_t blockLeft = 0;  // bytes of the reply's definite-length block still to come
    uint32_t timeoutMs = kDefaultTimeoutMs;
    double scale = 1.0;
    // find list
    std::vector<std::string> names;
    size_t next = 0;
};

std::mutex g_mutex;
std::map<ViObject, std::shared_ptr<Object>> g_objects;
ViObject g_next = 1;

ViObject Add(std::shared_ptr<Object> o)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ViObject id = g_next++;
    if (g_next == 0)
        g_next = 1;
    g_objects[id] = std::move(o);
    return id;
}

std::shared_ptr<Object> Get(ViObject id, Object::Kind kind)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_objects.find(id);
    if (it == g_objects.end() || it->second->kind != kind)
        return nullptr;
    return it->second;
}

void CopyName(const std::string& name, char* desc)
{
    if (!desc)
        return;
    const size_t n = std::min(name.size(), size_t(VI_FIND_BUFLEN - 1));
    std::memcpy(desc, name.data(), n);
    desc[n] = '\0';
}

bool HasWildcard(const std::string& s) { return s.find_first_of("?*+[") != std::string::npos; }

std::vector<std::string> SplitName(const std::string& name)
{
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
        const size_t sep = name.find("::", at);
        parts.push_back(name.substr(at, sep == std::string::npos ? std::string::npos : sep - at));
        if (sep == std::string::npos)
            break;
        at = sep + 2;
    }
    return parts;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Where a resource goes: the first remap entry that matches, else a TCPIP name's own host.
bool Resolve(const Remap& remap, const std::string& name, std::string& host, int& port)
{
    for (const RemapEntry& e : remap.entries)
        if (MatchExpression(e.pattern, name)) {
            host = e.host;
            port = e.port;
            return true;
        }
    const std::vector<std::string> parts = SplitName(name);
    if (parts.size() < 3 || Upper(parts[0]).rfind("TCPIP", 0) != 0)
        return false;  // USB, GPIB and serial resources are reached through the remap
    host = parts[1];
    const std::string kind = Upper(parts.back());
    if (kind == "SOCKET" && parts.size() == 4) {
        char* end = nullptr;
        const long p = std::strtol(parts[2].c_str(), &end, 10);
        if (!end || *end || p <= 0 || p > 65535)
            return false;
        port = int(p);
        return true;
    }
    if (kind == "INSTR") {
        port = kDefaultInstrPort;
        return true;
    }
    return false;
}

// The length of the definite-length block header that bytes start with, its data length in
// data; 0 when they start no block, npos while the header is still incomplete.
size_t BlockHeader(const std::string& bytes, size_t& data)
{
    if (bytes.empty() || bytes[0] != '#')
        return 0;
    if (bytes.size() < 2)
        return std::string::npos;
    if (bytes[1] < '1' || bytes[1] > '9')
        return 0;
    const size_t digits = size_t(bytes[1] - '0');
    if (bytes.size() < 2 + digits)
        return std::string::npos;
    data = 0;
    for (size_t i = 2; i < 2 + digits; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(bytes[i])))
            return 0;
        data = data * 10 + size_t(bytes[i] - '0');
    }
    return 2 + digits;
}

int ScaledMs(uint32_t ms, double scale)
{
    if (ms == VI_TMO_INFINITE)
        return -1;
    const double v = std::ceil(double(ms) * scale);
    return v > 2e9 ? 2000000000 : int(v);
}

int RemainingMs(Clock::time_point deadline, bool infinite)
{
    if (infinite)
        return -1;
    // Rounded up: a time-out never ends early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

} // namespace

ViStatus OpenDefaultRM(ViSession* vi)
{
    if (!vi)
        return VI_ERROR_INV_OBJECT;
    auto o = std::make_shared<Object>();
    o->kind = Object::ResourceManager;
    if (const char* path = std::getenv(kRemapVariable); path && *path)
        o->remap = ReadRemapFile(path);
    *vi = Add(std::move(o));
    return VI_SUCCESS;
}

ViStatus FindRsrc(ViSession rm, const char* expr, ViFindList* list, ViUInt32* count, char* desc)
{
    const auto r = Get(rm, Object::ResourceManager);
    if (!r)
        return VI_ERROR_INV_OBJECT;
    if (!expr)
        return VI_ERROR_INV_EXPR;
    auto f = std::make_shared<Object>();
    f->kind = Object::FindList;
    f->owner = rm;
    for (const RemapEntry& e : r->remap.entries)
        if (!HasWildcard(e.pattern) && MatchExpression(expr, e.pattern))
            f->names.push_back(e.pattern);
    // A plain TCPIP name is there when something answers at its address.
    std::string host;
    int port = 0;
    if (f->names.empty() && !HasWildcard(expr) && Resolve(r->remap, expr, host, port)) {
        if (OpenTcp(host, port, ScaledMs(kDefaultTimeoutMs, r->remap.timeoutScale)))
            f->names.push_back(expr);
    }
    if (count)
        *count = ViUInt32(f->names.size());
    if (f->names.empty())
        return VI_ERROR_RSRC_NFOUND;
    CopyName(f->names[0], desc);
    f->next = 1;
    const ViObject id = Add(std::move(f));
    if (list)
        *list = id;
    else
        Close(id);
    return VI_SUCCESS;
}

ViStatus FindNext(ViFindList list, char* desc)
{
    const auto f = Get(list, Object::FindList);
    if (!f)
        return VI_ERROR_INV_OBJECT;
    if (f->next >= f->names.size())
        return VI_ERROR_RSRC_NFOUND;
    CopyName(f->names[f->next++], desc);
    return VI_SUCCESS;
}

ViStatus Open(ViSession rm, const char* name, ViUInt32 mode, ViUInt32 timeoutMs, ViSession* vi)
{
    const auto r = Get(rm, Object::ResourceManager);
    if (!r)
        return VI_ERROR_INV_OBJECT;
    if (!name || !*name)
        return VI_ERROR_INV_RSRC_NAME;
    std::string host;
    int port = 0;
    std::unique_ptr<CTransport> link;
    if (Resolve(r->remap, name, host, port))
        link = OpenTcp(host, port, ScaledMs(timeoutMs ? timeoutMs : kDefaultTimeoutMs, r->remap.timeoutScale));
    else if (Upper(name).rfind("USB", 0) == 0)
        link = OpenUsbtmc(name);  // a USB instrument the remap does not name
    if (!link)
        return VI_ERROR_RSRC_NFOUND;
    auto o = std::make_shared<Object>();
    o->kind = Object::Instrument;
    o->owner = rm;
    o->link = std::move(link);
    o->scale = r->remap.timeoutScale;
    const ViObject id = Add(std::move(o));
    if (vi)
        *vi = id;
    return VI_SUCCESS;
}

ViStatus Close(ViObject vi)
{
    std::vector<std::shared_ptr<Object>> gone;  // released outside the lock
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_objects.find(vi);
    if (it == g_objects.end())
        return VI_ERROR_INV_OBJECT;
    if (it->second->kind == Object::ResourceManager) {
        // The sessions and find lists of a resource manager go with it.
        for (auto o = g_objects.begin(); o != g_objects.end();) {
            if (o->second->owner == vi) {
                gone.push_back(o->second);
                o = g_objects.erase(o);
            } else {
                ++o;
            }
        }
    }
    gone.push_back(g_objects.at(vi));
    g_objects.erase(vi);
    return VI_SUCCESS;
}

ViStatus SetAttribute(ViObject vi, ViAttr attr, ViAttrState value)
{
    const auto o = Get(vi, Object::Instrument);
    if (!o)
        return Get(vi, Object::ResourceManager) ? VI_ERROR_NSUP_ATTR : VI_ERROR_INV_OBJECT;
    if (attr != VI_ATTR_TMO_VALUE)
        return VI_ERROR_NSUP_ATTR;
    if (value > 0xFFFFFFFFull)
        return VI_ERROR_NSUP_ATTR_STATE;
    std::lock_guard<std::mutex> lock(o->io);
    o->timeoutMs = uint32_t(value);
    return VI_SUCCESS;
}

ViStatus GetAttribute(ViObject vi, ViAttr attr, void* value)
{
    const auto o = Get(vi, Object::Instrument);
    if (!o)
        return VI_ERROR_INV_OBJECT;
    if (attr != VI_ATTR_TMO_VALUE || !value)
        return VI_ERROR_NSUP_ATTR;
    std::lock_guard<std::mutex> lock(o->io);
    const ViUInt32 v = o->timeoutMs;
    std::memcpy(value, &v, sizeof v);
    return VI_SUCCESS;
}

ViStatus Write(ViSession vi, const ViByte* buf, ViUInt32 count, ViUInt32* written)
{
    const auto o = Get(vi, Object::Instrument);
    if (!o)
        return VI_ERROR_INV_OBJECT;
    if (written)
        *written = 0;
    std::string out(reinterpret_cast<const char*>(buf), buf ? count : 0);
    if (out.empty() || out.back() != '\n')
        out += '\n';
    std::lock_guard<std::mutex> lock(o->io);
    // The next read starts a new reply.
    o->inReply = false;
    o->blockLeft = 0;
    const ViStatus status = o->link->Send(out, ScaledMs(o->timeoutMs, o->scale));
    if (status != VI_SUCCESS)
        return status;
    if (written)
        *written = buf ? count : 0;
    return VI_SUCCESS;
}

ViStatus Read(ViSession vi, ViByte* buf, ViUInt32 count, ViUInt32* read)
{
    const auto o = Get(vi, Object::Instrument);
    if (!o)
        return VI_ERROR_INV_OBJECT;
    if (read)
        *read = 0;
    if (!buf && count)
        return VI_ERROR_USER_BUF;
    std::lock_guard<std::mutex> lock(o->io);
    const int tmo = ScaledMs(o->timeoutMs, o->scale);
    const auto deadline = Clock::now() + std::chrono::milliseconds(tmo < 0 ? 0 : tmo);
    ViUInt32 got = 0;
    while (true) {
        if (!o->inReply && !o->pending.empty()) {
            size_t data = 0;
            const size_t header = BlockHeader(o->pending, data);
            if (header == std::string::npos) {
                const ViStatus more = o->link->Receive(o->pending, RemainingMs(deadline, tmo < 0));
                if (more != VI_SUCCESS)
                    return more;
                continue;
            }
            o->inReply = true;
            o->blockLeft = header ? header + data : 0;
        }
        // What came already: up to the end of the reply or the caller's count.
        size_t take = 0;
        bool ended = false;
        while (take < o->pending.size() && got + take < count) {
            const char c = o->pending[take++];
            if (o->blockLeft) {
                --o->blockLeft;
                continue;
            }
            if (c == '\n') {
                ended = true;
                break;
            }
        }
        if (take) {
            std::memcpy(buf + got, o->pending.data(), take);
            o->pending.erase(0, take);
            got += ViUInt32(take);
            if (read)
                *read = got;
        }
        if (ended) {
            o->inReply = false;
            return VI_SUCCESS;
        }
        if (got >= count)
            return VI_SUCCESS_MAX_CNT;
        const ViStatus more = o->link->Receive(o->pending, RemainingMs(deadline, tmo < 0));
        if (more != VI_SUCCESS)
            return more;
    }
}

ViStatus WriteText(ViSession vi, const std::string& text)
{
    ViUInt32 n = 0;
    return Write(vi, reinterpret_cast<const ViByte*>(text.data()), ViUInt32(text.size()), &n);
}

ViStatus ReadLine(ViSession vi, std::string& text)
{
    text.clear();
    while (true) {
        ViByte chunk[256];
        ViUInt32 n = 0;
        const ViStatus s = Read(vi, chunk, sizeof chunk, &n);
        text.append(reinterpret_cast<const char*>(chunk), n);
        if (s != VI_SUCCESS_MAX_CNT) {
            if (s == VI_SUCCESS && !text.empty() && text.back() == '\n')
                text.pop_back();
            return s;
        }
    }
}

} // namespace plat::visa
