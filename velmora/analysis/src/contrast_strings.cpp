/*
 * Supplies the English texts of the data contrast and hands them to the platform string table
 * under their ids. RegisterContrastStrings has to run before a text is looked up by its id, and
 * further calls do nothing.
 */
#include "contrast_strings.h"

#include "contrast_engine.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

// Most ids come from contrast_strings.h, but kIdsContrastRunning is defined in contrast_engine.h,
// hence that include. An id added to the enum has no text here until it also gets an entry.
const plat::StringEntry kContrastStrings[] = {
    {kIdsContrastResultColumn, "Contrast Result", nullptr, nullptr},
    {kIdsContrastStatColumn, "Error Stat.", nullptr, nullptr},
    {kIdsContrastSameFiles, "Please select the different files to contrast", nullptr, nullptr},
    {kIdsBasicNoData, "The basic file has no Waveform data!", nullptr, nullptr},
    {kIdsContrastNoData, "The contrast file has no Waveform data!", nullptr, nullptr},
    {kIdsAssignChannel, "Please assign the contrast channel!", nullptr, nullptr},
    {kIdsBusNotFound, "Bus channels cannot be found!", nullptr, nullptr},
    {kIdsStartAfterEnd, "The start point can't be greater then the end point!", nullptr, nullptr},
    {kIdsDisplayResult, "Display Result >>", nullptr, nullptr},
    {kIdsHideResult, "<< Hide Result", nullptr, nullptr},
    {kIdsPendingBegin, "Contrast Beginning Point,", nullptr, nullptr},
    {kIdsPendingEnd, "Contrast End Point,", nullptr, nullptr},
    {kIdsPendingBasic, "Basic File,", nullptr, nullptr},
    {kIdsPendingContrast, "Contrast File,", nullptr, nullptr},
    {kIdsPendingTolerance, "Error Tolerance,", nullptr, nullptr},
    {kIdsPerformAgain,
     "Perform the contrast when the condition has been changed?\nYes:please perform the contrast.\n"
     "No:please keep the original data and go to other points of difference.",
     nullptr, nullptr},
    {kIdsContrastSearchFailed, "The search is failed!", nullptr, nullptr},
    {kIdsContrastRunning, "The waveform can't be changed during contrasting.", nullptr, nullptr},
};

}  // namespace

void RegisterContrastStrings()
{
    // The static's initialiser runs on the first call only, even when threads call at once; the
    // comma expression drops the result of RegisterStrings and yields true.
    static const bool done = (plat::RegisterStrings(kContrastStrings), true);
    (void)done;
}

}  // namespace velmora
