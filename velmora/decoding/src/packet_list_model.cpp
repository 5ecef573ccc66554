// Packet list: the rows of a rebuild and their texts.
#include "packet_list_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/string_table.h"
#include "time_text.h"
#include "value_coding.h"
#include "platform/c_number.h"

namespace velmora {

namespace {

const plat::StringEntry kPacketStrings[] = {
    {IDS_PACKET_NAME, "Name", nullptr, nullptr},
    {IDS_PACKET_NUMBER, "Packet #", nullptr, nullptr},
    {IDS_PACKET_TIMESTAMP, "TimeStamp", nullptr, nullptr},
    {IDS_PACKET_LENGTH, "Length", nullptr, nullptr},
    {IDS_PACKET_DATA, "Data", nullptr, nullptr},
    {IDS_PACKET_GAP, "Signal Filter Disable Bar", nullptr, nullptr},
    {IDS_PACKET_DESCRIBE, "DESCRIBE", nullptr, nullptr},
};

// The texts of the rows, looked up once per rebuild.
enum TextSlot { kName, kNumber, kTimeStamp, kLength, kData, kGap, kDescribe, kTextSlots };
// Indexed by TextSlot, so the order must follow that enum: slot kGap (5) reads IDS_PACKET_GAP. A
// slot added in the middle needs its id at the same place here.
constexpr unsigned kTextIds[kTextSlots] = {IDS_PACKET_NAME, IDS_PACKET_NUMBER, IDS_PACKET_TIMESTAMP, IDS_PACKET_LENGTH,
                                           IDS_PACKET_DATA, IDS_PACKET_GAP, IDS_PACKET_DESCRIBE};
// One set per thread. Text() gives empty strings on a thread that has not run LoadTexts, so rows
// must be built on the thread that loaded them.
thread_local std::string t_texts[kTextSlots];

void LoadTexts()
{
    for (int i = 0; i < kTextSlots; ++i)
        t_texts[i] = plat::LoadString(kTextIds[i]);
}

const std::string& Text(TextSlot slot)
{
    return t_texts[slot];
}

std::string IntText(int64_t v)
{
    // The longest int64_t text, "-9223372036854775808", has 20 characters, so to_chars cannot run
    // out of room. It writes no terminator, hence the string from a range.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

}  // namespace

void RegisterPacketListStrings()
{
    // Every model's constructor comes through here; the flag lets the table be registered once,
    // even when two models are created on different threads.
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kPacketStrings); });
}

CPacketListModel::CPacketListModel()
{
    RegisterPacketListStrings();
}

CPacketListModel::~CPacketListModel()
{
    // m_shown and m_filter only borrow rows, so they just let go of them. Rows in m_busRows have
    // not reached a list yet and are deleted one by one.
    m_shown.RemoveAll();
    m_filter.RemoveAll();
    for (CPacketRow* r : m_busRows)
        delete r;
    // m_all deletes the rows of the last rebuild.
}

// The document is borrowed, not owned. Neither settings nor rows are read here; BuildPackets does
// both.
bool CPacketListModel::SetDocument(IPacketListSource* doc)
{
    m_doc = doc;
    return true;
}

bool CPacketListModel::LoadSettings()
{
    if (m_doc)
        m_settings = m_doc->GetPacketSettings();
    return true;
}

bool CPacketListModel::SaveSettings()
{
    if (m_doc)
        m_doc->SetPacketSettings(m_settings);
    return true;
}

void CPacketListModel::ClearPackets()
{
    // m_all is left alone, so a later ApplyPacketFilter would show its rows again.
    m_shown.RemoveAll();
    m_rowFirstLine.clear();
    m_lineTable.clear();
    m_nTotalLines = 0;
    m_nFirstVisible = 0;
    m_nFirstPacketPos = m_nLastPacketPos = -1;
}

// ---------------------------------------------------------------- rebuild

bool CPacketListModel::BuildPackets()
{
    // True also means "nothing done": without a document, or while it decodes, the former rows
    // stay in place.
    if (!m_doc || m_doc->IsDecoding())
        return true;
    // A document without a capture (a stop during the decoding gave it up) lists nothing: what
    // its buses still hold is left from the capture before.
    if (!m_doc->HasWaveData()) {
        // The borrowing lists are emptied before m_all deletes the rows, so that none is left with
        // a pointer to a deleted row.
        m_shown.RemoveAll();
        m_filter.RemoveAll();
        m_all.DeleteAll();
        m_nPacketCounter = 0;
        ClearPackets();
        return true;
    }
    double ds = m_doc->GetBarPosition(3);
    int start = static_cast<int>(ds);
    // The range may not begin inside the unknown samples: with Ds at 100 and 250 unknown samples
    // it starts at 250.
    if (m_doc->HasUnknownSamples() && start < static_cast<int>(m_doc->GetUnknownSize()))
        start = static_cast<int>(m_doc->GetUnknownSize());
    m_nRangeStart = start;
    m_nRangeEnd = static_cast<int>(m_doc->GetBarPosition(4));
    // Overwrites m_settings with the document's copy, so a change made through Settings() is lost
    // here unless SaveSettings stored it first.
    LoadSettings();
    LoadTexts();
    m_shown.RemoveAll();
    m_filter.RemoveAll();
    m_all.DeleteAll();
    m_nPacketCounter = 0;
    m_bMerge = false;
    for (int i = 0; i < m_doc->GetBusCount(); ++i) {
        // Rows of bus 0 go straight into m_shown; those of each later index are collected and
        // merged, even if the buses before it were skipped.
        if (i > 0)
            m_bMerge = true;
        IPacketBus* bus = m_doc->GetBus(i);
        if (!bus || !bus->IsValid() || !bus->IsInPacketList())
            continue;
        m_busName = bus->GetDisplayName();
        if (bus->IsProtocolBus()) {
            // The lock spans the whole pass because the module is asked about its kinds for record
            // after record.
            bus->LockModule();
            PacketizeProtocolBus(*bus);
            bus->UnlockModule();
        } else {
            PacketizePlainBus(*bus);
        }
        MergeBusRows();
    }
    // From here m_all owns the rows and m_shown borrows them. Numbers are given only now, since
    // merging a later bus can still move rows down.
    m_all.Copy(m_shown);
    RenumberPackets();
    m_nFirstVisible = 0;
    // The line data describes the former rows, so it is dropped; the lines have to be counted
    // again before they are used.
    m_rowFirstLine.clear();
    m_lineTable.clear();
    m_nTotalLines = 0;
    return true;
}

bool CPacketListModel::PacketizePlainBus(IPacketBus& bus)
{
    // The end of the range is exclusive: with Dp at 500, a record starting exactly at 500 is left
    // out. With no record found, last is -1 and the loop does not run.
    int last = bus.FindRecordAtPos(static_cast<uint32_t>(m_nRangeEnd));
    if (last >= 0 && static_cast<int64_t>(bus.GetRecordPos(last)) == m_nRangeEnd && m_nRangeEnd > 0)
        --last;
    int first = bus.FindRecordAtPos(static_cast<uint32_t>(m_nRangeStart));
    if (first < 0)
        return false;
    int number = 0;
    int64_t length = 0;
    for (int j = first; j <= last; ++j) {
        length += bus.GetRecordSpan(j);
        const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(bus.GetRecordValue(j)));
        // Records are never split, so a packet may exceed the set length: with length 10 and spans
        // 4, 4, 4 it closes at 12. A negative value closes the packet as its last record, which is
        // where AddPlainPacketRow looks for a gap. The last record closes whatever is open.
        if (length >= m_settings.packetLength || v < 0 || j == last) {
            if (v >= 0)
                ++number;
            AddPlainPacketRow(bus, first, j, number, length);
            first = j + 1;
            length = 0;
        }
    }
    return true;
}

// Fills the cells both kinds of rows share. The caller must set the title and text of m_length
// first, because its width is measured here.
void CPacketListModel::FinishFixedCells(CPacketRow& row, IPacketBus& bus, bool gap, const std::string& packetText,
                                        const std::string& timeText)
{
    // A gap row has no packet caption and shows the gap text in place of the bus name.
    if (gap) {
        row.m_packet.SetTitle("");
        row.m_packet.SetText("");
        row.m_name.SetTitle(Text(kName));
        row.m_name.SetText(Text(kGap));
    } else {
        row.m_packet.SetTitle(Text(kNumber));
        row.m_packet.SetText(packetText);  // replaced by the place in the list at the end of the rebuild
        row.m_name.SetTitle(Text(kName));
        row.m_name.SetText(bus.GetDisplayName());
    }
    row.m_timeStamp.SetTitle(Text(kTimeStamp));
    row.m_timeStamp.SetText(timeText);
    row.m_packet.m_crColor = m_settings.packetColor;
    row.m_name.m_crColor = m_settings.nameColor;
    row.m_timeStamp.m_crColor = m_settings.timeStampColor;
    row.m_length.m_crColor = m_settings.lengthColor;
    SetCellWidth(row.m_packet);
    SetCellWidth(row.m_name);
    SetCellWidth(row.m_timeStamp);
    SetCellWidth(row.m_length);
}

bool CPacketListModel::AddPlainPacketRow(IPacketBus& bus, int a, int b, int /*number*/, int64_t length)
{
    const int n = bus.GetRecordCount();
    int64_t start = bus.GetRecordPos(a);
    const int64_t next = a + 1 < n ? static_cast<int64_t>(bus.GetRecordPos(a + 1)) : m_doc->GetRecordLength();
    // Clips a record that straddles the range start, so the test below keeps its packet: a record
    // from 80 to 119 with the range at 100 counts as starting at 100. The time stamp still uses
    // the record's own position, 80.
    if (m_nRangeStart > start && m_nRangeStart < next)
        start = m_nRangeStart;
    // Applies only when the document limits the list to Ds and Dp. The last record is judged by
    // where it starts, not where it ends.
    if (m_doc->UseDsDp() && (start < m_nRangeStart || static_cast<int64_t>(bus.GetRecordPos(b)) > m_nRangeEnd))
        return false;
    ++m_nPacketCounter;
    const double stamp = TimeStampPosition(bus.GetRecordPos(a));
    auto* row = new CPacketRow;
    row->m_nStart = stamp;
    for (int i = a; i <= b; ++i) {
        const int64_t v = bus.GetRecordValue(i);
        // Negative values get no cell. A row of nothing but a gap is therefore without fields, yet
        // it is still inserted.
        if (v < 0)
            continue;
        auto* f = new CPacketField;
        f->SetTitle(Text(kData));
        f->SetText(FormatValue(m_settings.radix, v, bus.GetChannelCount()));
        f->SetPosition(static_cast<int>(bus.GetRecordPos(i)));
        f->m_crColor = m_settings.dataColor;
        f->SetFlag(0);
        f->SetKind(0xFFFF);
        SetCellWidth(*f);
        row->AddField(f);
    }
    // FormatPosition rather than FormatTimeStamp: a length must not be shifted by the trigger
    // position.
    std::string lengthText = FormatPosition(static_cast<double>(length));
    const bool gap = bus.GetRecordValue(b) < 0;
    // With the filter bar shown, the document's own gap length replaces the summed spans; these
    // stay if it finds no gap record.
    if (gap && m_doc->IsFilterBarShown()) {
        uint32_t gapLength = 0;
        if (m_doc->FindGapLength(bus.GetRecordPos(a), gapLength))
            lengthText = FormatPosition(gapLength);
    }
    row->m_length.SetTitle(Text(kLength));
    row->m_length.SetText(lengthText);
    row->m_bProtocol = 0;
    FinishFixedCells(*row, bus, gap, std::string(), FormatPosition(stamp));
    InsertRow(row);
    return true;
}

bool CPacketListModel::PacketizeProtocolBus(IPacketBus& bus)
{
    if (bus.FindRecordAtPos(static_cast<uint32_t>(m_nRangeStart)) < 0)
        return false;
    // Only ever set here; a rebuild does not clear it.
    if (bus.OverridesRadix())
        m_bModuleRadixSeen = true;
    bool in = false;
    int number = 0;
    int64_t length = 0;
    int first = 0;
    const int n = bus.GetRecordCount();
    uint16_t k = n > 0 ? bus.GetRecordKind(0) : 0;
    for (int i = 0; i < n; ++i) {
        length += bus.GetRecordSpan(i);
        // Kind 1 stands in after the last record, so a packet still open there is closed by the
        // same test as the others.
        const uint16_t next = i + 1 < n ? bus.GetRecordKind(i + 1) : 1;
        if (!in && bus.IsPacketStart(k)) {
            first = i;
            in = true;
        }
        // A packet closes on its end kind, or by looking ahead to kind 1 or a new start. With
        // kinds start, data, data, start, the third record closes row 0 to 2 and the fourth opens
        // the next. Records between packets give no row.
        if (in && (next == 1 || bus.IsPacketEnd(k) || bus.IsPacketStart(next))) {
            ++number;
            AddProtocolPacketRow(bus, first, i, number, length);
            first = i + 1;
            in = false;
            length = 0;
        }
        k = next;
    }
    return true;
}

bool CPacketListModel::AddProtocolPacketRow(IPacketBus& bus, int a, int b, int /*number*/, int64_t /*length*/)
{
    // Unlike a plain packet, one that began before the range start is not clipped but dropped
    // whole.
    if (m_doc->UseDsDp() && (static_cast<int64_t>(bus.GetRecordPos(a)) < m_nRangeStart ||
                             static_cast<int64_t>(bus.GetRecordPos(b)) > m_nRangeEnd))
        return false;
    ++m_nPacketCounter;
    const double stamp = TimeStampPosition(bus.GetRecordPos(a));
    auto* row = new CPacketRow;
    row->m_nStart = stamp;
    std::string description;
    bool described = false;
    uint16_t describedKind = 0;
    const bool describe = bus.IsDescribeShown();
    for (int i = a; i <= b; ++i) {
        const uint16_t k = bus.GetRecordKind(i);
        const int64_t v = bus.GetRecordValue(i);
        std::string text;
        // Asked before the test for shown items, so hidden or negative records can supply the
        // description too. If several do, the last one wins.
        if (describe && bus.GetItemDescription(k, text)) {
            description = text;
            describedKind = k;
            described = true;
        }
        if (!bus.IsPacketItemShown(k) || v < 0)
            continue;
        auto* f = new CPacketField;
        std::string caption;
        bus.GetPacketItemCaption(k, caption);
        f->SetTitle(caption);
        f->SetKind(k);
        f->SetFlag(bus.IsDataKind(k) > 0 ? 1 : 0);
        f->m_crColor = bus.GetPacketItemColor(k);
        f->SetPosition(static_cast<int>(bus.GetRecordPos(i)));
        uint32_t colour = 0;
        std::string name;
        int width = 0;
        // An unknown kind falls back to width 0, which gives hex without padding and an empty
        // binary text.
        if (!bus.FindPacketItem(k, colour, name, width)) {
            name.clear();
            width = 0;
        }
        // The kind's range selects the text: the item's name, the record's text, value and text
        // together, or the value alone. Kind 5600 with value 0x1A, width 8, hex radix and text
        // "ACK" reads "1A . ACK". The kinds between the ranges, such as 3999 and 5599, show the
        // value.
        if (k >= 3000 && k <= 3998) {
            f->SetText(name);
        } else if (k >= 5000 && k <= 5598) {
            f->SetText(bus.GetRecordText(i));
        } else if (k >= 5600 && k <= 5998) {
            f->SetText(FormatValue(m_settings.radix, v, width) + " . " + bus.GetRecordText(i));
        } else {
            int r = m_settings.radix;
            int moduleRadix = 0;
            // The module's radix for this kind beats the list's setting unless m_bForcedRadix is
            // on.
            if (!m_bForcedRadix && bus.GetKindRadix(k, moduleRadix))
                r = moduleRadix;
            f->SetText(FormatValue(r, v, width));
        }
        SetCellWidth(*f);
        row->AddField(f);
    }
    if (described) {
        auto* f = new CPacketField;
        f->SetTitle(Text(kDescribe));
        f->SetText(description);
        f->SetKind(describedKind);
        f->m_crColor = bus.GetPacketItemColor(0);
        f->SetFlag(0);
        // The description belongs to no single record, so its position is -1. It comes after the
        // cells of all records.
        f->SetPosition(-1);
        SetCellWidth(*f);
        row->AddField(f);
    }
    const bool gap = bus.GetRecordValue(b) < 0;
    row->m_length.SetTitle("");
    row->m_length.SetText("");
    if (!gap) {
        row->m_bProtocol = 1;
        row->m_moduleName = bus.GetModuleName();
    }
    FinishFixedCells(*row, bus, gap, std::string(), FormatPosition(stamp));
    // A protocol row without cells is not listed. It can be deleted here because no list holds it
    // yet.
    if (row->GetFieldCount() == 0) {
        delete row;
        return false;
    }
    InsertRow(row);
    return true;
}

void CPacketListModel::InsertRow(CPacketRow* row)
{
    // Passes the row on: to m_shown for the first bus, to m_busRows until MergeBusRows for the
    // others.
    if (!m_bMerge)
        m_shown.AddRow(row);
    else
        m_busRows.push_back(row);
}

// Rows of a later bus go after every row of an equal or earlier time stamp. A bus gives its
// rows in time order, so one merge pass places them all; rows out of order fall back to
// inserting each one after its search.
void CPacketListModel::MergeBusRows()
{
    if (m_busRows.empty())
        return;
    auto byStart = [](const CPacketRow* a, const CPacketRow* b) { return a->m_nStart < b->m_nStart; };
    std::vector<CPacketRow*> merged;
    merged.reserve(static_cast<size_t>(m_shown.GetCount()) + m_busRows.size());
    for (int i = 0; i < m_shown.GetCount(); ++i)
        merged.push_back(m_shown.GetRow(i));
    if (std::is_sorted(m_busRows.begin(), m_busRows.end(), byStart)) {
        // inplace_merge is stable, so on equal stamps the rows already shown stay in front: 10,
        // 20, 30 merged with 20, 25 gives 10, 20, 20, 25, 30, the bus's 20 second. It needs both
        // halves sorted.
        const auto mid = static_cast<std::ptrdiff_t>(merged.size());
        merged.insert(merged.end(), m_busRows.begin(), m_busRows.end());
        std::inplace_merge(merged.begin(), merged.begin() + mid, merged.end(), byStart);
    } else {
        // upper_bound finds the place after equal stamps, which keeps the same rule for ties.
        for (CPacketRow* r : m_busRows)
            merged.insert(std::upper_bound(merged.begin(), merged.end(), r, byStart), r);
    }
    // The rows now belong with m_shown; left here as well, they would be deleted a second time by
    // the destructor.
    m_busRows.clear();
    m_shown.RemoveAll();
    for (CPacketRow* r : merged)
        m_shown.AddRow(r);
}

void CPacketListModel::ApplyPacketFilter(const std::function<bool(const CPacketRow&)>& matches)
{
    // Each filter starts from m_all, so it does not narrow the one before. Packet numbers and line
    // table stay as they were; RenumberPackets and Relayout bring them up to date.
    m_filter.RemoveAll();
    m_shown.Copy(m_all);
    if (!matches)
        return;
    for (int i = 0; i < m_all.GetCount(); ++i)
        if (const CPacketRow* row = m_all.GetRow(i); row && matches(*row))
            m_filter.AddRow(m_all.GetRow(i));
    m_shown.Copy(m_filter);
}

void CPacketListModel::RenumberPackets()
{
    // The rows are shared with m_all, so the new numbers show there too. Cell widths are not
    // measured again.
    for (int i = 0; i < m_shown.GetCount(); ++i)
        m_shown.GetRow(i)->m_packet.SetText(IntText(i + 1));
}

// ---------------------------------------------------------------- texts

std::string CPacketListModel::FormatValue(int radix, int64_t value, int width) const
{
    char buf[80];
    // Unsigned, so that the hex loop's shift brings in zeros and ends for negative values as well:
    // -1 gives sixteen F's.
    const uint64_t u = static_cast<uint64_t>(value);
    switch (radix) {
    case 1: {
        // One digit per four bits, rounded up: width 10 gives 3 digits, so 0x1F reads "01F". This
        // is a minimum; longer values are not cut. The cap of 64 keeps the padding inside buf.
        const int digits = std::min(64, width / 4 + (width % 4 ? 1 : 0));
        static constexpr char kHex[] = "0123456789ABCDEF";
        char* end = buf + sizeof buf;
        char* p = end;
        uint64_t rest = u;
        do {
            *--p = kHex[rest & 0xF];
            rest >>= 4;
        } while (rest);
        while (end - p < digits)
            *--p = '0';
        return std::string(p, end);
    }
    case 2:
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
        return buf;
    case 3: {
        std::string s;
        // Highest bit first, exactly width digits: 5 at width 4 gives "0101", and bits above the
        // width are dropped. The test b < 64 avoids a shift past the value's size, which is
        // undefined.
        for (int b = width - 1; b >= 0; --b)
            s += b < 64 && ((u >> b) & 1u) ? '1' : '0';
        return s;
    }
    case 4:
        if (value >= 33 && value <= 127)
            return std::string(1, static_cast<char>(value));
        return " ";
    case 5:
        // This code and the next two pass on only the low 32 bits of the value.
        return CValueCoding::ValueToSignMagnitudeText(static_cast<int32_t>(static_cast<uint32_t>(u)), width);
    case 6:
        return CValueCoding::ValueToGrayText(static_cast<int32_t>(static_cast<uint32_t>(u)), width);
    case 7:
        return CValueCoding::ValueToComplementText(static_cast<int32_t>(static_cast<uint32_t>(u)), width);
    default:
        return {};
    }
}

std::string CPacketListModel::FormatPosition(double x) const
{
    if (m_nPositionMode == 2) {
        // Whole numbers (every sample count) print as integers; "%0.0f" gives the same digits.
        if (x == std::trunc(x) && std::fabs(x) < 9e15 && !(x == 0 && std::signbit(x)))
            return IntText(static_cast<int64_t>(x));
        // Reached by fractions, huge values, NaN and negative zero, which prints as "-0". The
        // largest double has 309 digits before the point, so 400 bytes hold it.
        char buf[400];
        plat::SnprintfC(buf, sizeof buf, "%0.0f", x);
        return buf;
    }
    if (m_nPositionMode == 1 || m_nPositionMode == 3) {
        std::string text;
        // Position times sample period gives the time; without a document the time is 0.
        CTimeText::TimeToText(x * (m_doc ? m_doc->GetSamplePeriod() : 0.0), text);
        return text;
    }
    return {};
}

double CPacketListModel::TimeStampPosition(double x) const
{
    if (!m_doc)
        return x;
    // Moves a position so that it counts from the trigger. All rows of a rebuild go through it, so
    // stamps of different buses can be compared when merging.
    const double t = m_doc->GetBarPosition(0);
    const int64_t l = m_doc->GetRecordLength();
    if (m_doc->IsRunTriggerPageMode()) {
        const int64_t p = m_doc->GetRunTriggerPage();
        // Page p adds the p - 1 record lengths before it: length 1000, page 3 and trigger at 200
        // shift x by 1800.
        if (p > 1)
            return x + std::trunc(static_cast<double>(l * p - l) - t);
        return x - t;
    }
    // Multiplied in 64 bits, as length times percentage can exceed 32. Length 1000 at 30 percent
    // gives 700; with no delay the result is x - 299, so sample 299 reads 0. A delay of 500 makes
    // d 1200 and the result x + 200.
    const uint64_t pre = static_cast<uint64_t>(l) * static_cast<uint64_t>(100 - m_doc->GetTriggerPercent()) / 100u;
    const int64_t d = static_cast<int64_t>(m_doc->GetRunTriggerDelay()) + static_cast<int64_t>(pre);
    if (d < l)
        return x - static_cast<double>(l - d - 1);
    return x + static_cast<double>(d - l);
}

std::string CPacketListModel::FormatTimeStamp(double x) const
{
    return FormatPosition(TimeStampPosition(x));
}

int CPacketListModel::CellWidth(const CPacketField& f) const
{
    // The cell must hold its title and its text, so the longer one counts. At the default
    // character width of 5, 4 characters give 48 and 10 give 67.
    const int n = static_cast<int>(std::max(std::string_view(f.GetTitle()).size(), std::string_view(f.GetText()).size()));
    return n < 7 ? 12 * n : static_cast<int>(n * m_nAvgCharWidth * 1.15 + 10);
}

int CPacketListModel::DataCellWidth(const CPacketField& f) const
{
    // Measures the text alone, leaving the title to CaptionWidth; 10 characters give 60 at the
    // default character width.
    const int n = static_cast<int>(std::string_view(f.GetText()).size());
    return n < 7 ? 12 * n : n * m_nAvgCharWidth + 10;
}

int CPacketListModel::CaptionWidth(const CPacketField& f) const
{
    const int n = static_cast<int>(std::string_view(f.GetTitle()).size());
    return n < 7 ? 12 * n : n * m_nAvgCharWidth + 10;
}

void CPacketListModel::SetCellWidth(CPacketField& f) const
{
    // The width is a stored result: call this again after changing the cell's title or text, or
    // m_nAvgCharWidth.
    f.m_nWidth = CellWidth(f);
}

void CPacketListModel::SetDataCellWidth(CPacketField& f) const
{
    f.m_nWidth = DataCellWidth(f);
}

}  // namespace velmora
