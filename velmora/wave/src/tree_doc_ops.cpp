/*
 * Answers small questions about the document and forwards single steps to it, keeping no state of
 * its own. The questions are worked out afresh at each call from the document's parameters and
 * rows, so the answers follow a changed setting at once.
 */
#include "tree_doc_ops.h"

#include "velmora_doc.h"

namespace velmora::treeops {

namespace {

constexpr int kCompressed16Limit = 16;
constexpr int kCompressed24Limit = 24;
constexpr int kChannelStackMode = 2;

}  // namespace

bool IsBusy(const CVelmoraDoc& doc)
{
    return doc.IsRunning() || doc.IsSearchDialogOpen();
}

bool SelectRow(CVelmoraDoc& doc, int row)
{
    return doc.SelectRow(row);
}

bool WithinCompressionLimit(const CVelmoraDoc& doc, const CViewItem& row)
{
    const CParamClass& p = doc.GetParam();
    if (!p.GetCompression())
        return true;
    // With type 2, channel 15 passes and 16 fails; with another type, 23 passes and 24 fails.
    return row.GetChannel() < (p.GetCompressionType() == 2 ? kCompressed16Limit : kCompressed24Limit);
}

void InvertChannel(CVelmoraDoc& doc, int dataChannel)
{
    doc.InsertLeadingTransition(dataChannel);
}

void RestoreChannel(CVelmoraDoc& doc, int dataChannel)
{
    doc.RemoveLeadingTransition(dataChannel);
}

bool IsDsoStacked(const CVelmoraDoc& doc)
{
    const CStackedUnits& s = doc.GetParam().GetStackedUnits();
    return s.m_bEnabled != 0 && s.m_nMode == kChannelStackMode;
}

void ApplyDsoStackedTrigger(CVelmoraDoc& doc)
{
    doc.ApplyDsoStackedTrigger();
}

bool AllRowsHidden(const CVelmoraDoc& doc)
{
    const int n = doc.GetViewItemCount();
    for (int i = 0; i < n; ++i)
        if (const CViewItem* row = doc.GetViewItem(i); row && row->IsShown())
            return false;
    // An empty document gives false, so having no rows is not mistaken for having hidden them all.
    return n > 0;
}

int TriggerModuleOutChannel(const CVelmoraDoc& doc)
{
    const CViewItem* row = doc.FindViewItemById(doc.GetParam().GetTcOutItemId());
    return row ? row->GetChannel() : 1;
}

}  // namespace velmora::treeops
