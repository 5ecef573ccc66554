// canmod's slots, its settings block, and the library through the host.
#include <gtest/gtest.h>
TEST(CanSlotsPlaceholder, Builds) {}
