// A module's packet-list page as tables: which field kinds each list item
// stands for, with its caption and its shown flag and colour (module memory
// only, so every load starts from the defaults), plus the kinds the list never
// shows. The display-radix answers come from one choice of base and kinds.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "busmodule/bus_module.h"

struct PacketPageItem {
    const char* caption;                // written by GetPacketItemCaption; nullptr: none
    std::span<const uint16_t> kinds;    // field kinds the item stands for (0: the description line)
    uint8_t shown;                      // defaults
    uint32_t colour;
};

class PacketPage {
public:
    // items and hidden must outlive the page.
    PacketPage(std::span<const PacketPageItem> items, std::span<const uint16_t> hidden);

    // The item that stands for kind, or -1.
    int ItemOf(uint16_t kind) const;
    // An item's shown flag, or the hidden list's false, or true for any other kind.
    bool IsShown(uint16_t kind) const;
    // Writes the caption of kind's item into out (260 bytes); other kinds leave out alone.
    void Caption(uint16_t kind, char* out) const;
    // Direction 1 stores *colour into kind's item; any other direction reads it out.
    void Colour(uint16_t kind, int32_t* colour, int32_t direction);
    // The description line's shown flag (the item standing for kind 0; false without one).
    bool DescribeShown() const;
    // Item i's current flag and colour (the setup page edits them).
    uint8_t& ShownOf(int i) { return m_shown[i]; }
    uint32_t& ColourOf(int i) { return m_colour[i]; }
    // Back to the defaults.
    void Reset();

    static constexpr int kMaxItems = 32;

private:
    std::span<const PacketPageItem> m_items;
    std::span<const uint16_t> m_hidden;
    uint8_t m_shown[kMaxItems] = {};
    uint32_t m_colour[kMaxItems] = {};
};

// A module's display-radix override: whether it is active, the base (0
// binary, 1 decimal, 2 hexadecimal, 3 ASCII) and the field kinds it covers.
struct RadixChoice {
    bool active = false;
    int base = 0;
    std::span<const uint16_t> kinds;
};

// GetDisplayRadix: the override flag, and the count of the chosen base raised by the kinds.
void AnswerDisplayRadix(const RadixChoice& choice, CBusCodeQuery& query);
// Radix kind lists by base: each of the four lists (0 binary .. 3 ASCII) receives its codes.
using RadixKindsByBase = std::array<std::vector<uint16_t>, 4>;
void FillRadixLists(CBusCodeLists& lists, const RadixKindsByBase& byBase);
// GetRadixKindLists: the chosen base's list receives the kinds, the other lists are emptied.
void AnswerRadixKindLists(const RadixChoice& choice, CBusCodeLists& lists);

// One group of field kinds shown in one base (0 binary, 1 decimal, 2
// hexadecimal, 3 ASCII); a group whose base lies outside 0..3 counts nowhere.
struct RadixGroup {
    int base;
    std::span<const uint16_t> kinds;
};

// GetDisplayRadix over groups: the override flag, and each group's kinds added
// to the count of its base (only when active).
void AnswerGroupedDisplayRadix(bool active, std::span<const RadixGroup> groups, CBusCodeQuery& query);
// GetRadixKindLists over groups: each base's list receives the kinds of its
// groups in group order (all lists empty when not active).
void AnswerGroupedRadixKindLists(bool active, std::span<const RadixGroup> groups, CBusCodeLists& lists);
