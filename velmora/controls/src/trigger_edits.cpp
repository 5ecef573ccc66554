/*
 * Derives the trigger page count's upper limit from the RAM depth on each request, using RAM index
 * 0 without a document.
 */
#include "trigger_edits.h"

#include "velmora_doc.h"

namespace velmora {

NumberRule TriggerPageRule(int ramIndex)
{
    const int high = 16777215 / RamDepthOfIndex(ramIndex) + 1;
    return {1, high, false, "Please enter a number between 1 and " + std::to_string(high) + "!", "1", 1};
}

NumberRule CTriggerPageEdit::Rule() const
{
    return TriggerPageRule(m_doc ? m_doc->GetParam().GetRamSizeIndex() : 0);
}

}  // namespace velmora
