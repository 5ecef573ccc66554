// Bus item results: records, field kinds, colour rules, marks and names.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bus_data_item.h"

// Serves the decoded records to callers and adds colours, names and value groups to them. Records
// are reached by index or, through FindRecordAtPos, by position, and a record's kind leads to its
// entry in m_items. Colour rules and marks are kept in lists of their own and painted into m_store
// by the Apply methods. CollectValueGroups fills m_groupValues and m_nGroups, which
// GetValueGroupText reads, so the collection has to run first.
uint32_t CBusDataItem::GetRecordSpan(int i) const
{
    const int n = GetRecordCount();
    if (i < 0 || i >= n)
        return 0;
    // A record lasts until the next one starts, the last until the end of the recording.
    const uint32_t end = i + 1 < n ? GetRecordPos(i + 1) : (m_pDoc ? m_pDoc->GetRecordLength() : 0);
    const uint32_t pos = GetRecordPos(i);
    // Positions are unsigned: a record at 900 in a recording of 800 would otherwise give a huge
    // span. Without a document the last record gets 0 as well.
    return end > pos ? end - pos : 0;
}

// A bad index returns 0 and leaves value and kind as they were. A valid record can also have a
// span of 0, so callers that must tell the two apart have to check the index.
uint32_t CBusDataItem::ReadRecord(int i, int64_t& value, int16_t& kind) const
{
    if (i < 0 || i >= GetRecordCount())
        return 0;
    value = GetRecordValue(i);
    kind = GetRecordKind(i);
    return GetRecordSpan(i);
}

bool CBusDataItem::DeleteRecord(int i)
{
    if (i < 0 || i >= GetRecordCount())
        return false;
    return m_store.Delete(i);
}

bool CBusDataItem::GetRecordText(int i, std::string& text) const
{
    if (i < 0 || i >= GetRecordCount())
        return false;
    const uint32_t c = m_store.GetBusCByAry(i);
    // The record holds an index into m_texts. When no text has that index, text keeps what the
    // caller put in it and the result is still true, as true only says that the record exists.
    if (c < static_cast<uint32_t>(m_texts.GetCount()))
        text = m_texts.GetText(static_cast<int>(c));
    return true;
}

// Returns 0 both for no record and for a record that starts at 0.
uint32_t CBusDataItem::GetRecordPosAtPos(uint32_t p) const
{
    const int i = FindRecordAtPos(p);
    return i < 0 ? 0 : GetRecordPos(i);
}

// A negative value comes back as its unsigned bit pattern, so the -1 of a filter gap reads as all
// ones; 0 may also mean that no record was found.
uint64_t CBusDataItem::GetValueAtPos(uint32_t p) const
{
    const int i = FindRecordAtPos(p);
    return i < 0 ? 0 : static_cast<uint64_t>(GetRecordValue(i));
}

uint16_t CBusDataItem::GetKindAtPos(uint32_t p) const
{
    const int i = FindRecordAtPos(p);
    return i < 0 ? 0 : static_cast<uint16_t>(GetRecordKind(i));
}

// Returns what is left of the record from p on, not its whole span: for a record from 100 to 150,
// p = 120 gives 30. When nothing is found, index is negative and value and kind stay unset.
uint32_t CBusDataItem::ReadRecordAtPos(uint32_t p, int& index, int64_t& value, int16_t& kind) const
{
    index = FindRecordAtPos(p);
    if (index < 0)
        return 0;
    value = GetRecordValue(index);
    kind = GetRecordKind(index);
    const uint32_t end = index + 1 < GetRecordCount() ? GetRecordPos(index + 1) : (m_pDoc ? m_pDoc->GetRecordLength() : 0);
    return end > p ? end - p : 0;
}

// ---------------------------------------------------------------- field kinds

bool CBusDataItem::GetPacketItem(int i, int& kind, uint32_t& colour, std::string& name, int& width) const
{
    if (i < 0 || i >= GetPacketItemCount())
        return false;
    const PacketItemCopy& c = m_items[static_cast<size_t>(i)];
    kind = c.kind;
    colour = c.colour;
    name = c.name;
    width = c.width;
    return true;
}

// The outputs are written only when the index is valid, as GetPacketItem checks it first.
bool CBusDataItem::GetPacketItemEx(int i, int& kind, uint32_t& colour, std::string& name, int& width,
                                   std::string& shortName) const
{
    if (!GetPacketItem(i, kind, colour, name, width))
        return false;
    shortName = m_items[static_cast<size_t>(i)].shortName;
    return true;
}

bool CBusDataItem::AddPacketItem(int kind, uint32_t colour, const std::string& name, int width)
{
    try {
        // The short name stays empty for an item added this way.
        m_items.push_back({kind, colour, name, width, {}});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Looks a field kind up in the order the items were added, so the first of two equal kinds wins.
bool CBusDataItem::FindPacketItem(int kind, uint32_t& colour, std::string& name, int& width) const
{
    // Both sides are cut to 16 bits because record kinds are signed 16-bit numbers: a kind of
    // 0x8001 arrives as -32767 and still matches 32769.
    for (const PacketItemCopy& c : m_items)
        if (static_cast<uint16_t>(c.kind) == static_cast<uint16_t>(kind)) {
            colour = c.colour;
            name = c.name;
            width = c.width;
            return true;
        }
    return false;
}

// Follows the same matching rule as FindPacketItem and also hands out the short name.
bool CBusDataItem::FindPacketItemText(int kind, uint32_t& colour, std::string& name, int& width,
                                      std::string& shortName) const
{
    for (const PacketItemCopy& c : m_items)
        if (static_cast<uint16_t>(c.kind) == static_cast<uint16_t>(kind)) {
            colour = c.colour;
            name = c.name;
            width = c.width;
            shortName = c.shortName;
            return true;
        }
    return false;
}

// This and the next two lookups drop the parts not asked for; the caller's variable keeps its
// value when the kind is unknown.
bool CBusDataItem::GetKindColor(int kind, uint32_t& colour) const
{
    std::string name;
    int width = 0;
    return FindPacketItem(kind, colour, name, width);
}

bool CBusDataItem::GetKindWidth(int kind, int& width) const
{
    uint32_t colour = 0;
    std::string name;
    return FindPacketItem(kind, colour, name, width);
}

bool CBusDataItem::GetKindName(int kind, std::string& name) const
{
    uint32_t colour = 0;
    int width = 0;
    return FindPacketItem(kind, colour, name, width);
}

bool CBusDataItem::GetKindRadix(int kind, int& base) const
{
    if (m_codeQuery.m_bOverride == 0)
        return false;
    // List 3 hexadecimal first, then decimal, binary, ASCII.
    static constexpr int kOrder[4][2] = {{3, 1}, {2, 2}, {1, 3}, {4, 4}};
    // The order settles a kind that is in several lists: one in lists 3 and 2 becomes hexadecimal.
    // The result is a code from 1 to 4, not the number base itself.
    for (const auto& [list, radix] : kOrder)
        if (m_codeLists.ContainsInList(list, static_cast<uint16_t>(kind))) {
            base = radix;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- colour rules and marks

bool CBusDataItem::AddFlagRule(int condition, int64_t a, int64_t b, uint32_t colour)
{
    // The rule is only stored here; records change colour when the rules are applied.
    auto rule = std::make_unique<CFlagUnit>();
    rule->m_wCondition = static_cast<uint16_t>(condition);
    rule->m_nValueA = a;
    rule->m_nValueB = b;
    rule->m_crColor = colour;
    m_rules.push_back(std::move(rule));
    return true;
}

bool CBusDataItem::GetFlagRule(int i, int& condition, int64_t& a, int64_t& b, uint32_t& colour) const
{
    if (i < 0 || i >= GetFlagRuleCount())
        return false;
    const CFlagUnit& r = *m_rules[static_cast<size_t>(i)];
    condition = r.m_wCondition;
    a = r.m_nValueA;
    b = r.m_nValueB;
    colour = r.m_crColor;
    return true;
}

// Takes the index unchecked, as the records may not be decoded yet; the range is tested when marks
// are painted.
bool CBusDataItem::AddDataMark(int index, uint32_t colour)
{
    auto mark = std::make_unique<CDataUnit>();
    mark->m_nIndex = index;
    mark->m_crColor = colour;
    m_marks.push_back(std::move(mark));
    return true;
}

bool CBusDataItem::GetDataMark(int i, int& index, uint32_t& colour) const
{
    if (i < 0 || i >= GetDataMarkCount())
        return false;
    index = m_marks[static_cast<size_t>(i)]->m_nIndex;
    colour = m_marks[static_cast<size_t>(i)]->m_crColor;
    return true;
}

// Both range ends belong to the range: with a = 10 and b = 20, the value 20 meets condition 2 and
// not 3. If a is above b, condition 2 matches nothing and condition 3 everything. An unknown
// condition matches nothing.
bool CBusDataItem::MatchFlagCondition(int condition, int64_t value, int64_t a, int64_t b)
{
    switch (condition) {
    case 0: return value == a;
    case 1: return value != a;
    case 2: return a <= value && value <= b;
    case 3: return value < a || value > b;
    default: return false;
    }
}

void CBusDataItem::ApplyFlagRule(int condition, int64_t a, int64_t b, uint32_t colour)
{
    // In this format the rule's limits are compared with the signed number shown as text, not with
    // the raw bits.
    const bool signMagnitude = m_pDoc && m_pDoc->GetValueFormat() == 5 && m_nChannelCount > 1;
    for (int i = 0; i < GetRecordCount(); ++i) {
        int64_t v = GetRecordValue(i);
        if (signMagnitude) {
            // Only the low 32 bits of the value take part; the text is then read back as a decimal
            // number.
            const std::string text = m_pDoc->ValueToSignMagnitudeText(static_cast<int32_t>(v & 0xFFFFFFFF), m_nChannelCount);
            v = std::strtoll(text.c_str(), nullptr, 10);
        }
        if (MatchFlagCondition(condition, v, a, b))
            m_store.SetBusAryClr(i, colour);
    }
}

// Rules run in list order, so the last one that matches a record sets its colour. A new decode
// pass refills the store with the bus colour, after which rules and marks must be applied again.
void CBusDataItem::ApplyFlagRules()
{
    for (const auto& r : m_rules)
        ApplyFlagRule(r->m_wCondition, r->m_nValueA, r->m_nValueB, r->m_crColor);
}

void CBusDataItem::ApplyDataMarks()
{
    for (const auto& m : m_marks) {
        if (m->m_nIndex < 0 || m->m_nIndex >= GetRecordCount())
            break;
        m_store.SetBusAryClr(m->m_nIndex, m->m_crColor);
    }
}

bool CBusDataItem::MarkRecord(int i, uint32_t colour)
{
    if (i < 0 || i >= GetRecordCount())
        return false;
    // The list entry lets later passes paint the mark again; the call below shows it at once.
    AddDataMark(i, colour);
    m_store.SetBusAryClr(i, colour);
    return true;
}

// ---------------------------------------------------------------- names

std::string CBusDataItem::GetDisplayName(bool withName) const
{
    const std::string name = m_pDoc ? m_pDoc->GetRowName(m_nBusId) : std::string();
    // A plain bus shows its row name whatever withName says.
    if (!m_bProtocolBus)
        return name + "(Bus)";
    // With no module bound there is no suffix, so the row name is returned even when withName is
    // false.
    if (!m_pTable)
        return name;
    // Row "Bus1" with short name "I2C" gives "Bus1(I2C)", or only "(I2C)" without the name.
    const std::string suffix = GetModuleSuffix();
    return withName ? name + suffix : suffix;
}

std::string CBusDataItem::GetModuleSuffix() const
{
    if (!m_bProtocolBus || !m_pTable)
        return {};
    return std::string("(") + (m_pTable->shortName ? m_pTable->shortName : "") + ")";
}

// ---------------------------------------------------------------- value groups

bool CBusDataItem::IsGroupEqual(const std::vector<int64_t>& a, const std::vector<int64_t>& b)
{
    return a == b;
}

bool CBusDataItem::IsGroupKnown()
{
    const size_t n = m_group.size();
    if (n == 0)
        return false;
    // Groups lie end to end in one flat list, so the step is a whole group: 1, 2, 3, 4 with n = 2
    // holds {1, 2} and {3, 4}, but not {2, 3}.
    for (size_t at = 0; at + n <= m_groupValues.size(); at += n) {
        m_groupCompare.assign(m_groupValues.begin() + static_cast<std::ptrdiff_t>(at),
                              m_groupValues.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (IsGroupEqual(m_groupCompare, m_group))
            return true;
    }
    return false;
}

int CBusDataItem::CollectValueGroups(std::span<const uint16_t> kinds, int size)
{
    if (!m_bProtocolBus || size < 1)
        return 0;
    // The size is both the length of a group and the limit on how many kinds are looked at.
    const std::span<const uint16_t> listed = kinds.first(std::min(kinds.size(), static_cast<size_t>(size)));
    m_groupValues.clear();
    m_group.clear();
    m_nGroups = 0;
    int length = 0;
    for (int i = 0; i < GetRecordCount(); ++i) {
        const uint16_t kind = static_cast<uint16_t>(GetRecordKind(i));
        // Records of other kinds are passed over and do not break up a group.
        if (std::find(listed.begin(), listed.end(), kind) == listed.end())
            continue;
        m_group.push_back(GetRecordValue(i));
        // With size 2, the values 1, 2, 1, 2, 3, 4, 5 give the groups {1, 2} and {3, 4}: the
        // repeat is not stored again.
        if (++length == size) {
            length = 0;
            if (!IsGroupKnown()) {
                ++m_nGroups;
                m_groupValues.insert(m_groupValues.end(), m_group.begin(), m_group.end());
            }
            m_group.clear();
        }
    }
    // A group still incomplete at the last record is dropped.
    m_group.clear();
    m_groupCompare.clear();
    return m_nGroups;
}

// The size must be the one used for collecting, since it locates group n in the flat list. A group
// of 16 and 255 gives ":0X100XFF".
std::string CBusDataItem::GetValueGroupText(int n, int size) const
{
    if (n < 0 || n >= m_nGroups || size < 1)
        return {};
    std::string text = ":";
    const size_t first = static_cast<size_t>(n) * static_cast<size_t>(size);
    for (size_t k = first; k < first + static_cast<size_t>(size) && k < m_groupValues.size(); ++k) {
        char value[16];
        // Cut to 32 bits, the text takes at most 10 characters and the end mark, which fits the
        // buffer.
        std::snprintf(value, sizeof value, "0X%X", static_cast<unsigned>(m_groupValues[k] & 0xFFFFFFFF));
        text += value;
    }
    return text;
}
