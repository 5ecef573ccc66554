/*
 * Runs the page on which the user gives commands their shortcut keys. OnInitDialog builds the
 * widgets and hands them, with the manager, to a helper that fills the lists and changes the
 * manager's commands directly. Rows carry the command id or the key's index as item data, and that
 * data, not the row number, links a line to the manager. Choosing a command refreshes its
 * description, the owner field and the key list, in that order.
 */
#include "accel_map_page.h"

#include <QDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>
#include <vector>

#include "accelerator_manager.h"
#include "customize_strings.h"
#include "hot_key_edit.h"
#include "icon_menu.h"
#include "input_strings.h"
#include "platform/message_box.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

constexpr const char* kLookupFailedText = "internal error (CAccelDlgHelper::Remove : Lookup failed)";
constexpr const char* kKeyUnavailableText = "internal error (CAccelDlgHelper::Remove : pAccel unavailable)";
// The commands whose names the two bar-placing items of the waveform's context menu give.
constexpr uint16_t kPlaceABarCommand = 32989, kPlaceBBarCommand = 32990;
constexpr uint16_t kCloseCommand = 57602;
constexpr int kAddBarIcon = 306;

// Returns the same pointer, so a widget can be created, numbered and stored in one expression.
template <class W>
W* Named(W* w, int id)
{
    w->setObjectName(QString::number(id));
    return w;
}

QString Tr(const char* english) { return QString::fromStdString(plat::TranslateText(english)); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

// One row of the description rule: a command's name (by id) or a fixed name, the string that
// describes it (its first line only, or whole) and the icon (0 hidden).
struct DescriptionRow {
    uint16_t command;    // 0: the fixed name
    const char* fixed;
    unsigned stringId;
    bool firstLine;
    int icon;
};

// Searched from the top, and the first row whose name matches wins. A row with an id takes its
// name from the manager, so it follows that command's current name; a row with a fixed name
// compares the literal text.
const DescriptionRow kDescriptions[] = {
    {57600, nullptr, 57600, true, 320},
    {57601, nullptr, 57601, true, 321},
    {57602, nullptr, 57602, true, 0},
    {57603, nullptr, 57603, true, 326},
    {33030, nullptr, 33030, true, 0},
    {33224, nullptr, 33224, true, 0},
    {57607, nullptr, 57607, true, 322},
    {32774, nullptr, 32774, true, 0},
    {32775, nullptr, 32775, true, 0},
    {32795, nullptr, 32795, true, 325},
    {32796, nullptr, 32796, true, 324},
    {32797, nullptr, 32797, true, 328},
    {32799, nullptr, 32799, true, 317},
    {32984, nullptr, 32984, true, 311},
    {32985, nullptr, 32985, true, 307},
    {33063, nullptr, 33063, true, 306},
    {33070, nullptr, 33070, true, 314},
    {0, "Esc", 32995, true, 341},
    {32801, nullptr, 32801, true, 331},
    {32802, nullptr, 32802, true, 332},
    {32928, nullptr, 32928, true, 357},
    {32996, nullptr, 32996, true, 309},
    {0, "Down", kIdsDescDown, false, 0},
    {0, "End", kIdsDescEnd, false, 0},
    {0, "F2", kIdsDescF2, false, 0},
    {0, "F3", kIdsDescF3, false, 0},
    {0, "Help", kIdsDescHelp, false, 0},
    {0, "Home", kIdsDescHome, false, 0},
    {0, "PageDown", kIdsDescPageDown, false, 0},
    {0, "PageUp", kIdsDescPageUp, false, 0},
    {0, "Space", kIdsDescSpace, false, 0},
    {0, "Up", kIdsDescUp, false, 0},
    {kPlaceABarCommand, nullptr, kIdsDescPlaceA, false, 0},
    {kPlaceBBarCommand, nullptr, kIdsDescPlaceB, false, 0},
};

// Paints one line of the key list by the list's four colours.
class CAccelLineDelegate : public QStyledItemDelegate {
public:
    // The list owns the delegate. These four colours are read once, here, so a later palette
    // change does not reach them.
    CAccelLineDelegate(QListWidget* list)
        : QStyledItemDelegate(list),
          m_list(list),
          m_highlight(list->palette().color(QPalette::Highlight)),
          m_highlightText(list->palette().color(QPalette::HighlightedText)),
          m_grayText(list->palette().color(QPalette::Disabled, QPalette::Text)),
          m_window(list->palette().color(QPalette::Base))
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!index.isValid())
            return;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const bool locked = index.data(kKeyLockedRole).toBool();
        QColor back = m_window, text = option.palette.color(QPalette::Text);
        // Locked comes before selected: a selected locked line stays grey on the plain background,
        // and only the focus frame can mark it.
        if (locked) {
            text = m_grayText;
        } else if (selected) {
            back = m_highlight;
            text = m_highlightText;
        }
        // The painter is shared with the other lines, so its pen and font are put back afterwards.
        painter->save();
        painter->fillRect(option.rect, back);
        painter->setPen(text);
        painter->setFont(option.font);
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        if (selected && (option.state & QStyle::State_HasFocus) && m_list->hasFocus()) {
            QPen pen(text, 1, Qt::DotLine);
            painter->setPen(pen);
            // A one-pixel pen draws a rectangle one pixel larger each way than its size, so a 100
            // by 18 line uses 99 by 17 to stay inside.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }

private:
    QListWidget* m_list;
    QColor m_highlight, m_highlightText, m_grayText, m_window;
};

}  // namespace

// ---- CAccelListBox ----

CAccelListBox::CAccelListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new CAccelLineDelegate(this));
}

void CAccelListBox::focusInEvent(QFocusEvent* e)
{
    QListWidget::focusInEvent(e);
    // The delegate draws the dotted frame only while the list has the focus, so the current line
    // is repainted as soon as that changes.
    if (QListWidgetItem* item = currentItem())
        viewport()->repaint(visualItemRect(item));
}

void CAccelListBox::focusOutEvent(QFocusEvent* e)
{
    QListWidget::focusOutEvent(e);
    // The same line again, this time to take the dotted frame away.
    if (QListWidgetItem* item = currentItem())
        viewport()->repaint(visualItemRect(item));
}

// ---- COwnerStatic ----

COwnerStatic::COwnerStatic(QWidget* parent) : QLabel(parent) {}

// Also forgets the name set by DrawName, which would otherwise still be painted over the new text.
void COwnerStatic::SetText(const QString& text)
{
    m_drawn.clear();
    setText(text);
    update();
}

// Leaves the label's own text in place, so callers empty that first with SetText or the two would
// overlap.
void COwnerStatic::DrawName(const QString& name)
{
    m_drawn = name;
    repaint();
}

void COwnerStatic::paintEvent(QPaintEvent* e)
{
    // The base class paints the label's own text first; the red name then goes on top.
    QLabel::paintEvent(e);
    if (m_drawn.isEmpty())
        return;
    QPainter painter(this);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.5);
    painter.setFont(font);
    painter.setPen(QColor(255, 0, 0));
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, m_drawn);
}

// ---- CAccelDlgHelper ----

void CAccelDlgHelper::SetControls(CHotKeyEdit* key, QListWidget* keys, QListWidget* commands, COwnerStatic* owner)
{
    // The helper only borrows the widgets; their parent keeps ownership.
    m_key = key;
    m_keys = keys;
    m_commands = commands;
    m_owner = owner;
}

void CAccelDlgHelper::Fill()
{
    if (!m_manager || !m_commands)
        return;
    // Signals are held back so that selecting a row during the rebuild does not run the page's
    // OnSelectCommand. ShowKeys is therefore called by hand at the end, and the description is
    // left to the caller.
    m_commands->blockSignals(true);
    m_commands->clear();
    m_owner->SetText(QString());
    // The list is sorted as a list box sorts its strings: without regard to case.
    std::vector<std::pair<std::string, uint16_t>> names = m_manager->GetNameTable();
    // A stable sort keeps names that differ only in case, such as "Copy" and "copy", in the order
    // the manager gave them.
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return QString::compare(Q(a.first), Q(b.first), Qt::CaseInsensitive) < 0;
    });
    for (const auto& [name, id] : names) {
        auto* item = new QListWidgetItem(Q(name), m_commands);
        item->setData(kCommandIdRole, id);
    }
    if (m_commands->count() > 0)
        m_commands->setCurrentRow(0);
    m_commands->blockSignals(false);
    // An empty list has current row -1, so no keys are looked up.
    if (m_commands->currentRow() == 0)
        ShowKeys();
}

// Without a selection or manager the key list stays as it was; a selected id the manager does not
// know leaves it empty.
void CAccelDlgHelper::ShowKeys()
{
    QListWidgetItem* selected = m_commands ? m_commands->currentItem() : nullptr;
    if (!selected || !m_manager)
        return;
    m_keys->clear();
    if (const CAccelCommand* command = m_manager->FindCommand(static_cast<uint16_t>(selected->data(kCommandIdRole).toUInt()))) {
        const std::vector<CAccelKey>& keys = command->GetKeys();
        for (size_t i = 0; i < keys.size(); ++i) {
            auto* line = new QListWidgetItem(Q(keys[i].GetText()), m_keys);
            // This is the index in the command's key list, which can differ from the row: once
            // DropEmptyFirstKey has taken the first line away, row 0 holds index 1.
            line->setData(kKeyIndexRole, static_cast<int>(i));
            line->setData(kKeyLockedRole, keys[i].IsLocked());
        }
    }
    m_key->Clear();
}

// Reads the combination from the edit field and looks for it in every listed command. If one has
// it, its name is shown and nothing is added; otherwise the selected command gets it as an
// unlocked key.
void CAccelDlgHelper::Assign()
{
    if (!m_manager || !m_key)
        return;
    uint16_t key = 0;
    uint8_t ctrl = 0, alt = 0, shift = 0;
    if (!m_key->GetHotKey(&key, &ctrl, &alt, &shift))
        return;
    // The selected command is searched too, so a key it already has is reported under its own name
    // instead of being added twice.
    for (int row = 0; row < m_commands->count(); ++row) {
        QListWidgetItem* item = m_commands->item(row);
        const CAccelCommand* command = m_manager->FindCommand(static_cast<uint16_t>(item->data(kCommandIdRole).toUInt()));
        if (!command)
            continue;
        for (const CAccelKey& k : command->GetKeys()) {
            if (k.IsEqual(key, ctrl != 0, alt != 0, shift != 0)) {
                // Emptying the label must come first, because SetText would also erase the name
                // DrawName is about to set.
                m_owner->SetText(QString());
                m_owner->DrawName(item->text());
                m_key->selectAll();
                return;
            }
        }
    }
    QListWidgetItem* selected = m_commands->currentItem();
    CAccelCommand* command =
        selected ? m_manager->FindCommand(static_cast<uint16_t>(selected->data(kCommandIdRole).toUInt())) : nullptr;
    if (!command)
        return;
    // Ctrl and Shift together give 1 + 8 + 4 = 13.
    uint8_t flags = kAccelVirtKey;
    if (ctrl)
        flags |= kAccelControl;
    if (alt)
        flags |= kAccelAlt;
    if (shift)
        flags |= kAccelShift;
    command->AddKey(flags, key, false);
    // Refers into the command's key vector, so it holds only until the next change of that list.
    const CAccelKey& added = command->GetKeys().back();
    auto* line = new QListWidgetItem(Q(added.GetText()), m_keys);
    // The key was appended, so its index is the new size less one: 2 for a third key.
    line->setData(kKeyIndexRole, static_cast<int>(command->GetKeys().size() - 1));
    line->setData(kKeyLockedRole, false);
    m_key->Clear();
}

// Takes the selected line's key out of the command first and then out of the list. Each refusal
// returns before either is changed.
void CAccelDlgHelper::Remove()
{
    QListWidgetItem* line = m_keys ? m_keys->currentItem() : nullptr;
    QListWidgetItem* selected = m_commands ? m_commands->currentItem() : nullptr;
    if (!line || !selected || !m_manager)
        return;
    CAccelCommand* command = m_manager->FindCommand(static_cast<uint16_t>(selected->data(kCommandIdRole).toUInt()));
    if (!command) {
        plat::MessageBox(kLookupFailedText, plat::kMessageBoxCaption, plat::MB_OK);
        return;
    }
    const int index = line->data(kKeyIndexRole).toInt();
    const std::vector<CAccelKey>& keys = command->GetKeys();
    // The index must exist and the key there must still read like the line; otherwise list and
    // command are out of step and the wrong key could be deleted.
    if (index < 0 || static_cast<size_t>(index) >= keys.size() ||
        keys[static_cast<size_t>(index)].GetText() != line->text().toStdString()) {
        plat::MessageBox(kKeyUnavailableText, plat::kMessageBoxCaption, plat::MB_OK);
        return;
    }
    // Tested here because RemoveKeyAt deletes locked keys as well.
    if (keys[static_cast<size_t>(index)].IsLocked()) {
        plat::MessageBox(CustomizeText(kIdsKeyLocked), plat::kMessageBoxCaption, plat::MB_OK);
        return;
    }
    command->RemoveKeyAt(static_cast<size_t>(index));
    // takeItem hands the line over to the caller, hence the delete. The index was copied earlier
    // because the loop below still needs it.
    delete m_keys->takeItem(m_keys->row(line));
    // The lines after the removed key move up one place in the command's list.
    for (int row = 0; row < m_keys->count(); ++row) {
        QListWidgetItem* other = m_keys->item(row);
        const int at = other->data(kKeyIndexRole).toInt();
        // With indexes 0, 1, 2, 3 and index 1 removed, 0 stays while 2 and 3 become 1 and 2.
        if (at > index)
            other->setData(kKeyIndexRole, at - 1);
    }
    m_key->Clear();
    // The name shown there may belong to the key just removed.
    m_owner->SetText(QString());
}

void CAccelDlgHelper::ResetAll()
{
    if (!m_manager)
        return;
    m_manager->ResetToDefault();
    // The lists still show the old keys, so they are rebuilt, which also moves the selection to
    // the first command.
    Fill();
}

// ---- CAccelMapPage ----

CAccelMapPage::CAccelMapPage(QWidget* parent) : plat::CPropertyPage(Tr("Shortcut Key"), parent)
{
    setObjectName(QString::number(kIdd));
}

void CAccelMapPage::OnInitDialog()
{
    RegisterCustomizeStrings();
    auto* grid = new QGridLayout(this);
    grid->addWidget(Named(new QLabel(Tr("Commands:"), this), kIdCommandsLabel), 0, 0);
    grid->addWidget(Named(new QLabel(Tr("Current Keys:"), this), kIdKeysLabel), 0, 1);
    m_commands = Named(new QListWidget(this), kIdCommands);
    m_commands->setMinimumHeight(140);
    m_commands->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_keys = Named(new CAccelListBox(this), kIdKeys);
    // The lists span rows 1 to 4 but the buttons fill only rows 1 to 3, so the stretch given to
    // row 4 keeps the buttons together at the top.
    grid->addWidget(m_commands, 1, 0, 4, 1);
    grid->addWidget(m_keys, 1, 1, 4, 1);
    m_assign = Named(new QPushButton(Tr("Assign"), this), kIdAssign);
    m_remove = Named(new QPushButton(Tr("Remove"), this), kIdRemove);
    m_resetAll = Named(new QPushButton(Tr("Reset All"), this), kIdResetAll);
    // Push buttons in a QDialog are auto-default, and Enter could press one of these; switching
    // that off keeps Enter from changing the shortcuts.
    for (QPushButton* b : {m_assign, m_remove, m_resetAll})
        b->setAutoDefault(false);
    grid->addWidget(m_assign, 1, 2);
    grid->addWidget(m_remove, 2, 2);
    grid->addWidget(m_resetAll, 3, 2);
    grid->addWidget(Named(new QLabel(Tr("Currently affected to :"), this), kIdAffectedLabel), 5, 0);
    grid->addWidget(Named(new QLabel(Tr("Select New Shortcut Key:"), this), kIdNewKeyLabel), 5, 1);
    m_owner = Named(new COwnerStatic(this), kIdOwner);
    // A placeholder that Fill clears; it stays when the manager is empty.
    m_owner->SetText(Tr("Static"));
    m_owner->setMinimumHeight(18);
    m_hotKey = Named(new CHotKeyEdit(this), kIdHotKey);
    grid->addWidget(m_owner, 6, 0);
    grid->addWidget(m_hotKey, 6, 1);
    grid->addWidget(Named(new QLabel(Tr("Description:"), this), kIdDescriptionLabel), 7, 0);
    m_icon = Named(new QLabel(this), kIdIcon);
    m_icon->setFixedSize(32, 32);
    m_description = Named(new QLabel(QStringLiteral("Add Bar"), this), kIdDescription);
    m_description->setWordWrap(true);
    grid->addWidget(m_icon, 8, 0);
    grid->addWidget(m_description, 8, 1, 1, 2);
    grid->setRowStretch(4, 1);  // the lists take the height
    connect(m_assign, &QPushButton::clicked, this, [this] { OnAssign(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_resetAll, &QPushButton::clicked, this, [this] { OnResetAll(); });
    connect(m_commands, &QListWidget::currentRowChanged, this, [this] { OnSelectCommand(); });
    // Assign is disabled while the field shows exactly this text, and every change to another text
    // enables it again.
    connect(m_hotKey, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_assign->setEnabled(text != InputText(kIdsSingleCharKey)); });

    // Without a manager there is nothing to edit, so the surrounding dialog, if there is one, is
    // closed as cancelled.
    if (!m_manager) {
        if (auto* sheet = qobject_cast<QDialog*>(window()))
            sheet->done(plat::IDCANCEL);
        return;
    }
    // Both calls must precede Fill, which returns at once without a manager or a command list.
    m_helper.SetManager(m_manager);
    m_helper.SetControls(m_hotKey, m_keys, m_commands, m_owner);
    if (m_manager->IsEmpty()) {
        for (QWidget* w : {static_cast<QWidget*>(m_assign), static_cast<QWidget*>(m_remove),
                           static_cast<QWidget*>(m_resetAll), static_cast<QWidget*>(m_hotKey)})
            w->setEnabled(false);
    } else {
        m_helper.Fill();
        // Both steps rely on Fill: the first reads the selected row, the second the first key
        // line.
        DescribeOpening();
        DropEmptyFirstKey();
    }
    // Applies to an empty manager as well as a filled one.
    if (!m_manager->HasDefaultTable())
        m_resetAll->setEnabled(false);
}

void CAccelMapPage::OnAssign() { m_helper.Assign(); }

void CAccelMapPage::OnRemove() { m_helper.Remove(); }

void CAccelMapPage::OnResetAll()
{
    m_helper.ResetAll();
    // Fill selects its row with signals blocked, so OnSelectCommand does not run and the
    // description is renewed here.
    DescribeOpening();
}

void CAccelMapPage::OnSelectCommand()
{
    DescribeSelection();
    m_owner->SetText(QString());
    m_helper.ShowKeys();
    // Has to follow ShowKeys, which would list the empty line again.
    DropEmptyFirstKey();
}

std::string CAccelMapPage::SelectedName() const
{
    QListWidgetItem* item = m_commands ? m_commands->currentItem() : nullptr;
    return item ? item->text().toStdString() : std::string();
}

// An empty result stands for both an unknown id and no manager, so callers test for it before
// comparing names.
std::string CAccelMapPage::NameOf(uint16_t commandId) const
{
    const CAccelCommand* command = m_manager ? m_manager->FindCommand(commandId) : nullptr;
    return command ? command->GetName() : std::string();
}

void CAccelMapPage::ShowDescription(const std::string& text, int icon)
{
    m_description->setText(Q(text));
    // The number is recorded even when it is 0 and the icon is hidden.
    m_iconId = icon;
    if (icon == 0) {
        m_icon->hide();
        return;
    }
    m_icon->setProperty("iconId", icon);
    m_icon->setPixmap(LoadMenuIcon(unsigned(icon)).pixmap(16, 16));
    m_icon->show();
    m_icon->repaint();
}

// Finds the row by the selected name, not by its id. With no match, or no selection, the general
// Add Bar text is shown without an icon.
void CAccelMapPage::DescribeSelection()
{
    const std::string name = SelectedName();
    for (const DescriptionRow& row : kDescriptions) {
        const std::string match = row.fixed ? std::string(row.fixed) : NameOf(row.command);
        // A missing command and a missing selection both give an empty name; without the first
        // test they would match each other.
        if (match.empty() || match != name)
            continue;
        const std::string text = CustomizeText(row.stringId);
        ShowDescription(row.firstLine ? FirstLineOf(text) : text, row.icon);
        return;
    }
    ShowDescription(CustomizeText(kIdsCustomizeAddBar), 0);
}

// Used after Fill, with a shorter rule than DescribeSelection: four names have their own text and
// the rest get the general one. The last test compares ten characters, the length of "Add Bar...",
// so a longer name that begins this way matches too.
void CAccelMapPage::DescribeOpening()
{
    const std::string name = SelectedName();
    if (name == "Export...")
        ShowDescription("Export...", 0);
    else if (name == "Down")
        ShowDescription(CustomizeText(kIdsDescDown), 0);
    else if (!NameOf(kCloseCommand).empty() && name == NameOf(kCloseCommand))
        ShowDescription(CustomizeText(kCloseCommand), 0);
    else if (name.compare(0, 10, "Add Bar...") == 0)
        ShowDescription("Add Bar", kAddBarIcon);
    else
        ShowDescription(CustomizeText(kIdsCustomizeAddBar), 0);
}

// An empty text comes from key code 0. Only the line goes; the command keeps its key, so the
// indexes stored in the other lines remain right.
void CAccelMapPage::DropEmptyFirstKey()
{
    if (m_keys->count() > 0 && m_keys->item(0)->text().isEmpty())
        delete m_keys->takeItem(0);
}

}  // namespace velmora
