// The waveform export: its request, the header and the data section of a part
// file (eight layouts: text or CSV, per-row lists or a table, every position or
// only where the data changes), and the texts and runs these share.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "export_road.h"

namespace velmora {

class CVelmoraDoc;
class CViewItem;
class IDocBus;

// What the Export Waveform command asks for. A part's copy has its own start and end.
struct CExportRequest {
    CVelmoraDoc* document = nullptr;
    std::string path;            // extension in the last four characters
    uint8_t writeHeader = 0;
    uint8_t hasWaveData = 0;
    int fileType = 1;            // 1 text, 2 CSV
    int layout = 2;              // 1 horizontal lists, 2 vertical table
    int displayMode = 2;         // 2 index labels, otherwise times
    int radix = 2;               // 0 Binary, 1 Decimal, 2 Hexadecimal, 3 ASCII, 4 Decimal(Signed), 5 Gray Code, 6 Complement
    int recordLength = 0;
    int start = 0;               // first position
    int end = 0;                 // end of the range, exclusive
    int headerLength = 0;        // not used
    int dataStyle = 0;           // 0 "ALL", 1 "ALL BUS", 2 "PROTOCOL(HAS CHANNELS)", 3 "PROTOCOL(NO CHANNELS)"
    int dataModel = 0;           // 0 "All Data", 1 "Sampling Changed Dot(Compression)", 2 "Data Changed Dot(Compression)"
    int linesPerFile = 60000;    // 1000..60000
    std::vector<CViewItem*> busRows;
    std::vector<int> busIds;
    std::vector<uint8_t> busSelected;
};

// String ids of the waveform header.
enum WaveExportStringId : unsigned {
    IDS_WAVE_FILE_NAME = 61640,
    IDS_WAVE_CREATED = 61598,
    IDS_WAVE_SETUP = 61599,
    IDS_WAVE_RAM = 61608,
    IDS_WAVE_BUS_COUNT = 61610,
    IDS_WAVE_CHANNEL_COUNT = 61612,
    IDS_WAVE_TRIGGER_LEVEL = 61613,
    IDS_WAVE_TRIGGER_COUNT = 61614,
    IDS_WAVE_TRIGGER_PAGE = 61615,
    IDS_WAVE_FILTER_NONE = 61617,
    IDS_WAVE_DELAY_TIME = 61618,
    IDS_WAVE_TRIGGER_LEGEND = 61620,
    IDS_WAVE_KEEP = 61623,
    IDS_WAVE_CHANNEL_NAME = 61624,
    IDS_WAVE_SIGNAL_FILTER = 61625,
    IDS_WAVE_TRIGGER = 61626,
    IDS_WAVE_COMPRESSION = 61630,
    IDS_WAVE_COMPRESSION_RATE = 61631,
    IDS_WAVE_NO_COMPRESSION = 61632,
    IDS_WAVE_TRIGGER_POSITION = 61633,
    IDS_WAVE_TRIGGER_DELAY = 61634,
    IDS_WAVE_FILTER_LENGTHENS = 61635,
    IDS_WAVE_TOTAL = 61636,
    IDS_WAVE_LEVEL_LEGEND = 61637,
    IDS_WAVE_EDGE_LEGEND = 61638,
    IDS_WAVE_BUS_LEGEND = 61639,
    IDS_WAVE_SCALE = 61452,
    IDS_WAVE_DISABLE = 65006,
};
void RegisterWaveExportStrings();

// The "//" set-up header of the first part (nothing when the request asks for none); fileName
// is the part's name without folder. Line ends are "\n"; the part file turns them into CR LF.
void WriteWaveHeader(const CExportRequest& part, const std::string& fileName, std::string& out);
// The data section of a part: its head and the layout the request chooses. With a file, long
// layouts go to it as they are made (after what out holds so far), and each position asks the
// file's stop check first; out keeps the rest.
void WriteWaveData(const CExportRequest& part, std::string& out, CExportPartFile* file = nullptr);

// The value text of a bus value in a request radix, for a value of width bits: up to 32 bits
// from the low 32 bits, wider values from all their bits.
std::string WaveValueText(int radix, uint64_t value, int width);
// The cell of a bus row at pos without separators ("U" in the invalid lead-in): the record's
// kind text and value for a protocol bus, the value for a plain bus.
std::string WaveBusCell(const CExportRequest& part, const CViewItem& row, const IDocBus& bus, uint32_t pos);
// The run vector of a change-only part: at each run start the number of positions it covers
// (entries elsewhere are 1); index 0 is part.start.
std::vector<int> BuildRunVector(const CExportRequest& part);

}  // namespace velmora
