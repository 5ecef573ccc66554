// Entry point of the logic tests: a private sandbox, then every GoogleTest case.
#include "test_sandbox.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    velmora_test::TestSandbox sandbox;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
