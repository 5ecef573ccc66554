/*
 * Checks how CIoControl finds, lists and opens units, and how a named lock hides the units of a
 * model that another program uses. SearchUnits fills the found list, ListConnectableUnits derives
 * the selectable list from it, and opening leaves state 1 for a connected unit or -1 for
 * demonstration. The fixture moves the lock files into a folder of this process, so locks held by
 * running programs cannot change which units are selectable.
 */
#include "fake_hwlib.h"
#include "io_control.h"
#include "named_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using velmora::CIoControl;

namespace {

class IoUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test runs going on at the same time apart.
        lockDir = std::filesystem::temp_directory_path() / ("velmora_locks_" + std::to_string(::getpid()));
        std::filesystem::create_directories(lockDir);
        velmora::SetNamedLockFolder(lockDir.string());
    }
    void TearDown() override
    {
        velmora::SetNamedLockFolder("");
        std::filesystem::remove_all(lockDir);
    }
    std::filesystem::path lockDir;
};

} // namespace

TEST_F(IoUnits, SearchWithoutKnownUnitsStartsDemonstration)
{
    // No unit at all and two units of an unlisted model have to end the same way.
    for (int others : {0, 2}) {
        fakehw::Reset(others);
        for (auto& d : fakehw::S().devices)
            d.pid = 28000; // a model missing from the table
        CIoControl io(fakehw::Library());
        // Starts from "connected", so the -1 below has to come from the search.
        io.SetState(1);
        EXPECT_FALSE(io.SearchUnits());
        EXPECT_TRUE(io.IsDemonstration());
        EXPECT_EQ(io.GetState(), -1);
        EXPECT_EQ(io.GetFoundUnitCount(), 0);
        ASSERT_EQ(io.GetDefaultUnitCount(), 1);
        std::string name, serial;
        uint16_t id = 0;
        int index = -1;
        ASSERT_TRUE(io.GetDefaultUnit(0, name, serial, id, index));
        EXPECT_EQ(name, "KV2900-PC");
        EXPECT_EQ(serial, "000000-0000");
        EXPECT_EQ(id, 28944);
        EXPECT_EQ(index, 0);
        EXPECT_FALSE(io.GetDefaultUnit(1, name, serial, id, index));
        EXPECT_EQ(io.GetSerialText(28944), "000000-0000");
        // One search asks the library to look for devices once, whether or not any are attached.
        EXPECT_EQ(fakehw::Count("Try"), 1);
    }
}

TEST_F(IoUnits, TwoUnitsAreFoundListedAndHiddenWhileAnotherProgramHoldsTheModel)
{
    fakehw::Reset(3);
    // The unknown model sits in the middle, so entry 1 of the found list has device index 2: list
    // positions and device indexes differ.
    fakehw::S().devices[1].pid = 1234; // skipped
    fakehw::S().devices[2].serial = "ABCDEFGHIJKL"; // 12 characters, no terminator
    CIoControl io(fakehw::Library());
    EXPECT_TRUE(io.SearchUnits());
    EXPECT_FALSE(io.IsDemonstration());
    ASSERT_EQ(io.GetFoundUnitCount(), 2);
    std::string name, serial;
    uint16_t id = 0;
    int index = -1;
    ASSERT_TRUE(io.GetFoundUnit(1, name, serial, id, index));
    // Only the last 11 of the 12 characters are kept, so the leading A is dropped.
    EXPECT_EQ(serial, "BCDEFGHIJKL");
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(io.IsModelFound(28944));
    EXPECT_FALSE(io.IsModelFound(1234));

    io.ListConnectableUnits();
    EXPECT_EQ(io.GetSelectableUnitCount(), 2);
    EXPECT_EQ(io.UpdateUnitCountClass(), 2);
    // With two units there is no single one to pick, and the call refuses.
    EXPECT_FALSE(io.GetFirstSelectableUnit(name, id));

    {
        // The lock carries the model name, so it hides both units at once. Holding it in this same
        // process is enough, because the presence check tries the lock file with an object of its
        // own.
        velmora::CNamedLock held("KV2900-PC");
        ASSERT_TRUE(held.IsHeld());
        EXPECT_TRUE(CIoControl::IsMutexPresent("KV2900-PC"));
        // The selectable list is not updated by itself; it has to be built again after a lock
        // changes.
        io.ListConnectableUnits();
        EXPECT_EQ(io.GetSelectableUnitCount(), 0);
        EXPECT_EQ(io.UpdateUnitCountClass(), 0);
    }
    // The end of the block destroyed the lock object and released the lock.
    EXPECT_FALSE(CIoControl::IsMutexPresent("KV2900-PC"));

    io.ListDefaultUnits();
    ASSERT_TRUE(io.GetDefaultUnit(1, name, serial, id, index));
    EXPECT_EQ(serial, "000000-0000");
    // Default entries show the zero serial but keep the device index of the unit found.
    EXPECT_EQ(index, 2);
}

TEST_F(IoUnits, PruneSerialTextAndLookups)
{
    fakehw::Reset(3);
    fakehw::S().devices[0].pid = 28000;
    CIoControl io(fakehw::Library());
    io.SearchUnits();
    io.ListConnectableUnits();
    ASSERT_EQ(io.GetSelectableUnitCount(), 2);
    // No unit has model id 1, so the whole selectable list is emptied.
    io.PruneSelectableToModel(1);
    EXPECT_EQ(io.GetSelectableUnitCount(), 0);

    io.SetDeviceIndex(2);
    EXPECT_EQ(io.GetSerialText(28944), "N0000000003"); // last 11 of 12
    // An unknown model gives the zero serial, while a known model without a matching device index
    // gives an empty text below.
    EXPECT_EQ(io.GetSerialText(28945), "000000-0000");
    io.SetDeviceIndex(0); // no found entry with that index
    EXPECT_EQ(io.GetSerialText(28944), "");

    std::string name, serial;
    uint16_t id = 0;
    EXPECT_TRUE(io.FindUnitByDeviceIndex(1, name, serial, id));
    EXPECT_FALSE(io.FindUnitByDeviceIndex(0, name, serial, id));
    EXPECT_TRUE(CIoControl::LookUpModelName(name, 28944));
    EXPECT_EQ(name, "KV2900-PC");
    EXPECT_FALSE(CIoControl::LookUpModelName(name, 28685));
}

TEST_F(IoUnits, OpeningSetsTheStateFromTheLibrary)
{
    // The results the library gives, then the state before and after opening.
    struct Case { int check, config, before, after; };
    const Case cases[] = {
        {0, 0, -1, 1},
        {0, 5, -1, -1},  // configuration start failed: demonstration
        {-1, 0, -1, -1},
        {-1, 0, 1, -1},  // chosen in the dialog but not opened: no unit to address
    };
    for (const Case& c : cases) {
        fakehw::Reset(1);
        fakehw::S().checkResult = c.check;
        fakehw::S().configResult = c.config;
        CIoControl io(fakehw::Library());
        io.SetModelId(28944);
        io.SetState(c.before);
        io.SelectWorkDevice(0);
        // The call returns true even when the check or the configuration fails, so callers have to
        // read the outcome from the state.
        EXPECT_TRUE(io.OpenUnit());
        EXPECT_EQ(io.GetState(), c.after) << c.check << " " << c.config << " " << c.before;
    }
}

TEST_F(IoUnits, OpenUnitOfModelUsesTheOnlyUnitOrTheDialog)
{
    fakehw::Reset(1);
    CIoControl io(fakehw::Library());
    io.SetModelId(28944);
    int dialogs = 0;
    io.SetConnectDialog([&](CIoControl&) { ++dialogs; });
    // No search was made beforehand; the call itself finds the only unit and needs no dialog.
    io.OpenUnitOfModel();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(io.GetState(), 1);

    fakehw::Reset(2);
    fakehw::S().devices[1].pid = 28944;
    CIoControl two(fakehw::Library());
    two.SetModelId(28944);
    // The dialog reports its choice through the layer it is given: device index first, then state
    // 1, after which the unit is opened.
    two.SetConnectDialog([&](CIoControl& c) {
        ++dialogs;
        c.SetDeviceIndex(1);
        c.SetState(1);
    });
    two.OpenUnitOfModel();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(two.GetState(), 1);
    // Shows that the chosen second device was checked, not simply the first of the model.
    EXPECT_EQ(fakehw::Count("Check(1)"), 1);
}

TEST_F(IoUnits, DefaultUnitOfModel)
{
    fakehw::Reset(0);
    CIoControl io(fakehw::Library());
    io.SearchUnits();
    io.SetModelId(28944);
    // An index that fits no unit; choosing the default unit has to replace it with 0.
    io.SetDeviceIndex(7);
    io.SelectDefaultUnitOfModel();
    EXPECT_EQ(io.GetDeviceIndex(), 0);
    EXPECT_EQ(io.GetState(), -1);
    std::string name;
    uint16_t id = 0;
    EXPECT_TRUE(io.GetFirstDefaultUnit(name, id));
    EXPECT_EQ(id, 28944);
}
