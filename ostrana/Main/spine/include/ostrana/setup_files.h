// The program's settings on the PC: the settings file "setup.7up" (language, current
// instrument, spreadsheet folder, logic-analyzer path) and one binary set-up file per
// instrument ("<name>.ini": `Setup`, the reference traces) with its set-up database beside
// it ("<name>.ini.CFG"). Both live in the data folder `RepConfigCourant`, which stands for
// the program folder (a setting; $XDG_DATA_HOME/Ostrana by default).
#pragma once
#include "ostrana/langue.h"
#include "ostrana/trace_state.h"
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrana {

static_assert(std::endian::native == std::endian::little, "Setup is stored in memory order");

inline constexpr int kPathSize = 300;

// One saved window place, in pixels.
struct Fenetre {
    std::int32_t top, left, height, width;
};

// Per-instrument program settings, stored raw in the ".ini" file (its offsets are the file's).
#pragma pack(push, 1)
struct SetupAppli {
    char Modele[10];
    char InfoIdent[10];
    char NumeroSerie[20];
    char AdresseMAC[18];
    std::uint8_t OctetsIP[4];  // most significant first
    std::uint8_t spare1[6];
    char RepSetup[kPathSize];
    char RepTrace[kPathSize];
    char RepRecorder[kPathSize];
    char RepFonction[kPathSize];
    char RepMAJ[kPathSize];
    std::int32_t LiaisonUSB;
    std::uint8_t spare2[4];
    double VersionLogiciel;
    std::int32_t FFTOuverte;
    // [0] main window, [1] trace window, [2] FFT, [3] XY, [4] zoom, [5] zoom information,
    // [6] measurement panel
    Fenetre Fenetres[7];
    std::int32_t InfosVoies;
    std::int32_t Persistance;
    std::uint8_t spare3[4];
};
#pragma pack(pop)
static_assert(sizeof(SetupAppli) == 1712);
static_assert(offsetof(SetupAppli, OctetsIP) == 58 && offsetof(SetupAppli, RepSetup) == 68);
static_assert(offsetof(SetupAppli, LiaisonUSB) == 1568 && offsetof(SetupAppli, VersionLogiciel) == 1576);
static_assert(offsetof(SetupAppli, Fenetres) == 1588 && offsetof(SetupAppli, InfosVoies) == 1700);

// The ".ini" file: header, Setup, PtRef, UnitRef, PtRefFFT, UnitRefFFT, trailer.
inline constexpr const char* kIniHeader = "Ostrana SETUP\n#BEGIN\n";
inline constexpr const char* kIniTrailer = "\n#END\n";
inline constexpr std::size_t kIniDataSize = 1712 + 8000 + 120 + 20000 + 120;  // 29952
inline constexpr std::size_t kIniFileSize = 21 + kIniDataSize + 6;           // 29979
inline constexpr std::size_t kMarkerSearch = 49;  // "#BEGIN" is looked for in the first bytes

// --- program-wide state of the settings -----------------------------------------------
extern SetupAppli Setup;
// PtRef, UnitRef, PtRefFFT, UnitRefFFT and RazTableauPtRef: the trace display's
// (ostrana/trace_state.h), saved whole in the ".ini" file.

extern char NomFichierScope[kPathSize]; // current instrument (its ".ini" name without extension)
extern char RepertoireExcel[kPathSize]; // spreadsheet working folder
extern char PathVelmora[kPathSize];     // logic-analyzer program
extern std::string RepConfigCourant;    // the data folder
extern int HautMonitor, LargMonitor;    // the monitor showing the start panel
extern int PremConnect;                 // set by the first-run sequence

// The data folder: ~/.config/Ostrana/ostrana.ini [Paths] DataFolder, else
// $XDG_DATA_HOME/Ostrana (~/.local/share/Ostrana); created when missing.
std::string DataFolderSetting();
// A file of the data folder.
std::string DataPath(const std::string& name);

// Clears the reference trace of channel 0-3 (when its first point is set) and its unit
// texts; 55 clears all four. Other values change nothing.

// The folder of the program, where its help documents and bitmaps lie.
extern std::string RepProgramme;

// Installs the help document of the current language: "help/Ostrana_<gb|fr|de|es|it>.pdf"
// beside the program is copied to "Ostrana.pdf" in the data folder (any old copy deleted).
void MAJ_FichierAide();

// Reads "setup.7up"; runs the first-run sequence when it says the program never ran.
void ChargeConfig();
// Writes "setup.7up" (CR LF line ends); silently nothing when it cannot be created.
void SauveConfig();

// Reads the ".ini" and its ".CFG" into Setup, the references and `data`; with defaultsOnly,
// or a file that cannot be opened, sets the defaults. 1 when the ".CFG" loaded, else 0.
int LireSetupAveugle(const std::string& path, int defaultsOnly);
// The Setup record of an ".ini" file, without touching the program's; false when the file is
// none.
bool LireSetupFichier(const std::string& path, SetupAppli& setup);
// The instrument stored for the network box of this serial number: the name of its ".ini" in
// the data folder (the one named `preferred` first, then in name order), empty when none is.
std::string EntreeDuBoitierReseau(const char* serial, const char* preferred);
// Writes the ".ini" and the ".CFG" beside it; false when the ".ini" could not be written (its
// message shown), the older file left as it was.
bool SauverSetupAveugle(const std::string& path);

// The texts of these operations come from the five-language vocabulary (langue.h).
extern const char* const TitreErreurFichier5[5];
// The text of the current language.
inline const char* Txt(const char* const texts[5]) { return texts[LangueAppli >= 0 && LangueAppli < 5 ? LangueAppli : 0]; }

} // namespace ostrana
