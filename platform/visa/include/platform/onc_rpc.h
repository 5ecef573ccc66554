// A small ONC RPC codec over TCP for the LAN instruments' core channel and the port mapper:
// XDR words, strings and opaque data (big-endian, padded to four bytes), the call and reply
// headers with AUTH_NONE, and the record marking of a stream (a four-byte mark per fragment,
// its top bit on the last one). The client in the VISA layer and the simulated instruments
// both speak through it.
#pragma once
#include <cstdint>
#include <string>

namespace plat::rpc {

// Message types, reply states and accept states of the RPC header.
enum : uint32_t { kCall = 0, kReply = 1 };
enum : uint32_t { kMsgAccepted = 0, kMsgDenied = 1 };
enum : uint32_t { kSuccess = 0, kProgUnavail = 1, kProgMismatch = 2, kProcUnavail = 3, kGarbageArgs = 4, kSystemErr = 5 };

// The port mapper (version 2) and its GETPORT procedure.
inline constexpr uint32_t kPortMapperProgram = 100000;
inline constexpr uint32_t kPortMapperVersion = 2;
inline constexpr uint32_t kPortMapperGetPort = 3;
inline constexpr uint32_t kProtocolTcp = 6;
inline constexpr int kPortMapperPort = 111;

// The LAN instrument's core channel (version 1) and its procedures.
inline constexpr uint32_t kCoreProgram = 0x0607AF;
inline constexpr uint32_t kCoreVersion = 1;
enum : uint32_t {
    kCreateLink = 10,
    kDeviceWrite = 11,
    kDeviceRead = 12,
    kDeviceClear = 15,
    kDestroyLink = 23,
};
// Operation flags, read reasons and device error codes of the core channel.
enum : uint32_t { kFlagWaitLock = 1, kFlagEnd = 8, kFlagTermCharSet = 128 };
enum : uint32_t { kReasonRequestCount = 1, kReasonChar = 2, kReasonEnd = 4 };
enum : uint32_t {
    kErrNone = 0,
    kErrSyntax = 1,
    kErrNotAccessible = 3,
    kErrInvalidLink = 4,
    kErrParameter = 5,
    kErrNotSupported = 8,
    kErrOutOfResources = 9,
    kErrLocked = 11,
    kErrNoLock = 12,
    kErrIoTimeout = 15,
    kErrIo = 17,
    kErrAbort = 23,
};

// Appends XDR items to a message.
class CXdrWriter {
public:
    CXdrWriter& U32(uint32_t v);
    CXdrWriter& I32(int32_t v) { return U32(uint32_t(v)); }
    CXdrWriter& Bool(bool v) { return U32(v ? 1 : 0); }
    // A variable-length opaque or string: its length, the bytes, zeros to a multiple of four.
    CXdrWriter& Opaque(const std::string& bytes);
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Reads XDR items from a message; after a read past the end, Ok() is false and every further
// read gives 0 or empty.
class CXdrReader {
public:
    explicit CXdrReader(const std::string& bytes) : m_bytes(bytes) {}
    uint32_t U32();
    int32_t I32() { return int32_t(U32()); }
    bool Bool() { return U32() != 0; }
    // At most max bytes: a longer one fails the reader.
    std::string Opaque(size_t max = 0x7FFFFFFF);
    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_at == m_bytes.size(); }
    // Where the next item starts.
    size_t Position() const { return m_at; }

private:
    const std::string& m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

// The header of a call with AUTH_NONE credentials and verifier.
void WriteCallHeader(CXdrWriter& w, uint32_t xid, uint32_t program, uint32_t version, uint32_t procedure);
// The header of an accepted reply with an AUTH_NONE verifier.
void WriteReplyHeader(CXdrWriter& w, uint32_t xid, uint32_t acceptState);

// A call as a server reads it.
struct CallHeader {
    uint32_t xid = 0, program = 0, version = 0, procedure = 0;
};
// Reads a call header (skipping its credentials and verifier); false when it is none.
bool ReadCallHeader(CXdrReader& r, CallHeader& call);

// Outcome of a reply's header: accepted with kSuccess, or why not.
enum class ReplyState { Success, Denied, NotAccepted, Malformed };
// Reads a reply header for xid; the results follow on Success.
ReplyState ReadReplyHeader(CXdrReader& r, uint32_t xid);

// A message as one record of the stream: its fragments with their marks (one fragment here).
std::string RecordOf(const std::string& message);

// Collects a stream's bytes into whole records.
class CRecordReader {
public:
    // Adds received bytes.
    void Add(const char* data, size_t n);
    // Takes the next whole record into message; false while it has not all arrived. A
    // fragment longer than maxRecord makes the stream bad (Bad()).
    bool Next(std::string& message, size_t maxRecord = 64u << 20);
    bool Bad() const { return m_bad; }

private:
    std::string m_buffer;
    size_t m_at = 0;       // where the first fragment not yet taken starts in m_buffer
    std::string m_record;  // fragments of the record under way
    bool m_bad = false;
};

} // namespace plat::rpc
