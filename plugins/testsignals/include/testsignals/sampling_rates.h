// The sampling frequencies the program offers in its Sampling Setup list,
// for the setup sheets' tests at every rate a user can pick.
#pragma once

namespace testsignals {

inline constexpr double kSamplingRates[] = {100,      500,      1000,     5000,      25000,     50000,
                                            100000,   200000,   400000,   800000,    1000000,   10000000,
                                            25000000, 50000000, 80000000, 100000000, 150000000, 200000000};

} // namespace testsignals
