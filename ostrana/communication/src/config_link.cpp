// The set-up database on the link: "\r:SYST:SET?\r" answered by the block "#41640", the
// record in wire order and "\n\r"; "SYST:SET #41640" followed by the record sends it back.
#include "command_io.h"
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/config_texts.h"

#include "platform/cvi_format.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace ostrana {
namespace {

constexpr std::size_t kBlockTrailer = 2;
constexpr std::size_t kBlockSize = kConfigScopeSize + kBlockTrailer;
// A block of another length is read to its end up to this many bytes, so that its tail is
// not left on the link.
constexpr std::size_t kDrainLimit = 1 << 20;

// The link calls go through the command layer's services (tests trace them).
struct Link {
    ViSession s;
    ViStatus Write(const void* bytes, std::size_t n) const { return CommandWrite(s, bytes, n); }
    ViStatus Read(void* buffer, std::size_t n, std::size_t& got) const { return CommandRead(s, buffer, n, got); }
    void Attribute(ViAttr a, ViAttrState value) const { CommandSetAttribute(s, a, value); }
};

// Reads until want bytes have arrived or a read fails; each read asks for what is missing.
std::size_t ReadFully(const Link& link, std::uint8_t* into, std::size_t want)
{
    std::size_t have = 0;
    while (have < want) {
        std::size_t got = 0;
        const ViStatus status = link.Read(into + have, want - have, got);
        have += got;
        if (status < 0 || (got == 0 && status != VI_SUCCESS_MAX_CNT))
            break;
    }
    return have;
}

// Reads and drops n bytes (bounded).
void Drain(const Link& link, std::size_t n)
{
    std::uint8_t scratch[4096];
    n = std::min(n, kDrainLimit);
    while (n > 0) {
        const std::size_t part = std::min(n, sizeof scratch);
        if (ReadFully(link, scratch, part) != part)
            return;
        n -= part;
    }
}

// The set-up block: the bytes of an announced 1640-byte block, else what came.
std::size_t ReadSetupBlock(const Link& link, std::uint8_t (&block)[kBlockSize])
{
    char head[2];
    std::size_t got = 0;
    link.Read(head, 2, got);
    if (got != 2 || head[0] != '#')
        return 0;
    const int digits = head[1] >= '1' && head[1] <= '9' ? head[1] - '0' : 0;
    char length[10] = {};
    if (digits == 0 || ReadFully(link, reinterpret_cast<std::uint8_t*>(length), std::size_t(digits)) !=
                           std::size_t(digits))
        return 0;
    int announced = -1;
    if (cvi::Scan(length, "%s[w*]>%i", digits, &announced) != 1 || announced < 0)
        return 0;
    if (announced != int(kConfigScopeSize)) {
        Drain(link, std::size_t(announced) + kBlockTrailer);
        return 0;
    }
    return ReadFully(link, block, kBlockSize);
}

} // namespace

void LireConfig(ViSession s)
{
    const Link link{s};
    // Fields of the PC's own view survive the read.
    const float zoomFft = data[FacteurZoomFFT];
    const std::int32_t positionFft = data[PositionZoomFFT];
    const std::uint16_t windows = data[FenetresTrace];
    const std::uint16_t phase = data[VoiePhase];
    const std::uint16_t cursors = data[ModeCurseurs];
    std::int16_t offsetsFft[4];
    for (int ch = 0; ch < 4; ++ch)
        offsetsFft[ch] = data[DecadrageFFT[ch]];

    link.Write("\r:SYST:SET?\r", 12);
    link.Attribute(VI_ATTR_SUPPRESS_END_EN, VI_TRUE);
    std::uint8_t block[kBlockSize] = {};
    const std::size_t received = ReadSetupBlock(link, block);
    link.Attribute(VI_ATTR_SUPPRESS_END_EN, VI_FALSE);

    if (received != kBlockSize) {
        cvi::MessagePopup(Texte(MsgErreur), Texte(MsgErreurLectureConfiguration));
        return;
    }
    ConfigScope wire;
    std::memcpy(wire.bytes.data(), block, kConfigScopeSize);
    const std::uint32_t announcedSum = (std::uint32_t(block[0]) << 24) | (std::uint32_t(block[1]) << 16) |
                                       (std::uint32_t(block[2]) << 8) | std::uint32_t(block[3]);
    if (RecordChecksum(wire) != announcedSum) {
        cvi::MessagePopup(Texte(TitreErreurChecksum), Texte(MsgErreurChecksumConfiguration));
        return;
    }
    ConversionEndianDatabase(wire);
    data = wire;
    data[EtatZoom] = 0;
    data[FacteurZoomFFT] = zoomFft;
    data[PositionZoomFFT] = positionFft;
    data[FenetresTrace] = windows;
    data[VoiePhase] = phase;
    data[ModeCurseurs] = cursors;
    for (int ch = 0; ch < 4; ++ch)
        data[DecadrageFFT[ch]] = offsetsFft[ch];
    data[ConfigChargee] = 1;
}

void EnvoyerConfig(ViSession s)
{
    const Link link{s};
    data[SommeControle] = RecordChecksum(data);
    const int digits = int(std::floor(std::log10(double(kConfigScopeSize)))) + 1;
    std::string message = cvi::FmtString("SYST:SET #%i%d", digits, int(kConfigScopeSize));
    ConfigScope wire = data;
    ConversionEndianDatabase(wire);
    message.append(reinterpret_cast<const char*>(wire.bytes.data()), kConfigScopeSize);
    message += '\r';

    link.Attribute(VI_ATTR_TMO_VALUE, kTimeoutLong);
    link.Write(message.data(), message.size());
    cvi::Delay(kWaitSetupSent);
    link.Write("*OPC?\r", 6);
    char answer[100];
    std::size_t got = 0;
    link.Read(answer, sizeof answer, got);
    link.Attribute(VI_ATTR_TMO_VALUE, kTimeoutNormal);

    const int mode = data[ModeAppareil];
    ScopeMode(s, mode);
    if (mode == 0 || mode == 16)
        ModeTrig(s, data[ModeTrigger], data[TypeTrigger]);
    else if (mode == 2)
        cvi::Delay(kWaitAnalyser);
    if (CommandState().RazTableauPtRef)
        CommandState().RazTableauPtRef(55);
}

} // namespace ostrana
