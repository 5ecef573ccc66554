// The program's composition: the application, its hosts and dialogs, the decoding host, the
// packet export and the main window, in the order the program needs them.
#include "velmora_program.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QTranslator>

#include <memory>
#include <unistd.h>

#include "accel_qt.h"
#include "platform/number_typing.h"
#include "accelerator_manager.h"
#include "app_services.h"
#include "bar_shortcuts.h"
#include "connect_dialog.h"
#include "customize_sheet.h"
#include "default_keyboard.h"
#include "decoding_host.h"
#include "packet_export_dlg.h"
#include "desktop_databases.h"
#include "doc_dialogs.h"
#include "doc_host.h"
#include "file_dialogs.h"
#include "frame_strings.h"
#include "help_open.h"
#include "main_frame.h"
#include "param_tables.h"
#include "platform/command_router.h"
#include "platform/profile.h"
#include "platform/string_table.h"
#include "program_hosts.h"
#include "platform/trigmod_sim.h"
#include "program_icon.h"
#include "shell_registration.h"
#include "startup_splash.h"
#include "velmora_app.h"
#include "velmora_doc.h"


namespace velmora {
// The services the program is composed of; named, since CVelmoraProgram::Parts holds them.
namespace program_parts {

// The shortcuts of bars loaded from a project file go to the application's manager.
class CBarShortcutProjectHost : public IProjectFileHost {
public:
    explicit CBarShortcutProjectHost(CAcceleratorManager& manager) : m_manager(manager) {}
    void AddBarAccelerator(uint32_t commandId, const std::string& barName) override
    {
        AddBarShortcut(m_manager, static_cast<uint16_t>(commandId), barName);
    }

private:
    CAcceleratorManager& m_manager;
};

// The main window's accelerator table as the frame's shortcuts.
class CWindowAccelerators : public CAccelTableOwner {
public:
    explicit CWindowAccelerators(CMainFrame* frame) : m_frame(frame) {}
    bool ReplaceAcceleratorTable(const std::vector<CAccelEntry>& table) override
    {
        std::vector<std::pair<QKeySequence, unsigned>> keys;
        for (const auto& [sequence, command] : ToKeySequences(table))
            keys.emplace_back(sequence, command);
        m_frame->SetAccelerators(keys);
        return true;
    }

private:
    CMainFrame* m_frame;
};

class CProgramHost : public CStartupHost {
public:
    explicit CProgramHost(const CProgramSetup& setup) : m_setup(setup) {}
    void SetApp(CVelmoraApp* app) { m_app = app; }
    // Destroys the main window and its documents.
    void DestroyFrame() { m_frame.reset(); }

    // The main window, once made.
    CMainFrame* Frame() const { return m_frame.get(); }

    std::string ProgramFolder() const override { return m_setup.programFolder; }
    std::string ProgramPath() const override { return m_setup.programPath; }
    std::vector<std::string> Arguments() const override
    {
        std::vector<std::string> out;
        for (qsizetype i = 1; i < m_setup.arguments.size(); ++i)
            out.push_back(m_setup.arguments[i].toStdString());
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
        if (plat::StringTable::Instance().LoadLanguageFile(path, languageIndex) < 0)
            return false;
        // The buttons of the message boxes and standard dialogs follow the Chinese languages.
        const char* qtTexts = languageIndex == kLanguageSimplified    ? "qtbase_zh_CN"
                              : languageIndex == kLanguageTraditional ? "qtbase_zh_TW"
                                                                      : nullptr;
        if (qtTexts && m_qtTranslator.load(qtTexts, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&m_qtTranslator);
        return true;
    }
    bool CreateMainFrame(const std::string& title) override
    {
        CMainFrameSetup setup;
        setup.profile = plat::CProfile::Default();
        setup.io = &m_app->GetIoControl();
        setup.modelId = m_app->GetIoControl().GetModelId();
        // The help pages beside the program, in the language in use.
        setup.helpFolder = m_app->GetHelpFolder();
        // The menus follow "Config.ini", the language in use and the installed languages.
        setup.menus.singleLanguage = m_app->IsForcedLanguage();
        setup.menus.configuredLanguage = m_app->GetForcedLanguage();
        setup.menus.language = m_app->GetLanguage();
        for (const CLanguageEntry& entry : m_app->GetLanguageEntries()) {
            setup.menus.languages.names.push_back(entry.displayName);
            setup.menus.languages.ids.push_back(entry.library);
        }
        for (const CLanguageMenuItem& item : m_app->LanguageMenuItems()) {
            const unsigned entry = item.command - kIdLanguageEntryFirst;
            if (item.checked && item.command >= kIdLanguageEntryFirst && entry < static_cast<unsigned>(kLanguageEntryCommands) &&
                entry < setup.menus.languages.ids.size())
                setup.menus.languages.inUse = setup.menus.languages.ids[entry];
        }
        setup.monitors = m_app->GetMonitors().rects;
        setup.activateCaptureTool = [this] { return m_app->ActivateCaptureTool(); };
        // The start-up splash follows the command line; the frame shows it while it is made.
        CStartupSplash::EnableSplashScreen(m_app->IsSplashEnabled());
        m_frame = std::make_unique<CMainFrame>(setup);
        if (!m_frame->Create(title))
            return false;
        // File Open: the application's memory check, then the open dialog with its preview.
        FrameFileDialogs dialogs;
        dialogs.chooseOpenFile = [this] {
            return RunOpenDialog(m_frame.get(), [this](bool autoSave) { m_app->SetOpenedAutoSaveFile(autoSave); });
        };
        m_frame->SetFileDialogs(dialogs);
        m_frame->SetFileOpenHandler([this](const std::function<std::string()>& choose) { return m_app->OnFileOpen(choose); });
        m_frame->SetApplicationTarget(&m_app->GetCommandTarget());
        m_app->SetDocumentOpener([this](const std::string& path) { return m_frame->OpenDocumentFile(path) != nullptr; });
        // Dropped files open as the application opens a file.
        m_frame->SetDropHandler([this](const std::string& path) { return m_app->OpenDocumentFile(path); });
        m_accelerators = std::make_unique<CWindowAccelerators>(m_frame.get());
        return true;
    }
    CAccelTableOwner* MainFrameAccelerators() override { return m_accelerators.get(); }
    void ShowMainFrame() override
    {
        if (!m_frame)
            return;
        if (m_frame->isMinimized())
            m_frame->showNormal();
        m_frame->show();
        m_frame->raise();
        m_frame->activateWindow();
    }
    int MemoryLoadPercent() const override { return SystemMemoryLoadPercent(); }
    bool StartProcess(const CRestartCommand& command) override { return m_setup.startProcess && m_setup.startProcess(command); }
    void TerminateProcess(int exitCode) override
    {
        // The process ends without closing its window (a language restart): the window's place
        // and size are kept as a close keeps them.
        if (m_frame && m_frame->isVisible())
            m_frame->SaveWindowPlacement();
        if (m_setup.terminate)
            m_setup.terminate(exitCode);
        else
            ::_exit(exitCode);
    }
    void RegisterShellFileTypes() override
    {
        if (velmora::RegisterShellFileTypes(UserDataFolder(), ProgramPath(), kAppName))
            RefreshDesktopDatabases(UserDataFolder());
    }
    bool OpenNewDocument() override { return m_frame && m_frame->NewDocument() != nullptr; }
    std::string MenuItemText(int menuId, uint16_t commandId) const override
    {
        return m_frame && menuId == kDocumentMenuId ? m_frame->MenuItemText(commandId) : std::string();
    }
    void RunPrintSetup() override
    {
        QPageSetupDialog dialog(&m_printer, m_frame.get());
        plat::FollowNumberRuleInside(dialog);  // its margins
        dialog.exec();
    }
    void AcceptDroppedFiles() override
    {
        if (m_frame)
            m_frame->setAcceptDrops(true);
    }

private:
    CProgramSetup m_setup;
    CVelmoraApp* m_app = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CWindowAccelerators> m_accelerators;
    QPrinter m_printer;  // the printer the set-up dialog sets for this run
    QTranslator m_qtTranslator;
};

// The program's document host with the application's disk checks before an auto-save.
class CAppDocumentHost : public CProgramDocumentHost {
public:
    CAppDocumentHost(CIoControl& io, CVelmoraApp& app)
        : CProgramDocumentHost(io, app.GetModelOptions()), m_app(app), m_bars(app.GetBarNames(), app.GetAccelerators())
    {
    }
    uint32_t EstimateAutoSaveSpace(CVelmoraDoc& doc) const override
    {
        return velmora::EstimateAutoSaveSpace(doc.GetParam().GetRecordDepth());
    }
    bool HasEnoughDiskSpace(uint64_t neededKilobytes, const std::string& path) const override
    {
        return m_app.HasEnoughDiskSpace(neededKilobytes, path);
    }
    // The bar shortcuts go to the application's name list and keyboard-shortcut manager.
    bool LookupBarShortcutName(const std::string& name, int& position) override
    {
        return m_bars.LookupName(name, position);
    }
    void AddBarAccelerator(uint32_t commandId, const std::string& barName) override { m_bars.Add(commandId, barName); }
    bool HasBarAccelerator(uint32_t commandId) const override { return m_bars.Has(commandId); }

private:
    const CVelmoraApp& m_app;
    CAppBarShortcuts m_bars;
};

// The document's dialogs that need the application: a deleted bar's shortcut leaves its manager.
// The Customize sheet and the bars' shortcut table, behind the dialogs the main frame installs.
class CAppDocumentDialogs : public CCustomizeDialogs {
public:
    CAppDocumentDialogs(CVelmoraApp& app, CCustomizeServices services)
        : CCustomizeDialogs(std::move(services)), m_bars(app.GetBarNames(), app.GetAccelerators())
    {
    }
    void DeleteBarShortcut(uint32_t commandId) override { m_bars.Remove(commandId); }

private:
    CAppBarShortcuts m_bars;
};

}  // namespace program_parts

using namespace program_parts;

CProgramSetup ProcessProgramSetup()
{
    CProgramSetup setup;
    setup.arguments = QCoreApplication::arguments();
    setup.programFolder = QCoreApplication::applicationDirPath().toStdString();
    setup.programPath = QCoreApplication::applicationFilePath().toStdString();
    setup.terminate = [](int exitCode) { ::_exit(exitCode); };
    setup.startProcess = [](const CRestartCommand& command) {
        QStringList args;
        for (const std::string& a : command.arguments)
            args << QString::fromStdString(a);
        return QProcess::startDetached(QString::fromStdString(command.program), args);
    };
    return setup;
}

struct CVelmoraProgram::Parts {
    explicit Parts(const CProgramSetup& setup) : host(setup), app(host) { host.SetApp(&app); }

    CProgramHost host;
    CVelmoraApp app;
    std::unique_ptr<CAppDocumentHost> documentHost;
    std::unique_ptr<CBarShortcutProjectHost> barShortcuts;
    std::unique_ptr<CAppDocumentDialogs> appDialogs;
    bool hostsInstalled = false;
};

CVelmoraProgram::CVelmoraProgram(CProgramSetup setup) : m_parts(std::make_unique<Parts>(setup)) {}

CVelmoraProgram::~CVelmoraProgram()
{
    Stop();
}

CVelmoraApp& CVelmoraProgram::App()
{
    return m_parts->app;
}

CIoControl& CVelmoraProgram::Io()
{
    return m_parts->app.GetIoControl();
}

CMainFrame* CVelmoraProgram::Frame() const
{
    return m_parts->host.Frame();
}

bool CVelmoraProgram::Start()
{
    QApplication::setWindowIcon(ProgramIcon());
    RegisterWindowStrings();
    Parts& p = *m_parts;
    CVelmoraApp& app = p.app;
    CProgramHost& host = p.host;
    // Every window's help opens the pages beside this program.
    SetHelpProgramFolder(host.ProgramFolder());
    CIoControl& io = app.GetIoControl();
    io.SetConnectDialog([&app, &host](CIoControl& unit) {
        ConnectDialogCalls calls;
        calls.setFileModel = [&app](uint16_t id, const std::string& name) { app.SetFileModel(id, name); };
        calls.setAppModelId = [&app](uint16_t id) { app.SetAppModelId(id); };
        calls.exitProgram = [&host](int exitCode) { host.TerminateProcess(exitCode); };
        CHardwareConnectDlg dialog(unit, calls);
        dialog.Run();
    });
    p.documentHost = std::make_unique<CAppDocumentHost>(io, app);
    p.documentHost->SetFrame([&host] { return host.Frame(); });
    SetDocumentHost(p.documentHost.get());
    param_tables::SetModelSource([&io, &app] { return param_tables::MakeModelInfo(io.GetIdentity(), &app.GetModelOptions()); });
    p.barShortcuts = std::make_unique<CBarShortcutProjectHost>(app.GetAccelerators());
    SetProjectFileHost(p.barShortcuts.get());
    // The Customize sheet and the bar shortcuts; the set-up dialogs (installed with the main
    // frame) pass what they do not run on to these.
    CCustomizeServices customizeServices;
    customizeServices.accelerators = &app.GetAccelerators();
    customizeServices.language = [&app] { return app.GetLanguage(); };
    p.appDialogs = std::make_unique<CAppDocumentDialogs>(app, customizeServices);
    SetDocumentDialogs(p.appDialogs.get());
    // The documents' buses, the project file's bus steps and the decoder plug-ins.
    InstallDecodingHost(host.ProgramFolder(), [&io] { return io.GetModelId(); });
    InstallPacketExport();
    // The simulated unit carries the pulse-width trigger module (unless its settings take it off).
    trigmod::SetTriggerModuleFactory([] { return trigmod::MakeSimulatedUnitModule(); });
    p.hostsInstalled = true;
    m_started = app.InitInstance();
    return m_started;
}

int CVelmoraProgram::Stop()
{
    Parts& p = *m_parts;
    if (!p.hostsInstalled)
        return 0;
    const int code = p.app.ExitInstance();
    // The window and its documents go before the hosts they use.
    p.host.DestroyFrame();
    UninstallDecodingHost();
    trigmod::SetTriggerModuleFactory(nullptr);
    SetProjectFileHost(nullptr);
    SetDocumentDialogs(nullptr);
    SetDocumentHost(nullptr);
    param_tables::SetModelSource(nullptr);
    p.hostsInstalled = false;
    m_started = false;
    return code;
}

int CVelmoraProgram::Run()
{
    int code = 0;
    if (Start())
        code = QApplication::exec();
    Stop();
    return code;
}

}  // namespace velmora
