/*
 * Captures a block of samples from the unit and hands it over in millivolts. The page's settings
 * pass through SetTriggerChannel, LoadCaptureSettings, SetupCapture and ConfigureTrigger;
 * SetupCapture needs the loaded sample time and number, and ConfigureTrigger needs the channel
 * records and the count maximum. SetRunState then arms the unit, waits for two flags raised from
 * the library's thread and leaves raw counts in m_buffers, from which ReadWaveform converts and
 * frees one channel per call. The sample interval and count are computed from the settings, not
 * asked of the unit.
 */
#include "picoscope_dso.h"

#include "dso_settings.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>
#include "platform/c_number.h"

namespace dso {

namespace {

// The library's notifications land here, from its own thread.
std::atomic<int> g_blockReady{0};
// The flags are file-wide because the callbacks are registered with a null parameter and so have
// no driver object to write to.
std::atomic<int> g_dataReady{0};

CDsoSettings& S() { return Oscilloscopeparamdata(); }

// The channel codes of A, B and External.
constexpr int32_t kChannelCode[3] = {0, 1, 4};
constexpr int kAutoTriggerEdgeMs = 10000;
constexpr int kAutoTriggerPulseMs = 20000;
constexpr uint16_t kTriggerHysteresis = 2560;
constexpr int kUnitInfoLength = 80;

// Position of a time unit among "s", "ms", "us", "ns"; -1 for any other text.
int UnitStep(const std::string& unit)
{
    static const char* const units[] = {"s", "ms", "us", "ns"};
    for (int i = 0; i < 4; ++i)
        if (unit == units[i])
            return i;
    return -1;
}

// text with every occurrence of number replaced by one blank, leading blanks removed.
std::string UnitOf(const std::string& text, const std::string& number)
{
    std::string rest = text;
    // An empty number would match at every position and insert blanks without end, so it is
    // skipped. For "10 ms" and "10" the blanks are cut below and "ms" is left.
    if (!number.empty())
        for (size_t at = rest.find(number); at != std::string::npos; at = rest.find(number, at + 1))
            rest.replace(at, number.size(), " ");
    const size_t first = rest.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : rest.substr(first);
}

template <typename F>
bool Bind(void* library, const char* name, F& fn)
{
    fn = reinterpret_cast<F>(dlsym(library, name));
    return fn != nullptr;
}

} // namespace

CPicoScopeDSO& PicoScopeDriver()
{
    static CPicoScopeDSO driver;
    return driver;
}

CPicoScopeDSO::CPicoScopeDSO() = default;

CPicoScopeDSO::~CPicoScopeDSO()
{
    // The library stays loaded; the settings record may already be gone, so only the unit closes.
    if (m_hUnit && m_calls.CloseUnit)
        m_calls.CloseUnit(m_hUnit);
    m_hUnit = 0;
}

// The atomic store makes what the library's thread wrote before this call visible to the thread
// that then reads 1 in WaitForFlag.
void CPicoScopeDSO::PicoBlockReady(int16_t, PICO_STATUS, void*) { g_blockReady.store(1); }

void CPicoScopeDSO::PicoDataReady(int16_t, PICO_STATUS, uint32_t, int16_t, void*) { g_dataReady.store(1); }

bool CPicoScopeDSO::LoadPicoLibrary()
{
    if (!m_hLibrary) {
        // One copy in the process: the one already loaded (by this driver or anyone else), else
        // the program's folder, else the loader's own search by name (LD_LIBRARY_PATH, the
        // folders the loader is told of, where the unit's own installation puts it).
        m_hLibrary = dlopen(kPicoLibraryName, RTLD_NOW | RTLD_NOLOAD);
        if (!m_hLibrary) {
            const std::string path = S().ProgramFolder() + "/" + kPicoLibraryName;
            m_hLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        if (!m_hLibrary)
            m_hLibrary = dlopen(kPicoLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!m_hLibrary)
            return false;
        Calls& c = m_calls;
        void* l = m_hLibrary;
        Bind(l, "ps3000aOpenUnit", c.OpenUnit);
        Bind(l, "ps3000aCloseUnit", c.CloseUnit);
        Bind(l, "ps3000aGetUnitInfo", c.GetUnitInfo);
        Bind(l, "ps3000aStop", c.Stop);
        Bind(l, "ps3000aSetDataBuffer", c.SetDataBuffer);
        Bind(l, "ps3000aSetPulseWidthQualifier", c.SetPulseWidthQualifier);
        Bind(l, "ps3000aSetTriggerDelay", c.SetTriggerDelay);
        Bind(l, "ps3000aSetTriggerChannelConditions", c.SetTriggerChannelConditions);
        Bind(l, "ps3000aSetTriggerChannelDirections", c.SetTriggerChannelDirections);
        Bind(l, "ps3000aSetTriggerChannelProperties", c.SetTriggerChannelProperties);
        Bind(l, "ps3000aSetChannel", c.SetChannel);
        Bind(l, "ps3000aSetEts", c.SetEts);
        Bind(l, "ps3000aRunBlock", c.RunBlock);
        Bind(l, "ps3000aGetTimebase", c.GetTimebase);
        Bind(l, "ps3000aMaximumValue", c.MaximumValue);
        Bind(l, "ps3000aMinimumValue", c.MinimumValue);
        Bind(l, "ps3000aGetValuesAsync", c.GetValuesAsync);
        Bind(l, "ps3000aGetTriggerTimeOffset64", c.GetTriggerTimeOffset64);
        Bind(l, "ps3000aGetValues", c.GetValues);
        Bind(l, "ps3000aGetMaxDownSampleRatio", c.GetMaxDownSampleRatio);
        Bind(l, "ps3000aMemorySegments", c.MemorySegments);
        Bind(l, "ps3000aGetNoOfCaptures", c.GetNoOfCaptures);
        Bind(l, "ps3000aIsTriggerOrPulseWidthQualifierEnabled", c.IsTriggerOrPulseWidthQualifierEnabled);
        Bind(l, "ps3000aGetChannelInformation", c.GetChannelInformation);
    }
    if (HasAllEntryPoints())
        return true;
    // Not unloaded: the next Open loads and binds it again.
    m_hLibrary = nullptr;
    m_calls = Calls();
    return false;
}

// One missing entry point counts as no library at all, because the capture methods call the
// entries without testing each for null.
bool CPicoScopeDSO::HasAllEntryPoints() const
{
    const Calls& c = m_calls;
    return c.OpenUnit && c.CloseUnit && c.GetUnitInfo && c.Stop && c.SetDataBuffer && c.SetPulseWidthQualifier &&
           c.SetTriggerDelay && c.SetTriggerChannelConditions && c.SetTriggerChannelDirections &&
           c.SetTriggerChannelProperties && c.SetChannel && c.SetEts && c.RunBlock && c.GetTimebase &&
           c.MaximumValue && c.MinimumValue && c.GetValuesAsync && c.GetTriggerTimeOffset64 && c.GetValues &&
           c.GetMaxDownSampleRatio && c.MemorySegments && c.GetNoOfCaptures &&
           c.IsTriggerOrPulseWidthQualifierEnabled && c.GetChannelInformation;
}

bool CPicoScopeDSO::Open()
{
    if (!LoadPicoLibrary())
        return false;
    if (m_calls.OpenUnit(&m_hUnit, nullptr) != 0) {
        m_hUnit = 0;
        S().ShowMessage(kMsgScopeNotFound);
        return false;
    }
    S().ShowMessage(kMsgConnected);
    return true;
}

// Asks for info items 0 to 4 but builds the model from item 3 alone, plus a blank that stays in
// the text given to LoadSamplingType. A failure on any item gives up. Without an open unit, the
// model already in the settings is looked up.
bool CPicoScopeDSO::Identify()
{
    CDsoSettings& s = S();
    if (m_hUnit && m_hLibrary) {
        s.m_strModel.clear();
        for (uint32_t info = 0; info <= 4; ++info) {
            int8_t text[kUnitInfoLength] = {};
            int16_t required = 0;
            if (m_calls.GetUnitInfo(m_hUnit, text, kUnitInfoLength, &required, info) != 0) {
                s.m_strModel = "None";
                s.ShowMessage(kMsgModelIncorrect);
                return false;
            }
            if (info == 3) {
                const char* variant = reinterpret_cast<const char*>(text);
                s.m_strModel += std::string(variant, strnlen(variant, kUnitInfoLength)) + " ";
            }
        }
    }
    if (s.LoadSamplingType(s.m_strModel))
        return true;
    s.ShowMessage(kMsgModelIncorrect);
    s.m_bConnected = false;
    return false;
}

void CPicoScopeDSO::Close()
{
    if (m_hUnit && m_calls.CloseUnit)
        m_calls.CloseUnit(m_hUnit);
    m_hUnit = 0;
    S().m_bConnected = false;
}

// Scales the loaded sample time by 1000 for each step between units: 2 ms asked for in "ns" goes
// from index 1 to 3 and gives 2000000. An empty target gives 0; a unit unknown on either side
// returns the number unscaled.
float CPicoScopeDSO::ConvertTime(const std::string& unit) const
{
    if (unit.empty())
        return 0.0f;
    const int from = UnitStep(m_strSampleTimeUnit);
    const int to = UnitStep(unit);
    if (from < 0 || to < 0)
        return m_fSampleTime;
    return float(double(m_fSampleTime) * std::pow(1000.0, to - from));
}

// Gives the interval in ns, rounded up from the wanted time per sample x, which is in seconds. Up
// to 7.14286 ns the choices are 2, 4 and 8 ns; above that the grid is multiples of 16 ns.
double CPicoScopeDSO::GetSampleInterval()
{
    const double x = double(ConvertTime("s")) / double(m_fSampleNumber);
    // Nothing applied yet (or nothing to sample): no interval.
    if (!(m_fSampleNumber > 0.0f) || !(x > 0.0) || !std::isfinite(x))
        return 0.0;
    if (x > 7.14286e-9) {
        // For 1 ms and 1 KS, x is 1 us or 62.5 units of 16 ns; cut to 62, plus 1, that is 63 units
        // or 1008 ns. A product that is already whole gets the extra unit too.
        const double n = 1.0 - std::trunc(x * -62500000.0);
        return n * double(1.6e-8f) * 1e9;
    }
    // y counts units of 2 ns. A whole y, judged to four decimals, steps down by one so that an
    // exact fit stays: 4 ns gives y = 2, k = 1 and the result 4, while 3 ns gives y = 1.5, k = 1
    // and also 4.
    const double y = x * 5e8;
    double k = std::floor(y);
    if (k * 10000.0 == std::floor(y * 10000.0) && k > 0)
        k -= 1;
    return k == 0 ? 2.0 : k == 1 ? 4.0 : 8.0;
}

// Turns the interval into the library's timebase number. Above 8 ns it is the count of 16 ns units
// plus 2, so 1008 ns gives 63 + 2 = 65. An interval of 0 also takes the last branch and gives 2.
uint32_t CPicoScopeDSO::ComputeTimebase()
{
    // Narrowing to float rounds away the small error of 1.6e-8f, so 63 units give exactly 1008 and
    // the floor below does not fall to the number before.
    const float v = float(GetSampleInterval());
    if (v == 2.0f)
        m_nTimebase = 0;
    else if (v == 4.0f)
        m_nTimebase = 1;
    else if (v == 8.0f)
        m_nTimebase = 2;
    else
        m_nTimebase = uint32_t(std::floor(double(v) * 62500000.0 * 1e-9 + 2.0));
    return m_nTimebase;
}

// Divides the sample time by the computed interval and adds 5, or 6 when the quotient is not whole
// to seven decimals. For 1 ms at 1008 ns, 992.06 + 6 is 998.06, which callers cut to 998. Without
// an interval the count is 0.
double CPicoScopeDSO::GetSampleCount() const
{
    const double interval = const_cast<CPicoScopeDSO*>(this)->GetSampleInterval();
    if (!(interval > 0.0))
        return 0.0;
    const double q = double(ConvertTime("ns")) / interval;
    return std::floor(q) * 1e7 == std::floor(q * 1e7) ? q + 5.0 : q + 6.0;
}

bool CPicoScopeDSO::GetTimePerDiv(int64_t* ns)
{
    if (ns)
        *ns = int64_t(std::trunc(double(ConvertTime("ns")) * double(0.1f)));
    return true;
}

bool CPicoScopeDSO::GetTriggerLevelMv(float* mv) const
{
    const PicoScopeSettings& p = S().m_picoSettings;
    float level = p.m_fPicoTrigLevel;
    if (p.m_strPicoTrigLevelUnit == "v")
        level *= 1000.0f;
    else if (p.m_strPicoTrigLevelUnit == "uv")
        level *= 0.001f;
    if (mv)
        *mv = level;
    return true;
}

bool CPicoScopeDSO::GetTriggerLevel(int* mv, int)
{
    float level = 0.0f;
    GetTriggerLevelMv(&level);
    if (mv)
        *mv = int(level);
    return true;
}

bool CPicoScopeDSO::GetTriggerTime(double* ns, int64_t, int)
{
    // The position is a percentage of the sample time: 50 of 1 ms gives 500000 ns.
    if (ns)
        *ns = double(ConvertTime("ns")) * S().m_picoSettings.m_nPicoTrigPosition * 0.01;
    return true;
}

bool CPicoScopeDSO::GetRecordRange(unsigned* first, unsigned* last)
{
    if (first)
        *first = 0;
    if (last)
        *last = unsigned(GetSampleCount());
    return true;
}

// Cuts characters off the end until a digit is last, so "10 ms" gives "10" and a text without
// digits gives an empty number. An empty text returns false and leaves number as it was.
bool CPicoScopeDSO::ExtractNumber(const std::string& text, std::string* number)
{
    if (text.empty())
        return false;
    std::string n = text;
    while (!n.empty() && !std::isdigit(static_cast<unsigned char>(n.back())))
        n.pop_back();
    if (number)
        *number = n;
    return true;
}

// Any other text keeps the previous choice; the field starts at -1, which ConfigureTrigger turns
// away.
void CPicoScopeDSO::SetTriggerChannel(const std::string& text)
{
    if (text == "A")
        m_nTriggerChannel = 1;
    else if (text == "B")
        m_nTriggerChannel = 2;
    else if (text == "External")
        m_nTriggerChannel = 3;
}

void CPicoScopeDSO::LoadCaptureSettings()
{
    const PicoScopeSettings& p = S().m_picoSettings;
    std::string number;
    ExtractNumber(p.m_strPicoSampleTime, &number);
    m_fSampleTime = float(plat::StrtodC(number.c_str(), nullptr));
    m_strSampleTimeUnit = UnitOf(p.m_strPicoSampleTime, number);

    // ExtractNumber does not touch number for an empty text, so without this an empty sample
    // number would take over the digits of the sample time.
    number.clear();
    ExtractNumber(p.m_strPicoSampleNumber, &number);
    m_fSampleNumber = float(plat::StrtodC(number.c_str(), nullptr));
    const std::string unit = UnitOf(p.m_strPicoSampleNumber, number);
    if (unit == "GS")
        m_fSampleNumber *= 1e9f;
    else if (unit == "MS")
        m_fSampleNumber *= 1e6f;
    else if (unit == "KS")
        m_fSampleNumber *= 1e3f;
}

void CPicoScopeDSO::SetupCapture()
{
    const PicoScopeSettings& p = S().m_picoSettings;
    m_nSampleCount = int(GetSampleCount());
    if (m_hUnit && m_hLibrary) {
        // The maximum is the divisor in AdcToMillivolts and the factor in MillivoltsToAdc, so it
        // has to be read before ConfigureTrigger converts a level.
        m_calls.MaximumValue(m_hUnit, &m_nMaxAdc);
        m_calls.MinimumValue(m_hUnit, &m_nMinAdc);
    }
    const int ranges[2] = {p.m_nPicoRangeA, p.m_nPicoRangeB};
    const int couplings[2] = {p.m_nPicoCouplingA, p.m_nPicoCouplingB};
    for (int i = 0; i < 2; ++i) {
        PicoChannel& c = m_channels[i];
        // The page's entry 0 means off, and entry n is the library's code n + 1: entry 1 is code
        // 2, 50 mV. A channel switched off keeps its last range and coupling in the record.
        if (ranges[i] != 0) {
            c.enabled = 1;
            c.coupling = couplings[i] == 0 ? 1 : 0;
            c.range = ranges[i] + 1;
        } else {
            c.enabled = 0;
        }
    }
    // Code 10 makes External's pulse thresholds convert at a full scale of 20000 mV.
    m_channels[2] = PicoChannel{0, 10, 0};
}

void CPicoScopeDSO::ApplyChannel(const PicoChannel& channel, int index)
{
    m_calls.SetEts(m_hUnit, 0, 0, 0, nullptr);
    m_calls.SetChannel(m_hUnit, kChannelCode[index], channel.enabled, channel.coupling, channel.range, 0.0f);
}

// Scales a count by the range's full scale over the unit's maximum: with a maximum of 32512, a
// count of 16256 at code 6 gives 500 mV, cut toward zero. The largest product, 32768 times 50000,
// still fits an int. An unknown code or a maximum not yet read gives 0.
int CPicoScopeDSO::AdcToMillivolts(int16_t count, int32_t range) const
{
    if (range < 0 || range > 11 || m_nMaxAdc == 0)
        return 0;
    return int(count) * kPicoRangeMv[range] / int(m_nMaxAdc);
}

// The reverse of AdcToMillivolts: 500 mV at code 6 with a maximum of 32512 gives 16256. Until
// SetupCapture has read the maximum the result is 0.
int16_t CPicoScopeDSO::MillivoltsToAdc(int16_t mv, int16_t range) const
{
    if (range < 0 || range > 11)
        return 0;
    return int16_t(int(m_nMaxAdc) * int(mv) / kPicoRangeMv[range]);
}

// Takes the library's channel code, not the record index, so External is 4. The span covers both
// signs: a full scale of 1000 mV gives 2000.
uint16_t CPicoScopeDSO::GetRangeSpanMv(int channelCode) const
{
    const int index = channelCode == 0 ? 0 : channelCode == 1 ? 1 : channelCode == 4 ? 2 : -1;
    if (index < 0)
        return 0;
    const int32_t range = m_channels[index].range;
    if (range < 0 || range > 11)
        return 0;
    return uint16_t(2 * kPicoRangeMv[range]);
}

// Sends the trigger in five calls and stops at the first that fails, so the later parts are not
// sent. The first failing status is returned and a text is shown.
PICO_STATUS CPicoScopeDSO::SetTrigger(PS3000A_TRIGGER_CHANNEL_PROPERTIES* properties, int16_t propertyCount,
                                      PS3000A_TRIGGER_CONDITIONS* conditions, int16_t conditionCount,
                                      const int32_t directions[6], PS3000A_PWQ_CONDITIONS* qualifier,
                                      int16_t qualifierCount, int32_t qualifierDirection, uint32_t lower,
                                      uint32_t upper, int32_t qualifierType, uint32_t delay, int16_t auxOutput,
                                      int32_t autoTriggerMs)
{
    const int16_t h = m_hUnit;
    PICO_STATUS status = m_calls.SetTriggerChannelProperties(h, properties, propertyCount, auxOutput, autoTriggerMs);
    if (status == 0)
        status = m_calls.SetTriggerChannelConditions(h, conditions, conditionCount);
    if (status == 0)
        status = m_calls.SetTriggerChannelDirections(h, directions[0], directions[1], directions[2], directions[3],
                                                     directions[4], directions[5]);
    if (status == 0)
        status = m_calls.SetTriggerDelay(h, delay);
    if (status == 0)
        status = m_calls.SetPulseWidthQualifier(h, qualifier, qualifierCount, qualifierDirection, lower, upper,
                                                qualifierType);
    if (status != 0)
        S().ShowText("SetTrigger Error");
    return status;
}

// Sends the three channel records, then the trigger built from the settings. With no trigger
// channel chosen, or a trigger type other than 0 and 1, no trigger is sent and m_nAutoTriggerMs
// stays as it was.
bool CPicoScopeDSO::ConfigureTrigger()
{
    if (!m_hUnit || !m_hLibrary)
        return false;
    for (int i = 0; i < 3; ++i)
        ApplyChannel(m_channels[i], i);

    const PicoScopeSettings& p = S().m_picoSettings;
    if (!p.m_bPicoTrigActive) {
        const int32_t off[6] = {};
        SetTrigger(nullptr, 0, nullptr, 0, off, nullptr, 0, 0, 0, 0, 0, 0, 0, 0);
        m_nAutoTriggerMs = 0;
        return false;
    }
    if (m_nTriggerChannel < 1 || m_nTriggerChannel > 3)
        return false;

    const int32_t d = p.m_nPicoEdge == 0 ? 2 : 3;
    int32_t c = 0;
    int32_t condA = 0, condB = 0, condExt = 0;
    int32_t directions[6] = {2, 2, 2, 2, 2, 2};
    int scale = 0;  // record whose range converts an edge level
    switch (m_nTriggerChannel) {
    case 1:
        c = 0, condA = 1, directions[0] = d, scale = 0;
        break;
    case 2:
        c = 1, condB = 1, directions[1] = d, scale = 1;
        break;
    default:
        c = 4, condExt = 1, directions[0] = d, directions[1] = d;
        // An external edge level is scaled by the range of A if it is on, else of B if that is on,
        // else of A.
        scale = m_channels[0].enabled ? 0 : m_channels[1].enabled ? 1 : 0;
        break;
    }
    const int own = c == 0 ? 0 : c == 1 ? 1 : 2;  // the trigger channel's own record

    float level = 0.0f;
    GetTriggerLevelMv(&level);
    if (p.m_nPicoTrigType == 0) {
        const int16_t t = MillivoltsToAdc(int16_t(std::floor(level)), int16_t(m_channels[scale].range));
        PS3000A_TRIGGER_CHANNEL_PROPERTIES properties = {t, kTriggerHysteresis, t, kTriggerHysteresis, c, 0};
        PS3000A_TRIGGER_CONDITIONS conditions = {condA, condB, 0, 0, condExt, 0, 0};
        m_nAutoTriggerMs = kAutoTriggerEdgeMs;
        SetTrigger(&properties, 1, &conditions, 1, directions, nullptr, 0, 0, 0, 0, 0, 0, 0, kAutoTriggerEdgeMs);
    } else if (p.m_nPicoTrigType == 1) {
        const double interval = GetSampleInterval();
        // Expresses a time in sample intervals: 10000 ns at 1008 ns gives 9. The cap is needed
        // because converting a double too large for uint32_t is undefined.
        auto ticks = [interval](double ns) -> uint32_t {
            if (!(interval > 0.0) || !(ns > 0.0))
                return 0;
            return uint32_t(std::min(std::floor(ns / interval), double(std::numeric_limits<uint32_t>::max())));
        };
        static const int32_t types[4] = {2, 1, 4, 3};
        const int condition = p.m_nPicoPulseCondition;
        const int32_t type = condition >= 0 && condition < 4 ? types[condition] : 0;
        const uint32_t lower = ticks(p.m_dPicoTime1);
        // Conditions 2 and 3 use both times; the others send 0 as the upper limit.
        const uint32_t upper = condition >= 2 ? ticks(p.m_dPicoTime2) : 0;
        const int32_t direction = p.m_nPicoPulseDirection == 0 ? 5 : 6;
        // The hysteresis is a percentage of the whole span: 5 at a full scale of 1000 mV is 0.05
        // times 2000 = 100 mV, so a level of 500 mV gives thresholds at 500 and 600 mV.
        const float h = p.m_fPicoHysteresis * 0.01f * float(GetRangeSpanMv(c));
        const int16_t range = int16_t(m_channels[own].range);
        const int16_t t0 = MillivoltsToAdc(int16_t(std::floor(level)), range);
        const int16_t t1 = MillivoltsToAdc(int16_t(std::floor(level + h)), range);
        const bool positive = p.m_nPicoPulseDirection == 0;
        PS3000A_TRIGGER_CHANNEL_PROPERTIES properties = {positive ? t1 : t0, kTriggerHysteresis, positive ? t0 : t1,
                                                         kTriggerHysteresis, c, 0};
        PS3000A_TRIGGER_CONDITIONS conditions = {condA, condB, 0, 0, condExt, 0, 1};
        PS3000A_PWQ_CONDITIONS qualifier = {condA, condB, 0, 0, condExt, 0};
        m_nAutoTriggerMs = kAutoTriggerPulseMs;
        SetTrigger(&properties, 1, &conditions, 1, directions, &qualifier, 1, direction, lower, upper, type, 0, 0,
                   kAutoTriggerPulseMs);
    }
    return false;
}

// The steady clock keeps the limit right when the system time is changed. The flag is tested
// before the deadline, so one that is already up counts even with a limit of 0.
bool CPicoScopeDSO::WaitForFlag(const std::atomic<int>& flag, int limitMs) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (flag.load() != 1) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kReadyPollMs));
    }
    return true;
}

// Runs a whole capture and blocks the caller until the data notification has come, or returns
// false at the first failure. Neither argument is used.
bool CPicoScopeDSO::SetRunState(int, int)
{
    if (!m_hUnit || !m_hLibrary)
        return false;
    const PicoScopeSettings& p = S().m_picoSettings;
    const int count = std::max(m_nSampleCount, 0);
    // Cleared before RunBlock because the library's thread may raise it at any moment after that
    // call; clearing later could wipe out the notification and let the wait run to its limit.
    g_blockReady.store(0);

    int32_t pre = 0, post = count;
    if (p.m_bPicoTrigActive) {
        const double share = p.m_nPicoTrigPosition * 0.01;
        // Both shares are floored, so they can add up to one less than count: 999 at 50 % gives
        // 499 before and 499 after the trigger.
        pre = int32_t(std::floor(count * share));
        post = int32_t(std::floor(count * (1.0 - share)));
    }
    for (int i = 0; i < 2; ++i) {
        // The library is given this address and fills it during the transfer, so the vector must
        // not be resized before the data notification.
        m_buffers[i].assign(size_t(count) * 2, 0);
        m_calls.SetDataBuffer(m_hUnit, kChannelCode[i], m_buffers[i].data(), count, 0, 0);
    }

    ComputeTimebase();
    m_nOversample = 1;
    int32_t interval = 0, maxSamples = 0;
    int tries = 0;
    // A refused timebase is raised by one until the unit accepts it. The arming fails after 1001
    // refusals: the computed number and 1000 more.
    while (m_calls.GetTimebase(m_hUnit, m_nTimebase, count, &interval, m_nOversample, &maxSamples, 0) != 0) {
        if (++tries > kTimebaseSearchLimit)
            return false;
        ++m_nTimebase;
    }

    if (m_calls.RunBlock(m_hUnit, pre, post, m_nTimebase, m_nOversample, &m_nTimeIndisposed, 0, PicoBlockReady,
                         nullptr) != 0)
        return false;
    // With the default margin an edge trigger allows 10000 + 2000 = 12000 ms, a pulse trigger
    // 22000 ms and no trigger 2000 ms. The same limit serves both waits.
    const int limit = m_nAutoTriggerMs + m_nReadyWaitMarginMs;
    if (!WaitForFlag(g_blockReady, limit)) {
        m_calls.Stop(m_hUnit);
        return false;
    }
    if (m_calls.Stop(m_hUnit) != 0)
        return false;

    const uint32_t enabled = (p.m_nPicoRangeA != 0 ? 1u : 0u) + (p.m_nPicoRangeB != 0 ? 1u : 0u);
    g_dataReady.store(0);
    // The callback passes as an untyped pointer, so the compiler cannot check its parameters;
    // PicoDataReady has to keep the form the library calls.
    if (m_calls.GetValuesAsync(m_hUnit, 0, enabled * uint32_t(count), 1, 0, 0,
                               reinterpret_cast<void*>(&CPicoScopeDSO::PicoDataReady), nullptr) != 0)
        return false;
    if (!WaitForFlag(g_dataReady, limit)) {
        m_calls.Stop(m_hUnit);
        return false;
    }
    return true;
}

void CPicoScopeDSO::FreeBuffer(int index)
{
    m_buffers[index].clear();
    m_buffers[index].shrink_to_fit();
}

// Channel 1 is A and 2 is B. The buffer is freed even when samples is null, and a second read of
// the same block gives zeros.
bool CPicoScopeDSO::ReadWaveform(int channel, int32_t* samples)
{
    if (channel != 1 && channel != 2)
        return false;
    const int index = channel - 1;
    const PicoChannel& record = m_channels[index];
    const std::vector<int16_t>& buffer = m_buffers[index];
    // Never more than the record range announced to the host (its array's size), which before the
    // first Apply is empty while the count field still holds its start value.
    const int count = std::max(std::min(m_nSampleCount, int(GetSampleCount())), 0);
    for (int i = 0; samples && i < count; ++i)
        samples[i] = record.enabled && size_t(i) < buffer.size() ? AdcToMillivolts(buffer[size_t(i)], record.range) : 0;
    FreeBuffer(index);
    return true;
}

} // namespace dso
