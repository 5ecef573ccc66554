// A setup sheet whose OK tests every opened page before it stores any: pages
// that can refuse split their OK into a test and a store, and the sheet runs
// the tests of all opened pages first, then the stores, each in the module's
// own order (which need not be the order of the tabs).
#pragma once
#include <string>
#include <vector>

#include "busui/property_sheet.h"

namespace busui {

// A page whose OK may refuse: OnCheck tests the controls (showing the
// module's message and returning false on a refusal), OnStore writes them.
class CCheckedPage : public CSetupPage {
public:
    using CSetupPage::CSetupPage;
    virtual bool OnCheck() = 0;
    virtual void OnStore() = 0;
    bool OnApply() override
    {
        if (!OnCheck())
            return false;
        OnStore();
        return true;
    }
};

class CCheckedSetupSheet : public CSetupSheet {
public:
    explicit CCheckedSetupSheet(const QString& caption, QWidget* parent = nullptr);
    // The page indexes in the order OK tests and stores them (tab order unless set).
    void SetApplyOrder(std::vector<int> order) { m_order = std::move(order); }
    // Tests every opened checked page in the order; the first refusal stops
    // with nothing stored and the sheet open. Then stores every opened page
    // in the order and closes with OK.
    void OnOk();

private:
    std::vector<int> m_order;
};

// ModuleHelpPath with a topic inside the help file ("::" + topic).
std::string ModuleHelpTopicPath(const void* address, int language, const std::string& file, const std::string& topic);

} // namespace busui
