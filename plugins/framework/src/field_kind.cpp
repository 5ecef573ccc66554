// Classes of field-kind codes.
#include "busmodule/bus_module.h"

namespace {

// Sorts field-kind codes into classes by scanning a table of inclusive ranges that do not overlap.
// A code in a gap, such as 2 or 3999, matches no row and becomes Other.
struct KindRange {
    int first;
    int last; // inclusive
    FieldKindClass cls;
};

constexpr KindRange kKindRanges[] = {
    {0, 0, FieldKindClass::DescriptionColour},
    {1, 1, FieldKindClass::Idle},
    {3000, 3998, FieldKindClass::Event},
    {4000, 4998, FieldKindClass::Value},
    {5000, 5298, FieldKindClass::NamedText},
    {5300, 5598, FieldKindClass::Text},
    {5600, 5998, FieldKindClass::ValueWithText},
};

} // namespace

FieldKindClass FieldKindClassOf(int kind)
{
    // Only the low 16 bits count, so a negative kind is looked up as its unsigned code: -1 becomes
    // 65535 and is Other.
    const int code = kind & 0xFFFF;
    for (const KindRange& r : kKindRanges)
        if (code >= r.first && code <= r.last)
            return r.cls;
    return FieldKindClass::Other;
}
