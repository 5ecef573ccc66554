// Command routing: the chain order, update handlers that pass, commands that
// no target handles, and disabled commands that do not run.
#include <gtest/gtest.h>

#include <string>

#include "platform/command_router.h"

using namespace plat;

namespace {

// Four targets and the router that walks them in the order the lambda lists them: view, doc,
// frame, app. The nullptr after the view is an empty place in the chain that the router has to
// step over. The lambda returns addresses of this object's members, so a Chain has to stay where
// it was built. Command handlers append their names to log, which shows which target ran and in
// what order.
struct Chain {
    CCommandTarget view, doc, frame, app;
    std::string log;
    CCommandRouter router{[this] { return std::vector<const CCommandTarget*>{&view, nullptr, &doc, &frame, &app}; }};
};

} // namespace

TEST(CommandRouter, FirstTargetAlongTheChainHandlesTheCommand)
{
    Chain c;
    c.frame.OnCommand(1, [&] { c.log += "frame;"; });
    c.app.OnCommand(1, [&] { c.log += "app;"; });
    c.app.OnCommand(2, [&] { c.log += "app2;"; });
    c.doc.OnCommand(3, [&] { c.log += "doc;"; });
    c.frame.OnCommand(3, [&] { c.log += "frame3;"; });
    EXPECT_TRUE(c.router.Execute(1));
    EXPECT_TRUE(c.router.Execute(2));
    // Both doc and frame handle id 3. The doc comes earlier in the chain, so only "doc;" reaches
    // the log.
    EXPECT_TRUE(c.router.Execute(3));
    EXPECT_FALSE(c.router.Execute(4));
    EXPECT_EQ(c.log, "frame;app2;doc;");
}

TEST(CommandRouter, UpdateDecidesEnableAndCheck)
{
    Chain c;
    bool running = false;
    c.frame.OnCommand(10, [&] { c.log += "run;"; }, [&](CCmdUI& ui) { ui.Enable(!running); });
    // An update handler that sets nothing leaves the decision to the next target.
    c.doc.OnUpdate(11, [](CCmdUI&) {});
    c.app.OnCommand(11, [&] { c.log += "open;"; }, [](CCmdUI& ui) { ui.Enable(false); });
    c.view.OnUpdate(12, [](CCmdUI& ui) { ui.SetCheck(true); });
    c.app.OnCommand(13, [] {});

    EXPECT_TRUE(c.router.Update(10).IsEnabled());
    // The update handler holds running by reference, so the same registration now disables command
    // 10.
    running = true;
    EXPECT_FALSE(c.router.Update(10).IsEnabled());
    EXPECT_FALSE(c.router.Execute(10)) << "a disabled command must not run";
    EXPECT_FALSE(c.router.Update(11).IsEnabled());
    EXPECT_FALSE(c.router.Execute(11));
    // The view sets only the check mark for id 12 and no target has a command handler for it, yet
    // the result also counts as enabled.
    const CCmdUI checked = c.router.Update(12);
    EXPECT_TRUE(checked.IsChecked());
    EXPECT_TRUE(checked.IsEnabled());
    EXPECT_TRUE(c.router.Update(13).IsEnabled()) << "handled without update handler: enabled";
    EXPECT_FALSE(c.router.Update(14).IsEnabled()) << "handled nowhere: disabled";
    EXPECT_EQ(c.log, "");
}
