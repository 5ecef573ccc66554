// libFuzzer target: what Ostrana reads from its instrument and its files. The first byte
// picks the reader: a curve frame of each kind over the command link or the network (the
// reply cut into pieces of a size the second byte gives), a ".CFG" set-up file, a ".TRC" or
// ".PER" trace file or a ".REC" recording.
#include "ostrana/config_scope.h"
#include "ostrana/curve_frame.h"
#include "ostrana/trace_files.h"
#include "platform/cvi_popup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

using namespace ostrana;

class PieceIo : public ICurveIo {
public:
    std::deque<std::string> pieces;
    ViStatus Write(const char*, int) override { return VI_SUCCESS; }
    ViStatus Read(char* into, int count, int& got) override
    {
        got = 0;
        if (pieces.empty() || count <= 0)
            return VI_ERROR_TMO;
        std::string p = std::move(pieces.front());
        pieces.pop_front();
        const size_t n = std::min(p.size(), size_t(count));
        std::memcpy(into, p.data(), n);
        if (n < p.size())
            pieces.push_front(p.substr(n));
        got = int(n);
        return p.empty() ? VI_ERROR_TMO : VI_SUCCESS;
    }
    void SuppressEnd(bool) override {}
    void SerialEndOnTermChar(bool) override {}
    void DiscardInput() override {}
};

const FrameKind kKinds[] = {FrameKind::Scope, FrameKind::Recorder, FrameKind::Analyser};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, size_t size)
{
    if (size < 2)
        return 0;
    const int pick = bytes[0] % 9;
    const size_t piece = size_t(bytes[1]) * 16 + 1;
    const std::string reply(reinterpret_cast<const char*>(bytes + 2), size - 2);
    // The receive buffer is exactly as large as the tasks' own, so the sanitizer sees any
    // write past it.
    std::vector<std::uint8_t> buffer(kFrameBufferSize);
    TrameCourbe frame;
    if (pick < 6) {
        PieceIo io;
        for (size_t at = 0; at < reply.size(); at += piece)
            io.pieces.push_back(reply.substr(at, piece));
        const FrameKind kind = kKinds[pick % 3];
        if (pick < 3)
            ReadFrameCommand(io, "ZC:CAL:HTTP?\r", kind, bytes[1] & 1, buffer.data(), frame);
        else
            ReadFrameNetwork(io, "GET /courbe\r\n\r\n", kind, buffer.data(), frame);
        return 0;
    }
    // A file; its messages are not shown.
    static const bool quiet = (cvi::SetMessageHandler([](const std::string&, const std::string&) {}), true);
    (void)quiet;
    static const std::string base = "/tmp/ostrana_fuzz_" + std::to_string(getpid());
    const std::string path = base + (pick == 6 ? ".CFG" : pick == 7 ? ((bytes[1] & 1) ? ".PER" : ".TRC") : ".REC");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(reply.data(), 1, reply.size(), f);
        std::fclose(f);
        if (pick == 6) {
            ChargeConfigScope(path, bytes[1] & 1);
        } else if (pick == 7) {
            static std::int32_t samples[50000];
            EnteteTrace header{};
            LireInfoFichierTRCPER(path, header, samples);
        } else {
            static DescripteurDefaut descriptors[100];
            static EnteteTrace headers[4];
            LireInfoFichierREC(path, descriptors, headers);
        }
        std::remove(path.c_str());
    }
    return 0;
}
