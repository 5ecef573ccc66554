// The set-up dialogs' texts by id.
#pragma once
#include "doc_strings.h"

namespace velmora {

enum SetupStringId : unsigned {
    kIdsCheckCharacters = IDS_CHECK_CHARACTERS,  // shared with the other dialogs (the document's texts)
    kIdsPerfectValue = IDS_PERFECT_VALUE,
    kIdsFilterCondition = 61496,
    kIdsTriggerCondition = 61497,
    kIdsPort = 61556,
    kIdsExternalRange = 65051,
    kIdsTrCondition = 61650,      // " Tr.Condition"
    kIdsFiCondition = 61651,      // " Fi.Condition"
    kIdsAssignment = 61498,       // "Assignment"
    kIdsCount = 61646,            // "  Count"
    kIdsBusTooWide = 65044,       // "Each Bus allows 64 signal channels at most."
    kIdsUserDefined = 142,        // "User Defined"
    kIdsTriggerDelayCaption = 260,
    kIdsTriggerContentCaption = 261,
    kIdsTriggerRangeCaption = 406,
    kIdsSheetOk = 61461,
    kIdsSheetCancel = 61462,
    kIdsSheetHelp = 61463,
    kIdsSheetDefault = 61464,
    kIdsStartPos = 61652,         // "Start Pos"
    kIdsEndPos = 61653,           // "End Pos"
    kIdsRangeTimes = 65007,       // "times"
    kIdsRangeSecond = 65008,      // .. 65011 "day"
    kIdsRangeTimeSample = 65012,
    kIdsRangeFrequencySample = 65013,
};

// Registers the texts (once).
void RegisterSetupStrings();

}  // namespace velmora
