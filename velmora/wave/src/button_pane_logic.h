// What the channel button panes compute: bus filter values from member
// filter conditions, the condition cycles, the button rows and the row
// under a point.
#pragma once
#include "bus_conditions.h"
#include "condition_pictures.h"
#include "platform/painter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CVelmoraDoc;
class CViewItem;


// Height of the header band (the first button starts below it).
constexpr int kButtonHeaderHeight = 28;

// A bus filter value: mode 0 value valid, 1 all don't care, 2 mixed.
struct BusFilterValue {
    int mode = 1;
    int64_t value = -1;
};

// From the members' filter conditions and unit channels, in member order.
BusFilterValue ComputeBusFilterValue(const std::vector<int>& conditions, const std::vector<int>& channels);
// "OX%X" of the low 32 bits of a valid value, upper-cased; empty otherwise.
std::string BusFilterText(const BusFilterValue& v);

// The values a bus row takes from its member rows' conditions (a missing member adds a low bit
// to the trigger value and a don't-care member to the filter value), as the button panes keep them.
BusTriggerValue BusRowTriggerValue(const CVelmoraDoc& doc, const CViewItem& busRow);
BusFilterValue BusRowFilterValue(const CVelmoraDoc& doc, const CViewItem& busRow);
// "OX" and the whole value in upper-case hexadecimal (the printed signal table's text).
std::string WholeBusValueText(uint64_t value);

// The filter condition after a click: don't care -> high -> low -> don't care.
int NextFilterCondition(int condition);
// The trigger condition after a click; with the trigger module in use the edges are skipped.
int NextTriggerCondition(int condition, bool triggerModuleActive);

// The stored form of a bus trigger value (-1 all don't care, -2 mixed or edge, else the pattern).
uint64_t StoredBusTriggerValue(const BusTriggerValue& v);

// Top of the button band: header plus the expanded oscilloscope rows.
int ButtonBandTop(int dsoExpandedHeight);

// One button: the row it belongs to and its rectangle.
struct ButtonRow {
    int row = -1;
    plat::PRect rect;
};
// The buttons of the shown rows from the current row that fit into the client height.
std::vector<ButtonRow> LayoutButtons(const CVelmoraDoc& doc, int y0, int rowHeight, int left, int clientWidth,
                                     int clientHeight);
// The row under client height y, -1 for none.
int RowAtPoint(const CVelmoraDoc& doc, int y, int y0, int rowHeight);

// The filter condition of a unit channel, don't care outside the 32 filter channels.
int SafeFilterCondition(const CVelmoraDoc& doc, int channel);
// True when the trigger module is in use and the channel is its input or output channel.
bool IsTriggerModuleChannel(const CVelmoraDoc& doc, int channel);
// True when some channel below the unit's channel count has filter condition 1 or 2.
bool AnyFilterConditionSet(const CVelmoraDoc& doc);
// True when data compression of type 1 is on.
bool IsCompressionType1(const CVelmoraDoc& doc);

}  // namespace velmora
