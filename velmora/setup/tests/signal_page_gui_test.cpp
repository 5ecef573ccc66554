// The Channels Setup page: lines loaded from the document's rows, the line
// commands, the grid's presses and drags, its pixels, and the rows the
// document rebuilds from the lines on OK.
#include "color_settings.h"
#include "channel_grid.h"
#include "setup_fixture.h"
#include "signal_page.h"
#include "velmora_doc.h"
#include "view_item.h"

#include "platform/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
namespace cg = velmora::channel_grid;

namespace {

// Drives the Channels Setup page the way a user would and checks what reaches the document. The
// usual path is to put rows in the document, give it to the page with SetDocument and Initialise,
// change lines by command, mouse or keyboard, and pass Lines().ToPage() to AcceptChannelSetup,
// which rebuilds the rows. Closing the page and rebuilding the rows are separate calls, so a test
// can use either alone. Message boxes are recorded instead of shown, and the counter for new
// names, which all pages share, is reset before each test.
class SignalPageTest : public setup_test::SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        // Answering with OK at once keeps a box from stopping the test. The handler holds a
        // pointer to this fixture, so TearDown must put the former one back before the fixture
        // goes away.
        m_previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return plat::IDOK;
        });
        // The counter lives on between pages, so without this the names expected below, New0 and
        // on, would depend on which tests ran earlier.
        CSignalLines::ResetNewCounterForTests(0);
        m_doc->SetChannelCount(32);
    }
    void TearDown() override
    {
        plat::SetMessageBoxHandler(m_previousBox);
        SetupFixture::TearDown();
    }
    // Rows: bus "Bus1" with members 3 and 4, then the free row "A0" of channel 0.
    void MakeBus1AndA0()
    {
        m_doc->DeleteAllViewItems();
        auto bus = std::make_unique<CViewItem>("Bus1");
        bus->SetIsBus(1);
        bus->SetChannel(-1);
        bus->SetDataChannel(-1);
        // The id is read now because bus is empty after the move below, and the member rows need
        // it to name their bus.
        const int32_t id = bus->GetId();
        m_doc->AppendViewItem(std::move(bus));
        for (int c : {3, 4}) {
            auto row = std::make_unique<CViewItem>(DefaultChannelName(c).c_str());
            row->SetChannel(c);
            row->SetDataChannel(c);
            row->SetBusId(id);
            // Channel 3 gets a rising edge and channel 4 nothing, which lets later checks see
            // whether conditions are carried over or cleared.
            row->SetTriggerCondition(c == 3 ? 3 : 0);
            m_doc->AppendViewItem(std::move(row));
        }
        auto a0 = std::make_unique<CViewItem>("A0");
        a0->SetChannel(0);
        a0->SetDataChannel(0);
        m_doc->AppendViewItem(std::move(a0));
    }
    // Gives the rows as plain pointers in document order. The document still owns them, so they
    // may be compared after a rebuild, but not followed if the row may have been deleted.
    std::vector<const CViewItem*> Rows() const
    {
        std::vector<const CViewItem*> rows;
        for (int i = 0; i < m_doc->GetViewItemCount(); ++i)
            rows.push_back(m_doc->GetViewItem(i));
        return rows;
    }
    static QPoint Cell(int column, int line) { return {cg::ColumnLeft(column) + 10, cg::kFirstLineY + 16 * line + 8}; }
    // Sends the event straight to the widget, so its effect is complete on return and the real
    // pointer plays no part. As in Qt's own events, a move names no changed button and reports the
    // pressed one only in held.
    static void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Presses at a point, drags through the others and releases.
    static void Drag(QWidget* w, QPoint from, std::initializer_list<QPoint> through)
    {
        Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (QPoint p : through)
            Mouse(w, QEvent::MouseMove, p, Qt::LeftButton);
        // The release comes at the last point dragged to. With no points it comes where the press
        // was, which makes the call a plain click.
        Mouse(w, QEvent::MouseButtonRelease, through.size() ? *(through.end() - 1) : from, Qt::NoButton);
    }
    std::vector<std::string> boxes;
    plat::MessageBoxHandler m_previousBox;
};

}  // namespace

TEST_F(SignalPageTest, LoadedBusAndSignalComeBackAsTheSameRowsInTheSameOrder)
{
    MakeBus1AndA0();
    const std::vector<const CViewItem*> before = Rows();
    CSignalPage page;
    // A null document is refused, and the same page must still accept a real one afterwards.
    ASSERT_FALSE(page.SetDocument(nullptr));
    ASSERT_TRUE(page.SetDocument(m_doc.get()));
    page.Initialise();
    // Three rows become two lines, since the members are folded into their bus.
    ASSERT_EQ(page.GetEntryCount(), 2);
    EXPECT_EQ(page.GetEntry(0)->GetName(), "Bus1");
    EXPECT_TRUE(page.GetEntry(0)->HasChannel(3) && page.GetEntry(0)->HasChannel(4));
    EXPECT_EQ(page.GetEntry(0)->GetChannelCount(), 2);
    EXPECT_TRUE(page.GetEntry(0)->IsBus());
    EXPECT_EQ(page.GetEntry(1)->GetName(), "A0");
    EXPECT_FALSE(page.GetEntry(1)->IsBus());
    EXPECT_EQ(page.GetChannelTrigger(3), 3);
    EXPECT_EQ(page.Lines().selected, 0);
    page.accept();
    ASSERT_TRUE(m_doc->AcceptChannelSetup(page.Lines().ToPage(), page.IsReserveWaveform()));
    // This compares addresses, not contents: an unchanged setup must keep the very same row
    // objects, so that pointers to them held elsewhere stay good.
    EXPECT_EQ(Rows(), before);
}

TEST_F(SignalPageTest, ALoadedBusCutToOneChannelStaysABusAndANewOneChannelLineIsASignal)
{
    MakeBus1AndA0();
    CSignalPage page;
    page.SetDocument(m_doc.get());
    page.Initialise();
    page.Lines().Toggle(0, 4);
    page.OnAdd();  // New0 at the top
    page.Lines().Toggle(0, 9);
    ASSERT_TRUE(m_doc->AcceptChannelSetup(page.Lines().ToPage(), true));
    const std::vector<const CViewItem*> rows = Rows();
    // New0 gives one row, Bus1 a bus row plus one for channel 3, and A0 one more. Being a bus is
    // remembered from loading; with one channel each, the count could not tell New0 and Bus1
    // apart.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_STREQ(rows[0]->GetName(), "New0");
    EXPECT_FALSE(rows[0]->IsBus());
    EXPECT_EQ(rows[0]->GetDataChannel(), 9);
    EXPECT_STREQ(rows[1]->GetName(), "Bus1");
    EXPECT_TRUE(rows[1]->IsBus());
    EXPECT_EQ(rows[2]->GetDataChannel(), 3);
    // The member still belongs to its bus by id, not just by standing below it.
    EXPECT_EQ(rows[2]->GetBusId(), rows[1]->GetId());
    EXPECT_STREQ(rows[3]->GetName(), "A0");
}

TEST_F(SignalPageTest, NewLineNamesCountOnAcrossDialogsAndGoToTheTop)
{
    {
        CSignalPage page;
        page.SetDocument(m_doc.get());
        page.Initialise();
        const int before = page.GetEntryCount();
        // The selection is a line number that adding leaves alone, so after three lines go in at
        // the top it is still 2 but stands on another line.
        page.Lines().selected = 2;
        for (int i = 0; i < 3; ++i)
            page.OnAdd();
        ASSERT_EQ(page.GetEntryCount(), before + 3);
        EXPECT_EQ(page.GetEntry(0)->GetName(), "New2");
        EXPECT_EQ(page.GetEntry(1)->GetName(), "New1");
        EXPECT_EQ(page.GetEntry(2)->GetName(), "New0");
        EXPECT_EQ(page.Lines().selected, 2);
        EXPECT_EQ(page.GetEntry(0)->GetChannelCount(), 0);
    }
    // The first page was dropped without OK, and still the names go on at New3: numbers once given
    // are not handed out again.
    CSignalPage second;
    second.SetDocument(m_doc.get());
    second.Initialise();
    second.OnAdd();
    EXPECT_EQ(second.GetEntry(0)->GetName(), "New3");
}

TEST_F(SignalPageTest, DeleteAllAndRestoreDefaults)
{
    MakeBus1AndA0();
    CSignalPage page;
    page.SetDocument(m_doc.get());
    page.Initialise();
    page.OnDeleteAll();
    EXPECT_EQ(page.GetEntryCount(), 0);
    // -1 stands for no selection, the only valid value when there are no lines.
    EXPECT_EQ(page.Lines().selected, -1);
    page.OnRestoreDefaults();
    ASSERT_EQ(page.GetEntryCount(), 32);
    // Each default line holds exactly the channel of its own number, with that channel's default
    // name and colour.
    for (int c = 0; c < 32; ++c) {
        EXPECT_EQ(page.GetEntry(c)->GetName(), DefaultChannelName(c));
        EXPECT_EQ(page.GetEntry(c)->GetChannelCount(), 1);
        EXPECT_TRUE(page.GetEntry(c)->HasChannel(c));
        EXPECT_EQ(page.GetEntry(c)->GetChannelColor(c), DefaultChannelColor(c));
    }
    EXPECT_EQ(page.GetEntry(31)->GetName(), "D7");
    EXPECT_EQ(page.Lines().selected, 0);
    // more than 8 lines: the vertical bar is shown and scrolls to the last 8
    EXPECT_TRUE(page.VerticalBar()->isVisibleTo(&page));
    page.VerticalBar()->setValue(page.VerticalBar()->maximum());
    // 32 lines with 8 in view leave 32 - 8 = 24 as the last possible first line.
    EXPECT_EQ(page.Lines().firstVisible, 24);
    page.accept();
    ASSERT_TRUE(m_doc->AcceptChannelSetup(page.Lines().ToPage(), true));
    ASSERT_EQ(m_doc->GetViewItemCount(), 32);
    EXPECT_STREQ(m_doc->GetViewItem(31)->GetName(), "D7");
}

TEST_F(SignalPageTest, SixtyFiveMembersAreRefusedAndSixtyFourPass)
{
    CSignalPage page;
    page.SetDocument(m_doc.get());
    page.Initialise();
    page.OnDeleteAll();
    page.OnAdd();
    // Channels 0 to 64 make 65 members, one more than a bus may have.
    for (int c = 0; c < 65; ++c)
        page.GetEntry(0)->SetChannel(c, 1);
    // The page must be shown first, as staying visible after accept is the proof that OK was
    // refused.
    page.show();
    page.accept();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Each Bus allows 64 signal channels at most.");
    EXPECT_TRUE(page.isVisible());
    // Taking out channel 64 leaves exactly 64 members, which is allowed, so no second box may
    // appear.
    page.GetEntry(0)->SetChannel(64, 0);
    page.accept();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(page.result(), QDialog::Accepted);
}

TEST_F(SignalPageTest, UntickedReserveDropsTheCapturedData)
{
    for (bool tick : {true, false}) {
        // Set anew in each round, so that each starts with captured data and a depth that differs
        // from the default.
        m_doc->SetHasData(true);
        m_doc->SetMemoryDepth(12345);
        CSignalPage page;
        page.SetDocument(m_doc.get());
        page.show();
        QCheckBox* box = page.findChild<QCheckBox*>("1131");
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isChecked());
        // Clicks near the left edge, where the tick mark is, because the middle of a wide check
        // box can lie outside the part that reacts.
        if (!tick)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        EXPECT_EQ(page.IsReserveWaveform(), tick);
        // Accepts any dialog run through this hook, so the page's OK cannot wait for a user. The
        // fixture's TearDown removes it again.
        SetModalRunner([](QDialog& d) {
            d.accept();
            return static_cast<int>(QDialog::Accepted);
        });
        page.accept();
        ASSERT_TRUE(m_doc->AcceptChannelSetup(page.Lines().ToPage(), page.IsReserveWaveform()));
        EXPECT_EQ(m_doc->HasWaveData(), tick) << tick;
        if (!tick) {
            // With the data gone the depth no longer describes a capture, so it goes from 12345
            // back to the record depth in the settings.
            EXPECT_EQ(m_doc->GetMemoryDepth(), static_cast<uint32_t>(m_doc->GetParam().GetRecordDepth()));
        }
    }
}

TEST(ChannelRules, ModelAndCompressionLeaveOutChannels)
{
    struct Case {
        int family;
        bool compression;
        int type;
        std::vector<int> available, unavailable;
    };
    // Type 1 compression takes the top eight channels of each 32, which are 24 to 31 and 56 to 63.
    // Type 2 leaves 0 to 15 of those tried here. Families 3 and 8 end at channel 15 even without
    // compression. Without any such limit the range is 0 to 127, so 128 and -1 are refused.
    const Case cases[] = {
        {0, false, 0, {0, 16, 24, 31, 56, 127}, {128, -1}},
        {0, true, 1, {0, 23, 32, 55}, {24, 31, 56, 63}},
        {0, true, 2, {0, 15}, {16, 24}},
        {3, false, 0, {0, 15}, {16, 31}},
        {3, true, 1, {0, 15}, {16, 24}},
        {8, false, 0, {15}, {16}},
    };
    for (const Case& c : cases) {
        CChannelRules rules{c.family, c.compression, c.type};
        for (int ch : c.available)
            EXPECT_TRUE(rules.IsAvailable(ch)) << c.family << c.compression << c.type << " " << ch;
        for (int ch : c.unavailable)
            EXPECT_FALSE(rules.IsAvailable(ch)) << c.family << c.compression << c.type << " " << ch;
    }
}

TEST_F(SignalPageTest, PressesAndDragsPaintOneLine)
{
    struct Case {
        const char* name;
        std::vector<int> start;   // members before
        int pressColumn;          // on line 1
        std::vector<QPoint> drag;
        std::vector<int> after;   // members of line 1 afterwards
    };
    const std::vector<Case> cases = {
        {"press adds, drag left adds", {}, 5, {Cell(6, 1), Cell(7, 1), Cell(8, 1)}, {5, 6, 7, 8}},
        {"press removes, drag removes", {5, 6, 7, 8, 9}, 5, {Cell(6, 1), Cell(7, 1)}, {8, 9}},
        {"drag paints the line it started on", {}, 2, {Cell(3, 0), Cell(4, 3)}, {2, 3, 4}},
        {"a second press toggles back", {4}, 4, {}, {}},
    };
    for (const Case& c : cases) {
        CSignalPage page;
        page.SetDocument(m_doc.get());
        page.Initialise();
        page.OnDeleteAll();
        for (int i = 0; i < 4; ++i)
            page.OnAdd();
        for (int ch : c.start)
            page.GetEntry(1)->SetChannel(ch, 1);
        page.show();
        Mouse(&page, QEvent::MouseButtonPress, Cell(c.pressColumn, 1), Qt::LeftButton);
        for (QPoint p : c.drag)
            Mouse(&page, QEvent::MouseMove, p, Qt::LeftButton);
        Mouse(&page, QEvent::MouseButtonRelease, Cell(c.pressColumn, 1), Qt::NoButton);
        std::vector<int> members;
        for (int ch = 0; ch < kSetupChannels; ++ch)
            if (page.GetEntry(1)->HasChannel(ch))
                members.push_back(ch);
        EXPECT_EQ(members, c.after) << c.name;
        // a double click on another cell toggles it once
        Mouse(&page, QEvent::MouseButtonPress, Cell(10, 1), Qt::LeftButton);
        Mouse(&page, QEvent::MouseButtonRelease, Cell(10, 1), Qt::NoButton);
        // Qt sends this event in place of the second press. Were it handled as another press,
        // channel 10 would be switched off again.
        Mouse(&page, QEvent::MouseButtonDblClick, Cell(10, 1), Qt::LeftButton);
        Mouse(&page, QEvent::MouseButtonRelease, Cell(10, 1), Qt::NoButton);
        EXPECT_TRUE(page.GetEntry(1)->HasChannel(10)) << c.name;
        EXPECT_EQ(page.Lines().selected, 1) << c.name;
        // No line but the pressed one may have gained a channel, even where the pointer passed
        // over it.
        for (int other : {0, 2, 3})
            EXPECT_EQ(page.GetEntry(other)->GetChannelCount(), 0) << c.name;
    }
}

TEST_F(SignalPageTest, CompressionTypeOneLocksChannels24To31)
{
    // The compression is set before the page gets the document, since the page takes its channel
    // rules from there.
    m_doc->GetParam().SetCompression(1);
    m_doc->GetParam().SetCompressionType(1);
    CSignalPage page;
    page.SetDocument(m_doc.get());
    page.Initialise();
    page.Lines().Rules().family = 0;  // a family without the 16-channel limit
    page.OnDeleteAll();
    page.OnAdd();
    page.OnAdd();
    page.show();
    // The press lands on locked channel 24, so the drag never begins, and passing over the free
    // channel 23 adds nothing. The press still selects the line.
    Drag(&page, Cell(24, 1), {Cell(25, 1), Cell(23, 1)});
    EXPECT_FALSE(page.GetEntry(1)->HasChannel(24));
    EXPECT_FALSE(page.GetEntry(1)->HasChannel(23));  // no drag started from a locked cell
    EXPECT_EQ(page.Lines().selected, 1);
    page.GetEntry(0)->SetChannel(25, 1);
    // A locked channel can be put on a line directly, as just done with 25, but the count leaves
    // it out.
    EXPECT_EQ(page.Lines().Count(25), 0);
    Drag(&page, Cell(23, 1), {});
    EXPECT_TRUE(page.GetEntry(1)->HasChannel(23));
    EXPECT_EQ(page.Lines().Count(23), 1);
    // the locked cells are button face, the member cell purple
    const QImage img = page.Render();
    // The mask removes the alpha byte, so that only red, green and blue are compared.
    EXPECT_EQ(img.pixel(Cell(24, 1)) & 0xFFFFFF, QColor(240, 240, 240).rgb() & 0xFFFFFF);
    EXPECT_EQ(QColor(img.pixel(cg::ColumnLeft(23) + 4, cg::kFirstLineY + 16 + 4)), QColor(0xC8, 0x64, 0xC8));
}

TEST_F(SignalPageTest, NameEditorCommitsOnEnterAndOnAPressOnAnotherLine)
{
    CSignalPage page;
    page.SetDocument(m_doc.get());
    page.Initialise();
    page.OnDeleteAll();
    page.OnAdd();
    page.OnAdd();  // New1, New0
    page.show();
    page.activateWindow();
    // Keyboard focus is only given in an active window, and the editor's typing and commit checks
    // below depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    page.Lines().selected = 1;
    // a press on line 0's name opens the editor there, the selection stays
    Drag(&page, QPoint(40, cg::kFirstLineY + 8), {});
    EXPECT_EQ(page.Lines().selected, 1);
    EXPECT_EQ(page.EditedLine(), 0);
    ASSERT_TRUE(page.NameEdit()->isVisible());
    EXPECT_EQ(page.NameEdit()->text().toStdString(), "New1");
    QTest::keyClicks(page.NameEdit(), "x");
    // a press on a cell of line 1 commits line 0's name and opens line 1's editor
    Drag(&page, Cell(3, 1), {});
    EXPECT_EQ(page.GetEntry(0)->GetName(), "New1x");
    EXPECT_EQ(page.Lines().selected, 1);
    EXPECT_EQ(page.EditedLine(), 1);
    page.NameEdit()->selectAll();
    QTest::keyClicks(page.NameEdit(), "CLK");
    QTest::keyClick(page.NameEdit(), Qt::Key_Return);
    EXPECT_EQ(page.GetEntry(1)->GetName(), "CLK");
    EXPECT_FALSE(page.NameEdit()->isVisible());
    EXPECT_TRUE(page.isVisible());  // Enter went to the editor, not to OK
    // the focus going to a button (OK, say) takes the typed name too
    Drag(&page, QPoint(40, cg::kFirstLineY + 8), {});
    ASSERT_TRUE(page.NameEdit()->hasFocus());
    page.NameEdit()->selectAll();
    QTest::keyClicks(page.NameEdit(), "DATA");
    // Moves the focus without clicking, so the name is taken because the editor lost the focus and
    // not because OK ran.
    page.findChild<QPushButton*>("1")->setFocus();
    EXPECT_EQ(page.GetEntry(0)->GetName(), "DATA");
    EXPECT_FALSE(page.NameEdit()->isVisible());
}

// OK taken while the editor still has the focus (and its loss of the focus comes late, or
// never) keeps the typed name.
TEST_F(SignalPageTest, OkWhileANameIsTypedKeepsTheName)
{
    CSignalPage page;
    page.SetDocument(m_doc.get());
    page.Initialise();
    page.OnDeleteAll();
    page.OnAdd();
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    Drag(&page, QPoint(40, cg::kFirstLineY + 8), {});
    ASSERT_EQ(page.EditedLine(), 0);
    ASSERT_TRUE(page.NameEdit()->hasFocus());
    page.NameEdit()->selectAll();
    QTest::keyClicks(page.NameEdit(), "SDA");
    // The window system's focus change has not reached the editor yet.
    struct NoFocusOut : QObject {
        // Returning true swallows the event, so the editor never learns that it lost the focus.
        bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::FocusOut; }
    } late;
    page.NameEdit()->installEventFilter(&late);
    // With the focus event held back, the name can only be stored by accept itself, which has to
    // finish an open edit before it closes the page.
    page.accept();
    page.NameEdit()->removeEventFilter(&late);
    EXPECT_EQ(page.result(), QDialog::Accepted);
    EXPECT_EQ(page.GetEntry(0)->GetName(), "SDA");
}

TEST_F(SignalPageTest, GridPixelsCountRowAndPortHeader)
{
    CSignalPage page;
    page.SetDocument(m_doc.get());
    page.Initialise();
    page.OnDeleteAll();
    for (int i = 0; i < 3; ++i)
        page.OnAdd();
    page.GetEntry(0)->SetChannel(0, 1);
    page.Lines().selected = 1;
    EXPECT_FALSE(page.VerticalBar()->isVisibleTo(&page));
    EXPECT_FALSE(page.HorizontalBar()->isVisibleTo(&page));
    const QImage img = page.Render();
    auto colour = [&img](int x, int y) { return img.pixel(x, y) & 0xFFFFFF; };
    auto ref = [](uint32_t colorref) {
        // Swaps red and blue, since a COLORREF keeps red in its lowest byte and QRgb keeps blue
        // there: 0x0000FF becomes 0xFF0000.
        return static_cast<QRgb>(((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF));
    };
    // the count row starts at y 142 with three lines: header green from there, background above
    EXPECT_EQ(cg::CountRowTop(3), 142);
    EXPECT_EQ(colour(cg::ColumnLeft(10) + 15, 143), ref(cg::kHeaderColor));
    EXPECT_EQ(colour(cg::ColumnLeft(10) + 15, 138), ref(cg::kBackColor));
    EXPECT_EQ(colour(cg::ColumnLeft(0) + 3, 94 + 3), ref(cg::kMemberColor));        // line 0, channel 0
    // Sampled near the cell's corner, outside the coloured middle, where the selected line's own
    // background shows.
    EXPECT_EQ(colour(cg::ColumnLeft(10) + 3, 94 + 16 + 3), ref(cg::kSelectedColor)); // line 1 selected: cell gap
    EXPECT_EQ(colour(30, 94 + 16 + 8), 0xFFFFFFu);                                    // name cell
    // header bands: 0..31 reads Port A .. Port D; a page left on 64 channels Port B .. Port E
    auto labels = [](int first) {
        std::vector<std::string> l;
        for (const cg::PortBand& b : cg::PortBands(first))
            l.push_back(b.label);
        return l;
    };
    EXPECT_EQ(labels(0), (std::vector<std::string>{"Port A", "Port B", "Port C", "Port D"}));
    EXPECT_EQ(labels(8), (std::vector<std::string>{"Port B", "Port C", "Port D", "Port E"}));
    const std::vector<cg::PortBand> one = cg::PortBands(1);
    EXPECT_EQ(one.back().label, "Port E");
    // Columns run from right to left, so a band's left edge belongs to its highest channel.
    // Starting at channel 1, column 31 is channel 32 and column 23 is channel 24. Channel 32 alone
    // is too narrow for its own band and shares one with port D.
    EXPECT_EQ(one.back().left, cg::ColumnLeft(31));            // channels 24..32
    EXPECT_EQ(one.back().right, cg::ColumnLeft(23) + cg::kCellWidth);
    // hit test: name column, channel columns, past the lines
    EXPECT_EQ(cg::HitTest(30, 100, 0, 3).column, 35);
    EXPECT_EQ(cg::HitTest(cg::ColumnLeft(7) + 1, 100, 0, 3).column, 7);
    // y 142 is the first pixel below the third line, so no line is hit. The next check fails on x
    // instead, which lies left of the name column.
    EXPECT_EQ(cg::HitTest(300, 94 + 16 * 3, 0, 3).line, -1);
    EXPECT_EQ(cg::HitTest(10, 100, 0, 3).line, -1);
}

TEST_F(SignalPageTest, SixtyFourChannelsStartAtTheRightAndPageLeft)
{
    // Set before the page gets the document, because the fixture starts with 32 channels, which
    // need no horizontal bar.
    m_doc->SetChannelCount(64);
    CSignalPage page;
    page.SetDocument(m_doc.get());
    page.Initialise();
    QScrollBar* bar = page.HorizontalBar();
    ASSERT_TRUE(bar->isVisibleTo(&page));
    // Channel 0 stands at the right, so the bar starts at its far end. The first channel is the
    // maximum minus the bar's value: one page back gives 8, and one step short of the end gives 1.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(page.Lines().firstChannel, 0);
    bar->setValue(bar->value() - bar->pageStep());
    EXPECT_EQ(page.Lines().firstChannel, 8);
    bar->setValue(bar->maximum() - 1);
    EXPECT_EQ(page.Lines().firstChannel, 1);
}

TEST_F(SignalPageTest, FilterRowFollowsTheChannelIndexLikeTheTriggerRow)
{
    m_doc->SetChannelCount(64);
    m_doc->DeleteAllViewItems();
    auto row = std::make_unique<CViewItem>("B0");
    row->SetChannel(8);
    row->SetDataChannel(8);
    row->SetTriggerCondition(3);
    m_doc->AppendViewItem(std::move(row));
    // The filter condition is kept in the settings by channel, while the trigger condition comes
    // from the row. Both must be shifted by the same first channel when the page scrolls.
    m_doc->GetParam().SetFilterCondition(8, 1);
    CSignalPage page;
    page.SetDocument(m_doc.get());
    page.Initialise();
    auto cell = [&page](int column, int top) {
        // Cuts one header cell out of a fresh picture. The tests compare it with column 5, which
        // carries no condition in either position, so no exact drawing has to be known.
        return page.Render().copy(cg::ColumnLeft(column), top, cg::kCellWidth, 16);
    };
    // channels 0..31: the conditions stand in column 8
    EXPECT_NE(cell(8, 76), cell(5, 76));
    EXPECT_NE(cell(8, 58), cell(5, 58));
    // one page left (channels 8..39): both rows move to column 0
    page.HorizontalBar()->setValue(page.HorizontalBar()->value() - cg::kHorzPage);
    ASSERT_EQ(page.Lines().firstChannel, 8);
    EXPECT_NE(cell(0, 76), cell(5, 76));
    // Column 8 now shows channel 16, which has no condition, so it must look like the empty column
    // 5.
    EXPECT_EQ(cell(8, 76), cell(5, 76));
    EXPECT_NE(cell(0, 58), cell(5, 58));
    EXPECT_EQ(cell(8, 58), cell(5, 58));
}

// OK starts the stacked set-up afresh: the analyzer arms first again, the old SPI record lets
// its rows go, the stacked trigger channel keeps its condition alone, and the next run sends
// the sampling settings again.
TEST_F(SignalPageTest, OkResetsTheStackedSetupAndMarksTheSettingsChanged)
{
    MakeBus1AndA0();
    CStackedUnits& stack = m_doc->GetParam().GetStackedUnits();
    stack.m_bEnabled = 1;
    stack.m_nMode = 2;
    stack.m_nSyncChannel = 0;
    // Channel 0 is to end with condition 2, while channel 3 enters with 3 from MakeBus1AndA0 and
    // must lose it.
    stack.m_nSyncCondition = 2;
    m_doc->SetDsoMaster(1);
    // Cleared here, so that the flag found set below can only come from accepting the setup.
    m_doc->SetSettingsChanged(false);
    CSpiParameter& spi = m_doc->GetParam().GetSpiParameter();
    spi.m_nRunning = 1;
    // A plain pointer into the document's rows. Accepting the setup may delete rows, so the record
    // has to drop it rather than keep an address that may no longer be good.
    spi.m_pSckRow = m_doc->GetViewItem(1);
    CSignalPage page;
    page.SetDocument(m_doc.get());
    page.Initialise();
    ASSERT_TRUE(m_doc->AcceptChannelSetup(page.Lines().ToPage(), true));
    EXPECT_EQ(m_doc->GetDsoMaster(), 0);
    EXPECT_TRUE(m_doc->IsSettingsChanged());
    EXPECT_EQ(spi.m_nRunning, 0);
    EXPECT_EQ(spi.m_pSckRow, nullptr);
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i) {
        const CViewItem* row = m_doc->GetViewItem(i);
        // Bus rows carry no channel of their own, so only signal rows are held to the rule.
        if (!row->IsBus()) {
            EXPECT_EQ(row->GetTriggerCondition(), row->GetChannel() == 0 ? 2 : 0) << row->GetName();
        }
    }
}
