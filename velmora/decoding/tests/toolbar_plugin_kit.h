// The tests of a toolbar plug-in library as the packet list drives it: the
// library loaded once per button, each load's exports bound by name, and a
// check of a whole button table on a toolbar that has buttons of its own.
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "busmodule/bus_module.h"
#include "busmodule/toolbar_plugin.h"
#include "fake_toolbar.h"

// One load of the library with its six exports.
struct ToolbarPlugInLoad {
    explicit ToolbarPlugInLoad(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!handle)
            return;
        init = reinterpret_cast<InitPlugInFn>(dlsym(handle, kInitPlugInExport));
        name = reinterpret_cast<GetPlugInNameFn>(dlsym(handle, kGetPlugInNameExport));
        destroy = reinterpret_cast<DestroyPlugInFn>(dlsym(handle, kDestroyPlugInExport));
        event = reinterpret_cast<PlugInEventHandlerFn>(dlsym(handle, kPlugInEventHandlerExport));
        resources = reinterpret_cast<GetPlugInResourcesFn>(dlsym(handle, kGetPlugInResourcesExport));
        filter = reinterpret_cast<GetFiltrateFormatFn>(dlsym(handle, kGetFiltrateFormatExport));
        table = reinterpret_cast<BusModuleTable* (*)()>(dlsym(handle, "QDLAGetBusModule"));
    }
    ~ToolbarPlugInLoad()
    {
        if (handle)
            dlclose(handle);
    }
    ToolbarPlugInLoad(const ToolbarPlugInLoad&) = delete;
    ToolbarPlugInLoad& operator=(const ToolbarPlugInLoad&) = delete;
    bool Complete() const { return handle && init && name && destroy && event && resources && filter && table; }
    BusModuleInterface& Interface() const { return *table()->GetInterface(); }

    void* handle;
    InitPlugInFn init = nullptr;
    GetPlugInNameFn name = nullptr;
    DestroyPlugInFn destroy = nullptr;
    PlugInEventHandlerFn event = nullptr;
    GetPlugInResourcesFn resources = nullptr;
    GetFiltrateFormatFn filter = nullptr;
    BusModuleTable* (*table)() = nullptr;
};

// One button as the packet list sees it.
struct ToolbarButtonExpectation {
    int32_t command;
    const char* caption;
    char handled;
    int16_t kind;  // GetFiltrateFormat's kind, -1 for a button the plug-in handles
};

// What the host got from InitPlugIn for one button.
struct ToolbarInitResult {
    int command = 0;
    std::string caption;
    char handled = 0;
    int checked = 0;
};

// InitPlugIn of one load for index on bar; checked starts as the host's value.
inline ToolbarInitResult InitToolbarButton(ToolbarPlugInLoad& load, FakeToolbar& bar, int index, int checked = 0)
{
    ToolbarInitResult r;
    char caption[kPlugInCaptionSize];
    std::memset(caption, 'x', sizeof caption);
    caption[sizeof caption - 1] = '\0';
    r.handled = 7;
    r.checked = checked;
    r.command = load.init(&bar.context, index, caption, &r.handled, &r.checked);
    r.caption = caption;
    return r;
}

// The whole table of the library at path as the host builds it: host buttons 1 and 2
// before, button 3 between the plug-in's first two; one load per button; one DestroyPlugIn
// removes every button of the plug-in and the later ones find none.
inline void ExpectToolbarTable(const std::string& path, const char* plugInName,
                               std::span<const ToolbarButtonExpectation> rows, bool writesChecked)
{
    FakeToolbar bar;
    bar.AddOther(1);
    bar.AddOther(2);
    std::vector<std::unique_ptr<ToolbarPlugInLoad>> loads;
    std::vector<int32_t> expected{1, 2};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].caption);
        loads.push_back(std::make_unique<ToolbarPlugInLoad>(path));
        ToolbarPlugInLoad& load = *loads.back();
        ASSERT_TRUE(load.Complete()) << dlerror();
        const ToolbarInitResult r = InitToolbarButton(load, bar, static_cast<int>(i), 42);
        EXPECT_EQ(r.command, rows[i].command);
        EXPECT_EQ(r.caption, rows[i].caption);
        EXPECT_EQ(r.handled, rows[i].handled);
        if (!writesChecked) {
            EXPECT_EQ(r.checked, 42);  // never written
        }
        char name[kPlugInCaptionSize] = {};
        EXPECT_EQ(load.name(name), static_cast<int>(std::strlen(plugInName)) + 1);
        EXPECT_STREQ(name, plugInName);
        int16_t kind = 0;
        EXPECT_EQ(load.filter(rows[i].command, &kind) != 0, rows[i].kind != -1);
        EXPECT_EQ(kind, rows[i].kind);
        // The button went to the end, enabled, with a face of its own.
        ASSERT_EQ(bar.buttons.back().id, rows[i].command);
        EXPECT_TRUE(bar.buttons.back().Enabled());
        ASSERT_GE(bar.buttons.back().bitmap, 0);
        expected.push_back(rows[i].command);
        if (i == 0) {
            bar.AddOther(3);
            expected.push_back(3);
        }
    }
    EXPECT_EQ(bar.Commands(), expected);
    // Every face is drawn, and each differs from the others.
    std::set<std::vector<uint32_t>> faces(bar.bitmaps.begin(), bar.bitmaps.end());
    EXPECT_EQ(faces.size(), rows.size());
    for (const auto& face : bar.bitmaps) {
        ASSERT_EQ(face.size(), static_cast<size_t>(kToolbarFaceWidth * kToolbarFaceHeight));
        int opaque = 0;
        for (uint32_t p : face)
            opaque += (p >> 24) == 0xFF;
        EXPECT_GT(opaque, 40);
    }

    ToolbarPlugInLoad& first = *loads.front();
    // An index outside the table adds nothing and writes nothing.
    const ToolbarInitResult outside = InitToolbarButton(first, bar, static_cast<int>(rows.size()), 42);
    EXPECT_EQ(outside.command, 0);
    EXPECT_EQ(outside.handled, 7);
    EXPECT_EQ(outside.checked, 42);
    EXPECT_EQ(bar.Commands(), expected);
    // Commands that are not the plug-in's change nothing; the handler still answers true.
    const int32_t after = rows.back().command + 1;
    int16_t kind = 0;
    EXPECT_EQ(first.filter(after, &kind), 0);
    EXPECT_EQ(kind, -1);
    EXPECT_NE(first.event(after, 0, nullptr, nullptr), 0);
    EXPECT_NE(first.event(1, 0, nullptr, nullptr), 0);
    char text[32];
    EXPECT_EQ(first.resources(0, text, sizeof text), text);
    EXPECT_STREQ(text, "Plug-In 1 Icon");
    char small[8];
    first.resources(0, small, sizeof small);
    EXPECT_STREQ(small, "Plug-In");

    // The host unloads per button: the first DestroyPlugIn removes all of them, the rest find none.
    loads.front()->destroy();
    EXPECT_EQ(bar.Commands(), (std::vector<int32_t>{1, 2, 3}));
    for (size_t i = 1; i < loads.size(); ++i) {
        EXPECT_EQ(loads[i]->destroy(), 0);  // no toolbar held any more
        EXPECT_EQ(bar.Commands(), (std::vector<int32_t>{1, 2, 3}));
    }
}
