// The slots of the DSO module. Every slot that talks to the instrument runs
// under one lock: the dialog's connect on the user-interface thread and the
// capture's arm and read-out on the host's capture thread never exchange with
// the scope at the same time.
#include "dso_dispatch.h"
#include "agilent_dso.h"
#include "dso_settings.h"
#include "picoscope_dso.h"
#include "rigol_dso.h"

#include <cstring>
#include <mutex>

namespace dso {

namespace {

// Recursive because slots call one another while holding it: GetScopeTriggerTime takes it and then
// calls GetScopeTimePerDiv, which takes it again. A plain mutex would deadlock there.
std::recursive_mutex g_scope;
using Lock = std::lock_guard<std::recursive_mutex>;

CAgilentDSO g_agilent;
COwonDSO g_owon;
// Replacements by brand index, null where the brand's own driver serves. The pointers are not
// owned: a replacement must stay alive until it is swapped out.
CDsoDriver* g_replaced[kBrandCount] = {};
SettingsDialogRunner g_dialog = nullptr;
int g_okCounter = 0;

CDsoSettings& S() { return Oscilloscopeparamdata(); }
// Falls back to Tektronix for a value outside 0..7, as DriverOf does, so the brand a slot branches
// on is the brand whose driver answers.
int BrandIndex()
{
    const int b = S().m_nBrand;
    return b >= 0 && b < kBrandCount ? b : kTektronix;
}
CDsoDriver& D() { return DriverOf(S().m_nBrand); }
bool IsWqx3() { return S().m_nBrand == kTessaro && S().m_strModel.find("WQX-3") != std::string::npos; }

int ShowDsoSettings(int, int language, char* caption)
{
    // The dialog and its pages talk to the scope: they hold the scope lock like every other slot
    // (the capture thread's boxes are queued, so it never waits on this thread with the lock held).
    Lock lock(g_scope);
    S().m_nLanguage = language;
    if (caption)
        S().m_strCaption.assign(caption, strnlen(caption, 255));
    if (g_dialog)
        g_dialog();
    return 1;
}

int ConnectScope(int connected)
{
    // Returns before the lock, so a host that already counts itself connected does not wait for a
    // running read-out.
    if (connected)
        return 1;
    Lock lock(g_scope);
    CDsoDriver& d = D();
    if (!d.Open())
        return 0;
    S().m_bConnected = true;
    return d.Identify();
}

int CloseScope()
{
    Lock lock(g_scope);
    D().Close();
    return 1;
}

int GetScopeTimePerDiv(int64_t* ns)
{
    Lock lock(g_scope);
    // Every brand gives its driver's answer: a failure reported as success would have the host
    // lay the trace out by a stale time base.
    return D().GetTimePerDiv(ns);
}

int GetScopeChannelCount(int* count)
{
    if (count)
        *count = S().GetPinCount();
    return 1;
}

int GetScopeTriggerLevel(int* mv)
{
    Lock lock(g_scope);
    switch (BrandIndex()) {
    case kOwon: return 1;
    case kBKPrecision: return D().GetTriggerLevel(mv, S().m_bkSettings.m_nTriggerChannel);
    default: return D().GetTriggerLevel(mv, 0);
    }
}

int GetScopeChannelOffset(int channel, int* mv)
{
    Lock lock(g_scope);
    if (BrandIndex() == kPicoScope) {
        if (mv)
            *mv = 0;
        return 1;
    }
    return D().GetChannelOffset(channel, mv);
}

int GetScopeTriggerTime(double* ns, int flag)
{
    Lock lock(g_scope);
    int64_t t = 0;
    if (!GetScopeTimePerDiv(&t))
        return 0;
    // Time per division becomes record duration: 20000 ns gives 200000 ns for ten divisions,
    // 400000 for BK Precision's twenty, and 250000 from the WQX-3 table.
    int64_t d = 10 * t;
    if (BrandIndex() == kBKPrecision)
        d = 20 * t;
    else if (IsWqx3())
        d = int64_t(D().GetRecordDurationWQX3(t));
    return D().GetTriggerTime(ns, d, flag);
}

int ReadScopeWaveform(int channel, int32_t* samples)
{
    Lock lock(g_scope);
    return D().ReadWaveform(channel, samples);
}

int SetScopeRunState(int mode, int second)
{
    Lock lock(g_scope);
    const int b = BrandIndex();
    if (b == kOwon)
        return 1;
    const bool ok = D().SetRunState(mode, second);
    // PicoScope and BK Precision are sent the command, but its outcome is not passed on; the host
    // gets 1 either way.
    return b == kPicoScope || b == kBKPrecision ? 1 : ok;
}

int SetScopeAcquireState(int state)
{
    Lock lock(g_scope);
    if (BrandIndex() != kTektronix)
        return 1;
    return D().SetAcquireState(state);
}

int GetScopeRecordRange(int* first, int* last)
{
    Lock lock(g_scope);
    const bool ok = D().GetRecordRange(reinterpret_cast<unsigned*>(first), reinterpret_cast<unsigned*>(last));
    return BrandIndex() == kTektronix ? ok : 1;
}

int GetScopeStackingDelay() { return S().StackingDelay(); }
int IsScopeConnected() { return S().m_bConnected ? 1 : 0; }
int GetScopeBrand() { return S().m_nBrand; }

char* GetScopeModel(char* model, int size)
{
    if (model && size > 0) {
        const std::string& m = S().m_strModel;
        // One byte is kept for the terminator: size 4 turns "None" into "Non", and size 1 gives an
        // empty text.
        const size_t n = std::min(m.size(), size_t(size - 1));
        std::memcpy(model, m.data(), n);
        model[n] = '\0';
    }
    return model;
}

double GetPicoSampleInterval()
{
    Lock lock(g_scope);
    const double x = DriverOf(kPicoScope).GetSampleInterval();
    const PicoScopeSettings& p = S().m_picoSettings;
    // An interval of 2 ns counts as 1 while a channel is off (range 0), unless the OK counter is
    // exactly 1. With the default ranges 7 and 0, 2.0 becomes 1.0 at counter 0 and stays 2.0 at
    // counter 1.
    if (x == 2.0 && g_okCounter != 1 && (p.m_nPicoRangeA == 0 || p.m_nPicoRangeB == 0))
        return 1.0;
    return x;
}

// The brand decides how v is formed from d and n, and each path then divides by a, which must not
// be zero. A zero n is caught and gives a ratio of 0.
double GetScopeSampleRatio(int64_t d, int64_t n, double a)
{
    Lock lock(g_scope);
    const double r = n ? double(d) / double(n) : 0.0;
    double v = r;
    switch (BrandIndex()) {
    case kPicoScope:
        v = int64_t(GetPicoSampleInterval()) == 2 && n ? 2.0 * double(d) / double(n) : r;
        break;
    case kOwon:
        v = double(d) * 0.0001;
        break;
    case kTessaro:
        if (!IsWqx3()) {
            // n plays no part here. Small values are lifted: d = 1000 gives 0.4, then 4; d = 10000
            // gives 4, then 10; d = 50000 gives 20 and stays.
            v = double(d) * 0.0004;
            if (v < 1)
                v *= 10;
            else if (v < 10)
                v = 10;
            return v / a;
        } else {
            // The scope's own time base replaces the host's d where it can be read; otherwise the
            // passed d stays in use.
            int64_t t = 0;
            if (GetScopeTimePerDiv(&t))
                d = 10 * t;
            int on = 0;
            for (const char* q : {":CHANnel1:DISPlay?\n", ":CHANnel2:DISPlay?\n"})
                if (D().Query(q).find("ON") != std::string::npos)
                    ++on;
            double rr = n ? double(d) / double(n) : 0.0;
            // With d = 10000, n = 25000 and both channels shown v is 1; the general rule below
            // would give 2 * 0.4 = 0.8.
            if (rr == 0.4 && d == 10000 && on == 2) {
                v = 0.5 * on;
            } else {
                // Lifts ratios below 0.4 to 0.4, and 0.8, 8, 80 and 800 to the next power of ten.
                // With both channels shown, d = 10000 and n = 12500 give 0.8, then 1, then v = 2.
                if (rr < 0.4)
                    rr = 0.4;
                else if (rr == 0.8)
                    rr = 1;
                else if (rr == 8)
                    rr = 10;
                else if (rr == 80)
                    rr = 100;
                else if (rr == 800)
                    rr = 1000;
                v = d <= 10000 ? on * rr : rr;
            }
            return v / a;
        }
    default:
        break;
    }
    const double result = v / a;
    // Tessaro has returned above, so this floor applies to the other brands; a zero n therefore
    // yields 0.01, not 0.
    return result < 0.001 ? 0.01 : result;
}

double GetScopePointInterval(int64_t d, int64_t n)
{
    switch (BrandIndex()) {
    case kTessaro:
    case kPicoScope:
    case kOwon:
        return n ? double(d) / double(n) : -1.0;
    default:
        return -1.0;
    }
}

double GetScopeRecordDuration(int64_t t)
{
    Lock lock(g_scope);
    const int b = BrandIndex();
    if (b == kOwon || b == kBKPrecision)
        return double(20 * t);
    if (IsWqx3())
        return D().GetRecordDurationWQX3(t);
    return double(10 * t);
}

int ReturnZero() { return 0; }
int ReturnFalse() { return 0; }
intptr_t ReturnArg(intptr_t word) { return word; }

DsoFunctionTable* GetDsoFunctionTable();

// The initialiser is positional: entries must keep the order of the table's members, and two
// swapped slots of the same signature would still compile.
DsoModuleTable g_module = {
    velmora::decoding::kDsoModuleVersion, kModuleDescription, kModuleName, GetDsoFunctionTable,
    {kModuleIdent, nullptr, nullptr, ShowDsoSettings, ConnectScope, CloseScope, GetScopeTimePerDiv,
     GetScopeChannelCount, GetScopeTriggerLevel, GetScopeChannelOffset, GetScopeTriggerTime, ReadScopeWaveform,
     SetScopeRunState, SetScopeAcquireState, GetScopeRecordRange, GetScopeStackingDelay, IsScopeConnected,
     GetScopeBrand, GetScopeModel, GetPicoSampleInterval, GetScopeSampleRatio, GetScopePointInterval,
     GetScopeRecordDuration, ReturnZero, ReturnZero, ReturnZero, ReturnZero, ReturnZero, ReturnZero, ReturnZero,
     ReturnArg, ReturnFalse, ReturnFalse, ReturnArg, ReturnArg, ReturnArg, ReturnArg, ReturnArg}};

DsoFunctionTable* GetDsoFunctionTable() { return &g_module.functions; }

} // namespace

DsoModuleTable* DsoModule() { return &g_module; }

int& OkCounter() { return g_okCounter; }

void SetSettingsDialogRunner(SettingsDialogRunner run) { g_dialog = run; }

// The range check comes before the replacement lookup, so an out-of-range brand also gets a
// replacement set for Tektronix. The Tektronix, Tessaro, LeCroy and BK Precision drivers live
// inside the settings record; ResetSettings destroys them, so keep no reference across it.
CDsoDriver& DriverOf(int brand)
{
    if (brand < 0 || brand >= kBrandCount)
        brand = kTektronix;
    if (g_replaced[brand])
        return *g_replaced[brand];
    CDsoSettings& s = S();
    switch (brand) {
    case kTessaro: return s.m_tessaro;
    case kPicoScope: return PicoScopeDriver();
    case kAgilent: return g_agilent;
    case kOwon: return g_owon;
    case kLeCroy: return s.m_lecroy;
    case kRigol: return RigolDriver();
    case kBKPrecision: return s.m_bkPrecision;
    default: return s.m_tektronix;
    }
}

CAgilentDSO& AgilentDSO() { return g_agilent; }

void ReplaceDriver(int brand, CDsoDriver* driver)
{
    if (brand >= 0 && brand < kBrandCount)
        g_replaced[brand] = driver;
}

} // namespace dso
