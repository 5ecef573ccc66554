/*
 * Turns a document's rows and parameters into what the channel button panes show. For a bus, the
 * member rows are gathered in order, each member's condition is read, and a Compute function
 * reduces the list to one value. Layout and hit testing both walk the shown rows from the current
 * row, so callers should give them the same band top and row height. The document is only read,
 * and nothing is kept between calls.
 */
#include "button_pane_logic.h"

#include "velmora_doc.h"

#include <cstdio>

namespace velmora {

namespace {

// The member rows of a bus row, in member order (null where a member is missing).
std::vector<const CViewItem*> Members(const CVelmoraDoc& doc, const CViewItem* bus)
{
    std::vector<const CViewItem*> out;
    const int n = doc.GetChildChannelCount(bus);
    // A null member keeps its slot, because the position in this list becomes the bit number in
    // the filter value.
    for (int i = 0; i < n; ++i)
        out.push_back(doc.GetChildItem(bus, i));
    return out;
}

}  // namespace

BusTriggerValue BusRowTriggerValue(const CVelmoraDoc& doc, const CViewItem& busRow)
{
    std::vector<int> conditions;
    for (const CViewItem* m : Members(doc, &busRow))
        conditions.push_back(m ? m->GetTriggerCondition() : CViewItem::TrigLow);
    return ComputeBusTriggerValue(conditions);
}

BusFilterValue BusRowFilterValue(const CVelmoraDoc& doc, const CViewItem& busRow)
{
    std::vector<int> conditions, channels;
    for (const CViewItem* m : Members(doc, &busRow)) {
        const int channel = m ? m->GetChannel() : -1;
        conditions.push_back(SafeFilterCondition(doc, channel));
        channels.push_back(channel);
    }
    return ComputeBusFilterValue(conditions, channels);
}

std::string WholeBusValueText(uint64_t value)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "OX%llX", static_cast<unsigned long long>(value));
    return buf;
}

// Member i supplies bit i: condition 1 sets it, 2 leaves it clear and 0 means don't care.
// Conditions {1, 2, 1} give mode 0 with value 5, {0, 0} gives mode 1 and {0, 1} gives mode 2. An
// empty list gives mode 1, since that test comes first.
BusFilterValue ComputeBusFilterValue(const std::vector<int>& conditions, const std::vector<int>& channels)
{
    BusFilterValue out;
    bool all = true, none = true;
    uint64_t bits = 0;
    for (size_t i = 0; i < conditions.size(); ++i) {
        const int c = conditions[i];
        const int channel = i < channels.size() ? channels[i] : -1;
        // A member the value cannot describe makes it mixed.
        if (channel >= 64 || (c == 1 && i >= 64))
            return BusFilterValue{2, -1};
        all = all && c == 0;
        none = none && c != 0;
        if (c == 1)
            bits |= uint64_t{1} << i;
    }
    if (all)
        return BusFilterValue{1, -1};
    if (none)
        return BusFilterValue{0, static_cast<int64_t>(bits)};
    return BusFilterValue{2, -1};
}

std::string BusFilterText(const BusFilterValue& v)
{
    if (v.mode != 0)
        return std::string();
    char buf[24];
    std::snprintf(buf, sizeof buf, "OX%X", static_cast<unsigned>(static_cast<uint64_t>(v.value) & 0xFFFFFFFFu));
    return buf;
}

int NextFilterCondition(int condition)
{
    return condition >= 0 && condition < 2 ? condition + 1 : 0;
}

int NextTriggerCondition(int condition, bool triggerModuleActive)
{
    // With the module active, 2 steps to 3 and is sent back to 0, so the cycle is 0, 1, 2; without
    // it the cycle runs up to 5. An out-of-range condition restarts at 0.
    int next = condition >= 0 && condition < 5 ? condition + 1 : 0;
    if (triggerModuleActive && next > 2)
        next = 0;
    return next;
}

uint64_t StoredBusTriggerValue(const BusTriggerValue& v)
{
    switch (v.kind) {
    case BusTriggerValue::kAllDontCare:
        return ~uint64_t{0};
    case BusTriggerValue::kMixed:
        return ~uint64_t{1};
    default:
        return v.value;
    }
}

int ButtonBandTop(int dsoExpandedHeight)
{
    return kButtonHeaderHeight + dsoExpandedHeight;
}

std::vector<ButtonRow> LayoutButtons(const CVelmoraDoc& doc, int y0, int h, int left, int clientWidth,
                                     int clientHeight)
{
    std::vector<ButtonRow> out;
    const int first = doc.GetCurrentRow();
    if (first < 0 || h <= 0)
        return out;
    // The extra one covers a partly visible last row: a client height of 110 with rows of 18 gives
    // 82 / 18 + 1 = 5 buttons.
    const int count = (clientHeight - kButtonHeaderHeight) / h + 1;
    int k = 0;
    for (int r = first; r < doc.GetViewItemCount() && k < count; ++r) {
        const CViewItem* row = doc.GetViewItem(r);
        if (!row->IsShown())
            continue;
        ButtonRow b;
        b.row = r;
        b.rect.top = y0 + k * h;
        b.rect.bottom = b.rect.top + h - 1;
        b.rect.left = left;
        b.rect.right = clientWidth - 1;
        out.push_back(b);
        ++k;
    }
    return out;
}

int RowAtPoint(const CVelmoraDoc& doc, int y, int y0, int h)
{
    const int current = doc.GetCurrentRow();
    if (doc.GetViewItemCount() == 0 || y <= y0 || current < 0 || h <= 0)
        return -1;
    // Rounds up to a one-based button number: with y0 = 28 and h = 18, heights 29 to 46 give 1 and
    // 47 gives 2.
    const int c = (y - y0 + h - 1) / h;
    if (c > doc.GetShownItemCount())
        return -1;
    int k = 0;
    for (int r = current; r < doc.GetViewItemCount(); ++r) {
        if (doc.GetViewItem(r)->IsShown() && ++k == c)
            return r;
    }
    // Reached when fewer than c shown rows remain from the current row down; the point then counts
    // as the selected row.
    return doc.GetSelectedRow();
}

int SafeFilterCondition(const CVelmoraDoc& doc, int channel)
{
    if (channel < 0 || channel >= CParamClass::kFilterChannels)
        return 0;
    return doc.GetParam().GetFilterCondition(channel);
}

bool IsTriggerModuleChannel(const CVelmoraDoc& doc, int channel)
{
    const CParamClass& p = doc.GetParam();
    // A negative channel is refused before the search, so it cannot match a row whose own channel
    // is negative.
    if (!p.IsTriggerModuleActive() || channel < 0)
        return false;
    for (int id : {p.GetTcInItemId(), p.GetTcOutItemId()}) {
        const CViewItem* row = doc.FindViewItemById(id);
        if (row && row->GetChannel() == channel)
            return true;
    }
    return false;
}

bool AnyFilterConditionSet(const CVelmoraDoc& doc)
{
    for (int c = 0; c < doc.GetChannelCount() && c < CParamClass::kFilterChannels; ++c) {
        const int v = doc.GetParam().GetFilterCondition(c);
        if (v == 1 || v == 2)
            return true;
    }
    return false;
}

bool IsCompressionType1(const CVelmoraDoc& doc)
{
    return doc.GetParam().GetCompression() && doc.GetParam().GetCompressionType() == 1;
}

}  // namespace velmora
