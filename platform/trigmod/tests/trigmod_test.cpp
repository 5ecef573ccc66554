/*
 * Checks CTriggerModule in two situations: with no fake installed, where it reports no connection
 * but still keeps what it is given, and under a scoped fake, where a script decides the answers
 * and each call is logged. The second test also checks that the fake's effect ends with its scope.
 */
#include "platform/trigmod.h"
#include "platform/trigmod_fake.h"

#include <gtest/gtest.h>

namespace {

TEST(TriggerModuleStandIn, ReportsNotConnectedAndNeverConfirms)
{
    trigmod::CTriggerModule module;
    // Starts at a value the call must overwrite, so the 0 expected below proves that kind was
    // written.
    int kind = -1;
    EXPECT_FALSE(module.CheckModuleConnectionStatus(kind));
    EXPECT_EQ(kind, 0);
    // Neighbouring arguments differ (units 1 and 2, rising true and falling false), so swapped
    // fields would show up in the getters.
    EXPECT_TRUE(module.SetDialogDataA2(2, 1.5, 1, 7.25, 2, 3, true, true, false));
    EXPECT_TRUE(module.SetTCoutch(11));
    EXPECT_TRUE(module.SetTCinch(12));
    EXPECT_FALSE(module.ShowDialog(0));
    // The getters give back what was set, so a caller reading them sees no change.
    EXPECT_EQ(module.GetTriggerConditionType(), 2);
    EXPECT_DOUBLE_EQ(module.GetMinimumTimeA2(), 1.5);
    EXPECT_DOUBLE_EQ(module.GetMaximumTimeA2(), 7.25);
    EXPECT_EQ(module.GetMaximumTimeUnitIndex(), 2);
    EXPECT_EQ(module.GetTriggerCountNumber(), 3);
    EXPECT_TRUE(module.GetDontCareMaximumTimeStatus());
    EXPECT_TRUE(module.GetRising());
    EXPECT_FALSE(module.GetFalling());
    EXPECT_EQ(module.GetTCoutch(), 11);
    EXPECT_EQ(module.GetTCinch(), 12);
    EXPECT_FALSE(module.SendParameterToModule());
    EXPECT_FALSE(module.SendParameterToModuleA2());
}

TEST(TriggerModuleFake, FollowsItsScriptAndLogsEveryCall)
{
    {
        // Lives in an inner block so that it is destroyed before the last module is made.
        trigmod::ScopedFakeTriggerModule fake;
        fake.script.connectedAnswers = {false, true};
        fake.script.kind = 1;
        fake.script.sendResult = false;
        // Differs from the 40 passed to SetDialogData, so reading 2.5 after the dialog shows that
        // the script's value won.
        fake.script.values.minTime = 2.5;
        trigmod::CTriggerModule module;
        int kind = -1;
        EXPECT_FALSE(module.CheckModuleConnectionStatus(kind));
        EXPECT_TRUE(module.CheckModuleConnectionStatus(kind));
        EXPECT_TRUE(module.CheckModuleConnectionStatus(kind)); // answers used up: `connected`
        EXPECT_EQ(kind, 1);
        module.SetTCChannel("CH 3", 7);
        module.SetDialogData(1, 40.0f, 0, 100.5f, 1, 2, false);
        EXPECT_TRUE(module.ShowDialog(2));
        EXPECT_FLOAT_EQ(module.GetMinimumTime(), 2.5f);
        EXPECT_FALSE(module.SendParameterToModuleA2());
        EXPECT_EQ(fake.script.modulesMade, 1);
        // Compared whole, so order and number of calls count too. Numbers appear in short form:
        // 40.0f as 40, false as 0.
        const std::vector<std::string> expected = {
            "CheckModuleConnectionStatus()", "CheckModuleConnectionStatus()", "CheckModuleConnectionStatus()",
            "SetTCChannel(CH 3,7)", "SetDialogData(1,40,0,100.5,1,2,0)", "ShowDialog(2)", "GetMinimumTime()",
            "SendParameterToModuleA2()"};
        EXPECT_EQ(fake.script.log, expected);
    }
    // Gone with its scope: the stand-in answers again.
    trigmod::CTriggerModule module;
    int kind = 0;
    EXPECT_FALSE(module.CheckModuleConnectionStatus(kind));
}

} // namespace
