// The Wi-Fi module's configuration records as the Wi-Fi panel reads and writes them:
// record 8 (mode, security, network name, encryption, key kind and number), record 3 (the
// instrument's MAC address in bytes 82-87), record 9 (the key from byte 7), the fixed
// record-0 frame of the default settings, the key field conversions and the signal level of
// an access-point scan.
#pragma once
#include "ostrana/wifi_trame.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrana {

using RecordWifi = std::uint8_t[kTailleRecordWifi];

// Encryption list values: 1 WEP64, 2 WEP128, 3 TKIP, 4 CCMP, 5 CCMP+WEP, 6 TKIP+WEP, 7 CCMP+TKIP.
enum ChiffrementWifi { kWep64 = 1, kWep128, kTkip, kCcmp, kCcmpWep, kTkipWep, kCcmpTkip };
const char* LibelleChiffrement(int valeur);  // "" outside 1-7

// Record 8 fields.
inline constexpr int kR8Entete = 0, kR8Mode = 1, kR8Securite = 2, kR8Nom = 3, kR8TailleNom = 33;
inline constexpr int kR8Chiffrement2 = 69, kR8TypeCle = 71, kR8NumeroCle = 72, kR8Options = 73;
inline constexpr int kR3Mac = 82;
inline constexpr int kR9Cle = 7;
inline constexpr int kLongueurNomReseau = 32;
inline constexpr int kLongueurPassphrase = 63;

// The list value of the encryption held in bytes 2 (bits 5-7) and 69.
int LireChiffrement(const std::uint8_t* record8);
// Writes the encryption code and second code of a list value (bits 3-4 of byte 2 kept); a
// value outside 1-7 leaves both as they are.
void EcrireChiffrement(std::uint8_t* record8, int valeur);
// Byte 71: 0 a hexadecimal key (second code WEP64 or WEP128), 1 a passphrase.
int TypeCle(int valeur);

// What the panel sets in record 8.
struct ReglagesWifi {
    std::string nom;     // network name, at most 32 characters kept
    int mode = 0;        // 0 or 1
    int securite = 0;    // 0 none, 1 WEP, 2 WPA, 3 WPA2/802.11i
    int option = 0;      // the security option flag
    int chiffrement = 0; // list value, 0 when the list is empty
    int numeroCle = 1;   // 1-4
};
void EcrireRecord8(std::uint8_t* record8, const ReglagesWifi& r);
ReglagesWifi LireRecord8(const std::uint8_t* record8);

// Bytes 82-87 of record 3 from a MAC text of six hexadecimal groups joined by "-"; false
// (record untouched) when the text is no such address.
bool EcrireMacRecord3(std::uint8_t* record3, const char* mac);

// Record 9 for a key: zeroed, then the passphrase with its zero, or the bytes of the complete
// hexadecimal digit pairs, from byte 7 (at most what the record holds past it, zero kept).
void EcrireRecord9(std::uint8_t* record9, int typeCle, const std::string& cle);

// The key fields: the ASCII key as two upper-case digits per character; the hexadecimal key
// after a typed character (a-f raised, any other non-digit last character removed); the
// ASCII key of the complete pairs of a hexadecimal key.
std::string CleAsciiVersHex(const std::string& ascii);
std::string CorrigerCleHex(const std::string& hex);
std::string CleHexVersAscii(const std::string& hex);

// The fixed record-0 frame of the default settings (five lines, 305 characters).
extern const char* const kTrameRecord0;

// The highest level (dBm) in a scan answer of size characters: false when no level can be read.
bool NiveauScan(const char* reponse, std::size_t taille, int& niveau);
// Bars lit (0-5) for a level: above -80, -70, -60, -50 and -40 dBm.
int BarresAllumees(int niveau);
inline constexpr int kNombreBarres = 5;
inline constexpr int kCouleurBarre = 0x00A000;

} // namespace ostrana
