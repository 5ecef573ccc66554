// Printing the listing window on one page: the page layout table, the page
// printed to PDF files (landscape and portrait, 600 and 300 dots per inch)
// and read back with poppler's tools, the print colours, a page without the
// lists, and the preview.
#include "capture_host.h"
#include "host_stubs.h"
#include "list_data_view.h"
#include "list_fixture.h"
#include "list_pos_view.h"
#include "list_split_frame.h"
#include "list_top_pane.h"
#include "platform/profile.h"
#include "print_job.h"
#include "printed_page.h"

#include "descriptor_room.h"
#include "kept_file.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace velmora;

namespace {

std::string RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::string();
    return p.readAllStandardOutput().toStdString();
}

bool HavePoppler()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdftoppm").isEmpty() &&
           !QStandardPaths::findExecutable("pdfinfo").isEmpty();
}

int PdfPages(const QString& file)
{
    const std::string info = RunTool("pdfinfo", {file});
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

QImage PdfPage(const QString& file, int dpi, const QString& dir)
{
    const QString stem = dir + "/page";
    RunTool("pdftoppm", {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", "-png", file, stem});
    return QImage(stem + ".png");
}

// The standard dialog answered by the test: a PDF file of a resolution and an orientation.
void AnswerDialogs(const QString& file, int dpi, bool landscape)
{
    SetPrintDialogHook([=](QPrintDialog& dlg) {
        QPrinter* p = dlg.printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(file);
        p->setResolution(dpi);
        p->setPageSize(QPageSize(QPageSize::A4));
        p->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return true;
    });
}

struct HookReset {
    ~HookReset()
    {
        SetPrintDialogHook(nullptr);
        SetPrintPreviewHook(nullptr);
    }
};

class ToolbarHost : public velmora_test::CaptureHostStub {
public:
    void LoadToolbarState() override { ++toolbarLoads; }
    int toolbarLoads = 0;
};

// Pixel of the page at logical (x, y) from a block origin (lines of one unit are centred there),
// rasterised at raster dots per inch.
struct PageProbe {
    const QImage& page;
    int raster, dpi, unitsX, unitsY;
    QRgb At(plat::PPoint origin, double x, double y) const
    {
        const double dx = origin.x + x * dpi / unitsX, dy = origin.y + y * dpi / unitsY;
        return page.pixel(static_cast<int>(dx * raster / dpi), static_cast<int>(dy * raster / dpi));
    }
};

bool Dark(QRgb v) { return qRed(v) < 110 && qGreen(v) < 110 && qBlue(v) < 110; }
bool White(QRgb v) { return qRed(v) > 240 && qGreen(v) > 240 && qBlue(v) > 240; }

class ListPrint : public ::testing::Test {
protected:
    void Open()
    {
        doc = listtest::MakeDoc(1000, 3);
        area = std::make_unique<QMdiArea>();
        area->resize(1000, 700);
        area->show();
        frame = CreateListSplitFrame(area.get(), doc.get(), nullptr, TopPaneChoosers(), nullptr);
        ASSERT_NE(frame, nullptr);
        frame->setWindowTitle("listcapture.qvs");
        QApplication::processEvents();
        frame->DataView()->RedrawBuffer();
    }
    void TearDown() override
    {
        delete frame;
        area.reset();
    }
    TempProfile profile{"velmora_listing_print"};
    HookReset reset;
    std::unique_ptr<CVelmoraDoc> doc;
    std::unique_ptr<QMdiArea> area;
    CListSplitFrame* frame = nullptr;
    QTemporaryDir dir;
};

}  // namespace

TEST(ListPrintLayout, OriginsByOrientationAndResolution)
{
    struct Case {
        bool landscape, dpi600;
        int unitsX, unitsY;
        plat::PPoint readout, data, position;
        int ruleRight, frameBottom, separatorBottom;
        bool addRows;
    } cases[] = {
        {true, true, 100, 90, {408, 300}, {1126, 600}, {408, 600}, 1120, 660, 570, false},
        {true, false, 100, 90, {250, 280}, {600, 450}, {250, 450}, 1120, 660, 570, false},
        {false, true, 150, 140, {374, 350}, {844, 600}, {374, 600}, 1159, 60, 60, true},
        {false, false, 150, 140, {264, 350}, {500, 450}, {264, 450}, 1159, 60, 60, true},
    };
    for (const Case& c : cases) {
        const ListPrintLayout l = MakeListPrintLayout(c.landscape, c.dpi600);
        SCOPED_TRACE(std::string(c.landscape ? "landscape " : "portrait ") + (c.dpi600 ? "600" : "other"));
        EXPECT_EQ(l.unitsX, c.unitsX);
        EXPECT_EQ(l.unitsY, c.unitsY);
        EXPECT_EQ(l.readoutOrigin.x, c.readout.x);
        EXPECT_EQ(l.readoutOrigin.y, c.readout.y);
        EXPECT_EQ(l.dataOrigin.x, c.data.x);
        EXPECT_EQ(l.dataOrigin.y, c.data.y);
        EXPECT_EQ(l.positionOrigin.x, c.position.x);
        EXPECT_EQ(l.positionOrigin.y, c.position.y);
        EXPECT_EQ(l.ruleTo.x, c.ruleRight);
        EXPECT_EQ(l.listFrame.bottom, c.frameBottom);
        EXPECT_EQ(l.separatorBottom, c.separatorBottom);
        EXPECT_EQ(l.addRowsHeight, c.addRows);
        EXPECT_EQ(l.dateX, 950);
        EXPECT_EQ(l.headerOrigin.x, 50);
    }
}

TEST_F(ListPrint, OnePageWithItsBlocksInEachOrientationAndResolution)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    Open();
    const std::string date = " " + QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    for (bool landscape : {true, false})
        for (int dpi : {600, 300}) {
            SCOPED_TRACE(std::string(landscape ? "landscape " : "portrait ") + std::to_string(dpi));
            const QString file = dir.path() + QString("/list-%1-%2.pdf").arg(landscape).arg(dpi);
            AnswerDialogs(file, dpi, landscape);
            ASSERT_TRUE(frame->GetCommandTarget().Execute(ID_LIST_PRINT));
            EXPECT_EQ(PdfPages(file), 1);
            const std::string text = RunTool("pdftotext", {"-layout", file, "-"});
            // The texts in their order down the page.
            size_t at = 0;
            for (const std::string& t : {std::string("listcapture.qvs"), date, std::string("Scale:"),
                                         std::string("Total:"), std::string("Address")}) {
                const size_t found = text.find(t, at);
                EXPECT_NE(found, std::string::npos) << t << "\n" << text;
                if (found != std::string::npos)
                    at = found;
            }
            EXPECT_NE(text.find("Display Pos:"), std::string::npos) << text;
            EXPECT_NE(text.find("A0"), std::string::npos) << text;
            // Pixels: the list frame's left edge and the separator at the position origin,
            // white rows of the data view ("WhilePrint" is on by default).
            const QImage page = PdfPage(file, 150, dir.path());
            ASSERT_FALSE(page.isNull());
            const ListPrintLayout l = MakeListPrintLayout(landscape, dpi == 600);
            const PageProbe probe{page, 150, dpi, l.unitsX, l.unitsY};
            EXPECT_TRUE(Dark(probe.At(l.positionOrigin, 0, 100)));
            const QRgb separator = probe.At(l.positionOrigin, 118, 40);
            EXPECT_FALSE(White(separator));
            const CListDataView* view = frame->DataView();
            const int rowY = view->Geometry().headerHeight + view->Geometry().rowHeight * 3 / 2;
            EXPECT_TRUE(White(probe.At(l.dataOrigin, 300, rowY)));
        }
    EXPECT_FALSE(doc->IsPrinting());
    EXPECT_FALSE(frame->TopPane()->IsPrintingPage());
}

TEST_F(ListPrint, ScreenColoursStayWithoutWhitePrint)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    plat::CProfile::Default()->WriteInt("CustomColor", "WhilePrint", 0);
    Open();
    const QString file = dir.path() + "/colours.pdf";
    AnswerDialogs(file, 300, true);
    ASSERT_TRUE(frame->GetCommandTarget().Execute(ID_LIST_PRINT));
    const QImage page = PdfPage(file, 150, dir.path());
    ASSERT_FALSE(page.isNull());
    const ListPrintLayout l = MakeListPrintLayout(true, false);
    const PageProbe probe{page, 150, 300, l.unitsX, l.unitsY};
    const CListDataView* view = frame->DataView();
    // The first listed row is the even (black) one.
    const int rowY = view->Geometry().headerHeight + view->Geometry().rowHeight / 2;
    EXPECT_TRUE(Dark(probe.At(l.dataOrigin, 300, rowY)));
}

TEST_F(ListPrint, WithoutTheListsThePageKeepsItsFramesAndRules)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    doc = listtest::MakeDoc(1000, 3);
    CListTopPane pane;
    pane.SetDocument(doc.get());
    pane.resize(1000, 38);
    const QString file = dir.path() + "/bare.pdf";
    AnswerDialogs(file, 600, false);
    ASSERT_TRUE(pane.OnFilePrint());
    const std::string text = RunTool("pdftotext", {"-layout", file, "-"});
    EXPECT_NE(text.find("Scale:"), std::string::npos);
    EXPECT_EQ(text.find("Address"), std::string::npos);
    const QImage page = PdfPage(file, 150, dir.path());
    ASSERT_FALSE(page.isNull());
    const ListPrintLayout l = MakeListPrintLayout(false, true);
    const PageProbe probe{page, 150, 600, l.unitsX, l.unitsY};
    // Portrait with h = 0: the frame ends at 60 and the separator runs from 0 to 60.
    EXPECT_TRUE(Dark(probe.At(l.positionOrigin, 500, 59)));
    EXPECT_TRUE(White(probe.At(l.positionOrigin, 500, 75)));
    EXPECT_FALSE(White(probe.At(l.positionOrigin, 118, 30)));
    EXPECT_TRUE(White(probe.At(l.positionOrigin, 118, 80)));
}

// A print into a file whose name is a link someone put there replaces the link with the PDF: the
// file the link named stays as it was, and the printer keeps the chosen name.
TEST_F(ListPrint, APrintIntoALinkReplacesTheLink)
{
    doc = listtest::MakeDoc(1000, 3);
    CListTopPane pane;
    pane.SetDocument(doc.get());
    pane.resize(1000, 38);
    const QString victim = dir.path() + "/victim.txt";
    const QString file = dir.path() + "/linked.pdf";
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("the victim's own file");
    }
    ASSERT_TRUE(QFile::link(victim, file));
    AnswerDialogs(file, 300, false);
    ASSERT_TRUE(pane.OnFilePrint());
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("the victim's own file"));
    const QFileInfo printed(file);
    EXPECT_FALSE(printed.isSymLink());
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(4), QByteArray("%PDF"));
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        EXPECT_FALSE(name.startsWith(".linked.pdf")) << name.toStdString();  // no new file left beside it
}

// A print whose painter cannot begin (no descriptor is left for the printer to open its way
// into the new file) says so with the print's message, and the older PDF stays as it was, with
// nothing of the print's beside it.
TEST_F(ListPrint, APrintWhosePainterCannotBeginSaysSoAndKeepsTheOlderPdf)
{
    doc = listtest::MakeDoc(1000, 3);
    CListTopPane pane;
    pane.SetDocument(doc.get());
    pane.resize(1000, 38);
    const auto older = velmora_test::KeptFile::Make(dir.path().toStdString() + "/list.pdf", "%PDF an older print");
    std::vector<std::string> boxes;
    const plat::MessageBoxHandler previous = plat::SetMessageBoxHandler([&boxes](const plat::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return plat::IDOK;
    });
    std::unique_ptr<velmora_test::DescriptorRoom> room;
    SetPrintDialogHook([&](QPrintDialog& dlg) {
        dlg.printer()->setOutputFormat(QPrinter::PdfFormat);
        dlg.printer()->setOutputFileName(QString::fromStdString(older.Path().string()));
        // Room for the print's new file and the pipe into it, none for the printer's own open:
        // made once the dialog's parts have closed theirs (this child of it goes last).
        QObject::connect(new QObject(&dlg), &QObject::destroyed,
                         [&room] { room = std::make_unique<velmora_test::DescriptorRoom>(3); });
        return true;
    });
    const bool printed = pane.OnFilePrint();
    ASSERT_TRUE(room && room->Set());
    room.reset();
    plat::SetMessageBoxHandler(previous);
    EXPECT_FALSE(printed);
    EXPECT_EQ(boxes, std::vector<std::string>{"Command failed."});
    EXPECT_TRUE(older.Unchanged());
    EXPECT_EQ(velmora_test::NamesIn(dir.path().toStdString()), std::vector<std::string>{"list.pdf"});
}

// A page painted on a surface larger than its sheet (as the preview's is): nothing lands
// outside the sheet, in either orientation and at either resolution class, though the blanking
// rectangles and the screen-wide rows reach beyond it.
TEST_F(ListPrint, NothingIsPaintedOutsideTheSheet)
{
    Open();
    struct Case {
        bool landscape;
        int dpi;
    };
    for (const Case c : {Case{false, 600}, Case{true, 600}, Case{false, 300}}) {
        SCOPED_TRACE(std::to_string(c.dpi) + (c.landscape ? " landscape" : " portrait"));
        // An A4 sheet's printable part (at 5 mm margins) on a surface twice its size.
        const int w = c.dpi * (c.landscape ? 287 : 200) / 254, h = c.dpi * (c.landscape ? 200 : 287) / 254;
        QImage surface(2 * w, 2 * h, QImage::Format_RGB32);
        surface.setDotsPerMeterX(static_cast<int>(c.dpi / 0.0254 + 0.5));
        surface.setDotsPerMeterY(static_cast<int>(c.dpi / 0.0254 + 0.5));
        const QRgb outside = qRgb(128, 128, 128);
        surface.fill(outside);
        {
            QPainter painter(&surface);
            CListPrintInfo info;
            frame->TopPane()->OnPrepareDC(painter, info);
            info.device.width = w;
            info.device.height = h;
            info.device.landscape = c.landscape;
            frame->TopPane()->OnPrint(painter, info);
        }
        int painted = 0, stray = 0;
        for (int y = 0; y < surface.height(); y += 2)
            for (int x = 0; x < surface.width(); x += 2) {
                const bool on = surface.pixel(x, y) != outside;
                if (x < w && y < h)
                    painted += on;
                else
                    stray += on;
            }
        EXPECT_GT(painted, 0);
        EXPECT_EQ(stray, 0);
    }
}

// The five bar read-out boxes have their drop button (a separator and a black arrow at the
// box's right end, right of its text) on the screen; the printed page shows each read-out
// alone: right of its text its box stays white. Both page layouts, printed as the program
// prints; on both the read-outs keep the screen's proportions, none running into another.
TEST_F(ListPrint, TheReadOutBoxesPrintWithoutTheirDropButtons)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    Open();
    CListTopPane* top = frame->TopPane();
    const QImage screen = top->Render();
    const std::vector<ListTopText> texts = top->Texts();
    ASSERT_EQ(texts.size(), 6u + CListTopPane::kBoxCount);
    const std::vector<ListTopText> boxes(texts.begin() + 6, texts.end());
    for (const ListTopText& b : boxes) {
        const plat::PRect& r = b.rect;
        EXPECT_GT(printtest::CountPixels(screen, QRect(r.right - 9, r.top + 5, 8, r.bottom - r.top - 10)).dark, 4)
            << "no drop button on the screen: " << b.text;
    }
    for (const auto& [landscape, dpi] : {std::pair{true, 600}, std::pair{false, 300}}) {
        SCOPED_TRACE(std::string(landscape ? "landscape " : "portrait ") + std::to_string(dpi));
        const QString file = dir.path() + QString("/boxes-%1.pdf").arg(dpi);
        AnswerDialogs(file, dpi, landscape);
        ASSERT_TRUE(frame->GetCommandTarget().Execute(ID_LIST_PRINT));
        const std::vector<printtest::PdfPageWords> words = printtest::PdfWords(file);
        ASSERT_EQ(words.size(), 1u);
        constexpr int raster = 200;
        const QImage page = PdfPage(file, raster, dir.path());
        ASSERT_FALSE(page.isNull());
        // Logical units of the read-out block in points, and points in raster pixels.
        const ListPrintLayout l = MakeListPrintLayout(landscape, dpi == 600);
        const double ux = 72.0 / l.unitsX, uy = 72.0 / l.unitsY;
        auto px = [&](double points) { return static_cast<int>(std::lround(points * raster / 72.0)); };
        // The read-outs keep to their lines and boxes: no two of their words overlap.
        std::vector<const printtest::PdfWord*> printed;
        for (const ListTopText& t : texts) {
            const auto [first, last] = printtest::FindPrintedText(words[0], t.text);
            for (const printtest::PdfWord* w = first; w && w <= last; ++w)
                printed.push_back(w);
        }
        for (size_t i = 0; i < printed.size(); ++i)
            for (size_t j = i + 1; j < printed.size(); ++j) {
                const printtest::PdfWord &a = *printed[i], &b = *printed[j];
                if (&a == &b)
                    continue;  // two read-outs of one text
                constexpr double e = 0.25;  // a glyph cell's shared edge is no overlap
                EXPECT_FALSE(a.x0 < b.x1 - e && b.x0 < a.x1 - e && a.y0 < b.y1 - e && b.y0 < a.y1 - e)
                    << "\"" << a.text << "\" and \"" << b.text << "\"";
            }
        for (const ListTopText& b : boxes) {
            SCOPED_TRACE(b.text);
            const auto [first, last] = printtest::FindPrintedText(words[0], b.text);
            ASSERT_NE(first, nullptr) << "the read-out is not printed";
            // The box is as wide as on the screen; its text starts 3 units in.
            const double right = first->x0 - 3 * ux + (b.rect.right - b.rect.left) * ux;
            const double top = first->y0 - uy, bottom = last->y1 + uy;
            const QRect text(QPoint(px(first->x0), px(first->y0)), QPoint(px(last->x1), px(last->y1)));
            EXPECT_GT(printtest::CountPixels(page, text).dark, 0);
            const QRect end(QPoint(px(std::max(last->x1 + 1.5 * ux, right - 12 * ux)), px(top)),
                            QPoint(px(right - 1.5 * ux), px(bottom)));
            ASSERT_GT(end.width(), 4) << "the text reaches the box's right end";
            EXPECT_EQ(printtest::CountPixels(page, end).notWhite, 0) << "a drop button printed";
        }
    }
}

TEST_F(ListPrint, PreviewShowsOnePageAndRestoresTheToolbars)
{
    Open();
    ToolbarHost host;
    ICaptureHost* previous = SetCaptureHost(&host);
    int pages = -1;
    SetPrintPreviewHook([&](QPrintPreviewDialog& dlg) {
        dlg.show();
        QApplication::processEvents();
        if (auto* w = dlg.findChild<QPrintPreviewWidget*>())
            pages = w->pageCount();
        dlg.close();
    });
    ASSERT_TRUE(frame->GetCommandTarget().Execute(ID_LIST_PRINT_PREVIEW));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(host.toolbarLoads, 1);
    EXPECT_FALSE(doc->IsPrinting());
    SetCaptureHost(previous);
}
