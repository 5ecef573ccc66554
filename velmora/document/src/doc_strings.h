// Texts of the capture document by string id.
#pragma once

namespace velmora {

// Help id of the close prompt.
inline constexpr unsigned kFileChangedHelpId = 61699;

enum DocStringId : unsigned {
    IDS_CANNOT_OPEN = 61690,      // "Can not Open "
    IDS_FILE_SUFFIX = 61691,      // " File!"
    IDS_PLEASE_USE = 61807,       // "Please Use "
    IDS_OPEN_FILE = 61808,        // " Open File!"
    IDS_OTHER_SERIES = 65077,     // "The Software can't open the file of the  other Series!"
    IDS_UNIT_LOST = 61487,        // "The USB cable has been disconnected or device was powered off.\n..."
    IDS_BAR_NAME_EMPTY = 61557,   // "The name can't empty!"
    IDS_FILE_CHANGED = 61478,     // "The file has changed!\r\nDo you want to save it before exiting?"
    IDS_CUSTOMIZE = 61458,        // "Customize"
    IDS_TRIGGER_PROPERTY = 61460, // "Trigger Property"
    IDS_COLOR_SETTING = 61788,    // "Color Setting"
    IDS_DELAY_TIME_RANGE = 61582, // "Please input the Delay Time within the following value:"
    IDS_DELAY_CLOCK_RANGE = 61583,// "Please input the Clock within the following value:"
    IDS_DISK_TOO_LOW = 65097,     // "The software detects that the free hard disk space in your PC is too low!"
    IDS_FILE_EXISTS_REPLACE = 65053, // "The file has existed. Do you want to replace it?"
    IDS_CHECK_CHARACTERS = 61494, // "Please check the characters you enter"
    IDS_PERFECT_VALUE = 61495,    // "Perfect value is:"
};

// Adds the document's texts to the process string table (once).
void RegisterDocumentStrings();

} // namespace velmora
