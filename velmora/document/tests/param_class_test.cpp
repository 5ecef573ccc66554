/*
 * Exercises the CParamClass parameter block: its defaults, rates and RAM sizes looked up by index,
 * refused values, run copies, group resets, and creation by class name. The answers depend on two
 * things outside the block: the model information that param_tables takes from an installed
 * source, and the rate kept in the profile under the model's name. The fixture installs a model
 * before each test body and removes it afterwards. Tests that need another model install it, and
 * write any profile value, before they build the block that should see them.
 */
#include "param_class.h"

#include "param_tables.h"
#include "temp_profile.h"

#include <gtest/gtest.h>

namespace {

// Family 3 with six RAM choices. The tests below count on this model having 18 rates and depths
// from 2K to 256K, so changing a field here shifts their expected numbers.
param_tables::ModelInfo KnownModel()
{
    param_tables::ModelInfo m;
    m.modelName = "KV2900-PC";
    m.family = 3;
    m.ramSizeChoices = 6;
    return m;
}

// GoogleTest builds a new fixture object for each test, so every test gets its own TempProfile,
// and a rate stored by one is not carried to the next through this member.
class ParamClassTest : public ::testing::Test {
protected:
    void SetUp() override { UseModel(KnownModel()); }
    // The source is set through a free function and is not tied to the fixture's lifetime, so
    // without this the model would stay installed after the test.
    void TearDown() override { param_tables::SetModelSource(nullptr); }
    void UseModel(param_tables::ModelInfo m)
    {
        // The lambda holds its own copy of the model. Changing the caller's struct later has no
        // effect until UseModel is called again.
        param_tables::SetModelSource([m] { return m; });
    }
    int StoredFrequency(const std::string& model)
    {
        // The key is "Fre " plus the model name, such as "Fre KV2900-PC". The default of -1 cannot
        // be mistaken for a stored rate.
        return profile.profile->GetInt("Settings", "Fre " + model, -1);
    }
    TempProfile profile;
};

TEST_F(ParamClassTest, NewBlockDefaults)
{
    CParamClass p;
    EXPECT_EQ(p.GetInternalFrequency(), 100000); // profile key missing
    EXPECT_EQ(p.GetTriggerBarPos(), 1024);
    EXPECT_EQ(p.GetTriggerPercent(), 50);
    for (int port = 0; port < 4; ++port) {
        EXPECT_EQ(p.GetPortVoltage(port), 1.5);
        EXPECT_EQ(p.GetPortThresholdCode(port), 49);
        EXPECT_EQ(p.GetPortLevelType(port), 0);
        // The four ports expect 0x12, 0x34, 0x56 and 0x78.
        EXPECT_EQ(p.GetInsertFlag(port), 0x12 + port * 0x22);
    }
    EXPECT_EQ(p.GetClockMode(), 1);
    EXPECT_EQ(p.GetExternalClockFrequency(), 100000.0);
    EXPECT_EQ(p.GetCompressionType(), 1);
    EXPECT_EQ(p.GetTriggerPage(), 1);
    EXPECT_TRUE(p.IsTriggerPageMode());
    EXPECT_EQ(p.GetRunTriggerPage(), 1);
    EXPECT_EQ(p.GetRunTriggerDelay(), 1);
    EXPECT_TRUE(p.IsRunTriggerPageMode());
    EXPECT_EQ(p.GetTriggerPosIndex(), 2);
    EXPECT_EQ(p.GetZoomScale(), 1.0);
    EXPECT_EQ(p.GetFilterDelayMode(), 1);
    EXPECT_EQ(p.GetPreviousSamplingMode(), 1);
    EXPECT_EQ(p.GetTmMinTime(), 40.0f);
    // 42.94 has no exact binary form, so the expected value has to be its float rounding; the
    // double 42.94 is a different number.
    EXPECT_EQ(p.GetTmMaxTime(), 42.94f);
    EXPECT_EQ(p.GetTmMaxUnit(), 3);
    EXPECT_EQ(p.GetTcInItemId(), 1);
    EXPECT_EQ(p.GetTcOutItemId(), 2);
    EXPECT_EQ(p.GetTmMaxTimeA2(), 80.0);
    EXPECT_EQ(p.m_nStopCount, 10);
    EXPECT_EQ(p.GetPacketLength(), 10);
    EXPECT_EQ(p.GetTextColor(), 0xFFFFFFu);
    EXPECT_EQ(p.GetItemColor(0), 0x9C4434u);
    EXPECT_EQ(p.GetItemColor(3), 0xD1BB71u);
    EXPECT_EQ(p.GetItemColor(4), 0x33CC33u);
    EXPECT_EQ(p.m_nStatChannel[0], 1);
    EXPECT_EQ(p.m_nStatChannel[127], 1);
    EXPECT_STREQ(p.m_szConditionText[2], "100KHz");
    // Red is in the lowest byte: 125 is 0x7D and 205 is 0xCD, which gives 0xCDCD7D.
    EXPECT_EQ(p.GetIicSettings().m_crStart, 0xCDCD7Du); // RGB(125, 205, 205)
    EXPECT_EQ(p.GetUartSettings().m_nBaudRate, 9600);
    // the SPI record is reset once by the block
    EXPECT_EQ(p.GetSpiParameter().m_Mosi.m_wChannel, 2);
    EXPECT_EQ(p.GetSpiParameter().m_Miso.m_wChannel, 3);
    EXPECT_EQ(p.GetSpiParameter().m_Mosi.m_strName, "SPIData");
}

TEST_F(ParamClassTest, InternalFrequencyComesFromTheModelsProfileValue)
{
    profile.profile->WriteInt("Settings", "Fre KV2900-PC", 25000000);
    EXPECT_EQ(CParamClass().GetInternalFrequency(), 25000000);

    CParamClass p;
    // The setter writes through to the profile, so the rate is stored without a separate save
    // step.
    p.SetInternalFrequency(800000);
    EXPECT_EQ(StoredFrequency("KV2900-PC"), 800000);

    // models without the two top rates lower a stored value above 100 MHz
    const struct {
        // Family 4 loses its top rates through option16 and family 7 through option22. For family
        // 4 the option counts only once optionsLoaded is set: {4, 1, 0, false} keeps 18 rates and
        // 200 MHz, while the same options loaded give 16 rates and 100 MHz.
        int family, option16, option22;
        bool loaded;
        int expected;
        int rates;
    } cases[] = {
        {4, 1, 0, true, 100000000, 16}, {7, 0, 1, true, 100000000, 16}, {4, 0, 1, true, 200000000, 18},
        {4, 1, 0, false, 200000000, 18}, {3, 1, 1, true, 200000000, 18},
    };
    for (const auto& c : cases) {
        param_tables::ModelInfo m = KnownModel();
        m.modelName = "M" + std::to_string(c.family);
        m.family = c.family;
        m.option16 = c.option16;
        m.option22 = c.option22;
        m.optionsLoaded = c.loaded;
        UseModel(m);
        // Three of the cases share the name "M4", so the rate is written again each round and no
        // case depends on what an earlier one left under that key.
        profile.profile->WriteInt("Settings", "Fre " + m.modelName, 200000000);
        const CParamClass q;
        EXPECT_EQ(q.GetInternalFrequency(), c.expected) << c.family;
        EXPECT_EQ(q.GetFrequencyCount(), c.rates) << c.family;
    }
}

TEST_F(ParamClassTest, RatesByIndex)
{
    CParamClass p;
    EXPECT_EQ(p.GetFrequencyCount(), 18);
    EXPECT_EQ(p.GetFrequencyName(0), "100Hz");
    EXPECT_EQ(p.GetFrequencyName(17), "200MHz");
    // The valid indexes are 0 to 17. One past the end and a negative index both fall back to the
    // first rate.
    EXPECT_EQ(p.GetFrequencyName(18), "100Hz");
    EXPECT_EQ(p.GetFrequencyName(-3), "100Hz");

    p.SetFrequencyIndex(14);
    EXPECT_EQ(p.GetInternalFrequency(), 80000000);
    EXPECT_EQ(StoredFrequency("KV2900-PC"), 80000000);
    EXPECT_EQ(p.GetFrequencyText(), "80MHz");
    // An index out of range is not refused: it selects rate 0, and that 100 Hz also replaces the
    // 80 MHz in the profile.
    p.SetFrequencyIndex(-1);
    EXPECT_EQ(p.GetInternalFrequency(), 100);
    EXPECT_EQ(StoredFrequency("KV2900-PC"), 100);
    EXPECT_EQ(p.GetFrequencyText(), "100Hz");

    // Clock mode is still the default 1, which samples at the internal rate set just above; modes
    // 2 and 3 take the external frequency instead.
    EXPECT_EQ(p.GetSamplingFrequency(), 100.0);
    p.SetExternalClockFrequency(12345.0);
    for (int mode : {2, 3}) {
        p.SetClockMode(mode);
        EXPECT_EQ(p.GetSamplingFrequency(), 12345.0);
    }
}

TEST_F(ParamClassTest, RamSizesFollowTheModelsChoices)
{
    CParamClass p;
    EXPECT_EQ(p.GetRamSizeCount(), 6);
    const char* names[] = {"2K", "16K", "32K", "64K", "128K", "256K"};
    // The sizes do not double throughout: index 0 is 2 * 1024, index 1 jumps to 16 * 1024, and
    // doubling starts from there.
    const int samples[] = {2048, 16384, 32768, 65536, 131072, 262144};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p.GetRamSizeName(i), names[i]);
        p.SetRamSizeIndex(i);
        EXPECT_EQ(p.GetRamSizeIndex(), i);
        EXPECT_EQ(p.GetRamSizeSamples(), samples[i]);
        EXPECT_EQ(p.GetRecordDepth(), samples[i]);
    }
    EXPECT_EQ(p.GetRamSizeName(6), "2K");
    p.SetRamSizeIndex(7);
    EXPECT_EQ(p.GetRamSizeIndex(), 0);

    // an index stored from outside (a file) is reset on the next query
    p.m_nRamSizeIndex = 9;
    EXPECT_EQ(p.GetRamSizeSamples(), 2048);
    EXPECT_EQ(p.m_nRamSizeIndex, 0);
}

TEST_F(ParamClassTest, ModelWithoutRamChoicesWorksWithTwoK)
{
    // A default ModelInfo offers no RAM choices, so even index 0 has no entry of its own and every
    // query settles on 2K.
    param_tables::ModelInfo none;
    UseModel(none);
    CParamClass p;
    EXPECT_EQ(p.GetRamSizeCount(), 0);
    EXPECT_EQ(p.GetRamSizeName(0), "2K");
    EXPECT_EQ(p.GetRamSizeName(3), "2K");
    p.m_nRamSizeIndex = 3;
    EXPECT_EQ(p.GetRamSizeSamples(), 2048);
    EXPECT_EQ(p.GetRamSizeIndex(), 0);
    p.SetRamSizeIndex(2);
    EXPECT_EQ(p.GetRamSizeIndex(), 0);
}

TEST_F(ParamClassTest, RecordDepthWithMemoryStacking)
{
    param_tables::ModelInfo big = KnownModel();
    // The table below uses indexes up to 9, which need ten choices.
    big.ramSizeChoices = 10;
    UseModel(big);
    CParamClass p;
    CStackedUnits& s = p.GetStackedUnits();
    const struct {
        bool enabled;
        // Depth is the RAM size times the unit count when stacking is enabled in mode 1 with up to
        // 4 units: index 5 is 262144, and three units give 786432. Five units, mode 2 or disabled
        // stacking leave the size unmultiplied. Index 9 gives 4194304 unstacked, but with two
        // stacked units it drops to 2048, hence 4096.
        int mode, units, index, depth;
    } cases[] = {
        {true, 1, 3, 5, 786432},   {true, 1, 2, 0, 4096},     {true, 1, 4, 8, 8388608},
        {true, 1, 3, 8, 6291456},  {true, 1, 1, 4, 131072},   {true, 1, 5, 2, 32768},
        {true, 1, 2, 9, 4096},     {true, 2, 4, 5, 262144},   {false, 1, 4, 9, 4194304},
    };
    for (const auto& c : cases) {
        s.m_bEnabled = c.enabled ? 1 : 0;
        s.m_nMode = c.mode;
        s.m_nUnitCount = c.units;
        p.SetRamSizeIndex(c.index);
        EXPECT_EQ(p.GetRecordDepth(), c.depth) << c.units << " units, index " << c.index;
    }
}

TEST_F(ParamClassTest, SamplingModeCode)
{
    const struct {
        bool compression;
        uint16_t type;
        bool filter;
        // Without compression the filter decides between 0 and 2. With compression the filter has
        // no influence: type 1 gives 1, and the other types tried, 2 and 7, give 3.
        int mode;
    } cases[] = {{false, 1, false, 0}, {true, 1, false, 1}, {false, 1, true, 2},
                 {true, 2, true, 3},   {true, 1, true, 1},  {true, 7, false, 3}};
    CParamClass p;
    for (const auto& c : cases) {
        p.SetCompression(c.compression);
        p.SetCompressionType(c.type);
        p.SetFilterOn(c.filter);
        EXPECT_EQ(p.GetSamplingMode(), c.mode);
    }
}

TEST_F(ParamClassTest, RefusedAndIgnoredValues)
{
    CParamClass p;
    p.SetTriggerPage(4);
    // Pages count from 1. A refused page leaves the earlier 4 in place.
    EXPECT_FALSE(p.SetTriggerPage(0));
    EXPECT_FALSE(p.SetTriggerPage(-2));
    EXPECT_EQ(p.GetTriggerPage(), 4);

    // Ports run from 0 to 3; outside that range the getters answer -1 and the setters return
    // false.
    EXPECT_EQ(p.GetPortVoltage(4), -1.0);
    EXPECT_EQ(p.GetPortVoltage(-1), -1.0);
    EXPECT_EQ(p.GetPortLevelType(4), -1);
    EXPECT_FALSE(p.SetPortVoltage(4, 3.3));
    EXPECT_FALSE(p.SetPortLevelType(-1, 2));
    EXPECT_FALSE(p.SetPortThresholdCode(4, 3));
    EXPECT_TRUE(p.SetPortVoltage(3, 3.3));
    EXPECT_EQ(p.GetPortVoltage(3), 3.3);
    EXPECT_EQ(p.GetPortVoltage(2), 1.5);
}

TEST_F(ParamClassTest, RunCopiesAndResets)
{
    CParamClass p;
    p.SetTriggerPage(3);
    p.SetTriggerDelay(77);
    p.SetTriggerPageMode(false);
    // The setters change only the live values. The run copies keep their defaults until
    // TakeRunCopies takes all three over.
    EXPECT_EQ(p.GetRunTriggerPage(), 1);
    p.TakeRunCopies();
    EXPECT_EQ(p.GetRunTriggerPage(), 3);
    EXPECT_EQ(p.GetRunTriggerDelay(), 77);
    EXPECT_FALSE(p.IsRunTriggerPageMode());

    // Each value differs from its default, so a field that the reset missed would show.
    p.SetTmMinTime(1.0f);
    p.SetTmMaxUnit(0);
    p.SetTcOutItemId(9);
    p.SetTriggerModuleActive(true);
    p.SetTmMaxTimeA2(5.0);
    p.SetNoiseFilter(4);
    p.ResetTriggerModule();
    EXPECT_EQ(p.GetTmMinTime(), 40.0f);
    EXPECT_EQ(p.GetTmMaxUnit(), 3);
    EXPECT_EQ(p.GetTcOutItemId(), 2);
    EXPECT_FALSE(p.IsTriggerModuleActive());
    EXPECT_EQ(p.GetTmMaxTimeA2(), 80.0);
    EXPECT_EQ(p.GetNoiseFilter(), 4); // not part of the module group

    for (int ch = 0; ch < 32; ++ch)
        p.SetFilterCondition(ch, 1);
    // With true the lower 16 channels are kept, so 15 stays set and 16 is cleared; with false
    // channel 0 is cleared as well.
    p.ClearFilterConditions(true);
    EXPECT_EQ(p.GetFilterCondition(15), 1);
    EXPECT_EQ(p.GetFilterCondition(16), 0);
    p.ClearFilterConditions(false);
    EXPECT_EQ(p.GetFilterCondition(0), 0);

    // The first cleared channel is the argument times 8: 3 starts at 24 and 2 at 16. Channel 32
    // stays set, so the clearing ends at 31.
    p.ClearStatisticsChannels(3);
    EXPECT_EQ(p.m_nStatChannel[23], 1);
    EXPECT_EQ(p.m_nStatChannel[24], 0);
    EXPECT_EQ(p.m_nStatChannel[31], 0);
    EXPECT_EQ(p.m_nStatChannel[32], 1);
    p.ClearStatisticsChannels(2);
    EXPECT_EQ(p.m_nStatChannel[15], 1);
    EXPECT_EQ(p.m_nStatChannel[16], 0);
    // The calls above left channel 31 at 0, so the array is set again before the last check. With
    // argument 1 channel 31 survives, so the rule for 2 and 3 does not extend to it.
    for (int& v : p.m_nStatChannel)
        v = 1;
    p.ClearStatisticsChannels(1);
    EXPECT_EQ(p.m_nStatChannel[31], 1);
}

TEST_F(ParamClassTest, IsCreatedByClassName)
{
    const plat::CRuntimeClass* cls = plat::CRuntimeClass::FromName("CParamClass");
    // An ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->m_wSchema, 1);
    std::unique_ptr<plat::CObject> obj(cls->CreateObject());
    // The cast yields null both for a failed creation and for an object of another type, so one
    // check covers both.
    EXPECT_NE(dynamic_cast<CParamClass*>(obj.get()), nullptr);
}

} // namespace
