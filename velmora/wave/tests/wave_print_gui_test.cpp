// Printing the waveform window: the page layout table, the printed signal
// table and its symbols on a recording device, the printed bars and page
// mapping of the view, and whole jobs with their dialog and preview, printed
// to PDF files read back with poppler's tools.
#include "button_pane_fixture.h"
#include "host_stubs.h"
#include "capture_host.h"
#include "print_dialog_cus.h"
#include "print_job.h"
#include "printed_page.h"
#include "recording_device.h"
#include "top_pane.h"
#include "wave_frame_commands.h"
#include "wave_split_frame.h"
#include "wave_fixture.h"
#include "wave_print_layout.h"
#include "wave_view.h"

#include "descriptor_room.h"
#include "kept_file.h"
#include "platform/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QImage>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;
using printtest::CRecordingDevice;
using printtest::CRecordingEngine;
using printtest::CountPixels;
using printtest::FindPrintedText;
using printtest::PdfPageWords;
using printtest::PdfWord;
using printtest::PdfWords;
using printtest::PixelCount;

namespace {

// A capture of 10000 samples at 1 MHz, zoom 10 (500 samples a printed page): a clock row, a
// five-member bus whose trigger pattern is 0x1A, a row that stays high and a hidden row.
struct PrintFixture : panetest::PaneDocFixture {
    std::unique_ptr<CWaveView> wave;
    CCTopPaneView top;
    int busRow = -1;
    int highRow = -1;

    PrintFixture(uint32_t length = 10000, int channelCount = 8)
    {
        wavetest::UseFixedFont();
        doc->SetChannelCount(channelCount);
        doc->SetActiveChannelCount(channelCount);
        doc->m_dSamplingFrequency = 1e6;
        doc->m_dSamplePeriod = 1e-6;
        doc->SetRecordLength(length);
        doc->SetMemoryDepth(length);
        doc->GetBars().CreateDefaultBars();
        doc->GetBars().SetBarPosition(4, length);
        doc->SetHasData(true);
        doc->GetParam().SetZoomScale(10);
    }
    int AddRow(const char* name, int channel, int32_t busId = -1, int trigger = 0)
    {
        const int r = AddChannel(channel, busId);
        doc->GetViewItem(r)->SetName(name);
        doc->GetViewItem(r)->SetColor(0x00C000);
        doc->GetViewItem(r)->SetTriggerCondition(trigger);
        return r;
    }
    // The rows of the usual page.
    void AddUsualRows()
    {
        AddRow("clock", 0);
        wavetest::FillClock(*doc, 0, 50);
        auto bus = std::make_unique<CViewItem>("BUS");
        bus->SetIsBus(1);
        const int32_t id = bus->GetId();
        doc->AppendViewItem(std::move(bus));
        busRow = doc->GetViewItemCount() - 1;
        // Member i high sets bit i: 0b11010.
        const int conditions[] = {2, 1, 2, 1, 1};
        for (int i = 0; i < 5; ++i)
            AddRow("m", 1 + i, id, conditions[i]);
        doc->CreateBusesFromRows();
        highRow = AddRow("level", 6);
        doc->GetTransitionList(6)->assign({0});
        const int hidden = AddRow("hidden", 7);
        doc->GetViewItem(hidden)->SetShown(false);
        doc->SetCurrentRow(0);
    }
    void MakeViews(int width = 800, int height = 340, const WaveSources& sources = WaveSources())
    {
        wave = std::make_unique<CWaveView>();
        wave->SetDocument(doc.get(), sources);
        wave->OnInitialUpdate();
        wave->OnSize(width, height);
        wave->UpdateHorzScrollRange();
        top.SetDocument(doc.get());
        top.resize(width, 38);
        top.Layout();
    }
    // The table drawn on a recording device; gives the returned height.
    int RecordTable(CRecordingDevice& device)
    {
        QPainter painter(&device);
        plat::CPainter dc(painter, 0, 0, 96);
        dc.SetFont("swiss", 90);
        return top.DrawPrintTable(dc, 40);
    }
};

// Records the LoadToolbarState call that ends a preview.
class ToolbarHost : public velmora_test::CaptureHostStub {
public:
    void LoadToolbarState() override { ++toolbarLoads; }
    int toolbarLoads = 0;
};

// Output of a poppler tool; empty when it is missing.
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

// Page n rasterised at dpi.
QImage PdfPage(const QString& file, int page, int dpi, const QString& dir)
{
    const QString stem = dir + "/page";
    RunTool("pdftoppm", {"-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
                         "-singlefile", "-png", file, stem});
    return QImage(stem + ".png");
}

// The print dialog answered by a test: the printer writes a PDF file of a resolution and an
// orientation, with no margins; pick sets the dialog's choice before it closes.
struct DialogAnswer {
    QString file;
    int dpi = 600;
    bool landscape = true;
    bool ok = true;
    std::function<void(QPrintDialog&)> pick;
    std::function<void(QPrintDialog&)> seen;
};

void AnswerDialogs(DialogAnswer answer)
{
    SetPrintDialogHook([answer](QPrintDialog& dlg) {
        if (answer.seen)
            answer.seen(dlg);
        QPrinter* p = dlg.printer();
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(answer.file);
        p->setResolution(answer.dpi);
        p->setPageSize(QPageSize(QPageSize::A4));
        p->setPageOrientation(answer.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        if (answer.pick)
            answer.pick(dlg);
        return answer.ok;
    });
}

struct HookReset {
    ~HookReset()
    {
        SetPrintDialogHook(nullptr);
        SetPrintPreviewHook(nullptr);
    }
};

QAbstractButton* RangeButton(QPrintDialog& dlg, const char* name)
{
    return dlg.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// True when some pixel of the square around (x, y) is dark (every channel below 100).
bool DarkNear(const QImage& img, int x, int y, int reach = 2)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QRgb v = img.pixel(std::clamp(x + dx, 0, img.width() - 1), std::clamp(y + dy, 0, img.height() - 1));
            if (qRed(v) < 100 && qGreen(v) < 100 && qBlue(v) < 100)
                return true;
        }
    return false;
}

// True when some pixel of the square around (x, y) is the row colour's green.
bool GreenNear(const QImage& img, int x, int y, int reach = 2)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const QRgb v = img.pixel(std::clamp(x + dx, 0, img.width() - 1), std::clamp(y + dy, 0, img.height() - 1));
            if (qGreen(v) > 150 && qRed(v) < 90 && qBlue(v) < 90)
                return true;
        }
    return false;
}

}  // namespace

TEST(WavePrintLayout, OriginsByOrientationAndResolution)
{
    struct Case {
        bool landscape, dpi600;
        int unitsX, unitsY;
        plat::PPoint readout, wave, table;
        plat::PRect frame;
        bool blankPen;
        int ruleRight, dateX, pageX, frameRightX;
    } cases[] = {
        {true, true, 90, 90, {360, 300}, {1390, 600}, {360, 600}, {0, -10, 914, 45}, false, 1008, 780, 880, 759},
        {true, false, 90, 90, {360, 300}, {880, 450}, {360, 450}, {0, -10, 914, 45}, false, 1008, 780, 880, 759},
        {false, true, 120, 140, {70, 350}, {820, 600}, {70, 600}, {0, -10, 912, 60}, true, 922, 700, 840, 761},
        {false, false, 120, 140, {70, 350}, {450, 470}, {70, 460}, {0, -10, 912, 60}, true, 922, 700, 840, 761},
    };
    for (const Case& c : cases) {
        const WavePrintLayout l = MakeWavePrintLayout(c.landscape, c.dpi600);
        const std::string at = std::string(c.landscape ? "landscape " : "portrait ") + (c.dpi600 ? "600" : "other");
        EXPECT_EQ(l.unitsX, c.unitsX) << at;
        EXPECT_EQ(l.unitsY, c.unitsY) << at;
        EXPECT_EQ(l.readoutOrigin.x, c.readout.x) << at;
        EXPECT_EQ(l.readoutOrigin.y, c.readout.y) << at;
        EXPECT_EQ(l.waveOrigin.x, c.wave.x) << at;
        EXPECT_EQ(l.waveOrigin.y, c.wave.y) << at;
        EXPECT_EQ(l.tableOrigin.x, c.table.x) << at;
        EXPECT_EQ(l.tableOrigin.y, c.table.y) << at;
        EXPECT_EQ(l.readoutFrame.right, c.frame.right) << at;
        EXPECT_EQ(l.readoutFrame.bottom, c.frame.bottom) << at;
        EXPECT_EQ(l.headerOrigin.x, 50) << at;
        EXPECT_EQ(l.headerOrigin.y, 50) << at;
        EXPECT_EQ(l.ruleTo.x, c.ruleRight) << at;
        EXPECT_EQ(l.dateX, c.dateX) << at;
        EXPECT_EQ(l.pageX, c.pageX) << at;
        EXPECT_EQ(l.frameRightX, c.frameRightX) << at;
        // Only a 600-dots-per-inch page blanks out the right of its waveform.
        EXPECT_EQ(l.blank, c.dpi600) << at;
        EXPECT_EQ(l.blankPen, c.blankPen) << at;
    }
}

TEST(CCTopPanePrintTable, ConditionSymbolsInTheirRectangle)
{
    // Rectangle (0, 0) to (16, 13): x1 = 5, x2 = 10.
    struct Case {
        int code;
        std::vector<std::array<int, 4>> lines;
        QRgb colour;
    } cases[] = {
        {0, {{1, 1, 15, 12}, {15, 1, 1, 12}}, qRgb(125, 125, 125)},
        {1, {{1, 1, 15, 1}}, qRgb(0, 0, 0)},
        {2, {{1, 12, 15, 12}}, qRgb(0, 0, 0)},
        {3, {{1, 12, 5, 12}, {5, 12, 10, 1}, {10, 1, 15, 1}}, qRgb(0, 0, 0)},
        {4, {{1, 1, 5, 1}, {5, 1, 10, 12}, {10, 12, 15, 12}}, qRgb(0, 0, 0)},
        {5, {{1, 12, 5, 12}, {5, 12, 10, 1}, {10, 1, 15, 1}, {1, 1, 5, 1}, {5, 1, 10, 12}, {10, 12, 15, 12}},
         qRgb(0, 0, 0)},
        {6, {}, 0},
    };
    for (const Case& c : cases) {
        CRecordingDevice device;
        {
            QPainter painter(&device);
            plat::CPainter dc(painter, 0, 0, 96);
            dc.SetPen(plat::PenStyle::Solid, 2, 0x000000);
            CCTopPaneView::DrawConditionSymbol(c.code, dc, {0, 0, 16, 13});
        }
        const CRecordingEngine& e = device.Engine();
        ASSERT_EQ(e.lines.size(), c.lines.size()) << c.code;
        for (const auto& l : c.lines)
            EXPECT_TRUE(e.HasLine(l[0], l[1], l[2], l[3])) << c.code << " " << l[0] << "," << l[1];
        for (const auto& l : e.lines) {
            EXPECT_EQ(l.colour, c.colour) << c.code;
            // The don't-care cross has its own one-pixel pen; the others keep the selected one.
            EXPECT_EQ(l.width, c.code == 0 ? 1 : 2) << c.code;
        }
    }
}

TEST(CCTopPanePrintTable, RowsNamesCellsAndHeight)
{
    PrintFixture f;
    f.AddUsualRows();
    f.AddRow("ABCDEFGH", 3);
    for (int i = 0; i < 12; ++i)
        f.AddRow("more", 3);
    f.doc->SetItemHeight(26);
    f.MakeViews(800, 340);
    CRecordingDevice device;
    // A view 340 high with rows 26 high gives 13 rows, whatever the document holds.
    EXPECT_EQ(f.RecordTable(device), 13 * 26 + 28);
    const CRecordingEngine& e = device.Engine();
    for (const char* t : {"Bus/Signal", "Trigger", "Filter", "--clock", "--BUS", "--m", "--level", "--ABCDEF", "OX1A"})
        EXPECT_TRUE(e.HasText(t)) << t;
    EXPECT_FALSE(e.HasText("--hidden"));
    // The hidden row takes no line: "ABCDEF" is the 9th shown row (position 8).
    const int r = 26;
    const printtest::RecordedText* abc = e.FindText("--ABCDEF");
    const printtest::RecordedText* clock = e.FindText("--clock");
    ASSERT_TRUE(abc && clock);
    EXPECT_EQ(abc->y - clock->y, 8 * r);
    // Member rows stand 10 further right than top-level rows.
    EXPECT_EQ(e.FindText("--m")->x - clock->x, 10);
    // The frame: header rule, left edge and bottom rule below the 13 rows.
    EXPECT_TRUE(e.HasLine(0, 28, 150, 28));
    EXPECT_TRUE(e.HasLine(0, 0, 0, 13 * r + 28));
    EXPECT_TRUE(e.HasLine(0, 13 * r + 28, 150, 13 * r + 28));
    // The clock row's trigger symbol box: 16 x 13 in grey at y = r / 2 + 21, centred in 40..80.
    bool box = false;
    for (const auto& rc : e.rects)
        box = box || (rc.left == 53 && rc.top == r / 2 + 21 && rc.right - rc.left == 16 && rc.colour == qRgb(186, 186, 186));
    EXPECT_TRUE(box);
}

TEST(CCTopPanePrintTable, BusValuesPrintWholeAndByTheirKinds)
{
    // A bus of 32 members: the trigger and filter values are taken whole, not as 32 signed bits.
    struct Case {
        const char* name;
        std::function<int(int)> trigger;  // member -> trigger condition
        std::function<int(int)> filter;   // member -> filter condition
        const char* triggerText;          // null: no text
        const char* filterText;
    } cases[] = {
        {"member 31 high", [](int i) { return i == 31 ? 1 : 2; }, [](int i) { return i == 31 ? 1 : 2; },
         "OX80000000", "OX80000000"},
        {"all high", [](int) { return 1; }, [](int) { return 1; }, "OXFFFFFFFF", "OXFFFFFFFF"},
        {"all don't care", [](int) { return 0; }, [](int) { return 0; }, nullptr, nullptr},
        {"mixed", [](int i) { return i == 0 ? 3 : 1; }, [](int i) { return i == 0 ? 0 : 1; }, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        PrintFixture f(10000, 32);
        auto bus = std::make_unique<CViewItem>("WIDE");
        bus->SetIsBus(1);
        const int32_t id = bus->GetId();
        f.doc->AppendViewItem(std::move(bus));
        for (int i = 0; i < 32; ++i) {
            f.AddRow("w", i, id, c.trigger(i));
            f.doc->GetParam().SetFilterCondition(i, c.filter(i));
        }
        f.doc->CreateBusesFromRows();
        f.doc->SetCurrentRow(0);
        f.MakeViews(800, 340);
        CRecordingDevice device;
        f.RecordTable(device);
        const CRecordingEngine& e = device.Engine();
        int values = 0;
        for (const auto& t : e.texts)
            values += t.text.rfind("OX", 0) == 0 ? 1 : 0;
        if (c.triggerText) {
            EXPECT_TRUE(e.HasText(c.triggerText)) << c.name;
        }
        if (c.filterText) {
            EXPECT_TRUE(e.HasText(c.filterText)) << c.name;
        }
        EXPECT_EQ(values, (c.triggerText ? 1 : 0) + (c.filterText ? 1 : 0)) << c.name;
        // The bus row's trigger cell shows a symbol box only for "all don't care".
        const int y = f.doc->GetItemHeight(1) / 2 + 21;
        int boxes = 0;
        for (const auto& rc : e.rects)
            boxes += rc.top == y && rc.left == 53 && rc.colour == qRgb(186, 186, 186) ? 1 : 0;
        EXPECT_EQ(boxes, std::string(c.name) == "all don't care" ? 1 : 0) << c.name;
    }
}

TEST(CCTopPanePrintTable, FilterColumnByCompressionType)
{
    for (int type : {1, 2}) {
        PrintFixture f;
        f.AddUsualRows();
        f.doc->GetParam().SetCompression(1);
        f.doc->GetParam().SetCompressionType(static_cast<uint16_t>(type));
        f.MakeViews(800, 340);
        CRecordingDevice device;
        f.RecordTable(device);
        int greyInFilter = 0, blackDots = 0;
        for (const auto& rc : device.Engine().rects) {
            const bool inFilter = rc.left >= 80 && rc.right <= 110;
            greyInFilter += inFilter && rc.colour == qRgb(186, 186, 186) ? 1 : 0;
            blackDots += inFilter && rc.colour == qRgb(0, 0, 0) && rc.right - rc.left == 1 ? 1 : 0;
        }
        // Type 1: the not-available picture on every row; type 2: the symbol boxes.
        if (type == 1) {
            EXPECT_EQ(greyInFilter, 0);
            EXPECT_GT(blackDots, 0);
        } else {
            EXPECT_GT(greyInFilter, 0);
        }
    }
}

TEST(CCTopPanePrintTable, OscilloscopeRowsWithTheirScale)
{
    struct Case {
        int height, scale;
        std::vector<std::string> labels;
    } cases[] = {
        // Lower than 100: the even ticks only.
        {80, 500, {"2000mV ", "1000mV ", "0mV ", "-1000mV ", "-2000mV "}},
        {160, 1000, {"4V ", "3V ", "2V ", "1V ", "0V ", "-1V ", "-2V ", "-3V ", "-4V "}},
    };
    for (const Case& c : cases) {
        PrintFixture f;
        f.AddUsualRows();
        wavetest::FakeDso dso;
        dso.ch[0].shown = true;
        dso.ch[0].height = c.height;
        dso.ch[0].scale = c.scale;
        dso.ch[0].samples.assign(10, 0);
        dso.ch[0].name = "Probe 1";
        WaveSources sources;
        sources.dso = &dso;
        f.MakeViews(800, 340, sources);
        CRecordingDevice device;
        const int h = f.RecordTable(device);
        const CRecordingEngine& e = device.Engine();
        std::vector<std::string> labels;
        for (const auto& t : e.texts)
            if (t.text.find('V') != std::string::npos)
                labels.push_back(t.text);
        EXPECT_EQ(labels, c.labels) << c.height;
        // The channel's own name.
        EXPECT_TRUE(e.HasText("Probe 1"));
        // Nine ticks of 4 at the band's right edge.
        const int r = f.doc->GetItemHeight(1);
        const int y0 = r / 2 + 21, step = c.height / 8;
        // Each label's text stands on a baseline inside the band, clear of its end line (the last
        // one once stood on the next band's edge), the labels one under another.
        int previous = y0;
        for (const auto& t : e.texts)
            if (t.text.find('V') != std::string::npos) {
                EXPECT_GT(t.y, previous) << c.height << " \"" << t.text << "\"";
                EXPECT_LE(t.y, y0 + c.height - 3) << c.height << " \"" << t.text << "\" runs into the next band";
                previous = t.y;
            }
        for (int m = 0; m <= 8; ++m)
            EXPECT_TRUE(e.HasLine(146, y0 + m * step, 150, y0 + m * step)) << m;
        // The rows move down by the band and 4; the returned height leaves them out.
        const printtest::RecordedText* clock = e.FindText("--clock");
        ASSERT_TRUE(clock);
        PrintFixture g;
        g.AddUsualRows();
        g.MakeViews(800, 340);
        CRecordingDevice plain;
        EXPECT_EQ(g.RecordTable(plain), h);
        EXPECT_EQ(clock->y - plain.Engine().FindText("--clock")->y, c.height + 4);
    }
}

TEST(CWaveViewPrint, PageCountStartsAndPrintedBars)
{
    PrintFixture f;
    f.AddUsualRows();
    f.MakeViews(800, 340);
    CWaveView& v = *f.wave;
    // 10000 samples at 500 a page.
    EXPECT_EQ(v.GetPrintPageCount(), 21);
    v.SetPrintPage(2);
    EXPECT_DOUBLE_EQ(v.GetPrintRowStart(), 500);
    EXPECT_DOUBLE_EQ(v.GetPrintRulerCentre(), 750);
    // Page 1 keeps a centre that lies within its centre division.
    v.SetCenterPosition(255);
    v.SetPrintPage(1);
    EXPECT_DOUBLE_EQ(v.GetPrintRowStart(), 5);
    EXPECT_DOUBLE_EQ(v.GetPrintRulerCentre(), 255);
    v.SetCenterPosition(4000);
    EXPECT_DOUBLE_EQ(v.GetPrintRowStart(), 0);
    // 760 / 50 = 15 units a division of 10 samples.
    EXPECT_DOUBLE_EQ(v.PositionToPrintX(100), 150);
    v.SetPrintPage(2);
    EXPECT_DOUBLE_EQ(v.PositionToPrintX(499), -1.0);
    EXPECT_DOUBLE_EQ(v.PositionToPrintXCentred(4000), 375);
    EXPECT_DOUBLE_EQ(v.PositionToPrintXCentred(3900), 225);

    // A bar at page x 760 is drawn, one at 761 is not.
    v.SetPrintPage(1);
    CBarList& bars = f.doc->GetBars();
    bars.SetBarPosition(1, 506.7);  // x 760.05
    bars.SetBarPosition(2, 507.4);  // x 761.1
    CRecordingDevice device;
    {
        QPainter painter(&device);
        plat::CPainter dc(painter, 0, 0, 96);
        v.DrawPrintedBars(dc);
    }
    const CRecordingEngine& e = device.Engine();
    EXPECT_TRUE(e.HasText(bars.GetBarName(1)));
    EXPECT_FALSE(e.HasText(bars.GetBarName(2)));
    bool line760 = false, line761 = false;
    for (const auto& l : e.lines) {
        line760 = line760 || (l.x1 == 760 && l.x2 == 760 && l.y1 == CBarLine::kDefaultTop);
        line761 = line761 || (l.x1 == 761 && l.y1 == CBarLine::kDefaultTop);
    }
    EXPECT_TRUE(line760);
    EXPECT_FALSE(line761);
}

namespace {

struct PdfCase {
    bool landscape;
    int dpi;
};

// One job of 21 pages printed to a PDF file in an orientation and a resolution, read back.
void CheckPrintedJob(const PdfCase& pc)
{
    HookReset reset;
    QTemporaryDir dir;
    PrintFixture f;
    f.AddUsualRows();
    f.doc->SetPathName("/captures/printtitle.qvs");
    f.MakeViews(800, 340);
    const QString file = dir.path() + "/wave.pdf";
    AnswerDialogs({file, pc.dpi, pc.landscape, true, nullptr, nullptr});
    ASSERT_TRUE(f.top.OnFilePrint());
    EXPECT_EQ(PdfPages(file), 21);
    const std::string text = RunTool("pdftotext", {"-f", "1", "-l", "1", file, "-"});
    const std::string date = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    for (const std::string& t : {std::string("printtitle.qvs"), date, std::string("1/21"), std::string("Bus/Signal"),
                                 std::string("Trigger"), std::string("Filter"), std::string("OX1A"),
                                 std::string("--clock")})
        EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
    EXPECT_NE(RunTool("pdftotext", {"-f", "2", "-l", "2", file, "-"}).find("2/21"), std::string::npos);

    // Page 1 at 150 dots per inch: the waveform frame's left line at x = -1 and the high line of
    // the "level" row (its top + 3) at the waveform origin the page was given (this orientation's
    // and resolution's, moved right of the table's names where they need the room).
    const int raster = 150;
    const QImage page = PdfPage(file, 1, raster, dir.path());
    ASSERT_FALSE(page.isNull());
    WavePrintLayout l = MakeWavePrintLayout(pc.landscape, pc.dpi == 600);
    const PrintedPagePlaces placed = f.top.LastPrintedPage();
    EXPECT_GE(placed.wave.x, l.waveOrigin.x);
    EXPECT_GE(placed.wave.y, l.waveOrigin.y);  // below the read-outs' frame
    l.waveOrigin = placed.wave;
    // A sheet too small for the page has it drawn smaller as a whole (origins and units alike).
    const double k = placed.scale;
    EXPECT_GT(k, 0.5);
    EXPECT_LE(k, 1.0);
    const double ox = k * l.waveOrigin.x, oy = k * l.waveOrigin.y;
    const double ux = k * pc.dpi / l.unitsX, uy = k * pc.dpi / l.unitsY;
    auto px = [&](double deviceX) { return static_cast<int>(deviceX * raster / pc.dpi); };
    const int frameX = px(ox + (-1 + 0.5) * ux);
    const int midY = px(oy + 60 * uy);
    EXPECT_TRUE(DarkNear(page, frameX, midY)) << frameX << "," << midY;
    // Left of the frame, between it and the table, the page is white.
    EXPECT_FALSE(DarkNear(page, px(ox - 4 * ux), midY, 0));
    plat::PRect rc;
    ASSERT_TRUE(f.wave->GetRowRect(f.highRow, rc));
    const int highX = px(ox + 300 * ux), highY = px(oy + (rc.top + 3 + 0.5) * uy);
    EXPECT_TRUE(GreenNear(page, highX, highY)) << highX << "," << highY;
    // The row's low level is not drawn there.
    EXPECT_FALSE(GreenNear(page, highX, px(oy + (rc.bottom - 3 + 0.5) * uy), 0));
    // The screen has its colours back.
    EXPECT_FALSE(f.doc->IsPrinting());
    EXPECT_FALSE(f.top.IsPrintingPage());
}

}  // namespace

TEST(WavePrintJob, EveryPageCarriesItsBlocksWhereTheOriginsPutThem)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    for (const PdfCase& pc : {PdfCase{true, 600}, PdfCase{true, 300}, PdfCase{false, 600}, PdfCase{false, 300}}) {
        SCOPED_TRACE(std::string(pc.landscape ? "landscape " : "portrait ") + std::to_string(pc.dpi));
        CheckPrintedJob(pc);
    }
}

TEST(WavePrintJob, CurrentPageEndsAfterOnePage)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    HookReset reset;
    QTemporaryDir dir;
    PrintFixture f;
    f.AddUsualRows();
    f.MakeViews(800, 340);
    const QString file = dir.path() + "/current.pdf";
    bool allOffered = false;
    DialogAnswer a{file, 300, true, true, nullptr, nullptr};
    a.seen = [&](QPrintDialog& dlg) {
        auto* all = RangeButton(dlg, "printAll");
        auto* current = RangeButton(dlg, "printCurrentPage");
        allOffered = all && all->isEnabled() && all->isChecked() && current && current->isEnabled();
    };
    a.pick = [](QPrintDialog& dlg) {
        if (auto* current = RangeButton(dlg, "printCurrentPage"))
            current->setChecked(true);
    };
    AnswerDialogs(a);
    ASSERT_TRUE(f.top.OnFilePrint());
    EXPECT_TRUE(allOffered);
    EXPECT_EQ(PdfPages(file), 1);
    EXPECT_NE(RunTool("pdftotext", {file, "-"}).find("1/1"), std::string::npos);
    // The choice stays with the document for the next job.
    EXPECT_EQ(f.doc->GetPrintSettings().range, kPrintCurrentPage);
}

TEST(WavePrintJob, OnePageRecordOffersOnlyTheCurrentPage)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    HookReset reset;
    QTemporaryDir dir;
    PrintFixture f(400);
    f.AddUsualRows();
    f.MakeViews(800, 340);
    const QString file = dir.path() + "/one.pdf";
    bool onlyCurrent = false;
    DialogAnswer a{file, 600, false, true, nullptr, nullptr};
    a.seen = [&](QPrintDialog& dlg) {
        auto* all = RangeButton(dlg, "printAll");
        auto* range = RangeButton(dlg, "printRange");
        auto* current = RangeButton(dlg, "printCurrentPage");
        onlyCurrent = all && range && current && !all->isEnabled() && !range->isEnabled() && current->isEnabled() &&
                      current->isChecked() && current->text() == QString::fromStdString(CurrentPageLabel(QLocale::system()));
    };
    AnswerDialogs(a);
    ASSERT_TRUE(f.top.OnFilePrint());
    EXPECT_TRUE(onlyCurrent);
    EXPECT_EQ(f.doc->GetPrintSettings().range, kPrintCurrentPage);
    EXPECT_EQ(PdfPages(file), 1);
    EXPECT_NE(RunTool("pdftotext", {file, "-"}).find("1/1"), std::string::npos);
}

TEST(WavePrintJob, ATypedRangeComesBackAfterCancel)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    HookReset reset;
    QTemporaryDir dir;
    PrintFixture f;
    f.AddUsualRows();
    f.MakeViews(800, 340);
    const QString file = dir.path() + "/range.pdf";
    DialogAnswer cancel{file, 300, true, false, nullptr, nullptr};
    cancel.pick = [](QPrintDialog& dlg) {
        if (auto* range = RangeButton(dlg, "printRange"))
            range->setChecked(true);
        if (auto* from = dlg.findChild<QSpinBox*>("from"))
            from->setValue(3);
        if (auto* to = dlg.findChild<QSpinBox*>("to"))
            to->setValue(5);
    };
    AnswerDialogs(cancel);
    EXPECT_FALSE(f.top.OnFilePrint());
    const CPrintSettings& s = f.doc->GetPrintSettings();
    EXPECT_TRUE(s.used);
    EXPECT_EQ(s.range, kPrintAllPages);  // what the document prints stays until an OK
    EXPECT_EQ(s.fromPage, 3);
    EXPECT_EQ(s.toPage, 5);
    // The next dialog of the document opens on that range; OK prints pages 3 to 5.
    bool reopened = false;
    DialogAnswer ok{file, 300, true, true, nullptr, nullptr};
    ok.seen = [&](QPrintDialog& dlg) {
        auto* range = RangeButton(dlg, "printRange");
        auto* from = dlg.findChild<QSpinBox*>("from");
        auto* to = dlg.findChild<QSpinBox*>("to");
        reopened = range && range->isChecked() && from && from->value() == 3 && to && to->value() == 5;
    };
    AnswerDialogs(ok);
    ASSERT_TRUE(f.top.OnFilePrint());
    EXPECT_TRUE(reopened);
    EXPECT_EQ(PdfPages(file), 3);
    EXPECT_NE(RunTool("pdftotext", {"-f", "1", "-l", "1", file, "-"}).find("3/21"), std::string::npos);
}

// Ctrl+P, "Current Page", Cancel: the next preview still shows every page; after OK on
// "Current Page" it shows the one page.
TEST(WavePrintJob, ACancelledCurrentPageLeavesThePreviewsPages)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    HookReset reset;
    ToolbarHost host;
    ICaptureHost* previous = SetCaptureHost(&host);
    QTemporaryDir dir;
    PrintFixture f;
    f.AddUsualRows();
    f.MakeViews(800, 340);
    const QString file = dir.path() + "/current.pdf";
    int pages = -1;
    SetPrintPreviewHook([&](QPrintPreviewDialog& dlg) {
        dlg.show();
        QApplication::processEvents();
        if (auto* w = dlg.findChild<QPrintPreviewWidget*>())
            pages = w->pageCount();
        dlg.close();
    });
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        DialogAnswer a{file, 300, true, ok, nullptr, nullptr};
        a.pick = [](QPrintDialog& dlg) {
            if (auto* current = RangeButton(dlg, "printCurrentPage"))
                current->setChecked(true);
        };
        AnswerDialogs(a);
        EXPECT_EQ(f.top.OnFilePrint(), ok);
        EXPECT_TRUE(f.top.OnFilePrintPreview());
        EXPECT_EQ(pages, ok ? 1 : 21);
    }
    SetCaptureHost(previous);
}

TEST(WavePrintJob, PreviewShowsThePagesAndRestoresTheToolbars)
{
    HookReset reset;
    ToolbarHost host;
    ICaptureHost* previous = SetCaptureHost(&host);
    PrintFixture f;
    f.AddUsualRows();
    f.MakeViews(800, 340);
    int pages = -1;
    bool flagDuringPreview = true;
    SetPrintPreviewHook([&](QPrintPreviewDialog& dlg) {
        dlg.show();
        QApplication::processEvents();
        if (auto* w = dlg.findChild<QPrintPreviewWidget*>())
            pages = w->pageCount();
        flagDuringPreview = f.doc->IsPrinting();
        dlg.close();
    });
    EXPECT_TRUE(f.top.OnFilePrintPreview());
    EXPECT_EQ(pages, 21);
    EXPECT_FALSE(flagDuringPreview);
    EXPECT_EQ(host.toolbarLoads, 1);

    // With the current page chosen the preview has one page.
    f.doc->GetPrintSettings().range = kPrintCurrentPage;
    EXPECT_TRUE(f.top.OnFilePrintPreview());
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(host.toolbarLoads, 2);
    SetCaptureHost(previous);
}

TEST(WavePrintJob, TheWindowsCommandsPrintThroughItsTopPane)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    HookReset reset;
    ToolbarHost host;
    ICaptureHost* previous = SetCaptureHost(&host);
    QTemporaryDir dir;
    PrintFixture f(1000);
    f.AddUsualRows();
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    CWaveSplitFrame* frame = CreateWaveSplitFrame(&area, f.doc.get());
    ASSERT_TRUE(frame);
    frame->setWindowTitle("framecapture.qvs");
    QApplication::processEvents();
    const QString file = dir.path() + "/frame.pdf";
    AnswerDialogs({file, 600, true, true, nullptr, nullptr});
    ASSERT_TRUE(frame->GetCommandTarget().Execute(kFrameCmdPrint));
    EXPECT_EQ(PdfPages(file), frame->WaveView()->GetPrintPageCount());
    const std::string text = RunTool("pdftotext", {"-f", "1", "-l", "1", file, "-"});
    EXPECT_NE(text.find("framecapture.qvs"), std::string::npos) << text;
    EXPECT_NE(text.find("--clock"), std::string::npos) << text;

    int previews = 0;
    SetPrintPreviewHook([&](QPrintPreviewDialog&) { ++previews; });
    ASSERT_TRUE(frame->GetCommandTarget().Execute(kFrameCmdPrintPreview));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(host.toolbarLoads, 1);

    delete frame;
    SetCaptureHost(previous);
}

// A print whose painter cannot begin (no descriptor is left for the printer to open its way
// into the new file) says so with the print's message, and the older PDF stays as it was, with
// nothing of the print's beside it.
TEST(WavePrintJob, APrintWhosePainterCannotBeginSaysSoAndKeepsTheOlderPdf)
{
    HookReset reset;
    QTemporaryDir dir;
    const auto older = velmora_test::KeptFile::Make(dir.path().toStdString() + "/wave.pdf", "%PDF an older print");
    std::vector<std::string> boxes;
    const plat::MessageBoxHandler previous = plat::SetMessageBoxHandler([&boxes](const plat::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return plat::IDOK;
    });
    PrintFixture f;
    f.AddUsualRows();
    f.MakeViews(800, 340);
    std::unique_ptr<velmora_test::DescriptorRoom> room;
    DialogAnswer answer{QString::fromStdString(older.Path().string()), 600, true, true, nullptr, nullptr};
    // Room for the print's new file and the pipe into it, none for the printer's own open:
    // made once the dialog's parts have closed theirs (this child of it goes last).
    answer.pick = [&room](QPrintDialog& dlg) {
        QObject::connect(new QObject(&dlg), &QObject::destroyed,
                         [&room] { room = std::make_unique<velmora_test::DescriptorRoom>(3); });
    };
    AnswerDialogs(answer);
    const bool printed = f.top.OnFilePrint();
    ASSERT_TRUE(room && room->Set());
    room.reset();
    plat::SetMessageBoxHandler(previous);
    EXPECT_FALSE(printed);
    EXPECT_EQ(boxes, std::vector<std::string>{"Command failed."});
    EXPECT_TRUE(older.Unchanged());
    EXPECT_EQ(velmora_test::NamesIn(dir.path().toStdString()), std::vector<std::string>{"wave.pdf"});
    EXPECT_FALSE(f.doc->IsPrinting());
}

// Every page of a job reads its own place: "Display Pos" is the page's centre and "Display
// Range" its first and last sample (50 divisions of 10 samples a page), not the screen's.
TEST(WavePrintJob, EachPageReadsItsOwnPlace)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    for (const PdfCase& pc : {PdfCase{true, 600}, PdfCase{false, 1200}}) {
        SCOPED_TRACE(std::string(pc.landscape ? "landscape " : "portrait ") + std::to_string(pc.dpi));
        HookReset reset;
        QTemporaryDir dir;
        PrintFixture f;
        f.AddUsualRows();
        f.MakeViews(800, 340);
        f.top.SetIndexMode(2);
        // The screen shows samples 3000 to 3500.
        f.wave->SetCenterPosition(3250);
        const QString file = dir.path() + "/wave.pdf";
        AnswerDialogs({file, pc.dpi, pc.landscape, true, nullptr, nullptr});
        ASSERT_TRUE(f.top.OnFilePrint());
        const std::vector<PdfPageWords> pages = PdfWords(file);
        ASSERT_EQ(pages.size(), 21u);
        for (int page : {1, 2, 7}) {
            SCOPED_TRACE(page);
            std::vector<std::string> words;
            for (const PdfWord& w : pages[static_cast<size_t>(page - 1)].words)
                words.push_back(w.text);
            auto has = [&](const std::string& t) { return std::find(words.begin(), words.end(), t) != words.end(); };
            const int first = (page - 1) * 500;
            EXPECT_TRUE(has("Pos:" + std::to_string(first + 250)));
            EXPECT_TRUE(has("Range:" + std::to_string(first)));
        }
        // The screen's own read-outs are back after the job.
        EXPECT_EQ(f.top.Readouts()[2].text, "Display Pos:3250");
    }
}

// The Display Range of a 256K record, trigger-relative from -131072, prints whole in both page
// layouts, as samples and as times (it was cut to "Display Range:-131072 ~ -..." at its column).
TEST(WavePrintJob, TheDisplayRangePrintsWhole)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    for (const bool landscape : {true, false}) {
        for (const int mode : {2, 1}) {
            SCOPED_TRACE(std::string(landscape ? "landscape, " : "portrait, ") + (mode == 2 ? "samples" : "times"));
            HookReset reset;
            QTemporaryDir dir;
            PrintFixture f(262144);
            f.AddUsualRows();
            f.doc->GetBars().SetBarPosition(0, 131072);
            f.doc->m_bTriggered = true;
            f.MakeViews(800, 340);
            f.wave->SetCenterPosition(250);
            f.top.SetIndexMode(mode);
            const std::string shown = f.top.Readouts()[3].text;
            ASSERT_EQ(shown.find("..."), std::string::npos) << shown;
            const QString file = dir.path() + "/range.pdf";
            DialogAnswer a{file, 600, landscape, true, nullptr, nullptr};
            a.pick = [](QPrintDialog& dlg) {
                if (auto* current = RangeButton(dlg, "printCurrentPage"))
                    current->setChecked(true);
            };
            AnswerDialogs(a);
            ASSERT_TRUE(f.top.OnFilePrint());
            const std::string text = RunTool("pdftotext", {"-raw", file, "-"});
            EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
            EXPECT_EQ(text.find("..."), std::string::npos) << text;
        }
    }
}

namespace {

bool Overlap(const PdfWord& a, const PdfWord& b)
{
    // pdftotext's boxes are a glyph cell; a quarter point of shared edge is not an overlap.
    constexpr double e = 0.25;
    return a.x0 < b.x1 - e && b.x0 < a.x1 - e && a.y0 < b.y1 - e && b.y0 < a.y1 - e;
}

std::string Describe(const PdfWord& w)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, " (%.1f, %.1f)-(%.1f, %.1f)", w.x0, w.y0, w.x1, w.y1);
    return "\"" + w.text + "\"" + buf;
}

}  // namespace

// A decoded capture printed at 600 and 1200 dots per inch, in both orientations: every text of
// every page lies on the sheet and clear of every other, the protocol bus's name included.
TEST(WavePrintJob, NoTextRunsIntoAnotherAtEitherResolution)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    for (const PdfCase& pc : {PdfCase{true, 600}, PdfCase{true, 1200}, PdfCase{false, 600}, PdfCase{false, 1200}}) {
        SCOPED_TRACE(std::string(pc.landscape ? "landscape " : "portrait ") + std::to_string(pc.dpi));
        HookReset reset;
        QTemporaryDir dir;
        PrintFixture f;
        f.AddUsualRows();
        f.doc->SetPathName("/captures/printtitle.qvs");
        // Bars apart from each other, as a person places them.
        f.doc->GetBars().SetBarPosition(0, 250);
        f.doc->GetBars().SetBarPosition(1, 120);
        f.doc->GetBars().SetBarPosition(2, 380);
        f.MakeViews(800, 340);
        f.top.SetIndexMode(1);  // times: the longest texts
        const QString file = dir.path() + "/wave.pdf";
        AnswerDialogs({file, pc.dpi, pc.landscape, true, nullptr, nullptr});
        ASSERT_TRUE(f.top.OnFilePrint());
        const std::vector<PdfPageWords> pages = PdfWords(file);
        ASSERT_EQ(pages.size(), 21u);
        for (size_t p : {size_t{0}, size_t{1}, size_t{20}}) {
            SCOPED_TRACE("page " + std::to_string(p + 1));
            const PdfPageWords& page = pages[p];
            for (size_t i = 0; i < page.words.size(); ++i) {
                const PdfWord& a = page.words[i];
                EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= page.width && a.y1 <= page.height) << Describe(a);
                for (size_t j = i + 1; j < page.words.size(); ++j)
                    EXPECT_FALSE(Overlap(a, page.words[j])) << Describe(a) << " and " << Describe(page.words[j]);
            }
        }
    }
}

// The five bar read-out boxes have their drop button (a separator and a black arrow at the
// box's right end, right of its text) on the screen; a printed page shows each read-out alone:
// right of its text its box stays white. Both page layouts, printed as the program prints.
TEST(WavePrintJob, TheReadOutBoxesPrintWithoutTheirDropButtons)
{
    if (!HavePoppler())
        GTEST_SKIP() << "poppler-utils are not installed";
    for (const PdfCase& pc : {PdfCase{true, 600}, PdfCase{false, 300}}) {
        SCOPED_TRACE(std::string(pc.landscape ? "landscape " : "portrait ") + std::to_string(pc.dpi));
        HookReset reset;
        QTemporaryDir dir;
        PrintFixture f;
        f.AddUsualRows();
        f.doc->GetBars().SetBarPosition(0, 250);
        f.doc->GetBars().SetBarPosition(1, 120);
        f.doc->GetBars().SetBarPosition(2, 380);
        f.MakeViews(800, 340);
        const QImage screen = f.top.Render();
        const std::vector<TopPaneReadout> readouts = f.top.Readouts();
        const std::vector<TopPaneReadout> boxes(readouts.begin() + 4, readouts.begin() + 9);
        for (int box = 1; box <= CCTopPaneView::kBoxCount; ++box) {
            const plat::PRect& r = boxes[box - 1].rect;
            const PixelCount arrow = CountPixels(screen, QRect(r.right - 9, r.top + 5, 8, r.bottom - r.top - 10));
            EXPECT_GT(arrow.dark, 4) << "no drop button on the screen: " << boxes[box - 1].text;
        }

        const QString file = dir.path() + "/boxes.pdf";
        DialogAnswer a{file, pc.dpi, pc.landscape, true, nullptr, nullptr};
        a.pick = [](QPrintDialog& dlg) {
            if (auto* current = RangeButton(dlg, "printCurrentPage"))
                current->setChecked(true);
        };
        AnswerDialogs(a);
        ASSERT_TRUE(f.top.OnFilePrint());
        const std::vector<PdfPageWords> words = PdfWords(file);
        ASSERT_EQ(words.size(), 1u);
        constexpr int raster = 200;
        const QImage page = PdfPage(file, 1, raster, dir.path());
        ASSERT_FALSE(page.isNull());
        // Logical units of the read-out block in points, and points in raster pixels.
        const WavePrintLayout l = MakeWavePrintLayout(pc.landscape, pc.dpi == 600);
        const double k = f.top.LastPrintedPage().scale;
        const double ux = k * 72.0 / l.unitsX, uy = k * 72.0 / l.unitsY;
        auto px = [&](double points) { return static_cast<int>(std::lround(points * raster / 72.0)); };
        for (int box = 1; box <= CCTopPaneView::kBoxCount; ++box) {
            const TopPaneReadout& b = boxes[box - 1];
            SCOPED_TRACE(b.text);
            const auto [first, last] = FindPrintedText(words[0], b.text);
            ASSERT_NE(first, nullptr) << "the read-out is not printed";
            // The box is as wide as on the screen; its text starts 3 units in.
            const double right = first->x0 - 3 * ux + (b.rect.right - b.rect.left) * ux;
            const double top = first->y0 - uy, bottom = last->y1 + uy;
            EXPECT_GT(CountPixels(page, QRect(QPoint(px(first->x0), px(first->y0)), QPoint(px(last->x1), px(last->y1))))
                          .dark,
                      0);
            const QRect end(QPoint(px(std::max(last->x1 + 1.5 * ux, right - 12 * ux)), px(top)),
                            QPoint(px(right - 1.5 * ux), px(bottom)));
            ASSERT_GT(end.width(), 4) << "the text reaches the box's right end";
            EXPECT_EQ(CountPixels(page, end).notWhite, 0) << "a drop button printed";
        }
    }
}
