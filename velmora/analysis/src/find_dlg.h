// "Waveform-Find" / "Listing-Find": the modeless window over the Find search
// state. It fills its lists from the document, enables the value controls by
// the chosen row and bus item, checks what is typed, and hands its control
// states to the search state for Next, Previous and Statistics. Close, Esc
// and Enter only hide it; the owner's next Find shows it again.
#pragma once
#include <QDialog>

#include <functional>

#include "find_search.h"

class QCheckBox;
class CBarItem;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class CAlnumEdit;
class CTitleTipComboBox;
class CVelmoraDoc;

class CFindDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 165;

    // mode 1 waveform, 2 listing; moveBar is the owner's bar move (position, bar index).
    CFindDlg(int mode, CVelmoraDoc* doc, std::function<void(int, int)> moveBar, QWidget* owner = nullptr);

    // The owner's format before every showing; SyncValueFormat takes the document's and resets
    // both fields to the full range.
    void SetValueFormat(int format) { m_search.SetValueFormat(format); }
    void SyncValueFormat();
    // Fills the window (the first showing).
    bool OnInitDialog();
    // A later Find command: the saved row again when it is still listed.
    bool Reinitialize();

    // Commands.
    void OnNext() { RunSearch(true); }
    void OnPrevious() { RunSearch(false); }
    void OnStatistics();
    void OnChainFind();
    void OnCloseButton();

    CFindSearch& Search() { return m_search; }
    CTitleTipComboBox* RowList() const { return m_rows; }
    QComboBox* ConditionList() const { return m_condition; }
    CTitleTipComboBox* BusItemList() const { return m_busItem; }
    QComboBox* StartList() const { return m_start; }
    QComboBox* EndList() const { return m_end; }
    QComboBox* FoundList() const { return m_found; }
    QLineEdit* MinEdit() const;
    QLineEdit* MaxEdit() const;
    QLineEdit* ChainEdit() const { return m_chain; }
    QLineEdit* CountEdit() const { return m_count; }
    QLabel* AddressLabel() const { return m_address; }
    QCheckBox* ChainBox() const { return m_chainBox; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* PreviousButton() const { return m_previous; }
    QPushButton* StatisticsButton() const { return m_statistics; }

    void reject() override;
    void accept() override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void BuildControls();
    void SetOpenFlag(bool on);
    void FillSignalList(bool selectFirst);
    void FillEdgeConditions();
    void FillValueConditions();
    void FillBusItems(IDocBus* bus);
    void FillBars();
    void RefillBars();
    void RememberBars();
    bool HasShownBus() const;
    void ShowChainControls(bool chain, bool values);
    // The value controls by the selected row (the enabling table).
    void EnableForRow(bool fillConditions);
    void EnableValueFields();
    int CurrentKind() const;
    void TakeControls();
    void ApplyLimits();
    void OnSelchangeSignalName();
    void OnSelchangeCondition();
    void OnSelchangeBusItem();
    void OnSelchangeWhenFound();
    void OnChangeValue(bool min);
    void RunSearch(bool forward);
    int MovedBarOfEntry() const;
    int SelectRowById(int32_t id);

    CVelmoraDoc* m_doc;
    int m_mode;
    CFindSearch m_search;
    bool m_filling = false;
    bool m_moduleKnown = false;
    std::string m_moduleName;
    // The bars of the three lists when the window was last closed (compared, never read).
    const CBarItem* m_rememberedStart = nullptr;
    const CBarItem* m_rememberedEnd = nullptr;
    const CBarItem* m_rememberedFound = nullptr;

    QCheckBox* m_chainBox = nullptr;
    CTitleTipComboBox* m_rows = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_chainHint = nullptr;
    QLabel* m_busItemLabel = nullptr;
    QLabel* m_findLabel = nullptr;
    QLabel* m_minLabel = nullptr;
    QLabel* m_maxLabel = nullptr;
    CTitleTipComboBox* m_busItem = nullptr;
    QComboBox* m_condition = nullptr;
    CAlnumEdit* m_min = nullptr;
    CAlnumEdit* m_max = nullptr;
    QLineEdit* m_chain = nullptr;
    QComboBox* m_start = nullptr;
    QComboBox* m_end = nullptr;
    QComboBox* m_found = nullptr;
    QPushButton* m_statistics = nullptr;
    QLineEdit* m_count = nullptr;
    QLabel* m_address = nullptr;
};

// The entries of the three bar lists that both search windows share: Start At (Ds, T when
// listed, A, B, bars 5 on), End At (Dp, A, B, bars 5 on), When Found (A, B, bars 5 on that
// were not added automatically); each entry holds its bar (compared, never read).
void FillFindBarLists(const CVelmoraDoc& doc, QComboBox* start, QComboBox* end, QComboBox* found);
// The index of the bar an entry holds in the document's list now; -1 when it is gone.
int BarIndexOfEntry(const CVelmoraDoc& doc, const QComboBox* list, int entry);
// Selects the entry holding the bar (entry 0 when none does).
void SelectBarEntry(QComboBox* list, const CBarItem* bar);
// The bar of the current entry (null for none).
const CBarItem* CurrentBarOf(const QComboBox* list);

}  // namespace velmora
