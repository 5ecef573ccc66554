/*
 * Checks how CValueCoding turns numbers into sign-magnitude, Gray and complement texts and reads
 * such texts again. Each form has a table of chosen pairs, followed by a sweep over many widths.
 * In the sweeps Patterns supplies the bit patterns, and Binary gives the expected digits for the
 * Gray and complement forms, while sign-magnitude is judged by reading its own text back. The
 * calls are static and the tests share no state, so they can run in any order.
 */
#include "value_coding.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using V = CValueCoding;

// Binary digits of the low n bits of p, most significant first (reference).
std::string Binary(uint64_t p, int n)
{
    std::string s;
    for (int i = n - 1; i >= 0; --i)
        s.push_back(((p >> i) & 1) ? '1' : '0');
    return s;
}

// Patterns of n bits to try: all of them up to 20 bits, else edges plus random ones.
std::vector<uint64_t> Patterns(int n)
{
    std::vector<uint64_t> out;
    // Shifting a 64-bit value by 64 is undefined, so the full width gets its mask directly.
    const uint64_t mask = n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    if (n <= 20) {
        for (uint64_t p = 0; p <= mask; ++p)
            out.push_back(p);
        return out;
    }
    // Besides the smallest and largest values these include the largest pattern with a clear top
    // bit and the top bit alone, where sign handling changes. The mask keeps them within n bits.
    for (uint64_t p : {uint64_t{0}, uint64_t{1}, mask, mask >> 1, (mask >> 1) + 1, uint64_t{2}, mask - 1})
        out.push_back(p & mask);
    // The seed depends on the width alone, so a failing pattern comes up again on the next run.
    std::mt19937_64 rng(static_cast<uint64_t>(n) * 7919);
    for (int i = 0; i < 20000; ++i)
        out.push_back(rng() & mask);
    return out;
}

TEST(ValueCoding, SignMagnitudeTexts)
{
    // 13 in four bits is 1101, the sign bit and magnitude 5, so "-5". 8 is the sign bit with
    // magnitude 0 and prints as plain "0".
    const struct {
        int32_t v;
        int n;
        const char* text;
    } cases[] = {{5, 4, "+5"}, {13, 4, "-5"}, {8, 4, "0"}, {0, 4, "0"}, {-3, 8, "-3"}, {3, 1, "3"},
                 {0x7FFFFFFF, 32, "+2147483647"}, {1, 2, "+1"}, {3, 2, "-1"}};
    for (const auto& c : cases)
        EXPECT_EQ(V::ValueToSignMagnitudeText(c.v, c.n), c.text) << c.v << "/" << c.n;

    // "-5" becomes 8 + 5 = 13. "-0" keeps its sign bit and reads as 8. Leading blanks are skipped
    // and reading stops at the first character that is no digit.
    const struct {
        const char* text;
        int n;
        int64_t value;
    } reads[] = {{"-5", 4, 13}, {"-13", 4, 13}, {"+13", 4, 13}, {"13", 4, 13}, {"", 4, 0},
                 {"-0", 4, 8},  {"-7", 0, 1},   {"  42x", 8, 42}, {"abc", 8, 0}, {"-1", 64, INT64_MIN + 1}};
    for (const auto& r : reads)
        EXPECT_EQ(V::SignMagnitudeTextToValue(r.text, r.n), r.value) << r.text << "/" << r.n;
}

TEST(ValueCoding, SignMagnitudeReadsBackEveryPattern)
{
    for (int n = 2; n <= 31; ++n) {
        for (uint64_t p : Patterns(n)) {
            // The sign bit alone prints as "0", which loses the sign, so this one pattern reads
            // back as 0.
            const bool signedZero = p == (uint64_t{1} << (n - 1));
            const int64_t back = V::SignMagnitudeTextToValue(V::ValueToSignMagnitudeText(static_cast<int32_t>(p), n), n);
            ASSERT_EQ(back, signedZero ? 0 : static_cast<int64_t>(p)) << "n=" << n << " p=" << p;
        }
    }
    // a 32-bit pattern with bit 31 set is negative and prints as plain decimal
    EXPECT_EQ(V::ValueToSignMagnitudeText(static_cast<int32_t>(0x80000005u), 32), "-2147483643");
}

TEST(ValueCoding, GrayTexts)
{
    // 5 is 0101, and 0101 xor 0010 is 0111.
    EXPECT_EQ(V::ValueToGrayText(5, 4), "0111");
    EXPECT_EQ(V::ValueToGrayText(0, 3), "000");
    EXPECT_EQ(V::ValueToGrayText(7, 3), "100");
    EXPECT_EQ(V::ValueToGrayText(5, 0), "");

    // Each binary digit is the xor of the Gray digits up to it. A short text is padded in front,
    // "111" counting as 0111, but a single digit stays single. Of a text that is too long the
    // first digits count: "10110" with three is 101 and gives 110. The x counts as 0.
    const struct {
        const char* text;
        int n;
        const char* binary;
    } cases[] = {{"0111", 4, "0101"}, {"111", 4, "0101"}, {"1", 4, "1"}, {"10110", 3, "110"}, {"1x1", 3, "110"}};
    for (const auto& c : cases)
        EXPECT_EQ(V::GrayTextToBinaryText(c.text, c.n), c.binary) << c.text;
}

TEST(ValueCoding, GrayCodeIsReflectedBinaryForEveryPattern)
{
    for (int n = 1; n <= 32; ++n) {
        for (uint64_t p : Patterns(n)) {
            // The way through uint32_t carries patterns with bit 31 set into the signed parameter.
            const std::string gray = V::ValueToGrayText(static_cast<int32_t>(static_cast<uint32_t>(p)), n);
            ASSERT_EQ(gray, Binary(p ^ (p >> 1), n)) << "n=" << n << " p=" << p;
            if (n >= 2) {
                ASSERT_EQ(V::GrayTextToBinaryText(gray, n), Binary(p, n)) << "n=" << n << " p=" << p;
            }
        }
    }
}

TEST(ValueCoding, ComplementTexts)
{
    // Negative values appear modulo 2^n: -3 in four digits is 16 - 3 = 13, so 1101.
    const struct {
        int32_t v;
        int n;
        const char* text;
    } cases[] = {{5, 4, "0101"}, {-3, 4, "1101"}, {-2, 4, "1110"}, {-8, 4, "1000"}, {3, 0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(V::ValueToComplementText(c.v, c.n), c.text) << c.v << "/" << c.n;
    // Beyond 32 digits the sign is carried on, so -1 stays a row of ones.
    EXPECT_EQ(V::ValueToComplementText(-1, 40), std::string(40, '1'));

    // The result is the unsigned pattern: "1110" reads as 14 and not as -2.
    const struct {
        const char* text;
        int n;
        int64_t value;
    } reads[] = {{"1110", 4, 14}, {"0101", 4, 5}, {"1000", 4, 8}, {"110", 4, 6}, {"7", 4, 7}, {"", 4, 0},
                 {"10110", 3, 4 + 2}, {"01101", 3, 3}};
    for (const auto& r : reads)
        EXPECT_EQ(V::ComplementTextToValue(r.text, r.n), r.value) << r.text << "/" << r.n;

    const std::string all64(64, '1');
    EXPECT_EQ(V::ComplementTextToValue(all64, 64), -1);
}

TEST(ValueCoding, ComplementReadsBackEveryPattern)
{
    for (int n = 2; n <= 32; ++n) {
        for (uint64_t p : Patterns(n)) {
            const std::string text = V::ValueToComplementText(static_cast<int32_t>(static_cast<uint32_t>(p)), n);
            ASSERT_EQ(text, Binary(p, n));
            ASSERT_EQ(V::ComplementTextToValue(text, n), static_cast<int64_t>(p)) << "n=" << n << " p=" << p;
        }
    }
    // reading is exact up to 64 digits
    for (int n = 33; n <= 64; ++n)
        for (uint64_t p : Patterns(n))
            ASSERT_EQ(static_cast<uint64_t>(V::ComplementTextToValue(Binary(p, n), n)), p) << "n=" << n;
}

} // namespace
