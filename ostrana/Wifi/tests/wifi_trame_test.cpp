/*
 * Checks the text frames that carry Wi-Fi records and the functions that fill and read the records
 * themselves. A frame consists of lines in the style of Intel HEX: a colon, the byte count, a
 * 16-bit address, a type, up to 32 data bytes and a checksum, closed by an end record. Frame() and
 * Read() wrap the writer and the reader, so that data can be sent through both and compared. The
 * later tests cover cipher codes, names, MAC addresses, keys and the parsing of scan answers.
 */
#include "ostrana/wifi_records.h"
#include "ostrana/wifi_trame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ostrana;

std::string Frame(const std::vector<std::uint8_t>& data)
{
    std::vector<char> out(TailleTrame(std::uint32_t(data.size())) + 1, '\0');
    const int n = ConstruireTrameMatchPort(data.data(), std::uint32_t(data.size()), kTypeDonneesWifi, out.data());
    EXPECT_EQ(std::size_t(n), std::strlen(out.data()));
    return std::string(out.data(), std::size_t(n));
}

// Returns the number of data bytes, -1 for a malformed or incomplete text and -2 for an address
// gap or data beyond the capacity.
int Read(const std::string& text, std::uint8_t* out, std::size_t capacity, std::uint8_t* type = nullptr)
{
    return ExtraireDataTrameMatchPort(text.data(), text.size(), out, capacity, type);
}

// Every line of a frame sums to 0 over its bytes.
void ExpectLinesSumToZero(const std::string& frame)
{
    std::size_t at = 0;
    while ((at = frame.find(':', at)) != std::string::npos) {
        const std::size_t end = frame.find('\r', at);
        unsigned sum = 0;
        // Takes two digits at a time between colon and CR. For :00000001FF the bytes add up to 1 +
        // 0xFF = 0x100, whose low byte is 0.
        for (std::size_t i = at + 1; i + 1 < end; i += 2)
            sum += unsigned(hextoi(frame[i]) * 16 + hextoi(frame[i + 1]));
        EXPECT_EQ(sum & 255, 0u) << frame.substr(at, end - at);
        at = end;
    }
}

TEST(WifiFrames, WriterLayout)
{
    EXPECT_EQ(Frame({}), ":00000001FF\r");
    // 126 bytes make three full lines of 32 and one of 30 (0x1E). A full line is 77 characters
    // with CR LF, so the total is 3 * 77 + 73 + 12 = 316.
    std::vector<std::uint8_t> data(126);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = std::uint8_t(i * 7 + 3);
    const std::string f = Frame(data);
    EXPECT_EQ(f.size(), 316u);
    EXPECT_EQ(f.substr(0, 9), ":20000010");
    EXPECT_EQ(f.substr(77, 9), ":20002010");
    EXPECT_EQ(f.substr(154, 9), ":20004010");
    EXPECT_EQ(f.substr(231, 9), ":1E006010");
    EXPECT_EQ(f.substr(304), ":00000001FF\r");
    EXPECT_EQ(f.find_first_of("abcdef"), std::string::npos) << "upper-case digits";
    ExpectLinesSumToZero(f);

    std::uint8_t back[kTailleRecordWifi] = {};
    std::uint8_t type = 0;
    EXPECT_EQ(Read(f, back, sizeof back, &type), 126);
    EXPECT_EQ(type, 0x10);
    EXPECT_EQ(std::memcmp(back, data.data(), 126), 0);
}

TEST(WifiFrames, ChecksumItoaHextoi)
{
    const std::uint8_t endRecord[] = {0, 0, 0, 1};
    EXPECT_EQ(ChecksumRecord(endRecord, 4), 0xFF);
    EXPECT_EQ(ChecksumRecord(endRecord, 0), 0x00);
    char text[40];
    EXPECT_STREQ(itoa(255, text, 16), "FF");
    EXPECT_STREQ(itoa(-10, text, 10), "-10");
    EXPECT_STREQ(itoa(0, text, 16), "0");
    // The smallest int has no positive counterpart, so a conversion that simply negates its
    // argument would fail here.
    EXPECT_STREQ(itoa(-2147483647 - 1, text, 10), "-2147483648");
    EXPECT_EQ(hextoi('a'), 10);
    EXPECT_EQ(hextoi('F'), 15);
    EXPECT_EQ(hextoi('G'), 0);
}

TEST(WifiFrames, ReaderOutcomes)
{
    std::vector<std::uint8_t> data(64, 0x5A);
    const std::string good = Frame(data);
    std::string offByOne = good;
    offByOne[75] = offByOne[75] == '0' ? '1' : '0';  // the first line's checksum
    // The second record at 0x0021 after 32 bytes.
    std::string gap = good;
    gap.replace(77, 9, ":20002110");
    {
        // Its checksum follows the address so that only the address is wrong.
        unsigned sum = 0;
        // 36 bytes follow the colon at 77: four of header and 32 of data. They sum to 0xB91, so
        // the new checksum is 0x100 - 0x91 = 0x6F.
        for (std::size_t i = 78; i < 78 + 2 * 36; i += 2)
            sum += unsigned(hextoi(gap[i]) * 16 + hextoi(gap[i + 1]));
        char cs[3];
        std::snprintf(cs, sizeof cs, "%02X", (0x100 - (sum & 255)) & 255);
        gap.replace(78 + 72, 2, cs);
    }
    std::string lower = good;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string crlf = good;
    crlf += "\n";
    // 0x28 + 0x10 = 0x38 and 0xC8 completes it to 0x100, so the checksum holds and the line is
    // refused for its 40 bytes alone.
    std::string forty = ":28000010" + std::string(80, '0') + "C8\r\n:00000001FF\r";
    std::vector<std::uint8_t> big(300, 0x11);
    struct Case {
        const char* what;
        std::string text;
        int result;
    } cases[] = {
        {"good", good, 64},
        {"lower-case digits", lower, 64},
        {"end record with CR LF", crlf, 64},
        {"checksum off by one", offByOne, -1},
        {"address gap", gap, -2},
        {"cut mid-line", good.substr(0, 100), -1},
        {"cut before the end record", good.substr(0, 154), -1},
        {"empty", "", -1},
        {"no colon", "garbage\r\n", -1},
        {"40 data bytes in a line", forty, -1},
        {"300 bytes for a 128-byte record", Frame(big), -2},
        {"non-hexadecimal counts as 0: an end record", ":0G000001FF\r", 0},
    };
    for (const Case& c : cases) {
        std::uint8_t out[kTailleRecordWifi + 8];
        std::memset(out, 0xEE, sizeof out);
        EXPECT_EQ(Read(c.text, out, kTailleRecordWifi), c.result) << c.what;
        for (std::size_t i = kTailleRecordWifi; i < sizeof out; ++i)
            EXPECT_EQ(out[i], 0xEE) << c.what << ": nothing past the record";
    }
    // The lines before a bad one stay.
    std::uint8_t out[kTailleRecordWifi] = {};
    // The first 32 bytes were stored before the bad address was met. A caller that must keep its
    // old record on failure therefore has to decode into a separate buffer.
    EXPECT_EQ(Read(gap, out, sizeof out), -2);
    EXPECT_EQ(out[31], 0x5A);
    // A text that ends at its size, without a terminating zero.
    std::string unterminated = good.substr(0, 100);
    EXPECT_EQ(ExtraireDataTrameMatchPort(unterminated.data(), unterminated.size(), out, sizeof out, nullptr), -1);
}

TEST(WifiRecords, FixedRecordZeroFrame)
{
    const std::string f = kTrameRecord0;
    EXPECT_EQ(f.size(), 305u);
    ExpectLinesSumToZero(f);
    std::uint8_t out[kTailleRecordWifi] = {};
    std::uint8_t type = 0;
    EXPECT_EQ(Read(f, out, sizeof out, &type), 120);
    EXPECT_EQ(type, 0x10);
}

TEST(WifiRecords, EncryptionCodesBothWays)
{
    struct Case {
        int value;
        int code, second, keyKind;
    } cases[] = {
        {kWep64, 1, 1, 0}, {kWep128, 2, 2, 0}, {kTkip, 3, 3, 1}, {kCcmp, 4, 4, 1},
        {kCcmpWep, 4, 1, 0}, {kTkipWep, 3, 1, 0}, {kCcmpTkip, 4, 3, 1},
    };
    for (const Case& c : cases) {
        RecordWifi r = {};
        // Bits other than the top three must survive: WEP64 turns 0x1B into 0x3B and CCMP turns it
        // into 0x9B.
        r[kR8Securite] = 0x1B;  // bits 3-4 and the kind stay
        EcrireChiffrement(r, c.value);
        EXPECT_EQ(r[kR8Securite] >> 5, c.code) << c.value;
        EXPECT_EQ(r[kR8Securite] & 0x1F, 0x1B) << c.value;
        EXPECT_EQ(r[kR8Chiffrement2], c.second) << c.value;
        // Code 4 stands for three ciphers, which only the second byte tells apart.
        EXPECT_EQ(LireChiffrement(r), c.value) << c.value;
        EXPECT_EQ(TypeCle(c.value), c.keyKind) << c.value;
    }
}

TEST(WifiRecords, Record8FieldsAndRecord3Mac)
{
    RecordWifi r;
    // With every bit set beforehand, the checks show which bytes and bits the writer changes and
    // which it keeps.
    std::memset(r, 0xFF, sizeof r);
    ReglagesWifi g;
    g.nom = std::string(40, 'N');
    g.mode = 0;
    g.securite = 3;
    g.option = 1;
    g.chiffrement = kCcmpTkip;
    g.numeroCle = 2;
    EcrireRecord8(r, g);
    EXPECT_EQ(r[0], 0x1F);
    EXPECT_EQ(r[1], 0xBE) << "mode 0, bits 1-3 kept, high nibble B";
    EXPECT_EQ(r[2], (4 << 5) | 0x18 | 4 | 3);
    // The 40-letter name is cut to 32, in bytes 3 to 34. Byte 35 must be zero, or this string
    // would run on into the following bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r + 3)), std::string(32, 'N'));
    EXPECT_EQ(r[35], 0);
    EXPECT_EQ(r[36], 0xFF);
    EXPECT_EQ(r[69], 3);
    EXPECT_EQ(r[71], 1);
    EXPECT_EQ(r[72], 1);
    EXPECT_EQ(r[73], 0xFF);
    const ReglagesWifi back = LireRecord8(r);
    EXPECT_EQ(back.nom, std::string(32, 'N'));
    EXPECT_EQ(back.chiffrement, kCcmpTkip);
    EXPECT_EQ(back.numeroCle, 2);

    RecordWifi r3 = {};
    EXPECT_TRUE(EcrireMacRecord3(r3, "00-0A-95-9d-68-16"));
    const std::uint8_t mac[] = {0x00, 0x0A, 0x95, 0x9D, 0x68, 0x16};
    EXPECT_EQ(std::memcmp(r3 + 82, mac, 6), 0);
    RecordWifi untouched = {};
    EXPECT_FALSE(EcrireMacRecord3(untouched, "00-0A-95-9D-68"));
    EXPECT_FALSE(EcrireMacRecord3(untouched, "00:0A:95:9D:68:16"));
    EXPECT_EQ(untouched[82], 0);
}

TEST(WifiRecords, Record9IsClearedBeforeANewKey)
{
    RecordWifi r;
    EcrireRecord9(r, 1, std::string(63, 'p'));
    EXPECT_EQ(r[7 + 62], 'p');
    EcrireRecord9(r, 0, "0A1B2C3D4E");
    const std::uint8_t key[] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
    EXPECT_EQ(std::memcmp(r + 7, key, 5), 0);
    for (int i = 0; i < kTailleRecordWifi; ++i) {
        // The five key bytes occupy 7 to 11; everything around them must be zero, or the tail of
        // the longer passphrase would stay in the record with the new key.
        if (i < 7 || i >= 12) {
            EXPECT_EQ(r[i], 0) << "byte " << i << " of the older passphrase is gone";
        }
    }
}

TEST(WifiRecords, KeyFields)
{
    EXPECT_EQ(CorrigerCleHex("0a"), "0A");
    EXPECT_EQ(CleHexVersAscii("0A"), "\x0A");
    EXPECT_EQ(CorrigerCleHex("0G"), "0");
    EXPECT_EQ(CleHexVersAscii("0"), "");
    EXPECT_EQ(CleAsciiVersHex("ABC"), "414243");
    // A byte above 0x7F must still give two digits, even where char is signed.
    EXPECT_EQ(CleAsciiVersHex("\xFF"), "FF");
}

TEST(WifiRecords, ScanLevelsAndBars)
{
    // Among several answers the strongest level wins, so -70, -45 and -90 give -45 and four bars.
    // An entry without a number is passed over and does not discard an earlier level.
    struct Case {
        const char* what;
        std::string answer;
        bool found;
        int level;
        int bars;
    } cases[] = {
        {"one", "Lab,6,-55 dBm\r\n", true, -55, 3},
        {"weak", "Lab,6,-80 dBm\r\n", true, -80, 0},
        {"strong", "Lab,6,-39 dBm\r\n", true, -39, 5},
        {"highest of three", "Lab,06,-70 dBm\r\nLab,11,-45 dBm\r\nLab,01,-90 dBm\r\n", true, -45, 4},
        {"no dBm", "Lab,6,-55\r\n", false, 0, 0},
        {"dBm before any comma", "dBm", false, 0, 0},
        {"dBm with no number", ",,x dBm", false, 0, 0},
        {"dBm at the very end", ",,-50 dBm,dBm", true, -50, 3},
        {"a huge number stays bounded", ",,-99999999999999 dBm", true, -999999, 0},
    };
    for (const Case& c : cases) {
        int level = 1234;
        EXPECT_EQ(NiveauScan(c.answer.data(), c.answer.size(), level), c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(level, c.level) << c.what;
            EXPECT_EQ(BarresAllumees(level), c.bars) << c.what;
        }
    }
    // The parse stays inside the size it is given.
    const std::string cut = "Lab,6,-55 dBm";
    int level = 0;
    // The first ten characters end just before dBm, so nothing may be found although the unit
    // follows in memory.
    EXPECT_FALSE(NiveauScan(cut.data(), 10, level));
}

} // namespace
