// The program's selection panel in place of the stand-in: "-auto" and "-conf" start through
// it, and a connection from it ends in the main window against the simulator.
#include "spine_fixture.h"

#include "file_size_limit.h"
#include "kept_file.h"
#include "ordinary_user.h"
#include "small_file_system.h"

#include "ostrana/aide.h"
#include "ostrana/config_net.h"
#include "ostrana/selection.h"
#include "ostrana_sim.h"
#include "ostrana_sim_discovery.h"
#include "platform/cvi_net.h"

#include "ostrana/calendar.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>

namespace {

using namespace spine_test;
using namespace ostrana;

class ProgramSelection : public SpineTest {
protected:
    void SetUp() override
    {
        SpineTest::SetUp();
        ASSERT_TRUE(sim.Start());
        ASSERT_TRUE(udp.Start());
        RemapToBox(sim);
        // The program's own settings: discovery and ping on loopback.
        fs::create_directories(dir / "config" / "Ostrana");
        WriteFile(dir / "config" / "Ostrana" / "ostrana.ini",
                  "[Network]\nBroadcastAddress=127.0.0.1\nDiscoveryPort=" + std::to_string(udp.Port()) +
                      "\nPingAnswers=127.0.0.1\n");
        const char* old = std::getenv("XDG_CONFIG_HOME");
        oldConfig = old ? old : "";
        hadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        WriteFile(dir / "setup.7up", "1\r\n0\r\nBox\r\n\r\n\r\n");
        cvi::SetHostAddressProvider([](std::vector<std::string>& a) {
            a = {"127.0.0.9"};
            return true;
        });
        InstallerSelection();
    }
    void TearDown() override
    {
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        cvi::SetPinger(nullptr);
        cvi::SetHostAddressProvider(nullptr);
        SpineTest::TearDown();
    }
    void SaveInstrument(const std::string& name)
    {
        ostrana::Setup = {};
        std::strcpy(ostrana::Setup.Modele, "DQV105x4");
        std::strcpy(ostrana::Setup.NumeroSerie, "12345");
        const std::uint8_t ip[4] = {127, 0, 0, 1};
        std::memcpy(ostrana::Setup.OctetsIP, ip, 4);
        ostrana::Setup.VersionLogiciel = 2.07;
        SauverSetupAveugle(DataPath(name + ".ini"));
        ostrana::Setup = {};
    }

    ostranasim::COstranaSim sim{[] {
        ostranasim::InstrumentSettings s;
        s.model = "DQV105x4";
        s.serial = "12345";
        return s;
    }()};
    ostranasim::CDiscoveryResponder udp{sim.Instrument()};
    std::string oldConfig;
    bool hadConfig = false;
};

TEST_F(ProgramSelection, AutoConnectsTheLastInstrumentThroughThePanel)
{
    SaveInstrument("Alpha");
    SaveInstrument("Box");
    Run({"-auto"});
    EXPECT_EQ(FenPrinc[PANEL_SELECTION], 0) << "the selection panel is gone";
    ASSERT_GT(FenPrinc[kPanelMain], 0);
    EXPECT_STREQ(NomFichierScope, "Box");
    EXPECT_STREQ(NomDuScope, "DQV105x4 Box");
    EXPECT_EQ(std::string(FichierConfigCourant), DataPath("Box.ini"));
    EXPECT_TRUE(sim.Instrument().Used());
    EXPECT_TRUE(messages.empty()) << messages.front();
    ToutFermer(0);  // closes as a person would: the live display ends, the link is released
}

TEST_F(ProgramSelection, ConfPicksItsInstrumentInTheList)
{
    SaveInstrument("Alpha");
    SaveInstrument("Bench");
    Run({"-conf", "Bench.ini"});
    ASSERT_GT(FenPrinc[kPanelMain], 0);
    EXPECT_STREQ(NomFichierScope, "Bench");
    EXPECT_STREQ(NomDuScope, "DQV105x4 Bench");
    ToutFermer(0);
}

TEST_F(ProgramSelection, WithoutInstrumentsTheDiscoveryFindsTheBox)
{
    Run({});
    ASSERT_GT(FenPrinc[PANEL_SELECTION], 0);
    const int pn = FenPrinc[PANEL_NOUVEAU];
    ASSERT_GT(pn, 0);
    std::string label;
    cvi::GetLabelFromIndex(pn, nouv::LISTE_RESEAU, 0, label);
    EXPECT_EQ(label, "DQV105x4, v2.07, 12345");
    int indicator = -1;
    cvi::GetCtrlVal(FenPrinc[PANEL_SELECTION], sel::VOYANT_RESEAU, indicator);
    EXPECT_EQ(indicator, 0);
}

// A new user's road: no instrument known yet, the box found on the network, OK. The PC's own
// addresses are the system's, whose loopback interface is where the box answers: the
// address is taken as the PC's network, so no IP programming is proposed.
TEST_F(ProgramSelection, ANewBoxOnTheLoopbackNetworkConnectsFromThePanel)
{
    cvi::SetHostAddressProvider(nullptr);
    Run({});
    const int pn = FenPrinc[PANEL_NOUVEAU];
    ASSERT_GT(pn, 0);
    std::string pc;
    cvi::GetCtrlVal(pn, nouv::ADRESSE_PC, pc);
    EXPECT_NE(pc.find("127.0.0.1"), std::string::npos) << pc;
    int n = 0;
    cvi::GetNumListItems(pn, nouv::LISTE_RESEAU, n);
    ASSERT_EQ(n, 1);
    int ip[4] = {};
    for (int b = 0; b < 4; ++b)
        cvi::GetCtrlVal(pn, nouv::IP1 + b, ip[b]);
    EXPECT_EQ((std::vector<int>{ip[0], ip[1], ip[2], ip[3]}), (std::vector<int>{127, 0, 0, 1}));
    cvi::SetCtrlVal(pn, nouv::NOM, std::string("Bench"));
    ASSERT_EQ(cvi::OperateCommit(pn, nouv::OK), 0);
    EXPECT_EQ(FenPrinc[PANEL_IP], 0) << "no IP programming for an address of the PC's network";
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(FenPrinc[PANEL_NOUVEAU], 0);
    EXPECT_EQ(FenPrinc[PANEL_SELECTION], 0);
    ASSERT_GT(FenPrinc[kPanelMain], 0);
    EXPECT_GT(FenPrinc[kPanelScope], 0);
    EXPECT_STREQ(NomDuScope, "DQV105x4 Bench");
    EXPECT_TRUE(fs::exists(dir / "Bench.ini"));
    EXPECT_TRUE(sim.Instrument().Used());
    EXPECT_EQ(Link.CnxHttp, 1);
    ToutFermer(0);
    // The box reads the release on its own thread.
    EXPECT_TRUE(WaitFor([&] { return !sim.Instrument().Used(); })) << "the link is released";
}

TEST_F(ProgramSelection, TheNetworkPanelsWorkOnTheProgramsLinkPanelsAndSettings)
{
    std::strcpy(ostrana::Setup.AdresseMAC, "00-0A-0B-0C-0D-0E");
    HotePanneaux& h = Hote();
    EXPECT_EQ(h.link, &Link);
    EXPECT_EQ(h.FenPrinc, FenPrinc);
    EXPECT_EQ(h.OctetsIP, ostrana::Setup.OctetsIP);
    EXPECT_EQ(h.TacheTraceActivee, &TacheTraceActivee);
    // The network panel shows the program's MAC text and sits in the program's table.
    const int p = CreatePanelNet();
    ASSERT_GT(p, 0);
    EXPECT_EQ(FenPrinc[kPanelNet], p);
    std::string mac;
    cvi::GetCtrlVal(p, kNetMac, mac);
    EXPECT_EQ(mac, "00-0A-0B-0C-0D-0E");
    // The display, the refresh and the message reach the program's parts and message panel.
    std::vector<std::string> calls;
    Parts().FermerAffichageTrace = [&](int mode) { calls.push_back("Fermer " + std::to_string(mode)); };
    Parts().LancerAffichageTrace = [&](int mode) { calls.push_back("Lancer " + std::to_string(mode)); };
    Parts().MAJ_controleScope = [&] { calls.push_back("MAJ"); };
    h.FermerAffichageTrace(0);
    h.MAJ_controleScope();
    h.LancerAffichageTrace(16);
    EXPECT_EQ(calls, (std::vector<std::string>{"Fermer 0", "MAJ", "Lancer 16"}));
    RegisterPanels();
    FenPrinc[kPanelMain] = cvi::LoadPanel(0, kPanelMain);
    h.AfficherMessage("Network", "Please wait...");
    ASSERT_GT(FenPrinc[kPanelMessage], 0);
    std::string text;
    cvi::GetCtrlVal(FenPrinc[kPanelMessage], kMessageText, text);
    EXPECT_EQ(text, "Please wait...");
    h.EffacerMessage();
    EXPECT_EQ(FenPrinc[kPanelMessage], 0);
}

// The "?" of the new-instrument panel opens the staged guide of the language, though the panel
// names its folder "Help"; with nothing to show it, a message says so.
TEST_F(ProgramSelection, TheNewInstrumentPanelsHelpOpensTheStagedGuide)
{
    cvi::SetHostAddressProvider(nullptr);
    RepProgramme = VELMORA_BIN_DIR;
    Run({});
    const int pn = FenPrinc[PANEL_NOUVEAU];
    ASSERT_GT(pn, 0);
    std::vector<std::string> opened;
    bool shown = true;
    const OuvreurUrl previous = SetOuvreurUrl([&](const std::string& url) {
        opened.push_back(url);
        return shown;
    });
    messages.clear();
    cvi::OperateCommit(pn, nouv::AIDE);
    shown = false;
    cvi::OperateCommit(pn, nouv::AIDE);
    SetOuvreurUrl(previous);
    const std::string guide = std::string(VELMORA_BIN_DIR) + "/help/FirstConnect_gb.pdf";
    ASSERT_TRUE(fs::is_regular_file(guide));
    EXPECT_EQ(opened, (std::vector<std::string>(2, "file://" + guide)));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(MsgAucunLecteurAide[0] + guide), std::string::npos) << messages[0];
    // Closed before an instrument was chosen: no instrument files, none in the working folder.
    ToutFermer(0);
    EXPECT_FALSE(fs::exists(".CFG"));
    EXPECT_EQ(messages.size(), 1u);
}

// Every window's title names the instrument: none has an empty name between its dashes.
void ExpectNamedTitles(const std::string& name)
{
    int titled = 0;
    for (int p : cvi::Panels()) {
        std::string title;
        cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, title);
        if (title.rfind("- ", 0) != 0)
            continue;
        ++titled;
        const std::string shown = title.substr(2, title.find(" - ", 1) - 2);
        EXPECT_TRUE(shown.size() >= name.size() && shown.compare(shown.size() - name.size(), name.size(), name) == 0)
            << title << ": named " << name;
        EXPECT_EQ(title.find("  "), std::string::npos) << title;
    }
    EXPECT_GE(titled, 2) << "the control and trace windows";
}

// "-ip" on a fresh profile: the instrument takes the name of the file the road keeps it in
// ("DQV"), in the titles as the selection road gives them, in the file and in the profile, so
// the next start offers it on the selection panel under that name.
TEST_F(ProgramSelection, IpOnAFreshProfileNamesTheInstrumentByItsFile)
{
    WriteFile(dir / "setup.7up", "1\r\n0\r\n\r\n\r\n\r\n");
    ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
    ASSERT_GT(FenPrinc[kPanelMain], 0);
    EXPECT_STREQ(NomFichierScope, "DQV");
    EXPECT_STREQ(NomDuScope, "DQV105x4 DQV");
    std::string title;
    cvi::GetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "- DQV105x4 DQV - Oscilloscope Control");
    cvi::GetPanelAttribute(FenPrinc[kPanelTraceScope], cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "- DQV - Oscilloscope Trace");
    ExpectNamedTitles("DQV");
    ToutFermer(0);
    EXPECT_TRUE(fs::exists(dir / "DQV.ini"));
    EXPECT_EQ(ReadFile(dir / "setup.7up").rfind("1\r\n0\r\nDQV\r\n", 0), 0u) << ReadFile(dir / "setup.7up");
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// "-ip" to a box stored on the selection panel (its serial number in the entry's file): the road
// takes that entry, its name and its settings, and keeps them there; no second entry "DQV" is
// made. An entry of another box at the same address is not taken.
TEST_F(ProgramSelection, IpToAStoredBoxTakesItsEntry)
{
    struct Case {
        const char* road;
        const char* last;  // the instrument last used (the profile's)
    } const cases[] = {
        {"the box's entry was the last used", "Bench"},
        {"another entry was the last used", "Other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        for (const char* f : {"Bench.ini", "Bench.ini.CFG", "Other.ini", "Other.ini.CFG", "DQV.ini", "DQV.ini.CFG"})
            fs::remove(dir / f);
        WriteFile(dir / "setup.7up", std::string("1\r\n0\r\n") + c.last + "\r\n\r\n\r\n");
        // Another box, once at this address, and the box itself with its own settings.
        data = DefaultConfigScope();
        SaveInstrument("Other");
        ostrana::Setup = {};
        std::strcpy(ostrana::Setup.Modele, "DQV105x4");
        std::strcpy(ostrana::Setup.NumeroSerie, "99999");
        const std::uint8_t ip[4] = {127, 0, 0, 1};
        std::memcpy(ostrana::Setup.OctetsIP, ip, 4);
        SauverSetupAveugle(DataPath("Other.ini"));
        data = DefaultConfigScope();
        data[BaseDeTemps] = 13;
        ostrana::Setup = {};
        std::strcpy(ostrana::Setup.Modele, "DQV105x4");
        std::strcpy(ostrana::Setup.NumeroSerie, "12345");
        std::memcpy(ostrana::Setup.OctetsIP, ip, 4);
        ostrana::Setup.Fenetres[0] = {77, 66, 0, 0};
        SauverSetupAveugle(DataPath("Bench.ini"));
        ostrana::Setup = {};
        data = DefaultConfigScope();
        const std::string other = ReadFile(dir / "Other.ini");

        ASSERT_EQ(Run({"-ip", "127.0.0.1"}), 0);
        ASSERT_GT(FenPrinc[kPanelMain], 0);
        EXPECT_STREQ(NomFichierScope, "Bench");
        EXPECT_STREQ(NomDuScope, "DQV105x4 Bench");
        EXPECT_EQ(std::string(FichierConfigCourant), DataPath("Bench.ini"));
        ExpectNamedTitles("Bench");
        int top = 0, left = 0;
        cvi::GetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_TOP, top);
        cvi::GetPanelAttribute(FenPrinc[kPanelMain], cvi::ATTR_LEFT, left);
        EXPECT_EQ(top, 77) << "the entry's place of the main window";
        EXPECT_EQ(left, 66);
        const int boxTimeBase = sim.Instrument().WithSetup([](ostranasim::SimulatedSetup& b) {
            ConfigScope r;
            std::memcpy(r.bytes.data(), b.record.data(), b.record.size());
            ConversionEndianDatabase(r);
            return int(r[BaseDeTemps]);
        });
        EXPECT_EQ(boxTimeBase, 13) << "the entry's set-up sent to the box";
        ToutFermer(0);
        EXPECT_FALSE(fs::exists(dir / "DQV.ini")) << "no second entry";
        EXPECT_EQ(ReadFile(dir / "Other.ini"), other) << "another box's entry untouched";
        EXPECT_EQ(ReadFile(dir / "setup.7up").rfind("1\r\n0\r\nBench\r\n", 0), 0u) << ReadFile(dir / "setup.7up");
        EXPECT_TRUE(messages.empty()) << messages.front();
        cvi::ResetModel();
        ResetParts();
        InstallerSelection();
        std::memset(FenPrinc, 0, sizeof FenPrinc);
        ostrana::Setup = {};
    }
}

// Every road that connects to the box gives it the PC's date and time, as the first connection
// does: "-ip", the selection panel's Open ("-auto" and "-conf") and a new instrument's OK.
TEST_F(ProgramSelection, EveryRoadThatConnectsGivesTheBoxThePcsDateAndTime)
{
    struct Road {
        const char* name;
        std::function<void()> connect;
    };
    const Road roads[] = {
        {"-ip", [] { Run({"-ip", "127.0.0.1"}); }},
        {"Open (-auto)",
         [this] {
             SaveInstrument("Box");
             Run({"-auto"});
         }},
        {"Open (-conf)",
         [this] {
             SaveInstrument("Box");
             Run({"-conf", "Box.ini"});
         }},
        {"New",
         [] {
             cvi::SetHostAddressProvider(nullptr);
             Run({});
             const int pn = FenPrinc[PANEL_NOUVEAU];
             ASSERT_GT(pn, 0);
             cvi::SetCtrlVal(pn, nouv::NOM, std::string("Bench"));
             cvi::OperateCommit(pn, nouv::OK);
         }},
    };
    int day = 0;
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        ++day;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".ini" || e.path().extension() == ".CFG")
                fs::remove(e.path());
        Link.localTime = [day] {
            std::tm t{};
            t.tm_year = 2031 - 1900;
            t.tm_mon = 4;
            t.tm_mday = day;
            t.tm_hour = 7;
            t.tm_min = 8;
            t.tm_sec = 9;
            return t;
        };
        r.connect();
        ASSERT_GT(FenPrinc[kPanelMain], 0);
        EXPECT_EQ(sim.Instrument().Date(), "2031,5," + std::to_string(day));
        EXPECT_EQ(sim.Instrument().Time(), "7,8,9");
        // The recorder's clock is the one given (a record started now starts then).
        std::uint32_t given = 0;
        ConversionDate01011970(given, 2031, 5, day, 7, 8, 9);
        const std::uint32_t now = sim.Instrument().WithRecorder([](ostranasim::RecorderState& b) { return b.Now(); });
        EXPECT_GE(now, given);
        EXPECT_LE(now, given + 5);
        ToutFermer(0);
        EXPECT_TRUE(messages.empty()) << messages.front();
        cvi::ResetModel();
        ResetParts();
        InstallerSelection();
        cvi::SetHostAddressProvider([](std::vector<std::string>& a) {
            a = {"127.0.0.9"};
            return true;
        });
        std::memset(FenPrinc, 0, sizeof FenPrinc);
        ostrana::Setup = {};
        data = DefaultConfigScope();
    }
    Link.localTime = InstrumentLink().localTime;
}

// Answers the program's questions with the buttons given, in turn.
class Answers : public cvi::IDialogs {
public:
    int MessageBox(const cvi::MessageBoxRequest& r) override
    {
        asked.push_back(r.title + "|" + r.text);
        if (answers.empty())
            return r.escapeButton;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    bool SelectFile(const cvi::FileRequest&, std::string&) override { return false; }
    bool SelectFolder(const std::string&, const std::string&, std::string&) override { return false; }
    std::vector<std::string> asked;
    std::deque<int> answers;
};

// Yes to "overwrite" over an instrument of that name: the program's own save writes the new
// instrument's ".ini" and ".CFG", and a file it cannot write stays as it was, with the save's
// message, at the save and again at the close (nothing frees its name in between).
class OverwrittenInstrument : public ProgramSelection {
protected:
    // The instrument "Bench" with its files, the new-instrument panel of the running program
    // open over the box found on the network.
    void SetUp() override
    {
        ProgramSelection::SetUp();
        PrepareDataFolder();
        if (IsSkipped())
            return;
        ini = fs::path(RepConfigCourant) / "Bench.ini";
        cfg = fs::path(RepConfigCourant) / "Bench.ini.CFG";
        SaveInstrument("Bench");
        ASSERT_EQ(fs::file_size(cfg), 1642u);
        cvi::SetHostAddressProvider(nullptr);
        previous = cvi::SetDialogs(&answers);
        Run({});
        const int ps = FenPrinc[PANEL_SELECTION];
        ASSERT_GT(ps, 0);
        if (FenPrinc[PANEL_NOUVEAU] == 0)
            cvi::OperateCommit(ps, sel::NOUVEAU);
        ASSERT_GT(FenPrinc[PANEL_NOUVEAU], 0);
    }
    void TearDown() override
    {
        cvi::SetDialogs(previous);
        ProgramSelection::TearDown();
    }
    // Where the instruments' files go (the test's folder).
    virtual void PrepareDataFolder() {}
    // OK on the panel with the name "Bench", Yes to the question, then the program's close.
    void OverwriteAndClose()
    {
        const int pn = FenPrinc[PANEL_NOUVEAU];
        cvi::SetCtrlVal(pn, nouv::NOM, std::string("Bench"));
        answers.answers = {1};
        messages.clear();
        cvi::OperateCommit(pn, nouv::OK);
        ASSERT_FALSE(answers.asked.empty());
        EXPECT_EQ(answers.asked.back(),
                  "WARNING !|This filename already exists. Do you want to overwrite the existing file?");
        ToutFermer(0);
    }
    size_t Count(const std::string& message) const
    {
        return size_t(std::count(messages.begin(), messages.end(), message));
    }

    fs::path ini;
    fs::path cfg;
    Answers answers;
    cvi::IDialogs* previous = nullptr;
};

const std::string kNoConfigFile = "FILE ERROR|Cannot create configuration file '*.cfg'.";
const std::string kNoIniFile = "FILE ERROR|Cannot create '.ini' file.";

TEST_F(OverwrittenInstrument, AReadOnlyCfgStaysWithTheSavesMessage)
{
    // The user's folder and files, the ".CFG" read-only; the program runs as that user.
    ASSERT_TRUE(velmora_test::GiveToOrdinaryUser(dir.string()) && velmora_test::GiveToOrdinaryUser(ini.string()) &&
                velmora_test::GiveToOrdinaryUser(cfg.string()) &&
                velmora_test::GiveToOrdinaryUser((dir / "setup.7up").string()));
    ASSERT_EQ(::chmod(cfg.c_str(), 0444), 0);
    const auto olderCfg = velmora_test::KeptFile::Of(cfg);
    const auto olderIni = velmora_test::KeptFile::Of(ini);
    {
        velmora_test::CAsOrdinaryUser user;
        ASSERT_TRUE(user.Ok());
        OverwriteAndClose();
    }
    EXPECT_TRUE(olderCfg.Unchanged());
    EXPECT_EQ(Count(kNoConfigFile), 2u) << "at the save and at the close";
    // The ".ini" the user may write is the new instrument's.
    EXPECT_FALSE(olderIni.Unchanged());
    EXPECT_EQ(fs::file_size(ini), kIniFileSize);
    EXPECT_EQ(Count(kNoIniFile), 0u);
}

TEST_F(OverwrittenInstrument, FilesWhoseWriteIsCutBySizeLimitStay)
{
    const auto olderCfg = velmora_test::KeptFile::Of(cfg);
    const auto olderIni = velmora_test::KeptFile::Of(ini);
    {
        velmora_test::FileSizeLimit limit(1024);  // below both files' sizes
        OverwriteAndClose();
    }
    EXPECT_TRUE(olderCfg.Unchanged());
    EXPECT_TRUE(olderIni.Unchanged());
    EXPECT_EQ(Count(kNoConfigFile), 2u) << "at the save and at the close";
    EXPECT_EQ(Count(kNoIniFile), 2u);
    for (const std::string& name : velmora_test::NamesIn(dir))
        EXPECT_EQ(name.find("~writing~"), std::string::npos) << name << ": the failed writes left nothing of theirs";
}

// A disk that is full between the two writes: the new ".ini" takes the last free blocks (the
// older one's stay taken: another program holds it open), so the ".CFG" cannot be written.
class OverwrittenInstrumentOnAFullDisk : public OverwrittenInstrument {
protected:
    void PrepareDataFolder() override
    {
        disk = std::make_unique<velmora_test::SmallFileSystem>(dir / "data", 256 * 1024);
        if (!disk->Mounted())
            GTEST_SKIP() << disk->Why();
        fs::copy_file(dir / "setup.7up", dir / "data" / "setup.7up");
        RepConfigCourant = (dir / "data").string();
    }
    void TearDown() override
    {
        disk.reset();  // before the test's folder goes
        OverwrittenInstrument::TearDown();
    }
    std::unique_ptr<velmora_test::SmallFileSystem> disk;
};

TEST_F(OverwrittenInstrumentOnAFullDisk, TheCfgItsSaveCannotWriteStays)
{
    const auto olderCfg = velmora_test::KeptFile::Of(cfg);
    std::ifstream heldOpen(ini, std::ios::binary);
    ASSERT_TRUE(disk->Fill(kIniFileSize));
    OverwriteAndClose();
    EXPECT_TRUE(olderCfg.Unchanged());
    EXPECT_EQ(Count(kNoConfigFile), 2u) << "at the save and at the close";
    EXPECT_EQ(fs::file_size(ini), kIniFileSize) << "the new instrument's .ini, written at the save";
    EXPECT_EQ(Count(kNoIniFile), 1u) << "the close's, on the disk still full";
}

} // namespace
