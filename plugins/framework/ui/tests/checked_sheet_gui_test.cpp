// The checked sheet: OK tests every opened page before it stores any, in the
// module's order; a refusal anywhere stores nothing and keeps the sheet open.
#include <gtest/gtest.h>

#include <QPushButton>
#include <string>

#include "busui/checked_sheet.h"
#include "busui/setup_kit.h"

using namespace busui;

namespace {

// Presses OK on a checked sheet and compares the calls its pages receive with an expected text.
// Each page appends the call and its caption to one shared string, so that string shows which
// pages were reached and in what order. One sheet mixes pages that have a check step with one that
// has none, and a checked page can be told to refuse; the other sheet leaves the store order
// unset.
class CheckedLogPage : public CCheckedPage {
public:
    CheckedLogPage(const QString& caption, std::string& log) : CCheckedPage(caption), m_log(log) {}
    void OnInitPage() override {}
    bool OnCheck() override
    {
        // Written before the answer is given, so a refusing page still leaves its check entry.
        m_log += "check " + Caption().toStdString() + ";";
        return !refuse;
    }
    void OnStore() override { m_log += "store " + Caption().toStdString() + ";"; }
    void OnDefaults() override {}
    bool refuse = false;

private:
    std::string& m_log;
};

// A page that cannot refuse: its OnApply stores.
class PlainLogPage : public CSetupPage {
public:
    PlainLogPage(const QString& caption, std::string& log) : CSetupPage(caption), m_log(log) {}
    void OnInitPage() override {}
    bool OnApply() override
    {
        m_log += "apply " + Caption().toStdString() + ";";
        return true;
    }
    void OnDefaults() override {}

private:
    std::string& m_log;
};

struct Sheet {
    // Declared before the pages because they bind a reference to it, and so destroyed after the
    // sheet.
    std::string log;
    CCheckedSetupSheet sheet{"PROTOCOL ANALYZER"};
    CheckedLogPage* a = new CheckedLogPage("A", log);
    CheckedLogPage* b = new CheckedLogPage("B", log);
    PlainLogPage* c = new PlainLogPage("C", log);
    CheckedLogPage* d = new CheckedLogPage("D", log);
    Sheet()
    {
        // The casts give the braced list one element type, which can't be deduced from two page
        // classes.
        for (CSetupPage* p : {static_cast<CSetupPage*>(a), static_cast<CSetupPage*>(b), static_cast<CSetupPage*>(c),
                              static_cast<CSetupPage*>(d)})
            sheet.AddPage(p);
        // Page indexes: C is stored before B, so a store pass in tab order would fail the "all
        // pages" case.
        sheet.SetApplyOrder({0, 2, 1, 3});
        sheet.show();
    }
    void OpenAll()
    {
        for (int i = 0; i < 4; ++i)
            sheet.SetActivePage(i);
    }
};

} // namespace

TEST(CheckedSheet, TestsEveryOpenedPageThenStoresInTheModulesOrder)
{
    const struct {
        const char* name;
        bool openAll;
        // Index of the page that refuses: 0, 1 or 3, since page 2 is no CheckedLogPage and the
        // cast below needs one.
        int refusing;  // -1: none
        const char* log;
        bool closed;
    } cases[] = {
        {"first page only", false, -1, "check A;store A;", true},
        {"all pages", true, -1, "check A;check B;check D;store A;apply C;store B;store D;", true},
        {"the last refuses", true, 3, "check A;check B;check D;", false},
        {"the first refuses", true, 0, "check A;", false},
    };
    for (const auto& c : cases) {
        Sheet s;
        if (c.openAll)
            s.OpenAll();
        if (c.refusing >= 0)
            static_cast<CheckedLogPage*>(s.sheet.Page(c.refusing))->refuse = true;
        s.log.clear();
        // The OK button runs the checked OK.
        s.sheet.Button(kIdOk)->click();
        EXPECT_EQ(s.log, c.log) << c.name;
        EXPECT_EQ(!s.sheet.isVisible(), c.closed) << c.name;
        if (c.closed) {
            EXPECT_EQ(s.sheet.result(), kIdOk) << c.name;
        }
    }
}

TEST(CheckedSheet, TabOrderWithoutAnOrderAndTheHelpTopicPath)
{
    std::string log;
    CCheckedSetupSheet sheet{"PROTOCOL ANALYZER"};
    auto* a = new CheckedLogPage("A", log);
    auto* b = new CheckedLogPage("B", log);
    sheet.AddPage(a);
    sheet.AddPage(b);
    sheet.show();
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    log.clear();
    sheet.OnOk();
    EXPECT_EQ(log, "check A;check B;store A;store B;");
    // The function's own address finds the folder here; language 2 selects the Tr help.
    const std::string folder = ModuleFolder(reinterpret_cast<const void*>(&ModuleHelpTopicPath));
    EXPECT_EQ(ModuleHelpTopicPath(reinterpret_cast<const void*>(&ModuleHelpTopicPath), 2, "X.chm", "/a/b.htm"),
              folder + "//Help/Tr//X.chm::/a/b.htm");
}
