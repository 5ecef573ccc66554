// The listing window on synthetic captures: cells by kind, "U" samples, the
// compression and analysis-range rows, stripes and bar lines as pixels,
// scrolling keys, bars added at a click, digit keys and hidden columns.
#include "list_fixture.h"
#include "list_split_frame.h"
#include "platform/message_box.h"
#include "platform/string_table.h"

#include <QApplication>
#include <QFont>
#include <QMdiArea>
#include <QPainter>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace velmora;
using listtest::MakeDoc;

namespace {

// Gives each test its own document, MDI area and listing frame. A test calls Open first, or builds
// the same objects by hand, then changes the document and reads back cells, the first visible
// sample or pixels. The frame and view are plain pointers; the document and area are owned here,
// and TearDown takes the window down while the document still exists.
class ListWindow : public ::testing::Test {
protected:
    // With a bus, MakeDoc gets the address of fakeBus and fills it in, so the test can change the
    // bus records later; without one fakeBus stays null. The view is then given the document a
    // second time together with the fake field names, which the frame did not receive. Events are
    // processed before RedrawBuffer so that the drawing uses the laid-out window size.
    void Open(uint32_t length, int channels, bool bus = false)
    {
        doc = MakeDoc(length, channels, bus ? &fakeBus : nullptr);
        area = std::make_unique<QMdiArea>();
        area->resize(900, 700);
        area->show();
        frame = CreateListSplitFrame(area.get(), doc.get(), nullptr, TopPaneChoosers(), nullptr);
        ASSERT_NE(frame, nullptr);
        view = frame->DataView();
        if (bus)
            view->SetDocument(doc.get(), &fields);
        QApplication::processEvents();
        view->RedrawBuffer();
    }
    // The frame goes before the area that contains it, and both before the document they show. A
    // test that closed the window itself sets frame to null, which makes this delete do nothing.
    // The message box handler is removed because a test's handler may refer to that test's local
    // variables.
    void TearDown() override
    {
        delete frame;
        area.reset();
        plat::SetMessageBoxHandler(nullptr);
    }
    // Column of a top-level row by name.
    int ColumnOf(const std::string& name)
    {
        for (int k = 0; k < view->GetColumnCount(); ++k)
            if (doc->GetViewItem(view->GetColumnRowIndex(k))->GetName() == name)
                return k;
        return -1;
    }
    // Clicks with the right button at a data-view row (the menu opens and is closed).
    void RightClickRow(int row)
    {
        // Rows are 12 pixels high, so 4 below the row's top lies inside it. The row is a sample
        // number counted from the first visible one, so scroll before calling this. No mouse event
        // is sent: the frame just receives a global point, which OnAddBar and the place command
        // use afterwards.
        const int y = view->Geometry().RowTop(row, view->GetFirstSample()) + 4;
        frame->SetClickPoint(view->viewport()->mapToGlobal(QPoint(40, y)));
    }

    // Declared first, so it is there before Open builds anything and goes away after the document.
    TempProfile profile{"velmora_listing"};
    std::unique_ptr<CVelmoraDoc> doc;
    listtest::FakeDocBus* fakeBus = nullptr;
    listtest::FakeFields fields;
    std::unique_ptr<QMdiArea> area;
    CListSplitFrame* frame = nullptr;
    CListDataView* view = nullptr;
};

}  // namespace

TEST_F(ListWindow, OpensMaximisedCentredOnTWithItsPanes)
{
    Open(1000, 4);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(doc->GetFrameId(1), 1);
    EXPECT_EQ(doc->GetListFrame(), frame);
    EXPECT_EQ(frame->OuterSplitter()->Layout().panes[0].pane.Height(), 38);
    EXPECT_EQ(frame->NestedSplitter()->Layout().panes[0].pane.Width(), 140);
    EXPECT_TRUE(doc->HasViewOfKind(DocViewKind::ListDataView));
    // A new buffer re-centres the table on T at the next paint.
    doc->m_bBufferRenewed = true;
    // repaint draws at once, without waiting for the event loop, so the new position can be read
    // on the next lines.
    view->viewport()->repaint();
    // The centring rule used throughout these tests: c rows of 12 pixels fit once 50 pixels are
    // taken off the height, and the sample goes c / 2 rows down, in whole numbers. With a height
    // of 650, c is 50 and T at 500 gives a first sample of 475.
    const int c = (view->Geometry().clientHeight - 50) / 12;
    EXPECT_EQ(view->GetFirstSample(), 500 - c / 2);
    EXPECT_FALSE(doc->m_bBufferRenewed.load());
    // Closing must take the frame and its view out of the document's records, not just hide them.
    // The pointer is cleared afterwards so that TearDown leaves the closed window alone.
    frame->close();
    QApplication::processEvents();
    frame = nullptr;
    EXPECT_EQ(doc->GetFrameId(1), 0);
    EXPECT_EQ(doc->GetListFrame(), nullptr);
    EXPECT_FALSE(doc->HasViewOfKind(DocViewKind::ListDataView));
}

// A project file made on a Simplified Chinese system keeps its row names as GBK bytes (the
// reader keeps them byte for byte); with the program in Chinese(Si) the listing's header shows
// their characters as Qt draws them.
TEST_F(ListWindow, GbkRowNamesOfAProjectFileShowTheirCharacters)
{
    const std::string gbk = "\xCD\xA8\xB5\xC0";  // "通道"
    // Setting the language in a constructor and restoring it in a destructor puts English back
    // even when an ASSERT returns early, so later tests are not run in Chinese.
    struct Simplified {
        Simplified() { plat::StringTable::Instance().SetLanguage(plat::langSimplified); }
        ~Simplified() { plat::StringTable::Instance().SetLanguage(plat::langEnglish); }
    } simplified;
    // The same steps as Open, except that the row is renamed before the window is built, as it
    // would be with a loaded project.
    doc = MakeDoc(1000, 2);
    doc->GetViewItem(0)->SetName(gbk.c_str());
    area = std::make_unique<QMdiArea>();
    area->resize(900, 700);
    area->show();
    frame = CreateListSplitFrame(area.get(), doc.get(), nullptr, TopPaneChoosers(), nullptr);
    ASSERT_NE(frame, nullptr);
    view = frame->DataView();
    QApplication::processEvents();

    // The header with the name, and without it: what differs is the name's ink.
    auto header = [&] {
        // The buffer is redrawn first, as the name has just changed. Both shots are brought to one
        // pixel format so that their pixels can be compared directly.
        view->RedrawBuffer();
        return view->viewport()->grab().toImage().copy(0, 0, 200, 21).convertToFormat(QImage::Format_RGB32);
    };
    const QImage named = header();
    doc->GetViewItem(0)->SetName("");
    const QImage blank = header();
    // The smallest rectangle holding the pixels in which two images of equal size differ. Its
    // corners are inclusive. With no difference right stays -1 and an invalid rectangle comes
    // back, which the callers check before cropping.
    auto inkBox = [](const QImage& with, const QImage& without) {
        int left = with.width(), right = -1, top = with.height(), bottom = -1;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                    bottom = std::max(bottom, y);
        return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    };
    const QRect shownBox = inkBox(named, blank);
    ASSERT_TRUE(shownBox.isValid());

    // Qt's drawing of "通道" in the listing's font, on the header's colour.
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    QImage plain(200, 21, QImage::Format_RGB32);
    // The background comes from the nameless header at the spot where the name's ink began, so
    // smoothed glyph edges blend with the same colour in both drawings.
    plain.fill(blank.pixel(shownBox.left(), shownBox.top()));
    QImage qt = plain.copy();
    {
        QPainter p(&qt);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(6, 5, 150, 15), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromUtf8("通道"));
    }
    const QRect qtBox = inkBox(qt, plain);
    ASSERT_TRUE(qtBox.isValid());
    // Cropping both images to their ink removes the text's position from the comparison; the
    // glyphs themselves must agree pixel for pixel.
    EXPECT_EQ(named.copy(shownBox), qt.copy(qtBox));
}

TEST_F(ListWindow, ChannelCellsShowTheCounterAndUnknownSamples)
{
    Open(1000, 4);
    view->SetFirstRow(0);
    view->RedrawBuffer();
    // Channel c carries bit c of the sample number, inverted: sample 2 has bit 1 set, so channel 1
    // shows "0" and the others "1". Eight samples run through bits 0 to 2, while channel 3 stays
    // at "1".
    for (int s = 0; s < 8; ++s)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(view->CellText(ColumnOf(DefaultRowName(c)), s), ((s >> c) & 1) ? "0" : "1") << s << " " << c;
    doc->SetHasUnknowSamples(true);
    // Unknown samples are counted from the start of the record: with 3 of them, samples 0 to 2
    // show "U" and sample 3 is the first with a level, "0" because its bit 0 is set.
    doc->SetUnknowSize(3);
    EXPECT_EQ(view->CellText(0, 2), "U");
    EXPECT_EQ(view->CellText(0, 3), "0");
    // A channel beyond the capture's channel count draws no cells.
    doc->GetViewItem(1)->SetChannel(20);
    EXPECT_EQ(view->CellText(1, 0), "");
}

TEST_F(ListWindow, BusCellsByKindAndFormat)
{
    Open(1000, 4, true);
    // A kind holds its name, its width in bits and its own base, where 0 leaves the base to the
    // list format. The 8 bits are what later pads 0x41 to eight binary digits.
    fields.kinds[4000] = {"Data", 8, 0};
    fields.kinds[5300] = {"Err", 0, 0};
    fields.kinds[4001] = {"Addr", 8, 2};
    // A record is start sample, value, kind and text, and it holds until the next one starts:
    // sample 15 reads the record at 10. Kind 0 shows the bare value, 4000 puts its name in front,
    // 5300 shows the record's text, and kind 2 leaves the cell blank.
    fakeBus->recs = {{0, 0xA, 0, ""}, {10, 0x41, 4000, ""}, {20, 0, 5300, "stop bit"},
                     {30, 0x41, 4001, ""}, {40, 7, 2, ""}};
    view->SetFirstRow(0);
    const int k = ColumnOf("Bus");
    ASSERT_GE(k, 0);
    EXPECT_EQ(view->CellText(k, 5), "0XA") << "four members: one hexadecimal digit";
    EXPECT_EQ(view->CellText(k, 15), "Data : 0X41");
    EXPECT_EQ(view->CellText(k, 25), "stop bit");
    EXPECT_EQ(view->CellText(k, 35), "Addr : 65") << "the kind's own base";
    EXPECT_EQ(view->CellText(k, 45), "");
    // A format command changes the plain bus cells.
    frame->SetListFormat(3);
    // Format 3 is binary, padded to the width: four members give "1010" for 0xA, and the 8-bit
    // kind gives "01000001" for 0x41. Format 2, below, is decimal.
    EXPECT_EQ(doc->GetListFormat(), 3);
    EXPECT_EQ(view->CellText(k, 5), "1010");
    EXPECT_EQ(view->CellText(k, 15), "Data : 01000001");
    frame->SetListFormat(2);
    EXPECT_EQ(view->CellText(k, 5), "10");
    doc->SetHasUnknowSamples(true);
    doc->SetUnknowSize(8);
    EXPECT_EQ(view->CellText(k, 5), "U");
    // Expanded, the members show their levels beside the value.
    doc->SetHasUnknowSamples(false);
    doc->GetViewItem(view->GetColumnRowIndex(k))->SetExpanded(1);
    // Sample 5 is 101 in binary and the channels are inverted, so the members read 0, 1, 0, 1.
    // With the first member as the lowest bit that is 1010, the record's 0xA.
    EXPECT_EQ(view->MemberCellTexts(k, 5), (std::vector<std::string>{"0", "1", "0", "1"}));
}

TEST_F(ListWindow, CompressionModesListFromZeroAndAllDataReturnsToT)
{
    Open(1000, 2);
    // In this mode a row number counts changed dots and no longer samples, so the old scroll
    // position has no meaning and the list starts again from 0.
    frame->SetListMode(2);
    EXPECT_EQ(doc->GetListDataMode(), 2);
    EXPECT_EQ(view->GetFirstSample(), 0);
    const int dots = doc->GetChangedDotCount();
    ASSERT_GT(dots, 2);
    EXPECT_EQ(view->CellText(0, 1), "0") << "row 1 is the second changed dot";
    view->SetFirstRow(dots - 10);
    EXPECT_EQ(view->CellText(0, dots - 2).empty(), false);
    // The last changed dot marks the end of the record. Rows with cells therefore run from 0 to
    // dots - 2.
    EXPECT_EQ(view->CellText(0, dots - 1), "") << "the record's end has no row";
    frame->SetListMode(0);
    const int c = (view->Geometry().clientHeight - 50) / 12;
    EXPECT_EQ(view->GetFirstSample(), 500 - c / 2);
}

TEST_F(ListWindow, AnalysisRangeLimitsTheCells)
{
    Open(1000, 1);
    // Bars 3 and 4 bound the range, start included and end excluded: with 100 and 200, rows 100 to
    // 199 have text, while 99 and 200 are blank.
    doc->GetBars().SetBarPosition(3, 100);
    doc->GetBars().SetBarPosition(4, 200);
    doc->m_bAnalyticRange = true;
    view->SetFirstRow(90);
    EXPECT_EQ(view->CellText(0, 99), "");
    EXPECT_NE(view->CellText(0, 100), "");
    view->SetFirstRow(190);
    EXPECT_NE(view->CellText(0, 199), "");
    EXPECT_EQ(view->CellText(0, 200), "");
}

TEST_F(ListWindow, StripesAndBarLinesAsPixels)
{
    Open(1000, 2);
    // Colours are stored with red in the lowest byte, the reverse of the order QColor takes:
    // 0x000040 is QColor(0x40, 0, 0). The same holds for the bar colours below.
    plat::CProfile::Default()->WriteInt("CustomColor", "BKListClr1", 0x000040);    // dark red
    plat::CProfile::Default()->WriteInt("CustomColor", "BKListClr2", 0x400000);    // dark blue
    view->SetFirstRow(100);
    doc->GetBars().SetBarPosition(1, 103);
    doc->GetBars().GetBar(1)->SetColor(0x00FF00);
    view->RedrawBuffer();
    QImage shot = view->viewport()->grab().toImage();
    // No cell text reaches this far, so a pixel here can only be stripe or bar line. The stripes
    // are sampled 6 pixels down, in the middle of a row, clear of the lines at its edges.
    const int x = view->Geometry().clientWidth - 5;  // right of every column
    const int even = view->Geometry().RowTop(100, 100) + 6, odd = view->Geometry().RowTop(101, 100) + 6;
    EXPECT_EQ(shot.pixelColor(x, even), QColor(0x40, 0, 0));
    EXPECT_EQ(shot.pixelColor(x, odd), QColor(0, 0, 0x40));
    // A bar is marked by two lines, at the top of its row and 12 pixels lower, at the top of the
    // next. The middle of the row must keep its stripe.
    const int barTop = view->Geometry().RowTop(103, 100);
    EXPECT_EQ(shot.pixelColor(x, barTop), QColor(0, 255, 0)) << "line above the A bar's row";
    EXPECT_EQ(shot.pixelColor(x, barTop + 12), QColor(0, 255, 0)) << "and below it";
    EXPECT_NE(shot.pixelColor(x, barTop + 6), QColor(0, 255, 0));

    // T at 500 is drawn with 50 % and no delay, and left out for an untriggered record.
    view->CenterOnSample(500);
    // The colour, and later the trigger state, change without a call to RedrawBuffer: a plain grab
    // has to show the new state.
    doc->GetBars().GetBar(0)->SetColor(0x0000FF);
    shot = view->viewport()->grab().toImage();
    const int tTop = view->Geometry().RowTop(500, view->GetFirstSample());
    EXPECT_EQ(shot.pixelColor(x, tTop), QColor(255, 0, 0));
    doc->SetTriggered(false);
    shot = view->viewport()->grab().toImage();
    EXPECT_NE(shot.pixelColor(x, tTop), QColor(255, 0, 0));
}

TEST_F(ListWindow, KeysMoveTheTable)
{
    Open(1000, 2);
    view->setFocus();
    const int n = view->Geometry().VisibleRows();
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(view->GetFirstSample(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    QTest::keyClick(view, Qt::Key_PageDown);
    EXPECT_EQ(view->GetFirstSample(), n);
    view->SetFirstRow(2);
    // A full page up from 2 would pass the start, so the position stops at 0.
    QTest::keyClick(view, Qt::Key_PageUp);
    EXPECT_EQ(view->GetFirstSample(), 0);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->GetFirstSample(), 1000 - n);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(view->GetFirstSample(), 999 - n) << "no stepped bar: the listing moves one sample";
    // Down near the end: past record length - 45 nothing moves.
    view->SetFirstRow(955);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->GetFirstSample(), 955);
    view->SetFirstRow(954);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->GetFirstSample(), 955);
    // An angle of -120 is one wheel notch towards the user, which moves the list 10 rows, from 100
    // to 110.
    QWheelEvent wheel(QPointF(50, 100), view->mapToGlobal(QPointF(50, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    view->SetFirstRow(100);
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_EQ(view->GetFirstSample(), 110);

    // A: the table centres on A; Down with A on the last visible row moves the bar, then scrolls.
    doc->GetBars().SetBarPosition(1, 300);
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(frame->SteppedBar(), 1);
    const int c = (view->Geometry().clientHeight - 50) / 12;
    EXPECT_EQ(view->GetFirstSample(), 300 - c / 2);
    // The bar starts one row above the last visible sample, L. The first Down moves it to L
    // without scrolling. The second leaves it on L and scrolls by one, so that L becomes the last
    // row but one.
    doc->GetBars().SetBarPosition(1, view->GetLastSample() - 1);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(doc->GetBars().GetBarPosition(1), view->GetLastSample());
    const int first = view->GetFirstSample();
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(doc->GetBars().GetBarPosition(1), view->GetLastSample() - 1);
    EXPECT_EQ(view->GetFirstSample(), first + 1);
    QTest::keyClick(view, Qt::Key_T);
    EXPECT_EQ(frame->SteppedBar(), -1);
}

// While a capture runs the table takes no key: no bar moves, nothing scrolls, the hand tool
// stays off; once the run is over the same keys work again.
TEST_F(ListWindow, KeysAreIgnoredWhileACaptureRuns)
{
    Open(1000, 2);
    view->setFocus();
    doc->GetBars().SetBarPosition(1, 300);
    doc->GetBars().SetBarPosition(2, 400);
    // Bars at 300 and 400 and a first sample of 100 lie away from the ends and from each other, so
    // a key that did get through would show up in the checks after it.
    view->SetFirstRow(100);
    doc->m_bRunning = true;
    for (int key : {Qt::Key_A, Qt::Key_Down, Qt::Key_B, Qt::Key_Up, Qt::Key_T, Qt::Key_3, Qt::Key_H, Qt::Key_Left,
                    Qt::Key_Right, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End}) {
        SCOPED_TRACE(key);
        QTest::keyClick(view, static_cast<Qt::Key>(key));
        EXPECT_EQ(doc->GetBars().GetBarPosition(1), 300);
        EXPECT_EQ(doc->GetBars().GetBarPosition(2), 400);
        EXPECT_EQ(frame->SteppedBar(), -1);
        EXPECT_EQ(view->GetFirstSample(), 100);
        EXPECT_FALSE(view->IsHandMode());
    }
    // The counterpart of the loop: it shows that the keys do reach the view, so the running flag
    // is what stopped them.
    doc->m_bRunning = false;
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(frame->SteppedBar(), 1);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(doc->GetBars().GetBarPosition(1), 301);
}

// Leaving the hand tool (H again, or Esc) shows the wait cursor over the rows; the next mouse
// move over them brings the arrow back.
TEST_F(ListWindow, LeavingTheHandToolShowsTheWaitCursorUntilTheMouseMoves)
{
    Open(1000, 2);
    view->setFocus();
    QWidget* vp = view->viewport();
    const QPoint row(40, view->Geometry().RowTop(view->GetFirstSample() + 5, view->GetFirstSample()) + 4);
    // H is a key sent to the view, while Esc arrives as a frame command; both must leave the same
    // state behind.
    const struct {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"H", [&] { QTest::keyClick(view, Qt::Key_H); }},
        {"Esc", [&] { frame->ExecuteCommand(ID_KEY_ESC); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        QTest::keyClick(view, Qt::Key_H);
        ASSERT_TRUE(view->IsHandMode());
        EXPECT_EQ(vp->cursor().shape(), Qt::OpenHandCursor);
        way.leave();
        EXPECT_FALSE(view->IsHandMode());
        EXPECT_EQ(vp->cursor().shape(), Qt::WaitCursor);
        // The second move ends 3 pixels further on, so the pointer changes position even if it
        // already stood on the first point.
        QTest::mouseMove(vp, row);
        QTest::mouseMove(vp, row + QPoint(3, 0));
        EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(ListWindow, AddBarNamesIdsAndColoursAndRefusesRowsOutsideTheRecord)
{
    Open(1000, 2);
    std::vector<std::string> boxes;
    // Records the text and answers OK at once, so no real box waits for a user.
    plat::SetMessageBoxHandler([&](const plat::MessageBoxRequest& r) { boxes.push_back(r.text); return plat::IDOK; });
    view->SetFirstRow(100);
    RightClickRow(104);
    ASSERT_TRUE(frame->OnAddBar());
    const CBarList& bars = doc->GetBars();
    // Five bars exist beforehand, at indexes 0 to 4, so the first added one gets index 5. Its id
    // is 61654 plus the letter's place from A = 0: C gives 61656 and Z gives 61679. AA continues
    // at 61681, leaving 61680 out.
    ASSERT_EQ(bars.GetBarCount(), 6);
    EXPECT_EQ(bars.GetBarName(5), "C");
    EXPECT_EQ(bars.GetBar(5)->m_nCommandId, 61656u);
    EXPECT_EQ(bars.GetBarColor(5), 0xFF8000u) << "preset colour 0";
    EXPECT_EQ(bars.GetBarPosition(5), 104);
    RightClickRow(105);
    ASSERT_TRUE(frame->OnAddBar());
    EXPECT_EQ(bars.GetBarName(6), "D");
    EXPECT_EQ(bars.GetBar(6)->m_nCommandId, 61657u);
    EXPECT_EQ(bars.GetBarColor(6), 0x00FFFFu);
    // Up to "Z", then two letters whose accelerator ids come from 61681 on.
    while (bars.GetBarName(bars.GetBarCount() - 1) != "Z")
        ASSERT_TRUE(frame->OnAddBar());
    EXPECT_EQ(bars.GetBar(bars.GetBarCount() - 1)->m_nCommandId, 61654u + 25);
    ASSERT_TRUE(frame->OnAddBar());
    EXPECT_EQ(bars.GetBarName(bars.GetBarCount() - 1), "AA");
    EXPECT_EQ(bars.GetBar(bars.GetBarCount() - 1)->m_nCommandId, 61681u);
    ASSERT_TRUE(frame->OnAddBar());
    EXPECT_EQ(bars.GetBarName(bars.GetBarCount() - 1), "AB");
    EXPECT_EQ(bars.GetBar(bars.GetBarCount() - 1)->m_nCommandId, 61682u);
    // The accelerator of AA goes to AA.
    view->SetFirstRow(0);
    ASSERT_TRUE(frame->ExecuteCommand(61681));
    const int c = (view->Geometry().clientHeight - 50) / 12;
    EXPECT_EQ(view->GetFirstSample(), 105 - c / 2) << "AA was added at the last clicked row";
    // Past 61727 a bar gets no accelerator.
    while (bars.GetBar(bars.GetBarCount() - 1)->m_nCommandId != 61727u)
        ASSERT_TRUE(frame->OnAddBar());
    ASSERT_TRUE(frame->OnAddBar());
    EXPECT_EQ(bars.GetBar(bars.GetBarCount() - 1)->m_nCommandId, 0u);
    // The whole run of additions brings up the message exactly once, for the bar that got id 0;
    // the bar itself is still added.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Because the bar too much,so do't service shortcut!"}));

    // A click below the record's last row adds nothing.
    const int count = bars.GetBarCount();
    // With the last page in view, row 1000 would begin just under sample 999, the record's last.
    // The second click, at -20, lies above the viewport.
    view->SetFirstRow(1000 - view->Geometry().VisibleRows());
    RightClickRow(1000);
    EXPECT_FALSE(frame->OnAddBar());
    EXPECT_EQ(bars.GetBarCount(), count);
    frame->SetClickPoint(view->viewport()->mapToGlobal(QPoint(40, -20)));
    EXPECT_FALSE(frame->OnAddBar());
    EXPECT_EQ(bars.GetBarCount(), count);
}

TEST_F(ListWindow, DigitKeysCycleThroughTheBarsOfThatKey)
{
    Open(1000, 2);
    const double positions[] = {100, 400, 700, 900};
    const int keys[] = {3, 3, 5, 3};
    for (int i = 0; i < 4; ++i) {
        // The bar is set up completely before AppendBar, which takes over its ownership.
        auto bar = CBarList::NewBar();
        bar->SetName(BarNameFromIndex(2 + i));
        bar->SetKey(keys[i]);
        bar->SetPosition(positions[i]);
        doc->GetBars().AppendBar(std::move(bar));
    }
    const int c = (view->Geometry().clientHeight - 50) / 12;
    // The bars with key 3 stand at 100, 400 and 900; the one at 700 has key 5 and is passed over.
    // After 900 the cycle returns to 100.
    const int expected[] = {100, 400, 900, 100, 400};
    for (int e : expected) {
        QTest::keyClick(view, Qt::Key_3);
        EXPECT_EQ(view->GetFirstSample(), std::max(0, e - c / 2)) << e;
    }
    // A digit without a bar changes nothing, so the list is still centred on 400 from the last
    // press.
    QTest::keyClick(view, Qt::Key_7);  // no bar of that key
    EXPECT_EQ(view->GetFirstSample(), std::max(0, 400 - c / 2));
}

TEST_F(ListWindow, HiddenRowKeepsAZeroWidthColumn)
{
    Open(1000, 3);
    doc->GetViewItem(1)->SetShown(0);
    // The row was changed directly in the document, so the view has to be told before its columns
    // follow.
    view->OnUpdate(nullptr, HintRowsChanged, nullptr);
    view->SetFirstRow(0);
    view->RedrawBuffer();
    // The hidden row keeps its entry, so column and row indexes stay in step: column 2 is still
    // row 2, and shows "1" because bit 2 of sample 0 is clear.
    ASSERT_EQ(view->Columns().size(), 3u);
    EXPECT_EQ(view->Columns()[1].width, 0);
    EXPECT_EQ(view->ColumnLeft(2), view->ColumnLeft(1)) << "the column after a hidden one starts where it would";
    EXPECT_EQ(view->GetColumnRowIndex(2), 2);
    EXPECT_EQ(view->CellText(1, 0), "");
    EXPECT_EQ(view->CellText(2, 0), "1");
}

TEST_F(ListWindow, GoToAndPlaceMoreUseTheSelectBarDialog)
{
    Open(1000, 2);
    std::vector<bool> asked;
    int answer = 2;
    // Takes the place of the dialog and notes whether it was asked to place (true) or to go to
    // (false) a bar. It reads answer by reference, so assigning to it later changes the next
    // reply.
    frame->SetSelectBarRunner([&](CVelmoraDoc*, bool place) { asked.push_back(place); return answer; });
    doc->GetBars().SetBarPosition(2, 800);
    ASSERT_TRUE(frame->ExecuteCommand(ID_LIST_GOTO_MORE));
    const int c = (view->Geometry().clientHeight - 50) / 12;
    EXPECT_EQ(view->GetFirstSample(), 800 - c / 2);
    view->SetFirstRow(10);
    RightClickRow(20);
    ASSERT_TRUE(frame->ExecuteCommand(ID_POP_PLACE_MORE));
    EXPECT_EQ(doc->GetBars().GetBarPosition(2), 20);
    answer = 3;  // Ds is not placed this way
    // The command still counts as handled and the dialog is still asked, as the third entry in
    // asked shows; the bar alone is not moved to the clicked row.
    ASSERT_TRUE(frame->ExecuteCommand(ID_POP_PLACE_MORE));
    EXPECT_NE(doc->GetBars().GetBarPosition(3), 20);
    EXPECT_EQ(asked, (std::vector<bool>{false, true, true}));
}

TEST_F(ListWindow, BusTriggerSetupIsNeverOfferedHere)
{
    Open(1000, 2);
    const plat::CCmdUI ui = frame->UpdateCommand(ID_LIST_BUS_TRIGGER);
    // Both checks are needed: the first shows that the frame answered for this command at all, the
    // second that its answer was to disable it.
    EXPECT_TRUE(ui.WasEnableSet());
    EXPECT_FALSE(ui.IsEnabled());
    EXPECT_FALSE(frame->ExecuteCommand(ID_LIST_BUS_TRIGGER));
}

TEST_F(ListWindow, RedrawAfterDataFromAnotherThreadDrawsThenSignals)
{
    Open(1000, 2);
    doc->GetRunBlock().m_pEvents = std::make_shared<CDisplayEvents>(false);
    view->SetFirstRow(0);
    doc->GetTransitionList(0)->assign({0, 1});  // sample 1 on is low
    std::atomic<bool> done{false};
    std::thread t([&] {
        view->RedrawAfterData();
        done = true;
    });
    // This is the window's thread, and it must go on handling events while the worker waits for
    // its redraw. The join therefore comes after done is set, because a join handles no events.
    ASSERT_TRUE(plat::WaitPumping([&] { return done.load(); }, 5000));
    t.join();
    EXPECT_TRUE(doc->GetRunBlock().m_pEvents->IsSet(CDisplayEvents::kListDisplay));
}

TEST_F(ListWindow, AutoScrollStepsOnTheWindowThreadAndStopsWithTheView)
{
    // Thirty channels and one very long name make the table wider than the window; without that
    // there would be nothing to scroll. SetAutoSize comes before SetHorzRange so that the range is
    // taken from the widened columns.
    Open(1000, 30);
    doc->GetViewItem(0)->SetName("a very long channel name that widens the table");
    view->SetAutoSize();
    view->RedrawBuffer();
    view->SetHorzRange();
    // Direction 2 raises the horizontal offset, 1 lowers it and 0 stops the stepping.
    view->SetAutoScroll(2);
    ASSERT_TRUE(plat::WaitPumping([&] { return view->GetHorzOffset() >= 20; }, 2000));
    view->SetAutoScroll(0);
    const int offset = view->GetHorzOffset();
    // A condition that is never met makes this handle events for the full 150 ms, long enough for
    // a step still under way to change the offset.
    plat::WaitPumping([] { return false; }, 150);
    EXPECT_EQ(view->GetHorzOffset(), offset);
    view->SetAutoScroll(1);
    ASSERT_TRUE(plat::WaitPumping([&] { return view->GetHorzOffset() < offset; }, 2000));
    // Closing the window while it scrolls ends the stepping with the view.
    frame->close();
    QApplication::processEvents();
    frame = nullptr;
    // Events go on being handled after the close, so a step that outlived the view would run here,
    // inside the test.
    plat::WaitPumping([] { return false; }, 120);
}
