// What the Signal Filter Setup dialog computes: the delay mode both ways, the
// clock-count checks of the delay and the bar width, and the insert flags.
#pragma once
#include <string>

namespace velmora::filter {

constexpr int kMaxClocks = 65535;

// The radios shown for the stored polarity flag P and edge E: polarity 1 according /
// 2 opposite, start 1 start edge / 2 end edge / 3 period+delay.
struct DelayMode {
    int polarity = 1;
    int start = 1;
};
DelayMode DelayModeFromStored(int p, int e);
// The stored (P, E) of the shown radios.
void StoredFromDelayMode(const DelayMode& mode, int& p, int& e);

// The outcome of a clock-count check.
struct ClockCheck {
    int clocks = 1;          // the value to keep
    bool corrected = false;  // the user's value was replaced
};
// A time (seconds) at rate f, by the windows' one rule for a time shown for a count of
// samples (SamplesOfShownTime): bounded to 1..65535, `shown` the count the edit was given;
// an inexact time is a correction to its whole clocks.
ClockCheck CheckTime(double seconds, double f, int shown);
// A clock count: above 65535 or negative becomes 65535, 0 becomes 1.
ClockCheck CheckClocks(long long n);

// Hexadecimal text (digits 0-9, A-F in either case) to a value; -1 for an empty or bad text.
long long HexTextToValue(const std::string& text);
// The port's insert flag from its text: the value, or the port default 0x12, 0x34, 0x56, 0x78.
int InsertFlagFromText(const std::string& text, int port);

}  // namespace velmora::filter
