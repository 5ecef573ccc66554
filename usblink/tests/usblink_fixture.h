// The library on a fake bus: the fixture every usblink test starts from.
#pragma once

#include "device_table.h"
#include "fake_usb_backend.h"
#include "usblink/usblink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace usblink::fake {

inline constexpr uint16_t kVendor = 0x1234;

class UsbLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("USBLINK_DEVICE_IDS", "1234:0001, 1234:0002", 1);
        GeneCloseHandle();
        SetBackend(&bus);
    }
    void TearDown() override
    {
        GeneCloseHandle();
        SetBackend(nullptr);
        ::unsetenv("USBLINK_DEVICE_IDS");
    }
    // One device of the configured kind, found and selected.
    void FindOne()
    {
        bus.Add(kVendor, 1, u"ABCDEFGH");
        ASSERT_EQ(FindScanner(0, 0), 1);
        ASSERT_EQ(GetDeviceCount(), 1);
        bus.calls.clear();
    }
    // The serial-number text of the current device.
    std::string CurrentSerial()
    {
        char text[11] = {};
        int length = 0;
        if (!GetSerialNumber(text, &length))
            return "(failed)";
        return std::string(text, 11);
    }

    Backend bus;
};

} // namespace usblink::fake
