#include "setup_strings.h"

#include "platform/string_table.h"

namespace velmora {

namespace {
const plat::StringEntry kSetupStrings[] = {
    {kIdsCheckCharacters, "Please check the characters you enter", nullptr, nullptr},
    {kIdsPerfectValue, "Perfect value is:", nullptr, nullptr},
    {kIdsFilterCondition, "Filter Condition", nullptr, nullptr},
    {kIdsTriggerCondition, "Trigger Condition", nullptr, nullptr},
    {kIdsPort, "Port", nullptr, nullptr},
    {kIdsExternalRange, "Input Range of External Clock:", nullptr, nullptr},
    {kIdsTrCondition, " Tr.Condition", nullptr, nullptr},
    {kIdsFiCondition, " Fi.Condition", nullptr, nullptr},
    {kIdsAssignment, "Assignment", nullptr, nullptr},
    {kIdsCount, "  Count", nullptr, nullptr},
    {kIdsBusTooWide, "Each Bus allows 64 signal channels at most.", nullptr, nullptr},
};
}  // namespace

void RegisterSetupStrings()
{
    static const bool done = (plat::RegisterStrings(kSetupStrings), true);
    (void)done;
}

}  // namespace velmora
