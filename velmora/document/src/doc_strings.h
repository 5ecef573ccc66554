// Texts of the capture document by string id.
#pragma once

namespace velmora {

enum DocStringId : unsigned {
    IDS_CANNOT_OPEN = 61690,      // "Can not Open "
    IDS_FILE_SUFFIX = 61691,      // " File!"
    IDS_PLEASE_USE = 61807,       // "Please Use "
    IDS_OPEN_FILE = 61808,        // " Open File!"
    IDS_OTHER_SERIES = 65077,     // "The Software can't open the file of the  other Series!"
    IDS_UNIT_LOST = 61487,        // "The USB cable has been disconnected or device was powered off.\n..."
    IDS_BAR_NAME_EMPTY = 61557,   // "The name can't empty!"
};

// Adds the document's texts to the process string table (once).
void RegisterDocumentStrings();

} // namespace velmora
