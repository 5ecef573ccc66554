// The stacking and display-mode commands: their enable rules, the stack
// settings rebuild (and a channel-stack run on two simulated units), the
// block split of stacked units, the scope channels beside the logic rows, the
// bus-width filter, a module's own view, and the small row queries.
#include "capture_fixture.h"
#include "doc_commands.h"
#include "doc_dialogs.h"
#include "fake_doc_bus.h"
#include "hwproc_sim.h"
#include "sim_unit.h"

#include "platform/archive.h"
#include "platform/command_router.h"
#include "platform/file.h"
#include "platform/ui_call.h"

#include <QCoreApplication>

#include <cstring>
#include <functional>
#include <optional>

using namespace capture_test;
using velmora_test::FakeBus;

namespace {

// Upper limit only: the wait in the channel-stack run returns as soon as its condition holds, so
// this time is spent in full only when the run hangs.
constexpr int kRunTimeoutMs = 60000;

// Answers the document's dialogs without a window. The three dialogs that edit settings follow ok:
// true stands for OK and lets the prepared values through, false stands for Cancel and leaves the
// caller's values alone. Each of them is logged in calls before ok is looked at, so a cancelled
// dialog appears there too.
class FakeDialogs : public IDocumentDialogs {
public:
    bool RunAddBarDialog(CVelmoraDoc&, CAddBarData&) override { return false; }
    bool RunMultiStackDialog(CVelmoraDoc& doc) override
    {
        calls.push_back("multi stack");
        if (!ok)
            return false;
        // The edit goes straight into the document's own stacking record, so the document can
        // notice a change only by comparing with values it took before the dialog ran. The test
        // for an empty function lets a test press OK without an edit; calling an empty
        // std::function would throw.
        if (stack)
            stack(doc.GetParam().GetStackedUnits());
        return true;
    }
    bool RunDsoStackedDialog(CVelmoraDoc&, CDsoStackedValues& values) override
    {
        calls.push_back("dso stacked");
        // Copied before the values are overwritten, so a test can check what the document proposed
        // apart from what the dialog gave back.
        offered = values;
        if (ok)
            values = dso;
        return ok;
    }
    bool RunBusWidthFilterDialog(CVelmoraDoc&, int32_t& width, bool& on, int indexMode) override
    {
        // The text is built from the incoming width and switch before they are replaced. With a
        // stored width of 1, the filter off and index mode 1 it reads "bus width 1 off mode 1".
        calls.push_back("bus width " + std::to_string(width) + (on ? " on" : " off") + " mode " +
                        std::to_string(indexMode));
        if (ok) {
            width = newWidth;
            on = newSwitch;
        }
        return ok;
    }
    void RunLogicModeWindow(CVelmoraDoc&) override { calls.push_back("logic mode"); }
    void RunFrequencyModeWindow(CVelmoraDoc&) override { calls.push_back("frequency mode"); }

    bool ok = true;
    std::function<void(CStackedUnits&)> stack;
    CDsoStackedValues dso;
    CDsoStackedValues offered;
    int32_t newWidth = 0;
    bool newSwitch = false;
    std::vector<std::string> calls;
};

// Lets a test set the two frame answers by hand. The window handle is an opaque address that the
// test owns and that nothing here frees.
class FrameHost : public RecordingCaptureHost {
public:
    bool IsListingFrameActive() const override { return listingActive; }
    void* GetMainWindowHandle() const override { return mainWindow; }
    bool listingActive = false;
    void* mainWindow = nullptr;
};

// A view of a chosen kind that records its hints and the analog toggles it is asked for.
class RecordingView : public CDocView, public IWaveViewOps {
public:
    // The kind is fixed at construction because the document treats views by kind: the scope
    // settings test adds a TreeForm view beside the fixture's WaveView and gets a different
    // result.
    explicit RecordingView(DocViewKind kind) : m_kind(kind) {}
    DocViewKind GetViewKind() const override { return m_kind; }
    void OnUpdate(CDocView*, int hint, const CViewHint*) override { hints.push_back(hint); }
    void ToggleAnalogDisplay(int style) override { toggles.push_back(style); }
    // Holds the hint codes in order of arrival; the sender and the hint object are dropped. Since
    // the list keeps growing, tests clear it right before the command whose hints they compare.
    std::vector<int> hints;
    std::vector<int> toggles;

private:
    DocViewKind m_kind;
};

// Stacking record of two units side by side (unit records 1 and 2, devices 0 and 1).
void TwoUnitChannelStack(CStackedUnits& s)
{
    s.m_bEnabled = 1;
    // Mode 2 puts the units side by side, so two units give 64 channels at one unit's depth. Mode
    // 1, used further down for the memory stack, keeps 16 rows and doubles the depth instead.
    s.m_nMode = 2;
    s.m_nUnitCount = 2;
    // The rebuild turns this pair into the trigger of the new rows: the rows on channel 3 get the
    // rising condition and the others get 0.
    s.m_nSyncChannel = 3;
    s.m_nSyncCondition = CViewItem::TrigRising;
    s.SetUnit1(true, "LA", "1", 0, kKnownModelId, 0);
    s.SetUnit2(true, "LA", "2", 0, kKnownModelId, 1);
}

// Fixture with a new default document, one attached wave view, fake dialogs and fake buses. gtest
// builds a fresh fixture object for each test, but the host, the dialogs, the bus factory and the
// simulated units are installed through free functions, so SetUp and TearDown must put them in
// place and take them back.
class DisplayModesTest : public CaptureFixture {
public:
    void SetUp() override
    {
        // QCoreApplication keeps a reference to argc and the argv pointer for its whole life, so
        // both must outlive SetUp; static storage gives them that.
        static int argc = 1;
        static char name[] = "doc_display_modes_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
        velmora_test::ClearSimulatorEnvironment();
        velmora_test::ResetSimulatedUnit();
        CaptureFixture::SetUp();
        // Installed after the base set-up and before the document is made, so that the document
        // works with this frame from its first call.
        SetCaptureHost(&m_frame);
        SetDocumentDialogs(&m_dialogs);
        // Every bus the document makes becomes a FakeBus, which is what BusOf relies on for its
        // unchecked cast. The module number is ignored; protocol or plain is set through the
        // fake's own flag.
        SetDocBusFactory([](CVelmoraDoc&, uint32_t, int32_t id) { return std::make_unique<FakeBus>(id); });
        m_doc = std::make_unique<CVelmoraDoc>();
        // A fatal failure here makes gtest skip the test body but still call TearDown.
        ASSERT_TRUE(m_doc->OnNewDocument());
        m_doc->AddView(&m_view);
    }
    void TearDown() override
    {
        if (m_doc)
            m_doc->RemoveView(&m_view);
        // The document goes before the device control, because it reaches that object through the
        // raw pointer in m_frame. The factory and the dialogs are unhooked only once no document
        // is left to call them, and the Qt application goes last.
        m_doc.reset();
        m_io.reset();
        SetDocBusFactory(nullptr);
        SetDocumentDialogs(nullptr);
        hwproc::SimReset();
        CaptureFixture::TearDown();
        m_app.reset();
    }
    // A bus row with members on the data channels, appended; its bus made.
    CViewItem* AddBus(const std::vector<int>& channels)
    {
        auto group = std::make_unique<CViewItem>("BUS");
        group->SetIsBus(1);
        // The raw pointer has to be taken before the move, as the unique_ptr is null afterwards;
        // the member rows and the caller need it.
        CViewItem* g = group.get();
        m_doc->AppendViewItem(std::move(group));
        for (int d : channels) {
            auto row = std::make_unique<CViewItem>("m");
            // A data channel counts across units with 32 per unit, while the row's channel is the
            // number within its unit. Data channel 47 therefore becomes channel 15 of the second
            // unit.
            row->SetChannel(d % 32);
            row->SetDataChannel(d);
            row->SetBusId(g->GetId());
            m_doc->AppendViewItem(std::move(row));
        }
        EXPECT_TRUE(m_doc->CreateBusesFromRows());
        return g;
    }
    // Runs a document command as the frame does: only when its rule leaves it enabled.
    bool Run(unsigned id)
    {
        plat::CCommandTarget target;
        m_doc->RegisterCommands(target);
        plat::CCmdUI ui(id);
        m_doc->UpdateCommandUI(ui);
        // The short circuit keeps a disabled command from being executed, so false can mean a
        // refusing rule as well as a failing command. Tests that call the On... methods directly
        // skip the rule and see the method's own checks.
        return ui.IsEnabled() && target.Execute(id);
    }
    // A row without a bus gives a null pointer, since a static_cast of null stays null. The bus is
    // looked up on each call rather than kept, because commands may rebuild the buses.
    FakeBus* BusOf(const CViewItem* group) { return static_cast<FakeBus*>(m_doc->GetBusById(group->GetId())); }
    int IndexOf(const CViewItem* row) { return m_doc->FindViewItemIndex(row->GetId()); }
    // Asks the rule without executing the command. The returned object also tells whether the rule
    // set the enable state and the check mark at all.
    plat::CCmdUI Rule(unsigned id) const
    {
        plat::CCmdUI ui(id);
        m_doc->UpdateCommandUI(ui);
        return ui;
    }
    std::vector<std::string> RowNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < m_doc->GetViewItemCount(); ++i)
            names.push_back(m_doc->GetViewItem(i)->GetName());
        return names;
    }

    std::unique_ptr<QCoreApplication> m_app;
    FakeDialogs m_dialogs;
    FrameHost m_frame;
    RecordingView m_view{DocViewKind::WaveView};
    std::unique_ptr<CVelmoraDoc> m_doc;
    std::unique_ptr<CIoControl> m_io;
};

} // namespace

// ---------------------------------------------------------------- enable rules

TEST_F(DisplayModesTest, EnableRulesOfTheCommands)
{
    using Opt = std::optional<bool>;
    const Opt on = true, off = false, none = std::nullopt;
    struct Case {
        const char* what;
        std::function<void(DisplayModesTest&)> set;
        unsigned id;
        bool enabled;
        // Left empty, the check mark is not examined. A given false is stricter than it looks: the
        // rule must have set the mark explicitly to off.
        Opt checked = std::nullopt;
    };
    auto nothing = [](DisplayModesTest&) {};
    auto run = [](DisplayModesTest& t) { t.m_doc->m_bRunning = true; };
    auto noRows = [](DisplayModesTest& t) { t.m_doc->ClearViewItems(); };
    // Returns a setter for the table. Type 1 leaves channels 0 to 23 of a unit for an analog bus
    // and type 2 leaves 0 to 15, so one member outside that range disables the command. The test
    // goes by the channel within the unit: data channel 47 is 47 % 32 = 15 and passes under type
    // 2.
    auto compression = [](int type) {
        return [type](DisplayModesTest& t) {
            t.m_doc->GetParam().SetCompression(1);
            t.m_doc->GetParam().SetCompressionType(static_cast<uint16_t>(type));
        };
    };
    // A selected bus of channels, plain or protocol, with or without a module view; select a member.
    auto bus = [](std::vector<int> channels, bool protocol, bool view = false, bool member = false) {
        // Captures by copy, because the setter runs later in the loop, when the arguments of this
        // call are gone.
        return [=](DisplayModesTest& t) {
            CViewItem* g = t.AddBus(channels);
            t.BusOf(g)->protocol = protocol;
            t.BusOf(g)->moduleView = view;
            // AddBus appends the members right behind their bus row, so one further down is the
            // first member.
            t.m_doc->SetSelectedRow(t.IndexOf(g) + (member ? 1 : 0));
            // Marks the bus as shown in mixed style, which is why the table expects the mixed
            // entry checked and the single entry unchecked for the same bus.
            g->m_bMixedAnalog = 1;
        };
    };
    // Applies a before b on the same document, so that a case can, for example, build a selected
    // bus first and then set the running flag.
    auto both = [](auto a, auto b) { return [=](DisplayModesTest& t) { a(t); b(t); }; };
    auto stackedUnitsMissing = [](DisplayModesTest& t) {
        TwoUnitChannelStack(t.m_doc->GetParam().GetStackedUnits());
        t.m_io = std::make_unique<CIoControl>();
        t.m_io->SetState(1); // connected, but no unit was found
        t.m_frame.io = t.m_io.get();
    };
    auto dso = [](bool stacking, bool enabled, bool shown) {
        return [=](DisplayModesTest& t) {
            CDsoHostState& s = t.m_doc->GetProjectState().m_dso;
            s.m_bStacking = stacking ? 1 : 0;
            // Array index 1 is the channel the table calls channel 2, and its command is
            // ID_DSO_CHANNEL_FIRST + 1.
            s.m_channels[1].m_bEnabled = enabled ? 1 : 0;
            s.m_channels[1].m_bShown = shown ? 1 : 0;
        };
    };
    auto onlyDso = [](DisplayModesTest& t) { t.m_doc->GetProjectState().m_dso.m_bOnlyDso = 1; };
    const std::vector<int> four = {0, 1, 2, 3}, three = {0, 1, 2};
    const std::vector<Case> cases = {
        // analog display (33179, 33180) and the rule-only 33163
        {"analog, no row selected", nothing, ID_MIXED_ANALOG_DISPLAY, false, off},
        {"analog, plain bus of 4", bus(four, false), ID_MIXED_ANALOG_DISPLAY, true, on},
        {"analog, a member of it", bus(four, false, false, true), ID_MIXED_ANALOG_DISPLAY, true, on},
        {"analog single, not checked", bus(four, false), ID_SINGLE_ANALOG_DISPLAY, true, off},
        {"analog, bus of 3", bus(three, false), ID_MIXED_ANALOG_DISPLAY, false, off},
        {"analog, protocol bus", bus(four, true), ID_MIXED_ANALOG_DISPLAY, false, off},
        {"analog, running", both(bus(four, false), run), ID_SINGLE_ANALOG_DISPLAY, false, off},
        {"analog, listing active", both(bus(four, false), [](DisplayModesTest& t) { t.m_frame.listingActive = true; }),
         ID_MIXED_ANALOG_DISPLAY, false, off},
        {"analog, compression 1, channel 23", both(bus({20, 21, 22, 23}, false), compression(1)),
         ID_MIXED_ANALOG_DISPLAY, true, on},
        {"analog, compression 1, channel 24", both(bus({21, 22, 23, 24}, false), compression(1)),
         ID_MIXED_ANALOG_DISPLAY, false, off},
        {"analog, compression 2, channel 16", both(bus({13, 14, 15, 16}, false), compression(2)),
         ID_MIXED_ANALOG_DISPLAY, false, off},
        {"analog, compression 2, second unit's 15", both(bus({44, 45, 46, 47}, false), compression(2)),
         ID_MIXED_ANALOG_DISPLAY, true, on},
        {"33163 while running", both(bus(four, false), run), ID_ANALOG_BUS_CHECK, true, on},
        {"33163 protocol", bus(four, true), ID_ANALOG_BUS_CHECK, false, off},
        // stack settings
        {"stack, idle", nothing, ID_MULTI_STACK_SETTINGS, true},
        {"stack, running", run, ID_MULTI_STACK_SETTINGS, false},
        {"stack, no rows", noRows, ID_MULTI_STACK_SETTINGS, false},
        {"stack, units missing", stackedUnitsMissing, ID_MULTI_STACK_SETTINGS, false},
        {"stack, Find open", [](DisplayModesTest& t) { t.m_doc->m_bFindOpen[0] = true; }, ID_MULTI_STACK_SETTINGS, false},
        {"stack, Find Pulse Width open", [](DisplayModesTest& t) { t.m_doc->m_bFindOpen[1] = true; },
         ID_MULTI_STACK_SETTINGS, false},
        {"stack, compression 2", compression(2), ID_MULTI_STACK_SETTINGS, false},
        {"stack, compression 1", compression(1), ID_MULTI_STACK_SETTINGS, true},
        {"stack, signal filter", [](DisplayModesTest& t) { t.m_doc->GetParam().SetFilterOn(true); },
         ID_MULTI_STACK_SETTINGS, false},
        // the scope channels
        {"DSO settings (Tools)", nothing, ID_DSO_STACKED_SETTINGS_TOOLS, true},
        {"DSO settings (Tools), running", run, ID_DSO_STACKED_SETTINGS_TOOLS, false},
        {"DSO settings (Tools), position mode 2", [](DisplayModesTest& t) { t.m_doc->SetPositionMode(2); },
         ID_DSO_STACKED_SETTINGS_TOOLS, false},
        {"DSO settings (scope menu), running", run, ID_DSO_STACKED_SETTINGS, true},
        {"DSO channel 2 enabled, shown", dso(true, true, true), ID_DSO_CHANNEL_FIRST + 1, true, on},
        {"DSO channel 2 enabled, hidden", dso(true, true, false), ID_DSO_CHANNEL_FIRST + 1, true, off},
        {"DSO channel 2, stacking off", dso(false, true, true), ID_DSO_CHANNEL_FIRST + 1, false, on},
        {"DSO channel 2 not enabled", dso(true, false, true), ID_DSO_CHANNEL_FIRST + 1, false, on},
        {"only DSO, a channel visible", both(dso(true, true, true), onlyDso), ID_ONLY_DSO, true, on},
        {"only DSO, none visible", dso(true, true, false), ID_ONLY_DSO, false, off},
        // windows
        {"logic mode", nothing, ID_LOGIC_MODE, true},
        {"logic mode, running", run, ID_LOGIC_MODE, false},
        {"frequency mode, running", run, ID_FREQUENCY_MODE, false},
        // bus-width filter
        {"width filter, no bus", nothing, ID_BUS_WIDTH_FILTER, false},
        {"width filter, plain bus", bus(three, false), ID_BUS_WIDTH_FILTER, true},
        {"width filter, protocol bus only", bus(three, true), ID_BUS_WIDTH_FILTER, false},
        {"width filter, plain bus, running", both(bus(three, false), run), ID_BUS_WIDTH_FILTER, false},
        // Image Encode
        {"image encode, module view", bus(three, true, true), ID_IMAGE_ENCODE, true},
        {"image encode, no module view", bus(three, true, false), ID_IMAGE_ENCODE, false},
        {"image encode, plain bus", bus(three, false, true), ID_IMAGE_ENCODE, false},
        {"image encode, member selected", bus(three, true, true, true), ID_IMAGE_ENCODE, false},
        {"image encode, running", both(bus(three, true, true), run), ID_IMAGE_ENCODE, false},
        {"image encode, only DSO", both(bus(three, true, true), onlyDso), ID_IMAGE_ENCODE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new document for each case keeps settings and rows from leaking into the next one. The
        // fixture's view is not attached to these documents, as only the rules are asked.
        m_doc = std::make_unique<CVelmoraDoc>();
        ASSERT_TRUE(m_doc->OnNewDocument());
        // The frame outlives the documents, so its state has to be put back by hand before the
        // case's setter runs.
        m_frame.listingActive = false;
        m_frame.io = nullptr;
        c.set(*this);
        const plat::CCmdUI ui = Rule(c.id);
        // Without this check a command that no rule handles could pass on the default state of the
        // CCmdUI.
        EXPECT_TRUE(ui.WasEnableSet());
        EXPECT_EQ(ui.IsEnabled(), c.enabled);
        if (c.checked) {
            EXPECT_TRUE(ui.WasCheckSet());
            EXPECT_EQ(ui.IsChecked(), *c.checked);
        }
        // The flag was set by hand with no capture behind it, so it is cleared before the document
        // is replaced or destroyed.
        m_doc->m_bRunning = false;
    }
    (void)none;
}

// ---------------------------------------------------------------- stack settings

TEST_F(DisplayModesTest, ChannelStackRebuildsSixtyFourRowsAndARunDecodesTheSecondUnit)
{
    m_dialogs.stack = TwoUnitChannelStack;
    // Claims a capture so that the later check for no wave data shows that the rebuild dropped it.
    m_doc->SetHasData(true);
    m_view.hints.clear();
    ASSERT_TRUE(m_doc->OnStackSettings());

    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i)
        names.push_back(DefaultRowName(i));
    EXPECT_EQ(RowNames(), names);
    // The names run in groups of eight from A0: index 63 is 7 * 8 + 7, the last name of the eighth
    // letter.
    EXPECT_EQ(names.back(), "H7");
    EXPECT_EQ(m_doc->GetChannelCount(), 64);
    EXPECT_EQ(m_doc->GetBusCount(), 0); // the default rows hold no bus
    const CStackedUnits& s = m_doc->GetParam().GetStackedUnits();
    const int ram = m_doc->GetParam().GetRamSizeSamples();
    EXPECT_EQ(s.m_nSamplesPerUnit, ram);
    // One sample takes 32 channels / 8 = 4 bytes, so 1024 samples would make a block of 4096
    // bytes, and the second unit's block would start at byte 4096.
    EXPECT_EQ(s.m_nBytesPerUnit, ram / 8 * 32);
    EXPECT_EQ(s.m_Units[0].m_nByteOffset, 0);
    EXPECT_EQ(s.m_Units[1].m_nByteOffset, s.m_nBytesPerUnit);
    // Side by side the units add channels and not depth, so the depth stays at one unit's RAM
    // although two units are stacked.
    EXPECT_EQ(m_doc->GetMemoryDepth(), static_cast<uint32_t>(ram));
    EXPECT_EQ(m_doc->GetBufferSize(), CVelmoraDoc::SampleBufferSize(ram, 64));
    EXPECT_FALSE(m_doc->HasWaveData());
    EXPECT_TRUE(m_doc->GetParam().IsTriggerPageMode());
    EXPECT_EQ(m_doc->GetCurrentRow(), 0);
    EXPECT_EQ(m_doc->GetSelectedRow(), 0);
    EXPECT_EQ(m_view.hints, (std::vector<int>{HintRowsChanged}));
    // the channel-stack trigger: the synchronous condition on the synchronous channel only
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(m_doc->GetViewItem(i)->GetTriggerCondition(), m_doc->GetViewItem(i)->GetChannel() == 3 ? 3 : 0) << i;

    // A Single Run on two simulated units: the second unit's block lands on data channels 32..63.
    hwproc::SimSetUnitCount(2);
    m_io = std::make_unique<CIoControl>();
    ASSERT_NO_FATAL_FAILURE(velmora_test::OpenSimulatedUnit(*m_io));
    ASSERT_EQ(m_io->GetFoundUnitCount(), 2);
    // The document finds the device through the frame, so the opened control must be in place
    // before PrepareRun.
    m_frame.io = m_io.get();
    CParamClass& p = m_doc->GetParam();
    p.SetRamSizeIndex(3);
    p.SetFrequencyIndex(11); // 10 MHz: the counter steps every 10 samples
    p.SetTriggerBarPos(p.GetRecordDepth() / 2);
    ASSERT_TRUE(m_doc->PrepareRun());
    hwproc::SimCaptureInfo infos[2];
    m_frame.onProgress = [&infos](int code) { // after the read, before the units are reset
        if (code == kProgressProcessing)
            for (int d = 0; d < 2; ++d)
                infos[d] = hwproc::SimGetCaptureInfo(d);
    };
    ASSERT_TRUE(m_doc->StartSingleRun());
    // Both conditions are needed: the run end can be reported while the capture thread is still
    // finishing, and the channel lists should be read only when nothing writes them any more. The
    // wait keeps pumping because the calls the thread posts to the main thread must be served
    // meanwhile.
    ASSERT_TRUE(plat::WaitPumping([this] { return m_frame.runEnds.load() > 0 && !m_doc->IsCaptureThreadAlive(); },
                                  kRunTimeoutMs));
    ASSERT_TRUE(Boxes().empty());
    ASSERT_TRUE(m_doc->HasWaveData());
    // Read after the run, since the RAM size was changed after the stack dialog had set the depth.
    const uint32_t n = m_doc->GetMemoryDepth();
    const uint32_t rate = static_cast<uint32_t>(m_doc->GetSamplingFrequency());
    ASSERT_EQ(rate, 10000000u);
    // The counter runs at 1 MHz, so this gives 10000000 / 1000000 = 10 samples per count.
    const uint32_t step = rate / 1000000;
    // the second unit ran on the first one's clock and finished with it
    EXPECT_TRUE(infos[0].complete);
    EXPECT_TRUE(infos[1].complete);
    for (int k = 0; k < 8; ++k) {
        // counter bit k of unit 2: a square wave of half period 2^k steps
        const std::vector<uint32_t>& list = m_doc->GetChannelAry(32 + k);
        // With at least four entries the loop below, which starts in the middle of the list,
        // compares at least one pair.
        ASSERT_GT(list.size(), 3u) << k;
        // Bit 0 flips every 10 samples, bit 3 every 80 and bit 7 every 1280.
        const uint32_t half = step << k;
        // Starting at the middle keeps clear of the entries at the front, which mark the start
        // level and a first, partial period rather than a full half wave.
        for (size_t i = list.size() / 2; i + 1 < list.size(); ++i)
            EXPECT_EQ(list[i + 1] - list[i], half) << "channel " << 32 + k << " entry " << i;
    }
    // channels 24..31 of each unit carry 0x50 + its device index
    for (int c = 0; c < 8; ++c) {
        // These channels hold a constant, so the last sample is as good as any other. 0x50 and
        // 0x51 differ in bit 0 alone: channel 24 must be low and channel 56 high, which proves
        // that the second block came from the second device.
        int level1 = -1, level2 = -1;
        ASSERT_TRUE(m_doc->GetChannelLevelAt(24 + c, n - 1, level1));
        ASSERT_TRUE(m_doc->GetChannelLevelAt(56 + c, n - 1, level2));
        EXPECT_EQ(level1, (0x50 >> c) & 1) << c;
        EXPECT_EQ(level2, (0x51 >> c) & 1) << c;
    }
}

// Walks one document through a chain of stack dialogs in which each step starts from the state the
// previous one left. A row named KEPT serves as the marker: a rebuild brings A0 back, a mere
// refresh leaves the name.
TEST_F(DisplayModesTest, StackSettingsOnlyRefreshWithoutAChangeAndRebuildWhenStackingGoesOff)
{
    // Memory stack on: the rows are rebuilt once.
    m_dialogs.stack = [](CStackedUnits& s) {
        s.m_bEnabled = 1;
        s.m_nMode = 1;
        s.m_nUnitCount = 2;
    };
    ASSERT_TRUE(m_doc->OnStackSettings());
    EXPECT_EQ(m_doc->GetChannelCount(), 16);
    // In a memory stack the units follow each other in time, so the record is as long as both RAMs
    // together, still with 16 channels.
    EXPECT_EQ(m_doc->GetMemoryDepth(), static_cast<uint32_t>(m_doc->GetParam().GetRecordDepth()));
    EXPECT_EQ(m_doc->GetMemoryDepth(), static_cast<uint32_t>(2 * m_doc->GetParam().GetRamSizeSamples()));
    EXPECT_EQ(m_doc->GetParam().GetTriggerPage(), 1);

    // The same mode and unit count again: rows, buses and the capture stay; the views refresh.
    CViewItem* g = AddBus({0, 1, 2, 3});
    m_doc->GetViewItem(0)->SetName("KEPT");
    m_doc->SetHasData(true);
    m_view.hints.clear();
    const int rows = m_doc->GetViewItemCount();
    // The dialog still holds the edit from the first step and writes the same values again, so
    // mode and unit count match what was there before and nothing is rebuilt.
    ASSERT_TRUE(m_doc->OnStackSettings());
    EXPECT_EQ(m_doc->GetViewItemCount(), rows);
    EXPECT_STREQ(m_doc->GetViewItem(0)->GetName(), "KEPT");
    EXPECT_NE(BusOf(g), nullptr);
    EXPECT_TRUE(m_doc->HasWaveData());
    EXPECT_EQ(m_view.hints, (std::vector<int>{HintRowsChanged}));

    // Another unit count: rebuilt.
    m_dialogs.stack = [](CStackedUnits& s) { s.m_nUnitCount = 3; };
    ASSERT_TRUE(m_doc->OnStackSettings());
    EXPECT_STREQ(m_doc->GetViewItem(0)->GetName(), "A0");
    EXPECT_EQ(m_doc->GetBusCount(), 0);
    EXPECT_FALSE(m_doc->HasWaveData());

    // Cancel changes nothing.
    m_doc->GetViewItem(0)->SetName("KEPT");
    // With ok false the fake returns before it runs the edit, so stacking stays on. The same edit
    // takes effect in the next step, once ok is true again.
    m_dialogs.ok = false;
    m_dialogs.stack = [](CStackedUnits& s) { s.m_bEnabled = 0; };
    EXPECT_FALSE(m_doc->OnStackSettings());
    EXPECT_STREQ(m_doc->GetViewItem(0)->GetName(), "KEPT");
    m_dialogs.ok = true;

    // Stacking off after it was on: the default rows again, the capture dropped.
    m_doc->SetHasData(true);
    ASSERT_TRUE(m_doc->OnStackSettings());
    EXPECT_EQ(RowNames().size(), 16u);
    EXPECT_STREQ(m_doc->GetViewItem(0)->GetName(), "A0");
    EXPECT_FALSE(m_doc->HasWaveData());
    // Without stacking the depth falls back to the RAM of a single unit.
    EXPECT_EQ(m_doc->GetMemoryDepth(), static_cast<uint32_t>(m_doc->GetParam().GetRamSizeSamples()));

    // Off and off again: only the refresh.
    m_doc->GetViewItem(0)->SetName("KEPT");
    m_doc->SetHasData(true);
    m_view.hints.clear();
    ASSERT_TRUE(m_doc->OnStackSettings());
    EXPECT_STREQ(m_doc->GetViewItem(0)->GetName(), "KEPT");
    EXPECT_TRUE(m_doc->HasWaveData());
    EXPECT_EQ(m_view.hints, (std::vector<int>{HintRowsChanged}));
}

// Checks the width rule as a plain function first and then through the stack command.
TEST_F(DisplayModesTest, RawSampleWidthFollowsTheModelFamilyAndCompression)
{
    struct Case {
        int family;
        bool compression;
        int type;
        int expected;
    };
    // Families 3, 4, 7 and 8 give 16 whatever the compression. Families 1, 2, 5 and 6 give 32
    // uncompressed, 24 with type 1 and 16 with type 2; the type does not count while compression
    // is off, as {6, false, 1} shows. For a family outside these the last argument comes back, and
    // 99 is used because no rule yields it.
    const Case cases[] = {
        {3, false, 0, 16}, {4, true, 1, 16}, {7, false, 0, 16}, {8, true, 2, 16},
        {1, false, 0, 32}, {2, true, 1, 24}, {5, true, 2, 16}, {6, false, 1, 32},
        {0, false, 0, 99}, {9, true, 1, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CVelmoraDoc::RawSampleWidthFor(c.family, c.compression, c.type, 99), c.expected)
            << "family " << c.family << " compression " << c.compression << " type " << c.type;

    // Through the command: the known model is of family 3.
    m_doc->SetSampleChannelWidth(32);
    // The edit changes nothing, so the command takes its refresh path. The width, set to 32 just
    // before, must still be worked out anew.
    m_dialogs.stack = [](CStackedUnits&) {};
    ASSERT_TRUE(m_doc->OnStackSettings());
    EXPECT_EQ(m_doc->GetActiveChannelCount(), 16);
}

// ---------------------------------------------------------------- block split

// A channel-stack capture of unit records 1, 2 and 4 (3 not in use): unit 4's
// block comes second after unit 1 and feeds data channels 64..95.
TEST_F(DisplayModesTest, BlockSplitSkipsAnUnusedUnitRecord)
{
    constexpr uint32_t n = 16;
    CStackedUnits& s = m_doc->GetParam().GetStackedUnits();
    s.m_bEnabled = 1;
    s.m_nMode = 2;
    s.m_Units[0].m_bUsed = 1;
    s.m_Units[1].m_bUsed = 1;
    s.m_Units[2].m_bUsed = 0;
    s.m_Units[3].m_bUsed = 1;
    // Three blocks of 16 samples with 4 bytes each, 192 bytes: the unused record has no block in
    // the buffer.
    std::vector<uint8_t> bytes(3 * n * 4, 0);
    // Blocks follow each other whole, and a sample's four bytes lie together. Block 2, sample 8,
    // byte 2 is at (2 * 16 + 8) * 4 + 2 = 162. Byte b carries channels 8b to 8b + 7 of its unit,
    // so 0x80 in byte 2 is channel 23.
    auto put = [&](int block, uint32_t i, int byte, uint8_t v) { bytes[(block * n + i) * 4 + byte] = v; };
    for (uint32_t i = 4; i < n; ++i)
        put(1, i, 0, 0x01);  // unit 2: channel 32 from sample 4
    for (uint32_t i = 8; i < n; ++i)
        put(2, i, 2, 0x80);  // unit 4: channel 64 + 23 = 87 from sample 8
    // The sizes come first because the archive holds bare sample bytes and says nothing about
    // their layout.
    m_doc->SetMemoryDepth(n);
    m_doc->SetRecordLength(n);
    m_doc->SetBufferSize(static_cast<uint32_t>(bytes.size()));
    {
        plat::CMemFile mem(bytes);
        plat::CArchive in(&mem, plat::CArchive::load);
        ASSERT_TRUE(m_doc->ReadRawSampleBlock(in));
    }
    ASSERT_TRUE(m_doc->DecodeByMode(m_doc->GetRunBlock()));
    // A channel that starts low has two zeros in front, and each later entry is a sample where the
    // level flips. Channel 32 is low from 0, goes high at 4 and has no further edge.
    EXPECT_EQ(m_doc->GetChannelAry(32), (std::vector<uint32_t>{0, 0, 4}));
    EXPECT_EQ(m_doc->GetChannelAry(87), (std::vector<uint32_t>{0, 0, 8}));
    // Channel 55 is the same bit as 87, but in the block before. An edge here would mean that the
    // two blocks had been mixed up.
    EXPECT_EQ(m_doc->GetChannelAry(55), (std::vector<uint32_t>{0, 0}));  // unit 2's byte 2 stayed low
    // These are the channels unit 4 would fill if its record number and not its place among the
    // used units set the base.
    for (int c = 96; c < 128; ++c)
        EXPECT_LE(m_doc->GetChannelAry(c).size(), 1u) << c;

    // Compression type 1: a repeat count of 5 in sample j + 1 puts it six positions after sample j.
    std::fill(bytes.begin(), bytes.end(), 0);
    put(2, 2, 0, 0x01);  // unit 4, sample 2: channel 64 high
    put(2, 3, 0, 0x00);  // sample 3: low again, repeat count 5
    // Under type 1 byte 3 holds the repeat count and no channels. Sample 2 stays at position 2;
    // sample 3 lands at 2 + 5 + 1 = 8, where it would be at 3 without compression, hence the flips
    // at 2 and 8.
    put(2, 3, 3, 5);
    m_doc->GetParam().SetCompression(1);
    m_doc->GetParam().SetCompressionType(1);
    {
        plat::CMemFile mem(bytes);
        plat::CArchive in(&mem, plat::CArchive::load);
        ASSERT_TRUE(m_doc->ReadRawSampleBlock(in));
    }
    ASSERT_TRUE(m_doc->DecodeByMode(m_doc->GetRunBlock()));
    EXPECT_EQ(m_doc->GetChannelAry(64), (std::vector<uint32_t>{0, 0, 2, 8}));
}

// ---------------------------------------------------------------- scope channels

TEST_F(DisplayModesTest, DsoStackedSettingsTakeTheDialogsChannels)
{
    CDsoHostState& s = m_doc->GetProjectState().m_dso;
    s.m_bStacking = 1;
    for (auto& c : s.m_channels)
        c.m_bEnabled = 1;
    ASSERT_TRUE(s.m_bFirstOpen);
    // scales from the table, one channel per index
    const int indexes[4] = {0, 4, 9, 12};
    // Paired with indexes by position: index 0 stands for 3000 mV per division, 4 for 200, 9 for 2
    // and 12 for 0.
    const int millivolts[4] = {3000, 200, 2, 0};
    for (int i = 0; i < 4; ++i)
        m_dialogs.dso.channels[i] = {indexes[i], 0x102030u + static_cast<uint32_t>(i), 40 + i, i != 3};
    m_view.hints.clear();
    ASSERT_TRUE(m_doc->OnDsoStackedSettings());
    // The fake kept what it was offered before it answered, so this is the document's own start
    // value and not the dialog's result.
    EXPECT_EQ(m_dialogs.offered.channels[0].vdivIndex, 1); // a new channel: index 1, 2000 mV
    EXPECT_FALSE(s.m_bFirstOpen);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const CDsoChannelState& c = s.m_channels[static_cast<size_t>(i)];
        EXPECT_EQ(c.m_nMilliVoltsPerDiv, millivolts[i]);
        EXPECT_EQ(c.m_nSettingB, indexes[i]);
        EXPECT_EQ(c.m_crColor, 0x102030u + static_cast<uint32_t>(i));
        EXPECT_EQ(c.m_nRowHeight, 40 + i);
        EXPECT_EQ(c.m_bShown != 0, i != 3);
        EXPECT_TRUE(c.m_bExpanded); // a channel is visible: all are expanded
        ASSERT_EQ(c.m_gridLabels.size(), 81u);
        // The first label stands forty tenths of a division from zero. The integer division comes
        // first: 3000 gives 300 * 40 = 12000 and 200 gives 800, while 2 gives 0.
        EXPECT_EQ(c.m_gridLabels[0], millivolts[i] / 10 * 40);
    }
    EXPECT_EQ(m_view.hints, (std::vector<int>{HintRowsReshown, HintDisplayChanged}));
    EXPECT_EQ(m_doc->GetViewItemCount(), 16);

    // "Only display DSO" with a tree form: the rows and buses go.
    RecordingView tree(DocViewKind::TreeForm);
    // With a tree form attached, only-DSO removes the rows and buses and both row indexes become
    // -1. In the next test, with the wave view alone, the rows stay in the document and are merely
    // hidden.
    m_doc->AddView(&tree);
    AddBus({0, 1});
    m_dialogs.dso.onlyDso = true;
    ASSERT_TRUE(m_doc->OnDsoStackedSettings());
    EXPECT_TRUE(m_doc->GetDsoHost().IsOnlyDso());
    EXPECT_EQ(m_doc->GetViewItemCount(), 0);
    EXPECT_EQ(m_doc->GetBusCount(), 0);
    EXPECT_EQ(m_doc->GetSelectedRow(), -1);
    EXPECT_EQ(m_doc->GetCurrentRow(), -1);
    EXPECT_EQ(tree.hints, (std::vector<int>{HintRowsChanged, HintSelectionChanged, HintRowsReshown, HintDisplayChanged}));
    // The view lives on this test's stack, so the document must let go of it before the test
    // returns.
    m_doc->RemoveView(&tree);

    // Cancel changes nothing.
    m_dialogs.ok = false;
    // If a cancelled dialog were applied, this index would replace the 3000 mV stored for channel
    // 1.
    m_dialogs.dso.channels[0].vdivIndex = 2;
    EXPECT_FALSE(m_doc->OnDsoStackedSettings());
    EXPECT_EQ(s.m_channels[0].m_nMilliVoltsPerDiv, 3000);
}

// Follows the link between scope channels and logic rows: only-DSO hides the rows as long as some
// enabled scope channel is visible, and hiding the last one must switch it off, or the display
// would be left with nothing to show.
TEST_F(DisplayModesTest, HidingTheLastScopeChannelShowsTheLogicRowsAgain)
{
    CDsoHostState& s = m_doc->GetProjectState().m_dso;
    s.m_bStacking = 1;
    s.m_channels[0].m_bEnabled = 1;
    s.m_channels[2].m_bEnabled = 1;
    // Channel 1 keeps its default of being shown, which the only-DSO rule needs; channel 3 starts
    // hidden so that it can be brought in later.
    s.m_channels[2].m_bShown = 0;

    // Only-DSO hides every row; off again shows them and goes back to the first row.
    ASSERT_TRUE(Run(ID_ONLY_DSO));
    EXPECT_TRUE(m_doc->GetDsoHost().IsOnlyDso());
    EXPECT_TRUE(m_doc->AreAllViewItemsHidden());
    EXPECT_TRUE(Rule(ID_ONLY_DSO).IsChecked());

    // Channel 3 shown, then channel 1 hidden: channel 3 still shows, the rows stay hidden.
    m_view.hints.clear();
    // Channel 3 must appear before channel 1 is hidden. In the other order no channel would be
    // visible for a moment and only-DSO would go off.
    ASSERT_TRUE(Run(ID_DSO_CHANNEL_FIRST + 2));
    EXPECT_TRUE(Rule(ID_DSO_CHANNEL_FIRST + 2).IsChecked());
    ASSERT_TRUE(Run(ID_DSO_CHANNEL_FIRST));
    EXPECT_FALSE(Rule(ID_DSO_CHANNEL_FIRST).IsChecked());
    EXPECT_TRUE(m_doc->GetDsoHost().IsOnlyDso());
    EXPECT_TRUE(m_doc->AreAllViewItemsHidden());
    // One display hint per toggle and no HintRowsReshown, because the rows stayed hidden
    // throughout.
    EXPECT_EQ(m_view.hints, (std::vector<int>{HintDisplayChanged, HintDisplayChanged}));

    // The last one hidden: only-DSO goes off and every row shows again.
    ASSERT_TRUE(Run(ID_DSO_CHANNEL_FIRST + 2));
    EXPECT_FALSE(m_doc->GetDsoHost().IsOnlyDso());
    EXPECT_EQ(m_doc->GetShownItemCount(), m_doc->GetViewItemCount());
    EXPECT_FALSE(Rule(ID_ONLY_DSO).IsEnabled());

    // Only-DSO off by its own toggle: rows shown, the first row on top.
    s.m_channels[0].m_bShown = 1;
    ASSERT_TRUE(m_doc->OnOnlyDsoToggle());
    // The qualified call runs the base class's setter, because the document's own refuses a hidden
    // row and all rows are hidden here. Row 5 gives the return to row 0 something to change.
    m_doc->CVelmoraBaseDoc::SetCurrentRow(5);
    m_view.hints.clear();
    ASSERT_TRUE(m_doc->OnOnlyDsoToggle());
    EXPECT_FALSE(m_doc->GetDsoHost().IsOnlyDso());
    EXPECT_EQ(m_doc->GetShownItemCount(), m_doc->GetViewItemCount());
    EXPECT_EQ(m_doc->GetCurrentRow(), 0);
    EXPECT_EQ(m_view.hints, (std::vector<int>{HintRowsReshown, HintDisplayChanged}));
}

// ---------------------------------------------------------------- buses and windows

TEST_F(DisplayModesTest, BusWidthFilterStoresItsChoiceAndRebuildsTheBuses)
{
    CViewItem* g = AddBus({0, 1, 2});
    m_doc->SetHasData(true);
    // The document passes this profile value to the dialog as the index mode; it comes back in the
    // logged text.
    plat::CProfile::Default()->WriteInt("AreaDataMode", "IndexMode", 1);
    m_dialogs.newWidth = 12;
    m_dialogs.newSwitch = true;
    // Making the bus may already have decoded it, so the count is compared with this start value
    // and not with zero.
    const int decodes = BusOf(g)->decodes;
    m_view.hints.clear();
    ASSERT_TRUE(Run(ID_BUS_WIDTH_FILTER));
    EXPECT_EQ(m_dialogs.calls, (std::vector<std::string>{"bus width 1 off mode 1"}));
    EXPECT_EQ(m_doc->GetProjectState().m_nBusWidthFilterWidth, 12);
    EXPECT_EQ(m_doc->GetProjectState().m_bBusWidthFilter, 1);
    EXPECT_GT(BusOf(g)->decodes, decodes);
    EXPECT_EQ(BusOf(g)->channels, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m_view.hints.back(), HintDisplayChanged);

    // Cancel keeps the stored values.
    m_dialogs.ok = false;
    m_dialogs.newWidth = 99;
    EXPECT_FALSE(m_doc->OnBusWidthFilter());
    EXPECT_EQ(m_doc->GetProjectState().m_nBusWidthFilterWidth, 12);
}

// Calls the method directly and not through Run, so the refusals come from its own checks and not
// from the menu rule.
TEST_F(DisplayModesTest, ImageEncodeOpensTheViewOfASelectedProtocolBusOnly)
{
    int mainWindow = 0;
    m_frame.mainWindow = &mainWindow;
    CViewItem* g = AddBus({0, 1, 2});
    // The positions lose their fraction and are not rounded: 100.75 gives 100, where rounding
    // would give 101.
    m_doc->SetBarPos(CBarList::kDataStartBar, 100.75);
    m_doc->SetBarPos(CBarList::kDataStopBar, 900.5);

    // no row selected, a member, a running capture, a plain bus: nothing
    BusOf(g)->moduleView = true;
    m_doc->SetSelectedRow(-1);
    EXPECT_FALSE(m_doc->OnImageEncode());
    m_doc->SetSelectedRow(IndexOf(g) + 1);
    EXPECT_FALSE(m_doc->OnImageEncode());
    m_doc->SetSelectedRow(IndexOf(g));
    // The fake does offer a module view at this point, so the refusal is due to the bus not being
    // a protocol bus.
    EXPECT_FALSE(m_doc->OnImageEncode());
    EXPECT_TRUE(BusOf(g)->views.empty());

    BusOf(g)->protocol = true;
    m_doc->m_bRunning = true;
    EXPECT_FALSE(m_doc->OnImageEncode());
    m_doc->m_bRunning = false;
    ASSERT_TRUE(m_doc->OnImageEncode());
    // Exactly one entry, which also shows that the refused attempts before it opened nothing.
    EXPECT_EQ(BusOf(g)->views, (std::vector<FakeBus::ViewRange>{{100, 900}}));
}

TEST_F(DisplayModesTest, TheModeWindowsAndTheAnalogDisplayGoWhereTheyBelong)
{
    ASSERT_TRUE(Run(ID_LOGIC_MODE));
    ASSERT_TRUE(Run(ID_FREQUENCY_MODE));
    EXPECT_EQ(m_dialogs.calls, (std::vector<std::string>{"logic mode", "frequency mode"}));

    // Four channels, because the rule keeps the analog commands disabled for a bus of three and
    // Run would then return false.
    CViewItem* g = AddBus({0, 1, 2, 3});
    m_doc->SetSelectedRow(IndexOf(g));
    ASSERT_TRUE(Run(ID_MIXED_ANALOG_DISPLAY));
    ASSERT_TRUE(Run(ID_SINGLE_ANALOG_DISPLAY));
    // The document passes the toggle on to the wave view, with style 1 for mixed and 0 for single.
    EXPECT_EQ(m_view.toggles, (std::vector<int>{1, 0}));
}

// ---------------------------------------------------------------- rows and channels

TEST_F(DisplayModesTest, RowQueriesAndSetters)
{
    // current row: a shown row, a hidden one, one past the end
    m_doc->GetViewItem(2)->SetShown(0);
    EXPECT_TRUE(m_doc->SetCurrentRow(3));
    EXPECT_EQ(m_doc->GetCurrentRow(), 3);
    // A hidden row is refused and the current row stays. An index past the end also returns false,
    // but resets the current row to -1, so false alone does not mean that nothing changed.
    EXPECT_FALSE(m_doc->SetCurrentRow(2));
    EXPECT_EQ(m_doc->GetCurrentRow(), 3);
    EXPECT_FALSE(m_doc->SetCurrentRow(m_doc->GetViewItemCount()));
    EXPECT_EQ(m_doc->GetCurrentRow(), -1);

    // two shown channels: a bus row without its bus does not count
    EXPECT_TRUE(m_doc->HasTwoShownChannels());
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i)
        m_doc->GetViewItem(i)->SetShown(i == 0 ? 1 : 0);
    EXPECT_FALSE(m_doc->HasTwoShownChannels());
    // Appended without CreateBusesFromRows, so the row claims to be a bus but has no bus object
    // behind it.
    auto orphan = std::make_unique<CViewItem>("NOBUS");
    orphan->SetIsBus(1);
    m_doc->AppendViewItem(std::move(orphan));
    EXPECT_FALSE(m_doc->HasTwoShownChannels());
    CViewItem* g = AddBus({5});
    EXPECT_TRUE(m_doc->HasTwoShownChannels()); // the bus row with its bus

    // all hidden; no rows at all counts as all hidden
    EXPECT_FALSE(m_doc->AreAllViewItemsHidden());
    for (int i = 0; i < m_doc->GetViewItemCount(); ++i)
        m_doc->GetViewItem(i)->SetShown(0);
    EXPECT_TRUE(m_doc->AreAllViewItemsHidden());
    m_doc->ClearViewItems();
    EXPECT_TRUE(m_doc->AreAllViewItemsHidden());

    // the code radix of a bus
    BusOf(g)->radix[0x21] = 3;
    int category = -1;
    EXPECT_TRUE(m_doc->GetBusCodeCategory(g->GetId(), 0x21, category));
    EXPECT_EQ(category, 3);
    EXPECT_FALSE(m_doc->GetBusCodeCategory(g->GetId(), 0x22, category));
    EXPECT_FALSE(m_doc->GetBusCodeCategory(g->GetId() + 1000, 0x21, category));

    // a leading transition at 0 inverts a channel's levels; an empty list stays empty
    m_doc->GetChannelAry(7) = {0, 10, 20};
    // The insert puts one more 0 in front and moves the rest, so the edges at 10 and 20 keep their
    // place while the levels around them swap. Removing it restores the list exactly.
    EXPECT_TRUE(m_doc->InsertLeadingTransition(7));
    EXPECT_EQ(m_doc->GetChannelAry(7), (std::vector<uint32_t>{0, 0, 10, 20}));
    EXPECT_TRUE(m_doc->RemoveLeadingTransition(7));
    EXPECT_EQ(m_doc->GetChannelAry(7), (std::vector<uint32_t>{0, 10, 20}));
    m_doc->ClearChannelAry(8);
    EXPECT_FALSE(m_doc->InsertLeadingTransition(8));
    EXPECT_TRUE(m_doc->GetChannelAry(8).empty());
    // Channel numbers run from 0 to 127, four units of 32; numbers on either side of that range
    // are refused with false.
    EXPECT_FALSE(m_doc->InsertLeadingTransition(128));
    EXPECT_FALSE(m_doc->RemoveLeadingTransition(-1));
}
