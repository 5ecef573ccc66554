// The short probe capture of the live Frequency and Logic modes and its two
// channel estimators over the first 2048 samples of the RAM image.
#include "io_control.h"

#include <chrono>
#include <thread>

namespace velmora {
namespace {

// One sample takes four bytes, one per lane, and channel c is bit c % 8 of byte c / 8. Channel 13,
// for example, is bit 5 of the sample's byte 1.
constexpr int kLanes = 4;
constexpr int kBytesPerSample = 4;

// Compares whole bytes, so one pass can settle eight channels at once; the callers scan single
// bits only in a lane that changes.
bool LaneChanges(const uint8_t* image, int lane)
{
    for (int i = 1; i < kProbeSamples; ++i)
        if (image[i * kBytesPerSample + lane] != image[(i - 1) * kBytesPerSample + lane])
            return true;
    return false;
}

int Level(const uint8_t* image, int sample, int channel)
{
    return (image[sample * kBytesPerSample + channel / 8] >> (channel % 8)) & 1;
}

// Shortest period between two rising edges after the channel was first seen low; 0 unless
// at least three transitions were counted.
int32_t ShortestPeriod(const uint8_t* image, int channel)
{
    // The first rising edge after a low only starts the measurement and is not counted. With low
    // at samples 0-1, high at 2-3, low at 4-5, high at 6-7 and low from 8, the rise at 2 restarts
    // run, the rise at 6 finds run = 4, and the edges at 4, 6 and 8 make three transitions, so the
    // result is 4.
    int previous = 1;
    int32_t run = 0;
    int32_t shortest = kProbeSamples;
    int transitions = 0;
    bool firstPeriod = true;
    bool waitForLow = true;
    for (int i = 0; i < kProbeSamples; ++i) {
        const int level = Level(image, i, channel);
        if (waitForLow && level == 1)
            continue;
        waitForLow = false;
        if (level != previous && !firstPeriod)
            ++transitions;
        if (level == 1 && previous == 0) {
            // A rising edge on the very last sample closes no period.
            if (!firstPeriod && run < shortest && i < kProbeSamples - 1)
                shortest = run;
            run = 0;
            firstPeriod = false;
        }
        ++run;
        previous = level;
    }
    return transitions >= 3 ? shortest : 0;
}

} // namespace

void CIoControl::EstimateActivityOf(const uint8_t* image, int32_t out[32])
{
    for (int c = 0; c < 32; ++c)
        out[c] = kProbeSamples;
    if (!image) {
        for (int c = 0; c < 32; ++c)
            out[c] = 0;
        return;
    }
    for (int lane = 0; lane < kLanes; ++lane) {
        const bool changes = LaneChanges(image, lane);
        for (int c = lane * 8; c < lane * 8 + 8; ++c)
            out[c] = changes ? ShortestPeriod(image, c) : 0;
    }
}

void CIoControl::EstimateLevelsOf(const uint8_t* image, int32_t out[32])
{
    for (int c = 0; c < 32; ++c)
        out[c] = 0;
    if (!image)
        return;
    for (int lane = 0; lane < kLanes; ++lane) {
        const bool changes = LaneChanges(image, lane);
        for (int c = lane * 8; c < lane * 8 + 8; ++c) {
            const int first = Level(image, 0, c);
            out[c] = first;
            // In a constant lane sample 0 already gives the level, so the scan is skipped.
            if (!changes)
                continue;
            for (int i = 1; i < kProbeSamples; ++i)
                if (Level(image, i, c) != first) {
                    out[c] = 2;
                    break;
                }
        }
    }
}

void CIoControl::EstimateChannelActivity()
{
    EstimateActivityOf(GetRamImage(), m_activity.data());
}

// Writes into the same array as EstimateChannelActivity, so what GetChannelActivity returns
// depends on which of the two ran last.
void CIoControl::EstimateChannelLevels()
{
    EstimateLevelsOf(GetRamImage(), m_activity.data());
}

int32_t CIoControl::GetChannelActivity(int channel) const
{
    return channel >= 0 && channel < 32 ? m_activity[static_cast<size_t>(channel)] : 0;
}

// Blocks the calling thread until the unit is ready, reports an error or exceeds the time limit.
// On success the samples stay in the RAM image, where the estimators read them.
void CIoControl::ProbeCapture()
{
    ResetAllUnits();
    StartAllUnits();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        // Readiness is tested before the elapsed time, so a unit that is ready at a late poll is
        // still read.
        const int busy = CheckUnitBusy();
        if (busy == 0)
            break;
        const auto waited = std::chrono::steady_clock::now() - start;
        if (busy == -1 || waited > std::chrono::milliseconds(m_timings.probeTimeoutMs)) {
            StopAllUnits();
            ResetAllUnits();
            return;
        }
        if (m_timings.probePollMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_timings.probePollMs));
    }
    if (ReadRam() != 0) {
        StopAllUnits();
        ResetAllUnits();
    }
}

} // namespace velmora
