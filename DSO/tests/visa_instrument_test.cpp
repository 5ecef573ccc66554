// The VISA drivers' shared open, against the simulated oscilloscopes through
// the shim staged in a program folder under the drivers' library names: a
// found instrument and its identity, and every way an open ends in the
// module's own message (missing library or entry point, no instrument); and
// against a VISA library that refuses the open or the time-out attribute.
#include <gtest/gtest.h>

#include "bkprecision_dso.h"
#include "closed_port.h"
#include "dso_settings.h"
#include "dso_sim.h"
#include "fake_visa.h"
#include "visa_instrument.h"

#include "platform/message_box.h"
#include "platform/visa_io.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace dso;

namespace {

// Runs the simulator behind the shim library, points the process-wide settings at a private
// program folder, and records message boxes instead of showing them. A test then compares m_boxes
// as a whole, so a box too many fails it just as a missing one does.
class VisaInstrumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        // The process id and test name together keep test processes running side by side out of
        // each other's folders; a leftover folder under the same name is removed before use.
        m_dir = fs::temp_directory_path() / ("dso_visa_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        fs::copy_file(VISA_SHIM_LIBRARY, m_dir / "visa32.so");
        // This second copy is a different build of the shim, without one of the entry points. The
        // file is therefore present, yet LoadLibrary("Visa32BK") must still fail.
        fs::copy_file(VISA_SHIM_NOREAD_LIBRARY, m_dir / "Visa32BK.so");
        Oscilloscopeparamdata().m_strProgramFolder = m_dir.string();
        Oscilloscopeparamdata().m_strCaption = "Vexora Logic Analyzer";
        ASSERT_TRUE(m_sim.Start());
        ASSERT_TRUE(m_sim.WriteRemap((m_dir / "remap").string()));
        // The environment belongs to the whole process, so TearDown has to unset the variable or a
        // later test would find a remap file that no longer exists.
        setenv(plat::visa::kRemapVariable, (m_dir / "remap").c_str(), 1);
        // The handler captures this fixture, so it must be replaced before the fixture is
        // destroyed. TearDown does that first, putting back the handler kept here.
        m_previous = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_boxes.push_back(r.text);
            m_captions.push_back(r.caption);
            return plat::IDOK;
        });
    }
    void TearDown() override
    {
        plat::SetMessageBoxHandler(m_previous);
        unsetenv(plat::visa::kRemapVariable);
        ResetSettings();
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    dsosim::CDsoSim m_sim{dsosim::Profile("tektronix")};
    plat::MessageBoxHandler m_previous;
    std::vector<std::string> m_boxes;
    std::vector<std::string> m_captions;
};

// These texts are compared character for character, misspellings and double spaces included.
// Tidying one here alone breaks the tests that expect it.
const std::string kNotFound = "The ocilloscope can't be found, please check whether the connnection is right or not.";
const std::string kUsbtmcFailed = "Failed to  open the USBTMC Device.";
const std::string kRuntime = "The Runtime Enviroment  is failed to innitialize, please check whether the driver of the "
                             "oscilloscope is installed successfully!";

TEST_F(VisaInstrumentTest, AFoundInstrumentConnectsAndAnswersItsIdentity)
{
    CVisaInstrument v;
    ASSERT_TRUE(v.LoadLibrary("visa32"));
    // The first pattern matches nothing in the remap, so success also shows that the search moves
    // on to the next pattern without a message box for the miss.
    ASSERT_TRUE(v.Open({"GPIB?*INSTR", "USB0::?*INSTR"}, 50));
    EXPECT_EQ(v.Resource(), m_sim.Resource());
    EXPECT_EQ(m_boxes, std::vector<std::string>{"The Connect is successful."});
    EXPECT_EQ(m_captions, std::vector<std::string>{"Vexora Logic Analyzer"});
    EXPECT_EQ(v.Query("*IDN?"), "TEKTRONIX,TDS 1002,C100001,CF:91.1CT FV:v22.01");
    // From here the simulator leaves the identity query unanswered. Query reports that as an empty
    // string, and only LastStatus tells a time-out from an empty reply.
    m_sim.Script("*IDN?", dsosim::Fault::Missing);
    EXPECT_EQ(v.Query("*IDN?"), "");
    EXPECT_EQ(v.LastStatus(), VI_ERROR_TMO);
    v.Close();
    EXPECT_FALSE(v.IsOpen());
    EXPECT_EQ(v.Query("*IDN?"), "");
}

TEST_F(VisaInstrumentTest, AMissingInstrumentEndsInTheModulesMessage)
{
    CVisaInstrument v;
    ASSERT_TRUE(v.LoadLibrary("visa32"));
    EXPECT_FALSE(v.Open({"GPIB?*INSTR"}, 50)) << "nothing of that kind in the remap";
    // The port number is read while the simulator still runs. The ClosedPort object has to outlive
    // the second Open, which needs that port to stay unanswered.
    const int port = m_sim.Port();
    m_sim.Stop();
    const velmora_test::ClosedPort gone(port);
    EXPECT_FALSE(v.Open({"USB0::?*INSTR"}, 50)) << "named in the remap, but nobody answers";
    // The two failures end differently: no match for the pattern gives kNotFound, while a match
    // that cannot be opened gives kUsbtmcFailed.
    EXPECT_EQ(m_boxes, (std::vector<std::string>{kNotFound, kUsbtmcFailed}));
    EXPECT_FALSE(v.IsOpen());
}

TEST_F(VisaInstrumentTest, AMissingLibraryOrEntryPointIsMessageOne)
{
    // The first name has a file without a needed entry point, the second has no file at all. Each
    // round makes two failing calls but expects one box, hence two boxes in total.
    for (const char* name : {"Visa32BK", "RIGOLvisa32"}) {
        CVisaInstrument v;
        EXPECT_FALSE(v.LoadLibrary(name)) << name;
        EXPECT_FALSE(v.Open({"USB0::?*INSTR"}, 50));
    }
    EXPECT_EQ(m_boxes, (std::vector<std::string>{kRuntime, kRuntime}));
}

// A program folder whose "Visa32BK.so" is the test VISA library.
class VisaInstrumentRefusedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSettings();
        m_dir = fs::temp_directory_path() / ("dso_visa_refused_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        fs::copy_file(VISA_FAKE_LIBRARY, m_dir / "Visa32BK.so");
        Oscilloscopeparamdata().m_strProgramFolder = m_dir.string();
        // Loading a file that is already loaded yields the same instance, so faults set through
        // these pointers also reach the calls made by the code under test, and the log shows its
        // calls.
        m_lib = dlopen((m_dir / "Visa32BK.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_lib, nullptr);
        m_setFaults = reinterpret_cast<VisaFakeSetFaultsFn>(dlsym(m_lib, "VisaFakeSetFaults"));
        m_openSessions = reinterpret_cast<VisaFakeOpenSessionsFn>(dlsym(m_lib, "VisaFakeOpenSessions"));
        m_log = reinterpret_cast<VisaFakeLogFn>(dlsym(m_lib, "VisaFakeLog"));
        m_reset = reinterpret_cast<VisaFakeResetFn>(dlsym(m_lib, "VisaFakeReset"));
        ASSERT_TRUE(m_setFaults && m_openSessions && m_log && m_reset);
        m_previous = plat::SetMessageBoxHandler([this](const plat::MessageBoxRequest& r) {
            m_boxes.push_back(r.text);
            return plat::IDOK;
        });
    }
    void TearDown() override
    {
        plat::SetMessageBoxHandler(m_previous);
        ResetSettings();
        // TearDown runs even when an assertion ended SetUp early, so the handle may still be null
        // here.
        if (m_lib)
            dlclose(m_lib);
        fs::remove_all(m_dir);
    }
    // The calls the library saw since the last reset.
    std::vector<std::string> Calls() const
    {
        // Called with no buffer, the log function returns the text's length; one more byte holds
        // the terminator. A log of "viClose 1" and a newline is 10 characters, so the buffer gets
        // 11.
        std::string text(size_t(m_log(nullptr, 0)) + 1, '\0');
        m_log(text.data(), int(text.size()));
        std::vector<std::string> lines;
        std::istringstream in(text.c_str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path m_dir;
    void* m_lib = nullptr;
    VisaFakeSetFaultsFn m_setFaults = nullptr;
    VisaFakeOpenSessionsFn m_openSessions = nullptr;
    VisaFakeLogFn m_log = nullptr;
    VisaFakeResetFn m_reset = nullptr;
    plat::MessageBoxHandler m_previous;
    std::vector<std::string> m_boxes;
};

// A refused open or time-out attribute ends in message 7 with the instrument and the resource
// manager closed and forgotten, so the next connect starts afresh; the driver's own Open as well.
TEST_F(VisaInstrumentRefusedTest, ARefusedOpenOrAttributeIsMessageSevenWithBothSessionsClosed)
{
    // Each row sets one fault and leaves the other off, so a failure can be traced to a single
    // step of the open.
    const struct {
        const char* what;
        int openFails, attributeFails;
    } cases[] = {{"viOpen fails", 1, 0}, {"the time-out attribute is refused", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool driver : {false, true}) {
            SCOPED_TRACE(driver ? "CBKPrecisionDSO::Open" : "CVisaInstrument::Open");
            // Clears the log of the previous round; otherwise the count of "viClose 1" below would
            // include earlier closes.
            m_reset();
            m_setFaults(c.openFails, c.attributeFails);
            m_boxes.clear();
            CVisaInstrument v;
            CBKPrecisionDSO bk;
            if (driver) {
                EXPECT_FALSE(bk.Open());
            } else {
                ASSERT_TRUE(v.LoadLibrary("Visa32BK"));
                EXPECT_FALSE(v.Open({"USB0::?*INSTR"}, 2000));
            }
            EXPECT_EQ(m_boxes, std::vector<std::string>{kUsbtmcFailed});
            EXPECT_EQ(m_openSessions(), 0) << "instrument, find list and resource manager closed";
            const std::vector<std::string> calls = Calls();
            // Session 1 is the resource manager. The open-session count above shows nothing was
            // left open; this exact count also catches a second close of the same session.
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "viClose 1"), 1) << "the resource manager";
            // Forgotten: the next connect opens a resource manager of its own and succeeds.
            m_setFaults(0, 0);
            m_boxes.clear();
            // The same object is opened again without another LoadLibrary, so a refused open must
            // leave the library loaded.
            EXPECT_TRUE(driver ? bk.Open() : v.Open({"USB0::?*INSTR"}, 2000));
            EXPECT_EQ(m_boxes, std::vector<std::string>{"The Connect is successful."});
            EXPECT_EQ(driver ? bk.IsOpen() : v.IsOpen(), true);
            EXPECT_EQ(driver ? bk.Resource() : v.Resource(), visafake::kResource);
        }
    }
}

} // namespace
