// Texts of the bus decoding windows by id.
#pragma once

namespace velmora {

enum DecodingStringId : unsigned {
    kIdsBusNeedsChannels = 132,       // "The Bus must have matching channels!"
    kIdsVoidCharacter = 61493,        // "void character!"
    kIdsLeastAboveMax = 61570,        // "the least value is bigger than the max!"
    kIdsConditionEqual = 61571,       // "=", "!=", "In Range", "Not In Range"
    kIdsConditionNotInRange = 61574,
    kIdsInputError = 65050,           // "Input Error."
    kIdsSelectBus = 65079,            // "Please select bus!"
};

// The message of a failed take-over of a module's settings.
inline constexpr const char* kSettingsTakeOverError = "Error 0x003561!";

// Registers the texts (once).
void RegisterDecodingStrings();

}  // namespace velmora
