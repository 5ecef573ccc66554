/*
 * Answers which span of a channel's transition list a sample position falls in, and how long the
 * level there lasts. Position lookups are binary searches, while widths and ends come from
 * neighbouring entries, with the record length closing the last span. The object only points at
 * the list, so the list must outlive it and stay sorted in ascending order. FirstEndingAtOrAfter
 * suits forward walks from a known span, and Prefetch repeats its opening guess to load that
 * memory early.
 */
#include "channel_spans.h"

#include "velmora_doc.h"

#include <algorithm>

namespace velmora {

CChannelSpans::CChannelSpans(const CVelmoraDoc& doc, int dataChannel)
    : m_recordLength(doc.GetRecordLength())
{
    if (dataChannel >= 0 && dataChannel < CVelmoraDoc::kDataChannels)
        m_list = &doc.m_transitions[static_cast<size_t>(dataChannel)];
}

CChannelSpans::CChannelSpans(const std::vector<uint32_t>* list, uint32_t recordLength)
    : m_list(list), m_recordLength(recordLength)
{
}

int CChannelSpans::IndexByPos(double pos) const
{
    if (!m_list || m_list->empty())
        return -1;
    // upper_bound stops at the first transition after pos, so the one before it is the answer.
    // With {10, 20, 30}, pos 20 stops at entry 2 and gives 1, while pos 5 gives -1.
    auto it = std::upper_bound(m_list->begin(), m_list->end(), pos,
                               [](double p, uint32_t t) { return p < static_cast<double>(t); });
    return static_cast<int>(it - m_list->begin()) - 1;
}

int CChannelSpans::EdgeInfo(double pos, int& index, bool& level, int& width) const
{
    index = IndexByPos(pos);
    if (index < 0) {
        level = false;
        width = 0;
        return 0;
    }
    level = index % 2 == 0;
    const uint32_t end = SpanEnd(index);
    width = static_cast<int>(end - PosByIndex(index));
    // The fraction of pos is dropped: 12.7 in a span ending at 20 gives 8. A pos beyond the end
    // gives 0.
    return std::max(0, static_cast<int>(end) - static_cast<int>(pos));
}

int CChannelSpans::PulseWidth(int i, bool& level) const
{
    // Set before the range check, so level is written even when the width returned is 0.
    level = i % 2 == 0;
    if (i < 0 || i >= Count())
        return 0;
    return static_cast<int>(SpanEnd(i) - PosByIndex(i));
}

bool CChannelSpans::LevelAt(double pos, bool& level) const
{
    const int i = IndexByPos(pos);
    if (Count() == 0)
        return false;
    // Before the first transition the channel reads low, and the call still succeeds.
    level = i >= 0 && i % 2 == 0;
    return true;
}

int CChannelSpans::FirstEndingAtOrAfter(int from, double s) const
{
    const int n = Count();
    // Also catches an empty list, which keeps n above zero for the division below.
    if (from >= n)
        return n;
    from = std::max(from, 0);
    auto below = [&](int i) { return static_cast<double>(SpanEnd(i)) < s; };
    if (!below(from))
        return from;
    // Guess from the average span width, then gallop and halve around the guess:
    // the cost follows how far the guess is off, not the list length.
    int lo = from + 1, hi = n;
    const double avg = m_recordLength > 0 ? static_cast<double>(m_recordLength) / n : 1.0;
    const double ahead = (s - static_cast<double>(SpanEnd(from))) / std::max(avg, 1e-9);
    // With a record of 1000 and 100 transitions the average is 10; from 0 ending at 10 and s =
    // 210, ahead is 20 and the guess is 21.
    const int guess = static_cast<int>(std::min<double>(n - 1, from + 1 + std::max(0.0, ahead)));
    if (guess > lo) {
        if (below(guess)) {
            lo = guess + 1;
        } else {
            hi = guess;
            // hi stays an index known not to be below s, and the stride doubles until a probe
            // falls below it.
            for (int step = 1; hi - step >= lo; step *= 2) {
                if (below(hi - step)) {
                    lo = hi - step + 1;
                    break;
                }
                hi -= step;
            }
        }
    }
    for (int step = 1; lo < hi; step *= 2) {
        const int probe = std::min(lo + step - 1, hi - 1);
        if (!below(probe)) {
            hi = probe;
            break;
        }
        lo = probe + 1;
    }
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (below(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void CChannelSpans::Prefetch(int from, double s) const
{
    const int n = Count();
    if (from < 0 || from >= n || m_recordLength == 0)
        return;
    // The same guess as the search, with the cache lines either side of it
    // that its gallop usually reaches.
    const double avg = static_cast<double>(m_recordLength) / n;
    const double ahead = (s - static_cast<double>(SpanEnd(from))) / avg;
    // When s is not past the end of span from, the search returns at once and needs no other
    // entries. The negated test also stops a NaN.
    if (!(ahead > 0))
        return;
    const int guess = static_cast<int>(std::min<double>(n - 1, from + 1 + ahead));
    constexpr int kLineBytes = 64;
    constexpr int kLinesEachSide = 4;
    constexpr int kPerLine = kLineBytes / static_cast<int>(sizeof(uint32_t));
    const int lo = std::max(from + 1, guess - kLinesEachSide * kPerLine);
    const int hi = std::min(n - 1, guess + kLinesEachSide * kPerLine);
    if (lo > hi)
        return;
    const uintptr_t last = reinterpret_cast<uintptr_t>(m_list->data() + hi);
    uintptr_t line = reinterpret_cast<uintptr_t>(m_list->data() + lo);
    // Starting from the line boundary makes the stride touch the line holding the last entry,
    // which a start in mid-line could step over.
    for (line -= line % kLineBytes; line <= last; line += kLineBytes)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

}  // namespace velmora
