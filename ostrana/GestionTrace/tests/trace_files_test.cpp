// Trace and recording files: the readers on files built here (good ones and hostile ones),
// and the text exports byte for byte, with Python's csv module reading them back.
#include <gtest/gtest.h>

#include "trace_fixture.h"

#include "ostrana/trace_files.h"
#include "file_size_limit.h"
#include "kept_file.h"
#include "ordinary_user.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

using namespace ostrana;
using namespace tracetest;

namespace {

// Builds trace and recording files from known values and checks what the readers and text exports
// make of them. The bytes come from the fixture's TraceFile and RecordingFile, which take headers
// and a function that yields the word for each sample. Lines cuts an export at its CR LF pairs for
// exact comparison, and Python passes it to the csv module as a second opinion. The reader tests
// for refused files first plant known values in the outputs and then check that these are still
// there. The last test covers a text write that fails halfway.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t at = 0, end;
    while ((end = text.find("\r\n", at)) != std::string::npos) {
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(at, text.size()) << "every line ends with CR LF";
    return lines;
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// script is put between single quotes for the shell and so must contain none. Returns "skip"
// without python3, "python failed" when the command exits non-zero, which is how a failing assert
// in the script shows, and otherwise the output without its closing newlines.
std::string Python(const std::string& script, const std::string& file)
{
    if (std::system("python3 -c 'import csv' 2>/dev/null") != 0)
        return "skip";
    const std::string out = file + ".out";
    const std::string command = "python3 -c '" + script + "' " + file + " > " + out;
    if (std::system(command.c_str()) != 0)
        return "python failed";
    std::string text = ReadFile(out);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace

TEST(TraceFileReader, TrcAndPerFilesGiveTheirHeaderAndSamples)
{
    TempDir dir;
    Header h;
    h.timeBase = 20;
    h.probe = 10.0f;
    h.position = -33.5;
    h.sensitivity = 7;
    h.unit = "mA";
    // Samples 0 to 2 try a plain value, set upper bits and the largest value; 0x80000 is its own
    // mirror, as 0x100000 - 0x80000 gives it back.
    const auto words = [](int i) -> std::uint32_t {
        switch (i) {
        case 0: return 0x00012345;
        case 1: return 0xFFF00001;  // upper bits carry nothing
        case 2: return 0x000FFFFF;
        default: return 0x80000;
        }
    };
    WriteFile(dir / "a.TRC", TraceFile(h, words));

    EnteteTrace header;
    std::vector<std::int32_t> samples(50000, 77);
    ASSERT_EQ(LireInfoFichierTRCPER(dir / "a.TRC", header, samples.data()), 0);
    EXPECT_EQ(header.Reserve1, 0x0102);
    EXPECT_EQ(header.IndexBaseTemps, 20);
    EXPECT_EQ(header.CoefSonde, 10.0f);
    EXPECT_EQ(header.Reserve2, 0x0A0B0C0D);
    EXPECT_EQ(header.Position, -33.5);
    EXPECT_EQ(header.Reserve3, 0x0304);
    EXPECT_EQ(header.IndexSensibilite, 7);
    EXPECT_EQ(header.Couplage, 1);
    EXPECT_EQ(header.LimiteBande, 2);
    EXPECT_EQ(std::string(header.Unite, 2), "mA");
    // Expected values are 0x100000 minus the low 20 bits: 0x100000 - 0x12345 = 0xEDCBB, while
    // 0xFFF00001 counts as 1 and gives 0xFFFFF.
    EXPECT_EQ(samples[0], 0xEDCBB);
    EXPECT_EQ(samples[1], 0xFFFFF);
    EXPECT_EQ(samples[2], 1);
    EXPECT_EQ(samples[49999], 0x80000);

    // A persistence file: its 44000 data bytes land in the sample area unchanged.
    Bytes per(44044);
    PutHeader(per, 0, h);
    // A step of 7 makes neighbouring bytes differ, so a byte swap or a shifted copy would fail the
    // comparison.
    for (std::size_t i = 34; i < per.size(); ++i)
        per[i] = std::uint8_t(i * 7);
    WriteFile(dir / "b.PER", per);
    std::fill(samples.begin(), samples.end(), 77);
    ASSERT_EQ(LireInfoFichierTRCPER(dir / "b.PER", header, samples.data()), 0);
    EXPECT_EQ(std::memcmp(samples.data(), per.data() + 34, 44000), 0);
    EXPECT_EQ(samples[11000], 77) << "nothing past the persistence data";
}

TEST(TraceFileReader, HostileFilesAreRefusedAndChangeNothing)
{
    TempDir dir;
    const Bytes good = TraceFile(Header{}, [](int) { return 0x12345u; });
    struct Case {
        const char* what;
        Bytes file;
    };
    // The cases sit right at the limits: one byte short of the .TRC size and one past it, and 36
    // as the first index outside the time base table. Setting byte 22 makes the sensitivity index
    // at least 256, which a test of the low byte alone would let through.
    std::vector<Case> cases = {
        {"empty", {}},
        {"33 bytes", Bytes(good.begin(), good.begin() + 33)},
        {"200033 bytes", Bytes(good.begin(), good.end() - 1)},
        {"200035 bytes", [&] { Bytes b = good; b.push_back(0); return b; }()},
        {"time base 255", [&] { Bytes b = good; b[3] = 255; return b; }()},
        {"sensitivity 255", [&] { Bytes b = good; b[23] = 255; return b; }()},
        {"time base 36", [&] { Bytes b = good; b[3] = 36; return b; }()},
        {"sensitivity high byte", [&] { Bytes b = good; b[22] = 1; return b; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir / "x.TRC", c.file);
        EnteteTrace header;
        // Header and samples start with known contents, so the comparisons below show a write that
        // happened before the refusal.
        header.Position = 5;
        std::vector<std::int32_t> samples(50000, 77);
        EXPECT_EQ(LireInfoFichierTRCPER(dir / "x.TRC", header, samples.data()), 1);
        EXPECT_EQ(header, EnteteTrace{.Position = 5});
        EXPECT_EQ(samples, std::vector<std::int32_t>(50000, 77));
    }
    EnteteTrace header;
    std::vector<std::int32_t> samples(50000);
    EXPECT_EQ(LireInfoFichierTRCPER(dir / "missing.TRC", header, samples.data()), 1) << "a file that cannot be opened";
}

TEST(TraceTextExport, LinesAreByteExact)
{
    Header h;
    h.timeBase = 18;      // 1 ms/div: 2e-7 s between samples
    h.sensitivity = 8;    // 1 V/div
    h.probe = 1.0f;
    const auto words = [](int i) -> std::uint32_t {
        if (i == 0)
            return kMid;                  // mid-scale: 0 V
        if (i == 1)
            return 0xABC00000 | (kMid + kDivision);  // one division up, upper bits ignored
        return kMid - 2 * kDivision;      // two divisions down
    };
    std::string text;
    ASSERT_EQ(TraceText(TraceFile(h, words).data(), text), TextExport::Written);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 50001u);
    EXPECT_EQ(lines[0], "t (s)     \tV");
    EXPECT_EQ(lines[1], "   0.000000e+00\t0.000000");
    EXPECT_EQ(lines[2], "   2.000000e-07\t1.000000");
    // Sample 49999 lies at 49999 * 2e-7 = 0.0099998 s; the time axis stops one step short of 10
    // ms.
    EXPECT_EQ(lines[50000], "   9.999800e-03\t-2.000000");

    // Position 22 lowers every value by one division of V/div times the probe factor.
    h.position = 22;
    h.probe = 10.0f;
    h.sensitivity = 5;  // 0.1 V/div
    h.unit = "A";
    ASSERT_EQ(TraceText(TraceFile(h, words).data(), text), TextExport::Written);
    const std::vector<std::string> shifted = Lines(text);
    EXPECT_EQ(shifted[0], "t (s)     \tA");
    // Mid-scale is 0, less 22 / 22 * 0.1 * 10 = 1; one division up is worth 0.1 * 10 = 1 and so
    // comes out as 0.
    EXPECT_EQ(shifted[1], "   0.000000e+00\t-1.000000");
    EXPECT_EQ(shifted[2], "   2.000000e-07\t0.000000");

    // Indexes outside their tables refuse the export.
    for (auto [offset, value] : {std::pair{3, 36}, {3, 255}, {23, 16}, {23, 255}}) {
        Bytes b = TraceFile(Header{}, words);
        b[offset] = std::uint8_t(value);
        EXPECT_EQ(TraceText(b.data(), text), TextExport::BadFile) << offset << " " << value;
    }
}

TEST(TraceTextExport, PythonCsvReadsItBack)
{
    TempDir dir;
    std::string text;
    ASSERT_EQ(TraceText(TraceFile(Header{}, [](int i) { return std::uint32_t(kMid + i); }).data(), text),
              TextExport::Written);
    ASSERT_TRUE(WriteTextFile(dir / "t.TXT", text));
    // The empty newline argument keeps the CR LF pairs for the csv module, and latin-1 can decode
    // each byte value. A failed assert comes back as "python failed" and so misses the expected
    // verdict.
    const std::string verdict = Python(
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],newline=\"\",encoding=\"latin-1\"),delimiter=\"\\t\"))\n"
        "assert rows[0]==[\"t (s)     \",\"V\"], rows[0]\n"
        "assert all(len(r)==2 for r in rows)\n"
        "vals=[(float(a),float(b)) for a,b in rows[1:]]\n"
        "print(len(rows), vals[-1][0])\n",
        dir / "t.TXT");
    if (verdict == "skip")
        GTEST_SKIP() << "no python3";
    EXPECT_EQ(verdict, "50001 0.0099998");
}

namespace {

// Time base 0 is 2 s in the recorder table. Sensitivity times probe factor is 1 for each channel,
// 1 * 1 or 0.1 * 10, so one division reads as 1.000000 whatever the channel.
const Header kRecHeaders[4] = {
    {.timeBase = 0, .probe = 1.0f, .position = 0, .sensitivity = 8, .unit = "V"},
    {.timeBase = 0, .probe = 10.0f, .position = 0, .sensitivity = 5, .unit = "mV"},
    {.timeBase = 0, .probe = 1.0f, .position = 0, .sensitivity = 8, .unit = "A"},
    {.timeBase = 0, .probe = 1.0f, .position = 0, .sensitivity = 8, .unit = "W"},
};
constexpr std::int32_t kNewYear2014 = 1388534400;

// 500-sample form: record 0 has CH1 from sample 3 and CH2 from sample 5; record 1 holds no
// data at all; the other records have CH1 only.
std::uint32_t FaultWord(int c, int i)
{
    const int record = i / 500, k = i % 500;
    if (record == 1)
        return 0;
    // The first three words of CH1 have upper bits set but masked bits of 0, so the export must
    // still take them as no data.
    if (c == 0)
        return record == 0 && k < 3 ? 0xFFF00000u : kMid + kDivision;
    if (c == 1)
        return record == 0 && k >= 5 ? kMid - kDivision : 0;
    return 0;
}

} // namespace

TEST(RecordingFileReader, ReadsDescriptorsHeadersAndSamples)
{
    TempDir dir;
    WriteFile(dir / "r.REC", RecordingFile(500, kNewYear2014, 1000, kRecHeaders, FaultWord));
    DescripteurDefaut d[100];
    EnteteTrace h[4];
    ASSERT_EQ(LireInfoFichierREC(dir / "r.REC", d, h), 0);
    EXPECT_EQ(d[0].DateDefaut, kNewYear2014 - 5);
    EXPECT_EQ(d[3].DateDefaut, kNewYear2014 - 2);
    EXPECT_EQ(d[1].DateDefaut, 0);
    EXPECT_EQ(d[99].DateFin, kNewYear2014 + 99000);
    EXPECT_EQ(d[5].Reserve1, 0x11223344);
    EXPECT_EQ(d[5].Reserve, 0) << "bytes 12-15 are not read";
    EXPECT_EQ(d[5].DureeRecord, 2.0);
    EXPECT_EQ(d[5].NbEchantillons, 500);
    EXPECT_EQ(d[5].Reserve2, 7);
    EXPECT_EQ(d[5].Reserve3, 8);
    EXPECT_EQ(d[5].Reserve4, 9);
    EXPECT_EQ(d[5].Reserve5, 10);
    EXPECT_EQ(std::string(h[1].Unite), "mV");
    EXPECT_EQ(h[1].CoefSonde, 10.0f);
    EXPECT_EQ(Signal[0][0], std::int32_t(0xFFF00000u)) << "recording samples are not inverted";
    EXPECT_EQ(Signal[1][5], std::int32_t(kMid - kDivision));
    // Descriptors whose DateDefaut is 0, such as record 1, are not counted, while ListeDefautsMem
    // keeps their place: index 99 still belongs to record 99.
    EXPECT_EQ(NbDefautsMem, 34);
    EXPECT_EQ(ListeDefautsMem[99], kNewYear2014 - 5 + 99);
    EXPECT_EQ(RecDefautCaptureMem, 1);

    WriteFile(dir / "w.REC", RecordingFile(50000, kNewYear2014, 0, kRecHeaders, FaultWord));
    ASSERT_EQ(LireInfoFichierREC(dir / "w.REC", d, h), 0);
    EXPECT_EQ(RecDefautCaptureMem, 0);
}

TEST(RecordingFileReader, HostileFilesGetTheirMessageAndChangeNothing)
{
    TempDir dir;
    const Bytes good = RecordingFile(50000, kNewYear2014, 0, kRecHeaders, [](int, int) { return 0x81234u; });
    const std::string descriptors = "Error in defaults description reading\n";
    const std::string acquisition = "Error in data acquisition reading.\n";
    const std::string loading = "Error while loading file.\n";
    struct Case {
        const char* what;
        Bytes file;
        std::string message;
    };
    // The message moves with the point where the file ends: 3999 bytes break the descriptors, 4033
    // and 804135 break the samples, and from the full size on the contents decide. The sensitivity
    // of CH3 lies at 4000 + 2 * 200034 + 23, past two whole channel blocks.
    const std::vector<Case> cases = {
        {"empty", {}, descriptors},
        {"33 bytes", Bytes(good.begin(), good.begin() + 33), descriptors},
        {"3999 bytes", Bytes(good.begin(), good.begin() + 3999), descriptors},
        {"4033 bytes", Bytes(good.begin(), good.begin() + 4033), acquisition},
        {"200033 bytes", Bytes(good.begin(), good.begin() + 200033), acquisition},
        {"804135 bytes", Bytes(good.begin(), good.end() - 1), acquisition},
        {"804137 bytes", [&] { Bytes b = good; b.push_back(0); return b; }(), loading},
        {"7 samples per record", [&] { Bytes b = good; Put32(b, 24, 7); return b; }(), loading},
        {"duration index 255", [&] { Bytes b = good; b[4000 + 3] = 255; return b; }(), loading},
        {"duration index 12", [&] { Bytes b = good; b[4000 + 3] = 12; return b; }(), loading},
        {"CH3 sensitivity 255", [&] { Bytes b = good; b[4000 + 2 * 200034 + 23] = 255; return b; }(), loading},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir / "x.REC", c.file);
        // Markers in the shared arrays and the caller's structures, one of them in the last sample
        // of CH3, would betray a commit of a refused file.
        Signal[2][49999] = 1234;
        NbDefautsMem = 42;
        RecDefautCaptureMem = 7;
        DescripteurDefaut d[100];
        d[0].DateFin = 99;
        EnteteTrace h[4];
        h[3].Position = 3;
        Messages messages;
        EXPECT_EQ(LireInfoFichierREC(dir / "x.REC", d, h), -1);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].first, "FILE ERROR");
        EXPECT_EQ(messages.shown[0].second, c.message);
        EXPECT_EQ(d[0].DateFin, 99);
        EXPECT_EQ(h[3].Position, 3);
        EXPECT_EQ(Signal[2][49999], 1234);
        EXPECT_EQ(NbDefautsMem, 42);
        EXPECT_EQ(RecDefautCaptureMem, 7);
    }
    Messages messages;
    DescripteurDefaut d[100];
    EnteteTrace h[4];
    // A missing file gives 1 without a box, and it is left to the caller to report it, as
    // RappelTraceREC does.
    EXPECT_EQ(LireInfoFichierREC(dir / "missing.REC", d, h), 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(RecordingTextExport, FaultRecordsWithLateChannelsAndEmptyRecords)
{
    const Bytes file = RecordingFile(500, kNewYear2014, 1000, kRecHeaders, FaultWord);
    std::string text;
    ASSERT_EQ(RecordingText(file.data(), text), TextExport::Written);
    const std::vector<std::string> lines = Lines(text);
    // Record 0: dt = 2 s / 50000 x 100 = 0.004 s; sample k is DateFin - trunc((500 - k) dt).
    ASSERT_GE(lines.size(), 500u);
    // The literal is split because a hex escape takes in as many hex digits as follow, and the 1
    // would be read as part of it.
    EXPECT_EQ(lines[0], "N\xB0" "1");
    EXPECT_EQ(lines[1], "t      \t\tV\tmV\t");
    // This is sample 3, the first of CH1: (500 - 3) * 0.004 = 1.988 s, cut to 1 s before midnight.
    // CH2 joins at sample 5, two lines further on.
    EXPECT_EQ(lines[2], "31/12/2013\t23:59:59\t1.000000") << "CH2 has no column before its data starts";
    EXPECT_EQ(lines[4], "31/12/2013\t23:59:59\t1.000000\t-1.000000");
    EXPECT_EQ(lines[2 + 496], "01/01/2014\t00:00:00\t1.000000\t-1.000000") << "the last sample: DateFin - trunc(dt)";
    EXPECT_EQ(lines[499], "");
    EXPECT_EQ(lines[500], "");
    // Record 1 holds no data: only the two blank lines. Record 2 is headed by its number.
    EXPECT_EQ(lines[501], "");
    EXPECT_EQ(lines[502], "");
    EXPECT_EQ(lines[503], "N\xB0" "3");
    EXPECT_EQ(lines[504], "t      \t\tV\t");
    EXPECT_EQ(lines[505], "01/01/2014\t00:33:18\t1.000000") << "record 2 ends at 2014-01-01 00:33:20, sample 0 two seconds before";
    EXPECT_EQ(Count(text, "N\xB0"), 99u);
    EXPECT_EQ(Count(text, "N\xB0" "2\r\n"), 0u);
    // Record 0 has 2 heading lines, 497 samples from sample 3 on and 2 blank lines; record 1 has
    // its 2 blank lines; the other 98 have 2 + 500 + 2 each, which makes 49895.
    EXPECT_EQ(lines.size(), 2 + 497 + 2 + 2 + 98 * (2 + 500 + 2));
}

TEST(RecordingTextExport, OneRecordOfFiftyThousandAndRefusedFiles)
{
    const Bytes file = RecordingFile(50000, kNewYear2014, 0, kRecHeaders,
                                     [](int c, int) { return c == 3 ? 0u : kMid + kDivision; });
    std::string text;
    ASSERT_EQ(RecordingText(file.data(), text), TextExport::Written);
    const std::vector<std::string> lines = Lines(text);
    // One heading, as a single record has no number line, then 50000 samples and two blank lines.
    ASSERT_EQ(lines.size(), 1 + 50000 + 2u);
    EXPECT_EQ(lines[0], "t      \t\tV\tmV\tA\t") << "no record number, CH4 without data has no column";
    // dt = 2 s / 50000: sample 0 is DateFin - 2 s.
    EXPECT_EQ(lines[1], "31/12/2013\t23:59:58\t1.000000\t1.000000\t1.000000");
    EXPECT_EQ(lines[50000], "01/01/2014\t00:00:00\t1.000000\t1.000000\t1.000000");
    EXPECT_EQ(Count(text, "N\xB0"), 0u);

    // 12 is the first duration index past its table; the third offset is the sensitivity of CH2,
    // behind one whole channel block.
    for (auto [offset, value] : {std::pair{std::size_t(4000 + 3), 12}, {4000 + 3, 255}, {4000 + 200034 + 23, 16}}) {
        Bytes b = file;
        b[offset] = std::uint8_t(value);
        EXPECT_EQ(RecordingText(b.data(), text), TextExport::BadFile) << offset;
    }
    Bytes seven = file;
    Put32(seven, 24, 7);
    EXPECT_EQ(RecordingText(seven.data(), text), TextExport::BadFile);
}

TEST(RecordingTextExport, PythonCsvReadsItBack)
{
    TempDir dir;
    std::string text;
    ASSERT_EQ(RecordingText(RecordingFile(500, kNewYear2014, 1000, kRecHeaders, FaultWord).data(), text),
              TextExport::Written);
    ASSERT_TRUE(WriteTextFile(dir / "r.TXT", text));
    // Sample rows are those with more than two cells and a date in the first; each must parse as a
    // date, a time and numbers.
    const std::string verdict = Python(
        "import csv,sys,datetime\n"
        "rows=list(csv.reader(open(sys.argv[1],newline=\"\",encoding=\"latin-1\"),delimiter=\"\\t\"))\n"
        "data=[r for r in rows if len(r)>2 and \"/\" in r[0]]\n"
        "for r in data:\n"
        "  datetime.datetime.strptime(r[0]+\" \"+r[1],\"%d/%m/%Y %H:%M:%S\"); [float(x) for x in r[2:]]\n"
        "print(len(data), sum(1 for r in rows if r and r[0].startswith(\"N\\u00b0\")))\n",
        dir / "r.TXT");
    if (verdict == "skip")
        GTEST_SKIP() << "no python3";
    // 497 rows of record 0 and 98 * 500 of the others make 49497; record 1 gives neither rows nor
    // a heading.
    EXPECT_EQ(verdict, "49497 99");
}

namespace {

// The text of a trace or a recording written over an older file on a disk that takes no more
// than a few kilobytes (a file size limit, as a full disk): the write fails and the older file
// stays, the same file with the same bytes, with no file of the write's own beside it.
TEST(TraceTextFile, AWriteTheDiskCutsShortKeepsTheOlderFile)
{
    const std::filesystem::path folder = velmora_test::MakeOrdinaryUserFolder("trace_text_cut");
    ASSERT_FALSE(folder.empty());
    for (const char* name : {"trace.txt", "recording.txt"}) {
        SCOPED_TRACE(name);
        const velmora_test::KeptFile older = velmora_test::KeptFile::Make(folder / name, "an older text\r\n");
        // Starts as true, so that the check passes only if WriteTextFile itself reports failure.
        bool written = true;
        {
            // The limit object lives just for the write: 64 KiB against 4096 bytes, so the write
            // breaks off part of the way.
            velmora_test::FileSizeLimit limit(4096);
            written = ostrana::WriteTextFile(older.Path().string(), std::string(64 * 1024, 's'));
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(older.Unchanged());
    }
    // Two names and no more: a leftover temporary file would be listed here.
    EXPECT_EQ(velmora_test::NamesIn(folder), (std::vector<std::string>{"recording.txt", "trace.txt"}));
    std::filesystem::remove_all(folder);
}

}  // namespace
