/*
 * Shows the numeric read-outs above the waveform: scale, total length, display position and range,
 * compression rate, and boxes with bar positions or distances between bars. Layout computes
 * m_columns, which both the drawing and the mouse hit tests read; paintEvent runs Layout, then
 * Render, then copies the image to the screen. Texts are built anew from the document at each
 * drawing, in the unit chosen by m_nMode. OnUpdate brings in document changes, and calls that come
 * from other threads are posted to the UI thread. Releasing the left button over a box opens the
 * chooser for its bars.
 */
#include "top_pane.h"

#include "bar_list.h"
#include "platform/profile.h"
#include "readout_box.h"
#include "time_text.h"
#include "ui_thread_check.h"
#include "velmora_doc.h"
#include "wave_view.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include "platform/c_number.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

constexpr const char* kModeSection = "AreaDataMode";
constexpr const char* kModeKey = "IndexMode";
constexpr int kDefaultMode = 2;

int ProfileMode()
{
    return plat::CProfile::Default()->GetInt(kModeSection, kModeKey, kDefaultMode);
}

int FirstMonitorWidth()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? 0 : screens.first()->geometry().width();
}

}  // namespace

CCTopPaneView::CCTopPaneView(QWidget* parent) : QWidget(parent)
{
    m_nMode = ProfileMode();
    // A negative stored value selects mode 1, while a missing key gives the default, 2.
    if (m_nMode < 0)
        m_nMode = 1;
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_vbar->setRange(0, 2);
    m_vbar->setPageStep(1);
    m_vbar->setValue(0);
    m_vbar->hide();
    connect(m_vbar, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderSingleStepSub)
            OnVScroll(0);
        else if (action == QAbstractSlider::SliderSingleStepAdd)
            OnVScroll(1);
        // Qt has already moved the slider when it reports the action but has not yet taken over
        // the value. Putting the position back makes m_nColumnSet the one authority, so page steps
        // and drags change nothing.
        m_vbar->setSliderPosition(m_nColumnSet);
    });
    // Without tracking, moves would arrive only while a button is held, and the boxes could not
    // follow a hovering mouse.
    setMouseTracking(true);
}

CCTopPaneView::~CCTopPaneView()
{
    // The document keeps a pointer to this view, so it must still exist here unless
    // SetDocument(nullptr) was called before.
    if (m_doc)
        m_doc->RemoveView(this);
}

void CCTopPaneView::SetDocument(CVelmoraDoc* doc, const TopPaneChoosers& choosers)
{
    if (m_doc)
        m_doc->RemoveView(this);
    m_doc = doc;
    m_choosers = choosers;
    if (m_doc)
        m_doc->AddView(this);
    update();
}

CCTopPaneView::WaveInfo CCTopPaneView::FindWaveView() const
{
    WaveInfo info;
    if (!m_doc)
        return info;
    const CWaveView* view = nullptr;
    // With several wave views the last one in the document's list is used. With none, the caller
    // gets the default WaveInfo, whose present flag is not set here.
    for (CDocView* v : m_doc->GetViews())
        if (v->GetViewKind() == DocViewKind::WaveView)
            if (auto* w = dynamic_cast<const CWaveView*>(v))
                view = w;
    if (!view)
        return info;
    info.present = true;
    info.centre = view->GetCenterPosition();
    info.divisions = view->GetDivisionCount();
    info.samplesPerTick = view->GetSamplesPerTick();
    info.extraTicks = view->GetExtraTicks();
    return info;
}

void CCTopPaneView::SetIndexMode(int mode)
{
    if (PostUnlessUiThread(m_uiCalls, [this, mode] { SetIndexMode(mode); }))
        return;
    // The mode is kept in this object and not written to the profile, so the next OnUpdate that
    // reads the profile again replaces it.
    m_nMode = mode;
    m_dCentre = FindWaveView().centre;
    InvalidateView();
}

void CCTopPaneView::InvalidateView()
{
    if (PostUnlessUiThread(m_uiCalls, [this] { InvalidateView(); }))
        return;
    update();
}

void CCTopPaneView::OnUpdate(CDocView* sender, int hint, const CViewHint* detail)
{
    const bool hasDetail = detail != nullptr;
    // The posted call runs after this one has returned, when the caller's detail may be gone, so
    // it works on a copy.
    const CViewHint copy = hasDetail ? *detail : CViewHint{};
    if (PostUnlessUiThread(m_uiCalls, [=, this] { OnUpdate(sender, hint, hasDetail ? &copy : nullptr); }))
        return;
    // A moved centre takes its position from the detail and keeps the old one without it. Changed
    // bars need just the new layout and repaint below; other hints read the mode and the centre
    // again.
    if (hint == HintCentreMoved) {
        if (detail)
            m_dCentre = detail->m_dPosition;
    } else if (hint != HintBarsChanged) {
        SetIndexMode(ProfileMode());
    }
    Layout();
    update();
}

void CCTopPaneView::Layout()
{
    CheckUiThread("CCTopPaneView layout");
    m_nClientWidth = width();
    m_nClientHeight = height();
    // On paper the read-outs spread over their frame, all five columns of them.
    if (m_bPrinting && m_nPrintLayoutWidth > 0)
        m_columns = LayoutTopPane(m_nPrintLayoutWidth, m_nColumnSet, true, 0);
    else
        m_columns = LayoutTopPane(m_nClientWidth, m_nColumnSet, m_bPrinting, FirstMonitorWidth());
    // The bar lies on top of the right edge; LayoutTopPane decides whether it is needed at this
    // width.
    const int sb = m_vbar->sizeHint().width();
    m_vbar->setGeometry(width() - sb, 0, sb, height());
    m_vbar->setVisible(m_columns.scrollBar);
}

void CCTopPaneView::OnVScroll(int code)
{
    // Codes 0 and 1 step the column set; 2 to 5 leave it as it is but still refresh the layout,
    // and others return early.
    if (code == 0)
        --m_nColumnSet;
    else if (code == 1)
        ++m_nColumnSet;
    else if (code < 0 || code > 5)
        return;
    // The three column sets are 0 to 2, so a step past either end stays there. setValue does not
    // emit actionTriggered, so the constructor's handler is not entered again.
    m_nColumnSet = std::clamp(m_nColumnSet, 0, 2);
    m_vbar->setValue(m_nColumnSet);
    Layout();
    update();
}

void CCTopPaneView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Only the size is noted here; the columns are laid out again by the paintEvent that follows.
    m_nClientWidth = width();
    m_nClientHeight = height();
}

TriggerFrame CCTopPaneView::MakeTriggerFrame() const
{
    TriggerFrame f;
    if (!m_doc)
        return f;
    const CParamClass& p = m_doc->GetParam();
    f.recordLength = m_doc->GetRecordLength();
    f.triggerPos = m_doc->GetBars().GetBarPosition(0);
    f.pageMode = p.IsTriggerPageMode();
    f.pages = p.GetRunTriggerPage();
    f.percent = p.GetTriggerPercent();
    f.delay = p.GetRunTriggerDelay();
    return f;
}

bool CCTopPaneView::TriggerUsable() const
{
    // Needs a document: the callers must have checked m_doc. The trigger bar counts only when a
    // trigger has occurred and the current settings show the bar.
    return m_doc->IsTriggered() &&
           CBarList::IsTriggerBarVisible(m_doc->GetParam(), static_cast<int32_t>(m_doc->GetMemoryDepth()));
}

std::string CCTopPaneView::BarName(int bar) const
{
    std::string name = m_doc->GetBars().GetBarName(bar);
    // The name is cut to ten bytes before the conversion for display; shorter names pass whole.
    return plat::AnsiForDisplay(name.substr(0, 10));
}

std::string CCTopPaneView::BoxText(int box)
{
    const double period = m_doc->ComputeSamplePeriod();
    const TriggerFrame f = MakeTriggerFrame();
    // Boxes 1 and 2 show one bar, the later ones the distance between two. Bar 0 is the trigger
    // bar: while the trigger is not usable, the text ends after the names.
    if (box <= 2) {
        const int bar = m_boxes.GetBar(box);
        std::string text = BarName(bar) + " Pos" + ":";
        if (bar == 0 && !TriggerUsable())
            return text;
        // Positions are given relative to the trigger, so the trigger bar itself reads 0.
        const double pos = bar == 0 ? 0.0 : m_doc->GetBars().GetBarPosition(bar) + SinglePositionOffset(f);
        return text + FormatReadout(pos, m_nMode, false, period);
    }
    int a = -1, b = -1;
    m_boxes.GetPair(box, a, b);
    std::string text = BarName(a) + " - " + BarName(b);
    if ((a == 0 || b == 0) && !TriggerUsable())
        return text;
    // The absolute value makes the order of the two bars irrelevant: relative positions of -100
    // and 250 give 350 either way.
    const double diff = std::fabs(PairRelativePosition(f, a, m_doc->GetBars().GetBarPosition(a)) -
                                  PairRelativePosition(f, b, m_doc->GetBars().GetBarPosition(b)));
    return text + " = " + FormatReadout(diff, m_nMode, true, period);
}

namespace {

// The division at the centre of a view of K divisions.
int CentreDivision(int K)
{
    // Rounds down to a multiple of five, in step with the ruler's centre tick: 64 divisions give
    // 32 / 5 = 6, so division 30.
    return K == 50 ? 25 : 5 * ((K / 2) / 5);
}

}  // namespace

double CCTopPaneView::ReadoutCentre(const WaveInfo& wave) const
{
    if (!m_bPrinting || m_bPrintCurrentView)
        return m_dCentre;
    const double s = wave.samplesPerTick;
    // Printed pages follow each other without overlap: page 3 with 50 divisions of 10 samples
    // starts at 1000 and has its centre at 1250.
    return (m_nPrintPage - 1) * wave.divisions * s + CentreDivision(wave.divisions) * s;
}

std::string CCTopPaneView::RangeText(std::string* tooltip)
{
    const WaveInfo wave = FindWaveView();
    const TriggerFrame f = MakeTriggerFrame();
    const double period = m_doc->ComputeSamplePeriod();
    const int K = wave.divisions;
    const int c = CentreDivision(K);
    const double s = wave.samplesPerTick;
    const double offset = SinglePositionOffset(f);
    const double centre = ReadoutCentre(wave);
    // With a centre of 1250, no offset, c = 25 and 10 samples per tick, the range starts at 1000;
    // with 50 divisions it ends at 1500 plus the extra ticks.
    double start = centre + offset - c * s;
    // The extra divisions at the right edge count as samples, one each.
    double end = centre + offset + (K - c) * s + wave.extraTicks;
    // Brings a bar into the same frame as start and end. In page mode with 2 pages, a record of
    // 1000 and the trigger at 300, a bar at 500 becomes 200 + 1000 = 1200.
    auto relative = [&](int bar) {
        const double pos = m_doc->GetBars().GetBarPosition(bar);
        return f.pageMode ? pos - f.triggerPos + (f.pages - 1) * f.recordLength : pos + offset;
    };
    // Bars 3 and 4 bound the range: with bar 3 at 1100, a start of 1000 becomes 1100.
    start = std::max(start, relative(3));
    end = std::min(end, relative(4));
    const std::string a = StripLeadingZeros(FormatReadout(start, m_nMode, false, period));
    const std::string b = StripLeadingZeros(FormatReadout(end, m_nMode, false, period));
    if (tooltip)
        *tooltip = FormatReadout(end - start, m_nMode, false, period) + "(" + a + "," + b + ")";
    return "Display Range:" + a + " ~ " + b;
}

std::string CCTopPaneView::RangeTooltip()
{
    // RangeText reads the document without a check, so it must not be reached without one.
    if (!m_doc)
        return std::string();
    std::string tip;
    RangeText(&tip);
    return tip;
}

plat::PRect CCTopPaneView::PlainRect(int column, int row) const
{
    const int x = m_columns.x[column];
    // Rows are 16 pixels apart and 15 high, which leaves one pixel free between them.
    const int y = m_columns.y[column] + row * 16;
    return {x, y, x + kTopPaneReadoutWidth, y + 15};
}

std::vector<TopPaneReadout> CCTopPaneView::Readouts()
{
    // Slots 0 to 3 and 9 are plain texts, and 4 to 8 belong to the boxes, so kBoxCount cannot grow
    // past five without moving slot 9. Without a document the ten entries stay empty.
    std::vector<TopPaneReadout> out(10);
    if (!m_doc)
        return out;
    const double period = m_doc->ComputeSamplePeriod();
    const TriggerFrame f = MakeTriggerFrame();
    const double samplesPerDivision = m_doc->GetParam().GetZoomScale();
    std::string scale;
    if (m_nMode == 2) {
        char buf[64];
        // Seven decimals keep a scale far below one sample per division readable: 0.05 is written
        // as 0.0500000 and then trimmed.
        plat::SnprintfC(buf, sizeof buf, "%0.7f", samplesPerDivision);
        scale = buf;
        CTimeText::TrimNumberText(scale);
    } else {
        scale = FormatReadout(samplesPerDivision, m_nMode, true, period);
    }
    out[0] = {PlainRect(0, 0), "Scale:" + scale};
    out[1] = {PlainRect(0, 1), "Total:" + FormatReadout(m_doc->GetRecordLength(), m_nMode, false, period)};
    out[2] = {PlainRect(1, 0), "Display Pos:" + FormatReadout(ReadoutCentre(FindWaveView()) + SinglePositionOffset(f),
                                                              m_nMode, false, period)};
    out[3] = {PlainRect(1, 1), RangeText(nullptr)};
    for (int box = 1; box <= kBoxCount; ++box) {
        out[3 + box] = {m_boxes.BoxRect(box, m_columns), BoxText(box)};
    }
    const CParamClass& p = m_doc->GetParam();
    std::string compression = "Compr-Rate:No";
    // The rate is record length over memory depth, so 4000 samples held in 1000 read 4.000. The
    // depth test also keeps the division from dividing by zero.
    if (p.GetCompression() && p.GetCompressionType() == 1 && m_doc->GetMemoryDepth() > 0) {
        char buf[64];
        plat::SnprintfC(buf, sizeof buf, "%0.3f",
                      static_cast<double>(m_doc->GetRecordLength()) / static_cast<double>(m_doc->GetMemoryDepth()));
        compression = std::string("Compr-Rate:") + buf;
    }
    out[9] = {PlainRect(4, 1), compression};
    return out;
}

void CCTopPaneView::DrawBox(plat::CPainter& dc, int box)
{
    const std::string text = BoxText(box);
    m_boxes.SetText(box, text);
    // The box's drop button is the screen's: a printed page shows the read-out alone.
    DrawReadoutBox(dc, m_boxes.BoxRect(box, m_columns), text, m_boxes.EdgeOf(box, false), m_boxBack, m_text,
                   !m_bPrinting);
}

void CCTopPaneView::SetDrawColors()
{
    // The colours follow the document's printing flag, while layout, fonts and drop buttons follow
    // this view's own m_bPrinting.
    const bool printing = m_doc && m_doc->m_bPrinting.load();
    m_back = m_boxBack = printing ? 0xFFFFFF : 0xF0F0F0;
    m_text = 0x000000;
    m_highlight = printing ? 0x000000 : plat::Rgb(0, 128, 255);
}

namespace {
// The smallest font a printed read-out shrinks to (tenths of a point).
constexpr int kSmallestPrintedTenths = 50;
}  // namespace

void CCTopPaneView::DrawReadouts(plat::CPainter& dc, int width)
{
    for (int box = 1; box <= kBoxCount; ++box)
        DrawBox(dc, box);
    dc.SetFont("swiss", 90);
    dc.SetBkMode(plat::BkMode::Opaque);
    dc.SetBkColor(m_boxBack);
    dc.SetTextColor(m_text);
    const std::vector<TopPaneReadout> texts = Readouts();
    const int ave = dc.GetTextMetrics().aveCharWidth;
    // The slots left out here are the boxes, which DrawBox has already drawn.
    for (int slot : {0, 1, 2, 3, 9}) {
        std::string text = texts[slot].text;
        if (slot == 3 && !m_bPrinting)
            text = CutRangeText(text, ave, width, m_columns.count);
        // On paper the range prints whole: where it would run into the next column, in a font
        // small enough to keep out of it.
        const bool smaller = slot == 3 && m_bPrinting;
        if (smaller) {
            // The text starts 3 pixels into its column, so taking off 6 leaves 3 free before the
            // next: columns 200 apart give 194.
            const int room = m_columns.x[2] - m_columns.x[1] - 6;
            // The width is first measured at the 90 already set, then after every step of 5. At 50
            // the loop ends even if the text is still too wide.
            for (int tenths = 85; tenths >= kSmallestPrintedTenths && PrintedTextWidth(dc, text) > room; tenths -= 5)
                dc.SetFont("swiss", tenths);
        }
        dc.TextOut(texts[slot].rect.left + 3, texts[slot].rect.top + 1, text);
        // Slot 9 comes after the range and needs the normal size again.
        if (smaller)
            dc.SetFont("swiss", 90);
        if (slot == 1 && m_doc->m_bAnalyticRange) {
            const double period = m_doc->ComputeSamplePeriod();
            // The length between bars 3 and 4 is added to the total in the highlight colour, which
            // is then set back for the slots that follow.
            const double len = m_doc->GetBars().GetBarPosition(4) - m_doc->GetBars().GetBarPosition(3);
            const std::string range = "(" + FormatReadout(len, m_nMode, false, period) + ")";
            dc.SetTextColor(m_highlight);
            // Directly behind the total text.
            dc.TextOut(texts[slot].rect.left + 3 + dc.GetTextWidth(text), texts[slot].rect.top + 1, range);
            dc.SetTextColor(m_text);
        }
    }
}

QImage CCTopPaneView::Render()
{
    SetDrawColors();
    const int w = std::max(1, width());
    // At least one pixel each way, because a QImage of zero size is null and cannot be painted on.
    const int h = std::max(1, height());
    m_image = QImage(w, h, QImage::Format_RGB32);
    plat::CPainter dc(m_image);
    dc.FillRect({0, 0, w, h}, m_back);
    if (!m_doc)
        return m_image;
    // Draws with m_columns as last laid out, so Layout has to come first, as in paintEvent.
    DrawReadouts(dc, width());
    return m_image;
}

void CCTopPaneView::paintEvent(QPaintEvent*)
{
    Layout();
    Render();
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

int CCTopPaneView::BoxAt(int x, int y) const { return m_boxes.BoxAt(x, y, m_columns); }

int CCTopPaneView::GetBoxBar(int box) const { return m_boxes.GetBar(box); }

void CCTopPaneView::GetBoxPair(int box, int& first, int& second) const { m_boxes.GetPair(box, first, second); }

QPoint CCTopPaneView::ChooserPosition(QPoint release) const
{
    return CReadoutBoxSet::ChooserPosition(release, width());
}

void CCTopPaneView::MouseMoveAt(int x, int y)
{
    m_boxes.MouseMove(x, y, m_columns);
    update();
}

void CCTopPaneView::MouseDownAt(int x, int y)
{
    m_boxes.MouseDown(x, y, m_columns);
    update();
}

void CCTopPaneView::MouseUpAt(int x, int y)
{
    // The release point and the hot box are what OnProperties works from, so the point is stored
    // first and the boxes are told of the release last.
    m_lastUp = QPoint(x, y);
    OnProperties();
    m_boxes.MouseUp();
    update();
}

void CCTopPaneView::OnProperties()
{
    const int box = m_boxes.HotBox();
    // A hot box below 1 means that no box was hit, and no chooser opens.
    if (m_doc && box >= 1) {
        m_boxes.Choose(box, *m_doc, mapToGlobal(ChooserPosition(m_lastUp)), m_choosers);
        update();
    }
}

void CCTopPaneView::mouseMoveEvent(QMouseEvent* e)
{
    MouseMoveAt(e->position().toPoint().x(), e->position().toPoint().y());
    QWidget::mouseMoveEvent(e);
}

void CCTopPaneView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        MouseDownAt(e->position().toPoint().x(), e->position().toPoint().y());
    QWidget::mousePressEvent(e);
}

void CCTopPaneView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        MouseUpAt(e->position().toPoint().x(), e->position().toPoint().y());
    QWidget::mouseReleaseEvent(e);
}

bool CCTopPaneView::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip && m_doc) {
        auto* help = static_cast<QHelpEvent*>(e);
        // The tip belongs to the range text, which may be cut on screen, and gives its length and
        // both ends in full. Right and bottom lie outside the rectangle.
        const plat::PRect r = PlainRect(1, 1);
        const QPoint p = help->pos();
        if (p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom)
            QToolTip::showText(help->globalPos(), QString::fromStdString(RangeTooltip()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

}  // namespace velmora
