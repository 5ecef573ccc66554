// The Memory Analyzer window offscreen: the grid sampled by pixel, tabs,
// scrolling, display modes, Find, the Option dialog and bus items that go.
#include "platform/number_typing.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "color_button.h"
#include "mem_fakes.h"
#include "memory_analyzer_dlg.h"
#include "memory_option_dlg.h"
#include "platform/message_box.h"
#include "platform/ui_call.h"
#include "velmora_doc.h"

namespace velmora {
namespace {

using memtest::FakeMemBus;
using memtest::FakeMemDocument;

// Converts to the COLORREF order of the model's colour constants, with red in the lowest byte, so
// results can be compared with them directly.
uint32_t Pixel(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return static_cast<uint32_t>(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

// Whether some pixel of the rectangle has the colour.
bool HasColour(const QImage& img, QRect r, uint32_t colour)
{
    // QRect's bottom and right are inclusive. The rectangle must lie inside the image.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (Pixel(img, x, y) == colour)
                return true;
    return false;
}

// Records each request to show or hide the panel; the last entry is the state the window asked for
// most recently.
class HostStub : public IDockPanelHost {
public:
    void ShowMemoryAnalyzer(bool show) override { shown.push_back(show); }
    std::vector<bool> shown;
};

// A table of data rows with addresses row * n + cell; cells listed in `data` hold "D<addr>".
std::unique_ptr<CMemGroupTable> MakeTable(int rows, int n, const std::vector<std::pair<int, int16_t>>& data = {})
{
    auto t = std::make_unique<CMemGroupTable>();
    t->cellsPerRow = n;
    // The pixel positions in the tests are worked out from this width of 57, so both have to
    // change together.
    t->cellPixelWidth = 57;
    t->tableKind = CMemGroupTable::kPlainGrid;
    for (int r = 0; r < rows; ++r) {
        auto row = std::make_unique<CMemRow>();
        for (int c = 0; c < n; ++c) {
            CMemCell cell;
            // With 8 cells a row, address 0x1A = 26 is row 3, cell 2. Tests that look for a frame
            // or a colour rely on this.
            const int a = r * n + c;
            cell.addressSlot.text = FormatValue(a, 8);
            cell.dataSlot.address = a;
            // A cell whose address is not listed keeps an empty data slot but still has its
            // address, so Find can hit it.
            for (const auto& [addr, kind] : data)
                if (addr == a) {
                    cell.dataSlot.hasData = true;
                    cell.dataSlot.kind = kind;
                    cell.dataSlot.text = "D" + std::to_string(a);
                }
            row->AddCell(cell);
        }
        t->AddRow(std::move(row));
    }
    return t;
}

class MemoryAnalyzerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answers each box at once, as a modal box would block the test. Text and flags are added
        // in pairs; Find empties only the texts, so the flags are read with back().
        previous = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            flags.push_back(r.flags);
            return plat::IDOK;
        });
        dlg = std::make_unique<CMemoryAnalyzerDlg>(nullptr, &host);
        // The expected grid edges, 584 and 284, follow from this size.
        dlg->resize(600, 300);
        dlg->show();
    }
    void TearDown() override
    {
        // The window goes before the old handler returns, so a box raised while it closes is still
        // caught here.
        dlg.reset();
        plat::SetMessageBoxHandler(previous);
    }
    // Shows an imported table (tab "Input1").
    CMemGroupTable& Show(std::unique_ptr<CMemGroupTable> t)
    {
        // The model takes ownership, so the reference returned below is good until the imported
        // tables are cleared or freed. The tabs have to be filled before the click that makes the
        // table current.
        dlg->Model().ImportedTables().push_back(std::move(t));
        dlg->FillTabs();
        dlg->OnTabClick(0);
        return *dlg->Model().GetCurrentTable();
    }
    // A plain bus on the stand-in document: start, address, write or read, data, stop.
    FakeMemBus& Bus()
    {
        bus.widths = {{4000, 8}, {4001, 8}};
        // Pairs of kind and value. Address 0x1A = 26 falls in row 1, cell 10 at 16 cells a row,
        // which is where the bus tests look for the byte 0x55.
        bus.SetRecords({{3000, 0}, {4000, 0x1A}, {3002, 0}, {4001, 0x55}, {3007, 0}});
        doc.buses = {&bus};
        dlg->SetMemDocument(&doc);
        return bus;
    }
    std::string Find(const std::string& text)
    {
        // Emptied first, so the result speaks only of this search: an empty string means found,
        // otherwise it is the text of the last box.
        boxes.clear();
        dlg->FindEdit()->setText(QString::fromStdString(text));
        dlg->OnFind();
        return boxes.empty() ? std::string() : boxes.back();
    }

    HostStub host;
    FakeMemDocument doc;
    FakeMemBus bus;
    std::unique_ptr<CMemoryAnalyzerDlg> dlg;
    std::vector<std::string> boxes;
    std::vector<unsigned> flags;
    plat::MessageBoxHandler previous;
};

TEST_F(MemoryAnalyzerWindow, WithoutTablesOneBlankTabAWhiteGridAndItsLeftLine)
{
    ASSERT_EQ(dlg->Tabs()->count(), 1);
    EXPECT_EQ(dlg->Tabs()->tabText(0), "blank");
    EXPECT_EQ(dlg->VertBar()->maximum(), 0);
    EXPECT_EQ(dlg->HorzBar()->maximum(), 0);
    const QRect g = dlg->GridRect();
    EXPECT_EQ(g.left(), 8);
    EXPECT_EQ(g.top(), 54);
    // QRect::right is the last pixel inside, so one is added to compare with the edge 16 pixels
    // from the border of the window.
    EXPECT_EQ(g.right() + 1, 600 - 16);
    EXPECT_EQ(g.bottom() + 1, 300 - 16);
    const QImage& img = dlg->Image();
    EXPECT_EQ(Pixel(img, 8, 60), 0x000000u);
    EXPECT_EQ(Pixel(img, 8, 200), 0x000000u);
    EXPECT_FALSE(HasColour(img, QRect(9, 54, 300, 40), 0x000000u)) << "no header without a table";
    // Starts as true, so the false below must have been written by MenuState.
    bool enabled = true;
    int mode = 0;
    ASSERT_TRUE(dlg->MenuState({100, 100}, enabled, mode));
    EXPECT_FALSE(enabled);
    // The point at y 20 is above the grid, which begins at 54. The return value says whether there
    // is a menu at all, and the flag whether its entries can be used.
    EXPECT_FALSE(dlg->MenuState({100, 20}, enabled, mode)) << "no menu outside the grid";
    // Without a table the scroll handlers and modes change nothing.
    dlg->OnVScroll(CMemoryAnalyzerDlg::kLineDown, 0);
    dlg->OnCompleteMode();
    EXPECT_EQ(dlg->FirstRow(), 0);
}

TEST_F(MemoryAnalyzerWindow, CompactGridShowsHeaderCaptionGapAndCellColours)
{
    // Addresses 16 and 17 are cells 0 and 1 of row 2, the first read and the second written. This
    // table only serves as a source; its row 2 is copied into the grid that is shown.
    auto t = MakeTable(3, 8, {{16, 0}, {17, 1}});
    t->GetRow(2)->cells[2].dataSlot.color = CMemAnalyzerModel::kAlterationColor;  // address 18: marked ...
    t->GetRow(2)->cells[2].dataSlot.hasData = true;
    t->GetRow(2)->cells[2].dataSlot.kind = 0;
    t->GetRow(2)->cells[2].dataSlot.text = "X";
    // Row 0 becomes a caption, row 1 a gap.
    std::unique_ptr<CMemGroupTable> grid = std::make_unique<CMemGroupTable>();
    grid->cellsPerRow = 8;
    grid->AddRow(NewCaptionRow("Address:0X50", 8));
    grid->AddRow(NewGapRow("0X10-0X1F", 8));
    auto dataRow = std::make_unique<CMemRow>(*t->GetRow(2));
    grid->AddRow(std::move(dataRow));
    Show(std::move(grid));
    dlg->Model().displayWidth = 8;
    // The display width was changed directly on the model, so the image has to be redrawn by hand.
    dlg->RedrawBuffer();
    const QImage& img = dlg->Image();
    const int w = 57;
    // Header: the "Address" box outlined black; the legends in their colours.
    EXPECT_EQ(Pixel(img, 8 + w, 60), 0x000000u);
    EXPECT_TRUE(HasColour(img, QRect(8 + w + 10, 54, 2 * w, 16), CMemAnalyzerModel::kWriteColor));
    EXPECT_TRUE(HasColour(img, QRect(8 + 2 * w + 50, 54, 2 * w, 16), CMemAnalyzerModel::kReadColor));
    // Caption row (y 86) and gap row (y 102) span displayWidth + 1 columns.
    EXPECT_EQ(Pixel(img, 12, 90), CMemoryAnalyzerDlg::kCaptionColor);
    EXPECT_EQ(Pixel(img, 8 + 9 * w - 3, 90), CMemoryAnalyzerDlg::kCaptionColor);
    EXPECT_EQ(Pixel(img, 8 + 9 * w + 3, 90), 0xFFFFFFu);
    EXPECT_EQ(Pixel(img, 12, 106), CMemoryAnalyzerDlg::kGapColor);
    // Data row (y 118): read data, written data, marked cell, empty outlined cell.
    const int y = 118;
    // Cell c begins at 8 + (c + 1) * w because the label takes the first column. The rectangles
    // leave out the border lines.
    const QRect read(8 + 1 * w + 1, y + 1, w - 2, 14), written(8 + 2 * w + 1, y + 1, w - 2, 14),
        marked(8 + 3 * w + 1, y + 1, w - 2, 14), empty(8 + 4 * w + 1, y + 1, w - 2, 14);
    EXPECT_TRUE(HasColour(img, read, CMemAnalyzerModel::kReadColor));
    EXPECT_TRUE(HasColour(img, written, CMemAnalyzerModel::kWriteColor));
    // Sampled close to the corner, where the background shows and the text does not reach.
    EXPECT_EQ(Pixel(img, marked.left() + 1, marked.top() + 1), CMemAnalyzerModel::kAlterationColor);
    EXPECT_FALSE(HasColour(img, empty, 0x000000u));
    EXPECT_EQ(Pixel(img, 8 + 4 * w, y + 8), 0x000000u) << "the empty cell is outlined";
    // The row label shows address text of cell 0.
    EXPECT_TRUE(HasColour(img, QRect(9, y + 1, w - 2, 14), 0x000000u));
    // firstColumn past the row: nothing drawn in that row, no label either.
    dlg->OnHScroll(CMemoryAnalyzerDlg::kThumbTrack, 7);
    EXPECT_EQ(dlg->FirstColumn(), 7);
    dlg->RedrawBuffer();
    EXPECT_TRUE(HasColour(img, QRect(9, y + 1, w - 2, 14), 0x000000u)) << "cell 7 is still there";
}

// The header band and the cell texts are kept between redraws: every state below must give the
// image that drawing everything in place gives, also right after what they show changed.
TEST_F(MemoryAnalyzerWindow, KeptHeaderAndTextsGiveThePixelsOfDrawingInPlace)
{
    auto grid = std::make_unique<CMemGroupTable>();
    grid->cellsPerRow = 8;
    grid->cellPixelWidth = 57;
    grid->AddRow(NewCaptionRow("Address:0X50", 8));
    grid->AddRow(NewGapRow("0X10-0X1F", 8));
    // Addresses 16 to 47 make up rows 2 to 5, which are copied below a caption and a gap, so the
    // image holds each kind of row.
    auto t = MakeTable(6, 8, {{16, 0}, {17, 1}, {20, 1}, {33, 0}, {41, 0}});
    t->GetRow(2)->cells[3].dataSlot.color = CMemAnalyzerModel::kAlterationColor;
    t->GetRow(2)->cells[3].dataSlot.hasData = true;
    t->GetRow(2)->cells[3].dataSlot.text = "0X7E";
    t->GetRow(4)->cells[1].dataSlot.text = "a text far wider than its cell";  // drawn in place
    for (int r = 2; r < 6; ++r)
        grid->AddRow(std::make_unique<CMemRow>(*t->GetRow(r)));
    // Kept so that the column width can be changed later on the very table the window is showing.
    CMemGroupTable& shown = Show(std::move(grid));
    dlg->Model().displayWidth = 8;
    // Draws the state twice, once with the kept parts and once with everything in place, and
    // compares the images. Nothing tells the window beforehand what has changed, so a kept part
    // that went stale shows up as a difference.
    auto same = [&](const char* state) {
        SCOPED_TRACE(state);
        dlg->RedrawBuffer();
        // A deep copy, because the second redraw writes over the window's image.
        const QImage kept = dlg->Image().copy();
        CMemoryAnalyzerDlg::s_drawInPlace = true;
        dlg->RedrawBuffer();
        // The flag is static and shared by all windows, so it is reset before the checks.
        CMemoryAnalyzerDlg::s_drawInPlace = false;
        EXPECT_TRUE(kept == dlg->Image());
        // Without this, two empty images would count as equal.
        EXPECT_TRUE(HasColour(kept, QRect(9, 55, 200, 30), 0x000000u)) << "a header is drawn";
    };
    same("compact");
    // The last redraw inside the helper was done in place. This one runs with the kept parts
    // first, so that the next comparison starts from them.
    dlg->RedrawBuffer();
    same("compact again, all from what was kept");
    dlg->Model().writeColor = 0x00A000;
    dlg->Model().readColor = 0x0000C0;
    same("new text colours");
    EXPECT_TRUE(HasColour(dlg->Image(), QRect(8 + 57 + 10, 54, 2 * 57, 16), 0x00A000u));
    dlg->OnHScroll(CMemoryAnalyzerDlg::kThumbTrack, 2);
    same("first column 2");
    shown.cellPixelWidth = 40;
    same("narrower columns");
    dlg->OnCompleteMode();
    same("complete mode");
    // 0X21 = 33 is the cell with the overlong text, so the frame is drawn around that one.
    ASSERT_EQ(Find("0X21"), "");
    ASSERT_TRUE(dlg->FoundFrameShown());
    same("with the Find frame");
    dlg->resize(900, 260);
    same("wider and lower window");
}

TEST_F(MemoryAnalyzerWindow, ScrollingTheWheelAndModes)
{
    Show(MakeTable(40000, 16));
    dlg->OnVScroll(CMemoryAnalyzerDlg::kThumbTrack, 39000);
    EXPECT_EQ(dlg->FirstRow(), 39000) << "a track past 32767 keeps its whole value";
    // A track position past the end stops at the last of the 40000 rows.
    dlg->OnVScroll(CMemoryAnalyzerDlg::kThumbTrack, 50000);
    EXPECT_EQ(dlg->FirstRow(), 39999);
    // The result tells whether the view moved. A negative delta scrolls down, and there is nothing
    // further down.
    EXPECT_FALSE(dlg->OnMouseWheel(-120)) << "the wheel at the last row changes nothing";
    EXPECT_TRUE(dlg->OnMouseWheel(1200));
    EXPECT_EQ(dlg->FirstRow(), 39998) << "any delta moves one row";
    dlg->OnVScroll(CMemoryAnalyzerDlg::kThumbTrack, 0);
    EXPECT_FALSE(dlg->OnMouseWheel(120));
    dlg->OnVScroll(CMemoryAnalyzerDlg::kPageDown, 0);
    // A page is the number of whole rows in the grid, with the header area counted in: 230 / 16
    // gives 14.
    EXPECT_EQ(dlg->FirstRow(), dlg->GridRect().height() / 16);
    // Mode switch keeps firstRow, resets firstColumn, and the horizontal page halves.
    dlg->OnHScroll(CMemoryAnalyzerDlg::kLineDown, 0);
    EXPECT_EQ(dlg->FirstColumn(), 1);
    // Taken before the switch, as the scroll bar's page changes with the mode.
    const int compactPage = dlg->HorzBar()->pageStep();
    const int row = dlg->FirstRow();
    dlg->OnCompleteMode();
    EXPECT_EQ(dlg->FirstRow(), row);
    EXPECT_EQ(dlg->FirstColumn(), 0);
    EXPECT_EQ(dlg->Model().GetCurrentTable()->displayMode, 1);
    // In complete mode a cell takes two columns, one for the address and one for the data. The
    // page falls from 576 / 57 = 10 to 576 / 114 = 5.
    EXPECT_EQ(dlg->HorzBar()->pageStep(), dlg->GridRect().width() / (2 * 57));
    EXPECT_EQ(compactPage, dlg->GridRect().width() / 57);
    // A window smaller than a row: page 0, page scrolling stays.
    dlg->resize(100, 60);
    const int before = dlg->FirstRow();
    dlg->OnVScroll(CMemoryAnalyzerDlg::kPageDown, 0);
    EXPECT_EQ(dlg->FirstRow(), before);
}

TEST_F(MemoryAnalyzerWindow, TheFindButtonShowsItsPictureAndAClickOnItFinds)
{
    Show(MakeTable(4, 8, {{0x1A, 0}}));
    QPushButton* find = dlg->Button(CMemoryAnalyzerDlg::kFindButtonId);
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->text().isEmpty()) << "a picture, not a text cut off";
    EXPECT_EQ(find->toolTip(), "Find");
    ASSERT_FALSE(find->icon().isNull());
    EXPECT_EQ(find->icon().pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
    // At a device pixel ratio of 2 the 16-pixel icon must bring 32 real pixels, so it is not a
    // small picture scaled up.
    EXPECT_EQ(find->icon().pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
    dlg->FindEdit()->setText("1A");
    // A real mouse click, so the connection from the button to the search is tested and not just
    // the handler.
    QTest::mouseClick(find, Qt::LeftButton);
    EXPECT_TRUE(dlg->FoundFrameShown());
}

TEST_F(MemoryAnalyzerWindow, FindAcceptsTheHexFormsAndFramesTheCell)
{
    Show(MakeTable(4, 8, {{0x1A, 0}}));
    struct Case {
        const char* text;
        bool found;
    };
    // The prefix may be written 0x or 0X or left out. An X anywhere else or a letter past F is
    // refused, while 77 is proper hex that merely lies beyond the table's last address, 0X1F.
    for (const Case& c : {Case{"0x1a", true}, Case{"0X1A", true}, Case{"1A", true}, Case{"X1A", false},
                          Case{"1X2", false}, Case{"0X1G", false}, Case{"77", false}}) {
        SCOPED_TRACE(c.text);
        const std::string box = Find(c.text);
        EXPECT_EQ(box.empty(), c.found) << box;
        EXPECT_EQ(dlg->FoundFrameShown(), c.found);
        if (c.found) {
            // Row 3, cell 2 in compact mode with nothing scrolled.
            EXPECT_EQ(dlg->FoundFrame().left(), (2 + 1) * 57 + 8);
            EXPECT_EQ(dlg->FoundFrame().top(), 54 + 32 + 3 * 16);
            EXPECT_EQ(dlg->FoundFrame().right(), dlg->FoundFrame().left() + 57);
            // Blue in COLORREF order.
            EXPECT_EQ(Pixel(dlg->Image(), dlg->FoundFrame().left(), dlg->FoundFrame().top() + 8), 0xFF0000u);
        } else {
            EXPECT_EQ(box, "The search is failed!");
            EXPECT_EQ(flags.back(), plat::MB_ICONERROR);
        }
    }
    EXPECT_EQ(Find(""), "The search is failed!");
    // An empty search text gives the same message as a failed one but without the error icon.
    EXPECT_EQ(flags.back(), plat::MB_OK);
}

TEST_F(MemoryAnalyzerWindow, RepeatedFindVisitsEveryHitInRowAndCellOrderThenWraps)
{
    // The same address in row 0 and twice in row 2 (as groups of a grouped table have it).
    auto t = MakeTable(3, 4);
    // The table's own addresses are 0 to 11, so 0x99 exists only where it is set here.
    t->GetRow(0)->cells[1].dataSlot.address = 0x99;
    t->GetRow(2)->cells[0].dataSlot.address = 0x99;
    t->GetRow(2)->cells[3].dataSlot.address = 0x99;
    Show(std::move(t));
    std::vector<std::pair<int, int>> hits;
    // Four searches for three hits; the fourth has to start again at the first.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Find("99"), "");
        const QRect f = dlg->FoundFrame();
        // Turns the frame's position back into row and cell. One is taken off the column for the
        // label.
        hits.push_back({(f.top() - 86) / 16, (f.left() - 8) / 57 - 1});
    }
    EXPECT_EQ(hits, (std::vector<std::pair<int, int>>{{0, 1}, {2, 0}, {2, 3}, {0, 1}}));
    // Present once: two Finds frame the same cell twice.
    dlg->Model().ImportedTables().clear();
    Show(MakeTable(3, 4));
    Find("5");
    const QRect first = dlg->FoundFrame();
    EXPECT_EQ(Find("5"), "");
    EXPECT_EQ(dlg->FoundFrame(), first);
}

TEST_F(MemoryAnalyzerWindow, AHitBelowTheGridScrollsItToTheTopAndFirstColumn)
{
    Show(MakeTable(200, 16));
    // 0x5F3 = 1523 = 95 * 16 + 3.
    ASSERT_EQ(Find("0X5F3"), "");  // row 95, cell 3
    // Only about 14 rows fit, so the hit lies outside. It becomes the first row and the first
    // column, which puts the frame right below the header and next to the label.
    EXPECT_EQ(dlg->FirstRow(), 95);
    EXPECT_EQ(dlg->FirstColumn(), 3);
    EXPECT_EQ(dlg->FoundFrame().top(), 86);
    EXPECT_EQ(dlg->FoundFrame().left(), 57 + 8);
    // Switching the mode keeps row 95 at the top but sets the first column back to 0.
    dlg->OnCompleteMode();
    EXPECT_FALSE(dlg->FoundFrameShown()) << "a user action clears the frame";
    ASSERT_EQ(Find("0X5F3"), "");
    // Still visible in complete mode (first column 0): framed where it is.
    EXPECT_EQ(dlg->FirstRow(), 95);
    // Comes to 407. Cell 3 takes the two columns from 8 + 3 * 114 = 350, and the frame goes around
    // the second of them.
    EXPECT_EQ(dlg->FoundFrame().left(), 2 * 57 * (3 + 1) + 8 - 57);
}

TEST_F(MemoryAnalyzerWindow, BusTabsPacketStepsAndResetOnAStandInBus)
{
    Bus();
    doc.waveView = true;
    // The steps are called one by one here, although RefreshTables alone is enough in the other
    // tests.
    ASSERT_TRUE(dlg->CollectBuses());
    ASSERT_TRUE(dlg->BuildTables());
    ASSERT_TRUE(dlg->RefreshTables());
    ASSERT_EQ(dlg->Tabs()->count(), 1);
    EXPECT_EQ(dlg->Tabs()->tabText(0), "BUS(FAKE)");
    CMemGroupTable* t = dlg->Model().GetCurrentTable();
    ASSERT_NE(t, nullptr);
    // Address 0x1A = 26 = 1 * 16 + 10.
    const CMemCell* cell = t->GetRow(1)->GetCell(10);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->dataSlot.hasData);
    EXPECT_EQ(cell->dataSlot.kind, 1);
    // The first packet from the first packet and the last from the last.
    dlg->OnLastPacket();
    boxes.clear();
    dlg->OnNextPacket();
    EXPECT_EQ(boxes, (std::vector<std::string>{"It has been the last Packet!"}));
    dlg->OnReset();
    // Reset empties the data but keeps the table, so the pointer fetched above can still be used.
    EXPECT_FALSE(t->GetRow(1)->GetCell(10)->dataSlot.hasData);
    // Display Alteration off rebuilds and fills at bar A (position 0: before the packet).
    dlg->OnDisplayAlteration();
    EXPECT_FALSE(dlg->AlterationBox()->isChecked());
    // Fetched again and not read through t, as switching the display rebuilds the tables.
    ASSERT_NE(dlg->Model().GetCurrentTable(), nullptr);
    EXPECT_NE(dlg->Model().GetCurrentTable(), nullptr);
    // Moves the bar from 0 to a place where the packet can be seen; the refresh then fills the
    // cell that an earlier position leaves empty.
    doc.bars[1].second = 25;
    dlg->RefreshTables();
    EXPECT_TRUE(dlg->Model().GetCurrentTable()->GetRow(1)->GetCell(10)->dataSlot.hasData);
}

// The window keeps tables made from the document's buses and has to compare them with the
// document's list before it reads them again.
TEST_F(MemoryAnalyzerWindow, BusesTheDocumentDroppedAreNeverReadAgain)
{
    Bus();
    ASSERT_TRUE(dlg->RefreshTables());
    ASSERT_EQ(dlg->Model().BusTables().size(), 1u);
    // The document rebuilt its buses: the old item is gone.
    doc.buses.clear();
    dlg->GoToPosition(25);
    EXPECT_TRUE(dlg->Model().BusTables().empty());
    EXPECT_EQ(dlg->Model().GetCurrentTable(), nullptr);
    EXPECT_EQ(dlg->Tabs()->tabText(0), "blank");
    boxes.clear();
    // With no table left, a packet step ends in the usual message.
    dlg->OnNextPacket();
    EXPECT_EQ(boxes, (std::vector<std::string>{"It has been the last Packet!"}));
}

TEST_F(MemoryAnalyzerWindow, FreedImportedTablesLeaveNoTableAndTheInputTabs)
{
    Show(MakeTable(2, 4));
    ASSERT_EQ(dlg->Tabs()->tabText(0), "Input1");
    dlg->FreeImportedTables();
    EXPECT_EQ(dlg->Model().GetCurrentTable(), nullptr);
    EXPECT_EQ(dlg->Tabs()->tabText(0), "Input1");
    // The tab outlives its table, so a click on it has to cope with there being none to show.
    dlg->OnTabClick(0);
    EXPECT_EQ(dlg->Model().GetCurrentTable(), nullptr);
}

// The twelve controls follow the document's run and sample conversion on the window's own timer;
// the Find edit and the tabs stay usable. Enter and Escape close nothing; Enter in the edit finds.
TEST_F(MemoryAnalyzerWindow, ControlsFollowTheRunAndConversionAndKeysCloseNothing)
{
    const int savedInterval = CMemoryAnalyzerDlg::s_controlUpdateMs;
    // Shortened only while this window is constructed and put back at once, because the interval
    // is static and other windows would take it over.
    CMemoryAnalyzerDlg::s_controlUpdateMs = 5;
    CMemoryAnalyzerDlg window(nullptr, &host);
    CMemoryAnalyzerDlg::s_controlUpdateMs = savedInterval;
    window.show();
    CVelmoraDoc vdoc;
    window.SetDocument(&vdoc);
    const std::vector<QWidget*> controls = {window.Button(1087), window.Button(1088), window.Button(1437),
                                            window.Button(1438), window.Button(1444), window.Button(1442),
                                            window.Button(1443), window.Button(1441), window.Button(1440),
                                            window.Button(1439), window.AlterationBox(), window.Button(1448)};
    // Adds up the enabled states, so 0 and 12 mean that all controls agree and any number in
    // between shows one that was left behind.
    auto enabledCount = [&] {
        int n = 0;
        for (QWidget* w : controls)
            n += w->isEnabled();
        return n;
    };
    struct Case {
        const char* state;
        bool running, decoding;
        int enabled;
    } cases[] = {{"idle", false, false, 12}, {"running", true, false, 0}, {"idle again", false, false, 12},
                 {"converting samples", false, true, 0}, {"both", true, true, 0}, {"done", false, false, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        vdoc.m_bRunning = c.running;
        vdoc.m_bDecoding = c.decoding;
        // Setting the flags notifies nobody; the controls change at the next tick of the timer,
        // hence the wait.
        EXPECT_TRUE(plat::WaitPumping([&] { return enabledCount() == c.enabled; }, 5000)) << enabledCount();
        EXPECT_TRUE(window.FindEdit()->isEnabled());
        EXPECT_TRUE(window.Tabs()->isEnabled());
    }
    // "Refresh" while the document runs does nothing; once it is idle the bus gets its tab.
    Bus();
    window.SetMemDocument(&doc);
    vdoc.m_bRunning = true;
    window.OnRefresh();
    EXPECT_EQ(window.Tabs()->tabText(0), "blank");
    vdoc.m_bRunning = false;
    window.OnRefresh();
    EXPECT_EQ(window.Tabs()->tabText(0), "BUS(FAKE)");

    // A QDialog closes on Escape and presses its default button on Enter unless it handles the
    // keys itself. They are sent to the window and to a child, as a key the child ignores is
    // passed on to the parent.
    for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(&window, static_cast<Qt::Key>(key));
        QTest::keyClick(window.Tabs(), static_cast<Qt::Key>(key));
        EXPECT_TRUE(window.isVisible()) << key;
    }
    boxes.clear();
    window.FindEdit()->setText("1A");
    QTest::keyClick(window.FindEdit(), Qt::Key_Return);
    EXPECT_TRUE(window.FoundFrameShown()) << "Enter in the edit finds";
    EXPECT_TRUE(boxes.empty());
    // Valid hex, but beyond the 8-bit addresses of the bus. The comparison with a single box also
    // proves that one Enter searches once.
    window.FindEdit()->setText("1FFF");
    QTest::keyClick(window.FindEdit(), Qt::Key_Enter);
    EXPECT_EQ(boxes, std::vector<std::string>{"The search is failed!"});
    QTest::keyClick(window.FindEdit(), Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MemoryAnalyzerWindow, OptionWidthRangeDefaultAndAFailedRebuild)
{
    CVelmoraDoc vdoc;
    vdoc.GetBars().CreateDefaultBars();
    CMemoryOptionDlg opt(&vdoc);
    opt.displayWidth = 12;
    opt.reactionBarName = "B";
    opt.OnInitDialog();
    EXPECT_EQ(opt.WidthBox()->currentText(), "12");
    ASSERT_EQ(opt.BarList()->count(), 2);
    EXPECT_EQ(opt.BarList()->itemText(0), "A");
    EXPECT_EQ(opt.BarList()->currentIndex(), 1);
    struct Case {
        const char* text;
        bool accepted;
    };
    for (const Case& c : {Case{"3", false}, Case{"101", false}, Case{"x", false}, Case{"12,5", false},
                          Case{"12.5", false}, Case{"4", true}, Case{"100", true}, Case{" 12abc", true}}) {
        SCOPED_TRACE(c.text);
        boxes.clear();
        opt.setResult(0);
        opt.WidthBox()->setEditText(QString::fromLatin1(c.text));
        opt.accept();
        EXPECT_EQ(opt.result() == QDialog::Accepted, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(boxes, (std::vector<std::string>{"Please enter the data between 4 and 100!"}));
            EXPECT_EQ(opt.WidthBox()->currentText(), "16");
            EXPECT_EQ(opt.displayWidth, 16);
        }
    }
    EXPECT_EQ(opt.displayWidth, 12);
    EXPECT_EQ(opt.reactionBarChoice, 1);
    // Typed key by key, the mark is refused where it is typed, with the number-only balloon.
    for (const char* typed : {"12,5", "12.5"}) {
        SCOPED_TRACE(typed);
        QLineEdit* edit = opt.WidthBox()->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(typed, 3));
        EXPECT_EQ(edit->text(), "12");
        EXPECT_EQ(plat::FieldBalloonText(edit).toStdString(), "Only a number can be typed here.");
        plat::HideFieldBalloon(edit);
    }
    opt.ColorButton(CMemoryOptionDlg::kReadButton)->SetColor(0x123456);
    opt.OnDefault();
    EXPECT_EQ(opt.ColorButton(CMemoryOptionDlg::kReadButton)->GetColor(), CMemAnalyzerModel::kReadColor);
    EXPECT_EQ(opt.WidthBox()->currentText(), "16");
    EXPECT_EQ(opt.reactionBarName, "A");

    // A new width rebuilds; a rebuild the bus cannot take empties the window and hides the bar.
    Bus();
    ASSERT_TRUE(dlg->RefreshTables());
    const auto& m = dlg->Model();
    dlg->ApplyOptions(8, "A", 0, {m.addressColor, m.readColor, m.writeColor, m.alterationColor}, m.alterationColor);
    EXPECT_EQ(dlg->Model().GetCurrentTable()->cellsPerRow, 8);
    bus.widths.erase(4000);
    boxes.clear();
    host.shown.clear();
    dlg->ApplyOptions(16, "A", 0, {m.addressColor, m.readColor, m.writeColor, m.alterationColor}, m.alterationColor);
    EXPECT_FALSE(boxes.empty());
    EXPECT_NE(boxes.front().find("can't be more than 16bits"), std::string::npos);
    EXPECT_FALSE(host.shown.empty());
    EXPECT_FALSE(host.shown.back());
}

} // namespace
} // namespace velmora
