// The set-up dialogs' texts by id.
#pragma once

namespace velmora {

enum SetupStringId : unsigned {
    kIdsCheckCharacters = 61494,  // "Please check the characters you enter"
    kIdsPerfectValue = 61495,     // "Perfect value is:"
    kIdsFilterCondition = 61496,
    kIdsTriggerCondition = 61497,
    kIdsPort = 61556,
    kIdsExternalRange = 65051,
    kIdsTrCondition = 61650,      // " Tr.Condition"
    kIdsFiCondition = 61651,      // " Fi.Condition"
    kIdsAssignment = 61498,       // "Assignment"
    kIdsCount = 61646,            // "  Count"
    kIdsBusTooWide = 65044,       // "Each Bus allows 64 signal channels at most."
};

// Registers the texts (once).
void RegisterSetupStrings();

}  // namespace velmora
