// Bar shortcuts in the application's keyboard-shortcut manager.
#include <gtest/gtest.h>

#include "accelerator_manager.h"
#include "app_services.h"
#include "bar_shortcuts.h"

using namespace velmora;

TEST(BarShortcuts, LoadedBarCommandReachesTheManagerAndLeavesWithTheBar)
{
    CAcceleratorManager manager;
    ASSERT_TRUE(manager.SetAccel(1, 33063, 'A', "Add Bar...", true));

    ASSERT_TRUE(AddBarShortcut(manager, 61655, "A"));
    ASSERT_TRUE(AddBarShortcut(manager, 61682, "Gate"));
    const CAccelCommand* a = manager.FindCommand(61655);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetName(), "A");
    ASSERT_EQ(a->GetKeys().size(), 1u);
    EXPECT_EQ(a->GetKeys()[0].GetKey(), 0);       // no key until the user gives one
    EXPECT_EQ(a->GetKeys()[0].GetVirtFlags(), 1);
    EXPECT_FALSE(a->GetKeys()[0].IsLocked());
    ASSERT_NE(manager.FindCommand(33063), nullptr); // the program's own commands stay

    // another command under a bar name already taken is refused and changes nothing
    EXPECT_FALSE(AddBarShortcut(manager, 61683, "Gate"));
    EXPECT_EQ(manager.FindCommand(61683), nullptr);

    ASSERT_TRUE(DeleteBarShortcut(manager, 61655));
    EXPECT_EQ(manager.FindCommand(61655), nullptr);
    EXPECT_NE(manager.FindCommand(61682), nullptr);
    EXPECT_FALSE(DeleteBarShortcut(manager, 61655));
    EXPECT_FALSE(DeleteBarShortcut(manager, 33063)); // a locked command is not a bar's
}

namespace {
// Counts the window tables the manager installs.
class CountingOwner : public CAccelTableOwner {
public:
    bool ReplaceAcceleratorTable(const std::vector<CAccelEntry>& table) override
    {
        ++tables;
        last = table;
        return true;
    }
    int tables = 0;
    std::vector<CAccelEntry> last;
};
} // namespace

TEST(BarShortcuts, DocumentBarsReachTheApplicationsNameListAndManager)
{
    CAcceleratorManager manager;
    CountingOwner owner;
    manager.Attach(&owner, false);
    ASSERT_TRUE(manager.SetAccel(1, 33063, 'A', "Add Bar...", true));
    CBarNameRegistry names;
    CAppBarShortcuts bars(names, manager);

    int place = -1;
    EXPECT_FALSE(bars.LookupName("c", place));
    EXPECT_EQ(place, 0);
    EXPECT_FALSE(bars.LookupName("AA", place));
    EXPECT_EQ(place, 1);
    EXPECT_TRUE(bars.LookupName("c", place));
    EXPECT_EQ(place, 0);
    EXPECT_EQ(names.GetNames(), (std::vector<std::string>{"c", "AA"}));

    bars.Add(61681, "c");
    ASSERT_TRUE(bars.Has(61681));
    EXPECT_EQ(manager.FindCommand(61681)->GetName(), "c");
    EXPECT_EQ(owner.tables, 1) << "the window's table follows";
    bars.Remove(61681);
    EXPECT_FALSE(bars.Has(61681));
    EXPECT_EQ(owner.tables, 2);
    bars.Remove(33063); // the program's own command stays
    EXPECT_TRUE(bars.Has(33063));
    EXPECT_EQ(owner.tables, 2);
}
