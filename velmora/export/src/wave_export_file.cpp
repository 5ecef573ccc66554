/*
 * Writes a range of a document's samples as text, in plain or comma-separated form, with an
 * optional header of setup lines before the data. WriteWaveData gathers the request into a
 * PartContext, which selects the rows and fixes how positions are shown, then writes the head of
 * the data section and passes the context to a list writer or a table writer. For the change-only
 * models it first works out run lengths, and both writers use them to jump from one change to the
 * next. Levels and bus records are read through cursors that move only forward, so positions must
 * be visited in rising order. Text gathers in the caller's string and, when a part file is given,
 * moves on to that file in large pieces.
 */
#include <cerrno>
#include "wave_export.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "device_identity.h"
#include "display_index.h"
#include "doc_host.h"
#include "doc_bus.h"
#include "export_text.h"
#include "packet_export_file.h"
#include "packet_export_thread.h"
#include "param_class.h"
#include "platform/string_table.h"
#include "time_text.h"
#include "value_coding.h"
#include "velmora_doc.h"
#include "view_item.h"
#include "platform/c_number.h"

namespace velmora {

namespace {

// The legends escape both the backslash and the quote, so the stored text has a real backslash in
// front of each quote mark. Several entries end with their own line feed and others do not;
// WriteWaveHeader adds line ends to match, so changing an ending here changes the line structure
// of the header.
const plat::StringEntry kWaveStrings[] = {
    {IDS_WAVE_FILE_NAME, "//Filename:", nullptr, nullptr},
    {IDS_WAVE_CREATED, "// File created on:", nullptr, nullptr},
    {IDS_WAVE_SETUP, "// Logic Analyzer setup information ", nullptr, nullptr},
    {IDS_WAVE_RAM, "// RAM size", nullptr, nullptr},
    {IDS_WAVE_BUS_COUNT, "// The number of Bus", nullptr, nullptr},
    {IDS_WAVE_CHANNEL_COUNT, "// The number of channel", nullptr, nullptr},
    {IDS_WAVE_TRIGGER_LEVEL, "//                    Trigger level: \t", nullptr, nullptr},
    {IDS_WAVE_TRIGGER_COUNT, "//                    Trigger count", nullptr, nullptr},
    {IDS_WAVE_TRIGGER_PAGE, "//                    Trigger page", nullptr, nullptr},
    {IDS_WAVE_FILTER_NONE, "// Signal Filter setup : No setting\n", nullptr, nullptr},
    {IDS_WAVE_DELAY_TIME, "//               Delay time: ", nullptr, nullptr},
    {IDS_WAVE_TRIGGER_LEGEND,
     "// Signal Trigger setup : \\\"D\\\" stands for don't care, \\\"H\\\" presents high pattern and \\\"L\\\" "
     "means low pattern.\n",
     nullptr, nullptr},
    {IDS_WAVE_KEEP, "Keeping the settings is essential to reproduce channels and Buses. ", nullptr, nullptr},
    {IDS_WAVE_CHANNEL_NAME, "// Channel name:", nullptr, nullptr},
    {IDS_WAVE_SIGNAL_FILTER, "// Signal Filter:", nullptr, nullptr},
    {IDS_WAVE_TRIGGER, "// Trigger:", nullptr, nullptr},
    {IDS_WAVE_COMPRESSION, "// Use Data Compression.", nullptr, nullptr},
    {IDS_WAVE_COMPRESSION_RATE, "Compression rate:", nullptr, nullptr},
    {IDS_WAVE_NO_COMPRESSION, "// None Use Data Compression.", nullptr, nullptr},
    {IDS_WAVE_TRIGGER_POSITION, "// Trigger Properties: Trigger position", nullptr, nullptr},
    {IDS_WAVE_TRIGGER_DELAY, "//           Trigger delay ", nullptr, nullptr},
    {IDS_WAVE_FILTER_LENGTHENS, "// Signal Filter setup : Filter Condition lengthens or shortens: no \n", nullptr,
     nullptr},
    {IDS_WAVE_TOTAL, "// The display of message: Total: ", nullptr, nullptr},
    {IDS_WAVE_LEVEL_LEGEND,
     "// \\\"H\\\" stands for the signal of high pattern, \\\"L\\\" presents the signal of low pattern and "
     "\\\"X\\\" means don't care.\n",
     nullptr, nullptr},
    {IDS_WAVE_EDGE_LEGEND,
     "//                       \\\"R\\\" means Rising Edge, \\\"F\\\" presents Falling Edge, \\\"E\\\" stands for "
     "Either.\n",
     nullptr, nullptr},
    {IDS_WAVE_BUS_LEGEND,
     "// The display and trigger setup of Bus: According the character of the original file to present.\n", nullptr,
     nullptr},
    {IDS_WAVE_SCALE, "Scale:", nullptr, nullptr},
    {IDS_WAVE_DISABLE, "Disable", nullptr, nullptr},
};

// Stands for "no later change". It is greater than any position below the end of a range, so a
// cursor holding it returns from Seek at once and never touches its list again.
constexpr uint32_t kNoChange = UINT32_MAX;

std::string S(unsigned id)
{
    return plat::LoadString(id);
}

// The buffer holds 127 characters and the terminator, so this suits numbers and short units. Row
// names and legends have no fixed length and are appended as strings instead.
template <class... A>
std::string F(const char* format, A... args)
{
    char buf[128];
    plat::SnprintfC(buf, sizeof buf, format, args...);
    return buf;
}

std::string TimeText(double seconds)
{
    std::string t;
    CTimeText::TimeToText(seconds, t);
    return t;
}

void AppendInt(std::string& out, long long v)
{
    // The longest value of 64 bits takes 20 characters with its sign, so the conversion cannot run
    // out of room. to_chars writes no terminator, which is why the end pointer decides how much is
    // appended.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Blanks after the text written since `from` until it is `width` long.
void PadFrom(std::string& out, size_t from, size_t width)
{
    // Text that already fills the width gets no blank and is not cut, so a long name pushes the
    // rest of its line to the right. The test also keeps the unsigned subtraction from wrapping.
    const size_t n = out.size() - from;
    if (n < width)
        out.append(width - n, ' ');
}

void Padded(std::string& out, const std::string& text, size_t width)
{
    const size_t from = out.size();
    out += text;
    PadFrom(out, from, width);
}

// ---- value texts wider than 32 bits ----

int Bit64(uint64_t v, int k)
{
    // Shifting a 64-bit value by 64 or more is undefined, so the bit number stops at 63. For
    // widths beyond 64 the extra leading digits therefore repeat the top bit.
    return static_cast<int>((v >> (k > 63 ? 63 : k)) & 1u);
}

// The first digit is the top bit itself and every later digit is its bit XOR the next higher one.
// For v = 6 (110) and n = 3 the digits are 1, 1^1 = 0 and 0^1 = 1, giving "101".
std::string Gray64(uint64_t v, int n)
{
    std::string t;
    for (int i = 0; i < n; ++i) {
        const int k = n - 1 - i;
        t.push_back((i == 0 ? Bit64(v, k) : (Bit64(v, k) ^ Bit64(v, k + 1))) ? '1' : '0');
    }
    return t;
}

// Writes n digits, highest bit first, with leading zeros kept: v = 5 and n = 4 gives "0101".
std::string Bits64(uint64_t v, int n)
{
    std::string t;
    for (int k = n - 1; k >= 0; --k)
        t.push_back(Bit64(v, k) ? '1' : '0');
    return t;
}

// Bit w-1 is the sign and the bits below it are the magnitude. With n = 40, a value of 2^39 + 5
// gives "-5" and a value of 5 gives "+5". A magnitude of zero is "0" without a sign, even if the
// sign bit is set. n must be at least 1, because the shift uses w - 1.
std::string SignMagnitude64(uint64_t v, int n)
{
    const int w = std::min(n, 64);
    const uint64_t mask = w >= 64 ? (UINT64_MAX >> 1) : ((uint64_t{1} << (w - 1)) - 1);
    const uint64_t magnitude = v & mask;
    if (magnitude == 0)
        return "0";
    return F("%c%" PRIu64, ((v >> (w - 1)) & 1u) ? '-' : '+', magnitude);
}

// ---- cursors over the document's lists ----

// The level of one channel at rising positions: the span that holds the position, as the
// document's halving search finds it, by walking the transition list once.
class LevelCursor {
public:
    // upper_bound finds the first span that starts after p, so the one before it holds p. With
    // starts {0, 10, 25} and p = 12 it finds index 2, and span 1 is odd and thus low. A position
    // before the first start is put in span 0. The list is borrowed and must stay unchanged while
    // the cursor is in use.
    LevelCursor(const std::vector<uint32_t>* list, uint32_t p) : m_list(list)
    {
        if (m_list && m_list->size() > 1) {
            const auto it = std::upper_bound(m_list->begin(), m_list->end(), p);
            m_idx = it == m_list->begin() ? 0 : static_cast<size_t>(it - m_list->begin()) - 1;
        }
        m_next = NextOf(m_idx);
        m_level = LevelOf(m_idx);
    }
    // p must not be lower than in an earlier call, since the cursor cannot go back. The early
    // return is also what protects a null list: its next change is kNoChange, so the list is not
    // dereferenced below. The loop may pass several spans in one call, which lets callers jump
    // over whole runs.
    void Seek(uint32_t p)
    {
        if (p < m_next)
            return;
        const size_t n = m_list->size();
        while (m_idx + 1 < n && (*m_list)[m_idx + 1] <= p)
            ++m_idx;
        m_next = NextOf(m_idx);
        m_level = LevelOf(m_idx);
    }
    int Level() const { return m_level; }
    // The next position at which the level may change.
    uint32_t Next() const { return m_next; }

private:
    uint32_t NextOf(size_t i) const { return m_list && i + 1 < m_list->size() ? (*m_list)[i + 1] : kNoChange; }
    // An empty list reads low; otherwise even spans are high.
    int LevelOf(size_t i) const { return !m_list || m_list->empty() ? 0 : ((i & 1) ? 0 : 1); }
    const std::vector<uint32_t>* m_list = nullptr;
    size_t m_idx = 0;
    uint32_t m_next = kNoChange;
    int m_level = 0;
};

// The record of a bus that holds rising positions.
class RecordCursor {
public:
    // An index of -1 means no record holds the position yet; NextOf then looks at record 0, so the
    // cursor enters it when its start is reached. A null bus has a count of 0, so the next change
    // is kNoChange and Seek does not reach the bus.
    RecordCursor(const IDocBus* bus, uint32_t p) : m_bus(bus), m_count(bus ? bus->GetRecordCount() : 0)
    {
        m_idx = bus ? bus->FindRecordAtPos(p) : -1;
        m_next = NextOf(m_idx);
    }
    // True when the record changed.
    bool Seek(uint32_t p)
    {
        if (p < m_next)
            return false;
        const int before = m_idx;
        while (m_idx + 1 < m_count && m_bus->GetRecordPos(m_idx + 1) <= p)
            ++m_idx;
        m_next = NextOf(m_idx);
        return m_idx != before;
    }
    int Index() const { return m_idx; }
    uint32_t Next() const { return m_next; }

private:
    uint32_t NextOf(int i) const { return i + 1 < m_count ? m_bus->GetRecordPos(i + 1) : kNoChange; }
    const IDocBus* m_bus;
    int m_count;
    int m_idx;
    uint32_t m_next = kNoChange;
};

// ---- rows of a part ----

struct ExportRow {
    const CViewItem* row = nullptr;
    bool bus = false;
    const IDocBus* item = nullptr;  // bus rows, by the row's id; null stops the writer there
    bool protocol = false;
    int width = 0;                  // plain bus: its member channels
    int channel = -1;               // channel rows: the transition list
};

// The rows are what gets written, while the two sets are what the change-only models compare. They
// differ on purpose of the data style: member channels of a bus can be compared although their own
// rows are left out. The bus pointers belong to the document.
struct PartRows {
    std::vector<ExportRow> rows;
    bool stopped = false;  // the row walk ended at a bus row without a bus item
    std::vector<const IDocBus*> busSet;  // change-only comparison sets
    std::vector<int> channelSet;
};

// A bus row is looked up by its own id, a channel row by the id of the bus it belongs to. The
// first matching entry decides. An id that is not listed, or one beyond the end of a shorter
// selection vector, counts as not selected.
bool IsBusSelected(const CViewItem& row, const CExportRequest& part)
{
    const int key = row.IsBus() ? row.GetId() : row.GetBusId();
    for (size_t i = 0; i < part.busIds.size(); ++i)
        if (part.busIds[i] == key)
            return i < part.busSelected.size() && part.busSelected[i] != 0;
    return false;
}

// The bus checks (the trigger module's input and the channel limit of the mode), read from the
// bus's member rows so that the export changes nothing in the document.
bool BusChannelsUsable(const CVelmoraDoc& doc, int32_t busId)
{
    // The limit is the highest allowed channel number within a group of 32. With compression type
    // 1, channel 56 gives 56 % 32 = 24, which is above 23, so the bus is refused; channel 40 gives
    // 8 and passes. The remainder is at most 31, so a limit of 32 refuses nothing. One failing
    // member is enough to refuse the whole bus.
    const CParamClass& p = doc.GetParam();
    int limit = 32;
    if (p.GetCompression())
        limit = p.GetCompressionType() == 1 ? 23 : (p.GetCompressionType() == 2 ? 15 : 32);
    const bool module = p.IsTriggerModuleActive();
    const int in = module ? doc.GetTriggerModuleInChannel() : -1;
    for (int i = 0; i < doc.GetViewItemCount(); ++i) {
        const CViewItem* r = doc.GetViewItem(i);
        if (!r || r->IsBus() || r->GetBusId() != busId)
            continue;
        if (module && r->GetDataChannel() == in)
            return false;
        if (r->GetDataChannel() % 32 > limit)
            return false;
    }
    return true;
}

// Walks the document's rows in order and applies the filters in steps: channel range, usable and
// selected buses, then the data style. The comparison sets are filled before the style filter, so
// moving that filter up would let changes of unwritten channels go unnoticed in the run lengths.
PartRows SelectRows(const CExportRequest& part)
{
    PartRows out;
    const CVelmoraDoc& doc = *part.document;
    const CParamClass& p = doc.GetParam();
    const bool module = p.IsTriggerModuleActive();
    const int moduleIn = module ? doc.GetTriggerModuleInChannel() : -1;
    for (int i = 0; i < doc.GetViewItemCount(); ++i) {
        const CViewItem* r = doc.GetViewItem(i);
        if (!r || r->GetChannel() >= doc.GetChannelCount())
            continue;
        ExportRow e;
        e.row = r;
        e.bus = r->IsBus();
        if (e.bus) {
            e.item = doc.GetBusById(r->GetId());
            if (e.item && !BusChannelsUsable(doc, r->GetId()))
                continue;
            if (!IsBusSelected(*r, part))
                continue;
            e.protocol = e.item && e.item->IsProtocolBus();
            e.width = doc.GetChildChannelCount(r);
        } else {
            if (module && r->GetDataChannel() == moduleIn)
                continue;
            // A channel that belongs to no bus has bus id -1 and is not subject to the bus
            // selection; a member channel follows the choice made for its bus.
            if (r->GetBusId() != -1 && !IsBusSelected(*r, part))
                continue;
            e.channel = r->GetDataChannel();
        }
        // Comparison sets of the change-only models.
        const IDocBus* memberBus = !e.bus && r->GetBusId() != -1 ? doc.GetBusById(r->GetBusId()) : nullptr;
        const bool memberOfProtocol = memberBus && memberBus->IsProtocolBus();
        if (e.bus && e.protocol)
            out.busSet.push_back(e.item);
        // Style 0 compares every channel that gets this far, style 1 those inside a bus, and
        // higher styles those inside a protocol bus. A plain bus is not put in busSet; its member
        // channels stand for it here.
        if (!e.bus && r->GetChannel() != -1) {
            if (part.dataStyle == 0 || (part.dataStyle == 1 && r->GetBusId() != -1) ||
                (part.dataStyle >= 2 && memberOfProtocol))
                out.channelSet.push_back(e.channel);
        }
        // The data style.
        if (part.dataStyle == 1 && !e.bus)
            continue;
        if (part.dataStyle == 2 && !(e.bus ? e.protocol : memberOfProtocol))
            continue;
        if (part.dataStyle == 3) {
            if (!e.bus)
                continue;
            // Without a bus item nothing can tell whether the row is a protocol bus, so the walk
            // ends. Rows gathered so far stay in the result, and the table writer sees the stopped
            // flag and ends after its heading.
            if (!e.item) {
                out.stopped = true;
                break;
            }
            if (!e.protocol)
                continue;
        }
        if (!e.bus && r->GetChannel() == -1)
            continue;
        out.rows.push_back(e);
    }
    return out;
}

// ---- cells ----

struct PartContext {
    // The request and the document are held by reference and must outlive the context. The row
    // selection is done once, in the constructor, so the run builder and the writers work from the
    // same rows.
    const CExportRequest& part;
    CVelmoraDoc& doc;
    DisplayIndexBasis basis;
    double period = 0;
    bool index = true;
    uint32_t unknown = 0;  // end of the invalid lead-in
    PartRows rows;

    explicit PartContext(const CExportRequest& r)
        : part(r), doc(*r.document), basis(DisplayIndexBasisOf(*r.document)),
          period(r.document->ComputeSamplePeriod()), index(r.displayMode == 2),
          unknown(r.document->HasUnknowSamples() && r.document->GetUnknowSize() > 0
                      ? static_cast<uint32_t>(r.document->GetUnknowSize())
                      : 0),
          rows(SelectRows(r))
    {
        // The shown index is the position plus a whole number, unless trigger pages count from a
        // bar T between two samples.
        linear = !basis.pageMode || std::floor(basis.triggerBar) == basis.triggerBar;
        // In the linear case one conversion of position 0 serves for all others: if position 0
        // shows as -500, position 600 shows as 100. Otherwise Display converts each position
        // separately and does not use the offset.
        offset = ToDisplayIndex(0, basis);
    }
    // The lead-in covers positions 0 up to, but not including, the unknown count. With a count of
    // 0 no unsigned position can be below it, so the test is false throughout.
    bool InLeadIn(uint32_t p) const { return p < unknown; }
    const std::vector<uint32_t>* List(int channel) const
    {
        return const_cast<CVelmoraDoc&>(doc).GetTransitionList(channel);
    }
    int Display(uint32_t p) const
    {
        return linear ? static_cast<int>(p) + offset : ToDisplayIndex(static_cast<int>(p), basis);
    }
    bool linear = false;
    int offset = 0;
    std::string Time(long long x) const { return TimeText(period * static_cast<double>(x)); }
};

// The texts of a bus row's record: K (protocol buses, "=" removed for a kind without value) and V.
struct BusTexts {
    std::string kind;
    std::string value;
};

// A protocol record is formatted with the width of its own kind, a plain bus with its number of
// member channels. A kind of width 0 returns before the value is made, leaving the value empty, so
// the callers can append both parts without testing them.
BusTexts MakeBusTexts(const CExportRequest& part, int plainWidth, const IDocBus& bus, uint32_t pos)
{
    BusTexts t;
    const uint64_t v = bus.GetValueAtPos(pos);
    if (bus.IsProtocolBus()) {
        const int w = GetRecordKindWidth(&bus, pos);
        t.kind = FormatBusRecord(&bus, pos);
        if (w == 0) {
            t.kind.erase(std::remove(t.kind.begin(), t.kind.end(), '='), t.kind.end());
            return t;
        }
        t.value = WaveValueText(part.radix, v, w);
    } else {
        t.value = WaveValueText(part.radix, v, plainWidth);
    }
    return t;
}

// The texts of one bus row at rising positions, made again only when the record changes.
class BusCells {
public:
    // The row and the request are kept by reference, so both must outlive this object. It may be
    // built for a channel row, whose null item the cursor accepts, but At must be called for rows
    // with an item only, as it dereferences the item.
    BusCells(const CExportRequest& part, const ExportRow& row, uint32_t p)
        : m_part(part), m_row(row), m_cursor(row.item, p)
    {
    }
    const BusTexts& At(uint32_t p)
    {
        m_cursor.Seek(p);
        if (!m_valid || m_cursor.Index() != m_index) {
            m_texts = MakeBusTexts(m_part, m_row.width, *m_row.item, p);
            m_index = m_cursor.Index();
            m_valid = true;
        }
        return m_texts;
    }

private:
    const CExportRequest& m_part;
    const ExportRow& m_row;
    RecordCursor m_cursor;
    BusTexts m_texts;
    // The cursor's index can be -1, so the starting value is one it does not take. Reuse of the
    // texts rests on the value and kind staying the same within one record.
    int m_index = INT_MIN;
    bool m_valid = false;
};

// ---- the change-only runs ----

std::vector<int> Runs(const PartContext& c)
{
    // The result has one entry for each position, but only the entries where a run begins carry
    // its length; the others keep 1. For positions 0 to 9 with a single change at 4, entry 0 is 4
    // and entry 4 is 6. Readers must therefore start at the first entry and advance by the length
    // they read.
    const CExportRequest& part = c.part;
    const uint32_t start = static_cast<uint32_t>(std::max(part.start, 0));
    // The end is raised to the start when it lies before it, so the unsigned difference cannot
    // wrap. A start of 10 with an end of 4 gives an empty vector. The writers clamp in the same
    // way, and must, because they index this vector by position minus start.
    const uint32_t end = static_cast<uint32_t>(std::max({part.end, part.start, 0}));
    std::vector<int> runs(end - start, 1);
    // Model 1 compares channel levels. Model 2 adds the protocol buses, and with data style 3 it
    // compares those buses alone. If nothing is left to compare, all that follows the lead-in
    // becomes one run.
    const bool useChannels = part.dataModel == 1 || (part.dataModel == 2 && part.dataStyle != 3);
    const bool useBuses = part.dataModel == 2;
    std::vector<LevelCursor> levels;
    if (useChannels)
        for (int ch : c.rows.channelSet)
            levels.emplace_back(c.List(ch), start);
    struct BusState {
        const IDocBus* bus;
        RecordCursor cursor;
        int runIndex;
        std::string runText;
        uint64_t runValue;
    };
    std::vector<BusState> buses;
    if (useBuses)
        for (const IDocBus* b : c.rows.busSet)
            buses.push_back({b, RecordCursor(b, start), INT_MIN, {}, 0});
    std::vector<int> level0(levels.size());
    uint32_t p = start;
    while (p < end) {
        uint32_t run = 1;
        // The lead-in is one run whatever the levels do, cut at the end of the range: with 100
        // unknown samples, a start of 0 and an end of 60 the run is 60. No run crosses from the
        // lead-in into valid samples.
        if (c.InLeadIn(p)) {
            run = std::min(c.unknown, end) - p;
        } else {
            for (size_t i = 0; i < levels.size(); ++i) {
                levels[i].Seek(p);
                level0[i] = levels[i].Level();
            }
            // The text and value at the start of the run are the reference for the whole run. They
            // are made again only when the cursor has moved to another record since they were last
            // taken.
            for (BusState& b : buses) {
                b.cursor.Seek(p);
                if (b.cursor.Index() != b.runIndex) {
                    b.runIndex = b.cursor.Index();
                    b.runText = FormatBusRecord(b.bus, p);
                    b.runValue = b.bus->GetValueAtPos(p);
                }
            }
            // Between two changes of any list nothing differs: test only where one changes.
            uint32_t k = p + 1;
            // Each pass jumps to the nearest change of any cursor and compares there with the
            // start of the run. If nothing differs, the run goes on past that point; if something
            // does, k stays on the first position of the next run. When no change is left before
            // the end, the run takes the rest of the range.
            for (;;) {
                uint32_t next = kNoChange;
                for (const LevelCursor& l : levels)
                    next = std::min(next, l.Next());
                for (const BusState& b : buses)
                    next = std::min(next, b.cursor.Next());
                if (next < k)
                    next = k;
                if (next >= end) {
                    k = end;
                    break;
                }
                k = next;
                bool same = true;
                for (size_t i = 0; i < levels.size() && same; ++i) {
                    levels[i].Seek(k);
                    same = levels[i].Level() == level0[i];
                }
                for (size_t i = 0; i < levels.size(); ++i)
                    levels[i].Seek(k);
                for (BusState& b : buses) {
                    b.cursor.Seek(k);
                    // A new record does not end the run by itself. Two neighbouring records with
                    // equal value and equal text stay in one run, so the texts are compared once
                    // the index differs, and the cheaper value test comes first.
                    if (same && b.cursor.Index() != b.runIndex)
                        same = b.bus->GetValueAtPos(k) == b.runValue && FormatBusRecord(b.bus, k) == b.runText;
                }
                if (!same)
                    break;
                ++k;
                if (k >= end) {
                    k = end;
                    break;
                }
            }
            run = k - p;
        }
        runs[p - start] = static_cast<int>(run);
        p += run;
    }
    return runs;
}

// ---- the head of the data section ----

void WriteDataHead(const PartContext& c, std::string& out)
{
    const CExportRequest& part = c.part;
    CVelmoraDoc& doc = c.doc;
    RegisterPacketExportStrings();
    // The comma line has one comma more than the document has rows, counting rows that are not
    // exported too: three rows give four commas.
    if (part.hasWaveData && part.fileType == 2) {
        out.append(static_cast<size_t>(doc.GetViewItemCount() + 1), ',');
        out += '\n';
    }
    out += S(IDS_EXPORT_SIEVE) + "\n";
    out.append(96, '-');
    out += '\n';
    std::string a, t, b;
    if (c.index) {
        t = "T Bar position: 0 \t";
        // A bar position before sample 0 survives the unsigned parameter, because Display casts it
        // back: -5 becomes 4294967291 and then -5 again.
        a = F("A Bar position: %d \t", c.Display(static_cast<uint32_t>(static_cast<int>(doc.GetBarPos(1)))));
        b = F("B Bar position: %d\n", c.Display(static_cast<uint32_t>(static_cast<int>(doc.GetBarPos(2)))));
    } else {
        auto barTime = [&](int bar) {
            // The format has a precision of zero, so it rounds to a whole number where a cast
            // would cut: 12.7 is read back as 13. atoi stops at the trailing blank.
            const int pos = std::atoi(F("%0.f ", doc.GetBarPos(bar)).c_str());
            return c.Time(ToDisplayIndex(pos, c.basis));
        };
        t = "T Bar position: 0ns \t";
        a = "A Bar position: " + barTime(1) + " \t";
        b = "B Bar position: " + barTime(2);
    }
    // Indexed by the same radix numbers as the cases of WaveValueText, so an order changed in one
    // must be changed in the other. A radix outside 0 to 6 writes no format line.
    static const unsigned kFormatLines[7] = {IDS_EXPORT_STYLE_BIN,   IDS_EXPORT_STYLE_DEC,    IDS_EXPORT_STYLE_HEX,
                                             IDS_EXPORT_STYLE_ASCII, IDS_EXPORT_STYLE_SIGNED, IDS_EXPORT_STYLE_GRAY,
                                             IDS_EXPORT_STYLE_COMPLEMENT};
    if (part.radix >= 0 && part.radix < 7)
        out += S(kFormatLines[part.radix]);
    // A comes before T in the output. In index form the B text already ends its line, so this line
    // feed leaves a blank line; in time form it just ends the line.
    out += a + t + b + "\n";
}

// ---- horizontal lists ----

void WriteLists(const PartContext& c, const std::vector<int>* runs, std::string& out, CExportPartFile* file)
{
    // Writes the rows one after another, each as a heading followed by its values over the whole
    // range, 32 to a line. With run lengths one value stands for a whole run, so the 32 counts
    // runs and not samples.
    const CExportRequest& part = c.part;
    const bool csv = part.fileType == 2;
    const uint32_t start = static_cast<uint32_t>(std::max(part.start, 0));
    const uint32_t end = static_cast<uint32_t>(std::max({part.end, part.start, 0}));
    // What follows the c-th value (from 0).
    auto separator = [&](int count) -> const char* {
        // count starts at 0, so the value with count 31 is the 32nd and ends the line. In
        // comma-separated form a line without runs keeps a comma before its line end, while one
        // with runs does not.
        const bool last = (count + 1) % 32 == 0;
        if (!csv)
            return last ? "\n" : "\t";
        if (runs)
            return last ? "\n" : ",";
        return last ? ",\n" : ",";
    };
    auto step = [&](uint32_t p) { return runs ? static_cast<uint32_t>((*runs)[p - start]) : 1u; };
    // Before each position: the stop check, and what has grown large goes to the file.
    auto stop = [&] { return file && (file->Stop() || !file->Spill(out)); };
    for (const ExportRow& e : c.rows.rows) {
        if (!e.bus) {
            out += "\n//Channel name: ";
            out += e.row->GetName();
            out += " Channel Data List";
            out.append(191, '-');
            out += "//\n";
            // Every row starts again at the beginning of the range, so it needs a cursor of its
            // own; one carried over from the row before would already stand at the end.
            LevelCursor level(c.List(e.channel), start);
            int count = 0;
            for (uint32_t p = start; p < end; p += step(p), ++count) {
                if (stop())
                    return;
                if (c.InLeadIn(p)) {
                    out += 'U';
                } else {
                    level.Seek(p);
                    out += static_cast<char>('0' + level.Level());
                }
                out += separator(count);
            }
            continue;
        }
        out += "\n//Channel name: ";
        out += e.row->GetName();
        out += " Bus Data List";
        out.append(60, '-');
        out += "//\n";
        // A bus row without an item ends the whole section, not just this row: its heading is
        // already written, and the rows after it are left out.
        if (!e.item)
            return;
        BusCells cells(part, e, start);
        int count = 0;
        for (uint32_t p = start; p < end; p += step(p), ++count) {
            if (stop())
                return;
            if (c.InLeadIn(p)) {
                out += 'U';
                out += separator(count);
                continue;
            }
            const BusTexts& t = cells.At(p);
            if (e.protocol && !csv) {
                const size_t from = out.size();
                out += t.kind;
                out += t.value;
                if ((count + 1) % 32 == 0) {
                    out += '\n';
                } else {
                    // Entries are filled to the next multiple of ten: 7 characters get 3 blanks
                    // and 13 get 7. One that already ends on a multiple gets 5, so neighbouring
                    // entries never touch. The width is measured from the entry's own start, since
                    // the string may have been emptied into the file before.
                    const size_t n = out.size() - from;
                    out.append(n % 10 == 0 ? 5 : 10 - n % 10, ' ');
                }
                continue;
            }
            if (e.protocol)
                out += t.kind;
            out += t.value;
            out += separator(count);
        }
    }
}

// ---- vertical tables ----

// Text made in a block of its own and handed to a string in large pieces.
class FastOut {
public:
    // With a file, the text goes there with CR LF line ends.
    FastOut(std::string& out, CExportPartFile* file) : m_out(out), m_file(file), m_w(m_buf) {}
    // Hands over what is still in the block, so the early returns of the table writer lose no text
    // already made. The string and the file must therefore outlive this object.
    ~FastOut() { Flush(); }
    // The write pointer points into the object's own block, so a copy would go on writing into the
    // block of the original.
    FastOut(const FastOut&) = delete;
    FastOut& operator=(const FastOut&) = delete;
    // Room for n more characters written with Put(char).
    void Reserve(size_t n)
    {
        // Flushing is all that makes room, so n must not be greater than kSize.
        if (static_cast<size_t>(m_buf + kSize - m_w) < n)
            Flush();
    }
    void Put(char c)
    {
        Reserve(1);
        *m_w++ = c;
    }
    void PutLineEnd()
    {
        if (m_file)
            Put('\r');
        Put('\n');
    }
    void Put(const char* text, size_t n)
    {
        // Long text bypasses the block. The flush before it keeps the order, as the block holds
        // text that was written earlier.
        if (n > kSize / 2) {
            Flush();
            if (m_file)
                m_file->WriteRaw(text, n);
            else
                m_out.append(text, n);
            return;
        }
        Reserve(n);
        std::memcpy(m_w, text, n);
        m_w += n;
    }
    void Blanks(size_t n)
    {
        // Fills in pieces as large as the free space, so n may be greater than the block.
        // Reserving one character first guarantees that every pass makes progress.
        while (n > 0) {
            Reserve(1);
            const size_t k = std::min(n, static_cast<size_t>(m_buf + kSize - m_w));
            std::memset(m_w, ' ', k);
            m_w += k;
            n -= k;
        }
    }
    size_t PutInt(long long v)
    {
        // Converts straight into the block; 24 characters cover any 64-bit number with its sign.
        // The returned length lets the caller work out how many blanks fill the label column.
        Reserve(24);
        const auto r = std::to_chars(m_w, m_w + 24, v);
        const size_t n = static_cast<size_t>(r.ptr - m_w);
        m_w = r.ptr;
        return n;
    }
    void Flush()
    {
        if (m_file)
            m_file->WriteRaw(m_buf, static_cast<size_t>(m_w - m_buf));
        else
            m_out.append(m_buf, static_cast<size_t>(m_w - m_buf));
        m_w = m_buf;
    }

private:
    static constexpr size_t kSize = 1 << 16;
    std::string& m_out;
    CExportPartFile* m_file;
    // The block is part of the object, so a local FastOut takes 64 KB of the running thread's
    // stack.
    char m_buf[kSize];
    char* m_w;
};

// Writes a heading with one column per row, then one line for each position or run. The heading
// goes through the string, the lines through a FastOut, and the columns of both follow the same
// row order.
void WriteTable(const PartContext& c, const std::vector<int>* runs, std::string& out, CExportPartFile* file)
{
    const CExportRequest& part = c.part;
    const bool csv = part.fileType == 2;
    const uint32_t start = static_cast<uint32_t>(std::max(part.start, 0));
    const uint32_t end = static_cast<uint32_t>(std::max({part.end, part.start, 0}));
    // Binary texts are the long ones and get 32 characters, other formats 24. The label column is
    // wider with runs because it holds a first and last index and a count. These are minimum
    // widths; longer text is not cut.
    const size_t column = part.radix == 0 ? 32 : 24;
    const size_t labelWidth = runs ? 32 : 24;
    // Heading.
    if (csv)
        out += runs ? "////Channel name:," : "//Channel name,";
    else
        Padded(out, "//Channel name:", labelWidth);
    for (const ExportRow& e : c.rows.rows) {
        const char* name = e.row->GetName();
        // The marks tell the kinds of column apart: "| " for a bus, "*" for a channel that belongs
        // to a bus, and none for a free channel.
        if (e.bus) {
            if (csv) {
                out += "| ";
                out += name;
                out += ',';
            } else {
                Padded(out, std::string("| ") + name, column);
            }
        } else {
            if (e.row->GetBusId() != -1)
                out += '*';
            out += name;
            out += csv ? ',' : '\t';
        }
    }
    if (c.rows.stopped)
        return;
    out += '\n';
    std::vector<LevelCursor> levels;
    std::vector<BusCells> buses;
    levels.reserve(c.rows.rows.size());
    buses.reserve(c.rows.rows.size());
    // Both vectors get an entry for every row, so that one index serves the rows, levels and buses
    // alike. The entry of the wrong kind is built on a null pointer and is not read.
    for (const ExportRow& e : c.rows.rows) {
        levels.emplace_back(e.bus ? nullptr : c.List(e.channel), start);
        buses.emplace_back(part, e, start);
    }
    // Lines are made in a block of their own and handed on in large pieces: to the file, after
    // what out holds, when there is one.
    if (file) {
        // The lines below go directly to the file, so the heading must get there first. Clearing
        // the string keeps the same text from being written again later.
        file->WriteText(out);
        out.clear();
    }
    FastOut o(out, file);
    const char sep = csv ? ',' : '\t';
    for (uint32_t p = start; p < end;) {
        if (file && file->Stop())
            return;
        const uint32_t n = runs ? static_cast<uint32_t>((*runs)[p - start]) : 1u;
        // The label.
        const int x = c.Display(p);
        o.Reserve(96 + 2 * c.rows.rows.size());
        // In this form the line end comes before the line instead of after it. The table therefore
        // has a blank line after its heading, and its last line is left open; the test after the
        // cells is the exact opposite of this one.
        if (csv && !runs)
            o.PutLineEnd();
        size_t length = 0;
        // The label names the first and last index of the run, both included, and its length:
        // index 100 with a run of 5 gives "100~104(5)". In time form both ends are converted to
        // times and the count stays a number.
        if (runs) {
            std::string label;
            if (c.index) {
                AppendInt(label, x);
                label += '~';
                AppendInt(label, static_cast<long long>(x) + n - 1);
            } else {
                label = c.Time(x) + "~" + c.Time(static_cast<long long>(x) + n - 1);
            }
            label += '(';
            AppendInt(label, n);
            label += ')';
            if (csv)
                label += ',';
            o.Put(label.data(), label.size());
            length = label.size();
        } else if (c.index) {
            length = o.PutInt(x);
            if (csv) {
                o.Put(',');
                ++length;
            }
        } else {
            const std::string t = (csv ? "     " : "") + c.Time(x) + (csv ? "," : "");
            o.Put(t.data(), t.size());
            length = t.size();
        }
        if (!csv)
            o.Blanks(length < labelWidth ? labelWidth - length : 0);
        // The cells.
        const bool lead = c.InLeadIn(p);
        for (size_t i = 0; i < c.rows.rows.size(); ++i) {
            const ExportRow& e = c.rows.rows[i];
            if (!e.bus) {
                o.Reserve(2);
                if (lead) {
                    o.Put('U');
                } else {
                    levels[i].Seek(p);
                    o.Put(static_cast<char>('0' + levels[i].Level()));
                }
                o.Put(sep);
                continue;
            }
            // A bus row without an item ends the table in the middle of its first line; what was
            // written up to here is still flushed.
            if (!e.item)
                return;
            if (lead) {
                if (csv) {
                    o.Put("U,", 2);
                } else {
                    o.Put("| U", 3);
                    o.Blanks(column > 3 ? column - 3 : 0);
                }
                continue;
            }
            const BusTexts& t = buses[i].At(p);
            if (!csv) {
                size_t w = 0;
                // A plain bus value without a printable character leaves its whole column blank,
                // bar included. w stays 0 then, so the full column width is filled with blanks.
                if (e.protocol || !(part.radix == 3 && t.value.empty())) {
                    o.Put("| ", 2);
                    w = 2;
                }
                if (e.protocol) {
                    o.Put(t.kind.data(), t.kind.size());
                    w += t.kind.size();
                }
                if (w > 0) {
                    o.Put(t.value.data(), t.value.size());
                    w += t.value.size();
                }
                o.Blanks(w < column ? column - w : 0);
                continue;
            }
            if (e.protocol)
                o.Put(t.kind.data(), t.kind.size());
            o.Put(t.value.data(), t.value.size());
            const std::string& last = !t.value.empty() ? t.value : t.kind;
            // The order of the tests in the condition below matters: back() must not be called on
            // an empty string, and this flag is checked before it. Without runs the comma is added
            // whatever the text; with runs it is left out after text that already ends in one.
            const bool empty = (!e.protocol || t.kind.empty()) && t.value.empty();
            if (!runs || empty || last.back() != ',')
                o.Put(',');
        }
        if (!csv || runs)
            o.PutLineEnd();
        p += n;
    }
}

}  // namespace

// The flag lets the table of this module be registered a single time even when several threads
// come here at once. The header and data writers both call this before they load a string, so
// neither depends on the other having run.
void RegisterWaveExportStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kWaveStrings); });
    RegisterExportThreadStrings();
    RegisterExportTextStrings();
    RegisterPacketExportStrings();
}

// Up to a width of 32 the decimal, binary, signed, Gray and complement forms use the low 32 bits;
// wider values use all 64. Hexadecimal always passes the full value with its width.
std::string WaveValueText(int radix, uint64_t value, int width)
{
    const uint32_t low = static_cast<uint32_t>(value);
    const bool wide = width > 32;
    std::string out;
    switch (radix) {
    case 2:
        FormatBusValue(out, 1, static_cast<int64_t>(value), width);
        return out;
    case 1:
        // The width does not sign-extend the value: an 8-bit 0xFF is shown as 255, while
        // 0xFFFFFFFF is shown as -1 because all 32 bits are taken as a signed number.
        return wide ? F("%" PRId64, static_cast<int64_t>(value)) : F("%d", static_cast<int32_t>(low));
    case 4: {
        if (wide)
            return SignMagnitude64(value, width);
        const std::string text = CValueCoding::ValueToSignMagnitudeText(static_cast<int32_t>(low), width);
        // The helper's text is read back as a number to put a plus sign on positive values, as the
        // wide form does: 5 becomes "+5", -5 keeps its minus and 0 stays "0".
        const long long n = std::strtoll(text.c_str(), nullptr, 10);
        return n > 0 ? F("+%d", static_cast<int32_t>(n)) : F("%d", static_cast<int32_t>(n));
    }
    case 0:
        if (wide)
            FormatBusValue(out, 3, static_cast<int64_t>(value), width);
        else
            FormatBinary(out, low, width);
        return out;
    case 5:
        return wide ? Gray64(value, width) : CValueCoding::ValueToGrayText(static_cast<int32_t>(low), width);
    case 6:
        return wide ? Bits64(value, width) : CValueCoding::ValueToComplementText(static_cast<int32_t>(low), width);
    default: {
        // Codes up to 32 and the double quote (34) give an empty text. So does a value with bit 63
        // set, as it is negative here. 65 gives "A" and 300 gives "?".
        const int64_t v = static_cast<int64_t>(value);
        if (v == 34 || v <= 32)
            return out;
        // The character of the code; a code past one byte has none in the file's code page.
        return std::string(1, v < 256 ? static_cast<char>(v) : '?');
    }
    }
}

// Makes a single cell without a cursor, using the same text builder as the writers, so its content
// agrees with theirs. Bars, padding and separators are not included.
std::string WaveBusCell(const CExportRequest& part, const CViewItem& row, const IDocBus& bus, uint32_t pos)
{
    CVelmoraDoc& doc = *part.document;
    if (doc.HasUnknowSamples() && static_cast<int64_t>(pos) < doc.GetUnknowSize())
        return "U";
    const BusTexts t = MakeBusTexts(part, doc.GetChildChannelCount(&row), bus, pos);
    return t.kind + t.value;
}

std::vector<int> BuildRunVector(const CExportRequest& part)
{
    if (!part.document)
        return {};
    // The context is a temporary that lives until Runs has returned its own vector, so nothing
    // refers to it afterwards. The model is not checked here: with model 0 nothing is compared,
    // and the valid part of the range comes back as one run.
    return Runs(PartContext(part));
}

// Appends nothing unless the request asks for a header and has a document. The fixed setup lines
// come first, then three lines with name, filter and trigger for each row, all built from one list
// of rows so that their columns correspond.
void WriteWaveHeader(const CExportRequest& part, const std::string& fileName, std::string& out)
{
    if (!part.writeHeader || !part.document)
        return;
    RegisterWaveExportStrings();
    CVelmoraDoc& doc = *part.document;
    const CParamClass& p = doc.GetParam();
    const int rows = doc.GetViewItemCount();
    const double computed = doc.ComputeSamplePeriod();
    const double ratio = computed != 0 ? doc.GetSamplePeriod() / computed : 0.0;
    static const int kRam[9] = {2048, 16384, 32768, 65536, 131072, 262144, 524288, 1048576, 2097152};
    // The rate is the record length over the memory size chosen by the index: 131072 samples with
    // index 2 (32768) give 4.000. The clamp keeps the index inside the table of nine sizes.
    const double rate = static_cast<double>(doc.GetRecordLength()) / kRam[std::clamp(p.GetRamSizeIndex(), 0, 8)];
    const bool compression = p.GetCompression() != 0;
    const bool type1 = compression && p.GetCompressionType() == 1;
    // This limit is the first channel number that is not counted, so 24 and 16 here match the
    // highest allowed numbers 23 and 15 in BusChannelsUsable.
    const int limit = !compression ? 32 : (type1 ? 24 : 16);
    int buses = 0, channels = 0;
    for (int i = 0; i < rows; ++i) {
        const CViewItem* r = doc.GetViewItem(i);
        if (!r || !r->IsShown())
            continue;
        if (r->IsBus())
            ++buses;
        else if (r->GetChannel() < limit)
            ++channels;
    }
    const bool index = part.displayMode == 2;
    const std::string delay =
        index ? F("%d", p.GetTriggerDelay()) : TimeText(doc.GetSamplingPeriod() * p.GetTriggerDelay());
    const bool csv = part.fileType == 2;

    AppendHeaderOpening(out, rows, csv, fileName);
    out += "\n";
    AppendHeaderRuleAndDate(out);
    out += S(IDS_WAVE_SETUP) + "\n";
    AppendSamplingLines(out, doc);
    out += S(IDS_WAVE_RAM) + F(" = %dKB\n", static_cast<int>(doc.GetMemoryDepth() / 1024));
    out += S(type1 ? IDS_WAVE_COMPRESSION : IDS_WAVE_NO_COMPRESSION) + "\n";
    out += S(IDS_WAVE_BUS_COUNT) + F(" = %d \n", buses);
    out += S(IDS_WAVE_CHANNEL_COUNT) + F(" = %d \n", channels);
    AppendTriggerPositionLine(out, p);
    out += S(IDS_WAVE_TRIGGER_LEVEL);
    AppendPortThresholds(out, p, "||%c Port = %0.2f V\t", "||%c Port = %0.2f V\n");
    out += S(IDS_WAVE_TRIGGER_COUNT) + F(" = %d \n", p.GetTriggerCount());
    if (p.IsRunTriggerPageMode())
        out += S(IDS_WAVE_TRIGGER_PAGE) + F("= %d \n", p.GetTriggerPage());
    else
        out += S(IDS_WAVE_TRIGGER_DELAY) + ":=" + delay + "\n";
    if (p.IsFilterDelayOn()) {
        out += S(IDS_WAVE_FILTER_NONE);
        if (p.GetClockMode() == 1) {
            std::string value, unit;
            // The delay is a number of clock periods, so dividing by the internal frequency gives
            // seconds; that is why the line is written in clock mode 1 alone. A frequency of 0 is
            // written as a delay of 0.
            const int f = p.GetInternalFrequency();
            FormatTimeWithUnit(f != 0 ? static_cast<double>(p.GetFilterDelayTime()) / f : 0.0, value, unit);
            out += S(IDS_WAVE_DELAY_TIME) + value + unit + "\n";
        }
    } else {
        out += S(IDS_WAVE_FILTER_LENGTHENS);
        out += S(IDS_WAVE_DELAY_TIME) + S(IDS_WAVE_DISABLE) + "\n";
    }
    out += S(IDS_WAVE_LEVEL_LEGEND);
    out += S(IDS_WAVE_TRIGGER_LEGEND);
    out += S(IDS_WAVE_EDGE_LEGEND);
    out += S(IDS_WAVE_BUS_LEGEND);
    if (index)
        out += S(IDS_WAVE_TOTAL) + F("%d\t", part.recordLength);
    else
        out += S(IDS_WAVE_TOTAL) + TimeText(part.recordLength * computed) + "\t";
    // Index form shows how the document's sample period relates to the computed one. In time form
    // the product gives the document's sample period again, or 0 when the computed period is 0.
    if (index)
        out += S(IDS_WAVE_SCALE) + F(" %0.3f\t", ratio);
    else
        out += S(IDS_WAVE_SCALE) + TimeText(computed * ratio) + "\t";
    if (type1)
        out += S(IDS_WAVE_COMPRESSION_RATE) + F(" %0.3f\n", rate);
    else
        out += "\n";
    out += S(IDS_WAVE_KEEP) + "\n";
    out.append(62, '-');
    out += "\n";
    if (rows <= 0)
        return;

    // The row table.
    const int32_t reserved[5] = {doc.GetIicBusId(), doc.GetUartRxBusId(), doc.GetUartTxBusId(),
                                 doc.GetProjectState().m_nReservedRowA, doc.GetProjectState().m_nReservedRowB};
    auto isReserved = [&](int32_t id) {
        // A reserved id of 0 means the document has no such row.
        return id > 0 && std::find(std::begin(reserved), std::end(reserved), id) != std::end(reserved);
    };
    std::vector<const CViewItem*> table;
    for (int i = 0; i < rows; ++i) {
        const CViewItem* r = doc.GetViewItem(i);
        if (!r || r->GetChannel() >= doc.GetChannelCount())
            continue;
        // The plain text form leaves out the reserved rows and the channels that belong to them;
        // the comma-separated form keeps them.
        if (!csv && (isReserved(r->GetId()) || isReserved(r->GetBusId())))
            continue;
        table.push_back(r);
    }
    // A channel number outside 0 to 31 is not looked up and counts as having no condition, so it
    // shows "X".
    auto filterLetter = [&](int channel) {
        const int f = channel >= 0 && channel < 32 ? p.GetFilterCondition(channel) : 0;
        return f == 1 ? 'H' : f == 2 ? 'L' : 'X';
    };
    auto triggerLetter = [](int condition) {
        // The position in the string is the condition code: 0 is D, 3 is R for a rising edge, 5 is
        // E for either edge. Codes outside 0 to 5 show as D.
        static const char kLetters[] = "DHLRFE";
        return condition >= 0 && condition <= 5 ? kLetters[condition] : 'D';
    };
    if (csv) {
        out += S(IDS_WAVE_CHANNEL_NAME);
        for (const CViewItem* r : table)
            out += (r->IsBus() ? std::string("| ") : r->GetBusId() == -1 ? std::string() : std::string("*")) +
                   r->GetName() + ",";
        out += "\n";
        out += S(IDS_WAVE_SIGNAL_FILTER);
        for (const CViewItem* r : table)
            out += r->IsBus() ? std::string("| X,") : std::string(1, filterLetter(r->GetChannel())) + ",";
        out += "\n";
        out += S(IDS_WAVE_TRIGGER);
        for (const CViewItem* r : table)
            out += r->IsBus() ? std::string("| X,")
                              : std::string(1, triggerLetter(doc.GetChannelTriggerCondition(r->GetChannel()))) + ",";
        out += "\n";
        return;
    }
    Padded(out, S(IDS_WAVE_CHANNEL_NAME), 22);
    for (const CViewItem* r : table)
        out += (r->IsBus() ? std::string("| ") : r->GetBusId() == -1 ? std::string() : std::string("*")) +
               r->GetName() + "\t";
    out += "\n";
    // Fills each cell according to the length of its row name so that it lines up with the name
    // line. For a bus called "CLK" the heading "| CLK" has 5 characters, and "| X" with 2 blanks
    // has 5 as well. The test for an empty name keeps the unsigned width from wrapping.
    auto cells = [&](auto letter) {
        for (const CViewItem* r : table) {
            const size_t w = std::string(r->GetName()).size();
            if (r->IsBus()) {
                out += "| X";
                out.append(w > 0 ? w - 1 : 0, ' ');
            } else {
                out += letter(*r);
                out.append(w, ' ');
            }
            out += "\t";
        }
        out += "\n";
    };
    Padded(out, S(IDS_WAVE_SIGNAL_FILTER), 22);
    cells([&](const CViewItem& r) { return filterLetter(r.GetChannel()); });
    Padded(out, S(IDS_WAVE_TRIGGER), 22);
    cells([&](const CViewItem& r) { return triggerLetter(r.GetTriggerCondition()); });
}

// The head of the section is written for any file type, but rows follow for types 1 and 2 only.
// The context is built once and shared by the run builder and the writer, so both see the same
// rows and range.
void WriteWaveData(const CExportRequest& part, std::string& out, CExportPartFile* file)
{
    if (!part.document)
        return;
    RegisterWaveExportStrings();
    const PartContext c(part);
    WriteDataHead(c, out);
    if (part.fileType != 1 && part.fileType != 2)
        return;
    std::vector<int> runs;
    // Stays null when every sample is to be written, which is how the writers tell the two modes
    // apart. Otherwise it points at the local vector, which must live until the writer returns.
    const std::vector<int>* changed = nullptr;
    if (part.dataModel == 1 || part.dataModel == 2) {
        runs = Runs(c);
        changed = &runs;
    }
    if (part.layout == 1)
        WriteLists(c, changed, out, file);
    else
        WriteTable(c, changed, out, file);
}

}  // namespace velmora
