// The libusb-0.1 calls of the Owon driver as one table: bound to the system's
// library, or replaced by a table whose calls script a device (tests).
#pragma once
#include <usb.h>

namespace dso {

struct UsbCalls {
    void (*init)();
    int (*find_busses)();
    int (*find_devices)();
    usb_bus* (*get_busses)();
    usb_dev_handle* (*open)(struct usb_device* device);
    int (*close)(usb_dev_handle* handle);
    int (*set_configuration)(usb_dev_handle* handle, int configuration);
    int (*claim_interface)(usb_dev_handle* handle, int interface);
    int (*release_interface)(usb_dev_handle* handle, int interface);
    int (*bulk_write)(usb_dev_handle* handle, int endpoint, const char* bytes, int size, int timeoutMs);
    int (*bulk_read)(usb_dev_handle* handle, int endpoint, char* bytes, int size, int timeoutMs);
};

// The table the driver calls: the system library's unless replaced.
const UsbCalls& Usb();
// Puts calls in place of the system library's (null: the library's again); returns the previous.
const UsbCalls* SetUsbCalls(const UsbCalls* calls);

} // namespace dso
