// The settings file "setup.7up", the per-instrument ".ini" with its ".CFG", and the first run.
#include "spine_fixture.h"
#include "file_size_limit.h"
#include "kept_file.h"

#include <filesystem>
#include <random>

using namespace ostrana;
using namespace spine_test;

namespace {

using SetupFiles = SpineTest;

// A setup.7up saying the program ran before.
void WriteDone(const fs::path& dir, const std::string& rest = "0\r\nBench\r\n/xls\r\n/velmora\r\n")
{
    WriteFile(dir / "setup.7up", "1\r\n" + rest);
}

TEST_F(SetupFiles, SettingsFileRoundTripsWithCrLfLines)
{
    LangueAppli = 3;
    std::strcpy(NomFichierScope, "Bench");
    std::strcpy(RepertoireExcel, "/home/u/xls");
    std::strcpy(PathVelmora, "/opt/velmora/bin/velmora");
    SauveConfig();
    EXPECT_EQ(ReadFile(dir / "setup.7up"), "1\r\n3\r\nBench\r\n/home/u/xls\r\n/opt/velmora/bin/velmora\r\n");

    LangueAppli = 0;
    NomFichierScope[0] = RepertoireExcel[0] = PathVelmora[0] = 0;
    ChargeConfig();
    EXPECT_EQ(LangueAppli, 3);
    EXPECT_STREQ(NomFichierScope, "Bench");
    EXPECT_STREQ(RepertoireExcel, "/home/u/xls");
    EXPECT_STREQ(PathVelmora, "/opt/velmora/bin/velmora");
    EXPECT_EQ(PremConnect, 0);
    EXPECT_TRUE(messages.empty());

    // An unwritable folder loses the settings silently.
    RepConfigCourant = (dir / "missing").string();
    SauveConfig();
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(SetupFiles, GarbledSettingsAreCutToTheirBuffersAndTheLanguageHeldToFive)
{
    struct Case {
        std::string file;
        int language;
        std::size_t nameLength;
    } cases[] = {
        {"1\r\n7\r\nBench\r\n\r\n\r\n", 0, 5},
        {"1\r\n-2\r\nBench\r\n\r\n\r\n", 0, 5},
        {"1\r\nabc\r\n" + std::string(1000, 'N') + "\r\n" + std::string(5000, 'x') + "\r\n", 0, 299},
        {"1\r\n4", 4, 0},       // lines missing
        {"1\n2\nUnix\n", 2, 4}, // line feeds only
    };
    for (const Case& c : cases) {
        WriteFile(dir / "setup.7up", c.file);
        LangueAppli = 1;
        ChargeConfig();
        EXPECT_EQ(LangueAppli, c.language) << c.file.substr(0, 20);
        EXPECT_EQ(std::strlen(NomFichierScope), c.nameLength);
        EXPECT_LT(std::strlen(RepertoireExcel), std::size_t(kPathSize));
        EXPECT_LT(std::strlen(PathVelmora), std::size_t(kPathSize));
    }
    // An empty spreadsheet folder is the data folder.
    WriteDone(dir, "0\r\nBench\r\n\r\n\r\n");
    ChargeConfig();
    EXPECT_EQ(std::string(RepertoireExcel), dir.string());
    EXPECT_TRUE(messages.empty());
}

TEST_F(SetupFiles, FirstRunAsksTheLanguageAndWritesTheSettingsWithoutADriverStep)
{
    // A file whose first line is 0 runs the sequence like a missing one.
    WriteFile(dir / "setup.7up", "0\r\n0\r\nBench\r\n\r\n\r\n");
    fs::create_directories(dir / "program" / "help");
    WriteFile(dir / "program" / "help" / "Ostrana_de.pdf", "%PDF de");
    RegisterPanels();
    std::vector<int> shown;  // the panel numbers of the top-most popup, turn by turn
    cvi::SetEventPump([&] {
        std::vector<int> popups = cvi::Popups();
        int number = 0;
        if (!popups.empty() && cvi::GetPanelAttribute(popups.back(), cvi::ATTR_RESOURCE_ID, number) == 0
            && (shown.empty() || shown.back() != number))
            shown.push_back(number);
        // The person picks Deutsch on the language panel.
        if (number == kPanelLangue)
            cvi::OperateCommit(FenPrinc[kPanelLangue], kLangueDeutsch);
    });
    ChargeConfig();
    EXPECT_EQ(LangueAppli, 2);
    // No driver is installed here: no unplugging, no installation panel, no 40 s wait.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(shown, (std::vector<int>{kPanelLangue}));
    EXPECT_TRUE(cvi::Popups().empty());
    EXPECT_EQ(FenPrinc[kPanelLangue], 0);
    EXPECT_EQ(PremConnect, 1);
    EXPECT_EQ(cvi::GetWaitCursor(), 1);
    EXPECT_EQ(ReadFile(dir / "setup.7up").substr(0, 6), "1\r\n2\r\n");
    EXPECT_EQ(ReadFile(dir / "Ostrana.pdf"), "%PDF de");

    // The second start asks nothing.
    messages.clear();
    PremConnect = 0;
    ChargeConfig();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(PremConnect, 0);
    // A later start whose data folder lost its copy of the help installs it again.
    std::filesystem::remove(dir / "Ostrana.pdf");
    ChargeConfig();
    EXPECT_EQ(ReadFile(dir / "Ostrana.pdf"), "%PDF de");
}

// An ".ini" with recognisable contents, saved through SauverSetupAveugle.
void FillRecords()
{
    std::strcpy(ostrana::Setup.Modele, "OX7104");
    std::strcpy(ostrana::Setup.NumeroSerie, "SN123");
    std::strcpy(ostrana::Setup.AdresseMAC, "00-11-22-33-44-55");
    const std::uint8_t ip[4] = {192, 168, 1, 20};
    std::memcpy(ostrana::Setup.OctetsIP, ip, 4);
    std::strcpy(ostrana::Setup.RepTrace, "/traces");
    ostrana::Setup.LiaisonUSB = 1;
    ostrana::Setup.VersionLogiciel = 2.07;
    for (Fenetre& w : ostrana::Setup.Fenetres)
        w = {50, 60, 300, 400};
    ostrana::Setup.Fenetres[1] = {300, 400, 380, 540};
    PtRef[1][0] = 7;
    PtRef[3][499] = -9;
    PtRefFFT[2][1249] = 11;
    std::strcpy(UnitRef[1], "mV");
    std::strcpy(UnitRefFFT[2], "dB");
    data[ModeAppareil] = 1;
}

TEST_F(SetupFiles, TheIniRoundTripsWithItsCfgAndHasItsSize)
{
    FillRecords();
    const SetupAppli saved = ostrana::Setup;
    const fs::path ini = dir / "Bench.ini";
    SauverSetupAveugle(ini.string());
    EXPECT_EQ(fs::file_size(ini), kIniFileSize);
    EXPECT_EQ(fs::file_size(dir / "Bench.ini.CFG"), 1642u);
    const std::string bytes = ReadFile(ini);
    EXPECT_EQ(bytes.substr(0, 21), "Ostrana SETUP\n#BEGIN\n");
    EXPECT_EQ(bytes.substr(kIniFileSize - 6), "\n#END\n");
    EXPECT_EQ(bytes.substr(21, 6), "OX7104");

    ostrana::Setup = {};
    RazTableauPtRef(55);
    data = DefaultConfigScope();
    EXPECT_EQ(LireSetupAveugle(ini.string(), 0), 1);
    EXPECT_EQ(std::memcmp(&ostrana::Setup, &saved, sizeof ostrana::Setup), 0);
    EXPECT_EQ(PtRef[1][0], 7);
    EXPECT_EQ(PtRef[3][499], -9);
    EXPECT_EQ(PtRefFFT[2][1249], 11);
    EXPECT_STREQ(UnitRef[1], "mV");
    EXPECT_STREQ(UnitRefFFT[2], "dB");
    EXPECT_EQ(int(data[ModeAppareil]), 1);
    // The address comes from the ".ini", not from the ".CFG".
    EXPECT_STREQ(data[AdresseIPAppareil], "192.168.1.20");
    EXPECT_TRUE(messages.empty());
}

// The settings file and an instrument's ".ini" with its ".CFG", saved over older files on a
// disk that takes fewer bytes than them (a file size limit, as a full disk): each older file
// stays, the same file with the same bytes, with no file of the save's own beside it.
TEST_F(SetupFiles, SavesTheDiskCutsShortKeepTheOlderFiles)
{
    FillRecords();
    const velmora_test::KeptFile settings =
        velmora_test::KeptFile::Make(dir / "setup.7up", "1\r\n0\r\nAn older bench\r\n/xls\r\n/velmora\r\n");
    const velmora_test::KeptFile ini = velmora_test::KeptFile::Make(dir / "Bench.ini", "an older ini");
    const velmora_test::KeptFile cfg = velmora_test::KeptFile::Make(dir / "Bench.ini.CFG", "an older set-up");
    const std::vector<std::string> before = velmora_test::NamesIn(dir);
    {
        velmora_test::FileSizeLimit limit(4);  // below even the shortest settings file
        SauveConfig();
        SauverSetupAveugle(ini.Path().string());
    }
    EXPECT_TRUE(settings.Unchanged());
    EXPECT_TRUE(ini.Unchanged());
    EXPECT_TRUE(cfg.Unchanged());
    EXPECT_EQ(velmora_test::NamesIn(dir), before);
    EXPECT_FALSE(messages.empty());  // the ".ini" save says that it failed
}

TEST_F(SetupFiles, SavedWindowsAreKeptOnTheScreen)
{
    ostrana::Setup.Fenetres[0] = {5, 3000, 0, 0};
    ostrana::Setup.Fenetres[1] = {5000, -40, 380, 540};
    ostrana::Setup.Fenetres[2] = {450, 540, 380, 540};
    SauverSetupAveugle((dir / "W.ini").string());
    LargMonitor = 1920;
    HautMonitor = 1080;
    LireSetupAveugle((dir / "W.ini").string(), 0);
    EXPECT_EQ(ostrana::Setup.Fenetres[0].top, 20);
    EXPECT_EQ(ostrana::Setup.Fenetres[0].left, 1900);
    // A top beyond the screen keeps the title bar on it, like the left.
    EXPECT_EQ(ostrana::Setup.Fenetres[1].top, 1060);
    EXPECT_EQ(ostrana::Setup.Fenetres[1].left, 0);
    EXPECT_EQ(ostrana::Setup.Fenetres[1].height, 380);
    EXPECT_EQ(ostrana::Setup.Fenetres[2].top, 450);
    EXPECT_EQ(ostrana::Setup.Fenetres[2].left, 540);
}

TEST_F(SetupFiles, HostileIniFilesAreRefusedBeforeAnythingIsCopied)
{
    FillRecords();
    SauverSetupAveugle((dir / "Good.ini").string());
    const std::string good = ReadFile(dir / "Good.ini");
    std::mt19937 random(5);
    std::string noise(kIniFileSize, '\0');
    for (char& c : noise)
        c = char(random());
    std::string noMarker = good;
    noMarker.replace(14, 6, "#BEGYN");
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"random", noise},
        {"no marker", noMarker},
        {"one byte short", good.substr(0, kIniFileSize - 1)},
        {"one byte long", good + "x"},
        {"header only", good.substr(0, 50)},
    };
    for (const Case& c : cases) {
        const fs::path ini = dir / "Bad.ini";
        WriteFile(ini, c.bytes);
        fs::copy_file(dir / "Good.ini.CFG", dir / "Bad.ini.CFG", fs::copy_options::overwrite_existing);
        ostrana::Setup = {};
        std::strcpy(ostrana::Setup.Modele, "KEEP");
        const SetupAppli before = ostrana::Setup;
        PtRef[1][0] = 5;
        messages.clear();
        data = DefaultConfigScope();
        EXPECT_EQ(LireSetupAveugle(ini.string(), 0), 1) << c.name;  // the .CFG still loads
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0], "FILE ERROR|Wrong '.ini' file.") << c.name;
        EXPECT_EQ(std::memcmp(&ostrana::Setup, &before, sizeof ostrana::Setup), 0) << c.name;
        EXPECT_EQ(PtRef[1][0], 0) << c.name;
        EXPECT_EQ(int(data[ModeAppareil]), 1) << c.name;
    }
    // A marker anywhere in the first 49 bytes, in any case, is found.
    std::string moved = "Ostrana   SETUP\n#begin\n" + good.substr(21);
    WriteFile(dir / "Moved.ini", moved);
    fs::copy_file(dir / "Good.ini.CFG", dir / "Moved.ini.CFG");
    messages.clear();
    LireSetupAveugle((dir / "Moved.ini").string(), 0);
    EXPECT_TRUE(messages.empty());
    EXPECT_STREQ(ostrana::Setup.Modele, "OX7104");
}

TEST_F(SetupFiles, AMissingIniGivesTheDefaultsAndTheFlagSkipsTheFile)
{
    ostrana::Setup.OctetsIP[0] = 10;
    std::strcpy(ostrana::Setup.NumeroSerie, "SN9");
    ostrana::Setup.VersionLogiciel = 1.9;
    ostrana::Setup.InfosVoies = 1;
    ostrana::Setup.LiaisonUSB = 1;
    std::strcpy(data[AdresseIPAppareil], "10.1.2.3");
    PtRef[0][0] = 3;
    EXPECT_EQ(LireSetupAveugle((dir / "None.ini").string(), 0), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "FILE ERROR|Cannot find '.ini' file.");
    EXPECT_STREQ(ostrana::Setup.Modele, "NONAME");
    EXPECT_STREQ(ostrana::Setup.InfoIdent, "xxx");
    EXPECT_STREQ(ostrana::Setup.AdresseMAC, "xx-xx-xx-xx-xx-xx");
    EXPECT_EQ(std::string(ostrana::Setup.RepFonction), dir.string() + "/FCT");
    EXPECT_EQ(std::string(ostrana::Setup.RepTrace), dir.string());
    EXPECT_EQ(ostrana::Setup.LiaisonUSB, 0);
    EXPECT_EQ(ostrana::Setup.Fenetres[1].top, 555);  // below the main window with the FFT rows (1920 x 1080)
    EXPECT_EQ(ostrana::Setup.Fenetres[1].left, 5);
    EXPECT_EQ(ostrana::Setup.Fenetres[4].height, 464);
    EXPECT_EQ(ostrana::Setup.Fenetres[6].left, LargMonitor - 210);
    EXPECT_EQ(ostrana::Setup.Fenetres[6].top, 30);
    // What the defaults keep.
    EXPECT_EQ(ostrana::Setup.OctetsIP[0], 10);
    EXPECT_STREQ(ostrana::Setup.NumeroSerie, "SN9");
    EXPECT_EQ(ostrana::Setup.VersionLogiciel, 1.9);
    EXPECT_EQ(ostrana::Setup.InfosVoies, 1);
    EXPECT_EQ(PtRef[0][0], 0);
    EXPECT_EQ(int(data[VoieActive[0]]), 1);
    EXPECT_EQ(int(data[VoieActive[1]]), 1);
    EXPECT_EQ(int(data[ConfigChargee]), 1);

    messages.clear();
    LireSetupAveugle((dir / "None.ini").string(), 1);
    EXPECT_TRUE(messages.empty());
}

// The first places of the live trace and FFT windows: side by side below the main window, they
// share the screen's width and the height left below it, and keep a least size on small screens.
TEST_F(SetupFiles, TheDefaultTraceWindowsFillTheScreenBelowTheMainWindow)
{
    // Where the screen has room, below the main window grown for the FFT rows (it ends above
    // 555 then); else below its tallest mode panel.
    struct Screen {
        int width, height;
        int traceTop, traceWidth, traceHeight;
    } const screens[] = {
        {1600, 1000, 555, 790, 405},
        {1920, 1080, 555, 950, 485},
        {1280, 960, 540, 630, 380},
        {1024, 768, 490, 540, 380},
    };
    for (const Screen& sc : screens) {
        LargMonitor = sc.width;
        HautMonitor = sc.height;
        LireSetupAveugle((dir / "None.ini").string(), 1);
        const Fenetre trace = ostrana::Setup.Fenetres[1], fft = ostrana::Setup.Fenetres[2];
        const std::string at = std::to_string(sc.width) + "x" + std::to_string(sc.height);
        EXPECT_EQ(trace.width, sc.traceWidth) << at;
        EXPECT_EQ(trace.height, sc.traceHeight) << at;
        EXPECT_EQ(trace.top, sc.traceTop) << at;
        EXPECT_EQ(fft.top, trace.top) << at;
        EXPECT_EQ(fft.width, trace.width) << at;
        EXPECT_EQ(fft.height, trace.height) << at;
        EXPECT_GT(fft.left, trace.left + trace.width) << at << ": the FFT window beside the trace window";
        if (sc.width >= 2 * 540 + 20) {
            EXPECT_LE(fft.left + fft.width, sc.width) << at;
            EXPECT_LE(trace.top + trace.height, sc.height - 20) << at;
        }
    }
    LargMonitor = 1920;
    HautMonitor = 1080;
}

TEST_F(SetupFiles, SavingSwitchesOffMathAndMissingChannelsInTheCfg)
{
    for (int ch = 0; ch < 4; ++ch) {
        data[VoieActive[ch]] = 1;
        data[MemoireAffichee[ch]] = 1;
    }
    data[MathActive[1]] = 1;
    Link.Appareil2Voies = 1;
    SauverSetupAveugle((dir / "Two.ini").string());
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(int(data[MemoireAffichee[ch]]), 0);
    EXPECT_EQ(int(data[VoieActive[0]]), 1);
    EXPECT_EQ(int(data[VoieActive[1]]), 0);  // stays off in data too
    data = DefaultConfigScope();
    ASSERT_EQ(ChargeConfigScope((dir / "Two.ini.CFG").string(), 1), 1);
    EXPECT_EQ(int(data[VoieActive[0]]), 1);
    EXPECT_EQ(int(data[VoieActive[1]]), 0);
    EXPECT_EQ(int(data[VoieActive[2]]), 0);
    EXPECT_EQ(int(data[VoieActive[3]]), 0);

    // An ".ini" that cannot be created: the message, and the ".CFG" is still written.
    fs::create_directories(dir / "Dir.ini");
    SauverSetupAveugle((dir / "Dir.ini").string());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "FILE ERROR|Cannot create '.ini' file.");
    EXPECT_TRUE(fs::exists(dir / "Dir.ini.CFG"));
}

// Links planted at the set-up's names never lead the save elsewhere: the files they name stay as
// they were, and the set-up is written under its own names.
TEST_F(SetupFiles, LinksAtTheSetupNamesAreReplacedNotFollowed)
{
    WriteFile(dir / "victim", "the victim's own file");
    fs::create_symlink(dir / "victim", dir / "Linked.ini");
    fs::create_symlink(dir / "victim", dir / "Linked.ini.CFG");
    SauverSetupAveugle((dir / "Linked.ini").string());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadFile(dir / "victim"), "the victim's own file");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "Linked.ini")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "Linked.ini.CFG")));
    EXPECT_EQ(ChargeConfigScope((dir / "Linked.ini.CFG").string(), 1), 1);
}

TEST_F(SetupFiles, ReferenceTracesClearByChannelOrAll)
{
    PtRef[0][0] = 0;
    PtRef[0][5] = 4;  // first point clear: the points stay
    PtRef[2][0] = 1;
    PtRefFFT[2][499] = 2;
    PtRefFFT[2][500] = 3;  // beyond the first 500 FFT points
    std::strcpy(UnitRef[0], "V");
    std::strcpy(UnitRef[2], "A");
    RazTableauPtRef(0);
    RazTableauPtRef(2);
    EXPECT_EQ(PtRef[0][5], 4);
    EXPECT_STREQ(UnitRef[0], "");
    EXPECT_EQ(PtRef[2][0], 0);
    EXPECT_EQ(PtRefFFT[2][499], 0);
    EXPECT_EQ(PtRefFFT[2][500], 3);
    RazTableauPtRef(7);
    EXPECT_EQ(PtRef[0][5], 4);
    RazTableauPtRef(55);
    EXPECT_EQ(PtRef[0][5], 0);
}

} // namespace
