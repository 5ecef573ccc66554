// The curve frame: what the instrument returns for one curve request of a refresh task.
// A text header of comma-ended fields (the second tells the kind of frame), then binary
// blocks: curve blocks of big-endian 32-bit words, the persistence image, the fault times
// and the measurement block. Over the command link the frame comes as a definite-length
// block; over the network it starts at the first byte of the reply and its length follows
// from its header.
//
// Every frame is checked against the 45000-byte receive buffer and the arrays it is read
// into before any block is used: a frame that would reach past them is refused.
#pragma once
#include "platform/visa.h"

#include <cstdint>

namespace ostrana {

inline constexpr int kFrameBufferSize = 45000;
inline constexpr int kMeasureBlockBytes = 284;
inline constexpr int kImageFrameBytes = 44000;
inline constexpr int kMaxFaultTimes = 100;
inline constexpr int kMaxScopeWords = 2500;     // PtLectFFT row
inline constexpr int kMaxBlockWords = 500;      // a Pt row, an analyser channel's bars
inline constexpr int kAnalyserTexts = 24;
inline constexpr int kAnalyserTextSize = 16;    // 15 characters and the terminator

// First reads of a network frame, by kind.
inline constexpr int kScopeHeaderRead = 63;
inline constexpr int kAnalyserHeaderRead = 170;
inline constexpr int kRecorderHeaderRead = 54;
// A network header that is not found in this many reads fails the pass.
inline constexpr int kHeaderAttempts = 3;
// So many empty reads in a row abandon a network frame.
inline constexpr int kEmptyReadLimit = 4;
// A network header longer than this is not a header.
inline constexpr int kMaxHeaderBytes = 1024;

enum class FrameKind { Scope, Analyser, Recorder };

// The transport a frame is read through: one instrument session.
class ICurveIo {
public:
    virtual ~ICurveIo() = default;
    virtual ViStatus Write(const char* bytes, int count) = 0;
    // Reads up to count bytes; got is what came.
    virtual ViStatus Read(char* into, int count, int& got) = 0;
    // The end indicator ends a read unless suppressed.
    virtual void SuppressEnd(bool on) = 0;
    // The serial link's end on its termination character.
    virtual void SerialEndOnTermChar(bool on) = 0;
    // Drops what waits in the read buffer.
    virtual void DiscardInput() = 0;
};

// The transport over a VISA session.
class VisaCurveIo : public ICurveIo {
public:
    explicit VisaCurveIo(ViSession s) : m_session(s) {}
    ViStatus Write(const char* bytes, int count) override;
    ViStatus Read(char* into, int count, int& got) override;
    void SuppressEnd(bool on) override;
    void SerialEndOnTermChar(bool on) override;
    void DiscardInput() override;

private:
    ViSession m_session;
};

// One decoded frame: its header fields and where its blocks lie in the receive buffer.
struct TrameCourbe {
    unsigned ContenuTrame = 0;   // field 1: bit 0 curves, bit 1 measurements, bit 2 fault times
    int ModeTrame = -1;          // field 2: 0 scope, 16 persistence, 1 recorder, 2 analyser
    int Champ3 = 0;              // field 3
    int NbBlocsTrame = 0;        // field 5
    unsigned MasqueTrame = 0;    // field 6: bit 0 CH1 .. bit 3 CH4
    int NbPointsTrame = 0;       // field 7: words per curve block
    int NbTemps = 0;             // field 8 of a recorder frame: fault times
    int Scope[9] = {};           // scope fields 12-20
    int Recorder[5] = {};        // recorder fields 13-17
    int Reference = 0;           // analyser field 12
    char Textes[kAnalyserTexts][kAnalyserTextSize] = {};

    int length = 0;              // bytes of the frame in the buffer
    int binaryStart = 0;         // offset of the binary part
    int block[4] = {-1, -1, -1, -1};  // offset of each channel's curve block, -1 when none
    int image = -1;              // persistence image
    int faults = -1;             // fault times
    int measures = -1;           // measurement block

    // Scope fields by meaning.
    int Position(int ch) const { return Scope[ch]; }
    int Source() const { return Scope[4]; }
    int Level() const { return Scope[5]; }
    int Delay() const { return Scope[6]; }
    int State() const { return Scope[7]; }
    int RunStop() const { return Scope[8]; }
};

enum class FrameStatus {
    Good,       // decoded and laid out
    Refused,    // the pass fails
    OtherKind,  // a well-formed frame of another kind
};

// The definite-length block request over the command link. firmwareBelow2 switches the
// serial end mode off for the read. The frame lands in buffer (kFrameBufferSize bytes).
FrameStatus ReadFrameCommand(ICurveIo& io, const char* request, FrameKind kind, bool firmwareBelow2,
                             std::uint8_t* buffer, TrameCourbe& frame);
// The request over the network curve session.
FrameStatus ReadFrameNetwork(ICurveIo& io, const char* request, FrameKind kind, std::uint8_t* buffer,
                             TrameCourbe& frame);
// Scans the header of the length bytes at buffer and lays out the blocks.
FrameStatus DecodeFrame(FrameKind kind, const std::uint8_t* buffer, int length, TrameCourbe& frame);

// The big-endian 32-bit word at p.
std::uint32_t WordAt(const std::uint8_t* p);

} // namespace ostrana
