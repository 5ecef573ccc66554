/* usblink: access to up to four USB devices of one kind for outside programs.
 *
 * Every function has C linkage and is exported from libusblink.so under its
 * plain name. Handles and buffers are pointer-sized; ids, lengths, values and
 * bytes are 32-bit arguments of which only the low bits named below are used.
 * Results are 1 (nonzero) for success and 0 for failure unless said otherwise;
 * the byte reads give 0 to 255, or -1 when their request fails.
 *
 * Devices: Linux has no device-interface class, so the devices this library
 * serves are those whose vendor and product ids appear in a configured list:
 * the environment variable USBLINK_DEVICE_IDS, else the file
 * $XDG_CONFIG_HOME/usblink/devices (~/.config/usblink/devices), each entry
 * "vvvv:pppp" in hexadecimal, separated by commas, blanks or lines ('#' starts a
 * comment). They are taken in bus order, at most four.
 *
 * Results that hide failures, kept as the interface defines them:
 * - CheckId does not look at the result of its descriptor read: a device whose
 *   read fails compares as vendor 0, product 0.
 * - GetDeviceSerialNumber and GetSerialNumber write exactly 11 characters and
 *   no terminator; the caller's buffer needs 11 bytes and the caller ends it.
 */
#ifndef USBLINK_USBLINK_H
#define USBLINK_USBLINK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A handle of the library: a device's control handle or one of its two bulk pipes. */
typedef void* UsbLinkHandle;
/* The value of a handle whose open failed; transfers through it fail. */
#define USBLINK_INVALID_HANDLE ((UsbLinkHandle)(intptr_t)-1)

/* Driver control codes accepted by AsyncDeviceIoCtrl. */
#define USBLINK_IOCTL_GET_DEVICE_DESCRIPTOR 0x22200Cu /* in/out: 18-byte device descriptor */
#define USBLINK_IOCTL_VENDOR_READ 0x222010u          /* in: UsbVendorRequest; out: the data */
#define USBLINK_IOCTL_VENDOR_WRITE 0x222014u         /* in: UsbVendorRequest (data at its buffer) */
#define USBLINK_IOCTL_GET_SERIAL_NUMBER 0x222018u    /* in/out: up to 255 bytes, 16-bit characters */

/* Input record of the vendor read and write requests (the buffer is a native pointer). */
typedef struct UsbVendorRequest {
    uint32_t request; /* request code, 0 to 255 */
    uint32_t length;  /* data length in bytes */
    void* buffer;     /* the data: written by a read, sent by a write */
    uint32_t value;   /* 16-bit value of the request */
} UsbVendorRequest;

/* The set-up block sent with vendor request 130 before bulk data; it travels as
 * 8 bytes: direction, kind, value, 0, then the length little-endian. */
typedef struct UsbBulkHeader {
    uint8_t direction; /* 1 the host sends, 0 the host receives */
    uint8_t kind;      /* 0 data, 1 firmware, 0x11 AD data */
    uint8_t value;
    uint8_t reserved;  /* 0 */
    uint32_t length;   /* the chunk for a write, the whole length for a read */
} UsbBulkHeader;

/* Device table and discovery. */
int FindScanner(uint32_t vendorId, uint32_t productId);
int CheckId(uint32_t vendorId, uint32_t productId);
int GetDevicePID(int index);
int GeneCloseHandle(void);
int GetDeviceCount(void);
int GetDeviceSerialNumber(char* buffer, int index);
int SetDeviceHandle(int index);
int GetSerialNumber(char* buffer, int* length);
void SetHandle(UsbLinkHandle handle);

/* Primitives on a handle of the library; the last argument is not used. */
int AsyncWriteFile(UsbLinkHandle handle, const void* buffer, uint32_t count, uint32_t* written, void* overlapped);
int AsyncReadFile(UsbLinkHandle handle, void* buffer, uint32_t count, uint32_t* read, void* overlapped);
int AsyncDeviceIoCtrl(UsbLinkHandle handle, uint32_t code, void* input, uint32_t inputSize, void* output,
                      uint32_t outputSize, uint32_t* returned, void* overlapped);

/* Vendor requests on the current device (request, value and length: low 16 bits). */
int UsbReadDevice(uint32_t request, uint32_t value, uint32_t length, void* buffer);
int UsbWriteCommand(uint32_t request, uint32_t value, uint32_t length, const void* data);

/* Bulk transfers on the current device, in chunks of 61440 bytes. */
int UsbBulkInTransfer(void* buffer, uint32_t length);
int UsbBulkOutTransfer(const void* data, uint32_t length, UsbBulkHeader* header);
int UsbReadScanner(void* buffer, uint32_t length, uint32_t value);
int UsbWriteScanner(const void* data, uint32_t length, uint32_t value);
int UsbWriteScannerFw(const void* data, uint32_t length);
int UsbWriteScannerAD(const void* data, uint32_t length);

/* Ports and registers (a byte argument: its low 8 bits). */
int GLWriteEPPAddressPort(uint32_t byte);
int GLReadEPPDataPort(void);
int GLWriteEPPDataPort(uint32_t byte);
int GLReadSPPStatusPort(void);
int GLWriteSPPControlPort(uint32_t byte);
int GLReadSPPControlPort(void);
int GLWriteSPPDataPort(uint32_t byte);
int GLGpioOE(uint32_t byte);
int GLGpioRead(void);
int GLGpioWrite(uint32_t byte);
int GLWriteRegister(uint32_t data, uint32_t reg);
int SetFastEPP(void);
int StopDMA(void);
int GLReadRegister(uint32_t reg);
int CheckControlWriteFlag(void);
int GetFFCFG(void);
int GetConnectionType(void);

#ifdef __cplusplus
}
#endif

#endif /* USBLINK_USBLINK_H */
