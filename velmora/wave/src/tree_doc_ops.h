// Document steps the signal tree and its form share: the busy state, the
// selection rule, the compression limit of a channel, inverting a channel's
// levels and the stacked scope's trigger channel.
#pragma once

namespace velmora {

class CVelmoraDoc;
class CViewItem;

namespace treeops {

// A capture runs or a search dialog (waveform Find, Find Pulse Width, listing Find) is open.
bool IsBusy(const CVelmoraDoc& doc);
// Makes a shown row the selected row (true); no row: -1 (false); a hidden row: unchanged (false).
bool SelectRow(CVelmoraDoc& doc, int row);
// With sample compression on, the unit channel must be below 16 (type 2) or 24 (other types).
bool WithinCompressionLimit(const CVelmoraDoc& doc, const CViewItem& row);
// Inverts the levels of a data channel (a transition at sample 0 in front) or undoes it.
void InvertChannel(CVelmoraDoc& doc, int dataChannel);
void RestoreChannel(CVelmoraDoc& doc, int dataChannel);
// Stacked units enabled side by side with the scope.
bool IsDsoStacked(const CVelmoraDoc& doc);
// In that mode the stacking's sync channel rows get its condition, every other channel row none.
void ApplyDsoStackedTrigger(CVelmoraDoc& doc);
// Rows exist and none of them is shown.
bool AllRowsHidden(const CVelmoraDoc& doc);
// Unit channel of the trigger module's output row (1 when no row has its id).
int TriggerModuleOutChannel(const CVelmoraDoc& doc);

}  // namespace treeops
}  // namespace velmora
