/*
 * Holds the main frame's texts by string id and puts them in the shared string table.
 * RegisterWindowStrings is the wide entry point: it registers the document, project and button
 * pane texts, then calls RegisterFrameStrings, which adds the toolbar texts as well.
 */
#include "frame_strings.h"

#include <mutex>

#include "button_pane.h"
#include "doc_strings.h"
#include "platform/string_table.h"
#include "project_file.h"
#include "toolbar_strings.h"

namespace velmora {

namespace {

// The table lives as long as the program, so pointers to its texts stay valid after registration.
// Each id should appear here once, with its constant in the header's enum.
const plat::StringEntry kFrameStrings[] = {
    {kIdsPaneDemo, "    DEMO   ", nullptr, nullptr},
    {kIdsUnitLost,
     "The USB cable has been disconnected or device was powered off.\nPlease Check it ,and restart the software.",
     nullptr, nullptr},
    {kIdsDelayTime, "[DelayTime]", nullptr, nullptr},
    {kIdsEnd, "End!", nullptr, nullptr},
    {kIdsDisconnected, "DisConnected", nullptr, nullptr},
    {kIdsDecompress, "Decompress", nullptr, nullptr},
    {kIdsWaiting, "Waiting", nullptr, nullptr},
    {kIdsNotEnoughMemoryWindow, "Your Computer have not enough memory to create file !", nullptr, nullptr},
    {kIdsCommandFailed, "Command failed.", nullptr, nullptr},
    {kIdsReading, "Reading", nullptr, nullptr},
    {kIdsProcessing, "Processing", nullptr, nullptr},
    {kIdsBusDecoding, "Bus Decoding", nullptr, nullptr},
    {kIdsDrawing, "Drawing", nullptr, nullptr},
    {kIdsComplete, "Complete", nullptr, nullptr},
    {kIdsOpening, "Opening", nullptr, nullptr},
    {kIdsConnected, "Connected", nullptr, nullptr},
    {kIdsContrastBusy, "The waveform can't be changed during contrasting.", nullptr, nullptr},
    {kIdsPacketListBarTitle, "BUS Packet List", nullptr, nullptr},
    {kIdsStatisticsBarTitle, "STAT. VIEW", nullptr, nullptr},
    {kIdsMemoryAnalyzerBarTitle, "Memory Analyzer", nullptr, nullptr},
    {kIdsNavigatorBarTitle, "Navigator", nullptr, nullptr},
};

} // namespace

void RegisterFrameStrings()
{
    // call_once lets repeated or simultaneous calls register this table a single time, and later
    // callers wait until the first has finished. The toolbar registration sits outside this guard
    // and is called every time.
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kFrameStrings); });
    RegisterToolbarStrings();
}

void RegisterWindowStrings()
{
    RegisterDocumentStrings();
    RegisterProjectStrings();
    RegisterButtonPaneStrings();
    RegisterFrameStrings();
}

} // namespace velmora
