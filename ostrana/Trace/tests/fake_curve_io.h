// A scripted instrument session for frame tests: each read takes the next piece of the
// reply (an empty piece is a read that brings nothing; a piece longer than the read asks
// for is cut and the rest kept), and every write and mode change is recorded.
#pragma once
#include "ostrana/curve_frame.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace ostrana::testing {

class FakeCurveIo : public ICurveIo {
public:
    std::deque<std::string> pieces;
    std::vector<std::string> writes;
    std::vector<std::string> modes;
    int reads = 0;

    // The reply cut into pieces of `size` bytes.
    void Reply(const std::string& bytes, size_t size = 0)
    {
        if (size == 0)
            size = bytes.size() ? bytes.size() : 1;
        for (size_t at = 0; at < bytes.size(); at += size)
            pieces.push_back(bytes.substr(at, size));
    }
    void EmptyReads(int n)
    {
        for (int i = 0; i < n; ++i)
            pieces.push_back(std::string());
    }

    ViStatus Write(const char* bytes, int count) override
    {
        writes.emplace_back(bytes, size_t(count));
        return VI_SUCCESS;
    }
    ViStatus Read(char* into, int count, int& got) override
    {
        ++reads;
        got = 0;
        if (pieces.empty())
            return VI_ERROR_TMO;
        std::string piece = std::move(pieces.front());
        pieces.pop_front();
        if (piece.empty())
            return VI_ERROR_TMO;
        const size_t n = std::min(piece.size(), size_t(count));
        std::memcpy(into, piece.data(), n);
        if (n < piece.size())
            pieces.push_front(piece.substr(n));
        got = int(n);
        return VI_SUCCESS;
    }
    void SuppressEnd(bool on) override { modes.push_back(on ? "suppress" : "end"); }
    void SerialEndOnTermChar(bool on) override { modes.push_back(on ? "termchar" : "no-termchar"); }
    void DiscardInput() override { modes.push_back("discard"); }
};

} // namespace ostrana::testing
