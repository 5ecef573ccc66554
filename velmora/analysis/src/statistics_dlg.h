// The docked statistics panel: per listed channel row, the spans and full periods
// between the row's two bars, the counts within the condition limits, averages,
// bar names and the levels between them, red while a period leaves the warning band.
#pragma once
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "dock_panels.h"
#include "span_measure.h"

class QCheckBox;
class QPushButton;
class QTableWidget;
class QTimer;

namespace velmora {

class CVelmoraDoc;

class CStatisticsDlg : public QWidget, public IStatisticsPanel {
    Q_OBJECT
public:
    static constexpr int kDialogId = 352;
    static constexpr int kColumns = 15;
    // Commands of the list's pop-up menu (382).
    static constexpr unsigned kMenuId = 382;
    static constexpr unsigned ID_STAT_BINARY = 33106;
    static constexpr unsigned ID_STAT_DECIMAL = 33107;
    static constexpr unsigned ID_STAT_HEXADECIMAL = 33108;
    static constexpr unsigned ID_STAT_AREA = 33109;
    // How often the buttons follow the document's run state, in milliseconds.
    static int s_controlUpdateMs;

    explicit CStatisticsDlg(QWidget* parent = nullptr);
    ~CStatisticsDlg() override;

    // IStatisticsPanel
    QWidget* Widget() override { return this; }
    bool SetDocument(CVelmoraDoc* doc) override;
    CVelmoraDoc* GetDocument() const override { return m_doc; }
    void ForgetDocument(CVelmoraDoc* doc) override;
    void BuildColumns() override;
    void FillChannelRows() override {}
    void Recalculate() override { Refresh(); }

    // Copies the document's settings into the panel; false without a document.
    bool LoadSettings();
    // Condition defaults from the sample period and the list's columns.
    void InitColumns();
    // Recomputes the limits and every row.
    void Refresh();

    // Button handlers (nothing while the document runs or decodes).
    void OnChannelSelection();
    void OnColumnSelection();
    void OnConditionParameter();
    void OnWarningParameter();
    void OnRefresh();
    void OnStatisticsFilter();
    // Menu handlers.
    void OnRightClickList(const QPoint& at);
    void OnRadix(unsigned id);
    void OnStatArea();
    // Enables the buttons while the document neither runs nor decodes.
    void UpdateControls();

    // Where "STAT Area" asks for two bars; true with both chosen.
    using BarPairChooser = std::function<bool(CVelmoraDoc& doc, int& first, int& second)>;
    void SetBarPairChooser(BarPairChooser chooser) { m_choosePair = std::move(chooser); }

    QTableWidget* List() const { return m_list; }
    QPushButton* Button(int id) const;
    QCheckBox* FilterBox() const { return m_filterBox; }
    int Radix() const { return m_radix; }
    const CStatConditions& Conditions() const { return m_conditions; }
    const CStatWarning& Warning() const { return m_warning; }
    const ConditionTexts& ConditionTextsShown() const { return m_conditionTexts; }
    const WarningTexts& WarningTextsShown() const { return m_warningTexts; }
    // The column captions of the string table (0..14).
    static std::string ColumnCaption(int column);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Busy() const;
    // Fills the rows (Refresh steps 2 to 8); marks false keeps the rows' warning marks.
    void FillRows(bool setMarks);
    std::vector<std::string> CellTexts(int channel, int firstBar, int secondBar, bool measured, bool& fired);
    void RebuildColumns();

    CVelmoraDoc* m_doc = nullptr;
    QTableWidget* m_list = nullptr;
    QCheckBox* m_filterBox = nullptr;
    std::vector<QPushButton*> m_buttons;
    QTimer* m_controlTimer = nullptr;
    std::vector<std::string> m_captions;
    std::array<int, kColumns> m_columnFlags{};
    std::array<int, 128> m_channelFlags{};
    ConditionTexts m_conditionTexts;
    ConditionTexts m_conditionAccepted;
    WarningTexts m_warningTexts{"100us", "10us", "100KHz", "10KHz"};
    WarningTexts m_warningAccepted{"100us", "10us", "100KHz", "10KHz"};
    CStatConditions m_conditions;
    CStatWarning m_warning;
    bool m_filter = false;
    int m_columnCount = 0;
    int m_selectedId = -1;
    int m_radix = kRadixHex;
    bool m_noSelection = false;
    BarPairChooser m_choosePair;
};

// Registers the panel's texts in the string table (done by the panel).
void RegisterStatisticsStrings();

}  // namespace velmora
