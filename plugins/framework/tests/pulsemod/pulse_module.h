// A tiny decoder built only on the framework: one record per pulse of the
// active level on the chosen channel, its value the pulse's width in samples;
// pulses shorter than the minimum width are glitches.
#pragma once
#include "busmodule/module_base.h"

namespace pulsemod {

namespace kind {
inline constexpr int16_t Idle = 1, Glitch = 3900, Pulse = 4000;
}
enum Field : int { Channel, MinWidth, Inverted, kFieldCount };
inline constexpr SettingField kFields[kFieldCount] = {
    NumberField(0, SettingType::I32, 0),
    RangeField(4, SettingType::I32, 2, 1, 1000000),
    NumberField(8, SettingType::U8, 0),
};
inline constexpr int kSettingsSize = 12;
static_assert(SettingsTableFits(kFields, kSettingsSize));
inline constexpr SettingsCodec kCodec{kFields, kSettingsSize};
inline constexpr BusModuleIdentity kIdentity = {"pulsemod", "PULSE MODULE V1.00.00(CN01)", "PULSE", "pulsev10000",
                                                kSettingsSize, 3, 1, 0, false, false, DescribeAnswer::Never, false};

class PulseModule : public BusModuleStorage<3, kSettingsSize>, public BusModuleOf<PulseModule> {
public:
    PulseModule();

protected:
    void DecodeRecord(CBPOParamters& record) override;
};

} // namespace pulsemod
