// Decoder speed, one row per decoder (decoder_bench [ROW...] runs the rows
// named): a 16 M-sample generated capture through
// the module's Decode slot (best of a few runs), and the same capture through
// sigrok-cli's decoder once in the same run (left out when sigrok-cli is not
// installed); the ratio of the two times is the speed-up. Times are CPU
// times (ours: this thread; sigrok-cli: the child process), so a loaded
// machine does not tilt the ratio.
#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>

#include "can_module.h"
#include "dmx_module.h"
#include "hdq_module.h"
#include "i2c_module.h"
#include "i2s_module.h"
#include "lin_module.h"
#include "lpt_module.h"
#include "microwire_module.h"
#include "manchester_module.h"
#include "miller_module.h"
#include "midi_module.h"
#include "modbus_module.h"
#include "onewire_module.h"
#include "knx_module.h"
#include "profibus_module.h"
#include "ps2_module.h"
#include "segment_module.h"
#include "spi_module.h"
#include "ssi_module.h"
#include "testsignals/can_signal.h"
#include "testsignals/dmx_signal.h"
#include "testsignals/hdq_signal.h"
#include "testsignals/i2c_signal.h"
#include "testsignals/i2s_signal.h"
#include "testsignals/lin_signal.h"
#include "testsignals/lpt_signal.h"
#include "testsignals/microwire_signal.h"
#include "testsignals/manchester_signal.h"
#include "testsignals/miller_signal.h"
#include "testsignals/midi_signal.h"
#include "testsignals/modbus_signal.h"
#include "testsignals/onewire_signal.h"
#include "testsignals/knx_signal.h"
#include "testsignals/profibus_signal.h"
#include "testsignals/ps2_signal.h"
#include "testsignals/segment_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/spi_signal.h"
#include "testsignals/ssi_signal.h"
#include "testsignals/trace_record.h"
#include "testsignals/uart_signal.h"
#include "uart_module.h"

namespace {

constexpr uint32_t kSamples = 16u << 20;
constexpr int kRuns = 3;

double ThreadCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double ChildrenCpu()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double Seconds(const std::function<void()>& f, double (*clock)() = ThreadCpu)
{
    const double t0 = clock();
    f();
    return clock() - t0;
}

// I2C at 400 kHz sampled at 10 MHz: writes and reads of one to four bytes.
testsignals::SignalTrace I2cCapture()
{
    testsignals::I2cSignal g({10e6, 400e3, -1});
    std::mt19937_64 rng(16);
    g.Idle(100);
    while (g.Position() + 200 * g.BitSamples() < kSamples) {
        std::vector<uint8_t> bytes(1 + rng() % 4);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(rng());
        g.Transaction(0x50, rng() % 2, bytes);
    }
    return g.Finish(kSamples);
}

// 8N1 at 115200 baud sampled at 10 MHz.
testsignals::SignalTrace UartCapture()
{
    testsignals::UartSignal g({10e6, 115200, 8, 0, 1, true, false});
    std::mt19937_64 rng(11);
    g.Idle(200);
    while (g.Position() + 14 * g.SamplesPerBit() < kSamples) {
        g.Character(static_cast<uint8_t>(rng()));
        g.Idle(static_cast<uint32_t>((rng() % 4) * g.SamplesPerBit()));
    }
    return g.Finish(kSamples);
}

// Modbus RTU at 115200 baud sampled at 10 MHz: requests and answers of
// Read Holding Registers, one frame gap apart.
testsignals::SignalTrace ModbusCapture()
{
    testsignals::ModbusSignal g({10e6, 115200, true, 2, true, false});
    std::mt19937_64 rng(41);
    g.IdleBits(40);
    while (g.Position() + 40 * 11 * g.SamplesPerBit() < kSamples) {
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(1 + rng() % 247), 0x03, 0x08};
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<uint8_t>(rng()));
        g.RtuFrame(bytes);
        g.IdleBits(30);
    }
    return g.Finish(kSamples);
}

// DMX512 at 250 kbit/s sampled at 10 MHz: full packets of 512 slots, the
// capture beginning inside a break (as sigrok's decoder expects).
testsignals::SignalTrace DmxCapture()
{
    testsignals::DmxSignal g({10e6, 250e3, 2, false});
    std::mt19937_64 rng(43);
    std::vector<uint8_t> data(512);
    while (g.Position() + 530 * 11 * g.SamplesPerBit() < kSamples) {
        for (uint8_t& b : data)
            b = static_cast<uint8_t>(rng());
        g.Packet(0x00, data, 22, 3, static_cast<double>(rng() % 2));
        g.IdleBits(20);
    }
    return g.Finish(kSamples);
}

// MIDI sampled at 1 MHz: dense note, controller and program messages back to back.
testsignals::SignalTrace MidiCapture()
{
    testsignals::UartSignal g(testsignals::MidiUartLine(1e6));
    std::mt19937_64 rng(47);
    g.Idle(100);
    while (g.Position() + 40 * 10 * g.SamplesPerBit() < kSamples) {
        const uint8_t channel = static_cast<uint8_t>(rng() % 16);
        const uint8_t a = static_cast<uint8_t>(rng() % 128), b = static_cast<uint8_t>(rng() % 128);
        switch (rng() % 4) {
        case 0: testsignals::MidiBytes(g, {static_cast<uint8_t>(0x90 | channel), a, b}); break;
        case 1: testsignals::MidiBytes(g, {static_cast<uint8_t>(0x80 | channel), a, b}); break;
        case 2: testsignals::MidiBytes(g, {static_cast<uint8_t>(0xB0 | channel), a, b}); break;
        default: testsignals::MidiBytes(g, {static_cast<uint8_t>(0xC0 | channel), a}); break;
        }
    }
    return g.Finish(kSamples);
}

// PS/2 keyboard traffic, 12.5 kHz clock sampled at 1 MHz: key presses and
// releases (plain and extended) with typing gaps. Each frame is followed by
// one clock pulse with data high, which sigrok's decoder needs to see the
// next frame's start (ours ignores it), so both decode the same frames.
testsignals::SignalTrace Ps2Capture()
{
    testsignals::Ps2Signal g({1e6, 12.5e3, true, -1});
    std::mt19937_64 rng(46);
    static constexpr uint8_t kCodes[] = {0x1C, 0x32, 0x21, 0x23, 0x24, 0x2B, 0x29, 0x5A, 0x66, 0x12};
    auto send = [&](std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) {
            g.DeviceByte(b);
            g.Idle(200);
            g.ClockPulse();
            g.Idle(200);
        }
    };
    g.Idle(200);
    while (g.Position() + 60000 < kSamples) {
        const uint8_t code = kCodes[rng() % std::size(kCodes)];
        if (rng() % 5 == 0)
            send({0xE0, code});
        else
            send({code});
        g.Idle(static_cast<uint32_t>(2000 + rng() % 20000));
        if (rng() % 5 == 0)
            send({0xE0, 0xF0, code});
        else
            send({0xF0, code});
        g.Idle(static_cast<uint32_t>(2000 + rng() % 20000));
    }
    return g.Finish(kSamples);
}

// 1-Wire at standard speed sampled at 10 MHz: reset, presence, a ROM
// command and a few bytes per transaction.
testsignals::SignalTrace OneWireCapture()
{
    testsignals::OneWireTiming timing;
    timing.recoveryUs = 400;
    testsignals::OneWireSignal g(10e6, timing);
    std::mt19937_64 rng(47);
    g.IdleUs(500);
    while (g.Position() + 200000 < kSamples) {
        g.Reset();
        g.Byte(0xCC);
        for (int b = 0, n = 1 + static_cast<int>(rng() % 4); b < n; ++b)
            g.Byte(static_cast<uint8_t>(rng()));
        g.IdleUs(static_cast<double>(200 + rng() % 1000));
    }
    return g.Finish(kSamples);
}

// HDQ reads and writes sampled at 10 MHz: break, command, one or two bytes.
testsignals::SignalTrace HdqCapture()
{
    testsignals::HdqSignal g({10e6});
    std::mt19937_64 rng(7);
    g.IdleUs(100);
    while (g.Position() + 100000 < kSamples) {
        g.Break(200, 50);
        g.Command(static_cast<uint8_t>(rng() % 128), rng() % 2, 250);
        g.Byte(static_cast<uint8_t>(rng()));
        if (rng() % 2)
            g.Byte(static_cast<uint8_t>(rng()));
        g.IdleUs(static_cast<double>(300 + rng() % 500));
    }
    return g.Finish(kSamples);
}

// CAN at 500 kbit/s sampled at 10 MHz: back-to-back frames of 0 to 8 bytes.
testsignals::SignalTrace CanCapture()
{
    testsignals::CanSignal g({10e6, 500000, false});
    std::mt19937_64 rng(40);
    g.Idle(20);
    while (g.Position() + 160 * g.SamplesPerBit() < kSamples) {
        testsignals::CanFrame f;
        f.extended = rng() % 2;
        f.id = static_cast<uint32_t>(rng()) & (f.extended ? 0x1FFFFFFF : 0x7FF);
        f.dlc = static_cast<int>(rng() % 9);
        for (int b = 0; b < f.dlc; ++b)
            f.data.push_back(static_cast<uint8_t>(rng()));
        g.Frame(f);
        g.Idle(3);
    }
    return g.Finish(kSamples);
}

// LIN at 19200 bit/s sampled at 1 MHz: back-to-back frames of eight bytes.
testsignals::SignalTrace LinCapture()
{
    testsignals::LinSignal g({1e6, 19200});
    std::mt19937_64 rng(45);
    g.Idle(20);
    while (g.Position() + 140 * g.SamplesPerBit() < kSamples) {
        testsignals::LinFrame f;
        f.id = static_cast<uint8_t>(48 + rng() % 12);  // eight bytes by the identifier, never 60 or 61
        for (int b = 0; b < 8; ++b)
            f.data.push_back(static_cast<uint8_t>(rng()));
        f.enhanced = true;
        g.Frame(f);
        g.Idle(1);
    }
    return g.Finish(kSamples);
}

// SPI mode 0 at 1 MHz sampled at 10 MHz: select frames of one to four bytes.
testsignals::SignalTrace SpiCapture()
{
    testsignals::SpiSignal g;
    std::mt19937_64 rng(39);
    g.Idle(100);
    while (g.Position() + 60 * g.BitSamples() < kSamples) {
        std::vector<uint64_t> words(1 + rng() % 4);
        for (uint64_t& w : words)
            w = static_cast<uint8_t>(rng());
        g.Frame(words);
        g.Idle(static_cast<uint32_t>(5 + rng() % 40));
    }
    return g.Finish(kSamples);
}

// Microwire at 1 MHz sampled at 10 MHz: CS frames of a start bit and 8 to 32 more bits.
testsignals::SignalTrace MicrowireCapture()
{
    testsignals::MicrowireSignal g;
    std::mt19937_64 rng(44);
    g.Idle(100);
    while (g.Position() + 60 * g.BitSamples() < kSamples) {
        std::vector<bool> bits = {true};
        const int n = 8 + static_cast<int>(rng() % 25);
        for (int b = 0; b < n; ++b)
            bits.push_back(rng() % 2 != 0);
        g.Frame(bits);
        g.Idle(static_cast<uint32_t>(5 + rng() % 40));
    }
    testsignals::SignalTrace t = g.Finish(kSamples);
    t.channels.push_back(t.channels[2]); // Data again, as the peer's SO line
    return t;
}

// SSI network mode, 2 MHz clock sampled at 20 MHz: frames of four 16-bit words.
testsignals::SignalTrace SsiCapture()
{
    testsignals::SsiSignal g;
    std::mt19937_64 rng(441);
    g.Idle(40);
    g.Clocks(2);
    while (g.Position() + 80 * g.BitSamples() < kSamples) {
        std::vector<uint64_t> words(4);
        for (uint64_t& w : words)
            w = static_cast<uint16_t>(rng());
        g.Frame(words);
        g.Clocks(2 + static_cast<int>(rng() % 3));
    }
    testsignals::SignalTrace t = g.Finish(kSamples);
    testsignals::PlaceTdmFrameSync(t, g);
    return t;
}

// I2S stereo 32-bit words, 3.072 MHz clock sampled at 25 MHz.
testsignals::SignalTrace I2sCapture()
{
    testsignals::I2sSignal g({25e6, 3.072e6, 32, 0, testsignals::I2sFormat::Standard});
    std::mt19937_64 rng(442);
    std::vector<std::vector<bool>> words;
    const uint64_t frames = kSamples / (64 * g.BitSamples()) - 2;
    for (uint64_t f = 0; f < 2 * frames; ++f)
        words.push_back(testsignals::I2sSignal::BitsOf(rng(), 32));
    g.Stream(words);
    return g.Finish(kSamples);
}

// PROFIBUS at 500 kbit/s sampled at 10 MHz: SD1, SD2 (up to 32 data bytes),
// SD3 and SD4 telegrams, an SC behind some, sync gaps between them.
testsignals::SignalTrace ProfibusCapture()
{
    testsignals::ProfibusSignal g({10e6, 500000, false, false});
    std::mt19937_64 rng(42);
    auto byte = [&] { return static_cast<uint8_t>(rng()); };
    g.IdleBits(40);
    while (g.Position() + 600 * g.SamplesPerBit() < kSamples) {
        std::vector<uint8_t> data(rng() % 4 == 2 ? 8 : rng() % 33);
        for (uint8_t& d : data)
            d = byte();
        switch (rng() % 4) {
        case 0: g.Telegram(testsignals::ProfibusSd1(byte(), byte(), byte())); break;
        case 1: g.Telegram(testsignals::ProfibusSd2(byte(), byte(), byte(), data)); break;
        case 2: g.Telegram(testsignals::ProfibusSd3(byte(), byte(), byte(), data)); break;
        default: g.Telegram(testsignals::ProfibusSd4(byte(), byte())); break;
        }
        if (rng() % 3 == 0) {
            g.IdleBits(11);
            g.Telegram(testsignals::ProfibusSc());
        }
        g.IdleBits(33 + static_cast<double>(rng() % 20));
    }
    return g.Finish(kSamples);
}

// KNX TP-UART at 9600 bit/s sampled at 1 MHz on both lines: host telegrams
// with the TP-UART's echo and confirmation, and bus telegrams at the bus's pace.
testsignals::SignalTrace KnxCapture()
{
    testsignals::KnxSignal g(1e6, 9600);
    std::mt19937_64 rng(42);
    auto byte = [&] { return static_cast<uint8_t>(rng()); };
    g.IdleBits(60);
    while (g.Now() + 700 * g.Bit() < kSamples) {
        std::vector<uint8_t> data(rng() % 8);
        for (uint8_t& d : data)
            d = byte();
        const std::vector<uint8_t> t = testsignals::KnxStandardTelegram(
            static_cast<uint8_t>(0x80 | (byte() & 0x3C)), rng() & 0xFFFF, rng() & 0xFFFF, byte(), data, byte());
        if (rng() % 2) {
            g.HostTelegram(t);
            g.IdleBits(3);
            g.TxTelegram(t);
            g.TxIdle(13);
            g.Tx(0x8B);
        } else {
            g.TxTelegram(t, 14);
        }
        g.IdleBits(55 + static_cast<double>(rng() % 20));
    }
    return g.Finish(static_cast<double>(kSamples - g.Now() - 1) / g.Bit());
}

// SPP writes on 11 channels sampled at 10 MHz: 1 us strobes (Busy low),
// random bytes and gaps.
testsignals::SignalTrace LptCapture()
{
    using testsignals::LptLine;
    testsignals::LptSignal g(11, testsignals::ConsecutiveLptChannels(
                                     0, {LptLine::Strobe, LptLine::Ack, LptLine::Busy}));
    std::mt19937_64 rng(48);
    g.Idle(20);
    while (g.Position() + 100 < kSamples) {
        g.SppWrite(static_cast<uint8_t>(rng()), 10);
        g.Idle(static_cast<uint32_t>(10 + rng() % 20));
    }
    return g.Finish(kSamples, 10e6);
}

// The parallel decoder's clock and data lines as the LPT row binds them.
std::string ParallelPeer()
{
    std::string d = "parallel:clk=ch8";
    for (int b = 0; b < 8; ++b)
        d += ":d" + std::to_string(b) + "=ch" + std::to_string(b);
    return d + ":clock_edge=falling";
}

struct Row {
    const char* name;
    testsignals::SignalTrace trace;
    BusModule* module;
    std::function<void(BusModule&)> configure;
    std::string peerDecoder;
    std::string peerAnnotations;
    // Rows without a peer decoder: a baseline over the same transitions instead.
    std::function<void(const testsignals::SignalTrace&)> baseline = nullptr;
};

// Keeps the plain scan's result alive.
volatile uint64_t g_scanSink = 0;

// The baseline of a decoder without a peer: one pass over the transitions,
// measuring every low pulse and its cycle against fixed limits.
void PlainScan(const testsignals::SignalTrace& t)
{
    const std::vector<uint32_t>& x = t.channels[0];
    uint64_t shortLows = 0, longLows = 0;
    for (size_t k = 1; k + 2 < x.size(); k += 2) {
        const uint32_t low = x[k + 1] - x[k], cycle = x[k + 2] - x[k];
        shortLows += low < cycle / 4;
        longLows += low >= cycle / 4;
    }
    g_scanSink = shortLows + longLows;
}

// Miller at 100 kbit/s sampled at 10 MHz: start-bit-0 frames of eight data
// bits, odd parity and a stop bit, with short idle gaps.
testsignals::SignalTrace MillerCapture()
{
    testsignals::MillerLine line;
    line.startBit = 0;
    testsignals::MillerSignal g(line);
    std::mt19937_64 rng(52);
    g.IdleBits(6);
    while (g.Position() + 20 * g.SamplesPerBit() < kSamples) {
        g.Frame({static_cast<uint32_t>(rng() & 0xFF)});
        g.IdleBits(4 + static_cast<double>(rng() % 3));
    }
    return g.Finish(kSamples);
}

// The Manchester capture as raw sample bytes, and where the baseline copies them.
std::vector<uint8_t> g_manchesterRaw, g_manchesterCopy;

// Manchester at 1 Mbit/s sampled at 25 MHz: 16-bit frames with odd parity
// and short idle gaps, and its raw samples for the copy baseline.
testsignals::SignalTrace ManchesterCapture()
{
    testsignals::ManchesterLine line;
    line.sampleRate = 25e6;
    line.dataLength = 16;
    testsignals::ManchesterSignal g(line);
    std::mt19937_64 rng(51);
    g.IdleBits(5);
    while (g.Position() + 30 * g.SamplesPerBit() < kSamples) {
        g.Frame({static_cast<uint32_t>(rng() & 0xFF), static_cast<uint32_t>(rng() & 0xFF)});
        g.IdleBits(3 + static_cast<double>(rng() % 4));
    }
    testsignals::SignalTrace t = g.Finish(kSamples);
    // The capture as the unit hands it over: a 32-bit word of all channels per sample.
    g_manchesterRaw = testsignals::RawSamples(t, 4);
    g_manchesterCopy.resize(g_manchesterRaw.size());
    return t;
}

// The baseline of the Manchester row: one memcpy of the capture's samples.
void CopyCapture(const testsignals::SignalTrace&)
{
    std::memcpy(g_manchesterCopy.data(), g_manchesterRaw.data(), g_manchesterRaw.size());
    g_scanSink = g_manchesterCopy[g_manchesterCopy.size() / 2];
}

void Measure(Row& row, bool peer)
{
    testsignals::TraceRecord bus(row.trace);
    bus.Record().m_nRangeEnd = row.trace.length; // the Dp bar at the capture's end, as the host sets it
    BusModule& m = *row.module;
    BusModuleInterface& i = m.Interface();
    i.SetHostIdentity(0x5A5A, 0x1234);
    i.InitBusModule(&i, kBusHostGeneration);
    row.configure(m);
    i.AttachBusRecord(&i, &bus.Record());
    double best = 1e30;
    for (int r = 0; r < kRuns; ++r) {
        i.ResetTextList(); // as the host does after taking a decode's texts
        best = std::min(best, Seconds([&] { i.Decode(&i, 0); }));
    }
    const int records = m.MainStore().GetAryCount();
    double theirs = 0;
    size_t rows = 0;
    if (row.baseline) {
        double scan = 1e30;
        for (int r = 0; r < kRuns; ++r)
            scan = std::min(scan, Seconds([&] { row.baseline(row.trace); }));
        std::printf("%-6s %10u %10.1f %10d %12.2f %10s %8.1fx slower than the scan\n", row.name, row.trace.length,
                    best * 1e3, records, scan * 1e3, "scan", best / scan);
        std::fflush(stdout);
        return;
    }
    if (peer) {
        const std::string vcd = (std::filesystem::temp_directory_path() /
                                 ("decoder_bench_" + std::to_string(getpid()) + ".vcd")).string();
        std::vector<testsignals::PeerRow> out;
        std::string error;
        if (testsignals::WritePeerCapture(row.trace, vcd, testsignals::PeerFormat::Vcd))
            theirs = Seconds([&] {
                testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, row.trace, row.peerDecoder,
                                              row.peerAnnotations, out, &error);
            }, ChildrenCpu);
        std::filesystem::remove(vcd);
        rows = out.size();
        if (!error.empty())
            std::fprintf(stderr, "%s: %s\n", row.name, error.c_str());
    }
    std::printf("%-6s %10u %10.1f %10d", row.name, row.trace.length, best * 1e3, records);
    if (theirs > 0)
        std::printf(" %12.1f %10zu %9.0fx\n", theirs * 1e3, rows, theirs / best);
    else
        std::printf(" %12s %10s %10s\n", "-", "-", "-");
    std::fflush(stdout);
}


// A static seven-segment display sampled at 10 MHz: a new character (now
// and then with its point) every 50 to 450 us.
testsignals::SignalTrace SegmentStaticCapture()
{
    testsignals::SegmentSignal g({10e6, 0, true});
    std::mt19937_64 rng(50);
    for (uint32_t at = 0; at < kSamples - 5000; at += 500 + static_cast<uint32_t>(rng() % 4000))
        g.Show(at, static_cast<int>(rng() % 16), rng() % 4 == 0);
    return g.Finish(kSamples);
}

// A multiplexed eight-digit display sampled at 10 MHz: each COM line active
// for 100 us in turn, 25 us of blanking between two.
testsignals::SignalTrace SegmentScanCapture()
{
    testsignals::SegmentSignal g({10e6, 0, true, 8});
    std::mt19937_64 rng(51);
    int com = 0;
    for (uint32_t at = 250; at + 1250 < kSamples; at += 1250, com = (com + 1) % 8)
        g.Digit(at, 1000, com, static_cast<int>(rng() % 16), rng() % 4 == 0);
    return g.Finish(kSamples);
}

// The baseline of the multiplexed row: one pass over every line's transitions.
void SegmentScan(const testsignals::SignalTrace& t)
{
    uint64_t rising = 0;
    for (const std::vector<uint32_t>& x : t.channels)
        for (size_t k = 0; k + 1 < x.size(); k += 2)
            rising += x[k + 1] > x[k];
    g_scanSink = rising;
}

// The bus of a generated display: segments on 0..6, DP on 7, COM k on 8 + k.
void ConfigureSegments(BusModule& module, int comLines)
{
    auto& m = static_cast<segmod::SegmentModule&>(module);
    using namespace segmod;
    for (int j = 0; j < kSegments; ++j)
        m.SetSetting(SegmentChannel + j, j);
    m.SetSetting(DpChannel, 7);
    m.SetSetting(DpUsed, 1);
    m.SetSetting(Com0Channel, 8);
    m.SetSetting(Com0Used, comLines > 0 ? 1 : 0);
    for (int k = 1; k < kComLines; ++k) {
        m.SetSetting(ComChannel + k - 1, 8 + k);
        m.SetSetting(ComUsed + k - 1, k < comLines ? 1 : 0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool peer = testsignals::SigrokCliFound();
    if (!peer)
        std::printf("sigrok-cli is not installed: its column is left out\n");
    std::printf("%-6s %10s %10s %10s %12s %10s %10s\n", "row", "samples", "ours ms", "records", "sigrok ms",
                "rows", "ratio");
    Row rows[] = {
        {"I2C", I2cCapture(), &i2cmod::I2cModule::Instance(), [](BusModule&) {}, "i2c:scl=ch1:sda=ch0",
         "i2c=start:stop:ack:nack:address-read:address-write:data-read:data-write"},
        {"UART", UartCapture(), &uartmod::UartModule::Instance(),
         [](BusModule& m) {
             auto& u = static_cast<uartmod::UartModule&>(m);
             u.SetSetting(uartmod::Channel, 0);
             u.SetSetting(uartmod::BaudRate, 115200);
         },
         "uart:rx=ch0:baudrate=115200", "uart=rx-data"},
        // The same capture at the rate uartmod measures from the line.
        {"UART-A", UartCapture(), &uartmod::UartModule::Instance(),
         [](BusModule& m) {
             auto& u = static_cast<uartmod::UartModule&>(m);
             u.SetSetting(uartmod::Channel, 0);
             u.SetSetting(uartmod::AutoBaud, 1);
         },
         "uart:rx=ch0:baudrate=115200", "uart=rx-data"},
        {"PS/2", Ps2Capture(), &ps2mod::Ps2Module::Instance(),
         [](BusModule& m) {
             auto& p = static_cast<ps2mod::Ps2Module&>(m);
             p.SetSetting(ps2mod::DeviceDecoding, 1);
             p.SetSetting(ps2mod::DeviceKind, 1);
         },
         "ps2:clk=ch0:data=ch1", "ps2=word"},
        {"1-Wire", OneWireCapture(), &onewire::OneWireModule::Instance(),
         [](BusModule& m) { static_cast<onewire::OneWireModule&>(m).SetSetting(onewire::BitOrder, 1); },
         "onewire_link:owr=ch0", "onewire_link=bit"},
        {"HDQ", HdqCapture(), &hdq::HdqModule::Instance(), [](BusModule&) {}, "", "", PlainScan},
        {"CAN", CanCapture(), &canmod::CanModule::Instance(),
         [](BusModule& m) { static_cast<canmod::CanModule&>(m).SetSetting(canmod::BitRate, 500000); },
         "can:can_rx=ch0:nominal_bitrate=500000:sample_point=60", "can=sof:id:ext-id:dlc:data:eof"},
        {"LIN", LinCapture(), &linmod::LinModule::Instance(),
         [](BusModule& m) { static_cast<linmod::LinModule&>(m).SetSetting(linmod::ChecksumIncludesId, 1); },
         "uart:rx=ch0:baudrate=19200,lin:version=2", "lin"},
        {"Modbus", ModbusCapture(), &modbusmod::ModbusModule::Instance(),
         [](BusModule& m) {
             auto& b = static_cast<modbusmod::ModbusModule&>(m);
             b.SetSetting(modbusmod::TransmissionMode, 1);
             b.SetSetting(modbusmod::ParityMode, 2);
             b.SetSetting(modbusmod::BaudRate, 115200);
         },
         "uart:rx=ch0:baudrate=115200:stop_bits=2,modbus", "modbus"},
        {"DMX512", DmxCapture(), &dmxmod::DmxModule::Instance(), [](BusModule&) {}, "dmx512:dmx=ch0",
         "dmx512=break:mab:startcode:data"},
        {"MIDI", MidiCapture(), &midimod::MidiModule::Instance(), [](BusModule&) {},
         "uart:rx=ch0:baudrate=31250:invert_rx=yes,midi", "midi"},
        {"SPI", SpiCapture(), &spimod::SpiModule::Instance(), [](BusModule&) {}, "spi:clk=ch0:cs=ch1:mosi=ch2",
         "spi=mosi-data"},
        {"MW", MicrowireCapture(), &microwiremod::MicrowireModule::Instance(),
         [](BusModule& m) { static_cast<microwiremod::MicrowireModule&>(m).SetSetting(microwiremod::SelectLevel, 1); },
         "microwire:cs=ch1:sk=ch0:si=ch2:so=ch3", "microwire=start-bit:si-bit"},
        {"SSI", SsiCapture(), &ssimod::SsiModule::Instance(),
         [](BusModule& m) {
             auto& s = static_cast<ssimod::SsiModule&>(m);
             s.SetSetting(ssimod::NetworkMode, 1);
             s.SetSetting(ssimod::DataLength, 16);
             s.SetSetting(ssimod::DataRole, 1); // TD words: recorded whatever the range end
         },
         "tdm_audio:clock=ch0:frame=ch1:data=ch2:bps=16:channels=4:edge=falling", ""},
        {"I2S", I2sCapture(), &i2smod::I2sModule::Instance(),
         [](BusModule& m) { static_cast<i2smod::I2sModule&>(m).SetSetting(i2smod::DataLengthIndex, 3); },
         "i2s:sck=ch1:ws=ch0:sd=ch2", "i2s=left:right"},
        {"PROFIBUS", ProfibusCapture(), &profibus::ProfibusModule::Instance(),
         [](BusModule& m) { static_cast<profibus::ProfibusModule&>(m).SetSetting(profibus::BaudRate, 500000); },
         "uart:rx=ch0:baudrate=500000:parity=even", "uart=rx-data"},
        {"KNX", KnxCapture(), &knx::KnxModule::Instance(), [](BusModule&) {},
         "uart:rx=ch1:tx=ch0:baudrate=9600:parity=even", "uart=rx-data:tx-data"},
        {"LPT", LptCapture(), &lpt::LptModule::Instance(), [](BusModule&) {}, ParallelPeer(), "parallel=items"},
        {"Manchester", ManchesterCapture(), &manchester::ManchesterModule::Instance(),
         [](BusModule& m) {
             auto& b = static_cast<manchester::ManchesterModule&>(m);
             b.SetSetting(manchester::DataLength, 16);
             b.SetNumber(manchester::BitClock, 1e-6);
         },
         "", "", CopyCapture},
        {"Miller", MillerCapture(), &millermod::MillerModule::Instance(),
         [](BusModule& m) {
             auto& b = static_cast<millermod::MillerModule&>(m);
             b.SetSetting(millermod::StartBit, 0);
             b.SetNumber(millermod::BitTime, 1e-5);
         },
         "miller:baudrate=100000:edge=either", "miller=bitstring"},
        {"7-Seg", SegmentStaticCapture(), &segmod::SegmentModule::Instance(),
         [](BusModule& m) { ConfigureSegments(m, 0); },
         "seven_segment:a=ch0:b=ch1:c=ch2:d=ch3:e=ch4:f=ch5:g=ch6:dp=ch7", "seven_segment=decoded-digit"},
        {"7-Seg-8", SegmentScanCapture(), &segmod::SegmentModule::Instance(),
         [](BusModule& m) { ConfigureSegments(m, 8); }, "", "", SegmentScan},
    };
    // Rows named on the command line only (all without arguments).
    for (Row& r : rows) {
        bool wanted = argc < 2;
        for (int a = 1; a < argc; ++a)
            wanted = wanted || std::string(argv[a]) == r.name;
        if (wanted)
            Measure(r, peer);
    }
    return 0;
}
