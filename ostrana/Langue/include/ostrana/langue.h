// The five languages of Ostrana: the language index, the text of a table in it, the plain
// tables beside the texts and the help copy of the current language.
#pragma once
#include "ostrana/langue_textes.h"

#include <functional>
#include <string>

namespace ostrana {

inline constexpr int kNombreLangues = 5;

// 0 English, 1 French, 2 German, 3 Spanish, 4 Italian. Written on the UI thread only.
extern int LangueAppli;

// A language index read from the settings: anything outside 0-4 is English.
int LangueValide(int langue);
// The string of a table (or of an entry of an item family) in the current language.
const char* Texte(const Texts5& texts);
// The same in a given language (English for an index outside 0-4).
const char* TexteEn(const Texts5& texts, int langue);

// Help-file suffix per language, by LangueAppli.
inline constexpr const char* const country[kNombreLangues] = {"gb", "fr", "de", "es", "it"};
// Name and picture of a link kind: 0 Ethernet, 1 USB, 2 Wi-Fi.
inline constexpr const char* const TextCom[3] = {"Ethernet", "USB", "WiFi"};
inline constexpr const char* const TypeCom[3] = {"bitmap/Ethernet.bmp", "bitmap/USB.bmp", "bitmap/Wifi.bmp"};
// Coupling symbols.
inline constexpr const char* const symbCoupl[4] = {"AC", "", "LF", "HF"};

// The number fields' balloons speak the current language (read when one is shown).
void MotsDesChampsNumeriques();

// The Windows-1252 bytes of a UTF-8 text; false when a character has no such byte.
bool ToWindows1252(const char* utf8, std::string& out);

// A named table of the vocabulary; nullptr when no table has that name.
const Texts5* TableNommee(const std::string& name);

// Replaces the help copy "<destination folder>/Ostrana.pdf" by the current language's
// "<program folder>/help/Ostrana_<country>.pdf". Reports nothing: without that file the
// old copy is gone and no new one is there.
void MAJ_FichierAide(const std::string& programFolder, const std::string& destinationFolder);

// The Language submenu of a mode's menu bar: its five items in the order of LangueAppli.
struct MenuLangue {
    int menuBar = 0;
    int items[kNombreLangues] = {};
};
// The language change of the Tools > Language items: the current item loses its check mark,
// LangueAppli becomes k, the help copy follows, and the current mode's window is rebuilt
// (MajPanel with its rebuild flag), which relabels it; under the wait cursor.
void ChangementLangue(int k, const MenuLangue& menu, const std::string& programFolder,
                      const std::string& destinationFolder, const std::function<void()>& rebuild);

// The driver-installation wait panel (9) in the current language.
void ChangeLanguePanelDriver(int panel, int textControl);

} // namespace ostrana
