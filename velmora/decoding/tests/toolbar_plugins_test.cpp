// The toolbar plug-in holder and the packet list's plug-in buttons over the
// toolbar test decoder libraries: loading per button, the missing exports,
// event and filter commands, and the packet filter over a row list.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <string>
#include <vector>

#include "bus_module_manager.h"
#include "fake_toolbar.h"
#include "fake_packet_source.h"
#include "packet_list_model.h"
#include "packet_plugins.h"
#include "platform/message_box.h"
#include "toolbar_module_control.h"
#include "toolbar_plugin_holder.h"

namespace velmora {
namespace {

using namespace testing_packets;

// Joins a variant name into the path of its test library under the compiled-in module directory:
// "noinit" gives toolbar_module_noinit.so. A variant without a file, such as "absent", gives a
// path whose load fails, which the tests use on purpose.
std::string Lib(const char* variant)
{
    return std::string(TOOLBAR_MODULE_DIR).append("/toolbar_module_").append(variant).append(".so");
}

// The control block of a library (kept loaded by the test while it looks).
struct Control {
    // A reference of its own, so the library and the counters in its control block outlive a
    // holder's unload.
    void* handle;
    ToolbarModuleControl* control;
    // dlopen of a path that is already loaded returns the same library with its count raised, so
    // this block is the one the holder's plug-in works with. Opening it first lets a test set
    // options before Init and read the destroy count after the holder has let go.
    explicit Control(const std::string& path) : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        auto fn = handle ? reinterpret_cast<ToolbarModuleControlFn>(dlsym(handle, "ToolbarModuleGetControl")) : nullptr;
        control = fn ? fn() : nullptr;
        // The block keeps its contents while the library stays loaded, so it is reset here; the
        // tests compare exact counts.
        if (control)
            *control = ToolbarModuleControl{};
    }
    // Gives back the one reference the constructor took; after a failed dlopen there is none to
    // give back.
    ~Control()
    {
        if (handle)
            dlclose(handle);
    }
};

// Replaces the message box for its lifetime, so a failing load records its text and goes on as if
// OK had been pressed instead of waiting for a user.
struct MessageRecorder {
    std::vector<std::string> texts;
    plat::MessageBoxHandler previous;
    MessageRecorder()
    {
        // The handler captures this, so the recorder must stay at its address until the destructor
        // puts the previous handler back.
        previous = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            texts.push_back(r.text);
            return plat::IDOK;
        });
    }
    ~MessageRecorder() { plat::SetMessageBoxHandler(previous); }
};

// ---------------------------------------------------------------- holder

TEST(ToolbarPlugInHolder, LoadInitNameAndUnloadOfAFullLibrary)
{
    Control lib(Lib("all"));
    ASSERT_NE(lib.control, nullptr);
    lib.control->captionLength = 255;
    // Button 0 is to report itself checked, which GetChecked and the toolbar button must both show
    // after Init(0).
    lib.control->checkedButton = 0;
    FakeToolbar bar;
    CToolbarPlugInHolder h;
    EXPECT_FALSE(h.Unload());  // empty: nothing to do
    // The context has to be set before Init, which puts the plug-in's button on this fake toolbar.
    h.SetContext(&bar.context);
    ASSERT_TRUE(h.Load(Lib("all")));
    EXPECT_NE(h.GetInstance(), nullptr);
    ASSERT_TRUE(h.Init(0));
    EXPECT_EQ(h.GetCommandId(), kToolbarEventCommand);
    EXPECT_EQ(h.GetCaption(), std::string(255, 'K'));  // a 255-character caption fits
    EXPECT_TRUE(h.IsEventButton());
    EXPECT_EQ(h.GetChecked(), 1);
    ASSERT_EQ(bar.buttons.size(), 1u);
    EXPECT_EQ(bar.buttons[0].id, kToolbarEventCommand);
    EXPECT_TRUE(bar.buttons[0].Checked());
    EXPECT_TRUE(bar.buttons[0].Enabled());
    char name[256];
    ASSERT_TRUE(h.ReadName(name));
    EXPECT_EQ(h.GetName(), "tbarv10000");
    EXPECT_TRUE(h.Unload());  // DestroyPlugIn was called
    EXPECT_EQ(lib.control->destroys, 1);
    EXPECT_TRUE(bar.buttons.empty());
    // After Unload the holder has no instance, no path and state 0, so nothing of the old library
    // can be reached through it.
    EXPECT_EQ(h.GetInstance(), nullptr);
    EXPECT_TRUE(h.GetPath().empty());
    EXPECT_EQ(h.GetState(), 0);
}

// Takes libraries that each lack one export through Load, Init(1), ReadName and Unload, and leaves
// a row early where the holder has let go of its library by itself.
TEST(ToolbarPlugInHolder, MissingExportsAndLibraries)
{
    struct Case {
        const char* variant;
        // destroyed is the answer expected of Unload. It is compared only for a row that gets that
        // far; noinit and noname have left the loop body before.
        bool init, name, destroyed;
    } cases[] = {
        {"noinit", false, false, true},     // InitPlugIn missing: unloads itself, DestroyPlugIn called
        {"noname", true, false, true},      // GetPlugInName missing: freed without DestroyPlugIn
        {"nodestroy", true, true, false},   // unloads cleanly, Unload answers false
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Control lib(Lib(c.variant));
        ASSERT_NE(lib.control, nullptr);
        FakeToolbar bar;
        CToolbarPlugInHolder h;
        h.SetContext(&bar.context);
        ASSERT_TRUE(h.Load(Lib(c.variant)));
        // Index 1 is the filter button, hence the filter command and the missing check mark below.
        EXPECT_EQ(h.Init(1), c.init);
        if (!c.init) {
            EXPECT_EQ(h.GetInstance(), nullptr);
            EXPECT_EQ(lib.control->destroys, 1);
            continue;
        }
        EXPECT_EQ(h.GetCommandId(), kToolbarFilterCommand);
        EXPECT_FALSE(h.IsEventButton());
        EXPECT_EQ(h.GetChecked(), 0);
        char name[256];
        EXPECT_EQ(h.ReadName(name), c.name);
        if (!c.name) {
            EXPECT_EQ(h.GetInstance(), nullptr);
            EXPECT_TRUE(h.GetPath().empty());
            EXPECT_TRUE(h.GetCaption().empty());
            EXPECT_EQ(lib.control->destroys, 0);
            // The holder emptied itself in ReadName, so Unload answers false as it does on a new
            // holder.
            EXPECT_FALSE(h.Unload());
            continue;
        }
        EXPECT_EQ(h.Unload(), c.destroyed);
        EXPECT_EQ(h.GetInstance(), nullptr);
    }
    CToolbarPlugInHolder missing;
    EXPECT_FALSE(missing.Load(Lib("absent")));
    EXPECT_EQ(missing.GetInstance(), nullptr);
}

// Reads the button count straight from the module table: 2 for the full library, 0 for the one
// without buttons. ButtonBus below offers its count through a method of the same name.
TEST(ToolbarPlugInHolder, TheModuleTableAnswersItsButtonCount)
{
    for (auto [variant, count] : {std::pair{"all", 2}, std::pair{"nobuttons", 0}}) {
        void* h = dlopen(Lib(variant).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(h, nullptr);
        // dlsym returns an untyped pointer, so this signature has to match the export; the
        // compiler cannot check it.
        auto get = reinterpret_cast<BusModuleTable* (*)()>(dlsym(h, "QDLAGetBusModule"));
        ASSERT_NE(get, nullptr);
        BusModuleInterface* iface = get()->GetInterface();
        EXPECT_EQ(iface->GetListColumnCount(1), count) << variant;
        dlclose(h);
    }
}

// ---------------------------------------------------------------- packet-list buttons

// A source whose protocol buses name their module and offer its buttons.
struct PlugInSource : FakePacketSource {
    std::map<std::string, std::string> libraries;
    // A name that is not in the map answers false and leaves path untouched, which is how a test
    // plays a decoder without a library.
    bool FindModuleLibrary(const std::string& name, std::string& path) const override
    {
        auto it = libraries.find(name);
        if (it == libraries.end())
            return false;
        path = it->second;
        return true;
    }
};

struct ButtonBus : FakePacketBus {
    // The count is a plain field, so a test can change it without another library; 2 matches what
    // the full library answers.
    int buttons = 2;
    int GetListColumnCount() override { return buttons; }
};

// Members are destroyed in reverse order: messages first, then plugins, and only then the toolbar
// and the buses. The context handed to plugins in SetUp therefore stays valid for as long as
// plugins exists.
struct PlugInFixture : ::testing::Test {
    PlugInSource doc;
    ButtonBus a, b, plain;
    FakeToolbar bar;
    CPacketPlugIns plugins;
    MessageRecorder messages;
    void SetUp() override
    {
        // Both protocol buses carry the same module name, so a count per module can be told from a
        // count per bus.
        for (ButtonBus* bus : {&a, &b}) {
            bus->protocol = true;
            bus->module = "tbarv10000";
        }
        plain.buttons = 5;  // a plain bus asks no module
        doc.buses = {&a, &b, &plain};
        plugins.SetToolbar(&bar.context);
    }
    // The steps build on each other in this order: modules gathered from the buses, their
    // libraries looked up, then the holders loaded. A second call is the rebuild that several
    // tests need.
    bool Init()
    {
        plugins.CollectPlugInModules(doc);
        plugins.FindPlugInLibraries(doc);
        return plugins.InitPacketPlugIns();
    }
};

TEST_F(PlugInFixture, TwoBusesOfOneDecoderGiveItsButtonsOnce)
{
    doc.libraries["tbarv10000"] = Lib("all");
    Control lib(Lib("all"));
    ASSERT_TRUE(Init());
    EXPECT_EQ(plugins.GetModuleCount(), 1);
    // One module with 2 buttons gives 2, not the 4 of a count per bus, and the plain bus's 5 are
    // left out.
    EXPECT_EQ(plugins.GetPlugInButtonCount(), 2);
    ASSERT_EQ(plugins.GetHolderCount(), 2);
    EXPECT_TRUE(plugins.IsReady());
    ASSERT_EQ(bar.buttons.size(), 2u);
    EXPECT_EQ(bar.buttons[0].id, kToolbarEventCommand);
    EXPECT_EQ(bar.buttons[1].id, kToolbarFilterCommand);
    std::string caption;
    EXPECT_TRUE(plugins.GetPlugInCaption(kToolbarFilterCommand, caption));
    EXPECT_EQ(caption, "Only Data");
    EXPECT_EQ(plugins.GetHolder(1)->GetName(), "tbarv10000");
    EXPECT_TRUE(messages.texts.empty());
    // A rebuild makes them anew: every holder unloads (DestroyPlugIn per button), then two more.
    ASSERT_TRUE(Init());
    // The first Init made 2 inits; the rebuild adds 2 destroys and 2 more inits, so 2 and 4. The
    // counts survive the unloading because lib keeps the library open.
    EXPECT_EQ(lib.control->destroys, 2);
    EXPECT_EQ(lib.control->inits, 4);
    EXPECT_EQ(bar.buttons.size(), 2u);
}

// Three separate ways to end up without buttons. None of them counts as an error: Init still
// answers true, with no holder and an empty toolbar.
TEST_F(PlugInFixture, NoButtonsWithoutACountAListingOrALibrary)
{
    struct Case {
        const char* what;
        int count;
        bool listed;
        bool library;
    } cases[] = {{"count 0", 0, true, true}, {"not listed", 2, false, true}, {"unknown library", 2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both buses change together, so that neither still offers the module's buttons.
        a.buttons = b.buttons = c.count;
        a.listed = b.listed = c.listed;
        doc.libraries.clear();
        if (c.library)
            doc.libraries["tbarv10000"] = Lib("all");
        ASSERT_TRUE(Init());
        EXPECT_EQ(plugins.GetHolderCount(), 0);
        EXPECT_TRUE(bar.buttons.empty());
    }
}

// A null message marks a library that is expected to pass. noname does: both holders stay in the
// list although holder 0 has freed its library, so the holder count does not tell how many
// libraries are loaded.
TEST_F(PlugInFixture, ALibraryThatFailsStopsWithItsMessage)
{
    struct Case {
        const char* variant;
        const char* message;
        int holders;
    } cases[] = {{"absent", kPlugInLoadError, 0}, {"noinit", kPlugInInitError, 0}, {"noname", nullptr, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        // One recorder serves the whole loop, so old texts must go before a row is checked for
        // exactly one message.
        messages.texts.clear();
        doc.libraries["tbarv10000"] = Lib(c.variant);
        const bool ok = Init();
        EXPECT_EQ(ok, c.message == nullptr);
        EXPECT_EQ(plugins.GetHolderCount(), c.holders);
        if (c.message) {
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_EQ(messages.texts[0], c.message);
        } else {
            EXPECT_TRUE(messages.texts.empty());
            EXPECT_EQ(plugins.GetHolder(0)->GetInstance(), nullptr);  // freed for lack of a name
        }
    }
    // Pins this run of letters in the message; a change of its wording fails here.
    EXPECT_NE(std::string(kPlugInInitError).find("InInvalid"), std::string::npos);
}

TEST_F(PlugInFixture, AnEventButtonCallsThePlugInAndAMissingHandlerUnloadsItsHolder)
{
    doc.libraries["tbarv10000"] = Lib("all");
    Control lib(Lib("all"));
    ASSERT_TRUE(Init());
    EXPECT_EQ(plugins.OnPlugInCommand(kToolbarEventCommand, 0, nullptr, nullptr), CPacketPlugIns::CommandKind::Event);
    EXPECT_EQ(lib.control->events, 1);
    EXPECT_EQ(lib.control->lastEvent, kToolbarEventCommand);
    // An id that belongs to no button is answered with None, which tells the caller that it is not
    // a plug-in command.
    EXPECT_EQ(plugins.OnPlugInCommand(4242, 0, nullptr, nullptr), CPacketPlugIns::CommandKind::None);

    doc.libraries["tbarv10000"] = Lib("nohandler");
    ASSERT_TRUE(Init());
    // The kind follows the button and not the outcome: Event comes back even though the handler is
    // missing and the holder has been unloaded.
    EXPECT_EQ(plugins.OnPlugInCommand(kToolbarEventCommand, 0, nullptr, nullptr), CPacketPlugIns::CommandKind::Event);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], kPlugInHandlerError);
    EXPECT_NE(messages.texts[0].find("cloaded"), std::string::npos);
    EXPECT_EQ(plugins.GetHolder(0)->GetInstance(), nullptr);
}

TEST_F(PlugInFixture, AFilterButtonTogglesItsEntryAndTheRowsFollow)
{
    doc.libraries["tbarv10000"] = Lib("all");
    ASSERT_TRUE(Init());
    // Rows: two of the decoder with and without the kind, one of another module with it.
    CPacketListModel model;
    // With 3000 as the starting kind these four records make three packets: 3000 with 4000, then
    // two of a single 3000. The other bus adds one packet, which gives the 4 rows expected below.
    a.records = {{0, 1, 3000}, {10, 2, 4000}, {20, 3, 3000}, {30, 4, 3000}};
    a.starts = {3000};
    a.listed = true;
    b.listed = false;
    plain.listed = false;
    ButtonBus other;
    other.protocol = true;
    other.module = "otherv10000";
    other.records = {{0, 9, 4000}};
    other.starts = {4000};
    other.buttons = 0;
    // The plug-ins were already built from the fixture's buses; the list is swapped here for the
    // row model.
    doc.buses = {&a, &other};
    a.recordLength = other.recordLength = 1000;
    model.SetDocument(&doc);
    model.BuildPackets();
    ASSERT_EQ(model.GetRowCount(), 4);
    // match asks plugins at the moment of the call, so one object serves each filter state of the
    // test. It and none share one std::function type so that the ?: below can choose between them.
    const std::function<bool(const CPacketRow&)> match = [&](const CPacketRow& r) { return plugins.MatchesFilter(r); };
    const std::function<bool(const CPacketRow&)> none;

    EXPECT_EQ(plugins.OnPlugInCommand(kToolbarFilterCommand, 0, nullptr, nullptr), CPacketPlugIns::CommandKind::Filter);
    ASSERT_EQ(plugins.FilterEntries().size(), 1u);
    EXPECT_EQ(plugins.FilterEntries()[0]->kind, 4000);
    EXPECT_STREQ(plugins.FilterEntries()[0]->plugInName, "tbarv10000");
    model.ApplyPacketFilter(plugins.HasFilter() ? match : none);
    model.RenumberPackets();
    // The first packet holds a 4000 record and stays. The decoder's other two hold 3000 alone, and
    // the remaining 4000 packet belongs to another module than the entry names.
    ASSERT_EQ(model.GetRowCount(), 1);  // only the decoder's packet holding a 4000 record
    EXPECT_STREQ(model.ShownRows().GetRow(0)->m_packet.GetText(), "1");
    EXPECT_EQ(model.ShownRows().GetRow(0)->m_moduleName, "tbarv10000");

    // A second press removes the entry: every row again.
    plugins.OnPlugInCommand(kToolbarFilterCommand, 0, nullptr, nullptr);
    EXPECT_FALSE(plugins.HasFilter());
    model.ApplyPacketFilter(plugins.HasFilter() ? match : none);
    EXPECT_EQ(model.GetRowCount(), 4);

    // A kind no packet holds empties the list; a rebuild drops the filter.
    Control lib(Lib("all"));
    // Set after lib was built, since its constructor resets the block; the next press then filters
    // by 1234 instead of 4000.
    lib.control->filterKind = 1234;
    plugins.OnPlugInCommand(kToolbarFilterCommand, 0, nullptr, nullptr);
    model.ApplyPacketFilter(match);
    EXPECT_EQ(model.GetRowCount(), 0);
    // Collecting the modules is enough to drop the entry; no library lookup or Init follows here.
    plugins.CollectPlugInModules(doc);
    EXPECT_FALSE(plugins.HasFilter());
}

TEST_F(PlugInFixture, AMissingFilterExportChangesNoEntry)
{
    doc.libraries["tbarv10000"] = Lib("noformat");
    ASSERT_TRUE(Init());
    // The button still counts as a filter command, but without the export no entry is made and
    // HasFilter stays false.
    EXPECT_EQ(plugins.OnPlugInCommand(kToolbarFilterCommand, 0, nullptr, nullptr), CPacketPlugIns::CommandKind::Filter);
    EXPECT_FALSE(plugins.HasFilter());
}

}  // namespace
}  // namespace velmora
