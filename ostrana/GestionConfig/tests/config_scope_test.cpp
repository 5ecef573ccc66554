/*
 * Checks the set-up record in memory: checksum, byte-order conversion, default image, InitDatabase
 * and the field accessors. Most tests set or read a field through its accessor and compare the raw
 * bytes at its offset, so they pin the record's layout as well as the functions. Files play no
 * part here.
 */
#include "ostrana/config_scope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

using namespace ostrana;

// The factor 7 is odd, so any 256 bytes in a row are all different and each swap inside a field
// shows.
ConfigScope Patterned()
{
    ConfigScope r;
    for (std::size_t i = 0; i < kConfigScopeSize; ++i)
        r.bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return r;
}

TEST(ConfigScopeChecksum, ZeroRecordIsAllOnesInEitherOrder)
{
    ConfigScope zero;
    EXPECT_EQ(RecordChecksum(zero), 0xFFFFFFFFu);
    ConversionEndianDatabase(zero);
    EXPECT_EQ(RecordChecksum(zero), 0xFFFFFFFFu);
    const std::uint8_t bytes[] = {1, 2, 0xFF};
    // The sum 258 does not fit in a byte, which shows that the total is kept in 32 bits.
    EXPECT_EQ(Checksum(bytes, 3), ~std::uint32_t(258));
}

TEST(ConfigScopeConversion, TwiceIsIdentityAndKeepsTheChecksum)
{
    const ConfigScope original = Patterned();
    ConfigScope r = original;
    ConversionEndianDatabase(r);
    // Without this check a conversion that did nothing would pass the rest of the test.
    EXPECT_NE(r, original);
    EXPECT_EQ(RecordChecksum(r), RecordChecksum(original));
    ConversionEndianDatabase(r);
    EXPECT_EQ(r, original);
}

// Each byte-order kind of the table, seen on fields of each kind.
TEST(ConfigScopeConversion, FieldsTravelAsTheirKindSays)
{
    ConfigScope r;
    // Only the first two bytes of this field swap, so the 1 moves to 825; a full four-byte swap
    // would put it at 827.
    r.bytes[824] = 1;                      // memory order 01 00 00 00
    r[BaseDeTemps] = 0x1234;
    r[PositionTrigger] = -25000;
    r[Sonde[1]] = 2.0f;
    std::strcpy(r[UniteVoie[2]], "mV");
    std::memcpy(r.bytes.data() + 916, "\x01\x02\x03\x04", 4);
    // These two bytes are expected back unchanged, as is the spare byte after them.
    r.bytes[812] = 0x55;
    r.bytes[813] = 0x66;
    r.bytes[814] = 0x77;                   // a spare byte
    ConversionEndianDatabase(r);
    const std::uint8_t w824[] = {0x00, 0x01, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(r.bytes.data() + 824, w824, 4));
    EXPECT_EQ(r.bytes[10], 0x12);
    EXPECT_EQ(r.bytes[11], 0x34);
    const std::uint8_t wTrig[] = {0xFF, 0xFF, 0x9E, 0x58};  // -25000 big-endian
    EXPECT_EQ(0, std::memcmp(r.bytes.data() + 12, wTrig, 4));
    const std::uint8_t wTwo[] = {0x40, 0x00, 0x00, 0x00};   // 2.0f big-endian
    EXPECT_EQ(0, std::memcmp(r.bytes.data() + 204, wTwo, 4));
    EXPECT_STREQ(r[UniteVoie[2]], "mV");
    EXPECT_EQ(0, std::memcmp(r.bytes.data() + 916, "\x01\x02\x03\x04", 4));
    EXPECT_EQ(r.bytes[812], 0x55);
    EXPECT_EQ(r.bytes[813], 0x66);
    EXPECT_EQ(r.bytes[814], 0x77);
}

TEST(ConfigScopeDefaults, ImageHoldsTheTableDefaults)
{
    const ConfigScope& d = DefaultConfigScope();
    EXPECT_EQ(d[SommeControle], 0xDEADu);
    EXPECT_EQ(d[BaseDeTemps], 15);
    EXPECT_EQ(d[PositionTrigger], -25000);
    EXPECT_EQ(d[FacteurZoom], 100.0f);
    EXPECT_EQ(d[Sonde[3]], 1.0f);
    EXPECT_EQ(d[Sensibilite[2]], 4);
    EXPECT_STREQ(d[UniteVoie[0]], "V");
    EXPECT_STREQ(d[AdresseIPAppareil], "000.000.000.000");
    EXPECT_STREQ(d[Passerelle], "000.000.000.000");
    EXPECT_EQ(d[VoiesXY[1]], 1);
    EXPECT_EQ(d[Holdoff], 4);
    EXPECT_EQ(d[LigneTV], 1);
    EXPECT_EQ(d[CouplageTrigger[3]], 1);
    EXPECT_EQ(d[DureePersistance], 4);
    EXPECT_EQ(d[AcquisitionRepetitive], 1);
    // Reads the raw byte, and so checks the default at its offset without an accessor.
    EXPECT_EQ(d.bytes[216], 's');
    EXPECT_EQ(d.bytes[1380], 0x00);  // 393216 = 0x00060000
    EXPECT_EQ(d.bytes[1382], 0x06);
    // Not interpreted words keep their defaults too: 0xDEAD, 65535, 115200, -1 as it is.
    const Field<std::uint16_t> w142{142}, w696{696};
    const Field<std::uint32_t> w100{100}, w916{916};
    EXPECT_EQ(d[w142], 0xDEAD);
    EXPECT_EQ(d[w696], 65535);
    EXPECT_EQ(d[w100], 115200u);
    EXPECT_EQ(d[w916], 0xFFFFFFFFu);
    // The image itself is marked as not loaded; InitDatabase sets the flag to 1 in `data`.
    EXPECT_EQ(d[ConfigChargee], 0);
}

TEST(ConfigScopeDefaults, InitDatabaseKeepsTheAddressAndSetsItsOwnFields)
{
    // Fills the record with values foreign to the defaults, so a byte that InitDatabase failed to
    // reset would show in the final comparison.
    data = Patterned();
    std::strcpy(data[AdresseIPAppareil], "192.168.1.20");
    InitDatabase();
    EXPECT_STREQ(data[AdresseIPAppareil], "192.168.1.20");
    const std::uint16_t want[] = {4, 2, 1, 5};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(data[Field<std::uint16_t>{std::uint16_t(1300 + 2 * i)}], want[i]) << i;
    EXPECT_EQ(data[ConfigChargee], 1);
    EXPECT_EQ(data[ArretAcquisition], 1);
    ConfigScope expected = DefaultConfigScope();
    // All 16 bytes are taken, because those after the text's terminator are preserved too and
    // still hold the pattern.
    std::memcpy(expected.bytes.data() + 1170, data.bytes.data() + 1170, 16);
    std::memcpy(expected.bytes.data() + 1300, data.bytes.data() + 1300, 8);
    expected[ConfigChargee] = 1;
    expected[ArretAcquisition] = 1;
    EXPECT_EQ(data, expected);
}

// Bytes beyond the width of the kind must stay in place, and the unknown kinds 3 and -1 must
// change nothing.
TEST(ConfigScopeBytes, BigToLittleEndianByKind)
{
    struct Case {
        int kind;
        std::uint8_t want[8];
    } cases[] = {
        {0, {2, 1, 3, 4, 5, 6, 7, 8}},
        {1, {4, 3, 2, 1, 5, 6, 7, 8}},
        {2, {8, 7, 6, 5, 4, 3, 2, 1}},
        {3, {1, 2, 3, 4, 5, 6, 7, 8}},
        {-1, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        std::uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        BigToLittleEndian(c.kind, b);
        EXPECT_EQ(0, std::memcmp(b, c.want, 8)) << c.kind;
    }
}

TEST(ConfigScopeBytes, AccessorsAreLittleEndianInMemory)
{
    ConfigScope r;
    r[HeureDepartDiffere] = 0x01020304u;
    EXPECT_EQ(r.bytes[1396], 0x04);
    EXPECT_EQ(r.bytes[1399], 0x01);
    // -2 is 0xFFFE in 16 bits, so FE comes first in memory.
    r[NiveauTrigger[2]] = -2;
    EXPECT_EQ(r.bytes[866], 0xFE);
    EXPECT_EQ(r.bytes[867], 0xFF);
    // The record starts at zero, and the second |= must keep the bit set by the first: 0x0100 |
    // 0x0001 = 0x0101.
    r[EtatVoies] |= 0x0100;
    r[EtatVoies] |= 0x0001;
    EXPECT_EQ(r[EtatVoies], 0x0101);
    // The array has four channels, so index 4 is the first one refused.
    EXPECT_THROW((void)VoieActive[4], std::out_of_range);
}

} // namespace
