// The set-up database `data` (type ConfigScope): the instrument's whole set-up in one
// 1640-byte record, little-endian in memory and in ".CFG" files, big-endian on the wire.
// Fields are reached by name through the table of config_scope_table.h:
//     data[ModeAppareil] = 1;  int on = data[VoieActive[ch]];  char* ip = data[AdresseIPAppareil];
#pragma once
#include "ostrana/config_scope_table.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace ostrana {

inline constexpr std::size_t kConfigScopeSize = 1640;
// The checksum covers the bytes from here to the end.
inline constexpr std::size_t kChecksumStart = 4;

namespace config_detail {

template <class T>
constexpr bool KindHolds(Kind k)
{
    switch (k) {
    case Kind::U8: return std::is_same_v<T, std::uint8_t>;
    case Kind::I16: return std::is_same_v<T, std::int16_t>;
    case Kind::U16:
    case Kind::Bits16: return std::is_same_v<T, std::uint16_t>;
    case Kind::I32: return std::is_same_v<T, std::int32_t>;
    case Kind::U32:
    case Kind::Bits32: return std::is_same_v<T, std::uint32_t>;
    case Kind::F32: return std::is_same_v<T, float>;
    case Kind::Text: return false;
    }
    return false;
}

// The row of a named field; a name, index or type that the table does not have stops
// the build (a throw in a constant expression).
constexpr const ConfigField& Row(std::string_view name, int index)
{
    for (const ConfigField& f : kConfigFields)
        if (name == f.name && f.index == index)
            return f;
    throw "no such field in the set-up database";
}

template <class T>
constexpr T LoadLE(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= std::uint32_t(p[i]) << (8 * i);
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<float>(v);
    else
        return static_cast<T>(v);
}

template <class T>
constexpr void StoreLE(std::uint8_t* p, T value)
{
    std::uint32_t v;
    if constexpr (std::is_same_v<T, float>)
        v = std::bit_cast<std::uint32_t>(value);
    else
        v = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<T>>(value));
    for (std::size_t i = 0; i < sizeof(T); ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace config_detail

// A numeric field of type T at its offset.
template <class T>
struct Field {
    std::uint16_t offset;
};

// A text field of N bytes (terminator included).
template <std::size_t N>
struct TextField {
    std::uint16_t offset;
};

// The four entries of a per-channel field.
template <class F>
struct PerChannel {
    std::array<F, 4> entry;
    constexpr F operator[](int channel) const { return entry.at(static_cast<std::size_t>(channel)); }
};

template <class T>
constexpr Field<T> Named(std::string_view name, int index = -1)
{
    const ConfigField& f = config_detail::Row(name, index);
    if (!config_detail::KindHolds<T>(f.kind) || f.bytes != sizeof(T))
        throw "field type differs from the set-up database table";
    return Field<T>{f.offset};
}

template <std::size_t N>
constexpr TextField<N> NamedText(std::string_view name, int index = -1)
{
    const ConfigField& f = config_detail::Row(name, index);
    if (f.kind != Kind::Text || f.bytes != N)
        throw "text field size differs from the set-up database table";
    return TextField<N>{f.offset};
}

template <class T>
constexpr PerChannel<Field<T>> NamedPerChannel(std::string_view name)
{
    return {{Named<T>(name, 0), Named<T>(name, 1), Named<T>(name, 2), Named<T>(name, 3)}};
}

template <std::size_t N>
constexpr PerChannel<TextField<N>> NamedTextPerChannel(std::string_view name)
{
    return {{NamedText<N>(name, 0), NamedText<N>(name, 1), NamedText<N>(name, 2), NamedText<N>(name, 3)}};
}

// A numeric field of a record, read and written in memory order.
template <class T>
class FieldRef {
public:
    explicit FieldRef(std::uint8_t* p) : m_p(p) {}
    operator T() const { return config_detail::LoadLE<T>(m_p); }
    FieldRef& operator=(T value)
    {
        config_detail::StoreLE<T>(m_p, value);
        return *this;
    }
    FieldRef& operator=(const FieldRef& other) { return *this = T(other); }
    FieldRef& operator|=(T bits) { return *this = T(T(*this) | bits); }
    FieldRef& operator&=(T bits) { return *this = T(T(*this) & bits); }

private:
    std::uint8_t* m_p;
};

struct ConfigScope {
    std::array<std::uint8_t, kConfigScopeSize> bytes{};

    template <class T>
    FieldRef<T> operator[](Field<T> f) { return FieldRef<T>(bytes.data() + f.offset); }
    template <class T>
    T operator[](Field<T> f) const { return config_detail::LoadLE<T>(bytes.data() + f.offset); }
    template <std::size_t N>
    char (&operator[](TextField<N> f))[N] { return *reinterpret_cast<char(*)[N]>(bytes.data() + f.offset); }
    template <std::size_t N>
    const char (&operator[](TextField<N> f) const)[N]
    {
        return *reinterpret_cast<const char(*)[N]>(bytes.data() + f.offset);
    }

    bool operator==(const ConfigScope&) const = default;
};
static_assert(sizeof(ConfigScope) == kConfigScopeSize);

// The named fields.
inline constexpr auto SommeControle = Named<std::uint32_t>("SommeControle");
inline constexpr auto Graticule = Named<std::uint16_t>("Graticule");
inline constexpr auto ModeAffichage = Named<std::uint16_t>("ModeAffichage");
inline constexpr auto ArretAcquisition = Named<std::int16_t>("ArretAcquisition");
inline constexpr auto BaseDeTemps = Named<std::uint16_t>("BaseDeTemps");
inline constexpr auto PositionTrigger = Named<std::int32_t>("PositionTrigger");
inline constexpr auto ModeTrigger = Named<std::uint16_t>("ModeTrigger");
inline constexpr auto EtatVoies = Named<std::uint16_t>("EtatVoies");
inline constexpr auto Decadrage = NamedPerChannel<std::int16_t>("Decadrage");
inline constexpr auto DebutZoom = Named<std::int32_t>("DebutZoom");
inline constexpr auto VoieActive = NamedPerChannel<std::int32_t>("VoieActive");
inline constexpr auto Couplage = NamedPerChannel<std::uint16_t>("Couplage");
inline constexpr auto VoieReference = Named<std::uint16_t>("VoieReference");
inline constexpr auto Holdoff = Named<std::int32_t>("Holdoff");
inline constexpr auto FacteurZoom = Named<float>("FacteurZoom");
inline constexpr auto MinMax = Named<std::uint16_t>("MinMax");
inline constexpr auto ModeAppareil = Named<std::uint16_t>("ModeAppareil");
inline constexpr auto Harmonique = Named<std::uint16_t>("Harmonique");
inline constexpr auto Moyennage = Named<std::uint16_t>("Moyennage");
inline constexpr auto UniteVoie = NamedTextPerChannel<4>("UniteVoie");
inline constexpr auto Sonde = NamedPerChannel<float>("Sonde");
inline constexpr auto Sensibilite = NamedPerChannel<std::uint16_t>("Sensibilite");
// X and Y channels of the XY window.
inline constexpr std::array<Field<std::uint8_t>, 2> VoiesXY = {Named<std::uint8_t>("VoiesXY", 0),
                                                               Named<std::uint8_t>("VoiesXY", 1)};
inline constexpr auto EtatZoom = Named<std::uint16_t>("EtatZoom");
inline constexpr auto FonctionMath = NamedTextPerChannel<100>("FonctionMath");
inline constexpr auto MathActive = NamedPerChannel<std::int32_t>("MathActive");
inline constexpr auto FacteurZoomFFT = Named<float>("FacteurZoomFFT");
inline constexpr auto PositionZoomFFT = Named<std::int32_t>("PositionZoomFFT");
inline constexpr auto EtatZoomFFT = Named<std::uint16_t>("EtatZoomFFT");
inline constexpr auto FenetresTrace = Named<std::uint16_t>("FenetresTrace");
inline constexpr auto CurseursLibres = Named<std::int32_t>("CurseursLibres");
inline constexpr auto ReferenceAffichee = NamedPerChannel<std::int32_t>("ReferenceAffichee");
inline constexpr auto VoiePhase = Named<std::uint16_t>("VoiePhase");
inline constexpr auto ModeCurseurs = Named<std::uint16_t>("ModeCurseurs");
inline constexpr auto EchelleFFT = Named<std::uint16_t>("EchelleFFT");
inline constexpr auto TypeFenetreFFT = Named<std::uint16_t>("TypeFenetreFFT");
inline constexpr auto SourceTrigger = Named<std::uint16_t>("SourceTrigger");
inline constexpr auto NiveauTrigger = NamedPerChannel<std::int16_t>("NiveauTrigger");
inline constexpr auto DecadrageFFT = NamedPerChannel<std::int16_t>("DecadrageFFT");
inline constexpr auto BaseDeTempsAcquisition = Named<std::uint16_t>("BaseDeTempsAcquisition");
inline constexpr auto MemoireAffichee = NamedPerChannel<std::int32_t>("MemoireAffichee");
inline constexpr auto LimiteBande = NamedPerChannel<std::int32_t>("LimiteBande");
inline constexpr auto ConfigChargee = Named<std::int32_t>("ConfigChargee");
inline constexpr auto AdresseIPAppareil = NamedText<16>("AdresseIPAppareil");
inline constexpr auto AcquisitionRepetitive = Named<std::int32_t>("AcquisitionRepetitive");
inline constexpr auto AdresseAuto = Named<std::int32_t>("AdresseAuto");
inline constexpr auto SourceAuxiliaire = Named<std::uint16_t>("SourceAuxiliaire");
inline constexpr auto Retard = Named<std::int32_t>("Retard");
inline constexpr auto NbEvenements = Named<std::int32_t>("NbEvenements");
inline constexpr auto StandardTV = Named<std::uint16_t>("StandardTV");
inline constexpr auto LargeurImpulsion = Named<std::int32_t>("LargeurImpulsion");
inline constexpr auto TypeImpulsion = Named<std::uint16_t>("TypeImpulsion");
inline constexpr auto LigneTV = Named<std::uint16_t>("LigneTV");
inline constexpr auto TypeTrigger = Named<std::uint16_t>("TypeTrigger");
inline constexpr auto CouplageTrigger = NamedPerChannel<std::int16_t>("CouplageTrigger");
inline constexpr auto PenteTrigger = NamedPerChannel<std::int16_t>("PenteTrigger");
inline constexpr auto RejetBruit = NamedPerChannel<std::int16_t>("RejetBruit");
inline constexpr auto CaptureDefauts = Named<std::uint16_t>("CaptureDefauts");
inline constexpr auto DepartDiffere = Named<std::int32_t>("DepartDiffere");
inline constexpr auto IndexDureeEnregistrement = Named<std::uint16_t>("IndexDureeEnregistrement");
inline constexpr auto HeureDepartDiffere = Named<std::uint32_t>("HeureDepartDiffere");
inline constexpr auto NiveauTrigger2 = NamedPerChannel<std::int16_t>("NiveauTrigger2");
inline constexpr auto TypeTriggerRec = NamedPerChannel<std::uint16_t>("TypeTriggerRec");
inline constexpr auto NomFichierRappele = NamedText<40>("NomFichierRappele");
inline constexpr auto PenteSecteur = Named<std::int16_t>("PenteSecteur");
inline constexpr auto NiveauTriggerExterne = Named<std::int16_t>("NiveauTriggerExterne");
inline constexpr auto MasqueSousReseau = NamedText<16>("MasqueSousReseau");
inline constexpr auto Passerelle = NamedText<16>("Passerelle");
inline constexpr auto PalettePersistance = Named<std::int32_t>("PalettePersistance");
inline constexpr auto DureePersistance = Named<std::uint16_t>("DureePersistance");

// The set-up database of the connected instrument.
extern ConfigScope data;

// The default image: every field at its table default, the checksum word 0xDEAD.
const ConfigScope& DefaultConfigScope();

// Bitwise NOT of the 32-bit sum of count bytes, each taken as 0-255.
std::uint32_t Checksum(const void* bytes, std::size_t count);
// Checksum of bytes 4-1639 of a record (the same in either byte order).
std::uint32_t RecordChecksum(const ConfigScope& record);

// Converts a record in place between wire order and memory order (either way).
void ConversionEndianDatabase(ConfigScope& record);

// Reverses one field's bytes in place: kind 0 two bytes, 1 four, 2 eight; any other kind
// leaves it.
void BigToLittleEndian(int kind, void* field);

// Sets `data` to the defaults, keeping the instrument's IP address text.
void InitDatabase();

// Loads a ".CFG" file into `data`: 1 when it was read whole, its checksum matched and no
// probe factor is 0; else 0 with the file's message (none for a probe factor 0), and
// `data` as it was. With fullLoad 0 the network fields keep their values.
int ChargeConfigScope(const std::string& path, int fullLoad);

// Writes `data` to a ".CFG" file: the record and the two bytes 0A 0D.
void SauveConfigScope(const std::string& path);

} // namespace ostrana
