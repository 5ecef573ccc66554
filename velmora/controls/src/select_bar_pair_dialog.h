// "Select Bar" for a pair of bars: a first bar from a drop-down list and a
// second one from the pairs it makes with every other bar ("A-B", "A-Ds", ...).
#pragma once
#include <QDialog>

class QComboBox;
class QListWidget;

namespace velmora {

class CVelmoraDoc;

class CSelectBarPairDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 251;
    static constexpr int kPairListId = 1179;
    static constexpr int kFirstBarId = 1008;

    // Panel mode leaves the dialog where the window system puts it.
    explicit CSelectBarPairDlg(bool panelMode, QWidget* parent = nullptr);

    bool SetDocument(CVelmoraDoc* doc);
    void SetLeft(int x) { m_left = x; }
    void SetTop(int y) { m_top = y; }
    int GetFirstBar() const { return m_first; }
    int GetSecondBar() const { return m_second; }

    // Fills both lists (runs before the dialog is shown).
    void OnInitDialog();
    QComboBox* FirstBarList() const { return m_firstList; }
    QListWidget* PairList() const { return m_pairs; }

    int exec() override;
    void accept() override;

private:
    void FillPairs();

    bool m_panelMode;
    CVelmoraDoc* m_doc = nullptr;
    int m_first = 0;
    int m_second = 0;
    int m_left = 0;
    int m_top = 0;
    QComboBox* m_firstList = nullptr;
    QListWidget* m_pairs = nullptr;
};

}  // namespace velmora
