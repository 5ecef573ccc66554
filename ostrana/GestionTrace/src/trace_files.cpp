// The file forms of traces and recordings, their readers and their text exports.
#include "ostrana/trace_files.h"
#include "platform/safe_file.h"
#include "trace_recording.h"

#include "ostrana/calendar.h"
#include "ostrana/config_scope.h"
#include "ostrana/config_texts.h"

#include "platform/cvi_format.h"
#include "platform/cvi_popup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace ostrana {

// Decodes big-endian trace and recording files of fixed sizes into host-order headers and samples,
// and turns the same bytes into tab-separated text. LireInfoFichierTRCPER and LireInfoFichierREC
// read a file from disk, check its size and table indexes, and then fill the caller's structures.
// A recording passes through ReadRecording before CommitRecording, so the shared arrays below
// change only once the file is accepted. TraceText and RecordingText work on bytes already in
// memory and take their steps and volts from the range tables and ScaleOf.
const double SensRange[kSensRangeSize] = {0.0025, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5,
                                          1,      2,     5,    10,   20,   50,  100, 0};
const double TbaseRange[kTbaseRangeSize] = {1e-9,   2e-9,   5e-9, 1e-8, 2.5e-8, 5e-8, 1.25e-7, 2.5e-7, 5e-7,
                                            1e-6,   2.5e-6, 5e-6, 1e-5, 2.5e-5, 5e-5, 1e-4,    2e-4,   5e-4,
                                            0.001,  0.002,  0.005, 0.01, 0.02,  0.05, 0.1,     0.2,    0.5,
                                            1,      2,      5,    10,   20,     50,   100,     200,    0};
// Seconds covered by a whole capture, not by one division: index 0 stands for 2 s over the 50000
// samples of a channel, or over the 500 samples of each fault record.
const double TbaseRangeRecorder[kTbaseRangeRecorderSize] = {2,    10,    30,     60,     600,    1800,
                                                            3600, 43200, 86400, 172800, 604800, 2678400};

EnteteTrace dataTrace[4];
std::int32_t Signal[4][kSamplesPerTrace];
char FileNameMem[4][300];
DescripteurDefaut recorderPageId[kNbDescripteurs];
std::int32_t ListeDefautsMem[kNbDescripteurs];
std::uint16_t NbDefautsMem = 0;
std::uint16_t RecDefautCaptureMem = 0;

namespace {

// A few bytes more than the 200034 of a .TRC file, so a longer file comes back with a different
// size and is refused instead of being read as its own first part.
constexpr std::size_t kTraceReadBuffer = 200040;
// One more than the largest 20-bit sample, so subtracting a masked word from it gives 1 to
// 0x100000 and flips the trace: 0x12345 becomes 0xEDCBB.
constexpr std::uint32_t kInversionBase = 0x100000;
constexpr std::int32_t kSamplesPerFault = 500;
constexpr int kFaultRecords = 100;

// A field of the file at its offset, turned to host order.
template <class T>
T Big(const std::uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    // BigToLittleEndian takes a size code, not a byte count: 0 for 2 bytes, 1 for 4, and 2 for the
    // 8 of a double.
    if constexpr (sizeof(T) == 2)
        BigToLittleEndian(0, &value);
    else if constexpr (sizeof(T) == 4)
        BigToLittleEndian(1, &value);
    else
        BigToLittleEndian(2, &value);
    return value;
}

std::vector<std::uint8_t> ReadAtMost(const std::string& path, std::size_t most, bool& opened)
{
    std::vector<std::uint8_t> bytes(most);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    opened = f != nullptr;
    if (!f)
        return {};
    bytes.resize(std::fread(bytes.data(), 1, most, f.get()));
    return bytes;
}

std::string UnitText(const std::uint8_t* header)
{
    const char* u = reinterpret_cast<const char*>(header + 30);
    return std::string(u, strnlen(u, 4));
}

// Volts of the sample words of one channel block or trace file.
struct Scale {
    double perCount = 0;
    double offset = 0;
    double Volts(std::uint32_t word) const
    {
        return (std::int32_t(word & kSampleMask) - kSampleMid) * perCount - offset;
    }
};

// The index is the low byte of its big-endian field and must already be checked against SensRange.
// The screen is 8 divisions high, and a position of 22 is worth one division: at 0.1 V/div with a
// probe factor of 10, it lowers each value by 22 / 22 * 0.1 * 10 = 1.
Scale ScaleOf(const std::uint8_t* header)
{
    const double sens = SensRange[header[23]];
    const double coef = Big<float>(header + 4);
    const double position = Big<double>(header + 12);
    return Scale{8 * sens * coef / kCountsPerScreen, position / 22 * sens * coef};
}

} // namespace

void Message(const char* const (&title)[5], const char* const (&text)[5])
{
    cvi::MessagePopup(Texte(title), Texte(text));
}

std::uint32_t LoadBig32(const std::uint8_t* p) { return Big<std::uint32_t>(p); }

// Takes the 34 bytes field by field, since the file is packed while the struct in memory may be
// padded. No length is checked here, so the caller must have that many bytes behind p.
EnteteTrace DecodeEnteteTrace(const std::uint8_t* p)
{
    EnteteTrace h;
    h.Reserve1 = Big<std::int16_t>(p + 0);
    h.IndexBaseTemps = Big<std::uint16_t>(p + 2);
    h.CoefSonde = Big<float>(p + 4);
    h.Reserve2 = Big<std::int32_t>(p + 8);
    h.Position = Big<double>(p + 12);
    h.Reserve3 = Big<std::int16_t>(p + 20);
    h.IndexSensibilite = Big<std::uint16_t>(p + 22);
    h.Couplage = Big<std::uint16_t>(p + 24);
    h.LimiteBande = Big<std::int32_t>(p + 26);
    std::memcpy(h.Unite, p + 30, sizeof h.Unite);
    return h;
}

DescripteurDefaut DecodeDescripteurDefaut(const std::uint8_t* p)
{
    DescripteurDefaut d;
    d.DateDefaut = Big<std::int32_t>(p + 0);
    d.DateFin = Big<std::int32_t>(p + 4);
    d.Reserve1 = Big<std::int32_t>(p + 8);
    d.DureeRecord = Big<double>(p + 16);
    d.NbEchantillons = Big<std::int32_t>(p + 24);
    d.Reserve2 = Big<std::int32_t>(p + 28);
    d.Reserve3 = Big<std::int16_t>(p + 32);
    d.Reserve4 = Big<std::int16_t>(p + 34);
    d.Reserve5 = Big<std::int32_t>(p + 36);
    return d;
}

// Returns 1 with header and samples untouched, because the checks come before the first write.
// samples needs room for 50000 values, though a persistence file fills just its first 44000 bytes.
int LireInfoFichierTRCPER(const std::string& path, EnteteTrace& header, std::int32_t* samples)
{
    bool opened = false;
    const std::vector<std::uint8_t> file = ReadAtMost(path, kTraceReadBuffer, opened);
    if (!opened || (file.size() != kTrcFileSize && file.size() != kPerFileSize))
        return 1;
    const EnteteTrace h = DecodeEnteteTrace(file.data());
    // The scale readers index their tables with these.
    if (h.IndexBaseTemps >= kTbaseRangeSize || h.IndexSensibilite >= kSensRangeSize)
        return 1;
    header = h;
    const std::uint8_t* p = file.data() + kEnteteTraceSize;
    // The size alone tells the two forms apart; the file's extension is not looked at.
    if (file.size() == kTrcFileSize) {
        for (int i = 0; i < kSamplesPerTrace; ++i, p += 4)
            samples[i] = std::int32_t(kInversionBase - (LoadBig32(p) & kSampleMask));
    } else {
        std::memcpy(samples, p, kPerDataBytes);
    }
    return 0;
}

// The checks go from coarse to fine so that the message fits the damage: under 4000 bytes the
// descriptors are incomplete, under 804136 the samples are, and the rest gets the general loading
// message. After -1 r may be partly filled, so use it only on 0.
int ReadRecording(const std::string& path, Recording& r)
{
    bool opened = false;
    // One byte more than a recording is asked for, so that a file that is too long shows up as
    // 804137 bytes and fails the exact size test.
    const std::vector<std::uint8_t> file = ReadAtMost(path, kRecFileSize + 1, opened);
    if (!opened)
        return 1;
    if (file.size() < kRecDescriptorsSize) {
        Message(TitreErreurFichier, MsgErreurDescripteursFichierDefauts);
        return -1;
    }
    if (file.size() < kRecFileSize) {
        Message(TitreErreurFichier, MsgErreurLectureDataFichierDefauts);
        return -1;
    }
    for (int l = 0; l < kNbDescripteurs; ++l)
        r.descriptors[l] = DecodeDescripteurDefaut(file.data() + l * kDescripteurDefautSize);
    bool indexesInTables = true;
    for (int k = 0; k < 4; ++k) {
        r.headers[k] = DecodeEnteteTrace(file.data() + kRecDescriptorsSize + k * kRecChannelBlockSize);
        indexesInTables = indexesInTables && r.headers[k].IndexSensibilite < kSensRangeSize;
    }
    indexesInTables = indexesInTables && r.headers[0].IndexBaseTemps < kTbaseRangeRecorderSize;
    const std::int32_t n = r.descriptors[0].NbEchantillons;
    if (file.size() != kRecFileSize || (n != kSamplesPerTrace && n != kSamplesPerFault) || !indexesInTables) {
        Message(TitreErreurFichier, MsgErreurLectureFichierDefauts);
        return -1;
    }
    r.samples.resize(std::size_t(4) * kSamplesPerTrace);
    for (int k = 0; k < 4; ++k) {
        const std::uint8_t* p = file.data() + kRecDescriptorsSize + k * kRecChannelBlockSize + kEnteteTraceSize;
        for (int i = 0; i < kSamplesPerTrace; ++i, p += 4)
            r.samples[std::size_t(k) * kSamplesPerTrace + i] = std::int32_t(LoadBig32(p));
    }
    return 0;
}

// Expects a Recording for which ReadRecording returned 0: the copy takes 50000 words per channel
// from r.samples without checking its size.
void CommitRecording(const Recording& r, DescripteurDefaut* descriptors, EnteteTrace* headers)
{
    NbDefautsMem = 0;
    for (int l = 0; l < kNbDescripteurs; ++l) {
        descriptors[l] = r.descriptors[l];
        ListeDefautsMem[l] = r.descriptors[l].DateDefaut;
        if (r.descriptors[l].DateDefaut != 0)
            ++NbDefautsMem;
    }
    RecDefautCaptureMem = r.descriptors[0].NbEchantillons == kSamplesPerTrace ? 0 : 1;
    for (int k = 0; k < 4; ++k) {
        headers[k] = r.headers[k];
        std::memcpy(Signal[k], r.samples.data() + std::size_t(k) * kSamplesPerTrace, sizeof Signal[k]);
    }
}

int LireInfoFichierREC(const std::string& path, DescripteurDefaut* descriptors, EnteteTrace* headers)
{
    // The file is read whole into a scratch recording; the arrays change only when it is good.
    Recording r;
    const int result = ReadRecording(path, r);
    if (result == 0)
        CommitRecording(r, descriptors, headers);
    return result;
}

// file must hold a full .TRC image, as no length is passed in; the caller compares it with
// kTrcFileSize first.
TextExport TraceText(const std::uint8_t* file, std::string& text)
{
    if (file[3] >= kTbaseRangeSize || file[23] >= kSensRangeSize)
        return TextExport::BadFile;
    const double dt = 10 * TbaseRange[file[3]] / kSamplesPerTrace;
    const Scale scale = ScaleOf(file);
    text.clear();
    text.reserve(std::size_t(kSamplesPerTrace) * 28);
    text += "t (s)     \t" + UnitText(file) + "\r\n";
    const std::uint8_t* p = file + kEnteteTraceSize;
    for (int i = 0; i < kSamplesPerTrace; ++i, p += 4) {
        text += cvi::FmtString("%f[e2w15]\t%f", i * dt, scale.Volts(LoadBig32(p)));
        text += "\r\n";
    }
    return TextExport::Written;
}

// Works in two passes: the samples of the four channels become values first, then each record is
// written from them. file must hold a whole recording, whose length the caller checks.
TextExport RecordingText(const std::uint8_t* file, std::string& text)
{
    const std::uint8_t* blocks = file + kRecDescriptorsSize;
    const std::int32_t n = Big<std::int32_t>(file + 24);
    if (n != kSamplesPerTrace && n != kSamplesPerFault)
        return TextExport::BadFile;
    if (blocks[3] >= kTbaseRangeRecorderSize)
        return TextExport::BadFile;
    for (int k = 0; k < 4; ++k)
        if (blocks[k * kRecChannelBlockSize + 23] >= kSensRangeSize)
            return TextExport::BadFile;
    const int records = n == kSamplesPerTrace ? 1 : kFaultRecords;
    // Fault records share the 50000 samples among 100 captures that each last the whole range: 2 s
    // / 50000 * 100 gives 0.004 s, and 500 such steps make 2 s.
    const double dt = TbaseRangeRecorder[blocks[3]] / kSamplesPerTrace * records;

    std::vector<double> values(std::size_t(4) * kSamplesPerTrace);
    std::string units[4];
    for (int k = 0; k < 4; ++k) {
        const std::uint8_t* header = blocks + k * kRecChannelBlockSize;
        const Scale scale = ScaleOf(header);
        units[k] = UnitText(header);
        const std::uint8_t* p = header + kEnteteTraceSize;
        for (int i = 0; i < kSamplesPerTrace; ++i, p += 4) {
            const std::uint32_t word = LoadBig32(p);
            // A masked word of 0 means that the channel has no sample there, so it gets a marker
            // value instead of a voltage.
            values[std::size_t(k) * kSamplesPerTrace + i] = (word & kSampleMask) == 0 ? kNoDataValue : scale.Volts(word);
        }
    }

    text.clear();
    text.reserve(std::size_t(kSamplesPerTrace) * 72);
    for (int l = 0; l < records; ++l) {
        const std::int64_t end = Big<std::int32_t>(file + l * kDescripteurDefautSize + 4);
        const double* channel[4];
        int lead[4];
        for (int c = 0; c < 4; ++c) {
            channel[c] = values.data() + std::size_t(c) * kSamplesPerTrace + std::size_t(l) * n;
            // lead counts the no-data samples at the start of the record; it reaches n for a
            // channel without data, whose column is then left out.
            lead[c] = 0;
            while (lead[c] < n && channel[c][lead[c]] < kNoDataBelow)
                ++lead[c];
        }
        const int first = *std::min_element(lead, lead + 4);
        if (first < n) {
            if (records != 1)
                text += cvi::FmtString("N\xB0%i", l + 1) + "\r\n";
            text += "t      \t\t";
            for (int c = 0; c < 4; ++c)
                if (lead[c] < n)
                    text += units[c] + "\t";
            text += "\r\n";
        }
        for (int k = first; k < n; ++k) {
            // The last sample carries the end date and earlier ones count back in whole seconds:
            // with dt 0.004, sample 0 of 500 lies 2 s before the end and sample 499 lies
            // trunc(0.004) = 0 s before it. The 64-bit type keeps the subtraction from
            // overflowing.
            const std::int64_t t = end - std::int64_t(std::trunc((n - k) * dt));
            int year, month, day, hour, minute, second;
            FormatDate01011970(static_cast<std::uint32_t>(t), year, month, day, hour, minute, second);
            text += cvi::FmtString("%i[w2p0]/%i[w2p0]/%i\t%i[w2p0]:%i[w2p0]:%i[w2p0]", day, month, year, hour, minute,
                                   second);
            for (int c = 0; c < 4; ++c)
                if (k >= lead[c])
                    text += cvi::FmtString("\t%f", channel[c][k]);
            text += "\r\n";
        }
        text += "\r\n\r\n";
    }
    return TextExport::Written;
}

bool WriteTextFile(const std::string& path, const std::string& text)
{
    return plat::WriteFileSafely(path, text);
}

} // namespace ostrana
