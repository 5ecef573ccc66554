// The host's property sheet: pages made when first shown, the start page,
// Default on the active page only, OK reaching the shown pages, and the
// close box answering Cancel.
#include "platform/message_box.h"
#include "platform/property_sheet.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Counts the calls the sheet makes on a page: made for the first showing, defaults for the Default
// button, oks for OK. The tests compare these counts between pages to see which ones a button
// reached.
class Page : public plat::CPropertyPage {
public:
    explicit Page(const QString& caption) : plat::CPropertyPage(caption) {}
    void OnDefault() override { ++defaults; }
    void OnOK() override { ++oks; }
    int made = 0, defaults = 0, oks = 0;

protected:
    void OnInitDialog() override { ++made; }
};

// A sheet with three pages, opened at the given index. The pages belong to the unique_ptrs.
struct Sheet {
    explicit Sheet(int start) : sheet(QStringLiteral("Sheet"), nullptr, start)
    {
        for (const char* c : {"One", "Two", "Three"}) {
            pages.push_back(std::make_unique<Page>(QString::fromLatin1(c)));
            sheet.AddPage(pages.back().get());
        }
    }
    ~Sheet()
    {
        // Taking each page from its Qt parent leaves the unique_ptr as its only owner when the
        // members are destroyed.
        for (auto& p : pages)
            p->setParent(nullptr);
    }
    plat::CPropertySheet sheet;
    std::vector<std::unique_ptr<Page>> pages;
};

TEST(PropertySheet, PagesAreMadeWhenFirstShown)
{
    Sheet s(1);
    EXPECT_EQ(s.sheet.GetActiveIndex(), 1);
    // The start page is already chosen, but no page is initialised until the sheet is shown.
    for (auto& p : s.pages)
        EXPECT_FALSE(p->IsInitialised());
    s.sheet.show();
    EXPECT_EQ(s.pages[1]->made, 1);
    EXPECT_FALSE(s.pages[0]->IsInitialised());
    s.sheet.SetActivePage(0);
    s.sheet.SetActivePage(1);
    // Going back and forth between pages 0 and 1 must not initialise either a second time.
    s.sheet.SetActivePage(0);
    EXPECT_EQ(s.pages[0]->made, 1);
    EXPECT_EQ(s.pages[1]->made, 1);
    EXPECT_FALSE(s.pages[2]->IsInitialised());
    s.sheet.SetActivePage(7);  // no such page: nothing changes
    EXPECT_EQ(s.sheet.GetActiveIndex(), 0);
}

TEST(PropertySheet, ButtonsDefaultOkAndClose)
{
    Sheet s(0);
    s.sheet.SetButtonTexts("OK", "Cancel", "Help", "Default");
    s.sheet.show();
    QPushButton* apply = s.sheet.Button(plat::kSheetApplyId);
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(apply->text(), "Default");
    EXPECT_EQ(apply->objectName(), "12321");
    EXPECT_TRUE(apply->isEnabled());
    // Page 2 is now active, so Default reaches it and not page 0, although page 0 has been shown.
    // This visit also makes page 2 one of those OK will reach.
    s.sheet.SetActivePage(2);
    apply->click();
    EXPECT_EQ(s.pages[2]->defaults, 1);
    EXPECT_EQ(s.pages[0]->defaults, 0);
    int helped = 0;
    s.sheet.SetHelpHandler([&helped] { ++helped; });
    s.sheet.Button(plat::kSheetHelpId)->click();
    EXPECT_EQ(helped, 1);
    s.sheet.Button(plat::kSheetOkId)->click();
    EXPECT_EQ(s.sheet.result(), plat::IDOK);
    EXPECT_EQ(s.pages[0]->oks, 1);
    EXPECT_EQ(s.pages[1]->oks, 0);  // never shown
    EXPECT_EQ(s.pages[2]->oks, 1);

    // Closing and Escape need sheets of their own, since the first one already holds the result of
    // OK. Both must give IDCANCEL, and closing must not call OnOK on the page shown.
    Sheet closed(0);
    closed.sheet.show();
    closed.sheet.close();
    EXPECT_EQ(closed.sheet.result(), plat::IDCANCEL);
    EXPECT_EQ(closed.pages[0]->oks, 0);
    Sheet escaped(0);
    escaped.sheet.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the result can be read straight away.
    QCoreApplication::sendEvent(&escaped.sheet, &escape);
    EXPECT_EQ(escaped.sheet.result(), plat::IDCANCEL);
}

}  // namespace
