// The parameter block in project files: the 2120-byte layout byte by byte,
// the older layouts, the legacy I2C and UART records, the baud index and the
// threshold code of port D.
#include "param_class.h"

#include "le_bytes.h"
#include "param_tables.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "port_threshold.h"
#include "temp_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A fixed-size block with values placed at offsets of the layout table.
struct Block {
    std::vector<uint8_t> b;
    // Bytes that no setter touches stay 0, and the write test compares those as well.
    explicit Block(size_t n) : b(n, 0) {}
    // at() throws for an offset past the end, so a wrong offset in a fixture stops the test
    // instead of growing the block.
    Block& u8(size_t at, uint8_t v) { b.at(at) = v; return *this; }
    // Low byte first, and the wider setters build on this: u32 of 0x123456 stores 56 34 12 00.
    Block& u16(size_t at, uint16_t v) { return u8(at, v & 0xFF).u8(at + 1, v >> 8); }
    Block& u32(size_t at, uint32_t v) { return u16(at, v & 0xFFFF).u16(at + 2, v >> 16); }
    Block& f32(size_t at, float v) { uint32_t x; std::memcpy(&x, &v, 4); return u32(at, x); }
    Block& f64(size_t at, double v)
    {
        uint64_t x;
        std::memcpy(&x, &v, 8);
        return u32(at, static_cast<uint32_t>(x)).u32(at + 4, static_cast<uint32_t>(x >> 32));
    }
    // Copies the characters without a terminator and relies on the zeros already there. Text
    // placed over a longer one would keep the old tail.
    Block& text(size_t at, const std::string& s) { std::memcpy(&b.at(at), s.data(), s.size()); return *this; }
    // The end is exclusive: slice(0, 327) holds bytes 0 to 326, and the field at 327 is left out.
    std::vector<uint8_t> slice(size_t from, size_t to) const { return {b.begin() + from, b.begin() + to}; }
};

// The 31000 layout with a distinct value in every field group, from the layout table.
Block Layout31000()
{
    Block k(2120);
    k.u32(0, 7).u32(4, 8).u32(8, 2).u32(12, 1).u16(16, 2).u32(18, 1).u32(22, 1).u32(26, 1).u32(30, 1);
    // 32 values of four bytes fill 34 to 161. The remainder makes channel 31 hold 31 % 6 = 1.
    for (int c = 0; c < 32; ++c)
        k.u32(34 + 4 * c, static_cast<uint32_t>(c % 6));
    k.u32(162, 1).u32(166, 9).u32(170, 0xA1).u32(174, 0xA2).u32(178, 0xA3).u32(182, 0xA4).u32(186, 3);
    // Codes for three ports, matching the first three voltages below: 2.5 V is 40, 1.65 V is 48
    // and -1.3 V is 74. The fourth voltage, 3.3 V at 254, has no stored code.
    k.u32(190, 40).u32(194, 48).u32(198, 74);
    k.u32(202, 5).u32(206, 777).u32(210, 1);
    k.u32(214, 1).u32(218, 2).u32(222, 3).u32(226, 4);
    k.f64(230, 2.5).f64(238, 1.65).f64(246, -1.3).f64(254, 3.3);
    k.u32(262, 3).u32(266, 50000000).f64(270, 4.0).f64(278, 2.0).u8(286, 1);
    k.u32(287, 2).u32(291, 6).u32(295, 4).u32(299, 0).u32(303, 1234).u32(307, 999).u32(311, 25);
    k.u32(315, 3).f64(319, 2.5e6).u32(327, 1).u32(331, 5).u32(335, 2).f32(339, 1.5f).f32(343, 9.5f);
    k.u32(347, 1).u32(351, 2).u32(355, 4).u8(359, 0);
    k.u32(360, 3).u32(364, 2).u32(368, 16).u32(372, 0).u32(376, 0x123456);
    for (int i = 0; i < 5; ++i)
        k.u32(380 + 4 * i, 0x100 + i);
    k.u8(400, 1).u32(401, 1).u32(405, 2).u32(409, 30).u32(413, 99).u8(417, 0).u32(418, 11).u32(422, 12).u8(426, 1);
    // stacked-unit image at 427
    k.u32(427, 0xDEADBEEF).u8(431, 1).u32(435, 2).u32(439, 3).u32(443, 96).u32(447, 1).u32(451, 7).u32(455, 3);
    k.u32(459, 4096).u32(463, 16384);
    // The image has 40 bytes of its own and then 120 per unit, so unit index 1 begins at 587. From
    // 467 up to 947 there are 480 bytes, room for four units.
    const size_t unit2 = 427 + 40 + 120;
    k.u8(unit2, 1).text(unit2 + 1, "KV2900-PC").text(unit2 + 51, "SN0002").u32(unit2 + 104, 5);
    k.u32(unit2 + 108, 28944).u32(unit2 + 112, 1).u32(unit2 + 116, 16384);
    k.u8(947, 0).u8(948, 1).f64(949, 123.5).f64(957, 45.25);
    // 128 values fill 965 to 1476. Odd channels hold 1, so the last one, 127, differs from the
    // zero fill.
    for (int c = 0; c < 128; ++c)
        k.u32(965 + 4 * c, static_cast<uint32_t>(c & 1));
    for (int i = 0; i < 15; ++i)
        k.u32(1477 + 4 * i, static_cast<uint32_t>(i % 2));
    // The first name is stored twice, at 1541 and again at 1591, where the run of six 50-byte
    // names begins. The loop adds names 1 to 5 from 1641 on.
    k.u32(1537, 1).text(1541, "Width").text(1591, "Width");
    for (int i = 1; i < 6; ++i)
        k.text(1591 + 50 * i, "Name" + std::to_string(i));
    // Seven values, 10 to 16, end at 1918, right before the four 50-byte texts.
    for (int i = 0; i < 7; ++i)
        k.u32(1891 + 4 * i, static_cast<uint32_t>(10 + i));
    k.text(1919, "1ms").text(1969, "2ms").text(2019, "3KHz").text(2069, "4KHz");
    k.u8(2119, 1);
    return k;
}

// The 206-byte I2C record, the 160-byte UART record and the SPI record of the old layouts.
std::vector<uint8_t> IicRecord(int32_t eighth)
{
    // Eight integers, six colours and three 50-byte names: 32 + 24 + 150 = 206 bytes.
    LeBytes b;
    for (int i = 0; i < 7; ++i)
        b.i32(20 + i);
    b.i32(eighth);
    // Repeats one number in all three colour bytes, so the sixth colour is 0x060606 and a shifted
    // read would be noticed.
    for (int i = 0; i < 6; ++i)
        b.u32(0x010101u * static_cast<uint32_t>(i + 1));
    b.field("ADDR", 50).field("DAT", 50).field("I2C-1", 50);
    return b.b;
}

// The full record has 12 integers or colours, three more integers and two names: 48 + 12 + 100 =
// 160 bytes. Without names it stops after the first 48.
std::vector<uint8_t> UartRecord(int32_t firstInt, int32_t baudField, bool withNames = true)
{
    LeBytes b;
    b.i32(firstInt).u32(0x22).u32(0x33).u32(0x11).u32(0x44).i32(6).i32(baudField);
    for (int i = 0; i < 5; ++i)
        b.i32(30 + i);
    if (!withNames)
        return b.b;
    // The order is deliberate: 41 and 42 are the two active flags, and the receive channel 40
    // follows them.
    b.i32(41).i32(42).i32(40).field("RX", 50).field("TX", 50);
    return b.b;
}

std::vector<uint8_t> SpiRecord()
{
    LeBytes b;
    b.i32(0).u16(1).u16(0).field("SCK", 50).field("SS", 50).field("MOSI BUS", 50).field("MISO BUS", 50);
    b.i32(4).u16(0).i32(1).i32(5).i32(0).u16(0).f64(5e-9).i32(1);
    for (int line = 0; line < 2; ++line)
        b.i32(1).u32(0x32C832).field("SPIData", 50).u16(8).u16(static_cast<uint16_t>(2 + line)).u16(0).u16(0).u16(0);
    return b.b;
}

std::vector<uint8_t> Cat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class ParamArchiveTest : public ::testing::Test {
protected:
    // A fixed model description keeps the parameter tables independent of a connected device. The
    // lambda holds its own copy, so it stays valid after SetUp returns.
    void SetUp() override
    {
        param_tables::ModelInfo m;
        m.modelName = "KV2900-PC";
        m.family = 3;
        m.ramSizeChoices = 6;
        param_tables::SetModelSource([m] { return m; });
    }
    // The source is shared state, so it is cleared for the tests that follow.
    void TearDown() override { param_tables::SetModelSource(nullptr); }

    // Reads bytes with a reader; gives the bytes left over.
    uint64_t ReadWith(CParamClass& p, void (CParamClass::*reader)(plat::CArchive&), std::vector<uint8_t> bytes)
    {
        // The bytes were passed by value and are moved into the file, so the caller's block can be
        // read again.
        plat::CMemFile file(std::move(bytes));
        plat::CArchive ar(&file, plat::CArchive::load);
        (p.*reader)(ar);
        // Zero means the reader used exactly the bytes of its layout; a reader that asks for too
        // many throws instead.
        return ar.Remaining();
    }
    std::vector<uint8_t> Write(CParamClass& p)
    {
        // The inner scope ends the archive before the file gives up its bytes, so nothing is still
        // held back in the archive.
        plat::CMemFile file;
        {
            plat::CArchive ar(&file, plat::CArchive::store);
            p.Serialize31100(ar);
        }
        return file.Detach();
    }
    TempProfile profile;
};

TEST_F(ParamArchiveTest, Layout31000ReadsEveryFieldFromItsOffset)
{
    CParamClass p;
    // The same method loads and stores, depending on the direction of the archive. A leftover of 0
    // shows that all 2120 bytes were used, which makes the field checks below worth running.
    ASSERT_EQ(ReadWith(p, &CParamClass::Serialize31100, Layout31000().b), 0u);
    EXPECT_EQ(p.m_bReservedA, 7);
    EXPECT_EQ(p.m_wCompressionType, 2);
    EXPECT_EQ(p.m_bHalfDepth, 1);
    EXPECT_EQ(p.m_nFilterCondition[31], 31 % 6);
    EXPECT_EQ(p.m_nInsertFlag[3], 0xA4);
    EXPECT_EQ(p.m_nPortThresholdCode[0], 40);
    EXPECT_EQ(p.m_nPortThresholdCode[2], 74);
    EXPECT_EQ(p.m_nTriggerPosIndex, 1);
    EXPECT_DOUBLE_EQ(p.m_dPortVoltage[3], 3.3);
    EXPECT_EQ(p.m_nInternalFrequency, 50000000);
    EXPECT_EQ(p.m_bZoomChanged, 1);
    EXPECT_EQ(p.m_nFilterDelayMode, 2);
    EXPECT_EQ(p.m_nTriggerPercent, 25);
    EXPECT_EQ(p.m_nNoiseFilter, 3);
    EXPECT_DOUBLE_EQ(p.m_dExternalClockFrequency, 2.5e6);
    EXPECT_FLOAT_EQ(p.GetTmMaxTime(), 9.5f);
    EXPECT_FALSE(p.IsTmFlag());
    EXPECT_EQ(p.m_crTextColor, 0x123456u);
    EXPECT_EQ(p.m_crItemColor[4], 0x104u);
    EXPECT_EQ(p.m_nStopCount, 99);
    EXPECT_EQ(p.GetTcInItemId(), 11);
    EXPECT_EQ(p.GetTcOutItemId(), 12);
    EXPECT_TRUE(p.IsTriggerModuleActive());
    const CStackedUnits& s = p.m_StackedUnits;
    EXPECT_EQ(s.m_bEnabled, 1);
    EXPECT_EQ(s.m_nMode, 2);
    EXPECT_EQ(s.m_nBytesPerUnit, 16384);
    // Unit index 1 was filled at 587, so these checks also prove the 40-byte start and the
    // 120-byte step of the image.
    EXPECT_STREQ(s.m_Units[1].m_szName, "KV2900-PC");
    EXPECT_STREQ(s.m_Units[1].m_szSerial, "SN0002");
    EXPECT_EQ(s.m_Units[1].m_nByteOffset, 16384);
    EXPECT_TRUE(p.IsTmSecondFlag2());
    EXPECT_DOUBLE_EQ(p.GetTmMaxTimeA2(), 123.5); // the maximum comes first
    EXPECT_DOUBLE_EQ(p.GetTmMinTimeA2(), 45.25);
    EXPECT_EQ(p.m_nStatChannel[127], 1);
    EXPECT_STREQ(p.m_szStatName[5], "Name5");
    EXPECT_EQ(p.m_nConditionValue[6], 16);
    EXPECT_STREQ(p.m_szConditionText[3], "4KHz");
    EXPECT_EQ(p.m_bPanelOption, 1);
    // the run copies follow the trigger page, delay and page mode just read
    EXPECT_EQ(p.GetRunTriggerPage(), 5);
    EXPECT_EQ(p.GetRunTriggerDelay(), 1234);
    EXPECT_FALSE(p.IsRunTriggerPageMode());
}

TEST_F(ParamArchiveTest, Layout31000WritesTheSameBytes)
{
    CParamClass p;
    // The block is loaded and then stored from the same object, so a field that is read but not
    // kept would show as a difference.
    ReadWith(p, &CParamClass::Serialize31100, Layout31000().b);
    Block expected = Layout31000();
    expected.u32(427, 0); // the reserved word of the stacked-unit image is written as 0
    EXPECT_EQ(Write(p), expected.b);
}

TEST_F(ParamArchiveTest, SecondCopyOfTheFirstStatisticsNameWins)
{
    Block k = Layout31000();
    // Other and Width have the same length, so no letter of the old text is left behind. The two
    // copies now disagree.
    k.text(1541, "Other");
    CParamClass p;
    ReadWith(p, &CParamClass::Serialize31100, k.b);
    EXPECT_STREQ(p.m_szStatName[0], "Width");
    const std::vector<uint8_t> out = Write(p);
    // The object keeps one name and writes it to both places, so the first copy is also Width
    // after a save.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&out[1541])), "Width");
}

TEST_F(ParamArchiveTest, PortDThresholdComesFromItsVoltage)
{
    // the block stores no code for port D: 3.3 V gives code 33 whatever the document held
    CParamClass p;
    // A stale code, planted so that a reader which leaves port D alone would be caught.
    p.m_nPortThresholdCode[3] = 5;
    ReadWith(p, &CParamClass::Serialize31100, Layout31000().b);
    EXPECT_EQ(p.m_nPortThresholdCode[3], 33);
    Block k = Layout31000();
    k.f64(254, 1.5);
    // The same object is read again with 1.5 V at 254, so the code must move from 33 to 49. The
    // prefix of 327 bytes still contains that voltage, which shows that the older reader derives
    // the code too.
    ReadWith(p, &CParamClass::Read30101, k.slice(0, 327));
    EXPECT_EQ(p.m_nPortThresholdCode[3], 49);
}

TEST_F(ParamArchiveTest, OlderLayoutsReadTheirPrefixesAndKeepTheRest)
{
    const Block k = Layout31000();
    // 18 bytes, 947 to 964. Layout 30500 has them directly after byte 426, without the
    // stacked-unit image that lies between them in the later layouts.
    const auto tail30500 = k.slice(947, 965);
    struct Case {
        const char* name;
        void (CParamClass::*reader)(plat::CArchive&);
        std::vector<uint8_t> bytes;
        bool hasStackedImage;
        bool hasKind1Times;
        bool hasPacketColors;
        bool hasExternalClock;
        bool hasNoiseFilter;
    };
    // Each row is cut where its layout ends, and the flags follow from the cut. The noise filter
    // at 315 needs 319 bytes and the external clock at 319 needs 327, so a prefix of 315 has
    // neither and one of 319 has just the filter. The layouts from 30001 down append the protocol
    // records after the prefix.
    const std::vector<Case> cases = {
        {"30800", &CParamClass::Read30800, k.slice(0, 965), true, true, true, true, true},
        {"30306", &CParamClass::Read30306, k.slice(0, 947), true, false, true, true, true},
        {"30500", &CParamClass::Read30500, Cat({k.slice(0, 427), tail30500}), false, true, true, true, true},
        {"30305", &CParamClass::Read30305, k.slice(0, 427), false, false, true, true, true},
        {"30200", &CParamClass::Read30200, k.slice(0, 400), false, false, true, true, true},
        {"30101", &CParamClass::Read30101, k.slice(0, 327), false, false, false, true, true},
        {"30001", &CParamClass::Read30001, Cat({k.slice(0, 327), IicRecord(1), UartRecord(1, 57600), SpiRecord()}),
         false, false, false, true, true},
        {"30000", &CParamClass::Read30000, Cat({k.slice(0, 319), IicRecord(1), UartRecord(1, 57600), SpiRecord()}),
         false, false, false, false, true},
        {"20500", &CParamClass::Read20500, Cat({k.slice(0, 319), IicRecord(1), UartRecord(1, 9), SpiRecord()}),
         false, false, false, false, true},
        {"20400", &CParamClass::Read20400, Cat({k.slice(0, 315), IicRecord(1), UartRecord(1, 9), SpiRecord()}),
         false, false, false, false, false},
        {"20300", &CParamClass::Read20300, Cat({k.slice(0, 315), IicRecord(1), UartRecord(1, 8), SpiRecord()}),
         false, false, false, false, false},
        {"20200", &CParamClass::Read20200, Cat({k.slice(0, 315), IicRecord(1), UartRecord(1, 8, false)}), false,
         false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each layout, so a value left by an earlier row cannot pass for one
        // that was read.
        CParamClass p;
        const CParamClass before;
        ASSERT_EQ(ReadWith(p, c.reader, c.bytes), 0u);
        EXPECT_EQ(p.m_nTriggerPercent, 25); // every layout holds bytes 0..314
        EXPECT_EQ(p.GetRunTriggerDelay(), 1234);
        // With the image present the value is 16384; otherwise it must equal that of an untouched
        // object. The checks below work the same way, so a reader that clears what its layout
        // lacks would fail.
        EXPECT_EQ(p.m_StackedUnits.m_nBytesPerUnit, c.hasStackedImage ? 16384 : before.m_StackedUnits.m_nBytesPerUnit);
        EXPECT_DOUBLE_EQ(p.GetTmMaxTimeA2(), c.hasKind1Times ? 123.5 : before.GetTmMaxTimeA2());
        EXPECT_EQ(p.m_crItemColor[4], c.hasPacketColors ? 0x104u : before.m_crItemColor[4]);
        EXPECT_DOUBLE_EQ(p.m_dExternalClockFrequency, c.hasExternalClock ? 2.5e6 : before.m_dExternalClockFrequency);
        EXPECT_EQ(p.m_nNoiseFilter, c.hasNoiseFilter ? 3 : before.m_nNoiseFilter);
        EXPECT_EQ(p.m_nStatChannel[0], before.m_nStatChannel[0]); // statistics only in 31000
    }
}

TEST_F(ParamArchiveTest, LegacyRecordsAndBaudIndexes)
{
    const Block k = Layout31000();
    struct Case {
        const char* name;
        void (CParamClass::*reader)(plat::CArchive&);
        std::vector<uint8_t> prefix;
        int32_t baudField;
        int32_t baud;
    };
    // The 300xx layouts store the rate itself, so even 1234 is taken as it is. The 20500 and 20400
    // layouts store an index, where 5 is 4800 and 13 is 921600. In 20300 the index is one lower: 5
    // is looked up as 6, which is 9600. There 13 becomes 14, which has no rate, and falls back to
    // 9600, as -1 does.
    const std::vector<Case> cases = {
        {"30001 rate", &CParamClass::Read30001, k.slice(0, 327), 57600, 57600},
        {"30000 rate", &CParamClass::Read30000, k.slice(0, 319), 1234, 1234},
        {"20500 index", &CParamClass::Read20500, k.slice(0, 319), 5, 4800},
        {"20400 index", &CParamClass::Read20400, k.slice(0, 315), 13, 921600},
        {"20300 index one lower", &CParamClass::Read20300, k.slice(0, 315), 5, 9600},
        {"20300 unknown index", &CParamClass::Read20300, k.slice(0, 315), 13, 9600},
        {"20500 negative index", &CParamClass::Read20500, k.slice(0, 319), -1, 9600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParamClass p;
        // The text modes are 3 for I2C and 2 for UART, unequal so that a mix-up of the two records
        // would show.
        ASSERT_EQ(ReadWith(p, c.reader, Cat({c.prefix, IicRecord(3), UartRecord(2, c.baudField), SpiRecord()})), 0u);
        const UartSettings& u = p.m_UartSettings;
        EXPECT_EQ(u.m_nBaudRate, c.baud);
        EXPECT_EQ(u.m_nTextMode, 2);
        EXPECT_EQ(u.m_crData, 0x11u); // stored third, the record's first colour
        EXPECT_EQ(u.m_crStart, 0x22u);
        EXPECT_EQ(u.m_crParity, 0x44u);
        EXPECT_EQ(u.m_nTxChannel, 6);
        // The last of the five values 30 to 34, so it also confirms the four before it were
        // consumed.
        EXPECT_EQ(u.m_nReverseLevel, 34);
        EXPECT_EQ(u.m_nRxChannel, 40); // stored after the two flags
        EXPECT_EQ(u.m_nRxActive, 41);
        EXPECT_EQ(u.m_nTxActive, 42);
        EXPECT_STREQ(u.m_szRxName, "RX");
        EXPECT_STREQ(u.m_szTxName, "TX");
        EXPECT_EQ(p.m_IicSettings.m_nTextBase, 3);
        EXPECT_EQ(p.m_IicSettings.m_crStop, 0x060606u);
        EXPECT_STREQ(p.m_IicSettings.m_szBusName, "I2C-1");
        EXPECT_EQ(p.m_SpiParameter.m_nSsChannel, 5);
    }

    // layout 20200: the short UART record, and both text modes one higher
    CParamClass p;
    // This layout ends with the short UART record and has no SPI record, so none is appended; the
    // leftover must still be 0.
    ASSERT_EQ(ReadWith(p, &CParamClass::Read20200, Cat({k.slice(0, 315), IicRecord(3), UartRecord(2, 5, false)})), 0u);
    // Index 5 means 9600 here as in 20300, not 4800.
    EXPECT_EQ(p.m_UartSettings.m_nBaudRate, 9600);
    // The stored 3 becomes 4, and the stored UART mode 2 becomes 3 below.
    EXPECT_EQ(p.m_IicSettings.m_nTextBase, 4);
    EXPECT_EQ(p.m_UartSettings.m_nTextMode, 3);
    EXPECT_STREQ(p.m_UartSettings.m_szRxName, "Rx BUS"); // no names in the short record
}

TEST_F(ParamArchiveTest, LegacyRecordsWriteTheirLayouts)
{
    CParamClass p;
    // Both records lie back to back in one archive, so a wrong length in the first would also
    // spoil the second.
    const std::vector<uint8_t> bytes = Cat({IicRecord(3), UartRecord(2, 57600)});
    {
        plat::CMemFile in(bytes);
        plat::CArchive ar(&in, plat::CArchive::load);
        p.SerializeIicSettings(ar);
        p.SerializeUartSettings(ar);
    }
    plat::CMemFile out;
    {
        plat::CArchive ar(&out, plat::CArchive::store);
        p.SerializeIicSettings(ar);
        p.SerializeUartSettings(ar);
    }
    // The size is compared first, so a wrong record length is reported as such before the bytes
    // are compared.
    EXPECT_EQ(out.Data().size(), 206u + 160u);
    EXPECT_EQ(out.Data(), bytes);
}

TEST_F(ParamArchiveTest, DamagedBlocksFail)
{
    // One object serves all three reads; just the exception is checked, not what a failed read
    // leaves in it.
    CParamClass p;
    const auto full = Layout31000();
    // The last field is the single byte at 2119, so a block cut there fails on its very last read.
    EXPECT_THROW(ReadWith(p, &CParamClass::Serialize31100, full.slice(0, 2119)), plat::CArchiveException);
    Block noTerminator = full;
    // Fills all 50 bytes of the first condition text, 1919 to 1968, leaving no zero to end it. The
    // reader must refuse it rather than run on into the next text.
    for (size_t i = 0; i < 50; ++i)
        noTerminator.u8(1919 + i, 'x');
    EXPECT_THROW(ReadWith(p, &CParamClass::Serialize31100, noTerminator.b), plat::CArchiveException);
    Block unitName = full;
    // The name of the first unit starts one byte into its image, at 468, and is filled to 517. The
    // older reader takes the same image, so it has to refuse an unterminated name as well.
    for (size_t i = 0; i < 50; ++i)
        unitName.u8(427 + 40 + 1 + i, 'y');
    EXPECT_THROW(ReadWith(p, &CParamClass::Read30306, unitName.slice(0, 947)), plat::CArchiveException);
}

TEST(PortThreshold, VoltageToCode)
{
    // Higher voltages give lower codes. Values outside the range stop at its ends: 10 V gives 0
    // and -10 V gives 127. A step is wider than 0.03 V, so 0.0 and 0.03 share code 63.
    const struct {
        double volts;
        int code;
    } cases[] = {{1.5, 49}, {1.65, 48}, {3.3, 33}, {0.0, 63}, {0.03, 63}, {10.0, 0}, {-10.0, 127}, {2.5, 40},
                 {-1.3, 74}, {6.88, 0}, {-7.09, 127}};
    for (const auto& c : cases)
        EXPECT_EQ(velmora::VoltageToThresholdCode(c.volts), c.code) << c.volts;
    // Starts at 1 because each code is compared with the one before it. A strictly falling voltage
    // means that no two codes stand for the same threshold.
    for (int i = 1; i < velmora::kThresholdCodes; ++i)
        EXPECT_LT(velmora::ThresholdVoltage(i), velmora::ThresholdVoltage(i - 1)) << i;
    // The reverse of two cases above: 1.5 V gives code 49 and code 49 gives 1.5 V, and the last
    // code, 127, gives the lowest voltage.
    EXPECT_DOUBLE_EQ(velmora::ThresholdVoltage(49), 1.5);
    EXPECT_DOUBLE_EQ(velmora::ThresholdVoltage(127), -7.09);
}

} // namespace
