// Numbers a person types: "." or "," as the decimal mark, whatever the process locale.
#include "platform/c_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>

namespace {

TEST(TypedDecimal, TakesEitherMarkAndRefusesWhatIsNoNumber)
{
    // A locale with a decimal comma where the system has one: the results stay the same.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case {
        const char* text;
        std::optional<double> value;  // nothing: refused
    } cases[] = {
        {"12,5", 12.5},
        {"12.5", 12.5},
        {"-0,25", -0.25},
        {"+3", 3},
        {" 7,0 ", 7},
        {",5", 0.5},
        {"5,", 5},
        {"2,5E3", 2500},
        {"1e-3", 0.001},
        {"-1.5e+2", -150},
        {"1,234.5", std::nullopt},  // a group separator and a decimal point: which is which?
        {"1.234,5", std::nullopt},
        {"1,2,3", std::nullopt},
        {"12,5 mV", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {",", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"--1", std::nullopt},
        {"1-", std::nullopt},
        {"1e5,5", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const Case& c : cases) {
        double v = -42;
        const bool ok = plat::ParseTypedDecimal(c.text, v);
        EXPECT_EQ(ok, c.value.has_value()) << '"' << c.text << '"';
        if (c.value)
            EXPECT_DOUBLE_EQ(v, *c.value) << '"' << c.text << '"';
        else
            EXPECT_EQ(v, -42) << '"' << c.text << "\" changed the value it refused";
    }
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace
