/*
 * Checks the formatting and scanning calls that build instrument commands and take answers apart,
 * and the text search beside them. Fmt and FmtString turn values into text, Scan goes the other
 * way into typed targets, and all are steered by conversions with modifiers in square brackets.
 * Fmt and Scan return the number of values handled, or -1 when format and arguments do not fit.
 * The byte count is kept apart, per thread, and NumFmtdBytes reads it, so it must be asked for
 * before the next call replaces it.
 */
#include "platform/cvi_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

using cvi::Fmt;
using cvi::FmtString;
using cvi::NumFmtdBytes;
using cvi::Scan;

// The text is already formatted when the row is built; what only names the row in a failure
// message.
struct FmtCase {
    const char* what;
    std::string text;
    const char* expected;
};

TEST(CviFmt, FormsOfTheCommandsAndTexts)
{
    // A b modifier sets the integer size, and what does not fit is dropped: 70000 in b2 leaves
    // 70000 - 65536 = 4464. On an integer p0 fills with zeros, while on a real p4 gives four
    // decimals. A width is a minimum for numbers, sign included (-5 in w4p0 is -005), but for
    // texts it also cuts: i1w4 on "0.2500" skips one character and keeps ".250". With w* the width
    // is taken from the arguments, ahead of the value. A leading %s< marks the target and adds no
    // text.
    const FmtCase cases[] = {
        {"real, six decimals", FmtString(":DISP:TRAC:Y:PDIV%d[b4] %f\r", 1, 2.0), ":DISP:TRAC:Y:PDIV1 2.000000\r"},
        {"negative real", FmtString(":TRIG:LEV %f\r", -0.0125), ":TRIG:LEV -0.012500\r"},
        {"float argument", FmtString("%f", 2.5f), "2.500000"},
        {"middle number", FmtString("TRAC:LIM 0,%i,1\r", 49999), "TRAC:LIM 0,49999,1\r"},
        {"address bytes", FmtString("%i[ub1].%i[ub1].%i[ub1].%i[ub1]", 192, 168, 0, 10), "192.168.0.10"},
        {"ub1 keeps the low byte", FmtString("%i[ub1]", 0x1FF), "255"},
        {"signed b1", FmtString("%i[b1]", 0xFF), "-1"},
        {"b2 wraps", FmtString("%d[b2]", 70000), "4464"},
        {"hex code", FmtString("%s n° 0x%x[b4p0]", "Error", 0x1F), "Error n° 0x1f"},
        {"hex of a negative code", FmtString("0x%x[b4p0]", -2), "0xfffffffe"},
        {"hex width and zeros", FmtString("%x[w4p0]", 0x2A), "002a"},
        {"two digits zero filled", FmtString("%i[w2p0] %s %i", 7, "MAR", 2014), "07 MAR 2014"},
        {"blank filled width", FmtString("%d[w3] :  ", 5), "  5 :  "},
        {"negative zero filled", FmtString("%i[w4p0]", -5), "-005"},
        {"wider number is never cut", FmtString("%i[w2p0]", 2009), "2009"},
        {"width from argument", FmtString("%i[w*]", 5, 42), "   42"},
        {"four decimals", FmtString("%f[p4]", 0.25), "0.2500"},
        {"scientific in 15", FmtString("%f[e2w15]\t%f\n", 2e-5, 1.5), "   2.000000e-05\t1.500000\n"},
        {"scientific zero", FmtString("%f[e2w15]", 0.0), "   0.000000e+00"},
        {"scientific large", FmtString("%f[e2]", 123456.0), "1.234560e+05"},
        {"date row with fraction",
         FmtString("%i[w2p0]/%i[w2p0]/%i %i[w2p0]:%i[w2p0]:%i[w2p0]%s[i1w4]", 5, 3, 2009, 14, 7, 9, "0.2500"),
         "05/03/2009 14:07:09.250"},
        {"text from its third character", FmtString("devcon disable USB\\VID_%s[i2]*PID_%s[i2]*", "0x2177", "0x1003"),
         "devcon disable USB\\VID_2177*PID_1003*"},
        {"text width pads", FmtString("[%s[w4]]", "ab"), "[ab  ]"},
        {"index past the end", FmtString("[%s[i9]]", "abc"), "[]"},
        {"target marker", FmtString("%s<%s%i[w3p0].xls", "Ostrana", 7), "Ostrana007.xls"},
    };
    for (const FmtCase& c : cases)
        EXPECT_EQ(c.text, c.expected) << c.what;
}

TEST(CviFmt, CountsBytesAndValues)
{
    char buf[512];
    // The result counts values, not bytes.
    EXPECT_EQ(Fmt(buf, ":SYST:DATE %i,%i,%i\r", 2014, 2, 27), 3);
    EXPECT_STREQ(buf, ":SYST:DATE 2014,2,27\r");
    EXPECT_EQ(NumFmtdBytes(), static_cast<int>(std::strlen(buf)));
    EXPECT_EQ(Fmt(buf, "*OPC?\r"), 0);
    // Five characters and the carriage return; the terminator is not counted.
    EXPECT_EQ(NumFmtdBytes(), 6);
    std::string big(10000, 'a');
    EXPECT_EQ(FmtString("%s!", big).size(), 10001u) << "a text of any length";
    EXPECT_EQ(NumFmtdBytes(), 10001);
}

TEST(CviFmt, ErrorsNeverLeaveACutOrWildText)
{
    // No size is passed: the limit comes from the array type, terminator included.
    char small[8];
    std::strcpy(small, "old");
    // Too long for the target: nothing is written, no byte counted.
    EXPECT_EQ(Fmt(small, "%s", "longer than eight"), -1);
    // The earlier "old" is gone too, so a caller that ignores the -1 does not send stale text.
    EXPECT_STREQ(small, "");
    EXPECT_EQ(NumFmtdBytes(), 0);

    char buf[64];
    // Argument types are checked at run time and never converted between integer and real, not
    // even where the value would fit, as with 3 for %f.
    EXPECT_EQ(Fmt(buf, "%i", 1.5), -1) << "a real given to an integer";
    EXPECT_EQ(Fmt(buf, "%f", 3), -1) << "an integer given to a real";
    EXPECT_EQ(Fmt(buf, "%s", 3), -1) << "an integer given to a text";
    EXPECT_EQ(Fmt(buf, "%i %i", 3), -1) << "too few arguments";
    EXPECT_EQ(Fmt(buf, "%i", 3, 4), -1) << "too many arguments";
    EXPECT_EQ(Fmt(buf, "%i[q]", 3), -1) << "unknown modifier";
    EXPECT_EQ(Fmt(buf, "%i[w2", 3), -1) << "open bracket";
    EXPECT_EQ(Fmt(buf, "%q", 3), -1) << "unknown conversion";
    // Only a precision of decimals is refused here; p0 on an integer is the zero fill and stays
    // valid.
    EXPECT_EQ(Fmt(buf, "%i[p3]", 3), -1) << "decimals on an integer";
}

TEST(CviFmt, RealsIgnoreTheLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the query returned.
    std::string saved = old ? old : "C";
    // A locale with a decimal comma, when the system has one; the point stays either way.
    if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // If neither locale is installed, the checks run under the current one and must still hold.
    EXPECT_EQ(FmtString("%f", 2.0), "2.000000");
    double v = 0;
    EXPECT_EQ(Scan("2.5", "%f", &v), 1);
    EXPECT_DOUBLE_EQ(v, 2.5);
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(CviScan, IdentityAnswerIsCutToItsFields)
{
    char model[10] = {};
    double version = 0;
    char hardware[10] = {};
    char serial[20] = {};
    const char* answer = "OX7104-LONGMODEL, v2.07/2014-02-27/HW3, 12345678901234567890123\n\r";
    // t44 ends a field at character 44, the comma, and t47 at the slash; the terminator itself is
    // left for the literal that follows in the format. The d in dt47 discards the date, which
    // takes no target and is not counted, hence 4.
    EXPECT_EQ(Scan(answer, "%s[t44], v%f/%s[dt47]/%s[t44], %s", model, &version, hardware, serial), 4);
    // Ten bytes hold nine characters and the terminator. The rest of the field is still consumed,
    // otherwise the comma after it would not match.
    EXPECT_STREQ(model, "OX7104-LO");
    EXPECT_DOUBLE_EQ(version, 2.07);
    EXPECT_STREQ(hardware, "HW3");
    EXPECT_STREQ(serial, "1234567890123456789");
    EXPECT_EQ(NumFmtdBytes(), static_cast<int>(std::strlen(answer)) - 2) << "the final text stops at the line end";

    // A short answer fills what it can, the rest stays.
    std::strcpy(serial, "kept");
    // The discarded field takes "x" up to the end, the slash after it finds nothing, and the scan
    // stops with two values stored.
    EXPECT_EQ(Scan("OX5022, v1.9/x", "%s[t44], v%f/%s[dt47]/%s[t44], %s", model, &version, hardware, serial), 2);
    EXPECT_STREQ(model, "OX5022");
    EXPECT_DOUBLE_EQ(version, 1.9);
    EXPECT_STREQ(serial, "kept");
}

TEST(CviScan, SourceMarkersAndWidths)
{
    int n = 0;
    // A block length of d digits: only those digits count, whatever follows.
    EXPECT_EQ(Scan("16401234", "%s[w*]>%i", 4, &n), 1);
    EXPECT_EQ(n, 1640);
    EXPECT_EQ(NumFmtdBytes(), 4);
    EXPECT_EQ(Scan("7", "%s[w*]>%i", 1, &n), 1);
    EXPECT_EQ(n, 7);
    int d = 0;
    // One digit gives the length of the number after it. Here 4 is the width that the w* form
    // above needs to read 1640.
    EXPECT_EQ(Scan("#41640", "#%i[w1]", &d), 1);
    EXPECT_EQ(d, 4);
    // An answer that does not match gives 0; -1 is kept for errors in the format or its targets.
    EXPECT_EQ(Scan("#x", "#%i[w1]", &d), 0) << "a header without a digit count";

    double pdiv = 0;
    EXPECT_EQ(Scan("1.0\n\r", "%s>%f", &pdiv), 1);
    EXPECT_DOUBLE_EQ(pdiv, 1.0);
    int y = 0, m = 0, day = 0;
    EXPECT_EQ(Scan("2014,2,27\n\r", "%s>%i,%i,%i", &y, &m, &day), 3);
    // Folds the three fields into one number, so a single comparison covers them all.
    EXPECT_EQ(y * 10000 + m * 100 + day, 20140227);
    int count = -1;
    EXPECT_EQ(Scan("12,0\n\r", "%s>%i,0", &count), 1);
    EXPECT_EQ(count, 12);
    // The trailing literal is no value: it does not raise the count above, and here the scan
    // already ends at the number.
    EXPECT_EQ(Scan("junk", "%s>%i,0", &count), 0);
}

TEST(CviScan, TermsDiscardsAndSizes)
{
    char name[300];
    EXPECT_EQ(Scan("Bench2.ini", "%s[t46]", name), 1);
    EXPECT_STREQ(name, "Bench2");

    double version = 0;
    EXPECT_EQ(Scan("2.07 beta, 123", "%f%s[dt44]", &version), 1);
    EXPECT_DOUBLE_EQ(version, 2.07);
    // Four bytes of "2.07" and five of " beta"; the comma that ends the discarded field is not
    // counted.
    EXPECT_EQ(NumFmtdBytes(), 9);

    char a[8], b[8], c[8], e[8], f[8], g[8];
    // Seven fields but six targets: "skip" is discarded, so f receives "ip".
    EXPECT_EQ(Scan("id,,ver,mac,skip,ip,name", "%s[t44],%s[t44],%s[t44],%s[t44],%s[dt44],%s[t44],%s[t44]", a, b, c,
                   e, f, g),
              6);
    EXPECT_STREQ(b, "") << "an empty field between two commas";
    EXPECT_STREQ(f, "ip");
    EXPECT_STREQ(g, "name") << "the last field runs to the end";

    unsigned char ip[4] = {};
    // With ub1 each target is written as a single byte, so neighbours in the array stay intact.
    EXPECT_EQ(Scan("10.0.0.254", "%i[ub1].%i[ub1].%i[ub1].%i[ub1]", &ip[0], &ip[1], &ip[2], &ip[3]), 4);
    EXPECT_EQ(ip[3], 254);
    signed char sb = 0;
    EXPECT_EQ(Scan("-3", "%i[b1]", &sb), 1);
    EXPECT_EQ(sb, -3);
    int parts[4];
    // The text ends after three numbers, so parts[3] is never written and must not be read.
    EXPECT_EQ(Scan("10.0.0", "%i.%i.%i.%i", &parts[0], &parts[1], &parts[2], &parts[3]), 3);
    unsigned code = 0;
    EXPECT_EQ(Scan("1f", "%x", &code), 1);
    EXPECT_EQ(code, 0x1Fu);
    float ff = 0;
    // Leading blanks are skipped, and b4 makes the target a float rather than a double.
    EXPECT_EQ(Scan(" -1.5e3", "%f[b4]", &ff), 1);
    EXPECT_FLOAT_EQ(ff, -1500.f);
}

// The heap blocks are exactly as long as the allowed read, so a memory checker can catch one byte
// too many.
TEST(CviScan, BoundedFormsNeverReadPastTheBuffer)
{
    // Read buffers are not terminated; the width of the format is all that may be read.
    std::unique_ptr<char[]> digits(new char[4]{'1', '6', '4', '0'});
    int n = 0;
    EXPECT_EQ(Scan(digits.get(), "%s[w*]>%i", 4, &n), 1);
    EXPECT_EQ(n, 1640);
    std::unique_ptr<char[]> header(new char[2]{'#', '4'});
    int d = 0;
    // Only one byte is left after the '#', so w1 on the conversion itself has to stop the read,
    // with no source marker.
    EXPECT_EQ(Scan(header.get() + 1, "%i[w1]", &d), 1);
    EXPECT_EQ(d, 4);
    std::unique_ptr<char[]> text(new char[3]{'a', 'b', ','});
    char field[8];
    EXPECT_EQ(Scan(text.get(), "%s[w*]>%s[t44]", 3, field), 1);
    EXPECT_STREQ(field, "ab");
}

TEST(CviScan, HostileAnswersLeaveTerminatedFields)
{
    // A fixed seed gives the same sequence of answers on each run of the same build.
    std::mt19937 random(91);
    // Zero is left out because it would end the answer early when passed as a C string.
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 200);
    // These are characters the format looks for, so the even rounds get deeper into it than the
    // raw bytes of the odd ones. The terminator of the literal is excluded when picking.
    const char alphabet[] = ", v/0123456789.-e\n\r#";
    for (int round = 0; round < 20000; ++round) {
        std::string answer;
        int len = length(random);
        for (int i = 0; i < len; ++i)
            answer += round % 2 ? static_cast<char>(byte(random)) : alphabet[byte(random) % (sizeof alphabet - 1)];
        char model[10], hardware[10], serial[20];
        // Filled with a non-zero byte, so a terminator found later must have been written by Scan.
        std::memset(model, 'x', sizeof model);
        std::memset(hardware, 'x', sizeof hardware);
        std::memset(serial, 'x', sizeof serial);
        double version = 0;
        int r = Scan(answer.c_str(), "%s[t44], v%f/%s[dt47]/%s[t44], %s", model, &version, hardware, serial);
        // The format is valid, so even a senseless answer may only lower the count, never give -1.
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 4);
        // A field is checked only if the count says it was stored. The version is the second
        // value, which is why hardware needs 3 and serial 4.
        if (r >= 1) {
            ASSERT_NE(std::memchr(model, 0, sizeof model), nullptr);
        }
        if (r >= 3) {
            ASSERT_NE(std::memchr(hardware, 0, sizeof hardware), nullptr);
        }
        if (r >= 4) {
            ASSERT_NE(std::memchr(serial, 0, sizeof serial), nullptr);
        }
        ASSERT_LE(NumFmtdBytes(), static_cast<int>(answer.size()));
    }
}

TEST(CviScan, FormatErrors)
{
    int i = 0;
    double dv = 0;
    short s = 0;
    char text[4];
    // Type and size of the target must both match the conversion. A plain %i stores 4 bytes and
    // would run over a short; b2 makes it fit.
    EXPECT_EQ(Scan("5", "%i", &dv), -1) << "a real target for an integer";
    EXPECT_EQ(Scan("5", "%i", &s), -1) << "a 2-byte target for a 4-byte field";
    EXPECT_EQ(Scan("5", "%i[b2]", &s), 1);
    EXPECT_EQ(Scan("5", "%f", &i), -1) << "an integer target for a real";
    EXPECT_EQ(Scan("5", "%s", &i), -1) << "an integer target for a text";
    EXPECT_EQ(Scan("5", "%i %i", &i), -1) << "too few targets";
    EXPECT_EQ(Scan("5", "%s[w*]>%i", &i), -1) << "no width for w*";
    EXPECT_EQ(Scan("abc", "%s", cvi::Text{text, 0}), -1) << "a text target without room";
    // Text carries the room along with the pointer. Four bytes leave space for "abc" and the
    // terminator, and a cut text still counts as stored.
    EXPECT_EQ(Scan("abcdef", "%s", cvi::Text{text, sizeof text}), 1);
    EXPECT_STREQ(text, "abc");
}

TEST(CviScan, ByteCountIsPerThread)
{
    char buf[64];
    Fmt(buf, "%s", "twelve bytes");
    int other = -1;
    // The new thread has formatted nothing, so it reads 0 while this one keeps its 12. The join
    // comes before other is read.
    std::thread t([&] { other = NumFmtdBytes(); });
    t.join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(NumFmtdBytes(), 12);
}

TEST(CviFindPattern, SearchesWithinTheRange)
{
    const char* answer = "MODE SCOPE REC\n\r";
    // A count of -1 searches to the end, and an expected -1 means not found. "SCOP" covers
    // positions 5 to 8, so a range of 9 characters from 0 just holds it and 8 does not.
    struct Case {
        int start, count;
        const char* pattern;
        int caseSensitive, fromRight, expected;
    } cases[] = {
        {0, -1, "SCOP", 1, 0, 5},
        {0, -1, "REC", 1, 0, 11},
        {0, -1, "ANALYS", 1, 0, -1},
        {0, -1, "scop", 1, 0, -1},
        {0, -1, "scop", 0, 0, 5},
        {0, 8, "SCOP", 1, 0, -1},  // the pattern runs past the range
        {0, 9, "SCOP", 1, 0, 5},
        {6, -1, "SCOP", 1, 0, -1}, // starts after it
        {0, -1, "E", 1, 1, 12},    // last one from the right
        {0, -1, "E", 1, 0, 3},
        {0, -1, "", 1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cvi::FindPattern(answer, c.start, c.count, c.pattern, c.caseSensitive, c.fromRight), c.expected)
            << c.pattern << " from " << c.start;
    // A buffer that is not terminated is searched only over the count given.
    const char block[4] = {'#', '2', ',', '0'};
    EXPECT_EQ(cvi::FindPattern(block, 0, 4, ",", 1, 0), 2);
}

} // namespace
