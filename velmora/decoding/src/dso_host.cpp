#include "dso_host.h"

#include "platform/message_box.h"

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace velmora::decoding {

namespace {

constexpr int kCreationWord = 2;
constexpr int kCreationScale = 2000;
constexpr int kCreationVdivIndex = 1;
constexpr int kCreationHeight = 80;
constexpr int64_t kCreationDuration = 1000000000;
constexpr int64_t kCreationTriggerIndex = 50;
constexpr int kSingleAcquisition = 1;
constexpr int kAcquireState = 2;
constexpr const char* kConnectionProblem = "The connection of DSO appear problem!";
// RGB with red in the low byte.
constexpr std::array<uint32_t, CDsoHostState::kChannels> kCreationColors = {
    0x0000FFFF, 0x00FFFF00, 0x0000FF00, 0x00FF00FF};

// From the capture thread the box goes through the blocking UI call.
void ShowOnUiThread(const std::string& text)
{
    plat::MessageBox(text, plat::kMessageBoxCaption, plat::MB_OK);
}

} // namespace

// The load result is not kept: without a library the function table stays null, IsConnected gives
// false and ReadCapture returns at once.
CDsoModuleHost::CDsoModuleHost(CDsoHostState& state, const std::string& programDir, MessageSink message)
    : m_s(state), m_message(message ? std::move(message) : MessageSink(ShowOnUiThread))
{
    LoadDsoModule(programDir);
}

// The level count and record length are read from the state, not set here. No mutex is taken, so
// the caller must be the only user of the state.
void CDsoModuleHost::ApplyCreationValues(CDsoHostState& state)
{
    state.m_bStacking = 1;
    state.m_nDuration = kCreationDuration;
    state.m_nTriggerIndex = kCreationTriggerIndex;
    for (int i = 0; i < kChannels; ++i) {
        CDsoChannelState& c = state.m_channels[size_t(i)];
        c.m_nSettingA = kCreationWord;
        c.m_nMilliVoltsPerDiv = kCreationScale;
        c.m_bEnabled = 1;   // available
        c.m_bShown = 0;     // the user's choice
        c.m_strName = "DSO_CH" + std::to_string(i + 1);
        c.m_crColor = kCreationColors[size_t(i)];
        c.m_nSettingB = kCreationVdivIndex;
        c.m_nRowHeight = kCreationHeight;
        c.m_nWordC = 0;
        c.m_nWordD = 0;
        c.m_bExpanded = true;
        // Comes after the scale is set, because the labels depend on it; SetChannelScale rebuilds
        // them for the same reason.
        c.BuildGridLabels(state.m_nLevelCount);
        // Arrays that already have the right length keep their samples.
        if (c.m_samplesA.size() != state.m_nRecordLength)
            c.AllocSamples(state.m_nRecordLength);
    }
}

// The scope is closed while the library is still open, since CloseScope is code inside it.
CDsoModuleHost::~CDsoModuleHost()
{
    if (m_hLibrary) {
        if (m_pFunctions && m_pFunctions->CloseScope)
            m_pFunctions->CloseScope();
        dlclose(m_hLibrary);
    }
}

// The scope library is optional: an empty folder or a file that cannot be opened gives true. False
// means a library did open but lacks the export or the function table. The members are set after
// all checks, so a failed load leaves them untouched.
bool CDsoModuleHost::LoadDsoModule(const std::string& programDir)
{
    if (programDir.empty())
        return true;
    // By full path only: a library of that name elsewhere on the search path is never bound.
    const std::string path = programDir + (programDir.back() == '/' ? "" : "/") + kDsoLibraryName;
    // RTLD_NOW makes unresolved functions fail here instead of at a later call; RTLD_LOCAL keeps
    // the library's symbols from serving libraries loaded afterwards.
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return true;
    auto get = reinterpret_cast<QDLAGetDSOModuleFn>(dlsym(h, kDsoExportName));
    if (!get) {
        dlclose(h);
        return false;
    }
    DsoModuleTable* module = get();
    DsoFunctionTable* functions = module && module->GetDsoFunctionTable ? module->GetDsoFunctionTable() : nullptr;
    if (!functions) {
        dlclose(h);
        return false;
    }
    // The module stays mapped after its close: its dialogs hand texts of its own (font
    // families, say) to Qt's process-wide caches, which outlive it and read them later.
    dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD | RTLD_NODELETE);
    m_hLibrary = h;
    m_pModule = module;
    m_pFunctions = functions;
    return true;
}

void CDsoModuleHost::SetSampleRate(int hz)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_s.m_nAnalyzerFrequency = hz;
}

bool CDsoModuleHost::IsConnected()
{
    return m_pFunctions && m_pFunctions->IsScopeConnected && m_pFunctions->IsScopeConnected() != 0;
}

int CDsoModuleHost::GetBrand()
{
    return m_pFunctions && m_pFunctions->GetScopeBrand ? m_pFunctions->GetScopeBrand() : 0;
}

void CDsoModuleHost::HideOtherScopesRecord()
{
    const std::string scope = ScopeIdentity();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (scope != m_recordScope)
        for (CDsoChannelState& c : m_s.m_channels)
            c.m_nWordD = 0;
}

void CDsoModuleHost::BeginRun()
{
    // The run is this scope's from its start, whichever instrument is armed first.
    if (IsConnected())
        HideOtherScopesRecord();
}

bool CDsoModuleHost::ArmScope()
{
    if (!IsConnected())
        return false;
    HideOtherScopesRecord();
    m_pFunctions->SetScopeRunState(kSingleAcquisition, 1);
    m_pFunctions->SetScopeAcquireState(kAcquireState);
    return true;
}

// Brand 2 with model "ABC" gives "2:ABC", or just "2" when no model is reported. Two units of the
// same brand and model therefore count as the same scope. Needs a loaded function table.
std::string CDsoModuleHost::ScopeIdentity()
{
    std::string identity = std::to_string(GetBrand());
    if (m_pFunctions->GetScopeModel) {
        // The library is told 127 bytes, so the last byte stays 0 and the text remains terminated.
        char model[128] = {};
        if (m_pFunctions->GetScopeModel(model, int(sizeof model) - 1))
            identity += ":" + std::string(model, strnlen(model, sizeof model - 1));
    }
    return identity;
}

// Needs a function table, which ReadCapture checks first. The identity is only noted in
// m_readingScope here; it becomes the record's scope when the read succeeds.
bool CDsoModuleHost::CheckConnection()
{
    const bool connected = m_pFunctions->IsScopeConnected() != 0;
    const std::string scope = connected ? ScopeIdentity() : std::string();
    std::lock_guard<std::mutex> lock(m_mutex);
    // The previous read's record stays shown while the same scope is read again; another
    // scope's (another maker's, or the one a project brought) is not shown as this one's while
    // the read runs: its channels show nothing until the read brings this scope's record.
    const bool same = scope == m_recordScope;
    for (CDsoChannelState& c : m_s.m_channels)
        if (c.m_bShown != 0)
            c.m_nWordD = connected && same ? 1 : 0;
    m_readingScope = scope;
    return connected;
}

// Hides every channel's record, but leaves the sample arrays and the recorded scope as they are.
void CDsoModuleHost::FailRead()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (CDsoChannelState& c : m_s.m_channels)
        c.m_nWordD = 0;
}

// Here i counts from 0 and the library counts channels from 1. A channel beyond count gets the
// trigger level alone: with i = 2 and count = 2, channel 3 is not asked for its offset.
void CDsoModuleHost::ReadChannelLevel(int i, int count)
{
    int level = 0;
    m_pFunctions->GetScopeTriggerLevel(&level);
    int offset = 0;
    if (i + 1 <= count)
        m_pFunctions->GetScopeChannelOffset(i + 1, &offset);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_s.m_channels[size_t(i)].m_nWordC = level + offset;
}

// Everything that can fail comes before the final lock, so a failed read changes levels and
// validity flags but no samples or timing. A failed trigger time is the one failure here that
// raises a message.
bool CDsoModuleHost::ReadCapture()
{
    if (!m_pFunctions)
        return false;
    if (!CheckConnection())
        return false;
    double t = 0.0;
    if (!m_pFunctions->GetScopeTriggerTime(&t, 1)) {
        FailRead();
        m_message(kConnectionProblem);
        return false;
    }
    int first = -1, last = -1;
    m_pFunctions->GetScopeRecordRange(&first, &last);
    // Both ends belong to the record: 0 to 999 is 1000 samples. The sum is done in 64 bits because
    // the difference of two ints can overflow an int.
    const int64_t length = int64_t(last) - int64_t(first) + 1;
    if (last < first || length > std::numeric_limits<int32_t>::max()) {
        FailRead();
        return false;
    }
    int64_t tpd = 1;
    m_pFunctions->GetScopeTimePerDiv(&tpd);
    const double durationD = m_pFunctions->GetScopeRecordDuration(tpd);
    // Copied under the lock and used afterwards, so one read works with a single rate even if
    // SetSampleRate is called meanwhile.
    const int rate = [this] {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_s.m_nAnalyzerFrequency;
    }();
    if (rate <= 0 || !std::isfinite(durationD)) {
        FailRead();
        return false;
    }
    const int64_t duration = static_cast<int64_t>(durationD);
    // Nanoseconds per analyzer sample: 100000000 Hz gives 10. With a ratio of 0.5 the scope's
    // interval e becomes 5.
    const double n = 1e9 / rate;
    const double ratio = m_pFunctions->GetScopeSampleRatio(duration, length, n);
    double e = n * ratio;
    const double p = m_pFunctions->GetScopePointInterval(duration, length);
    // An answer of -1 or less keeps the computed interval; a larger one replaces it. With p = 4
    // and a trigger time t of 200, the trigger lands on sample 50.
    if (p > -1.0)
        e = p;
    const double triggerD = t / e;
    // An interval of 0 is caught here, after the division, as floating-point division by zero
    // gives infinity or NaN. The bound lies just under 2^63, so the later cast to int64_t fits.
    if (!(e > 0.0) || !std::isfinite(triggerD) || std::fabs(triggerD) > 9.2e18) {
        FailRead();
        return false;
    }
    // The new arrays first: a record that cannot be held leaves the old ones in place.
    std::array<std::vector<uint32_t>, kChannels> a, b;
    // Eight arrays of four-byte values are needed, 32000 bytes for 1000 samples but about 64 GiB
    // at the largest accepted length, so running out of memory is an ordinary failure here.
    try {
        for (int i = 0; i < kChannels; ++i) {
            a[size_t(i)].assign(size_t(length), 0);
            b[size_t(i)].assign(size_t(length), 0);
        }
    } catch (const std::bad_alloc&) {
        FailRead();
        return false;
    } catch (const std::length_error&) {
        FailRead();
        return false;
    }
    int count = 0;
    m_pFunctions->GetScopeChannelCount(&count);
    // The choice is taken once, so a channel switched on or off during the read is treated the
    // same when it is read and when it is stored.
    std::array<bool, kChannels> enabled{};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int i = 0; i < kChannels; ++i)
            enabled[size_t(i)] = m_s.m_channels[size_t(i)].m_bShown != 0;
    }
    std::array<bool, kChannels> lost{};
    for (int k = 0; k < kChannels; ++k) {
        if (!enabled[size_t(k)])
            continue;
        ReadChannelLevel(k, count);
        // The first channel is read whatever the count says. With count = 2, channels 1 and 2 are
        // read and a shown channel 3 or 4 is marked lost. The library writes signed values into
        // the unsigned array.
        if (k == 0 || count - 1 >= k)
            m_pFunctions->ReadScopeWaveform(k + 1, reinterpret_cast<int32_t*>(a[size_t(k)].data()));
        else
            lost[size_t(k)] = true;
    }
    // Length, timing and samples change under one lock, so a display call never meets a new length
    // with old samples. The lock is declared after a and b and is released before they free the
    // old arrays.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_s.m_nRecordLength = uint32_t(length);
    m_s.m_nDuration = duration;
    m_s.m_dSampleRatio = ratio;
    m_s.m_nTriggerIndex = static_cast<int64_t>(triggerD);
    for (int i = 0; i < kChannels; ++i) {
        CDsoChannelState& c = m_s.m_channels[size_t(i)];
        // Channels that were not read are swapped too and get zeros, which keeps all arrays at the
        // same length.
        c.m_samplesA.swap(a[size_t(i)]);
        c.m_samplesB.swap(b[size_t(i)]);
        if (enabled[size_t(i)])
            c.m_nWordD = lost[size_t(i)] ? 0 : 1;
    }
    // From now on CheckConnection and ArmScope compare against the scope that supplied this
    // record.
    m_recordScope = m_readingScope;
    return true;
}

// ---------------------------------------------------------------- displays

int CDsoModuleHost::GetRecordLength() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_s.m_nRecordLength);
}

int CDsoModuleHost::GetTriggerIndex() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the low 32 bits are returned: an index of 4294967301 comes back as 5.
    return static_cast<int>(static_cast<uint32_t>(m_s.m_nTriggerIndex));
}

double CDsoModuleHost::GetSampleRatio() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_s.m_dSampleRatio;
}

int CDsoModuleHost::GetLevelCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_s.m_nLevelCount);
}

// Samples are stored unsigned and read back as signed, so 0xFFFFFFFF returns -1. An unknown
// channel or an index outside the array gives 0, which looks the same as a real zero sample.
int CDsoModuleHost::GetSample(int c, int i) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const CDsoChannelState* ch = Ch(c);
    if (!ch || i < 0 || size_t(i) >= ch->m_samplesA.size())
        return 0;
    return static_cast<int32_t>(ch->m_samplesA[size_t(i)]);
}

int CDsoModuleHost::GetGridLabel(int c, int level) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const CDsoChannelState* ch = Ch(c);
    if (!ch || level < 0 || size_t(level) >= ch->m_gridLabels.size())
        return 0;
    return ch->m_gridLabels[size_t(level)];
}

// Makes a getter that returns a copy taken under the lock, so a name stays valid after the state
// changes. An index for which Ch finds no channel gives the value in none.
#define VELMORA_DSO_GET(name, type, expr, none)                  \
    type CDsoModuleHost::name(int i) const                       \
    {                                                            \
        std::lock_guard<std::mutex> lock(m_mutex);               \
        const CDsoChannelState* c = Ch(i);                       \
        return c ? (expr) : (none);                              \
    }
// Makes the matching setter; an index without a channel is ignored silently.
#define VELMORA_DSO_SET(name, type, stmt)                        \
    void CDsoModuleHost::name(int i, type v)                     \
    {                                                            \
        std::lock_guard<std::mutex> lock(m_mutex);               \
        if (CDsoChannelState* c = Ch(i))                         \
            stmt;                                                \
    }

// SetChannelEnabled stores just the user's choice, while IsChannelEnabled also needs the channel
// to be available, so it can still be false after enabling. SetChannelScale rebuilds the labels
// under the same lock, so scale and labels always match.
VELMORA_DSO_GET(GetChannelColor, uint32_t, c->m_crColor, 0u)
VELMORA_DSO_GET(GetChannelName, std::string, c->m_strName, std::string())
VELMORA_DSO_SET(SetChannelColor, uint32_t, c->m_crColor = v)
VELMORA_DSO_GET(GetChannelHeight, int, c->m_nRowHeight, 0)
VELMORA_DSO_SET(SetChannelHeight, int, c->m_nRowHeight = v)
VELMORA_DSO_GET(GetChannelVdivIndex, int, c->m_nSettingB, 0)
VELMORA_DSO_SET(SetChannelVdivIndex, int, c->m_nSettingB = v)
VELMORA_DSO_GET(GetChannelScale, int, c->m_nMilliVoltsPerDiv, 0)
VELMORA_DSO_SET(SetChannelScale, int, (c->m_nMilliVoltsPerDiv = v, c->BuildGridLabels(m_s.m_nLevelCount)))
VELMORA_DSO_GET(GetChannelLevel, int, c->m_nWordC, 0)
VELMORA_DSO_GET(IsChannelValid, bool, c->m_nWordD != 0, false)
VELMORA_DSO_GET(IsChannelEnabled, bool, c->m_bShown != 0 && c->m_bEnabled != 0, false)
VELMORA_DSO_SET(SetChannelEnabled, bool, c->m_bShown = v ? 1 : 0)
VELMORA_DSO_GET(IsChannelExpanded, bool, c->m_bExpanded, false)
VELMORA_DSO_SET(SetChannelExpanded, bool, c->m_bExpanded = v)

#undef VELMORA_DSO_GET
#undef VELMORA_DSO_SET

int CDsoModuleHost::GetVisibleChannelCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const CDsoChannelState& c : m_s.m_channels)
        n += c.m_bShown != 0 && c.m_bEnabled != 0;
    return n;
}

bool CDsoModuleHost::HasVisibleChannel() const
{
    {
        // The inner block releases the mutex before GetVisibleChannelCount locks it again;
        // std::mutex is not recursive, so holding it here would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_s.m_bStacking == 0)
            return false;
    }
    return GetVisibleChannelCount() > 0;
}

// Collapsed channels count in full here but not in GetExpandedHeight: two visible rows of 80 with
// one collapsed give 160 here and 80 there.
int CDsoModuleHost::GetShownHeight() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int h = 0;
    for (const CDsoChannelState& c : m_s.m_channels)
        if (c.m_bShown != 0 && c.m_bEnabled != 0)
            h += c.m_nRowHeight;
    return h;
}

int CDsoModuleHost::GetExpandedHeight() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int h = 0;
    for (const CDsoChannelState& c : m_s.m_channels)
        if (c.m_bShown != 0 && c.m_bEnabled != 0 && c.m_bExpanded)
            h += c.m_nRowHeight;
    return h;
}

// Channels that are not visible keep their own expanded state for when they are shown again.
void CDsoModuleHost::SetAllExpanded(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (CDsoChannelState& c : m_s.m_channels)
        if (c.m_bShown != 0 && c.m_bEnabled != 0)
            c.m_bExpanded = on;
}

// Uses the function table and none of the guarded state, so no lock is needed; 0 when the library
// offers no delay.
int CDsoModuleHost::GetStackingDelayPs() const
{
    return m_pFunctions && m_pFunctions->GetScopeStackingDelay ? m_pFunctions->GetScopeStackingDelay() : 0;
}

bool CDsoModuleHost::IsOnlyDso() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_s.m_bOnlyDso != 0;
}

void CDsoModuleHost::SetOnlyDso(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_s.m_bOnlyDso = on ? 1 : 0;
}

// Asking does not clear the flag; it stays set until ClearFirstUse is called.
bool CDsoModuleHost::IsFirstUse() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_s.m_bFirstOpen;
}

void CDsoModuleHost::ClearFirstUse()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_s.m_bFirstOpen = false;
}

} // namespace velmora::decoding
