/*
 * Brings the analyzer program up, keeps its application-wide state and answers its language, help
 * and file commands. InitInstance runs in a fixed order: the profile, then the language, then the
 * model (from a file or from a unit search), then the instance check, the main window and a
 * document. The model chosen decides which option file is read, and the options supply the model
 * ID given to the I/O layer. Later steps rely on marks from earlier ones, such as the unit choice
 * and the demonstration flag. A language change stores the choice and restarts the program.
 */
#include "velmora_app.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <mutex>

#include "connect_logic.h"
#include "default_keyboard.h"
#include "platform/file.h"
#include "platform/message_box.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

const plat::StringEntry kAppStrings[] = {
    {kIdsInstanceRunning, "Logic Analyzer have one", nullptr, nullptr},
    {kIdsNotEnoughMemory, "Your Computer have not enough memory to open file !", nullptr, nullptr},
    {kIdsRestartQuestion, "The program needs to restart.\nDo you want to save the current document?", nullptr, nullptr},
    {kModelOptionMissingStringId, kModelOptionMissingText, nullptr, nullptr},
};

// The connection dialog's texts, English as the dialog has them, so that language files reach them.
const std::vector<plat::StringEntry>& ConnectStrings()
{
    // The table rows hold bare pointers into these strings, so the vector is static and must not
    // change once the rows are built.
    static const std::vector<std::string> english = [] {
        std::vector<std::string> texts;
        for (int id : {kStrSearchFailed, kStrSearchSuccess, kStrSearching, kStrModuleNo})
            texts.push_back(ConnectEnglishString(id));
        return texts;
    }();
    static const std::vector<plat::StringEntry> rows = [] {
        std::vector<plat::StringEntry> out;
        const int ids[] = {kStrSearchFailed, kStrSearchSuccess, kStrSearching, kStrModuleNo};
        for (size_t i = 0; i < english.size(); ++i)
            out.push_back({static_cast<unsigned>(ids[i]), english[i].c_str(), nullptr, nullptr});
        return out;
    }();
    return rows;
}

struct CFixedLanguage {
    unsigned command;
    const char* text;
    int index;
};
// In the menu's order.
constexpr CFixedLanguage kFixedLanguages[] = {
    {kIdLanguageSimplified, "Chinese(Si)", kLanguageSimplified},
    {kIdLanguageTraditional, "Chinese(Tr)", kLanguageTraditional},
    {kIdLanguageEnglish, "English", kLanguageEnglish},
};

// The registry key of the keyboard map: the profile section "Settings".
std::string KeyboardKeyName()
{
    return std::string("Software\\").append(plat::kProfileRoot).append("\\").append(kAppName).append("\\").append(
        kKeyboardSection);
}

bool IsReadable(const std::string& path)
{
    // On Linux a folder can be opened for reading, so folders are turned away before the open is
    // tried.
    plat::CStdFile f;
    return !path.empty() && !std::filesystem::is_directory(path) && f.Open(path, plat::CStdFile::modeRead);
}

}  // namespace

void RegisterAppStrings()
{
    // Each application object asks for this in its constructor; the flag keeps the tables from
    // being registered twice.
    static std::once_flag once;
    std::call_once(once, [] {
        plat::RegisterStrings(kAppStrings);
        plat::RegisterStrings(ConnectStrings().data(), ConnectStrings().size());
    });
}

CStartupNoticeDlg::CStartupNoticeDlg(const plat::CProfile& profile) : m_cue(profile.GetInt("CUE", "SATRTUP", 0)) {}

int CStartupNoticeDlg::DoModal()
{
    const int answer = plat::MessageBox(plat::TranslateText(kStartupNoticeText), kAppName,
                                        plat::MB_YESNO | plat::MB_ICONQUESTION | plat::MB_TOPMOST);
    return answer == plat::IDYES ? plat::IDOK : plat::IDCANCEL;
}

std::string BuildMainFrameTitle(const std::string& model, const std::string& edition, const std::string& serial)
{
    // Model "LA1", edition "Pro" and serial "42" put "-LA1 Pro (S/N:42)" after the brand name.
    return std::string(kBrandName) + "-" + model + " " + edition + " " + "(" + "S/N:" + serial + ")";
}

CVelmoraApp::CVelmoraApp(CStartupHost& host, const HwLibrary& library)
    : m_host(host), m_instance(kAppName), m_io(library)
{
    RegisterAppStrings();
    m_instance.SetRequestHandler([this](const std::string& file) { OnInstanceRequest(file); });
    RegisterCommands();
}

void CVelmoraApp::RegisterCommands()
{
    for (const CFixedLanguage& l : kFixedLanguages) {
        const int index = l.index;
        m_commands.OnCommand(l.command, [this, index] { OnLanguageFixed(index); });
    }
    // The language folders are not scanned yet, so every slot gets a handler, and OnLanguageEntry
    // refuses a slot without an entry.
    for (int i = 0; i < kLanguageEntryCommands; ++i)
        m_commands.OnCommand(kIdLanguageEntryFirst + static_cast<unsigned>(i), [this, i] { OnLanguageEntry(i); });
    m_commands.OnCommand(kIdFilePrintSetup, [this] { m_host.RunPrintSetup(); });
    m_commands.OnCommand(kIdAboutCommand, [this] { OnAppAbout(); });
    m_commands.OnCommand(kIdAboutMoreProtocolAnalyzers, [this] { OnMoreProtocolAnalyzers(); });
}

CVelmoraApp::~CVelmoraApp() = default;

void CVelmoraApp::ShowNotice(const std::string& text, bool topmost)
{
    plat::MessageBox(text, kAppName, plat::MB_OK | plat::MB_ICONINFORMATION | (topmost ? plat::MB_TOPMOST : 0u));
}

bool CVelmoraApp::InitInstance()
{
    // 1. The profile root: every value lives under "TQM-A" / "Vexora Logic Analyzer".
    plat::CProfile::SetRegistryKey(plat::kProfileRoot);
    // LoadLanguage and the launcher request below read m_profile directly, so it is set before
    // them.
    m_profile = plat::CProfile::Default();

    // 2. The language.
    ScanLanguageFolders();
    // Both results feed LoadLanguage: the scanned entries and the forced language have to be in
    // place before it chooses.
    ReadConfigIni();
    if (!LoadLanguage())
        return false;

    // 3. A project file on the command line, or the launcher's request.
    const std::vector<std::string> args = m_host.Arguments();
    const std::string commandLine = CommandLineText(args);
    if (!commandLine.empty()) {
        m_commandLineFile = true;
        if (!ParseMachineFileArgument(commandLine))
            return false;
        m_machineFilePending = true;
    } else {
        m_commandLineFile = false;
        // A model code of 0 means that the launcher left no request, and the start goes on to the
        // unit search.
        m_machineFileModelCode = ReadMachineFileRequest(*m_profile);
        m_machineFilePending = m_machineFileModelCode != 0;
    }

    // 4./5. The model: from the file, or from the unit search.
    const bool modelFromFile = m_machineFilePending || m_commandLineFile;
    if (modelFromFile) {
        if (!ApplyModelFromFile())
            return false;
    } else {
        // Tested before the search, so a plain second start ends here without looking for units. A
        // start with a file skips this and meets the instance check in step 6.
        if (CIoControl::IsMutexPresent(kInstanceName)) {
            // The running instance comes to the front; the notice stays above it.
            m_instance.PostToInstances(std::string());
            ShowNotice(plat::LoadString(kIdsInstanceRunning), true);
            return false;
        }
        // A search that finds nothing is repeated once before the program falls back to
        // demonstration mode.
        m_unitFound = SearchUnits();
        if (!m_unitFound)
            m_unitFound = SearchUnits();
        if (m_unitFound) {
            m_io.ListConnectableUnits();
            if (!ChooseUnitFromList(false))
                return false;
        } else {
            m_demonstration = true;
            m_unitChoice = -1;
            m_io.ListDefaultUnits();
            if (!ChooseUnitFromList(true))
                return false;
        }
    }

    // 6. One instance per user.
    const CCommandLineInfo info = ParseCommandLine(args);
    // False means that the request was sent to the first instance, so this start drops its own
    // mark and ends.
    if (!m_instance.EnforceSingleInstance(kInstanceName, info)) {
        m_machineFilePending = false;
        return false;
    }

    // 7. The unit of the file's model.
    if (modelFromFile)
        ReconnectFileModel();

    // 8. The splash window follows the command line (shown by the waveform window once it exists).
    m_showSplash = info.showSplash;

    // 10. The own process, for the language restart.
    m_ownProcessId = QCoreApplication::applicationPid();

    // 11. A single unit (or default row) is opened now.
    if (m_unitChoice == 1) {
        // Reached only when ChooseUnitFromList found at most one row: a file start sets the choice
        // to 0, and a longer list has connected and loaded its options already.
        m_optionFileName = m_modelName + kModelOptionExtension;
        if (!LoadModelOptions())
            return false;
        // The model ID goes in before the unit is opened; opening may also clear the demonstration
        // flag, on which the serial in the title depends.
        m_io.SetModelId(m_options.GetDefaultModelId());
        ConnectSelectedUnit();
    }

    // 12. Monitors. (The recent-file list of kRecentFileCount entries comes with the main frame's menus.)
    EnumMonitors();

    // 13. Document templates: not built yet; they come with the document windows.

    // 14./15. The title and the main window.
    const std::string serial = m_demonstration ? kNoSerialText : m_io.GetSerialText(m_io.GetModelId());
    m_title = BuildMainFrameTitle(m_io.GetIdentity().GetDisplayModelName(), m_io.GetIdentity().GetEditionText(), serial);
    if (!m_host.CreateMainFrame(m_title))
        return false;

    // 16. Menus come with the main window.
    // 17. The project file type for the desktop.
    m_host.RegisterShellFileTypes();
    // 18. Without a file to open, the last saved project is offered; otherwise the shell
    // command: the named file, else a new empty document.
    bool openedLast = false;
    if (info.shellCommand == ShellCommand::fileNew || info.shellCommand == ShellCommand::fileNothing) {
        const std::string last = m_profile->GetString(kLastDocSection, kLastDocKey, std::string());
        // The tests run from left to right, so the question appears only when a path is stored, no
        // launcher file waits and the project can be read.
        if (!last.empty() && !m_machineFilePending && IsReadable(last) &&
            CStartupNoticeDlg(*m_profile).DoModal() == plat::IDOK) {
            OpenDocumentFile(last);
            openedLast = true;
        }
    }
    if (!openedLast) {
        if (info.shellCommand == ShellCommand::fileOpen && !info.fileName.empty())
            OpenFileChecked(info.fileName);
        else if (!m_host.OpenNewDocument())
            return false;
    }

    // 19. Dropped files; the keyboard map on the main window, written back when the manager
    // goes at exit.
    m_host.AcceptDroppedFiles();
    // Attached before LoadKeyboardMap, which fills this same manager and updates its window table.
    m_accelerators.Attach(m_host.MainFrameAccelerators(), true);
    LoadKeyboardMap();

    // 20. Show the main window.
    m_host.ShowMainFrame();

    // 21. The updater.
    RunUpdater();

    // 22. A capture mark left over from an interrupted run is cleared.
    m_profile->WriteInt(kSettingSection, kSycrunKey, 0);

    // 23. The launcher's file, once a document can be opened.
    if (m_machineFilePending && m_documentOpener) {
        // Without an opener the mark and the stored request both stay; once the opening was tried,
        // both are cleared so that the next start does not repeat it.
        OpenMachineFile();
        m_machineFilePending = false;
        ClearMachineFileRequest(*m_profile);
    }
    m_profile->Flush();
    return true;
}

int CVelmoraApp::ExitInstance()
{
    if (!m_languageLibrary.empty()) {
        plat::StringTable::Instance().ClearLanguageFiles();
        m_languageLibrary.clear();
    }
    return 0;
}

bool CVelmoraApp::ApplyModelFromFile()
{
    // Below this file version the header holds a model code that the identity tables translate.
    // From it on, the low 16 bits are the model ID itself: 0x12345 gives 0x2345.
    if (m_commandLineFileVersion < kModelIdFileVersion) {
        int found = 0;
        m_modelId = m_io.GetIdentity().GetKnownModelId(m_machineFileModelCode);
        m_modelName = m_io.GetIdentity().GetModelNameOfId(static_cast<uint16_t>(m_machineFileModelCode), found);
    } else {
        m_modelId = static_cast<uint16_t>(m_machineFileModelCode & 0xFFFF);
        m_modelName = m_io.GetIdentity().GetEditionModelName(m_modelId);
    }
    // A choice of 0 keeps step 11 from opening a unit; ReconnectFileModel sees to that in step 7.
    m_unitChoice = 0;
    m_optionFileName = m_modelName + kModelOptionExtension;
    if (!LoadModelOptions())
        return false;
    // The ID passed on is the option file's default, which can differ from the m_modelId taken
    // from the model code.
    m_io.SetModelId(m_options.GetDefaultModelId());
    return true;
}

bool CVelmoraApp::ChooseUnitFromList(bool defaultList)
{
    const int count = defaultList ? m_io.GetDefaultUnitCount() : m_io.GetSelectableUnitCount();
    if (count > 1) {
        // The choice holds the number of rows, not a position: three rows give 3, which tells step
        // 11 that nothing is left to do.
        m_unitChoice = count;
        ConnectSelectedUnit();
        m_optionFileName = m_modelName + kModelOptionExtension;
        if (!LoadModelOptions())
            return false;
        m_io.SetModelId(m_options.GetDefaultModelId());
        return true;
    }
    // One row and an empty list both give 1, and the connection waits for step 11, after the
    // instance check. If no first row is returned, the model name and ID stay as they were.
    m_unitChoice = 1;
    std::string name;
    uint16_t id = 0;
    const bool one = defaultList ? m_io.GetFirstDefaultUnit(name, id) : m_io.GetFirstSelectableUnit(name, id);
    if (one) {
        m_modelName = name;
        m_modelId = id;
    }
    return true;
}

void CVelmoraApp::ScanLanguageFolders()
{
    // The velmora:: prefix is needed to reach the free function, since the member of the same name
    // hides it inside the class.
    m_languageEntries = velmora::ScanLanguageFolders(m_host.ProgramFolder());
}

bool CVelmoraApp::ReadConfigIni()
{
    const CConfigIni cfg = velmora::ReadConfigIni(m_host.ProgramFolder());
    m_forcedLanguageFlag = cfg.readable && cfg.forced;
    if (cfg.readable)
        m_forcedLanguage = cfg.forcedLanguage;
    return cfg.readable;
}

bool CVelmoraApp::LoadLanguage()
{
    CLanguageInputs in;
    in.forced = m_forcedLanguageFlag;
    in.forcedLanguage = m_forcedLanguage;
    in.profileLanguage = m_profile->GetInt(kLanguagesSection, kLanguageKey, 0);
    in.systemLangId = m_host.SystemLanguageId();
    in.entries = m_languageEntries;
    const std::string folder = m_host.ProgramFolder();
    const CLanguageChoice choice = ChooseLanguage(in, [&](const std::string& library, int index) {
        // A library found in a folder of its own comes with its full path, which "/" keeps.
        return m_host.LoadLanguageLibrary((std::filesystem::path(folder) / library).string(), index);
    });
    m_languageIndex = choice.index;
    if (!choice.ok) {
        plat::MessageBox(m_io.GetIdentity().GetDisplayModelName() + choice.failureText, kAppName, plat::MB_OK);
        return false;
    }
    m_languageLibrary = choice.loadedLibrary;
    m_currentLanguageLibraryName = choice.currentLibraryName;
    // Without a loaded library the table goes to language 0, whatever index was chosen.
    plat::StringTable::Instance().SetLanguage(m_languageLibrary.empty() ? 0 : choice.loadedLanguage);
    if (choice.writeLanguage)
        m_profile->WriteInt(kLanguagesSection, kLanguageKey, *choice.writeLanguage);
    // RestartWithLanguage sets this mark to 1; here it is put back, with a write only when it is
    // not 0 already.
    if (choice.resetWhetherLanguage && m_profile->GetInt(kLanguagesSection, kWhetherLanguageKey, 0) != 0)
        m_profile->WriteInt(kLanguagesSection, kWhetherLanguageKey, 0);
    return true;
}

std::string CVelmoraApp::GetHelpFolder() const
{
    return velmora::GetHelpFolder(m_host.ProgramFolder(), m_languageIndex);
}

bool CVelmoraApp::RestartWithLanguage(int index)
{
    // The process ID is stored in step 10 of InitInstance, so a restart asked for earlier is
    // refused.
    if (m_ownProcessId == 0 || m_ownProcessId != QCoreApplication::applicationPid())
        return false;
    // The new process reads its language from the profile, so the values are written and flushed
    // before it starts.
    m_profile->WriteInt(kLanguagesSection, kLanguageKey, index);
    m_profile->WriteInt(kLanguagesSection, kWhetherLanguageKey, 1);
    m_profile->Flush();
    if (!m_accelerators.Write()) {
        plat::MessageBox(kRestartErrorText, kAppName, plat::MB_OK);
        return false;
    }
    // The new process would find a lock still held here and could hand its request to this
    // instance, which is about to end.
    m_instance.CloseInstanceMutex();
    if (!m_host.StartProcess(LanguageRestartCommand(m_host.ProgramPath())))
        return false;
    // The capture and banner tools go with this instance.
    if (CProcessHandle tool = OpenCaptureToolProcess())
        tool.Terminate();
    if (CProcessHandle tool = OpenBannerToolProcess())
        tool.Terminate();
    m_host.TerminateProcess(0);
    return true;
}

bool CVelmoraApp::RunUpdater()
{
    // Only the updater of our own folder runs: a program of that name elsewhere on the search
    // path is never started.
    const QFileInfo updater(QDir(QString::fromStdString(m_host.ProgramFolder())).filePath(QString::fromLatin1(kUpdaterName)));
    // A program folder without an updater is a normal case, so the result is true and nothing is
    // started.
    if (!updater.isFile() || !updater.isExecutable())
        return true;
    CRestartCommand command;
    command.program = updater.absoluteFilePath().toStdString();
    command.arguments = {UpdaterArgument(m_io.GetIdentity().GetDisplayModelName(),
                                         m_profile ? m_profile->GetInt(kLanguagesSection, kLanguageKey, 0) : 0)};
    // The result is not looked at: an updater that fails to start does not hold up the program.
    m_host.StartProcess(command);
    return true;
}

int64_t CVelmoraApp::FindSiblingPrograms() const
{
    return FindOwnProcess(SnapshotProcesses(), QFileInfo(QString::fromStdString(m_host.ProgramPath())).fileName().toStdString());
}

CProcessHandle CVelmoraApp::OpenCaptureToolProcess() const
{
    return OpenProcessNamed(CaptureToolNames());
}

CProcessHandle CVelmoraApp::OpenBannerToolProcess() const
{
    return OpenProcessNamed(BannerToolNames());
}

bool CVelmoraApp::ActivateCaptureTool() const
{
    // Only a tool of this user: another user's is not ours to bring to the front.
    const int64_t pid = LastOwnProcessNamed(CaptureToolNames());
    // Finding no tool is answered quietly; a tool whose window cannot be raised brings the error
    // box.
    if (pid == 0)
        return false;
    if (!m_windowRaiser || !m_windowRaiser(pid)) {
        plat::MessageBox(kFindWindowErrorText, kAppName, plat::MB_OK);
        return false;
    }
    return true;
}

CAboutInfo CVelmoraApp::AboutInfo() const
{
    CAboutInfo info;
    info.editionText = m_io.GetIdentity().GetEditionText();
    info.serialText = m_demonstration ? kNoSerialText : m_io.GetSerialText(m_io.GetModelId());
    info.languageIndex = m_languageIndex;
    info.helpFolder = GetHelpFolder();
    return info;
}

void CVelmoraApp::OnAppAbout()
{
    CAboutDlg box(AboutInfo(), QApplication::activeWindow());
    box.exec();
}

std::string CVelmoraApp::ProductPageAddress() const
{
    struct Page {
        const char* key;
        const char* address;
    };
    // The rows follow the language indexes: 1 Simplified, 2 Traditional, 3 English. Index 0 and
    // indexes above 3 take the General row.
    static const Page kPages[] = {{"General", "https://www.vexora.example/products/"},
                                  {"Simplified", "https://www.vexora.example/zh-cn/products/"},
                                  {"Traditional", "https://www.vexora.example/zh-tw/products/"},
                                  {"English", "https://www.vexora.example/en/products/"}};
    const Page& page = m_languageIndex >= 1 && m_languageIndex <= 3 ? kPages[m_languageIndex] : kPages[0];
    return m_profile ? m_profile->GetString("ProductPages", page.key, page.address) : page.address;
}

void CVelmoraApp::OnMoreProtocolAnalyzers()
{
    QDesktopServices::openUrl(QUrl(QString::fromStdString(ProductPageAddress())));
}

void CVelmoraApp::OnLanguageFixed(int index)
{
    const int answer = plat::MessageBox(plat::LoadString(kIdsRestartQuestion), kAppName,
                                        plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    if (answer == plat::IDCANCEL)
        return;
    // No also leads to the restart, but without saving; only Cancel stops before it.
    if (answer == plat::IDYES)
        m_host.SaveAllModified();
    RestartWithLanguage(index);
}

void CVelmoraApp::OnLanguageEntry(int entry)
{
    if (entry < 0 || static_cast<size_t>(entry) >= m_languageEntries.size())
        return;
    // There is no Cancel here, so either answer goes on to the restart.
    const int answer = plat::MessageBox(plat::LoadString(kIdsRestartQuestion), kAppName,
                                        plat::MB_YESNO | plat::MB_ICONQUESTION);
    if (answer == plat::IDYES)
        m_host.SaveAllModified();
    // The entry's own ID is what gets stored in the profile, not its place in the menu.
    RestartWithLanguage(m_languageEntries[static_cast<size_t>(entry)].id);
}

std::vector<CLanguageMenuItem> CVelmoraApp::LanguageMenuItems() const
{
    // The mark follows the language in use (an entry's library, else the index).
    bool entryInUse = false;
    for (const CLanguageEntry& e : m_languageEntries)
        entryInUse = entryInUse || (!m_currentLanguageLibraryName.empty() && e.library == m_currentLanguageLibraryName);
    std::vector<CLanguageMenuItem> items;
    for (const CFixedLanguage& l : kFixedLanguages) {
        // A configured single language keeps only its own item (1 Simplified, 3 English).
        if (m_forcedLanguageFlag && (m_forcedLanguage == kLanguageSimplified || m_forcedLanguage == kLanguageEnglish) &&
            l.index != m_forcedLanguage)
            continue;
        // English is the fallback mark: with no entry in use, any index other than Simplified and
        // Traditional marks it.
        const bool current = !entryInUse && (l.index == kLanguageEnglish
                                                 ? m_languageIndex != kLanguageSimplified &&
                                                       m_languageIndex != kLanguageTraditional
                                                 : l.index == m_languageIndex);
        items.push_back({plat::TranslateText(l.text), l.command, current});
    }
    // The entries stand before "English".
    std::vector<CLanguageMenuItem> entries;
    // Each slot has one command ID, so entries beyond the reserved range get no menu item.
    for (size_t i = 0; i < m_languageEntries.size() && i < static_cast<size_t>(kLanguageEntryCommands); ++i) {
        const CLanguageEntry& e = m_languageEntries[i];
        entries.push_back({e.displayName, kIdLanguageEntryFirst + static_cast<unsigned>(i),
                           entryInUse && e.library == m_currentLanguageLibraryName});
    }
    // When a forced Simplified has dropped the English item, the search ends at items.end() and
    // the entries go last.
    auto english = std::find_if(items.begin(), items.end(),
                                [](const CLanguageMenuItem& m) { return m.command == kIdLanguageEnglish; });
    items.insert(english, entries.begin(), entries.end());
    return items;
}

std::string CVelmoraApp::CutAtTab(const std::string& text)
{
    // "Open", a tab and "Ctrl+O" give "Open"; without a tab, find returns npos and the whole text
    // is kept.
    return text.substr(0, text.find('\t'));
}

std::string CVelmoraApp::GetMenuItemText(int menuId, uint16_t commandId) const
{
    return CutAtTab(m_host.MenuItemText(menuId, commandId));
}

bool CVelmoraApp::ParseMachineFileArgument(const std::string& commandLine)
{
    CMachineFileHeader header;
    // The members change only after the header has been parsed, so a refused argument leaves them
    // alone.
    if (!velmora::ParseMachineFileArgument(commandLine, header))
        return false;
    m_commandLineFileVersion = header.fileVersion;
    m_machineFileModelCode = static_cast<int>(header.modelCode);
    return true;
}

bool CVelmoraApp::ReconnectFileModel()
{
    m_unitFound = SearchUnits();
    if (m_unitFound) {
        m_io.ListConnectableUnits();
        // The ID compared is the option file's default, set by ApplyModelFromFile. If no unit of
        // that model is there, the default list and demonstration mode take over.
        if (m_io.IsModelFound(m_io.GetModelId())) {
            m_io.OpenUnitOfModel();
            return true;
        }
    }
    m_demonstration = true;
    m_io.ListDefaultUnits();
    m_io.SelectDefaultUnitOfModel();
    return true;
}

bool CVelmoraApp::OpenMachineFile()
{
    const std::string path = ReadMachineFileName(*m_profile);
    if (!path.empty())
        OpenDocumentFile(path);
    return true;
}

bool CVelmoraApp::SetFileModel(uint16_t modelId, const std::string& modelName)
{
    // Only the names and the ID change here; LoadModelOptions has to be called to read the options
    // of the new model.
    m_modelId = modelId;
    m_modelName = modelName;
    m_optionFileName = modelName + kModelOptionExtension;
    return true;
}

bool CVelmoraApp::LoadModelOptions()
{
    // The path is built from m_modelName, so the model name has to be set before this call.
    const std::string path = CModelOptions::OptionFilePath(m_host.ProgramFolder(), m_modelName);
    if (m_options.LoadFromFile(path) != CModelOptions::loaded) {
        m_options.SetLoaded(false);
        ShowNotice(plat::LoadString(kModelOptionMissingStringId));
        return false;
    }
    return true;
}

bool CVelmoraApp::SearchUnits()
{
    return m_io.SearchUnits();
}

bool CVelmoraApp::ConnectSelectedUnit()
{
    m_io.SelectAndOpenUnit();
    // Only state 1 ends demonstration mode; any other result leaves the flag as it was.
    if (m_io.GetState() == 1)
        m_demonstration = false;
    return true;
}

void CVelmoraApp::LoadKeyboardMap()
{
    // The defaults go in before the stored map is loaded, and the item texts come from the menus,
    // cut at the tab. A failed load is reported, but the start goes on.
    InstallDefaultKeyboardMap(m_accelerators,
                              [this](int menuId, uint16_t item) { return GetMenuItemText(menuId, item); });
    m_accelerators.UpdateWndTable();
    m_accelerators.CreateDefaultTable();
    if (!m_accelerators.Load(m_profile, KeyboardKeyName()))
        plat::MessageBox(kLoadAcceleratorsFailedText, kAppName, plat::MB_OK);
}

bool CVelmoraApp::OpenDocumentFile(const std::string& path)
{
    if (!IsReadable(path) || !m_documentOpener)
        return false;
    return m_documentOpener(path);
}

bool CVelmoraApp::OpenFileChecked(const std::string& path)
{
    // A load equal to the limit still passes; only one above it is refused.
    if (m_host.MemoryLoadPercent() > kMemoryLoadLimitPercent) {
        plat::MessageBox(plat::LoadString(kIdsNotEnoughMemory), kAppName, plat::MB_OK);
        return false;
    }
    return OpenDocumentFile(path);
}

bool CVelmoraApp::OnFileOpen(const std::function<std::string()>& chooseFile)
{
    // Tested before the chooser, so the user is not asked for a file that would then be refused;
    // that is why OpenDocumentFile follows directly.
    if (m_host.MemoryLoadPercent() > kMemoryLoadLimitPercent) {
        plat::MessageBox(plat::LoadString(kIdsNotEnoughMemory), kAppName, plat::MB_OK);
        return false;
    }
    const std::string path = chooseFile ? chooseFile() : std::string();
    return !path.empty() && OpenDocumentFile(path);
}

void CVelmoraApp::OnInstanceRequest(const std::string& fileName)
{
    // A file from another instance is opened with the checks of File Open.
    if (!fileName.empty())
        OpenFileChecked(fileName);
    // The window is shown for an empty name too, and also when the file could not be opened.
    m_host.ShowMainFrame();
}

bool CVelmoraApp::HasEnoughDiskSpace(uint64_t neededKilobytes, const std::string& path) const
{
    return velmora::HasEnoughDiskSpace(neededKilobytes, path, m_host.ProgramPath());
}

void CVelmoraApp::EnumMonitors()
{
    m_monitors = velmora::EnumMonitors(m_host.Monitors());
}

}  // namespace velmora
