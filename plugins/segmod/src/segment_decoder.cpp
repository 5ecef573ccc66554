// The seven-segment decoder: channel binding by bus width, the read of a
// static display at every change of its segment lines, and of a multiplexed
// one at every activation of a COM line, with each digit window checked for
// stable lines.
#include <algorithm>
#include <cstdint>
#include <string>

#include "segment_module.h"

namespace segmod {

namespace {

// One bound line with the interval cursors of the two places the pass reads
// it at (the current position and a window's end), so that each look-up
// mostly steps forward from the last one.
struct Line {
    // Borrowed from the record and null while the role is unbound, so test the Line before using
    // its reads.
    const CBPOSubItem* ch = nullptr;
    int at = 0;  // cursor of reads at the position
    int end = 0; // cursor of reads at a window end

    explicit operator bool() const { return ch != nullptr; }
    int Level(uint32_t p) { return ch->GetPerSignalFrom(p, at); }
    int Interval(uint32_t p, int& cursor) const { return ch->GetAryIndexByPosFrom(p, cursor); }
    // The next transition after p (a transition at p opens p's interval); false when none.
    bool Next(uint32_t p, uint32_t& t)
    {
        // Interval i begins at transition i, so the next change is i + 1. A transition exactly at
        // p has already opened the interval and is not returned, which lets a search resume from
        // an edge without finding it again.
        const int i = Interval(p, at) + 1;
        if (i < 0 || i >= ch->m_nTransitions)
            return false;
        t = ch->m_pTransitions[i];
        return true;
    }
    // The transition after the next one (the line's end when there is none).
    uint32_t AfterNext(uint32_t p) { return ch->GetPosByAryIndex(Interval(p, at) + 2); }
    // Whether the line changes in [w, e] anywhere but once, exactly at e.
    bool Unsettled(uint32_t w, uint32_t e)
    {
        // With w = 100 and e = 200, a single change at 200 is settled and one at 150 is not;
        // changes at both give a difference of 2 and return early.
        const int i1 = Interval(w, at), i2 = Interval(e, end);
        if (i2 - i1 > 1)
            return true;
        return i2 - i1 == 1 && (ch->GetPosByAryIndex(i1) > w || ch->GetPosByAryIndex(i2) < e);
    }
};

// One decode of one record. Run binds the lines, then alternates between reading a position and
// searching for the next. The two search methods hand over the window through m_current and
// m_windowEnd, which CheckDigitWindow and ReadDigit rely on.
class SegmentPass {
public:
    SegmentPass(SegmentModule& m, const CBPOParamters& r, const uint8_t* codes)
        : m_module(m), m_record(r), m_codes(codes), m_colour(m)
    {
    }

    bool Run();

private:
    void Idle(int64_t position, int64_t data) { m_module.AddBusRecord(position, data, kind::Idle, m_colour(kind::Idle)); }
    bool ComActive(int k, uint32_t p) { return m_com[k].Level(p) == m_level; }
    int FindFirstComEdge(uint32_t& position);
    uint32_t FindNextDisplayChange(uint32_t position);
    bool CheckDigitWindow(uint32_t& position);
    void ReadDigit(uint32_t position);

    SegmentModule& m_module;
    const CBPOParamters& m_record;
    const uint8_t* m_codes;
    KindColours m_colour;
    Line m_segment[kSegments + 1]; // A .. G, DP
    Line m_com[kComLines];
    bool m_comUsed[kComLines] = {};
    bool m_anyCom = false;
    bool m_dpUsed = false;      // read into the digits in this pass
    bool m_dpChecked = false;   // checked in the windows (its use flag)
    bool m_decimal = false;
    int m_level = 0;
    uint32_t m_end = 0;
    int m_current = -1;         // the COM line of the window, -1 for none
    uint32_t m_windowEnd = 0;
};

} // namespace

// Looks for the stored channel numbers first and falls back to bus order when a needed role stays
// unbound. The settings are rewritten on the way, so a decode can change the setup. Below seven
// channels roles is left untouched and must not be read.
bool BindSegmentChannels(SegmentModule& m, const CBPOParamters& record, const CBPOSubItem* roles[kRoles])
{
    const int n = record.GetChannelCount();
    if (n < kSegments)
        return false;
    std::fill(roles, roles + kRoles, nullptr);
    auto number = [&](int f) { return m.Checked(f); };
    for (int c = 0; c < n; ++c) {
        const CBPOSubItem* ch = record.GetChannel(c);
        if (!ch)
            continue;
        const int64_t x = ch->m_nChannel;
        if (m.Checked(Com0Used) && number(Com0Channel) == x)
            roles[RoleCom0] = ch;
        for (int k = 1; k < kComLines; ++k)
            if (m.Checked(ComUsed + k - 1) && number(ComChannel + k - 1) == x)
                roles[RoleCom1 + k - 1] = ch;
        for (int j = 0; j < kSegments; ++j)
            if (number(SegmentChannel + j) == x)
                roles[RoleSegment + j] = ch;
        // DP is bound whatever its use flag says, so a reader of the roles has to test DpUsed as
        // well.
        if (number(DpChannel) == x)
            roles[RoleDp] = ch;
    }
    auto segmentsBound = [&] {
        return std::all_of(roles + RoleSegment, roles + RoleSegment + kSegments, [](auto* p) { return p != nullptr; });
    };
    auto bind = [&](int role, int field, int entry) {
        roles[role] = record.GetChannel(entry);
        // An entry that yields no channel leaves the role null and stores -1.
        m.SetSetting(field, roles[role] ? roles[role]->m_nChannel : -1);
    };
    auto bindSegments = [&] {
        for (int j = 0; j < kSegments; ++j)
            bind(RoleSegment + j, SegmentChannel + j, j);
    };
    // Clears the settings but not the role pointers; the cleared use flags are what keeps these
    // lines out of the pass.
    auto clearComs = [&](bool com0) {
        if (com0) {
            m.SetSetting(Com0Used, 0);
            m.SetSetting(Com0Channel, -1);
        }
        for (int k = 1; k < kComLines; ++k) {
            m.SetSetting(ComUsed + k - 1, 0);
            m.SetSetting(ComChannel + k - 1, -1);
        }
        m.SetSetting(DpUsed, 0);
        m.SetSetting(DpChannel, -1);
    };
    if (n == kSegments) {
        if (!segmentsBound())
            bindSegments();
        clearComs(true);
        return true;
    }
    if (n == kSegments + 1) {
        // One missing role resets all eight to bus order: entries 0 to 6 for A to G, entry 7 for
        // COM0.
        if (!roles[RoleCom0] || !segmentsBound()) {
            bindSegments();
            bind(RoleCom0, Com0Channel, 7);
        }
        clearComs(false);
        return true;
    }
    // From nine channels up, the stored binding survives if the segments and each line marked as
    // used were found; one missing line discards it as a whole.
    bool keep = segmentsBound() && (roles[RoleCom0] || !m.Checked(Com0Used)) && (roles[RoleDp] || !m.Checked(DpUsed));
    for (int k = 1; k < kComLines; ++k)
        keep = keep && (roles[RoleCom1 + k - 1] || !m.Checked(ComUsed + k - 1));
    if (keep)
        return true;
    bindSegments();
    bind(RoleDp, DpChannel, 7);
    m.SetSetting(DpUsed, 1);
    bind(RoleCom0, Com0Channel, 8);
    m.SetSetting(Com0Used, 1);
    // COM1 to COM7 take entries 9 and up as far as the bus reaches, but stay flagged as unused.
    // With n = 10 just COM1 gets a channel.
    for (int k = 1; k < kComLines; ++k) {
        if (8 + k < n)
            bind(RoleCom1 + k - 1, ComChannel + k - 1, 8 + k);
        m.SetSetting(ComUsed + k - 1, 0);
    }
    return true;
}

std::string GetDigitText(const SegmentModule& module, int digitKind, int com)
{
    const PacketItemRecord* items = const_cast<SegmentModule&>(module).Items();
    // These rows are the 42 digits, Error and Unknown. The three window error kinds come after
    // them and give an empty text.
    for (int row = 0; row < 44; ++row)
        if (items[row].kind == digitKind) {
            std::string text = items[row].name;
            if (com >= 0 && com < kComLines)
                text = "C" + std::to_string(com) + ":" + text;
            return text;
        }
    return {};
}

namespace {

// Judges the stretch from the pass start to the earliest COM edge, which may begin in the middle
// of a digit. Equal edges go to the lowest-numbered line. Returns that line's level before the
// edge, or 0 with m_current still -1 when no used line changes before the end.
int SegmentPass::FindFirstComEdge(uint32_t& position)
{
    m_windowEnd = m_end;
    int level = 0;
    for (int k = 0; k < kComLines; ++k) {
        uint32_t t = 0;
        if (m_comUsed[k] && m_com[k].Next(position, t) && t < m_windowEnd) {
            m_current = k;
            level = m_com[k].Level(position);
            m_windowEnd = t;
        }
    }
    if (m_current >= 0 && level == m_level && !CheckDigitWindow(position))
        return -1; // the first window is unstable: its records are written
    return level;
}

// Returns the next position to read at. Unstable windows are reported and skipped inside the loop,
// so the caller gets a position that passed the check, or one at or past m_end when nothing is
// left.
uint32_t SegmentPass::FindNextDisplayChange(uint32_t position)
{
    uint32_t p = position;
    for (;;) {
        m_current = -1;
        m_windowEnd = 0;
        uint32_t m = m_end;
        // With COM lines in use their changes decide: the segments' candidate is not needed.
        for (int j = 0; !m_anyCom && j < kSegments + (m_dpUsed ? 1 : 0); ++j) {
            uint32_t t = 0;
            if (m_segment[j] && m_segment[j].Next(p, t) && t < m_end && t < m) {
                m = t;
                m_windowEnd = m_segment[j].AfterNext(p);
            }
        }
        uint32_t o = m_end;
        for (int k = 0; k < kComLines; ++k) {
            uint32_t t = 0;
            if (m_comUsed[k] && m_com[k].Next(p, t) && t < o) {
                o = t;
                m_current = k;
                // The window lasts until the same line's following edge, whether this edge
                // activates or releases it; Run tells the two apart by the level.
                m_windowEnd = m_com[k].AfterNext(p);
            }
        }
        if (m_current >= 0)
            m = o;
        else if (m_anyCom)
            return m_end;
        // The check must run first: on failure it moves m to the window's end, from where the loop
        // searches on unless the end of the pass is reached.
        if (CheckDigitWindow(m) || m_windowEnd >= m_end)
            return m;
        p = m;
    }
}

// Rates the window from w to m_windowEnd. On an error it writes the verdict at w and Idle at the
// end, then moves w there. A static display has no window, and a window without an active COM line
// shows no digit, so both pass.
bool SegmentPass::CheckDigitWindow(uint32_t& w)
{
    if (m_current < 0)
        return true;
    const uint32_t e = m_windowEnd;
    bool segmentUnsettled = false;
    for (int j = 0; j < kSegments + (m_dpChecked ? 1 : 0); ++j)
        if (m_segment[j] && m_segment[j].Unsettled(w, e))
            segmentUnsettled = true;
    int active = 0, settledActive = 0;
    bool comUnsettled = false;
    for (int k = 0; k < kComLines; ++k) {
        if (!m_comUsed[k])
            continue;
        const bool on = ComActive(k, w);
        const bool unsettled = m_com[k].Unsettled(w, e);
        active += on;
        comUnsettled = comUnsettled || unsettled;
        settledActive += on && !unsettled;
    }
    int16_t verdict = 0;
    if (active == 0)
        return true;
    // The order of the tests decides: two steady active lines are a scan error, the same two with
    // a moving segment a data error, and three active lines a concurrent error in any case.
    if ((comUnsettled && segmentUnsettled) || active > 2)
        verdict = kind::ConcurrentError;
    else if (comUnsettled)
        verdict = kind::ScanError;
    else if (segmentUnsettled)
        verdict = kind::DataError;
    else if (settledActive > 1)
        verdict = kind::ScanError;
    else
        return true;
    m_module.AddBusRecord(w, 0, verdict, m_colour(verdict));
    Idle(e, 0);
    w = e;
    return false;
}

void SegmentPass::ReadDigit(uint32_t position)
{
    uint32_t pattern = 0;
    // A lands in bit 6 and G in bit 0, the layout PatternCodes uses. High levels on B and C alone
    // give 0x30.
    for (int j = 0; j < kSegments; ++j)
        pattern |= static_cast<uint32_t>(m_segment[j].Level(position)) << (6 - j);
    const int dp = m_dpUsed ? m_segment[kSegments].Level(position) : -1;
    // The point is lit at the level opposite to the active COM level: with m_level 0 a high DP
    // counts. An unused DP reads as -1 and matches neither case.
    const bool point = (m_level == 1 && dp == 0) || (m_level == 0 && dp == 1);
    // The decimal set stops after 9, so a pattern of A to F ends in the Error record.
    const int last = m_decimal ? 10 : kCharacters;
    for (int i = 0; i < last; ++i)
        if (m_codes[i] == pattern) {
            // Character 8 gives kind 5308, or 5329 with the point. If two characters share a code,
            // the first one wins.
            const int k = (point ? kind::DigitWithPoint : kind::Digit) + i;
            const std::string text = GetDigitText(m_module, k, m_current);
            m_module.AddBusRecordText(position, 0, static_cast<int16_t>(k), m_colour(k),
                                      static_cast<int16_t>(text.size()), 0, text.c_str());
            return;
        }
    // The unmatched pattern is stored mirrored, with A in bit 0: 0x30 becomes 0x06.
    m_module.AddBusRecord(position, ReverseBits(pattern, kSegments), kind::Error, m_colour(kind::Error));
}

bool SegmentPass::Run()
{
    // Written before the binding, so that a pass which stops early still leaves a record.
    Idle(0, 0);
    int64_t start = m_record.GetUnknowSize();
    int64_t end = m_record.m_nRecordLength > 0 ? m_record.m_nRecordLength : 0;
    if (m_record.m_bDecodeRange) {
        start = std::max<int64_t>(start, m_record.m_nRangeStart);
        end = m_record.m_nRangeEnd;
    }
    // A range end past the capture ends the pass at the capture's end.
    end = std::min<int64_t>(end, m_record.m_nRecordLength > 0 ? m_record.m_nRecordLength : 0);
    m_end = static_cast<uint32_t>(std::max<int64_t>(end, 0));
    m_module.SetDecodeEnd(m_end);
    const CBPOSubItem* roles[kRoles];
    if (!BindSegmentChannels(m_module, m_record, roles))
        return false;
    for (int j = 0; j < kSegments; ++j)
        m_segment[j].ch = roles[RoleSegment + j];
    m_segment[kSegments].ch = roles[RoleDp];
    m_com[0].ch = roles[RoleCom0];
    // Needs both the flag and a channel: a matched role with a cleared flag stays out, and a null
    // channel is not read.
    m_comUsed[0] = m_module.Checked(Com0Used) && m_com[0];
    for (int k = 1; k < kComLines; ++k) {
        m_com[k].ch = roles[RoleCom1 + k - 1];
        m_comUsed[k] = m_module.Checked(ComUsed + k - 1) && m_com[k];
    }
    m_anyCom = std::any_of(m_comUsed, m_comUsed + kComLines, [](bool u) { return u; });
    m_level = static_cast<int>(m_module.Checked(CommonLevel));
    m_dpChecked = m_module.Checked(DpUsed) && m_segment[kSegments];
    m_dpUsed = m_dpChecked && m_record.GetChannelCount() > 8;
    m_decimal = m_module.Setting(CharacterSet) != 0;
    if (start > end)
        return false;
    uint32_t position = static_cast<uint32_t>(start);
    bool first = true;
    int v = m_level;
    while (position < m_end) {
        if (!m_anyCom)
            v = m_level;
        else {
            if (first)
                v = FindFirstComEdge(position);
            else if (m_current >= 0)
                v = m_com[m_current].Level(position);
        }
        if (v < 0) {
            // the first window was unstable: its error and idle records are written
            v = 0;
        } else if (v != m_level) {
            // Skipped when the last record is already Idle, so a gap following a digit or an error
            // window is not recorded twice.
            if (!m_module.MainStore().MatchLastFlag(kind::Idle))
                Idle(position, 1);
        } else {
            ReadDigit(position);
            if (m_current >= 0) {
                Idle(m_windowEnd, 0);
                // A window end of 0 must not send the position back to the start of the capture.
                if (m_windowEnd == 0)
                    m_windowEnd = position;
                position = m_windowEnd;
            }
        }
        first = false;
        const uint32_t next = FindNextDisplayChange(position);
        // With nothing left the search answers m_end, which is no advance once the last window has
        // reached it.
        if (next <= position)
            break; // no further change
        position = next;
    }
    return true;
}

} // namespace

bool DecodeSegments(SegmentModule& module, const CBPOParamters& record, const uint8_t codes[kCharacters])
{
    // A new pass for each call starts with its cursors at 0 and no current line. It keeps codes by
    // pointer, so the array must stay valid until Run returns.
    SegmentPass pass(module, record, codes);
    return pass.Run();
}

} // namespace segmod
