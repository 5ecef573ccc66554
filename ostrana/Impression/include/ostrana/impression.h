// Printing pictures of the program's windows: the print panel (13) lists the printers, takes
// the orientation and up to five windows (the control panel or a zoom window's information
// panel, the trace or zoom window, the XY, FFT and automatic-measurement windows), and one
// report is built with a picture of each, two empty lines after each, the date, the title
// "Ostrana v2.07 - <instrument>" and "page m of n" on every page. The print layer prints it;
// a result of -4 is retried with wider margins. Everything runs on the user-interface thread.
#pragma once
#include <QImage>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ostrana {

inline constexpr int kPanelPrint = 13;

// Controls of panel 13.
enum PrintControl {
    kPrPrint = 2, kPrCancel = 3,
    kPrChoice1 = 4,  // 4-8: control panel, trace, XY, FFT, automatic measurements
    kPrOrientation = 9, kPrPrinterName = 10, kPrPrinterList = 11,
    kPrTextWindows = 12, kPrTextPrinter = 13, kPrPortrait = 14, kPrLandscape = 15, kPrHint = 16,
};

// Report attributes as the print layer reads them.
enum ReportAttribute {
    kRaOrientation = 0,  // 0 portrait, 1 landscape
    kRaMarginLeft = 4, kRaMarginRight = 5, kRaMarginTop = 6, kRaMarginBottom = 7,  // centimetres
    kRaHeaderLeft = 11, kRaHeaderRight = 12, kRaFooter = 13,
    kRaPictureLayout = 20, kRaTextLayout = 21,
};
inline constexpr const char* kShortDate = "<shortdate>";
inline constexpr const char* kPageNofM = "<pagenofm>";

// Margins: the first, the step of each retry and the widest.
inline constexpr double kPrintMargin = 1.3;
inline constexpr double kPrintMarginStep = 0.2;
inline constexpr double kPrintMarginMax = 3.0;
// The print layer's result for a page layout it could not use ("Unknown automation error").
inline constexpr int kPrintRetryError = -4;

// One report: attributes, then pictures and line breaks in order.
struct PrintReport {
    struct Item {
        QImage image;  // null for a line break
    };
    std::map<int, std::string> textAttributes;
    std::map<int, double> attributes;
    std::map<int, int> textStyle;
    std::vector<Item> items;
    void Set(int attribute, double value) { attributes[attribute] = value; }
    void Set(int attribute, const std::string& value) { textAttributes[attribute] = value; }
    double Number(int attribute, double fallback = 0) const;
    std::string Text(int attribute) const;
    void AppendImage(QImage image) { items.push_back({std::move(image)}); }
    void NewLine() { items.push_back({}); }
};

// The entry after the system's printers in the print panel's list: the report goes to a PDF
// file the person names, so a PC without a printer can still print.
inline constexpr const char* kPdfPrinterName = "PDF";

class IPrintLayer {
public:
    virtual ~IPrintLayer() = default;
    // The system's printers: the default one's name (empty for none) and every name.
    virtual void GetPrinters(std::string& defaultPrinter, std::vector<std::string>& names) = 0;
    // 0 when printed, a negative code otherwise.
    virtual int Print(const PrintReport& report, const std::string& printer, int copies) = 0;
    // The same report as a PDF file at path (the print panel's "PDF" entry).
    virtual int PrintToFile(const PrintReport& report, const std::string& path) = 0;
    virtual std::string ErrorString(int code) = 0;
};

// The print layer on Qt PrintSupport. With an output file set, every print goes to that PDF
// file instead of a printer.
class QtPrintLayer : public IPrintLayer {
public:
    void GetPrinters(std::string& defaultPrinter, std::vector<std::string>& names) override;
    int Print(const PrintReport& report, const std::string& printer, int copies) override;
    int PrintToFile(const PrintReport& report, const std::string& path) override;
    std::string ErrorString(int code) override;
    void SetOutputFile(std::string path) { m_outputFile = std::move(path); }

private:
    std::string m_outputFile;
};

// The texts of a report's pages: the header and footer attributes with their place-holders
// replaced ("<shortdate>" by the date, "<pagenofm>" by "page m of n").
std::string ReportText(const std::string& text, int page, int pages, const std::string& date);

// What printing reads of the program.
struct PrintEnvironment {
    int* FenPrinc = nullptr;             // panel handles by number (50)
    const char* NomDuScope = nullptr;    // model and name of the instrument
    IPrintLayer* layer = nullptr;        // null: the Qt layer
    // The picture of a window as displayed; a null image leaves that window out.
    std::function<QImage(int panel)> CapturePanel;
};
void SetPrintEnvironment(const PrintEnvironment& environment);

// Last orientation chosen (1 portrait, 0 landscape) and the printer last used.
extern int TypOrientation;
extern char NomPrinter[300];

// Loads panel 13 (in its FenPrinc entry), relabels it, enables the choices whose windows are
// open (not when printing from a zoom window), lists the printers; returns the panel.
int CreatePanelPrint();
void ChangeLanguePanelPrint(int panel);
// The print and cancel buttons and the printer list.
int Imprimer(int panel, int control, int event, void* data, int eventData1, int eventData2);
void RegisterPanelPrint();

} // namespace ostrana
