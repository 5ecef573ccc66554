// The connection controls each maker offers, by mode and by whether the user
// has just picked the maker.
#include "connection_controls.h"

#include "dso_driver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dso::ConnectionControls;
using dso::Set;

// One letter per state, in the order usb, tcpIp, autoMode, ipShown, ipEnabled,
// gpibShown, gpibEnabled, gpibChecked: '1' on, '0' off, '.' left as it is.
std::string Code(const ConnectionControls& c)
{
    std::string s;
    for (Set v : {c.usb, c.tcpIp, c.autoMode, c.ipShown, c.ipEnabled, c.gpibShown,
             c.gpibEnabled, c.gpibChecked})
        s += v == Set::On ? '1' : v == Set::Off ? '0' : '.';
    return s;
}

struct Row {
    int brand;
    int mode;   // 0 USB, 1 TCP/IP, 2 AUTO
    bool changed;
    const char* code;
};

const Row kRows[] = {
    // Tektronix and Rigol: the address replaces the check box under TCP/IP.
    {dso::kTektronix, 0, false, "11100"  "11."},
    {dso::kTektronix, 1, false, "11111"  "00."},
    {dso::kTektronix, 2, true, "11100"   "11."},
    {dso::kRigol, 1, true, "11111"       "00."},
    {dso::kRigol, 2, false, "11100"      "11."},
    // Check shown and greyed; cleared (Agilent: set) only when picked.
    {dso::kTessaro, 0, false, "1010."    "10."},
    {dso::kTessaro, 1, true, "1010."     "100"},
    {dso::kPicoScope, 2, true, "1010."   "100"},
    {dso::kOwon, 0, true, "1010."        "100"},
    {dso::kOwon, 2, false, "1010."       "10."},
    {dso::kAgilent, 0, true, "1010."     "101"},
    {dso::kAgilent, 1, false, "1010."    "10."},
    // LeCroy: the address field's enabled state is not touched, the check is greyed.
    {dso::kLeCroy, 1, false, "1111."     "00."},
    {dso::kLeCroy, 0, true, "1110."      "100"},
    {dso::kLeCroy, 2, false, "1110."     "10."},
    // BK Precision: USB only, whatever the mode.
    {dso::kBKPrecision, 0, true, "1000." "00."},
    {dso::kBKPrecision, 1, false, "1000." "00."},
    {dso::kBKPrecision, 2, true, "1000." "00."},
    // A brand the dialog does not know leaves everything.
    {-1, 0, true, "........"},
    {dso::kBrandCount, 1, true, "........"},
};

TEST(ConnectionControls, EachMakerModeAndChangeGivesItsControls)
{
    for (const Row& r : kRows) {
        SCOPED_TRACE("brand " + std::to_string(r.brand) + " mode " + std::to_string(r.mode)
            + (r.changed ? " changed" : ""));
        EXPECT_EQ(Code(dso::ConnectionControlsFor(r.brand, r.mode, r.changed)), r.code);
    }
}

TEST(ConnectionControls, OnlyPickingAMakerTouchesTheCheckMark)
{
    for (int brand = 0; brand < dso::kBrandCount; ++brand)
        for (int mode = 0; mode <= 2; ++mode)
            EXPECT_EQ(dso::ConnectionControlsFor(brand, mode, false).gpibChecked, Set::Keep)
                << brand << " " << mode;
}

} // namespace
