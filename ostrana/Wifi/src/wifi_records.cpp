/*
 * Converts between Wi-Fi settings and raw byte records held by the caller. EcrireRecord8 and
 * LireRecord8 form the pair for the general settings, while EcrireMacRecord3 and EcrireRecord9
 * only write, the one a MAC address, the other a key. One cipher table, indexed by list value
 * minus one, supplies the label, both codes of record 8 and the key type that tells EcrireRecord9
 * to read a key as text or as hex digits. NiveauScan takes the best level from a scan answer, and
 * BarresAllumees turns a level into bars.
 */
#include "ostrana/wifi_records.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace ostrana {

namespace {

struct Codes {
    const char* label;
    std::uint8_t code;    // byte 2, bits 5-7
    std::uint8_t second;  // byte 69
};
// By list value, from 1.
constexpr Codes kChiffrements[] = {
    {"WEP64", 1, 1}, {"WEP128", 2, 2}, {"TKIP", 3, 3}, {"CCMP", 4, 4},
    {"CCMP+WEP", 4, 1}, {"TKIP+WEP", 3, 1}, {"CCMP+TKIP", 4, 3},
};
constexpr int kNombreChiffrements = int(sizeof kChiffrements / sizeof kChiffrements[0]);

const char* const kHex = "0123456789ABCDEF";

bool EstHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Reads a signed decimal integer at text[at..end): false when there are no digits.
bool EntierA(const char* text, std::size_t at, std::size_t end, int& value)
{
    bool negative = false;
    if (at < end && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    long v = 0;
    bool any = false;
    // The limit on v stops the loop before it can overflow: at most 99999 is extended, giving
    // 999999. Digits beyond that are ignored, so "1234567" reads as 123456.
    while (at < end && text[at] >= '0' && text[at] <= '9' && v < 100000) {
        v = v * 10 + (text[at] - '0');
        ++at;
        any = true;
    }
    if (any)
        value = int(negative ? -v : v);
    return any;
}

std::size_t Trouver(const char* text, std::size_t from, std::size_t end, const char* what)
{
    const std::size_t n = std::strlen(what);
    // Adding n to i, rather than subtracting it from end, keeps the unsigned arithmetic right when
    // the range is shorter than the word. Callers compare the result with end to detect a miss.
    for (std::size_t i = from; i + n <= end; ++i)
        if (std::memcmp(text + i, what, n) == 0)
            return i;
    return end;
}

} // namespace

// Each line carries its own checksum as last byte, so a changed data byte needs it recomputed as
// in ChecksumRecord.
const char* const kTrameRecord0 =
    ":20000010000000000004002D00000000000000004C0200001127000000000000C000000059\r\n"
    ":200020100000000000000000000000000000000000000000000000000000000000000000B0\r\n"
    ":200040104C0200001227000000000000C00000000000000000000000000000000000000049\r\n"
    ":1800601000000000000000000000000000000000000000000000000078\r\n"
    ":00000001FF\r\n";

const char* LibelleChiffrement(int valeur)
{
    return valeur >= 1 && valeur <= kNombreChiffrements ? kChiffrements[valeur - 1].label : "";
}

int LireChiffrement(const std::uint8_t* r)
{
    const int code = r[kR8Securite] >> 5;
    const int second = r[kR8Chiffrement2];
    // Mixed ciphers are otherwise decoded as the sum of their codes: 4 and 1 give 5, 4 and 3 give
    // 7. Here 3 and 1 would give 4, which is plain CCMP, hence the separate case.
    if (code == 3 && second == 1)
        return kTkipWep;
    if (second < code)
        return code + second;
    return code;
}

void EcrireChiffrement(std::uint8_t* r, int valeur)
{
    if (valeur < 1 || valeur > kNombreChiffrements)
        return;
    const Codes& c = kChiffrements[valeur - 1];
    // The low five bits hold the security choice and the option, so they are kept; code 4 becomes
    // 0x80.
    r[kR8Securite] = std::uint8_t((r[kR8Securite] & 0x1F) | (c.code << 5));
    r[kR8Chiffrement2] = c.second;
}

int TypeCle(int valeur)
{
    if (valeur < 1 || valeur > kNombreChiffrements)
        return 1;
    // A WEP second code means a key in hex digits (0), even in a mix such as CCMP+WEP; the others
    // take text (1).
    const int second = kChiffrements[valeur - 1].second;
    return second == 1 || second == 2 ? 0 : 1;
}

void EcrireRecord8(std::uint8_t* r, const ReglagesWifi& g)
{
    std::memset(r + kR8Nom, 0, kR8TailleNom);
    std::memcpy(r + kR8Nom, g.nom.data(), std::min<std::size_t>(g.nom.size(), kLongueurNomReseau));
    r[kR8Mode] = std::uint8_t((r[kR8Mode] & 0x0E) | (g.mode & 1) | 0xB0);
    r[kR8Entete] = 0x1F;
    r[kR8Options] |= 1;
    // Bits 5 to 7 survive this line because a chiffrement of 0 leaves the cipher and the key type
    // of the record as they were.
    r[kR8Securite] = std::uint8_t((r[kR8Securite] & ~0x07) | (g.securite & 3) | (g.option ? 4 : 0));
    EcrireChiffrement(r, g.chiffrement);
    if (g.chiffrement != 0)
        r[kR8TypeCle] = std::uint8_t(TypeCle(g.chiffrement));
    r[kR8NumeroCle] = std::uint8_t(g.numeroCle - 1);
}

ReglagesWifi LireRecord8(const std::uint8_t* r)
{
    ReglagesWifi g;
    const char* nom = reinterpret_cast<const char*>(r + kR8Nom);
    // A name of full length has no zero byte behind it, so the search for its end is bounded.
    g.nom.assign(nom, strnlen(nom, kLongueurNomReseau));
    g.mode = r[kR8Mode] & 1;
    g.securite = r[kR8Securite] & 3;
    g.option = (r[kR8Securite] >> 2) & 1;
    g.chiffrement = LireChiffrement(r);
    g.numeroCle = r[kR8NumeroCle] + 1;
    return g;
}

bool EcrireMacRecord3(std::uint8_t* r, const char* mac)
{
    std::uint8_t octets[6];
    if (!mac)
        return false;
    for (int i = 0; i < 6; ++i) {
        const char* g = mac + 3 * i;
        // The tests run from left to right and stop at a terminator, so a short string is not read
        // past its end. The bytes go to the record only once all six pairs have passed.
        if (!EstHex(g[0]) || !EstHex(g[1]) || g[2] != (i < 5 ? '-' : '\0'))
            return false;
        octets[i] = std::uint8_t(hextoi(g[0]) * 16 + hextoi(g[1]));
    }
    std::memcpy(r + kR3Mac, octets, 6);
    return true;
}

void EcrireRecord9(std::uint8_t* r, int typeCle, const std::string& cle)
{
    // An older, longer key must not be sent again behind a new one.
    std::memset(r, 0, kTailleRecordWifi);
    // One byte is held back, so the last byte of the record stays zero even when a long key is
    // cut.
    const std::size_t place = kTailleRecordWifi - kR9Cle - 1;
    if (typeCle == 1) {
        std::memcpy(r + kR9Cle, cle.data(), std::min(cle.size(), place));
        return;
    }
    for (std::size_t i = 0; i + 1 < cle.size() && i / 2 < place; i += 2)
        r[kR9Cle + i / 2] = std::uint8_t(hextoi(cle[i]) * 16 + hextoi(cle[i + 1]));
}

std::string CleAsciiVersHex(const std::string& ascii)
{
    std::string hex;
    for (unsigned char c : ascii) {
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
    }
    return hex;
}

std::string CorrigerCleHex(const std::string& hex)
{
    std::string h = hex;
    if (h.empty())
        return h;
    char& last = h.back();
    // Only the last character is looked at: "1a" becomes "1A" and "12g" becomes "12".
    if (last >= 'a' && last <= 'f')
        last = char(last - 'a' + 'A');
    else if (!((last >= '0' && last <= '9') || (last >= 'A' && last <= 'F')))
        h.pop_back();
    return h;
}

std::string CleHexVersAscii(const std::string& hex)
{
    std::string ascii;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        ascii += char(hextoi(hex[i]) * 16 + hextoi(hex[i + 1]));
    return ascii;
}

bool NiveauScan(const char* t, std::size_t taille, int& niveau)
{
    std::size_t end = 0;
    while (end < taille && t[end] != '\0')
        ++end;
    std::size_t dbm = Trouver(t, 0, end, "dBm");
    if (dbm == end)
        return false;
    bool trouve = false;
    int meilleur = 0;
    // The first level follows the second comma of the answer.
    const std::size_t c1 = Trouver(t, 0, end, ",");
    const std::size_t c2 = c1 == end ? end : Trouver(t, c1 + 1, end, ",");
    int v = 0;
    if (c2 != end && EntierA(t, c2 + 1, end, v)) {
        meilleur = v;
        trouve = true;
    }
    // Every further one follows the first comma from seven characters before its "dBm".
    while ((dbm = Trouver(t, dbm + 3, end, "dBm")) != end) {
        // In "11,-55 dBm" the search starts at the first 1 and the comma leads to -55.
        const std::size_t from = dbm >= 7 ? dbm - 7 : 0;
        const std::size_t comma = Trouver(t, from, end, ",");
        // Levels are negative, so without the test on trouve none would beat the initial 0.
        if (comma != end && EntierA(t, comma + 1, end, v) && (!trouve || v > meilleur)) {
            meilleur = v;
            trouve = true;
        }
    }
    if (trouve)
        niveau = meilleur;
    return trouve;
}

int BarresAllumees(int niveau)
{
    int n = 0;
    // The comparison is strict: -55 passes -80, -70 and -60 and lights three bars, while -80
    // lights none.
    for (int seuil = -80; seuil <= -40 && niveau > seuil; seuil += 10)
        ++n;
    return n;
}

} // namespace ostrana
