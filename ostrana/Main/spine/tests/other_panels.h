// The panels that commands of the program load on their own (not the mode's windows, nor the
// first-run panels), loaded as their commands load them: the window sweeps walk them.
#pragma once
#include "ostrana/echelle_vert.h"
#include "ostrana/excel.h"
#include "ostrana/impression.h"
#include "ostrana/config_net.h"
#include "ostrana/majsoft.h"
#include "ostrana/panels.h"
#include "ostrana/wifi.h"
#include "platform/cvi_panel.h"
#include "platform/cvi_view.h"

#include <QApplication>
#include <QWidget>

#include <functional>

namespace spine_test {

inline constexpr int kOtherPanels[] = {1, 11, 12, 13, 14, 15, 18, 19, 21, 22, 24, 28, 29, 30, 31, 34, 36, 38, 39, 40};

// Registers the panels that their commands register (the export and Wi-Fi panels).
inline void RegisterOtherPanels()
{
    ostrana::RegisterPanelExcel();
    ostrana::RegisterPanelsWifi();
}

// Loads a panel of kOtherPanels as its command does: the firmware, print, network and
// vertical-unit panels are filled by their commands' own loaders (the support link placed
// after its text, the printers listed, the addresses shown, the unit's label and buttons in
// the language). Gives the panel's handle, 0 or less when it did not load.
inline int LoadOtherPanel(int resource)
{
    using namespace ostrana;
    return resource == kPanelMAJ            ? CreatePanelMAJ()
           : resource == kPanelPrint        ? CreatePanelPrint()
           : resource == kPanelNet          ? CreatePanelNet()
           : resource == kPanelEchelleVert  ? CreatePanelEchelleVert(3)
                                            : cvi::LoadPanel(0, resource);
}

// Registers, loads, shows and discards each panel of kOtherPanels in turn: loaded(resource, panel)
// runs once it is loaded (panel 0 or less when it did not load, then it is not shown); shown(widget,
// resource) while it shows.
inline void ForEachOtherPanel(cvi::View& view, const std::function<void(int resource, int panel)>& loaded,
                              const std::function<void(QWidget& window, int resource)>& shown)
{
    RegisterOtherPanels();
    for (int resource : kOtherPanels) {
        const int panel = LoadOtherPanel(resource);
        if (loaded)
            loaded(resource, panel);
        if (panel <= 0)
            continue;
        cvi::DisplayPanel(panel);
        view.Sync();
        if (QWidget* w = view.PanelWidget(panel)) {
            QApplication::processEvents();
            shown(*w, resource);
        }
        cvi::DiscardPanel(panel);
        if (ostrana::FenPrinc[resource] == panel)
            ostrana::FenPrinc[resource] = 0;
        view.Sync();
    }
}

} // namespace spine_test
