/*
 * Starts the desktop's cache tools for a data folder and counts the launches. Lookup and launch go
 * through the two functions of a CToolRunner, so a caller can put its own in place of the
 * system's.
 */
#include "desktop_databases.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>

namespace velmora {

CToolRunner SystemToolRunner()
{
    CToolRunner runner;
    runner.find = [](const std::string& name) {
        return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
    };
    runner.start = [](const std::string& program, const std::vector<std::string>& args) {
        QStringList list;
        for (const std::string& a : args)
            list << QString::fromStdString(a);
        return QProcess::startDetached(QString::fromStdString(program), list);
    };
    return runner;
}

int RefreshDesktopDatabases(const std::string& dataFolder, const CToolRunner& runner)
{
    // An empty std::function throws when called, so a runner lacking either half does nothing.
    if (dataFolder.empty() || !runner.find || !runner.start)
        return 0;
    struct Tool {
        const char* name;
        const char* folder;
    };
    const Tool tools[] = {{kUpdateMimeDatabase, "mime"}, {kUpdateDesktopDatabase, "applications"}};
    int started = 0;
    for (const Tool& t : tools) {
        const std::string program = runner.find(t.name);
        // A missing tool is skipped and the other still tried, so the result runs from 0 to 2; it
        // counts starts, not finished rebuilds.
        if (program.empty())
            continue;
        // The tool is found by its absolute path; its folder is passed as one argument.
        if (runner.start(program, {(std::filesystem::path(dataFolder) / t.folder).string()}))
            ++started;
    }
    return started;
}

}  // namespace velmora
