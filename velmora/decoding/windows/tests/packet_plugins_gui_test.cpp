// The plug-in buttons on the packet list's toolbar offscreen, over the
// toolbar test decoder library: where they sit, their tips and states, and
// what pressing an event or a filter button does to the list.
#include <QAction>
#include <QImage>
#include <cstdlib>  // std::abs
#include <QApplication>
#include <QToolBar>
#include <QToolButton>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "fake_packet_source.h"
#include "packet_list_dlg.h"
#include "platform/message_box.h"
#include "temp_profile.h"
#include "toolbar_module_control.h"

namespace velmora {
namespace {

using namespace testing_packets;

// Puts the packet list over decoder libraries loaded from disk and checks the buttons they add to
// its toolbar. ButtonSource resolves a module name to a library path and ButtonBus says how many
// buttons to ask for; Refresh then builds the buttons, and a press reaches the library. The
// fixture opens the test library as well, so it can preset its control block and read the counters
// the list's own use of it leaves there. Buttons are rebuilt on a refresh, so actions are looked
// up by command id each time.
std::string Lib(const char* variant)
{
    return std::string(TOOLBAR_MODULE_DIR).append("/toolbar_module_").append(variant).append(".so");
}

struct ButtonSource : FakePacketSource {
    std::string library = Lib("all");
    std::string moduleName = "tbarv10000";
    // Only the name decides the result; the path is filled in either way. Tests change library
    // between refreshes to swap the decoder under the same name.
    bool FindModuleLibrary(const std::string& name, std::string& path) const override
    {
        path = library;
        return name == moduleName;
    }
};

struct ButtonBus : FakePacketBus {
    int buttons = 2;
    int GetListColumnCount() override { return buttons; }
};

struct PlugInListFixture : ::testing::Test {
    TempProfile profile{"velmora_packet_plugins"};
    ButtonSource doc;
    ButtonBus bus;
    void* handle = nullptr;
    ToolbarModuleControl* control = nullptr;
    std::vector<std::string> messages;
    plat::MessageBoxHandler previousBox;
    std::unique_ptr<CPacketListDlg> list;

    void SetUp() override
    {
        // Loading the same file again gives the same image with a higher use count, so control
        // points at the very data the list's buttons change.
        handle = dlopen(Lib("all").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr);
        control = reinterpret_cast<ToolbarModuleControlFn>(dlsym(handle, "ToolbarModuleGetControl"))();
        *control = ToolbarModuleControl{};
        // Preset before the first Refresh(), which initialises the buttons: the library then
        // reports button 0 as checked. The reset above it also clears counts left by an earlier
        // test.
        control->checkedButton = 0;
        previousBox = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return plat::IDOK;
        });
        // Packets of a start record, some with a data record of kind 4000.
        bus.protocol = true;
        bus.module = "tbarv10000";
        bus.starts = {3000};
        bus.dataKinds = {4000};
        // Packets start at 0, 100, 200 and 300; only those at 0 and 200 carry a data record of
        // kind 4000, so the filter button has two of four to keep.
        bus.records = {{0, 0, 3000}, {5, 1, 4000}, {100, 0, 3000}, {200, 0, 3000}, {205, 2, 4000}, {300, 0, 3000}};
        bus.recordLength = doc.recordLength = 400;
        doc.bars[4] = 400;
        doc.buses = {&bus};
        list = std::make_unique<CPacketListDlg>();
        list->resize(900, 300);
        list->SetSource(&doc);
        // A child counts as visible only when its window is shown, so this is needed for the
        // toolbar's isVisible() check.
        list->show();
        list->Refresh();
    }
    void TearDown() override
    {
        // The list goes first, while the library and the message handler its buttons may use are
        // still in place.
        list.reset();
        plat::SetMessageBoxHandler(previousBox);
        if (handle)
            dlclose(handle);
    }
    QAction* Action(int id) const
    {
        for (QAction* a : list->PlugInToolbar()->actions())
            if (a->data().toInt() == id)
                return a;
        return nullptr;
    }
    void Press(int id)
    {
        QAction* a = Action(id);
        // A failed ASSERT leaves only Press(), not the calling test; it keeps trigger() off a null
        // action.
        ASSERT_NE(a, nullptr);
        a->trigger();
        QApplication::processEvents();
    }
};

TEST_F(PlugInListFixture, TheButtonsSitOnTheToolbarAtX450WithTheirTipsAndStates)
{
    QToolBar* bar = list->PlugInToolbar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().x(), 450);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->toolTip(), "Mode");
    EXPECT_EQ(bar->actions()[1]->toolTip(), "Only Data");
    list->UpdateButtons();
    EXPECT_TRUE(Action(kToolbarEventCommand)->isChecked());  // InitPlugIn checked button 0
    EXPECT_FALSE(Action(kToolbarFilterCommand)->isChecked());
    EXPECT_TRUE(Action(kToolbarEventCommand)->isEnabled());
    PlugInCommandState state;
    // The command routing answers true for the id of a plug-in button and fills state; 4242
    // belongs to none.
    EXPECT_TRUE(list->OnCmdMsg(kToolbarFilterCommand, -1, &state, nullptr));
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(list->OnCmdMsg(4242, -1, &state, nullptr));
    std::string caption;
    EXPECT_TRUE(list->GetPlugInCaption(kToolbarEventCommand, caption));
    EXPECT_EQ(caption, "Mode");
    EXPECT_TRUE(messages.empty());
}

TEST_F(PlugInListFixture, AnEventButtonDecodesAgainAndRefreshes)
{
    Press(kToolbarEventCommand);
    EXPECT_EQ(control->events, 1);
    EXPECT_EQ(doc.rebuilds, 1);
    EXPECT_EQ(doc.hints, std::vector<int>{10});
    // The refresh made the buttons anew: the old ones were destroyed, two more initialised.
    EXPECT_EQ(control->destroys, 2);
    // Two from the Refresh() in SetUp and two from the one after the press.
    EXPECT_EQ(control->inits, 4);
    EXPECT_EQ(list->PlugInToolbar()->actions().size(), 2);
}

TEST_F(PlugInListFixture, AFilterButtonShowsOnlyThePacketsOfItsKindAndASecondPressAll)
{
    ASSERT_EQ(list->Model().GetRowCount(), 4);
    Press(kToolbarFilterCommand);
    ASSERT_EQ(list->Model().GetRowCount(), 2);
    // This is the packet at 200, third in the full list; the filter renumbers the rows it keeps.
    EXPECT_STREQ(list->Model().ShownRows().GetRow(1)->m_packet.GetText(), "2");  // numbered anew
    // Filtering works on the packets already decoded; it is the event button that asks the
    // document to decode.
    EXPECT_EQ(doc.rebuilds, 0);
    Press(kToolbarFilterCommand);
    EXPECT_EQ(list->Model().GetRowCount(), 4);
    // A refresh after filtering shows every packet.
    Press(kToolbarFilterCommand);
    ASSERT_EQ(list->Model().GetRowCount(), 2);
    list->Refresh();
    EXPECT_EQ(list->Model().GetRowCount(), 4);
    EXPECT_FALSE(list->PlugIns().HasFilter());
}

TEST_F(PlugInListFixture, ABusWithoutButtonsOrABrokenLibrary)
{
    bus.buttons = 0;
    list->Refresh();
    EXPECT_TRUE(list->PlugInToolbar()->actions().isEmpty());
    EXPECT_FALSE(list->PlugInToolbar()->isVisible());
    bus.buttons = 2;
    doc.library = Lib("noinit");
    list->Refresh();
    // Two buttons were asked for, but the failing library is reported once.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ERROR: Could not initialize InInvalid or corrupt Plug-In\nPlease re-install it!!!");
    doc.library = Lib("nohandler");
    list->Refresh();
    // This library gets through Refresh() without a message; the absent handler shows up only at
    // the press.
    Press(kToolbarEventCommand);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find("Could not find PlugInEventHandler"), std::string::npos);
    EXPECT_EQ(doc.rebuilds, 1);  // decoded again anyway
}

// The buttons of the three decoders that have them, as a person sees them on the list's toolbar.
TEST(DecoderButtonsOnTheList, EachDecoderShowsItsButtonsWithTheirFacesAndTips)
{
    TempProfile profile{"velmora_decoder_buttons"};
    struct Case {
        const char* library;
        const char* name;
        int count;
        const char* firstTip;
        QRgb faceColour;  // a colour of the first button's face
    } cases[] = {
        {"ps2mod.so", "ps2v10000", 4, "Keyboard", qRgb(0x50, 0x50, 0x50)},
        {"canmod.so", "CanBusv10000", 5, "Standard", qRgb(0x20, 0x60, 0xE0)},
        {"knxmod.so", "KNXv10000", 7, "Control Field", qRgb(0x20, 0xA0, 0x40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        ButtonSource doc;
        doc.library = std::string(VELMORA_BIN_DIR).append("/../../../Protocol_PlugInsA/").append(c.library);
        doc.moduleName = c.name;
        ButtonBus bus;
        // The list takes the count from this fake bus, so the table has to match what each library
        // offers.
        bus.buttons = c.count;
        bus.protocol = true;
        bus.module = c.name;
        bus.starts = {3000};
        bus.records = {{0, 0, 3000}};
        bus.recordLength = doc.recordLength = 100;
        doc.buses = {&bus};
        auto list = std::make_unique<CPacketListDlg>();
        list->resize(900, 300);
        list->SetSource(&doc);
        list->show();
        list->Refresh();
        QApplication::processEvents();  // the bar lays its buttons out
        QToolBar* bar = list->PlugInToolbar();
        ASSERT_EQ(bar->actions().size(), c.count);
        EXPECT_EQ(bar->actions()[0]->toolTip(), c.firstTip);
        auto* first = qobject_cast<QToolButton*>(bar->widgetForAction(bar->actions()[0]));
        ASSERT_NE(first, nullptr);
        const QImage face = first->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int hits = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
            {
                const QRgb p = face.pixel(x, y);
                // Each channel may be off by at most 11, which absorbs small rendering
                // differences: 0x50 is 80, so 69 to 91 match. The bool adds 0 or 1.
                hits += std::abs(qRed(p) - qRed(c.faceColour)) < 12 && std::abs(qGreen(p) - qGreen(c.faceColour)) < 12 &&
                        std::abs(qBlue(p) - qBlue(c.faceColour)) < 12;
            }
        EXPECT_GT(hits, 5);  // drawn at its own size, not smoothed into a smaller button
        list.reset();  // the buttons go with the list: every holder unloads
    }
}

}  // namespace
}  // namespace velmora
