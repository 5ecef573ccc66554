// The network settings panel (panel 21): the instrument's MAC address and the PC's
// addresses shown, the instrument's IP address, subnet mask and gateway set, checked,
// programmed and stored in `data`, and on a network link the reconnection at the new
// address. Also what the Wi-Fi panel shares with it: the program around the panels.
#pragma once
#include "ostrana/communication.h"
#include "ostrana/reseau.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace ostrana {

// What these panels call of the program around them (the spine, the trace display, the
// control panel, the selection panel). The program points them at its own; until then each
// does nothing and the records are the host's own.
struct HotePanneaux {
    InstrumentLink* link = nullptr;            // `session`, `DialUSB`, `CnxHttp` ...
    int* FenPrinc = nullptr;                   // 50 panel handles
    char* AdresseMAC = nullptr;                // Setup's MAC text (18 bytes)
    std::uint8_t* OctetsIP = nullptr;          // Setup's four IP bytes
    const char* Modele = nullptr;              // Setup's model text
    std::atomic<int>* TacheTraceActivee = nullptr;
    std::function<void(int mode)> FermerAffichageTrace, LancerAffichageTrace;
    std::function<void()> MAJ_controleScope;
    std::function<void()> AffichePanelCom;
    // The selection panel's USB switch set to usb (0 network), then its connect button.
    std::function<void(int usb)> ConnecterAppareil;
    std::function<void(int wifi)> ToutFermer;
    std::function<void(const std::string& title, const std::string& text)> AfficherMessage;
    std::function<void()> EffacerMessage;
    // Tries to reach the instrument `Setup` describes.
    std::function<void()> TestPing;
};
HotePanneaux& Hote();
// Puts the host's own records, emptied, and do-nothing members back.
void ResetHote();
class CSelection;
// Points the host at the selection panel: its link, panel table and `Setup`, its panel,
// its connect command and its live test of the instrument.
void HoteSurSelection(CSelection& selection);

inline constexpr int kPanelNet = 21;
enum NetControl {
    kNetMac = 2,
    kNetIp1 = 3,     // 3-6 the IP bytes
    kNetMask1 = 7,   // 7-10 the mask bytes
    kNetGate1 = 11,  // 11-14 the gateway bytes
    kNetLabelIp = 15,
    kNetLabelMask,
    kNetLabelGate,
    kNetAvance,
    kNetAdressesPC,
    kNetOK,
    kNetFermer,
};

// Waits of the apply sequence, seconds.
inline constexpr double kAttenteReconnexion = 0.1;

extern int ModeAvance;
// The PC's addresses as the panel found them at opening.
extern AdressesPC tIP_PC;
// Lists the PC's addresses into tIP_PC and the text; tests put a fixed list in place.
extern std::function<bool(std::string& texte, AdressesPC& adresses)> ListerAdressesPC;

// 0 when every byte is a mask byte (0, 128, 192 ... 255) and none is above the one before it.
int VerifSmReseau(const std::uint8_t masque[4]);
// 0 when the address lies, under the entered mask, in the network of one of the PC's
// addresses; 1 otherwise.
int CompatibleAvecPC(const std::uint8_t ip[4], const std::uint8_t masque[4], const AdressesPC& pc);

// Registers panel 21's builder and the callback "ConfigNet". Idempotent.
void RegisterPanelNet();
// Loads and fills panel 21 (the caller installs it as a popup); returns its handle.
int CreatePanelNet();
int ConfigNet(int panel, int control, int event, void* data, int eventData1, int eventData2);
void ChangeLanguePanelNet(int panel);

} // namespace ostrana
