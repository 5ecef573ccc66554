// A trigger-parameters fixture: the simulated box on a loopback socket as the command
// session, a fresh panel model and set-up database, and the scope panel's level conversions
// as their Part gives them over a small sensitivity table of the test's own.
#pragma once
#include "ostrana/commandes.h"
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/controle_scope.h"
#include "ostrana/param_trig.h"

#include "ostrana_sim.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>
#include "platform/c_number.h"

namespace ptest {

using Commands = std::vector<std::string>;

// How long a test waits for the box to have read what was sent, and how often it looks.
inline constexpr auto kTranscriptWait = std::chrono::milliseconds(3000);
inline constexpr auto kTranscriptPoll = std::chrono::milliseconds(5);
inline constexpr auto kQuietWait = std::chrono::milliseconds(200);

// Volts per division by sensitivity index (index 4 is the external input's 0.05 V).
inline constexpr double kSens[15] = {0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100};

class ParamTrigFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        using namespace ostrana;
        ASSERT_TRUE(sim.Start());
        ASSERT_EQ(plat::visa::OpenDefaultRM(&rm), VI_SUCCESS);
        const std::string name = "TCPIP0::127.0.0.1::" + std::to_string(sim.CommandPort().Port()) + "::SOCKET";
        ASSERT_EQ(plat::visa::Open(rm, name.c_str(), VI_NO_LOCK, 0, &s), VI_SUCCESS);
        cvi::ResetModel();
        ResetCommandState();
        CommandState().Appareil2Voies = &twoChannels;
        ResetParamTrigHooks();
        ParamTrigHooks().Session = [this] { return s; };
        ParamTrigHooks().Appareil2Voies = [this] { return twoChannels; };
        ParamTrigHooks().MAJ_controleScope = [this] { ++scopeRefreshes; };
        ParamTrigHooks().ChangeTrig = [this] { ++changeTrig; };
        ParamTrigHooks().Rafraichi = [this](int page) { refreshed.push_back(page); };
        InstallLevels();
        InitDatabase();
        ResetScopeState();
        for (int& h : TabOnglet)
            h = 0;
        cvi::SetMonitorSize(1080, 1920);
        DialCom = 0;
    }
    void TearDown() override
    {
        using namespace ostrana;
        NiveauxTrigger() = NiveauxScope();
        ResetScopeState();
        ResetParamTrigHooks();
        ResetCommandState();
        cvi::ResetModel();
        plat::visa::Close(s);
        plat::visa::Close(rm);
    }

    // The channel scale of the level controls: the external input of a two-channel unit at
    // 0.05 V/div, a memory trace at its header's scale, else the set-up's sensitivity and probe.
    double Scale(int c) const
    {
        using namespace ostrana;
        if (c == 3 && twoChannels)
            return kSens[4];
        if (data[MemoireAffichee[c]])
            return memoryScale[c];
        return kSens[data[Sensibilite[c]]] * data[Sonde[c]];
    }
    void InstallLevels()
    {
        using namespace ostrana;
        NiveauxTrigger().EchelleVoie = [this](int c) { return Scale(c); };
        NiveauxTrigger().MajValTrigLevel = [this](int panel, int control, int code, int c) {
            const double step = Scale(c) / 22;
            cvi::SetCtrlAttribute(panel, control, cvi::ATTR_LABEL_TEXT, std::string(" V"));
            cvi::SetCtrlAttribute(panel, control, cvi::ATTR_MIN_VALUE, -8 * Scale(c));
            cvi::SetCtrlAttribute(panel, control, cvi::ATTR_MAX_VALUE, 8 * Scale(c));
            cvi::SetCtrlAttribute(panel, control, cvi::ATTR_INCR_VALUE, step);
            return cvi::SetCtrlVal(panel, control, cvi::Value(code * step));
        };
        NiveauxTrigger().MajTrigLevelVoie = [this](double v, std::int16_t* code, std::uint16_t c, int) {
            const double q = v * 22 / Scale(c);
            *code = std::int16_t(v >= 0 ? std::trunc(q + 0.5) : std::trunc(q - 0.5));
            return 0;
        };
    }

    // What the box received since the last call, once count commands (or the wait) are in.
    Commands Received(std::size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + kTranscriptWait;
        Commands got;
        while ((got = sim.Instrument().Commands()).size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(kTranscriptPoll);
        std::this_thread::sleep_for(kTranscriptPoll * 4);  // nothing more behind them
        got = sim.Instrument().Commands();
        sim.Instrument().ClearTranscript();
        return got;
    }

    // True when the box received nothing within a short wait.
    bool NothingReceived()
    {
        std::this_thread::sleep_for(kQuietWait);
        const bool none = sim.Instrument().Commands().empty();
        sim.Instrument().ClearTranscript();
        return none;
    }

    // The level text that ":TRIG:LEV" and ":ARM:LEV" carry for a code on a channel.
    static std::string Volts(int code, double scale)
    {
        char text[64];
        plat::SnprintfC(text, sizeof text, "%f", double(float(code) * float(scale) / 22.0f));
        return text;
    }

    ostranasim::COstranaSim sim;
    ViSession rm = 0, s = 0;
    int twoChannels = 0;
    double memoryScale[4] = {1, 1, 1, 1};
    int scopeRefreshes = 0, changeTrig = 0;
    std::vector<int> refreshed;
};

// The two commands of arming in a kind with the continuous trigger mode 0.
inline Commands Arm(const char* kind)
{
    return {std::string(":INIT:CONT:NAME ") + kind + ",ON", ":TRIG:ATRIG ON"};
}

inline Commands Join(std::initializer_list<Commands> parts)
{
    Commands all;
    for (const Commands& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace ptest
