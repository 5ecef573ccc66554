// A decoder library with toolbar buttons for the host's tests: one event
// button and one filter button. TOOLBAR_MODULE_VARIANT picks the exports:
// 0 all five, 1 no InitPlugIn, 2 no GetPlugInName, 3 no DestroyPlugIn,
// 4 no PlugInEventHandler, 5 no GetFiltrateFormat, 6 all five but a module
// that answers no list buttons.
#include <cstring>

#include "busmodule/module_base.h"
#include "busmodule/toolbar_plugin.h"
#include "toolbar_module_control.h"

#ifndef TOOLBAR_MODULE_VARIANT
#define TOOLBAR_MODULE_VARIANT 0
#endif

namespace {

ToolbarModuleControl g_control;
// Set by InitPlugIn and read by DestroyPlugIn. The context is borrowed, so it must stay alive
// until the buttons are removed.
ToolbarHostContext* g_toolbar = nullptr;

constexpr ToolbarButtonRecord kButtons[2] = {
    {kToolbarEventCommand, 9001, 0, "Mode", 1, {}},
    {kToolbarFilterCommand, 9002, 1, "Only Data", 0, {}},
};

enum Field { Marker, kFields };
constexpr SettingField kFieldTable[kFields] = {NumberField(0, SettingType::U32, 0)};
constexpr SettingsCodec kCodec{kFieldTable, 8};
static_assert(SettingsTableFits(kFieldTable, 8));

// Variant 6 changes just the 2 to a 0: the exports stay, but the module reports no list buttons.
constexpr BusModuleIdentity kIdentity = {
    "tbarmod", "TOOLBAR MODULE V1.00.00(CN01)", "TOOLBAR", "tbarv10000", 8, 2, 1,
    TOOLBAR_MODULE_VARIANT == 6 ? 0 : 2, false, false, DescribeAnswer::ByPage, false};
constexpr PacketItemRow kRows[] = {{4000, "Data", "D", 0x00FF00, 8}, {3000, "Start", "S", 0x0000FF, 0}};

// The storage base is listed first so that its members exist before the second base takes their
// addresses.
class ToolbarModule : public BusModuleStorage<2, 8>, public BusModuleOf<ToolbarModule> {
public:
    ToolbarModule()
        : BusModuleOf({&kIdentity, "BUS MODULE V4.00.00", image.items, 2, settingsBlock, &kCodec, {}}, image.table)
    {
        FillPacketItems(kRows, image.items);
        kCodec.Reset(settingsBlock);
    }

protected:
    void DecodeRecord(CBPOParamters&) override {}
};

bool IsPlugInCommand(int id)
{
    for (const ToolbarButtonRecord& b : kButtons)
        if (b.commandId == id)
            return true;
    return false;
}

}  // namespace

BUS_MODULE_EXPORT ToolbarModuleControl* ToolbarModuleGetControl()
{
    return &g_control;
}

BUS_MODULE_EXPORT BusModuleTable* QDLAGetBusModule()
{
    return &ToolbarModule::Instance().Table();
}

#if TOOLBAR_MODULE_VARIANT != 1
// Adds one button and fills the host's out values; index must be 0 or 1. When captionLength is
// set, the caption buffer must hold that many characters and the terminator.
BUS_MODULE_EXPORT int InitPlugIn(ToolbarHostContext* toolbar, int index, char* caption, char* handled, int* checked)
{
    ++g_control.inits;
    g_control.lastIndex = index;
    const ToolbarButtonRecord& b = kButtons[index];
    if (index == 0 && g_control.captionLength > 0) {
        std::memset(caption, 'K', static_cast<size_t>(g_control.captionLength));
        caption[g_control.captionLength] = '\0';
    } else {
        std::strcpy(caption, b.caption);
    }
    *handled = static_cast<char>(b.handledByPlugIn);
    const int on = g_control.checkedButton == index ? 1 : 0;
    // The host's value is left as it was unless this button is to be checked.
    if (on)
        *checked = 1;
    g_toolbar = toolbar;
    // Without a usable toolbar the out values and the command are still given. Passing the current
    // button count as the position appends the button.
    if (toolbar && toolbar->InsertButton) {
        const uint32_t face[kToolbarFaceWidth * kToolbarFaceHeight] = {};
        const int bitmap = toolbar->AddBitmap(toolbar->host, face);
        toolbar->InsertButton(toolbar->host, toolbar->GetButtonCount(toolbar->host), bitmap, b.commandId,
                              kToolbarButtonEnabled | (on ? kToolbarButtonChecked : 0));
    }
    return b.commandId;
}
#endif

#if TOOLBAR_MODULE_VARIANT != 2
BUS_MODULE_EXPORT int GetPlugInName(char* buffer)
{
    std::strcpy(buffer, kIdentity.internalName);
    // The result counts the terminator: tbarmod gives 8.
    return static_cast<int>(std::strlen(buffer)) + 1;
}
#endif

#if TOOLBAR_MODULE_VARIANT != 3
BUS_MODULE_EXPORT int DestroyPlugIn()
{
    ++g_control.destroys;
    if (!g_toolbar)
        return 0;
    // A deletion moves the next button into place i, so i grows only past a foreign button. For 1,
    // 50100, 50101 both deletions happen at i = 1.
    for (int i = 0; i < g_toolbar->GetButtonCount(g_toolbar->host);)
        if (IsPlugInCommand(g_toolbar->GetButtonCommand(g_toolbar->host, i)))
            g_toolbar->DeleteButton(g_toolbar->host, i);
        else
            ++i;
    return 1;
}
#endif

#if TOOLBAR_MODULE_VARIANT != 4
// Answers 1 for foreign commands too, but counts just the two of the plug-in.
BUS_MODULE_EXPORT int PlugInEventHandler(int id, int, void*, void*)
{
    if (IsPlugInCommand(id)) {
        ++g_control.events;
        g_control.lastEvent = id;
    }
    return 1;
}
#endif

#if TOOLBAR_MODULE_VARIANT != 5
BUS_MODULE_EXPORT int GetFiltrateFormat(int id, int16_t* kind)
{
    // filterKind is read at each call, so a test can change it after loading. Other commands, the
    // event button's among them, get -1 and 0.
    if (id == kToolbarFilterCommand) {
        *kind = g_control.filterKind;
        return 1;
    }
    *kind = -1;
    return 0;
}
#endif
