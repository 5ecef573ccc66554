// Fixed text fields and the display conversion by language.
#include "platform/ansi.h"

#include <gtest/gtest.h>

#include <cstring>

using plat::TextCodepage;

// The same field is reused without clearing, so leftovers of the longer text before would show if
// a copy did not fill all eight bytes.
TEST(AnsiField, CopyIsZeroPaddedAndCut)
{
    char field[8];
    std::memset(field, 'X', sizeof field);
    plat::CopyToField(field, "abc");
    EXPECT_EQ(std::string(field, 8), std::string("abc\0\0\0\0\0", 8));
    plat::CopyToField(field, "0123456789");
    EXPECT_EQ(std::string(field, 8), std::string("0123456\0", 8));
    // The view is five bytes long with a zero inside: the copy must end at that zero, so 'c' and
    // 'd' never reach the field.
    plat::CopyToField(field, std::string_view("ab\0cd", 5));
    EXPECT_EQ(std::string(field, 8), std::string("ab\0\0\0\0\0\0", 8));
    plat::CopyToField(field, "");
    EXPECT_EQ(std::string(field, 8), std::string(8, '\0'));
    // A one-byte field has room for the terminator alone.
    char one[1] = {'Q'};
    plat::CopyToField(one, "abc");
    EXPECT_EQ(one[0], '\0');
}

// A field that is full has no terminator, so the array's size, or the size passed in, must end the
// read.
TEST(AnsiField, ReadUpToTerminatorOrSize)
{
    const char terminated[6] = {'h', 'i', 0, 'x', 'y', 'z'};
    EXPECT_EQ(plat::FieldText(terminated), "hi");
    const char full[4] = {'A', 'B', 'C', 'D'};
    EXPECT_EQ(plat::FieldText(full), "ABCD");
    EXPECT_EQ(plat::FieldText(full, 2), "AB");
    EXPECT_EQ(plat::FieldText(nullptr, 4), "");
}

TEST(AnsiCodepage, ByLanguage)
{
    EXPECT_EQ(plat::CodepageForLanguage(0), TextCodepage::Windows1252);
    EXPECT_EQ(plat::CodepageForLanguage(1), TextCodepage::GBK);
    EXPECT_EQ(plat::CodepageForLanguage(2), TextCodepage::Big5);
    // A language number without a code page of its own falls back to Windows-1252.
    EXPECT_EQ(plat::CodepageForLanguage(7), TextCodepage::Windows1252);
}

TEST(AnsiConvert, KnownSequences)
{
    struct Case {
        TextCodepage cp;
        std::string ansi;
        std::string utf8;
    };
    // Each row is checked in both directions, so only pairs that convert back exactly belong here.
    // "A\x80" "B" is split in two because a hex escape takes in all hex digits that follow it, and
    // B is one.
    const Case cases[] = {
        {TextCodepage::Windows1252, "plain ASCII", "plain ASCII"},
        {TextCodepage::Windows1252, "caf\xE9", "café"},
        {TextCodepage::Windows1252, "\x80 5", "€ 5"},
        {TextCodepage::Windows1252, "\x93quoted\x94", "\u201Cquoted\u201D"},
        {TextCodepage::Windows1252, "\xFC\xDF", "üß"},
        {TextCodepage::GBK, "\xD6\xD0\xCE\xC4", "中文"},
        {TextCodepage::GBK, "\xBC\xF2\xCC\xE5", "简体"},
        {TextCodepage::GBK, "\xC2\xDF\xBC\xAD\xB7\xD6\xCE\xF6\xD2\xC7", "逻辑分析仪"},
        {TextCodepage::GBK, "A\x80" "B", "A€B"},
        {TextCodepage::Big5, "\xA4\xA4\xA4\xE5", "中文"},
        {TextCodepage::Big5, "\xC1\x63\xC5\xE9", "繁體"},
        {TextCodepage::Big5, "x\xA4\xA4y", "x中y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(plat::AnsiToUtf8(c.ansi, c.cp), c.utf8);
        EXPECT_EQ(plat::Utf8ToAnsi(c.utf8, c.cp), c.ansi);
    }
}

TEST(AnsiConvert, Empty)
{
    EXPECT_EQ(plat::AnsiToUtf8("", TextCodepage::GBK), "");
    EXPECT_EQ(plat::Utf8ToAnsi("", TextCodepage::Big5), "");
}

TEST(AnsiConvert, UndefinedBytesAndCharacters)
{
    // Windows-1252's unused bytes pass as the C1 controls, both ways, as Windows does.
    EXPECT_EQ(plat::AnsiToUtf8("a\x81z", TextCodepage::Windows1252), "a\u0081z");
    EXPECT_EQ(plat::Utf8ToAnsi("a\u0081z", TextCodepage::Windows1252), "a\x81z");
    // A GBK lead byte without its trail, a Big5 pair the table lacks.
    EXPECT_EQ(plat::AnsiToUtf8("A\xD6", TextCodepage::GBK), "A\uFFFD");
    // 0xFF starts no pair, so it alone is replaced and the 'A' after it survives.
    EXPECT_EQ(plat::AnsiToUtf8("\xFF" "A", TextCodepage::GBK), "\uFFFD" "A");
    // Characters the code page lacks become '?'.
    EXPECT_EQ(plat::Utf8ToAnsi("x中y", TextCodepage::Windows1252), "x?y");
    // One '?' stands for a whole character, not for each of its UTF-8 bytes: three here, four for
    // the emoji below.
    EXPECT_EQ(plat::Utf8ToAnsi("简", TextCodepage::Big5), "?");
    EXPECT_EQ(plat::Utf8ToAnsi("a😀b", TextCodepage::GBK), "a?b");
    // Broken UTF-8 becomes '?' byte by byte.
    EXPECT_EQ(plat::Utf8ToAnsi("a\xFF" "b", TextCodepage::GBK), "a?b");
    // E4 B8 are the first two of the three bytes of 中; cut off there, each leftover byte gives its
    // own '?'.
    EXPECT_EQ(plat::Utf8ToAnsi("a\xE4\xB8", TextCodepage::GBK), "a??");
}

TEST(AnsiConvert, LongTextConverts)
{
    std::string ansi;
    std::string utf8;
    // Each round adds three GBK bytes, so the two-byte characters start at odd and even offsets
    // alike (0, 3, 6), and a conversion that worked in blocks and split a pair would show. The
    // totals are 15000 GBK bytes and 20000 UTF-8 bytes.
    for (int i = 0; i < 5000; ++i) {
        ansi += "\xD6\xD0" "a";
        utf8 += "中a";
    }
    EXPECT_EQ(plat::AnsiToUtf8(ansi, TextCodepage::GBK), utf8);
    EXPECT_EQ(plat::Utf8ToAnsi(utf8, TextCodepage::GBK), ansi);
}
