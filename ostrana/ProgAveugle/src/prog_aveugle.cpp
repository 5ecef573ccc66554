/*
 * Moves files, traces and flash images between the PC and an instrument over a VISA session. An
 * operation sends a text command through the wrappers over CommandWrite, CommandRead and
 * CommandSetAttribute, then judges the outcome from the answer to an error query, from a counted
 * binary block or from the link status. Commands that carry a quoted name check it first with
 * IsQuotableName. The shared g_state points at the link kind and firmware version, which choose
 * the USB variants. Operations that change the time-out or end suppression restore the normal
 * time-out and switch suppression off before returning.
 */
#include "ostrana/prog_aveugle.h"
#include "platform/safe_file.h"

#include "command_io.h"
#include "ostrana/communication.h"
#include "ostrana/config_texts.h"

#include "platform/cvi_format.h"
#include "platform/cvi_popup.h"
#include "platform/cvi_time.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace ostrana {

namespace {

// The comparison with this is strict: over USB, 1.9 takes the old path and 2.0 the newer one.
constexpr double kFirstVersionRawUsb = 2.0;
constexpr std::size_t kDrainChunk = 65536;

// Fallback targets for g_state, so its pointers can be followed before a link is bound. A DialUSB
// of 0 makes OldUsbFirmware() false although the version 0 is below 2.0.
struct OwnValues {
    int DialUSB = 0;
    double VersionLogiciel = 0;
} g_own;

// Holds addresses, not copies: a value changed in the bound link counts from the next operation
// on.
TransferContext g_state{&g_own.DialUSB, &g_own.VersionLogiciel};

bool OldUsbFirmware()
{
    return *g_state.DialUSB && *g_state.VersionLogiciel < kFirstVersionRawUsb;
}

// taken is wanted where a write may be accepted in part; the piecewise flash loop uses it to find
// where to go on.
ViStatus WriteBytes(ViSession s, const char* bytes, std::size_t n, ViUInt32* taken = nullptr)
{
    return CommandWrite(s, bytes, n, taken);
}

// Sends size() bytes, so zeros inside the text go out too; the flash image relies on this.
ViStatus WriteText(ViSession s, const std::string& text) { return WriteBytes(s, text.data(), text.size()); }

// got tells how many bytes came. Callers test it beside the status, because a read can succeed
// with fewer bytes than asked.
ViStatus ReadBytes(ViSession s, char* into, std::size_t n, std::size_t& got) { return CommandRead(s, into, n, got); }

void Timeout(ViSession s, ViUInt32 ms) { CommandSetAttribute(s, VI_ATTR_TMO_VALUE, ms); }
// While on, the END indicator does not finish a read, so a binary block is read up to the
// requested count or the time-out.
void SuppressEnd(ViSession s, bool on) { CommandSetAttribute(s, VI_ATTR_SUPPRESS_END_EN, on ? VI_TRUE : VI_FALSE); }

// Gives the digit that follows "#" in a block header: 44044 has 5 digits, hence "#544044". Zero
// counts as one digit.
int DecimalDigits(unsigned long long n)
{
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// Searches counted bytes rather than a C string, so a zero in the answer does not end the search.
// The casts to unsigned char are needed because std::tolower is undefined for negative values.
bool Contains(const char* bytes, std::size_t n, const char* pattern, bool caseSensitive)
{
    const std::size_t m = std::strlen(pattern);
    for (std::size_t i = 0; i + m <= n; ++i) {
        std::size_t j = 0;
        while (j < m && (caseSensitive ? bytes[i + j] == pattern[j]
                                       : std::tolower(static_cast<unsigned char>(bytes[i + j])) ==
                                             std::tolower(static_cast<unsigned char>(pattern[j]))))
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

// Reads the answer to an error query into a 512-byte buffer.
ViStatus ReadErrorAnswer(ViSession s, char (&answer)[kAnswerBuffer + 1], std::size_t& got, std::size_t cap)
{
    // The array is one byte longer than the largest read, so the cleared last byte ends the text
    // whatever arrives.
    std::memset(answer, 0, sizeof answer);
    return ReadBytes(s, answer, std::min<std::size_t>(cap, kAnswerBuffer), got);
}

// Throws away bytes that are still coming: count of them, or (count 0) whatever arrives
// until the link stays quiet for a short time-out, at most a file buffer's worth.
void Drain(ViSession s, unsigned long long count)
{
    // With a count of 200036 the reads ask for three times 65536 and then 3428 bytes. A counted
    // drain runs under the time-out already set; only the open-ended one shortens it.
    std::vector<char> sink(kDrainChunk);
    if (count == 0)
        Timeout(s, kTimeoutDrain);
    unsigned long long left = count, drained = 0;
    for (;;) {
        const std::size_t ask = count ? std::size_t(std::min<unsigned long long>(left, kDrainChunk)) : kDrainChunk;
        // Reached in counted mode once nothing is left; the open-ended mode asks for a full chunk
        // each time.
        if (ask == 0)
            break;
        std::size_t got = 0;
        const ViStatus status = ReadBytes(s, sink.data(), ask, got);
        if (count)
            left -= std::min<unsigned long long>(left, got);
        drained += got;
        // A failed or empty read ends both modes. The size limit applies to the open-ended one, so
        // a link that keeps sending cannot hold the caller for ever.
        if (status < 0 || got == 0 || (count == 0 && drained >= kFileBuffer))
            break;
    }
    Timeout(s, kTransferTimeoutNormal);
}

// The header of a block read from the instrument: "#", d, d digits. -1 when it is not one.
struct BlockHeader {
    int digits = 0;
    unsigned long long length = 0;
    ViStatus status = VI_SUCCESS;
    // Lets the caller skip the drain, and its wait, when the instrument sent nothing at all.
    bool gotAny = false;
};

bool ReadBlockHeader(ViSession s, BlockHeader& h)
{
    char head[2] = {};
    std::size_t got = 0;
    h.status = ReadBytes(s, head, 2, got);
    h.gotAny = got > 0;
    // "#0" is refused as well: without length digits there is no count to read by.
    if (got != 2 || head[0] != '#' || head[1] < '1' || head[1] > '9')
        return false;
    h.digits = head[1] - '0';
    // At most nine digits are read, so the length stays below 1000000000 and adding the two end
    // bytes cannot overflow.
    char digits[10] = {};
    h.status = ReadBytes(s, digits, std::size_t(h.digits), got);
    if (got != std::size_t(h.digits))
        return false;
    unsigned long long n = 0;
    for (int i = 0; i < h.digits; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(digits[i])))
            return false;
        n = n * 10 + unsigned(digits[i] - '0');
    }
    h.length = n;
    return true;
}

// Reads until total bytes are in buffer, each read asking for what is missing, stopping at
// the first read that fails. The last read status; got receives the bytes that came.
ViStatus ReadWhole(ViSession s, char* buffer, std::size_t total, std::size_t& got)
{
    // The status alone does not prove a complete block, since an empty read can end the loop with
    // a success status. Callers compare got with what they asked for.
    got = 0;
    ViStatus status = VI_SUCCESS;
    while (got < total) {
        std::size_t n = 0;
        status = ReadBytes(s, buffer + got, total - got, n);
        got += n;
        // Without the test for an empty read, a link that succeeds with nothing would keep this
        // loop turning.
        if (status < 0 || (n == 0 && got < total))
            break;
    }
    return status;
}

// A store or load command followed by its error query.
int StoreOrLoad(ViSession s, const std::string& command, ViUInt32 timeoutMs)
{
    // The commands passed here hold "*wai" before "syst:err?", so the answer comes after the store
    // or load has finished. The read has to wait that long, hence the operation's own time-out.
    Timeout(s, timeoutMs);
    WriteText(s, command);
    char answer[kAnswerBuffer + 1];
    std::size_t got = 0;
    const ViStatus status = ReadErrorAnswer(s, answer, got, kAnswerBuffer);
    Timeout(s, kTransferTimeoutNormal);
    // "0,No error" has 10 characters and its "\n\r" makes 12; a shorter answer is not a complete
    // one.
    if (status < 0 || got < 12 || !Contains(answer, got, "0,No error", true))
        return 1;
    return 0;
}

// For "/x/F1.TRC" this gives "F1.TRC", or "TEMP_FILE.TRC" when temporary is not 0.
std::string InstrumentName(const std::string& path, int temporary)
{
    return temporary ? TempName(path) : FileNamePart(path);
}

// Sends a command that already ends with its error query. The result is -1 unless the answer holds
// "No error" in any letter case; otherwise it is the status of the read.
int FlashStep(ViSession s, const char* command, int timeoutSeconds)
{
    WriteText(s, command);
    char answer[kAnswerBuffer + 1];
    // A negative number of seconds counts as 0, as the unsigned cast would turn it into a huge
    // wait. 25 seconds become 25000 ms.
    Timeout(s, ViUInt32(1000LL * std::max(timeoutSeconds, 0)));
    std::size_t got = 0;
    const ViStatus status = ReadErrorAnswer(s, answer, got, kAnswerBuffer);
    Timeout(s, kTransferTimeoutNormal);
    if (!Contains(answer, got, "No error", false))
        return -1;
    return status;
}

} // namespace

// The reference is writable, so a caller can point the state at values of its own.
TransferContext& TransferState() { return g_state; }

// Keeps addresses inside link, which must therefore outlive the binding or be followed by
// ResetTransferState() or another bind.
void BindTransferState(const InstrumentLink& link)
{
    g_state.DialUSB = &link.DialUSB;
    g_state.VersionLogiciel = link.records.VersionLogiciel;
}

// Clears the fallback values as well as the pointers, so nothing of an earlier link remains in
// use.
void ResetTransferState()
{
    g_own = OwnValues{};
    g_state = TransferContext{&g_own.DialUSB, &g_own.VersionLogiciel};
}

// Keeps just the extension of the path: "C:\Traces\REF1.PER" gives "TEMP_FILE.PER". That extension
// comes from the caller, so the result still needs IsQuotableName.
std::string TempName(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    std::string name = kTempFile;
    // A dot before the last separator belongs to a folder: "/home/a.b/file" gets no extension.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
        name += path.substr(dot);
    return name;
}

// Accepts both kinds of separator; a path that ends with one gives an empty name.
std::string FileNamePart(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

bool IsQuotableName(const std::string& name)
{
    // A quote would close the argument early and a line end would cut the command. The explicit
    // length 4 keeps the zero byte in the set, which a plain C string would lose.
    return name.find_first_of(std::string("\"\r\n\0", 4)) == std::string::npos;
}

// The trace goes into the instrument's temporary file, which RecevoirFichier can fetch with
// temporary set and the same extension. channel counts from 0: 1 is sent as "INT2".
int SauverTrace(ViSession s, const std::string& path, int channel)
{
    const std::string name = TempName(path);
    if (!IsQuotableName(name))
        return kNameRefused;
    return StoreOrLoad(s, cvi::FmtString(":MMEM:STOR:TRAC INT%d,\"%s\"\r*wai\rsyst:err?\r", channel + 1, name),
                       kTimeoutStoreTrace);
}

// Loads the temporary file that EnvoyerFichier leaves under the same extension, so the sending
// comes first. index counts from 0: 2 is sent as "TRACE3".
int ChargerTrace(ViSession s, const std::string& path, int index)
{
    const std::string name = TempName(path);
    if (!IsQuotableName(name))
        return kNameRefused;
    return StoreOrLoad(s, cvi::FmtString(":MMEM:LOAD:TRAC TRACE%d,\"%s\"\r*wai\rsyst:err?\r", index + 1, name),
                       kTimeoutLoadTrace);
}

int EnvoyerFichier(ViSession s, const std::string& path)
{
    const std::string name = TempName(path);
    if (!IsQuotableName(name))
        return kNameRefused;
    // The deleter closes the file on each return below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0)
        return 1;
    const long size = std::ftell(f.get());
    if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0)
        return 1;
    // Clears older errors, so that the answer read below speaks of this transfer.
    WriteText(s, "*CLS\r");
    const std::string header =
        cvi::FmtString("MMEM:DATA \"%s\",#%i%i", name, DecimalDigits((unsigned long long)size), size);
    // The 300 spare bytes leave room for the trailer, which takes 16.
    std::vector<char> out(header.size() + std::size_t(size) + 300);
    std::memcpy(out.data(), header.data(), header.size());
    if (std::fread(out.data() + header.size(), 1, std::size_t(size), f.get()) != std::size_t(size))
        return 1;
    static constexpr char kTrailer[] = "\r*wai\rsyst:err?\r";
    // Header, data and trailer leave in one write, the data being counted by the header. The
    // terminating zero of the trailer is left out.
    std::memcpy(out.data() + header.size() + size, kTrailer, sizeof kTrailer - 1);
    const std::size_t total = header.size() + std::size_t(size) + sizeof kTrailer - 1;
    Timeout(s, kTimeoutSendFile);
    WriteBytes(s, out.data(), total);
    char answer[kAnswerBuffer + 1];
    std::size_t got = 0;
    const ViStatus status = ReadErrorAnswer(s, answer, got, std::size_t(size));
    Timeout(s, kTransferTimeoutNormal);
    if (status < 0 || got < 12 || !Contains(answer, got, "0,No error", true))
        return 1;
    return 0;
}

// Success is a status of 0 or above, possibly a positive one; a caller should not test for 0
// alone.
int RecevoirFichier(ViSession s, const std::string& path, int temporary)
{
    const std::string name = InstrumentName(path, temporary);
    if (!IsQuotableName(name))
        return kNameRefused;
    std::vector<char> buffer(kFileBuffer);
    SuppressEnd(s, true);
    WriteText(s, cvi::FmtString(":MMEM:DATA? \"%s\"\r", name));
    BlockHeader h;
    if (!ReadBlockHeader(s, h)) {
        if (h.gotAny)
            Drain(s, 0);
        SuppressEnd(s, false);
        return -1;
    }
    if (h.length > kMaxFileData) {
        // Takes the refused data and its two end bytes off the link, or they would be read as the
        // answer to the next command.
        Drain(s, h.length + 2);
        SuppressEnd(s, false);
        return -1;
    }
    std::size_t got = 0;
    // The two bytes after the data are read with it to empty the link, but are not written to the
    // file.
    const ViStatus status = ReadWhole(s, buffer.data(), std::size_t(h.length) + 2, got);
    SuppressEnd(s, false);
    // A short block must give a negative result even when the last read reported success.
    if (got < h.length + 2)
        return status < 0 ? int(status) : -1;
    // The PC file is touched only now, with the whole block in memory, so a broken fetch changes
    // nothing on the PC.
    plat::CSafeFile file(path);
    const bool opened = file.Open();
    if (!opened || !file.Write(buffer.data(), std::size_t(h.length)) || !file.Commit()) {
        // The file the instrument sent could not be kept: an older file of that name stays as
        // it was (the new file goes with the writer).
        cvi::MessagePopup(Texte(TitreErreurFichier), Texte(MsgErreurCreationFichier));
        // A value of its own lets the caller tell trouble on the PC from trouble on the link.
        return kPcFileNotWritten;
    }
    return status;
}

// The buffer also receives the two end bytes: 200034 bytes of data need a capacity of 200036. The
// name is sent as given, with no folder removed, and length is set on success alone.
int RecevoirFichierBuff(ViSession s, const std::string& name, char* buffer, std::size_t capacity,
                        std::size_t* length)
{
    if (!IsQuotableName(name))
        return kNameRefused;
    WriteText(s, cvi::FmtString(":MMEM:DATA? \"%s\"\r", name));
    BlockHeader h;
    if (!ReadBlockHeader(s, h)) {
        if (h.gotAny)
            Drain(s, 0);
        return -1;
    }
    // Checked before any data is stored, so a buffer that is too small stays as it was.
    if (h.length + 2 > capacity) {
        SuppressEnd(s, true);
        Drain(s, h.length + 2);
        SuppressEnd(s, false);
        return -1;
    }
    SuppressEnd(s, true);
    std::size_t got = 0;
    const ViStatus status = ReadWhole(s, buffer, std::size_t(h.length) + 2, got);
    SuppressEnd(s, false);
    if (got < h.length + 2)
        return status < 0 ? int(status) : -1;
    if (length)
        *length = std::size_t(h.length);
    return status;
}

// The result is the status of sending the command; the instrument is not asked how the deletion
// went.
int SupprimerFichier(ViSession s, const std::string& path, int temporary)
{
    const std::string name = InstrumentName(path, temporary);
    if (!IsQuotableName(name))
        return kNameRefused;
    const ViStatus status = WriteText(s, cvi::FmtString(":MMEM:DEL \"%s\"\r", name));
    // Clears any error the deletion raised, so a later error query does not report it.
    WriteText(s, "*CLS\r");
    return status;
}

bool IsDownloadableName(const std::string& name)
{
    if (name.size() <= 4 || name.size() > std::size_t(kFileNameMax))
        return false;
    // A separator or ".." could lead outside the intended folder, and a quote would break the
    // commands that fetch and delete.
    if (name.find_first_of("/\\\"") != std::string::npos || name.find("..") != std::string::npos)
        return false;
    // Taken as unsigned, bytes from 0x80 up are not mistaken for control characters.
    for (const unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

namespace {

// One entry of a file list: the name up to its ",", then the second and third fields skipped.
// Gives false when the text ends before the entry does.
bool NextListEntry(const char* answer, std::size_t got, std::size_t& p, std::string& name)
{
    // In "A.TRC,TRC,1\n" the name is "A.TRC" and p ends after the "\n". The name is filled in even
    // when the result is false.
    name.clear();
    while (p < got && answer[p] != ',')
        name += answer[p++];
    if (p >= got)
        return false;
    ++p;  // the name's ","
    bool ended = false;
    // The limit counts the comma, so the second field may have 4 characters; likewise the third
    // below may have 10. A longer field also gives false.
    for (int examined = 0; p < got && examined < 5; ++examined)
        if (answer[p++] == ',') {
            ended = true;
            break;
        }
    if (!ended)
        return false;
    for (int examined = 0; p < got && examined < 11; ++examined) {
        const char c = answer[p++];
        if (c == ',' || c == '\n')
            return true;
    }
    return false;
}

// How many whole entries the list's text holds after the position.
int WholeListEntries(const char* answer, std::size_t got, std::size_t p)
{
    // p is a copy, so counting does not move the caller's position.
    int n = 0;
    std::string name;
    while (NextListEntry(answer, got, p, name))
        ++n;
    return n;
}

}  // namespace

// count carries the capacity of names in and the number of filled entries out.
int ListeFichierScope(ViSession s, int& count, char (*names)[kFileNameEntry])
{
    const int capacity = std::max(count, 0);
    WriteText(s, ":MMEM:CAT?\r");
    cvi::Delay(kWaitFileList);
    // The list is read to its end ("\n\r") whatever its length: a read ends at a buffer's size,
    // or on a serial link at a carriage return inside a name, and what stayed unread would be
    // taken as the answer of the next command.
    std::string answer;
    char chunk[kAnswerBuffer];
    std::size_t got = 0;
    ViStatus status = ReadBytes(s, chunk, kAnswerBuffer, got);
    answer.append(chunk, got);
    if (answer.empty()) {
        count = 0;
        return -1;
    }
    auto ended = [&answer] {
        const std::size_t z = answer.size();
        return z >= 2 && answer[z - 2] == '\n' && answer[z - 1] == '\r';
    };
    int n = 0;
    // Reads the announced number at the head of the list. Both uses of cvi::NumFmtdBytes()
    // directly follow a call of this, because they need the length of that scan: in "7,0,ABC" the
    // names start at offset 4.
    auto announced = [&answer, &n] {
        if (cvi::Scan(answer.c_str(), "%s>%i,0", &n) < 1)
            n = 0;
        return n;
    };
    // A "\n\r" inside a name can end a read before the list does: reading goes on while entries
    // are missing; a read that brings nothing ends it.
    for (int reads = 1; reads < kFileListMaxReads &&
                        (!ended() || (announced() > 0 &&
                                      WholeListEntries(answer.data(), answer.size(),
                                                       std::size_t(cvi::NumFmtdBytes()) + 1) < n));
         ++reads) {
        std::size_t more = 0;
        const ViStatus next = ReadBytes(s, chunk, kAnswerBuffer, more);
        if (more == 0)
            break;
        // Only a read that brought bytes sets the status, so the empty read that ends the list
        // does not make it a failure.
        status = next;
        answer.append(chunk, more);
    }
    if (announced() <= 0) {
        count = 0;
        return status;
    }
    std::size_t p = std::size_t(cvi::NumFmtdBytes()) + 1;
    got = answer.size();
    // Only names the download can fetch and delete are listed: a name it refuses, or one longer
    // than an entry holds, would stay first in the list on every pass and hide the files after it.
    int filled = 0;
    std::string name;
    // Stops at the announced number, at the caller's capacity or at the end of the text, whichever
    // comes first.
    for (int i = 0; i < n && filled < capacity && p < got; ++i) {
        const bool whole = NextListEntry(answer.data(), got, p, name);
        if (!IsDownloadableName(name)) {
            // A refused name takes no entry; if the text also ended inside it, nothing follows to
            // look at.
            if (!whole)
                break;
            continue;
        }
        char* entry = names[filled++];
        std::memset(entry, 0, kFileNameEntry);
        std::memcpy(entry, name.data(), name.size());
        if (!whole)
            break;
    }
    count = filled;
    return status;
}

// samples must have room for kRecordSamples values. They are written after the whole record has
// come, so a failed read leaves them untouched.
int LectureTrace(ViSession s, int channel, std::int32_t* samples, std::int32_t defaultValue)
{
    std::vector<char> record(kRecordBytes);
    SuppressEnd(s, true);
    const bool oldUsb = OldUsbFirmware();
    if (oldUsb) {
        Timeout(s, kTimeoutDrain);
        // Leftover input is drained, but a link that never goes quiet does not hold the caller.
        char sink[4];
        std::size_t got = 0, drained = 0;
        do {
            ReadBytes(s, sink, sizeof sink, got);
            drained += got;
        } while (got > 0 && drained < kFileBuffer);
        Timeout(s, kTimeoutOldUsbRecord);
    }
    WriteText(s, cvi::FmtString("TRAC? INT%i\r", channel + 1));
    char head[2] = {};
    std::size_t got = 0;
    ViStatus status = ReadBytes(s, head, 2, got);
    std::size_t total = 0;
    // The status must be above 0: VISA reports a read that stopped at the requested count with a
    // positive code, while plain VI_SUCCESS is 0.
    if (status > 0 && got == 2 && head[0] == '#' && head[1] >= '1' && head[1] <= '9') {
        char digits[9];
        // The length digits are taken off the link but not used, as the record has a fixed size.
        ReadBytes(s, digits, std::size_t(head[1] - '0'), got);
        ReadWhole(s, record.data(), kRecordBytes, total);
    }
    if (total == std::size_t(kRecordBytes)) {
        SuppressEnd(s, false);
        if (oldUsb)
            Timeout(s, kTransferTimeoutNormal);
        const auto* p = reinterpret_cast<const unsigned char*>(record.data());
        for (int i = 0; i < kRecordSamples; ++i, p += 4) {
            // The bytes come highest first; they are widened as unsigned so that no sign bit
            // spreads.
            const std::uint32_t word = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 |
                                       std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
            // The low 20 bits carry the sample, inverted: 0x12345 gives 0x100000 - 0x12345 =
            // 0xEDCBB. Zero would give 0x100000, outside the range 1 to 0xFFFFF of the others, and
            // becomes the default.
            const std::uint32_t low = word & 0xFFFFF;
            samples[i] = low == 0 ? defaultValue : std::int32_t(0x100000 - low);
        }
        return 0;
    }
    Timeout(s, kTimeoutDrain);
    char sink[4];
    ReadBytes(s, sink, sizeof sink, got);
    SuppressEnd(s, false);
    Timeout(s, kTransferTimeoutNormal);
    return -1;
}

// fileLength is the caller's figure: a shorter file is refused, and of a longer one just that many
// bytes are used.
int LoadFlash(ViSession s, const std::string& path, long fileLength, int timeoutSeconds)
{
    if (fileLength - long(kFlashFileHeader) <= 0)
        return -1;
    // The image is sent only when the file gives all of it: flashing a part of it would
    // leave the instrument without a working program.
    std::string file(std::size_t(fileLength) + 1, '\0');
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
        if (!f || std::fread(file.data(), 1, std::size_t(fileLength), f.get()) != std::size_t(fileLength))
            return -1;
    }
    file.resize(std::size_t(fileLength));
    return LoadFlashImage(s, file, timeoutSeconds);
}

int LoadFlashImage(ViSession s, const std::string& file, int timeoutSeconds)
{
    // Also keeps the subtraction below from wrapping round.
    if (file.size() <= kFlashFileHeader)
        return -1;
    // The file's own header is not sent: with 16 header bytes, a file of 200016 gives "#6200000".
    const long n = long(file.size() - kFlashFileHeader);
    std::string out = cvi::FmtString("*CLS\rZC:CAL:LOADS #%i%i", DecimalDigits((unsigned long long)n), n);
    out.append(file.data() + kFlashFileHeader, std::size_t(n));
    out += '\r';
    const ViUInt32 t = ViUInt32(std::max(timeoutSeconds, 0));
    // Old USB firmware gets one write with three times the usual time-out, and its answer is then
    // awaited with a time-out of its own.
    if (*g_state.DialUSB && OldUsbFirmware()) {
        Timeout(s, 3000 * t);
        WriteText(s, out);
        Timeout(s, kTimeoutOldUsbFlash);
    } else if (*g_state.DialUSB) {
        std::size_t at = 0;
        while (at < out.size()) {
            ViUInt32 taken = 0;
            const ViStatus status =
                WriteBytes(s, out.data() + at, std::min(kFlashPiece, out.size() - at), &taken);
            // Advances by what was accepted, so the rest of a piece taken in part opens the next
            // one.
            at += taken;
            cvi::Delay(kWaitFlashPiece);
            // A stalled link leaves the loop, but the error query still goes out and its answer
            // decides the result.
            if (status < 0 || taken == 0)
                break;
        }
    } else {
        Timeout(s, 1000 * t);
        WriteText(s, out);
    }
    WriteText(s, "\r*WAI\rSYST:ERR?\r");
    char answer[kAnswerBuffer + 1];
    std::size_t got = 0;
    const ViStatus status = ReadErrorAnswer(s, answer, got, kAnswerBuffer);
    Timeout(s, kTransferTimeoutNormal);
    if (!Contains(answer, got, "No error", false))
        return -1;
    return status;
}

int RAZFlash(ViSession s, int timeoutSeconds)
{
    // An erase that the instrument reports as failed stops the upgrade before its download.
    return FlashStep(s, ":*CLS\rZC:CAL:RAZS\r*WAI\rSYST:ERR?\r", timeoutSeconds);
}

// Differs from RAZFlash in its command alone; the waiting and the reading of the verdict are
// shared.
int ReleaseFlash(ViSession s, int timeoutSeconds)
{
    return FlashStep(s, ":*CLS\rZC:CAL:MAJS\r*WAI\rSYST:ERR?\r", timeoutSeconds);
}

} // namespace ostrana
