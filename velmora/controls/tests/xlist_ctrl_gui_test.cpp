// The extended list: its cell kinds, the colour cell's calls to its page, the
// header check box, the combo cell's pop-up list and the empty-list text.
#include "xlist_ctrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// A page that records the calls the list makes.
struct RecordingPage : IColorPageOps {
    // The test sets this and checkedRows by hand. They are independent, so a case can say that
    // some row is ticked while the clicked one is not.
    bool any = false;
    std::vector<int> checkedRows;
    // One text per call in order of arrival, so comparing the whole vector checks the order as
    // well as the arguments.
    std::vector<std::string> calls;
    bool IsAnyRowChecked() const override { return any; }
    bool IsRowChecked(int row) const override
    {
        return std::find(checkedRows.begin(), checkedRows.end(), row) != checkedRows.end();
    }
    void ShowPickedColor(int row, uint32_t c) override { calls.push_back(Call("show", row, c)); }
    void ApplyPickedColor() override { calls.push_back("apply"); }
    void SetRowColor(int row, uint32_t c) override { calls.push_back(Call("set", row, c)); }
    // Row 0 with colour 0x123456 and the name "show" gives "show 0 123456".
    static std::string Call(const char* name, int row, uint32_t c)
    {
        std::ostringstream s;
        // std::hex comes after the row, which therefore stays decimal; the colour has no prefix or
        // leading zeros.
        s << name << ' ' << row << ' ' << std::hex << c;
        return s.str();
    }
};

// A colour-page list: name, "Relating" check box, colour cell, and a combo column.
struct ListFixture : ::testing::Test {
    CXListCtrl list;
    // The combo cells of all three rows are built from this one array.
    std::vector<QString> widths = {"1 pixel", "2 pixel", "3 pixel"};
    void SetUp() override
    {
        list.resize(400, 200);
        list.InsertColumn(0, "Name", Qt::AlignLeft, 100);
        list.InsertColumn(1, "Relating", Qt::AlignHCenter, 80);
        list.InsertColumn(2, "Color", Qt::AlignHCenter, 100);
        list.InsertColumn(3, "Linewidth", Qt::AlignHCenter, 85);
        // Each row starts with an unticked box, and its row number is also its combo choice, so
        // row 2 shows "3 pixel".
        for (int row = 0; row < 3; ++row) {
            list.InsertItem(row, QString("row %1").arg(row));
            list.SetCheckbox(row, 1, 0);
            list.SetColorCell(row, 2, true);
            list.SetComboBox(row, 3, true, &widths, 3, row);
        }
        list.show();
        // Clicks need a window that is laid out and shown. A fatal failure in SetUp makes gtest
        // skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    // A negative fromRight clicks the middle of the cell; otherwise the click lands that many
    // pixels left of the cell's right edge, at mid height. The combo tests use 3 to hit the button
    // square and 40 to miss it.
    void Click(int row, int column, int fromRight = -1)
    {
        const QRect r = list.GetSubItemRect(row, column);
        const QPoint p = fromRight < 0 ? r.center() : QPoint(r.right() - fromRight, r.center().y());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }
};

}  // namespace

// A click on a colour cell runs the dialog, and an accepted colour goes to the page chosen by
// SetPageKind. A ticked row gets show, apply and set in that order; an unticked one gets only set.
TEST_F(ListFixture, APickedColourReachesThePageInOrderAndOnlyAsRowColourOnAnUncheckedRow)
{
    RecordingPage first, second;
    list.SetPageOps(1, &first);
    list.SetPageOps(2, &second);
    uint32_t next = 0x123456;
    bool accept = true;
    // The replacement dialog returns the one it displaces, kept for the end of the test. It writes
    // the colour even when it then refuses, so the cancelled case checks that the list goes by the
    // return value.
    XListColorDialog old = SetXListColorDialog([&](QWidget*, uint32_t& c) {
        EXPECT_EQ(c, 0u);  // the dialog starts black
        c = next;
        return accept;
    });
    struct Case {
        int kind;
        bool any;
        std::vector<int> checked;
        int row;
        bool accept;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {1, true, {0}, 0, true, {"show 0 123456", "apply", "set 0 123456"}},
        {1, true, {0}, 1, true, {"set 1 123456"}},      // another row is ticked, this one not
        {1, false, {}, 2, true, {"set 2 123456"}},
        {2, true, {1}, 1, true, {"show 1 123456", "apply", "set 1 123456"}},  // kind 2: the second page
        {1, true, {0}, 0, false, {}},                   // cancelled: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Only the page of the current kind is prepared; the other must stay silent, which shows
        // that the list does not mix up the two.
        RecordingPage& page = c.kind == 1 ? first : second;
        first.calls.clear();
        second.calls.clear();
        page.any = c.any;
        page.checkedRows = c.checked;
        accept = c.accept;
        list.SetPageKind(c.kind);
        // Read before the click, because a cancelled pick must leave the cell with this colour.
        const uint32_t before = list.GetItemBkColor(c.row, 2);
        Click(c.row, 2);
        EXPECT_EQ(page.calls, c.calls);
        EXPECT_TRUE((c.kind == 1 ? second : first).calls.empty());
        EXPECT_EQ(list.GetItemBkColor(c.row, 2), c.accept ? next : before);
    }
    // The replacement refers to local variables of this test, so it must not stay installed. For
    // the same reason the checks above are EXPECTs: an ASSERT would return before this line.
    SetXListColorDialog(old);
}

TEST_F(ListFixture, HeaderCheckBoxFollowsItsColumnAndAHeaderClickSetsEveryBox)
{
    // Header states are 0 for no box, 1 for unchecked and 2 for checked, while cells use -1, 0 and
    // 1.
    list.SetHeaderCheckedState(1, 1);
    list.SetCheckbox(2, 1, -1);  // a row without a box
    int clicked = 0;
    list.onCheckboxClicked = [&](int, int column) { clicked += column == 1; };
    Click(0, 1);
    EXPECT_EQ(list.GetCheckbox(0, 1), 1);
    EXPECT_EQ(list.GetHeaderCheckedState(1), 1);  // row 2 has no box and counts as unchecked
    // Rows 0 and 1 are now both ticked, yet the header stays at 1 because of row 2.
    Click(1, 1);
    EXPECT_EQ(list.GetHeaderCheckedState(1), 1);
    EXPECT_EQ(clicked, 2);
    // Setting a box from code refreshes the header too, with no click needed.
    list.SetCheckbox(2, 1, 1);
    EXPECT_EQ(list.GetHeaderCheckedState(1), 2);  // every row checked
    Click(0, 1);
    EXPECT_EQ(list.GetCheckbox(0, 1), 0);
    EXPECT_EQ(list.GetHeaderCheckedState(1), 1);

    // header click: unchecked header checks every box; cells without one stay without
    list.SetCheckbox(2, 1, -1);
    // Row 0 is clear and row 1 ticked at this point, so the header click has to change one box and
    // leave the other ticked.
    list.SetHeaderCheckedState(1, 1);
    const QHeaderView* h = list.horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(h->sectionViewportPosition(1) + 10, h->height() / 2));
    // The header takes the clicked state itself: it shows 2 although row 2 has no box, which would
    // hold it at 1 after a click on a cell.
    EXPECT_EQ(list.GetHeaderCheckedState(1), 2);
    EXPECT_EQ(list.GetCheckbox(0, 1), 1);
    EXPECT_EQ(list.GetCheckbox(1, 1), 1);
    EXPECT_EQ(list.GetCheckbox(2, 1), -1);
    // The same toggle called directly: the header goes from 2 back to 1 and the ticked boxes are
    // cleared.
    list.OnColumnClick(1);
    EXPECT_EQ(list.GetHeaderCheckedState(1), 1);
    EXPECT_EQ(list.GetCheckbox(0, 1), 0);
    list.OnColumnClick(0);  // a column without a header box: nothing
    EXPECT_EQ(list.GetHeaderCheckedState(0), 0);
}

TEST_F(ListFixture, ComboCellsShowTheirChoiceAndEscapeRestoresTheTextTheListOpenedWith)
{
    EXPECT_EQ(list.GetComboText(0, 3), "1 pixel");
    EXPECT_EQ(list.GetComboText(2, 3), "3 pixel");
    std::vector<QString> two = {"a", "b"};
    EXPECT_TRUE(list.SetComboBox(1, 3, true, &two, 2, 7));  // outside the array: the first
    EXPECT_EQ(list.GetComboText(1, 3), "a");
    // A missing choice array is refused, and so is row 5 of a three-row list.
    EXPECT_FALSE(list.SetComboBox(1, 3, true, nullptr, 2, 0));
    EXPECT_FALSE(list.SetComboBox(5, 3, true, &two, 2, 0));
    // Puts row 1 back on "2 pixel", the middle choice, so that the keys below can move both down
    // and up.
    list.SetComboBox(1, 3, true, &widths, 3, 1);

    int selections = 0;
    // Counts only calls for the cell under test, row 1 and column 3.
    list.onComboSelection = [&](int row, int column) { selections += row == 1 && column == 3; };
    // left of the button square: no list
    Click(1, 3, 40);
    EXPECT_EQ(list.ComboList(), nullptr);
    // the button square opens the list on the cell's text
    Click(1, 3, 3);
    // A fatal check, because the lines below use the pointer. It has to be fetched again after
    // each opening, since ComboList is null once the list closes.
    ASSERT_NE(list.ComboList(), nullptr);
    EXPECT_EQ(list.ComboList()->currentRow(), 1);
    QTest::keyClick(list.ComboList(), Qt::Key_Down);
    EXPECT_EQ(list.GetComboText(1, 3), "3 pixel");  // the cell follows while the list is open
    QTest::keyClick(list.ComboList(), Qt::Key_Escape);
    EXPECT_EQ(list.ComboList(), nullptr);
    EXPECT_EQ(list.GetComboText(1, 3), "2 pixel");
    // Neither moving through the list nor leaving it with Escape counts as a selection.
    EXPECT_EQ(selections, 0);

    Click(1, 3, 3);
    ASSERT_NE(list.ComboList(), nullptr);
    QTest::keyClick(list.ComboList(), Qt::Key_Up);
    // Return keeps the choice: Up went from entry 1 to entry 0, and the callback now fires once.
    QTest::keyClick(list.ComboList(), Qt::Key_Return);
    EXPECT_EQ(list.ComboList(), nullptr);
    EXPECT_EQ(list.GetComboText(1, 3), "1 pixel");
    EXPECT_EQ(selections, 1);
}

TEST_F(ListFixture, CellRectanglesAndOutOfRangeCells)
{
    const QRect first = list.GetSubItemRect(0, 0);
    EXPECT_EQ(first.left(), 0);
    // QRect::right() is left + width - 1, so the next column starts one pixel further on.
    EXPECT_EQ(first.right() + 1, list.GetSubItemRect(0, 1).left());
    // Row 3 and column 4 are each one past the end.
    EXPECT_TRUE(list.GetSubItemRect(3, 0).isEmpty());
    EXPECT_TRUE(list.GetSubItemRect(0, 4).isEmpty());
    // Reads outside the list give a neutral answer (-1, 0 or empty text), and writes report
    // failure.
    EXPECT_EQ(list.GetCheckbox(-1, 1), -1);
    EXPECT_EQ(list.GetItemBkColor(0, 9), 0u);
    EXPECT_EQ(list.GetComboText(9, 3), "");
    EXPECT_FALSE(list.SetCheckbox(0, 9, 1));
    EXPECT_FALSE(list.SetItemText(7, 0, "x"));
    EXPECT_EQ(list.InsertItem(-1, "x"), -1);
    const QString text("t");
    // Passing -1 as the background sets no colour of its own, so the cell reads back as the
    // palette's base colour.
    EXPECT_TRUE(list.SetItemText(0, 0, &text, 0x0000FF, -1));
    EXPECT_EQ(list.GetItemTextColor(0, 0), 0x0000FFu);
    EXPECT_EQ(list.GetItemBkColor(0, 0), ColorToRef(list.palette().color(QPalette::Base)));
}

TEST(XListCtrl, AColourCellShowsItsColourAndAnEmptyListShowsItsText)
{
    CXListCtrl list;
    list.resize(300, 160);
    list.InsertColumn(0, "Name", Qt::AlignLeft, 100);
    list.InsertColumn(1, "Color", Qt::AlignHCenter, 120);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // no rows: the text sits in a band from 10 pixels below the header
    QImage empty = list.viewport()->grab().toImage();
    const QColor base = list.palette().color(QPalette::Base);
    // The picture is of the viewport alone, so y = 0 lies just below the header. Pixels that
    // differ from the background count as above for the first 10 rows and as inked below them.
    int inked = 0, above = 0;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            if (empty.pixelColor(x, y) != base)
                (y < 10 ? above : inked) += 1;
    EXPECT_GT(inked, 20);
    EXPECT_EQ(above, 0);

    list.InsertItem(0, "Grid");
    list.SetColorCell(0, 1, true);
    const QString none;
    // Colours keep red in the low byte, so 0x0000FF is pure red and must appear on screen as (255,
    // 0, 0).
    list.SetItemText(0, 1, &none, 0x0000FF, 0x0000FF);
    list.selectRow(0);  // the selection does not hide the colour
    const QImage img = list.viewport()->grab().toImage();
    const QRect cell = list.GetSubItemRect(0, 1);
    EXPECT_EQ(img.pixelColor(cell.left() + 10, cell.center().y()), QColor(255, 0, 0));
}
