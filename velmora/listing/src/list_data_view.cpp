/*
 * Draws a capture as a scrolling table, one column per top-level row of the document and one line
 * per sample or change, into an off-screen image that paintEvent copies to the viewport before
 * adding the bar lines. Scrolling, resizing and document hints change m_first, m_horzOffset,
 * m_columns or m_geo and then redraw that image; a bare viewport update would show the old
 * contents. Column widths come from names, field kinds and number format, and header and cells
 * share the same offsets so they line up. After new data the redraw goes through m_ui, and the
 * document's list event is then set.
 */
#include "list_data_view.h"

#include "list_bus_source.h"
#include "list_pos_view.h"
#include "platform/profile.h"
#include "platform/scroll_event.h"
#include "platform/string_table.h"
#include "value_format.h"
#include "velmora_doc.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace velmora {

namespace {

// A row's name (ANSI bytes of the project) as the header shows it.
QString ShownName(const std::string& ansi)
{
    return QString::fromStdString(plat::AnsiForDisplay(ansi));
}

constexpr const char* kColorSection = "CustomColor";
constexpr uint32_t kGapColor = 8487040;

// The profile is asked on each call, and LoadColors calls this for each redraw of the buffer, so
// colours are not held in the view between redraws.
int ProfileColor(const char* key, int fallback)
{
    return plat::CProfile::Default()->GetInt(kColorSection, key, fallback);
}

QFont ListFont()
{
    QFont f(QStringLiteral("Helvetica"));
    f.setStyleHint(QFont::SansSerif);
    // In pixels, so a cell's text fits its 12-pixel row at any screen resolution.
    f.setPixelSize(11);
    return f;
}

// The eight probe colours of the channel symbols.
const QColor kProbeColors[8] = {QColor(128, 64, 0), QColor(255, 0, 0), QColor(255, 128, 0), QColor(255, 255, 0),
                                QColor(0, 160, 0), QColor(0, 0, 255), QColor(160, 0, 255), QColor(128, 128, 128)};

}  // namespace

// The double modulo also maps negative channels into 0 to 7: channel 10 gives 2, and channel -1
// gives -1, then 7, then 7, where a single modulo would index before the array.
QColor ListProbeColor(int channel) { return kProbeColors[((channel % 8) + 8) % 8]; }

// Red sits in the lowest byte and blue in the third, the reverse of QRgb, so a stored value must
// not go straight to QColor. For example 255 is pure red, and 3223857 is 49, 49, 49.
QColor ListColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Makes the image at least as wide as all screens side by side and as high as the tallest one, so
// resizing a window seldom reallocates it. Two screens of 1920 by 1080 need 3840 by 1080. A
// replaced image starts with undefined pixels, so the caller has to draw it afresh.
void EnsureDesktopImage(QImage& image, int minWidth, int minHeight)
{
    int w = minWidth, h = minHeight, screens = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        screens += s->geometry().width();
        h = std::max(h, s->geometry().height());
    }
    w = std::max(w, screens);
    if (image.width() < w || image.height() < h)
        image = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
}

// Only collects the document's state for the overload that takes plain values; the decision is
// made there, so the bar marker and other callers share one rule.
bool IsListTriggerBarDrawn(const CVelmoraDoc& doc)
{
    const CParamClass& p = doc.GetParam();
    return IsListTriggerBarDrawn(doc.IsTriggered(), p.IsRunTriggerPageMode(), p.GetTriggerPageInEffect(),
                                 doc.GetRecordLength(), p.GetTriggerPercent(), p.GetTriggerDelay());
}

TriggerFrame ListRunTriggerFrame(const CVelmoraDoc& doc)
{
    const CParamClass& p = doc.GetParam();
    TriggerFrame f;
    f.recordLength = doc.GetRecordLength();
    f.triggerPos = doc.GetBars().GetBarPositionAt(0);
    f.pageMode = p.IsRunTriggerPageMode();
    f.pages = p.GetRunTriggerPage();
    f.percent = p.GetTriggerPercent();
    f.delay = p.GetRunTriggerDelay();
    return f;
}

// One set of colours, filled by LoadColors at the start of a buffer redraw and handed down, so
// header and cells of one picture agree.
struct CListDataView::Colors {
    QColor background, grid, selectedHeader, header, even, odd, text;
};

// ---------------------------------------------------------------- bar marker

bool CBarMarker::RowLines(double position, int first, int clientHeight, int R, int& y0, int& y1) const
{
    // The position is cut to a whole row. With first 100 and R 12, position 103.7 gives row 103,
    // so y0 is 36 below m_top and y1 is 12 further down. R must not be zero.
    const int p = static_cast<int>(position);
    if (p < first || p > first + clientHeight / R)
        return false;
    y0 = (p - first) * R + m_top;
    y1 = y0 + R;
    return true;
}

void CBarMarker::Draw(QPainter& p, const CVelmoraDoc& doc, int first, int R, int clientWidth, int clientHeight) const
{
    int y0 = 0, y1 = 0;
    if (!RowLines(doc.GetBars().GetBarPosition(m_bar), first, clientHeight, R, y0, y1))
        return;
    p.setPen(QPen(ListColor(m_color), 1));
    p.drawLine(m_left, y0, clientWidth, y0);
    p.drawLine(m_left, y1, clientWidth, y1);
}

// Draws the document's bars in index order, so a later bar covers an earlier one on the same row.
// Bar 0 is left out when the trigger bar is not to be drawn. The marker's own bar and colour are
// overwritten on the way.
void CBarMarker::DrawAll(QPainter& p, const CVelmoraDoc& doc, int first, int R, int clientWidth, int clientHeight,
                         const std::function<void(int)>& each)
{
    const bool drawT = IsListTriggerBarDrawn(doc);
    // Held through the whole loop, so the bar count, colours and positions belong together. The
    // callback also runs under this lock and must not wait for a thread that needs it.
    auto lock = doc.LockBars();
    const CBarList& bars = doc.GetBars();
    for (int i = drawT ? 0 : 1; i < bars.GetBarCount(); ++i) {
        SetColor(bars.GetBarColor(i));
        SetBar(i);
        Draw(p, doc, first, R, clientWidth, clientHeight);
        if (each)
            each(i);
    }
}

// ---------------------------------------------------------------- view

CListDataView::CListDataView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName("ListDataView");
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to clear the viewport first, which avoids flicker but obliges paintEvent to
    // cover the whole area with the image.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    m_charWidth = std::max(1, QFontMetrics(ListFont()).horizontalAdvance(QLatin1Char('0')));
    // The marker counts its rows from the line below the header and top margin, which must match
    // where m_geo places the first row.
    m_barPainter.SetLeft(0);
    m_barPainter.SetTop(m_geo.headerHeight + m_geo.topMargin);
    // Scrolling follows the thumb when it is released, and the line and page steps.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (m_syncing)
            return;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: VScroll(kLineUp); break;
        case QAbstractSlider::SliderSingleStepAdd: VScroll(kLineDown); break;
        case QAbstractSlider::SliderPageStepSub: VScroll(kPageUp); break;
        case QAbstractSlider::SliderPageStepAdd: VScroll(kPageDown); break;
        case QAbstractSlider::SliderToMinimum: VScroll(kTop); break;
        case QAbstractSlider::SliderToMaximum: VScroll(kBottom); break;
        default: break;
        }
        // Qt applies its own slider position after this signal. Setting the bar to m_first here
        // keeps a line or page step from being replaced by Qt's value, and puts the bar back when
        // VScroll refused the step.
        SyncScrollBars();
    });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this,
            [this] { VScroll(kThumbPosition, verticalScrollBar()->sliderPosition()); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        if (m_syncing)
            return;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: HScroll(kLineUp); break;
        case QAbstractSlider::SliderSingleStepAdd: HScroll(kLineDown); break;
        case QAbstractSlider::SliderPageStepSub: HScroll(kPageUp); break;
        case QAbstractSlider::SliderPageStepAdd: HScroll(kPageDown); break;
        default: break;
        }
        SyncScrollBars();
    });
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this,
            [this] { HScroll(kThumbPosition, horizontalScrollBar()->sliderPosition()); });
    // The auto-scroll runs on this thread and stops with the view.
    m_autoScrollTimer.setInterval(plat::ScrollEventTimings::listStepMs.load());
    // Direction 1 steps one way and 2 the other. HScroll returns at once during a capture, so
    // ticks then change nothing although the timer keeps going.
    connect(&m_autoScrollTimer, &QTimer::timeout, this, [this] {
        if (m_autoScroll == 1)
            HScroll(kLineUp);
        else if (m_autoScroll == 2)
            HScroll(kLineDown);
    });
}

// The document is still used here, so it must outlive the view or be detached first with
// SetDocument(nullptr).
CListDataView::~CListDataView()
{
    // Comes before the rest of the teardown, because the work RedrawAfterData sends to the UI
    // thread uses this object.
    m_ui.Cancel();
    m_autoScrollTimer.stop();
    delete m_dragImage;
    if (m_doc)
        m_doc->RemoveView(this);
}

// Moves the view to another document, or to none with null. A field source passed in stays the
// caller's and must live as long as the view uses it; without one the view makes and owns a source
// over the document. The image is not redrawn here.
void CListDataView::SetDocument(CVelmoraDoc* doc, const IListBusFields* fields)
{
    if (m_doc)
        m_doc->RemoveView(this);
    m_doc = doc;
    m_ownFields.reset();
    if (doc && !fields) {
        m_ownFields = std::make_unique<CDocListBusFields>(*doc);
        fields = m_ownFields.get();
    }
    m_fields = fields;
    if (doc) {
        doc->AddView(this);
        // Taken before InitColumns, since the width of a bus column depends on the number format.
        m_format = doc->GetListFormat();
    }
    InitColumns();
    // Makes the next DrawColumns replace the widths just set with automatic ones.
    m_autoSize = true;
}

bool CListDataView::IsRunning() const { return m_doc && m_doc->m_bRunning.load(); }

// Starts the timer for directions 1 and 2; another value stops it.
void CListDataView::SetAutoScroll(int direction)
{
    m_autoScroll = direction;
    // Moves of the pointer past the edge keep the running beat (a restart would hold it back).
    if (direction == 1 || direction == 2) {
        if (!m_autoScrollTimer.isActive())
            m_autoScrollTimer.start();
    } else
        m_autoScrollTimer.stop();
}

// Opens the table at bar 0, with the position cut to a whole row. It only sets m_first; scroll
// bars and image follow with the next sizing or redraw.
void CListDataView::OnInitialUpdate()
{
    if (m_doc)
        m_first = static_cast<int>(m_doc->GetBars().GetBarPositionAt(0));
}

// ---------------------------------------------------------------- columns

int CListDataView::NameWidth(const CViewItem& row) const
{
    // A character per digit width, or the name's own width where its letters are wider, so
    // the header shows the whole name.
    const std::string name = row.GetName();
    const int byCount = static_cast<int>(name.size()) * m_charWidth;
    return std::max(byCount, QFontMetrics(ListFont()).horizontalAdvance(ShownName(name)));
}

// Distance from one member to the next. Header names, separator lines and level cells all advance
// by this value, so a change here moves them together, while a different step in one of them would
// break the alignment. A name narrower than kMemberStep gets that minimum, a wider one 4 pixels of
// air.
int CListDataView::MemberStep(const CViewItem& member) const
{
    const int w = NameWidth(member);
    return w < kMemberStep ? kMemberStep : w + 4;
}

// Works in characters first: L for the bus name plus V for the widest value, times the digit
// width. With symbols set it adds room for the member columns, counting the member channels plus
// two. ValuePart leaves the symbols out, as it needs the value area alone.
int CListDataView::BusContentWidth(const CViewItem& bus, bool symbols) const
{
    const int n = m_doc ? m_doc->GetChildChannelCount(&bus) : 0;
    const int L = static_cast<int>(std::string(bus.GetName()).size());
    int V = 0;
    const int items = m_fields ? m_fields->GetPacketItemCount(bus.GetId()) : 0;
    if (items == 0) {
        V = FormatValueWidth(m_format, n);
    } else {
        // A kind outside the ranges below has no width rule of its own and takes the part of the
        // record before it. Say a 4-letter name of kind 4000 whose value needs 2 characters gives
        // 6; a following 5-letter name of kind 2000 keeps the 2 and gives 7; a 4-letter name of
        // kind 1 counts its name twice and gives 8. V ends as 8.
        int previous = 0;
        for (int i = 0; i < items; ++i) {
            int kind = 0, bits = 0;
            std::string name;
            // A record that cannot be read is passed over and leaves the previous part as it was.
            if (!m_fields->GetPacketItem(bus.GetId(), i, kind, name, bits))
                continue;
            const int nameLen = static_cast<int>(name.size());
            int part = previous;
            if (kind == 1 || (kind >= 3000 && kind <= 3998)) {
                part = nameLen;
            } else if (kind >= 4000 && kind <= 4998) {
                // Starts as the table's format, and the result of the call below is not tested, so
                // a field source must leave base alone when it returns false.
                int base = m_format;
                m_fields->GetCodeCategory(bus.GetId(), static_cast<int16_t>(kind), base);
                part = FormatValueWidth(base, bits);
            }
            previous = part;
            V = std::max(V, nameLen + part);
        }
    }
    int width = (L + V) * m_charWidth;
    if (symbols)
        width += (n + 2) * kMemberStep;
    return width;
}

// Signals get room for the name plus the 6 pixels by which DrawHeader indents it. A collapsed bus
// gets the minimum width however long its name is.
int CListDataView::AutoSizeWidth(const CViewItem& row) const
{
    if (!row.IsBus())
        return std::max(kMinColumnWidth, NameWidth(row) + 6);
    return row.IsExpanded() ? BusContentWidth(row, true) : kMinColumnWidth;
}

// Builds one entry per top-level row, in document order, so index k here is the same k as in
// GetColumnRowIndex and DrawColumns. State is -1 for a signal, 0 for an expanded bus and 1 for a
// collapsed one; OnUpdate relies on it.
void CListDataView::InitColumns()
{
    m_columns.clear();
    if (!m_doc)
        return;
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        const CViewItem* row = m_doc->GetViewItem(i);
        // A row with a bus id belongs to that bus and is drawn inside its column, so it gets no
        // entry.
        if (row->GetBusId() != -1)
            continue;
        ListColumn c;
        const int members = m_doc->GetChildItemCount(row);
        if (!row->IsBus()) {
            c.state = -1;
            c.width = kMinColumnWidth;
        } else if (row->IsExpanded()) {
            c.state = 0;
            // Wider than AutoSizeWidth by one step per member. This width lasts only when the
            // columns are rebuilt while m_autoSize is off.
            c.width = BusContentWidth(*row, true) + kMemberStep * members;
        } else {
            c.state = 1;
            c.width = kMinColumnWidth;
        }
        // A hidden row keeps its entry with no width, so drawing and hit tests count alike.
        if (!row->IsShown())
            c.width = 0;
        m_columns.push_back(c);
    }
}

int CListDataView::GetColumnCount() const
{
    int n = 0;
    if (m_doc)
        for (int i = 0; i < m_doc->GetViewItemCount(); ++i)
            n += m_doc->GetViewItem(i)->GetBusId() == -1 ? 1 : 0;
    return n;
}

// Turns a column number into a row index of the document. For the rows bus, member, member,
// signal, column 0 gives 0 and column 1 gives 3. Column 2, just past the last, gives the row count
// 4, and column 3 gives -1. Callers must therefore test the upper bound before they fetch the row.
int CListDataView::GetColumnRowIndex(int k) const
{
    if (!m_doc || k < 0)
        return -1;
    int col = 0;
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i)
        if (m_doc->GetViewItem(i)->GetBusId() == -1 && col++ == k)
            return i;
    return col == k ? m_doc->GetViewItemCount() : -1;
}

// In viewport pixels, so it is negative for a column scrolled off to the left. A k past the end
// gives the right edge of the last column.
int CListDataView::ColumnLeft(int k) const
{
    int x = -m_horzOffset;
    for (int i = 0; i < k && i < static_cast<int>(m_columns.size()); ++i)
        x += m_columns[static_cast<size_t>(i)].width;
    return x;
}

// Width of the value area at the left of a bus column, after which the members start. It is the
// largest of the name as far as the column shows it, a digit per member, and the widest value.
int CListDataView::ValuePart(const CViewItem& bus, int w) const
{
    const int members = m_doc->GetChildItemCount(&bus);
    return std::max({std::min(w, NameWidth(bus)), members * m_charWidth, BusContentWidth(bus, false)});
}

// ---------------------------------------------------------------- cell texts

int CListDataView::SampleOfRow(int r) const
{
    if (m_doc->GetListDataMode() == 0)
        return r;
    return static_cast<int>(m_doc->GetChangedDot(r));
}

// A signal on a channel the capture does not have still keeps its column and header, but no cells.
// A bus counts as filled once it has at least one member channel.
bool CListDataView::RowHasCells(const CViewItem& row) const
{
    if (!m_doc->HasWaveData())
        return false;
    if (row.IsBus())
        return m_doc->GetChildChannelCount(&row) > 0;
    return row.GetChannel() < m_doc->GetChannelCount();
}

// The samples before GetUnknowSize have no known level and show U: with a size of 5 these are
// samples 0 to 4.
std::string CListDataView::LevelText(int dataChannel, int s) const
{
    if (m_doc->HasUnknowSamples() && s < m_doc->GetUnknowSize())
        return "U";
    int level = 0;
    m_doc->GetChannelLevelAt(dataChannel, static_cast<uint32_t>(s), level);
    return level ? "1" : "0";
}

// The flag stored beside the value is its field kind, which selects name, width and number base.
// Kind 0 keeps the table's own format and the default fields.
std::string CListDataView::BusText(const CViewItem& bus, int s) const
{
    if (m_doc->HasUnknowSamples() && s < m_doc->GetUnknowSize())
        return "U";
    const int id = bus.GetId();
    const auto pos = static_cast<uint32_t>(s);
    const uint64_t v = m_doc->GetBusPerData(id, pos);
    const auto kind = static_cast<int16_t>(m_doc->GetBusPerFlag(id, pos));
    BusCellFields f;
    f.base = m_format;
    if (kind != 0 && m_fields) {
        m_fields->GetPacketInfo(id, kind, f.name, f.bits);
        m_fields->GetCodeCategory(id, kind, f.base);
    }
    // These kinds show the text of a whole record instead of a number, so the position is first
    // turned into the record's index on the bus.
    if (kind >= 5000 && kind <= 5998)
        m_doc->GetBusValueText(id, m_doc->GetBusAryByPos(id, pos), f.recordText);
    return BusCellText(kind, v, f, m_format, m_doc->GetChildChannelCount(&bus));
}

// Text of one cell as the table would show it, or empty for a bad column, a hidden row, or a line
// outside the drawn span.
std::string CListDataView::CellText(int k, int r) const
{
    const int index = GetColumnRowIndex(k);
    // An index equal to the row count is the place after the last column, not a row.
    if (!m_doc || index < 0 || index >= m_doc->GetViewItemCount())
        return std::string();
    const CViewItem& row = *m_doc->GetViewItem(index);
    const CBarList& bars = m_doc->GetBars();
    // Must take the same arguments as the call in DrawCells, or the text reported here would
    // differ from what is on the screen.
    const ListRowSpan span = ListDrawnRows(m_first, m_geo.VisibleRows(), m_doc->GetRecordLength(), m_doc->IsAnalyticRange(),
                                           bars.GetBarPosition(3), bars.GetBarPosition(4), m_doc->GetListDataMode(),
                                           m_doc->GetChangedDotCount());
    if (!row.IsShown() || r < span.begin || r > span.last || !RowHasCells(row))
        return std::string();
    const int s = SampleOfRow(r);
    return row.IsBus() ? BusText(row, s) : LevelText(row.GetDataChannel(), s);
}

std::vector<std::string> CListDataView::MemberCellTexts(int k, int r) const
{
    std::vector<std::string> out;
    const int index = GetColumnRowIndex(k);
    // An empty cell text also covers the hidden row, the line outside the span and the bus without
    // data.
    if (!m_doc || index < 0 || index >= m_doc->GetViewItemCount() || CellText(k, r).empty())
        return out;
    const CViewItem& bus = *m_doc->GetViewItem(index);
    if (!bus.IsExpanded())
        return out;
    for (int m = 0; m < m_doc->GetChildItemCount(&bus); ++m) {
        const CViewItem* member = m_doc->GetChildItem(&bus, m);
        // Members on missing channels are left out, not returned as empty. With 32 channels,
        // members on 0, 40 and 1 give two texts, so an index into the result need not be a member
        // index.
        if (member->GetChannel() < m_doc->GetChannelCount())
            out.push_back(LevelText(member->GetDataChannel(), SampleOfRow(r)));
    }
    return out;
}

// ---------------------------------------------------------------- drawing

void CListDataView::LoadColors(Colors& c) const
{
    const QColor grid = QApplication::palette().color(QPalette::Dark);
    // Printing uses black on white unless the profile sets WhilePrint to 0, in which case the
    // screen colours are kept.
    const bool print = m_doc && m_doc->m_bPrinting.load() &&
                       plat::CProfile::Default()->GetInt(kColorSection, "WhilePrint", 1) != 0;
    c.grid = grid;
    c.selectedHeader = QColor(0, 100, 255);
    if (print) {
        c.background = c.header = c.even = c.odd = Qt::white;
        c.text = Qt::black;
        return;
    }
    c.background = Qt::black;
    c.header = QColor(186, 186, 186);
    c.even = ListColor(static_cast<uint32_t>(ProfileColor("BKListClr1", 0)));
    c.odd = ListColor(static_cast<uint32_t>(ProfileColor("BKListClr2", 3223857)));
    c.text = ListColor(static_cast<uint32_t>(ProfileColor("ListTextClr", 16777215)));
}

// Paints from the back to the front: background, row stripes, columns, bottom margin and finally
// the gaps. The mutex is held throughout and is not recursive, so nothing reached from here may
// call RedrawBuffer.
bool CListDataView::DrawToBuffer(QPainter& p)
{
    std::lock_guard<std::mutex> lock(m_paintLock);
    Colors c;
    LoadColors(c);
    const int W = m_geo.clientWidth, Hc = m_geo.clientHeight, H = m_geo.headerHeight, R = m_geo.rowHeight;
    p.fillRect(0, 0, W, Hc, c.background);
    p.fillRect(0, 0, W, H, c.header);
    p.setPen(QPen(c.grid, 1));
    p.drawLine(0, H, W, H);
    if (!m_doc)
        return true;
    const int n = m_geo.VisibleRows();
    const int64_t length = m_doc->GetRecordLength();
    // Goes one row beyond the visible count to fill a partly visible last line. An empty record
    // gives -1, so the stripe loop does not run.
    const int64_t lastRow = std::min<int64_t>(static_cast<int64_t>(m_first) + n, length - 1);
    // The stripe follows the row number, not the place on the screen, so a row keeps its colour
    // while the table scrolls.
    for (int64_t r = m_first; r <= lastRow; ++r)
        p.fillRect(0, m_geo.RowTop(static_cast<int>(r), m_first), W, R, (r % 2) == 0 ? c.even : c.odd);
    p.setFont(ListFont());
    DrawColumns(p, c);
    if (m_geo.bottomMargin > 0)
        p.fillRect(0, Hc - m_geo.bottomMargin, W, m_geo.bottomMargin, QColor(200, 200, 230));
    // Rows inside an inserted gap are covered in the gap colour.
    const QColor gap = ListColor(static_cast<uint32_t>(ProfileColor("EnableBar", static_cast<int>(kGapColor))));
    for (int i = 0; i < m_doc->GetInsertCount(); ++i) {
        uint32_t start = 0, len = 0;
        if (!m_doc->GetInsertRange(i, start, len))
            continue;
        const int64_t a = std::max<int64_t>(start, m_first);
        // The sum is made in 64 bits because start and len are 32-bit and could wrap. A gap with
        // start 10 and len 5 covers rows 10 to 14; with m_first 12 only 12 to 14 are filled, and a
        // len of 0 fills nothing.
        const int64_t b = std::min<int64_t>(static_cast<int64_t>(start) + len - 1, lastRow);
        for (int64_t r = a; r <= b; ++r)
            p.fillRect(0, m_geo.RowTop(static_cast<int>(r), m_first), W, R, gap);
    }
    return true;
}

// Walks the top-level rows from left to right with x as the running edge. Columns outside the
// client area are measured but not drawn, because the later ones depend on their width.
void CListDataView::DrawColumns(QPainter& p, const Colors& c)
{
    bool anyShown = false;
    for (int i = 0; i < m_doc->GetViewItemCount() && !anyShown; ++i)
        anyShown = m_doc->GetViewItem(i)->IsShown();
    if (!anyShown)
        return;
    // The loop below indexes m_columns without a bounds check, so the list has to match the
    // document's top-level rows before it starts.
    if (m_autoSize || m_columns.size() != static_cast<size_t>(GetColumnCount()))
        InitColumns();
    const QPen pen(QColor(175, 175, 175), 1);
    int x = -m_horzOffset;
    size_t k = 0;
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        const CViewItem& row = *m_doc->GetViewItem(i);
        if (row.GetBusId() != -1)
            continue;
        ListColumn& col = m_columns[k];
        if (!row.IsShown()) {
            col.width = 0;
        } else {
            if (m_autoSize)
                col.width = AutoSizeWidth(row);
            const int w = col.width;
            // Lets through a column whose right edge has reached the left border or whose left
            // edge is still inside the right one.
            if (x >= -w && x <= m_geo.clientWidth) {
                const bool bus = row.IsBus();
                const int P = bus ? ValuePart(row, w) : 0;
                DrawHeader(p, c, row, static_cast<int>(k), x, w, P);
                if (RowHasCells(row))
                    DrawCells(p, c, row, static_cast<int>(k), x, w, P);
                p.setPen(pen);
                p.drawLine(x + w, m_geo.headerHeight + m_geo.topMargin, x + w, m_geo.clientHeight);
                if (bus && row.IsExpanded()) {
                    // Separators stand 21 pixels after the value area and the levels in DrawCells
                    // 24, so each digit lies 3 pixels right of its line.
                    int s = x + P + 21;
                    for (int m = 0; m < m_doc->GetChildItemCount(&row) && s < x + w; ++m) {
                        p.drawLine(s, m_geo.headerHeight + m_geo.topMargin, s, m_geo.clientHeight);
                        s += MemberStep(*m_doc->GetChildItem(&row, m));
                    }
                }
            }
            x += w;
        }
        // Hidden rows advance k as well, since they have an entry of their own.
        ++k;
    }
    // Automatic sizing lasts for one drawing; afterwards the widths stay until a hint or a new
    // document asks for it again.
    m_autoSize = false;
}

// Draws the name, the channel colours and, for a bus, the expand box with the member names. P is
// the value area from ValuePart and is not used for a signal.
void CListDataView::DrawHeader(QPainter& p, const Colors& c, const CViewItem& row, int k, int x, int w, int P)
{
    const int H = m_geo.headerHeight;
    p.fillRect(x + 2, 0, w - 2, H, c.header);
    const int cw = std::min(NameWidth(row), w);
    const bool selected = k == m_selectedColumn;
    const QRect nameBox(x + 6, 5, cw, 15);
    p.fillRect(nameBox, selected ? c.selectedHeader : c.header);
    const QColor nameColor = selected ? QColor(Qt::white) : QColor(Qt::black);
    const QColor grey(125, 125, 125);
    const bool bus = row.IsBus();
    if (!bus) {
        p.fillRect(x + 2, 24, 8, 12, kProbeColors[((row.GetChannel() % 8) + 8) % 8]);
        // A grey name marks a channel the capture does not have.
        p.setPen(row.GetChannel() < m_doc->GetChannelCount() ? nameColor : grey);
        p.drawText(nameBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ShownName(row.GetName()));
    } else {
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(x + 5, 25, 9, 9);
        p.drawLine(x + 14, 29, x + std::min(P, x + w) + 20, 29);
        p.drawLine(x + 7, 29, x + 12, 29);
        // The horizontal stroke above is a minus; this vertical one turns it into a plus for a
        // collapsed bus.
        if (!row.IsExpanded())
            p.drawLine(x + 9, 27, x + 9, 32);
        int pp = x + P + 6;
        const int members = m_doc->GetChildItemCount(&row);
        for (int m = 0; m < members; ++m) {
            const CViewItem& member = *m_doc->GetChildItem(&row, m);
            if (pp + 15 < x + w + 16)
                p.fillRect(pp + 2, 24, 8, 12, kProbeColors[((member.GetChannel() % 8) + 8) % 8]);
            QRect r(pp + 15, 5, NameWidth(member), 15);
            // A member name reaching past the column is cut there and ends the loop, as the ones
            // after it would lie further out still.
            const bool cut = r.right() >= x + w + 6;
            if (cut)
                r.setRight(x + w + 6);
            p.setPen(member.GetChannel() < m_doc->GetChannelCount() ? QColor(Qt::black) : grey);
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ShownName(member.GetName()));
            if (cut)
                break;
            pp += MemberStep(member);
        }
        // The bus name goes on last, over its own fresh background, so member names cannot cover
        // it in a narrow column.
        p.fillRect(nameBox, selected ? c.selectedHeader : c.header);
        p.setPen(nameColor);
        p.drawText(nameBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ShownName(row.GetName()));
    }
    p.setPen(QPen(c.grid, 1));
    p.drawLine(x, 0, x, H);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(x + 1, 0, x + 1, H + 1);
}

// Writes the values of one column for the lines inside the span, with span.last included. Text is
// clipped to the column width, so a long value does not run into its neighbour.
void CListDataView::DrawCells(QPainter& p, const Colors& c, const CViewItem& row, int k, int x, int w, int P)
{
    const CBarList& bars = m_doc->GetBars();
    const int R = m_geo.rowHeight;
    const ListRowSpan span = ListDrawnRows(m_first, m_geo.VisibleRows(), m_doc->GetRecordLength(), m_doc->IsAnalyticRange(),
                                           bars.GetBarPosition(3), bars.GetBarPosition(4), m_doc->GetListDataMode(),
                                           m_doc->GetChangedDotCount());
    const bool bus = row.IsBus();
    p.setPen(c.text);
    for (int r = span.begin; r <= span.last; ++r) {
        const int top = m_geo.RowTop(r, m_first);
        const int s = SampleOfRow(r);
        const std::string text = bus ? BusText(row, s) : LevelText(row.GetDataChannel(), s);
        p.drawText(QRect(x + 10, top, w - 10, R), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   QString::fromStdString(text));
        if (bus && row.IsExpanded()) {
            int q = x + P + 24;
            for (int m = 0; m < m_doc->GetChildItemCount(&row) && q < x + w; ++m) {
                const CViewItem& member = *m_doc->GetChildItem(&row, m);
                if (member.GetChannel() < m_doc->GetChannelCount())
                    p.drawText(QRect(q, top, 16, R), Qt::AlignLeft | Qt::AlignTop,
                               QString::fromStdString(LevelText(member.GetDataChannel(), s)));
                // Also done for a member without a channel, so the ones after it stay below their
                // headers.
                q += MemberStep(member);
            }
        }
    }
}

// Runs from paintEvent on the viewport itself, so the bars lie over the copied image and are not
// part of it.
void CListDataView::DrawBarLines(QPainter& p)
{
    if (!m_doc)
        return;
    m_barPainter.DrawAll(p, *m_doc, m_first, m_geo.rowHeight, m_geo.clientWidth, m_geo.clientHeight);
}

void CListDataView::EnsureBuffer() { EnsureDesktopImage(m_image, m_geo.clientWidth, m_geo.clientHeight); }

bool CListDataView::RedrawBuffer()
{
    // Has to come before the painter is opened, because it may replace the image the painter would
    // be working on.
    EnsureBuffer();
    QPainter p(&m_image);
    return DrawToBuffer(p);
}

void CListDataView::InvalidateView()
{
    viewport()->update();
}

// Used when the rows shown have changed: redraws the image, repaints everything below the header,
// and tells the position views and the document's other views.
bool CListDataView::RedrawRows()
{
    RedrawBuffer();
    viewport()->update(0, m_geo.headerHeight, m_geo.clientWidth, m_geo.clientHeight - m_geo.bottomMargin);
    SyncPositionViews();
    if (m_doc)
        m_doc->UpdateAllViews(this, HintListingModeChanged, nullptr);
    return true;
}

void CListDataView::RedrawAfterData()
{
    // The capture thread waits here until the table is drawn on the UI thread; then the run
    // may go on.
    m_ui.Send([this] {
        RedrawBuffer();
        SyncScrollBars();
        viewport()->update();
        ++m_dataRedraws;
    });
    // Set only after Send has come back, so that a run waiting for this event does not go on while
    // the table is still being drawn.
    if (m_doc)
        m_doc->SetViewEvent(CDisplayEvents::kListDisplay, true);
}

void CListDataView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    // Handled before the image is copied, so this same paint shows the new rows. Centring also
    // asks for another paint, so the document must give out each request just once, or painting
    // would never end.
    if (m_doc && m_doc->TakeListRecentre()) {
        SetVertRange();
        CenterOnSample(static_cast<int64_t>(m_doc->GetBars().GetBarPosition(0)));
    }
    p.drawImage(0, 0, m_image);
    DrawBarLines(p);
    if (m_dragStarted && m_dropMarkX != -1)
        p.fillRect(m_dropMarkX, 0, 3, m_geo.headerHeight, QColor(0, 0, 255));
}

void CListDataView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    if (!m_doc)
        return;
    // Printing resizes the view too, and has to keep the columns the user had scrolled to.
    if (!m_doc->m_bPrinting.load())
        m_horzOffset = 0;
    SetClientSize(viewport()->width(), viewport()->height());
}

// The geometry is stored first, because both ranges and the buffer are worked out from it.
void CListDataView::SetClientSize(int width, int height)
{
    m_geo.clientWidth = width;
    m_geo.clientHeight = height;
    SetHorzRange();
    SetVertRange();
    RedrawBuffer();
}

// ---------------------------------------------------------------- scrolling

void CListDataView::SyncScrollBars()
{
    // While this is set, the scroll bars' action handlers return at once, so a position set by the
    // view is not taken for a user's step.
    m_syncing = true;
    verticalScrollBar()->setValue(m_first);
    horizontalScrollBar()->setValue(m_horzOffset);
    m_syncing = false;
}

// The range ends at the last sample, so that sample can also be scrolled to the top: 1000 samples
// give 0 to 999. An empty record gives 0 to 0 and a disabled bar.
bool CListDataView::SetVertRange()
{
    const int64_t length = m_doc ? m_doc->GetRecordLength() : 0;
    m_syncing = true;
    verticalScrollBar()->setRange(0, static_cast<int>(std::max<int64_t>(length - 1, 0)));
    verticalScrollBar()->setPageStep(std::max(m_geo.VisibleRows(), 1));
    verticalScrollBar()->setEnabled(length > 0);
    // Setting the range may have limited the bar's value, so the position is put in again.
    verticalScrollBar()->setValue(m_first);
    m_syncing = false;
    return true;
}

// Outside printing this also returns the table to its left edge, so it must not be called merely
// to refresh the bar.
bool CListDataView::SetHorzRange()
{
    if (m_doc && !m_doc->m_bPrinting.load())
        m_horzOffset = 0;
    int total = 0;
    for (const ListColumn& c : m_columns)
        total += c.width;
    m_syncing = true;
    // Columns of 900 pixels in a client area of 600 give a range of 0 to 299; columns that fit
    // give 0.
    horizontalScrollBar()->setRange(0, std::max(total - 1 - m_geo.clientWidth, 0));
    horizontalScrollBar()->setPageStep(std::max(m_geo.clientWidth, 1));
    horizontalScrollBar()->setValue(m_horzOffset);
    m_syncing = false;
    return true;
}

// User scrolling is ignored during a capture. The bar is set even when the row stays the same, to
// undo a movement at either end.
void CListDataView::VScroll(int code, int thumb)
{
    if (!m_doc || IsRunning())
        return;
    const int first = ListVScroll(code, m_first, m_geo.VisibleRows(), m_doc->GetRecordLength(), thumb);
    const bool changed = first != m_first;
    m_first = first;
    SyncScrollBars();
    if (changed)
        RedrawRows();
}

void CListDataView::HScroll(int code, int thumb)
{
    if (!m_doc || IsRunning())
        return;
    int total = 0;
    for (const ListColumn& c : m_columns)
        total += c.width;
    const int offset = ListHScroll(code, m_horzOffset, m_geo.clientWidth, total, thumb);
    // The rows stay the same here, so the position views and other views are not told. The whole
    // viewport is repainted because the header moves too.
    if (offset != m_horzOffset) {
        m_horzOffset = offset;
        RedrawBuffer();
        viewport()->update();
        SyncScrollBars();
    }
}

void CListDataView::Wheel(int delta)
{
    if (!m_doc || IsRunning())
        return;
    const int first = ListWheel(delta, m_first, m_geo.VisibleRows(), m_doc->GetRecordLength());
    const bool changed = first != m_first;
    m_first = first;
    SyncScrollBars();
    if (changed)
        RedrawRows();
}

// Accepted even when Wheel ignores it, so the event does not go on to a parent widget and scroll
// that instead.
void CListDataView::wheelEvent(QWheelEvent* e)
{
    Wheel(e->angleDelta().y());
    e->accept();
}

// Unlike the user's scrolling this also works during a capture. The row count is a whole number: a
// height of 500 with a header of 40 and rows of 12 gives 38.
bool CListDataView::CenterOnSample(int64_t sample)
{
    if (!m_doc)
        return false;
    const int c = (m_geo.clientHeight - m_geo.headerHeight) / m_geo.rowHeight;
    m_first = ListCentreFirstRow(sample, c, m_doc->GetRecordLength());
    SetVertRange();
    RedrawRows();
    return true;
}

int CListDataView::SampleAtY(int, int y) const { return m_geo.SampleAtY(y, m_first); }

// Divides by the row height before halving, so 460 pixels of 12-pixel rows give 38, then 19; with
// m_first 100 the result is 119.
int CListDataView::GetCentreSample() const
{
    return (m_geo.clientHeight - m_geo.headerHeight) / m_geo.rowHeight / 2 + m_first;
}

// Counts from m_first by the height of the view and is not limited to the record, so a short
// record can give a number beyond its end.
int CListDataView::GetLastSample() const
{
    return (m_geo.clientHeight - m_geo.headerHeight) / m_geo.rowHeight + m_first;
}

// Stored in the document too, from where SetDocument reads it back. Columns and image are left
// alone, so the caller has to trigger their update.
char CListDataView::SetFormat(int code)
{
    m_format = code;
    if (m_doc)
        m_doc->SetListFormat(code);
    return 1;
}

// ---------------------------------------------------------------- updates and input

void CListDataView::OnUpdate(CDocView*, int hint, const CViewHint* h)
{
    switch (hint) {
    case HintRowsChanged:
        // Comes first, since the horizontal range is the sum of the new widths.
        InitColumns();
        SetHorzRange();
        RedrawBuffer();
        viewport()->update();
        break;
    case HintBusCollapsed:
    case HintBusExpanded: {
        // Collapsing lets the next drawing size all columns again; expanding keeps the other
        // columns at their present widths.
        m_autoSize = hint == HintBusCollapsed;
        SetHorzRange();
        if (h && m_doc) {
            const CViewItem* row = m_doc->GetViewItem(h->m_nRow);
            // Starts at -1 and adds one per top-level row up to and including the given one. For
            // signal, bus, member, row 1 gives column 1.
            int k = -1;
            for (int i = 0; i <= h->m_nRow && i < m_doc->GetViewItemCount(); ++i)
                k += m_doc->GetViewItem(i)->GetBusId() == -1 ? 1 : 0;
            if (row && k >= 0 && k < static_cast<int>(m_columns.size())) {
                ListColumn& col = m_columns[static_cast<size_t>(k)];
                // The state test lets a repeated hint pass without effect.
                if (hint == HintBusCollapsed && col.state == 0) {
                    col.state = 1;
                    col.width = kMinColumnWidth;
                } else if (hint == HintBusExpanded && col.state == 1) {
                    col.state = 0;
                    col.width = BusContentWidth(*row, true);
                }
            }
        }
        RedrawBuffer();
        viewport()->update();
        break;
    }
    case HintDisplayChanged:
    case HintBarsChanged:
        RedrawBuffer();
        viewport()->update();
        break;
    default:
        break;
    }
}

void CListDataView::keyPressEvent(QKeyEvent* e)
{
    // A running capture takes every key of the table.
    if (IsRunning())
        return;
    if (!m_keys) {
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    const int key = e->key();
    // Shift still counts as plain. Digits with Ctrl or Alt fall through to the base class, while
    // the four letters below are swallowed.
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (key >= Qt::Key_0 && key <= Qt::Key_9 && plain) {
        m_keys->GoToBarByKey(key - Qt::Key_0);
        return;
    }
    switch (key) {
    case Qt::Key_A: if (plain) m_keys->SelectBarA(); return;
    case Qt::Key_B: if (plain) m_keys->SelectBarB(); return;
    case Qt::Key_T: if (plain) m_keys->SelectBarT(); return;
    case Qt::Key_H: if (plain) m_keys->ToggleHandMode(); return;
    // Arrow and paging keys go to the key handler with or without modifiers; in the base class
    // they would move the scroll bars directly.
    case Qt::Key_Left: m_keys->ScrollLeft(); return;
    case Qt::Key_Right: m_keys->ScrollRight(); return;
    case Qt::Key_Up: m_keys->StepUp(); return;
    case Qt::Key_Down: m_keys->StepDown(); return;
    case Qt::Key_Home: m_keys->ScrollCommand(kTop); return;
    case Qt::Key_End: m_keys->ScrollCommand(kBottom); return;
    case Qt::Key_PageUp: m_keys->ScrollCommand(kPageUp); return;
    case Qt::Key_PageDown: m_keys->ScrollCommand(kPageDown); return;
    default: break;
    }
    QAbstractScrollArea::keyPressEvent(e);
}


}  // namespace velmora
