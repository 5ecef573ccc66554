// ps2mod's toolbar buttons through its six exports, loaded as the packet list
// loads them: check states and captions from the settings, the Keyboard and
// Mouse toggles, and their way into the settings block at the next attach.
#include <gtest/gtest.h>

#include <vector>

#include "busmodule/le_bytes.h"
#include "host_bus.h"
#include "testsignals/ps2_signal.h"
#include "testsignals/trace_record.h"
#include "toolbar_plugin_kit.h"

namespace {

const std::string kLibrary = std::string(PS2MOD_DIR).append("/ps2mod.so");
constexpr size_t kDeviceDecodingAt = 60, kDeviceKindAt = 64;
constexpr int kKeyboard = 50000, kMouse = 50001;

// A two-channel bus record that outlives every test (the module keeps the last one attached).
CBPOParamters& Bus()
{
    static testsignals::TraceRecord record({100, 1e6, {{0}, {0}}});
    return record.Record();
}

class Ps2Toolbar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(load.Complete());
        int32_t size = 0;
        block = static_cast<uint8_t*>(load.Interface().GetSettingsBlock(&size));
        ASSERT_EQ(size, 480);
        Bus().m_nLanguage = 0;
        Attach();
        SetMode(0, 0);
    }
    void TearDown() override { load.destroy(); }
    // The settings, and the toolbar state taken from them (as the closed setup sheet does).
    void SetMode(int decoding, int kind)
    {
        le::PutI32(block, kDeviceDecodingAt, decoding);
        le::PutI32(block, kDeviceKindAt, kind);
        load.Interface().ShowSetupSheet(&load.Interface());
    }
    void Attach() { load.Interface().AttachBusRecord(&load.Interface(), &Bus()); }
    int Decoding() const { return le::GetI32(block, kDeviceDecodingAt); }
    int Kind() const { return le::GetI32(block, kDeviceKindAt); }

    ToolbarPlugInLoad load{kLibrary};
    uint8_t* block = nullptr;
};

TEST_F(Ps2Toolbar, FourButtonsAddedAndRemovedAsTheHostDoes)
{
    const ToolbarButtonExpectation rows[] = {
        {kKeyboard, "Keyboard", 1, -1},
        {kMouse, "Mouse", 1, -1},
        {50002, "HOST TO DEVICE", 0, 3100},
        {50003, "DEVICE TO HOST", 0, 3101},
    };
    ExpectToolbarTable(kLibrary, "ps2v10000", rows, true);
    int16_t kind = 0;
    EXPECT_EQ(load.filter(50004, &kind), 0);
    EXPECT_EQ(kind, -1);
}

TEST_F(Ps2Toolbar, CheckStatesFollowTheSettings)
{
    struct Case {
        int decoding, kind, index;
        int checked;  // after InitPlugIn; 9 is the host's own value
        bool buttonChecked;
    } cases[] = {
        {0, 1, 0, 0, false}, {0, 0, 1, 0, false}, {0, 1, 3, 0, false},  // decoding off: 0, nothing checked
        {1, 1, 0, 1, true},  {1, 1, 1, 9, false}, {1, 1, 2, 9, false},  // keyboard chosen
        {1, 0, 1, 1, true},  {1, 0, 0, 9, false},                       // mouse chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decoding << c.kind << c.index);
        SetMode(c.decoding, c.kind);
        FakeToolbar bar;
        const ToolbarInitResult r = InitToolbarButton(load, bar, c.index, 9);
        EXPECT_EQ(r.checked, c.checked);
        ASSERT_EQ(bar.buttons.size(), 1u);
        EXPECT_EQ(bar.buttons[0].Checked(), c.buttonChecked);
        EXPECT_TRUE(bar.buttons[0].Enabled());
        load.destroy();
    }
}

TEST_F(Ps2Toolbar, KeyboardAndMouseCaptionsByLanguage)
{
    struct Case {
        int language, index;
        const char* caption;
    } cases[] = {
        {1, 0, "键盘"}, {1, 1, "鼠标"}, {2, 0, "鍵盤"}, {2, 1, "滑鼠"},
        {0, 0, "Keyboard"}, {3, 1, "Mouse"}, {1, 2, "HOST TO DEVICE"}, {2, 3, "DEVICE TO HOST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        Bus().m_nLanguage = c.language;
        Attach();
        FakeToolbar bar;
        EXPECT_EQ(InitToolbarButton(load, bar, c.index).caption, c.caption);
        load.destroy();
    }
}

TEST_F(Ps2Toolbar, PressesToggleTheModeThatReachesTheSettingsAtTheNextAttach)
{
    struct Case {
        std::vector<int> presses;
        int decoding, kind;
    } cases[] = {
        {{kKeyboard}, 1, 1},
        {{kKeyboard, kKeyboard}, 0, 0},  // on, then off again
        {{kKeyboard, kMouse}, 1, 0},     // mouse after keyboard
        {{kMouse}, 1, 0},                // the mouse's unchecked button while decoding is off
        {{kMouse, kMouse}, 0, 0},
        {{kMouse, kKeyboard}, 1, 1},
        {{50002}, 0, 0},                 // a filter button and a command not the plug-in's change nothing
        {{50004}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.presses.size() << " presses, last " << c.presses.back());
        SetMode(0, 0);
        for (int id : c.presses)
            EXPECT_NE(load.event(id, 0, nullptr, nullptr), 0);
        Attach();
        EXPECT_EQ(Decoding(), c.decoding);
        EXPECT_EQ(Kind(), c.kind);
        // A rebuilt toolbar shows the new mode.
        FakeToolbar bar;
        InitToolbarButton(load, bar, 0);
        InitToolbarButton(load, bar, 1);
        EXPECT_EQ(bar.Find(kKeyboard)->Checked(), c.decoding == 1 && c.kind == 1);
        EXPECT_EQ(bar.Find(kMouse)->Checked(), c.decoding == 1 && c.kind == 0);
        load.destroy();
    }
}

TEST_F(Ps2Toolbar, FourAdjacentButtonsGoInOneCall)
{
    FakeToolbar bar;
    bar.AddOther(7);
    std::vector<std::unique_ptr<ToolbarPlugInLoad>> loads;
    for (int i = 0; i < 4; ++i) {
        loads.push_back(std::make_unique<ToolbarPlugInLoad>(kLibrary));
        InitToolbarButton(*loads.back(), bar, i);
    }
    bar.AddOther(8);
    EXPECT_EQ(bar.Commands(), (std::vector<int32_t>{7, 50000, 50001, 50002, 50003, 8}));
    EXPECT_NE(loads[2]->destroy(), 0);
    EXPECT_EQ(bar.Commands(), (std::vector<int32_t>{7, 8}));
    for (auto& l : loads)
        EXPECT_EQ(l->destroy(), 0);
}

TEST_F(Ps2Toolbar, MousePressedBetweenTwoDecodesReachesTheSavedBlock)
{
    testsignals::Ps2Signal g;
    g.Idle(100);
    g.DeviceBytes({0x08, 0x01, 0x02, 0x00}, 300);
    const testsignals::SignalTrace t = g.Finish(g.Position() + 100);
    HostBus host(PS2MOD_DIR, t.length, t.sampleRate, {{0, t.channels[0]}, {1, t.channels[1]}}, "ps2v10000");
    CBusDataItem& bus = *host.bus;
    ASSERT_TRUE(bus.ReloadModule());
    // The bus's block: keyboard chosen, device decoding off; the toolbar state taken from it.
    SetMode(0, 1);
    ASSERT_TRUE(bus.SetModuleSettings(block, 480));
    ASSERT_TRUE(bus.Decode());
    EXPECT_EQ(le::GetI32(bus.GetModuleSettings().data(), kDeviceDecodingAt), 0);
    EXPECT_EQ(le::GetI32(bus.GetModuleSettings().data(), kDeviceKindAt), 1);

    // The button's own load of the library the bus uses.
    EXPECT_NE(load.event(kMouse, 0, nullptr, nullptr), 0);
    ASSERT_TRUE(bus.Decode());
    const std::vector<uint8_t>& saved = bus.GetModuleSettings();
    ASSERT_EQ(saved.size(), 480u);
    EXPECT_EQ(le::GetI32(saved.data(), kDeviceDecodingAt), 1);
    EXPECT_EQ(le::GetI32(saved.data(), kDeviceKindAt), 0);
    // The module keeps the record that outlives this test, not the bus's own.
    Attach();
}

} // namespace
