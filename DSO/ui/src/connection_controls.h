// Which connection controls of the "DSO Settings" dialog a maker offers: the
// three mode radios, "IP:" with the address field, and the GPIB-to-USB check.
#pragma once

namespace dso {

// What the dialog does to one state of a control: leave it, turn it off or on.
enum class Set : signed char { Keep, Off, On };

struct ConnectionControls {
    Set usb = Set::Keep;
    Set tcpIp = Set::Keep;
    Set autoMode = Set::Keep;
    Set ipShown = Set::Keep;       // "IP:" and the address field
    Set ipEnabled = Set::Keep;
    Set gpibShown = Set::Keep;     // the GPIB-to-USB check box
    Set gpibEnabled = Set::Keep;
    Set gpibChecked = Set::Keep;
};

// brand: dso::Brand; mode: 0 USB, 1 TCP/IP, 2 AUTO; brandChanged: the user has
// just picked another maker (not the dialog's first fill). An unknown brand
// leaves every control as it is.
ConnectionControls ConnectionControlsFor(int brand, int mode, bool brandChanged);

} // namespace dso
