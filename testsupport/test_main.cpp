// Entry point of the logic tests: a private sandbox, then every GoogleTest case.
#include "test_sandbox.h"

#include <gtest/gtest.h>
#include <clocale>
#include <cstdlib>

int main(int argc, char** argv)
{
    // The environment's locale, as a program's QApplication applies it (LC_ALL=de_DE.UTF-8
    // gives the decimal comma a desktop may have).
    std::setlocale(LC_ALL, "");
    velmora_test::TestSandbox sandbox;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    sandbox.InstallCaseFolders();
    return RUN_ALL_TESTS();
}
