// The texts of the data contrast by their string ids.
#pragma once

namespace velmora {

enum ContrastStringId : unsigned {
    kIdsContrastResultColumn = 160,      // "Contrast Result"
    kIdsContrastStatColumn = 161,        // "Error Stat."
    kIdsContrastSameFiles = 178,         // "Please select the different files to contrast"
    kIdsBasicNoData = 182,               // "The basic file has no Waveform data!"
    kIdsContrastNoData = 183,            // "The contrast file has no Waveform data!"
    kIdsAssignChannel = 184,             // "Please assign the contrast channel!"
    kIdsBusNotFound = 187,               // "Bus channels cannot be found!"
    kIdsStartAfterEnd = 65087,           // "The start point can't be greater then the end point!"
    kIdsDisplayResult = 65088,           // "Display Result >>"
    kIdsHideResult = 65089,              // "<< Hide Result"
    kIdsPendingBegin = 65090,            // "Contrast Beginning Point,"
    kIdsPendingEnd = 65091,              // "Contrast End Point,"
    kIdsPendingBasic = 65092,            // "Basic File,"
    kIdsPendingContrast = 65093,         // "Contrast File,"
    kIdsPendingTolerance = 65094,        // "Error Tolerance,"
    kIdsPerformAgain = 65095,            // the question before a step with changed settings
    kIdsContrastSearchFailed = 61577,    // "The search is failed!"
};

// Registers the texts (once).
void RegisterContrastStrings();

}  // namespace velmora
