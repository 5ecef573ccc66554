/*
 * Builds a Qt tab bar for a tab control and keeps it matching the model. A click looks up the page
 * at that position and passes it to OperateSelectTab; SyncTabStrip then copies titles and the
 * active page back from the model, so the model decides which tab is current.
 */
#include "cvi_tab_view.h"

#include "platform/cvi_panel.h"
#include "platform/cvi_tab.h"

#include <QString>
#include <QStringList>
#include <QTabBar>
#include <string>
#include <vector>

namespace cvi {

QWidget* MakeTabStrip(int panel, int control, QWidget* parent)
{
    auto* bar = new QTabBar(parent);
    bar->setObjectName("cviTabStrip");
    bar->setExpanding(false);
    QObject::connect(bar, &QTabBar::tabBarClicked, bar, [panel, control](int index) {
        std::vector<int> pages = TabPages(panel, control);
        // Qt reports -1 for a click beside the tabs, and the pages are fetched afresh because they
        // may have changed since the strip was made.
        if (index >= 0 && index < int(pages.size()))
            OperateSelectTab(panel, control, pages[std::size_t(index)]);
    });
    return bar;
}

bool SyncTabStrip(QWidget* widget, int panel, int control)
{
    auto* bar = qobject_cast<QTabBar*>(widget);
    if (!bar || widget->objectName() != "cviTabStrip")
        return false;
    std::vector<int> pages = TabPages(panel, control);
    QStringList titles;
    int current = -1;
    int active = 0;
    EasyTab_GetAttribute(panel, control, EASYTAB_ATTR_ACTIVE_PANEL, active);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::string title;
        GetPanelAttribute(pages[i], ATTR_TITLE, title);
        titles << QString::fromStdString(title);
        if (pages[i] == active)
            current = int(i);
    }
    bar->blockSignals(true);
    QStringList now;
    for (int i = 0; i < bar->count(); ++i)
        now << bar->tabText(i);
    // Tabs are rebuilt only when a title or their order differs.
    if (now != titles) {
        while (bar->count())
            bar->removeTab(0);
        for (const QString& t : titles)
            bar->addTab(t);
    }
    bar->setCurrentIndex(current);
    bar->blockSignals(false);
    return true;
}

} // namespace cvi
