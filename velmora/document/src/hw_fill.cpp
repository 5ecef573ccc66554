// The hardware record fill of a parameter block.
#include "hw_fill.h"

namespace velmora {

namespace {
constexpr int kHz = 0, kKHz = 1, kMHz = 2;
constexpr uint16_t kModelsForcingType1[] = {0x7009, 0x700E};
} // namespace

// Only exact multiples move up a unit, so no digits are lost: 200000000 becomes 200 MHz, 1500000
// becomes 1500 kHz and 32768 stays in Hz. The tests for at least 1 keep a rate of 0 in Hz, since 0
// also divides evenly.
RateSplit SplitSampleRate(int hz)
{
    if (hz / 1000000 >= 1 && hz % 1000000 == 0)
        return {hz / 1000000, kMHz};
    if (hz / 1000 >= 1 && hz % 1000 == 0)
        return {hz / 1000, kKHz};
    return {hz, kHz};
}

bool IsUnitOpen(const CIoControl& io)
{
    return io.GetState() != -1;
}

bool ApplyTriggerPosition(CParamClass& params, CIoControl& io)
{
    if (!IsUnitOpen(io))
        return true;
    int position = 0;
    if (params.IsTriggerPageMode()) {
        position = params.GetTriggerBarPos();
    } else {
        const int32_t depth = params.GetRecordDepth();
        // The percentage is the share before the trigger taken off the depth: depth 1000, 30
        // percent and delay 50 give 1000 * 70 / 100 + 50 = 750. The division drops any fraction.
        position = depth * (100 - params.GetTriggerPercent()) / 100 + params.GetTriggerDelay();
    }
    io.SetTriggerPosition(position);
    return true;
}

bool ApplyToUnit(CParamClass& params, CIoControl& io)
{
    // Done before the open test, so the run copies are refreshed even when there is no unit to
    // fill a record for.
    params.TakeRunCopies();
    if (!IsUnitOpen(io))
        return false;
    io.SetRamSize(params.GetRamSizeIndex());
    const RateSplit rate = SplitSampleRate(params.GetInternalFrequency());
    io.SetSampleRate(rate.value, rate.unit);
    const bool compression = params.GetCompression() != 0;
    io.SetCompression(compression ? 1 : 0);
    int filter = 0;
    // With compression on, the filter is passed on only for compression type 2; with type 1 it is
    // sent as 0 even though the parameter block has it on.
    if (params.IsFilterOn())
        filter = !compression || params.GetCompressionType() == 2 ? 1 : 0;
    io.SetSignalFilter(filter);
    io.SetFilterDelay(params.IsFilterDelayOn() ? 1 : 0);
    io.SetFilterInsert(params.IsFilterBarShown() ? 1 : 0);
    io.SetCompressionType(params.GetCompressionType());
    io.SetFilterDelayEdge(params.GetFilterDelayEdge()); // the time's conversion reads the edge
    io.SetFilterDelayTime(params.GetFilterDelayTime());
    io.SetClockSource(params.GetClockMode());
    io.SetTriggerCount(params.GetTriggerCount());
    io.SetTriggerPage(params.GetTriggerPage());
    io.SetTriggerPositionMode(params.IsTriggerPageMode() ? 1 : 0);
    ApplyTriggerPosition(params, io);
    params.SetTriggerPageInEffect(params.GetTriggerPage());
    // Has to come after the type was set from the parameters above, because it overrides that
    // value for the listed models. The filter choice still rests on the type in the parameter
    // block.
    for (uint16_t model : kModelsForcingType1)
        if (io.GetModelId() == model)
            io.SetCompressionType(1);
    for (int c = 0; c < CParamClass::kFilterChannels; ++c)
        io.SetChannelFilterState(c, params.GetFilterCondition(c));
    for (int p = 0; p < CParamClass::kPorts; ++p)
        io.SetTriggerLevel(p, params.GetPortThresholdCode(p));
    for (int p = 0; p < CParamClass::kPorts; ++p)
        io.SetFilterInsertValue(p, params.GetInsertFlag(p));
    return true;
}

// Keeps the clock source, rate and port thresholds of the block and sets the rest to fixed values.
// The block is const, so its run copies and the trigger page in effect stay as they were.
void ApplyNeutralToUnit(const CParamClass& params, CIoControl& io)
{
    if (!IsUnitOpen(io))
        return;
    io.SetClockSource(params.GetClockMode());
    io.SetRamSize(0);
    const RateSplit rate = SplitSampleRate(params.GetInternalFrequency());
    io.SetSampleRate(rate.value, rate.unit);
    io.SetCompression(0);
    io.SetCompressionType(1);
    io.SetSignalFilter(0);
    io.SetFilterDelay(0);
    io.SetFilterInsert(0);
    io.SetTriggerCount(1);
    io.SetTriggerPage(1);
    io.SetTriggerPositionMode(1);
    io.SetTriggerPosition(0);
    for (int c = 0; c < CParamClass::kFilterChannels; ++c) {
        io.SetChannelFilterState(c, 0);
        io.SetChannelTriggerState(c, 0);
    }
    for (int p = 0; p < CParamClass::kPorts; ++p)
        io.SetTriggerLevel(p, params.GetPortThresholdCode(p));
}

} // namespace velmora
