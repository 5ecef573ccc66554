// OK and Apply against the simulated box: exactly the commands that differ from the set-up
// database, in the instrument's order, each stored as it is sent.
#include "param_trig_fixture.h"

#include <functional>

using namespace ostrana;
using ptest::Arm;
using ptest::Commands;
using ptest::Join;

namespace {

// One row of the table. stored, edit and after may be null and are then skipped, but expected is
// called unchecked, so each row needs it. It takes the fixture because some levels depend on
// Scale, which reads the database at the moment of the call.
struct ApplyCase {
    const char* name;
    std::function<void()> stored;                   // the set-up database before
    std::function<void(ParamTrigRecord&)> edit;     // the user's edits of the copy
    std::function<Commands(ptest::ParamTrigFixture&)> expected;
    std::function<void()> after;                    // what the database holds after
};

class ProgrammationTest : public ptest::ParamTrigFixture {
protected:
    // Runs one row and returns what the box received. expected is evaluated here only for its
    // size, which tells Received how many commands to wait for; surplus commands still show, as
    // Received listens a little longer before it reads the transcript.
    Commands Apply(const ApplyCase& c)
    {
        if (c.stored)
            c.stored();
        // The copy is taken after stored has run, so the edits that follow are the only
        // differences between the record and the database.
        ParamTrig = CopieParamTrig(data);
        if (c.edit)
            c.edit(ParamTrig);
        sim.Instrument().ClearTranscript();
        AppliquerParamTrig();
        return Received(c.expected(*this).size());
    }
};

TEST_F(ProgrammationTest, SendsWhatDiffersInTheInstrumentsOrder)
{
    // Times in the rows are counts of 10 ns. The hold-off of 3000000000 counts becomes -1294967296
    // in the signed field, yet has to go out as 30 s.
    const ApplyCase cases[] = {
        {"level only: the level, then the mode", [] { data[Sensibilite[0]] = 7; },
         [](ParamTrigRecord& p) { p.Voies[0].Niveau = 11; },
         [](auto&) { return Join({{":TRIG:LEV " + Volts(11, 0.5)}, Arm("EDGE")}); },
         [] { EXPECT_EQ(data[NiveauTrigger[0]], 11); }},
        {"another main source re-sends all four settings", nullptr,
         [](ParamTrigRecord& p) { p.SourcePrincipale = 1; },
         [](auto& f) {
             return Join({{":TRIG:SOUR INT2", ":TRIG:SLOP POS", ":TRIG:COUP DC", ":TRIG:LEV " + Volts(0, f.Scale(1)),
                           ":TRIG:HYST:STAT 0"},
                          Arm("EDGE")});
         },
         [] { EXPECT_EQ(data[SourceTrigger], 1); }},
        {"leaving line triggering: the new kind's mode first", [] { data[TypeTrigger] = kTrigLine; },
         [](ParamTrigRecord& p) { p.TypeTrig = kTrigEdge; },
         [](auto& f) {
             // The mode goes out twice: once before the edge settings because the kind leaves line
             // triggering, and once more as the usual end of an Apply.
             return Join({Arm("EDGE"),
                          {":TRIG:SOUR INT1", ":TRIG:SLOP POS", ":TRIG:COUP DC", ":TRIG:LEV " + Volts(0, f.Scale(0)),
                           ":TRIG:HYST:STAT 0"},
                          Arm("EDGE")});
         },
         [] { EXPECT_EQ(data[TypeTrigger], kTrigEdge); }},
        {"delay, auxiliary CH2 newly chosen: its four settings as arming commands", nullptr,
         [](ParamTrigRecord& p) {
             p.TypeTrig = kTrigDelay;
             p.SourceAuxiliaire = 1;
             // The values are slope, coupling, noise reject and level, in the order of the
             // record's fields. Level codes run at 22 per division, so -22 is one division below
             // zero.
             p.Voies[1] = {1, 0, 1, -22};
         },
         [](auto& f) {
             return Join({{":ARM:SOUR INT2", ":ARM:SLOP NEG", ":ARM:COUP AC", ":ARM:LEV " + Volts(-22, f.Scale(1)),
                           ":ARM:HYST:STAT 1"},
                          Arm("DEL")});
         },
         [] {
             EXPECT_EQ(data[SourceAuxiliaire], 1);
             EXPECT_EQ(data[PenteTrigger[1]], 1);
             EXPECT_EQ(data[CouplageTrigger[1]], 0);
             EXPECT_EQ(data[RejetBruit[1]], 1);
             EXPECT_EQ(data[NiveauTrigger[1]], -22);
         }},
        {"delay, both sources CH1: the change twice, stored by the main turn", nullptr,
         [](ParamTrigRecord& p) {
             p.TypeTrig = kTrigDelay;
             // The auxiliary source is still CH1, so one edit serves both turns. Storing it in the
             // auxiliary turn would make the main turn see no difference and drop ":TRIG:SLOP
             // NEG".
             p.Voies[0].Front = 1;
         },
         [](auto&) { return Join({{":ARM:SLOP NEG", ":TRIG:SLOP NEG"}, Arm("DEL")}); },
         [] { EXPECT_EQ(data[PenteTrigger[0]], 1); }},
        {"hold-off of 100 counts in seconds", nullptr, [](ParamTrigRecord& p) { p.Holdoff = 100; },
         [](auto&) { return Join({{":TRIG:HOLD 0.000001"}, Arm("EDGE")}); },
         [] { EXPECT_EQ(data[Holdoff], 100); }},
        {"delay of 1050000000 counts", nullptr,
         [](ParamTrigRecord& p) {
             p.TypeTrig = kTrigDelay;
             // 1050000000 counts of 10 ns are 10.5 s, still within a signed 32-bit value.
             p.Retard = 1050000000;
         },
         [](auto&) { return Join({{":TRIG:SEQ3:DEL 10.500000"}, Arm("DEL")}); },
         [] { EXPECT_EQ(data[Retard], 1050000000); }},
        {"hold-off above 2^31 counts stays unsigned", nullptr,
         [](ParamTrigRecord& p) { p.Holdoff = std::int32_t(3000000000u); },
         [](auto&) { return Join({{":TRIG:HOLD 30.000000"}, Arm("EDGE")}); }, nullptr},
        {"TV, back to the 525-line standard", [] { data[StandardTV] = 1; },
         [](ParamTrigRecord& p) {
             p.TypeTrig = kTrigTv;
             // The row stored 1 beforehand, so 0 counts as a change and the standard is sent ahead
             // of the line.
             p.StandardTV = 0;
             p.LigneTV = 300;
         },
         [](auto&) { return Join({{":TRIG:VID:FIEL:FORM:LPFR 525", ":TRIG:VID:LINE:SEL 300"}, Arm("TV")}); },
         [] {
             EXPECT_EQ(data[StandardTV], 0);
             EXPECT_EQ(data[LigneTV], 300);
         }},
        {"pulse comparison and width", nullptr,
         [](ParamTrigRecord& p) {
             p.TypeTrig = kTrigPulse;
             p.TypeImpulsion = 0;
             // 150 counts are 1.5 µs, which six decimals of a second round to 0.000002.
             p.LargeurImpulsion = 150;
         },
         [](auto&) { return Join({{":TRIG:SEQ2:TYP INF", ":TRIG:SEQ2:DEL 0.000002"}, Arm("PUL")}); }, nullptr},
        {"count of events", nullptr,
         [](ParamTrigRecord& p) {
             p.TypeTrig = kTrigCount;
             p.NbEvenements = 10;
         },
         [](auto&) { return Join({{":TRIG:SEQ4:ECO 10"}, Arm("EVEN")}); }, nullptr},
        {"line slope; the main source is not programmed", nullptr,
         [](ParamTrigRecord& p) {
             p.TypeTrig = kTrigLine;
             p.FrontSecteur = 1;
             // This edit must leave no trace: no source command goes out and the database keeps
             // source 0.
             p.SourcePrincipale = 2;
         },
         [](auto&) { return Join({{":TRIG:SEQ6:SLOP NEG"}, Arm("LINE")}); },
         [] {
             EXPECT_EQ(data[PenteSecteur], 1);
             EXPECT_EQ(data[SourceTrigger], 0);
         }},
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        InitDatabase();
        // Starts as stopped, so the check for 0 below proves that Apply itself cleared the flag.
        data[ArretAcquisition] = 1;
        const Commands got = Apply(c);
        EXPECT_EQ(got, c.expected(*this));
        if (c.after)
            c.after();
        EXPECT_EQ(data[ArretAcquisition], 0) << "running again";
        EXPECT_EQ(data[TypeTrigger], ParamTrig.TypeTrig);
        EXPECT_EQ(DialCom, 0) << "the link lock is free again";

        // The database now mirrors what was sent: a second Apply sends only the mode.
        sim.Instrument().ClearTranscript();
        AppliquerParamTrig();
        // Indexed by trigger kind, so the order must follow the kTrig values.
        static const char* const kNames[] = {"EDGE", "PUL", "DEL", "EVEN", "TV", "LINE"};
        EXPECT_EQ(Received(2), Arm(kNames[ParamTrig.TypeTrig])) << "second Apply";
    }
}

TEST_F(ProgrammationTest, AnApplyRefreshesTheScopePanelAndTheTriggerMarkers)
{
    ParamTrig = CopieParamTrig(data);
    AppliquerParamTrig();
    EXPECT_EQ(scopeRefreshes, 1);
    EXPECT_EQ(changeTrig, 1);
    EXPECT_EQ(cvi::GetWaitCursor(), 0);
}

TEST_F(ProgrammationTest, TheApplyWaitsForTheLinkLock)
{
    ParamTrig = CopieParamTrig(data);
    ParamTrig.Holdoff = 100;
    // The test plays the other holder of the lock by setting it by hand.
    DialCom = 1;  // the refresh task is in an exchange
    std::thread apply([] { AppliquerParamTrig(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // EXPECT and not ASSERT: an early return here would destroy a thread still joinable, which
    // ends the whole program.
    EXPECT_TRUE(sim.Instrument().Commands().empty()) << "nothing while the lock is held";
    DialCom = 0;
    apply.join();
    EXPECT_EQ(Received(3), Join({{":TRIG:HOLD 0.000001"}, Arm("EDGE")}));
}

// The level goes out at the scale the page showed it in, so the instrument gets the volts
// the user typed: a memory trace's own scale, the external input's 0.05 V/div.
TEST_F(ProgrammationTest, TheLevelIsSentAtTheScaleThePageShowed)
{
    struct LevelCase {
        const char* name;
        int channel;
        bool memory;
        bool twoChannel;
        double scale;  // the page's scale
    } cases[] = {
        {"CH2 showing MEM2 at 2 V/div, the set-up at 0.5 V/div", 1, true, false, 2.0},
        {"external input of a two-channel unit, CH4 set at 10 V/div", 3, false, true, 0.05},
        {"a live channel at its sensitivity and probe", 2, false, false, 0.5 * 10},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        InitDatabase();
        // Index 11 is 10 V/div and index 7 is 0.5 V/div.
        data[Sensibilite[c.channel]] = c.channel == 3 ? 11 : 7;
        data[Sonde[c.channel]] = c.channel == 2 ? 10.0f : 1.0f;
        data[MemoireAffichee[c.channel]] = c.memory ? 1 : 0;
        // Set in each row but used by Scale only when the channel shows a memory. For CH2, code 33
        // then means 33 * 2 / 22 = 3 V, where the set-up's 0.5 V/div would give 0.75 V.
        memoryScale[c.channel] = 2.0;
        twoChannels = c.twoChannel ? 1 : 0;
        // Stored before the copy is taken, so the source does not differ and the level is the
        // first command sent.
        data[SourceTrigger] = std::uint16_t(c.channel);
        ParamTrig = CopieParamTrig(data);
        ParamTrig.Voies[c.channel].Niveau = 33;
        sim.Instrument().ClearTranscript();
        AppliquerParamTrig();
        const Commands got = Received(3);
        // Stops the test on an empty answer, since front() needs at least one element.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), ":TRIG:LEV " + Volts(33, c.scale));
        EXPECT_FLOAT_EQ(NiveauEnVolts(33, c.channel), float(33 * c.scale / 22));
    }
}

} // namespace
