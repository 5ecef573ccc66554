// Entry point of the window tests: a private sandbox, one QApplication on the
// offscreen platform, then every GoogleTest case.
#include "modal_answer.h"
#include "test_sandbox.h"

#include <QApplication>
#include <QSettings>
#include <gtest/gtest.h>
#include <clocale>
#include <filesystem>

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
        // Qt's own settings (what its file dialogs keep: the sidebar's width, the history, the
        // view) go to the case's profile too: QSettings fixes its user folder at its first use,
        // so every later case would read what an earlier case's dialogs left.
        sandbox.OnEnterCase([](const std::filesystem::path& profile) {
            for (QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
                QSettings::setPath(f, QSettings::UserScope, QString::fromStdString(profile.string()));
        });
        ::testing::InitGoogleTest(&argc, argv);
        // The case's folders go after the guard has closed what the case left open.
        sandbox.InstallCaseFolders();
        velmora_test::InstallModalGuard();
        result = RUN_ALL_TESTS();
    }
    return result;
}
