#include "ostrana/selection.h"

#include "ostrana/config_scope.h"
#include "ostrana/langue.h"
#include "closed_port.h"
#include "kept_file.h"
#include "ostrana_sim.h"
#include "ostrana_sim_discovery.h"
#include "platform/cvi_net.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_time.h"
#include "platform/visa_backend.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ostrana;

// Message boxes answered from a script (button numbers), each one noted.
class Dialogs : public cvi::IDialogs {
public:
    // The text is noted before the answer is looked up, so a box nobody scripted still shows in
    // the list. With no answer left it returns the request's own escape button, and the code under
    // test goes on as if the box had been dismissed.
    int MessageBox(const cvi::MessageBoxRequest& r) override
    {
        shown.push_back(r.title + " / " + r.text);
        if (answers.empty())
            return r.escapeButton;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    bool SelectFile(const cvi::FileRequest&, std::string&) override { return false; }
    bool SelectFolder(const std::string&, const std::string&, std::string&) override { return false; }
    std::vector<std::string> shown;
    std::deque<int> answers;
};

// The defaults describe the same box as the fixture's simulator: same model, same serial number
// and a loopback address it answers on. A test changes only the fields it is about.
struct Instrument {
    std::string model = "DQV105x4";
    std::string serial = "12345";
    std::string mac = "00-0A-95-9D-68-16";
    std::uint8_t ip[4] = {127, 0, 0, 1};
    std::int32_t usb = 0;
    double version = 2.07;
};

// A ".ini" as the program writes it: header, Setup, the reference traces, trailer.
void WriteIni(const fs::path& path, const Instrument& i)
{
    // The buffer starts as zero bytes, because the texts below are copied without a terminator:
    // the zeros after "12345" are what ends it when it is read back as a C string.
    std::string setup(ChampsSetup::kTaille, '\0');
    std::memcpy(&setup[ChampsSetup::Modele], i.model.data(), i.model.size());
    std::memcpy(&setup[ChampsSetup::NumeroSerie], i.serial.data(), i.serial.size());
    std::memcpy(&setup[ChampsSetup::AdresseMAC], i.mac.data(), i.mac.size());
    std::memcpy(&setup[ChampsSetup::OctetsIP], i.ip, 4);
    // The numbers are copied as raw bytes at their offsets, which avoids any alignment demand on
    // the buffer and leaves them in the machine's own byte order.
    std::memcpy(&setup[ChampsSetup::LiaisonUSB], &i.usb, 4);
    std::memcpy(&setup[ChampsSetup::VersionLogiciel], &i.version, 8);
    std::ofstream out(path, std::ios::binary);
    // Streaming std::string objects writes their full length, so the zero bytes inside the set-up
    // and the reference part reach the file instead of ending the text early.
    out << "Ostrana SETUP\n#BEGIN\n" << setup << std::string(28240, '\0') << "\n#END\n";
}

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cvi::ResetModel();
        cvi::SetDialogs(&dialogs);
        cvi::SetClock(&clock);
        folder = fs::path(::testing::TempDir()) / ("ostrana_selection_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "by-id");
        ASSERT_TRUE(sim.Start());
        ASSERT_TRUE(udp.Start());
        link.settings.commandPort = sim.CommandPort().Port();
        link.settings.curvePort = sim.CurvePort().Port();
        link.records.identity = reinterpret_cast<SetupIdentity*>(selection.setup);
        link.records.VersionLogiciel = reinterpret_cast<double*>(selection.setup + ChampsSetup::VersionLogiciel);
        link.records.AdresseIPAppareil = data[AdresseIPAppareil];
        selection.dossierDonnees = folder.string();
        selection.dossierProgramme = "/opt/ostrana";
        selection.recherche.ponts = std::make_unique<CPontsParId>((folder / "by-id").string());
        selection.recherche.reglages.adresseDiffusion = "127.0.0.1";
        selection.recherche.reglages.portDecouverte = udp.Port();
        // Discovery answers with the program's own wait (see reseau_test.cpp).
        // As the program's own: the ".ini", then the set-up database beside it.
        selection.hooks.SauverSetupAveugle = [this](const std::string& path) {
            saved.push_back(path);
            if (saveFails)
                return false;
            std::ofstream out(path, std::ios::binary);
            out << "Ostrana SETUP\n#BEGIN\n";
            out.write(reinterpret_cast<const char*>(selection.setup), ChampsSetup::kTaille);
            std::ofstream(path + ".CFG", std::ios::binary) << "new database";
            return true;
        };
        // As the program's own: the instrument's address goes into the set-up database.
        selection.hooks.LireSetupAveugle = [this](const std::string& path, int defaults) {
            read.push_back(path + (defaults ? " defaults" : ""));
            const std::uint8_t* o = selection.setup + ChampsSetup::OctetsIP;
            std::snprintf(data[AdresseIPAppareil], kAdresseIPSize, "%d.%d.%d.%d", o[0], o[1], o[2], o[3]);
            return 0;
        };
        selection.hooks.FenetrePrincipale = [this](int autotest) { mainWindow.push_back(autotest); };
        selection.Enregistrer();
        cvi::SetPinger([](const std::string& a, int) { return a == "127.0.0.1"; });
        cvi::SetHostAddressProvider([](std::vector<std::string>& a) {
            a = {"127.0.0.9"};
            return true;
        });
    }
    void TearDown() override
    {
        cvi::SetDialogs(nullptr);
        cvi::SetClock(nullptr);
        cvi::SetPinger(nullptr);
        cvi::SetHostAddressProvider(nullptr);
        plat::visa::SetUsbRawBackend(nullptr);
        cvi::ResetModel();
        LangueAppli = 0;
        data = ConfigScope{};
        fs::remove_all(folder);
    }
    int Panel(int n) const { return selection.FenPrinc[n]; }
    std::string Text(int panel, int control) const
    {
        std::string t;
        cvi::GetCtrlVal(panel, control, t);
        return t;
    }
    int Int(int panel, int control) const
    {
        int v = -1;
        cvi::GetCtrlVal(panel, control, v);
        return v;
    }
    int Dimmed(int panel, int control) const
    {
        int v = -1;
        cvi::GetCtrlAttribute(panel, control, cvi::ATTR_DIMMED, v);
        return v;
    }
    std::vector<std::string> Entries(int panel, int control) const
    {
        int n = 0;
        cvi::GetNumListItems(panel, control, n);
        std::vector<std::string> out(std::size_t(n > 0 ? n : 0));
        for (int i = 0; i < n; ++i)
            cvi::GetLabelFromIndex(panel, control, i, out[std::size_t(i)]);
        return out;
    }

    Dialogs dialogs;
    cvi::FakeClock clock;
    fs::path folder;
    // The settings are filled in by a lambda called on the spot, because the simulator takes them
    // in its constructor. Model and serial number match the defaults of Instrument above.
    ostranasim::COstranaSim sim{[] {
        ostranasim::InstrumentSettings s;
        s.model = "DQV105x4";
        s.serial = "12345";
        return s;
    }()};
    // The responder speaks for the simulator's own instrument, so discovery and the command port
    // describe one box. It has to be declared after the simulator it refers to.
    ostranasim::CDiscoveryResponder udp{sim.Instrument()};
    InstrumentLink link;
    CSelection selection{link};
    std::vector<std::string> saved, read;
    bool saveFails = false; // the set-up save fails (a full disk), as it says itself
    std::vector<int> mainWindow;
};

TEST_F(SelectionTest, WithoutAnyIniTheNewInstrumentPanelOpens)
{
    // Language 1 selects the English texts that the titles below are compared with; TearDown sets
    // it back to 0.
    LangueAppli = 1;
    selection.AffichePanelCom();
    ASSERT_NE(Panel(PANEL_SELECTION), 0);
    ASSERT_NE(Panel(PANEL_NOUVEAU), 0);
    EXPECT_EQ(cvi::Popups().back(), Panel(PANEL_NOUVEAU));
    std::string title;
    cvi::GetPanelAttribute(Panel(PANEL_SELECTION), cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "Start of an oscilloscope");
    cvi::GetPanelAttribute(Panel(PANEL_NOUVEAU), cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "Creation of a new instrument:");
    std::string cancel;
    cvi::GetCtrlAttribute(Panel(PANEL_NOUVEAU), nouv::ANNULER, cvi::ATTR_LABEL_TEXT, cancel);
    // The button keeps its French text although the titles above come out in English under the
    // same language.
    EXPECT_EQ(cancel, "__Annuler");
    // The discovery ran: the box on the network, the PC's address prefilled by class.
    EXPECT_EQ(Entries(Panel(PANEL_NOUVEAU), nouv::LISTE_RESEAU), std::vector<std::string>{"DQV105x4, v2.07, 12345"});
    EXPECT_EQ(Text(Panel(PANEL_NOUVEAU), nouv::ADRESSE_PC), "Computer IP address : 127.0.0.9\n ");
    EXPECT_EQ(Int(Panel(PANEL_NOUVEAU), nouv::IP1), 127);
    EXPECT_EQ(selection.typeCom, 0);
    EXPECT_EQ(Dimmed(Panel(PANEL_NOUVEAU), nouv::IP1), 0);
    // The indicators rest while it is open.
    clock.Advance(2 * kIntervalleVoyants);
    // Two full intervals have passed, so a timer still running would be due; 0 shows that it is
    // suspended and not merely waiting.
    EXPECT_EQ(cvi::ProcessTimers(), 0);
    // Cancel closes it and the selection panel stays, its indicators ticking again.
    ASSERT_EQ(cvi::OperateCommit(Panel(PANEL_NOUVEAU), nouv::ANNULER), 0);
    EXPECT_EQ(Panel(PANEL_NOUVEAU), 0);
    EXPECT_EQ(cvi::Popups().back(), Panel(PANEL_SELECTION));
    clock.Advance(2 * kIntervalleVoyants);
    // One call fires the timer once although two intervals have gone by: missed ticks are not made
    // up.
    EXPECT_EQ(cvi::ProcessTimers(), 1);
}

TEST_F(SelectionTest, PreviewFollowsTheListAndDeletingTheLastDimsConnect)
{
    Instrument alpha;
    alpha.model = "DQV105W4";
    alpha.usb = 1;
    WriteIni(folder / "Alpha.ini", alpha);
    Instrument beta;
    beta.serial = "777";
    const std::uint8_t ip[4] = {192, 168, 1, 77};
    std::memcpy(beta.ip, ip, 4);
    WriteIni(folder / "Beta.ini", beta);
    std::ofstream(folder / "Beta.ini.CFG") << "cfg";
    std::ofstream(folder / "Beta.ini.cfg") << "lower";
    // The last used name is given in lower case while the file is "Beta.ini". The entry is
    // expected to be found whatever the case, and the panel to open on it instead of on the first
    // one, Alpha.
    std::strcpy(selection.NomFichierScope, "beta");
    selection.AffichePanelCom();
    const int p = Panel(PANEL_SELECTION);
    EXPECT_EQ(Panel(PANEL_NOUVEAU), 0);
    EXPECT_EQ(Entries(p, sel::LISTE), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(Text(p, sel::NOM), "Beta");
    EXPECT_EQ(Text(p, sel::SERIE), "777");
    EXPECT_EQ(Text(p, sel::MAC), "00-0A-95-9D-68-16");
    EXPECT_EQ((std::vector<int>{Int(p, sel::IP1), Int(p, sel::IP2), Int(p, sel::IP3), Int(p, sel::IP4)}),
              (std::vector<int>{192, 168, 1, 77}));
    // Link 0 is the network, where the address bytes can be used; Alpha below is stored with link
    // 1, USB, where they are dimmed.
    EXPECT_EQ(Int(p, sel::LIAISON), 0);
    EXPECT_EQ(Dimmed(p, sel::IP1), 0);
    EXPECT_EQ(Dimmed(p, sel::VOYANT_WIFI), 1) << "no W in the model";

    ASSERT_EQ(cvi::OperateSetIndex(p, sel::LISTE, 0), 0);
    EXPECT_EQ(Text(p, sel::NOM), "Alpha");
    EXPECT_EQ(Int(p, sel::LIAISON), 1);
    EXPECT_EQ(Dimmed(p, sel::IP1), 1);
    EXPECT_EQ(Dimmed(p, sel::VOYANT_WIFI), 0);

    // No keeps everything; Yes deletes the instrument's ".ini" and its ".ini.CFG".
    cvi::OperateSetIndex(p, sel::LISTE, 1);
    // Button 2 stands for No and button 1 for Yes, so the same commit is made twice and only the
    // second may touch the files.
    dialogs.answers = {2};
    cvi::OperateCommit(p, sel::SUPPRIMER);
    EXPECT_TRUE(fs::exists(folder / "Beta.ini"));
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back(), "WARNING ! / Are you sure you want to erase the instrument?");
    dialogs.answers = {1};
    cvi::OperateCommit(p, sel::SUPPRIMER);
    EXPECT_FALSE(fs::exists(folder / "Beta.ini"));
    EXPECT_FALSE(fs::exists(folder / "Beta.ini.CFG"));
    EXPECT_EQ(Entries(p, sel::LISTE), std::vector<std::string>{"Alpha"});

    // Alpha is now the only entry, at index 0. Deleting it leaves nothing to show, so the preview
    // must be blanked and the buttons that need an instrument dimmed.
    cvi::OperateSetIndex(p, sel::LISTE, 0);
    dialogs.answers = {1};
    cvi::OperateCommit(p, sel::SUPPRIMER);
    EXPECT_TRUE(Entries(p, sel::LISTE).empty());
    EXPECT_EQ(Text(p, sel::NOM), "");
    EXPECT_EQ(Text(p, sel::SERIE), "");
    EXPECT_EQ(Int(p, sel::IP1), 0);
    EXPECT_EQ(Dimmed(p, sel::CONNECTER), 1);
    EXPECT_EQ(Dimmed(p, sel::SUPPRIMER), 1);
    EXPECT_EQ(Dimmed(p, sel::IP1), 1);
    // A dimmed control refuses the commit with this code, so Connect cannot be run on an empty
    // selection.
    EXPECT_EQ(cvi::OperateCommit(p, sel::CONNECTER), cvi::UIE_NOT_ACCESSIBLE);
}

TEST_F(SelectionTest, IndicatorsComeFromTheAvailabilityTestAndTheTimer)
{
    ostranasim::CUsbRawDevice device(sim.Instrument());
    // The USB side is now the same simulated instrument as the network side, so both indicators
    // can light for one box.
    plat::visa::SetUsbRawBackend(&device);
    Instrument i;
    i.model = "DQV105W4";
    WriteIni(folder / "Box.ini", i);
    selection.AffichePanelCom();
    const int p = Panel(PANEL_SELECTION);
    EXPECT_EQ(Int(p, sel::VOYANT_RESEAU), 1);
    EXPECT_EQ(Int(p, sel::VOYANT_USB), 1);
    // The W in the model makes the Wi-Fi indicator available, not lit; here it stays out while the
    // other two are on.
    EXPECT_EQ(Int(p, sel::VOYANT_WIFI), 0);
    // Unplugged: the next tick puts the USB indicator out.
    device.SetPresent(false);
    sim.Instrument().WithSetup([](auto&) { return 0; });
    // A hundredth of a second beyond the interval makes sure the timer is due despite rounding.
    clock.Advance(kIntervalleVoyants + 0.01);
    EXPECT_GE(cvi::ProcessTimers(), 1);
    EXPECT_EQ(Int(p, sel::VOYANT_USB), 0);
    // The address still answers the ping, so losing USB must not put the network indicator out.
    EXPECT_EQ(Int(p, sel::VOYANT_RESEAU), 1);
}

TEST_F(SelectionTest, ConnectDownloadsPendingFilesSendsTheSetupAndBuildsTheMainWindow)
{
    WriteIni(folder / "Box.ini", Instrument{});
    std::vector<std::string> downloaded, messages;
    selection.hooks.ListeFichierScope = [](ViSession, std::vector<std::string>& names) {
        names = {"A.TRC", "B.REC"};
        // The value returned is the number of names, and it agrees with the two put in the list.
        return 2;
    };
    selection.hooks.RapatriementFichiers = [&](const std::vector<std::string>& n) { downloaded = n; };
    selection.hooks.AfficherMessage = [&](int, const std::string& t, const std::string& m) {
        messages.push_back(t + " / " + m);
    };
    selection.AffichePanelCom();
    const int p = Panel(PANEL_SELECTION);
    // Opening the panel may already have exchanged commands; clearing here leaves only what
    // Connect itself sends.
    sim.Instrument().ClearTranscript();
    ASSERT_EQ(cvi::OperateCommit(p, sel::CONNECTER), 0);
    EXPECT_EQ(messages, std::vector<std::string>{"WARNING ! / Files are found on the instrument.\n Download in progress ..."});
    EXPECT_EQ(downloaded, (std::vector<std::string>{"A.TRC", "B.REC"}));
    EXPECT_EQ(mainWindow, std::vector<int>{0}) << "no self-test failure";
    EXPECT_EQ(read, std::vector<std::string>{(folder / "Box.ini").string()});
    EXPECT_FALSE(cvi::PanelExists(p));
    // The display name joins the model stored in the set-up with the file name without its
    // extension.
    EXPECT_STREQ(selection.NomDuScope, "DQV105x4 Box");
    EXPECT_STREQ(data[MasqueSousReseau], "255.255.255.0");
    const std::string t = sim.Instrument().Transcript();
    EXPECT_NE(t.find("SYST:SET #"), std::string::npos) << "the PC's set-up is sent";
    // The form with "#" carries the set-up to the instrument and the form with "?" asks for the
    // instrument's own. Finding only the first proves the direction of the transfer.
    EXPECT_EQ(t.find(":SYST:SET?"), std::string::npos);
    // The connection made by the commit is still open, and TearDown does not close it, so a test
    // that connects ends both sessions itself.
    link.CloseComm(link.session, 1);
    link.CloseCommHTTP(link.HTTP_session);
}

TEST_F(SelectionTest, BothInRecorderModeTheInstrumentsSetupIsRead)
{
    WriteIni(folder / "Box.ini", Instrument{});
    // The mode has to be recorder on both sides for this case: the simulator is set here, and the
    // PC's database by the hook below.
    sim.Instrument().WithSetup([](ostranasim::SimulatedSetup& s) {
        s.mode = "REC";
        return 0;
    });
    selection.hooks.LireSetupAveugle = [](const std::string&, int) {
        data[ModeAppareil] = 1;
        // This hook replaces the fixture's, which filled in the address, so it must supply the
        // address the link connects to.
        std::strcpy(data[AdresseIPAppareil], "127.0.0.1");
        return 1;
    };
    selection.AffichePanelCom();
    sim.Instrument().ClearTranscript();
    cvi::OperateCommit(Panel(PANEL_SELECTION), sel::CONNECTER);
    const std::string t = sim.Instrument().Transcript();
    EXPECT_NE(t.find(":SYST:SET?"), std::string::npos);
    // The reverse of the test before: the instrument's set-up is asked for and the PC's is not
    // sent over it.
    EXPECT_EQ(t.find("SYST:SET #"), std::string::npos);
    link.CloseComm(link.session, 1);
    link.CloseCommHTTP(link.HTTP_session);
}

TEST_F(SelectionTest, FailedConnectionsKeepThePanel)
{
    Instrument far;
    const std::uint8_t ip[4] = {127, 0, 0, 1};
    std::memcpy(far.ip, ip, 4);
    WriteIni(folder / "Box.ini", far);
    selection.AffichePanelCom();
    const int p = Panel(PANEL_SELECTION);
    // A name without its file.
    cvi::SetCtrlVal(p, sel::NOM, std::string("Nowhere"));
    cvi::OperateCommit(p, sel::CONNECTER);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0], "FILE ERROR / Cannot open the file.");
    // Nothing answers at the port.
    cvi::SetCtrlVal(p, sel::NOM, std::string("Box"));
    // The numbers are read while the simulator runs, because they are needed after Stop to keep
    // the same two ports closed for the attempt.
    const int commandPort = sim.CommandPort().Port(), curvePort = sim.CurvePort().Port();
    sim.Stop();
    const velmora_test::ClosedPort commandGone(commandPort), curveGone(curvePort);
    cvi::OperateCommit(p, sel::CONNECTER);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    // A backwards search from position 0 can match only at the start, so this checks the beginning
    // of the message and leaves the wording after the colon free.
    EXPECT_EQ(dialogs.shown[1].rfind("COMMUNICATION ERROR / The attempt to connect to the oscilloscope failed:", 0), 0u);
    EXPECT_TRUE(cvi::PanelExists(p));
    EXPECT_TRUE(mainWindow.empty());
}

TEST_F(SelectionTest, NewNetworkInstrumentOverwritesOnlyItsOwnEntry)
{
    WriteIni(folder / "Bench.ini", Instrument{});
    WriteIni(folder / "Bench2.ini", Instrument{});
    std::ofstream(folder / "Bench.ini.CFG") << "old";
    udp.SetIdentifier("BOX-A");
    selection.AffichePanelCom();
    const int ps = Panel(PANEL_SELECTION);
    cvi::OperateCommit(ps, sel::NOUVEAU);
    const int pn = Panel(PANEL_NOUVEAU);
    ASSERT_NE(pn, 0);
    EXPECT_EQ(Entries(pn, nouv::LISTE_RESEAU).size(), 1u);
    // The address of the answer, picked from the network list.
    cvi::OperateSetIndex(pn, nouv::LISTE_RESEAU, 0);
    cvi::CallCtrlCallback(pn, nouv::LISTE_RESEAU, cvi::EVENT_VAL_CHANGED);
    EXPECT_EQ(Int(pn, nouv::IP4), 1);
    cvi::SetCtrlVal(pn, nouv::NOM, std::string("Bench"));
    dialogs.answers = {1};
    sim.Instrument().ClearTranscript();
    ASSERT_EQ(cvi::OperateCommit(pn, nouv::OK), 0);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown[0],
              "WARNING ! / This filename already exists. Do you want to overwrite the existing file?");
    // The IP set-up went to the box with the class mask, then the connection was made.
    const auto requests = udp.Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests.back(), RequeteIPsetup("BOX-A", "127.0.0.1", "255.0.0.0"));
    EXPECT_EQ(clock.DelaysOf(1.0), 1u);
    EXPECT_EQ(saved, std::vector<std::string>{(folder / "Bench.ini").string()});
    EXPECT_EQ(read, std::vector<std::string>{(folder / "Bench.ini").string() + " defaults"});
    EXPECT_EQ(mainWindow.size(), 1u);
    EXPECT_EQ(selection.NewConnect, 0);
    EXPECT_EQ(velmora_test::KeptFile::Read(folder / "Bench.ini.CFG"), "new database")
        << "the new instrument's set-up database replaced the old one";
    EXPECT_TRUE(fs::exists(folder / "Bench2.ini"));
    // The new instrument took the serial number and firmware of its discovery entry.
    EXPECT_STREQ(reinterpret_cast<const char*>(selection.setup + ChampsSetup::NumeroSerie), "12345");
    link.CloseComm(link.session, 1);
    link.CloseCommHTTP(link.HTTP_session);
}

// Yes to "overwrite" replaces the instrument through its save: a save that fails leaves the
// older ".ini" and ".CFG" as they were (the program's own save over a ".CFG" it cannot write is
// the spine's case).
TEST_F(SelectionTest, AnOverwrittenInstrumentWhoseSaveFailsKeepsItsFiles)
{
    WriteIni(folder / "Bench.ini", Instrument{});
    // Both files are recorded before the panel opens, so any change made on the way to the failed
    // save is noticed too.
    const auto ini = velmora_test::KeptFile::Of(folder / "Bench.ini");
    const auto cfg = velmora_test::KeptFile::Make(folder / "Bench.ini.CFG", "old database");
    udp.SetIdentifier("BOX-A");
    selection.AffichePanelCom();
    cvi::OperateCommit(Panel(PANEL_SELECTION), sel::NOUVEAU);
    const int pn = Panel(PANEL_NOUVEAU);
    ASSERT_NE(pn, 0);
    ASSERT_EQ(Entries(pn, nouv::LISTE_RESEAU).size(), 1u);
    cvi::OperateSetIndex(pn, nouv::LISTE_RESEAU, 0);
    cvi::CallCtrlCallback(pn, nouv::LISTE_RESEAU, cvi::EVENT_VAL_CHANGED);
    cvi::SetCtrlVal(pn, nouv::NOM, std::string("Bench"));
    dialogs.answers = {1};
    saveFails = true;
    cvi::OperateCommit(pn, nouv::OK);
    // Without this check the test could pass because the save was never reached, and unchanged
    // files would prove nothing.
    ASSERT_EQ(saved, std::vector<std::string>{(folder / "Bench.ini").string()});
    EXPECT_TRUE(ini.Unchanged());
    EXPECT_TRUE(cfg.Unchanged());
    link.CloseComm(link.session, 1);
    link.CloseCommHTTP(link.HTTP_session);
}

TEST_F(SelectionTest, OverwriteRefusedAndUnsafeNames)
{
    WriteIni(folder / "Bench.ini", Instrument{});
    selection.AffichePanelCom();
    cvi::OperateCommit(Panel(PANEL_SELECTION), sel::NOUVEAU);
    const int pn = Panel(PANEL_NOUVEAU);
    cvi::SetCtrlIndex(pn, nouv::LISTE_RESEAU, 0);
    cvi::SetCtrlVal(pn, nouv::NOM, std::string("Bench"));
    dialogs.answers = {2};
    cvi::OperateCommit(pn, nouv::OK);
    EXPECT_TRUE(cvi::PanelExists(pn)) << "No keeps the panel open";
    EXPECT_TRUE(fs::exists(folder / "Bench.ini"));
    // An empty name, a climb to the parent folder and a separator must each be refused with a
    // single box, before any save. No answer is scripted, so the box is dismissed by its escape
    // button.
    for (const char* bad : {"", "../outside", "a/b"}) {
        dialogs.shown.clear();
        cvi::SetCtrlVal(pn, nouv::NOM, std::string(bad));
        cvi::OperateCommit(pn, nouv::OK);
        ASSERT_EQ(dialogs.shown.size(), 1u) << bad;
        EXPECT_EQ(dialogs.shown[0], "FILE ERROR / Cannot create '.ini' file.");
    }
    // "../outside" would land one level above the data folder, so that is where a leak would show.
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside.ini"));
    EXPECT_TRUE(saved.empty());
}

TEST_F(SelectionTest, IPProgrammingPanel)
{
    selection.AffichePanelCom();
    // No ".ini" exists in this test, so the new instrument panel is already open without a press
    // on New.
    const int pn = Panel(PANEL_NOUVEAU);
    cvi::SetCtrlIndex(pn, nouv::LISTE_RESEAU, 0);
    cvi::OperateCommit(pn, nouv::PROG_IP);
    const int pp = Panel(PANEL_IP);
    ASSERT_NE(pp, 0);
    EXPECT_EQ(cvi::Popups().back(), pp);
    EXPECT_EQ((std::vector<int>{Int(pp, prog::IP1), Int(pp, prog::IP2), Int(pp, prog::IP3), Int(pp, prog::IP4)}),
              (std::vector<int>{127, 0, 0, 1}))
        << "the PC's network part, the fourth byte kept above 0 after a third of 0";
    EXPECT_EQ(Text(pp, prog::ADRESSE_PC), "Computer IP address : 127.0.0.9\n ");
    std::string title;
    cvi::GetPanelAttribute(pp, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "Programming of IP address");
    // A third byte of 255 keeps the fourth below 255; 0 keeps it above 0.
    cvi::OperateSetValue(pp, prog::IP3, 255);
    cvi::OperateSetValue(pp, prog::IP4, 255);
    EXPECT_EQ(Int(pp, prog::IP4), 254);
    cvi::OperateSetValue(pp, prog::IP3, 0);
    cvi::OperateSetValue(pp, prog::IP4, 0);
    EXPECT_EQ(Int(pp, prog::IP4), 1);

    struct Step {
        int b1, b4;
        std::function<bool(const std::string&, int)> ping;
        const char* message;
    } steps[] = {
        {10, 5, [](const std::string&, int) { return false; }, "COMMUNICATION ERROR / This IP address is not compatible.\n"},
        {127, 1, [](const std::string&, int) { return true; },
         "COMMUNICATION ERROR / This IP address already exists on the net.\n"},
        {127, 2, [](const std::string&, int) { return false; }, "COMMUNICATION ERROR / This IP address has not response.\n"},
    };
    for (const Step& s : steps) {
        dialogs.shown.clear();
        cvi::SetPinger(s.ping);
        // The second byte is not set, as it keeps the 0 it was opened with; together with the
        // third this gives 127.0.0.x or 10.0.0.x.
        cvi::SetCtrlVal(pp, prog::IP1, s.b1);
        cvi::SetCtrlVal(pp, prog::IP3, 0);
        cvi::SetCtrlVal(pp, prog::IP4, s.b4);
        cvi::OperateCommit(pp, prog::ENVOYER);
        ASSERT_EQ(dialogs.shown.size(), 1u) << s.message;
        EXPECT_EQ(dialogs.shown[0], s.message);
        EXPECT_TRUE(cvi::PanelExists(pp));
    }
    // The address answers only once it is programmed: the first ping finds nothing, the
    // second the box.
    int pings = 0;
    cvi::SetPinger([&](const std::string&, int) { return ++pings > 1; });
    dialogs.shown.clear();
    cvi::SetCtrlVal(pp, prog::IP1, 127);
    cvi::SetCtrlVal(pp, prog::IP3, 0);
    cvi::SetCtrlVal(pp, prog::IP4, 3);
    cvi::OperateCommit(pp, prog::ENVOYER);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(udp.Address(), "127.0.0.3");
    EXPECT_EQ(udp.Mask(), "255.0.0.0");
    // The discovery entry is updated in place, and the new instrument panel beneath takes over the
    // new fourth byte, so connecting next uses the address just programmed.
    EXPECT_STREQ(selection.recherche.UDPsetup[0].adresseIP, "127.0.0.3");
    EXPECT_EQ(Int(pn, nouv::IP4), 3);
    EXPECT_FALSE(cvi::PanelExists(pp));
    EXPECT_EQ(cvi::Popups().back(), pn);
}

} // namespace
