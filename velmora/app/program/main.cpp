// The program: start-up of the application object and its main window.
#include <QAction>
#include <QApplication>
#include <QLocale>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QScreen>

#include <unistd.h>

#include "accel_qt.h"
#include "platform/string_table.h"
#include "velmora_app.h"

namespace {

using namespace velmora;

// The main window's accelerator table as window actions.
class CWindowAccelerators : public CAccelTableOwner {
public:
    // The window is only borrowed and must outlive this object. The actions get it as their Qt
    // parent, so actions still present when this object goes are deleted by the window.
    explicit CWindowAccelerators(QMainWindow* window) : m_window(window) {}
    bool ReplaceAcceleratorTable(const std::vector<CAccelEntry>& table) override
    {
        // The actions of the previous table go first. Two actions with one sequence in the same
        // window would be ambiguous to Qt, and neither would trigger.
        for (QAction* a : m_actions) {
            m_window->removeAction(a);
            delete a;
        }
        m_actions.clear();
        for (const auto& [sequence, command] : ToKeySequences(table)) {
            auto* action = new QAction(m_window);
            action->setShortcut(sequence);
            action->setShortcutContext(Qt::WindowShortcut);
            // The command id travels in the action's data, so whoever receives the action can read
            // it back.
            action->setData(command);
            m_window->addAction(action);
            m_actions.push_back(action);
        }
        return true;
    }

private:
    QMainWindow* m_window;
    std::vector<QAction*> m_actions;
};

class CProgramHost : public CStartupHost {
public:
    CProgramHost(const QStringList& args) : m_args(args) {}

    std::string ProgramFolder() const override { return QCoreApplication::applicationDirPath().toStdString(); }
    std::string ProgramPath() const override { return QCoreApplication::applicationFilePath().toStdString(); }
    std::vector<std::string> Arguments() const override
    {
        std::vector<std::string> out;
        // Starts at 1 because element 0 is the program's own name.
        for (qsizetype i = 1; i < m_args.size(); ++i)
            out.push_back(m_args[i].toStdString());
        return out;
    }
    uint16_t SystemLanguageId() const override { return LanguageIdOfLocale(QLocale::system().name().toStdString()); }
    std::vector<QRect> Monitors() const override
    {
        std::vector<QRect> out;
        for (QScreen* s : QGuiApplication::screens())
            out.push_back(s->geometry());
        return out;
    }
    bool LoadLanguageLibrary(const std::string& path, int languageIndex) override
    {
        // A negative result means failure; zero still counts as loaded.
        return plat::StringTable::Instance().LoadLanguageFile(path, languageIndex) >= 0;
    }
    bool CreateMainFrame(const std::string& title) override
    {
        m_window = std::make_unique<QMainWindow>();
        m_window->setWindowTitle(QString::fromStdString(title));
        auto* mdi = new QMdiArea(m_window.get());
        m_window->setCentralWidget(mdi);
        m_window->resize(1024, 700);
        // Comes after the window is made, since it keeps a plain pointer to it.
        m_accelerators = std::make_unique<CWindowAccelerators>(m_window.get());
        return true;
    }
    // Null until CreateMainFrame has run.
    CAccelTableOwner* MainFrameAccelerators() override { return m_accelerators.get(); }
    void ShowMainFrame() override
    {
        if (!m_window)
            return;
        // show() alone would leave a minimized window minimized, so that state is cleared first.
        if (m_window->isMinimized())
            m_window->showNormal();
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    int MemoryLoadPercent() const override { return SystemMemoryLoadPercent(); }
    bool StartProcess(const CRestartCommand& command) override
    {
        QStringList args;
        for (const std::string& a : command.arguments)
            args << QString::fromStdString(a);
        return QProcess::startDetached(QString::fromStdString(command.program), args);
    }
    // Ends at once: no destructors, exit handlers or stdio flushing run, so whatever must be kept
    // has to be written before this call.
    void TerminateProcess(int exitCode) override { ::_exit(exitCode); }

private:
    QStringList m_args;
    std::unique_ptr<QMainWindow> m_window;
    // Declared after m_window so that it is destroyed first, while the window it points to still
    // exists.
    std::unique_ptr<CWindowAccelerators> m_accelerators;
};

}  // namespace

int main(int argc, char** argv)
{
    // Must come before any widget or screen query, and outlives host, whose window needs it until
    // destroyed.
    QApplication qapp(argc, argv);
    CProgramHost host(qapp.arguments());
    int code = 0;
    {
        // The inner block destroys app while host and qapp are still alive.
        CVelmoraApp app(host);
        // A false result skips the event loop, yet ExitInstance still runs and the process returns
        // 0.
        if (!app.InitInstance()) {
            app.ExitInstance();
            return 0;
        }
        code = qapp.exec();
        app.ExitInstance();
    }
    return code;
}
