// The application object: what lives for the whole run and the start-up order.
#pragma once
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accelerator_manager.h"
#include "about_dlg.h"
#include "app_services.h"
#include "aux_programs.h"
#include "command_line.h"
#include "io_control.h"
#include "language.h"
#include "model_options.h"
#include "platform/command_router.h"
#include "single_instance.h"

namespace velmora {

// Texts of the application (string table ids).
inline constexpr unsigned kIdsInstanceRunning = 61675;     // "Logic Analyzer have one"
inline constexpr unsigned kIdsNotEnoughMemory = 61659;     // File Open with too little memory
inline constexpr unsigned kIdsRestartQuestion = 61654;     // restart for a new language
inline constexpr const char* kAppName = "Vexora Logic Analyzer";
inline constexpr const char* kBrandName = "Vexora";
inline constexpr const char* kInitialModelName = "KV2900-PC";
inline constexpr const char* kLoadAcceleratorsFailedText = "Loading User accelerators failed !!";
inline constexpr const char* kRestartErrorText = "Error!";
inline constexpr int kMemoryLoadLimitPercent = 90;
inline constexpr int kRecentFileCount = 4;
// The last saved project that start-up offers to open again.
inline constexpr const char* kLastDocSection = "WARNING";
inline constexpr const char* kLastDocKey = "LASTACTIVEDOC";
inline constexpr const char* kStartupNoticeText = "Do you want to open the last saved file?";
// The program's icon (resource number).
inline constexpr int kProgramIconId = 488;
// Commands of the application.
inline constexpr unsigned kIdLanguageSimplified = 33082;
inline constexpr unsigned kIdLanguageTraditional = 33083;
inline constexpr unsigned kIdLanguageEnglish = 33084;
inline constexpr unsigned kIdLanguageEntryFirst = 3392;  // entries 0-9: 3392-3401
inline constexpr int kLanguageEntryCommands = 10;
inline constexpr unsigned kIdFilePrintSetup = 57606;
// The running-capture mark that start-up clears.
inline constexpr const char* kSettingSection = "setting";
inline constexpr const char* kSycrunKey = "sycrun";

// Registers the application's texts in the string table (once).
void RegisterAppStrings();
// The main window's title: brand-model edition (S/N:serial).
std::string BuildMainFrameTitle(const std::string& model, const std::string& edition, const std::string& serial);

// One item of the language menu.
struct CLanguageMenuItem {
    std::string text;
    unsigned command = 0;
    bool checked = false;
};

// The question at start-up whether to open the last saved project ("Yes" is IDOK, "No" IDCANCEL).
class CStartupNoticeDlg {
public:
    explicit CStartupNoticeDlg(const plat::CProfile& profile);
    // Asks (above every other window) and gives the button pressed.
    int DoModal();

private:
    int m_cue = 0;  // "CUE"/"SATRTUP"
};

// What start-up needs from the program around it; the program and tests supply it.
class CStartupHost {
public:
    virtual ~CStartupHost() = default;
    // The folder of the program and its full path.
    virtual std::string ProgramFolder() const = 0;
    virtual std::string ProgramPath() const = 0;
    // The arguments after the program name.
    virtual std::vector<std::string> Arguments() const = 0;
    // The system language as a language id (primary | sublanguage << 10).
    virtual uint16_t SystemLanguageId() const = 0;
    // The display monitors in the system's order.
    virtual std::vector<QRect> Monitors() const = 0;
    // Makes a language file the source of the texts; false when it cannot be loaded.
    virtual bool LoadLanguageLibrary(const std::string& path, int languageIndex) = 0;
    // Creates the main window with its title; false when it cannot be made.
    virtual bool CreateMainFrame(const std::string& title) = 0;
    // The main window's accelerator table.
    virtual CAccelTableOwner* MainFrameAccelerators() = 0;
    // Shows the main window and brings it to the front.
    virtual void ShowMainFrame() = 0;
    // Percentage of the system memory in use.
    virtual int MemoryLoadPercent() const = 0;
    // Starts a program without waiting; false when it cannot start.
    virtual bool StartProcess(const CRestartCommand& command) = 0;
    // Ends this process at once with the exit code.
    virtual void TerminateProcess(int exitCode) = 0;
    // Registers the project file type for the desktop (the program's own data, per user).
    virtual void RegisterShellFileTypes() {}
    // Opens a new empty document in the main window; false when it cannot be made.
    virtual bool OpenNewDocument() { return true; }
    // The text of a command's item in a menu of the main window (empty when it has none).
    virtual std::string MenuItemText(int menuId, uint16_t commandId) const { return std::string(); }
    // Saves every modified document, each with its own questions.
    virtual void SaveAllModified() {}
    // The printer set-up dialog.
    virtual void RunPrintSetup() {}
    // Lets the main window take files dropped on it.
    virtual void AcceptDroppedFiles() {}
};

class CVelmoraApp {
public:
    explicit CVelmoraApp(CStartupHost& host, const HwLibrary& library = DefaultHwLibrary());
    virtual ~CVelmoraApp();
    CVelmoraApp(const CVelmoraApp&) = delete;
    CVelmoraApp& operator=(const CVelmoraApp&) = delete;

    // The start-up sequence; false ends the program.
    bool InitInstance();
    // Releases the language file; the exit code.
    int ExitInstance();

    // Finds the language files, reads "Config.ini" and chooses the language.
    void ScanLanguageFolders();
    bool ReadConfigIni();
    bool LoadLanguage();
    int GetLanguage() const { return m_languageIndex; }
    // The help folder of the current language.
    std::string GetHelpFolder() const;
    // Stores the new language and starts the program again; false when it does not restart.
    bool RestartWithLanguage(int index);
    // The language commands: a fixed language (1, 2 or 3) and entry i of "Language.txt".
    void OnLanguageFixed(int index);
    void OnLanguageEntry(int entry);
    // The items of the language menu: the fixed languages the configuration keeps, then one
    // per entry that has a command; the current language is checked.
    std::vector<CLanguageMenuItem> LanguageMenuItems() const;
    // The application's commands (language, Print Setup), routed after the frame's.
    const plat::CCommandTarget& GetCommandTarget() const { return m_commands; }

    // Reads the header of the file the command line names.
    bool ParseMachineFileArgument(const std::string& commandLine);
    // Connects a unit of the file's model, or runs in demonstration.
    bool ReconnectFileModel();
    // Opens the file the launcher asked for.
    bool OpenMachineFile();
    // Records a model choice of the connection dialog.
    bool SetFileModel(uint16_t modelId, const std::string& modelName);
    // Reads the model's option file; false (after its message) when it is missing.
    bool LoadModelOptions();
    // Searches the attached units; true when one was found.
    bool SearchUnits();
    // Lets the user choose a unit and opens it.
    bool ConnectSelectedUnit();
    // Installs the default keyboard map and reads the user's.
    void LoadKeyboardMap();
    // Opens a project file; false without a message when it cannot be read.
    bool OpenDocumentFile(const std::string& path);
    // Opens a file the way File Open does after its dialog (memory check first).
    bool OpenFileChecked(const std::string& path);
    // File Open: the memory check, then the open dialog (chooseFile gives the path, empty on
    // Cancel), then the file; false when nothing was opened.
    bool OnFileOpen(const std::function<std::string()>& chooseFile);
    // The model id the connection dialog chose.
    void SetAppModelId(uint16_t modelId) { m_modelId = modelId; }

    // Services.
    std::string GetShortcutText(uint16_t commandId) const { return velmora::GetShortcutText(m_accelerators, commandId); }
    // A menu item's text before its shortcut; the menu stays as it is.
    std::string GetMenuItemText(int menuId, uint16_t commandId) const;
    static std::string CutAtTab(const std::string& text);
    bool LookupBarShortcutName(const std::string& name) { return m_barNames.LookupBarShortcutName(name); }
    int GetFoundBarNameIndex() const { return m_barNames.GetFoundIndex(); }
    CBarNameRegistry& GetBarNames() { return m_barNames; }
    void SetOpenedAutoSaveFile(bool flag) { m_openedAutoSaveFile = flag; }
    bool IsOpenedAutoSaveFile() const { return m_openedAutoSaveFile; }
    bool HasEnoughDiskSpace(uint64_t neededKilobytes, const std::string& path) const;
    void EnumMonitors();
    const CMonitorLayout& GetMonitors() const { return m_monitors; }
    int GetEditionCode() const { return kEditionCode; }

    // The outside programs. The updater, by its full path in the program's folder (nothing
    // happens when it is not there); always true.
    bool RunUpdater();
    // The id of the last running process passing the own-name test; 0 when none.
    int64_t FindSiblingPrograms() const;
    // Handles to the first running capture / banner tool; empty when none runs.
    CProcessHandle OpenCaptureToolProcess() const;
    CProcessHandle OpenBannerToolProcess() const;
    // Asks the window system to bring the running capture tool's windows to the front; false
    // when the tool does not run, or ("Find Window Error") when the window system cannot be asked.
    bool ActivateCaptureTool() const;
    // Help > About (57664): the About box, run modally.
    CAboutInfo AboutInfo() const;
    void OnAppAbout();
    // "More Protocol Analyzers" (33132): the product page of the language in the desktop's
    // browser. The addresses are settings ("ProductPages": "Simplified", "Traditional",
    // "English", "General").
    std::string ProductPageAddress() const;
    void OnMoreProtocolAnalyzers();
    // How a process's windows are brought to the front (tests replace the window system).
    using WindowRaiser = std::function<bool(int64_t pid)>;
    void SetWindowRaiser(WindowRaiser raiser) { m_windowRaiser = std::move(raiser); }
    bool IsEditionCode110Or600() const { return false; }

    // Members other parts read.
    CIoControl& GetIoControl() { return m_io; }
    CModelOptions& GetModelOptions() { return m_options; }
    CAcceleratorManager& GetAccelerators() { return m_accelerators; }
    CLogicWinAppEx& GetInstanceGuard() { return m_instance; }
    const std::vector<CLanguageEntry>& GetLanguageEntries() const { return m_languageEntries; }
    bool IsForcedLanguage() const { return m_forcedLanguageFlag; }
    int GetForcedLanguage() const { return m_forcedLanguage; }
    bool IsDemonstration() const { return m_demonstration; }
    int GetUnitChoice() const { return m_unitChoice; }
    uint16_t GetModelId() const { return m_modelId; }
    const std::string& GetModelName() const { return m_modelName; }
    const std::string& GetOptionFileName() const { return m_optionFileName; }
    bool IsMachineFilePending() const { return m_machineFilePending; }
    uint32_t GetCommandLineFileVersion() const { return m_commandLineFileVersion; }
    int64_t GetOwnProcessId() const { return m_ownProcessId; }
    const std::string& GetMainFrameTitle() const { return m_title; }
    bool IsSplashEnabled() const { return m_showSplash; }

    // Opens a project file once the document can load one (not set: nothing is opened).
    using DocumentOpener = std::function<bool(const std::string& path)>;
    void SetDocumentOpener(DocumentOpener opener) { m_documentOpener = std::move(opener); }

private:
    void OnInstanceRequest(const std::string& fileName);
    bool ApplyModelFromFile();
    bool ChooseUnitFromList(bool defaultList);
    void ShowNotice(const std::string& text, bool topmost = false);
    void RegisterCommands();

    CStartupHost& m_host;
    std::shared_ptr<plat::CProfile> m_profile;
    CLogicWinAppEx m_instance;

    bool m_openedAutoSaveFile = false;
    CIoControl m_io;
    CBarNameRegistry m_barNames;
    CModelOptions m_options;
    int m_languageIndex = 0;
    int64_t m_ownProcessId = 0;
    WindowRaiser m_windowRaiser = RaiseWindowsOfProcess;
    CAcceleratorManager m_accelerators;
    int m_machineFileModelCode = 0;
    bool m_commandLineFile = false;
    bool m_machineFilePending = false;
    bool m_unitFound = false;
    uint16_t m_modelId = kKnownModelId;
    int m_unitChoice = -1;
    std::string m_optionFileName;
    std::string m_modelName = kInitialModelName;
    bool m_demonstration = false;
    bool m_forcedLanguageFlag = false;
    int m_forcedLanguage = 1;
    std::string m_languageLibrary;  // the loaded language file, empty when none
    uint32_t m_commandLineFileVersion = 0;
    std::vector<CLanguageEntry> m_languageEntries;
    CMonitorLayout m_monitors;
    std::string m_currentLanguageLibraryName;

    plat::CCommandTarget m_commands;
    bool m_showSplash = true;
    std::string m_title;
    DocumentOpener m_documentOpener;
};

}  // namespace velmora
