// The DSO module's settings record: defaults, "Oscilloscope.ini" beside the
// program (exact-case name, section rule, values), messages, value formats
// and the system checks.
#include <gtest/gtest.h>

#include "dso_settings.h"

#include "platform/message_box.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dso;

namespace {

// Tests the one shared settings record that Oscilloscopeparamdata returns. SetUp resets it, points
// its program folder at an empty folder of the test's own and routes message boxes into m_boxes.
// The tests then write an ini there, set fields such as brand, model or language, and read back
// what the record makes of them. Because the record and the box handler outlive a test, TearDown
// puts both back before the folder is deleted.
class DsoSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        // Process id and test name together give each test its own folder, also when tests run in
        // parallel processes.
        m_dir = fs::temp_directory_path() / ("dso_settings_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        S().m_strProgramFolder = m_dir.string();
        // The handler records the request and answers OK at once, so no dialog waits for a user.
        // It captures this fixture, so it must be taken out again before the fixture is destroyed.
        m_previous = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_boxes.push_back(r);
            return plat::IDOK;
        });
    }
    void TearDown() override
    {
        plat::SetMessageBoxHandler(m_previous);
        ResetSettings();
        fs::remove_all(m_dir);
    }
    static CDsoSettings& S() { return Oscilloscopeparamdata(); }
    void WriteIni(const std::string& text, const char* name = kIniFileName)
    {
        std::ofstream(m_dir / name) << text;
    }

    fs::path m_dir;
    plat::MessageBoxHandler m_previous;
    std::vector<plat::MessageBoxRequest> m_boxes;
};

TEST_F(DsoSettingsTest, ALoadedModuleStartsFromTheDefaults)
{
    ResetSettings();
    const CDsoSettings& s = S();
    EXPECT_EQ(s.m_nBrand, kTektronix);
    EXPECT_EQ(s.m_strModel, "None");
    EXPECT_EQ(s.m_nConnectMode, 0) << "USB";
    EXPECT_FALSE(s.m_bConnected);
    EXPECT_EQ(s.m_nLanguage, 3);
    EXPECT_EQ(s.m_strCaption, "Quandrel Logic Analyzer");
    EXPECT_FALSE(s.m_bGpibToUsb);
    EXPECT_EQ(s.m_nIPAddress, 0u);
    EXPECT_FALSE(s.m_bSamplingType);
    EXPECT_EQ(s.m_picoSettings.m_nPicoRangeA, 7);
    EXPECT_EQ(s.m_picoSettings.m_nPicoRangeB, 0);
    EXPECT_EQ(s.StackingDelay(), 0);
}

TEST_F(DsoSettingsTest, SectionsSamplingTypeAndPinCountFromTheIni)
{
    // The sections cover the value rules: plain digits, other key case with text after the digit,
    // an empty flag with a letter as count, and two sections that differ just by the blank.
    WriteIni("[TDS 1002]\nSamplingType=0\nPinCount=2\n"
             "[DSO 6014A]\nsamplingtype=1\npincount=4x\n"
             "[MSO 4]\nSamplingType=\nPinCount=A\n"
             "[ABC DE]\nPinCount=3\n"
             "[ABCDE]\nSamplingType=0\nPinCount=1\n");
    struct Case {
        int brand;
        const char* model;
        bool samplingType;
        int pins;
    } cases[] = {
        {kTektronix, "TDS 1002", false, 2},  // fourth character a blank: used as it is
        {kTektronix, "TDS1002", false, 2},   // the same without the blank
        {kAgilent, "DSO6014A", true, 4},     // keys in other letter case; first character only
        {kTektronix, "MSO4", true, 0},       // empty value sets the flag; not a digit gives 0
        {kTektronix, "XYZ9999", true, 2},    // no section: flag set, two channels
        {kPicoScope, "ABCDE", true, 1},      // PicoScope: "PinCount" of the model's own section
    };
    for (const Case& c : cases) {
        S().m_nBrand = c.brand;
        // The flag starts as the opposite of the expected value, so a load that leaves it
        // untouched fails the check.
        S().m_bSamplingType = !c.samplingType;
        EXPECT_TRUE(S().LoadSamplingType(c.model));
        // LoadSamplingType takes the model as an argument, but GetPinCount works from the stored
        // model, so it has to be set before the count is read.
        S().m_strModel = c.model;
        EXPECT_EQ(S().m_bSamplingType, c.samplingType) << c.model;
        EXPECT_EQ(S().GetPinCount(), c.pins) << c.model;
    }
    EXPECT_TRUE(m_boxes.empty());
    // The blank goes in after the third character: "ABCDE" becomes "ABC DE". A name too short for
    // that, like "AB", comes back as it is.
    EXPECT_EQ(CDsoSettings::SectionName("ABCDE"), "ABC DE");
    EXPECT_EQ(CDsoSettings::SectionName("AB"), "AB");
}

TEST_F(DsoSettingsTest, AMissingOrOtherCaseIniShowsMessageTenWithTheCaption)
{
    S().m_strCaption = "Vexora Logic Analyzer";
    S().m_bSamplingType = true;
    EXPECT_TRUE(S().LoadSamplingType("TDS1002"));
    // Without the file the flag is cleared, unlike a file without the model's section, which sets
    // it. The call returns true in both cases.
    EXPECT_FALSE(S().m_bSamplingType);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "The Oscilloscope.ini can't be found.");
    EXPECT_EQ(m_boxes[0].caption, "Vexora Logic Analyzer");
    EXPECT_EQ(m_boxes[0].flags & plat::MB_ICONMASK, plat::MB_ICONWARNING);
    S().m_strModel = "TDS1002";
    // With no file to read, the channel count falls back to 2.
    EXPECT_EQ(S().GetPinCount(), 2);

    // Another letter case: not found, but "PinCount" is still read through the stored path.
    WriteIni("[TDS 1002]\nSamplingType=1\nPinCount=4\n", "oscilloscope.ini");
    // This step needs a file system that tells letter case apart. The flag is set again first, to
    // show that the second load clears it too.
    S().m_bSamplingType = true;
    EXPECT_TRUE(S().LoadSamplingType("TDS1002"));
    EXPECT_FALSE(S().m_bSamplingType);
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(S().GetPinCount(), 4);
}

TEST_F(DsoSettingsTest, MessagesByLanguage)
{
    // The comma operator stores the language before the message is looked up. 0 and 7 are no known
    // languages and give the English text, as 3 does.
    for (int language : {3, 0, 7})
        EXPECT_EQ((S().m_nLanguage = language, S().LoadMessage(kMsgConnect)), "Connect");
    S().m_nLanguage = 3;
    // A message takes three ids in a row: English, then simplified, then traditional. Under
    // language 3 an id is used as given, so adding 1 or 2 reads the other texts directly;
    // languages 1 and 2 must reach the same texts from the first id.
    const std::string simplified = S().LoadMessage(kMsgConnect + 1);
    const std::string traditional = S().LoadMessage(kMsgConnect + 2);
    S().m_nLanguage = 1;
    EXPECT_EQ(S().LoadMessage(kMsgConnect), simplified);
    S().m_nLanguage = 2;
    EXPECT_EQ(S().LoadMessage(kMsgConnect), traditional);
    EXPECT_EQ(simplified, "Connect") << "no translation given: English";
    S().m_nLanguage = 3;
    EXPECT_EQ(S().LoadMessage(kMsgDisconnect), "Disconnect");
    EXPECT_EQ(S().LoadMessage(kMsgScopeNotFound),
              "The ocilloscope can't be found, please check whether the connnection is right or not.");
    // An id without a message gives an empty string.
    EXPECT_EQ(S().LoadMessage(99), "");
}

TEST_F(DsoSettingsTest, SecondsToNanosecondsAndAddressText)
{
    int64_t ns = -1;
    // 0.5 s times 1000000000 is 500000000 ns; the unit may be "S" or "s".
    EXPECT_TRUE(CDsoSettings::ParseSecondsToNs("0.5", "S", &ns));
    EXPECT_EQ(ns, 500000000);
    ns = -1;
    EXPECT_TRUE(CDsoSettings::ParseSecondsToNs("0.5", "s", &ns));
    EXPECT_EQ(ns, 500000000);
    EXPECT_TRUE(CDsoSettings::ParseSecondsToNs("-2.5e-9", "s", &ns));
    EXPECT_EQ(ns, -2) << "truncated toward zero";
    // The parse still returns true here, so a caller can't tell this 0 from a real zero time by
    // the result.
    EXPECT_TRUE(CDsoSettings::ParseSecondsToNs("1e300", "s", &ns));
    EXPECT_EQ(ns, 0) << "a value past 64 bits is no time";
    for (const char* unit : {"ms", "", "sec", "us"}) {
        // A refused unit returns false and leaves the output at 42.
        ns = 42;
        EXPECT_FALSE(CDsoSettings::ParseSecondsToNs("0.5", unit, &ns)) << unit;
        EXPECT_EQ(ns, 42);
    }
    // The highest byte is the first number: C0, A8, 01, 02 are 192, 168, 1, 2.
    EXPECT_EQ(CDsoSettings::FormatIPAddress(0xC0A80102u), "192.168.1.2");
    EXPECT_EQ(CDsoSettings::FormatIPAddress(0x0A000005u), "10.0.0.5");
    EXPECT_EQ(CDsoSettings::FormatIPAddress(0), "");
    EXPECT_EQ(CDsoSettings::FormatIPAddress(0xFFFFFFFFu), "255.255.255.255");
}

TEST_F(DsoSettingsTest, AgilentSuiteIsItsLibraryInTheProgramFolderAndTheSystemCode)
{
    EXPECT_FALSE(IsAgilentIOInstalled());
    // One byte of text is no loadable library, yet it is enough: the check looks for the file and
    // does not load it.
    std::ofstream(m_dir / "agvisa32.so") << "x";
    EXPECT_TRUE(IsAgilentIOInstalled());

    // The minor number picks the code in steps: 4.0 and 4.3 give 2, 4.10 gives 3 and 4.90 gives 4.
    // On the NT side 5.2 and 10.0 share code 1.
    struct Case {
        bool nt;
        int major, minor, code;
    } cases[] = {
        {false, 3, 10, 0}, {false, 4, 0, 2}, {false, 4, 3, 2}, {false, 4, 10, 3}, {false, 4, 90, 4},
        {true, 4, 0, 5},   {true, 5, 0, 6},  {true, 5, 1, 7},  {true, 5, 2, 1},   {true, 10, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WindowsVersionCode(c.nt, c.major, c.minor), c.code) << c.nt << c.major << "." << c.minor;
    EXPECT_EQ(GetWindowsVersionCode(), 1);
}

} // namespace
