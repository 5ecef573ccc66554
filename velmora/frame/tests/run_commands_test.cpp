// The run guard: refusals, the order of the fourteen steps, and the rules
// that enable Single Run, Repetitive Run and Stop.
#include <gtest/gtest.h>

#include <string>

#include "frame_strings.h"
#include "run_commands.h"

using namespace velmora;

namespace {

// One object plays both interfaces the guard talks to, so document calls and frame calls land in a
// single log in the order they were made. The const queries answer from the fields or with fixed
// values and leave no trace, so the log holds actions only. The defaults describe an idle capture
// whose start succeeds.
class Recorder : public IRunDocument, public IRunFrame {
public:
    std::string log;
    bool running = false;
    // The start calls return nothing, so a failed start shows only as running still being false
    // afterwards.
    bool startSucceeds = true;
    bool settingsChanged = true;
    int rows = 3;
    bool unitsPresent = true;
    bool allHidden = false;
    bool dso = false;
    bool contrastIdle = true;
    int sycrun = 0;
    int modelId = 28944;
    // False makes the guard ask for the model id; with true no RAM step appears in the log at all.
    bool ramSelection = true;

    // IRunDocument
    bool IsRunning() const override { return running; }
    void ClearUnusedChannelStates() override { log += "clearChannels;"; }
    bool IsSettingsChanged() const override { return settingsChanged; }
    void SetSettingsChanged(bool on) override { log += on ? "changed;" : "unchanged;"; }
    void ApplySamplingSettings() override { log += "apply;"; }
    void ClearTopRamSizeAndCompression() override { log += "clearTopRam;"; }
    // Comes back as "selectRam 4;" when the guard restores the RAM size.
    int GetRamSizeIndex() const override { return 4; }
    void CopyStackedUnitsToIoControl() override { log += "stack;"; }
    void SetProcessingLoadedData(bool on) override { log += on ? "loaded;" : "notLoaded;"; }
    void StartSingleRun() override { log += "single;"; running = startSucceeds; }
    void StartRepetitiveRun() override { log += "repetitive;"; running = startSucceeds; }
    // Leaves running alone, so a test that needs an idle document after a stop must clear it
    // itself.
    void StopRun() override { log += "stop;"; }
    void SetSearchRestart() override { log += "restart;"; }
    // Page 2, count 7 and 100MHz return as "page 2;count 7;rate 100MHz;", which shows that the
    // guard copies the document's values to the boxes.
    int GetTriggerPage() const override { return 2; }
    int GetTriggerCount() const override { return 7; }
    std::string GetFrequencyText() const override { return "100MHz"; }
    int GetViewItemCount() const override { return rows; }
    bool AreUnitsPresent() const override { return unitsPresent; }
    bool AreAllViewItemsHidden() const override { return allHidden; }
    bool HasVisibleDsoChannel() const override { return dso; }

    // IRunFrame
    bool IsContrastIdle() const override { return contrastIdle; }
    void ShowMessage(unsigned id) override { log += "message " + std::to_string(id) + ";"; }
    int ReadSycrun() const override { return sycrun; }
    bool HasMainWindow() const override { return true; }
    int GetModelId() const override { return modelId; }
    bool RamSizeBoxHasSelection() const override { return ramSelection; }
    void SelectRamSize(int i) override { log += "selectRam " + std::to_string(i) + ";"; }
    void ClearContrastResults() override { log += "clearContrast;"; }
    void ShowTriggerSettings() override { log += "trigger;"; }
    void ShowItemHeight() override { log += "height;"; }
    void ShowFontSize() override { log += "font;"; }
    void SetTriggerPageText(const std::string& t) override { log += "page " + t + ";"; }
    void SetTriggerCountText(const std::string& t) override { log += "count " + t + ";"; }
    void SetRateText(const std::string& t) override { log += "rate " + t + ";"; }
};

} // namespace

TEST(RunGuard, SingleRunStepsInOrder)
{
    Recorder r;
    CRunCommands(r).OnSingleRun(&r);
    // The whole log is compared, so an extra, missing or swapped step fails. The pair
    // "apply;unchanged;" is there because settingsChanged starts as true.
    EXPECT_EQ(r.log,
              "clearChannels;apply;unchanged;clearContrast;stack;notLoaded;single;"
              "trigger;height;font;page 2;count 7;rate 100MHz;restart;");
}

TEST(RunGuard, FailedStartSkipsTheBoxesButSetsTheRestartMark)
{
    Recorder r;
    r.startSucceeds = false;
    r.settingsChanged = false;
    CRunCommands(r).OnRepetitiveRun(&r);
    // Two groups are absent for different reasons: "apply;unchanged;" because no setting changed,
    // and "trigger;" through "rate" because the start failed. The restart mark does not depend on
    // either.
    EXPECT_EQ(r.log, "clearChannels;clearContrast;stack;notLoaded;repetitive;restart;");
}

TEST(RunGuard, RamSizeIsAppliedAgainForTheTwoOlderModels)
{
    for (int model : {28681, 28686}) {
        Recorder r;
        r.ramSelection = false;
        r.modelId = model;
        r.settingsChanged = false;
        CRunCommands(r).OnSingleRun(&r);
        // rfind with position 0 can match only at the very start, so this is a prefix test; the
        // steps after "clearContrast;" are left to the other tests.
        EXPECT_EQ(r.log.rfind("clearChannels;clearTopRam;selectRam 4;clearContrast;", 0), 0u) << r.log;
    }
    // The default model 28944 has no RAM selection here either, yet nothing is applied again: the
    // model decides.
    Recorder r;
    r.ramSelection = false;
    CRunCommands(r).OnSingleRun(&r);
    EXPECT_EQ(r.log.find("clearTopRam"), std::string::npos);
}

TEST(RunGuard, Refusals)
{
    RegisterFrameStrings();
    {
        Recorder r;
        r.contrastIdle = false;
        CRunCommands(r).OnSingleRun(&r);
        // The message is the entire log, so the refusal comes before the first step,
        // "clearChannels;".
        EXPECT_EQ(r.log, "message 65096;");
    }
    {
        Recorder r;
        r.sycrun = 1;
        CRunCommands(r).OnSingleRun(&r);
        CRunCommands(r).OnRepetitiveRun(&r);
        EXPECT_EQ(r.log, "") << "the running mark refuses silently";
    }
    {
        Recorder r;
        r.running = true;
        CRunCommands(r).OnSingleRun(&r);
        EXPECT_EQ(r.log, "");
    }
    Recorder r;
    CRunCommands(r).OnSingleRun(nullptr);
    CRunCommands(r).OnStop(nullptr);
    EXPECT_EQ(r.log, "");
    // running is false here and the stop still goes through: OnStop checks only for a null
    // document, and the running rule belongs to CanStop.
    CRunCommands(r).OnStop(&r);
    EXPECT_EQ(r.log, "stop;");
}

TEST(RunGuard, UpdateRules)
{
    // The first five fields are what the document reports, the last two the expected answers of
    // CanRun and CanStop.
    struct Case {
        bool running;
        int rows;
        bool present;
        bool hidden;
        bool dso;
        bool run;
        bool stop;
    };
    // The first row is the base case; the next four each change one input: running, no rows, no
    // units, all rows hidden. The last two rows remove every ordinary reason to run and leave only
    // the scope channel.
    const Case cases[] = {
        {false, 3, true, false, false, true, false},
        {true, 3, true, false, false, false, true},
        {false, 0, true, false, false, false, false},
        {false, 3, false, false, false, false, false},
        {false, 3, true, true, false, false, false},
        {false, 0, false, true, true, true, false},  // a shown scope channel decides alone
        {true, 0, false, true, true, false, true},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.running = c.running;
        r.rows = c.rows;
        r.unitsPresent = c.present;
        r.allHidden = c.hidden;
        r.dso = c.dso;
        EXPECT_EQ(CRunCommands::CanRun(&r), c.run) << c.running << c.rows << c.present << c.hidden << c.dso;
        EXPECT_EQ(CRunCommands::CanStop(&r), c.stop);
    }
    EXPECT_FALSE(CRunCommands::CanRun(nullptr));
    EXPECT_FALSE(CRunCommands::CanStop(nullptr));
}
