#include "platform/visa_io.h"
#include "platform/c_number.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>

namespace plat::visa {

namespace {

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// One element of an expression: a character set (or any character) with its repetition.
struct Element {
    bool any = false;
    bool negate = false;
    std::string chars;  // lower case
    char repeat = 0;    // 0 once, '*' zero or more, '+' one or more
    bool Matches(char c) const
    {
        if (any)
            return true;
        const bool in = chars.find(Lower(c)) != std::string::npos;
        return negate ? !in : in;
    }
};

bool ParseExpression(const std::string& expr, std::vector<Element>& out)
{
    for (size_t i = 0; i < expr.size(); ++i) {
        const char c = expr[i];
        if ((c == '*' || c == '+') && !out.empty() && !out.back().repeat) {
            out.back().repeat = c;
            continue;
        }
        Element e;
        if (c == '?') {
            e.any = true;
        } else if (c == '[') {
            size_t j = i + 1;
            if (j < expr.size() && expr[j] == '^') {
                e.negate = true;
                ++j;
            }
            const size_t close = expr.find(']', j);
            if (close == std::string::npos)
                return false;
            for (size_t k = j; k < close; ++k) {
                if (k + 2 < close && expr[k + 1] == '-') {
                    for (char x = Lower(expr[k]); x <= Lower(expr[k + 2]); ++x)
                        e.chars += x;
                    k += 2;
                } else {
                    e.chars += Lower(expr[k]);
                }
            }
            i = close;
        } else if (c == '\\' && i + 1 < expr.size()) {
            e.chars = std::string(1, Lower(expr[++i]));
        } else {
            e.chars = std::string(1, Lower(c));
        }
        out.push_back(e);
    }
    return true;
}

bool MatchFrom(const std::vector<Element>& els, size_t ei, const std::string& s, size_t si)
{
    if (ei == els.size())
        return si == s.size();
    const Element& e = els[ei];
    if (!e.repeat)
        return si < s.size() && e.Matches(s[si]) && MatchFrom(els, ei + 1, s, si + 1);
    size_t n = si;
    if (e.repeat == '+') {
        if (n >= s.size() || !e.Matches(s[n]))
            return false;
        ++n;
    }
    // Longest run first, then shorter ones.
    size_t end = n;
    while (end < s.size() && e.Matches(s[end]))
        ++end;
    for (size_t k = end + 1; k-- > n;)
        if (MatchFrom(els, ei + 1, s, k))
            return true;
    return false;
}

std::mutex g_providerMutex;
OwnAddressProvider g_provider;

uint32_t FirstInterfaceAddress()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return 0;
    uint32_t found = 0;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK) ||
            !(a->ifa_flags & IFF_UP))
            continue;
        found = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    }
    freeifaddrs(list);
    return found;
}

} // namespace

bool MatchExpression(const std::string& expr, const std::string& name)
{
    std::vector<Element> els;
    return ParseExpression(expr, els) && MatchFrom(els, 0, name, 0);
}

Remap ParseRemap(const std::string& text)
{
    Remap r;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        const size_t eq = line.rfind('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (key == "timeout-scale") {
            char* end = nullptr;
            const double scale = plat::StrtodC(value.c_str(), &end);
            if (end != value.c_str() && scale > 0)
                r.timeoutScale = scale;
            continue;
        }
        if (key.empty())
            continue;
        RemapEntry e;
        e.pattern = key;
        if (value.size() > 1 && value[0] == '/') {
            e.device = value;  // a serial resource's device
            r.entries.push_back(e);
            continue;
        }
        const size_t colon = value.rfind(':');
        if (colon == std::string::npos || colon == 0)
            continue;
        e.host = value.substr(0, colon);
        try {
            size_t used = 0;
            e.port = std::stoi(value.substr(colon + 1), &used);
            if (used != value.size() - colon - 1 || e.port <= 0 || e.port > 65535)
                continue;
        } catch (...) {
            continue;
        }
        r.entries.push_back(e);
    }
    return r;
}

Remap ReadRemapFile(const std::string& path)
{
    std::ifstream f(path);
    if (!f)
        return {};
    std::stringstream s;
    s << f.rdbuf();
    return ParseRemap(s.str());
}

bool AppendRemapEntry(const std::string& path, const RemapEntry& entry)
{
    std::ofstream f(path, std::ios::app);
    if (!entry.device.empty())
        f << entry.pattern << " = " << entry.device << '\n';
    else
        f << entry.pattern << " = " << entry.host << ':' << entry.port << '\n';
    return bool(f);
}

OwnAddressProvider SetOwnAddressProvider(OwnAddressProvider provider)
{
    std::lock_guard<std::mutex> lock(g_providerMutex);
    std::swap(g_provider, provider);
    return provider;
}

uint32_t OwnIPv4Address()
{
    OwnAddressProvider p;
    {
        std::lock_guard<std::mutex> lock(g_providerMutex);
        p = g_provider;
    }
    return p ? p() : FirstInterfaceAddress();
}

} // namespace plat::visa
