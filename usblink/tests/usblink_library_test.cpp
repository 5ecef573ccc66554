// libusblink.so as an outside program sees it: the C functions under their plain names, nothing else.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Loads the built library at run time, so the lookups see its dynamic symbol table, as a program
// using it would.
TEST(UsbLinkLibrary, ExportsItsFunctionsUnderTheirPlainNamesOnly)
{
    // RTLD_NOW resolves the library's undefined functions at load, so a missing one fails here and
    // not at a later call. RTLD_LOCAL keeps its symbols out of the global scope.
    void* lib = dlopen(USBLINK_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    const char* exported[] = {
        "FindScanner", "CheckId", "GetDevicePID", "GeneCloseHandle", "GetDeviceCount", "GetDeviceSerialNumber",
        "SetDeviceHandle", "GetSerialNumber", "SetHandle", "AsyncWriteFile", "AsyncReadFile", "AsyncDeviceIoCtrl",
        "UsbReadDevice", "UsbWriteCommand", "UsbBulkInTransfer", "UsbBulkOutTransfer", "UsbReadScanner",
        "UsbWriteScanner", "UsbWriteScannerFw", "UsbWriteScannerAD", "GLWriteEPPAddressPort", "GLReadEPPDataPort",
        "GLWriteEPPDataPort", "GLReadSPPStatusPort", "GLWriteSPPControlPort", "GLReadSPPControlPort",
        "GLWriteSPPDataPort", "GLGpioOE", "GLGpioRead", "GLGpioWrite", "GLWriteRegister", "SetFastEPP", "StopDMA",
        "GLReadRegister", "CheckControlWriteFlag", "GetFFCFG", "GetConnectionType",
    };
    for (const char* name : exported)
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // C++ functions would be exported under their mangled names, so those are the ones to look up.
    const char* hidden[] = {
        "_ZN7usblink10SetBackendEPNS_10UsbBackendE", // usblink::SetBackend
        "_ZN7usblink5TableEv",                       // usblink::Table
    };
    for (const char* name : hidden)
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;

    // Its state is empty at load; with nothing found, requests fail without touching a device.
    auto count = reinterpret_cast<int (*)()>(dlsym(lib, "GetDeviceCount"));
    auto checkId = reinterpret_cast<int (*)(uint32_t, uint32_t)>(dlsym(lib, "CheckId"));
    auto readRegister = reinterpret_cast<int (*)(uint32_t)>(dlsym(lib, "GLReadRegister"));
    auto readControl = reinterpret_cast<int (*)()>(dlsym(lib, "GLReadSPPControlPort"));
    // Stops the test before a call through a null pointer.
    ASSERT_TRUE(count && checkId && readRegister && readControl);
    EXPECT_EQ(count(), 0);
    // The ids 0, 0 are accepted with no device; real ids are not.
    EXPECT_EQ(checkId(0, 0), 1);
    EXPECT_EQ(checkId(0x1234, 1), 0);
    EXPECT_EQ(readRegister(1), -1);
    // Answered from the library's cached byte, which starts at 0, so this 0 is no sign of failure.
    EXPECT_EQ(readControl(), 0);
    dlclose(lib);
}

} // namespace
