/*
 * Drives the Wi-Fi panel through its controls against a simulated oscilloscope and checks what the
 * user sees, which commands reach the box and what the box ends up storing. Box() runs a function
 * on the simulator's state, to prepare records or access points before an action and to inspect
 * them afterwards. Commands() hands over the commands received since its previous call, so a bare
 * call discards earlier traffic before the step under test. Messages, dialog questions and delays
 * are recorded as well, so tests can compare them directly.
 */
#include "wifi_fixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace ostrana;
using wifitest::WifiPanelTest;

bool Has(const std::vector<std::string>& v, const std::string& what)
{
    return std::find(v.begin(), v.end(), what) != v.end();
}

// The record names of the record writes among the commands ("S3", ...).
std::vector<std::string> Writes(const std::vector<std::string>& commands)
{
    std::vector<std::string> w;
    for (const std::string& c : commands)
        if (c.rfind(":SYST:COMM:WIFI:SET #", 0) == 0) {
            // The prefix is 21 characters long, so the search starts behind it and cannot stop at
            // the S of SYST or SET. It passes over the block's length digits and lands on the
            // record name, for example S3.
            const std::size_t at = c.find('S', 21);
            w.push_back(c.substr(at, 2));
        }
    return w;
}

TEST_F(WifiPanelTest, OpensOnTheModulesRecord8)
{
    struct Case {
        int code, second;
        const char* label;
    } cases[] = {{4, 3, "CCMP+TKIP"}, {3, 1, "TKIP+WEP"}, {4, 4, "CCMP"}};
    for (const Case& c : cases) {
        Box([&](auto& b) {
            auto& r8 = b.wifi.records["8"];
            // The top three bits hold the main cipher, bit 2 the option and the low two bits the
            // security kind. Code 4 gives 0x80 | 4 | 3 = 0x87, code 3 gives 0x67.
            r8[2] = std::uint8_t(c.code << 5 | 4 | 3);  // WPA2, option on
            // The label needs both bytes: code 4 reads CCMP+TKIP with a second cipher of 3, but
            // plain CCMP with 4.
            r8[69] = std::uint8_t(c.second);
            r8[1] = 0xB0;  // mode 0
            // Stored from 0 but shown from 1, so 2 here appears as key number 3 in the panel.
            r8[72] = 2;
            return 0;
        });
        CreatePanelWIFI();
        ASSERT_GT(Panel(), 0) << c.label;
        EXPECT_EQ(RingLabel(kWifiChiffrement), c.label);
        EXPECT_EQ(Text(kWifiNom), "Bench");
        EXPECT_EQ(Int(Panel(), kWifiMode0), 1);
        EXPECT_EQ(Int(Panel(), kWifiMode1), 0);
        EXPECT_EQ(RingLabel(kWifiSecurite), "WPA2/802.11i");
        EXPECT_EQ(Int(Panel(), kWifiNumeroCle), 3);
        EXPECT_EQ(Text(kWifiAdresse), "IP address: 127.0.0.1");
        EXPECT_EQ(Text(kWifiCleHex), MasqueCle()) << "the key is never read from the module";
        EXPECT_TRUE(Dimmed(kWifiProgrammer));
        EXPECT_FALSE(Dimmed(kWifiPassphrase));
        EXPECT_TRUE(Dimmed(kWifiCleHex));
        EXPECT_TRUE(Box([](auto& b) { return b.wifi.monitor; }));
        EXPECT_EQ(DialCom.load(), 0);
        ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiQuitter), cvi::UIE_OK);
        EXPECT_EQ(Panel(), 0);
        EXPECT_FALSE(Box([](auto& b) { return b.wifi.monitor; })) << "exit leaves monitor mode";
    }
}

// A record 8 that fails to read must leave no trace: no window, no message, untouched records, the
// communication flag released and the box out of monitor mode.
TEST_F(WifiPanelTest, DamagedOrMissingRecordsOpenNothing)
{
    std::string good = ostranasim::WifiModule::Frame(ostranasim::WifiRecord{}) + "\n";
    std::string badSum = good;
    // Character 10 is the low digit of the first data byte, after the colon and eight header
    // digits. Swapping it changes the byte by 1 to 15, so the line's sum can no longer be 0 modulo
    // 256.
    badSum[10] = badSum[10] == '0' ? '1' : '0';
    std::string gap = good;
    // A full line takes 77 characters with its CR LF, so the second one starts here. After 32
    // bytes its address would be 0x0020, and now it claims 0x0030.
    gap.replace(77, 9, ":20003010");
    struct Case {
        const char* what;
        std::string g8;
    } cases[] = {
        {"checksum", badSum},
        {"address gap", gap},
        {"300 characters of noise", std::string(317, 'Z')},
        {"silence", ""},
        {"a frame longer than the read", ":20000010" + std::string(400, '0')},
    };
    for (const Case& c : cases) {
        sim.Instrument().Script("SYST:COMM:WIFI:GET? \"G8\"", c.g8);
        std::memset(TabRecord8, 0x77, sizeof TabRecord8);
        CreatePanelWIFI();
        // What the box sent beyond the read may answer the monitor-off query before the box
        // has taken it.
        for (int i = 0; i < 100 && Box([](auto& b) { return b.wifi.monitor; }); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(Panel(), 0) << c.what;
        EXPECT_TRUE(cvi::Popups().empty()) << c.what;
        EXPECT_FALSE(Box([](auto& b) { return b.wifi.monitor; })) << c.what << ": monitor mode switched off";
        EXPECT_EQ(TabRecord8[0], 0x77) << c.what << ": the records stay as they were";
        EXPECT_TRUE(messages.empty()) << c.what;
        EXPECT_EQ(DialCom.load(), 0) << c.what;
        // Drops input the panel did not read, such as the rest of the overlong frame, which could
        // otherwise be taken for the answer to a query in the next round.
        plat::visa::Flush(s, VI_READ_BUF_DISCARD);
    }
}

// The choices cascade: the mode decides which security kinds are offered, and the security kind
// selects a default encryption and opens the matching key field.
TEST_F(WifiPanelTest, ModeSecurityAndEncryptionLists)
{
    CreatePanelWIFI();
    ASSERT_GT(Panel(), 0);
    ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiMode1), cvi::UIE_OK);
    int n = 0;
    cvi::GetNumListItems(Panel(), kWifiSecurite, n);
    EXPECT_EQ(n, 2) << "mode 1 offers none and WEP only";
    EXPECT_FALSE(Dimmed(kWifiProgrammer));
    ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiMode0), cvi::UIE_OK);
    // Cleared first, so that the check further down proves that choosing WPA2 switches the option
    // on by itself.
    cvi::SetCtrlVal(Panel(), kWifiOption, 0);
    ASSERT_EQ(cvi::OperateSetValue(Panel(), kWifiSecurite, 3), cvi::UIE_OK);
    EXPECT_EQ(RingLabel(kWifiChiffrement), "CCMP");
    EXPECT_EQ(Int(Panel(), kWifiOption), 1);
    cvi::GetNumListItems(Panel(), kWifiChiffrement, n);
    EXPECT_EQ(n, 5);
    ASSERT_EQ(cvi::OperateSetValue(Panel(), kWifiSecurite, 1), cvi::UIE_OK);
    EXPECT_EQ(RingLabel(kWifiChiffrement), "WEP64");
    EXPECT_FALSE(Dimmed(kWifiCleHex));
    EXPECT_TRUE(Dimmed(kWifiPassphrase));
}

TEST_F(WifiPanelTest, KeyFieldsFollowEachOther)
{
    CreatePanelWIFI();
    ASSERT_GT(Panel(), 0);
    ASSERT_EQ(cvi::OperateSetValue(Panel(), kWifiSecurite, 1), cvi::UIE_OK);
    ASSERT_EQ(cvi::OperateSetValue(Panel(), kWifiChiffrement, 2), cvi::UIE_OK);  // WEP128
    // Lower case is raised, so 0a becomes 0A and one byte of text. In 0G the G is dropped, and the
    // single digit left makes no whole byte, so the text stays empty. ABC gives two digits a
    // letter: 41, 42, 43.
    struct Case {
        int field;
        const char* typed;
        const char* hex;
        std::string ascii;
    } cases[] = {
        {kWifiCleHex, "0a", "0A", "\x0A"},
        {kWifiCleHex, "0G", "0", ""},
        {kWifiCleAscii, "ABC", "414243", "ABC"},
    };
    for (const Case& c : cases) {
        Clear(kWifiCleHex);
        Clear(kWifiCleAscii);
        Type(c.field, c.typed);
        EXPECT_EQ(Text(kWifiCleHex), c.hex) << c.typed;
        EXPECT_EQ(Text(kWifiCleAscii), c.ascii) << c.typed;
    }
    EXPECT_EQ(ModifKey, 1);
    EXPECT_FALSE(Dimmed(kWifiProgrammer));
}

// Records 3 and 8 go out on each successful programming here; record 9 is added when a key was
// typed, and record 0 comes first after the default button. The three parts build on each other in
// one open panel.
TEST_F(WifiPanelTest, ProgrammingSendsTheRecordsInOrder)
{
    CreatePanelWIFI();
    ASSERT_GT(Panel(), 0);
    // Without a key: records 3 and 8.
    Commands();
    Type(kWifiNom, "2");
    ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiProgrammer), cvi::UIE_OK);
    std::vector<std::string> c = Commands();
    EXPECT_EQ(Writes(c), (std::vector<std::string>{"S3", "S8"}));
    EXPECT_TRUE(Has(c, ":ZC:WIFI ON"));
    EXPECT_EQ(Box([](auto& b) { return b.wifi.taken; }), (std::vector<std::string>{"S3", "S8"}))
        << "the box took every frame";
    EXPECT_EQ(Box([](auto& b) { return b.wifi.programmedName; }), "Bench2");
    const auto r3 = Box([](auto& b) { return b.wifi.records["3"]; });
    EXPECT_EQ(r3[82], 0x00);
    EXPECT_EQ(r3[84], 0x95);
    EXPECT_EQ(r3[87], 0x16);
    EXPECT_EQ(r3[10], 31) << "the other bytes go back as they were read";
    EXPECT_TRUE(Dimmed(kWifiProgrammer));
    EXPECT_EQ(messages.back(), "INFORMATION / The new WiFi settings have been programmed into the oscilloscope.");
    EXPECT_EQ(clock.DelaysOf(kAttenteRecord), 2u);
    EXPECT_TRUE(Box([](auto& b) { return b.wifi.monitor; })) << "back in monitor mode for the open panel";

    // WEP64 with 9 and 10 digits.
    ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiMode1), cvi::UIE_OK);
    ASSERT_EQ(cvi::OperateSetValue(Panel(), kWifiSecurite, 1), cvi::UIE_OK);
    Clear(kWifiCleHex);
    // Nine digits are one short of WEP64's ten, so the whole programming is refused before a
    // record goes out.
    Type(kWifiCleHex, "123456789");
    messages.clear();
    Commands();
    ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiProgrammer), cvi::UIE_OK);
    EXPECT_TRUE(Writes(Commands()).empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ERROR ! / The key does not have the required number of characters:\n - 10 for WEP64,\n - 26 for WEP128.");
    EXPECT_EQ(ModifKey, 1) << "the flags stay set";
    // Completes the rejected entry to 123456789A. The key flag survived the refusal, so this time
    // record 9 follows records 3 and 8.
    Type(kWifiCleHex, "a");
    ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiProgrammer), cvi::UIE_OK);
    EXPECT_EQ(Writes(Commands()), (std::vector<std::string>{"S3", "S8", "S9"}));
    const auto r9 = Box([](auto& b) { return b.wifi.records["9"]; });
    const std::uint8_t key[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    EXPECT_EQ(std::memcmp(r9.data() + 7, key, 5), 0);
    const auto r8 = Box([](auto& b) { return b.wifi.records["8"]; });
    // Byte 1 carries the mode in bit 0. Byte 2 reads 1 for WEP in its low two bits and 1 for WEP64
    // in its top three.
    EXPECT_EQ(r8[1] & 1, 1);
    EXPECT_EQ(r8[2] & 3, 1);
    EXPECT_EQ(r8[2] >> 5, 1);
    EXPECT_EQ(r8[71], 0);

    // After the default button: record 0 first.
    ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiDefaut), cvi::UIE_OK);
    EXPECT_EQ(Text(kWifiNom), "DQV105X");
    ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiProgrammer), cvi::UIE_OK);
    // Record 9 is absent: the key has already been programmed and no new one was typed.
    EXPECT_EQ(Writes(Commands()), (std::vector<std::string>{"S0", "S3", "S8"}));
    const auto r0 = Box([](auto& b) { return b.wifi.records["0"]; });
    EXPECT_EQ(r0[5], 0x04);
    EXPECT_EQ(r0[16], 0x4C);
    EXPECT_EQ(Box([](auto& b) { return b.lastError; }), "0,\"No error\"");
}

TEST_F(WifiPanelTest, AccessPointTestLightsBars)
{
    struct Case {
        int level;
        int bars;
    } cases[] = {{-55, 3}, {-80, 0}, {-39, 5}};
    CreatePanelWIFI();
    ASSERT_GT(Panel(), 0);
    for (const Case& c : cases) {
        Box([&](auto& b) {
            b.wifi.accessPoints = {{"Bench", 6, c.level}};
            return 0;
        });
        ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiTest), cvi::UIE_OK);
        const int n = Hote().FenPrinc[kPanelNiveau];
        ASSERT_GT(n, 0);
        std::string shown;
        cvi::GetCtrlVal(n, kNiveauTexte, shown);
        EXPECT_NE(shown.find(std::to_string(c.level) + " dBm"), std::string::npos);
        for (int i = 0; i < kNombreBarres; ++i) {
            int colour = 0;
            cvi::GetCtrlAttribute(n, kNiveauBarre1 + i, cvi::ATTR_TEXT_COLOR, colour);
            // Bar controls have consecutive numbers. For -55 dBm, bars 1 to 3 have the lit colour
            // and the later ones the unlit colour.
            EXPECT_EQ(colour, i < c.bars ? kCouleurBarre : kCouleurBarreEteinte) << c.level << " bar " << i + 1;
        }
        ASSERT_EQ(cvi::OperateCommit(n, kNiveauQuitter), cvi::UIE_OK);
        EXPECT_EQ(Hote().FenPrinc[kPanelNiveau], 0);
    }
    // An access point out of reach.
    Box([](auto& b) {
        b.wifi.accessPoints.clear();
        return 0;
    });
    ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiTest), cvi::UIE_OK);
    EXPECT_EQ(Hote().FenPrinc[kPanelNiveau], 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].substr(0, 39), "WiFi / Failed to detect access point. C");
    // An empty name does nothing.
    Clear(kWifiNom);
    Commands();
    messages.clear();
    ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiTest), cvi::UIE_OK);
    // The access point test stops before it talks to the box, so there is neither a command nor a
    // message.
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(messages.empty());
}

// Activation against the box: the transcript of the switch, then the reconnection through
// the selection panel, ending on Wi-Fi or on the cable.
TEST_F(WifiPanelTest, ActivationTranscript)
{
    // The unreachable case runs first. Its end programs Bench into the box, which the second round
    // needs in order to join.
    for (bool inReach : {false, true}) {
        SCOPED_TRACE(inReach ? "network in reach" : "network not found");
        // Activation closes the session, so the second round has to open a new one and store it
        // both in the fixture and in the link used by the panel.
        if (!Hote().link->session) {
            ASSERT_EQ(plat::visa::OpenDefaultRM(&rm), VI_SUCCESS);
            const std::string name = "TCPIP0::127.0.0.1::" + std::to_string(sim.CommandPort().Port()) + "::SOCKET";
            ASSERT_EQ(plat::visa::Open(rm, name.c_str(), VI_NO_LOCK, 0, &s), VI_SUCCESS);
            plat::visa::SetAttribute(s, VI_ATTR_TMO_VALUE, kTimeoutNormal);
            plat::visa::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
            Hote().link->session = s;
            Hote().link->rmSession = rm;
        }
        Box([&](auto& b) {
            b.wifi.accessPoints = {{inReach ? "Bench" : "Elsewhere", 6, -50}};
            return 0;
        });
        std::vector<std::string> calls;
        Hote().ToutFermer = [&](int wifi) { calls.push_back("ToutFermer " + std::to_string(wifi)); };
        Hote().AffichePanelCom = [&] { calls.push_back("AffichePanelCom"); };
        Hote().TestPing = [&] { calls.push_back("TestPing"); };
        Hote().ConnecterAppareil = [&](int usb) {
            calls.push_back("Connecter " + std::to_string(usb));
            Hote().link->CnxEthernet = 1;
            // The rounds differ in this flag: 1 when the box joined the network, 0 when the link
            // ended up on the cable.
            Hote().link->DialWiFi = Box([](auto& b) { return b.wifi.joined; }) ? 1 : 0;
        };
        Hote().TacheTraceActivee->store(1);
        CreatePanelWIFI();
        ASSERT_GT(Panel(), 0);
        Type(kWifiNom, "X");  // a change: asks whether to program first
        dialogs.answers = {2};  // No
        messages.clear();
        Commands();
        const std::size_t oneSecond = clock.DelaysOf(1.0), fiveSeconds = clock.DelaysOf(5.0);
        ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiActiver), cvi::UIE_OK);
        const std::vector<std::string> c = Commands();
        EXPECT_EQ(Panel(), 0);
        EXPECT_EQ(Hote().TacheTraceActivee->load(), 0);
        EXPECT_TRUE(Writes(c).empty()) << "No: nothing programmed";
        // The final commands are compared as a sequence: the box is told to switch to Wi-Fi only
        // after *OPC? and ZC:USED 0, and one identification query follows.
        const std::vector<std::string> tail(c.end() - 5, c.end());
        EXPECT_EQ(tail, (std::vector<std::string>{":TRIG:RUN:STAT 1", "*OPC?", "ZC:USED 0", ":SYST:COMM:WIFI 1", "ZC:IDN?"}));
        EXPECT_EQ(std::count(c.begin(), c.end(), "ZC:USED 0"), 1);
        EXPECT_FALSE(Has(c, "*RST"));
        EXPECT_EQ(Hote().link->session, 0u) << "the old link is closed";
        EXPECT_EQ(calls, (std::vector<std::string>{"ToutFermer 0", "AffichePanelCom", "TestPing", "TestPing", "Connecter 0"}));
        EXPECT_EQ(clock.DelaysOf(1.0) - oneSecond, 3u);
        EXPECT_EQ(clock.DelaysOf(5.0) - fiveSeconds, 1u);
        if (inReach)
            EXPECT_TRUE(messages.empty());
        else
            EXPECT_EQ(messages, (std::vector<std::string>{
                                    "ERROR ! / The WiFi network was not found, the Ethernet cable will be used for communications."}));
        EXPECT_EQ(cvi::GetWaitCursor(), 0);
        EXPECT_EQ(DialCom.load(), 0);
        // Program the reachable network for the next round.
        Box([](auto& b) {
            b.wifi.programmed = 1;
            b.wifi.programmedName = "Bench";
            return 0;
        });
    }
}

// Cancel and Yes are tried on the same edit. Cancel keeps the panel open and the change pending,
// so the second press asks again without retyping.
TEST_F(WifiPanelTest, ActivationAsksAboutUnprogrammedChanges)
{
    CreatePanelWIFI();
    ASSERT_GT(Panel(), 0);
    Type(kWifiNom, "Z");
    dialogs.answers = {3};  // Cancel
    Commands();
    ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiActiver), cvi::UIE_OK);
    EXPECT_TRUE(Commands().empty());
    EXPECT_GT(Panel(), 0);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0], "WARNING ! / The WiFi settings have been modified. Do you want to programme them before activating WiFi?");
    dialogs.answers = {1};  // Yes
    ASSERT_EQ(cvi::OperateCommit(Panel(), kWifiActiver), cvi::UIE_OK);
    const std::vector<std::string> c = Commands();
    EXPECT_EQ(Writes(c), (std::vector<std::string>{"S3", "S8"}));
    EXPECT_TRUE(Has(c, ":SYST:COMM:WIFI 1"));
}

} // namespace

namespace {

using namespace ostrana;
using wifitest::WifiPanelTest;

TEST_F(WifiPanelTest, PanelsRelabelledInTheCurrentLanguage)
{
    CreatePanelWIFI();
    ASSERT_GT(Panel(), 0);
    const int net = CreatePanelNet();
    ASSERT_GT(net, 0);
    // Language 0 comes last, so the global language is English when the test ends.
    struct Case {
        int langue;
        const char* test;
        const char* cancel;
    } cases[] = {{1, "Test du Point d'Accès (SSID)", "__Annuler"}, {2, "", "__Abbrechen"}, {0, "Acces Point test (SSID)", "__Cancel"}};
    for (const Case& c : cases) {
        LangueAppli = c.langue;
        ChangeLanguePanelWifi(Panel());
        ChangeLanguePanelNet(net);
        std::string label;
        cvi::GetCtrlAttribute(Panel(), kWifiTest, cvi::ATTR_LABEL_TEXT, label);
        EXPECT_EQ(label, c.test) << c.langue;
        cvi::GetCtrlAttribute(net, kNetFermer, cvi::ATTR_LABEL_TEXT, label);
        EXPECT_EQ(label, c.cancel) << c.langue;
    }
}

} // namespace
