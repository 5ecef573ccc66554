// The project file of a capture: the version-31100 document block with its
// zlib sample block and DSO block, the whole-file layout and the ladder of
// older versions, and the bar command ids.
#include "velmora_doc.h"

#include "archive_io.h"
#include "doc_host.h"
#include "parallel_deflate.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "project_file.h"

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora {

namespace {

using archive_io::Io;
using plat::CArchiveException;

constexpr size_t kRunBlockPadding = 3;
constexpr size_t kRunBlockHandleWords = 3; // thread handle and the two events, written as 0
// Largest sample memory a file may state, and the most deflate can expand one byte to.
constexpr uint64_t kMaxSampleBytes = uint64_t{1} << 30;
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 1024;

[[noreturn]] void Damaged(const char* what) { throw CArchiveException(CArchiveException::badValue, what); }

// Whether a loaded double that the program turns into an int32 is a number inside that type.
bool FitsInt32(double v) { return v > -2147483649.0 && v < 2147483648.0; }

// Half-depth records keep two bytes of sample memory per stated sample; a few
// samples more may be lost to the rounding of the buffer size.
constexpr uint64_t kMinBytesPerStatedSample = 2;
constexpr uint64_t kSampleCountSlack = 16;

bool ProfileFlag(const char* section, const char* key, int def)
{
    return plat::CProfile::Default()->GetInt(section, key, def) != 0;
}

// A std::atomic flag through a plain byte.
template <class A>
void AtomicByte(Io& io, A& flag)
{
    uint8_t v = flag.load() ? 1 : 0;
    io.U8(v);
    if (!io.Storing())
        flag = v != 0;
}

// Item 13: the 24-byte run-block image (only the run mode and event count come back).
void RunBlockImage(Io& io, CaptureRunBlock& run)
{
    uint8_t mode = run.m_nRunMode.load();
    io.U8(mode);
    io.Padding(kRunBlockPadding);
    io.I32(run.m_nEventCount);
    for (size_t i = 0; i < kRunBlockHandleWords; ++i) {
        uint32_t word = 0;
        io.U32(word);
    }
    uint32_t doc = 0;
    io.U32(doc);
    if (!io.Storing())
        run.m_nRunMode = mode;
}

// The DSO host's block; oldForm reads the 31001 widths of items 3, 4 and 6.
void DsoBlock(Io& io, CDsoHostState& dso, bool oldForm)
{
    plat::CArchive& ar = io.Archive();
    io.I32(dso.m_bStacking);
    io.U32(dso.m_nRecordLength);
    if (oldForm) {
        dso.m_nDuration = ar.ReadLong();
        dso.m_nTriggerIndex = ar.ReadLong();
    } else {
        uint64_t duration = static_cast<uint64_t>(dso.m_nDuration);
        uint64_t trigger = static_cast<uint64_t>(dso.m_nTriggerIndex);
        if (io.Storing()) {
            ar.WriteQword(duration);
            ar.WriteQword(trigger);
        } else {
            dso.m_nDuration = static_cast<int64_t>(ar.ReadQword());
            dso.m_nTriggerIndex = static_cast<int64_t>(ar.ReadQword());
        }
    }
    io.F64(dso.m_dSampleRatio);
    if (oldForm) {
        const double frequency = ar.ReadDouble();
        if (!FitsInt32(frequency))
            Damaged("The analyser frequency of the DSO block is out of range.");
        dso.m_nAnalyzerFrequency = static_cast<int32_t>(frequency);
    } else
        io.I32(dso.m_nAnalyzerFrequency);
    io.I32(dso.m_nHostWord);
    io.U32(dso.m_nLevelCount);
    io.I32(dso.m_bOnlyDso);

    const uint32_t n = dso.m_nRecordLength;
    const uint32_t v = dso.m_nLevelCount;
    for (CDsoChannelState& ch : dso.m_channels) {
        io.I32(ch.m_nSettingA);
        io.I32(ch.m_nMilliVoltsPerDiv);
        io.I32(ch.m_bEnabled);
        io.I32(ch.m_bShown);
        if (io.Storing())
            ar.WriteString(ch.m_strName);
        else
            ch.m_strName = ar.ReadString();
        io.U32(ch.m_crColor);
        io.I32(ch.m_nSettingB);
        io.I32(ch.m_nRowHeight);
        io.I32(ch.m_nWordC);
        io.I32(ch.m_nWordD);
        if (io.Storing()) {
            for (uint32_t i = 0; i < v; ++i)
                ar.WriteLong(i < ch.m_gridLabels.size() ? ch.m_gridLabels[i] : 0);
            for (uint32_t i = 0; i < n; ++i) {
                ar.WriteDword(i < ch.m_samplesA.size() ? ch.m_samplesA[i] : 0);
                ar.WriteDword(i < ch.m_samplesB.size() ? ch.m_samplesB[i] : 0);
            }
            continue;
        }
        // the labels and both point arrays must fit in what is left before anything is allocated
        ar.Require(uint64_t{v} * 4 + uint64_t{n} * 8);
        ch.m_gridLabels.clear();
        ch.m_gridLabels.reserve(v);
        for (uint32_t i = 0; i < v; ++i)
            ch.m_gridLabels.push_back(ar.ReadLong());
        ch.AllocSamples(n);
        for (uint32_t i = 0; i < n; ++i) {
            ch.m_samplesA[i] = ar.ReadDword();
            ch.m_samplesB[i] = ar.ReadDword();
        }
    }
}

// The shapes of the document blocks from 30000 on: the last item held, and
// whether the sample block is compressed.
struct DocBlockForm {
    int32_t version;
    int lastItem;
    bool compressed;
    bool oldDso;
};
constexpr DocBlockForm kDocBlockForms[] = {
    {30000, 28, false, false}, {30101, 29, false, false}, {30201, 30, false, false},
    {30303, 31, false, false}, {30304, 33, false, false}, {30306, 34, false, false},
    {30700, 36, false, false}, {31000, 36, true, false},  {31001, 37, true, true},
    {31100, 37, true, false},
};

const DocBlockForm& FormOf(int32_t blockVersion)
{
    for (const auto& f : kDocBlockForms)
        if (f.version == blockVersion)
            return f;
    return kDocBlockForms[std::size(kDocBlockForms) - 1];
}

// What follows the blocks of a ladder row.
enum Lists { kLegacy, kNoBuses, kWithBuses };
using ParamReader = void (CParamClass::*)(plat::CArchive&);

struct LadderRow {
    int32_t upTo;
    int32_t docBlock;
    ParamReader readParams;
    Lists lists;
};
constexpr LadderRow kLadder[] = {
    {20201, 20200, &CParamClass::Read20200, kLegacy},
    {20300, 20300, &CParamClass::Read20300, kLegacy},
    {20400, 20300, &CParamClass::Read20400, kLegacy},
    {20500, 20300, &CParamClass::Read20500, kLegacy},
    {30000, 30000, &CParamClass::Read30000, kNoBuses},
    {30001, 30000, &CParamClass::Read30001, kNoBuses},
    {30101, 30101, &CParamClass::Read30101, kWithBuses},
    {30200, 30101, &CParamClass::Read30200, kWithBuses},
    {30201, 30201, &CParamClass::Read30200, kWithBuses},
    {30303, 30303, &CParamClass::Read30200, kWithBuses},
    {30304, 30304, &CParamClass::Read30200, kWithBuses},
    {30305, 30304, &CParamClass::Read30305, kWithBuses},
    {30306, 30306, &CParamClass::Read30306, kWithBuses},
    {30500, 30304, &CParamClass::Read30500, kWithBuses},
    {30700, 30700, &CParamClass::Read30306, kWithBuses},
    {30800, 30700, &CParamClass::Read30800, kWithBuses},
    {31000, 31000, &CParamClass::Serialize31100, kWithBuses},
    {31001, 31001, &CParamClass::Serialize31100, kWithBuses},
    {31100, 31100, &CParamClass::Serialize31100, kWithBuses},
};

} // namespace

// ---------------------------------------------------------------- sample block

namespace {

// Has a block's pages made ready on another thread for as long as it lives (a large block only;
// on a system without the request nothing happens).
class Prefault {
public:
    Prefault(uint8_t* block, size_t size)
    {
        constexpr size_t kWorthIt = size_t{8} << 20;
        const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
        if (size < kWorthIt || end <= start)
            return;
        try {
            m_thread = std::thread([start, end] {
                ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
            });
        } catch (const std::system_error&) {
            // no thread to spare: inflate takes the pages as it goes
        }
    }
    ~Prefault()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    Prefault(const Prefault&) = delete;
    Prefault& operator=(const Prefault&) = delete;

private:
    std::thread m_thread;
};

}  // namespace

void CVelmoraDoc::WriteSampleBlock(plat::CArchive& ar) const
{
    const uint32_t r = m_nBufferSize;
    const uint8_t* source = m_pSampleBuffer.get();
    std::unique_ptr<uint8_t[]> padded;
    if (r > 0 && (!source || m_nAllocatedSize < r)) {
        // the stated size is what the file promises; bytes the block lacks go out as 0
        padded.reset(new (std::nothrow) uint8_t[r]());
        if (!padded)
            throw CArchiveException(CArchiveException::writeFailed, "Not enough memory to save the samples.");
        if (source)
            std::memcpy(padded.get(), source, m_nAllocatedSize);
        source = padded.get();
    }
    // one zlib stream, its blocks deflated on the worker threads
    std::vector<std::vector<uint8_t>> parts;
    uint64_t length = 0;
    if (ParallelDeflate::Compress(source, r, parts))
        for (const std::vector<uint8_t>& part : parts)
            length += part.size();
    if (parts.empty() || length > UINT32_MAX)
        throw CArchiveException(CArchiveException::writeFailed, "The samples could not be compressed.");
    ar.WriteDword(static_cast<uint32_t>(length));
    for (const std::vector<uint8_t>& part : parts)
        ar.WriteBytes(part.data(), part.size());
}

void CVelmoraDoc::ReadSampleBlock(plat::CArchive& ar)
{
    const uint32_t r = m_nBufferSize;
    const uint32_t l = ar.ReadDword();
    ar.Require(l);
    if (r > kMaxSampleBytes || uint64_t{r} > uint64_t{l} * kMaxInflateRatio + kInflateSlack)
        Damaged("The file states more sample memory than its data can hold.");
    // The stream is inflated straight into the sample block as it is read, a piece at a time:
    // the block is not zeroed first (inflate writes every byte of it) and the packed bytes are
    // never held whole.
    if (!AllocateBlock(r, false)) {
        m_nBufferSize = 0;
        Damaged("Not enough memory for the sample memory of the file.");
    }
    // Another core gives the block its pages while this one reads and inflates, so inflate
    // writes into memory that is there already instead of stopping at each new page.
    const Prefault prefault(m_pSampleBuffer.get(), r);
    constexpr uint32_t kPiece = 256u << 10;
    std::unique_ptr<uint8_t[]> piece(new (std::nothrow) uint8_t[std::min(std::max(l, 1u), kPiece)]);
    z_stream z{};
    if (!piece || inflateInit(&z) != Z_OK) {
        std::memset(m_pSampleBuffer.get(), 0, r);
        Damaged("Not enough memory to read the samples.");
    }
    z.next_out = m_pSampleBuffer.get();
    z.avail_out = r;
    uint32_t left = l;
    int rc = Z_OK;
    try {
        while (rc == Z_OK && left > 0) {
            const uint32_t n = std::min(left, kPiece);
            ar.ReadBytes(piece.get(), n);
            left -= n;
            z.next_in = piece.get();
            z.avail_in = n;
            // on a full block inflate stops with Z_BUF_ERROR (or Z_OK with input left): damaged
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_OK && z.avail_in > 0)
                rc = Z_BUF_ERROR;
        }
        if (rc == Z_OK && left == 0 && l > 0)
            rc = inflate(&z, Z_FINISH) == Z_STREAM_END ? Z_STREAM_END : Z_DATA_ERROR;
    } catch (...) {
        inflateEnd(&z);
        std::memset(m_pSampleBuffer.get(), 0, r);
        throw;
    }
    // the stream must inflate to exactly R bytes and use exactly L bytes
    const bool whole = rc == Z_STREAM_END && z.total_out == r && z.avail_in == 0 && left == 0;
    inflateEnd(&z);
    if (!whole) {
        std::memset(m_pSampleBuffer.get(), 0, r);
        Damaged("The sample memory of the file is damaged.");
    }
}

// ---------------------------------------------------------------- document block

namespace {

// Items 1..37 of the document block in the given form; items past lastItem are not held.
void DocumentBlock(Io& io, CVelmoraDoc& d, const DocBlockForm& form)
{
    CProjectFileState& p = d.m_project;
    plat::CArchive& ar = io.Archive();
    io.F64(d.m_dSamplingFrequency);
    io.U32(d.m_nSampleCount);
    io.U32(d.m_nRecordLength);
    io.I32(p.m_nSpareWord);
    io.I32(d.m_nActiveChannelCount);
    io.I32(d.m_nUnknownSize);
    uint8_t unknown = d.m_bHasUnknownSamples ? 1 : 0;
    io.U8(unknown);
    d.m_bHasUnknownSamples = unknown != 0;
    uint32_t r = d.GetBufferSize();
    io.U32(r);
    if (io.Storing()) {
        d.WriteSampleBlock(ar);
    } else {
        d.SetBufferSize(r);
        if (form.compressed)
            d.ReadSampleBlock(ar);
        else if (!d.ReadRawSampleBlock(ar))
            Damaged("Not enough memory for the sample memory of the file.");
    }
    io.F64(d.m_dSamplePeriod);
    AtomicByte(io, d.m_bSettingsChanged);
    io.I32(d.m_nDocModeWord);
    RunBlockImage(io, d.m_run);
    AtomicByte(io, d.m_bRunning);
    AtomicByte(io, d.m_bHasWaveData);
    io.I32(p.m_nIicBusId);
    io.U8(p.m_bIicBus);
    io.I32(p.m_nIicOptionA);
    io.I32(p.m_nIicOptionB);
    io.U8(p.m_bIicBus2);
    io.I32(p.m_nUartRxBusId);
    io.U8(p.m_bUartBus);
    io.I32(p.m_nUartRxOption);
    io.I32(p.m_nUartTxBusId);
    io.I32(p.m_nUartTxOption);
    io.U8(p.m_bUartBus2);
    io.I32(p.m_nSpiMosiBusId);
    io.I32(p.m_nSpiMisoBusId);
    if (form.lastItem < 29)
        return;
    io.U8(p.m_bDecodeRange);
    if (form.lastItem < 30)
        return;
    uint8_t range = d.m_bAnalyticRange ? 1 : 0;
    io.U8(range);
    d.m_bAnalyticRange = range != 0;
    if (form.lastItem < 31)
        return;
    AtomicByte(io, d.m_bTriggered);
    if (form.lastItem < 33)
        return;
    for (uint8_t& b : p.m_protocolTrigger)
        io.U8(b);
    uint8_t mark = d.m_bTriggerMark ? 1 : 0;
    io.U8(mark);
    d.m_bTriggerMark = mark != 0;
    if (form.lastItem < 34)
        return;
    for (uint8_t& b : d.m_invert)
        io.U8(b);
    if (form.lastItem < 36)
        return;
    io.U8(p.m_bBusWidthFilter);
    io.I32(p.m_nBusWidthFilterWidth);
    if (form.lastItem < 37)
        return;
    DsoBlock(io, p.m_dso, form.oldDso);
}

} // namespace

void CVelmoraDoc::SerializeData31100(plat::CArchive& ar)
{
    Io io(ar);
    DocumentBlock(io, *this, FormOf(31100));
}

// ---------------------------------------------------------------- bar keys and display

void CVelmoraDoc::StoreBarKeys()
{
    m_barShortcutIds.clear();
    const auto lock = m_bars.Lock();
    for (const auto& bar : m_bars.Items())
        m_barShortcutIds.push_back(static_cast<int32_t>(bar->m_nCommandId));
}

void CVelmoraDoc::RestoreBarKeys()
{
    const auto lock = m_bars.Lock();
    auto& bars = m_bars.Items();
    IProjectFileHost& host = GetProjectFileHost();
    for (size_t i = 0; i < m_barShortcutIds.size() && i < bars.size(); ++i) {
        const int32_t id = m_barShortcutIds[i];
        bars[i]->m_nCommandId = static_cast<uint32_t>(id);
        if (id > 0)
            host.AddBarAccelerator(static_cast<uint32_t>(id), bars[i]->GetName());
    }
}

void CVelmoraDoc::ReadDisplaySettings()
{
    plat::CProfile& profile = *plat::CProfile::Default();
    m_nRowHeight = profile.GetInt("Setting", "ItemHeight", kDefaultRowHeight);
    m_nFontSize = profile.GetInt("Setting", "FontSize", 12);
    m_bUseFontSize = ProfileFlag("Setting", "UseFontSize", 0) ? 1 : 0;
}

// ---------------------------------------------------------------- lists

namespace {

void WriteIdList(plat::CArchive& ar, const std::vector<int32_t>& ids)
{
    ar.WriteCount(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids)
        ar.WriteLong(id);
}

void ReadIdList(plat::CArchive& ar, std::vector<int32_t>& ids)
{
    const uint32_t n = ar.ReadCountOf(4);
    ids.clear();
    ids.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        ids.push_back(ar.ReadLong());
}

void ReadRows(plat::CArchive& ar, CVelmoraDoc& d)
{
    d.ClearViewItems();
    for (auto& row : ar.ReadObjectList<CViewItem>())
        d.AppendViewItem(std::move(row));
}

void ReadBars(plat::CArchive& ar, CBarList& bars)
{
    bars.DeleteAllBars();
    for (auto& bar : ar.ReadObjectList<CBarItem>())
        bars.AppendBar(std::move(bar));
}

} // namespace

namespace {

// The bus list: each bus is the decoding layer's bus item, found by its class
// name in the run-time class registry.
void WriteDocBusList(plat::CArchive& ar, const std::vector<std::unique_ptr<IDocBus>>& buses)
{
    ar.WriteCount(static_cast<uint32_t>(buses.size()));
    for (const auto& bus : buses) {
        const auto* obj = dynamic_cast<const plat::CObject*>(bus.get());
        if (!obj)
            throw CArchiveException(CArchiveException::writeFailed, "A bus of the document cannot be stored.");
        ar.WriteObject(obj);
    }
}

std::vector<std::unique_ptr<IDocBus>> ReadDocBusList(plat::CArchive& ar)
{
    std::vector<std::unique_ptr<IDocBus>> out;
    const uint32_t n = ar.ReadCountOf(2);
    for (uint32_t i = 0; i < n; ++i) {
        std::unique_ptr<plat::CObject> obj = ar.ReadObject();
        auto* bus = dynamic_cast<IDocBus*>(obj.get());
        if (!bus || std::strcmp(obj->GetRuntimeClass()->m_lpszClassName, "CBusDataItem") != 0)
            throw CArchiveException(CArchiveException::badClass, "The bus list holds an object of another class.");
        obj.release();
        out.emplace_back(bus);
    }
    return out;
}

// ---------------------------------------------------------------- the whole file

// Versions 20200..20500: the parameter block and the bars come inside the document block.
void ReadLegacyBlock(plat::CArchive& ar, CVelmoraDoc& d, const LadderRow& row, int32_t version)
{
    Io io(ar);
    CProjectFileState& p = d.m_project;
    (d.GetParam().*row.readParams)(ar);
    ReadBars(ar, d.GetBars());
    io.F64(d.m_dSamplingFrequency);
    io.U32(d.m_nSampleCount);
    io.U32(d.m_nRecordLength);
    io.I32(p.m_nSpareWord);
    io.F64(d.m_dSamplePeriod);
    io.I32(d.m_nActiveChannelCount);
    AtomicByte(io, d.m_bSettingsChanged);
    io.I32(d.m_nUnknownSize);
    uint8_t unknown = 0;
    io.U8(unknown);
    d.m_bHasUnknownSamples = unknown != 0;
    io.I32(d.m_nDocModeWord);
    RunBlockImage(io, d.m_run);
    AtomicByte(io, d.m_bRunning);
    AtomicByte(io, d.m_bHasWaveData);
    io.I32(p.m_nIicBusId);
    io.U8(p.m_bIicBus);
    io.I32(p.m_nIicOptionA);
    io.I32(p.m_nIicOptionB);
    io.U8(p.m_bIicBus2);
    io.I32(p.m_nUartRxBusId);
    io.U8(p.m_bUartBus);
    io.I32(p.m_nUartRxOption);
    if (row.docBlock == 20300) {
        io.I32(p.m_nUartTxBusId);
        io.I32(p.m_nUartTxOption);
        io.I32(p.m_nReservedRowA);
        io.I32(p.m_nReservedRowB);
    }
    io.U8(p.m_bUartBus2);
    uint32_t r = 0;
    io.U32(r);
    d.SetBufferSize(r);
    const CParamClass& params = d.GetParam();
    const bool raw = !d.IsDemoData() && params.GetCompression() && params.GetCompressionType() == 1;
    if (!(raw ? d.ReadRawSampleBlock(ar) : d.ReadOldSampleBlock(ar)))
        Damaged("Not enough memory for the sample memory of the file.");
    ReadIdList(ar, d.m_barShortcutIds);
}

// The steps after the lists of a ladder row, once the whole file was read.
void FinishLadderRow(CVelmoraDoc& d, const LadderRow& row, int32_t version)
{
    d.RestoreBarKeys();
    if (row.lists != kWithBuses)
        GetProjectFileHost().RebuildSpecialBuses(d);
    d.ReadDisplaySettings();
    // files before the analytic range get the data bars; the next version has them, maybe misplaced
    const double length = static_cast<double>(d.GetRecordLength());
    if (row.lists == kLegacy && version < 20201)
        d.GetBars().CreateDataBars(length);
    else if (row.lists == kLegacy && version == 20201)
        d.GetBars().ResetDataBars(length);
    if (row.lists == kLegacy)
        CViewItem::SetLastId(d.GetMaxViewItemId());
}

// The ids of the two companion models that show the double-mode note.
struct DoubleModeNote {
    int32_t modelId;
    int minRamIndex;
    const char* text;
};
constexpr DoubleModeNote kDoubleModeNotes[] = {
    {28681, 4, "When the  TQM-C(16064) opens the file of TQM-16064U in Double Mode!"},
    {28686, 3, "When the  TQM-C(16032) opens the file of TQM-16032U in Double Mode!"},
};

} // namespace

void CVelmoraDoc::Serialize(plat::CArchive& ar)
{
    if (ar.IsStoring()) {
        m_nFileVersion = kFileVersion;
        m_nModelId = CurrentIdentity().GetModelId();
        ar.WriteLong(m_nFileVersion);
        SerializeHeader(ar);
        SerializeData31100(ar);
        m_param.Serialize31100(ar);
        ar.WriteObjectList(m_rows);
        {
            const auto lock = m_bars.Lock();
            ar.WriteObjectList(m_bars.Items());
        }
        {
            std::lock_guard<std::recursive_mutex> lock(m_busMutex);
            WriteDocBusList(ar, m_buses);
        }
        StoreBarKeys();
        WriteIdList(ar, m_barShortcutIds);
        m_bSettingsChanged = true;
        return;
    }

    const int32_t version = ar.ReadLong();
    m_nFileVersion = version;
    if (version > kFileVersion)
        return;
    const LadderRow* row = nullptr;
    for (const auto& r : kLadder)
        if (version <= r.upTo) {
            row = &r;
            break;
        }
    if (version < kLowestProjectVersion || !row)
        throw CArchiveException(CArchiveException::badValue, "The version of the file is too low.");

    // Row references of the SPI record may name rows of the file (read before
    // it or after it); whatever the load ends with, none may outlive its row.
    struct RowReferenceCheck {
        CVelmoraDoc& doc;
        ~RowReferenceCheck() { doc.RebindRowPointers(); }
    } rowReferenceCheck{*this};
    SerializeHeader(ar);
    if (row->lists == kLegacy) {
        ReadRows(ar, *this);
        ReadLegacyBlock(ar, *this, *row, version);
    } else {
        Io io(ar);
        DocumentBlock(io, *this, FormOf(row->docBlock));
        (m_param.*row->readParams)(ar);
        ReadRows(ar, *this);
        ReadBars(ar, m_bars);
        if (row->lists == kWithBuses) {
            auto buses = ReadDocBusList(ar);
            std::lock_guard<std::recursive_mutex> lock(m_busMutex);
            m_buses = std::move(buses);
        }
        ReadIdList(ar, m_barShortcutIds);
    }
    if (ar.Remaining() != 0)
        Damaged("The file holds data after its end.");
    RebindRowPointers();
    CheckLoadedNumbers();
    FinishLadderRow(*this, *row, version);
    AfterLoad();
}

void CVelmoraDoc::CheckLoadedNumbers() const
{
    // the decodings walk the stated sample count; it must lie within what the file stores
    if (uint64_t{m_nSampleCount} > uint64_t{m_nAllocatedSize} / kMinBytesPerStatedSample + kSampleCountSlack)
        Damaged("The file states more samples than its sample memory holds.");
    // the run start and the replay decode take these as integers
    if (!FitsInt32(m_dSamplingFrequency))
        Damaged("The sampling frequency of the file is out of range.");
    if (m_bars.GetBarCount() > CBarList::kTriggerBar) {
        const double t = m_bars.GetBarPositionAt(CBarList::kTriggerBar);
        if (!(t >= 0) || !FitsInt32(t))
            Damaged("The trigger bar of the file is out of range.");
    }
}

void CVelmoraDoc::AfterLoad()
{
    const int32_t unitModel = CurrentIdentity().GetModelId();
    for (const auto& note : kDoubleModeNotes)
        if (unitModel == note.modelId && m_param.GetRamSizeIndex() >= note.minRamIndex)
            plat::MessageBox(note.text, plat::kMessageBoxCaption, plat::MB_ICONINFORMATION);
    if (m_nFileVersion > 20000) {
        CViewItem::SetLastId(GetMaxViewItemId());
        BindLoadedBuses();
        GetProjectFileHost().SendTriggerModuleSettings(*this);
        m_bReplay = true;
        m_project.m_bDecodeDone = true;
        if (m_bHasWaveData) {
            // the Single Run that decodes the loaded samples waits until the windows exist
            m_bHasWaveData = false;
            m_project.m_bReplayPending = true;
        }
    } else {
        m_bRunning = false;
    }
    m_bSettingsChanged = true;
}

bool CVelmoraDoc::BindLoadedBuses()
{
    std::lock_guard<std::recursive_mutex> lock(m_busMutex);
    IProjectFileHost& host = GetProjectFileHost();
    for (size_t i = 0; i < m_buses.size(); ++i) {
        IDocBus* bus = m_buses[i].get();
        if (!bus)
            return false;
        CViewItem* row = FindViewItemById(bus->GetId());
        if (!row)
            return false;
        bus->SetGroupRow(row);
        host.BindLoadedBus(*this, static_cast<int>(i));
    }
    return true;
}

bool CVelmoraDoc::TakePendingReplay()
{
    const bool pending = m_project.m_bReplayPending;
    m_project.m_bReplayPending = false;
    m_project.m_bLoadReplay = pending; // the Single Run the caller starts now keeps the file unchanged
    return pending;
}

} // namespace velmora
