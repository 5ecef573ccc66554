/*
 * Checks how ReadFrameCommand and ReadFrameNetwork turn a curve reply into a TrameCourbe whose
 * offsets point into the receive buffer. Small helpers build a text header and big-endian words,
 * FakeCurveIo plays them back whole, in pieces or with empty reads between, and Receive runs
 * either reader on its own buffer. The command link gets the frame wrapped by Block, the network
 * link gets it bare. After the well-formed scope, recorder and analyser frames come malformed
 * ones, and last a run of random changes that checks the bounds of whatever is accepted.
 */
#include "ostrana/curve_frame.h"

#include "fake_curve_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrana {
namespace {

using testing::FakeCurveIo;

// Most significant byte first, so 0x333 becomes 00 00 03 33. The braces build the string from four
// chars, which keeps the zero bytes that a C string would stop at.
std::string Word(std::uint32_t w)
{
    return {char(w >> 24), char(w >> 16), char(w >> 8), char(w)};
}

// Gives 4 * n bytes: the 500 words used in many tests make a block of 2000 bytes.
std::string Words(int n, std::uint32_t w)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += Word(w);
    return s;
}

// A scope header: content, mode, blocks, mask, points, then fields 12-20.
std::string ScopeHeader(unsigned content, int mode, int blocks, unsigned mask, int points,
                        const std::string& tail = "10,-20,0,0,1,5,2500,6,0,")
{
    // Content and mask are printed in hexadecimal and the other fields in decimal, so mask 15 goes
    // out as "f". The format supplies fields 1-11 and the tail the last nine; each field ends with
    // a comma, and the binary part starts right behind the last one.
    char h[200];
    std::snprintf(h, sizeof h, "%x,%d,7,0,%d,%x,%d,0,0,0,0,", content, mode, blocks, mask, points);
    return h + tail;
}

// Wraps a payload as '#', the number of length digits, the length, the payload and two closing
// bytes. For 123 bytes the prefix is "#3123"; the length leaves out both the prefix and the
// closing "\n\r".
std::string Block(const std::string& payload)
{
    const std::string n = std::to_string(payload.size());
    return "#" + std::to_string(n.size()) + n + payload + "\n\r";
}

const char* kUsbRequest = "ZC:CAL:HTTP?\r";
const char* kHttpRequest = "GET /courbe HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n\r\n";

// Holds the buffer together with the frame, because the frame's offsets only mean something
// relative to that buffer. Some tests call the readers several times on one Receive, so each call
// has to give its result whatever the previous one left behind.
struct Receive {
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kFrameBufferSize);
    TrameCourbe frame;
    FrameStatus Command(FakeCurveIo& io, FrameKind kind = FrameKind::Scope, bool below2 = false)
    {
        return ReadFrameCommand(io, kUsbRequest, kind, below2, buffer.data(), frame);
    }
    FrameStatus Network(FakeCurveIo& io, FrameKind kind = FrameKind::Scope)
    {
        return ReadFrameNetwork(io, kHttpRequest, kind, buffer.data(), frame);
    }
};

TEST(CurveFrame, ScopeHeaderFieldsAndBlocksOverBothLinks)
{
    // The two channels carry different words, so that a swapped or shifted block shows up when a
    // word is read back through its offset.
    const std::string frame = ScopeHeader(3, 0, 2, 5, 500) + Words(500, 0x111) + Words(500, 0x333) +
                              std::string(284, 'm');
    for (bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "command link");
        FakeCurveIo io;
        io.Reply(network ? frame : Block(frame));
        Receive r;
        ASSERT_EQ(network ? r.Network(io) : r.Command(io), FrameStatus::Good);
        const TrameCourbe& f = r.frame;
        EXPECT_EQ(f.ContenuTrame, 3u);
        EXPECT_EQ(f.ModeTrame, 0);
        EXPECT_EQ(f.Champ3, 7);
        EXPECT_EQ(f.NbBlocsTrame, 2);
        EXPECT_EQ(f.MasqueTrame, 5u);
        EXPECT_EQ(f.NbPointsTrame, 500);
        EXPECT_EQ(f.Position(0), 10);
        EXPECT_EQ(f.Position(1), -20);
        EXPECT_EQ(f.Source(), 1);
        EXPECT_EQ(f.Level(), 5);
        EXPECT_EQ(f.Delay(), 2500);
        EXPECT_EQ(f.State(), 6);
        EXPECT_EQ(f.RunStop(), 0);
        // Mask 5: two blocks of 2000 bytes, CH1 then CH3, then the measurements.
        const int start = int(ScopeHeader(3, 0, 2, 5, 500).size());
        EXPECT_EQ(f.binaryStart, start);
        EXPECT_EQ(f.block[0], start);
        EXPECT_EQ(f.block[1], -1);
        EXPECT_EQ(f.block[2], start + 2000);
        EXPECT_EQ(f.block[3], -1);
        EXPECT_EQ(f.measures, start + 4000);
        // Blocks are packed in the order of the set mask bits, without a gap for CH2: CH3 is the
        // second block and its first word is 0x333.
        EXPECT_EQ(WordAt(r.buffer.data() + f.block[2]), 0x333u);
        ASSERT_FALSE(io.writes.empty());
        EXPECT_EQ(io.writes[0], network ? kHttpRequest : kUsbRequest);
    }
}

TEST(CurveFrame, CommandBlockLengthAndShortPayload)
{
    // n = 3 and the digits 1, 2, 3 announce 123 bytes; 125 are read.
    const std::string payload = ScopeHeader(0, 0, 0, 0, 500) + std::string(123 - ScopeHeader(0, 0, 0, 0, 500).size(), 'x');
    // The content field is 0, so the 'x' filler behind the header is never taken for curve data
    // and only the length matters.
    ASSERT_EQ(payload.size(), 123u);
    {
        FakeCurveIo io;
        io.Reply("#3123" + payload + "\n\r");
        Receive r;
        EXPECT_EQ(r.Command(io), FrameStatus::Good);
        // The length is that of the payload alone, without the five prefix bytes and the two
        // closing bytes.
        EXPECT_EQ(r.frame.length, 123);
        // The whole block is read with the end indicator suppressed, and then not.
        EXPECT_EQ(io.modes.front(), "suppress");
        EXPECT_EQ(io.modes.back(), "end");
    }
    {
        FakeCurveIo io;
        io.Reply("#3123" + payload + "\n");  // ends after 124 bytes
        Receive r;
        EXPECT_EQ(r.Command(io), FrameStatus::Refused);
        // The end indicator must come back after a refused block too, or the next exchange would
        // start with it still suppressed.
        EXPECT_EQ(io.modes.back(), "end");
    }
}

TEST(CurveFrame, FirmwareBelow2SwitchesTheSerialEndOffForThePayload)
{
    FakeCurveIo io;
    io.Reply(Block(ScopeHeader(0, 0, 0, 0, 500)));
    Receive r;
    EXPECT_EQ(r.Command(io, FrameKind::Scope, true), FrameStatus::Good);
    // The two switches are nested: the termination character is turned off after the end indicator
    // is suppressed, and turned on again before the indicator returns.
    EXPECT_EQ(io.modes, (std::vector<std::string>{"suppress", "no-termchar", "termchar", "end"}));
}

TEST(CurveFrame, ContentZeroUsesOnlyTheHeader)
{
    FakeCurveIo io;
    // One block and mask 1 are announced but no words follow. With content 0 this is still a good
    // frame, and the offsets stay at -1, the mark for an absent part.
    io.Reply(Block(ScopeHeader(0, 0, 1, 1, 500)));
    Receive r;
    ASSERT_EQ(r.Command(io), FrameStatus::Good);
    EXPECT_EQ(r.frame.block[0], -1);
    EXPECT_EQ(r.frame.measures, -1);
}

TEST(CurveFrame, SampleWordsKeepTheirLow20Bits)
{
    const std::uint8_t centre[] = {0xFF, 0xF8, 0x00, 0x00};
    const std::uint8_t gap[] = {0xFF, 0xF0, 0x00, 0x00};
    // The bytes form 0xFFF80000, whose low 20 bits are 0x80000; the gap word 0xFFF00000 leaves 0.
    // The upper twelve bits are set in both and must not count.
    EXPECT_EQ(WordAt(centre) & 0xFFFFF, 0x80000u);
    EXPECT_EQ(WordAt(gap) & 0xFFFFF, 0u);
}

TEST(CurveFrame, RecorderFrameWithFaultTimesAndMeasurements)
{
    // Fields 1-17; 3 fault times; the measurement block 12 bytes after the fault block.
    const std::string header = "7,1,0,0,1,1,500,3,0,0,0,0,4,5,6,7,1,";
    const std::string frame = header + Words(500, 0x80000) + Word(100) + Word(200) + Word(300) +
                              std::string(284, 'm');
    for (bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "command link");
        FakeCurveIo io;
        io.Reply(network ? frame : Block(frame));
        Receive r;
        ASSERT_EQ(network ? r.Network(io, FrameKind::Recorder) : r.Command(io, FrameKind::Recorder),
                  FrameStatus::Good);
        const TrameCourbe& f = r.frame;
        EXPECT_EQ(f.NbTemps, 3);
        // Recorder[0] to Recorder[4] are header fields 13-17, here 4, 5, 6, 7 and 1.
        EXPECT_EQ(f.Recorder[0], 4);
        EXPECT_EQ(f.Recorder[4], 1);
        EXPECT_EQ(f.block[0], int(header.size()));
        EXPECT_EQ(f.faults, int(header.size()) + 2000);
        EXPECT_EQ(f.measures, f.faults + 12);
        // Three times of 4 bytes take up the 12 bytes before the measurements, and the third one
        // starts 8 bytes in.
        EXPECT_EQ(WordAt(r.buffer.data() + f.faults + 8), 300u);
        EXPECT_EQ(f.length, int(frame.size()));
    }
}

TEST(CurveFrame, AnalyserFrameTexts)
{
    std::string header = "1,2,0,0,1,1,20,0,0,0,0,3,";
    for (int t = 0; t < 24; ++t)
        header += "T" + std::to_string(t) + ",";
    const std::string frame = header + Words(20, 42);
    FakeCurveIo io;
    io.Reply(frame);
    Receive r;
    ASSERT_EQ(r.Network(io, FrameKind::Analyser), FrameStatus::Good);
    EXPECT_EQ(r.frame.Reference, 3);
    EXPECT_STREQ(r.frame.Textes[0], "T0");
    EXPECT_STREQ(r.frame.Textes[23], "T23");
    // The bars begin behind the comma of the 24th text, so one text too many or too few would move
    // this offset.
    EXPECT_EQ(r.frame.block[0], int(header.size()));
    // A scope frame on the analyser's request is ignored, not a failure.
    FakeCurveIo other;
    other.Reply(ScopeHeader(0, 0, 0, 0, 500));
    // The second header field is 0 here, where the analyser frame above carries 2. That difference
    // must give OtherKind, so that a caller can tell an unrelated frame from a broken one.
    EXPECT_EQ(r.Network(other, FrameKind::Analyser), FrameStatus::OtherKind);
}

// The 24 texts of a network reply may end well after the first 170-byte read and come in
// pieces: they are read to their end, and the bars start right behind them. A text longer
// than 15 characters is cut to 15.
TEST(CurveFrame, AnalyserTextsBeyondTheFirstReadAndLongTextsCut)
{
    std::string header = "1,2,0,0,2,3,32,0,0,0,0,4,";
    for (int t = 0; t < 24; ++t)
        header += (t == 5 ? std::string("ABCDEFGHIJKLMNOPQRS") : std::string(14, char('a' + t % 26))) + ",";
    ASSERT_GT(header.size(), 300u);
    std::string bars;
    // Each word carries its own index plus 1000, so a wrong offset shows by how many words it is
    // off.
    for (int i = 0; i < 64; ++i)
        bars += Word(std::uint32_t(1000 + i));
    const std::string frame = header + bars;
    // The sizes run from single bytes, through exactly the first read and one byte more, to a
    // piece that holds the whole frame of 646 bytes.
    for (size_t piece : {size_t(1), size_t(7), size_t(170), size_t(171), size_t(5000)}) {
        SCOPED_TRACE(piece);
        FakeCurveIo io;
        io.Reply(frame, piece);
        Receive r;
        ASSERT_EQ(r.Network(io, FrameKind::Analyser), FrameStatus::Good);
        EXPECT_EQ(r.frame.Reference, 4);
        EXPECT_EQ(std::string(r.frame.Textes[23]), std::string(14, char('a' + 23)));
        EXPECT_STREQ(r.frame.Textes[5], "ABCDEFGHIJKLMNO");
        // Although the sixth text is stored as 15 characters, all 19 of them must be skipped in
        // the buffer, or the bars would start four bytes early.
        EXPECT_EQ(r.frame.block[0], int(header.size()));
        EXPECT_EQ(r.frame.block[1], int(header.size()) + 128);
        // Each block has 32 bars of 4 bytes, so the second starts 128 bytes on, and its first word
        // is number 32, that is 1032.
        EXPECT_EQ(WordAt(r.buffer.data() + r.frame.block[1]), 1032u);
    }
    // The same over the command link.
    FakeCurveIo io;
    io.Reply(Block(frame));
    Receive r;
    ASSERT_EQ(r.Command(io, FrameKind::Analyser), FrameStatus::Good);
    EXPECT_STREQ(r.frame.Textes[5], "ABCDEFGHIJKLMNO");
}

TEST(CurveFrame, RepliesSplitAtEveryByte)
{
    const std::string frame = ScopeHeader(1, 0, 1, 2, 500) + Words(500, 0x90000);
    for (size_t piece : {size_t(1), size_t(2), size_t(7), size_t(63), size_t(1000)}) {
        SCOPED_TRACE(piece);
        FakeCurveIo net;
        net.Reply(frame, piece);
        Receive r;
        ASSERT_EQ(r.Network(net), FrameStatus::Good);
        // Mask 2 selects CH2 alone, so its block comes directly behind the header although it has
        // index 1.
        EXPECT_EQ(r.frame.block[1], int(ScopeHeader(1, 0, 1, 2, 500).size()));
        FakeCurveIo cmd;
        cmd.Reply(Block(frame), piece);
        // A read that gets fewer bytes than it asked for ends the command block.
        EXPECT_EQ(r.Command(cmd), piece >= Block(frame).size() ? FrameStatus::Good : FrameStatus::Refused);
    }
}

TEST(CurveFrame, NetworkHeaderAttemptsAndEmptyReads)
{
    const std::string frame = ScopeHeader(1, 0, 1, 1, 500) + Words(500, 0x90000);
    {
        // Two reads of noise, then the frame: the third attempt finds it.
        FakeCurveIo io;
        io.Reply("HTTP/1.1 200 OK\r\n");
        io.EmptyReads(1);
        io.Reply(frame);
        Receive r;
        EXPECT_EQ(r.Network(io), FrameStatus::Good);
    }
    {
        // Three reads that hold nothing scannable fail the pass; the rest is drained.
        FakeCurveIo io;
        io.Reply("zz");
        io.Reply("HTTP");
        io.EmptyReads(1);
        io.Reply(frame);
        Receive r;
        EXPECT_EQ(r.Network(io), FrameStatus::Refused);
        // The valid frame queued behind the noise must be read away as well, otherwise it would be
        // taken for the answer to the next request.
        EXPECT_TRUE(io.pieces.empty());
    }
    {
        // Three empty reads in the body are waited out; the fourth abandons the frame.
        FakeCurveIo io;
        // The header is 48 bytes long, so a cut at 100 falls inside the sample words. The empty
        // reads thus meet the body's own limit and not the three header attempts.
        io.Reply(frame.substr(0, 100));
        io.EmptyReads(3);
        io.Reply(frame.substr(100));
        Receive r;
        EXPECT_EQ(r.Network(io), FrameStatus::Good);
        FakeCurveIo four;
        four.Reply(frame.substr(0, 100));
        four.EmptyReads(4);
        four.Reply(frame.substr(100));
        EXPECT_EQ(r.Network(four), FrameStatus::Refused);
    }
}

TEST(CurveFrame, NineteenHeaderFieldsFail)
{
    // The 20th field is missing: the first bytes of the binary part do not scan as one.
    const std::string header19 = "1,0,0,0,1,1,500,0,0,0,0,0,0,0,0,0,0,0,0,";
    // Each word 0x90000 is sent as 00 09 00 00, so no digit follows the nineteenth comma.
    const std::string frame = header19 + Words(500, 0x90000);
    FakeCurveIo net, cmd;
    net.Reply(frame);
    cmd.Reply(Block(frame));
    Receive r;
    EXPECT_EQ(r.Network(net), FrameStatus::Refused);
    EXPECT_EQ(r.Command(cmd), FrameStatus::Refused);
}

TEST(CurveFrame, PersistenceImageThenMeasurements)
{
    // Both content bits: the measurements follow the 44000-byte image.
    const std::string header = ScopeHeader(3, 16, 0, 1, 500);
    // Header, image and measurements come to 44333 bytes, which nearly fills the 45000 allowed; in
    // pieces of 5000 the image needs many reads.
    const std::string frame = header + std::string(44000, char(5)) + std::string(284, 'm');
    FakeCurveIo io;
    io.Reply(frame, 5000);
    Receive r;
    ASSERT_EQ(r.Network(io), FrameStatus::Good);
    EXPECT_EQ(r.frame.image, int(header.size()));
    EXPECT_EQ(r.frame.measures, int(header.size()) + 44000);
    EXPECT_EQ(r.frame.length, int(frame.size()));
    EXPECT_EQ(r.buffer[size_t(r.frame.measures)], 'm');
}

// Frames that would reach past the buffer or the arrays, or that do not scan.
TEST(CurveFrame, HostileFramesAreRefused)
{
    // The text in what is more than a label for the trace: the expectation at the end of the test
    // looks at how it begins.
    struct Case {
        const char* what;
        std::string reply;
        bool network;
        FrameKind kind;
    };
    // 44999 plus the two closing bytes is 45001, one above the limit. The case supplies 45001
    // payload bytes, so the refusal cannot come from a reply that ran short.
    const std::string big = std::to_string(44999);
    // Several cases exceed a limit by exactly one: 2501 scope words, 501 recorder words, 501 bars,
    // 101 fault times. In the mask case, 15 has four bits set while one block is announced, so the
    // offsets would run past the data.
    const std::vector<Case> cases = {
        {"L + 2 above 45000", "#5" + big + std::string(45001, '1'), false, FrameKind::Scope},
        {"length digit 0", "#0" + ScopeHeader(0, 0, 0, 0, 500), false, FrameKind::Scope},
        {"length digit A", "#A" + ScopeHeader(0, 0, 0, 0, 500), false, FrameKind::Scope},
        {"no hash", "X3123", false, FrameKind::Scope},
        {"length digits not digits", "#31x3" + std::string(200, '1'), false, FrameKind::Scope},
        {"block longer than PtLectFFT", Block(ScopeHeader(1, 0, 1, 1, 2501) + Words(2501, 1)), false,
         FrameKind::Scope},
        {"negative points", Block(ScopeHeader(1, 0, 1, 1, -500)), false, FrameKind::Scope},
        {"mask beyond the announced blocks", ScopeHeader(1, 0, 1, 15, 500) + Words(500, 1), true, FrameKind::Scope},
        {"blocks past the payload", Block(ScopeHeader(1, 0, 4, 15, 2500)), false, FrameKind::Scope},
        {"network length above 45000", ScopeHeader(1, 0, 4, 15, 2500), true, FrameKind::Scope},
        {"image past the payload", Block(ScopeHeader(1, 16, 0, 1, 500) + std::string(100, '\1')), false,
         FrameKind::Scope},
        {"recorder block longer than Pt", Block("1,1,0,0,1,1,501,0,0,0,0,0,0,0,0,0,0," + Words(501, 1)), false,
         FrameKind::Recorder},
        {"101 fault times", Block("4,1,0,0,0,0,500,101,0,0,0,0,0,0,0,0,0," + Words(101, 1)), false,
         FrameKind::Recorder},
        {"negative fault count", Block("4,1,0,0,0,0,500,-1,0,0,0,0,0,0,0,0,0,"), false, FrameKind::Recorder},
        {"analyser texts missing", "0,2,0,0,0,0,0,0,0,0,0,0,A,B,C,", true, FrameKind::Analyser},
        {"analyser bars beyond 500", Block("1,2,0,0,1,1,501,0,0,0,0,0," + std::string(24, ',') + Words(501, 1)),
         false, FrameKind::Analyser},
        {"recorder frame on the scope request", Block("0,1,0,0,0,0,500,0,0,0,0,0,0,0,0,0,0,"), false,
         FrameKind::Scope},
        {"garbage", Block(std::string(300, '\xff')), false, FrameKind::Scope},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCurveIo io;
        io.Reply(c.reply);
        Receive r;
        const FrameStatus s = c.network ? r.Network(io, c.kind) : r.Command(io, c.kind);
        EXPECT_NE(s, FrameStatus::Good);
        // For the analyser it is enough that the frame is not accepted; the other kinds must give
        // the exact status.
        if (c.kind != FrameKind::Analyser) {
            // The only intact frame in the list is the recorder frame sent on a scope request,
            // which must give OtherKind. It is picked out by the start of its text, so renaming
            // that case changes what is expected.
            EXPECT_EQ(s, c.kind == FrameKind::Scope && std::string(c.what).find("recorder frame") == 0
                             ? FrameStatus::OtherKind
                             : FrameStatus::Refused);
        }
    }
}

// Frames changed at random (bytes replaced, cut, repeated): whatever a reader accepts lies
// within what it received and within the buffer.
TEST(CurveFrame, RandomlyChangedFramesStayInBounds)
{
    const std::vector<std::pair<FrameKind, std::string>> seeds = {
        {FrameKind::Scope, ScopeHeader(3, 0, 2, 5, 500) + Words(1000, 0x80000) + std::string(284, 'm')},
        {FrameKind::Scope, ScopeHeader(1, 16, 0, 1, 500) + std::string(44000, '\3')},
        {FrameKind::Recorder, "7,1,0,0,1,1,500,3,0,0,0,0,4,5,6,7,1," + Words(500, 1) + Words(3, 2) + std::string(284, 'm')},
    };
    // The fixed start value makes each run produce the same changes, so a failing round can be
    // repeated. The shift drops the low bits, which repeat with short periods in a generator of
    // this type.
    std::uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int good = 0;
    for (int round = 0; round < 600; ++round) {
        const auto& [kind, seed] = seeds[size_t(round) % seeds.size()];
        std::string frame = seed;
        switch (next() % 4) {
        case 0:  // a few bytes of the header replaced
            for (int k = 0; k < 3; ++k)
                frame[next() % 40] = char("0123456789abcdef,-#"[next() % 19]);
            break;
        case 1:  // cut
            // The remainder is below the current size, so this always shortens the frame, possibly
            // to nothing.
            frame.resize(next() % frame.size());
            break;
        case 2:  // a header field repeated
            // Puts the first 0 to 11 bytes in front once more, which shifts the later fields; with
            // 0 the frame stays intact.
            frame.insert(0, frame.substr(0, next() % 12));
            break;
        default:  // random bytes anywhere
            for (int k = 0; k < 20; ++k)
                frame[next() % frame.size()] = char(next());
        }
        for (bool network : {false, true}) {
            FakeCurveIo io;
            // The change is made before wrapping, so Block announces the true length of the
            // altered payload and the command reader gets past the prefix to the damage inside.
            io.Reply(network ? frame : Block(frame), 1 + next() % 3000);
            Receive r;
            const FrameStatus s = network ? r.Network(io, kind) : r.Command(io, kind);
            // A refusal is a proper answer to a damaged frame; only accepted frames have offsets
            // to check.
            if (s != FrameStatus::Good)
                continue;
            ++good;
            const TrameCourbe& f = r.frame;
            ASSERT_LE(f.length, kFrameBufferSize);
            // Compares with the bare frame on both links, since the command link's length leaves
            // out the wrapping.
            ASSERT_LE(f.length, int(frame.size()));
            const int words = f.NbPointsTrame;
            ASSERT_LE(words, kMaxScopeWords);
            for (int ch = 0; ch < 4; ++ch) {
                // Absent parts are -1 and are skipped. A present block must end, at 4 bytes per
                // word, no later than the received length.
                if (f.block[ch] >= 0) {
                    ASSERT_LE(f.block[ch] + 4 * words, f.length);
                }
            }
            if (f.image >= 0) {
                ASSERT_LE(f.image + kImageFrameBytes, f.length);
            }
            if (f.faults >= 0) {
                ASSERT_LE(f.faults + 4 * f.NbTemps, f.length);
            }
            if (f.measures >= 0) {
                ASSERT_LE(f.measures + kMeasureBlockBytes, f.length);
            }
        }
    }
    // Without this the test would also pass if the readers refused everything and no bound was
    // ever checked.
    EXPECT_GT(good, 0) << "some changes keep a frame whole";
}

} // namespace
} // namespace ostrana
