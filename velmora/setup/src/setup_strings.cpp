/*
 * Keeps the English texts of the set-up dialogs in a table keyed by id and registers them with the
 * platform's string table. RegisterSetupStrings has to run before one of these ids is loaded,
 * which the filter dialog ensures at the top of its constructor.
 */
#include "setup_strings.h"

#include "platform/string_table.h"

namespace velmora {

namespace {
// The time units use consecutive ids from kIdsRangeSecond, 65008 to 65011. A fifth unit would
// collide with kIdsRangeTimeSample at 65012. Leading blanks belong to the texts.
const plat::StringEntry kSetupStrings[] = {
    {kIdsFilterCondition, "Filter Condition", nullptr, nullptr},
    {kIdsTriggerCondition, "Trigger Condition", nullptr, nullptr},
    {kIdsPort, "Port", nullptr, nullptr},
    {kIdsExternalRange, "Input Range of External Clock:", nullptr, nullptr},
    {kIdsTrCondition, " Tr.Condition", nullptr, nullptr},
    {kIdsFiCondition, " Fi.Condition", nullptr, nullptr},
    {kIdsAssignment, "Assignment", nullptr, nullptr},
    {kIdsCount, "  Count", nullptr, nullptr},
    {kIdsBusTooWide, "Each Bus allows 64 signal channels at most.", nullptr, nullptr},
    {kIdsUserDefined, "User Defined", nullptr, nullptr},
    {kIdsTriggerDelayCaption, "Trigger Delay", nullptr, nullptr},
    {kIdsTriggerContentCaption, "Trigger Content", nullptr, nullptr},
    {kIdsTriggerRangeCaption, "Trigger Range", nullptr, nullptr},
    {kIdsSheetOk, "OK", nullptr, nullptr},
    {kIdsSheetCancel, "Cancel", nullptr, nullptr},
    {kIdsSheetHelp, "Help", nullptr, nullptr},
    {kIdsSheetDefault, "Default", nullptr, nullptr},
    {kIdsStartPos, "Start Pos", nullptr, nullptr},
    {kIdsEndPos, "End Pos", nullptr, nullptr},
    {kIdsRangeTimes, "times", nullptr, nullptr},
    {kIdsRangeSecond, "second", nullptr, nullptr},
    {kIdsRangeSecond + 1, "minute", nullptr, nullptr},
    {kIdsRangeSecond + 2, "hour", nullptr, nullptr},
    {kIdsRangeSecond + 3, "day", nullptr, nullptr},
    {kIdsRangeTimeSample, "Time Sample", nullptr, nullptr},
    {kIdsRangeFrequencySample, "Frequency Sample", nullptr, nullptr},
};
}  // namespace

void RegisterSetupStrings()
{
    RegisterDocumentStrings();
    // The initialiser of a local static runs once, so repeated calls do not register the table
    // again. The comma expression only supplies a value to store.
    static const bool done = (plat::RegisterStrings(kSetupStrings), true);
    (void)done;
}

}  // namespace velmora
