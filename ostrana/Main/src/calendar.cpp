/*
 * Converts between a 32-bit count of seconds since 1970-01-01 and calendar fields, in both
 * directions. Both directions treat each year divisible by four as a leap year, 2100 included, and
 * they must keep the same rule to stay inverses of each other.
 */
#include "ostrana/calendar.h"

namespace ostrana {
namespace {

constexpr std::uint32_t kSecondsPerDay = 86400;
constexpr std::uint32_t kSecondsPerYear = 365 * kSecondsPerDay;

} // namespace

void FormatDate01011970(std::uint32_t seconds, int& year, int& month, int& day, int& hour, int& minute,
                        int& second)
{
    std::uint32_t y = seconds / kSecondsPerYear;
    std::uint32_t r = seconds % kSecondsPerYear;
    // The leap days before year y push its start later; when the remainder does not
    // cover them the date lies in the year before.
    if (r < ((y + 1) / 4) * kSecondsPerDay) {
        // 1095 days give y = 3 and r = 0, less than the one leap day before 1973, so the date is
        // day 366 of 1972, December 31.
        --y;
        r += kSecondsPerYear;
    }
    r -= ((y + 1) / 4) * kSecondsPerDay;

    int monthEnd[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    if ((y + 2) % 4 == 0) {
        for (int m = 2; m <= 12; ++m)
            ++monthEnd[m];
    }
    year = 1970 + static_cast<int>(y);
    int dayOfYear = static_cast<int>(r / kSecondsPerDay) + 1;
    int m = 1;
    while (m < 12 && monthEnd[m] < dayOfYear)
        ++m;
    month = m;
    day = dayOfYear - monthEnd[m - 1];
    std::uint32_t t = r % kSecondsPerDay;
    hour = static_cast<int>(t / 3600);
    minute = static_cast<int>(t / 60 % 60);
    second = static_cast<int>(t % 60);
}

void ConversionDate01011970(std::uint32_t& seconds, int year, int month, int day, int hour, int minute, int second)
{
    static const int monthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    long long days = 0;
    for (int m = 1; m < month && m <= 12; ++m)
        days += (m == 2 && year % 4 == 0) ? 29 : monthLength[m - 1];
    // 719050 is 365 × 1970, and (year - 1969) / 4 counts the leap days before the year: 0 for
    // 1972, 1 for 1973.
    days += day - 1 + (year - 1969) / 4 + 365LL * year - 719050;
    long long total = (days * 24 + hour) * 3600LL + minute * 60LL + second;
    seconds = static_cast<std::uint32_t>(total);
}

} // namespace ostrana
