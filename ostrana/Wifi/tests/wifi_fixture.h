// A Wi-Fi panel against the simulated box on loopback: the link's session, the fake clock,
// recorded messages and scripted answers to the message boxes.
#pragma once
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/wifi.h"
#include "ostrana_sim.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace wifitest {

// Stands in for the message boxes: answers are taken from the front of the queue in the order a
// test put them there, and each question is kept as "title / text" for checking.
class Dialogs : public cvi::IDialogs {
public:
    int MessageBox(const cvi::MessageBoxRequest& r) override
    {
        asked.push_back(r.title + " / " + r.text);
        // An unscripted question is answered as if the person pressed Escape, so a test cannot
        // hang on it; the question still appears in asked.
        if (answers.empty())
            return r.escapeButton;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // Both choosers behave as if cancelled and leave the path untouched.
    bool SelectFile(const cvi::FileRequest&, std::string&) override { return false; }
    bool SelectFolder(const std::string&, const std::string&, std::string&) override { return false; }
    std::deque<int> answers;
    std::vector<std::string> asked;
};

// Opens its own session to the simulated box and hands it to the link of the host, so panels
// created by a test talk to the box. The helpers work on the panel through its controls, as a
// person would, and read back what it shows.
class WifiPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        remap = fs::temp_directory_path() / ("ostrana_wifi_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::ofstream(remap) << "timeout-scale = 0.1\n";
        setenv(plat::visa::kRemapVariable, remap.c_str(), 1);
        ASSERT_TRUE(sim.Start());
        ASSERT_EQ(plat::visa::OpenDefaultRM(&rm), VI_SUCCESS);
        // The port is known only once the simulator has started, so the name is put together here,
        // in the VISA form for a raw socket.
        const std::string name = "TCPIP0::127.0.0.1::" + std::to_string(sim.CommandPort().Port()) + "::SOCKET";
        ASSERT_EQ(plat::visa::Open(rm, name.c_str(), VI_NO_LOCK, 0, &s), VI_SUCCESS);
        plat::visa::SetAttribute(s, VI_ATTR_TMO_VALUE, ostrana::kTimeoutNormal);
        plat::visa::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
        cvi::ResetModel();
        // The address of a member is registered, so TearDown has to withdraw it before the fixture
        // is destroyed.
        cvi::SetDialogs(&dialogs);
        previousMessages =
            cvi::SetMessageHandler([this](const std::string& t, const std::string& m) { messages.push_back(t + " / " + m); });
        ostrana::ResetCommandState();
        ostrana::CommandState().Modele = "OX7104";
        ostrana::ResetHote();
        // From here on the link holds the handles; TearDown closes what it finds there, not the s
        // and rm of the fixture.
        ostrana::Hote().link->session = s;
        ostrana::Hote().link->rmSession = rm;
        std::strcpy(ostrana::Hote().AdresseMAC, "00-0A-95-9D-68-16");
        ostrana::InitDatabase();
        std::strcpy(ostrana::data[ostrana::AdresseIPAppareil], "127.0.0.1");
        ostrana::ReleaseDialCom();
    }
    void TearDown() override
    {
        cvi::SetDialogs(nullptr);
        cvi::SetMessageHandler(previousMessages);
        cvi::ResetModel();
        ostrana::ResetCommandState();
        ostrana::InstrumentLink& link = *ostrana::Hote().link;
        // The session goes before the resource manager it was opened from, and both before
        // ResetHote, since the link is reached through the host.
        if (link.session)
            plat::visa::Close(link.session);
        if (link.rmSession)
            plat::visa::Close(link.rmSession);
        link.session = link.rmSession = 0;
        ostrana::ResetHote();
        unsetenv(plat::visa::kRemapVariable);
        std::filesystem::remove(remap);
    }
    template <class F>
    auto Box(F f)
    {
        // The callback is captured by reference and works on the setup inside the simulator, so a
        // test can prepare or inspect the box.
        return sim.Instrument().WithSetup([&](ostranasim::SimulatedSetup& b) { return f(b); });
    }
    // Read again at each call, so it follows a panel that is closed or created anew during a test.
    int Panel() const { return ostrana::Hote().FenPrinc[ostrana::kPanelWifi]; }
    std::string Text(int c) const
    {
        std::string t;
        cvi::GetCtrlVal(Panel(), c, t);
        return t;
    }
    // Takes the panel as a parameter, unlike its neighbours, so that it can also read popups.
    int Int(int p, int c) const
    {
        int v = 0;
        cvi::GetCtrlVal(p, c, v);
        return v;
    }
    std::string RingLabel(int c) const
    {
        int i = -1;
        cvi::GetCtrlIndex(Panel(), c, i);
        std::string l;
        cvi::GetLabelFromIndex(Panel(), c, i, l);
        return l;
    }
    bool Dimmed(int c) const
    {
        int d = 0;
        cvi::GetCtrlAttribute(Panel(), c, cvi::ATTR_DIMMED, d);
        return d != 0;
    }
    // The commands the box received since the last call.
    std::vector<std::string> Commands()
    {
        std::vector<std::string> c = sim.Instrument().Commands();
        // Emptying the transcript lets a test call this once to drop earlier traffic, then again
        // for the commands of one action.
        sim.Instrument().ClearTranscript();
        return c;
    }
    // Types a text one character at a time, as a person does.
    void Type(int c, const std::string& text)
    {
        std::string now = Text(c);
        for (char ch : text) {
            now += ch;
            ASSERT_EQ(cvi::OperateSetValue(Panel(), c, now), cvi::UIE_OK);
            // The panel may correct or refuse a character, so the next one is added to what the
            // control really holds, not to what was typed.
            now = Text(c);
        }
    }
    // Goes through the same operation as typing, so the panel reacts to the emptied field as it
    // would to a person.
    void Clear(int c) { ASSERT_EQ(cvi::OperateSetValue(Panel(), c, std::string()), cvi::UIE_OK); }

    std::filesystem::path remap;
    ostranasim::COstranaSim sim;
    ViSession rm = 0, s = 0;
    cvi::FakeClock clock;
    // Must stay below the clock it refers to, as members are built in order of declaration.
    cvi::ScopedClock scoped{clock};
    Dialogs dialogs;
    cvi::MessageHandler previousMessages;
    std::vector<std::string> messages;
};

} // namespace wifitest
