// The instrument side that the VISA drivers share: their VISA library bound
// from the program's folder, the resource manager, the search for the first
// matching resource, the instrument session with its time-out, and queries;
// and the write and the read of the drivers that keep their own session.
// Open shows the drivers' messages (1 no library, 4 no instrument, 7 the
// open or its time-out refused: both sessions closed, 13 connected).
#pragma once
#include "platform/visa_library.h"

#include <string>
#include <vector>

namespace dso {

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
