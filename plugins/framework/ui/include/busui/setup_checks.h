// What the setup pages and dialogs of the single-wire decoders do alike when
// a check refuses a field, and the help file of the analysis pages.
#pragma once
#include <QString>
#include <string>

class QLineEdit;

namespace busui {

// Puts text back into a refused edit, selects it all, scrolls the caret into
// view and gives the edit the focus.
void PutBackText(QLineEdit* edit, const QString& text);

// The folder of the running program (where the program's own help lives).
std::string ProgramFolder();

// The "Velmora.chm" path of a decoder's sheet in folder: language 3 opens
// the decoder's analysis page ("/Introduction to Logic Analysis/<analysis>
// Analysis/<analysis> Analysis.htm"), any other language the bus settings
// page ("/Seting/SpecBus.htm").
std::string AnalysisHelpPath(const std::string& folder, int language, const std::string& analysis);

} // namespace busui
