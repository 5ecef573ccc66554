/*
 * Builds the default set-up image at compile time from the kConfigFields table, and holds the live
 * record `data` with its checksum and byte-order conversion. The same table drives the defaults
 * and the swapping, so static_asserts stop the build when its offsets, widths or swap orders
 * disagree. InitDatabase copies the image into `data`, which the file load and save then share.
 */
#include "ostrana/config_scope.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ostrana {
namespace {

// The table covers the record without gaps or overlaps, in offset order.
constexpr bool TableCoversRecord()
{
    std::size_t at = 0;
    for (const ConfigField& f : kConfigFields) {
        if (f.offset != at || f.bytes == 0)
            return false;
        // Spare bytes count towards the layout, but no default or swap touches them.
        at += f.bytes + f.spare;
    }
    return at == kConfigScopeSize;
}
static_assert(TableCoversRecord(), "the set-up database table must cover its 1640 bytes in order");

// Swapping relies on an order that matches the field's width, and StoreDefault reads through
// f.text for a Text field, so exactly the Text fields must carry a pointer.
constexpr bool OrdersFitWidths()
{
    for (const ConfigField& f : kConfigFields) {
        const bool ok = f.order == Order::AsIs || (f.order == Order::Swap2 && f.bytes == 2) ||
                        ((f.order == Order::Swap4 || f.order == Order::SwapFirst2) && f.bytes == 4);
        if (!ok || (f.kind == Kind::Text) != (f.text != nullptr))
            return false;
    }
    return true;
}
static_assert(OrdersFitWidths());

// Offsets that other parts of the program and the instrument rely on.
static_assert(SommeControle.offset == 0 && ArretAcquisition.offset == 8 && BaseDeTemps.offset == 10);
static_assert(VoieActive[0].offset == 40 && VoieActive[1].offset == 48 && VoieActive[2].offset == 56 &&
              VoieActive[3].offset == 64);
static_assert(Couplage[3].offset == 68 && ModeAppareil.offset == 154 && UniteVoie[0].offset == 166);
static_assert(Sonde[0].offset == 200 && Sonde[3].offset == 212);
static_assert(Sensibilite[0].offset == 220 && Sensibilite[3].offset == 226 && EtatZoom.offset == 244);
// The four texts lie 100 bytes apart, and the last ends at 648, where MathActive starts.
static_assert(FonctionMath[0].offset == 248 && FonctionMath[3].offset == 548);
static_assert(MathActive[0].offset == 648 && MathActive[3].offset == 660);
static_assert(FacteurZoomFFT.offset == 680 && PositionZoomFFT.offset == 684 && FenetresTrace.offset == 690);
static_assert(ReferenceAffichee[0].offset == 736 && ReferenceAffichee[3].offset == 748);
static_assert(VoiePhase.offset == 752 && ModeCurseurs.offset == 776);
static_assert(SourceTrigger.offset == 860 && DecadrageFFT[0].offset == 870 && DecadrageFFT[3].offset == 876);
static_assert(BaseDeTempsAcquisition.offset == 878 && ConfigChargee.offset == 992);
static_assert(AdresseIPAppareil.offset == 1170 && AdresseAuto.offset == 1240);
static_assert(MasqueSousReseau.offset == 1480 && Passerelle.offset == 1496);
static_assert(PalettePersistance.offset == 1628 && DureePersistance.offset == 1632);

// Expects zeroed bytes at p: a text is cut at f.bytes - 1 characters and its terminator is a byte
// left untouched. Integers go low byte first, so -25000 (0xFFFF9E58) is stored as 58 9E FF FF.
constexpr void StoreDefault(std::uint8_t* p, const ConfigField& f)
{
    using namespace config_detail;
    if (f.kind == Kind::Text) {
        for (std::size_t i = 0; f.text[i] && i + 1 < f.bytes; ++i)
            p[i] = static_cast<std::uint8_t>(f.text[i]);
        return;
    }
    if (f.kind == Kind::F32) {
        StoreLE<float>(p, static_cast<float>(f.number));
        return;
    }
    // Integers in two's complement of the field's width.
    const auto v = static_cast<std::uint32_t>(static_cast<std::int64_t>(f.number));
    for (std::size_t i = 0; i < f.bytes; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr ConfigScope BuildDefaults()
{
    ConfigScope r{};
    for (const ConfigField& f : kConfigFields)
        StoreDefault(r.bytes.data() + f.offset, f);
    return r;
}

constexpr ConfigScope kDefaults = BuildDefaults();
static_assert(kDefaults.bytes[0] == 0xAD && kDefaults.bytes[1] == 0xDE && kDefaults.bytes[2] == 0);
static_assert(kDefaults.bytes[916] == 0xFF && kDefaults.bytes[919] == 0xFF);

void Reverse(std::uint8_t* p, std::size_t n) { std::reverse(p, p + n); }

} // namespace

ConfigScope data;

const ConfigScope& DefaultConfigScope() { return kDefaults; }

// Complement of the plain byte sum, so the order of the bytes does not matter: 1, 2, 0xFF add up
// to 258 and give 0xFFFFFEFD.
std::uint32_t Checksum(const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += p[i];
    return ~sum;
}

std::uint32_t RecordChecksum(const ConfigScope& record)
{
    return Checksum(record.bytes.data() + kChecksumStart, kConfigScopeSize - kChecksumStart);
}

// Works in place and is its own inverse, so one call serves both directions. SwapFirst2 turns 01
// 00 00 00 into 00 01 00 00 and leaves the last two bytes alone.
void ConversionEndianDatabase(ConfigScope& record)
{
    for (const ConfigField& f : kConfigFields) {
        std::uint8_t* p = record.bytes.data() + f.offset;
        switch (f.order) {
        case Order::AsIs: break;
        case Order::Swap2:
        case Order::Swap4: Reverse(p, f.bytes); break;
        case Order::SwapFirst2: Reverse(p, 2); break;
        }
    }
}

// Kinds 0, 1 and 2 reverse 2, 4 and 8 bytes, which `field` must hold; another kind changes
// nothing.
void BigToLittleEndian(int kind, void* field)
{
    auto* p = static_cast<std::uint8_t*>(field);
    switch (kind) {
    case 0: Reverse(p, 2); break;
    case 1: Reverse(p, 4); break;
    case 2: Reverse(p, 8); break;
    default: break;
    }
}

// The address is set aside first because the assignment overwrites the whole record. The stored
// checksum is not recomputed here; SauveConfigScope does that before writing.
void InitDatabase()
{
    char ip[16];
    std::memcpy(ip, data[AdresseIPAppareil], sizeof ip);
    data = kDefaults;
    std::memcpy(data[AdresseIPAppareil], ip, sizeof ip);
    constexpr Field<std::uint16_t> kFixed[] = {{1300}, {1302}, {1304}, {1306}};
    constexpr std::uint16_t kValues[] = {4, 2, 1, 5};
    for (int i = 0; i < 4; ++i)
        data[kFixed[i]] = kValues[i];
    data[ConfigChargee] = 1;
    data[ArretAcquisition] = 1;
}

} // namespace ostrana
