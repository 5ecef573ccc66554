// More of what the decoders' setup windows build alike: a pair of channel
// lists (two lines of one bus), the second rule for the help folders, and
// column headings over a grid of rows.
#pragma once
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string>

class CBPOParamters;
class QComboBox;
class QGridLayout;

namespace busui {

// Fills both lists with the bus's channels (FillChannelList) and selects the
// entries numbered a and b; when either is missing, the first list selects
// item 0 and the second item 1 (item 0 on a one-channel bus).
void FillChannelPair(QComboBox* first, QComboBox* second, const CBPOParamters* record, int64_t a, int64_t b);
// Whether the bus's channels carry at least two different channel numbers.
bool HasTwoChannelNumbers(const CBPOParamters* record);
// The pair's Default: items 0 and 1 when the bus has two channel numbers,
// else the selections stay.
void DefaultChannelPair(QComboBox* first, QComboBox* second, const CBPOParamters* record);

// The help path by the second folder rule: folder + "//Help//Si//" (1),
// "//Help//Tr//" (2), "//Help/Eng//" (3) or "//Help//Eng//" (any other) + file.
std::string HelpFilePathByFolders(const std::string& folder, int language, const std::string& file);

// Moves every item of grid one row down and puts the headings into row 0,
// the texts repeated once per column group of texts.size() columns.
void AddGridHeadings(QGridLayout* grid, std::initializer_list<QString> texts, int groups);

} // namespace busui
