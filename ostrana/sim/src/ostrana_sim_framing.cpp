#include "ostrana_sim_queries.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace ostranasim {
namespace {

// The end of the block that starts at hash, npos when there is none there or it is not
// all there yet (incomplete sets the second).
std::size_t BlockEnd(const std::string& b, std::size_t hash, bool& incomplete)
{
    incomplete = false;
    if (hash + 1 >= b.size()) {
        incomplete = true;
        return std::string::npos;
    }
    if (b[hash + 1] < '1' || b[hash + 1] > '9')
        return std::string::npos;
    const std::size_t d = std::size_t(b[hash + 1] - '0');
    if (hash + 2 + d > b.size()) {
        incomplete = true;
        return std::string::npos;
    }
    for (std::size_t i = 0; i < d; ++i)
        if (!std::isdigit(static_cast<unsigned char>(b[hash + 2 + i])))
            return std::string::npos;
    const std::size_t n = std::strtoul(b.substr(hash + 2, d).c_str(), nullptr, 10);
    if (hash + 2 + d + n > b.size()) {
        incomplete = true;
        return std::string::npos;
    }
    return hash + 2 + d + n;
}

// Where a block argument starts: "#" after a blank (set-up, flash image) or after a comma
// (the file of ":MMEM:DATA \"name\",#...").
std::size_t BlockStart(const std::string& b, std::size_t from = 0)
{
    const std::size_t blank = b.find(" #", from);
    const std::size_t comma = b.find(",#", from);
    return std::min(blank, comma);
}

} // namespace

std::size_t CommandEnd(const std::string& bytes)
{
    const std::size_t cr = bytes.find('\r');
    const std::size_t hash = BlockStart(bytes);
    if (hash == std::string::npos || (cr != std::string::npos && cr < hash))
        return cr;
    bool incomplete = false;
    const std::size_t end = BlockEnd(bytes, hash + 1, incomplete);
    if (incomplete)
        return std::string::npos;
    if (end == std::string::npos)
        return cr;
    return bytes.find('\r', end);
}

std::string TrimCommand(const std::string& c)
{
    auto blank = [](char x) { return x == ' ' || x == '\n' || x == '\t'; };
    std::size_t b = 0, e = c.size();
    while (b < e && blank(c[b]))
        ++b;
    bool incomplete = false;
    const std::size_t hash = BlockStart(c, b);
    const bool block = hash != std::string::npos && BlockEnd(c, hash + 1, incomplete) != std::string::npos;
    if (!block)
        while (e > b && blank(c[e - 1]))
            --e;
    return c.substr(b, e - b);
}

} // namespace ostranasim
