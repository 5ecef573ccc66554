// Texts of the capture document by string id.
#pragma once

namespace velmora {

enum DocStringId : unsigned {
    IDS_CANNOT_OPEN = 61690,      // "Can not Open "
    IDS_FILE_SUFFIX = 61691,      // " File!"
    IDS_PLEASE_USE = 61807,       // "Please Use "
    IDS_OPEN_FILE = 61808,        // " Open File!"
    IDS_OTHER_SERIES = 65077,     // "The Software can't open the file of the  other Series!"
};

// Adds the document's texts to the process string table (once).
void RegisterDocumentStrings();

} // namespace velmora
