#include "file_dialogs.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "file_side_panel.h"
#include "platform/ansi.h"
#include "platform/dialog_folders.h"
#include "platform/string_table.h"

namespace velmora {

namespace {

// The preview's value fields: object-name suffix and label.
struct PreviewField {
    const char* name;
    const char* label;
};
// The names become object names such as "Preview_project", which Field looks up later. ShowPreview
// uses those lookups without a null check, so a name changed here must change there too.
const PreviewField kPreviewFields[] = {{"project", "Project:"}, {"author", "Author:"},       {"title", "Title:"},
                                       {"date", "File Date:"},  {"time", "File Time:"},      {"model", "Module No:"}};

// Keeps a multi-line edit within limit characters.
void LimitPlainText(QPlainTextEdit* edit, int limit)
{
    // QPlainTextEdit has no maximum length of its own. setPlainText emits textChanged again, but
    // the nested call finds the text at the limit and stops there.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        const QString text = edit->toPlainText();
        if (text.size() > limit) {
            QTextCursor cursor = edit->textCursor();
            edit->setPlainText(text.left(limit));
            cursor.movePosition(QTextCursor::End);
            edit->setTextCursor(cursor);
        }
    });
}

plat::TextCodepage Codepage()
{
    return plat::CodepageForLanguage(plat::StringTable::Instance().GetLanguage());
}

// A header text (ANSI bytes) for display.
QString Latin(const std::string& s)
{
    return QString::fromStdString(plat::AnsiToUtf8(s, Codepage()));
}

// A typed text as ANSI bytes, cut to the field's limit.
std::string Bytes(const QString& s, size_t limit)
{
    std::string out = plat::Utf8ToAnsi(s.toStdString(), Codepage());
    // The limit counts bytes after conversion, while the edits count characters. With a limit of
    // 30, 20 characters of two bytes each pass the edit but make 40 bytes, of which 30 are kept.
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

} // namespace

COpenExDialog::COpenExDialog(QWidget* parent, std::function<void(bool)> autoSaveSeen)
    : QFileDialog(parent), m_autoSaveSeen(std::move(autoSaveSeen))
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilter(kProjectOpenFilter);
    setDirectory(QString::fromStdString(plat::DialogStartFolder(kProjectFolderKind)));
    auto* group = new QGroupBox("File Preview", this);
    group->setObjectName("FilePreview");
    auto* form = new QFormLayout(group);
    for (const PreviewField& f : kPreviewFields) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QString("Preview_") + f.name);
        edit->setReadOnly(true);
        form->addRow(f.label, edit);
        if (std::string(f.name) == "title") {
            m_note = new QPlainTextEdit(group);
            m_note->setObjectName("Preview_note");
            m_note->setReadOnly(true);
            form->addRow("Note", m_note);
        }
    }
    AddFileDialogSidePanel(*this, group);
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { ShowPreview(path); });
}

QLineEdit* COpenExDialog::Field(const char* field) const
{
    // Finds single-line edits only, so "note" gives null here and FieldText answers it from
    // m_note.
    return findChild<QLineEdit*>(QString("Preview_") + field);
}

QString COpenExDialog::FieldText(const char* field) const
{
    if (std::string(field) == "note")
        return m_note->toPlainText();
    QLineEdit* edit = Field(field);
    return edit ? edit->text() : QString();
}

void COpenExDialog::ShowPreview(const QString& path)
{
    CProjectPreview preview;
    // Leaving before any field is touched keeps the last preview, and autoSaveSeen is not told of
    // a file that cannot be read.
    if (!preview.Read(path.toStdString()))
        return;
    if (m_autoSaveSeen)
        m_autoSaveSeen(preview.autoSave);
    Field("model")->setText(Latin(preview.modelName));
    Field("time")->setText(Latin(preview.time));
    Field("date")->setText(Latin(preview.date));
    Field("project")->setText(Latin(preview.project));
    Field("title")->setText(Latin(preview.title));
    Field("author")->setText(Latin(preview.author));
    m_note->setPlainText(Latin(preview.note));
}

CSaveProjectDialog::CSaveProjectDialog(CSaveProjectDlgData& data, QWidget* parent) : QFileDialog(parent), m_data(data)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(QString(kProjectSaveFilter).split(";;"));
    setDirectory(QString::fromStdString(plat::DialogStartFolder(kProjectFolderKind)));
    if (!data.initialPath.empty())
        selectFile(QString::fromStdString(plat::DialogStartPath(kProjectFolderKind, data.initialPath)));
    auto* group = new QGroupBox("File Note", this);
    group->setObjectName("FileNote");
    auto* form = new QFormLayout(group);
    auto line = [&](const char* label, const std::string& text, size_t limit, const char* name) {
        auto* edit = new QLineEdit(Latin(text), group);
        edit->setObjectName(name);
        edit->setMaxLength(static_cast<int>(limit));
        form->addRow(label, edit);
        return edit;
    };
    m_project = line("Project:", data.project, CSaveProjectDlgData::kProjectLimit, "NoteProject");
    m_author = line("Author:", data.author, CSaveProjectDlgData::kAuthorLimit, "NoteAuthor");
    m_title = line("Title:", data.title, CSaveProjectDlgData::kTitleLimit, "NoteTitle");
    m_note = new QPlainTextEdit(Latin(data.note), group);
    m_note->setObjectName("NoteMemo");
    LimitPlainText(m_note, static_cast<int>(CSaveProjectDlgData::kNoteLimit));
    form->addRow("Note:", m_note);
    AddFileDialogSidePanel(*this, group);
}

// Call it after the dialog was accepted. The texts are cut again in bytes here, since the edits
// limit characters only.
void CSaveProjectDialog::TakeResult()
{
    m_data.project = Bytes(m_project->text(), CSaveProjectDlgData::kProjectLimit);
    m_data.author = Bytes(m_author->text(), CSaveProjectDlgData::kAuthorLimit);
    m_data.title = Bytes(m_title->text(), CSaveProjectDlgData::kTitleLimit);
    m_data.note = Bytes(m_note->toPlainText(), CSaveProjectDlgData::kNoteLimit);
    const QStringList files = selectedFiles();
    const QString path = files.isEmpty() ? QString() : files.first();
    m_data.chosenPath = path.toStdString();
    // suffix() is the part after the last dot: "a.b.qvs" gives "qvs", and a name without a dot
    // gives an empty extension.
    m_data.chosenExtension = QFileInfo(path).suffix().toStdString();
}

std::string RunOpenDialog(QWidget* parent, const std::function<void(bool)>& autoSaveSeen)
{
    COpenExDialog dialog(parent, autoSaveSeen);
    // Cancel leaves the remembered folder as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const std::string path = dialog.selectedFiles().first().toStdString();
    plat::RememberDialogFolder(kProjectFolderKind, path);
    return path;
}

bool RunSaveDialog(QWidget* parent, CSaveProjectDlgData& data)
{
    CSaveProjectDialog dialog(data, parent);
    // Returning before TakeResult leaves the caller's data unchanged on Cancel.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.TakeResult();
    plat::RememberDialogFolder(kProjectFolderKind, data.chosenPath);
    // An accepted dialog without a path also counts as not saved, though the header texts have
    // been taken by then.
    return !data.chosenPath.empty();
}

} // namespace velmora
