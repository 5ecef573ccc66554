// The kit's one time formatter, as every setup page shows its idling-time
// range: one and 65535 sample periods at a sampling frequency.
#include <gtest/gtest.h>

#include "busui/setup_kit.h"

TEST(TimeFormat, RangesAndTimesInTheirUnits)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {1.0 / 50e6, "20ns"},      {65535.0 / 50e6, "1.311ms"}, {1.0 / 10e6, "100ns"},
        {65535.0 / 10e6, "6.554ms"}, {5e-09, "5ns"},            {65535.0 / 100e6, "655.35us"},
        {1.5, "1.5s"},             {0.0, "0ns"},                {2e-3, "2ms"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(busui::FormatTimeText(c.seconds).toStdString(), c.text) << c.seconds;
}
