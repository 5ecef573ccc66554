// The property sheet: pages initialised when first shown, OK over the
// initialised pages in order with refusal, Default on the active page.
#include <gtest/gtest.h>

#include <QTest>
#include <string>

#include "busui/property_sheet.h"

using namespace busui;

namespace {

// Opens pages of a setup sheet, clicks its buttons and checks which page calls follow. The pages
// write init, apply and default entries into one string held beside the sheet, which a test clears
// before a click to see that click's calls alone. Refusal is a flag a test can change between
// clicks.
class LogPage : public CSetupPage {
public:
    LogPage(const QString& caption, std::string& log, bool refuse = false)
        : CSetupPage(caption), m_refuse(refuse), m_log(log) {}
    void OnInitPage() override { m_log += "init " + Caption().toStdString() + ";"; }
    bool OnApply() override
    {
        m_log += "apply " + Caption().toStdString() + ";";
        return !m_refuse;
    }
    void OnDefaults() override { m_log += "default " + Caption().toStdString() + ";"; }
    bool m_refuse;

private:
    std::string& m_log;
};

struct Sheet {
    // First member, so it exists before the pages take a reference to it and outlives the sheet.
    std::string log;
    CSetupSheet sheet{"PROTOCOL ANALYZER UART"};
    LogPage* a = new LogPage("A", log);
    LogPage* b = new LogPage("B", log);
    LogPage* c = new LogPage("C", log);
    Sheet()
    {
        sheet.AddPage(a);
        sheet.AddPage(b);
        sheet.AddPage(c);
    }
};

} // namespace

TEST(SetupSheet, OkAppliesOnlyPagesThatWereShownInPageOrder)
{
    Sheet s;
    std::vector<int> activated;
    // Set before show, which already activates page 0 and gives the first entry.
    s.sheet.SetActivationHook([&](int i) { activated.push_back(i); });
    s.sheet.show();
    EXPECT_EQ(s.log, "init A;");
    s.sheet.SetActivePage(2);
    s.sheet.SetActivePage(0);
    // Going back to A adds no second init, though the hook does report it; B was never shown and
    // so gets no apply below.
    EXPECT_EQ(s.log, "init A;init C;");
    EXPECT_EQ(activated, (std::vector<int>{0, 2, 0}));
    s.log.clear();
    s.sheet.Button(kIdOk)->click();
    EXPECT_EQ(s.log, "apply A;apply C;");
    EXPECT_EQ(s.sheet.result(), kIdOk);
    EXPECT_FALSE(s.sheet.isVisible());
}

TEST(SetupSheet, ARefusingPageKeepsTheSheetOpenAndStopsTheRest)
{
    Sheet s;
    s.a->m_refuse = true;
    s.sheet.show();
    // B is opened too, so its missing apply entry comes from A's refusal and not from B being
    // unopened.
    s.sheet.SetActivePage(1);
    s.log.clear();
    s.sheet.Button(kIdOk)->click();
    EXPECT_EQ(s.log, "apply A;");
    EXPECT_TRUE(s.sheet.isVisible());
    s.a->m_refuse = false;
    s.sheet.Button(kIdOk)->click();
    EXPECT_FALSE(s.sheet.isVisible());
}

TEST(SetupSheet, DefaultResetsTheActivePageAndButtonsCarryTheirTexts)
{
    Sheet s;
    s.sheet.SetButtonTexts("OK", "Cancel", "Help", "Default");
    bool helped = false;
    s.sheet.SetHelpHandler([&] { helped = true; });
    s.sheet.show();
    s.sheet.SetActivePage(1);
    s.log.clear();
    EXPECT_EQ(s.sheet.Button(kIdDefault)->text(), QStringLiteral("Default"));
    EXPECT_TRUE(s.sheet.Button(kIdDefault)->isEnabled());
    s.sheet.Button(kIdDefault)->click();
    EXPECT_EQ(s.log, "default B;");
    s.sheet.Button(kIdHelp)->click();
    EXPECT_TRUE(helped);
    EXPECT_EQ(s.sheet.Button(kIdHelp)->text(), QStringLiteral("Help"));

    // Cancel and the close box both end with code 2 and apply nothing.
    s.log.clear();
    s.sheet.Button(kIdCancel)->click();
    EXPECT_EQ(s.sheet.result(), kIdCancel);
    Sheet t;
    t.sheet.show();
    // Showing the sheet logged A's init; with that cleared, an entry at the end could only come
    // from closing.
    t.log.clear();
    t.sheet.close();
    EXPECT_EQ(t.sheet.result(), kIdCancel);
    EXPECT_EQ(t.log, "");
}
