// The frames in which the Wi-Fi module exchanges its configuration records: hexadecimal
// record lines (':' count, address high and low byte, type, data, checksum, as two upper-case
// hexadecimal digits each, then CR LF), ended by ":00000001FF\r". The data records the
// program writes have type 0x10. Pure text and byte work on the caller's buffers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrana {

inline constexpr int kTrameOctetsParLigne = 32;      // data bytes of one record line at most
inline constexpr std::uint8_t kTypeDonneesWifi = 0x10;
inline constexpr int kTailleRecordWifi = 128;        // the module's record buffers
inline constexpr int kOctetsRecordEnvoyes = 126;     // what a frame carries of a record
inline constexpr int kTailleTrameWifi = 350;         // the callers' frame buffers
inline constexpr const char* kFinTrame = ":00000001FF\r";

// Reader results besides the byte count.
inline constexpr int kTrameMauvaiseLigne = -1;  // checksum, a line cut short or too long
inline constexpr int kTrameMauvaiseAdresse = -2;  // a gap, or more than the record holds

// Writes the frame of length bytes with record type `type` into out (zero-filled by the
// caller, TailleTrame(length) + 1 bytes at least); returns the characters written.
int ConstruireTrameMatchPort(const std::uint8_t* data, std::uint32_t length, std::uint8_t type, char* out);
// Characters of the frame for length bytes.
std::size_t TailleTrame(std::uint32_t length);
// Two's complement of the 8-bit sum of the bytes.
std::uint8_t ChecksumRecord(const std::uint8_t* bytes, std::uint32_t length);
// Reads the frame in the first textSize characters of text (a zero ends it sooner) into out,
// which holds capacity bytes: the data bytes read, or kTrameMauvaiseLigne for a bad checksum,
// a line that is cut, uneven or longer than 32 data bytes, or a text that ends before the
// end record; kTrameMauvaiseAdresse for an address that does not continue the data so far
// or data beyond capacity. Nothing is written past capacity; the lines before a bad one stay
// in out. type receives the record type of each data line.
int ExtraireDataTrameMatchPort(const char* text, std::size_t textSize, std::uint8_t* out, std::size_t capacity,
                               std::uint8_t* type);
// value in the radix (2-36), a leading '-' when negative, upper-case letters above 9;
// text needs 34 bytes for radix 2.
char* itoa(int value, char* text, unsigned radix);
// The value of one hexadecimal digit of either case; 0 for any other character.
int hextoi(char c);

} // namespace ostrana
