// Bulk transfers on the command session: whole files of the instrument's memory in both
// directions (definite-length blocks "#", a digit d, d digits of the length L, L bytes),
// the instrument's file list, a channel's raw 200002-byte record and the steps of a
// firmware upgrade. Trace files travel as the instrument file "TEMP_FILE" followed by the
// PC file's extension. The operations take no lock: their callers hold DialCom.
//
// The I/O time-out always ends at 3000 ms and the suppress-end-indicator switch (on only
// while a block is read) always ends off. A block longer than the buffer it is read into
// is refused and drained from the link; an instrument name that would break a quoted
// command (a quote, CR or LF) is never sent.
#pragma once
#include "ostrana/langue.h"
#include "platform/visa.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrana {

// Time-outs, ms.
inline constexpr ViUInt32 kTransferTimeoutNormal = 3000;
inline constexpr ViUInt32 kTimeoutStoreTrace = 30000;
inline constexpr ViUInt32 kTimeoutLoadTrace = 60000;
inline constexpr ViUInt32 kTimeoutSendFile = 45000;
inline constexpr ViUInt32 kTimeoutDrain = 100;
inline constexpr ViUInt32 kTimeoutOldUsbRecord = 5000;
inline constexpr ViUInt32 kTimeoutOldUsbFlash = 5000;

// Waits, seconds.
inline constexpr double kWaitFileList = 0.001;
inline constexpr double kWaitFlashPiece = 0.1;

// Sizes.
inline constexpr std::size_t kFileBuffer = 1000000;   // a fetched file with its two ending bytes
inline constexpr std::size_t kMaxFileData = kFileBuffer - 2;
inline constexpr int kAnswerBuffer = 512;
inline constexpr int kRecordBytes = 200002;           // 50000 samples of 4 bytes and "\n\r"
inline constexpr int kRecordSamples = 50000;
inline constexpr int kFileNameEntry = 300;            // one entry of a file list
inline constexpr int kFileNameMax = 19;
inline constexpr int kFileListMaxReads = 4096;      // reads of one file list (2 MB): its end comes before
inline constexpr std::size_t kFlashPiece = 20000;
inline constexpr std::size_t kFlashFileHeader = 16;

inline constexpr const char* kTempFile = "TEMP_FILE";

// The status of an operation that refuses an instrument name; nothing is written.
inline constexpr ViStatus kNameRefused = -1;
// RecevoirFichier's result when the block came but the PC file could not be written (its
// message was shown).
inline constexpr int kPcFileNotWritten = -2;

// "Cannot create the file." is MsgErreurCreationFichier of the five-language vocabulary (langue.h).

// What the transfers read of the program: the link is USB, and the instrument's firmware
// version (from `Setup`). They point at values of their own until the program sets them.
struct TransferContext {
    const int* DialUSB;
    const double* VersionLogiciel;
};
TransferContext& TransferState();
void ResetTransferState();
class InstrumentLink;
// Points the transfers at a link's USB flag and the firmware version it reads.
void BindTransferState(const InstrumentLink& link);

// "TEMP_FILE" followed by the extension of path (from its last ".", "." included).
std::string TempName(const std::string& path);
// The part of path after its last "/" or "\\".
std::string FileNamePart(const std::string& path);
// True when name may stand inside a quoted MMEM command (no quote, CR, LF or zero byte).
bool IsQuotableName(const std::string& name);

// The instrument stores channel channel+1 as the temporary file: 0 on success, 1 on failure.
int SauverTrace(ViSession s, const std::string& path, int channel);
// The instrument loads the temporary file into trace memory index+1: 0 or 1.
int ChargerTrace(ViSession s, const std::string& path, int index);
// Sends the PC file as the temporary file: 0 or 1.
int EnvoyerFichier(ViSession s, const std::string& path);
// Fetches the temporary file (temporary non-zero) or the instrument file named like the
// path's last part, and writes it to path only when the whole block came. The last read
// status; -1 for a bad or oversized block header; kPcFileNotWritten when the PC file could
// not be written ("FILE ERROR" / "Cannot create the file." shown); kNameRefused.
int RecevoirFichier(ViSession s, const std::string& path, int temporary);
// Fetches the instrument file name into buffer (capacity bytes: the data at its start, then
// the two ending bytes). The last read status; -1 when nothing came, for a bad header or a
// block that does not fit; length (when given) receives the data length of a whole block.
int RecevoirFichierBuff(ViSession s, const std::string& name, char* buffer, std::size_t capacity,
                        std::size_t* length = nullptr);
// Deletes the temporary file or the file named like the path's last part: the status of
// the delete write.
int SupprimerFichier(ViSession s, const std::string& path, int temporary);
// True when a listed instrument file can be downloaded and deleted by its name: more than four
// and at most kFileNameMax characters, no folder part, quote or control character.
bool IsDownloadableName(const std::string& name);
// Lists the instrument's files that can be downloaded into names (count in: its capacity; out:
// the names filled); names it cannot download are passed over. The read status; -1 when nothing came.
int ListeFichierScope(ViSession s, int& count, char (*names)[kFileNameEntry]);
// Reads channel channel+1's record into 50000 samples: 0, or -1 (samples untouched).
int LectureTrace(ViSession s, int channel, std::int32_t* samples, std::int32_t defaultValue);
// Sends the firmware image of a file of fileLength bytes (its 16-byte header dropped): the
// read status of the error query, -1 on an instrument error.
int LoadFlash(ViSession s, const std::string& path, long fileLength, int timeoutSeconds);
// The same with the whole file already in memory (its 16-byte header included).
int LoadFlashImage(ViSession s, const std::string& file, int timeoutSeconds);
// Erases the instrument's program memory: the read status, -1 on an instrument error.
int RAZFlash(ViSession s, int timeoutSeconds);
// Sends the flash update command: the read status, -1 on an instrument error.
int ReleaseFlash(ViSession s, int timeoutSeconds);

} // namespace ostrana
