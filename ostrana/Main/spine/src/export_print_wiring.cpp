// The spreadsheet export (ostrana/excel) and printing (ostrana/Impression) wired to the
// program's panels, settings and menus.
#include "ostrana/export_print_wiring.h"

#include "ostrana/controle_recorder.h"
#include "ostrana/excel.h"
#include "ostrana/impression.h"
#include "ostrana/menu_scope_parts.h"
#include "ostrana/panels.h"
#include "ostrana/setup_files.h"
#include "ostrana/zoom_s.h"
#include "platform/cvi_panel.h"

namespace ostrana {

namespace {

// The local static gives one holder, made on first use, which both the setter and the print hook
// reach by reference.
std::function<QImage(int)>& PanelCapture()
{
    static std::function<QImage(int)> capture;
    return capture;
}

void BindEnvironments()
{
    ExcelEnvironment excel;
    excel.FenPrinc = FenPrinc;
    excel.Repertoire = RepertoireExcel;
    excel.RepertoireSize = sizeof RepertoireExcel;
    excel.NomFichierScope = NomFichierScope;
    SetExcelEnvironment(excel);
    PrintEnvironment print;
    print.FenPrinc = FenPrinc;
    print.NomDuScope = NomDuScope;
    // The capture is looked up when a print asks for it, so SetPanelCapture may come after this
    // binding. With none set, the result is a null QImage.
    print.CapturePanel = [](int panel) { return PanelCapture() ? PanelCapture()(panel) : QImage(); };
    SetPrintEnvironment(print);
}

} // namespace

void SetPanelCapture(std::function<QImage(int panel)> capture) { PanelCapture() = std::move(capture); }

void OuvrirPanelPrint(int imprimZoom)
{
    BindEnvironments();
    // Set before the panel is created, so the choice is already in place while the panel is built.
    ImprimZoom = imprimZoom;
    if (const int p = CreatePanelPrint(); p > 0) {
        cvi::PlacePanelBesideShown(p);
        cvi::InstallPopup(p);
    }
}

void OuvrirPanelExcel()
{
    BindEnvironments();
    if (const int p = CreatePanelExcel(); p > 0) {
        cvi::PlacePanelBesideShown(p);
        cvi::DisplayPanel(p);
    }
}

void ExporterDepuisZoom(int infoPanelNumber)
{
    // The panel table comes first. For kPanelZoomInfoS an empty entry falls back to PanelInfoZS();
    // any other number gives 0, which leads to the spreadsheet panel below.
    const int info = FenPrinc[infoPanelNumber] > 0 ? FenPrinc[infoPanelNumber]
                                                   : (infoPanelNumber == kPanelZoomInfoS ? PanelInfoZS() : 0);
    // A positive handle may outlive its panel, hence the existence test. The export then runs as
    // if the user had pressed the export control of the zoom's information panel.
    if (info > 0 && cvi::PanelExists(info))
        OptionsZoom(info, kZiExport, cvi::EVENT_COMMIT, nullptr, 0, 0);
    else
        OuvrirPanelExcel();
}

void InstallExportPrint(SpineParts& parts)
{
    BindEnvironments();
    ScopeMenuParts& m = MenuParts();
    m.CreatePanelPrint = [](int imprimZoom) { OuvrirPanelPrint(imprimZoom); };
    m.ExportExcelZoomS = [] { ExporterDepuisZoom(kPanelZoomInfoS); };
    // Fermeture_Excel is called only while Excel.Lance is set, so a shut-down without it skips the
    // call.
    parts.Fermeture_Excel = [] {
        if (Excel.Lance)
            Fermeture_Excel();
    };
}

} // namespace ostrana
