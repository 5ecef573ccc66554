// A driver that records the operations the dispatch calls and answers them
// from a script, put in place of a maker's own driver.
#pragma once
#include "dso_driver.h"
#include "dso_dispatch.h"
#include "dso_settings.h"

#include <map>
#include <string>
#include <vector>

namespace dsotest {

// Overrides log through Note, which also supplies the answer of those returning bool. Output
// arguments are written only while result is true, so a test can preset a variable and see that a
// failing call left it alone.
class MockDriver : public dso::CDsoDriver {
public:
    std::vector<std::string> calls;
    // One switch for every bool operation at once. Query and GetSampleInterval ignore it and
    // answer from replies and interval.
    bool result = true;
    int64_t timePerDiv = 5000;
    double interval = 0.0;
    // Keyed by the exact command text; a command without an entry is answered with an empty
    // string.
    std::map<std::string, std::string> replies;
    int lastPosition = -1;
    int64_t lastDuration = -1;

    bool Open() override { return Note("Open"); }
    bool Identify() override { return Note("Identify"); }
    void Close() override { Note("Close"); }
    bool GetTimePerDiv(int64_t* ns) override
    {
        if (result)
            *ns = timePerDiv;
        return Note("GetTimePerDiv");
    }
    bool GetTriggerLevel(int* mv, int position) override
    {
        lastPosition = position;
        if (result)
            *mv = 120;
        return Note("GetTriggerLevel");
    }
    bool GetChannelOffset(int channel, int* mv) override
    {
        // Scaled by the channel, so channel 2 gives 20 and a mixed-up channel number shows in the
        // value.
        if (result)
            *mv = channel * 10;
        return Note("GetChannelOffset(" + std::to_string(channel) + ")");
    }
    bool GetTriggerTime(double* ns, int64_t d, int flag) override
    {
        lastDuration = d;
        if (result)
            *ns = 777.0;
        return Note("GetTriggerTime(" + std::to_string(d) + "," + std::to_string(flag) + ")");
    }
    bool ReadWaveform(int channel, int32_t* samples) override
    {
        // Only the first element is written, so a buffer of one sample is enough.
        if (result)
            samples[0] = channel;
        return Note("ReadWaveform(" + std::to_string(channel) + ")");
    }
    bool SetRunState(int mode, int second) override
    {
        return Note("SetRunState(" + std::to_string(mode) + "," + std::to_string(second) + ")");
    }
    bool GetRecordRange(unsigned* first, unsigned* last) override
    {
        if (result) {
            *first = 0;
            *last = 2499;
        }
        return Note("GetRecordRange");
    }
    bool SetAcquireState(int state) override { return Note("SetAcquireState(" + std::to_string(state) + ")"); }
    std::string Query(const std::string& command) override
    {
        // The command text is not logged, only that a query took place.
        Note("Query");
        const auto it = replies.find(command);
        return it == replies.end() ? std::string() : it->second;
    }
    double GetSampleInterval() override
    {
        Note("GetSampleInterval");
        return interval;
    }
    std::string Calls() const
    {
        std::string all;
        // Joined by single blanks in call order, as in "Open Identify".
        for (const std::string& c : calls)
            all += (all.empty() ? "" : " ") + c;
        return all;
    }

private:
    bool Note(const std::string& c)
    {
        calls.push_back(c);
        return result;
    }
};

// The module's record at its defaults and one mock for every brand.
class MockedModule {
public:
    // The module receives the addresses of the elements of mocks, so this object has to stay where
    // it was built for as long as they are in use.
    MockedModule()
    {
        dso::ResetSettings();
        dso::OkCounter() = 0;
        for (int b = 0; b < dso::kBrandCount; ++b)
            dso::ReplaceDriver(b, &mocks[size_t(b)]);
    }
    // The body runs before mocks is destroyed, so the addresses are still valid while the drivers
    // are replaced.
    ~MockedModule()
    {
        for (int b = 0; b < dso::kBrandCount; ++b)
            dso::ReplaceDriver(b, nullptr);
        dso::ResetSettings();
    }
    const DsoFunctionTable& T() const { return *dso::DsoModule()->GetDsoFunctionTable(); }
    MockDriver& Mock(int brand) { return mocks[size_t(brand)]; }
    // Changes the record only; no driver is called and nothing is logged.
    void Use(int brand, const std::string& model = "None")
    {
        dso::Oscilloscopeparamdata().m_nBrand = brand;
        dso::Oscilloscopeparamdata().m_strModel = model;
    }

    MockDriver mocks[dso::kBrandCount];
};

} // namespace dsotest
