// Refused fields and the analysis help path of the setup windows.
#include "busui/setup_checks.h"

#include <QCoreApplication>
#include <QLineEdit>

#include "busui/setup_kit.h"

namespace busui {

void PutBackText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setFocus();
    // The caret at the end of the selection keeps the text's end in view.
    edit->setSelection(0, static_cast<int>(text.size()));
}

std::string ProgramFolder()
{
    if (!HelpProgramFolderSet().empty())
        return HelpProgramFolderSet();
    return QCoreApplication::applicationDirPath().toStdString();
}

std::string AnalysisHelpPath(const std::string& folder, int language, const std::string& analysis)
{
    const std::string topic = language == 3 ? "/Introduction to Logic Analysis/" + analysis + " Analysis/" +
                                                  analysis + " Analysis.htm"
                                            : std::string("/Seting/SpecBus.htm");
    return HelpFilePath(folder, language, "Velmora.chm", topic);
}

} // namespace busui
