// Texts of the filtered input fields and the warning box they show.
#pragma once
#include <QString>

class QWidget;

namespace velmora {

// String ids of the input fields' messages.
inline constexpr unsigned kIdsVoltageRange = 61563;     // "Please enter a number between -6.0 and 6.0!"
inline constexpr unsigned kIdsRunSecondsRange = 65014;  // run-time limits: seconds, minutes, hours, days
inline constexpr unsigned kIdsRunMinutesRange = 65015;
inline constexpr unsigned kIdsRunHoursRange = 65016;
inline constexpr unsigned kIdsRunDaysRange = 65017;
inline constexpr unsigned kIdsRunCountRange = 65018;    // run-count limit
inline constexpr unsigned kIdsSingleCharKey = 61661;    // "can't set single char"

// Registers the texts above (the controls' constructors do it).
void RegisterInputStrings();
// The text of a string id in the current language.
QString InputText(unsigned id);
// A warning box owned by the field, captioned with the program's name.
void ShowFieldWarning(QWidget* field, unsigned textId);

}  // namespace velmora
