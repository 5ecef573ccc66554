// The instrument's trace and recording files as the PC keeps them: the one-channel trace
// ".TRC" and the persistence trace ".PER" (an EnteteTrace header and a sample block), the
// recording ".REC" (100 fault descriptors and four channel blocks), their text exports, the
// saves and recalls that move them through the instrument as "TEMP_FILE" plus the PC file's
// extension, and the download of the files the instrument stored by itself.
//
// Files are big-endian; the records here are in host order. A file from outside is checked
// whole (length, table indexes, sample count) before anything of it is used, and a refused
// file changes nothing that was loaded before.
#pragma once
#include "ostrana/langue.h"
#include "platform/visa.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ostrana {

inline constexpr int kSamplesPerTrace = 50000;
inline constexpr int kNbDescripteurs = 100;
inline constexpr std::size_t kEnteteTraceSize = 34;
inline constexpr std::size_t kDescripteurDefautSize = 40;
inline constexpr std::size_t kTrcFileSize = kEnteteTraceSize + 4 * kSamplesPerTrace;  // 200034
inline constexpr std::size_t kPerFileSize = 44044;
inline constexpr std::size_t kPerDataBytes = 44000;  // read into the sample area as they stand
inline constexpr std::size_t kRecChannelBlockSize = kTrcFileSize;
inline constexpr std::size_t kRecDescriptorsSize = kNbDescripteurs * kDescripteurDefautSize;  // 4000
inline constexpr std::size_t kRecFileSize = kRecDescriptorsSize + 4 * kRecChannelBlockSize;  // 804136
static_assert(kTrcFileSize == 200034 && kRecFileSize == 804136);

// Buffers of the text exports (the fetched file lands at their start).
inline constexpr std::size_t kTraceExportBuffer = 200100;
inline constexpr std::size_t kRecordingExportBuffer = 805000;

// Sample words: the low 20 bits are the value, 0x80000 mid-scale, 262144 counts for the 8
// divisions of the screen.
inline constexpr std::uint32_t kSampleMask = 0xFFFFF;
inline constexpr std::int32_t kSampleMid = 524288;
inline constexpr double kCountsPerScreen = 262144.0;
// The value of a recording sample that holds no data.
inline constexpr double kNoDataValue = -1e51;
inline constexpr double kNoDataBelow = -1e50;

// Scale tables: V/div by sensitivity index, s/div by time-base index, recording duration in
// seconds by recording-duration index. The scale panels and trace windows read them here.
inline constexpr int kSensRangeSize = 16;
inline constexpr int kTbaseRangeSize = 36;
inline constexpr int kTbaseRangeRecorderSize = 12;
extern const double SensRange[kSensRangeSize];
extern const double TbaseRange[kTbaseRangeSize];
extern const double TbaseRangeRecorder[kTbaseRangeRecorderSize];

// The header of a trace file and of each channel block of a recording (file form: 34 bytes).
struct EnteteTrace {
    std::int16_t Reserve1 = 0;
    std::uint16_t IndexBaseTemps = 0;
    float CoefSonde = 0;
    std::int32_t Reserve2 = 0;
    double Position = 0;
    std::int16_t Reserve3 = 0;
    std::uint16_t IndexSensibilite = 0;
    std::uint16_t Couplage = 0;
    std::int32_t LimiteBande = 0;
    char Unite[4] = {};
    bool operator==(const EnteteTrace&) const = default;
};

// One fault descriptor of a recording (file form: 40 bytes; bytes 12-15 reserved).
struct DescripteurDefaut {
    std::int32_t DateDefaut = 0;
    std::int32_t DateFin = 0;
    std::int32_t Reserve1 = 0;
    std::int32_t Reserve = 0;
    double DureeRecord = 0;
    std::int32_t NbEchantillons = 0;
    std::int32_t Reserve2 = 0;
    std::int16_t Reserve3 = 0;
    std::int16_t Reserve4 = 0;
    std::int32_t Reserve5 = 0;
    bool operator==(const DescripteurDefaut&) const = default;
};

// Decoders of the file forms (p holds at least the record's file size).
EnteteTrace DecodeEnteteTrace(const std::uint8_t* p);
DescripteurDefaut DecodeDescripteurDefaut(const std::uint8_t* p);
// The big-endian 32-bit word at p.
std::uint32_t LoadBig32(const std::uint8_t* p);

// --- state of the memory traces and of the recalled recording ----------------------------
extern EnteteTrace dataTrace[4];
extern std::int32_t Signal[4][kSamplesPerTrace];
extern char FileNameMem[4][300];
extern DescripteurDefaut recorderPageId[kNbDescripteurs];
extern std::int32_t ListeDefautsMem[kNbDescripteurs];
extern std::uint16_t NbDefautsMem;
extern std::uint16_t RecDefautCaptureMem;

// --- messages: MsgErreurLectureFichierDefauts, MsgErreurDescripteursFichierDefauts,
// MsgErreurLectureDataFichierDefauts, MsgAttente, MsgChargementEchantillons and
// MsgErreurCreationFichier are tables of the five-language vocabulary (langue.h) -----------

// --- readers -----------------------------------------------------------------------------

// Reads a ".TRC" (200034 bytes) or ".PER" (44044 bytes) file into a header and a 50000-entry
// sample array. 1 when the file cannot be opened, has another length, or names a time base
// or sensitivity outside their tables; header and samples are then untouched. A trace's
// samples are stored as 0x100000 minus their low 20 bits; a persistence file's 44000 data
// bytes are copied as they stand.
int LireInfoFichierTRCPER(const std::string& path, EnteteTrace& header, std::int32_t* samples);

// Reads a ".REC" file into 100 descriptors, four headers and `Signal`, and sets
// `ListeDefautsMem`, `NbDefautsMem` and `RecDefautCaptureMem`. 0 when it was read; 1 when it
// cannot be opened (no message); -1 after its message: a short descriptor area, a short
// channel block, or a file of another length, a sample count other than 50000 or 500, or
// an index outside its table ("Error while loading file.\n"). On failure nothing changes.
int LireInfoFichierREC(const std::string& path, DescripteurDefaut* descriptors, EnteteTrace* headers);

// --- text exports from a file image ------------------------------------------------------

enum class TextExport { Written, BadFile, NotCreated };

// The text of a ".TRC" image (kTrcFileSize bytes): "t (s)     \t<unit>", then one line
// "%f[e2w15]\t%f" per sample; lines end with CR LF. BadFile when its time base or
// sensitivity is outside the tables.
TextExport TraceText(const std::uint8_t* file, std::string& text);
// The text of a ".REC" image (kRecFileSize bytes): per record an optional "N°<n>" line,
// a unit line and one dated line per sample. BadFile when its sample count is neither 50000
// nor 500 or an index is outside its table.
TextExport RecordingText(const std::uint8_t* file, std::string& text);
// Writes a text to a new or truncated file; false when it cannot be written whole.
bool WriteTextFile(const std::string& path, const std::string& text);

// --- operations with the instrument ------------------------------------------------------

// What the operations use of the program: the command session, the folders of `Setup`,
// the wait cursor, the message panel and the recorder panel's memory-off action. The
// program fills it when it connects; empty hooks do nothing.
struct TraceFileContext {
    ViSession session = 0;
    std::string RepTrace, RepRecorder, RepSetup, RepFonction;
    std::function<void(bool on)> waitCursor;
    std::function<void(const char* title, const char* text)> showMessagePanel;
    std::function<void()> hideMessagePanel;
    std::function<void()> memoryOff;
};
TraceFileContext& TraceFiles();

// Saves channel (0-3) as the ".TRC" or ".PER" file path (kind by its extension).
void SauvegardeTraceTRCPER(const std::string& path, int channel);
// Exports channel (0-3) as a text file.
void SauvegardeTraceTXT(const std::string& path, int channel);
// Recalls a ".TRC"/".PER" file as memory trace MEM<memory+1> (memory 0-3).
void RappelTraceTRCPER(const std::string& path, int memory);
// Saves the instrument's recording as a ".REC" file.
void SauvegardeTraceREC(const std::string& path);
// Exports the instrument's recording as a text file.
void SauvegardeTraceTXTREC(const std::string& path);
// Recalls a ".REC" file into the instrument and into memory.
void RappelTraceREC(const std::string& path);
// Downloads count instrument files named in names (300-character entries) into the folders
// by extension and deletes each from the instrument once its PC file was written. A name
// that is not a plain file name stays on the instrument. Returns count.
int RapatriementFichiers(int count, const char (*names)[300]);

// True when an instrument name may become a PC file name: not empty, no "/", "\\", "..",
// and no control character.
bool IsPlainFileName(const std::string& name);

} // namespace ostrana
