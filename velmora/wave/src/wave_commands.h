// Command ids of the waveform view (its rows menu and the commands the frame
// passes on to it) and the state an entry of that menu shows.
#pragma once
#include <map>

namespace velmora {

enum WaveViewCommand : unsigned {
    kViewCmdFindData = 32804,
    kViewCmdFindPulseWidth = 33165,
    kViewCmdSquareWave = 32843,
    kViewCmdSawtoothWave = 32844,
    kViewCmdPreviousZoom = 32808,
    kViewCmdFormatBinary = 32862,
    kViewCmdFormatHex = 32861,
    kViewCmdFormatDecimal = 32863,
    kViewCmdFormatSigned = 33198,
    kViewCmdFormatAscii = 33104,
    kViewCmdFormatGray = 33217,
    kViewCmdFormatComplement = 33218,
    kViewCmdGoToT = 32860,
    kViewCmdGoToA = 32858,
    kViewCmdGoToB = 32859,
    kViewCmdGoToMore = 33065,
    kViewCmdPlaceB = 32807,
    kViewCmdPlaceA = 32806,
    kViewCmdPlaceMore = 33064,
    kViewCmdRowColor = 32809,
    kViewCmdZoomMode = 32998,
    kViewCmdNormalMode = 32999,
    kViewCmdShowAllData = 33000,
    kViewCmdHandMode = 33056,
    kViewCmdBusDataColor = 33124,
    kViewCmdBusSingleDataColor = 33125,
    kViewCmdAddBar = 33154,
    kViewCmdPlaceDs = 33155,
    kViewCmdPlaceDp = 33156,
    kViewCmdBackgroundColor = 32964,
    // The shortcut commands of the user bars.
    kViewCmdFirstBarShortcut = 61656,
    kViewCmdLastBarShortcut = 61727,
};

// Main-frame commands whose current shortcut four entries of the rows menu show.
enum WaveFrameShortcut : unsigned {
    kFrameFindCommand = 32799,
    kFrameNormalCommand = 32991,
    kFrameShowAllCommand = 32996,
    kFramePreviousZoomCommand = 32928,
};

// One entry's state; an entry its rule leaves alone keeps touched false (and stays enabled).
struct WaveMenuState {
    bool enabled = true;
    bool checked = false;
    bool checkable = false;
    bool touched = false;
};
using WaveMenuStates = std::map<unsigned, WaveMenuState>;

// Value format of a format command (1 hexadecimal ... 7 complement), 0 for another id.
int ValueFormatOfCommand(unsigned id);

}  // namespace velmora
