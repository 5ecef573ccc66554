// The print dialog's range part: its opening state from the settings a
// document remembers, what OK and Cancel keep, and the current-page label by
// the system's language.
#include "print_dialog_cus.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// What a document remembers of a print dialog it opened, the printer part left empty.
CPrintSettings Saved(int range, int fromPage, int toPage, int copies)
{
    CPrintSettings s;
    s.used = true;
    s.range = range;
    s.fromPage = fromPage;
    s.toPage = toPage;
    s.copies = copies;
    return s;
}

}  // namespace

TEST(PrintRangeState, OpeningAndStoredSettings)
{
    struct Case {
        const char* name;
        CPrintSettings saved;
        int maxPage;
        PrintRangeState expect;
    } cases[] = {
        {"one page", {}, 1, {false, false, true, kPrintCurrentPage, 1, 1, 1}},
        {"fresh", {}, 21, {true, true, true, kPrintAllPages, 1, 21, 1}},
        {"saved range", Saved(kPrintPageRange, 3, 5, 2), 21, {true, true, true, kPrintPageRange, 3, 5, 2}},
        // A saved from page at the minimum or a to page at the maximum leaves the dialog's own.
        {"edges", Saved(kPrintCurrentPage, 1, 21, 0), 21, {true, true, true, kPrintCurrentPage, 1, 21, 1}},
        {"odd choice", Saved(7, 0, 0, 0), 21, {true, true, true, kPrintAllPages, 1, 21, 1}},
    };
    for (Case& c : cases) {
        const PrintRangeState s = OpenPrintRange(c.saved, 1, c.maxPage, 1, c.maxPage, 1);
        EXPECT_TRUE(c.saved.used) << c.name;
        EXPECT_EQ(s.allEnabled, c.expect.allEnabled) << c.name;
        EXPECT_EQ(s.pagesEnabled, c.expect.pagesEnabled) << c.name;
        EXPECT_EQ(s.currentEnabled, c.expect.currentEnabled) << c.name;
        EXPECT_EQ(s.checked, c.expect.checked) << c.name;
        EXPECT_EQ(s.fromPage, c.expect.fromPage) << c.name;
        EXPECT_EQ(s.toPage, c.expect.toPage) << c.name;
        EXPECT_EQ(s.copies, c.expect.copies) << c.name;
    }
    // Stored: typed pages for a range, else minimum and maximum.
    CPrintSettings saved;
    StorePrintRange(saved, kPrintPageRange, 4, 9, 2, 1, 21, true);
    EXPECT_EQ(saved.range, kPrintPageRange);
    EXPECT_EQ(saved.fromPage, 4);
    EXPECT_EQ(saved.toPage, 9);
    EXPECT_EQ(saved.copies, 2);
    StorePrintRange(saved, kPrintAllPages, 4, 9, 1, 1, 21, true);
    EXPECT_EQ(saved.range, kPrintAllPages);
    EXPECT_EQ(saved.fromPage, 1);
    EXPECT_EQ(saved.toPage, 21);
}

// Cancel keeps the choice and pages for the next dialog, and leaves the range the document prints
// and previews as the last OK left it.
TEST(PrintRangeState, CancelKeepsTheChoiceForTheNextDialogOnly)
{
    for (int cancelled : {kPrintCurrentPage, kPrintPageRange, kPrintAllPages}) {
        SCOPED_TRACE(cancelled);
        CPrintSettings saved = Saved(kPrintAllPages, 0, 0, 0);
        StorePrintRange(saved, kPrintPageRange, 2, 4, 1, 1, 21, true);
        StorePrintRange(saved, cancelled, 3, 5, 1, 1, 21, false);
        EXPECT_EQ(saved.range, kPrintPageRange);
        const PrintRangeState next = OpenPrintRange(saved, 1, 21, 1, 21, 1);
        EXPECT_EQ(next.checked, cancelled);
        EXPECT_EQ(next.fromPage, cancelled == kPrintPageRange ? 3 : 1);
        EXPECT_EQ(next.toPage, cancelled == kPrintPageRange ? 5 : 21);
    }
}

TEST(PrintRangeState, CurrentPageLabelByTheSystemLanguage)
{
    EXPECT_EQ(CurrentPageLabel(QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China)), "目前页面");
    EXPECT_EQ(CurrentPageLabel(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan)),
              "目前頁面");
    EXPECT_EQ(CurrentPageLabel(QLocale(QLocale::English, QLocale::UnitedStates)), "Current Page");
    EXPECT_EQ(CurrentPageLabel(QLocale(QLocale::German, QLocale::Germany)), "Current Page");
}
