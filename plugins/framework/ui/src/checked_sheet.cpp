// The sheet whose OK tests every opened page before it stores any.
#include "busui/checked_sheet.h"

#include "busui/setup_kit.h"

namespace busui {

CCheckedSetupSheet::CCheckedSetupSheet(const QString& caption, QWidget* parent) : CSetupSheet(caption, parent)
{
    // The OK button runs this sheet's OK in place of the page-by-page one.
    QPushButton* ok = Button(kIdOk);
    disconnect(ok, &QPushButton::clicked, this, nullptr);
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
}

void CCheckedSetupSheet::OnOk()
{
    std::vector<int> order = m_order;
    if (order.empty())
        for (int i = 0; i < PageCount(); ++i)
            order.push_back(i);
    for (int i : order)
        if (auto* page = dynamic_cast<CCheckedPage*>(Page(i)); page && page->IsInitialised() && !page->OnCheck())
            return;
    for (int i : order) {
        CSetupPage* page = Page(i);
        if (!page->IsInitialised())
            continue;
        if (auto* checked = dynamic_cast<CCheckedPage*>(page))
            checked->OnStore();
        else if (!page->OnApply())
            return;
    }
    done(kIdOk);
}

std::string ModuleHelpTopicPath(const void* address, int language, const std::string& file, const std::string& topic)
{
    return HelpFilePath(ModuleFolder(address), language, file, topic);
}

} // namespace busui
