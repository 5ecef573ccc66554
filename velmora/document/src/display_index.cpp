/*
 * Copies a document's capture settings into a basis, then works on that basis alone, so a loop
 * over many samples can build it once.
 */
#include "display_index.h"

#include <cmath>

#include "param_class.h"
#include "velmora_doc.h"

namespace velmora {

int ToDisplayIndex(int sample, const DisplayIndexBasis& b)
{
    const double l = static_cast<double>(b.recordLength);
    if (b.pageMode)
        return static_cast<int>(std::trunc(sample - b.triggerBar + (b.pageCount - 1) * l));
    // 64-bit, since depth times 100 passes 32 bits above about 42.9 million samples.
    const int64_t d = static_cast<int64_t>(b.memoryDepth) * (100 - b.triggerPercent) / 100 + b.triggerDelay;
    const double dd = static_cast<double>(d);
    // With l 2048 and d 1024, sample 1023 gives 0 and sample 0 gives -1023.
    if (d < static_cast<int64_t>(b.recordLength))
        return static_cast<int>(std::trunc(sample - (l - dd - 1)));
    return static_cast<int>(std::trunc(sample + (dd - l)));
}

DisplayIndexBasis DisplayIndexBasisOf(const CVelmoraDoc& doc)
{
    const CParamClass& p = doc.GetParam();
    DisplayIndexBasis b;
    b.recordLength = doc.GetRecordLength();
    b.memoryDepth = doc.GetMemoryDepth();
    b.triggerPercent = p.GetTriggerPercent();
    b.triggerDelay = p.GetRunTriggerDelay();
    b.pageMode = p.IsRunTriggerPageMode();
    b.pageCount = p.GetRunTriggerPage();
    // Used in page mode only; a fractional position is truncated toward zero after the
    // subtraction.
    b.triggerBar = doc.GetBarPos(0);
    return b;
}

int ToDisplayIndex(int sample, const CVelmoraDoc* doc)
{
    return doc ? ToDisplayIndex(sample, DisplayIndexBasisOf(*doc)) : 0;
}

}  // namespace velmora
