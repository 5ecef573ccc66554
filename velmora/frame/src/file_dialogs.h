// The project file dialogs: the open dialog with its "File Preview" of the
// file under the cursor, and the save dialog with its "File Note" texts.
#pragma once
#include <QFileDialog>
#include <functional>
#include <string>

#include "project_file.h"

class QLineEdit;
class QPlainTextEdit;

namespace velmora {

// Open and Save As share their folder: Open starts where the last project was saved.
inline constexpr const char* kProjectFolderKind = "Project";
inline constexpr const char* kProjectOpenFilter = "Velmora File(*.qvs)";
inline constexpr const char* kProjectSaveFilter = "Velmora File(*.qvs);;All Files(*.*) ";

// The open dialog; its preview shows the header texts of the selected file.
class COpenExDialog : public QFileDialog {
public:
    // autoSaveSeen: told for each previewed file whether it is an automatic save.
    explicit COpenExDialog(QWidget* parent = nullptr, std::function<void(bool)> autoSaveSeen = {});
    // Shows the preview of a path; a path that cannot be read leaves the fields as they were.
    void ShowPreview(const QString& path);
    // Text of a preview field: "project", "author", "title", "note", "date", "time" or "model".
    QString FieldText(const char* field) const;

private:
    QLineEdit* Field(const char* field) const;
    std::function<void(bool)> m_autoSaveSeen;
    QPlainTextEdit* m_note = nullptr;
};

// The save dialog over the document's header texts.
class CSaveProjectDialog : public QFileDialog {
public:
    CSaveProjectDialog(CSaveProjectDlgData& data, QWidget* parent = nullptr);
    // Takes the texts and the chosen file into the data (what OK does).
    void TakeResult();

private:
    CSaveProjectDlgData& m_data;
    QLineEdit* m_project = nullptr;
    QLineEdit* m_author = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_note = nullptr;
};

// Runs the open dialog; the chosen path, empty on Cancel.
std::string RunOpenDialog(QWidget* parent, const std::function<void(bool)>& autoSaveSeen = {});
// Runs the save dialog over the data; false on Cancel.
bool RunSaveDialog(QWidget* parent, CSaveProjectDlgData& data);

} // namespace velmora
