// A toolbar behind the plain C toolbar of the plug-in interface, for the tests
// of the host and of the toolbar plug-ins: buttons of command ids, faces and
// state bits, and buttons of the host's own between them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "busmodule/toolbar_plugin.h"

struct FakeToolbar {
    struct Button {
        int32_t id;
        int bitmap;
        uint8_t state;
        bool Checked() const { return (state & kToolbarButtonChecked) != 0; }
        bool Enabled() const { return (state & kToolbarButtonEnabled) != 0; }
    };
    std::vector<Button> buttons;
    std::vector<std::vector<uint32_t>> bitmaps;
    ToolbarHostContext context{this, &Count, &AddBitmap, &Insert, &Command, &Delete};

    // A button of the host's own at the end.
    void AddOther(int32_t id) { buttons.push_back({id, -1, kToolbarButtonEnabled}); }
    std::vector<int32_t> Commands() const
    {
        std::vector<int32_t> ids;
        for (const Button& b : buttons)
            ids.push_back(b.id);
        return ids;
    }
    const Button* Find(int32_t id) const
    {
        for (const Button& b : buttons)
            if (b.id == id)
                return &b;
        return nullptr;
    }

    static FakeToolbar& Of(void* host) { return *static_cast<FakeToolbar*>(host); }
    static int Count(void* host) { return static_cast<int>(Of(host).buttons.size()); }
    static int AddBitmap(void* host, const uint32_t* pixels)
    {
        auto& b = Of(host).bitmaps;
        b.emplace_back(pixels, pixels + kToolbarFaceWidth * kToolbarFaceHeight);
        return static_cast<int>(b.size()) - 1;
    }
    static int Insert(void* host, int pos, int bitmap, int32_t id, uint8_t state)
    {
        auto& b = Of(host).buttons;
        pos = std::clamp(pos, 0, static_cast<int>(b.size()));
        b.insert(b.begin() + pos, Button{id, bitmap, state});
        return 1;
    }
    static int32_t Command(void* host, int pos)
    {
        auto& b = Of(host).buttons;
        return pos >= 0 && pos < static_cast<int>(b.size()) ? b[static_cast<size_t>(pos)].id : -1;
    }
    static int Delete(void* host, int pos)
    {
        auto& b = Of(host).buttons;
        if (pos < 0 || pos >= static_cast<int>(b.size()))
            return 0;
        b.erase(b.begin() + pos);
        return 1;
    }
};
