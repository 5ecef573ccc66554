// canmod's toolbar plug-in: five packet-list filter buttons on the frame
// types, overload and error records.
#include "busmodule/module_identity.h"
#include "busmodule/toolbar_buttons.h"
#include "can_module.h"

namespace canmod {
namespace {

// The first number ties a button to its entry in kFilters and the second to its picture in kFaces,
// so an id must be changed in both places. Picture ids do not follow button order: Standard uses
// 5009, Remote 5008. The third field numbers the buttons 0 to 4.
constexpr ToolbarButtonRecord kButtons[] = {
    {50027, 5009, 0, "Standard", 0, {}},
    {50028, 5011, 1, "Extend", 0, {}},
    {50029, 5008, 2, "Remote", 0, {}},
    {50030, 5012, 3, "Overload", 0, {}},
    {50031, 5010, 4, "Error", 0, {}},
};

// The second numbers are kind::Standard, Extend, Remote, Overload and Error from can_module.h,
// written as literals; a change there must be repeated here. The decoder tests expect kind Extend
// for an extended remote frame, so the Remote button stands for standard remote frames.
constexpr ToolbarFilterKind kFilters[] = {
    {50027, 3502}, {50028, 3503}, {50029, 3504}, {50030, 3008}, {50031, 3100},
};

// Each entry carries the picture id that kButtons names; its sixteen strings are the pixel rows,
// one character per pixel.
constexpr ToolbarFace kFaces[] = {
    {5009, {  // Standard
        ".................",
        "..bbbbbbbbbbbbb..",
        ".bwwwwwwwwwwwwwb.",
        ".bwwwwwwwwwwwwwb.",
        ".bwwwwwwwwwwwwwb.",
        ".bwwnnwnnnwnnwwb.",
        ".bwnwwwwnwwnwnwb.",
        ".bwwnwwwnwwnwnwb.",
        ".bwwwnwwnwwnwnwb.",
        ".bwnnwwwnwwnnwwb.",
        ".bwwwwwwwwwwwwwb.",
        ".bwwwwwwwwwwwwwb.",
        ".bwwwwwwwwwwwwwb.",
        ".bwwwwwwwwwwwwwb.",
        "..bbbbbbbbbbbbb..",
        ".................",
    }},
    {5011, {  // Extend
        ".................",
        "..bbbbbbbbbbbbb..",
        ".bwwwwwwwwwwwwwb.",
        ".bwwwwwwwwwwwwwb.",
        ".bwwwwwwwwwwwwwb.",
        ".bwnnnwnwnwnnnwb.",
        ".bwnwwwnwnwwnwwb.",
        ".bwnnwwwnwwwnwwb.",
        ".bwnwwwnwnwwnwwb.",
        ".bwnnnwnwnwwnwwb.",
        ".bwwwwwwwwwwwwwb.",
        ".bwwwwwwwwwwwwwb.",
        ".bwwwwwwwwwwwwwb.",
        ".bwwwwwwwwwwwwwb.",
        "..bbbbbbbbbbbbb..",
        ".................",
    }},
    {5008, {  // Remote
        ".................",
        "..bbbbbbbbbbbbb..",
        ".byyyyyyyyyyyyyb.",
        ".byyyyyyyyyyyyyb.",
        ".byyyyyyyyyyyyyb.",
        ".bynnyynnnynnyyb.",
        ".bynynyynyynynyb.",
        ".bynnyyynyynnyyb.",
        ".bynynyynyynynyb.",
        ".bynynyynyynynyb.",
        ".byyyyyyyyyyyyyb.",
        ".byyyyyyyyyyyyyb.",
        ".byyyyyyyyyyyyyb.",
        ".byyyyyyyyyyyyyb.",
        "..bbbbbbbbbbbbb..",
        ".................",
    }},
    {5012, {  // Overload
        ".................",
        "..ddddddddddddd..",
        ".doooooooooooood.",
        ".doooooooooooood.",
        ".doooooooooooood.",
        ".doowoowowowoood.",
        ".dowowowowowoood.",
        ".dowowowowowoood.",
        ".dowowowowowoood.",
        ".doowooowoowwwod.",
        ".doooooooooooood.",
        ".doooooooooooood.",
        ".doooooooooooood.",
        ".doooooooooooood.",
        "..ddddddddddddd..",
        ".................",
    }},
    {5010, {  // Error
        ".................",
        "..kkkkkkkkkkkkk..",
        ".krrrrrrrrrrrrrk.",
        ".krrrrrrrrrrrrrk.",
        ".krrrrrrrrrrrrrk.",
        ".krwwwrwwrrwwrrk.",
        ".krwrrrwrwrwrwrk.",
        ".krwwrrwwrrwwrrk.",
        ".krwrrrwrwrwrwrk.",
        ".krwwwrwrwrwrwrk.",
        ".krrrrrrrrrrrrrk.",
        ".krrrrrrrrrrrrrk.",
        ".krrrrrrrrrrrrrk.",
        ".krrrrrrrrrrrrrk.",
        "..kkkkkkkkkkkkk..",
        ".................",
    }},
};

ToolbarButtons& Toolbar()
{
    // Built on the first call, and only once even if several threads arrive together. The identity
    // is dereferenced at once, so an entry named canmod must exist. The three tables are constexpr
    // at namespace scope and outlive the object.
    static ToolbarButtons toolbar(FindModuleIdentity("canmod")->internalName, kButtons, kFilters, kFaces);
    return toolbar;
}

} // namespace
} // namespace canmod

// The argument is a call, and each call yields the same toolbar object.
TOOLBAR_PLUGIN_EXPORTS(canmod::Toolbar());
