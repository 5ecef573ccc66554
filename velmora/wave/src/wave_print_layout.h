// Where the blocks of a printed waveform page stand: the logical units of a
// landscape or portrait page, the viewport origins (printer pixels) of each
// block for printers of 600 dots per inch and for all others, and one print
// job's state as the top pane's print loop keeps it.
#pragma once
#include "platform/painter.h"
#include "print_job.h"

#include <memory>

namespace velmora {

class CDlgPrintCus;

struct WavePrintLayout {
    // Logical units per inch across and down (the window extent against the printer's dots per inch).
    int unitsX = 120;
    int unitsY = 140;
    // Viewport origins of the blocks.
    plat::PPoint readoutOrigin;
    plat::PPoint waveOrigin;
    plat::PPoint tableOrigin;
    plat::PPoint headerOrigin{50, 50};
    // Rectangle around the read-out block (at its origin).
    plat::PRect readoutFrame;
    // At 600 dots per inch only: the blank-out right of the printed waveform (at the waveform
    // origin), drawn with a white pen when blankPen is set, else with none.
    bool blank = false;
    plat::PRect blankRect;
    bool blankPen = false;
    // The header: its rule and where the title, the date and the page number stand.
    plat::PPoint ruleFrom, ruleTo;
    int titleX = 10;
    int dateX = 0;
    int pageX = 0;
    // The waveform frame: its right line's x and the bottom line's right end; the oscilloscope
    // rows lengthen it on a portrait page only.
    int frameRightX = 759;
    int frameBottomRight = 760;
    bool frameWithDso = false;
};

// The page layout by orientation and resolution class (exactly 600 dots per inch across, or other).
WavePrintLayout MakeWavePrintLayout(bool landscape, bool dpi600);

// One print job of the waveform window, from its dialog to its last page.
struct CWavePrintInfo {
    int minPage = 1;
    int maxPage = 1;
    int currentPage = 1;
    bool preview = false;
    // Cleared by a page that ends the job.
    bool continuePrinting = true;
    // The dialog chose the current page.
    bool printSelection = false;
    // The printer's resolution, usable page (printer pixels) and orientation.
    PrintPageDevice device;
    // Below 1 where the sheet is too small for the page: the whole page is drawn that much smaller.
    double pageScale = 1.0;
    std::shared_ptr<CDlgPrintCus> dialog;
};

}  // namespace velmora
