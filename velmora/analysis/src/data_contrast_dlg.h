// The "Data Contrast Settings" window: the two captures, the compared range,
// the error tolerance and the display options, the run with its PASS/FAIL
// list, the steps from difference to difference; and the "Pin Assignment" box
// that marks the reported channels.
#pragma once
#include <QDialog>

#include <functional>
#include <map>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace velmora {

class CContrastDocList;
class CContrastEngine;
class CPinAssignDlg;
class CTitleTipComboBox;
class CVelmoraDoc;
class CViewItem;

// What the window asks of the main frame's windows.
class IContrastWindows {
public:
    virtual ~IContrastWindows() = default;
    // The title the frame shows for a document.
    virtual std::string GetDocTitle(const CVelmoraDoc& doc) const = 0;
    // Apply: the document's listing window activated when it has one, its waveform window
    // opened when it has none and restored when minimised.
    virtual void BringForward(CVelmoraDoc& /*doc*/) {}
    // "Display files horizontal": the other windows minimised, the contrast document's
    // waveform activated, the windows tiled horizontally, the active one activated again.
    virtual void TileForContrast(CVelmoraDoc& /*contrast*/) {}
    // The contrast file "None": the basic document saved into its project folder.
    virtual void SaveInProjectFolder(CVelmoraDoc& /*doc*/) {}
    // The program's language index (1 Simplified, 2 Traditional, 3 English).
    virtual int GetLanguage() const { return 3; }
};

class CDataContrastDlg : public QDialog {
public:
    static constexpr int kDialogId = 407;
    enum Control : int {
        IDC_ACTIVATE = 65019,
        IDC_BASIC_FILE = 65028,
        IDC_CONTRAST_FILE = 65029,
        IDC_BEGIN_POINT = 65035,
        IDC_END_POINT = 1008,
        IDC_TOLERANCE = 65032,
        IDC_T_BAR = 65026,
        IDC_BEGIN_OF_DATA = 65027,
        IDC_TILE = 65020,
        IDC_SYNC = 65021,
        IDC_SHOW_DIFFERENCES = 65022,
        IDC_APPLY = 1,
        IDC_CLOSE = 2,
        IDC_PERFORM = 65024,
        IDC_PIN_ASSIGNMENT = 65030,
        IDC_PREVIOUS = 1624,
        IDC_NEXT = 1625,
        IDC_HIDE_RESULT = 2000,
        IDC_RESULT_HEADING = 1350,
        IDC_RESULT_LINE = 1611,
        IDC_RESULT_LIST = 65031,
    };
    static constexpr unsigned kHelpCommand = 65025;

    explicit CDataContrastDlg(QWidget* parent = nullptr);
    ~CDataContrastDlg() override;

    void SetDocList(CContrastDocList* list) { m_list = list; }
    void SetEngine(CContrastEngine* engine) { m_engine = engine; }
    void SetWindows(IContrastWindows* windows) { m_windows = windows; }

    // Rebuilds the whole window from the document list and the engine.
    void RefreshControls();
    // "Perform Contrast".
    void PerformContrast();
    // Enables or disables the window's controls (counted as off while the contrast is inactive).
    void SetControlsEnabled(bool on);
    // The PASS/FAIL list from the engine's results.
    void FillResultList();
    // The saved state of Next, for the frame's own step commands.
    bool IsDiffNavigationEnabled() const { return m_savedNext; }
    // The start and end bar lists again from the basic document (after its bars moved).
    void RefillBarLists() { FillBarCombos(); }
    // Message 0x659: a run started here has ended.
    void OnRunEnd();
    // "Apply" and "Close".
    void OnOK();
    void OnCancel();
    // "Activate Data Contrast" clicked.
    void OnActivate();
    // "Pin Assignment...": the rows chosen and marked again, then the box.
    void OnPinAssignment();
    // "Next" (forward) and "Provious".
    void GoToDifference(bool forward);
    // "<< Hide Result" / "Display Result >>".
    void OnHideResult();
    // Help (F1): the page on the data contrast.
    bool OnHelp();
    // The engine's chosen rows from the basic document, and their flags from the marks.
    void ChooseRows();
    void MarkChannels();
    // Start and end from the two bar combos; false (with message 65087) unless start < end.
    bool ReadContrastRange();

    // Runs the Pin Assignment box (tests replace it; unset: modal).
    void SetPinAssignRunner(std::function<void(CPinAssignDlg&)> run) { m_runPins = std::move(run); }

    QWidget* Control(int id) const;
    QTreeWidget* ResultList() const { return m_results; }
    const std::string& PendingChanges() const { return m_pending; }
    bool IsResultHidden() const { return m_resultHidden; }
    bool AreControlsEnabled() const { return m_controlsEnabled; }

protected:
    void reject() override { OnCancel(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Build();
    void FillBarCombos();
    void SelectDocuments();
    void ApplyActiveRule();
    void ApplySyncRule();
    void EnableStepButtons();
    void OnBasicChanged();
    void OnContrastChanged();
    void OnToleranceChanged();
    void OnBeginMode(int mode);
    void OnOptionBox();
    // The pending-changes text: the name added while `changed`, removed when not.
    void MarkPending(unsigned nameId, bool changed);
    bool IsListed(const CViewItem& row) const;
    CVelmoraDoc* ComboDoc(const QComboBox* combo) const;
    void Warn(const std::string& text) const;

    CContrastDocList* m_list = nullptr;
    CContrastEngine* m_engine = nullptr;
    IContrastWindows* m_windows = nullptr;
    bool m_activeAtRefresh = false;
    QTreeWidget* m_results = nullptr;
    CTitleTipComboBox* m_contrastCombo = nullptr;
    CTitleTipComboBox* m_basicCombo = nullptr;
    QComboBox* m_toleranceCombo = nullptr;
    QComboBox* m_beginCombo = nullptr;
    QComboBox* m_endCombo = nullptr;
    QCheckBox* m_activate = nullptr;
    QCheckBox* m_tile = nullptr;
    QCheckBox* m_sync = nullptr;
    QCheckBox* m_showDiffs = nullptr;
    QRadioButton* m_tBar = nullptr;
    QRadioButton* m_beginOfData = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_perform = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_hide = nullptr;
    std::map<int, QWidget*> m_controls;
    bool m_resultHidden = false;
    std::string m_pending;
    bool m_savedSync = false;
    bool m_savedNext = false;
    bool m_controlsEnabled = true;
    bool m_afterRun = false;
    bool m_columnsSet = false;
    bool m_filling = false;  // combos are being filled: their change handlers stay quiet
    std::function<void(CPinAssignDlg&)> m_runPins;
};

// "Pin Assignment": one checked item per reported channel row of the engine.
class CPinAssignDlg : public QDialog {
public:
    static constexpr int kDialogId = 408;
    enum Control : int { IDC_PIN_LIST = 65033, IDC_SELECT_ALL = 65034, IDC_CLEAR_ALL = 65035 };

    explicit CPinAssignDlg(QWidget* parent = nullptr);
    // Fills the list from the engine's chosen rows that `listed` accepts.
    void Set(CContrastDocList* list, CContrastEngine* engine, const std::function<bool(const CViewItem&)>& listed);
    void OnSelectAll(bool check);
    // Item i's check state goes to every item of the same pin.
    void OnItemChosen(int i);
    // OK: marks and flags from the check states.
    void OnOK();
    QListWidget* List() const { return m_pins; }

private:
    CContrastDocList* m_list = nullptr;
    CContrastEngine* m_engine = nullptr;
    QListWidget* m_pins = nullptr;
};

}  // namespace velmora
