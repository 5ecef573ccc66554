// "Pulse Width-Find ": the modeless window of a waveform view over the pulse
// width search state. The widths are typed in samples or as times by the
// position display mode; frequency display or a bus row disables the search.
// Every way of closing only hides it.
#pragma once
#include <QDialog>

#include <functional>

#include "find_pulse_search.h"

class CBarItem;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class CTitleTipComboBox;
class CVelmoraDoc;

class CFindPulseWidthDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 415;

    CFindPulseWidthDlg(CVelmoraDoc* doc, std::function<void(int, int)> moveBar, QWidget* owner = nullptr);

    bool OnInitDialog();
    bool Reinitialize();
    // Whether the main window's active child is a listing window (the search is then off).
    void SetListingActiveQuery(std::function<bool()> query) { m_listingActive = std::move(query); }
    // Controls by mode, texts in step with the display mode (also on every mouse-over).
    void EnableByMode();
    void SyncDisplayMode();

    void OnNext() { RunSearch(true); }
    void OnPrevious() { RunSearch(false); }
    void OnStatistics();

    CPulseWidthSearch& Search() { return m_search; }
    CTitleTipComboBox* SignalList() const { return m_rows; }
    QComboBox* ModeList() const { return m_mode; }
    QLineEdit* MinEdit() const { return m_min; }
    QLineEdit* MaxEdit() const { return m_max; }
    QLabel* MinLabel() const { return m_minLabel; }
    QLabel* MaxLabel() const { return m_maxLabel; }
    QComboBox* StartList() const { return m_start; }
    QComboBox* EndList() const { return m_end; }
    QComboBox* FoundList() const { return m_found; }
    QLineEdit* CountEdit() const { return m_count; }
    QLabel* AddressLabel() const { return m_address; }
    QPushButton* NextButton() const { return m_next; }

    void reject() override;
    void accept() override;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void BuildControls();
    void FillSignalList();
    void TakeControls();
    void PutTexts();
    void OnModeChanged();
    void OnSignalChanged();
    void ShowForMode();
    void RunSearch(bool forward);
    void Close();
    int MovedBarOfEntry() const;
    int ReadDisplayMode() const;

    CVelmoraDoc* m_doc;
    CPulseWidthSearch m_search;
    std::function<bool()> m_listingActive;
    bool m_filling = false;
    const CBarItem* m_rememberedStart = nullptr;
    const CBarItem* m_rememberedEnd = nullptr;
    const CBarItem* m_rememberedFound = nullptr;

    CTitleTipComboBox* m_rows = nullptr;
    QComboBox* m_mode = nullptr;
    QLabel* m_minLabel = nullptr;
    QLabel* m_maxLabel = nullptr;
    QLineEdit* m_min = nullptr;
    QLineEdit* m_max = nullptr;
    QComboBox* m_start = nullptr;
    QComboBox* m_end = nullptr;
    QComboBox* m_found = nullptr;
    QPushButton* m_statistics = nullptr;
    QLineEdit* m_count = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_close = nullptr;
    QLabel* m_address = nullptr;
};

}  // namespace velmora
