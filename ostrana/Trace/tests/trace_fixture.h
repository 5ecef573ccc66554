// The display's environment for tests: a link whose kind the test sets, the recording
// windows, and the records of `Setup` the display reads; every shared state reset.
#pragma once
#include "ostrana/config_scope.h"
#include "ostrana/dialcom.h"
#include "ostrana/langue.h"
#include "ostrana/trace.h"
#include "ostrana/trace_windows_standin.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ostrana::testing {

class TraceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = DefaultConfigScope();
        std::strcpy(data[AdresseIPAppareil], "127.0.0.1");
        DataTrace = DataTraceRecord{};
        RazTableauPt();
        TacheTraceActivee = 0;
        StopRefresh = 0;
        poolHandle = 0;
        newPos = 0;
        ChangeTrig = 0;
        AutoRangeV = 0;
        ReleaseDialCom();
        saved = g_scopeTiming;
        g_scopeTiming.recoverCommand = 0.01;
        g_scopeTiming.recoverNetwork = 0.01;
        g_scopeTiming.autoRange = 0.01;
        g_scopeTiming.autoRangeMath = 0.02;
        g_scopeTiming.stopPoll = 0.002;
        g_scopeTiming.dialPoll = 0.002;
        SetFrozenPassCounter(0);
        TraceEnvironment env;
        env.link = &link;
        env.windows = &windows;
        env.VersionLogiciel = &version;
        env.FenetreFFTOuverte = &fftWasOpen;
        env.FenetreTrace = traceRect;
        env.LangueAppli = &language;
        SetTraceEnvironment(env);
        // The program's own language, which the dated texts of the recorder read, is the one
        // it starts in, whatever a case before chose.
        LangueAppli = 0;
    }
    void TearDown() override
    {
        if (poolHandle)
            FermerAffichageTrace(0);
        g_scopeTiming = saved;
        ReleaseDialCom();
        SetTraceEnvironment({});
    }

    InstrumentLink link;
    TraceWindowsStandIn windows;
    double version = 2.07;
    std::int32_t fftWasOpen = 0;
    std::int32_t traceRect[4] = {};
    int language = 0;
    ScopeTaskTiming saved;
};

} // namespace ostrana::testing
