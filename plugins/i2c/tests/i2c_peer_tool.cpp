// i2cmod against sigrok's i2c decoder on the same generated capture: start,
// repeated start, stop, acknowledges, addresses and data, with their start
// samples, for both address formats. Exit 77 (skipped) without sigrok-cli.
// Usage: i2cmod_peer_tool WORKDIR
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "i2c_module.h"
#include "testsignals/i2c_signal.h"
#include "testsignals/sigrok_peer.h"
#include "testsignals/trace_record.h"

using namespace i2cmod;

namespace {

// Transactions of random length and kind; some repeated STARTs and address NACKs.
testsignals::SignalTrace MakeCapture(uint64_t seed, double clockHz)
{
    // The sample rate is 10e6, so a clock of 400e3 takes 10e6 / 400e3 = 25 samples a period and
    // 2.5e6 takes 4.
    testsignals::I2cSignal g({10e6, clockHz, -1});
    // The engine's output is fixed by its seed, so the same seed and clock give the same capture
    // on each run.
    std::mt19937_64 rng(seed);
    g.Idle(100);
    bool open = false;
    for (int t = 0; t < 300; ++t) {
        // The flag speaks of the current transaction only. Clearing it here also covers the NACKed
        // address below, which ends in a Stop.
        open = false;
        const bool read = rng() % 2;
        const uint8_t address = static_cast<uint8_t>(rng() % 128);
        g.Start();
        // About one address in ten is not acknowledged; it gets a Stop and no data.
        if (rng() % 10 == 0) {
            g.Address(address, 7, read, false);
            g.Stop();
            g.Idle(40);
            continue;
        }
        g.Address(address, 7, read, true);
        // Zero to four bytes. With zero, the address is followed straight by a Stop or a repeated
        // START.
        const int n = static_cast<int>(rng() % 5);
        // The last byte of a read is always NACKed, as a reading master does to end the transfer.
        // Other bytes are NACKed about one time in eight, and the loop goes on after such a NACK.
        for (int i = 0; i < n; ++i)
            g.Data(static_cast<uint8_t>(rng()), !(read && i + 1 == n) && rng() % 8 != 0);
        if (rng() % 4 == 0) {
            open = true;
            continue;  // a repeated START follows
        }
        g.Stop();
        g.Idle(static_cast<uint32_t>(20 + rng() % 100));
    }
    // The last transaction may have left out its Stop, with no further START to follow it.
    if (open)
        g.Stop();
    return g.Finish(g.Position() + 100);
}

// At least two upper-case digits, so 5 becomes "05". The rows are compared as text, so the padding
// and letter case must match the decoder's.
std::string Hex(int64_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02llX", static_cast<unsigned long long>(v));
    return b;
}

// Our records in sigrok's terms (start sample and text); our Read/Write
// records and Unknown marks have no counterpart.
std::vector<testsignals::PeerCell> OurRows(const CBusDataArray& store)
{
    std::vector<testsignals::PeerCell> rows;
    // Both flags carry over from record to record: open lasts from a Start to the next Stop, read
    // from an address to the data after it.
    bool open = false, read = false;
    for (int i = 0; i < store.GetAryCount(); ++i) {
        const uint32_t pos = store.GetBusPosByAry(i);
        const int16_t k = store.GetBusFlagByAry(i);
        const int64_t v = store.GetBusDataByAry(i);
        switch (k) {
        case kind::Start:
            rows.emplace_back(pos, open ? "Start repeat" : "Start");
            open = true;
            break;
        case kind::Stop:
            rows.emplace_back(pos, "Stop");
            open = false;
            break;
        case kind::Address:
            // The direction is taken from the record right after the address, and also labels the
            // data rows up to the next address.
            read = store.GetBusFlagByAry(i + 1) == kind::Read;
            rows.emplace_back(pos, std::string(read ? "Address read: " : "Address write: ") + Hex(v));
            break;
        case kind::Data:
            rows.emplace_back(pos, std::string(read ? "Data read: " : "Data write: ") + Hex(v));
            break;
        case kind::AddrAck:
        case kind::DataAck:
            rows.emplace_back(pos, "ACK");
            break;
        case kind::AddrNack:
        case kind::DataNack:
            rows.emplace_back(pos, "NACK");
            break;
        default:
            break;
        }
    }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    std::string work;
    if (const int rc = testsignals::StartPeerCheck(argc, argv, work))
        return rc;
    // The two address settings of a form must agree. For address 0x50 and a read, "shifted" shows
    // 50, while "unshifted" keeps the read/write bit and shows A1.
    const struct {
        const char* format;
        bool inAddress;
        double clockHz;
    } forms[] = {{"shifted", false, 400e3}, {"unshifted", true, 400e3}, // 25 samples a clock period
                 {"shifted", false, 2.5e6}};                           // 4
    // A mismatch is only counted, so the remaining forms still run; a failed write or decoder run
    // ends the program at once.
    int failures = 0;
    for (const auto& f : forms) {
        const std::string vcd = work + "/i2c.vcd";
        // With one seed and one clock, the first two forms decode the same capture and differ only
        // in address format.
        const testsignals::SignalTrace trace = MakeCapture(38, f.clockHz);
        if (!testsignals::WritePeerCapture(trace, vcd, testsignals::PeerFormat::Vcd))
            return 1;
        I2cModule& m = I2cModule::Instance();
        // The forms share one module instance. The reset must come before the form's own setting,
        // or it could wipe it out.
        kCodec.Reset(m.Settings());
        m.SetSetting(RwBitInAddress, f.inAddress ? 1 : 0);
        testsignals::TraceRecord bus(trace);
        m.AttachBusRecord(&bus.Record());
        m.SyncItemTable();
        DecodeI2c(m, bus.Record());
        const auto ours = OurRows(m.MainStore());

        std::vector<testsignals::PeerRow> peer;
        std::string error;
        const std::string decoder = std::string("i2c:scl=ch1:sda=ch0:address_format=") + f.format;
        if (!testsignals::RunSigrokDecoder(vcd, testsignals::PeerFormat::Vcd, trace, decoder,
                                           "i2c=start:repeat-start:stop:ack:nack:address-read:address-write:"
                                           "data-read:data-write",
                                           peer, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::vector<testsignals::PeerCell> theirs;
        // The read/write bit is a row of its own there, a record of ours not compared.
        for (const testsignals::PeerRow& r : peer)
            if (r.text != "Read" && r.text != "Write")
                theirs.emplace_back(r.start, r.text);
        if (!testsignals::ComparePeerRows(std::string("i2cmod, ") + f.format + ", " +
                                              std::to_string(static_cast<int>(f.clockHz)) + " Hz clock",
                                          ours, theirs))
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
