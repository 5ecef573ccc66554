// A command session on the simulated box over loopback, with what was written on it, and
// the panel model, message boxes and fake clock of a test.
#pragma once
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"

#include "ostrana_sim.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include "../../communication/tests/support/command_texts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace link_test {

// Answers message boxes from a queue (Escape's button when it is empty); records them.
class Boxes : public cvi::IDialogs {
public:
    // The request is recorded before the answer is chosen, so `asked` also holds boxes that were
    // answered by default.
    int MessageBox(const cvi::MessageBoxRequest& r) override
    {
        asked.push_back(r);
        if (answers.empty())
            return r.escapeButton;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // File and folder dialogs behave as if cancelled, and leave the caller's string untouched.
    bool SelectFile(const cvi::FileRequest&, std::string&) override { return false; }
    bool SelectFolder(const std::string&, const std::string&, std::string&) override { return false; }
    // Button numbers counted from 1, used in the order in which the boxes appear.
    std::deque<int> answers;
    std::vector<cvi::MessageBoxRequest> asked;
};

class LinkTest : public ::testing::Test {
protected:
    // Starts the simulator and opens the session first, then resets the panel model and database
    // and installs the recorders. A failed ASSERT stops here, so the test body does not run
    // without a link.
    void SetUp() override
    {
        namespace fs = std::filesystem;
        using namespace ostrana;
        // Process id and test name keep tests that run side by side from sharing the file.
        remap = fs::temp_directory_path() / ("ostrana_link_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::ofstream(remap) << "timeout-scale = 0.1\n";
        setenv(plat::visa::kRemapVariable, remap.c_str(), 1);
        ASSERT_TRUE(sim.Start());
        ASSERT_EQ(plat::visa::OpenDefaultRM(&rm), VI_SUCCESS);
        // The simulator's actual port is asked for after Start, not assumed.
        const std::string name = "TCPIP0::127.0.0.1::" + std::to_string(sim.CommandPort().Port()) + "::SOCKET";
        ASSERT_EQ(plat::visa::Open(rm, name.c_str(), VI_NO_LOCK, 0, &s), VI_SUCCESS);
        plat::visa::SetAttribute(s, VI_ATTR_TMO_VALUE, kTimeoutNormal);
        plat::visa::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
        CommandIo io;
        io.write = [this](ViSession v, const ViByte* b, ViUInt32 n, ViUInt32* done) {
            // Bytes are noted before they go to the real write, so `written` holds what was asked
            // for even if the write fails.
            written.append(reinterpret_cast<const char*>(b), n);
            return plat::visa::Write(v, b, n, done);
        };
        previousIo = SetCommandIo(io);
        cvi::ResetModel();
        InitDatabase();
        cvi::SetDialogs(&boxes);
        previousHandler = cvi::SetMessageHandler([this](const std::string& t, const std::string& m) {
            messages.push_back(t + "|" + m);
        });
    }
    // The handlers capture this fixture and the dialogs pointer refers to its `boxes`, so they are
    // uninstalled while it still exists. The session closes before the resource manager that
    // opened it.
    void TearDown() override
    {
        using namespace ostrana;
        cvi::SetMessageHandler(previousHandler);
        cvi::SetDialogs(nullptr);
        SetCommandIo(previousIo);
        cvi::ResetModel();
        plat::visa::Close(s);
        plat::visa::Close(rm);
        unsetenv(plat::visa::kRemapVariable);
        std::filesystem::remove(remap);
    }
    // The command texts written since the last clear, without their "\r".
    std::vector<std::string> Sent() const
    {
        return ostrana_tests::CommandTexts(written);
    }

    std::string written;
    ostrana::CommandIo previousIo;
    std::filesystem::path remap;
    ostranasim::COstranaSim sim;
    ViSession rm = 0, s = 0;
    Boxes boxes;
    cvi::MessageHandler previousHandler;
    std::vector<std::string> messages;
    cvi::FakeClock clock;
    // Declared after `clock`, which it refers to: members are destroyed in reverse order, so the
    // fake clock is still alive when it is uninstalled.
    cvi::ScopedClock useClock{clock};
};

} // namespace link_test
