// The characters each mode of the two numeric fields takes, over a probe set
// that holds every character class the modes tell apart and the ones no
// filtering mode takes (letters, blanks, comma, control characters, non-ASCII).
#include "num_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<int> kProbe = {'0', '5', '9', '\b', '+', '-', '.', 'e', 'E', ' ',
    ',', '/', ':', '\t', '\r', 0x01, 0x16, 0x7f, 0xb5, 0};

struct Row {
    int mode;
    const char* numEdit;     // the probe characters CNumEdit takes ("*" = all)
    const char* numEditEx;   // the same for CNumEditEx
};

const Row kRows[] = {
    {0, "*", "*"},
    {1, "059\b.", "059\b+-"},
    {2, "059\b+-", "059\b+-"},
    {3, "059\b", "059\b+-."},
    {4, "059\b+-.", "059\b."},
    {5, "059\b.", "059\b+-."},
    {6, "*", "059\b+-."},
    {7, "*", "*"},
    {-1, "*", "*"},
    {100, "*", "*"},
};

std::string Taken(bool (*accepts)(int, int), int mode)
{
    std::string taken;
    bool all = true;
    for (int ch : kProbe) {
        if (accepts(mode, ch))
            taken += static_cast<char>(ch);
        else
            all = false;
    }
    return all ? "*" : taken;
}

TEST(NumEditModes, EachModeTakesExactlyItsCharacters)
{
    for (const Row& r : kRows) {
        SCOPED_TRACE("mode " + std::to_string(r.mode));
        EXPECT_EQ(Taken(&CNumEdit::Accepts, r.mode), r.numEdit);
        EXPECT_EQ(Taken(&CNumEditEx::Accepts, r.mode), r.numEditEx);
    }
}

TEST(NumEditModes, EveryDigitPassesEveryMode)
{
    for (int mode = -1; mode <= 7; ++mode)
        for (int ch = '0'; ch <= '9'; ++ch) {
            EXPECT_TRUE(CNumEdit::Accepts(mode, ch)) << mode << " " << char(ch);
            EXPECT_TRUE(CNumEditEx::Accepts(mode, ch)) << mode << " " << char(ch);
        }
}

} // namespace
