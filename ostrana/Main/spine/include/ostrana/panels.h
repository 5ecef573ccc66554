// Ostrana's panels by number, as the program loads them, and the state they share. The
// panels are built in code (RegisterPanels); each loaded panel's handle is kept in FenPrinc
// at its number, 0 while it is not loaded.
#pragma once
#include "ostrana/communication.h"

namespace ostrana {

enum PanelNumber {
    kPanelAstuce = 1,         // shortcut help
    kPanelSelection = 2,      // instrument selection
    kPanelMain = 4,           // main window
    kPanelAnalyser = 5,
    kPanelRecorder = 6,
    kPanelScope = 7,
    kPanelDriver = 9,         // USB driver installation (first run)
    kPanelExcel = 11,
    kPanelZoomInfoR = 14,
    kPanelZoomInfoS = 15,
    kPanelLangue = 16,        // language choice (first run)
    kPanelMessage = 20,
    kPanelTrigger = 24,
    kPanelStart = 25,         // start and about
    kPanelTraceScope = 32,    // scope trace window
    kPanelZoomR = 39,
    kPanelZoomS = 40,
};

// Controls of the panels built here.
enum StartControl {
    kStartDate = 3, kStartNotice = 4, kStartVersion = 5,
    // Shown by the about panel only: the instrument's identification, the two web links, OK.
    kStartIdent = 6, kStartLienAccueil = 7, kStartLienSupport = 8, kStartOK = 9,
};
enum MessageControl { kMessageText = 2 };
enum LanguageControl { kLangueEnglish = 2, kLangueFrancais, kLangueDeutsch, kLangueEspanol, kLangueItaliano };
enum DriverControl { kDriverText = 2 };

extern int FenPrinc[50];

// The instrument link (`session`, `HTTP_session`, `RessourceName`, `DialUSB`, `CnxHttp`,
// `Appareil2Voies` ...), pointed at `Setup` and `data` by BindLinkRecords.
extern InstrumentLink Link;
void BindLinkRecords();
// After a connection: points the file operations at the open session, the folders of
// `Setup`, the wait cursor and the message panel.
void BindConnectedState();

// Registers the builders of panels 25, 4, 20, 16 and 9 (and the stand-in mode panels 7, 6
// and 5) and the callbacks they name. Idempotent.
void RegisterPanels();

} // namespace ostrana
