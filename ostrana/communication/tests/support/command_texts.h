// What a test's command hook recorded of the program's writes, cut into the command texts.
#pragma once
#include <string>
#include <vector>

namespace ostrana_tests {

// The texts of written, each up to its "\r" and without it; empty ones are left out.
inline std::vector<std::string> CommandTexts(const std::string& written)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < written.size(); ++i)
        if (written[i] == '\r') {
            if (i > start)
                out.push_back(written.substr(start, i - start));
            start = i + 1;
        }
    return out;
}

} // namespace ostrana_tests
