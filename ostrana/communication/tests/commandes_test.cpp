// The remote commands against the simulated box on a loopback socket: each operation's
// writes, reads, time-outs and end-suppression switches as the link saw them, and what it
// makes of the answers.
#include "ostrana/commandes.h"
#include "ostrana/communication.h"
#include "ostrana/config_scope.h"

#include "ostrana_sim.h"
#include "platform/c_number.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"
#include "platform/visa_io.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace ostrana;
using ostranasim::SimulatedSetup;

namespace {

using Events = std::vector<std::string>;

// A link to the simulator whose calls are traced: "w:<bytes>", "r:<count>", "t:<ms>" (I/O
// time-out), "s:<0|1>" (end suppression).
class CommandTest : public ::testing::Test {
protected:
    // The order matters: the remap file and its variable come before the link is opened, the
    // session gets its normal settings before the trace is hooked in, and the command state is
    // reset before the fixture's fields are put into it.
    void SetUp() override
    {
        // The process id and the test name keep test processes that run side by side from sharing
        // or deleting one another's file.
        remap = fs::temp_directory_path() / ("ostrana_cmd_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::ofstream(remap) << "timeout-scale = 0.1\n";
        setenv(plat::visa::kRemapVariable, remap.c_str(), 1);
        ASSERT_TRUE(sim.Start());
        ASSERT_EQ(plat::visa::OpenDefaultRM(&rm), VI_SUCCESS);
        const std::string name = "TCPIP0::127.0.0.1::" + std::to_string(sim.CommandPort().Port()) + "::SOCKET";
        ASSERT_EQ(plat::visa::Open(rm, name.c_str(), VI_NO_LOCK, 0, &s), VI_SUCCESS);
        // These two go straight to the link and so leave no event; Run expects this time-out again
        // after each operation.
        plat::visa::SetAttribute(s, VI_ATTR_TMO_VALUE, kTimeoutNormal);
        plat::visa::SetAttribute(s, VI_ATTR_SUPPRESS_END_EN, VI_FALSE);
        CommandIo io;
        // Each hook notes the call before passing it on, so a write, read or switch that fails or
        // times out is in the trace as well.
        io.write = [this](ViSession v, const ViByte* b, ViUInt32 n, ViUInt32* done) {
            events.push_back("w:" + std::string(reinterpret_cast<const char*>(b), n));
            return plat::visa::Write(v, b, n, done);
        };
        io.read = [this](ViSession v, ViByte* b, ViUInt32 n, ViUInt32* done) {
            // The event holds the count asked for, not the count received: an answer of three
            // bytes to a 512-byte read still gives r:512.
            events.push_back("r:" + std::to_string(n));
            return plat::visa::Read(v, b, n, done);
        };
        io.setAttribute = [this](ViObject v, ViAttr a, ViAttrState value) {
            if (a == VI_ATTR_TMO_VALUE)
                events.push_back("t:" + std::to_string(value));
            else if (a == VI_ATTR_SUPPRESS_END_EN)
                events.push_back("s:" + std::to_string(value));
            return plat::visa::SetAttribute(v, a, value);
        };
        previousIo = SetCommandIo(io);
        previousMessages = cvi::SetMessageHandler(
            [this](const std::string& t, const std::string& m) { messages.push_back(t + " / " + m); });
        ResetCommandState();
        // The state keeps pointers to the fixture's fields, so a test can change twoChannels
        // between two calls and the next command sees it.
        CommandState().Appareil2Voies = &twoChannels;
        CommandState().AfficheTraceFFT = &fftOpen;
        CommandState().PtRef = ptRef;
        CommandState().RazTableauPtRef = [this](int n) { cleared.push_back(n); };
        InitDatabase();
    }
    // The hooks capture this and the command state points at fields of the fixture, so both are
    // undone before the object goes; the session is closed before the resource manager it was
    // opened from.
    void TearDown() override
    {
        SetCommandIo(previousIo);
        cvi::SetMessageHandler(previousMessages);
        ResetCommandState();
        plat::visa::Close(s);
        plat::visa::Close(rm);
        unsetenv(plat::visa::kRemapVariable);
        fs::remove(remap);
    }

    // The events of one call, and the time-out left on the session.
    Events Run(const std::function<int(ViSession)>& op, int* result = nullptr)
    {
        events.clear();
        const int r = op(s);
        if (result)
            *result = r;
        // Read straight from the link so that the check adds no event. It runs for every operation
        // that goes through Run, refused and failing ones included.
        ViUInt32 tmo = 0;
        plat::visa::GetAttribute(s, VI_ATTR_TMO_VALUE, &tmo);
        EXPECT_EQ(tmo, kTimeoutNormal) << "the time-out goes back to 3000 ms";
        return events;
    }
    std::string Writes() const
    {
        std::string w;
        for (const std::string& e : events)
            if (e.rfind("w:", 0) == 0)
                w += e.substr(2);
        return w;
    }
    // The plain auto return makes the result a copy, so a record taken out with it is a snapshot
    // that later traffic does not change.
    template <class F>
    auto Box(F f)
    {
        return sim.Instrument().WithSetup(f);
    }

    fs::path remap;
    ostranasim::COstranaSim sim;
    ViSession rm = 0, s = 0;
    Events events;
    CommandIo previousIo;
    cvi::MessageHandler previousMessages;
    std::vector<std::string> messages;
    int twoChannels = 0;
    int fftOpen = 0;
    std::int32_t ptRef[4][500] = {};
    std::vector<int> cleared;
    // Counts the waits of the commands, which the tests ask for with DelaysOf. It is declared
    // before useClock, which refers to it, and so outlives it.
    cvi::FakeClock clock;
    cvi::ScopedClock useClock{clock};
};

struct WriteRow {
    const char* name;
    std::function<int(ViSession)> op;
    const char* text;
};

// Every operation that only writes: exactly one write of exactly this text.
TEST_F(CommandTest, WriteOnlyOperationsSendTheirExactText)
{
    // Channel numbers start at 0 in the calls and at 1 in the text: ValidChx with 0 sends STAT1.
    // Several arguments are table indexes, so MoyennageAcquisition with 3 sends 16 and DureeSPO
    // with 8 sends inf. Some switches are brought to 0 or 1, as PowerOff with 9 sends 1. Real
    // numbers carry six decimals, but time bases go out as their table spells them, 0.1E-3 for
    // index 15. TrigCoup uses the COUP command for 0 and 1 and the filter commands for 2 and 3.
    const WriteRow rows[] = {
        {"AcquisitionMinMax", [](ViSession v) { return AcquisitionMinMax(v, 1); }, ":AVER:TYPE ENV\r"},
        {"MoyennageAcquisition", [](ViSession v) { return MoyennageAcquisition(v, 3); }, ":AVER:COUN 16\r"},
        {"SignalRepetitif", [](ViSession v) { return SignalRepetitif(v, 1); }, ":AVER 1\r"},
        {"ValidChx", [](ViSession v) { return ValidChx(v, 0, 1); }, ":DISP:TRAC:STAT1 1\r"},
        {"SondeVx", [](ViSession v) { return SondeVx(v, 3, 10); }, ":DISP:TRAC:Y:PDIV4 10.000000\r"},
        {"SensibAffVx", [](ViSession v) { return SensibAffVx(v, 1, 7); }, ":ZC:VOLT2:RANG:PTP 7\r"},
        {"CouplChx", [](ViSession v) { return CouplChx(v, 2, 2); }, ":INP3:COUP GROUND\r"},
        {"BwLimitChx", [](ViSession v) { return BwLimitChx(v, 0, 2); }, ":BAND1 1.5MHz\r"},
        {"DecadChx", [](ViSession v) { return DecadChx(v, 1, -0.25); }, ":VOLT2:RANG:OFFS -0.250000\r"},
        {"LabelUniteVoie", [](ViSession v) { return LabelUniteVoie(v, 3, "mA"); }, ":DISP:TRAC:Y:LAB4 \"mA\"\r"},
        {"ReferenceChx", [](ViSession v) { return ReferenceChx(v, 2, 0); }, ":DISP:TRAC:REF3:STAT 0\r"},
        {"TimeBase first", [](ViSession v) { return TimeBase(v, 0); }, ":DISP:TRAC:X:PDIV 1E-9\r"},
        {"TimeBase 15", [](ViSession v) { return TimeBase(v, 15); }, ":DISP:TRAC:X:PDIV 0.1E-3\r"},
        {"TimeBase last", [](ViSession v) { return TimeBase(v, 34); }, ":DISP:TRAC:X:PDIV 200\r"},
        {"RunAfterDelay", [](ViSession v) { return RunAfterDelay(v, 2); }, ":SWE:OFFS:TIME 2.000000\r"},
        {"ZoomH", [](ViSession v) { return ZoomH(v, 1200, 12.5f); }, ":DISP:TRAC:ZOOM:H 1200,12.500000\r"},
        {"PositionCurseur", [](ViSession v) { return PositionCurseur(v, 0, 49999); },
         ":DISP:CURS:TIME1:POS 0\r:DISP:CURS:TIME2:POS 49999\r"},
        {"SourceXY_X", [](ViSession v) { return SourceXY_X(v, 0); }, ":DISP:TRAC:XY:XDEF INT1\r"},
        {"SourceXY_Y", [](ViSession v) { return SourceXY_Y(v, 3); }, ":DISP:TRAC:XY:YDEF INT4\r"},
        {"TrigSource", [](ViSession v) { return TrigSource(v, 3); }, ":TRIG:SOUR INT4\r"},
        {"TrigSource empty", [](ViSession v) { return TrigSource(v, 4); }, ":TRIG:SOUR \r"},
        {"TrigSource ext", [](ViSession v) { return TrigSource(v, 5); }, ":TRIG:SOUR EXT\r"},
        {"TrigSourceAux", [](ViSession v) { return TrigSourceAux(v, 3); }, ":ARM:SOUR INT4\r"},
        {"TrigSlopeChx", [](ViSession v) { return TrigSlopeChx(v, 1); }, ":TRIG:SLOP NEG\r"},
        {"TrigLevelChx", [](ViSession v) { return TrigLevelChx(v, 1.5); }, ":TRIG:LEV 1.500000\r"},
        {"TrigAuxLevel", [](ViSession v) { return TrigAuxLevel(v, -2); }, ":ARM:LEV -2.000000\r"},
        {"TrigCoup 0", [](ViSession v) { return TrigCoup(v, 0); }, ":TRIG:COUP AC\r"},
        {"TrigCoup 1", [](ViSession v) { return TrigCoup(v, 1); }, ":TRIG:COUP DC\r"},
        {"TrigCoup 2", [](ViSession v) { return TrigCoup(v, 2); }, ":TRIG:FILT:HPAS ON\r"},
        {"TrigCoup 3", [](ViSession v) { return TrigCoup(v, 3); }, ":TRIG:FILT:LPAS ON\r"},
        {"TrigCoupAux 0", [](ViSession v) { return TrigCoupAux(v, 0); }, ":ARM:COUP AC\r"},
        {"TrigCoupAux 3", [](ViSession v) { return TrigCoupAux(v, 3); }, ":ARM:FILT:LPAS ON\r"},
        {"TrigNoise", [](ViSession v) { return TrigNoise(v, 2); }, ":TRIG:HYST 6\r"},
        {"ModeTrig auto edge", [](ViSession v) { return ModeTrig(v, 0, 0); },
         ":INIT:CONT:NAME EDGE,ON\r:TRIG:ATRIG ON\r"},
        {"ModeTrig triggered line", [](ViSession v) { return ModeTrig(v, 1, 5); },
         ":INIT:CONT:NAME LINE,ON\r:TRIG:ATRIG OFF\r"},
        {"ModeTrig single TV", [](ViSession v) { return ModeTrig(v, 2, 4); }, ":INIT:NAME TV\r"},
        {"DeclTVLigne", [](ViSession v) { return DeclTVLigne(v, 312); }, ":TRIG:VID:LINE:SEL 312\r"},
        {"DeclTVStandard625 0", [](ViSession v) { return DeclTVStandard625(v, 0); },
         ":TRIG:VID:FIEL:FORM:LPFR 525\r"},
        {"DeclTVStandard625 1", [](ViSession v) { return DeclTVStandard625(v, 7); },
         ":TRIG:VID:FIEL:FORM:LPFR 625\r"},
        {"TrigLevel1RecChx", [](ViSession v) { return TrigLevel1RecChx(v, 1, 0.5); },
         ":TRIG:SEQ7:LEV2 0.500000\r"},
        {"TrigLevel2RecChx", [](ViSession v) { return TrigLevel2RecChx(v, 2, 3); },
         ":TRIG:SEQ7:AUXLEV3 3.000000\r"},
        {"TrigTypeChx", [](ViSession v) { return TrigTypeChx(v, 3, 4); }, ":TRIG:SEQ7:SLOP4 WIND\r"},
        {"ModeAffEnveloppe", [](ViSession v) { return ModeAffEnveloppe(v, 2); }, ":DISP:TRAC:MODE ENV\r"},
        {"DureeSPO 0", [](ViSession v) { return DureeSPO(v, 0); }, ":DISP:TRAC:PERS:TIME \r"},
        {"DureeSPO 8", [](ViSession v) { return DureeSPO(v, 8); }, ":DISP:TRAC:PERS:TIME inf\r"},
        {"PaletteSPO", [](ViSession v) { return PaletteSPO(v, 1); }, ":DISP:TRAC:PERS:PALE MULTI\r"},
        {"RefreshSPO", [](ViSession v) { return RefreshSPO(v); }, ":DISP:TRAC:PERS:REFR\r"},
        {"FenetreFFT", [](ViSession v) { return FenetreFFT(v, 4); }, ":CALC:TRAN:FREQ:WIND FLAT\r"},
        {"EchelleLineaireFFT", [](ViSession v) { return EchelleLineaireFFT(v, 0); }, ":DISP:TRAC:Y:SPAC LIN\r"},
        {"RepresentationFFT", [](ViSession v) { return RepresentationFFT(v, 3); }, ":CALC:TRAN:FREQ 1\r"},
        {"DemandeEchantFFT", [](ViSession v) { return DemandeEchantFFT(v, 5); }, ":ZC:FFT 1\r"},
        {"MesuresAutomatiques", [](ViSession v) { return MesuresAutomatiques(v, 1); }, ":MEAS:AUTO 1\r"},
        {"MesureReferenceChx", [](ViSession v) { return MesureReferenceChx(v, 1); }, ":DISP:CURS:REF INT2\r"},
        {"RangHarmonique", [](ViSession v) { return RangHarmonique(v, 0); }, ":DISP:MEAS:HARM 1\r"},
        {"DureeEnregistrement", [](ViSession v) { return DureeEnregistrement(v, 11); }, ":SWE:TIME 2678400\r"},
        {"ModeCaptureDefauts 0", [](ViSession v) { return ModeCaptureDefauts(v, 0); }, ":INIT:CONT:NAME REC,ON\r"},
        {"ModeCaptureDefauts 1", [](ViSession v) { return ModeCaptureDefauts(v, 1); }, ":INIT:NAME CAPT\r"},
        {"ModeCaptureDefauts 2", [](ViSession v) { return ModeCaptureDefauts(v, 2); }, ":INIT:CONT:NAME CAPT,ON\r"},
        {"ProgDelayStart", [](ViSession v) { return ProgDelayStart(v, 2027, 1, 2, 3, 4, 5, "TIM"); },
         ":ARM:SEQ7:DATE 2027,1,2\r:ARM:SEQ7:TIME 3,4,5\r:ARM:SEQ7:SOUR TIM\r"},
        {"ConfigUsine", [](ViSession v) { return ConfigUsine(v); }, "*RST\r"},
        {"ResetSystem", [](ViSession v) { return ResetSystem(v); }, ":SYST:RESET\r"},
        {"PowerOff", [](ViSession v) { return PowerOff(v, 9); }, ":SYST:POW:OFF 1\r"},
        {"AdresseIP", [](ViSession v) { return AdresseIP(v, "10.0.0.2"); }, ":SYST:COMM:SOCK:ADDR \"10.0.0.2\"\r"},
        {"MasqueReseau", [](ViSession v) { return MasqueReseau(v, "255.0.0.0"); },
         ":SYST:COMM:SOCK:MASK \"255.0.0.0\"\r"},
        {"MasqueIP", [](ViSession v) { return MasqueIP(v, "255.255.0.0"); }, ":SYST:COMM:SOCK:MASK \"255.255.0.0\"\r"},
        {"PasserelleReseau", [](ViSession v) { return PasserelleReseau(v, "10.0.0.1"); },
         ":SYST:COMM:SOCK:GATE \"10.0.0.1\"\r"},
        {"LancerDHCP 0", [](ViSession v) { return LancerDHCP(v, 0); }, ":SYST:COMM:SOCK:ADDR:DHCP 0\r"},
        {"WifiActive", [](ViSession v) { return WifiActive(v, 1); }, ":SYST:COMM:WIFI 1\r"},
    };
    for (const WriteRow& row : rows) {
        int result = -99;
        const Events e = Run(row.op, &result);
        std::vector<std::string> expected;
        const std::string text = row.text;
        // Operations with several commands write them one by one, except those that put
        // them in one write.
        if (std::string(row.name) == "ProgDelayStart") {
            // PositionCurseur and ModeTrig can also send two commands, but in one write, so their
            // text is compared whole, with a carriage return in its middle.
            expected = {"w::ARM:SEQ7:DATE 2027,1,2\r", "w::ARM:SEQ7:TIME 3,4,5\r", "w::ARM:SEQ7:SOUR TIM\r"};
        } else {
            expected = {"w:" + text};
        }
        // The whole trace is compared, so a stray read, time-out change or second write fails the
        // row too.
        EXPECT_EQ(e, expected) << row.name;
        EXPECT_EQ(result, VI_SUCCESS) << row.name;
    }
    // Two channels: the fourth source is the external input for the main trigger only.
    twoChannels = 1;
    // The table ran with twoChannels at 0, where the same index 3 sent INT4. The change reaches
    // the command through the pointer set in SetUp.
    EXPECT_EQ(Run([](ViSession v) { return TrigSource(v, 3); }), Events{"w::TRIG:SOUR EXT\r"});
    EXPECT_EQ(Run([](ViSession v) { return TrigSourceAux(v, 3); }), Events{"w::ARM:SOUR INT4\r"});
    EXPECT_EQ(Run([](ViSession v) { return HarmonicGamme(v); }), Events{});
}

// Indexes outside their tables and texts that would break their quotes are refused with
// nothing written.
TEST_F(CommandTest, RefusedArgumentsWriteNothing)
{
    // Time bases run from 0 to 34, so 35 and -1 are refused; an SPO duration of 8 is taken and 9
    // is not. ModeTrig is tried with a wrong first argument, then with a wrong second one. In the
    // first label, the quote would close the string and the carriage return would end the command,
    // leaving *RST as a command of its own.
    const std::function<int(ViSession)> ops[] = {
        [](ViSession v) { return TimeBase(v, 35); },
        [](ViSession v) { return TimeBase(v, -1); },
        [](ViSession v) { return CouplChx(v, 0, 3); },
        [](ViSession v) { return BwLimitChx(v, 0, 4); },
        [](ViSession v) { return TrigCoup(v, 4); },
        [](ViSession v) { return TrigCoupAux(v, -1); },
        [](ViSession v) { return ModeTrig(v, 3, 0); },
        [](ViSession v) { return ModeTrig(v, 0, 6); },
        [](ViSession v) { return ModeAffEnveloppe(v, 0); },
        [](ViSession v) { return DureeSPO(v, 9); },
        [](ViSession v) { return ModeCaptureDefauts(v, 3); },
        [](ViSession v) { return ScopeMode(v, 3); },
        [](ViSession v) { return LabelUniteVoie(v, 0, "V\"\r*RST"); },
        [](ViSession v) { return LabelUniteVoie(v, 0, "m\nA"); },
        [](ViSession v) {
            // WifiScan takes the network name from the same buffer it writes its result to, so the
            // name has to be in a writable array.
            char ssid[64] = "Lab\"\r*RST";
            return WifiScan(v, ssid, sizeof ssid);
        },
    };
    int i = 0;
    for (const auto& op : ops) {
        int result = 0;
        EXPECT_EQ(Run(op, &result), Events{}) << i;
        EXPECT_EQ(result, kCommandRefused) << i;
        ++i;
    }
}

// The place of the time-out change in the trace differs by command and is part of what is checked:
// the maths and DHCP commands raise it before the write, the self-test and Wi-Fi ones after it.
TEST_F(CommandTest, QueriesReadAsTheirRowsSay)
{
    int r = 0;
    // RunStop turns its argument round: 1 sends STAT 0 and 0 sends STAT 1. The *OPC? in the same
    // write makes the read that follows wait until the box is done.
    EXPECT_EQ(Run([](ViSession v) { return RunStop(v, 1); }, &r),
              (Events{"w::TRIG:RUN:STAT 0\r*OPC?\r", "r:512"}));
    EXPECT_EQ(r, VI_SUCCESS);
    // Counted after a single RunStop, since the clock goes on adding up over the whole test.
    EXPECT_EQ(clock.DelaysOf(kWaitRunStop), 1u);
    EXPECT_EQ(Run([](ViSession v) { return RunStop(v, 0); })[0], "w::TRIG:RUN:STAT 1\r*OPC?\r");

    // 16 and 0 both choose SCOP and differ in the DISP:PERS that follows, 1 or 0; mode 1 chooses
    // REC and sends no DISP:PERS.
    EXPECT_EQ(Run([](ViSession v) { return ScopeMode(v, 16); }),
              (Events{"w::DEV:MODE SCOP\r", "w::DISP:PERS 1\r", "w:*OPC?\r", "r:512"}));
    EXPECT_EQ(Run([](ViSession v) { return ScopeMode(v, 1); }), (Events{"w::DEV:MODE REC\r", "w:*OPC?\r", "r:512"}));
    EXPECT_EQ(Run([](ViSession v) { return ScopeMode(v, 0); })[1], "w::DISP:PERS 0\r");

    int mode = 7;
    EXPECT_EQ(Run([&](ViSession v) { return GetScopeMode(v, mode); }, &r),
              (Events{"t:6000", "w:DEV:MOD?\r", "r:20", "t:3000"}));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(r, VI_SUCCESS);

    // Index 1 becomes MATH2 and the formula is put in brackets. With a last argument of 0 the
    // function is deleted instead; that command is at [1] because the time-out change comes first.
    EXPECT_EQ(Run([](ViSession v) { return FonctionMathematique(v, 1, "ch1-ch2", 1); }),
              (Events{"t:10000", "w:CALC:MATH2 (ch1-ch2)\r*OPC?\r", "r:512", "t:3000"}));
    EXPECT_EQ(Run([](ViSession v) { return FonctionMathematique(v, 3, "", 0); })[1], "w:CALC:MATH4:DEL\r*OPC?\r");
    EXPECT_EQ(Run([](ViSession v) { return LancerAutotest(v); }),
              (Events{"w:SYST:AUTOT\r*OPC?\r", "t:15000", "r:10", "t:3000"}));
    EXPECT_EQ(Run([](ViSession v) { return WifiProg(v); }),
              (Events{"w::ZC:WIFI ON\r*OPC?\r", "t:30000", "r:10", "t:3000"}));
    EXPECT_EQ(Run([](ViSession v) { return WifiMonitor(v, 1); }),
              (Events{"w:\rSYST:COMM:WIFI:MON 1\r*OPC?\r", "t:100000", "r:10", "t:3000"}))
        << "an unnamed instrument waits longest";
    // The waiting time depends on the model name: 10 seconds with this one against 100 seconds
    // with none. Turning the monitor off leaves the time-out alone.
    CommandState().Modele = "OX7104";
    EXPECT_EQ(Run([](ViSession v) { return WifiMonitor(v, 1); })[1], "t:10000");
    EXPECT_EQ(Run([](ViSession v) { return WifiMonitor(v, 0); }), (Events{"w:\rSYST:COMM:WIFI:MON 0\r*OPC?\r", "r:10"}));
    EXPECT_EQ(Run([](ViSession v) { return LancerDHCP(v, 1); }, &r),
              (Events{"t:40000", "w::SYST:COMM:SOCK:ADDR:DHCP 1\r*OPC?\r", "r:512", "t:3000"}));
    EXPECT_EQ(r, VI_SUCCESS);

    int options = 0;
    EXPECT_EQ(Run([&](ViSession v) { return GetConfigHard(v, options); }), (Events{"w::ZC:CAL:HARD?\r", "r:512"}));
    // The simulator's own value. Later tests ask for it again to see whether bytes of an earlier
    // answer are still on the link.
    EXPECT_EQ(options, 0x22);

    double hours = 0;
    int powerOns = 0;
    EXPECT_EQ(Run([&](ViSession v) { return LectureInfoSysteme(v, hours, powerOns); }),
              (Events{"w:ZC:CAL:INFOS?\r", "r:100"}));
    EXPECT_DOUBLE_EQ(hours, 10.0);
    EXPECT_EQ(powerOns, 12);

    char unit[8] = "?";
    double vdiv = 0;
    EXPECT_EQ(Run([&](ViSession v) { return GetSensibVoie(v, 1, unit, sizeof unit, vdiv); }),
              (Events{"w:*opc?\r", "r:20", "w::VOLT2:RANG:PTP?\r", "r:20", "w::DISP:TRAC:Y:LAB2?\r", "r:20"}));
    EXPECT_DOUBLE_EQ(vdiv, 1.0);
    EXPECT_STREQ(unit, "V");
    EXPECT_EQ(clock.DelaysOf(kWaitSensitivity), 1u);
}

TEST_F(CommandTest, AnswerTables)
{
    auto& box = sim.Instrument();
    int r = 0;
    // DHCP: only one digit with both ending bytes.
    int on = 5;
    // The output starts at 5, neither of the two DHCP states, so a refused answer can be told from
    // a real one. Here 1 with both ending bytes is taken; further down the same digit without the
    // line feed gives -1 and leaves the 5.
    box.Script(":SYST:COMM:SOCK:ADDR:DHCP?", "1\n\r");
    EXPECT_EQ(Run([&](ViSession v) { return GetProtocoleDHCP(v, on); }, &r),
              (Events{"w::SYST:COMM:SOCK:ADDR:DHCP?\r", "r:512"}));
    EXPECT_EQ(r, VI_SUCCESS);
    EXPECT_EQ(on, 1);
    on = 5;
    box.Script(":SYST:COMM:SOCK:ADDR:DHCP?", "1\r");
    Run([&](ViSession v) { return GetProtocoleDHCP(v, on); }, &r);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(on, 5);

    // Addresses: three dots kept without the ending bytes, none gives the blank address; a
    // long one is cut to 15 characters.
    char address[16] = "x";
    box.Script(":SYST:COMM:SOCK:ADDR?", "192.168.0.100\n\r");
    EXPECT_EQ(Run([&](ViSession v) { return GetAdresseIP(v, address); }, &r),
              (Events{"t:1000", "w::SYST:COMM:SOCK:ADDR?\r", "r:512", "t:3000"}));
    EXPECT_STREQ(address, "192.168.0.100");
    box.Script(":SYST:COMM:SOCK:MASK?", "255-255-0-0\n\r");
    Run([&](ViSession v) { return GetMasqueReseau(v, address); });
    EXPECT_STREQ(address, "   .   .   .   ");
    // This answer has its three dots but 19 characters; the cut after 15 falls right behind the
    // third dot and leaves room for the terminator in the 16 bytes.
    box.Script(":SYST:COMM:SOCK:GATE?", "1923.1683.1003.1004\n\r");
    Run([&](ViSession v) { return GetPasserelleReseau(v, address); });
    EXPECT_STREQ(address, "1923.1683.1003.");
    // Nothing came: the address query gives the blank address, the other two keep the text.
    box.Script(":SYST:COMM:SOCK:ADDR?", "");
    box.Script(":SYST:COMM:SOCK:MASK?", "");
    Run([&](ViSession v) { return GetAdresseIP(v, address); }, &r);
    EXPECT_EQ(r, 1);
    EXPECT_STREQ(address, "   .   .   .   ");
    std::strcpy(address, "255.255.255.0");
    Run([&](ViSession v) { return GetMasqueReseau(v, address); }, &r);
    EXPECT_EQ(r, 1);
    EXPECT_STREQ(address, "255.255.255.0");

    // The answer has eight groups in lower case. The first six are kept, 17 characters with their
    // dashes, which with the terminator fill the 18 bytes, and the letters come back in upper
    // case.
    box.Script(":ZC:CAL:MAC?", "00-0a-95-9d-68-16-77-88\n\r");
    char mac[18] = "";
    EXPECT_EQ(Run([&](ViSession v) { return GetMacAdresse(v, mac); }, &r), (Events{"w::ZC:CAL:MAC?\r", "r:50"}));
    EXPECT_STREQ(mac, "00-0A-95-9D-68-16");
    EXPECT_EQ(r, VI_SUCCESS);

    // Mode: four bytes or fewer keep the mode; an answer naming none gives 1.
    int mode = 1;
    // The three answers share one variable: the 2 set by this one must survive the next two. SC
    // with its ending is just four bytes and still counts as success, while for OTHER the 1 is the
    // returned status and is not stored in mode.
    box.Script("DEV:MOD?", "ANALYS\n\r");
    Run([&](ViSession v) { return GetScopeMode(v, mode); }, &r);
    EXPECT_EQ(mode, 2);
    box.Script("DEV:MOD?", "SC\n\r");
    Run([&](ViSession v) { return GetScopeMode(v, mode); }, &r);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(r, VI_SUCCESS);
    box.Script("DEV:MOD?", "OTHER\n\r");
    Run([&](ViSession v) { return GetScopeMode(v, mode); }, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(mode, 2);

    // Self-test: the complement of the passed tests.
    struct {
        const char* answer;
        int mask;
    } tests[] = {{"3FFF\n\r", 0}, {"3FFE\n\r", 1}, {"2FFF\n\r", 0x1000}};
    // Within 14 bits, 3FFF has them all set and gives 0, 3FFE lacks the lowest and gives 1, and
    // 2FFF gives 0x3FFF less 0x2FFF, which is 0x1000.
    for (const auto& t : tests) {
        box.Script(":SYST:AUTOTEST?", t.answer);
        int m = -1;
        EXPECT_EQ(Run([&](ViSession v) { return ValeurAutotest(v, m); }),
                  (Events{"t:10000", "w:*WAI\r:SYST:AUTOTEST?\r", "r:50", "t:3000"}));
        EXPECT_EQ(m, t.mask) << t.answer;
    }

    // Clock: a date before 1970 is refused.
    int y, mo, d, h, mi, se;
    EXPECT_EQ(Run([&](ViSession v) { return LectureDateHeureScope(v, y, mo, d, h, mi, se); }, &r),
              (Events{"w:SYST:DATE?\r", "r:50", "w:SYST:TIME?\r", "r:50"}));
    EXPECT_EQ(r, VI_SUCCESS);
    EXPECT_EQ(y * 10000 + mo * 100 + d, 20140227);
    EXPECT_EQ(h * 10000 + mi * 100 + se, 102030);
    box.Script("SYST:DATE?", "1969,12,31\n\r");
    Run([&](ViSession v) { return LectureDateHeureScope(v, y, mo, d, h, mi, se); }, &r);
    EXPECT_EQ(r, -1);

    // Calibration date: from the block, or "xx/xx/xxxx" after draining an answer without "#".
    char date[16] = "";
    // The block is read in steps: the # with the number of length digits, the four digits, the
    // 1278 bytes they announce, and the two ending bytes.
    EXPECT_EQ(Run([&](ViSession v) { return LectureDateCalibration(v, date, sizeof date); }, &r),
              (Events{"w::ZC:CAL:LIST?\r", "r:2", "r:4", "r:1278", "r:2"}));
    EXPECT_STREQ(date, "1/1/2014");
    EXPECT_EQ(r, VI_SUCCESS_MAX_CNT) << "the status of the block's last read";
    // The first read takes two of the 1280 bytes and finds no #; the drain asks for the other 1278
    // under a short time-out, so a shorter answer would not hold the program up for the normal 3
    // seconds.
    box.Script(":ZC:CAL:LIST?", std::string(1280, 'z'));
    EXPECT_EQ(Run([&](ViSession v) { return LectureDateCalibration(v, date, sizeof date); }, &r),
              (Events{"w::ZC:CAL:LIST?\r", "r:2", "t:100", "r:1278", "t:3000"}));
    EXPECT_STREQ(date, "xx/xx/xxxx");
    EXPECT_EQ(r, 1);
    int options = 0;
    // A size of 2 is one write and one read. Left-over z characters would be read as the answer to
    // this query.
    EXPECT_EQ(Run([&](ViSession v) { return GetConfigHard(v, options); }, &r).size(), 2u);
    EXPECT_EQ(options, 0x22) << "nothing of the drained answer was left on the link";
}

TEST_F(CommandTest, WifiRecordsTravelAsBlocksAndStayTerminated)
{
    Box([](SimulatedSetup& b) { return b.wifi.present = false; });  // the box's plain record store
    char buffer[400];
    std::memset(buffer, 'k', 300);
    int r = 0;
    Run([&](ViSession v) { return WifiSetConf(v, "S0", buffer, 300); }, &r);
    EXPECT_EQ(r, VI_SUCCESS);
    ASSERT_EQ(events.size(), 3u);
    // The block's length counts the name line as well: S0 and its line feed are 3 bytes, plus 300
    // makes 303, written with 3 digits. *CLS comes first so that the error asked for afterwards
    // belongs to this command.
    EXPECT_EQ(events[0], "w:*CLS\r:SYST:COMM:WIFI:SET #3303S0\n" + std::string(300, 'k') + "\r");
    EXPECT_EQ(events[1], "w:SYST:ERR?\r");
    EXPECT_EQ(events[2], "r:50");
    EXPECT_EQ(clock.DelaysOf(kWaitWifiError), 1u);
    // The name line ends up at the front of the caller's own buffer, so the text passed in is not
    // there unchanged afterwards.
    EXPECT_EQ(std::string(buffer, 3), "S0\n");

    sim.Instrument().Script("SYST:ERR?", "-100,\"Command error\"\n\r");
    std::strcpy(buffer, "abc");
    Run([&](ViSession v) { return WifiSetConf(v, "S3", buffer, 3); }, &r);
    EXPECT_EQ(r, -1);

    // The array goes in as the network name and comes out as the list. One byte less than its size
    // is asked for, 31 of 32, which leaves room for the terminator.
    char scan[32] = "Lab";
    EXPECT_EQ(Run([&](ViSession v) { return WifiScan(v, scan, sizeof scan); }, &r),
              (Events{"w::SYST:COMM:WIFI:GET? \"SA Lab\"\r", "s:1", "r:31", "s:0"}));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(std::string(scan), std::string("3;Bench;-40;\n2;Lab;-70;\n\r").substr(0, 31));
    EXPECT_EQ(clock.DelaysOf(kWaitWifiScan), 1u);

    // A record longer than the caller's buffer leaves it terminated.
    char small[10];
    // Reads back the record that the first part of this test stored, so the steps depend on each
    // other: 9 of its 300 letters fit in the 10 bytes with the terminator.
    EXPECT_EQ(Run([&](ViSession v) { return WifiGetConf(v, "S0", small, sizeof small); }),
              (Events{"w:\r*CLS\rSYST:COMM:WIFI:GET? \"S0\"\r", "s:1", "r:9", "s:0"}));
    EXPECT_EQ(std::string(small), std::string(9, 'k'));

}

// BindCommandState replaces what SetUp put in the state. The fixture has twoChannels at 0 and no
// model name, so EXT and the 10-second time-out must come from link.
TEST_F(CommandTest, ReadsTheLinkItIsBoundTo)
{
    InstrumentLink link;
    std::strcpy(link.records.identity->Modele, "OX7104");
    link.Appareil2Voies = 1;
    std::vector<int> linkCleared;
    link.records.RazTableauPtRef = [&](int n) { linkCleared.push_back(n); };
    BindCommandState(link);
    EXPECT_EQ(Run([](ViSession v) { return TrigSource(v, 3); }), Events{"w::TRIG:SOUR EXT\r"});
    EXPECT_EQ(Run([](ViSession v) { return WifiMonitor(v, 1); })[1], "t:10000");
    EnvoyerConfig(s);
    EXPECT_EQ(linkCleared, std::vector<int>{55});
    // The link is local and ends with this block, so the state has to let go of it first.
    ResetCommandState();
}

// Hostile answers (long, binary, unterminated, without the ending bytes) to every query:
// outputs stay within their fields and terminated, and the time-out goes back every time.
TEST_F(CommandTest, HostileAnswersStayInTheirFields)
{
    const char* queries[] = {"DEV:MOD?", ":SYST:AUTOTEST?", "ZC:CAL:INFOS?", "SYST:DATE?", "SYST:TIME?",
                             ":ZC:CAL:LIST?", ":ZC:CAL:HARD?", ":SYST:COMM:SOCK:ADDR?", ":SYST:COMM:SOCK:MASK?",
                             ":SYST:COMM:SOCK:GATE?", ":ZC:CAL:MAC?", ":SYST:COMM:SOCK:ADDR:DHCP?",
                             ":VOLT1:RANG:PTP?", ":DISP:TRAC:Y:LAB1?", "SYST:ERR?", "*opc?", ":SYST:SET?"};
    std::string binary;
    // 37 is odd, so every 256 successive bytes run through all 256 values, including 0, #,
    // carriage return and line feed.
    for (int i = 0; i < 700; ++i)
        binary += char((i * 37) & 0xFF);
    // Two headers announce more than they bring: #9 followed by nine digits promises 999999999
    // bytes, and #41278 promises 1278 with none behind it. The others bring too many dots, binary
    // bytes or no ending bytes.
    const std::string answers[] = {std::string(600, '.') + "\n\r", binary, "#9999999999", "#41278", "#",
                                   "1.2.3.4.5.6.7.8.9.0.1.2.3.4.5.6.7.8", std::string(40, 'A')};
    for (const std::string& answer : answers) {
        for (const char* q : queries)
            sim.Instrument().Script(q, answer);
        int mode = 0, mask = 0, n = 0, y, mo, d, h, mi, se, options = 0, on = 0;
        double hours = 0, vdiv = 0;
        char date[12], address[16], mac[18], unit[6];
        Run([&](ViSession v) { return GetScopeMode(v, mode); });
        Run([&](ViSession v) { return ValeurAutotest(v, mask); });
        EXPECT_EQ(mask & ~0x3FFF, 0);
        Run([&](ViSession v) { return LectureInfoSysteme(v, hours, n); });
        Run([&](ViSession v) { return LectureDateHeureScope(v, y, mo, d, h, mi, se); });
        Run([&](ViSession v) { return LectureDateCalibration(v, date, sizeof date); });
        EXPECT_LT(std::strlen(date), sizeof date);
        // The calibration query may leave part of a long answer unread; without this the next
        // query could read it as its own.
        plat::visa::Flush(s, VI_READ_BUF_DISCARD);
        Run([&](ViSession v) { return GetConfigHard(v, options); });
        Run([&](ViSession v) { return GetAdresseIP(v, address); });
        EXPECT_LT(std::strlen(address), sizeof address);
        Run([&](ViSession v) { return GetMasqueReseau(v, address); });
        Run([&](ViSession v) { return GetPasserelleReseau(v, address); });
        EXPECT_LT(std::strlen(address), sizeof address);
        Run([&](ViSession v) { return GetMacAdresse(v, mac); });
        // strnlen stops at the end of the array, so a missing terminator shows as a failure and
        // not as a read beyond it.
        EXPECT_LT(strnlen(mac, sizeof mac), sizeof mac);
        Run([&](ViSession v) { return GetProtocoleDHCP(v, on); });
        Run([&](ViSession v) { return GetSensibVoie(v, 0, unit, sizeof unit, vdiv); });
        EXPECT_LE(std::strlen(unit), 4u);
        // Each round starts from the defaults, and none of the answers is a set-up that LireConfig
        // may take, so data has to come out unchanged.
        InitDatabase();
        const ConfigScope before = data;
        Run([](ViSession v) {
            LireConfig(v);
            return 0;
        });
        EXPECT_EQ(data, before);
        plat::visa::Flush(s, VI_READ_BUF_DISCARD);
    }
}

// Index_bdt gives 1 for 1e-9 as well as for 2e-9, and 35 for 1000, one past the last index that
// TimeBase accepts. The FFT table is not in rising order: 11 gives 16 and 12 gives 15.
TEST_F(CommandTest, TablesAndTimeBaseIndex)
{
    EXPECT_EQ(Index_bdt(1e-3), 18);
    EXPECT_EQ(Index_bdt(1e-9), 1);
    EXPECT_EQ(Index_bdt(2e-9), 1);
    EXPECT_EQ(Index_bdt(1000), 35);
    EXPECT_EQ(Index_bdt(0.5), 26);
    EXPECT_EQ(TableBaseDeTempsFFT[11], 16);
    EXPECT_EQ(TableBaseDeTempsFFT[12], 15);
    EXPECT_EQ(TableDecadrageFFT[15], -110);
}

// Every time base the program sends is one the box takes: its set-up then holds that index,
// and the time base it reports back (what the horizontal autoset reads) is that index's again.
TEST_F(CommandTest, EveryTimeBaseSentIsTakenAndReportedByTheBox)
{
    for (int i = 0; i < 35; ++i) {
        ASSERT_EQ(TimeBase(s, i), VI_SUCCESS) << i;
        const char ask[] = "DISP:TRAC:X:PDIV?\r";
        ViUInt32 n = 0;
        ASSERT_EQ(plat::visa::Write(s, reinterpret_cast<const ViByte*>(ask), sizeof ask - 1, &n), VI_SUCCESS);
        std::string reply;
        // The answer may come in pieces, so reading goes on until both ending bytes are there,
        // with 20 reads as the limit and a failed read as the other way out.
        for (int k = 0; k < 20 && reply.find("\n\r") == std::string::npos; ++k) {
            ViByte b[20];
            if (plat::visa::Read(s, b, sizeof b, &n) < VI_SUCCESS)
                break;
            reply.append(reinterpret_cast<const char*>(b), n);
        }
        ASSERT_NE(reply.find("\n\r"), std::string::npos) << i << ": " << reply;
        // Index 0 sends 1E-9, for which Index_bdt gives 1, hence the max: index 0 is expected as
        // 1, index 15 as 15.
        EXPECT_EQ(Index_bdt(plat::AtofC(reply.c_str())), std::max(i, 1)) << i << ": the box reports " << reply;
        ConfigScope r;
        // The record is looked at only now that the reply is in, as the box has then dealt with
        // the time base sent before the question. It is in the byte order of the link, hence the
        // conversion before a field is read.
        r.bytes = Box([](SimulatedSetup& b) { return b.record; });
        ConversionEndianDatabase(r);
        EXPECT_EQ(int(r[BaseDeTemps]), i) << "the box's set-up after time base " << i;
    }
}

// --- the set-up database on the link -----------------------------------------------------

// A record in memory order that differs from the defaults nearly everywhere, with probe
// factors that a file load accepts and the fields a read sets as a read leaves them.
ConfigScope Patterned()
{
    ConfigScope r;
    // The first four bytes keep their defaults. The rest follow i * 13 + 5 cut to a byte, so
    // neighbours differ and swapped or shifted bytes show: byte 4 is 57 and byte 20 is 265 - 256 =
    // 9.
    for (std::size_t i = 4; i < kConfigScopeSize; ++i)
        r.bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
    for (int ch = 0; ch < 4; ++ch)
        r[Sonde[ch]] = float(ch + 1);
    r[ModeAppareil] = 0;
    r[ModeTrigger] = 1;
    r[TypeTrigger] = 2;
    r[EtatZoom] = 0;
    r[ConfigChargee] = 1;
    // Computed last so that it covers the fields set above.
    r[SommeControle] = RecordChecksum(r);
    return r;
}

// Takes its argument by value, so the caller's record stays in memory order while the copy is
// turned into the order of the link. The same conversion works both ways; the time base test uses
// it to read a record of the box.
std::array<std::uint8_t, 1640> Wire(ConfigScope r)
{
    ConversionEndianDatabase(r);
    return r.bytes;
}

// Copies the fields that a read from the box leaves as the PC had them. The list must match what
// LireConfig keeps, or the comparisons built on it fail.
void KeepViewOf(const ConfigScope& from, ConfigScope& to)
{
    to[FacteurZoomFFT] = from[FacteurZoomFFT];
    to[PositionZoomFFT] = from[PositionZoomFFT];
    to[FenetresTrace] = from[FenetresTrace];
    to[VoiePhase] = from[VoiePhase];
    to[ModeCurseurs] = from[ModeCurseurs];
    for (int ch = 0; ch < 4; ++ch)
        to[DecadrageFFT[ch]] = from[DecadrageFFT[ch]];
}

TEST_F(CommandTest, LireConfigTakesTheBlockAndKeepsThePcView)
{
    ConfigScope box = Patterned();
    // Two fields get values that a read replaces, and the sum is computed again after that,
    // because a record with a wrong sum would be refused.
    box[EtatZoom] = 2;
    box[ConfigChargee] = 0;
    box[SommeControle] = RecordChecksum(box);
    Box([&](SimulatedSetup& b) { b.record = Wire(box); });
    data[FacteurZoomFFT] = 42.0f;
    data[VoiePhase] = 3;
    data[DecadrageFFT[2]] = -66;
    const ConfigScope before = data;

    // 2 bytes bring #4, 4 bring the length 1640, and the last read takes the 1640 bytes with the
    // two ending bytes, 1642 in all. End suppression is on for just these reads.
    EXPECT_EQ(Run([](ViSession v) {
                  LireConfig(v);
                  return 0;
              }),
              (Events{"w:\r:SYST:SET?\r", "s:1", "r:2", "r:4", "r:1642", "s:0"}));
    ConfigScope expected = box;
    KeepViewOf(before, expected);
    // After a read these two fields are 0 and 1, whatever the box sent. The sum is not computed
    // again in expected: data keeps the sum it received, though fields have changed.
    expected[EtatZoom] = 0;
    expected[ConfigChargee] = 1;
    EXPECT_EQ(data, expected);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CommandTest, LireConfigRefusesBrokenBlocksAndKeepsTheSetup)
{
    Box([&](SimulatedSetup& b) { b.record = Wire(Patterned()); });
    const auto good = Box([](SimulatedSetup& b) { return std::string(b.record.begin(), b.record.end()); });
    std::string badSum = good;
    // One flipped bit leaves the length right, so the sum alone can give it away.
    badSum[700] ^= 0x10;
    struct Case {
        const char* name;
        std::string answer;
        const char* message;
    } cases[] = {
        {"short", "#41640" + good.substr(0, 1000), "ERROR ! / Read configuration is wrong."},
        {"longer length", "#41641" + good + "x\n\r", "ERROR ! / Read configuration is wrong."},
        {"no hash", "41640" + good + "\n\r", "ERROR ! / Read configuration is wrong."},
        {"silent", "", "ERROR ! / Read configuration is wrong."},
        {"checksum", "#41640" + badSum + "\n\r", "CHECKSUM ERROR / Checksum error in read configuration."},
    };
    // Four answers fail on the shape of the block and one on its sum, which has a message of its
    // own. The longer one does bring its announced 1641 bytes, so it is refused for the length and
    // not for missing data.
    for (const Case& c : cases) {
        sim.Instrument().Script(":SYST:SET?", c.answer);
        InitDatabase();
        data[BaseDeTemps] = 7;
        const ConfigScope before = data;
        messages.clear();
        Run([](ViSession v) {
            LireConfig(v);
            return 0;
        });
        EXPECT_EQ(data, before) << c.name;
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0], c.message) << c.name;
        // End suppression goes off again on the failing paths too.
        EXPECT_EQ(events.back(), "s:0") << c.name;
        // The link is clean for the next exchange (the silent and short cases time out).
        plat::visa::Flush(s, VI_READ_BUF_DISCARD);
        int options = 0;
        Run([&](ViSession v) { return GetConfigHard(v, options); });
        EXPECT_EQ(options, 0x22) << c.name;
    }
}

TEST_F(CommandTest, EnvoyerConfigSendsTheRecordThenModeAndTrigger)
{
    data = Patterned();
    // Cleared so that EnvoyerConfig has to compute the sum itself; the bytes sent are compared
    // with a record that has the right one.
    data[SommeControle] = 0;
    const Events e = Run([](ViSession v) {
        EnvoyerConfig(v);
        return 0;
    });
    ASSERT_GE(e.size(), 5u);
    EXPECT_EQ(e[0], "t:6000");
    // 2 for the trace's own w: and 1656 for the write: 15 of header, 1640 of record and 1 carriage
    // return. The record therefore starts at 2 + 15 = 17 in the lines below.
    ASSERT_EQ(e[1].size(), 2u + 1656u) << "header, 1640 bytes and the carriage return";
    EXPECT_EQ(e[1].substr(0, 17), "w:SYST:SET #41640");
    EXPECT_EQ(e[1].back(), '\r');
    const auto wire = Wire(Patterned());
    EXPECT_EQ(e[1].substr(17, 1640), std::string(wire.begin(), wire.end()));
    // data is read here in memory order, so the conversion for the link must not be left behind in
    // it after the send.
    EXPECT_EQ(data[SommeControle], RecordChecksum(data));
    // The commands after the record come from its fields: ModeAppareil 0 gives SCOP and PERS 0,
    // and ModeTrigger 1 with TypeTrigger 2 gives DEL,ON with ATRIG OFF.
    const Events rest(e.begin() + 2, e.end());
    EXPECT_EQ(rest, (Events{"w:*OPC?\r", "r:100", "t:3000", "w::DEV:MODE SCOP\r", "w::DISP:PERS 0\r", "w:*OPC?\r",
                            "r:512", "w::INIT:CONT:NAME DEL,ON\r:TRIG:ATRIG OFF\r"}));
    EXPECT_EQ(clock.DelaysOf(kWaitSetupSent), 1u);
    EXPECT_EQ(cleared, std::vector<int>{55});
    EXPECT_EQ(Box([](SimulatedSetup& b) { return b.setupsTaken; }), 1);
    EXPECT_EQ(Box([](SimulatedSetup& b) { return b.record; }), wire);

    data[ModeAppareil] = 2;
    Run([](ViSession v) {
        EnvoyerConfig(v);
        return 0;
    });
    EXPECT_EQ(events.back(), "r:512") << "the analyser mode sends no trigger mode";
    EXPECT_EQ(clock.DelaysOf(kWaitAnalyser), 1u);
}

// Instrument -> data -> ".CFG" -> data -> instrument, byte for byte.
TEST_F(CommandTest, SetupRoundTripsThroughAFile)
{
    const ConfigScope original = Patterned();
    Box([&](SimulatedSetup& b) { b.record = Wire(original); });
    // A read keeps the PC's view fields, so data gets those of the original first; otherwise the
    // full comparison below would fail.
    KeepViewOf(original, data);
    LireConfig(s);
    ASSERT_EQ(data, original);
    const std::string path = (fs::temp_directory_path() / ("ostrana_rt_" + std::to_string(getpid()) + ".CFG")).string();
    SauveConfigScope(path);
    InitDatabase();
    ASSERT_EQ(ChargeConfigScope(path, 1), 1);
    fs::remove(path);
    // Emptied so that the record found at the end must be the one EnvoyerConfig sent, just as
    // InitDatabase above makes the file the source of data.
    Box([](SimulatedSetup& b) { b.record.fill(0); });
    EnvoyerConfig(s);
    EXPECT_EQ(Box([](SimulatedSetup& b) { return b.record; }), Wire(original));
    EXPECT_TRUE(messages.empty());
}

std::size_t Count(const Events& e, const std::string& prefix)
{
    return std::size_t(std::count_if(e.begin(), e.end(), [&](const std::string& x) { return x.rfind(prefix, 0) == 0; }));
}

TEST_F(CommandTest, FullAutosetAcceptsOnlyAProbeReadBackOfOne)
{
    struct Case {
        double readBack;
        int result;
    } cases[] = {{1.0, 1}, {2.0, 0}, {0.5, 0}};
    for (const Case& c : cases) {
        Box([&](SimulatedSetup& b) {
            // The probe factor that the box will report after the autoset. The program sets 2
            // beforehand, so a 2 read back means that it has not changed; 0.5 is refused as well.
            b.autosetProbe = c.readBack;
            b.record = Wire(Patterned());
        });
        InitDatabase();
        int r = -1;
        const Events e = Run([](ViSession v) { return Autoset(v); }, &r);
        EXPECT_EQ(r, c.result) << c.readBack;
        const Events head(e.begin(), e.begin() + 7);
        EXPECT_EQ(head, (Events{"w::DISP:TRAC:Y:PDIV1 2.000000\r", "t:20000", "w::AUTOS:EXE\r*OPC?\r", "r:10", "t:6000",
                                "w::DISP:TRAC:Y:PDIV1?\r", "r:20"}))
            << c.readBack;
        // An accepted autoset reads the new set-up from the box once; a refused one sends the PC's
        // set-up back to it once.
        EXPECT_EQ(Count(e, "w:\r:SYST:SET?"), c.result == 1 ? 1u : 0u) << c.readBack;
        EXPECT_EQ(Count(e, "w:SYST:SET #41640"), c.result == 1 ? 0u : 1u) << c.readBack;
    }
}

TEST_F(CommandTest, FullAutosetSettlesReferencesMathAndTheFftView)
{
    ConfigScope box = Patterned();
    // Channels 1 and 2 are on, 3 and 4 off; maths is active on all four and no reference is shown.
    // The checks below rest on this split.
    for (int ch = 0; ch < 4; ++ch) {
        box[VoieActive[ch]] = ch < 2 ? 1 : 0;
        box[MathActive[ch]] = 1;
        box[ReferenceAffichee[ch]] = 0;
        box[Sensibilite[ch]] = std::uint16_t(ch + 6);
        box[DecadrageFFT[ch]] = 0;
    }
    box[BaseDeTempsAcquisition] = 11;
    box[SommeControle] = RecordChecksum(box);
    Box([&](SimulatedSetup& b) {
        b.record = Wire(box);
        b.autosetKeepsSetup = true;  // the program's handling of the set-up read back
    });
    ptRef[0][0] = 5;  // channel 1 has a reference, channel 2 none
    fftOpen = 1;
    int r = 0;
    const Events e = Run([](ViSession v) { return Autoset(v); }, &r);
    ASSERT_EQ(r, 1);
    EXPECT_EQ(data[ReferenceAffichee[0]], 1);
    EXPECT_EQ(data[ReferenceAffichee[1]], 0);
    EXPECT_EQ(cleared, (std::vector<int>{2, 3})) << "references of the channels that are off";
    // Maths goes off on a channel that is on and stays active on one that is off.
    EXPECT_EQ(data[MathActive[0]], 0);
    EXPECT_EQ(data[MathActive[3]], 1);
    // TableBaseDeTempsFFT turns 11 into 16. Both time base fields follow, and the box is told last
    // with the text of index 16.
    EXPECT_EQ(data[BaseDeTempsAcquisition], 16);
    EXPECT_EQ(data[BaseDeTemps], 16);
    EXPECT_EQ(e.back(), "w::DISP:TRAC:X:PDIV 0.2E-3\r");
    // Channels on take the FFT position of their sensitivity; the others keep theirs.
    EXPECT_EQ(data[DecadrageFFT[0]], 22);
    EXPECT_EQ(data[DecadrageFFT[1]], 0);
    EXPECT_EQ(data[DecadrageFFT[2]], 0);

    // A time base beyond the FFT table keeps its value. The box takes its set-up once it
    // has taken the time base sent last (it reads on a thread of its own).
    for (int i = 0; i < 500; ++i) {
        // The last command has no answer to wait for. Without this loop the box might take 0.2E-3
        // after the new record is planted below and so change it. It looks every 10 ms, up to 500
        // times, about 5 seconds.
        const std::vector<std::string> taken = sim.Instrument().Commands();
        if (std::find(taken.begin(), taken.end(), ":DISP:TRAC:X:PDIV 0.2E-3") != taken.end())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // 30 lies beyond the FFT table, so both fields stay and the box is sent the text of index 30,
    // which is 10.
    box[BaseDeTempsAcquisition] = 30;
    box[BaseDeTemps] = 30;
    box[SommeControle] = RecordChecksum(box);
    Box([&](SimulatedSetup& b) { b.record = Wire(box); });
    Run([](ViSession v) { return Autoset(v); }, &r);
    ASSERT_EQ(r, 1);
    EXPECT_EQ(data[BaseDeTempsAcquisition], 30);
    EXPECT_EQ(data[BaseDeTemps], 30);
    EXPECT_EQ(events.back(), "w::DISP:TRAC:X:PDIV 10\r");
}

TEST_F(CommandTest, VerticalAutosetIsRefusedOnlyWhileTheProbeStaysTwo)
{
    struct Case {
        double readBack;
        int result;
    } cases[] = {{2.0, 0}, {1.0, 1}, {0.5, 1}};
    for (const Case& c : cases) {
        Box([&](SimulatedSetup& b) {
            // Here a read-back other than the 2 sent beforehand counts as a sign that the box did
            // its work, so 0.5 passes although the full autoset refuses it.
            b.verticalProbe = c.readBack;
            b.record = Wire(Patterned());
        });
        InitDatabase();
        // A factor that is neither the 2 sent nor one of the read-backs, so the last write after a
        // refusal shows that the program's own value is put back.
        data[Sonde[2]] = 10.0f;
        int r = -1;
        const Events e = Run([](ViSession v) { return AutosetChx(v, 2); }, &r);
        EXPECT_EQ(r, c.result) << c.readBack;
        const Events head(e.begin(), e.begin() + 7);
        EXPECT_EQ(head, (Events{"w::DISP:TRAC:Y:PDIV3 2.000000\r", "t:6000", "w::AUTOS:VERT INT3\r*OPC?\r", "r:10",
                                "w::DISP:TRAC:Y:PDIV3?\r", "r:512", "t:3000"}))
            << c.readBack;
        if (c.result == 0)
            EXPECT_EQ(e.back(), "w::DISP:TRAC:Y:PDIV3 10.000000\r");
        else
            EXPECT_EQ(Count(e, "w:\r:SYST:SET?"), 1u);
    }
}

TEST_F(CommandTest, HorizontalAutosetAndAutomaticLevelReadBack)
{
    // 2E-3 comes one step after the 1E-3 of index 18, so 19 is expected in both fields. They are
    // set from this short answer, without reading the whole set-up.
    Box([](SimulatedSetup& b) { b.autosetTimeBase = "2E-3"; });
    int r = -1;
    EXPECT_EQ(Run([](ViSession v) { return AutosetHoriz(v); }, &r),
              (Events{"t:6000", "w::AUTOS:HORIZ\r*OPC?\r", "r:10", "t:3000", "w:DISP:TRAC:X:PDIV?\r", "r:20"}));
    EXPECT_EQ(r, VI_SUCCESS);
    EXPECT_EQ(data[BaseDeTemps], 19);
    EXPECT_EQ(data[BaseDeTempsAcquisition], 19);

    // The box gets a known record, because the automatic level ends in a full read of the set-up;
    // the TypeTrigger of 2 below comes from it.
    Box([](SimulatedSetup& b) { b.record = Wire(Patterned()); });
    const Events e = Run([](ViSession v) { return TrigLevelAuto(v); }, &r);
    const Events head(e.begin(), e.begin() + 3);
    EXPECT_EQ(head, (Events{"w::TRIG:LEVEL:AUTO\r*OPC?\r", "r:512", "w:\r:SYST:SET?\r"}));
    EXPECT_EQ(clock.DelaysOf(kWaitTrigLevelAuto), 1u);
    EXPECT_EQ(data[TypeTrigger], 2);
}

} // namespace
