// The "Merge" dialog (template 412).
#include "memory_merge_dlg.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "memory_files.h"
#include "platform/dialog_folders.h"

namespace velmora {

namespace {

// The profile's key of the folder the memory analyzer's files were last read from or written to.
constexpr const char* kMemFileFolderKind = "Memory Analyzer";

// Multiplies before dividing, so only the final fraction is lost: 260 by 97 units become 390 by
// 157 pixels (97 * 13 / 8 = 157.6).
QRect DialogRect(int x, int y, int w, int h)
{
    // Dialog units of an 8-point "Tahoma" template.
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

}  // namespace

std::string ChooseMemFile(QWidget* parent, bool save, const std::string& title)
{
    // An empty std::function tests false. With a hook installed neither the start folder nor the
    // remembered folder is touched.
    if (const auto& hook = MemFileHooks().chooseFile)
        return hook(save, title);
    QFileDialog dialog(parent, QString::fromStdString(title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Text Files(*.txt)"), QStringLiteral("CSV Files(*.csv)")});
    // The suffix does not follow the chosen filter: "run" typed under the text filter becomes
    // "run.csv", so a text export needs ".txt" typed out.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setDirectory(QString::fromStdString(plat::DialogStartFolder(kMemFileFolderKind)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::string();
    const std::string path = dialog.selectedFiles().front().toStdString();
    // Reached only after a real choice; cancelling leaves the remembered folder alone.
    plat::RememberDialogFolder(kMemFileFolderKind, path);
    return path;
}

void OpenMemFile(const std::string& path)
{
    if (const auto& hook = MemFileHooks().openFile) {
        hook(path);
        return;
    }
    // fromLocalFile treats the string as a path, so a "#" or "%" in a file name is not read as URL
    // syntax.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

CMergeDlg::CMergeDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("MergeDlg");
    setWindowTitle(QStringLiteral("Merge"));
    QFont f(QStringLiteral("tahoma"));
    f.setPointSize(8);
    setFont(f);
    setFixedSize(DialogRect(0, 0, 260, 97).size());
    auto label = [this](const char* text, int y) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setGeometry(DialogRect(7, y, 80, 8));
    };
    // Read-only and disabled: the text changes only through Choose, which keeps the shown path in
    // step with the stored one.
    auto edit = [this](int id, int y) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("edit%1").arg(id));
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setGeometry(DialogRect(7, y, 190, 14));
        return e;
    };
    auto button = [this](int id, const char* text, int x, int y) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        // The object name carries the id; Button() finds the control by it.
        b->setObjectName(QStringLiteral("btn%1").arg(id));
        b->setGeometry(DialogRect(x, y, 50, 14));
        // Push buttons in a QDialog are auto-default unless told otherwise, and a focused "Open"
        // would then take the Enter key from OK.
        b->setAutoDefault(false);
        return b;
    };
    label("Object file:", 7);
    m_objectEdit = edit(1015, 17);
    QPushButton* openObject = button(1087, "Open", 203, 17);
    label("File to merge:", 38);
    m_mergeEdit = edit(1016, 48);
    QPushButton* openMerge = button(1088, "Open", 203, 48);
    QPushButton* ok = button(1, "OK", 145, 76);
    ok->setDefault(true);
    QPushButton* cancel = button(2, "Cancel", 203, 76);
    connect(openObject, &QPushButton::clicked, this, [this] { OnOpenObjectFile(); });
    connect(openMerge, &QPushButton::clicked, this, [this] { OnOpenMergeFile(); });
    // Accepts without looking at the paths; the caller must handle empty ones.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Null for an id that no button of this dialog has.
QPushButton* CMergeDlg::Button(int id) const
{
    return findChild<QPushButton*>(QStringLiteral("btn%1").arg(id), Qt::FindDirectChildrenOnly);
}

void CMergeDlg::OnOpenObjectFile()
{
    Choose(m_objectEdit, m_objectPath);
}

void CMergeDlg::OnOpenMergeFile()
{
    Choose(m_mergeEdit, m_mergePath);
}

// A cancelled choice keeps the earlier file and its text. Only the shown copy is shortened; the
// member gets the full path, which is the one later opened.
void CMergeDlg::Choose(QLineEdit* edit, std::string& member)
{
    const std::string path = ChooseMemFile(this, false, std::string());
    if (path.empty())
        return;
    std::string shown = path;
    // Counts bytes of the string, not characters; a path of exactly 30 is shown whole.
    if (shown.size() > kShownPathLength)
        ShortenPath(shown);
    edit->setText(QString::fromStdString(shown));
    member = path;
}

// "C:\data\runs\a.txt" becomes "C:\...\a.txt": the part up to the first mark, three dots, then the
// part from the last mark on. "C:\a.txt" has one mark and stays. The result has no upper length,
// since a long file name is kept whole.
bool CMergeDlg::ShortenPath(std::string& path)
{
    const size_t first = path.find_first_of("\\/");
    if (first == std::string::npos)
        return false;
    // Searching only behind the first mark makes the last mark a different one, so the two kept
    // parts cannot overlap.
    const std::string rest = path.substr(first + 1);
    const size_t last = rest.find_last_of("\\/");
    if (last == std::string::npos)
        return false;
    path = path.substr(0, first + 1) + "..." + rest.substr(last);
    return true;
}

}  // namespace velmora
