// The Wi-Fi panel (panel 38) and its signal-level popup (panel 22): the module's records 3
// and 8 read in monitor mode, network name, mode, security, encryption and key edited,
// records programmed, the access-point test with its five bars, and the switch of the link
// to Wi-Fi with the reconnection over the network.
#pragma once
#include "ostrana/config_net.h"
#include "ostrana/wifi_records.h"

namespace ostrana {

inline constexpr int kPanelWifi = 38;
inline constexpr int kPanelNiveau = 22;
enum WifiControl {
    kWifiQuitter = 2, kWifiActiver, kWifiNom, kWifiTest, kWifiMode0, kWifiMode1, kWifiSecurite,
    kWifiOption, kWifiChiffrement, kWifiCleAscii, kWifiNumeroCle, kWifiCleHex, kWifiPassphrase,
    kWifiProgrammer, kWifiDefaut, kWifiTitre1, kWifiTitre2, kWifiAdresse,
};
enum NiveauControl { kNiveauQuitter = 2, kNiveauTexte, kNiveauBarre1 };  // bars 4-8, weakest first

// Fixed pauses of the module, seconds.
inline constexpr double kAttenteRecord = 0.3;
inline constexpr double kAttenteRunStop = 1.0;
inline constexpr double kAttenteActivation = 5.0;
inline constexpr double kAttentePing = 1.0;
inline constexpr ViUInt32 kTimeoutIdentWifi = 30000;
inline constexpr int kLectureRecord = 317;   // characters of a record frame read
inline constexpr int kTailleScan = 5000;
inline constexpr int kLectureIdent = 150;
inline constexpr int kCouleurBarreEteinte = 0x808080;
// What the key fields show instead of a key the module holds: 65 bullets.
std::string MasqueCle();

extern RecordWifi TabRecord3, TabRecord8, TabRecord9;
extern int ModifKey, ModifProg, ModifDefaut;

// Registers the builders of panels 38 and 22 and the callbacks "ConfigWifi" and "NiveauWifi".
void RegisterPanelsWifi();
// Opens the Wi-Fi panel as a popup, or nothing visible when the module cannot be read.
void CreatePanelWIFI();
int ConfigWifi(int panel, int control, int event, void* data, int eventData1, int eventData2);
int NiveauWifi(int panel, int control, int event, void* data, int eventData1, int eventData2);
void ChangeLanguePanelWifi(int panel);

} // namespace ostrana
