// Texts of the main frame (string table ids) and their registration.
#pragma once

namespace velmora {

enum FrameString : unsigned {
    kIdsPaneDemo = 59145,          // "    DEMO   "
    kIdsUnitLost = 61487,          // the USB cable message
    kIdsDelayTime = 61488,         // "[DelayTime]"
    kIdsEnd = 61489,               // "End!"
    kIdsDisconnected = 61490,      // "DisConnected"
    kIdsDecompress = 61645,        // "Decompress"
    kIdsWaiting = 61649,           // "Waiting"
    kIdsNotEnoughMemoryWindow = 61660,
    kIdsCommandFailed = 61705,     // "Command failed."
    kIdsReading = 61800,           // "Reading" .. 61805 "Opening"
    kIdsProcessing = 61801,
    kIdsBusDecoding = 61802,
    kIdsDrawing = 61803,
    kIdsComplete = 61804,
    kIdsOpening = 61805,
    kIdsConnected = 65052,         // "Connected"
    kIdsContrastBusy = 65096,      // refused run during a contrast
    kIdsPacketListBarTitle = 130,      // "BUS Packet List"
    kIdsStatisticsBarTitle = 61662,    // "STAT. VIEW"
    kIdsMemoryAnalyzerBarTitle = 62005,  // "Memory Analyzer"
    kIdsNavigatorBarTitle = 65045,     // "Navigator"
};

// Text of the progress indicator at construction and of status pane 2 as stored.
inline constexpr const char* kProgressInitialText = "   Ready !!!";
inline constexpr const char* kProgressWrapText = "Ready!";
inline constexpr const char* kPane1InitialText = ".";
inline constexpr const char* kPane2InitialText = "   End !!!";

// Registers the frame's texts in the string table (once).
void RegisterFrameStrings();
// Registers the texts of every window and of the document they show (once each).
void RegisterWindowStrings();

} // namespace velmora
