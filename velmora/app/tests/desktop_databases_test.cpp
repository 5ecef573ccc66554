// After the file type is written, the desktop's MIME and application caches
// are rebuilt by the tools that are present, each on its own folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <map>

#include "desktop_databases.h"

using namespace velmora;

// Checks RefreshDesktopDatabases twice: with a fake CToolRunner whose find and start callbacks
// only record what would be started, and with the default runner, where a shell script in a
// temporary folder plays the tool. In both tests the return value must equal the number of tools
// started.
TEST(DesktopDatabases, ToolsThatArePresentRunOnTheirFolders)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> present;  // tool -> its path
        std::vector<std::string> started;             // "program folder"
    };
    const Case cases[] = {
        {"both tools",
         {{"update-mime-database", "/usr/bin/update-mime-database"},
          {"update-desktop-database", "/usr/bin/update-desktop-database"}},
         {"/usr/bin/update-mime-database /home/u/.local/share/mime",
          "/usr/bin/update-desktop-database /home/u/.local/share/applications"}},
        {"only the MIME tool",
         {{"update-mime-database", "/usr/bin/update-mime-database"}},
         {"/usr/bin/update-mime-database /home/u/.local/share/mime"}},
        {"neither", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> started;
        CToolRunner runner;
        // An empty string reports a missing tool, so with only the MIME tool present one line is
        // recorded and the result is 1.
        runner.find = [&](const std::string& name) {
            auto it = c.present.find(name);
            return it == c.present.end() ? std::string() : it->second;
        };
        runner.start = [&](const std::string& program, const std::vector<std::string>& args) {
            EXPECT_EQ(args.size(), 1u);
            started.push_back(program + " " + args.at(0));
            return true;
        };
        EXPECT_EQ(RefreshDesktopDatabases("/home/u/.local/share", runner), static_cast<int>(c.started.size()));
        EXPECT_EQ(started, c.started);
    }
    EXPECT_EQ(RefreshDesktopDatabases("", CToolRunner()), 0);
}

TEST(DesktopDatabases, TheSystemRunnerFindsTheToolOnThePath)
{
    QTemporaryDir dir;
    const QString tool = dir.filePath("update-mime-database");
    const QString seen = dir.filePath("seen.txt");
    {
        // The inner scope closes the file before the tool runs; Linux refuses to execute a file
        // that is still open for writing.
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\nprintf '%s' \"$1\" > '" + seen + "'\n").toUtf8());
    }
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", dir.path().toUtf8().constData(), 1);  // no update-desktop-database here
    const int started = RefreshDesktopDatabases("/data with blank");
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(started, 1);
    // The script may still be running when the call returns, so its output is polled for up to
    // five seconds. The shell creates the file before printf fills it, hence the extra 50 ms.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(seen) && t.elapsed() < 5000)
        QThread::msleep(20);
    QThread::msleep(50);
    QFile in(seen);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The blank proves that the folder travels as one argument; split at the blank, $1 would be
    // "/data".
    EXPECT_EQ(in.readAll(), QByteArray("/data with blank/mime"));
}
