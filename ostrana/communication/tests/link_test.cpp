// The instrument link against the simulated box: the opening sequence byte for byte on each
// link kind, what it fills, its failures, and the recoveries.
#include "ostrana/communication.h"
#include "closed_port.h"

#include "ostrana_sim.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace ostrana;
using ostranasim::CInstrument;
using ostranasim::InstrumentSettings;

namespace {

// I/O time-outs of the tests: 3000 ms scaled to 300 ms, so silences cost little and a busy
// machine still answers in time.
constexpr const char* kTimeoutScale = "timeout-scale = 0.1\n";

// Keeps each popup as title, bar and text in one string, so a test can compare the whole list and
// also catch a message that is shown twice.
struct FakeUi : ILinkUi {
    void MessagePopup(const std::string& title, const std::string& text) override
    {
        messages.push_back(title + "|" + text);
    }
    void SetWaitCursor(bool on) override { cursor.push_back(on); }
    std::vector<std::string> messages;
    std::vector<bool> cursor;
};

const std::string kUsedMessage =
    "INSTRUMENT ERROR|Impossible to pilot the oscilloscope because:\n\n- either it is in use,\n-  or the previous "
    "application terminated abnormally\n    (the oscilloscope must be restarted).";
// Connections are counted once accepted: waits (bounded) until count came.
int WaitForConnections(ostranasim::CLoopbackPort& port, int count)
{
    // At most 200 sleeps of 10 ms, about two seconds. A time-out is not reported as such: the
    // count reached so far is returned and fails the caller's comparison. With count 0 it returns
    // at once.
    for (int i = 0; i < 200 && port.Connections() < count; ++i)
        usleep(10000);
    return port.Connections();
}

// What the instrument received, once it holds at least size bytes (bounded wait): a write
// that nothing answers may still be on its way.
std::string WaitForTranscript(const CInstrument& instrument, std::size_t size)
{
    for (int i = 0; i < 200 && instrument.Transcript().size() < size; ++i)
        usleep(10000);
    return instrument.Transcript();
}

const std::string kNoDialogMessage = "COMMUNICATION ERROR|No dialog with the scope!\n";

// The sequence up to the colours, with the local time the tests give.
std::string Sequence(bool asksUsed, bool asksWifi)
{
    // asksUsed stands for firmware 2 and up, asksWifi for option bit 0x20. Version 2.07 with
    // options 0x02 therefore expects Sequence(true, false): the in-use question and mark, but no
    // Wi-Fi question.
    std::string s = "\r*IDN?\r";
    if (asksUsed)
        s += "ZC:USED?\rZC:USED 1\r";
    s += "FORM:DATA INT;DINT OFF\rTRAC:LIM 0,49999,1\r:ZC:CAL:HARD?\r";
    if (asksWifi)
        s += ":SYST:COMM:WIFI?\r";
    // The numbers carry no leading zeros, and the month is sent counted from 1: tm_mon 11 becomes
    // 12.
    return s + ":SYST:DATE 2026,12,17\r:SYST:TIME 9,5,7\rDISP:TRAC:PERS:COLOR?\r";
}

// Packs the three block bytes of entry i with the first one highest, so entry 1 is made of bytes
// 3, 4 and 5. Without the casts to unsigned char, a byte such as 0xC0 would be negative where char
// is signed and would set the upper bits of the result.
std::uint32_t DefaultColour(int i)
{
    const std::string c = CInstrument::DefaultColours();
    return (std::uint32_t(static_cast<unsigned char>(c[3 * i])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(c[3 * i + 1])) << 8) |
           static_cast<unsigned char>(c[3 * i + 2]);
}

// Gives each test one link with recording callbacks, a fixed local time and a fake clock that
// counts the retry pauses. A remap file, found through an environment variable, shortens the I/O
// time-outs and can redirect resource names. Tests that need several links build their own and
// borrow localTime and address from here.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run in parallel from overwriting each
        // other's remap file.
        m_remap = fs::temp_directory_path() /
                  ("ostrana_link_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".remap");
        WriteRemap("");
        setenv(plat::visa::kRemapVariable, m_remap.c_str(), 1);
        link.ui = &ui;
        // The tm structure counts years from 1900 and months from 0, so these values give 17
        // December 2026, 09:05:07, the time that Sequence expects.
        link.localTime = [] {
            std::tm t{};
            t.tm_year = 2026 - 1900;
            t.tm_mon = 11;
            t.tm_mday = 17;
            t.tm_hour = 9;
            t.tm_min = 5;
            t.tm_sec = 7;
            return t;
        };
        link.records.RazTableauPtRef = [this](int channel) { cleared.push_back(channel); };
        link.records.AdresseIPAppareil = address;
        // The references start as shown, and the colour table starts with values no test answer
        // produces, so a later check can tell an entry the opening wrote from one it left alone.
        for (int i = 0; i < 4; ++i)
            link.records.ReferenceAffichee[i] = 1;
        for (int i = 0; i < kTabColSize; ++i)
            link.TabCol[i] = {-1, 0x123456};
    }
    void TearDown() override
    {
        link.CloseCommHTTP(link.HTTP_session);
        // The 0 closes without sending the release command.
        link.CloseComm(link.session, 0);
        plat::visa::SetUsbRawBackend(nullptr);
        unsetenv(plat::visa::kRemapVariable);
        fs::remove(m_remap);
    }
    // Opening the stream truncates the file, so each call replaces the earlier redirections. The
    // time-out scale is written again each time and so survives.
    void WriteRemap(const std::string& lines) { std::ofstream(m_remap) << kTimeoutScale << lines; }

    // A network link to the simulator: command port in entry 0, curve port as the setting.
    void UseNetwork(ostranasim::COstranaSim& sim)
    {
        std::strcpy(link.RessourceName[0], NetworkResource("127.0.0.1", sim.CommandPort().Port()).c_str());
        link.settings.curvePort = sim.CurvePort().Port();
        link.DialUSB = 0;
    }
    // DialUSB is the index into RessourceName: 0 is the network entry, 1 the USB entry. The tests
    // expect 0 for success, -1 for a failed link and -2 for an instrument already in use.
    int Connect() { return link.InitCom(link.RessourceName[link.DialUSB], link.session); }

    fs::path m_remap;
    FakeUi ui;
    InstrumentLink link;
    std::vector<int> cleared;
    char address[kAdresseIPSize] = "127.0.0.1";
    cvi::FakeClock clock;
    cvi::ScopedClock useClock{clock};
};

TEST_F(LinkTest, NetworkOpeningSequenceFillsTheLinkAndTheRecords)
{
    InstrumentSettings s;
    // 0x22 is 0x20 plus 0x02: the Wi-Fi module is present and the instrument has four channels.
    // That is why the Wi-Fi question is expected and no reference is cleared.
    s.options = 0x22;
    s.wifiActive = true;
    ostranasim::COstranaSim sim(s);
    ASSERT_TRUE(sim.Start());
    UseNetwork(sim);

    ASSERT_EQ(Connect(), 0);
    EXPECT_EQ(sim.Instrument().Transcript(), Sequence(true, true));
    EXPECT_STREQ(link.records.identity->Modele, "OX7104");
    EXPECT_DOUBLE_EQ(*link.records.VersionLogiciel, 2.07);
    EXPECT_STREQ(link.records.identity->InfoIdent, "HW3");
    EXPECT_STREQ(link.records.identity->NumeroSerie, "OX0001234");
    EXPECT_TRUE(sim.Instrument().Used());
    EXPECT_EQ(link.CnxEthernet, 1);
    EXPECT_EQ(link.Appareil2Voies, 0);
    EXPECT_TRUE(cleared.empty());
    EXPECT_EQ(link.ModuleWifi, 1);
    EXPECT_EQ(link.DialWiFi, 1) << "Wi-Fi active on a network link";
    EXPECT_EQ(link.ActivWiFi, 0);
    // The curve channel is open on the curve port and the command session stays usable.
    EXPECT_EQ(link.CnxHttp, 1);
    EXPECT_NE(link.HTTP_session, 0u);
    EXPECT_EQ(WaitForConnections(sim.CurvePort(), 1), 1);
    EXPECT_TRUE(ui.messages.empty());
    // Colours: entry i gets data value i and the block's three bytes, then the fixed entries.
    for (int i : {0, 1, 15, 100, 251})
        EXPECT_EQ(link.TabCol[i].color, DefaultColour(i)) << i;
    // The data value is the entry's own index. Entry 251 is the last one a full block fills, as
    // 756 bytes at three per entry make 252 entries.
    EXPECT_EQ(link.TabCol[77].dataValue, 77);
    // These fixed colours replace what the block had just put in the same entries, so the block
    // must be applied first.
    for (int i : {16, 24, 32, 40, 48})
        EXPECT_EQ(link.TabCol[i].color, 0xFFFFFFu) << i;
    EXPECT_EQ(link.TabCol[49].color, 0x800080u);
    EXPECT_EQ(link.TabCol[50].color, 0x0080FFu);
    EXPECT_EQ(link.TabCol[51].color, 0x00FFFFu);
    EXPECT_EQ(link.TabCol[53].color, 0xFFFF00u);
    EXPECT_EQ(link.TabCol[54].color, 0xFF8000u);
    EXPECT_EQ(link.TabCol[200].color, 0xC0C0C0u);
    // Entry 52 lies among the fixed ones but is not one of them, so it keeps its colour from the
    // block.
    EXPECT_EQ(link.TabCol[52].color, DefaultColour(52));

    // The command channel answers right after: nothing of the block was left on the link.
    int options = 0;
    // A byte left over from the colour block would be read as the start of this answer and spoil
    // the options value.
    EXPECT_EQ(link.GetConfigHard(link.session, options), VI_SUCCESS);
    EXPECT_EQ(options, 0x22);

    // Release: "ZC:USED 0" then both closed; the curve session with its own manager.
    sim.Instrument().ClearTranscript();
    link.CloseComm(link.session, 1);
    EXPECT_EQ(link.session, 0u);
    EXPECT_EQ(link.rmSession, 0u);
    // The size 10 is the nine characters of the command plus its carriage return.
    EXPECT_EQ(WaitForTranscript(sim.Instrument(), 10), "ZC:USED 0\r");
    EXPECT_FALSE(sim.Instrument().Used());
    // CloseCommHTTP sets the variable it is given to 0, so the handle is copied first. Asking the
    // old handle for an attribute then proves that the session was really closed and not just
    // forgotten.
    const ViSession curve = link.HTTP_session;
    link.CloseCommHTTP(link.HTTP_session);
    EXPECT_EQ(link.HTTP_session, 0u);
    ViUInt32 tmo = 0;
    EXPECT_EQ(plat::visa::GetAttribute(curve, VI_ATTR_TMO_VALUE, &tmo), VI_ERROR_INV_OBJECT);
}

TEST_F(LinkTest, RawUsbOpeningSequenceOnTheFakeBackend)
{
    InstrumentSettings s;
    s.options = 0x22;
    s.wifiActive = true;
    CInstrument instrument(s);
    ostranasim::CUsbRawDevice device(instrument);
    plat::visa::SetUsbRawBackend(&device);
    // On USB the version already recorded in the link picks the route before the instrument has
    // been asked anything: below 2.0 the serial bridge, from 2.0 on the raw resource. It must
    // therefore be set before Connect.
    link.DialUSB = 1;
    *link.records.VersionLogiciel = 2.07;  // recorded for the instrument
    std::strcpy(link.RessourceName[1], "USB::0x2177::0x1003::OX0001234::RAW");

    ASSERT_EQ(Connect(), 0);
    EXPECT_EQ(instrument.Transcript(), Sequence(true, true));
    EXPECT_EQ(link.ActivWiFi, 1) << "Wi-Fi active on a USB link";
    EXPECT_EQ(link.DialWiFi, 0);
    EXPECT_EQ(link.CnxHttp, 0) << "no curve channel on USB";
    EXPECT_EQ(link.HTTP_session, 0u);
    EXPECT_EQ(link.TabCol[100].color, DefaultColour(100));
    // Raw USB carries no serial attributes.
    ViUInt32 baud = 0;
    EXPECT_EQ(plat::visa::GetAttribute(link.session, VI_ATTR_ASRL_BAUD, &baud), VI_ERROR_NSUP_ATTR);

    // Exclusive: a second open of the same instrument is refused while this one holds it.
    InstrumentLink other;
    *other.records.VersionLogiciel = 2.07;
    other.DialUSB = 1;
    // The second link has records of its own, so it needs the version as well to take the raw
    // route and meet the device that is already held. Its resource manager session must not
    // outlive the failed open.
    std::strcpy(other.RessourceName[1], link.RessourceName[1]);
    ViSession second = 0;
    EXPECT_EQ(other.InitCom(other.RessourceName[1], second), -1);
    EXPECT_EQ(other.rmSession, 0u);
}

TEST_F(LinkTest, SerialBridgeBelowFirmware2OnAPseudoTerminal)
{
    InstrumentSettings s;
    // The same version is given to the simulated instrument and recorded in the link, because the
    // recorded one chooses the route and the reported one must still be there after the opening.
    s.version = "1.9";
    s.options = 0x02;
    CInstrument instrument(s);
    ostranasim::CSerialBridge bridge(instrument);
    ASSERT_TRUE(bridge.Start());
    // The link is given the short name ASRL4, while the remap is keyed by the full form
    // ASRL4::INSTR and leads to the pseudo-terminal of the bridge.
    WriteRemap("ASRL4::INSTR = " + bridge.Device() + "\n");
    link.DialUSB = 1;
    *link.records.VersionLogiciel = 1.9;
    std::strcpy(link.RessourceName[1], "USB::0x2177::0x1003::OX0001234::RAW");
    std::strcpy(link.RessourceName[2], "ASRL4");

    ASSERT_EQ(Connect(), 0);
    EXPECT_STREQ(link.RessourceName[1], "ASRL4") << "entry 1 takes the bridge's resource";
    // Options 0x02 has bit 0x20 clear, so the Wi-Fi question is missing too.
    EXPECT_EQ(instrument.Transcript(), Sequence(false, false)) << "firmware 1.x is never asked the in-use mark";
    EXPECT_DOUBLE_EQ(*link.records.VersionLogiciel, 1.9);
    EXPECT_EQ(link.TabCol[251].color, DefaultColour(251));
    // The size is the width of the attribute in bytes. A read may fill only that much of the
    // 32-bit variable, so the comparison masks the rest: the termination character has size 1, is
    // masked with 0xFF and must be 13, a carriage return. The time-out reads back as the nominal
    // 3000, not the scaled value.
    struct Attr {
        ViAttr attr;
        ViUInt32 value;
        int size;
    } attrs[] = {
        {VI_ATTR_ASRL_BAUD, 921600, 4},
        {VI_ATTR_ASRL_DATA_BITS, 8, 2},
        {VI_ATTR_ASRL_PARITY, VI_ASRL_PAR_NONE, 2},
        {VI_ATTR_ASRL_STOP_BITS, VI_ASRL_STOP_ONE, 2},
        {VI_ATTR_ASRL_FLOW_CNTRL, VI_ASRL_FLOW_RTS_CTS, 2},
        {VI_ATTR_ASRL_END_IN, VI_ASRL_END_TERMCHAR, 2},
        {VI_ATTR_TERMCHAR, 13, 1},
        {VI_ATTR_TMO_VALUE, 3000, 4},
        {VI_ATTR_SUPPRESS_END_EN, VI_FALSE, 2},
        {VI_ATTR_RD_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS, 2},
        {VI_ATTR_WR_BUF_OPER_MODE, VI_FLUSH_ON_ACCESS, 2},
        {VI_ATTR_RD_BUF_SIZE, 50000, 4},
        {VI_ATTR_WR_BUF_SIZE, 50000, 4},
    };
    for (const Attr& a : attrs) {
        ViUInt32 got = 0;
        ASSERT_EQ(plat::visa::GetAttribute(link.session, a.attr, &got), VI_SUCCESS) << std::hex << a.attr;
        const ViUInt32 mask = a.size == 4 ? 0xFFFFFFFFu : a.size == 2 ? 0xFFFFu : 0xFFu;
        EXPECT_EQ(got & mask, a.value) << std::hex << a.attr;
    }

    // With 2.0 recorded the raw USB resource is used, and nothing of the bridge.
    link.CloseComm(link.session, 0);
    // Exactly 2.0 is the boundary and already belongs to the raw route.
    InstrumentSettings s2;
    CInstrument usb(s2);
    ostranasim::CUsbRawDevice device(usb);
    plat::visa::SetUsbRawBackend(&device);
    *link.records.VersionLogiciel = 2.0;
    // The first opening replaced this entry with ASRL4, so the raw name has to be put back before
    // connecting again.
    std::strcpy(link.RessourceName[1], "USB::0x2177::0x1003::OX0001234::RAW");
    // Compared after the second opening to show that not one byte more went through the bridge.
    const std::string before = instrument.Transcript();
    ASSERT_EQ(Connect(), 0);
    EXPECT_STREQ(link.RessourceName[1], "USB::0x2177::0x1003::OX0001234::RAW");
    EXPECT_EQ(device.Opens(), 1);
    EXPECT_EQ(instrument.Transcript(), before);
}

// Answers that change the opening, each on the network simulator.
TEST_F(LinkTest, AnswersThatChangeTheOpening)
{
    // Each row pairs a version, an options value and at most one scripted answer with the expected
    // result and the exact bytes sent. An empty reply to a named command makes the instrument stay
    // silent, while an empty command leaves its normal answers in place. In the row for an
    // instrument in use, the sequence stops at the question, so the mark is never set.
    struct Case {
        const char* name;
        std::string version;
        int options;
        std::string command, reply;  // a scripted answer ("" command: none)
        int result;
        std::string transcript;
    } cases[] = {
        {"in use", "2.07", 0x02, "ZC:USED?", "1\n\r", -2, "\r*IDN?\rZC:USED?\r"},
        {"not in use", "2.07", 0x02, "ZC:USED?", "0\n\r", 0, Sequence(true, false)},
        {"firmware 1.x", "1.9", 0x02, "", "", 0, Sequence(false, false)},
        {"two channels", "2.07", 0x20, "", "", 0, Sequence(true, true)},
        {"silent options", "2.07", 0x02, ":ZC:CAL:HARD?", "", 0, Sequence(true, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentSettings s;
        s.version = c.version;
        s.options = c.options;
        ostranasim::COstranaSim sim(s);
        ASSERT_TRUE(sim.Start());
        if (!c.command.empty())
            sim.Instrument().Script(c.command, c.reply);
        // A new link for each row keeps sessions, flags and hidden references of one row out of
        // the next.
        InstrumentLink l;
        FakeUi u;
        std::vector<int> cleared;
        l.ui = &u;
        l.localTime = link.localTime;
        l.records.AdresseIPAppareil = address;
        l.records.RazTableauPtRef = [&](int channel) { cleared.push_back(channel); };
        for (int i = 0; i < 4; ++i)
            l.records.ReferenceAffichee[i] = 1;
        std::strcpy(l.RessourceName[0], NetworkResource("127.0.0.1", sim.CommandPort().Port()).c_str());
        l.settings.curvePort = sim.CurvePort().Port();
        EXPECT_EQ(l.InitCom(l.RessourceName[0], l.session), c.result);
        EXPECT_EQ(sim.Instrument().Transcript(), c.transcript);
        // The refusal comes before the curve channel is tried, so there is nothing on that port,
        // both command-side sessions are already closed, and the rest of the checks do not apply.
        if (c.result == -2) {
            EXPECT_EQ(u.messages, std::vector<std::string>{kUsedMessage});
            EXPECT_EQ(l.session, 0u);
            EXPECT_EQ(l.rmSession, 0u);
            EXPECT_EQ(sim.CurvePort().Connections(), 0);
            continue;
        }
        EXPECT_TRUE(u.messages.empty());
        // Option bit 0x02 clear (or no answer): two channels, references 3 and 4 hidden and cleared.
        const bool two = !(c.options & 0x02) || c.command == ":ZC:CAL:HARD?";
        // Options 0x20 has bit 0x02 clear and gives two channels even though the Wi-Fi module is
        // there. In the silent row the instrument has the bit, but the link never learns it and
        // also falls back to two channels.
        EXPECT_EQ(l.Appareil2Voies, two ? 1 : 0);
        // The callback gets channels counted from 0, and in this order.
        EXPECT_EQ(cleared, two ? std::vector<int>({2, 3}) : std::vector<int>());
        EXPECT_EQ(l.records.ReferenceAffichee[0], 1);
        EXPECT_EQ(l.records.ReferenceAffichee[2], two ? 0 : 1);
        EXPECT_EQ(l.records.ReferenceAffichee[3], two ? 0 : 1);
        EXPECT_EQ(l.ModuleWifi, (c.options & 0x20) ? 1 : 0);
        l.CloseCommHTTP(l.HTTP_session);
        l.CloseComm(l.session, 0);
    }
}

TEST_F(LinkTest, IdentityFieldsAreCutAndASilentInstrumentLeavesThem)
{
    // All three texts are longer than their fields. Model and hardware keep 9 characters and the
    // serial number 19, each followed by a terminator.
    InstrumentSettings s;
    s.model = "OX7104-LONGMODEL";
    s.hardware = "HARDWARE-TEXT-LONG";
    s.serial = "12345678901234567890123";
    ostranasim::COstranaSim sim(s);
    ASSERT_TRUE(sim.Start());
    UseNetwork(sim);
    ASSERT_EQ(Connect(), 0);
    EXPECT_STREQ(link.records.identity->Modele, "OX7104-LO");
    EXPECT_STREQ(link.records.identity->InfoIdent, "HARDWARE-");
    EXPECT_STREQ(link.records.identity->NumeroSerie, "1234567890123456789");
    link.CloseCommHTTP(link.HTTP_session);
    link.CloseComm(link.session, 1);

    // An answer of 1500 bytes without a comma fills only the model, cut and terminated.
    ostranasim::COstranaSim flood;
    ASSERT_TRUE(flood.Start());
    flood.Instrument().Script("*IDN?", std::string(1600, 'M'));
    UseNetwork(flood);
    // A marker value: the long answer has no comma and so never reaches the serial number, which
    // must still hold this text here and after the silent instrument below.
    std::strcpy(link.records.identity->NumeroSerie, "KEPT");
    *link.records.VersionLogiciel = 2.07;
    Connect();
    EXPECT_STREQ(link.records.identity->Modele, "MMMMMMMMM");
    EXPECT_STREQ(link.records.identity->NumeroSerie, "KEPT");
    link.CloseCommHTTP(link.HTTP_session);
    link.CloseComm(link.session, 0);

    ostranasim::COstranaSim silent;
    ASSERT_TRUE(silent.Start());
    silent.Instrument().Script("*IDN?", "");
    UseNetwork(silent);
    std::strcpy(link.records.identity->Modele, "BEFORE");
    // No answer to the identity question does not fail the opening. The earlier identity and
    // version stay in the records, and the link goes on with them.
    EXPECT_EQ(Connect(), 0);
    EXPECT_STREQ(link.records.identity->Modele, "BEFORE");
    EXPECT_STREQ(link.records.identity->NumeroSerie, "KEPT");
    EXPECT_DOUBLE_EQ(*link.records.VersionLogiciel, 2.07);
}

TEST_F(LinkTest, ColourBlocksTakeOnlyWhatArrivedAndNeverLeaveATail)
{
    // Three bytes of 0x40 make one entry of colour 0x404040, which differs from the 0x123456 put
    // in the table beforehand.
    const std::string grey(2000, char(0x40));
    // The short block announces 756 bytes but brings 30, enough for 10 entries. The long one
    // announces 2000, which would make 666 entries, yet only the first 252 are taken. Answers
    // without a usable header give none, and the opening succeeds in each case.
    struct Case {
        const char* name;
        std::string reply;
        int taken;  // entries 0..taken-1 come from the block
    } cases[] = {
        {"no #", "756\n\r", 0},
        {"short block", "#3756" + std::string(30, char(0x40)), 10},
        {"no digits", "#", 0},
        {"over 1500 bytes", "#42000" + grey + "\n\r", 252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ostranasim::COstranaSim sim;
        ASSERT_TRUE(sim.Start());
        sim.Instrument().Script("DISP:TRAC:PERS:COLOR?", c.reply);
        InstrumentLink l;
        l.localTime = link.localTime;
        l.records.AdresseIPAppareil = address;
        for (int i = 0; i < kTabColSize; ++i)
            l.TabCol[i] = {-1, 0x123456};
        std::strcpy(l.RessourceName[0], NetworkResource("127.0.0.1", sim.CommandPort().Port()).c_str());
        l.settings.curvePort = sim.CurvePort().Port();
        EXPECT_EQ(l.InitCom(l.RessourceName[0], l.session), 0);
        // Indexes 9 and 10 sit on either side of the end of the short block.
        for (int i : {0, 9, 10, 100, 251}) {
            if (i < c.taken) {
                EXPECT_EQ(l.TabCol[i].color, 0x404040u) << i;
                EXPECT_EQ(l.TabCol[i].dataValue, i);
            } else {
                // An entry beyond the data keeps both its colour and its data value, so neither
                // may be written before the bytes are known to be there.
                EXPECT_EQ(l.TabCol[i].color, 0x123456u) << i;
                EXPECT_EQ(l.TabCol[i].dataValue, -1);
            }
        }
        // The fixed colours are set even when the block is unusable.
        EXPECT_EQ(l.TabCol[16].color, 0xFFFFFFu);
        EXPECT_EQ(l.TabCol[200].color, 0xC0C0C0u);
        // The next answer on the link is the next command's own.
        int options = 0;
        EXPECT_EQ(l.GetConfigHard(l.session, options), VI_SUCCESS);
        EXPECT_EQ(options, 0x22);
        // Starts at 1 so that an attribute read that stores nothing cannot pass for VI_FALSE.
        ViBoolean suppress = 1;
        plat::visa::GetAttribute(l.session, VI_ATTR_SUPPRESS_END_EN, &suppress);
        EXPECT_EQ(suppress, VI_FALSE);
        l.CloseCommHTTP(l.HTTP_session);
        l.CloseComm(l.session, 0);
    }
}

TEST_F(LinkTest, ThreeFailedCurveOpensEndTheLinkAsFailed)
{
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start(0, -1));  // nothing on the curve port
    UseNetwork(sim);
    const velmora_test::ClosedPort closed;
    // The command port works and only the curve port refuses, so the failure comes at the last
    // stage of the opening.
    link.settings.curvePort = closed.Port();

    EXPECT_EQ(Connect(), -1);
    // The pause also follows the third and last attempt. It runs on the fake clock and costs no
    // real time.
    EXPECT_EQ(clock.DelaysOf(kRetryPause), 3u) << "a pause after each failed attempt";
    EXPECT_EQ(ui.messages, std::vector<std::string>{kNoDialogMessage});
    EXPECT_EQ(link.rmSession, 0u);
    EXPECT_EQ(link.session, 0u);
    EXPECT_EQ(link.HTTP_session, 0u);
    EXPECT_EQ(link.CnxHttp, 0);
    // The command sequence had run in full before the curve channel failed. The transcript ends
    // there, without a release command.
    EXPECT_EQ(sim.Instrument().Transcript(), Sequence(true, true));
}

// A malformed address is refused before any connection is tried. The opening then fails with one
// message and without the three attempts and pauses that a closed port costs.
TEST_F(LinkTest, CurveAddressMustBeDottedIPv4)
{
    struct Case {
        const char* ip;
        bool opens;
    } cases[] = {
        {"127.0.0.1", true},
        {"127.000.000.001", true},  // leading zeros are dropped, never read as octal
        {"127.0.0.256", false},
        {"127.0.0", false},
        {"127.0.0.1x", false},
        {"localhost", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ip);
        ostranasim::COstranaSim sim;
        ASSERT_TRUE(sim.Start());
        InstrumentLink l;
        FakeUi u;
        l.ui = &u;
        char ip[kAdresseIPSize] = {};
        // The buffer is zeroed and one byte shorter is copied, so the text is terminated whatever
        // its length.
        std::strncpy(ip, c.ip, sizeof ip - 1);
        l.records.AdresseIPAppareil = ip;
        std::strcpy(l.RessourceName[0], NetworkResource("127.0.0.1", sim.CommandPort().Port()).c_str());
        l.settings.curvePort = sim.CurvePort().Port();
        // The clock is shared by all rows, so the check compares with the count before this
        // opening, not with zero.
        const std::size_t pauses = clock.DelaysOf(kRetryPause);
        EXPECT_EQ(l.InitCom(l.RessourceName[0], l.session), c.opens ? 0 : -1);
        EXPECT_EQ(WaitForConnections(sim.CurvePort(), c.opens ? 1 : 0), c.opens ? 1 : 0);
        EXPECT_EQ(clock.DelaysOf(kRetryPause), pauses) << "no attempt, no pause";
        EXPECT_EQ(u.messages.size(), c.opens ? 0u : 1u);
        l.CloseCommHTTP(l.HTTP_session);
        l.CloseComm(l.session, 0);
    }
}

TEST_F(LinkTest, PortsAreSettingsAndTheRemapReachesHighPorts)
{
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    // The instrument's own ports, 23 and 80, sent to the simulator by the remap.
    WriteRemap("TCPIP0::127.0.0.1::23::SOCKET = 127.0.0.1:" + std::to_string(sim.CommandPort().Port()) +
               "\nTCPIP0::127.0.0.1::80::SOCKET = 127.0.0.1:" + std::to_string(sim.CurvePort().Port()) + "\n");
    // The settings are left at their defaults, 23 and 80, and the remap matches on the whole
    // resource name, so the name built here must be exactly the key written above.
    std::strcpy(link.RessourceName[0], NetworkResource("127.0.0.1", link.settings.commandPort).c_str());
    EXPECT_STREQ(link.RessourceName[0], "TCPIP0::127.0.0.1::23::SOCKET");
    EXPECT_EQ(Connect(), 0);
    EXPECT_EQ(WaitForConnections(sim.CurvePort(), 1), 1);

    const fs::path ini = m_remap.string() + ".ini";
    // One good and one bad value in the same file show that the ports are read independently.
    // 40023 is above 32767 and would turn negative in a signed 16-bit variable.
    std::ofstream(ini) << "[Link]\nCommandPort=40023\nCurvePort=nope\n";
    const LinkSettings s = ReadLinkSettings(ini.string());
    EXPECT_EQ(s.commandPort, 40023);
    EXPECT_EQ(s.curvePort, 80) << "an unreadable port keeps the default";
    // A file that does not exist gives the defaults.
    EXPECT_EQ(ReadLinkSettings((m_remap.string() + ".missing")).commandPort, 23);
    fs::remove(ini);
}

// The second argument of CloseComm decides: 1 sends the release command before closing, 0 only
// closes. After 0 the instrument still counts itself in use, and a later opening would find that
// mark.
TEST_F(LinkTest, CloseWithoutReleaseSendsNothing)
{
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    UseNetwork(sim);
    ASSERT_EQ(Connect(), 0);
    sim.Instrument().ClearTranscript();
    link.CloseComm(link.session, 0);
    EXPECT_EQ(link.session, 0u);
    EXPECT_EQ(link.rmSession, 0u);
    EXPECT_EQ(sim.Instrument().Transcript(), "");
    EXPECT_TRUE(sim.Instrument().Used()) << "the mark stays until a release";
}

TEST_F(LinkTest, ScrutationUsbCyclesTheDeviceThenReopens)
{
    CInstrument instrument;
    ostranasim::CUsbRawDevice device(instrument);
    plat::visa::SetUsbRawBackend(&device);
    link.DialUSB = 1;
    *link.records.VersionLogiciel = 2.07;
    std::strcpy(link.RessourceName[1], "USB::0x2177::0x1003::OX0001234::RAW");
    ASSERT_EQ(Connect(), 0);
    std::vector<std::string> cycles;
    link.CycleUsbDevice = [&](const std::string& vendor, const std::string& model) {
        cycles.push_back(vendor + "/" + model);
        EXPECT_EQ(link.session, 0u) << "the session is closed before the cycle";
    };
    ui.cursor.clear();
    instrument.ClearTranscript();
    link.localTime = [] {
        std::tm t{};
        t.tm_year = 2027 - 1900;
        t.tm_mon = 0;
        t.tm_mday = 3;
        t.tm_hour = 4;
        t.tm_min = 5;
        t.tm_sec = 6;
        return t;
    };
    link.ScrutationUSB();
    EXPECT_EQ(cycles, std::vector<std::string>{"2177/1003"});
    // The box that came back is given the PC's date and time, as when the link was opened.
    EXPECT_EQ(instrument.Transcript(), ":SYST:DATE 2027,1,3\r:SYST:TIME 4,5,6\r");
    EXPECT_EQ(instrument.Date(), "2027,1,3");
    EXPECT_EQ(clock.DelaysOf(kRetryPause), 1u);
    EXPECT_EQ(device.Opens(), 2);
    ASSERT_NE(link.session, 0u);
    EXPECT_EQ(ui.cursor, (std::vector<bool>{true, false}));
    // The reopened session holds the lock and talks.
    int options = 0;
    EXPECT_EQ(link.GetConfigHard(link.session, options), VI_SUCCESS);
    EXPECT_EQ(options, 0x22);

    // Unplugged: the reopen fails quietly and the session stays closed.
    link.CycleUsbDevice = nullptr;
    device.SetPresent(false);
    link.ScrutationUSB();
    EXPECT_EQ(link.session, 0u);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LinkTest, ScrutationHttpReopensTheCurveChannel)
{
    ostranasim::COstranaSim sim;
    ASSERT_TRUE(sim.Start());
    UseNetwork(sim);
    ASSERT_EQ(Connect(), 0);
    // Kept to show that the recovery makes a new session and does not hand back the old one.
    const ViSession first = link.HTTP_session;
    link.ScrutationHTTP();
    EXPECT_NE(link.HTTP_session, 0u);
    EXPECT_NE(link.HTTP_session, first);
    // The simulator counts connections over its whole life: one from the opening, one from the
    // recovery.
    EXPECT_EQ(WaitForConnections(sim.CurvePort(), 2), 2);
    EXPECT_EQ(clock.DelaysOf(kRetryPause), 1u);
    ViUInt32 tmo = 0;
    ASSERT_EQ(plat::visa::GetAttribute(link.HTTP_session, VI_ATTR_TMO_VALUE, &tmo), VI_SUCCESS);
    // The new session gets its time-out set again, and it reads back unscaled.
    EXPECT_EQ(tmo, 3000u);

    // With the curve port gone it stays closed; CnxHttp is not changed.
    const int curvePort = sim.CurvePort().Port();
    // The port number was saved before the stop, so the same number can be given to ClosedPort and
    // the next attempt finds nobody listening there.
    sim.CurvePort().Stop();
    const velmora_test::ClosedPort gone(curvePort);
    link.ScrutationHTTP();
    EXPECT_EQ(link.HTTP_session, 0u);
    // CnxHttp stays 1 although no curve session is open, so it cannot tell whether the channel is
    // usable. HTTP_session being 0 does.
    EXPECT_EQ(link.CnxHttp, 1);
}

} // namespace
