#include "ostrana/config_net.h"

#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "closed_port.h"
#include "ostrana_sim_network.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ostrana;

TEST(NetAddresses, MaskCheck)
{
    struct Case {
        std::uint8_t mask[4];
        int result;
    } cases[] = {
        {{255, 255, 255, 0}, 0}, {{255, 255, 0, 255}, 1}, {{255, 255, 255, 1}, 1}, {{0, 0, 0, 0}, 0},
        {{255, 192, 192, 0}, 0}, {{255, 255, 255, 255}, 0}, {{254, 0, 0, 0}, 0}, {{255, 100, 0, 0}, 1},
    };
    // The bytes are cast to int for the failure text, since a std::uint8_t would be streamed as a
    // character.
    for (const Case& c : cases)
        EXPECT_EQ(VerifSmReseau(c.mask), c.result) << int(c.mask[0]) << "." << int(c.mask[1]) << "." << int(c.mask[2])
                                                  << "." << int(c.mask[3]);
}

TEST(NetAddresses, CompatibleWithAPCAddressInEitherOrder)
{
    const std::uint8_t ip[4] = {192, 168, 1, 20}, mask[4] = {255, 255, 255, 0};
    AdressesPC pc;
    pc.nombre = 2;
    const std::uint8_t a[4] = {192, 168, 1, 5}, b[4] = {10, 0, 0, 7};
    std::memcpy(pc.octets[0], a, 4);
    std::memcpy(pc.octets[1], b, 4);
    EXPECT_EQ(CompatibleAvecPC(ip, mask, pc), 0);
    // With the two swapped, the match comes second, so a search that looked only at the first
    // address would fail here.
    std::memcpy(pc.octets[0], b, 4);
    std::memcpy(pc.octets[1], a, 4);
    EXPECT_EQ(CompatibleAvecPC(ip, mask, pc), 0);
    const std::uint8_t other[4] = {192, 168, 2, 20};
    EXPECT_EQ(CompatibleAvecPC(other, mask, pc), 1);
}

// What one run of the panels left in the host's own records is gone after a reset, and the
// link is still found where it was.
TEST(NetHost, ResetEmptiesTheHostsOwnRecords)
{
    ResetHote();
    HotePanneaux& h = Hote();
    // Kept so that the check after the second reset can show that the link is the same object, its
    // contents emptied rather than the pointer replaced.
    InstrumentLink* const link = h.link;
    h.FenPrinc[kPanelNet] = 7;
    std::strcpy(h.AdresseMAC, "00-0A-95-9D-68-16");
    h.OctetsIP[0] = 192;
    *h.TacheTraceActivee = 1;
    // 42 is only a marker written into the field; no session is opened in this test.
    link->session = 42;
    link->DialUSB = 1;
    std::strcpy(link->RessourceName[0], "TCPIP0::127.0.0.1::23::SOCKET");
    std::strcpy(link->records.identity->Modele, "OX7104");
    ResetHote();
    EXPECT_EQ(h.link, link);
    EXPECT_EQ(h.FenPrinc[kPanelNet], 0);
    EXPECT_STREQ(h.AdresseMAC, "");
    EXPECT_EQ(h.OctetsIP[0], 0);
    EXPECT_EQ(h.TacheTraceActivee->load(), 0);
    EXPECT_EQ(link->session, 0u);
    EXPECT_EQ(link->DialUSB, 0);
    EXPECT_STREQ(link->RessourceName[0], "");
    // The model name goes back to the text NONAME, not to an empty string like the other names.
    EXPECT_STREQ(link->records.identity->Modele, "NONAME");
}

// Answers message boxes from a prepared queue and records each question, so a test can check both
// what was asked and how often.
class Dialogs : public cvi::IDialogs {
public:
    int MessageBox(const cvi::MessageBoxRequest& r) override
    {
        asked.push_back(r.title + " / " + r.text);
        // With no prepared answer the box is dismissed with its escape button, so an unexpected
        // question does not block the run, yet it still shows up in asked.
        if (answers.empty())
            return r.escapeButton;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    bool SelectFile(const cvi::FileRequest&, std::string&) override { return false; }
    bool SelectFolder(const std::string&, const std::string&, std::string&) override { return false; }
    std::deque<int> answers;
    std::vector<std::string> asked;
};

// The fake clock, except that the pause before the reconnection also gives the box's thread
// the time to take what the old link sent (the instrument's own pace on a real network).
class BoxClock : public cvi::FakeClock {
public:
    explicit BoxClock(ostranasim::CAddressedBox& box) : m_box(box) {}
    void Delay(double seconds) override
    {
        // The exact comparison of doubles works because the caller is expected to pass this same
        // constant. The wait ends as soon as the release is seen, or after 200 times 5 ms, about
        // one second of real time.
        if (seconds == kAttenteReconnexion)
            for (int i = 0; i < 200 && !Released(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The fake clock still gets the delay, which is how DelaysOf can count it afterwards.
        cvi::FakeClock::Delay(seconds);
    }

private:
    bool Released()
    {
        const auto c = m_box.Instrument().Commands();
        return std::find(c.begin(), c.end(), "ZC:USED 0") != c.end();
    }
    ostranasim::CAddressedBox& m_box;
};

// The panel over a link to the box at 127.0.0.1, which can move to 127.0.0.2.
class NetPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep the remap files of parallel runs apart.
        remap = fs::temp_directory_path() / ("ostrana_net_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The servers start before the remap file is written, because their port numbers go into
        // it.
        ASSERT_TRUE(box.Start({"127.0.0.1", "127.0.0.2"}));
        ASSERT_TRUE(curve.Start(0, false, nullptr));
        // An address nobody answers at.
        const int closedPort = closed.Port();
        const std::string c = std::to_string(curve.Port());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the link is opened through it.
        std::ofstream(remap) << "timeout-scale = 0.1\n"
                             << "TCPIP0::127.0.0.1::23::SOCKET = 127.0.0.1:" << box.PortOf("127.0.0.1") << "\n"
                             << "TCPIP0::127.0.0.2::23::SOCKET = 127.0.0.1:" << box.PortOf("127.0.0.2") << "\n"
                             << "TCPIP0::127.0.0.3::23::SOCKET = 127.0.0.1:" << closedPort << "\n"
                             << "TCPIP0::127.0.0.1::" << c << "::SOCKET = 127.0.0.1:" << c << "\n"
                             << "TCPIP0::127.0.0.2::" << c << "::SOCKET = 127.0.0.1:" << c << "\n";
        setenv(plat::visa::kRemapVariable, remap.c_str(), 1);
        cvi::ResetModel();
        cvi::SetDialogs(&dialogs);
        previousMessages =
            cvi::SetMessageHandler([this](const std::string& t, const std::string& m) { messages.push_back(t + " / " + m); });
        ResetCommandState();
        ResetHote();
        HotePanneaux& h = Hote();
        h.FermerAffichageTrace = [this](int mode) { calls.push_back("Fermer " + std::to_string(mode)); };
        h.LancerAffichageTrace = [this](int mode) { calls.push_back("Lancer " + std::to_string(mode)); };
        h.MAJ_controleScope = [this] { calls.push_back("MAJ"); };
        h.AffichePanelCom = [this] { calls.push_back("AffichePanelCom"); };
        // Filled in after ResetHote, which empties this field.
        std::strcpy(h.AdresseMAC, "00-0A-95-9D-68-16");
        // The replacement makes the address list independent of the machine's own adapters. It
        // captures this, so TearDown must put RechercheAddIP back before the fixture goes away.
        ListerAdressesPC = [this](std::string& texte, AdressesPC& a) {
            a = pc;
            texte = "Computer IP address : 127.0.0.9\n ";
            return true;
        };
        InitDatabase();
        std::strcpy(data[AdresseIPAppareil], "127.0.0.1");
        std::strcpy(data[MasqueSousReseau], "255.0.0.0");
        std::strcpy(data[Passerelle], "127.0.0.254");
        // Starts at 1 so that the USB test can see it drop to 0 once a typed address is applied.
        data[AdresseAuto] = 1;
        // This 16 is the mode that the reconnection tests expect in "Fermer 16" and "Lancer 16".
        data[ModeAppareil] = 16;
        InstrumentLink& link = *h.link;
        link.settings.curvePort = curve.Port();
        std::strcpy(link.RessourceName[0], "TCPIP0::127.0.0.1::23::SOCKET");
        ASSERT_EQ(link.InitCom(link.RessourceName[0], link.session), 0);
        link.CnxHttp = 1;
        // Drops the commands already recorded from the connection above, so the tests look at what
        // the panel causes.
        box.Instrument().ClearTranscript();
        ReleaseDialCom();
    }
    void TearDown() override
    {
        // The link is closed while the box and the curve port are still running; they are stopped
        // further down.
        InstrumentLink& link = *Hote().link;
        link.CloseCommHTTP(link.HTTP_session);
        if (link.session)
            link.CloseComm(link.session, 0);
        link.DialUSB = 0;
        cvi::SetDialogs(nullptr);
        cvi::SetMessageHandler(previousMessages);
        cvi::ResetModel();
        ResetHote();
        ListerAdressesPC = RechercheAddIP;
        box.Stop();
        curve.Stop();
        unsetenv(plat::visa::kRemapVariable);
        fs::remove(remap);
    }
    // Read from the host at each call, so it gives 0 once the panel has closed.
    int Panel() const { return Hote().FenPrinc[kPanelNet]; }
    int Open()
    {
        const int p = CreatePanelNet();
        cvi::InstallPopup(p);
        return p;
    }
    // Writes the bytes to consecutive control ids from first on, so Enter(kNetIp1 + 1, {1, 2, 3})
    // sets the second to fourth bytes of the address. A failed ASSERT here leaves only this
    // helper, not the calling test.
    void Enter(int first, std::initializer_list<int> bytes)
    {
        int c = first;
        for (int b : bytes)
            ASSERT_EQ(cvi::OperateSetValue(Panel(), c++, b), cvi::UIE_OK);
    }
    int Int(int c, cvi::Attr a) const
    {
        int v = 0;
        cvi::GetCtrlAttribute(Panel(), c, a, v);
        return v;
    }
    double Limit(int c, cvi::Attr a) const
    {
        double v = 0;
        cvi::GetCtrlAttribute(Panel(), c, a, v);
        return v;
    }
    std::vector<int> Bytes(int first) const
    {
        std::vector<int> b;
        for (int i = 0; i < 4; ++i) {
            int v = 0;
            cvi::GetCtrlVal(Panel(), first + i, v);
            b.push_back(v);
        }
        return b;
    }
    // The network commands the box took; the set commands have no answer, so this waits a
    // little for the box's thread to have read them.
    std::vector<std::string> NetworkCommands(std::size_t expected = 0)
    {
        // Polls for at most 100 times 10 ms. With the default of 0 it does not wait and returns
        // what has been taken so far.
        for (int i = 0; i < 100 && Taken().size() < expected; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Taken();
    }
    std::vector<std::string> Taken()
    {
        std::vector<std::string> n;
        for (const std::string& c : box.Instrument().Commands())
            if (c.rfind(":SYST:COMM:SOCK:", 0) == 0)
                n.push_back(c);
        return n;
    }

    fs::path remap;
    ostranasim::CAddressedBox box;
    ostranasim::CLoopbackPort curve;
    velmora_test::ClosedPort closed;
    // Built from box, and scoped from clock, so these members must stay declared in this order.
    BoxClock clock{box};
    cvi::ScopedClock scoped{clock};
    Dialogs dialogs;
    cvi::MessageHandler previousMessages;
    std::vector<std::string> messages, calls;
    AdressesPC pc;
};

TEST_F(NetPanelTest, OpensOnTheStoredAddressesWithTheAdvancedPartDimmed)
{
    Open();
    ASSERT_GT(Panel(), 0);
    EXPECT_EQ(Bytes(kNetIp1), (std::vector<int>{127, 0, 0, 1}));
    EXPECT_EQ(Bytes(kNetMask1), (std::vector<int>{255, 0, 0, 0}));
    EXPECT_EQ(Bytes(kNetGate1), (std::vector<int>{127, 0, 0, 254}));
    std::string text;
    cvi::GetCtrlVal(Panel(), kNetMac, text);
    EXPECT_EQ(text, "00-0A-95-9D-68-16");
    cvi::GetCtrlVal(Panel(), kNetAdressesPC, text);
    EXPECT_EQ(text, "Computer IP address : 127.0.0.9\n ");
    cvi::GetPanelAttribute(Panel(), cvi::ATTR_TITLE, text);
    EXPECT_EQ(text, "ETHERNET configuration");
    EXPECT_EQ(ModeAvance, 1);
    cvi::GetCtrlAttribute(Panel(), kNetAvance, cvi::ATTR_LABEL_TEXT, text);
    EXPECT_EQ(text, "Advanced >>>");
    // A sample from each group: the first mask byte, the last gateway byte and both labels.
    for (int c : {int(kNetMask1), kNetGate1 + 3, int(kNetLabelMask), int(kNetLabelGate)})
        EXPECT_EQ(Int(c, cvi::ATTR_DIMMED), 1) << c;
    ASSERT_EQ(cvi::OperateCommit(Panel(), kNetAvance), cvi::UIE_OK);
    cvi::GetCtrlAttribute(Panel(), kNetAvance, cvi::ATTR_LABEL_TEXT, text);
    EXPECT_EQ(text, "Advanced <<<");
    EXPECT_EQ(Int(kNetMask1 + 2, cvi::ATTR_DIMMED), 0);
    EXPECT_EQ(Limit(kNetIp1 + 3, cvi::ATTR_MIN_VALUE), 1.0) << "the third byte 0 keeps the fourth from 0";
}

TEST_F(NetPanelTest, FirstByteGivesTheClassMaskThirdByteTheFourthsRange)
{
    Open();
    struct Mask {
        // The class masks: 10 is class A, 172 class B and 192 class C. Only the first address byte
        // is typed; the mask must follow.
        int first;
        std::vector<int> mask;
    } masks[] = {{10, {255, 0, 0, 0}}, {172, {255, 255, 0, 0}}, {192, {255, 255, 255, 0}}};
    for (const Mask& m : masks) {
        Enter(kNetIp1, {m.first});
        EXPECT_EQ(Bytes(kNetMask1), m.mask) << m.first;
    }
    struct Range {
        int third;
        // A third byte of 0 bars 0 as the fourth and 255 bars 255, so an address cannot end in 0.0
        // or 255.255; 7 leaves the full 0 to 255.
        double low, high;
    } ranges[] = {{0, 1, 255}, {255, 0, 254}, {7, 0, 255}};
    for (const Range& r : ranges) {
        Enter(kNetIp1 + 2, {r.third});
        EXPECT_EQ(Limit(kNetIp1 + 3, cvi::ATTR_MIN_VALUE), r.low) << r.third;
        EXPECT_EQ(Limit(kNetIp1 + 3, cvi::ATTR_MAX_VALUE), r.high) << r.third;
    }
}

TEST_F(NetPanelTest, RefusedMaskAndSubnetWarning)
{
    Open();
    // The mask controls start dimmed, so the advanced part is opened before a mask is typed.
    ASSERT_EQ(cvi::OperateCommit(Panel(), kNetAvance), cvi::UIE_OK);
    Enter(kNetMask1, {255, 255, 0, 255});
    ASSERT_EQ(cvi::OperateCommit(Panel(), kNetOK), cvi::UIE_OK);
    EXPECT_EQ(messages, (std::vector<std::string>{"ERROR ! / There is a mistake in the subnet address"}));
    EXPECT_TRUE(NetworkCommands().empty());
    EXPECT_GT(Panel(), 0);

    // Outside both PC networks: No keeps the panel, Yes goes on.
    tIP_PC.nombre = 2;
    const std::uint8_t a[4] = {192, 168, 1, 5}, b[4] = {10, 0, 0, 7};
    std::memcpy(tIP_PC.octets[0], a, 4);
    std::memcpy(tIP_PC.octets[1], b, 4);
    Enter(kNetMask1, {255, 255, 255, 0});
    Enter(kNetIp1 + 1, {0});
    // 2 is the No button: nothing is sent and the panel stays open.
    dialogs.answers = {2};
    ASSERT_EQ(cvi::OperateCommit(Panel(), kNetOK), cvi::UIE_OK);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].substr(0, 60), "ERROR ! / The IP address entered is not comptatible with the");
    EXPECT_TRUE(NetworkCommands().empty());
    EXPECT_GT(Panel(), 0);
    // Inside one of them: no question.
    Enter(kNetIp1, {192});
    Enter(kNetIp1 + 1, {168, 1, 20});
    // Typed after the first address byte, because entering that byte rewrites the mask.
    Enter(kNetMask1, {255, 255, 255, 0});
    Hote().link->DialUSB = 1;
    ASSERT_EQ(cvi::OperateCommit(Panel(), kNetOK), cvi::UIE_OK);
    EXPECT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(NetworkCommands(3).size(), 3u);
}

TEST_F(NetPanelTest, OnUsbTheThreeCommandsAndNoReconnection)
{
    InstrumentLink& link = *Hote().link;
    link.DialUSB = 1;
    const ViSession before = link.session;
    Open();
    ASSERT_EQ(cvi::OperateCommit(Panel(), kNetAvance), cvi::UIE_OK);
    Enter(kNetIp1, {10});
    Enter(kNetIp1 + 1, {1, 2, 3});
    Enter(kNetGate1, {10, 1, 2, 254});
    ASSERT_EQ(cvi::OperateCommit(Panel(), kNetOK), cvi::UIE_OK);
    EXPECT_EQ(NetworkCommands(3), (std::vector<std::string>{":SYST:COMM:SOCK:ADDR \"10.1.2.3\"",
                                                           ":SYST:COMM:SOCK:MASK \"255.0.0.0\"",
                                                           ":SYST:COMM:SOCK:GATE \"10.1.2.254\""}));
    EXPECT_EQ(link.session, before);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Panel(), 0);
    EXPECT_STREQ(data[AdresseIPAppareil], "10.1.2.3");
    EXPECT_STREQ(data[MasqueSousReseau], "255.0.0.0");
    EXPECT_STREQ(data[Passerelle], "10.1.2.254");
    EXPECT_EQ(int(data[AdresseAuto]), 0);
    EXPECT_EQ(Hote().OctetsIP[3], 3);
    // The single connection is the one SetUp opened.
    EXPECT_EQ(box.ConnectionsAt("127.0.0.1"), 1);
    EXPECT_EQ(DialCom.load(), 0);
}

TEST_F(NetPanelTest, OnTheNetworkReconnectsAtTheNewAddress)
{
    Open();
    Enter(kNetIp1 + 3, {2});
    ASSERT_EQ(cvi::OperateCommit(Panel(), kNetOK), cvi::UIE_OK);
    EXPECT_EQ(NetworkCommands().front(), ":SYST:COMM:SOCK:ADDR \"127.0.0.2\"");
    EXPECT_EQ(box.Current(), "127.0.0.2");
    EXPECT_EQ(box.ConnectionsAt("127.0.0.2"), 1) << "the link opened again at the new address";
    EXPECT_NE(Hote().link->session, 0u);
    EXPECT_STREQ(Hote().link->RessourceName[0], "TCPIP0::127.0.0.2::23::SOCKET");
    // The trace display is closed before the link changes and launched again in the same mode, and
    // the controls are refreshed last.
    EXPECT_EQ(calls, (std::vector<std::string>{"Fermer 16", "Lancer 16", "MAJ"}));
    EXPECT_EQ(clock.DelaysOf(kAttenteReconnexion), 1u);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Panel(), 0);
    EXPECT_EQ(cvi::GetWaitCursor(), 0);
    EXPECT_TRUE(box.Instrument().Used()) << "marked used by the new connection";
}

TEST_F(NetPanelTest, ReconnectionFailureShowsTheSelectionPanel)
{
    Open();
    Enter(kNetIp1 + 3, {3});
    ASSERT_EQ(cvi::OperateCommit(Panel(), kNetOK), cvi::UIE_OK);
    EXPECT_EQ(messages, (std::vector<std::string>{"COMMUNICATION ERROR / No dialog with the scope!\n"}));
    // The selection panel takes the place of the relaunched trace display; the controls are still
    // refreshed.
    EXPECT_EQ(calls, (std::vector<std::string>{"Fermer 16", "AffichePanelCom", "MAJ"}));
    EXPECT_EQ(Panel(), 0);
    // The wait cursor has to be taken off on the failure path too.
    EXPECT_EQ(cvi::GetWaitCursor(), 0);
}

} // namespace
