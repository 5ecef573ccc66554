// Texts of the Customize sheet and its pages (string table ids).
#pragma once
#include <string>

namespace velmora {

inline constexpr unsigned kIdsInputEmpty = 61547;        // an empty Auto Save field
inline constexpr unsigned kIdsNumberRange = 61790;       // the interval outside its range
inline constexpr unsigned kIdsSelectPath = 65081;        // the folder finds no entry
inline constexpr unsigned kIdsKeyLocked = 65082;         // Remove of a locked key
inline constexpr unsigned kIdsChooseRoute = 159;         // title of the folder dialog
inline constexpr unsigned kIdsCustomizeAddBar = 61784;   // description of a bar shortcut
// Descriptions of the fixed key names ("Down" .. "Up") and of the two bar-placing commands.
inline constexpr unsigned kIdsDescDown = 61680;
inline constexpr unsigned kIdsDescEnd = 61681;
inline constexpr unsigned kIdsDescF2 = 61682;
inline constexpr unsigned kIdsDescF3 = 61683;
inline constexpr unsigned kIdsDescHelp = 61684;
inline constexpr unsigned kIdsDescHome = 61685;
inline constexpr unsigned kIdsDescPageDown = 61686;
inline constexpr unsigned kIdsDescPageUp = 61687;
inline constexpr unsigned kIdsDescSpace = 61688;
inline constexpr unsigned kIdsDescUp = 61689;
inline constexpr unsigned kIdsDescPlaceA = 61692;
inline constexpr unsigned kIdsDescPlaceB = 61693;
// The range the interval message names in place of the baud-rate range.
inline constexpr const char* kNumberRangePlaceholder = "1~10000000";

// Registers the texts above and the commands' prompt strings (once).
void RegisterCustomizeStrings();
// The text of id in the current language.
std::string CustomizeText(unsigned id);
// A text up to its first line break; empty when it has none.
std::string FirstLineOf(const std::string& text);

}  // namespace velmora
