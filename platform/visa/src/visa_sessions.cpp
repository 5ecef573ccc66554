// Sessions of the VISA layer. One lock guards the table of objects and the exclusive locks;
// each instrument session has its own lock for its exchanges, so a slow read on one
// instrument never holds up another. Framing by resource kind: see visa_io.h.
#include "platform/onc_rpc.h"
#include "platform/visa_io.h"
#include "visa_transport.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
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

// How an instrument session frames its messages.
enum class Framing { Line, Socket, Serial, Raw, Lan };

std::mutex g_mutex;
// Resources held with an exclusive lock (by their target key) and the session holding each.
std::map<std::string, ViObject> g_locks;

struct Object {
    enum Kind { ResourceManager, Instrument, FindList } kind = ResourceManager;
    ViObject owner = 0;
    // resource manager
    Remap remap;
    // instrument
    std::mutex io;
    std::unique_ptr<CTransport> link;
    std::unique_ptr<CVxi11Link> lan;  // a LAN instrument's core channel (Framing::Lan)
    Framing framing = Framing::Line;
    std::string key;      // what the resource reaches: the exclusive lock's key
    std::string pending;  // bytes received and not yet read
    bool inReply = false;  // a line session's pending bytes continue a reply a read has begun
    size_t blockLeft = 0;  // bytes of that reply's definite-length block still to come
    uint32_t timeoutMs = kDefaultTimeoutMs;
    double scale = 1.0;
    ViUInt32 termChar = '\n';
    bool termCharEn = false;
    bool sendEnd = true;
    bool suppressEnd = false;
    ViUInt32 rdBufMode = VI_FLUSH_ON_ACCESS;
    ViUInt32 wrBufMode = VI_FLUSH_WHEN_FULL;
    ViUInt32 rdBufSize = 4096, wrBufSize = 4096, ioInSize = 4096, ioOutSize = 4096;
    SerialSettings serial;
    ViUInt32 endIn = VI_ASRL_END_TERMCHAR;
    ViUInt32 endOut = VI_ASRL_END_NONE;
    // find list
    std::vector<std::string> names;
    size_t next = 0;
};

std::map<ViObject, std::shared_ptr<Object>> g_objects;
ViObject g_next = 1;

// VI_ERROR_RSRC_LOCKED when another session holds the session's resource exclusively.
ViStatus LockCheck(ViObject id, const Object& o)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = g_locks.find(o.key);
    return it != g_locks.end() && it->second != id ? VI_ERROR_RSRC_LOCKED : VI_SUCCESS;
}

void ReleaseLocksOf(ViObject id)  // g_mutex held
{
    for (auto it = g_locks.begin(); it != g_locks.end();)
        it = it->second == id ? g_locks.erase(it) : std::next(it);
}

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

// "ASRL<n>" is "ASRL<n>::INSTR" for matching.
std::string Canonical(const std::string& name)
{
    const std::string up = Upper(name);
    if (up.rfind("ASRL", 0) == 0 && up.find("::") == std::string::npos)
        return name + "::INSTR";
    return name;
}

const RemapEntry* RemapFor(const Remap& remap, const std::string& name)
{
    const std::string canonical = Canonical(name);
    for (const RemapEntry& e : remap.entries)
        if (MatchExpression(e.pattern, canonical))
            return &e;
    return nullptr;
}

// The core channel an "INSTR" resource of a LAN instrument is reached through.
struct LanPath {
    bool used = false;
    std::string portMapperHost;
    int portMapperPort = 0;
    std::string device = kDefaultLanDevice;
};

// Where a resource goes over TCP: the first remap entry that matches, else a TCPIP name's
// own host; for a LAN instrument's "INSTR", lan tells its core channel (host:port is then
// the raw socket it falls back on).
bool Resolve(const Remap& remap, const std::string& name, std::string& host, int& port, LanPath* lan = nullptr)
{
    const std::vector<std::string> parts = SplitName(name);
    const bool instr = parts.size() >= 3 && Upper(parts[0]).rfind("TCPIP", 0) == 0 && Upper(parts.back()) == "INSTR";
    if (lan && instr && parts.size() == 4 && !parts[2].empty())
        lan->device = parts[2];
    if (const RemapEntry* e = RemapFor(remap, name)) {
        if (!e->device.empty())
            return false;
        host = e->host;
        port = e->port;
        if (lan && instr && e->portMapperPort) {
            lan->used = true;
            lan->portMapperHost = e->portMapperHost;
            lan->portMapperPort = e->portMapperPort;
        }
        return true;
    }
    if (parts.size() < 3 || Upper(parts[0]).rfind("TCPIP", 0) != 0)
        return false;  // only TCPIP names carry a host of their own
    host = parts[1];
    if (lan && instr) {
        lan->used = true;
        lan->portMapperHost = host;
        lan->portMapperPort = rpc::kPortMapperPort;
    }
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

int ScaledMs(uint32_t ms, double scale)
{
    if (ms == VI_TMO_INFINITE)
        return -1;
    const double v = std::ceil(double(ms) * scale);
    return v > 2e9 ? 2000000000 : int(v);
}

bool ParseNumber(const std::string& s, unsigned& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 0);
    out = unsigned(v);
    return end && !*end && v <= 0xFFFF;
}

// "USB<n>::vendor::product::serial::RAW"
bool ParseRaw(const std::string& name, UsbRawDevice& device)
{
    const std::vector<std::string> parts = SplitName(name);
    if (parts.size() != 5 || Upper(parts[0]).rfind("USB", 0) != 0 || Upper(parts[4]) != "RAW")
        return false;
    device.serial = parts[3];
    return ParseNumber(parts[1], device.vendor) && ParseNumber(parts[2], device.product) && !parts[3].empty();
}

// The attribute part of a find expression, "{VI_ATTR_MANF_ID == 0x2177 && VI_ATTR_MODEL_CODE
// == 0x1003}": conditions on the vendor and model codes of USB devices, joined by "&&".
struct AttributeFilter {
    bool present = false;
    bool hasVendor = false, hasModel = false;
    unsigned vendor = 0, model = 0;
    bool Matches(unsigned deviceVendor, unsigned deviceModel) const
    {
        return (!hasVendor || deviceVendor == vendor) && (!hasModel || deviceModel == model);
    }
};

// Splits expr into its name pattern and attribute filter; false for a filter it cannot read.
bool SplitExpression(const std::string& expr, std::string& pattern, AttributeFilter& filter)
{
    const size_t open = expr.find('{');
    pattern = expr.substr(0, open);
    if (open == std::string::npos)
        return true;
    const size_t close = expr.find('}', open);
    if (close == std::string::npos || close != expr.size() - 1)
        return false;
    filter.present = true;
    std::string rest = expr.substr(open + 1, close - open - 1);
    while (true) {
        const size_t andAt = rest.find("&&");
        const std::string term = rest.substr(0, andAt);
        const size_t eq = term.find("==");
        if (eq == std::string::npos)
            return false;
        auto trim = [](std::string t) {
            while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())))
                t.erase(t.begin());
            while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
                t.pop_back();
            return t;
        };
        const std::string name = trim(term.substr(0, eq));
        unsigned value = 0;
        if (!ParseNumber(trim(term.substr(eq + 2)), value))
            return false;
        if (name == "VI_ATTR_MANF_ID") {
            filter.hasVendor = true;
            filter.vendor = value;
        } else if (name == "VI_ATTR_MODEL_CODE") {
            filter.hasModel = true;
            filter.model = value;
        } else {
            return false;
        }
        if (andAt == std::string::npos)
            return true;
        rest = rest.substr(andAt + 2);
    }
}

// The device of "ASRL<n>[::INSTR]" or "ASRL/dev/...[::INSTR]"; empty when the name is none.
std::string SerialDevice(const Remap& remap, const std::string& name)
{
    if (Upper(name).rfind("ASRL", 0) != 0)
        return {};
    std::vector<std::string> parts = SplitName(name);
    if (parts.size() > 2 || (parts.size() == 2 && Upper(parts[1]) != "INSTR"))
        return {};
    if (const RemapEntry* e = RemapFor(remap, name))
        return e->device;
    const std::string rest = parts[0].substr(4);
    if (!rest.empty() && rest[0] == '/')
        return rest;
    unsigned n = 0;
    if (!ParseNumber(rest, n) || n == 0)
        return {};
    return DefaultSerialDevice(int(n));
}

// The file name (without ".so") of the library or program this code was linked into: the
// VISA library's name that remap entries may belong to.
std::string OwnLibraryName()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnLibraryName), &info) || !info.dli_fname)
        return {};
    std::string name = info.dli_fname;
    name = name.substr(name.rfind('/') + 1);
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
        name.resize(name.size() - 3);
    return name;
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
        o->remap = SeenBy(ReadRemapFile(path), OwnLibraryName());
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
    std::string pattern;
    AttributeFilter filter;
    if (!SplitExpression(expr, pattern, filter))
        return VI_ERROR_INV_EXPR;
    auto f = std::make_shared<Object>();
    f->kind = Object::FindList;
    f->owner = rm;
    // Remapped names carry no vendor or model code: a filter leaves them out.
    for (const RemapEntry& e : r->remap.entries)
        if (!filter.present && !HasWildcard(e.pattern) && MatchExpression(pattern, e.pattern))
            f->names.push_back(e.pattern);
    // USB resources, looked for only when the expression may name one: the USBTMC interfaces
    // of the bus, and raw devices only when the expression names their vendor and model code
    // (a search such as "USB?*" never reaches a device of another kind).
    const std::string upExpr = Upper(pattern);
    const bool mayBeUsb = upExpr.rfind("USB", 0) == 0 || (!upExpr.empty() && std::strchr("?*[", upExpr[0]));
    auto add = [&](unsigned vendor, unsigned product, const std::string& name) {
        if (filter.Matches(vendor, product) && MatchExpression(pattern, name) &&
            std::find(f->names.begin(), f->names.end(), name) == f->names.end())
            f->names.push_back(name);
    };
    if (mayBeUsb) {
        for (const UsbtmcResource& u : UsbtmcResources())
            add(u.vendor, u.product, u.name);
    }
    if (mayBeUsb && filter.hasVendor && filter.hasModel) {
        for (const UsbRawDevice& d : UsbRawBackend().Devices(filter.vendor, filter.model)) {
            char name[VI_FIND_BUFLEN];
            std::snprintf(name, sizeof name, "USB0::0x%04X::0x%04X::%s::RAW", d.vendor, d.product, d.serial.c_str());
            add(d.vendor, d.product, name);
        }
    }
    // A plain TCPIP name is there when something answers at its address: a port mapper that
    // knows a core channel, or the raw socket.
    std::string host;
    int port = 0;
    LanPath lan;
    if (f->names.empty() && !filter.present && !HasWildcard(expr) && Resolve(r->remap, expr, host, port, &lan)) {
        const int probe = ScaledMs(kFindProbeMs, r->remap.timeoutScale);
        if ((lan.used && Vxi11CorePort(lan.portMapperHost, lan.portMapperPort, probe) != 0) ||
            OpenTcp(host, port, probe))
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
    if (mode & ~(VI_EXCLUSIVE_LOCK | VI_LOAD_CONFIG))
        return VI_ERROR_INV_ACC_MODE;
    const bool exclusive = (mode & VI_EXCLUSIVE_LOCK) != 0;
    const std::vector<std::string> parts = SplitName(name);
    auto o = std::make_shared<Object>();
    o->kind = Object::Instrument;
    o->owner = rm;
    o->scale = r->remap.timeoutScale;
    std::string host, device;
    int port = 0;
    LanPath lan;
    UsbRawDevice raw;
    const bool isRaw = ParseRaw(name, raw);
    if (Upper(parts.back()) == "SOCKET") {
        o->framing = Framing::Socket;
        o->suppressEnd = true;
    } else if (isRaw) {
        o->framing = Framing::Raw;
    } else if (Upper(name).rfind("ASRL", 0) == 0) {
        o->framing = Framing::Serial;
        device = SerialDevice(r->remap, name);
        if (device.empty() && !Resolve(r->remap, name, host, port))
            return VI_ERROR_INV_RSRC_NAME;
    }
    // What the resource reaches, the key of its exclusive lock.
    if (!device.empty())
        o->key = "serial:" + device;
    else if (Resolve(r->remap, name, host, port, o->framing == Framing::Line ? &lan : nullptr))
        o->key = "tcp:" + host + ":" + std::to_string(port);
    else if (isRaw)
        o->key = "usb:" + std::to_string(raw.vendor) + ":" + std::to_string(raw.product) + ":" + raw.serial;
    else
        o->key = "name:" + Upper(name);
    if (exclusive) {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_locks.count(o->key))
            return VI_ERROR_RSRC_LOCKED;
    }
    ViStatus status = VI_ERROR_RSRC_NFOUND;
    const int openMs = ScaledMs(timeoutMs ? timeoutMs : kDefaultTimeoutMs, r->remap.timeoutScale);
    if (lan.used) {
        // A LAN instrument's core channel; a host without a port mapper is tried as a raw socket.
        switch (OpenVxi11(lan.portMapperHost, lan.portMapperPort, lan.device, exclusive, openMs, o->lan, status)) {
        case Vxi11Open::Linked: o->framing = Framing::Lan; break;
        case Vxi11Open::NoPortMapper: o->link = OpenTcp(host, port, openMs); break;
        case Vxi11Open::Failed: return status;
        }
    } else if (!device.empty()) {
        o->link = OpenSerial(device, exclusive, status);
    } else if (!host.empty()) {
        o->link = OpenTcp(host, port, openMs);
    } else if (isRaw) {
        o->link = UsbRawBackend().Open(raw);
    } else if (Upper(name).rfind("USB", 0) == 0) {
        o->link = OpenUsbtmc(name);  // a USB instrument the remap does not name
    }
    if (!o->link && !o->lan)
        return status;
    const std::string key = o->key;
    const ViObject id = Add(std::move(o));
    if (exclusive) {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_locks.count(key)) {  // another open took it meanwhile
            g_objects.erase(id);
            return VI_ERROR_RSRC_LOCKED;
        }
        g_locks[key] = id;
    }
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
                ReleaseLocksOf(o->first);
                gone.push_back(o->second);
                o = g_objects.erase(o);
            } else {
                ++o;
            }
        }
    }
    ReleaseLocksOf(vi);
    gone.push_back(g_objects.at(vi));
    g_objects.erase(vi);
    return VI_SUCCESS;
}

ViStatus SetAttribute(ViObject vi, ViAttr attr, ViAttrState value)
{
    const auto o = Get(vi, Object::Instrument);
    if (!o)
        return Get(vi, Object::ResourceManager) ? VI_ERROR_NSUP_ATTR : VI_ERROR_INV_OBJECT;
    std::lock_guard<std::mutex> lock(o->io);
    const bool serial = o->framing == Framing::Serial;
    auto boolean = [&](bool& field) {
        if (value > 1)
            return VI_ERROR_NSUP_ATTR_STATE;
        field = value != 0;
        return VI_SUCCESS;
    };
    auto line = [&](ViUInt32 SerialSettings::*field) {
        if (!serial)
            return VI_ERROR_NSUP_ATTR;
        SerialSettings next = o->serial;
        next.*field = ViUInt32(value);
        const ViStatus s = o->link->Configure(next);
        if (s == VI_SUCCESS)
            o->serial = next;
        return s;
    };
    switch (attr) {
    case VI_ATTR_TMO_VALUE:
        if (value > 0xFFFFFFFFull)
            return VI_ERROR_NSUP_ATTR_STATE;
        o->timeoutMs = uint32_t(value);
        return VI_SUCCESS;
    case VI_ATTR_TERMCHAR:
        if (value > 0xFF)
            return VI_ERROR_NSUP_ATTR_STATE;
        o->termChar = ViUInt32(value);
        return VI_SUCCESS;
    case VI_ATTR_TERMCHAR_EN: return boolean(o->termCharEn);
    case VI_ATTR_SEND_END_EN: return boolean(o->sendEnd);
    case VI_ATTR_SUPPRESS_END_EN: return boolean(o->suppressEnd);
    case VI_ATTR_RD_BUF_OPER_MODE:
    case VI_ATTR_WR_BUF_OPER_MODE:
        if (value != VI_FLUSH_ON_ACCESS && value != VI_FLUSH_WHEN_FULL)
            return VI_ERROR_NSUP_ATTR_STATE;
        (attr == VI_ATTR_RD_BUF_OPER_MODE ? o->rdBufMode : o->wrBufMode) = ViUInt32(value);
        return VI_SUCCESS;
    case VI_ATTR_ASRL_BAUD: return line(&SerialSettings::baud);
    case VI_ATTR_ASRL_DATA_BITS: return line(&SerialSettings::dataBits);
    case VI_ATTR_ASRL_PARITY: return line(&SerialSettings::parity);
    case VI_ATTR_ASRL_STOP_BITS: return line(&SerialSettings::stopBits);
    case VI_ATTR_ASRL_FLOW_CNTRL: return line(&SerialSettings::flow);
    case VI_ATTR_ASRL_END_IN:
    case VI_ATTR_ASRL_END_OUT:
        if (!serial)
            return VI_ERROR_NSUP_ATTR;
        if (value != VI_ASRL_END_NONE && value != VI_ASRL_END_TERMCHAR)
            return VI_ERROR_NSUP_ATTR_STATE;
        (attr == VI_ATTR_ASRL_END_IN ? o->endIn : o->endOut) = ViUInt32(value);
        return VI_SUCCESS;
    default: return VI_ERROR_NSUP_ATTR;
    }
}

ViStatus GetAttribute(ViObject vi, ViAttr attr, void* value)
{
    const auto o = Get(vi, Object::Instrument);
    if (!o)
        return Get(vi, Object::ResourceManager) ? VI_ERROR_NSUP_ATTR : VI_ERROR_INV_OBJECT;
    if (!value)
        return VI_ERROR_USER_BUF;
    std::lock_guard<std::mutex> lock(o->io);
    // Each attribute in the width of its VISA type.
    auto u32 = [&](ViUInt32 v) {
        std::memcpy(value, &v, sizeof v);
        return VI_SUCCESS;
    };
    auto u16 = [&](uint32_t v) {
        const uint16_t w = uint16_t(v);
        std::memcpy(value, &w, sizeof w);
        return VI_SUCCESS;
    };
    const bool serial = o->framing == Framing::Serial;
    switch (attr) {
    case VI_ATTR_TMO_VALUE: return u32(o->timeoutMs);
    case VI_ATTR_RM_SESSION: return u32(o->owner);
    case VI_ATTR_TERMCHAR: {
        const uint8_t c = uint8_t(o->termChar);
        std::memcpy(value, &c, 1);
        return VI_SUCCESS;
    }
    case VI_ATTR_TERMCHAR_EN: return u16(o->termCharEn);
    case VI_ATTR_SEND_END_EN: return u16(o->sendEnd);
    case VI_ATTR_SUPPRESS_END_EN: return u16(o->suppressEnd);
    case VI_ATTR_RD_BUF_OPER_MODE: return u16(o->rdBufMode);
    case VI_ATTR_WR_BUF_OPER_MODE: return u16(o->wrBufMode);
    case VI_ATTR_RD_BUF_SIZE: return u32(o->rdBufSize);
    case VI_ATTR_WR_BUF_SIZE: return u32(o->wrBufSize);
    }
    if (!serial)
        return VI_ERROR_NSUP_ATTR;
    switch (attr) {
    case VI_ATTR_ASRL_BAUD: return u32(o->serial.baud);
    case VI_ATTR_ASRL_DATA_BITS: return u16(o->serial.dataBits);
    case VI_ATTR_ASRL_PARITY: return u16(o->serial.parity);
    case VI_ATTR_ASRL_STOP_BITS: return u16(o->serial.stopBits);
    case VI_ATTR_ASRL_FLOW_CNTRL: return u16(o->serial.flow);
    case VI_ATTR_ASRL_END_IN: return u16(o->endIn);
    case VI_ATTR_ASRL_END_OUT: return u16(o->endOut);
    default: return VI_ERROR_NSUP_ATTR;
    }
}

ViStatus Write(ViSession vi, const ViByte* buf, ViUInt32 count, ViUInt32* written)
{
    const auto o = Get(vi, Object::Instrument);
    if (!o)
        return VI_ERROR_INV_OBJECT;
    if (written)
        *written = 0;
    if (!buf && count)
        return VI_ERROR_USER_BUF;
    if (const ViStatus s = LockCheck(vi, *o); s != VI_SUCCESS)
        return s;
    std::string out(reinterpret_cast<const char*>(buf), buf ? count : 0);
    std::lock_guard<std::mutex> lock(o->io);
    if (o->framing == Framing::Lan) {
        const int tmo = ScaledMs(o->timeoutMs, o->scale);
        o->pending.clear();
        const ViStatus status = o->lan->Write(out, o->sendEnd, tmo, tmo);
        if (status == VI_SUCCESS && written)
            *written = count;
        return status;
    }
    if (o->framing == Framing::Line) {
        if (out.empty() || out.back() != '\n')
            out += '\n';
    } else if (o->framing == Framing::Serial && o->endOut == VI_ASRL_END_TERMCHAR && o->sendEnd) {
        out += char(o->termChar);
    }
    // The next read starts a new reply.
    o->inReply = false;
    o->blockLeft = 0;
    const ViStatus status = o->link->Send(out, ScaledMs(o->timeoutMs, o->scale));
    if (status != VI_SUCCESS)
        return status;
    if (written)
        *written = count;
    return VI_SUCCESS;
}

namespace {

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

// A line session's read: up to a "\n" or the count. A reply that starts with a definite-length
// block ("#", n, n digits of its length) ends after the block: its bytes are data whatever
// they are.
ViStatus ReadLineFramed(Object& o, ViByte* buf, ViUInt32 count, ViUInt32* read)
{
    const int tmo = ScaledMs(o.timeoutMs, o.scale);
    const auto deadline = Clock::now() + std::chrono::milliseconds(tmo < 0 ? 0 : tmo);
    ViUInt32 got = 0;
    while (true) {
        if (!o.inReply && !o.pending.empty()) {
            size_t data = 0;
            const size_t header = BlockHeader(o.pending, data);
            if (header == std::string::npos) {
                const ViStatus more = o.link->Receive(o.pending, RemainingMs(deadline, tmo < 0));
                if (more != VI_SUCCESS)
                    return more;
                continue;
            }
            o.inReply = true;
            o.blockLeft = header ? header + data : 0;
        }
        size_t take = 0;
        bool ended = false;
        while (take < o.pending.size() && got + take < count) {
            const char c = o.pending[take++];
            if (o.blockLeft) {
                --o.blockLeft;
                continue;
            }
            if (c == '\n') {
                ended = true;
                break;
            }
        }
        if (take) {
            std::memcpy(buf + got, o.pending.data(), take);
            o.pending.erase(0, take);
            got += ViUInt32(take);
            if (read)
                *read = got;
        }
        if (ended) {
            o.inReply = false;
            return VI_SUCCESS;
        }
        if (got >= count)
            return VI_SUCCESS_MAX_CNT;
        const ViStatus more = o.link->Receive(o.pending, RemainingMs(deadline, tmo < 0));
        if (more != VI_SUCCESS)
            return more;
    }
}

// A LAN instrument's read: device_read calls until END, the termination character or the
// count, all within the session's time-out.
ViStatus ReadLan(Object& o, ViByte* buf, ViUInt32 count, ViUInt32* read)
{
    const int tmo = ScaledMs(o.timeoutMs, o.scale);
    const auto deadline = Clock::now() + std::chrono::milliseconds(tmo < 0 ? 0 : tmo);
    ViUInt32 got = 0;
    while (true) {
        // Bytes an instrument sent beyond a request are kept for the next read.
        const size_t take = std::min<size_t>(o.pending.size(), count - got);
        if (take) {
            std::memcpy(buf + got, o.pending.data(), take);
            o.pending.erase(0, take);
            got += ViUInt32(take);
            if (read)
                *read = got;
        }
        if (got >= count)
            return VI_SUCCESS_MAX_CNT;
        uint32_t reason = 0;
        const int left = RemainingMs(deadline, tmo < 0);
        const ViStatus s = o.lan->ReadPiece(o.pending, count - got, o.termCharEn ? int(o.termChar & 0xFF) : -1, left,
                                            left, reason);
        const size_t n = std::min<size_t>(o.pending.size(), count - got);
        if (n) {
            std::memcpy(buf + got, o.pending.data(), n);
            o.pending.erase(0, n);
            got += ViUInt32(n);
            if (read)
                *read = got;
        }
        if (s != VI_SUCCESS)
            return s;
        if (!o.pending.empty())
            continue;
        if ((reason & rpc::kReasonEnd) && !o.suppressEnd)
            return VI_SUCCESS;
        if (reason & rpc::kReasonChar)
            return VI_SUCCESS_TERM_CHAR;
        if (got >= count)
            return VI_SUCCESS_MAX_CNT;
        if (tmo >= 0 && RemainingMs(deadline, false) == 0)
            return VI_ERROR_TMO;
    }
}

// A read of the byte-exact kinds (socket, serial, raw USB).
ViStatus ReadExact(Object& o, ViByte* buf, ViUInt32 count, ViUInt32* read)
{
    const int tmo = ScaledMs(o.timeoutMs, o.scale);
    const auto deadline = Clock::now() + std::chrono::milliseconds(tmo < 0 ? 0 : tmo);
    const char term = char(o.termChar);
    // An END ends the read unless suppressed: the termination character of a serial port
    // that ends input on it, or the end of what has arrived on a socket or raw USB.
    const bool endOnChar = o.framing == Framing::Serial && o.endIn == VI_ASRL_END_TERMCHAR && !o.suppressEnd;
    const bool endOnArrival = o.framing != Framing::Serial && !o.suppressEnd;
    ViUInt32 got = 0;
    auto give = [&](size_t n) {
        std::memcpy(buf + got, o.pending.data(), n);
        o.pending.erase(0, n);
        got += ViUInt32(n);
        if (read)
            *read = got;
    };
    while (true) {
        size_t take = 0;
        ViStatus ended = VI_ERROR_SYSTEM_ERROR;
        while (take < o.pending.size() && got + take < count) {
            const char c = o.pending[take++];
            if (o.termCharEn && c == term) {
                ended = VI_SUCCESS_TERM_CHAR;
                break;
            }
            if (endOnChar && c == term) {
                ended = VI_SUCCESS;
                break;
            }
        }
        if (take)
            give(take);
        if (ended != VI_ERROR_SYSTEM_ERROR)
            return ended;
        if (got >= count)
            return VI_SUCCESS_MAX_CNT;
        if (got > 0 && endOnArrival)
            return VI_SUCCESS;
        ViStatus more = o.link->Receive(o.pending, RemainingMs(deadline, tmo < 0));
        if (more == VI_SUCCESS && endOnArrival) {
            // Everything that is there already belongs to what has arrived.
            while (o.pending.size() < count - got && o.link->Receive(o.pending, 0) == VI_SUCCESS) {
            }
        }
        if (more != VI_SUCCESS)
            return more;
    }
}

} // namespace

ViStatus Read(ViSession vi, ViByte* buf, ViUInt32 count, ViUInt32* read)
{
    const auto o = Get(vi, Object::Instrument);
    if (!o)
        return VI_ERROR_INV_OBJECT;
    if (read)
        *read = 0;
    if (!buf && count)
        return VI_ERROR_USER_BUF;
    if (const ViStatus s = LockCheck(vi, *o); s != VI_SUCCESS)
        return s;
    std::lock_guard<std::mutex> lock(o->io);
    if (o->framing == Framing::Lan)
        return ReadLan(*o, buf, count, read);
    return o->framing == Framing::Line ? ReadLineFramed(*o, buf, count, read) : ReadExact(*o, buf, count, read);
}

ViStatus Flush(ViSession vi, ViUInt32 mask)
{
    const auto o = Get(vi, Object::Instrument);
    if (!o)
        return VI_ERROR_INV_OBJECT;
    if (mask == 0 || (mask & ~0xFFu))
        return VI_ERROR_INV_MASK;
    if (const ViStatus s = LockCheck(vi, *o); s != VI_SUCCESS)
        return s;
    std::lock_guard<std::mutex> lock(o->io);
    // Writes go out at once, so nothing waits in a write buffer; what was received and not
    // read is dropped.
    if (mask & (VI_READ_BUF | VI_READ_BUF_DISCARD | VI_IO_IN_BUF | VI_IO_IN_BUF_DISCARD)) {
        o->pending.clear();
        o->inReply = false;
        o->blockLeft = 0;
    }
    if ((mask & (VI_IO_IN_BUF | VI_IO_IN_BUF_DISCARD)) && o->link)
        o->link->DiscardInput();
    return VI_SUCCESS;
}

ViStatus Clear(ViSession vi)
{
    const auto o = Get(vi, Object::Instrument);
    if (!o)
        return VI_ERROR_INV_OBJECT;
    if (const ViStatus s = LockCheck(vi, *o); s != VI_SUCCESS)
        return s;
    std::lock_guard<std::mutex> lock(o->io);
    o->pending.clear();
    o->inReply = false;
    o->blockLeft = 0;
    if (o->lan) {
        const int tmo = ScaledMs(o->timeoutMs, o->scale);
        return o->lan->Clear(tmo, tmo);
    }
    if (o->link)
        o->link->DiscardInput();
    return VI_SUCCESS;
}

ViStatus SetBuf(ViSession vi, ViUInt32 mask, ViUInt32 size)
{
    const auto o = Get(vi, Object::Instrument);
    if (!o)
        return VI_ERROR_INV_OBJECT;
    if (mask == 0 || (mask & ~(VI_READ_BUF | VI_WRITE_BUF | VI_IO_IN_BUF | VI_IO_OUT_BUF)))
        return VI_ERROR_INV_MASK;
    std::lock_guard<std::mutex> lock(o->io);
    if (mask & VI_READ_BUF)
        o->rdBufSize = size;
    if (mask & VI_WRITE_BUF)
        o->wrBufSize = size;
    if (mask & VI_IO_IN_BUF)
        o->ioInSize = size;
    if (mask & VI_IO_OUT_BUF)
        o->ioOutSize = size;
    return VI_SUCCESS;
}

std::string DefaultSerialDevice(int number) { return "/dev/ttyS" + std::to_string(number - 1); }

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
