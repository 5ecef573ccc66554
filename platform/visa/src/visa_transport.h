// The byte links under the VISA sessions: a TCP socket, a serial port, a USBTMC device or a
// raw USB device.
#pragma once
#include "platform/onc_rpc.h"
#include "platform/visa_backend.h"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace plat::visa {

// The wait that poll takes until deadline: what is left of it in ms, -1 when there is no limit.
int PollWaitMs(std::chrono::steady_clock::time_point deadline, bool infinite);
// Waits until fd has bytes to read or the deadline comes (a signal's interruption is waited out):
// VI_SUCCESS, VI_ERROR_TMO, or VI_ERROR_IO when the wait itself failed.
ViStatus WaitReadable(int fd, std::chrono::steady_clock::time_point deadline, bool infinite);
// Puts every byte through put (a send or a write on fd), waiting for fd to take more until the
// deadline. 0 when all went, ETIMEDOUT when the deadline came first, else the errno that ended it.
int PutAll(int fd, const std::string& bytes, std::chrono::steady_clock::time_point deadline, bool infinite,
           ssize_t (*put)(int, const void*, size_t));

// A connection to host:port within timeoutMs; null when nobody answers there.
std::unique_ptr<CTransport> OpenTcp(const std::string& host, int port, int timeoutMs);
// The same as a non-blocking socket (close-on-exec); -1 when nobody answers there.
int ConnectTcp(const std::string& host, int port, int timeoutMs);

// A link to a LAN instrument's core channel (ONC RPC over TCP). Time-outs in ms, -1: none.
class CVxi11Link {
public:
    CVxi11Link(int fd, uint32_t link, uint32_t maxRecvSize) : m_fd(fd), m_link(link), m_maxRecv(maxRecvSize) {}
    // Destroys the link (within a short time) and closes the channel.
    ~CVxi11Link();
    CVxi11Link(const CVxi11Link&) = delete;
    CVxi11Link& operator=(const CVxi11Link&) = delete;
    // device_write of bytes in pieces of at most the instrument's receive size, END on the
    // last one when end is set; ioMs is the time-out of the whole write.
    ViStatus Write(const std::string& bytes, bool end, int ioMs, int lockMs);
    // One device_read of at most request bytes, appended to into; termChar < 0: none. reason:
    // the read's reasons (END, the termination character, the count). ioMs: what is left of
    // the read's time-out.
    ViStatus ReadPiece(std::string& into, uint32_t request, int termChar, int ioMs, int lockMs, uint32_t& reason);
    // device_clear.
    ViStatus Clear(int ioMs, int lockMs);

private:
    // One call and its reply's results; VI_ERROR_TMO without a reply by replyBy.
    ViStatus Call(uint32_t procedure, const std::string& args, std::chrono::steady_clock::time_point replyBy,
                  bool infinite, std::string& results);

    int m_fd;
    uint32_t m_link;
    uint32_t m_maxRecv;
    uint32_t m_xid = 2;  // 1 was create_link's
    rpc::CRecordReader m_records;  // the channel's stream: a record begun stays for the next call
};

// How an open of a LAN instrument went.
enum class Vxi11Open {
    Linked,        // the link is there
    NoPortMapper,  // nothing answered as a port mapper at the address within the time-out
    Failed,        // the port mapper answered, the instrument did not give a link (status says why)
};
// The core channel's TCP port as the port mapper at host:portMapperPort gives it; 0 when
// nothing answers there within timeoutMs or no core channel is registered.
int Vxi11CorePort(const std::string& host, int portMapperPort, int timeoutMs);
// Asks the port mapper at host:portMapperPort for the core channel, connects to it and
// creates a link to device ("inst0", "gpib0,5", ...), locked when lock is set; all within
// timeoutMs.
Vxi11Open OpenVxi11(const std::string& host, int portMapperPort, const std::string& device, bool lock,
                    int timeoutMs, std::unique_ptr<CVxi11Link>& link, ViStatus& status);
// The VISA status of a core channel's device error code.
ViStatus Vxi11Status(uint32_t error);
// A USBTMC interface on the bus, as a find lists it.
struct UsbtmcResource {
    unsigned vendor = 0;
    unsigned product = 0;
    std::string name;  // "USB0::0xVVVV::0xPPPP::serial[::interface]::INSTR"
};
// The USBTMC interfaces of the bus (class 0xFE, subclass 3, a bulk pipe each way). Only
// devices that have one are opened, to read their serial number; nothing is claimed.
std::vector<UsbtmcResource> UsbtmcResources();
// The USBTMC interface of a "USB<n>::vendor::product::serial[::interface]::INSTR" resource,
// claimed; null when there is no such interface or it cannot be opened. A device without a
// USBTMC interface is never opened.
std::unique_ptr<CTransport> OpenUsbtmc(const std::string& resource);
// The USB bus in force.
IUsbBus& UsbBus();
// The first bulk-in and bulk-out endpoints of an interface; false without one each way.
bool BulkPipes(const UsbInterfaceInfo& i, uint8_t& in, uint8_t& out);
// A serial device by path, in raw mode; exclusive takes an advisory lock on it as well, so a
// second program's exclusive open fails. status tells why it failed.
std::unique_ptr<CTransport> OpenSerial(const std::string& path, bool exclusive, ViStatus& status);
// The raw USB backend in force.
IUsbRawBackend& UsbRawBackend();

} // namespace plat::visa
