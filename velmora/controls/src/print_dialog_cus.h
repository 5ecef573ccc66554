// The print dialog of a capture document's print jobs: the system's print
// dialog whose current-page choice reads "Current Page" in the system's
// language, whose range, pages, copies and printer settings are remembered in
// the document between jobs, and which offers the current page alone for a
// one-page job.
#pragma once
#include "print_settings.h"

#include <QLocale>

#include <string>

class QPrintDialog;
class QPrintPreviewDialog;
class QPrinter;
class QWidget;

namespace velmora {

// Dialog flags of a print job (the waveform window passes all three).
inline constexpr unsigned kPdSelection = 0x1;
inline constexpr unsigned kPdUseDevModeCopiesAndCollate = 0x40000;
inline constexpr unsigned kPdHidePrintToFile = 0x100000;

// The range part of the dialog as it opens: which choices are offered, which one is checked,
// and the page and copy numbers shown.
struct PrintRangeState {
    bool allEnabled = true;
    bool pagesEnabled = true;
    bool currentEnabled = true;
    int checked = kPrintAllPages;
    int fromPage = 1;
    int toPage = 1;
    int copies = 1;
};

// The opening state from the remembered settings: a saved from page above the minimum and a saved
// to page below the maximum come back, and so do saved copies; a one-page job offers only the
// current page. The settings are marked used.
PrintRangeState OpenPrintRange(CPrintSettings& saved, int minPage, int maxPage, int fromPage, int toPage,
                               int copies);
// What OK and Cancel both keep for the next dialog: the choice, the typed pages for a range (else
// minimum and maximum page) and the copies; only OK (accepted) makes the choice the range the
// document prints and previews.
void StorePrintRange(CPrintSettings& saved, int checked, int typedFrom, int typedTo, int copies, int minPage,
                     int maxPage, bool accepted);
// The printer takes the remembered printer settings (printer, output file, orientation, paper).
void ApplyPrinterSettings(const CPrintSettings& saved, QPrinter& printer);
// "目前页面" on a Simplified Chinese system, "目前頁面" on a Traditional Chinese one, else "Current Page".
std::string CurrentPageLabel(const QLocale& system);

// The Print button of a print preview closes the preview, and the window then prints as its own
// Print command does: through its print dialog with "Current Page", the range the person chooses
// there and the file guard, never straight from the preview's pages. Made before the preview runs;
// Pressed() says afterwards whether the button ended it.
class CPreviewPrintButton {
public:
    explicit CPreviewPrintButton(QPrintPreviewDialog& preview);
    bool Pressed() const { return m_pressed; }

private:
    bool m_pressed = false;
};

class CDlgPrintCus {
public:
    CDlgPrintCus(bool printSetupOnly, CPrintSettings& settings, unsigned flags, QWidget* parent = nullptr);

    void SetMinPage(int page) { m_minPage = page; }
    void SetMaxPage(int page) { m_maxPage = page; }
    int GetMinPage() const { return m_minPage; }
    int GetMaxPage() const { return m_maxPage; }
    int GetFromPage() const { return m_fromPage; }
    int GetToPage() const { return m_toPage; }
    int GetCopies() const { return m_copies; }
    // The job prints the current page (chosen on OK).
    bool PrintSelection() const { return m_printSelection; }
    unsigned GetFlags() const { return m_flags; }
    bool IsPrintSetupOnly() const { return m_setupOnly; }

    // Runs the dialog for the printer; true on OK (the printer then carries the choice).
    bool DoModal(QPrinter& printer);

private:
    CPrintSettings& m_settings;
    bool m_setupOnly;
    unsigned m_flags;
    QWidget* m_parent;
    int m_minPage = 1;
    int m_maxPage = 1;
    int m_fromPage = 1;
    int m_toPage = 1;
    int m_copies = 1;
    bool m_printSelection = false;
};

}  // namespace velmora
