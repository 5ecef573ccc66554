// What a capture document keeps of its last print dialog, for the next print
// job of the same document: the range choice, pages, copies and the printer's
// own settings.
#pragma once
#include <string>

namespace velmora {

// Range choices of a print job.
enum PrintRangeChoice { kPrintAllPages = 0, kPrintPageRange = 1, kPrintCurrentPage = 2 };

struct CPrintSettings {
    // Set the first time the print dialog opens for the document.
    bool used = false;
    // The range the document's print jobs and previews print: taken from a dialog's OK only.
    int range = kPrintAllPages;
    // The choice the last dialog closed with, OK or Cancel (-1 before any): the next dialog opens on it.
    int dialogRange = -1;
    int fromPage = 0;
    int toPage = 0;
    int copies = 0;
    // The printer settings the last dialog closed with (taken when used is set).
    std::string printerName;
    std::string outputFile;
    int orientation = 0;   // 0 portrait, 1 landscape
    int paperSize = -1;    // the page size id, -1 for the printer's default
};

}  // namespace velmora
