// Dates as the instrument counts them: unsigned 32-bit seconds since 1970-01-01 00:00:00,
// no time zone, no daylight saving. Every fourth year from 1972 on is a leap year, 2100
// included, so the two routines are exact inverses over the whole 32-bit range (from
// 2100-03-01 on they run one day behind the civil calendar, as the instrument does).
#pragma once
#include <cstdint>

namespace ostrana {

// Splits seconds into calendar date and time of day.
void FormatDate01011970(std::uint32_t seconds, int& year, int& month, int& day, int& hour, int& minute,
                        int& second);

// Counts the seconds of a calendar date and time of day (year in full, month 1-12).
void ConversionDate01011970(std::uint32_t& seconds, int year, int month, int day, int hour, int minute, int second);

} // namespace ostrana
