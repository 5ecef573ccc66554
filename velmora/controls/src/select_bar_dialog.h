// "Select Bar": the user picks one bar of a capture document. Go To More and
// Place More of the waveform and listing windows and the header panes use it.
#pragma once
#include <QDialog>
#include <QPoint>

#include <functional>

#include <string>
#include <vector>

class QListWidget;

namespace velmora {

class CVelmoraDoc;

// The entries the dialog lists for its modes, and the bar an entry stands for.
struct SelectBarEntries {
    struct Entry {
        std::string name;
        int data = -1;  // the bar index for place and skip modes, -1 otherwise
    };
    std::vector<Entry> entries;
    int start = 0;          // bar index of entry 0 when entries carry no data
    bool useData = false;
    // The chosen bar for a selected entry (-1: none selected).
    int BarOf(int selected) const;
};
// place: bars 1.. except 3 and 4 and automatic bars; skipAuto: bars from start that are not
// automatic; otherwise every bar from start (0, or 1 when the trigger bar is not shown).
SelectBarEntries ListSelectableBars(const CVelmoraDoc& doc, bool place, bool skipAuto);

// The bar choosers a header band's read-out boxes open; null hooks open nothing.
struct TopPaneChoosers {
    // Asks for one bar at a screen point; true with a bar index chosen.
    std::function<bool(CVelmoraDoc&, QPoint topLeft, int& bar)> chooseBar;
    // Asks for a pair of bars; true with both chosen.
    std::function<bool(CVelmoraDoc&, QPoint topLeft, int& first, int& second)> chooseBarPair;
};

// The program's choosers: the Select Bar dialog (every bar from the first shown one) and the
// Select Bar dialog for a pair, each with its top-left corner at the point.
TopPaneChoosers MakeSelectBarChoosers();

class CSelectBarDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 250;
    static constexpr int kListId = 1179;

    explicit CSelectBarDlg(QWidget* parent = nullptr);

    bool SetDocument(CVelmoraDoc* doc);
    void SetFlag(bool place) { m_place = place; }
    void SetSkipAutoBars(bool skip) { m_skipAuto = skip; }
    void SetLeft(int x) { m_left = x; }
    void SetTop(int y) { m_top = y; }
    int GetSelBar() const { return m_chosen; }

    // Fills the list and places the dialog (runs before it is shown).
    void OnInitDialog();
    QListWidget* List() const { return m_list; }

    int exec() override;
    void accept() override;

private:
    bool m_place = false;
    int m_chosen = -1;
    CVelmoraDoc* m_doc = nullptr;
    int m_left = -1;
    int m_top = -1;
    bool m_skipAuto = false;
    QListWidget* m_list = nullptr;
    SelectBarEntries m_entries;
};

}  // namespace velmora
