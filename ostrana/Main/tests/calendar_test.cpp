/*
 * Checks the two conversions between seconds and calendar fields against fixed pairs, against the
 * C library's UTC calendar and against each other. Split and Count wrap them to return a value, so
 * that Date's comparison and printing serve the assertions. The C library is the reference only up
 * to 2100-02-28; after that day the two calendars differ, and fixed pairs and round trips take
 * over.
 */
#include "ostrana/calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <ostream>
#include <random>

namespace {

using ostrana::ConversionDate01011970;
using ostrana::FormatDate01011970;

struct Date {
    int year, month, day, hour, minute, second;
    bool operator==(const Date&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Date& d)
{
    return os << d.year << '-' << d.month << '-' << d.day << ' ' << d.hour << ':' << d.minute << ':' << d.second;
}

Date Split(std::uint32_t s)
{
    Date d{};
    FormatDate01011970(s, d.year, d.month, d.day, d.hour, d.minute, d.second);
    return d;
}

std::uint32_t Count(const Date& d)
{
    // The nonzero start makes a conversion that does not write its output fail the 1970-01-01
    // case, whose count is 0.
    std::uint32_t s = 0xDEADBEEF;
    ConversionDate01011970(s, d.year, d.month, d.day, d.hour, d.minute, d.second);
    return s;
}

TEST(OstranaCalendar, KnownDates)
{
    const struct {
        std::uint32_t seconds;
        Date date;
    } cases[] = {
        {0, {1970, 1, 1, 0, 0, 0}},
        {68169600, {1972, 2, 29, 0, 0, 0}},
        {951782400, {2000, 2, 29, 0, 0, 0}},
        {951868800, {2000, 3, 1, 0, 0, 0}},
        {1393494566, {2014, 2, 27, 9, 49, 26}},
        {4102444800u, {2100, 1, 1, 0, 0, 0}},
        {4107542399u, {2100, 2, 28, 23, 59, 59}},
        {4107542400u, {2100, 2, 29, 0, 0, 0}}, // 2100 counts as a leap year
        {4107628800u, {2100, 3, 1, 0, 0, 0}},
        // The end of the range, one day behind the civil 2106-02-07 because of 2100-02-29.
        {std::numeric_limits<std::uint32_t>::max(), {2106, 2, 6, 6, 28, 15}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Split(c.seconds), c.date) << c.seconds;
        EXPECT_EQ(Count(c.date), c.seconds) << c.date;
    }
}

// Up to 2100-02-28 the instrument's calendar is the civil one.
TEST(OstranaCalendar, MatchesTheCivilCalendarUpTo2100)
{
    // This is day 47540, 2100-02-28, and the loop includes it.
    const std::uint32_t lastDay = 4107542399u / 86400;
    for (std::uint32_t dayIndex = 0; dayIndex <= lastDay; ++dayIndex) {
        // A different time of day on each day, the first and last second on some.
        std::uint32_t timeOfDay = dayIndex % 3 == 0 ? 0 : dayIndex % 3 == 1 ? 86399 : (dayIndex * 7919u) % 86400;
        std::uint32_t s = dayIndex * 86400u + timeOfDay;
        std::time_t t = static_cast<std::time_t>(s);
        std::tm tm{};
        ASSERT_NE(gmtime_r(&t, &tm), nullptr);
        Date civil{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
        ASSERT_EQ(Split(s), civil) << s;
        std::tm back{};
        back.tm_year = civil.year - 1900;
        back.tm_mon = civil.month - 1;
        back.tm_mday = civil.day;
        back.tm_hour = civil.hour;
        back.tm_min = civil.minute;
        back.tm_sec = civil.second;
        // timegm reads the fields as UTC, so the time zone of the machine running the test has no
        // effect.
        ASSERT_EQ(static_cast<std::time_t>(Count(civil)), timegm(&back)) << civil;
    }
}

TEST(OstranaCalendar, ExactInversesOverTheWholeRange)
{
    std::mt19937 random(20140227);
    std::uniform_int_distribution<std::uint32_t> any(0, std::numeric_limits<std::uint32_t>::max());
    for (int i = 0; i < 1000000; ++i) {
        std::uint32_t s = any(random);
        Date d = Split(s);
        ASSERT_GE(d.month, 1) << s;
        ASSERT_LE(d.month, 12) << s;
        ASSERT_GE(d.day, 1) << s;
        // The leap rule is year % 4 alone, so February 29 is allowed in 2100.
        ASSERT_LE(d.day, d.month == 2 ? (d.year % 4 == 0 ? 29 : 28) : 31) << s;
        ASSERT_EQ(Count(d), s) << d;
    }
    // Every day boundary of the last years, where the extra leap day lies.
    for (std::uint32_t s = 4102444800u; s <= 4294880000u; s += 86400) {
        // The loop's bound keeps s from wrapping: a step from 4294880000 at most reaches
        // 4294966400, still below 2^32. Together with s - 1, both sides of each midnight are
        // tried.
        ASSERT_EQ(Count(Split(s)), s);
        ASSERT_EQ(Count(Split(s - 1)), s - 1);
    }
}

} // namespace
