// The system-information panel (panel 31): the instrument's power-on count, hours of use
// and its last and next calibration dates. The Tools menus of the three modes call
// CreatePanelSyst and then install the panel as a popup when it is still there (an
// unreadable answer shows "COMMUNICATION ERROR" and closes it).
#pragma once
#include "platform/visa.h"

#include <string>

namespace ostrana {

inline constexpr int kPanelSyst = 31;
enum SystControl { kSystDemarrages = 2, kSystDuree, kSystDateCalibration, kSystNextCalibration, kSystOK };

struct InfoSystParts {
    ViSession session = 0;
    int* FenPrinc = nullptr;  // the panel's handle goes to entry 31
};
InfoSystParts& InfoSystHooks();
void ResetInfoSyst();

// The two dates of a calibration date "d/m/y" in a language: day/month/year in French,
// German, Spanish and Italian, year/month/day in English, without leading zeros; the next
// date is one year later. false for a text without a date or a year outside 2007-2999.
bool DatesCalibration(const std::string& text, int langue, std::string& last, std::string& next);

// Loads and fills panel 31; returns its handle, or 0 when the instrument's answers were
// wrong (the error was shown and the panel discarded).
int CreatePanelSyst();
void ChangeLanguePanelSyst(int panel);
int OKSystCallback(int panel, int control, int event, void* data, int eventData1, int eventData2);
void RegisterInfoSyst();

} // namespace ostrana
