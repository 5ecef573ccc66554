/*
 * Encodes and decodes ONC RPC messages in XDR form, as big-endian 32-bit words and length-prefixed
 * byte strings padded to four. The reader moves a position forward and remembers a failure, so a
 * caller can read several fields and check Ok() once after them. The header functions work on top
 * of the writer and the reader. For a byte stream, RecordOf puts a record mark before a message,
 * and CRecordReader collects arriving bytes and joins fragments back into messages.
 */
#include "platform/onc_rpc.h"

namespace plat::rpc {

CXdrWriter& CXdrWriter::U32(uint32_t v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    m_bytes.append(b, 4);
    return *this;
}

CXdrWriter& CXdrWriter::Opaque(const std::string& bytes)
{
    U32(uint32_t(bytes.size()));
    m_bytes += bytes;
    // The outer remainder makes the padding zero when the size is already a multiple of four: 5
    // bytes get 3 zeros, 8 get none.
    m_bytes.append((4 - bytes.size() % 4) % 4, '\0');
    return *this;
}

uint32_t CXdrReader::U32()
{
    // The position moves only past bytes known to be there, so the subtraction cannot wrap. After
    // one failure, later reads give 0 and leave the position alone.
    if (!m_ok || m_bytes.size() - m_at < 4) {
        m_ok = false;
        return 0;
    }
    const auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(m_bytes[m_at + i])); };
    const uint32_t v = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    m_at += 4;
    return v;
}

std::string CXdrReader::Opaque(size_t max)
{
    const uint32_t n = U32();
    // Summed as size_t, so with 64-bit sizes a length near the 32-bit maximum does not wrap to a
    // small number and pass the check below.
    const size_t padded = size_t(n) + (4 - n % 4) % 4;
    if (!m_ok || n > max || m_bytes.size() - m_at < padded) {
        m_ok = false;
        return {};
    }
    std::string out = m_bytes.substr(m_at, n);
    m_at += padded;
    return out;
}

void WriteCallHeader(CXdrWriter& w, uint32_t xid, uint32_t program, uint32_t version, uint32_t procedure)
{
    w.U32(xid).U32(kCall).U32(2).U32(program).U32(version).U32(procedure);
    w.U32(0).U32(0);  // credentials: AUTH_NONE, empty
    w.U32(0).U32(0);  // verifier
}

void WriteReplyHeader(CXdrWriter& w, uint32_t xid, uint32_t acceptState)
{
    w.U32(xid).U32(kReply).U32(kMsgAccepted);
    w.U32(0).U32(0);  // verifier: AUTH_NONE, empty
    w.U32(acceptState);
}

bool ReadCallHeader(CXdrReader& r, CallHeader& call)
{
    call.xid = r.U32();
    if (r.U32() != kCall || r.U32() != 2)
        return false;
    call.program = r.U32();
    call.version = r.U32();
    call.procedure = r.U32();
    for (int i = 0; i < 2; ++i) {  // credentials and verifier: a flavour and its body
        r.U32();
        // 400 bytes is the RPC standard's limit for such a body. A longer one fails the reader,
        // which the final Ok() reports.
        r.Opaque(400);
    }
    return r.Ok();
}

ReplyState ReadReplyHeader(CXdrReader& r, uint32_t xid)
{
    if (r.U32() != xid || r.U32() != kReply || !r.Ok())
        return ReplyState::Malformed;
    const uint32_t state = r.U32();
    if (state == kMsgDenied)
        return r.Ok() ? ReplyState::Denied : ReplyState::Malformed;
    if (state != kMsgAccepted)
        return ReplyState::Malformed;
    r.U32();
    r.Opaque(400);
    const uint32_t accept = r.U32();
    if (!r.Ok())
        return ReplyState::Malformed;
    return accept == kSuccess ? ReplyState::Success : ReplyState::NotAccepted;
}

std::string RecordOf(const std::string& message)
{
    CXdrWriter w;
    // The top bit marks the last fragment and the other 31 hold the length: a 40-byte message gets
    // the mark 0x80000028.
    w.U32(0x80000000u | uint32_t(message.size()));
    return w.Bytes() + message;
}

void CRecordReader::Add(const char* data, size_t n)
{
    // What was taken goes once per arrival, not once per fragment: a stream of many small
    // fragments costs what its bytes cost.
    if (m_at) {
        m_buffer.erase(0, m_at);
        m_at = 0;
    }
    m_buffer.append(data, n);
}

// Gives one message per call, so call it after Add until it returns false. False means either that
// more bytes are needed or that a record was too long, and after the latter no further message
// comes out.
bool CRecordReader::Next(std::string& message, size_t maxRecord)
{
    while (!m_bad && m_buffer.size() - m_at >= 4) {
        const auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(m_buffer[m_at + i])); };
        const uint32_t mark = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
        const size_t length = mark & 0x7FFFFFFFu;
        // Checked from the mark alone, before the data arrives. Counting what m_record already
        // holds keeps many small fragments from adding up past the limit.
        if (length > maxRecord || m_record.size() + length > maxRecord) {
            m_bad = true;
            return false;
        }
        // The position stays on the mark, so the next call reads it again once more bytes are in.
        if (m_buffer.size() - m_at < 4 + length)
            return false;
        m_record.append(m_buffer, m_at + 4, length);
        m_at += 4 + length;
        if (mark & 0x80000000u) {
            message.swap(m_record);
            m_record.clear();
            return true;
        }
    }
    return false;
}

} // namespace plat::rpc
