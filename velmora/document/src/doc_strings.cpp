// The document's string table rows.
#include "doc_strings.h"

#include "platform/string_table.h"

#include <mutex>

namespace velmora {

namespace {
// Pairs the document's string ids with their texts in a static table, which
// RegisterDocumentStrings hands to the platform's string table on its first call. Some entries are
// sentence fragments whose leading or trailing spaces are part of the text, so trimming them would
// run joined words together.
const plat::StringEntry kDocStrings[] = {
    {IDS_CANNOT_OPEN, "Can not Open ", nullptr, nullptr},
    {IDS_FILE_SUFFIX, " File!", nullptr, nullptr},
    {IDS_PLEASE_USE, "Please Use ", nullptr, nullptr},
    {IDS_OPEN_FILE, " Open File!", nullptr, nullptr},
    {IDS_OTHER_SERIES, "The Software can't open the file of the  other Series!", nullptr, nullptr},
    {IDS_UNIT_LOST,
     "The USB cable has been disconnected or device was powered off.\nPlease Check it ,and restart the software.",
     nullptr, nullptr},
    {IDS_BAR_NAME_EMPTY, "The name can't empty!", nullptr, nullptr},
    {IDS_FILE_CHANGED, "The file has changed!\r\nDo you want to save it before exiting?", nullptr, nullptr},
    {IDS_CUSTOMIZE, "Customize", nullptr, nullptr},
    {IDS_TRIGGER_PROPERTY, "Trigger Property", nullptr, nullptr},
    {IDS_COLOR_SETTING, "Color Setting", nullptr, nullptr},
    {IDS_DELAY_TIME_RANGE, "Please input the Delay Time within the following value:", nullptr, nullptr},
    {IDS_DELAY_CLOCK_RANGE, "Please input the Clock within the following value:", nullptr, nullptr},
    {IDS_DISK_TOO_LOW, "The software detects that the free hard disk space in your PC is too low!", nullptr, nullptr},
    {IDS_FILE_EXISTS_REPLACE, "The file has existed. Do you want to replace it?", nullptr, nullptr},
    {IDS_CHECK_CHARACTERS, "Please check the characters you enter", nullptr, nullptr},
    {IDS_PERFECT_VALUE, "Perfect value is:", nullptr, nullptr},
};
} // namespace

// May be called repeatedly and from several threads: later calls return without registering again.
void RegisterDocumentStrings()
{
    static std::once_flag once;
    // Threads that arrive during the first registration wait for it to finish, and if it throws,
    // the flag stays unset and the next call tries again.
    std::call_once(once, [] { plat::RegisterStrings(kDocStrings); });
}

} // namespace velmora
