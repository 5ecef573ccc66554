// The spreadsheet export of what a zoom window shows: the zoomed span of the scope channels,
// or the recorder's recording (one record, or one record of 500 samples per fault), written
// as numbers into a new ".xlsx" workbook ("Ostrana%03d.xlsx" by default) in a working folder.
//
// The layouts are plain functions that fill a sheet cell by cell (rows and columns from 1);
// the panel (11) launches the writer, runs one export per press of its export button and
// saves the workbook under a temporary name that replaces the target only when complete.
// Everything runs on the user-interface thread.
#pragma once
#include "platform/workbook.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ostrana {

inline constexpr int kPanelExportExcel = 11;

// Controls of panel 11.
enum ExcelControl {
    kExProgress = 2, kExStop = 3, kExLaunch = 4, kExStatus = 5, kExExport = 6, kExCancel = 7,
    kExFolder = 8, kExBrowse = 9, kExFileName = 10, kExMessage = 11,
};

// The export's state (one record for the run).
struct ExcelRecord {
    int Lance = 0;             // 1 once the writer was made ready in this run
    char NomFichier[100] = {};
    int NbExport = 0;          // exports finished in this run
};
extern ExcelRecord Excel;

// What the export reads of the program.
struct ExcelEnvironment {
    int* FenPrinc = nullptr;          // panel handles by number (50)
    char* Repertoire = nullptr;       // the working folder (the settings' buffer)
    std::size_t RepertoireSize = 0;
    const char* NomFichierScope = nullptr;  // the panel title's instrument
};
void SetExcelEnvironment(const ExcelEnvironment& environment);

// The value of a sample word: (655360 - raw) counts of v/32768 volts below the channel's
// position (pos in steps of 1/22 division, 4 divisions above the screen's bottom). A word
// above 655360 gives the negative difference, not an unsigned wrap.
double ValeurEchantillon(std::uint32_t raw, double voltsPerDivision, std::int16_t position);

// "05/03/2009 14:07:09.250": a start time (seconds since 1970-01-01) plus an offset.
std::string TexteDateExcel(std::uint32_t start, double offset);

// The default name of the next workbook after n exports: "Ostrana%03d.xlsx" with n + 1.
std::string NomFichierExcel(int exports);

// Told each time the integer percentage of the current span or record grows; false stops
// the export (the rows written so far stay).
using ExcelProgress = std::function<bool(int percent)>;
// Told at the start of each record with the status text.
using ExcelStatus = std::function<void(const std::string& text)>;

struct ExcelScopeInput {
    int shown[4] = {};
    std::string names[4];   // the channels' names as the zoom window shows them
    std::string units[4];
    double voltsPerDivision[4] = {};
    std::int16_t positions[4] = {};
    int first = 0, last = 0;  // the zoomed span; the sample at last is not written
    double timeBase = 0;      // s/div, 5000 samples per division
};
// The scope layout: "t (s)" at (2, 2), a column per shown channel from 3 (name, unit), then a
// row per sample from 3 (time, values). False when stopped.
bool EcrireFeuilleScope(const ExcelScopeInput& in, const std::int32_t (*signal)[50000], plat::CWorkbookSheet& sheet,
                        const ExcelProgress& progress);

struct ExcelRecorderInput {
    int shown[4] = {};
    std::string names[4];
    std::string units[4];
    double voltsPerDivision[4] = {};
    std::int16_t positions[4] = {};
    double duration = 0;       // seconds spanned by one record (50000 samples, or 500 of a fault)
    bool faults = false;       // records of 500 samples, one per fault
    int records = 0;           // number of fault records
    const std::uint32_t* starts = nullptr;  // start time of each record
};
// The recorder layout: per record a title row, a "Date " row with the channels' names and
// units, the rows of the record's valid samples dated, and an empty row. False when stopped.
bool EcrireFeuilleRecorder(const ExcelRecorderInput& in, const std::int32_t (*signal)[50000],
                           plat::CWorkbookSheet& sheet, const ExcelProgress& progress, const ExcelStatus& status);

// Panel 11: loaded when not loaded yet, the working folder shown, relabelled; returns it.
int CreatePanelExcel();
void ChangeLanguePanelExcel(int panel);
// The launch, cancel and browse buttons.
int LancerExcel(int panel, int control, int event, void* data, int eventData1, int eventData2);
// The export button.
int ExporterExcel(int panel, int control, int event, void* data, int eventData1, int eventData2);
// Ends the writer's session: the panel back to the state before launch.
void Fermeture_Excel();
// Registers panel 11 and its callbacks. Idempotent.
void RegisterPanelExcel();

} // namespace ostrana
