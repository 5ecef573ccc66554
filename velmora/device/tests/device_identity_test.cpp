/*
 * Checks the tables and fixed texts of CDeviceIdentity against literal values: model data, names,
 * hardware type codes and the export banner. Among the ids tried in the model table test only
 * 28944 is known; the others give zero counts and the name "Unknown". Each test builds its own
 * objects, so neither units nor a fake library are needed.
 */
#include "device_identity.h"

#include <gtest/gtest.h>

using velmora::CDeviceIdentity;

TEST(DeviceIdentity, KnownAndUnknownModels)
{
    struct Case {
        uint16_t id;
        int family, ramChoices, channels;
        uint16_t known;
        const char* name;
        const char* display;
    };
    const Case cases[] = {
        {28944, 3, 6, 16, 28944, "KV2900-PC", "KV2900-PC"},
        {0x7000, 0, 0, 0, 0, "", "Unknown"},   // before a model is set
        {28685, 0, 0, 0, 0, "", "Unknown"},
        {28945, 0, 0, 0, 0, "", "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CDeviceIdentity d;
        // An id missing from the table is accepted and stored as well; only the values looked up
        // from it fall back.
        EXPECT_TRUE(d.SetModelId(c.id));
        EXPECT_EQ(d.GetModelId(), c.id);
        EXPECT_EQ(d.GetModelFamily(), c.family);
        EXPECT_EQ(d.GetRamSizeChoiceCount(), c.ramChoices);
        EXPECT_EQ(d.GetChannelCount(), c.channels);
        // The argument 123 comes back in no case: the known model gives its own id, the others
        // give 0.
        EXPECT_EQ(d.GetKnownModelId(123), c.known);
        EXPECT_EQ(d.GetModelName(), c.name);
        EXPECT_EQ(d.GetDisplayModelName(), c.display);
    }
    CDeviceIdentity fresh;
    // 28672 is 0x7000, the id of the case "before a model is set".
    EXPECT_EQ(fresh.GetModelId(), 28672);
    EXPECT_EQ(fresh.GetModelFamily(), 0);
}

TEST(DeviceIdentity, NamesOfAnIdAndFoundFlag)
{
    CDeviceIdentity d; // its own id plays no part here
    int found = 0;
    EXPECT_EQ(d.GetModelNameOfId(28944, found), "KV2900-PC");
    EXPECT_EQ(found, 1);
    // Cleared again so that the 1 checked below comes from the second call.
    found = 0;
    EXPECT_EQ(d.GetModelNameOfId(1, found), "Unknown");
    EXPECT_EQ(found, 1);
    EXPECT_EQ(d.GetEditionModelName(28944), "KV2900-PC");
    EXPECT_EQ(d.GetEditionModelName(28685), "Unknown");
    EXPECT_TRUE(d.IsModelPairAccepted(4352, 9999));
    EXPECT_EQ(d.GetEditionText(), "Standard V3.12(CN01)");
}

TEST(DeviceIdentity, HardwareTypeCodes)
{
    // These codes do not follow the model table: 28685 has a code although its name is "Unknown",
    // while the known 28944 gives 0.
    const std::pair<uint16_t, int> cases[] = {
        {28681, 4352}, {28682, 4353}, {28683, 4609}, {28684, 4610}, {28685, 4611},
        {28686, 4354}, {28694, 4355}, {28944, 0}, {28687, 0}, {0x7000, 0},
    };
    for (auto [id, code] : cases) {
        CDeviceIdentity d;
        d.SetModelId(id);
        EXPECT_EQ(d.GetHardwareTypeCode(), code) << id;
    }
}

TEST(DeviceIdentity, ExportBannerIsExact)
{
    const std::string rule = "//                                  =-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=\n";
    const std::string expected = rule
        + "//                                   Thanks for using Vexora Logic Analyzer\n"
        + "//                                                               Version:V3.12\n"
        + rule;
    const std::string banner = CDeviceIdentity().GetExportBanner();
    EXPECT_EQ(banner, expected);
    // Line lengths, newline included.
    size_t start = 0;
    const size_t lengths[] = {78, 76, 79, 78};
    for (size_t len : lengths) {
        const size_t nl = banner.find('\n', start);
        ASSERT_NE(nl, std::string::npos);
        // The added 1 counts the newline itself.
        EXPECT_EQ(nl + 1 - start, len);
        start = nl + 1;
    }
    // After the fourth newline start is 78 + 76 + 79 + 78 = 311, so this check proves that nothing
    // follows the last line.
    EXPECT_EQ(start, banner.size());
}
