// Panel 13: the printers, the window choices by the program's open panels, the report's
// attributes and the retry with wider margins.
#include "ostrana/impression.h"

#include "ostrana/langue.h"
#include "ostrana/zoom_r.h"
#include "ostrana/zoom_s.h"
#include "platform/cvi_panel.h"

#include <QStandardPaths>

#include <cstdio>
#include <filesystem>
#include <strings.h>

namespace ostrana {

// Lets the person tick up to five open windows and turns them into a PrintReport for a print
// layer. CreatePanelPrint registers, loads and fills the panel; Imprimer then receives its events
// and passes the Print button on to Print, which finds the windows, captures their pictures and
// calls the layer. The window table, the capture function and the layer come from g_env.
// TypOrientation and NomPrinter outlive the panel and carry the last choices to its next opening.
int TypOrientation = 1;
// Empty means that no printer was chosen yet; CreatePanelPrint then puts in the system's default
// or the PDF entry.
char NomPrinter[300] = {};

namespace {

// Panel numbers of the windows printed.
enum : int {
    kMain = 4, kAnalyser = 5, kRecorder = 6, kScope = 7, kInfoR = 14, kInfoS = 15, kMeasures = 19,
    kTraceScope = 32, kTraceAnalyser = 33, kFft = 34, kTraceRecorder = 35, kXY = 36, kZoomR = 39, kZoomS = 40,
};

// The pointers in this copy still belong to the caller and have to stay valid until another
// environment replaces them.
PrintEnvironment g_env;
int g_ownFenPrinc[50] = {};

int* Fen() { return g_env.FenPrinc ? g_env.FenPrinc : g_ownFenPrinc; }
// Turns a panel number into the handle of an existing panel, or 0. The PanelExists check matters
// because a panel discarded elsewhere can leave its old handle in the table.
int Open(int number)
{
    int p = Fen()[number];
    if (p <= 0 || !cvi::PanelExists(p)) {
        // The zoom windows know their own panels.
        p = number == kZoomS ? PanelZoomS() : number == kInfoS ? PanelInfoZS() : number == kZoomR ? PanelZoomR() : 0;
    }
    return p > 0 && cvi::PanelExists(p) ? p : 0;
}
std::string T(const Texts5& t) { return Texte(t); }

// Where the "PDF" entry's file goes: the folder last chosen, else the person's documents.
std::string g_pdfFolder;
std::string DocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
}

IPrintLayer& Layer()
{
    static QtPrintLayer qt;
    return g_env.layer ? *g_env.layer : qt;
}

// Texts created empty here get their words from ChangeLanguePanelPrint, which CreatePanelPrint
// calls after loading the panel.
void BuildPanel(int p)
{
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, std::string("Print"));
    cvi::SetPanelAttribute(p, cvi::ATTR_HEIGHT, 300);
    cvi::SetPanelAttribute(p, cvi::ATTR_WIDTH, 440);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kPrTextWindows, "", 8, 10);
    cvi::SetCtrlAttribute(p, kPrTextWindows, cvi::ATTR_WIDTH, 260);
    static const char* const labels[5] = {"Control panel", "Waveform panel", "XY graph", "FFT graph",
                                          "Automatic measurements"};
    // The control numbers have to run on from kPrChoice1 without a gap, since Print reaches choice
    // k (1-5) as kPrChoice1 + k - 1. The rows go from 32 to 32 + 24 * 4 = 128.
    for (int k = 0; k < 5; ++k) {
        cvi::NewCtrl(p, cvi::CtrlKind::Toggle, kPrChoice1 + k, labels[k], 32 + 24 * k, 20);
        cvi::SetCtrlAttribute(p, kPrChoice1 + k, cvi::ATTR_WIDTH, 220);
        // The XY, FFT and measurement choices stay dimmed until their windows are found open.
        if (k >= 2)
            cvi::SetCtrlAttribute(p, kPrChoice1 + k, cvi::ATTR_DIMMED, 1);
    }
    // The orientation switch: on is portrait (the text right above), off landscape (right below).
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kPrPortrait, "", 36, 290);
    cvi::NewCtrl(p, cvi::CtrlKind::Toggle, kPrOrientation, "", 60, 300);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kPrLandscape, "", 84, 290);
    for (int c : {int(kPrPortrait), int(kPrLandscape)})
        cvi::SetCtrlAttribute(p, c, cvi::ATTR_WIDTH, 120);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kPrTextPrinter, "", 156, 10);
    cvi::SetCtrlAttribute(p, kPrTextPrinter, cvi::ATTR_WIDTH, 260);
    cvi::NewCtrl(p, cvi::CtrlKind::String, kPrPrinterName, "", 180, 10);
    cvi::SetCtrlAttribute(p, kPrPrinterName, cvi::ATTR_WIDTH, 260);
    cvi::NewCtrl(p, cvi::CtrlKind::ListBox, kPrPrinterList, "", 205, 10);
    cvi::SetCtrlAttribute(p, kPrPrinterList, cvi::ATTR_WIDTH, 260);
    cvi::SetCtrlAttribute(p, kPrPrinterList, cvi::ATTR_HEIGHT, 60);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kPrPrint, "Print", 200, 320);
    cvi::NewCtrl(p, cvi::CtrlKind::Command, kPrCancel, "Cancel", 240, 320);
    cvi::NewCtrl(p, cvi::CtrlKind::TextMsg, kPrHint, "", 275, 10);
    cvi::SetCtrlAttribute(p, kPrHint, cvi::ATTR_WIDTH, 400);
    for (int c : {int(kPrPrint), int(kPrCancel), int(kPrPrinterList)})
        cvi::InstallCtrlCallback(p, c, "Imprimer");
}

// The table slot is cleared only while it still holds this panel, so another panel's entry is left
// alone.
void ClosePanel(int p)
{
    cvi::RemovePopup(0);
    cvi::DiscardPanel(p);
    if (Fen()[kPanelPrint] == p)
        Fen()[kPanelPrint] = 0;
}

// The window of a choice k (1-5), 0 when none of its windows is open.
int WindowOfChoice(int k)
{
    switch (k) {
    case 1:
        if (ImprimZoom)
            return Open(kInfoS) ? Open(kInfoS) : Open(kInfoR);
        return Open(kMain);
    case 2:
        if (ImprimZoom)
            return Open(kZoomS) ? Open(kZoomS) : Open(kZoomR);
        // The first open mode window decides. With the scope open but its trace window closed the
        // result is 0, even if the recorder's trace window is open.
        if (Open(kScope))
            return Open(kTraceScope);
        if (Open(kRecorder))
            return Open(kTraceRecorder);
        if (Open(kAnalyser))
            return Open(kTraceAnalyser);
        return 0;
    case 3: return Open(kXY);
    case 4: return Open(kFft);
    case 5: return Open(kMeasures);
    default: return 0;
    }
}

// Margins are in centimetres: the Qt layer multiplies them by 10, so 1.3 becomes 13 mm.
void SetMargins(PrintReport& report, double margin)
{
    for (int a : {int(kRaMarginLeft), int(kRaMarginRight), int(kRaMarginTop), int(kRaMarginBottom)})
        report.Set(a, margin);
}

void Error(const char* title, int code)
{
    char text[400];
    std::snprintf(text, sizeof text, "%i : %s", code, Layer().ErrorString(code).c_str());
    cvi::GenericMessagePopup(title, text, {"OK"}, 1, 1);
}

// A cancelled file chooser leaves the panel open; the other ways out close it. Each return resets
// the wait cursor itself, so a new one has to do the same.
void Print(int p)
{
    cvi::SetWaitCursor(1);
    std::vector<int> windows;
    for (int k = 1; k <= 5; ++k) {
        // The state at this moment counts: a tick on a dimmed choice is ignored, and a window
        // closed since the panel opened drops out.
        int dimmed = 0, ticked = 0;
        cvi::GetCtrlAttribute(p, kPrChoice1 + k - 1, cvi::ATTR_DIMMED, dimmed);
        cvi::GetCtrlVal(p, kPrChoice1 + k - 1, ticked);
        if (dimmed || !ticked)
            continue;
        if (const int w = WindowOfChoice(k))
            windows.push_back(w);
    }
    if (windows.empty()) {
        cvi::SetWaitCursor(0);
        ClosePanel(p);
        return;
    }
    PrintReport report;
    // Written straight to the global, so the orientation is kept even if the file chooser is
    // cancelled below.
    cvi::GetCtrlVal(p, kPrOrientation, TypOrientation);
    report.Set(kRaPictureLayout, 9.0);
    // The switch and the attribute run opposite ways: switch 1 is stored as 0.0 and switch 0 as
    // 1.0.
    report.Set(kRaOrientation, TypOrientation ? 0.0 : 1.0);
    report.Set(kRaTextLayout, 2.0);
    double margin = kPrintMargin;
    SetMargins(report, margin);
    report.Set(kRaHeaderLeft, std::string(kShortDate));
    report.Set(kRaHeaderRight, std::string("Ostrana v2.07 - ") + (g_env.NomDuScope ? g_env.NomDuScope : ""));
    report.Set(kRaFooter, std::string(kPageNofM));
    report.textStyle[110] = 2;
    for (int w : windows) {
        // A null picture must not be appended, because the Qt layer reads an item without an image
        // as a line break. The two line breaks below are added either way.
        QImage image = g_env.CapturePanel ? g_env.CapturePanel(w) : QImage();
        if (!image.isNull())
            report.AppendImage(std::move(image));
        report.NewLine();
        report.NewLine();
    }
    std::string printer;
    cvi::GetCtrlVal(p, kPrPrinterName, printer);
    std::snprintf(NomPrinter, sizeof NomPrinter, "%s", printer.c_str());
    std::string pdf;
    if (printer == kPdfPrinterName) {
        cvi::FileRequest request;
        request.title = T(PanelPrintTitle);
        request.folder = g_pdfFolder.empty() ? DocumentsFolder() : g_pdfFolder;
        request.defaultName = "Ostrana.pdf";
        request.filter = "*.pdf";
        request.mode = cvi::FILE_SAVE;
        if (cvi::FileSelectPopup(request, pdf) <= 0) {
            cvi::SetWaitCursor(0);
            return;  // the panel stays, for another printer or another try
        }
        // Kept for the rest of the run: after /tmp/reports/bench.pdf the next chooser starts in
        // /tmp/reports.
        g_pdfFolder = std::filesystem::path(pdf).parent_path().string();
    }
    // The report is captured by reference, so a repeated call prints with the margins changed in
    // the loop.
    auto print = [&] { return pdf.empty() ? Layer().Print(report, NomPrinter, 1) : Layer().PrintToFile(report, pdf); };
    int result = print();
    // Other codes end the attempts at once. The limit is checked before printing, so a margin
    // above it is not sent; result then still holds the retry code and is reported below.
    while (result == kPrintRetryError) {
        margin += kPrintMarginStep;
        SetMargins(report, margin);
        if (margin > kPrintMarginMax)
            break;
        result = print();
    }
    cvi::SetWaitCursor(0);
    if (result != 0)
        Error("ERROR Impression", result);
    ClosePanel(p);
}

} // namespace

// The fallback lets a caller tell a missing attribute from a stored 0, as with
// Number(kRaOrientation, -1).
double PrintReport::Number(int attribute, double fallback) const
{
    auto it = attributes.find(attribute);
    return it == attributes.end() ? fallback : it->second;
}

std::string PrintReport::Text(int attribute) const
{
    auto it = textAttributes.find(attribute);
    return it == textAttributes.end() ? std::string() : it->second;
}

void SetPrintEnvironment(const PrintEnvironment& environment) { g_env = environment; }

// Has to run before LoadPanel, which needs the builder registered under kPanelPrint.
void RegisterPanelPrint()
{
    cvi::RegisterPanelResource(kPanelPrint, BuildPanel);
    cvi::BindCtrlCallback("Imprimer", Imprimer);
}

void ChangeLanguePanelPrint(int p)
{
    std::string title = T(PanelPrintTitle);
    if (ImprimZoom) {
        const std::string zoom = T(PanelZoomSTitle);
        // Takes the zoom title up to and including its first blank, so "Capture: " and "Print"
        // give "Capture: Print".
        const auto blank = zoom.find(' ');
        title = (blank == std::string::npos ? zoom : zoom.substr(0, blank + 1)) + title;
    }
    cvi::SetPanelAttribute(p, cvi::ATTR_TITLE, title);
    cvi::SetCtrlVal(p, kPrTextWindows, T(ImprimerLabelTextMsg));
    cvi::SetCtrlVal(p, kPrTextPrinter, T(ImprimerLabelTextMsg2));
    cvi::SetCtrlVal(p, kPrPortrait, T(ImprimerLabelPortrait));
    cvi::SetCtrlVal(p, kPrLandscape, T(ImprimerLabelPaysage));
    const Texts5* choices[5] = {&PanelControl, &PanelTrace, &PanelXY, &PanelFFT, &PanelMeasAuto};
    for (int k = 0; k < 5; ++k)
        cvi::SetCtrlAttribute(p, kPrChoice1 + k, cvi::ATTR_LABEL_TEXT, T(*choices[k]));
    cvi::SetCtrlVal(p, kPrHint, T(RaccourciClavier0));
    cvi::SetCtrlAttribute(p, kPrCancel, cvi::ATTR_LABEL_TEXT, T(BoutonAnnuler));
}

int CreatePanelPrint()
{
    RegisterPanelPrint();
    if (const int old = Fen()[kPanelPrint]; old > 0 && cvi::PanelExists(old))
        cvi::DiscardPanel(old);
    const int p = cvi::LoadPanel(0, kPanelPrint);
    if (p <= 0)
        return 0;
    Fen()[kPanelPrint] = p;
    ChangeLanguePanelPrint(p);
    // From a zoom window these three choices stay as BuildPanel left them, dimmed, even if their
    // windows are open.
    if (!ImprimZoom) {
        if (Open(kFft))
            cvi::SetCtrlAttribute(p, kPrChoice1 + 3, cvi::ATTR_DIMMED, 0);
        if (Open(kXY))
            cvi::SetCtrlAttribute(p, kPrChoice1 + 2, cvi::ATTR_DIMMED, 0);
        if (Open(kMeasures))
            cvi::SetCtrlAttribute(p, kPrChoice1 + 4, cvi::ATTR_DIMMED, 0);
    }
    std::string defaultPrinter;
    std::vector<std::string> names;
    Layer().GetPrinters(defaultPrinter, names);
    // A name already kept wins over the system's default, even if the system does not list it.
    if (NomPrinter[0] == 0 && !defaultPrinter.empty())
        std::snprintf(NomPrinter, sizeof NomPrinter, "%s", defaultPrinter.c_str());
    int selected = 0;
    names.push_back(kPdfPrinterName);
    if (NomPrinter[0] == 0)  // no system printer: the PDF file
        std::snprintf(NomPrinter, sizeof NomPrinter, "%s", kPdfPrinterName);
    cvi::SetCtrlVal(p, kPrPrinterName, std::string(NomPrinter));
    // Case is ignored and the last match wins: with Lab, office, Office and the name Office, row 2
    // is selected. Without a match row 0 is, while the name box, which Print reads, keeps the
    // stored name.
    for (std::size_t i = 0; i < names.size(); ++i) {
        cvi::InsertListItem(p, kPrPrinterList, -1, names[i], int(i));
        if (strcasecmp(names[i].c_str(), NomPrinter) == 0)
            selected = int(i);
    }
    if (!names.empty())
        cvi::SetCtrlIndex(p, kPrPrinterList, selected);
    cvi::SetCtrlVal(p, kPrOrientation, TypOrientation ? 1 : 0);
    return p;
}

// Picking a row only copies its label into the name box; NomPrinter follows when Print reads that
// box.
int Imprimer(int p, int control, int event, void*, int, int)
{
    if (control == kPrPrinterList && event == cvi::EVENT_VAL_CHANGED) {
        int index = -1;
        std::string label;
        if (cvi::GetCtrlIndex(p, kPrPrinterList, index) >= 0 && index >= 0 &&
            cvi::GetLabelFromIndex(p, kPrPrinterList, index, label) >= 0)
            cvi::SetCtrlVal(p, kPrPrinterName, label);
        return 0;
    }
    if (event != cvi::EVENT_COMMIT)
        return 0;
    if (control == kPrCancel)
        ClosePanel(p);
    else if (control == kPrPrint)
        Print(p);
    return 0;
}

} // namespace ostrana
