/*
 * Compares the SPI parameter's serialised form with bytes built by hand through LeBytes, field by
 * field, so a changed order or width shows even when writing and reading still agree.
 * DefaultRecord builds the whole record and calls Line for its two data lines; Store runs the real
 * writer into memory. The tests then cover defaults, writing, reading with row objects, over-long
 * names and records that end too early.
 */
#include "spi_parameter.h"

#include "le_bytes.h"
#include "platform/archive.h"
#include "platform/file.h"

#include <gtest/gtest.h>

// A stand-in channel row: one DWORD of its own.
class CTestSpiRow : public plat::CObject {
    PLAT_DECLARE_SERIAL(CTestSpiRow)
public:
    void Serialize(plat::CArchive& ar) override
    {
        if (ar.IsStoring())
            ar.WriteDword(m_id);
        else
            m_id = ar.ReadDword();
    }
    uint32_t m_id = 0;
};
// The schema number 1 and the class name must match the 1 and the 11-character name that the
// reading test writes by hand after the new-class tag 0xFFFF.
PLAT_IMPLEMENT_SERIAL(CTestSpiRow, 1)

namespace {

LeBytes& Line(LeBytes& b, uint16_t channel, uint16_t rowTag = 0)
{
    b.i32(1).u32(0x0032C832).field("SPIData", 50).u16(8).u16(channel).u16(0).u16(rowTag);
    // Only a non-zero tag is followed by a row object, and its body is the one DWORD that
    // CTestSpiRow reads; channel 9 gives 0xA0 + 9 = 0xA9. A null reference is the tag 0 alone.
    if (rowTag)
        b.u32(0xA0 + channel);
    return b.u16(0); // reserved reference: none
}

// The record of a new document, built from the field table.
std::vector<uint8_t> DefaultRecord()
{
    LeBytes b;
    b.i32(0).u16(1).u16(0);
    b.field("SCK", 50).field("SS", 50).field("MOSI BUS", 50).field("MISO BUS", 50);
    b.i32(0).u16(0);               // SCK channel, no SCK row
    b.i32(1).i32(1).i32(0).u16(0); // SS active, SS channel, SS level, no SS row
    b.f64(5e-09).i32(1);
    Line(b, 3); // MISO
    Line(b, 2); // MOSI
    return b.b;
}

std::vector<uint8_t> Store(CSpiParameter& spi)
{
    plat::CMemFile file;
    plat::CArchive ar(&file, plat::CArchive::store);
    spi.Serialize(ar);
    return file.Data();
}

TEST(SpiParameter, ConstructionAndDefaults)
{
    CSpiParameter spi;
    // A new object still holds other values than SetDefaults gives, such as MOSI channel 5 against
    // 2, so the checks after the call prove that the reset happened.
    EXPECT_EQ(spi.m_Mosi.m_wChannel, 5);
    EXPECT_EQ(spi.m_Miso.m_wChannel, 3);
    EXPECT_EQ(spi.m_Mosi.m_strName, "hhhhhhhhhhhhhhhhhhhhh");
    spi.m_strSckName = "CLK";
    spi.m_nRunning = 1;
    // The rows are locals, so the parameter may only refer to them and must not delete them when a
    // reference is cleared.
    CTestSpiRow sckRow, mosiRow;
    spi.m_pSckRow = &sckRow;
    spi.m_Mosi.m_pRow = &mosiRow;
    spi.SetDefaults();
    EXPECT_EQ(spi.m_strSckName, "SCK");
    EXPECT_EQ(spi.m_nRunning, 0);
    EXPECT_EQ(spi.m_Mosi.m_wChannel, 2);
    EXPECT_EQ(spi.m_Mosi.m_strName, "SPIData");
    EXPECT_EQ(spi.m_Mosi.m_pRow, nullptr);      // the line reset clears its references
    EXPECT_NE(spi.m_pSckRow, nullptr);          // the record reset keeps SCK and SS rows
    spi.ClearRowReferences();
    EXPECT_EQ(spi.m_pSckRow, nullptr);
}

TEST(SpiParameter, WritesItsSerialisedForm)
{
    CSpiParameter spi;
    spi.SetDefaults();
    EXPECT_EQ(Store(spi), DefaultRecord());
}

TEST(SpiParameter, ReadsTheFormWithRowReferences)
{
    LeBytes b;
    b.i32(1).u16(4).u16(1);
    b.field("CLOCK", 50).field("CS", 50).field("M-OUT", 50);
    b.chars(std::string(50, 'Z')); // no terminator: all 50 bytes are the text
    b.i32(6);
    b.u16(0xFFFF).u16(1).u16(11).chars("CTestSpiRow").u32(0xA5); // new class (index 1), object 2
    b.i32(0).i32(7).i32(1);
    b.u16(0x8001).u32(0xB6); // known class, object 3
    b.f64(2.5e-6).i32(0);
    Line(b, 9, 0x8001);  // MISO with a row
    Line(b, 10);         // MOSI without
    b.u8(0xEE);          // what follows the record stays unread

    plat::CMemFile file(b.b);
    plat::CArchive ar(&file, plat::CArchive::load);
    CSpiParameter spi;
    spi.Serialize(ar);
    EXPECT_EQ(ar.Remaining(), 1u);
    EXPECT_EQ(spi.m_nRunning, 1);
    EXPECT_EQ(spi.m_wTextMode, 4);
    EXPECT_EQ(spi.m_wBitOrder, 1);
    EXPECT_EQ(spi.m_strSckName, "CLOCK");
    EXPECT_EQ(spi.m_strSsName, "CS");
    EXPECT_EQ(spi.m_strMosiName, "M-OUT");
    EXPECT_EQ(spi.m_strMisoName, std::string(50, 'Z'));
    EXPECT_EQ(spi.m_nSckChannel, 6);
    auto* sck = dynamic_cast<CTestSpiRow*>(spi.m_pSckRow);
    ASSERT_NE(sck, nullptr);
    EXPECT_EQ(sck->m_id, 0xA5u);
    EXPECT_EQ(spi.m_nSsActive, 0);
    EXPECT_EQ(spi.m_nSsChannel, 7);
    EXPECT_EQ(spi.m_nSsLevel, 1);
    auto* ss = dynamic_cast<CTestSpiRow*>(spi.m_pSsRow);
    ASSERT_NE(ss, nullptr);
    EXPECT_EQ(ss->m_id, 0xB6u);
    EXPECT_EQ(spi.m_dIdleTime, 2.5e-6);
    EXPECT_EQ(spi.m_nDontCareDataBits, 0);
    EXPECT_EQ(spi.m_Miso.m_wChannel, 9);
    ASSERT_NE(spi.m_Miso.m_pRow, nullptr);
    EXPECT_EQ(spi.m_Mosi.m_wChannel, 10);
    EXPECT_EQ(spi.m_Mosi.m_pRow, nullptr);
}

TEST(SpiParameter, LongNamesAreCutAndRoundTrip)
{
    CSpiParameter spi;
    spi.SetDefaults();
    spi.m_strMosiName = std::string(70, 'm');
    spi.m_Miso.m_strName = "Data line";
    const auto bytes = Store(spi);
    // Names are stored in fixed 50-byte fields, so a longer name cannot change the record length:
    // 70 characters become 49 and a terminator.
    ASSERT_EQ(bytes.size(), DefaultRecord().size());

    plat::CMemFile file(bytes);
    plat::CArchive ar(&file, plat::CArchive::load);
    CSpiParameter back;
    back.Serialize(ar);
    EXPECT_EQ(back.m_strMosiName, std::string(49, 'm'));
    EXPECT_EQ(back.m_Miso.m_strName, "Data line");
    EXPECT_EQ(back.m_Mosi.m_wChannel, 2);
}

TEST(SpiParameter, TruncatedRecordFailsCleanly)
{
    auto bytes = DefaultRecord();
    // The first cut falls inside the leading 4-byte integer. The second falls in the SS name,
    // which covers bytes 58 to 107 after an 8-byte head and the 50-byte SCK name. The last drops
    // half of the reserved reference that closes the MOSI line.
    for (size_t cut : {size_t{3}, size_t{100}, bytes.size() - 1}) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        plat::CMemFile file(part);
        plat::CArchive ar(&file, plat::CArchive::load);
        CSpiParameter spi;
        EXPECT_THROW(spi.Serialize(ar), plat::CArchiveException) << cut;
    }
}

} // namespace
