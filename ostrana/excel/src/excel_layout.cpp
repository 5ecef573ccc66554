// The scope and recorder sheet layouts: the samples turned into values, then written cell by
// cell, with the progress told as the integer percentage grows.
#include "ostrana/calendar.h"
#include "ostrana/excel.h"
#include "ostrana/langue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include "platform/c_number.h"

namespace ostrana {

namespace {

// Turns raw sample words into dated or timed rows of a sheet. Both layouts first compute values in
// memory, then write headings and rows, asking the progress callback before each row whether to go
// on. The scope layout writes one continuous span with times in seconds. The recorder layout
// repeats a block per record down the sheet and leaves out samples that are not valid yet. Hidden
// channels take no column, so the shown ones stay side by side.
constexpr int kSamples = 50000;
constexpr int kFaultSamples = 500;
// 100 records of 500 samples fill the 50000 samples of a channel exactly.
constexpr int kMaxRecords = 100;
// A word with any of its top 12 bits set is no sample; valid words end at 0xFFFFF.
constexpr std::uint32_t kInvalidBits = 0xFFF00000u;

// Callers count rows and columns from 1, the sheet from 0.
void Text(plat::CWorkbookSheet& sheet, int row, int column, const std::string& text)
{
    sheet.Set(std::size_t(row - 1), std::size_t(column - 1), plat::CWorkbookCell::Text(text));
}
void Number(plat::CWorkbookSheet& sheet, int row, int column, double value)
{
    sheet.Set(std::size_t(row - 1), std::size_t(column - 1), plat::CWorkbookCell::Number(value));
}

// Tells the percentage when it grows; false when the export is to stop.
class Progress {
public:
    // Keeps a reference, so the callback must outlive this object.
    explicit Progress(const ExcelProgress& tell) : m_tell(tell) {}
    void Reset() { m_shown = 0; }
    // Starting from 0, a percentage of 0 is not told. An empty callback means go on.
    bool At(int percent)
    {
        if (percent <= m_shown)
            return true;
        m_shown = percent;
        return !m_tell || m_tell(percent);
    }

private:
    const ExcelProgress& m_tell;
    int m_shown = 0;
};

} // namespace

// At 1 V/div and position 0, the word 524288 lies 131072 counts below 655360, which is 4 V; less
// the 4 divisions of offset it gives 0 V. Position 22 makes the same word -1 V.
double ValeurEchantillon(std::uint32_t raw, double voltsPerDivision, std::int16_t position)
{
    const double voltsPerCount = voltsPerDivision / 32768.0;
    const double offset = (double(position) / 22.0 + 4.0) * voltsPerDivision;
    return (655360.0 - double(raw)) * voltsPerCount - offset;
}

std::string TexteDateExcel(std::uint32_t start, double offset)
{
    const double whole = std::trunc(offset);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    FormatDate01011970(start + std::uint32_t(std::int64_t(whole)), year, month, day, hour, minute, second);
    char fraction[32];
    // An offset of 1.25 leaves "0.2500", printed from its second character as ".250". Cutting the
    // fourth decimal keeps 0.9996 at ".999", where three decimals would round up to "1.000".
    plat::SnprintfC(fraction, sizeof fraction, "%.4f", offset - whole);
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%d %02d:%02d:%02d%.4s", day, month, year, hour, minute, second,
                  fraction + 1);
    return text;
}

std::string NomFichierExcel(int exports)
{
    char name[32];
    std::snprintf(name, sizeof name, "Ostrana%03d.xlsx", exports + 1);
    return name;
}

bool EcrireFeuilleScope(const ExcelScopeInput& in, const std::int32_t (*signal)[50000], plat::CWorkbookSheet& sheet,
                        const ExcelProgress& progress)
{
    const int first = std::clamp(in.first, 0, kSamples - 1);
    // A reversed or empty span gives 0 rows, so just the headings are written and the division by
    // count is not reached. A span from 100 to 103 writes samples 100, 101 and 102.
    const int count = std::clamp(in.last, first, kSamples - 1) - first;
    const double step = in.timeBase / 5000.0;
    std::vector<double> time(static_cast<std::size_t>(std::max(count, 0)));
    std::vector<double> values[4];
    for (int p = 0; p < count; ++p)
        time[std::size_t(p)] = (first + p) * step;
    for (int i = 0; i < 4; ++i) {
        if (!in.shown[i])
            continue;
        values[i].resize(std::size_t(count));
        for (int p = 0; p < count; ++p)
            values[i][std::size_t(p)] =
                ValeurEchantillon(std::uint32_t(signal[i][first + p]), in.voltsPerDivision[i], in.positions[i]);
    }
    Text(sheet, 2, 2, "t (s)");
    int columns[4] = {};
    int column = 3;
    for (int i = 0; i < 4; ++i) {
        if (!in.shown[i])
            continue;
        // With channels 1 and 3 shown, they get columns 3 and 4.
        columns[i] = column++;
        Text(sheet, 1, columns[i], in.names[i]);
        Text(sheet, 2, columns[i], in.units[i]);
    }
    Progress shown(progress);
    for (int p = 0; p < count; ++p) {
        if (!shown.At((100 * p + 100) / count))
            return false;
        Number(sheet, p + 3, 2, time[std::size_t(p)]);
        for (int i = 0; i < 4; ++i)
            if (in.shown[i])
                Number(sheet, p + 3, columns[i], values[i][std::size_t(p)]);
    }
    return true;
}

bool EcrireFeuilleRecorder(const ExcelRecorderInput& in, const std::int32_t (*signal)[50000],
                           plat::CWorkbookSheet& sheet, const ExcelProgress& progress, const ExcelStatus& status)
{
    // The limit keeps the last record's end within the 50000 samples. With no fault records the
    // sheet stays empty and the result is true.
    const int records = in.faults ? std::clamp(in.records, 0, kMaxRecords) : 1;
    const int K = in.faults ? kFaultSamples : kSamples;
    // A record's samples cover its duration: the 50000 of the recording, or the 500 of one
    // fault (the recorder's sampling interval, 4 ms for a 2 s fault).
    const double step = in.duration / K;
    std::vector<double> offsets(static_cast<std::size_t>(K));
    for (int j = 0; j < K; ++j)
        offsets[std::size_t(j)] = j * step;
    // Reused by every record: entries at invalid samples keep old content, which the test against
    // lastInvalid keeps out of the sheet.
    std::vector<double> values[4];
    for (auto& v : values)
        v.resize(std::size_t(K));
    Progress shown(progress);
    // The next free row, carried from one record to the next.
    int L = 1;
    char text[300];
    for (int M = 0; M < records; ++M) {
        shown.Reset();
        if (status) {
            if (in.faults)
                std::snprintf(text, sizeof text, "%s N°%i / %i   %s", Texte(Defauts), M + 1, records, Texte(Attendre));
            else
                std::snprintf(text, sizeof text, "%s", Texte(Attendre));
            status(text);
        }
        if (in.faults)
            std::snprintf(text, sizeof text, "%s Recorder - %s N°%i / %i", Texte(itemMenuMemTrace), Texte(Defauts),
                          M + 1, records);
        else
            std::snprintf(text, sizeof text, "%s Recorder", Texte(itemMenuMemTrace));
        Text(sheet, L, 1, text);
        Text(sheet, L + 1, 1, Texte(Date));
        int columns[4] = {};
        int column = 2;
        for (int i = 0; i < 4; ++i) {
            if (!in.shown[i])
                continue;
            columns[i] = column++;
            Text(sheet, L, columns[i], in.names[i]);
            Text(sheet, L + 1, columns[i], in.units[i]);
        }
        L += 2;
        const int begin = M * K, end = (M + 1) * K;
        int lastInvalid[4];
        int I = end - 1;
        for (int i = 0; i < 4; ++i) {
            // One before the record means that no invalid sample was found.
            lastInvalid[i] = begin - 1;
            if (!in.shown[i])
                continue;
            for (int p = begin; p < end; ++p) {
                const std::uint32_t raw = std::uint32_t(signal[i][p]);
                if (raw & kInvalidBits)
                    lastInvalid[i] = p;
                else
                    values[i][std::size_t(p - begin)] = ValeurEchantillon(raw, in.voltsPerDivision[i], in.positions[i]);
            }
            I = std::min(I, lastInvalid[i]);
        }
        // One more than the number of rows, so it cannot be zero; 500 rows end at 50000 / 501 = 99
        // %.
        const int count = end - I;
        const std::uint32_t start = in.starts ? in.starts[M] : 0;
        for (int p = I + 1; p < end; ++p) {
            if (!shown.At(100 * (p - I) / count))
                return false;
            Text(sheet, L, 1, TexteDateExcel(start, offsets[std::size_t(p - begin)]));
            for (int i = 0; i < 4; ++i)
                if (in.shown[i] && p > lastInvalid[i])
                    Number(sheet, L, columns[i], values[i][std::size_t(p - begin)]);
            ++L;
        }
        // Leaves the empty row that separates two records.
        ++L;
    }
    return true;
}

} // namespace ostrana
