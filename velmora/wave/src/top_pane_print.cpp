// Printing of the waveform window through its top pane: the print loop with
// its dialog and preview, the page mapping, the composition of a page and the
// printed signal table.
#include "top_pane.h"

#include "bus_data_item.h"
#include "button_pane.h"
#include "button_pane_logic.h"
#include "capture_host.h"
#include "condition_pictures.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "print_dialog_cus.h"
#include "print_job.h"
#include "velmora_doc.h"
#include "wave_format.h"
#include "wave_view.h"

#include <QDate>
#include <QTransform>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>
#include <vector>
#include "platform/c_number.h"

namespace velmora {

namespace {

constexpr unsigned kBusSignalId = 61450;
constexpr unsigned kTriggerId = 61451;
constexpr unsigned kFilterId = 61787;

// Smallest trigger column, in logical units. PrintTableColumn starts from it and moves right only
// when a name or the heading needs more room.
constexpr int kTableColumn = 40;
constexpr int kTableWidth = 110;  // from the trigger column to the table's right end
// A little room besides a text's measured width.
constexpr double kPrintSlack = 1.05;
// Between the table's right end and the waveform (room for a bar's tag at the waveform's edge),
// and right of the waveform (room for its last ruler label), in logical units.
constexpr int kTableGap = 10;
// Counts only towards the page width from which OnPrint derives the page scale; nothing is drawn
// with it.
constexpr int kWaveRightRoom = 18;
// Below the waveform's rows: its frame's bottom line.
constexpr int kPageBottomRoom = 8;

int Slack(int width)
{
    return static_cast<int>(width * kPrintSlack + 0.999);
}

// The printer's painter while a page is composed (texts are measured on it).
QPainter* g_printPainter = nullptr;

}  // namespace

// Outside OnPrint no printer painter is set and the width measured on dc is the answer. While a
// page is composed the larger of the screen and printer widths wins, so a column made from it
// holds the text in either measure.
int PrintedTextWidth(plat::CPainter& dc, const std::string& text)
{
    const int screen = dc.GetTextWidth(text);
    if (!g_printPainter)
        return screen;
    // The printer lays glyphs out at its own resolution: measured on its painter, in the
    // page's logical units, with the font the painter draws (the face and size in use).
    const plat::PainterState st = dc.Save();
    QFont font(QString::fromStdString(plat::CPainter::FaceFamily(st.face)));
    font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    // Tenths of a point become pixels: at 96 to the inch, 90 tenths give 90 * 96 / 720 = 12. The
    // lower bound of 1 is there because Qt refuses a pixel size of 0.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(st.fontTenths * kPrintFontDpi / 720.0))));
    font.setKerning(false);
    const QFont saved = g_printPainter->font();
    g_printPainter->setFont(font);
    // The rectangle is far larger than a table text needs, so that it does not limit the measured
    // width.
    const QRectF r = g_printPainter->boundingRect(QRectF(0, 0, 100000, 1000), Qt::AlignLeft | Qt::AlignTop,
                                                  QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    g_printPainter->setFont(saved);
    return std::max(screen, static_cast<int>(std::ceil(r.width())));
}

namespace {
constexpr int kSymbolBoxWidth = 16;
constexpr plat::COLORREF kSymbolBoxFill = plat::Rgb(186, 186, 186);
constexpr plat::COLORREF kDontCareCross = plat::Rgb(125, 125, 125);

// Texts this file prints; ids another part already registered keep their (translated) texts.
void RegisterPrintStrings()
{
    // Both OnPrint and the table methods call this, so that the texts exist whichever runs first;
    // the once flag makes the later calls do nothing.
    static std::once_flag once;
    std::call_once(once, [] {
        static const plat::StringEntry entries[] = {
            {kBusSignalId, "Bus/Signal", nullptr, nullptr},
            {kTriggerId, "Trigger", nullptr, nullptr},
            {kFilterId, "Filter", nullptr, nullptr},
        };
        const std::vector<unsigned> known = plat::StringTable::Instance().RegisteredIds();
        for (const plat::StringEntry& e : entries)
            if (std::find(known.begin(), known.end(), e.id) == known.end())
                plat::StringTable::Instance().Register(&e, 1);
    });
}

// A rectangle as a device context draws one: the border in the current pen (right and bottom
// edges inside), the inside filled when a fill colour is given.
void DrawRectangle(plat::CPainter& dc, const plat::PRect& r, const plat::COLORREF* fill)
{
    // The fill goes first, because it covers the whole rectangle and would otherwise wipe out the
    // border.
    if (fill)
        dc.FillRect(r, *fill);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
}

std::string Format(const char* fmt, int a, int b)
{
    // Two ints and a slash need at most 23 characters, so the buffer has ample room for the page
    // number format.
    char buf[64];
    plat::SnprintfC(buf, sizeof buf, fmt, a, b);
    return buf;
}

}  // namespace

// Builds the fixed geometry of a page. Origins are printer pixels, while frames, rules and text
// positions are logical units, with unitsX and unitsY of them to the inch. In portrait at 600 dots
// per inch one horizontal unit is 600 / 120 = 5 pixels. The origins for other resolutions are
// meant for 300 dots per inch, and OnPrint converts them for the device at hand.
WavePrintLayout MakeWavePrintLayout(bool landscape, bool dpi600)
{
    WavePrintLayout l;
    if (landscape) {
        l.unitsX = 90;
        l.unitsY = 90;
        l.readoutOrigin = {360, 300};
        l.readoutFrame = {0, -10, 914, 45};
        l.waveOrigin = dpi600 ? plat::PPoint{1390, 600} : plat::PPoint{880, 450};
        l.blankRect = {760, -10, 1023, 640};
        l.blankPen = false;
        l.tableOrigin = dpi600 ? plat::PPoint{360, 600} : plat::PPoint{360, 450};
        l.ruleFrom = {0, 20};
        l.ruleTo = {1008, 20};
        l.dateX = 780;
        l.pageX = 880;
        l.frameRightX = 759;
        l.frameBottomRight = 760;
        l.frameWithDso = false;
    } else {
        l.unitsX = 120;
        l.unitsY = 140;
        l.readoutOrigin = {70, 350};
        l.readoutFrame = {0, -10, 912, 60};
        l.waveOrigin = dpi600 ? plat::PPoint{820, 600} : plat::PPoint{450, 470};
        l.blankRect = {763, -10, 947, 650};
        l.blankPen = true;
        l.tableOrigin = dpi600 ? plat::PPoint{70, 600} : plat::PPoint{70, 460};
        l.ruleFrom = {0, 40};
        l.ruleTo = {922, 40};
        l.dateX = 700;
        l.pageX = 840;
        l.frameRightX = 761;
        l.frameBottomRight = 763;
        l.frameWithDso = true;
    }
    // Only the 600 dots per inch layout blanks the strip beside the waveform; the blankRect set
    // above is unused otherwise.
    l.blank = dpi600;
    l.headerOrigin = {50, 50};
    l.titleX = 10;
    return l;
}

// Takes the first match in the document's view list, so with several waveform views the printing
// methods all work from the same one. Callers must handle null, which is returned without a
// document or without such a view.
CWaveView* CCTopPaneView::FirstWaveView() const
{
    if (!m_doc)
        return nullptr;
    for (CDocView* v : m_doc->GetViews())
        if (v->GetViewKind() == DocViewKind::WaveView)
            if (auto* w = dynamic_cast<CWaveView*>(v))
                return w;
    return nullptr;
}

std::string CCTopPaneView::GetPrintTitle() const
{
    return PrintTitle(this, m_doc ? m_doc->GetPathName() : std::string());
}

bool CCTopPaneView::OnPreparePrinting(CWavePrintInfo& info, QPrinter& printer)
{
    if (!m_doc)
        return false;
    CWaveView* wave = FirstWaveView();
    const int count = wave ? wave->GetPrintPageCount() : 0;
    // A reference into the document: the range set below and whatever the dialog stores there
    // remain for OnPrint, PrintPages and later jobs.
    CPrintSettings& settings = m_doc->GetPrintSettings();
    info.dialog = std::make_shared<CDlgPrintCus>(false, settings,
                                                 kPdSelection | kPdUseDevModeCopiesAndCollate | kPdHidePrintToFile);
    // Without a waveform view the job still prints one page (without its waveform).
    info.minPage = 1;
    info.maxPage = std::max(count, 1);
    info.dialog->SetMinPage(info.minPage);
    info.dialog->SetMaxPage(info.maxPage);
    // A record that fits one page prints the current page.
    if (count == 1)
        settings.range = kPrintCurrentPage;
    // A preview leaves before the dialog, so printSelection is not set from it. OnPrint and
    // PrintPages therefore read the range from the document's settings when info.preview is set.
    if (info.preview)
        return true;
    if (!info.dialog->DoModal(printer))
        return false;
    info.printSelection = info.dialog->PrintSelection();
    // Read back after the dialog because it may hold another last page than the one given to it
    // above.
    info.maxPage = info.dialog->GetMaxPage();
    return true;
}

// Must run before OnPrint for each page: it fills info.device, from which OnPrint takes
// orientation, resolution and sheet size.
void CCTopPaneView::OnPrepareDC(QPainter& painter, CWavePrintInfo& info)
{
    info.device = DescribePrintDevice(painter);
    SetViewportOrg(painter, info, 0, 0);
}

void CCTopPaneView::SetViewportOrg(QPainter& painter, const CWavePrintInfo& info, int x, int y)
{
    const WavePrintLayout l = MakeWavePrintLayout(info.device.landscape, info.device.dpiX == 600);
    if (info.pageScale == 1.0) {
        SetPageViewport(painter, info.device, l.unitsX, l.unitsY, x, y);
        return;
    }
    // The page made smaller as a whole: its units and its origins alike.
    const double k = info.pageScale;
    // Scaling origin and units by the same factor keeps the blocks in proportion. In portrait at
    // 600 dots per inch with a scale of 0.5, a unit shrinks from 5 to 2.5 pixels and an origin at
    // x = 820 moves to 410.
    painter.setWorldTransform(QTransform(k * info.device.dpiX / l.unitsX, 0, 0, k * info.device.dpiY / l.unitsY,
                                         k * x, k * y));
}

// Composes one page in a fixed order: place the blocks, shrink the page if it overflows, then draw
// read-outs, waveform, table, header and frames. It needs a document and the device from
// OnPrepareDC. The printing flags, the layout width and g_printPainter are set on entry and must
// all be undone at the end, so an early return in between would leave the pane in its printing
// state.
void CCTopPaneView::OnPrint(QPainter& painter, CWavePrintInfo& info)
{
    RegisterPrintStrings();
    m_bPrinting = true;
    // The width and the printing flag are in place before Layout runs, just as both are reset
    // before the Layout call at the end.
    m_nPrintLayoutWidth = MakeWavePrintLayout(info.device.landscape, info.device.dpiX == 600).readoutFrame.right;
    Layout();
    CWaveView* wave = FirstWaveView();
    if (wave)
        wave->SetPrintWidth(CPrintTimeRuler::kPrintWidth);
    const bool dpi600 = info.device.dpiX == 600;
    const WavePrintLayout l = MakeWavePrintLayout(info.device.landscape, dpi600);
    const std::string title = GetPrintTitle();
    const std::string date = QDate::currentDate().toString(QStringLiteral(" yyyy-MM-dd")).toStdString();
    m_doc->SetPrinting(true);
    m_nPrintPage = info.currentPage;
    const bool currentView = info.preview ? m_doc->GetPrintSettings().range == kPrintCurrentPage
                                          : info.printSelection;
    m_bPrintCurrentView = currentView;
    auto pageDc = [&](plat::PPoint origin) {
        SetViewportOrg(painter, info, origin.x, origin.y);
    };
    // From here on PrintedTextWidth measures on this painter. The pointer is cleared at the end of
    // the method because the painter belongs to PrintPages and does not outlive the job.
    g_printPainter = &painter;
    // Nothing is painted outside the sheet.
    painter.resetTransform();
    // Set while the transform is identity, so the rectangle is in device pixels. Later viewport
    // changes do not move the clip.
    painter.setClipRect(QRect(0, 0, info.device.width, info.device.height));

    // Fonts are sized as on the screen, 96 to the inch of logical units: the read-outs, the
    // table and the waveform keep the proportions their boxes and columns were made for, so
    // no text runs out of its box or into its neighbour whatever the page's scale.
    const double fontDpi = kPrintFontDpi;
    // The origins of the second set stand for a printer of 300 dots per inch; another one
    // gets them at the same place on the sheet.
    const PrintPageDevice& device = info.device;
    // Scales a 300 dots per inch origin to the device: at 1200 the portrait table origin (70, 460)
    // becomes (280, 1840). The 600 dots per inch origins are already device pixels and pass
    // unchanged, as does everything when the resolution is unknown.
    auto place = [&](plat::PPoint p) {
        if (dpi600 || device.dpiX <= 0 || device.dpiY <= 0)
            return p;
        return plat::PPoint{p.x * device.dpiX / 300, p.y * device.dpiY / 300};
    };
    // Converts logical units to unscaled device pixels; the page scale is left out because it is
    // computed from these results.
    auto pixelsX = [&](int units) { return units * device.dpiX / l.unitsX; };
    auto pixelsY = [&](int units) { return units * device.dpiY / l.unitsY; };
    const plat::PPoint readoutAt = place(l.readoutOrigin);
    const plat::PPoint headerAt = place(l.headerOrigin);
    plat::PPoint tableAt = place(l.tableOrigin);
    plat::PPoint waveAt = place(l.waveOrigin);
    // The table and the waveform start below the read-out block's frame.
    const int belowReadouts = readoutAt.y + pixelsY(l.readoutFrame.bottom);
    // Table and waveform move down by the same amount to stay level. In portrait at 600 dots per
    // inch the frame ends at 350 + 60 * 600 / 140 = 607, so both move from 600 to 607. In
    // landscape it ends at 300 + 300 = 600 and nothing moves.
    if (tableAt.y < belowReadouts) {
        waveAt.y += belowReadouts - tableAt.y;
        tableAt.y = belowReadouts;
    }
    // The table's columns stand right of its longest name, and the waveform right of the table.
    int column = kTableColumn;
    {
        plat::CPainter dc(painter, 0, 0, fontDpi);
        // The same font as the one set for DrawPrintTable below; measuring in another would put
        // the column in the wrong place for the names drawn.
        dc.SetFont("swiss", 90);
        column = PrintTableColumn(dc, kTableColumn);
    }
    // In portrait at 600 dots per inch with the smallest column, the table needs 40 + 110 + 10 =
    // 160 units or 800 pixels. From x = 70 that reaches 870, so the waveform moves right from 820.
    waveAt.x = std::max(waveAt.x, tableAt.x + pixelsX(column + kTableWidth + kTableGap));
    // A sheet too small for the page (its printable width or height) gets the whole page
    // smaller, in both directions alike: every name stays whole and nothing leaves the sheet.
    info.pageScale = 1.0;
    if (device.width > 0 && device.height > 0) {
        const int waveHeight = wave ? std::max(wave->GetClientHeight(), CWaveView::kLabelStrip) +
                                          wave->GetDsoAreaHeight() + kPageBottomRoom
                                    : 0;
        const int right = std::max({waveAt.x + pixelsX(CPrintTimeRuler::kPrintWidth + kWaveRightRoom),
                                    readoutAt.x + pixelsX(l.readoutFrame.right + 1),
                                    headerAt.x + pixelsX(l.ruleTo.x + 1)});
        const int bottom = waveAt.y + pixelsY(waveHeight);
        // The tighter direction decides and the page is never enlarged. A page 6000 pixels wide on
        // a sheet of 4800 gives 0.8, even if the height alone would allow 1.
        info.pageScale = std::min({1.0, static_cast<double>(device.width) / right,
                                   static_cast<double>(device.height) / bottom});
    }

    // The origins are kept unscaled, with the scale beside them; the position on the sheet is
    // origin times scale.
    m_lastPage = {readoutAt, headerAt, tableAt, waveAt, column, info.pageScale};

    // 1. The read-out block in print colours.
    pageDc(readoutAt);
    {
        plat::CPainter dc(painter, 0, 0, fontDpi);
        dc.SetFont("swiss", 90);
        const plat::COLORREF white = 0xFFFFFF;
        DrawRectangle(dc, l.readoutFrame, &white);
        SetDrawColors();
        DrawReadouts(dc, m_nPrintLayoutWidth);
    }

    // 2. The waveform of the page.
    pageDc(waveAt);
    const int dso = wave ? wave->GetDsoAreaHeight() : 0;
    if (wave) {
        // The height has a floor of label strip, scope area and one more unit, so a very low
        // window still gives the page a usable drawing height.
        const int height = std::max(wave->GetClientHeight(), CWaveView::kLabelStrip + dso + 1);
        plat::CPainter dc(painter, CPrintTimeRuler::kPrintWidth + 4, height, fontDpi);
        if (currentView) {
            // Page 1 is the only one in this case, so the header drawn further down reads "1/1"
            // whatever the record's page count is.
            info.maxPage = info.minPage = 1;
            wave->SetPrintCurrentView(true);
            wave->PrintCurrentScreen(dc);
        } else {
            wave->SetPrintPage(info.currentPage);
            wave->SetPrintCurrentView(false);
            wave->PrintPage(dc);
        }
    }

    // 3. At 600 dots per inch the page blanks out what lies right of the printed waveform.
    if (l.blank) {
        // The waveform's viewport is still in force, so blankRect counts from the waveform's
        // origin. This has to follow the waveform, to cover what sticks out, and precede the
        // table, header and frames, which must not be covered.
        plat::CPainter dc(painter, 0, 0, fontDpi);
        dc.FillRect(l.blankRect, 0xFFFFFF);
        if (l.blankPen) {
            dc.SetPen(plat::PenStyle::Solid, 1, 0xFFFFFF);
            DrawRectangle(dc, l.blankRect, nullptr);
        }
    }

    // 4. The signal table.
    pageDc(tableAt);
    // Height of the table without scope rows; the waveform's frame below takes its bottom line
    // from it.
    int h = 0;
    {
        plat::CPainter dc(painter, 0, 0, fontDpi);
        dc.SetFont("swiss", 90);
        h = DrawPrintTable(dc, column);
    }

    // 5. The header: rule, title, date and page number.
    pageDc(headerAt);
    {
        plat::CPainter dc(painter, 0, 0, fontDpi);
        dc.SetFont("swiss", 90);
        dc.SetTextColor(0x000000);
        dc.SetBkColor(0xFFFFFF);
        dc.SetPen(plat::PenStyle::Solid, 1, 0x000000);
        dc.MoveTo(l.ruleFrom.x, l.ruleFrom.y);
        dc.LineTo(l.ruleTo.x, l.ruleTo.y);
        dc.TextOut(l.titleX, 0, title);
        dc.TextOut(l.dateX, 0, date);
        dc.TextOut(l.pageX, 0, Format("%d/%d", info.currentPage, info.maxPage));
    }

    // 6. The frame of the waveform.
    pageDc(waveAt);
    {
        plat::CPainter dc(painter, 0, 0, fontDpi);
        dc.SetPen(plat::PenStyle::Solid, 1, 0x000000);
        int bottom = h;
        if (l.frameWithDso) {
            // The 4 matches the gap DrawPrintTable adds under the scope rows. With h = 200 and a
            // scope area of 100 the bottom is 304 at 600 dots per inch and 300 otherwise. Layouts
            // without frameWithDso keep 200.
            const int H = h + (dso != 0 ? dso + 4 : 0);
            bottom = dpi600 ? H : H - 4;
        }
        dc.MoveTo(-1, 0);
        dc.LineTo(-1, bottom);
        dc.LineTo(l.frameBottomRight, bottom);
        dc.MoveTo(l.frameRightX, 0);
        dc.LineTo(l.frameRightX, bottom);
    }

    // 7. The usable page area framed.
    pageDc({0, 0});
    {
        plat::CPainter dc(painter, 0, 0, fontDpi);
        dc.SetPen(plat::PenStyle::Solid, 1, 0x000000);
        const double k = info.pageScale;
        // Dividing by the page scale cancels the shrinking, so this frame still follows the
        // sheet's edge. In portrait, 4800 pixels at 600 dots per inch are 960 units, or 1200 units
        // at a scale of 0.8.
        const int w = info.device.dpiX > 0 ? static_cast<int>(info.device.width * l.unitsX / (k * info.device.dpiX)) : 0;
        const int hh = info.device.dpiY > 0 ? static_cast<int>(info.device.height * l.unitsY / (k * info.device.dpiY)) : 0;
        DrawRectangle(dc, {0, 0, w, hh}, nullptr);
    }

    // 8. Screen colours again; a current-page print ends after this page.
    painter.setClipping(false);
    // Has to be cleared before the final Layout, which belongs to the screen and must not find the
    // printer's painter.
    g_printPainter = nullptr;
    m_nPrintLayoutWidth = 0;
    m_doc->SetPrinting(false);
    if (!info.preview && info.printSelection)
        info.continuePrinting = false;
    m_bPrinting = false;
    Layout();
}

bool CCTopPaneView::PrintPages(QPrinter& printer, CWavePrintInfo& info)
{
    std::vector<int> pages;
    const bool currentOnly = info.preview ? m_doc->GetPrintSettings().range == kPrintCurrentPage
                                          : info.printSelection;
    if (currentOnly) {
        pages.push_back(1);
    } else if (!info.preview && printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        for (int p = std::max(printer.fromPage(), info.minPage); p <= std::min(printer.toPage(), info.maxPage); ++p)
            pages.push_back(p);
    } else {
        for (int p = info.minPage; p <= info.maxPage; ++p)
            pages.push_back(p);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    bool first = true;
    for (int page : pages) {
        // A page the printer does not take leaves the print unfinished: not a print.
        if (!first && !printer.newPage()) {
            painter.end();
            return false;
        }
        first = false;
        info.currentPage = page;
        OnPrepareDC(painter, info);
        OnPrint(painter, info);
        if (!info.continuePrinting)
            break;
    }
    return painter.end();
}

bool CCTopPaneView::OnFilePrint()
{
    if (!m_doc)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(kProgramPrintDpi);
    CWavePrintInfo info;
    if (!OnPreparePrinting(info, printer))
        return false;
    CPrintFileGuard file(printer);
    const bool printed = PrintPages(printer, info);
    return file.Commit(printed);
}

bool CCTopPaneView::OnFilePrintPreview()
{
    RegisterPrintStrings();
    if (!m_doc)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(kProgramPrintDpi);
    if (m_doc->GetPrintSettings().used)
        ApplyPrinterSettings(m_doc->GetPrintSettings(), printer);
    CWavePrintInfo info;
    // Must be set before OnPreparePrinting, which would otherwise open the print dialog.
    info.preview = true;
    if (!OnPreparePrinting(info, printer) || !printer.isValid()) {
        ReportPrintCommandFailed();
        return false;
    }
    bool print = false;
    {
        QPrintPreviewDialog preview(&printer, window());
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, info](QPrinter* p) mutable {
            // The preview may ask for its pages repeatedly, and PrintPages and OnPrint change the
            // info (current page, page limit, scale). Each request therefore starts from a fresh
            // copy.
            CWavePrintInfo page = info;
            PrintPages(*p, page);
        });
        CPreviewPrintButton button(preview);
        ExecPrintPreview(preview);
        // Read inside the block, while the button still exists. The block also ends the preview
        // dialog before the screen layout returns and before a real print job starts.
        print = button.Pressed();
    }
    OnEndPrintPreview();
    if (print)
        return OnFilePrint();
    return true;
}

void CCTopPaneView::OnEndPrintPreview()
{
    Layout();
    update();
    if (ICaptureHost* host = GetCaptureHost())
        host->LoadToolbarState();
}

// ---- the printed signal table ----

void CCTopPaneView::DrawConditionSymbol(int code, plat::CPainter& dc, const plat::PRect& rc)
{
    const int xl = rc.left, yt = rc.top, xr = rc.right, yb = rc.bottom;
    // Splits the width into thirds for the sloped edge. In a box 16 wide at 0 the bends are at 5
    // and 10, so a rising edge runs low from 1 to 5, climbs to 10 and runs high to 15.
    const int x1 = xl + (xr - xl) / 3, x2 = xl + 2 * (xr - xl) / 3;
    auto rising = [&] {
        dc.MoveTo(xl + 1, yb - 1);
        dc.LineTo(x1, yb - 1);
        dc.LineTo(x2, yt + 1);
        dc.LineTo(xr - 1, yt + 1);
    };
    auto falling = [&] {
        dc.MoveTo(xl + 1, yt + 1);
        dc.LineTo(x1, yt + 1);
        dc.LineTo(x2, yb - 1);
        dc.LineTo(xr - 1, yb - 1);
    };
    switch (code) {
    // The cross has its own grey pen, so the caller's pen is saved and put back.
    case 0: {
        const plat::PainterState saved = dc.Save();
        dc.SetPen(plat::PenStyle::Solid, 1, kDontCareCross);
        dc.MoveTo(xl + 1, yt + 1);
        dc.LineTo(xr - 1, yb - 1);
        dc.MoveTo(xr - 1, yt + 1);
        dc.LineTo(xl + 1, yb - 1);
        dc.Restore(saved);
        break;
    }
    case 1:
        dc.MoveTo(xl + 1, yt + 1);
        dc.LineTo(xr - 1, yt + 1);
        break;
    case 2:
        dc.MoveTo(xl + 1, yb - 1);
        dc.LineTo(xr - 1, yb - 1);
        break;
    case 3:
        rising();
        break;
    case 4:
        falling();
        break;
    case 5:
        // Both edges drawn over each other: the two slopes cross in the middle third.
        rising();
        falling();
        break;
    // Any other code draws nothing; DrawFilterCell passes -1 to get a box without a symbol.
    default:
        break;
    }
}

void CCTopPaneView::DrawSymbolBox(plat::CPainter& dc, const plat::PRect& cell, int code, int penWidth)
{
    // The left edge is found with the picture size, not the box width, so boxes and the pictures
    // in DrawFilterCell start at the same x.
    const int left = cell.left + (cell.Width() - kPictureSize) / 2;
    const int top = cell.top + (cell.Height() - kPictureSize) / 2;
    const plat::PRect box{left, top, left + kSymbolBoxWidth, top + kPictureSize};
    dc.FillRect(box, kSymbolBoxFill);
    const plat::PainterState saved = dc.Save();
    dc.SetPen(plat::PenStyle::Solid, penWidth, 0x000000);
    DrawConditionSymbol(code, dc, box);
    dc.Restore(saved);
}

namespace {

void DrawCellText(plat::CPainter& dc, const plat::PRect& cell, const std::string& text)
{
    // The smaller font must not leak out: DrawPrintTable goes on with its own font for the next
    // row name.
    const plat::PainterState saved = dc.Save();
    dc.SetFont("Swiss", 85);
    dc.DrawText(text, cell, plat::kDtCenter);
    dc.Restore(saved);
}

}  // namespace

void CCTopPaneView::DrawTriggerCell(plat::CPainter& dc, const plat::PRect& cell, const CViewItem& row)
{
    if (!row.IsBus()) {
        DrawSymbolBox(dc, cell, row.GetTriggerCondition(), 2);
        return;
    }
    // A row whose bus is not in the document prints as value 0; returning here keeps it away from
    // the lookup of the trigger value.
    if (!m_doc->GetBusById(row.GetId())) {
        DrawCellText(dc, cell, WholeBusValueText(0));
        return;
    }
    // The kinds the trigger pane keeps: a value of any width prints whole, all don't care prints
    // the row's symbol, a mixed bus prints nothing.
    const BusTriggerValue v = BusRowTriggerValue(*m_doc, row);
    if (v.kind == BusTriggerValue::kValue)
        DrawCellText(dc, cell, WholeBusValueText(v.value));
    else if (v.kind == BusTriggerValue::kAllDontCare)
        DrawSymbolBox(dc, cell, row.GetTriggerCondition(), 2);
}

void CCTopPaneView::DrawFilterCell(plat::CPainter& dc, const plat::PRect& cell, const CViewItem& row)
{
    const CParamClass& p = m_doc->GetParam();
    // One of these three conditions is enough to make the filter unavailable for the row, and the
    // check comes before any filter value is read.
    if (IsCompressionType1(*m_doc) || IsTriggerModuleChannel(*m_doc, row.GetChannel()) ||
        p.GetStackedUnits().m_bEnabled != 0) {
        const int left = cell.left + (cell.Width() - kPictureSize) / 2;
        const int top = cell.top + (cell.Height() - kPictureSize) / 2;
        DrawConditionPicture(dc, left, top, kPictureNotAvailable, 0xFFFFFF);
        return;
    }
    const int channel = row.GetChannel();
    // Rows whose channel lies outside the filter's range get an empty box, and SafeFilterCondition
    // is not asked about them.
    const bool filterChannel = channel >= 0 && channel < CParamClass::kFilterChannels;
    if (row.IsBus()) {
        if (!m_doc->GetBusById(row.GetId())) {
            DrawCellText(dc, cell, WholeBusValueText(0));
            return;
        }
        const BusFilterValue v = BusRowFilterValue(*m_doc, row);
        // Mode 0 prints the bus value, mode 1 the symbol of the row's channel, and any other mode
        // an empty box.
        if (v.mode == 0)
            DrawCellText(dc, cell, WholeBusValueText(static_cast<uint64_t>(v.value)));
        else
            DrawSymbolBox(dc, cell, v.mode == 1 && filterChannel ? SafeFilterCondition(*m_doc, channel) : -1, 1);
        return;
    }
    DrawSymbolBox(dc, cell, filterChannel ? SafeFilterCondition(*m_doc, channel) : -1, 1);
}

void CCTopPaneView::DrawPrintDsoRows(plat::CPainter& dc, int r)
{
    CWaveView* wave = FirstWaveView();
    IWaveDsoHost* dso = wave ? wave->GetSources().dso : nullptr;
    if (!dso)
        return;
    constexpr int kBandWidth = 150;
    // The same start as the signal rows in DrawPrintTable, which add the scope height to theirs
    // and so begin below this block. With a row height of 20 it is 31.
    int y = r / 2 + 21;
    const plat::PainterState saved = dc.Save();
    dc.SetBkMode(plat::BkMode::Transparent);
    dc.SetTextColor(0x000000);
    dc.SetPen(plat::PenStyle::Solid, 1, 0x000000);
    for (int i = 0; i < IWaveDsoHost::kChannels; ++i) {
        if (!dso->IsChannelShown(i) || !dso->IsChannelExpanded(i))
            continue;
        const int height = dso->GetChannelHeight(i);
        // Nine ticks divide the channel into eight parts: a height of 80 starting at 31 gives
        // ticks from 31 to 111 in steps of 10.
        const int step = height / 8;
        const int mv = dso->GetChannelScale(i);
        for (int m = 0; m <= 8; ++m) {
            const int ym = y + m * step;
            dc.MoveTo(kBandWidth - 4, ym);
            dc.LineTo(kBandWidth, ym);
        }
        // Each label on its tick, inside the row's band, as the pane beside the waveform draws them.
        const int line = dc.GetTextMetrics().height;
        for (const DsoLabelPlace& l : DsoLabelPlaces(y, height, line))
            dc.DrawText(DsoTickLabel(mv, l.tick), {0, l.top, kBandWidth, l.top + line}, plat::kDtRight);
        dc.TextOut(kBandWidth / 2 - 20, y + height / 2, dso->GetChannelName(i));
        dc.MoveTo(0, y + height);
        dc.LineTo(kBandWidth, y + height);
        // Only channels that are shown and expanded advance y, so the others leave no gap.
        y += height;
    }
    dc.Restore(saved);
}

std::string CCTopPaneView::PrintRowName(const CViewItem& row) const
{
    // The name is cut to its first six characters before conversion for display: "CHANNEL1" prints
    // as "--CHANNE". A decoder's suffix is added afterwards and is not cut. PrintTableColumn
    // measures this same text, so width and drawing agree.
    std::string text = "--" + plat::AnsiForDisplay(std::string(row.GetName()).substr(0, 6));
    if (row.IsBus()) {
        auto* bus = dynamic_cast<const CBusDataItem*>(m_doc->GetBusById(row.GetId()));
        // The decoder's label: its short name in brackets, as the signal tree shows it.
        if (bus && bus->IsProtocolBus() && bus->HasModule())
            text += bus->GetModuleSuffix();
    }
    return text;
}

int CCTopPaneView::PrintTableColumn(plat::CPainter& dc, int x)
{
    RegisterPrintStrings();
    if (!m_doc)
        return x;
    int right = 10 + Slack(PrintedTextWidth(dc, plat::LoadString(kBusSignalId)));
    // Goes through every shown row of the document, not just those on this page, so the column
    // stays the same from page to page.
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        const CViewItem* row = m_doc->GetViewItem(i);
        // 10 and 20 are the x positions at which DrawPrintTable writes top-level rows and bus
        // members. A member 40 wide ends at 20 + 42 = 62, which puts the column at 68 instead of
        // 40.
        if (row && row->IsShown())
            right = std::max(right, (row->GetBusId() == -1 ? 10 : 20) + Slack(PrintedTextWidth(dc, PrintRowName(*row))));
    }
    return std::max(x, right + 6);
}

int CCTopPaneView::DrawPrintTable(plat::CPainter& dc, int x)
{
    RegisterPrintStrings();
    if (!m_doc)
        return 28;
    // At least 1, because the row height is a divisor below.
    const int r = std::max(1, m_doc->GetItemHeight(1));
    CWaveView* wave = FirstWaveView();
    const int viewHeight = wave ? wave->GetClientHeight() : 0;
    // The 28 units above the heading line hold no rows. A view height of 228 with rows of 20 gives
    // 200 / 20 + 1 = 11, the extra one being for a row that is partly visible.
    const int perPage = (viewHeight - 28) / r + 1;
    dc.SetTextColor(0x000000);
    dc.SetBkColor(0xFFFFFF);
    dc.SetBkMode(plat::BkMode::Opaque);
    dc.SetPen(plat::PenStyle::Solid, 1, 0x000000);
    dc.TextOut(10, 10, plat::LoadString(kBusSignalId));
    IWaveDsoHost* dsoHost = wave ? wave->GetSources().dso : nullptr;
    int dso = dsoHost ? dsoHost->GetExpandedHeight() : 0;
    // A gap of 4 under the scope rows, added only when there are some; OnPrint allows for the same
    // 4 in the waveform's frame.
    if (dso != 0)
        dso += 4;
    if (dsoHost && dsoHost->HasVisibleChannel())
        DrawPrintDsoRows(dc, r);

    const int textHeight = dc.GetTextMetrics().height;
    const int top = m_doc->GetCurrentRow();
    int drawn = 0, hidden = 0;
    int y0 = 0;
    bool topLevelSeen = false;
    std::map<int, int> busY;  // bus row id -> its y on this page
    // Starts at the row the screen has on top, so the names line up with the waveform. A negative
    // top row prints no rows at all.
    for (int i = std::max(top, 0); top >= 0 && i < m_doc->GetViewItemCount() && drawn < perPage; ++i) {
        const CViewItem* row = m_doc->GetViewItem(i);
        if (!row)
            continue;
        if (!row->IsShown()) {
            ++hidden;
            continue;
        }
        // Position on the page, with hidden rows closed up: with top row 3 and one hidden row
        // passed, row 6 has n = 2. With a row height of 20 and no scope rows it stands at 10 + 40
        // + 21 = 71.
        const int n = i - top - hidden;
        const int y = r / 2 + n * r + dso + 21;
        if (n == 0)
            y0 = y;
        const std::string text = PrintRowName(*row);
        const plat::PRect trigger{x, y, x + 40, y + kPictureSize};
        const plat::PRect filter{x + 40, y, x + 70, y + kPictureSize};
        if (row->GetBusId() == -1) {
            dc.TextOut(10, y - 1, text);
            // The tree line runs from the first row on the page down to this one. The first
            // top-level row has nothing above it to join, so it gets none.
            if (topLevelSeen) {
                dc.MoveTo(10, y0 + textHeight / 2);
                dc.LineTo(10, y + textHeight / 2);
            }
            topLevelSeen = true;
            if (row->IsBus())
                busY[row->GetId()] = y;
        } else {
            dc.TextOut(20, y - 1, text);
            // A member whose bus row was scrolled off above the page finds no entry and is drawn
            // without a connecting line.
            if (auto it = busY.find(row->GetBusId()); it != busY.end()) {
                dc.MoveTo(20, it->second - 1 + textHeight);
                dc.LineTo(20, y + textHeight / 2);
            }
        }
        DrawTriggerCell(dc, trigger, *row);
        DrawFilterCell(dc, filter, *row);
        ++drawn;
    }
    const int rows = drawn * r;
    const std::string trigger = plat::LoadString(kTriggerId);
    dc.TextOut(x + 12, 10, trigger);
    // A long (translated) trigger heading pushes the filter heading on.
    dc.TextOut(std::max(x + 40 + 8, x + 12 + Slack(PrintedTextWidth(dc, trigger)) + 4), 10, plat::LoadString(kFilterId));
    dc.MoveTo(0, 28);
    dc.LineTo(x + kTableWidth, 28);
    dc.MoveTo(0, 0);
    dc.LineTo(0, rows + dso + 28);
    dc.MoveTo(0, rows + dso + 28);
    dc.LineTo(x + kTableWidth, rows + dso + 28);
    // The scope height is left out because OnPrint adds it itself for the layouts whose frame
    // includes it.
    return rows + 28;
}

}  // namespace velmora
