// Where the file dialogs start, as a person meets them: in the documents folder at first, never
// in the program's own folder; Open then starts where the last project was saved, also after a
// restart.
#include "program_road.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QDir>
#include <QStandardPaths>

#include <filesystem>
#include <string>

#include "file_dialogs.h"
#include "file_side_panel.h"
#include "main_frame.h"
#include "modal_answer.h"
#include "platform/ui_call.h"
#include "wave_export_dlg.h"

namespace velmora_road {
namespace {

using namespace velmora;

constexpr unsigned kFileOpen = 57601, kFileSaveAs = 57604, kExportWaveform = 33030;

std::string Clean(const QString& folder) { return QDir::cleanPath(folder).toStdString(); }

std::string Documents()
{
    return Clean(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

class FileFolders : public ProgramRoad {
protected:
    // Opens the dialog of a command, notes the folder it starts in and closes it with Cancel
    // (or with the answer given).
    template <class Dialog>
    std::string StartFolderOf(unsigned command, std::function<void(Dialog&)> answer = {})
    {
        std::string folder;
        auto seen = velmora_test::AnswerModalOf<Dialog>([&](Dialog& dlg) {
            folder = Clean(dlg.directory().absolutePath());
            if (answer)
                answer(dlg);
            else
                static_cast<QDialog&>(dlg).reject();
        });
        EXPECT_TRUE(Trigger(command)) << command;
        EXPECT_TRUE(plat::WaitPumping([&] { return seen.Answered() && !QApplication::activeModalWidget(); }, 10000))
            << (Boxes().empty() ? std::string() : Boxes().back());
        return folder;
    }
};

TEST_F(FileFolders, DialogsStartInTheDocumentsFolderAndOpenStartsWhereTheProjectWasSaved)
{
    const std::string program = Clean(QString(VELMORA_BIN_DIR));
    ASSERT_TRUE(RunSingle());  // Export Waveform needs a capture
    for (unsigned command : {kFileOpen, kExportWaveform}) {
        SCOPED_TRACE(command);
        const std::string folder = command == kFileOpen ? StartFolderOf<COpenExDialog>(command)
                                                        : StartFolderOf<CWaveExportDlg>(command);
        EXPECT_EQ(folder, Documents());
        EXPECT_NE(folder, program);
    }

    // Save As starts in the documents folder too; the project goes where the person saves it.
    const std::string projects = Folder() + "/projects";
    std::filesystem::create_directories(projects);
    const std::string path = projects + "/first.qvs";
    EXPECT_EQ(StartFolderOf<CSaveProjectDialog>(kFileSaveAs, [&](CSaveProjectDialog& dlg) {
                  velmora_test::ChooseFile(dlg, QString::fromStdString(path));
                  static_cast<QDialog&>(dlg).accept();
              }),
              Documents());
    ASSERT_TRUE(plat::WaitPumping([&] { return std::filesystem::exists(path); }, 20000));

    EXPECT_EQ(StartFolderOf<COpenExDialog>(kFileOpen), Clean(QString::fromStdString(projects)))
        << "Open starts in the folder just saved to";
    EXPECT_EQ(StartFolderOf<CWaveExportDlg>(kExportWaveform), Documents()) << "each kind of file keeps its own";
    ASSERT_TRUE(Restart());
    ASSERT_TRUE(RunSingle());
    EXPECT_EQ(StartFolderOf<COpenExDialog>(kFileOpen), Clean(QString::fromStdString(projects)))
        << "kept in the profile";

    // A remembered folder that is gone sends the dialog back to the documents folder.
    std::filesystem::remove_all(projects);
    EXPECT_EQ(StartFolderOf<COpenExDialog>(kFileOpen), Documents());
}

// Open, Save As and Export Waveform carry a panel beside the chooser; the "Look in" box still shows
// the folder the dialog is in, whole where the screen allows.
TEST_F(FileFolders, TheLookInBoxShowsTheFolderBesideTheSidePanel)
{
    ASSERT_TRUE(RunSingle());
    auto check = [](QFileDialog& dlg) {
        QApplication::processEvents();
        auto* lookIn = dlg.findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        ASSERT_NE(lookIn, nullptr);
        const QString folder = QDir::toNativeSeparators(dlg.directory().absolutePath());
        EXPECT_FALSE(lookIn->currentText().isEmpty());
        EXPECT_GE(lookIn->width(), kLookInMinWidth);
        // The box's text field holds the folder's name at least (its tail, as Qt elides it).
        const QStyleOptionComboBox opt = [&] {
            QStyleOptionComboBox o;
            o.initFrom(lookIn);
            return o;
        }();
        const QRect text = lookIn->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, lookIn);
        EXPECT_GE(text.width(), lookIn->fontMetrics().horizontalAdvance(QDir(folder).dirName()) + 16)
            << folder.toStdString();
        // The fields of the panel beside it keep the width they ask for.
        for (QLineEdit* field : dlg.findChildren<QLineEdit*>()) {
            if (field->objectName() != QLatin1String("fileNameEdit") && field->isVisible() &&
                !field->parentWidget()->inherits("QComboBox")) {
                EXPECT_GE(field->width(), field->minimumSizeHint().width() + 40) << field->objectName().toStdString();
            }
        }
        static_cast<QDialog&>(dlg).reject();
    };
    StartFolderOf<COpenExDialog>(kFileOpen, [&](COpenExDialog& dlg) { check(dlg); });
    StartFolderOf<CSaveProjectDialog>(kFileSaveAs, [&](CSaveProjectDialog& dlg) { check(dlg); });
    StartFolderOf<CWaveExportDlg>(kExportWaveform, [&](CWaveExportDlg& dlg) { check(dlg); });
}

}  // namespace
}  // namespace velmora_road
