// The Memory Analyzer's "Merge" dialog: the object file and the file to merge,
// each chosen with its "Open" button and shown by a shortened path.
#pragma once
#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace velmora {

// A file chosen for the analyzer files' commands: through the file hook when one is installed, else
// in a file dialog with the analyzer filter ("csv" added to a name without extension); save: a save
// dialog, which accepts new names and asks before overwriting. Empty when cancelled; an empty
// title is the dialog's standard one.
std::string ChooseMemFile(QWidget* parent, bool save, const std::string& title);
// Opens a written file with its associated program (through the hook when one is installed).
void OpenMemFile(const std::string& path);

class CMergeDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 412;
    // Paths longer than this are shown shortened.
    static constexpr size_t kShownPathLength = 30;

    explicit CMergeDlg(QWidget* parent = nullptr);

    void OnOpenObjectFile();
    void OnOpenMergeFile();
    // "<first folder mark>..." and the rest from the last folder mark on; false (unchanged) without
    // two marks. Both "\" and "/" count as folder marks.
    static bool ShortenPath(std::string& path);
    std::string GetObjectFilePath() const { return m_objectPath; }
    std::string GetMergeFilePath() const { return m_mergePath; }
    QLineEdit* ObjectEdit() const { return m_objectEdit; }
    QLineEdit* MergeEdit() const { return m_mergeEdit; }
    QPushButton* Button(int id) const;

private:
    void Choose(QLineEdit* edit, std::string& member);

    QLineEdit* m_objectEdit = nullptr;
    QLineEdit* m_mergeEdit = nullptr;
    std::string m_objectPath;
    std::string m_mergePath;
};

}  // namespace velmora
