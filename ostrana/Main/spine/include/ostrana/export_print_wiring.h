// The spreadsheet export and printing in the program: their panels on the program's panel
// table, working folder and instrument names, reached from the zoom windows' buttons and the
// control panels' File and Tools menus.
#pragma once
#include "ostrana/startup.h"

#include <QImage>
#include <functional>

namespace ostrana {

// Sets the export's and the print's environments and the menus' print and export parts;
// the program's end closes the export's session.
void InstallExportPrint(SpineParts& parts);
// The picture of a panel as the view shows it (the program's view sets it).
void SetPanelCapture(std::function<QImage(int panel)> capture);
// The print panel as a modal popup; imprimZoom is set when a zoom window asks.
void OuvrirPanelPrint(int imprimZoom);
// The export panel shown beside the zoom window.
void OuvrirPanelExcel();
// The export command of a zoom window's information panel (15 scope, 14 recorder).
void ExporterDepuisZoom(int infoPanelNumber);

} // namespace ostrana
