// Entry point of the logic tests: a private sandbox, then every GoogleTest case.
#include "test_sandbox.h"

#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    velmora_test::TestSandbox sandbox;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
