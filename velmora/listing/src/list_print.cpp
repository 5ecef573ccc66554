// Printing of the listing window through its header pane: one page with the
// title and date, the framed read-outs and the rows of the position column
// and the data view, each drawn by its pane's own routine under the page
// mapping.
#include "list_top_pane.h"

#include "capture_host.h"
#include "list_data_view.h"
#include "list_pos_view.h"
#include "print_dialog_cus.h"
#include "print_job.h"
#include "readout_box.h"
#include "velmora_doc.h"

#include <QDate>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <vector>

namespace velmora {

namespace {

// The separator's colour (the system's button shadow).
constexpr plat::COLORREF kButtonShadow = 0xA0A0A0;

// A rectangle as a device context draws one: the border in the current pen inside, filled when
// a fill colour is given.
void DrawRectangle(plat::CPainter& dc, const plat::PRect& r, const plat::COLORREF* fill)
{
    if (fill)
        dc.FillRect(r, *fill);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
}

}  // namespace

ListPrintLayout MakeListPrintLayout(bool landscape, bool dpi600)
{
    ListPrintLayout l;
    if (landscape) {
        l.unitsX = 100;
        l.unitsY = 90;
        l.ruleTo = {1120, 20};
        l.readoutOrigin = dpi600 ? plat::PPoint{408, 300} : plat::PPoint{250, 280};
        l.readoutFrame = {0, -10, 997, 47};
        l.dataOrigin = dpi600 ? plat::PPoint{1126, 600} : plat::PPoint{600, 450};
        l.dataBlank = {883, -10, 1136, 640};
        l.positionOrigin = dpi600 ? plat::PPoint{408, 600} : plat::PPoint{250, 450};
        l.positionBlank = {-150, -10, 0, 650};
        l.separatorBottom = 570;
        l.listFrame = {0, -5, 997, 660};
        l.addRowsHeight = false;
    } else {
        l.unitsX = 150;
        l.unitsY = 140;
        l.ruleTo = {1159, 40};
        l.readoutOrigin = dpi600 ? plat::PPoint{374, 350} : plat::PPoint{264, 350};
        l.readoutFrame = {0, -10, 997, 50};
        l.dataOrigin = dpi600 ? plat::PPoint{844, 600} : plat::PPoint{500, 450};
        l.dataBlank = {883, -10, 1184, 650};
        l.positionOrigin = dpi600 ? plat::PPoint{374, 600} : plat::PPoint{264, 450};
        l.positionBlank = {-150, -10, 0, 570};
        l.separatorBottom = 60;
        l.listFrame = {0, -10, 997, 60};
        l.addRowsHeight = true;
    }
    return l;
}

bool CListTopPane::OnPreparePrinting(CListPrintInfo& info, QPrinter& printer)
{
    info.maxPage = 1;
    if (info.preview)
        return true;
    QPrintDialog dlg(&printer, nullptr);
    dlg.setMinMax(1, 1);
    dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    return ExecPrintDialog(dlg);
}

void CListTopPane::OnPrepareDC(QPainter& painter, CListPrintInfo& info)
{
    info.device = DescribePrintDevice(painter);
}

void CListTopPane::OnPrint(QPainter& painter, CListPrintInfo& info)
{
    const PrintPageDevice& device = info.device;
    const ListPrintLayout l = MakeListPrintLayout(device.landscape, device.dpiX == 600);
    auto origin = [&](plat::PPoint p) { SetPageViewport(painter, device, l.unitsX, l.unitsY, p.x, p.y); };
    // Nothing is painted outside the sheet: the blanking rectangles and the screen-wide rows
    // reach beyond it, which a preview would show around the page.
    painter.save();
    painter.resetTransform();
    if (device.width > 0 && device.height > 0)
        painter.setClipRect(QRect(0, 0, device.width, device.height));
    m_bPrinting = true;
    RecalcLayout();
    const std::string title = PrintTitle(this, m_doc ? m_doc->GetPathName() : std::string());
    const std::string date = QDate::currentDate().toString(QStringLiteral(" yyyy-MM-dd")).toStdString();
    if (m_doc)
        m_doc->SetPrinting(true);
    const plat::COLORREF white = 0xFFFFFF;

    // The header line.
    origin(l.headerOrigin);
    {
        plat::CPainter dc(painter, 0, 0, l.unitsY);
        dc.SetFont("swiss", 90);
        dc.SetPen(plat::PenStyle::Solid, 1, 0x000000);
        dc.MoveTo(0, l.ruleTo.y);
        dc.LineTo(l.ruleTo.x, l.ruleTo.y);
        dc.SetTextColor(0x000000);
        dc.SetBkColor(white);
        dc.TextOut(l.titleX, 0, title);
        dc.TextOut(l.dateX, 0, date);
    }

    // The read-outs in their frame, in the screen's proportions: each text within its box and
    // line as the pane laid them out.
    origin(l.readoutOrigin);
    if (m_doc) {
        plat::CPainter dc(painter, 0, 0, kPrintFontDpi);
        dc.SetPen(plat::PenStyle::Solid, 1, 0x000000);
        DrawRectangle(dc, l.readoutFrame, &white);
        SetDrawColors();
        DrawBarBoxes(dc);
        DrawInfoTexts(dc);
    }

    std::vector<CListDataView*> dataViews;
    std::vector<CListPosView*> positionViews;
    if (m_doc)
        for (CDocView* v : m_doc->GetViews()) {
            if (v->GetViewKind() == DocViewKind::ListDataView)
                if (auto* d = dynamic_cast<CListDataView*>(v))
                    dataViews.push_back(d);
            if (v->GetViewKind() == DocViewKind::ListPosView)
                if (auto* p = dynamic_cast<CListPosView*>(v))
                    positionViews.push_back(p);
        }

    // The data rows; what the screen-wide drawing puts right of the page is blanked.
    origin(l.dataOrigin);
    for (CListDataView* d : dataViews) {
        painter.save();
        d->DrawToBuffer(painter);
        painter.restore();
    }
    {
        plat::CPainter dc(painter, 0, 0, l.unitsY);
        dc.SetPen(plat::PenStyle::Solid, 1, white);
        DrawRectangle(dc, l.dataBlank, &white);
    }

    // The position rows, blanked left of the column; the separator and the list frame.
    origin(l.positionOrigin);
    int h = 0;
    for (CListPosView* p : positionViews) {
        painter.save();
        const int drawn = p->DrawToDC(painter);
        painter.restore();
        if (l.addRowsHeight)
            h = drawn;
    }
    {
        plat::CPainter dc(painter, 0, 0, l.unitsY);
        dc.SetPen(plat::PenStyle::Solid, 1, white);
        DrawRectangle(dc, l.positionBlank, &white);
        dc.SetPen(plat::PenStyle::Solid, 1, kButtonShadow);
        dc.MoveTo(118, 0);
        dc.LineTo(118, l.separatorBottom + (l.addRowsHeight ? h : 0));
        dc.SetPen(plat::PenStyle::Solid, 1, 0x000000);
        plat::PRect frame = l.listFrame;
        if (l.addRowsHeight)
            frame.bottom += h;
        DrawRectangle(dc, frame, nullptr);
    }

    // The usable page area framed.
    origin({0, 0});
    {
        plat::CPainter dc(painter, 0, 0, l.unitsY);
        dc.SetPen(plat::PenStyle::Solid, 1, 0x000000);
        const int w = device.dpiX > 0 ? device.width * l.unitsX / device.dpiX : 0;
        const int hh = device.dpiY > 0 ? device.height * l.unitsY / device.dpiY : 0;
        DrawRectangle(dc, {0, 0, w, hh}, nullptr);
    }
    painter.restore();
    if (m_doc)
        m_doc->SetPrinting(false);
    m_bPrinting = false;
    RecalcLayout();
}

bool CListTopPane::PrintPage(QPrinter& printer, CListPrintInfo& info)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    OnPrepareDC(painter, info);
    OnPrint(painter, info);
    return painter.end();
}

bool CListTopPane::OnFilePrint()
{
    if (!m_doc)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    CListPrintInfo info;
    if (!OnPreparePrinting(info, printer))
        return false;
    CPrintFileGuard file(printer);
    const bool printed = PrintPage(printer, info);
    return file.Commit(printed);
}

bool CListTopPane::OnFilePrintPreview()
{
    if (!m_doc)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    CListPrintInfo info;
    info.preview = true;
    if (!OnPreparePrinting(info, printer) || !printer.isValid()) {
        ReportPrintCommandFailed();
        return false;
    }
    bool print = false;
    {
        QPrintPreviewDialog preview(&printer, window());
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, info](QPrinter* p) mutable {
            CListPrintInfo page = info;
            PrintPage(*p, page);
        });
        CPreviewPrintButton button(preview);
        ExecPrintPreview(preview);
        print = button.Pressed();
    }
    OnEndPrintPreview();
    if (print)
        return OnFilePrint();
    return true;
}

void CListTopPane::OnEndPrintPreview()
{
    RecalcLayout();
    update();
    if (ICaptureHost* host = GetCaptureHost())
        host->LoadToolbarState();
}

}  // namespace velmora
