// Packet list: the layout walk shared by counting, the line table, painting and
// tooltips, and the synch with the waveform views.
#include <algorithm>

#include "capture_host.h"
#include "packet_list_model.h"

namespace velmora {

// Only stores the size. Line numbers and the line table keep the old width until Relayout runs.
void CPacketListModel::SetClientSize(int width, int height)
{
    m_nClientWidth = width;
    m_nClientHeight = height;
}

// Lays out one row from left to right, wrapping as needed, and reports each cell and each caption
// of a data run through the callbacks; either may be empty. Counting, the line table and
// FindLineStart all use this walk, so they agree on where lines break as long as the client width
// and the shown columns stay the same. It also stores the chosen width in the data fields, so it
// is not a pure query.
void CPacketListModel::WalkRow(int rowIndex, int firstLine, const std::function<void(const PacketCellPlace&)>& cell,
                               const std::function<void(const PacketRunCaption&)>& caption)
{
    CPacketRow* row = m_shown.GetRow(rowIndex);
    if (!row)
        return;
    const int limit = m_nClientWidth - kRightMargin;
    int line = firstLine;
    int x = kFirstCellX;
    bool lineHasCell = false;
    auto place = [&](PacketCellPlace::Kind kind, CPacketField* f, int index, int w, int runPlace) {
        if (cell)
            cell(PacketCellPlace{kind, line, x, w, f, index, runPlace});
        x += w;
        lineHasCell = true;
    };
    // Clearing lineHasCell is what stops a cell wider than the window from wrapping again and
    // again: the wrap tests for fields ask for a cell already on the line.
    auto newLine = [&] {
        ++line;
        x = kContinuationX;
        lineHasCell = false;
    };
    auto closeRun = [&](int left, int right, const CPacketField* f) {
        if (caption)
            caption(PacketRunCaption{line, left, right, f});
    };
    if (m_bShowPacket)
        place(PacketCellPlace::Fixed, &row->m_packet, -1, row->m_packet.m_nWidth, 0);
    if (m_bShowName)
        place(PacketCellPlace::Fixed, &row->m_name, -1, row->m_name.m_nWidth, 0);
    if (m_bShowTimeStamp)
        place(PacketCellPlace::Fixed, &row->m_timeStamp, -1, row->m_timeStamp.m_nWidth, 0);
    x += kCellGap;

    // A field takes part when the builder gave it a width (its caption or text is not empty).
    const int n = row->GetFieldCount();
    auto eligible = [&](int i) { return CellWidth(*row->GetField(i)) > 0; };
    // Looks past fields without width, so a hidden field between two data fields does not split
    // their run.
    auto nextEligible = [&](int i) {
        for (int j = i + 1; j < n; ++j)
            if (eligible(j))
                return j;
        return -1;
    };
    bool inRun = false;
    bool firstOnLine = true;
    int runLeft = 0, runSum = 0, runPlace = 0;
    const CPacketField* previous = nullptr;
    for (int i = 0; i < n; ++i) {
        if (!eligible(i))
            continue;
        CPacketField* f = row->GetField(i);
        // An unflagged field stands alone with its own width. Flagged fields that follow one
        // another form a run that shares one caption.
        if (!f->GetFlag()) {
            if (x + f->m_nWidth > limit && lineHasCell)
                newLine();
            place(PacketCellPlace::Field, f, i, f->m_nWidth, 0);
            continue;
        }
        const int next = nextEligible(i);
        const bool nextData = next >= 0 && row->GetField(next)->GetFlag();
        if (!inRun) {
            inRun = true;
            firstOnLine = true;
            runLeft = x;
            runSum = 0;
            runPlace = 0;
        }
        const int textWidth = DataCellWidth(*f);
        const int fullWidth = CellWidth(*f);
        // A cell with more data after it takes its text width. The last one does too if it fits
        // and is not first on its line, else it takes the full width. With limit 200, text 15 and
        // full width 30, a last cell at x 180 stays with width 15, while at x 190 it takes 30 and
        // wraps.
        int w = nextData ? textWidth : (x + textWidth <= limit && !firstOnLine ? textWidth : fullWidth);
        if (x + w > limit && lineHasCell) {
            // The part of the run left on the old line gets its own caption, ended by the previous
            // field. If the run has no cell there yet, there is nothing to caption.
            if (!firstOnLine)
                closeRun(runLeft, x, previous);
            newLine();
            firstOnLine = true;
            runLeft = x;
            runSum = 0;
            if (!nextData)
                w = fullWidth;
        }
        f->m_nWidth = w;
        // The place in the run counts on across a wrap, so the third cell is 3 even when it starts
        // a new line.
        place(PacketCellPlace::Field, f, i, w, ++runPlace);
        runSum += w;
        firstOnLine = false;
        previous = f;
        if (!nextData) {
            // A caption wider than the cells under it pushes the following cells right: cells of
            // 40 under a caption of 65 move x by 25. After a wrap, only the cells on the last line
            // are summed.
            const int captionWidth = CaptionWidth(*f);
            if (runSum < captionWidth)
                x += captionWidth - runSum;
            closeRun(runLeft, x, f);
            inRun = false;
        }
    }
    x += kCellGap;
    // The length cell may use the right margin that fields keep free, as it is tested against the
    // whole client width. A width of 1 or less means no cell.
    if (row->m_length.m_nWidth > 1) {
        if (x + row->m_length.m_nWidth > m_nClientWidth)
            newLine();
        place(PacketCellPlace::Length, &row->m_length, -1, row->m_length.m_nWidth, 0);
    }
}

int CPacketListModel::CountLines()
{
    m_rowFirstLine.assign(static_cast<size_t>(m_shown.GetCount()), 0);
    int lines = 0;
    for (int r = 0; r < m_shown.GetCount(); ++r) {
        m_rowFirstLine[static_cast<size_t>(r)] = lines;
        int last = lines;
        WalkRow(r, lines, [&last](const PacketCellPlace& c) { last = std::max(last, c.line); });
        lines = last + 1;
    }
    m_nTotalLines = lines;
    return lines;
}

int CPacketListModel::RowFirstLine(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rowFirstLine.size()) ? m_rowFirstLine[static_cast<size_t>(row)] : -1;
}

void CPacketListModel::BuildLineTable()
{
    m_lineTable.clear();
    m_lineTable.reserve(static_cast<size_t>(m_nTotalLines));
    std::vector<bool> seen;
    for (int r = 0; r < m_shown.GetCount(); ++r) {
        const CPacketRow* row = m_shown.GetRow(r);
        const size_t base = m_lineTable.size();
        seen.clear();
        WalkRow(r, 0, [&](const PacketCellPlace& c) {
            const size_t at = base + static_cast<size_t>(c.line);
            while (m_lineTable.size() <= at) {
                m_lineTable.emplace_back(-1, -1);
                seen.push_back(false);
            }
            if (c.kind != PacketCellPlace::Field)
                return;
            auto& e = m_lineTable[at];
            if (!seen[static_cast<size_t>(c.line)]) {
                e.first = c.field->GetPosition();
                seen[static_cast<size_t>(c.line)] = true;
            }
            e.second = c.field->GetPosition();
        });
        if (m_lineTable.size() == base)
            m_lineTable.emplace_back(-1, -1);
        // The row's first line takes the position of field 0 even if that field is hidden or
        // wrapped to the next line, so a row can be found by its start.
        if (row->GetFieldCount() > 0) {
            m_lineTable[base].first = row->GetField(0)->GetPosition();
            if (!seen.empty() && !seen[0])
                m_lineTable[base].second = -1;
        }
    }
    m_nFirstPacketPos = m_nLastPacketPos = -1;
    const int count = m_shown.GetCount();
    for (int r = 0; r < count; ++r) {
        const CPacketRow* row = m_shown.GetRow(r);
        const CPacketField* f0 = row->GetField(0);
        // Skips leading rows whose single field has no position, but settles for the last row if
        // no other qualifies.
        if (row->GetFieldCount() > 1 || (f0 && f0->GetPosition() >= 0) || r == count - 1) {
            m_nFirstPacketPos = f0 ? f0->GetPosition() : -1;
            break;
        }
    }
    for (int r = count - 1; r >= 0; --r) {
        const CPacketRow* row = m_shown.GetRow(r);
        const int fields = row->GetFieldCount();
        if (fields == 0)
            continue;
        m_nLastPacketPos = row->GetField(fields - 1)->GetPosition();
        // A final field without a position, below 0, gives way to the one before it.
        if (m_nLastPacketPos < 0 && fields > 1)
            m_nLastPacketPos = row->GetField(fields - 2)->GetPosition();
        break;
    }
}

// Needed after the rows, shown columns or width change. Counting comes first, because the table is
// reserved from its total.
void CPacketListModel::Relayout()
{
    CountLines();
    BuildLineTable();
}

bool CPacketListModel::FindLineStart(int line, int& row, int& where) const
{
    if (line < 0 || line >= m_nTotalLines || m_rowFirstLine.empty())
        return false;
    const auto it = std::upper_bound(m_rowFirstLine.begin(), m_rowFirstLine.end(), line);
    row = static_cast<int>(it - m_rowFirstLine.begin()) - 1;
    const int first = m_rowFirstLine[static_cast<size_t>(row)];
    if (line == first) {
        where = -1;
        return true;
    }
    where = -1;
    bool found = false;
    // On a continuation line, where becomes the index of its first field, or -2 if the line starts
    // with the length cell; -1 is kept for the row's start. The cast is needed because the walk
    // stores widths.
    const_cast<CPacketListModel*>(this)->WalkRow(row, first, [&](const PacketCellPlace& c) {
        if (found || c.line != line)
            return;
        found = true;
        where = c.kind == PacketCellPlace::Length ? -2 : c.fieldIndex;
    });
    return true;
}

// ---------------------------------------------------------------- synch

int CPacketListModel::GetSyncMode() const
{
    if (!m_bSyncOn)
        return -1;
    // Adds 2 when the list aligns on its middle line instead of its top, and 1 when the wave
    // aligns on its left edge instead of its centre. The result is 0 to 3, or -1 with the synch
    // off.
    return (m_bListTop ? 0 : 2) + (m_bWaveMiddle ? 0 : 1);
}

int CPacketListModel::GetMiddleLine(int line) const
{
    return std::min(line + GetVisibleLines() / 2, m_nTotalLines - 1);
}

void CPacketListModel::ClampFirstVisible()
{
    // The inner max keeps the upper bound at 0 for an empty list, since std::clamp requires bounds
    // in order.
    m_nFirstVisible = std::clamp(m_nFirstVisible, 0, std::max(0, m_nTotalLines - 1));
}

// Takes the top or middle line's first position as the wave's target. A line without one holds -1,
// which SyncWaveToPosition ignores, so the wave stays where it is.
void CPacketListModel::WaveFollowList()
{
    const int mode = GetSyncMode();
    if (mode < 0 || m_nTotalLines == 0)
        return;
    const int line = mode <= 1 ? m_nFirstVisible : GetMiddleLine(m_nFirstVisible);
    if (line >= 0 && line < static_cast<int>(m_lineTable.size()))
        SyncWaveToPosition(m_lineTable[static_cast<size_t>(line)].first);
}

void CPacketListModel::SyncWaveToPosition(int p)
{
    const int mode = GetSyncMode();
    if (mode < 0 || p < 0 || m_shown.GetCount() == 0 || !m_doc)
        return;
    for (IWaveViewOps* view : m_doc->GetWaveViews()) {
        if (mode == 0 || mode == 2)
            view->SetCenterPosition(p);
        else
            view->SetCenterPosition(p + view->GetHalfScreenSamples());
    }
}

// The counterpart of that shift for positions coming from the wave: with one view of half screen
// 200, 1200 goes back to 1000, and 150 stops at 0.
double CPacketListModel::ShiftForWaveLeft(double p) const
{
    const int mode = GetSyncMode();
    if ((mode == 1 || mode == 3) && m_doc)
        for (IWaveViewOps* view : m_doc->GetWaveViews())
            p = std::max(0.0, p - view->GetHalfScreenSamples());
    return p;
}

int CPacketListModel::FindLine(double p, bool showRule) const
{
    if (m_nFirstPacketPos >= p)
        return 0;
    // Without showRule, a last position of 0 or below does not count as an end, and the search
    // below decides.
    if (p >= m_nLastPacketPos && (showRule || m_nLastPacketPos > 0))
        return m_nTotalLines - 1;
    const int n = static_cast<int>(m_lineTable.size());
    for (int i = 0; i < n; ++i) {
        const auto& e = m_lineTable[static_cast<size_t>(i)];
        if (e.first < 0)
            continue;
        // A line reaches up to just before the next line that has a position, so gaps belong to
        // the line before them: with lines starting at 100 and 200, position 150 finds the first.
        // Only the last such line uses its own end.
        int end = e.second;
        for (int j = i + 1; j < n; ++j)
            if (m_lineTable[static_cast<size_t>(j)].first != -1) {
                end = m_lineTable[static_cast<size_t>(j)].first - 1;
                break;
            }
        if (e.first <= p && p <= end)
            return i;
    }
    return -1;
}

// Returns true only when the first visible line has changed, so the caller can tell whether the
// list moved. A position that no line covers leaves the list alone.
bool CPacketListModel::SyncToPosition(double p)
{
    if (m_lineTable.empty())
        return false;
    const int r = FindLine(ShiftForWaveLeft(p), false);
    if (r < 0)
        return false;
    const int mode = GetSyncMode();
    const int first = mode >= 2 ? std::max(0, r - GetVisibleLines() / 2) : r;
    if (first == m_nFirstVisible)
        return false;
    m_nFirstVisible = first;
    return true;
}

void CPacketListModel::ShowPosition(double p)
{
    if (m_lineTable.empty())
        return;
    int r = FindLine(ShiftForWaveLeft(p), true);
    // Unlike SyncToPosition, a position without a line goes to the top of the list.
    if (r < 0)
        r = 0;
    const int mode = GetSyncMode();
    m_nFirstVisible = mode >= 2 ? std::max(0, r - GetVisibleLines() / 2) : r;
}

}  // namespace velmora
