/*
 * Maps a brand, a connection mode and a just-picked-another-brand flag to what the dialog does to
 * each connection control, without keeping state; a field that a case does not set stays Keep, so
 * the caller leaves that control alone.
 */
#include "connection_controls.h"

#include "dso_driver.h"

namespace dso {

namespace {
constexpr int kModeTcpIp = 1;

Set OnIf(bool on)
{
    return on ? Set::On : Set::Off;
}
} // namespace

ConnectionControls ConnectionControlsFor(int brand, int mode, bool brandChanged)
{
    ConnectionControls c;
    const bool tcp = mode == kModeTcpIp;
    switch (brand) {
    case kTektronix:
    case kRigol:
        c.usb = c.tcpIp = c.autoMode = Set::On;
        // AUTO (mode 2) counts as not TCP/IP, so it gets the same answer as USB: address off, GPIB
        // check on.
        c.ipShown = c.ipEnabled = OnIf(tcp);
        c.gpibShown = c.gpibEnabled = OnIf(!tcp);
        break;
    case kTessaro:
    case kPicoScope:
    case kOwon:
    case kAgilent:
        c.usb = c.autoMode = Set::On;
        c.tcpIp = Set::Off;
        c.ipShown = Set::Off;
        c.gpibShown = Set::On;
        c.gpibEnabled = Set::Off;
        if (brandChanged)
            c.gpibChecked = brand == kAgilent ? Set::On : Set::Off;
        break;
    case kLeCroy:
        c.usb = c.tcpIp = c.autoMode = Set::On;
        c.ipShown = OnIf(tcp);
        c.gpibShown = OnIf(!tcp);
        c.gpibEnabled = Set::Off;
        if (brandChanged)
            c.gpibChecked = Set::Off;
        break;
    case kBKPrecision:
        c.usb = Set::On;
        c.tcpIp = c.autoMode = Set::Off;
        c.ipShown = Set::Off;
        c.gpibShown = c.gpibEnabled = Set::Off;
        break;
    default:
        break;
    }
    return c;
}

} // namespace dso
