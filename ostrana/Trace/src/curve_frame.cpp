#include "ostrana/curve_frame.h"

#include "platform/cvi_format.h"
#include "platform/visa_io.h"

#include <cctype>
#include <cstring>
#include <string>

namespace ostrana {

// --- transport over VISA ------------------------------------------------------------------

ViStatus VisaCurveIo::Write(const char* bytes, int count)
{
    ViUInt32 done = 0;
    return plat::visa::Write(m_session, reinterpret_cast<const ViByte*>(bytes), ViUInt32(count), &done);
}

ViStatus VisaCurveIo::Read(char* into, int count, int& got)
{
    ViUInt32 n = 0;
    const ViStatus status = plat::visa::Read(m_session, reinterpret_cast<ViByte*>(into), ViUInt32(count), &n);
    got = int(n);
    return status;
}

void VisaCurveIo::SuppressEnd(bool on) { plat::visa::SetAttribute(m_session, VI_ATTR_SUPPRESS_END_EN, on ? VI_TRUE : VI_FALSE); }

void VisaCurveIo::SerialEndOnTermChar(bool on)
{
    plat::visa::SetAttribute(m_session, VI_ATTR_ASRL_END_IN, on ? VI_ASRL_END_TERMCHAR : VI_ASRL_END_NONE);
}

void VisaCurveIo::DiscardInput() { plat::visa::Flush(m_session, VI_READ_BUF_DISCARD); }

// --- decoding -------------------------------------------------------------------------------

std::uint32_t WordAt(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

namespace {

// Comma-ended fields of each header (the analyser's 24 texts included).
int HeaderCommas(FrameKind kind)
{
    switch (kind) {
    case FrameKind::Scope: return 20;
    case FrameKind::Recorder: return 17;
    case FrameKind::Analyser: return 12 + kAnalyserTexts;
    }
    return 0;
}

int FirstRead(FrameKind kind)
{
    switch (kind) {
    case FrameKind::Scope: return kScopeHeaderRead;
    case FrameKind::Recorder: return kRecorderHeaderRead;
    case FrameKind::Analyser: return kAnalyserHeaderRead;
    }
    return 0;
}

bool ModeOf(FrameKind kind, int mode)
{
    switch (kind) {
    case FrameKind::Scope: return mode == 0 || mode == 16;
    case FrameKind::Recorder: return mode == 1;
    case FrameKind::Analyser: return mode == 2;
    }
    return false;
}

// The number of leading bytes holding `commas` commas, or -1 when fewer are there.
int HeaderEnd(const std::uint8_t* b, int length, int commas)
{
    for (int i = 0; i < length; ++i)
        if (b[i] == ',' && --commas == 0)
            return i + 1;
    return -1;
}

// True while the bytes can still be the start of a header of this kind: numbers and commas
// up to the last numeric field (the analyser's texts may hold anything but commas).
bool PlausibleHeader(const std::uint8_t* b, int length, FrameKind kind)
{
    const int numeric = kind == FrameKind::Scope ? 20 : kind == FrameKind::Recorder ? 17 : 12;
    int commas = 0;
    for (int i = 0; i < length && commas < numeric; ++i) {
        const char c = char(b[i]);
        if (c == ',')
            ++commas;
        else if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '-' && c != '+' && c != ' ')
            return false;
    }
    return length > 0;
}

// Scans the numeric header fields; the count of bytes consumed, or -1 when a field does
// not match. The header must lie within `length` bytes.
int ScanHeader(FrameKind kind, const std::uint8_t* buffer, int length, TrameCourbe& f)
{
    const char* src = reinterpret_cast<const char*>(buffer);
    int matched = 0, expected = 0;
    switch (kind) {
    case FrameKind::Scope:
        expected = 15;
        matched = cvi::Scan(src,
                            "%s[w*]>%x,%i,%i,%i[d],%i,%x,%i,%i[d],%i[d],%i[d],%i[d],%i,%i,%i,%i,%i,%i,%i,%i,%i,",
                            length, &f.ContenuTrame, &f.ModeTrame, &f.Champ3, &f.NbBlocsTrame, &f.MasqueTrame,
                            &f.NbPointsTrame, &f.Scope[0], &f.Scope[1], &f.Scope[2], &f.Scope[3], &f.Scope[4],
                            &f.Scope[5], &f.Scope[6], &f.Scope[7], &f.Scope[8]);
        break;
    case FrameKind::Recorder:
        expected = 12;
        matched = cvi::Scan(src, "%s[w*]>%x,%i,%i,%i[d],%i,%x,%i,%i,%i[d],%i[d],%i[d],%i[d],%i,%i,%i,%i,%i,", length,
                            &f.ContenuTrame, &f.ModeTrame, &f.Champ3, &f.NbBlocsTrame, &f.MasqueTrame,
                            &f.NbPointsTrame, &f.NbTemps, &f.Recorder[0], &f.Recorder[1], &f.Recorder[2],
                            &f.Recorder[3], &f.Recorder[4]);
        break;
    case FrameKind::Analyser:
        expected = 6;
        matched = cvi::Scan(src, "%s[w*]>%x,%i,%i[d],%i[d],%i,%x,%i,%i[d],%i[d],%i[d],%i[d],%i,", length,
                            &f.ContenuTrame, &f.ModeTrame, &f.NbBlocsTrame, &f.MasqueTrame, &f.NbPointsTrame,
                            &f.Reference);
        break;
    }
    int consumed = cvi::NumFmtdBytes();
    if (matched != expected || consumed <= 0 || consumed > length || buffer[consumed - 1] != ',')
        return -1;
    if (kind == FrameKind::Analyser) {
        // 24 texts, each ended by a comma; a longer one is cut to its first 15 characters.
        for (int t = 0; t < kAnalyserTexts; ++t) {
            int n = 0;
            while (consumed + n < length && buffer[consumed + n] != ',')
                ++n;
            if (consumed + n >= length)
                return -1;
            const int kept = n < kAnalyserTextSize - 1 ? n : kAnalyserTextSize - 1;
            std::memcpy(f.Textes[t], buffer + consumed, size_t(kept));
            f.Textes[t][kept] = 0;
            consumed += n + 1;
        }
    }
    return consumed;
}

// The field values a frame may carry at all: counts within what the arrays hold.
bool CountsFit(FrameKind kind, const TrameCourbe& f)
{
    const int maxWords = kind == FrameKind::Scope ? kMaxScopeWords : kMaxBlockWords;
    if (f.NbPointsTrame < 0 || f.NbPointsTrame > maxWords || f.NbBlocsTrame < 0 || f.NbBlocsTrame > 4)
        return false;
    if (kind == FrameKind::Recorder && (f.NbTemps < 0 || f.NbTemps > kMaxFaultTimes))
        return false;
    return true;
}

// Bytes of the binary part the header announces (network length), or -1.
int AnnouncedBinary(FrameKind kind, const TrameCourbe& f)
{
    int n = 0;
    if (f.ContenuTrame & 1)
        n += kind == FrameKind::Scope && f.ModeTrame == 16 ? kImageFrameBytes : f.NbBlocsTrame * f.NbPointsTrame * 4;
    if ((f.ContenuTrame & 4) && kind == FrameKind::Recorder)
        n += 4 * f.NbTemps;
    if ((f.ContenuTrame & 2) && kind != FrameKind::Analyser)
        n += kMeasureBlockBytes;
    return n;
}

// Places the blocks behind the header; false when one would end past the frame.
bool LayOut(FrameKind kind, TrameCourbe& f)
{
    int at = f.binaryStart;
    for (int ch = 0; ch < 4; ++ch)
        f.block[ch] = -1;
    f.image = f.faults = f.measures = -1;
    if (f.ContenuTrame & 1) {
        if (kind == FrameKind::Scope && f.ModeTrame == 16) {
            f.image = at;
            at += kImageFrameBytes;
        } else {
            for (int ch = 0; ch < 4; ++ch)
                if (f.MasqueTrame & (1u << ch)) {
                    f.block[ch] = at;
                    at += f.NbPointsTrame * 4;
                }
        }
    }
    if ((f.ContenuTrame & 4) && kind == FrameKind::Recorder) {
        f.faults = at;
        at += 4 * f.NbTemps;
    }
    if ((f.ContenuTrame & 2) && kind != FrameKind::Analyser) {
        // After the image too, where a persistence frame carries both.
        f.measures = at;
        at += kMeasureBlockBytes;
    }
    return at <= f.length && f.length <= kFrameBufferSize;
}

// Restores the read mode of a session on every way out.
class EndSuppression {
public:
    explicit EndSuppression(ICurveIo& io) : m_io(io) { m_io.SuppressEnd(true); }
    ~EndSuppression() { m_io.SuppressEnd(false); }
    EndSuppression(const EndSuppression&) = delete;
    EndSuppression& operator=(const EndSuppression&) = delete;

private:
    ICurveIo& m_io;
};

} // namespace

FrameStatus DecodeFrame(FrameKind kind, const std::uint8_t* buffer, int length, TrameCourbe& frame)
{
    frame = TrameCourbe{};
    if (length <= 0 || length > kFrameBufferSize)
        return FrameStatus::Refused;
    // The kind first: a frame of another kind has another header.
    int mode = -1;
    unsigned content = 0;
    if (cvi::Scan(reinterpret_cast<const char*>(buffer), "%s[w*]>%x,%i,", length, &content, &mode) != 2)
        return FrameStatus::Refused;
    if (!ModeOf(kind, mode))
        return FrameStatus::OtherKind;
    const int end = HeaderEnd(buffer, length, HeaderCommas(kind));
    if (end < 0)
        return FrameStatus::Refused;
    const int consumed = ScanHeader(kind, buffer, end, frame);
    if (consumed < 0 || !CountsFit(kind, frame))
        return FrameStatus::Refused;
    frame.length = length;
    frame.binaryStart = consumed;
    return LayOut(kind, frame) ? FrameStatus::Good : FrameStatus::Refused;
}

FrameStatus ReadFrameCommand(ICurveIo& io, const char* request, FrameKind kind, bool firmwareBelow2,
                             std::uint8_t* buffer, TrameCourbe& frame)
{
    frame = TrameCourbe{};
    io.Write(request, int(std::strlen(request)));
    // Every read of the block ends on its count or the time-out, however the bytes come.
    EndSuppression suppression(io);
    char head[2];
    int got = 0;
    io.Read(head, 2, got);
    if (got != 2 || head[0] != '#' || head[1] < '1' || head[1] > '9')
        return FrameStatus::Refused;
    const int digits = head[1] - '0';
    char text[10] = {};
    io.Read(text, digits, got);
    if (got != digits)
        return FrameStatus::Refused;
    int length = 0;
    for (int i = 0; i < digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return FrameStatus::Refused;
        length = length * 10 + (text[i] - '0');
        if (length + 2 > kFrameBufferSize)
            return FrameStatus::Refused;
    }
    if (firmwareBelow2)
        io.SerialEndOnTermChar(false);
    io.Read(reinterpret_cast<char*>(buffer), length + 2, got);
    if (firmwareBelow2)
        io.SerialEndOnTermChar(true);
    if (got != length + 2)
        return FrameStatus::Refused;
    return DecodeFrame(kind, buffer, length, frame);
}

FrameStatus ReadFrameNetwork(ICurveIo& io, const char* request, FrameKind kind, std::uint8_t* buffer,
                             TrameCourbe& frame)
{
    frame = TrameCourbe{};
    io.DiscardInput();
    io.Write(request, int(std::strlen(request)));
    char* into = reinterpret_cast<char*>(buffer);
    const int commas = HeaderCommas(kind);
    int have = 0, header = -1, attempts = 0;
    TrameCourbe head;
    auto refuse = [&] {
        // What is left of the reply is dropped so the next request starts clean.
        int dropped = 0;
        io.Read(into, kFrameBufferSize, dropped);
        return FrameStatus::Refused;
    };
    // The header: a read that brings nothing, or bytes that cannot begin a header, counts
    // one attempt and starts the buffer again; a header cut by a read is completed.
    while (header < 0) {
        if (attempts >= kHeaderAttempts || have >= kMaxHeaderBytes)
            return refuse();
        int got = 0;
        io.Read(into + have, FirstRead(kind), got);
        if (got <= 0) {
            ++attempts;
            continue;
        }
        have += got;
        if (!PlausibleHeader(buffer, have, kind)) {
            ++attempts;
            have = 0;
            continue;
        }
        // The kind as soon as its field is there: a frame of another kind has another header.
        const int kindEnd = HeaderEnd(buffer, have, 2);
        if (kindEnd < 0)
            continue;
        int mode = -1;
        unsigned content = 0;
        cvi::Scan(into, "%s[w*]>%x,%i,", kindEnd, &content, &mode);
        if (!ModeOf(kind, mode)) {
            if (kind == FrameKind::Scope)
                return refuse();
            // The recorder drops the rest of a frame of another kind and waits for the next.
            if (kind == FrameKind::Recorder)
                refuse();
            return FrameStatus::OtherKind;
        }
        const int end = HeaderEnd(buffer, have, commas);
        if (end < 0)
            continue;
        if (ScanHeader(kind, buffer, end, head) < 0) {
            ++attempts;
            have = 0;
            continue;
        }
        header = end;
    }
    if (!CountsFit(kind, head))
        return refuse();
    const int total = header + AnnouncedBinary(kind, head);
    if (total > kFrameBufferSize)
        return refuse();
    int empty = 0;
    while (have < total) {
        int got = 0;
        io.Read(into + have, total - have, got);
        if (got <= 0) {
            if (++empty >= kEmptyReadLimit)
                return refuse();
            continue;
        }
        empty = 0;
        have += got;
    }
    const FrameStatus status = DecodeFrame(kind, buffer, total, frame);
    if (status == FrameStatus::Refused)
        return refuse();
    return status;
}

} // namespace ostrana
