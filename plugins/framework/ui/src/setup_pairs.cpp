// Channel pairs, the second help-folder rule and grid headings.
#include "busui/setup_pairs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QWidget>
#include <vector>

#include "busmodule/bus_module.h"
#include "busui/setup_dialog.h"

namespace busui {

// Serves setup windows that work with two channels, and adds a second form of help path and
// headings for a filled grid. FillChannelPair rebuilds both lists silently and keeps the given
// pair only if both numbers are found; otherwise it falls back to the first two rows.
// DefaultChannelPair picks those rows too, but with signals on and only when the record has two
// different channel numbers. AddGridHeadings must come after the grid is filled, because it moves
// what is there down one row.
void FillChannelPair(QComboBox* first, QComboBox* second, const CBPOParamters* record, int64_t a, int64_t b)
{
    for (QComboBox* list : {first, second}) {
        list->blockSignals(true);
        FillChannelList(list, record);
    }
    const int i = FindChannel(first, a), j = FindChannel(second, b);
    if (i >= 0 && j >= 0) {
        first->setCurrentIndex(i);
        second->setCurrentIndex(j);
    } else {
        first->setCurrentIndex(first->count() ? 0 : -1);
        second->setCurrentIndex(second->count() > 1 ? 1 : (second->count() ? 0 : -1));
    }
    for (QComboBox* list : {first, second})
        list->blockSignals(false);
}

bool HasTwoChannelNumbers(const CBPOParamters* record)
{
    if (!record)
        return false;
    // The flag keeps the first channel from being compared with the initial 0. Comparing
    // neighbours is enough, since a list with two different numbers has a place where they change:
    // 5, 5, 7 is settled at the third.
    bool seen = false;
    int64_t number = 0;
    for (int i = 0; i < record->GetChannelCount(); ++i)
        if (const CBPOSubItem* c = record->GetChannel(i)) {
            if (seen && c->m_nChannel != number)
                return true;
            seen = true;
            number = c->m_nChannel;
        }
    return false;
}

void DefaultChannelPair(QComboBox* first, QComboBox* second, const CBPOParamters* record)
{
    if (!HasTwoChannelNumbers(record) || first->count() < 1 || second->count() < 2)
        return;
    first->setCurrentIndex(0);
    second->setCurrentIndex(1);
}

std::string HelpFilePathByFolders(const std::string& folder, int language, const std::string& file)
{
    const char* part = language == 1   ? "//Help//Si//"
                       : language == 2 ? "//Help//Tr//"
                       : language == 3 ? "//Help/Eng//"
                                       : "//Help//Eng//";
    return folder + part + file;
}

void AddGridHeadings(QGridLayout* grid, std::initializer_list<QString> texts, int groups)
{
    struct Placed {
        QLayoutItem* item;
        int row, column, rows, columns;
    };
    // Positions are noted before any item is taken out, because the grid forgets an item's cell
    // once it is removed.
    std::vector<Placed> items;
    for (int i = 0; i < grid->count(); ++i) {
        Placed p{grid->itemAt(i), 0, 0, 0, 0};
        grid->getItemPosition(i, &p.row, &p.column, &p.rows, &p.columns);
        items.push_back(p);
    }
    while (grid->count() > 0)
        grid->takeAt(0);
    for (const Placed& p : items)
        grid->addItem(p.item, p.row + 1, p.column, p.rows, p.columns);
    QWidget* parent = grid->parentWidget();
    const int width = static_cast<int>(texts.size());
    for (int g = 0; g < groups; ++g) {
        int c = 0;
        // Each group repeats the texts to the right of the one before: with two texts and two
        // groups, the second group starts at column 1 * 2 + 0 = 2.
        for (const QString& t : texts)
            grid->addWidget(new QLabel(t, parent), 0, g * width + c++);
    }
}

} // namespace busui
