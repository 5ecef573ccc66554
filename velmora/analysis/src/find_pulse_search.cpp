/*
 * Finds and counts the stretches between neighbouring transitions of one channel by their width.
 * Search checks the width texts, fixes the range with SetRange and walks the transition list in
 * SearchForward or SearchBackward; Statistics counts over a range without moving the search.
 * m_position and m_cursor carry the place from one search to the next, and m_pending makes the
 * next one begin again at the start or end entry. SyncWithDocument has to run after a change of
 * display mode or sample period, because it rewrites the texts that the searches then read.
 */
#include "find_pulse_search.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bar_list.h"
#include "find_search.h"
#include "param_class.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "scan_wait_cursor.h"
#include "time_text.h"
#include "velmora_doc.h"
#include "view_item.h"
#include "platform/c_number.h"

namespace velmora {

namespace {

constexpr unsigned kIdsAddress = 61545;
constexpr unsigned kIdsSearchFailed = 61577;
constexpr unsigned kIdsWidthRange = 65031;
constexpr unsigned kIdsMinBelowMax = 65032;

std::string Lower(std::string s)
{
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

bool AllDigits(const std::string& s)
{
    // An empty text is refused separately because all_of would accept it.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Splits a time text into its number and its unit's factor to nanoseconds; false without a unit.
bool SplitTimeText(const std::string& text, std::string& number, double& factor)
{
    // Two-letter units are tried before the plain s, since "5ms" also ends in s and would leave
    // "5m" as its number. Here it gives the number "5" and the factor 1e6.
    if (text.size() >= 2) {
        const std::string u = Lower(text.substr(text.size() - 2));
        const double f = u == "ks" ? 1e12 : u == "ms" ? 1e6 : u == "us" ? 1e3 : u == "ns" ? 1.0 : 0.0;
        // Zero marks two characters that are no unit, so "15s" falls through to the seconds test.
        if (f != 0.0) {
            number = text.substr(0, text.size() - 2);
            factor = f;
            return true;
        }
    }
    if (!text.empty() && std::tolower(static_cast<unsigned char>(text.back())) == 's') {
        number = text.substr(0, text.size() - 1);
        factor = 1e9;
        return true;
    }
    // Without a unit the whole text is the number at factor 1, so TimeTextToNs, which ignores the
    // result, reads "250" as 250 ns.
    number = text;
    factor = 1.0;
    return false;
}

// "%0.6f" with its last three characters cut.
std::string ThreeDecimals(double v)
{
    char buf[64];
    // Cutting three of six printed decimals truncates instead of rounding: 1.2346 prints as
    // "1.234600" and becomes "1.234".
    plat::SnprintfC(buf, sizeof buf, "%0.6f", v);
    std::string s = buf;
    s.resize(s.size() - 3);
    return s;
}

void Box(const std::string& text, unsigned icon)
{
    const CMessageArrowCursor arrow;
    plat::MessageBox(text, plat::kMessageBoxCaption, icon);
}

}  // namespace

CPulseWidthSearch::CPulseWidthSearch(CVelmoraDoc* doc) : m_doc(doc)
{
    RegisterFindStrings();
    // Only with an analytic range does the search start at Ds; a bar outside the record counts as
    // 0.
    if (m_doc && m_doc->IsAnalyticRange()) {
        const double d = m_doc->GetBarPos(CBarList::kDataStartBar);
        m_position = d < 0 || d > m_doc->GetRecordLength() ? 0 : static_cast<int>(d);
    }
    // Noting the period now keeps the first SyncWithDocument from taking an unchanged period for a
    // new one and resetting the texts.
    m_seenPeriod = SamplePeriod();
}

// Seconds per sample. The document's period comes first, then the reciprocal of the sampling
// frequency; 0 means neither is known, so a caller that divides by it must test for that.
double CPulseWidthSearch::SamplePeriod() const
{
    if (!m_doc)
        return 0;
    const double period = m_doc->GetSamplingPeriod();
    if (period > 0)
        return period;
    const double f = m_doc->GetParam().GetSamplingFrequency();
    return f > 0 ? 1.0 / f : 0;
}

CViewItem* CPulseWidthSearch::SelectedRow() const
{
    return m_doc && m_c.rowId != -1 ? m_doc->FindViewItemById(m_c.rowId) : nullptr;
}

// Gives -1 for a bus as well as for no selected row, so callers must test it before using it as a
// channel index.
int CPulseWidthSearch::Channel() const
{
    const CViewItem* row = SelectedRow();
    return row && !row->IsBus() ? row->GetDataChannel() : -1;
}

// ---------------------------------------------------------------- widths and texts

double CPulseWidthSearch::ConvertWidth(int64_t w) const
{
    // Modes other than time, frequency included, compare plain sample counts.
    if (m_displayMode != kTimeDisplay)
        return static_cast<double>(w);
    const double period = SamplePeriod();
    // A repeated width at the same period skips the formatting and parsing below.
    if (w == m_lastSamples && period == m_lastPeriod)
        return m_lastWidth;
    const double t = static_cast<double>(w) * period;
    double unit = 1e-9, ns = 1.0;
    if (t >= 1) {
        unit = 1;
        ns = 1e9;
    } else if (t >= 1e-3) {
        unit = 1e-3;
        ns = 1e6;
    } else if (t >= 1e-6) {
        unit = 1e-6;
        ns = 1e3;
    }
    m_lastSamples = w;
    m_lastPeriod = period;
    // Cutting in the natural unit and scaling back gives the same value as a typed text with those
    // digits, which lets kPulseEqual compare with ==. At 10 ns per sample, 123456 samples are
    // 1.23456 ms, cut to "1.234" and returned as 1234000 ns.
    m_lastWidth = plat::StrtodC(ThreeDecimals(t / unit).c_str(), nullptr) * ns;
    return m_lastWidth;
}

double CPulseWidthSearch::TimeTextToNs(const std::string& text)
{
    std::string number;
    double factor = 1;
    SplitTimeText(text, number, factor);
    return plat::StrtodC(number.c_str(), nullptr) * factor;
}

double CPulseWidthSearch::TextValue(const std::string& text) const
{
    if (m_displayMode != kTimeDisplay)
        return plat::StrtodC(text.c_str(), nullptr);
    return TimeTextToNs(text);
}

// Stricter than TimeTextToNs: a unit is required, the number may not begin or end with a dot, and
// signs, spaces and exponents are refused. "1.5us" passes; "1.5", "us" and ".5us" do not.
bool CPulseWidthSearch::IsTimeText(const std::string& text)
{
    std::string number;
    double factor = 1;
    if (!SplitTimeText(text, number, factor) || number.empty())
        return false;
    if (number.front() == '.' || number.back() == '.')
        return false;
    return std::all_of(number.begin(), number.end(), [](char ch) { return (ch >= '0' && ch <= '9') || ch == '.'; });
}

std::string CPulseWidthSearch::SamplesToTimeText(double samples) const
{
    const double t = samples * SamplePeriod();
    struct Unit {
        double seconds;
        const char* name;
    };
    // The units run from large to small, so the first one not above the time is the largest that
    // fits. Times below 1 ns stay in ns.
    static const Unit units[] = {{1e3, "ks"}, {1, "s"}, {1e-3, "ms"}, {1e-6, "us"}, {1e-9, "ns"}};
    const Unit* u = &units[4];
    for (const Unit& x : units)
        if (t >= x.seconds) {
            u = &x;
            break;
        }
    const double v = t / u->seconds;
    char buf[64];
    // Values within 1e-9 of a whole number lose their decimals: at 10 ns per sample, 200 samples
    // give "2us" and 250 give "2.500us".
    if (std::fabs(v - std::round(v)) < 1e-9)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::round(v)));
    else
        std::snprintf(buf, sizeof buf, "%s", ThreeDecimals(v).c_str());
    return std::string(buf) + u->name;
}

int CPulseWidthSearch::TimeTextToSamples(const std::string& text) const
{
    const double period = SamplePeriod();
    // Without a known period no count can be derived, and 1 is the smallest valid width.
    if (period <= 0)
        return 1;
    // Rounds to the nearest sample: "2.5us" at 10 ns is 250. A result of 0 is raised to 1 below,
    // so the text stays within the limits.
    const double n = std::floor(TimeTextToNs(text) / period / 1e9 + 0.5);
    return std::max(1, static_cast<int>(n));
}

void CPulseWidthSearch::ComputeLimits()
{
    // The sampling frequency is preferred here and SamplePeriod is the fallback, the reverse of
    // the order inside SamplePeriod.
    const double f = m_doc ? m_doc->GetParam().GetSamplingFrequency() : 0;
    const double period = f > 0 ? 1.0 / f : SamplePeriod();
    std::string value, unit;
    FormatTimeWithUnit(period, value, unit);
    m_lower = value + unit;
    FormatTimeWithUnit(period * kMaxSamples, value, unit);
    m_upper = value + unit;
}

std::string CPulseWidthSearch::RangeMessage() const
{
    std::string text = plat::LoadString(kIdsWidthRange);
    if (m_displayMode != kTimeDisplay)
        return text;
    const bool english = plat::StringTable::Instance().GetLanguage() == plat::langEnglish;
    // The loaded message names the limits in samples, in a form that depends on the language. That
    // piece is replaced by the time limits; if it is not found, the message stays as loaded.
    const std::string from = english ? "1 and 65535" : "1~65535";
    const std::string to = m_lower + (english ? " and " : "~") + m_upper;
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Reports a bad text in a box, replaces it with the limit of its side and returns false, so the
// command is refused although the texts have been corrected and has to be given again. Both texts
// are checked whatever the find mode, even where only the minimum is used.
bool CPulseWidthSearch::ValidateLimits()
{
    if (m_displayMode != kTimeDisplay) {
        bool ok = true;
        auto inRange = [](const std::string& t) {
            if (!AllDigits(t))
                return false;
            const long v = std::strtol(t.c_str(), nullptr, 10);
            // At most five characters count as a width: "00042" passes, "000042" does not.
            return t.size() <= 5 && v >= 1 && v <= kMaxSamples;
        };
        if (!inRange(m_c.minText)) {
            Box(RangeMessage(), plat::MB_ICONWARNING);
            m_c.minText = "1";
            ok = false;
        }
        if (!inRange(m_c.maxText)) {
            Box(RangeMessage(), plat::MB_ICONWARNING);
            m_c.maxText = "65535";
            ok = false;
        }
        // Equal limits are refused too, and only the minimum is reset. The test waits for ok so
        // that it compares two texts that both passed.
        if (ok && m_c.mode == kPulseInRange && std::strtol(m_c.minText.c_str(), nullptr, 10) >=
                                                   std::strtol(m_c.maxText.c_str(), nullptr, 10)) {
            m_c.minText = "1";
            Box(plat::LoadString(kIdsMinBelowMax), plat::MB_ICONERROR);
            ok = false;
        }
        return ok;
    }
    // The limits are computed afresh because the period may have changed, and read back from their
    // texts so that a field holding exactly the limit text compares equal to it.
    ComputeLimits();
    const double lo = TimeTextToNs(m_lower), hi = TimeTextToNs(m_upper);
    auto inRange = [&](const std::string& t) {
        if (!IsTimeText(t))
            return false;
        const double v = TimeTextToNs(t);
        return v >= lo && v <= hi;
    };
    bool ok = true;
    if (!inRange(m_c.minText)) {
        Box(RangeMessage(), plat::MB_ICONWARNING);
        m_c.minText = m_lower;
        ok = false;
    }
    if (!inRange(m_c.maxText)) {
        Box(RangeMessage(), plat::MB_ICONWARNING);
        m_c.maxText = m_upper;
        ok = false;
    }
    if (ok && m_c.mode == kPulseInRange && TimeTextToNs(m_c.minText) >= TimeTextToNs(m_c.maxText)) {
        m_c.minText = m_lower;
        Box(plat::LoadString(kIdsMinBelowMax), plat::MB_ICONERROR);
        ok = false;
    }
    return ok;
}

// Min Value has no typed limit and gives false here; the searches compare with m_minWidth instead.
// A zero width can satisfy kPulseBelow, so the callers exclude it themselves.
bool CPulseWidthSearch::IsMatch(double x) const
{
    const double lo = TextValue(m_c.minText);
    switch (m_c.mode) {
    case kPulseInRange: return lo <= x && x <= TextValue(m_c.maxText);
    case kPulseAbove: return x > lo;
    case kPulseEqual: return x == lo;
    case kPulseBelow: return x < lo;
    default: return false;
    }
}

// ---------------------------------------------------------------- state

void CPulseWidthSearch::RestartAtMovedBar()
{
    // Reads the row and the bar from m_c, so the controls must be up to date before the call.
    if (!SelectedRow() || !m_doc)
        return;
    m_position = static_cast<int>(m_doc->GetBarPos(m_c.movedBar));
    const int c = Channel();
    m_cursor = c >= 0 ? m_doc->GetChannelAryIndexByPos(c, static_cast<uint32_t>(std::max(m_position, 0))) : 0;
    // The old minimum belongs to another signal or range and must be found again.
    m_minKnown = false;
    m_pending = true;
}

bool CPulseWidthSearch::TakeRestart()
{
    // exchange reads and clears the flag in one step, so a raised flag causes a single restart.
    if (!m_doc || !m_doc->m_bSearchRestart.exchange(false))
        return false;
    m_pending = true;
    return true;
}

void CPulseWidthSearch::SyncWithDocument()
{
    if (!m_doc)
        return;
    const double period = SamplePeriod();
    // A new period changes what the texts stand for, so they return to the full range before the
    // mode conversion below looks at them.
    if (period != m_seenPeriod) {
        m_seenPeriod = period;
        m_lastSamples = -1;
        if (m_displayMode == kTimeDisplay) {
            ComputeLimits();
            m_c.minText = m_lower;
            m_c.maxText = m_upper;
        } else {
            m_c.minText = "1";
            m_c.maxText = "65535";
        }
    }
    if (m_displayMode != m_lastMode) {
        if (m_displayMode == kTimeDisplay) {
            // A text that is already a time is kept; anything else is read as a sample count. At
            // 10 ns per sample "250" becomes "2.500us".
            for (std::string* t : {&m_c.minText, &m_c.maxText})
                if (!IsTimeText(*t))
                    *t = SamplesToTimeText(plat::StrtodC(t->c_str(), nullptr));
        } else if (m_displayMode == kSampleDisplay) {
            ComputeLimits();
            // Digits stay as they are, a readable time is converted ("2.500us" at 10 ns gives
            // "250"), and anything else first becomes the limit of its side.
            for (std::string* t : {&m_c.minText, &m_c.maxText})
                if (!AllDigits(*t)) {
                    if (!IsTimeText(*t))
                        *t = t == &m_c.minText ? m_lower : m_upper;
                    *t = std::to_string(TimeTextToSamples(*t));
                }
        }
        // Frequency display converts nothing but is noted too, so leaving it runs the conversion
        // again, which keeps texts that already have the right form.
        m_lastMode = m_displayMode;
    }
    const int ds = static_cast<int>(m_doc->GetBarPos(CBarList::kDataStartBar));
    const int dp = static_cast<int>(m_doc->GetBarPos(CBarList::kDataStopBar));
    // The smallest width depends on Ds and Dp, so a moved bar makes the known minimum stale. The
    // bars are noted below in every mode, so that a later switch to Min Value does not react to an
    // old move.
    if (m_c.mode == kPulseMinValue && (ds != m_seenDs || dp != m_seenDp))
        RestartAtMovedBar();
    m_seenDs = ds;
    m_seenDp = dp;
    if (m_displayMode == kTimeDisplay)
        ComputeLimits();
}

// ---------------------------------------------------------------- searches

int64_t CPulseWidthSearch::Pos(int c, int i) const
{
    return m_doc->GetChannelPosByAryIndex(c, i);
}

// Sets m_begin and m_end in search direction from the position, the entries, the bars and the
// invalid samples; false means there is nothing to search. Going forward from position 0 with 100
// invalid samples and the end at 5000 gives 100 to 5000.
bool CPulseWidthSearch::SetRange()
{
    const int len = static_cast<int>(m_doc->GetRecordLength());
    const double ds = m_doc->GetBarPos(CBarList::kDataStartBar), dp = m_doc->GetBarPos(CBarList::kDataStopBar);
    m_ds = ds < 0 || ds > len ? 0 : static_cast<int>(ds);
    m_dp = dp < 0 || dp > len ? len : static_cast<int>(dp);
    // The inner max keeps the upper bound from falling below the lower one when Dp stands before
    // Ds, which std::clamp does not allow.
    if (m_doc->IsAnalyticRange())
        m_position = std::clamp(m_position, m_ds, std::max(m_ds, m_dp));
    const bool unknown = m_doc->HasUnknowSamples();
    const int n = m_doc->GetUnknowSize();
    const int start = FindStartAtPos(*m_doc, m_c.startEntry), end = FindEndAtPos(*m_doc, m_c.endEntry);
    if (m_forward) {
        if (m_position < start || m_position == -1)
            m_position = start;
        m_begin = m_position;
        if (unknown && m_begin < n)
            m_begin = n;
        m_end = end;
        // The whole range lies within the invalid samples.
        if (unknown && m_end < n)
            return false;
    } else {
        // A position of -1 is not above end, so it needs its own test to be replaced.
        if (m_position > end || m_position == -1)
            m_position = end;
        m_begin = m_position;
        m_end = start;
        if (unknown && m_end < n)
            m_end = n;
        if (m_doc->IsAnalyticRange() && m_end < m_ds)
            m_end = m_ds;
    }
    return m_begin != m_end;
}

// Stretch i runs from entry i to entry i + 1, and the last one to Dp. Its start is moved past the
// invalid samples and then up to Ds, so the later of the two decides: entries at 40 and 100 with
// Ds at 60 give 60 to 100, a width of 40. A stretch starting at sample 0 is moved past the invalid
// samples only when always is set.
CPulseWidthSearch::Stretch CPulseWidthSearch::ForwardStretch(int c, int i, bool always) const
{
    const int count = m_doc->GetChannelAryCount(c);
    const bool unknown = m_doc->HasUnknowSamples();
    const int64_t n = m_doc->GetUnknowSize();
    Stretch st;
    st.s = Pos(c, i);
    if (unknown && st.s < n && (always || st.s != 0))
        st.s = n;
    st.e = i + 1 < count ? Pos(c, i + 1) : m_dp;
    if (m_ds > st.s) {
        st.s = m_ds;
        st.e = Pos(c, i + 1);
    }
    return st;
}

// Running minimum of one pass: the first width is taken as it stands, and a later zero width does
// not replace it.
void CPulseWidthSearch::Track(double w, bool first)
{
    if (first)
        m_minWidth = w;
    else if (w > 0 && w < m_minWidth)
        m_minWidth = w;
}

// Stops at the first match from m_cursor on and leaves the cursor one past it, where the next call
// continues. In Min Value one pass finds the minimum and a second the next stretch equal to it:
// widths 5, 3, 8, 3 stop at index 1, then at 3, and then the search fails because the cursor has
// passed i1.
bool CPulseWidthSearch::SearchForward(int c)
{
    const int i0 = m_doc->GetChannelAryIndexByPos(c, static_cast<uint32_t>(std::max(m_begin, 0)));
    const int i1 = m_doc->GetChannelAryIndexByPos(c, static_cast<uint32_t>(std::max(m_end, 0)));
    if (i0 < 0 || i1 < 0)
        return false;  // no transitions: no stretch to examine
    // Moves a cursor that lies before the range up to it; only a pending restart sets it back to
    // i0.
    m_cursor = std::max(m_cursor, i0);
    if (m_cursor > i1)
        return false;
    if (m_pending) {
        m_cursor = i0;
        m_pending = false;
    }
    const bool minMode = m_c.mode == kPulseMinValue;
    for (int i = m_cursor; i <= i1; ++i) {
        const Stretch st = ForwardStretch(c, i, false);
        const double w = ConvertWidth(st.e - st.s);
        if (!minMode) {
            // A width of 0 is an empty stretch, which kPulseBelow would otherwise report as a
            // pulse.
            if (IsMatch(w) && !(m_c.mode == kPulseBelow && w == 0)) {
                m_position = static_cast<int>(st.s);
                m_cursor = i + 1;
                return true;
            }
        } else if (!m_minKnown) {
            Track(w, i == m_cursor);
            // The minimum counts as known only once the pass has reached i1. Later calls reuse it
            // until RestartAtMovedBar clears it.
            if (i == i1)
                m_minKnown = true;
        }
    }
    if (!minMode)
        return false;
    for (int i = m_cursor; i <= i1; ++i) {
        const Stretch st = ForwardStretch(c, i, true);
        // Both sides come from ConvertWidth, so an exact comparison works. In time display, widths
        // that are cut to the same value count as equal.
        if (ConvertWidth(st.e - st.s) == m_minWidth) {
            m_position = static_cast<int>(st.s);
            m_cursor = i + 1;
            return true;
        }
    }
    return false;
}

// Counterpart of SearchForward with m_begin above m_end: stretch i ends at entry i, and the cursor
// moves down. m_position still receives the start of the stretch, not the end that was met first.
bool CPulseWidthSearch::SearchBackward(int c)
{
    const int i0 = m_doc->GetChannelAryIndexByPos(c, static_cast<uint32_t>(std::max(m_begin, 0)));
    const int i1 = m_doc->GetChannelAryIndexByPos(c, static_cast<uint32_t>(std::max(m_end, 0)));
    if (i0 < 0 || i1 < 0)
        return false;
    // A forward hit leaves the cursor one past the found stretch; min brings it back to the entry
    // of the begin position.
    m_cursor = std::min(m_cursor, i0);
    if (m_cursor < i1)
        return false;
    if (m_pending) {
        m_cursor = i0;
        m_pending = false;
    }
    const bool unknown = m_doc->HasUnknowSamples();
    const int64_t n = m_doc->GetUnknowSize();
    // The lowest start a stretch may have: Ds or the end of the invalid samples, whichever is
    // later.
    const int64_t floor = unknown && n > m_ds ? n : m_ds;
    const bool minMode = m_c.mode == kPulseMinValue;
    const int atDp = m_doc->GetChannelAryIndexByPos(c, static_cast<uint32_t>(m_dp));
    for (int i = m_cursor; i >= i1; --i) {
        int64_t e = Pos(c, i);
        // If the last entry of the walk stands at Ds or within the invalid samples, no usable
        // stretch ends there.
        if (!minMode && i == i1 && (e == m_ds || (unknown && n >= e)))
            break;
        int64_t s = i - 1 > i1 ? Pos(c, i - 1) : floor;
        // No transition closes the stretch that runs into Dp, so Min Value measures it from its
        // entry to the bar.
        if (minMode && e < m_dp && i == atDp) {
            s = Pos(c, i);
            e = m_dp;
        }
        const double w = ConvertWidth(e - s);
        if (!minMode) {
            if (IsMatch(w) && !(m_c.mode == kPulseBelow && w == 0)) {
                m_position = static_cast<int>(s);
                m_cursor = i - 1;
                return true;
            }
        } else if (!m_minKnown) {
            Track(w, i == m_cursor);
            if (i == i1)
                m_minKnown = true;
        }
    }
    if (!minMode)
        return false;
    for (int i = m_cursor; i >= i1; --i) {
        const int64_t e = Pos(c, i);
        int64_t s = i > i1 ? Pos(c, i - 1) : m_ds;
        if (unknown && s < n)
            s = n;
        if (ConvertWidth(e - s) == m_minWidth) {
            m_position = static_cast<int>(s);
            m_cursor = i - 1;
            return true;
        }
    }
    return false;
}

// Runs one step from the kept place. A hit moves the bar, sets the address text and becomes the
// new place; a miss restores the place and shows the failure box. A running capture, refused
// limits or a missing row return false without that box.
bool CPulseWidthSearch::Search(bool forward)
{
    if (!m_doc || m_doc->IsRunning())
        return false;
    if (!ValidateLimits())
        return false;
    const CViewItem* row = SelectedRow();
    if (!row)
        return false;
    m_forward = forward;
    if (m_pending)
        m_position = forward ? FindStartAtPos(*m_doc, m_c.startEntry) : FindEndAtPos(*m_doc, m_c.endEntry);
    else if (forward && m_foundBackward) {
        // A backward hit on stretch i leaves the cursor at i - 1, and forward stretch i - 1 is
        // that same stretch. After a hit between entries 4 and 5 the cursor is 4, and the added
        // step lets Next go on at 5 instead of finding it again.
        ++m_cursor;
        m_foundBackward = false;
    }
    // Saved because SetRange and the walks change both values even when nothing is found.
    const int keptPosition = m_position, keptCursor = m_cursor;
    const int c = Channel();
    bool found = false;
    // A bus gives channel -1, skips the walk and ends in the failure box.
    if (c >= 0 && c < CVelmoraDoc::kDataChannels && SetRange())
        found = forward ? SearchForward(c) : SearchBackward(c);
    if (found) {
        const int d = static_cast<int>(m_doc->GetBarPos(CBarList::kDataStartBar));
        // The stretch may begin before Ds or within the invalid samples; the reported position is
        // lifted past both.
        if (m_position < d)
            m_position = d;
        if (m_doc->HasUnknowSamples() && m_position < m_doc->GetUnknowSize())
            m_position = m_doc->GetUnknowSize();
        if (moveBar)
            moveBar(m_position, m_c.movedBar);
        m_address = plat::LoadString(kIdsAddress) + std::to_string(TriggerRelativeAddress(*m_doc, m_position));
        m_foundBackward = !forward;
        return true;
    }
    m_position = keptPosition;
    m_cursor = keptCursor;
    Box(plat::LoadString(kIdsSearchFailed), plat::MB_ICONERROR);
    return false;
}

// Counts matches without touching m_position, m_cursor or the stored minimum. -1 means refused,
// while 0 also covers a bus, a missing row and an empty range. m_ds and m_dp are overwritten, and
// SetRange sets them again before a search walks.
int CPulseWidthSearch::Statistics()
{
    if (!m_doc || m_doc->IsRunning())
        return -1;
    if (!ValidateLimits())
        return -1;
    const CViewItem* row = SelectedRow();
    const int c = Channel();
    if (!row || c < 0 || c >= CVelmoraDoc::kDataChannels)
        return 0;
    const CParamClass& p = m_doc->GetParam();
    if (p.GetCompression() && ((p.GetCompressionType() == 1 && c >= 24 && c <= 31) ||
                               (p.GetCompressionType() == 2 && c >= 16 && c <= 31)))
        return 0;
    const int len = static_cast<int>(m_doc->GetRecordLength());
    const double ds = m_doc->GetBarPos(CBarList::kDataStartBar), dp = m_doc->GetBarPos(CBarList::kDataStopBar);
    m_ds = ds < 0 || ds > len ? 0 : static_cast<int>(ds);
    m_dp = dp < 0 || dp > len ? len : static_cast<int>(dp);
    const int start = FindStartAtPos(*m_doc, m_c.startEntry), end = FindEndAtPos(*m_doc, m_c.endEntry);
    if (start == end)
        return 0;
    int lo = m_doc->HasUnknowSamples() ? m_doc->GetUnknowSize() : 0, hi = len;
    if (m_doc->IsAnalyticRange()) {
        lo = std::max(lo, m_ds);
        hi = std::min(hi, m_dp);
    }
    // The counted range is the overlap of all the limits: entries at 0 and 5000, 100 invalid
    // samples and an analytic range from 200 to 3000 leave 200 to 3000.
    lo = std::max(lo, start);
    hi = std::min(hi, end);
    const int i0 = m_doc->GetChannelAryIndexByPos(c, static_cast<uint32_t>(std::max(lo, 0)));
    const int i1 = m_doc->GetChannelAryIndexByPos(c, static_cast<uint32_t>(std::max(hi, 0)));
    if (i0 < 0 || i1 < 0)
        return 0;
    const std::vector<uint32_t>& list = m_doc->GetChannelAry(c);
    const int count = static_cast<int>(list.size());
    const bool unknown = m_doc->HasUnknowSamples();
    const int64_t n = m_doc->GetUnknowSize();
    const int64_t length = len;
    // The stretches of the forward search, read from the list in place.
    auto general = [&](int i) -> int64_t {
        int64_t s = list[static_cast<size_t>(i)];
        if (unknown && s < n && s != 0)
            s = n;
        const int64_t next = i + 1 < count ? list[static_cast<size_t>(i) + 1] : length;
        int64_t e = i + 1 < count ? next : m_dp;
        if (m_ds > s) {
            s = m_ds;
            e = next;
        }
        return e - s;
    };
    // Only the stretches that begin before Ds or the end of the invalid samples, and the last
    // one, need those rules; the others are the distance to the next entry.
    const int64_t edge = std::max<int64_t>(m_ds, unknown ? n : 0);
    // Entries ascend, so those needing the rules form one run at the front. With entries 0, 10,
    // 25, 40, Ds at 12, i0 = 1 and i1 = 3, entry 1 goes through general (12 to 25, width 13),
    // entry 2 is plain (15), and entry 3 has no successor and is general again.
    int plainFrom = i0;
    while (plainFrom <= i1 && list[static_cast<size_t>(plainFrom)] < edge)
        ++plainFrom;
    // count - 2 is the last entry with a successor, which keeps at[i + 1] inside the list.
    const int plainTo = std::min(i1, count - 2);
    const bool time = m_displayMode == kTimeDisplay;
    int64_t lastSamples = -1;
    double lastWidth = 0;
    // Keeps its own last result, because even a cached ConvertWidth asks the document for the
    // period at each call.
    auto width = [&](int64_t w) {
        if (!time)
            return static_cast<double>(w);
        if (w != lastSamples) {
            lastSamples = w;
            lastWidth = ConvertWidth(w);
        }
        return lastWidth;
    };
    // Calls pred once for each stretch from i0 to i1 in list order; the minimum pass below depends
    // on that through its first flag.
    auto countWhere = [&](auto pred) {
        int matches = 0;
        for (int i = i0; i < std::min(plainFrom, i1 + 1); ++i)
            matches += pred(width(general(i))) ? 1 : 0;
        const uint32_t* at = list.data();
        for (int i = plainFrom; i <= plainTo; ++i)
            matches += pred(width(static_cast<int64_t>(at[i + 1]) - at[i])) ? 1 : 0;
        // The max prevents double counting when the front run reaches the end: with 4 entries all
        // before the edge and i1 = 3, plainFrom is 4 and plainTo is 2, so a start at 3 would count
        // entry 3 twice.
        for (int i = std::max(plainTo + 1, plainFrom); i <= i1; ++i)
            matches += pred(width(general(i))) ? 1 : 0;
        return matches;
    };
    if (m_c.mode == kPulseMinValue) {
        bool first = true;
        double minimum = 0;
        // This pass only collects the minimum, by the same rule as Track, and its count is
        // dropped.
        countWhere([&](double w) {
            if (first || (w > 0 && w < minimum))
                minimum = w;
            first = false;
            return false;
        });
        return countWhere([minimum](double w) { return w == minimum; });
    }
    // Read once here, whereas IsMatch would parse the texts again for each stretch.
    const double least = TextValue(m_c.minText), most = TextValue(m_c.maxText);
    switch (m_c.mode) {
    case kPulseInRange: return countWhere([least, most](double w) { return least <= w && w <= most; });
    case kPulseAbove: return countWhere([least](double w) { return w > least; });
    case kPulseEqual: return countWhere([least](double w) { return w == least; });
    case kPulseBelow: return countWhere([least](double w) { return w < least && w != 0; });
    default: return 0;
    }
}

}  // namespace velmora
