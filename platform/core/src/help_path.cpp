#include "platform/help_path.h"

#include <algorithm>
#include <filesystem>
#include <vector>
#include <system_error>

namespace plat {

namespace {

namespace fs = std::filesystem;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

bool IsFile(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The path with each part after the first existing folder matched whatever its case.
std::string FindIgnoringCase(const std::string& path)
{
    const fs::path wanted(path);
    fs::path found = wanted.root_path();
    for (const fs::path& part : wanted.relative_path()) {
        const std::string name = part.string();
        std::error_code ec;
        if (name == "." || name == ".." || fs::exists(found / part, ec)) {
            found /= part;
            continue;
        }
        bool matched = false;
        for (fs::directory_iterator it(found.empty() ? fs::path(".") : found, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (SameIgnoringCase(it->path().filename().string(), name)) {
                found /= it->path().filename();
                matched = true;
                break;
            }
        }
        if (!matched)
            return {};
    }
    return IsFile(found) ? found.string() : std::string();
}

std::string FindPage(const std::string& path)
{
    if (path.empty())
        return {};
    if (IsFile(path))
        return path;
    return FindIgnoringCase(path);
}

// The path with its language folder after the last "help" folder set to "Eng"; empty when it
// names no Chinese folder.
std::string EnglishPath(const std::string& path)
{
    // Repeated slashes ("//Help//Si//") read as one.
    std::string clean;
    for (char c : path)
        if (c != '/' || clean.empty() || clean.back() != '/')
            clean += c;
    size_t helpAt = std::string::npos;
    for (size_t at = 0; (at = clean.find('/', at)) != std::string::npos; ++at) {
        const size_t end = clean.find('/', at + 1);
        if (end != std::string::npos && SameIgnoringCase(clean.substr(at + 1, end - at - 1), "help"))
            helpAt = end;
    }
    if (helpAt == std::string::npos)
        return {};
    const size_t end = clean.find('/', helpAt + 1);
    if (end == std::string::npos)
        return {};
    const std::string language = clean.substr(helpAt + 1, end - helpAt - 1);
    if (!SameIgnoringCase(language, "Si") && !SameIgnoringCase(language, "Tr"))
        return {};
    return clean.substr(0, helpAt + 1) + "Eng" + clean.substr(end);
}

// True when a ".." of path climbs above the help folder (the last "help" before the first "..")
// it starts in: the page would lie outside the help tree. Judges the text only (a topic's
// escapes decoded); the file found is judged by LiesOutsideHelp.
bool ClimbsOutOfHelp(const std::string& path)
{
    std::vector<std::string> parts;
    for (size_t at = 0; at <= path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    const auto firstUp = std::find(parts.begin(), parts.end(), std::string(".."));
    if (firstUp == parts.end())
        return false;
    auto help = firstUp;
    while (help != parts.begin() && !SameIgnoringCase(*(help - 1), "help"))
        --help;
    if (help == parts.begin())
        return false;  // no help folder: a path of the program's own
    int depth = 0;
    for (auto it = help; it != parts.end(); ++it) {
        if (it->empty() || *it == ".")
            continue;
        if (*it != "..")
            ++depth;
        else if (--depth < 0)
            return true;
    }
    return false;
}

// True when the existing page lies outside its help folder once every "..", "." and link is
// resolved. The help folder is the last "help" folder of the page's path before anything that
// could lead elsewhere (a "." or "..", or a link below a "help" folder); a path without one is
// the program's own and is not judged.
bool LiesOutsideHelp(const std::string& page)
{
    const fs::path asked(page);
    fs::path walked;
    fs::path help;
    bool inHelp = false;
    for (const fs::path& part : asked) {
        const std::string name = part.string();
        if (name == "." || name == "..")
            break;
        walked /= part;
        std::error_code ec;
        if (inHelp && fs::is_symlink(fs::symlink_status(walked, ec)))
            break;
        if (SameIgnoringCase(name, "help")) {
            help = walked;
            inHelp = true;
        }
    }
    if (help.empty())
        return false;
    std::error_code ec;
    const fs::path realHelp = fs::canonical(help, ec);
    if (ec)
        return true;
    const fs::path realPage = fs::canonical(asked, ec);
    if (ec)
        return true;
    const std::string folder = realHelp.string() + (realHelp.string().ends_with('/') ? "" : "/");
    return !realPage.string().starts_with(folder);
}

}  // namespace

std::string DecodeHelpTopic(const std::string& topic)
{
    std::string out;
    out.reserve(topic.size());
    for (size_t i = 0; i < topic.size(); ++i) {
        if (topic[i] == '%' && i + 2 < topic.size()) {
            const int high = HexValue(topic[i + 1]), low = HexValue(topic[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += topic[i];
    }
    return out;
}

std::string ResolveHelpPage(const std::string& path)
{
    // A topic may climb out of the help tree with "..", written plainly or as "%2e%2e".
    if (ClimbsOutOfHelp(path) || ClimbsOutOfHelp(DecodeHelpTopic(path)))
        return {};
    std::string page = FindPage(path);
    if (page.empty())
        page = FindPage(EnglishPath(path));
    // A link in the tree (a page's or a folder's) may still lead out of it.
    if (!page.empty() && LiesOutsideHelp(page))
        return {};
    return page;
}

}  // namespace plat
