/*
 * Exercises instrument discovery at two levels. The plain tests call the datagram builders, the
 * answer parser, the address helpers and the settings reader directly, feeding them a substituted
 * host address list or a temporary ini file. The fixture tests run a CRecherche against a
 * simulated instrument on loopback: ListePing fills the network and USB lists and the link's
 * resource names, and TestPing, TestDispoScope and EnvoyerIPsetup then work on one chosen
 * instrument. The clock, the pinger, the host address provider and the raw USB backend are
 * replaced through global setters, so a replacement must be taken out again before another test
 * runs.
 */
#include "ostrana/reseau.h"

#include "ostrana/langue.h"
#include "closed_port.h"
#include "ostrana_sim.h"
#include "ostrana_sim_discovery.h"
#include "platform/cvi_net.h"
#include "platform/cvi_time.h"
#include "platform/visa_backend.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ostrana;

// The explicit length keeps embedded NULs. The datagram headers begin with one, and a string built
// from the bare literal would be empty.
std::string Bytes(const char* p, std::size_t n) { return std::string(p, n); }

TEST(ReseauDatagrams, DiscoveryRequestByteForByte)
{
    // A 12-byte header (NUL, six letters, 1 2 3 4, then a kind byte of 1) and the two characters
    // "+,": 14 bytes in all.
    EXPECT_EQ(RequeteDecouverte(), Bytes("\0vexora\x01\x02\x03\x04\x01+,", 14));
}

TEST(ReseauDatagrams, IPSetupRequestEndsAtItsLastComma)
{
    // Same header as the discovery request except for its last byte, which is 0 here and 1 there.
    const std::string head = Bytes("\0vexora\x01\x02\x03\x04\x00", 12);
    // The mask text comes from the first octet alone: 192 gives 255.255.255.0.
    EXPECT_EQ(RequeteIPsetup("BOX7", "192.168.1.77", MasqueDeClasseTexte(192)),
              head + "BOX7,0,192.168.1.77,255.255.255.0,+,+,+,+,+,+,");
    EXPECT_EQ(RequeteIPsetup("BOX7", "10.1.2.99", "255.0.0.0"), head + "BOX7,0,10.1.2.99,255.0.0.0,+,+,+,+,+,+,");
    // An identifier is at most one answer item: 19 characters.
    EXPECT_EQ(RequeteIPsetup("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "1.2.3.4", "255.0.0.0"),
              head + "ABCDEFGHIJKLMNOPQRS,0,1.2.3.4,255.0.0.0,+,+,+,+,+,+,");
}

TEST(ReseauAnswers, ShortLongAndHostileAnswersStayInTheirFields)
{
    const std::string head = Bytes("\0vexora\x01\x02\x03\x04\x01", 12);
    const std::string forty(40, 'x');
    // The items are listed in the order identifiant, modele, firmware, numeroSerie, adresseIP,
    // item7. The fifth of the seven comma-separated items is not stored, which is why "skip" and
    // "x" appear in the bytes but not in the expectations. Items that are too long are cut to 19
    // characters, items that are absent become empty strings, and a NUL inside the answer ends it:
    // "a\0,b,c" gives "a" and five empty fields. The shortest kept answer has 21 bytes, header
    // included.
    struct Case {
        std::string bytes;
        bool kept;
        const char* items[6];
    } cases[] = {
        {head + "A,DQV105", false, {}},  // 20 bytes
        {head + "A,DQV1051", true, {"A", "DQV1051", "", "", "", ""}},
        {head + "id,DQV1054,v2.07,SN9,skip,10.0.0.5,+", true, {"id", "DQV1054", "v2.07", "SN9", "10.0.0.5", "+"}},
        {head + forty + "," + forty + "," + forty + "," + forty + ",x," + forty + "," + forty,
         true,
         {"xxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxx",
          "xxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxx"}},
        {head + std::string(288, 'z'), true, {"zzzzzzzzzzzzzzzzzzz", "", "", "", "", ""}},
        {head + Bytes("a\0,b,c", 6) + std::string(10, ','), true, {"a", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        ReponseUDPsetup r;
        // Filling the record with '#' first makes two things visible: a field left without its
        // terminator, and a write into the record of an answer that was skipped.
        std::memset(&r, '#', sizeof r);
        EXPECT_EQ(LireReponseUDP(c.bytes.data(), int(c.bytes.size()), r), c.kept) << c.bytes.size();
        if (!c.kept) {
            EXPECT_EQ(r.identifiant[0], '#') << "a skipped answer leaves the record alone";
            continue;
        }
        const char* fields[6] = {r.identifiant, r.modele, r.firmware, r.numeroSerie, r.adresseIP, r.item7};
        for (int i = 0; i < 6; ++i) {
            EXPECT_STREQ(fields[i], c.items[i]) << c.bytes.substr(12, 30) << " item " << i;
            // strnlen returns kChampUDP when it meets no NUL inside the field, so a smaller result
            // proves that the terminator is within bounds.
            EXPECT_LT(strnlen(fields[i], kChampUDP), std::size_t(kChampUDP));
        }
    }
}

TEST(ReseauAddresses, ClassMaskPrefillAndCompatibility)
{
    struct Case {
        const char* pc;
        int prefill[4];
        const char* instrument;
        const char* mask;
    } cases[] = {
        {"192.168.1.20", {192, 168, 1, 9}, "192.168.1.77", "255.255.255.0"},
        {"172.16.4.9", {172, 16, 0, 0}, "172.16.200.1", "255.255.0.0"},
        {"10.1.2.3", {10, 0, 0, 0}, "10.200.3.4", "255.0.0.0"},
    };
    for (const Case& c : cases) {
        const std::string pc = c.pc;
        // The setter returns the provider it replaces, which is put back at the end of each round.
        const auto previous = cvi::SetHostAddressProvider([pc](std::vector<std::string>& a) {
            a = {pc};
            return true;
        });
        std::string texte;
        AdressesPC tIP;
        ASSERT_TRUE(RechercheAddIP(texte, tIP));
        // Each address is followed by a newline and a space. PrerempliIP reads this same text
        // back, so the format matters beyond the display.
        EXPECT_EQ(texte, "Computer IP address : " + pc + "\n ");
        // The 9s show which octets are written. A 192 address fills three and leaves the last at
        // 9, a 172 address fills two and zeroes the rest, and a 10 address fills one and zeroes
        // three.
        int octets[4] = {9, 9, 9, 9};
        ASSERT_TRUE(PrerempliIP(texte, octets));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(octets[i], c.prefill[i]) << c.pc << " byte " << i;
        std::uint8_t ip[4];
        ASSERT_TRUE(LireAdresseIP(c.instrument, ip));
        EXPECT_STREQ(MasqueDeClasseTexte(ip[0]), c.mask);
        EXPECT_EQ(TestCompatIP(ip, tIP), 0) << c.instrument;
        cvi::SetHostAddressProvider(previous);
    }
}

TEST(ReseauAddresses, SubnetTestAndTheFirstTenAddresses)
{
    // Returns the provider that was active before the call. Only the first call's result is kept
    // below, since later calls would hand back one of this test's own lists.
    auto withPc = [](std::vector<std::string> list) {
        return cvi::SetHostAddressProvider([list](std::vector<std::string>& a) {
            a = list;
            return true;
        });
    };
    std::uint8_t ip[4];
    ASSERT_TRUE(LireAdresseIP("192.168.1.77", ip));
    std::string texte;
    AdressesPC tIP;
    auto previous = withPc({"192.168.2.20"});
    RechercheAddIP(texte, tIP);
    EXPECT_EQ(TestCompatIP(ip, tIP), 1);
    withPc({"192.168.2.20", "192.168.1.20"});
    RechercheAddIP(texte, tIP);
    // One computer address on the instrument's subnet is enough, wherever it stands in the list.
    EXPECT_EQ(TestCompatIP(ip, tIP), 0);

    std::vector<std::string> many;
    for (int i = 1; i <= 12; ++i)
        many.push_back("10.0.0." + std::to_string(i));
    withPc(many);
    RechercheAddIP(texte, tIP);
    // Twelve addresses are offered; the table and the text both stop after the tenth.
    EXPECT_EQ(tIP.nombre, 10);
    EXPECT_NE(texte.find("10.0.0.10\n "), std::string::npos);
    EXPECT_EQ(texte.find("10.0.0.11"), std::string::npos);

    // No address at all: the text says so, nothing is prefilled, nothing is compatible.
    cvi::SetHostAddressProvider([](std::vector<std::string>&) { return false; });
    EXPECT_FALSE(RechercheAddIP(texte, tIP));
    EXPECT_EQ(texte, "No address");
    int octets[4] = {1, 2, 3, 4};
    EXPECT_FALSE(PrerempliIP(texte, octets));
    // A failed prefill leaves the caller's octets as they were.
    EXPECT_EQ(octets[0], 1);
    EXPECT_EQ(TestCompatIP(ip, tIP), 1);
    cvi::SetHostAddressProvider(previous);
}

TEST(ReseauBridges, ByIdNamesAndTheMissingRegistry)
{
    // In both names the serial number lies between the last underscore and "-if00". A dash inside
    // it, as in DQV105x-12345, does not cut it short.
    EXPECT_EQ(NumeroSerieParId("usb-Silicon_Labs_CP2102_USB_to_UART_Bridge_Controller_DQV105x-12345-if00-port0"),
              "DQV105x-12345");
    EXPECT_EQ(NumeroSerieParId("usb-FTDI_FT232R_A9XYZ-if00-port0"), "A9XYZ");
    // A writable array is needed because the function edits the text in place: spaces become
    // underscores even though no port number is found.
    char serial[] = "00 01 X";
    EXPECT_EQ(GetPortNumXP2000Vista(0x10C4, 0xEA60, serial), -1);
    EXPECT_STREQ(serial, "00_01_X");
    // A known port number takes precedence over the device path, -1 falls back to the path, and
    // with neither the resource name is empty.
    EXPECT_EQ(RessourcePont(12, "/dev/ttyUSB0"), "ASRL12");
    EXPECT_EQ(RessourcePont(-1, "/dev/serial/by-id/usb-x"), "ASRL/dev/serial/by-id/usb-x");
    EXPECT_EQ(RessourcePont(-1, ""), "");
}

// --- against the simulator ----------------------------------------------------------------

ostranasim::InstrumentSettings Box(const std::string& serial = "12345")
{
    // Model and serial number reappear in the list texts, resource names and bridge serial numbers
    // that the tests below expect.
    ostranasim::InstrumentSettings s;
    s.model = "DQV105x4";
    s.serial = serial;
    return s;
}

// Member order matters: the responder is built on the simulator's instrument and the search on the
// link, so the objects they refer to must be declared first and destroyed last.
class ReseauSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Start());
        ASSERT_TRUE(udp.Start());
        link.settings.commandPort = sim.CommandPort().Port();
        // Loopback instead of a broadcast address keeps the request on this machine, away from
        // real instruments.
        recherche.reglages.adresseDiffusion = "127.0.0.1";
        recherche.reglages.portDecouverte = udp.Port();
        // Answers are read with the program's own wait: the box's thread may answer late on a
        // machine busy with other programs, and a shorter wait ended the discovery before it.
        recherche.ponts = std::make_unique<CPontsParId>(emptyFolder.string());
        // The folder stays empty, so serial bridges really plugged into the test machine cannot
        // enter the lists.
        fs::create_directories(emptyFolder);
        cvi::SetClock(&clock);
    }
    void TearDown() override
    {
        // The clock is a member of the fixture; the global pointer to it has to be cleared before
        // the fixture is destroyed.
        cvi::SetClock(nullptr);
        cvi::SetPinger(nullptr);
        plat::visa::SetUsbRawBackend(nullptr);
        fs::remove_all(emptyFolder);
    }
    ostranasim::COstranaSim sim{Box()};
    ostranasim::CDiscoveryResponder udp{sim.Instrument()};
    InstrumentLink link;
    CRecherche recherche{link};
    cvi::FakeClock clock;
    fs::path emptyFolder = fs::path(::testing::TempDir()) / ("ostrana_no_bridges_" + std::to_string(::getpid()));
};

TEST_F(ReseauSimTest, NetworkDiscoveryListsTheBox)
{
    udp.SetIdentifier("BOX-A");
    udp.SetAddress("10.1.2.50");
    int focus = 0;
    // Counts only the calls made with type 0, and the test expects exactly one for a whole
    // discovery.
    recherche.listeCompletee = [&](int type) { focus += type == 0; };
    recherche.ListePing();
    ASSERT_EQ(recherche.reseau.size(), 1u);
    EXPECT_EQ(recherche.reseau[0].texte, "DQV105x4, v2.07, 12345");
    EXPECT_EQ(recherche.reseau[0].valeur, 0);
    EXPECT_STREQ(recherche.UDPsetup[0].identifiant, "BOX-A");
    // The address is the one written in the answer, not the loopback address the datagram came
    // from.
    EXPECT_STREQ(recherche.UDPsetup[0].adresseIP, "10.1.2.50");
    EXPECT_EQ(focus, 1);
    EXPECT_TRUE(recherche.usb.empty());
    ASSERT_EQ(udp.Requests().size(), 1u);
    EXPECT_EQ(udp.Requests()[0], RequeteDecouverte());
}

TEST_F(ReseauSimTest, OtherAnswersReuseTheirRecordAndAHundredAreKept)
{
    // "short" makes 17 bytes with its header and is dropped, X1 names another model, and B0 is
    // accepted although its model is in lower case. With B1 to B101 that leaves 102 usable answers
    // for 100 places, so B100 and B101 are lost.
    const std::string head = ostranasim::CDiscoveryResponder::Header('\x01');
    std::vector<std::string> answers = {head + "short",
                                        head + "X1,OTHER,v1.0,S1,x,1.1.1.1,+",
                                        head + "B0,dqv105x2,v2.10,S0,x,10.0.0.1,+"};
    for (int i = 1; i <= 101; ++i)
        answers.push_back(head + "B" + std::to_string(i) + ",DQV105x4,v2.07,S" + std::to_string(i) + ",x,10.0.0." +
                          std::to_string(i % 250) + ",+");
    udp.Script(answers);
    recherche.ListePing();
    ASSERT_EQ(recherche.nombreUDP, kMaxReponsesUDP);
    ASSERT_EQ(recherche.reseau.size(), 100u);
    // The answer of another model left record 0 free for the next one.
    EXPECT_STREQ(recherche.UDPsetup[0].identifiant, "B0");
    EXPECT_EQ(recherche.reseau[0].texte, "dqv105x2, v2.10, S0");
    EXPECT_STREQ(recherche.UDPsetup[99].identifiant, "B99");
    EXPECT_EQ(recherche.reseau[99].valeur, 99);
}

TEST_F(ReseauSimTest, RawUsbDiscoveryAsksZcIdn)
{
    ostranasim::CUsbRawDevice device(sim.Instrument());
    plat::visa::SetUsbRawBackend(&device);
    // The port number must be read before the responder stops. ClosedPort then takes that number,
    // so the network request goes unanswered and only the raw USB path can fill a list.
    const int discoveryPort = udp.Port();
    udp.Stop();
    const velmora_test::ClosedPort silent(discoveryPort, SOCK_DGRAM);
    recherche.ListePing();
    ASSERT_EQ(recherche.usb.size(), 1u);
    EXPECT_EQ(recherche.usb[0].texte, "DQV105x4, v2.07/2014-02-27/HW3, 12345");
    // Slot 1 of RessourceName belongs to raw USB; slot 0 holds the network resource and slot 2 the
    // serial bridge.
    EXPECT_STREQ(link.RessourceName[1], "USB0::0x2177::0x1003::12345::RAW");
    const auto commands = sim.Instrument().Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), "ZC:IDN?");
    EXPECT_TRUE(recherche.reseau.empty());
}

// Bridges that remember what is written into them.
class CPontsFaux : public IPontsSerie {
public:
    int Nombre() override { return int(ponts.size()); }
    bool Ouvrir(int i, PontSerie& p) override
    {
        p = ponts[std::size_t(i)];
        return true;
    }
    bool EcrireNumeroSerie(int i, const std::string& n) override
    {
        ecrits.push_back(n);
        // Storing the number makes the next Ouvrir report it, as a real bridge would after being
        // written. The second discovery in the test below depends on this.
        ponts[std::size_t(i)].numeroSerie = n;
        return true;
    }
    void Reinitialiser(int) override { ++resets; }
    std::vector<PontSerie> ponts;
    std::vector<std::string> ecrits;
    int resets = 0;
};

TEST_F(ReseauSimTest, ABridgeTakesTheInstrumentsSerialNumberOnce)
{
    ostranasim::CSerialBridge bridge(sim.Instrument());
    ASSERT_TRUE(bridge.Start());
    auto fake = std::make_unique<CPontsFaux>();
    fake->ponts.push_back({0x10C4, 0xEA60, "0001", bridge.Device()});
    // The reference is taken before ownership moves to the search. Moving the unique_ptr leaves
    // the object where it is, so the reference stays usable while the search holds it.
    CPontsFaux& ponts = *fake;
    recherche.ponts = std::move(fake);
    const int discoveryPort = udp.Port();
    udp.Stop();
    const velmora_test::ClosedPort silent(discoveryPort, SOCK_DGRAM);
    recherche.ListePing();
    ASSERT_EQ(recherche.usb.size(), 1u);
    EXPECT_EQ(recherche.usb[0].texte, "DQV105x4, v2.07/2014-02-27/HW3, 12345");
    // The bridge starts as "0001" and receives the model without its final channel digit, a dash
    // and the instrument's serial number.
    EXPECT_EQ(ponts.ecrits, std::vector<std::string>{"DQV105x-12345"});
    EXPECT_EQ(ponts.resets, 1);
    EXPECT_EQ(std::string(link.RessourceName[2]), "ASRL" + bridge.Device());
    recherche.ListePing();
    EXPECT_EQ(ponts.ecrits.size(), 1u) << "the next discovery leaves it alone";
    EXPECT_EQ(recherche.usb.size(), 1u);
}

TEST_F(ReseauSimTest, ByIdFolderFindsTheBridge)
{
    ostranasim::CSerialBridge bridge(sim.Instrument());
    ASSERT_TRUE(bridge.Start());
    const fs::path folder = fs::path(::testing::TempDir()) / ("ostrana_by_id_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_symlink(bridge.Device(), folder / "usb-Silicon_Labs_CP2102_Bridge_0001-if00-port0");
    // A link whose name does not start with "usb-" must be ignored, which leaves one entry in the
    // list.
    fs::create_symlink("/dev/null", folder / "pci-not-a-bridge");
    recherche.ponts = std::make_unique<CPontsParId>(folder.string());
    const int discoveryPort = udp.Port();
    udp.Stop();
    const velmora_test::ClosedPort silent(discoveryPort, SOCK_DGRAM);
    recherche.ListePing();
    ASSERT_EQ(recherche.usb.size(), 1u);
    EXPECT_EQ(recherche.usb[0].valeur, 0);

    // Below firmware 2.0 the live test asks the bridges.
    InstrumentChoisi setup;
    std::strcpy(setup.NumeroSerie, "12345");
    setup.VersionLogiciel = 1.5;
    EXPECT_EQ(recherche.TestPing(setup).usb, 1);
    std::strcpy(setup.NumeroSerie, "99999");
    EXPECT_EQ(recherche.TestPing(setup).usb, 0);
    setup.NumeroSerie[0] = '\0';
    EXPECT_EQ(recherche.TestPing(setup).usb, 0) << "an empty serial number matches no instrument";
    fs::remove_all(folder);
}

TEST_F(ReseauSimTest, TestDispoScopeAnswersZeroOneTwo)
{
    const std::string net = NetworkResource("127.0.0.1", sim.CommandPort().Port());
    struct Case {
        const char* serial;
        int options;
        bool wifi;
        int expected;
    } cases[] = {
        {"12345", 0x02, false, 1}, {"12345", 0x22, false, 1}, {"12345", 0x22, true, 2},
        {"54321", 0x22, true, 0},  {"", 0x22, true, 0},       {"2345", 0x02, false, 1},
    };
    for (const Case& c : cases) {
        ostranasim::InstrumentSettings s = Box();
        s.options = c.options;
        s.wifiActive = c.wifi;
        // Options and wifi state are given at construction, so each case runs its own simulator on
        // its own port.
        ostranasim::COstranaSim box(s);
        ASSERT_TRUE(box.Start());
        const std::string r = NetworkResource("127.0.0.1", box.CommandPort().Port());
        EXPECT_EQ(recherche.TestDispoScope(r.c_str(), false, c.serial), c.expected)
            << c.serial << " " << c.options << " " << c.wifi;
    }
    EXPECT_EQ(recherche.TestDispoScope(NetworkResource("127.0.0.1", 1).c_str(), false, "12345"), 0)
        << "nothing listening";
}

TEST_F(ReseauSimTest, TestPingSetsTheIndicators)
{
    ostranasim::InstrumentSettings s = Box();
    s.wifiActive = true;
    ostranasim::COstranaSim box(s);
    ASSERT_TRUE(box.Start());
    link.settings.commandPort = box.CommandPort().Port();
    ostranasim::CUsbRawDevice device(box.Instrument());
    plat::visa::SetUsbRawBackend(&device);
    InstrumentChoisi setup;
    std::strcpy(setup.NumeroSerie, "12345");
    setup.VersionLogiciel = 2.0;  // exactly 2.0 takes the raw USB test
    const std::uint8_t loop[4] = {127, 0, 0, 1};
    std::memcpy(setup.OctetsIP, loop, 4);

    // The system's ping is not asked for the address: without an answer no network test.
    cvi::SetPinger([](const std::string&, int) { return false; });
    Indicateurs i = recherche.TestPing(setup);
    EXPECT_EQ(i.usb, 1);
    EXPECT_EQ(i.reseau, 0);
    EXPECT_EQ(i.wifi, 0);
    // TestPing builds the name with "USB::", whereas ListePing stores the "USB0::" form.
    EXPECT_STREQ(link.RessourceName[1], "USB::0x2177::0x1003::12345::RAW");

    std::vector<std::string> pinged;
    cvi::SetPinger([&](const std::string& a, int ms) {
        pinged.push_back(a + "/" + std::to_string(ms));
        return a == "127.0.0.1";
    });
    i = recherche.TestPing(setup);
    // With the ping answered, the network test runs and gives 2, the value for a matching
    // instrument with active wifi, and the wifi indicator follows.
    EXPECT_EQ(i.reseau, 2);
    EXPECT_EQ(i.wifi, 1);
    // One ping to the chosen address, with a 200 ms limit.
    EXPECT_EQ(pinged, std::vector<std::string>{"127.0.0.1/200"});
    EXPECT_EQ(std::string(link.RessourceName[0]), NetworkResource("127.0.0.1", box.CommandPort().Port()));

    // The ping still succeeds here, so the 0 for the network comes from the empty serial number
    // alone.
    device.SetPresent(false);
    setup.NumeroSerie[0] = '\0';
    i = recherche.TestPing(setup);
    EXPECT_EQ(i.usb, 0);
    EXPECT_EQ(i.reseau, 0) << "an empty serial number is never the selected instrument";
}

TEST_F(ReseauSimTest, IPSetupReachesTheBoxAndPauses)
{
    udp.SetIdentifier("BOX-A");
    // The discovery must come first: EnvoyerIPsetup takes an index into the records it fills and
    // uses the identifier stored there, here BOX-A.
    recherche.ListePing();
    ASSERT_EQ(recherche.nombreUDP, 1);
    ASSERT_TRUE(recherche.EnvoyerIPsetup(0, "10.1.2.77", "255.0.0.0"));
    EXPECT_EQ(udp.Address(), "10.1.2.77");
    EXPECT_EQ(udp.Mask(), "255.0.0.0");
    ASSERT_EQ(udp.Requests().size(), 2u);
    EXPECT_EQ(udp.Requests()[1], RequeteIPsetup("BOX-A", "10.1.2.77", "255.0.0.0"));
    // The one-second pause is recorded by the fake clock.
    EXPECT_EQ(clock.DelaysOf(1.0), 1u);
}

TEST(ReseauSettings, BroadcastAddressAndPortAreSettings)
{
    const fs::path ini = fs::path(::testing::TempDir()) / ("ostrana_reseau_" + std::to_string(::getpid()) + ".ini");
    fs::remove(ini);
    ReglagesReseau r = LireReglagesReseau(ini.string());
    EXPECT_EQ(r.adresseDiffusion, "255.255.255.255");
    EXPECT_EQ(r.portDecouverte, 50000);
    {
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // it is read.
        std::ofstream(ini) << "[Network]\nBroadcastAddress=127.0.0.1\nDiscoveryPort=45123\n"
                              "PingAnswers=127.0.0.1, 300.1.1.1, 127.0.0.2\n";
    }
    r = LireReglagesReseau(ini.string());
    EXPECT_EQ(r.adresseDiffusion, "127.0.0.1");
    EXPECT_EQ(r.portDecouverte, 45123);
    EXPECT_EQ(r.pingRepond, (std::vector<std::string>{"127.0.0.1", "127.0.0.2"}));
    InstallerPing(r);
    EXPECT_TRUE(cvi::Ping("127.0.0.2", 10));
    EXPECT_FALSE(cvi::Ping("300.1.1.1", 10));
    // This test has no fixture to remove the pinger for it.
    cvi::SetPinger(nullptr);
    {
        std::ofstream(ini) << "[Network]\nBroadcastAddress=127.0.0.1.9\nDiscoveryPort=70000\n";
    }
    // An address with five parts and a port above 65535 are each replaced by the default value.
    r = LireReglagesReseau(ini.string());
    EXPECT_EQ(r.adresseDiffusion, "255.255.255.255");
    EXPECT_EQ(r.portDecouverte, 50000);
    fs::remove(ini);
}

} // namespace
