// The firmware upgrade (panel 12): an upgrade file checked against the instrument's hardware
// variant, the duration estimated from its size, and the four steps (memory formatting,
// program downloading, program writing, rebooting) run by a worker on a one-thread pool
// while a one-second timer shows the elapsed time and the progress, then reconnects.
//
// The worker touches no panel: its lamps, the bar, the buttons and its failure message are
// posted to the user-interface thread (cvi_deferred.h). `chrono` and `MajOk` are shared with
// it as atomics. The timer's tick first runs what the worker posted, so that a failure's
// message is shown and closed before the tick discards the pool and closes the panel; the
// worker never waits on the user interface, so the discard never waits on a message.
#pragma once
#include "platform/visa.h"

#include <atomic>
#include <functional>
#include <string>

namespace ostrana {

inline constexpr int kPanelMAJ = 12;

// Controls of panel 12.
enum MajControl {
    kMajFichier = 2,     // path of the upgrade file
    kMajParcourir,       // browse
    kMajChrono,          // elapsed time "mm:ss"
    kMajTimer,           // the one-second timer
    kMajBarre,           // progress bar: value = seconds, maximum = the estimate
    kMajEstimation,      // "Automatic update : 2 minutes approx."
    kMajLed1,            // the four step lamps
    kMajLed2,
    kMajLed3,
    kMajLed4,
    kMajDemarrer,        // start
    kMajAnnuler,         // cancel
    kMajTrouver,         // "You can find the file update on the"
    kMajSite,            // the support link
    kMajProgression,     // "In progress ..."
};

// The support link's distance after the support text, in pixels.
inline constexpr int kMajSiteGap = 25;
// Waits of the worker and the reconnection, in seconds (cvi::Delay's clock).
inline constexpr double kMajWaitRestart = 90.0;
inline constexpr double kMajWaitReboot = 25.0;
inline constexpr double kMajWaitWifi = 10.0;
inline constexpr double kMajTimerInterval = 1.0;
// The smallest file whose erase-time estimate is not zero (two 65536-byte blocks); shorter
// files are refused.
inline constexpr long kMajTailleMinimale = 131072;

// --- state shared with the worker -----------------------------------------------------
extern char FichierMaj[300];
extern int tailleMAJ;
extern int dureeRAZ;
extern std::atomic<int> chrono;
extern std::atomic<int> MajOk;  // 0 running or idle, 1 success, -1 failure
extern int poolHandleMAJ;

// What the upgrade needs of the program around it. The spine fills it; tests replace members.
struct MajSoftParts {
    // The instrument link and its kind.
    std::function<ViSession()> session;
    std::function<void()> CloseComm;      // CloseComm(session, 1)
    std::function<void()> CloseCommHTTP;  // when an HTTP session is open; clears CnxHttp
    std::function<bool()> DialUSB, DialWiFi;
    std::function<double()> VersionLogiciel;
    std::function<std::string()> Modele;  // the instrument's model name
    std::function<int()> ModeAppareil;    // 0 or 16 scope, 1 recorder, 2 analyser
    // The last upgrade file (Setup's, 300 characters).
    std::function<std::string()> DernierFichier;
    std::function<void(const std::string&)> SauverDernierFichier;
    // Saves the per-instrument set-up file (SauverSetupAveugle of FichierConfigCourant).
    std::function<void()> SauverSetupAveugle;
    // Stops the trace display of the mode (and clears DialCom).
    std::function<void(int mode)> FermerAffichageTrace;
    std::function<void()> ClosePanelZoomS, ClosePanelZoomR;
    // After a success: the main window discarded, the connection panel shown, its connect
    // button committed.
    std::function<void()> DiscardMainWindow, AffichePanelCom, ConnecterAppareil;
    // The maker's support page for a language (English, or French for the others) and the
    // opening of a web address in the default browser.
    std::function<std::string(int langue)> SupportUrl;
    std::function<void(const std::string& url)> OpenUrl;
    // The panel table (50 handles); panel 12's handle is kept at its number.
    int* FenPrinc = nullptr;
};
MajSoftParts& MajParts();
void ResetMajParts();

// Registers panel 12's builder and the callback `UpgradeAppareil`. Idempotent.
void RegisterPanelMAJ();
// Loads panel 12 (handle in FenPrinc[12]) with its texts, the support link after the support
// text and the stored path; the caller shows it as a modal popup. Returns the handle.
int CreatePanelMAJ();
// Panel 12's texts in the current language.
void ChangeLanguePanelMAJ(int panel);
// The callback of the browse, start and cancel buttons, the timer and the support link.
int UpgradeAppareil(int panel, int control, int event, void* data, int eventData1, int eventData2);
// 0 when the file is an upgrade file for this instrument (tailleMAJ, dureeRAZ, the bar's
// maximum and the estimate then set); -1 after showing why not.
int VerifFichierMAJ(const std::string& path);
// Reads the checked upgrade file whole into image: 0, 1 when it cannot be opened any more, 2 when
// it is no longer the tailleMAJ bytes of an upgrade file for this instrument.
int LireImageMAJ(const std::string& path, std::string& image);
// The upgrade sequence (the pool's function).
int MAJSoft(void* data);

// The duration factor: 5.8 on USB below firmware 2.0, else 5.0.
double FacteurDuree(bool usb, double version);
// The upgrade file's variant check: 1 when the file's first bytes fit the model name.
bool FichierPourModele(const std::string& head, const std::string& modele);

} // namespace ostrana
