// modbusmod against sigrok's uart decoder (characters of both modes) and its
// modbus decoder stacked on uart (RTU frames and their CRC judgement), on the
// same generated captures. Exit 77 (skipped) without sigrok-cli.
// Usage: modbusmod_peer_tool WORKDIR
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "modbus_module.h"
#include "testsignals/modbus_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace modbusmod;
using testsignals::ModbusLine;
using testsignals::ModbusSignal;

namespace {

// Generates Modbus captures from fixed random seeds, decodes each with the module and with
// sigrok-cli, and compares the two results item by item. Both comparisons take the same path: a
// ModbusSignal builds the trace, DecodeOurs runs the module on it, RunPeer writes it to the work
// directory and collects sigrok's rows. What was sent serves as a third witness, so a mistake
// common to both decoders shows up in the counts. Every mismatch goes through Fail, whose counter
// decides the exit code in main.
int g_failures = 0;

// Counts each failure but prints the first 20, so a broken decoder doesn't flood the output while
// the exit code stays right.
void Fail(const char* what, const std::string& detail)
{
    if (++g_failures <= 20)
        std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
}

// Runs our decoder over a capture with settings matching the line.
CBusDataArray& DecodeOurs(const testsignals::SignalTrace& trace, const ModbusLine& line,
                          std::unique_ptr<testsignals::TraceRecord>& bus)
{
    // The module is one shared instance, and the store returned below belongs to it. A caller has
    // to finish with that store before the next DecodeOurs.
    ModbusModule& m = ModbusModule::Instance();
    // Reset first, so that no setting of the previous line form leaks into this one.
    m.ResetSettings();
    m.SetSetting(TransmissionMode, line.rtu ? 1 : 0);
    m.SetSetting(ParityMode, line.parity);
    m.SetSetting(TwoStopBits, line.twoStopBits ? 1 : 0);
    m.SetSetting(InvertedLine, line.inverted ? 1 : 0);
    m.SetSetting(BaudRate, static_cast<int64_t>(line.baud));
    // The record is attached by address, so the caller holds it through bus and keeps it alive as
    // long as it reads the results.
    bus = std::make_unique<testsignals::TraceRecord>(trace);
    // Extends the decoded range to the end of the trace. Like the settings, it has to be in place
    // before DecodeModbus runs.
    bus->Record().m_nRangeEnd = trace.length;
    m.AttachBusRecord(&bus->Record());
    DecodeModbus(m, bus->Record());
    return m.MainStore();
}

std::string UartOptions(const ModbusLine& line)
{
    // Indexed by line.parity, which must lie in 0..2 and uses the same numbers as the ParityMode
    // setting.
    static const char* parities[] = {"odd", "even", "none"};
    // The cast to int keeps decimals out of the option text. An inverted odd RTU line at 19200
    // gives "uart:rx=ch0:baudrate=19200:data_bits=8:parity=odd:invert_rx=yes".
    std::string o = "uart:rx=ch0:baudrate=" + std::to_string(static_cast<int>(line.baud)) +
                    ":data_bits=" + (line.rtu ? "8" : "7") + ":parity=" + parities[line.parity];
    if (line.inverted)
        o += ":invert_rx=yes";
    return o;
}

// Reports its own failure and returns false, so a caller just stops. The rows hold a usable result
// after true alone.
bool RunPeer(const testsignals::SignalTrace& trace, const std::string& path, const std::string& decoder,
             const std::string& annotations, std::vector<testsignals::PeerRow>& rows)
{
    if (!testsignals::WritePeerCapture(trace, path, testsignals::PeerFormat::Binary)) {
        Fail("capture", path);
        return false;
    }
    std::string error;
    if (!testsignals::RunSigrokDecoder(path, testsignals::PeerFormat::Binary, trace, decoder, annotations, rows,
                                       &error)) {
        Fail("sigrok-cli", error);
        return false;
    }
    return true;
}

// Characters of valid frames in every line form: each field record (value
// and first data bit) against sigrok's rx-data (our Header carries 0: ':').
void CompareCharacters(const std::string& work)
{
    // Each line lists sample rate, baud rate, RTU flag, parity, two stop bits and inversion. The
    // first rows have 1.92e6 / 19200 = 100 samples a bit; the last two go down to 4 and 3.33,
    // where rounding of bit positions matters.
    const struct {
        const char* name;
        ModbusLine line;
    } forms[] = {
        {"ASCII even", {1.92e6, 19200, false, 1, false, false}},
        {"ASCII odd", {1.92e6, 19200, false, 0, false, false}},
        {"ASCII none 2 stops", {1.92e6, 19200, false, 2, true, false}},
        {"ASCII none 1 stop", {1.92e6, 19200, false, 2, false, false}},
        {"RTU none 2 stops", {1.92e6, 19200, true, 2, true, false}},
        {"RTU even", {1.92e6, 19200, true, 1, false, false}},
        {"RTU odd inverted", {1.92e6, 19200, true, 0, false, true}},
        {"ASCII even inverted 9600", {1.92e6, 9600, false, 1, false, true}},
        {"RTU even at 76.8 kHz (4 samples a bit)", {76.8e3, 19200, true, 1, false, false}},
        {"ASCII odd at 64 kHz (3.33 samples a bit)", {64e3, 19200, false, 0, false, false}},
    };
    // A fixed seed makes each run send the same bytes. The generator runs on from form to form, so
    // inserting a form changes the data of those behind it.
    std::mt19937 rng(41);
    for (const auto& f : forms) {
        ModbusSignal g(f.line);
        g.IdleBits(30);
        size_t sent = 0;
        for (int frame = 0; frame < 60; ++frame) {
            // Between 2 and 9 random bytes; the frame functions add the framing and the check
            // characters themselves.
            std::vector<uint8_t> bytes(2 + rng() % 8);
            for (uint8_t& b : bytes)
                b = static_cast<uint8_t>(rng());
            // One of 0, 1.5 or 3, passed on as the gap within the frame, so characters don't
            // always follow each other directly.
            const double gap = (rng() % 3) * 1.5;
            // The frame functions return one position per character sent, so their sizes add up to
            // the number of characters expected from both decoders.
            sent += (f.line.rtu ? g.RtuFrame(bytes, gap) : g.AsciiFrame(bytes, gap)).size();
            g.IdleBits(40 + rng() % 20);
        }
        const testsignals::SignalTrace trace = g.Finish(g.Position());
        std::unique_ptr<testsignals::TraceRecord> bus;
        const CBusDataArray& store = DecodeOurs(trace, f.line, bus);
        std::vector<std::pair<uint64_t, uint64_t>> ours;
        // Walks the store in order and keeps one entry per character. Kinds below 4000 other than
        // Header are skipped. A CrcError record is left out on purpose: these frames are valid, so
        // a false CRC error makes our count fall short of the number sent.
        for (int i = 0; i < store.GetAryCount(); ++i) {
            const int16_t k = store.GetBusFlagByAry(i);
            if (k == kind::Header)
                ours.emplace_back(store.GetBusPosByAry(i), ':');
            else if (k >= 4000 && k != kind::Crc && k != kind::CrcError)
                ours.emplace_back(store.GetBusPosByAry(i), store.GetBusDataByAry(i));
            else if (k == kind::Crc)
                ours.emplace_back(store.GetBusPosByAry(i), store.GetBusDataByAry(i));
        }
        std::vector<testsignals::PeerRow> rows;
        if (!RunPeer(trace, work + "/modbus_chars.bin", UartOptions(f.line), "uart=rx-data", rows))
            return;
        // The comparison below pairs entries by index, which makes sense for equal counts alone. A
        // wrong count is reported and the next form still gets its turn.
        if (ours.size() != sent || rows.size() != sent) {
            Fail(f.name, "sent " + std::to_string(sent) + ", modbusmod " + std::to_string(ours.size()) +
                             ", sigrok-cli " + std::to_string(rows.size()));
            continue;
        }
        int bad = 0;
        for (size_t i = 0; i < sent; ++i) {
            // sigrok's text is parsed as hexadecimal. Its position may equal ours or lie one
            // sample later: a data bit starting at 103.33 samples is 103 for us and 104 for
            // sigrok.
            const uint64_t theirs = std::strtoull(rows[i].text.c_str(), nullptr, 16);
            // Our character lies at the truncated time of its first data bit,
            // sigrok's at the first sample at or after it.
            if (theirs != ours[i].second || rows[i].start < ours[i].first || rows[i].start > ours[i].first + 1) {
                // At most three characters per form are reported; bad keeps counting, so the line
                // of agreement stays away.
                if (++bad <= 3)
                    Fail(f.name, "character " + std::to_string(i) + ": ours " + std::to_string(ours[i].second) +
                                     " at " + std::to_string(ours[i].first) + ", sigrok-cli " + rows[i].text +
                                     " at " + std::to_string(rows[i].start));
            }
        }
        if (bad == 0)
            std::printf("%s: modbusmod and sigrok-cli agree on %zu characters\n", f.name, sent);
        std::fflush(stdout);
    }
}

// RTU frames, some with a damaged CRC: the frames sigrok's modbus decoder
// finds (by their server id) and its CRC verdict against our records.
void CompareFrames(const std::string& work)
{
    const ModbusLine line{1.92e6, 19200, true, 2, false, false};
    ModbusSignal g(line);
    g.IdleBits(40);
    std::mt19937 rng(43);
    // Remembers for each frame sent whether its CRC was spoilt; the index is the frame number used
    // in the final comparison.
    std::vector<bool> damaged;
    for (int frame = 0; frame < 80; ++frame) {
        // A server's answer to Read Holding Registers (sigrok reads the line as server to client).
        const int registers = 1 + static_cast<int>(rng() % 4);
        // An id from 1 to 200, function 3 and the byte count, which is 2 to 8 for one to four
        // registers.
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(1 + rng() % 200), 0x03,
                                      static_cast<uint8_t>(2 * registers)};
        for (int r = 0; r < 2 * registers; ++r)
            bytes.push_back(static_cast<uint8_t>(rng()));
        // Computed before the CRC bytes are appended, then sent low byte first: a CRC of 0x0A84
        // goes out as 0x84, 0x0A.
        const uint16_t crc = testsignals::ModbusCrc(bytes);
        bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
        bytes.push_back(static_cast<uint8_t>(crc >> 8));
        const bool bad = rng() % 4 == 0;
        // One bit of the last byte is flipped after the CRC was computed, so the frame keeps its
        // length and just the CRC judgement changes.
        if (bad)
            bytes.back() ^= 0x40;
        damaged.push_back(bad);
        // Sent as plain characters, because the frame already carries its CRC, right or spoilt.
        g.Characters(bytes);
        g.IdleBits(40); // beyond sigrok's 28-bit frame gap and our 11
    }
    const testsignals::SignalTrace trace = g.Finish(g.Position());
    std::unique_ptr<testsignals::TraceRecord> bus;
    const CBusDataArray& store = DecodeOurs(trace, line, bus);
    std::vector<std::pair<uint64_t, bool>> ours; // address byte position, CRC right
    // An address record opens a frame as "CRC wrong", and a Crc record turns the verdict to right.
    // A spoilt frame brings no Crc record and stays false.
    for (int i = 0; i < store.GetAryCount(); ++i) {
        const int16_t k = store.GetBusFlagByAry(i);
        if (k == kind::Address8)
            ours.emplace_back(store.GetBusPosByAry(i), false);
        else if (k == kind::Crc && !ours.empty())
            ours.back().second = true;
    }
    std::vector<testsignals::PeerRow> rows;
    if (!RunPeer(trace, work + "/modbus_frames.bin", "uart:rx=ch0:baudrate=19200:data_bits=8:parity=none,modbus",
                 "modbus=sc-server-id:sc-crc", rows))
        return;
    std::vector<std::pair<uint64_t, bool>> theirs;
    // The same scheme for sigrok: a "Slave ID" row opens a frame, and a later row about a correct
    // CRC settles the frame opened last.
    for (const testsignals::PeerRow& r : rows) {
        if (r.text.rfind("Slave ID", 0) == 0) {
            theirs.emplace_back(r.start, false);
        } else if (!theirs.empty() && r.text.find("correct") != std::string::npos) {
            theirs.back().second = true;
        }
    }
    // Both lists must match the number of frames sent before they are compared by index.
    if (ours.size() != damaged.size() || theirs.size() != damaged.size()) {
        Fail("RTU frames", "sent " + std::to_string(damaged.size()) + ", modbusmod " + std::to_string(ours.size()) +
                               ", sigrok-cli " + std::to_string(theirs.size()));
        // The first six rows show what sigrok made of the line when the counts differ.
        for (size_t i = 0; i < rows.size() && i < 6; ++i)
            std::fprintf(stderr, "  %llu %s\n", static_cast<unsigned long long>(rows[i].start), rows[i].text.c_str());
        return;
    }
    int bad = 0;
    // The pair comparison covers position and verdict together. Unlike the characters above,
    // positions must match exactly, since a bit is 100 whole samples here. The second test sets
    // our verdict against what was sent: "right" for a damaged frame, or "wrong" for an intact
    // one, fails.
    for (size_t i = 0; i < ours.size(); ++i)
        if (ours[i] != theirs[i] || ours[i].second == damaged[i])
            if (++bad <= 3)
                Fail("RTU frames", "frame " + std::to_string(i) + ": ours at " + std::to_string(ours[i].first) +
                                       (ours[i].second ? " right" : " wrong") + ", sigrok-cli at " +
                                       std::to_string(theirs[i].first) + (theirs[i].second ? " right" : " wrong"));
    if (bad == 0)
        std::printf("RTU frames: modbusmod and sigrok-cli agree on %zu frames and their CRCs\n", ours.size());
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    // Any code other than 0 ends the run before a comparison starts; otherwise work holds the
    // directory for the captures.
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    CompareCharacters(work);
    CompareFrames(work);
    // The counter includes the failures that were no longer printed.
    return g_failures == 0 ? 0 : 1;
}
