/*
 * Fills the platform string table with the bus decoding windows' messages and condition names,
 * each entry keyed by its numeric id.
 */
#include "decoding_strings.h"

#include "platform/string_table.h"

namespace velmora {

namespace {
const plat::StringEntry kDecodingStrings[] = {
    {kIdsBusNeedsChannels, "The Bus must have matching channels!", nullptr, nullptr},
    {kIdsVoidCharacter, "void character!", nullptr, nullptr},
    {kIdsLeastAboveMax, "the least value is bigger than the max!", nullptr, nullptr},
    {61571, "=", nullptr, nullptr},
    {61572, "!=", nullptr, nullptr},
    {61573, "In Range", nullptr, nullptr},
    {61574, "Not In Range", nullptr, nullptr},
    {kIdsInputError, "Input Error.", nullptr, nullptr},
    {kIdsSelectBus, "Please select bus!", nullptr, nullptr},
};
}  // namespace

void RegisterDecodingStrings()
{
    // The static's initialiser runs only once, so a repeated call registers nothing more; the
    // comma expression merely supplies the bool.
    static const bool done = (plat::RegisterStrings(kDecodingStrings), true);
    (void)done;
}

}  // namespace velmora
