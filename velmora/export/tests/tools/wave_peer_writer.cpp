// Writes a generated 16-channel capture for the peer check: the valid samples
// (after a short invalid lead-in) as raw two-byte samples, and our vertical
// CSV exports of the whole record, "All Data" and "Sampling Changed Dot".
// Usage: wave_peer_writer <folder>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "wave_export_fixture.h"
#include "wave_export_thread.h"

using namespace velmora;
using wave_export_test::TableBus;

// Builds a repeatable pseudo-random record in memory, loads it into a document and writes it both
// as raw bytes and through the export code, so that the two can be compared. The samples array is
// the single source: the transition lists, the bus records and capture.bin are all derived from
// it. The document has to be filled before the export jobs run, because they read it through a
// pointer. Exit code 2 means that no folder was given, 1 that an export failed.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string folder = argv[1];
    constexpr uint32_t kSamples = 20000;
    constexpr uint32_t kLeadIn = 7;
    constexpr int kChannels = 16;

    velmora_test::KnownModelHost host;
    SetDocumentHost(&host);
    {
        // The enclosing block ends the document's life before SetDocumentHost(nullptr) below, so
        // the host is still set while the document is destroyed.
        CVelmoraDoc doc;
        doc.SetChannelCount(32);
        // Levels: channel c holds its level for runs of 1..(4 + 3c) samples.
        std::vector<uint16_t> samples(kSamples);
        uint32_t seed = 12345;
        for (int c = 0; c < kChannels; ++c) {
            int level = 0;
            for (uint32_t p = 0; p < kSamples;) {
                // The fixed seed and the wrapping 32-bit arithmetic give the same samples on each
                // run of the tool.
                seed = seed * 1103515245u + 12345u;
                // Adding 1 keeps a run from being empty, which would stall the loop. Channel 0
                // gets runs of 1 to 4 samples, channel 15 runs of 1 to 49.
                const uint32_t run = 1 + (seed >> 16) % (4 + 3 * c);
                // p is shared with the outer loop, which has no step of its own; the second
                // condition cuts the last run at the end of the record.
                for (uint32_t i = 0; i < run && p < kSamples; ++i, ++p)
                    if (level)
                        samples[p] |= static_cast<uint16_t>(1u << c);
                level ^= 1;
            }
        }
        // The transition lists: even entries start high spans, odd ones low spans.
        for (int c = 0; c < kChannels; ++c) {
            std::vector<uint32_t>& list = doc.GetChannelAry(c);
            int level = 1;
            for (uint32_t p = 0; p < kSamples; ++p) {
                const int bit = (samples[p] >> c) & 1;
                // A low start needs an empty high span first, so that the first rise lands on an
                // even entry: low until sample 3 gives {0, 0, 3}.
                if (p == 0 && bit == 0)
                    list = {0, 0};
                else if (p == 0)
                    list = {0};
                else if (bit != level)
                    list.push_back(p);
                level = bit;
            }
        }
        // A plain bus over channels 0..3 (its column is left out of the comparison).
        auto bus = std::make_unique<CViewItem>("B");
        bus->SetIsBus(1);
        bus->SetChannel(-1);
        // The document takes over the row in the move below; the raw pointer stays for the row's
        // id and for the export request.
        CViewItem* busRow = bus.get();
        doc.InsertViewItem(0, std::move(bus));
        for (int c = 0; c < kChannels; ++c) {
            auto row = std::make_unique<CViewItem>(("D" + std::to_string(c)).c_str());
            row->SetChannel(c);
            row->SetDataChannel(c);
            row->SetBusId(c < 4 ? busRow->GetId() : -1);
            doc.InsertViewItem(doc.GetViewItemCount(), std::move(row));
        }
        auto item = std::make_unique<TableBus>(busRow->GetId(), false);
        // A record starts where the low four bits change. Testing p == 0 first keeps samples[p -
        // 1] inside the array.
        for (uint32_t p = 0; p < kSamples; ++p)
            if (p == 0 || (samples[p] & 15) != (samples[p - 1] & 15))
                item->records.push_back({p, static_cast<uint64_t>(samples[p] & 15), 0, ""});
        doc.InsertBusInRowOrder(busRow, std::move(item));
        doc.SetMemoryDepth(kSamples);
        doc.SetRecordLength(kSamples);
        doc.m_dSamplingFrequency = 1e6;
        doc.SetHasUnknowSamples(true);
        doc.SetUnknowSize(kLeadIn);
        doc.SetHasData(true);
        doc.GetBars().CreateDefaultBars();

        std::ofstream bin(folder + "/capture.bin", std::ios::binary);
        // The raw file skips the lead-in: its first sample is number 7 of the record, and it holds
        // 19993 samples, or 39986 bytes.
        for (uint32_t p = kLeadIn; p < kSamples; ++p) {
            // The low byte goes first whatever the byte order of the machine: 0x1234 is written as
            // 34 12.
            const char b[2] = {static_cast<char>(samples[p] & 0xFF), static_cast<char>(samples[p] >> 8)};
            bin.write(b, 2);
        }
        bin.close();

        for (int model : {0, 1}) {
            WaveExportJob job;
            job.request.document = &doc;
            job.request.path = folder + (model == 0 ? "/all.csv" : "/changed.csv");
            job.request.writeHeader = 1;
            job.request.hasWaveData = 1;
            job.request.fileType = 2;
            job.request.layout = 2;
            job.request.displayMode = 2;
            job.request.recordLength = kSamples;
            job.request.start = 0;
            // The end is one past the last sample, and the range includes the lead-in that
            // capture.bin leaves out.
            job.request.end = kSamples;
            job.request.dataModel = model;
            job.request.linesPerFile = 60000;
            job.request.busRows = {busRow};
            job.request.busIds = {busRow->GetId()};
            job.request.busSelected = {1};
            if (!RunWaveExport(job))
                return 1;
        }
    }
    SetDocumentHost(nullptr);
    std::printf("%u %u %d\n", kSamples, kLeadIn, kChannels);
    return 0;
}
