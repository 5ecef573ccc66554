// The call log of a stand-in library as its test entry point hands it out: the lines, each
// ended by "\n", copied into the caller's buffer.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace fakelib {

// Copies the log's text into out (at most size - 1 bytes, then a NUL; nothing without a
// buffer); the text's whole length.
inline int CopyLog(const std::vector<std::string>& log, char* out, int size)
{
    std::string text;
    for (const std::string& line : log)
        text += line + "\n";
    if (out && size > 0) {
        const size_t n = std::min(text.size(), size_t(size - 1));
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return int(text.size());
}

} // namespace fakelib
