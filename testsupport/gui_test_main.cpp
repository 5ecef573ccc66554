// Entry point of the window tests: a private sandbox, one QApplication on the
// offscreen platform, then every GoogleTest case.
#include "modal_answer.h"
#include "test_sandbox.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <clocale>

int main(int argc, char** argv)
{
    // The environment's locale from the start, as QApplication applies it in a program.
    std::setlocale(LC_ALL, "");
    velmora_test::TestSandbox sandbox;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        // The case's folders go after the guard has closed what the case left open.
        sandbox.InstallCaseFolders();
        velmora_test::InstallModalGuard();
        result = RUN_ALL_TESTS();
    }
    return result;
}
