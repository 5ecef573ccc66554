// The setup windows of a decoder module: the sheet (slot 15) and the setup
// dialog (slot 52, with the caller's mode), installed by the module's setup
// library when the plug-in loads. Without them the slots answer as closed.
#pragma once
#include <cstdint>

template <class Module>
struct SetupWindowsOf {
    int32_t (*sheet)(Module&) = nullptr;
    int32_t (*dialog)(Module&, int32_t mode) = nullptr;

    static SetupWindowsOf& Installed()
    {
        static SetupWindowsOf windows;
        return windows;
    }
    // The sheet's result, or 2 (cancelled) when none is installed.
    static int32_t RunSheet(Module& m) { return Installed().sheet ? Installed().sheet(m) : 2; }
    static int32_t RunDialog(Module& m, int32_t mode) { return Installed().dialog ? Installed().dialog(m, mode) : 2; }
};
