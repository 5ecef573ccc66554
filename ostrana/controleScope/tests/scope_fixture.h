// A scope panel on the panel model, its link on the simulated box over loopback.
#pragma once
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/controle_scope.h"
#include "ostrana/dialcom.h"

#include "ostrana_sim.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include "../../communication/tests/support/command_texts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Base for tests that drive the real panel code. Commands travel through VISA to a simulator on
// loopback, and a hook copies their bytes into written. The panel's neighbours are replaced by
// lambdas that log into calls. A test first sets data, flags and state, then calls Build(), acts
// on the panel, and checks Sent(), calls or the controls.
class ScopePanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        using namespace ostrana;
        // Process id and test name keep the files of tests running in parallel apart.
        remap = fs::temp_directory_path() / ("ostrana_scope_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::ofstream(remap) << "timeout-scale = 0.1\n";
        // The file and the variable naming it are in place before the first VISA call of the
        // set-up.
        setenv(plat::visa::kRemapVariable, remap.c_str(), 1);
        // A failed ASSERT in SetUp() skips the test body, but TearDown() still runs.
        ASSERT_TRUE(sim.Start());
        ASSERT_EQ(plat::visa::OpenDefaultRM(&rm), VI_SUCCESS);
        const std::string name = "TCPIP0::127.0.0.1::" + std::to_string(sim.CommandPort().Port()) + "::SOCKET";
        ASSERT_EQ(plat::visa::Open(rm, name.c_str(), VI_NO_LOCK, 0, &s), VI_SUCCESS);
        plat::visa::SetAttribute(s, VI_ATTR_TMO_VALUE, kTimeoutNormal);
        plat::visa::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
        CommandIo io;
        io.write = [this](ViSession v, const ViByte* b, ViUInt32 n, ViUInt32* done) {
            // Recorded before the real write, so Sent() lists a command even if its transfer
            // fails.
            written.append(reinterpret_cast<const char*>(b), n);
            return plat::visa::Write(v, b, n, done);
        };
        previousIo = SetCommandIo(io);
        ResetCommandState();
        // Pointers, not copies: a test that changes twoChannelsFlag or fftFlag is seen by the
        // command layer at once. TearDown() resets that state while these members still exist.
        CommandState().Appareil2Voies = &twoChannelsFlag;
        CommandState().AfficheTraceFFT = &fftFlag;
        cvi::ResetModel();
        // The resets come before the session and the hooks below are assigned, since they replace
        // the whole state and every part.
        ResetScopeState();
        ResetScopeParts();
        InitDatabase();
        ScopeState().session = s;
        ScopePanelParts& p = ScopeParts();
        p.AfficheTraceFFT = [this] { return fftFlag != 0; };
        p.AfficheTraceXY = [this] { return xyOpen; };
        p.EditeurMath = [this](int n) { calls.push_back("math editor " + std::to_string(n)); };
        p.ZoomTrace = [this](bool off) { calls.push_back(off ? "zoom off" : "zoom"); };
        p.RazTableauPtRef = [this](int n) { calls.push_back("raz ref " + std::to_string(n)); };
        p.Message = [this](const std::string& t, const std::string& m) { calls.push_back("message " + t + "|" + m); };
        p.LancerProgramme = [this](const std::string& path) { calls.push_back("start " + path); };
        p.CreatePanelTraceFFT = [this] { calls.push_back("open fft"); };
        // Adds a check to every test: whichever callback ran, DialCom must be back at 0, so a
        // handler that keeps the link fails right there.
        ostrana::g_apresCallback = [this](int, int) {
            ++callbacks;
            EXPECT_EQ(ostrana::DialCom.load(), 0) << "the link is free after every callback";
        };
    }
    void TearDown() override
    {
        using namespace ostrana;
        // This hook and the I/O hook capture the fixture, so both are taken out before it is
        // destroyed.
        g_apresCallback = nullptr;
        SetCommandIo(previousIo);
        cvi::ResetModel();
        ResetScopeParts();
        ResetScopeState();
        ResetCommandState();
        // The session is closed before the resource manager it was opened from.
        plat::visa::Close(s);
        plat::visa::Close(rm);
        unsetenv(plat::visa::kRemapVariable);
        std::filesystem::remove(remap);
    }
    // Builds the panel and forgets what building it sent.
    int Build()
    {
        // ScopeState holds its own copy of the flag, unlike CommandState, so twoChannelsFlag has
        // to be set before Build().
        ostrana::ScopeState().Appareil2Voies = twoChannelsFlag;
        panel = ostrana::CreateControleScope();
        EXPECT_GT(panel, 0);
        Clear();
        return panel;
    }
    void Clear()
    {
        written.clear();
        calls.clear();
    }
    // The command texts written since the last Clear, without their "\r".
    std::vector<std::string> Sent()
    {
        return ostrana_tests::CommandTexts(written);
    }
    // Puts a set-up record in the box (memory order here, wire order there).
    void BoxRecord(ostrana::ConfigScope r)
    {
        ostrana::ConversionEndianDatabase(r);
        sim.Instrument().WithSetup([&](ostranasim::SimulatedSetup& b) {
            std::copy(r.bytes.begin(), r.bytes.end(), b.record.begin());
            // The bytes have just been replaced, so the checksum stored with them has to be
            // computed anew.
            b.RefreshChecksum();
            return 0;
        });
    }
    int Int(int control)
    {
        double v = 0;
        cvi::GetCtrlVal(panel, control, v);
        return static_cast<int>(v);
    }
    // Returns the labels of a list control in order. If values is given, the item values are
    // appended to it without clearing it first.
    std::vector<std::string> Items(int p, int control, std::vector<int>* values = nullptr)
    {
        int count = 0;
        cvi::GetNumListItems(p, control, count);
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            std::string l;
            cvi::GetLabelFromIndex(p, control, i, l);
            out.push_back(l);
            if (values) {
                cvi::Value v;
                cvi::GetValueFromIndex(p, control, i, v);
                values->push_back(static_cast<int>(v.number));
            }
        }
        return out;
    }

    std::string written;
    ostrana::CommandIo previousIo;
    std::filesystem::path remap;
    ostranasim::COstranaSim sim;
    ViSession rm = 0, s = 0;
    int twoChannelsFlag = 0;
    int fftFlag = 0;
    bool xyOpen = false;
    int panel = 0;
    int callbacks = 0;
    std::vector<std::string> calls;
    cvi::FakeClock clock;
    // Declared after clock, so it is built on a live clock and destroyed before it. Delays are
    // recorded there, and tests read them with DelaysOf().
    cvi::ScopedClock useClock{clock};
};
