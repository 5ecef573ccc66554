// Packet-list page tables and radix answers.
#include "busmodule/packet_page.h"

#include <cstring>
#include <vector>

// Keeps the visibility and colours of a packet page and turns radix choices into counts and code
// lists. Items past kMaxItems are cut off, which keeps indices within the state that Reset fills
// from the item defaults. IsShown, Caption and Colour find their item through ItemOf, and Colour
// can change the stored colour until the next Reset. The radix functions use bases 0 to 3 as
// indices, for the counts in a query and for m_list1 to m_list4.
PacketPage::PacketPage(std::span<const PacketPageItem> items, std::span<const uint16_t> hidden)
    : m_items(items.size() > kMaxItems ? items.first(kMaxItems) : items), m_hidden(hidden)
{
    Reset();
}

void PacketPage::Reset()
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        m_shown[i] = m_items[i].shown;
        m_colour[i] = m_items[i].colour;
    }
}

// If two items list the same kind, the earlier one wins; -1 means that no item has it.
int PacketPage::ItemOf(uint16_t kind) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        for (uint16_t k : m_items[i].kinds)
            if (k == kind)
                return static_cast<int>(i);
    return -1;
}

bool PacketPage::IsShown(uint16_t kind) const
{
    const int i = ItemOf(kind);
    if (i >= 0)
        return m_shown[i] != 0;
    // The hidden list matters only for kinds that belong to no item; a kind in neither place is
    // shown.
    for (uint16_t k : m_hidden)
        if (k == kind)
            return false;
    return true;
}

void PacketPage::Caption(uint16_t kind, char* out) const
{
    const int i = ItemOf(kind);
    // Without an item or a caption, out keeps what the caller put there.
    if (out && i >= 0 && m_items[static_cast<size_t>(i)].caption) {
        std::strncpy(out, m_items[static_cast<size_t>(i)].caption, kPacketItemTextSize - 1);
        out[kPacketItemTextSize - 1] = 0;
    }
}

void PacketPage::Colour(uint16_t kind, int32_t* colour, int32_t direction)
{
    const int i = ItemOf(kind);
    if (i < 0 || !colour)
        return;
    // Direction 1 stores the caller's colour; any other value reads the current one back.
    if (direction == 1)
        m_colour[i] = static_cast<uint32_t>(*colour);
    else
        *colour = static_cast<int32_t>(m_colour[i]);
}

bool PacketPage::DescribeShown() const
{
    // The item that lists kind 0 decides; a page without such an item answers false.
    const int i = ItemOf(0);
    return i >= 0 && m_shown[i] != 0;
}

void AnswerDisplayRadix(const RadixChoice& choice, CBusCodeQuery& query)
{
    query.m_bOverride = choice.active ? 1 : 0;
    // The number is added to what the query already holds, so it has to start from cleared counts.
    // Three kinds in base 2 raise m_nCount[2] by 3; a base outside 0 to 3 sets the override but
    // counts nothing.
    if (choice.active && choice.base >= 0 && choice.base < 4)
        query.m_nCount[choice.base] += static_cast<int32_t>(choice.kinds.size());
}

void AnswerRadixKindLists(const RadixChoice& choice, CBusCodeLists& lists)
{
    BusKindArray<uint16_t>* byBase[4] = {&lists.m_list1, &lists.m_list2, &lists.m_list3, &lists.m_list4};
    for (int base = 0; base < 4; ++base) {
        // At most one list gets the kinds: base 2 fills m_list3, and the other three are given an
        // empty span.
        const bool chosen = choice.active && choice.base == base;
        byBase[base]->FillInPlace(chosen ? choice.kinds : std::span<const uint16_t>());
    }
}

void FillRadixLists(CBusCodeLists& lists, const RadixKindsByBase& byBase)
{
    BusKindArray<uint16_t>* lists4[4] = {&lists.m_list1, &lists.m_list2, &lists.m_list3, &lists.m_list4};
    for (int base = 0; base < 4; ++base)
        lists4[base]->FillInPlace(byBase[static_cast<size_t>(base)]);
}

void AnswerGroupedDisplayRadix(bool active, std::span<const RadixGroup> groups, CBusCodeQuery& query)
{
    query.m_bOverride = active ? 1 : 0;
    if (!active)
        return;
    // Groups that share a base add up: two kinds and three kinds in base 1 raise m_nCount[1] by 5.
    for (const RadixGroup& g : groups)
        if (g.base >= 0 && g.base < 4)
            query.m_nCount[g.base] += static_cast<int32_t>(g.kinds.size());
}

void AnswerGroupedRadixKindLists(bool active, std::span<const RadixGroup> groups, CBusCodeLists& lists)
{
    // Groups of the same base are joined in order first, so that each list is filled just once.
    // When inactive, all four stay empty and are passed on that way.
    RadixKindsByBase byBase;
    if (active)
        for (const RadixGroup& g : groups)
            if (g.base >= 0 && g.base < 4)
                byBase[static_cast<size_t>(g.base)].insert(byBase[static_cast<size_t>(g.base)].end(),
                                                           g.kinds.begin(), g.kinds.end());
    FillRadixLists(lists, byBase);
}
