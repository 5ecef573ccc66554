/*
 * Holds the points, references, image and task flags that the trace code shares, and hands out one
 * mutex for callers to lock around the model. The clearing functions take no lock themselves. A
 * reference counts as present while its entry 0 is non-zero.
 */
#include "ostrana/trace_state.h"

#include <cstring>

namespace ostrana {

DataTraceRecord DataTrace;
std::int32_t Pt[4][kPlotPoints] = {};
std::int32_t PtRef[4][kPlotPoints] = {};
std::int32_t PtRefFFT[4][kFftReference] = {};
char UnitRef[4][kUnitTextSize] = {};
char UnitRefFFT[4][kUnitTextSize] = {};
std::int32_t PtLectFFT[4][kFftSamples] = {};
std::uint8_t Ptz[kImageBytes] = {};

std::atomic<int> TacheTraceActivee{0};
std::atomic<int> StopRefresh{0};
std::atomic<int> poolHandle{0};
std::atomic<int> newPos{0};
std::atomic<int> ChangeTrig{0};

std::mutex& TraceModelMutex()
{
    static std::mutex mutex;
    return mutex;
}

void RazTableauPt() { std::memset(Pt, 0, sizeof Pt); }

namespace {

void ClearReference(int n)
{
    std::memset(PtRef[n], 0, sizeof PtRef[n]);
    // Entry 0 marks an FFT reference present; its later entries are overwritten by the
    // next capture.
    std::memset(PtRefFFT[n], 0, kPlotPoints * sizeof PtRefFFT[n][0]);
}

} // namespace

void RazTableauPtRef(int n)
{
    // 55 stands for all four channels, clearing points and unit texts alike; other numbers outside
    // 0 to 3 change nothing.
    if (n == 55) {
        for (int c = 0; c < 4; ++c) {
            ClearReference(c);
            UnitRef[c][0] = 0;
            UnitRefFFT[c][0] = 0;
        }
        return;
    }
    if (n < 0 || n > 3)
        return;
    if (PtRef[n][0] != 0)
        ClearReference(n);
    UnitRef[n][0] = 0;
    UnitRefFFT[n][0] = 0;
}

} // namespace ostrana
