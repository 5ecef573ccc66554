/*
 * Reads, filters and appends the remap text that sends resource names to a TCP address or a serial
 * device, matches names against find expressions, and tells this machine's IPv4 address.
 * ParseRemap turns each usable line into an entry and skips the others, and AppendRemapEntry
 * writes lines in the form it reads. MatchExpression parses an expression into elements and then
 * runs them over the whole name. The address provider is shared between threads and guarded by its
 * mutex.
 */
#include "platform/visa_io.h"
#include "platform/c_number.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <bitset>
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
    std::bitset<256> chars;  // lower case
    char repeat = 0;         // 0 once, '*' zero or more, '+' one or more
    // Lowered here and again in Matches, which is what makes matching ignore case.
    void Add(char c) { chars.set(static_cast<unsigned char>(Lower(c))); }
    bool Matches(char c) const
    {
        if (any)
            return true;
        const bool in = chars.test(static_cast<unsigned char>(Lower(c)));
        return negate ? !in : in;
    }
};

// Fails only on a '[' with no ']' after it; out may then hold the elements parsed so far.
bool ParseExpression(const std::string& expr, std::vector<Element>& out)
{
    for (size_t i = 0; i < expr.size(); ++i) {
        const char c = expr[i];
        // A repeat sign belongs to the element before it. At the start, or after an element that
        // already has one, it is an ordinary character: in "a**" the second '*' stands for itself.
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
                // A range needs a character on both sides of the dash within the brackets, so
                // "[a-]" is the set of 'a' and '-'.
                if (k + 2 < close && expr[k + 1] == '-') {
                    // Bounds as unsigned bytes in an int, so a range ending at 0x7F or 0xFF ends.
                    const int lo = static_cast<unsigned char>(Lower(expr[k]));
                    const int hi = static_cast<unsigned char>(Lower(expr[k + 2]));
                    for (int x = lo; x <= hi; ++x)
                        e.chars.set(static_cast<size_t>(x));
                    k += 2;
                } else {
                    e.Add(expr[k]);
                }
            }
            i = close;
        } else if (c == '\\' && i + 1 < expr.size()) {
            // The character after a backslash is taken literally, so "\?" matches a question mark.
            // A backslash at the very end stands for itself.
            e.Add(expr[++i]);
        } else {
            e.Add(c);
        }
        out.push_back(e);
    }
    return true;
}

// Matches the whole name by walking all the places the expression can be in at once, one character
// at a time: time grows with the name's length times the expression's, never exponentially.
bool MatchElements(const std::vector<Element>& els, const std::string& s)
{
    // State i: the next character goes to element i; a '+' element is one match then a '*'.
    std::vector<Element> steps;
    steps.reserve(els.size() * 2);
    for (const Element& e : els) {
        if (e.repeat == '+') {
            Element once = e;
            once.repeat = 0;
            steps.push_back(once);
            Element more = e;
            more.repeat = '*';
            steps.push_back(more);
        } else {
            steps.push_back(e);
        }
    }
    const size_t m = steps.size();
    std::vector<char> cur(m + 1, 0), next(m + 1, 0);
    // A '*' element may match nothing: being before it is being before the next one too.
    auto close = [&steps, m](std::vector<char>& set) {
        // Going upwards lets one pass cross a run of '*' elements: with "a*b*", place 0 opens 1
        // and then 2.
        for (size_t i = 0; i < m; ++i)
            if (set[i] && steps[i].repeat == '*')
                set[i + 1] = 1;
    };
    cur[0] = 1;
    close(cur);
    for (const char c : s) {
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (size_t i = 0; i < m; ++i) {
            if (!cur[i] || !steps[i].Matches(c))
                continue;
            // A '*' element stays in place to take more characters; close then adds the places
            // after it.
            next[steps[i].repeat == '*' ? i : i + 1] = 1;
            any = true;
        }
        if (!any)
            return false;
        close(next);
        cur.swap(next);
    }
    // Place m is the end of the expression. "ASRL[0-9]+" becomes six steps; on "ASRL12" the '1'
    // reaches place 5 and, through the '*', 6. The '2' reaches both again, so the name matches.
    return cur[m] != 0;
}

// "host:port" with a port of 1 to 65535.
bool HostPort(const std::string& value, std::string& host, int& port)
{
    // The last colon splits off the port, so the host may hold colons itself: "::1:5025" gives
    // "::1" and 5025.
    const size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    host = value.substr(0, colon);
    try {
        size_t used = 0;
        port = std::stoi(value.substr(colon + 1), &used);
        // Refuses characters left after the number, as in "80x". Text with no number, or one too
        // big for an int, makes stoi throw and ends in the catch.
        return used == value.size() - colon - 1 && port > 0 && port <= 65535;
    } catch (...) {
        return false;
    }
}

std::mutex g_providerMutex;
OwnAddressProvider g_provider;

// The address of the first interface that is up, has IPv4 and is not loopback, in host byte order;
// 0 when there is none.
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
    return ParseExpression(expr, els) && MatchElements(els, name);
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
        // Split at the last '=', so a pattern may contain one but a value may not.
        const size_t eq = line.rfind('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (key == "timeout-scale") {
            char* end = nullptr;
            const double scale = plat::StrtodC(value.c_str(), &end);
            // Text that is no number, zero or a negative scale leaves the earlier value in force.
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
        // The address, then options after commas: "portmapper host:port", "library name".
        std::vector<std::string> parts;
        // Running up to and including the size gives at least one part even for an empty value, so
        // parts[0] exists. "h:1," gives "h:1" and an empty part, which is no known option and
        // drops the line.
        for (size_t at = 0; at <= value.size();) {
            const size_t comma = std::min(value.find(',', at), value.size());
            parts.push_back(Trim(value.substr(at, comma - at)));
            at = comma + 1;
        }
        bool good = HostPort(parts[0], e.host, e.port);
        for (size_t i = 1; good && i < parts.size(); ++i) {
            const std::string& option = parts[i];
            const size_t blank = option.find(' ');
            const std::string word = option.substr(0, blank);
            const std::string arg = blank == std::string::npos ? std::string() : Trim(option.substr(blank));
            if (word == "portmapper")
                good = HostPort(arg, e.portMapperHost, e.portMapperPort);
            else if (word == "library")
                good = !(e.library = arg).empty();
            else
                good = false;
        }
        // One bad address or option drops the whole line, so no entry is kept half read.
        if (good)
            r.entries.push_back(e);
    }
    return r;
}

Remap ReadRemapFile(const std::string& path)
{
    std::ifstream f(path);
    // A file that cannot be opened counts as one without entries.
    if (!f)
        return {};
    std::stringstream s;
    s << f.rdbuf();
    return ParseRemap(s.str());
}

bool AppendRemapEntry(const std::string& path, const RemapEntry& entry)
{
    std::ofstream f(path, std::ios::app);
    if (!entry.device.empty()) {
        f << entry.pattern << " = " << entry.device << '\n';
        return bool(f);
    }
    f << entry.pattern << " = " << entry.host << ':' << entry.port;
    // Port 0 means that the entry names no port mapper.
    if (entry.portMapperPort)
        f << ", portmapper " << entry.portMapperHost << ':' << entry.portMapperPort;
    if (!entry.library.empty())
        f << ", library " << entry.library;
    f << '\n';
    return bool(f);
}

Remap SeenBy(Remap remap, const std::string& library)
{
    // Entries without a library name belong to every library. remove_if keeps the order of the
    // rest, which matters because RemapFor takes the first match.
    remap.entries.erase(std::remove_if(remap.entries.begin(), remap.entries.end(),
                                       [&](const RemapEntry& e) { return !e.library.empty() && e.library != library; }),
                        remap.entries.end());
    return remap;
}

OwnAddressProvider SetOwnAddressProvider(OwnAddressProvider provider)
{
    std::lock_guard<std::mutex> lock(g_providerMutex);
    // After the swap, provider holds the previous one, so the caller can put it back later.
    std::swap(g_provider, provider);
    return provider;
}

uint32_t OwnIPv4Address()
{
    OwnAddressProvider p;
    {
        std::lock_guard<std::mutex> lock(g_providerMutex);
        // Copied under the lock and called outside it, so a slow provider holds up nobody and one
        // that calls SetOwnAddressProvider does not deadlock.
        p = g_provider;
    }
    return p ? p() : FirstInterfaceAddress();
}

} // namespace plat::visa
