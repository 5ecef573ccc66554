// The switch to Wi-Fi end to end: the Wi-Fi panel over a link to the box, the reconnection
// through the selection panel and its connect sequence.
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/selection.h"
#include "ostrana/wifi.h"
#include "ostrana_sim.h"
#include "platform/cvi_net.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ostrana;

// Joins a real link and selection panel to the simulated box, starting from a working cable
// connection. The hooks count main windows and record closing calls instead of opening or closing
// anything, which lets a test follow the reconnection from the outside.
class ActivationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process number and test name keep the folders of tests running side by side apart.
        folder = fs::temp_directory_path() / ("ostrana_wifi_act_" + std::to_string(getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the variable below names it.
        std::ofstream(folder / "remap") << "timeout-scale = 0.1\n";
        setenv(plat::visa::kRemapVariable, (folder / "remap").c_str(), 1);
        ASSERT_TRUE(sim.Start());
        cvi::ResetModel();
        previousMessages =
            cvi::SetMessageHandler([this](const std::string& t, const std::string& m) { messages.push_back(t + " / " + m); });
        // Only the loopback address answers, so the outcome does not depend on the network of the
        // machine.
        cvi::SetPinger([](const std::string& a, int) { return a == "127.0.0.1"; });
        ResetCommandState();
        CommandState().Modele = "OX7104";
        // The instrument's ".ini": a network instrument at 127.0.0.1.
        std::string setup(ChampsSetup::kTaille, '\0');
        // The block starts as zeros, which is why these copies bring no terminator of their own.
        std::memcpy(&setup[ChampsSetup::Modele], "OX7104", 6);
        std::memcpy(&setup[ChampsSetup::NumeroSerie], "OX0001234", 9);
        std::memcpy(&setup[ChampsSetup::AdresseMAC], "00-0A-95-9D-68-16", 17);
        const std::uint8_t ip[4] = {127, 0, 0, 1};
        std::memcpy(&setup[ChampsSetup::OctetsIP], ip, 4);
        // The same block goes into memory and into the file named by NomFichierScope below, so the
        // selection finds one instrument in both places.
        std::memcpy(selection.setup, setup.data(), setup.size());
        std::ofstream(folder / "Bench.ini", std::ios::binary)
            << "Ostrana SETUP\n#BEGIN\n" << setup << std::string(28240, '\0') << "\n#END\n";
        std::strcpy(selection.NomFichierScope, "Bench");
        selection.dossierDonnees = folder.string();
        // Counting here is how the tests see that a connection through the selection panel went
        // through to the main window.
        selection.hooks.FenetrePrincipale = [this](int) { ++mainWindows; };
        selection.Enregistrer();
        link.settings.commandPort = sim.CommandPort().Port();
        link.settings.curvePort = sim.CurvePort().Port();
        // This points into the setup block of the selection and copies nothing, so a change there
        // shows through the link too.
        link.records.identity = reinterpret_cast<SetupIdentity*>(selection.setup);
        link.records.AdresseIPAppareil = data[AdresseIPAppareil];
        ResetHote();
        HoteSurSelection(selection);
        Hote().ToutFermer = [this](int wifi) { closes.push_back(wifi); };
        InitDatabase();
        std::strcpy(data[AdresseIPAppareil], "127.0.0.1");
        std::strcpy(link.RessourceName[0], NetworkResource("127.0.0.1", link.settings.commandPort).c_str());
        // The tests are about a change of link, so the starting point is checked: connected, and
        // DialWiFi at 0.
        ASSERT_EQ(link.InitCom(link.RessourceName[0], link.session), 0);
        ASSERT_EQ(link.DialWiFi, 0);
        ReleaseDialCom();
    }
    void TearDown() override
    {
        link.CloseCommHTTP(link.HTTP_session);
        // The simulated box is a member and outlives TearDown, so the session is closed while its
        // other end still exists. A test may also end with no session open.
        if (link.session)
            link.CloseComm(link.session, 0);
        cvi::SetMessageHandler(previousMessages);
        cvi::SetPinger(nullptr);
        cvi::ResetModel();
        ResetHote();
        ResetCommandState();
        unsetenv(plat::visa::kRemapVariable);
        fs::remove_all(folder);
    }
    void Activate()
    {
        CreatePanelWIFI();
        ASSERT_GT(Hote().FenPrinc[kPanelWifi], 0);
        // Clearing after the panel is created leaves in the transcript only what the activation
        // itself sends.
        sim.Instrument().ClearTranscript();
        ASSERT_EQ(cvi::OperateCommit(Hote().FenPrinc[kPanelWifi], kWifiActiver), cvi::UIE_OK);
    }

    fs::path folder;
    ostranasim::COstranaSim sim;
    InstrumentLink link;
    // Member order matters: the selection refers to the link and the scoped clock to the clock, so
    // each is built after the object it uses and destroyed before it.
    CSelection selection{link};
    cvi::FakeClock clock;
    cvi::ScopedClock scoped{clock};
    cvi::MessageHandler previousMessages;
    std::vector<std::string> messages;
    std::vector<int> closes;
    int mainWindows = 0;
};

TEST_F(ActivationTest, EndsOnWiFiWhenTheProgrammedNetworkIsInReach)
{
    // The box is told that a network is already programmed; this is the one difference in
    // preparation from the cable test below.
    sim.Instrument().WithSetup([](ostranasim::SimulatedSetup& b) {
        b.wifi.programmed = 1;
        b.wifi.programmedName = "Bench";
        return 0;
    });
    Activate();
    // One closing call, with argument 0, is expected before the new connection.
    EXPECT_EQ(closes, std::vector<int>{0});
    EXPECT_EQ(mainWindows, 1) << "connected again through the selection panel";
    EXPECT_EQ(link.CnxEthernet, 1);
    EXPECT_EQ(link.DialWiFi, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(selection.FenPrinc[PANEL_SELECTION], 0) << "the selection panel closed after connecting";
    const std::vector<std::string> c = sim.Instrument().Commands();
    EXPECT_EQ(std::count(c.begin(), c.end(), "ZC:USED 1"), 1) << "taken again by the new connection";
    // A reset would lose the settings of the instrument, so the new connection must not send one.
    EXPECT_EQ(std::count(c.begin(), c.end(), "*RST"), 0);
    // The wait is counted on the fake clock and must have been asked for exactly once.
    EXPECT_EQ(clock.DelaysOf(kAttenteActivation), 1u);
}

TEST_F(ActivationTest, EndsOnTheCableWhenTheNetworkIsNotFound)
{
    // Nothing is programmed in the box here, so the sequence must still reconnect, but end with
    // DialWiFi at 0 and one message to the user.
    Activate();
    EXPECT_EQ(mainWindows, 1);
    EXPECT_EQ(link.CnxEthernet, 1);
    EXPECT_EQ(link.DialWiFi, 0);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "ERROR ! / The WiFi network was not found, the Ethernet cable will be used for communications."}));
}

} // namespace
