#include "ostrana/setup_files.h"
#include "platform/safe_file.h"

#include "ostrana/config_scope.h"
#include "ostrana/panels.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_popup.h"

#include <strings.h>

#include <QSettings>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <vector>

namespace ostrana {

namespace fs = std::filesystem;

SetupAppli Setup{};
char NomFichierScope[kPathSize] = {};
char RepertoireExcel[kPathSize] = {};
char PathVelmora[kPathSize] = {};
std::string RepConfigCourant;
std::string RepProgramme;
int HautMonitor = 1080;
int LargMonitor = 1920;
int PremConnect = 0;

#define OSTRANA_TEXT5(name, text) const char* const name[5] = {text, text, text, text, text}
OSTRANA_TEXT5(TitreErreurFichier5, "FILE ERROR");
#undef OSTRANA_TEXT5

namespace {

// A text copied into a field, cut to the field and always terminated.
template <std::size_t N>
void CopyText(char (&field)[N], std::string_view text)
{
    std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

void Message(const char* const title[5], const char* const text[5])
{
    cvi::MessagePopup(Txt(title), Txt(text));
}

} // namespace

std::string DataFolderSetting()
{
    std::string config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    QSettings settings(QString::fromStdString(config + "/Ostrana/ostrana.ini"), QSettings::IniFormat);
    std::string folder = settings.value("Paths/DataFolder").toString().toStdString();
    if (folder.empty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() + "/Ostrana";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

std::string DataPath(const std::string& name) { return RepConfigCourant + "/" + name; }

void MAJ_FichierAide()
{
    MAJ_FichierAide(RepProgramme, RepConfigCourant);
}

// --- "setup.7up" ------------------------------------------------------------------------

void ChargeConfig()
{
    int done = 0;
    if (std::ifstream in{DataPath("setup.7up"), std::ios::binary}) {
        std::vector<std::string> lines;
        std::string line;
        while (lines.size() < 5 && std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
        lines.resize(5);
        done = std::atoi(lines[0].c_str());
        LangueAppli = std::atoi(lines[1].c_str());
        CopyText(NomFichierScope, lines[2]);
        CopyText(RepertoireExcel, lines[3]);
        CopyText(PathVelmora, lines[4]);
    }
    if (LangueAppli < 0 || LangueAppli > 4)
        LangueAppli = 0;
    if (done != 1) {
        // First run: the language, then the settings are written.
        int language = cvi::LoadPanel(0, kPanelLangue);
        if (language > 0) {
            FenPrinc[kPanelLangue] = language;
            cvi::PlacePanelBesideShown(language);
            cvi::InstallPopup(language);
            cvi::SetWaitCursor(0);
            int panel = 0, control = 0;
            for (;;) {
                if (cvi::GetUserEvent(1, panel, control) != cvi::EVENT_COMMIT)
                    break;  // no person to answer: English
                if (panel == language && control >= 2 && control <= 6) {
                    LangueAppli = control - 2;
                    break;
                }
            }
        }
        // The USB driver installation has no counterpart here (udev rules give the access,
        // README), so neither has its step: unplugging the instrument, the installation's wait
        // and plugging it in again.
        cvi::SetWaitCursor(1);
        MAJ_FichierAide();
        cvi::SetWaitCursor(0);
        if (language > 0) {
            cvi::DiscardPanel(language);
            FenPrinc[kPanelLangue] = 0;
        }
        SauveConfig();
        PremConnect = 1;
        cvi::SetWaitCursor(1);
    }
    if (LangueAppli < 0 || LangueAppli > 4)
        LangueAppli = 0;
    if (RepertoireExcel[0] == 0)
        CopyText(RepertoireExcel, RepConfigCourant);
    // A data folder without its copy of the help (made before the document shipped, or the copy
    // removed since) gets it now, so that Help opens it.
    std::error_code noCopy;
    if (!fs::is_regular_file(DataPath("Ostrana.pdf"), noCopy))
        MAJ_FichierAide();
}

void SauveConfig()
{
    std::ostringstream out;
    out << "1\r\n" << LangueAppli << "\r\n" << NomFichierScope << "\r\n" << RepertoireExcel << "\r\n"
        << PathVelmora << "\r\n";
    plat::WriteFileSafely(DataPath("setup.7up"), out.str());
}

// --- the per-instrument ".ini" ----------------------------------------------------------

namespace {

void SetupDefaults()
{
    RazTableauPtRef(55);
    CopyText(Setup.Modele, "NONAME");
    CopyText(Setup.InfoIdent, "xxx");
    CopyText(Setup.AdresseMAC, "xx-xx-xx-xx-xx-xx");
    CopyText(Setup.RepSetup, RepConfigCourant);
    CopyText(Setup.RepTrace, RepConfigCourant);
    CopyText(Setup.RepRecorder, RepConfigCourant);
    CopyText(Setup.RepFonction, RepConfigCourant + "/FCT");
    CopyText(Setup.RepMAJ, RepConfigCourant);
    Setup.LiaisonUSB = 0;
    InitDatabase();
    data[VoieActive[0]] = 1;
    data[VoieActive[1]] = 1;
    Fenetre (&w)[7] = Setup.Fenetres;
    w[0].top = 30, w[0].left = 5;
    // The trace and FFT windows below the main window, so that at their first places they cover
    // none of its controls: where the screen has room, below it at its tallest (grown for the
    // FFT rows), so that ticking FFT covers no title bar either; else below its tallest mode
    // panel. Side by side, they share the screen's width and the height left below it, and are
    // never smaller than 540 x 380.
    constexpr int kBelowMain = 490, kBelowMainWithFft = 555, kSide = 5, kGap = 10, kFrameBottom = 40;
    constexpr int kLeastWidth = 540, kLeastHeight = 380;
    const int below = std::clamp(HautMonitor - kFrameBottom - kLeastHeight, kBelowMain, kBelowMainWithFft);
    const int width = std::max(kLeastWidth, (LargMonitor - 2 * kSide - kGap) / 2);
    const int height = std::max(kLeastHeight, HautMonitor - below - kFrameBottom);
    w[1] = {below, kSide, height, width};
    w[2] = {below, kSide + width + kGap, height, width};
    w[3] = {520, 25, 360, 440};
    w[4] = {390, 5, 464, 440};
    w[5].top = 440, w[5].left = 450;
    // The measurement panel (190 wide, 390 high) at the screen's right edge, above the trace
    // window it describes.
    w[6].top = 30, w[6].left = std::max(0, LargMonitor - 190 - 20);
}

// The ".ini" contents after its marker, or empty when the file is not one.
bool FindBlocks(const std::vector<char>& file, std::size_t& start)
{
    const std::size_t search = std::min(file.size(), kMarkerSearch);
    for (std::size_t i = 0; i + 6 <= search; ++i) {
        bool match = true;
        for (std::size_t k = 0; k < 6 && match; ++k)
            match = std::toupper(static_cast<unsigned char>(file[i + k])) == "#BEGIN"[k];
        if (match) {
            start = i + 7;
            // Every block and the trailer must be there, and nothing after them.
            return file.size() == start + kIniDataSize + std::strlen(kIniTrailer);
        }
    }
    return false;
}

} // namespace

bool LireSetupFichier(const std::string& path, SetupAppli& setup)
{
    std::ifstream in{path, std::ios::binary};
    if (!in)
        return false;
    std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t start = 0;
    if (!FindBlocks(file, start))
        return false;
    std::memcpy(&setup, file.data() + start, sizeof setup);
    setup.NumeroSerie[sizeof setup.NumeroSerie - 1] = 0;
    return true;
}

std::string EntreeDuBoitierReseau(const char* serial, const char* preferred)
{
    if (!serial || !*serial)
        return {};
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(RepConfigCourant, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".ini") == 0 && it->is_regular_file(ec))
            names.push_back(file.substr(0, file.size() - 4));
    }
    std::sort(names.begin(), names.end());
    const auto first = std::find_if(names.begin(), names.end(),
                                    [&](const std::string& n) { return preferred && strcasecmp(n.c_str(), preferred) == 0; });
    if (first != names.end())
        std::rotate(names.begin(), first, first + 1);
    for (const std::string& n : names) {
        SetupAppli stored{};
        if (LireSetupFichier(DataPath(n + ".ini"), stored) && stored.LiaisonUSB == 0 &&
            strcasecmp(stored.NumeroSerie, serial) == 0)
            return n;
    }
    return {};
}

int LireSetupAveugle(const std::string& path, int defaultsOnly)
{
    std::memset(data[AdresseIPAppareil], 0, sizeof data[AdresseIPAppareil]);
    if (!defaultsOnly) {
        std::ifstream in{path, std::ios::binary};
        if (in) {
            std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            in.close();
            std::size_t start = 0;
            bool read = FindBlocks(file, start);
            if (!read) {
                Message(TitreErreurFichier5, MsgErreurFichierSetup);
                RazTableauPtRef(55);
            } else {
                const char* p = file.data() + start;
                auto take = [&p](void* target, std::size_t n) {
                    std::memcpy(target, p, n);
                    p += n;
                };
                take(&Setup, sizeof Setup);
                take(PtRef, sizeof PtRef);
                take(UnitRef, sizeof UnitRef);
                take(PtRefFFT, sizeof PtRefFFT);
                take(UnitRefFFT, sizeof UnitRefFFT);
                // Texts from the file end within their fields.
                for (char* t : {Setup.Modele, Setup.InfoIdent})
                    t[9] = 0;
                Setup.NumeroSerie[19] = 0;
                Setup.AdresseMAC[17] = 0;
                for (char* t : {Setup.RepSetup, Setup.RepTrace, Setup.RepRecorder, Setup.RepFonction, Setup.RepMAJ})
                    t[kPathSize - 1] = 0;
                for (int ch = 0; ch < 4; ++ch)
                    UnitRef[ch][29] = UnitRefFFT[ch][29] = 0;
                std::snprintf(data[AdresseIPAppareil], sizeof data[AdresseIPAppareil], "%u.%u.%u.%u",
                              Setup.OctetsIP[0], Setup.OctetsIP[1], Setup.OctetsIP[2], Setup.OctetsIP[3]);
                // Every window keeps its title bar on the screen.
                for (Fenetre& w : Setup.Fenetres) {
                    w.top = std::max(w.top, 20);
                    w.top = std::min(w.top, HautMonitor - 20);
                    w.left = std::max(w.left, 0);
                    w.left = std::min(w.left, LargMonitor - 20);
                }
            }
            int loaded = ChargeConfigScope(path + ".CFG", read ? 0 : 1);
            if (loaded == 0)
                InitDatabase();
            return loaded;
        }
        Message(TitreErreurFichier5, MsgErreurOuvertureFichierSetup);
    }
    SetupDefaults();
    return 0;
}

bool SauverSetupAveugle(const std::string& path)
{
    // No instrument chosen yet (the program closed from the new-instrument panel): it has no
    // files, and a ".CFG" would land in whatever folder the program was started from.
    if (path.empty())
        return false;
    bool written = false;
    {
        plat::CSafeFile out(path);
        written = out.Open() && out.Write(kIniHeader, std::strlen(kIniHeader)) &&
                             out.Write(&Setup, sizeof Setup) && out.Write(PtRef, sizeof PtRef) &&
                             out.Write(UnitRef, sizeof UnitRef) && out.Write(PtRefFFT, sizeof PtRefFFT) &&
                             out.Write(UnitRefFFT, sizeof UnitRefFFT) &&
                             out.Write(kIniTrailer, std::strlen(kIniTrailer)) && out.Commit();
        if (!written)
            Message(TitreErreurFichier5, MsgErreurCreationFichierSetup);
    }
    for (int ch = 0; ch < 4; ++ch) {
        if (data[MathActive[ch]])
            data[VoieActive[ch]] = 0;
        if (Link.Appareil2Voies && ch >= 2)
            data[VoieActive[ch]] = 0;
        data[MemoireAffichee[ch]] = 0;
    }
    SauveConfigScope(path + ".CFG");
    return written;
}

} // namespace ostrana
