// The index of a sample as the user sees it: counted from the trigger point
// (or from the first trigger page), the same for the windows, Find and the exports.
#pragma once
#include <cstdint>

namespace velmora {

class CVelmoraDoc;

// What the index shown to the user depends on.
struct DisplayIndexBasis {
    uint32_t recordLength = 0;   // L
    uint32_t memoryDepth = 0;
    int triggerPercent = 50;
    int triggerDelay = 0;        // in effect for the run
    bool pageMode = false;       // the run used trigger-page mode
    int pageCount = 1;           // in effect for the run
    double triggerBar = 0.0;     // position of bar T
};
int ToDisplayIndex(int sample, const DisplayIndexBasis& b);
// The basis of a document's capture.
DisplayIndexBasis DisplayIndexBasisOf(const CVelmoraDoc& doc);
// The index of a sample of the document's capture (0 without a document).
int ToDisplayIndex(int sample, const CVelmoraDoc* doc);

}  // namespace velmora
