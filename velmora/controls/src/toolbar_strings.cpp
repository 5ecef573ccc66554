/*
 * Holds the texts of the toolbar controls and enters them in the program's string table under the
 * ids of ToolbarString. Code that looks up one of these ids needs RegisterToolbarStrings to have
 * run first; repeated calls do no further work.
 */
#include "toolbar_strings.h"

#include <mutex>

#include "platform/string_table.h"

namespace velmora {

namespace {

// Each row pairs an id with its text. kIdsHeightRangeHead ends with a blank so that a number can
// follow it directly; trimming it would join the words to the number.
const plat::StringEntry kToolbarStrings[] = {
    {kIdsCountRange, "Please enter a number between 1 and 65535!", nullptr, nullptr},
    {kIdsHeightRange180, "Please enter a number between 1 and 180!", nullptr, nullptr},
    {kIdsPercentRange, "Please enter a number between 0% and 100%!", nullptr, nullptr},
    {kIdsPageRangeHead, "Please enter a number between!", nullptr, nullptr},
    {kIdsPageRangeTail, " ", nullptr, nullptr},
    {kIdsPercentRange1to99, "Please enter a number between 1% and 99%!", nullptr, nullptr},
    {kIdsHeightRangeHead, "Please enter a number between 1 and ", nullptr, nullptr},
    {kIdsCountLabel, " Count", nullptr, nullptr},
    {kIdsHeightLabel, "Height", nullptr, nullptr},
    {kIdsPageLabel, "Page", nullptr, nullptr},
    {kIdsTbStandard, "Standard", nullptr, nullptr},
    {kIdsTbTrigger, "Trigger", nullptr, nullptr},
    {kIdsTbRunStop, "Run/Stop", nullptr, nullptr},
    {kIdsTbSampling, "Sampling", nullptr, nullptr},
    {kIdsTbTriggerContent, "Trigger Content Set", nullptr, nullptr},
    {kIdsTbDisplayMode, "Display Mode", nullptr, nullptr},
    {kIdsTbTriggerDelay, "Trigger Delay", nullptr, nullptr},
    {kIdsTbData, "Data", nullptr, nullptr},
    {kIdsTbMousePattern, "Mouse Pattern", nullptr, nullptr},
    {kIdsTbZoom, "Zoom", nullptr, nullptr},
    {kIdsTbHeight, "Height", nullptr, nullptr},
    {kIdsTbWindows, "Windows", nullptr, nullptr},
    {kIdsTbFontSize, "Font Size", nullptr, nullptr},
    {kIdsTbContrastScreen, "Data Contrast/Screen Display", nullptr, nullptr},
};

}  // namespace

void RegisterToolbarStrings()
{
    // A second thread waits here until the first has finished registering. If that attempt throws,
    // the flag stays open and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kToolbarStrings); });
}

}  // namespace velmora
