/*
 * Keeps one process-wide pointer that picks between the system's libusb table and a replacement,
 * read anew on each Usb() call.
 */
#include "owon_usb.h"

#include <utility>

namespace dso {

namespace {

// The entries follow the field order of UsbCalls.
const UsbCalls kSystem = {
    usb_init,          usb_find_busses,     usb_find_devices,      usb_get_busses,
    usb_open,          usb_close,           usb_set_configuration, usb_claim_interface,
    usb_release_interface, usb_bulk_write, usb_bulk_read,
};

const UsbCalls* g_calls = nullptr;

} // namespace

const UsbCalls& Usb() { return g_calls ? *g_calls : kSystem; }

const UsbCalls* SetUsbCalls(const UsbCalls* calls) { return std::exchange(g_calls, calls); }

} // namespace dso
