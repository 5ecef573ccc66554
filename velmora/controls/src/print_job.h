// What the printing windows share: running the print dialog and the print
// preview (tests may answer them in their place), and the page mapping of a
// printed page: so many logical units per inch of the printer's resolution,
// each block placed by a viewport origin in printer pixels.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include <QString>

class QPainter;
class QPrinter;
class QWidget;
class QPrintDialog;
class QPrintPreviewDialog;

namespace plat {
class CSafeFile;
class CSafeFileInlet;
}

namespace velmora {

// The printing windows' failure message, "Command failed." (its text registered unless another
// part already gave one for its id).
void ReportPrintCommandFailed();

// A print into a file goes into a new file beside it, which takes the file's name only once
// the print has ended well (never through a link someone put there); a printer without a file
// is left alone. The printer keeps the chosen name for its settings. Where that file cannot be
// made (a file the user may not write, a folder closed to the user) the print writes nothing
// and fails with "Command failed.", as does a print of which a byte did not reach the file (a
// full disk, a size limit) and a commit that fails: the older file then stays as it was.
class CPrintFileGuard {
public:
    explicit CPrintFileGuard(QPrinter& printer);
    ~CPrintFileGuard();
    CPrintFileGuard(const CPrintFileGuard&) = delete;
    CPrintFileGuard& operator=(const CPrintFileGuard&) = delete;
    // After the painter has ended: the file takes its name; false (and the message) when it
    // could not, or when the print itself failed (printed false: its painter did not begin or
    // end), which leaves the older file as it was, as it does on any printer.
    bool Commit(bool printed = true);

private:
    void Restore();
    QPrinter& m_printer;
    QString m_name;
    std::unique_ptr<plat::CSafeFile> m_file;
    std::unique_ptr<plat::CSafeFileInlet> m_inlet;  // the printer's way into m_file (ends before it)
    bool m_failed = false;    // the file could not be made: the printer was given no name to write
    bool m_reported = false;  // the failure's message was shown
};

// Runs a print dialog; true on OK. A test's hook answers in its place when set.
bool ExecPrintDialog(QPrintDialog& dlg);
using PrintDialogHook = std::function<bool(QPrintDialog&)>;
void SetPrintDialogHook(PrintDialogHook hook);

// Runs a print preview; a test's hook takes its place when set.
void ExecPrintPreview(QPrintPreviewDialog& preview);
using PrintPreviewHook = std::function<void(QPrintPreviewDialog&)>;
void SetPrintPreviewHook(PrintPreviewHook hook);

// The painter's device as a page: resolution, usable size in its pixels, orientation.
struct PrintPageDevice {
    int dpiX = 0;
    int dpiY = 0;
    int width = 0;
    int height = 0;
    bool landscape = false;
};
PrintPageDevice DescribePrintDevice(QPainter& painter);

// Logical units of unitsX x unitsY per inch, with the origin at printer pixels (x, y).
void SetPageViewport(QPainter& painter, const PrintPageDevice& device, int unitsX, int unitsY, int x, int y);

// The resolution the screen's drawings size their fonts at on a printed page, in logical units
// per inch: the screen's, so that a text keeps to the box or column laid out for it.
constexpr double kPrintFontDpi = 96;

// The title a printed page's header carries: the window's title (its MDI child's), else the file
// name of the document's path, else "Untitled".
std::string PrintTitle(const QWidget* pane, const std::string& pathName);

}  // namespace velmora
