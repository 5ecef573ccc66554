// The box's automatic measurements: ":MEAS:AUTO %i" switches them (bit 0x10 of the set-up's
// cursor mode word), ":DISP:CURS:REF INT%d" picks the reference channel, and every curve
// frame then ends with the 284-byte block of texts measured on the reference's curve.
#pragma once
#include "ostrana/config_scope.h"
#include "ostrana_sim_curves.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace ostranasim {

// The answer to a measurement command (empty: nothing to answer), or nullopt for another
// command. The set-up record is in wire order; its checksum is the caller's.
std::optional<std::string> MesuresAnswer(const std::string& command, std::array<std::uint8_t, 1640>& record);
// The block of a frame: the reference channel (big-endian), then the texts in their fields.
std::string MeasureBlock(const ostrana::ConfigScope& setup, const Acquisition& acquisition);

} // namespace ostranasim
