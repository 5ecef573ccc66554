// ".CFG" files: the set-up database in memory order, followed by a line feed and a
// carriage return.
#include "ostrana/config_scope.h"
#include "platform/safe_file.h"
#include "ostrana/config_texts.h"

#include "platform/cvi_popup.h"

#include <cstdio>
#include <cstring>

namespace ostrana {
namespace {

constexpr std::size_t kFileTrailer = 2;

struct File {
    std::FILE* f;
    ~File()
    {
        if (f)
            std::fclose(f);
    }
};

// A network field (an address, a mask) kept as the set-up has it, all its 16 bytes: its
// readers take it as a text of at most 16 characters.
void CopyNetworkText(char (&to)[16], const char (&from)[16]) { std::memcpy(to, from, sizeof to); }

} // namespace

int ChargeConfigScope(const std::string& path, int fullLoad)
{
    File file{std::fopen(path.c_str(), "rb")};
    if (!file.f) {
        cvi::MessagePopup(Texte(TitreErreurFichier), Texte(MsgErreurOuvertureFichierConfig));
        return 0;
    }
    // The file is read into a scratch record; `data` changes only when it is accepted.
    ConfigScope loaded;
    std::uint8_t rest[kFileTrailer + 1];
    const std::size_t n = std::fread(loaded.bytes.data(), 1, kConfigScopeSize, file.f);
    const std::size_t extra = n == kConfigScopeSize ? std::fread(rest, 1, sizeof rest, file.f) : 0;
    if (n != kConfigScopeSize || extra > kFileTrailer || loaded[SommeControle] != RecordChecksum(loaded)) {
        cvi::MessagePopup(Texte(TitreErreurChecksum), Texte(MsgErreurFichierConfig));
        return 0;
    }
    if (!fullLoad) {
        loaded[AdresseAuto] = data[AdresseAuto];
        CopyNetworkText(loaded[AdresseIPAppareil], data[AdresseIPAppareil]);
        CopyNetworkText(loaded[MasqueSousReseau], data[MasqueSousReseau]);
        CopyNetworkText(loaded[Passerelle], data[Passerelle]);
    }
    for (int ch = 0; ch < 4; ++ch)
        if (loaded[Sonde[ch]] == 0.0f)
            return 0;
    loaded[ConfigChargee] = 1;
    data = loaded;
    return 1;
}

void SauveConfigScope(const std::string& path)
{
    plat::CSafeFile file(path);
    if (!file.Open()) {
        cvi::MessagePopup(Texte(TitreErreurFichier), Texte(MsgErreurCreationFichierConfig));
        return;
    }
    data[SommeControle] = RecordChecksum(data);
    // A recorder set-up is saved stopped; `data` keeps its own state.
    ConfigScope saved = data;
    if (saved[ModeAppareil] == 1) {
        saved[ArretAcquisition] = 1;
        saved[SommeControle] = RecordChecksum(saved);
    }
    static constexpr std::uint8_t kTrailer[kFileTrailer] = {0x0A, 0x0D};
    const bool ok = file.Write(saved.bytes.data(), kConfigScopeSize) && file.Write(kTrailer, kFileTrailer) &&
                    file.Commit();
    if (!ok)
        cvi::MessagePopup(Texte(TitreErreurFichier), Texte(MsgErreurCreationFichierConfig));
}

} // namespace ostrana
