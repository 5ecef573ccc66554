// The firmware upgrade on the panel model against the simulated box: the file check, the
// estimate, the four steps on the worker with the timer ticked by hand, the failure paths
// and the reconnection.
#include <gtest/gtest.h>

#include "ostrana_sim.h"

#include "ostrana/commandes.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "ostrana/majsoft.h"
#include "ostrana/prog_aveugle.h"

#include "platform/cvi_deferred.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_threadpool.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace ostrana;
namespace fs = std::filesystem;

namespace {

// Runs the real panel code against a simulated instrument over a local socket. The parts, the
// command input and output and the message handler are replaced by recorders, and the waits run on
// a fake clock. The test thread plays the user interface, pressing and ticking, while a real
// worker runs beside it and stops at Gate until Open is called. calls has no lock: a test reads it
// before the gate opens or after WaitForWorker, whose loop on the atomic MajOk makes the worker's
// entries visible.
class MajSoftTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("ostrana_majsoft_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        remap = dir / "remap";
        std::ofstream(remap) << "timeout-scale = 0.1\n";
        setenv(plat::visa::kRemapVariable, remap.c_str(), 1);
        ASSERT_TRUE(sim.Start());
        ASSERT_EQ(plat::visa::OpenDefaultRM(&rm), VI_SUCCESS);
        const std::string name = "TCPIP0::127.0.0.1::" + std::to_string(sim.CommandPort().Port()) + "::SOCKET";
        ASSERT_EQ(plat::visa::Open(rm, name.c_str(), VI_NO_LOCK, 0, &s), VI_SUCCESS);
        plat::visa::SetAttribute(s, VI_ATTR_TMO_VALUE, 3000);
        plat::visa::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
        CommandIo io;
        // Records the command, then calls onWrite, then sends it, so that a hook can change the
        // simulator before the command arrives. The lock covers the record alone, so a hook may
        // call Writes without blocking itself.
        io.write = [this](ViSession v, const ViByte* b, ViUInt32 n, ViUInt32* done) {
            {
                std::lock_guard<std::mutex> lock(eventsMutex);
                writes.emplace_back(reinterpret_cast<const char*>(b), n);
            }
            if (onWrite)
                onWrite(std::string(reinterpret_cast<const char*>(b), n));
            return plat::visa::Write(v, b, n, done);
        };
        io.read = [](ViSession v, ViByte* b, ViUInt32 n, ViUInt32* done) { return plat::visa::Read(v, b, n, done); };
        io.setAttribute = [this](ViObject v, ViAttr a, ViAttrState value) {
            if (a == VI_ATTR_TMO_VALUE) {
                std::lock_guard<std::mutex> lock(eventsMutex);
                timeouts.push_back(int(value));
            }
            return plat::visa::SetAttribute(v, a, value);
        };
        previousIo = SetCommandIo(io);
        previousMessages = cvi::SetMessageHandler([this](const std::string& t, const std::string& m) {
            std::lock_guard<std::mutex> lock(eventsMutex);
            messages.push_back(t + " / " + m);
        });
        ResetTransferState();
        // The transfer code gets pointers to the same two members that the parts below return, so
        // one assignment in a test changes the link and version for both.
        TransferState().DialUSB = &dialUsb;
        TransferState().VersionLogiciel = &version;
        LangueAppli = 0;
        DialCom = 0;
        ResetMajParts();
        MajSoftParts& p = MajParts();
        p.session = [this] { return s; };
        p.Modele = [this] { return modele; };
        p.DialUSB = [this] { return dialUsb != 0; };
        p.VersionLogiciel = [this] { return version; };
        p.DernierFichier = [this] { return stored; };
        p.SauverDernierFichier = [this](const std::string& path) { stored = path; };
        p.CloseComm = [this] { calls.push_back("CloseComm"); };
        p.CloseCommHTTP = [this] { calls.push_back("CloseCommHTTP"); };
        p.FermerAffichageTrace = [this](int mode) {
            calls.push_back("FermerAffichageTrace " + std::to_string(mode) + " DialCom " + std::to_string(DialCom.load()));
            DialCom = 0;
        };
        // This is the worker's first call, and so the place to hold it before it reads the file or
        // sends a command.
        p.SauverSetupAveugle = [this] { Gate(); };
        p.ClosePanelZoomS = [this] { calls.push_back("ClosePanelZoomS"); };
        p.ClosePanelZoomR = [this] { calls.push_back("ClosePanelZoomR"); };
        p.DiscardMainWindow = [this] { calls.push_back("DiscardMainWindow"); };
        p.AffichePanelCom = [this] { calls.push_back("AffichePanelCom"); };
        // Reads the elapsed time from the panel, which also shows that panel 12 is still open when
        // the reconnection starts.
        p.ConnecterAppareil = [this] {
            std::string chronoText;
            cvi::GetCtrlVal(MajParts().FenPrinc[kPanelMAJ], kMajChrono, chronoText);
            calls.push_back("ConnecterAppareil at " + chronoText);
        };
        p.SupportUrl = [](int langue) { return std::string(langue == 0 ? "support-uk" : "support-fr"); };
        p.OpenUrl = [this](const std::string& url) { calls.push_back("open " + url); };
        cvi::ProcessDeferredCalls();
    }
    void TearDown() override
    {
        // A worker still held at the gate must be let go first, or discarding its pool would wait
        // for it without end. The pool goes before the parts, the handlers and the session, since
        // the worker uses them.
        Open();
        if (poolHandleMAJ) {
            cvi::CmtDiscardThreadPool(poolHandleMAJ);
            poolHandleMAJ = 0;
        }
        if (const int p = MajParts().FenPrinc[kPanelMAJ]; p > 0)
            cvi::DiscardPanel(p);
        cvi::ProcessDeferredCalls();
        ResetMajParts();
        SetCommandIo(previousIo);
        cvi::SetMessageHandler(previousMessages);
        ResetTransferState();
        plat::visa::Close(s);
        plat::visa::Close(rm);
        unsetenv(plat::visa::kRemapVariable);
        fs::remove_all(dir);
    }

    // An upgrade file of size bytes beginning with prefix.
    std::string File(const std::string& prefix, std::size_t size)
    {
        // The body is a repeating byte pattern, and the prefix overwrites its start without
        // changing the length; a prefix longer than size is cut. The name holds the prefix and the
        // size, so a second call with the same two rewrites the whole file.
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            content[i] = char((i * 7 + 3) & 0xFF);
        content.replace(0, std::min(prefix.size(), size), prefix.substr(0, size));
        const fs::path path = dir / (prefix.substr(0, 6) + "_" + std::to_string(size) + ".bin");
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    int OpenPanel(const std::string& path)
    {
        stored = path;
        const int p = CreatePanelMAJ();
        EXPECT_GT(p, 0);
        cvi::InstallPopup(p);
        return p;
    }
    std::string Text(int control) const
    {
        std::string t;
        cvi::GetCtrlVal(MajParts().FenPrinc[kPanelMAJ], control, t);
        return t;
    }
    bool Visible(int control) const
    {
        int v = 0;
        cvi::GetCtrlAttribute(MajParts().FenPrinc[kPanelMAJ], control, cvi::ATTR_VISIBLE, v);
        return v != 0;
    }
    std::string Label(int control) const
    {
        std::string t;
        cvi::GetCtrlAttribute(MajParts().FenPrinc[kPanelMAJ], control, cvi::ATTR_LABEL_TEXT, t);
        return t;
    }
    int Number(int control) const
    {
        int v = -1;
        cvi::GetCtrlVal(MajParts().FenPrinc[kPanelMAJ], control, v);
        return v;
    }
    // Time passes by calling the callback, not by a running timer, so the elapsed seconds equal
    // the number of ticks unless the worker raises them.
    void Tick() { UpgradeAppareil(MajParts().FenPrinc[kPanelMAJ], kMajTimer, cvi::EVENT_TIMER_TICK, nullptr, 0, 0); }
    void Press(int control) { UpgradeAppareil(MajParts().FenPrinc[kPanelMAJ], control, cvi::EVENT_COMMIT, nullptr, 0, 0); }
    // Waits (in real time) until the worker has ended.
    void WaitForWorker()
    {
        // At most 2000 waits of 5 ms, 10 s in all. The loop ends at the worker's store to MajOk,
        // not at its return, so a failure's message may not be queued yet; the next Tick copes
        // with that.
        for (int i = 0; i < 2000 && MajOk == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_NE(MajOk.load(), 0) << "the worker ended";
    }
    // The worker's first action waits until the test opens the gate.
    void Gate()
    {
        // Runs on the worker. The wait tests gateOpen, so an Open that came earlier is not missed,
        // and the gate stays open for later runs in the same test. onGate runs before the worker
        // reads the file.
        std::unique_lock<std::mutex> lock(gateMutex);
        gateCv.wait(lock, [this] { return gateOpen; });
        if (onGate)
            onGate();
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        gateOpen = true;
        gateCv.notify_all();
    }
    std::vector<std::string> Writes()
    {
        std::lock_guard<std::mutex> lock(eventsMutex);
        return writes;
    }

    fs::path dir, remap;
    ostranasim::COstranaSim sim;
    ViSession rm = 0, s = 0;
    CommandIo previousIo;
    cvi::MessageHandler previousMessages;
    std::mutex eventsMutex;
    std::vector<std::string> writes, messages, calls;
    std::vector<int> timeouts;
    int dialUsb = 0;
    double version = 2.07;
    std::string modele = "OX7104";
    std::string stored;
    std::mutex gateMutex;
    std::condition_variable gateCv;
    bool gateOpen = false;
    std::function<void()> onGate;
    std::function<void(const std::string&)> onWrite;  // on the worker, before the write goes out
    // Lets cvi::Delay return without real waiting and counts the delays; the worker's 115 s would
    // otherwise outlast WaitForWorker. Declared before scopedClock, which refers to it, so it is
    // destroyed after it.
    cvi::FakeClock clock;
    cvi::ScopedClock scopedClock{clock};
};

// The table covers upper and lower case, an unknown prefix and one cut short, against names with
// neither letter, one or both. The full check then runs on real files, where a wrong variant and a
// missing file get different messages.
TEST_F(MajSoftTest, FileCheckByHardwareVariant)
{
    struct Case {
        const char* prefix;
        const char* modele;
        bool accepted;
    };
    const Case cases[] = {
        {"x03127", "OX7104", true},    {"x03127", "OX7104B", false}, {"x03127", "OX7104C", false},
        {"X03393", "ox7104b", true},   {"x03393", "OX7104", false},  {"x03393", "OX7104BC", false},
        {"x03681", "OX7104C", true},   {"x03681", "OX7104CB", false}, {"x03999", "OX7104", false},
        {"x0312", "OX7104", false},
        // Only the first 10 characters of the model name count.
        {"x03127", "OX71040000B", true},
    };
    // With the 44 spaces a six-character prefix makes the 50 bytes that the check reads. For x0312
    // the sixth character is a space, so no prefix fits.
    for (const Case& c : cases)
        EXPECT_EQ(FichierPourModele(c.prefix + std::string(44, ' '), c.modele), c.accepted) << c.prefix << " " << c.modele;

    modele = "OX7104B";
    OpenPanel("");
    EXPECT_EQ(VerifFichierMAJ(File("X03393", 2097152)), 0);
    EXPECT_EQ(VerifFichierMAJ(File("x03127", 2097152)), -1);
    EXPECT_EQ(VerifFichierMAJ((dir / "none.bin").string()), -1);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "ERROR ! / Wrong file update");
    EXPECT_EQ(messages[1], "ERROR ! / The file update can't be found.");
}

// 2097152 bytes give 16 s of erase. Factor 5.0 makes 80 s, and 80 / 60 + 0.5 = 1.83 is cut to 1
// minute. USB below 2.0 makes 92.8 s: the maximum is cut to 92, and 2.05 to 2 minutes.
TEST_F(MajSoftTest, EstimateFromTheSizeAndTheLink)
{
    struct Case {
        int usb;
        double version;
        int maximum;
        const char* estimate;
    };
    const Case cases[] = {
        {0, 2.07, 80, "Automatic update : 1 minutes approx."},
        {1, 2.07, 80, "Automatic update : 1 minutes approx."},
        {1, 1.9, 92, "Automatic update : 2 minutes approx."},
    };
    const std::string file = File("x03127", 2097152);
    OpenPanel(file);
    for (const Case& c : cases) {
        dialUsb = c.usb;
        version = c.version;
        ASSERT_EQ(VerifFichierMAJ(file), 0);
        EXPECT_EQ(tailleMAJ, 2097152);
        EXPECT_EQ(dureeRAZ, 16);
        double maximum = 0;
        cvi::GetCtrlAttribute(MajParts().FenPrinc[kPanelMAJ], kMajBarre, cvi::ATTR_MAX_VALUE, maximum);
        EXPECT_EQ(maximum, c.maximum) << c.usb << " " << c.version;
        EXPECT_EQ(Text(kMajEstimation), c.estimate);
    }
}

// 131071 bytes hold one whole block, whose 0.5 s is cut to 0, so the file is refused; one byte
// more makes two blocks and 1 s. The refusal comes before the acquisition is stopped, which is why
// even the stop command is missing from the writes.
TEST_F(MajSoftTest, TooShortFilesAreRefusedBeforeAnythingIsErased)
{
    const std::string tiny = File("x03127", 10), small = File("x03127", 131071);
    const int p = OpenPanel(tiny);
    for (const std::string& f : {tiny, small}) {
        cvi::SetCtrlVal(p, kMajFichier, f);
        Press(kMajDemarrer);
        EXPECT_EQ(poolHandleMAJ, 0) << "no worker for " << f;
    }
    EXPECT_EQ(messages, (std::vector<std::string>(2, "ERROR ! / Wrong file update")));
    EXPECT_TRUE(Writes().empty()) << "nothing reached the instrument";
    EXPECT_EQ(File("x03127", 131072).empty(), false);
    EXPECT_EQ(VerifFichierMAJ(File("x03127", 131072)), 0);
    EXPECT_EQ(dureeRAZ, 1);
}

TEST_F(MajSoftTest, UpgradeRunsTheFourStepsAndReconnects)
{
    const std::string file = File("x03127", 2097152);
    const int p = OpenPanel(file);
    std::string lampsAtGate;
    onGate = [&] { lampsAtGate = "gate"; };
    EXPECT_FALSE(Visible(kMajProgression)) << "idle, nothing is in progress";
    Press(kMajDemarrer);
    EXPECT_TRUE(Visible(kMajProgression));
    ASSERT_NE(poolHandleMAJ, 0);
    EXPECT_EQ(DialCom.load(), 0);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "FermerAffichageTrace 0 DialCom 1") << "the display stops under the link lock";
    for (int c : {kMajParcourir, kMajDemarrer, kMajAnnuler}) {
        int dimmed = 0;
        cvi::GetCtrlAttribute(p, c, cvi::ATTR_DIMMED, dimmed);
        EXPECT_EQ(dimmed, 1) << c;
    }
    // Four ticks while the worker waits at its first action.
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_EQ(Text(kMajChrono), "00:04");
    EXPECT_EQ(Label(kMajBarre), "5 %");
    Open();
    WaitForWorker();
    EXPECT_EQ(MajOk.load(), 1);
    // The erase then raised the elapsed time to 25: the next tick shows 00:26, then reconnects
    // and closes the panel.
    Tick();
    EXPECT_EQ(calls.back(), "ConnecterAppareil at 00:26");
    EXPECT_FALSE(cvi::PanelExists(p));
    EXPECT_EQ(MajParts().FenPrinc[kPanelMAJ], 0);
    EXPECT_EQ(poolHandleMAJ, 0);
    EXPECT_EQ(MajOk.load(), 0);
    // The order counts as much as the entries: the zoom panels close before the file is read, the
    // links after the reset, and the last three calls come from the tick on this thread.
    EXPECT_EQ(calls, (std::vector<std::string>{"FermerAffichageTrace 0 DialCom 1", "ClosePanelZoomS", "ClosePanelZoomR",
                                                "CloseComm", "CloseCommHTTP", "DiscardMainWindow", "AffichePanelCom",
                                                "ConnecterAppareil at 00:26"}));
    const std::vector<std::string> w = Writes();
    ASSERT_GE(w.size(), 4u);
    EXPECT_EQ(w.front(), ":TRIG:RUN:STAT 0\r*OPC?\r") << "the acquisition stopped first";
    EXPECT_EQ(w[1], ":*CLS\rZC:CAL:RAZS\r*WAI\rSYST:ERR?\r");
    EXPECT_EQ(w.back(), ":SYST:RESET\r");
    // Erase allowance dureeRAZ + 10 = 26 s, download allowance 1.5 x 16 = 24 s.
    EXPECT_NE(std::find(timeouts.begin(), timeouts.end(), 26000), timeouts.end());
    EXPECT_NE(std::find(timeouts.begin(), timeouts.end(), 24000), timeouts.end());
    EXPECT_EQ(clock.DelaysOf(kMajWaitRestart), 1u);
    EXPECT_EQ(clock.DelaysOf(kMajWaitReboot), 1u);
    // DialWiFi keeps its default of false here, so the extra wait before reconnecting is skipped.
    EXPECT_EQ(clock.DelaysOf(kMajWaitWifi), 0u);
    // The file's 16-byte header is not part of what the instrument stores.
    sim.Instrument().WithStore([](ostranasim::SimulatedStore& st) { EXPECT_EQ(st.flashImage.size(), 2097152u - 16); });
    EXPECT_TRUE(messages.empty());
}

// The gate stays closed, so MajOk remains 0 and the ticks can pass the estimate: 200 s are 250
// percent of 80 s, shown as 100, and read 03:20. TearDown lets the worker go.
TEST_F(MajSoftTest, ElapsedPercentStopsAtAHundred)
{
    const std::string file = File("x03127", 2097152);  // 80 s
    const int p = OpenPanel(file);
    Press(kMajDemarrer);
    for (int i = 0; i < 200; ++i)
        Tick();
    EXPECT_EQ(Text(kMajChrono), "03:20");
    EXPECT_EQ(Label(kMajBarre), "100 %");
    EXPECT_TRUE(cvi::PanelExists(p)) << "still running while the worker waits";
}

// Fails the erase in the first pass and the download in the second. The message must come from the
// tick and not from the worker, and the same tick closes the panel.
TEST_F(MajSoftTest, FailuresShowTheStepResetThePanelAndCloseAtTheNextTick)
{
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        messages.clear();
        calls.clear();
        const std::string file = File("x03127", 2097152);
        const int p = OpenPanel(file);
        // Set before the start to fail the erase. For a failed download it stays empty here, so
        // that the erase succeeds, and the hook below sets it when the load command goes out.
        sim.Instrument().WithStore([&](ostranasim::SimulatedStore& st) {
            st.injectedError = failing == 1 ? "-300,Flash error" : "";
        });
        // The download fails when the instrument refuses the image it was sent.
        onWrite = [&](const std::string& w) {
            if (failing == 2 && w.find("ZC:CAL:LOADS") != std::string::npos)
                sim.Instrument().WithStore([](ostranasim::SimulatedStore& st) { st.injectedError = "-300,Flash error"; });
        };
        Open();
        Press(kMajDemarrer);
        WaitForWorker();
        // The hook captures by reference and is called on the worker, so it is removed once the
        // worker has finished its commands.
        onWrite = nullptr;
        EXPECT_EQ(MajOk.load(), -1);
        EXPECT_TRUE(messages.empty()) << "the worker shows nothing itself";
        Tick();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], failing == 1
                                   ? "ERROR ! / Update failure. - step 1 -\n\nMemory formatting failed.\n\nCheck that the "
                                     "instrument is powered and correctly connected.\nTry to reconnect the scope ..."
                                   : "ERROR ! / Update failure. - step 2 -\n\nProgram downloading failed.\n\nCheck that the "
                                     "instrument is powered and correctly connected.\nTry to reconnect the scope ...");
        EXPECT_FALSE(cvi::PanelExists(p)) << "closed after the message";
        // A failed erase or download leaves MAJSoft before the reset, and so before the links are
        // closed.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "CloseComm"), 0) << "the link stays open";
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "AffichePanelCom"), 0);
        sim.Instrument().WithStore([](ostranasim::SimulatedStore& st) { st.injectedError.clear(); });
    }
}

// The upgrade file removed, cut or replaced between the check and the worker: the worker reads
// the whole image before the erase, so the instrument is never erased without an image to load.
TEST_F(MajSoftTest, AFileGoneOrCutAfterTheCheckLeavesTheInstrumentUnerased)
{
    // Each change is caught by a different part of LireImageMAJ: the open, the short read, the
    // byte after the end, and the prefix. The replaced file is opened for reading and writing,
    // which does not truncate it, so its size stays right and the variant alone is wrong.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        const char* message;
    } cases[] = {
        {"removed", [](const std::string& f) { fs::remove(f); }, "ERROR ! / The file update can't be found."},
        {"cut", [](const std::string& f) { fs::resize_file(f, 2097152 - 1000); }, "ERROR ! / Wrong file update"},
        {"grown", [](const std::string& f) { std::ofstream(f, std::ios::app | std::ios::binary) << "more"; },
         "ERROR ! / Wrong file update"},
        {"replaced", [](const std::string& f) { std::ofstream(f, std::ios::binary | std::ios::in | std::ios::out) << "x03393"; },
         "ERROR ! / Wrong file update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        calls.clear();
        const std::string file = File("x03127", 2097152);
        const int p = OpenPanel(file);
        // The gate is reached on the worker, so the change falls after the check in Demarrer and
        // before the read in MAJSoft. The captured references hold because the worker is done with
        // them within the pass.
        onGate = [&] { c.change(file); };
        Open();
        Press(kMajDemarrer);
        WaitForWorker();
        EXPECT_EQ(MajOk.load(), -1);
        Tick();
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(cvi::PanelExists(p));
        // The stop command is expected among the writes, since Demarrer sends it before the worker
        // starts; the erase must be absent.
        for (const std::string& w : Writes())
            EXPECT_EQ(w.find("ZC:CAL:RAZS"), std::string::npos) << "nothing was erased";
        sim.Instrument().WithStore([](ostranasim::SimulatedStore& st) { EXPECT_FALSE(st.flashErased); });
        // Locked after the loop, because Writes takes the same mutex, which is not recursive.
        std::lock_guard<std::mutex> lock(eventsMutex);
        writes.clear();
    }
}

// Looks at the panel at the moment the message is shown, since after the tick it is closed and its
// state can no longer be read.
TEST_F(MajSoftTest, FailureResetsLampsBarAndButtonsBeforeItsMessage)
{
    const std::string file = File("x03127", 2097152);
    const int p = OpenPanel(file);
    sim.Instrument().WithStore([](ostranasim::SimulatedStore& st) { st.injectedError = "-300,Flash error"; });
    Open();
    Press(kMajDemarrer);
    WaitForWorker();
    std::vector<std::string> seen;
    // Installed while the message still waits for the tick. The numbers start at 1, so a value
    // that was not read cannot pass for a reset one.
    cvi::SetMessageHandler([&](const std::string&, const std::string&) {
        int dimmed = 1, lamp = 1;
        cvi::GetCtrlAttribute(p, kMajDemarrer, cvi::ATTR_DIMMED, dimmed);
        cvi::GetCtrlVal(p, kMajLed1, lamp);
        std::string label;
        cvi::GetCtrlAttribute(p, kMajBarre, cvi::ATTR_LABEL_TEXT, label);
        seen.push_back(std::to_string(dimmed) + " " + std::to_string(lamp) + " " + label + " " +
                       (Visible(kMajProgression) ? "in progress" : "idle"));
    });
    Tick();
    EXPECT_EQ(seen, (std::vector<std::string>{"0 0 0 % idle"}));
}

// No upgrade is started here, so cancel closes the panel with no pool to discard.
TEST_F(MajSoftTest, PanelTextsBrowseCancelAndSupportLink)
{
    const std::string file = File("x03127", 2097152);
    stored = "";
    const int p = OpenPanel(file);
    std::string title;
    cvi::GetPanelAttribute(p, cvi::ATTR_TITLE, title);
    EXPECT_EQ(title, "Automatic update");
    EXPECT_EQ(Text(kMajFichier), file);
    EXPECT_EQ(Label(kMajLed4), "4 - Rebooting the oscilloscope");
    EXPECT_EQ(Label(kMajAnnuler), "__Cancel");
    int textLeft = 0, linkLeft = 0;
    cvi::GetCtrlAttribute(p, kMajTrouver, cvi::ATTR_LEFT, textLeft);
    cvi::GetCtrlAttribute(p, kMajSite, cvi::ATTR_LEFT, linkLeft);
    EXPECT_GT(linkLeft, textLeft + kMajSiteGap) << "the link follows the text";

    // The link is a text control and answers to a click, while the buttons answer to a commit.
    UpgradeAppareil(p, kMajSite, cvi::EVENT_LEFT_CLICK, nullptr, 0, 0);
    LangueAppli = 1;
    UpgradeAppareil(p, kMajSite, cvi::EVENT_LEFT_CLICK, nullptr, 0, 0);
    LangueAppli = 0;
    EXPECT_EQ(calls, (std::vector<std::string>{"open support-uk", "open support-fr"}));

    Press(kMajAnnuler);
    EXPECT_FALSE(cvi::PanelExists(p));
    EXPECT_EQ(MajParts().FenPrinc[kPanelMAJ], 0);
    EXPECT_EQ(poolHandleMAJ, 0);
}

} // namespace
