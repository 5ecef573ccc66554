// The instrument side that the VISA drivers share: their VISA library bound
// from the program's folder, the resource manager, the search for the first
// matching resource, the instrument session with its time-out, and queries;
// and the write and the read of the drivers that keep their own session.
// Open shows the drivers' messages (1 no library, 4 no instrument, 7 the
// open or its time-out refused: both sessions closed, 13 connected).
#pragma once
#include "platform/visa_library.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dso {

// What a maker's driver searches for in each connection mode of the settings.
struct ScopeSearch {
    std::string usb;                     // the USB mode's expression
    std::vector<std::string> autoFirst;  // what AUTO tries, in order, before the own /24
};
// Finds the scope the settings name on rm: GPIB boards 0 to 30 with the GPIB-to-USB option,
// else by the connect mode (0 USB, 1 the typed TCP/IP address, 2 AUTO: the search's
// expressions, then the own /24 when the own address is known). found: the resource; tcpIp
// when it is a TCP/IP one; status: the last find's.
bool FindScope(const plat::visa::VisaCalls& calls, ViSession rm, const ScopeSearch& search, std::string& found,
               bool& tcpIp, ViStatus& status);
// The connect step of a driver that keeps its own sessions, from its bound library on: the
// resource manager (opened unless rm holds one), the search, the session with the drivers'
// I/O time-out. Shows the drivers' message of the outcome (1 no resource manager, 4 not
// found, 7 the session refused, 13 connected); session stays 0 on a failure. status: the
// last call's.
enum class ConnectOutcome { NoManager, NotFound, SessionRefused, Connected };
ConnectOutcome ConnectScope(const plat::visa::VisaCalls& calls, ViSession& rm, const ScopeSearch& search,
                  std::string& descriptor, bool& tcpIp, ViSession& session, ViStatus& status);
// The AUTO scan of the /24 of network (its first three bytes): the 256 addresses'
// "TCPIP::a.b.c.d::INSTR" are looked for at once, so a subnet where nothing answers takes
// about one find's wait; then the ones found are asked "*IDN?" in address order, and the
// first that replies is found.
bool ScanSubnet(const plat::visa::VisaCalls& calls, ViSession rm, uint32_t network, std::string& found);
// Opens the resource found and sets the drivers' I/O time-out of 2 s; nothing stays open on a
// failure.
ViStatus OpenScopeSession(const plat::visa::VisaCalls& calls, ViSession rm, const std::string& resource,
                          ViSession& session);
// Reads a reply of at most max bytes into buffer (got: the bytes read). With piecewise set
// (a TCP/IP scope), a reply slower than the time-out is read on by up to retries more reads,
// each piece kept where it belongs, until one ends in VI_SUCCESS or the buffer is full.
// The last read's status.
ViStatus ReadReply(const plat::visa::VisaCalls& calls, ViSession session, char* buffer, size_t max, bool piecewise,
                   int retries, size_t& got);
// A driver's query of a number (its own reply size, header and parsing); false when it failed.
using NumberQuery = std::function<bool(const std::string& command, double* value)>;
// The number of command in thousandths (volts as millivolts); false when the query failed.
bool QueryThousandths(const NumberQuery& query, const std::string& command, double* value);
// A channel's offset in mV: the number of offsetCommand times the channel's scale (mV a
// division, from scaleCommand in volts); false when the offset query failed (a failed scale
// query leaves mv as it was).
bool QueryChannelOffset(const NumberQuery& query, const std::string& offsetCommand, const std::string& scaleCommand,
                        int* mv);
// Asks "*IDN?" and gives its model (the second comma field); false when the write or the read
// failed or the reply names no model (model then as it was). status: the last call's.
bool IdentifyModel(const plat::visa::VisaCalls& calls, ViSession session, std::string& model, ViStatus& status);

// Writes command as it is on session through the bound library's calls; -1 without a session.
ViStatus VisaWrite(const plat::visa::VisaCalls& calls, ViSession session, const std::string& command);
// One read of at most max bytes on session into bytes (what arrived, also on a failure).
ViStatus VisaRead(const plat::visa::VisaCalls& calls, ViSession session, std::string& bytes, size_t max);
// Writes command and reads its reply of at most max bytes; true only when both end in
// VI_SUCCESS, and then reply without its last byte (the scope's line end). status: the last
// call's; reply stays as it was on a failure.
bool VisaQuery(const plat::visa::VisaCalls& calls, ViSession session, const std::string& command, std::string& reply,
               size_t max, ViStatus& status);

class CVisaInstrument {
public:
    ~CVisaInstrument() { Close(); }
    // Binds "<program folder>/<name>.so" unless that library is bound already; false: missing.
    bool LoadLibrary(const std::string& name, bool formatted = false);
    bool IsLoaded() const { return m_lib.IsLoaded(); }
    // Opens the first resource that one of the expressions finds (in their order) and sets its
    // I/O time-out; false after the message of the failing step.
    bool Open(const std::vector<std::string>& expressions, ViUInt32 timeoutMs);
    void Close();
    bool IsOpen() const { return m_session != 0; }
    const std::string& Resource() const { return m_resource; }
    // Writes command as it is; false on a failed write.
    bool Write(const std::string& command);
    // Writes the command and reads its reply (at most max bytes, the last byte dropped as the
    // terminator); empty on a failure.
    std::string Query(const std::string& command, size_t max = 255);
    // The same, strict: true only when the write and the read both end in status 0 (a reply cut
    // at max is a failure); reply without its last byte.
    bool Query(const std::string& command, std::string& reply, size_t max);
    // The strict query's reply read as its leading decimal number (LeadingNumber); false and
    // value untouched on a failed query.
    bool QueryNumber(const std::string& command, double* value, size_t max);
    // One read of at most max bytes into bytes (what arrived, also on a failure).
    ViStatus Read(std::string& bytes, size_t max);
    ViStatus LastStatus() const { return m_status; }
    const plat::visa::VisaCalls& Calls() const { return m_lib.Calls(); }

private:
    plat::visa::CVisaLibrary m_lib;
    ViSession m_rm = 0;
    ViSession m_session = 0;
    ViStatus m_status = VI_SUCCESS;
    std::string m_resource;
};

} // namespace dso
