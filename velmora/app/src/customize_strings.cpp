/*
 * Supplies texts by numeric id for the Customize sheet: messages, key descriptions and the prompt
 * strings of commands. CustomizeText puts the table in on the first request and then asks the
 * platform's string table for the id, so its callers need not register anything themselves. A
 * prompt string comes back whole, line break included; FirstLineOf is the separate step that cuts
 * it down to the description. The state shared between calls here is the once flag inside
 * RegisterCustomizeStrings.
 */
#include "customize_strings.h"

#include <mutex>

#include "platform/string_table.h"

namespace velmora {

namespace {

// The prompt strings of the commands carry their tip after the line break; the Shortcut Key
// page shows the part before it.
const plat::StringEntry kCustomizeStrings[] = {
    {kIdsInputEmpty, "Please input the data, and the input box can't be empty.", nullptr, nullptr},
    {kIdsNumberRange, "Please enter a number between 1~10000000 within Buad Rate!", nullptr, nullptr},
    {kIdsSelectPath, "Please select the correct path!", nullptr, nullptr},
    {kIdsKeyLocked, "Unable to remove this\naccelerator (Locked)", nullptr, nullptr},
    {kIdsChooseRoute, "Please choose the Route:", nullptr, nullptr},
    {kIdsCustomizeAddBar, "Customize Add Bar", nullptr, nullptr},
    {kIdsDescDown, "Move Cursor down a grid.", nullptr, nullptr},
    {kIdsDescEnd, "Go to the end of data or waveform.", nullptr, nullptr},
    {kIdsDescF2, "Decrease the sampling rate.", nullptr, nullptr},
    {kIdsDescF3, "Increase the sampling rate.", nullptr, nullptr},
    {kIdsDescHelp, "Logic Analyzer Help", nullptr, nullptr},
    {kIdsDescHome, "Go to the beginning of data or waveform.", nullptr, nullptr},
    {kIdsDescPageDown, "Go to next page of data or waveform", nullptr, nullptr},
    {kIdsDescPageUp, "Go to prior page of data or waveform", nullptr, nullptr},
    {kIdsDescSpace, "Change the trigger conditions.", nullptr, nullptr},
    {kIdsDescUp, "Move cursor up a grid.", nullptr, nullptr},
    {kIdsDescPlaceA, "Put A-Bar on the center of display", nullptr, nullptr},
    {kIdsDescPlaceB, "Put B-Bar on the center of display", nullptr, nullptr},
    {57600, "Creates a new document\nNew", nullptr, nullptr},
    {57601, "Opens an existing document \nOpen", nullptr, nullptr},
    {57602, "Closes the opening document\nClose", nullptr, nullptr},
    {57603, "Saves the active file with its current file name, location, and file format \nSave", nullptr, nullptr},
    {33030, "Opens the export dialog box\nExport Waveform", nullptr, nullptr},
    {33224, "Capture Window...\tCtrl+C", nullptr, nullptr},
    {57607, "Prints the active file\nPrint", nullptr, nullptr},
    {32774, "Groups one or more channels into bus\nGroup into Bus", nullptr, nullptr},
    {32775, "Upgroups one or more channels from bus \nUngroup from Bus", nullptr, nullptr},
    {32795, "Runs once\nSingle Run", nullptr, nullptr},
    {32796, "Runs continuously until the stop key is pressed\nRepetitive Run", nullptr, nullptr},
    {32797, "Stops the repetitive run\nStop", nullptr, nullptr},
    {32799, "Finds the indicated data from the captured data\nFind Data Value", nullptr, nullptr},
    {32984, "Finds previous edge sweep of the signal indicated.\nTo the Previous Edge", nullptr, nullptr},
    {32985, "Finds next edge sweep of the signal indicated\nTo the Next Edge", nullptr, nullptr},
    {33063, "Adds user defined bar \nAdd Bar", nullptr, nullptr},
    {33070, "Deletes a user defined bar  \nDelete Bar", nullptr, nullptr},
    {32995, "Resets the mouse/pointer function to system default\nEsc", nullptr, nullptr},
    {32801, "Enlarges the squared waveform\nZoom In", nullptr, nullptr},
    {32802, "Shrinks the squared waveform\nZoom Out", nullptr, nullptr},
    {32928, "Undos the Last Zoom In/Zoom Out\nPrevious Zoom", nullptr, nullptr},
    {32996, "Shows all data of a memory page\nShow all Data", nullptr, nullptr},
};

}  // namespace

void RegisterCustomizeStrings()
{
    // One flag serves the whole process: if two threads arrive together, the second waits until
    // the table is in, and later calls cost only a check. If registration threw, the flag would
    // stay unset and the next call would try again.
    static std::once_flag once;
    std::call_once(once, [] { plat::RegisterStrings(kCustomizeStrings); });
}

std::string CustomizeText(unsigned id)
{
    // Must stay ahead of the lookup: a first call would otherwise ask for an id before this table
    // has been added.
    RegisterCustomizeStrings();
    return plat::LoadString(id);
}

std::string FirstLineOf(const std::string& text)
{
    // The break is dropped but a blank before it stays, so the text of 57601 keeps its trailing
    // space. A text without a break gives an empty string, not the whole text: the entry of 33224
    // has only a tab and gives an empty result.
    const size_t end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(0, end);
}

}  // namespace velmora
