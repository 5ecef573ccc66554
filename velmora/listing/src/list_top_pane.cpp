#include "list_top_pane.h"

#include "bar_list.h"
#include "list_data_view.h"
#include "list_logic.h"
#include "platform/profile.h"
#include "readout_box.h"
#include "velmora_doc.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include "platform/c_number.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

constexpr plat::COLORREF kLabelGrey = 0xC0C0C0;

// A negative stored value counts as 2, the same as a missing one: -1 gives 2, while 0 stays 0.
int ProfileMode()
{
    const int mode = plat::CProfile::Default()->GetInt("AreaDataMode", "IndexMode", 2);
    return mode < 0 ? 2 : mode;
}

int FirstMonitorWidth()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? 0 : screens.first()->geometry().width();
}

}  // namespace

CListTopPane::CListTopPane(QWidget* parent) : QWidget(parent)
{
    setObjectName("ListTopPane");
    m_mode = ProfileMode();
    m_vbar = new QScrollBar(Qt::Vertical, this);
    // Three pages, 0 to 2; OnVScroll clamps to the same range, so both must change together.
    m_vbar->setRange(0, 2);
    m_vbar->setPageStep(1);
    m_vbar->setValue(0);
    m_vbar->hide();
    connect(m_vbar, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderSingleStepSub)
            OnVScroll(0);
        else if (action == QAbstractSlider::SliderSingleStepAdd)
            OnVScroll(1);
        // Qt emits actionTriggered after moving the slider but before taking over its value.
        // Putting the slider back on m_page means that only single steps turn the page; a drag or
        // a page step snaps back.
        m_vbar->setSliderPosition(m_page);
    });
    // Without tracking, Qt sends moves only while a button is held, and the boxes would not follow
    // a hovering mouse.
    setMouseTracking(true);
}

CListTopPane::~CListTopPane()
{
    // The posted lambdas capture this, so none may run once the pane is gone.
    m_ui.Cancel();
    if (m_doc)
        m_doc->RemoveView(this);
}

// Leaves the old document's view list before joining the new one, so the pane is registered with
// one document at a time. Null just detaches; the pane then paints its background alone.
void CListTopPane::SetDocument(CVelmoraDoc* doc, const TopPaneChoosers& choosers)
{
    if (m_doc)
        m_doc->RemoveView(this);
    m_doc = doc;
    m_choosers = choosers;
    if (doc)
        doc->AddView(this);
    update();
}

bool CListTopPane::IsRunning() const { return m_doc && m_doc->m_bRunning.load(); }

// Takes the mode and also refreshes the display position from the document's data view, so the
// "Display Pos" text follows each call even when the mode is unchanged.
void CListTopPane::SetIndexMode(int mode)
{
    // The document's refresh after a capture calls in from the capture thread.
    if (!plat::UiCall::IsUiThread()) {
        m_ui.Post([this, mode] { SetIndexMode(mode); });
        return;
    }
    m_mode = mode;
    // Stays at -1 when the document has no listing data view; otherwise the first one found
    // supplies its centre sample.
    m_displayPos = -1.0;
    if (m_doc)
        for (CDocView* v : m_doc->GetViews())
            if (v->GetViewKind() == DocViewKind::ListDataView) {
                if (auto* data = dynamic_cast<CListDataView*>(v))
                    m_displayPos = data->GetCentreSample();
                break;
            }
    update();
}

void CListTopPane::InvalidateView()
{
    if (!plat::UiCall::IsUiThread()) {
        m_ui.Post([this] { InvalidateView(); });
        return;
    }
    update();
}

// The sender and the hint object are not used, so the posted call passes null for both and keeps
// no pointer across threads.
void CListTopPane::OnUpdate(CDocView*, int hint, const CViewHint*)
{
    if (!plat::UiCall::IsUiThread()) {
        m_ui.Post([this, hint] { OnUpdate(nullptr, hint, nullptr); });
        return;
    }
    // A bar change leaves mode and display position as they are; other hints reread the profile.
    if (hint != HintBarsChanged)
        SetIndexMode(ProfileMode());
    RecalcLayout();
    update();
}

// Must run after a change of page or printing state: LineRect, BoxRect and BoxAt work from the
// m_columns stored here.
void CListTopPane::RecalcLayout()
{
    const bool printing = m_bPrinting || (m_doc && m_doc->IsPrinting());
    m_columns = LayoutTopPane(width(), m_page, printing, FirstMonitorWidth());
    const int sb = m_vbar->sizeHint().width();
    m_vbar->setGeometry(width() - sb, 0, sb, height());
    m_vbar->setVisible(m_columns.scrollBar);
}

bool CListTopPane::IsScrollBarShown() const { return m_columns.scrollBar; }

// Code 0 steps back and 1 steps forward, held at the ends: page 2 with code 1 becomes 3 and is
// clamped to 2. Codes 2 to 5 keep the page but still redo the layout; others are ignored.
void CListTopPane::OnVScroll(int code)
{
    if (code == 0)
        --m_page;
    else if (code == 1)
        ++m_page;
    else if (code < 2 || code > 5)
        return;
    m_page = std::clamp(m_page, 0, 2);
    m_vbar->setValue(m_page);
    RecalcLayout();
    update();
}

void CListTopPane::resizeEvent(QResizeEvent* e)
{
    // A new width is laid out at the next update or scroll step.
    QWidget::resizeEvent(e);
}

// ---------------------------------------------------------------- read-outs

bool CListTopPane::TriggerUsable() const
{
    // Needs a document, as do BarName and Relative; BoxText checks for one before calling them.
    return m_doc->IsTriggered() &&
           CBarList::IsTriggerBarVisible(m_doc->GetParam(), static_cast<int32_t>(m_doc->GetMemoryDepth()));
}

std::string CListTopPane::FormatPosition(double x, bool allowFrequency) const
{
    const double period = m_doc ? m_doc->ComputeSamplePeriod() : 0.0;
    return ListFormatPosition(x, m_mode, allowFrequency, period);
}

std::string CListTopPane::BarName(int bar) const
{
    // The cut to kNameChars counts bytes of the stored name, before the conversion for display.
    return plat::AnsiForDisplay(m_doc->GetBars().GetBarName(bar).substr(0, kNameChars));
}

double CListTopPane::Relative(int bar) const
{
    // Bar 0 is the trigger, the origin of these positions, so it reads zero without a lookup.
    if (bar == 0)
        return 0.0;
    return ListTriggerRelative(ListRunTriggerFrame(*m_doc), m_doc->GetBars().GetBarPosition(bar));
}

// Boxes 1 and 2 show one bar's position, the higher ones the distance between two bars. If the
// trigger is involved but not usable, the label is returned without a value.
std::string CListTopPane::BoxText(int box) const
{
    if (!m_doc || box < 1 || box > kBoxCount)
        return std::string();
    if (box <= 2) {
        const int bar = m_boxes.GetBar(box);
        const std::string text = BarName(bar) + " Pos" + ":";
        if (bar == 0 && !TriggerUsable())
            return text;
        return text + FormatPosition(Relative(bar), false);
    }
    int a = -1, b = -1;
    m_boxes.GetPair(box, a, b);
    const std::string text = BarName(a) + " - " + BarName(b);
    if ((a == 0 || b == 0) && !TriggerUsable())
        return text;
    const TriggerFrame f = ListRunTriggerFrame(*m_doc);
    // Both bars are measured in the same trigger frame, and the sign is dropped so their order
    // does not matter: -30 and 50 read as 80.
    const double diff = std::fabs(PairRelativePosition(f, a, m_doc->GetBars().GetBarPosition(a)) -
                                  PairRelativePosition(f, b, m_doc->GetBars().GetBarPosition(b)));
    return text + " = " + FormatPosition(diff, true);
}

plat::PRect CListTopPane::LineRect(int slot, int line) const
{
    const int x = m_columns.x[slot];
    const int y = m_columns.y[slot] + line * 16;
    return {x, y, x + kTopPaneReadoutWidth, y + 15};
}

// The order is fixed: DrawInfoTexts reads the first six entries by index, and the boxes follow
// them.
std::vector<ListTopText> CListTopPane::Texts()
{
    std::vector<ListTopText> out;
    if (!m_doc)
        return out;
    const CParamClass& p = m_doc->GetParam();
    out.push_back({LineRect(0, 0), "Scale:" + (m_mode == 2 ? std::string("1") : FormatPosition(1.0, true))});
    out.push_back({LineRect(0, 1), "Total:" + FormatPosition(m_doc->GetRecordLength(), false)});
    std::string range;
    if (m_doc->IsAnalyticRange())
        range = "(" + FormatPosition(m_doc->GetBarPos(CBarList::kDataStopBar) -
                                     m_doc->GetBarPos(CBarList::kDataStartBar), false) + ")";
    // Pushed even when empty, to keep the later entries at their indexes.
    out.push_back({LineRect(0, 1), range});
    out.push_back({LineRect(1, 0), "Display Pos:" + FormatPosition(ListTriggerRelative(ListRunTriggerFrame(*m_doc), m_displayPos),
                                                                   false)});
    out.push_back({LineRect(1, 1), "Display Range:"});
    // Without a memory depth there is no rate to give.
    std::string rate = "Compr-Rate:No";
    if (p.GetCompression() && p.GetCompressionType() == 1 && m_doc->GetMemoryDepth() > 0) {
        char buf[64];
        // Record length over memory depth, divided as doubles to keep the fraction: 6000 over 4000
        // gives "1.500".
        plat::SnprintfC(buf, sizeof buf, "%0.3f",
                      static_cast<double>(m_doc->GetRecordLength()) / static_cast<double>(m_doc->GetMemoryDepth()));
        rate = std::string("Compr-Rate:") + buf;
    }
    out.push_back({LineRect(4, 1), rate});
    for (int box = 1; box <= kBoxCount; ++box)
        out.push_back({m_boxes.BoxRect(box, m_columns), BoxText(box)});
    return out;
}

void CListTopPane::SetDrawColors()
{
    const bool printing = m_doc && m_doc->IsPrinting();
    m_paneColor = m_boxColor = printing ? 0xFFFFFF : 0xF0F0F0;
    m_textColor = 0x000000;
    m_rangeColor = printing ? 0x000000 : 0xFF8000;
}

void CListTopPane::DrawBarBoxes(plat::CPainter& dc)
{
    for (int box = 1; box <= kBoxCount; ++box) {
        const std::string text = BoxText(box);
        // The box is as wide as the text it draws now, not as the one of its last drawing, so a
        // text that grew (a bar moved by Find) ends left of its drop mark at once.
        m_boxes.SetText(box, text);
        // The box's drop button is the screen's: a printed page shows the read-out alone.
        DrawReadoutBox(dc, m_boxes.BoxRect(box, m_columns), text, m_boxes.EdgeOf(box, IsRunning()), m_boxColor,
                       m_textColor, !(m_bPrinting || (m_doc && m_doc->IsPrinting())));
    }
}

// Needs a document: without one Texts returns an empty list and the indexing below would run past
// it. Render returns before this call in that case.
void CListTopPane::DrawInfoTexts(plat::CPainter& dc)
{
    const std::vector<ListTopText> texts = Texts();
    dc.SetFont("swiss", 90);
    dc.SetBkMode(plat::BkMode::Opaque);
    dc.SetBkColor(m_boxColor);
    for (size_t i = 0; i < 6; ++i) {
        const ListTopText& t = texts[i];
        if (t.text.empty())
            continue;
        int x = t.rect.left + 3;
        plat::COLORREF colour = m_textColor;
        if (i == 2) {  // the analysed range, right after the total
            // The range shares the total's rectangle, so it starts after the total's measured
            // width: 60 pixels of text put it at left + 63. The font must be set before measuring.
            x += dc.GetTextWidth(texts[1].text);
            colour = m_rangeColor;
        } else if (i == 4) {
            colour = kLabelGrey;
        }
        dc.SetTextColor(colour);
        dc.TextOut(x, t.rect.top + 1, t.text);
    }
}

QImage CListTopPane::Render()
{
    SetDrawColors();
    // A zero width or height would give a null QImage that cannot be painted on, hence at least
    // one pixel each way.
    const int w = std::max(1, width()), h = std::max(1, height());
    m_image = QImage(w, h, QImage::Format_RGB32);
    plat::CPainter dc(m_image);
    // QImage starts with uninitialised pixels, so the fill has to cover the whole image first.
    dc.FillRect({0, 0, w, h}, m_paneColor);
    if (!m_doc)
        return m_image;
    DrawBarBoxes(dc);
    DrawInfoTexts(dc);
    return m_image;
}

void CListTopPane::paintEvent(QPaintEvent*)
{
    Render();
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

// ---------------------------------------------------------------- boxes and the mouse

int CListTopPane::BoxAt(int x, int y) const { return m_boxes.BoxAt(x, y, m_columns); }

QPoint CListTopPane::ChooserPosition(QPoint release) const
{
    return CReadoutBoxSet::ChooserPosition(release, width());
}

void CListTopPane::MouseMoveAt(int x, int y)
{
    m_boxes.MouseMove(x, y, m_columns);
    update();
}

void CListTopPane::MouseDownAt(int x, int y)
{
    // Presses are ignored during a capture, and Choose checks again in case one starts before the
    // release.
    if (IsRunning())
        return;
    m_boxes.MouseDown(x, y, m_columns);
    update();
}

void CListTopPane::MouseUpAt(int x, int y)
{
    // Stored before Choose, which places the chooser from it.
    m_lastClick = QPoint(x, y);
    // The hot box is read before MouseUp updates the box set. The default chooser is modal, so
    // MouseUp then runs only after the dialog closes.
    Choose(m_boxes.HotBox());
    m_boxes.MouseUp();
    update();
}

void CListTopPane::Choose(int box)
{
    if (!m_doc || IsRunning() || box < 1)
        return;
    // Works on a copy, so the fallback below, which captures this, is never stored in m_choosers.
    TopPaneChoosers choosers = m_choosers;
    // Without a hook of its own, one bar is chosen in the Select Bar dialog.
    if (!choosers.chooseBar)
        choosers.chooseBar = [this](CVelmoraDoc& doc, QPoint at, int& bar) {
            CSelectBarDlg dlg(this);
            dlg.SetDocument(&doc);
            dlg.SetFlag(false);
            dlg.SetLeft(at.x());
            dlg.SetTop(at.y());
            const bool ok = dlg.exec() == QDialog::Accepted;
            // The bar is written on cancel too; the returned flag tells whether the choice was
            // accepted.
            bar = dlg.GetSelBar();
            return ok;
        };
    m_boxes.Choose(box, *m_doc, mapToGlobal(ChooserPosition(m_lastClick)), choosers);
    update();
}

void CListTopPane::mouseMoveEvent(QMouseEvent* e)
{
    MouseMoveAt(e->position().toPoint().x(), e->position().toPoint().y());
    QWidget::mouseMoveEvent(e);
}

void CListTopPane::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        MouseDownAt(e->position().toPoint().x(), e->position().toPoint().y());
    QWidget::mousePressEvent(e);
}

void CListTopPane::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        MouseUpAt(e->position().toPoint().x(), e->position().toPoint().y());
    QWidget::mouseReleaseEvent(e);
}

}  // namespace velmora
