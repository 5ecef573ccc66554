// knxmod's toolbar plug-in: seven packet-list filter buttons, one field kind each.
#include <iterator>

#include "busmodule/module_identity.h"
#include "busmodule/toolbar_buttons.h"
#include "knx_module.h"

namespace knx {
namespace {

// The seven buttons, then the record of zeros that ends the table (not a button).
constexpr ToolbarButtonRecord kButtons[] = {
    {50126, 5036, 0, "Control Field", 0, {}},
    {50127, 5035, 1, "Command", 0, {}},
    {50128, 5037, 2, "Data", 0, {}},
    {50129, 5049, 3, "Address", 0, {}},
    {50130, 5040, 4, "ACPI", 0, {}},
    {50131, 5041, 5, "TCPI", 0, {}},
    {50132, 5042, 6, "NCPI", 0, {}},
    {},
};
// Eight records less the closing one give 7. Subtracting from the array's own size keeps the count
// right when a button is added, as long as the zero record stays last.
constexpr size_t kButtonCount = std::size(kButtons) - 1;

// Each pair joins a button, by the first number of its record, to the record kind it filters on:
// 50129 ("Address") goes with 4500. The join is by number, so a button renumbered in kButtons has
// to be renumbered here too.
constexpr ToolbarFilterKind kFilters[] = {
    {50126, 4600}, {50127, 3330}, {50128, 4320}, {50129, 4500}, {50130, 4560}, {50131, 4680}, {50132, 4700},
};

// Each face is found by the second number of a button record, so 5049 belongs to "Address". A face
// is sixteen strings of seventeen characters, one letter per colour, with the dots forming the
// margin around the frame. Keep every row at the same length when redrawing one, or the picture
// shifts.
constexpr ToolbarFace kFaces[] = {
    {5036, {  // Control Field
        ".................",
        "..ggggggggggggg..",
        ".gwwwwwwwwwwwwwg.",
        ".gwwwwwwwwwwwwwg.",
        ".gwwwwwwwwwwwwwg.",
        ".gwwkkwkkkwkwwwg.",
        ".gwkwwwwkwwkwwwg.",
        ".gwkwwwwkwwkwwwg.",
        ".gwkwwwwkwwkwwwg.",
        ".gwwkkwwkwwkkkwg.",
        ".gwwwwwwwwwwwwwg.",
        ".gwwwwwwwwwwwwwg.",
        ".gwwwwwwwwwwwwwg.",
        ".gwwwwwwwwwwwwwg.",
        "..ggggggggggggg..",
        ".................",
    }},
    {5035, {  // Command
        ".................",
        "..ggggggggggggg..",
        ".gyyyyyyyyyyyyyg.",
        ".gyyyyyyyyyyyyyg.",
        ".gyyyyyyyyyyyyyg.",
        ".gyykkykykykkyyg.",
        ".gykyyykkkykykyg.",
        ".gykyyykkkykykyg.",
        ".gykyyykykykykyg.",
        ".gyykkykykykkyyg.",
        ".gyyyyyyyyyyyyyg.",
        ".gyyyyyyyyyyyyyg.",
        ".gyyyyyyyyyyyyyg.",
        ".gyyyyyyyyyyyyyg.",
        "..ggggggggggggg..",
        ".................",
    }},
    {5037, {  // Data
        ".................",
        "..nnnnnnnnnnnnn..",
        ".ngggggggggggggn.",
        ".ngggggggggggggn.",
        ".ngggggggggggggn.",
        ".ngwwgggwggwwwgn.",
        ".ngwgwgwgwggwggn.",
        ".ngwgwgwwwggwggn.",
        ".ngwgwgwgwggwggn.",
        ".ngwwggwgwggwggn.",
        ".ngggggggggggggn.",
        ".ngggggggggggggn.",
        ".ngggggggggggggn.",
        ".ngggggggggggggn.",
        "..nnnnnnnnnnnnn..",
        ".................",
    }},
    {5049, {  // Address
        ".................",
        "..bbbbbbbbbbbbb..",
        ".bcccccccccccccb.",
        ".bcccccccccccccb.",
        ".bcccccccccccccb.",
        ".bcckcckkcckkccb.",
        ".bckckckckckckcb.",
        ".bckkkckckckkccb.",
        ".bckckckckckckcb.",
        ".bckckckkcckckcb.",
        ".bcccccccccccccb.",
        ".bcccccccccccccb.",
        ".bcccccccccccccb.",
        ".bcccccccccccccb.",
        "..bbbbbbbbbbbbb..",
        ".................",
    }},
    {5040, {  // ACPI
        ".................",
        "..ppppppppppppp..",
        ".pbbbbbbbbbbbbbp.",
        ".pbbbbbbbbbbbbbp.",
        ".pbbbbbbbbbbbbbp.",
        ".pbbwbbwwbbbwwbp.",
        ".pbwbwbwbwbwbbbp.",
        ".pbwwwbwwbbwbbbp.",
        ".pbwbwbwbbbwbbbp.",
        ".pbwbwbwbbbbwwbp.",
        ".pbbbbbbbbbbbbbp.",
        ".pbbbbbbbbbbbbbp.",
        ".pbbbbbbbbbbbbbp.",
        ".pbbbbbbbbbbbbbp.",
        "..ppppppppppppp..",
        ".................",
    }},
    {5041, {  // TCPI
        ".................",
        "..ppppppppppppp..",
        ".pmmmmmmmmmmmmmp.",
        ".pmmmmmmmmmmmmmp.",
        ".pmmmmmmmmmmmmmp.",
        ".pmwwwmwwmmmwwmp.",
        ".pmmwmmwmwmwmmmp.",
        ".pmmwmmwwmmwmmmp.",
        ".pmmwmmwmmmwmmmp.",
        ".pmmwmmwmmmmwwmp.",
        ".pmmmmmmmmmmmmmp.",
        ".pmmmmmmmmmmmmmp.",
        ".pmmmmmmmmmmmmmp.",
        ".pmmmmmmmmmmmmmp.",
        "..ppppppppppppp..",
        ".................",
    }},
    {5042, {  // NCPI
        ".................",
        "..ddddddddddddd..",
        ".dpppppppppppppd.",
        ".dpppppppppppppd.",
        ".dpppppppppppppd.",
        ".dpwwppwwpppwwpd.",
        ".dpwpwpwpwpwpppd.",
        ".dpwpwpwwppwpppd.",
        ".dpwpwpwpppwpppd.",
        ".dpwpwpwppppwwpd.",
        ".dpppppppppppppd.",
        ".dpppppppppppppd.",
        ".dpppppppppppppd.",
        ".dpppppppppppppd.",
        "..ddddddddddddd..",
        ".................",
    }},
};

// The function-local static is built on the first call and then shared, so later calls return the
// same object. Construction is thread-safe by the language rules.
ToolbarButtons& Toolbar()
{
    // The identity lookup is dereferenced at once, so "knxmod" has to be a known module name by
    // the time of the first call.
    static ToolbarButtons toolbar(FindModuleIdentity("knxmod")->internalName,
                                  std::span<const ToolbarButtonRecord>(kButtons, kButtonCount), kFilters, kFaces);
    // Returning a reference is sound because the static lives until the program ends, as do the
    // constexpr tables it was given.
    return toolbar;
}

} // namespace
} // namespace knx

// The macro stands at global scope, outside both namespaces, hence the qualified name. Toolbar()
// is still reachable from here because an unnamed namespace hides it from other translation units,
// not from this one.
TOOLBAR_PLUGIN_EXPORTS(knx::Toolbar());
