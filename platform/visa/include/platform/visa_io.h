// Our VISA layer in C++: the resource manager and instrument sessions over the resource
// remap, with backends for TCP sockets, serial ports (termios) and USB (USBTMC and raw bulk
// over libusb-1.0). The shim library exports these as the standard's C entry points
// (visa.h); callers that link this library directly may call them as they are.
//
// How a session frames its messages depends on its resource:
// - "TCPIP[n]::host[::lan-device]::INSTR" over a LAN instrument's core channel: a write goes
//   out as it is, with END on its last byte while VI_ATTR_SEND_END_EN is set; a read ends with
//   VI_SUCCESS at END (unless VI_ATTR_SUPPRESS_END_EN), VI_SUCCESS_TERM_CHAR after the
//   termination character when VI_ATTR_TERMCHAR_EN is set, or VI_SUCCESS_MAX_CNT at the
//   count. The instrument's errors come back as VI_ERROR_TMO, VI_ERROR_RSRC_LOCKED,
//   VI_ERROR_IO; a lost channel as VI_ERROR_CONN_LOST.
// - other "...::INSTR" (over the remap's raw socket, the raw fallback or USBTMC): each write ends with "\n" (added
//   when missing), a read ends after a "\n" (VI_SUCCESS) or at the count (VI_SUCCESS_MAX_CNT);
//   in a reply that starts with a definite-length block ("#", n, n digits of its length) the
//   block's bytes are data, and the "\n" after them ends it.
// - "TCPIP<n>::host::port::SOCKET", "ASRL<n>[::INSTR]" and "USB<n>::vendor::product::serial::RAW"
//   carry the bytes as they are. A read ends with VI_SUCCESS_TERM_CHAR after the termination
//   character when VI_ATTR_TERMCHAR_EN is set; with VI_SUCCESS_MAX_CNT at the count; with
//   VI_SUCCESS when an END comes and VI_ATTR_SUPPRESS_END_EN is off: on a socket or raw USB
//   the end of what has arrived, on a serial port the termination character when
//   VI_ATTR_ASRL_END_IN is VI_ASRL_END_TERMCHAR. Else VI_ERROR_TMO after the time-out, or
//   VI_ERROR_CONN_LOST when the peer went away; the count read is given in every case.
//   Suppression is on by default for sockets, off for serial ports and raw USB.
// An open with VI_EXCLUSIVE_LOCK fails with VI_ERROR_RSRC_LOCKED while another session holds
// the resource so; a session opened without the lock meets VI_ERROR_RSRC_LOCKED on its I/O
// while another holds it.
#pragma once
#include "platform/visa.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat::visa {

// One remap entry: resources matching the pattern (VISA expression) go to host:port, or,
// for a serial resource, to a device path ("ASRL3::INSTR = /dev/ttyUSB0"). A LAN instrument
// may name its port mapper too ("TCPIP::127.0.0.1::INSTR = 127.0.0.1:5025, portmapper
// 127.0.0.1:40111"): its "INSTR" resources then speak the core channel found there, and
// host:port is the raw socket they fall back on. Without a port mapper, host:port is the
// raw socket alone. An entry may belong to one VISA library ("..., library Visa32BK"): only
// the library of that file name (without ".so") reaches it, as a maker's own VISA library
// reaches that maker's instruments; an entry without one is there for every library.
struct RemapEntry {
    std::string pattern;
    std::string host;
    int port = 0;
    std::string device;
    std::string portMapperHost;
    int portMapperPort = 0;
    std::string library;
};

// The remap in force: the file named by VISA_REMAP, read again by every OpenDefaultRM.
// Lines "pattern = host:port" or "pattern = /device/path"; "timeout-scale = x" scales every I/O time-out (tests);
// blank lines and lines starting with '#' are skipped.
struct Remap {
    std::vector<RemapEntry> entries;
    double timeoutScale = 1.0;
};
inline constexpr const char* kRemapVariable = "VISA_REMAP";
// Reads a remap file (a missing file gives an empty remap).
Remap ReadRemapFile(const std::string& path);
// Parses remap text.
Remap ParseRemap(const std::string& text);
// Appends "pattern = host:port" to a remap file (simulators announce their resources so).
bool AppendRemapEntry(const std::string& path, const RemapEntry& entry);
// The entries the VISA library of that name reaches: its own and those of every library.
Remap SeenBy(Remap remap, const std::string& library);

// True when the resource name matches the VISA expression: '?' any one character, '*' and '+'
// repeat what stands before them, "[...]" a character list; letter case ignored.
bool MatchExpression(const std::string& expr, const std::string& name);

// "TCPIP[n]::host[::lan-device]::INSTR" resources that the remap does not name speak the
// core channel of a LAN instrument, found through the port mapper at host:111, with the
// device "inst0" unless the name gives one. A host whose port mapper does not answer within
// the open's time-out is tried as a raw socket at this port (our own fallback).
inline constexpr int kDefaultInstrPort = 5025;
inline constexpr const char* kDefaultLanDevice = "inst0";
// How long a find waits for a TCPIP name's port mapper or socket, ms (scaled as I/O is).
inline constexpr uint32_t kFindProbeMs = 1000;
// Default I/O time-out of a session, ms.
inline constexpr uint32_t kDefaultTimeoutMs = 2000;
// Device of "ASRL<n>" when the remap names none: /dev/ttyS<n-1>.
std::string DefaultSerialDevice(int number);

// The computer's own IPv4 address (first field in the most significant byte) for the AUTO
// scans of the drivers; 0 when there is none. Callers (and tests) replace the provider.
using OwnAddressProvider = std::function<uint32_t()>;
OwnAddressProvider SetOwnAddressProvider(OwnAddressProvider provider);
uint32_t OwnIPv4Address();

ViStatus OpenDefaultRM(ViSession* vi);
ViStatus FindRsrc(ViSession rm, const char* expr, ViFindList* list, ViUInt32* count, char* desc);
ViStatus FindNext(ViFindList list, char* desc);
ViStatus Open(ViSession rm, const char* name, ViUInt32 mode, ViUInt32 timeoutMs, ViSession* vi);
ViStatus Close(ViObject vi);
ViStatus SetAttribute(ViObject vi, ViAttr attr, ViAttrState value);
ViStatus GetAttribute(ViObject vi, ViAttr attr, void* value);
ViStatus Write(ViSession vi, const ViByte* buf, ViUInt32 count, ViUInt32* written);
ViStatus Read(ViSession vi, ViByte* buf, ViUInt32 count, ViUInt32* read);
ViStatus Flush(ViSession vi, ViUInt32 mask);
ViStatus SetBuf(ViSession vi, ViUInt32 mask, ViUInt32 size);
// Clears the instrument (device_clear on a LAN instrument) and drops what was received.
ViStatus Clear(ViSession vi);
ViStatus WriteText(ViSession vi, const std::string& text);
// Reads one reply line into text (its "\n" dropped) with the session's time-out.
ViStatus ReadLine(ViSession vi, std::string& text);

} // namespace plat::visa
