/*
 * A page listing the main toolbars with a check mark for each. OnInitDialog fills the list from
 * the profile, clicks and selection changes flip a mark together with its entry in m_flags, and
 * SaveToolbarChecks writes the flags back. Row number, flag index and position in kMainToolbars
 * are the same number throughout, so the list must keep the table's order.
 */
#include "toolbar_manager.h"

#include <QEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/profile.h"
#include "platform/string_table.h"
#include "toolbar_strings.h"

namespace velmora {

// Each entry holds the title's string id, the profile key and the value used when the profile has
// none; only "t12" starts hidden.
const std::array<MainToolbarEntry, kMainToolbarCount> kMainToolbars = {{
    {kIdsTbStandard, "t0", 1},
    {kIdsTbTrigger, "t1", 1},
    {kIdsTbRunStop, "t2", 1},
    {kIdsTbSampling, "t3", 1},
    {kIdsTbTriggerContent, "t4", 1},
    {kIdsTbDisplayMode, "t5", 1},
    {kIdsTbWindows, "t6", 1},
    {kIdsTbMousePattern, "t7", 1},
    {kIdsTbZoom, "t8", 1},
    {kIdsTbData, "t9", 1},
    {kIdsTbHeight, "t10", 1},
    {kIdsTbTriggerDelay, "t11", 1},
    {kIdsTbFontSize, "t12", 0},
    {kIdsTbContrastScreen, "t13", 1},
}};

// The index is not checked and must lie within the table.
int ReadToolbarShown(const plat::CProfile& profile, int index)
{
    const MainToolbarEntry& e = kMainToolbars[static_cast<size_t>(index)];
    return profile.GetInt(kToolbarSection, e.key, e.defaultShown);
}

CToolbarManager::CToolbarManager(QWidget* parent) : QWidget(parent)
{
    RegisterToolbarStrings();
    setObjectName("ToolbarManager");
    setWindowTitle(QString::fromStdString(plat::TranslateText("Toolbars")));
    auto* group = new QGroupBox(QString::fromStdString(plat::TranslateText("Toolbars")), this);
    m_list = new QListWidget(group);
    m_list->setObjectName("ToolbarList");
    // Mouse presses go to the viewport, not to the list itself. The filter sees them before the
    // list does, so the flag is cleared before a row change can set it.
    m_list->viewport()->installEventFilter(this);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(m_list);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Only a change of the selection toggles: the list taking the focus makes its first
        // entry current without selecting it, and that must leave its check as it is.
        if (!m_initialised || row < 0 || !m_list->item(row)->isSelected())
            return;
        Toggle(row);
        m_toggledByMove = true;
    });
    // A click on a new row toggles it at the press through the row change, and the flag keeps this
    // handler from toggling it back. On the row already current no change is signalled, so the
    // toggle happens here.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // A click on the entry that was already selected toggles it as well.
        if (!m_toggledByMove)
            Toggle(m_list->row(item));
        m_toggledByMove = false;
    });
}

bool CToolbarManager::OnInitDialog()
{
    m_flags.fill(0);
    // Clearing and filling can move the current row; on a repeated call m_initialised is already
    // true, and the handler must not answer.
    m_list->blockSignals(true);
    m_list->clear();
    for (const MainToolbarEntry& e : kMainToolbars) {
        auto* item = new QListWidgetItem(QString::fromStdString(plat::LoadString(e.titleId)), m_list);
        // The check marks change only through the page's own toggling.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    const plat::CProfile& profile = *plat::CProfile::Default();
    for (int i = 0; i < kMainToolbarCount; ++i)
        if (ReadToolbarShown(profile, i) != 0)
            CheckToolbar(i);
    m_list->blockSignals(false);
    m_initialised = true;
    return true;
}

bool CToolbarManager::IsToolbarChecked(int index) const
{
    return index >= 0 && index < kMainToolbarCount && m_flags[static_cast<size_t>(index)] != 0;
}

// Sets the mark and the flag together and never clears them, which is why OnInitDialog starts from
// zeroed flags.
void CToolbarManager::CheckToolbar(int index)
{
    if (index < 0 || index >= m_list->count())
        return;
    m_list->item(index)->setCheckState(Qt::Checked);
    m_flags[static_cast<size_t>(index)] = 1;
}

void CToolbarManager::Toggle(int row)
{
    if (row < 0 || row >= m_list->count())
        return;
    QListWidgetItem* item = m_list->item(row);
    // The mark shown is taken as the present state, and the flag follows it.
    const bool on = item->checkState() != Qt::Checked;
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_flags[static_cast<size_t>(row)] = on ? 1 : 0;
}

void CToolbarManager::showEvent(QShowEvent* event)
{
    // Only the first show reads the profile; later ones keep what the user has toggled.
    if (!m_initialised)
        OnInitDialog();
    QWidget::showEvent(event);
}

bool CToolbarManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress)
        m_toggledByMove = false;
    // The press is only observed and still reaches the list.
    return QWidget::eventFilter(watched, event);
}

void SaveToolbarChecks(const CToolbarManager* page, plat::CProfile& profile)
{
    // A page that was never shown has all flags at zero, and saving them would record every
    // toolbar as hidden.
    if (!page || !page->IsInitialised())
        return;
    for (int i = 0; i < kMainToolbarCount; ++i)
        profile.WriteInt(kToolbarSection, kMainToolbars[static_cast<size_t>(i)].key, page->IsToolbarChecked(i) ? 1 : 0);
}

}  // namespace velmora
