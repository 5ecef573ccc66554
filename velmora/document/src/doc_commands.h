// The command ids a capture document handles or gives an enable rule, and the
// values the document's sheets and dialogs hand back.
#pragma once
#include <array>
#include <string>

namespace velmora {

enum DocCommandId : unsigned {
    ID_CHANNELS_SETUP = 32773,
    ID_SAMPLING_SETUP = 32798,
    ID_TRIGGER_PROPERTY = 32897,
    ID_SIGNAL_FILTER = 32934,
    ID_CUSTOMIZE = 32969,
    ID_RAM_SIZE_DOWN = 32978,
    ID_RAM_SIZE_UP = 32980,
    ID_CLOCK_DOWN = 32981,
    ID_CLOCK_UP = 32983,
    ID_TRIGGER_POS_DOWN = 32986,
    ID_TRIGGER_POS_UP = 32988,
    ID_ADD_BAR = 33063,
    ID_DELETE_BAR = 33070,
    ID_PULSE_WIDTH_TRIGGER_MODULE = 33080,
    ID_SELECT_ANALYTIC_RANGE = 33087,
    ID_COLOR_SETTING = 33116,
    ID_NOISE_FILTER = 33120,
    ID_AUTO_SAVE = 33150,
    ID_TRIGGER_MARK = 33153,
    ID_ANALOG_BUS_CHECK = 33163,          // no menu item: only its rule
    ID_MULTI_STACK_SETTINGS = 33166,
    ID_BUS_WIDTH_FILTER = 33172,
    ID_SINGLE_ANALOG_DISPLAY = 33179,
    ID_MIXED_ANALOG_DISPLAY = 33180,
    ID_DSO_CHANNEL_FIRST = 33202,         // 33202..33205: scope channels 1..4
    ID_DSO_CHANNEL_LAST = 33205,
    ID_DSO_STACKED_SETTINGS = 33206,      // the scope menu's item
    ID_ONLY_DSO = 33207,
    ID_LOGIC_MODE = 33212,
    ID_FREQUENCY_MODE = 33213,
    ID_DSO_STACKED_SETTINGS_TOOLS = 33216, // the Tools menu's item
    ID_IMAGE_ENCODE = 33223,
};

class CVelmoraDoc;

// A number as the toolbar boxes show it ("%d").
std::string FormatInt(int n);

// What the Customize sheet's Common Setup page holds after OK.
struct CCustomizeValues {
    bool grid = false;          // "WaveGridline"/"grid"
    bool autoClose = false;     // "WaveAutoClose"/"auto"
    bool useFontSize = false;   // "Setting"/"UseFontSize"
    bool tbarMiddle = false;    // "Setting"/"TBarMiddle"
    bool scroll = false;        // "setting"/"scroll"
    int itemHeight = 0;
    int fontSize = 0;
};

// The Trigger Property sheet: which pages the user changed and their values.
struct CTriggerSheetValues {
    // Trigger Content
    bool contentChanged = false;
    int triggerCount = 1;
    std::array<double, 4> portVoltage{};
    std::array<int, 4> portPreset{};
    // Trigger Delay
    bool delayChanged = false;
    bool triggerPageMode = true;
    int triggerPercent = 50;
    int triggerPages = 1;
    int delay = 1;
    // Trigger Range
    bool rangeChanged = false;
    bool rangeActive = false;
    int rangeKind = 0;
    int rangeTimeUnit = 1;
    int rangeTime = 1;
    int rangeCount = 10;
};

} // namespace velmora
